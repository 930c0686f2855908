// Saving, reading back, identity, lazy lists and cascades of the domain
// entities through the object manager.
#include "domain_fixture.h"
#include "graph_helpers.h"
#include <sqlite3.h>
#include <QFile>

using Persistence = DomainDb;

namespace {

// Walks the graph from the file as a reader would, in list order.
QStringList walk(TIBF_File* f)
{
    // Follows the links without null checks, so it suits only a graph in which FileGraph's links
    // are set. dumpValues leaves links out, so the structure shows in the order and number of the
    // entries.
    QStringList out;
    out << dumpValues(f) << dumpValues(f->ClientInfo()) << dumpValues(f->BuildingInfo())
        << dumpValues(f->ProjectInfo()) << dumpValues(f->Program()) << dumpValues(f->Program()->Owner())
        << dumpValues(f->Building());
    // In a new manager, going through a list like this also loads it, so the walk tests lazy
    // loading as well as the values.
    for (TIBF_Area* a : *f->Areas()) {
        out << dumpValues(a);
        for (TIBF_AreaItem* i : *a->AreaItems()) {
            out << dumpValues(i) << dumpValues(i->Organization());
            for (TIBF_ControlAreaItem* c : *i->ControlledItems())
                out << dumpValues(c) << dumpValues(c->Control());
        }
    }
    for (TIBF_Utility* u : *f->Utilities()) {
        out << dumpValues(u);
        for (TIBF_TieredCost* t : *u->TieredCosts())
            out << dumpValues(t);
    }
    for (auto* s : *f->Operating_Schedules())
        out << dumpValues(s);
    for (auto* t : *f->ToDo())
        out << dumpValues(t);
    for (auto* l : *f->AssignedToUsers())
        out << dumpValues(l);
    // Checks the building's own list by its length; dumping its files would repeat the first
    // entry.
    out << QString::number(f->Building()->Files()->Count());
    return out;
}

// Callback for sqlite3_trace_v2, which passes the counter given at registration as ctx. That int
// must outlive the tracing.
int countStatements(unsigned, void* ctx, void*, void*)
{
    ++*static_cast<int*>(ctx);
    return 0;
}

} // namespace

TEST_F(Persistence, SavedFileGraphReadsBackEqualInANewManager)
{
    FileGraph g;
    // Only the file is passed in. The count below shows that the cascade reached each object of
    // the graph, through links as well as lists.
    om->save(g.file);
    om->flush();
    EXPECT_EQ(om->managedCount(), g.all.size());
    const QStringList before = walk(g.file);
    const QUuid id = g.file->ID;

    // The second manager shares no objects with the first, so what it returns comes from the
    // database file.
    auto other = reopen();
    auto* back = other->om.find<TIBF_File>(id);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back, g.file);
    const QStringList after = walk(back);
    // The loop below indexes both lists with one counter, so unequal lengths must stop the test
    // here.
    ASSERT_EQ(before.size(), after.size());
    for (int i = 0; i < before.size(); ++i)
        EXPECT_EQ(before[i], after[i]);
    // Encodings in the file itself.
    const QString fileId = orm::ObjectManager::idText(id);
    EXPECT_TRUE(fileId.startsWith(u'{') && fileId == fileId.toUpper());
    // The enum is stored by name, so renaming a value would affect existing files, unlike a change
    // in its number.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT FILE_TYPE FROM IBF_FILE")).toString(),
              QStringLiteral("InstallationDataNoTransformations"));
    // typeof shows that the column keeps text; a numeric column would have turned the value into
    // 7.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT typeof(ATTACHMENTS)||ATTACHMENTS FROM IBF_FILE")).toString(),
              QStringLiteral("text007"));
    // quote() tells the two cases apart: the notes set to an empty text come out as '' and the
    // notes never set as NULL.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT quote(FILE_NOTES)||quote(AREA_NOTES) FROM IBF_FILE")).toString(),
              QStringLiteral("''NULL"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT typeof(LAST_MODIFIED_DATE) FROM IBF_FILE")).toString(),
              QStringLiteral("real"));
    // The graph never sets this flag, yet it is written as 0 and not as NULL.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT LOCKED FROM IBF_FILE")).toLongLong(), 0);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT IBF_File_ID FROM IBF_FILE")).toString(), fileId);
}

