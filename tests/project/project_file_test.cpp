/*
 * Checks how a project is written to its file, read back and protected when either goes wrong.
 * Most tests fill a TProject, save it, load the file into a second project and compare members, or
 * save again and compare bytes, which also catches changes in order or number format. Others write
 * bytes by hand to try encodings, block edges and malformed text, and expect a failed load to
 * leave the project untouched. The last group covers failed writes, duplicate keys, values shared
 * between maps and the registry of live objects.
 */
#include "domain/models/global_properties.h"
#include "platform/json/json_model.h"
#include "platform/rtl/exceptions.h"
#include "project/project.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <limits>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The whole text of a new project, with the members in the order they are written.
// globalProperties is itself a JSON text held in a string, so its quotes appear escaped, and the
// raw literal keeps those backslashes. The member programTables belongs to programLookupTables in
// the class.
const char* const EmptyProject =
    R"({"defaultFileData":{"ownsObjects":true,"listHelper":[]},"basicFileData":{"ownsObjects":true,"listHelper":[]},)"
    R"("completeFileData":{"ownsObjects":true,"listHelper":[]},"areaData":{"ownsObjects":true,"listHelper":[]},)"
    R"("areaItemData":{"ownsObjects":true,"listHelper":[]},"existingAreaItemData":{"ownsObjects":true,"listHelper":[]},)"
    R"("areasData":{"ownsObjects":true,"listHelper":[]},"areaItemsData":{"ownsObjects":true,"listHelper":[]},)"
    R"("existingAreaItemsData":{"ownsObjects":true,"listHelper":[]},"programTables":{"ownsObjects":true,"listHelper":[]},)"
    R"("valueLists":{"ownsObjects":true,"listHelper":[]},"clientCompanyName":"","buildingType":"",)"
    R"("selectedProgramName":"","comment":"","importBasicFileData":false,"importCompleteFileData":false,)"
    R"("isJSONResult":false,"evaluateOnAddToArea":false,"evaluateOnItemInfoButton":false,)"
    R"("evaluateOnItemInfoClose":false,"evaluateOnItemInfoOpen":false,"evaluateOnProposalCalculation":false,)"
    R"("evaluateOnItemInfoPropertyChange":false,"evaluateOnIsCompleteQuery":false,"evaluateOnBeforeItemDeleting":false,)"
    R"("showExistingItem":false,"currentScript":"","evaluateOnFTSiteAssessmentData":false,"evaluateOnFTProposalData":false,)"
    R"("evaluateOnFTInstallationData":false,"evaluateOnFTVerificationData":false,)"
    R"("evaluateOnFTSiteAssessmentDataNoTransformations":false,"evaluateOnFTInstallationDataNoTransformations":false,)"
    R"("evaluateOnFTVerificationDataNoTransformations":false,"evaluateOnFTCallbackNoTransformations":false,)"
    R"("globalProperties":"{\"items\":[]}"})";

// Leaves valueError at its default. The shared pointer it returns may be put into several maps,
// which then refer to one value.
TResultPtr result(TResultDatatype type, double d, bool b, const QString& s)
{
    auto r = std::make_shared<TResult>();
    r->dataType = type;
    r->valueDouble = d;
    r->valueBoolean = b;
    r->valueString = s;
    return r;
}

// A file that cannot be opened gives an empty array, so a comparison with real content fails in
// the caller.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// A fixed key, so that its text in the file, upper case and in braces, can be compared literally.
const QUuid AreaId(QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"));

// Puts something into several kinds of container: plain maps, a map of maps, a lookup table, a
// value list and the global properties. Later tests rely on the counts made here, two entries in
// defaultFileData and one global property.
void fill(TProject& p)
{
    p.clientCompanyName = QStringLiteral("ACME");
    p.showExistingItem = true;
    p.currentScript = QStringLiteral("begin\r\n  VORN.LogString('\u00FC\u00B0');\r\nend.");
    p.defaultFileData.add(QStringLiteral("File.ZIP"), result(rdtString, 0, false, QStringLiteral("12345")));
    // The sum is 0.30000000000000004 as a double. The file holds 15 digits for it, so it is
    // written as 0.3 and comes back as exactly 0.3.
    p.defaultFileData.add(QStringLiteral("File.Sum"), result(rdtDouble, 0.1 + 0.2, false, QString()));
    auto flag = result(rdtBoolean, 0, true, QString());
    p.areaItemData.add(QStringLiteral("Ductless"), flag);
    TResultMap inner;
    inner.add(QStringLiteral("Area.Name"), result(rdtString, 0, false, QStringLiteral("Basement")));
    p.areasData.add(AreaId, std::move(inner));
    TLookupTable dual;
    dual.add(QStringLiteral("boiler##ccf"), QStringLiteral("42"));
    p.programLookupTables.add(QStringLiteral("duct sealing electricity"), std::move(dual));
    auto list = std::make_unique<TProjectProgramValueList>();
    list->name = QStringLiteral("Fuel");
    list->values = {QStringLiteral("Gas"), QStringLiteral("Oil")};
    p.valueLists.push_back(std::move(list));
    auto* g = new GlobalProperty;
    g->name = QStringLiteral("Color");
    g->value = QStringLiteral("red");
    p.FGlobalScriptProperties->items.push_back(g);
}

} // namespace

