// Word and token queries, URL runs, block words, word wrap and the scanner.
#include "common/qstring_print.h"
#include "editor/model/memo.h"
#include "pascal_vocab.h"
#include "platform/rtl/exceptions.h"
#include <functional>
#include <gtest/gtest.h>

TEST(WordQueries, DelimiterSets)
{
    TScrCustomMemo m;
    m.SetText("foo.bar(baz)");
    m.SetCursor(5, 0);
    // Column 5 lies inside bar, and each query cuts there differently. The word stops at the dot
    // but runs through the parentheses, the full word stops at both, and the token at the caret
    // runs through the dot and the opening parenthesis but stops at the closing one.
    EXPECT_EQ(m.WordAtCursor(), "bar(baz)");
    EXPECT_EQ(m.FullWordAtCursor(), "bar");
    EXPECT_EQ(m.TokenAtCursor(), "foo.bar(baz");
    EXPECT_EQ(m.TokenAtXY(5, 0), "bar");
    m.SetText("a = b");
    m.SetCursor(1, 0);
    // The caret at column 1 touches the end of a. At column 2 a blank lies directly before it, so
    // there is no word to return.
    EXPECT_EQ(m.WordBeforeCursor(), "a");
    m.SetCursor(2, 0);
    EXPECT_EQ(m.WordBeforeCursor(), "");
    m.SetText("x:=y+1");
    // Column 6 is the position after the last character and still belongs to the word. With no
    // styler set, the colon, equals and plus signs do not split it.
    for (int x = 0; x <= 6; ++x)
        EXPECT_EQ(m.FullWordAtXY(x, 0), "x:=y+1");
    int count = 0;
    EXPECT_EQ(m.GetNextToken("  (abc) d", 1, count), "abc");
    // The token has three letters but count is 6, so count is not the token's length: it also
    // takes in what was passed over to reach the token.
    EXPECT_EQ(count, 6);
    EXPECT_TRUE(m.IsSymbolDelimiter(' '));

    // only the first symbol style's characters delimit
    editor::TScrPascalMemoStyler styler;
    editor::TElementStyle& more = styler.AllStyles().Add();
    more.StyleType = editor::stSymbol;
    more.Symbols = QStringLiteral("@");
    m.SetSyntaxStyles(&styler);
    for (QChar c : QStringLiteral(" .;#"))
        EXPECT_TRUE(m.IsSymbolDelimiter(c)) << int(c.unicode());
    for (QChar c : QStringLiteral("@a_"))
        EXPECT_FALSE(m.IsSymbolDelimiter(c)) << int(c.unicode());
}

