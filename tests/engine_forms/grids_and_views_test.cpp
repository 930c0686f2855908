// Grids, list views and tree views of script forms: a description as
// Delphi writes one, cells chosen and edited with the mouse and the keys,
// a draw grid painted by its script, list items chosen and columns
// clicked, tree nodes expanded, collapsed, chosen and renamed, each firing
// the script's handler with its arguments.
#include "form_test_support.h"

#include <QPointer>

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <memory>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest/QTest>

namespace {

const char* const kGridForm = R"(object GridForm: TGridForm
  Left = 0
  Top = 0
  Caption = 'Grids'
  ClientHeight = 300
  ClientWidth = 500
  object Log: TLabel
    Left = 8
    Top = 280
    Width = 480
    Height = 13
  end
  object Grid: TStringGrid
    Left = 8
    Top = 8
    Width = 300
    Height = 120
    ColCount = 4
    DefaultColWidth = 60
    DefaultRowHeight = 20
    RowCount = 3
    Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goEditing]
    TabOrder = 0
    OnGetEditText = GridGetEditText
    OnSelectCell = GridSelectCell
    OnSetEditText = GridSetEditText
    ColWidths = (
      40
      60
      80
      60)
  end
  object Board: TDrawGrid
    Left = 320
    Top = 8
    Width = 170
    Height = 120
    ColCount = 3
    DefaultColWidth = 50
    FixedCols = 0
    RowCount = 3
    FixedRows = 0
    ScrollBars = ssNone
    TabOrder = 1
    OnDrawCell = BoardDrawCell
  end
  object Files: TListView
    Left = 8
    Top = 140
    Width = 300
    Height = 130
    Checkboxes = True
    Columns = <
      item
        Caption = 'Name'
        Width = 120
      end
      item
        Alignment = taRightJustify
        Caption = 'Size'
        Width = 60
      end>
    ReadOnly = True
    RowSelect = True
    TabOrder = 2
    ViewStyle = vsReport
    OnColumnClick = FilesColumnClick
    OnSelectItem = FilesSelectItem
  end
  object Tree: TTreeView
    Left = 320
    Top = 140
    Width = 170
    Height = 130
    Indent = 19
    TabOrder = 3
    OnChange = TreeChange
    OnChanging = TreeChanging
    OnCollapsing = TreeCollapsing
    OnEdited = TreeEdited
    OnExpanded = TreeExpanded
    OnExpanding = TreeExpanding
  end
end
)";

const char* const kGridScript = R"({$FORM TGridForm, form.sfm}
procedure GridSelectCell(Sender; ACol; ARow; var CanSelect);
begin
  CanSelect := ACol <> 3;
  Log.Caption := ACol * 10 + ARow;
end;
procedure GridGetEditText(Sender; ACol; ARow; var Value);
begin
  if ARow = 2 then
    Value := 'from script';
end;
procedure GridSetEditText(Sender; ACol; ARow; Value);
begin
  Log.Caption := Value;
  Log.Tag := ACol * 10 + ARow;
end;
procedure BoardDrawCell(Sender; ACol; ARow; Rect; State);
begin
  if (ACol + ARow) mod 2 = 0 then
    Board.Canvas.Brush.Color := clBlack
  else
    Board.Canvas.Brush.Color := clWhite;
  Board.Canvas.FillRect(Rect);
  if ACol = 1 then
  begin
    Board.Canvas.Pen.Color := clRed;
    Board.Canvas.Pen.Width := 3;
    Board.Canvas.MoveTo(Rect.Left, Rect.Top);
    Board.Canvas.LineTo(Rect.Right, Rect.Bottom);
  end;
end;
procedure FilesSelectItem(Sender; Item; Selected);
begin
  if Selected then
    Log.Caption := Log.Caption + '|' + Item.Caption + '+'
  else
    Log.Caption := Log.Caption + '|' + Item.Caption + '-';
end;
procedure FilesColumnClick(Sender; Column);
begin
  Log.Caption := 'column ' + Column.Caption;