TEST(ProjectFile, EmptyProjectGolden)
{
    TProject p;
    EXPECT_EQ(p.ToProjectFileText(), QString::fromLatin1(EmptyProject));
}

TEST(ProjectFile, ValuesGoldenAndByteStableRoundTrip)
{
    TProject p;
    fill(p);
    QString text = p.ToProjectFileText();
    // The parts are looked for one by one, so a mismatch names the piece that differs. The last
    // one ends with the closing brace of the project, which fixes globalProperties as the final
    // member.
    for (const char* part : {
             R"("defaultFileData":{"ownsObjects":true,"listHelper":[{"key":"File.ZIP","value":{"dataType":"rdtString","valueDouble":0,"valueBoolean":false,"valueString":"12345","valueError":""}},)",
             R"({"key":"File.Sum","value":{"dataType":"rdtDouble","valueDouble":0.3,)",
             R"("areaItemData":{"ownsObjects":true,"listHelper":[{"key":"Ductless","value":{"dataType":"rdtBoolean","valueDouble":0,"valueBoolean":true,"valueString":"","valueError":""}}]})",
             R"("areasData":{"ownsObjects":true,"listHelper":[{"key":"{6F9619FF-8B86-D011-B42D-00C04FC964FF}","value":{"ownsObjects":true,"listHelper":[{"key":"Area.Name",)",
             R"("programTables":{"ownsObjects":true,"listHelper":[{"key":"duct sealing electricity","value":{"ownsObjects":true,"listHelper":[{"key":"boiler##ccf","value":"42"}]}}]})",
             R"("valueLists":{"ownsObjects":true,"listHelper":[{"name":"Fuel","values":["Gas","Oil"]}]})",
             R"("currentScript":"begin\r\n  VORN.LogString('\u00FC\u00B0');\r\nend.")",
             R"("globalProperties":"{\"items\":[{\"name\":\"Color\",\"value\":\"red\"}]}"})"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(part))) << part;

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("a.vornproj"));
    // Set by hand so that the save can be seen to clear it. The same is done with q before its
    // load.
    p.isChanged = true;
    p.SaveToDiskFile(path);
    EXPECT_FALSE(p.isChanged);
    EXPECT_EQ(readBytes(path), text.toUtf8());

    TProject q;
    q.isChanged = true;
    q.LoadFromDiskFile(path);
    EXPECT_EQ(q.fileName, path);
    EXPECT_FALSE(q.isChanged);
    EXPECT_EQ(q.currentScript, p.currentScript);
    EXPECT_TRUE(q.showExistingItem);
    ASSERT_TRUE(q.defaultFileData.find(QStringLiteral("File.Sum")));
    // The value is 0.3 here, while p still holds the longer sum. Both are written alike, which is
    // why the second file can match the first byte for byte.
    EXPECT_EQ((*q.defaultFileData.find(QStringLiteral("File.Sum")))->valueDouble, 0.3);
    EXPECT_EQ(q.FGlobalScriptProperties->items.size(), 1u);
    QString path2 = dir.filePath(QStringLiteral("b.vornproj"));
    q.SaveToDiskFile(path2);
    EXPECT_EQ(readBytes(path2), readBytes(path));
}

