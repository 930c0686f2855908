// Select item for debugging: the generator's audit file imported into a
// project, its catalog in the data folder, the dialog driven while modal.
#include "support.h"
#include "common/event_wait.h"
#include "domain/case_helpers.h"
#include "ide/search_index.h"
#include "ide/select_item_window.h"
#include "project/audit_fixture.h"
#include "project/project.h"
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <functional>
#include <cstdio>

namespace {

const QUuid pumpId(QStringLiteral("{AAAAAAAA-0000-0000-0000-000000000003}"));

struct SelectItem : ::testing::Test {
    DownloadedAuditFile downloaded;
    TProject project;
    TFormSelectItem dialog;

    void SetUp() override
    {
        projectui::SetMessageHandler([](const QString&) {});
        project.ImportFromFile(downloaded.file, QString());
        // The catalog as the download extracts it.
        const QDir catalog(DownloadedAuditFile::generated() + QStringLiteral("/standard/catalog"));
        const QString csv = casehelpers::GetCsvFolder();
        for (const QString& name : catalog.entryList(QDir::Files)) {
            QFile::remove(csv + u'/' + name);
            ASSERT_TRUE(QFile::copy(catalog.filePath(name), csv + u'/' + name));
        }
        dialog.project = &project;
    }
    void TearDown() override { projectui::SetMessageHandler(nullptr); }

    static void append(const QString& file, const QByteArray& lines)
    {
        QFile f(casehelpers::GetCsvFolder() + u'/' + file);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(lines);
    }

    // Presents the dialog, runs the user's moves and closes it with Ok (or
    // cancel).
    int present(const std::function<void()>& moves, bool ok = true)
    {
        QTimer::singleShot(0, [&] {
            moves();
            // (The moves may have closed it.)
            if (dialog.isVisible())
                QTest::mouseClick(ok ? dialog.Button1 : dialog.Button2, Qt::LeftButton);
        });
        return dialog.Present();
    }

    void openPage(int page)
    {
        QTabBar* tabs = dialog.PageControl1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
        ASSERT_EQ(dialog.PageControl1->currentIndex(), page);
    }

    QStringList visibleCatalog() const
    {
        QStringList captions;
        const QAbstractItemModel* m = dialog.slFromCatalog->model();
        for (int r = 0; r < m->rowCount(); ++r)
            captions << m->index(r, 0).data().toString().section(u'\n', 0, 0);
        return captions;
    }

    void clickCatalog(const QString& caption)
    {
        const QAbstractItemModel* m = dialog.slFromCatalog->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data().toString().startsWith(caption + u'\n'))
                return tooltest::ClickIndex(dialog.slFromCatalog, m->index(r, 0));
        FAIL() << "no catalog entry " << caption.toStdString();
    }
};

const QString cooler = QStringLiteral("Walk-in Cooler \"Polar\", 2000 BTU");
const QString tower = QStringLiteral("Cooling Tower CT-5");
const QString circulator = QStringLiteral("Circulator \"Eco\" Pump");
const QString window = QStringLiteral("Triple Glazed Window");

} // namespace

