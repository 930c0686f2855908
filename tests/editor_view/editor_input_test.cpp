// Keys, mouse, scrolling, gutter and fold clicks, completion, menus, clipboard
// and links through real key and mouse events.
#include "fixture.h"
#include "common/event_wait.h"
#include "editor/view/completionpopup.h"

#include <QClipboard>
#include <QGuiApplication>
#include <functional>
#include <vector>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QToolTip>
#include <QWheelEvent>

using viewtest::EditorFixture;
using EditorInput = EditorFixture;

TEST_F(EditorInput, TypingInsertsAtTheCaret)
{
    type("abc");
    EXPECT_EQ(m().Line(0), "abc");
    EXPECT_EQ(m().CurX(), 3);
    key(Qt::Key_Left);
    type("X");
    EXPECT_EQ(m().Line(0), "abXc");
    key(Qt::Key_Backspace);
    key(Qt::Key_Delete);
    EXPECT_EQ(m().Line(0), "ab");
}

TEST_F(EditorInput, EnterKeepsTheIndentAndClosesABlock)
{
    editor::TScrPascalMemoStyler styler;
    m().SetSyntaxStyles(&styler);
    setText("  x := 1;");
    key(Qt::Key_End);
    key(Qt::Key_Return);
    EXPECT_EQ(m().LineCount(), 2);
    EXPECT_EQ(m().CurY(), 1);
    EXPECT_EQ(m().CurX(), 2);

    setText("  begin");
    m().SetCursor(7, 0);
    key(Qt::Key_Return);
    ASSERT_EQ(m().LineCount(), 3);
    EXPECT_EQ(m().Line(2), "  end;");
    EXPECT_EQ(m().CurY(), 1);
    m().SetSyntaxStyles(nullptr);
}

// The caret the block end leaves in the block stands in its indent: blank
// lines typed there keep it, and so does the first statement after them.
TEST_F(EditorInput, EnterOnTheBlankLineInABlockKeepsItsIndent)
{
    editor::TScrPascalMemoStyler styler;
    m().SetSyntaxStyles(&styler);
    m().TrimTrailingSpaces = true; // as in the main window
    type("  begin");
    key(Qt::Key_Return);
    ASSERT_EQ(m().CurX(), 4);
    key(Qt::Key_Return);
    EXPECT_EQ(m().CurY(), 2);
    EXPECT_EQ(m().CurX(), 4);
    key(Qt::Key_Return);
    type("x;");
    EXPECT_EQ(m().Text(), QString("  begin\r\n\r\n\r\n    x;\r\n  end;"));
    m().SetSyntaxStyles(nullptr);
}

TEST_F(EditorInput, ShiftArrowsAndMouseSelectText)
{
    setText("hello world\r\nsecond line");
    key(Qt::Key_Home);
    for (int i = 0; i < 5; ++i)
        key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(m().Selection(), "hello");

    QTest::mousePress(vp(), Qt::LeftButton, {}, cell(6, 0));
    EXPECT_FALSE(m().HasSelection());
    QTest::mouseMove(vp(), cell(11, 0));
    QTest::mouseRelease(vp(), Qt::LeftButton, {}, cell(11, 0));
    EXPECT_EQ(m().Selection(), "world");

    // dragging past a line's end stops at its end in text mode
    QTest::mousePress(vp(), Qt::LeftButton, {}, cell(0, 1));
    QTest::mouseMove(vp(), cell(30, 1));
    QTest::mouseRelease(vp(), Qt::LeftButton, {}, cell(30, 1));
    EXPECT_EQ(m().Selection(), "second line");

    // Shift+click extends from the anchor
    QTest::mouseClick(vp(), Qt::LeftButton, {}, cell(2, 0));
    QTest::mouseClick(vp(), Qt::LeftButton, Qt::ShiftModifier, cell(4, 0));
    EXPECT_EQ(m().Selection(), "ll");
}

TEST_F(EditorInput, MouseSelectsABlockInBlockMode)
{
    setText("abcdef\r\nghijkl\r\nmnopqr");
    m().SetSelectionMode(smBlock);
    QTest::mousePress(vp(), Qt::LeftButton, {}, cell(1, 0));
    QTest::mouseMove(vp(), cell(3, 2));
    QTest::mouseRelease(vp(), Qt::LeftButton, {}, cell(3, 2));
    EXPECT_EQ(m().BlockSelection, (TMarkRect{1, 0, 3, 2}));
    const QString s = m().Selection();
    EXPECT_TRUE(s.contains("bc") && s.contains("hi") && s.contains("no")) << s.toStdString();
    EXPECT_FALSE(s.contains('a') || s.contains('d'));
}

TEST_F(EditorInput, ClickPlacesTheCaretAndAClickInsideTheSelectionCollapsesIt)
{
    setText("abcdefghij\r\nxyz");
    QTest::mouseClick(vp(), Qt::LeftButton, {}, cell(4, 1));
    EXPECT_EQ(m().CurY(), 1);
    m().SetSelStart(0);
    m().SetSelLength(8);
    QTest::mouseClick(vp(), Qt::LeftButton, {}, cell(5, 0));
    EXPECT_FALSE(m().HasSelection());
    EXPECT_EQ(m().CurX(), 5);
    EXPECT_EQ(m().CurY(), 0);
}

TEST_F(EditorInput, DoubleClickSelectsTheWord)
{
    setText("alpha beta gamma");
    QTest::mouseDClick(vp(), Qt::LeftButton, {}, cell(7, 0));
    EXPECT_EQ(m().Selection(), "beta");
}

// A double click on a word selects it and puts the caret at its end; on a
// blank nothing is selected.
TEST_F(EditorInput, DoubleClickOnAWordPutsTheCaretAtItsEnd)
{
    struct Case {
        int col;
        const char* selected;
        int caret;
    } cases[] = {{6, "beta", 10}, {9, "beta", 10}, {0, "alpha", 5}, {5, "", 5}, {10, "", 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.col);
        setText("alpha beta gamma");
        QTest::mouseDClick(vp(), Qt::LeftButton, {}, cell(c.col, 0));
        EXPECT_EQ(m().Selection(), QString::fromLatin1(c.selected));
        EXPECT_EQ(m().CurX(), c.caret);
        EXPECT_EQ(m().CurY(), 0);
    }
}

// With folding on, a double click on a blank of a collapsed header line
// cuts the line's trailing blanks, puts the caret at its end and unfolds it.
TEST_F(EditorInput, DoubleClickOnABlankOfAFoldedHeaderUnfoldsIt)
{
    editor::TScrPascalMemoStyler styler;
    m().SetSyntaxStyles(&styler);
    m().SetCodeFoldingEnabled(true);
    setText("procedure A;    \r\nbegin\r\n  x;\r\nend;\r\ny;");
    m().AutoCodeFold();
    ASSERT_TRUE(m().IsNode(0));
    m().SetExpandNode(0, false);
    ed->Refresh();
    ASSERT_FALSE(m().GetExpandNode(0));
    QTest::mouseDClick(vp(), Qt::LeftButton, {}, cell(14, 0));
    EXPECT_TRUE(m().GetExpandNode(0));
    EXPECT_EQ(m().Line(0), "procedure A;");
    EXPECT_EQ(m().CurX(), 12);
    EXPECT_EQ(m().CurY(), 0);
    EXPECT_FALSE(m().HasSelection());
}

TEST_F(EditorInput, UndoAndRedoKeys)
{
    type("ab");
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(m().Line(0), "");
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(m().Line(0), "ab");
}

// A redo of an edit that replaced or removed a selection, and the undo of
// a paste, leave no selection behind: the next typed key inserts at the
// caret instead of replacing text the selection still spanned.
TEST_F(EditorInput, UndoAndRedoOfSelectionEditsLeaveNoSelection)
{
    editor::TScrPascalMemoStyler styler;
    m().SetSyntaxStyles(&styler);
    m().OnGetAutoCompletionList = [](const QString&, editor::TCompletionList& list) {
        list << "function GetProperty(name: string): Variant";
    };
    const struct {
        const char* name;
        std::function<void()> edit;
        int undos, redos;
        const char* expected; // after typing Q
    } cases[] = {
        {"cut", [&] { setText("abc def"); m().SetCursor(0, 0); key(Qt::Key_Right, Qt::ShiftModifier);
                      key(Qt::Key_Right, Qt::ShiftModifier); key(Qt::Key_X, Qt::ControlModifier); },
         1, 1, "Qc def"},
        {"paste over a selection", [&] { QGuiApplication::clipboard()->setText("xy"); setText("abc def");
                      key(Qt::Key_End); for (int i = 0; i < 3; ++i) key(Qt::Key_Left, Qt::ShiftModifier);
                      key(Qt::Key_V, Qt::ControlModifier); },
         1, 1, "abc xyQ"},
        {"undone paste", [&] { QGuiApplication::clipboard()->setText("xy"); setText("abc def");
                      m().SetCursor(3, 0); key(Qt::Key_V, Qt::ControlModifier); },
         1, 0, "abcQ def"},
        {"completion", [&] { setText(""); type("vorn.GetPr"); key(Qt::Key_Space, Qt::ControlModifier);
                      ASSERT_TRUE(ed->Popup()->isVisible()); key(Qt::Key_Return); },
         1, 1, "vorn.GetProperty(Q)"}, // the redo puts the caret back between the brackets
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.edit();
        for (int i = 0; i < c.undos; ++i)
            key(Qt::Key_Z, Qt::ControlModifier);
        for (int i = 0; i < c.redos; ++i)
            key(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_FALSE(m().HasSelection());
        type("Q");
        EXPECT_EQ(m().Line(0), QString::fromLatin1(c.expected));
    }
    m().SetSyntaxStyles(nullptr);
}

TEST_F(EditorInput, TabIndentsSelectedLinesAndStaysInTheEditor)
{
    setText("a\r\nb\r\nc");
    m().SetCursor(0, 0);
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_End, Qt::ShiftModifier);
    key(Qt::Key_Tab);
    EXPECT_EQ(m().Line(0), "    a");
    EXPECT_EQ(m().Line(2), "    c");
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(m().Line(1), "b");

    m().WantTab = false;
    m().SetCursor(0, 0);
    key(Qt::Key_Tab);
    EXPECT_EQ(m().Line(0), "a");
}

TEST_F(EditorInput, WheelScrollsFourRowsAndPageKeysMoveByAScreen)
{
    QStringList lines;
    for (int i = 0; i < 300; ++i)
        lines << QString("line %1").arg(i);
    setText(lines.join("\r\n"));
    QWheelEvent down(QPointF(100, 100), ed->mapToGlobal(QPointF(100, 100)), {}, QPoint(0, -120), Qt::NoButton, {},
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(vp(), &down);
    EXPECT_EQ(m().TopLine(), 4);
    EXPECT_EQ(ed->verticalScrollBar()->value(), 4);

    m().SetCursor(0, 0);
    ed->Refresh();
    const int rows = ed->VisibleRows();
    key(Qt::Key_PageDown);
    EXPECT_GE(m().CurY(), rows - 1);
    EXPECT_GT(m().TopLine(), 0);
    EXPECT_EQ(ed->verticalScrollBar()->value(), m().TopLine());
    key(Qt::Key_PageUp);
    EXPECT_EQ(m().TopLine(), 0);

    // the scroll bar drives the view
    ed->verticalScrollBar()->setValue(100);
    EXPECT_EQ(m().TopLine(), 100);
}

TEST_F(EditorInput, GutterClicksReportTheLine)
{
    setText("a\r\nb\r\nc\r\nd\r\ne");
    int left = -1, right = -1;
    ed->OnGutterClick = [&](int line) { left = line; };
    ed->OnGutterRightClick = [&](int line) { right = line; };
    const int y = 3 * ed->CharHeight() + 2;
    QTest::mouseClick(vp(), Qt::LeftButton, {}, QPoint(10, y));
    EXPECT_EQ(left, 3);
    EXPECT_EQ(m().CurY(), 0); // the caret stays
    QTest::mouseClick(vp(), Qt::RightButton, {}, QPoint(10, 1 * ed->CharHeight() + 2));
    EXPECT_EQ(right, 1);
    left = -1;
    QTest::mouseClick(vp(), Qt::LeftButton, {}, QPoint(10, 20 * ed->CharHeight() + 2));
    EXPECT_EQ(left, -1); // no line there
}

TEST_F(EditorInput, FoldBoxClickHidesTheRegion)
{
    editor::TScrPascalMemoStyler styler;
    m().SetSyntaxStyles(&styler);
    m().SetCodeFoldingEnabled(true);
    setText("procedure A;\r\nbegin\r\n  x;\r\nend;\r\ny;");
    m().AutoCodeFold();
    ed->Refresh();
    ASSERT_TRUE(m().IsNode(0));
    int foldLine = -1;
    bool expanded = true;
    m().OnCodeFold = [&](int line, bool e) {
        foldLine = line;
        expanded = e;
    };
    const QRect fr = ed->FoldColumnRect();
    QTest::mouseClick(vp(), Qt::LeftButton, {}, QPoint(fr.center().x(), ed->CharHeight() / 2));
    EXPECT_EQ(foldLine, 0);
    EXPECT_FALSE(expanded);
    EXPECT_EQ(m().VisibleRowCount(), 2);
    // the row below the fold shows the line after the region
    QTest::mouseClick(vp(), Qt::LeftButton, {}, cell(1, 1));
    EXPECT_EQ(m().CurY(), 4);
    m().SetSyntaxStyles(nullptr);
}

// Enter after a typed line finds the regions again: a region whose text
// was deleted loses its fold box once new lines are typed.
TEST_F(EditorInput, EnterAfterTypingFindsTheRegionsAgain)
{
    editor::TScrPascalMemoStyler styler;
    m().SetSyntaxStyles(&styler);
    m().SetCodeFoldingEnabled(true);
    setText("procedure A;\r\nbegin\r\n  x;\r\nend;");
    m().AutoCodeFold();
    ASSERT_TRUE(m().IsNode(0));
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Delete);
    type("x := 1;");
    key(Qt::Key_Return);
    type("y := 2;");
    key(Qt::Key_Return);
    EXPECT_EQ(m().Text(), "x := 1;\r\ny := 2;\r\n");
    EXPECT_FALSE(m().IsNode(0));
    EXPECT_EQ(m().CodeFoldingNodeCount(), 0);
    m().SetSyntaxStyles(nullptr);
}

