// The objects scripts reach through controls (fonts, pens, brushes, string
// lists, collections, the items of list and tree views, canvases) and
// their members: items added, sorted, deleted, selected and expanded, the
// cells of grids, the lines of memos. A sort asks OnCompare and a deletion
// tells OnDeletion through the handler runner (script_form_handlers.cpp),
// and Qt's signals run other handlers while items change: native code here
// that goes on after any of it asks a formlife::Held first (form_life.h).
#include "platform/rtl/asciicase.h"
#include "engine/forms/script_parts.h"
#include "engine/forms/form_controls.h"
#include "engine/forms/form_controls_internal.h"
#include "engine/forms/form_life.h"
#include "engine/forms/form_widgets.h"
#include "engine/forms/script_form.h"
#include "engine/errors.h"
#include "engine/host/registry.h"
#include "engine/names.h"
#include "engine/scripter.h"
#include "engine/values.h"
#include "platform/rtti/object.h"
#include "engine/vm/machine.h"
#include "platform/rtl/collation.h"
#include "platform/rtl/delimited.h"
#include "platform/rtl/exceptions.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QTableWidget>
#include <QTreeWidget>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <optional>

using formcontrols::Kind;

// A string grid's column or row asked to grow or shrink.
VORN_DECLARE_EXCEPTION(EInvalidGridOperation, Exception)

VORN_CLASS_IMPL(TScriptPart, TObject)
VORN_CLASS_IMPL(TFont, TScriptPart)
VORN_CLASS_IMPL(TBrush, TScriptPart)
VORN_CLASS_IMPL(TPen, TScriptPart)
VORN_CLASS_IMPL(TSizeConstraints, TScriptPart)
VORN_CLASS_IMPL(TMargins, TScriptPart)
VORN_CLASS_IMPL(TPadding, TScriptPart)
VORN_CLASS_IMPL(TBoundLabel, TScriptPart)
VORN_CLASS_IMPL(TCommonDialog, TScriptPart)
VORN_CLASS_IMPL(TStatusPanel, TScriptPart)
VORN_CLASS_IMPL(TListColumn, TScriptPart)
VORN_CLASS_IMPL(TStrings, TScriptPart)
VORN_CLASS_IMPL(TStatusPanels, TScriptPart)
VORN_CLASS_IMPL(TListColumns, TScriptPart)
VORN_CLASS_IMPL(TListItems, TScriptPart)
VORN_CLASS_IMPL(TTreeNodes, TScriptPart)
VORN_CLASS_IMPL(TViewItem, TObject)
VORN_CLASS_IMPL(TListItem, TViewItem)
VORN_CLASS_IMPL(TTreeNode, TViewItem)
VORN_CLASS_IMPL(TCellRect, TatRecordWrapper)
VORN_CLASS_IMPL(TMousePoint, TatRecordWrapper)
VORN_CLASS_IMPL(TGroupButton, TatRecordWrapper)
VORN_CLASS_IMPL(TControlScrollBar, TatRecordWrapper)
VORN_CLASS_IMPL(TTextAttributes, TatRecordWrapper)
VORN_CLASS_IMPL(TCanvas, TScriptPart)

// ---------------------------------------------------------------------------
// Parts of a control

TObject* TControlParts::Find(const QString& key) const
{
    // A null result means the part has not been made yet. Callers such as partOf and CanvasOf then
    // build it and hand it to Add, so parts come into being when a script first reaches them.
    const auto it = FParts.find(key);
    return it == FParts.end() ? nullptr : it->second.get();
}

// Takes ownership and returns a borrowed pointer that stays good until the entry is removed or
// replaced. Adding under a key already in use frees the part that was there, so callers look with
// Find first.
TObject* TControlParts::Add(const QString& key, std::unique_ptr<TObject> part)
{
    // The raw pointer is taken before the move, because the parameter is empty after it.
    TObject* p = part.get();
    FParts[key] = std::move(part);
    return p;
}

// Callers pass a collection's path with '#': "Columns#" matches the keys "Columns#0" and
// "Columns#12" but not "Columns", so the collection object itself survives while its item objects
// are freed. The loop goes on from what erase returns, since the erased iterator is no longer
// usable.
void TControlParts::RemoveAll(const QString& prefix)
{
    for (auto it = FParts.begin(); it != FParts.end();)
        it = it->first.startsWith(prefix) ? FParts.erase(it) : std::next(it);
}

// Item wrappers are keyed by the address of the Qt item. The address is compared and not followed,
// so a lookup or removal works even after the item itself has been deleted.
TObject* TControlParts::FindItem(const void* item) const
{
    const auto it = FItems.find(item);
    return it == FItems.end() ? nullptr : it->second.get();
}

// Owns the wrapper from here on. An entry must be taken out when its item is deleted: Qt may place
// a new item at the same address, and that one would be given the old wrapper with its old data.
TObject* TControlParts::AddItem(const void* item, std::unique_ptr<TObject> wrapper)
{
    TObject* w = wrapper.get();
    FItems[item] = std::move(wrapper);
    return w;
}

// An address without an entry is no error, which lets forgetItems pass items no script ever
// reached.
void TControlParts::RemoveItem(const void* item) { FItems.erase(item); }

// Cuts the way back from parts and item wrappers to their component. A member used on one of them
// afterwards finds a null owner or view, and liveControl or TViewItem::Item answers with "Control
// has no window" instead of following a pointer to a component that has gone.
void TControlParts::Orphan()
{
    for (auto& [key, part] : FParts)
        if (auto* p = dynamic_cast<TScriptPart*>(part.get()))
            p->FOwner = nullptr;
    for (auto& [item, wrapper] : FItems)
        if (auto* w = dynamic_cast<TViewItem*>(wrapper.get())) {
            w->FView = nullptr;
            // The sub-item list is made at its first use, so it may not exist. It belongs to the
            // wrapper and not to FParts, which is why the loop above does not reach it.
            if (w->FSubItems)
                w->FSubItems->FOwner = nullptr;
        }
}

// Two sorts of component keep parts: controls and forms. Another component, or null, gives nullptr
// (a dynamic_cast of null is null), so callers may pass a cast's result on without a test of their
// own.
TControlParts* PartsOf(TComponent* component)
{
    if (auto* control = dynamic_cast<TScriptControl*>(component))
        return &control->Parts();
    if (auto* form = dynamic_cast<TScriptForm*>(component))
        return &form->Parts();
    return nullptr;
}

namespace {

// The plain lookup, without settling the lines a script is adding to a memo. A null component
// gives nullptr, as does one that is neither a form nor a control.
QObject* controlObject(const TObject* component)
{
    if (auto* form = dynamic_cast<const TScriptForm*>(component))
        return form->Window();
    if (auto* control = dynamic_cast<const TScriptControl*>(component))
        return control->Control();
    return nullptr;
}

} // namespace

QObject* ControlObjectOf(const TObject* component)
{
    // Settling comes before the lookup, so whoever reads or changes the control through this
    // pointer finds the added lines in place. Code that takes part in the adding uses
    // ControlObjectInEdit or controlObject, which leave this out.
    formcontrols::SettleLineBatch();
    return controlObject(component);
}

QObject* ControlObjectInEdit(const TObject* component) { return controlObject(component); }

namespace {

// The control's object and kind; an error when the control has gone.
// The string lists settle the lines a script is adding themselves, but
// for reading and adding lines.
QObject* liveControl(const TComponent* owner, Kind& kind, bool settle = true)
{
    // With settle false the control is given as it stands, and the caller takes over settling
    // where it is needed. StringsAccess does this so that a script adding lines one by one does
    // not end the batch at each of them.
    QObject* o = settle ? ControlObjectOf(owner) : controlObject(owner);
    if (!o)
        throw EInvalidOperation(QStringLiteral("Control has no window"));
    kind = formcontrols::KindOf(o);
    return o;
}

} // namespace

// The path is the property's name on the control, the index the item's place in a collection (-1
// for a part that is no item). The canvas is given for the font, brush and pen of a canvas, and
// then decides where Get and Set go.
TScriptPart::TScriptPart(TComponent* owner, const QString& path, int index, TCanvas* canvas)
    : FOwner(owner), FPath(path), FIndex(index), FCanvas(canvas)
{
}

// Reads through one of two sources. A canvas's part asks the canvas for its state; another part
// asks the control for the dotted name, so path "Font" and name "Size" become "Font.Size". False
// means the name is unknown, which getPartProperty turns into a script error.
bool TScriptPart::Get(const QString& name, Variant& out) const
{
    if (FCanvas)
        return FCanvas->GetState(FPath, name, out);
    Kind k;
    QObject* o = liveControl(FOwner, k);
    return formcontrols::GetProperty(o, k, FPath + u'.' + name, out, FIndex);
}

// The counterpart of Get, by the same dotted name. For a canvas's part this changes the canvas's
// fields alone; the painter takes them over at the next TCanvas::Use.
bool TScriptPart::Set(const QString& name, const Variant& value)
{
    if (FCanvas)
        return FCanvas->SetState(FPath, name, value);
    Kind k;
    QObject* o = liveControl(FOwner, k);
    return formcontrols::SetProperty(o, k, FPath + u'.' + name, value, false, FIndex);
}

// ---------------------------------------------------------------------------
// View items

TViewItem::~TViewItem() = default;

// Gives the Qt item while the view is there. The item is not tested itself: its wrapper is freed
// along with it by deleteItems, so a wrapper that can still be reached is expected to have its
// item.
QTreeWidgetItem* TViewItem::Item() const
{
    // FView is null after TControlParts::Orphan, and the lookup gives nullptr for that too.
    if (!ControlObjectOf(FView))
        throw EInvalidOperation(QStringLiteral("Control has no window"));
    return FItem;
}

// The list is made at first use and kept by the wrapper, so repeated reads give the script one and
// the same object with its delimiter settings. SetSubItemsOf is what makes StringsAccess work on
// this item's texts; without it the list would be looked up on the control by its path.
TStrings* TViewItem::SubItems()
{
    if (!FSubItems) {
        FSubItems = std::make_unique<TStrings>(FView, QStringLiteral("SubItems"));
        FSubItems->SetSubItemsOf(this);
    }
    return FSubItems.get();
}

// One wrapper per item: it is made when first asked for and then reused. A null item or a null
// view gives nullptr, which the callers count on: they pass ownerAfter() here, null when a handler
// freed the view, and items Qt did not find.
TObject* ViewItemOf(TComponent* view, QTreeWidgetItem* item)
{
    TControlParts* parts = PartsOf(view);
    if (!item || !parts)
        return nullptr;
    // Returning the wrapper already there keeps what the script stored in it (its data and
    // sub-item list) and lets scripts compare two reads of the same item.
    if (TObject* wrapper = parts->FindItem(item))
        return wrapper;
    // The kind of view decides the class, and with it the members the script sees: list items and
    // tree nodes are both QTreeWidgetItems underneath.
    const bool tree = formcontrols::KindOf(ControlObjectOf(view)) == Kind::TreeView;
    return parts->AddItem(item, tree ? std::unique_ptr<TObject>(std::make_unique<TTreeNode>(view, item))
                                     : std::unique_ptr<TObject>(std::make_unique<TListItem>(view, item)));
}

namespace {

// An item and the items under it.
void subtree(QTreeWidgetItem* item, std::vector<QTreeWidgetItem*>& out)
{
    // A node comes before those under it. For A with children B and C the result is A, B, C.
    // reorder uses the list twice, to record states and to restore them, so its order has to stay
    // the same between the two.
    out.push_back(item);
    for (int i = 0; i < item->childCount(); ++i)
        subtree(item->child(i), out);
}

// Frees the wrappers of items that have been deleted. Handlers that ran
// while they were deleted may have made wrappers for them too: the items
// are known by their addresses, taken before.
void forgetItems(TComponent* view, const std::vector<QTreeWidgetItem*>& items)
{
    // The pointers may already dangle here: they serve as keys of the wrapper map and must not be
    // followed. The view may have no parts, in which case there is nothing to forget.
    if (TControlParts* parts = PartsOf(view))
        for (QTreeWidgetItem* item : items)
            parts->RemoveItem(item);
}

// An item and the items under it, those under it first.
void subtreeLast(QTreeWidgetItem* item, std::vector<QTreeWidgetItem*>& out)
{
    // Children are listed before their parent: A with children B and C gives B, C, A. deleteItems
    // calls the deletion handler in this order.
    for (int i = 0; i < item->childCount(); ++i)
        subtreeLast(item->child(i), out);
    out.push_back(item);
}

// Null when the control has gone or is another kind of widget, so callers that cannot rule this
// out test the result.
formwidgets::ViewWidget* viewWidgetOf(TComponent* view)
{
    return dynamic_cast<formwidgets::ViewWidget*>(ControlObjectOf(view));
}

// The handlers the script runs while a view sorts or deletes items may not
// add, move or delete items.
void checkItemsSteady(TComponent* view)
{
    // Two holds are asked: the flag steadyWhile sets around a sort or a deletion, and the one kept
    // by formlife::ItemsChange. The answer is an error and not a delay, because the running
    // operation holds plain item pointers that a change would leave dangling.
    formwidgets::ViewWidget* w = viewWidgetOf(view);
    if (w && w->changing)
        throw EInvalidOperation(QStringLiteral("Items cannot be added, moved or deleted while they are sorted or deleted"));
    formlife::ItemsChange::Refuse(w);
}

// Runs a step with the view's items held steady; the view may have gone
// after it (false).
bool steadyWhile(TComponent* view, const std::function<void()>& step)
{
    // The view must be a live list or tree view: its widget is used here without a test. Both
    // callers in this code have called checkItemsSteady before.
    formwidgets::ViewWidget* w = viewWidgetOf(view);
    // The widget may go with its component during the step. After the step it is therefore touched
    // only where this says the component is still there.
    const formlife::Held held{view};
    // The former value is remembered and put back, instead of plain false. A call made inside
    // another then finds true, restores true, and leaves the outer hold in force.
    const bool before = std::exchange(w->changing, true);
    try {
        step();
    } catch (...) {
        // An error raised by a script's handler passes through here. The flag has to be restored
        // first, or the view would refuse item changes from then on.
        if (held)
            w->changing = before;
        throw;
    }
    // False tells the caller to stop at once: the view, its widget and its items are no longer to
    // be used.
    if (!held)
        return false;
    w->changing = before;
    return true;
}

// Selects (deselects) an item through its view's selection. (Qt's own
// setSelected goes back to the item after the view has told of the change,
// and a handler of that may have deleted the item.)
void selectItem(QTreeWidgetItem* item, bool on)
{
    // An item that is in no view, or whose view has no selection model, is left as it is. The view
    // is taken from the item, so callers need not hold a view pointer across a handler.
    QTreeWidget* view = item->treeWidget();
    if (!view || !view->selectionModel())
        return;
    // Nothing follows this call, as its handlers may have freed both item and view. The Rows flag
    // takes in the item's other columns, so the whole line is selected or deselected.
    view->selectionModel()->select(view->indexFromItem(item),
                                   (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect)
                                       | QItemSelectionModel::Rows);
}

// Whether the node is shown: each node above it expanded.
bool nodeShown(QTreeWidgetItem* item)
{
    // The node's own expansion does not count, and a root node, having no parent, is shown. This
    // says nothing about whether the node is scrolled into the view's area.
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        if (!p->isExpanded())
            return false;
    return true;
}

// Expands the nodes above the node. The view's handlers of each expansion
// may delete nodes or free the view: it goes on with what is left.
void expandAbove(QTreeWidgetItem* item)
{
    // The chain of parents is collected before the first expansion. Walking from parent to parent
    // between handlers could step through a node that one of them has just deleted.
    std::vector<formlife::HeldItem> above;
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        above.emplace_back(p);
    // Runs from the nearest parent up to the root. Each node is asked for again right before its
    // turn, because the expansion before it may have deleted it.
    for (const formlife::HeldItem& node : above)
        if (QTreeWidgetItem* p = node.get())
            p->setExpanded(true);
}

// Makes the item the view's current one (nullptr: none), with the flags
// given or else as a click does. Qt scrolls to a new current node as it
// makes it current, expanding the nodes above it, and goes on with nodes
// the handlers of those expansions deleted meanwhile: so the nodes above
// are expanded first (with expand; a node made current again after a sort
// stays where it was) and Qt scrolls to it only after, when it is still
// there and shown.
void makeCurrent(QTreeWidget* view, QTreeWidgetItem* item, std::optional<QItemSelectionModel::SelectionFlags> flags,
                 bool expand = true)
{
    // Both view and item are watched: handlers run during the expansion and again during the
    // change of the current item, and either may free one or both.
    const QPointer<QTreeWidget> alive(view);
    const formlife::HeldItem held(item);
    if (item && expand)
        expandAbove(item);
    // An item that was given and has gone ends the call. A null item is let through on purpose, as
    // it asks for no current item.
    if (!alive || (item && !held))
        return;
    // Qt's own scrolling would run inside setCurrentItem, so it is switched off for that call and
    // done by hand at the end. The view's former setting is restored, not assumed to be on.
    const bool scrolls = view->hasAutoScroll();
    view->setAutoScroll(false);
    // Without flags Qt picks them as for an ordinary choice, which changes the selection as well.
    // Callers that move only the current item pass NoUpdate, which leaves the selection alone.
    if (flags)
        view->setCurrentItem(held.get(), 0, *flags);
    else
        view->setCurrentItem(held.get());
    // The change of the current item has told its handlers, so the view is asked for again before
    // its setting is put back.
    if (!alive)
        return;
    view->setAutoScroll(scrolls);
    // scrollToItem expands collapsed parents, which would start the handlers of expansion once
    // more. So it is called only for a node whose parents are still expanded, and only if the view
    // scrolled by itself before.
    if (QTreeWidgetItem* left = held.get(); left && scrolls && nodeShown(left))
        view->scrollToItem(left);
}

// Frees the items (each with the nodes under it, nullptr for all): the
// script's OnDeletion hears of each first, the nodes under a node before
// it; then they go with the script's objects for them.
void deleteItems(TComponent* view, const std::vector<QTreeWidgetItem*>& roots, bool all = false)
{
    // Refuses a deletion asked for from within a sort or another deletion, such as from the
    // OnDeletion handler that runs below. Doing this first means nothing has been changed when the
    // error is raised.
    checkItemsSteady(view);
    formwidgets::ViewWidget* w = viewWidgetOf(view);
    if (!w)
        return;
    // The full list is taken once, before any handler runs. It stays good through the deletion
    // handlers because the items are held steady meanwhile, and later its addresses find the
    // wrappers to free.
    std::vector<QTreeWidgetItem*> items;
    for (QTreeWidgetItem* root : roots)
        subtreeLast(root, items);
    const formlife::Held held{view};
    // Skipped entirely when no deletion handler is bound. If a handler frees the view, the loop
    // stops asking about further items, steadyWhile gives false, and there is nothing left to
    // delete here.
    if (w->deletion && !steadyWhile(view, [&] {
            for (QTreeWidgetItem* item : items)
                if (w->deletion(item); !held)
                    return;
        }))
        return;
    // A list view whose chosen item goes has none chosen after (Qt would
    // choose a neighbour); the other selected items stay selected. (A tree
    // view chooses another node, as the platform's does.)
    const bool list = formcontrols::KindOf(w) == Kind::ListView;
    // Remembered before the deletion, since Qt moves the current item as items go. Once the items
    // are deleted this pointer may dangle, and it is then only compared with the addresses in the
    // list.
    QTreeWidgetItem* current = w->currentItem();
    // Becomes true when an item that goes is the current one or is selected. If none is, the
    // view's selection needs no repair afterwards.
    bool chosenGoes = false;
    for (QTreeWidgetItem* item : items)
        chosenGoes = chosenGoes || item == current || item->isSelected();
    // The selected items that stay. With items 0, 1 and 2 selected and 1 being deleted, 0 and 2
    // are kept and selected again at the end.
    QList<QTreeWidgetItem*> kept;
    if (list && chosenGoes)
        for (QTreeWidgetItem* item : w->selectedItems())
            if (std::find(items.begin(), items.end(), item) == items.end())
                kept.append(item);
    // The view's own change events run as the items go (the current item
    // moves on): their handlers may free the view, but cannot add or delete
    // items while Qt takes these out.
    std::vector<formlife::HeldItem> left;
    // The roots are watched one by one, so that one already gone by its turn is skipped instead of
    // being deleted twice.
    for (QTreeWidgetItem* root : roots)
        left.emplace_back(root);
    // Clearing takes everything out in one go. Otherwise each root is deleted by itself: Qt then
    // removes it from the view and deletes the nodes under it. Both the item and the view are
    // asked for before each deletion, as the one before may have run handlers.
    if (!steadyWhile(view, [&] {
            if (all)
                w->clear();
            else
                for (const formlife::HeldItem& root : left)
                    if (QTreeWidgetItem* item = root.get(); item && held)
                        delete item;
        }))
        return;
    // The wrappers go after the Qt items, so one made by a handler during the deletion is freed
    // too. From here on the script's objects for these items no longer exist.
    forgetItems(view, items);
    if (list && chosenGoes) {
        // The selection model stays silent while the selection is put right, so no handler hears
        // of these steps.
        const QSignalBlocker quiet(w->selectionModel());
        // Only a current item that was deleted is replaced by none; one that stays remains
        // current. NoUpdate leaves the selection to the lines below.
        if (std::find(items.begin(), items.end(), current) != items.end())
            w->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        w->clearSelection();
        for (QTreeWidgetItem* item : kept)
            item->setSelected(true);
        // The view repaints its selection when the selection model tells it of a change. As that
        // is blocked here, the repaint is asked for by hand.
        w->viewport()->update();
    }
}

void deleteItem(TComponent* view, QTreeWidgetItem* item) { deleteItems(view, {item}); }

} // namespace

