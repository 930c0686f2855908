/*
 * Runs short scripts against the accessor object that scripts know as VORN and compares the log
 * lines, the stored values and the events with what is expected. AccessorHost joins a scripter, a
 * project with sample data and the accessor; its run method wraps a script body, compiles and
 * executes it and returns the lines logged meanwhile. Calls that report a problem leave it in the
 * log and the script goes on, while others raise an exception, which runError turns into text. A
 * host keeps its project data between runs, so the order of the runs within a test matters.
 */
#include "engine/errors.h"
#include "engine/scripter.h"
#include "engine/values.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtti/object.h"
#include "project/accessor_objects.h"
#include "project/data_accessor.h"
#include "project/project.h"
#include "domain/models/global_properties.h"
#include "libraries/default_libraries.h"
#include <gtest/gtest.h>
#include <QLocale>
#include "common/qstring_print.h"

namespace {

// Builds a stored value. The text goes into both the string and the error field, so the same
// argument serves rdtString and rdtError.
TResultPtr value(TResultDatatype type, double d = 0, bool b = false, const QString& s = QString())
{
    auto r = std::make_shared<TResult>();
    r->dataType = type;
    r->valueDouble = d;
    r->valueBoolean = b;
    r->valueString = s;
    r->valueError = s;
    return r;
}

// A project with a few values, the accessor registered as VORN, and the
// log lines collected.
// The default libraries are registered before the scripter is made.
struct LibrariesFirst {
    // A base class is constructed before the members of the derived one, so this runs before the
    // scripter member exists. As a statement in the constructor body it would come too late.
    LibrariesFirst() { RegisterDefaultLibraries(); }
};

struct AccessorHost : LibrariesFirst {
    // Members are initialized from top to bottom, so the project has to stay above the accessor,
    // which takes its address.
    TatScripter scripter;
    TProject project;
    TDataAccessor accessor{&project};
    TDataAccessorUtilities utilities;
    QStringList log;
    int globalsChanged = 0;

    AccessorHost()
    {
        rtl::pinForTests();
        // The expected texts contain numbers such as 12.5; a default locale with a decimal comma
        // could change them.
        QLocale::setDefault(QLocale::c());
        // The scripter gets the addresses of members of this host and not objects of its own.
        // Scripts reach the second one as Utilities.
        RegisterDataAccessor(scripter, &accessor, &utilities);
        utilities.AddSamples();
        project.SetOnLog([this](TObject*, const QString& line) { log << line; });
        project.SetOnGlobalPropertiesChanged([this](TObject*) { ++globalsChanged; });
        project.defaultFileData.add(QStringLiteral("File.ZIP"), value(rdtString, 0, false, QStringLiteral("12345")));
        // Width is in the file data with 10 and in the item data with 3, so a result tells which
        // map was used.
        project.defaultFileData.add(QStringLiteral("Width"), value(rdtDouble, 10));
        project.areaItemData.add(QStringLiteral("Width"), value(rdtDouble, 3));
        project.areaItemData.add(QStringLiteral("Ductless Type"), value(rdtString, 0, false, QStringLiteral("Mini-split")));
        project.areaItemData.add(QStringLiteral("Flag"), value(rdtBoolean, 0, true));
        project.areaItemData.add(QStringLiteral("Err"), value(rdtError, 0, false, QStringLiteral("bad")));
        project.existingAreaItemData.add(QStringLiteral("Existing.Width"), value(rdtDouble, 2));
        project.basicFileData.add(QStringLiteral("File.Basic"), value(rdtDouble, 1));
        TLookupTable rates;
        rates.add(QStringLiteral("abc"), QStringLiteral("12.5"));
        // A dual key is a plain key with ## between its parts, so a single table can serve both
        // kinds of lookup. Table names and keys are stored in lower case.
        rates.add(QStringLiteral("a##b"), QStringLiteral("dual"));
        project.programLookupTables.add(QStringLiteral("rates"), std::move(rates));
        TLookupTable dual;
        dual.add(QStringLiteral("boiler##ccf"), QStringLiteral("42"));
        project.programLookupTables.add(QStringLiteral("duct sealing electricity"), std::move(dual));
    }

