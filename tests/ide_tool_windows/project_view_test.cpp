// The project data view on the generator's audit file imported into a
// project.
#include "support.h"
#include "common/event_wait.h"
#include "ide/project_view_window.h"
#include "project/audit_fixture.h"
#include "project/project.h"
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QtTest/QTest>
#include <QTableWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Without a parent it reads the top level, otherwise the direct children only. The order is the
// one shown, so it can check sorting.
QStringList texts(const QTreeWidget* tree, QTreeWidgetItem* parent = nullptr)
{
    QStringList out;
    const int n = parent ? parent->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < n; ++i)
        out << (parent ? parent->child(i) : tree->topLevelItem(i))->text(0);
    return out;
}

// Searches all levels and returns the first exact match, or null when there is none. A caption
// used in these tests should therefore occur once in the tree.
QTreeWidgetItem* node(QTreeWidget* tree, const QString& text)
{
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

// The order of the members matters: the file is there before the import, and the view, which holds
// a plain pointer to the project, is destroyed before it.
struct ProjectView : ::testing::Test {
    DownloadedAuditFile downloaded;
    TProject project;
    TFormProjectView view;

    void SetUp() override
    {
        // Replaces the message handler before the import, so that messages do not hold up the
        // test. The handler outlives the fixture, so TearDown sets it back to null.
        projectui::SetMessageHandler([](const QString&) {});
        project.ImportFromFile(downloaded.file, QString());
        // Added by hand to have a property name with an apostrophe, which the copied call has to
        // double.
        auto quoted = std::make_shared<TResult>();
        quoted->dataType = rdtString;
        quoted->valueString = QStringLiteral("Irish");
        project.defaultFileData.add(QStringLiteral("Client.O'Brien"), quoted);
        // The project has to be set first, as Present builds the tree from it.
        view.project = &project;
        view.Present();
    }
    void TearDown() override { projectui::SetMessageHandler(nullptr); }

    // Clicks a node, then a key in the details, and copies its call.
    QString copied(const QString& nodeText, const QString& key)
    {
        // A known text to start from: if the action copies nothing, this comes back instead of the
        // call of an earlier copy.
        tooltest::SetClipboardText(QStringLiteral("unchanged"));
        tooltest::ClickTreeNode(view.tvStructure, node(view.tvStructure, nodeText));
        // The node comes first because selecting it fills the grid in which the key is then looked
        // up.
        tooltest::ClickGridKey(view.vleDetails, key);
        view.acCopyToClipbaord->trigger();
        return tooltest::ClipboardText();
    }
};

} // namespace

TEST_F(ProjectView, TheTreeIsSortedPerLevel)
{
    EXPECT_TRUE(view.isVisible());
    QTreeWidget* tree = view.tvStructure;
    EXPECT_EQ(texts(tree), QStringList({QStringLiteral("Basic File: ACME"), QStringLiteral("Complete File: ACME"),
                                        QStringLiteral("Default File: ACME"),
                                        QStringLiteral("Program: Förderprogramm 2026")}));
    // Index 1 is the complete file. Keller has to come before Küche, so the umlaut does not upset
    // the order.
    EXPECT_EQ(texts(tree, tree->topLevelItem(1)),
              QStringList({QStringLiteral("Area: Keller"), QStringLiteral("Area: Küche")}));
    EXPECT_EQ(texts(tree, node(tree, QStringLiteral("Area: Küche"))),
              QStringList({QStringLiteral("Item: Fenster"), QStringLiteral("Item: Klima Süd")}));
    EXPECT_EQ(texts(tree, tree->topLevelItem(3)), QStringList({QStringLiteral("Lookup Table: duct sealing electricity"),
                                                               QStringLiteral("Lookup Table: rates")}));
    // Either of the two nodes being expanded is enough here.
    EXPECT_TRUE(node(tree, QStringLiteral("Item: Klima Süd"))->isExpanded() ||
                node(tree, QStringLiteral("Area: Küche"))->isExpanded());

    tooltest::ClickTreeNode(tree, node(tree, QStringLiteral("Program: Förderprogramm 2026")));
    // The whole map is compared, so a program node may show no row besides its name.
    EXPECT_EQ(tooltest::GridRows(view.vleDetails),
              (QMap<QString, QString>{{QStringLiteral("Name"), QStringLiteral("Förderprogramm 2026")}}));
    tooltest::ClickTreeNode(tree, node(tree, QStringLiteral("Item: Klima Süd")));
    const QMap<QString, QString> item = tooltest::GridRows(view.vleDetails);
    // Only some of the item's rows are checked; a yes or no value appears as the word True, and a
    // zero is shown, not left blank.
    EXPECT_EQ(item.value(QStringLiteral("Internal.Name")), QStringLiteral("Klima Süd"));
    EXPECT_EQ(item.value(QStringLiteral("Has Remote")), QStringLiteral("True"));
    EXPECT_EQ(item.value(QStringLiteral("Rated Capacity")), QStringLiteral("0"));
}

