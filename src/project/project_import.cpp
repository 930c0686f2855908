// Import of a stored audit file into the project, and the values of the
// item under test.
#include "project/project.h"
#include "domain/class_mapping_helpers.h"
#include "domain/entities.h"
#include "domain/models/global_properties.h"
#include "domain/models/locale_case.h"
#include "domain/models/program_models.h"
#include "platform/json/json_model.h"
#include "project/program_lookup_tables.h"
#include <array>

namespace {

TResultPtr newResult() { return std::make_shared<TResult>(); }

// Calls add(name, column) for each mapped property of a valid view.
template<class F>
void forEachMapped(const TAreaItemClassMappingAccessor& view, F add)
{
    // Callers test IsValidMapping() before coming here. The loop itself makes no such check.
    const int count = view.PropertyCount();
    for (int i = 0; i < count; ++i) {
        const TAreaItemPropertyMappingAccessor* a = view.GetPropertyAccessor(i);
        add(a->Name(), a->RTTIProperty());
    }
}

// An unset value and a set but empty one both come out as an empty string, so callers cannot tell
// them apart afterwards.
QString textOf(const Nullable<QString>& s) { return s.hasValue() ? s.value() : QString(); }

// The area properties that never reach the project, whatever their attributes.
bool isExcludedAreaProperty(const QString& name)
{
    // Names are matched without regard to case. The array size is written out, so an eighth name
    // does not compile until the 7 is raised too.
    static const std::array<const char*, 7> excluded{"AreaHashID", "Tags", "LastModifiedDate", "CompareID",
                                                     "AreaStatus", "OverrideEnergyReduction",
                                                     "ProposedPowerDensity"};
    for (const char* e : excluded)
        if (name.compare(QLatin1String(e), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The first attribute that decides: shown in the detail view, or hidden
// on mobile. A detail-view attribute that is not visible decides nothing.
bool isDetailViewProperty(const rtti::Property* p)
{
    // Attribute order matters. A visible detail-view attribute followed by a mobile-hide one gives
    // true, and the reverse order gives false. A detail-view attribute that is not visible is
    // passed over, so a later attribute can still decide.
    for (const TCustomAttribute* a : p->attributes()) {
        if (auto* d = dynamic_cast<const VisibleInDetailViewAttribute*>(a)) {
            if (d->visible)
                return true;
        } else if (dynamic_cast<const MobileHideAttribute*>(a)) {
            return false;
        }
    }
    // A property without a deciding attribute is left out, so showing one takes an explicit
    // visible attribute.
    return false;
}

} // namespace

// Wraps the text in a fresh result and stores it under prefix + key. The two are joined as they
// stand, so a prefix has to bring its own trailing dot.
void TProject::AddItemStringValue(TResultMap& dict, const QString& key, const QString& value, const QString& prefix)
{
    auto r = newResult();
    r->valueString = value;
    AddKeyValue(dict, prefix + key, r, rdtString);
}

// Copies the mapped properties of one object into dict, using the names from the class mapping as
// keys behind the prefix. A null object adds nothing and leaves the current section name for
// duplicate messages unchanged.
void TProject::AddMappedObjectValues(TResultMap& dict, TBOBaseObject* object, const QString& prefix)
{
    if (!object)
        return;
    const TAreaItemClassMappingAccessor view(object);
    // Set before any value is added, so that a duplicate met while adding is reported against this
    // class.
    identifierForDuplicatesNotAllowedException = object->GetClassIdentifier();
    if (!view.IsValidMapping())
        return;
    forEachMapped(view, [&](const QString& name, const rtti::Property* p) {
        AddPropertyValue(dict, p, name, object, prefix);
    });
}

// Rebuilds the small set of file values from scratch. The building type and ZIP keys are written
// even without a file, building or client, and then hold empty strings.
void TProject::ImportDefaultFileData(TIBF_File* theFile)
{
    defaultFileData.clear();
    TIBF_BuildingInfo* building = theFile ? theFile->BuildingInfo() : nullptr;
    TIBF_ClientInfo* client = theFile ? theFile->ClientInfo() : nullptr;
    AddItemStringValue(defaultFileData, QStringLiteral("File.BuildingType"),
                       building ? building->BuildingType() : QString(), QString());
    AddItemStringValue(defaultFileData, QStringLiteral("File.ZIP"), client ? client->Zip() : QString(), QString());
    if (!theFile)
        return;
    for (TIBF_Utility* u : *theFile->Utilities()) {
        // The fuel type keeps the utilities apart: a fuel type of "Gas" gives the keys
        // Utility.Gas.Name and Utility.Gas.Usage.
        const QString prefix = QStringLiteral("Utility.") + u->FuelType() + u'.';
        AddItemStringValue(defaultFileData, QStringLiteral("Name"), u->Name(), prefix);
        auto usage = newResult();
        // A usage that is not set is stored as the default value, so the key exists for each
        // utility.
        usage->valueDouble = u->Usage().valueOrDefault();
        AddKeyValue(defaultFileData, prefix + QStringLiteral("Usage"), usage, rdtDouble);
    }
}

// Collects the mapped values of the file, client, building and utilities, each under its own
// prefix. Unlike the default data, a null file leaves this map empty.
void TProject::ImportBasicFileData(TIBF_File* theFile)
{
    basicFileData.clear();
    identifierForDuplicatesNotAllowedException = QStringLiteral("File");
    if (!theFile)
        return;
    TIBF_ClientInfo* client = theFile->ClientInfo();
    TIBF_BuildingInfo* building = theFile->BuildingInfo();
    AddMappedObjectValues(basicFileData, theFile, QStringLiteral("File."));
    AddMappedObjectValues(basicFileData, client, QStringLiteral("File.ClientInfo."));
    // Added outside the null check inside AddMappedObjectValues, so this key is present, with an
    // empty string, even when there is no client. The building's identifier below works the same
    // way.
    AddItemStringValue(basicFileData, QStringLiteral("File.ClientInfo.ClassIdentifier"),
                       client ? textOf(client->ClassIdentifier()) : QString(), QString());
    AddMappedObjectValues(basicFileData, building, QStringLiteral("File.BuildingInfo."));
    AddItemStringValue(basicFileData, QStringLiteral("File.BuildingInfo.ClassIdentifier"),
                       building ? textOf(building->ClassIdentifier()) : QString(), QString());
    AddItemStringValue(basicFileData, QStringLiteral("File.SelectedFundingSources"),
                       textOf(theFile->SelectedFundingSources()), QString());
    for (TIBF_Utility* u : *theFile->Utilities())
        AddMappedObjectValues(basicFileData, u, QStringLiteral("File.Utility.") + u->FuelType() + u'.');
}

// Fills dict from the run-time properties of the area's class rather than from a class mapping, so
// the exclusion list and the attributes choose what gets in. The area must not be null, as it is
// used unchecked.
void TProject::ImportAreaData(TResultMap& dict, TIBF_Area* area)
{
    dict.clear();
    identifierForDuplicatesNotAllowedException = QStringLiteral("Area");
    for (const rtti::Property* p : area->ClassType()->properties()) {
        if (isExcludedAreaProperty(p->name()) || !isDetailViewProperty(p))
            continue;
        AddPropertyValue(dict, p, p->name(), area, QStringLiteral("Area."));
    }
}

// Fills the file maps, then one map per area and two per area item: the plain values and the
// "Existing." values. The file maps are cleared on the way, but the area and item collections are
// not, so the caller must have emptied them or repeated IDs raise an error.
void TProject::ImportFileData(TIBF_File* theFile)
{
    ImportDefaultFileData(theFile);
    ImportBasicFileData(theFile);
    if (!theFile)
        return;
    TIBF_BuildingInfo* building = theFile->BuildingInfo();
    TIBF_ClientInfo* client = theFile->ClientInfo();
    const QString type = building ? building->BuildingType() : QString();
    const QString zip = client ? client->Zip() : QString();
    for (TIBF_Area* area : *theFile->Areas()) {
        TResultMap areaMap;
        ImportAreaData(areaMap, area);
        // Areas are keyed by CompareID, and an unset one becomes the default value. Two areas
        // without a CompareID therefore share a key, and the second ends the import.
        if (!areasData.add(area->CompareID().valueOrDefault(), std::move(areaMap)))
            throw EListError(QStringLiteral("Duplicates not allowed"));
        for (TIBF_AreaItem* item : *area->AreaItems()) {
            TResultMap plain;
            SetupItemData(plain, item, type, zip, false, QString());
            // Item IDs must be unique across the whole file, not just within one area, because all
            // areas share this collection.
            if (!areaItemsData.add(item->ID, std::move(plain)))
                throw EListError(QStringLiteral("Duplicates not allowed"));
            TResultMap existing;
            SetupItemData(existing, item, type, zip, true, QStringLiteral("Existing."));
            // The result is not tested here: the same ID has just been accepted by areaItemsData,
            // which is filled in step with this collection.
            existingAreaItemsData.add(item->ID, std::move(existing));
        }
    }
}

void TProject::SetupItemData(TResultMap& areaItemData, TBOBaseObject* theAreaItem, const QString& buildingType,
                             const QString& zip, bool isExisting, const QString& prefix)
{
    // An empty prefix or an existing-item call starts a new map. A call with a prefix and
    // isExisting false adds to what the caller already has in the map.
    if (prefix.isEmpty() || isExisting)
        areaItemData.clear();
    const TAreaItemClassMappingAccessor view(theAreaItem);
    identifierForDuplicatesNotAllowedException = theAreaItem ? theAreaItem->GetClassIdentifier() : QString();
    if (!view.IsValidMapping())
        return;
    forEachMapped(view, [&](const QString& name, const rtti::Property* p) {
        AddPropertyValue(areaItemData, p, name, theAreaItem, prefix);
    });
    auto* item = dynamic_cast<TIBF_AreaItem*>(theAreaItem);
    if (item) {
        const QString key = prefix + QStringLiteral("Internal.MustBeChanged");
        // Drops a value already held under this key, whether from the mapping above or from an
        // earlier call on a map that was not cleared, so the one added next takes its place.
        areaItemData.remove(key);
        auto r = newResult();
        r->valueBoolean = item->MustBeChanged().valueOrDefault();
        AddKeyValue(areaItemData, key, r, rdtBoolean);
    }
    // Existing-item maps end here with the mapped values and MustBeChanged. The expressions,
    // names, file values and area ID go only into the plain map.
    if (isExisting || !item)
        return;
    // Expressions are numbered from 1 to 10, and an unset one gets no key. With an empty prefix,
    // the third is stored as Internal.Sexpressions3.
    for (int n = 1; n <= 10; ++n) {
        const Nullable<QString> s = item->SExpressions(n);
        if (s.hasValue())
            AddItemStringValue(areaItemData, QStringLiteral("Internal.Sexpressions") + QString::number(n), s.value(),
                               prefix);
    }
    AddItemStringValue(areaItemData, QStringLiteral("Internal.ClassIdentifier"), item->ClassIdentifier(), prefix);
    AddItemStringValue(areaItemData, QStringLiteral("Internal.Name"), item->Name(), prefix);
    AddItemStringValue(areaItemData, QStringLiteral("File.BuildingType"), buildingType, prefix);
    AddItemStringValue(areaItemData, QStringLiteral("File.ZIP"), zip, prefix);
    auto defined = newResult();
    defined->valueBoolean = true;
    AddKeyValue(areaItemData, prefix + QStringLiteral("Existing.IsDefined"), defined, rdtBoolean);
    // An item that belongs to no area gets no Internal.AreaID key, rather than an empty one.
    if (TIBF_Area* area = item->Area())
        AddItemStringValue(areaItemData, QStringLiteral("Internal.AreaID"),
                           GuidText(area->CompareID().valueOrDefault()), prefix);
}

// Builds the values of an item that does not exist yet, from its class identifier alone. The map
// is cleared whatever the prefix, unlike in SetupItemData, and stays empty when the identifier has
// no valid mapping.
void TProject::NewItemDataFromClassIdentifier(TResultMap& areaItemData, const QString& classIdentifier,
                                              const QString& prefix)
{
    areaItemData.clear();
    const TAreaItemClassMappingAccessor view(classIdentifier);
    identifierForDuplicatesNotAllowedException = classIdentifier;
    if (!view.IsValidMapping())
        return;
    forEachMapped(view, [&](const QString& name, const rtti::Property* p) {
        // There is no object to read from, so null is passed and only the property description is
        // available.
        AddPropertyValue(areaItemData, p, name, nullptr, prefix);
    });
    AddItemStringValue(areaItemData, QStringLiteral("Internal.ClassIdentifier"), classIdentifier, prefix);
    AddItemStringValue(areaItemData, QStringLiteral("Internal.Name"), QStringLiteral("New ") + classIdentifier,
                       prefix);
}

// Loads the lookup tables and value lists that the program carries as JSON text. Tables are added
// to those already present, while value lists replace the current ones. A null program changes
// neither.
void TProject::ImportProgram(TIBF_Program* _program)
{
    if (!_program)
        return;
    const QString tablesText = textOf(_program->ProgramLookupTables());
    // The JSON literal null counts as no tables, just like empty text.
    if (!tablesText.isEmpty() && tablesText != QLatin1String("null")) {
        // Parsing is outside the try blocks below, so an exception raised here leaves
        // ImportProgram and ends the import. Those blocks only cover single tables.
        std::unique_ptr<JSONProgramLookupTables> tables(json::JsonToNew<JSONProgramLookupTables>(tablesText));
        if (tables) {
            for (const JSONProgramLookupTableSimple* t : tables->simpleTables) {
                try {
                    const QString name = models::localeLower(t->name);
                    // Names are compared in lower case and the first table wins. Simple tables are
                    // read before dual ones, so a simple table hides a dual table of the same
                    // name.
                    if (programLookupTables.contains(name))
                        continue;
                    TLookupTable rows;
                    for (const JSONProgramLookupTableSimpleItem* row : t->items)
                        rows.add(models::localeLower(row->key), row->value);
                    // The table is added only once all its rows are read, so an Exception halfway
                    // drops this table whole and the loop goes on with the next.
                    programLookupTables.add(name, std::move(rows));
                } catch (const Exception&) {
                }
            }
            for (const JSONProgramLookupTableDual* t : tables->dualTables) {
                try {
                    const QString name = models::localeLower(t->name);
                    if (programLookupTables.contains(name))
                        continue;
                    TLookupTable rows;
                    // Both keys are folded into one, in lower case with ## between them: "Gas" and
                    // "Old" become "gas##old". A lookup has to build its key in the same form.
                    for (const JSONProgramLookupTableDualItem* row : t->items)
                        rows.add(models::localeLower(row->keyPrimary) + QStringLiteral("##") +
                                     models::localeLower(row->keySecondary),
                                 row->value);
                    programLookupTables.add(name, std::move(rows));
                } catch (const Exception&) {
                }
            }
        }
    }
    const QString listsText = _program->ValueListValues();
    if (!listsText.isEmpty() && listsText != QLatin1String("null")) {
        std::unique_ptr<TCDEModel_ValueListValues> lists(json::JsonToNew<TCDEModel_ValueListValues>(listsText));
        if (lists) {
            // Cleared only after the text has been parsed into an object, so missing or null text
            // keeps the lists already there. A parsed but empty set does remove them.
            valueLists.clear();
            for (const TCDEModel_ValueListValue* item : lists->items) {
                auto list = std::make_unique<TProjectProgramValueList>();
                list->name = item->ValueListTypeName;
                list->values = item->Values;
                valueLists.push_back(std::move(list));
            }
        }
    }
}

void TProject::ImportFromFile(TIBF_File* theFile, const QString& comment)
{
    // Everything the import replaces is moved aside and put back when a
    // step raises, so a failed import leaves the project as it was. The
    // section name of the duplicate message is no content: it goes on from
    // what it was.
    struct Saved {
        TResultMap defaultFileData, completeFileData, basicFileData, areaData, areaItemData, existingAreaItemData;
        TGuidResultMap areasData, areaItemsData, existingAreaItemsData;
        TLookupTables programLookupTables;
        std::vector<std::unique_ptr<TProjectProgramValueList>> valueLists;
        QString clientCompanyName, buildingType, selectedProgramName, comment;
        std::unique_ptr<GlobalProperties> globals;
        bool isChanged = false;
    };
    // Exchanges the project's content with s, so a second call with the same object undoes the
    // first. A new member that the import replaces must be added both to Saved and here, or a
    // failed import will not restore it.
    auto swapAll = [this](Saved& s) {
        std::swap(defaultFileData, s.defaultFileData);
        std::swap(completeFileData, s.completeFileData);
        std::swap(basicFileData, s.basicFileData);
        std::swap(areaData, s.areaData);
        std::swap(areaItemData, s.areaItemData);
        std::swap(existingAreaItemData, s.existingAreaItemData);
        std::swap(areasData, s.areasData);
        std::swap(areaItemsData, s.areaItemsData);
        std::swap(existingAreaItemsData, s.existingAreaItemsData);
        std::swap(programLookupTables, s.programLookupTables);
        std::swap(valueLists, s.valueLists);
        std::swap(clientCompanyName, s.clientCompanyName);
        std::swap(buildingType, s.buildingType);
        std::swap(selectedProgramName, s.selectedProgramName);
        // Needs this-> because the comment parameter of the enclosing method hides the member of
        // the same name.
        std::swap(this->comment, s.comment);
        std::swap(FGlobalScriptProperties, s.globals);
        std::swap(isChanged, s.isChanged);
    };
    Saved saved;
    // From here the project holds the empty values of a new Saved, which gives ImportFileData the
    // empty area and item collections it depends on.
    swapAll(saved);
    // The value lists are kept when the program brings none.
    for (const auto& l : saved.valueLists) {
        // The lists are copied, not moved, because the originals must stay in saved for a possible
        // swap back.
        auto copy = std::make_unique<TProjectProgramValueList>();
        copy->name = l->name;
        copy->values = l->values;
        valueLists.push_back(std::move(copy));
    }
    try {
        ImportFileData(theFile);
        TIBF_ClientInfo* client = theFile ? theFile->ClientInfo() : nullptr;
        TIBF_BuildingInfo* building = theFile ? theFile->BuildingInfo() : nullptr;
        TIBF_Program* program = theFile ? theFile->Program() : nullptr;
        clientCompanyName = client ? client->Company() : QString();
        buildingType = building ? building->BuildingType() : QString();
        selectedProgramName = program ? program->Title() : QString();
        this->comment = comment;
        FGlobalScriptProperties.reset(
            GlobalProperties::CreateFromString(theFile ? textOf(theFile->GlobalScriptProperties()) : QString()));
        // Makes sure a successful import leaves a properties object in place, even when none could
        // be created from the text.
        if (!FGlobalScriptProperties)
            FGlobalScriptProperties = std::make_unique<GlobalProperties>();
        // With a null program this does nothing: the lookup tables stay empty after the swap, and
        // the value lists stay as copied above.
        ImportProgram(program);
        isChanged = false;
    } catch (...) {
        // The second swap brings the old content back and moves the half-imported data into saved,
        // which frees it as the exception leaves the method.
        swapAll(saved);
        throw;
    }
}
