#pragma once
// Objects the data accessor hands to scripts: the bulk result of recommended
// and existing values per area, and the utilities of the audit file. Lists
// own their items; scripts read Count and Items[i].
#include "platform/rtti/object.h"
#include "platform/variant/variant.h"
#include <memory>
#include <vector>

class TDataAccessorBulkResultRow : public TObject {
    VORN_CLASS(TDataAccessorBulkResultRow)
public:
    QString areaID;
    bool hasExisting = false;
    bool hasRecommendation = false;
    QString existingOID;
    int32_t existingCount = 0;
    int32_t recommendedCount = 0;
    Variant recommendedValues;
    Variant existingValues;
    int32_t existingInstallationState = 0;
    int32_t recommendedInstallationState = 0;
    double unitInstallationCost = 0;
    double unitItemCost = 0;
    double unitInstallationPrice = 0;
    double unitItemPrice = 0;
    double unitMaterialTax = 0;
    double unitInstallationTax = 0;
    bool usedInProposal = false;
};

class TDataAccessorUtility : public TObject {
    VORN_CLASS(TDataAccessorUtility)
public:
    QString Name;
    QString FuelType;
    double Cost = 0;
    double Usage = 0;
    double CostPeak = 0;
    double UsagePeak = 0;
    QString AccountNumber;
    double UnitCost = 0;
    double UnitCostPeak = 0;
};

// An owning list of rows.
class TDataAccessorBulkResultRows : public TObject {
    VORN_CLASS(TDataAccessorBulkResultRows)
public:
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    // Raises EArgumentOutOfRangeException out of range.
    TDataAccessorBulkResultRow* Items(int32_t index) const;
    TDataAccessorBulkResultRow* Add();
private:
    std::vector<std::unique_ptr<TDataAccessorBulkResultRow>> FItems;
};

class TDataAccessorUtilityList : public TObject {
    VORN_CLASS(TDataAccessorUtilityList)
public:
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    TDataAccessorUtility* Items(int32_t index) const;
    TDataAccessorUtility* Add();
private:
    std::vector<std::unique_ptr<TDataAccessorUtility>> FItems;
};

class TDataAccessorBulkResult : public TObject {
    VORN_CLASS(TDataAccessorBulkResult)
public:
    TDataAccessorBulkResult();
    ~TDataAccessorBulkResult() override;
    TDataAccessorBulkResult(const TDataAccessorBulkResult&) = delete;
    TDataAccessorBulkResult& operator=(const TDataAccessorBulkResult&) = delete;
    TDataAccessorBulkResultRows* items;
};

class TDataAccessorUtilities : public TObject {
    VORN_CLASS(TDataAccessorUtilities)
public:
    TDataAccessorUtilities();
    ~TDataAccessorUtilities() override;
    TDataAccessorUtilities(const TDataAccessorUtilities&) = delete;
    TDataAccessorUtilities& operator=(const TDataAccessorUtilities&) = delete;
    TDataAccessorUtilityList* items;

    // The five sample utilities the IDE offers: Voltco (Electricity), Gasco
    // (Gas), Oilco (Oil), Waterco (Water), Propaneco (Propane).
    void AddSamples();
};