// An edit that makes or joins a line at a collapsed region opens the
// region: no line goes into hiding, and the caret never stands on a
// hidden line.
TEST_F(EditorInput, EditsAtACollapsedRegionOpenIt)
{
    editor::TScrPascalMemoStyler styler;
    m().SetSyntaxStyles(&styler);
    m().SetCodeFoldingEnabled(true);
    const struct {
        const char* name;
        int x, y;
        Qt::Key key;
        const char* text; // after the key
    } cases[] = {
        {"Enter after the first line", 12, 0, Qt::Key_Return, "procedure A;\r\n\r\nbegin\r\n  x;\r\nend;\r\ny;"},
        {"Backspace on the line below", 0, 4, Qt::Key_Backspace, "procedure A;\r\nbegin\r\n  x;\r\nend;y;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setText("procedure A;\r\nbegin\r\n  x;\r\nend;\r\ny;");
        m().AutoCodeFold();
        m().SetExpandNode(0, false);
        ASSERT_EQ(m().VisibleRowCount(), 2);
        m().SetCursor(c.x, c.y);
        key(c.key);
        EXPECT_EQ(m().Text(), QString::fromLatin1(c.text));
        EXPECT_TRUE(m().GetExpandNode(0));
        EXPECT_EQ(m().VisIndexToLineIndex(m().LineIndexToVisIndex(m().CurY())), m().CurY()); // the caret's line shows
    }
    m().SetSyntaxStyles(nullptr);
}

// With a collapsed region at the end of the text, no movement key puts the
// caret on a line the region hides: it stops on the region's first line,
// where a typed character shows.
TEST_F(EditorInput, MovesStopOnACollapsedRegionsFirstLine)
{
    editor::TScrPascalMemoStyler styler;
    m().SetSyntaxStyles(&styler);
    m().SetCodeFoldingEnabled(true);
    using Keys = std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>;
    const struct {
        const char* name;
        Keys keys;
        int curX;
    } cases[] = {
        {"Ctrl+End", {{Qt::Key_End, Qt::ControlModifier}}, 12},
        {"Page Down", {{Qt::Key_PageDown, Qt::NoModifier}}, 0},
        {"Ctrl+Page Down", {{Qt::Key_PageDown, Qt::ControlModifier}}, 12},
        {"Down past the last row", {{Qt::Key_Down, Qt::NoModifier}, {Qt::Key_Down, Qt::NoModifier}, {Qt::Key_Down, Qt::NoModifier}}, 0},
        {"Ctrl+Right past the first line's end", {{Qt::Key_Down, Qt::NoModifier}, {Qt::Key_End, Qt::NoModifier},
                                                  {Qt::Key_Right, Qt::ControlModifier}, {Qt::Key_Right, Qt::ControlModifier}}, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setText("y;\r\nprocedure A;\r\nbegin\r\n  x;\r\nend;");
        m().AutoCodeFold();
        m().SetExpandNode(1, false);
        ASSERT_EQ(m().VisibleRowCount(), 2);
        for (const auto& [k, mods] : c.keys)
            key(k, mods);
        EXPECT_EQ(m().CurY(), 1);
        EXPECT_EQ(m().CurX(), c.curX);
        type("Z");
        EXPECT_TRUE(m().Line(1).contains(u'Z')) << m().Line(1).toStdString();
        EXPECT_EQ(m().Line(4), "end;");
    }
    m().SetSyntaxStyles(nullptr);
}

TEST_F(EditorInput, CompletionAfterADotFiltersAndInsertsWithTheHint)
{
    editor::TScrPascalMemoStyler styler;
    m().SetSyntaxStyles(&styler);
    m().OnGetAutoCompletionList = [](const QString&, editor::TCompletionList& list) {
        list << "function Name(A: Integer): string" << "procedure Navigate" << "var Count";
    };
    m().OnGetParameterHint = [](const QString& token, QString& hint, bool& handled) {
        if (token.endsWith("NAME")) {
            hint = "Name(A: Integer)";
            handled = true;
        }
    };
    type("Obj.");
    ASSERT_TRUE(ed->CompletionTimer()->isActive());
    EXPECT_EQ(ed->CompletionTimer()->interval(), m().AutoCompletion.Delay);
    EXPECT_FALSE(ed->Popup()->isVisible());
    ed->CompletionTimer()->start(0);
    QCoreApplication::processEvents();
    ASSERT_TRUE(ed->Popup()->isVisible());
    EXPECT_EQ(ed->Popup()->count(), 5); // with the styler's two

    type("Na");
    EXPECT_EQ(ed->Popup()->count(), 2);
    key(Qt::Key_Down);
    key(Qt::Key_Up);
    EXPECT_EQ(ed->Popup()->CurrentEntry(), "function Name(A: Integer): string");
    key(Qt::Key_Return);
    EXPECT_FALSE(ed->Popup()->isVisible());
    EXPECT_EQ(m().Line(0), "Obj.Name()");
    EXPECT_EQ(m().CurX(), 9);
    EXPECT_TRUE(ed->HintWindow()->isVisible());
    EXPECT_TRUE(ed->HintWindow()->text().contains("Integer"));
    // the hint follows the caret and goes after its delay
    ASSERT_TRUE(ed->HintTimer()->isActive());
    EXPECT_EQ(ed->HintTimer()->interval(), m().AutoHintParameterDelay());
    type("1");
    EXPECT_TRUE(ed->HintWindow()->isVisible());
    // scrolling hides it, even where nothing can scroll
    QWheelEvent wheel(QPointF(5, 5), ed->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(ed->viewport(), &wheel);
    EXPECT_FALSE(ed->HintWindow()->isVisible());
    type(",");
    EXPECT_TRUE(ed->HintWindow()->isVisible());
    ed->HintTimer()->start(0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(ed->HintWindow()->isVisible());

    key(Qt::Key_Escape);
    m().SetSyntaxStyles(nullptr);
}

// Undo and redo of an accepted entry give back the text and the caret as
// the acceptance left them: a name with brackets has the caret between them.
TEST_F(EditorInput, UndoAndRedoOfACompletionGiveTheCaretBack)
{
    editor::TScrPascalMemoStyler styler;
    m().SetSyntaxStyles(&styler);
    m().OnGetAutoCompletionList = [](const QString&, editor::TCompletionList& list) {
        list << "function Name(A: Integer): string" << "procedure Navigate";
    };
    const struct {
        const char* typed;
        const char* accepted;
        int caret;
    } cases[] = {{"Obj.Name", "Obj.Name()", 9}, {"Obj.Navi", "Obj.Navigate", 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        setText("");
        type(QString::fromLatin1(c.typed));
        key(Qt::Key_Space, Qt::ControlModifier);
        ASSERT_TRUE(ed->Popup()->isVisible());
        key(Qt::Key_Return);
        ASSERT_EQ(m().Line(0), c.accepted);
        EXPECT_EQ(m().CurX(), c.caret);
        ed->HideHint();
        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(m().Line(0), c.typed);
        EXPECT_EQ(m().CurX(), 8);
        key(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(m().Line(0), c.accepted);
        EXPECT_EQ(m().CurX(), c.caret);
        ed->HideHint();
    }
    m().SetSyntaxStyles(nullptr);
}

// An entry accepted at the right edge of the view, on a line scrolled
// sideways, leaves the caret in view: the view follows it past the name.
TEST_F(EditorInput, AcceptingAnEntryAtTheViewsRightEdgeKeepsTheCaretInView)
{
    editor::TScrPascalMemoStyler styler;
    m().SetSyntaxStyles(&styler);
    m().OnGetAutoCompletionList = [](const QString&, editor::TCompletionList& list) {
        list << "function GetPropertyGlobalRecommended(measureID: string): Variant" << "var Count";
    };
    for (Qt::Key accept : {Qt::Key_Return, Qt::Key_Space}) {
        setText("");
        type("x := '" + QString(m().VisiblePosCount() + 20, u'x') + "' + Obj.");
        ASSERT_GE(m().CurX(), m().LeftCol());
        ASSERT_LE(m().CurX(), m().LeftCol() + m().VisiblePosCount());
        ed->CompletionTimer()->start(0);
        QCoreApplication::processEvents();
        ASSERT_TRUE(ed->Popup()->isVisible());
        type("GetP");
        if (accept == Qt::Key_Space) {
            // Space accepts in a list asked for; the pause's list takes no blank
            key(Qt::Key_Escape);
            key(Qt::Key_Space, Qt::ControlModifier);
            ASSERT_TRUE(ed->Popup()->isVisible());
        }
        key(accept);
        ASSERT_TRUE(m().Line(0).endsWith("Obj.GetPropertyGlobalRecommended()")) << m().Line(0).right(40).toStdString();
        EXPECT_GE(m().CurX(), m().LeftCol()) << accept;
        EXPECT_LE(m().CurX(), m().LeftCol() + m().VisiblePosCount()) << accept << ": caret " << m().CurX()
                                                                      << ", view from " << m().LeftCol();
        key(Qt::Key_Escape);
    }
    m().SetSyntaxStyles(nullptr);
}

// AutoHintParameterDelay -1 keeps the hint timer's interval: the hint
// still hides after the delay set before.
TEST_F(EditorInput, ANegativeHintDelayKeepsTheIntervalAndTheHintStillHides)
{
    editor::TScrPascalMemoStyler styler;
    m().SetSyntaxStyles(&styler);
    m().OnGetParameterHint = [](const QString&, QString& hint, bool& handled) {
        hint = "Name(A: Integer)";
        handled = true;
    };
    m().SetAutoHintParameterDelay(30);
    m().SetAutoHintParameterDelay(-1);
    EXPECT_EQ(m().AutoHintParameterDelay(), -1);
    type("Name(");
    key(Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(ed->HintWindow()->isVisible());
    EXPECT_TRUE(ed->HintTimer()->isActive());
    EXPECT_EQ(ed->HintTimer()->interval(), 30);
    EXPECT_TRUE(waitFor([&] { return !ed->HintWindow()->isVisible(); }));
    m().SetSyntaxStyles(nullptr);
}

// A shortcut pressed while the list is open closes the list and runs in
// the editor; the list never stays open over text it was not made for.
TEST_F(EditorInput, AShortcutClosesTheListAndRunsInTheEditor)
{
    editor::TScrPascalMemoStyler styler;
    m().SetSyntaxStyles(&styler);
    m().OnGetAutoCompletionList = [](const QString&, editor::TCompletionList& list) {
        list << "function GetProperty(name: string): Variant";
    };
    QGuiApplication::clipboard()->setText("CLIP");
    const struct {
        Qt::Key key;
        const char* line; // after the shortcut
    } cases[] = {
        {Qt::Key_Z, ""},           // undo takes the typed run
        {Qt::Key_V, "a vorn.GCLIP"},
        {Qt::Key_C, "a vorn.G"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        setText("");
        type("a vorn.G");
        key(Qt::Key_Space, Qt::ControlModifier);
        ASSERT_TRUE(ed->Popup()->isVisible());
        key(c.key, Qt::ControlModifier);
        EXPECT_FALSE(ed->Popup()->isVisible());
        EXPECT_EQ(m().Line(0), QString::fromLatin1(c.line));
        key(Qt::Key_Return); // goes to the editor: a new line, no entry
        EXPECT_EQ(m().LineCount(), 2);
    }
    m().SetSyntaxStyles(nullptr);
}

TEST_F(EditorInput, CtrlSpaceOpensTheListAndEscapeCloses)
{
    editor::TScrPascalMemoStyler styler;
    m().SetSyntaxStyles(&styler);
    type("Show");
    key(Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(ed->Popup()->isVisible());
    EXPECT_EQ(ed->Popup()->CurrentEntry(), "ShowMessage");
    EXPECT_EQ(m().Line(0), "Show"); // the space is not typed
    key(Qt::Key_Escape);
    EXPECT_FALSE(ed->Popup()->isVisible());
    EXPECT_EQ(m().Line(0), "Show");
    m().SetSyntaxStyles(nullptr);
}

// Ctrl+Space with the caret moved beyond the end of the line's text
// completes at the caret: the word there is empty (only blanks lie between
// it and the text), so every entry is offered and the chosen one goes in at
// the caret, leaving the word before the blanks alone; one Undo takes it
// back out.
TEST_F(EditorInput, CtrlSpaceBeyondTheLineEndCompletesAtTheCaret)
{
    editor::TScrPascalMemoStyler styler;
    m().SetSyntaxStyles(&styler);
    m().OnGetAutoCompletionList = [](const QString&, editor::TCompletionList& list) {
        list << "function DoSomething" << "procedure Navigate";
    };
    type("  Do");
    for (int i = 0; i < 4; ++i)
        key(Qt::Key_Right);
    ASSERT_EQ(m().CurX(), 8);
    key(Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(ed->Popup()->isVisible());
    EXPECT_EQ(ed->Popup()->count(), 2 + int(styler.AutoCompletion().size()));
    key(Qt::Key_End); // the host's entries come after the styler's
    ASSERT_EQ(ed->Popup()->CurrentEntry(), "procedure Navigate");
    key(Qt::Key_Return);
    EXPECT_FALSE(ed->Popup()->isVisible());
    EXPECT_EQ(m().Line(0), "  Do    Navigate");
    EXPECT_EQ(m().CurX(), 16);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(m().Line(0), "  Do");
    m().SetSyntaxStyles(nullptr);
}

// Page Down and Page Up in the list move the choice by a page of the rows
// it shows (one kept in view), as in any list; Home and End go to the ends.
TEST_F(EditorInput, PageKeysInTheListMoveByTheRowsItShows)
{
    editor::TScrPascalMemoStyler styler;
    m().SetSyntaxStyles(&styler);
    m().OnGetAutoCompletionList = [](const QString&, editor::TCompletionList& list) {
        list.clear();
        for (int i = 0; i < 60; ++i)
            list << QStringLiteral("var V%1").arg(i, 2, 10, QLatin1Char('0'));
    };
    for (int height : {100, 300}) {
        m().AutoCompletion.Height = height;
        setText("");
        key(Qt::Key_Space, Qt::ControlModifier);
        editor::CompletionPopup* popup = ed->Popup();
        ASSERT_TRUE(popup->isVisible());
        const int shown = popup->viewport()->height() / popup->sizeHintForRow(0);
        ASSERT_GT(shown, 2) << height;
        key(Qt::Key_PageDown);
        EXPECT_EQ(popup->currentRow(), shown - 1) << height;
        key(Qt::Key_PageDown);
        EXPECT_EQ(popup->currentRow(), 2 * (shown - 1)) << height;
        key(Qt::Key_PageUp);
        EXPECT_EQ(popup->currentRow(), shown - 1) << height;
        key(Qt::Key_End);
        EXPECT_EQ(popup->currentRow(), 59) << height;
        key(Qt::Key_Home);
        EXPECT_EQ(popup->currentRow(), 0) << height;
        key(Qt::Key_Escape);
    }
    m().SetSyntaxStyles(nullptr);
}

TEST_F(EditorInput, ContextMenuStatesFollowTheEditor)
{
    // items in order with their shortcut texts; separators as "-"
    auto items = [&] {
        std::unique_ptr<QMenu> menu(ed->CreateContextMenu());
        QStringList texts;
        QMap<QString, bool> enabled;
        for (QAction* a : menu->actions()) {
            texts << (a->isSeparator() ? QString("-") : a->text());
            if (!a->isSeparator())
                enabled[a->text().section('\t', 0, 0)] = a->isEnabled();
        }
        return std::pair{texts, enabled};
    };
    QGuiApplication::clipboard()->setText("clip");
    auto [texts, s] = items();
    EXPECT_EQ(texts, QStringList({"Undo\tCtrl+Z", "Redo\tCtrl+Y", "-", "Copy\tCtrl+C", "Cut\tCtrl+X",
                                  "Paste\tCtrl+V", "-", "Select All\tCtrl+A"}));
    EXPECT_FALSE(s["Undo"]);
    EXPECT_FALSE(s["Copy"]);
    EXPECT_TRUE(s["Paste"]);
    EXPECT_TRUE(s["Select All"]); // always

    type("abc");
    m().SelectAll();
    s = items().second;
    EXPECT_TRUE(s["Undo"]);
    EXPECT_TRUE(s["Cut"]);
    EXPECT_TRUE(s["Copy"]);
    EXPECT_TRUE(s["Select All"]);

    m().ReadOnly = true;
    s = items().second;
    EXPECT_FALSE(s["Cut"]);
    EXPECT_TRUE(s["Copy"]);
    EXPECT_FALSE(s["Paste"]);
    EXPECT_FALSE(ed->CanPaste());
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(m().Line(0), "abc");
}

TEST_F(EditorInput, ClipboardCarriesTextAndTheEscapedDocuments)
{
    m().ClipboardFormats = cfText | cfHTML | cfRTF;
    setText("a <b> & {c}\r\nsecond");
    m().SelectAll();
    key(Qt::Key_C, Qt::ControlModifier);
    const QMimeData* d = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->text(), m().Selection());
    const QByteArray html = d->data("text/html");
    EXPECT_TRUE(html.contains("&lt;b&gt;")) << html.constData();
    EXPECT_FALSE(html.contains("<b>"));
    EXPECT_FALSE(html.startsWith("Version:")); // the document, not the offset header
    const QByteArray rtf = d->data("text/rtf");
    EXPECT_TRUE(rtf.startsWith("{\\rtf"));
    EXPECT_TRUE(rtf.contains("\\{c\\}"));

    m().SetCursor(0, 1);
    QGuiApplication::clipboard()->setText("XY");
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(m().Line(1), "XYsecond");
    m().SetSelStart(m().TextFromPos(0, 1));
    m().SetSelLength(2);
    key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(m().Line(1), "second");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "XY");
}

TEST_F(EditorInput, LinksOpenOnCtrlClickForWebAndMailOnly)
{
    setText("http://a.org file:///etc/passwd mailto:x@y.z https://b.org");
    QStringList opened;
    ed->UrlOpener = [&](const QString& u) { opened << u; };
    struct Case {
        int col;
        bool ctrl;
        const char* expect;
    } cases[] = {
        {3, false, nullptr},           {3, true, "http://a.org"},
        {16, true, nullptr},           {36, true, "mailto:x@y.z"},
        {50, true, "https://b.org"},   {50, false, nullptr},
    };
    for (const Case& c : cases) {
        opened.clear();
        QTest::mouseClick(vp(), Qt::LeftButton, c.ctrl ? Qt::ControlModifier : Qt::NoModifier, cell(c.col, 0));
        if (c.expect)
            EXPECT_EQ(opened, QStringList{c.expect}) << c.col;
        else
            EXPECT_TRUE(opened.isEmpty()) << c.col << " " << opened.join(' ').toStdString();
        EXPECT_EQ(m().CurX(), c.col);
    }
    // a handler receives the address instead of the opener
    QString handled;
    m().OnURLClick = [&](const QString& u) { handled = u; };
    opened.clear();
    QTest::mouseClick(vp(), Qt::LeftButton, Qt::ControlModifier, cell(3, 0));
    EXPECT_EQ(handled, "http://a.org");
    EXPECT_TRUE(opened.isEmpty());
    handled.clear();
    QTest::mouseClick(vp(), Qt::LeftButton, {}, cell(3, 0));
    EXPECT_TRUE(handled.isEmpty());
}

TEST_F(EditorInput, InputMethodCommitsTypeTheirText)
{
    QInputMethodEvent ev;
    ev.setCommitString(QString::fromUtf8("é"));
    QApplication::sendEvent(ed.get(), &ev);
    EXPECT_EQ(m().Line(0), QString::fromUtf8("é"));
    m().ReadOnly = true;
    QApplication::sendEvent(ed.get(), &ev);
    EXPECT_EQ(m().Line(0), QString::fromUtf8("é"));
}

TEST_F(EditorInput, HandCursorOverLinks)
{
    setText("plain http://a.org");
    QTest::mouseMove(vp(), cell(10, 0));
    EXPECT_EQ(vp()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(vp(), cell(2, 0));
    EXPECT_EQ(vp()->cursor().shape(), Qt::IBeamCursor);
}

namespace {
// What a hint handler does: nothing bound, show its own text, change the
// text and leave Show as it came, or refuse.
enum class Answer { None, Show, Keep, Refuse };

struct HintCall {
    int x = -1, y = -1;
    QString value, hint;
    bool show = false;
};
} // namespace

// The hint for the mouse over the text: the word's handler first, then the
// token's, the editor's own hint when neither is asked; none in comments.
// Over the gutter the gutter handler may change the editor's own hint.
TEST_F(EditorInput, MouseHintsAskForTheWordThenTheTokenThenTheGutter)
{
    editor::TScrPascalMemoStyler styler;
    m().SetSyntaxStyles(&styler);
    setText("alpha  go!now  beta\r\nx := 1; // note\r\n{ block x\r\n  y }\r\nz");
    const int gutter = -1;
    struct Case {
        const char* what;
        Answer word, token, gutterAnswer;
        const char* own;
        int col, line;  // col gutter: over the gutter
        const char* shown;
        const char* wordAsked;   // the word handler's value, "" not asked
        const char* tokenAsked;  // the token handler's value, "" not asked
        bool tokenShowIn;        // Show as the token handler got it
    };
    const Case cases[] = {
        {"a word that shows", Answer::Show, Answer::Show, Answer::None, "own", 2, 0, "W:alpha", "alpha", "", false},
        {"a word that changes its hint", Answer::Keep, Answer::Show, Answer::None, "own", 2, 0, "K:alpha", "alpha", "",
         false},
        {"a refused word asks for the token", Answer::Refuse, Answer::Show, Answer::None, "own", 11, 0, "T:go!now",
         "now", "go!now", false},
        {"the token keeps the word's refusal", Answer::Refuse, Answer::Keep, Answer::None, "own", 11, 0, "", "now",
         "go!now", false},
        {"a token that refuses", Answer::None, Answer::Refuse, Answer::None, "own", 11, 0, "", "", "go!now", true},
        {"a refused word without a token handler", Answer::Refuse, Answer::None, Answer::None, "own", 2, 0, "",
         "alpha", "", false},
        {"no handlers: the own hint", Answer::None, Answer::None, Answer::None, "own", 2, 0, "own", "", "", false},
        {"no handlers and no own hint", Answer::None, Answer::None, Answer::None, "", 2, 0, "", "", "", false},
        {"between words: the own hint", Answer::Show, Answer::Show, Answer::None, "own", 6, 0, "own", "", "", false},
        {"a line with a line comment", Answer::Show, Answer::Show, Answer::None, "own", 0, 1, "own", "", "", false},
        {"a line that ends in a block comment", Answer::Show, Answer::Show, Answer::None, "own", 8, 2, "own", "", "",
         false},
        {"the same line, another column", Answer::Show, Answer::Show, Answer::None, "own", 3, 2, "own", "", "", false},
        {"after the comment", Answer::Show, Answer::Show, Answer::None, "own", 0, 4, "W:z", "z", "", false},
        {"the gutter without a handler", Answer::Show, Answer::Show, Answer::None, "own", gutter, 3, "own", "", "",
         false},
        {"the gutter's handler", Answer::None, Answer::None, Answer::Keep, "own", gutter, 3, "G:own 3", "", "", false},
        {"the gutter's handler refuses", Answer::None, Answer::None, Answer::Refuse, "own", gutter, 3, "", "", "",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HintCall word, token;
        int gutterLine = -1;
        auto handler = [](Answer a, const char* prefix, HintCall& call) {
            std::function<void(int, int, const QString&, QString&, bool&)> f;
            if (a != Answer::None)
                f = [a, prefix, &call](int x, int y, const QString& value, QString& hint, bool& show) {
                    call = {x, y, value, hint, show};
                    if (a == Answer::Show) {
                        hint = prefix + value;
                        show = true;
                    } else if (a == Answer::Keep) {
                        hint = QStringLiteral("K:") + value;
                    } else {
                        show = false;
                    }
                };
            return f;
        };
        m().OnHintForWord = handler(c.word, "W:", word);
        m().OnHintForToken = handler(c.token, "T:", token);
        m().OnHintForGutter = nullptr;
        if (c.gutterAnswer != Answer::None)
            m().OnHintForGutter = [&, a = c.gutterAnswer](int line, QString& hint, bool& show) {
                gutterLine = line;
                hint = QStringLiteral("G:%1 %2").arg(hint).arg(line);
                show = a != Answer::Refuse;
            };
        ed->setToolTip(QString::fromLatin1(c.own));
        const QPoint at = c.col == gutter ? QPoint(2, cell(0, c.line).y()) : cell(c.col, c.line);
        ASSERT_LT(at.x(), c.col == gutter ? ed->GutterRect().right() : vp()->width());
        // a tip still fading out would answer for the next position
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel"))
                w->hide();
        QHelpEvent tip(QEvent::ToolTip, at, vp()->mapToGlobal(at));
        QApplication::sendEvent(vp(), &tip);
        EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), QString::fromLatin1(c.shown));
        EXPECT_EQ(word.value, QString::fromLatin1(c.wordAsked));
        EXPECT_EQ(token.value, QString::fromLatin1(c.tokenAsked));
        if (*c.wordAsked) {
            // the word's hint starts as the word, Show as True, at the mouse's cell
            EXPECT_EQ(word.hint, word.value);
            EXPECT_TRUE(word.show);
            EXPECT_EQ(QPoint(word.x, word.y), QPoint(c.col, c.line));
        }
        if (*c.tokenAsked) {
            EXPECT_EQ(token.hint, token.value);
            EXPECT_EQ(token.show, c.tokenShowIn);
            EXPECT_EQ(QPoint(token.x, token.y), QPoint(c.col, c.line));
        }
        EXPECT_EQ(gutterLine, c.gutterAnswer == Answer::None ? -1 : c.line);
    }
    m().SetSyntaxStyles(nullptr);
}

TEST_F(EditorInput, DraggingBelowTheViewScrollsAndExtends)
{
    QStringList lines;
    for (int i = 0; i < 100; ++i)
        lines << QString("row %1").arg(i);
    setText(lines.join("\r\n"));
    const int rows = ed->VisibleRows();
    QTest::mousePress(vp(), Qt::LeftButton, {}, cell(0, 0));
    QTest::mouseMove(vp(), cell(2, rows + 2));
    EXPECT_GT(m().TopLine(), 0);
    EXPECT_EQ(m().CurY(), rows + 2);
    EXPECT_EQ(ed->verticalScrollBar()->value(), m().TopLine());
    QTest::mouseRelease(vp(), Qt::LeftButton, {}, cell(2, rows + 2));
    EXPECT_TRUE(m().Selection().startsWith("row 0"));
}

namespace {
// A key event that carries its text, as a keyboard or a layout sends it.
void sendText(QWidget* w, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
}
} // namespace

// A character of two code units (a surrogate pair, as an emoji) is one
// character to the keys: the caret passes it whole, Backspace and Delete
// remove it whole and undo gives it back, and no key splits it.
TEST_F(EditorInput, KeysTakeACharacterOfTwoCodeUnitsWhole)
{
    const QString e = QString::fromUcs4(U"\U0001F600");
    const struct {
        const char* name;
        int x, y; // caret before the keys
        std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
        QString line0;
        int curX;
        int undos = 1; // to give the line back
    } cases[] = {
        {"left over it", 3, 0, {{Qt::Key_Left, Qt::NoModifier}}, "a" + e + "b", 1},
        {"right over it", 1, 0, {{Qt::Key_Right, Qt::NoModifier}}, "a" + e + "b", 3},
        {"backspace after it", 3, 0, {{Qt::Key_Backspace, Qt::NoModifier}}, "ab", 1},
        {"delete before it", 1, 0, {{Qt::Key_Delete, Qt::NoModifier}}, "ab", 1},
        {"shift+left selects it, typing replaces it", 3, 0, {{Qt::Key_Left, Qt::ShiftModifier}, {Qt::Key_X, Qt::NoModifier}}, "axb", 2, 2},
        {"up onto its middle", 2, 1, {{Qt::Key_Up, Qt::NoModifier}, {Qt::Key_X, Qt::NoModifier}}, "ax" + e + "b", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setText("a" + e + "b\r\nwxyz");
        m().SetCursor(c.x, c.y);
        m().ClearSelection();
        for (const auto& [k, mods] : c.keys) {
            if (k == Qt::Key_X)
                type("x");
            else
                key(k, mods);
        }
        EXPECT_EQ(m().Line(0), c.line0);
        EXPECT_EQ(m().CurX(), c.curX);
        for (int i = 0; i < c.undos; ++i)
            key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(m().Line(0), "a" + e + "b");
    }
    // a click on the pair's second cell puts the caret before the pair
    setText("a" + e + "b");
    QTest::mouseClick(vp(), Qt::LeftButton, Qt::NoModifier, cell(2, 0));
    EXPECT_EQ(m().CurX(), 1);
    // in overwrite mode a typed character replaces the pair whole, and a
    // typed pair replaces one character
    setText("a" + e + "bc");
    m().SetCursor(1, 0);
    key(Qt::Key_Insert);
    ASSERT_TRUE(m().Overwrite());
    type("x");
    EXPECT_EQ(m().Line(0), QString("axbc"));
    sendText(ed.get(), 0, e);
    EXPECT_EQ(m().Line(0), "ax" + e + "c");
    EXPECT_EQ(m().CurX(), 4);
    key(Qt::Key_Insert);
}

TEST_F(EditorInput, EveryKeyAfterCtrlSpaceAndWideCharactersAreTyped)
{
    editor::TScrPascalMemoStyler styler;
    m().SetSyntaxStyles(&styler);
    // Ctrl+Space swallows its own key press only; the keys after it are typed
    struct Row {
        QString before;
        bool escape;
        QString after, expected;
    };
    for (const Row& r : {Row{"zzz", false, ";x", "zzz;x"}, Row{"ShowM", true, "(1", "ShowM(1"},
                         Row{"a", false, "[]=,", "a[]=,"}}) {
        setText("");
        type(r.before);
        key(Qt::Key_Space, Qt::ControlModifier);
        if (r.escape)
            key(Qt::Key_Escape);
        type(r.after);
        EXPECT_EQ(m().Line(0), r.expected) << r.expected.toStdString();
        ed->CancelCompletion();
    }
    // characters beyond 16 bits from a key event, as from an input method
    setText("");
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    sendText(ed.get(), 0, emoji);
    sendText(ed.get(), Qt::Key_unknown, QString::fromUcs4(U"\U00020000"));
    EXPECT_EQ(m().Line(0), emoji + QString::fromUcs4(U"\U00020000"));
    m().SetSyntaxStyles(nullptr);
}

TEST_F(EditorInput, WheelPartsAddUpPixelsScrollAndTheSideWheelScrollsColumns)
{
    QStringList lines;
    for (int i = 0; i < 300; ++i)
        lines << QString("line %1 ").arg(i) + QString(200, 'x');
    setText(lines.join("\r\n"));
    auto wheel = [&](QPoint pixels, QPoint angle) {
        QWheelEvent e(QPointF(100, 100), ed->mapToGlobal(QPointF(100, 100)), pixels, angle, Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(vp(), &e);
    };
    // eight events of a high-resolution wheel make one notch (a row per 30)
    wheel({}, {0, -15});
    EXPECT_EQ(m().TopLine(), 0);
    for (int i = 0; i < 6; ++i)
        wheel({}, {0, -15});
    EXPECT_EQ(m().TopLine(), 3);
    wheel({}, {0, -15});
    EXPECT_EQ(m().TopLine(), 4);
    // touchpad pixels: a row per cell height, parts kept for the next event
    // (half rows of whatever height the font gives, odd ones included)
    const int h = ed->CharHeight();
    for (int i = 0; i < 6; ++i) {
        wheel({0, -(i % 2 ? h - h / 2 : h / 2)}, {0, -20});
        EXPECT_EQ(m().TopLine(), 4 + (i + 1) / 2) << i;
    }
    wheel({0, 2 * h}, {0, 40});
    EXPECT_EQ(m().TopLine(), 5);
    EXPECT_EQ(ed->verticalScrollBar()->value(), 5);
    // the horizontal wheel scrolls sideways, back to the start at most
    wheel({}, {-120, 0});
    EXPECT_EQ(m().LeftCol(), 4);
    EXPECT_EQ(ed->horizontalScrollBar()->value(), 4);
    wheel({}, {240, 0});
    EXPECT_EQ(m().LeftCol(), 0);
    EXPECT_EQ(m().TopLine(), 5);
}

TEST_F(EditorInput, CompletionKeysSpaceAcceptsTabAndEscapeClose)
{
    editor::TScrPascalMemoStyler styler;
    m().SetSyntaxStyles(&styler);
    struct Row {
        Qt::Key key;
        QString expected;
        Qt::KeyboardModifiers mods = Qt::NoModifier;
    };
    for (const Row& r : {Row{Qt::Key_Space, "ShowMessage"}, Row{Qt::Key_Return, "ShowMessage"},
                         Row{Qt::Key_Tab, "ShowM"}, Row{Qt::Key_Backtab, "ShowM", Qt::ShiftModifier},
                         Row{Qt::Key_Escape, "ShowM"}}) {
        setText("");
        type("ShowM");
        key(Qt::Key_Space, Qt::ControlModifier);
        ASSERT_TRUE(ed->Popup()->isVisible());
        key(r.key, r.mods);
        EXPECT_FALSE(ed->Popup()->isVisible()) << r.key;
        EXPECT_EQ(m().Line(0), r.expected) << r.key; // no tab; the blank after the name
        if (r.expected == "ShowM")
            EXPECT_EQ(m().CurX(), 5) << r.key; // closing the list leaves the caret
        ed->HintWindow()->hide();
    }
    // with KeepLastSize a list resized by the user opens in that size again
    m().AutoCompletion.KeepLastSize = true;
    type(" Sho");
    key(Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(ed->Popup()->isVisible());
    ed->Popup()->resize(321, 123);
    key(Qt::Key_Escape);
    EXPECT_FALSE(m().AutoCompletion.AutoWidth);
    key(Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(ed->Popup()->isVisible());
    EXPECT_EQ(ed->Popup()->size(), QSize(int(std::lround(321 / ed->DPIFactor()) * ed->DPIFactor()),
                                         int(std::lround(123 / ed->DPIFactor()) * ed->DPIFactor())));
    key(Qt::Key_Escape);
    m().SetSyntaxStyles(nullptr);
}

// A character typed with AltGr is typed like any other, whether it comes
// with Ctrl and Alt held (the two keys AltGr stands for on some systems, the
// event's key being the character's or the key's own) or after a press of
// AltGr itself: one that continues a name filters the open list, any other
// closes it, and each goes into the text, with the list open or not. Ctrl
// with Alt and no character is still no character.
TEST_F(EditorInput, CharactersTypedWithAltGrAreTypedAndFilterTheList)
{
    editor::TScrPascalMemoStyler styler;
    m().SetSyntaxStyles(&styler);
    m().OnGetAutoCompletionList = [](const QString&, editor::TCompletionList& list) {
        list.clear();
        list << QString::fromUtf8("var Ma\u00b5x") << QString::fromUtf8("var Ma\u00dfband") << "var Mabc";
    };
    const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    auto typeWith = [&](const char* delivery, Qt::Key key, const QString& text) {
        if (QByteArray(delivery) == "altgr key") {
            // X11: AltGr goes down as a key of its own, the character
            // follows with the group switched
            QTest::sendKeyEvent(QTest::Press, ed.get(), Qt::Key_AltGr, QString(), Qt::GroupSwitchModifier);
            QTest::sendKeyEvent(QTest::Click, ed.get(), key, text, Qt::GroupSwitchModifier);
            QTest::sendKeyEvent(QTest::Release, ed.get(), Qt::Key_AltGr, QString(), Qt::NoModifier);
        } else {
            QTest::sendKeyEvent(QTest::Press, ed.get(), Qt::Key_Control, QString(), Qt::ControlModifier);
            QTest::sendKeyEvent(QTest::Press, ed.get(), Qt::Key_Alt, QString(), ctrlAlt);
            QTest::sendKeyEvent(QTest::Click, ed.get(), key, text, ctrlAlt);
            QTest::sendKeyEvent(QTest::Release, ed.get(), Qt::Key_Alt, QString(), Qt::ControlModifier);
            QTest::sendKeyEvent(QTest::Release, ed.get(), Qt::Key_Control, QString(), Qt::NoModifier);
        }
    };
    const QString mu = QString::fromUtf8("\u00b5"), sharpS = QString::fromUtf8("\u00df");
    const struct {
        const char* delivery;
        Qt::Key key;
        QString text;
        bool open;            // the list after the character
        QString first;        // its first entry when open
    } cases[] = {
        {"ctrl+alt", Qt::Key_mu, mu, true, QString::fromUtf8("var Ma\u00b5x")},
        {"ctrl+alt", Qt::Key_M, mu, true, QString::fromUtf8("var Ma\u00b5x")},
        {"ctrl+alt", Qt::Key_ssharp, sharpS, true, QString::fromUtf8("var Ma\u00dfband")},
        {"ctrl+alt", Qt::Key_At, "@", false, {}},
        {"ctrl+alt", Qt::Key_Q, "@", false, {}},
        {"ctrl+alt", Qt::Key_BraceLeft, "{", false, {}},
        {"ctrl+alt", Qt::Key_Backslash, "\\", false, {}},
        {"altgr key", Qt::Key_mu, mu, true, QString::fromUtf8("var Ma\u00b5x")},
        {"altgr key", Qt::Key_At, "@", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.delivery) + " " + c.text.toStdString());
        setText("");
        type("Ma");
        key(Qt::Key_Space, Qt::ControlModifier);
        ASSERT_TRUE(ed->Popup()->isVisible());
        ASSERT_EQ(ed->Popup()->count(), 3);
        typeWith(c.delivery, c.key, c.text);
        EXPECT_EQ(m().Line(0), "Ma" + c.text);
        EXPECT_EQ(ed->Popup()->isVisible(), c.open);
        if (c.open) {
            EXPECT_EQ(ed->Popup()->count(), 1);
            EXPECT_EQ(ed->Popup()->CurrentEntry(), c.first);
        }
        ed->CancelCompletion();
        // without a list the character goes in just the same
        setText("");
        typeWith(c.delivery, c.key, c.text);
        EXPECT_EQ(m().Line(0), c.text);
    }
    // Ctrl+Alt with a key that makes no character types nothing
    setText("");
    type("Ma");
    key(Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(ed->Popup()->isVisible());
    typeWith("ctrl+alt", Qt::Key_Q, QString());
    EXPECT_EQ(m().Line(0), "Ma");
    ed->CancelCompletion();
    m().SetSyntaxStyles(nullptr);
}

TEST_F(EditorInput, WrappedLinesScrollMoveAndHitTestByDisplayRows)
{
    QString longLine;
    while (longLine.size() < 355)
        longLine += "word ";
    // no trailing blank: leaving the line with word wrap on would cut it
    longLine.truncate(354);
    setText("first\r\n" + longLine + "\r\nlast");
    m().SetWordWrap(editor::wwClientWidth);
    ed->Refresh();
    const std::vector<int> starts = m().RowStarts(1);
    ASSERT_GE(starts.size(), 5u);
    EXPECT_EQ(m().RowCount(), int(starts.size()) + 2);
    EXPECT_FALSE(ed->horizontalScrollBar()->isVisible());
    EXPECT_EQ(ed->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Down walks the display rows of the long line, keeping the column
    m().SetCursor(2, 0);
    key(Qt::Key_Down);
    EXPECT_EQ(m().CurY(), 1);
    EXPECT_EQ(m().CurX(), 2);
    key(Qt::Key_Down);
    EXPECT_EQ(m().CurY(), 1);
    EXPECT_EQ(m().CurX(), starts[1] + 2);
    for (size_t i = 2; i < starts.size(); ++i)
        key(Qt::Key_Down);
    EXPECT_EQ(m().CurX(), starts.back() + 2);
    key(Qt::Key_Down);
    EXPECT_EQ(m().CurY(), 2);
    key(Qt::Key_Up);
    EXPECT_EQ(m().CurY(), 1);
    EXPECT_EQ(m().CurX(), starts.back() + 2);
    // a click on the second display row puts the caret into that row's text
    QTest::mouseClick(vp(), Qt::LeftButton, {}, cell(3, 2));
    EXPECT_EQ(m().CurY(), 1);
    EXPECT_EQ(m().CurX(), starts[1] + 3);
    QTest::mouseClick(vp(), Qt::LeftButton, {}, cell(60, 2));
    EXPECT_EQ(m().CurY(), 1);
    EXPECT_GE(m().CurX(), starts[1]);
    EXPECT_LT(m().CurX(), starts[2]);
    // the wheel and the scroll bar move by display rows
    ed->resize(640, 4 * ed->CharHeight() + 4);
    ed->Refresh();
    QWheelEvent down(QPointF(100, 10), ed->mapToGlobal(QPointF(100, 10)), {}, QPoint(0, -30), Qt::NoButton, {},
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(vp(), &down);
    EXPECT_EQ(m().TopRow(), 1);
    EXPECT_EQ(m().TopLine(), 1);
    ed->verticalScrollBar()->setValue(3);
    EXPECT_EQ(m().TopRow(), 3);
    EXPECT_EQ(m().TopLine(), 1);
    // the caret's row is scrolled into view
    m().SetCursor(0, 2);
    m().EnsureCursorVisible();
    EXPECT_GE(m().RowOfLine(2), m().TopRow());
    EXPECT_LT(m().RowOfLine(2), m().TopRow() + ed->VisibleRows());
}

TEST_F(EditorInput, FoldingAndBreakpointsOnWrappedLines)
{
    editor::TScrPascalMemoStyler styler;
    m().SetSyntaxStyles(&styler);
    m().SetCodeFoldingEnabled(true);
    QString longLine = "  x := 1";
    while (longLine.size() < 300)
        longLine += " + 1";
    setText("procedure A;\r\nbegin\r\n" + longLine + ";\r\nend;\r\ny;");
    m().AutoCodeFold();
    m().SetWordWrap(editor::wwClientWidth);
    ed->Refresh();
    ASSERT_TRUE(m().IsNode(0));
    const int wrapped = int(m().RowStarts(2).size());
    ASSERT_GT(wrapped, 2);
    EXPECT_EQ(m().RowCount(), 4 + wrapped);
    // a gutter click on any row of the wrapped line names that line
    int clicked = -1;
    ed->OnGutterClick = [&](int line) { clicked = line; };
    QTest::mouseClick(vp(), Qt::LeftButton, {}, QPoint(10, 3 * ed->CharHeight() + 2));
    EXPECT_EQ(clicked, 2);
    m().SetBreakPoint(2, true);
    ed->Refresh();
    const QImage img = vp()->grab().toImage();
    const int h = ed->CharHeight();
    const QColor red(m().BreakpointColor.red(), m().BreakpointColor.green(), m().BreakpointColor.blue());
    // the disc on the line's first row only, its background on all its rows
    EXPECT_EQ(img.pixelColor(7, 2 * h + 9), red);
    EXPECT_NE(img.pixelColor(7, 3 * h + 9), red);
    for (int row = 2; row < 2 + wrapped; ++row)
        EXPECT_EQ(img.pixelColor(ed->TextRect().right() - 2, row * h + 1), red) << row;
    EXPECT_NE(img.pixelColor(ed->TextRect().right() - 2, (2 + wrapped) * h + 1), red);
    // collapsing hides every row of the wrapped line
    const QRect fr = ed->FoldColumnRect();
    QTest::mouseClick(vp(), Qt::LeftButton, {}, QPoint(fr.left() + 6, h / 2));
    EXPECT_FALSE(m().GetExpandNode(0));
    EXPECT_EQ(m().RowCount(), 2);
    QTest::mouseClick(vp(), Qt::LeftButton, {}, cell(1, 1));
    EXPECT_EQ(m().CurY(), 4);
    m().SetSyntaxStyles(nullptr);
}

TEST_F(EditorInput, CompletionListDrawsKindImages)
{
    m().OnGetAutoCompletionList = [](const QString&, editor::TCompletionList& list) {
        // the kind codes decide, not the labels: a procedure of a host
        // class is a method
        list << editor::TCompletionEntry("var Count", editor::ckVariable)
             << editor::TCompletionEntry("procedure Navigate", editor::ckMethod) << "plain";
    };
    m().AutoCompletion.ShowImages = true;
    key(Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(ed->Popup()->isVisible());
    ASSERT_EQ(ed->Popup()->count(), 3);
    const QImage img = ed->Popup()->viewport()->grab().toImage();
    auto at = [&](int row, QPoint offset) {
        return img.pixelColor(ed->Popup()->visualItemRect(ed->Popup()->item(row)).topLeft() + offset);
    };
    EXPECT_EQ(at(0, {8, 2}), QColor(0, 0, 255)); // the variable's diamond
    EXPECT_EQ(at(1, {8, 2}).rgb(), ed->Popup()->KindImage(editor::ckMethod).toImage().pixelColor(8, 2).rgb());
    EXPECT_GE(ed->Popup()->visualItemRect(ed->Popup()->item(0)).height(), 16);
    EXPECT_TRUE(ed->Popup()->KindImage(ed->Popup()->KindOf(2)).isNull());
    key(Qt::Key_Escape);
}

// An image list on the editor gives the kinds their images (images 0 to 4:
// variable, property, event, procedure and function, method); an empty list
// brings back the built-in ones. A copy of the editor takes the list along.
TEST_F(EditorInput, CompletionListImagesComeFromTheEditorsImageList)
{
    m().OnGetAutoCompletionList = [](const QString&, editor::TCompletionList& list) {
        using editor::TCompletionEntry;
        list << TCompletionEntry("var Count", editor::ckVariable) << TCompletionEntry("property Size", editor::ckProperty)
             << TCompletionEntry("event OnClick", editor::ckEvent)
             << TCompletionEntry("procedure Navigate", editor::ckProcedure)
             << TCompletionEntry("function Total", editor::ckFunction) << TCompletionEntry("method Run", editor::ckMethod);
    };
    const QColor colours[] = {Qt::red, Qt::green, Qt::cyan, Qt::magenta, Qt::yellow};
    QList<QPixmap> images;
    for (const QColor& c : colours) {
        QPixmap p(16, 16);
        p.fill(c);
        images << p;
    }
    ScriptEditor copy;
    copy.Memo().OnGetAutoCompletionList = m().OnGetAutoCompletionList;
    ed->SetAutoCompletionListImages(images);
    copy.Assign(*ed);
    const int expected[] = {0, 1, 2, 3, 3, 4};  // the image of each entry
    for (ScriptEditor* e : {ed.get(), &copy}) {
        e->Memo().AutoCompletion.ShowImages = true;
        e->show();
        e->setFocus();
        QTest::keyClick(e, Qt::Key_Space, Qt::ControlModifier);
        ASSERT_TRUE(e->Popup()->isVisible());
        ASSERT_EQ(e->Popup()->count(), 6);
        const QImage img = e->Popup()->viewport()->grab().toImage();
        for (int row = 0; row < 6; ++row) {
            SCOPED_TRACE(row);
            const QPoint at = e->Popup()->visualItemRect(e->Popup()->item(row)).topLeft() + QPoint(8, 2);
            EXPECT_EQ(img.pixelColor(at), colours[expected[row]]);
        }
        QTest::keyClick(e, Qt::Key_Escape);
    }
    ed->SetAutoCompletionListImages({});
    EXPECT_TRUE(ed->AutoCompletionListImages().isEmpty());
    key(Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(ed->Popup()->isVisible());
    const QImage img = ed->Popup()->viewport()->grab().toImage();
    EXPECT_EQ(img.pixelColor(ed->Popup()->visualItemRect(ed->Popup()->item(0)).topLeft() + QPoint(8, 2)),
              QColor(0, 0, 255)); // the built-in variable's diamond
    key(Qt::Key_Escape);
}

// A parameter hint opened near the screen's right edge moves left so that
// the whole parameter list can be read.
TEST_F(EditorInput, TheParameterHintStaysOnTheScreen)
{
    const QRect avail = ed->screen()->availableGeometry();
    ed->move(avail.right() - ed->width() + 1, avail.top() + 50);
    editor::TScrPascalMemoStyler styler;
    m().SetSyntaxStyles(&styler);
    const QString params = "measureID: string; transformationID: string; propertyName: string";
    m().OnGetParameterHint = [&](const QString&, QString& hint, bool& handled) {
        hint = "Recommended(" + params + ")";
        handled = true;
    };
    type(QString(40, 'x') + " + Recommended(");
    ASSERT_TRUE(ed->HintWindow()->isVisible());
    const QRect g = ed->HintWindow()->frameGeometry();
    EXPECT_TRUE(avail.contains(g)) << g.left() << "," << g.top() << " " << g.width() << "x" << g.height();
    EXPECT_GT(g.width(), QFontMetrics(ed->HintWindow()->font()).horizontalAdvance(params) / 2);
    m().SetSyntaxStyles(nullptr);
}

TEST_F(EditorInput, TheCompletionListStaysOnTheScreenByTheCaret)
{
    const QRect avail = ed->screen()->availableGeometry();
    ed->move(avail.center().x() - 150, avail.top() + 50);
    setText(";;");
    key(Qt::Key_End);
    const QPoint caret = vp()->mapToGlobal(ed->CellToPoint(2, 1));
    ASSERT_TRUE(avail.contains(caret));
    const int room = avail.right() + 1 - caret.x();
    // a long entry about so many pixels wide, and enough short ones for a
    // vertical scroll bar
    const int wPixels = QFontMetrics(ed->Popup()->font()).horizontalAdvance(QLatin1Char('W'));
    int wanted = 0;
    m().OnGetAutoCompletionList = [&](const QString&, editor::TCompletionList& list) {
        list = {"function Lookup(" + QString(wanted / wPixels, 'W') + ")"};
        for (int i = 0; i < 30; ++i)
            list << QString("var V%1: Integer").arg(i);
    };
    struct Case {
        const char* name;
        int width;
    };
    for (const Case& c : {Case{"fits right of the caret", room / 2},
                          Case{"wider than the room right of the caret", room + (avail.width() - room) / 2},
                          Case{"wider than the screen", 3 * avail.width()}}) {
        wanted = c.width;
        key(Qt::Key_Space, Qt::ControlModifier);
        editor::CompletionPopup* list = ed->Popup();
        ASSERT_TRUE(list->isVisible()) << c.name;
        ASSERT_EQ(list->count(), 31) << c.name;
        // the list and its scroll bar lie on the screen, by the caret as far
        // as it fits there
        const QRect g = list->frameGeometry();
        EXPECT_TRUE(avail.contains(g)) << c.name;
        EXPECT_EQ(g.top(), caret.y()) << c.name;
        const QScrollBar* bar = list->verticalScrollBar();
        ASSERT_TRUE(bar->isVisible()) << c.name;
        EXPECT_TRUE(avail.contains(QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size()))) << c.name;
        if (c.width < room) {
            EXPECT_EQ(g.left(), caret.x()) << c.name;
        } else {
            EXPECT_EQ(g.right(), avail.right()) << c.name; // moved left no further
            EXPECT_LT(g.left(), caret.x()) << c.name;
        }
        // an entry wider than the list ends in an ellipsis, not in cut
        // glyphs: the last pixels of its row hold dots at most
        const QImage img = list->viewport()->grab().toImage();
        const QRect row = list->visualItemRect(list->item(0));
        const QColor ground = img.pixelColor(1, row.top());
        const int ellipsis = QFontMetrics(list->font()).horizontalAdvance(QChar(0x2026));
        int top = row.bottom(), bottom = row.top();
        for (int x = img.width() - ellipsis + 2; x < img.width(); ++x)
            for (int y = row.top(); y <= row.bottom(); ++y)
                if (img.pixelColor(x, y) != ground) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        if (c.width > avail.width()) {
            EXPECT_EQ(g.width(), avail.width()) << c.name;
            EXPECT_LE(bottom - top, 3) << c.name;
        }
        key(Qt::Key_Escape);
        ASSERT_FALSE(list->isVisible());
    }
}

TEST_F(EditorInput, ReplacingTheWholeTextForgetsTheOldBlockPair)
{
    editor::TScrPascalMemoStyler styler;
    m().SetSyntaxStyles(&styler);
    setText("procedure A;\r\nvar i: Integer;\r\nbegin\r\n  x := 1;\r\nend;");
    QTest::mouseClick(vp(), Qt::LeftButton, {}, cell(3, 3));
    key(Qt::Key_Down);
    key(Qt::Key_Up);
    ASSERT_EQ(m().BESelLine, 2);
    ASSERT_EQ(m().BSSelLine, 4);
    const QColor block(m().BlockColor.red(), m().BlockColor.green(), m().BlockColor.blue());
    auto blockCells = [&] {
        const QImage img = vp()->grab().toImage();
        QList<int> rows;
        for (int row = 0; row < 6; ++row)
            for (int x = ed->TextRect().left(); x < ed->TextRect().left() + 100; ++x)
                if (img.pixelColor(x, row * ed->CharHeight() + 1) == block) {
                    rows << row;
                    break;
                }
        return rows;
    };
    EXPECT_EQ(blockCells(), QList<int>({2, 4}));
    // the whole text replaced, as loading a project does: the caret's new
    // place decides, nothing of the old pair stays
    setText("begin\r\n  y := 2;\r\nend;");
    EXPECT_EQ(m().BESelLine, 0);
    EXPECT_EQ(m().BSSelLine, 2);
    EXPECT_EQ(blockCells(), QList<int>({0, 2}));
    setText("x := 3;");
    EXPECT_EQ(m().BESelLine, -1);
    EXPECT_EQ(m().BSSelLine, -1);
    EXPECT_TRUE(blockCells().isEmpty());
    m().Clear();
    ed->Refresh();
    EXPECT_EQ(m().BSSelLine, -1);
    m().SetSyntaxStyles(nullptr);
}

// An edit that moves the block words moves their highlight with them: the
// pair is matched again for the text and caret the edit leaves.
TEST_F(EditorInput, TheBlockPairFollowsTheTextOfAnEdit)
{
    editor::TScrPascalMemoStyler styler;
    m().SetSyntaxStyles(&styler);
    const QString block = QStringLiteral("procedure A;\r\nbegin\r\n  x := 1;\r\n  y := 2;\r\nend;");
    const struct Case {
        const char* name;
        QString text;
        int x, y;  // the caret before the keys
        std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
        int startLine, startCol, endLine, endCol;
    } cases[] = {
        {"Backspace joins the end's line to the one above", block, 0, 4, {{Qt::Key_Backspace, {}}}, 1, 0, 3, 9},
        {"Delete joins the end's line to the caret's", block, 9, 3, {{Qt::Key_Delete, {}}}, 1, 0, 3, 9},
        {"Ctrl+Backspace joins too", block, 0, 4, {{Qt::Key_Backspace, Qt::ControlModifier}}, 1, 0, 3, 9},
        {"Backspace joins the begin's line to the one above", block, 0, 1, {{Qt::Key_Backspace, {}}}, 0, 12, 3, 0},
        {"Return moves the end to a line of its own",
         QStringLiteral("begin\r\n  x := 1; end;"), 9, 1, {{Qt::Key_Return, {}}}, 0, 0, 2, 2},
        {"undoing a join puts the end back", block, 0, 4,
         {{Qt::Key_Backspace, {}}, {Qt::Key_Z, Qt::ControlModifier}}, 1, 0, 4, 0},
    };
    const QColor color(m().BlockColor.red(), m().BlockColor.green(), m().BlockColor.blue());
    // The first column of each row whose cells are painted in the block colour.
    auto paintedCells = [&] {
        const QImage img = vp()->grab().toImage();
        std::vector<std::pair<int, int>> cells;
        for (int row = 0; row < 6; ++row)
            for (int col = 0; col < 20; ++col)
                if (img.pixelColor(ed->CellToPoint(col, row) + QPoint(1, 1)) == color) {
                    cells.emplace_back(row, col);
                    break;
                }
        return cells;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setText(c.text);
        m().SetCursor(c.x, c.y);
        for (const auto& [k, mods] : c.keys)
            key(k, mods);
        EXPECT_EQ((std::vector<int>{m().BESelLine, m().BESelStart, m().BSSelLine, m().BSSelStart}),
                  (std::vector<int>{c.startLine, c.startCol, c.endLine, c.endCol}));
        EXPECT_EQ(paintedCells(),
                  (std::vector<std::pair<int, int>>{{c.startLine, c.startCol}, {c.endLine, c.endCol}}));
    }
    m().SetSyntaxStyles(nullptr);
}

TEST_F(EditorInput, PastesAndCutsPutTheFoldMarkersOnTheirRegions)
{
    editor::TScrPascalMemoStyler styler;
    m().SetSyntaxStyles(&styler);
    m().SetCodeFoldingEnabled(true);
    const QString text = "procedure A;\r\nbegin\r\n  x;\r\nend;";
    struct Case {
        const char* name;
        int selFrom, selTo; // text offsets of the selection before the key
        Qt::Key key;        // Ctrl+V pastes the clipboard, Ctrl+X cuts
        QString clip;
        QList<int> nodes;   // the lines that start regions afterwards
    } cases[] = {
        {"a routine before the first line", 0, 0, Qt::Key_V, "procedure B;\r\nbegin\r\nend;\r\n", {0, 3}},
        {"lines into the start of a node line", 0, 0, Qt::Key_V, "x;\r\ny;", {1}},
        {"a break into the end word", 29, 29, Qt::Key_V, "\r\n", {}},
        {"a routine after the last line", 31, 31, Qt::Key_V, "\r\nfunction F;\r\nbegin\r\nend;", {0, 4}},
        {"the end line cut away", 25, 31, Qt::Key_X, "", {}},
    };
    for (const Case& c : cases) {
        setText(text);
        ASSERT_TRUE(m().IsNode(0));
        m().SetSelStart(c.selFrom);
        m().SetSelLength(c.selTo - c.selFrom);
        int x = 0, y = 0;
        m().PosFromText(c.selTo, x, y);
        m().PlaceCaret(x, y);
        if (!c.clip.isEmpty())
            QGuiApplication::clipboard()->setText(c.clip);
        key(c.key, Qt::ControlModifier);
        QList<int> nodes;
        for (int i = 0; i < m().LineCount(); ++i)
            if (m().IsNode(i))
                nodes << i;
        EXPECT_EQ(nodes, c.nodes) << c.name << "\n" << m().Text().toStdString();
        // a collapsed region hides exactly its own lines
        if (!nodes.isEmpty()) {
            m().SetExpandNode(nodes.back(), false);
            EXPECT_EQ(m().VisIndexToLineIndex(nodes.back() + 1), m().GetNodeEndLine(nodes.back()) + 1) << c.name;
        }
    }
    m().SetSyntaxStyles(nullptr);
}

// After a Delete of a selection over several lines, and after every undo
// and redo, the fold boxes are those the same text shows when loaded: no box
// of deleted lines stays, none of restored lines is missing.
TEST_F(EditorInput, TheFoldBoxesFollowDeletesUndoAndRedo)
{
    editor::TScrPascalMemoStyler styler;
    m().SetSyntaxStyles(&styler);
    m().SetCodeFoldingEnabled(true);
    ScriptEditor fresh;
    fresh.Memo().SetSyntaxStyles(&styler);
    fresh.Memo().SetCodeFoldingEnabled(true);
    auto regions = [](TScrCustomMemo& memo) {
        std::vector<std::pair<int, int>> r;
        for (int i = 0; i < memo.LineCount(); ++i)
            if (memo.IsNode(i))
                r.push_back({i, memo.GetNodeEndLine(i)});
        return r;
    };
    auto loadedRegions = [&](const QString& text) {
        fresh.Memo().SetText(text);
        return regions(fresh.Memo());
    };
    // two routines; offsets: 12 the end of "procedure A;", 31 the end of
    // its "end;", 16 inside its "begin", 42 inside "procedure B;"
    const QString text = "procedure A;\r\nbegin\r\n  x;\r\nend;\r\nprocedure B;\r\nbegin\r\n  y;\r\nend;";
    using Keys = std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, none = Qt::NoModifier;
    const struct {
        const char* name;
        int selFrom, selTo;
        Keys keys;
    } cases[] = {
        {"Delete from a line end to a line end", 12, 31, {{Qt::Key_Delete, none}}},
        {"Delete from inside a line into another", 16, 42, {{Qt::Key_Delete, none}}},
        {"Delete, undo, redo", 12, 31, {{Qt::Key_Delete, none}, {Qt::Key_Z, ctrl}, {Qt::Key_Y, ctrl}}},
        {"the whole text replaced, undo, redo", 0, 0,
         {{Qt::Key_A, ctrl}, {Qt::Key_V, ctrl}, {Qt::Key_Z, ctrl}, {Qt::Key_Y, ctrl}, {Qt::Key_Z, ctrl}}},
    };
    QGuiApplication::clipboard()->setText("x := 1;\r\ny := 2;");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setText(text);
        ASSERT_EQ(regions(m()), (std::vector<std::pair<int, int>>{{0, 3}, {4, 7}}));
        m().SetSelStart(c.selFrom);
        m().SetSelLength(c.selTo - c.selFrom);
        int x = 0, y = 0;
        m().PosFromText(c.selTo, x, y);
        m().PlaceCaret(x, y);
        for (const auto& [k, mods] : c.keys) {
            key(k, mods);
            SCOPED_TRACE(QKeySequence(k | mods).toString().toStdString());
            EXPECT_EQ(regions(m()), loadedRegions(m().Text())) << m().Text().toStdString();
        }
    }
    m().SetSyntaxStyles(nullptr);
    fresh.Memo().SetSyntaxStyles(nullptr);
}

TEST_F(EditorInput, TheCompletionListIsWideEnoughForEveryEntry)
{
    const QStringList entries = {"var AVeryLongVariableNameForTheWidthTest: Integer", "constructor Create(AOwner: TObject)",
                                 "function Name(A: Integer): string", "plain"};
    m().OnGetAutoCompletionList = [&](const QString&, editor::TCompletionList& list) {
        for (const QString& e : entries)
            list << e;
    };
    for (bool images : {false, true}) {
        m().AutoCompletion.ShowImages = images;
        key(Qt::Key_Space, Qt::ControlModifier);
        ASSERT_TRUE(ed->Popup()->isVisible());
        ASSERT_EQ(ed->Popup()->count(), entries.size());
        QListWidget* list = ed->Popup();
        const QImage img = list->viewport()->grab().toImage();
        for (int row = 0; row < list->count(); ++row) {
            const QRect r = list->visualItemRect(list->item(row));
            const QColor bg = img.pixelColor(r.right(), r.center().y());
            int inkRight = -1;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (img.pixelColor(x, y) != bg)
                        inkRight = std::max(inkRight, x);
            // the entry's last glyph ends clear of the edge
            EXPECT_LT(inkRight, img.width() - 6) << entries[row].toStdString() << " images " << images;
            if (row == 0) { // the widest entry sets the width
                EXPECT_GT(inkRight, img.width() / 2);
            }
        }
        key(Qt::Key_Escape);
        ASSERT_FALSE(ed->Popup()->isVisible());
    }
}

// After a typed "(" and the pause the list opens as after a dot; the
// parameter hint is up at once (the caret moved with hpAuto), hides when its
// time is up and comes back with the next keys inside the call, the current
// parameter in bold. With AutoDisplay off the pause opens nothing.
TEST_F(EditorInput, ABracketOpensTheListAndTheHintFollowsTheTyping)
{
    editor::TScrPascalMemoStyler styler;
    styler.HintParameter().Parameters = {"TableLookup(Table: string; Key: string)"};
    styler.HintParameter().BkColor = editor::clYellow; // the hint's colours are the styler's
    m().SetSyntaxStyles(&styler);
    m().OnGetAutoCompletionList = [](const QString&, editor::TCompletionList& list) { list << "var Rates"; };
    type("vorn.TableLookup(");
    ASSERT_TRUE(ed->CompletionTimer()->isActive());
    EXPECT_TRUE(ed->HintWindow()->isVisible());
    EXPECT_EQ(ed->HintWindow()->palette().color(QPalette::Window), QColor(Qt::yellow));
    ed->CompletionTimer()->start(0);
    QCoreApplication::processEvents();
    ASSERT_TRUE(ed->Popup()->isVisible());
    key(Qt::Key_Escape);
    ed->HintTimer()->start(0); // its time is up
    QCoreApplication::processEvents();
    EXPECT_FALSE(ed->HintWindow()->isVisible());
    type("'rates', ");
    ASSERT_TRUE(ed->HintWindow()->isVisible());
    EXPECT_TRUE(ed->HintWindow()->text().contains("<b> Key: string</b>")) << ed->HintWindow()->text().toStdString();

    setText("");
    m().AutoCompletion.AutoDisplay = false;
    type("vorn.");
    ed->CompletionTimer()->start(0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(ed->Popup()->isVisible());
    m().SetSyntaxStyles(nullptr);
}

// The parameter hint keeps its place while the author types the call's
// arguments (it only follows the caret's line); once hidden, it opens again
// under the caret.
TEST_F(EditorInput, TheParameterHintStaysInPlaceWhileTheArgumentsAreTyped)
{
    editor::TScrPascalMemoStyler styler;
    styler.HintParameter().Parameters = {"Lookup(Table: string; Key: string)"};
    m().SetSyntaxStyles(&styler);
    auto caretX = [&] { return ed->viewport()->mapToGlobal(ed->CellToPoint(m().CurX(), 0)).x(); };
    type("  x := Lookup(");
    ASSERT_TRUE(ed->HintWindow()->isVisible());
    const QPoint opened = ed->HintWindow()->pos();
    EXPECT_EQ(opened.x(), caretX());
    type("'rates', 'ke");
    ASSERT_TRUE(ed->HintWindow()->isVisible());
    EXPECT_TRUE(ed->HintWindow()->text().contains("<b> Key: string</b>")) << ed->HintWindow()->text().toStdString();
    EXPECT_EQ(ed->HintWindow()->pos(), opened);
    // Down onto another call: the hint opens under the caret there
    m().Lines().Add("            y := Lookup('abcdefgh', 'g");
    ed->Refresh();
    key(Qt::Key_Down);
    ASSERT_EQ(m().CurY(), 1);
    ASSERT_TRUE(ed->HintWindow()->isVisible());
    EXPECT_EQ(ed->HintWindow()->pos().x(), caretX());
    EXPECT_GT(ed->HintWindow()->pos().y(), opened.y());
    // hidden, it opens under the caret again (the next caret move asks)
    key(Qt::Key_Escape);
    ASSERT_FALSE(ed->HintWindow()->isVisible());
    key(Qt::Key_Left);
    ASSERT_TRUE(ed->HintWindow()->isVisible());
    EXPECT_EQ(ed->HintWindow()->pos().x(), caretX());
    key(Qt::Key_Escape);
    m().SetSyntaxStyles(nullptr);
}

// A call the host knows no parameters for (several routines of that name,
// or none) shows no hint: no empty box at the caret, and one shown for an
// outer call goes while the caret is inside the inner one.
TEST_F(EditorInput, ACallWithoutParameterTextShowsNoHint)
{
    editor::TScrPascalMemoStyler styler;
    styler.HintParameter().Parameters = {"Lookup(Table: string; Key: string)", "Now()"};
    m().SetSyntaxStyles(&styler);
    for (const bool host : {true, false}) {
        SCOPED_TRACE(host ? "the host's hints" : "the styler's parameter lines");
        if (host)
            m().OnGetParameterHint = [](const QString& token, QString& hint, bool& handled) {
                hint = token == "LOOKUP" ? QString("Table: string; Key: string") : QString();
                handled = true;
            };
        setText("");
        const struct {
            const char* typed;
            bool shown;
        } steps[] = {
            {"  x := Lookup(", true}, {"IfThen(", false}, {"\b", true}, {"(a, b), Now(", false},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.typed);
            if (step.typed[0] == '\b')
                key(Qt::Key_Backspace);
            else
                type(step.typed);
            EXPECT_EQ(ed->HintWindow()->isVisible(), step.shown);
            if (step.shown)
                EXPECT_FALSE(ed->HintWindow()->text().isEmpty());
        }
        EXPECT_EQ(m().Line(0), "  x := Lookup(IfThen(a, b), Now(");
        m().OnGetParameterHint = nullptr;
    }
    m().SetSyntaxStyles(nullptr);
}

// After "(" the list (opened by the pause or by Ctrl+Space) and the
// parameter hint are both shown: the hint moves above the caret line, so the
// list below it covers none of it, and both stay readable.
TEST_F(EditorInput, TheListAndTheParameterHintDoNotCoverEachOther)
{
    editor::TScrPascalMemoStyler styler;
    styler.HintParameter().Parameters = {"Lookup(Table: string; Key: string)"};
    m().SetSyntaxStyles(&styler);
    m().OnGetAutoCompletionList = [](const QString&, editor::TCompletionList& list) {
        list << "var Rates: string" << "var Keys: string";
    };
    for (const bool byPause : {true, false}) {
        SCOPED_TRACE(byPause ? "pause" : "Ctrl+Space");
        setText(QStringLiteral("\r\n\r\n\r\n\r\n\r\n"));
        m().SetCursor(0, 5);
        type("  x := Lookup(");
        ASSERT_TRUE(ed->HintWindow()->isVisible());
        if (byPause) {
            ASSERT_TRUE(ed->CompletionTimer()->isActive());
            ed->CompletionTimer()->start(0);
            ASSERT_TRUE(waitFor([&] { return ed->Popup()->isVisible(); }));
        } else {
            ed->HideCompletion();
            key(Qt::Key_Space, Qt::ControlModifier);
            ASSERT_TRUE(ed->Popup()->isVisible());
        }
        const QRect hint = ed->HintWindow()->geometry(), list = ed->Popup()->geometry();
        const int lineTop = ed->viewport()->mapToGlobal(ed->CellToPoint(0, 5)).y();
        EXPECT_TRUE(ed->HintWindow()->isVisible());
        EXPECT_FALSE(hint.intersects(list)) << hint.y() << "+" << hint.height() << " / " << list.y();
        EXPECT_LE(hint.bottom(), lineTop);
        EXPECT_GE(list.top(), lineTop + ed->CharHeight());
        // typing on narrows the list; the hint keeps its place above the line
        type("r");
        ASSERT_TRUE(ed->Popup()->isVisible());
        EXPECT_EQ(ed->HintWindow()->geometry(), hint);
        key(Qt::Key_Escape);
        key(Qt::Key_Escape);
    }
    m().SetSyntaxStyles(nullptr);
}

// A dot or a bracket typed in a comment or a string opens no list, so the
// Return that ends the comment's line makes a new line and puts nothing
// in; the same token in code after a closed comment or string opens it.
TEST_F(EditorInput, NoListOpensInACommentOrAString)
{
    editor::TScrPascalMemoStyler styler;
    m().SetSyntaxStyles(&styler);
    m().OnGetAutoCompletionList = [](const QString&, editor::TCompletionList& list) { list << "function GetProperty"; };
    const struct {
        const char* before;   // the lines above
        const char* typed;
        bool opens;
    } cases[] = {
        {"", "// see vorn.", false},     {"", "x := 1; // vorn.", false},  {"", "{ vorn.", false},
        {"", "(* vorn.Get(", false},     {"", "s := 'vorn.", false},       {"", "s := 'a(", false},
        {"{ notes\r\n", "see vorn.", false},
        {"", "{ a } vorn.", true},       {"", "s := 'a'; vorn.", true},    {"", "vorn.Get(", true},
        {"{ notes }\r\n", "vorn.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        setText(QString::fromLatin1(c.before));
        const int row = m().LineCount() - 1;
        m().SetCursor(0, row);
        type(QString::fromLatin1(c.typed));
        if (ed->CompletionTimer()->isActive()) {
            ed->CompletionTimer()->start(0);
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(ed->Popup()->isVisible(), c.opens);
        if (c.opens) {
            key(Qt::Key_Escape);
            continue;
        }
        key(Qt::Key_Return);
        EXPECT_EQ(m().LineCount(), row + 2);
        EXPECT_EQ(m().Line(row), QString::fromLatin1(c.typed));
    }
    m().SetSyntaxStyles(nullptr);
}

// Each kind word is drawn in its kind's colour: a property in ColorProp.
TEST_F(EditorInput, KindWordsTakeTheirKindsColours)
{
    m().OnGetAutoCompletionList = [](const QString&, editor::TCompletionList& list) {
        list << editor::TCompletionEntry("property Size", editor::ckProperty)
             << editor::TCompletionEntry("var Count", editor::ckVariable);
    };
    m().AutoCompletion.ColorProp = editor::clMaroon;
    key(Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(ed->Popup()->isVisible());
    ed->Popup()->setCurrentRow(-1);
    const QImage img = ed->Popup()->viewport()->grab().toImage();
    // the kind word's ink: the darkest pixel of its column
    auto ink = [&](int row) {
        const QRect r = ed->Popup()->visualItemRect(ed->Popup()->item(row));
        QColor darkest = Qt::white;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x < r.left() + ed->Popup()->KindColumnWidth(); ++x)
                if (img.pixelColor(x, y).lightness() < darkest.lightness())
                    darkest = img.pixelColor(x, y);
        return darkest;
    };
    const QColor prop = ink(0), var = ink(1);
    EXPECT_TRUE(prop.red() > 2 * prop.blue() && prop.red() > 2 * prop.green()) << prop.name().toStdString();
    EXPECT_TRUE(var.blue() > 2 * var.red() && var.blue() > 2 * var.green()) << var.name().toStdString();
    key(Qt::Key_Escape);
}

// A model of the host's answers the editor's questions: a ";" typed into the
// list accepts the entry without brackets and is typed after it, a "#" asks
// for the parameter hint at once. A click on an entry accepts it; Ctrl+Tab
// moves the focus on even with WantTab.
TEST(EditorHooks, AcceptCharactersHintKeysClicksAndCtrlTab)
{
    struct Memo : TScrCustomMemo {
        bool IsCompletionAcceptChar(QChar key) const override { return key == QLatin1Char(';'); }
        bool IsHintStartKey(QChar key) const override { return key == QLatin1Char('#'); }
    };
    QWidget form;
    auto* ed = new ScriptEditor(std::make_unique<Memo>(), &form);
    auto* next = new QLineEdit(&form);
    auto* layout = new QVBoxLayout(&form);
    layout->addWidget(ed);
    layout->addWidget(next);
    form.show();
    form.activateWindow();
    ed->setFocus();
    TScrCustomMemo& m = ed->Memo();
    editor::TScrPascalMemoStyler styler;
    styler.HintParameter().Parameters = {"Show(A: string)"};
    styler.AutoCompletion().clear();
    m.SetSyntaxStyles(&styler);
    m.OnGetAutoCompletionList = [](const QString&, editor::TCompletionList& list) {
        list << "procedure Show(A: string)" << "var Shown";
    };
    QTest::keyClicks(ed, "Sh");
    QTest::keyClick(ed, Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(ed->Popup()->isVisible());
    QTest::keyClicks(ed, ";");
    EXPECT_EQ(m.Line(0), "Show;");
    EXPECT_FALSE(ed->Popup()->isVisible());

    m.AutoHintParameters = editor::hpManual;
    m.SetText("Show(");
    m.SetCursor(5, 0);
    ed->HideHint();
    QTest::keyClicks(ed, "#");
    EXPECT_TRUE(ed->HintWindow()->isVisible());

    m.SetText("Sh");
    m.SetCursor(2, 0);
    QTest::keyClick(ed, Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(ed->Popup()->isVisible());
    QTest::mouseClick(ed->Popup()->viewport(), Qt::LeftButton, {},
                      ed->Popup()->visualItemRect(ed->Popup()->item(1)).center());
    EXPECT_EQ(m.Line(0), "Shown");

    QApplication::setActiveWindow(&form);
    ed->setFocus();
    ASSERT_TRUE(ed->hasFocus());
    QTest::keyClick(ed, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(next->hasFocus());
    EXPECT_EQ(m.Line(0), "Shown");
    m.SetSyntaxStyles(nullptr);
}

// Wherever the caret line stands on the screen, the list opens below it when
// it fits there, else above it when it fits there, else on the side with
// more room and only as high as that room; it never covers the line being
// typed. A list cut to the room keeps the height asked for.
TEST_F(EditorInput, TheCompletionListNeverCoversTheCaretLine)
{
    const QRect avail = ed->screen()->availableGeometry();
    int entries = 60;
    m().OnGetAutoCompletionList = [&](const QString&, editor::TCompletionList& list) {
        for (int i = 0; i < entries; ++i)
            list << QString("var V%1: Integer").arg(i);
    };
    m().AutoCompletion.KeepLastSize = true;
    setText(";;");
    // the first line's top, from the window's position
    const int lineOrigin = vp()->mapToGlobal(ed->CellToPoint(0, 0)).y() - ed->y();
    const int lineH = ed->CharHeight(), screenH = avail.height();
    struct Case {
        const char* name;
        int lineTop;  // the caret line's top on the screen
        int height;   // the list's Height
        bool below;
        int shownHeight; // 0: as high as its rows
        int entries = 60;
    };
    const int mid = avail.top() + screenH / 2, low = avail.bottom() - lineH - 40, high = avail.top() + screenH / 4;
    for (const Case& c : {
             Case{"room below", high, 100, true, 100},
             Case{"no room below", low, 100, false, 100},
             Case{"the line at the screen's bottom", avail.bottom() + 1 - lineH, 100, false, 100},
             Case{"too high for either side, more room above", mid + 20, screenH - 40, false, mid + 20 - avail.top()},
             Case{"too high for either side, more room below", high, screenH - 40, true,
                  avail.bottom() + 1 - (high + lineH)},
             Case{"two entries, room below", high, 100, true, 100, 2},
             Case{"two entries, no room below", low, 100, false, 0, 2},
             Case{"two entries, the line at the screen's bottom", avail.bottom() + 1 - lineH, 100, false, 0, 2},
         }) {
        SCOPED_TRACE(c.name);
        m().AutoCompletion.Height = c.height;
        entries = c.entries;
        ed->move(avail.left() + 40, c.lineTop - lineOrigin);
        m().SetCursor(2, 0);
        const QPoint caret = vp()->mapToGlobal(ed->CellToPoint(2, 0));
        ASSERT_EQ(caret.y(), c.lineTop);
        key(Qt::Key_Space, Qt::ControlModifier);
        ASSERT_TRUE(ed->Popup()->isVisible());
        const QRect g = ed->Popup()->frameGeometry();
        EXPECT_TRUE(avail.contains(g)) << g.top() << " " << g.height();
        EXPECT_TRUE(g.bottom() < c.lineTop || g.top() >= c.lineTop + lineH)
            << g.top() << ".." << g.bottom() << " line " << c.lineTop;
        EXPECT_EQ(g.top() >= c.lineTop + lineH, c.below) << g.top();
        if (c.shownHeight > 0) {
            EXPECT_EQ(g.height(), c.shownHeight);
        } else {
            // every row shown, and no room for one more below the last
            const editor::CompletionPopup* list = ed->Popup();
            const QRect last = list->visualItemRect(list->item(list->count() - 1));
            EXPECT_TRUE(list->viewport()->rect().contains(last)) << last.bottom();
            EXPECT_LT(list->viewport()->height() - last.bottom(), last.height()) << g.height();
        }
        EXPECT_EQ(g.top() == c.lineTop + lineH || g.bottom() == c.lineTop - 1, true)
            << "next to the line: " << g.top() << ".." << g.bottom();
        key(Qt::Key_Escape);
        ASSERT_FALSE(ed->Popup()->isVisible());
        EXPECT_EQ(m().AutoCompletion.Height, c.height);
        EXPECT_EQ(m().Line(0), ";;");
    }
}

// The parameter hint the screen's edge would push onto the caret line goes to
// the other side of the line; one wider than the screen wraps on it.
TEST_F(EditorInput, TheParameterHintNeverCoversTheCaretLine)
{
    const QRect avail = ed->screen()->availableGeometry();
    editor::TScrPascalMemoStyler styler;
    m().SetSyntaxStyles(&styler);
    QString params;
    m().OnGetParameterHint = [&](const QString&, QString& hint, bool& handled) {
        hint = "Lookup(" + params + ")";
        handled = true;
    };
    setText("");
    const int lineH = ed->CharHeight();
    const int lineOrigin = vp()->mapToGlobal(ed->CellToPoint(0, 0)).y() - ed->y();
    const QString shortList = "Table: string; Key: string";
    QString longList;
    for (int i = 0; i < 12; ++i)
        longList += QString("parameterNumber%1: string; ").arg(i);
    struct Case {
        const char* name;
        editor::TAutoHintParameterPosition pos;
        int lineTop;
        QString params;
        bool below;
    };
    for (const Case& c : {
             Case{"below, room below", editor::hpBelowCode, avail.top() + 100, shortList, true},
             Case{"below, the line at the screen's bottom", editor::hpBelowCode, avail.bottom() + 1 - lineH,
                  shortList, false},
             Case{"above, room above", editor::hpAboveCode, avail.top() + 100, shortList, false},
             Case{"above, the line at the screen's top", editor::hpAboveCode, avail.top(), shortList, true},
             Case{"wider than the screen", editor::hpBelowCode, avail.top() + 100, longList, true},
         }) {
        SCOPED_TRACE(c.name);
        params = c.params;
        m().AutoHintParameterPosition = c.pos;
        ed->move(avail.right() - ed->width() + 1, c.lineTop - lineOrigin);
        setText("");
        type("x := Lookup(");
        ASSERT_EQ(vp()->mapToGlobal(ed->CellToPoint(0, 0)).y(), c.lineTop);
        ASSERT_TRUE(ed->HintWindow()->isVisible());
        const QRect g = ed->HintWindow()->frameGeometry();
        EXPECT_TRUE(avail.contains(g)) << g.left() << "," << g.top() << " " << g.width() << "x" << g.height();
        EXPECT_TRUE(g.bottom() < c.lineTop || g.top() >= c.lineTop + lineH)
            << g.top() << ".." << g.bottom() << " line " << c.lineTop;
        EXPECT_EQ(g.top() >= c.lineTop + lineH, c.below) << g.top();
        // the whole list can be read: as wide as its text, or lines of it
        const QFontMetrics fm(ed->HintWindow()->font());
        EXPECT_GE(g.width() * (g.height() / fm.height()), fm.horizontalAdvance(c.params)) << g.width() << "x" << g.height();
        key(Qt::Key_Escape);
    }
    m().SetSyntaxStyles(nullptr);
}

// The list stays where it opened while the name is typed into it and
// erased again; it follows the caret only to the caret's left.
TEST_F(EditorInput, TheListStaysWhereItOpenedWhileTheNameIsTyped)
{
    m().OnGetAutoCompletionList = [](const QString&, editor::TCompletionList& list) {
        list << "procedure Clear" << "property CommaText: string" << "property Count: Integer";
    };
    auto caretX = [&] { return vp()->mapToGlobal(ed->CellToPoint(m().CurX(), 0)).x(); };
    setText("");
    type("if sl.");
    ed->CompletionTimer()->start(0);
    ASSERT_TRUE(waitFor([&] { return ed->Popup()->isVisible(); }));
    const int opened = ed->Popup()->x();
    EXPECT_EQ(opened, caretX());
    for (const char* typed : {"C", "o", "u", "\b", "\b", "\b"}) {
        SCOPED_TRACE(typed);
        if (*typed == '\b')
            key(Qt::Key_Backspace);
        else
            type(QString::fromLatin1(typed));
        ASSERT_TRUE(ed->Popup()->isVisible());
        EXPECT_EQ(ed->Popup()->x(), opened);
    }
    key(Qt::Key_Escape);
    // asked for after a started name, the list opens at the caret; erasing
    // the name takes it left with the caret
    key(Qt::Key_Space, Qt::ControlModifier);
    type("Co");
    key(Qt::Key_Escape);
    key(Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(ed->Popup()->isVisible());
    EXPECT_EQ(ed->Popup()->x(), caretX());
    key(Qt::Key_Backspace);
    ASSERT_TRUE(ed->Popup()->isVisible());
    EXPECT_EQ(ed->Popup()->x(), caretX());
    EXPECT_EQ(m().Line(0), "if sl.C");
    key(Qt::Key_Escape);
}

// A list opened by the pause after a dot takes no key the author meant for
// the text: typing on filters it, Space closes it and is typed (no entry
// replaces the word typed), Enter after a name typed whole makes the new
// line, keys that cannot continue a name close it and are typed, Tab and
// Escape close it only. (In a list asked for with Ctrl+Space, Space
// accepts: CompletionKeysSpaceAcceptsTabAndEscapeClose.)
TEST_F(EditorInput, KeysTypedIntoAListOpenedByThePauseReachTheText)
{
    editor::TScrPascalMemoStyler styler;
    m().SetSyntaxStyles(&styler);
    m().OnGetAutoCompletionList = [](const QString&, editor::TCompletionList& list) {
        list << "function Add(S: string): Integer" << "procedure Clear" << "property CommaText: string"
             << "property Count: Integer";
    };
    struct Row {
        const char* typed;     // after "sl." and the pause; \t Tab, \n Enter, \x1b Escape, \b Backspace
        const char* expected;  // the text, lines joined by |
        int caretLine;
    };
    const Row rows[] = {
        {"Count > 0", "if sl.Count > 0", 0},
        {"Cou fin", "if sl.Cou fin", 0},
        {"Co x", "if sl.Co x", 0},
        {"Clear\n", "if sl.Clear|", 1},
        {"clear\n", "if sl.clear|", 1},
        {"Cl\n", "if sl.Clear", 0},
        {"Cou\tnt;", "if sl.Count;", 0},
        {"Cou\x1b" "nt", "if sl.Count", 0},
        {"Zap ped", "if sl.Zap ped", 0},
        {"Add('a');", "if sl.Add('a');", 0},
        {"C\b\bx", "if slx", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        setText("");
        type("if sl.");
        ASSERT_TRUE(ed->CompletionTimer()->isActive());
        ed->CompletionTimer()->start(0);
        ASSERT_TRUE(waitFor([&] { return ed->Popup()->isVisible(); }));
        for (const char* c = r.typed; *c; ++c) {
            switch (*c) {
            case '\t': key(Qt::Key_Tab); break;
            case '\n': key(Qt::Key_Return); break;
            case '\x1b': key(Qt::Key_Escape); break;
            case '\b': key(Qt::Key_Backspace); break;
            default: type(QString(QChar(*c)));
            }
        }
        QStringList lines;
        for (int i = 0; i < m().LineCount(); ++i)
            lines << m().Line(i).trimmed();
        EXPECT_EQ(lines.join('|'), QString::fromLatin1(r.expected));
        EXPECT_EQ(m().CurY(), r.caretLine);
        key(Qt::Key_Escape);
        ed->HideCompletion();
    }
    m().SetSyntaxStyles(nullptr);
}
