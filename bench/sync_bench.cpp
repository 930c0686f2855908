// Synchronisation benchmark against the test portal: a generated fixture
// of 20 audit files with 1,000 area items each (in the domain JSON, read by
// the domain JSON reader) and a catalog of 20 classes with 1,000 rows each.
// Times a first synchronisation under a temporary HOME, then a second one
// with nothing changed on the portal.
#include "domain/entities.h"
#include "sync/application.h"
#include "sync/local_database.h"
#include "sync/sync_engine.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace {

// Creates the missing parent directories first, so callers can name nested paths in any order. A
// failed open or a short write aborts the process, because a bench over an incomplete fixture
// would give figures that mean nothing.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::abort();
}

// Upper case with braces, 38 ASCII characters, so the toLatin1 calls below lose nothing. The ids
// are new on each run: two fixtures have the same shape but not the same bytes.
QString guid() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }

void makeFixture(const QString& dir)
{
    using nlohmann::json;
    using nlohmann::ordered_json;
    writeFile(dir + "/users.json", R"({"bench": {"password": "pw", "token": "t+/=", "userID": "u1", "fullName": "Bench",
        "profile": {"fullName": "Bench", "email": "b@example.org"}}})");
    writeFile(dir + "/ValueListTypes.json", R"([{"ClassIdentifier": "Colors", "ColumnName": "StringValue", "DataType": "String"}])");
    writeFile(dir + "/MappingGroups.json", R"([{"MappingModule": "M", "ClassMappings": [{"TargetType": "", "ClassIdentifier": "Lamp",
        "DisplayGroups": "", "IsControl": false, "Properties": []}]}])");
    const QString program = guid();
    // The same id is the list entry here and the file name in the next statement; the two must
    // agree for the program to be found by its id.
    writeFile(dir + "/AssignedPrograms.json", QByteArray("[{\"id\": \"") + program.toLatin1() + "\", \"title\": \"P\"}]");
    writeFile(dir + "/programs/" + program + ".json",
              R"({"title": "P", "Logos": {"items": [{"utilityName": "Electric", "logoFilename": "logo.png"}]}})");
    writeFile(dir + "/photos/logo.png", "PNG");
    // and the catalog's search index, one entry a row
    QByteArray index;
    for (int c = 0; c < 20; ++c) {
        QByteArray csv = "ID;Name;Value\r\n";
        for (int r = 0; r < 1000; ++r) {
            // Row 7 gives "7;Item 7;21" here and "Item 7,Class0,{id},1,Item 7" in the index for
            // class 0. The names repeat in every class, so only the class and the id tell the
            // index's 20,000 entries apart.
            csv += QByteArray::number(r) + ";Item " + QByteArray::number(r) + ";" + QByteArray::number(r * 3) + "\r\n";
            index += "Item " + QByteArray::number(r) + ",Class" + QByteArray::number(c) + "," + guid().toLatin1() + ",1,Item "
                     + QByteArray::number(r) + "\r\n";
        }
        writeFile(dir + QStringLiteral("/catalog/Class%1.csv").arg(c), csv);
    }
    writeFile(dir + "/catalog/searchIndex.csv", index);
    // Audit files in the portal's domain JSON: entity objects numbered
    // depth first, areas and items pointing back to their owners.
    json descriptors = json::array();
    for (int f = 0; f < 20; ++f) {
        const QString id = guid();
        descriptors.push_back({{"id", id.toStdString()}, {"fileInfo", {{"fileType", "SiteAssessmentData"}}}});
        // Runs through the whole file, one number per object: the file is 1, the first area 2, its
        // items 3 to 102, the second area 103, and the last item 1,011.
        int next = 1;
        // An ordered_json keeps the keys as inserted, so the type name and number stand ahead of
        // an object's contents. Plain json would sort them and put "AreaItems" before "ID".
        ordered_json file = {{"$typename", "IBF_File"}, {"$id", next++}, {"$selfcontained", true},
                             {"ID", id.toStdString()}, {"FileType", "SiteAssessmentData"}, {"FileState", "New"}, {"Areas", ordered_json::array()}};
        for (int a = 0; a < 10; ++a) {
            // Kept in a variable because next moves on with each item, while all 100 items must
            // refer back to this area's number.
            const int areaId = next++;
            ordered_json area = {{"$typename", "IBF_Area"}, {"$id", areaId}, {"ID", guid().toStdString()},
                                 {"File", {{"$ref", 1}}}, {"AreaItems", ordered_json::array()}};
            for (int i = 0; i < 100; ++i)
                area["AreaItems"].push_back({{"$typename", "IBF_AreaItem"}, {"$id", next++}, {"ID", guid().toStdString()},
                                             {"ClassIdentifier", "Lamp"}, {"Area", {{"$ref", areaId}}}});
            // push_back copies the area, so its items have to be complete by now; one added to
            // area later would not reach the file.
            file["Areas"].push_back(area);
        }
        writeFile(dir + "/files/" + id + ".json", QByteArray::fromStdString(file.dump()));
    }
    writeFile(dir + "/AssignedFiles.json", QByteArray::fromStdString(descriptors.dump()));
}