// A caret left past the last line (its line deleted under it) is first
// moved onto the last line by every query at the caret.
TEST(WordQueries, QueriesAtACaretPastTheEndMoveItOntoTheLastLine)
{
    // All queries run on " one two" with the caret at column 7, between w and o. The whole-word
    // queries give two, those that stop at the caret give tw, and the position 6 is the word's
    // start at index 5 counted from 1.
    struct Case {
        const char* name;
        std::function<QString(TScrCustomMemo&)> query;
        QString answer;
    } cases[] = {
        {"WordAtCursor", [](TScrCustomMemo& m) { return m.WordAtCursor(); }, "two"},
        {"WordAtCursorPos",
         [](TScrCustomMemo& m) {
             QString w;
             const int p = m.WordAtCursorPos(w);
             return w + QString::number(p);
         },
         "two6"},
        {"FullWordAtCursor", [](TScrCustomMemo& m) { return m.FullWordAtCursor(); }, "two"},
        {"TokenAtCursor", [](TScrCustomMemo& m) { return m.TokenAtCursor(); }, "two"},
        {"WordBeforeCursor", [](TScrCustomMemo& m) { return m.WordBeforeCursor(); }, "tw"},
        {"WordTillCursor", [](TScrCustomMemo& m) { return m.WordTillCursor(); }, "tw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScrCustomMemo m;
        m.SetText("zero\r\n one two\r\nthree");
        m.PlaceCaret(2, 2);
        m.Lines().Delete(2);
        // Deleting the last line must leave the caret on index 2 with only two lines left;
        // otherwise the queries below would have nothing to move.
        ASSERT_EQ(m.CurY(), 2);
        m.SetCurX(7);
        EXPECT_EQ(c.query(m), c.answer);
        EXPECT_EQ(m.CurY(), 1);
    }
}

TEST(UrlRuns, SplitTestAndClick)
{
    TScrCustomMemo m;
    const QString line = "see http://a.b/cde'x";
    // Blanks and the quote become parts of their own, so joining the parts gives the line back.
    // The URL spans columns 4 to 17 and ends before the quote at 18.
    EXPECT_EQ(m.SplitURLParts(line), (QStringList{"see", " ", "http://a.b/cde", "'", "x"}));
    for (int x = 0; x < line.size(); ++x)
        EXPECT_EQ(m.IsURLAt(line, x), x >= 4 && x <= 17) << x;
    EXPECT_TRUE(m.WordIsURL("WWW.example.org"));
    EXPECT_FALSE(m.WordIsURL("ftp:/x"));
    // The handler receives the verdict by reference and can overrule it, here turning mailto links
    // down.
    m.OnIsURL = [](const QString& t, bool& isUrl) {
        if (t.startsWith("mailto:"))
            isUrl = false;
    };
    EXPECT_FALSE(m.WordIsURL("mailto:a@b"));
    m.SetText(line);
    m.SetCursor(6, 0);
    QString opened;
    m.OnURLClick = [&](const QString& u) { opened = u; };
    EXPECT_EQ(m.ClickURL(line), "http://a.b/cde");
    EXPECT_EQ(opened, "http://a.b/cde");
    // The same column 6 was inside a URL a moment ago; switching URL awareness off is enough to
    // deny it.
    m.SetUrlAware(false);
    EXPECT_FALSE(m.IsURLAt(line, 6));
}

TEST(BlockWords, MatchingPairAroundTheCaret)
{
    editor::TScrPascalMemoStyler styler;
    TScrCustomMemo m;
    m.SetSyntaxStyles(&styler);
    // Each triple is line, start column and length. The BS fields hold the closing word and the BE
    // fields the opening one: in the first case end is {2, 0, 3} and begin is {0, 0, 5}. All -1
    // means no pair, as when begin sits in a string or comment or is only the front of a longer
    // word.
    struct Case { QString text; int x, y; int bs[3]; int be[3]; } cases[] = {
        {"begin\nx := 1;\nend;", 0, 1, {2, 0, 3}, {0, 0, 5}},
        {"begin\n  begin\n  end;\nend;", 2, 2, {2, 2, 3}, {1, 2, 5}},
        {"writeln('begin');\nend;", 0, 0, {-1, -1, -1}, {-1, -1, -1}},
        {"// begin\nx\nend;", 0, 1, {-1, -1, -1}, {-1, -1, -1}},
        {"beginning\nx\nend;", 0, 1, {-1, -1, -1}, {-1, -1, -1}},
    };
    for (const auto& c : cases) {
        m.SetText(c.text);
        // Go to another line first, so that the next call is a real caret move wherever SetText or
        // the previous case left the caret.
        m.SetCursor(c.x, c.y == 0 ? 1 : 0);
        m.SetCursor(c.x, c.y);
        EXPECT_EQ((std::vector<int>{m.BSSelLine, m.BSSelStart, m.BSSelLen}), (std::vector<int>(c.bs, c.bs + 3))) << c.text.toStdString();
        EXPECT_EQ((std::vector<int>{m.BESelLine, m.BESelStart, m.BESelLen}), (std::vector<int>(c.be, c.be + 3))) << c.text.toStdString();
    }
    m.SetViewport(2, 80);
    m.SetText("begin\nx\ny\nz\nend;");
    m.SetCursor(0, 1);
    EXPECT_EQ(m.BSSelLine, -1) << "the end lies out of view";

    m.SetViewport(20, 80);
    m.SetText("begin\n begin\n end;\nend;");
    m.SetBlockBrackets(true);
    auto brackets = m.VisibleBlockBrackets();
    ASSERT_EQ(brackets.size(), 2u);
    EXPECT_EQ(brackets[0].EndLine, 3);
    EXPECT_EQ(brackets[0].Color, m.BlockLineColors[1]);
    m.BlockLineColors.clear();
    EXPECT_EQ(m.VisibleBlockBrackets()[0].Color, editor::clRed);
}

TEST(WordWrap, DisplayLinesKeepWholeLinesAndMarks)
{
    // In the first case alpha and beta fill ten columns, but the blank after them would be the
    // eleventh, so beta moves down and the second line starts at 6. A run with no break point is
    // cut hard every ten columns.
    struct Case {
        QString line;
        std::vector<int> starts;  // of the display lines at width 10
    } cases[] = {
        {"alpha beta gamma", {0, 6}},
        {QString(25, 'x'), {0, 10, 20}},
        {"http://ab/cdefghij", {0, 10}},
        // a "/" that starts a display line breaks, whatever came before it
        {"abcdefghi:/xyzxyzxyzxyz", {0, 10, 11, 21}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TScrCustomMemo::WrapColumns(c.line, 10), c.starts) << c.line.toStdString();
    TScrCustomMemo m;
    m.RightMargin = 10;
    m.SetText("alpha beta gamma\nx");
    m.SetBreakPoint(0, true);
    // Set twice on purpose: the second call must not wrap lines that are already wrapped, so the
    // count stays at three.
    m.SetWordWrap(editor::wwRightMargin);
    m.SetWordWrap(editor::wwRightMargin);
    EXPECT_EQ(m.DisplayLineCount(), 3);
    EXPECT_EQ(m.DisplayLine(0), "alpha ");
    EXPECT_EQ(m.DisplayLine(1), "beta gamma");
    EXPECT_TRUE(m.IsWrappedLine(1));
    EXPECT_EQ(m.GetWrappedLineIndex(1), 0);
    EXPECT_EQ(m.GetLineIndexWrapped(0), 0);
    EXPECT_EQ(m.GetLineIndexWrappedEnd(0), 1);
    EXPECT_EQ(m.GetLineIndexWrapped(1), 2);
    // Only real line ends appear here, joined with CR LF; the soft break after alpha leaves no
    // trace.
    EXPECT_EQ(m.WrappedText(), "alpha beta gamma\r\nx");
    QString second;
    for (const auto& seg : m.DisplayLineSegments(1))
        second += seg.Text;
    EXPECT_EQ(second, "beta gamma");
    m.SetWordWrap(editor::wwNone);
    EXPECT_TRUE(m.BreakPoint(0));
    EXPECT_THROW(m.WrappedLine(5), EListError);
}

TEST(WordWrap, RowsCountDisplayLinesOfUnfoldedLines)
{
    // lines: 0 node, 1 wrapped in four, 2 closes the region, 3 wrapped in two
    TScrCustomMemo m;
    m.RightMargin = 10;
    m.SetText("begin\nalpha beta gamma delta\nend\nepsilon zeta eta");
    m.SetCodeFoldingEnabled(true);
    ASSERT_TRUE(m.AddCodeFolding(0, 2));
    m.SetWordWrap(editor::wwRightMargin);
    struct Row {
        int row, line, sub;
    };
    // Each row must map to its line and to the display line within it. The way back is checked
    // only for the first display line of a real line, because RowOfLine returns that row; row 9
    // lies past the end and has no line to map back from.
    auto check = [&](int count, std::initializer_list<Row> rows) {
        EXPECT_EQ(m.RowCount(), count);
        for (const Row& r : rows) {
            int sub = -1;
            EXPECT_EQ(m.LineOfRow(r.row, &sub), r.line) << r.row;
            EXPECT_EQ(sub, r.sub) << r.row;
            if (r.line < m.LineCount() && r.sub == 0)
                EXPECT_EQ(m.RowOfLine(r.line), r.row) << r.line;
        }
    };
    check(8, {{0, 0, 0}, {1, 1, 0}, {3, 1, 2}, {4, 1, 3}, {5, 2, 0}, {6, 3, 0}, {7, 3, 1}, {9, 5, 0}});
    EXPECT_EQ(m.RowOfCell(12, 1), 3);
    m.SetExpandNode(0, false); // the region's rows go, its wrapped line with them
    check(3, {{0, 0, 0}, {1, 3, 0}, {2, 3, 1}});
    // A hidden line answers with the row of the node that hides it.
    EXPECT_EQ(m.RowOfLine(1), 0);
    EXPECT_EQ(m.RowOfCell(12, 1), 0);
    // the view's top is a display line of TopLine
    m.SetViewport(2, 40);
    m.SetTopRow(2);
    EXPECT_EQ(m.TopLine(), 3);
    EXPECT_EQ(m.TopRow(), 2);
    m.SetTopLine(3);
    EXPECT_EQ(m.TopRow(), 1);
    m.SetWordWrap(editor::wwNone);
    check(2, {{0, 0, 0}, {1, 3, 0}});
}

TEST(Scanner, StatesAndSegments)
{
    const TLexVocabulary v = PascalVocabulary();
    TScrCustomMemo m;
    m.SetVocabulary(&v);
    m.SetText("x { open\n} y\n(* a\n*) z 'str\nq' w");
    EXPECT_EQ(m.GetLineStyle(1).isComment, 1);
    EXPECT_EQ(m.GetLineStyle(2).isComment, 0);
    EXPECT_EQ(m.GetLineStyle(3).isComment, 1);
    EXPECT_TRUE(m.GetLineStyle(4).isBracket);

    struct Case { QString line; QStringList numbers; } cases[] = {
        {"12+3", {"12+3"}}, // the numbers 12 and +3 share one colour run
        {"a+3", {"3"}},
        {"1.2", {"1.2"}},
        {"array[1..10]", {"1", "10"}}, // the dots of a range are symbols
        {"case x of 1..3", {"1", "3"}},
        {"1.2.3", {"1", "2.3"}},       // a second dot cuts the number before its first
        {".5", {"5"}},
        {"1x", {}},
        {"$FF", {"$FF"}},
    };
    for (const auto& c : cases) {
        std::vector<TLexSegment> segs;
        // A fresh state per case, so that an unclosed string or comment could not leak from one
        // line into the next.
        TStyle s;
        TokenizeLine(v, s, c.line, segs);
        QStringList numbers;
        for (const auto& seg : segs)
            if (seg.Style.isnumber)
                numbers << c.line.mid(seg.Start, seg.Length);
        EXPECT_EQ(numbers, c.numbers) << c.line.toStdString();
    }
    std::vector<TLexSegment> segs;
    TStyle s;
    TokenizeLine(v, s, "Begin BEGIN begin", segs);
    int keywords = 0;
    for (const auto& seg : segs)
        keywords += seg.Style.iskeyWord;
    EXPECT_EQ(keywords, 3);
}

TEST(Scanner, CheckpointsBoundTheScan)
{
    const TLexVocabulary v = PascalVocabulary();
    TScrCustomMemo m;
    m.SetVocabulary(&v);
    QStringList lines;
    for (int i = 0; i < 70; ++i)
        lines << (i == 20 ? QString() : QString("x%1").arg(i));
    m.SetText(lines.join("\n"));
    m.GetLineStyle(57);
    TStyle t;
    EXPECT_TRUE(m.GetCachedStyle(0, t));
    EXPECT_FALSE(m.GetCachedStyle(20, t)) << "empty lines get no checkpoint";
    EXPECT_TRUE(m.GetCachedStyle(40, t));
    EXPECT_TRUE(m.GetCachedStyle(57, t));
    EXPECT_FALSE(m.GetCachedStyle(30, t));
}

TEST(Scanner, EditRescansUntilStatesAgree)
{
    const TLexVocabulary v = PascalVocabulary();
    TScrCustomMemo m;
    m.SetVocabulary(&v);
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QString("x%1 := 1;").arg(i);
    m.SetText(lines.join("\n"));
    // Fills the state of each line first, so that the keystrokes below have cached states to
    // correct.
    for (int i = 0; i < 200; ++i)
        m.GetLineStyle(i);
    m.SetCursor(0, 10);
    QChar c('{');
    m.KeyPress(c);
    EXPECT_EQ(m.GetLineStyle(150).isComment, 1) << "an opened comment reaches the lines below";
    EXPECT_GE(m.LastRescanCount(), 189);
    m.SetCursor(1, 50);
    c = 'a';
    m.KeyPress(c);
    EXPECT_EQ(m.LastRescanCount(), 1) << "a change inside the comment stops at the next line";
    m.Undo();
    m.SetCursor(0, 10);
    int k = vk::Delete;
    m.KeyDown(k, 0);
    TStyle st;
    // Reads the cache without asking for a scan, which shows that deleting the brace already
    // corrected the lines below.
    ASSERT_TRUE(m.GetCachedStyle(150, st));
    EXPECT_EQ(st.isComment, 0);
}

TEST(Scanner, HighlightMatchesAreTheirOwnSegments)
{
    const TLexVocabulary v = PascalVocabulary();
    TScrCustomMemo m;
    m.SetVocabulary(&v);
    m.SetText("foo xfoo Foo");
    m.HighlightText = "foo";
    m.HighlightCaseSensitive = false;
    m.HighlightWholeWord = true;
    QStringList marked;
    for (const auto& seg : m.LineSegments(0))
        if (seg.Style.isHighlight)
            marked << QString::number(seg.Start);
    // The match inside xfoo at column 5 is no whole word and drops out; Foo at 9 counts because
    // case is ignored.
    EXPECT_EQ(marked, (QStringList{"0", "9"}));
}
