// The project file: the project copied into a flat transfer object
// (TProjectDTO) and written with the JSON model writer; read back into a
// transfer object and copied into new maps before anything is replaced.
#include "domain/models/global_properties.h"
#include "platform/json/json_model.h"
#include "platform/rtl/numbers.h"
#include "platform/rtti/declare.h"
#include "project/project.h"
#include "project/text_files.h"
#include <cmath>
#include <memory>

namespace {

// A pair refers to the project's own value while saving; the values the
// reader made belong to the pair until they move into the project.
class TProjectKeyValuePair : public TObject {
    VORN_CLASS(TProjectKeyValuePair)
public:
    TProjectKeyValuePair() = default;
    TProjectKeyValuePair(const TProjectKeyValuePair&) = delete;
    TProjectKeyValuePair& operator=(const TProjectKeyValuePair&) = delete;
    ~TProjectKeyValuePair() override
    {
        if (ownsValue)
            delete value;
    }
    QString key;
    TResult* value = nullptr;
    bool ownsValue = true;
};

using PairList = TList<TProjectKeyValuePair>;

void freeList(PairList* list)
{
    if (!list)
        return;
    for (TProjectKeyValuePair* p : *list)
        delete p;
    delete list;
}

template<class T>
void freeItems(TList<T>* list)
{
    if (!list)
        return;
    for (T* p : *list)
        delete p;
    delete list;
}

class TProjectKeyValueList : public TObject {
    VORN_CLASS(TProjectKeyValueList)
public:
    TProjectKeyValueList() = default;
    TProjectKeyValueList(const TProjectKeyValueList&) = delete;
    TProjectKeyValueList& operator=(const TProjectKeyValueList&) = delete;
    ~TProjectKeyValueList() override { freeList(value); }
    QString key;
    PairList* value = nullptr;
};

class TProjectTableKeyValuePair : public TObject {
    VORN_CLASS(TProjectTableKeyValuePair)
public:
    QString key;
    QString value;
};

class TProjectProgramTable : public TObject {
    VORN_CLASS(TProjectProgramTable)
public:
    TProjectProgramTable() = default;
    TProjectProgramTable(const TProjectProgramTable&) = delete;
    TProjectProgramTable& operator=(const TProjectProgramTable&) = delete;
    ~TProjectProgramTable() override { freeItems(value); }
    QString key;
    TList<TProjectTableKeyValuePair>* value = nullptr;
};

class TProjectDTO : public TObject {
    VORN_CLASS(TProjectDTO)
public:
    TProjectDTO()
    {
        for (PairList** l : {&defaultFileData, &basicFileData, &completeFileData, &areaData, &areaItemData,
                             &existingAreaItemData})
            *l = new PairList;
        for (TList<TProjectKeyValueList>** l : {&areasData, &areaItemsData, &existingAreaItemsData})
            *l = new TList<TProjectKeyValueList>;
        programTables = new TList<TProjectProgramTable>;
        valueLists = new TList<TProjectProgramValueList>;
    }
    TProjectDTO(const TProjectDTO&) = delete;
    TProjectDTO& operator=(const TProjectDTO&) = delete;
    ~TProjectDTO() override
    {
        for (PairList* l : {defaultFileData, basicFileData, completeFileData, areaData, areaItemData,
                            existingAreaItemData})
            freeList(l);
        for (TList<TProjectKeyValueList>* l : {areasData, areaItemsData, existingAreaItemsData})
            freeItems(l);
        freeItems(programTables);
        freeItems(valueLists);
    }

    PairList* defaultFileData = nullptr;
    PairList* basicFileData = nullptr;
    PairList* completeFileData = nullptr;
    PairList* areaData = nullptr;
    PairList* areaItemData = nullptr;
    PairList* existingAreaItemData = nullptr;
    TList<TProjectKeyValueList>* areasData = nullptr;
    TList<TProjectKeyValueList>* areaItemsData = nullptr;
    TList<TProjectKeyValueList>* existingAreaItemsData = nullptr;
    TList<TProjectProgramTable>* programTables = nullptr;
    TList<TProjectProgramValueList>* valueLists = nullptr;
    QString clientCompanyName;
    QString buildingType;
    QString selectedProgramName;
    QString comment;
    bool importBasicFileData = false;
    bool importCompleteFileData = false;
    bool isJSONResult = false;
    bool evaluateOnAddToArea = false;
    bool evaluateOnItemInfoButton = false;
    bool evaluateOnItemInfoClose = false;
    bool evaluateOnItemInfoOpen = false;
    bool evaluateOnProposalCalculation = false;
    bool evaluateOnItemInfoPropertyChange = false;
    bool evaluateOnIsCompleteQuery = false;
    bool evaluateOnBeforeItemDeleting = false;
    bool showExistingItem = false;
    QString currentScript;
    bool evaluateOnFTSiteAssessmentData = false;
    bool evaluateOnFTProposalData = false;
    bool evaluateOnFTInstallationData = false;
    bool evaluateOnFTVerificationData = false;
    bool evaluateOnFTSiteAssessmentDataNoTransformations = false;
    bool evaluateOnFTInstallationDataNoTransformations = false;
    bool evaluateOnFTVerificationDataNoTransformations = false;
    bool evaluateOnFTCallbackNoTransformations = false;
    QString globalProperties;
};

} // namespace

