// The module scriptrun loads at a script's first form, or its first dialog
// on a display ("scriptrun-forms.so" beside the program): the widget layer
// of script forms and the dialogs' boxes with Qt Widgets, which a script
// without either never loads. The layer calls the engine in the program,
// which exports its symbols for it.
#include "engine/forms/form_controls.h"
#include "engine/forms/script_form.h"
#include "ide/qt_user_interface.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <memory>

namespace {

// The program's slot for the widget application (set at the start).
std::unique_ptr<QCoreApplication>* g_application = nullptr;
// Runs each time the message loop is about to wait for events (null: none).
void (*g_beforeWaiting)() = nullptr;

// Makes the widget application when there is a display to open (or
// QT_QPA_PLATFORM names a platform); without one the platform would end
// the process. True when a widget application exists.
bool makeApplication()
{
    if (QCoreApplication::instance())
        return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    if (!g_application
        || (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
            && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")))
        return false;
    static int argc = 1;
    static char name[] = "scriptrun";
    static char* argv[] = {name, nullptr};
    *g_application = std::make_unique<QApplication>(argc, argv);
    if (g_beforeWaiting)
        if (QAbstractEventDispatcher* events = QAbstractEventDispatcher::instance())
            QObject::connect(events, &QAbstractEventDispatcher::aboutToBlock, events, g_beforeWaiting);
    return true;
}

} // namespace

// Installs the widget layer (InitScriptEngine) and returns its form factory.
// The widget application is made before the first form or box, into
// *application, which the program owns; without a display a form is a
// run-time error.
extern "C" Q_DECL_EXPORT TScriptFormFactory* vorn_script_forms(std::unique_ptr<QCoreApplication>* application)
{
    g_application = application;
    InitScriptEngine(makeApplication);
    return ScriptFormFactory();
}

// The modal boxes of the dialogs (over the modal form that is up), after
// vorn_script_forms; nullptr when no widget application can be made.
extern "C" Q_DECL_EXPORT IMachineUserInterface* vorn_script_dialogs()
{
    static TQtUserInterface boxes;
    return makeApplication() ? &boxes : nullptr;
}

// Where no one could see a dialog, the Execute of a form's dialog components
// asks answers (the program's input query) instead of showing it.
extern "C" Q_DECL_EXPORT void vorn_script_dialog_answers(IMachineUserInterface* answers)
{
    formcontrols::SetDialogAnswers(answers);
}

// told runs each time the message loop is about to wait for events (the
// user's, a timer's): the program writes out the output it holds then.
extern "C" Q_DECL_EXPORT void vorn_script_before_waiting(void (*told)())
{
    g_beforeWaiting = told;
}

// told runs each time an event routine the message loop ran has ended with
// an error its scripter reported (the run goes on): the program prints the
// errors reported so far then, not only when the run ends.
extern "C" Q_DECL_EXPORT void vorn_script_event_failed(void (*told)())
{
    SetApplicationEventFailed(told);
}
