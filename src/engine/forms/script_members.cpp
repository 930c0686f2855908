// The public members of the control classes that scripts call (beyond the
// properties a form description holds): showing and stacking a control,
// the controls a container holds, the text and selection of edits, memos
// and combo boxes, the selection and checks of list boxes, a progress bar's
// steps. One table says which classes have which member.
// Native code here that goes on after a Qt call that may run a script's
// handler asks a formlife::Held first (form_life.h).
#include "engine/forms/form_controls_internal.h"
#include "engine/forms/form_widgets.h"
#include "engine/forms/script_form.h"
#include "engine/forms/script_parts.h"
#include "engine/host/registry.h"
#include "engine/names.h"
#include "engine/scripter.h"
#include "engine/values.h"
#include "engine/vm/machine.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QMenu>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <cmath>

using namespace formcontrols;

namespace {

using M = TatVirtualMachine;

// The widget (or object) of the control the member is called on.
// inEdit: for a member that works inside the one edit of a memo's
// document that a script's changes of its lines make (ControlObjectInEdit).
QObject* controlOf(M& m, Kind& kind, bool inEdit = false)
{
    QObject* o = inEdit ? ControlObjectInEdit(m.CurrentObject()) : ControlObjectOf(m.CurrentObject());
    if (!o)
        m.RuntimeError(QStringLiteral("Control has no window"));
    kind = KindOf(o);
    return o;
}

QWidget* widgetOf(M& m)
{
    Kind k;
    auto* w = qobject_cast<QWidget*>(controlOf(m, k));
    if (!w)
        m.RuntimeError(QStringLiteral("Control has no window"));
    return w;
}

[[noreturn]] void indexError(int index) { throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index)); }

// --- Showing, stacking and placing

// Show and Hide set Visible; a tab sheet shown becomes its page control's
// active page.
void controlShow(void*, M& m)
{
    Kind k;
    QObject* o = controlOf(m, k);
    const bool show = names::sameText(m.CurrentMethodName(), QStringLiteral("Show"));
    SetProperty(o, k, QStringLiteral("Visible"), Variant(show));
    if (show && k == Kind::TabSheet)
        if (QTabWidget* tabs = tabsOf(as<QWidget>(o)); tabs && tabs->indexOf(as<QWidget>(o)) >= 0) {
            ChangeGuardScope programmatic(tabs);
            tabs->setCurrentWidget(as<QWidget>(o));
        }
}

// In front of (behind) the controls beside it; a form's window in front of
// (behind) the other windows.
void controlStack(void*, M& m)
{
    QWidget* w = widgetOf(m);
    formlife::Painting::Refuse(w);
    if (names::sameText(m.CurrentMethodName(), QStringLiteral("BringToFront")))
        w->raise();
    else
        w->lower();
}

void controlRefresh(void*, M& m) { widgetOf(m)->update(); }

void controlSetBounds(void*, M& m)
{
    Kind k;
    QObject* o = controlOf(m, k);
    const char* names[] = {"Left", "Top", "Width", "Height"};
    for (int i = 0; i < 4; ++i)
        SetProperty(o, k, QLatin1String(names[i]), Variant(m.GetInputArgAsInteger(i)));
}

// The area inside the control's border (of a form: under its menu bar).
void controlClientSize(void*, M& m)
{
    Kind k;
    QObject* o = controlOf(m, k);
    QWidget* w = k == Kind::Form ? ClientOf(as<QWidget>(o)) : as<QWidget>(o);
    QSize size = w->contentsRect().size();
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
        size = area->viewport()->size();
    const bool width = names::sameText(m.CurrentPropertyName(), QStringLiteral("ClientWidth"));
    m.ReturnOutputArg(Variant(int32_t(width ? size.width() : size.height())));
}

// The controls placed on a container, in the order the form has them.
std::vector<TComponent*> controlsOn(M& m)
{
    auto* self = dynamic_cast<TComponent*>(m.CurrentObject());
    auto* form = dynamic_cast<TScriptForm*>(self);
    if (!form && self)
        form = dynamic_cast<TScriptForm*>(self->Owner());
    Kind k;
    QObject* o = controlOf(m, k);
    std::vector<TComponent*> out;
    if (!form)
        return out;
    QWidget* window = form->Window();
    QObject* container = k == Kind::Form ? ClientOf(window) : ContainerOf(k, o);
    for (int i = 0; i < form->ComponentCount(); ++i) {
        auto* w = qobject_cast<QWidget*>(ControlObjectOf(form->Components(i)));
        if (!w || NonVisual(KindOf(w)))
            continue;
        // The nearest control the widget lies in (a page control's sheets
        // lie in its pages).
        QWidget* p = w->parentWidget();
        while (p && p != container && KindOf(p) == Kind::None && p != window)
            p = p->parentWidget();
        if (p && (p == container || (p == o && k == Kind::PageControl)))
            out.push_back(form->Components(i));
    }
    return out;
}

void controlCount(void*, M& m) { m.ReturnOutputArg(Variant(int32_t(controlsOn(m).size()))); }

void controlAt(void*, M& m)
{
    const std::vector<TComponent*> controls = controlsOn(m);
    const int index = m.GetArrayIndexAsInteger(0);
    if (index < 0 || index >= int(controls.size()))
        indexError(index);
    m.ReturnOutputArg(ObjectToVariant(controls[size_t(index)]));
}

// --- Texts and their selection: edits, memos, rich edits, combo boxes and
// spin edits. Positions count the characters of the control's Text.

struct TextControl {
    QLineEdit* line = nullptr;
    QPlainTextEdit* plain = nullptr;
    QTextEdit* rich = nullptr;
};

// inEdit: the member reads or sets the selection (or its formats), which
// works inside the edit of the lines a script is changing.
TextControl textControl(M& m, bool inEdit = false)
{
    Kind k;
    QObject* o = controlOf(m, k, inEdit);
    TextControl t;
    if (auto* combo = qobject_cast<QComboBox*>(o))
        t.line = combo->lineEdit();
    else if (k == Kind::SpinEdit)
        t.line = o->findChild<QLineEdit*>();
    else if (!(t.line = qobject_cast<QLineEdit*>(o)) && !(t.plain = qobject_cast<QPlainTextEdit*>(o)))
        t.rich = qobject_cast<QTextEdit*>(o);
    return t;
}

QTextCursor cursorOf(const TextControl& t) { return t.plain ? t.plain->textCursor() : t.rich->textCursor(); }

void setCursorOf(const TextControl& t, const QTextCursor& c)
{
    if (t.plain)
        t.plain->setTextCursor(c);
    else
        t.rich->setTextCursor(c);
}

int selStart(const TextControl& t)
{
    if (t.line)
        return t.line->hasSelectedText() ? t.line->selectionStart() : t.line->cursorPosition();
    if (t.plain || t.rich)
        return cursorOf(t).selectionStart();
    return 0;
}

int textLength(const TextControl& t)
{
    if (t.line)
        return int(t.line->text().size());
    if (t.plain || t.rich)
        return (t.plain ? t.plain->document() : t.rich->document())->characterCount() - 1;
    return 0;
}

