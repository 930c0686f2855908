// Per-kind widget state: items, selection, captions and texts, frames,
// the form's flags, button kinds, edit masks, dates, modal results; the
// components named by others, and the tab switches the program makes.
// Native code here that goes on after a Qt call that may run a script's
// handler asks a formlife::Held first (form_life.h); changes of a widget's
// items hold a formlife::ItemsChange.
#include "engine/forms/form_controls_internal.h"
#include "engine/forms/form_life.h"
#include "engine/values.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <cmath>

namespace formcontrols {

// ---------------------------------------------------------------------------
// Per-kind widget state

bool isVirtualList(const QObject* o)
{
    auto* list = dynamic_cast<const formwidgets::ListBox*>(o);
    return list && list->isVirtual();
}

void setItems(QObject* o, Kind k, const QStringList& items)
{
    // Count alone makes a virtual list's items.
    if (isVirtualList(o))
        return;
    const formlife::ItemsChange change(o);
    if (k == Kind::ComboBox) {
        // No item is chosen until the description or the script chooses one;
        // a text the description gave stays.
        ProgramChange programmatic(o);
        auto* combo = as<QComboBox>(o);
        const QString typed = combo->currentText();
        combo->clear();
        combo->addItems(items);
        combo->setCurrentIndex(-1);
        if (combo->isEditable())
            combo->setEditText(typed);
    } else if (k == Kind::RadioGroup) {
        auto* box = as<QGroupBox>(o);
        QButtonGroup* group = box->findChild<QButtonGroup*>();
        for (QAbstractButton* b : group->buttons())
            delete b;
        auto* grid = static_cast<QGridLayout*>(box->layout());
        const int columns = std::max(1, storedInt(box, "vornColumns", 1));
        const int rows = (int(items.size()) + columns - 1) / columns;
        for (int i = 0; i < items.size(); ++i) {
            auto* button = new formwidgets::GroupButton(items[i], box);
            group->addButton(button, i);
            grid->addWidget(button, i % std::max(rows, 1), i / std::max(rows, 1));
        }
        formwidgets::SettleGroupTabStop(group);
    } else {
        auto* list = as<QListWidget>(o);
        list->clear();
        list->addItems(items);
        if (k == Kind::CheckListBox)
            for (int i = 0; i < list->count(); ++i) {
                list->item(i)->setFlags(list->item(i)->flags() | Qt::ItemIsUserCheckable);
                list->item(i)->setCheckState(Qt::Unchecked);
            }
    }
    if (k != Kind::RadioGroup && o->property("vornSorted").toBool())
        StringsSort(o, k, QStringLiteral("Items"));
}

namespace {
// Makes the completer of a box watched (completeOnDemand) as it first
// takes the focus, a key or typed input: some 4 KB a box, and most boxes
// are never typed into.
class CompleterOnDemand : public QObject {
public:
    static CompleterOnDemand* instance()
    {
        static QPointer<CompleterOnDemand> one;
        if (!one)
            one = new CompleterOnDemand(QCoreApplication::instance());
        return one;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::FocusIn && type != QEvent::KeyPress && type != QEvent::InputMethod)
            return false;
        auto* combo = qobject_cast<QComboBox*>(watched);
        if (!combo)
            combo = qobject_cast<QComboBox*>(watched->parent());
        if (!combo)
            return false;
        combo->removeEventFilter(this);
        QLineEdit* edit = combo->lineEdit();
        if (!edit)
            return false;
        edit->removeEventFilter(this);
        if (!edit->completer()) {
            auto* completer = new QCompleter(combo->model(), edit);
            completer->setCaseSensitivity(Qt::CaseInsensitive);
            completer->setCompletionMode(QCompleter::InlineCompletion);
            completer->setCompletionColumn(combo->modelColumn());
            combo->setCompleter(completer);
        }
        return false;
    }

private:
    using QObject::QObject;
};
} // namespace

