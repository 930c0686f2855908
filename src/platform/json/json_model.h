#pragma once
// The object-to-JSON writer and reader of the small JSON models (the
// platform's marshaller): an object is written from its fields in
// declaration order as the reflection layer lists them, under the field's
// declared JSON name (JSONNameAttribute) or its name less a leading "F",
// first letter lower-cased. The text is compact ASCII: control characters
// as \b \t \n \f \r, the quotation mark, backslash and slash escaped, every
// other code unit below 32 or above 127 as \u with four upper-case hex
// digits (an unpaired surrogate too; the reader takes it back). Floats are
// FloatToStr with a point (the shortest text that reads back where that
// form would overflow a double), date-times ISO 8601 text
// "yyyy-mm-ddThh:nn:ss.zzzZ" as stored (no conversion), enumerations their
// names, records arrays of their fields, object lists
// {"ownsObjects":true,"listHelper":[...]}.
//
// Reading matches a member to the field whose declared name equals it
// exactly; otherwise, among fields without a declared name, to the field
// named "F" + member, else to the field named like the member, both
// without regard to case. Unmatched members are ignored; fields without a
// member keep their value; null read into a floating-point field is NaN.
#include "platform/rtl/exceptions.h"
#include "platform/rtti/types.h"

// The reader's conversion error (a member of the wrong JSON type, a text
// that is not an object).
VORN_DECLARE_EXCEPTION(EConversionError, Exception)

// The JSON member name of a field, used exactly as given.
class JSONNameAttribute : public TCustomAttribute {
    VORN_CLASS(JSONNameAttribute)
public:
    explicit JSONNameAttribute(const QString& name) : Name(name) {}
    QString Name;
};

namespace json {

// Appends s as a JSON string (with its quotes) in the ASCII form above.
void appendString(QString& out, const QString& s);
void appendAscii(QByteArray& out, const QString& s);
// The same characters without the quotes around them.
void appendAsciiText(QByteArray& out, QStringView s);
// A finite double as JSON number text: FloatToStr's 15 digits, unless they
// round past the largest double (reading them back would overflow); then
// the shortest text that reads back to the same value, in the same form.
QByteArray numberText(double d);
QString quoted(const QString& s);

// What the writer does with a floating-point value that is NaN or
// infinite: raise EConversionError, or write null (which reads back as NaN).
enum class NonFinite { Refuse, AsNull };

// The JSON text of obj (nil: "null").
QString ObjectToJson(const TObject* obj, NonFinite nonFinite = NonFinite::Refuse);
// The same text as bytes (ASCII, so also UTF-8).
QByteArray ObjectToJsonUtf8(const TObject* obj, NonFinite nonFinite = NonFinite::Refuse);

// Fills obj from a JSON object text. Raises EConversionError "The input
// value is not a valid Object" when the text is not a JSON object, and
// EConversionError naming the member for a member of the wrong type, an
// unknown enumeration name, a malformed date or nesting deeper than 512.
void JsonToObject(TObject* obj, const QString& text);
// The same from UTF-8 bytes.
void JsonToObjectUtf8(TObject* obj, const QByteArray& utf8);

// A new object of cls filled from text, or nullptr when the text is empty,
// blank or the literal null. Errors as JsonToObject; nothing leaks.
TObject* JsonToNewObject(TClass cls, const QString& text);

template<class T>
T* JsonToNew(const QString& text)
{
    return static_cast<T*>(JsonToNewObject(T::StaticClass(), text));
}

// A type with a JSON form of its own (a rectangle written with its corner
// points, say): write appends the value's text, read makes a value from
// the member's JSON text and raises on a malformed one.
struct CustomForm {
    void (*write)(QString& out, const rtti::Value& v);
    rtti::Value (*read)(const rtti::TypeInfo* type, const QByteArray& json);
};
void RegisterCustomForm(const rtti::TypeInfo* type, CustomForm form);

// True for an empty text, white space only, or the literal null.
bool IsNoObjectText(const QString& text);

} // namespace json
