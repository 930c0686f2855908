#pragma once
// A small audit file stored in a fresh database file and read back through
// a second connection, with its class mappings stored beside it and the
// registries built from them: client ACME, three utilities, two areas,
// items of the classes Ductless, Window and Pump and one of a class
// without a mapping, a program with lookup tables and value lists, global
// properties.
#include "platform/orm/manager.h"
#include "platform/orm/schema.h"
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <vector>

class TIBF_File;
class TIBF_Program;
class TIBF_Area;
class TIBF_AreaItem;
class TLocalDatabase;

struct AuditFixture {
    AuditFixture();
    ~AuditFixture();
    AuditFixture(const AuditFixture&) = delete;
    AuditFixture& operator=(const AuditFixture&) = delete;

    // The file as the import sees it (loaded by the reading manager).
    TIBF_File* file = nullptr;
    TIBF_Program* program = nullptr;
    std::vector<TIBF_Area*> areas;
    std::vector<TIBF_AreaItem*> items;  // Ductless, Window, Pump, Gadget

    // Unsaved additions to the loaded file (freed with the fixture).
    TIBF_Area* addArea(const QString& name, const QString& compareId);
    TIBF_AreaItem* addItem(TIBF_Area* area, const QString& classIdentifier, const QString& name, const QString& id);

private:
    QTemporaryDir dir;
    std::unique_ptr<orm::Connection> writeDb, readDb;
    std::unique_ptr<orm::ObjectManager> writeOm, readOm;
    std::vector<std::unique_ptr<TObject>> extra;
};

// The audit file as the server sends it: the fixture generator's domain
// JSON (tools/make-audit-fixture.py, the standard file or a variant) read
// into the local database of a temporary home folder the way a download
// stores it, then found again through a second opening of that database
// with the registries built from the stored mappings.
class DownloadedAuditFile {
public:
    explicit DownloadedAuditFile(const char* variant = "standard");
    ~DownloadedAuditFile();
    DownloadedAuditFile(const DownloadedAuditFile&) = delete;
    DownloadedAuditFile& operator=(const DownloadedAuditFile&) = delete;

    TIBF_File* file = nullptr;

    // The generator's output folder: a folder per variant ("standard" and
    // the broken forms), each with the catalog in "catalog".
    static QString generated();

private:
    void store(orm::ObjectManager& om, const QString& name, TClass cls);

    QTemporaryDir home;
    std::unique_ptr<TLocalDatabase> database;
};
