/*
 * Checks the JSON writer and reader on small model classes whose fields are registered by name in
 * tables. ObjectToJson walks such a table in its order, and JsonToNew matches the members of a
 * text against it and returns a new object that the caller must delete, or null for a text without
 * an object. Errors arrive as EConversionError. Before parsing, the brackets of the text are
 * counted, and too deep a text is refused. The function sample() and SampleText describe the same
 * data, so a change to a field or its order has to be made in both.
 */
#include "platform/json/json_model.h"
#include "platform/json/json_nesting.h"
#include "platform/rtl/datetime.h"
#include "platform/rtti/declare.h"
#include <gtest/gtest.h>
#include <cmath>
#include "rtl_test_print.h"

namespace {

VORN_ENUM(TJmKind, jkNone, jkPump, jkBoiler)

struct TJmRect {
    // Written as an array of its fields in registered order, without names: Left 1, Top 2 and
    // Corner 3, 4 give [1,2,[3,4]].
    VORN_RECORD(TJmRect)
    int Left = 0, Top = 0;
    QList<int> Corner;
};

class TJmEntry : public TObject {
    VORN_CLASS(TJmEntry)
public:
    QString name;
    QString value;
};

class TJmModel : public TObject {
    VORN_CLASS(TJmModel)
public:
    ~TJmModel() override
    {
        // The model owns its child, the entries of both lists and the list object, also when the
        // reader made them. FList's entries must go before the list that leads to them, and FList
        // needs the null check because it is dereferenced; delete alone takes a null FChild.
        delete FChild;
        for (TJmEntry* e : items)
            delete e;
        if (FList)
            for (TJmEntry* e : *FList)
                delete e;
        delete FList;
    }
    QString FTitle;
    bool isDone = false;
    int FCount = 0;
    double ratio = 0;
    double when = 0;
    TJmKind kind = jkNone;
    uint32_t FColor = 0;
    QString special;  // declared name "_Special"
    TJmRect rect;
    TJmEntry* FChild = nullptr;
    std::vector<TJmEntry*> items;
    TList<TJmEntry>* FList = nullptr;
};

// A field of each whole-number width, and a double.
class TJmWidths : public TObject {
    VORN_CLASS(TJmWidths)
public:
    int8_t tiny = 0;
    uint16_t word = 0;
    int32_t whole = 0;
    uint32_t color = 0;
    int64_t big = 0;
    uint64_t huge = 0;
    double ratio = 0;
    TJmRect rect;
};

} // namespace

VORN_RTTI_CLASS(TJmWidths, TObject)
{
    cls.field("tiny", &TJmWidths::tiny);
    cls.field("word", &TJmWidths::word);
    cls.field("whole", &TJmWidths::whole);
    cls.field("color", &TJmWidths::color);
    cls.field("big", &TJmWidths::big);
    cls.field("huge", &TJmWidths::huge);
    cls.field("ratio", &TJmWidths::ratio);
    cls.field("rect", &TJmWidths::rect);
}

VORN_RTTI_RECORD(TJmRect)
{
    rec.field("Left", &TJmRect::Left);
    rec.field("Top", &TJmRect::Top);
    rec.field("Corner", &TJmRect::Corner);
}

VORN_RTTI_CLASS(TJmEntry, TObject)
{
    cls.field("name", &TJmEntry::name);
    cls.field("value", &TJmEntry::value);
}