TEST_F(ProjectView, TheThreeCallTexts)
{
    EXPECT_EQ(copied(QStringLiteral("Item: Klima Süd"), QStringLiteral("Units")), QStringLiteral("VORN.GetProperty('Units')"));
    // Inside the quoted name the apostrophe is doubled as Pascal strings need it: O'Brien becomes
    // O''Brien.
    EXPECT_EQ(copied(QStringLiteral("Default File: ACME"), QStringLiteral("Client.O'Brien")),
              QStringLiteral("VORN.GetProperty('Client.O''Brien')"));
    // For a lookup table the call names the table, while the clicked key is not put in; primaryKey
    // stays as a word for the user to replace.
    EXPECT_EQ(copied(QStringLiteral("Lookup Table: rates"), QStringLiteral("abc")),
              QStringLiteral("VORN.TableLookup('rates', primaryKey);"));
    // The key boiler##ccf has two parts, and the call for this table takes two keys.
    EXPECT_EQ(copied(QStringLiteral("Lookup Table: duct sealing electricity"), QStringLiteral("boiler##ccf")),
              QStringLiteral("VORN.TableLookupDual('duct sealing electricity', primaryKey, secondaryKey);"));
    // A program row has no call, so the clipboard keeps the text set before the click.
    EXPECT_EQ(copied(QStringLiteral("Program: Förderprogramm 2026"), QStringLiteral("Name")), QStringLiteral("unchanged"));
}

TEST_F(ProjectView, AReplacedProjectClearsTheTree)
{
    // Fills the grid first, so that the empty grid below is the work of ProjectReplaced.
    tooltest::ClickTreeNode(view.tvStructure, node(view.tvStructure, QStringLiteral("Item: Klima Süd")));
    view.ProjectReplaced();
    EXPECT_EQ(view.tvStructure->topLevelItemCount(), 0);
    EXPECT_EQ(view.vleDetails->rowCount(), 0);
    // The data behind the nodes has to go together with them.
    EXPECT_TRUE(view.dtos.empty());
    tooltest::SetClipboardText(QStringLiteral("unchanged"));
    // With nothing selected any more, the action must leave the clipboard alone.
    view.acCopyToClipbaord->trigger();
    EXPECT_EQ(tooltest::ClipboardText(), QStringLiteral("unchanged"));

    // An empty project: the file nodes and the program without children.
    TProject empty;
    view.project = &empty;
    view.Present();
    // Without names, the captions still end in the colon and a space.
    EXPECT_EQ(texts(view.tvStructure), QStringList({QStringLiteral("Basic File: "), QStringLiteral("Complete File: "),
                                                    QStringLiteral("Default File: "), QStringLiteral("Program: ")}));
    // Neither count can be negative, so a sum of 0 means that both nodes are without children.
    EXPECT_EQ(view.tvStructure->topLevelItem(1)->childCount() + view.tvStructure->topLevelItem(3)->childCount(), 0);
}

// The tree reached by the keys selects its first node and shows its details
// at once, as a click on it does; the arrows then choose the next nodes.
TEST_F(ProjectView, TheTreeReachedByTheKeysShowsTheFirstNodesDetails)
{
    QTreeWidget* tree = view.tvStructure;
    QApplication::setActiveWindow(&view);
    // Focus is put elsewhere first: setFocus on a widget that already has it sends no focus event,
    // and the tree's selection depends on that event.
    view.vleDetails->setFocus(Qt::OtherFocusReason);
    tree->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), tree);
    ASSERT_EQ(tree->selectedItems().size(), 1);
    EXPECT_EQ(tree->selectedItems().front(), tree->topLevelItem(0));
    // Kept as the reference for the first node: the rows must differ after the down key and be the
    // same again after a real click on that node.
    const QMap<QString, QString> byKeys = tooltest::GridRows(view.vleDetails);
    EXPECT_FALSE(byKeys.isEmpty());
    QTest::keyClick(tree, Qt::Key_Down);
    ASSERT_EQ(tree->selectedItems().size(), 1);
    EXPECT_EQ(tree->selectedItems().front(), tree->topLevelItem(1));
    EXPECT_NE(tooltest::GridRows(view.vleDetails), byKeys);
    tooltest::ClickTreeNode(tree, tree->topLevelItem(0));
    EXPECT_EQ(tooltest::GridRows(view.vleDetails), byKeys);
}

