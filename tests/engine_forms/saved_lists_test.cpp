// A form's saved properties and saved events: given by its description
// ("SaveProps.Strings", "SaveEvents.Strings"), applied after the rest of
// the description by the type of each property, bound to the form
// script's routines, and read and set by scripts.
#include "form_test_support.h"
#include "engine/forms/form_controls.h"

#include <QPushButton>

namespace {

QString describedForm(const QString& savedLines)
{
    return QStringLiteral("object F: TF\n  Caption = 'Designed'\n  Tag = 1\n  KeyPreview = False\n"
                          "  SaveProps.Strings = (%1)\n  object Edit1: TEdit\n  end\nend\n")
        .arg(savedLines);
}

Variant formProperty(TScriptForm& form, const char* name)
{
    Variant value;
    EXPECT_TRUE(formcontrols::GetProperty(form.Window(), formcontrols::Kind::Form, QString::fromLatin1(name), value))
        << name;
    return value;
}

} // namespace

TEST(SavedProperties, AreAppliedAfterTheDescriptionByTheirPropertysType)
{
    const struct {
        const char* line;
        const char* property;
        const char* value;   // as text
    } cases[] = {
        {"Caption=007", "Caption", "007"},                                // a text stays a text
        {"Hint=[draft, 2]", "Hint", "[draft, 2]"},
        {"Tag=12", "Tag", "12"},                                          // an integer
        {"KeyPreview=True", "KeyPreview", "True"},                        // an enumeration
        {"Position=poScreenCenter", "Position", "4"},
        {"ActiveControl=Edit1", "ActiveControl", "Edit1"},                // a component
        {"BorderIcons=[biSystemMenu,biMaximize]", "BorderIcons", "5"},    // a set
        {"BorderIcons=biMinimize,biMaximize", "BorderIcons", "6"},
        {"BorderIcons=[biSystemMenu, biMaximize]", "BorderIcons", "1"},   // " biMaximize" is no name
        {"BorderIcons=[]", "BorderIcons", "0"},                           // shorter than 3: the empty set
        {"BorderIcons=biMinimize", "BorderIcons", "2"},
        {"NoSuchProperty=1", "Caption", "Designed"},                      // skipped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        TScriptForm form;
        ASSERT_EQ(errorOf([&] { form.LoadFormResource(describedForm(QStringLiteral("'%1'").arg(QLatin1String(c.line))), false); }),
                  QString());
        EXPECT_EQ(form.SaveProps(), QStringList{QString::fromLatin1(c.line)});
        EXPECT_EQ(VariantToString(formProperty(form, c.property)), QString::fromLatin1(c.value));
    }
    // A new form holds Visible=False, which a description without saved
    // properties keeps: the form stays hidden whatever it says.
    TScriptForm plain;
    plain.LoadFormResource(QStringLiteral("object F: TF\n  Visible = True\nend\n"), false);
    EXPECT_EQ(plain.SaveProps(), QStringList{QStringLiteral("Visible=False")});
    EXPECT_FALSE(plain.Window()->isVisible());
    // A value its property does not take is an error naming the file's
    // place, as any property's.
    TScriptForm bad;
    EXPECT_TRUE(errorOf([&] { bad.LoadFormResource(describedForm(QStringLiteral("'Position=poNowhere'")), false); })
                    .contains(QStringLiteral("Invalid property value")));
    EXPECT_TRUE(errorOf([&] { bad.LoadFormResource(QStringLiteral("object F: TF\n  SaveProps.Strings = 'x'\nend\n"), false); })
                    .contains(QStringLiteral("Invalid property value SaveProps.Strings")));
}

namespace {

const char* const kSavedForm = R"(object SavedForm: TSavedForm
  Caption = 'Saved'
  SaveEvents.Strings = (
    'Button1.OnClick=Clicked'
    'Self.OnShow=Shown')
  SaveProps.Strings = (
    'Caption=From the list')
  object Button1: TButton
    Caption = 'Go'
  end
end
)";

const char* const kSavedScript = R"({$FORM TSavedForm, saved.sfm}
procedure Clicked(Sender);
begin
  Button1.Caption := 'Clicked';
end;
procedure Shown(Sender);
begin
  Button1.Caption := 'Shown';
end;
begin
end
)";

struct SavedLists : ::testing::Test {
    QTemporaryDir dir;
    TatScripter scripter;
    SavedLists() { addFormUnit(scripter, dir, "saved.sfm", kSavedForm, "SavedUnit", kSavedScript); }
    Variant run(const QString& body)
    {
        scripter.SetSourceCode(StringsFromText(
            QStringLiteral("uses SavedUnit;\nvar f;\nbegin\n  f := TSavedForm.Create(nil);\n%1\nend\n").arg(body)));
        return scripter.Execute();
    }
};

} // namespace

// The description's saved events are bound whether or not the scripter
// turns the description's own event lines into saved events.
TEST_F(SavedLists, SavedEventsOfTheDescriptionRunTheFormsRoutines)
{
    for (const bool loadEvents : {false, true}) {
        SCOPED_TRACE(loadEvents);
        scripter.SetLoadFormEvents(loadEvents);
        auto* form = dynamic_cast<TScriptForm*>(VariantToObject(run(QStringLiteral("  Result := f;"))));
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Window()->windowTitle(), QStringLiteral("From the list"));
        auto* button = form->Window()->findChild<QPushButton*>(QStringLiteral("Button1"));
        form->Show();
        EXPECT_EQ(button->text(), QStringLiteral("Shown"));
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(button->text(), QStringLiteral("Clicked"));
        delete form;
    }
}

TEST_F(SavedLists, ScriptsReadAndSetBothLists)
{
    const struct {
        const char* body;
        const char* result;
    } cases[] = {
        {"  Result := f.SaveProps.Count;", "1"},
        {"  Result := f.SaveProps[0];", "Caption=From the list"},
        {"  Result := f.SaveEvents.Text;", "Button1.OnClick=Clicked\r\nSelf.OnShow=Shown\r\n"},
        {"  Result := f.SaveEvents.Strings[1];", "Self.OnShow=Shown"},
        // The setters assign the lines: of a text, or of another list.
        {"  f.SaveProps := 'A=1'#13#10'B=2';\n  Result := f.SaveProps.Text;", "A=1\r\nB=2\r\n"},
        {"  f.SaveProps := f.SaveEvents;\n  f.SaveEvents.Clear;\n  Result := f.SaveProps.Text + '|' + f.SaveEvents.Text;",
         "Button1.OnClick=Clicked\r\nSelf.OnShow=Shown\r\n|"},
        {"  f.SaveEvents.Add('X.OnClick=Y');\n  f.SaveEvents[0] := 'Z';\n  Result := f.SaveEvents.Text;",
         "Z\r\nSelf.OnShow=Shown\r\nX.OnClick=Y\r\n"},
        {"  f.SaveProps.Delete(0);\n  Result := f.SaveProps.Count;", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        Variant result;
        ASSERT_EQ(errorOf([&] { result = run(QString::fromLatin1(c.body)); }), QString());
        EXPECT_EQ(VariantToString(result), QString::fromLatin1(c.result));
    }
    EXPECT_TRUE(errorOf([&] { run(QStringLiteral("  Result := f.SaveProps[5];")); })
                    .contains(QStringLiteral("List index out of bounds (5)")));
}