TEST(ProjectFile, BadLoadsLeaveTheProjectAsItWas)
{
    QTemporaryDir dir;
    QString good = dir.filePath(QStringLiteral("good.vornproj"));
    TProject p;
    fill(p);
    p.SaveToDiskFile(good);
    const QByteArray goodBytes = readBytes(good);
    const QString goodText = QString::fromUtf8(goodBytes);
    // Loading gives p the file name that the loop checks. The changed flag is then set so that a
    // failed load clearing it would be noticed.
    p.LoadFromDiskFile(good);
    p.isChanged = true;

    // If the text to be replaced were absent, the bytes would stay good, the load would succeed
    // and the case would fail, so a stale pattern does not pass unnoticed.
    auto replaced = [&](const char* from, const char* to) {
        QString t = goodText;
        t.replace(QString::fromLatin1(from), QString::fromLatin1(to));
        return t.toUtf8();
    };
    // The cases break the file at different depths: the text as a whole, its root, one member, and
    // keys inside the lists. The repeated key is made by renaming File.Sum to File.ZIP, so the map
    // meets the same key twice.
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"truncated", goodBytes.left(goodBytes.size() / 2)},
        {"array", "[1,2]"},
        {"wrong member type", replaced(R"("comment":"")", R"("comment":5)")},
        {"repeated key", replaced(R"({"key":"File.Sum")", R"({"key":"File.ZIP")")},
        {"unbraced GUID", replaced("{6F9619FF-8B86-D011-B42D-00C04FC964FF}", "6F9619FF-8B86-D011-B42D-00C04FC964FF")},
        {"equal GUID keys",
         replaced(R"("areaItemsData":{"ownsObjects":true,"listHelper":[]})",
                  R"("areaItemsData":{"ownsObjects":true,"listHelper":[{"key":"{00000000-0000-0000-0000-000000000001}","value":null},{"key":"{00000000-0000-0000-0000-000000000001}","value":null}]})")},
    };
    for (const Case& c : cases) {
        QString bad = dir.filePath(QStringLiteral("bad.vornproj"));
        writeBytes(bad, c.bytes);
        EXPECT_ANY_THROW(p.LoadFromDiskFile(bad)) << c.name;
        EXPECT_EQ(p.fileName, good) << c.name;
        EXPECT_TRUE(p.isChanged) << c.name;
        EXPECT_EQ(p.defaultFileData.size(), 2) << c.name;
        EXPECT_EQ(p.FGlobalScriptProperties->items.size(), 1u) << c.name;
        // Saving p and comparing the bytes covers whatever the file holds, beyond the few members
        // checked above. A single value left over from the bad file would show here.
        p.SaveToDiskFile(good);
        EXPECT_EQ(readBytes(good), goodBytes) << c.name;
        // The save has just cleared the flag, and the next case needs it set again.
        p.isChanged = true;
    }
}

TEST(ProjectFile, EmptyFileAndEncodings)
{
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("e.vornproj"));
    writeBytes(path, "");
    TProject p;
    fill(p);
    // The answer says the file held no project; the texts, flags and
    // script stay until the caller empties them.
    EXPECT_FALSE(p.LoadFromDiskFile(path));
    // An empty file still becomes the current one: its name is taken and the maps and global
    // properties are emptied, although the load returns false.
    EXPECT_EQ(p.fileName, path);
    EXPECT_TRUE(p.defaultFileData.isEmpty());
    EXPECT_TRUE(p.FGlobalScriptProperties->items.empty());
    EXPECT_EQ(p.clientCompanyName, QStringLiteral("ACME"));
    p.ClearTextsFlagsAndScript();
    p.fileName.clear();
    // With the remaining texts, flags and script cleared, the project writes the same text as a
    // new one, so nothing from fill is left in what gets saved.
    EXPECT_EQ(p.ToProjectFileText(), TProject().ToProjectFileText());

    // Raw UTF-8 without a mark is read in the ANSI code page.
    writeBytes(path, "{\"comment\":\"\xC3\xBC\"}");
    EXPECT_TRUE(p.LoadFromDiskFile(path));
    EXPECT_EQ(p.comment, QStringLiteral("\u00C3\u00BC"));
    // The same two bytes C3 BC now make one character, because the mark selects UTF-8. Without it
    // they were two.
    writeBytes(path, "\xEF\xBB\xBF{\"comment\":\"\xC3\xBC\"}");
    p.LoadFromDiskFile(path);
    EXPECT_EQ(p.comment, QStringLiteral("\u00FC"));
}

