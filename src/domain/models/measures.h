/*
 * Declares the measure tree as plain data classes with public fields, which the registrations in
 * the matching source file tie to JSON. Raw pointers and vectors of raw pointers express
 * ownership: a parent deletes its children in its destructor. Classes with such members forbid
 * copying, because two copies would delete the same children. Every number starts at 0, every flag
 * at false and every pointer at null, so a value missing from the JSON can look the same as one
 * sent with that default.
 */
#pragma once
// Measures of a program: proposals that transform the area items of an
// audit, as the server sends them. Read and released; nothing is computed.
#include "platform/rtti/object.h"
#include <QStringList>
#include <vector>

// A forward declaration is enough for the pointers below and spares users of this header the
// expression classes; code that deletes or reads an Expression needs the full definition.
class Expression;

class MeasureAreaItemClassHandling : public TObject {
    VORN_CLASS(MeasureAreaItemClassHandling)
public:
    bool allowAreaItems = false;
    bool allowControls = false;
};

class MeasureScopeHandling : public TObject {
    VORN_CLASS(MeasureScopeHandling)
public:
    bool allowExistingItems = false;
    bool allowItemsFromMultipleMeasures = false;
};

// Both bounds are kept as text. Whether they compare as numbers or as strings is not settled in
// this class, nor whether an end belongs to the range.
class FilterPropertyItemRange : public TObject {
    VORN_CLASS(FilterPropertyItemRange)
public:
    QString from;
    QString _to;
};

class FilterPropertyItem : public TObject {
    VORN_CLASS(FilterPropertyItem)
public:
    // Declaring the deleted copy constructor suppresses the implicit default one, so it has to be
    // asked for; the generic code needs it to create objects.
    FilterPropertyItem() = default;
    FilterPropertyItem(const FilterPropertyItem&) = delete;
    FilterPropertyItem& operator=(const FilterPropertyItem&) = delete;
    ~FilterPropertyItem() override;
    QString matchOperator;
    bool invert = false;
    QString name;
    QString _type;
    QStringList regexes;
    // Owned; the destructor deletes each range, so an element must not also belong to another
    // list.
    std::vector<FilterPropertyItemRange*> ranges;
};

class FilterPropertiesV1 : public TObject {
    VORN_CLASS(FilterPropertiesV1)
public:
    FilterPropertiesV1() = default;
    FilterPropertiesV1(const FilterPropertiesV1&) = delete;
    FilterPropertiesV1& operator=(const FilterPropertiesV1&) = delete;
    ~FilterPropertiesV1() override;
    QString combineOperator;
    // Owned conditions; combineOperator is stored once for the whole list and not per item.
    std::vector<FilterPropertyItem*> items;
};

class Filter : public TObject {
    VORN_CLASS(Filter)
public:
    Filter() = default;
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;
    ~Filter() override;
    QString classIdentifier;  // JSON "areaItemType"
    QString filterMode;
    QString filterHash;
    QString transformationID;
    // Owned, and null until it is set, so check it before reading the items.
    FilterPropertiesV1* propertiesV1 = nullptr;
};

class ControlTarget : public TObject {
    VORN_CLASS(ControlTarget)
public:
    ControlTarget() = default;
    ControlTarget(const ControlTarget&) = delete;
    ControlTarget& operator=(const ControlTarget&) = delete;
    ~ControlTarget() override;
    double controlSavingsPercentage = 0;
    QString areaCompareID;
    // Owned and possibly null; a filter object must not be shared with a transformation, as both
    // would delete it.
    Filter* filter = nullptr;
};

class AreaTarget : public TObject {
    VORN_CLASS(AreaTarget)
public:
    AreaTarget() = default;
    AreaTarget(const AreaTarget&) = delete;
    AreaTarget& operator=(const AreaTarget&) = delete;
    ~AreaTarget() override;
    QString areaCompareID;
    // Starts at 0, not 1, so a target without a count in the JSON covers no items.
    int32_t count = 0;
    bool usedInProposal = false;
    // Owned; each entry brings its own optional filter.
    std::vector<ControlTarget*> controlTargets;
    int32_t availableIndicator = 0;
    QString inspectionState;
    // Kept as the received text. Nothing here parses it or checks its format, so code that needs a
    // date has to handle an empty or malformed string.
    QString installationDateTime;
    bool isOperatingScheduleChanged = false;
    double newOperatingSchedule = 0;
    double newOperatingScheduleInPeak = 0;
};

class TransformationActionV1 : public TObject {
    VORN_CLASS(TransformationActionV1)
public:
    TransformationActionV1() = default;
    TransformationActionV1(const TransformationActionV1&) = delete;
    TransformationActionV1& operator=(const TransformationActionV1&) = delete;
    ~TransformationActionV1() override;
    // A JSON text held as a string; its content is not checked when the action is filled.
    QString jsonObject;
    bool isControl = false;
    bool isNetworkControl = false;
    QString networkControlLocation;
    int32_t networkControlCount = 0;
    double unitInstallationCost = 0;
    double unitItemCost = 0;
    double unitInstallationPrice = 0;
    double unitItemPrice = 0;
    double unitMaintenanceItemCost = 0;
    double unitMaintenanceLaborCost = 0;
    double unitMaintenanceOtherCost = 0;
    double unitMaterialTax = 0;
    double unitInstallationTax = 0;
    // Owned expression, null when there is none. It is stored unevaluated, so it cannot be added
    // to the costs above as it stands.
    Expression* incentive = nullptr;
    QString selectedFundingSourceName;
    double estimatedUnitLifetimeYears = 0;
    QString note;
    // Owned area targets; they are deleted together with the action.
    std::vector<AreaTarget*> targets;
};