end;
procedure TreeExpanding(Sender; Node; var AllowExpansion);
begin
  AllowExpansion := Node.Text <> 'Locked';
  Log.Caption := 'expanding ' + Node.Text;
end;
procedure TreeExpanded(Sender; Node);
begin
  Log.Caption := Log.Caption + ', expanded ' + Node.Text;
end;
procedure TreeCollapsing(Sender; Node; var AllowCollapse);
begin
  AllowCollapse := Node.Level > 0;
  Log.Caption := 'collapsing ' + Node.Text;
end;
procedure TreeChanging(Sender; Node; var AllowChange);
begin
  AllowChange := Node.Text <> 'Roof';
end;
procedure TreeChange(Sender; Node);
begin
  Log.Caption := 'change ' + Node.Text;
end;
procedure TreeEdited(Sender; Node; var S);
begin
  S := S + '!';
end;
begin
end
)";

struct GridForms : ScriptedForm {
    void SetUp() override { open("TGridForm", kGridForm, kGridScript); }
    QString log() const { return child<QLabel>("Log")->text(); }
    QTableWidget* grid() const { return child<QTableWidget>("Grid"); }
    QPoint cell(QTableWidget* g, int col, int row) const { return g->visualRect(g->model()->index(row, col)).center(); }
};

} // namespace

TEST_F(GridForms, GridCellsAreChosenAndEditedWithTheMouseAndKeys)
{
    QTableWidget* g = grid();
    EXPECT_EQ(g->columnCount(), 4);
    EXPECT_EQ(g->rowCount(), 3);
    EXPECT_EQ(g->columnWidth(2), 80);
    EXPECT_EQ(g->rowHeight(1), 20);
    // The first cell that is not fixed is the current one.
    EXPECT_EQ(std::pair(g->currentColumn(), g->currentRow()), std::pair(1, 1));
    // A click chooses a cell (OnSelectCell with its column and row)...
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell(g, 2, 1));
    EXPECT_EQ(log(), QStringLiteral("21"));
    EXPECT_EQ(std::pair(g->currentColumn(), g->currentRow()), std::pair(2, 1));
    // ... unless the handler refuses it, or the cell is fixed.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell(g, 3, 2));
    EXPECT_EQ(log(), QStringLiteral("32"));
    EXPECT_EQ(std::pair(g->currentColumn(), g->currentRow()), std::pair(2, 1));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell(g, 0, 2));
    EXPECT_EQ(std::pair(g->currentColumn(), g->currentRow()), std::pair(2, 1));
    // Typing edits the cell: each change is the cell's text at once and
    // reaches OnSetEditText with the cell's place.
    QTest::keyClick(g, Qt::Key_A);
    auto* editor = g->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_B);
    EXPECT_EQ(log(), QStringLiteral("ab"));
    EXPECT_EQ(run(QStringLiteral("Result := f.Log.Tag")), QStringLiteral("21"));
    EXPECT_EQ(run(QStringLiteral("Result := f.Grid.Cells[2, 1]")), QStringLiteral("ab"));
    // Committing the edit says nothing on standard error (the views of the
    // fixed cells share the grid's delegate, not its editor).
    static QStringList said;
    said.clear();
    const QtMessageHandler before = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { said << text; });
    QPointer<QLineEdit> closing(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    // (the view commits and closes the editor once the key is handled)
    waitFor([&] { return !closing || !closing->isVisible(); });
    QCoreApplication::processEvents();
    qInstallMessageHandler(before);
    EXPECT_EQ(said, QStringList());
    EXPECT_EQ(g->item(1, 2)->text(), QStringLiteral("ab"));
    // OnGetEditText gives the editor its text (a double click's first
    // click chooses the cell, its second edits it).
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell(g, 1, 2));
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell(g, 1, 2));
    ASSERT_TRUE(waitFor([&] { return (editor = g->viewport()->findChild<QLineEdit*>()) && editor->isVisible(); }));
    EXPECT_EQ(editor->text(), QStringLiteral("from script"));
    // Fixed cells are not edited.
    EXPECT_EQ(g->itemDelegate()->createEditor(g->viewport(), QStyleOptionViewItem(), g->model()->index(0, 1)), nullptr);
}

