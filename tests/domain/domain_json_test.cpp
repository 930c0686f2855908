// The domain JSON writer and reader: a golden document with one member of
// each type, the audit-file graph, Base64 forms, round trips, and hostile
// documents against a real database.
#include "domain_fixture.h"
#include "graph_helpers.h"
#include "domain/domain_json.h"
#include "domain/entity_declare.h"
#include "platform/orm/blob.h"
#include "platform/rtl/datetime.h"
#include <nlohmann/json.hpp>
#include <QRegularExpression>

// The two test entities link to each other, so one must be declared ahead of the other.
class TIJS_All;

// Values travel by name: jkSecond is written as "jkSecond", and the reader refuses both an
// unlisted name and a number outside the list.
VORN_ENUM(TIJS_Kind, jkFirst, jkSecond)

class TIJS_Part : public TBOBaseObject {
    VORN_CLASS(TIJS_Part)
    BO_ID
public:
    TIJS_Part() = default;
    BO_PROP(N, QString, Label)
    BO_LINK(N, TIJS_All, Owner)
    // A property whose setter refuses a value.
    QString Strict() const { return m_strict; }
    // Throws before it assigns, so a refused value leaves the old one in place. The reader is
    // expected to record the message and carry on.
    void SetStrict(const QString& v)
    {
        if (v == u"bad")
            throw EConvertError(QStringLiteral("refused"));
        m_strict = v;
    }
private:
    QString m_strict;
};

// Plain and nullable members stand side by side because null is treated differently: it clears
// NBool but is an error for Flag. Text and FileMeasures have the same type and are registered
// alike, yet FileMeasures alone travels as Base64, so that member's name matters and must not be
// changed here.
class TIJS_All : public TBOBaseObject {
    VORN_CLASS(TIJS_All)
    BO_ID
public:
    TIJS_All() = default;
    BO_PROP(N, QString, Text)
    BO_PROP(N, Nullable<QString>, NText)
    BO_PROP(N, Nullable<double>, NDouble)
    BO_PROP(N, Nullable<bool>, NBool)
    BO_PROP(N, Nullable<int>, NInt)
    BO_PROP(N, Nullable<QUuid>, NGuid)
    BO_PROP(N, bool, Flag)
    BO_PROP(N, TDateTime, When)
    BO_PROP(N, TTime, At)
    BO_PROP(N, TIJS_Kind, Kind)
    BO_PROP(N, int, Count)
    BO_PROP(N, int64_t, Big)
    BO_PROP(N, double, Ratio)
    BO_PROP(N, QChar, Letter)
    BO_PROP(N, QByteArray, Data)
    BO_PROP(N, QString, FileMeasures)
    BO_LINK(N, TIJS_Part, Part)
    BO_LIST(TIJS_Part, Parts)
    BO_PROP(N, QString, Hidden)
};

// A list kept under a member whose name has a leading underscore.
class TIJS_Box : public TBOBaseObject {
    VORN_CLASS(TIJS_Box)
    BO_ID
public:
    TIJS_Box() = default;
    BO_LIST(TIJS_Part, Parts)
};

VORN_RTTI_CLASS(TIJS_Part, TBOBaseObject)
{
    using Self = TIJS_Part;
    bo::entity(cls);
    ID_FIELD();
    PROP(Label);
    LINK(Owner);
    // Registered through its getter and setter, so that the reader's assignment runs into
    // SetStrict. The writer leaves it out, as the golden text shows no "Strict" in either part.
    cls.property("Strict", &Self::Strict, &Self::SetStrict);
}

// The golden document has its members in the order of these calls, from ID to Parts. The
// comparison is byte for byte, so a member added or moved here needs the same change there.
VORN_RTTI_CLASS(TIJS_All, TBOBaseObject)
{
    using Self = TIJS_All;
    bo::entity(cls);
    ID_FIELD();
    PROP(Text);
    PROP(NText);
    PROP(NDouble);
    PROP(NBool);
    PROP(NInt);
    PROP(NGuid);
    PROP(Flag);
    // The two time members differ in their mark: this one is written as date and time, the next as
    // a time alone, "06:30:00.000".
    PROP(When).dateTime();
    PROP(At).time();
    PROP(Kind);
    PROP(Count);
    PROP(Big);
    PROP(Ratio);
    PROP(Letter);
    PROP(Data);
    PROP(FileMeasures);
    LINK(Part);
    LIST(Parts).many(orm::CascadeSaveMerge);
    // Keeps the member out of the document. AllGraph gives it a value, so a leak would show in the
    // golden comparison.
    PROP(Hidden).noSync();
}

VORN_RTTI_CLASS(TIJS_Box, TBOBaseObject)
{
    using Self = TIJS_Box;
    bo::entity(cls);
    ID_FIELD();
    // The property has an underscore that the field "FParts" lacks, and no setter, so a list can
    // be filled but not replaced through it. The last test relies on this mismatch of names.
    bo::prop(cls, "_Parts", "FParts", &Self::FParts, &Self::Parts, nullptr);
}

namespace {

// Objects the reader's lookup makes, freed with the test.
struct Made {
    // Owns what the lookup creates, so the pointers a reader returns stay valid as long as this
    // struct does. The tests declare it before the reader for that reason.
    std::vector<std::unique_ptr<TObject>> objects;
    // Counts how often the reader asked for an object, which shows whether it reused one it
    // already had.
    int calls = 0;
    // The returned function holds a pointer to this struct, which must therefore stay in place. It
    // ignores the identifier and makes a new object at each call, so two reads yielding the same
    // object prove that the reader itself remembered it.
    TCorvaneJsonDeserializer::TFindObjectEvent lookup()
    {
        return [this](TCorvaneJsonDeserializer&, TClass cls, const QString&) {
            ++calls;
            objects.emplace_back(cls->create());
            return objects.back().get();
        };
    }
};

// Objects are numbered as they are first met: the root is 1, Part is 2 and the second list item is
// 3. Part is also the first list item, so it appears there as {"$ref":2}, and its owner is
// {"$ref":1}. The two Base64 members use different alphabets: Data writes three zero bytes as
// "0000", while FileMeasures is standard Base64 of its text.
const char* const goldenAll =
    R"({"$typename":"IJS_All","$id":1,"$selfcontained":true,"ID":"{11111111-2222-3333-4444-555555555555}",)"
    R"("Text":"q\"b\\s\/\b\t\n\f\r\u0001 \u00fc\u20ac","NText":null,"NDouble":0.1,"NBool":false,"NInt":-7,)"
    R"("NGuid":null,"Flag":true,"When":"2024-03-05 14:07:09.045","At":"06:30:00.000","Kind":"jkSecond",)"
    R"("Count":42,"Big":3000000000,"Ratio":1E20,"Letter":"x","Data":"0000","FileMeasures":"eyJhIjoxfQ==",)"
    R"("Part":{"$typename":"IJS_Part","$id":2,"ID":"{00000000-0000-0000-0000-000000000001}","Label":"p",)"
    R"("Owner":{"$ref":1}},"Parts":[{"$ref":2},{"$typename":"IJS_Part","$id":3,)"
    R"("ID":"{00000000-0000-0000-0000-000000000002}","Label":"","Owner":null}]})";