// A stage's name as SYNC_BENCH_STAGES=1 prints it: the enumerator's.
const char* stageName(TCDESyncStage stage)
{
    // Without a default label a compiler that checks enum switches can report an enumerator
    // missing here; the return after the switch catches a value that matches no case.
    switch (stage) {
    case cdessNone: return "cdessNone";
    case cdessConnect: return "cdessConnect";
    case cdessGetUser: return "cdessGetUser";
    case cdessRegister: return "cdessRegister";
    case cdessGetDefinitions: return "cdessGetDefinitions";
    case cdessGetValueListItems: return "cdessGetValueListItems";
    case cdessGetAreaItems: return "cdessGetAreaItems";
    case cdessGetPrograms: return "cdessGetPrograms";
    case cdessGetFiles: return "cdessGetFiles";
    case cdessGetSpecificFile: return "cdessGetSpecificFile";
    case cdessGetPhotos: return "cdessGetPhotos";
    case cdessUpdateAreaItems: return "cdessUpdateAreaItems";
    case cdessUpdateValueLists: return "cdessUpdateValueLists";
    case cdessPostFiles: return "cdessPostFiles";
    case cdessPostCurrentFile: return "cdessPostCurrentFile";
    case cdessPostPhotos: return "cdessPostPhotos";
    case cdessPostCurrentFilePhotos: return "cdessPostCurrentFilePhotos";
    case cdessRehashFiles: return "cdessRehashFiles";
    case cdessDisConnect: return "cdessDisConnect";
    case cdessPostDownloadActivities: return "cdessPostDownloadActivities";
    case cdessPostUploadActivities: return "cdessPostUploadActivities";
    case cdessGetLogos: return "cdessGetLogos";
    case cdessUpdateUser: return "cdessUpdateUser";
    case cdessSendEmail: return "cdessSendEmail";
    }
    return "?";
}

