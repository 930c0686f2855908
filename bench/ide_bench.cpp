// The main window's costs, offscreen: start-up to a shown window with the
// sample script compiled; loading the 2,000-item project into the window; a
// completion request on a generated 5,000-line script; and the processor
// time a script paused in the debugger uses while it waits.
//   ide_bench [runs]
#include "bulk_audit_file.h"
#include "generated_script.h"

#include "domain/class_mapping_helpers.h"
#include "editor/view/scripteditor.h"
#include "engine/scripter.h"
#include "ide/main_window.h"
#include "platform/rtl/formatsettings.h"
#include "project/project.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace {

double processCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void waitUntil(const std::function<bool()>& cond)
{
    while (!cond())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A window shown and through its first showing.
std::unique_ptr<TFormMain> openWindow()
{
    auto w = std::make_unique<TFormMain>();
    w->show();
    waitUntil([&] { return !w->logPane()->toPlainText().startsWith(QLatin1String("memLog")); });
    return w;
}

// The 2,000-item project as a project file: imported from a stored audit file.
QString writeBulkProject(const QTemporaryDir& dir, int items)
{
    const QString db = dir.filePath(QStringLiteral("bulk.sdb"));
    bench::storeBulkAuditFile(db, items);
    orm::Connection connection(db);
    orm::ObjectManager om(connection);
    GlobalAreaItemClassMappings().Initialize(om);
    TProject project;
    project.ImportFromFile(om.find<TIBF_File>(bench::uid(1)), QStringLiteral("bench"));
    const QString path = dir.filePath(QStringLiteral("bulk.vornproj"));
    project.SaveToDiskFile(path);
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    rtl::pinForTests();

    // 1. Start-up: the window built (the sample compiled) and shown.
    std::vector<double> startWall, startCpu;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        const double c = processCpuMs();
        auto w = openWindow();
        startWall.push_back(t.nsecsElapsed() / 1e6);
        startCpu.push_back(processCpuMs() - c);
        if (!w->scripter()->Compiled()) {
            std::fprintf(stderr, "sample not compiled\n");
            return 1;
        }
    }

    auto w = openWindow();

    // 2. A script paused for five seconds: the processor time of the pause.
    w->PutScript(QStringLiteral("function Calculate;\nvar i;\nbegin\n  for i := 1 to 3 do\n    i := i;\nend;"));
    w->scriptEditor()->Memo().SetCursor(0, 4);
    w->execute(QStringLiteral("acToggleBreak"));
    double pauseCpu = -1, pauseWall = -1, pauseThreadCpu = -1;
    QTimer::singleShot(0, &app, [&] {
        // Runs inside the pause: measure five seconds of it, then reset.
        if (!w->scripter()->Paused())
            std::fprintf(stderr, "the script did not pause\n");
        const double c = processCpuMs();
        const double tc = threadCpuMs();
        QElapsedTimer t;
        t.start();
        QTimer::singleShot(5000, &app, [&, c, tc, t] {
            pauseCpu = processCpuMs() - c;
            pauseThreadCpu = threadCpuMs() - tc;
            pauseWall = t.nsecsElapsed() / 1e6;
            w->execute(QStringLiteral("acReset"));
        });
    });
    w->execute(QStringLiteral("acRun"));

    // 3. Loading the 2,000-item project.
    QTemporaryDir dir;
    const QString project = writeBulkProject(dir, 2000);
    std::vector<double> loadWall, loadCpu;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        const double c = processCpuMs();
        if (!w->LoadProject(project)) {
            std::fprintf(stderr, "project did not load\n");
            return 1;
        }
        loadWall.push_back(t.nsecsElapsed() / 1e6);
        loadCpu.push_back(processCpuMs() - c);
    }

    // 4. A completion request after "VORN." on a generated 5,000-line script.
    QStringList lines = bench::generateScript(5000);
    const int at = int(lines.size() / 2);
    lines.insert(at, QStringLiteral("  VORN."));
    w->PutScript(lines.join(u'\n'));
    TScrCustomMemo& memo = w->scriptEditor()->Memo();
    memo.SetCursor(7, at);
    std::vector<double> completion;
    int entries = 0;
    for (int r = 0; r < std::max(runs, 20); ++r) {
        QStringList list;
        int index = -1;
        QElapsedTimer t;
        t.start();
        memo.OnGetAutoCompletionListIndex(QString(), list, index);
        completion.push_back(t.nsecsElapsed() / 1e6);
        entries = int(list.size());
    }

    std::printf("ide_bench (offscreen; medians of %d runs)\n", runs);
    std::printf("                                                   wall ms     cpu ms\n");
    std::printf("  start-up to a shown window, sample compiled: %9.1f  %9.1f\n", median(startWall), median(startCpu));
    std::printf("  load the 2,000-item project into the window: %9.1f  %9.1f\n", median(loadWall), median(loadCpu));
    std::printf("  completion after VORN. on %d lines (%d entries): median %.1f ms, max %.1f ms (target <= 50)\n",
                int(lines.size()), entries, median(completion), *std::max_element(completion.begin(), completion.end()));
    std::printf("  script paused for %.0f ms: %.1f ms of processor time in the window's thread, %.1f ms in the\n"
                "    whole process (target <= 50)\n", pauseWall, pauseThreadCpu, pauseCpu);
    return 0;
}
