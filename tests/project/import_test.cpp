/*
 * Checks how an audit file is imported into a project by running whole imports on fixture files
 * and comparing what the project holds afterwards. Helpers flatten a project into text lines that
 * are matched with one golden listing, which pins values and their order alike. Two kinds of
 * trouble are kept apart: a repeated property goes to the message handler and the import carries
 * on, while repeated areas, repeated items and JSON of the wrong shape throw and must leave the
 * project unchanged. Default locale and message handler are process-wide, so the tests set the
 * locale first and hold a collector while importing.
 */
#include "audit_fixture.h"
#include "domain/entities.h"
#include "domain/models/global_properties.h"
#include "platform/rtl/exceptions.h"
#include "project/project.h"
#include <gtest/gtest.h>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include "common/qstring_print.h"

namespace {

// The type prefix keeps apart values that would print alike: the text "0" gives "string|0" and the
// number 0 gives "double|0". A type without its own case falls through to the error text, so a
// failed value shows up in a comparison instead of vanishing.
QString valueText(const TResult& r)
{
    switch (r.dataType) {
    case rdtString: return QStringLiteral("string|") + r.valueString;
    case rdtBoolean: return r.valueBoolean ? QStringLiteral("boolean|true") : QStringLiteral("boolean|false");
    // Fifteen significant digits are what a double is sure to carry through decimal text, so
    // 12.3456 prints as written, without a binary tail. QString::number ignores the default
    // locale, so the decimal point stays a point.
    case rdtDouble: return QStringLiteral("double|") + QString::number(r.valueDouble, 'g', 15);
    default: return QStringLiteral("error|") + r.valueError;
    }
}

// Nothing is sorted here, so a comparison also fails when the keys arrive in another order;
// "Ductless Type", "Cost", "Units" in the golden text is not alphabetical. The values are
// dereferenced unchecked, so a map passed in must hold no null entry.
void listMap(QStringList& out, const QString& title, const TResultMap& map)
{
    for (const auto& [key, value] : map)
        out << title + u'|' + key + u'|' + valueText(*value);
}

void listGuidMap(QStringList& out, const QString& title, const TGuidResultMap& map)
{
    for (const auto& [id, inner] : map) {
        // The id gets a line of its own, so an entry with an empty inner map still shows. The
        // golden item ending in 0004 is such a case: its id line stands with no value lines below
        // it.
        out << title + u'|' + GuidText(id);
        listMap(out, title, inner);
    }
}

// Every value of the project, in map order, one line each.
QStringList listing(const TProject& p)
{
    // The lists are compared position by position, so the sections must be added in the order the
    // golden text has them. A new section needs its lines at the same place there.
    QStringList out;
    listMap(out, QStringLiteral("default"), p.defaultFileData);
    listMap(out, QStringLiteral("basic"), p.basicFileData);
    listGuidMap(out, QStringLiteral("area"), p.areasData);
    listGuidMap(out, QStringLiteral("item"), p.areaItemsData);
    listGuidMap(out, QStringLiteral("existing"), p.existingAreaItemsData);
    for (const auto& [name, rows] : p.programLookupTables)
        for (const auto& [key, value] : rows)
            out << QStringLiteral("table|") + name + u'|' + key + u'|' + value;
    for (const auto& l : p.valueLists)
        out << QStringLiteral("valuelist|") + l->name + u'|' + l->values.join(u',');
    for (const GlobalProperty* g : p.FGlobalScriptProperties->items)
        out << QStringLiteral("global|") + g->name + u'|' + g->value;
    // Added even when all four texts are empty. The last field comes from the second argument of
    // ImportFromFile, which is why the golden tests have to pass "first import".
    out << QStringLiteral("texts|") + p.clientCompanyName + u'|' + p.buildingType + u'|' + p.selectedProgramName +
               u'|' + p.comment;
    return out;
}

// The raw string ends with a line break that would give one extra empty entry, and SkipEmptyParts
// drops it. Lines with an empty value survive, since they still hold title, key and type. The text
// has umlauts, hence the decoding as UTF-8.
QStringList goldenLines(const char* text)
{
    return QString::fromUtf8(text).split(u'\n', Qt::SkipEmptyParts);
}

// The fixture's values as the import names them, written from the key
// forms of the import.
const char* const kGolden = R"(default|File.BuildingType|string|Bürogebäude
default|File.ZIP|string|50667
default|Utility.Electricity.Name|string|Stadtwerke Köln
default|Utility.Electricity.Usage|double|12000
default|Utility.Gas.Name|string|GasAG
default|Utility.Gas.Usage|double|0
default|Utility.Water.Name|string|Wasserwerk
default|Utility.Water.Usage|double|310.5
basic|File.ClientInfo.Contact|string|Zoë Núñez
basic|File.ClientInfo.Employees|double|25
basic|File.ClientInfo.ClassIdentifier|string|Commercial Client
basic|File.BuildingInfo.ClassIdentifier|string|
basic|File.SelectedFundingSources|string|Fund A
area|{11111111-1111-1111-1111-111111111111}
area|Area.AreaType|string|Kitchen
area|Area.Name|string|Küche
area|Area.Description|string|
area|Area.Location|string|
area|Area.Width|double|10
area|Area.Depth|double|12
area|Area.Height|double|0
area|Area.SquareFeet|double|120
area|Area.ExistingWatts|double|0
area|Area.Default_Operating_Schedule|double|0
area|Area.AreaCount|double|0
area|{22222222-2222-2222-2222-222222222222}
area|Area.AreaType|string|
area|Area.Name|string|Keller
area|Area.Description|string|
area|Area.Location|string|
area|Area.Width|double|0
area|Area.Depth|double|0
area|Area.Height|double|0
area|Area.SquareFeet|double|0
area|Area.ExistingWatts|double|0
area|Area.Default_Operating_Schedule|double|0
area|Area.AreaCount|double|2
item|{AAAAAAAA-0000-0000-0000-000000000001}
item|Ductless Type|string|Mini-split
item|Cost|double|12.3456
item|Units|double|3
item|Has Remote|boolean|true
item|Installed|double|45123
item|Rated Capacity|double|0
item|Internal.MustBeChanged|boolean|true
item|Internal.Sexpressions1|string|a > 1
item|Internal.Sexpressions3|string|b
item|Internal.ClassIdentifier|string|Ductless
item|Internal.Name|string|Klima Süd
item|File.BuildingType|string|Bürogebäude
item|File.ZIP|string|50667
item|Existing.IsDefined|boolean|true
item|Internal.AreaID|string|{11111111-1111-1111-1111-111111111111}
item|{AAAAAAAA-0000-0000-0000-000000000002}
item|Width|double|36
item|Glazing|string|
item|Internal.MustBeChanged|boolean|false
item|Internal.ClassIdentifier|string|Window
item|Internal.Name|string|Fenster
item|File.BuildingType|string|Bürogebäude
item|File.ZIP|string|50667
item|Existing.IsDefined|boolean|true
item|Internal.AreaID|string|{11111111-1111-1111-1111-111111111111}
item|{AAAAAAAA-0000-0000-0000-000000000003}
item|Flow|double|2.5
item|Variable Speed|boolean|false
item|Internal.MustBeChanged|boolean|false
item|Internal.ClassIdentifier|string|Pump
item|Internal.Name|string|Heizungspumpe
item|File.BuildingType|string|Bürogebäude
item|File.ZIP|string|50667
item|Existing.IsDefined|boolean|true
item|Internal.AreaID|string|{22222222-2222-2222-2222-222222222222}
item|{AAAAAAAA-0000-0000-0000-000000000004}
existing|{AAAAAAAA-0000-0000-0000-000000000001}
existing|Existing.Ductless Type|string|Mini-split
existing|Existing.Cost|double|12.3456
existing|Existing.Units|double|3
existing|Existing.Has Remote|boolean|true
existing|Existing.Installed|double|45123
existing|Existing.Rated Capacity|double|0
existing|Existing.Internal.MustBeChanged|boolean|true
existing|{AAAAAAAA-0000-0000-0000-000000000002}
existing|Existing.Width|double|36
existing|Existing.Glazing|string|
existing|Existing.Internal.MustBeChanged|boolean|false
existing|{AAAAAAAA-0000-0000-0000-000000000003}
existing|Existing.Flow|double|2.5
existing|Existing.Variable Speed|boolean|false
existing|Existing.Internal.MustBeChanged|boolean|false
existing|{AAAAAAAA-0000-0000-0000-000000000004}
table|rates|abc|12.5
table|rates|straße|7
table|duct sealing electricity|boiler##ccf|42
valuelist|DuctlessTypes|Mini-split,Multi-split
valuelist|Glazing|Einfach,Dreifach
global|Season|Winter
texts|ACME|Bürogebäude|Förderprogramm 2026|first import
)";