// Each of the 20 option flags and the four texts, set alone, comes back
// alone: every one is stored and read under its own member.
TEST(ProjectFile, EachFlagAndTextRoundTripsAlone)
{
    bool TProject::* const flags[] = {
        &TProject::importBasicFileData, &TProject::importCompleteFileData, &TProject::isJSONResult,
        &TProject::evaluateOnAddToArea, &TProject::evaluateOnItemInfoButton, &TProject::evaluateOnItemInfoClose,
        &TProject::evaluateOnItemInfoOpen, &TProject::evaluateOnProposalCalculation,
        &TProject::evaluateOnItemInfoPropertyChange, &TProject::showExistingItem,
        &TProject::evaluateOnBeforeItemDeleting, &TProject::evaluateOnIsCompleteQuery,
        &TProject::evaluateOnFTSiteAssessmentData, &TProject::evaluateOnFTProposalData,
        &TProject::evaluateOnFTInstallationData, &TProject::evaluateOnFTVerificationData,
        &TProject::evaluateOnFTSiteAssessmentDataNoTransformations,
        &TProject::evaluateOnFTInstallationDataNoTransformations,
        &TProject::evaluateOnFTVerificationDataNoTransformations, &TProject::evaluateOnFTCallbackNoTransformations};
    // Five texts are tested, the script among them, which with the 20 flags makes 25 passes.
    QString TProject::* const texts[] = {&TProject::clientCompanyName, &TProject::buildingType,
                                         &TProject::selectedProgramName, &TProject::comment, &TProject::currentScript};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.vornproj"));
    // One index runs over both arrays: 0 to 19 pick a flag, 20 to 24 a text. On pass 22 the text
    // at 22 - 20 = 2, selectedProgramName, is set and everything else has to come back unset.
    for (size_t i = 0; i < std::size(flags) + std::size(texts); ++i) {
        SCOPED_TRACE(i);
        TProject p;
        if (i < std::size(flags))
            p.*flags[i] = true;
        else
            p.*texts[i - std::size(flags)] = QStringLiteral("t");
        p.SaveToDiskFile(path);
        TProject q;
        q.LoadFromDiskFile(path);
        for (size_t j = 0; j < std::size(flags); ++j)
            EXPECT_EQ(q.*flags[j], j == i) << j;
        // QString() is null, but Qt compares it equal to an empty text, so this check does not
        // tell the two apart.
        for (size_t j = 0; j < std::size(texts); ++j)
            EXPECT_EQ(q.*texts[j], j + std::size(flags) == i ? QStringLiteral("t") : QString()) << j;
    }
}

