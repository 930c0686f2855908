/*
 * Builds audit files for the project tests in two ways. AuditFixture writes a hand-made object
 * graph through one connection and loads it again through a second, so tests see loaded objects
 * and not the ones just built. DownloadedAuditFile runs a generator script, reads its JSON into a
 * local database under a temporary home folder and opens that database a second time. Both flush
 * before they read back, and both initialize the class-mapping registries before they look up the
 * file. Objects added to a loaded file later belong to the fixture and are unlinked in its
 * destructor.
 */
#include "audit_fixture.h"
#include "domain/class_mapping_helpers.h"
#include "domain/domain_json.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtti/typeof.h"
#include <QFile>
#include <QProcess>
#include "domain/entities.h"
#include "sync/local_database.h"
#include <array>
#include <tuple>

namespace {

// Pads n with zeros to twelve decimal digits for the last group of the id, so uid(10) ends in
// 000000000010. A negative number or one of more than twelve digits does not fit the pattern.
QUuid uid(int n)
{
    return QUuid(QStringLiteral("{00000000-0000-0000-0000-%1}").arg(n, 12, 10, QLatin1Char('0')));
}

struct Column {
    const char* name;
    const char* column;
    const char* dataType;
};

// Builds one class mapping with its properties in the given order and adds it to the module's
// list. The target must be a string, not null; an empty one leaves the target type unset, as for
// Ductless.
TIBF_AreaItemClassMapping* mapping(TIBF_AreaItemClassMappingModule* module, const char* id, const char* target,
                                   std::initializer_list<Column> columns)
{
    auto* m = new TIBF_AreaItemClassMapping();
    m->SetClassIdentifier(QString::fromUtf8(id));
    if (*target)
        m->SetTargetType(QString::fromUtf8(target));
    for (const Column& c : columns) {
        auto* p = new TIBF_MappingProperty();
        p->SetName(QString::fromUtf8(c.name));
        p->SetColumnName(QString::fromLatin1(c.column));
        p->SetDataType(QString::fromLatin1(c.dataType));
        m->Properties()->Add(p);
    }
    module->ClassMappings()->Add(m);
    return m;
}

} // namespace

// Links an area into the loaded file without saving it. The id stays unset, and the area is
// appended to the public vector, so the stored areas keep their positions there.
TIBF_Area* AuditFixture::addArea(const QString& name, const QString& compareId)
{
    auto* a = new TIBF_Area();
    // The fixture owns the object from here on; the file's list gets a plain pointer that the
    // destructor takes out again.
    extra.emplace_back(a);
    a->SetName(name);
    if (!compareId.isEmpty())
        a->SetCompareID(QUuid(compareId));
    file->Areas()->Add(a);
    areas.push_back(a);
    return a;
}

// Links an unsaved item into an area, which may be a loaded one or one from addArea. The id is
// parsed from text, and text that is no valid id gives the null id.
TIBF_AreaItem* AuditFixture::addItem(TIBF_Area* area, const QString& classIdentifier, const QString& name,
                                     const QString& id)
{
    auto* i = new TIBF_AreaItem();
    extra.emplace_back(i);
    i->ID = QUuid(id);
    i->SetClassIdentifier(classIdentifier);
    i->SetName(name);
    // The back link is needed for the cleanup: the destructor finds the list to remove the item
    // from through it.
    i->SetArea(area);
    area->AreaItems()->Add(i);
    items.push_back(i);
    return i;
}

