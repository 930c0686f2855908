// Aligned controls of script forms keep their margins clear when
// AlignWithMargins is set, and containers keep their padding clear.
#include "form_test_support.h"

#include <QLabel>

namespace {

const char* const kMarginForm = R"(object MarginForm: TMarginForm
  Left = 0
  Top = 0
  Caption = 'Margins'
  ClientHeight = 120
  ClientWidth = 240
  object Frame: TPanel
    Left = 0
    Top = 0
    Width = 240
    Height = 120
    Align = alClient
    BevelOuter = bvNone
    Padding.Left = 10
    Padding.Top = 5
    TabOrder = 0
    object Head: TPanel
      AlignWithMargins = True
      Left = 14
      Top = 11
      Width = 223
      Height = 20
      Margins.Left = 4
      Margins.Top = 6
      Align = alTop
      TabOrder = 0
    end
    object Side: TPanel
      Left = 10
      Top = 34
      Width = 30
      Height = 86
      Align = alLeft
      TabOrder = 1
    end
    object Body: TPanel
      AlignWithMargins = True
      Left = 43
      Top = 37
      Width = 194
      Height = 80
      Align = alClient
      TabOrder = 2
    end
    object Foot: TPanel
      AlignWithMargins = True
      Left = 0
      Top = 100
      Width = 240
      Height = 10
      Margins.Bottom = 0
      Align = alBottom
      TabOrder = 3
    end
  end
end
)";

struct Margins : ScriptedForm {
    void SetUp() override { open("TMarginForm", kMarginForm, "{$FORM TMarginForm, form.sfm}\nbegin\nend\n"); }
    QRect at(const char* name) const { return child<QWidget>(name)->geometry(); }
};

} // namespace

TEST_F(Margins, AlignedControlsKeepTheirMarginsAndContainersTheirPadding)
{
    // The area inside the padding: x 10..239, y 5..119. The head takes its
    // margins (4, 6, 3, 3) and height; the foot (3, 3, 3, 0) from the
    // bottom; the side none; the body the rest less 3 all round.
    EXPECT_EQ(at("Head"), QRect(14, 11, 240 - 10 - 4 - 3, 20));
    EXPECT_EQ(at("Foot"), QRect(13, 120 - 10, 240 - 10 - 3 - 3, 10));
    EXPECT_EQ(at("Side"), QRect(10, 5 + 6 + 20 + 3, 30, 120 - 13 - 34));
    EXPECT_EQ(at("Body"), QRect(40 + 3, 34 + 3, 240 - 40 - 6, 120 - 13 - 34 - 6));
    // Scripts change them through Margins and Padding; the window, resized,
    // keeps them.
    EXPECT_EQ(run(QStringLiteral("f.Head.Margins.Left := 20; f.Frame.Padding.Left := 0; Result := f.Head.Margins.Left")),
              QStringLiteral("20"));
    EXPECT_EQ(at("Head"), QRect(20, 11, 240 - 20 - 3, 20));
    EXPECT_EQ(at("Side").left(), 0);
    form->Window()->resize(300, 150);
    EXPECT_EQ(at("Head"), QRect(20, 11, 300 - 20 - 3, 20));
    EXPECT_EQ(at("Body").right(), 300 - 3 - 1);
    EXPECT_EQ(run(QStringLiteral("f.Head.AlignWithMargins := False; Result := f.Frame.Padding.Top")), QStringLiteral("5"));
    EXPECT_EQ(at("Head"), QRect(0, 5, 300, 20));
    EXPECT_TRUE(run(QStringLiteral("f.Head.Margins.Top := -1")).contains(QStringLiteral("Invalid property value")));
}
