// Form scripts on widgets: a form description read into controls, its saved
// events bound to the script's routines and driven like a user would, and
// the reader's errors.
#include "form_test_support.h"
#include "engine/forms/form_text.h"
#include "engine/forms/script_form.h"
#include "engine/compiler/parser.h"
#include "engine/compiler/script.h"
#include "engine/debug/code_insight.h"
#include "engine/debug/script_breaks.h"
#include "engine/errors.h"
#include "engine/host/scriptinfo.h"
#include "engine/scripter.h"
#include "engine/values.h"
#include "engine/vm/machine.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// Loads form descriptions and their scripts into real Qt widgets, clicks and types on them, and
// checks captions, results and error texts. A global environment creates the QApplication and
// starts the script engine before the tests run. The fixtures register a form file and its script
// as a unit; a main script then creates the form, either handing it back to the test or running it
// modally. Handlers report through label and window captions, and the pause tests follow them
// through the scripter's OnDebugHook. Whatever must happen while Execute blocks is queued on a
// zero timer beforehand.
struct Application : ::testing::Environment {
    // QApplication keeps references to argc and argv for its whole life, so they are members that
    // outlive app rather than locals of SetUp. The array ends in a null entry, as main's does.
    int argc = 1;
    char name[16] = "test";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app;
    void SetUp() override
    {
        app = std::make_unique<QApplication>(argc, argv);
        InitScriptEngine();
    }
    // Destroyed here, while main is still running, instead of along with the environment object,
    // which googletest deletes later.
    void TearDown() override { app.reset(); }
};
// googletest takes ownership of the environment, so nothing here deletes it. The registration runs
// during static initialization, before main, which is why the QApplication has to wait for SetUp.
const auto* const application = ::testing::AddGlobalTestEnvironment(new Application);

// Label1 has no size, and its caption is an expression the reader must join to 'Waiting', the text
// seen until a handler runs. Button1 sits inside Panel1, so its position counts from the panel's
// corner.
const char* const kClicker = R"(object ClickForm: TClickForm
  Caption = 'Clicker'
  ClientWidth = 240
  ClientHeight = 120
  OnShow = FormShow
  object Label1: TLabel
    Left = 8
    Top = 8
    Caption = 'Wait' + 'ing'
  end
  object Panel1: TPanel
    Left = 8
    Top = 40
    Width = 200
    Height = 60
    object Button1: TButton
      Left = 4
      Top = 4
      Width = 75
      Height = 25
      Caption = 'Click'
      TabOrder = 0
      OnClick = Button1Click
    end
  end
end
)";

const char* const kClickScript = R"({$FORM TClickForm, clicker.sfm}
procedure Button1Click(Sender);
begin
  Label1.Caption := 'Clicked ' + Sender.Caption;
end;
procedure FormShow(Sender);
begin
  Label1.Caption := 'Shown';
end;
begin
end
)";

// dir is declared before scripter and so is destroyed after it: the folder with the form file
// lasts as long as the scripter does. The form unit is registered before a test body starts, but
// loading of events is left for the test to switch on.
struct FormScripts : ::testing::Test {
    QTemporaryDir dir;
    TatScripter scripter;

    FormScripts() { addFormUnit(scripter, dir, "clicker.sfm", kClicker, "ClickUnit", kClickScript); }
    // A form of the script's class, created and shown by a script.
    TScriptForm* createForm()
    {
        scripter.SetSourceCode(StringsFromText(QStringLiteral(
            "uses ClickUnit;\nvar f;\nbegin\n  f := TClickForm.Create(nil);\n  f.Show;\n  Result := f;\nend\n")));
        auto* form = dynamic_cast<TScriptForm*>(VariantToObject(scripter.Execute()));
        EXPECT_NE(form, nullptr);
        return form;
    }
};

} // namespace