// Collects messages for as long as it lives. The handler captures this, so the object must stay
// where it was built; a copy would receive nothing. The destructor sets a null handler and does
// not restore an earlier one, so keep one collector alive at a time.
struct MessageCollector {
    QStringList messages;
    MessageCollector()
    {
        projectui::SetMessageHandler([this](const QString& t) { messages << t; });
    }
    ~MessageCollector() { projectui::SetMessageHandler(nullptr); }
};

// Gives an empty array when the file cannot be opened, so two unreadable files compare as equal. A
// test that compares two results needs a second check that something was read.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(ProjectImport, DownloadedAuditFileEndToEnd)
{
    QLocale::setDefault(QLocale::c());
    MessageCollector messages;
    DownloadedAuditFile downloaded;
    // Ends the test here if there is no file, because the import below is handed this pointer.
    ASSERT_TRUE(downloaded.file);
    TProject project;
    project.ImportFromFile(downloaded.file, QStringLiteral("first import"));
    EXPECT_EQ(listing(project), goldenLines(kGolden));
    // The golden listing has Width once for the window, yet two messages come: one for the plain
    // keys and one for the keys under "Existing.". The listing above still matches in full, so a
    // repeated property does not stop the import.
    EXPECT_EQ(messages.messages, QStringList({QStringLiteral("Duplicates not allowed for property Width in Window"),
                                              QStringLiteral("Duplicates not allowed for property Existing.Width in Window")}));

    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("a.vornproj"));
    const QString second = dir.filePath(QStringLiteral("b.vornproj"));
    project.SaveToDiskFile(first);
    // A project that never saw the import is filled from the saved file and saved again. Whatever
    // loading drops or changes then shows as a difference between the bytes of the two files.
    TProject fresh;
    fresh.LoadFromDiskFile(first);
    fresh.SaveToDiskFile(second);
    EXPECT_EQ(readAll(first), readAll(second));
    // Backs up the comparison above, which would also hold if neither file could be read.
    EXPECT_FALSE(readAll(first).isEmpty());
}

