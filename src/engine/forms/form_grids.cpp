// String and draw grids: cells, fixed rows and columns, options, sizes.
#include "engine/forms/form_controls_internal.h"
#include "engine/values.h"

#include <QHeaderView>
#include <QTableWidget>
#include <algorithm>
#include <vector>

namespace formcontrols {

// ---------------------------------------------------------------------------
// Grids: cells are the table's items, the fixed rows and columns its first
// ones, painted in the fixed colour and not selectable or editable.

QTableWidget* gridOf(QObject* o) { return as<QTableWidget>(o); }
const QTableWidget* gridOf(const QObject* o) { return as<QTableWidget>(o); }

// The table keeps a slot for every cell: the product of the counts is
// bounded, not each count alone (65535 by 65535 overflows the table's own
// arithmetic; 10000 by 8192 takes most of a minute).
constexpr qint64 kGridMaxCells = 4'000'000;

void checkGridCells(const char* property, qint64 count, qint64 others, const char* what)
{
    if (count * others > kGridMaxCells)
        throw EInvalidOperation(QStringLiteral("%1 %2 with %3 %4 is more than %5 cells")
                                    .arg(QLatin1String(property)).arg(count).arg(others).arg(QLatin1String(what))
                                    .arg(kGridMaxCells));
}

void applyGridOptions(QTableWidget* g)
{
    const int options = storedInt(g, "vornOptions", kGridDefaultOptions);
    auto on = [&](const char* name) {
        for (size_t i = 0; i < std::size(kGridOptions); ++i)
            if (qstrcmp(kGridOptions[i], name) == 0)
                return (options & (1 << i)) != 0;
        return false;
    };
    g->setShowGrid(on("goVertLine") || on("goHorzLine"));
    g->setSelectionBehavior(on("goRowSelect") ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    g->setSelectionMode(on("goRangeSelect") && !on("goRowSelect") ? QAbstractItemView::ContiguousSelection
                                                                  : QAbstractItemView::SingleSelection);
    QAbstractItemView::EditTriggers triggers = QAbstractItemView::NoEditTriggers;
    if (on("goEditing") && !on("goRowSelect"))
        triggers = on("goAlwaysShowEditor") ? QAbstractItemView::AllEditTriggers
                                            : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                                  | QAbstractItemView::AnyKeyPressed;
    g->setEditTriggers(triggers);
    g->setTabKeyNavigation(on("goTabs"));
    if (auto* grid = dynamic_cast<formwidgets::Grid*>(g)) {
        grid->colSizing = on("goColSizing");
        grid->rowSizing = on("goRowSizing");
        grid->refreshFixed();
    }
}

// The fixed cells shown again after their counts, sizes or looks changed.
void refreshFixed(QObject* o)
{
    if (auto* grid = dynamic_cast<formwidgets::Grid*>(o))
        grid->refreshFixed();
}

void setDefaultSectionSize(QObject* o, bool columns, const Variant& v)
{
    const int size = coordinate(v);
    if (size < 0)
        invalidValue();
    QTableWidget* g = gridOf(o);
    if (auto* grid = dynamic_cast<formwidgets::Grid*>(o))
        grid->setDefaultSize(columns, size);
    else
        (columns ? g->horizontalHeader() : g->verticalHeader())->setDefaultSectionSize(size);
    for (int i = 0, n = columns ? g->columnCount() : g->rowCount(); i < n; ++i) {
        if (columns)
            g->setColumnWidth(i, size);
        else
            g->setRowHeight(i, size);
    }
    refreshFixed(o);
}

// The current cell stays out of the fixed ones.
void keepCurrentCell(QTableWidget* g)
{
    const int fixedCols = storedInt(g, "vornFixedCols", 1), fixedRows = storedInt(g, "vornFixedRows", 1);
    if (g->columnCount() <= fixedCols || g->rowCount() <= fixedRows)
        return;
    if (g->currentColumn() < fixedCols || g->currentRow() < fixedRows) {
        const bool blocked = g->blockSignals(true);
        g->setCurrentCell(std::max(g->currentRow(), fixedRows), std::max(g->currentColumn(), fixedCols));
        g->blockSignals(blocked);
    }
}

namespace {

QString cellText(const QTableWidget* g, int col, int row)
{
    const QTableWidgetItem* item = g->item(row, col);
    return item ? item->text() : QString();
}

void setCellText(QTableWidget* g, int col, int row, const QString& text)
{
    if (QTableWidgetItem* item = g->item(row, col))
        item->setText(text);
    else
        g->setItem(row, col, new QTableWidgetItem(text));
}

} // namespace

void checkCell(const QTableWidget* g, int col, int row)
{
    if (col < 0 || row < 0 || col >= g->columnCount() || row >= g->rowCount())
        throw EListError(QStringLiteral("Grid index out of range"));
}

// Widths and heights, as a list or one by index.
Variant sectionSizes(const QTableWidget* g, bool columns, int item)
{
    const int count = columns ? g->columnCount() : g->rowCount();
    if (item >= 0) {
        if (item >= count)
            throw EListError(QStringLiteral("Grid index out of range"));
        return Variant(int32_t(columns ? g->columnWidth(item) : g->rowHeight(item)));
    }
    std::vector<Variant> sizes;
    for (int i = 0; i < count; ++i)
        sizes.emplace_back(int32_t(columns ? g->columnWidth(i) : g->rowHeight(i)));
    return Variant::arrayOf(std::move(sizes));
}

void setSectionSizes(QTableWidget* g, bool columns, const Variant& v, int item)
{
    const int count = columns ? g->columnCount() : g->rowCount();
    auto set = [&](int i, int size) {
        if (size < 0 || size > MaxCoordinate)
            invalidValue();
        if (columns)
            g->setColumnWidth(i, size);
        else
            g->setRowHeight(i, size);
    };
    if (item >= 0) {
        if (item >= count)
            throw EListError(QStringLiteral("Grid index out of range"));
        set(item, VariantToInteger(v));
        return;
    }
    const QStringList sizes = textsOf(v);
    for (int i = 0; i < std::min(int(sizes.size()), count); ++i)
        set(i, sizes[i].toInt());
}

QString GridCell(const QObject* o, int col, int row)
{
    checkCell(gridOf(o), col, row);
    return cellText(gridOf(o), col, row);
}

void SetGridCell(QObject* o, int col, int row, const QString& text)
{
    checkCell(gridOf(o), col, row);
    setCellText(gridOf(o), col, row, text);
}

} // namespace formcontrols