// Values at the edges of what the file holds: each is saved, loaded and
// saved again to the same bytes. A number that is not finite has no JSON
// form: it is saved as null with a warning in the log (the rest of the
// project with it) and reads back as NaN.
TEST(ProjectFile, EdgeValuesReadBackAndSaveAgainToTheSameBytes)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Doubles are normally written with 15 digits. For the largest double that would round up to
    // 1.79769313486232E308, which is beyond the range, so it gets 17 digits, while
    // 1.79769313486231E308 keeps its 15. Lone surrogates have no UTF-8 form and survive because
    // they are written as escapes.
    const struct {
        const char* name;
        TResultPtr value;
        const char* text;      // what the file holds for it
        const char* warning;   // the log line ("" for none)
    } cases[] = {
        {"MaxDouble", result(rdtDouble, std::numeric_limits<double>::max(), false, QString()),
         R"("valueDouble":1.7976931348623157E308,)", ""},
        {"-MaxDouble", result(rdtDouble, -std::numeric_limits<double>::max(), false, QString()),
         R"("valueDouble":-1.7976931348623157E308,)", ""},
        {"15 digits below MaxDouble", result(rdtDouble, 1.79769313486231E308, false, QString()),
         R"("valueDouble":1.79769313486231E308,)", ""},
        {"smallest denormal", result(rdtDouble, std::numeric_limits<double>::denorm_min(), false, QString()),
         R"("valueDouble":4.94065645841247E-324,)", ""},
        {"lone high surrogate", result(rdtString, 0, false, QString(QChar(0xD800)) + u'x'),
         R"("valueString":"\uD800x",)", ""},
        {"lone low surrogate", result(rdtString, 0, false, u'x' + QString(QChar(0xDC00))),
         R"("valueString":"x\uDC00",)", ""},
        {"U+FFFF and surrogates in the wrong order", result(rdtString, 0, false, QString::fromUtf16(u"\xFFFF\xDC00\xD800")),
         R"("valueString":"\uFFFF\uDC00\uD800",)", ""},
        {"NaN", result(rdtDouble, nan, false, QString()), R"("valueDouble":null,)",
         "Warning: the value of File.X (NAN) is not a finite number; it is saved as null"},
        {"Inf", result(rdtDouble, inf, false, QString()), R"("valueDouble":null,)",
         "Warning: the value of File.X (INF) is not a finite number; it is saved as null"},
        {"-Inf", result(rdtDouble, -inf, false, QString()), R"("valueDouble":null,)",
         "Warning: the value of File.X (-INF) is not a finite number; it is saved as null"},
    };
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.vornproj"));
    const QString second = dir.filePath(QStringLiteral("second.vornproj"));
    for (const auto& c : cases) {
        // Declared before p because the log handler refers to it, so it outlives the project that
        // calls the handler.
        QStringList log;
        TProject p;
        p.SetOnLog([&](TObject*, const QString& line) { log << line; });
        // Stands for the rest of the project: it has to come through even when the value beside it
        // is saved as null.
        p.currentScript = QStringLiteral("begin end.");
        p.defaultFileData.add(QStringLiteral("File.X"), c.value);
        p.SaveToDiskFile(first);
        const QByteArray saved = readBytes(first);
        EXPECT_TRUE(saved.contains(c.text)) << c.name << ": " << saved.toStdString();
        // An empty warning text means an empty log is expected, so a warning about a finite value
        // fails as well.
        EXPECT_EQ(log, *c.warning ? QStringList{QString::fromLatin1(c.warning)} : QStringList()) << c.name;

        TProject q;
        ASSERT_NO_THROW(q.LoadFromDiskFile(first)) << c.name;
        EXPECT_EQ(q.currentScript, QStringLiteral("begin end.")) << c.name;
        ASSERT_TRUE(q.defaultFileData.find(QStringLiteral("File.X"))) << c.name;
        // find gives a pointer to the shared pointer in the map, hence the two dereferences. The
        // assertion above guards them.
        const TResult& back = **q.defaultFileData.find(QStringLiteral("File.X"));
        // NaN is unequal to itself and needs isnan. The infinities come here too, since null does
        // not keep which of them was saved.
        if (std::isfinite(c.value->valueDouble))
            EXPECT_EQ(back.valueDouble, c.value->valueDouble) << c.name;
        else
            EXPECT_TRUE(std::isnan(back.valueDouble)) << c.name;
        EXPECT_EQ(back.valueString, c.value->valueString) << c.name;
        q.SaveToDiskFile(second);
        EXPECT_EQ(readBytes(second), saved) << c.name;
    }
}

// A save that the disk refuses (here a file-size limit, as a full disk
// would) reports the system's own reason and leaves the old file as it was:
// a project written at once at its end, and one large enough to go out a
// block at a time, whose later blocks come after the failed one.
TEST(ProjectFile, AFailedWriteReportsItsCauseAndKeepsTheOldFile)
{
    // Both sizes exceed the 16 KiB limit set below, and the comment is ASCII, so its characters
    // count as bytes. The first size is for the single write at the end, the second for the
    // writing by blocks.
    for (const qsizetype commentSize : {qsizetype(64 * 1024), qsizetype(3 * 1024 * 1024)}) {
        SCOPED_TRACE(commentSize);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kept.vornproj"));
        TProject p;
        fill(p);
        p.SaveToDiskFile(path);
        const QByteArray old = readBytes(path);
        p.comment = QString(commentSize, u'x');

        // The save runs in a child process because the limit binds the whole process, and the hard
        // limit lowered there could not be raised again without privileges. The pipe brings the
        // error text back to the parent, where the checks are made.
        int channel[2];
        ASSERT_EQ(pipe(channel), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Ignoring the signal turns the refused write into the error EFBIG. Otherwise the
            // child would be killed before it could report. The limit applies to files and not to
            // the pipe.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{16 * 1024, 16 * 1024};
            setrlimit(RLIMIT_FSIZE, &limit);
            // This is what the parent reads if the save meets no error, and it does not match the
            // expected message.
            QByteArray message = "saved";
            try {
                p.SaveToDiskFile(path);
            } catch (const Exception& e) {
                message = e.message().toUtf8();
            }
            [[maybe_unused]] const ssize_t n = write(channel[1], message.constData(), size_t(message.size()));
            // Leaves without running destructors. A normal return would let the child's copy of
            // the temporary directory delete the files that the parent still has to check.
            _exit(0);
        }
        // The parent has to close its own writing end, or the read loop below would wait forever
        // for the end of the data.
        close(channel[1]);
        QByteArray message;
        char buffer[512];
        // The data ends when the child exits and its end of the pipe closes. Reading comes before
        // waitpid so that the child cannot block on a full pipe while the parent waits for it.
        for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
            message.append(buffer, n);
        close(channel[0]);
        int status = 0;
        waitpid(child, &status, 0);
        // The reason is built from strerror, so the comparison holds in whatever language the
        // system reports it.
        EXPECT_EQ(QString::fromUtf8(message),
                  QStringLiteral("Cannot write file \"%1\". %2").arg(path, QString::fromLocal8Bit(strerror(EFBIG))));
        EXPECT_EQ(readBytes(path), old);
        // The old file has to be alone in the directory, so a partly written file left behind by
        // the failed save also fails the test.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.vornproj")});
    }
}

