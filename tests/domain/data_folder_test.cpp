/*
 * Checks the folder, file-name and logging helpers against a temporary HOME, so nothing touches
 * the real documents folder. The fixture points HOME there before it asks for the documents path,
 * and data() builds the expected paths from that answer. The path tests separate calls that make a
 * folder from calls that merely name one, and check that bad names are refused. The logging tests
 * start the global logger and read its file back. That logger is shared by the whole process, so
 * the fixture clears it after each test.
 */
#include "domain/case_helpers.h"
#include "domain/logging_setup.h"
#include "platform/log/logger.h"
#include "platform/rtl/exceptions.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// A fresh HOME for each test: the documents folder is HOME/Documents.
class DataFolder : public ::testing::Test {
protected:
    // The environment has to be changed before DocumentsFolder is asked. XDG_CONFIG_HOME is
    // removed because Qt looks there for the user's folder settings, which could place the
    // documents outside HOME.
    void SetUp() override
    {
        m_oldHome = qgetenv("HOME");
        qputenv("HOME", m_home.path().toUtf8());
        qunsetenv("XDG_CONFIG_HOME");
        m_docs = casehelpers::DocumentsFolder();
    }
    void TearDown() override
    {
        // Done while m_home still exists, since members are destroyed after TearDown and the log
        // file lies in that folder.
        vornlog::GlobalLogger().Clear();
        qputenv("HOME", m_oldHome);
    }
    // A non-empty rest has to bring its own leading slash, as in "/CSV/.csv".
    QString data(const QString& rest = QString()) const
    {
        return m_docs + QStringLiteral("/VOVIRUR") + rest;
    }
    QTemporaryDir m_home;
    QByteArray m_oldHome;
    QString m_docs;
};

// Opens a handle of its own, so it sees what has reached the file, not what a writer still
// buffers. A file that cannot be opened reads as an empty string.
QString readAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

} // namespace

TEST_F(DataFolder, FoldersAreCreatedOnDemand)
{
    EXPECT_TRUE(m_docs.startsWith(m_home.path()));
    // Asking for the documents path in SetUp must not have made the data folder already.
    EXPECT_FALSE(QFileInfo::exists(data()));
    EXPECT_EQ(casehelpers::GetPhotosFolder(), data(QStringLiteral("/PHOTOS")));
    EXPECT_TRUE(QFileInfo(data(QStringLiteral("/PHOTOS"))).isDir());

    QString config = casehelpers::GetConfigurationFilePath();
    EXPECT_EQ(config, data(QStringLiteral("/configuration.json")));
    EXPECT_FALSE(QFileInfo::exists(config));

    EXPECT_EQ(casehelpers::GetCsvFilePath(QStringLiteral("TValueList_Fuel")),
              data(QStringLiteral("/CSV/TValueList_Fuel.csv")));
    // An empty name is accepted and leaves just the extension.
    EXPECT_EQ(casehelpers::GetCsvFilePath(QString()), data(QStringLiteral("/CSV/.csv")));
    // Dots inside a bare name are no path.
    for (const char* name : {"a..b", "...", "Lamp.v2"})
        EXPECT_EQ(casehelpers::GetCsvFilePath(QLatin1String(name)),
                  data(QStringLiteral("/CSV/%1.csv").arg(QLatin1String(name))));
    EXPECT_TRUE(casehelpers::GetSearchIndexFilePath().endsWith(QStringLiteral("/searchIndex.csv")));
    // The catalog's paths are read where the download puts them: naming
    // them creates no folder; the CSV folder is made by its writer.
    EXPECT_FALSE(QFileInfo::exists(data(QStringLiteral("/CSV"))));
    EXPECT_TRUE(QFileInfo(casehelpers::GetCsvFolder()).isDir());
    for (const auto& f : {casehelpers::GetProjectsFolder(), casehelpers::GetLogosFolder()})
        EXPECT_TRUE(QFileInfo(f).isDir()) << f.toStdString();
}

TEST_F(DataFolder, CsvNamesNeverLeaveTheCsvFolder)
{
    // Separators of both kinds, a tab and a pipe are refused. So is ".." as a whole name, although
    // "..." and "a..b" pass in the test above.
    for (const char* name : {"../x", "a/b", "..", "a\\b", "x\ty", "a|b"}) {
        try {
            casehelpers::GetCsvFilePath(QString::fromLatin1(name));
            ADD_FAILURE() << name;
        } catch (const EArgumentException& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Invalid characters in path"));
        }
    }
}

