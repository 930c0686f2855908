/*
 * Turns an object graph into JSON text by walking run-time type information, and holds the Base64
 * helpers for long texts and binary data. ToJson resets the id counter and the object map, then
 * the write methods call each other recursively and append to one shared string. Lists become
 * arrays, objects become members written root class first, and single values end in writeValue.
 * The counter and map last for one ToJson call and make a repeated object a reference to its first
 * appearance, so one serializer cannot run two calls at once.
 */
#include "domain/bobase.h"
#include "domain/domain_json.h"
#include "platform/orm/attributes.h"
#include "platform/orm/blob.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/numbers.h"
#include "platform/rtti/typeof.h"
#include <QUuid>
#include <cmath>
#include <cstring>

namespace domainjson {

namespace {
// The order carries the meaning: the encoder uses a 6-bit value as index, and the decoder takes a
// character's position as its value.
const char dataAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+/";
} // namespace

// Encodes the UTF-8 form in lines of 76 characters. The break goes before every line but the
// first, so 100 characters become 76, CR LF and 24, with no break at the end.
QString TextBase64Encode(const QString& text)
{
    const QByteArray b64 = text.toUtf8().toBase64();
    QString out;
    // Two break characters per 76 is one per 38, which covers the breaks without a second
    // allocation.
    out.reserve(b64.size() + b64.size() / 38);
    for (qsizetype i = 0; i < b64.size(); i += 76) {
        if (i)
            out += QLatin1String("\r\n");
        out += QString::fromLatin1(b64.mid(i, 76));
    }
    return out;
}

// Tolerant counterpart of TextBase64Encode: characters outside the alphabet, line breaks and
// padding included, are dropped before decoding. The text argument is assigned only on success.
bool TextBase64Decode(const QString& base64, QString& text)
{
    QByteArray kept;
    kept.reserve(base64.size());
    for (QChar c : base64) {
        const char16_t u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+' || u == '/')
            kept.append(char(u));
    }
    // One left-over character carries just 6 bits, too few for a byte. For two or three, the
    // padding dropped above is rebuilt: "QQ" becomes "QQ==".
    if (kept.size() % 4 == 1)
        return false;
    while (kept.size() % 4)
        kept.append('=');
    const auto r = QByteArray::fromBase64Encoding(kept, QByteArray::AbortOnBase64DecodingErrors);
    if (!r)
        return false;
    text = QString::fromUtf8(*r);
    return true;
}

// Encodes without line breaks, as DataBase64Decode requires. Empty input gives an empty string.
QString DataBase64Encode(const QByteArray& bytes)
{
    QString out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    qsizetype i = 0;
    const auto* b = reinterpret_cast<const uchar*>(bytes.constData());
    // Three bytes form 24 bits, cut from the top into four 6-bit indexes: 4D 61 6E gives 19, 22,
    // 5, 46, which is "TWFu".
    for (; i + 2 < bytes.size(); i += 3) {
        const uint v = (uint(b[i]) << 16) | (uint(b[i + 1]) << 8) | b[i + 2];
        for (int s = 18; s >= 0; s -= 6)
            out += QLatin1Char(dataAlphabet[(v >> s) & 63]);
    }
    const qsizetype rest = bytes.size() - i;
    // Eight bits spread over two characters, the second filled up with zero bits: 4D gives 19 and
    // 16, so "TQ==".
    if (rest == 1) {
        const uint v = uint(b[i]) << 16;
        out += QLatin1Char(dataAlphabet[(v >> 18) & 63]);
        out += QLatin1Char(dataAlphabet[(v >> 12) & 63]);
        out += QLatin1String("==");
    } else if (rest == 2) {
        const uint v = (uint(b[i]) << 16) | (uint(b[i + 1]) << 8);
        out += QLatin1Char(dataAlphabet[(v >> 18) & 63]);
        out += QLatin1Char(dataAlphabet[(v >> 12) & 63]);
        out += QLatin1Char(dataAlphabet[(v >> 6) & 63]);
        out += u'=';
    }
    return out;
}

// Strict, unlike the text variant: a line break or other foreign character fails the call. The
// output is cleared first, and after a failure it may hold the bytes decoded up to that point.
// Empty input succeeds with no bytes.
bool DataBase64Decode(const QString& base64, QByteArray& bytes)
{
    bytes.clear();
    if (base64.size() % 4)
        return false;
    qsizetype pad = 0;
    if (base64.endsWith(QLatin1String("==")))
        pad = 2;
    else if (base64.endsWith(u'='))
        pad = 1;
    const qsizetype n = base64.size() - pad;
    uint acc = 0;
    int bits = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = base64[i].unicode();
        // Zero is excluded because strchr would find the terminating null of the alphabet; the
        // limit of 128 keeps wider characters from being cut down to a valid one.
        const char* at = c < 128 && c ? std::strchr(dataAlphabet, char(c)) : nullptr;
        if (!at)
            return false;
        // Old bits may run out of the top of the accumulator, since at most 12 are pending at a
        // time. The bit count tells where the next byte starts.
        acc = (acc << 6) | uint(at - dataAlphabet);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.append(char((acc >> bits) & 0xFF));
        }
    }
    return true;
}

} // namespace domainjson