VORN_RTTI_CLASS(TJmModel, TObject)
{
    // The order of these lines is the order in the written text. A leading "F" is dropped and the
    // next letter made small: FTitle is written as "title" and FCount as "count", while isDone
    // stays.
    cls.field("FTitle", &TJmModel::FTitle);
    cls.field("isDone", &TJmModel::isDone);
    cls.field("FCount", &TJmModel::FCount);
    cls.field("ratio", &TJmModel::ratio);
    // The field is a plain double; this type makes it a date text. Without it the value would be
    // written as a number, like ratio.
    cls.field("when", &TJmModel::when).type(rtti::dateTimeType());
    cls.field("kind", &TJmModel::kind);
    cls.field("FColor", &TJmModel::FColor);
    // The declared name replaces the field's own, for writing as well as for reading, and is
    // matched with its exact case.
    cls.field("special", &TJmModel::special).attr<JSONNameAttribute>(QStringLiteral("_Special"));
    cls.field("rect", &TJmModel::rect);
    cls.field("FChild", &TJmModel::FChild);
    cls.field("items", &TJmModel::items);
    cls.field("FList", &TJmModel::FList);
}

namespace {

std::unique_ptr<TJmModel> sample()
{
    auto m = std::make_unique<TJmModel>();
    // A slash, quotes, a letter outside ASCII, a tab and a control character: each one needs an
    // escape in SampleText.
    m->FTitle = QStringLiteral("a/b \"q\" \u00FC\t\x01");
    m->isDone = true;
    m->FCount = -7;
    // The sum is 0.30000000000000004 with 17 digits, but SampleText has 0.3: the writer uses fewer
    // digits, so the value read back is not this exact double.
    m->ratio = 0.1 + 0.2;
    m->when = rtl::EncodeDate(2024, 2, 29) + rtl::EncodeTime(13, 5, 9, 42);
    m->kind = jkBoiler;
    // Above 2147483647, so a writer that took the field as signed would print a negative number.
    m->FColor = 4278229248u;
    m->special = QStringLiteral("x");
    m->rect.Left = 1;
    m->rect.Top = 2;
    m->rect.Corner = {3, 4};
    m->FChild = new TJmEntry;
    m->FChild->name = QStringLiteral("c");
    auto* e = new TJmEntry;
    e->name = QStringLiteral("Rate");
    e->value = QStringLiteral("5");
    m->items.push_back(e);
    m->FList = new TList<TJmEntry>;
    auto* l = new TJmEntry;
    l->value = QStringLiteral("1E20");
    m->FList->Add(l);
    return m;
}

// The vector "items" is a bare array, while the TList in "list" is an object with "ownsObjects"
// and the entries under "listHelper".
const char* const SampleText =
    R"({"title":"a\/b \"q\" \u00FC\t\u0001","isDone":true,"count":-7,"ratio":0.3,)"
    R"("when":"2024-02-29T13:05:09.042Z","kind":"jkBoiler","color":4278229248,"_Special":"x",)"
    R"("rect":[1,2,[3,4]],"child":{"name":"c","value":""},"items":[{"name":"Rate","value":"5"}],)"
    R"("list":{"ownsObjects":true,"listHelper":[{"name":"","value":"1E20"}]}})";

} // namespace

TEST(JsonModel, WritesFieldsInOrderAsCompactAscii)
{
    EXPECT_EQ(json::ObjectToJson(sample().get()), QString::fromLatin1(SampleText));
    EXPECT_EQ(json::ObjectToJson(nullptr), QStringLiteral("null"));
}

TEST(JsonModel, ReadThenWriteGivesTheSameBytes)
{
    std::unique_ptr<TJmModel> m(json::JsonToNew<TJmModel>(QString::fromLatin1(SampleText)));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->FTitle, QStringLiteral("a/b \"q\" \u00FC\t\x01"));
    EXPECT_EQ(m->kind, jkBoiler);
    EXPECT_EQ(m->FColor, 4278229248u);
    ASSERT_EQ(m->items.size(), 1u);
    EXPECT_EQ(m->items[0]->value, QStringLiteral("5"));
    ASSERT_TRUE(m->FList);
    EXPECT_EQ(m->FList->Count(), 1);
    EXPECT_EQ(json::ObjectToJson(m.get()), QString::fromLatin1(SampleText));
}

