// The expressions viewer with its own editor, and putting the converted
// script into a stand-in main window.
#include "support.h"
#include "common/window_wait.h"
#include "domain/models/script_expressions.h"
#include "editor/view/scripteditor.h"
#include "ide/expressions_viewer.h"
#include "platform/json/json_model.h"
#include "project/project.h"
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QSet>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// The first entry is a plain sum of two variables, the second a choice whose first operand is
// itself an expression, so conversion has to recurse once. Three flags are true here, but the flag
// test expects just two ticked rows: isStoreResultInItem must not show up among them.
const char* const twoExpressions = R"({"importBasicFileData":true,"evaluateOnItemInfoClose":true,
 "isStoreResultInItem":true,"_expressions":[
 {"_operator":"+","resultStoragePropertyName":"Total",
  "_operand1":{"_type":"variable","_variable":"A"},"_operand2":{"_type":"variable","_variable":"B"}},
 {"_operator":"?","resultStoragePropertyName":"Flag",
  "_operand1":{"_type":"expression","_expression":{"_operator":">",
    "_operand1":{"_type":"variable","_variable":"A"},"_operand2":{"_type":"literal","_literal":"5"}}},
  "_operand2":{"_type":"literal","_literal":"1"},"_operand3":{"_type":"literal","_literal":"0"}}]})";

// Expected line for the first entry: the storage name becomes the first argument of SetProperty
// and each variable a GetProperty read. The two leading spaces belong to the comparison.
const QString totalLine = QStringLiteral("  vorn.SetProperty('Total', vorn.GetProperty('A') + vorn.GetProperty('B'));");
// The nested comparison keeps its own brackets, and literals come out as quoted strings, so 5 is
// written '5'. Operands 2 and 3 follow the condition in that order.
const QString flagLine =
    QStringLiteral("  vorn.SetProperty('Flag', IfThen2((vorn.GetProperty('A') > '5'), '1', '0'));");

// There is no line break after the last line, so an editor text ending in one would not match.
QString lines(std::initializer_list<QString> l)
{
    return QStringList(l).join(QStringLiteral("\r\n"));
}

// Each node as "text" with its children in brackets.
QString treeText(QTreeWidgetItem* node)
{
    QString s = node->text(0);
    // A leaf is only its text, without empty brackets. A node a with the leaves b and c gives "a
    // [b, c]".
    if (node->childCount()) {
        QStringList children;
        for (int i = 0; i < node->childCount(); ++i)
            children << treeText(node->child(i));
        s += QStringLiteral(" [") + children.join(QStringLiteral(", ")) + u']';
    }
    return s;
}

// Top nodes are parted by a bar, so a second root would show up in a comparison; an empty tree
// gives an empty string.
QString treeText(QTreeWidget* tree)
{
    QStringList top;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        top << treeText(tree->topLevelItem(i));
    return top.join(QStringLiteral(" | "));
}

// GoogleTest builds a new fixture for each test, so counters and flags start afresh. The main
// window is declared first and so exists before the viewer and is destroyed after it; keep that
// order.
struct ExpressionsViewer : ::testing::Test {
    tooltest::StandInMainWindow main;
    TFormViewExpressions viewer;

    // May be called again within a test to replace the definition shown. The id and the item are
    // both set before Present, which shows them.
    void present(const char* json, const QString& id = QStringLiteral("Internal.Sexpressions1"))
    {
        viewer.id = id;
        viewer.item.reset(json::JsonToNew<Expressions>(QString::fromUtf8(json)));
        // When the conversion yields no object, an empty definition takes its place, so Present
        // runs with an item set.
        if (!viewer.item)
            viewer.item = std::make_unique<Expressions>();
        viewer.Present();
    }
    QString editorText() const { return viewer.ScrMemo1->Memo().Text(); }
    void clickLine(QListWidget* list, int row)
    {
        // Item rectangles are in viewport coordinates, so the click goes to the viewport and not
        // to the list itself. The row must exist.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
    // The click makes the row current, then Space flips its check state. It is a flip, not a set:
    // the outcome depends on the state Present left.
    void toggleFlag(int row)
    {
        clickLine(viewer.clbFlags, row);
        QTest::keyClick(viewer.clbFlags, Qt::Key_Space);
    }
    TProject& project() { return *main.currentProject(); }
};

} // namespace