namespace {

const rtl::FormatSettings& fixedFormat()
{
    static const rtl::FormatSettings fs;
    return fs;
}

// Writes the quotes as well as the escaped text. The slash is escaped too, so Base64 data may
// contain "\/", which a JSON parser reads back as a plain slash.
void appendString(QString& out, const QString& s)
{
    static const char hex[] = "0123456789ABCDEF";
    out += u'"';
    for (QChar ch : s) {
        const char16_t c = ch.unicode();
        switch (c) {
        case u'"': out += QLatin1String("\\\""); break;
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'/': out += QLatin1String("\\/"); break;
        case u'\b': out += QLatin1String("\\b"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\f': out += QLatin1String("\\f"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        default:
            if (c < 0x20) {
                out += QLatin1String("\\u00");
                out += QLatin1Char(hex[c >> 4]);
                out += QLatin1Char(hex[c & 15]);
            } else {
                out += ch;
            }
        }
    }
    out += u'"';
}

QString typeNameOf(TClass cls)
{
    const QString& n = cls->name();
    return n.startsWith(u'T') ? n.mid(1) : n;
}

// Removes just one leading F, so "FFileMeasures" is written as "FileMeasures".
QString memberNameOf(const rtti::Field* f)
{
    const QString& n = f->name();
    return n.startsWith(u'F') ? n.mid(1) : n;
}

// The classes of the chain, the root first.
std::vector<TClass> chainOf(TClass cls)
{
    std::vector<TClass> chain;
    // Parents are inserted in front, which turns the walk from child to root around and puts
    // inherited members first in the output.
    for (TClass c = cls; c; c = c->parent())
        chain.insert(chain.begin(), c);
    return chain;
}

// Matches the field name alone, whatever class declares it. Only the string branch of writeValue
// asks.
bool isTextBase64Member(const rtti::Field* f)
{
    for (const char* n : {"FFileMeasures", "FFileProposals", "FMeasureLibrary"})
        if (rtti::sameName(f->name(), QLatin1String(n)))
            return true;
    return false;
}

[[noreturn]] void unsupported(const rtti::Field* f, const rtti::TypeInfo* type)
{
    throw EDomainJsonError(QStringLiteral("Cannot serialize/deserialize member \"%1.%2\". Unsupported type: %3")
                               .arg(f->declaringType()->name(), f->name(), type->name()));
}

// The whole part is the day and the fraction the time: 2.0 prints a date, 0.25 a time, 2.25 both.
// Zero counts as no value and gives an empty string.
QString dateTimeText(double v)
{
    if (v == 0)
        return QString();
    const double day = std::trunc(v);
    QString picture;
    if (v == day)
        picture = QStringLiteral("yyyy-mm-dd");
    else if (day == 0)
        picture = QStringLiteral("hh:nn:ss.zzz");
    else
        picture = QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz");
    return rtl::FormatDateTime(picture, v, fixedFormat());
}

} // namespace

TCorvaneJsonSerializer::TCorvaneJsonSerializer() = default;

// Ids restart at 1 on every call, and a null entity gives "null". The top flag reaches only a root
// object, not the items of a root list.
QString TCorvaneJsonSerializer::ToJson(TObject* entity)
{
    FCurId = 0;
    FObjectMap.clear();
    QString out;
    writeObjectOrList(out, entity, true);
    return out;
}

// A list gets no id and is not entered in the map, so meeting it twice writes the array twice,
// with its known items as references. Null falls through to writeObject.
void TCorvaneJsonSerializer::writeObjectOrList(QString& out, TObject* obj, bool top)
{
    if (obj) {
        if (const rtti::ListInfo* li = obj->ClassType()->listInfo()) {
            out += u'[';
            const int n = li->count(obj);
            for (int i = 0; i < n; ++i) {
                if (i)
                    out += u',';
                writeObjectOrList(out, li->item(obj, i), false);
            }
            out += u']';
            return;
        }
    }
    writeObject(out, obj, top, false);
}

void TCorvaneJsonSerializer::writeObject(QString& out, TObject* obj, bool top, bool idOnly)
{
    if (!obj) {
        out += QLatin1String("null");
        return;
    }
    auto known = FObjectMap.constFind(obj);
    if (known != FObjectMap.constEnd()) {
        out += QStringLiteral("{\"$ref\":%1}").arg(known.value());
        return;
    }
    // Registration must come before the members are written, or a cycle would recurse without end.
    // With A pointing to B and B back to A, A gets 1, B gets 2, and the way back is {"$ref":1}.
    FObjectMap.insert(obj, ++FCurId);
    out += QLatin1String("{\"$typename\":");
    appendString(out, typeNameOf(obj->ClassType()));
    // The counter still holds this object's number here; nested objects move it on once members
    // are written.
    out += QStringLiteral(",\"$id\":%1").arg(FCurId);
    if (top)
        out += QLatin1String(",\"$selfcontained\":true");
    for (TClass c : chainOf(obj->ClassType())) {
        for (const rtti::Field* f : c->declaredFields()) {
            if (f->hasAttribute<orm::Transient>())
                continue;
            bool excluded = false;
            for (const QString& n : excludedPropertyNames)
                excluded = excluded || rtti::sameName(n, f->name());
            // Both the exclusion list and the ID test use the raw field name, before memberNameOf
            // shortens it. With idOnly set, just the field named exactly ID passes.
            if (excluded || (idOnly && f->name() != u"ID") || f->hasAttribute<MobileNoSyncAttribute>())
                continue;
            // The type name and id are already out, so every member can start with a comma.
            out += u',';
            appendString(out, memberNameOf(f));
            out += u':';
            writeMember(out, obj, f);
        }
    }
    out += u'}';
}

// Wrapper types are tested before plain ones: lazy links, blobs and nullables are read through the
// field's address, and only what remains goes to writeValue as an ordinary value.
void TCorvaneJsonSerializer::writeMember(QString& out, TObject* owner, const rtti::Field* f)
{
    const rtti::TypeInfo* type = f->type();
    void* addr = f->address(owner);
    if (const rtti::LazyType* lazy = type->asLazy()) {
        TObject* linked = lazy->object(addr);
        // The attribute shortens a link to a single object; a lazy link to a list class is still
        // written in full.
        if (f->hasAttribute<SyncOIDOnlyAttribute>() && !lazy->targetClass()->listInfo())
            writeObject(out, linked, false, true);
        else
            writeObjectOrList(out, linked, false);
        return;
    }
    if (type == rtti::TypeOf<orm::TBlob>()) {
        // Bytes not read yet are described by their owner, class and member.
        auto& blob = *static_cast<orm::TBlob*>(addr);
        if (!blob.isLoaded()) {
            const rtti::Field* id = owner->ClassType()->findField(QStringLiteral("ID"));
            out += QLatin1String("{\"$lazyblob\":true,\"key\":");
            // The key has the same braced upper-case form as other GUID values, and is null when
            // the owner has no ID field of type QUuid.
            if (id && id->type() == rtti::TypeOf<QUuid>())
                appendString(out, id->getValue(owner).as<QUuid>().toString(QUuid::WithBraces).toUpper());
            else
                out += QLatin1String("null");
            out += QLatin1String(",\"class\":");
            appendString(out, typeNameOf(owner->ClassType()));
            out += QLatin1String(",\"member\":");
            appendString(out, memberNameOf(f));
            out += u'}';
        } else if (blob.isNull()) {
            out += QLatin1String("null");
        } else {
            appendString(out, domainjson::DataBase64Encode(blob.data()));
        }
        return;
    }
    if (f->hasAttribute<SyncOIDOnlyAttribute>() && type->kind() == rtti::tkClass) {
        writeObject(out, f->getValue(owner).asObject(), false, true);
        return;
    }
    if (const rtti::NullableType* n = type->asNullable()) {
        if (!n->hasValue(addr)) {
            out += QLatin1String("null");
            return;
        }
        // The inner type is passed on, so a nullable value is written exactly like a plain one of
        // that type.
        writeValue(out, f, n->innerType(), nullptr, n->value(addr));
        return;
    }
    writeValue(out, f, type, addr, f->getValue(owner));
}

// Dispatches on the given type, not the field's own, as they differ for nullables; the field
// serves for names and error texts. Floats come first because date-times are among them, while
// QUuid and QByteArray are recognised by identity after the switch. Anything left raises an
// exception.
void TCorvaneJsonSerializer::writeValue(QString& out, const rtti::Field* f, const rtti::TypeInfo* type,
                                        const void*, const rtti::Value& v)
{
    if (const rtti::FloatType* ft = type->asFloat()) {
        const double d = v.asExtended();
        if (ft->isDateTime()) {
            appendString(out, dateTimeText(d));
            return;
        }
        // JSON has no notation for NaN or infinity, so these stop the whole call.
        if (!std::isfinite(d))
            throw EDomainJsonError(QStringLiteral("Cannot write member \"%1.%2\": %3 is not a number JSON can hold")
                                       .arg(f->declaringType()->name(), f->name(), QString::number(d)));
        out += rtl::FloatToStr(d, fixedFormat());
        return;
    }
    switch (type->kind()) {
    case rtti::tkEnumeration: {
        const rtti::EnumType* e = type->asEnum();
        // Booleans are enumerations in this type system; other enumerations are written by name,
        // not by number.
        if (e->isBoolean())
            out += v.asBoolean() ? QLatin1String("true") : QLatin1String("false");
        else
            appendString(out, e->nameOf(v.asOrdinal()));
        return;
    }
    case rtti::tkInteger:
        out += rtl::IntToStr(v.asOrdinal());
        return;
    case rtti::tkInt64:
        out += rtl::FloatToStr(double(v.asInt64()), fixedFormat());
        return;
    case rtti::tkChar:
    case rtti::tkWChar: {
        const QChar c(char16_t(v.asOrdinal()));
        // Character zero stands for no character and becomes an empty string.
        appendString(out, c.unicode() ? QString(c) : QString());
        return;
    }
    case rtti::tkUString:
    case rtti::tkString:
    case rtti::tkLString:
    case rtti::tkWString:
        // The line breaks that TextBase64Encode adds are escaped by appendString, so the JSON
        // string stays valid.
        appendString(out, isTextBase64Member(f) ? domainjson::TextBase64Encode(v.asString()) : v.asString());
        return;
    case rtti::tkClass:
        writeObjectOrList(out, v.asObject(), false);
        return;
    default:
        break;
    }
    if (type == rtti::TypeOf<QUuid>()) {
        const QUuid id = v.as<QUuid>();
        if (id.isNull())
            out += QLatin1String("null");
        else
            appendString(out, id.toString(QUuid::WithBraces).toUpper());
        return;
    }
    if (type == rtti::TypeOf<QByteArray>()) {
        const QByteArray bytes = v.as<QByteArray>();
        // Empty arrays and null GUIDs are both written as null rather than as an empty string.
        if (bytes.isEmpty())
            out += QLatin1String("null");
        else
            appendString(out, domainjson::DataBase64Encode(bytes));
        return;
    }
    unsupported(f, type);
}