// ---------------------------------------------------------------------------
// Canvas

TCanvas::TCanvas(TComponent* owner) : TScriptPart(owner, QStringLiteral("Canvas")) {}

TCanvas::~TCanvas() = default;

// Opens the canvas for drawing. The painter is borrowed, so End must be called before it is
// destroyed. Font, text colour and brush start afresh from the arguments, with brush style 0,
// while the pen and the pen position are not reset here and keep what they had.
void TCanvas::Begin(QPainter* painter, const QFont& f, const QColor& text, const QColor& brush)
{
    FPainter = painter;
    font = f;
    fontColor = text;
    brushColor = brush;
    brushStyle = 0;
}

// From here on Use refuses to draw. The canvas's font, brush and pen can still be read and set,
// and text can still be measured, since those need no painter.
void TCanvas::End() { FPainter = nullptr; }

// The part is made at first use, owned by the canvas, and given the canvas itself, which sends its
// Get and Set to GetState and SetState. A path other than Font and Brush gives the pen.
TScriptPart* TCanvas::Part(const QString& path)
{
    auto& part = FParts[path];
    if (!part) {
        if (path == u"Font")
            part = std::make_unique<TFont>(OwnerComponent(), path, -1, this);
        else if (path == u"Brush")
            part = std::make_unique<TBrush>(OwnerComponent(), path, -1, this);
        else
            part = std::make_unique<TPen>(OwnerComponent(), path, -1, this);
    }
    return part.get();
}

namespace {
bool is(const QString& name, const char* word) { return rtl::SameText(name, word); }

// Red sits in the lowest byte and blue in the third; transparency is dropped. Red 255, green 128,
// blue 0 gives 255 + 128 * 256 = 33023.
int32_t colorValue(const QColor& c) { return int32_t(c.red() | (c.green() << 8) | (c.blue() << 16)); }
} // namespace

// A path that is neither Font nor Brush is read as the pen, matching TCanvas::Part. The result is
// false for a name the part does not have, and out is then left as it was.
bool TCanvas::GetState(const QString& path, const QString& name, Variant& out) const
{
    if (path == u"Font") {
        // Style is a sum of bits: 1 bold, 2 italic, 4 underline, 8 strike-out, so bold and
        // underlined reads as 5. Size is rounded to whole points; a font measured in pixels has no
        // point size and Qt gives -1 for it.
        if (is(name, "Name"))
            out = Variant(font.family());
        else if (is(name, "Size"))
            out = Variant(int32_t(std::lround(font.pointSizeF())));
        else if (is(name, "Color"))
            out = Variant(colorValue(fontColor));
        else if (is(name, "Style"))
            out = Variant(int32_t((font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0)
                                  | (font.strikeOut() ? 8 : 0)));
        else
            return false;
        return true;
    }
    if (path == u"Brush") {
        if (is(name, "Color"))
            out = Variant(colorValue(brushColor));
        else if (is(name, "Style"))
            out = Variant(int32_t(brushStyle));
        else
            return false;
        return true;
    }
    if (is(name, "Color"))
        out = Variant(colorValue(penColor));
    else if (is(name, "Width"))
        out = Variant(int32_t(penWidth));
    else if (is(name, "Style"))
        out = Variant(int32_t(penStyle));
    else
        return false;
    return true;
}

bool TCanvas::SetState(const QString& path, const QString& name, const Variant& value)
{
    // A value that gives no valid colour becomes black; the former colour is not kept.
    auto color = [&] {
        const QColor c = formcontrols::ColorOf(value);
        return c.isValid() ? c : QColor(Qt::black);
    };
    if (path == u"Font") {
        if (is(name, "Name"))
            font.setFamily(VariantToString(value));
        else if (is(name, "Size")) {
            // The range is tested before the font is touched, so a refused size leaves the canvas
            // as it was.
            const int size = VariantToInteger(value);
            if (size < 1 || size > 1000)
                throw EConvertError(QStringLiteral("Invalid property value"));
            font.setPointSize(size);
        } else if (is(name, "Color"))
            fontColor = color();
        else if (is(name, "Style")) {
            // The mask states the whole style, so what it leaves out is switched off: 5 sets bold
            // and underline and clears italic and strike-out. The bits are those GetState gives.
            const int mask = formcontrols::FontStyleMaskOf(value);
            font.setBold(mask & 1);
            font.setItalic(mask & 2);
            font.setUnderline(mask & 4);
            font.setStrikeOut(mask & 8);
        } else
            return false;
        return true;
    }
    if (path == u"Brush") {
        // The order of a script's settings counts here: style 1 followed by a colour ends with a
        // painting brush, a colour followed by style 1 ends with a clear one.
        if (is(name, "Color")) {
            brushColor = color();
            // A clear brush given a colour paints again.
            if (brushStyle == 1)
                brushStyle = 0;
        }
        else if (is(name, "Style"))
            brushStyle = formcontrols::BrushStyleOf(value);
        else
            return false;
        return true;
    }
    if (is(name, "Color"))
        penColor = color();
    else if (is(name, "Width")) {
        // Zero is allowed and means that no line is drawn, see Use. A width outside 0 to 1000
        // raises an error and keeps the old one.
        const int w = VariantToInteger(value);
        if (w < 0 || w > 1000)
            throw EConvertError(QStringLiteral("Invalid property value"));
        penWidth = w;
    } else if (is(name, "Style"))
        penStyle = formcontrols::PenStyleOf(value);
    else
        return false;
    return true;
}

// The one way to the painter for the drawing methods. Pen, brush and font are set anew at each
// call, so changes a script made since the last drawing take effect now, and what another method
// set on the painter does not carry over.
QPainter& TCanvas::Use(bool withBrush, bool withPen)
{
    // There is a painter only between Begin and End. A script that keeps the canvas and draws at
    // another time gets this error.
    if (!FPainter)
        throw EInvalidOperation(QStringLiteral("Canvas does not allow drawing"));
    QPen pen(penColor, penWidth, formwidgets::PenStyleOf(penStyle));
    // Qt draws a pen of width 0 as a line one pixel wide. To have width 0 mean no line, the pen
    // has to be switched off explicitly.
    if (!withPen || penWidth == 0)
        pen.setStyle(Qt::NoPen);
    FPainter->setPen(pen);
    FPainter->setBrush(withBrush ? QBrush(brushColor, formwidgets::BrushStyleOf(brushStyle)) : QBrush());
    FPainter->setFont(font);
    return *FPainter;
}

// A component has one canvas, kept among its parts, so pen and pen position last from one use to
// the next. The static cast rests on the key "Canvas" holding a TCanvas: getPart keeps to this by
// sending that name here and not to partOf.
TCanvas* CanvasOf(TComponent* control)
{
    TControlParts* parts = PartsOf(control);
    if (!parts)
        return nullptr;
    if (TObject* canvas = parts->Find(QStringLiteral("Canvas")))
        return static_cast<TCanvas*>(canvas);
    return static_cast<TCanvas*>(parts->Add(QStringLiteral("Canvas"), std::make_unique<TCanvas>(control)));
}

// ---------------------------------------------------------------------------
// Script access

namespace {

using M = TatVirtualMachine;

// The script's current object as the class a member needs. The cast fails for null and for another
// class alike, and callers use the result without a test, relying on RuntimeError not to return.
template<class T>
T* self(M& m)
{
    auto* object = dynamic_cast<T*>(m.CurrentObject());
    if (!object)
        m.RuntimeError(QStringLiteral("Object required"));
    return object;
}

// The part classes by the name of the part of a control.
struct PartClass {
    const char* part;
    TClass (*cls)();
};
// This table also drives RegisterScriptParts, so a part missing here has neither a class nor
// script members. "Items" stands for the string list of a control; for list and tree views getPart
// chooses the item collections instead.
const PartClass kPartClasses[] = {
    {"Font", &TFont::StaticClass},       {"Brush", &TBrush::StaticClass},
    {"Pen", &TPen::StaticClass},         {"Constraints", &TSizeConstraints::StaticClass},
    {"EditLabel", &TBoundLabel::StaticClass}, {"Items", &TStrings::StaticClass},
    {"Lines", &TStrings::StaticClass},   {"Tabs", &TStrings::StaticClass},
    {"CustomColors", &TStrings::StaticClass}, {"Panels", &TStatusPanels::StaticClass},
    {"Columns", &TListColumns::StaticClass}, {"Files", &TStrings::StaticClass},
    {"Margins", &TMargins::StaticClass}, {"Padding", &TPadding::StaticClass},
    {"Dialog", &TCommonDialog::StaticClass},
    {"SaveProps", &TStrings::StaticClass}, {"SaveEvents", &TStrings::StaticClass},
};

// Null for a name not in the table. RegisterControlParts skips such parts, and itemClassOf accepts
// the null.
TClass partClassOf(const QString& part)
{
    for (const PartClass& p : kPartClasses)
        if (is(part, p.part))
            return p.cls();
    return nullptr;
}

// The item class of a collection class.
TClass itemClassOf(TClass collection)
{
    // Null for a class that is no indexed collection. Callers also use the result as the test of
    // whether a part has items of its own.
    if (collection == TStatusPanels::StaticClass())
        return TStatusPanel::StaticClass();
    if (collection == TListColumns::StaticClass())
        return TListColumn::StaticClass();
    return nullptr;
}

// Makes a part the caller has to take over. The classes are compared one by one for identity, and
// whatever matches none of them becomes a string list, so a new part class needs its own line
// here.
TScriptPart* makePart(TClass cls, TComponent* owner, const QString& path, int index)
{
    if (cls == TFont::StaticClass())
        return new TFont(owner, path, index);
    if (cls == TBrush::StaticClass())
        return new TBrush(owner, path, index);
    if (cls == TPen::StaticClass())
        return new TPen(owner, path, index);
    if (cls == TSizeConstraints::StaticClass())
        return new TSizeConstraints(owner, path, index);
    if (cls == TMargins::StaticClass())
        return new TMargins(owner, path, index);
    if (cls == TPadding::StaticClass())
        return new TPadding(owner, path, index);
    if (cls == TBoundLabel::StaticClass())
        return new TBoundLabel(owner, path, index);
    if (cls == TCommonDialog::StaticClass())
        return new TCommonDialog(owner, path, index);
    if (cls == TStatusPanel::StaticClass())
        return new TStatusPanel(owner, path, index);
    if (cls == TListColumn::StaticClass())
        return new TListColumn(owner, path, index);
    if (cls == TStatusPanels::StaticClass())
        return new TStatusPanels(owner, path, index);
    if (cls == TListColumns::StaticClass())
        return new TListColumns(owner, path, index);
    if (cls == TListItems::StaticClass())
        return new TListItems(owner, path, index);
    if (cls == TTreeNodes::StaticClass())
        return new TTreeNodes(owner, path, index);
    return new TStrings(owner, path, index);
}

// The part of a control by its path (and an item's index), made once.
TScriptPart* partOf(TComponent* owner, TClass cls, const QString& path, int index = -1)
{
    // Finds or makes the part. The class counts only when the part is first made; afterwards the
    // key alone decides which object comes back.
    TControlParts* parts = PartsOf(owner);
    if (!parts)
        return nullptr;
    // A plain part is kept by its path, a collection's item by path and index: "Columns" and
    // "Columns#2". collectionDelete and collectionClear rely on the '#' to free the items and keep
    // the collection.
    const QString key = index < 0 ? path : QStringLiteral("%1#%2").arg(path).arg(index);
    if (TObject* part = parts->Find(key))
        return static_cast<TScriptPart*>(part);
    return static_cast<TScriptPart*>(parts->Add(key, std::unique_ptr<TObject>(makePart(cls, owner, path, index))));
}

} // namespace

// Null when the name is no collection of items. The index is not compared with the collection's
// count here, unlike in collectionItem, so that is left to the caller.
TObject* CollectionItemOf(TComponent* owner, const QString& collection, int index)
{
    const TClass item = itemClassOf(partClassOf(collection));
    return item ? partOf(owner, item, collection, index) : nullptr;
}

