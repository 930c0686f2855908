// Breakpoints met by the debug keys in the main window: a step (F8, F7),
// a run to cursor (F4) or a run (F9) that arrives on a line with a
// breakpoint pauses there once, and the next key runs that line. The
// breakpoint still pauses on each later turn of the loop.
#include "main_fixture.h"

#include <vector>

using namespace idetest;

namespace {

// Editor lines are 0-based.
const char* const kScript =
    "procedure Add(var t: Integer; i: Integer);\n"   // 0
    "begin\n"                                         // 1
    "  t := t + i;\n"                                 // 2
    "end;\n"                                          // 3
    "\n"                                              // 4
    "procedure Calculate;\n"                          // 5
    "var i, t: Integer;\n"                            // 6
    "begin\n"                                         // 7
    "  t := 0;\n"                                     // 8
    "  for i := 1 to 3 do\n"                          // 9
    "    t := t + i;\n"                               // 10
    "  Add(t, 10);\n"                                 // 11
    "  vorn.LogString(IntToStr(t));\n"                // 12
    "end;\n";                                         // 13

struct Press {
    int key;
    int caretLine = -1;   // where the caret goes before the key (F4, F5)
};

struct BreakpointCase {
    const char* name;
    std::vector<int> breakLines;
    std::vector<std::vector<Press>> keys;   // the keys pressed at each pause, in order
    std::vector<int> pauses;                // the execution line at each pause
};

} // namespace

TEST_F(MainWindowTest, ABreakpointLineReachedByADebugKeyPausesOnce)
{
    const Press f7{Qt::Key_F7}, f8{Qt::Key_F8}, f9{Qt::Key_F9};
    const std::vector<BreakpointCase> cases = {
        {"F8 onto the breakpoint in the loop's body pauses once each turn", {10},
         {{f8}, {f8}, {f8}, {f8}, {f8}, {f8}, {f9}}, {10, 9, 10, 9, 10, 9, 11}},
        {"F9 where F8 arrived on the breakpoint runs on to the next turn", {10},
         {{f8}, {f8}, {f9}, {f9}}, {10, 9, 10, 10}},
        {"F7 into a routine pauses once on the breakpoint of its first line", {11, 2},
         {{f7}, {f7}, {f9}}, {11, 2, 3}},
        {"F4 to the breakpoint line pauses there once and F8 runs it", {10},
         {{f8}, {{Qt::Key_F4, 10}}, {f8}, {f9}, {f9}}, {10, 9, 10, 9, 10}},
        {"F5 on the line the run stands on, then F9, pauses there from the next turn on", {8},
         {{f8}, {f8}, {{Qt::Key_F5, 10}, f9}, {f9}, {f9}}, {8, 9, 10, 10, 10}},
    };
    for (const BreakpointCase& c : cases) {
        SCOPED_TRACE(c.name);
        setScript(QString::fromLatin1(kScript));
        for (const int line : c.breakLines) {
            memo().SetCursor(0, line);
            key(Qt::Key_F5);
            ASSERT_TRUE(memo().BreakPoint(line));
        }
        std::vector<int> pauses;
        for (const std::vector<Press>& presses : c.keys) {
            steps.push_back([this, &pauses, presses] {
                pauses.push_back(memo().ActiveLine());
                for (const Press& p : presses) {
                    if (p.caretLine >= 0)
                        memo().SetCursor(0, p.caretLine);
                    key(p.key);
                }
            });
        }
        runRecordingPauses(pauses);

        EXPECT_EQ(pauses, c.pauses);
        EXPECT_FALSE(scripter().Running());
        // Every case ends with F9 running the script to its end.
        const QStringList log = logLines(*win);
        EXPECT_FALSE(log.join(u'\n').contains(QLatin1String("Script Error"))) << log.join(u'|').toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("16"))) << log.join(u'|').toStdString();

        // The breakpoints set before the run and during it go again.
        for (int line = 0; line < memo().LineCount(); ++line) {
            if (memo().BreakPoint(line)) {
                memo().SetCursor(0, line);
                key(Qt::Key_F5);
            }
        }
        win->logPane()->clear();
    }
}

