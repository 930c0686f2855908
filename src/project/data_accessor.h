#pragma once
// The data accessor: the script object VORN through which audit scripts read
// and write the project's values, look up program tables, hand back bulk
// validation results and messages, keep global properties and log their
// calls. Every public method is callable from scripts; each writes its log
// lines through the owner project's OnLog (none while it is unbound).
#include "platform/rtti/object.h"
#include "platform/variant/variant.h"
#include <memory>
#include <vector>

class TProject;
class TResult;
class TJSONPDFAnnotation;
class TDataAccessorBulkResult;
class TDataAccessorUtilities;
class TatCustomScripter;
class GlobalProperty;

class TDataAccessor : public TObject {
    VORN_CLASS(TDataAccessor)
public:
    // Made with its project; scripts can neither create nor free it.
    explicit TDataAccessor(TProject* owner);
    ~TDataAccessor() override;
    TDataAccessor(const TDataAccessor&) = delete;
    TDataAccessor& operator=(const TDataAccessor&) = delete;

    TProject* Owner() const { return owner; }

    // Values of the project.
    Variant GetProperty(const QString& name);
    void SetProperty(const QString& name, const Variant& value);
    void LogString(const Variant& value);
    // Program tables.
    Variant TableLookup(const QString& table, const QString& key);
    Variant TableLookupDual(const QString& table, const QString& primaryKey, const QString& secondaryKey);
    // Bulk validation and messages.
    void BulkValidation(const Variant& data);
    void BulkVornMessage(const Variant& data, const QString& messagePropertyName);
    // Global script properties.
    bool GlobalPropertyDelete(const QString& name);
    bool GlobalPropertyDeleteAll();
    bool GlobalPropertyExists(const QString& name);
    void GlobalPropertiesDump();
    void GlobalPropertySet(const QString& name, const Variant& value);
    QString GlobalPropertyGetAsString(const QString& name);
    double GlobalPropertyGetAsNumber(const QString& name);
    bool GlobalPropertyGetAsBoolean(const QString& name);
    // Presentation.
    void SetVisibility(const QString& mappedPropertyName, bool visible);
    bool GetVisibility(const QString& mappedPropertyName);
    bool SetBackgroundColor(const QString& propertyName, int32_t color);
    bool OverrideValueListItems(const QString& propertyName, const Variant& items);
    // Searches over the imported items and areas.
    Variant GetPropertyGlobal(const QString& classIdentifier, const QString& id, const QString& propertyName);
    Variant SearchGlobal(const QString& classIdentifier, const QString& propertyName, bool searchInExistingItems);
    Variant SearchGlobalExistingItemIDS(const QString& classIdentifier);
    Variant GetAreaNames();
    // Regular expressions.
    bool RegExIsMatch(const QString& input, const QString& pattern);
    QString RegExReplace(const QString& input, const QString& pattern, const QString& replacement);
    Variant RegExSplit(const QString& input, const QString& pattern);
    // Audit-step page.
    void SetAuditStepHTMLText(const QString& text);
    void SetAuditStepHTMLTextArray(const Variant& data);
    bool OpenInfo();
    // Calls of the audit application, answered with log lines and test data.
    void SetDefaultOperatingSchedule(const QString& opName, double value, double valueInPeak, bool setValue,
                                     bool setValueInPeak);
    Variant SearchGlobalRecommendedItemIDS(const QString& classIdentifier);
    Variant GetPropertyGlobalRecommended(const QString& measureID, const QString& transformationID,
                                         const QString& propertyName);
    TDataAccessorBulkResult* RetrieveGlobalPropertiesRecommendedAndExistingBulk(
        const QString& classIdentifier, const Variant& arrayOfPropertyNames, bool useProposalMeasures,
        const QString& proposalID);
    Variant GetProposalIDs();
    Variant GetRecommendedTargetIDs(const QString& measureid, const QString& transformationID);
    QString GetInspectionRating(const QString& measureid, const QString& transformationID, const QString& areaid);
    bool SetInspectionRating(const QString& measureid, const QString& transformationID, const QString& areaid,
                             const QString& rating);
    Variant GetDocumentNames();
    Variant GetReportNames();
    bool IsDocumentSigned(const QString& documentName);
    bool OpenDocuments();
    bool OpenReports();
    bool OpenReport(const QString& reportName);
    bool OpenDocument(const QString& documentName);
    bool OpenArea(const QString& areaName);
    bool OpenAreaItemExisting(const QString& areaName, const QString& areaItemName);
    bool OpenAreaItemExistingByID(const QString& id);
    bool OpenInspectionRating(const QString& measureid, const QString& transformationID, const QString& areaid);
    void SetAuditStepDetailText(const QString& text);
    bool OpenClientInfo();
    bool OpenBuildingInfo();
    bool OpenDrawings();
    bool IsPDFDocumentProcessed(const QString& documentName);
    Variant GetPDFAnnotationItemList(const QString& documentName);
    TJSONPDFAnnotation* GetPDFAnnotationObject(const QString& documentName, const QString& annotationName);
    bool HasPDFAnnotationObject(const QString& documentName, const QString& annotationName);
    void LogTDataAccessorBulkResult(TDataAccessorBulkResult* value);

    // Log helpers: a text as one line. Logging() tells whether lines go
    // anywhere, so callers can skip building them.
    void LogText(const QString& text);
    bool Logging() const;
    // The script value as it appears inside a log line; never raises (values
    // without a text form give the empty text).
    static QString LineText(const Variant& value);
    // A stored value as a script value, with its GetProperty line.
    Variant ResultToVariant(const QString& name, const TResult& value);

private:
    friend class TProject;
    TResult* readOrder(const QString& name) const;
    TResult* writeOrder(const QString& name) const;
    void logRegisteredProperties();
    // The storing step of SetProperty: the value converted to the stored
    // type, its log line and the data-change event.
    void StoreConvertedValue(const QString& name, TResult& stored, const Variant& value);
    // The global property of that name (case-insensitive), or nullptr with
    // the not-found line.
    GlobalProperty* FindGlobalScriptProperty(const QString& name);
    struct TDataAccessorBulkData;
    bool holds(const TDataAccessorBulkData& row, const Variant& p) const;
    // The rows of a bulk table; false, with the table's error line logged,
    // when the table itself is malformed. Malformed rows are logged and left
    // out.
    bool parseBulkRows(const Variant& data, bool messages, std::vector<TDataAccessorBulkData>& rows);
    // A validation row's visibility and colour for the outcome.
    void ApplyValidationOutcome(const TDataAccessorBulkData& row, bool outcome);
    // A message row that holds sets the message property; answers outcome.
    bool SetMessageWhenMatched(const TDataAccessorBulkData& row, bool outcome, const QString& messagePropertyName);

    TProject* owner = nullptr;
    std::vector<std::unique_ptr<TJSONPDFAnnotation>> annotationObjectsForDestroying;
    std::vector<std::unique_ptr<TDataAccessorBulkResult>> DataAccessorBulkResultObjectsForDestroying;
};

// The scripts' global constants of the data API, in two groups: the ten
// colours and the four PDF-annotation types; the installation states, item
// states, bulk-row results and bulk-row conditions (34).
void AddColourAndAnnotationConstants(TatCustomScripter& scripter);
void AddStateAndConditionConstants(TatCustomScripter& scripter);

// Registers the data accessor's classes with the scripter (with the classes
// they reach) and adds the objects "VORN" and "Utilities" and both groups of
// constants: the whole data API for a scripter outside the IDE.
void RegisterDataAccessor(TatCustomScripter& scripter, TDataAccessor* accessor, TDataAccessorUtilities* utilities);
