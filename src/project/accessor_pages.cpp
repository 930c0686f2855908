// Regular expressions, the audit-step page, the calls of the audit
// application that the IDE answers with log lines and test data, and the
// bulk result's log.
#include "platform/regex/regex.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/numbers.h"
#include "project/accessor_objects.h"
#include "project/data_accessor.h"
#include "project/pdf_annotations.h"
#include "project/project.h"

namespace {

// Builds a one-dimensional variant array of strings, so texts({"123", "456"}) yields two string
// elements, not numbers. The literals are read as Latin-1, so a character beyond that range would
// come out wrong.
Variant texts(std::initializer_list<const char*> items)
{
    std::vector<Variant> v;
    for (const char* s : items)
        v.emplace_back(QString::fromLatin1(s));
    return Variant::arrayOf(std::move(v));
}

QString flag(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

// The expression is built anew on each call from the script's pattern; no compiled pattern is kept
// between calls.
bool TDataAccessor::RegExIsMatch(const QString& input, const QString& pattern)
{
    return regex::Regex(pattern).IsMatch(input);
}

QString TDataAccessor::RegExReplace(const QString& input, const QString& pattern, const QString& replacement)
{
    return regex::Regex(pattern).Replace(input, replacement);
}

Variant TDataAccessor::RegExSplit(const QString& input, const QString& pattern)
{
    // Each piece becomes a string variant in the order Split gives them, because a script receives
    // a variant array, not a Qt list.
    std::vector<Variant> pieces;
    for (const QString& s : regex::Regex(pattern).Split(input))
        pieces.emplace_back(s);
    return Variant::arrayOf(std::move(pieces));
}

// Replaces the owner's whole page. SetAuditStepHTMLTextArray writes the same field, so the later
// of the two calls decides what the page holds.
void TDataAccessor::SetAuditStepHTMLText(const QString& text)
{
    owner->FAuditScriptHTML = text;
    LogText(QStringLiteral("VORN.SetAuditStepHTMLText -> Parameter is saved. Parameter was: ") + text);
}

// Joins the string elements into one page, each followed by CR LF: {"a", "b"} becomes
// "a\r\nb\r\n". Null, a non-array or an array of several dimensions is logged and leaves the
// earlier page as it was.
void TDataAccessor::SetAuditStepHTMLTextArray(const Variant& data)
{
    if (data.isNull()) {
        LogText(QStringLiteral("VORN.SetAuditStepHTMLTextArray: data is null"));
        return;
    }
    if (!data.isArray()) {
        LogText(QStringLiteral("VORN.SetAuditStepHTMLTextArray: data is not an array"));
        return;
    }
    // The loop below passes a single index to element, which addresses a value only in an array of
    // one dimension.
    if (data.dimCount() > 1) {
        LogText(QStringLiteral("VORN.SetAuditStepHTMLTextArray: data is not a 1D array"));
        return;
    }
    QString page;
    // Dimensions are numbered from 1 and both bounds are inclusive. The start comes from the array
    // itself, so one that begins at 1 instead of 0 is read in full.
    for (int32_t i = data.lowBound(1); i <= data.highBound(1); ++i) {
        const Variant& e = data.element(&i, 1);
        // An element that is not a string costs only its own row: {"a", 5, "b"} logs one line and
        // gives "a\r\nb\r\n".
        if (e.isString())
            page += e.toString() + QStringLiteral("\r\n");
        else
            LogText(QStringLiteral("VORN.SetAuditStepHTMLTextArray: data row is not a string"));
    }
    // This runs even when no element was a string, in which case the stored page is empty and the
    // earlier one is gone.
    owner->FAuditScriptHTML = page;
    LogText(QStringLiteral("VORN.SetAuditStepHTMLTextArray -> Minified parameter is saved. Parameter was: ") + page);
}

bool TDataAccessor::OpenInfo()
{
    // Only a flag is raised in the owner. Nothing opens during the call, so a script goes on at
    // once.
    owner->FAuditScriptOpenInfo = true;
    LogText(QStringLiteral("VORN.OpenInfo -> function was called. Info mockup will open."));
    return true;
}

// All five arguments are ignored and nothing is stored; the success line is the whole effect.
void TDataAccessor::SetDefaultOperatingSchedule(const QString&, double, double, bool, bool)
{
    LogText(QStringLiteral("VORN.SetDefaultOperatingSchedule => success."));
}

Variant TDataAccessor::SearchGlobalRecommendedItemIDS(const QString&)
{
    LogText(QStringLiteral("VORN.SearchGlobalRecommendedItemIDS -> function was called. Always returns fixed test data."));
    // The outer array holds two inner arrays of two strings each. As strings, ids such as "012"
    // keep their leading zero.
    return Variant::arrayOf({texts({"123", "456"}), texts({"789", "012"})});
}

Variant TDataAccessor::GetPropertyGlobalRecommended(const QString&, const QString&, const QString&)
{
    LogText(QStringLiteral("VORN.GetPropertyGlobalRecommended -> function was called. Always returns fixed test data."));
    return Variant(QStringLiteral("123"));
}

// Ignores its arguments and builds three fixed rows that cover the cases a script must handle:
// existing values only, a recommendation only, and both. The caller gets a plain pointer and must
// not delete it, since the accessor keeps ownership.
TDataAccessorBulkResult* TDataAccessor::RetrieveGlobalPropertiesRecommendedAndExistingBulk(const QString&, const Variant&,
                                                                                           bool, const QString&)
{
    auto result = std::make_unique<TDataAccessorBulkResult>();
    // The rows below are filled by position, so a member added or moved here needs the same change
    // in each initializer.
    struct Row {
        const char* area;
        bool hasExisting;
        int32_t existingCount;
        const char* oid;
        Variant existing;
        bool hasRecommendation;
        int32_t recommendedCount;
        Variant recommended;
        double unit;  // the five unit figures are unit, 2*unit, ... 5*unit
        bool used;
    } rows[] = {
        {"1234", true, 1, "5678", Variant::arrayOf({Variant(12), Variant(QStringLiteral("existing"))}), false, 0,
         Variant::null(), 0, false},
        {"4567", false, 0, "", Variant::null(), true, 2,
         Variant::arrayOf({Variant(34), Variant(QStringLiteral("recommended"))}), 1, true},
        {"8901", true, 2, "1234", Variant::arrayOf({Variant::null(), Variant(QStringLiteral("existing"))}), true, 2,
         Variant::arrayOf({Variant(56), Variant(QStringLiteral("recommended"))}), 1, true},
    };
    for (const Row& r : rows) {
        // The list owns the row that Add returns, so it is filled in place. Fields that the table
        // does not cover, such as the two installation states, keep the 0 from their declaration.
        TDataAccessorBulkResultRow* row = result->items->Add();
        row->areaID = QString::fromLatin1(r.area);
        row->hasExisting = r.hasExisting;
        row->existingCount = r.existingCount;
        row->existingOID = QString::fromLatin1(r.oid);
        row->existingValues = r.existing;
        row->hasRecommendation = r.hasRecommendation;
        row->recommendedCount = r.recommendedCount;
        row->recommendedValues = r.recommended;
        // A unit of 1 gives 1, 2, 3, 4 and 5 down these lines, so a script that mixes up two
        // figures shows a different number. The first row has unit 0 and all five stay 0.
        row->unitInstallationCost = r.unit;
        row->unitInstallationPrice = 2 * r.unit;
        row->unitInstallationTax = 3 * r.unit;
        row->unitItemCost = 4 * r.unit;
        row->unitItemPrice = 5 * r.unit;
        row->usedInProposal = r.used;
    }
    // After the move, result is empty, so the pointer to return has to be taken from the
    // container. The object itself stays at its address when the container grows, and lives as
    // long as its entry there.
    DataAccessorBulkResultObjectsForDestroying.push_back(std::move(result));
    return DataAccessorBulkResultObjectsForDestroying.back().get();
}

// Two fixed ids; unlike its neighbours this call leaves no line in the log.
Variant TDataAccessor::GetProposalIDs()
{
    return texts({"1234", "5678"});
}

Variant TDataAccessor::GetRecommendedTargetIDs(const QString&, const QString&)
{
    LogText(QStringLiteral("VORN.GetRecommendedTargetIDs -> function was called. Always returns fixed test data."));
    // Still an array although it has one element, so callers index it or loop over it.
    return texts({"{3AC6147C-B71B-4AAD-88C8-AA40BB6DB5AB}"});
}

QString TDataAccessor::GetInspectionRating(const QString&, const QString&, const QString&)
{
    LogText(QStringLiteral("VORN.GetInspectionRating -> function was called. Always returns fixed test data."));
    return QStringLiteral("2");
}

// Reports success without storing the rating: GetInspectionRating goes on returning "2" whatever
// was set.
bool TDataAccessor::SetInspectionRating(const QString&, const QString&, const QString&, const QString&)
{
    LogText(QStringLiteral("VORN.SetInspectionRating -> function was called. Does not change anything in VORN IDE."));
    return true;
}

Variant TDataAccessor::GetDocumentNames()
{
    LogText(QStringLiteral("VORN.GetDocumentNames -> function was called. The IDE does not return values. Not yet implemented"));
    // The result is an empty Variant, not an array of length zero, so a script has to test it
    // before asking for bounds or elements.
    return Variant();
}

Variant TDataAccessor::GetReportNames()
{
    LogText(QStringLiteral("VORN.GetReportNames -> function was called. The IDE returns test data."));
    return texts({"Client Proposal", "Internal Proposal"});
}

bool TDataAccessor::IsDocumentSigned(const QString&)
{
    LogText(QStringLiteral("VORN.IsDocumentSigned -> function was called. The IDE does not return values. Not yet implemented"));
    return false;
}

bool TDataAccessor::OpenDocuments()
{
    LogText(QStringLiteral("VORN.OpenDocuments -> function was called. No ewxecution in IDE."));
    return true;
}

bool TDataAccessor::OpenReports()
{
    LogText(QStringLiteral("VORN.OpenReports -> function was called. No ewxecution in IDE."));
    return true;
}

bool TDataAccessor::OpenReport(const QString&)
{
    LogText(QStringLiteral("VORN.OpenReport -> function was called. No execution in IDE."));
    return true;
}

bool TDataAccessor::OpenDocument(const QString& documentName)
{
    LogText(QStringLiteral("VORN.OpenDocument -> function was called. No execution in IDE. Parameter was: ") + documentName);
    return true;
}

bool TDataAccessor::OpenArea(const QString& areaName)
{
    LogText(QStringLiteral("VORN.OpenArea -> function was called. No execution in IDE. Parameter was: ") + areaName);
    return true;
}

bool TDataAccessor::OpenAreaItemExisting(const QString& areaName, const QString& areaItemName)
{
    LogText(QStringLiteral("VORN.OpenAreaItemExisting -> function was called. No execution in IDE. Parameters were: ")
            + areaName + QStringLiteral(" and ") + areaItemName);
    return true;
}

bool TDataAccessor::OpenAreaItemExistingByID(const QString& id)
{
    LogText(QStringLiteral("VORN.OpenAreaItemExistingByID -> function was called. No execution in IDE. Parameter was: ") + id);
    return true;
}

bool TDataAccessor::OpenInspectionRating(const QString& measureid, const QString& transformationID, const QString& areaid)
{
    // The three values go into one arg call, which replaces all placeholders in a single pass.
    // With chained calls, a "%2" inside measureid would be taken for a placeholder.
    LogText(QStringLiteral("VORN.OpenInspectionRating -> function was called. No execution in IDE. Parameters were: "
                           "measureID: %1, transformationID: %2, areaID: %3")
                .arg(measureid, transformationID, areaid));
    return true;
}

// The text goes to the log only; the owner's page set by SetAuditStepHTMLText is not touched.
void TDataAccessor::SetAuditStepDetailText(const QString& text)
{
    LogText(QStringLiteral("VORN.SetAuditStepDetailText -> function was called. No execution in IDE. Parameter was: ") + text);
}

bool TDataAccessor::OpenClientInfo()
{
    LogText(QStringLiteral("VORN.OpenClientInfo -> function was called. No ewxecution in IDE."));
    return true;
}

bool TDataAccessor::OpenBuildingInfo()
{
    LogText(QStringLiteral("VORN.OpenBuildingInfo -> function was called. No ewxecution in IDE."));
    return true;
}

bool TDataAccessor::OpenDrawings()
{
    LogText(QStringLiteral("VORN.OpenDrawings -> function was called. No ewxecution in IDE."));
    return true;
}

bool TDataAccessor::IsPDFDocumentProcessed(const QString&)
{
    LogText(QStringLiteral("VORN.IsPDFDocumentProcessed -> function was called. The IDE always returns true for testing purposes."));
    return true;
}

Variant TDataAccessor::GetPDFAnnotationItemList(const QString&)
{
    LogText(QStringLiteral("VORN.GetPDFAnnotationItemList -> function was called. The IDE returns some test names for the various annotation types."));
    // These four names are the ones GetPDFAnnotationObject fills and HasPDFAnnotationObject
    // confirms, so the three lists have to change together.
    return texts({"signature", "checkmark", "text", "date"});
}

// Returns an object for any name, never null. An unknown name yields one with its default values,
// so scripts use HasPDFAnnotationObject to tell the difference. The accessor owns the object.
TJSONPDFAnnotation* TDataAccessor::GetPDFAnnotationObject(const QString&, const QString& annotationName)
{
    LogText(QStringLiteral("VORN.GetPDFAnnotationObject -> function was called. The IDE returns some test data for the various annotation types."));
    auto a = std::make_unique<TJSONPDFAnnotation>();
    // Matching ignores case: "Signature" is found, and the object then carries "signature" as its
    // name and type.
    const QString n = annotationName.toLower();
    // The order matters. The position sets annotationIndex, from 1 for signature to 4 for date,
    // and the test for index 2 and above picks the entries that carry text.
    const QStringList names = {QStringLiteral("signature"), QStringLiteral("checkmark"), QStringLiteral("text"),
                               QStringLiteral("date")};
    const int index = static_cast<int>(names.indexOf(n));
    if (index >= 0) {
        a->annotationType = n;
        a->name = n;
        a->annotationIndex = index + 1;
        a->linkedImageIndex = 1;
        a->pageIndex = 1;
        if (n == QLatin1String("checkmark"))
            a->isCheckmarked = true;
        // Only text (2) and date (3) get a text and its font settings. The date is today's, so
        // this value differs from day to day.
        if (index >= 2) {
            a->text = n == QLatin1String("text") ? QStringLiteral("Text that was entered for this text annotation field")
                                                 : rtl::DateToStr(rtl::Date());
            a->textFont = QStringLiteral("Helvetica");
            a->textFontSize = 12;
            a->textMaxCharactersPerLine = 30;
            a->textMaxLines = 3;
        }
    }
    // As with the bulk result, the container takes the object first and the plain pointer is then
    // read back from it.
    annotationObjectsForDestroying.push_back(std::move(a));
    return annotationObjectsForDestroying.back().get();
}

bool TDataAccessor::HasPDFAnnotationObject(const QString&, const QString& annotationName)
{
    LogText(QStringLiteral("VORN.HasPDFAnnotationObject -> function was called. The IDE returns true for the test names otherwise false."));
    const QString n = annotationName.toLower();
    return n == QLatin1String("signature") || n == QLatin1String("checkmark") || n == QLatin1String("text")
        || n == QLatin1String("date");
}

// Writes a bulk result to the log row by row between a Start and an End line. A null value gives
// the Start line alone.
void TDataAccessor::LogTDataAccessorBulkResult(TDataAccessorBulkResult* value)
{
    LogText(QStringLiteral("VORN.LogTDataAccessorBulkResult-> Start"));
    if (!value)
        return;
    const TDataAccessorBulkResultRows& rows = *value->items;
    LogText(QStringLiteral("Item Count: %1").arg(rows.Count()));
    for (int32_t i = 0; i < rows.Count(); ++i) {
        const TDataAccessorBulkResultRow& r = *rows.Items(i);
        LogText(QStringLiteral("ItemIndex: %1").arg(i));
        LogText(QStringLiteral("AreaID: %1").arg(r.areaID));
        LogText(QStringLiteral("hasExisting: %1").arg(flag(r.hasExisting)));
        LogText(QStringLiteral("hasRecommendation: %1").arg(flag(r.hasRecommendation)));
        LogText(QStringLiteral("existingOID: %1").arg(r.existingOID));
        LogText(QStringLiteral("existingCount: %1").arg(r.existingCount));
        LogText(QStringLiteral("recommendedCount: %1").arg(r.recommendedCount));
        LogText(QStringLiteral("existingInstallationState: %1").arg(r.existingInstallationState));
        LogText(QStringLiteral("recommendedInstallationState: %1").arg(r.recommendedInstallationState));
        // The amounts go through FloatToStr, so their format follows that routine and not the
        // number format of QString::arg.
        LogText(QStringLiteral("unitInstallationCost: %1").arg(rtl::FloatToStr(r.unitInstallationCost)));
        LogText(QStringLiteral("unitInstallationPrice: %1").arg(rtl::FloatToStr(r.unitInstallationPrice)));
        LogText(QStringLiteral("unitInstallationTax: %1").arg(rtl::FloatToStr(r.unitInstallationTax)));
        LogText(QStringLiteral("unitItemCost: %1").arg(rtl::FloatToStr(r.unitItemCost)));
        LogText(QStringLiteral("unitItemPrice: %1").arg(rtl::FloatToStr(r.unitItemPrice)));
        LogText(QStringLiteral("usedInProposal: %1").arg(flag(r.usedInProposal)));
        LogText(QStringLiteral("existingValues->"));
        // The values are variants that may be an array or null, as in the first test row, so
        // LogString writes them under the heading logged just before.
        LogString(r.existingValues);
        LogText(QStringLiteral("recommendedValues->"));
        LogString(r.recommendedValues);
        // An empty line separates one row from the next.
        LogText(QString());
    }
    LogText(QStringLiteral("VORN.LogTDataAccessorBulkResult-> End"));
}
