// The standard edit actions of script forms: tool buttons standing for
// them cut, copy, paste, select, undo and delete in the edit that has the
// focus, and are enabled only while that edit can.
#include "form_test_support.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QtTest/QTest>

namespace {

// Seven tool buttons are tied by name to the actions of one list, so a button's caption and
// enabled state come from its action. The fixture opens this form with a small script before each
// test. The tests then click the real Qt buttons and read back the edit's text, the focus and the
// clipboard. The clipboard belongs to the application and not to the form, so each test puts it in
// a known state first. Within a test the order of the clicks matters, since each one works on the
// text, selection and clipboard that the last one left.
const char* const kEditForm = R"(object EditForm: TEditForm
  Left = 0
  Top = 0
  Caption = 'Edit'
  ClientHeight = 200
  ClientWidth = 560
  object Tools: TToolBar
    Left = 0
    Top = 0
    Width = 560
    Height = 29
    ButtonWidth = 70
    List = True
    ShowCaptions = True
    TabOrder = 0
    object CutButton: TToolButton
      Left = 0
      Top = 0
      Action = EditCut1
    end
    object CopyButton: TToolButton
      Left = 70
      Top = 0
      Action = EditCopy1
    end
    object PasteButton: TToolButton
      Left = 140
      Top = 0
      Action = EditPaste1
    end
    object SelectAllButton: TToolButton
      Left = 210
      Top = 0
      Action = EditSelectAll1
    end
    object UndoButton: TToolButton
      Left = 280
      Top = 0
      Action = EditUndo1
    end
    object DeleteButton: TToolButton
      Left = 350
      Top = 0
      Action = EditDelete1
    end
    object OwnCopyButton: TToolButton
      Left = 420
      Top = 0
      Action = OwnCopy
    end
  end
  object Name: TEdit
    Left = 8
    Top = 40
    Width = 200
    Height = 21
    TabOrder = 1
  end
  object Fixed: TEdit
    Left = 8
    Top = 70
    Width = 200
    Height = 21
    ReadOnly = True
    TabOrder = 2
    Text = 'fixed'
  end
  object Notes: TMemo
    Left = 220
    Top = 40
    Width = 200
    Height = 100
    TabOrder = 3
  end
  object Log: TLabel
    Left = 8
    Top = 180
    Width = 200
    Height = 13
  end
  object Actions: TActionList
    Left = 440
    Top = 160
    object EditCut1: TEditCut
      Category = 'Edit'
      Caption = 'Cu&t'
      Hint = 'Cut|Cuts the selection and puts it on the Clipboard'
      ShortCut = 16472
    end
    object EditCopy1: TEditCopy
      Category = 'Edit'
      Caption = '&Copy'
      ShortCut = 16451
    end
    object EditPaste1: TEditPaste
      Category = 'Edit'
      Caption = '&Paste'
      ShortCut = 16470
    end
    object EditSelectAll1: TEditSelectAll
      Category = 'Edit'
      Caption = 'Select &All'
      ShortCut = 16449
    end
    object EditUndo1: TEditUndo
      Category = 'Edit'
      Caption = '&Undo'
      ShortCut = 16474
    end
    object EditDelete1: TEditDelete
      Category = 'Edit'
      Caption = '&Delete'
      ShortCut = 46
    end
    object OwnCopy: TEditCopy
      Caption = 'Own'
      OnExecute = OwnCopyExecute
    end
  end
end
)";

struct EditForms : ScriptedForm {
    void SetUp() override
    {
        // OwnCopy is the one action in the form text that names an event, so its handler is the
        // one procedure the script has to define.
        open("TEditForm", kEditForm,
             "{$FORM TEditForm, form.sfm}\nprocedure OwnCopyExecute(Sender);\nbegin\n  Log.Caption := 'own copy';\nend;\n"
             "begin\nend\n");
    }
    QToolButton* button(const char* name) const { return child<QToolButton>(name); }
    // Qt drops mouse input to a disabled widget, so clicking a button whose action is off changes
    // nothing and raises no error.
    void click(const char* name) const { QTest::mouseClick(button(name), Qt::LeftButton); }
};

} // namespace