TEST_F(ExpressionsViewer, FlagsParseTreesAndTheirScripts)
{
    present(twoExpressions);
    ASSERT_TRUE(viewer.isVisible());
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Content of Internal.Sexpressions1"));
    // Gathered in row order, so the comparison below checks the order of the flags as well as
    // their state.
    QStringList ticked;
    for (int i = 0; i < viewer.clbFlags->count(); ++i)
        if (viewer.clbFlags->item(i)->checkState() == Qt::Checked)
            ticked << viewer.clbFlags->item(i)->text();
    EXPECT_EQ(viewer.clbFlags->count(), 8);
    EXPECT_EQ(ticked, QStringList({QStringLiteral("importBasicFileData"), QStringLiteral("evaluateOnItemInfoClose")}));
    ASSERT_EQ(viewer.lbParseTreeExpressions->count(), 2);
    // Compared with a fresh serialisation of the loaded object and not with the source text, whose
    // spacing and line breaks may differ.
    EXPECT_EQ(viewer.lbParseTreeExpressions->item(1)->text(), json::ObjectToJson(viewer.item->_expressions[1]));
    EXPECT_TRUE(viewer.lbParseTreeExpressions->item(0)->text().startsWith(QStringLiteral("{\"_operator\":\"+\"")));
    // The first row is current without any click, which is why the tree and the script below
    // already belong to the sum.
    EXPECT_EQ(viewer.lbParseTreeExpressions->currentRow(), 0);
    EXPECT_EQ(viewer.tvParseTree->headerItem()->text(0), QStringLiteral("Parse Tree"));
    EXPECT_EQ(treeText(viewer.tvParseTree),
              QStringLiteral("+ [Variable: A, Variable: B, Result Storage Property: Total]"));
    EXPECT_EQ(editorText(), lines({QStringLiteral("function Calculate;"), QStringLiteral("begin"), totalLine,
                                   QStringLiteral("end;")}));

    clickLine(viewer.lbParseTreeExpressions, 1);
    // The comparison is a child of the question mark with its own two operands in inner brackets;
    // the storage name comes last, after the operands.
    EXPECT_EQ(treeText(viewer.tvParseTree),
              QStringLiteral("? [> [Variable: A, Value: 5], Value: 1, Value: 0, Result Storage Property: Flag]"));
    EXPECT_EQ(editorText(), lines({QStringLiteral("function Calculate;"), QStringLiteral("begin"), flagLine,
                                   QStringLiteral("end;")}));

    // Both entries go into one Calculate body in list order, although only the second row is
    // selected.
    QTest::mouseClick(viewer.btnConvertAllExpressionsToOneScript, Qt::LeftButton);
    const QString all = lines({QStringLiteral("function Calculate;"), QStringLiteral("begin"), totalLine, flagLine,
                               QStringLiteral("end;")});
    EXPECT_EQ(editorText(), all);
    // The clipboard is expected to hold the combined script still in the editor, not a new
    // conversion of the selected row.
    QTest::mouseClick(viewer.btnConvertToScript, Qt::LeftButton);
    EXPECT_EQ(tooltest::ClipboardText(), all);
}

