// The main window's costs, offscreen: start-up to a shown window with the
// sample script compiled; loading a 2,000- and an 8,000-item project into
// the window, each in a fresh process as a user loads (processor time,
// resident memory after and at its peak); a completion request on a
// generated 5,000-line script; and the processor time a script paused in
// the debugger uses while it waits.
// On the X11 platform, also the program itself (vorn-ide beside the bench),
// each start in a home of its own until its start is complete (a first
// start's options dialog is up): its peak and resident memory and processor
// time idle, and with the 8,000-item project of tools/make-audit-fixture.py
// as its last project, loaded at start. IDE_BENCH_PROGRAMS names other
// programs to measure in turns with it (colon-separated), for a before and
// after in one run, on a virtual screen of the suite's own X server helper:
//   VORN_SCREEN=1280x1024 tests/ide_window_manager/run_with_openbox.sh build/bin/ide_bench
//   ide_bench [runs] [project-folder]
//   ide_bench --load FILE   (the child: one load, its figures on one line)
// The project folder may hold project-2000.vornproj and
// project-8000.vornproj (as project_bench keeps them) and
// fixture-8000.vornproj (as this bench keeps it there); otherwise they are
// made here.
#include "bulk_audit_file.h"
#include "process_memory.h"
#include "generated_script.h"

#include "domain/class_mapping_helpers.h"
#include "domain/domain_json.h"
#include "platform/rtti/typeof.h"
#include "editor/view/scripteditor.h"
#include "engine/scripter.h"
#include "ide/main_window.h"
#include "platform/rtl/formatsettings.h"
#include "project/project.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <memory>
#include <vector>
#ifdef VORN_BENCH_XCB
#include "x11_windows.h"
#endif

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

// A project of that many items as a project file: imported from a stored
// audit file.
QString writeBulkProject(const QString& folder, int items)
{
    const QString db = QDir(folder).filePath(QStringLiteral("bulk-%1.sdb").arg(items));
    bench::storeBulkAuditFile(db, items);
    orm::Connection connection(db);
    orm::ObjectManager om(connection);
    GlobalAreaItemClassMappings().Initialize(om);
    TProject project;
    project.ImportFromFile(om.find<TIBF_File>(bench::uid(1)), QStringLiteral("bench"));
    const QString path = QDir(folder).filePath(QStringLiteral("project-%1.vornproj").arg(items));
    project.SaveToDiskFile(path);
    return path;
}


// The 8,000-item project of tools/make-audit-fixture.py: its audit file and
// class mappings (the server's domain JSON) stored in a local database as a
// download stores them, imported and saved as a project file.
QString writeFixtureProject(const QString& folder, int items)
{
    QTemporaryDir generated;
    QProcess generator;
    generator.start(QStringLiteral("python3"), {QStringLiteral(VORN_SOURCE_DIR "/tools/make-audit-fixture.py"),
                                                QStringLiteral("--out"), generated.path(), QStringLiteral("--large"),
                                                QString::number(items)});
    if (!generator.waitForFinished(-1) || generator.exitCode() != 0)
        return QString();
    const QString db = QDir(folder).filePath(QStringLiteral("fixture-%1.sdb").arg(items));
    QFile::remove(db);
    {
        orm::Connection connection(db);
        connection.setForeignKeys(true);
        orm::DatabaseManager(connection).buildDatabase();
        orm::ObjectManager om(connection);
        for (const auto& [name, cls] : {std::pair{"class-mappings.json", TIBF_AreaItemClassMappingModule::StaticClass()},
                                        std::pair{"audit-file.json", TIBF_File::StaticClass()}}) {
            QFile f(QDir(generated.path()).filePath(QLatin1String(name)));
            if (!f.open(QIODevice::ReadOnly))
                return QString();
            TCorvaneJsonDeserializer reader;
            reader.OnFindObject = [&om](TCorvaneJsonDeserializer&, TClass c, const QString& id) -> TObject* {
                const QUuid uid = QUuid::fromString(id);
                if (TObject* found = om.find(c, uid))
                    return found;
                TObject* o = c->create();
                c->findField(QStringLiteral("ID"))->setValue(o, rtti::Value::from(uid));
                om.saveWithId(o);
                return o;
            };
            if (!reader.FromJsonText(QString::fromUtf8(f.readAll()), cls) || !reader.AssignmentErrors().isEmpty())
                return QString();
        }
        om.flush();
    }
    orm::Connection connection(db);
    orm::ObjectManager om(connection);
    GlobalAreaItemClassMappings().Initialize(om);
    TProject project;
    project.ImportFromFile(om.findFirst<TIBF_File>(), QStringLiteral("bench"));
    const QString path = QDir(folder).filePath(QStringLiteral("fixture-%1.vornproj").arg(items));
    project.SaveToDiskFile(path);
    QFile::remove(db);
    return path;
}

struct ProgramFigures {
    QString program;
    std::vector<double> idlePeak, idleRss, idleCpu, loadedPeak, loadedRss, loadedCpu;
};

