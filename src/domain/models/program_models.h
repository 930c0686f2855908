/*
 * Plain data classes that form a tree with TCDEModel_Program at the root. The program points to
 * its sections, several sections wrap a vector of raw pointers to their entries, and the leaves
 * hold strings, numbers and flags or point to an Expression tree. The classes that hold raw
 * pointers delete copying and declare a destructor of their own, while the classes with plain
 * values do neither. Members are public and start empty, zero, false or null, so code that walks
 * the tree has to test a pointer before it follows it.
 */
#pragma once
// A program of the audit application as the server sends it, and the logo
// associations of the logo folder.
#include "platform/rtti/object.h"
#include <QStringList>
#include <vector>

// These four types are used here through pointers alone, so forward declarations are enough. Code
// that deletes such an object or looks inside it needs the full definition, because deleting an
// incomplete type with a non-trivial destructor is undefined.
class Expression;
class TMeasures;
class JSONAuditScripts;
class JSONProgramExpressions;

// Holds an Expression tree next to two independent flags, so neither, one or both may be true.
// With copying deleted, Clone is the way to get a second validator without two objects sharing one
// tree.
class AreaItemPropertyValidator : public TObject {
    VORN_CLASS(AreaItemPropertyValidator)
public:
    AreaItemPropertyValidator() = default;
    AreaItemPropertyValidator(const AreaItemPropertyValidator&) = delete;
    AreaItemPropertyValidator& operator=(const AreaItemPropertyValidator&) = delete;
    ~AreaItemPropertyValidator() override;
    // nullptr gives nullptr; else both flags and a deep copy of validator.
    static AreaItemPropertyValidator* Clone(const AreaItemPropertyValidator* orig);
    bool validateOnExisting = false;
    bool validateOnRecommended = false;
    // Null in a new object, so the flags can be set while there is no expression to evaluate.
    Expression* validator = nullptr;
};

class TCDEModel_ProgramAreaItemProperty : public TObject {
    VORN_CLASS(TCDEModel_ProgramAreaItemProperty)
public:
    TCDEModel_ProgramAreaItemProperty() = default;
    TCDEModel_ProgramAreaItemProperty(const TCDEModel_ProgramAreaItemProperty&) = delete;
    TCDEModel_ProgramAreaItemProperty& operator=(const TCDEModel_ProgramAreaItemProperty&) = delete;
    ~TCDEModel_ProgramAreaItemProperty() override;
    QString typeName;
    QString propertyName;
    AreaItemPropertyValidator* validator = nullptr;
};

class TCDEModel_ProgramPermissions : public TObject {
    VORN_CLASS(TCDEModel_ProgramPermissions)
public:
    TCDEModel_ProgramPermissions() = default;
    TCDEModel_ProgramPermissions(const TCDEModel_ProgramPermissions&) = delete;
    TCDEModel_ProgramPermissions& operator=(const TCDEModel_ProgramPermissions&) = delete;
    ~TCDEModel_ProgramPermissions() override;
    QStringList moduleNames;
    QStringList areaItemTypes;
    // The vector stores bare pointers: erase and clear drop the pointer but do not delete the
    // object behind it. Whoever removes an entry has to deal with the object as well.
    std::vector<TCDEModel_ProgramAreaItemProperty*> areaItemProperties;
};

// Pairs a type name with its values. Neither this class nor TCDEModel_ValueListValues prevents two
// entries with the same ValueListTypeName, so a lookup by name must settle which one counts.
class TCDEModel_ValueListValue : public TObject {
    VORN_CLASS(TCDEModel_ValueListValue)
public:
    QString ValueListTypeName;
    QStringList Values;
};

class TCDEModel_ValueListValues : public TObject {
    VORN_CLASS(TCDEModel_ValueListValues)
public:
    TCDEModel_ValueListValues() = default;
    TCDEModel_ValueListValues(const TCDEModel_ValueListValues&) = delete;
    TCDEModel_ValueListValues& operator=(const TCDEModel_ValueListValues&) = delete;
    ~TCDEModel_ValueListValues() override;
    std::vector<TCDEModel_ValueListValue*> items;
};

class TCDEModel_ValueListOverrideManualEntry : public TObject {
    VORN_CLASS(TCDEModel_ValueListOverrideManualEntry)
public:
    QString ValueListTypeName;
    // An entry whose flag was not set looks the same as one set to false. A type without an entry
    // is a third case, which only a search of the items can show.
    bool value = false;
};

