// The list-control actions: copying, moving and deleting the selected
// items of their ListControl (or of the list control that had the focus
// last), selecting all of them and clearing the selection.
#include "form_test_support.h"

#include <QComboBox>
#include <QListWidget>
#include <QToolButton>
#include <QtTest/QTest>

namespace {

const char* const kListActionsForm = R"(object ListActionsForm: TListActionsForm
  Left = 0
  Top = 0
  Caption = 'Lists'
  ClientHeight = 200
  ClientWidth = 500
  object Tools: TToolBar
    Left = 0
    Top = 0
    Width = 500
    Height = 29
    ButtonWidth = 60
    List = True
    ShowCaptions = True
    TabOrder = 0
    object CopyButton: TToolButton
      Left = 0
      Top = 0
      Action = ListControlCopySelection1
    end
    object MoveButton: TToolButton
      Left = 60
      Top = 0
      Action = ListControlMoveSelection1
    end
    object DeleteButton: TToolButton
      Left = 120
      Top = 0
      Action = ListControlDeleteSelection1
    end
    object AllButton: TToolButton
      Left = 180
      Top = 0
      Action = ListControlSelectAll1
    end
    object NoneButton: TToolButton
      Left = 240
      Top = 0
      Action = ListControlClearSelection1
    end
  end
  object Source: TListBox
    Left = 8
    Top = 40
    Width = 120
    Height = 120
    ItemHeight = 13
    Items.Strings = (
      'walls'
      'roof'
      'floor'
      'windows')
    MultiSelect = True
    TabOrder = 1
  end
  object Target: TListBox
    Left = 140
    Top = 40
    Width = 120
    Height = 120
    ItemHeight = 13
    TabOrder = 2
  end
  object Single: TListBox
    Left = 270
    Top = 40
    Width = 100
    Height = 120
    ItemHeight = 13
    Items.Strings = (
      'one'
      'two')
    TabOrder = 3
  end
  object Fuel: TComboBox
    Left = 380
    Top = 40
    Width = 100
    Height = 21
    Style = csDropDownList
    Items.Strings = (
      'gas'
      'oil'
      'wood')
    TabOrder = 4
  end
  object Actions: TActionList
    Left = 400
    Top = 150
    object ListControlCopySelection1: TListControlCopySelection
      Caption = 'Copy'
      Destination = Target
      ListControl = Source
    end
    object ListControlMoveSelection1: TListControlMoveSelection
      Caption = 'Move'
      Destination = Target
      ListControl = Source
    end
    object ListControlDeleteSelection1: TListControlDeleteSelection
      Caption = 'Delete'
    end
    object ListControlSelectAll1: TListControlSelectAll
      Caption = 'All'
    end
    object ListControlClearSelection1: TListControlClearSelection
      Caption = 'None'
    end
  end
end
)";

const char* const kListActionsScript = R"({$FORM TListActionsForm, form.sfm}
begin
end
)";

struct ListActions : ScriptedForm {
    void SetUp() override { open("TListActionsForm", kListActionsForm, kListActionsScript); }
    void click(const char* button) { QTest::mouseClick(child<QToolButton>(button), Qt::LeftButton); }
    static QStringList texts(QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // Clicks the rows with Ctrl held, the first without (a new selection).
    static void choose(QListWidget* list, std::initializer_list<int> rows)
    {
        bool first = true;
        for (int row : rows) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, first ? Qt::NoModifier : Qt::ControlModifier,
                              list->visualItemRect(list->item(row)).center());
            first = false;
        }
    }
    void focus(QWidget* w)
    {
        w->setFocus();
        ASSERT_TRUE(waitFor([&] { return w->hasFocus(); }));
    }
};

} // namespace

