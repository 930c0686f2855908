// The stage handlers of the synchronisation engine. Each stage fetches
// everything it needs first and then writes its rows and its sync-state
// flag in one transaction, so a failed stage leaves the database as it was.
#include "sync/sync_stages.h"
#include "domain/domain_json.h"
#include "domain/case_helpers.h"
#include "domain/class_mapping_helpers.h"
#include "domain/entities.h"
#include "domain/logging_setup.h"
#include "platform/files/atomic_write.h"
#include "platform/json/json_model.h"
#include "platform/json/json_nesting.h"
#include "platform/orm/mapping.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/numbers.h"
#include "sync/application.h"
#include "sync/area_item_notes.h"
#include "sync/catalog_swap.h"
#include "sync/local_database.h"
#include "sync/logo_helper.h"
#include "sync/portal_services.h"
#include "sync/sync_engine.h"
#include <QDir>
#include <QLocale>
#include <QSet>
#include <QUuid>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <limits>
#include <optional>

using logsetup::WriteLogEntry;

// The domain JSON reader and writer, unless a host installs its own.
TFileGraphReader& FileGraphReader()
{
    // The function-local static is built on the first call and returned by reference, so a host
    // can assign another reader to it. An empty function may also stand there, which is why the
    // download stages test FileGraphReader() before they use it.
    static TFileGraphReader reader = [](const QString& json, const TFindObject& findObject) -> TIBF_File* {
        TCorvaneJsonDeserializer r;
        // findObject is captured by reference. That holds because the deserializer is a local of
        // this call and is gone before the caller's function object can be.
        r.OnFindObject = [&findObject](TCorvaneJsonDeserializer&, TClass objectClass, const QString& objectID) {
            return findObject(objectClass, objectID);
        };
        // Members that could not be assigned do not end the read. They are logged one by one and
        // the object comes back with the rest.
        TObject* read = r.FromJsonText(json, TIBF_File::StaticClass());
        for (const QString& error : r.AssignmentErrors())
            WriteLogEntry(5, error);
        // A root object of another class turns into null here, as does no object at all. The
        // download stages answer null with EConversionError, which rolls their transaction back.
        return dynamic_cast<TIBF_File*>(read);
    };
    return reader;
}

// The counterpart of FileGraphReader for uploads: turns one audit file into its JSON text, and can
// be replaced by assignment in the same way.
TFileGraphWriter& FileGraphWriter()
{
    static TFileGraphWriter writer = [](TIBF_File* file) {
        TCorvaneJsonSerializer w;
        return w.ToJson(file);
    };
    return writer;
}

namespace {

TStartupObject* so() { return GlobalApplication->Startup(); }
TCorvaneObjectManager* om() { return GlobalLocalDatabase->ObjectManager(); }

// Gives the settings row or raises, so callers can use the result without a null test. It is
// looked up anew on each call because the stages reload the row; a pointer taken before
// ReloadSettings should not be used after it.
TCOSettings* settings()
{
    TCOSettings* s = so()->Settings();
    if (!s)
        throw EInvalidOperation(QStringLiteral("The settings row is missing"));
    return s;
}

// Creates the sync-state part in memory when the settings have none, so the result can be used at
// once. Nothing is stored here: a flag set on it lasts only if the caller then saves the settings
// row.
TCOSyncState* syncState()
{
    if (!settings()->SyncState())
        settings()->SetSyncState(new TCOSyncState());
    return settings()->SyncState();
}

// Works like syncState(): a missing user-data part is created in memory, and the caller has to
// save the settings row to keep it.
TCOUserData* userData()
{
    if (!settings()->UserData())
        settings()->SetUserData(new TCOUserData());
    return settings()->UserData();
}

// Removes the objects of a class one by one through the object manager. It opens no transaction
// itself, so it belongs inside a WriteInTransaction call, where a later failure brings the rows
// back.
void removeAllOf(TClass cls)
{
    for (TObject* o : om()->findAll(cls))
        om()->remove(o);
}

// Reads a flag leniently: a missing member, null, the number 1 or the text "true" all give false,
// and only a JSON true gives true. A wrong type therefore does not fail the stage.
bool jbool(const TJson& j, const char* m)
{
    auto it = j.find(m);
    return it != j.end() && it->is_boolean() && it->get<bool>();
}

// Reads a number leniently: a missing member, null or a number sent as text such as "7.5" gives
// 0.0 instead of an exception.
double jnumber(const TJson& j, const char* m)
{
    auto it = j.find(m);
    return it != j.end() && it->is_number() ? it->get<double>() : 0.0;
}

// The whole number a JSON number text stands for, when it has one that
// fits 64 bits ("5.0" and "1e18" do; "1.5", "1e19" and
// "-9223372036854775809" do not; *outOfRange tells the last two from the
// first). Decided on the digits themselves, since a double cannot hold
// every such number.
std::optional<qint64> wholeNumberOf(std::string_view text, bool* outOfRange = nullptr)
{
    if (outOfRange)
        *outOfRange = false;
    size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative)
        ++i;
    // The number is held as a string of digits and a power of ten. "12.50" becomes digits "1250"
    // with exponent -2, and "1e18" becomes "1" with exponent 18, so no precision is lost on the
    // way.
    std::string digits;
    long long exponent = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        digits += text[i];
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
            digits += text[i];
            --exponent;
        }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        const bool down = i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            ++i;
        long long e = 0;
        // The cap also keeps e from overflowing on a very long exponent. A capped value still ends
        // as out of range when positive, or as not whole when negative, unless the digits are all
        // zeros or outnumber the cap.
        for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
            e = std::min(e * 10 + (text[i] - '0'), 1000000LL);  // far beyond any digit count
        exponent += down ? -e : e;
    }
    // Text without digits, or with anything left after the number, stands for no number.
    // outOfRange stays false in that case.
    if (digits.empty() || i != text.size())
        return std::nullopt;
    // Leading zeros go first, so that the digit count below measures the size of the number. For
    // "000" find_first_not_of gives npos, the min turns that into the full length, and the emptied
    // string means zero whatever the exponent says.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    if (digits.empty())
        return 0;
    // Digits below the units must all be zeros.
    while (exponent < 0 && digits.back() == '0') {
        // For "5.0" the digits "50" with exponent -1 become "5" with exponent 0, a whole number.
        // For "1.5" the last digit is 5, the loop stops with exponent -1, and the text is refused.
        // The loop cannot empty the string, since its first digit is not zero.
        digits.pop_back();
        ++exponent;
    }
    if (exponent < 0)
        return std::nullopt;
    constexpr std::uint64_t limit = std::uint64_t(std::numeric_limits<qint64>::max());
    // The length test must come first: it bounds the padded string to 19 digits, which fit an
    // unsigned 64-bit number, so stoull cannot overflow. "1e19" would need 20 digits and stops
    // there. A negative number may be one larger in magnitude, since the lowest qint64 is
    // -9223372036854775808.
    if (qsizetype(digits.size()) + exponent > 19
        || std::stoull(digits + std::string(size_t(exponent), '0')) > limit + (negative ? 1 : 0)) {
        if (outOfRange)
            *outOfRange = true;
        return std::nullopt;
    }
    digits.append(size_t(exponent), '0');
    const std::uint64_t magnitude = std::stoull(digits);
    // The negation is done on the unsigned value, because the magnitude of the lowest qint64 has
    // no positive qint64 to negate. 0 - 9223372036854775808 wraps to the same bit pattern, which
    // converts to the lowest value.
    return negative ? qint64(0 - magnitude) : qint64(magnitude);
}

