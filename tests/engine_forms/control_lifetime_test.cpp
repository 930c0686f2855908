// Controls a script moves and frees while the form runs: a control cannot
// be placed on itself or on a control it holds, however the cycle comes
// about, and a control (or its form) freed by one of its own events, from
// whatever event and whatever started it, leaves the rest of the handler,
// the statement that started the event and the form running.
#include "form_test_support.h"
#include "engine/forms/form_controls.h"
#include "engine/forms/form_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

const char* const kLifeForm = R"(object LifeForm: TLifeForm
  Width = 600
  Height = 400
  object P: TPanel
    Left = 0
    Top = 0
    Width = 200
    Height = 150
    object Inner: TPanel
      Width = 150
      Height = 100
      object Deep: TPanel
        Width = 50
        Height = 50
      end
    end
  end
  object Pages: TPageControl
    Left = 210
    Width = 200
    Height = 150
    object Sheet: TTabSheet
      Caption = 'One'
      object OnSheet: TPanel
        Width = 40
        Height = 40
      end
    end
    object Sheet2: TTabSheet
      Caption = 'Two'
    end
  end
  object Box: TScrollBox
    Left = 420
    Width = 100
    Height = 100
    object InBox: TPanel
      Width = 40
      Height = 40
    end
  end
  object Log: TLabel
    Top = 380
    Caption = ''
  end
  object E: TEdit
    Top = 160
  end
  object M: TMemo
    Top = 190
    Height = 40
  end
  object R: TRichEdit
    Top = 240
    Height = 40
  end
  object C: TComboBox
    Top = 290
    Items.Strings = (
      'a'
      'b')
  end
  object CL: TCheckListBox
    Left = 210
    Top = 160
    Height = 60
  end
  object L: TListBox
    Left = 210
    Top = 230
    Height = 60
    Items.Strings = (
      'one'
      'two')
  end
  object B: TButton
    Left = 210
    Top = 300
    Caption = 'B'
  end
  object TB: TTrackBar
    Left = 420
    Top = 110
  end
  object G: TStringGrid
    Left = 420
    Top = 160
    Width = 170
    Height = 100
    ColCount = 3
    RowCount = 3
  end
  object LV: TListView
    Left = 420
    Top = 270
    Width = 170
    Height = 100
    ViewStyle = vsReport
    Columns = <
      item
        Caption = 'Name'
      end>
  end
  object TV: TTreeView
    Left = 300
    Top = 300
    Width = 100
    Height = 60
  end
  object T: TTimer
    Enabled = False
    Interval = 1
  end
  object Menu: TMainMenu
    object Item: TMenuItem
      Caption = 'Item'
    end
  end
end
)";

// Gone frees the control whose event it handles and goes on; GoneForm frees
// the form. Each notes in Log that it ran to its end.
const char* const kLifeScript = R"({$FORM TLifeForm, form.sfm}
procedure Gone(Sender);
begin
  Sender.Free;
  Log.Caption := Log.Caption + 'gone;';
end;
procedure GoneForm(Sender);
begin
  Self.Free;
end;
procedure Ticked(Sender);
begin
  Log.Caption := Log.Caption + 'tick;';
end;
begin
end
)";

struct ControlLifetime : ScriptedForm {
    QStringList errors;

