// A form script in the main window, as an author meets it: the script
// typed into the editor names its form file, which lies beside the project
// file; F9 runs Calculate, which shows the form modally; a breakpoint in an
// event routine stops while the form is up, and the debug keys pressed in
// the form step, go on or end the run.
#include "form_script_fixture.h"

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