// Qt's setEditable makes the list the box drops down at once (a frame, a
// list view, its scrollers: some 26 KB), built for a box without an edit;
// given its edit directly, the box makes that list when it first drops
// it down, as the list of a box with an edit. Its completer comes when
// first wanted.
void setComboEditable(QComboBox* combo, bool editable)
{
    if (!editable || combo->isEditable()) {
        combo->setEditable(editable);
        return;
    }
    auto* edit = new QLineEdit(combo);
    edit->setPalette(combo->palette());
    combo->setLineEdit(edit);
    edit->setCompleter(nullptr);   // (frees the one the box gave it)
    completeOnDemand(combo);
}

void completeOnDemand(QComboBox* combo)
{
    combo->installEventFilter(CompleterOnDemand::instance());
    combo->lineEdit()->installEventFilter(CompleterOnDemand::instance());
}

void insertComboItem(QComboBox* combo, int index, const QString& text)
{
    const formlife::ItemsChange change(combo);
    ProgramChange programmatic(combo);
    const bool none = combo->currentIndex() < 0;
    const QString typed = combo->currentText();
    combo->insertItem(index, text);
    // Qt chooses the first item added to an empty list: none stays none.
    if (none && combo->currentIndex() >= 0) {
        combo->setCurrentIndex(-1);
        if (combo->isEditable())
            combo->setEditText(typed);
    }
}

QStringList itemsOf(const QObject* o, Kind k)
{
    QStringList out;
    if (k == Kind::ComboBox) {
        for (int i = 0; i < as<QComboBox>(o)->count(); ++i)
            out << as<QComboBox>(o)->itemText(i);
    } else if (k == Kind::RadioGroup) {
        for (QAbstractButton* b : o->findChild<QButtonGroup*>()->buttons())
            out << b->text();
    } else {
        for (int i = 0; i < as<QListWidget>(o)->count(); ++i)
            out << as<QListWidget>(o)->item(i)->text();
    }
    return out;
}

void setItemIndex(QObject* o, Kind k, int index)
{
    if (k == Kind::ComboBox) {
        NoCompletion chosen(o);
        as<QComboBox>(o)->setCurrentIndex(index);
    } else if (k == Kind::RadioGroup) {
        // An index past the last item chooses the last, as the platform's
        // radio groups do; one below -1 is -1.
        QButtonGroup* group = o->findChild<QButtonGroup*>();
        index = std::clamp(index, -1, int(group->buttons().size()) - 1);
        if (QAbstractButton* b = group->button(index)) {
            b->setChecked(true);
        } else if (QAbstractButton* checked = group->checkedButton()) {
            group->setExclusive(false);
            checked->setChecked(false);
            group->setExclusive(true);
        }
    } else {
        as<QListWidget>(o)->setCurrentRow(index);
    }
}

int itemIndexOf(const QObject* o, Kind k)
{
    if (k == Kind::ComboBox)
        return as<QComboBox>(o)->currentIndex();
    if (k == Kind::RadioGroup)
        return o->findChild<QButtonGroup*>()->checkedId();
    return as<QListWidget>(o)->currentRow();
}

QString captionOf(const QObject* o, Kind k)
{
    if (auto* action = as<QAction>(o))
        return action->isSeparator() ? QStringLiteral("-") : action->text().section(u'\t', 0, 0);
    switch (k) {
    case Kind::Form: case Kind::ToolBar: return as<QWidget>(o)->windowTitle();
    case Kind::Panel:
        return o->property("vornCaption").isValid() ? o->property("vornCaption").toString() : as<QLabel>(o)->text();
    case Kind::Label: case Kind::StaticText: return as<QLabel>(o)->text();
    case Kind::GroupBox: case Kind::RadioGroup: return as<QGroupBox>(o)->title();
    case Kind::TabSheet: return o->property("vornCaption").toString();
    default: return as<QAbstractButton>(o)->text();
    }
}