namespace {

// The number of indexes the property read in progress was given: a read
// bound at run time ("f.Items[0]" on a script value) passes the default
// property's indexes to the part's property.
int indexesGiven(M& m)
{
    const TSimplifiedCode* r = m.CurrentInstruction();
    return r ? r->vInteger1 : 0;
}

Variant defaultItemOf(M& m, TScriptPart* part, int index);
void putDefaultItem(M& m, TScriptPart* part, int index, const Variant& value);
void assignStringsFrom(M& m, TScriptPart* part);

// A control's part property ("Font"): the part object. (Reaching the part
// does not act on the control: what the part does settles for itself.)
void getPart(void*, M& m)
{
    // The current object may be of any class. A null cast, or a component without a live control,
    // ends in the same script error.
    auto* owner = dynamic_cast<TComponent*>(m.CurrentObject());
    const QString name = m.CurrentPropertyName();
    QObject* control = owner ? controlObject(owner) : nullptr;
    if (!control)
        m.RuntimeError(QStringLiteral("Object required"));
    // The canvas is not in the part table and is kept by CanvasOf.
    if (is(name, "Canvas")) {
        m.ReturnOutputArg(ObjectToVariant(CanvasOf(owner)));
        return;
    }
    // "Items" names two different things: the item collection of a list or tree view, and a string
    // list on other controls. The control's kind has to be looked at before the table is.
    const Kind k = formcontrols::KindOf(control);
    TClass cls = (k == Kind::ListView || k == Kind::TreeView) && is(name, "Items")
                     ? (k == Kind::ListView ? TListItems::StaticClass() : TTreeNodes::StaticClass())
                     : partClassOf(name);
    TScriptPart* part = partOf(owner, cls, name);
    // With one index given the default item is returned instead of the part: "f.Items[0]" on a
    // script value gives the first item, "f.Items" the list itself.
    m.ReturnOutputArg(indexesGiven(m) == 1 ? defaultItemOf(m, part, m.GetArrayIndexAsInteger(0)) : ObjectToVariant(part));
}

// "Items[0] := ..." bound at run time: the list's default property.
// "Lines := Other.Lines": the list takes the other's strings.
void setPart(void*, M& m)
{
    auto* owner = dynamic_cast<TComponent*>(m.CurrentObject());
    const QString name = m.CurrentPropertyName();
    // (The string list settles the lines a script is adding itself.)
    if (!owner || !controlObject(owner) || indexesGiven(m) > 1)
        m.RuntimeError(QStringLiteral("Property '%1' cannot be written").arg(name));
    // The class comes from the table alone, so this finds string lists. A part of another class is
    // refused by the two functions called below.
    TScriptPart* part = partOf(owner, partClassOf(name), name);
    if (indexesGiven(m) == 1)
        putDefaultItem(m, part, m.GetArrayIndexAsInteger(0), m.GetInputArg(0));
    else
        assignStringsFrom(m, part);
}

// A property of a part ("Size" of a font).
void getPartProperty(void*, M& m)
{
    // The same function serves the properties of many part classes. Which property is meant comes
    // from the name the machine is working on, and TScriptPart::Get passes it on.
    auto* part = self<TScriptPart>(m);
    Variant value;
    if (!part->Get(m.CurrentPropertyName(), value))
        m.RuntimeError(QStringLiteral("Unknown property: '%1'").arg(m.CurrentPropertyName()));
    m.ReturnOutputArg(value);
}

void setPartProperty(void*, M& m)
{
    auto* part = self<TScriptPart>(m);
    if (!part->Set(m.CurrentPropertyName(), m.GetInputArg(0)))
        m.RuntimeError(QStringLiteral("Unknown property: '%1'").arg(m.CurrentPropertyName()));
}

// A dialog action's dialog's font ("Dialog.Font").
void dialogFont(void*, M& m)
{
    // The font's path is built on the dialog's: "Dialog" becomes "Dialog.Font", and a read of its
    // size then asks the control for "Dialog.Font.Size". partOf keeps the font under that longer
    // path.
    auto* dialog = self<TScriptPart>(m);
    m.ReturnOutputArg(ObjectToVariant(partOf(dialog->OwnerComponent(), TFont::StaticClass(), dialog->Path() + QStringLiteral(".Font"))));
}

// --- String lists: a control's, a list view item's sub-items (the texts of
// its columns after the first), or a string grid's column or row.

// The sub-items of a list view item (or a tree's node).
formwidgets::ViewItem* viewItem(QTreeWidgetItem* item) { return static_cast<formwidgets::ViewItem*>(item); }

// Ends the call by an exception, so code after it may rely on the index being in range.
[[noreturn]] void listIndexError(int index)
{
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

// Where a string list's strings are: a control's list (through the form
// layer), a list view item's sub-items, or the cells of a grid's column
// ("Cols") or row ("Rows") at the part's index.
class StringsAccess {
public:
    // Picks the source of the strings once, and the methods then follow that choice. The object
    // holds bare pointers to controls and items, so it is made for one script call and not kept.
    explicit StringsAccess(TStrings* part) : FPart(part)
    {
        // Sub-items come first, because they belong to an item and not to a list the form layer
        // knows. Item() raises an error when the view has gone.
        if (TViewItem* owner = part->SubItemsOf()) {
            FItem = viewItem(owner->Item());
            return;
        }
        // (The control's string lists settle the lines a script is adding
        // to a memo themselves, but for reading and adding lines.)
        FControl = liveControl(part->OwnerComponent(), FKind, false);
        // A grid's line is recognised by both its index and its exact path, the two spellings
        // gridLine uses. The settling left out just above is made up for here, as grid cells are
        // read directly.
        if (part->Index() >= 0 && (part->Path() == u"Cols" || part->Path() == u"Rows")) {
            formcontrols::SettleLineBatch();
            FGrid = qobject_cast<QTableWidget*>(FControl);
        }
    }
    // A grid's column has as many strings as the grid has rows, and a row as many as it has
    // columns.
    int count() const
    {
        if (FItem)
            return int(FItem->subItems().size());
        if (FGrid)
            return column() ? FGrid->rowCount() : FGrid->columnCount();
        return formcontrols::StringsCount(FControl, FKind, FPart->Path());
    }
    QString get(int index) const
    {
        // Sub-items and grid cells are checked against the count here, since they are reached
        // directly. For a control's list the index goes to the form layer as it is.
        if (FItem || FGrid) {
            check(index, count());
            return FItem ? FItem->subItems()[index] : formcontrols::GridCell(FGrid, col(index), row(index));
        }
        return formcontrols::StringsGet(FControl, FKind, FPart->Path(), index);
    }
    void put(int index, const QString& text) const
    {
        if (FItem) {
            check(index, count());
            FItem->changeSubItems([&](QStringList& texts) { texts[index] = text; });
        } else if (FGrid) {
            check(index, count());
            formcontrols::SetGridCell(FGrid, col(index), row(index), text);
        } else {
            formcontrols::StringsPut(FControl, FKind, FPart->Path(), index, text);
        }
    }
    // Where the text went (a sorted list puts an added one in its place).
    int insert(int index, const QString& text) const
    {
        // An index equal to the count is accepted and appends; anything beyond it, or a negative
        // one, is an error.
        if (FItem) {
            if (index < 0 || index > count())
                listIndexError(index);
            FItem->changeSubItems([&](QStringList& texts) { texts.insert(index, text); });
            return index;
        }
        // A grid's line cannot gain a string without the whole grid gaining a row or column, so
        // this ends in an exception.
        if (FGrid)
            gridOperation();
        return formcontrols::StringsInsert(FControl, FKind, FPart->Path(), index, text);
    }
    // A grid's column or row fills its first empty cell (-1: none is).
    int add(const QString& text) const
    {
        // Appending is an insertion at the count, except for a grid's line. With the cells "a", ""
        // and "c", adding "x" to that line fills the second cell and returns 1.
        if (!FGrid)
            return insert(count(), text);
        for (int i = 0, n = count(); i < n; ++i)
            if (get(i).isEmpty()) {
                put(i, text);
                return i;
            }
        return -1;
    }
    void remove(int index) const
    {
        // Sub-items after the removed one move up by one place. A grid's line cannot lose a cell,
        // so it raises the same error as an insertion does.
        if (FItem) {
            check(index, count());
            FItem->changeSubItems([&](QStringList& texts) { texts.removeAt(index); });
        } else if (FGrid) {
            gridOperation();
        } else {
            formcontrols::StringsDelete(FControl, FKind, FPart->Path(), index);
        }
    }
    // Gives a copy of the strings, so callers can go on changing the source while they walk
    // through the result.
    QStringList all() const
    {
        if (FItem)
            return FItem->subItems();
        if (FGrid) {
            QStringList out;
            for (int i = 0, n = count(); i < n; ++i)
                out << get(i);
            return out;
        }
        return formcontrols::StringsAll(FControl, FKind, FPart->Path());
    }
    // A grid's column or row keeps its cells: those past the texts are
    // emptied, texts past its cells are dropped.
    void assign(const QStringList& texts) const
    {
        if (FItem) {
            FItem->changeSubItems([&](QStringList& all) { all = texts; });
        } else if (FGrid) {
            // The loop runs over the cells and not over the texts. value() gives an empty string
            // past the end of the texts: "a" and "b" assigned to three cells leave the third one
            // empty.
            for (int i = 0, n = count(); i < n; ++i)
                put(i, texts.value(i));
        } else {
            formcontrols::StringsAssign(FControl, FKind, FPart->Path(), texts);
        }
    }
    void move(int from, int to) const
    {
        // The target index is counted in the finished list: moving 0 to 2 in a, b, c, d gives b,
        // c, a, d. Both indexes are checked before anything is rewritten, and for sub-items and
        // grids the whole list is then written back.
        if (FItem || FGrid) {
            const int n = count();
            check(from, n);
            check(to, n);
            QStringList texts = all();
            texts.move(from, to);
            assign(texts);
        } else {
            formcontrols::StringsMove(FControl, FKind, FPart->Path(), from, to);
        }
    }
    void sort() const
    {
        // Sorts a copy and writes it back in one step. The sort is stable, so texts that compare
        // as equal keep their order. A control's own list is sorted by the form layer.
        if (FItem || FGrid) {
            QStringList texts = all();
            std::stable_sort(texts.begin(), texts.end(),
                             [](const QString& a, const QString& b) { return rtl::AnsiCompareText(a, b) < 0; });
            assign(texts);
        } else {
            formcontrols::StringsSort(FControl, FKind, FPart->Path());
        }
    }

private:
    // The part's index is the fixed coordinate and the string's index the running one. String 5 of
    // Cols[2] is the cell at column 2, row 5; string 5 of Rows[2] is at column 5, row 2.
    bool column() const { return FPart->Path() == u"Cols"; }
    int col(int index) const { return column() ? FPart->Index() : index; }
    int row(int index) const { return column() ? index : FPart->Index(); }
    static void check(int index, int count)
    {
        if (index < 0 || index >= count)
            listIndexError(index);
    }
    [[noreturn]] static void gridOperation()
    {
        throw EInvalidGridOperation(QStringLiteral("Cannot insert or delete rows from grid"));
    }
    // FItem or FGrid being set tells which source is used, and they are not both set. With
    // neither, FControl and FKind lead to the form layer; for sub-items these two keep their
    // initial values.
    TStrings* FPart;
    QObject* FControl = nullptr;
    Kind FKind = Kind::None;
    formwidgets::ViewItem* FItem = nullptr;
    QTableWidget* FGrid = nullptr;
};

StringsAccess strings(M& m) { return StringsAccess(self<TStrings>(m)); }

void stringsCount(void*, M& m) { m.ReturnOutputArg(Variant(int32_t(strings(m).count()))); }

void stringsGet(void*, M& m) { m.ReturnOutputArg(Variant(strings(m).get(m.GetArrayIndexAsInteger(0)))); }

void stringsPut(void*, M& m) { strings(m).put(m.GetArrayIndexAsInteger(0), VariantToString(m.GetInputArg(0))); }

void stringsAdd(void*, M& m) { m.ReturnOutputArg(Variant(int32_t(strings(m).add(m.GetInputArgAsString(0))))); }

void stringsAppend(void*, M& m) { strings(m).add(m.GetInputArgAsString(0)); }

void stringsInsert(void*, M& m) { strings(m).insert(m.GetInputArgAsInteger(0), m.GetInputArgAsString(1)); }

void stringsDelete(void*, M& m) { strings(m).remove(m.GetInputArgAsInteger(0)); }

// Assigning an empty list removes the strings of a control's list or of sub-items. A grid's line
// keeps its cells and has them emptied.
void stringsClear(void*, M& m) { strings(m).assign({}); }

void stringsExchange(void*, M& m)
{
    const StringsAccess s = strings(m);
    const int a = m.GetInputArgAsInteger(0), b = m.GetInputArgAsInteger(1);
    const int n = s.count();
    // Both indexes are checked before the first move, so a bad one leaves the list untouched.
    for (int i : {a, b})
        if (i < 0 || i >= n)
            listIndexError(i);
    if (a != b) {
        // Two moves make one exchange. For 1 and 3 in A, B, C, D, E the first brings D to place 1
        // (A, D, B, C, E); B now stands at 2, and the second move takes it to 3 (A, D, C, B, E).
        // Equal indexes are left out above, since the second move would then shift a string.
        s.move(std::max(a, b), std::min(a, b));
        s.move(std::min(a, b) + 1, std::max(a, b));
    }
}

void stringsMove(void*, M& m) { strings(m).move(m.GetInputArgAsInteger(0), m.GetInputArgAsInteger(1)); }

void stringsSort(void*, M& m) { strings(m).sort(); }

// The strings of another string list (nil: none).
QStringList stringsArg(M& m, int index)
{
    // Nil gives an empty list, so assigning nil clears the target. An object of another class is a
    // script error. The result is a copy, which lets a list be assigned or added to itself.
    TObject* object = m.GetInputArgAsObject(index);
    if (!object)
        return {};
    auto* other = dynamic_cast<TStrings*>(object);
    if (!other)
        m.RuntimeError(ExpectedClassText(QStringLiteral("TStrings")));
    return StringsAccess(other).all();
}

void stringsAssign(void*, M& m) { strings(m).assign(stringsArg(m, 0)); }

void assignStringsFrom(M& m, TScriptPart* part)
{
    auto* list = dynamic_cast<TStrings*>(part);
    if (!list)
        m.RuntimeError(QStringLiteral("Property '%1' cannot be written").arg(part->Path()));
    StringsAccess(list).assign(stringsArg(m, 0));
}

void stringsAddStrings(void*, M& m)
{
    // Each text goes through add, so a sorted list puts it in its place, and a grid's line fills
    // its empty cells one by one; texts that find no empty cell are dropped without an error.
    const StringsAccess s = strings(m);
    for (const QString& text : stringsArg(m, 0))
        s.add(text);
}

// A form's SaveProps or SaveEvents written whole: the lines of the string
// list given, or of the text given, are assigned.
void setSavedLines(void* data, M& m)
{
    // "SaveProps[0] := ..." writes a single line and is passed on to setPart. What follows
    // replaces the whole list.
    if (indexesGiven(m) == 1) {
        setPart(data, m);
        return;
    }
    auto* form = dynamic_cast<TComponent*>(m.CurrentObject());
    const QString name = m.CurrentPropertyName();
    if (!form || !ControlObjectOf(form))
        m.RuntimeError(QStringLiteral("Object required"));
    QStringList lines;
    if (m.GetInputArg(0).isString()) {
        QString text = m.GetInputArgAsString(0);
        // CR LF has to become LF before lone CRs are replaced. The other way round "a", CR, LF,
        // "b" would give two breaks and an empty line in between.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        lines = text.split(u'\n');
        // A break at the very end closes the last line and does not start another one. An empty
        // text splits into one empty string, which is removed as well, leaving no lines.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
    } else {
        lines = stringsArg(m, 0);
    }
    formcontrols::StringsAssign(ControlObjectOf(form), Kind::Form, name, lines);
}

void stringsIndexOf(void*, M& m)
{
    // The first match counts, by the same text comparison StringsAccess::sort uses. The strings
    // are fetched once and not one at a time through the control.
    const QString text = m.GetInputArgAsString(0);
    const QStringList items = strings(m).all();
    for (int i = 0; i < items.size(); ++i)
        if (rtl::AnsiCompareText(items[i], text) == 0) {
            m.ReturnOutputArg(Variant(int32_t(i)));
            return;
        }
    m.ReturnOutputArg(Variant(int32_t(-1)));
}

// Name=value lines: Names, Values (a value set empty deletes its line),
// ValueFromIndex and IndexOfName.
int indexOfName(const QStringList& items, const QString& name)
{
    // The '=' must not stand first: a line such as "=x" has no name and is passed over, as is a
    // line without '='. The first line whose name matches wins.
    for (int i = 0; i < items.size(); ++i)
        if (const qsizetype eq = items[i].indexOf(u'='); eq > 0 && rtl::AnsiCompareText(items[i].left(eq), name) == 0)
            return i;
    return -1;
}

void stringsIndexOfName(void*, M& m)
{
    m.ReturnOutputArg(Variant(int32_t(indexOfName(strings(m).all(), m.GetInputArgAsString(0)))));
}

void stringsNames(void*, M& m)
{
    // A line without '=' has an empty name here; the line as a whole is not taken for the name.
    const QString line = strings(m).get(m.GetArrayIndexAsInteger(0));
    const qsizetype eq = line.indexOf(u'=');
    m.ReturnOutputArg(Variant(eq < 0 ? QString() : line.left(eq)));
}

void stringsValueFromIndex(void*, M& m)
{
    // The first '=' parts name and value: "a=b=c" has the name "a" and the value "b=c". Without an
    // '=' the result is empty.
    const QString line = strings(m).get(m.GetArrayIndexAsInteger(0));
    const qsizetype eq = line.indexOf(u'=');
    m.ReturnOutputArg(Variant(eq < 0 ? QString() : line.mid(eq + 1)));
}

void stringsValues(void*, M& m)
{
    const QString name = VariantToString(m.GetArrayIndex(0));
    const QStringList items = strings(m).all();
    // A name that is not there and a name with nothing after its '=' both give an empty text;
    // IndexOfName tells the two apart.
    const int i = indexOfName(items, name);
    m.ReturnOutputArg(Variant(i < 0 ? QString() : items[i].mid(items[i].indexOf(u'=') + 1)));
}

void stringsSetValues(void*, M& m)
{
    const StringsAccess s = strings(m);
    const QString name = VariantToString(m.GetArrayIndex(0));
    const QString value = VariantToString(m.GetInputArg(0));
    // The line is looked up once, and the value then decides: empty removes the line if there is
    // one, a new name is added, a known one is rewritten where it stands. The rewritten line
    // carries the name as the script spelled it this time.
    const int i = indexOfName(s.all(), name);
    if (value.isEmpty()) {
        if (i >= 0)
            s.remove(i);
    } else if (i < 0) {
        s.add(name + u'=' + value);
    } else {
        s.put(i, name + u'=' + value);
    }
}

// Each line ends with CR LF; setting splits at CR, LF and CR LF.
void stringsGetText(void*, M& m)
{
    // The last line gets its CR LF too: "a" and "b" give "a", CR LF, "b", CR LF. stringsSetText
    // drops that final break, so text read and set back has the same number of lines.
    QString text;
    for (const QString& line : strings(m).all())
        text += line + QStringLiteral("\r\n");
    m.ReturnOutputArg(Variant(text));
}

void stringsSetText(void*, M& m)
{
    QString text = VariantToString(m.GetInputArg(0));
    // The breaks are brought to LF with CR LF handled first, so that it counts as one break. The
    // assignment at the end replaces the former lines as a whole.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    strings(m).assign(lines);
}

// The list as one delimited text (CommaText: by commas, whatever the
// Delimiter), with the list's own delimiter, quote and strictness.
void stringsGetDelimited(void*, M& m)
{
    auto* part = self<TStrings>(m);
    // One function serves both properties. CommaText uses a comma, a double quote and no
    // strictness; DelimitedText takes the three settings the script gave the list.
    const bool comma = is(m.CurrentPropertyName(), "CommaText");
    m.ReturnOutputArg(Variant(rtl::JoinDelimited(strings(m).all(), comma ? QChar(u',') : part->delimiter,
                                                 comma ? QChar(u'"') : part->quoteChar, !comma && part->strictDelimiter)));
}

void stringsSetDelimited(void*, M& m)
{
    // Splits by the settings as they are now. Text joined under another delimiter or quote comes
    // apart differently, so a script sets these before assigning DelimitedText.
    auto* part = self<TStrings>(m);
    const bool comma = is(m.CurrentPropertyName(), "CommaText");
    strings(m).assign(rtl::SplitDelimited(VariantToString(m.GetInputArg(0)), comma ? QChar(u',') : part->delimiter,
                                          comma ? QChar(u'"') : part->quoteChar, !comma && part->strictDelimiter));
}

// Delimiter, QuoteChar (one character each) and StrictDelimiter.
void stringsGetSetting(void*, M& m)
{
    // These settings live in the part object and not in the control. They last because partOf
    // hands out the same object at each read.
    auto* part = self<TStrings>(m);
    const QString name = m.CurrentPropertyName();
    m.ReturnOutputArg(is(name, "StrictDelimiter") ? Variant(part->strictDelimiter)
                      : Variant(QString(is(name, "Delimiter") ? part->delimiter : part->quoteChar)));
}

void stringsSetSetting(void*, M& m)
{
    auto* part = self<TStrings>(m);
    const QString name = m.CurrentPropertyName();
    if (is(name, "StrictDelimiter")) {
        part->strictDelimiter = m.GetInputArgAsBoolean(0);
        return;
    }
    const QString text = VariantToString(m.GetInputArg(0));
    // The length counts UTF-16 units, so an empty text, a longer one, and a single character that
    // needs two units are all refused.
    if (text.size() != 1)
        throw EConvertError(QStringLiteral("Invalid property value"));
    (is(name, "Delimiter") ? part->delimiter : part->quoteChar) = text[0];
}

// BeginUpdate and EndUpdate around changes of many items: the control is
// painted once, after the outermost EndUpdate.
void updating(M& m, int step)
{
    // The nesting depth is stored on the widget itself, so the part objects of one control share
    // it. After two BeginUpdate calls the first EndUpdate leaves depth 1 with painting off, and
    // the second reaches 0 and turns it on.
    Kind k;
    auto* w = qobject_cast<QWidget*>(liveControl(self<TScriptPart>(m)->OwnerComponent(), k));
    if (!w)
        return;
    // The depth does not go below 0. Otherwise an EndUpdate too many would leave -1, and the next
    // BeginUpdate would bring it to 0 and keep painting on.
    const int depth = std::max(w->property("vornUpdating").toInt() + step, 0);
    w->setProperty("vornUpdating", depth);
    w->setUpdatesEnabled(depth == 0);
}

void beginUpdate(void*, M& m) { updating(m, 1); }
void endUpdate(void*, M& m) { updating(m, -1); }

// --- Collections ("Panels", "Columns")

struct CollectionTarget {
    TScriptPart* part;
    QObject* control;
    Kind kind;
};

// Gathers what the collection functions need for one call and raises an error when the control has
// gone. The pointers are not to be kept beyond that call.
CollectionTarget collectionTarget(M& m)
{
    auto* part = self<TScriptPart>(m);
    Kind k;
    QObject* o = liveControl(part->OwnerComponent(), k);
    return {part, o, k};
}

void collectionCount(void*, M& m)
{
    const CollectionTarget t = collectionTarget(m);
    m.ReturnOutputArg(Variant(int32_t(formcontrols::CollectionCount(t.control, t.kind, t.part->Path()))));
}

TObject* collectionItem(const CollectionTarget& t, int index)
{
    // The index is checked against the control before the item object is made, so no object comes
    // into being for a place that does not exist.
    if (index < 0 || index >= formcontrols::CollectionCount(t.control, t.kind, t.part->Path()))
        listIndexError(index);
    return partOf(t.part->OwnerComponent(), itemClassOf(t.part->ClassType()), t.part->Path(), index);
}

void partIndex(void*, M& m)
{
    auto* part = dynamic_cast<TScriptPart*>(m.CurrentObject());
    m.ReturnOutputArg(Variant(int32_t(part ? part->Index() : -1)));
}

void collectionItems(void*, M& m)
{
    const CollectionTarget t = collectionTarget(m);
    m.ReturnOutputArg(ObjectToVariant(collectionItem(t, m.GetArrayIndexAsInteger(0))));
}

void collectionAdd(void*, M& m)
{
    const CollectionTarget t = collectionTarget(m);
    // The new item is the last one, so its index is the count taken after the addition, less one:
    // the fourth item is given out as index 3.
    formcontrols::CollectionAdd(t.control, t.kind, t.part->Path());
    m.ReturnOutputArg(ObjectToVariant(
        collectionItem(t, formcontrols::CollectionCount(t.control, t.kind, t.part->Path()) - 1)));
}

// Deleting items frees the item objects scripts hold: their places change.
void collectionDelete(void*, M& m)
{
    const CollectionTarget t = collectionTarget(m);
    // The control's item goes first and the script's objects after it. Each of those knows its
    // item by index only, so after item 1 is deleted the object made for index 2 would speak of a
    // different item.
    formcontrols::CollectionDelete(t.control, t.kind, t.part->Path(), m.GetInputArgAsInteger(0));
    if (TControlParts* parts = PartsOf(t.part->OwnerComponent()))
        parts->RemoveAll(t.part->Path() + u'#');
}

void collectionClear(void*, M& m)
{
    const CollectionTarget t = collectionTarget(m);
    // Works from the last index down, so the indexes still to come are not shifted by the
    // deletions already made.
    for (int n = formcontrols::CollectionCount(t.control, t.kind, t.part->Path()); n > 0; --n)
        formcontrols::CollectionDelete(t.control, t.kind, t.part->Path(), n - 1);
    if (TControlParts* parts = PartsOf(t.part->OwnerComponent()))
        parts->RemoveAll(t.part->Path() + u'#');
}

// --- List and tree view items

struct ViewTarget {
    // What a function needs for one call on a list or tree view. The pointers are plain ones; code
    // that goes on after a handler may have run takes the owner from ownerAfter().
    TComponent* owner;
    QTreeWidget* view;
    // Taken when the target is made. ownerAfter compares it with the number asked for afresh,
    // because the pointer alone cannot tell whether its object is still there.
    uint64_t serial = rtti::live::serial(owner);
    // The view's component after a change that ran a handler, which may
    // have freed it: nullptr then.
    TComponent* ownerAfter() const { return rtti::live::serial(owner) == serial ? owner : nullptr; }
};

// List views and tree views are both a QTreeWidget underneath, so one check covers them. A control
// that has gone is reported by liveControl, one of another kind by the script error.
ViewTarget viewTarget(M& m, TComponent* owner)
{
    Kind k;
    auto* view = qobject_cast<QTreeWidget*>(liveControl(owner, k));
    if (!view)
        m.RuntimeError(QStringLiteral("Object required"));
    return {owner, view};
}

ViewTarget itemsTarget(M& m) { return viewTarget(m, self<TScriptPart>(m)->OwnerComponent()); }

// A tree's nodes in the order they are shown when all are expanded (until
// the next change of the items: no call into the script while it is used).
const std::vector<QTreeWidgetItem*>& allItems(QTreeWidget* view)
{
    return static_cast<formwidgets::ViewWidget*>(view)->allItems();
}

Variant defaultItemOf(M& m, TScriptPart* part, int index)
{
    // String lists are answered first: liveControl below settles the lines a script is adding,
    // while StringsAccess leaves a control's own list unsettled for reading.
    if (auto* list = dynamic_cast<TStrings*>(part))
        return Variant(StringsAccess(list).get(index));
    Kind k;
    QObject* o = liveControl(part->OwnerComponent(), k);
    if (dynamic_cast<TListItems*>(part) || dynamic_cast<TTreeNodes*>(part)) {
        // For a tree the index counts the nodes of every level. With root A holding B, and then
        // root C, index 1 is B and index 2 is C.
        const std::vector<QTreeWidgetItem*>& items = allItems(viewTarget(m, part->OwnerComponent()).view);
        if (index < 0 || index >= int(items.size()))
            listIndexError(index);
        return ObjectToVariant(ViewItemOf(part->OwnerComponent(), items[size_t(index)]));
    }
    // Collections of panels and columns are known by having an item class. What remains has no
    // default property and ends in the error below.
    if (itemClassOf(part->ClassType()))
        return ObjectToVariant(collectionItem({part, o, k}, index));
    m.RuntimeError(QStringLiteral("Property '%1' has no default property").arg(part->Path()));
}

void putDefaultItem(M& m, TScriptPart* part, int index, const Variant& value)
{
    // Only string lists can be written by index. Items of views, panels and columns are changed
    // through their own properties.
    auto* list = dynamic_cast<TStrings*>(part);
    if (!list)
        m.RuntimeError(QStringLiteral("Property '%1' cannot be written").arg(part->Path()));
    StringsAccess(list).put(index, VariantToString(value));
}

void itemsCount(void*, M& m)
{
    const ViewTarget t = itemsTarget(m);
    m.ReturnOutputArg(Variant(int32_t(allItems(t.view).size())));
}

void itemsItem(void*, M& m)
{
    const ViewTarget t = itemsTarget(m);
    const int index = m.GetArrayIndexAsInteger(0);
    // The list belongs to the view, so the reference is used up before anything that could change
    // the items.
    const std::vector<QTreeWidgetItem*>& items = allItems(t.view);
    if (index < 0 || index >= int(items.size()))
        listIndexError(index);
    m.ReturnOutputArg(ObjectToVariant(ViewItemOf(t.owner, items[size_t(index)])));
}

QTreeWidgetItem* newItem(QTreeWidget* view, const QString& text)
{
    // Asked before the item is allocated, so an error here leaves nothing to free. The item made
    // below belongs to nobody until the caller puts it into the view.
    formcontrols::checkItemRoom();
    auto* item = new formwidgets::ViewItem(text);
    // Flags and check state are set while the item is still outside the view, so no change event
    // runs for them. Editing in place needs the editable flag.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    // Qt draws a check box for an item as soon as it has a check state. So one is set only when
    // the view is to show check boxes.
    if (view->property("vornCheckboxes").toBool())
        item->setCheckState(0, Qt::Unchecked);
    return item;
}

void listItemsAdd(void*, M& m)
{
    const ViewTarget t = itemsTarget(m);
    checkItemsSteady(t.owner);
    QTreeWidgetItem* item = newItem(t.view, QString());
    // The addition can run handlers, and one of them may free the view. The wrapper is therefore
    // asked for through ownerAfter(), which turns the result into nil in that case.
    t.view->addTopLevelItem(item);
    m.ReturnOutputArg(ObjectToVariant(ViewItemOf(t.ownerAfter(), item)));
}

void itemsClear(void*, M& m)
{
    const ViewTarget t = itemsTarget(m);
    // The roots are enough: deleteItems finds the nodes under them itself, and the last argument
    // has the view cleared in one go.
    std::vector<QTreeWidgetItem*> roots;
    for (int i = 0; i < t.view->topLevelItemCount(); ++i)
        roots.push_back(t.view->topLevelItem(i));
    deleteItems(t.owner, roots, true);
}

void listItemsDelete(void*, M& m)
{
    const ViewTarget t = itemsTarget(m);
    checkItemsSteady(t.owner);
    // Counts top-level items, which are the rows of a list view. The view is checked to be steady
    // first, so a call from a handler is refused whatever its index.
    const int index = m.GetInputArgAsInteger(0);
    if (index < 0 || index >= t.view->topLevelItemCount())
        listIndexError(index);
    deleteItem(t.owner, t.view->topLevelItem(index));
}

// A node argument: nil, or a node of this view.
QTreeWidgetItem* nodeArg(M& m, const ViewTarget& t, int index)
{
    // Nil is allowed here and means the top level to the callers, unlike in itemArg. A node of
    // another view is refused, since its parent and place belong to that view's tree.
    TObject* object = m.GetInputArgAsObject(index);
    if (!object)
        return nullptr;
    auto* node = dynamic_cast<TTreeNode*>(object);
    if (!node || node->View() != t.owner)
        m.RuntimeError(QStringLiteral("Invalid tree node"));
    return node->Item();
}

// Add(Sibling, S): a node after the last sibling of Sibling (a root node
// without one); AddChild(Parent, S): the last child of Parent.
void treeNodesAdd(void*, M& m)
{
    const ViewTarget t = itemsTarget(m);
    checkItemsSteady(t.owner);
    // The node argument is resolved before the new item is made, so an invalid one raises its
    // error with no item left without an owner.
    QTreeWidgetItem* sibling = nodeArg(m, t, 0);
    QTreeWidgetItem* item = newItem(t.view, m.GetInputArgAsString(1));
    // A sibling that is itself a root has no parent, and then the new node goes to the end of the
    // top level, just as with nil.
    if (sibling && sibling->parent())
        sibling->parent()->addChild(item);
    else
        t.view->addTopLevelItem(item);
    m.ReturnOutputArg(ObjectToVariant(ViewItemOf(t.ownerAfter(), item)));
}

void treeNodesAddChild(void*, M& m)
{
    const ViewTarget t = itemsTarget(m);
    checkItemsSteady(t.owner);
    // Nil as the parent makes a root node, placed after the others.
    QTreeWidgetItem* parent = nodeArg(m, t, 0);
    QTreeWidgetItem* item = newItem(t.view, m.GetInputArgAsString(1));
    if (parent)
        parent->addChild(item);
    else
        t.view->addTopLevelItem(item);
    m.ReturnOutputArg(ObjectToVariant(ViewItemOf(t.ownerAfter(), item)));
}

QIcon viewImage(TViewItem* item, const char* list, int index)
{
    return formcontrols::ImageOf(ControlObjectOf(item->View()), QLatin1String(list), index);
}

void itemGet(void*, M& m)
{
    // Serves list items and tree nodes alike. Which of these names a script can use on which class
    // is settled in RegisterScriptParts, so a property handled here still needs its entry there.
    auto* wrapper = self<TViewItem>(m);
    QTreeWidgetItem* item = wrapper->Item();
    QTreeWidget* view = item->treeWidget();
    const QString name = m.CurrentPropertyName();
    Variant out;
    if (is(name, "Caption") || is(name, "Text"))
        out = Variant(item->text(0));
    else if (is(name, "Checked"))
        out = Variant(item->checkState(0) == Qt::Checked);
    else if (is(name, "Selected"))
        out = Variant(item->isSelected());
    else if (is(name, "Index"))
        out = Variant(int32_t(item->parent() ? item->parent()->indexOfChild(item) : view->indexOfTopLevelItem(item)));
    else if (is(name, "ImageIndex"))
        out = Variant(int32_t(item->data(0, Qt::UserRole + 1).isValid() ? item->data(0, Qt::UserRole + 1).toInt() : -1));
    else if (is(name, "Expanded"))
        out = Variant(item->isExpanded());
    else if (is(name, "Count"))
        out = Variant(int32_t(item->childCount()));
    else if (is(name, "Level")) {
        // Counts the parents: a root node is at level 0, its child at 1, that one's child at 2.
        int level = 0;
        for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
            ++level;
        out = Variant(int32_t(level));
    } else if (is(name, "HasChildren"))
        out = Variant(item->childCount() > 0 || item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator);
    else if (is(name, "Parent"))
        out = ObjectToVariant(ViewItemOf(wrapper->View(), item->parent()));
    else if (is(name, "SubItems")) {
        // "SubItems[0]" bound at run time comes with its index, and then the text is returned
        // instead of the list.
        TStrings* part = wrapper->SubItems();
        out = indexesGiven(m) == 1 ? defaultItemOf(m, part, m.GetArrayIndexAsInteger(0)) : ObjectToVariant(part);
    } else
        m.RuntimeError(QStringLiteral("Unknown property: '%1'").arg(name));
    m.ReturnOutputArg(out);
}

void itemSet(void*, M& m)
{
    // The counterpart of itemGet. Setting a property can run the view's handlers, so a branch that
    // goes on afterwards has to ask whether the item is still there.
    auto* wrapper = self<TViewItem>(m);
    QTreeWidgetItem* item = wrapper->Item();
    const QString name = m.CurrentPropertyName();
    const Variant v = m.GetInputArg(0);
    if (is(name, "Caption") || is(name, "Text"))
        item->setText(0, VariantToString(v));
    else if (is(name, "Checked"))
        item->setCheckState(0, VariantToBoolean(v) ? Qt::Checked : Qt::Unchecked);
    else if (is(name, "Selected")) {
        // The handlers of the change may free the view or delete the item.
        const formlife::HeldItem held(item);
        // Selecting also makes the item the current one, as a click would. Deselecting leaves the
        // current item alone.
        selectItem(item, VariantToBoolean(v));
        if (VariantToBoolean(v) && held)
            makeCurrent(item->treeWidget(), item, std::nullopt);
    } else if (is(name, "ImageIndex")) {
        // The index is stored with the item, where itemGet reads it back, and the picture is
        // fetched now from the view's image list: "Images" for a tree, "SmallImages" for a list.
        const int index = VariantToInteger(v);
        item->setData(0, Qt::UserRole + 1, index);
        const bool tree = dynamic_cast<TTreeNode*>(wrapper) != nullptr;
        item->setIcon(0, viewImage(wrapper, tree ? "Images" : "SmallImages", index));
    } else if (is(name, "Expanded"))
        item->setExpanded(VariantToBoolean(v));
    else if (is(name, "HasChildren"))
        item->setChildIndicatorPolicy(VariantToBoolean(v) ? QTreeWidgetItem::ShowIndicator
                                                          : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    else if (is(name, "SubItems")) {
        // SubItems[i] := S bound at run time, or SubItems := a string list.
        const StringsAccess sub(wrapper->SubItems());
        if (indexesGiven(m) == 1)
            sub.put(m.GetArrayIndexAsInteger(0), VariantToString(v));
        else
            sub.assign(stringsArg(m, 0));
    } else
        m.RuntimeError(QStringLiteral("Unknown property: '%1'").arg(name));
}

void nodeItem(void*, M& m)
{
    // Indexes the node's direct children. The Item of a tree's node collection counts nodes of
    // every level instead.
    QTreeWidgetItem* item = self<TTreeNode>(m)->Item();
    const int index = m.GetArrayIndexAsInteger(0);
    if (index < 0 || index >= item->childCount())
        listIndexError(index);
    m.ReturnOutputArg(ObjectToVariant(ViewItemOf(self<TTreeNode>(m)->View(), item->child(index))));
}

// Expands (collapses) the items and every node under them, each node
// before the nodes under it as they are once it has expanded (an
// OnExpanding handler may add them). The handlers of each step may delete
// nodes or free the view: the walk goes on with the nodes that are left.
void expandAll(const std::vector<QTreeWidgetItem*>& items, bool expand)
{
    // A stack of nodes still to visit. They go on in reverse so that the first comes off first:
    // for A with children A1 and A2, followed by B, the visits run A, A1, A2, B.
    std::vector<formlife::HeldItem> pending;
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        pending.emplace_back(*it);
    while (!pending.empty()) {
        const formlife::HeldItem node = std::move(pending.back());
        pending.pop_back();
        // The node is asked for twice, because expanding it may run a handler that deletes it. Its
        // children are read only after that, so those added by the handler are visited too.
        if (QTreeWidgetItem* item = node.get())
            item->setExpanded(expand);
        if (QTreeWidgetItem* item = node.get())
            for (int i = item->childCount() - 1; i >= 0; --i)
                pending.emplace_back(item->child(i));
    }
}

void nodeExpand(void*, M& m)
{
    // With False only this node changes. With True the walk covers everything under it, including
    // nodes that appear while it goes on.
    QTreeWidgetItem* item = self<TTreeNode>(m)->Item();
    if (m.GetInputArgAsBoolean(0))
        expandAll({item}, true);
    else
        item->setExpanded(true);
}

void nodeCollapse(void*, M& m)
{
    QTreeWidgetItem* item = self<TTreeNode>(m)->Item();
    if (m.GetInputArgAsBoolean(0))
        expandAll({item}, false);
    else
        item->setExpanded(false);
}

void itemDelete(void*, M& m)
{
    // The wrapper is the script's current object and is freed by this call, so nothing may use it
    // afterwards.
    auto* wrapper = self<TViewItem>(m);
    deleteItem(wrapper->View(), wrapper->Item());   // frees the wrapper as well
}

void viewSelected(void*, M& m)
{
    auto* owner = dynamic_cast<TComponent*>(m.CurrentObject());
    const ViewTarget t = viewTarget(m, owner);
    // A tree's current node; a list's first selected item.
    QTreeWidgetItem* item = t.view->currentItem();
    // selectedItems() gives no order to rely on, so the selected item with the lowest row is
    // searched for: with rows 5 and 2 selected, row 2 is the answer.
    if (formcontrols::KindOf(t.view) == Kind::ListView) {
        item = nullptr;
        for (QTreeWidgetItem* selected : t.view->selectedItems())
            if (!item || t.view->indexOfTopLevelItem(selected) < t.view->indexOfTopLevelItem(item))
                item = selected;
    }
    m.ReturnOutputArg(ObjectToVariant(ViewItemOf(owner, item)));
}

void viewSetSelected(void*, M& m)
{
    // Nil clears both the selection and the current item. Another object has to be an item of this
    // very view.
    auto* owner = dynamic_cast<TComponent*>(m.CurrentObject());
    const ViewTarget t = viewTarget(m, owner);
    TObject* object = m.GetInputArgAsObject(0);
    auto* wrapper = dynamic_cast<TViewItem*>(object);
    if (object && (!wrapper || wrapper->View() != owner))
        m.RuntimeError(QStringLiteral("Invalid tree node"));
    if (wrapper) {
        // The handlers of the change may free the view or delete the item.
        const formlife::HeldItem item(wrapper->Item());
        // Made current first and selected after. In between a handler may have deleted the item or
        // freed the view, so the item is asked for again, and selectItem takes the view from the
        // item and not from the target.
        makeCurrent(t.view, item.get(), std::nullopt);
        if (item)
            selectItem(item.get(), true);
    } else {
        t.view->clearSelection();
        t.view->setCurrentItem(nullptr);
    }
}

// --- Grids

void gridCells(void*, M& m)
{
    // The column comes first and the row second, in reading as in writing.
    auto* owner = dynamic_cast<TComponent*>(m.CurrentObject());
    m.ReturnOutputArg(Variant(formcontrols::GridCell(ControlObjectOf(owner), m.GetArrayIndexAsInteger(0),
                                                     m.GetArrayIndexAsInteger(1))));
}

void gridSetCells(void*, M& m)
{
    auto* owner = dynamic_cast<TComponent*>(m.CurrentObject());
    formcontrols::SetGridCell(ControlObjectOf(owner), m.GetArrayIndexAsInteger(0), m.GetArrayIndexAsInteger(1),
                              VariantToString(m.GetInputArg(0)));
}

// ColWidths[I], RowHeights[I]: the table's property with the index.
void indexedGet(void*, M& m)
{
    auto* owner = dynamic_cast<TComponent*>(m.CurrentObject());
    QObject* o = ControlObjectOf(owner);
    Variant out;
    formcontrols::GetProperty(o, formcontrols::KindOf(o), m.CurrentPropertyName(), out, m.GetArrayIndexAsInteger(0));
    m.ReturnOutputArg(out);
}

void indexedSet(void*, M& m)
{
    auto* owner = dynamic_cast<TComponent*>(m.CurrentObject());
    QObject* o = ControlObjectOf(owner);
    formcontrols::SetProperty(o, formcontrols::KindOf(o), m.CurrentPropertyName(), m.GetInputArg(0), false,
                              m.GetArrayIndexAsInteger(0));
}

// A string grid's column (Cols[i]) or row (Rows[i]) as a string list of
// its cells; set, it takes another list's strings.
TStrings* gridLine(M& m)
{
    auto* owner = dynamic_cast<TComponent*>(m.CurrentObject());
    auto* grid = qobject_cast<QTableWidget*>(ControlObjectOf(owner));
    if (!grid)
        m.RuntimeError(QStringLiteral("Object required"));
    // The script's spelling is matched in any case, but the part is stored under one of two fixed
    // spellings, because StringsAccess compares the path exactly.
    const bool columns = is(m.CurrentPropertyName(), "Cols");
    const int index = m.GetArrayIndexAsInteger(0);
    // Checked before the part is made. The same object is given for the same line at each read,
    // kept under a key such as "Cols#2".
    if (index < 0 || index >= (columns ? grid->columnCount() : grid->rowCount()))
        throw EListError(QStringLiteral("Grid index out of range"));
    return static_cast<TStrings*>(partOf(owner, TStrings::StaticClass(), columns ? QStringLiteral("Cols") : QStringLiteral("Rows"), index));
}

void gridLineGet(void*, M& m) { m.ReturnOutputArg(ObjectToVariant(gridLine(m))); }
void gridLineSet(void*, M& m) { StringsAccess(gridLine(m)).assign(stringsArg(m, 0)); }

// Serves Invalidate and Repaint alike. update() only asks for painting, so Qt can join several
// requests into one, and the drawing happens after the script's call has returned.
void controlRepaint(void*, M& m)
{
    if (auto* w = qobject_cast<QWidget*>(ControlObjectOf(m.CurrentObject())))
        w->update();
}

void trackBarSetTick(void*, M& m)
{
    formcontrols::SetTick(ControlObjectOf(m.CurrentObject()), m.GetInputArgAsInteger(0));
}

void dialogExecute(void*, M& m)
{
    auto* owner = dynamic_cast<TComponent*>(m.CurrentObject());
    QObject* o = ControlObjectOf(owner);
    if (!o)
        m.RuntimeError(QStringLiteral("Object required"));
    // A dialog needs a window to belong to: that of the form owning the component, or none when
    // the owner is not a form.
    auto* form = dynamic_cast<TScriptForm*>(owner->Owner());
    m.ReturnOutputArg(Variant(formcontrols::ExecuteDialog(o, formcontrols::KindOf(o), form ? form->Window() : nullptr)));
}

void findDialogClose(void*, M& m) { formcontrols::CloseFindDialog(ControlObjectOf(m.CurrentObject())); }

// --- Canvas

TCanvas* canvas(M& m) { return self<TCanvas>(m); }

void canvasPart(void*, M& m) { m.ReturnOutputArg(ObjectToVariant(canvas(m)->Part(m.CurrentPropertyName()))); }

QRect rectOf(M& m, int index)
{
    // Right and bottom lie just outside the rectangle, while QRect's corners are both inside,
    // hence the -1. Left 0 and Right 10 cover the pixels 0 to 9, a width of 10.
    auto* r = dynamic_cast<TCellRect*>(m.GetInputArgAsObject(index));
    if (!r)
        m.RuntimeError(QStringLiteral("Rectangle expected"));
    return QRect(QPoint(r->Left, r->Top), QPoint(r->Right - 1, r->Bottom - 1));
}

// The same conversion as rectOf, for four numbers given one after another from the argument at
// first.
QRect boundsOf(M& m, int first)
{
    return QRect(QPoint(m.GetInputArgAsInteger(first), m.GetInputArgAsInteger(first + 1)),
                 QPoint(m.GetInputArgAsInteger(first + 2) - 1, m.GetInputArgAsInteger(first + 3) - 1));
}

// Only remembers the point for the next LineTo. No painter is asked for, so this works outside of
// painting too.
void canvasMoveTo(void*, M& m) { canvas(m)->penPos = QPoint(m.GetInputArgAsInteger(0), m.GetInputArgAsInteger(1)); }

void canvasLineTo(void*, M& m)
{
    TCanvas* c = canvas(m);
    const QPoint to(m.GetInputArgAsInteger(0), m.GetInputArgAsInteger(1));
    // Use raises its error outside of painting, before the position is changed. After a line is
    // drawn the position moves on to its end, so several LineTo calls give a connected line.
    c->Use(false, true).drawLine(c->penPos, to);
    c->penPos = to;
}

// Qt draws a one-pixel outline on the right and bottom just outside the rectangle's own size.
// Taking one off both keeps it within the bounds: for 0, 0, 10, 10 the outline runs from pixel 0
// to pixel 9.
void canvasRectangle(void*, M& m) { canvas(m)->Use(true, true).drawRect(boundsOf(m, 0).adjusted(0, 0, -1, -1)); }

void canvasEllipse(void*, M& m) { canvas(m)->Use(true, true).drawEllipse(boundsOf(m, 0).adjusted(0, 0, -1, -1)); }

void canvasFillRect(void*, M& m)
{
    TCanvas* c = canvas(m);
    // The brush is handed over directly, since fillRect paints with its argument and not with the
    // painter's brush. There is no outline, so the rectangle needs none of the shrinking done for
    // Rectangle.
    c->Use(true, false).fillRect(rectOf(m, 0), QBrush(c->brushColor, formwidgets::BrushStyleOf(c->brushStyle)));
}

void drawText(TCanvas* c, const QRect* clip, const QPoint& at, const QString& text)
{
    QPainter& p = c->Use(false, false);
    // Saved and restored around the drawing, so that the clip and the pen set here do not stay on
    // the painter for what is drawn later.
    p.save();
    if (clip)
        p.setClipRect(*clip);
    const QFontMetrics metrics(c->font);
    // The brush fills the text's cell, as an opaque text background.
    if (c->brushStyle == 0)
        p.fillRect(QRect(at, QSize(metrics.horizontalAdvance(text), metrics.height())), c->brushColor);
    // Use was asked for no pen above, and Qt draws text with the pen's colour, so the font's
    // colour has to be set as the pen here.
    p.setPen(c->fontColor);
    // The point given is the top left corner of the text, while Qt places text by its baseline.
    // The ascent is the distance between the two.
    p.drawText(at + QPoint(0, metrics.ascent()), text);
    p.restore();
}

void canvasTextOut(void*, M& m)
{
    drawText(canvas(m), nullptr, QPoint(m.GetInputArgAsInteger(0), m.GetInputArgAsInteger(1)), m.GetInputArgAsString(2));
}

void canvasTextRect(void*, M& m)
{
    const QRect clip = rectOf(m, 0);
    drawText(canvas(m), &clip, QPoint(m.GetInputArgAsInteger(1), m.GetInputArgAsInteger(2)), m.GetInputArgAsString(3));
}

void canvasTextWidth(void*, M& m)
{
    // Needs the canvas's font but no painter, so scripts can measure text at any time, before
    // painting as well as during it.
    m.ReturnOutputArg(Variant(int32_t(QFontMetrics(canvas(m)->font).horizontalAdvance(m.GetInputArgAsString(0)))));
}

void canvasTextHeight(void*, M& m) { m.ReturnOutputArg(Variant(int32_t(QFontMetrics(canvas(m)->font).height()))); }

void rectGet(void*, M& m)
{
    auto* r = self<TCellRect>(m);
    const QString name = m.CurrentPropertyName();
    m.ReturnOutputArg(Variant(int32_t(is(name, "Left") ? r->Left : is(name, "Top") ? r->Top : is(name, "Right") ? r->Right : r->Bottom)));
}

void pointGet(void*, M& m)
{
    auto* p = self<TMousePoint>(m);
    m.ReturnOutputArg(Variant(int32_t(is(m.CurrentPropertyName(), "X") ? p->X : p->Y)));
}

void controlBeginDrag(void*, M& m)
{
    // A call without an argument counts as one with True.
    BeginDrag(dynamic_cast<TComponent*>(m.CurrentObject()), m.InputArgCount() > 0 ? m.GetInputArgAsBoolean(0) : true);
}

void controlEndDrag(void*, M& m) { EndDrag(dynamic_cast<TComponent*>(m.CurrentObject()), m.GetInputArgAsBoolean(0)); }

void controlDragging(void*, M& m) { m.ReturnOutputArg(Variant(Dragging(dynamic_cast<TComponent*>(m.CurrentObject())))); }

// --- What list and tree views offer beyond their items' properties

// A stable merge sort that ends whatever the order says (a script's order
// need not be consistent): b goes before a only when order(b, a) < 0.
void mergeSort(std::vector<QTreeWidgetItem*>& items, const std::function<int(QTreeWidgetItem*, QTreeWidgetItem*)>& order)
{
    // Works from the bottom up with runs of 1, 2, 4 and so on. Five items are merged as 0 with 1,
    // 2 with 3 and 4 alone, then 0-1 with 2-3 and 4 alone, then 0-3 with 4. The indexes are
    // bounded by the runs and not by the answers, so contradictory answers still leave each item
    // in the list once.
    std::vector<QTreeWidgetItem*> merged(items.size());
    for (size_t width = 1; width < items.size(); width *= 2) {
        for (size_t low = 0; low < items.size(); low += 2 * width) {
            // Both ends are cut off at the number of items. A last run without a partner has an
            // empty second half and is simply copied over.
            const size_t mid = std::min(low + width, items.size()), high = std::min(low + 2 * width, items.size());
            size_t i = low, j = mid, k = low;
            // On a tie the item from the left run goes first, which is what keeps the sort stable.
            while (i < mid && j < high)
                merged[k++] = order(items[j], items[i]) < 0 ? items[j++] : items[i++];
            while (i < mid)
                merged[k++] = items[i++];
            while (j < high)
                merged[k++] = items[j++];
        }
        // The merged list becomes the input of the next pass, and the old one is reused as its
        // workspace.
        items.swap(merged);
    }
}

// Puts the children of parent (the view's top-level items for nullptr) in
// the order given: each keeps its nodes, expansion and selection, the
// current item stays current, and no change event runs.
void reorder(QTreeWidget* view, QTreeWidgetItem* parent, const std::vector<QTreeWidgetItem*>& order)
{
    // The order must hold exactly the children that are there now. They are all taken out and only
    // those in the order are put back, so one left out would belong to nobody.
    const QSignalBlocker quiet(view);
    QTreeWidgetItem* current = view->currentItem();
    std::vector<QTreeWidgetItem*> all;
    for (QTreeWidgetItem* item : order)
        subtree(item, all);
    // Qt keeps expansion and selection in the view and not in the item, so both are lost when
    // items are taken out. They are noted first for the whole subtree of each item.
    std::vector<std::pair<bool, bool>> state;   // expanded, selected
    for (QTreeWidgetItem* item : all)
        state.emplace_back(item->isExpanded(), item->isSelected());
    if (parent) {
        parent->takeChildren();
    } else {
        // Taken from the end, so that the indexes of those still to come do not shift.
        for (int i = view->topLevelItemCount() - 1; i >= 0; --i)
            view->takeTopLevelItem(i);
    }
    const QList<QTreeWidgetItem*> items(order.begin(), order.end());
    if (parent)
        parent->addChildren(items);
    else
        view->addTopLevelItems(items);
    // The states are matched by position, which works because the list of nodes was made once,
    // before the items were moved.
    for (size_t i = 0; i < all.size(); ++i) {
        all[i]->setExpanded(state[i].first);
        all[i]->setSelected(state[i].second);
    }
    // NoUpdate leaves the selection just restored as it is, and the last argument keeps collapsed
    // parents collapsed.
    if (current)
        makeCurrent(view, current, QItemSelectionModel::NoUpdate, false);
}

// Sorts the children of parent (the top-level items for nullptr), and with
// recurse the nodes under them: by OnCompare when the script binds it
// (with data), else by text as the user's locale orders it. False when the
// view went while its handler ran.
bool sortItems(TComponent* owner, QTreeWidget* view, QTreeWidgetItem* parent, int data, bool recurse)
{
    checkItemsSteady(owner);
    formwidgets::ViewWidget* w = viewWidgetOf(owner);
    // A list of work that grows while it is walked, which is why the loop uses an index: adding to
    // the vector may move its contents and spoil an iterator. Parents are sorted level by level.
    std::vector<QTreeWidgetItem*> parents{parent};
    for (size_t p = 0; p < parents.size(); ++p) {
        std::vector<QTreeWidgetItem*> items;
        const int count = parents[p] ? parents[p]->childCount() : view->topLevelItemCount();
        for (int i = 0; i < count; ++i)
            items.push_back(parents[p] ? parents[p]->child(i) : view->topLevelItem(i));
        // Once the handler has freed the view (or its form), the sort ends
        // without asking it again.
        const formlife::Held held{owner};
        // Once the handler has freed the view, the remaining comparisons answer 0 without touching
        // items or widget, and the merge runs to its end on bare pointers.
        bool gone = false;
        const bool done = steadyWhile(owner, [&] {
            mergeSort(items, [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
                int order = 0;
                if (gone)
                    return 0;
                // The script's order counts only if the handler gave one. Otherwise the texts of
                // the first column are compared.
                if (w->compare && w->compare(a, b, data, order)) {
                    gone = !held;
                    return order;
                }
                return rtl::AnsiCompareStr(a->text(0), b->text(0));
            });
        });
        // The view has gone, so neither it nor the items may be touched again.
        if (!done)
            return false;
        // The sort works on a copy of the item list, and the view changes only now. A handler that
        // looks at the view during the sort sees the old order throughout.
        reorder(view, parents[p], items);
        if (recurse)
            for (QTreeWidgetItem* item : items)
                if (item->childCount() > 0)
                    parents.push_back(item);
    }
    return true;
}

// The sort routine of CustomSort: scripts give nil, and OnCompare orders.
void checkSortRoutine(M& m)
{
    // An empty or null value and a nil object pass. A text, such as a routine's name, or an object
    // is refused with an explanation instead of being ignored.
    const Variant routine = m.GetInputArg(0);
    if (!routine.isEmpty() && !routine.isNull() && (routine.isString() || VariantToObject(routine)))
        m.RuntimeError(QStringLiteral("CustomSort takes nil as its sort routine: OnCompare orders the items"));
}

ViewTarget ownerView(M& m) { return viewTarget(m, dynamic_cast<TComponent*>(m.CurrentObject())); }

// AlphaSort of a view (a tree's with Recurse, True when not given) and
// CustomSort(nil, Data) (a tree's with Recurse): True.
void viewAlphaSort(void*, M& m)
{
    const ViewTarget t = ownerView(m);
    const bool tree = formcontrols::KindOf(t.view) == Kind::TreeView;
    // A list view has no levels and does not recurse. For a tree, leaving out the argument means
    // the whole tree is sorted.
    sortItems(t.owner, t.view, nullptr, 0, tree && (m.InputArgCount() < 1 || m.GetInputArgAsBoolean(0)));
    m.ReturnOutputArg(Variant(true));
}

void viewCustomSort(void*, M& m)
{
    const ViewTarget t = ownerView(m);
    checkSortRoutine(m);
    const bool tree = formcontrols::KindOf(t.view) == Kind::TreeView;
    // Data is 0 when it is not given, and reaches the handler with each comparison. Recurse is the
    // third argument and counts as True for a tree when left out.
    sortItems(t.owner, t.view, nullptr, m.InputArgCount() > 1 ? m.GetInputArgAsInteger(1) : 0,
              tree && (m.InputArgCount() < 3 || m.GetInputArgAsBoolean(2)));
    m.ReturnOutputArg(Variant(true));
}

// A node's AlphaSort(Recurse) and CustomSort(nil, Data, Recurse) sort the
// nodes under it.
void nodeAlphaSort(void*, M& m)
{
    auto* node = self<TTreeNode>(m);
    const ViewTarget t = viewTarget(m, node->View());
    // Without an argument only the direct children are sorted. This differs from the view's own
    // AlphaSort, which goes through all levels by default.
    sortItems(t.owner, t.view, node->Item(), 0, m.InputArgCount() > 0 && m.GetInputArgAsBoolean(0));
    m.ReturnOutputArg(Variant(true));
}

void nodeCustomSort(void*, M& m)
{
    auto* node = self<TTreeNode>(m);
    checkSortRoutine(m);
    const ViewTarget t = viewTarget(m, node->View());
    // As with the node's AlphaSort, a missing Recurse means False here.
    sortItems(t.owner, t.view, node->Item(), m.InputArgCount() > 1 ? m.GetInputArgAsInteger(1) : 0,
              m.InputArgCount() > 2 && m.GetInputArgAsBoolean(2));
    m.ReturnOutputArg(Variant(true));
}

void viewExpandAll(void*, M& m)
{
    const ViewTarget t = ownerView(m);
    // FullExpand and FullCollapse share this function and are told apart by the method's name. The
    // roots are gathered before the first one changes, as handlers may alter the tree meanwhile.
    const bool expand = is(m.CurrentMethodName(), "FullExpand");
    std::vector<QTreeWidgetItem*> items;
    for (int i = 0; i < t.view->topLevelItemCount(); ++i)
        items.push_back(t.view->topLevelItem(i));
    expandAll(items, expand);
}

// The item at the top of the view's area (nil when it shows none); a tree
// scrolls to a node set there.
void viewTopItem(void*, M& m)
{
    const ViewTarget t = ownerView(m);
    // The point is counted within the viewport, below the header, and lies just inside its corner.
    m.ReturnOutputArg(ObjectToVariant(ViewItemOf(t.owner, t.view->itemAt(QPoint(1, 1)))));
}

// For arguments that must name an item: unlike nodeArg it refuses nil, so callers that allow nil
// test for it first.
TViewItem* itemArg(M& m, const ViewTarget& t, int index)
{
    auto* item = dynamic_cast<TViewItem*>(m.GetInputArgAsObject(index));
    if (!item || item->View() != t.owner)
        m.RuntimeError(QStringLiteral("Invalid tree node"));
    return item;
}

void viewSetTopItem(void*, M& m)
{
    const ViewTarget t = ownerView(m);
    // Nil is ignored and leaves the scrolling as it is.
    if (m.GetInputArgAsObject(0))
        t.view->scrollToItem(itemArg(m, t, 0)->Item(), QAbstractItemView::PositionAtTop);
}

// The item at a point of the view (in its own coordinates; nil: none).
void viewItemAt(void*, M& m)
{
    const ViewTarget t = ownerView(m);
    // itemAt counts from the viewport's corner, while the script's point counts from the view's.
    // The mapping takes off the header and the frame.
    const QPoint at = t.view->viewport()->mapFrom(t.view, QPoint(m.GetInputArgAsInteger(0), m.GetInputArgAsInteger(1)));
    m.ReturnOutputArg(ObjectToVariant(ViewItemOf(t.owner, t.view->itemAt(at))));
}

void viewSelCount(void*, M& m) { m.ReturnOutputArg(Variant(int32_t(ownerView(m).view->selectedItems().size()))); }

// A multi-select tree's selected nodes in their order in the tree.
void viewSelections(void*, M& m)
{
    const ViewTarget t = ownerView(m);
    std::vector<QTreeWidgetItem*> selected;
    // Goes through all nodes to get the tree's order, which selectedItems() does not promise. An
    // index past the selected nodes is an error, so scripts go by SelectionCount.
    for (QTreeWidgetItem* item : allItems(t.view))
        if (item->isSelected())
            selected.push_back(item);
    const int index = m.GetArrayIndexAsInteger(0);
    if (index < 0 || index >= int(selected.size()))
        listIndexError(index);
    m.ReturnOutputArg(ObjectToVariant(ViewItemOf(t.owner, selected[size_t(index)])));
}

void viewSelectAll(void*, M& m)
{
    const ViewTarget t = ownerView(m);
    if (is(m.CurrentMethodName(), "SelectAll"))
        t.view->selectAll();
    else
        t.view->clearSelection();
}

void viewItemFocused(void*, M& m)
{
    const ViewTarget t = ownerView(m);
    m.ReturnOutputArg(ObjectToVariant(ViewItemOf(t.owner, t.view->currentItem())));
}

void viewSetItemFocused(void*, M& m)
{
    const ViewTarget t = ownerView(m);
    // Moves the current item and leaves the selection as it is. Nil leaves no item current.
    makeCurrent(t.view, m.GetInputArgAsObject(0) ? itemArg(m, t, 0)->Item() : nullptr, QItemSelectionModel::NoUpdate);
}

// How many rows the view's area shows whole.
void viewVisibleRowCount(void*, M& m)
{
    const ViewTarget t = ownerView(m);
    QTreeWidgetItem* top = t.view->itemAt(QPoint(1, 1));
    // The top item's height stands for that of the others. An empty view has none to measure, so
    // the font's height plus 4 is used instead. At least 1 is taken, as the next line divides by
    // it: a height of 100 and rows of 18 give 5 whole rows.
    const int row = top ? std::max(t.view->visualItemRect(top).height(), 1) : t.view->fontMetrics().height() + 4;
    m.ReturnOutputArg(Variant(int32_t(t.view->viewport()->height() / row)));
}

// FindCaption(StartIndex, Value, Partial, Inclusive, Wrap): the first item
// from StartIndex on (after it unless Inclusive; around to the first with
// Wrap) whose caption is Value, or starts with it when Partial, A-Z in any
// case; nil when none is.
void viewFindCaption(void*, M& m)
{
    const ViewTarget t = ownerView(m);
    const int start = m.GetInputArgAsInteger(0);
    const QString value = m.GetInputArgAsString(1);
    const bool partial = m.GetInputArgAsBoolean(2), inclusive = m.GetInputArgAsBoolean(3), wrap = m.GetInputArgAsBoolean(4);
    const int n = t.view->topLevelItemCount();
    // Brought up to 0, so that a start of -1 without Inclusive, or a negative one with it, begins
    // at the first item.
    const int first = std::max(inclusive ? start : start + 1, 0);
    auto matches = [&](int i) {
        const QString caption = t.view->topLevelItem(i)->text(0);
        return partial ? caption.startsWith(value, Qt::CaseInsensitive) : caption.compare(value, Qt::CaseInsensitive) == 0;
    };
    QTreeWidgetItem* found = nullptr;
    for (int i = first; i < n && !found; ++i)
        if (matches(i))
            found = t.view->topLevelItem(i);
    // The second round covers what the first left out. With 5 items, start 3 and not inclusive,
    // the first round tries 4 and this one 0 to 3, so the starting item itself comes last. The
    // limit n matters when the start lies past the end.
    for (int i = 0; wrap && i < std::min(first, n) && !found; ++i)
        if (matches(i))
            found = t.view->topLevelItem(i);
    m.ReturnOutputArg(ObjectToVariant(ViewItemOf(t.owner, found)));
}

void viewClear(void*, M& m)
{
    const ViewTarget t = ownerView(m);
    std::vector<QTreeWidgetItem*> roots;
    for (int i = 0; i < t.view->topLevelItemCount(); ++i)
        roots.push_back(t.view->topLevelItem(i));
    deleteItems(t.owner, roots, true);
}

// A list view's Items.IndexOf(Item) (-1: not of this view) and
// Items.Insert(Index): a new item at that place.
void listItemsIndexOf(void*, M& m)
{
    const ViewTarget t = itemsTarget(m);
    auto* item = dynamic_cast<TViewItem*>(m.GetInputArgAsObject(0));
    m.ReturnOutputArg(Variant(int32_t(item && item->View() == t.owner ? t.view->indexOfTopLevelItem(item->Item()) : -1)));
}

void listItemsInsert(void*, M& m)
{
    const ViewTarget t = itemsTarget(m);
    checkItemsSteady(t.owner);
    const int index = m.GetInputArgAsInteger(0);
    // An index equal to the count is allowed and adds the item at the end.
    if (index < 0 || index > t.view->topLevelItemCount())
        listIndexError(index);
    QTreeWidgetItem* item = newItem(t.view, QString());
    t.view->insertTopLevelItem(index, item);
    m.ReturnOutputArg(ObjectToVariant(ViewItemOf(t.ownerAfter(), item)));
}

// A tree's nodes: the first root, a node deleted (with its nodes), and
// nodes added first among their siblings, before a sibling, or with data.
void nodesFirst(void*, M& m)
{
    const ViewTarget t = itemsTarget(m);
    // For an empty tree Qt gives a null item, and the script gets nil.
    m.ReturnOutputArg(ObjectToVariant(ViewItemOf(t.owner, t.view->topLevelItem(0))));
}

void nodesDelete(void*, M& m)
{
    const ViewTarget t = itemsTarget(m);
    // A nil argument is ignored. Otherwise the node is deleted with the nodes under it, and the
    // script's objects for them are freed.
    if (m.GetInputArgAsObject(0))
        deleteItem(t.owner, itemArg(m, t, 0)->Item());
}

// Where a new node goes: (parent, index); nullptr is the top level.
void placeNode(QTreeWidget* view, QTreeWidgetItem* parent, int index, QTreeWidgetItem* item)
{
    if (parent)
        parent->insertChild(index, item);
    else
        view->insertTopLevelItem(index, item);
}

int indexIn(QTreeWidget* view, QTreeWidgetItem* item)
{
    return item->parent() ? item->parent()->indexOfChild(item) : view->indexOfTopLevelItem(item);
}

int childCountOf(QTreeWidget* view, QTreeWidgetItem* parent)
{
    return parent ? parent->childCount() : view->topLevelItemCount();
}

// AddFirst(Sibling, S), Insert(Sibling, S), AddChildFirst(Parent, S),
// AddObject(Sibling, S, Data), AddChildObject(Parent, S, Data),
// AddObjectFirst, AddChildObjectFirst, InsertObject.
void nodesAddMore(void*, M& m)
{
    const ViewTarget t = itemsTarget(m);
    checkItemsSteady(t.owner);
    const QString method = m.CurrentMethodName();
    QTreeWidgetItem* node = nodeArg(m, t, 0);
    // The method's name tells what to do. AddChildObjectFirst is child and first: the node is the
    // parent and the place is 0. InsertObject has the node's parent and the node's own place, so
    // the new one comes just before it. AddObject is none of the three and goes last among the
    // siblings.
    const bool child = method.startsWith(QLatin1String("AddChild"), Qt::CaseInsensitive);
    const bool first = method.endsWith(QLatin1String("First"), Qt::CaseInsensitive);
    const bool insert = method.startsWith(QLatin1String("Insert"), Qt::CaseInsensitive);
    QTreeWidgetItem* item = newItem(t.view, m.GetInputArgAsString(1));
    QTreeWidgetItem* parent = child ? node : node ? node->parent() : nullptr;
    int index = first ? 0 : childCountOf(t.view, parent);
    // Without a node there is nothing to insert before, so the new one goes to the end of the top
    // level.
    if (insert)
        index = node ? indexIn(t.view, node) : childCountOf(t.view, nullptr);
    placeNode(t.view, parent, index, item);
    // Null when a handler of the insertion freed the view. The third argument, which the Object
    // forms have, is then dropped and the script gets nil.
    auto* wrapper = static_cast<TViewItem*>(ViewItemOf(t.ownerAfter(), item));
    if (wrapper && m.InputArgCount() > 2)
        wrapper->data = m.GetInputArg(2);
    m.ReturnOutputArg(ObjectToVariant(wrapper));
}

// The node after (before) a node in the tree's order: its first child,
// else its next sibling, else the next sibling of the nearest parent that
// has one; only among the nodes shown (their parents expanded) for the
// visible forms.
QTreeWidgetItem* nextNode(QTreeWidgetItem* item, bool visible)
{
    // For A with children B and C, followed by D, the steps are A, B, C, D and then none. The
    // visible form does not enter a collapsed node, so with A collapsed the step after A is D.
    if (item->childCount() > 0 && (!visible || item->isExpanded()))
        return item->child(0);
    // Climbs until a node has a sibling after it. The first turn looks at the node itself, the
    // later ones at its parents.
    for (QTreeWidgetItem* at = item; at; at = at->parent()) {
        QTreeWidget* view = at->treeWidget();
        QTreeWidgetItem* parent = at->parent();
        const int index = parent ? parent->indexOfChild(at) : view->indexOfTopLevelItem(at);
        const int count = parent ? parent->childCount() : view->topLevelItemCount();
        if (index + 1 < count)
            return parent ? parent->child(index + 1) : view->topLevelItem(index + 1);
    }
    return nullptr;
}

QTreeWidgetItem* lastShown(QTreeWidgetItem* item, bool visible)
{
    // Goes down to the last child again and again. This is the node that stands right before the
    // next sibling in the tree's order.
    while (item->childCount() > 0 && (!visible || item->isExpanded()))
        item = item->child(item->childCount() - 1);
    return item;
}

QTreeWidgetItem* previousNode(QTreeWidgetItem* item, bool visible)
{
    QTreeWidget* view = item->treeWidget();
    QTreeWidgetItem* parent = item->parent();
    const int index = parent ? parent->indexOfChild(item) : view->indexOfTopLevelItem(item);
    // The reverse of nextNode: the end of the previous sibling's subtree, or the parent for a
    // first child. For A with children B and C, followed by D, the one before D is C and the one
    // before B is A.
    if (index > 0)
        return lastShown(parent ? parent->child(index - 1) : view->topLevelItem(index - 1), visible);
    return parent;
}

// The methods of a node that give another node (nil: none).
void nodeRelative(void*, M& m)
{
    auto* node = self<TTreeNode>(m);
    QTreeWidgetItem* item = node->Item();
    QTreeWidget* view = item->treeWidget();
    QTreeWidgetItem* parent = item->parent();
    const int index = parent ? parent->indexOfChild(item) : view->indexOfTopLevelItem(item);
    const int count = parent ? parent->childCount() : view->topLevelItemCount();
    // Places outside the siblings give null, so the last node's next sibling and the first node's
    // previous one become nil for the script.
    auto sibling = [&](int at) -> QTreeWidgetItem* {
        if (at < 0 || at >= count)
            return nullptr;
        return parent ? parent->child(at) : view->topLevelItem(at);
    };
    // The function can be reached as a method or as a property, and the name is taken from
    // whichever is set.
    const QString name = m.CurrentMethodName().isEmpty() ? m.CurrentPropertyName() : m.CurrentMethodName();
    QTreeWidgetItem* out = nullptr;
    if (is(name, "GetFirstChild"))
        out = item->childCount() > 0 ? item->child(0) : nullptr;
    else if (is(name, "GetLastChild"))
        out = item->childCount() > 0 ? item->child(item->childCount() - 1) : nullptr;
    else if (is(name, "GetNextSibling"))
        out = sibling(index + 1);
    else if (is(name, "GetPrevSibling"))
        out = sibling(index - 1);
    else if (is(name, "GetNext") || is(name, "GetNextVisible"))
        out = nextNode(item, is(name, "GetNextVisible"));
    else if (is(name, "GetPrev") || is(name, "GetPrevVisible"))
        out = previousNode(item, is(name, "GetPrevVisible"));
    m.ReturnOutputArg(ObjectToVariant(ViewItemOf(node->View(), out)));
}

// A node's place among all the nodes of its tree, in the tree's order.
void nodeAbsoluteIndex(void*, M& m)
{
    auto* node = self<TTreeNode>(m);
    QTreeWidgetItem* item = node->Item();
    // The same order the tree's Items uses, so Items[Node.AbsoluteIndex] gives the node back. The
    // whole list is searched at each call.
    const std::vector<QTreeWidgetItem*>& all = allItems(item->treeWidget());
    const auto at = std::find(all.begin(), all.end(), item);
    m.ReturnOutputArg(Variant(int32_t(at - all.begin())));
}

// Tells whether the parents are expanded. A node that is merely scrolled out of sight counts as
// visible.
void nodeIsVisible(void*, M& m) { m.ReturnOutputArg(Variant(nodeShown(self<TViewItem>(m)->Item()))); }

// An item or node scrolled into the view's area (its parents expanded).
void itemMakeVisible(void*, M& m)
{
    QTreeWidgetItem* item = self<TViewItem>(m)->Item();
    const formlife::HeldItem held(item);
    expandAbove(item);
    // A handler may have deleted the node or collapsed a parent again. Then the scrolling is left
    // out, as Qt would expand the parents once more.
    if (QTreeWidgetItem* left = held.get(); left && nodeShown(left))
        left->treeWidget()->scrollToItem(left);
}

// EditText of a node, EditCaption of an item: the user edits its text in
// place (the view's OnEditing and OnEdited as for a click); False when the
// view is read-only or not shown.
void itemEdit(void*, M& m)
{
    QTreeWidgetItem* item = self<TViewItem>(m)->Item();
    auto* view = dynamic_cast<formwidgets::ViewWidget*>(item->treeWidget());
    bool editing = false;
    if (view && !view->property("vornReadOnly").toBool() && view->isVisible()) {
        view->editItem(item, 0);
        // Whether editing began is asked of the view afterwards and not taken for granted, since
        // the view's handler can turn it down.
        editing = view->editing();
    }
    m.ReturnOutputArg(Variant(editing));
}

void nodeDeleteChildren(void*, M& m)
{
    auto* node = self<TTreeNode>(m);
    QTreeWidgetItem* item = node->Item();
    // The children are listed before the deletion starts. The node itself stays and its wrapper
    // remains usable.
    std::vector<QTreeWidgetItem*> children;
    for (int i = 0; i < item->childCount(); ++i)
        children.push_back(item->child(i));
    deleteItems(node->View(), children);
}

void nodeIndexOf(void*, M& m)
{
    auto* node = self<TTreeNode>(m);
    auto* other = dynamic_cast<TTreeNode*>(m.GetInputArgAsObject(0));
    // Direct children count, not nodes further down. A node of another tree, nil and a node that
    // is no child all give -1.
    m.ReturnOutputArg(Variant(int32_t(other && other->View() == node->View() ? node->Item()->indexOfChild(other->Item()) : -1)));
}

void nodeHasAsParent(void*, M& m)
{
    auto* node = self<TTreeNode>(m);
    auto* other = dynamic_cast<TTreeNode*>(m.GetInputArgAsObject(0));
    bool found = false;
    // Looks at the parents at every level, not just the nearest one. A node does not count as its
    // own parent.
    if (other && other->View() == node->View())
        for (QTreeWidgetItem* p = node->Item()->parent(); p && !found; p = p->parent())
            found = p == other->Item();
    m.ReturnOutputArg(Variant(found));
}

// MoveTo(Destination, Mode): naAdd 0 (after Destination's last sibling),
// naAddFirst 1, naAddChild 2 (Destination's last child), naAddChildFirst 3,
// naInsert 4 (before Destination). A node cannot go under itself.
void nodeMoveTo(void*, M& m)
{
    auto* node = self<TTreeNode>(m);
    checkItemsSteady(node->View());
    const ViewTarget t = viewTarget(m, node->View());
    QTreeWidgetItem* item = node->Item();
    QTreeWidgetItem* destination = m.GetInputArgAsObject(0) ? itemArg(m, t, 0)->Item() : nullptr;
    const int mode = m.GetInputArgAsInteger(1);
    if (mode < 0 || mode > 4)
        m.RuntimeError(QStringLiteral("Invalid node attach mode"));
    // The destination and its parents are searched for the node before anything is moved. This
    // also refuses the node itself as its destination.
    for (QTreeWidgetItem* p = destination; p; p = p->parent())
        if (p == item)
            m.RuntimeError(QStringLiteral("A node cannot be moved under itself"));
    const bool child = mode == 2 || mode == 3;
    QTreeWidgetItem* parent = child ? destination : destination ? destination->parent() : nullptr;
    // A nil destination puts the node at the top level, for the child modes as well.
    if (child && !destination)
        parent = nullptr;
    // Taken out first: the places below count without it.
    const QSignalBlocker quiet(t.view);
    // Taking the node out of the tree makes the view forget its expansion, so it is noted here and
    // set again at the end.
    const bool expanded = item->isExpanded();
    if (item->parent())
        item->parent()->removeChild(item);
    else
        t.view->takeTopLevelItem(t.view->indexOfTopLevelItem(item));
    // Measured after the removal. With siblings A, B, C and A to be inserted before C, what is
    // left is B, C; the place of C is 1, which gives B, A, C. Counted before the removal it would
    // be 2 and A would end up after C.
    int index = mode == 1 || mode == 3 ? 0 : childCountOf(t.view, parent);
    if (mode == 4)
        index = destination ? indexIn(t.view, destination) : childCountOf(t.view, nullptr);
    placeNode(t.view, parent, index, item);
    item->setExpanded(expanded);
}

// What the script keeps with an item or node.
void itemData(void*, M& m) { m.ReturnOutputArg(self<TViewItem>(m)->data); }
// The value is kept in the wrapper and not in the Qt item. It lasts because the wrapper is reused
// until its item is deleted.
void itemSetData(void*, M& m) { self<TViewItem>(m)->data = m.GetInputArg(0); }

// The view an item or node belongs to.
void itemView(void*, M& m) { m.ReturnOutputArg(ObjectToVariant(self<TViewItem>(m)->View())); }

void itemFocused(void*, M& m)
{
    QTreeWidgetItem* item = self<TViewItem>(m)->Item();
    m.ReturnOutputArg(Variant(item->treeWidget()->currentItem() == item));
}

void itemSetFocused(void*, M& m)
{
    QTreeWidgetItem* item = self<TViewItem>(m)->Item();
    QTreeWidget* view = item->treeWidget();
    if (m.GetInputArgAsBoolean(0))
        makeCurrent(view, item, QItemSelectionModel::NoUpdate);
    else if (view->currentItem() == item)
        view->setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
}

} // namespace

void RegisterScriptParts(TatCustomScripter* scripter)
{
    // Pairs a function with the scripter in the form the machine calls. An empty pair, none below,
    // stands where a property has no getter or setter, so a property defined with it as the setter
    // cannot be written.
    auto proc = [scripter](TMachineProc::CodeFn fn) { return TMachineProc{fn, scripter}; };
    const TMachineProc none{};
    auto indexed = [&](TatClass* c, const char* name, TMachineProc get, TMachineProc set, int indexes, bool isDefault) {
        TatProperty* p = c->DefineProp(QLatin1String(name), tkVariant, get, set, nullptr, false, indexes);
        if (isDefault)
            c->SetDefaultProperty(p);
    };

    // Parts whose properties are the table's: their names from every class.
    for (const PartClass& pc : kPartClasses) {
        // TStrings stands in many rows of the table and further classes are asked for again below,
        // so this counts on DefineClass giving back the class already defined.
        TatClass* c = scripter->DefineClass(pc.cls());
        const TClass item = itemClassOf(pc.cls());
        TatClass* target = item ? scripter->DefineClass(item) : c;
        // Gathers the part's properties over all kinds of control, since one class serves them
        // all; whether a control really has a property shows when it is used. Kind::None marks the
        // end, so a new kind has to come before it.
        for (int k = 0; k < int(Kind::None); ++k)
            for (const QString& name : formcontrols::ScriptPartPropertyNames(Kind(k), QLatin1String(pc.part)))
                if (pc.cls() != TStrings::StaticClass())
                    target->DefineProp(name, tkVariant, proc(&getPartProperty), proc(&setPartProperty));
        // For a collection the properties above went to the item's class, and the collection gets
        // the members that reach and change its items.
        if (item) {
            // An item's place in its collection.
            target->DefineProp(QStringLiteral("Index"), tkInteger, proc(&partIndex), none);
            c->DefineProp(QStringLiteral("Count"), tkInteger, proc(&collectionCount), none);
            TatProperty* items = c->DefineProp(QStringLiteral("Items"), tkClass, proc(&collectionItems), none, item, false, 1);
            // Lets a script write Columns[0] for Columns.Items[0].
            c->SetDefaultProperty(items);
            c->DefineMethod(QStringLiteral("Add"), 0, tkClass, item, proc(&collectionAdd));
            c->DefineMethod(QStringLiteral("Delete"), 1, tkNone, nullptr, proc(&collectionDelete));
            c->DefineMethod(QStringLiteral("Clear"), 0, tkNone, nullptr, proc(&collectionClear));
        }
    }
    scripter->DefineClass(TCommonDialog::StaticClass())
        ->DefineProp(QStringLiteral("Font"), tkClass, proc(&dialogFont), none, TFont::StaticClass());
    // The canvas's own font, brush and pen have the same names.
    for (const char* name : {"Name", "Size", "Color", "Style"})
        scripter->DefineClass(TFont::StaticClass())->DefineProp(QLatin1String(name), tkVariant, proc(&getPartProperty), proc(&setPartProperty));
    for (const char* name : {"Color", "Style"})
        scripter->DefineClass(TBrush::StaticClass())->DefineProp(QLatin1String(name), tkVariant, proc(&getPartProperty), proc(&setPartProperty));
    for (const char* name : {"Color", "Width", "Style"})
        scripter->DefineClass(TPen::StaticClass())->DefineProp(QLatin1String(name), tkVariant, proc(&getPartProperty), proc(&setPartProperty));

    // String lists are left out of the table-driven definitions above and have their members
    // listed here, the same for a control's list, sub-items and a grid's line.
    TatClass* strings = scripter->DefineClass(TStrings::StaticClass());
    strings->DefineProp(QStringLiteral("Count"), tkInteger, proc(&stringsCount), none);
    indexed(strings, "Strings", proc(&stringsGet), proc(&stringsPut), 1, true);
    strings->DefineProp(QStringLiteral("Text"), tkVariant, proc(&stringsGetText), proc(&stringsSetText));
    strings->DefineMethod(QStringLiteral("Add"), 1, tkInteger, nullptr, proc(&stringsAdd));
    strings->DefineMethod(QStringLiteral("Insert"), 2, tkNone, nullptr, proc(&stringsInsert));
    strings->DefineMethod(QStringLiteral("Delete"), 1, tkNone, nullptr, proc(&stringsDelete));
    strings->DefineMethod(QStringLiteral("Clear"), 0, tkNone, nullptr, proc(&stringsClear));
    strings->DefineMethod(QStringLiteral("IndexOf"), 1, tkInteger, nullptr, proc(&stringsIndexOf));
    strings->DefineMethod(QStringLiteral("Append"), 1, tkNone, nullptr, proc(&stringsAppend));
    strings->DefineMethod(QStringLiteral("Exchange"), 2, tkNone, nullptr, proc(&stringsExchange));
    strings->DefineMethod(QStringLiteral("Move"), 2, tkNone, nullptr, proc(&stringsMove));
    strings->DefineMethod(QStringLiteral("Sort"), 0, tkNone, nullptr, proc(&stringsSort));
    strings->DefineMethod(QStringLiteral("Assign"), 1, tkNone, nullptr, proc(&stringsAssign));
    strings->DefineMethod(QStringLiteral("AddStrings"), 1, tkNone, nullptr, proc(&stringsAddStrings));
    strings->DefineMethod(QStringLiteral("IndexOfName"), 1, tkInteger, nullptr, proc(&stringsIndexOfName));
    indexed(strings, "Names", proc(&stringsNames), none, 1, false);
    indexed(strings, "ValueFromIndex", proc(&stringsValueFromIndex), none, 1, false);
    indexed(strings, "Values", proc(&stringsValues), proc(&stringsSetValues), 1, false);
    for (const char* name : {"CommaText", "DelimitedText"})
        strings->DefineProp(QLatin1String(name), tkVariant, proc(&stringsGetDelimited), proc(&stringsSetDelimited));
    for (const char* name : {"Delimiter", "QuoteChar", "StrictDelimiter"})
        strings->DefineProp(QLatin1String(name), tkVariant, proc(&stringsGetSetting), proc(&stringsSetSetting));
    for (TatClass* items : {strings, scripter->DefineClass(TListItems::StaticClass()), scripter->DefineClass(TTreeNodes::StaticClass())}) {
        items->DefineMethod(QStringLiteral("BeginUpdate"), 0, tkNone, nullptr, proc(&beginUpdate));
        items->DefineMethod(QStringLiteral("EndUpdate"), 0, tkNone, nullptr, proc(&endUpdate));
    }

    TatClass* listItem = scripter->DefineClass(TListItem::StaticClass());
    for (const char* name : {"Caption", "Checked", "Selected", "ImageIndex"})
        listItem->DefineProp(QLatin1String(name), tkVariant, proc(&itemGet), proc(&itemSet));
    listItem->DefineProp(QStringLiteral("Index"), tkInteger, proc(&itemGet), none);
    listItem->DefineProp(QStringLiteral("SubItems"), tkClass, proc(&itemGet), proc(&itemSet), TStrings::StaticClass());
    listItem->DefineMethod(QStringLiteral("Delete"), 0, tkNone, nullptr, proc(&itemDelete));
    listItem->DefineProp(QStringLiteral("ListView"), tkClass, proc(&itemView), none, TComponent::StaticClass());
    // A list item's MakeVisible takes one argument and a node's takes none. The function behind
    // both does not read it.
    listItem->DefineMethod(QStringLiteral("MakeVisible"), 1, tkNone, nullptr, proc(&itemMakeVisible));
    listItem->DefineMethod(QStringLiteral("EditCaption"), 0, tkVariant, nullptr, proc(&itemEdit));
    TatClass* listItems = scripter->DefineClass(TListItems::StaticClass());
    listItems->DefineProp(QStringLiteral("Count"), tkInteger, proc(&itemsCount), none);
    listItems->SetDefaultProperty(
        listItems->DefineProp(QStringLiteral("Item"), tkClass, proc(&itemsItem), none, TListItem::StaticClass(), false, 1));
    listItems->DefineMethod(QStringLiteral("Add"), 0, tkClass, TListItem::StaticClass(), proc(&listItemsAdd));
    listItems->DefineMethod(QStringLiteral("Clear"), 0, tkNone, nullptr, proc(&itemsClear));
    listItems->DefineMethod(QStringLiteral("Delete"), 1, tkNone, nullptr, proc(&listItemsDelete));
    listItems->DefineMethod(QStringLiteral("IndexOf"), 1, tkInteger, nullptr, proc(&listItemsIndexOf));
    listItems->DefineMethod(QStringLiteral("Insert"), 1, tkClass, TListItem::StaticClass(), proc(&listItemsInsert));
    // What list items and tree nodes both have.
    for (TatClass* item : {listItem, scripter->DefineClass(TTreeNode::StaticClass())}) {
        item->DefineProp(QStringLiteral("Data"), tkVariant, proc(&itemData), proc(&itemSetData));
        item->DefineProp(QStringLiteral("Focused"), tkVariant, proc(&itemFocused), proc(&itemSetFocused));
    }

    TatClass* node = scripter->DefineClass(TTreeNode::StaticClass());
    // Caption of a list item and Text of a node are the same text: itemGet and itemSet accept both
    // names, and the class decides which one a script sees.
    for (const char* name : {"Text", "Expanded", "Selected", "ImageIndex", "HasChildren"})
        node->DefineProp(QLatin1String(name), tkVariant, proc(&itemGet), proc(&itemSet));
    for (const char* name : {"Index", "Count", "Level"})
        node->DefineProp(QLatin1String(name), tkInteger, proc(&itemGet), none);
    node->DefineProp(QStringLiteral("Parent"), tkClass, proc(&itemGet), none, TTreeNode::StaticClass());
    node->SetDefaultProperty(
        node->DefineProp(QStringLiteral("Item"), tkClass, proc(&nodeItem), none, TTreeNode::StaticClass(), false, 1));
    node->DefineMethod(QStringLiteral("Expand"), 1, tkNone, nullptr, proc(&nodeExpand));
    node->DefineMethod(QStringLiteral("Collapse"), 1, tkNone, nullptr, proc(&nodeCollapse));
    node->DefineMethod(QStringLiteral("Delete"), 0, tkNone, nullptr, proc(&itemDelete));
    for (const char* name : {"GetFirstChild", "GetLastChild", "GetNext", "GetPrev", "GetNextSibling", "GetPrevSibling",
                             "GetNextVisible", "GetPrevVisible"})
        node->DefineMethod(QLatin1String(name), 0, tkClass, TTreeNode::StaticClass(), proc(&nodeRelative));
    node->DefineProp(QStringLiteral("AbsoluteIndex"), tkInteger, proc(&nodeAbsoluteIndex), none);
    node->DefineProp(QStringLiteral("IsVisible"), tkVariant, proc(&nodeIsVisible), none);
    node->DefineProp(QStringLiteral("TreeView"), tkClass, proc(&itemView), none, TComponent::StaticClass());
    node->DefineMethod(QStringLiteral("MakeVisible"), 0, tkNone, nullptr, proc(&itemMakeVisible));
    node->DefineMethod(QStringLiteral("EditText"), 0, tkVariant, nullptr, proc(&itemEdit));
    node->DefineMethod(QStringLiteral("DeleteChildren"), 0, tkNone, nullptr, proc(&nodeDeleteChildren));
    node->DefineMethod(QStringLiteral("IndexOf"), 1, tkInteger, nullptr, proc(&nodeIndexOf));
    node->DefineMethod(QStringLiteral("HasAsParent"), 1, tkVariant, nullptr, proc(&nodeHasAsParent));
    node->DefineMethod(QStringLiteral("MoveTo"), 2, tkNone, nullptr, proc(&nodeMoveTo));
    // Recurse may be left out here and in CustomSort, which is why the functions behind them ask
    // for the number of arguments.
    node->DefineMethod(QStringLiteral("AlphaSort"), 1, tkVariant, nullptr, proc(&nodeAlphaSort), false, 1);
    node->DefineMethod(QStringLiteral("CustomSort"), 3, tkVariant, nullptr, proc(&nodeCustomSort), false, 1);
    TatClass* nodes = scripter->DefineClass(TTreeNodes::StaticClass());
    nodes->DefineProp(QStringLiteral("Count"), tkInteger, proc(&itemsCount), none);
    nodes->SetDefaultProperty(
        nodes->DefineProp(QStringLiteral("Item"), tkClass, proc(&itemsItem), none, TTreeNode::StaticClass(), false, 1));
    nodes->DefineMethod(QStringLiteral("Add"), 2, tkClass, TTreeNode::StaticClass(), proc(&treeNodesAdd));
    nodes->DefineMethod(QStringLiteral("AddChild"), 2, tkClass, TTreeNode::StaticClass(), proc(&treeNodesAddChild));
    nodes->DefineMethod(QStringLiteral("Clear"), 0, tkNone, nullptr, proc(&itemsClear));
    nodes->DefineMethod(QStringLiteral("Delete"), 1, tkNone, nullptr, proc(&nodesDelete));
    nodes->DefineMethod(QStringLiteral("GetFirstNode"), 0, tkClass, TTreeNode::StaticClass(), proc(&nodesFirst));
    // The five names below and these three share one function that goes by the beginning and end
    // of the method's name, so another name added here must fit that scheme.
    for (const char* name : {"AddFirst", "AddChildFirst", "Insert"})
        nodes->DefineMethod(QLatin1String(name), 2, tkClass, TTreeNode::StaticClass(), proc(&nodesAddMore));
    for (const char* name : {"AddObject", "AddChildObject", "AddObjectFirst", "AddChildObjectFirst", "InsertObject"})
        nodes->DefineMethod(QLatin1String(name), 3, tkClass, TTreeNode::StaticClass(), proc(&nodesAddMore));

    TatClass* rect = scripter->DefineClass(TCellRect::StaticClass());
    for (const char* name : {"Left", "Top", "Right", "Bottom"})
        rect->DefineProp(QLatin1String(name), tkInteger, proc(&rectGet), none);

    TatClass* point = scripter->DefineClass(TMousePoint::StaticClass());
    for (const char* name : {"X", "Y"})
        point->DefineProp(QLatin1String(name), tkInteger, proc(&pointGet), none);

    TatClass* c = scripter->DefineClass(TCanvas::StaticClass());
    // The three parts cannot be replaced by a script; it changes their properties instead.
    c->DefineProp(QStringLiteral("Font"), tkClass, proc(&canvasPart), none, TFont::StaticClass());
    c->DefineProp(QStringLiteral("Brush"), tkClass, proc(&canvasPart), none, TBrush::StaticClass());
    c->DefineProp(QStringLiteral("Pen"), tkClass, proc(&canvasPart), none, TPen::StaticClass());
    c->DefineMethod(QStringLiteral("MoveTo"), 2, tkNone, nullptr, proc(&canvasMoveTo));
    c->DefineMethod(QStringLiteral("LineTo"), 2, tkNone, nullptr, proc(&canvasLineTo));
    c->DefineMethod(QStringLiteral("Rectangle"), 4, tkNone, nullptr, proc(&canvasRectangle));
    c->DefineMethod(QStringLiteral("Ellipse"), 4, tkNone, nullptr, proc(&canvasEllipse));
    c->DefineMethod(QStringLiteral("FillRect"), 1, tkNone, nullptr, proc(&canvasFillRect));
    c->DefineMethod(QStringLiteral("TextOut"), 3, tkNone, nullptr, proc(&canvasTextOut));
    c->DefineMethod(QStringLiteral("TextRect"), 4, tkNone, nullptr, proc(&canvasTextRect));
    c->DefineMethod(QStringLiteral("TextWidth"), 1, tkInteger, nullptr, proc(&canvasTextWidth));
    c->DefineMethod(QStringLiteral("TextHeight"), 1, tkInteger, nullptr, proc(&canvasTextHeight));
}

// The members of a control class that reach its parts and items.
void RegisterControlParts(TatCustomScripter* scripter, TatClass* entry, Kind kind)
{
    auto proc = [scripter](TMachineProc::CodeFn fn) { return TMachineProc{fn, scripter}; };
    const TMachineProc none{};
    // String lists can be assigned as a whole and get a setter; other parts are read-only objects.
    // Names that partClassOf does not know are left out.
    for (const QString& part : formcontrols::ScriptPartNames(kind))
        if (TClass cls = partClassOf(part))
            entry->DefineProp(part, tkClass, proc(&getPart), cls == TStrings::StaticClass() ? proc(&setPart) : none, cls);
    // These two take a plain text as well as a string list, so they have a setter of their own.
    if (kind == Kind::Form)
        for (const char* saved : {"SaveProps", "SaveEvents"})
            entry->DefineProp(QLatin1String(saved), tkClass, proc(&getPart), proc(&setSavedLines),
                              TStrings::StaticClass());
    if (!formcontrols::NonVisual(kind) && kind != Kind::Form) {
        entry->DefineMethod(QStringLiteral("BeginDrag"), 1, tkNone, nullptr, proc(&controlBeginDrag));
        entry->DefineMethod(QStringLiteral("EndDrag"), 1, tkNone, nullptr, proc(&controlEndDrag));
        entry->DefineMethod(QStringLiteral("Dragging"), 0, tkVariant, nullptr, proc(&controlDragging));
    }
    // The canvas of controls the script draws on, and their repainting.
    auto canvasMembers = [&] {
        // getPart sends this name to CanvasOf, so the script draws on the same object the
        // control's painting opens with Begin.
        entry->DefineProp(QStringLiteral("Canvas"), tkClass, proc(&getPart), none, TCanvas::StaticClass());
        entry->DefineMethod(QStringLiteral("Invalidate"), 0, tkNone, nullptr, proc(&controlRepaint));
        entry->DefineMethod(QStringLiteral("Repaint"), 0, tkNone, nullptr, proc(&controlRepaint));
    };
    switch (kind) {
    case Kind::ListView: case Kind::TreeView: {
        // List and tree views share most members and functions; the differences are in the item
        // class, in the names and in what may be left out.
        const bool list = kind == Kind::ListView;
        const TClass item = list ? TListItem::StaticClass() : TTreeNode::StaticClass();
        canvasMembers();
        // Declared with the view's item collection, matching the choice getPart makes for these
        // two kinds.
        entry->DefineProp(QStringLiteral("Items"), tkClass, proc(&getPart), none,
                          list ? TListItems::StaticClass() : TTreeNodes::StaticClass());
        entry->DefineProp(QStringLiteral("Selected"), tkClass, proc(&viewSelected), proc(&viewSetSelected), item);
        // Only a tree view's top item can be set; for a list view it is read-only.
        entry->DefineProp(QStringLiteral("TopItem"), tkClass, proc(&viewTopItem), list ? none : proc(&viewSetTopItem), item);
        entry->DefineMethod(QStringLiteral("AlphaSort"), list ? 0 : 1, tkVariant, nullptr, proc(&viewAlphaSort), false,
                            list ? 0 : 1);
        entry->DefineMethod(QStringLiteral("CustomSort"), list ? 2 : 3, tkVariant, nullptr, proc(&viewCustomSort), false,
                            list ? 0 : 1);
        entry->DefineMethod(list ? QStringLiteral("GetItemAt") : QStringLiteral("GetNodeAt"), 2, tkClass, item, proc(&viewItemAt));
        if (list) {
            entry->DefineProp(QStringLiteral("SelCount"), tkInteger, proc(&viewSelCount), none);
            entry->DefineProp(QStringLiteral("ItemFocused"), tkClass, proc(&viewItemFocused), proc(&viewSetItemFocused), item);
            entry->DefineProp(QStringLiteral("VisibleRowCount"), tkInteger, proc(&viewVisibleRowCount), none);
            entry->DefineMethod(QStringLiteral("FindCaption"), 5, tkClass, item, proc(&viewFindCaption));
            entry->DefineMethod(QStringLiteral("SelectAll"), 0, tkNone, nullptr, proc(&viewSelectAll));
            entry->DefineMethod(QStringLiteral("ClearSelection"), 0, tkNone, nullptr, proc(&viewSelectAll));
            entry->DefineMethod(QStringLiteral("Clear"), 0, tkNone, nullptr, proc(&viewClear));
        } else {
            entry->DefineMethod(QStringLiteral("FullExpand"), 0, tkNone, nullptr, proc(&viewExpandAll));
            entry->DefineMethod(QStringLiteral("FullCollapse"), 0, tkNone, nullptr, proc(&viewExpandAll));
            entry->DefineProp(QStringLiteral("SelectionCount"), tkInteger, proc(&viewSelCount), none);
            entry->DefineProp(QStringLiteral("Selections"), tkClass, proc(&viewSelections), none, item, false, 1);
            entry->DefineMethod(QStringLiteral("ClearSelection"), 0, tkNone, nullptr, proc(&viewSelectAll));
        }
        break;
    }
    case Kind::StringGrid: case Kind::DrawGrid:
        // Cells and whole lines belong to the string grid. Widths and heights are defined for both
        // kinds of grid, and both go on to get a canvas below.
        if (kind == Kind::StringGrid) {
            entry->DefineProp(QStringLiteral("Cells"), tkVariant, proc(&gridCells), proc(&gridSetCells), nullptr, false, 2);
            for (const char* name : {"Cols", "Rows"})
                entry->DefineProp(QLatin1String(name), tkClass, proc(&gridLineGet), proc(&gridLineSet),
                                  TStrings::StaticClass(), false, 1);
        }
        for (const char* name : {"ColWidths", "RowHeights"})
            entry->DefineProp(QLatin1String(name), tkVariant, proc(&indexedGet), proc(&indexedSet), nullptr, false, 1);
        [[fallthrough]];
    case Kind::PaintBox: case Kind::Form: case Kind::ListBox: case Kind::CheckListBox: case Kind::ComboBox:
    case Kind::StatusBar:
        canvasMembers();
        break;
    case Kind::TrackBar:
        entry->DefineMethod(QStringLiteral("SetTick"), 1, tkNone, nullptr, proc(&trackBarSetTick));
        break;
    case Kind::OpenDialog: case Kind::SaveDialog: case Kind::ColorDialog: case Kind::FontDialog:
    case Kind::OpenPictureDialog: case Kind::SavePictureDialog: case Kind::PrintDialog: case Kind::PrinterSetupDialog:
    case Kind::PageSetupDialog: case Kind::FindDialog: case Kind::ReplaceDialog:
        if (kind == Kind::FindDialog || kind == Kind::ReplaceDialog)
            entry->DefineMethod(QStringLiteral("CloseDialog"), 0, tkNone, nullptr, proc(&findDialogClose));
        entry->DefineMethod(QStringLiteral("Execute"), 0, tkVariant, nullptr, proc(&dialogExecute));
        if (kind == Kind::OpenDialog || kind == Kind::SaveDialog || kind == Kind::OpenPictureDialog
            || kind == Kind::SavePictureDialog)
            entry->DefineProp(QStringLiteral("Files"), tkClass, proc(&getPart), none, TStrings::StaticClass());
        break;
    default: break;
    }
}