TEST_F(EditForms, StandardEditActionsActOnTheFocusedEdit)
{
    auto* name = child<QLineEdit>("Name");
    auto* notes = child<QPlainTextEdit>("Notes");
    // Starting empty means that the "wall" expected later can only come from the copy step.
    QApplication::clipboard()->clear();
    // Nothing focused that edits: every action is off.
    for (const char* b : {"CutButton", "CopyButton", "PasteButton", "SelectAllButton", "UndoButton", "DeleteButton"})
        EXPECT_FALSE(button(b)->isEnabled()) << b;
    // CutButton has no caption of its own in the form text; this one is the action's, ampersand
    // included.
    EXPECT_EQ(button("CutButton")->text(), QStringLiteral("Cu&t"));

    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("north wall"));
    // Typing leaves a caret and no selection, so there is nothing to copy yet, but there is text
    // to select and typing to undo.
    EXPECT_FALSE(button("CopyButton")->isEnabled());
    EXPECT_TRUE(button("SelectAllButton")->isEnabled());
    EXPECT_TRUE(button("UndoButton")->isEnabled());
    // Select "wall" with the keyboard; the buttons keep the focus where it is.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(name, Qt::Key_Left, Qt::ShiftModifier);
    // Each row starts from the state the row above left. With "wall" selected, the cut leaves
    // "north " with its trailing space, and the paste at that caret restores the ten characters.
    // Delete empties the edit without touching the clipboard, and undo brings the whole text back.
    const struct {
        const char* button;
        const char* text;       // the edit's text after the click
        const char* clipboard;  // the clipboard's after it
    } steps[] = {
        {"CopyButton", "north wall", "wall"},
        {"CutButton", "north ", "wall"},
        {"PasteButton", "north wall", "wall"},
        {"SelectAllButton", "north wall", "wall"},
        {"DeleteButton", "", "wall"},
        {"UndoButton", "north wall", "wall"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.button);
        // This has to be an assertion that stops the test: an ignored click would leave the
        // following rows starting from the wrong text.
        ASSERT_TRUE(button(s.button)->isEnabled());
        click(s.button);
        EXPECT_EQ(QApplication::focusWidget(), name);
        EXPECT_EQ(name->text(), QString::fromLatin1(s.text));
        EXPECT_EQ(QApplication::clipboard()->text(), QString::fromLatin1(s.clipboard));
    }

    // The memo is a target too: paste, select all, cut.
    notes->setFocus();
    click("PasteButton");
    // The text comes from the other edit, through the clipboard the steps above filled.
    EXPECT_EQ(notes->toPlainText(), QStringLiteral("wall"));
    click("SelectAllButton");
    click("CutButton");
    EXPECT_EQ(notes->toPlainText(), QString());
    // The clipboard still holds "wall", but copying depends on a selection and the cut removed it.
    EXPECT_FALSE(button("CopyButton")->isEnabled());

    // A read-only edit copies but does not change.
    auto* fixed = child<QLineEdit>("Fixed");
    fixed->setFocus();
    // With "fixed" selected and text on the clipboard, the disabled cut, paste and delete can only
    // be due to ReadOnly.
    fixed->selectAll();
    EXPECT_TRUE(button("CopyButton")->isEnabled());
    EXPECT_FALSE(button("CutButton")->isEnabled());
    EXPECT_FALSE(button("PasteButton")->isEnabled());
    EXPECT_FALSE(button("DeleteButton")->isEnabled());
}

TEST_F(EditForms, AnOwnOnExecuteRunsInsteadOfTheEdit)
{
    QApplication::clipboard()->setText(QStringLiteral("before"));
    auto* name = child<QLineEdit>("Name");
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("roof"));
    // The selection gives the standard copy something to take: had it run as well, the clipboard
    // would read "roof" instead of "before".
    name->selectAll();
    click("OwnCopyButton");
    EXPECT_EQ(child<QLabel>("Log")->text(), QStringLiteral("own copy"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
}