TEST(ProjectModel, DuplicateKeysShowTheMessageAndKeepTheFirstValue)
{
    QStringList shown;
    // The handler catches the message in a list. It refers to a local variable, so it is taken off
    // again below before the test ends.
    projectui::SetMessageHandler([&](const QString& t) { shown << t; });
    TProject p;
    p.identifierForDuplicatesNotAllowedException = QStringLiteral("Area");
    TResultMap map;
    p.AddKeyValue(map, QStringLiteral("Area.Name"), result(rdtString, 0, false, QStringLiteral("a")), rdtString);
    // The second call with the same key returns normally: the conflict ends in the message, and
    // the value b is dropped. The text in the message after "in" is the identifier set above.
    p.AddKeyValue(map, QStringLiteral("Area.Name"), result(rdtString, 0, false, QStringLiteral("b")), rdtString);
    projectui::SetMessageHandler(nullptr);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Duplicates not allowed for property Area.Name in Area")});
    EXPECT_EQ((*map.find(QStringLiteral("Area.Name")))->valueString, QStringLiteral("a"));
}

TEST(ProjectModel, SharedValuesShowThroughEveryMap)
{
    TProject p;
    auto v = result(rdtDouble, 1, false, QString());
    TResultMap item;
    item.add(QStringLiteral("Width"), v);
    // The map is copied here, but the copy holds the same shared pointer. That is why setting 7
    // through areaItemData shows in areaItemsData, and code that wants an independent value has to
    // make a new TResult.
    p.areaItemsData.add(AreaId, item);
    p.areaItemData.add(QStringLiteral("Width"), v);
    (*p.areaItemData.find(QStringLiteral("Width")))->valueDouble = 7;
    EXPECT_EQ((*p.areaItemsData.find(AreaId)->find(QStringLiteral("Width")))->valueDouble, 7);
    // Clearing one map gives up its reference, and the value lives on through the others.
    p.areaItemData.clear();
    EXPECT_EQ(v->valueDouble, 7);
}

