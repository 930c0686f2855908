// The scripts' user-interface services on Qt: the modal boxes as a user
// answers them (driven from a timer inside their event loop), and the wait
// of a paused script, ended by a timer, a queued call or a halt.
#include "ide/qt_user_interface.h"

#include "engine/compiler/script.h"
#include "engine/errors.h"
#include "engine/scripter.h"
#include "engine/values.h"

#include "common/qstring_print.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <functional>

namespace {

using UI = TQtUserInterface;

// Runs answer on the modal dialog of type D once it is shown (looked for
// on each pass of the event loop).
template<class D>
void whenShown(std::function<void(D*)> answer, int passes = 1000)
{
    // Each look is queued as a zero timer, so whenShown must be called before the blocking call
    // that opens the dialog; the timer then fires inside that dialog's own event loop. A modal
    // widget of another type makes qobject_cast return null, which counts as a pass and queues the
    // next look. With the default of 1000 passes the test fails after 1001 looks.
    QTimer::singleShot(0, [answer, passes] {
        if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget()))
            answer(dialog);
        else if (passes > 0)
            whenShown<D>(answer, passes - 1);
        else
            ADD_FAILURE() << "no dialog shown";
    });
}

QStringList buttonTexts(QMessageBox* box)
{
    // The '&' that marks an accelerator is dropped, so "&OK" compares as "OK". Sorting keeps the
    // comparison independent of the order in which the box lists its buttons, so expected lists
    // must be written alphabetically.
    QStringList texts;
    for (QAbstractButton* b : box->buttons())
        texts << b->text().remove(u'&');
    texts.sort();
    return texts;
}

TEST(QtUserInterface, MessageBoxFlagsGiveButtonsIconDefaultAndAnswer)
{
    const struct {
        int flags;
        QStringList buttons;   // sorted, without accelerators
        QMessageBox::Icon icon;
        // The default is counted in the order of the button set, not in the sorted list.
        // MB_DEFBUTTON3 on abort, retry, ignore means Ignore, although Retry comes third in the
        // sorted texts.
        const char* defaultButton;
        // Five rows click a button other than the default, so a box that merely returned its
        // default would fail them.
        const char* clicked;
        int answer;
    } cases[] = {
        {UI::MB_OK, {"OK"}, QMessageBox::NoIcon, "OK", "OK", UI::IDOK},
        {UI::MB_OKCANCEL | UI::MB_ICONINFORMATION, {"Cancel", "OK"}, QMessageBox::Information, "OK", "Cancel",
         UI::IDCANCEL},
        {UI::MB_ABORTRETRYIGNORE | UI::MB_ICONERROR | UI::MB_DEFBUTTON3, {"Abort", "Ignore", "Retry"},
         QMessageBox::Critical, "Ignore", "Retry", UI::IDRETRY},
        {UI::MB_YESNOCANCEL | UI::MB_ICONQUESTION | UI::MB_DEFBUTTON2, {"Cancel", "No", "Yes"},
         QMessageBox::Question, "No", "Yes", UI::IDYES},
        {UI::MB_YESNO | UI::MB_ICONWARNING, {"No", "Yes"}, QMessageBox::Warning, "Yes", "No", UI::IDNO},
        {UI::MB_RETRYCANCEL, {"Cancel", "Retry"}, QMessageBox::NoIcon, "Retry", "Retry", UI::IDRETRY},
        {UI::MB_CANCELTRYCONTINUE | UI::MB_DEFBUTTON3, {"Cancel", "Continue", "Try Again"}, QMessageBox::NoIcon,
         "Continue", "Try Again", UI::IDTRYAGAIN},
        // A default button past the last is the first.
        {UI::MB_YESNO | UI::MB_DEFBUTTON4, {"No", "Yes"}, QMessageBox::NoIcon, "Yes", "Yes", UI::IDYES},
    };
    UI ui;
    for (const auto& c : cases) {
        // Set only by the callback; without it a MessageBox that returned the right number without
        // opening anything would go unnoticed.
        bool shown = false;
        whenShown<QMessageBox>([&](QMessageBox* box) {
            shown = true;
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Title"));
            EXPECT_EQ(box->text(), QStringLiteral("Text"));
            EXPECT_EQ(buttonTexts(box), c.buttons) << c.flags;
            EXPECT_EQ(box->icon(), c.icon) << c.flags;
            ASSERT_NE(box->defaultButton(), nullptr);
            EXPECT_EQ(box->defaultButton()->text().remove(u'&'), QString::fromLatin1(c.defaultButton)) << c.flags;
            // The click ends the box's event loop and lets MessageBox return. Texts are compared
            // without the accelerator mark, as in buttonTexts.
            for (QAbstractButton* b : box->buttons())
                if (b->text().remove(u'&') == QString::fromLatin1(c.clicked))
                    b->click();
        });
        // This call blocks until the callback has clicked, so the callback can safely refer to
        // shown and c. The flags are printed on failure to tell which row it was.
        EXPECT_EQ(ui.MessageBox(QStringLiteral("Text"), c.flags, QStringLiteral("Title")), c.answer) << c.flags;
        EXPECT_TRUE(shown);
    }
}