    // Runs a script's main block; the log lines it produced.
    QStringList run(const QString& body)
    {
        // Only the log starts anew; values and global properties set by earlier runs remain.
        log.clear();
        // Declares x and y for the body, which therefore needs no declarations of its own.
        scripter.SetSourceCode(QStringLiteral("var x, y: Variant;\nbegin\n%1\nend.").arg(body).split(u'\n'));
        scripter.Compile();
        scripter.Execute();
        return log;
    }
    // Returns the message of the exception, or an empty text if the script ran through. The log
    // keeps the lines written up to the failure, so tests can look at both.
    QString runError(const QString& body)
    {
        try {
            run(body);
        } catch (const Exception& e) {
            return e.message();
        }
        return QString();
    }
};

// Reads the literals as UTF-8, which lets the expected lines contain characters beyond ASCII.
QStringList lines(std::initializer_list<const char*> l)
{
    QStringList r;
    for (const char* s : l)
        r << QString::fromUtf8(s);
    return r;
}

} // namespace

TEST(DataAccessor, GetAndSetFollowTheirOrders)
{
    AccessorHost h;
    // Reading looks in the item data before the file data: Width is 3, not 10.
    EXPECT_EQ(h.run(QStringLiteral("VORN.GetProperty('Ductless Type'); VORN.GetProperty('Width');")),
              lines({"VORN.GetProperty('Ductless Type') => string: Mini-split", "VORN.GetProperty('Width') => double: 3"}));
    // Writing goes the other way round and meets the file data first. The 7 lands there, and the
    // next read still gives 3 from the item data.
    EXPECT_EQ(h.run(QStringLiteral("VORN.SetProperty('Width', 7); VORN.GetProperty('Width');")),
              lines({"VORN.SetProperty('Width', '7') => success.", "VORN.GetProperty('Width') => double: 3"}));
    EXPECT_EQ((*h.project.defaultFileData.find(QStringLiteral("Width")))->valueDouble, 7);
    // A script's value changes are no edits of the project.
    EXPECT_FALSE(h.project.isChanged);
    // A true boolean is logged as -1, and an error value shows its own text.
    EXPECT_EQ(h.run(QStringLiteral("VORN.GetProperty('Flag'); VORN.GetProperty('Err');")),
              lines({"VORN.GetProperty('Flag') => boolean: -1", "VORN.GetProperty('Err') => error: bad"}));
}

TEST(DataAccessor, MissingNamesListTheRegisteredProperties)
{
    AccessorHost h;
    // The list walks the file data and then the item data, so Width appears twice. Existing and
    // basic values are missing as long as their switches are off.
    QStringList expected = lines({"Scripter error => Data.GetProperty(), property not found \"Existing.Width\"",
                                  "List of registered properties:", "\"File.ZIP\"", "\"Width\"", "\"Width\"",
                                  "\"Ductless Type\"", "\"Flag\"", "\"Err\""});
    EXPECT_EQ(h.run(QStringLiteral("VORN.GetProperty('Existing.Width');")), expected);
    h.project.showExistingItem = true;
    EXPECT_EQ(h.run(QStringLiteral("VORN.GetProperty('Existing.Width');")),
              lines({"VORN.GetProperty('Existing.Width') => double: 2"}));
    // The switch opens the existing values to reading alone; writing still does not find them.
    EXPECT_EQ(h.run(QStringLiteral("VORN.SetProperty('Existing.Width', 1);")).first(),
              QStringLiteral("Scripter error => Data.SetProperty(), property not found \"Existing.Width\""));
    h.project.importBasicFileData = true;
    EXPECT_TRUE(h.run(QStringLiteral("VORN.GetProperty('nothing');")).contains(QStringLiteral("\"File.Basic\"")));
}

