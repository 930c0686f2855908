// Standard actions (edit, search, file, list, rich edit, browse, run) and
// the link between an action and the controls it drives.
// Native code here that goes on after a Qt call that may run a script's
// handler asks a formlife::Held first (form_life.h).
#include "engine/forms/form_controls_internal.h"
#include "engine/values.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <functional>

namespace formcontrols {

// ---------------------------------------------------------------------------
// Standard actions that show a dialog or act on their form

namespace {

// The dialog a standard action shows.
Kind dialogKindOf(Kind action)
{
    switch (action) {
    case Kind::SearchFind: return Kind::FindDialog;
    case Kind::SearchReplace: return Kind::ReplaceDialog;
    case Kind::FileOpen: return Kind::OpenDialog;
    case Kind::FileSaveAs: return Kind::SaveDialog;
    case Kind::FilePageSetup: return Kind::PageSetupDialog;
    case Kind::PrintDlg: return Kind::PrintDialog;
    case Kind::ColorSelect: return Kind::ColorDialog;
    case Kind::OpenPicture: return Kind::OpenPictureDialog;
    case Kind::SavePicture: return Kind::SavePictureDialog;
    case Kind::FontEdit: return Kind::FontDialog;
    case Kind::FileRun: return Kind::OpenDialog;
    default: return Kind::PrinterSetupDialog;
    }
}

formwidgets::DialogObject* actionDialogOf(const QObject* action)
{
    return formwidgets::HelperOf<formwidgets::DialogObject>(action);
}

} // namespace

Variant actionDialogGet(const QObject* o, Kind k, const char* name)
{
    Variant out;
    GetProperty(actionDialogOf(o), dialogKindOf(k), QLatin1String(name), out);
    return out;
}

void actionDialogSet(QObject* o, Kind k, const char* name, const Variant& v, bool loading)
{
    SetProperty(actionDialogOf(o), dialogKindOf(k), QLatin1String(name), v, loading);
}

// The list controls the list actions act on: the lists of strings.
constexpr Kinds kListControls = kLists | bit(Kind::ComboBox);

namespace {

bool openOnDesktop(const QUrl& url) { return QDesktopServices::openUrl(url); }
DesktopOpener desktopOpener = &openOnDesktop;

// Only web addresses go to the browser: a form's address may come from
// data, and a file or another scheme would have the desktop run or open
// something the user did not ask for.
void browse(const QString& address, QWidget* window)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool web = url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
    if (!web || !desktopOpener(url))
        ShowFormNotice(window, QStringLiteral("Cannot open \"%1\"").arg(address), true);
}

// A file goes to the desktop's program for it, and only an existing local
// file: the name may come from data, and a command line, parameters or
// another verb would let it run something.
void runFile(QString name, const QString& directory, const QString& operation, QWidget* window)
{
    name = name.trimmed();
    const QString verb = operation.trimmed();
    QFileInfo file(name);
    if (!name.isEmpty() && file.isRelative())
        file = QFileInfo(QDir(directory.trimmed()), name);
    const bool openable = !name.isEmpty() && (verb.isEmpty() || verb.compare(u"open", Qt::CaseInsensitive) == 0)
                          && file.isFile();
    if (!openable || !desktopOpener(QUrl::fromLocalFile(QDir::cleanPath(file.absoluteFilePath()))))
        ShowFormNotice(window, QStringLiteral("Cannot open \"%1\"").arg(name), true);
}

// The list control a focused widget is or belongs to (a combo box's edit),
// in the window.
QWidget* listControlOf(QWidget* focus, const QWidget* window)
{
    for (QWidget* w = focus; w && w->window() == window; w = w->parentWidget()) {
        if (has(kListControls, KindOf(w)))
            return w;
        if (w != focus)
            break;
    }
    return nullptr;
}

// The rows of a list control's selection, in order.
QList<int> selectedRows(QWidget* list)
{
    QList<int> rows;
    if (auto* combo = qobject_cast<QComboBox*>(list)) {
        if (combo->currentIndex() >= 0)
            rows.append(combo->currentIndex());
    } else if (auto* view = qobject_cast<QAbstractItemView*>(list)) {
        for (const QModelIndex& index : view->selectionModel()->selectedIndexes())
            if (!rows.contains(index.row()))
                rows.append(index.row());
        std::sort(rows.begin(), rows.end());
    }
    return rows;
}

// Runs a standard action unless its OnExecute is bound. The search actions
// act on the editor of the form that had the focus last, the list actions
// on their ListControl or the list control that had the focus last.
class StandardAction : public QObject {
public:
    StandardAction(QAction* action, Kind kind, QWidget* window)
        : QObject(action), FAction(action), FKind(kind), FWindow(window)
    {
        connect(action, &QAction::triggered, this, [this] {
            if (!FAction->property(OwnClickProperty).toBool())
                perform();
        });
        if (has(kSearchActions | bit(Kind::SearchFindNext), kind)) {
            connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
                if (QWidget* editor = formwidgets::EditorOf(now, FWindow))
                    FEditor = editor;
                FAction->setEnabled(FEditor != nullptr);
            });
            action->setEnabled(false);
        }
        if (has(kRichEditActions, kind)) {
            // Checked as the rich edit that had the focus last: its
            // selection's font and its paragraph.
            action->setCheckable(true);
            action->setEnabled(false);
            connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
                auto* rich = qobject_cast<QTextEdit*>(formwidgets::EditorOf(now, FWindow));
                if (!rich || KindOf(rich) != Kind::RichEdit || rich == FRich)
                    return;
                if (FRich) {
                    disconnect(FRich, nullptr, this, nullptr);
                    disconnect(FRich->document(), nullptr, this, nullptr);
                }
                FRich = rich;
                connect(rich, &QTextEdit::cursorPositionChanged, this, &StandardAction::showRichState);
                connect(rich, &QTextEdit::currentCharFormatChanged, this, &StandardAction::showRichState);
                // Another action's alignment or bullets change the paragraph.
                connect(rich->document(), &QTextDocument::contentsChanged, this, &StandardAction::showRichState);
                FAction->setEnabled(true);
                showRichState();
            });
        }
        if (has(kListActions, kind)) {
            connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
                if (QWidget* list = listControlOf(now, FWindow)) {
                    FList = list;
                    if (FAction->property("vornListControl").toString().isEmpty())
                        watchList(list);
                }
            });
            // Until the form is loaded and its named list control exists.
            action->setEnabled(false);
        }
        if (has(kSearchActions, kind)) {
            formwidgets::DialogObject* dialog = new formwidgets::DialogObject(action);
            dialog->onFind = [this] { findNext(FEditor); };
            dialog->onReplace = [this] { replace(); };
        } else if (has(kDialogActions, kind) || kind == Kind::FileRun) {
            new formwidgets::DialogObject(action);
        }
    }

    // The next match of the find dialog's text in editor, or a message
    // saying there is none.
    void findNext(QWidget* editor)
    {
        const QObject* dialog = actionDialogOf(FAction);
        const int options = storedInt(dialog, "vornOptions", frDown);
        const QString text = dialog->property("vornFindText").toString();
        if (!editor || text.isEmpty())
            return;
        if (!formwidgets::FindInEditor(editor, text, options & frDown, options & frMatchCase, options & frWholeWord)) {
            QWidget* over = actionDialogOf(FAction)->window;
            ShowFormNotice(over && over->isVisible() ? over : FWindow.data(),
                           QStringLiteral("Text not found: \"%1\"").arg(text), false);
        }
    }

