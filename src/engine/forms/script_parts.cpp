#include "engine/forms/script_parts.h"
#include "engine/forms/form_controls.h"
#include "engine/forms/form_widgets.h"
#include "engine/forms/script_form.h"
#include "engine/host/registry.h"
#include "engine/names.h"
#include "engine/scripter.h"
#include "engine/values.h"
#include "engine/vm/machine.h"
#include "platform/rtl/exceptions.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTreeWidget>
#include <QWidget>
#include <algorithm>
#include <cmath>

using formcontrols::Kind;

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
VORN_CLASS_IMPL(TCellRect, TObject)
VORN_CLASS_IMPL(TMousePoint, TObject)
VORN_CLASS_IMPL(TCanvas, TScriptPart)

// ---------------------------------------------------------------------------
// Parts of a control

TObject* TControlParts::Find(const QString& key) const
{
    const auto it = FParts.find(key);
    return it == FParts.end() ? nullptr : it->second.get();
}

TObject* TControlParts::Add(const QString& key, std::unique_ptr<TObject> part)
{
    TObject* p = part.get();
    FParts[key] = std::move(part);
    return p;
}

void TControlParts::RemoveAll(const QString& prefix)
{
    for (auto it = FParts.begin(); it != FParts.end();)
        it = it->first.startsWith(prefix) ? FParts.erase(it) : std::next(it);
}

TObject* TControlParts::FindItem(const void* item) const
{
    const auto it = FItems.find(item);
    return it == FItems.end() ? nullptr : it->second.get();
}

TObject* TControlParts::AddItem(const void* item, std::unique_ptr<TObject> wrapper)
{
    TObject* w = wrapper.get();
    FItems[item] = std::move(wrapper);
    return w;
}

void TControlParts::RemoveItem(const void* item) { FItems.erase(item); }

void TControlParts::Orphan()
{
    for (auto& [key, part] : FParts)
        if (auto* p = dynamic_cast<TScriptPart*>(part.get()))
            p->FOwner = nullptr;
    for (auto& [item, wrapper] : FItems)
        if (auto* w = dynamic_cast<TViewItem*>(wrapper.get()))
            w->FView = nullptr;
}

TControlParts* PartsOf(TComponent* component)
{
    if (auto* control = dynamic_cast<TScriptControl*>(component))
        return &control->Parts();
    if (auto* form = dynamic_cast<TScriptForm*>(component))
        return &form->Parts();
    return nullptr;
}

QObject* ControlObjectOf(const TObject* component)
{
    if (auto* form = dynamic_cast<const TScriptForm*>(component))
        return form->Window();
    if (auto* control = dynamic_cast<const TScriptControl*>(component))
        return control->Control();
    return nullptr;
}

namespace {

// The control's object and kind; an error when the control has gone.
QObject* liveControl(const TComponent* owner, Kind& kind)
{
    QObject* o = ControlObjectOf(owner);
    if (!o)
        throw EInvalidOperation(QStringLiteral("Control has no window"));
    kind = formcontrols::KindOf(o);
    return o;
}

} // namespace

TScriptPart::TScriptPart(TComponent* owner, const QString& path, int index, TCanvas* canvas)
    : FOwner(owner), FPath(path), FIndex(index), FCanvas(canvas)
{
}

bool TScriptPart::Get(const QString& name, Variant& out) const
{
    if (FCanvas)
        return FCanvas->GetState(FPath, name, out);
    Kind k;
    QObject* o = liveControl(FOwner, k);
    return formcontrols::GetProperty(o, k, FPath + u'.' + name, out, FIndex);
}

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

QTreeWidgetItem* TViewItem::Item() const
{
    if (!ControlObjectOf(FView))
        throw EInvalidOperation(QStringLiteral("Control has no window"));
    return FItem;
}

TObject* ViewItemOf(TComponent* view, QTreeWidgetItem* item)
{
    TControlParts* parts = PartsOf(view);
    if (!item || !parts)
        return nullptr;
    if (TObject* wrapper = parts->FindItem(item))
        return wrapper;
    const bool tree = formcontrols::KindOf(ControlObjectOf(view)) == Kind::TreeView;
    return parts->AddItem(item, tree ? std::unique_ptr<TObject>(std::make_unique<TTreeNode>(view, item))
                                     : std::unique_ptr<TObject>(std::make_unique<TListItem>(view, item)));
}