// The golden with its escapes of non-ASCII characters replaced by the
// characters (the writer writes them unchanged).
QByteArray goldenAllUtf8()
{
    QByteArray g(goldenAll);
    g.replace("\\u00fc", "\xC3\xBC");
    g.replace("\\u20ac", "\xE2\x82\xAC");
    return g;
}

// The objects point at each other by address, so a graph must not be copied. p1 is both the link
// and the first list item, which produces a repeated reference. p2 keeps its defaults and so shows
// an empty label and a null owner. NText and NGuid are left unset to give null.
struct AllGraph {
    TIJS_All all;
    TIJS_Part p1, p2;
    AllGraph()
    {
        all.ID = QUuid::fromString(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
        all.SetText(QStringLiteral("q\"b\\s/\b\t\n\f\r\x01 \u00fc\u20ac"));
        all.SetNDouble(0.1);
        all.SetNBool(false);
        all.SetNInt(-7);
        all.SetFlag(true);
        // A TDateTime counts in days, so a date and the fraction for a time of day can simply be
        // added.
        all.SetWhen(rtl::EncodeDate(2024, 3, 5) + rtl::EncodeTime(14, 7, 9, 45));
        all.SetAt(rtl::EncodeTime(6, 30, 0, 0));
        all.SetKind(jkSecond);
        all.SetCount(42);
        // Above 2147483647, the largest 32-bit value, so a reader or writer that narrows the
        // number would be caught.
        all.SetBig(3000000000LL);
        all.SetRatio(1e20);
        all.SetLetter(u'x');
        all.SetData(QByteArray(3, '\0'));
        all.SetFileMeasures(QStringLiteral("{\"a\":1}"));
        all.SetHidden(QStringLiteral("never sent"));
        p1.ID = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-000000000001}"));
        p1.SetLabel(QStringLiteral("p"));
        p1.SetOwner(&all);
        p2.ID = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-000000000002}"));
        all.SetPart(&p1);
        all.Parts()->Add(&p1);
        all.Parts()->Add(&p2);
    }
};

} // namespace

TEST(DomainJson, EveryMemberTypeAgainstTheGoldenAndBack)
{
    AllGraph g;
    TCorvaneJsonSerializer writer;
    const QString text = writer.ToJson(&g.all);
    EXPECT_EQ(text.toUtf8(), goldenAllUtf8());
    // A second document numbers from 1 again.
    EXPECT_EQ(writer.ToJson(&g.all), text);
    EXPECT_EQ(writer.ToJson(nullptr), "null");

    Made made;
    TCorvaneJsonDeserializer reader;
    reader.OnFindObject = made.lookup();
    auto* back = dynamic_cast<TIJS_All*>(reader.FromJsonText(QString::fromUtf8(goldenAll), TIJS_All::StaticClass()));
    ASSERT_NE(back, nullptr);
    // One call for the root and one for each of the two parts. The "$ref" entries are answered
    // from the objects already read.
    EXPECT_EQ(made.calls, 3);
    EXPECT_EQ(back->Text(), g.all.Text());
    EXPECT_EQ(back->FileMeasures(), "{\"a\":1}");
    EXPECT_EQ(back->Data(), QByteArray(3, '\0'));
    // Compares addresses: the list and the link must hold one object, not two equal ones.
    EXPECT_EQ(back->Parts()->Items(0), back->Part());
    EXPECT_EQ(back->Part()->Owner(), back);
    EXPECT_TRUE(back->Hidden().isEmpty());
    EXPECT_TRUE(reader.AssignmentErrors().isEmpty()) << reader.AssignmentErrors().join(u'\n').toStdString();
    // Catches a loss in any written member that has no check of its own above.
    EXPECT_EQ(writer.ToJson(back).toUtf8(), goldenAllUtf8());
}

TEST(DomainJson, WrittenForms)
{
    AllGraph g;
    TCorvaneJsonSerializer writer;
    // Each case changes one member and gives the fragment it must produce. An empty byte array
    // becomes null, but an empty string set into a nullable stays "". A date without a time loses
    // its time part, and a zero date becomes "". For the long text, 76 Base64 characters carry 57
    // bytes, so the first 57 of the 100 letters fill a line before the break.
    struct Case {
        std::function<void(TIJS_All&)> set;
        const char* expected;
    } cases[] = {
        {[](TIJS_All& a) { a.SetData(QByteArray(1, '\xFF')); }, R"("Data":"\/m==")"},
        {[](TIJS_All& a) { a.SetData(QByteArray()); }, R"("Data":null)"},
        {[](TIJS_All& a) { a.SetWhen(rtl::EncodeDate(2024, 3, 5)); }, R"("When":"2024-03-05")"},
        {[](TIJS_All& a) { a.SetWhen(0); }, R"("When":"")"},
        {[](TIJS_All& a) { a.SetNText(QString()); }, R"("NText":"")"},
        {[](TIJS_All& a) { a.SetLetter(QChar()); }, R"("Letter":"")"},
        {[](TIJS_All& a) { a.ID = QUuid(); }, R"("ID":null)"},
        {[](TIJS_All& a) { a.SetFileMeasures(QString(100, u'a')); },
         R"("FileMeasures":"YWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFh\r\n)"},
    };
    for (const Case& c : cases) {
        // A fresh graph for every case, so that no earlier change can supply the fragment looked
        // for.
        AllGraph h;
        c.set(h.all);
        EXPECT_TRUE(writer.ToJson(&h.all).contains(QString::fromUtf8(c.expected))) << c.expected;
    }
    // A list object is an array of entities without "$selfcontained".
    const QString list = writer.ToJson(g.all.Parts());
    EXPECT_TRUE(list.startsWith(R"([{"$typename":"IJS_Part","$id":1,"ID")")) << list.toStdString();
    // A number JSON cannot hold fails naming its member.
    for (double bad : {std::nan(""), HUGE_VAL}) {
        g.all.SetRatio(bad);
        // The same writer is used again after it has failed, so a broken-off document must not
        // disturb the next one.
        try {
            writer.ToJson(&g.all);
            ADD_FAILURE() << "no error";
        } catch (const EDomainJsonError& e) {
            // The message has the class and the field's name, FRatio, where the document would say
            // "Ratio".
            EXPECT_TRUE(e.message().contains("TIJS_All.FRatio")) << e.message().toStdString();
        }
    }
}

