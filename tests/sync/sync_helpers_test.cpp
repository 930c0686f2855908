// The notes helper, the logo cache and the server-name rules.
#include "common/qstring_print.h"
#include "domain/entities.h"
#include "platform/json/json_model.h"
#include "sync/application.h"
#include "sync/area_item_notes.h"
#include "sync/gui/logo_bitmap.h"
#include "sync/local_database.h"
#include "sync/logo_helper.h"
#include "sync/portal_services.h"
#include "sync_support.h"
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>

// Runs the sync helpers and portal services against real surroundings instead of mocks: a SyncHome
// supplies the settings, data folder and database, and a TestPortal answers HTTP calls from a
// child process. Tests that touch GlobalApplication or GlobalLocalDatabase build their fixture
// first, because those globals are set up through it. The service calls report through a returned
// flag plus reference parameters for code, error text and data, so the checks look at both. Where
// the answer alone does not prove what was sent, a test sets fault rules beforehand or reads the
// portal's request log afterwards.
TEST(SyncHelpers, ServerNamesBecomeBareFileNames)
{
    // One reference as it is stored, and the file name that must be left of it; an empty name
    // means the reference is refused.
    struct Case {
        const char* reference;
        const char* name;
    };
    for (const Case c : {Case{"mobile://photo1.jpg", "photo1.jpg"}, Case{"portal://IMG_2.JPG", "IMG_2.JPG"},
                         Case{"mobile://a/b/c.jpg", "c.jpg"}, Case{"portal://../../etc/passwd", "passwd"},
                         Case{"portal://..", ""}, Case{"portal://", ""}, Case{"C:\\photos\\x.jpg", "x.jpg"},
                         Case{"portal://dir/", ""}}) {
        EXPECT_EQ(PhotoNameOfReference(QLatin1String(c.reference)), QLatin1String(c.name)) << c.reference;
    }
    // This function does not shorten a path the way PhotoNameOfReference does: "a/b" gives an
    // empty string, not "b". The comparison with QString() holds for null and empty strings alike.
    for (const char* refused : {"", ".", "..", "a/b", "a\\b", "/abs", "tab\tname"})
        EXPECT_EQ(BareServerFileName(QLatin1String(refused)), QString()) << refused;
    // A space inside a name is allowed, in contrast to the tab refused above.
    EXPECT_EQ(BareServerFileName(QStringLiteral("logo A.png")), QStringLiteral("logo A.png"));
}