class TransformationV1 : public TObject {
    VORN_CLASS(TransformationV1)
public:
    TransformationV1() = default;
    TransformationV1(const TransformationV1&) = delete;
    TransformationV1& operator=(const TransformationV1&) = delete;
    ~TransformationV1() override;
    QString id;
    QString operation;
    // Both pointers are owned and may be null independently of each other, so a transformation can
    // have a filter without an action.
    Filter* filter = nullptr;
    TransformationActionV1* actionV1 = nullptr;
    double optionalDeinstallationCost = 0;
};

// Holds values only and so needs no destructor of its own, unlike CalculatedIncentive, whose
// amount is an owned expression.
class ManualIncentive : public TObject {
    VORN_CLASS(ManualIncentive)
public:
    QString id;
    QString title;
    QString comment;
    double amount = 0;
    bool lockKeyAspects = false;
};

class CalculatedIncentive : public TObject {
    VORN_CLASS(CalculatedIncentive)
public:
    CalculatedIncentive() = default;
    CalculatedIncentive(const CalculatedIncentive&) = delete;
    CalculatedIncentive& operator=(const CalculatedIncentive&) = delete;
    ~CalculatedIncentive() override;
    QString id;
    QString title;
    QString comment;
    Expression* amountExpression = nullptr;
    bool lockKeyAspects = false;
};

class AutomaticAreaItemAccessory : public TObject {
    VORN_CLASS(AutomaticAreaItemAccessory)
public:
    QString id;
    // Starts at 0, so an accessory without a count in the JSON adds none.
    int32_t count = 0;
    QString jsonObject;
};

class AutomaticAreaItemReplacement : public TObject {
    VORN_CLASS(AutomaticAreaItemReplacement)
public:
    AutomaticAreaItemReplacement() = default;
    AutomaticAreaItemReplacement(const AutomaticAreaItemReplacement&) = delete;
    AutomaticAreaItemReplacement& operator=(const AutomaticAreaItemReplacement&) = delete;
    ~AutomaticAreaItemReplacement() override;
    QString id;
    // Owned parse tree, null if no condition was given; the class leaves the meaning of a missing
    // condition to its users.
    Expression* choiceConditionParseTree = nullptr;
    QString jsonObject;
    // Owned accessories, deleted with the replacement.
    std::vector<AutomaticAreaItemAccessory*> accessories;
    double unitInstallationCost = 0;
    double unitItemCost = 0;
    Expression* incentive = nullptr;
    double estimatedUnitLifetimeYears = 0;
    int32_t arrayIndex = 0;  // no declared name
};

class Measure : public TObject {
    VORN_CLASS(Measure)
public:
    Measure() = default;
    Measure(const Measure&) = delete;
    Measure& operator=(const Measure&) = delete;
    ~Measure() override;
    QString id;
    QString templateMeasureID;
    QString collectorMeasureID;
    QString programID;
    QString title;
    QString description;
    // The text and the parse tree below are stored side by side. Changing one leaves the other as
    // it was, so an edit has to update both.
    QString preCondition;
    QString postCondition;
    QString uniqueMeasureCode;
    QString userRemark;
    QString measureType;
    Expression* preConditionParseTree = nullptr;
    Expression* postConditionParseTree = nullptr;
    QString preConditionScope;
    QString postConditionScope;
    // These two option objects are owned and may be null. A missing object is distinct from one
    // whose flags are all false.
    MeasureAreaItemClassHandling* areaItemClassHandling = nullptr;
    MeasureScopeHandling* scopeHandling = nullptr;
    QString controlPlacement;
    bool isSingleAreaMeasure = false;
    QString singleAreaID;
    bool lockMeasureKeyAspects = false;
    QStringList scopeMeasureIDs;  // JSON "scopeMeasureID"
    // Owned lists from here on; the vector order is kept as filled, and nothing in this class
    // sorts it or removes duplicates.
    std::vector<TransformationV1*> transformations;
    std::vector<ManualIncentive*> manualIncentives;
    std::vector<CalculatedIncentive*> calculatedIncentives;
    double lifeTimeInYears = 0;
    std::vector<AutomaticAreaItemReplacement*> automaticAreaItems;
    QString usage;
    // Owned expressions held directly in the list, separate from the parse tree of the
    // precondition.
    std::vector<Expression*> preConditionDataRequirements;
};

class TMeasures : public TObject {
    VORN_CLASS(TMeasures)
public:
    TMeasures() = default;
    TMeasures(const TMeasures&) = delete;
    TMeasures& operator=(const TMeasures&) = delete;
    ~TMeasures() override;
    // Owned measures. To keep one beyond the life of the list, take it out of the vector first,
    // otherwise the destructor deletes it.
    std::vector<Measure*> items;
};