TEST(DataAccessor, SetPropertyConvertsToTheStoredType)
{
    AccessorHost h;
    // The number is stored as text because the entry is a string; the type of the entry stays as
    // it was.
    h.run(QStringLiteral("VORN.SetProperty('File.ZIP', 12345);"));
    EXPECT_EQ((*h.project.defaultFileData.find(QStringLiteral("File.ZIP")))->valueString, QStringLiteral("12345"));
    // A failed conversion is logged and not raised, so the script goes on, and the old value 10 is
    // kept.
    QStringList l = h.run(QStringLiteral("VORN.SetProperty('Width', 'abc');"));
    ASSERT_EQ(l.size(), 1);
    EXPECT_TRUE(l[0].startsWith(QStringLiteral("Scripter error => VORN.SetProperty('Width', 'abc'): ")));
    EXPECT_EQ((*h.project.defaultFileData.find(QStringLiteral("Width")))->valueDouble, 10);
    // Null does not convert and is shown as an empty text. The second call still runs and stores
    // True as -1 in the double.
    l = h.run(QStringLiteral("VORN.SetProperty('Width', Null); VORN.SetProperty('Width', True);"));
    EXPECT_TRUE(l[0].startsWith(QStringLiteral("Scripter error => VORN.SetProperty('Width', ''): ")));
    EXPECT_EQ((*h.project.defaultFileData.find(QStringLiteral("Width")))->valueDouble, -1);
    // For a boolean entry 0 means false. An error entry takes the new value as its text.
    h.run(QStringLiteral("VORN.SetProperty('Flag', 0); VORN.SetProperty('Err', 5);"));
    EXPECT_FALSE((*h.project.areaItemData.find(QStringLiteral("Flag")))->valueBoolean);
    EXPECT_EQ((*h.project.areaItemData.find(QStringLiteral("Err")))->valueError, QStringLiteral("5"));
}