// The line of an item's "IntegerValue": the whole number the portal sent
// (its text as the answer wrote it), when it fits 64 bits ("0" when there
// is none); nothing when the portal sent anything else, and why.
std::optional<QString> integerValueText(const TJson& item, const std::string& numberText, QString& why)
{
    // The JSON value is used just to tell absent, null and non-number apart. The number itself is
    // taken from numberText, as the parsed value may already have been rounded to a double.
    auto it = item.find("IntegerValue");
    if (it == item.end() || it->is_null())
        return QStringLiteral("0");
    if (!it->is_number()) {
        why = QStringLiteral("is not a number");
        return std::nullopt;
    }
    bool outOfRange = false;
    if (const std::optional<qint64> n = wholeNumberOf(numberText, &outOfRange))
        return QString::number(*n);
    why = outOfRange ? QStringLiteral("is out of range") : QStringLiteral("is not a whole number");
    return std::nullopt;
}

// The line of an item's "FloatValue": the number as the run-time library
// writes it ("0" when there is none); nothing when the portal sent no
// number, and why.
std::optional<QString> floatValueText(const TJson& item, const rtl::FormatSettings& floats, QString& why)
{
    auto it = item.find("FloatValue");
    if (it == item.end() || it->is_null())
        return QStringLiteral("0");
    if (!it->is_number()) {
        why = QStringLiteral("is not a number");
        return std::nullopt;
    }
    // The separator comes from the format settings passed in: 2.5 is written as "2,5" when they
    // hold a comma.
    return rtl::FloatToStr(it->get<double>(), floats);
}

// A member written as JSON text ("null" when absent).
QString jsonTextOf(const TJson& j, const char* m)
{
    // The member is dumped as JSON, not read as text, so a string keeps its quotes and an array or
    // object stays parseable. An absent member and a null one give the same "null".
    auto it = j.find(m);
    return QString::fromStdString(it == j.end() ? std::string("null") : it->dump());
}

// Copies one program answer into a new entity. Structured members are stored as their JSON text,
// to be parsed when needed, while plain ones go through the lenient readers, so an incomplete
// answer still fills the program. The id is not set here: StageGetPrograms does that before it
// saves.
void fillProgram(TIBF_Program* p, const TJson& s)
{
    p->SetTitle(JsonText(s, "title"));
    p->SetDescription(JsonText(s, "description"));
    p->SetModulePermissions(jsonTextOf(s, "permissions"));
    p->SetValueListValues(jsonTextOf(s, "valueListValues"));
    p->SetValueListOverrideManualEntries(jsonTextOf(s, "valueListOverrideManualEntries"));
    p->SetMeasureLibrary(jsonTextOf(s, "measures"));
    p->SetIsMultiFamily(jbool(s, "isMultiFamily"));
    p->SetFundingSources(jsonTextOf(s, "fundingSources"));
    p->SetReports(jsonTextOf(s, "reports"));
    p->SetClassIdentifiers(jsonTextOf(s, "classIdentifiers"));
    p->SetUsesRecommendations(jbool(s, "UsesRecommendations"));
    p->SetUseFundingSourceFilteringForExistingItems(jbool(s, "useFundingSourceFilteringForExistingItems"));
    p->SetBuildingInfoClassIDForNewFiles(JsonText(s, "BuildingInfoClassIDForNewFiles"));
    // The five expressions are separate members whose names end in their number, from
    // "SExpressionsBuildingInfoForNewFiles1" to "SExpressionsBuildingInfoForNewFiles5". The setter
    // takes the same number, counted from 1.
    for (int n = 1; n <= 5; ++n)
        p->SetSExpressionsBuildingInfoForNewFiles(
            n, JsonText(s, QStringLiteral("SExpressionsBuildingInfoForNewFiles%1").arg(n).toLatin1().constData()));
    p->SetClientInfoClassIDForNewFiles(JsonText(s, "ClientInfoClassIDForNewFiles"));
    for (int n = 1; n <= 5; ++n)
        p->SetSExpressionsClientInfoForNewFiles(
            n, JsonText(s, QStringLiteral("SExpressionsClientInfoForNewFiles%1").arg(n).toLatin1().constData()));
    p->SetFilterColumn(JsonText(s, "FilterColumn"));
    p->SetTaxMaterial(jnumber(s, "TaxMaterial"));
    p->SetTaxInstallation(jnumber(s, "TaxInstallation"));
    p->SetTaxMaterialExpression(JsonText(s, "TaxMaterialExpression"));
    p->SetTaxInstallationExpression(JsonText(s, "TaxInstallationExpression"));
    p->SetBuildingInfoFlags(JsonText(s, "BuildingInfoFlags"));
    p->SetProgramLookupTables(JsonText(s, "ProgramLookupTables"));
    p->SetIsHideOperatingScheduleFunctionality(jbool(s, "IsHideOperatingScheduleFunctionality"));
    p->SetLogos(jsonTextOf(s, "Logos"));
    p->SetAuditScriptItems(jsonTextOf(s, "AuditScriptItems"));
    p->SetClientInfoScripts(jsonTextOf(s, "ClientInfoScripts"));
    p->SetBuildingInfoScripts(jsonTextOf(s, "BuildingInfoScripts"));
    p->SetAreaItemScripts(jsonTextOf(s, "AreaItemScripts"));
    p->SetProjectInfoScripts(jsonTextOf(s, "ProjectInfoScripts"));
}

