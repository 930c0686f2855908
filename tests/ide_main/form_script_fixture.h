#pragma once
// A form script as an author brings it to the main window: the script in
// the editor names its form file, which lies beside the project file. The
// script's Calculate shows the form modally; a click on Button1 runs an
// event routine that calls another routine; OK ends the form and Calculate
// logs the modal result. Shared by the offscreen tests and those under the
// window manager.
#include "main_fixture.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <deque>
#include <functional>

namespace formscript {

using namespace idetest;

const char* const kFormFile = R"(object DbgForm: TDbgForm
  Caption = 'Debug form'
  ClientWidth = 220
  ClientHeight = 90
  object Button1: TButton
    Left = 8
    Top = 8
    Width = 90
    Caption = 'Count'
    OnClick = Button1Click
  end
  object OkButton: TButton
    Left = 8
    Top = 48
    Width = 90
    Caption = 'OK'
    ModalResult = 1
  end
end
)";

// Editor lines are 0-based.
const char* const kFormScript =
    "{$FORM TDbgForm, Dbg.dfm}\n"                          // 0
    "var Clicks: Integer;\n"                               // 1
    "procedure Count;\n"                                   // 2
    "begin\n"                                              // 3
    "  Clicks := Button1.Tag + 1; Button1.Tag := Clicks;\n" // 4
    "end;\n"                                               // 5
    "procedure Button1Click(Sender);\n"                    // 6
    "begin\n"                                              // 7
    "  Count;\n"                                           // 8
    "  Button1.Caption := 'Clicked ' + IntToStr(Clicks);\n" // 9
    "  Clicks := Clicks div (2 - Clicks);\n"               // 10
    "end;\n"                                               // 11
    "procedure Calculate;\n"                               // 12
    "var f;\n"                                             // 13
    "begin\n"                                              // 14
    "  f := TDbgForm.Create(nil);\n"                       // 15
    "  vorn.LogString('Result ' + IntToStr(f.ShowModal));\n" // 16
    "  f.Free;\n"                                          // 17
    "end;\n";                                              // 18

// The form its script showed, while it is up.
inline QWidget* shownForm()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("DbgForm") && w->isVisible())
            return w;
    return nullptr;
}

inline QPushButton* formButton(const char* name)
{
    QWidget* form = shownForm();
    return form ? form->findChild<QPushButton*>(QString::fromLatin1(name)) : nullptr;
}

// A key pressed in the form, as a user presses it there.
inline void keyInForm(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget* form = shownForm();
    form->activateWindow();
    QApplication::setActiveWindow(form);
    QTest::keyClick(formButton("Button1"), key, mods);
}

struct FormScriptTest : MainWindowTest {
    QTemporaryDir dir;

    // The example project copied into a folder with the form file beside it.
    void openProjectWithForm(const char* script = kFormScript, const char* formFile = kFormFile)
    {
        const QString project = dir.filePath(QStringLiteral("forms.vornproj"));
        ASSERT_TRUE(QFile::copy(exampleProject(), project));
        writeFormFile(formFile);
        ASSERT_TRUE(win->LoadProject(project));
        setScript(QString::fromLatin1(script));
    }
    // The form file Dbg.dfm beside the project, as an editor saves it.
    void writeFormFile(const char* text)
    {
        QFile form(dir.filePath(QStringLiteral("Dbg.dfm")));
        ASSERT_TRUE(form.open(QIODevice::WriteOnly | QIODevice::Truncate));
        form.write(text);
        form.close();
    }

    // What the user does, one step at a time: each step waits until its
    // condition holds and then acts. start begins the run (F9 in the
    // editor by default); run returns when the run has ended.
    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    std::deque<Step> userSteps;
    void run(const std::function<void()>& start = {})
    {
        auto* timer = new QTimer(qApp);
        const WaitBound bound(20000);
        bool started = false;
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, &bound, &started] {
            started = started || win->scripter()->Running();
            if (bound.over()) {
                ADD_FAILURE() << "run did not end; steps left: " << userSteps.size();
                timer->stop();
                win->scripter()->Halt();
                started = true;
                return;
            }
            if (userSteps.empty() || !userSteps.front().ready())
                return;
            // Acted from an event of its own: an act that pauses the run
            // waits inside it, and this timer must go on meanwhile.
            QTimer::singleShot(0, qApp, std::move(userSteps.front().act));
            userSteps.pop_front();
        });
        timer->start(5);
        if (start) {
            // A key that reaches the program later: the run starts and ends
            // inside this wait (a run that cannot start logs why).
            win->logPane()->clear();
            start();
            waitFor([&] { return (started || !win->logPane()->toPlainText().isEmpty()) && !win->scripter()->Running(); },
                    30000);
        } else {
            key(Qt::Key_F9);
        }
        timer->stop();
        timer->deleteLater();
    }
    // Paused with the execution line on line.
    std::function<bool()> pausedAt(int line)
    {
        return [this, line] { return paused() && memo().ActiveLine() == line; };
    }
};

} // namespace formscript