// Data uses an alphabet that starts with the digits, followed by capitals and small letters. For
// "ab", the bytes 0x61 0x62 split into the six-bit values 24, 22 and 8, which give O, M and 8, and
// one "=" fills the group. Standard Base64 would give other letters, so the two codecs cannot
// stand in for each other.
TEST(DomainJson, Base64Forms)
{
    QByteArray bytes;
    struct Case {
        QByteArray data;
        const char* text;
    } cases[] = {{QByteArray(3, '\0'), "0000"}, {QByteArray(1, '\xFF'), "/m=="}, {"ab", "OM8="}, {"", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(domainjson::DataBase64Encode(c.data), c.text);
        // The same buffer serves all cases. The empty text comes after "ab", so decoding has to
        // replace the old content, not leave or extend it.
        ASSERT_TRUE(domainjson::DataBase64Decode(c.text, bytes)) << c.text;
        EXPECT_EQ(bytes, c.data);
    }
    // Among these are a length that is no multiple of four, padding in the middle, padding alone
    // and a character beyond ASCII. Refusal is a false result, not an exception.
    for (const char* bad : {"abc", "a=bc", "ab-=", "====", "\xC3\xA9xyz"})
        EXPECT_FALSE(domainjson::DataBase64Decode(QString::fromUtf8(bad), bytes)) << bad;
    const QString text = QString(200, u'\u00e9');
    const QString encoded = domainjson::TextBase64Encode(text);
    // A line holds 76 characters, that is 57 bytes. A break need not fall at the end of a
    // character, so the decoder has to join the lines before it makes text of the bytes.
    EXPECT_EQ(encoded.indexOf(QLatin1String("\r\n")), 76);
    QString decoded;
    ASSERT_TRUE(domainjson::TextBase64Decode(encoded, decoded));
    EXPECT_EQ(decoded, text);
    EXPECT_FALSE(domainjson::TextBase64Decode(QStringLiteral("abcde"), decoded));
}

// Failed conversions such as "x" for Count end the read with an exception, unlike a value refused
// by a setter, which is merely recorded. "Part" takes an entity or a reference, whereas the
// field's own name "FPart" takes a "$proxy" description, so the same number or object fails
// differently under each.
TEST(DomainJson, ReaderErrorsNameTheMember)
{
    struct Case {
        const char* json;
        // A fragment that the message must contain. The "$id" cases concern the object's own
        // number: 1.5 is no integer, and the same 1 on the outer and the inner object is a
        // duplicate.
        const char* message;
    } cases[] = {
        {R"({"$typename":"IJS_All","ID":"{00000000-0000-0000-0000-000000000009}","Flag":null})", "Flag: (Boolean): Not a JSON boolean"},
        {R"({"$typename":"IJS_All","ID":"{00000000-0000-0000-0000-000000000009}","Kind":"jkThird"})", "Kind: \"jkThird\" is not a value of TIJS_Kind"},
        {R"({"$typename":"IJS_All","ID":"{00000000-0000-0000-0000-000000000009}","Kind":7})", "Kind: 7 is not a value"},
        {R"({"$typename":"IJS_All","ID":"{00000000-0000-0000-0000-000000000009}","Data":"ab!="})", "Data: malformed Base64 data"},
        {R"({"$typename":"IJS_All","ID":"{00000000-0000-0000-0000-000000000009}","FileMeasures":"a"})", "FileMeasures: malformed Base64 text"},
        {R"({"$typename":"IJS_All","ID":"{00000000-0000-0000-0000-000000000009}","When":5})", "When: (TDateTime): Not a JSON String"},
        {R"({"$typename":"IJS_All","ID":"{00000000-0000-0000-0000-000000000009}","When":"2024-13-01"})", "When: (TDateTime)"},
        {R"({"$typename":"IJS_All","ID":"{00000000-0000-0000-0000-000000000009}","NGuid":1})", "NGuid: (TGUID): Not a JSON String or NULL"},
        {R"({"$typename":"IJS_All","ID":"{00000000-0000-0000-0000-000000000009}","Part":{"$ref":"x"}})", "Part: \"$ref\" is not an integer"},
        {R"({"$typename":"IJS_All","$id":1.5,"ID":"{00000000-0000-0000-0000-000000000009}"})", "TIJS_All: \"$id\" is not an integer"},
        {R"({"$typename":"IJS_All","$id":1,"ID":"{00000000-0000-0000-0000-000000000009}","Part":{"$typename":"IJS_Part","$id":1,"ID":"{00000000-0000-0000-0000-000000000008}"}})",
         "Duplicates not allowed"},
        {R"({"$typename":"IJS_All","ID":"{00000000-0000-0000-0000-000000000009}","Count":"x"})", "'x' is not a valid integer value"},
        {R"({"$typename":"IJS_All","ID":"{00000000-0000-0000-0000-000000000009}","Count":3000000000})", "Count: 3000000000 is out of range"},
        {R"({"$typename":"IJS_All","ID":"{00000000-0000-0000-0000-000000000009}","Part":{"$reference":"many"}})",
         "Invalid $reference indicator"},
        {R"({"$typename":"IJS_All","ID":"{00000000-0000-0000-0000-000000000009}","Part":{"$reference":"single","member":"x"}})",
         "Missing proxy class"},
        {R"({"$typename":"IJS_All","ID":"{00000000-0000-0000-0000-000000000009}","FPart":{"$proxy":"single","class":"IJS_All"}})",
         "(ProxyInfo): ProxyMember property not found"},
        {R"({"$typename":"IJS_All","ID":"{00000000-0000-0000-0000-000000000009}","FPart":5})",
         "FPart: (Proxy): Expected JSON Object, Array or Null"},
    };
    for (const Case& c : cases) {
        // Every case gets its own reader and objects, since a document that fails halfway may
        // already have left entities and numbers behind in the reader.
        Made made;
        TCorvaneJsonDeserializer reader;
        reader.OnFindObject = made.lookup();
        try {
            reader.FromJsonText(QString::fromUtf8(c.json), TIJS_All::StaticClass());
            ADD_FAILURE() << "no error for " << c.json;
        } catch (const Exception& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message)))
                << c.json << " -> " << e.message().toStdString();
        }
    }
    // Without a lookup an entity cannot be read.
    TCorvaneJsonDeserializer bare;
    EXPECT_THROW(bare.FromJsonText(R"({"$typename":"IJS_All","ID":"{00000000-0000-0000-0000-000000000009}"})", TIJS_All::StaticClass()),
                 EDomainJsonError);
}

