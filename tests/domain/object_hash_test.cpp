// The object hash: the input texts of each value type, mapping order for
// area items, the types that take part, and the same digest under a German
// locale as under the C locale.
#include "domain_fixture.h"
#include "domain/class_mapping_helpers.h"
#include "domain/md5_hash_helpers.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtti/declare.h"
#include <QCryptographicHash>
#include <QLocale>
#include <ctime>

// The hash uses the position of the value, so hcBlue counts as "2"; reordering the names changes
// the expected input.
VORN_ENUM(THashColor, hcRed, hcGreen, hcBlue)

class THashBase : public TObject {
    VORN_CLASS(THashBase)
public:
    QString BaseText;
};

// Has a property for each kind of value the hash treats in its own way, and some that it must
// leave out.
class THashThing : public THashBase {
    VORN_CLASS(THashThing)
public:
    QString Text;
    int Count = 0;
    double Ratio = 0;
    bool Flag = false;
    double When = 0;
    double Day = 0;
    THashColor Color = hcRed;
    QChar Letter;
    int64_t Big = 0;
    Nullable<bool> NFlag;
    Nullable<int> NCount;
    Nullable<double> NRatio;
    Nullable<QString> NText;
    QString Secret;
    // Registered below with a getter only, which keeps it out of the hash.
    QString ReadOnlyText;
    QString Computed() const { return QStringLiteral("ignored"); }
};

VORN_RTTI_CLASS(THashBase, TObject)
{
    cls.property("BaseText", &THashBase::BaseText, &THashBase::BaseText);
}

// The order of registration is the order in which the values are joined for the digest. Moving a
// line here breaks the expected input in the tests.
VORN_RTTI_CLASS(THashThing, THashBase)
{
    using T = THashThing;
    cls.property("Text", &T::Text, &T::Text);
    cls.property("Count", &T::Count, &T::Count);
    cls.property("Ratio", &T::Ratio, &T::Ratio);
    cls.property("Flag", &T::Flag, &T::Flag);
    // The member is a plain double; the declared type is what makes the hash write it as a date
    // and time and not as a number.
    cls.property("When", &T::When, &T::When).type(rtti::dateTimeType());
    cls.property("Day", &T::Day, &T::Day).type(rtti::dateType());
    cls.property("Color", &T::Color, &T::Color);
    cls.property("Letter", &T::Letter, &T::Letter);
    cls.property("Big", &T::Big, &T::Big);
    cls.property("NFlag", &T::NFlag, &T::NFlag);
    cls.property("NCount", &T::NCount, &T::NCount);
    cls.property("NRatio", &T::NRatio, &T::NRatio);
    cls.property("NText", &T::NText, &T::NText);
    cls.property("Secret", &T::Secret, &T::Secret).attr<ExcludeFromHashAttribute>();
    cls.property("ReadOnlyText", &T::ReadOnlyText);
    cls.property("Computed", &T::Computed);
}

namespace {

// Builds the expected digest from the joined input, in upper-case hex as ComputeObjectHash returns
// it.
QString md5(const QByteArray& input)
{
    return QString::fromLatin1(QCryptographicHash::hash(input, QCryptographicHash::Md5).toHex().toUpper());
}

// The digest of an input without bytes. It is not the same as the empty string, which is the
// answer for a type that takes no part.
const QString emptyDigest = QStringLiteral("D41D8CD98F00B204E9800998ECF8427E");

class ObjectHash : public DomainDb {
protected:
    void TearDown() override
    {
        // The default locale and the format settings belong to the whole process, so they are put
        // back here, even after a test that stopped at a failed ASSERT.
        QLocale::setDefault(QLocale::c());
        rtl::pinForTests();
        DomainDb::TearDown();
    }
    // One stored item class "Lamp" whose mapping binds, in this order:
    // S100_2, S100_1, F1, B1, I1, MaterialCost (carries the attribute),
    // S100_3 (marked in the mapping).
    void storeLampMapping()
    {
        auto* module = new TIBF_AreaItemClassMappingModule();
        module->SetMappingModule("M");
        auto* m = new TIBF_AreaItemClassMapping();
        m->SetClassIdentifier("Lamp");
        // S100_2 stands before S100_1 on purpose: a hash that followed the column numbers instead
        // of the mapping would give another digest.
        const struct {
            const char* name;
            const char* column;
            bool noHash;
        } rows[] = {{"Second", "S100_2", false}, {"First", "S100_1", false}, {"Watts", "F1", false},
                    {"On", "B1", false},         {"Count", "I1", false},    {"Cost", "MaterialCost", false},
                    {"Note", "S100_3", true}};
        for (const auto& r : rows) {
            auto* p = new TIBF_MappingProperty();
            p->SetName(r.name);
            p->SetColumnName(r.column);
            p->SetDataType("string");
            // For the other rows the flag is never set, so the tests also show that an untouched
            // flag does not exclude a property.
            if (r.noHash)
                p->SetIsExcludeFromHash(true);
            m->Properties()->Add(p);
        }
        module->ClassMappings()->Add(m);
        // The mapping has to be stored before the two global lookups are initialised from the
        // manager below.
        om->save(module);
        om->flush();
        GlobalValueListClassMappings().Initialize(*om);
        GlobalAreaItemClassMappings().Initialize(*om);
    }
    static void fill(THashThing& t)
    {
        t.BaseText = "base";
        t.Text = QStringLiteral("a\u00e9\U0001F600");
        t.Count = -42;
        t.Ratio = 1234.5;
        t.Flag = true;
        t.When = rtl::EncodeDate(2024, 3, 5) + rtl::EncodeTime(14, 7, 9, 45);
        t.Day = 45000;
        t.Color = hcBlue;
        t.Letter = u'A';
        t.Big = 7;
        t.NFlag = true;
        t.NRatio = 0.000001;
        // Present but empty, while NCount is never set. Both add nothing to the input.
        t.NText = QString();
        t.Secret = "secret";
        t.ReadOnlyText = "ro";
    }
};

} // namespace

