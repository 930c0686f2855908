// Dialog components: file, colour, font, print and page setup dialogs,
// and the find and replace windows.
// Native code here that goes on after a Qt call that may run a script's
// handler asks a formlife::Held first (form_life.h).
#include "engine/forms/form_controls_internal.h"
#include "engine/vm/machine.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGroupBox>
#include <QImageReader>
#include <QLocale>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <functional>

namespace formcontrols {

// ---------------------------------------------------------------------------
// Dialogs: the settings are kept on the component; executing one shows
// the Qt dialog.

namespace {

// Splits the text at each bar and walks the parts two at a time. Semicolons become spaces because
// Qt separates patterns by spaces: "Text|*.txt;*.md" gives "Text (*.txt *.md)". An empty filter
// gives an empty list, which ExecuteDialog takes as having no filters to set.
QStringList filterOf(const QString& filter)
{
    // "Text files (*.txt)|*.txt|All files|*.*": descriptions and patterns
    // in pairs; Qt takes "description (patterns)" and shows the description.
    QStringList out;
    const QStringList parts = filter.split(u'|');
    // Stepping stops unless a description has its pattern after it, so "A|*.a|B", three parts,
    // gives one entry and the lone "B" is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(u';', u' '));
    return out;
}

// An option's bit is its position in the names table, so the order of a table decides which bit of
// vornOptions is tested. A name the table lacks counts as not set.
bool hasOption(const QObject* o, const char* const* names, size_t count, const char* name)
{
    const int mask = storedInt(o, "vornOptions", 0);
    for (size_t i = 0; i < count; ++i)
        if (qstrcmp(names[i], name) == 0)
            return (mask & (1 << i)) != 0;
    return false;
}

// Takes the table by reference so that its length comes from the array type and cannot get out of
// step with the table.
template<size_t N>
bool hasOption(const QObject* o, const char* const (&names)[N], const char* name)
{
    return hasOption(o, names, N, name);
}

} // namespace

// Find and replace dialogs: the window shows the component's text and
// options; each button puts the window's back and tells the script.

namespace {

// Gives null for an object that is no DialogObject, and for one whose window has not been made
// yet. The static_cast relies on ExecuteDialog storing nothing but a FindWindow there.
formwidgets::FindWindow* findWindowOf(const QObject* o)
{
    auto* hooks = dynamic_cast<const formwidgets::DialogObject*>(o);
    return hooks ? static_cast<formwidgets::FindWindow*>(hooks->window.data()) : nullptr;
}

} // namespace

// Copies from the component to the window, the opposite way to takeFindSettings. Without a window
// it does nothing: the values wait on the component until ExecuteDialog makes one and calls this.
void showFindSettings(QObject* o)
{
    formwidgets::FindWindow* w = findWindowOf(o);
    if (!w)
        return;
    // A component whose options were never set searches down; takeFindSettings falls back to the
    // same value, so both directions of the copy agree.
    const int options = storedInt(o, "vornOptions", frDown);
    w->findText->setText(o->property("vornFindText").toString());
    if (w->replaceText)
        w->replaceText->setText(o->property("vornReplaceText").toString());
    w->matchCase->setChecked(options & frMatchCase);
    w->matchCase->setVisible(!(options & frHideMatchCase));
    w->matchCase->setEnabled(!(options & frDisableMatchCase));
    w->wholeWord->setChecked(options & frWholeWord);
    w->wholeWord->setVisible(!(options & frHideWholeWord));
    w->wholeWord->setEnabled(!(options & frDisableWholeWord));
    // The direction group may be absent, like the replace text above, so both are tested before
    // use.
    if (w->direction) {
        (options & frDown ? w->down : w->up)->setChecked(true);
        w->direction->setVisible(!(options & frHideUpDown));
        w->direction->setEnabled(!(options & frDisableUpDown));
    }
}

namespace {

// Runs before the script's handler, which then finds in the component's properties what the user
// typed and which button was pressed.
void takeFindSettings(QObject* o, formwidgets::FindWindow::Action action)
{
    const formwidgets::FindWindow* w = findWindowOf(o);
    // Clears the bits that this press decides and keeps the hide and disable bits, which only the
    // component sets. With options 3 (frDown and frFindNext), Replace All pressed, match case
    // ticked and the direction still down, the result is 1 + 1024 + 32 = 1057.
    int options = storedInt(o, "vornOptions", frDown) & ~(frFindNext | frReplace | frReplaceAll | frMatchCase | frWholeWord);
    options |= action == formwidgets::FindWindow::FindNext ? frFindNext
               : action == formwidgets::FindWindow::Replace ? frReplace
                                                            : frReplaceAll;
    if (w->matchCase->isChecked())
        options |= frMatchCase;
    if (w->wholeWord->isChecked())
        options |= frWholeWord;
    // Without a direction group the user had no choice to make, so the component's frDown stays as
    // it was.
    if (w->direction)
        options = w->down->isChecked() ? options | frDown : options & ~frDown;
    o->setProperty("vornOptions", options);
    o->setProperty("vornFindText", w->findText->text());
    if (w->replaceText)
        o->setProperty("vornReplaceText", w->replaceText->text());
}

} // namespace

// ---------------------------------------------------------------------------
// Dialogs

// The printer a form's print dialogs share: what one chooses the others
// start from, as with the application's one printer.
class FormPrinter : public QObject {
public:
    // The window is the QObject parent, so the printer is freed with it.
    explicit FormPrinter(QObject* window) : QObject(window) {}
    QPrinter printer;
};

namespace {

// Finds the printer through the dialog's parent, which must be the form's window, and makes it on
// first use. The pointer stays good while the window keeps the FormPrinter.
QPrinter* printerOf(QObject* dialog)
{
    QObject* window = dialog->parent();
    auto* keeper = formwidgets::HelperOf<FormPrinter>(window);
    if (!keeper)
        keeper = new FormPrinter(window);
    return &keeper->printer;
}

// A page setup dialog measures in hundredths of a millimetre or thousandths
// of an inch; pmDefault is the locale's system.
bool metricUnits(const QObject* o)
{
    // 1 forces millimetres, 0 asks the locale, and other values mean inches. A locale with the
    // British imperial system is not MetricSystem, so it gets inches too.
    const int units = storedInt(o, "vornUnits", 0);
    return units == 1 || (units == 0 && QLocale().measurementSystem() == QLocale::MetricSystem);
}

// Stored integers are divided by the scale on the way in and multiplied by it on the way out: a
// margin of 2500 is 25 mm in metric units, and 1000 is one inch otherwise. Cancelling leaves the
// component's properties as they were.
bool executePageSetup(QObject* o, QWidget* parent, const std::function<void()>& shown)
{
    QPrinter* printer = printerOf(o);
    const bool metric = metricUnits(o);
    const double scale = metric ? 100.0 : 1000.0;
    const QPageLayout::Unit unit = metric ? QPageLayout::Millimeter : QPageLayout::Inch;
    auto measure = [&](const char* name) { return storedInt(o, name, 0) / scale; };
    // Without this option the shared printer keeps the margins it has, perhaps those set through
    // another dialog of the same form.
    if (hasOption(o, kPageSetupOptions, "psoMargins"))
        printer->setPageMargins(QMarginsF(measure("vornMarginLeft"), measure("vornMarginTop"), measure("vornMarginRight"),
                                          measure("vornMarginBottom")),
                                unit);
    QPageSetupDialog dialog(printer, parent);
    MarkScriptDialog(&dialog);
    shown();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QPageLayout layout = printer->pageLayout();
    const QMarginsF margins = layout.margins(unit);
    // The full rectangle includes the margins, so the kept size is that of the paper: A4 upright
    // in metric units gives 21000 by 29700.
    const QSizeF size = layout.fullRect(unit).size();
    // Rounds instead of truncating, since a margin converted between units may come back as
    // 2539.999 and must still be kept as 2540.
    auto keep = [&](const char* name, double value) { o->setProperty(name, int(std::lround(value * scale))); };
    keep("vornMarginLeft", margins.left());
    keep("vornMarginTop", margins.top());
    keep("vornMarginRight", margins.right());
    keep("vornMarginBottom", margins.bottom());
    keep("vornPageWidth", size.width());
    keep("vornPageHeight", size.height());
    return true;
}

// The print dialog with the pages, copies and range the component holds;
// the printer setup dialog chooses the printer and its paper only.
bool executePrint(QObject* o, Kind k, QWidget* parent, const std::function<void()>& shown)
{
    // Settings are written to the shared printer and to the dialog before it is shown; after
    // acceptance they are read back from the printer. For the setup dialog nothing is copied back,
    // and its choice lives on in the printer alone.
    QPrinter* printer = printerOf(o);
    QPrintDialog dialog(printer, parent);
    const bool print = k == Kind::PrintDialog;
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintShowPageSize;
    if (print) {
        options |= QAbstractPrintDialog::PrintCollateCopies;
        if (hasOption(o, kPrintOptions, "poPageNums"))
            options |= QAbstractPrintDialog::PrintPageRange;
        if (hasOption(o, kPrintOptions, "poSelection"))
            options |= QAbstractPrintDialog::PrintSelection;
        // The disabling option wins when both are set.
        if (hasOption(o, kPrintOptions, "poPrintToFile") && !hasOption(o, kPrintOptions, "poDisablePrintToFile"))
            options |= QAbstractPrintDialog::PrintToFile;
        // A maximum of 0 means no limits were given, and limits in the wrong order are ignored, so
        // Qt's own range stands.
        const int minPage = storedInt(o, "vornMinPage", 0), maxPage = storedInt(o, "vornMaxPage", 0);
        if (maxPage > 0 && minPage >= 0 && minPage <= maxPage)
            dialog.setMinMax(minPage, maxPage);
        // Only a real range such as 2 to 5 is passed on; otherwise the printer keeps the pages it
        // already has.
        const int from = storedInt(o, "vornFromPage", 0), to = storedInt(o, "vornToPage", 0);
        if (from > 0 && from <= to)
            printer->setFromTo(from, to);
        // An unset count reads as 0 and becomes one copy.
        printer->setCopyCount(std::max(storedInt(o, "vornCopies", 0), 1));
        printer->setCollateCopies(storedInt(o, "vornCollate", 0) != 0);
        // Indexed by the stored number: 0 all pages, 1 the selection, 2 a page range. Reading the
        // result back below uses the same numbers, so both must change together. The clamp keeps a
        // stray value inside the array.
        static const QPrinter::PrintRange kRanges[] = {QPrinter::AllPages, QPrinter::Selection, QPrinter::PageRange};
        printer->setPrintRange(kRanges[std::clamp(storedInt(o, "vornPrintRange", 0), 0, 2)]);
    } else {
        options |= QAbstractPrintDialog::PrintToFile;
    }
    dialog.setOptions(options);
    MarkScriptDialog(&dialog);
    shown();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (print) {
        o->setProperty("vornCopies", printer->copyCount());
        o->setProperty("vornCollate", printer->collateCopies());
        const QPrinter::PrintRange range = printer->printRange();
        o->setProperty("vornPrintRange", range == QPrinter::Selection ? 1 : range == QPrinter::PageRange ? 2 : 0);
        // The stored pages are replaced only when a range was chosen, so choosing all pages does
        // not lose the earlier ones.
        if (range == QPrinter::PageRange) {
            o->setProperty("vornFromPage", printer->fromPage());
            o->setProperty("vornToPage", printer->toPage());
        }
        o->setProperty("vornPrintToFile", printer->outputFormat() == QPrinter::PdfFormat);
    }
    return true;
}

// The input query that answers dialogs where none can be seen.
IMachineUserInterface* gDialogAnswers = nullptr;

// A dialog's Execute answered by the input query: a file dialog's answer is
// its file name (its current one offered); the others are accepted as they
// stand. The query's caption is the dialog's title.
bool answerDialog(QObject* o, Kind k)
{
    const bool file = has(kFileDialogs, k);
    QString title = o->property("vornTitle").toString();
    if (title.isEmpty())
        title = k == Kind::SaveDialog || k == Kind::SavePictureDialog ? QStringLiteral("Save As")
                : file                                                ? QStringLiteral("Open")
                : k == Kind::ColorDialog                              ? QStringLiteral("Color")
                : k == Kind::FontDialog                               ? QStringLiteral("Font")
                : k == Kind::PrintDialog                              ? QStringLiteral("Print")
                : k == Kind::PageSetupDialog                          ? QStringLiteral("Page Setup")
                                                                      : QStringLiteral("Print Setup");
    // The query takes this variable as the text to offer and leaves the answer in it.
    QString value = file ? o->property("vornFileName").toString() : QString();
    // A refused query returns before anything is written, so the component keeps its former file
    // name.
    if (!gDialogAnswers->InputQuery(title, file ? QStringLiteral("File name:") : QString(), value))
        return false;
    if (file) {
        // The default extension goes to a name given without one, as the
        // dialog on a display adds it.
        QString extension = o->property("vornDefaultExt").toString();
        // Makes ".txt" and "txt" work alike, as the dot is added again below.
        if (extension.startsWith(u'.'))
            extension.remove(0, 1);
        const QFileInfo named(value);
        // Only the last part of the path is searched for a dot: "/a.b/report" becomes
        // "/a.b/report.txt", while "report.md" stays. An empty answer and an existing directory
        // are left alone.
        if (!extension.isEmpty() && !value.isEmpty() && !named.fileName().contains(u'.') && !named.isDir())
            value += u'.' + extension;
        // Both properties are set together, as after a dialog on the display, so a script reading
        // either one finds the same file.
        o->setProperty("vornFiles", QStringList{value});
        o->setProperty("vornFileName", value);
    }
    return true;
}

} // namespace

// Keeps the bare pointer and takes no ownership: the object must live until another is set. Null
// brings the Qt dialogs back. Find and replace windows are not affected, since ExecuteDialog
// handles them first.
void SetDialogAnswers(IMachineUserInterface* answers) { gDialogAnswers = answers; }

// Find and replace windows are shown without waiting, and true is returned at once. The other
// kinds block until answered, write their results to the component only when accepted, and then
// run the close handler. An object that is no DialogObject gives false.
bool ExecuteDialog(QObject* o, Kind k, QWidget* parent)
{
    auto* hooks = dynamic_cast<formwidgets::DialogObject*>(o);
    if (!hooks)
        return false;
    // Each branch calls this once its dialog is set up and just before it blocks, because nothing
    // after exec runs until the dialog is closed.
    auto shown = [hooks] {
        if (hooks->onShow)
            hooks->onShow();
    };
    if (has(kFindDialogs, k)) {
        // Shown again where it is when it is open; made on first use.
        if (!hooks->window) {
            auto* w = new formwidgets::FindWindow(parent, k == Kind::ReplaceDialog);
            w->setWindowFlag(Qt::Dialog);
            // The settings are taken first so that the handler sees the current text and options.
            // Replace and Replace All share one handler, which tells them apart by frReplace and
            // frReplaceAll.
            w->act = [hooks, o](formwidgets::FindWindow::Action action) {
                takeFindSettings(o, action);
                const std::function<void()>& handler = action == formwidgets::FindWindow::FindNext ? hooks->onFind : hooks->onReplace;
                if (handler)
                    handler();
            };
            // These windows outlive this call, so their close handler runs from here and not from
            // the end of ExecuteDialog.
            w->closed = [hooks] {
                if (hooks->onClose)
                    hooks->onClose();
            };
            hooks->window = w;
        }
        // Done at every execution, so a window left open also takes up what the script has changed
        // since.
        showFindSettings(o);
        shown();
        hooks->window->show();
        hooks->window->raise();
        hooks->window->activateWindow();
        static_cast<formwidgets::FindWindow*>(hooks->window.data())->findText->setFocus();
        return true;
    }
    bool accepted = false;
    if (gDialogAnswers) {
        shown();
        accepted = answerDialog(o, k);
    } else if (has(kFileDialogs, k)) {
        QFileDialog dialog(parent);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        const bool save = k == Kind::SaveDialog || k == Kind::SavePictureDialog;
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // Multiple selection is tested before ofFileMustExist because ExistingFiles already
        // demands existing files. AnyFile lets the user type the name of a file that does not
        // exist yet.
        dialog.setFileMode(save ? QFileDialog::AnyFile
                           : hasOption(o, kOpenOptions, "ofAllowMultiSelect") ? QFileDialog::ExistingFiles
                           : hasOption(o, kOpenOptions, "ofFileMustExist")    ? QFileDialog::ExistingFile
                                                                              : QFileDialog::AnyFile);
        // Qt asks before overwriting by default, so the missing option has to switch the question
        // off.
        if (save && !hasOption(o, kOpenOptions, "ofOverwritePrompt"))
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (hasOption(o, kOpenOptions, "ofForceShowHidden"))
            dialog.setFilter(dialog.filter() | QDir::Hidden);
        if (const QString title = o->property("vornTitle").toString(); !title.isEmpty())
            dialog.setWindowTitle(title);
        QString filter = o->property("vornFilter").toString();
        // A picture dialog without a filter offers the pictures Qt reads.
        if (filter.isEmpty() && (k == Kind::OpenPictureDialog || k == Kind::SavePictureDialog)) {
            QStringList patterns;
            for (const QByteArray& format : QImageReader::supportedImageFormats())
                patterns << QStringLiteral("*.") + QString::fromLatin1(format);
            filter = QStringLiteral("All (%1)|%2").arg(patterns.join(u';'), patterns.join(u';'));
        }
        const QStringList filters = filterOf(filter);
        if (!filters.isEmpty()) {
            dialog.setOption(QFileDialog::HideNameFilterDetails);
            dialog.setNameFilters(filters);
            // The stored index counts from 1: with three filters, 0 selects the first and 9 the
            // third. The subtraction turns it into a list position.
            dialog.selectNameFilter(filters.value(std::clamp(storedInt(o, "vornFilterIndex", 1), 1, int(filters.size())) - 1));
        }
        if (const QString dir = o->property("vornInitialDir").toString(); !dir.isEmpty())
            dialog.setDirectory(dir);
        dialog.setDefaultSuffix(o->property("vornDefaultExt").toString());
        // Comes after the initial directory, so a file name with a full path moves the dialog to
        // its own folder.
        if (const QString name = o->property("vornFileName").toString(); !name.isEmpty())
            dialog.selectFile(name);
        // Marked before exec, so that IsScriptDialog recognises the dialog while its event loop
        // runs.
        MarkScriptDialog(&dialog);
        shown();
        accepted = dialog.exec() == QDialog::Accepted;
        if (accepted) {
            const QStringList files = dialog.selectedFiles();
            o->setProperty("vornFiles", files);
            o->setProperty("vornFileName", files.value(0));
            // The chosen filter, shown without its patterns.
            const QString chosen = dialog.selectedNameFilter();
            // Compares with the full filter and with its bare description. The " (" after the
            // description keeps "Text" from matching "Text files (*.txt)".
            for (int i = 0; i < filters.size(); ++i)
                if (filters[i] == chosen || filters[i].startsWith(chosen + QStringLiteral(" (")))
                    o->setProperty("vornFilterIndex", i + 1);
        }
    } else if (k == Kind::ColorDialog) {
        QColorDialog dialog(parent);
        dialog.setOption(QColorDialog::DontUseNativeDialog);
        dialog.setCurrentColor(qColorOf(int32_t(storedInt(o, "vornColor", 0))));
        // "ColorA=RRGGBB" ... "ColorP=...": the custom colours, as TColor values.
        for (const QString& line : o->property("vornCustomColors").toStringList()) {
            const QString name = line.section(u'=', 0, 0).trimmed();
            bool ok = false;
            const uint value = line.section(u'=', 1).trimmed().toUInt(&ok, 16);
            // The length is tested first, which makes name[5] below readable. A line with another
            // name, no valid hexadecimal number or a value above FFFFFF is passed over.
            if (name.size() == 6 && name.startsWith(QLatin1String("Color"), Qt::CaseInsensitive) && ok && value <= 0xFFFFFF) {
                // The letter gives the slot in either case: A is 0 and P is 15. Other characters
                // fall outside the range tested next.
                const int index = name[5].toUpper().unicode() - u'A';
                if (index >= 0 && index < QColorDialog::customCount())
                    QColorDialog::setCustomColor(index, qColorOf(int32_t(value)));
            }
        }
        MarkScriptDialog(&dialog);
        shown();
        accepted = dialog.exec() == QDialog::Accepted;
        if (accepted) {
            const QColor c = dialog.currentColor();
            // Red goes in the lowest byte and blue in the third: red 255, green 128, blue 0 is
            // stored as 255 + 128 * 256 = 33023.
            o->setProperty("vornColor", int32_t(c.red() | (c.green() << 8) | (c.blue() << 16)));
        }
    } else if (k == Kind::FontDialog) {
        QFontDialog dialog(parent);
        QFontDialog::FontDialogOptions options = QFontDialog::DontUseNativeDialog;
        if (hasOption(o, kFontDialogOptions, "fdFixedPitchOnly"))
            options |= QFontDialog::MonospacedFonts;
        if (hasOption(o, kFontDialogOptions, "fdScalableOnly"))
            options |= QFontDialog::ScalableFonts;
        dialog.setOptions(options);
        dialog.setCurrentFont(fontOf(o));
        MarkScriptDialog(&dialog);
        shown();
        accepted = dialog.exec() == QDialog::Accepted;
        if (accepted)
            o->setProperty("vornFont", dialog.selectedFont());
    } else if (k == Kind::PageSetupDialog) {
        // Must be tested before kPrintDialogs, which contains this kind too and would send it to
        // executePrint.
        accepted = executePageSetup(o, parent, shown);
    } else if (has(kPrintDialogs, k)) {
        accepted = executePrint(o, k, parent, shown);
    }
    // Runs after cancelling as well, and after the results are stored, so the handler can read
    // them.
    if (hooks->onClose)
        hooks->onClose();
    return accepted;
}

void MarkScriptDialog(QWidget* dialog) { dialog->setProperty("vornScriptDialog", true); }

// A null window, or one never marked, gives false.
bool IsScriptDialog(const QWidget* window) { return window && window->property("vornScriptDialog").toBool(); }

// Waits until the user dismisses the box, which is marked like the script's own dialogs so that
// IsScriptDialog covers it.
void ShowFormNotice(QWidget* parent, const QString& text, bool warning)
{
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Information, QApplication::applicationDisplayName(),
                    text, QMessageBox::Ok, parent);
    MarkScriptDialog(&box);
    box.exec();
}

// Closes through the window's own reject instead of deleting it here. A component that has no find
// window is left alone.
void CloseFindDialog(QObject* o)
{
    if (formwidgets::FindWindow* w = findWindowOf(o))
        w->reject();
}

} // namespace formcontrols
