// A form script in the main window, as an author meets it: the script
// typed into the editor names its form file, which lies beside the project
// file; F9 runs Calculate, which shows the form modally; a breakpoint in an
// event routine stops while the form is up, and the debug keys pressed in
// the form step, go on or end the run.
#include "form_script_fixture.h"
#include "editor/view/completionpopup.h"
#include "engine/debug/watches.h"
#include "ide/watch_list.h"
#include "object_without_type_info.h"

#include <QLineEdit>
#include <QTreeWidgetItem>
#include <vector>

using namespace formscript;

TEST_F(FormScriptTest, ABreakpointInAnEventRoutineStopsWhileTheModalFormIsUp)
{
    openProjectWithForm();
    const Qt::Key f7 = Qt::Key_F7, f8 = Qt::Key_F8, f9 = Qt::Key_F9;
    const struct {
        const char* name;
        std::vector<Qt::Key> keys;   // pressed in the form at each pause
        std::vector<int> lines;      // the execution line at each pause
        const char* caption;         // the button's caption before OK
    } cases[] = {
        {"F9 goes on", {f9}, {8}, "Clicked 1"},
        {"F8 steps over the call, then F9", {f8, f8, f9}, {8, 9, 10}, "Clicked 1"},
        {"F7 steps into the call, then F9", {f7, f7, f8, f9}, {8, 4, 5, 9}, "Clicked 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        memo().SetCursor(0, 8);
        if (!memo().BreakPoint(8))
            key(Qt::Key_F5);
        ASSERT_TRUE(memo().BreakPoint(8));
        std::vector<int> lines;
        userSteps.push_back({[] { return formButton("Button1") != nullptr; },
                             [] { QTest::mouseClick(formButton("Button1"), Qt::LeftButton); }});
        for (size_t i = 0; i < c.keys.size(); ++i) {
            const Qt::Key k = c.keys[i];
            userSteps.push_back({[this, &lines, &c] {
                                     return paused() && memo().ActiveLine() >= 0
                                            && lines.size() < c.lines.size()
                                            && (lines.empty() || memo().ActiveLine() != lines.back());
                                 },
                                 [this, &lines, k] {
                                     lines.push_back(memo().ActiveLine());
                                     keyInForm(k);
                                 }});
        }
        QString caption;
        userSteps.push_back({[this] { return !paused() && formButton("OkButton") != nullptr; },
                             [&caption] {
                                 caption = formButton("Button1")->text();
                                 QTest::mouseClick(formButton("OkButton"), Qt::LeftButton);
                             }});
        win->logPane()->clear();
        run();
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(caption, QString::fromLatin1(c.caption));
        EXPECT_TRUE(userSteps.empty());
        userSteps.clear();
        EXPECT_TRUE(logLines(*win).contains(QStringLiteral("Result 1"))) << logLines(*win).join(u'\n').toStdString();
        EXPECT_EQ(shownForm(), nullptr);
        EXPECT_FALSE(win->scripter()->Running());
    }
}

TEST_F(FormScriptTest, CtrlF2InThePausedFormEndsTheRunAndTheFormGoes)
{
    openProjectWithForm();
    memo().SetCursor(0, 9);
    key(Qt::Key_F5);
    userSteps.push_back({[] { return formButton("Button1") != nullptr; },
                         [] { QTest::mouseClick(formButton("Button1"), Qt::LeftButton); }});
    userSteps.push_back({pausedAt(9), [] { keyInForm(Qt::Key_F2, Qt::ControlModifier); }});
    win->logPane()->clear();
    run();
    EXPECT_TRUE(userSteps.empty());
    EXPECT_EQ(shownForm(), nullptr);
    EXPECT_FALSE(win->scripter()->Running());
    EXPECT_EQ(memo().ActiveLine(), -1);
    EXPECT_FALSE(logLines(*win).join(u'\n').contains(QStringLiteral("Result"))) << logLines(*win).join(u'\n').toStdString();
    // The next run starts afresh.
    userSteps.push_back({[] { return formButton("OkButton") != nullptr; },
                         [] { QTest::mouseClick(formButton("OkButton"), Qt::LeftButton); }});
    run();
    EXPECT_TRUE(logLines(*win).contains(QStringLiteral("Result 1")));
}

TEST_F(FormScriptTest, AFormScriptsErrorsReachTheLog)
{
    openProjectWithForm();
    // The second click divides by zero in the event routine: the error is
    // logged, the form stays up and the run goes on.
    auto click = [](const char* button) {
        return Step{[button] { return formButton(button) != nullptr; },
                    [button] { QTest::mouseClick(formButton(button), Qt::LeftButton); }};
    };
    userSteps = {click("Button1"), click("Button1"), click("OkButton")};
    win->logPane()->clear();
    run();
    EXPECT_TRUE(userSteps.empty());
    QString log = win->logPane()->toPlainText();
    EXPECT_TRUE(log.startsWith(QStringLiteral("Processing procedure Calculate\nScript Error => Division by zero")))
        << log.toStdString();
    EXPECT_TRUE(log.endsWith(QStringLiteral(" in row: 11, col: 35\nResult 1"))) << log.toStdString();

    // A form file that is not there, and one the reader refuses, fail the
    // compilation with one log line, and nothing runs.
    QFile bad(dir.filePath(QStringLiteral("Bad.dfm")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("object BadForm: TBadForm\n  Caption = 'Bad'\n  Colour = clRed\nend\n");
    bad.close();
    const struct {
        const char* directive;
        const char* error;
    } cases[] = {
        {"{$FORM TDbgForm, Missing.dfm}", "Cannot find form file \"Missing.dfm\"."},
        {"{$FORM TBadForm, Bad.dfm}", "Form file \"Bad.dfm\" line 3: Error reading BadForm.Colour"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.directive);
        QString script = QString::fromLatin1(kFormScript);
        script.replace(QStringLiteral("{$FORM TDbgForm, Dbg.dfm}"), QString::fromLatin1(c.directive));
        setScript(script);
        win->logPane()->clear();
        ModalAnswer box;   // an error shown in a box instead would end here
        answerNextBox(QMessageBox::Ok, &box);
        key(Qt::Key_F9);
        EXPECT_FALSE(box.seen) << box.text.toStdString();
        log = win->logPane()->toPlainText();
        EXPECT_TRUE(log.startsWith(QStringLiteral("Script Error => "))) << log.toStdString();
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.error))) << log.toStdString();
        EXPECT_TRUE(log.endsWith(QStringLiteral(" in row: 1, col: 1"))) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("Processing")));
        EXPECT_EQ(shownForm(), nullptr);
        EXPECT_FALSE(win->scripter()->Running());
    }
}

