/*
 * Turns row numbers into viewport pixels and back by arithmetic on the row height and the scroll
 * bar's value. Placing, hit testing, range selection and painting share that conversion, so they
 * agree on where a row lies. updateGeometries() derives the bar's range from the row count and the
 * viewport height, and has to run after either of these or the row height changes. Scroll requests
 * go to the bar, whose change then repaints the viewport.
 */
#include "ide/uniform_list_view.h"

#include <QCursor>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace ide {

UniformListView::UniformListView(QWidget* parent) : QAbstractItemView(parent)
{
    setSelectionMode(SingleSelection);
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void UniformListView::setRowHeight(int height)
{
    // The height is a divisor throughout, so it is kept at 1 or more. The bar's range depends on
    // it and is renewed before the repaint.
    m_rowHeight = std::max(1, height);
    updateGeometries();
    viewport()->update();
}

int UniformListView::rowCount() const { return model() ? model()->rowCount(rootIndex()) : 0; }

// Rounds down: a viewport of 110 pixels with rows of 20 gives 5, leaving out the half row below.
int UniformListView::rowsInSight() const { return std::max(1, viewport()->height() / m_rowHeight); }

// The scroll bar counts rows: its value is the top row.
int UniformListView::verticalOffset() const { return verticalScrollBar()->value() * m_rowHeight; }

QRect UniformListView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.parent() != rootIndex() || index.column() != 0)
        return QRect();
    return QRect(0, index.row() * m_rowHeight - verticalOffset(), viewport()->width(), m_rowHeight);
}

QModelIndex UniformListView::indexAt(const QPoint& point) const
{
    // Division rounds toward zero, so without this test a y of -5 in an unscrolled list would hit
    // row 0.
    if (point.y() < 0 || !model())
        return QModelIndex();
    const int row = (point.y() + verticalOffset()) / m_rowHeight;
    return row < rowCount() ? model()->index(row, 0, rootIndex()) : QModelIndex();
}

void UniformListView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid() || index.parent() != rootIndex())
        return;
    const int row = index.row();
    const int top = verticalScrollBar()->value();
    const int sight = rowsInSight();
    switch (hint) {
    case PositionAtTop:
        verticalScrollBar()->setValue(row);
        break;
    case PositionAtBottom:
        // Row 10 with 5 rows in sight puts row 6 at the top, so rows 6 to 10 show. The bar clamps
        // values outside its range.
        verticalScrollBar()->setValue(row - sight + 1);
        break;
    case PositionAtCenter:
        verticalScrollBar()->setValue(row - sight / 2);
        break;
    case EnsureVisible:
        if (row < top)
            verticalScrollBar()->setValue(row);
        else if (row >= top + sight)
            verticalScrollBar()->setValue(row - sight + 1);
        break;
    }
}

QModelIndex UniformListView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const int rows = rowCount();
    if (rows == 0)
        return QModelIndex();
    const QModelIndex current = currentIndex();
    // -1 stands for no current row: a step down then lands on row 0, as do the upward moves, which
    // test for it. Overshoot at either end is clamped in the return.
    int row = current.isValid() ? current.row() : -1;
    switch (action) {
    case MoveUp:
    case MovePrevious:
        row = row < 0 ? 0 : row - 1;
        break;
    case MoveDown:
    case MoveNext:
        row = row + 1;
        break;
    case MovePageUp:
        row = row < 0 ? 0 : row - rowsInSight();
        break;
    case MovePageDown:
        row = std::max(row, 0) + rowsInSight();
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rows - 1;
        break;
    case MoveLeft:
    case MoveRight:
        row = std::max(row, 0);
        break;
    }
    return model()->index(std::clamp(row, 0, rows - 1), 0, rootIndex());
}

void UniformListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    const int rows = rowCount();
    const QRect r = rect.normalized();
    const int first = std::max(0, (r.top() + verticalOffset()) / m_rowHeight);
    const int last = std::min(rows - 1, (r.bottom() + verticalOffset()) / m_rowHeight);
    QItemSelection selection;
    // In an unscrolled list a rectangle wholly above the viewport would round to row 0, hence the
    // test of its bottom edge. With no row hit, the empty selection is still passed on, so a
    // clearing command still clears.
    if (rows > 0 && first <= last && r.bottom() >= 0)
        selection.select(model()->index(first, 0, rootIndex()), model()->index(last, 0, rootIndex()));
    selectionModel()->select(selection, command);
}

QRegion UniformListView::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    const int top = verticalScrollBar()->value();
    const int bottom = top + rowsInSight();   // one past the last row in sight, and the part row below
    for (const QItemSelectionRange& range : selection) {
        if (range.parent() != rootIndex() || range.left() > 0)
            continue;
        // With row 3 at the top, a range of rows 0 to 5 is cut to 3 to 5: at 20 pixels a row, a
        // rectangle from y 0, 60 high.
        const int first = std::max(range.top(), top);
        const int last = std::min(range.bottom(), bottom);
        if (first <= last)
            region += QRect(0, (first - top) * m_rowHeight, viewport()->width(), (last - first + 1) * m_rowHeight);
    }
    return region;
}

void UniformListView::reset()
{
    QAbstractItemView::reset();
    updateGeometries();
    viewport()->update();
}

void UniformListView::updateGeometries()
{
    const int sight = rowsInSight();
    // 100 rows with 5 in sight let the top row run from 0 to 95, so the last page ends on row 99.
    verticalScrollBar()->setRange(0, std::max(0, rowCount() - sight));
    verticalScrollBar()->setPageStep(sight);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setRange(0, 0);
    QAbstractItemView::updateGeometries();
}

// The deltas count rows, not pixels, as the bar does, so the viewport is repainted rather than
// shifted by them.
void UniformListView::scrollContentsBy(int, int) { viewport()->update(); }

void UniformListView::paintEvent(QPaintEvent* event)
{
    if (!model())
        return;
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State state = option.state;
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const bool enabled = state.testFlag(QStyle::State_Enabled);
    const QItemSelectionModel* selections = selectionModel();
    // The row under the mouse (item views repaint a row the mouse enters).
    const QModelIndex hover =
        viewport()->underMouse() ? indexAt(viewport()->mapFromGlobal(QCursor::pos())) : QModelIndex();
    const QRect area = event->rect();
    const int rows = rowCount();
    const int first = std::max(0, (area.top() + verticalOffset()) / m_rowHeight);
    const int last = std::min(rows - 1, (area.bottom() + verticalOffset()) / m_rowHeight);
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        option.rect = visualRect(index);
        // One option serves the whole loop, so the state starts afresh for each row; otherwise a
        // selected or focus flag would carry over to the next.
        option.state = state;
        if (selections && selections->isSelected(index))
            option.state |= QStyle::State_Selected;
        // Both branches set the palette group, since it too would carry over. In a disabled view
        // the group stays as initViewItemOption() left it.
        if (enabled) {
            if (!(model()->flags(index) & Qt::ItemIsEnabled)) {
                option.state &= ~QStyle::State_Enabled;
                option.palette.setCurrentColorGroup(QPalette::Disabled);
            } else {
                option.palette.setCurrentColorGroup(QPalette::Normal);
            }
        }
        if (focus && index == current)
            option.state |= QStyle::State_HasFocus;
        option.state.setFlag(QStyle::State_MouseOver, index == hover);
        if (alternatingRowColors()) {
            // The row's band, as item views draw it below the item.
            option.features.setFlag(QStyleOptionViewItem::Alternate, row % 2 == 1);
            style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, this);
        }
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

} // namespace ide