TEST_F(ObjectHash, AnyObjectHashesItsPropertiesOwnClassFirst)
{
    THashThing t;
    fill(t);
    // Own properties in order, the base class's last; TDate, Int64, the
    // excluded, read-only and computed properties take no part; the
    // surrogate pair gives two "?".
    const QByteArray input = "a???" "-42" "1234.5" "1" "2024-03-05 14:07:09.045" "2" "65"
                             "-1" "" "1E-6" "" "base";
    // Read in order of registration: Flag gives "1" but NFlag "-1", and the two empty pieces stand
    // for NCount and NText.
    EXPECT_EQ(ComputeObjectHash(&t), md5(input));

    const rtti::ClassType* c = THashThing::StaticClass();
    struct Case {
        const char* property;
        const char* text;
    } cases[] = {{"Flag", "1"}, {"NFlag", "-1"}, {"NCount", ""}, {"When", "2024-03-05 14:07:09.045"},
                 {"Color", "2"}, {"Letter", "65"}, {"NText", ""}};
    // Checks values one at a time, since a wrong digest would not tell which property caused it.
    for (const Case& k : cases) {
        const rtti::Property* p = c->findProperty(k.property);
        EXPECT_EQ(ValueToHashText(p, p->getValue(&t)), k.text) << k.property;
    }
    // A nullable false gives "0", so it stays distinct from an absent flag, which gives no text.
    t.NFlag = false;
    EXPECT_EQ(ValueToHashText(c->findProperty("NFlag"), c->findProperty("NFlag")->getValue(&t)), "0");
    // Numbers take the exponent form only below 0.00001 or past 15 digits.
    const struct {
        double value;
        const char* text;
    } numbers[] = {{0.00005, "0.00005"}, {0.00001, "0.00001"}, {-0.0000123, "-0.0000123"}, {0.0001, "0.0001"},
                   {0.000001, "1E-6"}, {-0.0000099, "-9.9E-6"}, {999999999999999.0, "999999999999999"},
                   {1e15, "1E15"}};
    // The pairs sit on both sides of each limit: 0.00001 stays plain but -0.0000099 becomes
    // -9.9E-6, and fifteen nines stay plain but 1e15, with sixteen digits, becomes 1E15.
    for (const auto& n : numbers) {
        t.Ratio = n.value;
        EXPECT_EQ(ValueToHashText(c->findProperty("Ratio"), c->findProperty("Ratio")->getValue(&t)), QLatin1String(n.text))
            << n.value;
    }
    // Secret is left out through its attribute, whereas Day and Big are left out through their
    // types.
    EXPECT_TRUE(HasExcludeFromHashAttribute(c->findProperty("Secret")));
    EXPECT_FALSE(IsHashableType(c->findProperty("Day")->type()));
    EXPECT_FALSE(IsHashableType(c->findProperty("Big")->type()));
    EXPECT_TRUE(IsHashableType(c->findProperty("Letter")->type()));
}