TEST(ProjectImport, DownloadedFailureVariants)
{
    QLocale::setDefault(QLocale::c());
    MessageCollector messages;
    TProject project;
    {
        // The block ends the life of the file object, so the text taken next comes from what the
        // project itself keeps.
        DownloadedAuditFile good;
        project.ImportFromFile(good.file, QStringLiteral("good"));
    }
    const QString before = project.ToProjectFileText();
    struct Case {
        const char* variant;
        const char* error;
    };
    const Case failing[] = {{"duplicate-areas", "Duplicates not allowed"},
                            {"bad-lookup-json", "The input value is not a valid Object"},
                            {"bad-value-lists", "The input value is not a valid Object"}};
    // The cases share one project and one expected text, so a case that altered the project would
    // make the later ones fail too.
    for (const Case& c : failing) {
        SCOPED_TRACE(c.variant);
        QString error;
        // The file is built inside the try, so an Exception raised while building it is caught as
        // well. If nothing is thrown, error stays empty and the comparison below fails, since no
        // expected text is empty.
        try {
            DownloadedAuditFile bad(c.variant);
            project.ImportFromFile(bad.file, QStringLiteral("bad"));
        } catch (const Exception& e) {
            error = e.message();
        }
        EXPECT_EQ(error, QString::fromLatin1(c.error));
        EXPECT_EQ(project.ToProjectFileText(), before);
    }

    DownloadedAuditFile bare("no-client-building-program");
    project.ImportFromFile(bare.file, QStringLiteral("bare"));
    // The key has to be present with an empty text, not absent: the result of find is dereferenced
    // at once.
    EXPECT_EQ(project.defaultFileData.find(QStringLiteral("File.ZIP"))->get()->valueString, QString());
    EXPECT_EQ(project.clientCompanyName, QString());
    EXPECT_EQ(project.selectedProgramName, QString());
    EXPECT_TRUE(project.programLookupTables.isEmpty());
    EXPECT_EQ(project.valueLists.size(), 2u);  // kept: the file brings no program
    EXPECT_TRUE(project.FGlobalScriptProperties->items.empty());
    // Items do not depend on the parts this variant lacks, so all four remain, counting the one
    // that has no values in the golden text.
    EXPECT_EQ(project.areaItemsData.size(), 4);
}