    void SetUp() override
    {
        scripter.OnRuntimeError = [this](TatCustomScripter*, QString& msg, int, int, bool&) { errors << msg; };
        scripter.DefineClassByRTTI(TObject::StaticClass(), roInclude);
        open("TLifeForm", kLifeForm, kLifeScript);
    }
    // The main script shows another form of the class (the one before is
    // freed or left to its fate).
    void reopen()
    {
        scripter.SetSourceCode(StringsFromText(
            QStringLiteral("uses FormUnit;\nvar f;\nbegin\n  f := TLifeForm.Create(nil);\n  f.Show;\n  Result := f;\nend\n")));
        form = dynamic_cast<TScriptForm*>(VariantToObject(scripter.Execute()));
        ASSERT_NE(form, nullptr);
        form->Window()->activateWindow();
        QApplication::setActiveWindow(form->Window());
    }
    bool formLives(uint64_t serial) const { return serial && rtti::live::serial(form) == serial; }
    // Deletions posted by the event loop happen.
    static void settle()
    {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

// Every way of putting a control on itself or on what it holds is refused
// with an error, and the form stays as it was (and can be painted).
TEST_F(ControlLifetime, APlacementThatMakesACycleIsRefused)
{
    const QString self = QStringLiteral("A control cannot have itself as its parent");
    const struct {
        const char* statements;
        const char* error;   // nullptr: the message for itself
    } cases[] = {
        {"f.P.Parent := f.P", nullptr},
        {"f.P.Parent := f.Inner", "Control P cannot be placed on Inner, which lies on it"},
        {"f.P.Parent := f.Deep", "Control P cannot be placed on Deep, which lies on it"},
        {"f.Pages.Parent := f.Sheet", "Control Pages cannot be placed on Sheet, which lies on it"},
        {"f.Pages.Parent := f.OnSheet", "Control Pages cannot be placed on OnSheet, which lies on it"},
        {"f.Sheet.PageControl := f.Sheet", nullptr},
        {"f.Box.Parent := f.InBox", "Control Box cannot be placed on InBox, which lies on it"},
        // Controls the script made, placed nowhere or on each other.
        {"a := TPanel.Create(f); a.Parent := a", nullptr},
        {"a := TPanel.Create(f); b := TPanel.Create(f); b.Parent := a; c := TPanel.Create(f); c.Parent := b; "
         "a.Parent := c",
         "Control TPanel cannot be placed on TPanel, which lies on it"},
        {"a := TPageControl.Create(f); a.Parent := f; b := TTabSheet.Create(f); b.PageControl := a; a.Parent := b",
         "Control TPageControl cannot be placed on TTabSheet, which lies on it"},
        // A parent freed before.
        {"a := TPanel.Create(f); a.Free; f.Inner.Parent := a", "Invalid object reference"},
    };
    QWidget* inner = child<QWidget>("Inner");
    QWidget* pages = child<QWidget>("Pages");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statements);
        const QString result = run(QString::fromLatin1(c.statements));
        EXPECT_TRUE(result.contains(c.error ? QString::fromLatin1(c.error) : self)) << result.toStdString();
        EXPECT_EQ(inner->parentWidget(), child<QWidget>("P"));
        EXPECT_EQ(pages->parentWidget(), formcontrols::ClientOf(form->Window()));
        EXPECT_FALSE(form->Window()->grab().isNull());
    }
}

// A control freed with the control it lies on goes too (as it would in
// the original form library): the script's value of it names nothing then,
// and the form goes on.
TEST_F(ControlLifetime, AControlFreedWithItsParentGoesWithIt)
{
    const QPointer<QWidget> inner = child<QWidget>("Inner");
    const QPointer<QWidget> deep = child<QWidget>("Deep");
    const struct {
        const char* statements;
        const char* result;
    } cases[] = {
        {"a := TPanel.Create(f); a.Parent := f; b := TEdit.Create(f); b.Parent := a; a.Free; b.Text := 'x'",
         "Object or Record required to access property: 'Text'"},
        {"a := TPageControl.Create(f); a.Parent := f; b := TTabSheet.Create(f); b.PageControl := a; "
         "c := TPanel.Create(f); c.Parent := b; a.Free; c.Parent := f",
         "Object or Record required to access property: 'Parent'"},
        {"a := TPanel.Create(f); a.Parent := f; b := TPanel.Create(f); b.Parent := a; a.Free; Result := b.Name",
         "Object or Record required to access property: 'Name'"},
        // Controls of the form file that lay on it go with it.
        {"a := TPanel.Create(f); a.Parent := f; f.Inner.Parent := a; a.Free; Result := f.ComponentCount",
         nullptr},
    };
    const int count = form->ComponentCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statements);
        const QString result = run(QString::fromLatin1(c.statements));
        if (c.result)
            EXPECT_TRUE(result.contains(QLatin1String(c.result))) << result.toStdString();
        else
            EXPECT_EQ(result, QString::number(count - 2));
    }
    EXPECT_EQ(form->FindComponent(QStringLiteral("Inner")), nullptr);
    EXPECT_EQ(form->FindComponent(QStringLiteral("Deep")), nullptr);
    EXPECT_EQ(form->ComponentCount(), count - 2);
    EXPECT_TRUE(inner.isNull());
    EXPECT_TRUE(deep.isNull());
    EXPECT_EQ(run(QStringLiteral("f.Log.Caption := 'on'; Result := f.Log.Caption")), QStringLiteral("on"));
}