QTabWidget* tabsOf(const QWidget* page)
{
    for (QWidget* w = page ? page->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            return tabs;
    return nullptr;
}

bool sheetVisible(const QWidget* page)
{
    if (QTabWidget* tabs = tabsOf(page))
        return tabs->isTabVisible(tabs->indexOf(const_cast<QWidget*>(page)));
    return page->property("vornVisible").isValid() ? page->property("vornVisible").toBool() : true;
}

void setSheetVisible(QWidget* page, bool visible)
{
    if (QTabWidget* tabs = tabsOf(page))
        tabs->setTabVisible(tabs->indexOf(page), visible);
    else
        page->setProperty("vornVisible", visible);
}

void setCaption(QObject* o, Kind k, const QString& text, bool loading)
{
    if (auto* action = as<QAction>(o)) {
        // A menu item of caption "-" is a separator line, without a text
        // (styles draw a separator's text).
        action->setSeparator(k == Kind::MenuItem && text == u"-");
        action->setText(action->isSeparator() ? QString() : text);
        return;
    }
    switch (k) {
    case Kind::Form: case Kind::ToolBar: as<QWidget>(o)->setWindowTitle(text); break;
    case Kind::Panel:
        // A panel that does not show its caption keeps it.
        o->setProperty("vornCaption", text);
        as<QLabel>(o)->setText(VariantToBoolean(stored(o, "vornShowCaption", Variant(true))) ? text : QString());
        break;
    case Kind::Label: case Kind::StaticText: as<QLabel>(o)->setText(text); break;
    case Kind::GroupBox: case Kind::RadioGroup: as<QGroupBox>(o)->setTitle(text); break;
    case Kind::TabSheet: {
        o->setProperty("vornCaption", text);
        auto* page = as<QWidget>(o);
        if (QTabWidget* tabs = tabsOf(page))
            tabs->setTabText(tabs->indexOf(page), text);
        break;
    }
    default: as<QAbstractButton>(o)->setText(text); break;
    }
    if (!loading && autoSized(o, k))
        fitToText(as<QWidget>(o), k);
}

// Labels size to their captions unless told not to; the other controls
// only when told to.
bool autoSized(const QObject* o, Kind k)
{
    const QVariant set = OwnProperty(o, "vornAutoSize");
    return set.isValid() ? set.toBool() : has(kinds(Kind::Label, Kind::StaticText), k);
}

// A label takes its text's size (a wrapping one keeps its width, a
// right-justified one its right edge); the others their size hint.
void fitToText(QWidget* w, Kind k)
{
    auto* label = has(kinds(Kind::Label, Kind::StaticText), k) ? qobject_cast<QLabel*>(w) : nullptr;
    if (!label) {
        w->adjustSize();
        return;
    }
    const int right = w->x() + w->width();
    const QSize size = label->wordWrap() ? QSize(w->width(), std::max(label->heightForWidth(w->width()), 0))
                                         : label->sizeHint();
    w->resize(size);
    if (storedInt(w, "vornAlignment", 0) == 1)
        w->move(right - w->width(), w->y());
}

void chooseComboText(QComboBox* combo, const QString& text)
{
    int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        index = combo->findText(text, Qt::MatchFixedString);
    ProgramChange programmatic(combo);
    combo->setCurrentIndex(index);
}

void setText(QObject* o, Kind k, const QString& text)
{
    if (has(kMemos, k))
        checkTextRoom(0, text.size(), text.count(u'\n') + text.count(u'\r'));
    switch (k) {
    case Kind::Memo: case Kind::RichEdit: {
        // How the lines wrap is known before they are laid out.
        const formwidgets::LongRunWrap::Prepared wrap(o, text);
        if (k == Kind::Memo)
            as<QPlainTextEdit>(o)->setPlainText(text);
        else
            as<QTextEdit>(o)->setPlainText(text);
        break;
    }
    case Kind::ComboBox:
        // A list without an edit shows its items only: the text chooses one.
        // The program's text is no change of the user's: no OnChange.
        if (as<QComboBox>(o)->isEditable()) {
            ProgramChange programmatic(o);
            as<QComboBox>(o)->setEditText(text);
        } else
            chooseComboText(as<QComboBox>(o), text);
        break;
    default: as<QLineEdit>(o)->setText(text); break;
    }
}

QString textOf(const QObject* o, Kind k)
{
    switch (k) {
    case Kind::Memo: return as<QPlainTextEdit>(o)->toPlainText();
    case Kind::RichEdit: return as<QTextEdit>(o)->toPlainText();
    case Kind::ComboBox: return as<QComboBox>(o)->currentText();
    default: return as<QLineEdit>(o)->text();
    }
}

// Panels, labels and bevels draw their frames with QFrame.
void setPanelFrame(QLabel* panel)
{
    const int outer = storedInt(panel, "vornBevelOuter", 2), inner = storedInt(panel, "vornBevelInner", 0);
    const bool single = storedInt(panel, "vornBorderStyle", 0) == 1;
    int style = QFrame::NoFrame;
    if (outer == 1 || outer == 2)
        style = QFrame::Panel | (outer == 1 ? QFrame::Sunken : QFrame::Raised);
    else if (single)
        style = QFrame::Box | QFrame::Plain;
    panel->setFrameStyle(style);
    panel->setLineWidth(inner == 1 || inner == 2 ? 2 : 1);
}

void setBevelFrame(QFrame* bevel)
{
    static const int shapes[] = {QFrame::Box, QFrame::Box, QFrame::HLine, QFrame::HLine,
                                 QFrame::VLine, QFrame::VLine, QFrame::NoFrame};
    const int shape = storedInt(bevel, "vornShape", 0);
    const bool raised = storedInt(bevel, "vornStyle", 0) == 1;
    bevel->setFrameStyle(shapes[shape] | (raised ? QFrame::Raised : QFrame::Sunken));
}

namespace {

// A form whose border offers no minimise (maximise) button is not
// minimised (maximised) by the user: a window manager that offers it all
// the same (openbox draws its buttons on every window, whatever the window
// asks) has it undone. The script's own WindowState is not refused.
class OfferedStates : public QObject {
public:
    explicit OfferedStates(QWidget* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::WindowStateChange || !event->spontaneous())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        const Qt::WindowFlags flags = window->windowFlags();
        Qt::WindowStates refused;
        if (!(flags & Qt::WindowMinimizeButtonHint))
            refused |= Qt::WindowMinimized;
        if (!(flags & Qt::WindowMaximizeButtonHint))
            refused |= Qt::WindowMaximized;
        if ((flags & Qt::CustomizeWindowHint) && (window->windowState() & refused))
            QTimer::singleShot(0, window, [window, refused] {
                const Qt::WindowStates undone = window->windowState() & refused;
                if (!undone)
                    return;
                window->setWindowState(window->windowState() & ~undone);
                if (undone & Qt::WindowMinimized) {
                    window->show();
                    window->activateWindow();
                }
            });
        return false;
    }
};

} // namespace