TEST(SyncHelpers, NotesReadWriteAndEdit)
{
    SyncHome home;
    TAreaItemNoteHelper notes;
    // Blank text and the word null, in either case and with spaces around it, all mean "no notes".
    // Writing that state back still yields both lists as empty arrays, not null.
    for (const char* empty : {"", "null", "NULL", "  null  ", "   "}) {
        notes.FromJson(QLatin1String(empty));
        EXPECT_EQ(notes.ToJson(), QStringLiteral(R"({"photoNotes":[],"textNotes":[]})")) << empty;
    }
    // An array is valid JSON but not the object the notes need, so it raises the same exception
    // type as text that does not parse.
    EXPECT_THROW(notes.FromJson(QStringLiteral("[1]")), EConversionError);
    EXPECT_THROW(notes.FromJson(QStringLiteral("{broken")), EConversionError);
    // A member of the wrong JSON type is refused with its name, not with
    // the parser's own text.
    struct WrongType {
        const char* json;
        const char* member;
    };
    // EXPECT_THROW would only check the type of the exception, and here the message counts too.
    // When read returns normally, ADD_FAILURE records it; that macro does not throw, so the catch
    // block is not entered.
    auto refuses = [](const auto& read, const WrongType& w) {
        try {
            read(QLatin1String(w.json));
            ADD_FAILURE() << w.json;
        } catch (const EConversionError& e) {
            EXPECT_EQ(e.message(), WrongShapeText() + QStringLiteral(": ") + QLatin1String(w.member)) << w.json;
        }
    };
    // The message names the member closest to the mistake: a wrong isReadOnly inside photoNotes is
    // reported as isReadOnly. A bare number in the textNotes list has no member name of its own,
    // so there the list is named.
    for (const WrongType w : {WrongType{R"({"photoNotes":[{"id":"X","isReadOnly":"yes"}]})", "isReadOnly"},
                              WrongType{R"({"photoNotes":[{"photoPath":5}]})", "photoPath"},
                              WrongType{R"({"photoNotes":{"id":"X"}})", "photoNotes"},
                              WrongType{R"({"textNotes":[1]})", "textNotes"},
                              WrongType{R"({"textNotes":[{"userName":true}]})", "userName"}})
        refuses([&](const QString& json) { notes.FromJson(json); }, w);
    // Null is not a wrong type. A note whose members are null is kept, and a null list counts as
    // empty, so exactly the one photo note remains.
    notes.FromJson(QStringLiteral(R"({"photoNotes":[{"id":"X","isReadOnly":null,"text":null}],"textNotes":null})"));
    EXPECT_EQ(notes.GetPhotoNotes().size(), 1u);
    // Signable documents: the pages of documents kept as photos or a PDF.
    EXPECT_EQ(SignablePhotoReferences(QStringLiteral(
                  R"({"documents":[{"pages":["portal://a.jpg"],"isPDF":true},{"pages":["b.jpg"],"isPDF":false}]})")),
              QStringList{QStringLiteral("portal://a.jpg")});
    // The text rules match those of the notes: a padded null stands for no documents, and an array
    // at the top level is refused.
    EXPECT_TRUE(SignablePhotoReferences(QStringLiteral(" null ")).isEmpty());
    EXPECT_THROW(SignablePhotoReferences(QStringLiteral("[1]")), EConversionError);
    for (const WrongType w : {WrongType{R"({"documents":{}})", "documents"},
                              WrongType{R"({"documents":[{"isPDF":"yes"}]})", "isPDF"},
                              WrongType{R"({"documents":[{"pages":[1],"isStoredAsPhotos":true}]})", "pages"}})
        refuses([](const QString& json) { SignablePhotoReferences(json); }, w);

    // The two photo notes share the ID X on purpose and differ in hash and text. That shows which
    // of them a lookup, a hash change or a deletion reaches.
    notes.FromJson(QStringLiteral(
        R"({"photoNotes":[{"id":"X","hash":"h1","text":"a","photoPath":"mobile://p.jpg","lastChangedDateTime":"2026-01-02T03:04:05.006Z","isReadOnly":true},
                          {"id":"X","hash":"h2","text":"b","photoPath":"mobile://q.jpg","lastChangedDateTime":"2026-01-02T03:04:05.006Z","isReadOnly":false}],
            "textNotes":[{"id":"T","hash":"h1","text":"t","lastChangedDateTime":"2026-01-02T03:04:05.006Z","userID":"u","userName":"n"}]})"));
    // With a duplicate ID the first note in list order is the one returned.
    EXPECT_EQ(notes.GetPhotoNoteByID(QStringLiteral("X"))->text, QStringLiteral("a"));
    // One call moves photo notes and text notes together. Photo note "a" and the text note go from
    // h1 to h9, while photo note "b" stays at h2, hence one match in each list.
    notes.ChangeNotesHash(QStringLiteral("h1"), QStringLiteral("h9"));
    EXPECT_EQ(notes.GetPhotoNotesForHash(QStringLiteral("h9")).size(), 1u);
    EXPECT_EQ(notes.GetTextNotesForHash(QStringLiteral("h9")).size(), 1u);
    // Deletion takes the first match only, so "b" survives under the same ID. The read-only mark
    // on "a" does not hold the deletion back.
    notes.DeletePhotoNote(QStringLiteral("X"));
    ASSERT_EQ(notes.GetPhotoNotes().size(), 1u);
    EXPECT_EQ(notes.GetPhotoNotes()[0]->text, QStringLiteral("b"));
    // The caller passes a bare file name and the helper puts the mobile scheme in front of it. The
    // returned ID is the way back to the new note.
    const QString id = notes.AddPhotoNote(QStringLiteral("h3"), QStringLiteral("r.jpg"), QStringLiteral("new"));
    EXPECT_EQ(notes.GetPhotoNoteByID(id)->photoPath, QStringLiteral("mobile://r.jpg"));
    // Reading the written text into a second helper and writing it again must give identical text.
    // The second helper also serves as a snapshot for the hash check a few steps down.
    TAreaItemNoteHelper again;
    again.FromJson(notes.ToJson());
    EXPECT_EQ(again.ToJson(), notes.ToJson());
    // The scheme is compared without regard to case.
    EXPECT_TRUE(TAreaItemNoteHelper::IsMobile(QStringLiteral("MOBILE://x")));
    EXPECT_FALSE(TAreaItemNoteHelper::IsMobile(QStringLiteral("portal://x")));
    // A hash that no note carries changes nothing, which the comparison with the snapshot proves.
    notes.ChangeNotesHash(QStringLiteral("nobody's"), QStringLiteral("h0"));
    EXPECT_EQ(again.ToJson(), notes.ToJson());

    // The user of the settings row signs the text notes.
    TCOSettings* s = GlobalApplication->Startup()->Settings();
    s->SetUserID(QStringLiteral("u-7"));
    s->SetFullName(QStringLiteral("Ann Example"));
    EXPECT_EQ(GlobalApplication->GetUserID(), QStringLiteral("u-7"));
    EXPECT_EQ(GlobalApplication->GetUserFullname(), QStringLiteral("Ann Example"));
    // AddTextNote returns the ID of the new note. The assertion after the lookup must stop the
    // test on null, because the next checks dereference the pointer.
    const TAreaItemTextNote* note =
        notes.GetTextNoteByID(notes.AddTextNote(QStringLiteral("h"), QStringLiteral("checked")));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->userID, QStringLiteral("u-7"));
    EXPECT_EQ(note->userName, QStringLiteral("Ann Example"));

    // A photo's path: the doubled schemes go, and only the bare name joins
    // the photos folder.
    const QString photos = home.dataFolder() + QStringLiteral("/PHOTOS/");
    // All four spellings lead to the same file. Blanks around the reference are dropped, and
    // "../../" is cut away with the rest of the path, so the result cannot leave the photos
    // folder. No p.jpg is created here: the path is composed whether or not the file exists.
    for (const char* reference : {"  mobile://://p.jpg ", "portal://://p.jpg", "mobile://p.jpg", "portal://../../p.jpg"})
        EXPECT_EQ(TAreaItemNoteHelper::GetPhotoPath(QLatin1String(reference)), photos + QStringLiteral("p.jpg"))
            << reference;
}

