/*
 * Registers the bulk-result and utility objects with the run-time type system and holds the code
 * of the lists behind them. Each of the two result objects creates its list together with itself,
 * offers it as the field items and deletes it when it goes. The lists own their entries: Add makes
 * one and hands back a pointer to fill in, and Items returns one by checked index. Such pointers
 * therefore end with the result object they came from.
 */
#include "project/accessor_objects.h"
#include "engine/host/rtti_dispatch.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtti/declare.h"

namespace {
constexpr auto Public = rtti::Visibility::Public;
}

// The quoted names are what gets registered, separately from the C++ members they point to.
// Renaming a member is harmless as long as the quoted name stays; a field added to the class needs
// its own line here.
VORN_RTTI_CLASS_UNIT(TDataAccessorBulkResultRow, TObject, "UProject")
{
    using R = TDataAccessorBulkResultRow;
    cls.field("areaID", &R::areaID).visibility(Public);
    cls.field("hasExisting", &R::hasExisting).visibility(Public);
    cls.field("hasRecommendation", &R::hasRecommendation).visibility(Public);
    cls.field("existingOID", &R::existingOID).visibility(Public);
    cls.field("existingCount", &R::existingCount).visibility(Public);
    cls.field("recommendedCount", &R::recommendedCount).visibility(Public);
    cls.field("recommendedValues", &R::recommendedValues).visibility(Public);
    cls.field("existingValues", &R::existingValues).visibility(Public);
    cls.field("existingInstallationState", &R::existingInstallationState).visibility(Public);
    cls.field("recommendedInstallationState", &R::recommendedInstallationState).visibility(Public);
    cls.field("unitInstallationCost", &R::unitInstallationCost).visibility(Public);
    cls.field("unitItemCost", &R::unitItemCost).visibility(Public);
    cls.field("unitInstallationPrice", &R::unitInstallationPrice).visibility(Public);
    cls.field("unitItemPrice", &R::unitItemPrice).visibility(Public);
    cls.field("unitMaterialTax", &R::unitMaterialTax).visibility(Public);
    cls.field("unitInstallationTax", &R::unitInstallationTax).visibility(Public);
    cls.field("usedInProposal", &R::usedInProposal).visibility(Public);
}

VORN_RTTI_CLASS_UNIT(TDataAccessorUtility, TObject, "UProject")
{
    using U = TDataAccessorUtility;
    cls.field("Name", &U::Name).visibility(Public);
    cls.field("FuelType", &U::FuelType).visibility(Public);
    cls.field("Cost", &U::Cost).visibility(Public);
    cls.field("Usage", &U::Usage).visibility(Public);
    cls.field("CostPeak", &U::CostPeak).visibility(Public);
    cls.field("UsagePeak", &U::UsagePeak).visibility(Public);
    cls.field("AccountNumber", &U::AccountNumber).visibility(Public);
    cls.field("UnitCost", &U::UnitCost).visibility(Public);
    cls.field("UnitCostPeak", &U::UnitCostPeak).visibility(Public);
}

VORN_RTTI_CLASS_UNIT(TDataAccessorBulkResultRows, TObject, "UProject")
{
    using L = TDataAccessorBulkResultRows;
    cls.property("Count", &L::Count);
    // Marked as the default, so the rows can be indexed on the list itself without naming Items.
    cls.indexedProperty("Items", &L::Items).param("Index").makeDefault();
}

VORN_RTTI_CLASS_UNIT(TDataAccessorUtilityList, TObject, "UProject")
{
    using L = TDataAccessorUtilityList;
    cls.property("Count", &L::Count);
    cls.indexedProperty("Items", &L::Items).param("Index").makeDefault();
}

VORN_RTTI_CLASS_UNIT(TDataAccessorBulkResult, TObject, "UProject")
{
    // Only the pointer to the list is registered here; Count and the rows are reached through the
    // list's own registration.
    cls.field("items", &TDataAccessorBulkResult::items).visibility(Public);
}

VORN_RTTI_CLASS_UNIT(TDataAccessorUtilities, TObject, "UProject")
{
    cls.field("items", &TDataAccessorUtilities::items).visibility(Public);
}

namespace {
// Shared by both lists, so a bad index raises the same exception in either.
[[noreturn]] void outOfRange()
{
    throw EArgumentOutOfRangeException(QStringLiteral("Argument out of range"));
}
} // namespace

// Valid indexes run from 0 to Count() - 1: with three rows 2 works, while 3 and -1 raise. The row
// stays the property of the list, so the caller must not delete it.
TDataAccessorBulkResultRow* TDataAccessorBulkResultRows::Items(int32_t index) const
{
    // The test for negatives must come before the cast to size_t, which would turn -1 into a huge
    // index.
    if (index < 0 || index >= Count())
        outOfRange();
    return FItems[static_cast<size_t>(index)].get();
}

// The pointer stays good while more rows are added: when the vector grows it moves the owning
// pointers, not the rows.
TDataAccessorBulkResultRow* TDataAccessorBulkResultRows::Add()
{
    FItems.push_back(std::make_unique<TDataAccessorBulkResultRow>());
    return FItems.back().get();
}

TDataAccessorUtility* TDataAccessorUtilityList::Items(int32_t index) const
{
    if (index < 0 || index >= Count())
        outOfRange();
    return FItems[static_cast<size_t>(index)].get();
}

// The new entry is in the list at once, before the caller has filled it, so Count() already
// includes it.
TDataAccessorUtility* TDataAccessorUtilityList::Add()
{
    FItems.push_back(std::make_unique<TDataAccessorUtility>());
    return FItems.back().get();
}

// items is a plain pointer but owned here. The destructor deletes whatever it points to by then,
// so code that puts another list in its place must free the first one itself.
TDataAccessorBulkResult::TDataAccessorBulkResult() : items(new TDataAccessorBulkResultRows) {}
TDataAccessorBulkResult::~TDataAccessorBulkResult() { delete items; }

TDataAccessorUtilities::TDataAccessorUtilities() : items(new TDataAccessorUtilityList) {}
TDataAccessorUtilities::~TDataAccessorUtilities() { delete items; }

// Appends to what the list already holds, so a second call makes ten entries out of five.
void TDataAccessorUtilities::AddSamples()
{
    // The fuel comes first in each pair and the company second; the loop puts the company into
    // Name and the fuel into FuelType.
    struct Sample {
        const char* fuel;
        const char* company;
    } samples[] = {
        {"Electricity", "Voltco"},
        {"Gas", "Gasco"},
        {"Oil", "Oilco"},
        {"Water", "Waterco"},
        {"Propane", "Propaneco"},
    };
    for (const Sample& s : samples) {
        TDataAccessorUtility* u = items->Add();
        u->Name = QString::fromLatin1(s.company);
        u->FuelType = QString::fromLatin1(s.fuel);
        // The figures are the same for all entries and agree with each other: 100 / 100 and 200 /
        // 200 both give the unit cost of 1 set below. Change them together.
        u->Cost = 100;
        u->Usage = 100;
        u->CostPeak = 200;
        u->UsagePeak = 200;
        u->AccountNumber = QStringLiteral("12345");
        u->UnitCost = 1;
        u->UnitCostPeak = 1;
    }
}