// Editor lines are 0-based. The click Calculate makes fails in the event
// routine; the error is the statement's.
const char* const kClickingScript =
    "{$FORM TDbgForm, Dbg.dfm}\n"                                // 0
    "var Zero: Integer;\n"                                       // 1
    "procedure Button1Click(Sender);\n"                          // 2
    "begin\n"                                                    // 3
    "  Zero := 0;\n"                                             // 4
    "  Button1.Tag := 1 div Zero;\n"                             // 5
    "end;\n"                                                     // 6
    "procedure Calculate;\n"                                     // 7
    "var f;\n"                                                   // 8
    "begin\n"                                                    // 9
    "  f := TDbgForm.Create(nil);\n"                             // 10
    "  try\n"                                                    // 11
    "    f.Button1.Click;\n"                                     // 12
    "    vorn.LogString('not after the click');\n"              // 13
    "  except\n"                                                 // 14
    "    vorn.LogString('caught ' + LastExceptionMessage);\n"   // 15
    "  end;\n"                                                   // 16
    "  try\n"                                                    // 17
    "    f.Button1.Click;\n"                                     // 18
    "  finally\n"                                                // 19
    "    vorn.LogString('finally');\n"                           // 20
    "    f.Free;\n"                                              // 21
    "  end;\n"                                                   // 22
    "  vorn.LogString('not after the finally');\n"              // 23
    "end;\n";                                                    // 24

// The error of an event a statement sets off (Button1.Click) is that
// statement's: a try-except takes it with its message alone, and
// uncaught it is logged once and ends the run after the finally part. A
// breakpoint in the event routine still stops there, and a step over the
// failing line stops next in the statement's except part, or its finally
// part; F9 there goes on to the breakpoint, not to a step left unfinished.
TEST_F(FormScriptTest, AnEventsErrorIsTheErrorOfTheStatementThatSetItOff)
{
    openProjectWithForm(kClickingScript);
    const QString logged = QStringLiteral("Processing procedure Calculate\ncaught Division by zero\n"
                                          "Script Error => Division by zero");
    run();
    QString log = win->logPane()->toPlainText();
    EXPECT_TRUE(log.startsWith(logged)) << log.toStdString();
    EXPECT_TRUE(log.endsWith(QStringLiteral(" in row: 6, col: 27\nfinally"))) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("Script Error")), 1) << log.toStdString();
    EXPECT_FALSE(win->scripter()->Running());

    memo().SetCursor(0, 5);
    key(Qt::Key_F5);
    ASSERT_TRUE(memo().BreakPoint(5));
    std::vector<int> lines;
    auto note = [this, &lines](Qt::Key k) {
        return [this, &lines, k] {
            lines.push_back(memo().ActiveLine());
            key(k);
        };
    };
    userSteps.push_back({pausedAt(5), note(Qt::Key_F8)});
    userSteps.push_back({pausedAt(15), note(Qt::Key_F9)});
    userSteps.push_back({pausedAt(5), note(Qt::Key_F8)});
    userSteps.push_back({pausedAt(20), note(Qt::Key_F9)});
    run();
    EXPECT_TRUE(userSteps.empty());
    EXPECT_EQ(lines, (std::vector<int>{5, 15, 5, 20}));
    log = win->logPane()->toPlainText();
    EXPECT_TRUE(log.startsWith(logged)) << log.toStdString();
    EXPECT_TRUE(log.endsWith(QStringLiteral("\nfinally"))) << log.toStdString();
    EXPECT_FALSE(win->scripter()->Running());
    EXPECT_EQ(memo().ActiveLine(), -1);
}

