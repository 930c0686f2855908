// The events a script's property write raises, control by control, as on
// the platform: a check box's Checked and State, a radio button's Checked
// set, a radio group's ItemIndex click it (once, when the value changes);
// texts and positions raise OnChange; the selections of lists, combo boxes,
// page and tab controls raise nothing (their events are the user's).
#include "form_test_support.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QLabel>

namespace {

const char* const kWritesForm = R"(object WrForm: TWrForm
  Width = 500
  Height = 400
  object Log: TLabel
    Top = 380
    Caption = ''
  end
end
)";

const char* const kWritesScript = R"({$FORM TWrForm, form.sfm}
var Calls;
procedure Count(Sender);
begin
  Calls := Calls + 1;
end;
procedure CountChanging(Sender; var AllowChange);
begin
  Calls := Calls + 1;
end;
procedure CountUpDown(Sender, Button);
begin
  Calls := Calls + 1;
end;
procedure Fails(Sender);
begin
  Calls := Calls + 1;
  Calls := Calls div 0;
end;
procedure Frees(Sender);
begin
  Calls := Calls + 1;
  Sender.Free;
end;
begin
end
)";

struct WrittenEvents : ScriptedForm {
    void SetUp() override
    {
        scripter.DefineClassByRTTI(TObject::StaticClass(), roInclude);
        open("TWrForm", kWritesForm, kWritesScript);
    }
};

const char* const kTwoItems = "a.Items.Add('x'); a.Items.Add('y')";
// # is the row's number: the names stay unique on the one form.
const char* const kTwoSheets = "b := TTabSheet.Create(f); b.Name := 'One#'; b.PageControl := a; "
                               "b := TTabSheet.Create(f); b.Name := 'Two#'; b.PageControl := a";

// Sheets a script makes without names.
const char* const kTwoUnnamedSheets = "b := TTabSheet.Create(f); b.PageControl := a; "
                                      "b := TTabSheet.Create(f); b.PageControl := a";

const struct {
    const char* cls;
    const char* prepare;   // before the handler is bound
    const char* write;
    const char* event;     // bound to Count (OnChanging to CountChanging)
    int calls;
} kWrites[] = {
    // A check box clicks itself when its state changes.
    {"TCheckBox", "", "a.Checked := True", "OnClick", 1},
    {"TCheckBox", "a.Checked := True", "a.Checked := False", "OnClick", 1},
    {"TCheckBox", "a.Checked := True", "a.Checked := True", "OnClick", 0},
    {"TCheckBox", "", "a.Checked := False", "OnClick", 0},
    {"TCheckBox", "", "a.State := cbChecked", "OnClick", 1},
    {"TCheckBox", "a.AllowGrayed := True", "a.State := cbGrayed", "OnClick", 1},
    {"TCheckBox", "a.AllowGrayed := True; a.Checked := True", "a.State := cbGrayed", "OnClick", 1},
    {"TCheckBox", "a.Checked := True", "a.State := cbChecked", "OnClick", 0},
    // A radio button when it becomes checked, not when it is unchecked
    // (by the script or by a sibling checked).
    {"TRadioButton", "", "a.Checked := True", "OnClick", 1},
    {"TRadioButton", "a.Checked := True", "a.Checked := True", "OnClick", 0},
    {"TRadioButton", "a.Checked := True", "a.Checked := False", "OnClick", 0},
    {"TRadioButton", "b := TRadioButton.Create(f); b.Parent := f; a.Checked := True", "b.Checked := True", "OnClick",
     0},
    // A radio group when another item becomes chosen.
    {"TRadioGroup", kTwoItems, "a.ItemIndex := 1", "OnClick", 1},
    {"TRadioGroup", "a.Items.Add('x'); a.Items.Add('y'); a.ItemIndex := 0", "a.ItemIndex := 1", "OnClick", 1},
    {"TRadioGroup", "a.Items.Add('x'); a.Items.Add('y'); a.ItemIndex := 1", "a.ItemIndex := 1", "OnClick", 0},
    {"TRadioGroup", "a.Items.Add('x'); a.Items.Add('y'); a.ItemIndex := 1", "a.ItemIndex := -1", "OnClick", 0},
    // An index past the last item chooses the last.
    {"TRadioGroup", "a.Items.Add('x'); a.Items.Add('y'); a.ItemIndex := 0", "a.ItemIndex := 9", "OnClick", 1},
    // Texts and positions that change.
    {"TEdit", "", "a.Text := 'x'", "OnChange", 1},
    {"TEdit", "a.Text := 'x'", "a.Text := 'x'", "OnChange", 0},
    {"TMaskEdit", "", "a.Text := 'x'", "OnChange", 1},
    {"TMemo", "", "a.Text := 'x'", "OnChange", 1},
    {"TMemo", "", "a.Lines.Add('x')", "OnChange", 1},
    {"TRichEdit", "", "a.Text := 'x'", "OnChange", 1},
    {"TSpinEdit", "a.MaxValue := 10", "a.Value := 3", "OnChange", 1},
    {"TTrackBar", "", "a.Position := 3", "OnChange", 1},
    {"TTrackBar", "a.Position := 3", "a.Position := 3", "OnChange", 0},
    {"TScrollBar", "", "a.Position := 3", "OnChange", 1},
    {"TScrollBar", "a.Position := 3", "a.Position := 3", "OnChange", 0},
    // Selections and choices: nothing.
    {"TListBox", kTwoItems, "a.ItemIndex := 1", "OnClick", 0},
    {"TCheckListBox", kTwoItems, "a.ItemIndex := 1", "OnClick", 0},
    {"TCheckListBox", kTwoItems, "a.Checked[1] := True", "OnClickCheck", 0},
    {"TComboBox", kTwoItems, "a.ItemIndex := 1", "OnChange", 0},
    {"TComboBox", kTwoItems, "a.ItemIndex := 1", "OnClick", 0},
    {"TComboBox", kTwoItems, "a.ItemIndex := 1", "OnSelect", 0},
    {"TComboBox", kTwoItems, "a.Text := 'y'", "OnChange", 0},
    {"TComboBox", kTwoItems, "a.Text := 'other'", "OnChange", 0},
    {"TComboBox", "a.Items.Add('x'); a.Items.Add('y'); a.Style := csDropDownList", "a.Text := 'y'", "OnChange", 0},
    {"TPageControl", kTwoSheets, "a.ActivePageIndex := 1", "OnChange", 0},
    {"TPageControl", kTwoSheets, "a.ActivePageIndex := 1", "OnChanging", 0},
    {"TPageControl", kTwoSheets, "a.ActivePage := b", "OnChange", 0},
    {"TPageControl", kTwoSheets, "a.ActivePage := b", "OnChanging", 0},
    {"TPageControl", kTwoUnnamedSheets, "a.ActivePage := b", "OnChange", 0},
    {"TTabControl", "a.Tabs.Add('x'); a.Tabs.Add('y')", "a.TabIndex := 1", "OnChange", 0},
    {"TTabControl", "a.Tabs.Add('x'); a.Tabs.Add('y')", "a.TabIndex := 1", "OnChanging", 0},
    {"TUpDown", "a.Max := 10", "a.Position := 3", "OnClick", 0},
    {"TUpDown", "a.Max := 10", "a.Position := 3", "OnChanging", 0},
    {"TSpeedButton", "a.GroupIndex := 1; a.AllowAllUp := True", "a.Down := True", "OnClick", 0},
};

