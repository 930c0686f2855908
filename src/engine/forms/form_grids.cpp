// String and draw grids: cells, fixed rows and columns, options, sizes.
// Native code here that goes on after a Qt call that may run a script's
// handler asks a formlife::Held first (form_life.h); changes of a widget's
// items hold a formlife::ItemsChange.
#include "engine/forms/form_controls_internal.h"
#include "engine/values.h"

#include <QHeaderView>
#include <QTableWidget>
#include <algorithm>
#include <unordered_map>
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
// The cells of the grids of all forms of the process together: beyond,
// "Out of memory" (the table's slots of many forms' grids would take more
// memory than a process may have).
constexpr qint64 kProcessMaxCells = 16'000'000;
constexpr int kGridMaxColumns = 100'000;
constexpr int kGridMaxRows = 1'000'000;

namespace {

// The cells of a form's grids, kept on its window as they change: every
// grid the form made counts from the start, placed or not, wherever it
// lies (a walk over the window would miss a grid placed nowhere or inside
// a control placed nowhere, and would cost a pass over the form at each
// count).
class GridCells : public QObject {
public:
    explicit GridCells(QWidget* window)
        : QObject(window), FDefinition(window->property(DefinitionFormProperty).toBool())
    {
    }
    ~GridCells() override { add(-FTotal); }
    void set(const QObject* grid, qint64 n)
    {
        qint64& cells = FCells[grid];
        add(n - cells);
        cells = n;
    }
    void remove(const QObject* grid)
    {
        if (const auto it = FCells.find(grid); it != FCells.end()) {
            add(-it->second);
            FCells.erase(it);
        }
    }
    // The form is a class's definition form: its grids hold no cells.
    bool definition() const { return FDefinition; }
    // The cells of the grids of all forms.
    static qint64& allCells()
    {
        static qint64 cells = 0;
        return cells;
    }
    // The cells of the form's grids but this one.
    qint64 beside(const QObject* grid) const
    {
        const auto it = FCells.find(grid);
        return FTotal - (it != FCells.end() ? it->second : 0);
    }

private:
    // A definition form's cells count toward its own total only.
    void add(qint64 n)
    {
        FTotal += n;
        if (!FDefinition)
            allCells() += n;
    }
    std::unordered_map<const QObject*, qint64> FCells;
    qint64 FTotal = 0;
    bool FDefinition = false;
};

constexpr const char* kCellsOfForm = "vornFormCells";

GridCells* cellsOfForm(const QObject* grid)
{
    return static_cast<GridCells*>(grid->property(kCellsOfForm).value<QObject*>());
}

// A definition form's grid keeps its counts here, its table as it was made.
constexpr const char* kDefinedCounts[] = {"vornDefinedRows", "vornDefinedCols"};

qint64 cellsOf(const QTableWidget* grid) { return qint64(GridCount(grid, false)) * GridCount(grid, true); }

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

int GridCount(const QObject* grid, bool columns)
{
    const QVariant defined = grid->property(kDefinedCounts[columns]);
    if (defined.isValid())
        return defined.toInt();
    return columns ? gridOf(grid)->columnCount() : gridOf(grid)->rowCount();
}

void setGridCount(QObject* o, bool columns, const Variant& v)
{
    QTableWidget* g = gridOf(o);
    const char* property = columns ? "ColCount" : "RowCount";
    // Less than one is one.
    const int n = std::max(VariantToInteger(v), 1);
    checkCount(property, n, columns ? kGridMaxColumns : kGridMaxRows, columns ? "columns" : "rows");
    GridCells* form = cellsOfForm(g);
    const int others = GridCount(g, !columns);
    const qint64 cells = qint64(n) * others;
    checkCells(property, n, others, columns ? "rows" : "columns", form ? form->beside(g) : 0);
    // A definition form's grid: the count its description gives, no cells.
    if (form && form->definition()) {
        const char* fixed = columns ? "vornFixedCols" : "vornFixedRows";
        if (n <= storedInt(o, fixed, 1))
            o->setProperty(fixed, n - 1);
        o->setProperty(kDefinedCounts[columns], n);
        form->set(g, cellsOf(g));
        return;
    }
    if (cells > cellsOf(g)) {
        if (form && GridCells::allCells() - cellsOf(g) + cells > kProcessMaxCells)
            throw EOutOfMemory(QStringLiteral("Out of memory"));
        // A slot a cell, its table copied as it grows.
        ensureRoom((cells - cellsOf(g)) * 2 * qint64(sizeof(void*)));
    }
    const formlife::ItemsChange change(o);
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
    if (form)
        form->set(g, cellsOf(g));
}

void gridMade(QTableWidget* grid, QWidget* window)
{
    QVariant held = window->property(kCellsOfForm);
    if (!held.isValid()) {
        held = QVariant::fromValue<QObject*>(new GridCells(window));
        window->setProperty(kCellsOfForm, held);
    }
    auto* form = static_cast<GridCells*>(held.value<QObject*>());
    grid->setProperty(kCellsOfForm, held);
    form->set(grid, cellsOf(grid));
    QObject::connect(grid, &QObject::destroyed, form, [form](QObject* gone) { form->remove(gone); });
}

void gridGone(QObject* grid)
{
    if (GridCells* form = cellsOfForm(grid))
        form->remove(grid);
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