// Editor lines are 0-based. ShowMyForm shows the form modally and gives
// its modal result.
const char* const kWatchedFormScript =
    "{$FORM TDbgForm, Dbg.dfm}\n"                                 // 0
    "procedure Button1Click(Sender);\n"                           // 1
    "begin\n"                                                     // 2
    "  Button1.Tag := Button1.Tag + 1;\n"                         // 3
    "  Button1.Caption := 'Clicked ' + IntToStr(Button1.Tag);\n"  // 4
    "end;\n"                                                      // 5
    "function ShowMyForm: Integer;\n"                             // 6
    "var f;\n"                                                    // 7
    "begin\n"                                                     // 8
    "  vorn.LogString('shown');\n"                                // 9
    "  f := TDbgForm.Create(nil);\n"                              // 10
    "  Result := f.ShowModal;\n"                                  // 11
    "  f.Free;\n"                                                 // 12
    "end;\n"                                                      // 13
    "procedure Calculate;\n"                                      // 14
    "begin\n"                                                     // 15
    "  vorn.LogString('done');\n"                                 // 16
    "end;\n";                                                     // 17

// A click and a key as the platform delivers them, to the window: one
// that a modal window holds off gets neither.
namespace {
void clickAsPlatform(QWidget* w)
{
    QWidget* window = w->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, w->mapTo(window, w->rect().center()));
}
void keyAsPlatform(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::keyClick(w->window()->windowHandle(), key, mods);
}
} // namespace

// A watch added while the run is paused that shows a modal form: the form
// takes the user's clicks and keys (the watch dialog is gone by then),
// closing it gives the watch its value, and the form is shown once; the
// run then goes on.
TEST_F(FormScriptTest, AWatchThatShowsAModalFormTakesTheUsersInputAndGetsItsValue)
{
    openProjectWithForm(kWatchedFormScript);
    memo().SetCursor(0, 16);
    key(Qt::Key_F5);
    ASSERT_TRUE(memo().BreakPoint(16));
    QString captionAfterClick, captionAfterKey, row;
    // Ctrl+F5 with nothing selected opens the watch dialog.
    userSteps.push_back({pausedAt(16), [this] { key(Qt::Key_F5, Qt::ControlModifier); }});
    userSteps.push_back({[] { return dynamic_cast<TfmWatchProperties*>(QApplication::activeModalWidget()) != nullptr; },
                         [] {
                             auto* dlg = dynamic_cast<TfmWatchProperties*>(QApplication::activeModalWidget());
                             QTest::keyClicks(dlg->edExpression, QStringLiteral("ShowMyForm"));
                             QTest::keyClick(dlg->edExpression, Qt::Key_Return);
                         }});
    userSteps.push_back({[] { return formButton("Button1") != nullptr; },
                         [] { clickAsPlatform(formButton("Button1")); }});
    userSteps.push_back({[] { return formButton("Button1") && formButton("Button1")->text() == QLatin1String("Clicked 1"); },
                         [&captionAfterClick] {
                             captionAfterClick = formButton("Button1")->text();
                             keyAsPlatform(formButton("Button1"), Qt::Key_Space);
                         }});
    userSteps.push_back({[] { return formButton("Button1") && formButton("Button1")->text() == QLatin1String("Clicked 2"); },
                         [&captionAfterKey] {
                             captionAfterKey = formButton("Button1")->text();
                             clickAsPlatform(formButton("OkButton"));
                         }});
    userSteps.push_back({[this] { return paused() && !QApplication::activeModalWidget() && !shownForm()
                                         && win->watchList()->topLevelItem(0)
                                         && win->watchList()->topLevelItem(0)->text(1) != QLatin1String("(not evaluated)"); },
                         [this, &row] {
                             QTreeWidgetItem* item = win->watchList()->topLevelItem(0);
                             row = item->text(0) + u'=' + item->text(1);
                             key(Qt::Key_F9);
                         }});
    win->logPane()->clear();
    run();
    EXPECT_TRUE(userSteps.empty()) << userSteps.size() << " steps left";
    userSteps.clear();
    EXPECT_EQ(captionAfterClick, QStringLiteral("Clicked 1"));
    EXPECT_EQ(captionAfterKey, QStringLiteral("Clicked 2"));
    EXPECT_EQ(row, QStringLiteral("ShowMyForm=1"));
    EXPECT_EQ(logLines(*win), (QStringList{QStringLiteral("Processing procedure Calculate"), QStringLiteral("shown"),
                                          QStringLiteral("done")}));
    EXPECT_EQ(shownForm(), nullptr);
    EXPECT_FALSE(win->scripter()->Running());
}