TEST_F(GridForms, ScriptsReachCellsAndSizes)
{
    const struct {
        const char* statement;
        const char* result;
    } cases[] = {
        {"f.Grid.Cells[3, 2] := 'x'; Result := f.Grid.Cells[3, 2]", "x"},
        {"Result := f.Grid.ColWidths[2]", "80"},
        {"f.Grid.RowHeights[2] := 33; Result := f.Grid.RowHeights[2]", "33"},
        {"f.Grid.RowCount := 6; Result := f.Grid.RowCount", "6"},
        {"f.Grid.Col := 2; f.Grid.Row := 2; Result := f.Grid.Col * 10 + f.Grid.Row", "22"},
        // OnSelectCell refuses column 3 to the program too.
        {"f.Grid.Col := 3; Result := f.Grid.Col", "2"},
        {"Result := f.Grid.Cells[4, 0]", "Grid index out of range"},
        {"f.Grid.FixedCols := 4", "Fixed column count must be less than column count"},
        {"f.Board.Canvas.LineTo(1, 1)", "Canvas does not allow drawing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        EXPECT_TRUE(run(QString::fromLatin1(c.statement)).contains(QString::fromLatin1(c.result)))
            << run(QString::fromLatin1(c.statement)).toStdString();
    }
    EXPECT_EQ(grid()->item(2, 3)->text(), QStringLiteral("x"));

    // Columns added or taken away keep the cells, the rows' heights (in
    // the view of the fixed columns too) and the current cell.
    const struct {
        const char* statement;
        const char* result;
    } columns[] = {
        {"f.Grid.ColCount := 8; Result := f.Grid.Cells[3, 2]", "x"},
        {"Result := f.Grid.RowHeights[2]", "33"},
        {"Result := f.Grid.Col * 10 + f.Grid.Row", "22"},
        {"f.Grid.ColCount := 3; Result := f.Grid.Cells[3, 2]", "Grid index out of range"},
        {"Result := f.Grid.RowHeights[2]", "33"},
        {"Result := f.Grid.Col * 10 + f.Grid.Row", "22"},
    };
    for (const auto& c : columns)
        EXPECT_TRUE(run(QString::fromLatin1(c.statement)).contains(QString::fromLatin1(c.result))) << c.statement;
    const QPoint cellTop = grid()->viewport()->mapToGlobal(grid()->visualRect(grid()->model()->index(3, 1)).topLeft());
    bool seen = false;
    for (QTableView* view : grid()->findChildren<QTableView*>())
        if (view->isVisible() && view->width() < grid()->width() && view->height() > 2 * 20) {
            // The fixed column's row 3 starts where the cells' row 3 does.
            seen = true;
            EXPECT_EQ(view->viewport()->mapToGlobal(view->visualRect(view->model()->index(3, 0)).topLeft()).y(), cellTop.y());
        }
    EXPECT_TRUE(seen);
}

TEST_F(GridForms, ADrawGridIsPaintedByItsScript)
{
    auto* board = child<QTableWidget>("Board");
    const QImage image = board->viewport()->grab().toImage();
    auto centre = [&](int col, int row) { return image.pixelColor(cell(board, col, row)); };
    EXPECT_EQ(centre(0, 0), QColor(Qt::black));
    EXPECT_EQ(centre(2, 0), QColor(Qt::black));
    EXPECT_EQ(centre(0, 1), QColor(Qt::white));
    // Column 1 has a red diagonal through its cells' centres.
    EXPECT_EQ(centre(1, 0), QColor(Qt::red));
    EXPECT_EQ(centre(1, 1), QColor(Qt::red));
    const QRect r = board->visualRect(board->model()->index(0, 1));
    EXPECT_EQ(image.pixelColor(r.right() - 2, r.top() + 2), QColor(Qt::white));
}

TEST_F(GridForms, ListViewItemsAreChosenAndColumnsClicked)
{
    auto* files = child<QTreeWidget>("Files");
    EXPECT_EQ(run(QStringLiteral("a := f.Files.Items.Add; a.Caption := 'audit.pas'; a.SubItems.Add('12'); "
                                 "b := f.Files.Items.Add; b.Caption := 'rates.pas'; b.SubItems.Add('3'); "
                                 "b.Checked := True; Result := f.Files.Items.Count")),
              QStringLiteral("2"));
    EXPECT_FALSE(files->isHeaderHidden());
    EXPECT_EQ(files->headerItem()->text(1), QStringLiteral("Size"));
    EXPECT_EQ(files->columnWidth(0), 120);
    EXPECT_EQ(files->topLevelItem(1)->text(1), QStringLiteral("3"));
    EXPECT_EQ(files->topLevelItem(1)->checkState(0), Qt::Checked);
    // Clicking items: the one left, then the one chosen.
    child<QLabel>("Log")->clear();
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(files->topLevelItem(0)).center());
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(files->topLevelItem(1)).center());
    EXPECT_EQ(log(), QStringLiteral("|audit.pas+|audit.pas-|rates.pas+"));
    EXPECT_EQ(run(QStringLiteral("Result := f.Files.Selected.Caption + ' ' + f.Files.Selected.SubItems[0]")),
              QStringLiteral("rates.pas 3"));
    EXPECT_EQ(run(QStringLiteral("Result := f.Files.ItemIndex")), QStringLiteral("1"));
    // A header click names its column.
    QHeaderView* header = files->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 10, header->height() / 2));
    EXPECT_EQ(log(), QStringLiteral("column Size"));
    // An item deleted by the script is gone for the script too.
    EXPECT_EQ(run(QStringLiteral("a := f.Files.Items[0]; f.Files.Items.Delete(0); Result := f.Files.Items[0].Caption")),
              QStringLiteral("rates.pas"));
    EXPECT_FALSE(run(QStringLiteral("a := f.Files.Items[0]; f.Files.Items.Clear; Result := a.Caption")).isEmpty());
    EXPECT_EQ(files->topLevelItemCount(), 0);
}

