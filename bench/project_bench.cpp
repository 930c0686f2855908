// Times the project's three heavy operations on audit files of N and 4N
// area items (default 2,000 and 8,000) of a class that maps 50 properties
// (20 texts, 20 numbers, 5 integers, 5 Booleans): the import (reading the
// stored entities through a fresh connection, as the IDE does), saving the
// project file, and loading it in a fresh process (as the IDE loads at
// start); with the peak memory each operation adds (the peak resident set
// is reset before it). Prints the best of several runs, and the growth
// from N to 4N.
// Then a project whose comment is one text of 100 MB (PROJECT_BENCH_LONG_MB
// sets the size, 0 leaves it out), saved and loaded the same way, with its
// cost per megabyte of file beside that of the 4N-item file.
//   project_bench [items] [runs] [keep-folder]
//   project_bench --load FILE   (the child: loads, prints its figures)
// With a keep-folder the project files stay there as "project-<items>.vornproj".
#include "bulk_audit_file.h"
#include "process_memory.h"
#include "domain/class_mapping_helpers.h"
#include "domain/entities.h"
#include "platform/orm/manager.h"
#include "platform/orm/schema.h"
#include "project/project.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

namespace {

// Thread CPU time in milliseconds: the figure that holds on a shared, busy
// machine, beside the wall-clock time.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}



struct Op {
    double wall = 1e18, cpu = 1e18, peakAdded = 0;
    template<class F>
    void run(F&& f)
    {
        const double before = bench::statusMb("VmRSS");
        bench::resetPeak();
        QElapsedTimer t;
        t.start();
        const double c = cpuMs();
        f();
        cpu = std::min(cpu, cpuMs() - c);
        wall = std::min(wall, t.nsecsElapsed() / 1e6);
        peakAdded = std::max(peakAdded, bench::statusMb("VmHWM") - before);
    }
};

struct Size {
    int items = 0;
    qint64 bytes = 0;
    Op import, save, load;
};

QString self;

// Loads the file in a process of its own, as a user loads; checks the item
// count and (unless negative) the comment's length it reports.
bool loadInChild(const QString& path, Op& load, int items, qint64 commentChars)
{
    QProcess child;
    child.start(self, {QStringLiteral("--load"), path});
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        std::fprintf(stderr, "the load failed: %s\n", child.readAllStandardError().constData());
        return false;
    }
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
    if (figures.size() != 5 || figures[3].toInt() != items || (commentChars >= 0 && figures[4].toLongLong() != commentChars)) {
        std::fprintf(stderr, "the load gave no figures, a wrong item count or a wrong comment\n");
        return false;
    }
    load.wall = std::min(load.wall, figures[0].toDouble());
    load.cpu = std::min(load.cpu, figures[1].toDouble());
    load.peakAdded = std::max(load.peakAdded, figures[2].toDouble());
    return true;
}

// The child: wall ms, cpu ms, peak MB added, item count and comment length
// of one load.
int loadOnce(const char* file)
{
    TProject loaded;
    Op load;
    load.run([&] { loaded.LoadFromDiskFile(QString::fromLocal8Bit(file)); });
    std::printf("%.1f %.1f %.1f %lld %lld\n", load.wall, load.cpu, load.peakAdded,
                static_cast<long long>(loaded.areaItemsData.size()), static_cast<long long>(loaded.comment.size()));
    return 0;
}

bool measure(Size& s, int runs, const QString& keep)
{
    QTemporaryDir dir;
    const QString dbPath = dir.filePath(QStringLiteral("bench.sdb"));
    bench::storeBulkAuditFile(dbPath, s.items);
    const QString path = keep.isEmpty() ? dir.filePath(QStringLiteral("bench.vornproj"))
                                        : QDir(keep).filePath(QStringLiteral("project-%1.vornproj").arg(s.items));
    for (int r = 0; r < runs; ++r) {
        orm::Connection db(dbPath);
        orm::ObjectManager om(db);
        GlobalValueListClassMappings().Initialize(om);
        GlobalAreaItemClassMappings().Initialize(om);
        {
            TProject project;
            s.import.run([&] {
                project.ImportFromFile(om.find<TIBF_File>(bench::uid(1)), QStringLiteral("bench"));
            });
            s.save.run([&] { project.SaveToDiskFile(path); });
        }
        s.bytes = QFileInfo(path).size();
        if (!loadInChild(path, s.load, s.items, -1))
            return false;
    }
    return true;
}