void textSelStart(void*, M& m) { m.ReturnOutputArg(Variant(int32_t(selStart(textControl(m, true))))); }

// Sets the caret there, selecting nothing.
void textSetSelStart(void*, M& m)
{
    const TextControl t = textControl(m, true);
    const int at = std::clamp(m.GetInputArgAsInteger(0), 0, textLength(t));
    if (t.line) {
        t.line->setCursorPosition(at);
    } else if (t.plain || t.rich) {
        QTextCursor c = cursorOf(t);
        c.setPosition(at);
        setCursorOf(t, c);
    }
}

void textSelLength(void*, M& m)
{
    const TextControl t = textControl(m, true);
    int length = 0;
    if (t.line)
        length = int(t.line->selectedText().size());
    else if (t.plain || t.rich)
        length = cursorOf(t).selectionEnd() - cursorOf(t).selectionStart();
    m.ReturnOutputArg(Variant(int32_t(length)));
}

// Selects that many characters from SelStart (up to the end of the text).
void textSetSelLength(void*, M& m)
{
    const TextControl t = textControl(m, true);
    const int start = selStart(t);
    const int length = std::clamp(m.GetInputArgAsInteger(0), 0, textLength(t) - start);
    if (t.line) {
        t.line->setSelection(start, length);
    } else if (t.plain || t.rich) {
        QTextCursor c = cursorOf(t);
        c.setPosition(start);
        c.setPosition(start + length, QTextCursor::KeepAnchor);
        setCursorOf(t, c);
    }
}

void textSelText(void*, M& m)
{
    const TextControl t = textControl(m, true);
    QString text;
    if (t.line)
        text = t.line->selectedText();
    else if (t.plain || t.rich)
        text = cursorOf(t).selectedText().replace(QChar::ParagraphSeparator, u'\n');
    m.ReturnOutputArg(Variant(text));
}

// Replaces the selection (inserts at the caret when none). In a memo or
// rich edit a step of the edit of the lines a script is changing.
void textSetSelText(void*, M& m)
{
    const TextControl t = textControl(m, true);
    const QString text = VariantToString(m.GetInputArg(0));
    if (t.line) {
        formcontrols::SettleLineBatch();
        t.line->insert(text);
    } else if (t.plain || t.rich) {
        QTextDocument* document = t.plain ? t.plain->document() : t.rich->document();
        formcontrols::checkTextRoom(document->characterCount(), text.size(), text.count(u'\n') + text.count(u'\r'));
        QObject* control = t.plain ? static_cast<QObject*>(t.plain) : t.rich;
        formcontrols::ChangeAtSelection(control, t.plain ? Kind::Memo : Kind::RichEdit,
                                        [&](QTextCursor& c) { c.insertText(text); });
    }
}

// SelectAll, ClearSelection (deletes the selected text), CopyToClipboard,
// CutToClipboard, PasteFromClipboard and Undo.
void textEdit(void*, M& m)
{
    const TextControl t = textControl(m, true);
    const QString method = m.CurrentMethodName();
    auto is = [&](const char* word) { return formcontrols::is(method, word); };
    // A memo's selection cleared is a step of the edit of its lines.
    if (t.line || !is("ClearSelection"))
        formcontrols::SettleLineBatch();
    if (t.line) {
        if (is("SelectAll"))
            t.line->selectAll();
        else if (is("ClearSelection"))
            t.line->del();
        else if (is("CopyToClipboard"))
            t.line->copy();
        else if (is("CutToClipboard"))
            t.line->cut();
        else if (is("PasteFromClipboard"))
            t.line->paste();
        else if (is("Undo"))
            t.line->undo();
        return;
    }
    if (!t.plain && !t.rich)
        return;
    if (is("ClearSelection")) {
        QObject* control = t.plain ? static_cast<QObject*>(t.plain) : t.rich;
        formcontrols::ChangeAtSelection(control, t.plain ? Kind::Memo : Kind::RichEdit,
                                        [](QTextCursor& c) { c.removeSelectedText(); });
    } else if (t.plain) {
        if (is("SelectAll"))
            t.plain->selectAll();
        else if (is("CopyToClipboard"))
            t.plain->copy();
        else if (is("CutToClipboard"))
            t.plain->cut();
        else if (is("PasteFromClipboard"))
            t.plain->paste();
        else if (is("Undo"))
            t.plain->undo();
    } else {
        if (is("SelectAll"))
            t.rich->selectAll();
        else if (is("CopyToClipboard"))
            t.rich->copy();
        else if (is("CutToClipboard"))
            t.rich->cut();
        else if (is("PasteFromClipboard"))
            t.rich->paste();
        else if (is("Undo"))
            t.rich->undo();
    }
}

QTextDocument* documentOf(const TextControl& t) { return t.plain ? t.plain->document() : t.rich ? t.rich->document() : nullptr; }

void textCanUndo(void*, M& m)
{
    const TextControl t = textControl(m);
    m.ReturnOutputArg(Variant(t.line ? t.line->isUndoAvailable() : documentOf(t) && documentOf(t)->isUndoAvailable()));
}

// Whether the user has changed the text since the program set it.
void textModified(void*, M& m)
{
    const TextControl t = textControl(m);
    m.ReturnOutputArg(Variant(t.line ? t.line->isModified() : documentOf(t) && documentOf(t)->isModified()));
}

void textSetModified(void*, M& m)
{
    const TextControl t = textControl(m);
    if (t.line)
        t.line->setModified(m.GetInputArgAsBoolean(0));
    else if (QTextDocument* d = documentOf(t))
        d->setModified(m.GetInputArgAsBoolean(0));
}

// Clear: an edit's or memo's text, a list's items, a combo box's items and
// text.
void controlClear(void*, M& m)
{
    Kind k;
    QObject* o = controlOf(m, k);
    if (has(kLists, k)) {
        StringsAssign(o, k, QStringLiteral("Items"), {});
    } else if (k == Kind::ComboBox) {
        StringsAssign(o, k, QStringLiteral("Items"), {});
        SetProperty(o, k, QStringLiteral("Text"), Variant(QString()));
    } else if (k == Kind::SpinEdit) {
        as<QSpinBox>(o)->clear();
    } else {
        SetProperty(o, k, QStringLiteral("Text"), Variant(QString()));
    }
}

// AddItem(Item, AObject) of a list or combo box: the text added (in its
// place when the list is sorted). The lists of script forms hold no
// objects: an object given is refused rather than lost.
void listAddItem(void*, M& m)
{
    Kind k;
    QObject* o = controlOf(m, k);
    if (m.GetInputArgAsObject(1))
        m.RuntimeError(QStringLiteral("The lists of script forms hold no objects: AddItem takes nil"));
    const QString items = QStringLiteral("Items");
    StringsInsert(o, k, items, StringsCount(o, k, items), m.GetInputArgAsString(0));
}

// --- List boxes: the selection and the checks