TEST(QtUserInterface, EscapeAnswersAsCancelElseNo)
{
    // Escape picks Cancel where the box has one, even beside a No button, so yes/no/cancel gives
    // IDCANCEL. Plain yes/no falls back to IDNO, and a lone OK button gives IDOK.
    UI ui;
    const struct {
        int flags;
        int answer;
    } cases[] = {{UI::MB_OK, UI::IDOK}, {UI::MB_OKCANCEL, UI::IDCANCEL}, {UI::MB_YESNOCANCEL, UI::IDCANCEL},
                 {UI::MB_YESNO, UI::IDNO}};
    for (const auto& c : cases) {
        whenShown<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
        EXPECT_EQ(ui.MessageBox(QStringLiteral("Text"), c.flags, QStringLiteral("Title")), c.answer) << c.flags;
    }
}

TEST(QtUserInterface, ShowMessageIsAnOkBoxCaptionedWithTheApplication)
{
    UI ui;
    // The title and text are copied out while the box is up, because the box is reached only
    // inside the callback and the checks come after the call has returned.
    QString title;
    QString text;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        title = box->windowTitle();
        text = box->text();
        EXPECT_EQ(box->buttons().size(), 1);
        box->buttons().front()->click();
    });
    ui.ShowMessage(QStringLiteral("Done."));
    EXPECT_EQ(text, QStringLiteral("Done."));
    EXPECT_EQ(title, QGuiApplication::applicationDisplayName());
}

// A box with a short message is still as wide as its title (in the bold
// face frames use) beside the room of the frame's icon and three buttons,
// so the window manager shows the title whole.
TEST(QtUserInterface, ABoxWithAShortMessageIsWideEnoughForItsTitle)
{
    UI ui;
    // The caption is far longer than the message "6", so the width the box needs comes from its
    // title and not from its text.
    const QString caption = QStringLiteral("Confirm the transfer of the audit");
    const struct {
        const char* what;
        std::function<void()> show;
        QString title;
    } cases[] = {
        {"ShowMessage", [&] { ui.ShowMessage(QStringLiteral("6")); }, QGuiApplication::applicationDisplayName()},
        {"MessageBox", [&] { ui.MessageBox(QStringLiteral("6"), UI::MB_OK, caption); }, caption},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int width = 0, needed = 0;
        whenShown<QMessageBox>([&](QMessageBox* box) {
            EXPECT_EQ(box->windowTitle(), c.title);
            QFont bold = box->font();
            bold.setBold(true);
            const QFontMetrics metrics(bold);
            // The five line heights are the allowance for the icon and three buttons. With a title
            // 200 pixels wide in bold and a line height of 16, the box must be at least 200 + 5 *
            // 16 = 280 pixels wide.
            needed = metrics.horizontalAdvance(c.title) + 5 * metrics.height();
            // The width has to be read before the click, while the box is still shown at its
            // laid-out size.
            width = box->width();
            box->buttons().front()->click();
        });
        c.show();
        EXPECT_GE(width, needed);
    }
}