TEST(JsonModel, MatchesMembersByDeclaredNameThenByFieldName)
{
    struct Case {
        const char* text;
        const char* title;
        const char* special;
    } cases[] = {
        {R"({"title":"t"})", "t", ""},
        {R"({"TITLE":"t"})", "t", ""},     // "F" + member, case ignored
        {R"({"ftitle":"t"})", "t", ""},    // the field's own name
        {R"({"_Special":"s"})", "", "s"},  // declared name, exact case
        {R"({"_special":"s"})", "", ""},   // declared name differs in case: ignored
        {R"({"special":"s"})", "", ""},    // a field with a declared name is not matched by its own
        {R"({"unknown":1,"title":"t"})", "t", ""},
    };
    // A member that matches no field is passed over without an error, which leaves the text empty.
    for (const Case& c : cases) {
        std::unique_ptr<TJmModel> m(json::JsonToNew<TJmModel>(QString::fromLatin1(c.text)));
        ASSERT_TRUE(m) << c.text;
        EXPECT_EQ(m->FTitle, QString::fromLatin1(c.title)) << c.text;
        EXPECT_EQ(m->special, QString::fromLatin1(c.special)) << c.text;
    }
}

TEST(JsonModel, NoObjectTextsAndErrors)
{
    // These texts give null, not an exception. "[1]" and "42" below are valid JSON too, but no
    // object, and raise.
    for (const char* t : {"", "  \r\n", "null", " null "})
        EXPECT_EQ(json::JsonToNew<TJmModel>(QString::fromLatin1(t)), nullptr) << t;

    // The path of a member joins the names with a dot and has no index: "items.name" for an entry
    // in the list. A number with a fraction does not go into an integer, and 1 is not taken as
    // True.
    struct Case {
        const char* text;
        const char* message;  // a part of the message
    } cases[] = {
        {"[1]", "The input value is not a valid Object"},
        {"{\"title\":", "The input value is not a valid Object"},
        {"42", "The input value is not a valid Object"},
        {R"({"count":"x"})", "'count'"},
        {R"({"count":1.5})", "'count'"},
        {R"({"isDone":1})", "'isDone'"},
        {R"({"kind":"jkTurbine"})", "'jkTurbine' is not a value of TJmKind"},
        {R"({"when":"2024-13-01T00:00:00.000Z"})", "'when'"},
        {R"({"child":[1]})", "'child'"},
        {R"({"items":[{"name":3}]})", "'items.name'"},
        {R"({"list":{"listHelper":5}})", "'list'"},
    };
    for (const Case& c : cases) {
        try {
            delete json::JsonToNew<TJmModel>(QString::fromLatin1(c.text));
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const EConversionError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.message))) << c.text << " -> "
                                                                              << e.message().toStdString();
        }
    }
}