TEST_F(ExpressionsViewer, EmptyDefinitionsAndScriptExpressions)
{
    // The JSON null stands for a definition without content. The tree keeps its header, and the
    // script stays a complete function with a remark as its body.
    present("null", QStringLiteral("Internal.Sexpressions2"));
    EXPECT_EQ(viewer.lbParseTreeExpressions->count(), 0);
    EXPECT_EQ(viewer.tvParseTree->topLevelItemCount(), 0);
    EXPECT_EQ(viewer.tvParseTree->headerItem()->text(0), QStringLiteral("Parse Tree"));
    EXPECT_EQ(editorText(), lines({QStringLiteral("function Calculate;"), QStringLiteral("begin"),
                                   QStringLiteral("  // parse tree is empty"), QStringLiteral("end;")}));

    // A script expression replaces the converted lines.
    present(R"({"_scriptExpressions":[{"script":"procedure Calculate;\r\nbegin\r\nend;"}]})");
    // The word procedure tells the stored script from a converted one, which starts with function.
    // In the raw string the line breaks are JSON escapes, turned into real ones by the parser.
    EXPECT_EQ(editorText(), lines({QStringLiteral("procedure Calculate;"), QStringLiteral("begin"), QStringLiteral("end;")}));
}

TEST_F(ExpressionsViewer, PuttingTheScriptAndTheFlagsIntoTheMainWindow)
{
    present(twoExpressions);
    toggleFlag(0);  // untick importBasicFileData
    toggleFlag(7);  // tick evaluateOnItemInfoPropertyChange
    // Set opposite to the unticked row, so that a copied flag shows as a change to false and a
    // cancelled run as no change.
    project().importBasicFileData = true;

    // An edited main script is kept when the user cancels.
    ScriptEditor* mainEditor = main.scriptEditor();
    mainEditor->setFocus();
    // Typed key by key so that the memo counts as modified, which the assertion below makes sure
    // of before the question is expected.
    QTest::keyClicks(mainEditor, QStringLiteral("// mine"));
    ASSERT_TRUE(mainEditor->Memo().Modified());
    QString question;
    // Arranged before the click, because the question comes up while the click is still being
    // handled.
    tooltest::AnswerNextMessageBox(QMessageBox::Cancel, &question);
    QTest::mouseClick(viewer.btnConvertAllExpressionsAndPutIntoScript, Qt::LeftButton);
    EXPECT_EQ(question, QStringLiteral("The current script is modified.\r\n"
                                       "Do you want to overwrite it with the sexpression script?"));
    // Cancel has to stop the whole action: no script, no flags, no change mark and no refresh of
    // the debug properties.
    EXPECT_TRUE(main.putScripts.isEmpty());
    EXPECT_EQ(mainEditor->Memo().Text(), QStringLiteral("// mine"));
    EXPECT_TRUE(project().importBasicFileData);
    EXPECT_FALSE(project().isChanged);
    EXPECT_EQ(main.fillDebugPropertiesCalls, 0);

    tooltest::AnswerNextMessageBox(QMessageBox::Yes);
    QTest::mouseClick(viewer.btnConvertAllExpressionsAndPutIntoScript, Qt::LeftButton);
    // Exactly one, since the cancelled run added nothing.
    ASSERT_EQ(main.putScripts.size(), 1);
    EXPECT_EQ(main.putScripts[0], editorText());
    EXPECT_TRUE(main.putScripts[0].contains(flagLine));
    EXPECT_TRUE(project().isChanged);
    EXPECT_FALSE(project().importBasicFileData);
    // This tick came from the JSON, the next one from the toggle above; both have to reach the
    // project.
    EXPECT_TRUE(project().evaluateOnItemInfoClose);
    EXPECT_TRUE(project().evaluateOnItemInfoPropertyChange);
    EXPECT_EQ(main.fillDebugPropertiesCalls, 1);

    // Nothing converted: the main script stays, the flags still go over.
    project().isChanged = false;
    // No expressions and no flags: the new item also clears the ticks of the previous one, hence
    // evaluateOnItemInfoClose ends up false below.
    present("{}");
    toggleFlag(2);  // tick isJSONResult
    QString none;
    tooltest::AnswerNextMessageBox(QMessageBox::Yes, &none);
    QTest::mouseClick(viewer.btnConvertAllExpressionsAndPutIntoScript, Qt::LeftButton);
    // Lets the waiting answer run, so that the text it reports is there to be read.
    QApplication::processEvents();
    EXPECT_EQ(none, QStringLiteral("(none)"));  // no question
    // Still the one script from the run answered with Yes.
    EXPECT_EQ(main.putScripts.size(), 1);
    // Flags alone do not mark the project as changed, yet the debug properties are refreshed once
    // more, making two calls in all.
    EXPECT_FALSE(project().isChanged);
    EXPECT_TRUE(project().isJSONResult);
    EXPECT_FALSE(project().evaluateOnItemInfoClose);
    EXPECT_EQ(main.fillDebugPropertiesCalls, 2);
}