TEST_F(GridForms, TreeNodesExpandCollapseAndChangeAsTheHandlersAllow)
{
    auto* tree = child<QTreeWidget>("Tree");
    EXPECT_EQ(run(QStringLiteral("a := f.Tree.Items.Add(nil, 'Building'); f.Tree.Items.AddChild(a, 'Walls'); "
                                 "f.Tree.Items.AddChild(a, 'Roof'); b := f.Tree.Items.Add(a, 'Locked'); "
                                 "f.Tree.Items.AddChild(b, 'Secret'); Result := f.Tree.Items.Count")),
              QStringLiteral("5"));
    QTreeWidgetItem* building = tree->topLevelItem(0);
    QTreeWidgetItem* locked = tree->topLevelItem(1);
    // The expand button left of a node.
    auto button = [&](QTreeWidgetItem* item) {
        const QRect r = tree->visualItemRect(item);
        return QPoint(r.left() - tree->indentation() / 2, r.center().y());
    };
    child<QLabel>("Log")->clear();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, button(building));
    EXPECT_TRUE(building->isExpanded());
    EXPECT_EQ(log(), QStringLiteral("expanding Building, expanded Building"));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, button(locked));
    EXPECT_FALSE(locked->isExpanded());
    EXPECT_EQ(log(), QStringLiteral("expanding Locked"));
    // The top node refuses to collapse.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, button(building));
    EXPECT_TRUE(building->isExpanded());
    EXPECT_EQ(log(), QStringLiteral("collapsing Building"));
    // Choosing a node, and one the handler refuses.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(building->child(0)).center());
    EXPECT_EQ(log(), QStringLiteral("change Walls"));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(building->child(1)).center());
    EXPECT_EQ(tree->currentItem(), building->child(0));
    EXPECT_TRUE(waitFor([&] { return tree->selectedItems() == QList<QTreeWidgetItem*>{building->child(0)}; }));
    EXPECT_EQ(log(), QStringLiteral("change Walls"));
    EXPECT_EQ(run(QStringLiteral("Result := f.Tree.Selected.Text + ' ' + f.Tree.Selected.Parent.Text")),
              QStringLiteral("Walls Building"));
    // Renaming with F2: OnEdited gives the text that stands.
    QTest::keyClick(tree, Qt::Key_F2);
    QLineEdit* editor = nullptr;
    ASSERT_TRUE(waitFor([&] { return (editor = tree->viewport()->findChild<QLineEdit*>()) && editor->isVisible(); }));
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Floor"));
    QTest::keyClick(editor, Qt::Key_Return);   // the view takes the text once the key is handled
    EXPECT_TRUE(waitFor([&] { return building->child(0)->text(0) == QStringLiteral("Floor!"); }));
    // The nodes from the script: levels, counts, children, deletion.
    EXPECT_EQ(run(QStringLiteral("a := f.Tree.Items[1]; Result := a.Level * 100 + a.Parent.Count")), QStringLiteral("102"));
    EXPECT_EQ(run(QStringLiteral("Result := f.Tree.Items[0].Item[1].Text + ' ' + f.Tree.Items[3].Text")),
              QStringLiteral("Roof Locked"));
    EXPECT_EQ(run(QStringLiteral("f.Tree.Items[0].Delete; Result := f.Tree.Items.Count")), QStringLiteral("2"));
}

