// Mapper benchmark: an anchor with audit files of 25 areas of 40 items
// (1,000 area items a file) saved and flushed into a new database file, then
// the file reopened and the anchor's whole graph walked (every link and
// list, recursively) by a new object manager, and the anchor removed with
// its cascades. Without an argument it runs with 10 and with 40 files and
// prints how much longer the larger removal takes.
//   orm_bench [files]
#include "domain/entities.h"
#include "sync/local_database.h"
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unordered_set>

namespace {

// Loads every link and list of obj and of everything reachable from it.
size_t walk(TObject* root)
{
    std::unordered_set<TObject*> seen;
    std::vector<TObject*> todo{root};
    while (!todo.empty()) {
        TObject* obj = todo.back();
        todo.pop_back();
        if (!obj || !seen.insert(obj).second)
            continue;
        const orm::EntityMap* m = orm::Mapping::instance().get(obj->ClassType());
        for (const orm::LinkMap& l : m->links)
            todo.push_back(l.lazy->object(l.field->address(obj)));
        for (const orm::ListMap& l : m->lists)
            if (TObject* list = l.lazy->object(l.field->address(obj)))
                for (int i = 0, n = l.info->count(list); i < n; ++i)
                    todo.push_back(l.info->item(list, i));
    }
    return seen.size();
}


// Runs the benchmark with the given number of audit files; returns the
// removal's time in ms.
qint64 run(int files)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.sdb"));
    QUuid anchorId;
    qint64 saveMs = 0, saveOnlyMs = 0, walkMs = 0, saveCpuMs = 0, walkCpuMs = 0, removeMs = 0;
    size_t objects = 0;
    {
        TLocalDatabase db(path);
        auto* anchor = new TIBF_UserExtension();
        for (int f = 0; f < files; ++f) {
            auto* file = new TIBF_File();
            file->SetFileID(QStringLiteral("F-%1").arg(f));
            file->SetClientInfo(new TIBF_ClientInfo());
            file->SetBuildingInfo(new TIBF_BuildingInfo());
            file->SetProjectInfo(new TIBF_ProjectInfo());
            anchor->TransferFiles()->Add(file);
            for (int a = 0; a < 25; ++a) {
                auto* area = new TIBF_Area();
                area->SetName(QStringLiteral("Area %1").arg(a));
                area->SetFile(file);
                file->Areas()->Add(area);
                for (int i = 0; i < 40; ++i) {
                    auto* item = new TIBF_AreaItem();
                    item->SetName(QStringLiteral("Item %1").arg(i));
                    item->SetClassIdentifier(QStringLiteral("Lamp"));
                    item->SetMaterialCost(12.5 + i);
                    for (int k = 1; k <= 10; ++k) {
                        item->SetS100_(k, QStringLiteral("value %1").arg(k));
                        item->SetF(k, k * 0.5);
                    }
                    item->SetArea(area);
                    area->AreaItems()->Add(item);
                }
            }
        }
        QElapsedTimer t;
        t.start();
        const std::clock_t c0 = std::clock();
        db.ObjectManager()->save(anchor);
        saveOnlyMs = t.elapsed();
        db.ObjectManager()->flush();
        saveMs = t.elapsed();
        saveCpuMs = (std::clock() - c0) * 1000 / CLOCKS_PER_SEC;
        anchorId = anchor->ID;
    }
    {
        QElapsedTimer t;
        t.start();
        const std::clock_t c0 = std::clock();
        TLocalDatabase db(path);
        auto* anchor = db.ObjectManager()->find<TIBF_UserExtension>(anchorId);
        objects = walk(anchor);
        walkMs = t.elapsed();
        walkCpuMs = (std::clock() - c0) * 1000 / CLOCKS_PER_SEC;
        t.restart();
        db.ObjectManager()->remove(anchor);
        removeMs = t.elapsed();
    }
    std::printf("orm: %d area items saved and flushed: %lld ms (save %lld ms, flush %lld ms; cpu %lld ms)\n",
                files * 1000, static_cast<long long>(saveMs), static_cast<long long>(saveOnlyMs),
                static_cast<long long>(saveMs - saveOnlyMs), static_cast<long long>(saveCpuMs));
    std::printf("orm: reopened and walked the anchor's graph (%zu objects): %lld ms (cpu %lld ms)\n", objects,
                static_cast<long long>(walkMs), static_cast<long long>(walkCpuMs));
    std::printf("orm: removed the anchor with everything it owns: %lld ms\n", static_cast<long long>(removeMs));
    return removeMs;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1) {
        run(std::atoi(argv[1]));   // one size, for profiling
        return 0;
    }
    const qint64 small = run(10);
    const qint64 large = run(40);
    std::printf("orm: removal of 40 files / removal of 10 files: %.2f\n", double(large) / double(std::max<qint64>(small, 1)));
    return 0;
}