// One server mapping property appended to a class mapping's properties.
void AddMappingProperty(TIBF_AreaItemClassMapping* mapping, const TJson& p)
{
    auto* mp = new TIBF_MappingProperty();
    mp->SetName(JsonText(p, "Name"));
    mp->SetColumnName(JsonText(p, "ColumnName"));
    mp->SetDataType(JsonText(p, "DataType"));
    mp->SetDisplayGroup(JsonText(p, "DisplayGroup"));
    mp->SetValueListClassType(JsonText(p, "ValueListClassType"));
    mp->SetAllowManualVLEntries(jbool(p, "AllowManualVLEntries"));
    mp->SetIsReadOnly(jbool(p, "IsReadOnly"));
    mapping->Properties()->Add(mp);
}

// One server class mapping, with its properties, appended to a module's
// class mappings.
void AddClassMapping(TIBF_AreaItemClassMappingModule* module, const TJson& c)
{
    auto* cm = new TIBF_AreaItemClassMapping();
    cm->SetTargetType(JsonText(c, "TargetType"));
    cm->SetClassIdentifier(JsonText(c, "ClassIdentifier"));
    cm->SetDisplayGroups(JsonText(c, "DisplayGroups"));
    cm->SetIsControl(jbool(c, "IsControl"));
    module->ClassMappings()->Add(cm);
    // A mapping without a "Properties" array is kept with no properties, so its absence does not
    // fail the definitions stage.
    auto props = c.find("Properties");
    if (props != c.end() && props->is_array())
        for (const TJson& p : *props)
            AddMappingProperty(cm, p);
}

// Writes the id straight into the mapped id field of the object. The class must be mapped and its
// id field must be a QUuid, since the address is cast without a check. Call it before
// CorvaneSaveWithID, which stores the object under the id it already has.
void setEntityId(TObject* o, const QUuid& id)
{
    const orm::EntityMap* m = orm::Mapping::instance().get(o->ClassType());
    *static_cast<QUuid*>(m->idField->address(o)) = id;
}

// The object finder of the audit-file reader: a stored entity is reused
// (the reader then overwrites its members); a new one keeps the server's
// id and is stored at once.
TObject* FindOrCreateEntity(TClass cls, const QString& idText)
{
    // An id text that is no UUID gives a null QUuid here; this function does not refuse it.
    const QUuid id(idText);
    if (TObject* held = om()->find(cls, id)) {
        WriteLogEntry(5, QStringLiteral("Object is already in DB: ") + cls->name());
        return held;
    }
    TObject* o = cls->create();
    // The id has to be in place before the save. Later references to the same id within one file
    // then find this object through the first branch instead of creating a second one.
    setEntityId(o, id);
    om()->CorvaneSaveWithID(o);
    return o;
}

// Gives the name of the file's type as the enumeration's type information spells it. The null
// pointer merely selects the enumeration type and is not read through.
QString fileTypeText(TIBF_File* f)
{
    return vornRttiTypeOf(static_cast<TEnumFileType*>(nullptr))->nameOf(int(f->FileType()));
}

// Adds the bare photo name of a reference once; references that name no
// file are skipped and logged.
void addPhotoName(QStringList& names, const QString& reference)
{
    const QString name = BareServerFileName(PhotoNameOfReference(reference));
    if (name.isEmpty()) {
        WriteLogEntry(6, QStringLiteral("Photo reference skipped: ") + reference);
        return;
    }
    // The comparison is case-sensitive, so two names that differ in case are both kept.
    // StageGetPhotos relies on each name standing in the list once.
    if (!names.contains(name))
        names.append(name);
}

// Gathers the photo names of one file from its three note texts and from the pages of its signable
// documents. Names already in the list are not added again, so one list can be passed through many
// files and a shared photo is handled once.
void addPhotoNamesOf(TIBF_File* f, QStringList& names)
{
    TAreaItemNoteHelper notes;
    for (const Nullable<QString>* text : {&f->AreaItemNotes(), &f->FileNotes(), &f->AreaNotes()}) {
        notes.FromJson(text->valueOrDefault());
        for (TAreaItemPhotoNote* n : notes.GetPhotoNotes())
            addPhotoName(names, n->photoPath);
    }
    for (const QString& page : SignablePhotoReferences(f->SignableDocuments().valueOrDefault()))
        addPhotoName(names, page);
}

// A downloaded audit file's notes and signable documents must read as the
// photo stages read them, or they would end every later photo stage: a
// member of the wrong JSON type is refused at the download. "" when they
// read, else the reason.
QString notesProblemOf(const QString& fileText)
{
    QString why;
    const TJson doc = ParseJson(fileText.toUtf8(), &why);
    if (!doc.is_object())
        return WrongShapeText(why);
    for (const char* m : {"AreaItemNotes", "FileNotes", "AreaNotes", "SignableDocuments"}) {
        auto it = doc.find(m);
        if (it == doc.end() || it->is_null())
            continue;
        // The refusal names the member at fault, so the message tells which of the four texts
        // could not be read.
        const QString named = WrongShapeText() + QStringLiteral(": ") + QLatin1String(m);
        if (!it->is_string())
            return named;
        const QString text = QString::fromStdString(it->get<std::string>());
        // The check runs the same parsers the photo stages use and throws their results away, so
        // it accepts what they accept. An EConversionError becomes the reason; any other exception
        // goes on to the caller.
        try {
            if (it.key() == "SignableDocuments") {
                SignablePhotoReferences(text);
            } else {
                TAreaItemNoteHelper notes;
                notes.FromJson(text);
            }
        } catch (const EConversionError& e) {
            return e.message().startsWith(WrongShapeText()) ? e.message() : named;
        }
    }
    return QString();
}

} // namespace

// Writes the settings row when it or its two parts changed: an unchanged
// row is not flushed again (a flush compares every loaded object).
static void saveSettingsIfChanged()
{
    // The parts are reached through syncState() and userData(), which create them when missing.
    // The tests stop at the first changed object, and the whole settings row is then saved
    // whichever part differed.
    TCOSettings* s = settings();
    if (!om()->IsObjectChanged(s) && !om()->IsObjectChanged(syncState()) && !om()->IsObjectChanged(userData()))
        return;
    WriteInTransaction([&] { om()->saveOrUpdate(settings()); });
}

// The settings are reloaded before the flag is set, so the flag lands on the current row and not
// on a stale copy. setFlag must therefore look the row up itself, as the callers' lambdas do
// through syncState(). If the flag already had its value and nothing else changed, no transaction
// is opened.
void TCDESyncThread::RecordOutcome(const std::function<void()>& setFlag)
{
    so()->ReloadSettings();
    so()->CheckAnchorObject();
    setFlag();
    saveSettingsIfChanged();
}

