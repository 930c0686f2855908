// The tab order of a form's controls as the form library keeps it: the
// form file's controls numbered in their order within each parent (or as
// the file's TabOrder lines put them), a control the script places taking
// the next number, a number set moving the others, Tab and Shift+Tab
// following the numbers, and a form opening on the first control in that
// order that can take the focus.
#include "form_test_support.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

namespace {

// No TabOrder lines: the file's order.
const char* const kPlainForm = R"(object OrderForm: TOrderForm
  Caption = 'Order'
  ClientHeight = 240
  ClientWidth = 320
  object Title: TLabel
    Left = 8
    Top = 0
    Caption = 'Title'
  end
  object First: TEdit
    Left = 8
    Top = 16
  end
  object Box: TGroupBox
    Left = 8
    Top = 48
    Width = 300
    Height = 100
    object Inner1: TEdit
      Left = 8
      Top = 16
    end
    object Inner2: TEdit
      Left = 8
      Top = 48
    end
  end
  object Ok: TButton
    Left = 8
    Top = 200
    Caption = 'OK'
  end
end
)";

// TabOrder lines that reorder: P 2, Q 0, R 1, S none.
const char* const kNumberedForm = R"(object OrderForm: TOrderForm
  Caption = 'Order'
  ClientHeight = 240
  ClientWidth = 320
  object P: TEdit
    Left = 8
    Top = 8
    TabOrder = 2
  end
  object Q: TEdit
    Left = 8
    Top = 40
    TabOrder = 0
  end
  object R: TCheckBox
    Left = 8
    Top = 72
    Caption = 'R'
    TabOrder = 1
  end
  object S: TButton
    Left = 8
    Top = 104
    Caption = 'S'
  end
end
)";

const char* const kScript = R"({$FORM TOrderForm, form.sfm}
begin
end
)";

struct TabOrder : ScriptedForm {
    // The names of the controls the focus goes through as the key is
    // pressed that many times, from the control that has it.
    QStringList walk(Qt::Key key, int times)
    {
        QStringList names;
        for (int i = 0; i < times; ++i) {
            QWidget* focus = QApplication::focusWidget();
            if (!focus)
                break;
            QTest::keyClick(focus, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            QCoreApplication::processEvents();
            focus = QApplication::focusWidget();
            names << (focus ? focus->objectName() : QStringLiteral("(none)"));
        }
        return names;
    }
    void focusOn(const char* name)
    {
        QWidget* w = child<QWidget>(name);
        ASSERT_NE(w, nullptr) << name;
        w->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), w);
    }
    // "name=TabOrder ..." of the controls named.
    QString orders(const char* names)
    {
        QStringList read;
        for (const QString& name : QString::fromLatin1(names).split(u' '))
            read << name + u'=' + run(QStringLiteral("Result := f.FindComponent('%1').TabOrder").arg(name));
        return read.join(u' ');
    }
};

} // namespace

// Without TabOrder lines each parent numbers its controls in the file's
// order (a label has no place), Tab goes through them depth first, and the
// form opens on the first.
TEST_F(TabOrder, AFormFilesControlsAreNumberedInTheirOrder)
{
    open("TOrderForm", kPlainForm, kScript);
    EXPECT_EQ(orders("First Box Ok Inner1 Inner2"), QStringLiteral("First=0 Box=1 Ok=2 Inner1=0 Inner2=1"));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("First"));
    EXPECT_EQ(walk(Qt::Key_Tab, 4), QStringList({"Inner1", "Inner2", "Ok", "First"}));
    EXPECT_EQ(walk(Qt::Key_Backtab, 2), QStringList({"Ok", "Inner2"}));
}

// A file's TabOrder lines put each control it numbers at its number, in
// the order of the numbers, the others keeping their order around them.
TEST_F(TabOrder, AFormFilesTabOrderLinesOrderItsControls)
{
    open("TOrderForm", kNumberedForm, kScript);
    EXPECT_EQ(orders("P Q R S"), QStringLiteral("P=2 Q=0 R=1 S=3"));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("Q"));
    EXPECT_EQ(walk(Qt::Key_Tab, 4), QStringList({"R", "P", "S", "Q"}));
    EXPECT_EQ(walk(Qt::Key_Backtab, 1), QStringList({"S"}));
}