// The project's data-change event (the IDE's property grid follows it):
// once per stored value, with the project, the name and the value as the
// script gave it; nothing for an unknown name or a failed conversion.
TEST(DataAccessor, SetPropertyFiresDataChangedOncePerStoredValue)
{
    const struct {
        const char* script;
        QStringList events;
    } cases[] = {
        {"VORN.SetProperty('Width', '7');", {"Width|7"}},
        {"VORN.SetProperty('Width', '7.50');", {"Width|7.50"}},  // not the stored 7.5
        {"VORN.SetProperty('Flag', 0); VORN.SetProperty('Ductless Type', 'big');",
         {"Flag|0", "Ductless Type|big"}},
        {"VORN.SetProperty('Nothing', 1);", {}},
        {"VORN.SetProperty('Existing.Width', 1);", {}},
        {"VORN.SetProperty('Width', 'abc');", {}},
        {"VORN.GetProperty('Width');", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // A new host for each case, since a value stored by one case would otherwise be there for
        // the next.
        AccessorHost h;
        QStringList events;
        h.project.SetOnDataChanged([&](TObject* sender, const QString& key, const Variant& value) {
            EXPECT_EQ(sender, &h.project);
            events << key + u'|' + VariantToString(value);
        });
        h.run(QString::fromLatin1(c.script));
        EXPECT_EQ(events, c.events);
    }
}

TEST(DataAccessor, LogStringOfValuesAndArrays)
{
    AccessorHost h;
    // Elements of a nested array show their path: [1,0] is element 0 of the array at index 1. Null
    // is written as "null" inside an array and as "IsNull" when passed alone.
    EXPECT_EQ(h.run(QStringLiteral("VORN.LogString([1, [2, Null]]); VORN.LogString(Null);")),
              lines({"VORN.LogString IsArray:", "0: 1", "[1,0]: 2", "[1,1]: null", "VORN.LogString: IsNull"}));
    // Array elements pass through the ANSI code page (a plain value does
    // not): what it lacks shows as "?".
    EXPECT_EQ(h.run(QStringLiteral("x := VarArrayCreate([1, 2], 12); x[1] := '\u00FC\u4E2D\u20AC'; x[2] := 3;"
                                   " VORN.LogString(x); VORN.LogString([x[1], [x[1]]]); VORN.LogString(x[1]);")),
              lines({"VORN.LogString IsArray:", "1: \u00FC?\u20AC", "2: 3", "VORN.LogString IsArray:", "0: \u00FC?\u20AC",
                     "[1,0]: \u00FC?\u20AC", "\u00FC\u4E2D\u20AC"}));
    // Without a log handler the calls have to stay silent and still succeed, even the one with an
    // unknown name.
    h.project.SetOnLog(nullptr);
    EXPECT_TRUE(h.run(QStringLiteral("VORN.GetProperty('none'); VORN.LogString('x');")).isEmpty());
}

TEST(DataAccessor, TableLookups)
{
    AccessorHost h;
    // Table name and key are found whatever their case, while the log shows them as the script
    // wrote them. The result is text, so adding 'z' gives 12.5z and no conversion error.
    EXPECT_EQ(h.run(QStringLiteral("x := VORN.TableLookup('Rates', 'ABC'); VORN.LogString(x + 'z');")),
              lines({"Data.TableLookup('Rates', 'ABC') => 12.5", "12.5z"}));
    // The second call builds the key a##b from 'A' and 'B' and finds it in the ordinary table.
    EXPECT_EQ(h.run(QStringLiteral("VORN.TableLookupDual('duct sealing electricity', 'boiler', 'ccf'); VORN.TableLookupDual('Rates', 'A', 'B');")),
              lines({"VORN.TableLookupDual('duct sealing electricity', 'boiler', 'ccf') => 42",
                     "VORN.TableLookupDual('Rates', 'A', 'B') => dual"}));
    EXPECT_EQ(h.run(QStringLiteral("VORN.TableLookup('None', 'a');")),
              lines({"Scripter error => TableLookup(table, key): table \"None\" not found.", "List of program tables:",
                     "\"rates\"", "\"duct sealing electricity\""}));
    // Separators within the parts are not escaped: 'A#', ## and '#B' join to A####B, which the
    // message shows in the script's case. The keys of the table follow as help.
    EXPECT_EQ(h.run(QStringLiteral("VORN.TableLookupDual('rates', 'A#', '#B');")),
              lines({"Scripter error => TableLookupDual(table, primaryKey, secondaryKey): Lookup key \"A####B\" not found in table \"rates\".",
                     "Key building rule: primaryKey##secondaryKey. All keys are converted to lower case.",
                     "List of keys in this table:", "\"abc\"", "\"a##b\""}));
}

// Number arguments for text parameters (and texts for number parameters)
// convert as a routine's arguments convert, instead of failing the call.
TEST(DataAccessor, ArgumentsConvertToTheDeclaredParameterTypes)
{
    AccessorHost h;
    TLookupTable codes;
    // The keys are the texts the numbers have to turn into: 5 gives "5", and 1 with 2.5 gives
    // "1##2.5".
    codes.add(QStringLiteral("5"), QStringLiteral("five"));
    codes.add(QStringLiteral("1##2.5"), QStringLiteral("pair"));
    h.project.programLookupTables.add(QStringLiteral("codes"), std::move(codes));
    h.project.areaItemData.add(QStringLiteral("7"), value(rdtString, 0, false, QStringLiteral("seven")));
    const struct {
        const char* script;
        QStringList log;
    } cases[] = {
        {"VORN.LogString(VORN.TableLookup('codes', 5));", lines({"Data.TableLookup('codes', '5') => five", "five"})},
        {"VORN.TableLookupDual('codes', 1, 2.5);", lines({"VORN.TableLookupDual('codes', '1', '2.5') => pair"})},
        {"VORN.GetProperty(7);", lines({"VORN.GetProperty('7') => string: seven"})},
        {"VORN.SetProperty(7, 'x'); VORN.GetProperty('7');",
         lines({"VORN.SetProperty('7', 'x') => success.", "VORN.GetProperty('7') => string: x"})},
        {"VORN.SetBackgroundColor('Width', '255');", lines({"VORN.SetBackgroundColor('Width', 255) => success."})},
        {"VORN.LogString(VORN.RegExIsMatch(12345, '^1\\d+5$'));", lines({"True"})},
    };
    // The cases share one host and depend on their order: GetProperty(7) must read "seven" before
    // the next case overwrites it with "x".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // Checked before the log, so that a call that fails shows its message and not just a list
        // of missing lines.
        EXPECT_EQ(h.runError(QString::fromLatin1(c.script)), QString());
        EXPECT_EQ(h.log, c.log);
    }
}