void TCDESyncThread::StageConnect()
{
    // A login made while one is open (the profile stage's, an upload's
    // retry) ends the open one first, so no session stays open on the
    // server.
    if (m_loggedIn && tokenObj->DeleteToken())
        m_loggedIn = false;
    errorString.clear();
    int code = 0;
    // The outcome goes into three members with different uses: isSuccess ends the stage,
    // isConnected is open to callers, and m_loggedIn tells the next login or logout that a session
    // is open.
    isSuccess = tokenObj->GetToken(username, pwd, code, errorString);
    isConnected = isSuccess;
    m_loggedIn = isSuccess;
    const bool ok = isSuccess;
    so()->ReloadSettings();
    TCOSettings* s = settings();
    s->SetIsUserAndPasswordCorrect(ok);
    // After a failed login the stored user id and full name stay as they were; just the
    // correctness flag is updated.
    if (ok) {
        s->SetUserID(tokenObj->UserOID());
        s->SetFullName(tokenObj->FullName());
    }
    saveSettingsIfChanged();
}

void TCDESyncThread::StageDisconnect()
{
    // m_loggedIn is cleared only when the portal confirmed the logout. After a failure it stays
    // set, so a later StageConnect tries again to end the session.
    isSuccess = tokenObj->DeleteToken();
    if (isSuccess)
        m_loggedIn = false;
}

void TCDESyncThread::StageGetUser()
{
    StageConnect();
    errorString.clear();
    int code = 0;
    const bool ok = tokenObj->GetUser(code, errorString);
    isSuccess = ok;
    if (!ok) {
        // A failed stage writes nothing: the flags keep their values.
        NotifyStageProgress(errorString, false);
        return;
    }
    // The settings are reloaded first and the objects fetched afterwards, so the profile is
    // written into the current row. All the setters below work in memory until
    // saveSettingsIfChanged.
    so()->ReloadSettings();
    syncState()->SetIsUserLoaded(true);
    TCOSettings* s = settings();
    s->SetUserID(tokenObj->UserOID());
    s->SetFullName(tokenObj->FullName());
    const TJson& u = *tokenObj->User();
    TCOUserData* d = userData();
    d->SetFullName(JsonText(u, "fullName"));
    d->Setaddress_(JsonText(u, "address"));
    d->Setzip(JsonText(u, "zip"));
    d->Setemail(JsonText(u, "email"));
    d->Setphone1(JsonText(u, "phone1"));
    d->Setphone2(JsonText(u, "phone2"));
    d->Setfax(JsonText(u, "fax"));
    d->Setorganization(JsonText(u, "organization"));
    d->Setcity(JsonText(u, "city"));
    d->Setstate(JsonText(u, "state"));
    d->SetorganizationID(JsonText(u, "organizationID"));
    d->Setrole(JsonText(u, "role"));
    d->SetappContainer(JsonText(u, "appContainer"));
    // A user id edited on this device and marked as updated wins over the server's value. Without
    // this test a profile download would overwrite the edit before StageUpdateUser, which looks at
    // the same mark, has sent it.
    if (!d->isExternalSystemUserIDUpdated().valueOrDefault())
        d->SetexternalSystemUserID(JsonText(u, "ExternalSystemUserID"));
    saveSettingsIfChanged();
    isSuccess = ok;
}

void TCDESyncThread::StageGetDefinitions()
{
    errorString.clear();
    int code = 0;
    TCDEValueListTypes valueLists(tokenObj.get());
    TCDEAreaItemTypes itemTypes(tokenObj.get());
    bool ok = valueLists.GetValueListTypes(code, errorString);
    // The second list is requested only after the first arrived, and the rows are touched only
    // when both did. Value-list mappings and class mappings are thus replaced as a pair.
    if (ok) {
        errorString.clear();
        ok = itemTypes.GetAreaItemTypes(code, errorString);
    }
    if (!ok) {
        NotifyStageProgress(errorString, false);
    } else {
        WriteInTransaction([&] {
            // Each set is cleared and written anew, so definitions dropped on the server vanish
            // here too. Both clears share the transaction with the inserts and the flag: an
            // exception midway brings the old rows back.
            removeAllOf(TIBF_ValueListMapping::StaticClass());
            for (const TJson& m : valueLists.data) {
                auto* e = new TIBF_ValueListMapping();
                e->SetClassIdentifier(JsonText(m, "ClassIdentifier"));
                e->SetColumnName(JsonText(m, "ColumnName"));
                e->SetDataType(JsonText(m, "DataType"));
                om()->save(e);
            }
            removeAllOf(TIBF_AreaItemClassMappingModule::StaticClass());
            for (const TJson& m : itemTypes.data) {
                auto* module = new TIBF_AreaItemClassMappingModule();
                module->SetMappingModule(JsonText(m, "MappingModule"));
                auto mappings = m.find("ClassMappings");
                if (mappings != m.end() && mappings->is_array())
                    for (const TJson& c : *mappings)
                        AddClassMapping(module, c);
                om()->save(module);
            }
            so()->ReloadSettings();
            so()->CheckAnchorObject();
            syncState()->SetIsClassMappingsLoaded(true);
            om()->saveOrUpdate(settings());
        });
    }
    isSuccess = ok;
    // The registries are shared with the UI: rebuilt on its thread.
    CallOnUiThread([] {
        GlobalValueListClassMappings().Initialize(*om());
        GlobalAreaItemClassMappings().Initialize(*om());
    });
}