private:
    void replace()
    {
        const QObject* dialog = actionDialogOf(FAction);
        const int options = storedInt(dialog, "vornOptions", frDown);
        const QString find = dialog->property("vornFindText").toString();
        const QString with = dialog->property("vornReplaceText").toString();
        if (!FEditor)
            return;
        if (options & frReplaceAll) {
            formwidgets::ReplaceAllInEditor(FEditor, find, with, options & frMatchCase, options & frWholeWord);
            return;
        }
        formwidgets::ReplaceSelection(FEditor, find, with, options & frMatchCase, options & frWholeWord);
        findNext(FEditor);
    }

    QWidget* namedList(const char* property) const
    {
        return qobject_cast<QWidget*>(
            componentNamed(FAction, FAction->property(property).toString(), kListControls));
    }

    // The list control the action acts on: its ListControl, else the one
    // that had the focus last.
    QWidget* targetList() const
    {
        return FAction->property("vornListControl").toString().isEmpty() ? FList.data() : namedList("vornListControl");
    }

public:
    // Enabled while the list has items and, but for select all, a
    // selection; follows the list's items and selection.
    void findListState() { watchList(targetList()); }

private:
    void watchList(QWidget* list)
    {
        if (list != FWatched) {
            for (const QMetaObject::Connection& c : std::as_const(FListConnections))
                disconnect(c);
            FListConnections.clear();
            FWatched = list;
            QAbstractItemModel* model = nullptr;
            if (auto* combo = qobject_cast<QComboBox*>(list)) {
                model = combo->model();
                FListConnections << connect(combo, &QComboBox::currentIndexChanged, this, &StandardAction::showListState);
            } else if (auto* view = qobject_cast<QAbstractItemView*>(list)) {
                model = view->model();
                FListConnections << connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                                            &StandardAction::showListState);
            }
            if (model)
                FListConnections << connect(model, &QAbstractItemModel::rowsInserted, this, &StandardAction::showListState)
                                 << connect(model, &QAbstractItemModel::rowsRemoved, this, &StandardAction::showListState)
                                 << connect(model, &QAbstractItemModel::modelReset, this, &StandardAction::showListState);
        }
        showListState();
    }

    // Only the watched list is looked at: a list freed with its form
    // signals its last change while the form's other parts are going.
    void showListState()
    {
        // A list part-way through its destructor is no longer one.
        QWidget* list = qobject_cast<QAbstractItemView*>(FWatched) || qobject_cast<QComboBox*>(FWatched)
                            ? FWatched.data() : nullptr;
        const int count = list ? StringsCount(list, KindOf(list), QStringLiteral("Items")) : 0;
        FAction->setEnabled(count > 0 && (FKind == Kind::ListControlSelectAll || !selectedRows(list).isEmpty()));
    }

