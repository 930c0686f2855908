/*
 * Shows one class's mapping as a sorted, read-only grid. Present() looks itemClass up in the
 * global registry, fills the grid and brings the window up; the menu command then copies the name
 * in the current row. The mapping found is held in a member, so it stays available after the call.
 */
#include "ide/class_mapping_window.h"
#include "domain/class_mapping_helpers.h"
#include "ide/tool_window_support.h"
#include <QAction>
#include <QCollator>
#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

TformClassMapping::TformClassMapping(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setWindowTitle(QStringLiteral("Class Mapping"));
    resize(609, 751);
    setFont(QFont(QStringLiteral("Tahoma")));
    sgProperties = new QTableWidget(this);
    sgProperties->verticalHeader()->hide();
    sgProperties->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgProperties->setSelectionMode(QAbstractItemView::SingleSelection);
    sgProperties->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ide::ShowCutTextsInToolTips(sgProperties);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sgProperties);

    pmAction = ide::OneCommandMenu(sgProperties, QStringLiteral("Copy To Clipboard"), [this] { CopyToClipboard1Click(); });
    CopyToClipboard1 = pmAction->actions().first();
    ide::CloseOnEscape(this);
}

TformClassMapping::~TformClassMapping() = default;

void TformClassMapping::Present()
{
    // The lookup goes into a local first, so a failed one leaves the earlier mapping, title and
    // grid untouched.
    MappingRef found = GlobalAreaItemClassMappings().GetMapping(itemClass);
    if (!found)
        return;
    mapping = std::move(found);
    setWindowTitle(QStringLiteral("Class Mapping for ") + itemClass);

    // A sorted copy: the registry's own list keeps its order.
    std::vector<const TAreaItemPropertyMappingAccessor*> properties;
    // These are bare pointers into the mapping; the shared pointer stored above keeps the mapping
    // itself alive while they are used.
    for (const auto& p : mapping->Properties())
        properties.push_back(p.get());
    QCollator collator;  // the user's locale, case-sensitive
    collator.setCaseSensitivity(Qt::CaseSensitive);
    // Names that compare equal stay in the registry's order, since the sort is stable.
    std::stable_sort(properties.begin(), properties.end(),
                     [&collator](const auto* a, const auto* b) { return collator.compare(a->Name(), b->Name()) < 0; });

    sgProperties->clear();
    sgProperties->setColumnCount(3);
    sgProperties->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Mapped")});
    sgProperties->setColumnWidth(0, 300);
    sgProperties->setColumnWidth(1, 200);
    sgProperties->setColumnWidth(2, 100);
    // One row per property and an empty last row.
    sgProperties->setRowCount(static_cast<int>(properties.size()) + 1);
    for (int i = 0; i < static_cast<int>(properties.size()); ++i) {
        const TAreaItemPropertyMappingAccessor* p = properties[size_t(i)];
        sgProperties->setItem(i, 0, new QTableWidgetItem(p->Name()));
        sgProperties->setItem(i, 1, new QTableWidgetItem(p->DataType()));
        // A property without RTTI information gets an empty third cell.
        sgProperties->setItem(i, 2, new QTableWidgetItem(p->RTTIProperty() ? p->RTTIProperty()->name() : QString()));
    }
    // Row 0 exists even for a mapping without properties, thanks to the extra row.
    sgProperties->setCurrentCell(0, 0);
    ide::ShowToolWindow(this);
}

void TformClassMapping::CopyToClipboard1Click()
{
    // The last row has no items, so with it current, as with no current row, the text that gets
    // quoted is empty.
    const int row = sgProperties->currentRow();
    const QTableWidgetItem* cell = row < 0 ? nullptr : sgProperties->item(row, 0);
    ide::SetClipboardText(ide::ScriptQuoted(cell ? cell->text() : QString()));
}