// The converted script's editor as its form sets it up: a light border, a
// white gutter with grey numbers in a smaller font, navy selection, the
// completion list in a larger font, block words as the main window's.
TEST_F(ExpressionsViewer, TheEditorLooksAsItsFormSetsIt)
{
    // Shown without a definition, so the values checked come from the form's setup and not from
    // any content.
    viewer.show();
    const TScrCustomMemo& m = viewer.ScrMemo1->Memo();
    EXPECT_EQ(m.BorderStyle, editor::bsSingle);
    EXPECT_EQ(m.BorderColor, editor::TColor(0xA3A3A3));
    EXPECT_EQ(m.GutterBorderColor, editor::TColor(0xA3A3A3));
    EXPECT_EQ(m.Gutter.GutterColor, editor::clWhite);
    EXPECT_EQ(m.Gutter.LineNumberTextColor, editor::TColor(0x3B3B3B));
    EXPECT_EQ(m.Gutter.Font.Size, 9);
    EXPECT_EQ(m.SelColor, editor::clWhite);
    EXPECT_EQ(m.SelBkColor, editor::clNavy);
    EXPECT_EQ(m.AutoCompletion.Font.Size, 11);
    EXPECT_EQ(m.AutoCompletion.StartToken, QStringLiteral("(."));
    ASSERT_TRUE(m.SyntaxStyles());
    // Compared as one string, so the order of the words and the missing spaces count too.
    EXPECT_EQ(m.SyntaxStyles()->BlockStart, QStringLiteral("begin,try,case,class,record,interface"));
}

// Shift+F10 in the script editor opens its popup as the menu key does; each
// entry has a letter of its own taken from its caption (not from the shortcut
// shown after the tab), and Select All's letter selects the whole script.
TEST_F(ExpressionsViewer, ShiftF10OpensTheEditorsPopupWithALetterForEachEntry)
{
    present(twoExpressions);
    ASSERT_FALSE(editorText().isEmpty());
    // A widget has keyboard focus only while its window is the active one.
    QApplication::setActiveWindow(&viewer);
    viewer.ScrMemo1->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitFor([&] { return viewer.ScrMemo1->hasFocus(); }, 10000));
    QTest::keyClick(viewer.ScrMemo1, Qt::Key_F10, Qt::ShiftModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    QSet<QString> letters;
    QKeySequence selectAll;
    for (const QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        // For a text such as "Select &All", a tab and "Ctrl+A", only the part before the tab is
        // kept, and its mnemonic is Alt+A.
        const QString caption = a->text().section(u'\t', 0, 0);
        const QKeySequence letter = QKeySequence::mnemonic(caption);
        EXPECT_FALSE(letter.isEmpty()) << a->text().toStdString();
        // Checked before the insert, so a letter used twice fails at the second entry and names
        // it.
        EXPECT_FALSE(letters.contains(letter.toString())) << a->text().toStdString();
        letters.insert(letter.toString());
        // remove changes the string in place, so it works on a copy and the caption keeps its
        // ampersand.
        if (QString(caption).remove(u'&') == QStringLiteral("Select All"))
            selectAll = letter;
    }
    ASSERT_FALSE(selectAll.isEmpty());
    // The mnemonic is Alt plus a letter; key() drops the Alt, as an open menu takes the bare
    // letter.
    QTest::keyClick(menu, Qt::Key(selectAll[0].key()));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // The length includes both characters of each line break, as the text's size does.
    EXPECT_EQ(viewer.ScrMemo1->Memo().SelLength(), editorText().size());
}
