// Basic scripts under the debugger: a line breakpoint in a loop and a watch
// evaluated at each stop through the Basic watch snippet.
#include "basic_fixture.h"

#include "engine/debug/headless_ui.h"
#include "engine/debug/watches.h"

#include <vector>

namespace {

TEST(BasicDebug, WatchAtEachStopOfALineBreak)
{
    BasicHost h;
    h.capRecords(100'000);  // each pass stops and evaluates the watch
    THeadlessUserInterface ui;
    h.scripter.SetUserInterface(&ui);
    h.compile(QStringLiteral("DIM i, s\r\n"         // 1
                             "s = 0\r\n"              // 2
                             "FOR i = 1 TO 3\r\n"     // 3
                             "  s = s + i\r\n"        // 4
                             "NEXT\r\n"               // 5
                             "WriteLn(s)"));          // 6
    TatScripterWatch* w = h.scripter.Watches()->Add();
    w->SetExpression(QStringLiteral("i & \"-\" & s"));
    std::vector<QString> seen;
    h.scripter.OnDebugHook = [&](TObject*) {
        h.scripter.Watches()->EvaluateAll();
        seen.push_back(w->WatchStatus() == wsEvaluated ? VariantToString(w->LastResult()) : QStringLiteral("?"));
        h.scripter.SetPaused(false);
    };
    h.scripter.DebugToggleBreakLine(4);
    h.output.clear();
    h.scripter.Execute();
    EXPECT_EQ(h.output, QStringLiteral("6\n"));
    EXPECT_EQ(seen, (std::vector<QString>{"1-0", "2-1", "3-3"}));
}

} // namespace
