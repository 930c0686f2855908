// Bulk validation and bulk messages: tables of rows that name a property,
// an operator and up to two values, compared by one set of rules.
#include "platform/rtl/exceptions.h"
#include "project/data_accessor.h"
#include "project/project.h"

// One parsed row of a bulk table; the fields a row shape does not fill
// stay empty.
struct TDataAccessor::TDataAccessorBulkData {
    // In validation the same property is both tested and styled; in messages it is only tested,
    // and the text goes to another property.
    QString name;
    // 0 to 5 compare with value as =, <, >, <>, <= and >=. 6 holds inside the range value to
    // value2, 7 outside it, 8 when the property is null or an empty text, 9 when it is not, and 10
    // without any test.
    int32_t operation = 0;
    Variant value;
    // Upper bound of the range, itself included; read for operations 6 and 7 only.
    Variant value2;
    // 64 bits wide, so an unsigned 32-bit colour such as 4294967295 fits as well as its signed
    // form -1.
    int64_t trueColor = 0;
    int64_t falseColor = 0;
    // 1 hides the property and 2 shows it; other numbers leave the visibility alone.
    int32_t trueVisibility = 0;
    int32_t falseVisibility = 0;
    QString text;
    // Can only be set by a message row with six items.
    bool ignore = false;
};