// A labeled edit's label goes with the edit, whether the edit was placed
// or not: no widget of it is left behind (an edit never placed had left
// its label as a window of its own, a placed one its label on the form).
TEST_F(ControlLifetime, ALabeledEditsLabelGoesWithIt)
{
    const char* const cases[] = {
        "a := TLabeledEdit.Create(f); a.Free",
        "a := TLabeledEdit.Create(f); a.EditLabel.Caption := 'Name'; a.Free",
        "a := TLabeledEdit.Create(f); a.Parent := f; a.Free",
        "a := TLabeledEdit.Create(f); a.Parent := f.P; a.Parent := f.Inner; a.Free",
        "a := TPanel.Create(f); a.Parent := f; b := TLabeledEdit.Create(f); b.Parent := a; b.Free; a.Free",
        "a := TLabeledEdit.Create(f); a.Parent := f; a.Visible := False; a.Free",
    };
    settle();
    const qsizetype widgets = QApplication::allWidgets().size();
    for (const char* statements : cases) {
        SCOPED_TRACE(statements);
        EXPECT_EQ(run(QString::fromLatin1(statements)), QString());
        settle();
        EXPECT_EQ(QApplication::allWidgets().size(), widgets);
    }
}

// A control's own event frees it (or its form), whatever the event and
// whatever started it: the user, or a statement of the script that changes
// the control. The handler runs to its end, the statement that started the
// event ends without an error, the control (the form) is gone and its
// widget (window) goes once the event is over; the form works on.
TEST_F(ControlLifetime, AControlFreedByItsOwnEventLeavesEverythingRunning)
{
    // What the user does to the control's widget.
    using Act = std::function<void(QWidget*)>;
    auto click = [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); };
    auto type = [](QWidget* w) {
        w->setFocus();
        QTest::keyClicks(w, QStringLiteral("xy"));
    };
    const struct {
        const char* cls;       // the class of the control a the script makes and places (nullptr: the menu item)
        const char* event;     // bound to Gone (GoneForm)
        const char* prepare;   // what a gets before
        const char* trigger;   // starts the event
        Act user;              // or what the user does
        bool form = false;     // the handler frees the form
    } cases[] = {
        {"TEdit", "OnChange", "", "a.Text := 'x'", {}},
        {"TEdit", "OnChange", "", nullptr, type},
        {"TEdit", "OnKeyPress", "", nullptr, type},
        {"TEdit", "OnKeyDown", "", nullptr, type},
        {"TEdit", "OnExit", "", nullptr,
         [](QWidget* w) {
             w->setFocus();
             w->window()->findChild<QWidget*>(QStringLiteral("E"))->setFocus();
         }},
        {"TMemo", "OnChange", "", "a.Lines.Add('x')", {}},
        {"TMemo", "OnChange", "", "a.Text := 'x'", {}},
        {"TMemo", "OnChange", "", nullptr, type},
        {"TRichEdit", "OnChange", "", "a.Lines.Add('x')", {}},
        {"TRichEdit", "OnChange", "", "a.Text := 'x'", {}},
        {"TCheckBox", "OnClick", "", "a.Checked := True", {}},
        {"TRadioGroup", "OnClick", "a.Items.Add('x')", "a.ItemIndex := 0", {}},
        {"TComboBox", "OnChange", "", nullptr, type},
        {"TCheckListBox", "OnClickCheck", "", "a.Items.Add('x')", {}},
        {"TListBox", "OnClick", "a.Items.Add('one')", nullptr,
         [](QWidget* w) {
             auto* list = static_cast<QListWidget*>(w);
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
         }},
        {"TButton", "OnClick", "", nullptr, click},
        {"TButton", "OnClick", "", "a.Click", {}},
        {"TButton", "OnMouseDown", "", nullptr, click},
        {"TPanel", "OnMouseUp", "", nullptr, click},
        {"TTrackBar", "OnChange", "", "a.Position := 5", {}},
        {"TStringGrid", "OnSelectCell", "", nullptr,
         [](QWidget* w) {
             auto* grid = static_cast<QTableWidget*>(w);
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(2, 2)).center());
         }},
        {"TTreeView", "OnChange", "a.Items.Add(nil, 'n')", "a.Selected := a.Items[0]", {}},
        {"TListView", "OnSelectItem", "a.Items.Add.Caption := 'x'", "a.Items[0].Selected := True", {}},
        {"TPageControl", "OnChange",
         "b := TTabSheet.Create(f); b.PageControl := a; b := TTabSheet.Create(f); b.PageControl := a", nullptr,
         [](QWidget* w) {
             QTabBar* bar = static_cast<QTabWidget*>(w)->tabBar();
             QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
         }},
        {"TTimer", "OnTimer", "a.Interval := 1", "a.Enabled := True", {}},
        // The form, from events that free controls above and from a menu.
        {"TMemo", "OnChange", "", "a.Lines.Add('x')", {}, true},
        {"TCheckListBox", "OnClickCheck", "", "a.Items.Add('x')", {}, true},
        {"TEdit", "OnChange", "", nullptr, type, true},
        {"TButton", "OnClick", "", nullptr, click, true},
        {"TTimer", "OnTimer", "a.Interval := 1", "a.Enabled := True", {}, true},
        {nullptr, "OnClick", "", "f.Item.Click", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1.%2 by %3%4")
                         .arg(QLatin1String(c.cls ? c.cls : "TMenuItem"), QLatin1String(c.event),
                              QLatin1String(c.trigger ? c.trigger : "the user"), QLatin1String(c.form ? ", the form" : ""))
                         .toStdString());
        if (!form)
            reopen();
        errors.clear();
        const uint64_t serial = rtti::live::serial(form);
        const QPointer<QObject> window = form->Window();
        const QString make = !c.cls ? QStringLiteral("a := f.Item")
                             : QByteArray(c.cls) == "TTimer"
                                 ? QStringLiteral("a := TTimer.Create(f)")
                                 : QStringLiteral("a := %1.Create(f); a.Parent := f").arg(QLatin1String(c.cls));
        const int before = form->ComponentCount();
        ASSERT_EQ(run(QStringLiteral("%1; %2; a.%3 := '%4'")
                          .arg(make, QLatin1String(c.prepare), QLatin1String(c.event),
                               QLatin1String(c.form ? "GoneForm" : "Gone"))),
                  QString());
        auto* made = dynamic_cast<TScriptControl*>(before < form->ComponentCount() ? form->Components(before) : nullptr);
        ASSERT_TRUE(made || c.form);
        const uint64_t madeSerial = rtti::live::serial(made);
        const QPointer<QObject> widget = made ? made->Control() : nullptr;
        if (c.trigger)
            EXPECT_EQ(run((made ? QStringLiteral("a := f.Components[%1]; ").arg(before) : QString()) + QLatin1String(c.trigger)),
                      QString());
        else
            c.user(made->Widget());
        if (c.form) {
            EXPECT_TRUE(waitFor([&] { return !formLives(serial); }));
            form = nullptr;
            EXPECT_EQ(errors, QStringList());
            EXPECT_TRUE(waitFor([&] { return window.isNull(); }));
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return rtti::live::serial(made) != madeSerial; }));
        EXPECT_EQ(errors, QStringList());
        EXPECT_EQ(child<QLabel>("Log")->text(), QStringLiteral("gone;"));
        EXPECT_TRUE(waitFor([&] { return widget.isNull(); }));
        EXPECT_EQ(run(QStringLiteral("f.Log.Caption := 'on'; Result := f.Log.Caption")), QStringLiteral("on"));
        EXPECT_FALSE(form->Window()->grab().isNull());
        // The next case on a fresh form.
        delete form;
        form = nullptr;
        settle();
    }
}