TEST(SyncHelpers, LogoCacheMergesProgramsAndListsMissingFiles)
{
    SyncHome home;
    TLogoHelper logos;
    // On a fresh home this creates the LOGOS folder and an association file with an empty list,
    // which the next lines read back.
    logos.Initialize();
    const QString folder = home.dataFolder() + QStringLiteral("/LOGOS");
    QFile assoc(folder + QStringLiteral("/associations.json"));
    ASSERT_TRUE(assoc.open(QIODevice::ReadOnly));
    EXPECT_EQ(assoc.readAll(), QByteArray(R"({"items":[]})"));
    assoc.close();
    EXPECT_TRUE(logos.IntegrateProgramAndFileLogos().isEmpty());

    auto* om = GlobalLocalDatabase->ObjectManager();
    // Traced through the merge: the first program gives Electric a.png, the second replaces it
    // with b.png, and the path offered for Gas is dropped. One file is left to fetch, so a.png
    // must not appear in the result.
    const char* texts[] = {R"({"items":[{"utilityName":"Electric","logoFilename":"a.png"}]})",
                           R"({"items":[{"utilityName":"Electric","logoFilename":"b.png"},{"utilityName":"Gas","logoFilename":"../x.png"}]})"};
    for (const char* t : texts) {
        auto* p = new TIBF_Program();
        p->SetLogos(QString::fromLatin1(t));
        om->save(p);
    }
    om->flush();
    // The later program wins; a name that is no bare file name is skipped.
    EXPECT_EQ(logos.IntegrateProgramAndFileLogos(), QStringList{QStringLiteral("b.png")});
    // The single byte is enough for GetLogoData, which returns file contents as they are, and it
    // is deliberately no image for the bitmap checks that follow.
    QFile logo(folder + QStringLiteral("/b.png"));
    ASSERT_TRUE(logo.open(QIODevice::WriteOnly));
    logo.write("B");
    logo.close();
    logos.Initialize();
    EXPECT_EQ(logos.GetLogoData(QStringLiteral("Electric")), QByteArray("B"));
    EXPECT_TRUE(logos.GetLogoData(QStringLiteral("Gas")).isEmpty());

    // As an image: none for a file that is no image or a utility without a
    // logo; the file's pixels for a real one.
    EXPECT_TRUE(GetLogoBitmap(logos, QStringLiteral("Electric")).isNull());
    EXPECT_TRUE(GetLogoBitmap(logos, QStringLiteral("Gas")).isNull());
    // The picture is wider than high and has its one opaque pixel in the last corner, so swapped
    // axes or a lost alpha channel would show up.
    QImage drawn(3, 2, QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    drawn.setPixel(2, 1, qRgba(10, 200, 30, 255));
    // The PNG replaces the byte in b.png, and Initialize is not called again. The next lookup must
    // therefore see the file as it is now, not as it was when first read.
    ASSERT_TRUE(drawn.save(logo.fileName(), "PNG"));
    const QImage read = GetLogoBitmap(logos, QStringLiteral("Electric"));
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.size(), QSize(3, 2));
    EXPECT_EQ(read.pixel(2, 1), qRgba(10, 200, 30, 255));
    // Only alpha is compared here, since the colour of a fully transparent pixel carries no
    // meaning.
    EXPECT_EQ(qAlpha(read.pixel(0, 0)), 0);

    // A utility named twice whose files both exist, and a malformed file,
    // are refused.
    auto initializeWith = [&](const char* text) {
        // Opening for writing empties the file, and it has to be closed before Initialize so that
        // the buffered text is on disk when the helper reads it.
        EXPECT_TRUE(assoc.open(QIODevice::WriteOnly));
        assoc.write(text);
        assoc.close();
        logos.Initialize();
    };
    // Both entries point to b.png, which exists by now, so neither drops out as missing and the
    // repeated utility name is what gets refused.
    EXPECT_THROW(initializeWith(R"({"items":[{"utilityName":"Gas","logoFilename":"b.png"},)"
                                R"({"utilityName":"Gas","logoFilename":"b.png"}]})"),
                 EListError);
    EXPECT_THROW(initializeWith("{broken"), EConversionError);
}