void TCDESyncThread::StageGetValueListItems()
{
    isSuccess = true;
    TCDEValueListItems service(tokenObj.get());
    // Plain copies of the two texts a download needs, so the loop below holds no entity pointers
    // while requests and progress events run.
    struct Target {
        QString classIdentifier;
        QString columnName;
    };
    std::vector<Target> targets;
    for (TIBF_ValueListMapping* m : om()->findAll<TIBF_ValueListMapping>())
        targets.push_back({m->ClassIdentifier(), m->ColumnName()});
    // The finished contents are collected in memory and written after the last list has arrived. A
    // failure in the third list, say, leaves the CSV files of the first two untouched on disk.
    std::vector<std::pair<QString, QByteArray>> files;
    // Floats as the run-time library writes them, with the decimal
    // separator of the user's locale.
    rtl::FormatSettings floats;
    floats.decimalSeparator = QLocale().decimalPoint().at(0);
    int k = 1;
    for (const Target& t : targets) {
        NotifyStageProgress(
            QStringLiteral("%1 (%2 of %3)").arg(t.classIdentifier, QString::number(k), QString::number(targets.size())),
            isSuccess);
        errorString.clear();
        int code = 0;
        if (!service.GetAllValueListItems(t.classIdentifier, code, errorString)) {
            NotifyStageProgress(errorString, isSuccess);
            isSuccess = false;
            break;
        }
        QByteArray content;
        for (size_t i = 0; i < service.data.size(); ++i) {
            const TJson& item = service.data[i];
            // integerValueTexts runs parallel to data: entry i holds the number of item i as the
            // answer wrote it.
            const std::string& numberText = service.integerValueTexts[i];
            std::optional<QString> line;
            QString why;
            // The column name picks the member that is written. A column of any other name gives
            // an empty line, so the file still has one line for each item.
            if (t.columnName == QLatin1String("StringValue"))
                line = JsonText(item, "StringValue");
            else if (t.columnName == QLatin1String("FloatValue"))
                line = floatValueText(item, floats, why);
            else if (t.columnName == QLatin1String("IntegerValue"))
                line = integerValueText(item, numberText, why);
            else
                line = QString();
            // A value that is none of the column's kind fails the stage,
            // naming the class and the value as the portal sent it, and
            // why it is refused.
            if (!line) {
                // item.at cannot fail here: a line is missing only when the member exists and is
                // neither null nor acceptable. Integers are quoted from the raw text, since
                // dumping the parsed value could show a rounded number.
                const std::string member = t.columnName.toStdString();
                const std::string sent =
                    member == "IntegerValue" && !numberText.empty() ? numberText : item.at(member).dump();
                const QString shown = item.at(member).is_number() ? json::ShortNumberText(sent)
                                                                  : QString::fromStdString(sent);
                errorString = MessageText(QStringLiteral("Invalid %1 in value list %2: %3 %4")
                                              .arg(t.columnName, t.classIdentifier, shown, why));
                NotifyStageProgress(errorString, false);
                isSuccess = false;
                break;
            }
            content += line->toUtf8() + "\r\n";
        }
        // The break above leaves just the loop over the items; this one leaves the loop over the
        // lists, before the incomplete content is added.
        if (!isSuccess)
            break;
        files.emplace_back(t.classIdentifier, content);
        ++k;
    }
    // The writer makes the CSV folder; the catalog paths do not.
    if (isSuccess && !files.empty())
        casehelpers::GetCsvFolder();
    if (isSuccess)
        for (const auto& [classIdentifier, content] : files) {
            QString path;
            // A class identifier that gives no valid path costs its own list alone: it is logged
            // and the others are written. A failed write is not caught here, so it leaves the
            // stage before the downloaded flag is recorded.
            try {
                path = casehelpers::GetCsvFilePath(classIdentifier);
            } catch (const Exception&) {
                WriteLogEntry(6, QStringLiteral("Value list skipped, its name is no file name: ") + classIdentifier);
                continue;
            }
            files::WriteAtomicallyOrRaise(path, content);
        }
    if (isSuccess)
        RecordOutcome([] { syncState()->SetIsValueListsDownloaded(true); });
}

void TCDESyncThread::StageGetAreaItems()
{
    isSuccess = true;
    TCDEAreaItems service(tokenObj.get());
    errorString.clear();
    // What the swap could not put in order or remove is told, never kept
    // silently: before the stage (a swap a stopped process left), after a
    // failure and after success.
    auto tell = [this](const QString& report, bool flag) {
        if (!report.isEmpty())
            NotifyStageProgress(report, flag);
    };
    // One catalog update at a time in a data folder: the stage holds the
    // catalog lock from its repair to the end of its swap, and waits while
    // another program holds it.
    TCatalogLock lock;
    QString why;
    // TryTake has more outcomes than taken and held elsewhere. Any other one skips the wait and is
    // reported by the IsTaken test below, with why as the reason. The wait ends early when the
    // session is aborted, so closing the engine does not hang on another program.
    if (lock.TryTake(&why) == TCatalogLock::HeldElsewhere) {
        NotifyStageProgress(QStringLiteral("Another program is updating the catalog of this data folder. "
                                           "Waiting for it to finish..."),
                            true);
        lock.Take([this] { return tokenObj->IsAborted(); }, &why);
    }
    if (!lock.IsTaken()) {
        // A wait cut short by closing also ends without the lock. This call then ends the run, so
        // the closing is not reported as a lock failure.
        StopWhenClosing();
        isSuccess = false;
        errorString = QStringLiteral("The catalog cannot be locked: ") + why;
        return;
    }
    tell(RepairCatalogSwaps(lock), true);
    // The new folder and archive are swapped in before the flag is written;
    // a write that fails closes the swap unkept, which puts the old ones back.
    TCatalogSwap swap;
    // Apply runs only after a complete download, so a broken transfer does not touch the catalog
    // in use. The lock is declared before the swap and is therefore destroyed after it, which
    // keeps the lock held even when an exception unwinds the stage.
    const bool ok = service.DownloadCatalog(swap, errorString) && swap.Apply(errorString);
    if (ok) {
        try {
            RecordOutcome([] { syncState()->SetIsAreaItemsDownloaded(true); });
        } catch (...) {
            // Close without Keep puts the old catalog back, so the files and the flag agree again.
            // The exception then goes on and fails the stage.
            tell(swap.Close(), false);
            throw;
        }
        // Keep must come before Close: it is what makes the close leave the new catalog in place.
        // After a failed download or Apply it is skipped, and the same Close restores the old
        // state.
        swap.Keep();
    }
    tell(swap.Close(), ok);
    isSuccess = ok;
}

void TCDESyncThread::StageGetPrograms()
{
    isSuccess = true;
    TCDEPrograms service(tokenObj.get());
    int code = 0;
    errorString.clear();
    std::vector<QUuid> ids;
    if (!service.GetAssignedPrograms(code, errorString)) {
        isSuccess = false;
        NotifyStageProgress(errorString, false);
    } else {
        for (const TJson& d : service.programDescriptors) {
            const QUuid id(JsonText(d, "id"));
            if (id.isNull()) {
                errorString = QStringLiteral("Invalid program id: ") + MessageText(JsonText(d, "id"));
                NotifyStageProgress(errorString, false);
                break;
            }
            // A program listed again is fetched and stored once.
            if (std::find(ids.begin(), ids.end(), id) != ids.end())
                continue;
            errorString.clear();
            if (!service.GetProgram(JsonText(d, "id"), code, errorString)) {
                NotifyStageProgress(errorString, isSuccess);
                isSuccess = false;
                break;
            }
            // The id is added after its program has arrived, so ids[i] and service.programs[i]
            // describe the same program. The writing loop below pairs them by index.
            ids.push_back(id);
        }
    }
    const bool ok = isSuccess;
    if (ok) {
        // Other rows may refer to programs: cleared with the foreign keys
        // off, as a whole-class clear does.
        WriteInTransaction(
            [&] {
                removeAllOf(TIBF_Program::StaticClass());
                for (size_t i = 0; i < ids.size(); ++i) {
                    auto* p = new TIBF_Program();
                    fillProgram(p, service.programs[i]);
                    // The program keeps the server's id, so rows that referred to it before the
                    // clear find it again under the same id.
                    setEntityId(p, ids[i]);
                    om()->CorvaneSaveWithID(p);
                }
                so()->ReloadSettings();
                so()->CheckAnchorObject();
                syncState()->SetIsProgramsDownloaded(true);
                om()->saveOrUpdate(settings());
            },
            false);
    }
    isSuccess = ok;
}

