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

// The table keeps a slot for every cell: the cells of a form's grids
// together are bounded, not each count alone (65535 by 65535 overflows the
// table's own arithmetic; forty grids of 2000 by 2000 take over a gigabyte).
// A count is bounded as well: the rows of a form keep a place each.
constexpr qint64 kFormMaxCells = 4'000'000;
constexpr int kGridMaxColumns = 100'000;
constexpr int kGridMaxRows = 1'000'000;

// While a form file is read, the cells of the form's grids are summed on
// its window as they change: a walk over the form for each count read is
// quadratic in the grids. Otherwise they are counted afresh.
constexpr const char* kCellsRead = "vornCellsRead";

namespace {

qint64 cellsOf(const QTableWidget* grid) { return qint64(grid->rowCount()) * grid->columnCount(); }

// The cells of the grids of the window but one.
qint64 cellsBeside(const QTableWidget* grid, const QWidget* window)
{
    qint64 cells = 0;
    if (window)
        for (const QTableWidget* other : window->findChildren<QTableWidget*>())
            if (other != grid && has(kGrids, KindOf(other)))
                cells += cellsOf(other);
    return cells;
}

void checkCells(const char* property, qint64 count, qint64 others, const char* what, qint64 beside)
{
    if (count * others + beside <= kFormMaxCells)
        return;
    const QString text = QStringLiteral("%1 %2 with %3 %4").arg(QLatin1String(property)).arg(count).arg(others).arg(QLatin1String(what));
    if (beside == 0)
        throw EInvalidOperation(QStringLiteral("%1 is more than %2 cells").arg(text).arg(kFormMaxCells));
    throw EInvalidOperation(QStringLiteral("%1 and the form's other grids' %2 cells is more than %3 cells")
                                .arg(text).arg(beside).arg(kFormMaxCells));
}

} // namespace

void setGridCount(QObject* o, bool columns, const Variant& v)
{
    QTableWidget* g = gridOf(o);
    const char* property = columns ? "ColCount" : "RowCount";
    // Less than one is one.
    const int n = std::max(VariantToInteger(v), 1);
    checkCount(property, n, columns ? kGridMaxColumns : kGridMaxRows, columns ? "columns" : "rows");
    QWidget* window = formWindowOf(g);
    const QVariant read = window ? window->property(kCellsRead) : QVariant();
    const qint64 beside = read.isValid() ? read.toLongLong() - cellsOf(g) : cellsBeside(g, window);
    checkCells(property, n, columns ? g->rowCount() : g->columnCount(), columns ? "rows" : "columns", beside);
    const char* fixed = columns ? "vornFixedCols" : "vornFixedRows";
    if (n <= storedInt(o, fixed, 1))
        o->setProperty(fixed, n - 1);
    if (!columns)
        g->setRowCount(n);
    else if (auto* grid = dynamic_cast<formwidgets::Grid*>(g))
        grid->setColumns(n);
    else
        g->setColumnCount(n);
    keepCurrentCell(g);
    refreshFixed(o);
    if (read.isValid())
        window->setProperty(kCellsRead, beside + cellsOf(g));
}

void ReadingGridCells(QWidget* window, bool reading)
{
    window->setProperty(kCellsRead, reading ? QVariant(cellsBeside(nullptr, window)) : QVariant());
}

void gridMade(const QTableWidget* grid, QWidget* window)
{
    if (const QVariant read = window ? window->property(kCellsRead) : QVariant(); read.isValid())
        window->setProperty(kCellsRead, read.toLongLong() + cellsOf(grid));
}

void checkFormCells(const QTableWidget* grid, const QWidget* window)
{
    checkCells("RowCount", grid->rowCount(), grid->columnCount(), "columns", cellsBeside(grid, window));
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