#ifdef VORN_BENCH_XCB
// Starts the program in a home of its own (with the project as its last
// project when given) and waits until its start is complete: the options
// dialog of a first start is up, and the main window names the project.
// Then takes the process's peak and resident memory and processor time
// and ends it.
bool startProgram(const QString& program, const QString& project, double& peak, double& rss, double& cpu)
{
    QTemporaryDir home;
    if (!project.isEmpty()) {
        QDir(home.path()).mkpath(QStringLiteral("Documents/VOVIRUR"));
        QFile config(home.filePath(QStringLiteral("Documents/VOVIRUR/configuration.json")));
        if (!config.open(QIODevice::WriteOnly))
            return false;
        config.write(QJsonDocument(QJsonObject{{QStringLiteral("lastProjectPath"), project}}).toJson());
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR"})
        env.remove(QString::fromLatin1(name));
    QProcess ide;
    ide.setProcessEnvironment(env);
    ide.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ide.setStandardOutputFile(QProcess::nullDevice());
    ide.start(program, {});
    if (!ide.waitForStarted(-1))
        return false;
    bench::X11Windows windows;
    bool complete = false;
    QElapsedTimer wall;
    wall.start();
    while (ide.state() == QProcess::Running && wall.elapsed() < 300000) {
        if (windows.shows(ide.processId(), QStringLiteral("Options"))) {
            complete = project.isEmpty() || windows.shows(ide.processId(), QStringLiteral("VORN IDE - "));
            break;
        }
        QThread::msleep(20);
    }
    if (complete) {
        peak = bench::statusMb("VmHWM", ide.processId());
        rss = bench::statusMb("VmRSS", ide.processId());
        cpu = bench::processCpuMs(ide.processId());
    }
    ide.terminate();
    ide.waitForFinished(-1);
    if (!complete)
        std::fprintf(stderr, "%s did not complete its start%s\n", qPrintable(program),
                     project.isEmpty() ? "" : " with the project");
    return complete;
}
#endif

// The child: a window started, the project loaded through the window and
// its events handled. Prints the process's processor time to a shown
// window, the load's processor and wall time, the process's processor
// time to loaded, the resident set before and after the load and its
// peak, and the number of items loaded.
int loadOnce(const QString& file)
{
    auto w = openWindow();
    const double startCpu = processCpuMs();
    const double before = bench::statusMb("VmRSS");
    QElapsedTimer t;
    t.start();
    if (!w->LoadProject(file))
        return 1;
    QCoreApplication::processEvents();
    const double loadCpu = processCpuMs() - startCpu;
    const double loadWall = t.nsecsElapsed() / 1e6;
    std::printf("%.1f %.1f %.1f %.1f %.1f %.1f %.1f %lld\n", startCpu, loadCpu, loadWall, processCpuMs(), before,
                bench::statusMb("VmRSS"), bench::statusMb("VmHWM"), static_cast<long long>(w->currentProject()->areaItemsData.size()));
    return 0;
}

struct LoadFigures {
    int items = 0;
    std::vector<double> startCpu, loadCpu, loadWall, totalCpu, rssBefore, rssAfter, peak;
};

bool measureLoads(const QString& self, const QString& file, int items, int runs, LoadFigures& f)
{
    f.items = items;
    for (int r = 0; r < runs; ++r) {
        QProcess child;
        child.start(self, {QStringLiteral("--load"), file});
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            std::fprintf(stderr, "the load of %s failed: %s\n", qPrintable(file),
                         child.readAllStandardError().constData());
            return false;
        }
        const QList<QByteArray> v = child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
        if (v.size() != 8 || v[7].toInt() != items) {
            std::fprintf(stderr, "the load of %s gave no figures or a wrong item count\n", qPrintable(file));
            return false;
        }
        f.startCpu.push_back(v[0].toDouble());
        f.loadCpu.push_back(v[1].toDouble());
        f.loadWall.push_back(v[2].toDouble());
        f.totalCpu.push_back(v[3].toDouble());
        f.rssBefore.push_back(v[4].toDouble());
        f.rssAfter.push_back(v[5].toDouble());
        f.peak.push_back(v[6].toDouble());
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const bool child = argc == 3 && std::string_view(argv[1]) == "--load";
    const int runs = !child && argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    rtl::pinForTests();
    if (child)
        return loadOnce(QString::fromLocal8Bit(argv[2]));
    // The project folder given is made when it is not there yet; one that
    // cannot be made ends the bench at once, in one line.
    QTemporaryDir made;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : made.path();
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "ide_bench: the project folder %s cannot be made\n", qPrintable(folder));
        return 1;
    }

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

    // 3. Loading the 2,000- and the 8,000-item project, each in a fresh process.
    LoadFigures loads[2];
    const int sizes[2] = {2000, 8000};
    for (int i = 0; i < 2; ++i) {
        QString file = QDir(folder).filePath(QStringLiteral("project-%1.vornproj").arg(sizes[i]));
        if (!QFileInfo::exists(file))
            file = writeBulkProject(made.path(), sizes[i]);
        if (!measureLoads(QCoreApplication::applicationFilePath(), file, sizes[i], std::min(runs, 3), loads[i]))
            return 1;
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
        editor::TCompletionList list;
        int index = -1;
        QElapsedTimer t;
        t.start();
        memo.OnGetAutoCompletionListIndex(QString(), list, index);
        completion.push_back(t.nsecsElapsed() / 1e6);
        entries = int(list.size());
    }

    // 5. The program itself, each start in a fresh process and home, the
    // programs taken in turns.
    std::vector<ProgramFigures> programs;
