// The events of items: a list or tree view's items selected, edited,
// compared while the script sorts them and deleted, a list view's columns
// clicked, a virtual list box's items asked for, and a grid's cells chosen
// and edited.
#include "engine/forms/form_life.h"
#include "engine/forms/form_widgets.h"
#include "engine/forms/script_form_internal.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QTreeWidget>

namespace scriptform {

namespace {

// A grid's cell chosen, its text given to the editor and taken from it.
void bindGridCell(const EventBinding& b)
{
    const Fire& fire = b.fire;
    QObject* control = b.control;
    switch (b.def->args) {
    case Args::SelectCell:
        dynamic_cast<formwidgets::GridDelegate*>(static_cast<QTableWidget*>(control)->itemDelegate())->selectCell =
            [fire](int col, int row) {
                Variant can(true);
                return asked(fire, {TVarRec(int32_t(col)), TVarRec(int32_t(row)), TVarRec(&can)}, can);
            };
        return;
    case Args::SetEditText:
        dynamic_cast<formwidgets::GridDelegate*>(static_cast<QTableWidget*>(control)->itemDelegate())->setEditText =
            [fire](int col, int row, const QString& text) {
                std::vector<TVarRec> args = {TVarRec(int32_t(col)), TVarRec(int32_t(row)), TVarRec(text)};
                fire(args);
            };
        return;
    case Args::GetEditText:
        dynamic_cast<formwidgets::GridDelegate*>(static_cast<QTableWidget*>(control)->itemDelegate())->getEditText =
            [fire](int col, int row, QString& text) {
                Variant value(text);
                std::vector<TVarRec> args = {TVarRec(int32_t(col)), TVarRec(int32_t(row)), TVarRec(&value)};
                fire(args);
                text = VariantToString(value);
            };
        return;
    default:
        return;
    }
}

// A virtual list box's items: the text of one, the index of a text.
void bindListData(const EventBinding& b)
{
    const Fire& fire = b.fire;
    const EventDef* def = b.def;
    const std::shared_ptr<TScriptForm::HandlerState>& state = b.state;
    auto* list = static_cast<formwidgets::ListBox*>(b.widget);
    if (def->args == Args::Data) {
        list->data = [fire](int index, QString& text) {
            Variant value{text};
            std::vector<TVarRec> args = {TVarRec(int32_t(index)), TVarRec(&value)};
            fire(args);
            text = VariantToString(value);
        };
        list->viewport()->update();
    } else {
        list->dataFind = [fire, state](const QString& text) {
            std::vector<TVarRec> args = {TVarRec(text)};
            fire(args);
            return state->result.isEmpty() ? -1 : VariantToInteger(state->result);
        };
    }
}

// Each item whose selection changed: those left first, then those chosen.
void bindSelectItem(const EventBinding& b)
{
    const Fire& fire = b.fire;
    QObject* control = b.control;
    const auto& itemOf = b.itemOf;
    auto* view = static_cast<QTreeWidget*>(control);
    // The selection as it was, each item held: one deleted since is no
    // longer in it.
    auto selected = std::make_shared<std::vector<formlife::HeldItem>>();
    for (QTreeWidgetItem* item : view->selectedItems())
        selected->emplace_back(item);
    QObject::connect(view, &QTreeWidget::itemSelectionChanged, view, [fire, view, itemOf, selected] {
        const QList<QTreeWidgetItem*> now = view->selectedItems();
        QList<QTreeWidgetItem*> before;
        for (const formlife::HeldItem& item : *selected)
            if (item)
                before.push_back(item.get());
        std::vector<std::pair<formlife::HeldItem, bool>> changes;
        for (QTreeWidgetItem* item : before)
            if (!now.contains(item) && view->indexOfTopLevelItem(item) >= 0)
                changes.emplace_back(formlife::HeldItem(item), false);
        for (QTreeWidgetItem* item : now)
            if (!before.contains(item))
                changes.emplace_back(formlife::HeldItem(item), true);
        selected->clear();
        for (QTreeWidgetItem* item : now)
            selected->emplace_back(item);
        // The handlers may delete items or free the view: each item is
        // told while it is there.
        for (const auto& [item, chosen] : changes)
            if (item) {
                std::vector<TVarRec> args = {TVarRec(itemOf(item.get())), TVarRec(chosen)};
                fire(args);
            }
    });
}

} // namespace

void BindItemEvent(const EventBinding& b)
{
    const Fire& fire = b.fire;
    QObject* control = b.control;
    const std::shared_ptr<EventSlots::Routine>& slot = b.slot;
    const auto& itemOf = b.itemOf;
    const auto& collectionItem = b.collectionItem;
    switch (b.def->args) {
    case Args::SelectCell: case Args::SetEditText: case Args::GetEditText:
        bindGridCell(b);
        return;
    case Args::Data: case Args::DataFind:
        bindListData(b);
        return;
    case Args::SelectItem:
        bindSelectItem(b);
        return;
    case Args::ColumnClick: {
        auto* view = static_cast<QTreeWidget*>(control);
        QObject::connect(view->header(), &QHeaderView::sectionClicked, view, [fire, collectionItem](int column) {
            std::vector<TVarRec> args = {TVarRec(collectionItem(QStringLiteral("Columns"), column))};
            fire(args);
        });
        return;
    }
    case Args::Edited: {
        auto* view = static_cast<QTreeWidget*>(control);
        dynamic_cast<formwidgets::ItemTextDelegate*>(view->itemDelegate())->edited =
            [fire, view, itemOf](const QModelIndex& index, QString& text) {
                Variant value(text);
                std::vector<TVarRec> args = {TVarRec(itemOf(view->itemFromIndex(index))), TVarRec(&value)};
                fire(args);
                text = VariantToString(value);
            };
        return;
    }
    case Args::Compare:
        // The order of two items while the script sorts them; none while no
        // routine is bound (they go by their text then).
        static_cast<formwidgets::ViewWidget*>(control)->compare =
            [fire, slot, itemOf](QTreeWidgetItem* a, QTreeWidgetItem* b, int data, int& order) {
                if (slot->name.isEmpty())
                    return false;
                Variant compare(int32_t(0));
                std::vector<TVarRec> args = {TVarRec(itemOf(a)), TVarRec(itemOf(b)),
                                             TVarRec(int32_t(data)), TVarRec(&compare)};
                fire(args);
                order = VariantToInteger(compare);
                return true;
            };
        return;
    case Args::Deletion:
        static_cast<formwidgets::ViewWidget*>(control)->deletion = [fire, itemOf](QTreeWidgetItem* item) {
            std::vector<TVarRec> args = {TVarRec(itemOf(item))};
            fire(args);
        };
        return;
    default:
        return;
    }
}

} // namespace scriptform