// A whole number reads into a field of any width when it fits, however it
// is written; one that does not fit (or a number beyond a double) is an
// error naming the member, never a value cut to the field's width.
TEST(JsonModel, NumbersOutOfTheirMembersRangeAreErrorsNamingTheMember)
{
    // The message must show the start of the number and its length instead of 10000 digits.
    const std::string tenThousandDigits(10000, '9');
    // The first two rows hold limits of the fields. In the third the numbers have a point or an
    // exponent, but their values are whole; 1e19 is above INT64_MAX and needs the unsigned field.
    struct Fits {
        std::string text;
        int64_t tiny, whole, big;
        uint64_t color, huge;
    } fits[] = {
        {R"({"tiny":-128,"whole":2147483647,"color":4294967295,"big":-9223372036854775808,"huge":18446744073709551615})",
         -128, 2147483647, INT64_MIN, 4294967295u, UINT64_MAX},
        {R"({"tiny":127,"whole":-2147483648,"color":0,"big":9223372036854775807,"huge":0})", 127, -2147483648LL,
         INT64_MAX, 0, 0},
        {R"({"tiny":1.0,"whole":-2.147483648e9,"color":4.294967295e9,"big":-9.223372036854775808e18,"huge":1e19})", 1,
         -2147483648LL, INT64_MIN, 4294967295u, uint64_t(1e19)},
    };
    for (const Fits& f : fits) {
        std::unique_ptr<TJmWidths> m(json::JsonToNew<TJmWidths>(QString::fromStdString(f.text)));
        ASSERT_TRUE(m) << f.text;
        EXPECT_EQ(m->tiny, f.tiny) << f.text;
        EXPECT_EQ(m->whole, f.whole) << f.text;
        EXPECT_EQ(m->color, f.color) << f.text;
        EXPECT_EQ(m->big, f.big) << f.text;
        EXPECT_EQ(m->huge, f.huge) << f.text;
    }
    // Many values lie one past a limit: cut to 32 bits, 4294967296 would turn into 0. From 2^64
    // on, a number fits no 64-bit integer and is reported as a double, so 18446744073709551616
    // appears as 1.8446744073709552e+19. That same double is refused for "huge": UINT64_MAX
    // converted to double rounds up to it, so a "not greater" test in doubles would let it
    // through. An element out of range in a record is reported under the record's member, "rect".
    struct Refused {
        std::string text;
        const char* message;
    } refused[] = {
        {R"({"whole":99999999999})", "Conversion error on member 'whole': 99999999999 is out of range"},
        {R"({"whole":4294967296})", "'whole': 4294967296 is out of range"},
        {R"({"whole":2147483648})", "'whole': 2147483648 is out of range"},
        {R"({"whole":-2147483649})", "'whole': -2147483649 is out of range"},
        {R"({"whole":1e10})", "'whole': 10000000000.0 is out of range"},
        {R"({"whole":18446744073709551616})", "'whole': 1.8446744073709552e+19 is out of range"},
        {R"({"tiny":128})", "'tiny': 128 is out of range"},
        {R"({"tiny":-129})", "'tiny': -129 is out of range"},
        {R"({"word":65536})", "'word': 65536 is out of range"},
        {R"({"word":-1})", "'word': -1 is out of range"},
        {R"({"color":-1})", "'color': -1 is out of range"},
        {R"({"color":4294967296})", "'color': 4294967296 is out of range"},
        {R"({"big":9223372036854775808})", "'big': 9223372036854775808 is out of range"},
        {R"({"big":-9223372036854775809})", "'big': -9.223372036854776e+18 is out of range"},
        {R"({"big":9.3e18})", "'big': 9.3e+18 is out of range"},
        {R"({"huge":-1})", "'huge': -1 is out of range"},
        {R"({"huge":1.8446744073709552e19})", "'huge': 1.8446744073709552e+19 is out of range"},
        {R"({"rect":[1,2147483648,[]]})", "'rect': 2147483648 is out of range"},
        {R"({"whole":)" + tenThousandDigits + "}",
         "'whole': 99999999999999999999... (10000 digits) is out of range"},
        {R"({"ratio":1e400})", "'ratio': 1e400 is out of range"},
        {R"({"ratio":-1E+400})", "'ratio': -1E+400 is out of range"},
        {R"({"rect":[1,2,[3,1e999]]})", "'rect': 1e999 is out of range"},
    };
    for (const Refused& r : refused) {
        try {
            delete json::JsonToNew<TJmWidths>(QString::fromStdString(r.text));
            ADD_FAILURE() << "no error for " << r.text.substr(0, 60);
        } catch (const EConversionError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(r.message)))
                << r.text.substr(0, 60) << " -> " << e.message().toStdString();
        }
    }
}

TEST(JsonModel, HostileNestingIsAnErrorNotACrash)
{
    // Brackets 100000 deep could use up the stack of a parser that calls itself for each level.
    QString deep = QStringLiteral("{\"items\":") + QString(100000, u'[') + QString(100000, u']') + u'}';
    EXPECT_THROW(delete json::JsonToNew<TJmModel>(deep), EConversionError);
    QString deepObjects;
    for (int i = 0; i < 600; ++i)
        deepObjects += QStringLiteral("{\"child\":");
    EXPECT_THROW(delete json::JsonToNew<TJmModel>(deepObjects + QStringLiteral("{}") + QString(600, u'}')),
                 EConversionError);
}