QListWidget* listOf(M& m)
{
    Kind k;
    auto* list = qobject_cast<QListWidget*>(controlOf(m, k));
    if (!list)
        m.RuntimeError(QStringLiteral("Control has no window"));
    return list;
}

QListWidgetItem* listItem(QListWidget* list, int index)
{
    if (index < 0 || index >= list->count())
        indexError(index);
    return list->item(index);
}

void listSelected(void*, M& m)
{
    QListWidget* list = listOf(m);
    m.ReturnOutputArg(Variant(listItem(list, m.GetArrayIndexAsInteger(0))->isSelected()));
}

// Selecting an item of a list of one choice chooses it; the list's own
// events do not run.
void listSetSelected(void*, M& m)
{
    QListWidget* list = listOf(m);
    QListWidgetItem* item = listItem(list, m.GetArrayIndexAsInteger(0));
    const bool on = m.GetInputArgAsBoolean(0);
    ProgramChange programmatic(list);
    if (list->selectionMode() == QAbstractItemView::SingleSelection && on)
        list->setCurrentItem(item);
    else
        item->setSelected(on);
}

// -1 for a list of one choice (it has no count of selected items).
void listSelCount(void*, M& m)
{
    QListWidget* list = listOf(m);
    m.ReturnOutputArg(Variant(int32_t(list->selectionMode() == QAbstractItemView::SingleSelection
                                          ? -1
                                          : int(list->selectedItems().size()))));
}

void listSelectAll(void*, M& m)
{
    QListWidget* list = listOf(m);
    ProgramChange programmatic(list);
    if (names::sameText(m.CurrentMethodName(), QStringLiteral("SelectAll"))) {
        if (list->selectionMode() != QAbstractItemView::SingleSelection)
            list->selectAll();
    } else {
        list->clearSelection();
    }
}

// Deletes the selected items (a list of one choice: the chosen one).
void listDeleteSelected(void*, M& m)
{
    Kind k;
    QObject* o = controlOf(m, k);
    auto* list = as<QListWidget>(o);
    for (int i = list->count() - 1; i >= 0; --i)
        if (list->item(i)->isSelected())
            StringsDelete(o, k, QStringLiteral("Items"), i);
}

// The first item shown at the top of the list.
void listTopIndex(void*, M& m)
{
    QListWidget* list = listOf(m);
    const QModelIndex top = list->indexAt(QPoint(1, 1));
    m.ReturnOutputArg(Variant(int32_t(top.isValid() ? top.row() : 0)));
}

void listSetTopIndex(void*, M& m)
{
    QListWidget* list = listOf(m);
    const int index = m.GetInputArgAsInteger(0);
    if (index >= 0 && index < list->count())
        list->scrollToItem(list->item(index), QAbstractItemView::PositionAtTop);
}

// A check list box's Checked[i], State[i] (cbUnchecked, cbChecked,
// cbGrayed) and ItemEnabled[i]: set by the script, no OnClickCheck runs.
void checkGet(void*, M& m)
{
    QListWidgetItem* item = listItem(listOf(m), m.GetArrayIndexAsInteger(0));
    const QString name = m.CurrentPropertyName();
    if (names::sameText(name, QStringLiteral("ItemEnabled")))
        m.ReturnOutputArg(Variant(bool(item->flags() & Qt::ItemIsEnabled)));
    else if (names::sameText(name, QStringLiteral("State")))
        m.ReturnOutputArg(Variant(int32_t(item->checkState() == Qt::Checked ? 1 : item->checkState() == Qt::Unchecked ? 0 : 2)));
    else
        m.ReturnOutputArg(Variant(item->checkState() == Qt::Checked));
}

void checkSet(void*, M& m)
{
    QListWidget* list = listOf(m);
    QListWidgetItem* item = listItem(list, m.GetArrayIndexAsInteger(0));
    const QString name = m.CurrentPropertyName();
    const QSignalBlocker quiet(list);
    if (names::sameText(name, QStringLiteral("ItemEnabled"))) {
        item->setFlags(m.GetInputArgAsBoolean(0) ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled);
    } else if (names::sameText(name, QStringLiteral("State"))) {
        const int state = ordinalOf(m.GetInputArg(0), kCheckState);
        item->setCheckState(state == 1 ? Qt::Checked : state == 0 ? Qt::Unchecked : Qt::PartiallyChecked);
    } else {
        item->setCheckState(m.GetInputArgAsBoolean(0) ? Qt::Checked : Qt::Unchecked);
    }
    list->viewport()->update();
}

// CheckAll(State, AllowGrayed, AllowDisabled): every item (but grayed or
// disabled ones when not allowed) takes the state.
void checkAll(void*, M& m)
{
    QListWidget* list = listOf(m);
    const int state = ordinalOf(m.GetInputArg(0), kCheckState);
    const bool grayed = m.InputArgCount() < 2 || m.GetInputArgAsBoolean(1);
    const bool disabled = m.InputArgCount() < 3 || m.GetInputArgAsBoolean(2);
    const QSignalBlocker quiet(list);
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        if ((!grayed && item->checkState() == Qt::PartiallyChecked) || (!disabled && !(item->flags() & Qt::ItemIsEnabled)))
            continue;
        item->setCheckState(state == 1 ? Qt::Checked : state == 0 ? Qt::Unchecked : Qt::PartiallyChecked);
    }
    list->viewport()->update();
}

// --- Combo boxes

void comboDroppedDown(void*, M& m)
{
    Kind k;
    auto* combo = as<QComboBox>(controlOf(m, k));
    // Asking does not make the list (a box makes it when first dropped).
    const auto* list = combo->findChild<QAbstractItemView*>();
    m.ReturnOutputArg(Variant(list && list->isVisible()));
}

void comboSetDroppedDown(void*, M& m)
{
    Kind k;
    auto* combo = as<QComboBox>(controlOf(m, k));
    if (m.GetInputArgAsBoolean(0))
        combo->showPopup();
    else
        combo->hidePopup();
}

// --- Progress bars: StepIt moves Position by Step, starting over at Min
// past Max; StepBy moves it by a delta, within Min and Max.

void progressStep(void*, M& m)
{
    Kind k;
    QObject* o = controlOf(m, k);
    auto* bar = as<QProgressBar>(o);
    if (names::sameText(m.CurrentMethodName(), QStringLiteral("StepBy"))) {
        bar->setValue(std::clamp(bar->value() + m.GetInputArgAsInteger(0), bar->minimum(), bar->maximum()));
        return;
    }
    int next = bar->value() + storedInt(o, "vornStep", 10);
    if (next > bar->maximum())
        next = bar->minimum() + (next - bar->maximum() - 1);
    bar->setValue(std::clamp(next, bar->minimum(), bar->maximum()));
}

void progressGetStep(void*, M& m)
{
    Kind k;
    m.ReturnOutputArg(Variant(int32_t(storedInt(controlOf(m, k), "vornStep", 10))));
}

void progressSetStep(void*, M& m)
{
    Kind k;
    controlOf(m, k)->setProperty("vornStep", m.GetInputArgAsInteger(0));
}

