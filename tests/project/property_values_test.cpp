// The project's value of one business-object property, by the property's
// declared type, with and without an instance.
#include "platform/rtti/declare.h"
#include "platform/rtti/nullable.h"
#include "project/project.h"
#include <gtest/gtest.h>
#include <QUuid>
#include "common/qstring_print.h"

namespace {

// Checks which entry TProject::AddPropertyValue puts into a result map for properties of different
// types. TPropertyKinds holds the sample fields and the registration block gives them property
// names; the test finds each property by name, adds its value once with an instance and once
// without, and compares the entry, turned into text, with a table. Strings, ints, doubles,
// booleans and their nullable forms give an entry; the date-time, GUID, 64-bit, float, enum and
// object properties give none.
VORN_ENUM(TKindsColour, kcRed, kcGreen)

class TPropertyKinds : public TObject {
    VORN_CLASS(TPropertyKinds)
public:
    QString text = QStringLiteral("Grüße");
    int integer = -7;
    double number = 12.3456;
    bool flag = true;
    Nullable<int> nInteger = 5;
    // Left without a value beside nInteger, which holds 5: the table expects a null to come out as
    // the type's default, here 0, and not as a missing key.
    Nullable<int> nIntegerNull;
    Nullable<double> nNumber = 0.5;
    Nullable<double> nNumberNull;
    Nullable<bool> nFlag = true;
    Nullable<bool> nFlagNull;
    Nullable<QString> nText = QStringLiteral("x");
    Nullable<QString> nTextNull;
    double when = 45123.5;
    QUuid id = QUuid(QStringLiteral("{11111111-1111-1111-1111-111111111111}"));
    qint64 big = 1;
    float single = 1.5f;
    TKindsColour colour = kcGreen;
    TObject* object = nullptr;
};

} // namespace

VORN_RTTI_CLASS(TPropertyKinds, TObject)
{
    using C = TPropertyKinds;
    cls.property("Text", &C::text);
    cls.property("Integer", &C::integer);
    cls.property("Number", &C::number);
    cls.property("Flag", &C::flag);
    cls.property("NInteger", &C::nInteger);
    cls.property("NIntegerNull", &C::nIntegerNull);
    cls.property("NNumber", &C::nNumber);
    cls.property("NNumberNull", &C::nNumberNull);
    cls.property("NFlag", &C::nFlag);
    cls.property("NFlagNull", &C::nFlagNull);
    cls.property("NText", &C::nText);
    cls.property("NTextNull", &C::nTextNull);
    // The field is a plain double like number, so only this replaced type sets them apart: Number
    // gives "double|12.3456", When gives no key.
    rtti::detail::Mutator::setPropertyType(cls.property("When", &C::when).property(), rtti::dateTimeType());
    cls.property("Id", &C::id);
    cls.property("Big", &C::big);
    cls.property("Single", &C::single);
    cls.property("Colour", &C::colour);
    cls.property("Object", &C::object);
}

TEST(ProjectModel, PropertyValuesFollowTheDeclaredType)
{
    struct Case {
        const char* property;
        const char* withInstance;  // "" for no key at all
        const char* withoutInstance;
    };
    const Case cases[] = {
        {"Text", "string|Grüße", "string|"},
        {"Integer", "double|-7", "double|0"},
        {"Number", "double|12.3456", "double|0"},
        {"Flag", "boolean|true", "boolean|false"},
        {"NInteger", "double|5", "double|0"},
        {"NIntegerNull", "double|0", "double|0"},
        {"NNumber", "double|0.5", "double|0"},
        {"NNumberNull", "double|0", "double|0"},
        {"NFlag", "boolean|true", "boolean|false"},
        {"NFlagNull", "boolean|false", "boolean|false"},
        {"NText", "string|x", "string|"},
        {"NTextNull", "string|", "string|"},
        {"When", "", ""},
        {"Id", "", ""},
        {"Big", "", ""},
        {"Single", "", ""},
        {"Colour", "", ""},
        {"Object", "", ""},
    };
    // Turns an entry into "type|value", so one comparison covers both the type and the value. A
    // missing key gives an empty string, which differs from "string|", a present but empty text.
    auto text = [](const TResultMap& m, const QString& key) -> QString {
        const TResultPtr* r = m.find(key);
        if (!r)
            return QString();
        switch ((*r)->dataType) {
        case rdtString: return QStringLiteral("string|") + (*r)->valueString;
        case rdtBoolean: return (*r)->valueBoolean ? QStringLiteral("boolean|true") : QStringLiteral("boolean|false");
        // Fifteen significant digits in 'g' form drop trailing zeros: 12.3456 stays "12.3456" and
        // -7.0 becomes "-7".
        case rdtDouble: return QStringLiteral("double|") + QString::number((*r)->valueDouble, 'g', 15);
        default: return QStringLiteral("error");
        }
    };
    TPropertyKinds instance;
    TProject project;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        const rtti::Property* p = TPropertyKinds::StaticClass()->findProperty(QString::fromLatin1(c.property));
        // Ends the whole test, not just this case, so a null property never reaches
        // AddPropertyValue.
        ASSERT_TRUE(p);
        // New maps for each case, so the size check below counts this property's entry alone.
        TResultMap with, without;
        // The prefix goes in front of the name to form the key, "P.Text" for Text; the call
        // without an instance uses an empty prefix and so the bare name.
        project.AddPropertyValue(with, p, QString::fromLatin1(c.property), &instance, QStringLiteral("P."));
        project.AddPropertyValue(without, p, QString::fromLatin1(c.property), nullptr, QString());
        EXPECT_EQ(text(with, QStringLiteral("P.") + QString::fromLatin1(c.property)), QString::fromUtf8(c.withInstance));
        EXPECT_EQ(text(without, QString::fromLatin1(c.property)), QString::fromUtf8(c.withoutInstance));
        // The first character of the expected text is zero only for "", so those cases need an
        // empty map and the others exactly one entry, with nothing stored under a second key.
        EXPECT_EQ(with.size(), *c.withInstance ? 1 : 0);
    }
}
