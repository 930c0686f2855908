// The downloaded audit fixture imported, its Ductless item selected as the
// IDE does, and a script calling every method of VORN; the log is written
// by hand from the texts the accessor must produce.
#include "audit_fixture.h"
#include "domain/models/global_properties.h"
#include "engine/errors.h"
#include "engine/scripter.h"
#include "libraries/default_libraries.h"
#include "platform/rtl/formatsettings.h"
#include "project/accessor_objects.h"
#include "project/data_accessor.h"
#include "project/project.h"
#include <gtest/gtest.h>
#include <QLocale>
#include <QTemporaryDir>
#include "common/qstring_print.h"

namespace {

// The item selection: the chosen item's maps go into areaItemData and
// existingAreaItemData by reference, and the project is marked changed.
void selectItem(TProject& p, const QUuid& id)
{
    // Both selection maps are emptied first because the loops below only set keys one at a time.
    // Without this, a key that the newly chosen item lacks would stay behind from the item
    // selected before.
    p.areaItemData.clear();
    p.existingAreaItemData.clear();
    // The result of find is dereferenced unchecked, so id must already have an entry in
    // areaItemsData. That is why the test imports the project before it calls this function.
    for (const auto& [key, value] : *p.areaItemsData.find(id))
        p.areaItemData.set(key, value);
    // The same precondition holds here: the id needs an entry in existingAreaItemsData too, even
    // if the map stored there is empty.
    for (const auto& [key, value] : *p.existingAreaItemsData.find(id))
        p.existingAreaItemData.set(key, value);
    // The caller has to reset this flag if it wants to observe only changes made after the
    // selection.
    p.isChanged = true;
}

// A raw string keeps the backslashes of the regular expressions and the script's quotes as typed.
// The order of calls matters, since each one's output is matched by position and later calls use
// earlier results. Units, set to 4, drives both bulk calls: in BulkValidation 4 > 3 makes the
// first row apply. In BulkVornMessage 4 < 2 fails, the second row, which ends in True, leaves no
// log line, and the third supplies "has type", so "never" is not used. The value fetched into x at
// the start is logged last.
const char* const kScript = R"(var x: Variant;
begin
  x := VORN.GetProperty('Ductless Type');
  VORN.GetProperty('Cost');
  VORN.GetProperty('Has Remote');
  VORN.GetProperty('File.ZIP');
  VORN.GetProperty('Existing.Cost');
  VORN.SetProperty('Units', 4);
  VORN.SetProperty('Units', 'abc');
  VORN.TableLookup('Rates', 'ABC');
  VORN.TableLookup('Rates', 'none');
  VORN.TableLookup('Missing', 'x');
  VORN.TableLookupDual('duct sealing electricity', 'boiler', 'ccf');
  VORN.TableLookupDual('Duct Sealing Electricity', 'Boiler', 'oil');
  VORN.TableLookupDual('none', 'a', 'b');
  VORN.BulkValidation([['Units', valGreater, 3, Null, CorvaneDangerRed, valIgnore, valTrue, valDefault],
                       ['Has Remote', valAlways, 0, 0, -1, -1, valFalse, valDefault],
                       ['Units', valEquals, 1, Null, -1, -1, 0, 0, 9]]);
  VORN.BulkVornMessage([['Units', valLess, 2, Null, 'too few'],
                        ['Ductless Type', valEquals, 'Mini-split', Null, 'ignored', True],
                        ['Ductless Type', valIsNotNullOrEmpty, Null, Null, 'has type'],
                        ['Units', valAlways, 0, 0, 'never']], 'Internal.Name');
  VORN.GetProperty('Internal.Name');
  VORN.GlobalPropertySet('Color', 'red');
  VORN.GlobalPropertySet('SEASON', 'Summer');
  VORN.LogString(VORN.GlobalPropertyGetAsString('color'));
  VORN.GlobalPropertySet('Count', 2.5);
  VORN.LogString(VORN.GlobalPropertyGetAsNumber('count'));
  VORN.LogString(VORN.GlobalPropertyGetAsBoolean('Color'));
  VORN.LogString(VORN.GlobalPropertyExists('COLOR'));
  VORN.GlobalPropertyGetAsString('Missing');
  VORN.GlobalPropertyDelete('count');
  VORN.GlobalPropertiesDump;
  VORN.GlobalPropertyDeleteAll;
  VORN.GlobalPropertiesDump;
  VORN.GlobalPropertySet('Color', 'red');
  VORN.GlobalPropertySet('Season', 'Summer');
  VORN.LogString(VORN.GetVisibility('Anything'));
  VORN.SetBackgroundColor('File.ZIP', 255);
  VORN.OverrideValueListItems('Ductless Type', ['a']);
  VORN.OverrideValueListItems('Ductless Type', 'a');
  VORN.OverrideValueListItems('Utility.Gas.Name', ['a']);
  VORN.GetPropertyGlobal('Window', '{AAAAAAAA-0000-0000-0000-000000000002}', 'Width');
  VORN.GetPropertyGlobal('Window', '{aaaaaaaa-0000-0000-0000-000000000002}', 'Width');
  VORN.GetPropertyGlobal('window', 'x', 'Width');
  VORN.GetPropertyGlobal('Pump', '{AAAAAAAA-0000-0000-0000-000000000003}', 'Width');
  VORN.LogString(VORN.SearchGlobal('Pump', 'Flow', True));
  VORN.LogString(VORN.SearchGlobal('Window', 'Glazing', False));
  VORN.LogString(VORN.SearchGlobal('Ductless', 'Width', True));
  VORN.LogString(VORN.SearchGlobalExistingItemIDS('Ductless'));
  VORN.LogString(VORN.GetAreaNames);
  VORN.LogString(VORN.RegExIsMatch('50667', '^\d{5}$'));
  VORN.LogString(VORN.RegExReplace('2023-07-10', '(\d+)-(\d+)-(\d+)', '$3.$2.$1'));
  VORN.LogString(VORN.RegExSplit('a,b,,c', ','));
  VORN.SetAuditStepHTMLText('<p>Hallo</p>');
  VORN.SetAuditStepHTMLTextArray(['<p>', 7, 'Grüße', '</p>']);
  VORN.OpenInfo;
  VORN.LogString(VORN.GetDocumentNames);
  VORN.LogString(VORN.GetReportNames);
  VORN.LogString(VORN.GetInspectionRating('m', 't', 'a'));
  VORN.SetInspectionRating('m', 't', 'a', '3');
  VORN.OpenInspectionRating('m', 't', 'a');
  VORN.LogString(VORN.GetPropertyGlobalRecommended('m', 't', 'Flow'));
  VORN.LogString(VORN.GetProposalIDs);
  VORN.LogString(VORN.GetRecommendedTargetIDs('m', 't'));
  VORN.LogString(VORN.SearchGlobalRecommendedItemIDS('Pump'));
  VORN.LogTDataAccessorBulkResult(VORN.RetrieveGlobalPropertiesRecommendedAndExistingBulk('Pump', ['Flow'], False, ''));
  VORN.IsDocumentSigned('d');
  VORN.LogString(VORN.IsPDFDocumentProcessed('d'));
  VORN.LogString(VORN.GetPDFAnnotationItemList('d'));
  VORN.LogString(VORN.GetPDFAnnotationObject('d', 'Text').textMaxLines);
  VORN.LogString(VORN.HasPDFAnnotationObject('d', 'Photo'));
  VORN.OpenDocuments;
  VORN.OpenReports;
  VORN.OpenReport('r');
  VORN.OpenDocument('Vertrag');
  VORN.OpenArea('Küche');
  VORN.OpenAreaItemExisting('Küche', 'Klima Süd');
  VORN.OpenAreaItemExistingByID('{AAAAAAAA-0000-0000-0000-000000000001}');
  VORN.OpenClientInfo;
  VORN.OpenBuildingInfo;
  VORN.OpenDrawings;
  VORN.SetAuditStepDetailText('Detail');
  VORN.SetDefaultOperatingSchedule('Office', 10, 2, True, False);
  VORN.LogString([1, [2, Null]]);
  VORN.LogString(Null);
  VORN.LogString(x);
end.
)";