VORN_RTTI_CLASS_UNIT(TProjectKeyValuePair, TObject, "UProject")
{
    cls.field("key", &TProjectKeyValuePair::key);
    cls.field("value", &TProjectKeyValuePair::value);
}

VORN_RTTI_CLASS_UNIT(TProjectKeyValueList, TObject, "UProject")
{
    cls.field("key", &TProjectKeyValueList::key);
    cls.field("value", &TProjectKeyValueList::value);
}

VORN_RTTI_CLASS_UNIT(TProjectTableKeyValuePair, TObject, "UProject")
{
    cls.field("key", &TProjectTableKeyValuePair::key);
    cls.field("value", &TProjectTableKeyValuePair::value);
}

VORN_RTTI_CLASS_UNIT(TProjectProgramTable, TObject, "UProject")
{
    cls.field("key", &TProjectProgramTable::key);
    cls.field("value", &TProjectProgramTable::value);
}

VORN_RTTI_CLASS_UNIT(TProjectDTO, TObject, "UProject")
{
    using D = TProjectDTO;
    cls.field("defaultFileData", &D::defaultFileData);
    cls.field("basicFileData", &D::basicFileData);
    cls.field("completeFileData", &D::completeFileData);
    cls.field("areaData", &D::areaData);
    cls.field("areaItemData", &D::areaItemData);
    cls.field("existingAreaItemData", &D::existingAreaItemData);
    cls.field("areasData", &D::areasData);
    cls.field("areaItemsData", &D::areaItemsData);
    cls.field("existingAreaItemsData", &D::existingAreaItemsData);
    cls.field("programTables", &D::programTables);
    cls.field("valueLists", &D::valueLists);
    cls.field("clientCompanyName", &D::clientCompanyName);
    cls.field("buildingType", &D::buildingType);
    cls.field("selectedProgramName", &D::selectedProgramName);
    cls.field("comment", &D::comment);
    cls.field("importBasicFileData", &D::importBasicFileData);
    cls.field("importCompleteFileData", &D::importCompleteFileData);
    cls.field("isJSONResult", &D::isJSONResult);
    cls.field("evaluateOnAddToArea", &D::evaluateOnAddToArea);
    cls.field("evaluateOnItemInfoButton", &D::evaluateOnItemInfoButton);
    cls.field("evaluateOnItemInfoClose", &D::evaluateOnItemInfoClose);
    cls.field("evaluateOnItemInfoOpen", &D::evaluateOnItemInfoOpen);
    cls.field("evaluateOnProposalCalculation", &D::evaluateOnProposalCalculation);
    cls.field("evaluateOnItemInfoPropertyChange", &D::evaluateOnItemInfoPropertyChange);
    cls.field("evaluateOnIsCompleteQuery", &D::evaluateOnIsCompleteQuery);
    cls.field("evaluateOnBeforeItemDeleting", &D::evaluateOnBeforeItemDeleting);
    cls.field("showExistingItem", &D::showExistingItem);
    cls.field("currentScript", &D::currentScript);
    cls.field("evaluateOnFTSiteAssessmentData", &D::evaluateOnFTSiteAssessmentData);
    cls.field("evaluateOnFTProposalData", &D::evaluateOnFTProposalData);
    cls.field("evaluateOnFTInstallationData", &D::evaluateOnFTInstallationData);
    cls.field("evaluateOnFTVerificationData", &D::evaluateOnFTVerificationData);
    cls.field("evaluateOnFTSiteAssessmentDataNoTransformations", &D::evaluateOnFTSiteAssessmentDataNoTransformations);
    cls.field("evaluateOnFTInstallationDataNoTransformations", &D::evaluateOnFTInstallationDataNoTransformations);
    cls.field("evaluateOnFTVerificationDataNoTransformations", &D::evaluateOnFTVerificationDataNoTransformations);
    cls.field("evaluateOnFTCallbackNoTransformations", &D::evaluateOnFTCallbackNoTransformations);
    cls.field("globalProperties", &D::globalProperties);
}

