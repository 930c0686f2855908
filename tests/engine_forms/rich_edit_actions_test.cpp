// The rich-edit actions: bold, italic, underline, strike-out, bullets and
// the alignments of the rich edit that had the focus last, each checked as
// its selection is.
#include "form_test_support.h"

#include <QAction>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>
#include <QtTest/QTest>

#include <functional>

namespace {

// Builds a form whose eight toolbar buttons are linked to rich-edit actions, then drives it with
// real mouse and key events. The fixture opens a fresh form for each test, and its helpers find
// the buttons by component name. Each test first clicks into the rich edit and waits for a button
// to become enabled, because the actions need a rich edit to work on. After that a button click
// must change the document's format, and a caret move must change which buttons are checked.
const char* const kRichActionsForm = R"(object RichForm: TRichForm
  Left = 0
  Top = 0
  Caption = 'Rich'
  ClientHeight = 200
  ClientWidth = 520
  object Tools: TToolBar
    Left = 0
    Top = 0
    Width = 520
    Height = 29
    ButtonWidth = 60
    List = True
    ShowCaptions = True
    TabOrder = 0
    object BoldButton: TToolButton
      Action = RichEditBold1
    end
    object ItalicButton: TToolButton
      Action = RichEditItalic1
    end
    object UnderlineButton: TToolButton
      Action = RichEditUnderline1
    end
    object StrikeButton: TToolButton
      Action = RichEditStrikeOut1
    end
    object BulletsButton: TToolButton
      Action = RichEditBullets1
    end
    object LeftButton: TToolButton
      Action = RichEditAlignLeft1
    end
    object RightButton: TToolButton
      Action = RichEditAlignRight1
    end
    object CenterButton: TToolButton
      Action = RichEditAlignCenter1
    end
  end
  object Notes: TRichEdit
    Left = 8
    Top = 40
    Width = 300
    Height = 120
    Lines.Strings = (
      'first line'
      'second line')
    TabOrder = 1
  end
  object Plain: TEdit
    Left = 320
    Top = 40
    Width = 100
    Height = 21
    TabOrder = 2
  end
  object Actions: TActionList
    Left = 400
    Top = 150
    object RichEditBold1: TRichEditBold
      Caption = 'Bold'
    end
    object RichEditItalic1: TRichEditItalic
      Caption = 'Italic'
    end
    object RichEditUnderline1: TRichEditUnderline
      Caption = 'Under'
    end
    object RichEditStrikeOut1: TRichEditStrikeOut
      Caption = 'Strike'
    end
    object RichEditBullets1: TRichEditBullets
      Caption = 'Bullets'
    end
    object RichEditAlignLeft1: TRichEditAlignLeft
      Caption = 'Left'
    end
    object RichEditAlignRight1: TRichEditAlignRight
      Caption = 'Right'
    end
    object RichEditAlignCenter1: TRichEditAlignCenter
      Caption = 'Center'
    end
  end
end
)";

// The script has no routines, so whatever a button click does comes from its action alone.
const char* const kRichActionsScript = R"({$FORM TRichForm, form.sfm}
begin
end
)";

struct RichEditActions : ScriptedForm {
    void SetUp() override { open("TRichForm", kRichActionsForm, kRichActionsScript); }
    QToolButton* button(const char* name) const { return child<QToolButton>(name); }
    void click(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    // Reads the button rather than its action, so the checks also cover the state being passed on
    // to the toolbar.
    bool checked(const char* name) const { return button(name)->isChecked(); }
    // The format of the first line's third character.
    QTextCharFormat firstLine() const
    {
        // A separate cursor on the document leaves the widget's own selection alone. charFormat()
        // describes the character before the position, so position 3 reads the 'r' of "first
        // line".
        QTextCursor at(child<QTextEdit>("Notes")->document());
        at.setPosition(3);
        return at.charFormat();
    }
};

} // namespace

