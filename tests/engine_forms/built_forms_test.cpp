// A form built by its script: controls created in OnCreate work as those
// of a form file do (parent, place, text, events), and the members authors
// reach for: pages of a page control, a sheet's place and page control,
// components found by name, list items deleted, lists updated in one go,
// a menu item's parent.
#include "form_test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QComboBox>
#include <QtTest/QTest>

namespace {

const char* const kBuiltForm = R"(object BuiltForm: TBuiltForm
  Left = 0
  Top = 0
  Caption = 'Built'
  ClientHeight = 320
  ClientWidth = 420
  Menu = MainMenu1
  OnCreate = FormCreate
  object Pages: TPageControl
    Left = 8
    Top = 8
    Width = 300
    Height = 150
    ActivePage = First
    TabOrder = 0
    object First: TTabSheet
      Caption = 'First'
    end
  end
  object Log: TLabel
    Left = 8
    Top = 290
    Caption = ''
  end
  object Files: TListView
    Left = 320
    Top = 8
    Width = 90
    Height = 100
    TabOrder = 1
    ViewStyle = vsReport
  end
  object List: TListBox
    Left = 320
    Top = 120
    Width = 90
    Height = 60
    TabOrder = 2
  end
  object Choice: TComboBox
    Left = 320
    Top = 190
    Width = 90
    Height = 21
    TabOrder = 3
  end
  object MainMenu1: TMainMenu
    object FileItem: TMenuItem
      Caption = 'File'
      object OpenItem: TMenuItem
        Caption = 'Open'
      end
    end
  end
end
)";

const char* const kBuiltScript = R"({$FORM TBuiltForm, form.sfm}
var Amount, Go, Second;
procedure FormCreate(Sender);
begin
  Second := TTabSheet.Create(Self);
  Second.Caption := 'Second';
  Second.PageControl := Pages;
  Amount := TEdit.Create(Self);
  Amount.Parent := First;
  Amount.Left := 8;
  Amount.Top := 8;
  Amount.Width := 100;
  Amount.Text := '42';
  Go := TButton.Create(Self);
  Go.Parent := Self;
  Go.Left := 8;
  Go.Top := 170;
  Go.Width := 80;
  Go.Height := 25;
  Go.Caption := 'Go';
  Go.OnClick := 'GoClick';
end;
procedure GoClick(Sender);
begin
  Log.Caption := Amount.Text + ' ' + Sender.ClassName + ' on ' + Sender.Parent.Name;
end;
begin
end
)";

struct BuiltForms : ScriptedForm {
    void SetUp() override { open("TBuiltForm", kBuiltForm, kBuiltScript); }
    // The statements give the result, or fail with an error saying it.
    void expect(const char* statements, const char* result)
    {
        const QString got = run(QString::fromLatin1(statements));
        const QLatin1String expected(result);
        EXPECT_TRUE(got == expected || (*result && got.startsWith(QLatin1String("RUNTIME ERROR")) && got.contains(expected)))
            << statements << " gave " << got.toStdString();
    }
};

} // namespace