// --- Menus, actions, pages, pickers, scroll boxes

// A popup menu shown at a point of the screen; the control whose context
// menu it showed last.
void menuPopup(void*, M& m)
{
    Kind k;
    as<QMenu>(controlOf(m, k))->popup(QPoint(m.GetInputArgAsInteger(0), m.GetInputArgAsInteger(1)));
}

void menuPopupComponent(void*, M& m)
{
    Kind k;
    QObject* menu = controlOf(m, k);
    auto* form = dynamic_cast<TScriptForm*>(dynamic_cast<TComponent*>(m.CurrentObject())->Owner());
    const auto* shown = menu->property(PopupComponentProperty).value<QObject*>();
    TComponent* found = nullptr;
    for (int i = 0; form && shown && i < form->ComponentCount() && !found; ++i)
        if (ControlObjectOf(form->Components(i)) == shown)
            found = form->Components(i);
    m.ReturnOutputArg(found ? ObjectToVariant(found) : Variant(int32_t(0)));
}

// An action's work, as its clients start it: True.
void actionExecute(void*, M& m)
{
    Kind k;
    as<QAction>(controlOf(m, k))->trigger();
    m.ReturnOutputArg(Variant(true));
}

// SelectNextPage(GoForward, CheckTabVisible): the page after (before) the
// active one, around past the last (first), skipping hidden tabs unless
// told not to; chosen as the user's Ctrl+Tab chooses it (OnChanging may
// refuse it, OnChange follows).
void pagesSelectNext(void*, M& m)
{
    Kind k;
    auto* tabs = as<QTabWidget>(controlOf(m, k));
    const bool forward = m.GetInputArgAsBoolean(0);
    const bool visibleOnly = m.InputArgCount() < 2 || m.GetInputArgAsBoolean(1);
    const int n = tabs->count();
    for (int step = 1; step < n + 1; ++step) {
        const int i = ((tabs->currentIndex() + (forward ? step : -step)) % n + n) % n;
        if (!visibleOnly || tabs->isTabVisible(i)) {
            tabs->setCurrentIndex(i);
            return;
        }
    }
}

// The component of a page control's page (nullptr for none).
TComponent* sheetComponent(M& m, QWidget* page)
{
    auto* self = dynamic_cast<TComponent*>(m.CurrentObject());
    auto* form = self ? dynamic_cast<TScriptForm*>(self->Owner()) : nullptr;
    for (int i = 0; form && page && i < form->ComponentCount(); ++i)
        if (ControlObjectOf(form->Components(i)) == page)
            return form->Components(i);
    return nullptr;
}

// FindNextPage(CurPage, GoForward, CheckTabVisible): the page after
// (before) CurPage, around past the last (first), skipping hidden tabs
// when asked; from the first (last) page when CurPage is none of its
// pages; nil when no page qualifies.
void pagesFindNext(void*, M& m)
{
    Kind k;
    auto* tabs = as<QTabWidget>(controlOf(m, k));
    const bool forward = m.GetInputArgAsBoolean(1);
    const bool visibleOnly = m.GetInputArgAsBoolean(2);
    const int n = tabs->count();
    const int current = tabs->indexOf(qobject_cast<QWidget*>(ControlObjectOf(m.GetInputArgAsObject(0))));
    const int start = current >= 0 ? current : forward ? n - 1 : 0;
    QWidget* found = nullptr;
    for (int step = 1; step <= n && !found; ++step) {
        const int i = ((start + (forward ? step : -step)) % n + n) % n;
        if (!visibleOnly || tabs->isTabVisible(i))
            found = tabs->widget(i);
    }
    m.ReturnOutputArg(ObjectToVariant(sheetComponent(m, found)));
}

// A sheet's place among the tabs shown (-1 while its tab is hidden or it
// is on no page control).
void sheetTabIndex(void*, M& m)
{
    Kind k;
    auto* sheet = qobject_cast<QWidget*>(controlOf(m, k));
    QTabWidget* tabs = nullptr;
    for (QWidget* p = sheet->parentWidget(); p && !tabs; p = p->parentWidget())
        tabs = qobject_cast<QTabWidget*>(p);
    const int index = tabs ? tabs->indexOf(sheet) : -1;
    int shown = -1;
    if (index >= 0 && tabs->isTabVisible(index)) {
        shown = 0;
        for (int i = 0; i < index; ++i)
            shown += tabs->isTabVisible(i) ? 1 : 0;
    }
    m.ReturnOutputArg(Variant(int32_t(shown)));
}

// A date and time picker's date and time in one value.
void pickerDateTime(void*, M& m)
{
    Kind k;
    m.ReturnOutputArg(Variant::fromDate(dateTimeValue(as<QDateTimeEdit>(controlOf(m, k))->dateTime())));
}

void pickerSetDateTime(void*, M& m)
{
    Kind k;
    as<QDateTimeEdit>(controlOf(m, k))->setDateTime(dateTimeOf(VariantToFloat(m.GetInputArg(0))));
}

// Scrolls a scroll box to one of the controls on it.
void scrollInView(void*, M& m)
{
    Kind k;
    auto* area = as<QScrollArea>(controlOf(m, k));
    auto* control = qobject_cast<QWidget*>(ControlObjectOf(m.GetInputArgAsObject(0)));
    if (control && area->widget() && area->widget()->isAncestorOf(control))
        area->ensureWidgetVisible(control, 0, 0);
}

// --- Grids: the cell at a point, and the cells the scrolling area shows.
// The fixed rows and columns stay at the top and the left; the others
// scroll under them.

struct GridArea {
    formwidgets::Grid* grid;
    int fixedCols, fixedRows;
    int fixedWidth = 0, fixedHeight = 0;
};

GridArea gridArea(M& m)
{
    Kind k;
    auto* grid = dynamic_cast<formwidgets::Grid*>(controlOf(m, k));
    if (!grid)
        m.RuntimeError(QStringLiteral("Control has no window"));
    GridArea a{grid, grid->fixedCols(), grid->fixedRows()};
    for (int c = 0; c < a.fixedCols; ++c)
        a.fixedWidth += grid->columnWidth(c);
    for (int r = 0; r < a.fixedRows; ++r)
        a.fixedHeight += grid->rowHeight(r);
    return a;
}

// The column (row) at a place of the viewport: a fixed one before the
// fixed edge, else the scrolled one there; -1 past the last.
int gridLineAt(const GridArea& a, int at, bool columns)
{
    if (at < 0)
        return -1;
    if (at < (columns ? a.fixedWidth : a.fixedHeight)) {
        for (int i = 0, end = 0, n = columns ? a.fixedCols : a.fixedRows; i < n; ++i) {
            end += columns ? a.grid->columnWidth(i) : a.grid->rowHeight(i);
            if (at < end)
                return i;
        }
    }
    return columns ? a.grid->columnAt(at) : a.grid->rowAt(at);
}