namespace {

// The flags stored under the same names in project and file.
#define VORN_PROJECT_FLAGS(X)                                                                  \
    X(importBasicFileData) X(importCompleteFileData) X(isJSONResult) X(evaluateOnAddToArea)     \
    X(evaluateOnItemInfoButton) X(evaluateOnItemInfoClose) X(evaluateOnItemInfoOpen)            \
    X(evaluateOnProposalCalculation) X(evaluateOnItemInfoPropertyChange)                        \
    X(evaluateOnIsCompleteQuery) X(evaluateOnBeforeItemDeleting) X(showExistingItem)            \
    X(evaluateOnFTSiteAssessmentData) X(evaluateOnFTProposalData)                               \
    X(evaluateOnFTInstallationData) X(evaluateOnFTVerificationData)                             \
    X(evaluateOnFTSiteAssessmentDataNoTransformations)                                          \
    X(evaluateOnFTInstallationDataNoTransformations)                                            \
    X(evaluateOnFTVerificationDataNoTransformations) X(evaluateOnFTCallbackNoTransformations)

void savePairs(const TResultMap& map, PairList* list)
{
    for (const auto& [key, value] : map) {
        auto* p = new TProjectKeyValuePair;
        p->key = key;
        p->value = value.get();
        p->ownsValue = false;
        list->Add(p);
    }
}

void saveGuidMap(const TGuidResultMap& map, TList<TProjectKeyValueList>* list)
{
    for (const auto& [id, inner] : map) {
        auto* l = new TProjectKeyValueList;
        list->Add(l);
        l->key = GuidText(id);
        l->value = new PairList;
        savePairs(inner, l->value);
    }
}

[[noreturn]] void duplicate()
{
    throw EListError(QStringLiteral("Duplicates not allowed"));
}

// The pairs of a list into a new map; the values move into the map.
void loadPairs(PairList* list, TResultMap& map)
{
    if (!list)
        return;
    for (TProjectKeyValuePair* p : *list) {
        if (!p)
            continue;
        TResultPtr value(p->value ? p->value : new TResult);
        p->value = nullptr;
        if (!map.add(p->key, std::move(value)))
            duplicate();
    }
}

QUuid bracedGuid(const QString& text)
{
    QUuid id(text);
    if (text.size() != 38 || !text.startsWith(u'{') || !text.endsWith(u'}')
        || (id.isNull() && text != QLatin1String("{00000000-0000-0000-0000-000000000000}")))
        throw EConvertError(QStringLiteral("'%1' is not a valid GUID value").arg(text));
    return id;
}

void loadGuidMap(TList<TProjectKeyValueList>* list, TGuidResultMap& map)
{
    if (!list)
        return;
    for (TProjectKeyValueList* l : *list) {
        if (!l)
            continue;
        TResultMap inner;
        loadPairs(l->value, inner);
        if (!map.add(bracedGuid(l->key), std::move(inner)))
            duplicate();
    }
}

std::unique_ptr<TProjectDTO> makeDTO(const TProject& p)
{
    auto dto = std::make_unique<TProjectDTO>();
    dto->clientCompanyName = p.clientCompanyName;
    dto->buildingType = p.buildingType;
    dto->selectedProgramName = p.selectedProgramName;
    dto->comment = p.comment;
#define X(flag) dto->flag = p.flag;
    VORN_PROJECT_FLAGS(X)
#undef X
    dto->currentScript = p.currentScript;
    if (p.FGlobalScriptProperties)
        dto->globalProperties = p.FGlobalScriptProperties->ToJSONString();
    savePairs(p.defaultFileData, dto->defaultFileData);
    savePairs(p.basicFileData, dto->basicFileData);
    savePairs(p.completeFileData, dto->completeFileData);
    savePairs(p.areaData, dto->areaData);
    savePairs(p.areaItemData, dto->areaItemData);
    savePairs(p.existingAreaItemData, dto->existingAreaItemData);
    saveGuidMap(p.areasData, dto->areasData);
    saveGuidMap(p.areaItemsData, dto->areaItemsData);
    saveGuidMap(p.existingAreaItemsData, dto->existingAreaItemsData);
    for (const auto& [name, table] : p.programLookupTables) {
        auto* t = new TProjectProgramTable;
        dto->programTables->Add(t);
        t->key = name;
        t->value = new TList<TProjectTableKeyValuePair>;
        for (const auto& [key, value] : table) {
            auto* row = new TProjectTableKeyValuePair;
            row->key = key;
            row->value = value;
            t->value->Add(row);
        }
    }
    for (const auto& v : p.valueLists) {
        auto* copy = new TProjectProgramValueList;
        copy->name = v->name;
        copy->values = v->values;
        dto->valueLists->Add(copy);
    }
    return dto;
}

// A value that is NaN or infinite has no JSON number: it is written as
// null (read back as NaN) and the log says which, so that the rest of the
// project, the script above all, is still saved.
void logNonFinite(const TProject& p)
{
    if (!p.FOnLog)
        return;
    auto check = [&](const TResultMap& map) {
        for (const auto& [key, value] : map)
            if (value && !std::isfinite(value->valueDouble))
                p.FOnLog(const_cast<TProject*>(&p),
                         QStringLiteral("Warning: the value of %1 (%2) is not a finite number; it is saved as null")
                             .arg(key, rtl::FloatToStr(value->valueDouble)));
    };
    for (const TResultMap* map : {&p.defaultFileData, &p.basicFileData, &p.completeFileData, &p.areaData,
                                  &p.areaItemData, &p.existingAreaItemData})
        check(*map);
    for (const TGuidResultMap* map : {&p.areasData, &p.areaItemsData, &p.existingAreaItemsData})
        for (const auto& [id, inner] : *map)
            check(inner);
}

QByteArray projectFileText(const TProject& p)
{
    logNonFinite(p);
    return json::ObjectToJsonUtf8(makeDTO(p).get(), json::NonFinite::AsNull);
}

} // namespace

