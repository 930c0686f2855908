/*
 * Builds a content hash by turning an object's property values into texts, joining them as bytes
 * and taking the MD5 of the result. ComputeObjectHash chooses which properties to walk, takes()
 * filters them, and ValueToHashText writes each value. Any change to the filter, the order or a
 * text form changes the hashes of unchanged objects, so they no longer match hashes computed
 * earlier.
 */
#include "domain/md5_hash_helpers.h"
#include "domain/class_mapping_helpers.h"
#include "domain/entities.h"
#include "domain/reflection_helper.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/numbers.h"
#include "platform/rtti/typeof.h"
#include <QCryptographicHash>
#include <cmath>

namespace {

// The fixed separators the hash texts use.
const rtl::FormatSettings& hashFormat()
{
    static const rtl::FormatSettings fs;
    return fs;
}

// The general number form: the run-time library's, except that the
// exponent form begins only below 0.00001 in magnitude (0.00005 stays
// 0.00005).
QString numberText(double v, const rtl::FormatSettings& fs)
{
    // For 0.000012 the library text "1.2E-5" has exponent -5 and digits "12". Four zeros go after
    // "0.", which gives "0.000012". Large numbers with an exponent, and those below 0.00001, keep
    // the library's form.
    const QString text = rtl::FloatToStr(v, fs);
    const qsizetype e = text.indexOf(u'E');
    const double magnitude = std::fabs(v);
    if (e < 0 || magnitude >= 1 || magnitude < 0.00001)
        return text;
    const int exponent = text.mid(e + 1).toInt();
    QString digits = text.left(e);
    const bool negative = digits.startsWith(u'-');
    if (negative)
        digits.remove(0, 1);
    digits.remove(fs.decimalSeparator);
    return (negative ? QStringLiteral("-0") : QStringLiteral("0")) + fs.decimalSeparator
        + QString(-exponent - 1, u'0') + digits;
}

void append(QByteArray& out, const QString& text)
{
    for (QChar c : text)
        out.append(c.unicode() <= 127 ? char(c.unicode()) : '?');
}

// Compares descriptors by address, which works as long as each type has a single descriptor.
bool isNullableOf(const rtti::TypeInfo* type, const rtti::TypeInfo* inner)
{
    const rtti::NullableType* n = type->asNullable();
    return n && n->innerType() == inner;
}

// A property without a setter is left out, so computed values do not enter the hash.
bool takes(const rtti::Property* p)
{
    return !IsGenericListType(p->type()) && IsHashableType(p->type()) && p->isWritable()
        && !HasExcludeFromHashAttribute(p);
}

} // namespace

bool IsHashableType(const rtti::TypeInfo* type)
{
    if (!type)
        return false;
    // Doubles and date-times are matched by identity because the kind test below does not cover
    // them.
    if (type == rtti::stringType() || type == rtti::integerType() || type == rtti::doubleType()
        || type == rtti::booleanType() || type == rtti::dateTimeType())
        return true;
    switch (type->kind()) {
    case rtti::tkInteger: case rtti::tkChar: case rtti::tkWChar: case rtti::tkEnumeration:
        return true;
    default:
        break;
    }
    // Keep these four inner types in step with the nullable branch of ValueToHashText. A type
    // accepted here but not handled there would add an empty text, and changes to its value would
    // go unnoticed.
    return isNullableOf(type, rtti::integerType()) || isNullableOf(type, rtti::doubleType())
        || isNullableOf(type, rtti::booleanType()) || isNullableOf(type, rtti::stringType());
}

const ExcludeFromHashAttribute* GetExcludeFromHashAttribute(const rtti::Property* property)
{
    const rtti::AttributeList found =
        GetPropertyAttributesOfKind(property, ExcludeFromHashAttribute::StaticClass());
    // The cast relies on the search having been limited to this attribute class. If several are
    // attached, the first one counts.
    return found.empty() ? nullptr : static_cast<const ExcludeFromHashAttribute*>(found.front());
}

bool HasExcludeFromHashAttribute(const rtti::Property* property)
{
    return GetExcludeFromHashAttribute(property) != nullptr;
}

QString ValueToHashText(const rtti::Property* property, const rtti::Value& value)
{
    const rtti::TypeInfo* type = property->type();
    const rtl::FormatSettings& fs = hashFormat();
    if (type == rtti::stringType())
        return value.asString();
    if (type == rtti::integerType())
        return rtl::IntToStr(value.asInteger());
    if (type == rtti::doubleType())
        return numberText(value.asExtended(), fs);
    // A null value gives an empty text and so adds nothing to the hash input, while a stored zero
    // adds "0". The two states therefore stay distinct.
    if (const rtti::NullableType* n = type->asNullable()) {
        const void* data = value.data();
        if (!data || !n->hasValue(data))
            return QString();
        const rtti::Value inner = n->value(data);
        if (n->innerType() == rtti::integerType())
            return rtl::IntToStr(inner.asInteger());
        if (n->innerType() == rtti::doubleType())
            return numberText(inner.asExtended(), fs);
        if (n->innerType() == rtti::booleanType())
            return inner.asBoolean() ? QStringLiteral("-1") : QStringLiteral("0");
        if (n->innerType() == rtti::stringType())
            return inner.asString();
        return QString();
    }
    // Properties retagged by dateTime() arrive here, since their type no longer equals
    // doubleType(). In this format "nn" stands for minutes and "mm" for the month.
    if (type == rtti::dateTimeType())
        return rtl::FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), value.asExtended(), fs);
    if (type->isOrdinal())
        return rtl::IntToStr(value.asOrdinal());
    return QString();
}

QString ComputeObjectHash(TObject* obj)
{
    if (obj && obj->InheritsFrom(TIBF_Area::StaticClass()))
        return QString();
    QByteArray input;
    if (auto* item = dynamic_cast<TIBF_AreaItem*>(obj)) {
        TAreaItemClassMappingAccessor view(item->GetClassIdentifier());
        // Without a valid mapping nothing is appended, and the item gets the MD5 of empty input.
        // There is no fallback to the reflected properties. A null object ends the same way.
        if (view.IsValidMapping()) {
            for (const auto& accessor : view.Mapping()->Properties()) {
                const rtti::Property* p = accessor->RTTIProperty();
                // Two exclusions apply: the mapping's own flag, and the attribute on the property
                // that takes() checks.
                if (accessor->IsExcludeFromHash() || !takes(p))
                    continue;
                append(input, ValueToHashText(p, p->getValue(item)));
            }
            append(input, item->ClassIdentifier());
            append(input, item->Name());
        }
    } else if (obj) {
        // Indexed properties are skipped because getValue is called here without an index.
        for (const rtti::Property* p : obj->ClassType()->properties())
            if (!p->isIndexed() && p->isReadable() && takes(p))
                append(input, ValueToHashText(p, p->getValue(obj)));
    }
    return QString::fromLatin1(QCryptographicHash::hash(input, QCryptographicHash::Md5).toHex().toUpper());
}
