// A string grid that edits its cells and moves between them with Tab,
// whose OnSelectCell refuses some cells: every way the user moves towards
// a refused cell (the keys, from the grid or from an open cell editor,
// and the mouse) leaves the current cell and its editor as they were, and
// what is typed next goes into the current cell, never the refused one.
#include "form_test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest/QTest>

namespace {

const char* const kForm = R"(object InvoiceForm: TInvoiceForm
  Caption = 'Invoice'
  ClientHeight = 220
  ClientWidth = 420
  object Lines: TStringGrid
    Left = 8
    Top = 8
    Width = 400
    Height = 150
    ColCount = 5
    RowCount = 6
    DefaultRowHeight = 22
    Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goEditing, goTabs]
    OnSelectCell = LinesSelectCell
    OnSetEditText = LinesSetEditText
  end
  object Rules: TStringGrid
    Left = 8
    Top = 160
    Visible = False
    ColCount = 5
    RowCount = 6
  end
  object Log: TLabel
    Left = 8
    Top = 190
  end
  object Cell: TLabel
    Left = 200
    Top = 190
  end
end
)";

// The cells of Lines marked in Rules are refused; Log hears each cell
// asked for as "?colrow" and each cell's text set as "colrow=text".
const char* const kScript = R"({$FORM TInvoiceForm, form.sfm}
procedure LinesSelectCell(Sender; ACol, ARow; var CanSelect);
begin
  CanSelect := Rules.Cells[ACol, ARow] = '';
  Cell.Caption := ACol * 10 + ARow;
  Log.Caption := Log.Caption + '?' + Cell.Caption + ' ';
end;
procedure LinesSetEditText(Sender; ACol, ARow; Value);
begin
  Cell.Caption := ACol * 10 + ARow;
  Log.Caption := Log.Caption + Cell.Caption + '=' + Value + ' ';
end;
begin
end
)";

struct RefusedCells : ScriptedForm {
    QTableWidget* grid = nullptr;
    void SetUp() override
    {
        open("TInvoiceForm", kForm, kScript);
        grid = child<QTableWidget>("Lines");
        ASSERT_NE(grid, nullptr);
    }
    QString heard()
    {
        auto* log = child<QLabel>("Log");
        const QString text = log->text().trimmed();
        log->clear();
        return text;
    }
    // The open cell editor, or nullptr.
    QLineEdit* editor() const
    {
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return edit && edit->parentWidget() == grid->viewport() ? edit : nullptr;
    }
    QPoint centre(int col, int row) const { return grid->visualRect(grid->model()->index(row, col)).center(); }
    // The statements that refuse the cells listed as "colrow colrow ...".
    static QString refusing(const char* cells)
    {
        QString statements;
        for (const QString& cell : QString::fromLatin1(cells).split(u' ', Qt::SkipEmptyParts))
            statements += QStringLiteral("f.Rules.Cells[%1, %2] := 'x'; ").arg(cell[0]).arg(cell[1]);
        return statements;
    }
};

} // namespace

