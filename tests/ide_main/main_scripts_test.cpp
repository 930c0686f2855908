// The main window's script texts: the two templates, the State lines after
// HandleState, the clipboard exchange of scripts and flags, the string-list
// insertion, code completion; and the debug panels' options and grids.
#include "main_fixture.h"
#include "user_input.h"

#include "editor/view/completionpopup.h"
#include "ide/bulk_message_row_dialog.h"
#include "ide/bulk_validation_row_dialog.h"
#include "ide/expressions_viewer.h"
#include "ide/tool_window_support.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatsettings.h"
#include "project/project.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolBox>
#include <QTreeWidget>

using namespace idetest;

namespace {

QStringList memoLines(TScrCustomMemo& m)
{
    QStringList r;
    for (int i = 0; i < m.LineCount(); ++i)
        r << m.Line(i);
    return r;
}

int rowOf(QTableWidget* grid, const QString& key)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0) && grid->item(r, 0)->text() == key)
            return r;
    return -1;
}

} // namespace

TEST_F(MainWindowTest, AuditStepTemplateRunsHandleStateAndLogsTheStateObject)
{
    win->execute(QStringLiteral("acCreateAuditScriptInterface"));
    const QStringList lines = memoLines(memo());
    ASSERT_EQ(lines.size(), 35);
    EXPECT_EQ(lines[0], QStringLiteral("// vorn interface for audit step scripts"));
    EXPECT_EQ(lines[9], QStringLiteral("    State.isinfoButtonVisible := true;"));
    EXPECT_EQ(lines[17], QString());
    EXPECT_EQ(lines[21], QStringLiteral("    //DynamicUIConfiguration.isEnabledPhotoButton := true;"));
    EXPECT_EQ(lines[27], QString());
    EXPECT_EQ(lines[34], QStringLiteral("end;"));
    EXPECT_TRUE(win->scriptModified());

    win->execute(QStringLiteral("acRunHandleState"));
    const QStringList expected = {
        QStringLiteral("Processing function HandleState"),
        QStringLiteral("HandleState state object: "),
        QStringLiteral("State.isCompleted = True"),
        QStringLiteral("State.isEnabled = True"),
        QStringLiteral("State.isVisible = True"),
        QStringLiteral("State.isLeftButtonVisible = True"),
        QStringLiteral("State.isRightButtonVisible = True"),
        QStringLiteral("State.isInfoButtonVisible = True"),
        QStringLiteral("State.leftButtonText = left button"),
        QStringLiteral("State.rightButtonText = right button"),
        QStringLiteral("State.infoButtonText = info..."),
        QStringLiteral("State.leftButtonGlyph = C"),
        QStringLiteral("State.rightButtonGlyph = X"),
        QStringLiteral("State.infoButtonGlyph = q"),
    };
    EXPECT_EQ(logLines(*win), expected);
}

// The template replaces the text as one edit: Ctrl+Z brings the old text
// back with its fold boxes, Ctrl+Y the template with its own.
TEST_F(MainWindowTest, UndoAndRedoOfATemplateBringTheFoldBoxesOfTheirText)
{
    setScript(QStringLiteral("function A;\nbegin\n  vorn.LogString('a');\nend;\n\nfunction Calculate;\nbegin\n  A;\nend;"));
    auto regions = [this] {
        QList<QPair<int, int>> r;
        for (int i = 0; i < memo().LineCount(); ++i)
            if (memo().IsNode(i))
                r << qMakePair(i, memo().GetNodeEndLine(i));
        return r;
    };
    const QList<QPair<int, int>> before{{0, 3}, {5, 8}};
    ASSERT_EQ(regions(), before);
    win->execute(QStringLiteral("acCreateAuditScriptInterface"));
    const QList<QPair<int, int>> templ = regions();
    ASSERT_FALSE(templ.isEmpty());
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(memoLines(memo()).first(), QStringLiteral("function A;"));
    EXPECT_EQ(regions(), before);
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(memoLines(memo()).first(), QStringLiteral("// vorn interface for audit step scripts"));
    EXPECT_EQ(regions(), templ);
}

TEST_F(MainWindowTest, ExpressionTemplateRunsIsComplete)
{
    win->execute(QStringLiteral("actCreateExpressionScriptInterface"));
    const QStringList lines = memoLines(memo());
    ASSERT_EQ(lines.size(), 26);
    EXPECT_EQ(lines[2], QStringLiteral("procedure Calculate(changedProperty);"));
    // The editor trims trailing blanks of the lines it is given.
    EXPECT_EQ(lines[8], QStringLiteral("    validationArray :="));
    EXPECT_EQ(lines[12], QString());
    EXPECT_EQ(lines[21], QStringLiteral("// handle the IsComplete funcition (if required)"));
    win->execute(QStringLiteral("acRunIsComplete"));
    EXPECT_EQ(logLines(*win), (QStringList{QStringLiteral("Processing function IsComplete"),
                                           QStringLiteral("IsComplete result: True")}));
}

TEST_F(MainWindowTest, CopiedScriptCarriesEighteenFlagsBackAndForth)
{
    TProject& p = *win->currentProject();
    for (int i = 0; i < 20; ++i)
        *TFormMain::DebugOptionFlag(p, i) = true;
    setScript(QStringLiteral("begin\nend."));
    win->execute(QStringLiteral("acCopyToClipboard"));
    const QString json = QGuiApplication::clipboard()->text();
    EXPECT_EQ(json,
              QStringLiteral(
                  R"({"importBasicFileData":true,"importCompleteFileData":true,"isJSONResult":true,)"
                  R"("isStoreResultInItem":false,"jsonResultPropertyName":"","evaluateOnAddToArea":true,)"
                  R"("evaluateOnItemInfoButton":true,"evaluateOnItemInfoButtonText":"Evaluate",)"
                  R"("evaluateOnItemInfoClose":true,"evaluateOnProposalCalculation":true,)"
                  R"("evaluateOnItemInfoPropertyChange":true,"evaluateOnIsCompleteQuery":false,)"
                  R"("evaluateOnBeforeItemDeleting":true,"evaluateOnItemInfoOpen":true,)"
                  R"("evaluateOnFTSiteAssessmentData":true,"evaluateOnFTProposalData":true,)"
                  R"("evaluateOnFTInstallationData":true,"evaluateOnFTVerificationData":true,)"
                  R"("evaluateOnFTSiteAssessmentDataNoTransformations":true,)"
                  R"("evaluateOnFTInstallationDataNoTransformations":true,)"
                  R"("evaluateOnFTVerificationDataNoTransformations":true,)"
                  R"("evaluateOnFTCallbackNoTransformations":true,"classIdentifier":"","isExisting":false,)"
                  R"("_expressions":[],"_scriptExpressions":[{"version":"","script":"begin\r\nend.",)"
                  R"("resultStoragePropertyName":""}]})"));

    for (int i = 0; i < 20; ++i)
        *TFormMain::DebugOptionFlag(p, i) = false;
    setScript(QStringLiteral("// other"));
    win->execute(QStringLiteral("acGetScriptFromClipboard"));
    EXPECT_EQ(memo().Line(0), QStringLiteral("begin"));
    EXPECT_EQ(p.currentScript, QStringLiteral("begin\r\nend."));
    for (int i = 0; i < 20; ++i) {
        const QString name = TFormMain::DebugOptionNames()[i];
        const bool carried = name != QLatin1String("evaluateOnIsCompleteQuery")
                             && name != QLatin1String("showExistingItem");
        EXPECT_EQ(*TFormMain::DebugOptionFlag(p, i), carried) << name.toStdString();
        EXPECT_EQ(win->debugOptions()->item(i)->checkState() == Qt::Checked, carried) << name.toStdString();
    }

    // The audit-step form carries the script only.
    setScript(QStringLiteral("begin\n  // step\nend."));
    win->execute(QStringLiteral("acCopyAuditStepScriptToClipboard"));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(
        QLatin1String(R"({"version":"","order":0,"evaluateOnFTSiteAssessmentData":false,)")));
    setScript(QStringLiteral("x"));
    win->execute(QStringLiteral("acGetAuditScriptFromClipboard"));
    EXPECT_EQ(memo().Line(1), QStringLiteral("  // step"));
}

