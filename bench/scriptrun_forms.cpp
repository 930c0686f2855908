// The module scriptrun loads at a script's first form ("scriptrun-forms.so"
// beside the program): the widget layer of script forms with Qt Widgets,
// which a script without forms never loads. The layer calls the engine in
// the program, which exports its symbols for it.
#include "engine/forms/script_form.h"

#include <QApplication>
#include <memory>

// Installs the widget layer (InitScriptEngine) and returns its form factory.
// The widget application is made before the first form, when there is a
// display to open (or QT_QPA_PLATFORM names a platform), into *application,
// which the program owns; without one a form is a run-time error (the
// platform would end the process).
extern "C" Q_DECL_EXPORT TScriptFormFactory* vorn_script_forms(std::unique_ptr<QCoreApplication>* application)
{
    InitScriptEngine([application] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
            && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            return false;
        static int argc = 1;
        static char name[] = "scriptrun";
        static char* argv[] = {name, nullptr};
        *application = std::make_unique<QApplication>(argc, argv);
        return true;
    });
    return ScriptFormFactory();
}