// The nesting is counted on the text before it is parsed: brackets inside
// texts do not count, and a text ends at a quotation mark that no
// backslash escapes (a backslash escaped itself escapes nothing). Texts
// with escaped quotes and brackets at the start and at the end of the
// answer, and a backslash pair before the closing quote.
TEST(JsonNesting, CountPassesOverTextsWithEscapesAtBothEnds)
{
    const QByteArray brackets600(600, '[');
    const QByteArray deep600 = QByteArray(600, '[') + QByteArray(600, ']');
    struct Case {
        const char* what;
        QByteArray text;
        int depth;
    };
    // In {"a":"x\\","b":[[1]]} the backslash pair leaves the next quote free to end the text, so
    // the brace and two brackets count: 3. In the rows cut short the input stops inside a text,
    // where skipping the character after a backslash must not run past the end. The rows with 600
    // levels give 601 because the outer brace or bracket counts too.
    const Case cases[] = {
        {"an escaped quote, then brackets, in the first text", R"(["\"[[[{{", 1])", 1},
        {"the answer is one text with an escaped quote first", R"("\"[[[")", 0},
        {"an escaped quote and brackets in the last text", R"({"a":1,"z":"]]}}\""})", 1},
        {"closers in a text do not end the nesting", R"([["]]]]\"]]]"],[1]])", 2},
        {"a backslash pair before the closing quote ends the text", R"({"a":"x\\","b":[[1]]})", 3},
        {"a backslash pair then an escaped quote", R"(["\\\"[[[[", [[]]])", 3},
        {"an escaped backslash then brackets outside the text", R"(["a\\",[[[]]]])", 4},
        {"a quote written as \u0022 does not end the text", R"(["\u0022[[[[", 1])", 1},
        {"an escaped slash and solidus", R"({"a":"\/\\\/","b":{"c":[]}})", 3},
        {"a lone backslash at the very end (cut short)", QByteArray(R"(["[[\)"), 1},
        {"an escaped quote at the very end (cut short)", QByteArray(R"(["[[\")"), 1},
        {"600 brackets after an escaped quote in a text", "{\"t\":\"\\\"" + brackets600 + "\"}", 1},
        {"600 levels after a text with an escaped quote", "{\"t\":\"\\\"\",\"items\":" + deep600 + "}", 601},
        {"600 levels after a text ending in a backslash pair", "{\"t\":\"\\\\\",\"items\":" + deep600 + "}", 601},
        {"600 levels before a text with escapes at the end", "[" + deep600 + ",\"\\\"[\"]", 601},
    };
    for (const Case& c : cases)
        EXPECT_EQ(json::NestingDepth(c.text), c.depth) << c.what << ": " << c.text.left(80).toStdString();
}

// Through the reader: a shallow answer whose texts hold escaped quotes and
// brackets reads, and a deep one hidden behind such texts is refused by the
// count, with its message.
TEST(JsonNesting, ShallowAnswersWithEscapedTextsReadAndDeepOnesAreRefused)
{
    const QString brackets(600, u'[');
    // Each answer sets escapes next to the 600 brackets; taking a quote wrongly for the start or
    // end of a text would count them and refuse the answer.
    const QString shallow[] = {
        QStringLiteral("{\"title\":\"\\\"") + brackets + QStringLiteral("\"}"),
        QStringLiteral("{\"title\":\"x\\\\\",\"items\":[{\"name\":\"\\\"") + brackets + QStringLiteral("\"}]}"),
        QStringLiteral("{\"items\":[{\"name\":\"") + brackets + QStringLiteral("\\\\\"}],\"title\":\"\\\"]]}}\"}"),
    };
    for (const QString& text : shallow) {
        std::unique_ptr<TJmModel> m;
        try {
            m.reset(json::JsonToNew<TJmModel>(text));
        } catch (const Exception& e) {
            ADD_FAILURE() << "refused: " << e.message().toStdString() << " for " << text.left(60).toStdString();
            continue;
        }
        ASSERT_NE(m, nullptr);
        // The brackets are in the title of the first answer and in an entry's name in the other
        // two; they must arrive uncut.
        EXPECT_TRUE(m->FTitle.contains(brackets) || (!m->items.empty() && m->items[0]->name.contains(brackets)))
            << text.left(60).toStdString();
    }
    const QString deep = QString(600, u'[') + QString(600, u']');
    // In the first three, missing the real end of the title would hide the 600 levels as text and
    // let the answer through to the parser.
    const QString hostile[] = {
        QStringLiteral("{\"title\":\"\\\"\",\"items\":") + deep + u'}',
        QStringLiteral("{\"title\":\"a\\\\\",\"items\":") + deep + u'}',
        QStringLiteral("{\"title\":\"\\\\\\\"\",\"items\":") + deep + u'}',
        QStringLiteral("{\"items\":") + deep + QStringLiteral(",\"title\":\"\\\"\"}"),
    };
    for (const QString& text : hostile) {
        try {
            delete json::JsonToNew<TJmModel>(text);
            ADD_FAILURE() << "read: " << text.left(40).toStdString();
        } catch (const EConversionError& e) {
            // An array inside "items" could be an error for its type as well, so the message is
            // compared to show that the count refused it.
            EXPECT_EQ(e.message(), json::NestingTooDeepText()) << text.left(40).toStdString();
        }
    }
}

TEST(JsonModel, NonFiniteNumberFailsTheWriteNamingTheMember)
{
    TJmModel m;
    m.ratio = std::nan("");
    try {
        json::ObjectToJson(&m);
        FAIL();
    } catch (const EConversionError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("'ratio'")));
    }
}

TEST(JsonModel, StringEscapes)
{
    struct Case {
        QString in;
        const char* out;
    } cases[] = {
        {QStringLiteral("\b\t\n\f\r"), R"("\b\t\n\f\r")"},
        {QStringLiteral("\"\\/"), R"("\"\\\/")"},
        {QString(QChar(0x1F)) + QChar(0x7F) + QChar(0x80) + QChar(0xFFFF), R"("\u001F)" "\x7F" R"(\u0080\uFFFF")"},
        {QStringLiteral("\U0001F600"), R"("\uD83D\uDE00")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(json::quoted(c.in), QString::fromLatin1(c.out));
}

// Date-times are days since 1899-12-30 with the time of day as the
// fraction; before that day the time counts away from zero, so the day
// before at six in the morning is -1.25. Read and written back alike.
TEST(JsonModel, DateTimesBeforeAndAfterDayZero)
{
    // -2.75 is day -2, 28 December, plus 0.75 of a day, 18:00. Plain subtraction from day 0 would
    // give 27 December 06:00 instead, so the day and the fraction have to be split towards zero.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"1899-12-30T00:00:00.000Z", 0},
        {"1899-12-30T06:00:00.000Z", 0.25},
        {"1899-12-29T06:00:00.000Z", -1.25},
        {"1899-12-28T18:00:00.000Z", -2.75},
        {"1899-12-29T00:00:00.000Z", -1},
        {"1900-01-01T12:00:00.000Z", 2.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString member = QStringLiteral("\"when\":\"%1\"").arg(QLatin1String(c.text));
        std::unique_ptr<TJmModel> m(json::JsonToNew<TJmModel>(u'{' + member + u'}'));
        ASSERT_TRUE(m);
        EXPECT_DOUBLE_EQ(m->when, c.value);
        EXPECT_TRUE(json::ObjectToJson(m.get()).contains(member)) << json::ObjectToJson(m.get()).toStdString();
    }
}