namespace {

// An item and the items under it.
void subtree(QTreeWidgetItem* item, std::vector<QTreeWidgetItem*>& out)
{
    out.push_back(item);
    for (int i = 0; i < item->childCount(); ++i)
        subtree(item->child(i), out);
}

// Frees the wrappers of items that have been deleted. Handlers that ran
// while they were deleted may have made wrappers for them too: the items
// are known by their addresses, taken before.
void forgetItems(TComponent* view, const std::vector<QTreeWidgetItem*>& items)
{
    if (TControlParts* parts = PartsOf(view))
        for (QTreeWidgetItem* item : items)
            parts->RemoveItem(item);
}

// Frees the item (a node with the nodes under it); the script's objects
// for them go, and the sub-item lists, which are found by position.
void deleteItem(TComponent* view, QTreeWidgetItem* item)
{
    std::vector<QTreeWidgetItem*> items;
    subtree(item, items);
    // A handler the deletion runs may free the view.
    const uint64_t serial = rtti::live::serial(view);
    delete item;
    if (rtti::live::serial(view) != serial)
        return;
    forgetItems(view, items);
    PartsOf(view)->RemoveAll(QStringLiteral("SubItems#"));
}

} // namespace

// ---------------------------------------------------------------------------
// Canvas

TCanvas::TCanvas(TComponent* owner) : TScriptPart(owner, QStringLiteral("Canvas")) {}

TCanvas::~TCanvas() = default;

void TCanvas::Begin(QPainter* painter, const QFont& f, const QColor& text, const QColor& brush)
{
    FPainter = painter;
    font = f;
    fontColor = text;
    brushColor = brush;
    brushStyle = 0;
}

void TCanvas::End() { FPainter = nullptr; }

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
bool is(const QString& name, const char* word) { return names::sameText(name, QString::fromLatin1(word)); }

int32_t colorValue(const QColor& c) { return int32_t(c.red() | (c.green() << 8) | (c.blue() << 16)); }
} // namespace