// MouseToCell(X, Y, var ACol, var ARow): X and Y in the grid's own
// coordinates, as its mouse events give them; -1 outside the cells.
void gridMouseToCell(void*, M& m)
{
    const GridArea a = gridArea(m);
    const QPoint at = a.grid->viewport()->mapFrom(a.grid, QPoint(m.GetInputArgAsInteger(0), m.GetInputArgAsInteger(1)));
    const bool inside = a.grid->viewport()->rect().contains(at);
    const int col = inside ? gridLineAt(a, at.x(), true) : -1;
    const int row = inside ? gridLineAt(a, at.y(), false) : -1;
    m.SetInputArg(2, Variant(int32_t(col < 0 || row < 0 ? -1 : col)));
    m.SetInputArg(3, Variant(int32_t(col < 0 || row < 0 ? -1 : row)));
}

// TopRow and LeftCol: the first row (column) of the scrolling area, which
// a script scrolls to; VisibleRowCount and VisibleColCount: how many of
// them from there the area shows whole.
void gridScrolled(void*, M& m)
{
    const GridArea a = gridArea(m);
    const QString name = m.CurrentPropertyName();
    const bool columns = is(name, "LeftCol") || is(name, "VisibleColCount");
    const int fixed = columns ? a.fixedCols : a.fixedRows;
    const int count = columns ? a.grid->columnCount() : a.grid->rowCount();
    const int edge = columns ? a.fixedWidth : a.fixedHeight;
    int first = columns ? a.grid->columnAt(edge) : a.grid->rowAt(edge);
    if (first < fixed)
        first = fixed;
    if (!is(name, "VisibleColCount") && !is(name, "VisibleRowCount")) {
        m.ReturnOutputArg(Variant(int32_t(std::min(first, std::max(count - 1, fixed)))));
        return;
    }
    const int extent = columns ? a.grid->viewport()->width() : a.grid->viewport()->height();
    int shown = 0;
    for (int i = first; i < count; ++i) {
        const int start = columns ? a.grid->columnViewportPosition(i) : a.grid->rowViewportPosition(i);
        const int size = columns ? a.grid->columnWidth(i) : a.grid->rowHeight(i);
        if (start + size > extent)
            break;
        shown += size > 0 ? 1 : 0;
    }
    m.ReturnOutputArg(Variant(int32_t(shown)));
}

void gridSetScrolled(void*, M& m)
{
    const GridArea a = gridArea(m);
    const bool columns = is(m.CurrentPropertyName(), "LeftCol");
    const int fixed = columns ? a.fixedCols : a.fixedRows;
    const int count = columns ? a.grid->columnCount() : a.grid->rowCount();
    const int index = m.GetInputArgAsInteger(0);
    if (index < fixed || index >= count)
        throw EInvalidOperation(QStringLiteral("Grid index out of range"));
    QScrollBar* bar = columns ? a.grid->horizontalScrollBar() : a.grid->verticalScrollBar();
    const int start = columns ? a.grid->columnViewportPosition(index) : a.grid->rowViewportPosition(index);
    bar->setValue(bar->value() + start - (columns ? a.fixedWidth : a.fixedHeight));
}

// --- The table

using Fn = TMachineProc::CodeFn;

// A method (args >= 0) or a property (args -1, with indexes) of the
// classes of kinds; defaults: the trailing arguments a call may leave out.
struct Member {
    const char* name;
    Kinds kinds;
    int args;
    TatTypeKind type;
    Fn get;
    Fn set = nullptr;
    int indexes = 0;
    int defaults = 0;
    // The class of an object a property gives.
    TClass (*cls)() = nullptr;
    // The arguments a method sets (var parameters): those from this one on.
    int firstVarArg = -1;
};

// --- Points and rectangles: given as objects with X and Y, and Left,
// Top, Right and Bottom (counted references, gone with the last value that
// refers to them); a point argument is a Point(X, Y) or two numbers.

Variant pointValue(const QPoint& p) { return (new TMousePoint(p.x(), p.y()))->ToVariant(); }

// An empty rectangle is (0, 0, 0, 0).
Variant rectValue(const QRect& r)
{
    return (r.isEmpty() ? new TCellRect() : new TCellRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1))->ToVariant();
}

// The point the arguments give from index i on; the number of arguments it
// took (1 for a point object, 2 for X and Y).
int pointArg(M& m, int i, QPoint& out)
{
    const Variant v = m.GetInputArg(i);
    if (TObject* o = ScrVariantToObject(v)) {
        auto* p = dynamic_cast<TMousePoint*>(o);
        if (!p)
            m.RuntimeError(QStringLiteral("A point is expected: Point(X, Y) or two numbers"));
        out = QPoint(p->X, p->Y);
        return 1;
    }
    if (m.InputArgCount() < i + 2)
        m.RuntimeError(QStringLiteral("A point is expected: Point(X, Y) or two numbers"));
    out = QPoint(m.GetInputArgAsInteger(i), m.GetInputArgAsInteger(i + 1));
    return 2;
}

// Point(X, Y): a point to hand to members.
void makePoint(void*, M& m) { m.ReturnOutputArg(pointValue(QPoint(m.GetInputArgAsInteger(0), m.GetInputArgAsInteger(1)))); }

// CellRect(ACol, ARow): the cell's rectangle in the grid's coordinates
// while it shows (a fixed cell always; another outside the fixed ones);
// empty when it does not.
void gridCellRect(void*, M& m)
{
    const GridArea a = gridArea(m);
    // Where a column (row) starts on the viewport and its size; size 0
    // when it does not show.
    auto span = [&](int i, bool columns) -> std::pair<int, int> {
        QTableWidget* g = a.grid;
        const int count = columns ? g->columnCount() : g->rowCount();
        if (i < 0 || i >= count || (columns ? g->isColumnHidden(i) : g->isRowHidden(i)))
            return {0, 0};
        const int size = columns ? g->columnWidth(i) : g->rowHeight(i);
        if (i < (columns ? a.fixedCols : a.fixedRows)) {
            int start = 0;
            for (int j = 0; j < i; ++j)
                start += columns ? g->columnWidth(j) : g->rowHeight(j);
            return {start, size};
        }
        const int start = columns ? g->columnViewportPosition(i) : g->rowViewportPosition(i);
        const int edge = columns ? a.fixedWidth : a.fixedHeight;
        const int extent = columns ? g->viewport()->width() : g->viewport()->height();
        if (start + size <= edge || start >= extent)
            return {0, 0};
        return {start, size};
    };
    const auto [x, w] = span(m.GetInputArgAsInteger(0), true);
    const auto [y, h] = span(m.GetInputArgAsInteger(1), false);
    QRect r;
    if (w > 0 && h > 0)
        r = QRect(a.grid->viewport()->mapTo(a.grid, QPoint(x, y)), QSize(w, h));
    m.ReturnOutputArg(rectValue(r));
}