AuditFixture::AuditFixture()
{
    // Set before the entities are registered and the tables are built, so that both steps run with
    // this width.
    orm::config().defaultStringWidth = 100;
    RegisterDomainEntities();
    const QString path = dir.filePath(QStringLiteral("audit.sdb"));
    writeDb = std::make_unique<orm::Connection>(path);
    // With foreign keys on, the objects below are saved from the referenced to the referring one:
    // program, client and building, then the file, its utilities and areas, and the items last.
    writeDb->setForeignKeys(true);
    orm::DatabaseManager(*writeDb).buildDatabase();
    writeOm = std::make_unique<orm::ObjectManager>(*writeDb);
    orm::ObjectManager& om = *writeOm;

    // Class mappings: Window names Width on two columns, so its second
    // Width shows the duplicate message.
    auto* module = new TIBF_AreaItemClassMappingModule();
    module->SetMappingModule(QStringLiteral("HVAC"));
    mapping(module, "Ductless", "",
            {{"Ductless Type", "S100_1", "string"}, {"Cost", "F1", "currency"}, {"Units", "I1", "int32"},
             {"Has Remote", "B1", "boolean"}, {"Installed", "F2", "date"}, {"Rated Capacity", "F3", "double"}});
    mapping(module, "Window", "IBF_AreaItem",
            {{"Width", "F1", "double"}, {"Glazing", "S100_1", "string"}, {"Width", "F2", "double"}});
    mapping(module, "Pump", "IBF_AreaItem", {{"Flow", "F1", "double"}, {"Variable Speed", "B1", "boolean"}});
    mapping(module, "Commercial Client", "IBF_ClientInfo", {{"Contact", "S100_1", "string"}, {"Employees", "I1", "int32"}});
    om.save(module);

    auto* program = new TIBF_Program();
    program->ID = uid(1);
    program->SetTitle(QStringLiteral("Förderprogramm 2026"));
    // Table names and keys here differ in case alone: "Rates", "RATES" and the dual table "rates",
    // and the keys "ABC" and "abc" with different values. Tests can see from the value which entry
    // won a clash.
    program->SetProgramLookupTables(QString::fromUtf8(
        R"({"simpleTables":[{"name":"Rates","items":[{"key":"ABC","value":"12.5"},{"key":"abc","value":"second"},)"
        R"({"key":"Straße","value":"7"}]},{"name":"RATES","items":[{"key":"X","value":"1"}]}],)"
        R"("dualTables":[{"name":"Duct Sealing Electricity","items":[{"keyPrimary":"Boiler","keySecondary":"CCF","value":"42"}]},)"
        R"({"name":"rates","items":[{"keyPrimary":"A","keySecondary":"B","value":"0"}]}]})"));
    program->SetValueListValues(QString::fromUtf8(
        R"({"items":[{"ValueListTypeName":"DuctlessTypes","Values":["Mini-split","Multi-split"]},)"
        R"({"ValueListTypeName":"Glazing","Values":["Einfach","Dreifach"]}]})"));
    om.saveWithId(program);

    auto* client = new TIBF_ClientInfo();
    client->ID = uid(2);
    client->SetCompany(QStringLiteral("ACME"));
    client->SetZip(QStringLiteral("50667"));
    client->SetClassIdentifier(QStringLiteral("Commercial Client"));
    client->SetS100_(1, QStringLiteral("Zoë Núñez"));
    client->SetI(1, 25);
    om.saveWithId(client);
    auto* building = new TIBF_BuildingInfo();
    building->ID = uid(3);
    building->SetBuildingType(QStringLiteral("Bürogebäude"));
    om.saveWithId(building);

    auto* theFile = new TIBF_File();
    theFile->ID = uid(4);
    theFile->SetClientInfo(client);
    theFile->SetBuildingInfo(building);
    theFile->SetProgram(program);
    theFile->SetSelectedFundingSources(QStringLiteral("Fund A"));
    theFile->SetGlobalScriptProperties(QStringLiteral("{\"items\":[{\"name\":\"Season\",\"value\":\"Winter\"}]}"));
    om.saveWithId(theFile);

    // A negative usage is a mark for "leave unset", so Gas is stored without a usage while the
    // other two have one.
    const std::array<std::tuple<const char*, const char*, double>, 3> utilities{
        {{"Electricity", "Stadtwerke Köln", 12000}, {"Gas", "GasAG", -1}, {"Water", "Wasserwerk", 310.5}}};
    // One counter numbers utilities and areas: the utilities get 10 to 12, then newArea, which
    // captures it by reference, gives 13 to Küche and 14 to Keller.
    int n = 10;
    for (const auto& [fuel, name, usage] : utilities) {
        auto* u = new TIBF_Utility();
        u->ID = uid(n++);
        u->SetFuelType(QString::fromUtf8(fuel));
        u->SetName(QString::fromUtf8(name));
        if (usage >= 0)
            u->SetUsage(usage);
        u->SetFile(theFile);
        theFile->Utilities()->Add(u);
        om.saveWithId(u);
    }

    // Links the area and the file in both directions but does not save, so the caller can set more
    // fields first.
    auto newArea = [&](const char* name, const char* compareId) {
        auto* a = new TIBF_Area();
        a->ID = uid(n++);
        a->SetName(QString::fromUtf8(name));
        a->SetCompareID(QUuid(QString::fromLatin1(compareId)));
        a->SetFile(theFile);
        theFile->Areas()->Add(a);
        return a;
    };
    // Like newArea, links both sides and leaves the saving to the loop at the end. The caller
    // gives the id, so tests can name an item by it.
    auto newItem = [&](TIBF_Area* area, const char* cls, const char* name, const char* id) {
        auto* i = new TIBF_AreaItem();
        i->ID = QUuid(QString::fromLatin1(id));
        i->SetClassIdentifier(QString::fromUtf8(cls));
        i->SetName(QString::fromUtf8(name));
        i->SetArea(area);
        area->AreaItems()->Add(i);
        return i;
    };
    TIBF_Area* kitchen = newArea("Küche", "{11111111-1111-1111-1111-111111111111}");
    kitchen->SetAreaType(QStringLiteral("Kitchen"));
    kitchen->SetWidth(10);
    kitchen->SetDepth(12);
    kitchen->SetTags(QStringLiteral("hidden"));
    TIBF_Area* cellar = newArea("Keller", "{22222222-2222-2222-2222-222222222222}");
    cellar->SetAreaCount(2);
    om.saveWithId(kitchen);
    om.saveWithId(cellar);

    TIBF_AreaItem* ductless = newItem(kitchen, "Ductless", "Klima Süd", "{AAAAAAAA-0000-0000-0000-000000000001}");
    // The columns follow the Ductless mapping: S100_1 is the type, F1 the cost, I1 the units, B1
    // the remote and F2 the installation date, held as a number. F3, the rated capacity, stays
    // unset.
    ductless->SetS100_(1, QStringLiteral("Mini-split"));
    ductless->SetF(1, 12.3456);
    ductless->SetI(1, 3);
    ductless->SetB(1, true);
    ductless->SetF(2, 45123);
    // Expressions 1 and 3 are set and 2 is not, which leaves a gap in the numbering.
    ductless->SetSExpressions(1, QStringLiteral("a > 1"));
    ductless->SetSExpressions(3, QStringLiteral("b"));
    ductless->SetMustBeChanged(true);
    TIBF_AreaItem* window = newItem(kitchen, "Window", "Fenster", "{AAAAAAAA-0000-0000-0000-000000000002}");
    // Both columns mapped as Width get a value of their own, so 36 or 48 tells which one was read.
    window->SetF(1, 36);
    window->SetF(2, 48);
    TIBF_AreaItem* pump = newItem(cellar, "Pump", "Heizungspumpe", "{AAAAAAAA-0000-0000-0000-000000000003}");
    pump->SetF(1, 2.5);
    // An explicit false, which is not the same as a column never set.
    pump->SetB(1, false);
    TIBF_AreaItem* gadget = newItem(cellar, "Gadget", "Unbekannt", "{AAAAAAAA-0000-0000-0000-000000000004}");
    for (TIBF_AreaItem* i : {ductless, window, pump, gadget})
        om.saveWithId(i);
    // The second connection can only find what has reached the database, so pending writes have to
    // go out before it reads.
    om.flush();

    // Read everything back through a second connection, as the IDE finds
    // the file in its local database.
    readDb = std::make_unique<orm::Connection>(path);
    readOm = std::make_unique<orm::ObjectManager>(*readDb);
    GlobalValueListClassMappings().Initialize(*readOm);
    GlobalAreaItemClassMappings().Initialize(*readOm);
    file = readOm->find<TIBF_File>(uid(4));
    // The local variable program, the object that was written, hides the member of the same name;
    // the member must point to the loaded one.
    this->program = file->Program();
    // Items are collected area by area, so their order in the vector follows the order of the
    // loaded areas and of each area's list.
    for (TIBF_Area* a : *file->Areas()) {
        areas.push_back(a);
        for (TIBF_AreaItem* i : *a->AreaItems())
            items.push_back(i);
    }
}

