#pragma once
// The application object and its start-up object: the settings row and the
// anchor entity that the synchronisation and the options reach; the object
// loader that pulls an entity's whole graph into memory.
#include "domain/bobase.h"
#include <QString>
#include <memory>
#include <unordered_set>

class TLocalDatabase;
class TCOSettings;
class TIBF_File;

class TStartupObject : public TBOBaseObject {
    VORN_CLASS(TStartupObject)
public:
    TStartupObject() = default;
    TCOSettings* Settings() const { return settingsObject; }
    // What the start could not put in order ("" when all went well).
    QString errorString;
    TObject* anchorObject = nullptr;

    void StartWorkingAction();
    void ReloadSettings();
    bool CheckAnchorObject();
    void ClearForAccountChange();

private:
    bool LoadSettings();
    bool CreateDefaultSettings();
    TCOSettings* settingsObject = nullptr;
};

class TCOApplication : public TObject {
    VORN_CLASS(TCOApplication)
public:
    // Opens the process-wide local database (GlobalLocalDatabase).
    TCOApplication();
    ~TCOApplication() override;
    TObject* StartupObject() const { return FStartupObject.get(); }
    TStartupObject* Startup() const { return FStartupObject.get(); }
    TIBF_File* currentFile = nullptr;

    QString GetUserID() const;
    QString GetUserFullname() const;
    void SaveAnchor();
    void RehashFiles() {}

private:
    std::unique_ptr<TStartupObject> FStartupObject;
};

// Loads every link and list reachable from an entity.
class TObjectLoader {
public:
    explicit TObjectLoader(TObject* entity);
private:
    void load(TObject* o);
    std::unordered_set<TObject*> loadedObjects;
};

extern TCOApplication* GlobalApplication;
extern TLocalDatabase* GlobalLocalDatabase;

// Frees the application object and closes the process-wide database: the
// program's last step. With the last connection to it closed, the database
// file alone holds everything (its write-ahead log is merged and removed).
void FreeGlobalApplication();