TEST(DataAccessor, BulkOperatorsAndColours)
{
    AccessorHost h;
    // 4278229248 reaches SetBackgroundColor as -16738048; -1 changes nothing.
    EXPECT_EQ(h.run(QStringLiteral("VORN.BulkValidation([['Width', valInRange, 2, 5, 4278229248, -1, valTrue, valFalse],"
                                   " ['Width', valAlways, 0, 0, -1, -1, 0, 0]]);")),
              lines({"BulkValidation start", "VORN.GetProperty('Width') => double: 3", "VORN.SetVisibility('Width', -1) => success.",
                     "VORN.SetBackgroundColor('Width', -16738048) => success.", "BulkValidation end"}));

    // Expected outcome of one operator on one property. A missing property acts as if it lay below
    // each value: less, not equal and not in range hold, while equal, greater and in range do not.
    // A true Flag equals -1 and True but not 1, text can equal a number as for File.ZIP, and text
    // comparison minds the case.
    struct Case {
        const char* property;
        const char* op;
        const char* v;
        bool holds;
    } cases[] = {
        {"Missing", "valLess", "1", true},          {"Missing", "valLessOrEqual", "1", true},
        {"Missing", "valNotInRange", "1", true},    {"Missing", "valNotEqual", "1", true},
        {"Missing", "valIsNullOrEmpty", "1", true}, {"Missing", "valEquals", "1", false},
        {"Missing", "valGreater", "1", false},      {"Missing", "valGreaterOrEqual", "1", false},
        {"Missing", "valInRange", "1", false},      {"Missing", "valIsNotNullOrEmpty", "1", false},
        {"Flag", "valEquals", "-1", true},          {"Flag", "valEquals", "True", true},
        {"Flag", "valEquals", "1", false},          {"File.ZIP", "valEquals", "12345", true},
        {"Ductless Type", "valEquals", "'mini-split'", false},
        {"Width", "valIsNullOrEmpty", "0", false},
    };
    // A message row shows whether its condition holds.
    for (const Case& c : cases) {
        // The fourth item, 100, is the upper bound, which matters to the range operators only. All
        // three texts are filled in by one call of arg.
        QStringList l = h.run(QStringLiteral("VORN.BulkVornMessage([['%1', %2, %3, 100, 'hit']], 'Err');")
                                  .arg(QString::fromLatin1(c.property), QString::fromLatin1(c.op), QString::fromLatin1(c.v)));
        // The message is written to Err only if the condition holds. As run clears the log, a hit
        // of an earlier case cannot be taken for this one.
        EXPECT_EQ(l.contains(QStringLiteral("VORN.SetProperty('Err', 'hit') => success.")), c.holds)
            << c.property << " " << c.op << " " << c.v;
    }

    // Comparing a text with a number it cannot convert to is raised and not logged, so the script
    // stops inside the bulk call and the closing line is missing.
    EXPECT_TRUE(h.runError(QStringLiteral("VORN.BulkValidation([['Ductless Type', valEquals, 5, 0, -1, -1, 0, 0]]);"))
                    .contains(QStringLiteral("Could not convert")));
    EXPECT_FALSE(h.log.contains(QStringLiteral("BulkValidation end")));
    // Malformed data is only logged: a row with seven items instead of eight, then a number in
    // place of the array. Both calls still write their end line.
    EXPECT_EQ(h.run(QStringLiteral("VORN.BulkValidation([['Width', 0, 0, 0, -1, -1, 0]]); VORN.BulkValidation(5);")),
              lines({"BulkValidation start", "Error: BulkValidation data row has invalid item count", "BulkValidation end",
                     "BulkValidation start", "Error: BulkValidation data is not an array", "BulkValidation end"}));
}