// A grid whose form a script made hidden and set up before showing it:
// the fixed rows and columns it was given then stay in place as its cells
// scroll, at the sizes given. The views that keep them in place are made
// as the grid is first shown: a form that is never shown holds none.
TEST(GridShownLate, KeepsTheFixedCellsItWasGivenWhileHidden)
{
    QTemporaryDir dir;
    TatScripter scripter;
    scripter.SetLoadFormEvents(true);
    addFormUnit(scripter, dir, "form.sfm",
                "object LateForm: TLateForm\n  ClientWidth = 400\n  ClientHeight = 300\n"
                "  object G: TStringGrid\n    Width = 300\n    Height = 200\n    ColCount = 8\n    RowCount = 20\n  end\nend\n",
                "FormUnit", "{$FORM TLateForm, form.sfm}\nbegin\nend\n");
    scripter.SetSourceCode(StringsFromText(QStringLiteral(
        "uses FormUnit;\nvar f;\nbegin\n  f := TLateForm.Create(nil);\n"
        "  f.G.DefaultColWidth := 50;\n  f.G.DefaultRowHeight := 20;\n  f.G.FixedRows := 2;\n  f.G.FixedCols := 1;\n"
        "  f.G.ColWidths[0] := 70;\n  f.G.ColWidths[3] := 90;\n  f.G.RowHeights[1] := 30;\n  f.G.RowHeights[6] := 41;\n"
        "  Result := f;\nend\n")));
    std::unique_ptr<TScriptForm> form(dynamic_cast<TScriptForm*>(VariantToObject(scripter.Execute())));
    ASSERT_NE(form, nullptr);
    auto* grid = form->Window()->findChild<QTableWidget*>(QStringLiteral("G"));
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->findChildren<QTableView*>().isEmpty());

    form->Window()->show();
    ASSERT_TRUE(waitFor([&] { return grid->isVisible(); }));
    grid->verticalScrollBar()->setValue(100);
    grid->horizontalScrollBar()->setValue(120);
    QApplication::processEvents();
    const auto at = [&](QAbstractItemView* view, int row, int col) {
        return view->viewport()->mapToGlobal(view->visualRect(view->model()->index(row, col)).topLeft());
    };
    QTableView *top = nullptr, *left = nullptr, *corner = nullptr;
    for (QTableView* view : grid->findChildren<QTableView*>()) {
        if (!view->isVisible())
            continue;
        const bool wide = view->width() == grid->viewport()->width(), high = view->height() == grid->viewport()->height();
        (wide ? top : high ? left : corner) = view;
    }
    ASSERT_TRUE(top && left && corner);
    // The fixed rows (20 + 30) and column (70) over the cells, at the top
    // and left edges whatever the scrolling.
    EXPECT_EQ(top->height(), 50);
    EXPECT_EQ(left->width(), 70);
    EXPECT_EQ(corner->size(), QSize(70, 50));
    EXPECT_EQ(at(corner, 1, 0).y() - corner->viewport()->mapToGlobal(QPoint(0, 0)).y(), 20);
    // Their cells stand where the grid's do: row 6 (41 high) beside the
    // cells, column 3 (90 wide) above them.
    EXPECT_EQ(at(left, 6, 0).y(), at(grid, 6, 2).y());
    EXPECT_EQ(left->rowHeight(6), 41);
    EXPECT_EQ(at(top, 0, 3).x(), at(grid, 5, 3).x());
    EXPECT_EQ(top->columnWidth(3), 90);
}

