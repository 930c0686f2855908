// The example project's script (examples/example.vornproj) under the trace
// of common/line_trace.h: each of its routines run by name, as the main
// window runs them, in the main window's script environment with the
// project's values: steps and breakpoints stop only where its lines run.
#include "common/line_trace.h"

#include "ide/script_environment.h"
#include "project/project.h"

#include <QDir>

namespace {

const QString kExample = QDir(QStringLiteral(TEST_DATA_DIR "/../../examples/example.vornproj")).absolutePath();

struct ExampleHost : linetrace::Host {
    // The objects outlive the scripter that refers to them.
    TScriptObjects objects;
    TProject project;
    TatScripter scripter;

    ExampleHost()
    {
        ApplyScripterSettings(scripter);
        BuildScriptEnvironment(scripter, project, objects);
        project.LoadFromDiskFile(kExample);
    }
    TatScripter& Scripter() override { return scripter; }
};

} // namespace

TEST(ExampleLineTrace, TheExampleRoutinesStopOnlyWhereTheirLinesRun)
{
    const QString script = ExampleHost().project.currentScript;
    ASSERT_TRUE(script.contains(QLatin1String("function Calculate")));
    for (const char* routine : {"Calculate", "HandleState", "IsComplete"}) {
        const linetrace::Subject s{QString::fromLatin1(routine), script, [] { return std::make_unique<ExampleHost>(); },
                                   QString::fromLatin1(routine)};
        QString error;
        ASSERT_TRUE(linetrace::compile(s.make()->Scripter(), s.text, &error)) << error.toStdString();
        linetrace::checkSubject(s);
    }
}
