// Keys and questions whose direction or first answer matters: Ctrl+Tab and
// Ctrl+Shift+Tab turn a page control's pages each its own way, and a
// tree's OnChanging, OnExpanding and OnCollapsing allow what the handler
// does not refuse.
#include "form_test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest/QTest>

namespace {

const char* const kForm = R"(object DirForm: TDirForm
  Caption = 'Directions'
  ClientWidth = 420
  ClientHeight = 320
  object Pages: TPageControl
    Left = 8
    Top = 8
    Width = 200
    Height = 120
    object Sheet0: TTabSheet
      Caption = 'One'
      object Field0: TEdit
        Left = 8
        Top = 8
      end
    end
    object Sheet1: TTabSheet
      Caption = 'Two'
      object Field1: TEdit
        Left = 8
        Top = 8
      end
    end
    object Sheet2: TTabSheet
      Caption = 'Three'
      object Field2: TEdit
        Left = 8
        Top = 8
      end
    end
  end
  object Day: TMaskEdit
    Left = 220
    Top = 8
    EditMask = '!99/99/0000;1;_'
  end
  object Ok: TButton
    Left = 220
    Top = 40
    Caption = 'OK'
    Default = True
    OnClick = OkClick
  end
  object Tree: TTreeView
    Left = 8
    Top = 140
    Width = 200
    Height = 120
    OnChanging = TreeAsked
    OnExpanding = TreeAsked
    OnCollapsing = TreeAsked
  end
  object Log: TLabel
    Left = 8
    Top = 290
    Caption = ''
  end
end
)";

const char* const kScript = R"({$FORM TDirForm, form.sfm}
procedure OkClick(Sender);
begin
  Log.Caption := Log.Caption + 'ok;';
end;
procedure TreeAsked(Sender, Node; var AllowChange);
begin
  Log.Caption := Log.Caption + 'asked ' + Node.Text + ';';
end;
begin
end
)";

struct Directions : ScriptedForm {
    void SetUp() override { open("TDirForm", kForm, kScript); }
    QString log() const { return child<QLabel>("Log")->text(); }
    void focus(QWidget* w)
    {
        form->Window()->activateWindow();
        QApplication::setActiveWindow(form->Window());
        w->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
};

} // namespace

// With three pages the two ways land on different pages: Ctrl+Tab goes to
// the next page and round from the last to the first, Ctrl+Shift+Tab to
// the one before and round from the first to the last.
TEST_F(Directions, CtrlTabAndCtrlShiftTabTurnThePagesEachItsWay)
{
    auto* pages = child<QTabWidget>("Pages");
    ASSERT_NE(pages, nullptr);
    const struct {
        int from;
        bool back;
        int to;
    } steps[] = {{0, false, 1}, {1, false, 2}, {2, false, 0}, {0, true, 2}, {2, true, 1}, {1, true, 0}};
    for (const auto& s : steps) {
        SCOPED_TRACE(std::to_string(s.from) + (s.back ? " Ctrl+Shift+Tab" : " Ctrl+Tab"));
        pages->setCurrentIndex(s.from);
        QWidget* field = child<QLineEdit>(s.from == 0 ? "Field0" : s.from == 1 ? "Field1" : "Field2");
        focus(field);
        ASSERT_EQ(QApplication::focusWidget(), field);
        if (s.back)
            QTest::keyClick(field, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        else
            QTest::keyClick(field, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(pages->currentIndex(), s.to);
    }
}

// A handler of OnChanging, OnExpanding or OnCollapsing that leaves
// AllowChange alone allows the change: the node becomes the selected one,
// expands, collapses.
TEST_F(Directions, ATreesQuestionsAllowWhatTheHandlerDoesNotRefuse)
{
    ASSERT_EQ(run(QStringLiteral("a := f.Tree.Items.Add(nil, 'A'); f.Tree.Items.AddChild(a, 'A1');"
                                 "b := f.Tree.Items.Add(nil, 'B'); f.Tree.Items.AddChild(b, 'B1')")),
              QString());
    auto* tree = child<QTreeWidget>("Tree");
    ASSERT_NE(tree, nullptr);
    // The user's way.
    focus(tree);
    tree->setCurrentItem(nullptr);
    child<QLabel>("Log")->clear();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(1)).center());
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(1));
    EXPECT_EQ(log(), QStringLiteral("asked B;"));
    // A script's: each statement does what it asks.
    child<QLabel>("Log")->clear();
    EXPECT_EQ(run(QStringLiteral("a := f.Tree.Items[0]; a.Expand(False); Result := a.Expanded")), QStringLiteral("True"));
    EXPECT_EQ(run(QStringLiteral("a := f.Tree.Items[0]; a.Collapse(False); Result := a.Expanded")), QStringLiteral("False"));
    EXPECT_EQ(run(QStringLiteral("f.Tree.Selected := f.Tree.Items[0]; Result := f.Tree.Selected.Text")), QStringLiteral("A"));
    EXPECT_EQ(log(), QStringLiteral("asked A;asked A;asked A;"));
    // And the keys': Right expands, Left collapses.
    focus(tree);
    tree->setCurrentItem(tree->topLevelItem(1));
    QTest::keyClick(tree, Qt::Key_Right);
    EXPECT_TRUE(tree->topLevelItem(1)->isExpanded());
    QTest::keyClick(tree, Qt::Key_Left);
    EXPECT_FALSE(tree->topLevelItem(1)->isExpanded());
}