private:

    // Whether the rich edit's selection (or paragraph) has what the action
    // gives it.
    bool richStateOn() const
    {
        const QTextCursor cursor = FRich->textCursor();
        const QTextCharFormat format = FRich->currentCharFormat();
        const Qt::Alignment align = FRich->alignment() & Qt::AlignHorizontal_Mask;
        switch (FKind) {
        case Kind::RichEditBold: return format.fontWeight() >= QFont::Bold;
        case Kind::RichEditItalic: return format.fontItalic();
        case Kind::RichEditUnderline: return format.fontUnderline();
        case Kind::RichEditStrikeOut: return format.fontStrikeOut();
        case Kind::RichEditBullets: return cursor.currentList() != nullptr;
        case Kind::RichEditAlignRight: return align & (Qt::AlignRight | Qt::AlignTrailing);
        case Kind::RichEditAlignCenter: return align & Qt::AlignHCenter;
        default: return !(align & (Qt::AlignRight | Qt::AlignTrailing | Qt::AlignHCenter | Qt::AlignJustify));
        }
    }

    void showRichState()
    {
        if (FRich)
            FAction->setChecked(richStateOn());
    }

    // Turns the style on or off for the selection (or what is typed next),
    // the bullets for its paragraphs; aligns its paragraphs.
    void performOnRichEdit()
    {
        if (!FRich)
            return;
        const bool on = !richStateOn();
        QTextCharFormat format;
        switch (FKind) {
        case Kind::RichEditBold: format.setFontWeight(on ? QFont::Bold : QFont::Normal); break;
        case Kind::RichEditItalic: format.setFontItalic(on); break;
        case Kind::RichEditUnderline: format.setFontUnderline(on); break;
        case Kind::RichEditStrikeOut: format.setFontStrikeOut(on); break;
        case Kind::RichEditBullets: {
            QTextCursor cursor = FRich->textCursor();
            if (cursor.currentList()) {
                const QTextBlock first = FRich->document()->findBlock(cursor.selectionStart());
                const QTextBlock last = FRich->document()->findBlock(cursor.selectionEnd());
                for (QTextBlock b = first; b.isValid(); b = b.next()) {
                    if (QTextList* in = b.textList())
                        in->remove(b);
                    QTextBlockFormat plain = b.blockFormat();
                    plain.setIndent(0);
                    QTextCursor(b).setBlockFormat(plain);
                    if (b == last)
                        break;
                }
            } else {
                cursor.createList(QTextListFormat::ListDisc);
            }
            showRichState();
            return;
        }
        case Kind::RichEditAlignRight: FRich->setAlignment(Qt::AlignRight | Qt::AlignAbsolute); showRichState(); return;
        case Kind::RichEditAlignCenter: FRich->setAlignment(Qt::AlignHCenter); showRichState(); return;
        default: FRich->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute); showRichState(); return;
        }
        FRich->mergeCurrentCharFormat(format);
        showRichState();
    }

    void performOnList()
    {
        QWidget* list = targetList();
        if (!list)
            return;
        const Kind kind = KindOf(list);
        const QString items = QStringLiteral("Items");
        switch (FKind) {
        case Kind::ListControlSelectAll:
            // Only a list that selects several items selects them all.
            if (auto* view = qobject_cast<QAbstractItemView*>(list);
                view && (view->selectionMode() == QAbstractItemView::MultiSelection
                         || view->selectionMode() == QAbstractItemView::ExtendedSelection))
                view->selectAll();
            return;
        case Kind::ListControlClearSelection:
            if (auto* combo = qobject_cast<QComboBox*>(list))
                combo->setCurrentIndex(-1);
            else if (auto* view = qobject_cast<QAbstractItemView*>(list))
                view->clearSelection();
            return;
        default: break;
        }
        const QList<int> rows = selectedRows(list);
        if (has(kListCopyActions, FKind)) {
            QWidget* destination = namedList("vornDestination");
            if (!destination || destination == list)
                return;
            const Kind to = KindOf(destination);
            for (int row : rows)
                StringsInsert(destination, to, items, StringsCount(destination, to, items), StringsGet(list, kind, items, row));
        }
        if (FKind == Kind::ListControlDeleteSelection || FKind == Kind::ListControlMoveSelection)
            for (qsizetype i = rows.size() - 1; i >= 0; --i)
                StringsDelete(list, kind, items, rows[i]);
    }

    void perform()
    {
        if (has(kListActions, FKind)) {
            performOnList();
            return;
        }
        if (has(kRichEditActions, FKind)) {
            performOnRichEdit();
            return;
        }
        switch (FKind) {
        case Kind::BrowseURL: browse(FAction->property("vornURL").toString(), FWindow); return;
        case Kind::FileRun: {
            // Browse asks for the file first; cancelling opens nothing.
            if (FAction->property("vornBrowse").toBool()) {
                formwidgets::DialogObject* dialog = actionDialogOf(FAction);
                if (!ExecuteDialog(dialog, Kind::OpenDialog, FWindow))
                    return;
                FAction->setProperty("vornFileName", dialog->property("vornFileName"));
            }
            runFile(FAction->property("vornFileName").toString(), FAction->property("vornDirectory").toString(),
                    FAction->property("vornOperation").toString(), FWindow);
            return;
        }
        case Kind::FileExit: case Kind::WindowClose:
            // After the action's signal: closing may free the form.
            QMetaObject::invokeMethod(FWindow.data(), &QWidget::close, Qt::QueuedConnection);
            return;
        case Kind::SearchFindNext: {
            // With the find action's text and options; without a text, its
            // dialog asks for one.
            auto* find = qobject_cast<QAction*>(
                componentNamed(FAction, FAction->property("vornSearchFind").toString(), bit(Kind::SearchFind)));
            StandardAction* finder = find ? formwidgets::HelperOf<StandardAction>(find) : nullptr;
            if (!finder)
                return;
            if (actionDialogOf(find)->property("vornFindText").toString().isEmpty())
                find->trigger();
            else
                finder->findNext(FEditor);
            return;
        }
        default: break;
        }
        formwidgets::DialogObject* dialog = actionDialogOf(FAction);
        if (dialog->onBeforeExecute)
            dialog->onBeforeExecute();
        const bool accepted = ExecuteDialog(dialog, dialogKindOf(FKind), FWindow);
        const std::function<void()>& outcome = accepted ? dialog->onAccept : dialog->onCancel;
        if (outcome)
            outcome();
    }

    QAction* FAction;
    Kind FKind;
    QPointer<QWidget> FWindow;
    QPointer<QWidget> FEditor;
    QPointer<QWidget> FList;
    QPointer<QTextEdit> FRich;
    QPointer<QWidget> FWatched;
    QList<QMetaObject::Connection> FListConnections;
};

} // namespace