TEST_F(FormScripts, ButtonClickHandlerSetsTheLabelCaption)
{
    // Has to come before the form is created: its events are bound by the time the creating script
    // shows it. Without this call they stay unbound, as the next test shows.
    scripter.SetLoadFormEvents(true);
    TScriptForm* form = createForm();
    ASSERT_NE(form, nullptr);
    QWidget* window = form->Window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Clicker"));
    EXPECT_EQ(window->size(), QSize(240, 120));
    auto* label = window->findChild<QLabel*>(QStringLiteral("Label1"));
    auto* button = window->findChild<QPushButton*>(QStringLiteral("Button1"));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(button, nullptr);
    // Nesting in the description becomes widget parentage, so the geometry checked next is
    // relative to Panel1, not to the window.
    EXPECT_EQ(button->parentWidget()->objectName(), QStringLiteral("Panel1"));
    EXPECT_EQ(button->geometry(), QRect(4, 4, 75, 25));
    // OnShow has already run inside createForm, at f.Show, and replaced 'Waiting'.
    EXPECT_EQ(label->text(), QStringLiteral("Shown"));
    // The form itself is listed as Self, ahead of its controls; Label1 and Panel1 have no event
    // and do not appear.
    EXPECT_EQ(form->SaveEvents(),
              (QStringList{QStringLiteral("Self.OnShow=FormShow"), QStringLiteral("Button1.OnClick=Button1Click")}));

    // mouseClick delivers press and release before it returns, so the handler has finished by the
    // next line. Sender is the button: 'Clicked ' plus its caption 'Click'.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(label->text(), QStringLiteral("Clicked Click"));

    // A second form has its own controls and run script.
    TScriptForm* other = createForm();
    ASSERT_NE(other, form);
    EXPECT_NE(other->RunScript(), form->RunScript());
    // Both hold the code of their class's script, not a copy each (some KB
    // a form), and write it as it is.
    EXPECT_EQ(other->RunScript()->CodeStream().constData(), form->RunScript()->CodeStream().constData());
    QByteArray written;
    other->RunScript()->WriteCompiledCode(written);
    EXPECT_EQ(written, form->RunScript()->CodeStream());
    // A new caption on the second button tells the forms apart. The handler must read this Sender
    // and write this form's Label1, while the first form's label keeps its earlier text.
    other->Window()->findChild<QPushButton*>(QStringLiteral("Button1"))->setText(QStringLiteral("Other"));
    QTest::mouseClick(other->Window()->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    EXPECT_EQ(other->Window()->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Clicked Other"));
    EXPECT_EQ(label->text(), QStringLiteral("Clicked Click"));

    // Freeing a form frees its run script.
    const int scripts = scripter.Scripts()->Count();
    delete other;
    EXPECT_EQ(scripter.Scripts()->Count(), scripts - 1);
}

TEST_F(FormScripts, EventsStayUnboundUnlessTheScripterLoadsThem)
{
    // SetLoadFormEvents is not called in this test, so neither f.Show nor the click reaches a
    // routine, and the label keeps 'Wait' + 'ing' through both.
    TScriptForm* form = createForm();
    ASSERT_NE(form, nullptr);
    auto* label = form->Window()->findChild<QLabel*>(QStringLiteral("Label1"));
    EXPECT_EQ(label->text(), QStringLiteral("Waiting"));
    QTest::mouseClick(form->Window()->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    EXPECT_EQ(label->text(), QStringLiteral("Waiting"));
    EXPECT_TRUE(form->SaveEvents().isEmpty());
}

TEST_F(FormScripts, FormFilesAreFoundByBareNameInTheSearchFolders)
{
    // Search only dir/forms; files beside and below it are out of reach.
    const QString forms = dir.filePath(QStringLiteral("forms"));
    // mkpath creates forms on the way to sub. QFile::copy makes no folders, so this has to come
    // before the copies.
    QDir().mkpath(forms + QStringLiteral("/sub"));
    QFile::copy(dir.filePath(QStringLiteral("clicker.sfm")), forms + QStringLiteral("/clicker.sfm"));
    QFile::copy(dir.filePath(QStringLiteral("clicker.sfm")), forms + QStringLiteral("/sub/inner.sfm"));
    QFile::copy(dir.filePath(QStringLiteral("clicker.sfm")), dir.filePath(QStringLiteral("outside.sfm")));
    // From here on dir itself, where clicker.sfm also lies, is no longer searched.
    scripter.LibOptions().SetSearchPath({forms});
    TatScript* script = scripter.Scripts()->Add();
    const QString outside = dir.filePath(QStringLiteral("outside.sfm"));
    // A name in a subfolder, one that climbs out of the folder and an absolute one. The files were
    // copied into place above, so the error is about how they are named, and it quotes the name as
    // the directive wrote it.
    for (const QString& name : {QStringLiteral("sub/inner.sfm"), QStringLiteral("../outside.sfm"), outside}) {
        script->SetSourceCode({QStringLiteral("{$FORM TOther, %1}").arg(name), QStringLiteral("begin end")});
        EXPECT_EQ(errorOf([&] { script->Compile(); }), QStringLiteral("Cannot find form file \"%1\".").arg(name));
    }
    // The bare name of a file in a search folder is found (with or without
    // the form extension).
    script->SetSourceCode({QStringLiteral("{$FORM TOther, clicker}"), QStringLiteral("begin end")});
    EXPECT_EQ(errorOf([&] { script->Compile(); }), QString());
    // Compiling is enough to register the class; no form has been created. Button1 is a property
    // of the form's class although the description nests it in Panel1.
    EXPECT_NE(scripter.ClassByName(QStringLiteral("TOther"))->PropertyByName(u"Button1"), nullptr);
}

// A window shown without a size takes the size its controls need, no
// larger than a screen holds; scripts meet the same limits as descriptions.
TEST_F(FormScripts, PositionsAndSizesStayWithinWhatAScreenHolds)
{
    // Left is exactly the upper limit and is still accepted. The button's right edge lies at 8192
    // + 100 = 8292, so a window fitted to its controls would pass 8192 if the size were not capped
    // on Show.
    TScriptForm form;
    form.LoadFormResource(QStringLiteral("object F: TF\n  object B: TButton\n    Left = 8192\n    Top = 0\n"
                                         "    Width = 100\n    Height = 25\n  end\nend"),
                          false);
    auto* button = form.Window()->findChild<QPushButton*>(QStringLiteral("B"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->geometry(), QRect(8192, 0, 100, 25));
    form.Show();
    EXPECT_LE(form.Window()->width(), 8192);
    EXPECT_LE(form.Window()->height(), 8192);

    scripter.SetSourceCode(StringsFromText(QStringLiteral(
        "uses ClickUnit;\nvar f;\nbegin\n  f := TClickForm.Create(nil);\n  f.Button1.Height := 100000;\nend\n")));
    // The streamed part is evaluated only when the check fails; it then runs the script once more
    // to print the whole message.
    EXPECT_TRUE(errorOf([&] { scripter.Execute(); }).contains(QStringLiteral("Value 100000 out of range (-8192 to 8192)")))
        << errorOf([&] { scripter.Execute(); }).toStdString();
}

TEST(FormText, ControlsAndTheirValues)
{
    TScriptForm form;
    // Covers several ways to write a value: string lists over several lines or on one, a doubled
    // quote standing for one, and #33, the character '!', joined to the string before it.
    // ItemIndex comes after Items.Strings and counts from 0, so 1 selects 'b'.
    form.LoadFormResource(QStringLiteral(R"(object F: TF
  object Memo1: TMemo
    Lines.Strings = (
      'one'
      'it''s')
  end
  object Combo: TComboBox
    Items.Strings = ('a' 'b' 'c')
    ItemIndex = 1
  end
  object List: TListBox
    Items.Strings = ('x' 'y')
  end
  object Check: TCheckBox
    Caption = 'Tick'#33
    Checked = True
    Enabled = False
  end
end)"),
                          false);
    QWidget* w = form.Window();
    // The lines are joined with a line feed between them and none after the last.
    EXPECT_EQ(w->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText(), QStringLiteral("one\nit's"));
    EXPECT_EQ(w->findChild<QComboBox*>(QStringLiteral("Combo"))->currentText(), QStringLiteral("b"));
    EXPECT_EQ(w->findChild<QListWidget*>(QStringLiteral("List"))->count(), 2);
    auto* check = w->findChild<QCheckBox*>(QStringLiteral("Check"));
    EXPECT_EQ(check->text(), QStringLiteral("Tick!"));
    EXPECT_TRUE(check->isChecked());
    EXPECT_FALSE(check->isEnabled());
    // Memo1, Combo, List and Check; the form does not count itself.
    EXPECT_EQ(form.ComponentCount(), 4);
    EXPECT_EQ(form.Name(), QStringLiteral("F"));
}

TEST(FormText, WhatCannotBeReadIsAnErrorNamingIt)
{
    // Each row pairs a whole description with the exact message expected. Syntax errors name a
    // line, errors in a property name the object and the property. 99999999999999999999 does not
    // fit in 64 bits and is reported as the rounded 1E20; 8193 is the first width past the limit.
    // An unclosed string is reported on the line where it starts.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"object F: TF\n  object G: TDBEdit\n  end\nend", "Class TDBEdit not found"},
        // Docking is not done: only dragging.
        {"object F: TF\n  object B: TButton\n    DragKind = dkDock\n  end\nend",
         "Error reading B.DragKind: Invalid property value"},
        {"object F: TF\n  object B: TButton\n    OnStartDock = X\n  end\nend",
         "Error reading B.OnStartDock: Property OnStartDock does not exist"},
        {"object F: TF\n  object B: TButton\n    OnChange = X\n  end\nend",
         "Error reading B.OnChange: Property OnChange does not exist"},
        {"object F: TF\n  object L: TLabel\n    Text = 'x'\n  end\nend", "Error reading L.Text: Property Text does not exist"},
        {"object F: TF\n  object B: TButton\n  end\n  object B: TEdit\n  end\nend", "A component named B already exists"},
        {"object F: TF\n  Caption = 'open\nend", "Form description line 2: unterminated string"},
        {"object F: TF\n  Left 5\nend", "Form description line 2: '=' expected"},
        {"object F: TF\n", "Form description line 2: 'end' expected"},
        {"form F: TF\nend", "Form description line 1: 'object' expected"},
        // Positions and sizes a screen cannot hold.
        {"object F: TF\n  object B: TButton\n    Height = 2147483647\n  end\nend",
         "Error reading B.Height: Value 2147483647 out of range (-8192 to 8192)"},
        {"object F: TF\n  object B: TButton\n    Left = 2147483647\n  end\nend",
         "Error reading B.Left: Value 2147483647 out of range (-8192 to 8192)"},
        {"object F: TF\n  object B: TButton\n    Top = -2147483648\n  end\nend",
         "Error reading B.Top: Value -2147483648 out of range (-8192 to 8192)"},
        {"object F: TF\n  object B: TButton\n    Width = 8193\n  end\nend",
         "Error reading B.Width: Value 8193 out of range (-8192 to 8192)"},
        {"object F: TF\n  ClientHeight = 99999999999\nend",
         "Error reading F.ClientHeight: Value 99999999999 out of range (-8192 to 8192)"},
        {"object F: TF\n  ClientWidth = 1E300\nend", "Error reading F.ClientWidth: Value 1E300 out of range (-8192 to 8192)"},
        // Numbers an Integer property cannot hold, also beyond 64 bits.
        {"object F: TF\n  object B: TButton\n    Left = 99999999999999999999\n  end\nend",
         "Error reading B.Left: Value 1E20 out of range (-8192 to 8192)"},
        {"object F: TF\n  object B: TButton\n    Top = -99999999999999999999\n  end\nend",
         "Error reading B.Top: Value -1E20 out of range (-8192 to 8192)"},
        {"object F: TF\n  object B: TButton\n    Tag = 99999999999999999999\n  end\nend",
         "Error reading B.Tag: Value 1E20 out of range (-2147483648 to 2147483647)"},
        {"object F: TF\n  object E: TEdit\n    MaxLength = 99999999999\n  end\nend",
         "Error reading E.MaxLength: Value 99999999999 out of range (-2147483648 to 2147483647)"},
        {"object F: TF\n  object T: TTrackBar\n    Min = -2147483649\n  end\nend",
         "Error reading T.Min: Value -2147483649 out of range (-2147483648 to 2147483647)"},
        {"object F: TF\n  Font.Size = 99999999999999999999\nend",
         "Error reading F.Font.Size: Value 1E20 out of range (-2147483648 to 2147483647)"},
    };
    for (const auto& c : cases) {
        // A fresh form for each row: many rows reuse the name B, and a second B in one form is
        // itself an error.
        TScriptForm form;
        EXPECT_EQ(errorOf([&] { form.LoadFormResource(QString::fromLatin1(c.text), true); }), QString::fromLatin1(c.error))
            << c.text;
    }
    // Deep nesting is refused, not recursed into without bound.
    QString deep;
    // The 100 panels are closed again by the next loop, so depth beyond 64 is the only thing wrong
    // with the text. The numbers keep their names distinct.
    for (int i = 0; i < 100; ++i)
        deep += QStringLiteral("object P%1: TPanel\n").arg(i);
    for (int i = 0; i < 100; ++i)
        deep += QStringLiteral("end\n");
    EXPECT_TRUE(errorOf([&] { ParseFormText(deep); }).contains(QStringLiteral("objects nested more than 64 deep")));
}

namespace {

// The visible top-level window of that name (a form its script showed).
QWidget* shownWindow(const QString& name)
{
    // Hidden windows are passed over, since a test that runs its script several times can still
    // have earlier forms of the same name around.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

// Shows three ways to a modal result: a number on a button that also has a handler, a named
// constant, and a button without ModalResult whose handler sets the form's.
const char* const kDialog = R"(object DialogForm: TDialogForm
  Caption = 'Dialog'
  object OkButton: TButton
    Caption = 'OK'
    ModalResult = 1
    OnClick = OkButtonClick
  end
  object CancelButton: TButton
    Caption = 'Cancel'
    ModalResult = mrCancel
  end
  object NoButton: TButton
    Caption = 'No'
    OnClick = NoButtonClick
  end
end
)";

const char* const kDialogScript = R"({$FORM TDialogForm, dialog.sfm}
var Clicks;
procedure OkButtonClick(Sender);
begin
  Clicks := 1;
  Clicks := Clicks + 1;
end;
procedure NoButtonClick(Sender);
begin
  ModalResult := mrNo;
end;
begin
end
)";

// A form script whose form has buttons with modal results, and a main
// script that shows it modally: its result is the modal result, plus 100
// when that is mrOk.
struct ModalForms : FormScripts {
    TatScript* unit = nullptr;
    // The base constructor has already run, so ClickUnit is registered as well. The main script is
    // only set here; each Execute creates a new dialog and blocks in ShowModal until it ends.
    ModalForms()
    {
        scripter.SetLoadFormEvents(true);
        unit = addFormUnit(scripter, dir, "dialog.sfm", kDialog, "DialogUnit", kDialogScript);
        scripter.SetSourceCode(StringsFromText(QStringLiteral(
            "uses DialogUnit;\nvar f, r;\nbegin\n  f := TDialogForm.Create(nil);\n  r := f.ShowModal;\n"
            "  if r = mrOk then r := r + 100;\n  Result := r;\nend\n")));
    }
    // Returns nullptr while no dialog is visible, so it must be called from inside the modal run,
    // as the timers in the tests do.
    QPushButton* dialogButton(const char* name)
    {
        QWidget* window = shownWindow(QStringLiteral("DialogForm"));
        return window ? window->findChild<QPushButton*>(QString::fromLatin1(name)) : nullptr;
    }
};

} // namespace

TEST_F(FormScripts, ABreakInAFormScriptStopsTheHandlerOfEveryForm)
{
    scripter.SetLoadFormEvents(true);
    TatScript* unit = scripter.Scripts()->Items(1);
    unit->Breaks()->ToggleBreak(4);   // the handler's statement
    std::vector<TObject*> served;
    std::vector<int> lines;
    // Two scripts are involved in a stop: CurrentDebugScript is the unit whose text holds the
    // break, CurrentScript is the form's run script, and its ServedObject tells which form was
    // clicked. Clearing the pause lets the handler go on.
    scripter.OnDebugHook = [&](TObject*) {
        lines.push_back(scripter.DebugExecutionLine());
        EXPECT_EQ(scripter.CurrentDebugScript(), unit);
        served.push_back(scripter.CurrentScript()->ServedObject());
        scripter.SetPaused(false);
    };
    TScriptForm* first = createForm();
    TScriptForm* second = createForm();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    for (TScriptForm* form : {first, second})
        QTest::mouseClick(form->Window()->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    EXPECT_EQ(lines, (std::vector<int>{4, 4}));
    EXPECT_EQ(served, (std::vector<TObject*>{first, second}));
    EXPECT_EQ(first->Window()->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Clicked Click"));
}

TEST_F(ModalForms, AModalFormGivesTheScriptItsModalResult)
{
    const struct {
        const char* action;
        int result;
    } cases[] = {
        {"OkButton", 101},      // ModalResult = 1 (mrOk); its click handler runs first
        {"CancelButton", 2},    // ModalResult = mrCancel
        {"NoButton", 7},        // its handler sets the form's ModalResult to mrNo
        {"close", 2},           // closing the window is mrCancel
        {"halt", 0},            // halting the script ends it with nothing returned
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // Execute blocks until the dialog ends, so the action is queued first; the zero timer
        // fires in the event loop that runs while the dialog is up.
        QTimer::singleShot(0, [&] {
            if (qstrcmp(c.action, "halt") == 0) {
                scripter.Halt();
            } else if (qstrcmp(c.action, "close") == 0) {
                if (QWidget* window = shownWindow(QStringLiteral("DialogForm")))
                    window->close();
            } else if (QPushButton* button = dialogButton(c.action)) {
                QTest::mouseClick(button, Qt::LeftButton);
            }
        });
        // OkButton gives 1, which is mrOk, so the script adds 100. After Halt nothing is returned,
        // and that converts to 0.
        EXPECT_EQ(VariantToInteger(scripter.Execute()), c.result);
        EXPECT_EQ(shownWindow(QStringLiteral("DialogForm")), nullptr);
    }
    // A form that is up already cannot be shown modally.
    scripter.SetSourceCode(StringsFromText(QStringLiteral(
        "uses DialogUnit;\nvar f;\nbegin\n  f := TDialogForm.Create(nil);\n  f.Show;\n  f.ShowModal;\nend\n")));
    EXPECT_TRUE(errorOf([&] { scripter.Execute(); }).contains(QStringLiteral("Cannot make a visible window modal")));
}

TEST_F(ModalForms, DebugKeysInAModalFormStepThePausedScript)
{
    unit->Breaks()->ToggleBreak(5);   // Clicks := 1;
    std::vector<int> stops;
    std::vector<TatScript*> debugScripts;
    // Each stop sends the next key to the form, as a user would press it
    // there; the hook handles events until the key has acted.
    const Qt::Key keys[] = {Qt::Key_F8, Qt::Key_F9};
    // True from the moment a key is queued until it has been delivered. The hook is called over
    // and over during one pause; this flag has each stop recorded once and answered with one key.
    bool keySent = false;
    int hookCalls = 0;
    scripter.OnDebugHook = [&](TObject*) {
        if (++hookCalls > 100000) {   // a key that never acts: end the run
            scripter.Halt();
            return;
        }
        if (!keySent) {
            keySent = true;
            stops.push_back(scripter.DebugExecutionLine());
            debugScripts.push_back(scripter.CurrentDebugScript());
            // stops already includes the current one, so the first stop takes keys[0], F8, and the
            // second keys[1], F9. The min keeps the index on F9 should there be further stops.
            const Qt::Key key = keys[std::min(stops.size(), std::size(keys)) - 1];
            // key is captured by value because it is a local of this hook call, which may have
            // returned before the timer fires.
            QTimer::singleShot(0, [&, key] {
                QTest::keyClick(dialogButton("OkButton"), key);
                keySent = false;
            });
        }
        // Delivers the queued key. This hook does not clear the pause itself, so the script moves
        // on only if the key press does it.
        QCoreApplication::processEvents();
    };
    // The user clicks OK in the modal form: its handler stops at the break.
    QTimer::singleShot(0, [&] { QTest::mouseClick(dialogButton("OkButton"), Qt::LeftButton); });
    EXPECT_EQ(VariantToInteger(scripter.Execute()), 101);
    EXPECT_LT(hookCalls, 100000);
    EXPECT_EQ(stops, (std::vector<int>{5, 6}));
    EXPECT_EQ(debugScripts, (std::vector<TatScript*>{unit, unit}));
}

namespace {

const char* const kCounter = R"(object CountForm: TCountForm
  Caption = 'Counter'
  ClientWidth = 200
  ClientHeight = 80
  object Button1: TButton
    Left = 8
    Top = 8
    Caption = 'Count'
    OnClick = Button1Click
  end
end
)";

const char* const kCountScript = R"({$FORM TCountForm, counter.sfm}
var Clicks;
procedure Button1Click(Sender);
begin
  Clicks := Clicks + 1;
  Caption := Clicks;
end;
begin
end
)";

} // namespace

// The user clicks the form again while its handler is paused at a break:
// that click's handler runs during the pause, on the paused handler's
// machine, above what the paused handler holds; the form's global is
// counted by both handlers and nothing else writes it.
TEST(PausedForms, AClickWhileTheHandlerIsPausedLeavesTheFormsGlobalsAlone)
{
    QTemporaryDir dir;
    TatScripter scripter;
    scripter.SetLoadFormEvents(true);
    TatScript* unit = addFormUnit(scripter, dir, "counter.sfm", kCounter, "CountUnit", kCountScript);
    unit->Breaks()->ToggleBreak(5);   // Clicks := Clicks + 1
    // The unit's global is reached as a member of the form and starts at 0 before the first click.
    scripter.SetSourceCode(StringsFromText(QStringLiteral(
        "uses CountUnit;\nvar f;\nbegin\n  f := TCountForm.Create(nil);\n  f.Clicks := 0;\n  f.Show;\n  Result := f;\nend\n")));
    // Declared after scripter, so the form is destroyed first, while the scripter still exists.
    std::unique_ptr<TScriptForm> form(dynamic_cast<TScriptForm*>(VariantToObject(scripter.Execute())));
    ASSERT_NE(form, nullptr);
    auto* button = form->Window()->findChild<QPushButton*>(QStringLiteral("Button1"));
    ASSERT_NE(button, nullptr);
    int stops = 0;
    scripter.OnDebugHook = [&](TObject*) {
        // The stop is counted before the nested click, so a second stop, in the handler that click
        // starts, does not click again.
        if (++stops == 1)
            QTest::mouseClick(button, Qt::LeftButton);
        scripter.SetPaused(false);
    };
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_GE(stops, 1);
    // (the handler shows the count as the form's caption)
    EXPECT_EQ(form->Window()->windowTitle(), QStringLiteral("2"));
}

// Code insight's silent compiles of a form script's text between its
// compile and its next run (its form file there or not, one or more) leave
// the form class to the script: the run creates its form.
TEST(FormScriptInsight, TheRunAfterCodeInsightCreatesTheForm)
{
    const char* const form = "object VForm: TVForm\n  object Ok: TButton\n    Left = 8\n  end\nend\n";
    const QString source = QStringLiteral(
        "{$FORM TVForm, form.sfm}\nvar f;\nbegin\n  f := TVForm.Create(nil);\n  Result := f.Ok.Left;\nend\n");
    const struct {
        bool fileGone;
        int insights;
    } cases[] = {{false, 1}, {true, 1}, {false, 2}, {true, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.insights) + (c.fileGone ? " without the form file" : " with the form file"));
        QTemporaryDir dir;
        QFile out(dir.filePath(QStringLiteral("form.sfm")));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(form);
        out.close();
        TatScripter scripter;
        scripter.LibOptions().SetSearchPath({dir.path()});
        scripter.LibOptions().SetFormFileExt(QStringLiteral(".sfm"));
        scripter.SetSourceCode(StringsFromText(source));
        scripter.Compile();
        // Folds success and failure into one string, so a failed run shows its message where the
        // button's Left, 8, is expected.
        const auto runs = [&] {
            QString result;
            const QString error = errorOf([&] { result = VariantToString(scripter.Execute()); });
            return error.isEmpty() ? result : error;
        };
        ASSERT_EQ(runs(), QStringLiteral("8"));
        // Renamed rather than deleted, so the same file can be put back for the final run; only
        // the insight has to do without it.
        if (c.fileGone)
            ASSERT_TRUE(QFile::rename(dir.filePath(QStringLiteral("form.sfm")), dir.filePath(QStringLiteral("gone"))));
        for (int i = 0; i < c.insights; ++i) {
            // Lives for one pass of the loop, so each insight is gone before the next one starts
            // and before the final run.
            TScripterCodeInsight insight(scripter.CurrentScript(), source);
            int chosen = -1;
            // The 3 puts the caret after 'f.O', inside the member name, so the list offered is for
            // a name begun on the form variable.
            EXPECT_FALSE(insight.GetCodeCompletion(int(source.indexOf(QStringLiteral("f.Ok"))) + 3, chosen).empty());
        }
        if (c.fileGone)
            ASSERT_TRUE(QFile::rename(dir.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("form.sfm"))));
        EXPECT_EQ(runs(), QStringLiteral("8"));
    }
}