class TCDEModel_ValueListOverrideManualEntries : public TObject {
    VORN_CLASS(TCDEModel_ValueListOverrideManualEntries)
public:
    TCDEModel_ValueListOverrideManualEntries() = default;
    TCDEModel_ValueListOverrideManualEntries(const TCDEModel_ValueListOverrideManualEntries&) = delete;
    TCDEModel_ValueListOverrideManualEntries& operator=(const TCDEModel_ValueListOverrideManualEntries&) = delete;
    ~TCDEModel_ValueListOverrideManualEntries() override;
    std::vector<TCDEModel_ValueListOverrideManualEntry*> items;
};

class TCDEModel_FundingSourceCost : public TObject {
    VORN_CLASS(TCDEModel_FundingSourceCost)
public:
    TCDEModel_FundingSourceCost() = default;
    TCDEModel_FundingSourceCost(const TCDEModel_FundingSourceCost&) = delete;
    TCDEModel_FundingSourceCost& operator=(const TCDEModel_FundingSourceCost&) = delete;
    ~TCDEModel_FundingSourceCost() override;
    QString id;
    QString catalogItemID;
    QString productCode;
    double materialPrice = 0;
    // Text, whereas installationTaxPercentage is a double. It needs converting before any
    // arithmetic and may be empty or not a number.
    QString materialTaxPercentage;
    double installationPrice = 0;
    double installationTaxPercentage = 0;
    QString measureCode;
    QString measureTypeCode;
    QString subProgramCode;
    QString measureReportGroup;
    // The maximum amounts start at 0, so a 0 read here is either a real zero or a value that was
    // not set; the type keeps no record of which.
    double measureMaxPrice = 0;
    double measureMaxCost = 0;
    QString measureMaxCostUnit;
    double measureMaxCostUnitQty = 0;
    bool measurePriority = false;
    QString BudgetTypeID;
    QString measureClassification;
    QString measureReimbursementCode;
    QString measureUtilityRebate;
    QString measurePreCondition;
    QString measurePostCondition;
    QString measureDeemedSavingsValue;
    QString measureDeemedSavingsUnits;
    // Either tree may be null independently of the other. A memberwise copy would leave two cost
    // items pointing at the same trees, which the deleted copy operations rule out.
    Expression* incentive = nullptr;
    Expression* applicability = nullptr;
};

class TCDEModel_FundingSource : public TObject {
    VORN_CLASS(TCDEModel_FundingSource)
public:
    TCDEModel_FundingSource() = default;
    TCDEModel_FundingSource(const TCDEModel_FundingSource&) = delete;
    TCDEModel_FundingSource& operator=(const TCDEModel_FundingSource&) = delete;
    ~TCDEModel_FundingSource() override;
    QString id;
    QString name;
    std::vector<TCDEModel_FundingSourceCost*> costItems;
};

class TCDEModel_TFundingSources : public TObject {
    VORN_CLASS(TCDEModel_TFundingSources)
public:
    TCDEModel_TFundingSources() = default;
    TCDEModel_TFundingSources(const TCDEModel_TFundingSources&) = delete;
    TCDEModel_TFundingSources& operator=(const TCDEModel_TFundingSources&) = delete;
    ~TCDEModel_TFundingSources() override;
    // Cost items are reached from a program through its fundingSources pointer, this vector and
    // then costItems of a source. The pointer may be null, while the two vectors are at worst
    // empty.
    std::vector<TCDEModel_FundingSource*> fundingSources;
};

class TCDEModel_ProgramReport : public TObject {
    VORN_CLASS(TCDEModel_ProgramReport)
public:
    QString id;
    QString title;
    QString content;
};

class TCDEModel_ProgramReports : public TObject {
    VORN_CLASS(TCDEModel_ProgramReports)
public:
    TCDEModel_ProgramReports() = default;
    TCDEModel_ProgramReports(const TCDEModel_ProgramReports&) = delete;
    TCDEModel_ProgramReports& operator=(const TCDEModel_ProgramReports&) = delete;
    ~TCDEModel_ProgramReports() override;
    std::vector<TCDEModel_ProgramReport*> reports;
};

// Wraps a list of strings in an object, which lets the program tell a missing list (null pointer)
// from one that is present but empty.
class TCDEModel_ClassIdentifiers : public TObject {
    VORN_CLASS(TCDEModel_ClassIdentifiers)
public:
    QStringList items;
};