// These keys head the listing that follows the failed GetProperty, in exactly this order.
// Utility.Gas.Name stands here but not in kItemKeys, which is why OverrideValueListItems is
// expected to report it as not found.
const char* const kDefaultKeys[] = {"File.BuildingType", "File.ZIP", "Utility.Electricity.Name",
                                    "Utility.Electricity.Usage", "Utility.Gas.Name", "Utility.Gas.Usage",
                                    "Utility.Water.Name", "Utility.Water.Usage"};
const char* const kItemKeys[] = {"Ductless Type", "Cost", "Units", "Has Remote", "Installed", "Rated Capacity",
                                 "Internal.MustBeChanged", "Internal.Sexpressions1", "Internal.Sexpressions3",
                                 "Internal.ClassIdentifier", "Internal.Name", "File.BuildingType", "File.ZIP",
                                 "Existing.IsDefined", "Internal.AreaID"};

// Builds the key listing the accessor logs after a "property not found" error: one heading, then
// one quoted key per log line. With the default keys this gives 1 + 8 + 15 = 24 lines, without
// them 1 + 15 = 16.
QStringList quotedKeys(bool withDefault)
{
    QStringList l{QStringLiteral("List of registered properties:")};
    // The failed GetProperty lists the default keys ahead of the item's own, while the failed
    // OverrideValueListItems lists the item's keys alone. Passing the wrong flag shifts every
    // later line by eight.
    if (withDefault)
        for (const char* k : kDefaultKeys)
            l << u'"' + QString::fromUtf8(k) + u'"';
    for (const char* k : kItemKeys)
        l << u'"' + QString::fromUtf8(k) + u'"';
    return l;
}

