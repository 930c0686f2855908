// The one check native code of the form layer makes after anything that
// can run a script's handler: whether what it held is still there (see
// form_life.h).
#include "engine/forms/form_life.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtti/object.h"

#include <QTreeWidget>
#include <QWidget>
#include <algorithm>

namespace formlife {

namespace {
QModelIndex indexOf(QTreeWidgetItem* item)
{
    QTreeWidget* view = item ? item->treeWidget() : nullptr;
    return view ? view->indexFromItem(item) : QModelIndex();
}
} // namespace

Held& Held::hold(const TObject* object)
{
    // An object not yet in the registry of live objects enters it here.
    if (object)
        FObjects.emplace_back(object, (object->address(), rtti::live::serial(object)));
    return *this;
}

Held& Held::hold(QObject* object)
{
    if (object)
        FQtObjects.emplace_back(object);
    return *this;
}

Held& Held::hold(QTreeWidgetItem* item)
{
    if (const QModelIndex index = indexOf(item); index.isValid())
        FItems.emplace_back(index);
    return *this;
}

bool Held::intact() const
{
    return std::all_of(FObjects.begin(), FObjects.end(),
                       [](const auto& o) { return o.second != 0 && rtti::live::serial(o.first) == o.second; })
           && std::all_of(FQtObjects.begin(), FQtObjects.end(), [](const QPointer<QObject>& o) { return !o.isNull(); })
           && std::all_of(FItems.begin(), FItems.end(), [](const QPersistentModelIndex& i) { return i.isValid(); });
}

namespace {
constexpr const char* kItemsChanging = "vornItemsChanging";
} // namespace

int& HandlersRunning()
{
    static int running = 0;
    return running;
}

namespace {
// The widgets of the forms and controls being freed, one for each Freeing.
std::vector<QPointer<QObject>>& freedObjects()
{
    static std::vector<QPointer<QObject>> objects;
    return objects;
}
int teardownDepth = 0;
} // namespace

Freeing::Freeing(QObject* widget) : FObject(widget)
{
    if (FObject)
        freedObjects().push_back(FObject);
}

Freeing::~Freeing()
{
    auto& objects = freedObjects();
    // The last entry of the object is this Freeing's; one gone meanwhile
    // holds nothing off any more.
    if (FObject)
        for (auto at = objects.rbegin(); at != objects.rend(); ++at)
            if (at->data() == FObject.data()) {
                objects.erase(std::next(at).base());
                break;
            }
    std::erase_if(objects, [](const QPointer<QObject>& o) { return o.isNull(); });
}

bool Freeing::Holds(const QObject* object)
{
    if (teardownDepth > 0)
        return true;
    // (A timer, an action ... lies in the widget it is the child of.)
    for (const QObject* o = object; o && !freedObjects().empty(); o = o->parent())
        for (const QPointer<QObject>& freed : freedObjects())
            if (freed.data() == o)
                return true;
    return false;
}

Teardown::Teardown()
{
    ++teardownDepth;
}

Teardown::~Teardown()
{
    --teardownDepth;
}

void ItemsChange::Refuse(QObject* widget)
{
    // The number of handlers running when the change began, plus one.
    const QVariant began = widget ? widget->property(kItemsChanging) : QVariant();
    if (began.isValid() && began.toInt() != HandlersRunning() + 1)
        throw EInvalidOperation(QStringLiteral("Items cannot be added, moved or deleted while they change"));
}

ItemsChange::ItemsChange(QObject* widget, bool steady) : FWidget(widget)
{
    if (!widget)
        return;
    if (!steady)
        Refuse(widget);
    if (!widget->property(kItemsChanging).isValid()) {
        widget->setProperty(kItemsChanging, HandlersRunning() + 1);
        FFirst = true;
    }
}

ItemsChange::~ItemsChange()
{
    if (FFirst && FWidget)
        FWidget->setProperty(kItemsChanging, QVariant());
}

namespace {
// The windows Qt paints (or lays out) now, asking handlers to draw.
std::vector<QPointer<QWidget>>& paintedWindows()
{
    static std::vector<QPointer<QWidget>> windows;
    return windows;
}
} // namespace

Painting::Painting(QObject* widget)
{
    if (auto* w = qobject_cast<QWidget*>(widget)) {
        paintedWindows().emplace_back(w->window());
        FOn = true;
    }
}

Painting::~Painting()
{
    if (FOn)
        paintedWindows().pop_back();
}

bool Painting::Under(const QObject* control)
{
    const auto* w = qobject_cast<const QWidget*>(control);
    if (!w)
        return false;
    const QWidget* window = w->window();
    for (const QPointer<QWidget>& painted : paintedWindows())
        if (painted && painted == window)
            return true;
    return false;
}

void Painting::Refuse(const QObject* control)
{
    if (Under(control))
        throw EInvalidOperation(QStringLiteral("Controls cannot be placed, restyled or restacked while they are painted"));
}

HeldItem::HeldItem(QTreeWidgetItem* item) : FView(item ? item->treeWidget() : nullptr), FIndex(indexOf(item)) {}

QTreeWidgetItem* HeldItem::get() const
{
    auto* view = qobject_cast<QTreeWidget*>(FView.data());
    return view && FIndex.isValid() ? view->itemFromIndex(FIndex) : nullptr;
}

} // namespace formlife