// A control the script places takes its parent's next number; a number set
// moves it there (within the list) and the others around it; a control on
// no parent has no number, and placed on another parent it goes last there.
TEST_F(TabOrder, ScriptsPlaceAndMoveControlsInTheOrder)
{
    open("TOrderForm", kPlainForm, kScript);
    const struct {
        const char* statements;
        const char* names;
        const char* orders;
    } cases[] = {
        {"a := TEdit.Create(f); a.Name := 'Added'; a.Parent := f", "First Box Ok Added", "First=0 Box=1 Ok=2 Added=3"},
        {"f.FindComponent('Added').TabOrder := 0", "First Box Ok Added", "First=1 Box=2 Ok=3 Added=0"},
        {"f.FindComponent('Added').TabOrder := 2", "First Box Ok Added", "First=0 Box=1 Ok=3 Added=2"},
        {"f.FindComponent('Added').TabOrder := 99", "First Box Ok Added", "First=0 Box=1 Ok=2 Added=3"},
        {"f.FindComponent('Added').TabOrder := -4", "First Box Ok Added", "First=1 Box=2 Ok=3 Added=0"},
        {"f.Ok.TabOrder := 1", "First Box Ok Added", "First=2 Box=3 Ok=1 Added=0"},
        {"f.FindComponent('Added').Parent := f.Box", "First Box Ok Added Inner1 Inner2", "First=1 Box=2 Ok=0 Added=2 Inner1=0 Inner2=1"},
        {"f.Inner2.TabOrder := 0", "Added Inner1 Inner2", "Added=2 Inner1=1 Inner2=0"},
        {"a := TButton.Create(f); a.Name := 'Loose'", "Loose", "Loose=-1"},
        {"f.FindComponent('Loose').TabOrder := 0", "Loose", "Loose=-1"},
        {"f.FindComponent('Loose').Parent := f.Box", "Loose Added", "Loose=3 Added=2"},
        {"f.FindComponent('Added').Parent := nil", "Added Loose Inner1", "Added=-1 Loose=2 Inner1=1"},
        {"f.FindComponent('Added').Parent := f", "Added First", "Added=3 First=1"},
        // A container taken off keeps the order of its controls, and goes
        // last where it is put again.
        {"f.Box.Parent := nil", "Box Inner2 Inner1 Loose", "Box=-1 Inner2=0 Inner1=1 Loose=2"},
        {"f.Box.Parent := f", "Box Inner2 Inner1 Loose Added", "Box=3 Inner2=0 Inner1=1 Loose=2 Added=2"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(run(QString::fromLatin1(c.statements)), QString()) << c.statements;
        EXPECT_EQ(orders(c.names), QLatin1String(c.orders)) << c.statements;
    }
    // Tab follows the numbers: Ok, First, Added, Box (Inner2, Inner1, Loose).
    focusOn("Ok");
    EXPECT_EQ(walk(Qt::Key_Tab, 6), QStringList({"First", "Added", "Inner2", "Inner1", "Loose", "Ok"}));
    EXPECT_EQ(walk(Qt::Key_Backtab, 3), QStringList({"Loose", "Inner1", "Inner2"}));
}

// A form whose script makes its fields as it is created and puts the first
// one first opens on that field, and what is typed goes into it.
TEST_F(TabOrder, AFormOpensOnTheFirstControlOfItsOrder)
{
    const char* const form = R"(object OrderForm: TOrderForm
  Caption = 'Fields'
  ClientHeight = 200
  ClientWidth = 320
  OnCreate = FormCreate
  object Ok: TButton
    Left = 8
    Top = 160
    Caption = 'OK'
    TabOrder = 0
  end
end
)";
    const char* const script = R"({$FORM TOrderForm, form.sfm}
var Field1, Field2, Field3;
function NewField(AName, ATop);
begin
  Result := TEdit.Create(Self);
  Result.Name := AName;
  Result.Text := '';
  Result.Top := ATop;
  Result.Parent := Self;
end;
procedure FormCreate(Sender);
begin
  Field1 := NewField('Field1', 30);
  Field2 := NewField('Field2', 60);
  Field3 := NewField('Field3', 90);
  Field1.TabOrder := 0;
  Field2.TabOrder := 1;
  Field3.TabOrder := 2;
end;
begin
end
)";
    open("TOrderForm", form, script);
    auto* field = child<QLineEdit>("Field1");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), field);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
    EXPECT_EQ(field->text(), QStringLiteral("abc"));
    EXPECT_EQ(orders("Ok Field1 Field2 Field3"), QStringLiteral("Ok=3 Field1=0 Field2=1 Field3=2"));
    EXPECT_EQ(walk(Qt::Key_Tab, 4), QStringList({"Field2", "Field3", "Ok", "Field1"}));
}
