#pragma once
// A list of one column whose rows all have one height: where a row is
// follows from its number, so the view keeps no layout of its rows. Showing
// another set of hundreds of thousands of entries (a reset of its model)
// costs no more than showing a few; only the rows in sight are painted.
// Rows are selected one at a time and scrolled a row at a time.
#include <QAbstractItemView>

namespace ide {

class UniformListView : public QAbstractItemView {
public:
    explicit UniformListView(QWidget* parent = nullptr);

    int rowHeight() const { return m_rowHeight; }
    void setRowHeight(int height);

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    // Another set of rows is laid out at once.
    void reset() override;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int rowCount() const;
    // Whole rows the viewport shows (at least one).
    int rowsInSight() const;
    int m_rowHeight = 20;
};

} // namespace ide