// A form freed by its own handler leaves its window to the event loop
// until no handler runs: its timers stop at once, whether the script's
// timer was enabled, made by the script or of the form file.
TEST_F(ControlLifetime, AFormFreedByItsHandlerStopsItsTimersAtOnce)
{
    const char* const cases[] = {
        "f.T.OnTimer := 'Ticked'; f.T.Interval := 1; f.T.Enabled := True; f.B.OnClick := 'GoneForm'; f.B.Click",
        "a := TTimer.Create(f); a.Interval := 1; a.OnTimer := 'Ticked'; a.Enabled := True; "
        "f.B.OnClick := 'GoneForm'; f.B.Click",
    };
    for (const char* statements : cases) {
        SCOPED_TRACE(statements);
        if (!form)
            reopen();
        const uint64_t serial = rtti::live::serial(form);
        const QPointer<QWidget> window = form->Window();
        run(QString::fromLatin1(statements));
        EXPECT_NE(rtti::live::serial(form), serial);
        form = nullptr;
        // The moment the handler that freed the form has returned, before
        // the event loop turns again: the window is still there.
        ASSERT_FALSE(window.isNull());
        const QList<QTimer*> timers = window->findChildren<QTimer*>();
        EXPECT_FALSE(timers.isEmpty());
        for (const QTimer* timer : timers)
            EXPECT_FALSE(timer->isActive());
        settle();
        EXPECT_TRUE(window.isNull());
    }
}