// From each start, the key or click moves towards a refused cell: the
// grid's current cell stays, an editor open there stays open with its text
// and keeps the keys, and the next key typed goes into the current cell
// (after the text in the open editor, in place of the text otherwise).
TEST_F(RefusedCells, AMoveTowardsARefusedCellLeavesTheCellAndItsEditor)
{
    enum Act { Key, Click, DoubleClick };
    const struct {
        const char* name;
        Act act;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int col, row;          // the start
        const char* refuse;    // the refused cells, "colrow ..."
        int toCol, toRow;      // the click's cell
        bool fromEditor;       // moves from an open editor too (the
                               // others move the editor's caret)
    } cases[] = {
        {"Tab", Key, Qt::Key_Tab, {}, 1, 2, "22", 0, 0, true},
        {"Tab at a row's end", Key, Qt::Key_Tab, {}, 4, 2, "13", 0, 0, true},
        {"Shift+Tab", Key, Qt::Key_Backtab, Qt::ShiftModifier, 3, 2, "22", 0, 0, true},
        {"Right", Key, Qt::Key_Right, {}, 1, 2, "22", 0, 0, false},
        {"Left", Key, Qt::Key_Left, {}, 3, 2, "22", 0, 0, false},
        {"Down", Key, Qt::Key_Down, {}, 1, 1, "12", 0, 0, true},
        {"Up", Key, Qt::Key_Up, {}, 1, 3, "12", 0, 0, true},
        {"Home", Key, Qt::Key_Home, {}, 3, 3, "13", 0, 0, false},
        {"End", Key, Qt::Key_End, {}, 1, 3, "43", 0, 0, false},
        {"Ctrl+Home", Key, Qt::Key_Home, Qt::ControlModifier, 3, 3, "11", 0, 0, true},
        {"Ctrl+End", Key, Qt::Key_End, Qt::ControlModifier, 1, 1, "45", 0, 0, true},
        {"PageDown", Key, Qt::Key_PageDown, {}, 1, 1, "12 13 14 15", 0, 0, true},
        {"PageUp", Key, Qt::Key_PageUp, {}, 1, 5, "11 12 13 14", 0, 0, true},
        {"a click", Click, Qt::Key_unknown, {}, 1, 2, "33", 3, 3, true},
        {"a double click", DoubleClick, Qt::Key_unknown, {}, 1, 2, "33", 3, 3, true},
    };
    for (const auto& c : cases)
        for (const bool editing : {false, true}) {
            if (editing && !c.fromEditor)
                continue;
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(QLatin1String(c.name), editing ? u"editing" : u"not editing").toStdString());
            ASSERT_EQ(run(QStringLiteral("for a := 1 to 4 do for b := 1 to 5 do begin f.Lines.Cells[a, b] := 'a'; "
                                         "f.Rules.Cells[a, b] := '' end; f.Lines.Col := %1; f.Lines.Row := %2; %3")
                              .arg(c.col)
                              .arg(c.row)
                              .arg(refusing(c.refuse))),
                      QString());
            form->Window()->activateWindow();
            QApplication::setActiveWindow(form->Window());
            grid->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            ASSERT_EQ(grid->currentIndex(), grid->model()->index(c.row, c.col));
            if (editing) {
                QTest::keyClick(grid, Qt::Key_F2);
                ASSERT_NE(editor(), nullptr);
                QTest::keyClick(editor(), Qt::Key_Z);
            }
            heard();
            QWidget* target = editing ? static_cast<QWidget*>(editor()) : grid;
            switch (c.act) {
            case Key: QTest::keyClick(target, c.key, c.mods); break;
            case Click: QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre(c.toCol, c.toRow)); break;
            case DoubleClick: QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre(c.toCol, c.toRow)); break;
            }
            QCoreApplication::processEvents();
            // Asked once (a click that moves nowhere asks nothing).
            EXPECT_EQ(heard().count(u'?'), 1);
            const QString cell = QString::number(c.col * 10 + c.row);
            EXPECT_EQ(run(QStringLiteral("Result := f.Lines.Col * 10 + f.Lines.Row")), cell);
            EXPECT_EQ(grid->currentIndex(), grid->model()->index(c.row, c.col));
            // The editor is open where it was, or none is.
            QLineEdit* open = editor();
            EXPECT_EQ(open != nullptr, editing);
            if (open) {
                EXPECT_EQ(grid->indexAt(open->geometry().center()), grid->model()->index(c.row, c.col));
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y);
            QCoreApplication::processEvents();
            const QString text = editing ? QStringLiteral("azy") : QStringLiteral("y");
            EXPECT_EQ(heard(), cell + u'=' + text);
            EXPECT_EQ(run(QStringLiteral("Result := f.Lines.Cells[%1, %2]").arg(c.col).arg(c.row)), text);
            // Whatever editor is open is given up before the next case.
            if (editor())
                QTest::keyClick(editor(), Qt::Key_Return);
            QCoreApplication::processEvents();
        }
}

// Moves to cells OnSelectCell allows, each asked once, still take the
// editor along: Tab in an open editor ends the edit and opens the next
// cell's; Down and a click on another cell end it there.
TEST_F(RefusedCells, AMoveThatIsAllowedStillTakesTheEditorAlong)
{
    ASSERT_EQ(run(QStringLiteral("f.Lines.Cells[1, 1] := 'a'; f.Lines.Cells[2, 1] := 'b'; f.Lines.Col := 1; f.Lines.Row := 1; "
                                 "f.Rules.Cells[3, 1] := 'x'")),
              QString());
    grid->setFocus(Qt::TabFocusReason);
    QTest::keyClick(grid, Qt::Key_F2);
    ASSERT_NE(editor(), nullptr);
    heard();
    QTest::keyClick(editor(), Qt::Key_Z);
    QTest::keyClick(editor(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, 2));
    ASSERT_NE(editor(), nullptr);
    QTest::keyClick(editor(), Qt::Key_Y);
    EXPECT_EQ(heard(), QStringLiteral("11=az ?21 21=y"));
    // Column 3 is refused: the editor stays in column 2.
    QTest::keyClick(editor(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, 2));
    ASSERT_NE(editor(), nullptr);
    QTest::keyClick(editor(), Qt::Key_X);
    EXPECT_EQ(heard(), QStringLiteral("?31 21=yx"));
    // Down takes the current cell to row 2, the edit ended.
    QTest::keyClick(editor(), Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(2, 2));
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(heard(), QStringLiteral("?22"));
    // A click on an allowed cell from an open editor takes the current cell
    // there and ends the edit.
    QTest::keyClick(grid, Qt::Key_F2);
    ASSERT_NE(editor(), nullptr);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre(1, 3));
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(3, 1));
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(heard(), QStringLiteral("?13"));
    EXPECT_EQ(run(QStringLiteral("Result := f.Lines.Cells[2, 1]")), QStringLiteral("yx"));
    EXPECT_EQ(run(QStringLiteral("Result := f.Lines.Col * 10 + f.Lines.Row")), QStringLiteral("13"));
}
