// A grid's fixed rows and columns stay in place while its cells scroll,
// take the grid's mouse events, and size their columns and rows when the
// grid's options allow dragging their lines.
#include "form_test_support.h"
#include "engine/forms/form_widgets.h"

#include <QScrollBar>
#include <QTableWidget>
#include <QtTest/QTest>

namespace {

const char* const kFixedForm = R"(object FixedForm: TFixedForm
  Left = 0
  Top = 0
  Caption = 'Fixed'
  ClientHeight = 200
  ClientWidth = 300
  object Sheet: TStringGrid
    Left = 8
    Top = 8
    Width = 220
    Height = 150
    ColCount = 12
    DefaultColWidth = 50
    DefaultRowHeight = 20
    FixedColor = clYellow
    RowCount = 30
    Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goColSizing, goRowSizing]
    TabOrder = 0
    OnMouseDown = SheetMouseDown
  end
end
)";

const char* const kFixedScript = R"({$FORM TFixedForm, form.sfm}
procedure SheetMouseDown(Sender; Button; Shift; X; Y);
begin
  Sheet.Tag := X * 1000 + Y;
end;
begin
end
)";

struct FixedCells : ScriptedForm {
    void SetUp() override { open("TFixedForm", kFixedForm, kFixedScript); }
    QTableWidget* sheet() const { return child<QTableWidget>("Sheet"); }
    // The views over the fixed rows and over the fixed columns.
    QWidget* fixedRows() const { return dynamic_cast<formwidgets::Grid*>(sheet())->fixedSurfaces().at(0); }
    QWidget* fixedCols() const { return dynamic_cast<formwidgets::Grid*>(sheet())->fixedSurfaces().at(1); }
    static void dragLine(QWidget* w, QPoint from, QPoint to)
    {
        QTest::mouseMove(w, from);
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        QTest::mouseMove(w, (from + to) / 2);
        QTest::mouseMove(w, to);
        QTest::mouseRelease(w, Qt::LeftButton, {}, to);
    }
};

} // namespace