namespace {

// A line is shown when no collapsed region hides it: its first row shows it.
bool lineShown(TScrCustomMemo& m, int line)
{
    return m.LineOfRow(m.RowOfLine(line)) == line;
}

// Collapses every region that holds the line, innermost first, by clicks on
// their boxes in the fold column.
void collapseAround(ScriptEditor& e, int line)
{
    TScrCustomMemo& m = e.Memo();
    for (int i = line - 1; i >= 0; --i) {
        if (!m.IsNode(i) || m.GetNodeEndLine(i) < line || !m.GetExpandNode(i))
            continue;
        m.SetTopLine(0);
        const QPoint cell = e.CellToPoint(0, m.RowOfLine(i) - m.TopRow());
        QTest::mouseClick(e.viewport(), Qt::LeftButton, {},
                          QPoint(e.FoldColumnRect().center().x(), cell.y() + e.CharHeight() / 2));
    }
}

struct FoldedPauseCase {
    const char* name;
    int breakLine;
    int firstKey;        // pressed at the breakpoint's pause, after the collapse
    int collapsedLine;   // the line whose regions are collapsed there
    int expectedLine;    // where the run pauses next
};

} // namespace

TEST_F(MainWindowTest, APauseInsideACollapsedRegionOpensIt)
{
    // 0 as the key: "Show execution point" from the menu, the run staying put.
    const std::vector<FoldedPauseCase> cases = {
        {"F8 onto a line of a collapsed routine", 8, Qt::Key_F8, 9, 9},
        {"F7 into a collapsed routine", 11, Qt::Key_F7, 2, 2},
        {"F9 onto a breakpoint in a collapsed routine", 11, Qt::Key_F9, 2, 2},
        {"Show execution point after the paused line's routine was collapsed", 10, 0, 10, 10},
    };
    for (const FoldedPauseCase& c : cases) {
        SCOPED_TRACE(c.name);
        setScript(QString::fromLatin1(kScript));
        std::vector<int> breaks{c.breakLine};
        if (c.firstKey == Qt::Key_F9)
            breaks.push_back(c.expectedLine);
        for (const int line : breaks) {
            memo().SetCursor(0, line);
            key(Qt::Key_F5);
            ASSERT_TRUE(memo().BreakPoint(line));
        }
        bool collapsed = false;
        bool shown = false;
        int pausedAt = -1;
        auto look = [&, this] {
            pausedAt = memo().ActiveLine();
            shown = lineShown(memo(), pausedAt);
            key(Qt::Key_F2, Qt::ControlModifier);
        };
        steps.push_back([&, this] {
            collapseAround(editor(), c.collapsedLine);
            collapsed = !lineShown(memo(), c.collapsedLine);
            if (c.firstKey) {
                steps.push_back(look);
                key(c.firstKey);
            } else {
                win->action(QStringLiteral("acShowExec"))->trigger();
                look();
            }
        });
        runWithSteps(Qt::Key_F9);
        steps.clear();
        EXPECT_TRUE(collapsed) << "the region was not collapsed";
        EXPECT_EQ(pausedAt, c.expectedLine);
        EXPECT_TRUE(shown) << "the execution line stays hidden in a collapsed region";
        EXPECT_FALSE(scripter().Running());
        for (const int line : breaks) {
            memo().SetCursor(0, line);
            key(Qt::Key_F5);
        }
        memo().ExpandAllNodes();
        win->logPane()->clear();
    }
}

TEST_F(MainWindowTest, ShowExecutionPointScrollsBackToThePausedLine)
{
    // A routine longer than the view: the pause is at its top, the user
    // goes to the end of the text, then asks where the run stands.
    QString script = QStringLiteral("procedure Calculate;\nvar t: Integer;\nbegin\n  t := 0;\n");
    for (int i = 0; i < 200; ++i)
        script += QStringLiteral("  t := t + 1;\n");
    script += QStringLiteral("end;\n");
    setScript(script);
    memo().SetCursor(0, 3);
    key(Qt::Key_F5);
    int scrolledTop = -1, shownTop = -1, pausedAt = -1;
    steps.push_back([&, this] {
        pausedAt = memo().ActiveLine();
        key(Qt::Key_End, Qt::ControlModifier);
        scrolledTop = memo().TopLine();
        win->action(QStringLiteral("acShowExec"))->trigger();
        shownTop = memo().TopLine();
        key(Qt::Key_F2, Qt::ControlModifier);
    });
    runWithSteps(Qt::Key_F9);
    steps.clear();
    EXPECT_EQ(pausedAt, 3);
    EXPECT_GT(scrolledTop, 3) << "Ctrl+End did not scroll the paused line out of view";
    EXPECT_LE(shownTop, 3);
    EXPECT_GT(shownTop + editor().VisibleRows(), 3);
    memo().SetCursor(0, 3);
    key(Qt::Key_F5);
}