namespace {

// compareBulk picks its rule from the pair of kinds, so a new kind needs a place in that chain of
// tests.
enum Kind { kNull, kEmpty, kText, kNumber, kBoolean, kOther };

Kind kindOf(const Variant& v)
{
    if (v.isNull())
        return kNull;
    if (v.isEmpty())
        return kEmpty;
    if (v.isString())
        return kText;
    // Tested ahead of isNumeric, so a Boolean keeps its own kind even if isNumeric would accept
    // it.
    if (v.vt() == varBoolean)
        return kBoolean;
    if (v.isNumeric() || v.vt() == varDate)
        return kNumber;
    return kOther;
}

int sign(double d)
{
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}

// Expects k to be the kind of v, with Null and kOther already dealt with by the caller. True
// counts as -1, so beside numbers it equals -1 and lies below 0 and 1.
double number(const Variant& v, Kind k)
{
    if (k == kEmpty)
        return 0;
    if (k == kBoolean)
        return v.toBool() ? -1 : 0;
    return v.toDouble();  // texts are read as numbers; raises when they are none
}

// The comparison rules of the bulk operators, first fitting rule first:
// -1, 0 or 1. Null is below every other value and equal to Null.
int compareBulk(const Variant& a, const Variant& b)
{
    Kind ka = kindOf(a), kb = kindOf(b);
    // Comes before the Null rule, so an array compared with Null raises too instead of being
    // ranked.
    if (ka == kOther || kb == kOther)
        throw EVariantInvalidOpError(QStringLiteral("Invalid variant operation"));
    // Null ranks 0 and anything else 1: Null against 5 gives 0 - 1 = -1, and two Nulls give 0.
    if (ka == kNull || kb == kNull)
        return (ka == kNull ? 0 : 1) - (kb == kNull ? 0 : 1);
    if (ka == kEmpty && kb == kEmpty)
        return 0;
    // Beside a text, an Empty stands for the empty text; beside a number it counts as 0 through
    // number().
    auto isTextLike = [](Kind k) { return k == kText || k == kEmpty; };
    if (isTextLike(ka) && isTextLike(kb)) {
        QString sa = ka == kText ? a.toString() : QString();
        QString sb = kb == kText ? b.toString() : QString();
        // Compares character codes, not the order of a language, so "B" comes before "a".
        int c = QString::compare(sa, sb, Qt::CaseSensitive);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    // A single number turns the comparison numeric: "10" against 9 gives 1, while the texts "10"
    // and "9" give -1 by the rule above. A text that is no number raises, which ends the whole
    // bulk call, as neither bulk method catches it.
    if ((ka == kText && kb == kNumber) || (ka == kNumber && kb == kText))
        return sign(number(a, ka) - number(b, kb));
    // Reached for a Boolean beside a Boolean, a text or an Empty. Here False is below True (0 - 1
    // = -1), the reverse of their order as the numbers 0 and -1.
    if ((ka == kBoolean && kb != kNumber) || (kb == kBoolean && ka != kNumber)) {
        bool ba = ka == kEmpty ? false : a.toBool();
        bool bb = kb == kEmpty ? false : b.toBool();
        return int(ba) - int(bb);
    }
    // What is left is a number beside a number, an Empty or a Boolean.
    return sign(number(a, ka) - number(b, kb));
}

// 0 and False are values here and do not count as empty.
bool isNullOrEmpty(const Variant& p)
{
    return p.isString() ? p.toString().isEmpty() : p.isNull();
}

// Both bounds are inclusive: 0 to 7 gives 8 items. Call it only on a row that arrayProblem has
// passed.
int32_t rowCount(const Variant& row)
{
    return row.highBound(1) - row.lowBound(1) + 1;
}

Variant at(const Variant& row, int32_t i)
{
    return row.element(&i, 1);  // fixed positions, whatever the low bound
}

// Checks a table or a row; the error line's text, or empty when fine.
QString arrayProblem(const Variant& v, const QString& what)
{
    if (v.isNull())
        return what + QStringLiteral(" is null");
    if (!v.isArray())
        return what + QStringLiteral(" is not an array");
    if (v.dimCount() > 1)
        return what + QStringLiteral(" is not a 1d array");
    return QString();
}

} // namespace

// Expects an operation from 0 to 10; both callers turn other codes away first, as the default
// branch would let them hold. Null is below other values, so a Null property meets "less than 5"
// (operation 1).
bool TDataAccessor::holds(const TDataAccessorBulkData& row, const Variant& p) const
{
    switch (row.operation) {
    case 0: return compareBulk(p, row.value) == 0;
    case 1: return compareBulk(p, row.value) < 0;
    case 2: return compareBulk(p, row.value) > 0;
    case 3: return compareBulk(p, row.value) != 0;
    case 4: return compareBulk(p, row.value) <= 0;
    case 5: return compareBulk(p, row.value) >= 0;
    case 6: return compareBulk(p, row.value) >= 0 && compareBulk(p, row.value2) <= 0;
    // The exact opposite of operation 6. With bounds 2 and 5, the values 2 and 5 make 6 hold and 7
    // fail, while 1 and 6 do the reverse.
    case 7: return !(compareBulk(p, row.value) >= 0) || !(compareBulk(p, row.value2) <= 0);
    case 8: return isNullOrEmpty(p);
    case 9: return !isNullOrEmpty(p);
    default: return true;  // 10: always
    }
}

// Returns false only when the table itself cannot be used. A faulty row is logged and left out,
// and the rows that remain keep their table order, which decides the winner in BulkVornMessage.
bool TDataAccessor::parseBulkRows(const Variant& data, bool messages, std::vector<TDataAccessorBulkData>& rows)
{
    const QString call = messages ? QStringLiteral("BulkVornMessage") : QStringLiteral("BulkValidation");
    QString problem = arrayProblem(data, QStringLiteral("Error: %1 data").arg(call));
    if (!problem.isEmpty()) {
        LogText(problem);
        return false;
    }
    for (int32_t i = data.lowBound(1); i <= data.highBound(1); ++i) {
        const Variant& row = data.element(&i, 1);
        QString rowProblem = arrayProblem(row, QStringLiteral("Error: %1 data row").arg(call));
        if (!rowProblem.isEmpty()) {
            LogText(rowProblem);
            continue;
        }
        const int32_t n = rowCount(row);
        // Must come before the reads by position below, which rely on the count: up to position 7
        // for validation, 4 or 5 for messages.
        if (messages ? (n != 5 && n != 6) : n != 8) {
            LogText(messages ? QStringLiteral("Error: BulkVornMessage data row has wrong item count")
                             : QStringLiteral("Error: BulkValidation data row has invalid item count"));
            continue;
        }
        TDataAccessorBulkData r;
        r.name = at(row, 0).toString();
        r.operation = at(row, 1).toInt32();
        r.value = at(row, 2);
        r.value2 = at(row, 3);
        if (messages) {
            r.text = at(row, 4).toString();
            if (n == 6)
                r.ignore = at(row, 5).toBool();
        } else {
            r.trueColor = at(row, 4).toInt64();
            r.falseColor = at(row, 5).toInt64();
            r.trueVisibility = at(row, 6).toInt32();
            r.falseVisibility = at(row, 7).toInt32();
        }
        rows.push_back(std::move(r));
    }
    return true;
}

void TDataAccessor::ApplyValidationOutcome(const TDataAccessorBulkData& row, bool outcome)
{
    const int32_t visibility = outcome ? row.trueVisibility : row.falseVisibility;
    const int64_t color = outcome ? row.trueColor : row.falseColor;
    if (visibility == 1)
        SetVisibility(row.name, false);
    else if (visibility == 2)
        SetVisibility(row.name, true);
    // Only the low 32 bits count; all of them set leaves the colour alone.
    const uint32_t low = static_cast<uint32_t>(color);
    // Both 4294967295 and -1 have these low bits and so mean "no change"; 0 is a real colour and
    // is set.
    if (low != 0xFFFFFFFFu)
        SetBackgroundColor(row.name, static_cast<int32_t>(low));
}

// The result tells BulkVornMessage whether to stop, so it must be true exactly when the text was
// set.
bool TDataAccessor::SetMessageWhenMatched(const TDataAccessorBulkData& row, bool outcome,
                                          const QString& messagePropertyName)
{
    if (!outcome)
        return false;
    LogText(QStringLiteral("TDataAccessor.BulkVornMessage: SetProperty \"%1\" to \"%2\"").arg(messagePropertyName, row.text));
    SetProperty(messagePropertyName, Variant(row.text));
    return true;
}

void TDataAccessor::BulkValidation(const Variant& data)
{
    LogText(QStringLiteral("BulkValidation start"));
    std::vector<TDataAccessorBulkData> rows;
    // The table is parsed in full before the first row takes effect, so an exception while parsing
    // leaves nothing half applied.
    if (parseBulkRows(data, false, rows))
        for (const TDataAccessorBulkData& r : rows) {
            // Operation 10 looks at no value, so the property is not read. The read comes ahead of
            // the code check, so a row with an unknown code still calls GetProperty.
            Variant p = r.operation == 10 ? Variant() : GetProperty(r.name);
            if (r.operation < 0 || r.operation > 10) {
                LogText(QStringLiteral("Error: BulkValidation data row has unknown opcode"));
                continue;
            }
            // Every valid row is applied, so when two rows style the same property, the later call
            // comes last.
            ApplyValidationOutcome(r, holds(r, p));
        }
    LogText(QStringLiteral("BulkValidation end"));
}

// The first row that holds wins and ends the run. When none holds, the message property is not
// touched, so an earlier message stays.
void TDataAccessor::BulkVornMessage(const Variant& data, const QString& messagePropertyName)
{
    LogText(QStringLiteral("BulkVornMessage start"));
    std::vector<TDataAccessorBulkData> rows;
    if (parseBulkRows(data, true, rows))
        for (const TDataAccessorBulkData& r : rows) {
            // Skipped before GetProperty, so an ignored row neither reads its property nor ends
            // the search.
            if (r.ignore)
                continue;
            Variant p = r.operation == 10 ? Variant() : GetProperty(r.name);
            if (r.operation < 0 || r.operation > 10) {
                LogText(QStringLiteral("Error: BulkVornMessage data row has unknown opcode"));
                continue;
            }
            if (SetMessageWhenMatched(r, holds(r, p), messagePropertyName))
                break;
        }
    LogText(QStringLiteral("BulkVornMessage end"));
}