// A template or a script from the clipboard replaces the editor's text as
// one edit: Undo brings the author's script back, and until the new text is
// saved, closing asks about it.
TEST_F(MainWindowTest, AScriptReplacedByATemplateOrFromTheClipboardComesBackWithUndo)
{
    const struct {
        const char* action;
        const char* clipboard;  // null: left alone
        const char* firstLine;  // of the new text
    } cases[] = {
        {"acCreateAuditScriptInterface", nullptr, "// vorn interface for audit step scripts"},
        {"actCreateExpressionScriptInterface", nullptr, "// vorn interface for item expression scripts"},
        {"acGetScriptFromClipboard", R"({"_scriptExpressions":[{"script":"// from the clipboard\r\nbegin end."}]})",
         "// from the clipboard"},
        {"acGetAuditScriptFromClipboard", R"({"script":"// an audit step\r\nbegin end."})", "// an audit step"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        setScript(QStringLiteral("function Calculate;\nbegin\nend;"));
        memo().SetCursor(0, 1);
        editor().setFocus();
        QTest::keyClicks(&editor(), QStringLiteral("// my work"));
        const QString mine = memo().Text();
        if (c.clipboard)
            QGuiApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
        win->execute(QString::fromLatin1(c.action));
        EXPECT_EQ(memo().Line(0), QString::fromUtf8(c.firstLine));

        ModalAnswer question;
        answerNextBox(QMessageBox::Cancel, &question);
        EXPECT_FALSE(win->close());
        EXPECT_TRUE(question.seen);

        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(memo().Text(), mine);
    }
}

// Clipboard text that is no script object, or one whose number does not
// fit its member (the audit step's order is a 32-bit integer), is an error
// that says so; the editor keeps its script.
TEST_F(MainWindowTest, ClipboardTextThatIsNoScriptObjectChangesNothing)
{
    const struct {
        const char* action;
        const char* clipboard;
        const char* says;  // a part of the message
    } cases[] = {
        {"acGetScriptFromClipboard", "no json", "The input value is not a valid Object"},
        {"acGetAuditScriptFromClipboard", R"({"order":99999999999,"script":"changed"})",
         "'order': 99999999999 is out of range"},
        {"acGetAuditScriptFromClipboard", R"({"order":4294967296,"script":"changed"})",
         "'order': 4294967296 is out of range"},
        {"acGetAuditScriptFromClipboard", R"({"script":"changed","order":-2147483649})",
         "'order': -2147483649 is out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clipboard);
        setScript(QStringLiteral("begin end."));
        QGuiApplication::clipboard()->setText(QString::fromLatin1(c.clipboard));
        ModalAnswer box;
        answerNextBox(QMessageBox::Ok, &box);
        win->execute(QString::fromLatin1(c.action));
        EXPECT_TRUE(box.seen);
        EXPECT_TRUE(box.text.contains(QString::fromLatin1(c.says))) << box.text.toStdString();
        EXPECT_EQ(memo().Text(), QStringLiteral("begin end."));
    }
}

TEST_F(MainWindowTest, StringListGoesInAsAnArrayLiteral)
{
    setScript(QStringLiteral("var Arr;\nbegin\nend."));
    memo().SetCursor(0, 2);
    QGuiApplication::clipboard()->setText(QStringLiteral("O'Brien\r\nSmith\r\n"));
    win->execute(QStringLiteral("actInsertStringListAsArray"));
    const QStringList lines = memoLines(memo());
    ASSERT_GE(lines.size(), 6);
    // The last element has no comma: the array literal compiles.
    EXPECT_EQ(lines.mid(2, 4), (QStringList{QStringLiteral("   Arr := ["), QStringLiteral("'O\"Brien',"),
                                            QStringLiteral("'Smith'"), QStringLiteral("   ];")}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("   Arr := [\r\n'O\"Brien',\r\n'Smith'\r\n   ];\r\n"));
    win->CompileEditorScript();
    EXPECT_TRUE(logLines(*win).isEmpty()) << logLines(*win).join(u'|').toStdString();
    EXPECT_FALSE(win->scriptModified());
}

TEST_F(MainWindowTest, CompletionAfterVornListsTheAccessorAndInsertsTheBareName)
{
    setScript(QStringLiteral("begin\n  VORN.\nend."));
    ASSERT_TRUE(scripter().CurrentScript());
    memo().SetCursor(7, 1);
    editor().ShowAutoCompletion(true, 7, 1);
    auto* popup = editor().Popup();
    ASSERT_TRUE(popup && popup->isVisible());
    QStringList entries;
    for (int i = 0; i < popup->count(); ++i)
        entries << popup->item(i)->text();
    auto has = [&](const QString& prefix) {
        return std::any_of(entries.begin(), entries.end(), [&](const QString& e) { return e.startsWith(prefix); });
    };
    EXPECT_TRUE(has(QStringLiteral("function GetProperty("))) << entries.join(u'|').toStdString();
    EXPECT_TRUE(has(QStringLiteral("procedure LogString("))) << entries.join(u'|').toStdString();
    // the accessor's routines are methods of a host class, whatever their
    // label says
    auto kindOf = [&](const QString& prefix) {
        for (int i = 0; i < popup->count(); ++i)
            if (popup->item(i)->text().startsWith(prefix))
                return popup->KindOf(i);
        return -1;
    };
    EXPECT_EQ(kindOf(QStringLiteral("function GetProperty(")), editor::ckMethod);
    EXPECT_EQ(kindOf(QStringLiteral("procedure LogString(")), editor::ckMethod);
    // Pick TableLookupDual: only its name goes in.
    for (int i = 0; i < popup->count(); ++i)
        if (popup->item(i)->text().contains(QLatin1String("TableLookupDual")))
            popup->setCurrentRow(i);
    QTest::keyClick(&editor(), Qt::Key_Return);
    EXPECT_TRUE(memo().Line(1).startsWith(QLatin1String("  VORN.TableLookupDual"))) << memo().Line(1).toStdString();
    EXPECT_FALSE(memo().Line(1).contains(u':'));
    // A script's own routines are functions and procedures.
    editor().HideCompletion();
    setScript(QStringLiteral("function Twice: Integer;\nbegin\nend;\nprocedure Note;\nbegin\nend;\n"
                             "begin\n  \nend."));
    memo().SetCursor(2, 7);
    editor().ShowAutoCompletion(false, 0, 0);
    ASSERT_TRUE(popup->isVisible());
    entries.clear();
    for (int i = 0; i < popup->count(); ++i)
        entries << popup->item(i)->text();
    EXPECT_EQ(kindOf(QStringLiteral("function Twice")), editor::ckFunction) << entries.join(u'|').toStdString();
    EXPECT_EQ(kindOf(QStringLiteral("procedure Note")), editor::ckProcedure) << entries.join(u'|').toStdString();
    editor().HideCompletion();
    // The fixed word list: no constructors or destructors, sorted ignoring case.
    const QStringList& words = win->completionWords();
    EXPECT_FALSE(words.contains(QStringLiteral("Create"), Qt::CaseInsensitive));
    EXPECT_FALSE(words.contains(QStringLiteral("Destroy"), Qt::CaseInsensitive));
    for (int i = 1; i < words.size(); ++i)
        ASSERT_LE(words[i - 1].compare(words[i], Qt::CaseInsensitive), 0) << i;
}

// With the caret moved beyond the end of the line's text, Ctrl+Space lists
// what may be typed at the caret (the script's routines among it), not the
// completions of the word before the blanks, and Return puts the chosen
// name at the caret.
TEST_F(MainWindowTest, CompletionBeyondTheLineEndListsWhatMayBeTypedThere)
{
    setScript(QStringLiteral("function Twice: Integer;\nbegin\nend;\nprocedure Note;\nbegin\nend;\n"
                             "begin\n  Tw\nend."));
    ASSERT_TRUE(scripter().CurrentScript());
    memo().SetCursor(4, 7);
    QTest::keyClick(&editor(), Qt::Key_Right);
    QTest::keyClick(&editor(), Qt::Key_Right);
    ASSERT_EQ(memo().CurX(), 6);
    QTest::keyClick(&editor(), Qt::Key_Space, Qt::ControlModifier);
    auto* popup = editor().Popup();
    ASSERT_TRUE(popup->isVisible());
    int note = -1;
    for (int i = 0; i < popup->count(); ++i)
        if (popup->item(i)->text() == QLatin1String("procedure Note"))
            note = i;
    ASSERT_GE(note, 0) << popup->count() << " entries, the first " << popup->item(0)->text().toStdString();
    popup->setCurrentRow(note);
    QTest::keyClick(&editor(), Qt::Key_Return);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(memo().Line(7), QStringLiteral("  Tw  Note"));
}

// An author goes on typing below a call not closed yet: the members of a
// global declared after a routine are still offered, on the list the dot
// opens after a pause and on Ctrl+Space.
TEST_F(MainWindowTest, CompletionSeesTheDeclarationsBelowAnUnfinishedLine)
{
    setScript(QStringLiteral("procedure Foo(a: Integer);\nbegin\nend;\nvar sl: TStringList;\nbegin\n  \nend."));
    ASSERT_TRUE(scripter().CurrentScript());
    memo().SetCursor(2, 5);
    editor().setFocus();
    QTest::keyClicks(&editor(), QStringLiteral("sl.Add('x'"));
    auto* popup = editor().Popup();
    QTest::keyClick(&editor(), Qt::Key_Escape);
    QTest::keyClick(&editor(), Qt::Key_Return);
    QTest::keyClicks(&editor(), QStringLiteral("sl."));
    auto entries = [&] {
        QStringList out;
        for (int i = 0; i < popup->count(); ++i)
            out << popup->item(i)->text();
        return out.join(u'|');
    };
    ASSERT_TRUE(waitFor([&] { return popup->isVisible(); })) << memo().Text().toStdString();
    EXPECT_TRUE(entries().contains(QLatin1String("Add("))) << entries().toStdString();
    QTest::keyClick(&editor(), Qt::Key_Escape);
    ASSERT_FALSE(popup->isVisible());
    QTest::keyClick(&editor(), Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(popup->isVisible());
    EXPECT_TRUE(entries().contains(QLatin1String("Add("))) << entries().toStdString();
    EXPECT_EQ(memo().Line(6), QStringLiteral("  sl."));
}

// Letters typed so far that make a reserved word ("to" on the way to
// "total") still list the routine's locals and parameters beside the
// globals on Ctrl+Space, and a list opens when only locals begin with them;
// the entry chosen goes in for the letters.
TEST_F(MainWindowTest, CtrlSpaceAfterLettersThatMakeAReservedWordListsTheLocals)
{
    auto entries = [&] {
        QStringList out;
        for (int i = 0; editor().Popup()->isVisible() && i < editor().Popup()->count(); ++i)
            out << editor().Popup()->item(i)->text();
        return out;
    };
    const struct {
        const char* script;  // the caret on the blank line
        const char* typed;
        QStringList listed;  // the entries beginning with the typed word
        const char* chosen;  // entered with Return
        const char* line;    // the line afterwards
    } cases[] = {
        {"var totalg: Integer;\nprocedure P;\nvar totall: Integer;\nbegin\n\nend;\nbegin\nend.", "  x := to",
         {"var totalg: Integer", "var totall: Integer"}, "var totall: Integer", "  x := totall"},
        {"procedure P;\nvar total, tomato: Integer;\nbegin\n\nend;\nbegin\nend.", "  x := to",
         {"var tomato: Integer", "var total: Integer"}, "var total: Integer", "  x := total"},
        {"procedure P(done: Boolean);\nvar doing: Integer;\nbegin\n\nend;\nbegin\nend.", "  while not do",
         {"var doing: Integer", "var done: Boolean"}, "var done: Boolean", "  while not done"},
        {"procedure P;\nvar ifs, andy, orders: Integer;\nbegin\n\nend;\nbegin\nend.", "  if ifs > 0 then or",
         {"var orders: Integer"}, "var orders: Integer", "  if ifs > 0 then orders"},
        {"procedure P;\nvar until1, modx, caseNo: Integer;\nbegin\n\nend;\nbegin\nend.", "  repeat until1 := mod",
         {"var modx: Integer"}, "var modx: Integer", "  repeat until1 := modx"},
        {"procedure P;\nbegin\nend;\nvar withx, thenx: Integer;\nbegin\n\nend.", "  with",
         {"var withx: Integer"}, "var withx: Integer", "  withx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        setScript(QString::fromLatin1(c.script));
        ASSERT_TRUE(scripter().CurrentScript());
        const int row = int(QString::fromLatin1(c.script).split(u'\n').indexOf(QString()));
        memo().SetCursor(0, row);
        editor().setFocus();
        QTest::keyClicks(&editor(), QString::fromLatin1(c.typed));
        QTest::keyClick(&editor(), Qt::Key_Escape); // a list the pause may have opened
        QTest::keyClick(&editor(), Qt::Key_Space, Qt::ControlModifier);
        ASSERT_TRUE(editor().Popup()->isVisible());
        const QString word = QString::fromLatin1(c.typed).section(u' ', -1);
        const QStringList listed = entries().filter(QRegularExpression(QStringLiteral("^var ") + word));
        EXPECT_EQ(listed, c.listed);
        const int at = int(entries().indexOf(QString::fromLatin1(c.chosen)));
        ASSERT_GE(at, 0);
        editor().Popup()->setCurrentRow(at);
        QTest::keyClick(&editor(), Qt::Key_Return);
        EXPECT_FALSE(editor().Popup()->isVisible());
        EXPECT_EQ(memo().Line(row), QString::fromLatin1(c.line));
    }
}

// The parameter hint on Ctrl+Shift+Space: the code just after a comment
// that closes on the caret line has it, a call typed in a comment that opens
// on the caret line has none.
TEST_F(MainWindowTest, TheParameterHintFollowsTheCodeJustAfterAComment)
{
    const struct {
        const char* lines;  // the caret at the end of the last line
        bool hint;
    } cases[] = {
        {"  { a note\n  }ShowMessage(", true},
        {"  (* a note\n  *) ShowMessage(", true},
        {"  x := 'a'+ShowMessage(", true},
        {"  { a note\n  ShowMessage(", false},
        {"  // ShowMessage(", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        setScript(QStringLiteral("var x;\nbegin\n%1\nend.").arg(QString::fromLatin1(c.lines)));
        const int row = 2 + int(QString::fromLatin1(c.lines).count(u'\n'));
        memo().SetCursor(int(memo().Line(row).size()), row);
        editor().setFocus();
        QTest::keyClick(&editor(), Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(editor().HintWindow()->isVisible(), c.hint);
        if (c.hint)
            EXPECT_TRUE(editor().HintWindow()->text().contains(QLatin1String("Msg"))) << editor().HintWindow()->text().toStdString();
        editor().HideHint();
    }
}

// An author types on at the pace of the list opened by the pause after a
// dot or a bracket: a blank is typed and turns no word into an entry, a whole
// name and Return make the next line (a function's brackets are not the
// IDE's), a started name and Return take the entry.
TEST_F(MainWindowTest, KeysTypedIntoTheListTheDotOpensReachTheScript)
{
    setScript(QStringLiteral("var sl: TStringList;\nbegin\n  \nend."));
    ASSERT_TRUE(scripter().CurrentScript());
    memo().SetCursor(2, 2);
    editor().setFocus();
    auto* popup = editor().Popup();
    const struct {
        const char* typed;
        Qt::Key then; // pressed with the list open; none: the list opens after the pause
    } steps[] = {{"if sl.", Qt::Key_unknown}, {"Count > 0 then sl.", Qt::Key_unknown}, {"Add", Qt::Key_Return},
                 {"sl.", Qt::Key_unknown},    {"Cl", Qt::Key_Return},
                 {"", Qt::Key_Return},        {"x := Abs(", Qt::Key_unknown}, {"in", Qt::Key_Space}};
    for (const auto& s : steps) {
        QTest::keyClicks(&editor(), QString::fromLatin1(s.typed));
        if (s.then == Qt::Key_unknown) {
            ASSERT_TRUE(waitFor([&] { return popup->isVisible(); })) << s.typed;
        } else {
            ASSERT_TRUE(popup->isVisible() || !*s.typed) << s.typed;
            QTest::keyClick(&editor(), s.then);
        }
    }
    QTest::keyClicks(&editor(), QStringLiteral("- 1);"));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(memo().Line(2), QStringLiteral("  if sl.Count > 0 then sl.Add"));
    EXPECT_EQ(memo().Line(3), QStringLiteral("  sl.Clear"));
    EXPECT_EQ(memo().Line(4), QStringLiteral("  x := Abs(in - 1);"));
    EXPECT_EQ(memo().Line(5), QStringLiteral("end."));
}

TEST_F(MainWindowTest, ScriptObjectsAndConstantsReachTheScripts)
{
    setScript(QStringLiteral("function Calculate;\nvar l;\nbegin\n"
                             "  vorn.LogString(valTrue);\n"
                             "  vorn.LogString(CorvaneActiveYellow);\n"
                             "  l := TCorvaneStringList.CreateList;\n"
                             "  vorn.LogString(l.Count);\n"
                             "  vorn.LogString(Utilities.items[1].Name);\n"
                             "  vorn.LogString(DynamicUIConfiguration.isEnabledPhotoButton);\n"
                             "end;"));
    key(Qt::Key_F9);
    EXPECT_EQ(logLines(*win).mid(1), (QStringList{QStringLiteral("2"), QStringLiteral("-2100"), QStringLiteral("0"),
                                                  QStringLiteral("Gasco"), QStringLiteral("True")}))
        << logLines(*win).join(u'|').toStdString();
}

TEST_F(MainWindowTest, DebugOptionsAndGridEditsChangeTheProject)
{
    ASSERT_TRUE(win->LoadProject(exampleProject()));
    TProject& p = *win->currentProject();
    QTableWidget* grid = win->debugProperties();
    ASSERT_GE(rowOf(grid, QStringLiteral("Units")), 0);
    EXPECT_EQ(rowOf(win->sExpressions(), QStringLiteral("Internal.Sexpressions1")), 0);
    EXPECT_LT(rowOf(grid, QStringLiteral("Internal.Sexpressions1")), 0);
    EXPECT_GE(rowOf(grid, QStringLiteral("ClientInfo.Company")), 0);
    ASSERT_EQ(win->globalProperties()->rowCount(), 1);

    // Ticking an option sets the project's flag and marks the project changed.
    QListWidgetItem* option = win->debugOptions()->item(2);
    const QRect r = win->debugOptions()->visualItemRect(option);
    win->toolBox()->setCurrentIndex(3);
    QTest::mouseClick(win->debugOptions()->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 8, r.center().y()));
    EXPECT_TRUE(p.isJSONResult);
    EXPECT_TRUE(p.isChanged);

    // A number takes a number; a text that is no number keeps the value.
    // A value the user typed is unsaved work: the project is marked changed,
    // so that closing offers to save it.
    win->action(QStringLiteral("acEditSelectedProperty"))->trigger();
    const int units = rowOf(grid, QStringLiteral("Units"));
    p.isChanged = false;
    grid->item(units, 1)->setText(QStringLiteral("5"));
    EXPECT_EQ((*p.areaItemData.find(QStringLiteral("Units")))->valueDouble, 5.0);
    EXPECT_TRUE(p.isChanged);
    ModalAnswer box;
    answerNextBox(QMessageBox::Ok, &box);
    grid->item(units, 1)->setText(QStringLiteral("many"));
    EXPECT_TRUE(box.seen);
    EXPECT_EQ(box.text, QStringLiteral("'many' is not a valid floating point value"));
    EXPECT_EQ(grid->item(units, 1)->text(), QStringLiteral("5"));
    EXPECT_EQ((*p.areaItemData.find(QStringLiteral("Units")))->valueDouble, 5.0);
    // Booleans: "False" is false, "maybe" is refused.
    const int remote = rowOf(grid, QStringLiteral("Has Remote"));
    grid->item(remote, 1)->setText(QStringLiteral("False"));
    EXPECT_FALSE((*p.areaItemData.find(QStringLiteral("Has Remote")))->valueBoolean);
    answerNextBox(QMessageBox::Ok, &box);
    grid->item(remote, 1)->setText(QStringLiteral("maybe"));
    EXPECT_EQ(box.text, QStringLiteral("'maybe' is not a valid boolean value"));

    // Use as Get / Use as Set put quoted keys into the script.
    setScript(QStringLiteral("begin\n\nend."));
    memo().SetCursor(0, 1);
    grid->setCurrentCell(rowOf(grid, QStringLiteral("Units")), 0);
    win->execute(QStringLiteral("acUseSelectedProperty"));
    EXPECT_EQ(memo().Line(1), QStringLiteral("VORN.GetProperty('Units')"));
}

// An error of an action taken while a run stands paused is an error of the
// paused script: one log line with where it stopped, the run ends, and no
// message box comes. Without a run the same error shows its box.
TEST_F(MainWindowTest, AnErrorOfAnActionWhilePausedEndsTheRunAsItsError)
{
    ASSERT_TRUE(win->LoadProject(exampleProject()));
    win->action(QStringLiteral("acEditSelectedProperty"))->trigger();
    QTableWidget* grid = win->debugProperties();
    const int units = rowOf(grid, QStringLiteral("Units"));
    ASSERT_GE(units, 0);
    const QString unitsBefore = grid->item(units, 1)->text();
    const struct {
        const char* name;
        std::function<void()> action;
        QString error;
    } cases[] = {
        {"a value typed into the Available Properties",
         [&] { grid->item(units, 1)->setText(QStringLiteral("many")); },
         QStringLiteral("'many' is not a valid floating point value")},
        {"a tool window's command",
         [&] { ide::Guarded(win.get(), [] { throw Exception(QStringLiteral("The tool window failed")); }); },
         QStringLiteral("The tool window failed")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setScript(QStringLiteral("function Calculate;\nbegin\n  vorn.LogString('before');\n"
                                 "  vorn.LogString('after');\nend;"));
        memo().SetCursor(0, 3);
        key(Qt::Key_F5);
        win->logPane()->clear();
        ModalAnswer box;
        answerNextBox(QMessageBox::Ok, &box);
        bool stillPaused = false;
        steps.push_back([&] {
            c.action();
            stillPaused = paused();
        });
        // A run that the error left paused ends here.
        steps.push_back([&] { key(Qt::Key_F2, Qt::ControlModifier); });
        runWithSteps(Qt::Key_F9);
        steps.clear();
        EXPECT_TRUE(stillPaused) << "the error ends the pause when the action is over";
        EXPECT_FALSE(scripter().Running());
        // The engine's report of an error of a statement: the message, the
        // statement's instruction, and its row.
        const QString log = logLines(*win).join(u'|');
        EXPECT_TRUE(log.startsWith(QStringLiteral("Processing procedure Calculate|before|Script Error => ") + c.error
                                   + QStringLiteral(" when evaluating instruction ")))
            << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral(" in row: 4, col: "))) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("after")));
        EXPECT_FALSE(box.seen) << box.text.toStdString();
        // Without a run, the error is shown in a box.
        answerNextBox(QMessageBox::Ok, &box);
        c.action();
        EXPECT_TRUE(box.seen);
        EXPECT_EQ(box.text, c.error);
        key(Qt::Key_F5);  // the breakpoint off again
    }
    EXPECT_EQ(grid->item(units, 1)->text(), unitsBefore);
}

// The Available Properties list the item's values, then the existing
// item's (with showExistingItem), the default file data, the basic file
// data (with either import flag) and the complete file data (with its own
// flag), each section sorted; a key of two maps shows in both sections.
// The option boxes refill the grid at once and mark the project changed.
TEST_F(MainWindowTest, AvailablePropertiesShowTheSectionsTheOptionsChoose)
{
    ASSERT_TRUE(win->LoadProject(exampleProject()));
    TProject& p = *win->currentProject();
    auto fill = [](TResultMap& map, std::initializer_list<const char*> keys) {
        map.clear();
        for (const char* key : keys) {
            auto value = std::make_shared<TResult>();
            value->dataType = rdtString;
            map.set(QString::fromLatin1(key), value);
        }
    };
    fill(p.areaItemData, {"b", "A"});
    fill(p.existingAreaItemData, {"Existing.x"});
    fill(p.defaultFileData, {"d2", "d1"});
    fill(p.basicFileData, {"bas"});
    fill(p.completeFileData, {"com", "b"});
    win->FillDebugProperties();
    win->toolBox()->setCurrentIndex(3);
    QListWidget* options = win->debugOptions();
    auto tick = [options](int index) {
        options->scrollToItem(options->item(index));
        const QRect r = options->visualItemRect(options->item(index));
        QTest::mouseClick(options->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 8, r.center().y()));
    };
    auto keys = [this] {
        QStringList k;
        for (int r = 0; r < win->debugProperties()->rowCount(); ++r)
            k << win->debugProperties()->item(r, 0)->text();
        return k.join(u' ');
    };
    EXPECT_EQ(keys(), QStringLiteral("A b d1 d2"));
    tick(11);  // showExistingItem
    EXPECT_EQ(keys(), QStringLiteral("A b Existing.x d1 d2"));
    tick(1);  // importCompleteFileData
    EXPECT_EQ(keys(), QStringLiteral("A b Existing.x d1 d2 bas b com"));
    p.isChanged = false;
    tick(11);
    EXPECT_EQ(keys(), QStringLiteral("A b d1 d2 bas b com"));
    EXPECT_FALSE(p.showExistingItem);
    EXPECT_TRUE(p.isChanged);
    tick(1);
    tick(0);  // importBasicFileData
    EXPECT_EQ(keys(), QStringLiteral("A b d1 d2 bas"));
}

// Use as Get and Use as Set on a stored expressions key of the Available
// Properties (spelled "Internal.SExpressions...", it stays in that grid):
// an empty value and one without a script only say so, and Set refuses the
// key; one with a script replaces an edited script after the question, with
// its two import flags.
TEST_F(MainWindowTest, UseAsGetAndSetOnStoredExpressions)
{
    ASSERT_TRUE(win->LoadProject(exampleProject()));
    TProject& p = *win->currentProject();
    auto text = [](const char* value) {
        auto r = std::make_shared<TResult>();
        r->dataType = rdtString;
        r->valueString = QString::fromLatin1(value);
        return r;
    };
    p.areaItemData.set(QStringLiteral("Internal.SExpressionsA"), text(""));
    p.areaItemData.set(QStringLiteral("Internal.SExpressionsB"), text(R"({"_expressions":[]})"));
    p.areaItemData.set(QStringLiteral("Internal.SExpressionsC"),
                       text(R"({"importCompleteFileData":true,"_scriptExpressions":[{"script":"begin\r\nend."}]})"));
    win->FillDebugProperties();
    win->toolBox()->setCurrentIndex(3);
    QTableWidget* grid = win->debugProperties();
    auto use = [&](const char* key, const char* entry, QMessageBox::StandardButton answer) {
        ModalAnswer box;
        answerNextBox(answer, &box);
        grid->setFocus();
        grid->setCurrentCell(rowOf(grid, QString::fromLatin1(key)), 0);
        EXPECT_TRUE(chooseMenuEntry(openContextMenu(grid), QString::fromLatin1(entry))) << key << entry;
        win->activateWindow();
        QApplication::setActiveWindow(win.get());
        return box.text;
    };
    setScript(QStringLiteral("begin\nend."));
    QTest::keyClicks(&editor(), QStringLiteral("// mine "));
    const QString edited = memo().Text();
    EXPECT_EQ(use("Internal.SExpressionsA", "Use as Get", QMessageBox::Ok),
              QStringLiteral("The selected SExpressions is empty."));
    EXPECT_EQ(use("Internal.SExpressionsB", "Use as Get", QMessageBox::Ok),
              QStringLiteral("The selected SExpressions does not contain script data."));
    EXPECT_EQ(use("Internal.SExpressionsC", "Use as Set", QMessageBox::Ok), QStringLiteral("SExpressions cannot be set."));
    const QString question =
        QStringLiteral("The current script is modified.\nDo you want to overwrite it with the sexpression script?");
    EXPECT_EQ(use("Internal.SExpressionsC", "Use as Get", QMessageBox::Cancel), question);
    EXPECT_EQ(memo().Text(), edited);
    EXPECT_FALSE(p.importCompleteFileData);
    EXPECT_EQ(use("Internal.SExpressionsC", "Use as Get", QMessageBox::Yes), question);
    EXPECT_EQ(memoLines(memo()), (QStringList{QStringLiteral("begin"), QStringLiteral("end.")}));
    EXPECT_TRUE(p.importCompleteFileData);
    EXPECT_EQ(win->debugOptions()->item(1)->checkState(), Qt::Checked);
    // The replaced script is unsaved work: closing asks, and Cancel keeps it.
    ModalAnswer closing;
    answerNextBox(QMessageBox::Cancel, &closing);
    EXPECT_FALSE(win->close());
    EXPECT_EQ(closing.text, QStringLiteral("The project has unsaved changes.\nDo you want to save them now?"));
    EXPECT_EQ(memoLines(memo()), (QStringList{QStringLiteral("begin"), QStringLiteral("end.")}));
}

// A row the grid shows for a key of no shown map (a script set a value of
// the area, which the grid then lists): an edit of it changes nothing and
// says so in the log.
TEST_F(MainWindowTest, AnEditedRowOfNoShownMapLogsInvalidData)
{
    ASSERT_TRUE(win->LoadProject(exampleProject()));
    TProject& p = *win->currentProject();
    setScript(QStringLiteral("function Calculate;\nbegin\n  vorn.SetProperty('Area.Name', 'Hall');\nend;"));
    key(Qt::Key_F9);
    QTableWidget* grid = win->debugProperties();
    const int row = rowOf(grid, QStringLiteral("Area.Name"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(grid->item(row, 1)->text(), QStringLiteral("Hall"));
    win->action(QStringLiteral("acEditSelectedProperty"))->trigger();
    grid->item(row, 1)->setText(QStringLiteral("Lobby"));
    EXPECT_EQ(logLines(*win).value(logLines(*win).size() - 1), QStringLiteral("Invalid Data in Properties"));
    EXPECT_EQ((*p.areaData.find(QStringLiteral("Area.Name")))->valueString, QStringLiteral("Hall"));
}

TEST_F(MainWindowTest, PropertyPopupsOpenTheirToolWindows)
{
    TDlgNewBulkValidationRow validation;
    TFormViewExpressions viewer;
    DlgNewBulkValidationRow = &validation;
    FormViewExpressions = &viewer;
    win->ActionControl();
    ASSERT_TRUE(win->LoadProject(exampleProject()));
    setScript(QStringLiteral("begin\n\nend."));
    memo().SetCursor(0, 1);

    // Create Validator...: the dialog's row goes in at the caret.
    QTableWidget* grid = win->debugProperties();
    grid->setCurrentCell(rowOf(grid, QStringLiteral("Units")), 0);
    auto* timer = new QTimer(win.get());
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
        if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            for (QPushButton* b : dlg->findChildren<QPushButton*>())
                if (b->text() == QLatin1String("Ok"))
                    b->click();
        }
    });
    timer->start(10);
    win->execute(QStringLiteral("acCreateValidatorFromSelectedProperty"));
    EXPECT_EQ(validation.propertyName, QStringLiteral("Units"));
    EXPECT_TRUE(memo().Line(1).startsWith(QLatin1String("['Units', "))) << memo().Line(1).toStdString();

    // View/Use... on an SExpressions row opens the viewer on it.
    win->sExpressions()->setCurrentCell(0, 0);
    win->execute(QStringLiteral("pmExpressionsViewUse"));
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_EQ(viewer.id, QStringLiteral("Internal.Sexpressions1"));
    DlgNewBulkValidationRow = nullptr;
    FormViewExpressions = nullptr;
}

// A row put in before an array's closing bracket gives the element above it
// its comma: row and comma are one edit, which one Ctrl+Z takes back whole,
// leaving the caret where the row went in, and Ctrl+Y puts back.
TEST_F(MainWindowTest, ARowBeforeTheClosingBracketAndItsCommaAreOneEdit)
{
    TDlgNewBulkValidationRow validation;
    TDlgNewBulkVornMessageRow message;
    DlgNewBulkValidationRow = &validation;
    DlgNewBulkVornMessageRow = &message;
    win->ActionControl();
    ASSERT_TRUE(win->LoadProject(exampleProject()));
    const QString script = QStringLiteral("begin\n  a := [\n    ['x']\n\n  ];\nend.");
    const struct {
        const char* action;
        TBulkRowDialogBase* dialog;
        int caretX;  // on the empty line before the bracket; past its end too
    } cases[] = {
        {"acCreateValidatorFromSelectedProperty", &validation, 0},
        {"acCreateVornMessageFromSelectedProperty", &message, 4},
    };
    QTableWidget* grid = win->debugProperties();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        setScript(script);
        const QStringList before = memoLines(memo());
        memo().SetCursor(c.caretX, 3);
        grid->setCurrentCell(rowOf(grid, QStringLiteral("Units")), 0);
        auto* timer = new QTimer(win.get());
        QObject::connect(timer, &QTimer::timeout, timer, [timer, &c] {
            if (QApplication::activeModalWidget() != c.dialog)
                return;
            timer->stop();
            timer->deleteLater();
            QTest::mouseClick(c.dialog->btnOk, Qt::LeftButton);
        });
        timer->start(10);
        win->execute(QString::fromLatin1(c.action));
        QString row = c.dialog->line;
        ASSERT_TRUE(row.endsWith(u',')) << row.toStdString();
        row.chop(1);
        QStringList after = before;
        after[2] = QStringLiteral("    ['x'],");
        after[3] = QString(c.caretX, u' ') + row;
        EXPECT_EQ(memoLines(memo()), after);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), row);
        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(memoLines(memo()), before);
        // The caret is back where the row went in, with nothing selected:
        // the next key goes in there and replaces no line break.
        EXPECT_EQ(memo().CurX(), c.caretX);
        EXPECT_EQ(memo().CurY(), 3);
        EXPECT_FALSE(memo().HasSelection()) << memo().Selection().toStdString();
        key(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(memoLines(memo()), after);
        key(Qt::Key_Z, Qt::ControlModifier);
        key(Qt::Key_Q);
        QStringList typed = before;
        typed[3] = QString(c.caretX, u' ') + u'q';
        EXPECT_EQ(memoLines(memo()), typed);
    }
    DlgNewBulkValidationRow = nullptr;
    DlgNewBulkVornMessageRow = nullptr;
}