void TCDESyncThread::StageGetFiles()
{
    isSuccess = true;
    fileIDs.clear();
    fileTypes.clear();
    TCDEFiles service(tokenObj.get());
    int code = 0;
    errorString.clear();
    if (!FileGraphReader()) {
        errorString = QStringLiteral("The audit file reader is not available");
        NotifyStageProgress(errorString, false);
    } else if (!service.GetAssignedFiles(true, code, errorString)) {
        NotifyStageProgress(errorString, false);
    } else {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QSet<QString> taken;
        for (const TJson& d : service.fileDescriptors) {
            const TJson info = d.contains("fileInfo") ? d["fileInfo"] : TJson::object();
            // With DaysAfterToday at 0 or below the whole list is taken. With 7, a file is taken
            // when its assessment lies no later than seven days from now, compared in UTC; past
            // assessments pass as well, down to the fixed earliest date. A file without a readable
            // date is left out.
            if (DaysAfterToday > 0) {
                const QDateTime when = QDateTime::fromString(JsonText(info, "siteAssessmentDate"), Qt::ISODateWithMs).toUTC();
                if (!when.isValid() || when.date() < QDate(1902, 9, 26) || when > now.addDays(DaysAfterToday))
                    continue;
            }
            const QString id = JsonText(d, "id");
            // A file listed again is fetched and reported once.
            if (taken.contains(id.toLower()))
                continue;
            // Ids are compared in lower case, so the same id in another spelling counts as listed
            // again. The original spelling is still used for the request and in fileIDs.
            taken.insert(id.toLower());
            errorString.clear();
            if (!service.GetFile(id, code, errorString)) {
                NotifyStageProgress(errorString, false);
                break;
            }
            if (const QString problem = notesProblemOf(service.files.last()); !problem.isEmpty()) {
                errorString = MessageText(problem);
                NotifyStageProgress(errorString, false);
                break;
            }
            // fileIDs and fileTypes grow together, entry for entry. The activity stages read them
            // by index after this stage.
            fileIDs.append(id);
            fileTypes.append(JsonText(info, "fileType"));
        }
    }
    const bool ok = isSuccess;
    if (!ok)
        return;
    WriteInTransaction([&] {
        so()->ReloadSettings();
        so()->CheckAnchorObject();
        // The extension holds the transfer list, the files StagePostFiles sends later. Without one
        // the files are still stored, just not listed.
        auto* extension = om()->findFirst<TIBF_UserExtension>();
        for (const QString& text : service.files) {
            // The reader stores new entities while it reads, through FindOrCreateEntity. It must
            // therefore run inside the transaction: a file that turns out unreadable takes its
            // half-stored entities back with it.
            TIBF_File* f = FileGraphReader()(text, FindOrCreateEntity);
            if (!f)
                throw EConversionError(QStringLiteral("The audit file cannot be read"));
            // A file downloaded before is the same stored object and may already be in the list.
            // The test keeps it from being listed, and later uploaded, twice.
            if (extension && extension->TransferFiles()->IndexOf(f) < 0)
                extension->TransferFiles()->Add(f);
            om()->saveOrUpdate(f);
            casehelpers::HandleFileDownloaded(f);
        }
        if (extension)
            om()->saveOrUpdate(extension);
        syncState()->SetIsFilesDownloaded(true);
        om()->saveOrUpdate(settings());
    });
    isSuccess = true;
}

void TCDESyncThread::StageGetSpecificFile()
{
    isSuccess = true;
    // The caller names the wanted file in fileIDs before the run. No id or more than one is
    // refused before any request is made.
    if (fileIDs.size() != 1) {
        isSuccess = false;
        errorString = QStringLiteral("Missing fileid during GetSpecificFile");
        NotifyStageProgress(errorString, false);
        return;
    }
    // Copied out because fileIDs is cleared below and refilled with the result of the download.
    const QString wanted = fileIDs.first();
    // Only the wanted file's descriptor is kept; the download then follows
    // the whole-list stage.
    TCDEFiles probe(tokenObj.get());
    int code = 0;
    errorString.clear();
    fileIDs.clear();
    fileTypes.clear();
    if (!probe.GetAssignedFiles(true, code, errorString)) {
        isSuccess = false;
        NotifyStageProgress(errorString, false);
        return;
    }
    QString found;
    QString foundType;
    // The first descriptor whose id matches in any letter case wins. Its own spelling is kept for
    // the request and for the activity.
    for (const TJson& d : probe.fileDescriptors)
        if (found.isEmpty() && JsonText(d, "id").toLower() == wanted.toLower()) {
            found = JsonText(d, "id");
            foundType = JsonText(d.contains("fileInfo") ? d["fileInfo"] : TJson::object(), "fileType");
        }
    // A file that is not assigned is no failure: the stage succeeds and leaves fileIDs empty, so a
    // following activity stage has nothing to report.
    if (found.isEmpty()) {
        RecordOutcome([] { syncState()->SetIsFilesDownloaded(true); });
        return;
    }
    errorString.clear();
    if (!FileGraphReader() || !probe.GetFile(found, code, errorString)) {
        isSuccess = false;
        if (errorString.isEmpty())
            errorString = QStringLiteral("The audit file reader is not available");
        NotifyStageProgress(errorString, false);
        return;
    }
    if (const QString problem = notesProblemOf(probe.files.first()); !problem.isEmpty()) {
        isSuccess = false;
        errorString = MessageText(problem);
        NotifyStageProgress(errorString, false);
        return;
    }
    WriteInTransaction([&] {
        so()->ReloadSettings();
        so()->CheckAnchorObject();
        auto* extension = om()->findFirst<TIBF_UserExtension>();
        TIBF_File* f = FileGraphReader()(probe.files.first(), FindOrCreateEntity);
        if (!f)
            throw EConversionError(QStringLiteral("The audit file cannot be read"));
        if (extension && extension->TransferFiles()->IndexOf(f) < 0)
            extension->TransferFiles()->Add(f);
        om()->saveOrUpdate(f);
        casehelpers::HandleFileDownloaded(f);
        GlobalApplication->currentFile = f;
        if (extension)
            om()->saveOrUpdate(extension);
        syncState()->SetIsFilesDownloaded(true);
        om()->saveOrUpdate(settings());
    });
    // Filled after the transaction has gone through, so no download activity is posted for a file
    // that was not stored.
    fileIDs.append(found);
    fileTypes.append(foundType);
    isSuccess = true;
}

