#pragma once
// The project: the in-memory snapshot of one audit file against which
// scripts run. Typed values (TResult) under dotted property names in flat
// maps, one map per area and two per area item keyed by GUID, the
// program's lookup tables and value lists, texts, options, the script and
// the global script properties.
#include "platform/rtti/object.h"
#include "platform/rtti/types.h"
#include "platform/variant/variant.h"
#include "project/ordered_map.h"
#include <QStringList>
#include <QUuid>
#include <functional>
#include <memory>

class GlobalProperties;
class TDataAccessor;
class TBOBaseObject;
class TIBF_Area;
class TIBF_File;
class TIBF_Program;

VORN_ENUM(TResultDatatype, rdtDouble, rdtBoolean, rdtString, rdtError)

// One typed value. Values are shared between maps: a change through one
// map shows through every map that holds it. A project holds values by
// the hundred thousand and scripts never hold one as an object, so they
// stay out of the registry of live objects unless one becomes a script
// value.
class TResult : public TObject {
    VORN_CLASS(TResult)
public:
    TResult() : TObject(Unlisted{}) {}

    TResultDatatype dataType = rdtDouble;
    bool valueBoolean = false;
    double valueDouble = 0;
    QString valueString;
    QString valueError;
};

using TResultPtr = std::shared_ptr<TResult>;
using TResultMap = OrderedMap<QString, TResultPtr>;
using TGuidResultMap = OrderedMap<QUuid, TResultMap>;
using TLookupTable = OrderedMap<QString, QString>;
using TLookupTables = OrderedMap<QString, TLookupTable>;

// One value list of the selected program.
class TProjectProgramValueList : public TObject {
    VORN_CLASS(TProjectProgramValueList)
public:
    QString name;
    QStringList values;
};

// Where the project shows a modal message (the duplicate-key message);
// the IDE shows a message box, tests collect the texts.
namespace projectui {
using MessageHandler = std::function<void(const QString& text)>;
void SetMessageHandler(MessageHandler handler);
void ShowMessage(const QString& text);
}

using TProjectLogEvent = std::function<void(TObject* sender, const QString& log)>;
using TProjectDataChangedEvent = std::function<void(TObject* sender, const QString& key, const Variant& value)>;
using TNotifyEvent = std::function<void(TObject* sender)>;

class TProject : public TObject {
    VORN_CLASS(TProject)
public:
    TProject();
    ~TProject() override;
    TProject(const TProject&) = delete;
    TProject& operator=(const TProject&) = delete;

    TProjectLogEvent FOnLog;
    TProjectDataChangedEvent FOnDataChanged;
    TNotifyEvent FOnGlobaPropertiesChanged;

    TResultMap defaultFileData;
    TResultMap completeFileData;
    TResultMap basicFileData;
    TResultMap areaData;
    TResultMap areaItemData;
    TResultMap existingAreaItemData;
    TGuidResultMap areasData;
    TGuidResultMap areaItemsData;
    TGuidResultMap existingAreaItemsData;
    QString identifierForDuplicatesNotAllowedException;
    TLookupTables programLookupTables;
    TResultMap areaItemTempData;
    TResultMap existingAreaItemTempData;
    std::vector<std::unique_ptr<TProjectProgramValueList>> valueLists;
    QString clientCompanyName;
    QString buildingType;
    QString selectedProgramName;
    QString comment;
    QString fileName;
    bool isChanged = false;
    bool importBasicFileData = false;
    bool importCompleteFileData = false;
    bool isJSONResult = false;
    bool evaluateOnAddToArea = false;
    bool evaluateOnItemInfoButton = false;
    bool evaluateOnItemInfoClose = false;
    bool evaluateOnItemInfoOpen = false;
    bool evaluateOnProposalCalculation = false;
    bool evaluateOnItemInfoPropertyChange = false;
    bool showExistingItem = false;
    bool evaluateOnBeforeItemDeleting = false;
    bool evaluateOnIsCompleteQuery = false;
    bool evaluateOnFTSiteAssessmentData = false;
    bool evaluateOnFTProposalData = false;
    bool evaluateOnFTInstallationData = false;
    bool evaluateOnFTVerificationData = false;
    bool evaluateOnFTSiteAssessmentDataNoTransformations = false;
    bool evaluateOnFTInstallationDataNoTransformations = false;
    bool evaluateOnFTVerificationDataNoTransformations = false;
    bool evaluateOnFTCallbackNoTransformations = false;
    QString currentScript;
    std::unique_ptr<GlobalProperties> FGlobalScriptProperties;  // never null
    QString FAuditScriptHTML;
    bool FAuditScriptOpenInfo = false;