// Returns the whole log in call order, one list element per logged line. A call added to, removed
// from or moved within kScript needs the same change here at the matching place, because the test
// compares by index.
QStringList expectedLog()
{
    QStringList l;
    // The literals are decoded as UTF-8 so that words such as "straße" and "Küche" compare
    // correctly. An element stands for one log call, not one line of text: the minified HTML entry
    // contains several CR LF pairs and still counts as one.
    auto add = [&l](std::initializer_list<const char*> lines) {
        for (const char* s : lines)
            l << QString::fromUtf8(s);
    };
    // The log names the type before the value, and a boolean property shows as -1 for true. The
    // failed read of Existing.Cost produces an error line and the script carries on, which is why
    // the expectations continue after it.
    add({"VORN.GetProperty('Ductless Type') => string: Mini-split",
         "VORN.GetProperty('Cost') => double: 12.3456",
         "VORN.GetProperty('Has Remote') => boolean: -1",
         "VORN.GetProperty('File.ZIP') => string: 50667",
         "Scripter error => Data.GetProperty(), property not found \"Existing.Cost\""});
    // The key listing belongs to the Existing.Cost error directly above and must follow it without
    // a gap.
    l << quotedKeys(true);
    // The rejected 'abc' leaves Units at 4, as the later reads show. Table keys match regardless
    // of case, so 'ABC' finds "abc", while error texts repeat the script's spelling, as in
    // "Boiler##oil". BulkValidation reports its nine-item row before it handles the two valid
    // ones. Global names ignore case as well: setting 'SEASON' updates the existing Season and
    // keeps that spelling, whereas Color is first reported missing and then added. Reading Color
    // as a boolean logs that "red" doesn't convert and yields False.
    add({"VORN.SetProperty('Units', '4') => success.",
         "Scripter error => VORN.SetProperty('Units', 'abc'): Could not convert variant of type (UnicodeString) into type (Double)",
         "Data.TableLookup('Rates', 'ABC') => 12.5",
         "Scripter error => TableLookup(table, key): Lookup key \"none\" not found in table \"Rates\".",
         "List of keys in this table (All keys are converted to lower case):",
         "\"abc\"",
         "\"straße\"",
         "Scripter error => TableLookup(table, key): table \"Missing\" not found.",
         "List of program tables:",
         "\"rates\"",
         "\"duct sealing electricity\"",
         "VORN.TableLookupDual('duct sealing electricity', 'boiler', 'ccf') => 42",
         "Scripter error => TableLookupDual(table, primaryKey, secondaryKey): Lookup key \"Boiler##oil\" not found in table \"Duct Sealing Electricity\".",
         "Key building rule: primaryKey##secondaryKey. All keys are converted to lower case.",
         "List of keys in this table:",
         "\"boiler##ccf\"",
         "Scripter error => TableLookupDual(table, primaryKey, secondaryKey): table \"none\" not found.",
         "List of program tables:",
         "\"rates\"",
         "\"duct sealing electricity\"",
         "BulkValidation start",
         "Error: BulkValidation data row has invalid item count",
         "VORN.GetProperty('Units') => double: 4",
         "VORN.SetVisibility('Units', -1) => success.",
         "VORN.SetBackgroundColor('Units', -3407872) => success.",
         "VORN.SetVisibility('Has Remote', 0) => success.",
         "BulkValidation end",
         "BulkVornMessage start",
         "VORN.GetProperty('Units') => double: 4",
         "VORN.GetProperty('Ductless Type') => string: Mini-split",
         "TDataAccessor.BulkVornMessage: SetProperty \"Internal.Name\" to \"has type\"",
         "VORN.SetProperty('Internal.Name', 'has type') => success.",
         "BulkVornMessage end",
         "VORN.GetProperty('Internal.Name') => string: has type",
         "Global Property not found in getter: \"color\"",
         "Added Global Property Color:red ",
         "Set Global Property Season:Summer ",
         "red",
         "Global Property not found in getter: \"count\"",
         "Added Global Property Count:2.5 ",
         "2.5",
         "Global Property Color:red does not convert to boolean",
         "False",
         "True",
         "Global Property not found in getter: \"missing\"",
         "Global Property Missing does not exist",
         "List of global properties:",
         "Season : Summer",
         "Color : red",
         "List of global properties:",
         "Global Property not found in getter: \"color\"",
         "Added Global Property Color:red ",
         "Global Property not found in getter: \"season\"",
         "Added Global Property Season:Summer ",
         "VORN.GetVisibility('Anything') => success. Not implemented in Vorn IDE, always returns true",
         "True",
         "VORN.SetBackgroundColor('File.ZIP', 255) => success.",
         "VORN.OverrideValueListItems -> function was called. No execution in IDE. Property exists. items is an Array. ValueList cannot be checked",
         "Scripter error => Data.OverrideValueListItems(), parameter items must be an array \"a\"",
         "Scripter error => Data.OverrideValueListItems(), property not found \"Utility.Gas.Name\""});
    // This listing belongs to the Utility.Gas.Name error just above; it leaves out the default
    // keys.
    l << quotedKeys(false);
    // Unlike table keys, class identifiers and ids are matched with case here: '{aaaaaaaa-...}'
    // and 'window' both fail. An array is logged as a heading plus one line per element, so an
    // empty result leaves the heading alone. Nested elements get two indices: [1, [2, Null]] gives
    // "0: 1", "[1,0]: 2" and "[1,1]: null". The regular expression turns 2023-07-10 into
    // 10.07.2023, and splitting 'a,b,,c' keeps the empty third part. In the HTML array the 7 is
    // reported and dropped, and each string kept is followed by CR LF. An empty entry closes each
    // bulk item.
    add({"VORN.GetProperty('Width') => double: 36",
         "VORN.GetPropertyGlobal(Window, {AAAAAAAA-0000-0000-0000-000000000002}, Width) => 36",
         "VORN.GetPropertyGlobal: id {aaaaaaaa-0000-0000-0000-000000000002} not found in classidentifer Window",
         "VORNGetPropertyGlobal: classidentifer Window not found",
         "VORNGetPropertyGlobal: classidentifer window not found",
         "VORN.GetPropertyGlobal: property Width is not in the classidentifer Pump",
         "VORN.SearchGlobal(Pump, Flow, -1)",
         "VORN.GetProperty('Flow') => double: 2.5",
         "VORN.LogString IsArray:",
         "0: 2.5",
         "VORN.SearchGlobal(Window, Glazing, 0)",
         "VORN.LogString IsArray:",
         "VORN.SearchGlobal(Ductless, Width, -1)",
         "SearchGlobal: property Width is not in the classidentifer Ductless",
         "VORN.LogString IsArray:",
         "VORN.SearchGlobalExistingItemIDS(Ductless)",
         "VORN.LogString IsArray:",
         "0: {AAAAAAAA-0000-0000-0000-000000000001}",
         "VORN.LogString IsArray:",
         "0: Küche",
         "1: Keller",
         "True",
         "10.07.2023",
         "VORN.LogString IsArray:",
         "0: a",
         "1: b",
         "2: ",
         "3: c",
         "VORN.SetAuditStepHTMLText -> Parameter is saved. Parameter was: <p>Hallo</p>",
         "VORN.SetAuditStepHTMLTextArray: data row is not a string",
         "VORN.SetAuditStepHTMLTextArray -> Minified parameter is saved. Parameter was: <p>\r\nGrüße\r\n</p>\r\n",
         "VORN.OpenInfo -> function was called. Info mockup will open.",
         "VORN.GetDocumentNames -> function was called. The IDE does not return values. Not yet implemented",
         "VORN.LogString: IsEmpty",
         "VORN.GetReportNames -> function was called. The IDE returns test data.",
         "VORN.LogString IsArray:",
         "0: Client Proposal",
         "1: Internal Proposal",
         "VORN.GetInspectionRating -> function was called. Always returns fixed test data.",
         "2",
         "VORN.SetInspectionRating -> function was called. Does not change anything in VORN IDE.",
         "VORN.OpenInspectionRating -> function was called. No execution in IDE. Parameters were: measureID: m, transformationID: t, areaID: a",
         "VORN.GetPropertyGlobalRecommended -> function was called. Always returns fixed test data.",
         "123",
         "VORN.LogString IsArray:",
         "0: 1234",
         "1: 5678",
         "VORN.GetRecommendedTargetIDs -> function was called. Always returns fixed test data.",
         "VORN.LogString IsArray:",
         "0: {3AC6147C-B71B-4AAD-88C8-AA40BB6DB5AB}",
         "VORN.SearchGlobalRecommendedItemIDS -> function was called. Always returns fixed test data.",
         "VORN.LogString IsArray:",
         "[0,0]: 123",
         "[0,1]: 456",
         "[1,0]: 789",
         "[1,1]: 012",
         "VORN.LogTDataAccessorBulkResult-> Start",
         "Item Count: 3",
         "ItemIndex: 0", "AreaID: 1234", "hasExisting: True", "hasRecommendation: False", "existingOID: 5678",
         "existingCount: 1", "recommendedCount: 0", "existingInstallationState: 0", "recommendedInstallationState: 0",
         "unitInstallationCost: 0", "unitInstallationPrice: 0", "unitInstallationTax: 0", "unitItemCost: 0",
         "unitItemPrice: 0", "usedInProposal: False",
         "existingValues->", "VORN.LogString IsArray:", "0: 12", "1: existing",
         "recommendedValues->", "VORN.LogString: IsNull", "",
         "ItemIndex: 1", "AreaID: 4567", "hasExisting: False", "hasRecommendation: True", "existingOID: ",
         "existingCount: 0", "recommendedCount: 2", "existingInstallationState: 0", "recommendedInstallationState: 0",
         "unitInstallationCost: 1", "unitInstallationPrice: 2", "unitInstallationTax: 3", "unitItemCost: 4",
         "unitItemPrice: 5", "usedInProposal: True",
         "existingValues->", "VORN.LogString: IsNull",
         "recommendedValues->", "VORN.LogString IsArray:", "0: 34", "1: recommended", "",
         "ItemIndex: 2", "AreaID: 8901", "hasExisting: True", "hasRecommendation: True", "existingOID: 1234",
         "existingCount: 2", "recommendedCount: 2", "existingInstallationState: 0", "recommendedInstallationState: 0",
         "unitInstallationCost: 1", "unitInstallationPrice: 2", "unitInstallationTax: 3", "unitItemCost: 4",
         "unitItemPrice: 5", "usedInProposal: True",
         "existingValues->", "VORN.LogString IsArray:", "0: Null", "1: existing",
         "recommendedValues->", "VORN.LogString IsArray:", "0: 56", "1: recommended", "",
         "VORN.LogTDataAccessorBulkResult-> End",
         "VORN.IsDocumentSigned -> function was called. The IDE does not return values. Not yet implemented",
         "VORN.IsPDFDocumentProcessed -> function was called. The IDE always returns true for testing purposes.",
         "True",
         "VORN.GetPDFAnnotationItemList -> function was called. The IDE returns some test names for the various annotation types.",
         "VORN.LogString IsArray:",
         "0: signature",
         "1: checkmark",
         "2: text",
         "3: date",
         "VORN.GetPDFAnnotationObject -> function was called. The IDE returns some test data for the various annotation types.",
         "3",
         "VORN.HasPDFAnnotationObject -> function was called. The IDE returns true for the test names otherwise false.",
         "False",
         "VORN.OpenDocuments -> function was called. No ewxecution in IDE.",
         "VORN.OpenReports -> function was called. No ewxecution in IDE.",
         "VORN.OpenReport -> function was called. No execution in IDE.",
         "VORN.OpenDocument -> function was called. No execution in IDE. Parameter was: Vertrag",
         "VORN.OpenArea -> function was called. No execution in IDE. Parameter was: Küche",
         "VORN.OpenAreaItemExisting -> function was called. No execution in IDE. Parameters were: Küche and Klima Süd",
         "VORN.OpenAreaItemExistingByID -> function was called. No execution in IDE. Parameter was: {AAAAAAAA-0000-0000-0000-000000000001}",
         "VORN.OpenClientInfo -> function was called. No ewxecution in IDE.",
         "VORN.OpenBuildingInfo -> function was called. No ewxecution in IDE.",
         "VORN.OpenDrawings -> function was called. No ewxecution in IDE.",
         "VORN.SetAuditStepDetailText -> function was called. No execution in IDE. Parameter was: Detail",
         "VORN.SetDefaultOperatingSchedule => success.",
         "VORN.LogString IsArray:",
         "0: 1",
         "[1,0]: 2",
         "[1,1]: null",
         "VORN.LogString: IsNull",
         "Mini-split"});
    return l;
}