// A grid and a memo of a form made hidden, with more cells and lines than
// they show: their scroll bars stand ready as the form is read, before the
// event loop turns; a grid whose cells fit shows none.
TEST(ViewsReadHidden, HaveTheirScrollBarsBeforeTheLoopTurns)
{
    QTemporaryDir dir;
    TatScripter scripter;
    scripter.SetLoadFormEvents(true);
    QString lines;
    for (int i = 0; i < 30; ++i)
        lines += QStringLiteral("      'Line %1'\n").arg(i);
    const QByteArray description =
        QStringLiteral("object BarsForm: TBarsForm\n  ClientWidth = 400\n  ClientHeight = 300\n"
                       "  object G: TStringGrid\n    Width = 300\n    Height = 150\n    ColCount = 8\n    RowCount = 20\n  end\n"
                       "  object S: TStringGrid\n    Top = 160\n    Width = 300\n    Height = 80\n    ColCount = 2\n"
                       "    RowCount = 2\n  end\n"
                       "  object M: TMemo\n    Left = 310\n    Width = 80\n    Height = 60\n    Lines.Strings = (\n%1)\n  end\n"
                       "end\n")
            .arg(lines)
            .toUtf8();
    addFormUnit(scripter, dir, "form.sfm", description.constData(), "FormUnit",
                "{$FORM TBarsForm, form.sfm}\nbegin\nend\n");
    scripter.SetSourceCode(
        StringsFromText(QStringLiteral("uses FormUnit;\nbegin\n  Result := TBarsForm.Create(nil);\nend\n")));
    std::unique_ptr<TScriptForm> form(dynamic_cast<TScriptForm*>(VariantToObject(scripter.Execute())));
    ASSERT_NE(form, nullptr);
    auto* grid = form->Window()->findChild<QTableWidget*>(QStringLiteral("G"));
    auto* small = form->Window()->findChild<QTableWidget*>(QStringLiteral("S"));
    auto* memo = form->Window()->findChild<QAbstractScrollArea*>(QStringLiteral("M"));
    ASSERT_TRUE(grid && small && memo);
    EXPECT_TRUE(grid->horizontalScrollBar()->isVisibleTo(grid));
    EXPECT_TRUE(grid->verticalScrollBar()->isVisibleTo(grid));
    EXPECT_FALSE(small->horizontalScrollBar()->isVisibleTo(small));
    EXPECT_FALSE(small->verticalScrollBar()->isVisibleTo(small));
    EXPECT_TRUE(memo->verticalScrollBar()->isVisibleTo(memo));
    EXPECT_FALSE(memo->horizontalScrollBar()->isVisibleTo(memo));
}