QString handlerOf(const char* cls, const char* event)
{
    if (QByteArray(event) == "OnChanging")
        return QStringLiteral("CountChanging");
    if (QByteArray(cls) == "TUpDown" && QByteArray(event) == "OnClick")
        return QStringLiteral("CountUpDown");
    return QStringLiteral("Count");
}

} // namespace

// Each write, on a fresh control whose handler counts its calls.
TEST_F(WrittenEvents, EachWriteRaisesThePlatformsEvents)
{
    int row = 0;
    for (const auto& c : kWrites) {
        ++row;
        SCOPED_TRACE(QStringLiteral("%1: %2; %3 -> %4").arg(QLatin1String(c.cls), QLatin1String(c.prepare),
                                                            QLatin1String(c.write), QLatin1String(c.event))
                         .toStdString());
        const QString calls = run(QStringLiteral("a := %1.Create(f); a.Parent := f; %2; a.%3 := '%4'; f.Calls := 0; "
                                                 "%5; Result := f.Calls")
                                      .arg(QLatin1String(c.cls), QLatin1String(c.prepare), QLatin1String(c.event),
                                           handlerOf(c.cls, c.event), QLatin1String(c.write))
                                      .replace(u'#', QString::number(row)));
        EXPECT_EQ(calls, QString::number(c.calls));
    }
}

// The user's click on a check box still clicks it once; a write that
// clicks runs the handler inside the statement: its error is the
// statement's, and a handler that frees the control ends the write
// soundly.
TEST_F(WrittenEvents, WrittenClicksAreTheStatementsAndMayFreeTheControl)
{
    run(QStringLiteral("a := TCheckBox.Create(f); a.Parent := f; a.Name := 'Box'; a.Caption := 'Box'; "
                       "a.OnClick := 'Count'; "
                       "f.Calls := 0"));
    auto* box = child<QCheckBox>("Box");
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
    EXPECT_EQ(run(QStringLiteral("Result := f.Calls")), QStringLiteral("1"));
    EXPECT_EQ(run(QStringLiteral("Result := f.FindComponent('Box').Checked")), QStringLiteral("True"));

    for (const char* cls : {"TCheckBox", "TRadioButton"}) {
        SCOPED_TRACE(cls);
        EXPECT_EQ(run(QStringLiteral("a := %1.Create(f); a.Parent := f; a.OnClick := 'Fails'; f.Calls := 0; "
                                     "try a.Checked := True; Result := 'went on' except Result := 'caught' end")
                          .arg(QLatin1String(cls))),
                  QStringLiteral("caught"));
        EXPECT_EQ(run(QStringLiteral("Result := f.Calls")), QStringLiteral("1"));
        const int before = form->ComponentCount();
        EXPECT_EQ(run(QStringLiteral("a := %1.Create(f); a.Parent := f; a.OnClick := 'Frees'; f.Calls := 0; "
                                     "a.Checked := True; Result := f.Calls")
                          .arg(QLatin1String(cls))),
                  QStringLiteral("1"));
        EXPECT_EQ(form->ComponentCount(), before);
    }
    const int before = form->ComponentCount();
    EXPECT_EQ(run(QStringLiteral("a := TRadioGroup.Create(f); a.Parent := f; %1; a.OnClick := 'Frees'; f.Calls := 0; "
                                 "a.ItemIndex := 1; Result := f.Calls")
                      .arg(QLatin1String(kTwoItems))),
              QStringLiteral("1"));
    EXPECT_EQ(form->ComponentCount(), before);
    EXPECT_EQ(run(QStringLiteral("f.Log.Caption := 'on'; Result := f.Log.Caption")), QStringLiteral("on"));
}