TEST_F(RichEditActions, StylesActOnTheSelectionAndShowItsState)
{
    auto* notes = child<QTextEdit>("Notes");
    // The viewport, not the edit itself, takes the mouse events of a scroll area.
    QTest::mouseClick(notes->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(waitFor([&] { return button("BoldButton")->isEnabled(); }));
    // The first line chosen with the keys.
    QTest::keyClick(notes, Qt::Key_Home, Qt::ControlModifier);
    // Shift+End stops before the paragraph break, so the second line stays outside the selection
    // and must remain unstyled.
    QTest::keyClick(notes, Qt::Key_End, Qt::ShiftModifier);
    ASSERT_EQ(notes->textCursor().selectedText(), QStringLiteral("first line"));

    const struct {
        const char* button;
        std::function<bool(const QTextCharFormat&)> has;
    } styles[] = {
        {"BoldButton", [](const QTextCharFormat& f) { return f.fontWeight() >= QFont::Bold; }},
        {"ItalicButton", [](const QTextCharFormat& f) { return f.fontItalic(); }},
        {"UnderlineButton", [](const QTextCharFormat& f) { return f.fontUnderline(); }},
        {"StrikeButton", [](const QTextCharFormat& f) { return f.fontStrikeOut(); }},
    };
    // Each pass needs the whole first line selected and the style off. The end of the pass before
    // leaves exactly that, so the key order matters.
    for (const auto& s : styles) {
        SCOPED_TRACE(s.button);
        EXPECT_FALSE(checked(s.button));
        click(s.button);
        EXPECT_TRUE(s.has(firstLine()));
        EXPECT_TRUE(checked(s.button));
        // The second line has none; back on the first, it shows again.
        QTest::keyClick(notes, Qt::Key_Down);
        EXPECT_FALSE(checked(s.button));
        // Up, Home and Right leave the caret after the 'f', with a styled character on either
        // side, so the state does not depend on how the line's start is treated.
        QTest::keyClick(notes, Qt::Key_Up);
        QTest::keyClick(notes, Qt::Key_Home);
        QTest::keyClick(notes, Qt::Key_Right);
        EXPECT_TRUE(checked(s.button));
        // Off again for the whole line.
        QTest::keyClick(notes, Qt::Key_Home);
        QTest::keyClick(notes, Qt::Key_End, Qt::ShiftModifier);
        click(s.button);
        EXPECT_FALSE(s.has(firstLine()));
        EXPECT_FALSE(checked(s.button));
    }
    // Eight clicks later only formats may have changed, not the text.
    EXPECT_EQ(notes->toPlainText(), QStringLiteral("first line\nsecond line"));
}

TEST_F(RichEditActions, BulletsAndAlignmentActOnTheParagraph)
{
    auto* notes = child<QTextEdit>("Notes");
    QTest::mouseClick(notes->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(waitFor([&] { return button("BulletsButton")->isEnabled(); }));
    // Nothing is selected from here on: the caret alone decides which paragraph is meant.
    QTest::keyClick(notes, Qt::Key_Home, Qt::ControlModifier);

    click("BulletsButton");
    // textList() is null for a block outside a list, so these two checks show that only the
    // caret's paragraph got the bullet.
    EXPECT_NE(notes->document()->firstBlock().textList(), nullptr);
    EXPECT_EQ(notes->document()->lastBlock().textList(), nullptr);
    EXPECT_TRUE(checked("BulletsButton"));
    QTest::keyClick(notes, Qt::Key_Down);
    EXPECT_FALSE(checked("BulletsButton"));
    QTest::keyClick(notes, Qt::Key_Up);
    EXPECT_TRUE(checked("BulletsButton"));
    click("BulletsButton");
    EXPECT_EQ(notes->document()->firstBlock().textList(), nullptr);
    EXPECT_FALSE(checked("BulletsButton"));

    // Left comes last, so its click has to undo the centring instead of confirming the initial
    // state.
    const struct {
        const char* button;
        Qt::Alignment align;
    } aligns[] = {{"RightButton", Qt::AlignRight}, {"CenterButton", Qt::AlignHCenter}, {"LeftButton", Qt::AlignLeft}};
    EXPECT_TRUE(checked("LeftButton"));
    for (const auto& a : aligns) {
        SCOPED_TRACE(a.button);
        click(a.button);
        // Tests the bit, since an alignment value can carry other flags as well.
        EXPECT_TRUE(notes->document()->firstBlock().blockFormat().alignment() & a.align);
        // The three exclude each other: after CenterButton is clicked, qstrcmp gives 0 for that
        // name only, so Right and Left must be unchecked.
        for (const char* other : {"RightButton", "CenterButton", "LeftButton"})
            EXPECT_EQ(checked(other), qstrcmp(other, a.button) == 0) << other;
    }
    // The second paragraph kept its own.
    click("RightButton");
    // The first paragraph is right-aligned now, so a checked Left button can only reflect the
    // second.
    QTest::keyClick(notes, Qt::Key_Down);
    EXPECT_TRUE(checked("LeftButton"));
    EXPECT_FALSE(checked("RightButton"));
}