void setFormFlags(QWidget* window)
{
    // Making the frame anew takes away the surface Qt paints on: from a
    // handler of the window's painting, it is done once the painting is.
    if (formlife::Painting::Under(window)) {
        QTimer::singleShot(0, window, [window] { setFormFlags(window); });
        return;
    }
    if (!formwidgets::HelperOf<OfferedStates>(window))
        new OfferedStates(window);
    const int border = storedInt(window, "vornBorderStyle", 2);
    const int icons = storedInt(window, "vornBorderIcons", 7);
    Qt::WindowFlags flags = Qt::Window;
    if (border == 3)
        flags = Qt::Dialog;
    else if (border == 4 || border == 5)
        flags = Qt::Tool;
    if (border == 0) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        if (icons & 1)
            flags |= Qt::WindowSystemMenuHint;
        if ((icons & 2) && border != 3 && border < 4)
            flags |= Qt::WindowMinimizeButtonHint;
        if ((icons & 4) && border != 3 && border < 4)
            flags |= Qt::WindowMaximizeButtonHint;
        if (icons & 8)
            flags |= Qt::WindowContextHelpButtonHint;
    }
    if (storedInt(window, "vornFormStyle", 0) == 3)
        flags |= Qt::WindowStaysOnTopHint;
    const bool visible = window->isVisible();
    window->setProperty(RecreatingProperty, true);
    window->setWindowFlags(flags);
    if (visible)
        window->show();
    window->setProperty(RecreatingProperty, QVariant());
}