// The items of list and tree views count toward the bound of all views'
// items only while they are there: deleted, cleared, freed with their view
// or their form (also by a handler of the form), they count no more.
TEST_F(ControlLifetime, FreedViewItemsNoLongerCountTowardTheirBound)
{
    const struct {
        const char* statements;
        qint64 left;   // items left made
    } cases[] = {
        {"for b := 1 to 50 do f.LV.Items.Add.Caption := 'x'; f.LV.Items.Clear", 0},
        {"for b := 1 to 50 do f.TV.Items.AddChild(nil, 'x'); f.TV.Items.Clear", 0},
        {"for b := 1 to 50 do f.LV.Items.Add.Caption := 'x'; for b := 1 to 20 do f.LV.Items[0].Delete", 30},
        {"a := f.TV.Items.Add(nil, 'n'); for b := 1 to 30 do f.TV.Items.AddChild(a, 'x'); a.Delete", 0},
        {"a := TListView.Create(f); a.Parent := f; for b := 1 to 40 do a.Items.Add.Caption := 'x'; a.Free", 0},
        {"a := TTreeView.Create(f); a.Parent := f; for b := 1 to 40 do a.Items.AddChild(nil, 'x'); a.Free", 0},
        {"a := TPanel.Create(f); a.Parent := f; c := TTreeView.Create(f); c.Parent := a; "
         "for b := 1 to 40 do c.Items.AddChild(nil, 'x'); a.Free",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statements);
        run(QStringLiteral("f.LV.Items.Clear; f.TV.Items.Clear"));
        settle();
        const qint64 before = formwidgets::ViewItem::Live();
        EXPECT_EQ(run(QString::fromLatin1(c.statements)), QString());
        settle();
        EXPECT_EQ(formwidgets::ViewItem::Live(), before + c.left);
    }
    // The form with its views' items, freed by the script and by its own
    // handler.
    for (const char* free : {"f.Free", "f.B.OnClick := 'GoneForm'; f.B.Click"}) {
        SCOPED_TRACE(free);
        if (!form)
            reopen();
        run(QStringLiteral("f.LV.Items.Clear; f.TV.Items.Clear"));
        settle();
        const qint64 before = formwidgets::ViewItem::Live();
        run(QStringLiteral("for b := 1 to 40 do begin f.LV.Items.Add.Caption := 'x'; f.TV.Items.AddChild(nil, 'x'); end"));
        EXPECT_EQ(formwidgets::ViewItem::Live(), before + 80);
        run(QString::fromLatin1(free));
        form = nullptr;
        settle();
        EXPECT_EQ(formwidgets::ViewItem::Live(), before);
    }
}