// Works in two passes: first every added object is unlinked, then all are freed. An item of an
// added area reaches its list through that area, which therefore has to live until the loop is
// over.
AuditFixture::~AuditFixture()
{
    // The added objects are unknown to the managers: take them out of the
    // loaded lists before they go.
    for (auto& o : extra) {
        if (auto* a = dynamic_cast<TIBF_Area*>(o.get()))
            file->Areas()->Remove(a);
        else if (auto* i = dynamic_cast<TIBF_AreaItem*>(o.get()))
            i->Area()->AreaItems()->Remove(i);
    }
    extra.clear();
    // Each manager was built on its connection and so goes before it.
    readOm.reset();
    readDb.reset();
    writeOm.reset();
    writeDb.reset();
}

// Stores the class mappings and the audit file of one variant, then reopens the database. The
// variant is the name of a folder in the generator's output; a file missing there ends in an
// exception from store.
DownloadedAuditFile::DownloadedAuditFile(const char* variant)
{
    const QString source = generated() + u'/' + QString::fromLatin1(variant);
    RegisterDomainEntities();
    // The local database lives in the documents folder of the home folder.
    struct HomeFolder {
        // Member initializers run before the constructor body, so the old values are read before
        // the body changes them.
        QByteArray home = qgetenv("HOME"), config = qgetenv("XDG_CONFIG_HOME");
        bool hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        explicit HomeFolder(const QString& path)
        {
            qputenv("HOME", path.toLocal8Bit());
            // Removed so that no configuration folder outside the temporary home has a say in
            // where the documents folder is.
            qunsetenv("XDG_CONFIG_HOME");
        }
        ~HomeFolder()
        {
            qputenv("HOME", home);
            // An unset variable and an empty one are different, so it is put back only if it was
            // set before.
            if (hadConfig)
                qputenv("XDG_CONFIG_HOME", config);
        }
    };
    {
        // Covers both openings of the database, as each must find the same folder. The environment
        // is restored at the end of the block, also when store throws.
        HomeFolder temporary(home.path());
        {
            // The inner block ends the first opening before the second begins, so the file is
            // really read from the database.
            TLocalDatabase download;
            store(*download.ObjectManager(), source + QStringLiteral("/class-mappings.json"),
                  TIBF_AreaItemClassMappingModule::StaticClass());
            store(*download.ObjectManager(), source + QStringLiteral("/audit-file.json"), TIBF_File::StaticClass());
            download.ObjectManager()->flush();
        }
        database = std::make_unique<TLocalDatabase>();
    }
    // If the changed home folder was not followed, the tests would go on with some other database;
    // the path shows it.
    if (!database->FilePath().startsWith(home.path()))
        throw Exception(QStringLiteral("the local database is not in the temporary home: ") + database->FilePath());
    GlobalValueListClassMappings().Initialize(*database->ObjectManager());
    GlobalAreaItemClassMappings().Initialize(*database->ObjectManager());
    // The id comes from the generated JSON and is not known here. The database was new, so the
    // first file found is the one just stored.
    file = database->ObjectManager()->findFirst<TIBF_File>();
}