TEST_F(ObjectHash, AreaItemHashesItsMappedValuesThenIdentifierAndName)
{
    storeLampMapping();
    TIBF_AreaItem a, b;
    // The two items get the same values except for the two texts set after the loop.
    for (TIBF_AreaItem* i : {&a, &b}) {
        i->SetClassIdentifier("Lamp");
        i->SetName(QStringLiteral("N\u00fc"));
        i->SetF(1, 2.5);
        i->SetB(1, true);
        i->SetMaterialCost(99.0);
        i->SetS100_(3, QStringLiteral("note"));
    }
    // In mapping order S100_2 comes first, so a gives "ab" then "cd" and b gives "a" then "bcd":
    // both join to "abcd".
    a.SetS100_(2, QStringLiteral("ab"));
    a.SetS100_(1, QStringLiteral("cd"));
    b.SetS100_(2, QStringLiteral("a"));
    b.SetS100_(1, QStringLiteral("bcd"));
    const QString hash = ComputeObjectHash(&a);
    // After the texts come F1, B1 and the unset I1 with no text, then the class identifier and the
    // name, whose accented letter becomes "?". The cost 99 and the note do not appear.
    EXPECT_EQ(hash, md5("abcd" "2.5" "-1" "" "Lamp" "N?"));
    EXPECT_EQ(ComputeObjectHash(&b), hash);  // texts joined without separators
    // Excluded by the mapping or by the column's attribute: no change.
    a.SetMaterialCost(1.0);
    a.SetS100_(3, QStringLiteral("other"));
    EXPECT_EQ(ComputeObjectHash(&a), hash);
    // The accented letter becomes "?", so the joined texts change from "abcd" to "?bcd" and the
    // digest changes with them.
    a.SetS100_(2, QStringLiteral("\u00e9b"));
    EXPECT_EQ(ComputeObjectHash(&a), md5("?bcd" "2.5" "-1" "" "Lamp" "N?"));

    // Without a mapping not even the identifier and the name are hashed, which leaves the digest
    // of an empty input.
    TIBF_AreaItem unknown;
    unknown.SetClassIdentifier("NoSuchClass");
    unknown.SetName("whatever");
    EXPECT_EQ(ComputeObjectHash(&unknown), emptyDigest);
    TIBF_Area area;
    // An area takes no part in hashing and gets an empty string, not a digest.
    EXPECT_EQ(ComputeObjectHash(&area), "");

    // The saving hook stores a changed hash once.
    int reports = 0;
    struct Counting : TIBF_AreaItem {
        int* n;
        void PropertyChanged(const QString& name, bool) override { *n += name == u"AreaItemHashID"; }
    } item;
    // The override writes through this pointer on each notification, so it has to be set before
    // the first setter is called.
    item.n = &reports;
    item.SetClassIdentifier("Lamp");
    // The first call stores the hash and reports it. The second computes the same hash and must
    // stay silent, hence one report in total.
    item.OnSaving();
    item.OnSaving();
    EXPECT_EQ(item.AreaItemHashID(), md5("Lamp"));
    EXPECT_EQ(reports, 1);
    EXPECT_GT(item.LastModifiedDate(), 0);
}

TEST_F(ObjectHash, SameDigestUnderTheCAndAGermanLocale)
{
    storeLampMapping();
    THashThing t;
    fill(t);
    TIBF_AreaItem item;
    item.SetClassIdentifier("Lamp");
    item.SetF(1, 1234.5);
    QLocale::setDefault(QLocale::c());
    // Qt's default locale and the rtl format settings are separate, so both are switched; a comma
    // could get into the numbers through either.
    rtl::formatSettings() = rtl::settingsFromLocale(QLocale::c());
    const QString thing = ComputeObjectHash(&t);
    const QString lamp = ComputeObjectHash(&item);
    const QLocale german(QLocale::German, QLocale::Germany);
    QLocale::setDefault(german);
    rtl::formatSettings() = rtl::settingsFromLocale(german);
    // Makes sure the German settings are in force; otherwise equal digests would prove nothing.
    ASSERT_EQ(rtl::formatSettings().decimalSeparator, u',');
    EXPECT_EQ(ComputeObjectHash(&t), thing);
    EXPECT_EQ(ComputeObjectHash(&item), lamp);
    EXPECT_EQ(lamp, md5("1234.5" "Lamp"));
}

TEST_F(ObjectHash, ModificationTimeIsUtcNextToADaylightSavingChange)
{
    // A zone five hours east of UTC whose summer time (one hour more)
    // began half an hour ago: local time shifted by its present offset
    // would land before the change and come out an hour early.
    const QDateTime began = QDateTime::currentDateTimeUtc().addSecs(5 * 3600 - 1800);
    // The rule counts days from 0, while dayOfYear counts from 1.
    const int day = began.date().dayOfYear() - 1;  // counts 29 February
    // The offset's sign is reversed in such rules, so -5 means east of UTC. Summer time ends about
    // 100 days on, wrapped at the year's end: day 300 gives 35.
    const QByteArray rule = QStringLiteral("XST-5XDT,%1/%2,%3/02:00:00")
                                .arg(QString::number(day), began.time().toString(QStringLiteral("HH:mm:ss")),
                                     QString::number((day + 100) % 365))
                                .toLatin1();
    const QByteArray oldTz = qgetenv("TZ");
    // Remembered separately because an unset variable and an empty one both read as empty, yet
    // have to be restored differently.
    const bool hadTz = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", rule);
    // The C library picks up a changed TZ here; the same call is needed again after the variable
    // is restored.
    tzset();
    // Five hours of standard offset plus one of summer time shows that the rule was accepted and
    // the change has already happened.
    ASSERT_EQ(QDateTime::currentDateTime().offsetFromUtc(), 6 * 3600);
    TIBF_AreaItem item;
    item.OnSaving();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (hadTz)
        qputenv("TZ", oldTz);
    else
        qunsetenv("TZ");
    tzset();
    const double expected = rtl::EncodeDate(now.date().year(), now.date().month(), now.date().day())
        + rtl::EncodeTime(now.time().hour(), now.time().minute(), now.time().second(), 0);
    // A minute, about 0.0007 of a day, covers the dropped milliseconds and the time between the
    // two readings. An offset one hour wrong would differ by about 0.0417 and fail.
    EXPECT_NEAR(item.LastModifiedDate(), expected, 60.0 / 86400);
}