TEST_F(Persistence, IdentityMapOneObjectPerRowAndManager)
{
    FileGraph g;
    om->save(g.file);
    const QUuid areaId = g.file->Areas()->Items(0)->ID;
    // The manager hands back the object that was saved, not a second copy of the same row.
    EXPECT_EQ(om->find<TIBF_Area>(areaId), g.file->Areas()->Items(0));
    // Identity holds within one manager: a gives the same pointer each time, while b has an object
    // of its own for the same row.
    auto a = reopen(), b = reopen();
    TIBF_Area* x = a->om.find<TIBF_Area>(areaId);
    EXPECT_EQ(a->om.find<TIBF_Area>(areaId), x);
    EXPECT_EQ(a->om.findAll<TIBF_Area>()[0], x);
    EXPECT_NE(b->om.find<TIBF_Area>(areaId), x);
    EXPECT_EQ(a->om.findFirst<TIBF_Area>(), x);  // the lowest rowid
    // Two areas with three items each.
    EXPECT_EQ(a->om.count(TIBF_AreaItem::StaticClass()), 6);
    EXPECT_EQ(a->om.find<TIBF_Area>(QUuid::createUuid()), nullptr);
    // Links loaded from the file are the manager's objects.
    TIBF_File* f = a->om.find<TIBF_File>(g.file->ID);
    // The area was loaded before its file, so both the link and the list have to find the existing
    // object instead of making another.
    EXPECT_EQ(x->File(), f);
    EXPECT_EQ(f->Areas()->Items(0), x);
}

TEST_F(Persistence, ListsLoadLazilyAndANewModuleAsksNothing)
{
    int statements = 0;
    sqlite3_trace_v2(db->handle(), SQLITE_TRACE_STMT, countStatements, &statements);
    auto* module = new TIBF_AreaItemClassMappingModule();
    // An unsaved module can have no rows in the database, so its list must answer 0 without
    // running a statement.
    EXPECT_EQ(module->ClassMappings()->Count(), 0);
    EXPECT_EQ(statements, 0);
    auto* mapping = new TIBF_AreaItemClassMapping();
    mapping->SetClassIdentifier(QStringLiteral("Lamp"));
    module->ClassMappings()->Add(mapping);
    auto* p = new TIBF_MappingProperty();
    mapping->Properties()->Add(p);
    om->save(module);
    // Ends the counting on this connection; the saving above was traced too, but nothing reads the
    // count after the check for zero.
    sqlite3_trace_v2(db->handle(), 0, nullptr, nullptr);

    auto other = reopen();
    int reads = 0;
    sqlite3_trace_v2(other->db.handle(), SQLITE_TRACE_STMT, countStatements, &reads);
    auto* m2 = other->om.find<TIBF_AreaItemClassMappingModule>(module->ID);
    const int afterFind = reads;
    // Looks at the field itself, because the ClassMappings() getter could start the load that must
    // not have happened yet.
    EXPECT_FALSE(m2->FClassMappings.isLoaded());
    ASSERT_EQ(m2->ClassMappings()->Count(), 1);
    // Asking for the count is what loads the list, so the number of statements has to rise here.
    EXPECT_GT(reads, afterFind);
    EXPECT_EQ(m2->ClassMappings()->Items(0)->Properties()->Items(0)->ID, p->ID);
    const int loaded = reads;
    m2->ClassMappings();
    // Once loaded, the list is served from memory and the getter runs no further statement.
    EXPECT_EQ(reads, loaded);
    // The counter is destroyed before the connection, so tracing has to end first or a late
    // statement would write to a dead variable.
    sqlite3_trace_v2(other->db.handle(), 0, nullptr, nullptr);
    // Nullable flags absent in the file read as absent.
    EXPECT_TRUE(m2->ClassMappings()->Items(0)->Properties()->Items(0)->IsReadOnly().isNull());
}

TEST_F(Persistence, SaveRefusesASetIdentifierAndSaveWithIdKeepsIt)
{
    auto* prog = new TIBF_Program();
    const QUuid id = QUuid::createUuid();
    prog->ID = id;
    // save() assigns the identifier itself and refuses an object that already has one. The refused
    // object stays unmanaged, so it can go to saveWithId() next.
    EXPECT_THROW(om->save(prog), ECannotSaveWithId);
    EXPECT_FALSE(om->isManaged(prog));
    om->saveWithId(prog);
    EXPECT_EQ(prog->ID, id);
    auto* twin = new TIBF_Program();
    twin->ID = id;
    // A second object with the same identifier is refused by the manager. The test still owns it
    // and deletes it.
    EXPECT_THROW(om->saveWithId(twin), EObjectAlreadyPersistent);
    delete twin;
    auto* fresh = new TIBF_Program();
    om->save(fresh);
    EXPECT_FALSE(fresh->ID.isNull());
    auto other = reopen();
    EXPECT_NE(other->om.find<TIBF_Program>(id), nullptr);
}