TEST_F(MainWindowTest, ADefinitionThatDoesNotReadLeavesTheExpressionsViewerAsItWas)
{
    TFormViewExpressions viewer;
    FormViewExpressions = &viewer;
    ASSERT_TRUE(win->LoadProject(exampleProject()));
    auto broken = std::make_shared<TResult>();
    broken->valueString = QStringLiteral(R"({"isStoreResultInItem":true,"_expressions":[{"_operator":)");
    win->currentProject()->AddKeyValue(win->currentProject()->areaItemData, QStringLiteral("Internal.Sexpressions2"),
                                       broken, rdtString);
    win->FillDebugProperties();
    QTableWidget* grid = win->sExpressions();
    auto viewUse = [&](const char* key) {
        const int row = rowOf(grid, QString::fromLatin1(key));
        ASSERT_GE(row, 0) << key;
        const QPoint at = grid->visualRect(grid->model()->index(row, 0)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    };

    // A sound definition, then one that does not read.
    viewUse("Internal.Sexpressions1");
    ASSERT_TRUE(viewer.isVisible());
    const QString title = viewer.windowTitle();
    const QString script = viewer.ScrMemo1->Memo().Text();
    ASSERT_EQ(viewer.tvParseTree->topLevelItemCount(), 1);
    ModalAnswer error;
    answerNextBox(QMessageBox::Ok, &error);
    viewUse("Internal.Sexpressions2");
    EXPECT_TRUE(error.seen);
    EXPECT_EQ(viewer.windowTitle(), title);
    EXPECT_EQ(viewer.id, QStringLiteral("Internal.Sexpressions1"));
    EXPECT_EQ(viewer.ScrMemo1->Memo().Text(), script);

    // The window still works on the sound definition.
    QListWidget* trees = viewer.lbParseTreeExpressions;
    QTest::mouseClick(trees->viewport(), Qt::LeftButton, {}, trees->visualItemRect(trees->item(0)).center());
    ASSERT_EQ(viewer.tvParseTree->topLevelItemCount(), 1);
    EXPECT_EQ(viewer.tvParseTree->topLevelItem(0)->text(0), QStringLiteral("*"));
    QTest::mouseClick(viewer.btnConvertAllExpressionsToOneScript, Qt::LeftButton);
    EXPECT_TRUE(viewer.ScrMemo1->Memo().Text().contains(
        QLatin1String("vorn.SetProperty('Rated Capacity', vorn.GetProperty('Cost') * vorn.GetProperty('Units'));")));
    QTest::mouseClick(viewer.btnConvertAllExpressionsAndPutIntoScript, Qt::LeftButton);
    EXPECT_TRUE(win->currentProject()->evaluateOnItemInfoPropertyChange);
    EXPECT_TRUE(memoLines(memo()).join(u'\n').contains(QLatin1String("vorn.SetProperty('Rated Capacity'")));
    FormViewExpressions = nullptr;
}

// Every command that puts a whole script into the editor does it as one
// edit: Ctrl+Z brings the loaded script back unmodified with the
// breakpoints of its lines, Ctrl+Y the new script without them.
TEST_F(MainWindowTest, AScriptPutIntoTheEditorIsUndoneWithTheBreakpointsOfItsLines)
{
    TFormViewExpressions viewer;
    FormViewExpressions = &viewer;
    auto stored = std::make_shared<TResult>();
    stored->dataType = rdtString;
    stored->valueString = QStringLiteral(R"({"_scriptExpressions":[{"script":"// stored\r\nbegin\r\nend."}]})");
    auto useAsGet = [&] {
        TProject& p = *win->currentProject();
        p.areaItemData.set(QStringLiteral("Internal.SExpressionsC"), stored);
        win->FillDebugProperties();
        win->toolBox()->setCurrentIndex(3);
        QTableWidget* grid = win->debugProperties();
        grid->setFocus();
        grid->setCurrentCell(rowOf(grid, QStringLiteral("Internal.SExpressionsC")), 0);
        EXPECT_TRUE(chooseMenuEntry(openContextMenu(grid), QStringLiteral("Use as Get")));
    };
    auto convertAndPut = [&] {
        QTableWidget* grid = win->sExpressions();
        const int row = rowOf(grid, QStringLiteral("Internal.Sexpressions1"));
        ASSERT_GE(row, 0);
        const QPoint at = grid->visualRect(grid->model()->index(row, 0)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        ASSERT_TRUE(viewer.isVisible());
        QTest::mouseClick(viewer.btnConvertAllExpressionsAndPutIntoScript, Qt::LeftButton);
        viewer.hide();
    };
    const struct {
        const char* what;
        std::function<void()> put;
        const char* text; // in the new script
    } cases[] = {
        {"audit step template", [&] { win->execute(QStringLiteral("acCreateAuditScriptInterface")); },
         "// vorn interface for audit step scripts"},
        {"expression template", [&] { win->execute(QStringLiteral("actCreateExpressionScriptInterface")); },
         "// vorn interface for item expression scripts"},
        {"Use as Get", useAsGet, "// stored"},
        {"Convert all Expressions and put into script", convertAndPut,
         "vorn.SetProperty('Rated Capacity', vorn.GetProperty('Cost') * vorn.GetProperty('Units'));"},
    };
    auto breakpoints = [this] {
        QList<int> r;
        for (int i = 0; i < memo().LineCount(); ++i)
            if (memo().BreakPoint(i))
                r << i;
        return r;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(win->LoadProject(exampleProject()));
        const QString loaded = memo().Text();
        for (int line : {1, 3}) {
            memo().SetCursor(0, line);
            key(Qt::Key_F5);
        }
        ASSERT_EQ(breakpoints(), (QList<int>{1, 3}));
        ASSERT_FALSE(memo().Modified());

        c.put();
        const QString put = memo().Text();
        EXPECT_TRUE(put.contains(QString::fromUtf8(c.text))) << put.toStdString();
        EXPECT_TRUE(memo().Modified());
        EXPECT_EQ(breakpoints(), QList<int>{});
        for (int round = 0; round < 2; ++round) {
            key(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(memo().Text(), loaded) << round;
            EXPECT_FALSE(memo().Modified()) << round;
            EXPECT_EQ(breakpoints(), (QList<int>{1, 3})) << round;
            key(Qt::Key_Y, Qt::ControlModifier);
            EXPECT_EQ(memo().Text(), put) << round;
            EXPECT_EQ(breakpoints(), QList<int>{}) << round;
        }
        key(Qt::Key_Z, Qt::ControlModifier);
        win->currentProject()->isChanged = false; // the next load asks nothing
    }
    FormViewExpressions = nullptr;
}

namespace {

// Chooses an entry of a combo box with the keyboard, as a user does.
void choose(QComboBox* box, const QString& text)
{
    const int target = box->findText(text);
    ASSERT_GE(target, 0) << text.toStdString();
    box->setFocus();
    for (int i = 0; i < box->count() && box->currentIndex() != target; ++i)
        QTest::keyClick(box, box->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(box->currentIndex(), target);
}

void type(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

// A bulk row as a user makes it: the dialog filled while it is shown and
// ended with a click on Ok.
struct BulkRow {
    const char* property;
    const char* operation;
    QString value, value2;
    QString colours[2];  // validation rows
    QString visibilities[2];
    QString message;     // message rows
    QString line;        // the dialog's row
};

} // namespace

// The rows that "Create Validator..." and "Create Vorn Message..." put into
// the expression template, each on a new line between its array's
// brackets, give a script that compiles and runs.
TEST_F(MainWindowTest, BulkRowsInTheExpressionTemplateCompile)
{
    TDlgNewBulkValidationRow validation;
    TDlgNewBulkVornMessageRow message;
    DlgNewBulkValidationRow = &validation;
    DlgNewBulkVornMessageRow = &message;
    win->ActionControl();
    ASSERT_TRUE(win->LoadProject(exampleProject()));
    win->execute(QStringLiteral("actCreateExpressionScriptInterface"));

    const BulkRow validationRows[] = {
        {"Units", "valLess", QStringLiteral("12.5"), {}, {QStringLiteral("CorvaneDangerRed"), QStringLiteral("valDontChange")},
         {QStringLiteral("valTrue"), QStringLiteral("valDontChange")}, {},
         QStringLiteral("['Units', valLess, 12.5, valIgnore, CorvaneDangerRed, valDontChange, valTrue, valDontChange],")},
        {"Units", "valEquals", QStringLiteral("abc"), {}, {QStringLiteral("valDefault"), QStringLiteral("valDefault")},
         {QStringLiteral("valTrue"), QStringLiteral("valTrue")}, {},
         QStringLiteral("['Units', valEquals, 'abc', valIgnore, valDefault, valDefault, valTrue, valTrue],")},
        {"Cost", "valEquals", QStringLiteral("VALIGNORE"), {}, {QStringLiteral("valDefault"), QStringLiteral("valDefault")},
         {QStringLiteral("valTrue"), QStringLiteral("valTrue")}, {},
         QStringLiteral("['Cost', valEquals, VALIGNORE, valIgnore, valDefault, valDefault, valTrue, valTrue],")},
        {"Cost", "valInRange", QStringLiteral("1"), QStringLiteral("10"),
         {QStringLiteral("valDefault"), QStringLiteral("valDefault")}, {QStringLiteral("valTrue"), QStringLiteral("valTrue")}, {},
         QStringLiteral("['Cost', valInRange, 1, 10, valDefault, valDefault, valTrue, valTrue],")},
        // Only a number the compiler reads goes in as a number.
        {"Cost", "valInRange", QStringLiteral("1e999"), QStringLiteral("99999999999999999999"),
         {QStringLiteral("valDefault"), QStringLiteral("valDefault")}, {QStringLiteral("valTrue"), QStringLiteral("valTrue")}, {},
         QStringLiteral("['Cost', valInRange, '1e999', '99999999999999999999', valDefault, valDefault, valTrue, valTrue],")},
    };
    const BulkRow messageRows[] = {
        {"Units", "valAlways", {}, {}, {}, {}, QStringLiteral("Check the value"),
         QStringLiteral("['', valAlways, valIgnore, valIgnore, 'Check the value', false],")},
        {"Internal.Name", "valIsNullOrEmpty", {}, {}, {}, {}, QStringLiteral("Name missing"),
         QStringLiteral("['Internal.Name', valIsNullOrEmpty, valIgnore, valIgnore, 'Name missing', false],")},
        {"Units", "valGreater", QStringLiteral("-1e-400"), {}, {}, {}, QStringLiteral("Too small"),
         QStringLiteral("['Units', valGreater, '-1e-400', valIgnore, 'Too small', false],")},
    };

    QTableWidget* grid = win->debugProperties();
    auto insertRows = [&](const QString& arrayLine, const char* action, TBulkRowDialogBase& dialog,
                          const auto& rows) {
        // The caret goes to the end of the line with the array's opening bracket.
        const int opening = int(memoLines(memo()).indexOf(arrayLine)) + 1;
        ASSERT_GT(opening, 0);
        memo().SetCursor(memo().Line(opening).size(), opening);
        for (const BulkRow& row : rows) {
            SCOPED_TRACE(row.line.toStdString());
            key(Qt::Key_Return);
            grid->setCurrentCell(rowOf(grid, QString::fromLatin1(row.property)), 0);
            auto* timer = new QTimer(win.get());
            QObject::connect(timer, &QTimer::timeout, timer, [&, timer] {
                if (QApplication::activeModalWidget() != &dialog)
                    return;
                timer->stop();
                timer->deleteLater();
                choose(dialog.cbOperation, QString::fromLatin1(row.operation));
                if (dialog.edtValue->isEnabled())
                    type(dialog.edtValue, row.value);
                if (dialog.edtValue2->isEnabled())
                    type(dialog.edtValue2, row.value2);
                if (&dialog == &validation) {
                    choose(validation.cbColorTrue, row.colours[0]);
                    choose(validation.cbColorFalse, row.colours[1]);
                    choose(validation.cbVisibilityTrue, row.visibilities[0]);
                    choose(validation.cbVisibilityFalse, row.visibilities[1]);
                } else {
                    type(message.edtMessageTrue, row.message);
                }
                QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
            });
            timer->start(10);
            win->execute(QString::fromLatin1(action));
            EXPECT_EQ(dialog.line, row.line);
        }
        // Each row on its line; the last without its comma.
        const QStringList lines = memoLines(memo());
        for (int i = 0; i < int(std::size(rows)); ++i) {
            QString expected = QStringLiteral("    ") + rows[i].line;
            if (i + 1 == int(std::size(rows)))
                expected.chop(1);
            EXPECT_EQ(lines.value(opening + 1 + i), expected);
        }
        EXPECT_EQ(lines.value(opening + 1 + int(std::size(rows))), QStringLiteral("    ];"));
    };
    insertRows(QStringLiteral("    validationArray :="), "acCreateValidatorFromSelectedProperty", validation,
               validationRows);
    insertRows(QStringLiteral("    vornMessageArray :="), "acCreateVornMessageFromSelectedProperty", message,
               messageRows);

    // The script compiles and runs.
    win->logPane()->clear();
    win->execute(QStringLiteral("acRunIsComplete"));
    EXPECT_EQ(logLines(*win), (QStringList{QStringLiteral("Processing function IsComplete"),
                                           QStringLiteral("IsComplete result: True")}))
        << memoLines(memo()).join(u'\n').toStdString();
    DlgNewBulkValidationRow = nullptr;
    DlgNewBulkVornMessageRow = nullptr;
}

// The regional settings come from the user's locale in both programs, as
// each starts: a script's dates, times and numbers read the same in the IDE
// and in the script runner (with the C locale of a machine where no region
// was chosen too), and the runner follows the locale it is given.
TEST_F(MainWindowTest, AScriptPrintsTheSameDatesAndNumbersInTheIdeAndInTheRunner)
{
    struct Pinned {
        ~Pinned() { rtl::pinForTests(); }
    } pinned;
    rtl::loadFromSystemLocale();  // as the program's start does
    const QStringList texts{
        QStringLiteral("DateToStr(EncodeDate(2026, 12, 15))"),
        QStringLiteral("TimeToStr(EncodeTime(18, 5, 7, 0))"),
        QStringLiteral("DateTimeToStr(EncodeDate(2026, 12, 15) + 0.75)"),
        QStringLiteral("FormatDateTime('dddddd ddddd t', EncodeDate(2026, 12, 15))"),
        QStringLiteral("FormatFloat('#,##0.00', 1234.5)"),
        QStringLiteral("FloatToStr(1234.5)"),
    };
    QString body;
    for (const QString& t : texts)
        body += QStringLiteral("  PRINT(%1);\n").arg(t);
    setScript(QStringLiteral("procedure Calculate;\nbegin\n%1end;\n")
                  .arg(QString(body).replace(QStringLiteral("PRINT"), QStringLiteral("vorn.LogString"))));
    key(Qt::Key_F9);
    QStringList inIde = logLines(*win);
    ASSERT_FALSE(inIde.isEmpty());
    inIde.removeFirst();  // Processing procedure Calculate

    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("texts.pas")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("begin\n%1end.\n").arg(QString(body).replace(QStringLiteral("PRINT"), QStringLiteral("WriteLn"))).toUtf8());
    file.close();
    auto runner = [&](const QString& locale) {
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!locale.isEmpty())
            env.insert(QStringLiteral("LC_ALL"), locale);
        run.setProcessEnvironment(env);
        run.start(QStringLiteral(VORN_SCRIPTRUN), {file.fileName()});
        // A minute of the clock at most: the runner ends in milliseconds.
        EXPECT_TRUE(run.waitForFinished(60000)) << "the runner did not end";
        return QString::fromUtf8(run.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    };
    EXPECT_EQ(runner(QString()), inIde);
    EXPECT_EQ(inIde.size(), texts.size()) << inIde.join(u'\n').toStdString();

    // The runner given a German locale writes its texts.
    const QStringList german = runner(QStringLiteral("de_DE.UTF-8"));
    ASSERT_EQ(german.size(), texts.size());
    EXPECT_EQ(german[0], QStringLiteral("15.12.26"));
    EXPECT_EQ(german[4], QStringLiteral("1.234,50"));
    EXPECT_EQ(german[5], QStringLiteral("1234,5"));
}