TEST(DataAccessor, BulkMessagesStopAtTheFirstMatch)
{
    AccessorHost h;
    // The True in sixth place switches the first row off although its condition would hold. In the
    // second row 3 is greater than 1, so "big" is set and the third row no longer counts.
    QStringList l = h.run(QStringLiteral(
        "VORN.BulkVornMessage([['Width', valAlways, 0, 0, 'skipped', True], ['Width', valGreater, 1, 0, 'big'],"
        " ['Flag', valAlways, 0, 0, 'never']], 'Ductless Type');"));
    EXPECT_EQ(l, lines({"BulkVornMessage start", "VORN.GetProperty('Width') => double: 3",
                        "TDataAccessor.BulkVornMessage: SetProperty \"Ductless Type\" to \"big\"",
                        "VORN.SetProperty('Ductless Type', 'big') => success.", "BulkVornMessage end"}));
    // A message row has five items, or six with the switch; seven are reported and the call goes
    // on to its end.
    EXPECT_EQ(h.run(QStringLiteral("VORN.BulkVornMessage([[1, 2, 3, 4, 5, 6, 7]], 'x');")),
              lines({"BulkVornMessage start", "Error: BulkVornMessage data row has wrong item count", "BulkVornMessage end"}));
}

TEST(DataAccessor, GlobalProperties)
{
    AccessorHost h;
    // Setting looks the name up first, in lower case, which explains the "not found" line before
    // the first addition. The second call finds the entry under another case, changes its value
    // and keeps the name Color.
    EXPECT_EQ(h.run(QStringLiteral("VORN.GlobalPropertySet('Color', 'red'); VORN.GlobalPropertySet('COLOR', 'blue');")),
              lines({"Global Property not found in getter: \"color\"", "Added Global Property Color:red ",
                     "Set Global Property Color:blue "}));
    EXPECT_EQ(h.globalsChanged, 2);
    EXPECT_FALSE(h.project.isChanged);  // a script's changes are no edits of the project
    EXPECT_EQ(h.run(QStringLiteral("VORN.GlobalPropertyGetAsString('X');")),
              lines({"Global Property not found in getter: \"x\"", "Global Property X does not exist"}));
    // A value that does not convert to a number, here Null, is logged and does not stop the
    // script.
    h.run(QStringLiteral("VORN.GlobalPropertySet('b', True); VORN.LogString(VORN.GlobalPropertyGetAsBoolean('B'));"
                         "VORN.GlobalPropertySet('n', Null); VORN.LogString(VORN.GlobalPropertyGetAsNumber('n'));"));
    EXPECT_TRUE(h.log.contains(QStringLiteral("Added Global Property b:True ")));
    EXPECT_TRUE(h.log.contains(QStringLiteral("Global Property n: does not convert to number")));
    EXPECT_EQ(h.run(QStringLiteral("VORN.GlobalPropertyDelete('COLOR'); VORN.GlobalPropertyDeleteAll; VORN.GlobalPropertiesDump;")),
              lines({"List of global properties:"}));
    // Two changes from the first run, two more from setting b and n, one deletion and one deletion
    // of all make six. Reading and dumping raise no event.
    EXPECT_EQ(h.globalsChanged, 6);

    // A list read from a file may hold null entries: every call passes
    // them over.
    h.project.FGlobalScriptProperties.reset(
        GlobalProperties::CreateFromString(QStringLiteral(R"({"items":[null,{"name":"A","value":"1"},null]})")));
    // GlobalPropertyExists logs nothing for a missing name; the "not found" line comes from the
    // following set. After b is added and deleted again, only A is left.
    EXPECT_EQ(h.run(QStringLiteral("VORN.GlobalPropertiesDump; VORN.LogString(VORN.GlobalPropertyExists('b'));"
                                   " VORN.GlobalPropertySet('b', 2); VORN.LogString(VORN.GlobalPropertyGetAsNumber('A'));"
                                   " VORN.GlobalPropertyDelete('B'); VORN.GlobalPropertiesDump;")),
              lines({"List of global properties:", "A : 1", "False", "Global Property not found in getter: \"b\"",
                     "Added Global Property b:2 ", "1", "List of global properties:", "A : 1"}));
}