TEST_F(Persistence, FlushWritesChangesAndListMembership)
{
    auto* anchor = new TIBF_UserExtension();
    om->save(anchor);
    FileGraph g;
    // The file is never saved explicitly. It hangs on a managed anchor, so the flush has to find
    // and insert it, including the change made after it was added.
    anchor->TransferFiles()->Add(g.file);
    g.file->SetFileID(QStringLiteral("changed"));
    om->flush();
    auto other = reopen();
    auto* a2 = other->om.findFirst<TIBF_UserExtension>();
    ASSERT_EQ(a2->TransferFiles()->Count(), 1);
    EXPECT_EQ(a2->TransferFiles()->Items(0)->FileID(), QStringLiteral("changed"));
    // Taken out of the list: its owner column is cleared, the file stays.
    anchor->TransferFiles()->Clear();
    om->flush();
    auto third = reopen();
    // The list is empty in the database while the file's row remains; leaving a list is not a
    // removal.
    EXPECT_EQ(third->om.findFirst<TIBF_UserExtension>()->TransferFiles()->Count(), 0);
    EXPECT_EQ(third->om.count(TIBF_File::StaticClass()), 1);
    EXPECT_FALSE(om->isChanged(g.file));
    g.file->SetLocked(true);
    // Changing the value after the flush is enough to mark the object; no save call is needed.
    EXPECT_TRUE(om->isChanged(g.file));
}