const char* const kBitBtnCaptions[] = {"", "OK", "Cancel", "&Help", "&Yes", "&No",
                                       "&Close", "Abort", "&Retry", "&Ignore", "&All"};
const int kBitBtnResults[] = {0, 1, 2, 0, 6, 7, 0, 3, 4, 5, 12};
const QStyle::StandardPixmap kBitBtnIcons[] = {
    QStyle::SP_CustomBase,          QStyle::SP_DialogOkButton,   QStyle::SP_DialogCancelButton,
    QStyle::SP_DialogHelpButton,    QStyle::SP_DialogYesButton,  QStyle::SP_DialogNoButton,
    QStyle::SP_DialogCloseButton,   QStyle::SP_DialogAbortButton, QStyle::SP_DialogRetryButton,
    QStyle::SP_DialogIgnoreButton,  QStyle::SP_DialogYesToAllButton};

void setBitBtnKind(QPushButton* b, int kind, bool loading)
{
    b->setProperty("vornKind", kind);
    if (kind == 0)
        return;
    // While a description is read a caption given before the kind stays.
    if (!loading || b->text().isEmpty())
        b->setText(QString::fromLatin1(kBitBtnCaptions[kind]));
    b->setProperty(ModalResultProperty, kBitBtnResults[kind]);
    b->setDefault(kind == 1 || kind == 4);
    b->setProperty("vornCancel", kind == 2 || kind == 5);
    b->setIcon(b->style()->standardIcon(kBitBtnIcons[kind]));
}

// VCL's edit mask ("!99/99/0000;1;_") as Qt's input mask ("99/99/9999;_").
QString inputMaskOf(const QString& editMask)
{
    const QStringList sections = editMask.split(u';');
    const QString mask = sections.value(0);
    QString out;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        switch (c.unicode()) {
        case u'0': out += u'9'; break;
        case u'9': out += u'0'; break;
        case u'L': out += u'A'; break;
        case u'l': out += u'a'; break;
        case u'A': out += u'N'; break;
        case u'a': out += u'n'; break;
        case u'C': out += u'X'; break;
        case u'c': out += u'x'; break;
        case u'>': case u'<': out += c; break;
        case u'!': break;
        case u'\\':
            if (i + 1 < mask.size())
                out += QStringLiteral("\\") + mask[++i];
            break;
        default:
            // Letters Qt reads as mask characters stay literal.
            if (QStringLiteral("AaNnXx90Dd#HhBb><!{}[]").contains(c))
                out += u'\\';
            out += c;
        }
    }
    const QString blank = sections.value(2);
    if (!out.isEmpty())
        out += u';' + (blank.isEmpty() ? QStringLiteral("_") : blank.left(1));
    return out;
}