// Returns the seconds from the start of Execute to the end of WaitForDone. ok is written only in
// OnDone, so the caller sets it to false beforehand and a run that never reports its end counts as
// failed.
double runOnce(const QString& url, const std::vector<TCDESyncStage>& stages, bool& ok)
{
    TCDESyncThread engine(url, QStringLiteral("bench"), QStringLiteral("pw"));
    bool done = false;
    engine.OnDone = [&](TCDESyncThread* e) {
        done = true;
        ok = e->Success();
        if (!ok)
            std::fprintf(stderr, "run failed: %s\n", qPrintable(e->errorString));
    };
    QElapsedTimer t;
    qint64 mark = 0;
    // Being set is enough, even to 0 or to nothing. Each line shows the time since the previous
    // stage ended: ends at 120 and 200 ms print 120 and 80. The mark is taken after printing, so
    // the output's own cost falls to no stage, though it stays in the total.
    if (qEnvironmentVariableIsSet("SYNC_BENCH_STAGES"))
        engine.OnStageEnd = [&](TCDESyncThread*, TCDESyncStage, TCDESyncStage cur, bool) {
            std::fprintf(stderr, "  %-28s %6lld ms\n", stageName(cur), t.elapsed() - mark);
            mark = t.elapsed();
        };
    engine.SetStages(stages);
    // Started after the engine is built and its stages are set, so neither is timed, and before
    // Execute, since the stage handler reads this timer.
    t.start();
    engine.Execute();
    engine.WaitForDone();
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Both directories are declared before the portal, so they are destroyed after it and the
    // fixture outlives the process that was given its path.
    QTemporaryDir home;
    QTemporaryDir fixture;
    makeFixture(fixture.path());
    // Must come before the application object is created and the portal started, so that both see
    // the temporary HOME.
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("XDG_DOCUMENTS_DIR");

    QProcess portal;
    portal.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString python = QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
    portal.start(python, {QStringLiteral(VORN_SOURCE_DIR "/tools/test_portal.py"), fixture.path()});
    // Data may arrive in pieces, so this waits until a whole line is there. It gives up when 10
    // seconds pass without new output or the process ends; the check of the prefix then reports
    // the failure.
    while (!portal.canReadLine() && portal.waitForReadyRead(10000)) {
    }
    const QByteArray line = portal.readLine().trimmed();
    if (!line.startsWith("PORT ")) {
        std::fprintf(stderr, "the test portal did not start\n");
        return 1;
    }
    const QString url = QStringLiteral("http://127.0.0.1:") + QString::fromLatin1(line.mid(5));

    GlobalApplication = new TCOApplication();
    GlobalApplication->Startup()->StartWorkingAction();

    bool ok1 = false, ok2 = false;
    const double first = runOnce(url,
                                 {cdessConnect, cdessGetUser, cdessGetDefinitions, cdessGetPrograms, cdessGetAreaItems,
                                  cdessGetFiles, cdessPostDownloadActivities, cdessGetPhotos, cdessGetLogos,
                                  cdessDisConnect},
                                 ok1);
    // Outside both timed runs. restart returns the elapsed time and begins again, so each line
    // covers its own step. Only with the variable set does the second run follow this flush and
    // reload.
    if (qEnvironmentVariableIsSet("SYNC_BENCH_STAGES")) {
        QElapsedTimer t;
        t.start();
        GlobalLocalDatabase->ObjectManager()->flush();
        std::fprintf(stderr, "  %-28s %6lld ms\n", "flush", t.restart());
        GlobalApplication->Startup()->CheckAnchorObject();
        std::fprintf(stderr, "  %-28s %6lld ms\n", "anchor check", t.restart());
        GlobalApplication->Startup()->ReloadSettings();
        std::fprintf(stderr, "  %-28s %6lld ms\n", "settings reload", t.restart());
    }
    // Against the same database and portal as the first run, but with cdessUpdateAreaItems after
    // the photos in place of cdessGetAreaItems, and without cdessPostDownloadActivities.
    const double second = runOnce(url,
                                  {cdessConnect, cdessGetUser, cdessGetDefinitions, cdessGetPrograms, cdessGetFiles,
                                   cdessGetPhotos, cdessUpdateAreaItems, cdessGetLogos, cdessDisConnect},
                                  ok2);
    // The fixture holds 20 x 10 x 100 = 20,000 items to compare this with; the count is printed
    // only and does not affect the exit code.
    const size_t items = GlobalLocalDatabase->ObjectManager()->findAll<TIBF_AreaItem>().size();
    std::printf("first sync (20 files x 1,000 area items, catalog 20 x 1,000 rows): %.2f s %s\n", first, ok1 ? "ok" : "FAILED");
    std::printf("second sync, nothing changed: %.2f s %s\n", second, ok2 ? "ok" : "FAILED");
    std::printf("area items stored: %zu\n", items);
    portal.closeWriteChannel();
    portal.waitForFinished(10000);
    return ok1 && ok2 ? 0 : 1;
}