TEST(ProjectImport, AuditFileGivesTheGoldenKeysAndSurvivesSaveAndLoad)
{
    QLocale::setDefault(QLocale::c());
    AuditFixture fx;
    MessageCollector messages;
    TProject project;
    // Raised beforehand so that the check after the import can tell a real reset from a flag that
    // was never set.
    project.isChanged = true;
    project.ImportFromFile(fx.file, QStringLiteral("first import"));
    EXPECT_EQ(listing(project), goldenLines(kGolden));
    EXPECT_EQ(messages.messages, QStringList({QStringLiteral("Duplicates not allowed for property Width in Window"),
                                              QStringLiteral("Duplicates not allowed for property Existing.Width in Window")}));
    EXPECT_FALSE(project.isChanged);

    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("a.vornproj"));
    const QString second = dir.filePath(QStringLiteral("b.vornproj"));
    project.SaveToDiskFile(first);
    TProject fresh;
    fresh.LoadFromDiskFile(first);
    fresh.SaveToDiskFile(second);
    EXPECT_EQ(readAll(first), readAll(second));
    // Equal bytes prove just that saving and loading agree with each other. This listing ties the
    // loaded project to the golden values, so something lost in the first save is noticed too.
    EXPECT_EQ(listing(fresh), goldenLines(kGolden));
}