TEST_F(ListActions, CopyAndMoveTakeTheSelectedItemsToTheDestination)
{
    auto* source = child<QListWidget>("Source");
    auto* target = child<QListWidget>("Target");
    choose(source, {1, 3});
    click("CopyButton");
    EXPECT_EQ(texts(target), QStringList({"roof", "windows"}));
    EXPECT_EQ(texts(source), QStringList({"walls", "roof", "floor", "windows"}));

    choose(source, {0, 2});
    click("MoveButton");
    EXPECT_EQ(texts(target), QStringList({"roof", "windows", "walls", "floor"}));
    EXPECT_EQ(texts(source), QStringList({"roof", "windows"}));
    // Nothing chosen: nothing copied.
    source->clearSelection();
    click("CopyButton");
    EXPECT_EQ(target->count(), 4);
    // The properties reach scripts as the controls they name.
    EXPECT_EQ(run(QStringLiteral("Result := f.ListControlCopySelection1.Destination.Name")), QStringLiteral("Target"));
}

// Without a ListControl, the actions act on the list control that had the
// focus last (the tool buttons take none).
TEST_F(ListActions, TheOthersActOnTheFocusedList)
{
    auto* source = child<QListWidget>("Source");
    auto* single = child<QListWidget>("Single");
    auto* fuel = child<QComboBox>("Fuel");

    focus(source);
    click("AllButton");
    EXPECT_EQ(source->selectedItems().size(), 4);
    click("NoneButton");
    EXPECT_TRUE(source->selectedItems().isEmpty());
    choose(source, {0, 2});
    click("DeleteButton");
    EXPECT_EQ(texts(source), QStringList({"roof", "windows"}));

    // A list that selects one item is not all selected.
    focus(single);
    choose(single, {1});
    click("AllButton");
    EXPECT_EQ(single->selectedItems().size(), 1);
    click("DeleteButton");
    EXPECT_EQ(texts(single), QStringList({"one"}));
    EXPECT_EQ(source->count(), 2);

    // A combo box's selection is its chosen item.
    focus(fuel);
    fuel->setCurrentIndex(1);
    click("DeleteButton");
    EXPECT_EQ(fuel->count(), 2);
    EXPECT_EQ(fuel->itemText(1), QStringLiteral("wood"));
    click("NoneButton");
    EXPECT_EQ(fuel->currentIndex(), -1);
    click("DeleteButton");
    EXPECT_EQ(fuel->count(), 2);
}

// The actions are enabled only with something to act on: a list control
// with items and, but for select all, a selection; the buttons follow the
// clicks, keys and the actions' own changes.
TEST_F(ListActions, TheyAreEnabledOnlyWithSomethingToActOn)
{
    auto* source = child<QListWidget>("Source");
    auto* target = child<QListWidget>("Target");
    auto* fuel = child<QComboBox>("Fuel");
    // Copy, Move, Delete, All, None: '1' enabled.
    const auto states = [&] {
        QString out;
        for (const char* b : {"CopyButton", "MoveButton", "DeleteButton", "AllButton", "NoneButton"})
            out += child<QToolButton>(b)->isEnabled() ? u'1' : u'0';
        return out;
    };
    const struct {
        const char* step;
        std::function<void()> act;
        const char* expected;
    } steps[] = {
        // The form gave the first list the focus; nothing is selected.
        {"shown", [] {}, "00010"},
        {"two chosen", [&] { choose(source, {1, 3}); }, "11111"},
        {"selection cleared", [&] { click("NoneButton"); }, "00010"},
        {"one deleted", [&] { choose(source, {0}); click("DeleteButton"); }, "00010"},
        {"an empty list focused", [&] { focus(target); }, "00000"},
        {"a combo box's item chosen by key", [&] { focus(fuel); QTest::keyClick(fuel, Qt::Key_Down); }, "00111"},
        {"its choice cleared", [&] { click("NoneButton"); }, "00010"},
        {"all moved away", [&] { choose(source, {0, 1, 2}); click("MoveButton"); }, "00000"},
        // A script names another list control for Copy.
        {"another list named", [&] { ASSERT_EQ(run(QStringLiteral("f.ListControlCopySelection1.ListControl := f.Single")), QString()); }, "00000"},
        {"an item of it chosen", [&] { choose(child<QListWidget>("Single"), {0}); }, "10111"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.act();
        EXPECT_TRUE(waitFor([&] { return states() == QLatin1String(s.expected); })) << qPrintable(states());
    }
    EXPECT_EQ(texts(target), QStringList({"roof", "floor", "windows"}));
}