// The view stays where it is while the paused line is in it: a step to the
// next line, and the end of the run, scroll nowhere; a pause on the line
// just below the view's last one brings that line into the view.
TEST_F(MainWindowTest, StepsAndTheRunsEndKeepTheViewWhileThePausedLineIsInIt)
{
    QString script = QStringLiteral("procedure Calculate;\nvar t: Integer;\nbegin\n  t := 0;\n");
    for (int i = 0; i < 200; ++i)
        script += QStringLiteral("  t := t + 1;\n");
    script += QStringLiteral("end;\n");
    setScript(script);
    const int rows = memo().VisibleLineCount();
    ASSERT_GT(rows, 5);
    const int top = 50, first = 60;
    memo().SetCursor(0, first);
    key(Qt::Key_F5);
    memo().SetCursor(0, top + rows);
    key(Qt::Key_F5);
    memo().SetCursor(0, top + 2); // the caret in the view, where the keys leave it
    memo().SetTopLine(top);
    editor().Refresh();
    std::vector<int> tops, lines;
    auto note = [&, this] {
        lines.push_back(memo().ActiveLine());
        tops.push_back(memo().TopLine());
    };
    steps.push_back([&, this] { note(); key(Qt::Key_F8); });         // paused at the first breakpoint
    steps.push_back([&, this] { note(); key(Qt::Key_F9); });         // on the next line
    steps.push_back([&, this] {                                      // on the line below the view
        note();
        memo().SetCursor(0, top + 2);
        memo().SetTopLine(top);
        editor().Refresh();
        key(Qt::Key_F2, Qt::ControlModifier);
    });
    runWithSteps(Qt::Key_F9);
    steps.clear();
    EXPECT_EQ(lines, (std::vector<int>{first, first + 1, top + rows}));
    ASSERT_EQ(tops.size(), 3u);
    EXPECT_EQ(tops[0], top);
    EXPECT_EQ(tops[1], top);
    EXPECT_GT(tops[2] + rows, top + rows) << "the paused line below the view stayed out of it";
    EXPECT_EQ(memo().TopLine(), top) << "the run's end scrolled the view";
    for (int line : {first, top + rows}) {
        memo().SetCursor(0, line);
        key(Qt::Key_F5);
    }
}

// Marks set with F5 before the first run: the compile keeps those on lines
// the run can stop on (the gutter's executable lines) and drops the others,
// a routine's header line among them, whose entry no breakpoint stops on.
TEST_F(MainWindowTest, TheCompileKeepsTheBreakpointMarksOnlyWhereTheRunCanStop)
{
    setScript(QString::fromLatin1(kScript));
    // The header lines of both routines, Calculate's var and begin lines,
    // and the loop's body.
    const std::vector<int> marked = {0, 5, 6, 7, 10};
    for (const int line : marked) {
        memo().SetCursor(0, line);
        key(Qt::Key_F5);
        ASSERT_TRUE(memo().BreakPoint(line)) << line;
    }
    std::vector<int> pauses;
    runRecordingPauses(pauses);
    EXPECT_EQ(pauses, std::vector<int>{10});
    EXPECT_FALSE(scripter().Running());
    std::vector<int> kept;
    for (int line = 0; line < memo().LineCount(); ++line) {
        if (memo().BreakPoint(line))
            kept.push_back(line);
        EXPECT_TRUE(!memo().BreakPoint(line) || memo().Executable(line)) << line;
    }
    EXPECT_EQ(kept, std::vector<int>{10});
}