// Boxes a script shows while a modal window is up (its modal form) belong
// to that window, not to the main window they were given.
TEST(QtUserInterface, BoxesShownOverAModalWindowBelongToIt)
{
    QWidget mainWindow;
    UI ui(&mainWindow);
    // The form is declared after its parent and so is destroyed first, detaching itself before
    // mainWindow deletes the children it still has.
    QDialog form(&mainWindow);
    QWidget* parentOfBox = nullptr;
    QWidget* parentOfQuery = nullptr;
    // Queued before form.exec(), so it runs inside the form's event loop, when the form is already
    // the active modal widget. The boxes opened here run their own loops nested in that one.
    QTimer::singleShot(0, [&] {
        whenShown<QMessageBox>([&](QMessageBox* box) {
            parentOfBox = box->parentWidget();
            box->buttons().front()->click();
        });
        ui.ShowMessage(QStringLiteral("Over the form"));
        whenShown<QInputDialog>([&](QInputDialog* dialog) {
            parentOfQuery = dialog->parentWidget();
            dialog->reject();
        });
        QString value;
        ui.InputQuery(QStringLiteral("Caption"), QStringLiteral("Prompt"), value);
        // Ends form.exec() below; without it the test would stay in the form's loop.
        form.accept();
    });
    form.exec();
    EXPECT_EQ(parentOfBox, &form);
    EXPECT_EQ(parentOfQuery, &form);
    // Without a modal window up they go to the window given.
    whenShown<QMessageBox>([&](QMessageBox* box) {
        // Overwrites the &form left from the first part, so the comparison with &mainWindow can
        // hold only if this second box was looked at.
        parentOfBox = box->parentWidget();
        box->buttons().front()->click();
    });
    ui.ShowMessage(QStringLiteral("Over the main window"));
    EXPECT_EQ(parentOfBox, &mainWindow);
}