// The file is read a block at a time: texts and values that cross the
// blocks' edges, a UTF-8 mark with characters of several bytes on an edge,
// a UTF-16 file, and a large project all read back as they were written.
TEST(ProjectFile, LargeFilesReadAcrossBlocksInEveryEncoding)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.vornproj"));
    TProject p;
    fill(p);
    // 3 MB of script with characters beyond ASCII and escapes all along.
    QString script;
    for (int i = 0; script.size() < 3 * 1024 * 1024; ++i)
        script += QStringLiteral("WriteLn('%1 \u00FC\u20AC \"q\" \\ /');\r\n").arg(i);
    p.currentScript = script;
    // Gives 60,000 values. The type goes round the first three kinds, and k / 7.0 yields doubles
    // with more digits than the file keeps, so they are rounded on the first save and stay the
    // same on the second.
    for (int n = 0; n < 3000; ++n) {
        TResultMap item;
        for (int k = 0; k < 20; ++k)
            item.add(QStringLiteral("Key %1").arg(k),
                     result(TResultDatatype(k % 3), n + k / 7.0, k % 2, QStringLiteral("Value %1/%2").arg(n).arg(k)));
        // The keys are random, so equal bytes after the second save mean that loading kept the
        // order of the entries.
        p.areaItemsData.add(QUuid::createUuid(), std::move(item));
    }
    p.SaveToDiskFile(path);
    const QByteArray saved = readBytes(path);
    // Makes sure that the file spans several blocks of 1 MiB. A smaller one would leave the edges
    // untested.
    ASSERT_GT(saved.size(), 6 * 1024 * 1024);

    TProject q;
    q.LoadFromDiskFile(path);
    // Compared inside EXPECT_TRUE so that a failure does not print megabytes of script.
    EXPECT_TRUE(q.currentScript == script);
    ASSERT_EQ(q.areaItemsData.size(), 3000);
    const QString again = dir.filePath(QStringLiteral("again.vornproj"));
    q.SaveToDiskFile(again);
    EXPECT_EQ(readBytes(again), saved);

    // Raw UTF-8 after a mark, a two-byte character split by the first
    // block's edge (1 MiB into the file); without the mark the same bytes
    // read in the ANSI code page.
    const int edge = 1024 * 1024;
    QByteArray raw = "\xEF\xBB\xBF{\"comment\":\"";
    // Leaves one byte before the edge. The mark and the opening text take 3 + 12 = 15 bytes, so
    // there are 1048576 - 15 - 1 = 1048560 letters. C3 then sits at offset 1048575, the last of
    // the first block, and BC opens the second.
    const qsizetype xs = edge - raw.size() - 1;
    raw += QByteArray(xs, 'x');
    raw += "\xC3\xBC\"}";
    writeBytes(path, raw);
    q.LoadFromDiskFile(path);
    EXPECT_EQ(q.comment.size(), xs + 1);
    EXPECT_EQ(q.comment.right(2), QStringLiteral("x\u00FC"));
    // Dropping the three bytes of the mark leaves two characters in place of one, hence xs + 2
    // where it was xs + 1.
    writeBytes(path, raw.mid(3));
    q.LoadFromDiskFile(path);
    EXPECT_EQ(q.comment.size(), xs + 2);
    EXPECT_EQ(q.comment.right(2), QStringLiteral("\u00C3\u00BC"));

    // UTF-16 with its mark, little- and big-endian.
    const QString text = QStringLiteral("{\"comment\":\"\u00FC\u20AC\",\"areaItemData\":{\"listHelper\":"
                                        "[{\"key\":\"K\",\"value\":{\"dataType\":\"rdtBoolean\",\"valueBoolean\":true}}]}}");
    // The text is a partial project: members may be missing, even ownsObjects beside listHelper,
    // and the load still succeeds.
    for (const bool little : {true, false}) {
        QByteArray bytes = little ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        for (QChar c : text) {
            // Each UTF-16 unit is split by hand, so the result does not depend on the machine's
            // byte order. The euro sign 20AC becomes AC 20 in the little-endian file and 20 AC in
            // the other.
            const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
            bytes.append(little ? lo : hi).append(little ? hi : lo);
        }
        writeBytes(path, bytes);
        TProject u;
        // Catching the exception puts its message into the test's output. The checks after it
        // still run, and the assertion on K stops the test before a missing value is dereferenced.
        try {
            u.LoadFromDiskFile(path);
        } catch (const Exception& e) {
            ADD_FAILURE() << e.message().toStdString();
        }
        EXPECT_EQ(u.comment, QStringLiteral("\u00FC\u20AC")) << little;
        ASSERT_TRUE(u.areaItemData.find(QStringLiteral("K"))) << little;
        EXPECT_TRUE((*u.areaItemData.find(QStringLiteral("K")))->valueBoolean) << little;
    }
}