TEST(ProjectImport, FailedImportsLeaveTheProjectAsItWas)
{
    QLocale::setDefault(QLocale::c());
    struct Case {
        const char* name;
        // A plain function pointer is enough because these lambdas capture nothing and get the
        // fixture as their argument.
        void (*spoil)(AuditFixture&);
        const char* error;
    };
    // The last two cases use well-formed JSON of the wrong kind, an array and a string, so what is
    // refused is the top-level type and not the syntax.
    const Case cases[] = {
        {"two areas without compare id",
         [](AuditFixture& fx) {
             // The two areas have different names, so the clash comes from the missing compare
             // ids.
             fx.addArea(QStringLiteral("A"), QString());
             fx.addArea(QStringLiteral("B"), QString());
         },
         "Duplicates not allowed"},
        {"two items with one identifier",
         [](AuditFixture& fx) {
             // Golden item 0003, the pump, already has this identifier. The new item's different
             // name does not help: a repeated identifier ends the import, unlike a repeated
             // property.
             fx.addItem(fx.areas[1], QStringLiteral("Pump"), QStringLiteral("again"),
                        QStringLiteral("{AAAAAAAA-0000-0000-0000-000000000003}"));
         },
         "Duplicates not allowed"},
        {"lookup tables that are not an object",
         [](AuditFixture& fx) { fx.program->SetProgramLookupTables(QStringLiteral("[1,2]")); },
         "The input value is not a valid Object"},
        {"value lists that are not an object",
         [](AuditFixture& fx) { fx.program->SetValueListValues(QStringLiteral("\"text\"")); },
         "The input value is not a valid Object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageCollector messages;
        TProject project;
        {
            AuditFixture good;
            project.ImportFromFile(good.file, QStringLiteral("good"));
        }
        // A successful import lowers the flag, so it is raised again after the good one. The
        // failing import must then leave it raised.
        project.isChanged = true;
        const QString before = project.ToProjectFileText();
        AuditFixture fx;
        c.spoil(fx);
        QString error;
        try {
            project.ImportFromFile(fx.file, QStringLiteral("bad"));
        } catch (const Exception& e) {
            error = e.message();
        }
        EXPECT_EQ(error, QString::fromUtf8(c.error));
        EXPECT_EQ(project.ToProjectFileText(), before);
        EXPECT_TRUE(project.isChanged);
        // Must hold before the next line follows the pointer. The one property expected there is
        // the one the good import brought.
        ASSERT_TRUE(project.FGlobalScriptProperties);
        EXPECT_EQ(project.FGlobalScriptProperties->items.size(), 1u);
    }
}

TEST(ProjectImport, ProgramTextsAndMissingParts)
{
    QLocale::setDefault(QLocale::c());
    AuditFixture fx;
    MessageCollector messages;
    TProject project;
    project.ImportFromFile(fx.file, QString());
    ASSERT_EQ(project.valueLists.size(), 2u);

    // "null" value lists keep what the project holds; an empty table text
    // leaves the tables empty.
    fx.program->SetValueListValues(QStringLiteral("null"));
    fx.program->SetProgramLookupTables(QString());
    project.ImportFromFile(fx.file, QString());
    EXPECT_EQ(project.valueLists.size(), 2u);
    EXPECT_TRUE(project.programLookupTables.isEmpty());
    // Blanks count as no text: the lists are kept as with "null", and the blank table text does
    // not throw.
    fx.program->SetValueListValues(QStringLiteral("  "));
    fx.program->SetProgramLookupTables(QStringLiteral(" "));
    project.ImportFromFile(fx.file, QString());
    EXPECT_EQ(project.valueLists.size(), 2u);
    // An object without items is a real value, unlike "null" or blanks, so it replaces the two
    // lists with none.
    fx.program->SetValueListValues(QStringLiteral("{\"items\":[]}"));
    project.ImportFromFile(fx.file, QString());
    EXPECT_TRUE(project.valueLists.empty());

    // A second Gas utility: its default values are reported under the
    // section name the project held before, which that step leaves alone.
    auto gas = std::make_unique<TIBF_Utility>();
    gas->SetFuelType(QStringLiteral("Gas"));
    // The file gets a raw pointer while this test keeps ownership. Locals die in reverse order,
    // gas before fx, so it is taken out again below; that also keeps it out of the last import.
    fx.file->Utilities()->Add(gas.get());
    project.identifierForDuplicatesNotAllowedException = QStringLiteral("Before");
    // The earlier imports left their own messages. Clearing them makes the first two entries
    // belong to the next import; the comparison looks at just those two, as the fixture's repeated
    // Width is reported as well.
    messages.messages.clear();
    project.ImportFromFile(fx.file, QString());
    EXPECT_EQ(messages.messages.mid(0, 2),
              QStringList({QStringLiteral("Duplicates not allowed for property Utility.Gas.Name in Before"),
                           QStringLiteral("Duplicates not allowed for property Utility.Gas.Usage in Before")}));
    fx.file->Utilities()->Remove(gas.get());

    // A file without client info, building info and program.
    fx.file->SetClientInfo(nullptr);
    fx.file->SetBuildingInfo(nullptr);
    fx.file->SetProgram(nullptr);
    fx.file->SetGlobalScriptProperties(Nullable<QString>());
    project.ImportFromFile(fx.file, QStringLiteral("bare"));
    EXPECT_EQ(project.defaultFileData.find(QStringLiteral("File.ZIP"))->get()->valueString, QString());
    EXPECT_EQ(project.defaultFileData.find(QStringLiteral("File.BuildingType"))->get()->valueString, QString());
    EXPECT_EQ(project.basicFileData.find(QStringLiteral("File.ClientInfo.ClassIdentifier"))->get()->valueString,
              QString());
    const TResultMap& ductless = *project.areaItemsData.find(QUuid(QStringLiteral("{AAAAAAAA-0000-0000-0000-000000000001}")));
    // Items carry their own copy of the building type and ZIP, so the empty text has to reach them
    // as well as the default data.
    EXPECT_EQ(ductless.find(QStringLiteral("File.ZIP"))->get()->valueString, QString());
    EXPECT_EQ(project.clientCompanyName, QString());
    EXPECT_EQ(project.selectedProgramName, QString());
    EXPECT_TRUE(project.FGlobalScriptProperties->items.empty());
    EXPECT_TRUE(project.programLookupTables.isEmpty());
}

TEST(ProjectImport, LookupNamesAndKeysUseTheUsersLocale)
{
    // Must be set before the import, which lowers names and keys by the default locale. In Turkish
    // "İ" becomes "i" and "I" becomes dotless "ı", so "KARŞI" gives "karşı"; the C locale would
    // give "karşi".
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    AuditFixture fx;
    MessageCollector messages;
    fx.program->SetProgramLookupTables(QString::fromUtf8(
        R"({"simpleTables":[{"name":"İNDEX","items":[{"key":"KARŞI","value":"1"}]}],"dualTables":[]})"));
    TProject project;
    project.ImportFromFile(fx.file, QString());
    // Put back before the first check, because a failing ASSERT returns at once and would leave
    // the Turkish locale in force for later tests.
    QLocale::setDefault(QLocale::c());
    ASSERT_EQ(project.programLookupTables.size(), 1);
    EXPECT_EQ(project.programLookupTables.begin()->first, QString::fromUtf8("index"));
    EXPECT_EQ(project.programLookupTables.begin()->second.begin()->first, QString::fromUtf8("karşı"));
}

TEST(ProjectImport, ItemOperations)
{
    QLocale::setDefault(QLocale::c());
    AuditFixture fx;
    MessageCollector messages;
    TProject project;
    // Writes a map as "key=type|value" in map order, so the expected lists below fix the order of
    // the keys too.
    auto keysOf = [](const TResultMap& m) {
        QStringList l;
        for (const auto& [k, v] : m)
            l << k + u'=' + valueText(*v);
        return l;
    };
    struct Case {
        const char* name;
        // These lambdas capture pump and gadget by reference, so a plain function pointer would
        // not do.
        std::function<void(TProject&)> run;
        QStringList plain, existing;
    };
    TIBF_AreaItem* pump = fx.items[2];
    TIBF_AreaItem* gadget = fx.items[3];
    const Case cases[] = {
        {"catalog item",
         [&](TProject& p) {
             // With the flag false the map gets the properties plus class, name, building type,
             // ZIP, Existing.IsDefined and area id. With true, as in the next call, it gets just
             // the properties and MustBeChanged. The empty texts passed here still produce their
             // File keys.
             p.SetupItemData(p.areaItemTempData, pump, QString(), QString(), false, QString());
             p.SetupItemData(p.existingAreaItemTempData, pump, QString(), QString(), true, QStringLiteral("Existing."));
         },
         {"Flow=double|2.5", "Variable Speed=boolean|false", "Internal.MustBeChanged=boolean|false",
          "Internal.ClassIdentifier=string|Pump", "Internal.Name=string|Heizungspumpe", "File.BuildingType=string|",
          "File.ZIP=string|", "Existing.IsDefined=boolean|true",
          "Internal.AreaID=string|{22222222-2222-2222-2222-222222222222}"},
         {"Existing.Flow=double|2.5", "Existing.Variable Speed=boolean|false",
          "Existing.Internal.MustBeChanged=boolean|false"}},
        {"an item with its first and tenth expressions",
         [&](TProject& p) {
             // Expressions that are set get a numbered key between MustBeChanged and the class,
             // and unset ones get none, so numbers 2 to 9 leave no trace. Both are set back to
             // null below because the later cases use the same pump.
             pump->SetSExpressions(1, QStringLiteral("x > 0"));
             pump->SetSExpressions(10, QStringLiteral("y"));
             p.SetupItemData(p.areaItemTempData, pump, QString(), QString(), false, QString());
             // This case fills just the plain map, so the "Stale" entry put in by the loop has to
             // be removed by hand.
             p.existingAreaItemTempData.clear();
             pump->SetSExpressions(1, Nullable<QString>());
             pump->SetSExpressions(10, Nullable<QString>());
         },
         {"Flow=double|2.5", "Variable Speed=boolean|false", "Internal.MustBeChanged=boolean|false",
          "Internal.Sexpressions1=string|x > 0", "Internal.Sexpressions10=string|y",
          "Internal.ClassIdentifier=string|Pump", "Internal.Name=string|Heizungspumpe", "File.BuildingType=string|",
          "File.ZIP=string|", "Existing.IsDefined=boolean|true",
          "Internal.AreaID=string|{22222222-2222-2222-2222-222222222222}"},
         {}},
        {"new Pump",
         [&](TProject& p) {
             // A new item has no source to copy from: numbers start at 0, booleans at false, and
             // the name is "New " plus the class. There is no MustBeChanged, File or area key, and
             // Existing.IsDefined comes from the separate call below.
             p.NewItemDataFromClassIdentifier(p.areaItemTempData, QStringLiteral("Pump"), QString());
             auto defined = std::make_shared<TResult>();
             defined->valueBoolean = true;
             // The type is given by the last argument. A fresh TResult lists as "double|0", as
             // "Keep" shows further down, while this entry has to list as "boolean|true".
             p.AddKeyValue(p.areaItemTempData, QStringLiteral("Existing.IsDefined"), defined, rdtBoolean);
             p.NewItemDataFromClassIdentifier(p.existingAreaItemTempData, QStringLiteral("Pump"),
                                              QStringLiteral("Existing."));
         },
         {"Flow=double|0", "Variable Speed=boolean|false", "Internal.ClassIdentifier=string|Pump",
          "Internal.Name=string|New Pump", "Existing.IsDefined=boolean|true"},
         {"Existing.Flow=double|0", "Existing.Variable Speed=boolean|false",
          "Existing.Internal.ClassIdentifier=string|Pump", "Existing.Internal.Name=string|New Pump"}},
        {"unmapped class item",
         [&](TProject& p) {
             // The building type and ZIP are passed on purpose: for a class without a mapping not
             // even they are stored, and the old entries are gone as well.
             p.SetupItemData(p.areaItemTempData, gadget, QStringLiteral("x"), QStringLiteral("y"), false, QString());
             p.SetupItemData(p.existingAreaItemTempData, gadget, QString(), QString(), true,
                             QStringLiteral("Existing."));
         },
         {},
         {}},
        {"new item of an unmapped class",
         [&](TProject& p) {
             p.NewItemDataFromClassIdentifier(p.areaItemTempData, QStringLiteral("Gadget"), QString());
             p.NewItemDataFromClassIdentifier(p.existingAreaItemTempData, QStringLiteral("Gadget"),
                                              QStringLiteral("Existing."));
         },
         {},
         {}},
        {"item whose class maps another entity class",
         [&](TProject& p) {
             // This class has a mapping, but not one for items, so the result is as empty as for
             // an unknown class. The identifier is put back afterwards because the fixture is
             // shared by the cases.
             gadget->SetClassIdentifier(QStringLiteral("Commercial Client"));
             p.SetupItemData(p.areaItemTempData, gadget, QString(), QString(), false, QString());
             p.SetupItemData(p.existingAreaItemTempData, gadget, QString(), QString(), true,
                             QStringLiteral("Existing."));
             gadget->SetClassIdentifier(QStringLiteral("Gadget"));
         },
         {},
         {}},
        {"a prefixed plain item adds to what the map holds",
         [&](TProject& p) {
             p.SetupItemData(p.areaItemTempData, pump, QString(), QString(), false, QString());
             p.areaItemTempData.clear();
             // Marks what was in the map beforehand. A plain setup without a prefix empties the
             // map first, but with the prefix "P." it adds to it, so "Keep" stays in front and the
             // item's keys, Existing.IsDefined included, follow with "P." before them.
             p.areaItemTempData.add(QStringLiteral("Keep"), std::make_shared<TResult>());
             p.SetupItemData(p.areaItemTempData, pump, QStringLiteral("B"), QStringLiteral("Z"), false,
                             QStringLiteral("P."));
             p.existingAreaItemTempData.clear();
         },
         {"Keep=double|0", "P.Flow=double|2.5", "P.Variable Speed=boolean|false",
          "P.Internal.MustBeChanged=boolean|false", "P.Internal.ClassIdentifier=string|Pump",
          "P.Internal.Name=string|Heizungspumpe", "P.File.BuildingType=string|B", "P.File.ZIP=string|Z",
          "P.Existing.IsDefined=boolean|true", "P.Internal.AreaID=string|{22222222-2222-2222-2222-222222222222}"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both maps start with a leftover entry that no expected list contains, so a case passes
        // only if its calls remove it. The project is shared, so this also covers what the case
        // before left behind.
        project.areaItemTempData.add(QStringLiteral("Stale"), std::make_shared<TResult>());
        project.existingAreaItemTempData.add(QStringLiteral("Stale"), std::make_shared<TResult>());
        c.run(project);
        EXPECT_EQ(keysOf(project.areaItemTempData), c.plain);
        EXPECT_EQ(keysOf(project.existingAreaItemTempData), c.existing);
    }
    EXPECT_TRUE(messages.messages.isEmpty());

    // The one key replaced instead of reported: MustBeChanged, when an
    // item is set up twice into one map under a prefix.
    TResultMap twice;
    project.SetupItemData(twice, pump, QString(), QString(), true, QStringLiteral("E."));
    // Changed between the two setups so that a replaced value can be told from a kept one: the
    // first call stored false, and true is expected at the end.
    pump->SetMustBeChanged(true);
    project.SetupItemData(twice, pump, QString(), QString(), false, QStringLiteral("E."));
    EXPECT_TRUE(twice.find(QStringLiteral("E.Internal.MustBeChanged"))->get()->valueBoolean);
    // The first call stored three keys. Of these, Flow and Variable Speed are reported on the
    // second call and MustBeChanged is replaced; the class, name and other keys are new by then,
    // so exactly two messages come.
    EXPECT_EQ(messages.messages, QStringList({QStringLiteral("Duplicates not allowed for property E.Flow in Pump"),
                                              QStringLiteral("Duplicates not allowed for property E.Variable Speed in Pump")}));
}
