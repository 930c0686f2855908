#pragma once
// The main window driven as a user drives it: one application per test
// program, HOME in a fresh temporary folder (so every test process starts
// without a data folder), real key events, and modal boxes answered by
// timers. A paused run is driven from inside its pause by steps that wait
// until the machine stands still.
#include "common/event_wait.h"
#include "common/qstring_print.h"
#include "editor/view/scripteditor.h"
#include "engine/scripter.h"
#include "ide/main_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace idetest {

class Application : public ::testing::Environment {
public:
    int argc = 1;
    char name[16] = "test_ide_main";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<QApplication> app;
    void SetUp() override;
    void TearDown() override;
};

// Answers the next modal box with the button of the given text (a standard
// button's text, e.g. "&Yes", or a role); records the box's text.
struct ModalAnswer {
    QString text;       // what the box said
    bool seen = false;
};
// Installs a watcher that clicks `button` on the first modal message box
// that appears and records it in *answer.
void answerNextBox(QMessageBox::StandardButton button, ModalAnswer* answer);
// The same, answering with a key press on the box (a button's shortcut).
void keyOnNextBox(Qt::Key key, Qt::KeyboardModifiers mods, ModalAnswer* answer);
// Accepts the next modal dialog (any QDialog) after running `fill` on it.
void acceptNextDialog(const std::function<void(QDialog*)>& fill = {});

// The lines of the log pane.
QStringList logLines(TFormMain& w);
// The example project written by the fixture generator.
QString exampleProject();

struct MainWindowTest : ::testing::Test {
    std::unique_ptr<TFormMain> win;
    void SetUp() override;
    void TearDown() override;
    void openWindow();
    ScriptEditor& editor() { return *win->scriptEditor(); }
    TScrCustomMemo& memo() { return win->scriptEditor()->Memo(); }
    TatScripter& scripter() { return *win->scripter(); }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier);
    void setScript(const QString& text);
    bool paused() { return scripter().Running() && scripter().Paused(); }
    bool enabled(const char* action);

    // Steps run one after the other, each when the run stands paused; the
    // key press that starts the run returns when the run has ended.
    std::deque<std::function<void()>> steps;
    void runWithSteps(int startKey, Qt::KeyboardModifiers mods = Qt::NoModifier);
    // runWithSteps from F9, the steps cleared after it; a pause no step was
    // meant for is recorded in pauses and ends the run.
    void runRecordingPauses(std::vector<int>& pauses);
};

} // namespace idetest
