// The events of a tree's nodes: the current node changing and changed, a
// node expanding, expanded, collapsing and collapsed.
#include "engine/forms/form_life.h"
#include "engine/forms/form_widgets.h"
#include "engine/forms/script_form_internal.h"

#include <QTimer>
#include <QTreeWidget>
#include <utility>

namespace scriptform {

namespace {

// The node events of a tree view: OnChanging, OnExpanding and OnCollapsing
// ask before the change stands (Qt has made it when it tells: a refused
// one is undone without a signal), then OnChange, OnExpanded, OnCollapsed.
// While OnChanging runs the node left is the current one again (Selected),
// and the new one becomes current once it is allowed; when nodes go (Qt
// takes them out and the current one moves on) the change stands as Qt
// made it.
class TreeEvents : public QObject {
public:
    using NodeFire = std::function<void(QTreeWidgetItem*)>;
    using AskFire = std::function<bool(QTreeWidgetItem*)>;
    explicit TreeEvents(QTreeWidget* tree) : QObject(tree), FTree(tree), FCurrent(tree->currentItem())
    {
        QObject::connect(tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now, QTreeWidgetItem*) {
            // Qt names the nodes of a change as they were when it began:
            // the handlers of what it did meanwhile (the expansions of the
            // nodes above the new current one, as it scrolls to it) may
            // have deleted them. So neither is used: the node current now
            // is the tree's (a change that such handlers changed again was
            // told of by their change), the one before is the one last
            // told of.
            QTreeWidgetItem* current = FTree->currentItem();
            if (current != now)
                return;
            const formlife::HeldItem was = std::exchange(FCurrent, formlife::HeldItem(current));
            if (FBusy)
                return;
            // The handlers may delete the nodes (or free the tree). A node
            // deleted by OnChanging is not told of as the one made current
            // (its deletion told of a change of its own).
            const formlife::HeldItem next(current);
            auto* view = dynamic_cast<formwidgets::ViewWidget*>(FTree);
            const bool asked = changing && !(view && view->changing);
            if (asked) {
                makeCurrent(was.get());
                if (current && !next)
                    return;
            }
            if (changing && !changing(current)) {
                undo([&] { FTree->setCurrentItem(was.get()); });
                // The click that made the change selects its node after
                // this: the selection goes back once the click is done.
                const QPersistentModelIndex keep = was ? FTree->indexFromItem(was.get()) : QModelIndex();
                QTimer::singleShot(0, FTree, [this, keep] {
                    if (!keep.isValid())
                        return;
                    undo([&] {
                        FTree->selectionModel()->setCurrentIndex(keep, QItemSelectionModel::ClearAndSelect
                                                                            | QItemSelectionModel::Rows);
                    });
                });
                return;
            }
            // Allowed: the node becomes current, unless the handler chose
            // another one meanwhile.
            if (asked && next && FTree->currentItem() == was.get())
                makeCurrent(next.get());
            if (changed && (!current || next))
                changed(next.get());
        });
        QObject::connect(tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
            if (FBusy)
                return;
            const formlife::HeldItem node(item);
            if (expanding && !expanding(item)) {
                if (node)
                    undo([&] { node.get()->setExpanded(false); });
                return;
            }
            if (expanded && node)
                expanded(node.get());
        });
        QObject::connect(tree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
            if (FBusy)
                return;
            const formlife::HeldItem node(item);
            if (collapsing && !collapsing(item)) {
                if (node)
                    undo([&] { node.get()->setExpanded(true); });
                return;
            }
            if (collapsed && node)
                collapsed(node.get());
        });
    }
    AskFire changing, expanding, collapsing;
    NodeFire changed, expanded, collapsed;

private:
    // The node (none: nullptr) current, its selection left as it is.
    void makeCurrent(QTreeWidgetItem* item)
    {
        undo([&] {
            FTree->selectionModel()->setCurrentIndex(item ? FTree->indexFromItem(item) : QModelIndex(),
                                                     QItemSelectionModel::NoUpdate);
        });
    }
    void undo(const std::function<void()>& change)
    {
        FBusy = true;
        change();
        FBusy = false;
        FCurrent = formlife::HeldItem(FTree->currentItem());
    }
    QTreeWidget* FTree;
    // The node current when a change was last told of.
    formlife::HeldItem FCurrent;
    bool FBusy = false;
};

} // namespace

void BindTreeEvent(const EventBinding& b)
{
    const Fire& fire = b.fire;
    const QString& event = b.event;
    const auto& itemOf = b.itemOf;
    auto* tree = static_cast<QTreeWidget*>(b.control);
    TreeEvents* events = formwidgets::HelperOf<TreeEvents>(tree);
    if (!events)
        events = new TreeEvents(tree);
    auto node = [itemOf](QTreeWidgetItem* item) { return TVarRec(itemOf(item)); };
    if (b.def->args == Args::Node) {
        auto on = [fire, node](QTreeWidgetItem* item) {
            std::vector<TVarRec> args = {node(item)};
            fire(args);
        };
        (is(event, "OnChange") ? events->changed : is(event, "OnExpanded") ? events->expanded : events->collapsed) = on;
    } else {
        auto ask = [fire, node](QTreeWidgetItem* item) {
            Variant allowed(true);
            return asked(fire, {node(item), TVarRec(&allowed)}, allowed);
        };
        (is(event, "OnChanging") ? events->changing : is(event, "OnExpanding") ? events->expanding : events->collapsing) = ask;
    }
}

} // namespace scriptform