// Runs the library registration from a constructor, so that declaring an object of this type as
// the first local registers the libraries before the scripter is constructed.
struct LibrariesFirst {
    LibrariesFirst() { RegisterDefaultLibraries(); }
};

} // namespace

// Runs the script against an imported project, compares the log, then checks the effects at three
// levels: the live project, a copy reloaded from disk, and the global properties in that copy.
TEST(AccessorEndToEnd, ImportedItemScriptLogAndChangesKept)
{
    LibrariesFirst libraries;
    rtl::pinForTests();
    // The C locale uses a point as decimal separator, which expected texts such as 12.3456 and 2.5
    // depend on. The setting applies to the whole process, not just this test.
    QLocale::setDefault(QLocale::c());
    // Messages sent to this handler are discarded, so the run doesn't depend on anyone answering
    // them.
    projectui::SetMessageHandler([](const QString&) {});
    DownloadedAuditFile downloaded;
    TatScripter scripter;
    TProject project;
    // The accessor works on this project through a pointer. Being declared after it, the accessor
    // is also destroyed before it.
    TDataAccessor accessor(&project);
    TDataAccessorUtilities utilities;
    // The script reaches both objects through the addresses given here, so they have to stay alive
    // until Execute has returned. Registration comes before Compile because the source refers to
    // VORN.
    RegisterDataAccessor(scripter, &accessor, &utilities);
    // The import has to come before selectItem, which dereferences the map entries of the ductless
    // item without checking them.
    project.ImportFromFile(downloaded.file, QString());
    const QUuid ductless(QStringLiteral("{AAAAAAAA-0000-0000-0000-000000000001}"));
    selectItem(project, ductless);
    // selectItem has just set the flag. Clearing it here means that a true value after the run can
    // only come from the script.
    project.isChanged = false;

    QStringList log;
    // The log callback is attached after import and selection, so lines logged by those steps
    // don't enter the comparison. It holds a reference to log, which therefore has to outlive the
    // run.
    project.SetOnLog([&log](TObject*, const QString& line) { log << line; });
    // The scripter takes the source as a list of lines. Decoding as UTF-8 preserves the umlauts in
    // the script's string literals, which come back in the log.
    scripter.SetSourceCode(QString::fromUtf8(kScript).split(u'\n'));
    scripter.Compile();
    scripter.Execute();
    const QStringList expected = expectedLog();
    // The shorter length bounds the loop, so neither list is read past its end. ASSERT stops at
    // the first difference, because one missing or extra line shifts all that follow and would
    // bury the real cause.
    for (qsizetype i = 0; i < std::min(log.size(), expected.size()); ++i)
        ASSERT_EQ(log[i], expected[i]) << "line " << i;
    // Catches what the loop can't see: a log that ends early or runs on after the expected lines.
    // If nothing was logged at all, the loop does no comparison and this check is the one that
    // fails.
    EXPECT_EQ(log.size(), expected.size());

    // The script's changes reach the item's own map and survive the file;
    // they are no edits of the project (its values and global properties
    // alike), so the changed flag stays as it was.
    EXPECT_FALSE(project.isChanged);
    // The script wrote to the selected item's map, yet the value is read from areaItemsData. This
    // holds only while both maps refer to the same value object, so selectItem must not be changed
    // to make deep copies.
    EXPECT_EQ(project.areaItemsData.find(ductless)->find(QStringLiteral("Units"))->get()->valueDouble, 4);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.vornproj"));
    // Saving happens after the log has been compared, so anything logged while writing the file
    // can't affect that result.
    project.SaveToDiskFile(path);
    TProject loaded;
    loaded.LoadFromDiskFile(path);
    // No selectItem call is made on the loaded project, so this also checks that the selected
    // item's values are restored by loading alone.
    EXPECT_EQ(loaded.areaItemData.find(QStringLiteral("Units"))->get()->valueDouble, 4);
    EXPECT_EQ(loaded.areaItemsData.find(ductless)->find(QStringLiteral("Units"))->get()->valueDouble, 4);
    // This text was written by BulkVornMessage through its target property, not by a direct
    // SetProperty call in the script.
    EXPECT_EQ(loaded.areaItemData.find(QStringLiteral("Internal.Name"))->get()->valueString, QStringLiteral("has type"));
    QStringList globals;
    for (const GlobalProperty* g : loaded.FGlobalScriptProperties->items)
        globals << g->name + u'=' + g->value;
    // The order is checked as well. Before GlobalPropertyDeleteAll the dump showed Season ahead of
    // Color; the script then added Color first and Season second, and the file has to keep that
    // new order. Count was deleted earlier and must not reappear.
    EXPECT_EQ(globals, QStringList({QStringLiteral("Color=red"), QStringLiteral("Season=Summer")}));
    // Removes the discarding handler so that it doesn't stay installed for tests that run later in
    // the same process.
    projectui::SetMessageHandler(nullptr);
}