class TCDEModel_SignableDocument : public TObject {
    VORN_CLASS(TCDEModel_SignableDocument)
public:
    QString id;
    QString title;
    QString docType;
    QString content;
    bool isRequired = false;
};

class TCDEModel_SignableDocuments : public TObject {
    VORN_CLASS(TCDEModel_SignableDocuments)
public:
    TCDEModel_SignableDocuments() = default;
    TCDEModel_SignableDocuments(const TCDEModel_SignableDocuments&) = delete;
    TCDEModel_SignableDocuments& operator=(const TCDEModel_SignableDocuments&) = delete;
    ~TCDEModel_SignableDocuments() override;
    std::vector<TCDEModel_SignableDocument*> documents;
};

// Links a utility name to a file name. The image itself is not held, so the reader of this object
// has to locate and load it.
class JSONProgramLogo : public TObject {
    VORN_CLASS(JSONProgramLogo)
public:
    QString utilityName;
    QString logoFilename;
};

class JSONProgramLogos : public TObject {
    VORN_CLASS(JSONProgramLogos)
public:
    JSONProgramLogos() = default;
    JSONProgramLogos(const JSONProgramLogos&) = delete;
    JSONProgramLogos& operator=(const JSONProgramLogos&) = delete;
    ~JSONProgramLogos() override;
    std::vector<JSONProgramLogo*> items;
};

// The sections start null, so a default-constructed program has its plain values but no sections.
// Null and empty are different states: reports == nullptr means there is no reports object, while
// a reports object with an empty vector is a list without entries.
class TCDEModel_Program : public TObject {
    VORN_CLASS(TCDEModel_Program)
public:
    TCDEModel_Program() = default;
    TCDEModel_Program(const TCDEModel_Program&) = delete;
    TCDEModel_Program& operator=(const TCDEModel_Program&) = delete;
    ~TCDEModel_Program() override;
    QString title;
    QString description;
    TCDEModel_ProgramPermissions* permissions = nullptr;
    TCDEModel_ValueListValues* valueListValues = nullptr;
    TCDEModel_ValueListOverrideManualEntries* valueListOverrideManualEntries = nullptr;
    TMeasures* measures = nullptr;
    bool isMultiFamily = false;
    TCDEModel_TFundingSources* fundingSources = nullptr;
    TCDEModel_ProgramReports* reports = nullptr;
    TCDEModel_ClassIdentifiers* classIdentifiers = nullptr;
    TCDEModel_SignableDocuments* signableDocuments = nullptr;
    bool useFundingSourceFilteringForExistingItems = false;
    bool UsesRecommendations = false;
    QString BuildingInfoClassIDForNewFiles;
    // Five numbered strings and not a list: code that handles them has to name each one, and a
    // sixth would need a new member. The client info strings below follow the same pattern.
    QString SExpressionsBuildingInfoForNewFiles1;
    QString SExpressionsBuildingInfoForNewFiles2;
    QString SExpressionsBuildingInfoForNewFiles3;
    QString SExpressionsBuildingInfoForNewFiles4;
    QString SExpressionsBuildingInfoForNewFiles5;
    QString ClientInfoClassIDForNewFiles;
    QString SExpressionsClientInfoForNewFiles1;
    QString SExpressionsClientInfoForNewFiles2;
    QString SExpressionsClientInfoForNewFiles3;
    QString SExpressionsClientInfoForNewFiles4;
    QString SExpressionsClientInfoForNewFiles5;
    QString FilterColumn;
    double TaxInstallation = 0;
    double TaxMaterial = 0;
    // Kept apart from the numeric TaxInstallation; nothing in this class keeps the two in step or
    // says which one wins. The same goes for the material pair.
    QString TaxInstallationExpression;
    QString TaxMaterialExpression;
    QString BuildingInfoFlags;
    QString ProgramLookupTables;
    bool IsHideOperatingScheduleFunctionality = false;
    JSONProgramLogos* Logos = nullptr;
    JSONAuditScripts* AuditScriptItems = nullptr;
    // Four members share this type, so the compiler does not notice when one is assigned in place
    // of another. AuditScriptItems has a type of its own.
    JSONProgramExpressions* ClientInfoScripts = nullptr;
    JSONProgramExpressions* BuildingInfoScripts = nullptr;
    JSONProgramExpressions* AreaItemScripts = nullptr;
    JSONProgramExpressions* ProjectInfoScripts = nullptr;
};