// Malformed texts anywhere in a file, before and after a block's edge,
// fail the load and leave the project as it was; members the file does
// not know are passed over however deep they nest.
TEST(ProjectFile, MalformedTextFailsAndUnknownMembersArePassedOver)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.vornproj"));
    // One MiB of filler in a member the project does not know, so that whatever follows it lies
    // beyond the first block.
    const QByteArray pad = "\"pad\":\"" + QByteArray(1024 * 1024, 'p') + "\",";
    // The failing cases cover broken syntax, such as an open string or trailing text, and
    // well-formed JSON that does not fit, such as an unknown type name or a text for a flag. 1e999
    // is beyond a double. Brackets nested 600 deep are refused even inside an unknown member.
    const struct {
        const char* name;
        QByteArray text;
        bool loads;
    } cases[] = {
        {"unknown nested members", R"({"extra":{"a":[1,{"b":[[],{}]},"x\"y",true,null,-1.5e3]},"comment":"c"})", true},
        {"member names in any case", R"({"COMMENT":"c"})", true},
        {"after a block's edge", "{" + pad + R"("comment":"c"})", true},
        {"a string left open", "{" + pad + R"("comment":"c)", false},
        {"a bad escape", R"({"comment":"\x"})", false},
        {"a raw control character", "{\"comment\":\"a\tb\"}", false},
        {"a number with a leading zero", R"({"areaData":{"listHelper":[{"key":"k","value":{"valueDouble":01}}]}})", false},
        {"a number too large", R"({"areaData":{"listHelper":[{"key":"k","value":{"valueDouble":1e999}}]}})", false},
        {"an unknown value type", R"({"areaData":{"listHelper":[{"key":"k","value":{"dataType":"rdtDate"}}]}})", false},
        {"a text where a flag goes", R"({"showExistingItem":"true"})", false},
        {"text after the object", R"({"comment":"c"} x)", false},
        {"nesting past the limit", "{\"extra\":" + QByteArray(600, '[') + QByteArray(600, ']') + "}", false},
    };
    for (const auto& c : cases) {
        TProject p;
        p.comment = QStringLiteral("before");
        writeBytes(path, c.text);
        if (c.loads) {
            EXPECT_NO_THROW(p.LoadFromDiskFile(path)) << c.name;
            EXPECT_EQ(p.comment, QStringLiteral("c")) << c.name;
        } else {
            EXPECT_ANY_THROW(p.LoadFromDiskFile(path)) << c.name;
            // The case with text after the object matters most here. Its comment has been read
            // completely before the error turns up, so the project may take over new values just
            // after the whole text has proved good.
            EXPECT_EQ(p.comment, QStringLiteral("before")) << c.name;
        }
    }
}

// A project holds its values by the hundred thousand; they stay out of the
// registry of live objects (no lock, no table slot each) until one becomes
// a script value.
TEST(ProjectFile, LoadedValuesStayOutOfTheLiveObjectRegistry)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.vornproj"));
    TProject p;
    for (int n = 0; n < 1000; ++n)
        p.areaItemData.add(QString::number(n), result(rdtDouble, n, false, QString()));
    p.SaveToDiskFile(path);
    // Counted after p is complete, so whatever p has registered is already in the starting number.
    const size_t before = rtti::live::count();
    TProject q;
    q.LoadFromDiskFile(path);
    // Loading 1000 values may add two entries at most. One entry for each value would exceed that
    // by far.
    EXPECT_LE(rtti::live::count(), before + 2);
    TResult* value = q.areaItemData.find(QStringLiteral("7"))->get();
    // Asking for the address is what makes the value known to the registry, and looking that
    // address up gives the same object back.
    EXPECT_EQ(rtti::live::find(value->address()), value);
    EXPECT_EQ(value->valueDouble, 7);
}

// A text member of several megabytes reads back whole, whatever lies on the
// edges where it is written and read a part at a time: a character pair, an escape,
// a control character, a character beyond ASCII.
TEST(ProjectFile, LongTextMemberReadsBackWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.vornproj"));
    // Each text is at least two UTF-16 units long, so when it starts on the last place before an
    // edge it reaches over it. The first is a single character stored as a surrogate pair.
    const QString across[] = {QStringLiteral("\U0001F600"), QStringLiteral("\"\\/"), QStringLiteral("\r\n\t\x01"),
                              QStringLiteral("\u00FC\u20AC")};
    QString comment;
    // Runs up to edge 48, so each of the four texts crosses an edge twelve times. At edge 1 the
    // filler takes 65535 characters and the text starts at index 65535. At edge 2 it takes 131071
    // - 65538 = 65533, as the three characters before it count too. The filler letter changes from
    // edge to edge, so a part read twice or out of place shows.
    for (int edge = 1; comment.size() < 3 * 1024 * 1024; ++edge) {
        // Up to just before an edge of 64 Ki characters, then a text across it.
        comment += QString(edge * 65536 - 1 - comment.size(), QLatin1Char('a' + edge % 26));
        comment += across[edge % 4];
    }
    TProject p;
    p.comment = comment;
    p.SaveToDiskFile(path);
    TProject q;
    q.LoadFromDiskFile(path);
    // The sizes are compared first, which gives a short hint when a part is lost, without printing
    // the texts.
    EXPECT_EQ(q.comment.size(), comment.size());
    EXPECT_TRUE(q.comment == comment);
    EXPECT_FALSE(q.clientCompanyName.isNull());  // an empty text reads as empty, not null
}