TEST(SyncHelpers, ReachabilityTriesThePortalOnly)
{
    TestPortal portal;
    QString message;
    // The password contains a plus, a slash and an equals sign, which URL encoding treats
    // specially. The login succeeds only when they arrive unchanged.
    EXPECT_TRUE(TCDESyncThread::IsGenerallyConnected(portal.url(), QStringLiteral("alice"),
                                                     QStringLiteral("Wonder+land/42="), message));
    EXPECT_FALSE(TCDESyncThread::IsGenerallyConnected(portal.url(), QStringLiteral("alice"), QStringLiteral("x"), message));
    EXPECT_EQ(message, QStringLiteral("Username or Password is invalid!"));
    // Nothing is expected to listen on port 1 of the local machine, so no portal can answer. The
    // text must differ from the one for a refused login, because the user has to act differently.
    EXPECT_FALSE(TCDESyncThread::IsGenerallyConnected(QStringLiteral("http://127.0.0.1:1"), QStringLiteral("alice"),
                                                      QStringLiteral("x"), message));
    EXPECT_EQ(message, QStringLiteral("No internet connection."));
}

TEST(SyncHelpers, PhotoTransfers)
{
    LoggedInSession logged;
    TestPortal& portal = logged.portal;
    TCDEToken& session = logged.session;
    QString error;
    TCDEPhotos photos(&session);
    // The portal sends Base64 in lines of 76 with CR LF between them.
    QByteArray data;
    ASSERT_TRUE(photos.GetPhoto(QStringLiteral("portal://large.bin"), 0, error, data));
    // This is the fixture file behind the portal's answer, so the comparison covers the whole way
    // from encoding to decoding, line breaks included.
    QFile large(QStringLiteral(TEST_DATA_DIR "/portal_fixture/photos/large.bin"));
    ASSERT_TRUE(large.open(QIODevice::ReadOnly));
    EXPECT_EQ(data, large.readAll());
    // The buffer still holds large.bin from the call before. A failed fetch has to empty it, or a
    // caller could store the old bytes under the new name.
    EXPECT_FALSE(photos.GetPhoto(QStringLiteral("portal://missing.jpg"), 0, error, data));
    EXPECT_TRUE(data.isEmpty());
    EXPECT_TRUE(photos.PutPhoto(QStringLiteral("a.jpg"), 0, error, QByteArray("bytes")));
    EXPECT_TRUE(photos.PutPhotoZip(large.fileName(), 0, error));
    // The log shows that the upload reached the portal as a PUT, and just once.
    EXPECT_EQ(portal.count(QStringLiteral("Photos/PhotoZip"), QStringLiteral("PUT")), 1);
    // A local file that cannot be opened raises an exception, whereas a failure at the portal
    // comes back as false with an error text.
    EXPECT_THROW(photos.PutPhotoZip(QStringLiteral("/nonexistent/x.zip"), 0, error), EInOutError);
}