    const TProjectLogEvent& OnLog() const { return FOnLog; }
    void SetOnLog(TProjectLogEvent e) { FOnLog = std::move(e); }
    const TProjectDataChangedEvent& OnDataChanged() const { return FOnDataChanged; }
    void SetOnDataChanged(TProjectDataChangedEvent e) { FOnDataChanged = std::move(e); }
    const TNotifyEvent& OnGlobalPropertiesChanged() const { return FOnGlobaPropertiesChanged; }
    void SetOnGlobalPropertiesChanged(TNotifyEvent e) { FOnGlobaPropertiesChanged = std::move(e); }

    // Sets value's type, then adds it under key. A key already present
    // shows "Duplicates not allowed for property <key> in <section>"; the
    // first value stays.
    void AddKeyValue(TResultMap& dict, const QString& key, const TResultPtr& value, TResultDatatype dataType);
    // One value of a business-object property, by its declared type (see
    // the table of types): string, Integer, Double, Currency, Boolean and
    // their nullable forms; other types add nothing. Without an instance,
    // the type's empty value.
    void AddPropertyValue(TResultMap& dict, const rtti::Property* property, const QString& name,
                          TObject* instance, const QString& prefix);

    // Builds the project from one stored audit file: the file's values, its
    // areas and items, the program's lookup tables and value lists and the
    // global script properties. Everything is built aside first: an import
    // that fails leaves the project as it was and raises. A file without
    // client info, building info or program imports with empty values there.
    void ImportFromFile(TIBF_File* theFile, const QString& comment);
    // The lookup tables and value lists of a program (nothing for none).
    void ImportProgram(TIBF_Program* _program);
    // The values of one area item (plain, or the "Existing." form).
    void SetupItemData(TResultMap& areaItemData, TBOBaseObject* theAreaItem, const QString& buildingType,
                       const QString& zip, bool isExisting, const QString& prefix);
    // Empty values of a new item of a class.
    void NewItemDataFromClassIdentifier(TResultMap& areaItemData, const QString& classIdentifier,
                                        const QString& prefix);

    // Makes this project the accessor's owner.
    void SetAccessorOwner(TDataAccessor* accessor);

    // Writes the project file (atomically); clears isChanged.
    void SaveToDiskFile(const QString& filename);
    // Replaces the content with the file's. The file is read completely
    // into new maps first: a file that fails to load leaves the project,
    // fileName and isChanged untouched and raises. An empty (or null) file
    // loads as an empty project that keeps the texts, flags and script it
    // had; the answer is then false.
    bool LoadFromDiskFile(const QString& filename);
    // Empties the four texts, the 20 flags and the script, as a new project
    // has them.
    void ClearTextsFlagsAndScript();
    // The project file's JSON text.
    QString ToProjectFileText() const;

private:
    void ImportFileData(TIBF_File* theFile);
    void ImportDefaultFileData(TIBF_File* theFile);
    void ImportBasicFileData(TIBF_File* theFile);
    void ImportAreaData(TResultMap& dict, TIBF_Area* area);
    void AddMappedObjectValues(TResultMap& dict, TBOBaseObject* object, const QString& prefix);
    void AddItemStringValue(TResultMap& dict, const QString& key, const QString& value, const QString& prefix);
};

// The braced upper-case form of a GUID ("{XXXXXXXX-...}").
QString GuidText(const QUuid& id);