QString TProject::ToProjectFileText() const
{
    return QString::fromLatin1(projectFileText(*this));
}

void TProject::SaveToDiskFile(const QString& filename)
{
    textfiles::WriteAllUtf8(filename, projectFileText(*this));
    isChanged = false;
}

void TProject::LoadFromDiskFile(const QString& filename)
{
    const QByteArray text = textfiles::ReadAllTextUtf8(filename);

    // Everything is read into new maps first; the project changes only
    // when the whole file was read.
    TResultMap maps[6];
    TGuidResultMap guidMaps[3];
    TLookupTables tables;
    std::vector<std::unique_ptr<TProjectProgramValueList>> lists;
    auto globals = std::make_unique<GlobalProperties>();
    std::unique_ptr<TProjectDTO> dto;

    const QByteArray trimmed = text.trimmed();
    if (!trimmed.isEmpty() && trimmed != "null") {
        dto.reset(new TProjectDTO);
        json::JsonToObjectUtf8(dto.get(), text);
        std::unique_ptr<GlobalProperties> g(GlobalProperties::CreateFromString(dto->globalProperties));
        globals = std::move(g);
        PairList* flat[6] = {dto->defaultFileData, dto->completeFileData, dto->basicFileData,
                             dto->areaData, dto->areaItemData, dto->existingAreaItemData};
        for (int i = 0; i < 6; ++i)
            loadPairs(flat[i], maps[i]);
        loadGuidMap(dto->areasData, guidMaps[0]);
        loadGuidMap(dto->areaItemsData, guidMaps[1]);
        loadGuidMap(dto->existingAreaItemsData, guidMaps[2]);
        if (dto->programTables)
            for (TProjectProgramTable* t : *dto->programTables) {
                if (!t)
                    continue;
                TLookupTable rows;
                if (t->value)
                    for (TProjectTableKeyValuePair* r : *t->value)
                        if (r && !rows.add(r->key, r->value))
                            duplicate();
                if (!tables.add(t->key, std::move(rows)))
                    duplicate();
            }
        if (dto->valueLists)
            for (TProjectProgramValueList* v : *dto->valueLists) {
                if (!v)
                    continue;
                auto copy = std::make_unique<TProjectProgramValueList>();
                copy->name = v->name;
                copy->values = v->values;
                lists.push_back(std::move(copy));
            }
    }

    fileName = filename;
    defaultFileData = std::move(maps[0]);
    completeFileData = std::move(maps[1]);
    basicFileData = std::move(maps[2]);
    areaData = std::move(maps[3]);
    areaItemData = std::move(maps[4]);
    existingAreaItemData = std::move(maps[5]);
    areasData = std::move(guidMaps[0]);
    areaItemsData = std::move(guidMaps[1]);
    existingAreaItemsData = std::move(guidMaps[2]);
    programLookupTables = std::move(tables);
    valueLists = std::move(lists);
    FGlobalScriptProperties = std::move(globals);
    if (!dto)
        return;  // an empty file: an empty project, isChanged as it was
    clientCompanyName = dto->clientCompanyName;
    buildingType = dto->buildingType;
    selectedProgramName = dto->selectedProgramName;
    comment = dto->comment;
#define X(flag) flag = dto->flag;
    VORN_PROJECT_FLAGS(X)
#undef X
    currentScript = dto->currentScript;
    isChanged = false;
}