bool TCanvas::GetState(const QString& path, const QString& name, Variant& out) const
{
    if (path == u"Font") {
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
    auto color = [&] {
        const QColor c = formcontrols::ColorOf(value);
        return c.isValid() ? c : QColor(Qt::black);
    };
    if (path == u"Font") {
        if (is(name, "Name"))
            font.setFamily(VariantToString(value));
        else if (is(name, "Size")) {
            const int size = VariantToInteger(value);
            if (size < 1 || size > 1000)
                throw EConvertError(QStringLiteral("Invalid property value"));
            font.setPointSize(size);
        } else if (is(name, "Color"))
            fontColor = color();
        else if (is(name, "Style")) {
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

QPainter& TCanvas::Use(bool withBrush, bool withPen)
{
    if (!FPainter)
        throw EInvalidOperation(QStringLiteral("Canvas does not allow drawing"));
    QPen pen(penColor, penWidth, formwidgets::PenStyleOf(penStyle));
    if (!withPen || penWidth == 0)
        pen.setStyle(Qt::NoPen);
    FPainter->setPen(pen);
    FPainter->setBrush(withBrush ? QBrush(brushColor, formwidgets::BrushStyleOf(brushStyle)) : QBrush());
    FPainter->setFont(font);
    return *FPainter;
}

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
    if (collection == TStatusPanels::StaticClass())
        return TStatusPanel::StaticClass();
    if (collection == TListColumns::StaticClass())
        return TListColumn::StaticClass();
    return nullptr;
}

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
    TControlParts* parts = PartsOf(owner);
    if (!parts)
        return nullptr;
    const QString key = index < 0 ? path : QStringLiteral("%1#%2").arg(path).arg(index);
    if (TObject* part = parts->Find(key))
        return static_cast<TScriptPart*>(part);
    return static_cast<TScriptPart*>(parts->Add(key, std::unique_ptr<TObject>(makePart(cls, owner, path, index))));
}

} // namespace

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

// A control's part property ("Font"): the part object.
void getPart(void*, M& m)
{
    auto* owner = dynamic_cast<TComponent*>(m.CurrentObject());
    const QString name = m.CurrentPropertyName();
    if (!owner || !ControlObjectOf(owner))
        m.RuntimeError(QStringLiteral("Object required"));
    if (is(name, "Canvas")) {
        m.ReturnOutputArg(ObjectToVariant(CanvasOf(owner)));
        return;
    }
    const Kind k = formcontrols::KindOf(ControlObjectOf(owner));
    TClass cls = (k == Kind::ListView || k == Kind::TreeView) && is(name, "Items")
                     ? (k == Kind::ListView ? TListItems::StaticClass() : TTreeNodes::StaticClass())
                     : partClassOf(name);
    TScriptPart* part = partOf(owner, cls, name);
    m.ReturnOutputArg(indexesGiven(m) == 1 ? defaultItemOf(m, part, m.GetArrayIndexAsInteger(0)) : ObjectToVariant(part));
}

// "Items[0] := ..." bound at run time: the list's default property.
void setPart(void*, M& m)
{
    auto* owner = dynamic_cast<TComponent*>(m.CurrentObject());
    const QString name = m.CurrentPropertyName();
    if (!owner || !ControlObjectOf(owner) || indexesGiven(m) != 1)
        m.RuntimeError(QStringLiteral("Property '%1' cannot be written").arg(name));
    putDefaultItem(m, partOf(owner, partClassOf(name), name), m.GetArrayIndexAsInteger(0), m.GetInputArg(0));
}

// A property of a part ("Size" of a font).
void getPartProperty(void*, M& m)
{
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
    auto* dialog = self<TScriptPart>(m);
    m.ReturnOutputArg(ObjectToVariant(partOf(dialog->OwnerComponent(), TFont::StaticClass(), dialog->Path() + QStringLiteral(".Font"))));
}

// --- String lists: a control's, or a list view item's sub-items (the texts
// of its columns after the first).

struct StringsTarget {
    QObject* control = nullptr;
    Kind kind = Kind::None;
    QTreeWidgetItem* item = nullptr;
};

StringsTarget stringsTarget(M& m)
{
    StringsTarget t;
    t.control = liveControl(self<TStrings>(m)->OwnerComponent(), t.kind);
    return t;
}

QString listName(M& m) { return self<TStrings>(m)->Path(); }

// Sub-items: the part's path is "SubItems" and its index the item's
// position among the view's top-level items.
bool subItems(M& m) { return self<TStrings>(m)->Path() == u"SubItems"; }

QTreeWidgetItem* subItemsOwner(M& m)
{
    auto* strings = self<TStrings>(m);
    Kind k;
    auto* view = qobject_cast<QTreeWidget*>(liveControl(strings->OwnerComponent(), k));
    QTreeWidgetItem* item = view ? view->topLevelItem(strings->Index()) : nullptr;
    if (!item)
        m.RuntimeError(QStringLiteral("Control has no window"));
    return item;
}

QStringList subItemTexts(QTreeWidgetItem* item)
{
    QStringList out;
    int last = item->columnCount() - 1;
    while (last >= 1 && item->text(last).isEmpty() && !item->data(last, Qt::UserRole).toBool())
        --last;
    for (int c = 1; c <= last; ++c)
        out << item->text(c);
    return out;
}

void setSubItemTexts(QTreeWidgetItem* item, const QStringList& texts)
{
    for (int c = 1; c < std::max(item->columnCount(), int(texts.size()) + 1); ++c) {
        item->setText(c, texts.value(c - 1));
        item->setData(c, Qt::UserRole, c - 1 < texts.size());
    }
}

[[noreturn]] void listIndexError(int index)
{
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

void stringsCount(void*, M& m)
{
    if (subItems(m)) {
        m.ReturnOutputArg(Variant(int32_t(subItemTexts(subItemsOwner(m)).size())));
        return;
    }
    const StringsTarget t = stringsTarget(m);
    m.ReturnOutputArg(Variant(int32_t(formcontrols::StringsCount(t.control, t.kind, listName(m)))));
}

void stringsGet(void*, M& m)
{
    const int index = m.GetArrayIndexAsInteger(0);
    if (subItems(m)) {
        const QStringList texts = subItemTexts(subItemsOwner(m));
        if (index < 0 || index >= texts.size())
            listIndexError(index);
        m.ReturnOutputArg(Variant(texts[index]));
        return;
    }
    const StringsTarget t = stringsTarget(m);
    m.ReturnOutputArg(Variant(formcontrols::StringsGet(t.control, t.kind, listName(m), index)));
}

void stringsPut(void*, M& m)
{
    const int index = m.GetArrayIndexAsInteger(0);
    const QString text = VariantToString(m.GetInputArg(0));
    if (subItems(m)) {
        QTreeWidgetItem* item = subItemsOwner(m);
        QStringList texts = subItemTexts(item);
        if (index < 0 || index >= texts.size())
            listIndexError(index);
        texts[index] = text;
        setSubItemTexts(item, texts);
        return;
    }
    const StringsTarget t = stringsTarget(m);
    formcontrols::StringsPut(t.control, t.kind, listName(m), index, text);
}

void stringsInsertAt(M& m, int index, const QString& text)
{
    if (subItems(m)) {
        QTreeWidgetItem* item = subItemsOwner(m);
        QStringList texts = subItemTexts(item);
        if (index < 0 || index > texts.size())
            listIndexError(index);
        texts.insert(index, text);
        setSubItemTexts(item, texts);
        return;
    }
    const StringsTarget t = stringsTarget(m);
    formcontrols::StringsInsert(t.control, t.kind, listName(m), index, text);
}

int stringsCountOf(M& m)
{
    if (subItems(m))
        return int(subItemTexts(subItemsOwner(m)).size());
    const StringsTarget t = stringsTarget(m);
    return formcontrols::StringsCount(t.control, t.kind, listName(m));
}

void stringsAdd(void*, M& m)
{
    const int index = stringsCountOf(m);
    stringsInsertAt(m, index, m.GetInputArgAsString(0));
    m.ReturnOutputArg(Variant(int32_t(index)));
}

void stringsInsert(void*, M& m) { stringsInsertAt(m, m.GetInputArgAsInteger(0), m.GetInputArgAsString(1)); }

void stringsDelete(void*, M& m)
{
    const int index = m.GetInputArgAsInteger(0);
    if (subItems(m)) {
        QTreeWidgetItem* item = subItemsOwner(m);
        QStringList texts = subItemTexts(item);
        if (index < 0 || index >= texts.size())
            listIndexError(index);
        texts.removeAt(index);
        setSubItemTexts(item, texts);
        return;
    }
    const StringsTarget t = stringsTarget(m);
    formcontrols::StringsDelete(t.control, t.kind, listName(m), index);
}

// Replaces every string of the list at once.
void assignStrings(M& m, const QStringList& lines)
{
    if (subItems(m)) {
        setSubItemTexts(subItemsOwner(m), lines);
        return;
    }
    const StringsTarget t = stringsTarget(m);
    formcontrols::StringsAssign(t.control, t.kind, listName(m), lines);
}

void stringsClear(void*, M& m) { assignStrings(m, {}); }

// A form's SaveProps or SaveEvents written whole: the lines of the string
// list given, or of the text given, are assigned.
void setSavedLines(void* data, M& m)
{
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
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        lines = text.split(u'\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
    } else if (auto* source = m.GetInputArgAsObjectOf<TStrings>(0)) {
        Kind k;
        QObject* o = liveControl(source->OwnerComponent(), k);
        if (source->Path() == u"SubItems") {
            auto* view = qobject_cast<QTreeWidget*>(o);
            QTreeWidgetItem* item = view ? view->topLevelItem(source->Index()) : nullptr;
            lines = item ? subItemTexts(item) : QStringList();
        } else {
            lines = formcontrols::StringsAll(o, k, source->Path());
        }
    }
    formcontrols::StringsAssign(ControlObjectOf(form), Kind::Form, name, lines);
}

QStringList allStrings(M& m)
{
    if (subItems(m))
        return subItemTexts(subItemsOwner(m));
    const StringsTarget t = stringsTarget(m);
    return formcontrols::StringsAll(t.control, t.kind, listName(m));
}

void stringsIndexOf(void*, M& m)
{
    const QString text = m.GetInputArgAsString(0);
    const QStringList items = allStrings(m);
    for (int i = 0; i < items.size(); ++i)
        if (items[i].compare(text, Qt::CaseInsensitive) == 0) {
            m.ReturnOutputArg(Variant(int32_t(i)));
            return;
        }
    m.ReturnOutputArg(Variant(int32_t(-1)));
}

// Each line ends with CR LF; setting splits at CR, LF and CR LF.
void stringsGetText(void*, M& m)
{
    QString text;
    for (const QString& line : allStrings(m))
        text += line + QStringLiteral("\r\n");
    m.ReturnOutputArg(Variant(text));
}

void stringsSetText(void*, M& m)
{
    QString text = VariantToString(m.GetInputArg(0));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    assignStrings(m, lines);
}

// BeginUpdate and EndUpdate around changes of many items: the control is
// painted once, after the outermost EndUpdate.
void updating(M& m, int step)
{
    Kind k;
    auto* w = qobject_cast<QWidget*>(liveControl(self<TScriptPart>(m)->OwnerComponent(), k));
    if (!w)
        return;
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
    formcontrols::CollectionAdd(t.control, t.kind, t.part->Path());
    m.ReturnOutputArg(ObjectToVariant(
        collectionItem(t, formcontrols::CollectionCount(t.control, t.kind, t.part->Path()) - 1)));
}

// Deleting items frees the item objects scripts hold: their places change.
void collectionDelete(void*, M& m)
{
    const CollectionTarget t = collectionTarget(m);
    formcontrols::CollectionDelete(t.control, t.kind, t.part->Path(), m.GetInputArgAsInteger(0));
    if (TControlParts* parts = PartsOf(t.part->OwnerComponent()))
        parts->RemoveAll(t.part->Path() + u'#');
}

void collectionClear(void*, M& m)
{
    const CollectionTarget t = collectionTarget(m);
    for (int n = formcontrols::CollectionCount(t.control, t.kind, t.part->Path()); n > 0; --n)
        formcontrols::CollectionDelete(t.control, t.kind, t.part->Path(), n - 1);
    if (TControlParts* parts = PartsOf(t.part->OwnerComponent()))
        parts->RemoveAll(t.part->Path() + u'#');
}

// --- List and tree view items

struct ViewTarget {
    TComponent* owner;
    QTreeWidget* view;
    uint64_t serial = rtti::live::serial(owner);
    // The view's component after a change that ran a handler, which may
    // have freed it: nullptr then.
    TComponent* ownerAfter() const { return rtti::live::serial(owner) == serial ? owner : nullptr; }
};

ViewTarget viewTarget(M& m, TComponent* owner)
{
    Kind k;
    auto* view = qobject_cast<QTreeWidget*>(liveControl(owner, k));
    if (!view)
        m.RuntimeError(QStringLiteral("Object required"));
    return {owner, view};
}

ViewTarget itemsTarget(M& m) { return viewTarget(m, self<TScriptPart>(m)->OwnerComponent()); }

// A tree's nodes in the order they are shown when all are expanded.
void flatten(QTreeWidgetItem* item, std::vector<QTreeWidgetItem*>& out)
{
    out.push_back(item);
    for (int i = 0; i < item->childCount(); ++i)
        flatten(item->child(i), out);
}

std::vector<QTreeWidgetItem*> allItems(QTreeWidget* view)
{
    std::vector<QTreeWidgetItem*> out;
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        flatten(view->topLevelItem(i), out);
    return out;
}

Variant defaultItemOf(M& m, TScriptPart* part, int index)
{
    Kind k;
    QObject* o = liveControl(part->OwnerComponent(), k);
    if (dynamic_cast<TStrings*>(part)) {
        if (part->Path() == u"SubItems") {
            auto* view = qobject_cast<QTreeWidget*>(o);
            QTreeWidgetItem* item = view ? view->topLevelItem(part->Index()) : nullptr;
            const QStringList texts = item ? subItemTexts(item) : QStringList();
            if (index < 0 || index >= texts.size())
                listIndexError(index);
            return Variant(texts[index]);
        }
        return Variant(formcontrols::StringsGet(o, k, part->Path(), index));
    }
    if (dynamic_cast<TListItems*>(part) || dynamic_cast<TTreeNodes*>(part)) {
        const std::vector<QTreeWidgetItem*> items = allItems(viewTarget(m, part->OwnerComponent()).view);
        if (index < 0 || index >= int(items.size()))
            listIndexError(index);
        return ObjectToVariant(ViewItemOf(part->OwnerComponent(), items[size_t(index)]));
    }
    if (itemClassOf(part->ClassType()))
        return ObjectToVariant(collectionItem({part, o, k}, index));
    m.RuntimeError(QStringLiteral("Property '%1' has no default property").arg(part->Path()));
}

void putDefaultItem(M& m, TScriptPart* part, int index, const Variant& value)
{
    Kind k;
    QObject* o = liveControl(part->OwnerComponent(), k);
    if (!dynamic_cast<TStrings*>(part) || part->Path() == u"SubItems")
        m.RuntimeError(QStringLiteral("Property '%1' cannot be written").arg(part->Path()));
    formcontrols::StringsPut(o, k, part->Path(), index, VariantToString(value));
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
    const std::vector<QTreeWidgetItem*> items = allItems(t.view);
    if (index < 0 || index >= int(items.size()))
        listIndexError(index);
    m.ReturnOutputArg(ObjectToVariant(ViewItemOf(t.owner, items[size_t(index)])));
}

QTreeWidgetItem* newItem(QTreeWidget* view, const QString& text)
{
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    if (view->property("vornCheckboxes").toBool())
        item->setCheckState(0, Qt::Unchecked);
    return item;
}

void listItemsAdd(void*, M& m)
{
    const ViewTarget t = itemsTarget(m);
    QTreeWidgetItem* item = newItem(t.view, QString());
    t.view->addTopLevelItem(item);
    m.ReturnOutputArg(ObjectToVariant(ViewItemOf(t.ownerAfter(), item)));
}

void itemsClear(void*, M& m)
{
    const ViewTarget t = itemsTarget(m);
    const std::vector<QTreeWidgetItem*> items = allItems(t.view);
    t.view->clear();
    forgetItems(t.ownerAfter(), items);
    // Sub-item lists are found by position.
    if (TControlParts* parts = PartsOf(t.ownerAfter()))
        parts->RemoveAll(QStringLiteral("SubItems#"));
}

void listItemsDelete(void*, M& m)
{
    const ViewTarget t = itemsTarget(m);
    const int index = m.GetInputArgAsInteger(0);
    if (index < 0 || index >= t.view->topLevelItemCount())
        listIndexError(index);
    deleteItem(t.owner, t.view->topLevelItem(index));
}

// A node argument: nil, or a node of this view.
QTreeWidgetItem* nodeArg(M& m, const ViewTarget& t, int index)
{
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
    QTreeWidgetItem* sibling = nodeArg(m, t, 0);
    QTreeWidgetItem* item = newItem(t.view, m.GetInputArgAsString(1));
    if (sibling && sibling->parent())
        sibling->parent()->addChild(item);
    else
        t.view->addTopLevelItem(item);
    m.ReturnOutputArg(ObjectToVariant(ViewItemOf(t.ownerAfter(), item)));
}

void treeNodesAddChild(void*, M& m)
{
    const ViewTarget t = itemsTarget(m);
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
        int level = 0;
        for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
            ++level;
        out = Variant(int32_t(level));
    } else if (is(name, "HasChildren"))
        out = Variant(item->childCount() > 0 || item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator);
    else if (is(name, "Parent"))
        out = ObjectToVariant(ViewItemOf(wrapper->View(), item->parent()));
    else if (is(name, "SubItems")) {
        const int index = view->indexOfTopLevelItem(item);
        TScriptPart* part = partOf(wrapper->View(), TStrings::StaticClass(), QStringLiteral("SubItems"), index);
        out = indexesGiven(m) == 1 ? defaultItemOf(m, part, m.GetArrayIndexAsInteger(0)) : ObjectToVariant(part);
    } else
        m.RuntimeError(QStringLiteral("Unknown property: '%1'").arg(name));
    m.ReturnOutputArg(out);
}

void itemSet(void*, M& m)
{
    auto* wrapper = self<TViewItem>(m);
    QTreeWidgetItem* item = wrapper->Item();
    const QString name = m.CurrentPropertyName();
    const Variant v = m.GetInputArg(0);
    if (is(name, "Caption") || is(name, "Text"))
        item->setText(0, VariantToString(v));
    else if (is(name, "Checked"))
        item->setCheckState(0, VariantToBoolean(v) ? Qt::Checked : Qt::Unchecked);
    else if (is(name, "Selected")) {
        item->setSelected(VariantToBoolean(v));
        if (VariantToBoolean(v))
            item->treeWidget()->setCurrentItem(item);
    } else if (is(name, "ImageIndex")) {
        const int index = VariantToInteger(v);
        item->setData(0, Qt::UserRole + 1, index);
        const bool tree = dynamic_cast<TTreeNode*>(wrapper) != nullptr;
        item->setIcon(0, viewImage(wrapper, tree ? "Images" : "SmallImages", index));
    } else if (is(name, "Expanded"))
        item->setExpanded(VariantToBoolean(v));
    else if (is(name, "HasChildren"))
        item->setChildIndicatorPolicy(VariantToBoolean(v) ? QTreeWidgetItem::ShowIndicator
                                                          : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    else
        m.RuntimeError(QStringLiteral("Unknown property: '%1'").arg(name));
}

void nodeItem(void*, M& m)
{
    QTreeWidgetItem* item = self<TTreeNode>(m)->Item();
    const int index = m.GetArrayIndexAsInteger(0);
    if (index < 0 || index >= item->childCount())
        listIndexError(index);
    m.ReturnOutputArg(ObjectToVariant(ViewItemOf(self<TTreeNode>(m)->View(), item->child(index))));
}

void expandAll(QTreeWidgetItem* item, bool expand)
{
    item->setExpanded(expand);
    for (int i = 0; i < item->childCount(); ++i)
        expandAll(item->child(i), expand);
}

void nodeExpand(void*, M& m)
{
    QTreeWidgetItem* item = self<TTreeNode>(m)->Item();
    if (m.GetInputArgAsBoolean(0))
        expandAll(item, true);
    else
        item->setExpanded(true);
}

void nodeCollapse(void*, M& m)
{
    QTreeWidgetItem* item = self<TTreeNode>(m)->Item();
    if (m.GetInputArgAsBoolean(0))
        expandAll(item, false);
    else
        item->setExpanded(false);
}

void itemDelete(void*, M& m)
{
    auto* wrapper = self<TViewItem>(m);
    deleteItem(wrapper->View(), wrapper->Item());   // frees the wrapper as well
}

void viewSelected(void*, M& m)
{
    auto* owner = dynamic_cast<TComponent*>(m.CurrentObject());
    const ViewTarget t = viewTarget(m, owner);
    // A tree's current node; a list's first selected item.
    QTreeWidgetItem* item = t.view->currentItem();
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
    auto* owner = dynamic_cast<TComponent*>(m.CurrentObject());
    const ViewTarget t = viewTarget(m, owner);
    TObject* object = m.GetInputArgAsObject(0);
    auto* wrapper = dynamic_cast<TViewItem*>(object);
    if (object && (!wrapper || wrapper->View() != owner))
        m.RuntimeError(QStringLiteral("Invalid tree node"));
    if (wrapper) {
        // Once: a handler of the change may free the view.
        QTreeWidgetItem* item = wrapper->Item();
        t.view->setCurrentItem(item);
        item->setSelected(true);
    } else {
        t.view->clearSelection();
        t.view->setCurrentItem(nullptr);
    }
}

// --- Grids

void gridCells(void*, M& m)
{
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
    auto* form = dynamic_cast<TScriptForm*>(owner->Owner());
    m.ReturnOutputArg(Variant(formcontrols::ExecuteDialog(o, formcontrols::KindOf(o), form ? form->Window() : nullptr)));
}

void findDialogClose(void*, M& m) { formcontrols::CloseFindDialog(ControlObjectOf(m.CurrentObject())); }

// --- Canvas

TCanvas* canvas(M& m) { return self<TCanvas>(m); }

void canvasPart(void*, M& m) { m.ReturnOutputArg(ObjectToVariant(canvas(m)->Part(m.CurrentPropertyName()))); }

QRect rectOf(M& m, int index)
{
    auto* r = dynamic_cast<TCellRect*>(m.GetInputArgAsObject(index));
    if (!r)
        m.RuntimeError(QStringLiteral("Rectangle expected"));
    return QRect(QPoint(r->Left, r->Top), QPoint(r->Right - 1, r->Bottom - 1));
}

QRect boundsOf(M& m, int first)
{
    return QRect(QPoint(m.GetInputArgAsInteger(first), m.GetInputArgAsInteger(first + 1)),
                 QPoint(m.GetInputArgAsInteger(first + 2) - 1, m.GetInputArgAsInteger(first + 3) - 1));
}

void canvasMoveTo(void*, M& m) { canvas(m)->penPos = QPoint(m.GetInputArgAsInteger(0), m.GetInputArgAsInteger(1)); }

void canvasLineTo(void*, M& m)
{
    TCanvas* c = canvas(m);
    const QPoint to(m.GetInputArgAsInteger(0), m.GetInputArgAsInteger(1));
    c->Use(false, true).drawLine(c->penPos, to);
    c->penPos = to;
}

void canvasRectangle(void*, M& m) { canvas(m)->Use(true, true).drawRect(boundsOf(m, 0).adjusted(0, 0, -1, -1)); }

void canvasEllipse(void*, M& m) { canvas(m)->Use(true, true).drawEllipse(boundsOf(m, 0).adjusted(0, 0, -1, -1)); }

void canvasFillRect(void*, M& m)
{
    TCanvas* c = canvas(m);
    c->Use(true, false).fillRect(rectOf(m, 0), QBrush(c->brushColor, formwidgets::BrushStyleOf(c->brushStyle)));
}

void drawText(TCanvas* c, const QRect* clip, const QPoint& at, const QString& text)
{
    QPainter& p = c->Use(false, false);
    p.save();
    if (clip)
        p.setClipRect(*clip);
    const QFontMetrics metrics(c->font);
    // The brush fills the text's cell, as an opaque text background.
    if (c->brushStyle == 0)
        p.fillRect(QRect(at, QSize(metrics.horizontalAdvance(text), metrics.height())), c->brushColor);
    p.setPen(c->fontColor);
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
    BeginDrag(dynamic_cast<TComponent*>(m.CurrentObject()), m.InputArgCount() > 0 ? m.GetInputArgAsBoolean(0) : true);
}

void controlEndDrag(void*, M& m) { EndDrag(dynamic_cast<TComponent*>(m.CurrentObject()), m.GetInputArgAsBoolean(0)); }

void controlDragging(void*, M& m) { m.ReturnOutputArg(Variant(Dragging(dynamic_cast<TComponent*>(m.CurrentObject())))); }

} // namespace

void RegisterScriptParts(TatCustomScripter* scripter)
{
    auto proc = [scripter](TMachineProc::CodeFn fn) { return TMachineProc{fn, scripter}; };
    const TMachineProc none{};
    auto indexed = [&](TatClass* c, const char* name, TMachineProc get, TMachineProc set, int indexes, bool isDefault) {
        TatProperty* p = c->DefineProp(QLatin1String(name), tkVariant, get, set, nullptr, false, indexes);
        if (isDefault)
            c->SetDefaultProperty(p);
    };

    // Parts whose properties are the table's: their names from every class.
    for (const PartClass& pc : kPartClasses) {
        TatClass* c = scripter->DefineClass(pc.cls());
        const TClass item = itemClassOf(pc.cls());
        TatClass* target = item ? scripter->DefineClass(item) : c;
        for (int k = 0; k < int(Kind::None); ++k)
            for (const QString& name : formcontrols::ScriptPartPropertyNames(Kind(k), QLatin1String(pc.part)))
                if (pc.cls() != TStrings::StaticClass())
                    target->DefineProp(name, tkVariant, proc(&getPartProperty), proc(&setPartProperty));
        if (item) {
            // An item's place in its collection.
            target->DefineProp(QStringLiteral("Index"), tkInteger, proc(&partIndex), none);
            c->DefineProp(QStringLiteral("Count"), tkInteger, proc(&collectionCount), none);
            TatProperty* items = c->DefineProp(QStringLiteral("Items"), tkClass, proc(&collectionItems), none, item, false, 1);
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

    TatClass* strings = scripter->DefineClass(TStrings::StaticClass());
    strings->DefineProp(QStringLiteral("Count"), tkInteger, proc(&stringsCount), none);
    indexed(strings, "Strings", proc(&stringsGet), proc(&stringsPut), 1, true);
    strings->DefineProp(QStringLiteral("Text"), tkVariant, proc(&stringsGetText), proc(&stringsSetText));
    strings->DefineMethod(QStringLiteral("Add"), 1, tkInteger, nullptr, proc(&stringsAdd));
    strings->DefineMethod(QStringLiteral("Insert"), 2, tkNone, nullptr, proc(&stringsInsert));
    strings->DefineMethod(QStringLiteral("Delete"), 1, tkNone, nullptr, proc(&stringsDelete));
    strings->DefineMethod(QStringLiteral("Clear"), 0, tkNone, nullptr, proc(&stringsClear));
    strings->DefineMethod(QStringLiteral("IndexOf"), 1, tkInteger, nullptr, proc(&stringsIndexOf));
    for (TatClass* items : {strings, scripter->DefineClass(TListItems::StaticClass()), scripter->DefineClass(TTreeNodes::StaticClass())}) {
        items->DefineMethod(QStringLiteral("BeginUpdate"), 0, tkNone, nullptr, proc(&beginUpdate));
        items->DefineMethod(QStringLiteral("EndUpdate"), 0, tkNone, nullptr, proc(&endUpdate));
    }

    TatClass* listItem = scripter->DefineClass(TListItem::StaticClass());
    for (const char* name : {"Caption", "Checked", "Selected", "ImageIndex"})
        listItem->DefineProp(QLatin1String(name), tkVariant, proc(&itemGet), proc(&itemSet));
    listItem->DefineProp(QStringLiteral("Index"), tkInteger, proc(&itemGet), none);
    listItem->DefineProp(QStringLiteral("SubItems"), tkClass, proc(&itemGet), none, TStrings::StaticClass());
    listItem->DefineMethod(QStringLiteral("Delete"), 0, tkNone, nullptr, proc(&itemDelete));
    TatClass* listItems = scripter->DefineClass(TListItems::StaticClass());
    listItems->DefineProp(QStringLiteral("Count"), tkInteger, proc(&itemsCount), none);
    listItems->SetDefaultProperty(
        listItems->DefineProp(QStringLiteral("Item"), tkClass, proc(&itemsItem), none, TListItem::StaticClass(), false, 1));
    listItems->DefineMethod(QStringLiteral("Add"), 0, tkClass, TListItem::StaticClass(), proc(&listItemsAdd));
    listItems->DefineMethod(QStringLiteral("Clear"), 0, tkNone, nullptr, proc(&itemsClear));
    listItems->DefineMethod(QStringLiteral("Delete"), 1, tkNone, nullptr, proc(&listItemsDelete));

    TatClass* node = scripter->DefineClass(TTreeNode::StaticClass());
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
    TatClass* nodes = scripter->DefineClass(TTreeNodes::StaticClass());
    nodes->DefineProp(QStringLiteral("Count"), tkInteger, proc(&itemsCount), none);
    nodes->SetDefaultProperty(
        nodes->DefineProp(QStringLiteral("Item"), tkClass, proc(&itemsItem), none, TTreeNode::StaticClass(), false, 1));
    nodes->DefineMethod(QStringLiteral("Add"), 2, tkClass, TTreeNode::StaticClass(), proc(&treeNodesAdd));
    nodes->DefineMethod(QStringLiteral("AddChild"), 2, tkClass, TTreeNode::StaticClass(), proc(&treeNodesAddChild));
    nodes->DefineMethod(QStringLiteral("Clear"), 0, tkNone, nullptr, proc(&itemsClear));

    TatClass* rect = scripter->DefineClass(TCellRect::StaticClass());
    for (const char* name : {"Left", "Top", "Right", "Bottom"})
        rect->DefineProp(QLatin1String(name), tkInteger, proc(&rectGet), none);

    TatClass* point = scripter->DefineClass(TMousePoint::StaticClass());
    for (const char* name : {"X", "Y"})
        point->DefineProp(QLatin1String(name), tkInteger, proc(&pointGet), none);

    TatClass* c = scripter->DefineClass(TCanvas::StaticClass());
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
    for (const QString& part : formcontrols::ScriptPartNames(kind))
        if (TClass cls = partClassOf(part))
            entry->DefineProp(part, tkClass, proc(&getPart), cls == TStrings::StaticClass() ? proc(&setPart) : none, cls);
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
        entry->DefineProp(QStringLiteral("Canvas"), tkClass, proc(&getPart), none, TCanvas::StaticClass());
        entry->DefineMethod(QStringLiteral("Invalidate"), 0, tkNone, nullptr, proc(&controlRepaint));
        entry->DefineMethod(QStringLiteral("Repaint"), 0, tkNone, nullptr, proc(&controlRepaint));
    };
    switch (kind) {
    case Kind::ListView:
        canvasMembers();
        entry->DefineProp(QStringLiteral("Items"), tkClass, proc(&getPart), none, TListItems::StaticClass());
        entry->DefineProp(QStringLiteral("Selected"), tkClass, proc(&viewSelected), proc(&viewSetSelected), TListItem::StaticClass());
        break;
    case Kind::TreeView:
        canvasMembers();
        entry->DefineProp(QStringLiteral("Items"), tkClass, proc(&getPart), none, TTreeNodes::StaticClass());
        entry->DefineProp(QStringLiteral("Selected"), tkClass, proc(&viewSelected), proc(&viewSetSelected), TTreeNode::StaticClass());
        break;
    case Kind::StringGrid: case Kind::DrawGrid:
        if (kind == Kind::StringGrid)
            entry->DefineProp(QStringLiteral("Cells"), tkVariant, proc(&gridCells), proc(&gridSetCells), nullptr, false, 2);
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