// The step and run commands the paused run refuses while a watch's form
// is up show disabled in the tool bar and the menu for that time (their
// keys do nothing then), and enabled again once the form is closed.
TEST_F(FormScriptTest, WhileAWatchsFormIsUpTheRefusedCommandsShowDisabled)
{
    openProjectWithForm(kWatchedFormScript);
    memo().SetCursor(0, 16);
    key(Qt::Key_F5);
    ASSERT_TRUE(memo().BreakPoint(16));
    const std::vector<const char*> commands{"acRun", "acStepOver", "acTraceInto", "acRunTo", "acReturn", "acReset"};
    auto states = [this, &commands] {
        QString s;
        for (const char* c : commands)
            s += QString::fromLatin1(c) + (enabled(c) ? QStringLiteral("+ ") : QStringLiteral("- "));
        return s;
    };
    QString beforeWatch, formUp, afterForm;
    userSteps.push_back({pausedAt(16), [this, &beforeWatch, &states] {
                             beforeWatch = states();
                             key(Qt::Key_F5, Qt::ControlModifier);
                         }});
    userSteps.push_back({[] { return dynamic_cast<TfmWatchProperties*>(QApplication::activeModalWidget()) != nullptr; },
                         [] {
                             auto* dlg = dynamic_cast<TfmWatchProperties*>(QApplication::activeModalWidget());
                             QTest::keyClicks(dlg->edExpression, QStringLiteral("ShowMyForm"));
                             QTest::keyClick(dlg->edExpression, Qt::Key_Return);
                         }});
    userSteps.push_back({[] { return formButton("OkButton") != nullptr; },
                         [this, &formUp, &states] {
                             formUp = states();
                             key(Qt::Key_F8);  // refused: the form stays, the run stays paused on its line
                             clickAsPlatform(formButton("OkButton"));
                         }});
    userSteps.push_back({[this] { return paused() && !shownForm() && !QApplication::activeModalWidget(); },
                         [this, &afterForm, &states] {
                             afterForm = states();
                             key(Qt::Key_F9);
                         }});
    win->logPane()->clear();
    run();
    EXPECT_TRUE(userSteps.empty()) << userSteps.size() << " steps left";
    userSteps.clear();
    const QString paused = QStringLiteral("acRun+ acStepOver+ acTraceInto+ acRunTo+ acReturn+ acReset+ ");
    EXPECT_EQ(beforeWatch, paused);
    EXPECT_EQ(formUp, QStringLiteral("acRun- acStepOver- acTraceInto- acRunTo- acReturn- acReset+ "));
    EXPECT_EQ(afterForm, paused);
    EXPECT_EQ(logLines(*win), (QStringList{QStringLiteral("Processing procedure Calculate"), QStringLiteral("shown"),
                                          QStringLiteral("done")}));
    EXPECT_FALSE(win->scripter()->Running());
}