TEST(QtUserInterface, InputQueryGivesTheEditedTextOnlyWhenConfirmed)
{
    UI ui;
    // The variable serves both ways: its text is preset in the edit line, and it receives the
    // edited text only when InputQuery returns true.
    QString value = QStringLiteral("start");
    whenShown<QInputDialog>([](QInputDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Caption"));
        EXPECT_EQ(dialog->labelText(), QStringLiteral("Prompt"));
        QLineEdit* edit = dialog->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QStringLiteral("start"));
        // Selecting the preset text first makes the typed keys replace "start" instead of being
        // added to it.
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("typed"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_TRUE(ui.InputQuery(QStringLiteral("Caption"), QStringLiteral("Prompt"), value));
    EXPECT_EQ(value, QStringLiteral("typed"));

    // Text is typed before Escape so that there is an edit to discard: value must still be "typed"
    // from the confirmed round.
    whenShown<QInputDialog>([](QInputDialog* dialog) {
        QTest::keyClicks(dialog->findChild<QLineEdit*>(), QStringLiteral("more"));
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(ui.InputQuery(QStringLiteral("Caption"), QStringLiteral("Prompt"), value));
    EXPECT_EQ(value, QStringLiteral("typed"));
}

TEST(QtUserInterface, ScriptsReachTheDialogs)
{
    TatScripter scripter;
    UI ui;
    scripter.SetUserInterface(&ui);
    QString answer;
    // The lambda captures nothing, so it reaches the result string through the data pointer handed
    // over beside it, &answer.
    scripter.DefineMethod(QStringLiteral("Emit"), 1, tkNone, nullptr,
                          TMachineProc{[](void* data, TatVirtualMachine& m) {
                                           *static_cast<QString*>(data) += VariantToString(m.GetInputArg(0)) + u'\n';
                                       },
                                       &answer});
    whenShown<QMessageBox>([](QMessageBox* box) {
        box->buttons().front()->click();
        // The input dialog follows the message box.
        whenShown<QInputDialog>([](QInputDialog* dialog) {
            dialog->setTextValue(QStringLiteral("Ann"));
            dialog->accept();
        });
    });
    // InputQuery changes s through its argument: it enters as 'x' and leaves as "Ann". The first
    // Emit writes the returned True, the second the new text.
    scripter.SetSourceCode({"var s;", "begin", "  ShowMessage('Hi');", "  s := 'x';",
                            "  Emit(InputQuery('Who', 'Name:', s));", "  Emit(s);", "end."});
    scripter.Compile();
    scripter.Execute();
    EXPECT_EQ(answer, QStringLiteral("True\nAnn\n"));
}

// A scripter whose script stops at a breakpoint and waits in the user
// interface (no debug hook), counting the passes of the wait.
struct PausedScript {
    // Adds only the count; the waiting itself is still done by the base class, so the tests
    // measure the real wait.
    struct CountingUI : TQtUserInterface {
        int waits = 0;
        void ProcessEventsWhilePaused() override
        {
            ++waits;
            TQtUserInterface::ProcessEventsWhilePaused();
        }
    };
    TatScripter scripter;
    CountingUI ui;
    QString output;
    bool stopped = false;

    PausedScript()
    {
        scripter.SetUserInterface(&ui);
        // The routine is bound to this object's address, so a PausedScript must stay where it was
        // constructed.
        scripter.DefineMethod(QStringLiteral("Emit"), 1, tkNone, nullptr,
                              MachineMethod<&PausedScript::emitValue>(this));
        scripter.OnBreakpointStop = [this](TObject*) { stopped = true; };
        scripter.SetSourceCode({"var i;", "begin", "  i := 1;", "  Emit(i);", "  Emit(i + 1);", "end."});
        scripter.Compile();
        scripter.DebugToggleBreakLine(4);
    }
    void emitValue(TatVirtualMachine& m) { output += VariantToString(m.GetInputArg(0)) + u'\n'; }
};

TEST(QtUserInterface, APauseWaitsForEventsAndEndsOnATimer)
{
    PausedScript p;
    // A spinning wait would pass thousands of times while the timer runs;
    // a waiting one passes once per event that arrives.
    QTimer::singleShot(50, [&] {
        EXPECT_TRUE(p.scripter.Paused());
        p.scripter.SetPaused(false);
    });
    // Returns only when the script has finished, so the timer above must be started first; it is
    // served by the wait inside this call.
    p.scripter.Execute();
    EXPECT_TRUE(p.stopped);
    EXPECT_EQ(p.output, QStringLiteral("1\n2\n"));
    EXPECT_GE(p.ui.waits, 1);
    // The upper bound leaves room for unrelated events during the 50 ms while still failing a loop
    // that spins.
    EXPECT_LE(p.ui.waits, 20);
}

TEST(QtUserInterface, APauseEndsOnAQueuedCall)
{
    PausedScript p;
    // Replaces the handler set in the constructor, so stopped is not updated in this test. The
    // queued connection puts the call in the event queue, where it has to be delivered by the
    // wait; a direct call would run at once inside the handler.
    p.scripter.OnBreakpointStop = [&](TObject*) {
        QMetaObject::invokeMethod(qApp, [&] { p.scripter.SetPaused(false); }, Qt::QueuedConnection);
    };
    p.scripter.Execute();
    EXPECT_EQ(p.output, QStringLiteral("1\n2\n"));
    EXPECT_FALSE(p.scripter.Running());
}

TEST(QtUserInterface, AHaltEndsThePauseAndTheRun)
{
    PausedScript p;
    // The script reaches its breakpoint before events are processed, so this timer fires in the
    // wait. The empty output shows that neither Emit ran after the halt.
    QTimer::singleShot(0, [&] { p.scripter.Halt(); });
    p.scripter.Execute();
    EXPECT_TRUE(p.output.isEmpty());
    EXPECT_FALSE(p.scripter.Running());
    EXPECT_FALSE(p.scripter.Paused());
}

} // namespace
