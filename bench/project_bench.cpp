// Times the project's three heavy operations on an audit file of 2,000 area
// items of a class that maps 50 properties (20 texts, 20 numbers, 5
// integers, 5 Booleans): the import (reading the stored entities through a
// fresh connection, as the IDE does), saving the project file and loading
// it into a fresh project. Prints the best of several runs.
//   project_bench [items] [runs]
#include "bulk_audit_file.h"
#include "domain/class_mapping_helpers.h"
#include "domain/entities.h"
#include "platform/orm/manager.h"
#include "platform/orm/schema.h"
#include "project/project.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// Thread CPU time in milliseconds: the figure that holds on a shared, busy
// machine, beside the wall-clock time.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Best {
    double wall = 1e18, cpu = 1e18;
    void take(double w, double c)
    {
        wall = std::min(wall, w);
        cpu = std::min(cpu, c);
    }
};

} // namespace

int main(int argc, char** argv)
{
    const int items = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    orm::config().defaultStringWidth = 100;
    RegisterDomainEntities();
    projectui::SetMessageHandler([](const QString&) {});
    QTemporaryDir dir;
    const QString dbPath = dir.filePath(QStringLiteral("bench.sdb"));
    bench::storeBulkAuditFile(dbPath, items);

    Best bestImport, bestSave, bestLoad;
    qint64 fileSize = 0;
    for (int r = 0; r < runs; ++r) {
        orm::Connection db(dbPath);
        orm::ObjectManager om(db);
        GlobalValueListClassMappings().Initialize(om);
        GlobalAreaItemClassMappings().Initialize(om);
        TProject project;
        QElapsedTimer t;
        t.start();
        double c = cpuMs();
        TIBF_File* file = om.find<TIBF_File>(bench::uid(1));
        project.ImportFromFile(file, QStringLiteral("bench"));
        bestImport.take(t.nsecsElapsed() / 1e6, cpuMs() - c);

        const QString path = dir.filePath(QStringLiteral("bench.vornproj"));
        t.restart();
        c = cpuMs();
        project.SaveToDiskFile(path);
        bestSave.take(t.nsecsElapsed() / 1e6, cpuMs() - c);
        fileSize = QFileInfo(path).size();

        TProject loaded;
        t.restart();
        c = cpuMs();
        loaded.LoadFromDiskFile(path);
        bestLoad.take(t.nsecsElapsed() / 1e6, cpuMs() - c);
        if (loaded.areaItemsData.size() != items) {
            std::fprintf(stderr, "loaded %lld items, expected %d\n", static_cast<long long>(loaded.areaItemsData.size()),
                         items);
            return 1;
        }
    }
    std::printf("project_bench: %d items x 50 mapped properties, best of %d runs\n", items, runs);
    std::printf("                                              wall ms    cpu ms\n");
    std::printf("  import (entities read from the database): %8.1f  %8.1f\n", bestImport.wall, bestImport.cpu);
    std::printf("  save project file (%lld bytes):   %8.1f  %8.1f\n", static_cast<long long>(fileSize),
                bestSave.wall, bestSave.cpu);
    std::printf("  load project file:                         %8.1f  %8.1f\n", bestLoad.wall, bestLoad.cpu);
    return 0;
}