// While the watch's form is up, the paused run takes no step or resume
// (they would act on the expression's records, and the pause takes its
// state back when the expression ends), and the watch list no change to
// the watch that runs; Script reset ends the run and the form goes.
TEST_F(FormScriptTest, WhileAWatchsFormIsUpOnlyScriptResetActsOnTheRun)
{
    openProjectWithForm(kWatchedFormScript);
    memo().SetCursor(0, 16);
    key(Qt::Key_F5);
    ASSERT_TRUE(memo().BreakPoint(16));
    auto inList = [](FormScriptTest& t, std::vector<Qt::Key> keys) {
        TVORNWatchListView* list = t.win->watchList();
        list->setFocus();
        for (Qt::Key k : keys)
            QTest::keyClick(list, k);
    };
    const struct {
        const char* name;
        std::function<void(FormScriptTest&)> act;
        bool endsRun;
    } cases[] = {
        {"Ctrl+F2 in the form", [](FormScriptTest&) { keyAsPlatform(formButton("Button1"), Qt::Key_F2, Qt::ControlModifier); }, true},
        {"Ctrl+F2 in the main window", [](FormScriptTest& t) { t.key(Qt::Key_F2, Qt::ControlModifier); }, true},
        {"F9 in the main window", [](FormScriptTest& t) { t.key(Qt::Key_F9); }, false},
        {"F8 in the main window", [](FormScriptTest& t) { t.key(Qt::Key_F8); }, false},
        {"Delete on the watch's row", [&inList](FormScriptTest& t) { inList(t, {Qt::Key_Home, Qt::Key_Delete}); }, false},
        {"F2 on the watch's row", [&inList](FormScriptTest& t) { inList(t, {Qt::Key_Home, Qt::Key_F2, Qt::Key_X, Qt::Key_Return}); }, false},
        {"Insert in the list", [&inList](FormScriptTest& t) { inList(t, {Qt::Key_Insert}); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        win->watchList()->clear();
        while (scripter().Watches()->Count() > 0)
            scripter().Watches()->Delete(scripter().Watches()->Items(0));
        userSteps.push_back({pausedAt(16), [this] { key(Qt::Key_F5, Qt::ControlModifier); }});
        userSteps.push_back({[] { return dynamic_cast<TfmWatchProperties*>(QApplication::activeModalWidget()) != nullptr; },
                             [] {
                                 auto* dlg = dynamic_cast<TfmWatchProperties*>(QApplication::activeModalWidget());
                                 QTest::keyClicks(dlg->edExpression, QStringLiteral("ShowMyForm"));
                                 QTest::keyClick(dlg->edExpression, Qt::Key_Return);
                             }});
        bool formStayed = false;
        userSteps.push_back({[] { return formButton("OkButton") != nullptr; },
                             [this, &c, &formStayed] {
                                 c.act(*this);
                                 if (c.endsRun)
                                     return;
                                 formStayed = formButton("OkButton") != nullptr && !QApplication::activeModalWidget();
                                 if (formStayed)
                                     clickAsPlatform(formButton("OkButton"));
                             }});
        int pausedLine = -1;
        QString row;
        if (!c.endsRun)
            userSteps.push_back({[this] { return paused() && !shownForm() && !QApplication::activeModalWidget(); },
                                 [this, &pausedLine, &row] {
                                     pausedLine = memo().ActiveLine();
                                     for (int i = 0; i < win->watchList()->topLevelItemCount(); ++i)
                                         row += win->watchList()->topLevelItem(i)->text(0) + u'='
                                                + win->watchList()->topLevelItem(i)->text(1) + u';';
                                     key(Qt::Key_F9);
                                 }});
        win->logPane()->clear();
        run();
        EXPECT_TRUE(userSteps.empty()) << userSteps.size() << " steps left";
        userSteps.clear();
        QStringList log{QStringLiteral("Processing procedure Calculate"), QStringLiteral("shown")};
        if (!c.endsRun) {
            EXPECT_TRUE(formStayed);
            log << QStringLiteral("done");
            EXPECT_EQ(pausedLine, 16);
            EXPECT_EQ(row, QStringLiteral("ShowMyForm=1;"));
        }
        EXPECT_EQ(logLines(*win), log);
        EXPECT_EQ(shownForm(), nullptr);
        EXPECT_FALSE(win->scripter()->Running());
        EXPECT_EQ(memo().ActiveLine(), -1);
    }
}

// While the form is up, the objects of a library built without type
// information (the web view's engine, loading the audit script info page)
// get their events as ever: the form's watch over the program's input
// looks only at the input events, never at what receives the others.
TEST_F(FormScriptTest, ObjectsWithoutTypeInformationGetTheirEventsWhileTheFormIsUp)
{
    openProjectWithForm();
    userSteps.push_back({[] { return formButton("OkButton") != nullptr; },
                         [] {
                             PassEventsOfAnObjectWithoutTypeInfo();
                             QTest::mouseClick(formButton("OkButton"), Qt::LeftButton);
                         }});
    run();
    EXPECT_TRUE(userSteps.empty());
    EXPECT_EQ(logLines(*win), (QStringList{QStringLiteral("Processing procedure Calculate"), QStringLiteral("Result 1")}));
}

// The list and the hint compile the editor's text on the side; the form
// class stays complete, so the next F9 (nothing edited, nothing compiled)
// makes the form again.
TEST_F(FormScriptTest, CompletionAndParameterHintsBetweenRunsLeaveTheFormClassWhole)
{
    openProjectWithForm();
    const int createLine = 15, inBrackets = 23;   // after "TDbgForm.Create("
    auto clickOk = [] {
        return Step{[] { return formButton("OkButton") != nullptr; },
                    [] { QTest::mouseClick(formButton("OkButton"), Qt::LeftButton); }};
    };
    userSteps = {clickOk()};
    run();
    ASSERT_TRUE(logLines(*win).contains(QStringLiteral("Result 1"))) << logLines(*win).join(u'\n').toStdString();
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers mods;
        int fromColumn;   // the caret stands here before the key
    } cases[] = {
        {"Ctrl+Space", Qt::Key_Space, Qt::ControlModifier, inBrackets},
        {"Ctrl+Shift+Space", Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier, inBrackets},
        {"Right into the brackets", Qt::Key_Right, Qt::NoModifier, inBrackets - 1},
    };
    // the hint requests reach the code insight (the form's Create has no
    // parameter text, so no hint window shows for it)
    int hintRequests = 0;
    const auto hostHint = memo().OnGetParameterHint;
    memo().OnGetParameterHint = [&](const QString& token, QString& hint, bool& handled) {
        ++hintRequests;
        hostHint(token, hint, handled);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        memo().SetCursor(c.fromColumn, createLine);
        editor().HideHint();
        editor().HideCompletion();
        hintRequests = 0;
        key(c.key, c.mods);
        EXPECT_TRUE(editor().Popup()->isVisible() || editor().HintWindow()->isVisible() || hintRequests > 0);
        key(Qt::Key_Escape);
        userSteps = {clickOk()};
        win->logPane()->clear();
        run();
        EXPECT_TRUE(userSteps.empty());
        EXPECT_TRUE(logLines(*win).contains(QStringLiteral("Result 1"))) << logLines(*win).join(u'\n').toStdString();
        EXPECT_EQ(shownForm(), nullptr);
    }
    memo().OnGetParameterHint = hostHint;
}

// A click handler that frees its own form (editor lines are 0-based).
const char* const kFreesItsFormScript =
    "{$FORM TDbgForm, Dbg.dfm}\n"                              // 0
    "procedure Button1Click(Sender);\n"                        // 1
    "begin\n"                                                  // 2
    "  Button1.Tag := 1;\n"                                    // 3
    "  Self.Free;\n"                                           // 4
    "  vorn.LogString('freed');\n"                             // 5
    "end;\n"                                                   // 6
    "procedure Calculate;\n"                                   // 7
    "var f;\n"                                                 // 8
    "begin\n"                                                  // 9
    "  f := TDbgForm.Create(nil);\n"                           // 10
    "  vorn.LogString('Result ' + IntToStr(f.ShowModal));\n"   // 11
    "end;\n";                                                  // 12

// The handler paused by a breakpoint before or
// after the Free: going on, stepping or Script reset ends the run cleanly,
// the form is gone and the next run starts afresh.
TEST_F(FormScriptTest, AHandlerThatFreesItsFormPausedAndResetOrResumed)
{
    openProjectWithForm(kFreesItsFormScript);
    const struct {
        const char* name;
        int line;                       // the breakpoint
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool ends;                      // the run goes on to its end
    } cases[] = {
        {"before the Free, F9", 3, Qt::Key_F9, Qt::NoModifier, true},
        {"before the Free, Ctrl+F2", 3, Qt::Key_F2, Qt::ControlModifier, false},
        {"after the Free, F9", 5, Qt::Key_F9, Qt::NoModifier, true},
        {"after the Free, F8", 5, Qt::Key_F8, Qt::NoModifier, true},
        {"after the Free, Ctrl+F2", 5, Qt::Key_F2, Qt::ControlModifier, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < memo().LineCount(); ++i)
            if (memo().BreakPoint(i) != (i == c.line)) {
                memo().SetCursor(0, i);
                key(Qt::Key_F5);
            }
        ASSERT_TRUE(memo().BreakPoint(c.line));
        userSteps.push_back({[] { return formButton("Button1") != nullptr; },
                             [] { QTest::mouseClick(formButton("Button1"), Qt::LeftButton); }});
        userSteps.push_back({pausedAt(c.line), [this, &c] {
                                 if (shownForm())
                                     keyInForm(c.key, c.mods);
                                 else
                                     key(c.key, c.mods);
                             }});
        // A step leaves the run paused on the next line: it goes on.
        if (c.key == Qt::Key_F8)
            userSteps.push_back({[this, &c] { return paused() && memo().ActiveLine() != c.line; },
                                 [this] { key(Qt::Key_F9); }});
        win->logPane()->clear();
        run();
        EXPECT_TRUE(userSteps.empty());
        userSteps.clear();
        EXPECT_FALSE(win->scripter()->Running());
        EXPECT_EQ(shownForm(), nullptr);
        const QStringList log = logLines(*win);
        EXPECT_EQ(log.contains(QStringLiteral("freed")), c.ends) << log.join(u'\n').toStdString();
        EXPECT_EQ(log.contains(QStringLiteral("Result 2")), c.ends) << log.join(u'\n').toStdString();
        EXPECT_FALSE(log.join(u'\n').contains(QStringLiteral("Error"))) << log.join(u'\n').toStdString();
    }
}

// Watches added while the handler stands paused after freeing its form:
// those that reach the form (its controls, its properties) are run-time
// errors, never calls on the freed form, and the run goes on to its end.
TEST_F(FormScriptTest, WatchesOnAFormItsHandlerFreedShowAnError)
{
    openProjectWithForm(kFreesItsFormScript);
    memo().SetCursor(0, 5);
    key(Qt::Key_F5);
    ASSERT_TRUE(memo().BreakPoint(5));
    const QStringList expressions{QStringLiteral("Button1.Tag"), QStringLiteral("Caption"), QStringLiteral("1 + 1")};
    userSteps.push_back({[] { return formButton("Button1") != nullptr; },
                         [] { QTest::mouseClick(formButton("Button1"), Qt::LeftButton); }});
    for (const QString& e : expressions) {
        userSteps.push_back({[this] { return pausedAt(5)() && !QApplication::activeModalWidget(); },
                             [this] { key(Qt::Key_F5, Qt::ControlModifier); }});
        userSteps.push_back({[] { return dynamic_cast<TfmWatchProperties*>(QApplication::activeModalWidget()) != nullptr; },
                             [e] {
                                 auto* dlg = dynamic_cast<TfmWatchProperties*>(QApplication::activeModalWidget());
                                 QTest::keyClicks(dlg->edExpression, e);
                                 QTest::keyClick(dlg->edExpression, Qt::Key_Return);
                             }});
    }
    QStringList rows;
    userSteps.push_back({[this, &expressions] {
                             return pausedAt(5)() && !QApplication::activeModalWidget()
                                    && win->watchList()->topLevelItemCount() == expressions.size();
                         },
                         [this, &rows] {
                             for (int i = 0; i < win->watchList()->topLevelItemCount(); ++i) {
                                 QTreeWidgetItem* item = win->watchList()->topLevelItem(i);
                                 rows << item->text(0) + u'=' + item->text(1);
                             }
                             key(Qt::Key_F9);
                         }});
    win->logPane()->clear();
    run();
    EXPECT_TRUE(userSteps.empty()) << userSteps.size() << " steps left";
    userSteps.clear();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Button1.Tag=(runtime error on expression)"),
                                 QStringLiteral("Caption=(runtime error on expression)"), QStringLiteral("1 + 1=2")}));
    EXPECT_EQ(logLines(*win), (QStringList{QStringLiteral("Processing procedure Calculate"), QStringLiteral("freed"),
                                          QStringLiteral("Result 2")}))
        << logLines(*win).join(u'\n').toStdString();
    EXPECT_EQ(shownForm(), nullptr);
    EXPECT_FALSE(win->scripter()->Running());
}