// An integer member takes a whole number in its range however it is
// written (7, 7.0, 7e0, 1e3); any other number is refused saying why, never
// dropped: a fraction, a number beyond the member's range (negative ones
// too, and those only an exponent or a float makes), and one beyond what a
// double holds, named by its member and cut short when long.
TEST(DomainJson, IntegerMembersTakeWholeNumbersAndRefuseOthersSayingWhy)
{
    // Far beyond any number type, and long enough that the message has to shorten it. With a minus
    // sign the text has 10001 characters but is still reported as 10000 digits.
    const std::string digits(10000, '9');
    const struct {
        // The spelling in the message shows how the number was parsed. 2147483648 stays an
        // integer, while 2.147483648e9 is a double and is shown as 2147483648.0. Twenty nines
        // exceed even an unsigned 64-bit integer, so they become the double 1e+20. 1e400 does not
        // fit a double either and is quoted as it was written.
        const char* member;
        std::string number;
        // The 64-bit limits are not symmetric: -9223372036854775808 is accepted, even when written
        // with an exponent, while the same number without the sign is one too many.
        qint64 value;          // read when no message
        QString message = {};  // the refusal
    } cases[] = {
        {"Count", "7", 7},
        {"Count", "7.0", 7},
        {"Count", "7e0", 7},
        {"Count", "1e3", 1000},
        {"Count", "-2147483648", -2147483648LL},
        {"Count", "-2.147483648e9", -2147483648LL},
        {"NInt", "2147483647.0", 2147483647},
        {"Big", "9223372036854775807", 9223372036854775807LL},
        {"Big", "-9.2233720368547758e18", std::numeric_limits<qint64>::min()},
        {"Count", "1.5", 0, "Count: 1.5 is not a whole number"},
        {"NInt", "-0.25", 0, "NInt: -0.25 is not a whole number"},
        {"Count", "2147483648", 0, "Count: 2147483648 is out of range"},
        {"Count", "-2147483649", 0, "Count: -2147483649 is out of range"},
        {"Count", "2.147483648e9", 0, "Count: 2147483648.0 is out of range"},
        {"NInt", "1e10", 0, "NInt: 10000000000.0 is out of range"},
        {"NInt", "99999999999999999999", 0, "NInt: 1e+20 is out of range"},
        {"Big", "9223372036854775808", 0, "Big: 9223372036854775808 is out of range"},
        {"Big", "18446744073709551615", 0, "Big: 18446744073709551615 is out of range"},
        {"Big", "9.3e18", 0, "Big: 9.3e+18 is out of range"},
        {"Big", "-1e19", 0, "Big: -1e+19 is out of range"},
        {"Count", "1e400", 0, "Count: 1e400 is out of range"},
        {"NDouble", "-1E400", 0, "NDouble: -1E400 is out of range"},
        {"NInt", digits, 0, "NInt: 99999999999999999999... (10000 digits) is out of range"},
        {"Big", "-" + digits, 0, "Big: -9999999999999999999... (10000 digits) is out of range"},
    };
    for (const auto& c : cases) {
        // Shows which case failed. The number is cut to 30 characters to keep the long ones out of
        // the test output.
        SCOPED_TRACE(std::string(c.member) + " " + c.number.substr(0, 30));
        const QString json = QStringLiteral(R"({"$typename":"IJS_All","ID":"{00000000-0000-0000-0000-000000000009}","%1":%2})")
                                 .arg(QLatin1String(c.member), QString::fromStdString(c.number));
        Made made;
        TCorvaneJsonDeserializer reader;
        reader.OnFindObject = made.lookup();
        try {
            auto* a = static_cast<TIJS_All*>(reader.FromJsonText(json, TIJS_All::StaticClass()));
            ASSERT_NE(a, nullptr);
            // A number that should have been refused but was read fails here, since its case
            // carries a message.
            EXPECT_TRUE(c.message.isEmpty()) << "read, not refused";
            // Picks the getter for the member under test. NDouble has no branch because its one
            // case must be refused before this point.
            const qint64 read = QLatin1String(c.member) == QLatin1String("Count") ? a->Count()
                                : QLatin1String(c.member) == QLatin1String("Big") ? a->Big()
                                                                                  : a->NInt().valueOrDefault();
            EXPECT_EQ(read, c.value);
            // A nullable could yield a default value while being empty, so its having a value is
            // checked separately.
            if (QLatin1String(c.member) == QLatin1String("NInt"))
                EXPECT_TRUE(a->NInt().hasValue());
        } catch (const Exception& e) {
            // The whole text is compared, not a fragment. If a valid number is refused, its case
            // has an empty message, and the comparison fails.
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

// A single reader serves all the steps, because the later ones depend on what it remembers from
// document to document.
TEST(DomainJson, ReaderLeniencies)
{
    Made made;
    TCorvaneJsonDeserializer reader;
    reader.OnFindObject = made.lookup();
    auto* a = static_cast<TIJS_All*>(reader.FromJsonText(
        R"({"$typename":"IJS_All","ID":"11111111-2222-3333-4444-555555555555","Text":12,"NBool":null,)"
        R"("Count":"5","FileMeasures":"null","Unknown":1,"Letter":65,"Part":{"$ref":9},"NDouble":"2.5"})",
        TIJS_All::StaticClass()));
    ASSERT_NE(a, nullptr);
    // The identifier in the document has no braces and must still be understood.
    EXPECT_EQ(a->ID, QUuid::fromString(QStringLiteral("{11111111-2222-3333-4444-555555555555}")));
    EXPECT_EQ(a->Text(), "12");
    EXPECT_FALSE(a->NBool().hasValue());
    EXPECT_EQ(a->Count(), 5);
    // "null" would also pass as four Base64 characters, but it is taken as the word and gives an
    // empty text.
    EXPECT_EQ(a->FileMeasures(), "");
    // A number for a character member is its code: 65 is A.
    EXPECT_EQ(a->Letter(), u'A');
    // No object in the document has the number 9, so the reference leaves the link empty without
    // an error.
    EXPECT_EQ(a->Part(), nullptr);
    EXPECT_EQ(a->NDouble().valueOrDefault(), 2.5);
    // No "$typename", or one naming no class: no object, no lookup.
    const int calls = made.calls;
    EXPECT_EQ(reader.FromJsonText(R"({"ID":"{00000000-0000-0000-0000-000000000009}"})", TIJS_All::StaticClass()), nullptr);
    EXPECT_EQ(reader.FromJsonText(R"({"$typename":"IJS_Nothing","ID":"{00000000-0000-0000-0000-000000000009}"})", TIJS_All::StaticClass()), nullptr);
    EXPECT_EQ(reader.FromJsonText("[1]", TIJS_All::StaticClass()), nullptr);
    EXPECT_EQ(made.calls, calls);
    // The same type and key twice in one reader: one lookup, values updated.
    const char* again = R"({"$typename":"IJS_Part","ID":"{00000000-0000-0000-0000-00000000000A}","Label":"%1"})";
    auto* p1 = reader.FromJsonText(QString::fromLatin1(again).arg("one"), TIJS_Part::StaticClass());
    auto* p2 = reader.FromJsonText(QString::fromLatin1(again).arg("two"), TIJS_Part::StaticClass());
    // The lookup would have made a second object, so equal pointers mean the reader kept the first
    // under its type and identifier. The second document then changed the label of that same
    // object.
    EXPECT_EQ(p1, p2);
    EXPECT_EQ(static_cast<TIJS_Part*>(p2)->Label(), "two");
    EXPECT_EQ(made.calls, calls + 1);
    // A refused assignment is recorded and reading goes on.
    auto* p3 = static_cast<TIJS_Part*>(reader.FromJsonText(
        R"({"$typename":"IJS_Part","ID":"{00000000-0000-0000-0000-00000000000B}","Strict":"bad","Label":"after"})",
        TIJS_Part::StaticClass()));
    ASSERT_NE(p3, nullptr);
    EXPECT_EQ(p3->Label(), "after");
    // "Label" follows "Strict" in the document, so "after" shows that reading continued. The
    // record gives class, member and the setter's own message.
    EXPECT_EQ(reader.AssignmentErrors(), QStringList({"TIJS_Part.Strict: refused"}));
}

// ---------------------------------------------------------------------------

namespace {

class DomainJsonDb : public DomainDb {
protected:
    // The synchronisation's lookup: the stored object, or a new one
    // inserted at once with the identifier of the document.
    TCorvaneJsonDeserializer::TFindObjectEvent syncLookup(orm::ObjectManager& m, QStringList* classes = nullptr)
    {
        // The manager is held by reference and has to outlive the reader. When classes is given,
        // each class asked for is noted before the search, so the list shows what the reader tried
        // to reach, whether or not it was stored.
        return [&m, classes](TCorvaneJsonDeserializer&, TClass cls, const QString& id) -> TObject* {
            if (classes)
                classes->append(cls->name());
            const QUuid uid = QUuid::fromString(id);
            if (TObject* found = m.find(cls, uid))
                return found;
            TObject* o = cls->create();
            rtti::detail::checkedCast<TObject>(o);
            // The class is known at run time only, so the identifier is set through its registered
            // field. It has to be there before saveWithId, which stores the object under the
            // identifier it already has.
            cls->findField(QStringLiteral("ID"))->setValue(o, rtti::Value::from(uid));
            m.saveWithId(o);
            return o;
        };
    }
};

// QUuid gives small hexadecimal letters, while the documents have capitals.
QString idOf(const QUuid& id) { return id.toString(QUuid::WithBraces).toUpper(); }

} // namespace

// Takes one graph the whole way: it is written, written again from a new connection, read into a
// second database and written once more. Each text must equal the first, so the order of members
// and list items has to be stable as well.
TEST_F(DomainJsonDb, AuditFileGraph)
{
    FileGraph g;
    // More than 57 bytes, so that the Base64 text breaks into lines, which is asserted further
    // down.
    g.file->SetFileMeasures(QString(60, u'm') + QStringLiteral("/\u00e9"));
    om->save(g.file);
    om->flush();
    TCorvaneJsonSerializer writer;
    const QString text = writer.ToJson(g.file);
    const QString fileId = idOf(g.file->ID);
    EXPECT_TRUE(text.startsWith(QStringLiteral(R"({"$typename":"IBF_File","$id":1,"$selfcontained":true,"ID":"%1",)")
                                    .arg(fileId)))
        << text.left(200).toStdString();
    // The program by its identifier only; the areas' link back to the file.
    const QRegularExpression program(QStringLiteral(R"("Program":\{"\$typename":"IBF_Program","\$id":\d+,"ID":"%1"\})")
                                         .arg(QRegularExpression::escape(idOf(g.file->Program()->ID))));
    // The pattern ends the object right after its ID, so any further member of the program makes
    // it fail. The number is left open because it depends on how many objects were written before.
    EXPECT_TRUE(text.contains(program));
    EXPECT_FALSE(text.contains(QLatin1String(R"("Title":"Program")")));
    // Both areas, the schedule and the utility point back at the file.
    EXPECT_EQ(text.count(QLatin1String(R"("File":{"$ref":1})")), 4);
    for (const char* absent : {"\"Building\":", "\"AssignedToUsers\"", "\"VisibleToUsers\""})
        EXPECT_FALSE(text.contains(QLatin1String(absent))) << absent;
    // FileMeasures in text Base64: 76-character lines, slashes escaped.
    const QString measures = domainjson::TextBase64Encode(g.file->FileMeasures().value());
    // Builds the expected JSON spelling of the Base64 text: each slash gets a backslash, and each
    // line break becomes the four characters \r\n.
    QString escaped = measures;
    escaped.replace(u'/', QLatin1String("\\/")).replace(QLatin1String("\r\n"), QLatin1String("\\r\\n"));
    EXPECT_TRUE(measures.contains(QLatin1String("\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral(R"("FileMeasures":"%1")").arg(escaped)));

    // Written from a new manager, the links and lists load on demand.
    {
        auto reopened = reopen();
        EXPECT_EQ(writer.ToJson(reopened->om.find<TIBF_File>(g.file->ID)), text);
    }

    // Read into a second database, as the download does, and write again.
    DomainDb::Other target(dir.filePath(QStringLiteral("second.sdb")));
    // Opening the second connection does not create tables, so they are built here before the
    // lookup can insert anything.
    orm::DatabaseManager(target.db).buildDatabase();
    TCorvaneJsonDeserializer reader;
    reader.OnFindObject = syncLookup(target.om);
    auto* back = dynamic_cast<TIBF_File*>(reader.FromJsonText(text, TIBF_File::StaticClass()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Areas()->Count(), 2);
    // The area's link must be the very object returned, which shows that "$ref" was resolved while
    // its target was still being read.
    EXPECT_EQ(back->Areas()->Items(1)->File(), back);
    EXPECT_EQ(back->FileMeasures().value(), g.file->FileMeasures().value());
    EXPECT_EQ(back->Building(), nullptr);
    EXPECT_TRUE(reader.AssignmentErrors().isEmpty()) << reader.AssignmentErrors().join(u'\n').toStdString();
    // A utility's "JSONDatd" is written but has no property to be read
    // through: everything else comes back byte for byte.
    TIBF_Utility* utility = back->Utilities()->Items(0);
    EXPECT_FALSE(utility->JSONData().hasValue());
    // Sets by hand the one value that the reader could not assign, so the texts can be compared as
    // a whole.
    utility->SetJSONData(QStringLiteral("{}"));
    EXPECT_EQ(writer.ToJson(back).toUtf8(), text.toUtf8());
    // Foreign keys are switched on for this connection, so the rows read from the document must
    // also be stored with valid links.
    target.om.flush();
}

// The smallest document with a cycle: a file, one area and the area's way back to it. It is
// checked first in memory and then, after the flush, through a second connection that cannot see
// the first manager's objects.
TEST_F(DomainJsonDb, TheReadersDocumentExample)
{
    const QString fileId = QStringLiteral("{0A000000-0000-0000-0000-000000000001}");
    const QString areaId = QStringLiteral("{0B000000-0000-0000-0000-000000000002}");
    const QString doc = QStringLiteral(R"({"$typename":"IBF_File","$id":1,"$selfcontained":true,"ID":"%1",)"
                                       R"("Areas":[{"$typename":"IBF_Area","$id":2,"ID":"%2","File":{"$ref":1}}]})")
                            .arg(fileId, areaId);
    TCorvaneJsonDeserializer reader;
    reader.OnFindObject = syncLookup(*om);
    auto* file = dynamic_cast<TIBF_File*>(reader.FromJsonText(doc, TIBF_File::StaticClass()));
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->Areas()->Count(), 1);
    EXPECT_EQ(file->Areas()->Items(0)->File(), file);
    EXPECT_EQ(idOf(file->Areas()->Items(0)->ID), areaId);
    om->flush();
    auto other = reopen();
    auto* stored = other->om.find<TIBF_File>(QUuid::fromString(fileId));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->Areas()->Count(), 1);
}

// Each document puts something where it does not belong. None may cause a lookup for the wrong
// class, attach an object or change a row.
TEST_F(DomainJsonDb, HostileDocumentsLeaveTheDatabaseAlone)
{
    auto* settings = new TCOSettings();
    settings->SetPortalURL(QStringLiteral("https://portal.example"));
    om->save(settings);
    om->flush();
    const QString settingsId = idOf(settings->ID);
    // Left open after the ID, so that each case adds one member and the closing brace. All of them
    // use the same identifier and so work on the same file object.
    const QString fileHead = QStringLiteral(R"({"$typename":"IBF_File","$id":1,"ID":"{0A000000-0000-0000-0000-00000000000F}",)");
    // The first two aim at the stored settings row, once as the root and once as an area. Others
    // put a building among the areas, an area in the client link, or the file itself in its own
    // list. The last two nest 100000 brackets, which would exhaust the stack if the reader
    // followed them by plain recursion.
    const QString hostile[] = {
        QStringLiteral(R"({"$typename":"TCOSettings","$id":1,"ID":"%1","PortalURL":"evil"})").arg(settingsId),
        fileHead + QStringLiteral(R"("Areas":[{"$typename":"TCOSettings","$id":2,"ID":"%1","PortalURL":"evil"}]})")
                       .arg(settingsId),
        fileHead + QStringLiteral(R"("Areas":[{"$typename":"IBF_Building","$id":2,"ID":"{0C000000-0000-0000-0000-000000000003}","GoogleAddress":"x"}]})"),
        fileHead + QStringLiteral(R"("ClientInfo":{"$typename":"IBF_Area","$id":2,"ID":"{0D000000-0000-0000-0000-000000000004}"}})"),
        fileHead + QStringLiteral(R"("Areas":[{"$ref":1}]})"),
        fileHead + QStringLiteral(R"("ClientInfo":{"$ref":"x"}})"),
        QString(100000, u'[') + QString(100000, u']'),
        fileHead + QStringLiteral(R"("Areas":)") + QString(100000, u'[') + QString(100000, u']') + u'}',
    };
    QStringList looked;
    for (const QString& doc : hostile) {
        TCorvaneJsonDeserializer reader;
        reader.OnFindObject = syncLookup(*om, &looked);
        // Both outcomes are allowed: an EDomainJsonError, or a result to which nothing was
        // attached. Any other exception ends the test as a failure.
        try {
            TObject* o = reader.FromJsonText(doc, TIBF_File::StaticClass());
            if (auto* f = dynamic_cast<TIBF_File*>(o)) {
                EXPECT_EQ(f->Areas()->Count(), 0) << doc.left(120).toStdString();
                EXPECT_EQ(f->ClientInfo(), nullptr);
            }
        } catch (const EDomainJsonError&) {
        }
    }
    // Writes out whatever the documents may have changed in the manager's objects, so that a wrong
    // change would show in the rows read below.
    om->flush();
    // The class has to be checked against the expected one before the lookup, because this lookup
    // inserts what it cannot find.
    EXPECT_FALSE(looked.contains(QLatin1String("TCOSettings")));
    EXPECT_FALSE(looked.contains(QLatin1String("TIBF_Building")));
    EXPECT_FALSE(looked.contains(QLatin1String("TIBF_Area")));
    auto other = reopen();
    auto* row = other->om.findFirst<TCOSettings>();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->PortalURL(), "https://portal.example");
    EXPECT_EQ(other->om.count(TIBF_Building::StaticClass()), 0);
    EXPECT_EQ(other->om.count(TIBF_Area::StaticClass()), 0);
}

// Shows the two ways a link can stay open: a "$reference" whose target the lookup declines is put
// on the deferred list, while a "$proxy" description without a loader is not.
TEST(DomainJson, DeferredReferencesAndLinkDescriptions)
{
    Made made;
    TCorvaneJsonDeserializer reader;
    auto makeAll = made.lookup();
    // The lookup supplies the file-level object only.
    reader.OnFindObject = [&](TCorvaneJsonDeserializer& r, TClass cls, const QString& id) -> TObject* {
        return cls == TIJS_All::StaticClass() ? makeAll(r, cls, id) : nullptr;
    };
    auto* a = static_cast<TIJS_All*>(reader.FromJsonText(
        R"({"$typename":"IJS_All","ID":"{00000000-0000-0000-0000-000000000009}",)"
        R"("Part":{"$reference":"single","class":"IJS_All","member":"Part",)"
        R"("$id":"{00000000-0000-0000-0000-000000000009}","$typename":"IJS_Part","key":"{7}"},)"
        R"("FParts":{"$proxy":"list","class":"IJS_All","member":"Parts","key":1}})",
        TIJS_All::StaticClass()));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Part(), nullptr);
    ASSERT_EQ(reader.DeferredLoadListCount(), 1);
    const TDeferredLoadItem& item = reader.DeferredLoadListGet(0);
    // The document says "IJS_All", and the item holds the class's own name with its leading T.
    EXPECT_EQ(item.className, "TIJS_All");
    EXPECT_EQ(item.itemType, "TIJS_Part");
    EXPECT_EQ(item.itemKey, "{7}");
    EXPECT_FALSE(item.isListMember);
    // One item means that index 0 is the last valid one.
    EXPECT_THROW(reader.DeferredLoadListGet(1), EArgumentOutOfRangeException);
    // A link description is checked and leaves the link as it was: there
    // is no loader to give it, and the entity's own list must not be lost.
    ASSERT_NE(a->Parts(), nullptr);
    EXPECT_EQ(a->Parts()->Count(), 0);
}

// An entity with a blob, reached by its field's own name.
class TIJS_Blobbed : public TBOBaseObject {
    VORN_CLASS(TIJS_Blobbed)
    BO_ID
public:
    TIJS_Blobbed() = default;
    orm::TBlob FPicture;
};

VORN_RTTI_CLASS(TIJS_Blobbed, TBOBaseObject)
{
    using Self = TIJS_Blobbed;
    bo::entity(cls);
    ID_FIELD();
    // Registered as a field without a property, so the document reaches it as "FPicture", while
    // the writer calls it "Picture".
    cls.field("FPicture", &TIJS_Blobbed::FPicture);
}

// The reader's hooks: where each is called and what it changes.
TEST(DomainJson, ReaderHooksFireWhereTheyBelong)
{
    // OnEntityCreated: once for each object finished, inner ones first,
    // repeats ("$ref") not; the same order as Entities().
    {
        Made made;
        TCorvaneJsonDeserializer reader;
        reader.OnFindObject = made.lookup();
        std::vector<TObject*> created;
        reader.OnEntityCreated = [&](TCorvaneJsonDeserializer& sender, TObject* o) {
            EXPECT_EQ(&sender, &reader);
            created.push_back(o);
        };
        auto* all = static_cast<TIJS_All*>(reader.FromJsonText(QString::fromUtf8(goldenAll), TIJS_All::StaticClass()));
        ASSERT_NE(all, nullptr);
        // The second mention of Part is a reference and adds no call. The root comes last because
        // it is finished only after everything inside it.
        ASSERT_EQ(created.size(), 3u);
        EXPECT_EQ(created[0], all->Part());
        EXPECT_EQ(created[1], all->Parts()->Items(1));
        EXPECT_EQ(created[2], all);
        EXPECT_EQ(created, reader.Entities());
    }

    // OwnsEntities: the reader frees what it read, an entity read twice once.
    const char* twice = R"({"$typename":"IJS_Part","ID":"{00000000-0000-0000-0000-00000000000A}","Label":"x"})";
    std::vector<TObject*> read;
    for (const bool owns : {false, true}) {
        auto reader = std::make_unique<TCorvaneJsonDeserializer>();
        // Owning is off until asked for, since a lookup usually hands out objects that belong to
        // someone else. Here nothing else owns them, so in the first round the test deletes the
        // object itself.
        EXPECT_FALSE(reader->OwnsEntities());
        reader->SetOwnsEntities(owns);
        reader->OnFindObject = [](TCorvaneJsonDeserializer&, TClass cls, const QString&) { return cls->create(); };
        TObject* a = reader->FromJsonText(QString::fromLatin1(twice), TIJS_Part::StaticClass());
        EXPECT_EQ(reader->FromJsonText(QString::fromLatin1(twice), TIJS_Part::StaticClass()), a);
        // The same object is listed twice, once for each document read, so an owning reader has to
        // take care to free it once.
        EXPECT_EQ(reader->Entities().size(), 2u);
        reader.reset();
        // Asks by address, without touching the object, which in the owning round has already been
        // freed.
        EXPECT_EQ(rtti::live::contains(a), !owns);
        if (!owns)
            delete a;
    }

    // ProxyLoader: a description read into a lazy link's own field makes
    // the link ask the loader on its first read; a list the entity owns is
    // filled in place.
    {
        Made made;
        TCorvaneJsonDeserializer reader;
        reader.OnFindObject = made.lookup();
        TIJS_Part loadedPart, listed1, listed2;
        TList<TIJS_Part> loadedList;
        loadedList.Add(&listed1);
        loadedList.Add(&listed2);
        std::vector<TJsonProxyInfo> asked;
        reader.ProxyLoader = [&](const TJsonProxyInfo& info) -> TObject* {
            asked.push_back(info);
            // The two results have unrelated pointer types, so one is cast to give the expression
            // a common type.
            return info.isList ? static_cast<TObject*>(&loadedList) : &loadedPart;
        };
        auto* a = static_cast<TIJS_All*>(reader.FromJsonText(
            R"({"$typename":"IJS_All","ID":"{00000000-0000-0000-0000-000000000009}",)"
            R"("FPart":{"$proxy":"single","class":"IJS_All","member":"Part","key":5},)"
            R"("FParts":{"$proxy":"LIST","class":"IJS_All","member":"Parts","key":"k"}})",
            TIJS_All::StaticClass()));
        ASSERT_NE(a, nullptr);
        // Reading the document stores the descriptions and loads nothing. The loader is first
        // asked when Part() is called.
        EXPECT_TRUE(asked.empty());
        EXPECT_EQ(a->Part(), &loadedPart);
        // peek returns the entity's list without starting the load. Parts() then has to return
        // that same list, now holding the loader's two items, and not loadedList itself.
        TList<TIJS_Part>* own = a->FParts.peek();
        EXPECT_EQ(a->Parts(), own);
        ASSERT_EQ(own->Count(), 2);
        EXPECT_EQ(own->Items(1), &listed2);
        // One request for each member, in the order they were read. "LIST" in capitals is
        // understood as a list too.
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_FALSE(asked[0].isList);
        // The loader sees the class name as the document spells it, without the T that a deferred
        // item gets. Keys keep their JSON type as well: 5 arrives as a 64-bit integer and "k" as a
        // string.
        EXPECT_EQ(asked[0].className, QStringLiteral("IJS_All"));
        EXPECT_EQ(asked[0].memberName, QStringLiteral("Part"));
        EXPECT_EQ(asked[0].key.vt(), varInt64);
        EXPECT_EQ(asked[0].key.rawInt64(), 5);
        EXPECT_TRUE(asked[1].isList);
        EXPECT_TRUE(asked[1].key.isString());
        EXPECT_EQ(asked[1].key.rawString(), QStringLiteral("k"));
    }

    // BlobLoader: a described blob is read on first use, through the
    // loader (empty bytes without one); the writer describes it again
    // while it is unread.
    for (const bool withLoader : {true, false}) {
        Made made;
        TCorvaneJsonDeserializer reader;
        reader.OnFindObject = made.lookup();
        std::vector<TJsonBlobInfo> asked;
        if (withLoader)
            reader.BlobLoader = [&](const TJsonBlobInfo& info) {
                asked.push_back(info);
                return QByteArray("png!");
            };
        auto* b = static_cast<TIJS_Blobbed*>(reader.FromJsonText(
            R"({"$typename":"IJS_Blobbed","ID":"{00000000-0000-0000-0000-00000000000B}",)"
            R"("FPicture":{"$lazyblob":true,"class":"IJS_Blobbed","member":"Picture","key":true}})",
            TIJS_Blobbed::StaticClass()));
        ASSERT_NE(b, nullptr);
        EXPECT_FALSE(b->FPicture.isLoaded());
        EXPECT_TRUE(asked.empty());
        // Writing must not load the blob. The new description carries the entity's own identifier
        // as the key, not the key from the document.
        EXPECT_EQ(TCorvaneJsonSerializer().ToJson(b),
                  QStringLiteral(R"({"$typename":"IJS_Blobbed","$id":1,"$selfcontained":true,)"
                                 R"("ID":"{00000000-0000-0000-0000-00000000000B}","Picture":{"$lazyblob":true,)"
                                 R"("key":"{00000000-0000-0000-0000-00000000000B}","class":"IJS_Blobbed",)"
                                 R"("member":"Picture"}})"));
        // This call is the first use and triggers the load.
        EXPECT_EQ(b->FPicture.data(), withLoader ? QByteArray("png!") : QByteArray());
        ASSERT_EQ(asked.size(), withLoader ? 1u : 0u);
        if (withLoader) {
            EXPECT_EQ(asked[0].className, QStringLiteral("IJS_Blobbed"));
            EXPECT_EQ(asked[0].memberName, QStringLiteral("Picture"));
            // The loader still gets the document's key, a boolean here, although the writer put
            // another one in its text.
            EXPECT_EQ(asked[0].key.vt(), varBoolean);
            EXPECT_TRUE(asked[0].key.rawBool());
        }
    }

    // A blob's other forms, and the descriptions' errors.
    {
        Made made;
        TCorvaneJsonDeserializer reader;
        reader.OnFindObject = made.lookup();
        // Every call uses the same identifier and reader, so each value is read into the same
        // entity and replaces the one before.
        auto blob = [&](const char* value) {
            auto* b = static_cast<TIJS_Blobbed*>(reader.FromJsonText(
                QStringLiteral(R"({"$typename":"IJS_Blobbed","ID":"{00000000-0000-0000-0000-000000000001}","FPicture":%1})").arg(QLatin1String(value)),
                TIJS_Blobbed::StaticClass()));
            return b ? &b->FPicture : nullptr;
        };
        // A string is taken as the blob's content in the Data alphabet, where "0000" is three zero
        // bytes.
        EXPECT_EQ(blob(R"("0000")")->data(), QByteArray(3, '\0'));
        EXPECT_TRUE(blob("null")->isNull());
        try {
            blob("5");
            ADD_FAILURE() << "a number read into a blob";
        } catch (const EDomainJsonError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("FPicture: (TBlob): Not JSON String nor Null"));
        }
        const struct {
            const char* json;
            // Chooses which of the two description parsers gets the text. Apart from the ones that
            // are no object, each text leaves out one required member, which the message must
            // name.
            bool blob;
            const char* message;
        } errors[] = {
            {"[]", false, "(ProxyInfo): Expected JSON Object"},
            {R"({"class":"C","member":"M"})", false, "(ProxyInfo): Proxy property not found"},
            {R"({"$proxy":"single","member":"M"})", false, "(ProxyInfo): ProxyClass property not found"},
            {R"({"$proxy":"single","class":"C"})", false, "(ProxyInfo): ProxyMember property not found"},
            {"1", true, "(BlobInfo): Not a JSON object"},
            {R"({"$lazyblob":true,"member":"M"})", true, "(BlobInfo): ProxyClass property not found"},
            {R"({"$lazyblob":true,"class":"C"})", true, "(BlobInfo): ProxyMember property not found"},
            {R"({"class":"C","member":"M"})", true, "(BlobInfo): Blob property not found"},
        };
        for (const auto& e : errors) {
            const auto j = nlohmann::ordered_json::parse(e.json);
            try {
                if (e.blob)
                    reader.BlobInfoFromJson(j);
                else
                    reader.ProxyInfoFromJson(j);
                ADD_FAILURE() << e.json;
            } catch (const EDomainJsonError& x) {
                EXPECT_EQ(x.message(), QString::fromLatin1(e.message)) << e.json;
            }
        }
        const TJsonProxyInfo info = reader.ProxyInfoFromJson(
            nlohmann::ordered_json::parse(R"({"$proxy":"single","class":"C","member":"M","key":2.5})"));
        EXPECT_EQ(info.key.vt(), varDouble);
        EXPECT_EQ(info.key.rawDouble(), 2.5);
        // The key may be missing and is then null. "$lazyblob" is 1 here, not true, so its
        // presence is enough.
        EXPECT_TRUE(reader.BlobInfoFromJson(nlohmann::ordered_json::parse(R"({"$lazyblob":1,"class":"C","member":"M"})"))
                        .key.isNull());
    }
}

// Deferred references resolved later: from what the reader read or, as a
// second chance, from OnTryResolveFromDatabase; into a link or a list.
TEST(DomainJson, DeferredReferencesResolveIntoLinksAndLists)
{
    Made made;
    TCorvaneJsonDeserializer reader;
    auto makeAll = made.lookup();
    // Makes the root and declines the parts, which turns both references into deferred items.
    reader.OnFindObject = [&](TCorvaneJsonDeserializer& r, TClass cls, const QString& id) -> TObject* {
        return cls == TIJS_All::StaticClass() ? makeAll(r, cls, id) : nullptr;
    };
    auto* a = static_cast<TIJS_All*>(reader.FromJsonText(
        R"({"$typename":"IJS_All","ID":"{00000000-0000-0000-0000-000000000009}","Parts":[)"
        R"({"$reference":"list","class":"IJS_All","member":"Parts","$id":"{00000000-0000-0000-0000-000000000009}","$typename":"IJS_Part","key":"{8}"}],)"
        R"("Part":{"$reference":"single","class":"IJS_All","member":"Part","$id":"{00000000-0000-0000-0000-000000000009}","$typename":"IJS_Part","key":"{7}"}})",
        TIJS_All::StaticClass()));
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(reader.DeferredLoadListCount(), 2);
    // These are references into the reader's list. They are used while it is unchanged, and the
    // items are fetched anew after the removal below.
    const TDeferredLoadItem& toList = reader.DeferredLoadListGet(0);
    const TDeferredLoadItem& toLink = reader.DeferredLoadListGet(1);
    EXPECT_TRUE(toList.isListMember);

    // Nothing read and no second chance: not resolved.
    EXPECT_FALSE(reader.TryResolveReference(toLink));
    TIJS_Part stored7, stored8;
    std::vector<QString> asked;
    reader.OnTryResolveFromDatabase = [&](TCorvaneJsonDeserializer&, const TDeferredLoadItem& item) -> TObject* {
        asked.push_back(item.itemKey);
        // The key alone decides which object is returned, so a mix-up of the two items would put
        // the wrong part in place.
        return item.itemKey == u"{7}" ? &stored7 : item.itemKey == u"{8}" ? &stored8 : nullptr;
    };
    EXPECT_TRUE(reader.TryResolveReference(toLink));
    EXPECT_EQ(a->Part(), &stored7);
    EXPECT_TRUE(reader.TryResolveReference(toList));
    // Resolving a list reference adds the object to the owner's list, whereas the link above was
    // assigned.
    ASSERT_EQ(a->Parts()->Count(), 1);
    EXPECT_EQ(a->Parts()->Items(0), &stored8);
    // Each item was asked for once, in the order it was resolved. The first failed try left no
    // trace, as the callback was not set yet.
    EXPECT_EQ(asked, (std::vector<QString>{QStringLiteral("{7}"), QStringLiteral("{8}")}));

    // Items stay until the caller removes them.
    EXPECT_EQ(reader.DeferredLoadListCount(), 2);
    reader.DeferredLoadListRemoveItem(toLink);
    ASSERT_EQ(reader.DeferredLoadListCount(), 1);
    EXPECT_TRUE(reader.DeferredLoadListGet(0).isListMember);

    // An owner never read, a link member its class lacks, a list member it lacks.
    TDeferredLoadItem item = reader.DeferredLoadListGet(0);
    // This field holds the owner's key. No object with {5} was read, so there is nowhere to put
    // the result, and that is an error.
    item.classKeyName = QStringLiteral("{5}");
    EXPECT_THROW(reader.TryResolveReference(item), EDomainJsonError);
    // Takes the valid owner again, so that the missing member is the only thing wrong.
    item = reader.DeferredLoadListGet(0);
    item.isListMember = false;
    item.classMemberName = QStringLiteral("Nope");
    try {
        reader.TryResolveReference(item);
        ADD_FAILURE() << "a member the class lacks";
    } catch (const EDomainJsonError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Member \"Nope\" not found on class \"TIJS_All\"."));
    }
    item.isListMember = true;
    // With the same missing name, a list member gives false where a link member throws. Callers
    // have to handle both.
    EXPECT_FALSE(reader.TryResolveReference(item));
}