TEST(DataAccessor, LogTextsKeepPercentSignsOfNames)
{
    // Names and messages that hold "%1" or "%2" appear in the log as they
    // are: every text is filled in one pass.
    AccessorHost h;
    // If the log text were filled step by step, the "%2" inside "Load %2 share" would be taken for
    // the next placeholder and replaced by the colour.
    for (const char* key : {"Load %2 share", "%1%2", "100% %3"}) {
        h.project.areaItemData.add(QString::fromLatin1(key), value(rdtDouble, 1));
        const QString name = QString::fromLatin1(key);
        // A single arg replaces each %1 of the template at once and does not look into the
        // inserted name, so the script holds the name unchanged, even "%1%2".
        EXPECT_EQ(h.run(QStringLiteral("VORN.SetBackgroundColor('%1', -16738048); VORN.SetVisibility('%1', True);")
                            .arg(name)),
                  QStringList({QStringLiteral("VORN.SetBackgroundColor('%1', -16738048) => success.").arg(name),
                               QStringLiteral("VORN.SetVisibility('%1', -1) => success.").arg(name)}));
        // The message of a failed conversion quotes the text, which must come through unchanged as
        // well.
        EXPECT_TRUE(h.runError(QStringLiteral("x := StrToInt('%1');").arg(name)).contains(name)) << key;
    }
}

TEST(DataAccessor, SearchesOverItemsAndAreas)
{
    AccessorHost h;
    const QUuid a(QStringLiteral("{00000000-0000-0000-0000-00000000000A}"));
    const QUuid b(QStringLiteral("{00000000-0000-0000-0000-00000000000B}"));
    // Both items are of class Window but only b has an Area, so a search over the class meets one
    // item without the property and one with it.
    for (const QUuid& id : {a, b}) {
        TResultMap item;
        item.add(QStringLiteral("Internal.ClassIdentifier"), value(rdtString, 0, false, QStringLiteral("Window")));
        if (id == b)
            item.add(QStringLiteral("Area"), value(rdtDouble, 12));
        h.project.areaItemsData.add(id, std::move(item));
    }
    // The search passes item a first and logs that it does not match, then finds b and reads its
    // Area.
    EXPECT_EQ(h.run(QStringLiteral("VORN.GetPropertyGlobal('Window', '{00000000-0000-0000-0000-00000000000B}', 'Area');")),
              lines({"VORN.GetPropertyGlobal: id {00000000-0000-0000-0000-00000000000B} not found in classidentifer Window",
                     "VORN.GetProperty('Area') => double: 12",
                     "VORN.GetPropertyGlobal(Window, {00000000-0000-0000-0000-00000000000B}, Area) => 12"}));
    // Class names are compared with their case here, unlike table names: 'window' does not find
    // Window.
    EXPECT_EQ(h.run(QStringLiteral("VORN.GetPropertyGlobal('window', 'x', 'Area');")),
              lines({"VORNGetPropertyGlobal: classidentifer window not found"}));
    // An item without the property is logged and skipped, so the result is an array with the
    // single value 12 and no gap for a.
    EXPECT_EQ(h.run(QStringLiteral("x := VORN.SearchGlobal('Window', 'Area', True); VORN.LogString(x);")),
              lines({"VORN.SearchGlobal(Window, Area, -1)", "SearchGlobal: property Area is not in the classidentifer Window",
                     "VORN.GetProperty('Area') => double: 12", "VORN.LogString IsArray:", "0: 12"}));
    // Asks for no property, so both items are in the result.
    EXPECT_EQ(h.run(QStringLiteral("VORN.LogString(VORN.SearchGlobalExistingItemIDS('Window'));")),
              lines({"VORN.SearchGlobalExistingItemIDS(Window)", "VORN.LogString IsArray:",
                     "0: {00000000-0000-0000-0000-00000000000A}", "1: {00000000-0000-0000-0000-00000000000B}"}));
}

