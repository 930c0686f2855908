/*
 * Checks the project data models by taking them through their JSON text or file form and back.
 * Tests build an object, save it or render it as text, load a second object and compare members,
 * bytes or both. Others feed hand-written text to the loaders to fix what empty, null, short,
 * mistyped and out-of-range input gives: defaults, a null pointer or an exception, depending on
 * the type. The loaders return raw pointers, which the tests wrap for release. File tests work in
 * a temporary directory of their own, so they share no files.
 */
#include "platform/json/json_model.h"
#include "platform/rtl/exceptions.h"
#include "project/configuration.h"
#include "project/dynamic_ui_configuration.h"
#include "project/pdf_annotations.h"
#include "project/text_files.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <csignal>
#include <sys/resource.h>

namespace {

// Takes over a raw pointer handed out by a loader, so that a failed assertion cannot leak it. A
// null pointer gives an empty unique_ptr, which ASSERT_TRUE and comparisons with nullptr then see.
template<class T>
std::unique_ptr<T> own(T* p)
{
    return std::unique_ptr<T>(p);
}

// Returns void because ASSERT_TRUE needs that. A failed open leaves just this helper, and the
// calling test runs on. The QFile closes at the end of the scope, so the bytes are on disk before
// the caller loads them.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

TEST(Configuration, MissingOrEmptyFileGivesDefaults)
{
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("configuration.json"));
    // The null pointer comes first and skips the write, so that pass runs with no file at all. The
    // later passes overwrite the same path.
    for (const char* content : {static_cast<const char*>(nullptr), "", "  \r\n", "null"}) {
        if (content)
            writeBytes(path, content);
        auto c = own(TConfiguration::LoadFromFile(path));
        ASSERT_TRUE(c);
        EXPECT_TRUE(c->lastProjectPath.isEmpty());
        EXPECT_EQ(c->posMain, TRect());
        EXPECT_FALSE(c->visibleOptions);
    }
}

TEST(Configuration, GoldenTextAndRoundTrip)
{
    TConfiguration c;
    c.lastProjectPath = QStringLiteral("/home/a/Projekte/\u00FCbung.vornproj");
    // A rectangle is written as its four numbers followed by its two corner points, here
    // [100,50,900,650,[100,50],[900,650]].
    c.posMain = {100, 50, 900, 650};
    c.visibleValueList = true;
    c.toolBoxWidth = 260;
    const QString expected = QStringLiteral(
        R"({"lastProjectPath":"\/home\/a\/Projekte\/\u00FCbung.vornproj","posClassMapping":[0,0,0,0,[0,0],[0,0]],)"
        R"("posProjectView":[0,0,0,0,[0,0],[0,0]],"posSelectItem":[0,0,0,0,[0,0],[0,0]],)"
        R"("posValueList":[0,0,0,0,[0,0],[0,0]],"posViewExpressions":[0,0,0,0,[0,0],[0,0]],)"
        R"("posOptions":[0,0,0,0,[0,0],[0,0]],"posMain":[100,50,900,650,[100,50],[900,650]],)"
        R"("visibleClassMapping":false,"visibleProjectView":false,"visibleSelectItem":false,)"
        R"("visibleValueList":true,"visibleViewExpressions":false,"visibleOptions":false,"toolBoxWidth":260})");
    EXPECT_EQ(c.ToJSONString(), expected);

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("configuration.json"));
    c.SaveToFile(path);
    // The expected text is pure ASCII, so a byte order mark or an unescaped character would show
    // here as a difference.
    EXPECT_EQ(readBytes(path), expected.toUtf8());
    auto back = own(TConfiguration::LoadFromFile(path));
    EXPECT_EQ(back->lastProjectPath, c.lastProjectPath);
    EXPECT_EQ(back->posMain, c.posMain);
    EXPECT_TRUE(back->visibleValueList);
    EXPECT_EQ(back->toolBoxWidth, 260);
    EXPECT_EQ(back->ToJSONString(), expected);
}