// Reports one activity, 0 for a download and 1 for an upload, for each file the preceding stage
// left in fileIDs. It stops at the first failure, and with no ids it succeeds without a request.
void TCDESyncThread::PostActivities(int activity)
{
    isSuccess = true;
    TCDEFileActivities service(tokenObj.get());
    for (int i = 0; i < fileIDs.size(); ++i) {
        errorString.clear();
        // value(i) gives an empty type if fileTypes is shorter than fileIDs, where an index would
        // be out of bounds.
        isSuccess = service.PutActivity(fileIDs[i], fileTypes.value(i), activity, 0, errorString);
        if (!isSuccess) {
            NotifyStageProgress(errorString, false);
            return;
        }
        // Sent without an answer: the stage goes on and tells why.
        if (!errorString.isEmpty())
            NotifyStageProgress(errorString, true);
    }
}

// Belongs after a download stage, which fills fileIDs; the upload variant belongs after an upload
// stage. Each of those stages replaces the list, so an activity stage placed later would report
// the other stage's files.
void TCDESyncThread::StagePostDownloadActivities() { PostActivities(0); }
void TCDESyncThread::StagePostUploadActivities() { PostActivities(1); }

// Lists the photos the stored files refer to, leaving out files in the state Done. Photos shared
// by several files appear once.
QStringList TCDESyncThread::CollectPhotoFileNames()
{
    QStringList names;
    for (TIBF_File* f : om()->findAll<TIBF_File>())
        if (f->FileState() != TEnumFileState::Done)
            addPhotoNamesOf(f, names);
    return names;
}