TEST_F(DataFolder, AFileInTheWayIsAnError)
{
    // Makes the parent alone, so that the data folder's own name is free for a plain file.
    QDir().mkpath(m_docs);
    QFile blocker(data());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(casehelpers::GetCsvFolder(), EInOutError);
}

TEST_F(DataFolder, PhotoFileNamesAreBareNames)
{
    // The name is what follows the last separator once query and fragment are cut:
    // "p4.jpg?size=2#top" gives "p4.jpg". A last part of ".." gives an empty name, not a step
    // upwards.
    struct Case {
        const char* uri;
        const char* name;
    } cases[] = {
        {"https://portal.example/photos/2024/p1.jpg", "p1.jpg"},
        {"mobile://photo1.jpg", "photo1.jpg"},
        {"https://portal.example/p4.jpg?size=2#top", "p4.jpg"},
        {"photos/p2.png", "p2.png"},
        {"C:\\data\\p3.jpg", "p3.jpg"},
        {"https://x/../..", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TPhotosEncodeDecode::PhotoFileName(QString::fromLatin1(c.uri)), QString::fromLatin1(c.name))
            << c.uri;
}

TEST_F(DataFolder, LoggingSetUp)
{
    using namespace vornlog;
    // The fixed start time shows in the file name as year, month, day, then hour, minute, second:
    // 250101_090503.
    QDateTime start(QDate(2025, 1, 1), QTime(9, 5, 3));
    logsetup::ConfigureLogging(start);
    const auto& providers = GlobalLogger().Providers();
    ASSERT_EQ(providers.size(), 2u);
    auto* file = dynamic_cast<FileProvider*>(providers[0].get());
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->FileName.endsWith(QStringLiteral("/VORN Logs/250101_090503.log")));
    EXPECT_TRUE(file->Accepts(etDebug) && file->Accepts(etTrace));
    // The two providers split the event types: custom ones go to the second, debug and trace to
    // the file.
    EXPECT_FALSE(file->Accepts(etCustom1) || file->Accepts(etCustom2));
    const Provider& out = *providers[1];
    EXPECT_TRUE(out.Accepts(etCustom1) && out.Accepts(etCustom2));
    EXPECT_FALSE(out.Accepts(etDebug) || out.Accepts(etTrace));
    EXPECT_EQ(out.EventTypeNames[etWarning], QStringLiteral("SCRIPT ERROR"));

    GlobalLogger().Add(etWarning, QStringLiteral("first"));
    GlobalLogger().Add(etCustom1, QStringLiteral("not in the file"));
    logsetup::WriteLogEntry(5, QStringLiteral("AcquireWakeLock"));
    QString text = readAll(file->FileName);  // flushed after every event
    EXPECT_TRUE(text.contains(QStringLiteral("[SCRIPT ERROR] first")));
    EXPECT_FALSE(text.contains(QStringLiteral("not in the file")));
    EXPECT_FALSE(text.contains(QStringLiteral("AcquireWakeLock")));

    // A second start in the same second appends to the same file.
    logsetup::ConfigureLogging(start);
    GlobalLogger().Add(etInfo, QStringLiteral("second"));
    text = readAll(file->FileName);
    EXPECT_TRUE(text.contains(QStringLiteral("first")));
    EXPECT_TRUE(text.contains(QStringLiteral("[INFO] second")));
}

TEST_F(DataFolder, AnUncreatableLogFolderDoesNotStopTheStart)
{
    QDir().mkpath(m_docs);
    // A plain file under the log folder's name makes creating that folder fail.
    QFile blocker(m_docs + QStringLiteral("/VORN Logs"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    logsetup::ConfigureLogging();
    ASSERT_EQ(vornlog::GlobalLogger().Providers().size(), 2u);
    // The file provider stays at index 0 but is switched off, so the list keeps its two entries
    // and logging goes on without a file.
    EXPECT_FALSE(vornlog::GlobalLogger().Providers()[0]->Enabled);
    vornlog::GlobalLogger().Add(vornlog::etInfo, QStringLiteral("still running"));
}