// A project whose comment is one text of the given size (lines of words with
// a quote, a backslash and a letter beyond ASCII, as an auditor's notes may
// hold), saved and then loaded in a fresh process.
struct LongMember {
    qint64 chars = 0, bytes = 0;
    Op save, load;
};

bool measureLongMember(LongMember& m, int runs)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.vornproj"));
    const QString line = QStringLiteral("The boiler room's \"north\" wall, C:\\plant\\room 3: gr\u00FCn, 40 m\u00B2.\r\n");
    for (int r = 0; r < runs; ++r) {
        {
            TProject project;
            project.comment.reserve(m.chars + line.size());
            while (project.comment.size() < m.chars)
                project.comment += line;
            project.comment.truncate(m.chars);
            m.save.run([&] { project.SaveToDiskFile(path); });
        }
        m.bytes = QFileInfo(path).size();
        if (!loadInChild(path, m.load, 0, m.chars))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string_view(argv[1]) == "--load")
        return loadOnce(argv[2]);
    self = QString::fromLocal8Bit(argv[0]);
    const int items = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const QString keep = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    const QByteArray longSetting = qgetenv("PROJECT_BENCH_LONG_MB");
    const int longMegabytes = longSetting.isEmpty() ? 100 : longSetting.toInt();
    orm::config().defaultStringWidth = 100;
    RegisterDomainEntities();
    projectui::SetMessageHandler([](const QString&) {});

    Size sizes[2];
    sizes[0].items = items;
    sizes[1].items = items * 4;
    for (Size& s : sizes)
        if (!measure(s, runs, keep))
            return 1;
    LongMember longMember;
    longMember.chars = qint64(longMegabytes) << 20;
    if (longMegabytes > 0 && !measureLongMember(longMember, runs))
        return 1;

    std::printf("project_bench: %d and %d items x 50 mapped properties, best of %d runs\n", sizes[0].items,
                sizes[1].items, runs);
    std::printf("  (cpu: thread CPU time; peak: the most the resident set grew during the operation)\n");
    std::printf("                                  items    wall ms     cpu ms    peak MB\n");
    for (const Size& s : sizes) {
        std::printf("  import (entities from the db) %7d  %9.1f  %9.1f  %9.1f\n", s.items, s.import.wall, s.import.cpu,
                    s.import.peakAdded);
        std::printf("  save (%9lld bytes)         %7d  %9.1f  %9.1f  %9.1f\n", static_cast<long long>(s.bytes), s.items,
                    s.save.wall, s.save.cpu, s.save.peakAdded);
        std::printf("  load                          %7d  %9.1f  %9.1f  %9.1f\n", s.items, s.load.wall, s.load.cpu,
                    s.load.peakAdded);
    }
    std::printf("  growth %dx items: save cpu %.2fx, load cpu %.2fx, load peak %.2fx\n", 4,
                sizes[1].save.cpu / sizes[0].save.cpu, sizes[1].load.cpu / sizes[0].load.cpu,
                sizes[1].load.peakAdded / std::max(0.1, sizes[0].load.peakAdded));
    if (longMegabytes > 0) {
        const LongMember& m = longMember;
        std::printf("  one text member of %lld characters, beside the %d-item file:\n", static_cast<long long>(m.chars),
                    sizes[1].items);
        std::printf("  save (%9lld bytes)                  %9.1f  %9.1f  %9.1f\n", static_cast<long long>(m.bytes),
                    m.save.wall, m.save.cpu, m.save.peakAdded);
        std::printf("  load                                     %9.1f  %9.1f  %9.1f\n", m.load.wall, m.load.cpu,
                    m.load.peakAdded);
        // Cost per byte of file, the long member against the many short ones.
        const double mb = m.bytes / 1048576.0, itemsMb = sizes[1].bytes / 1048576.0;
        std::printf("  cpu ms per MB of file: save %.1f (items %.1f, %.2fx), load %.1f (items %.1f, %.2fx)\n",
                    m.save.cpu / mb, sizes[1].save.cpu / itemsMb, (m.save.cpu / mb) / (sizes[1].save.cpu / itemsMb),
                    m.load.cpu / mb, sizes[1].load.cpu / itemsMb, (m.load.cpu / mb) / (sizes[1].load.cpu / itemsMb));
    }
    return 0;
}
