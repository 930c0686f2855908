/*
 * Ties the process-wide database to the settings row and the anchor entity. The TCOApplication
 * constructor opens the database, StartWorkingAction then repairs the catalog, loads or creates
 * the settings and, for a signed-in and synchronised user, the anchor, and FreeGlobalApplication
 * ends it all. Entities are reached through the one object manager behind om(), and TStartupObject
 * keeps plain pointers to the two it found. StartWorkingAction and SaveAnchor go through
 * GlobalApplication, so it must be set before they run.
 */
#include "sync/application.h"
#include "domain/class_mapping_helpers.h"
#include "domain/entities.h"
#include "domain/reflection_helper.h"
#include "platform/orm/mapping.h"
#include "sync/catalog_swap.h"
#include "sync/local_database.h"
#include <QUuid>

VORN_CLASS_IMPL(TStartupObject, TBOBaseObject)
VORN_CLASS_IMPL(TCOApplication, TObject)

TCOApplication* GlobalApplication = nullptr;
TLocalDatabase* GlobalLocalDatabase = nullptr;

namespace {
QString newGuidText() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }
// Dereferences GlobalLocalDatabase without a test, so it may be called only after the
// TCOApplication constructor has set it and before FreeGlobalApplication clears it.
TCorvaneObjectManager* om() { return GlobalLocalDatabase->ObjectManager(); }
} // namespace

TCOApplication::TCOApplication()
{
    GlobalLocalDatabase = new TLocalDatabase();
    FStartupObject = std::make_unique<TStartupObject>();
}

TCOApplication::~TCOApplication() = default;

void FreeGlobalApplication()
{
    // The application goes first because its start-up object points to entities reached through
    // the database. Both globals are nulled so that a test such as the one in AddTextNote sees
    // that the object is gone.
    delete GlobalApplication;
    GlobalApplication = nullptr;
    delete GlobalLocalDatabase;
    GlobalLocalDatabase = nullptr;
}

QString TCOApplication::GetUserID() const
{
    // Gives an empty string as long as no settings are loaded.
    TCOSettings* s = FStartupObject->Settings();
    return s ? s->UserID().valueOrDefault() : QString();
}

QString TCOApplication::GetUserFullname() const
{
    TCOSettings* s = FStartupObject->Settings();
    return s ? s->FullName().valueOrDefault() : QString();
}

void TCOApplication::SaveAnchor()
{
    TStartupObject* so = GlobalApplication->Startup();
    if (so->Settings())
        om()->saveOrUpdate(so->Settings());
    if (FStartupObject->anchorObject)
        om()->saveOrUpdate(FStartupObject->anchorObject);
    // One flush serves both saves; an object that is null is simply left out.
    om()->flush();
}

void TStartupObject::ReloadSettings() { settingsObject = om()->findFirst<TCOSettings>(); }

bool TStartupObject::LoadSettings()
{
    // The database is asked only while no settings are held, so a second call after a successful
    // one costs no query. The missing parts are filled in so that StartWorkingAction can use
    // SyncState() without a null test; they are not saved here.
    if (!settingsObject)
        ReloadSettings();
    if (settingsObject) {
        if (!settingsObject->SyncState())
            settingsObject->SetSyncState(new TCOSyncState());
        if (!settingsObject->UserData())
            settingsObject->SetUserData(new TCOUserData());
    }
    return settingsObject != nullptr;
}

bool TStartupObject::CreateDefaultSettings()
{
    if (settingsObject)
        return true;
    try {
        settingsObject = new TCOSettings();
        settingsObject->SetIsPicklistLibraryDownloadCompleted(false);
        settingsObject->SetIsLODownloadCompleted(false);
        settingsObject->SetIsAnchorDownloadCompleted(false);
        settingsObject->SetUpdateLibraryRequested(false);
        settingsObject->SetCurrentPicklistLibraryClass(QString());
        settingsObject->SetAppID(newGuidText());
        settingsObject->SetIsUserAndPasswordCorrect(false);
        settingsObject->SetSyncState(new TCOSyncState());
        settingsObject->SetUserData(new TCOUserData());
        om()->saveOrUpdate(settingsObject);
        om()->flush();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TStartupObject::StartWorkingAction()
{
    // A catalog update that a stopped process left half done is finished
    // or undone before anything reads the catalog.
    errorString = RepairCatalogSwaps();
    // A settings row without an AppID gets one, flushed at once so that the next start finds the
    // same ID.
    if (LoadSettings() && settingsObject->AppID().isNull()) {
        settingsObject->SetAppID(newGuidText());
        om()->saveOrUpdate(settingsObject);
        om()->flush();
    }
    // Without a settings row this is a first run: the defaults mark the password as not correct,
    // so the catalog and anchor work below could not apply anyway.
    if (!LoadSettings()) {
        CreateDefaultSettings();
        return;
    }
    // CheckAnchorObject stands last because it may write a new anchor to the database; the two
    // tests before it keep that from happening before the sign-in and the first synchronisation
    // are done.
    if (settingsObject->IsUserAndPasswordCorrect() && settingsObject->SyncState()->IsFirstSyncDone()
        && CheckAnchorObject()) {
        GlobalValueListClassMappings().Initialize(*om());
        GlobalAreaItemClassMappings().Initialize(*om());
        GlobalApplication->RehashFiles();
    }
}

bool TStartupObject::CheckAnchorObject()
{
    anchorObject = nullptr;
    if (const rtti::ClassType* cls = FindAnchorEntityClass())
        anchorObject = om()->findFirst(cls);
    // With no stored anchor, a new TIBF_UserExtension is saved in its place, so anchorObject is
    // set whenever this method returns.
    if (!anchorObject) {
        anchorObject = new TIBF_UserExtension();
        om()->save(anchorObject);
        om()->flush();
    }
    // Used only for what its constructor does: it walks the anchor's whole graph, and the loader
    // itself ends with this method.
    TObjectLoader loader(anchorObject);
    return true;
}

void TStartupObject::ClearForAccountChange()
{
    // Only forgets the pointers and deletes nothing. The next LoadSettings finds settingsObject
    // null and asks the database again.
    settingsObject = nullptr;
    anchorObject = nullptr;
}

TObjectLoader::TObjectLoader(TObject* entity)
{
    if (entity)
        load(entity);
}

void TObjectLoader::load(TObject* o)
{
    // Marked before its links are followed, which ends cycles: if A links to B and B back to A,
    // load(B) finds A already in the set and does not descend again.
    loadedObjects.insert(o);
    const orm::EntityMap* m = orm::Mapping::instance().find(o->ClassType());
    if (!m)
        return;
    std::vector<TObject*> next;
    for (const orm::LinkMap& l : m->links)
        if (TObject* t = l.lazy->object(l.field->address(o)))
            next.push_back(t);
    for (const orm::ListMap& l : m->lists) {
        TObject* list = l.lazy->object(l.field->address(o));
        if (!list)
            continue;
        for (int i = 0, n = l.info->count(list); i < n; ++i)
            if (TObject* item = l.info->item(list, i))
                next.push_back(item);
    }
    // The set is tested right before each descent, since loading an earlier neighbour may already
    // have reached this object.
    for (TObject* t : next)
        if (!loadedObjects.count(t))
            load(t);
}