TEST_F(FixedCells, FixedRowsAndColumnsStayWhileTheCellsScroll)
{
    QTableWidget* grid = sheet();
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    ASSERT_EQ(grid->currentRow(), 29);
    ASSERT_EQ(grid->currentColumn(), 11);
    ASSERT_GT(grid->horizontalScrollBar()->value(), 0);
    ASSERT_GT(grid->verticalScrollBar()->value(), 0);
    // The fixed colour is still at the top and the left edge of the cells;
    // the current cell is not under them.
    const QImage image = grid->grab().toImage();
    const QPoint origin = grid->viewport()->geometry().topLeft();
    EXPECT_EQ(image.pixelColor(origin + QPoint(25, 90)), QColor(Qt::yellow));
    EXPECT_EQ(image.pixelColor(origin + QPoint(120, 10)), QColor(Qt::yellow));
    const QRect current = grid->visualRect(grid->currentIndex());
    EXPECT_GE(current.left(), 50);
    EXPECT_GE(current.top(), 20);
    // A fixed row's cell, pressed, is the grid's mouse in its coordinates.
    const QPoint at(120, 10);
    QTest::mouseClick(fixedRows(), Qt::LeftButton, {}, at);
    const QPoint expected = fixedRows()->mapTo(grid, at);
    EXPECT_EQ(run(QStringLiteral("Result := f.Sheet.Tag")).toInt(), expected.x() * 1000 + expected.y());
    // The wheel over the fixed row scrolls the grid, not the row alone.
    const int before = grid->verticalScrollBar()->value();
    QWheelEvent wheel(QPointF(120, 10), fixedRows()->mapToGlobal(QPointF(120, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(fixedRows(), &wheel);
    EXPECT_LT(grid->verticalScrollBar()->value(), before);
    EXPECT_EQ(grid->grab().toImage().pixelColor(origin + QPoint(120, 10)), QColor(Qt::yellow));
}

TEST_F(FixedCells, LinesInTheFixedCellsAreDraggedWhenSizingIsOn)
{
    const struct {
        const char* options;     // set first
        bool columns;            // a column's line in the fixed rows, or a row's in the fixed columns
        QPoint from, to;
        const char* result;      // the size after the drag
    } cases[] = {
        // The line after column 2 (three columns of 50) dragged 30 to the right.
        {"[goColSizing, goRowSizing]", true, {150, 10}, {180, 10}, "80"},
        // The line after row 3 (four rows of 20) dragged 15 down.
        {"[goColSizing, goRowSizing]", false, {10, 80}, {10, 95}, "35"},
        // Without the option the line stays.
        {"[goRowSizing]", true, {150, 10}, {180, 10}, "50"},
        {"[goColSizing]", false, {10, 80}, {10, 95}, "20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        ASSERT_EQ(run(QStringLiteral("f.Sheet.Options := %1; f.Sheet.ColWidths[2] := 50; f.Sheet.RowHeights[3] := 20")
                          .arg(QLatin1String(c.options))),
                  QString());
        dragLine(c.columns ? fixedRows() : fixedCols(), c.from, c.to);
        EXPECT_EQ(run(QLatin1String(c.columns ? "Result := f.Sheet.ColWidths[2]" : "Result := f.Sheet.RowHeights[3]")),
                  QLatin1String(c.result));
    }
    // The fixed views follow the grid's sizes.
    EXPECT_EQ(run(QStringLiteral("f.Sheet.ColWidths[0] := 70; Result := 0")), QStringLiteral("0"));
    EXPECT_EQ(fixedCols()->width(), 70);
}

// RowCount (ColCount) lowered to the fixed count or below lowers FixedRows
// (FixedCols) to one less, so one row (column) of cells stays, and the
// current cell is on it; raised again, the counts stay as they are.
TEST_F(FixedCells, LoweringTheCountLowersTheFixedCount)
{
    const struct {
        const char* change;
        const char* after;   // FixedRows Row FixedCols Col
    } cases[] = {
        {"f.Sheet.FixedRows := 3; f.Sheet.Row := 10; f.Sheet.RowCount := 3", "2 2 1 1"},
        {"f.Sheet.FixedRows := 3; f.Sheet.Row := 10; f.Sheet.RowCount := 2", "1 1 1 1"},
        {"f.Sheet.FixedRows := 3; f.Sheet.Row := 10; f.Sheet.RowCount := 0", "0 0 1 1"},
        {"f.Sheet.FixedRows := 3; f.Sheet.Row := 10; f.Sheet.RowCount := 4", "3 3 1 1"},
        {"f.Sheet.FixedRows := 3; f.Sheet.RowCount := 3; f.Sheet.RowCount := 30", "2 2 1 1"},
        {"f.Sheet.FixedCols := 4; f.Sheet.Col := 8; f.Sheet.ColCount := 4", "1 1 3 3"},
        {"f.Sheet.FixedCols := 4; f.Sheet.Col := 8; f.Sheet.ColCount := 1", "1 1 0 0"},
        {"f.Sheet.FixedCols := 2; f.Sheet.FixedRows := 2; f.Sheet.ColCount := 2; f.Sheet.RowCount := 2", "1 1 1 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        ASSERT_EQ(run(QStringLiteral("f.Sheet.ColCount := 12; f.Sheet.RowCount := 30; f.Sheet.FixedCols := 1; "
                                     "f.Sheet.FixedRows := 1; f.Sheet.Col := 1; f.Sheet.Row := 1")),
                  QString());
        EXPECT_EQ(run(QLatin1String(c.change)), QString());
        QStringList after;
        for (const char* read : {"FixedRows", "Row", "FixedCols", "Col"})
            after << run(QStringLiteral("Result := f.Sheet.%1").arg(QLatin1String(read)));
        EXPECT_EQ(after.join(u' '), QLatin1String(c.after));
        EXPECT_EQ(sheet()->currentRow(), QString::fromLatin1(c.after).section(u' ', 1, 1).toInt());
        EXPECT_EQ(sheet()->currentColumn(), QString::fromLatin1(c.after).section(u' ', 3, 3).toInt());
    }
}