void makeStandardAction(QAction* action, Kind kind, QWidget* window) { new StandardAction(action, kind, window); }

void findListState(const QObject* action)
{
    if (StandardAction* standard = formwidgets::HelperOf<StandardAction>(action))
        standard->findListState();
}

// ---------------------------------------------------------------------------
// Actions: a control linked to one shows its caption, state and hint, and
// its click runs the action (unless the control's own OnClick is bound).

namespace {

class ActionLink : public QObject {
public:
    ActionLink(QObject* control, Kind k, QAction* action) : QObject(control), FControl(control), FKind(k), FAction(action)
    {
        QObject::connect(action, &QAction::changed, this, [this] { sync(); });
        sync();
        auto run = [this] {
            if (FAction && !FControl->property(OwnClickProperty).toBool()
                && !FControl->property(ClickRefusedProperty).toBool())
                FAction->trigger();
        };
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            QObject::connect(button, &QAbstractButton::clicked, this, run);
        else if (auto* item = qobject_cast<QAction*>(control))
            QObject::connect(item, &QAction::triggered, this, run);
    }

private:
    void sync()
    {
        if (!FAction)
            return;
        for (const char* name : {"Caption", "Enabled", "Visible", "Hint", "Checked", "ImageIndex"}) {
            const QString property = QLatin1String(name);
            Variant value;
            if (KnownProperty(FKind, property) && GetProperty(FAction, Kind::Action, property, value))
                SetProperty(FControl, FKind, property, value);
        }
        // A menu item shows its action's shortcut (after a tab in its
        // text: the item itself has none, or the key would be taken twice).
        if (auto* item = as<QAction>(FControl); FKind == Kind::MenuItem && item && item->shortcut().isEmpty()
                                                && !item->isSeparator() && !FAction->shortcut().isEmpty())
            item->setText(captionOf(item, FKind) + u'\t' + FAction->shortcut().toString(QKeySequence::NativeText));
        // Tool and speed buttons show a checked action pressed.
        if ((FKind == Kind::ToolButton || FKind == Kind::SpeedButton) && FAction->isCheckable())
            SetProperty(FControl, FKind, QStringLiteral("Down"), Variant(FAction->isChecked()));
    }
    QObject* FControl;
    Kind FKind;
    QPointer<QAction> FAction;
};

} // namespace

void linkAction(QObject* o, Kind k)
{
    delete formwidgets::HelperOf<ActionLink>(o);
    const QString name = o->property("vornAction").toString();
    if (name.isEmpty())
        return;
    auto* action = qobject_cast<QAction*>(componentNamed(o, name, kActionKinds));
    if (!action)
        invalidValue();
    new ActionLink(o, k, action);
}

void SetDesktopOpener(DesktopOpener opener) { desktopOpener = opener ? opener : &openOnDesktop; }

} // namespace formcontrols