// ItemAtPos(Pos, Existing) (or X, Y, Existing): the item at a place of the
// list (its own coordinates); below the last item -1, or the number of
// items when Existing is False; -1 outside the list.
void listItemAtPos(void*, M& m)
{
    QListWidget* list = listOf(m);
    QPoint at;
    const int used = pointArg(m, 0, at);
    const bool existing = m.InputArgCount() > used ? m.GetInputArgAsBoolean(used) : true;
    const QPoint inView = list->viewport()->mapFrom(list, at);
    int index = -1;
    if (list->viewport()->rect().contains(inView)) {
        const QModelIndex item = list->indexAt(inView);
        index = item.isValid() ? item.row() : existing ? -1 : list->count();
    }
    m.ReturnOutputArg(Variant(int32_t(index)));
}

// ItemRect(Index): the item's rectangle in the list's coordinates (the
// index after the last: the place below it); empty for another index.
void listItemRect(void*, M& m)
{
    QListWidget* list = listOf(m);
    const int index = m.GetInputArgAsInteger(0);
    QRect r;
    if (index >= 0 && index < list->count())
        r = list->visualItemRect(list->item(index));
    else if (index == list->count() && index > 0)
        r = list->visualItemRect(list->item(index - 1)).translated(0, list->visualItemRect(list->item(index - 1)).height());
    if (!r.isEmpty())
        r.translate(list->viewport()->mapTo(list, QPoint(0, 0)));
    m.ReturnOutputArg(rectValue(r));
}

// CaretPos of a memo: X the caret's character in its line, Y the line.
void memoCaretPos(void*, M& m)
{
    const TextControl t = textControl(m);
    if (!t.plain && !t.rich)
        m.RuntimeError(QStringLiteral("Control has no window"));
    const QTextCursor c = cursorOf(t);
    m.ReturnOutputArg(pointValue(QPoint(c.positionInBlock(), c.blockNumber())));
}

void memoSetCaretPos(void*, M& m)
{
    const TextControl t = textControl(m);
    if (!t.plain && !t.rich)
        m.RuntimeError(QStringLiteral("Control has no window"));
    QPoint at;
    pointArg(m, 0, at);
    QTextCursor c = cursorOf(t);
    const QTextDocument* doc = c.document();
    const QTextBlock line = doc->findBlockByNumber(std::clamp(at.y(), 0, doc->blockCount() - 1));
    c.setPosition(line.position() + std::clamp(at.x(), 0, line.length() - 1));
    setCursorOf(t, c);
}

// Buttons[Index] of a radio group: its button of that item.
void groupButtons(void*, M& m)
{
    Kind k;
    QObject* o = controlOf(m, k);
    auto* group = o->findChild<QButtonGroup*>();
    const int index = m.GetInputArgAsInteger(0);
    QAbstractButton* button = group ? group->button(index) : nullptr;
    if (!button)
        indexError(index);
    m.ReturnOutputArg((new TGroupButton(button))->ToVariant());
}

QAbstractButton* groupButtonOf(M& m)
{
    auto* b = dynamic_cast<TGroupButton*>(m.CurrentObject());
    auto* button = b ? qobject_cast<QAbstractButton*>(b->Button.data()) : nullptr;
    if (!button)
        m.RuntimeError(QStringLiteral("The button is no longer in its group"));
    return button;
}

void groupButtonGet(void*, M& m)
{
    QAbstractButton* b = groupButtonOf(m);
    const QString name = m.CurrentPropertyName();
    m.ReturnOutputArg(is(name, "Caption")   ? Variant(b->text())
                      : is(name, "Checked") ? Variant(b->isChecked())
                      : is(name, "Enabled") ? Variant(b->isEnabled())
                      : is(name, "Visible") ? Variant(!b->isHidden())
                                            : Variant(b->toolTip()));
}

void groupButtonSet(void*, M& m)
{
    QAbstractButton* b = groupButtonOf(m);
    const QString name = m.CurrentPropertyName();
    const Variant v = m.GetInputArg(0);
    if (is(name, "Caption"))
        b->setText(VariantToString(v));
    else if (is(name, "Checked"))
        b->setChecked(VariantToBoolean(v));
    else if (is(name, "Enabled"))
        b->setEnabled(VariantToBoolean(v));
    else if (is(name, "Visible"))
        b->setVisible(VariantToBoolean(v));
    else
        b->setToolTip(VariantToString(v));
}

// VertScrollBar and HorzScrollBar of a scroll box, and of a form (whose
// client area does not scroll here: its bars stand at 0, over the extent
// of its client area and controls).
void scrollBarOfBox(void*, M& m)
{
    Kind k;
    QObject* o = controlOf(m, k);
    auto* w = qobject_cast<QWidget*>(o);
    if (k == Kind::Form && w)
        w = ClientOf(w);
    m.ReturnOutputArg((new TControlScrollBar(w, is(m.CurrentPropertyName(), "VertScrollBar")))->ToVariant());
}

QWidget* scrollAreaOf(M& m, bool& vertical)
{
    auto* bar = dynamic_cast<TControlScrollBar*>(m.CurrentObject());
    QWidget* area = bar ? bar->Area.data() : nullptr;
    if (auto* box = qobject_cast<QScrollArea*>(area); !area || (box && !box->widget()))
        m.RuntimeError(QStringLiteral("Control has no window"));
    vertical = bar->Vertical;
    return area;
}

// Position: where the bar stands (0 .. Range less the box's client
// extent); Range: the extent of what the box scrolls over, at least that
// of its controls.
void scrollBarGet(void*, M& m)
{
    bool vertical = true;
    QWidget* w = scrollAreaOf(m, vertical);
    const bool position = is(m.CurrentPropertyName(), "Position");
    auto* area = qobject_cast<QScrollArea*>(w);
    if (!area) {
        const QRect all = w->rect().united(w->childrenRect());
        m.ReturnOutputArg(Variant(int32_t(position ? 0 : vertical ? all.bottom() + 1 : all.right() + 1)));
        return;
    }
    QScrollBar* bar = vertical ? area->verticalScrollBar() : area->horizontalScrollBar();
    QWidget* page = area->widget();
    if (!area->isVisible())
        FitScrollPage(page);
    m.ReturnOutputArg(Variant(int32_t(position ? bar->value() : vertical ? page->height() : page->width())));
}

void scrollBarSet(void*, M& m)
{
    bool vertical = true;
    auto* area = qobject_cast<QScrollArea*>(scrollAreaOf(m, vertical));
    if (!area)
        return;   // a form's client area does not scroll
    const int value = std::max(0, m.GetInputArgAsInteger(0));
    QWidget* page = area->widget();
    if (is(m.CurrentPropertyName(), "Position")) {
        QScrollBar* bar = vertical ? area->verticalScrollBar() : area->horizontalScrollBar();
        // A box not shown yet has not given its bars their ranges (Qt does
        // as it lays the box out at the first show): a position set before
        // the form shows (in OnCreate) is kept within the page's extent
        // beyond the box's client area, which that showing keeps.
        if (!area->isVisible()) {
            FitScrollPage(page);
            const QSize client = area->maximumViewportSize();
            const int beyond = vertical ? page->height() - client.height() : page->width() - client.width();
            if (beyond > bar->maximum())
                bar->setRange(0, beyond);
        }
        bar->setValue(std::min(value, bar->maximum()));
        return;
    }
    if (vertical) {
        page->setMinimumHeight(value);
        page->resize(page->width(), std::max(page->childrenRect().bottom() + 1, value));
    } else {
        page->setMinimumWidth(value);
        page->resize(std::max(page->childrenRect().right() + 1, value), page->height());
    }
}