// Values a write leaves, as the platform's controls take them: a radio
// group's index past either end is the last item or none; a page control's
// active page is the sheet given, named or not (sheets a script makes
// often have no name).
TEST_F(WrittenEvents, WritesLeaveThePlatformsValues)
{
    const struct {
        const char* script;
        const char* result;
    } cases[] = {
        {"a := TRadioGroup.Create(f); a.Parent := f; a.Items.Add('x'); a.Items.Add('y'); a.ItemIndex := 9; "
         "Result := a.ItemIndex", "1"},
        {"a := TRadioGroup.Create(f); a.Parent := f; a.Items.Add('x'); a.Items.Add('y'); a.ItemIndex := 0; "
         "a.ItemIndex := -5; Result := a.ItemIndex", "-1"},
        {"a := TPageControl.Create(f); a.Parent := f; b := TTabSheet.Create(f); b.PageControl := a; "
         "c := TTabSheet.Create(f); c.PageControl := a; a.ActivePage := c; "
         "if a.ActivePage = c then Result := a.ActivePageIndex else Result := -1", "1"},
        {"a := TPageControl.Create(f); a.Parent := f; b := TTabSheet.Create(f); b.PageControl := a; "
         "c := TTabSheet.Create(f); c.PageControl := a; a.ActivePage := c; a.ActivePage := b; "
         "Result := a.ActivePageIndex", "0"},
        {"a := TPageControl.Create(f); a.Parent := f; b := TTabSheet.Create(f); b.PageControl := a; "
         "c := TTabSheet.Create(f); try a.ActivePage := c; Result := 'set' except Result := 'refused' end",
         "refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(run(QString::fromLatin1(c.script)), QString::fromLatin1(c.result));
    }
}

// The user's click on a radio button runs its OnClick (or its group's) when
// it checks the button; a click on the button already checked changes
// nothing and runs none, as on the platform.
TEST_F(WrittenEvents, AClickOnTheCheckedRadioButtonRunsNoOnClick)
{
    auto click = [](QAbstractButton* b) {
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->height() / 2, b->height() / 2));
    };
    run(QStringLiteral("a := TRadioButton.Create(f); a.Parent := f; a.Name := 'One'; a.Caption := 'One'; "
                       "a.OnClick := 'Count'; b := TRadioButton.Create(f); b.Parent := f; b.Name := 'Two'; "
                       "b.Caption := 'Two'; b.Top := 40; f.Calls := 0"));
    auto* one = child<QRadioButton>("One");
    auto* two = child<QRadioButton>("Two");
    click(one);
    EXPECT_EQ(run(QStringLiteral("Result := f.Calls")), QStringLiteral("1"));
    click(one);
    EXPECT_EQ(run(QStringLiteral("Result := f.Calls")), QStringLiteral("1"));
    click(two);
    click(one);
    EXPECT_EQ(run(QStringLiteral("Result := f.Calls")), QStringLiteral("2"));
    // A write by code that checks it after a press on the checked button
    // still clicks it.
    EXPECT_EQ(run(QStringLiteral("f.FindComponent('Two').Checked := True; f.Calls := 0; "
                                 "f.FindComponent('One').Checked := True; Result := f.Calls")),
              QStringLiteral("1"));

    run(QStringLiteral("c := TRadioGroup.Create(f); c.Parent := f; c.Name := 'Group'; c.Top := 80; "
                       "c.Height := 100; c.Items.Add('x'); c.Items.Add('y'); c.OnClick := 'Count'; f.Calls := 0"));
    const auto buttons = child<QWidget>("Group")->findChildren<QRadioButton*>();
    ASSERT_EQ(buttons.size(), 2);
    click(buttons[0]);
    click(buttons[0]);
    EXPECT_EQ(run(QStringLiteral("Result := f.Calls")), QStringLiteral("1"));
    click(buttons[1]);
    EXPECT_EQ(run(QStringLiteral("Result := f.Calls * 10 + f.FindComponent('Group').ItemIndex")),
              QStringLiteral("21"));
}
