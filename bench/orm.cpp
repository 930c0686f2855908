// Mapper benchmark: an anchor with audit files of 25 areas of 40 items
// (1,000 area items a file) saved and flushed into a new database file, then
// the file reopened and the anchor's whole graph walked (every link and
// list, recursively) by a new object manager, and the anchor removed with
// its cascades. Without an argument it runs with 10 and with 40 files and
// prints how much longer the larger removal takes (the median of three
// removals each, the sizes taking turns, each on a fresh copy of the file).
//   orm_bench [files]
#include "domain/entities.h"
#include "sync/local_database.h"
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unordered_set>
#include <vector>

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


// An anchor with the given number of audit files saved and flushed into a
// new database file; prints the times. Returns the anchor's identifier.
QUuid save(const QString& path, int files)
{
    qint64 saveMs = 0, saveOnlyMs = 0, saveCpuMs = 0;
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
    std::printf("orm: %d area items saved and flushed: %lld ms (save %lld ms, flush %lld ms; cpu %lld ms)\n",
                files * 1000, static_cast<long long>(saveMs), static_cast<long long>(saveOnlyMs),
                static_cast<long long>(saveMs - saveOnlyMs), static_cast<long long>(saveCpuMs));
    return anchor->ID;
}

// Reopens a copy of the saved file, walks the anchor's graph and removes the
// anchor with its cascades; returns the removal's time in ms. print: the
// figures are printed.
double reopenAndRemove(const QString& saved, const QString& path, const QUuid& anchorId, bool print)
{
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
    for (const QString& suffix : {QString(), QStringLiteral("-wal")})
        if ((suffix.isEmpty() || QFile::exists(saved + suffix)) && !QFile::copy(saved + suffix, path + suffix)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(saved + suffix));
            std::exit(1);
        }
    QElapsedTimer t;
    t.start();
    const std::clock_t c0 = std::clock();
    TLocalDatabase db(path);
    auto* anchor = db.ObjectManager()->find<TIBF_UserExtension>(anchorId);
    const size_t objects = walk(anchor);
    const qint64 walkMs = t.elapsed();
    const qint64 walkCpuMs = (std::clock() - c0) * 1000 / CLOCKS_PER_SEC;
    t.restart();
    db.ObjectManager()->remove(anchor);
    const double removeMs = double(t.nsecsElapsed()) / 1e6;
    if (print) {
        std::printf("orm: reopened and walked the anchor's graph (%zu objects): %lld ms (cpu %lld ms)\n", objects,
                    static_cast<long long>(walkMs), static_cast<long long>(walkCpuMs));
        std::printf("orm: removed the anchor with everything it owns: %.0f ms\n", removeMs);
    }
    return removeMs;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    // Each size is saved once (the file closed, so it holds every row);
    // each removal then works on a fresh copy of it.
    std::vector<int> sizes = {10, 40};
    if (argc > 1)
        sizes = {std::atoi(argv[1])};   // one size, for profiling
    std::vector<QString> saved;
    std::vector<QUuid> anchors;
    for (int files : sizes) {
        saved.push_back(dir.filePath(QStringLiteral("saved-%1.sdb").arg(files)));
        anchors.push_back(save(saved.back(), files));
    }
    const QString work = dir.filePath(QStringLiteral("bench.sdb"));
    if (sizes.size() == 1) {
        reopenAndRemove(saved[0], work, anchors[0], true);
        return 0;
    }
    // The sizes take turns, so a busier stretch of the machine weighs on
    // both alike; the ratio is that of the median removals.
    constexpr int rounds = 3;
    std::vector<double> removals[2];
    for (int r = 0; r < rounds; ++r)
        for (size_t s = 0; s < 2; ++s)
            removals[s].push_back(reopenAndRemove(saved[s], work, anchors[s], r == 0));
    const double small = median(removals[0]), large = median(removals[1]);
    std::printf("orm: removal of 10 files: median %.0f ms, of 40 files: median %.0f ms (%d rounds)\n", small, large,
                rounds);
    std::printf("orm: removal of 40 files / removal of 10 files: %.2f\n", large / std::max(small, 1.0));
    return 0;
}