double dateTimeValue(const QDateTime& dt)
{
    static const QDate origin(1899, 12, 30);
    return double(origin.daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

// Days from 1 January 1 to 31 December 9999, as TDateTime counts them.
QDateTime dateTimeOf(double value)
{
    static const QDate origin(1899, 12, 30);
    if (!(value >= -693593.0 && value < 2958466.0))
        invalidValue();
    const double days = std::floor(value);
    const int msecs = int(std::lround((value - days) * 86400000.0));
    return QDateTime(origin.addDays(qint64(days)), QTime(0, 0).addMSecs(std::min(msecs, 86399999)));
}

const char* const kModalResults[] = {"mrNone",  "mrOk",       "mrCancel",   "mrAbort", "mrRetry",
                                     "mrIgnore", "mrYes",     "mrNo",       "mrClose", "mrHelp",
                                     "mrTryAgain", "mrContinue", "mrAll", "mrNoToAll", "mrYesToAll"};

int modalResultOf(const Variant& v)
{
    const QString text = VariantToString(v);
    for (int i = 0; i < int(std::size(kModalResults)); ++i)
        if (is(text, kModalResults[i]))
            return i;
    return VariantToInteger(v);
}

// A spin edit whose bounds are equal (both 0 at first) takes any value.
void spinRange(QObject* o)
{
    const int low = storedInt(o, "vornMinValue", 0), high = storedInt(o, "vornMaxValue", 0);
    if (low == high)
        as<QSpinBox>(o)->setRange(INT_MIN, INT_MAX);
    else
        as<QSpinBox>(o)->setRange(low, std::max(low, high));
}

// ---------------------------------------------------------------------------
// Components that name others: found by name among the form's objects.

QWidget* formWindowOf(const QObject* o)
{
    for (const QObject* p = o; p; p = p->parent())
        if (KindOf(p) == Kind::Form)
            return const_cast<QWidget*>(qobject_cast<const QWidget*>(p));
    return nullptr;
}

namespace {

// The indexes living, the innermost first: the controls of a form by name,
// in the order a search of the form finds them, while FinishLoading
// resolves the names the description gave (a search of the form for each
// would be quadratic in its controls).
NamesIndexed* innermostIndex = nullptr;

} // namespace

NamesIndexed::NamesIndexed(QWidget* window, const std::vector<QObject*>& controls)
    : FWindow(window), FControls(controls), FOuter(innermostIndex)
{
    innermostIndex = this;
}

NamesIndexed::~NamesIndexed()
{
    for (NamesIndexed** at = &innermostIndex; *at; at = &(*at)->FOuter)
        if (*at == this) {
            *at = FOuter;
            break;
        }
}

const std::vector<QObject*>* NamesIndexed::named(const QWidget* window, const QString& name, bool& indexed)
{
    NamesIndexed* index = innermostIndex;
    while (index && index->FWindow != window)
        index = index->FOuter;
    indexed = index != nullptr;
    if (!index)
        return nullptr;
    if (!index->FByName) {
        index->FByName = std::make_unique<QHash<QString, std::vector<QObject*>>>();
        for (QObject* o : index->FControls)
            if (!o->objectName().isEmpty())
                (*index->FByName)[o->objectName()].push_back(o);
    }
    const auto it = index->FByName->constFind(name);
    return it != index->FByName->constEnd() ? &*it : nullptr;
}

QObject* componentNamed(const QObject* from, const QString& name, Kinds allowed)
{
    QWidget* window = formWindowOf(from);
    if (!window || name.isEmpty())
        return nullptr;
    bool indexed = false;
    const std::vector<QObject*>* named = NamesIndexed::named(window, name, indexed);
    if (indexed) {
        if (named)
            for (QObject* o : *named)
                if (has(allowed, KindOf(o)))
                    return o;
        return nullptr;
    }
    for (QObject* o : window->findChildren<QObject*>(name))
        if (has(allowed, KindOf(o)))
            return o;
    return nullptr;
}

QString nameOf(const Variant& v) { return VariantToString(v).trimmed(); }

// ---------------------------------------------------------------------------
// Tab controls, and the switches the program makes (not asked about)

QTabBar* tabBarOf(const QObject* o) { return dynamic_cast<const formwidgets::TabStrip*>(o)->bar(); }

QStringList tabTexts(const QObject* o)
{
    QStringList out;
    const QTabBar* bar = tabBarOf(o);
    for (int i = 0; i < bar->count(); ++i)
        out << bar->tabText(i);
    return out;
}

int ModalResultOf(const Variant& value) { return modalResultOf(value); }

std::span<const char* const> ModalResultNames() { return kModalResults; }

void SetTick(QObject* trackBar, int value)
{
    if (auto* track = dynamic_cast<formwidgets::TrackBar*>(trackBar)) {
        if (std::find(track->ticks.begin(), track->ticks.end(), value) == track->ticks.end())
            track->ticks.push_back(value);
        track->update();
    }
}

} // namespace formcontrols