// A control's kind (kept beside its widget, not on it) goes with the
// control wherever the script moves it, and its properties that departed
// from their defaults with it; once the control is freed, another object
// Qt makes at its address is no control of the form.
TEST_F(ControlLifetime, AControlKeepsItsKindWhereverItGoesAndNoneAfterIt)
{
    EXPECT_EQ(run(QStringLiteral("a := TButton.Create(f); a.Name := 'Made'; a.Parent := f.P; a.ModalResult := mrOk; "
                                 "a.Tag := 7; a.Hint := 'tip'; f.E.Parent := f.Inner; f.Log.Parent := f.Box; "
                                 "f.Log.Parent := f.Deep; f.Inner.Parent := f.Pages.ActivePage")),
              QString());
    const struct {
        const char* name;
        formcontrols::Kind kind;
    } moved[] = {{"Made", formcontrols::Kind::Button},
                 {"E", formcontrols::Kind::Edit},
                 {"Log", formcontrols::Kind::Label},
                 {"Inner", formcontrols::Kind::Panel}};
    for (const auto& m : moved) {
        SCOPED_TRACE(m.name);
        QWidget* w = child<QWidget>(m.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(formcontrols::KindOf(w), m.kind);
    }
    EXPECT_EQ(run(QStringLiteral("f.FindComponent('Made').Parent := f.Deep")), QString());
    const struct {
        const char* expression;
        QString value;
    } kept[] = {{"f.FindComponent('Made').ModalResult", QStringLiteral("1")},
                {"f.FindComponent('Made').Tag", QStringLiteral("7")},
                {"f.FindComponent('Made').Hint", QStringLiteral("tip")},
                {"f.E.ClassName", QStringLiteral("TEdit")},
                {"f.Log.Width", QString::number(child<QWidget>("Log")->width())},
                {"f.Inner.Parent.Name", QStringLiteral("Sheet")}};
    for (const auto& k : kept)
        EXPECT_EQ(run(QStringLiteral("Result := %1").arg(QLatin1String(k.expression))), k.value) << k.expression;
    // The Qt parts of a control are none, and neither is a widget the form
    // never made.
    QWidget plain;
    EXPECT_EQ(formcontrols::KindOf(&plain), formcontrols::Kind::None);
    EXPECT_EQ(formcontrols::KindOf(form->Window()), formcontrols::Kind::Form);
    for (QObject* part : child<QWidget>("E")->children())
        EXPECT_EQ(formcontrols::KindOf(part), formcontrols::Kind::None);

    // Freed: the widget goes, and its address names no control (another
    // object Qt makes there is none).
    const QObject* made = child<QWidget>("Made");
    EXPECT_EQ(run(QStringLiteral("f.FindComponent('Made').Free")), QString());
    settle();
    EXPECT_EQ(child<QWidget>("Made"), nullptr);
    EXPECT_EQ(formcontrols::KindOf(made), formcontrols::Kind::None);

    // Freed by its own click: its widget, left until the event is over, is
    // no control of the form from then on.
    EXPECT_EQ(run(QStringLiteral("a := TButton.Create(f); a.Name := 'Goer'; a.Parent := f; a.OnClick := 'Gone'")),
              QString());
    const QPointer<QWidget> goer = child<QWidget>("Goer");
    EXPECT_EQ(formcontrols::KindOf(goer), formcontrols::Kind::Button);
    EXPECT_EQ(run(QStringLiteral("f.FindComponent('Goer').Click")), QString());
    ASSERT_FALSE(goer.isNull());
    EXPECT_EQ(formcontrols::KindOf(goer), formcontrols::Kind::None);
    settle();
    EXPECT_TRUE(goer.isNull());
}