// A list member is found under its name or, else, under "_" and its name.
TEST(DomainJson, DeferredReferenceResolvesIntoAListNamedWithAnUnderscore)
{
    Made made;
    TCorvaneJsonDeserializer reader;
    auto makeBox = made.lookup();
    // The box itself is created and its part declined, so the list entry is deferred.
    reader.OnFindObject = [&](TCorvaneJsonDeserializer& r, TClass cls, const QString& id) -> TObject* {
        return cls == TIJS_Box::StaticClass() ? makeBox(r, cls, id) : nullptr;
    };
    auto* box = static_cast<TIJS_Box*>(reader.FromJsonText(
        R"({"$typename":"IJS_Box","ID":"{00000000-0000-0000-0000-000000000009}","Parts":[)"
        R"({"$reference":"list","class":"IJS_Box","member":"Parts","$id":"{00000000-0000-0000-0000-000000000009}","$typename":"IJS_Part","key":"{8}"}]})",
        TIJS_Box::StaticClass()));
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(reader.DeferredLoadListCount(), 1);
    const TDeferredLoadItem& item = reader.DeferredLoadListGet(0);
    ASSERT_TRUE(item.isListMember);
    // The item keeps the name from the document. The class has the property "_Parts", so the
    // underscore comes in when the reference is resolved.
    ASSERT_EQ(item.classMemberName, QStringLiteral("Parts"));
    TIJS_Part stored;
    reader.OnTryResolveFromDatabase = [&](TCorvaneJsonDeserializer&, const TDeferredLoadItem&) -> TObject* {
        return &stored;
    };
    EXPECT_TRUE(reader.TryResolveReference(item));
    ASSERT_EQ(box->Parts()->Count(), 1);
    EXPECT_EQ(box->Parts()->Items(0), &stored);
}