TEST_F(Persistence, RemovalCascades)
{
    // Names an object to remove and the number of rows that must remain for each class afterwards.
    struct Case {
        const char* what;
        // A function and not a pointer, because the graph is built anew for each case and does not
        // exist yet when the table is filled.
        std::function<TObject*(FileGraph&, TIBF_UserExtension*)> pick;
        std::vector<std::pair<TClass, qint64>> counts;
    };
    // Removing the file takes its areas, items and other parts along but leaves building, program
    // and organisation at 1. Removing the building or the organisation leaves the objects that
    // refer to it. Removing the anchor takes its files too, but not their building.
    const Case cases[] = {
        {"file", [](FileGraph& g, TIBF_UserExtension*) -> TObject* { return g.file; },
         {{TIBF_File::StaticClass(), 0}, {TIBF_Area::StaticClass(), 0}, {TIBF_AreaItem::StaticClass(), 0},
          {TIBF_ControlAreaItem::StaticClass(), 0}, {TIBF_Utility::StaticClass(), 0},
          {TIBF_TieredCost::StaticClass(), 0}, {TIBF_OperatingSchedule::StaticClass(), 0},
          {TIBF_ToDo::StaticClass(), 0}, {TIBF_UserLinkAssignedToUsers::StaticClass(), 0},
          {TIBF_ClientInfo::StaticClass(), 0}, {TIBF_BuildingInfo::StaticClass(), 0},
          {TIBF_ProjectInfo::StaticClass(), 0}, {TIBF_Building::StaticClass(), 1},
          {TIBF_Program::StaticClass(), 1}, {TICF_Organization::StaticClass(), 1}}},
        {"building", [](FileGraph& g, TIBF_UserExtension*) -> TObject* { return g.file->Building(); },
         {{TIBF_Building::StaticClass(), 0}, {TIBF_File::StaticClass(), 1}, {TIBF_Area::StaticClass(), 2}}},
        {"anchor", [](FileGraph&, TIBF_UserExtension* a) -> TObject* { return a; },
         {{TIBF_UserExtension::StaticClass(), 0}, {TIBF_File::StaticClass(), 0},
          {TIBF_AreaItem::StaticClass(), 0}, {TIBF_TimeRecord::StaticClass(), 0},
          {TIBF_LibrarySyncUserState::StaticClass(), 0}, {TIBF_LibrarySyncClassState::StaticClass(), 0},
          {TIBF_UserRequest::StaticClass(), 0}, {TIBF_Building::StaticClass(), 1}}},
        {"area item", [](FileGraph& g, TIBF_UserExtension*) -> TObject* {
             // The first item is the one with a controlled record: of six items five stay, and the
             // record goes with its controller.
             return g.file->Areas()->Items(0)->AreaItems()->Items(0); },
         {{TIBF_AreaItem::StaticClass(), 5}, {TIBF_ControlAreaItem::StaticClass(), 0},
          {TICF_Organization::StaticClass(), 1}}},
        {"organisation", [](FileGraph& g, TIBF_UserExtension*) -> TObject* { return g.file->Program()->Owner(); },
         {{TICF_Organization::StaticClass(), 0}, {TIBF_AreaItem::StaticClass(), 6},
          {TIBF_Program::StaticClass(), 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The manager must forget its objects before the tables are emptied by direct SQL, or it
        // would go on holding rows that no longer exist.
        om->clear();
        // With the checks off the tables can be emptied in any order. They are on again before the
        // graph is saved, so the removal itself runs under them.
        db->setForeignKeys(false);
        for (const auto& e : orm::Mapping::instance().entities())
            db->exec(QStringLiteral("DELETE FROM \"%1\"").arg(e->table));
        db->setForeignKeys(true);
        FileGraph g;
        auto* anchor = new TIBF_UserExtension();
        // Saving the anchor brings in the whole graph through this list. The records added below
        // give its other relations rows that the removal has to delete.
        anchor->TransferFiles()->Add(g.file);
        auto* rec = new TIBF_TimeRecord();
        rec->SetBacklink(anchor);
        anchor->UsageRecords()->Add(rec);
        auto* state = new TIBF_LibrarySyncUserState();
        state->ClassStates()->Add(new TIBF_LibrarySyncClassState());
        anchor->SetSyncUserState(state);
        anchor->UserRequests()->Add(new TIBF_UserRequest());
        om->save(anchor);
        TObject* victim = c.pick(g, anchor);
        // No flush follows: the removal must reach the database file by itself, since the next
        // line opens it anew.
        om->remove(victim);
        auto other = reopen();
        for (const auto& [cls, n] : c.counts)
            EXPECT_EQ(other->om.count(cls), n) << cls->name().toStdString();
        EXPECT_EQ(db->scalar(QStringLiteral("PRAGMA foreign_key_check")).isNull(), true);
    }
}

TEST_F(Persistence, EmptyLinkReadsAsNoObject)
{
    auto* row = new TCOSettings();
    // SyncState is left unset on purpose, so a missing link can be compared with a present one in
    // the same row.
    row->SetUserData(new TCOUserData());
    om->save(row);
    auto other = reopen();
    auto* back = other->om.findFirst<TCOSettings>();
    EXPECT_EQ(back->SyncState(), nullptr);
    ASSERT_NE(back->UserData(), nullptr);
    EXPECT_EQ(back->UserData()->ID, row->UserData()->ID);
    // Neither value is set in this test, yet the camera index comes back as a present 0 and AppID
    // as absent, so the two defaults differ.
    EXPECT_EQ(back->CameraIndex(), Nullable<int>(0));
    EXPECT_TRUE(back->AppID().isNull());
}

TEST_F(Persistence, FailedSaveLeavesNothingManaged)
{
    auto* prog = new TIBF_Program();
    om->save(prog);
    auto* file = new TIBF_File();
    file->SetProgram(prog);
    auto* area = new TIBF_Area();
    file->Areas()->Add(area);
    // A duplicate identity deep in the cascade fails the whole save.
    auto* twin = new TIBF_Program();
    // The cascade runs from file to area, from there through the area's link to another file, and
    // on to this program, whose identifier already belongs to prog.
    twin->ID = prog->ID;
    auto* other = new TIBF_File();
    other->SetProgram(twin);
    area->SetFile(other);
    EXPECT_THROW(om->save(file), EObjectAlreadyPersistent);
    EXPECT_FALSE(om->isManaged(file));
    EXPECT_FALSE(om->isManaged(area));
    // The identifier handed out during the failed save is taken back as well, so a later save()
    // would not refuse the object.
    EXPECT_TRUE(file->ID.isNull());
    EXPECT_EQ(om->count(TIBF_File::StaticClass()), 0);
    // After the failure none of these four belongs to the manager, so the test deletes them. The
    // saved prog stays with it.
    delete file;
    delete area;
    delete twin;
    delete other;
}

// A larger write (as the synchronisation's) whose inner save fails and is
// caught: committing it still rolls everything back and says so; nothing
// of it reaches the file, not even the saves that went well.
TEST_F(Persistence, AFailedSaveInsideALargerWriteRollsItAllBack)
{
    // Makes the database itself refuse areas, so that the inner save fails on its insert.
    db->exec(QStringLiteral("CREATE TRIGGER no_areas BEFORE INSERT ON IBF_AREA BEGIN "
                            "SELECT RAISE(ABORT, 'refused'); END"));
    auto* prog = new TIBF_Program();
    prog->SetTitle(QStringLiteral("written first"));
    auto* area = new TIBF_Area();
    auto* after = new TIBF_Program();
    after->SetTitle(QStringLiteral("written after the failure"));
    QString committed;
    {
        // The saves below run inside this outer transaction, so none of them is final before its
        // commit.
        orm::Connection::Transaction tx(*db);
        om->save(prog);
        EXPECT_THROW(om->save(area), EOrmError);  // the caller carries on
        om->save(after);  // a save that succeeds does not clear the failure
        try {
            // The commit throws instead of succeeding. The message is kept outside the block so
            // that it can be checked after the transaction object is gone.
            tx.commit();
        } catch (const EOrmError& e) {
            committed = e.message();
        }
    }
    EXPECT_EQ(committed, QStringLiteral("Transaction rolled back"));
    // Both programs are gone, the one saved before the failure and the one saved after it.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM IBF_PROGRAM")).toInt(), 0);
    {
        auto other = reopen();
        EXPECT_EQ(other->om.count(TIBF_Program::StaticClass()), 0);
        EXPECT_EQ(other->om.count(TIBF_Area::StaticClass()), 0);
    }
    // The next write stands on its own again.
    db->exec(QStringLiteral("DROP TRIGGER no_areas"));
    // Shows that the failure mark belonged to the old transaction and does not spoil later ones.
    auto* next = new TIBF_Program();
    om->save(next);
    EXPECT_EQ(reopen()->om.count(TIBF_Program::StaticClass()), 1);
    // Its save failed, so the area never came under the manager and is still the test's to delete.
    delete area;
}

TEST_F(Persistence, FailedRemovalAndFlushLeaveMemoryMatchingTheFile)
{
    FileGraph g;
    om->save(g.file);
    TIBF_Area* area = g.file->Areas()->Items(0);
    // The area's items have to be deleted with it, so this trigger makes the removal fail in the
    // middle of its cascade.
    db->exec(QStringLiteral("CREATE TRIGGER keep_items BEFORE DELETE ON IBF_AREA_ITEM BEGIN "
                            "SELECT RAISE(ABORT, 'kept'); END"));
    EXPECT_THROW(om->remove(area), EOrmError);
    // The checks from here on cover what a removal clears in memory: the managed state, the file's
    // list, the items' links to the area and the controlled record's link.
    EXPECT_TRUE(om->isManaged(area));
    EXPECT_EQ(g.file->Areas()->Count(), 2);
    EXPECT_EQ(area->AreaItems()->Items(0)->Area(), area);
    EXPECT_EQ(area->AreaItems()->Items(0)->ControlledItems()->Items(0)->Control(), area->AreaItems()->Items(0));
    om->flush();  // writes nothing the failed removal had cleared
    db->exec(QStringLiteral("DROP TRIGGER keep_items"));
    {
        auto other = reopen();
        EXPECT_EQ(other->om.find<TIBF_File>(g.file->ID)->Areas()->Count(), 2);
        EXPECT_EQ(other->om.count(TIBF_ControlAreaItem::StaticClass()), 1);
        EXPECT_EQ(other->om.findFirst<TIBF_ControlAreaItem>()->Control()->ID,
                  area->AreaItems()->Items(0)->ID);
    }

    db->exec(QStringLiteral("CREATE TRIGGER keep_file BEFORE UPDATE ON IBF_FILE BEGIN "
                            "SELECT RAISE(ABORT, 'kept'); END"));
    g.file->SetFileID(QStringLiteral("renamed"));
    // A failed flush must not mark the change as written, or the next flush would skip it and the
    // new name would be lost.
    EXPECT_THROW(om->flush(), EOrmError);
    db->exec(QStringLiteral("DROP TRIGGER keep_file"));
    om->flush();  // the change failed once and is written now
    auto other = reopen();
    EXPECT_EQ(other->om.find<TIBF_File>(g.file->ID)->FileID(), QStringLiteral("renamed"));
}

// A link that refers to the removed object only by its stored id (not
// loaded) and one set in memory and not written yet are both cleared.
TEST_F(Persistence, RemovedObjectLeavesLinksNotLoadedAndLinksSetInMemory)
{
    FileGraph g;
    om->save(g.file);
    om->flush();
    auto other = reopen();
    // Its Building() is not called before the removal, so the link is still just the stored
    // identifier.
    auto* file = other->om.find<TIBF_File>(g.file->ID);
    auto* building = other->om.find<TIBF_Building>(g.file->Building()->ID);
    ASSERT_NE(file, nullptr);
    ASSERT_NE(building, nullptr);
    auto* second = new TIBF_File();
    second->SetFileID(QStringLiteral("F-2"));
    // Saved before the link is set, so the database has no building for this file and a search
    // there would not find it.
    other->om.save(second);
    second->SetBuilding(building);
    other->om.remove(building);
    EXPECT_EQ(file->Building(), nullptr);
    EXPECT_EQ(second->Building(), nullptr);
    // Neither file may write the old identifier back. Both rows must survive, with an empty link.
    other->om.flush();
    auto third = reopen();
    EXPECT_EQ(third->om.find<TIBF_File>(g.file->ID)->Building(), nullptr);
    EXPECT_EQ(third->om.count(TIBF_File::StaticClass()), 2);
}

TEST_F(Persistence, RemovedObjectLeavesEveryLoadedList)
{
    FileGraph g;
    om->save(g.file);
    TIBF_Area* a0 = g.file->Areas()->Items(0);
    TIBF_Area* a1 = g.file->Areas()->Items(1);
    TIBF_AreaItem* item = a0->AreaItems()->Items(1);
    // Puts the item into a second loaded list without taking it out of the first by hand, so the
    // removal has two lists to clean.
    a1->AreaItems()->Add(item);
    om->remove(item);
    EXPECT_EQ(a0->AreaItems()->IndexOf(item), -1);
    EXPECT_EQ(a1->AreaItems()->IndexOf(item), -1);
    // Three items less the removed one; the neighbours stay.
    EXPECT_EQ(a0->AreaItems()->Count(), 2);
    om->flush();  // nothing brings the removed item back
    auto other = reopen();
    EXPECT_EQ(other->om.count(TIBF_AreaItem::StaticClass()), 5);
    EXPECT_EQ(other->om.find<TIBF_AreaItem>(item->ID), nullptr);
}

TEST_F(Persistence, RemovingABuildingClearsItsFilesLink)
{
    FileGraph g;
    om->save(g.file);
    om->remove(g.file->Building());
    EXPECT_EQ(g.file->Building(), nullptr);
    // Read before the flush: the removal has already cleared the column in the database and does
    // not wait for the next write.
    EXPECT_TRUE(db->scalar(QStringLiteral("SELECT IBF_File_Building_ID FROM IBF_FILE")).isNull());
    // The flush must not restore the link from memory; the file and its two areas are read back
    // afterwards to confirm it.
    om->flush();
    auto other = reopen();
    auto* f = other->om.find<TIBF_File>(g.file->ID);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Building(), nullptr);
    EXPECT_EQ(f->Areas()->Count(), 2);
}

// A file that is no database is refused, and each refusal closes what it
// opened: SQLite holds no more memory after the attempts than before.
TEST(OrmConnection, AFileThatIsNoDatabaseIsRefusedAndLeavesNothingOpen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    { orm::Connection sound(dir.filePath(QStringLiteral("sound.db"))); }   // SQLite's own first set-up
    const QString path = dir.filePath(QStringLiteral("text.db"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Plain letters instead of a database header, and enough of them that the file is not taken
    // for a new, empty database.
    file.write(QByteArray(8192, 'x'));
    file.close();
    // Measured after the sound connection has come and gone, so memory that SQLite sets up once
    // does not count as a leak.
    const sqlite3_int64 before = sqlite3_memory_used();
    // The constructor throws, so no destructor runs and the constructor itself has to close the
    // handle. Three attempts make a leak add up.
    for (int i = 0; i < 3; ++i)
        EXPECT_THROW(orm::Connection refused(path), EOrmError);
    EXPECT_EQ(sqlite3_memory_used(), before);
}