void TCDESyncThread::StageGetPhotos()
{
    isSuccess = true;
    // What remains after the loop is the set of photos not yet on disk. Hidden and system files
    // count as present too. Removing one entry per name is enough because the list holds no
    // duplicates.
    QStringList wanted = CollectPhotoFileNames();
    const QDir folder(casehelpers::GetPhotosFolder());
    for (const QString& present : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        wanted.removeOne(present);
    TCDEPhotos service(tokenObj.get());
    for (int i = 0; i < wanted.size(); ++i) {
        NotifyStageProgress(QStringLiteral("(%1 of %2)").arg(i + 1).arg(wanted.size()), isSuccess);
        QByteArray data;
        errorString.clear();
        // A photo the portal does not deliver is passed over and the loop goes on. As the list is
        // built from what is absent on disk, a later run asks for it again. A failed write, in
        // contrast, raises and ends the stage.
        if (service.GetPhoto(QStringLiteral("portal://") + wanted[i], 0, errorString, data))
            files::WriteAtomicallyOrRaise(folder.filePath(wanted[i]), data);
    }
    RecordOutcome([] { syncState()->SetIsPhotosDownloaded(true); });
    isSuccess = true;
}

void TCDESyncThread::StageGetLogos()
{
    isSuccess = true;
    TLogoHelper logos;
    logos.Initialize();
    QStringList missing = logos.IntegrateProgramAndFileLogos();
    // A file shared by several utilities is fetched once.
    missing.removeDuplicates();
    if (!missing.isEmpty()) {
        TCDEPhotos service(tokenObj.get());
        const QDir folder(casehelpers::GetLogosFolder());
        for (const QString& name : missing) {
            // The try stands inside the loop so that an exception for one logo costs that logo
            // alone. In StageGetPhotos a failed write ends the stage instead.
            try {
                const QString bare = BareServerFileName(name);
                if (bare.isEmpty())
                    continue;
                QByteArray data;
                errorString.clear();
                if (service.GetPhoto(QStringLiteral("portal://") + bare, 0, errorString, data))
                    files::WriteAtomicallyOrRaise(folder.filePath(bare), data);
            } catch (const std::exception& e) {
                WriteLogEntry(6, QStringLiteral("Logo skipped: ") + name);
            }
        }
        logos.Initialize();
    }
    RecordOutcome([] { syncState()->SetIsLogosDownloaded(true); });
    isSuccess = true;
}

// One file through the upload and, after a failed retry, the failed-file
// resource. Returns false when the stage must stop. A file the server
// answered as locked counts as uploaded, with its remark.
static bool uploadOne(TCDESyncThread& e, TCDEFiles& service, TIBF_File* f, const QString& progress)
{
    const QString type = fileTypeText(f);
    const QString company = f->ClientInfo() ? f->ClientInfo()->Company() : QString();
    QString id;
    int code = 0;
    // Shared by the first try and the retry. It captures id by reference and so sees what the
    // latest PostOrPutFile put there. After a success, errorString holds a remark, not an error;
    // it is kept in notificationMessages for the user along with the company, which tells the
    // files apart.
    auto accepted = [&] {
        if (!e.errorString.isEmpty()) {
            const QString message = company + QStringLiteral(": ") + e.errorString;
            e.notificationMessages.append(message);
            e.NotifyStageProgress(message, e.isSuccess);
        }
        // An answer naming no file (a locked file's, say) gives no activity.
        if (id.isEmpty()) {
            WriteLogEntry(6, QStringLiteral("No activity for %1: the server named no file id").arg(company));
            return;
        }
        e.fileIDs.append(id);
        e.fileTypes.append(type);
    };
    e.errorString.clear();
    e.isSuccess = service.PostOrPutFile(f, code, e.errorString, id);
    if (e.isSuccess) {
        accepted();
        return true;
    }
    // The error is told before the new login because StageConnect clears errorString.
    e.NotifyStageProgress(e.errorString, false);
    e.NotifyStageProgress(QStringLiteral("Retrying to send file"), false);
    // The retry runs on a fresh session, which helps when the old one is no longer accepted. The
    // login also overwrites isSuccess, which the next progress call passes on; the second upload
    // then sets it again.
    e.StageConnect();
    e.NotifyStageProgress(progress, e.isSuccess);
    e.errorString.clear();
    e.isSuccess = service.PostOrPutFile(f, code, e.errorString, id);
    if (e.isSuccess) {
        accepted();
        return true;
    }
    // The message is built while errorString still holds the retry's error; the failed-file
    // request below starts with it cleared.
    e.NotifyStageProgress(QStringLiteral("Retry failed for fileID: ") + MessageText(id)
                              + QStringLiteral(". Posting to FailedFile controller. Error was: ") + e.errorString,
                          false);
    e.errorString.clear();
    e.isSuccess = service.PutFailedFile(f, code, e.errorString, id);
    if (e.isSuccess)
        e.NotifyStageProgress(QStringLiteral("Posting to FailedFile controller was successful"), true);
    else
        e.NotifyStageProgress(QStringLiteral("Posting to FailedFile controller failed with message: ") + e.errorString,
                              false);
    // A file taken by the failed-file resource counts as sent: the stage goes on and the callers
    // later remove it from the device. It gets no entry in fileIDs, so no upload activity is
    // posted for it.
    return e.isSuccess;
}

// Takes uploaded files off the device: out of the transfer list and the
// database, in one transaction with the foreign keys off.
static void removeUploaded(const std::vector<TIBF_File*>& files, bool clearFileStates)
{
    WriteInTransaction(
        [&] {
            // The anchor must be a TIBF_UserExtension or null, as the cast is unchecked. Each file
            // leaves the transfer list before its row is removed, so the list saved below does not
            // refer to a removed file.
            auto* extension = static_cast<TIBF_UserExtension*>(so()->anchorObject);
            for (auto it = files.rbegin(); it != files.rend(); ++it) {
                if (extension)
                    extension->TransferFiles()->Remove(*it);
                om()->remove(*it);
            }
            if (clearFileStates)
                removeAllOf(TCOFileState::StaticClass());
            if (settings())
                om()->saveOrUpdate(settings());
            if (extension)
                om()->saveOrUpdate(extension);
        },
        false);
}

void TCDESyncThread::StagePostCurrentFile()
{
    isSuccess = true;
    fileIDs.clear();
    fileTypes.clear();
    TCDEFiles service(tokenObj.get());
    TIBF_File* f = GlobalApplication->currentFile;
    if (f) {
        const QString progress = QStringLiteral("(%1 of %2)").arg(1).arg(1);
        NotifyStageProgress(progress, isSuccess);
        isSuccess = uploadOne(*this, service, f, progress);
        if (isSuccess) {
            // The order matters: the handler still needs the file, and currentFile is cleared
            // before the removal so that the application is not left pointing at a removed entity.
            // Without a current file the stage succeeds and sends nothing.
            casehelpers::HandleCurrentFileUploaded(f);
            GlobalApplication->currentFile = nullptr;
            removeUploaded({f}, false);
        }
    }
    const bool ok = isSuccess;
    so()->CheckAnchorObject();
    isSuccess = ok;
}

void TCDESyncThread::StagePostFiles()
{
    isSuccess = true;
    fileIDs.clear();
    fileTypes.clear();
    TCDEFiles service(tokenObj.get());
    // Brings the anchor up to date before it is read. Without an extension the list stays empty
    // and the stage succeeds.
    so()->CheckAnchorObject();
    auto* extension = static_cast<TIBF_UserExtension*>(so()->anchorObject);
    // A separate copy of the list, because removeUploaded takes the files out of TransferFiles
    // while it walks over them.
    std::vector<TIBF_File*> files;
    if (extension)
        for (TIBF_File* f : *extension->TransferFiles())
            files.push_back(f);
    for (size_t i = 0; i < files.size(); ++i) {
        const QString progress = QStringLiteral("(%1 of %2)").arg(i + 1).arg(files.size());
        NotifyStageProgress(progress, isSuccess);
        if (!uploadOne(*this, service, files[i], progress)) {
            isSuccess = false;
            break;
        }
    }
    const bool ok = isSuccess;
    // All files leave together once the last one went; a stage stopped by
    // one of them sends them all again next time.
    if (ok) {
        // This also runs when there was nothing to send, so the stored file states are cleared in
        // that case too.
        casehelpers::HandleAllFilesUploaded();
        removeUploaded(files, true);
    }
    so()->CheckAnchorObject();
    isSuccess = ok;
}

// Sends the photos that the given files refer to, each name once, and stops at the first one
// refused. It keeps no record of what went through, so a repeated stage starts again from the
// first photo.
void TCDESyncThread::PostPhotosOf(const std::vector<TIBF_File*>& files)
{
    isSuccess = true;
    QStringList names;
    for (TIBF_File* f : files)
        addPhotoNamesOf(f, names);
    TCDEPhotos service(tokenObj.get());
    const QDir folder(casehelpers::GetPhotosFolder());
    for (int i = 0; i < names.size(); ++i) {
        NotifyStageProgress(QStringLiteral("(%1 of %2)").arg(i + 1).arg(names.size()), isSuccess);
        QFile file(folder.filePath(names[i]));
        // A photo that is referred to but not on this device is skipped. One that exists but
        // cannot be opened raises, so the stage does not pass over it silently.
        if (!file.exists())
            continue;
        if (!file.open(QIODevice::ReadOnly))
            throw EInOutError(QStringLiteral("Cannot read ") + file.fileName(), 5);
        errorString.clear();
        if (!service.PutPhoto(names[i], 0, errorString, file.readAll())) {
            isSuccess = false;
            NotifyStageProgress(errorString, false);
            return;
        }
    }
}

// Takes the files from the database, so it has to run before StagePostFiles, which removes the
// uploaded ones; afterwards their photo references are gone.
void TCDESyncThread::StagePostPhotos() { PostPhotosOf(om()->findAll<TIBF_File>()); }

void TCDESyncThread::StagePostCurrentFilePhotos()
{
    // StagePostCurrentFile clears currentFile after a successful upload. The photo stage must come
    // before it, or it ends here as a success without sending anything.
    if (!GlobalApplication->currentFile) {
        isSuccess = true;
        return;
    }
    PostPhotosOf({GlobalApplication->currentFile});
}

void TCDESyncThread::StageRehashFiles()
{
    isSuccess = true;
    GlobalApplication->RehashFiles();
}

void TCDESyncThread::StageUpdateUser()
{
    isSuccess = true;
    so()->ReloadSettings();
    // Without a local edit of the user id there is nothing to send, and the stage succeeds without
    // a request.
    if (!userData()->isExternalSystemUserIDUpdated().valueOrDefault())
        return;
    int code = 0;
    errorString.clear();
    isSuccess = tokenObj->UpdateUser(code, errorString);
    if (!isSuccess)
        NotifyStageProgress(errorString, false);
}

void TCDESyncThread::StageSendEmail()
{
    TCDEEmails service(tokenObj.get());
    // Set to false before the request so that an exception from it cannot leave a success behind.
    // The caller fills emailData before the run.
    isSuccess = false;
    errorString.clear();
    isSuccess = service.PutEmail(emailData, 0, errorString);
    if (!isSuccess)
        NotifyStageProgress(errorString, false);
}