// The controls OnCreate made are on their parents, with their texts; a
// click on the button runs the routine its OnClick names.
TEST_F(BuiltForms, ControlsMadeByTheScriptWorkAsThoseOfAFormFile)
{
    auto* pages = child<QTabWidget>("Pages");
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->tabText(1), QStringLiteral("Second"));
    QPushButton* go = nullptr;
    for (QPushButton* b : form->Window()->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Go"))
            go = b;
    ASSERT_NE(go, nullptr);
    EXPECT_TRUE(go->isVisible());
    EXPECT_EQ(go->geometry(), QRect(8, 170, 80, 25));
    auto* amount = pages->widget(0)->findChild<QLineEdit*>();
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->text(), QStringLiteral("42"));
    QTest::mouseClick(go, Qt::LeftButton);
    EXPECT_EQ(child<QLabel>("Log")->text(), QStringLiteral("42 TButton on BuiltForm"));

    const struct {
        const char* statements;
        const char* result;
    } cases[] = {
        // The form file's nine, then the sheet, the edit and the button.
        {"Result := f.ComponentCount", "12"},
        {"Result := f.Components[10].ClassName + ' ' + f.Components[10].Parent.Name", "TEdit First"},
        {"Result := f.Components[10].OnChange", ""},
        {"Result := f.Components[11].OnClick", "GoClick"},
        {"f.Components[11].OnClick := 'Nothing'", "Subroutine 'Nothing' does not exist in script"},
        {"f.Components[11].OnClick := ''; Result := f.Components[11].OnClick", ""},
        {"Result := f.ClassName", "TBuiltForm"},
        // A control is made with its form as owner, and placed where a form
        // file could place it.
        {"a := TEdit.Create(nil)", "Cannot create a TEdit without a form as its owner"},
        {"a := TMenuItem.Create(f)", "Cannot create a TMenuItem in a script: it is read from the form file only"},
        {"a := TTabSheet.Create(f); a.Parent := f",
         "A TTabSheet can be placed only on a TPageControl (TTabSheet)"},
        {"a := TLabel.Create(f); a.Caption := 'Unplaced'; Result := a.Visible", "True"},
    };
    for (const auto& c : cases)
        expect(c.statements, c.result);
    // The button's click runs no routine now.
    child<QLabel>("Log")->clear();
    QTest::mouseClick(go, Qt::LeftButton);
    EXPECT_EQ(child<QLabel>("Log")->text(), QString());
    // The label made without a parent shows nowhere.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* label = qobject_cast<QLabel*>(w)) {
            EXPECT_FALSE(label->isVisible()) << label->text().toStdString();
        }
    }
}

TEST_F(BuiltForms, MembersAuthorsReachFor)
{
    const struct {
        const char* statements;
        const char* result;
    } cases[] = {
        {"Result := f.Pages.PageCount", "2"},
        {"Result := f.Pages.Pages[1].Caption", "Second"},
        {"Result := f.Pages.Pages[2].Caption", "List index out of bounds (2)"},
        {"Result := f.Pages.Pages[1].PageIndex", "1"},
        {"f.Pages.Pages[1].PageIndex := 0; Result := f.Pages.Pages[0].Caption", "Second"},
        {"Result := f.First.PageIndex", "1"},
        {"Result := f.First.PageControl.Name", "Pages"},
        {"Result := f.FindComponent('pages').PageCount", "2"},
        {"if f.FindComponent('Nothing') = nil then Result := 'none'", "none"},
        {"a := f.Files.Items.Add; a.Caption := 'a'; b := f.Files.Items.Add; b.Caption := 'b'; a.Delete; "
         "Result := f.Files.Items[0].Caption",
         "b"},
        {"Result := f.Files.Items.Count", "1"},
        {"Result := f.OpenItem.Parent.Name", "FileItem"},
        {"Result := f.FileItem.Parent.Name", "MainMenu1"},
        {"Result := f.OpenItem.Parent.Parent.Items[0].Caption", "File"},
        {"Result := f.Components[f.ComponentCount].Name", "List index out of bounds (12)"},
    };
    for (const auto& c : cases)
        expect(c.statements, c.result);

    // A list and a combo box filled between BeginUpdate and EndUpdate are
    // painted once it ends.
    for (const char* name : {"List", "Choice"}) {
        SCOPED_TRACE(name);
        QWidget* list = child<QWidget>(name);
        EXPECT_EQ(run(QStringLiteral("f.%1.Items.BeginUpdate; f.%1.Items.BeginUpdate; f.%1.Items.Add('x'); "
                                     "f.%1.Items.EndUpdate; Result := f.%1.Items.Count")
                          .arg(QLatin1String(name))),
                  QStringLiteral("1"));
        EXPECT_FALSE(list->updatesEnabled());
        run(QStringLiteral("f.%1.Items.EndUpdate").arg(QLatin1String(name)));
        EXPECT_TRUE(list->updatesEnabled());
    }
}