TEST(SyncHelpers, TestPortalAsAUserMeetsIt)
{
    EnsureCoreApplication();
    // Started as the README says: by its own name, on a folder that is not
    // there, it refuses with a reason. By its own name it starts through
    // whatever "python3" the PATH finds first, which on a loaded machine
    // may take many seconds: the wait is for the tool to end.
    QProcess tool;
    tool.start(QStringLiteral(TEST_DATA_DIR "/../../tools/test_portal.py"), {QStringLiteral("/nonexistent/fixture")});
    ASSERT_TRUE(tool.waitForFinished(-1)) << tool.errorString().toStdString();
    EXPECT_EQ(tool.exitCode(), 2);
    EXPECT_TRUE(tool.readAllStandardError().contains("no fixture folder"));
    // A body it cannot read gets HTTP 400 with the reason.
    TestPortal portal;
    struct Case {
        const char* path;
        QByteArray body;
        const char* reason;
    };
    // The cases cover text that does not parse, JSON of the wrong kind for credentials, and a
    // single fault rule given without the array around it.
    for (const Case& c : {Case{"/cde/v1/Tokens/Token", "{not json", "the credentials cannot be read as JSON"},
                          Case{"/cde/v1/Tokens/Token", "[1]", "the credentials are not a JSON object"},
                          Case{"/_test/faults", "{\"call\": 1}", "the fault rules are not a JSON array of objects"}}) {
        QNetworkAccessManager nam;
        QNetworkRequest request(QUrl(portal.url() + QLatin1String(c.path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        // The reply is declared after its manager and so is destroyed before it. In the other
        // order the manager would delete the reply as its child, and the pointer would delete it
        // again.
        std::unique_ptr<QNetworkReply> reply(nam.post(request, c.body));
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // If the reply has already finished, its signal has passed and the loop would wait
        // forever.
        if (!reply->isFinished())
            loop.exec();
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 400) << c.body.constData();
        EXPECT_TRUE(reply->readAll().contains(c.reason)) << c.body.constData();
    }
}

// The calls no run makes answer as their contract says: program lists and
// programs collect in call order, the catalog queries, the profile's 404
// and a refused profile update, which keeps the update mark.
TEST(SyncHelpers, ServiceCallsNoRunMakes)
{
    LoggedInSession logged;
    TestPortal& portal = logged.portal;
    TCDEToken& session = logged.session;
    int code = 0;
    QString error;

    TCDEPrograms programs(&session);
    const QString p1 = QStringLiteral("{11111111-2222-3333-4444-555555555551}");
    const QString p2 = QStringLiteral("{11111111-2222-3333-4444-555555555552}");
    // The second program is fetched first, so finding the title of the first one at index 1 proves
    // that the list follows the calls and not the IDs.
    ASSERT_TRUE(programs.GetProgram(p2, code, error));
    ASSERT_TRUE(programs.GetProgramCompressed(p1, code, error));
    ASSERT_EQ(programs.programs.size(), 2u);
    EXPECT_EQ(JsonText(programs.programs[1], "title"), QStringLiteral("Efficiency"));
    EXPECT_FALSE(programs.GetProgram(QStringLiteral("{00000000-0000-0000-0000-000000000000}"), code, error));
    EXPECT_EQ(programs.programs.size(), 2u);  // a failed call leaves them
    // The full listing fills the descriptors and empties the programs collected so far.
    ASSERT_TRUE(programs.GetAllPrograms(code, error));
    EXPECT_TRUE(programs.programs.empty());
    EXPECT_EQ(programs.programDescriptors.size(), 2u);

    TCDEAreaItems items(&session);
    QString hash;
    // Starting at -1 shows that the zero checked below was written by the call and was not simply
    // left over.
    int count = -1;
    EXPECT_TRUE(items.GetAreaItemListHash(QStringLiteral("Lamp"), 0, error, hash));
    EXPECT_EQ(hash, QStringLiteral("hash-Lamp"));
    EXPECT_TRUE(items.GetAreaItemsCounts(0, error));
    // An answer without its items member is still a success, with a count of zero.
    portal.setFaults(R"([{"call": "AreaItems/AreaItemSearchAndPage", "count": 1, "kind": "drop:items"}])");
    EXPECT_TRUE(items.GetAreaItemsSearchAndPage(QStringLiteral("Lamp"), 0, 10, count, 0, error));
    EXPECT_EQ(count, 0);
    portal.setFaults(
        R"([{"call": "AreaItems/AreaItemSearchAndPage", "count": 1, "kind": "set:items=[{\"a\": 1}, {\"b\": 2}]"}])");
    // Start 10 and size 2 occur in this search only, which lets the loop over the request log pick
    // it out from the earlier one that started at 0.
    EXPECT_TRUE(items.GetAreaItemsSearchAndPage(QStringLiteral("Lamp"), 10, 2, count, 0, error));
    EXPECT_EQ(count, 2);

    TCDEFiles files(&session);
    EXPECT_TRUE(files.GetAssignedFiles(false, code, error));
    int searches = 0;
    for (const auto& c : nlohmann::json::parse(portal.requests().toStdString())) {
        if (c["call"] == "Files/AssignedFiles") {
            EXPECT_EQ(c["query"]["onlyOpenFiles"], "false");
        }
        if (c["call"] == "AreaItems/AreaItemSearchAndPage" && c["query"]["startIndex"] == "10") {
            EXPECT_EQ(c["query"]["itemCount"], "2");
            ++searches;
        }
    }
    EXPECT_EQ(searches, 1);

    // A 404 for the profile gets a text of its own instead of the general connection failure seen
    // further down.
    portal.setFaults(R"([{"call": "Users/User", "count": 1, "kind": "status:404"}])");
    EXPECT_FALSE(session.GetUser(code, error));
    EXPECT_EQ(error, QStringLiteral("Username data not found!"));
    TCOUserData* user = GlobalApplication->Startup()->Settings()->UserData();
    // The mark is set by hand so that the last check can tell whether the refused update cleared
    // it.
    user->SetisExternalSystemUserIDUpdated(true);
    // The profile is read, then its update is refused.
    portal.setFaults(R"([{"call": "Users/User", "count": 1, "kind": "pass"},
                        {"call": "Users/User", "count": 1, "kind": "status:500"}])");
    // The update makes two Users/User calls, and the rules apply in order, one call each: the read
    // passes, the write gets 500.
    EXPECT_FALSE(session.UpdateUser(code, error));
    EXPECT_EQ(code, 500);
    EXPECT_EQ(error, QStringLiteral("Connection Failed: Internal Server Error"));
    EXPECT_TRUE(user->isExternalSystemUserIDUpdated().valueOrDefault());
}