// Escape in a detail cell being edited ends only the edit, with the cell's
// text as it was; the next Escape closes the window.
TEST_F(ProjectView, EscapeEndsACellEditBeforeItClosesTheWindow)
{
    tooltest::ClickTreeNode(view.tvStructure, node(view.tvStructure, QStringLiteral("Program: Förderprogramm 2026")));
    QApplication::setActiveWindow(&view);
    tooltest::ClickGridKey(view.vleDetails, QStringLiteral("Name"));
    view.vleDetails->setFocus(Qt::MouseFocusReason);
    // Clicking the key leaves the key's cell current, so Right moves to the value cell, where F2
    // opens an edit.
    QTest::keyClick(view.vleDetails, Qt::Key_Right);
    QTest::keyClick(view.vleDetails, Qt::Key_F2);
    // An open cell edit is a line edit that has the focus, so a null here means that no edit
    // started.
    auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(cell, nullptr);
    QTest::keyClicks(cell, QStringLiteral("typed"));
    QTest::keyClick(cell, Qt::Key_Escape);
    EXPECT_TRUE(view.isVisible());
    // The edit is gone while the window is still open, so the first Escape went no further than
    // the cell.
    EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
    EXPECT_EQ(tooltest::GridRows(view.vleDetails).value(QStringLiteral("Name")), QStringLiteral("Förderprogramm 2026"));
    // Sent to whatever has the focus now, as a user's key press would be.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(view.isVisible());
}

// The keys of the details are not typed over, by F2 or by a letter on a
// key's cell: the call copied from a row names its property. A value cell
// still takes an edit, which changes nothing in the project.
TEST_F(ProjectView, KeysStayAsTheyAreSoTheCopiedCallNamesTheRow)
{
    tooltest::ClickTreeNode(view.tvStructure, node(view.tvStructure, QStringLiteral("Item: Klima Süd")));
    QApplication::setActiveWindow(&view);
    // Taken in row order, so it serves both to compare the keys and to find the row of Units
    // later.
    const QStringList keys = tooltest::GridKeys(view.vleDetails);
    const QString unitsBefore = tooltest::GridRows(view.vleDetails).value(QStringLiteral("Units"));
    tooltest::ClickGridKey(view.vleDetails, QStringLiteral("Units"));
    view.vleDetails->setFocus(Qt::MouseFocusReason);
    // Whatever a key opens is ended with Return, as the user ends an edit,
    // and the next key comes once the edit has ended.
    const auto typeAndReturn = [](int key, const QString& text) {
        // A key of 0 means that no opening key is sent, and the text itself has to start the edit.
        if (key)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        // The focus is asked for again before each step, because the previous key may have opened
        // an edit that now has it.
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(waitFor([] { return !qobject_cast<QLineEdit*>(QApplication::focusWidget()); }));
    };
    // The current cell is still that of the key, so neither F2 nor the plain letter may change it.
    typeAndReturn(Qt::Key_F2, QStringLiteral("x"));
    typeAndReturn(0, QStringLiteral("q"));
    EXPECT_EQ(tooltest::GridKeys(view.vleDetails), keys);
    // A letter typed into a grid can also move the current row by keyboard search; it has to stay
    // on Units, or the copied call would name another property.
    EXPECT_EQ(view.vleDetails->currentRow(), keys.indexOf(QStringLiteral("Units")));
    tooltest::SetClipboardText(QStringLiteral("unchanged"));
    view.acCopyToClipbaord->trigger();
    EXPECT_EQ(tooltest::ClipboardText(), QStringLiteral("VORN.GetProperty('Units')"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    // In the value cell the digit opens the edit by itself and replaces the old text, so the cell
    // reads just 7.
    typeAndReturn(0, QStringLiteral("7"));
    EXPECT_EQ(tooltest::GridRows(view.vleDetails).value(QStringLiteral("Units")), QStringLiteral("7"));
    // Clicking the node again fills the grid from the project, which brings the old value back and
    // shows that the edit stayed in the grid.
    tooltest::ClickTreeNode(view.tvStructure, node(view.tvStructure, QStringLiteral("Item: Klima Süd")));
    EXPECT_EQ(tooltest::GridRows(view.vleDetails).value(QStringLiteral("Units")), unitsBefore);
}