#ifdef VORN_BENCH_XCB
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        QStringList names = {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vorn-ide"))};
        names += qEnvironmentVariable("IDE_BENCH_PROGRAMS").split(u':', Qt::SkipEmptyParts);
        QString fixture = QDir(folder).filePath(QStringLiteral("fixture-8000.vornproj"));
        QString failure;
        if (!QFileInfo::exists(fixture)) {
            try {
                fixture = writeFixtureProject(folder, 8000);
            } catch (const std::exception& e) {
                fixture.clear();
                failure = QStringLiteral(": ") + QString::fromUtf8(e.what());
            }
        }
        if (fixture.isEmpty()) {
            std::fprintf(stderr, "ide_bench: the fixture project could not be made in %s%s\n", qPrintable(folder),
                         qPrintable(failure));
            return 1;
        }
        for (const QString& name : names)
            programs.push_back({name, {}, {}, {}, {}, {}, {}});
        for (int r = 0; r < runs; ++r)
            for (ProgramFigures& p : programs) {
                double peak = 0, rss = 0, cpu = 0;
                if (!startProgram(p.program, QString(), peak, rss, cpu))
                    return 1;
                p.idlePeak.push_back(peak);
                p.idleRss.push_back(rss);
                p.idleCpu.push_back(cpu);
                if (!startProgram(p.program, fixture, peak, rss, cpu))
                    return 1;
                p.loadedPeak.push_back(peak);
                p.loadedRss.push_back(rss);
                p.loadedCpu.push_back(cpu);
            }
    }
#endif

    std::printf("ide_bench (%s; medians of %d runs)\n", qPrintable(QGuiApplication::platformName()), runs);
    std::printf("                                                   wall ms     cpu ms\n");
    std::printf("  start-up to a shown window, sample compiled: %9.1f  %9.1f\n", median(startWall), median(startCpu));
    std::printf("  loading a project into the window, each load in a fresh process (medians of %d):\n",
                int(loads[0].loadCpu.size()));
    std::printf("      items   cpu ms to shown   load cpu ms  load wall ms  cpu ms to loaded   RSS before  RSS after"
                "   peak RSS MB\n");
    for (const LoadFigures& f : loads)
        std::printf("    %7d   %15.1f   %11.1f  %12.1f  %16.1f   %10.1f  %9.1f   %11.1f\n", f.items,
                    median(f.startCpu), median(f.loadCpu), median(f.loadWall), median(f.totalCpu),
                    median(f.rssBefore), median(f.rssAfter), median(f.peak));
    std::printf("    targets: load cpu <= 800 ms at 2,000 and <= 3,000 ms at 8,000, peak RSS <= 300 MB at 8,000,\n"
                "    growth <= 4.5x: load cpu %.2fx, cpu to loaded %.2fx\n",
                median(loads[1].loadCpu) / median(loads[0].loadCpu), median(loads[1].totalCpu) / median(loads[0].totalCpu));
    std::printf("  completion after VORN. on %d lines (%d entries): median %.1f ms, max %.1f ms (target <= 50)\n",
                int(lines.size()), entries, median(completion), *std::max_element(completion.begin(), completion.end()));
    std::printf("  script paused for %.0f ms: %.1f ms of processor time in the window's thread, %.1f ms in the\n"
                "    whole process (target <= 50)\n", pauseWall, pauseThreadCpu, pauseCpu);
    if (programs.empty()) {
        std::printf("  the program itself: on the X11 platform only (tests/ide_window_manager/run_with_openbox.sh ...)\n");
        return 0;
    }
    std::printf("  the program itself, each start in a fresh home until its start is complete (medians of %d):\n",
                runs);
    std::printf("                              idle                      8,000-item project of make-audit-fixture.py\n");
    std::printf("    program                   peak MB  RSS MB  cpu ms   peak MB  RSS MB  cpu ms\n");
    for (const ProgramFigures& p : programs)
        std::printf("    %-24s  %7.1f  %6.1f  %6.0f   %7.1f  %6.1f  %6.0f\n",
                    qPrintable(QFileInfo(p.program).fileName().right(24)), median(p.idlePeak), median(p.idleRss),
                    median(p.idleCpu), median(p.loadedPeak), median(p.loadedRss), median(p.loadedCpu));
    std::printf("    target: peak <= 300 MB with the 8,000-item project\n");
    return 0;
}
