// An up-down's steps at the ends of its range, deleting one past the end of
// every kind of string list, and canvas colours read back as written.
#include "form_test_support.h"

#include <QLineEdit>
#include <QToolButton>

namespace {

// Each string list starts with the same two entries, so one past the end is index 2 for all of
// them. Radio also starts on its last item, which lets the deletion test see whether a refused
// delete disturbs the choice.
const char* const kBoundsForm = R"(object BoundsForm: TBoundsForm
  Caption = 'Bounds'
  ClientHeight = 240
  ClientWidth = 400
  object Count: TEdit
    Left = 8
    Top = 8
    Width = 60
    Height = 21
  end
  object Spin: TUpDown
    Left = 68
    Top = 8
    Width = 17
    Height = 21
    Associate = Count
  end
  object List: TListBox
    Left = 8
    Top = 40
    Width = 80
    Height = 60
    Items.Strings = (
      'a'
      'b')
  end
  object Checks: TCheckListBox
    Left = 100
    Top = 40
    Width = 80
    Height = 60
    Items.Strings = (
      'a'
      'b')
  end
  object Combo: TComboBox
    Left = 200
    Top = 40
    Width = 80
    Height = 21
    Items.Strings = (
      'a'
      'b')
  end
  object Radio: TRadioGroup
    Left = 8
    Top = 110
    Width = 120
    Height = 80
    ItemIndex = 1
    Items.Strings = (
      'a'
      'b')
  end
  object Notes: TMemo
    Left = 140
    Top = 110
    Width = 120
    Height = 60
    Lines.Strings = (
      'a'
      'b')
  end
  object Tabs: TTabControl
    Left = 270
    Top = 110
    Width = 120
    Height = 80
    Tabs.Strings = (
      'a'
      'b')
  end
end
)";

// Opens a new form for each test. The script's own body is empty, so the tests do their work
// through run(), which gives an empty string when statements succeed without setting Result.
struct BoundsForms : ScriptedForm {
    void SetUp() override { open("TBoundsForm", kBoundsForm, "{$FORM TBoundsForm, form.sfm}\nbegin\nend\n"); }
};

} // namespace

TEST_F(BoundsForms, UpDownStepsStopAtTheEndsOrWrapRound)
{
    // The arrows are told apart by the direction they show, so the order in which findChildren
    // returns them doesn't matter.
    const QList<QToolButton*> arrows = child<QWidget>("Spin")->findChildren<QToolButton*>();
    ASSERT_EQ(arrows.size(), 2);
    QToolButton* up = arrows[0]->arrowType() == Qt::UpArrow ? arrows[0] : arrows[1];
    QToolButton* down = up == arrows[0] ? arrows[1] : arrows[0];
    // Without wrap a step past an end stops there: 8 + 4 gives 10. With wrap it lands on the
    // opposite end and the excess is dropped: 8 + 4 gives 0, and 2 - 4 gives 10. A step that stays
    // in range is unaffected, so 4 + 4 gives 8 either way.
    const struct {
        bool wrap;
        int increment, position;
        bool goingUp;
        int expected;
    } cases[] = {
        // Min 0, Max 10.
        {false, 1, 4, true, 5},
        {false, 4, 8, true, 10},
        {false, 4, 10, true, 10},
        {false, 4, 2, false, 0},
        {false, 4, 0, false, 0},
        {true, 4, 4, true, 8},
        {true, 4, 8, true, 0},
        {true, 4, 10, true, 0},
        {true, 4, 2, false, 10},
        {true, 4, 0, false, 10},
        {true, 1, 9, true, 10},
        // A step that would overflow an integer.
        {false, 2147483647, 5, true, 10},
        {true, 2147483647, 5, false, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "wrap " << c.wrap << " increment " << c.increment << " from "
                                        << c.position << (c.goingUp ? " up" : " down"));
        // The cases share one form, so each sets every property it depends on. Position comes
        // last, after the range it has to fit.
        ASSERT_EQ(run(QStringLiteral("f.Spin.Max := 10; f.Spin.Wrap := %1; f.Spin.Increment := %2; f.Spin.Position := %3")
                          .arg(c.wrap ? "True" : "False")
                          .arg(c.increment)
                          .arg(c.position)),
                  QString());
        QTest::mouseClick(c.goingUp ? up : down, Qt::LeftButton);
        EXPECT_EQ(run(QStringLiteral("Result := f.Spin.Position")), QString::number(c.expected));
        // The associated edit must follow the click too, not just the property.
        EXPECT_EQ(child<QLineEdit>("Count")->text(), QString::number(c.expected));
    }
}

TEST_F(BoundsForms, DeletingOnePastTheEndOfAnyListIsRefused)
{
    for (const char* list : {"List.Items", "Checks.Items", "Combo.Items", "Radio.Items", "Notes.Lines", "Tabs.Tabs"}) {
        SCOPED_TRACE(list);
        const QString l = QStringLiteral("f.%1").arg(QLatin1String(list));
        // Count is 2 here, and the message must name the index as it was passed.
        EXPECT_TRUE(run(QStringLiteral("%1.Delete(%1.Count)").arg(l)).contains(u"List index out of bounds (2)"));
        EXPECT_TRUE(run(QStringLiteral("%1.Delete(-1)").arg(l)).contains(u"List index out of bounds (-1)"));
        // Nothing was taken away.
        EXPECT_EQ(run(QStringLiteral("Result := %1.Count").arg(l)), QStringLiteral("2"));
    }
    EXPECT_EQ(run(QStringLiteral("Result := f.Radio.ItemIndex")), QStringLiteral("1"));
}

TEST_F(BoundsForms, CanvasColoursReadBackAsWritten)
{
    // Red is the low byte and blue the high one, so clRed reads back as 255. $123456 has three
    // different bytes, so swapped channels would show.
    const struct {
        const char* value;
        int expected;
    } colours[] = {{"clRed", 0x0000FF}, {"clBlue", 0xFF0000}, {"clLime", 0x00FF00}, {"$123456", 0x123456}};
    for (const char* part : {"Brush", "Font", "Pen"})
        for (const auto& c : colours) {
            SCOPED_TRACE(testing::Message() << part << ' ' << c.value);
            // Script integers come back as decimal text, hence QString::number: $123456 is
            // compared as 1193046.
            EXPECT_EQ(run(QStringLiteral("f.Canvas.%1.Color := %2; Result := f.Canvas.%1.Color")
                              .arg(QLatin1String(part), QLatin1String(c.value))),
                      QString::number(c.expected));
        }
}