TEST(DataAccessor, PagesAppCallsAndBulkResults)
{
    AccessorHost h;
    // The 5 is no string, so it is logged and dropped. Each remaining piece is followed by a line
    // break of its own, the last one too.
    h.run(QStringLiteral("VORN.SetAuditStepHTMLTextArray(['<p>', 5, 'w', '</p>']); VORN.OpenInfo;"));
    EXPECT_EQ(h.project.FAuditScriptHTML, QStringLiteral("<p>\r\nw\r\n</p>\r\n"));
    EXPECT_TRUE(h.project.FAuditScriptOpenInfo);
    EXPECT_TRUE(h.log.contains(QStringLiteral("VORN.SetAuditStepHTMLTextArray: data row is not a string")));
    // Calls meant for the app only leave a log line with their arguments. GetDocumentNames gives
    // back an empty variant, which LogString reports as IsEmpty, not as IsNull.
    EXPECT_EQ(h.run(QStringLiteral("VORN.OpenInspectionRating('m', 't', 'a'); VORN.LogString(VORN.GetDocumentNames);")),
              lines({"VORN.OpenInspectionRating -> function was called. No execution in IDE. Parameters were: measureID: m, transformationID: t, areaID: a",
                     "VORN.GetDocumentNames -> function was called. The IDE does not return values. Not yet implemented",
                     "VORN.LogString: IsEmpty"}));
    QStringList l = h.run(QStringLiteral("x := VORN.GetPDFAnnotationObject('d', 'CheckMark'); VORN.LogString(x.annotationIndex);"));
    EXPECT_EQ(l.last(), QStringLiteral("2"));
    l = h.run(QStringLiteral("VORN.LogTDataAccessorBulkResult(VORN.RetrieveGlobalPropertiesRecommendedAndExistingBulk('c', Null, False, ''));"));
    EXPECT_EQ(l.first(), QStringLiteral("VORN.LogTDataAccessorBulkResult-> Start"));
    EXPECT_EQ(l[1], QStringLiteral("Item Count: 3"));
    EXPECT_EQ(l.last(), QStringLiteral("VORN.LogTDataAccessorBulkResult-> End"));
    // Each row logs its existing values, so the last such heading belongs to the third row, and
    // the three lines after it are its array.
    int row3 = static_cast<int>(l.lastIndexOf(QStringLiteral("existingValues->")));
    EXPECT_EQ(l.mid(row3 + 1, 3), lines({"VORN.LogString IsArray:", "0: Null", "1: existing"}));
    // the result's rows and their fields are read by the script itself
    EXPECT_EQ(h.run(QStringLiteral("x := VORN.RetrieveGlobalPropertiesRecommendedAndExistingBulk('c', Null, False, '');"
                                   "VORN.LogString(x.items.Count); VORN.LogString(x.items.Items[2].hasExisting);"
                                   "VORN.LogString(x.items.Items[2].existingCount); VORN.LogString(x.items.Items[0].areaID);")),
              lines({"3", "True", "2", "1234"}));
    // The groups are put back in reverse order, which turns 2023-07-10 into 10.07.2023. The
    // doubled backslashes are for C++; the script sees single ones.
    EXPECT_EQ(h.run(QStringLiteral("VORN.LogString(VORN.RegExReplace('2023-07-10', '(\\d+)-(\\d+)-(\\d+)', '$3.$2.$1'));")),
              lines({"10.07.2023"}));
    // The entries come from AddSamples in the host's constructor; they are also counted from 0, so
    // index 1 is the second.
    EXPECT_EQ(h.run(QStringLiteral("VORN.LogString(Utilities.items.Count); VORN.LogString(Utilities.items[1].FuelType);")),
              lines({"5", "Gas"}));
}

// The accessor is a member of the host, so a script that freed it would leave the host with a dead
// object. Freeing, creating and passing a number where an object is expected must all raise an
// error.
TEST(DataAccessor, ScriptsCannotCreateOrFreeTheAccessor)
{
    AccessorHost h;
    EXPECT_FALSE(h.runError(QStringLiteral("VORN.Free;")).isEmpty());
    EXPECT_FALSE(h.runError(QStringLiteral("x := TDataAccessor.Create;")).isEmpty());
    EXPECT_FALSE(h.runError(QStringLiteral("VORN.GetPDFAnnotationObject('d', 'text').Free;")).isEmpty());
    EXPECT_FALSE(h.runError(QStringLiteral("VORN.LogTDataAccessorBulkResult(12345);")).isEmpty());
    // After four failed scripts the same scripter and accessor still have to answer as before.
    EXPECT_EQ(h.run(QStringLiteral("VORN.GetProperty('Width');")), lines({"VORN.GetProperty('Width') => double: 3"}));
}