// Every field set to a value of its own comes back in that field.
TEST(Configuration, EveryFieldRoundTripsInItsOwnMember)
{
    // Member pointers let one loop set and check all the fields. A new rectangle or flag has to be
    // added to these arrays to be covered.
    TRect TConfiguration::* const rects[] = {&TConfiguration::posClassMapping, &TConfiguration::posProjectView,
                                             &TConfiguration::posSelectItem,   &TConfiguration::posValueList,
                                             &TConfiguration::posViewExpressions, &TConfiguration::posOptions,
                                             &TConfiguration::posMain};
    bool TConfiguration::* const flags[] = {&TConfiguration::visibleClassMapping, &TConfiguration::visibleProjectView,
                                            &TConfiguration::visibleSelectItem, &TConfiguration::visibleValueList,
                                            &TConfiguration::visibleViewExpressions, &TConfiguration::visibleOptions};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("configuration.json"));
    for (size_t n = 0; n < std::size(flags); ++n) {
        SCOPED_TRACE(n);
        TConfiguration c;
        c.lastProjectPath = QStringLiteral("p%1").arg(n);
        for (size_t i = 0; i < std::size(rects); ++i) {
            // Within a pass the rectangles share no number. On pass n = 3, rectangle 2 is
            // {23,24,25,26} and rectangle 3 starts at 33, so two members swapped on save or load
            // cannot compare equal.
            const int32_t v = int32_t(10 * i + n);
            c.*rects[i] = {v, v + 1, v + 2, v + 3};
        }
        c.*flags[n] = true;
        c.SaveToFile(path);
        auto back = own(TConfiguration::LoadFromFile(path));
        EXPECT_EQ(back->lastProjectPath, c.lastProjectPath);
        for (size_t i = 0; i < std::size(rects); ++i)
            EXPECT_EQ((*back).*rects[i], c.*rects[i]) << i;
        // One flag is true in each pass, so a flag stored under another's name fails twice: where
        // it is missing and where it turns up.
        for (size_t i = 0; i < std::size(flags); ++i)
            EXPECT_EQ((*back).*flags[i], i == n) << i;
    }
}

TEST(Configuration, PointArraysDecideAndShortRectanglesFail)
{
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("c.json"));
    // The four leading numbers and the two points disagree on purpose. The result 10,20,30,40
    // shows that the points are used and 1,2,3,4 are not.
    writeBytes(path, R"({"posMain":[1,2,3,4,[10,20],[30,40]]})");
    auto c = own(TConfiguration::LoadFromFile(path));
    EXPECT_EQ(c->posMain, (TRect{10, 20, 30, 40}));
    // A file written before the tool box's width was kept: the design width.
    EXPECT_EQ(c->toolBoxWidth, 0);

    // Without the two point arrays the rectangle is rejected, not filled from its four numbers. A
    // root that is an array fails with a different exception.
    writeBytes(path, R"({"posMain":[1,2,3,4]})");
    EXPECT_THROW(TConfiguration::LoadFromFile(path), EArgumentOutOfRangeException);
    writeBytes(path, R"([1])");
    EXPECT_THROW(TConfiguration::LoadFromFile(path), EConversionError);
}

TEST(Configuration, AFailedSaveKeepsTheOldFile)
{
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("configuration.json"));
    writeBytes(path, "{\"lastProjectPath\":\"old\"}");
    TConfiguration c;
    c.lastProjectPath = QStringLiteral("new");
    // A file-size limit makes the write fail whatever the rights are.
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    // By default SIGXFSZ ends the process. Ignored, it lets the write return an error, which
    // SaveToFile turns into EInOutError.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Lowering just the soft limit allows it to be raised again. Sixteen bytes is less than even
    // the 25 bytes of the old file.
    small.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_THROW(c.SaveToFile(path), EInOutError);
    // The limit holds for the whole process, so it is lifted before anything else writes a file.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(readBytes(path), QByteArray("{\"lastProjectPath\":\"old\"}"));
}

TEST(TextFiles, ByteOrderMarksAndTheAnsiDefault)
{
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("t.txt"));
    struct Case {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {QByteArray("\xEF\xBB\xBF\xC3\xBC", 5), QStringLiteral("\u00FC")},
        {QByteArray("\xFF\xFE\xFC\x00", 4), QStringLiteral("\u00FC")},
        {QByteArray("\xFE\xFF\x00\xFC", 4), QStringLiteral("\u00FC")},
        {QByteArray("\xFC\x80", 2), QStringLiteral("\u00FC\u20AC")},
    };
    for (const Case& c : cases) {
        writeBytes(path, c.bytes);
        EXPECT_EQ(textfiles::ReadAllText(path), c.text);
    }
    textfiles::WriteAllText(path, QStringLiteral("\u00FC"));
    EXPECT_EQ(readBytes(path), QByteArray("\xC3\xBC"));  // UTF-8, no mark
}