// FindText(SearchStr, StartPos, Length, Options) of a rich edit: where the
// text is found from StartPos within Length characters (stMatchCase: in
// the same case; stWholeWord: as a word of its own); -1 when not.
const char* const kSearchTypes[] = {"stWholeWord", "stMatchCase"};

void richFindText(void*, M& m)
{
    const TextControl t = textControl(m);
    if (!t.rich)
        m.RuntimeError(QStringLiteral("Control has no window"));
    const QString text = t.rich->document()->toPlainText();
    const QString what = m.GetInputArgAsString(0);
    const int start = std::clamp(m.GetInputArgAsInteger(1), 0, int(text.size()));
    const int length = m.GetInputArgAsInteger(2);
    const int end = length < 0 ? int(text.size()) : int(std::min<qsizetype>(text.size(), qsizetype(start) + length));
    const int options = m.InputArgCount() > 3 ? maskOf(m.GetInputArg(3), kSearchTypes) : 0;
    const Qt::CaseSensitivity cs = options & 2 ? Qt::CaseSensitive : Qt::CaseInsensitive;
    auto wordChar = [&](qsizetype i) { return i >= 0 && i < text.size() && (text[i].isLetterOrNumber() || text[i] == u'_'); };
    int found = -1;
    if (!what.isEmpty())
        for (qsizetype at = text.indexOf(what, start, cs); at >= 0 && at + what.size() <= end;
             at = text.indexOf(what, at + 1, cs))
            if (!(options & 1) || (!wordChar(at - 1) && !wordChar(at + what.size()))) {
                found = int(at);
                break;
            }
    m.ReturnOutputArg(Variant(int32_t(found)));
}

void richSelAttributes(void*, M& m)
{
    const TextControl t = textControl(m, true);
    if (!t.rich)
        m.RuntimeError(QStringLiteral("Control has no window"));
    m.ReturnOutputArg((new TTextAttributes(t.rich))->ToVariant());
}

QTextEdit* attributesEditOf(M& m)
{
    auto* a = dynamic_cast<TTextAttributes*>(m.CurrentObject());
    auto* edit = a ? qobject_cast<QTextEdit*>(a->Edit.data()) : nullptr;
    if (!edit)
        m.RuntimeError(QStringLiteral("Control has no window"));
    return edit;
}

// Color (TColor), Style (fsBold ...), Size (points) and Name of the font at
// the selection's start (the caret's without a selection).
void attributesGet(void*, M& m)
{
    QTextEdit* edit = attributesEditOf(m);
    QTextCursor c = edit->textCursor();
    if (c.hasSelection()) {
        const int from = c.selectionStart();
        c.setPosition(from + 1);
    }
    const QTextCharFormat f = c.charFormat();
    QFont font = edit->font();
    font = f.font().resolve(font);
    const QString name = m.CurrentPropertyName();
    if (is(name, "Color")) {
        const QColor color = f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color()
                                                                          : edit->palette().color(QPalette::Text);
        m.ReturnOutputArg(Variant(int32_t(color.red() | (color.green() << 8) | (color.blue() << 16))));
    } else if (is(name, "Style")) {
        m.ReturnOutputArg(Variant(int32_t((font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0)
                                          | (font.strikeOut() ? 8 : 0))));
    } else if (is(name, "Size")) {
        m.ReturnOutputArg(Variant(int32_t(std::lround(font.pointSizeF()))));
    } else {
        m.ReturnOutputArg(Variant(font.family()));
    }
}

void attributesSet(void*, M& m)
{
    QTextEdit* edit = attributesEditOf(m);
    const QString name = m.CurrentPropertyName();
    const Variant v = m.GetInputArg(0);
    QTextCharFormat f;
    if (is(name, "Color")) {
        f.setForeground(qColorOf(colorOf(v)));
    } else if (is(name, "Style")) {
        const int mask = maskOf(v, kFontStyles);
        f.setFontWeight(mask & 1 ? QFont::Bold : QFont::Normal);
        f.setFontItalic(mask & 2);
        f.setFontUnderline(mask & 4);
        f.setFontStrikeOut(mask & 8);
    } else if (is(name, "Size")) {
        const int size = VariantToInteger(v);
        if (size < 1 || size > 1000)
            m.RuntimeError(QStringLiteral("Invalid property value"));
        f.setFontPointSize(size);
    } else {
        f.setFontFamilies({VariantToString(v)});
    }
    // Without a change handler to tell of each, formats changed one after
    // another are one edit of the document, laid out once (each laid out
    // the whole text after it again).
    if (!edit->property(ChangeHandledProperty).toBool())
        JoinLineBatch(edit, Kind::RichEdit);
    edit->mergeCurrentCharFormat(f);
}

constexpr Kinds kEdits = kTexts | bit(Kind::SpinEdit);
constexpr Kinds kContainers = kinds(Kind::Form, Kind::Panel, Kind::GroupBox, Kind::RadioGroup, Kind::ScrollBox,
                                    Kind::TabSheet, Kind::PageControl, Kind::ToolBar, Kind::StatusBar, Kind::TabControl);