// An OnExit that fails keeps the focus in the field it would have left,
// also when a breakpoint in it stopped the run first and F9 went on; the
// error reaches the log and the form stays up.
TEST_F(FormScriptTest, AnOnExitThatFailsKeepsTheFocusAlsoAfterABreakpoint)
{
    const char* const form = R"(object DbgForm: TDbgForm
  Caption = 'Debug form'
  ClientWidth = 220
  ClientHeight = 120
  object NameEdit: TEdit
    Left = 8
    Top = 8
    OnExit = NameExit
  end
  object Other: TEdit
    Left = 8
    Top = 36
  end
  object Button1: TButton
    Left = 8
    Top = 64
  end
  object OkButton: TButton
    Left = 100
    Top = 64
    ModalResult = 1
  end
end
)";
    // Editor lines are 0-based.
    const char* const script = "{$FORM TDbgForm, Dbg.dfm}\n"                              // 0
                               "procedure NameExit(Sender);\n"                            // 1
                               "begin\n"                                                  // 2
                               "  if NameEdit.Text = 'bad' then\n"                        // 3
                               "    NameEdit.Tag := 1 div NameEdit.Tag;\n"                // 4
                               "end;\n"                                                   // 5
                               "procedure Calculate;\n"                                   // 6
                               "var f;\n"                                                 // 7
                               "begin\n"                                                  // 8
                               "  f := TDbgForm.Create(nil);\n"                           // 9
                               "  vorn.LogString('Result ' + IntToStr(f.ShowModal));\n"   // 10
                               "  f.Free;\n"                                              // 11
                               "end;\n";                                                  // 12
    openProjectWithForm(script, form);
    const auto field = [](const char* name) {
        QWidget* shown = shownForm();
        return shown ? shown->findChild<QLineEdit*>(QString::fromLatin1(name)) : nullptr;
    };
    const auto focusedName = [] { return shownForm()->focusWidget() ? shownForm()->focusWidget()->objectName() : QString(); };
    const auto typeThenTab = [field](const char* text) {
        return [field, text] {
            QLineEdit* edit = field("NameEdit");
            shownForm()->activateWindow();
            QApplication::setActiveWindow(shownForm());
            edit->setFocus(Qt::TabFocusReason);
            edit->setText(QString::fromLatin1(text));
            QTest::keyClick(edit, Qt::Key_Tab);
        };
    };
    for (const bool breakpoint : {false, true}) {
        SCOPED_TRACE(breakpoint ? "breakpoint" : "no breakpoint");
        memo().SetCursor(0, 3);
        if (memo().BreakPoint(3) != breakpoint)
            key(Qt::Key_F5);
        ASSERT_EQ(memo().BreakPoint(3), breakpoint);
        QString afterBad, afterGood;
        bool pausedThere = false;
        userSteps.push_back({[&] { return field("NameEdit") != nullptr; }, typeThenTab("bad")});
        if (breakpoint)
            userSteps.push_back({[this] { return paused() && memo().ActiveLine() == 3; },
                                 [&pausedThere] {
                                     pausedThere = true;
                                     keyInForm(Qt::Key_F9);
                                 }});
        // (F9 at the second stop, where the text is good)
        userSteps.push_back({[this] { return !paused() && shownForm() != nullptr; },
                             [&, goOn = typeThenTab("good")] {
                                 afterBad = focusedName();
                                 goOn();
                             }});
        if (breakpoint)
            userSteps.push_back({[this] { return paused() && memo().ActiveLine() == 3; }, [] { keyInForm(Qt::Key_F9); }});
        userSteps.push_back({[this] { return !paused() && shownForm() != nullptr; },
                             [&] {
                                 afterGood = focusedName();
                                 QTest::mouseClick(formButton("OkButton"), Qt::LeftButton);
                             }});
        win->logPane()->clear();
        run();
        EXPECT_TRUE(userSteps.empty());
        userSteps.clear();
        EXPECT_EQ(pausedThere, breakpoint);
        EXPECT_EQ(afterBad, QStringLiteral("NameEdit"));
        EXPECT_EQ(afterGood, QStringLiteral("Other"));
        const QString log = win->logPane()->toPlainText();
        EXPECT_TRUE(log.contains(QStringLiteral("Division by zero"))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("Result 1"))) << log.toStdString();
    }
}