TEST(DynamicUIConfiguration, DefaultsAndZeroValues)
{
    for (const char* t : {"", "null"}) {
        auto d = own(JSONDynamicUIConfiguration::FromJSONString(QString::fromLatin1(t)));
        ASSERT_TRUE(d);
        EXPECT_TRUE(d->isEnabledPhotoButton);
        EXPECT_FALSE(d->isHideAddItemSearch);
    }
    // Blanks give no object, while an empty text and null give the defaults. Callers have to allow
    // for a null pointer.
    EXPECT_EQ(JSONDynamicUIConfiguration::FromJSONString(QStringLiteral("  ")), nullptr);
    // Once an object is present, a missing member is false and not its default:
    // isEnabledPhotoButton is true in the defaults but false here.
    auto r = own(JSONDynamicUIConfiguration::FromJSONString(QStringLiteral(R"({"isDrawingsDisabled":true})")));
    EXPECT_FALSE(r->isEnabledPhotoButton);
    EXPECT_TRUE(r->isDrawingsDisabled);

    auto d = own(JSONDynamicUIConfiguration::Defaults());
    QString text = d->ToJSONString();
    EXPECT_TRUE(text.startsWith(QStringLiteral(R"({"isFileUploadButtonEnabled":false,"isNotesAndMeasuresDisabled":false,)")));
    EXPECT_TRUE(text.contains(QStringLiteral(R"("isFileUploadButtonDisabled":false,"isEnabledPhotoButton":true,)")));
    EXPECT_TRUE(text.endsWith(QStringLiteral(R"("isAddItemAreaComboDisabled":false,"isHideAddItemSearch":false})")));
    // No value in this text holds a colon, so the colons count the members. Adding a member
    // changes this number.
    EXPECT_EQ(text.count(u':'), 41);
}

TEST(PdfAnnotations, ReadErrorsGiveNoneAndValuesRoundTrip)
{
    // Empty text, null, a wrong root, a wrong member type and a cut-off object end alike in a null
    // pointer. FromJSONString lets no exception out, unlike JsonToNew further down.
    for (const char* t : {"", "null", "[]", "{\"pageIndex\":\"x\"}", "{"})
        EXPECT_EQ(TJSONPDFAnnotation::FromJSONString(QString::fromLatin1(t)), nullptr) << t;

    TJSONPDFAnnotation a;
    a.annotationType = QStringLiteral("text");
    a.name = QStringLiteral("signature");
    a.linkedImageIndex = 2;
    a.isCheckmarked = true;
    a.text = QStringLiteral("J. Doe");
    a.textFont = QStringLiteral("Arial");
    a.textFontSize = 10.5;
    a.textMaxCharactersPerLine = 30;
    a.textMaxLines = 2;
    a.annotationIndex = 4;
    a.pageIndex = 1;
    auto b = own(TJSONPDFAnnotation::FromJSONString(a.ToJSONString()));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->ToJSONString(), a.ToJSONString());
    EXPECT_EQ(b->textFontSize, 10.5);

    // Every whole-number member is a 32-bit integer: a number beyond it,
    // which would be cut to its low 32 bits, gives none; so does a font
    // size beyond a double.
    for (const char* member :
         {"linkedImageIndex", "textMaxCharactersPerLine", "textMaxLines", "annotationIndex", "pageIndex"}) {
        // 4294967296 is 2 to the power of 32, whose low 32 bits are zero, so cutting it would pass
        // for a valid 0. 2147483648 and -2147483649 lie one step outside the range, and 3e9
        // reaches past it in exponent form.
        for (const char* number : {"99999999999", "4294967296", "2147483648", "-2147483649", "3e9"}) {
            const QString text = QStringLiteral(R"({"name":"signature","%1":%2})").arg(QLatin1String(member), QLatin1String(number));
            EXPECT_EQ(TJSONPDFAnnotation::FromJSONString(text), nullptr) << text.toStdString();
        }
        // The lowest 32-bit value is still accepted, so the bound is inclusive.
        const QString edge = QStringLiteral(R"({"%1":-2147483648})").arg(QLatin1String(member));
        EXPECT_NE(own(TJSONPDFAnnotation::FromJSONString(edge)), nullptr) << edge.toStdString();
    }
    EXPECT_EQ(TJSONPDFAnnotation::FromJSONString(QStringLiteral(R"({"textFontSize":1e400})")), nullptr);
    // A signable document's count, and an annotation inside one: the error
    // names the member.
    for (const char* text : {R"({"documents":[{"pdfDocumentAnnotationCount":99999999999}]})",
                             R"({"documents":[{"pdfAnnotationItems":[{"pageIndex":99999999999}]}]})"}) {
        try {
            // If no error comes, the object is deleted before the failure is recorded.
            delete json::JsonToNew<TSignableDocuments>(QString::fromLatin1(text));
            ADD_FAILURE() << "no error for " << text;
        } catch (const EConversionError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String("99999999999 is out of range"))) << e.message().toStdString();
            // The closing quote in the pattern ties it to the end of the quoted member name.
            EXPECT_TRUE(e.message().contains(QLatin1String("Count'")) || e.message().contains(QLatin1String("pageIndex'")))
                << e.message().toStdString();
        }
    }

    auto docs = own(json::JsonToNew<TSignableDocuments>(QStringLiteral(
        R"({"documents":[{"name":"Contract","pages":["p1"],"lastChanged":"2024-03-05T14:07:09.000Z"}]})")));
    ASSERT_EQ(docs->documents.size(), 1u);
    EXPECT_TRUE(docs->documents[0]->pdfAnnotationItems.empty());
    EXPECT_FALSE(docs->documents[0]->isPDF);
}