TEST(SearchIndex, LinesSplitIntoFields)
{
    struct Case {
        QString line;
        QStringList fields;
    };
    const Case cases[] = {
        {QString(), {}},
        {QStringLiteral("a,b"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral(" a b ,\"c,d\""), {QStringLiteral(" a b "), QStringLiteral("c,d")}},
        {QStringLiteral("\"say \"\"hi\"\"\",x,"), {QStringLiteral("say \"hi\""), QStringLiteral("x"), QString()}},
        {QStringLiteral(",,\"\""), {QString(), QString(), QString()}},
        {QStringLiteral("\"open,end"), {QStringLiteral("open,end")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ide::SplitSearchIndexLine(c.line), c.fields) << c.line.toStdString();
}

// Every field in every form the split rules allow reads as the line's
// fields split one by one (SplitSearchIndexLine) say: quoted or not, ids in
// the usual form or any other, markers whole or cut, more fields than five.
TEST(SearchIndex, EntriesReadAsTheirLinesSplit)
{
    const QStringList lines = {
        QStringLiteral("Plain,Pump,{CCCCCCCC-0000-0000-0000-00000000000A},1,Plain caption"),
        QStringLiteral("\"Quoted, \"\"text\"\"\",\"Pu,mp\",\"{CCCCCCCC-0000-0000-0000-00000000000B}\",\"1\",\"Cap, tion\""),
        QStringLiteral("Lower id,Pump,{cccccccc-0000-0000-0000-00000000000c},1,x"),
        QStringLiteral("Bare id,Pump,CCCCCCCC-0000-0000-0000-00000000000D,1,x"),
        QStringLiteral("Zero id,Pump,{00000000-0000-0000-0000-000000000000},1,x"),
        QStringLiteral("No id,Pump,not an id,1,x"),
        QStringLiteral("Short id,Pump,{CCCCCCCC-0000-0000-0000-00000000000},1,x"),
        QStringLiteral("Markers >><<in>><< and >>cut<< >>< >,Pump,{CCCCCCCC-0000-0000-0000-00000000000E},1,>><<"),
        QStringLiteral("Six fields,Pump,{CCCCCCCC-0000-0000-0000-00000000000F},1,caption,\"more, fields\""),
        QStringLiteral(",,,,"),
        QStringLiteral("Text after quote,\"Pu\"mp,\"{CCCCCCCC-0000-0000-0000-\"000000000010},1,x"),
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("searchIndex.csv"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(lines.join(QStringLiteral("\r\n")).toUtf8());
    f.close();
    const std::vector<TBOSearchItem> items = ide::ReadSearchIndex(path);
    ASSERT_EQ(items.size(), size_t(lines.size()));
    const auto markers = [](QString text) { return text.replace(QStringLiteral(">><<"), QStringLiteral("\"")); };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList fields = ide::SplitSearchIndexLine(lines[i]);
        EXPECT_EQ(items[size_t(i)].searchstring, markers(fields[0])) << i;
        EXPECT_EQ(items[size_t(i)].classIdentifier, fields[1]) << i;
        EXPECT_EQ(items[size_t(i)].itemId, fields[2]) << i;
        EXPECT_EQ(items[size_t(i)].objectCaption, markers(fields[4])) << i;
    }
}

// The file as it comes: UTF-8 with or without a byte-order mark, UTF-16
// with one, and a file longer than what is read at a time, whose lines and
// characters of several bytes run across those reads.
TEST(SearchIndex, FilesOfEveryEncodingAndSizeReadWhole)
{
    QStringList lines;
    for (int i = 0; i < 30000; ++i)
        lines << QStringLiteral("Kühlraum %1 \u20ac \U0001F9CA,Kälte,{CCCCCCCC-0000-0000-0000-%2},1,Zelle ä%1")
                     .arg(i)
                     .arg(i, 12, 10, QLatin1Char('0'));
    const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\n");
    const struct {
        const char* what;
        QByteArray bytes;
    } files[] = {
        {"UTF-8", text.toUtf8()},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + text.toUtf8()},
        {"UTF-16 with a mark",
         QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)},
    };
    QTemporaryDir dir;
    for (const auto& file : files) {
        SCOPED_TRACE(file.what);
        ASSERT_GT(file.bytes.size(), 2 << 20);   // several reads
        const QString path = dir.filePath(QStringLiteral("searchIndex.csv"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(file.bytes);
        f.close();
        const std::vector<TBOSearchItem> items = ide::ReadSearchIndex(path);
        ASSERT_EQ(items.size(), size_t(lines.size()));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QStringList fields = ide::SplitSearchIndexLine(lines[i]);
            ASSERT_EQ(items[size_t(i)].searchstring, fields[0]) << i;
            ASSERT_EQ(items[size_t(i)].classIdentifier, fields[1]) << i;
            ASSERT_EQ(items[size_t(i)].itemId, fields[2]) << i;
            ASSERT_EQ(items[size_t(i)].objectCaption, fields[4]) << i;
        }
    }
}

// The search compares the search text and the typed text upper-cased, each
// code unit on its own: a letter in either case, accented or not, ASCII or
// not, matches its capital; a letter whose capital is an ASCII one (dotless
// i, long s) matches that; nothing is matched through a capital of two
// letters.
TEST(SearchIndex, TheSearchComparesCodeUnitsUpperCased)
{
    const QStringList captions = {
        QStringLiteral("Kühlraum Nord"), QStringLiteral("KÜHLRAUM SÜD"), QStringLiteral("Işık Lamba"),
        QStringLiteral("Maſs 5"),        QStringLiteral("Straße 12"),    QStringLiteral("Σ-Pump Ωmega"),
        QStringLiteral("Plain pump"),    QStringLiteral("Zone 7"),       QStringLiteral("Heizkessel"),
    };
    QByteArray text;
    for (const QString& caption : captions)
        text += caption.toUtf8() + ",Class,{CCCCCCCC-0000-0000-0000-000000000001},1,x\r\n";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("searchIndex.csv"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    ide::SearchIndex index;
    index.read(path);
    ASSERT_EQ(index.size(), size_t(captions.size()));
    std::vector<uint32_t> all(index.size());
    for (uint32_t i = 0; i < all.size(); ++i)
        all[i] = i;
    const struct {
        QString typed;
        QStringList found;
    } cases[] = {
        {QStringLiteral("kühl"), {captions[0], captions[1]}},
        {QStringLiteral("KÜHLRAUM s"), {captions[1]}},
        {QStringLiteral("ışık"), {captions[2]}},
        {QStringLiteral("IŞIK"), {captions[2]}},
        {QStringLiteral("isik"), {}},
        {QStringLiteral("mass"), {captions[3]}},
        {QStringLiteral("s 5"), {captions[3]}},
        {QStringLiteral("STRASSE"), {}},
        {QStringLiteral("straße"), {captions[4]}},
        {QStringLiteral("σ-p"), {captions[5]}},
        {QStringLiteral("ωMEGA"), {captions[5]}},
        {QStringLiteral("p"), {captions[5], captions[6]}},
        {QStringLiteral(" 1"), {captions[4]}},
        {QStringLiteral("pump omega"), {}},
        // The last letter of the alphabet, typed either way, first or later.
        {QStringLiteral("z"), {captions[7], captions[8]}},
        {QStringLiteral("Z"), {captions[7], captions[8]}},
        {QStringLiteral("zONE"), {captions[7]}},
        {QStringLiteral("EIZ"), {captions[8]}},
    };
    for (const auto& c : cases) {
        QStringList found;
        for (const uint32_t i : index.containing(all, c.typed))
            found << index.searchString(i).toString();
        EXPECT_EQ(found, c.found) << c.typed.toStdString();
    }
}

TEST_F(SelectItem, TheIndexIsReadWithItsQuotesAndMarkers)
{
    append(QStringLiteral("searchIndex.csv"), "too,short,line,4\r\n\r\n");
    const std::vector<TBOSearchItem> items = ide::ReadSearchIndex(casehelpers::GetSearchIndexFilePath());
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].searchstring, cooler);
    EXPECT_EQ(items[0].objectCaption, cooler);
    EXPECT_EQ(items[0].classIdentifier, QStringLiteral("Ductless"));
    EXPECT_EQ(items[0].itemId, QStringLiteral("{CCCCCCCC-0000-0000-0000-000000000001}"));
    EXPECT_EQ(items[2].searchstring, circulator);
    EXPECT_TRUE(ide::ReadSearchIndex(casehelpers::GetCsvFolder() + QStringLiteral("/missing.csv")).empty());
}

// The index is read at an opening only when its file has changed since
// the last read: another size, another modification time, another file put
// in its place (as a synchronisation swaps the catalog in), or none. Each
// step changes the file and opens the dialog again.
TEST_F(SelectItem, TheIndexIsReadAgainOnlyWhenItsFileChanged)
{
    const QString path = casehelpers::GetSearchIndexFilePath();
    const QDateTime noon = QDateTime::fromSecsSinceEpoch(1700000000);
    // Writes the file in place and gives it that modification time.
    const auto write = [&](const QString& file, const QStringList& captions, const QDateTime& time) {
        QByteArray text;
        for (const QString& caption : captions)
            text += caption.toUtf8() + ",Ductless,{CCCCCCCC-0000-0000-0000-000000000001},1," + caption.toUtf8() + "\r\n";
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        ASSERT_TRUE(f.flush());
        ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
    };
    const QString aside = path + QStringLiteral(".new");
    const struct {
        const char* change;
        std::function<void()> apply;
        QStringList shown;
    } steps[] = {
        {"first opening", [&] { write(path, {"Alpha"}, noon); }, {"Alpha"}},
        // Bytes changed behind the stamp's back: the entries read before stay.
        {"same size and time", [&] { write(path, {"Gamma"}, noon); }, {"Alpha"}},
        {"another time", [&] { write(path, {"Delta"}, noon.addSecs(1)); }, {"Delta"}},
        {"another size", [&] { write(path, {"Delta", "Omega"}, noon.addSecs(1)); }, {"Delta", "Omega"}},
        {"another file in its place",
         [&] {
             write(aside, {"Sigma", "Kappa"}, noon.addSecs(1));
             ASSERT_EQ(::rename(QFile::encodeName(aside).constData(), QFile::encodeName(path).constData()), 0);
         },
         {"Sigma", "Kappa"}},
        {"no file", [&] { ASSERT_TRUE(QFile::remove(path)); }, {}},
        {"a file again", [&] { write(path, {"Alpha"}, noon); }, {"Alpha"}},
    };
    for (const auto& step : steps) {
        step.apply();
        QStringList shown;
        present([&] { shown = visibleCatalog(); }, false);
        EXPECT_EQ(shown, step.shown) << step.change;
    }
}

TEST_F(SelectItem, CatalogSearchFilterAndChoice)
{
    // A catalog line that does not read, and a class that is no bare file
    // name (it would name the pump catalog from another folder).
    append(QStringLiteral("searchIndex.csv"),
           "Broken Window,Window,{CCCCCCCC-0000-0000-0000-000000000009},1,Broken Window\r\n"
           "Sneaky Pump,../CSV/Pump,{CCCCCCCC-0000-0000-0000-000000000002},1,Sneaky Pump\r\n");
    append(QStringLiteral("Window.csv"), "{CCCCCCCC-0000-0000-0000-000000000009},Window,x,x,x,\"{\"$typename\":\r\n");
    QString message;
    const int result = present([&] {
        openPage(1);
        const QStringList all = {cooler, tower, circulator, window, QStringLiteral("Broken Window"),
                                 QStringLiteral("Sneaky Pump")};
        EXPECT_EQ(visibleCatalog(), all);
        QTest::keyClicks(dialog.edtSearchText, QStringLiteral("cool"));
        EXPECT_EQ(visibleCatalog(), QStringList({cooler, tower}));
        // Choosing a class shows all its entries until the search text changes.
        tooltest::ChooseInCombo(dialog.cbCatalogClassIdentifier, QStringLiteral("pump"));
        EXPECT_EQ(visibleCatalog(), QStringList({tower, circulator}));
        QTest::keyClick(dialog.edtSearchText, Qt::Key_Backspace);
        EXPECT_EQ(visibleCatalog(), QStringList({tower}));
        // The index spells the class with a capital, the registry key is lower-case.
        tooltest::ChooseInCombo(dialog.cbCatalogClassIdentifier, QStringLiteral("ductless"));
        EXPECT_EQ(visibleCatalog(), QStringList({cooler}));
        QTest::mouseClick(dialog.btnClearClassIdentifier, Qt::LeftButton);
        EXPECT_EQ(dialog.cbCatalogClassIdentifier->currentIndex(), -1);
        EXPECT_EQ(visibleCatalog(), all);

        clickCatalog(tower);
        const QMap<QString, QString> preview = tooltest::GridRows(dialog.vleDetails);
        EXPECT_EQ(preview.value(QStringLiteral("Internal.Name")), tower);
        EXPECT_EQ(preview.value(QStringLiteral("Flow")), QStringLiteral("7.5"));
        EXPECT_EQ(preview.value(QStringLiteral("Variable Speed")), QStringLiteral("True"));
        EXPECT_EQ(tooltest::GridKeys(dialog.vleDetails).first(), QStringLiteral("Existing.IsDefined"));

        tooltest::AnswerNextMessageBox(QMessageBox::Ok, &message);
        clickCatalog(QStringLiteral("Broken Window"));
        clickCatalog(QStringLiteral("Sneaky Pump"));
        EXPECT_EQ(tooltest::GridRows(dialog.vleDetails), preview);
    });
    EXPECT_EQ(message, QStringLiteral("The catalog item could not be read."));
    ASSERT_EQ(result, QDialog::Accepted);
    ASSERT_EQ(dialog.selectedItem, &project.areaItemTempData);
    EXPECT_EQ((*dialog.selectedItem->find(QStringLiteral("Internal.Name")))->valueString, tower);
    ASSERT_EQ(dialog.selectedExistingItem, &project.existingAreaItemTempData);
    EXPECT_EQ((*dialog.selectedExistingItem->find(QStringLiteral("Existing.Flow")))->valueDouble, 7.5);
}

TEST_F(SelectItem, AClassSpelledOtherwiseThanItsCatalogFileStillFindsIt)
{
    // The catalog file is "Ductless.csv"; the index names the class in capitals.
    append(QStringLiteral("searchIndex.csv"),
           "Cooler in capitals,DUCTLESS,{CCCCCCCC-0000-0000-0000-000000000001},1,Cooler in capitals\r\n");
    ASSERT_FALSE(QFileInfo::exists(casehelpers::GetCsvFolder() + QStringLiteral("/DUCTLESS.csv")));
    const int result = present([&] {
        openPage(1);
        clickCatalog(QStringLiteral("Cooler in capitals"));
    });
    ASSERT_EQ(result, QDialog::Accepted);
    ASSERT_EQ(dialog.selectedItem, &project.areaItemTempData);
    EXPECT_EQ((*dialog.selectedItem->find(QStringLiteral("Internal.Name")))->valueString, cooler);
}

TEST_F(SelectItem, ProjectItemsNewItemsAndAClearedSelection)
{
    const int result = present([&] {
        EXPECT_EQ(dialog.PageControl1->currentIndex(), 2);  // the first showing
        EXPECT_EQ(dialog.cbNewFromClassIdentifier->currentIndex(), -1);
        QTest::mouseClick(dialog.btnNewFromClassIdentifier, Qt::LeftButton);  // no class: nothing
        EXPECT_EQ(dialog.vleDetails->rowCount(), 0);
        EXPECT_EQ(dialog.selectedItem, nullptr);

        tooltest::ChooseInCombo(dialog.cbNewFromClassIdentifier, QStringLiteral("ductless"));
        QTest::mouseClick(dialog.btnNewFromClassIdentifier, Qt::LeftButton);
        const QMap<QString, QString> preview = tooltest::GridRows(dialog.vleDetails);
        EXPECT_EQ(preview.value(QStringLiteral("Internal.Name")), QStringLiteral("New ductless"));
        EXPECT_EQ(preview.value(QStringLiteral("Internal.ClassIdentifier")), QStringLiteral("ductless"));
        EXPECT_EQ(preview.value(QStringLiteral("Existing.IsDefined")), QStringLiteral("True"));
        for (const char* mapped : {"Ductless Type", "Cost", "Units", "Has Remote", "Installed", "Rated Capacity"})
            EXPECT_TRUE(preview.contains(QString::fromLatin1(mapped))) << mapped;
        EXPECT_EQ(preview.value(QStringLiteral("Ductless Type")), QString());

        openPage(0);
        QStringList names;
        for (int i = 0; i < dialog.lbProjectItems->count(); ++i)
            names << dialog.lbProjectItems->item(i)->text();
        // The item of a class without a mapping has no name.
        EXPECT_EQ(names, QStringList({QString(), QStringLiteral("Fenster"), QStringLiteral("Heizungspumpe"),
                                      QStringLiteral("Klima Süd")}));
        QListWidgetItem* pump = dialog.lbProjectItems->item(2);
        QTest::mouseClick(dialog.lbProjectItems->viewport(), Qt::LeftButton, {},
                          dialog.lbProjectItems->visualItemRect(pump).center());
        EXPECT_EQ(tooltest::GridRows(dialog.vleDetails).value(QStringLiteral("Internal.Name")),
                  QStringLiteral("Heizungspumpe"));
    });
    ASSERT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.selectedItem, project.areaItemsData.find(pumpId));
    EXPECT_EQ(dialog.selectedExistingItem, project.existingAreaItemsData.find(pumpId));
    // "New" filled the scratch maps, the flag only in the item's own map.
    EXPECT_TRUE(project.areaItemTempData.contains(QStringLiteral("Existing.IsDefined")));
    EXPECT_TRUE(project.existingAreaItemTempData.contains(QStringLiteral("Existing.Internal.Name")));

    // The next showing starts without a selection (the maps may have been
    // replaced meanwhile); the page stays.
    const int cancelled = present(
        [&] {
            EXPECT_EQ(dialog.PageControl1->currentIndex(), 0);
            EXPECT_EQ(dialog.vleDetails->rowCount(), 0);
        },
        false);
    EXPECT_EQ(cancelled, QDialog::Rejected);
    EXPECT_EQ(dialog.selectedItem, nullptr);
    EXPECT_EQ(dialog.selectedExistingItem, nullptr);
}

// The preview's value column takes the width the key column leaves, with
// no scroll bar to reach it, at the window's first size and when it is
// narrowed, widened and narrowed again.
TEST_F(SelectItem, ThePreviewFitsTheWindowsWidth)
{
    present([&] {
        tooltest::ChooseInCombo(dialog.cbNewFromClassIdentifier, QStringLiteral("ductless"));
        QTest::mouseClick(dialog.btnNewFromClassIdentifier, Qt::LeftButton);
        QTableWidget* grid = dialog.vleDetails;
        ASSERT_GT(grid->rowCount(), 0);
        QHeaderView* header = grid->horizontalHeader();
        for (const int width : {0, 480, 900, 480}) {
            SCOPED_TRACE(width);
            if (width)
                dialog.resize(width, dialog.height());
            ASSERT_TRUE(waitFor([&] {
                return header->sectionSize(0) + header->sectionSize(1) == grid->viewport()->width();
            })) << header->sectionSize(0) << " + " << header->sectionSize(1) << " in " << grid->viewport()->width();
            EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
        }
    });
}

// A large catalog: the list follows the search text without rebuilding
// its entries, and a burst of keystrokes (each key in before the list was
// filtered) is filtered once, when the events at hand are handled.
TEST_F(SelectItem, ABurstOfKeysOverALargeCatalogIsFilteredOnce)
{
    QByteArray lines;
    const int entries = 30000;
    for (int i = 0; i < entries; ++i)
        lines += (i % 3 ? "Walk-in Cooler " : "Cooling Tower ") + QByteArray::number(i) + ",Ductless,{CCCCCCCC-0000-0000-0000-"
                 + QByteArray::number(100000000000LL + i) + "},1,Caption\r\n";
    QFile index(casehelpers::GetSearchIndexFilePath());
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write(lines);
    index.close();

    present([&] {
        openPage(1);
        QAbstractItemModel* m = dialog.slFromCatalog->model();
        ASSERT_EQ(m->rowCount(), entries);
        int filtered = 0;
        QObject::connect(m, &QAbstractItemModel::modelReset, [&] { ++filtered; });
        // "cooler 1" without regard to case: the coolers 1, 10-19, 100-199, ...
        int coolers = 0;
        for (int i = 0; i < entries; ++i)
            coolers += i % 3 && QByteArray::number(i).startsWith('1');
        QTest::keyClicks(dialog.edtSearchText, QStringLiteral("COOLER 1"));
        EXPECT_EQ(filtered, 0);
        ASSERT_TRUE(waitFor([&] { return m->rowCount() == coolers; }, 10000)) << m->rowCount();
        EXPECT_EQ(filtered, 1);
        for (const QString& caption : visibleCatalog())
            ASSERT_TRUE(caption.startsWith(QStringLiteral("Walk-in Cooler 1"))) << caption.toStdString();
        // A key more narrows what is shown; a key less searches the whole class again.
        QTest::keyClick(dialog.edtSearchText, Qt::Key_0);
        ASSERT_TRUE(waitFor([&] { return !visibleCatalog().contains(QStringLiteral("Walk-in Cooler 1")); }, 10000));
        EXPECT_TRUE(visibleCatalog().contains(QStringLiteral("Walk-in Cooler 10")));
        QTest::keyClick(dialog.edtSearchText, Qt::Key_Backspace);
        QTest::keyClick(dialog.edtSearchText, Qt::Key_Backspace);
        QTest::keyClick(dialog.edtSearchText, Qt::Key_Backspace);
        ASSERT_TRUE(waitFor([&] { return m->rowCount() == entries * 2 / 3; }, 10000)) << m->rowCount();
        // The item of an entry is the one of its line.
        const QModelIndex last = m->index(m->rowCount() - 1, 0);
        EXPECT_EQ(last.data().toString(), QStringLiteral("Walk-in Cooler %1\nDuctless").arg(entries - 1));
        // An entry's whole search text keeps that entry.
        dialog.edtSearchText->selectAll();
        QTest::keyClicks(dialog.edtSearchText, QStringLiteral("walk-in cooler %1").arg(entries - 1));
        ASSERT_TRUE(waitFor([&] { return m->rowCount() <= 1; }, 10000)) << m->rowCount();
        EXPECT_EQ(visibleCatalog(), QStringList{QStringLiteral("Walk-in Cooler %1").arg(entries - 1)});
    }, false);
    const std::vector<TBOSearchItem> items = ide::ReadSearchIndex(casehelpers::GetSearchIndexFilePath());
    ASSERT_EQ(items.size(), size_t(entries));
    EXPECT_EQ(items[7].itemId, QStringLiteral("{CCCCCCCC-0000-0000-0000-100000000007}"));
    EXPECT_EQ(items[7].objectCaption, QStringLiteral("Caption"));
}

// Deleting characters of the search text brings back the entries the
// shorter text matches; an entry's whole search text keeps that entry.
TEST_F(SelectItem, TheCatalogFollowsEachChangeOfTheSearchText)
{
    const QStringList all = {cooler, tower, circulator, window};
    const struct {
        const char* what;
        QString typed;   // typed after the backspaces
        int backspaces;
        QStringList shown;
    } steps[] = {
        {"cool", QStringLiteral("cool"), 0, {cooler, tower}},
        {"cooler", QStringLiteral("er"), 0, {cooler}},
        {"coole", QString(), 1, {cooler}},
        {"coo", QString(), 2, {cooler, tower}},
        {"nothing", QString(), 3, all},
        {"a whole search text", circulator, 0, {circulator}},
        {"less its first letter", QString(), 0, {circulator}},
        {"another whole search text", cooler, circulator.size(), {cooler}},
        {"in capitals", cooler.toUpper(), cooler.size(), {cooler}},
        {"one letter more", cooler + u'!', cooler.size(), {}},
    };
    present(
        [&] {
            openPage(1);
            ASSERT_EQ(visibleCatalog(), all);
            dialog.edtSearchText->setFocus(Qt::TabFocusReason);
            for (const auto& step : steps) {
                SCOPED_TRACE(step.what);
                if (QLatin1String(step.what) == QLatin1String("less its first letter")) {
                    QTest::keyClick(dialog.edtSearchText, Qt::Key_Home);
                    QTest::keyClick(dialog.edtSearchText, Qt::Key_Delete);
                    QTest::keyClick(dialog.edtSearchText, Qt::Key_End);
                }
                for (int i = 0; i < step.backspaces; ++i)
                    QTest::keyClick(dialog.edtSearchText, Qt::Key_Backspace);
                QTest::keyClicks(dialog.edtSearchText, step.typed);
                EXPECT_EQ(visibleCatalog(), step.shown) << dialog.edtSearchText->text().toStdString();
            }
        },
        false);
}

// A window that reads the catalog creates nothing in the data folder: with
// no catalog downloaded yet, opening Select Item, searching the catalog page
// by keys and leaving with Escape leave the data folder as it was (no
// empty CSV folder, which could land in the middle of a catalog download's
// swap of that folder).
TEST_F(SelectItem, ReadingTheCatalogCreatesNothingInTheDataFolder)
{
    const QString data = casehelpers::GetWorkingFolder();
    ASSERT_TRUE(QDir(data + QStringLiteral("/CSV")).removeRecursively());
    auto listing = [&] {
        QStringList names;
        QDirIterator it(data, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            names << it.next();
        names.sort();
        return names;
    };
    const QStringList before = listing();
    bool shown = false;
    QTimer::singleShot(0, [&] {
        shown = dialog.isVisible();
        dialog.activateWindow();
        QApplication::setActiveWindow(&dialog);
        for (int i = 0; i < 3 && dialog.PageControl1->currentIndex() != 1; ++i)
            QTest::keyClick(dialog.PageControl1->tabBar(), Qt::Key_Tab, Qt::ControlModifier);
        dialog.edtSearchText->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("cool"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.Present(), QDialog::Rejected);
    EXPECT_TRUE(shown);
    EXPECT_EQ(dialog.PageControl1->currentIndex(), 1);
    EXPECT_TRUE(visibleCatalog().isEmpty());
    EXPECT_EQ(listing(), before);
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/CSV")));
}

// The dialog opens with the keyboard where one types first on the open
// page: the project's list, the catalog's search text, the class to make
// a new item of.
TEST_F(SelectItem, TheKeyboardStartsOnTheOpenPagesFirstControl)
{
    const struct {
        int page;
        QWidget* first;
    } cases[] = {
        {0, dialog.lbProjectItems},
        {1, dialog.edtSearchText},
        {2, dialog.cbNewFromClassIdentifier},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        dialog.PageControl1->setCurrentIndex(c.page);
        QWidget* focus = nullptr;
        QString searchText;
        present(
            [&] {
                dialog.activateWindow();
                QApplication::setActiveWindow(&dialog);
                focus = QApplication::focusWidget();
                if (c.page == 1) {
                    QTest::keyClicks(focus, QStringLiteral("cool"));
                    searchText = dialog.edtSearchText->text();
                    QTest::keyClick(focus, Qt::Key_Escape);
                }
            },
            false);
        EXPECT_EQ(focus, c.first) << (focus ? focus->metaObject()->className() : "no focus");
        if (c.page == 1) {
            EXPECT_EQ(searchText, QStringLiteral("cool"));
        }
    }
}

// Ctrl+Tab and Ctrl+Shift+Tab turn the pages from the first control of
// each, the class combo boxes too, and the keyboard lands on the first
// control of the page turned to.
TEST_F(SelectItem, CtrlTabTurnsThePagesFromEveryPage)
{
    QWidget* const first[] = {dialog.lbProjectItems, dialog.edtSearchText, dialog.cbNewFromClassIdentifier};
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int step;
    } cases[] = {
        {Qt::Key_Tab, Qt::ControlModifier, 1},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 2},
    };
    present(
        [&] {
            dialog.activateWindow();
            QApplication::setActiveWindow(&dialog);
            for (const auto& c : cases)
                for (int page = 0; page < 3; ++page) {
                    SCOPED_TRACE(testing::Message() << "page " << page << " step " << c.step);
                    dialog.PageControl1->setCurrentIndex(page);
                    // The catalog page's class box, which holds no search text.
                    QWidget* from = page == 1 ? static_cast<QWidget*>(dialog.cbCatalogClassIdentifier) : first[page];
                    from->setFocus();
                    ASSERT_EQ(QApplication::focusWidget(), from);
                    QTest::keyClick(from, c.key, c.mods);
                    const int next = (page + c.step) % 3;
                    EXPECT_EQ(dialog.PageControl1->currentIndex(), next);
                    EXPECT_EQ(QApplication::focusWidget(), first[next]);
                }
        },
        false);
}

// The catalog list follows the keyboard: the arrows move the choice and
// the preview (Tab into the list chooses nothing), and Return or Ok takes
// the highlighted entry, also after a click on another one.
TEST_F(SelectItem, TheCatalogListFollowsTheKeyboard)
{
    const struct {
        const char* what;
        std::function<void(SelectItem&)> moves;
        QString chosen;
    } cases[] = {
        {"keys only",
         [](SelectItem& t) {
             // The dialog has the keyboard, as it has for a user.
             t.dialog.activateWindow();
             QApplication::setActiveWindow(&t.dialog);
             t.dialog.edtSearchText->setFocus(Qt::TabFocusReason);
             // Into the list: nothing is chosen until an arrow moves.
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
             ASSERT_EQ(QApplication::focusWidget(), t.dialog.slFromCatalog);
             EXPECT_TRUE(tooltest::GridRows(t.dialog.vleDetails).isEmpty());
             EXPECT_EQ(t.dialog.selectedItem, nullptr);
             for (Qt::Key k : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up})
                 QTest::keyClick(QApplication::focusWidget(), k);
             EXPECT_EQ(tooltest::GridRows(t.dialog.vleDetails).value(QStringLiteral("Internal.Name")), tower);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
             EXPECT_FALSE(t.dialog.isVisible());
         },
         tower},
        {"a click, then the arrows",
         [](SelectItem& t) {
             t.clickCatalog(window);
             EXPECT_EQ(tooltest::GridRows(t.dialog.vleDetails).value(QStringLiteral("Internal.Name")), window);
             QTest::keyClick(t.dialog.slFromCatalog, Qt::Key_Up);
             QTest::keyClick(t.dialog.slFromCatalog, Qt::Key_Up);
             EXPECT_EQ(tooltest::GridRows(t.dialog.vleDetails).value(QStringLiteral("Internal.Name")), tower);
         },
         tower},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int result = present([&] {
            openPage(1);
            c.moves(*this);
        });
        ASSERT_EQ(result, QDialog::Accepted);
        ASSERT_EQ(dialog.selectedItem, &project.areaItemTempData);
        EXPECT_EQ((*dialog.selectedItem->find(QStringLiteral("Internal.Name")))->valueString, c.chosen);
    }
}

// An arrow key that cannot move from the entry the focus came to (the only
// entry a search leaves, the first entry for Up) chooses that entry, as an
// arrow that moves chooses the entry it moves to; Return then takes it.
TEST_F(SelectItem, AnArrowThatCannotMoveChoosesTheCurrentEntry)
{
    const struct {
        const char* what;
        QString search;
        Qt::Key key;
    } cases[] = {
        {"the only entry a search leaves", tower, Qt::Key_Down},
        {"the first entry", QString(), Qt::Key_Up},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString current;
        ASSERT_EQ(present([&] {
                      openPage(1);
                      dialog.activateWindow();
                      QApplication::setActiveWindow(&dialog);
                      dialog.edtSearchText->setFocus(Qt::TabFocusReason);
                      dialog.edtSearchText->clear();
                      QTest::keyClicks(dialog.edtSearchText, c.search);
                      if (!c.search.isEmpty()) {
                          ASSERT_EQ(dialog.slFromCatalog->model()->rowCount(), 1);
                      }
                      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                      ASSERT_EQ(QApplication::focusWidget(), dialog.slFromCatalog);
                      current = dialog.slFromCatalog->currentIndex().data().toString().section(u'\n', 0, 0);
                      ASSERT_FALSE(current.isEmpty());
                      ASSERT_EQ(dialog.selectedItem, nullptr);
                      QTest::keyClick(dialog.slFromCatalog, c.key);
                      EXPECT_EQ(tooltest::GridRows(dialog.vleDetails).value(QStringLiteral("Internal.Name")), current);
                      QTest::keyClick(dialog.slFromCatalog, Qt::Key_Return);
                  }),
                  QDialog::Accepted);
        ASSERT_EQ(dialog.selectedItem, &project.areaItemTempData);
        EXPECT_EQ((*dialog.selectedItem->find(QStringLiteral("Internal.Name")))->valueString, current);
    }
}

// A list chooses only when the user moves in it: neither Tab into it nor
// the focus it gets back when the dialog opens again after a choice made
// with Return chooses an entry, so Return then keeps the earlier choice
// (Ok without a selection changes nothing).
TEST_F(SelectItem, TheFocusComingIntoAListChoosesNothing)
{
    const struct {
        const char* what;
        int page;
        QAbstractItemView* list;
        QWidget* before;  // Tab from here goes into the list
        QString second;   // the list's second entry
    } cases[] = {
        {"project items", 0, dialog.lbProjectItems, dialog.PageControl1->tabBar(), QString()},
        {"catalog", 1, dialog.slFromCatalog, dialog.edtSearchText, tower},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto chosenName = [&] {
            return dialog.selectedItem ? (*dialog.selectedItem->find(QStringLiteral("Internal.Name")))->valueString
                                       : QString();
        };
        QString chosen;
        ASSERT_EQ(present([&] {
                      openPage(c.page);
                      dialog.activateWindow();
                      QApplication::setActiveWindow(&dialog);
                      c.before->setFocus(Qt::TabFocusReason);
                      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                      ASSERT_EQ(QApplication::focusWidget(), c.list);
                      EXPECT_TRUE(tooltest::GridRows(dialog.vleDetails).isEmpty());
                      EXPECT_EQ(dialog.selectedItem, nullptr);
                      QTest::keyClick(c.list, Qt::Key_Down);
                      chosen = chosenName();
                      EXPECT_FALSE(chosen.isEmpty());
                      EXPECT_EQ(tooltest::GridRows(dialog.vleDetails).value(QStringLiteral("Internal.Name")), chosen);
                      QTest::keyClick(c.list, Qt::Key_Return);
                  }),
                  QDialog::Accepted);
        EXPECT_EQ(chosenName(), chosen);
        if (!c.second.isEmpty()) {
            EXPECT_EQ(chosen, c.second);
        }
        // Opened again: the list gets the focus back, as the window system
        // gives it to the dialog's last focused control, and nothing is
        // chosen.
        ASSERT_EQ(present([&] {
                      dialog.activateWindow();
                      QApplication::setActiveWindow(&dialog);
                      c.list->setFocus(Qt::ActiveWindowFocusReason);
                      EXPECT_TRUE(tooltest::GridRows(dialog.vleDetails).isEmpty());
                      QTest::keyClick(c.list, Qt::Key_Return);
                  }),
                  QDialog::Accepted);
        EXPECT_EQ(dialog.selectedItem, nullptr);
    }
}