// Defined here because the header only declares TLocalDatabase, and deleting it through the
// unique_ptr needs the complete type.
DownloadedAuditFile::~DownloadedAuditFile() = default;

// The generator's files, written once per test run: the standard file and
// each variant in a folder of its own.
QString DownloadedAuditFile::generated()
{
    static QTemporaryDir out;
    // The initializer runs once, and its result is kept: after a failed run each later call throws
    // without starting the generator again.
    static const bool written = [] {
        QProcess generator;
        generator.start(QStringLiteral("python3"),
                        {QStringLiteral(TEST_DATA_DIR "/../../tools/make-audit-fixture.py"), QStringLiteral("--all"),
                         out.path()});
        // Waits without a time limit. A program that did not start, crashed or returned a code
        // other than 0 counts as a failure.
        return generator.waitForFinished(-1) && generator.exitStatus() == QProcess::NormalExit &&
               generator.exitCode() == 0;
    }();
    if (!written)
        throw Exception(QStringLiteral("the audit-file fixture generator failed"));
    return out.path();
}

// Reads one JSON file into objects of the given class, which the manager gets as the reader asks
// for them. It does not flush; the caller does that after the last file.
void DownloadedAuditFile::store(orm::ObjectManager& om, const QString& name, TClass cls)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("no ") + name);
    TCorvaneJsonDeserializer reader;
    // Called with a class and an id. An object the manager already knows is returned as it is, so
    // two mentions of one id in the JSON, or in both files, lead to one object.
    reader.OnFindObject = [&om](TCorvaneJsonDeserializer&, TClass c, const QString& id) -> TObject* {
        const QUuid uid = QUuid::fromString(id);
        if (TObject* found = om.find(c, uid))
            return found;
        TObject* o = c->create();
        // The class is known only at run time, so the id is set through its field. It must be
        // there before saveWithId, which stores the object under it.
        c->findField(QStringLiteral("ID"))->setValue(o, rtti::Value::from(uid));
        om.saveWithId(o);
        return o;
    };
    // A text that was read but left assignment errors counts as a failure too, so a half-filled
    // file does not reach the tests.
    if (!reader.FromJsonText(QString::fromUtf8(f.readAll()), cls) || !reader.AssignmentErrors().isEmpty())
        throw Exception(name + QStringLiteral(" not read: ") + reader.AssignmentErrors().join(u'\n'));
}