// F8 on the line that shows the form steps over the whole of it: an event
// routine the user sets off while the form is up runs through without a
// pause (there is no breakpoint in it), and the step pauses on the next
// line once the form has closed. F7 there pauses in the event routine, and
// F9 in it goes on to the run's end.
TEST_F(FormScriptTest, StepOverTheLineThatShowsTheFormRunsItsEventsThrough)
{
    openProjectWithForm();
    memo().SetCursor(0, 16);
    key(Qt::Key_F5);
    ASSERT_TRUE(memo().BreakPoint(16));
    const struct {
        Qt::Key key;
        int eventPause;   // the execution line at a pause in the event routine; -1: none
        int afterForm;    // the execution line at the pause after the form; -1: none
    } cases[] = {{Qt::Key_F8, -1, 17}, {Qt::Key_F7, 8, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key == Qt::Key_F8 ? "F8" : "F7");
        int eventPause = -2, afterForm = -1;
        auto clicked = [] { return formButton("Button1") && formButton("Button1")->text() == QLatin1String("Clicked 1"); };
        userSteps.push_back({pausedAt(16), [this, &c] { key(c.key); }});
        userSteps.push_back({[this] { return !paused() && formButton("Button1") != nullptr; },
                             [] { QTest::mouseClick(formButton("Button1"), Qt::LeftButton); }});
        // Paused in the event routine, or the routine has run through.
        userSteps.push_back({[this, clicked] { return paused() || clicked(); },
                             [this, &eventPause] {
                                 eventPause = paused() ? memo().ActiveLine() : -1;
                                 if (paused())
                                     keyInForm(Qt::Key_F9);
                             }});
        userSteps.push_back({[this, clicked] { return !paused() && clicked(); },
                             [] { QTest::mouseClick(formButton("OkButton"), Qt::LeftButton); }});
        if (c.afterForm >= 0)
            userSteps.push_back({[this] { return paused() && shownForm() == nullptr; },
                                 [this, &afterForm] {
                                     afterForm = memo().ActiveLine();
                                     key(Qt::Key_F9);
                                 }});
        win->logPane()->clear();
        run();
        EXPECT_TRUE(userSteps.empty());
        userSteps.clear();
        EXPECT_EQ(eventPause, c.eventPause);
        EXPECT_EQ(afterForm, c.afterForm);
        EXPECT_TRUE(logLines(*win).contains(QStringLiteral("Result 1"))) << logLines(*win).join(u'\n').toStdString();
        EXPECT_FALSE(win->scripter()->Running());
    }
}