const Member kMembers[] = {
    {"Show", kControls, 0, tkNone, &controlShow},
    {"Hide", kControls, 0, tkNone, &controlShow},
    {"BringToFront", kVisual, 0, tkNone, &controlStack},
    {"SendToBack", kVisual, 0, tkNone, &controlStack},
    {"Refresh", kVisual, 0, tkNone, &controlRefresh},
    {"Update", kVisual, 0, tkNone, &controlRefresh},
    {"Invalidate", kVisual, 0, tkNone, &controlRefresh},
    {"Repaint", kVisual, 0, tkNone, &controlRefresh},
    {"SetBounds", kVisual, 4, tkNone, &controlSetBounds},
    {"ClientWidth", kControls, -1, tkInteger, &controlClientSize},
    {"ClientHeight", kControls, -1, tkInteger, &controlClientSize},
    {"ControlCount", kContainers, -1, tkInteger, &controlCount},
    {"Controls", kContainers, -1, tkClass, &controlAt, nullptr, 1, 0, &TScriptControl::StaticClass},
    {"Clear", kEdits | kLists, 0, tkNone, &controlClear},
    {"SelStart", kEdits, -1, tkInteger, &textSelStart, &textSetSelStart},
    {"SelLength", kEdits, -1, tkInteger, &textSelLength, &textSetSelLength},
    {"SelText", kEdits, -1, tkVariant, &textSelText, &textSetSelText},
    {"SelectAll", kEdits, 0, tkNone, &textEdit},
    {"ClearSelection", kEdits, 0, tkNone, &textEdit},
    {"CopyToClipboard", kEdits, 0, tkNone, &textEdit},
    {"CutToClipboard", kEdits, 0, tkNone, &textEdit},
    {"PasteFromClipboard", kEdits, 0, tkNone, &textEdit},
    {"Undo", kEdits & ~bit(Kind::ComboBox), 0, tkNone, &textEdit},
    {"CanUndo", kEdits & ~bit(Kind::ComboBox), -1, tkVariant, &textCanUndo},
    {"Modified", kEdits & ~bit(Kind::ComboBox), -1, tkVariant, &textModified, &textSetModified},
    {"AddItem", kLists | bit(Kind::ComboBox), 2, tkNone, &listAddItem},
    {"Selected", kLists, -1, tkVariant, &listSelected, &listSetSelected, 1},
    {"SelCount", kLists, -1, tkInteger, &listSelCount},
    {"SelectAll", kLists, 0, tkNone, &listSelectAll},
    {"ClearSelection", kLists, 0, tkNone, &listSelectAll},
    {"DeleteSelected", kLists, 0, tkNone, &listDeleteSelected},
    {"TopIndex", kLists, -1, tkInteger, &listTopIndex, &listSetTopIndex},
    {"Checked", bit(Kind::CheckListBox), -1, tkVariant, &checkGet, &checkSet, 1},
    {"State", bit(Kind::CheckListBox), -1, tkVariant, &checkGet, &checkSet, 1},
    {"ItemEnabled", bit(Kind::CheckListBox), -1, tkVariant, &checkGet, &checkSet, 1},
    {"CheckAll", bit(Kind::CheckListBox), 3, tkNone, &checkAll, nullptr, 0, 2},
    {"DroppedDown", bit(Kind::ComboBox), -1, tkVariant, &comboDroppedDown, &comboSetDroppedDown},
    {"StepIt", bit(Kind::ProgressBar), 0, tkNone, &progressStep},
    {"StepBy", bit(Kind::ProgressBar), 1, tkNone, &progressStep},
    {"Step", bit(Kind::ProgressBar), -1, tkInteger, &progressGetStep, &progressSetStep},
    {"Popup", bit(Kind::PopupMenu), 2, tkNone, &menuPopup},
    {"PopupComponent", bit(Kind::PopupMenu), -1, tkClass, &menuPopupComponent, nullptr, 0, 0, &TComponent::StaticClass},
    {"Execute", kActionKinds, 0, tkVariant, &actionExecute},
    {"SelectNextPage", bit(Kind::PageControl), 2, tkNone, &pagesSelectNext, nullptr, 0, 1},
    {"FindNextPage", bit(Kind::PageControl), 3, tkClass, &pagesFindNext, nullptr, 0, 0, &TScriptControl::StaticClass},
    {"TabIndex", bit(Kind::TabSheet), -1, tkInteger, &sheetTabIndex},
    {"DateTime", bit(Kind::DateTimePicker), -1, tkVariant, &pickerDateTime, &pickerSetDateTime},
    {"ScrollInView", bit(Kind::ScrollBox), 1, tkNone, &scrollInView},
    {"MouseToCell", kGrids, 4, tkNone, &gridMouseToCell, nullptr, 0, 0, nullptr, 2},
    {"TopRow", kGrids, -1, tkInteger, &gridScrolled, &gridSetScrolled},
    {"LeftCol", kGrids, -1, tkInteger, &gridScrolled, &gridSetScrolled},
    {"VisibleRowCount", kGrids, -1, tkInteger, &gridScrolled},
    {"VisibleColCount", kGrids, -1, tkInteger, &gridScrolled},
    {"CellRect", kGrids, 2, tkClass, &gridCellRect, nullptr, 0, 0, &TCellRect::StaticClass},
    {"ItemAtPos", kLists, 3, tkInteger, &listItemAtPos, nullptr, 0, 2},
    {"ItemRect", kLists, 1, tkClass, &listItemRect, nullptr, 0, 0, &TCellRect::StaticClass},
    {"CaretPos", kinds(Kind::Memo, Kind::RichEdit), -1, tkClass, &memoCaretPos, &memoSetCaretPos, 0, 0,
     &TMousePoint::StaticClass},
    {"Buttons", bit(Kind::RadioGroup), -1, tkClass, &groupButtons, nullptr, 1, 0, &TGroupButton::StaticClass},
    {"VertScrollBar", kinds(Kind::ScrollBox, Kind::Form), -1, tkClass, &scrollBarOfBox, nullptr, 0, 0, &TControlScrollBar::StaticClass},
    {"HorzScrollBar", kinds(Kind::ScrollBox, Kind::Form), -1, tkClass, &scrollBarOfBox, nullptr, 0, 0, &TControlScrollBar::StaticClass},
    {"FindText", bit(Kind::RichEdit), 4, tkInteger, &richFindText, nullptr, 0, 1},
    {"SelAttributes", bit(Kind::RichEdit), -1, tkClass, &richSelAttributes, nullptr, 0, 0, &TTextAttributes::StaticClass},
};

} // namespace

void RegisterControlMembers(TatCustomScripter* scripter, TatClass* entry, Kind kind)
{
    auto proc = [scripter](Fn fn) { return fn ? TMachineProc{fn, scripter} : TMachineProc{}; };
    if (kind == Kind::Form) {
        // Once: the objects members give, and Point(X, Y).
        scripter->DefineMethod(QStringLiteral("Point"), 2, tkClass, TMousePoint::StaticClass(), proc(&makePoint),
                               false, 0, QStringLiteral("X: Integer; Y: Integer"));
        TatClass* button = scripter->DefineClass(TGroupButton::StaticClass());
        for (const char* name : {"Caption", "Checked", "Enabled", "Visible", "Hint"})
            button->DefineProp(QLatin1String(name), tkVariant, proc(&groupButtonGet), proc(&groupButtonSet));
        TatClass* bar = scripter->DefineClass(TControlScrollBar::StaticClass());
        for (const char* name : {"Position", "Range"})
            bar->DefineProp(QLatin1String(name), tkInteger, proc(&scrollBarGet), proc(&scrollBarSet));
        TatClass* attributes = scripter->DefineClass(TTextAttributes::StaticClass());
        for (const char* name : {"Color", "Style", "Size", "Name"})
            attributes->DefineProp(QLatin1String(name), tkVariant, proc(&attributesGet), proc(&attributesSet));
    }
    for (const Member& member : kMembers) {
        if (!has(member.kinds, kind))
            continue;
        if (member.args < 0)
            entry->DefineProp(QLatin1String(member.name), member.type, proc(member.get), proc(member.set),
                              member.cls ? member.cls() : nullptr, false, member.indexes);
        else if (TatMethod* method = entry->DefineMethod(QLatin1String(member.name), member.args, member.type,
                                                          member.cls ? member.cls() : nullptr, proc(member.get), false,
                                                          member.defaults);
                 member.firstVarArg >= 0) {
            std::vector<int> positions;
            for (int i = member.firstVarArg; i < member.args; ++i)
                positions.push_back(i);
            method->SetVarArgs(positions);
        }
    }
}
