// Fields of a form driven with the keyboard alone, as a user drives them.
#include "form_test_support.h"

#include <QDateTimeEdit>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyleOptionSlider>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest/QTest>

namespace {

const char* const kFieldsForm = R"(object FieldsForm: TFieldsForm
  Caption = 'Fields'
  ClientHeight = 300
  ClientWidth = 400
  object Count: TSpinEdit
    Left = 8
    Top = 8
    MinValue = 10
    MaxValue = 20
    Value = 15
    OnChange = CountChange
  end
  object Name1: TEdit
    Left = 8
    Top = 40
    OnKeyPress = NameKeyPress
    OnExit = NameExit
  end
  object Day: TMaskEdit
    Left = 8
    Top = 70
    EditMask = '!99/99/0000;1;_'
    Text = '01/02/2026'
  end
  object Cells: TStringGrid
    Left = 140
    Top = 8
    Width = 200
    Height = 100
    Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goEditing]
    OnSetEditText = CellsSetEditText
  end
  object Track: TTrackBar
    Left = 8
    Top = 110
    Position = 5
    OnChange = TrackChange
  end
  object Notes: TMemo
    Left = 140
    Top = 160
    Height = 60
  end
  object Log: TLabel
    Left = 8
    Top = 200
  end
  object Scratch: TEdit
    Left = 220
    Top = 200
    Visible = False
  end
  object Ok: TButton
    Left = 8
    Top = 250
    Default = True
    ModalResult = 1
  end
  object Cancel: TButton
    Left = 100
    Top = 250
    Cancel = True
    ModalResult = 2
  end
  object Apply: TButton
    Left = 200
    Top = 250
    Caption = '&Apply'
  end
end
)";

const char* const kFieldsScript = R"({$FORM TFieldsForm, form.sfm}
procedure CountChange(Sender);
begin
  Scratch.Text := Count.Value;
  Log.Caption := Log.Caption + Scratch.Text + ' ';
end;
procedure NameKeyPress(Sender; var Key);
begin
  if Key = 'x' then
    Scratch.Tag := 1 div Scratch.Tag;   { fails: Tag is 0 }
  if Key = 'y' then
    Key := 'Y';
end;
procedure NameExit(Sender);
begin
  if Name1.Text = 'bad' then
    Scratch.Tag := 1 div Scratch.Tag;   { fails: Tag is 0 }
end;
procedure ButtonClick(Sender);
begin
  Log.Caption := Log.Caption + Sender.Name + ' ';
end;
procedure TrackChange(Sender);
begin
  Scratch.Text := Track.Position;
  Log.Caption := Log.Caption + Scratch.Text + ' ';
end;
procedure TextChange(Sender);
begin
  Log.Caption := Log.Caption + Sender.Text + ' ';
end;
procedure CellsSetEditText(Sender; ACol, ARow; Value);
begin
  Log.Caption := Log.Caption + Value + ' ';
end;
begin
end
)";

struct Fields : ScriptedForm {
    void SetUp() override { open("TFieldsForm", kFieldsForm, kFieldsScript); }
    QString heard()
    {
        auto* log = child<QLabel>("Log");
        const QString text = log->text().trimmed();
        log->clear();
        return text;
    }
    void focus(QWidget* w)
    {
        form->Window()->activateWindow();
        QApplication::setActiveWindow(form->Window());
        w->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
};

} // namespace

// A number typed into a spin edit is taken once the typing is done (the
// focus leaves, Return clicks the default button): one beyond the bounds
// as the nearest bound, a text that is no number not at all (the value
// stays). OnChange hears each value taken.
TEST_F(Fields, ASpinEditTakesATypedNumberWithinItsBounds)
{
    auto* spin = child<QSpinBox>("Count");
    ASSERT_NE(spin, nullptr);
    const struct {
        const char* typed;
        const char* heardWhileTyped;   // the values within the bounds, taken at once
        int value;
        const char* heard;
    } cases[] = {
        {"5", "", 10, "10"},  {"25", "", 20, "20"}, {"12", "12", 12, ""}, {"-3", "", 10, "10"},
        {"-", "", 15, ""},    {"", "", 15, ""},
        {"99999999999", "", 20, "20"},   // typed as far as a whole number goes
    };
    for (const Qt::Key done : {Qt::Key_Tab, Qt::Key_Return})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.typed) + (done == Qt::Key_Tab ? " Tab" : " Return"));
            ASSERT_EQ(run(QStringLiteral("f.Count.Value := 15")), QString());
            form->SetModalResult(0);
            focus(spin);
            heard();
            QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(spin, Qt::Key_Delete);
            QTest::keyClicks(spin, QString::fromLatin1(c.typed));
            EXPECT_EQ(heard(), QLatin1String(c.heardWhileTyped));
            QTest::keyClick(spin, done);
            EXPECT_EQ(spin->value(), c.value);
            EXPECT_EQ(spin->text(), QString::number(c.value));
            EXPECT_EQ(run(QStringLiteral("Result := f.Count.Value")), QString::number(c.value));
            EXPECT_EQ(heard(), QLatin1String(c.heard));
            EXPECT_EQ(form->ModalResult(), done == Qt::Key_Return ? 1 : 0);
        }
}

// A spin edit's value keeps within its bounds, unless they are equal.
TEST_F(Fields, ASpinEditsBoundsHoldUnlessEqual)
{
    const struct {
        int low, high, set, value;
    } cases[] = {
        {10, 20, 50, 20}, {10, 20, -5, 10}, {0, 0, 50, 50}, {5, 5, 50, 50}, {5, 5, -50, -50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1..%2, %3").arg(c.low).arg(c.high).arg(c.set).toStdString());
        EXPECT_EQ(run(QStringLiteral("f.Count.MinValue := %1; f.Count.MaxValue := %2; f.Count.Value := %3;"
                                     "Result := f.Count.Value")
                          .arg(c.low)
                          .arg(c.high)
                          .arg(c.set)),
                  QString::number(c.value));
    }
}

// The arrow keys step a spin edit by its increment, never beyond its
// bounds; OnChange hears each new value. The page keys do nothing.
TEST_F(Fields, TheStepKeysStopAtASpinEditsBounds)
{
    auto* spin = child<QSpinBox>("Count");
    ASSERT_NE(spin, nullptr);
    const struct {
        int from;
        int increment;
        Qt::Key key;
        int value;
    } cases[] = {
        {20, 1, Qt::Key_Up, 20},       {10, 1, Qt::Key_Down, 10},     {15, 1, Qt::Key_Up, 16},
        {15, 3, Qt::Key_Up, 18},       {18, 3, Qt::Key_Up, 20},       {12, 3, Qt::Key_Down, 10},
        {15, 1, Qt::Key_PageUp, 15},   {15, 1, Qt::Key_PageDown, 15}, {20, 1, Qt::Key_PageUp, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 by %2, key %3").arg(c.from).arg(c.increment).arg(c.key).toStdString());
        ASSERT_EQ(run(QStringLiteral("f.Count.Value := %1; f.Count.Increment := %2").arg(c.from).arg(c.increment)),
                  QString());
        focus(spin);
        heard();
        QTest::keyClick(spin, c.key);
        EXPECT_EQ(spin->value(), c.value);
        EXPECT_EQ(heard(), c.value == c.from ? QString() : QString::number(c.value));
    }
    // A number typed beyond the bounds and then stepped: 25 less one is
    // still beyond them.
    ASSERT_EQ(run(QStringLiteral("f.Count.Value := 15; f.Count.Increment := 1")), QString());
    focus(spin);
    QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spin, QStringLiteral("25"));
    QTest::keyClick(spin, Qt::Key_Down);
    EXPECT_EQ(spin->value(), 20);
}

// F2 and Return (without a default button to take it) open a grid cell's
// editor, F2 with the caret at the end of the text, Return with the text
// selected; Escape there gives the edit up (the cell has its text back, the
// script hears it set again) and Return keeps it; either closes the
// editor, and the next Escape cancels the form.
TEST_F(Fields, EscapeInAGridCellsEditorGivesTheEditUp)
{
    auto* cells = child<QTableWidget>("Cells");
    ASSERT_NE(cells, nullptr);
    ASSERT_EQ(run(QStringLiteral("f.Ok.Default := False")), QString());
    const struct {
        Qt::Key opens;
        Qt::Key ends;
        const char* cell;
        const char* heard;
    } cases[] = {
        {Qt::Key_F2, Qt::Key_Escape, "old", "oldn oldne oldnew old"},
        {Qt::Key_Return, Qt::Key_Escape, "old", "n ne new old"},
        {Qt::Key_F2, Qt::Key_Return, "oldnew", "oldn oldne oldnew"},
        {Qt::Key_Return, Qt::Key_Return, "new", "n ne new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("key %1 then %2").arg(c.opens).arg(c.ends).toStdString());
        ASSERT_EQ(run(QStringLiteral("f.Cells.Cells[1, 1] := 'old'")), QString());
        form->Window()->hide();
        QString cellWhileUp, heardWhileUp;
        const auto gridHasFocus = [&] { return modalUp() && QApplication::focusWidget() == cells; };
        const auto editing = [&] {
            return modalUp() && QApplication::focusWidget() && QApplication::focusWidget()->parentWidget() == cells->viewport();
        };
        size_t done = 0;
        const QString result = showModal(
            {{[&] { return modalUp(); },
              [&] {
                  focus(cells);
                  cells->setCurrentCell(1, 1);
                  heard();
                  QTest::keyClick(cells, c.opens);
              }},
             {editing,
              [&] {
                  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("new"));
                  QTest::keyClick(QApplication::focusWidget(), c.ends);
              }},
             {gridHasFocus,
              [&] {
                  cellWhileUp = cells->item(1, 1)->text();
                  heardWhileUp = heard();
                  QTest::keyClick(cells, Qt::Key_Escape);
              }}},
            done);
        EXPECT_EQ(done, 3u);
        EXPECT_EQ(result, QStringLiteral("2"));
        EXPECT_EQ(cellWhileUp, QLatin1String(c.cell));
        EXPECT_EQ(heardWhileUp, QLatin1String(c.heard));
        EXPECT_EQ(run(QStringLiteral("Result := f.Cells.Cells[1, 1]")), QLatin1String(c.cell));
    }
}

// Return in a cell's open editor is the form's default button where the
// form has one, as from any edit: the form answers with the cell holding
// the text typed. Without one, Return closes the editor, the text taken.
TEST_F(Fields, ReturnInACellsEditorClicksTheDefaultButton)
{
    auto* cells = child<QTableWidget>("Cells");
    ASSERT_NE(cells, nullptr);
    ASSERT_EQ(run(QStringLiteral("f.Ok.OnClick := 'ButtonClick'")), QString());
    for (const bool withDefault : {true, false}) {
        SCOPED_TRACE(withDefault ? "a default button" : "no default button");
        ASSERT_EQ(run(QStringLiteral("f.Cells.Cells[1, 1] := 'old'; f.Ok.Default := %1").arg(withDefault ? "True" : "False")),
                  QString());
        form->Window()->hide();
        const auto editing = [&] {
            return modalUp() && QApplication::focusWidget() && QApplication::focusWidget()->parentWidget() == cells->viewport();
        };
        QString heardOnReturn;
        bool stillEditing = false;
        size_t done = 0;
        const QString result = showModal(
            {{[&] { return modalUp(); },
              [&] {
                  focus(cells);
                  cells->setCurrentCell(1, 1);
                  heard();
                  QTest::keyClick(cells, Qt::Key_F2);
              }},
             {editing,
              [&] {
                  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("new"));
                  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                  heardOnReturn = heard();
              }},
             // Without a default button the form stays up, the grid focused.
             {[&] { return form->ModalResult() == 0 && modalUp() && QApplication::focusWidget() == cells; },
              [&] {
                  stillEditing = editing();
                  QTest::keyClick(cells, Qt::Key_Escape);
              }}},
            done);
        EXPECT_EQ(done, withDefault ? 2u : 3u);
        EXPECT_EQ(result, withDefault ? QStringLiteral("1") : QStringLiteral("2"));
        EXPECT_EQ(heardOnReturn, withDefault ? QStringLiteral("oldn oldne oldnew Ok") : QStringLiteral("oldn oldne oldnew"));
        EXPECT_FALSE(stillEditing);
        EXPECT_EQ(cells->indexWidget(cells->model()->index(1, 1)), nullptr);
        EXPECT_EQ(run(QStringLiteral("Result := f.Cells.Cells[1, 1]")), QStringLiteral("oldnew"));
    }
}

// An edit that keeps its text in one case changes once for each key
// typed, to the cased text, whether its case was set before its OnChange
// or after.
TEST_F(Fields, AnEditKeptInOneCaseChangesOncePerKey)
{
    const struct {
        const char* statements;   // on the new edit a
        const char* typed;
        const char* heard;
    } cases[] = {
        {"a.CharCase := ecUpperCase; a.OnChange := 'TextChange'", "ab", "A AB"},
        {"a.OnChange := 'TextChange'; a.CharCase := ecUpperCase", "ab", "A AB"},
        {"a.CharCase := ecLowerCase; a.OnChange := 'TextChange'", "Cd", "c cd"},
        {"a.CharCase := ecNormal; a.OnChange := 'TextChange'", "Cd", "C Cd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statements);
        ASSERT_EQ(run(QStringLiteral("b := f.FindComponent('Cased'); if b <> nil then b.Name := '';"
                                     "a := TEdit.Create(f); a.Parent := f; a.Left := 220; a.Top := 230; a.Name := 'Cased'; %1")
                          .arg(QLatin1String(c.statements))),
                  QString());
        auto* cased = child<QLineEdit>("Cased");
        ASSERT_NE(cased, nullptr);
        focus(cased);
        heard();
        QTest::keyClicks(cased, QLatin1String(c.typed));
        EXPECT_EQ(heard(), QLatin1String(c.heard));
        cased->hide();
    }
}

// An edit with a password character hides what is typed, and tells the
// character it was given; #0 shows the text again.
TEST_F(Fields, AnEditTellsThePasswordCharItHidesItsTextWith)
{
    ASSERT_EQ(run(QStringLiteral("a := TEdit.Create(f); a.Parent := f; a.Left := 220; a.Top := 230; a.Name := 'Secret'")),
              QString());
    auto* secret = child<QLineEdit>("Secret");
    ASSERT_NE(secret, nullptr);
    const struct {
        const char* given;
        QString told;
        QLineEdit::EchoMode echo;
    } cases[] = {
        {"'#'", QStringLiteral("#"), QLineEdit::Password},
        {"'*'", QStringLiteral("*"), QLineEdit::Password},
        {"#0", QString(QChar(0)), QLineEdit::Normal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(run(QStringLiteral("f.FindComponent('Secret').PasswordChar := %1; Result := f.FindComponent('Secret').PasswordChar")
                          .arg(QLatin1String(c.given))),
                  c.told);
        EXPECT_EQ(secret->echoMode(), c.echo);
    }
    ASSERT_EQ(run(QStringLiteral("f.FindComponent('Secret').PasswordChar := '#'")), QString());
    focus(secret);
    QTest::keyClicks(secret, QStringLiteral("pw"));
    EXPECT_EQ(run(QStringLiteral("Result := f.FindComponent('Secret').Text")), QStringLiteral("pw"));
}

// A button's Alt letter clicks it at once: a key typed next that answers
// the form comes after that click, which is not lost.
TEST_F(Fields, AButtonsAltLetterClicksItAtOnce)
{
    auto* name = child<QLineEdit>("Name1");
    ASSERT_NE(name, nullptr);
    ASSERT_EQ(run(QStringLiteral("f.Apply.OnClick := 'ButtonClick'; f.Ok.OnClick := 'ButtonClick'")), QString());
    focus(name);
    heard();
    QTest::keyClick(name, Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(heard(), QStringLiteral("Apply"));
    form->Window()->hide();
    QString heardWhileUp;
    size_t done = 0;
    const QString result = showModal({{[&] { return modalUp(); },
                                       [&] {
                                           focus(name);
                                           heard();
                                           QTest::keyClick(name, Qt::Key_A, Qt::AltModifier);
                                           QTest::keyClick(name, Qt::Key_Return);
                                           heardWhileUp = heard();
                                       }}},
                                     done);
    EXPECT_EQ(result, QStringLiteral("1"));
    EXPECT_EQ(heardWhileUp, QStringLiteral("Apply Ok"));
}

// Return on the default button while a masked edit holds a text its mask
// does not accept says so and keeps the form up, the focus in the edit;
// Escape gives the change up and Return then answers. A complete text is
// taken at once.
TEST_F(Fields, ReturnOnTheDefaultButtonChecksAMaskedEditFirst)
{
    auto* day = child<QLineEdit>("Day");
    ASSERT_NE(day, nullptr);
    QStringList said;
    QString keptWhileSaid;
    const auto typeAndReturn = [&](const char* text) {
        return [&, text] {
            focus(day);
            QTest::keyClick(day, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(day, Qt::Key_Delete);
            QTest::keyClick(day, Qt::Key_Home);
            QTest::keyClicks(day, QString::fromLatin1(text));
            QTest::keyClick(day, Qt::Key_Return);
        };
    };
    const auto boxUp = [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; };
    const auto answerBox = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        said << box->text();
        keptWhileSaid = day->text();
        box->accept();
    };
    const auto backInDay = [&] { return modalUp() && form->Window()->focusWidget() == day; };
    const auto key = [&](Qt::Key k) {
        return [&, k] {
            focus(day);
            QTest::keyClick(day, k);
        };
    };
    {
        SCOPED_TRACE("incomplete");
        form->Window()->hide();
        size_t done = 0;
        const QString result = showModal({{[&] { return modalUp(); }, typeAndReturn("12")},
                                          {boxUp, answerBox},
                                          {backInDay, key(Qt::Key_Escape)},
                                          {[&] { return day->text() == QStringLiteral("01/02/2026"); },
                                           key(Qt::Key_Return)}},
                                         done);
        EXPECT_EQ(done, 4u);
        EXPECT_EQ(said, QStringList{QStringLiteral("Invalid input value. Use the Escape key to give the change up.")});
        EXPECT_EQ(keptWhileSaid, QStringLiteral("12//"));
        EXPECT_EQ(result, QStringLiteral("1"));
        EXPECT_EQ(day->text(), QStringLiteral("01/02/2026"));
    }
    {
        SCOPED_TRACE("complete");
        said.clear();
        form->Window()->hide();
        size_t done = 0;
        const QString result = showModal({{[&] { return modalUp(); }, typeAndReturn("24122026")}}, done);
        EXPECT_EQ(done, 1u);
        EXPECT_EQ(said, QStringList());
        EXPECT_EQ(result, QStringLiteral("1"));
        EXPECT_EQ(day->text(), QStringLiteral("24/12/2026"));
    }
}

// Return in a masked edit whose text its mask does not accept clicks no
// default button, whether the button answers the form or only runs its
// OnClick: the edit says so and keeps the focus, and nothing of the button
// runs. Once Escape has given the change up, Return clicks it.
TEST_F(Fields, ReturnInARefusingMaskedEditClicksNoDefaultButton)
{
    auto* day = child<QLineEdit>("Day");
    ASSERT_NE(day, nullptr);
    const auto boxUp = [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; };
    const auto key = [&](Qt::Key k) {
        return [&, k] {
            focus(day);
            QTest::keyClick(day, k);
        };
    };
    const struct {
        const char* what;
        int modalResult;
        const char* result;   // a button that gives no answer leaves Escape to cancel
    } cases[] = {
        {"a default button that gives no answer", 0, "2"},
        {"a default button that answers", 1, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(run(QStringLiteral("f.Day.Text := '01/02/2026'; f.Ok.ModalResult := %1; f.Ok.OnClick := 'ButtonClick'")
                          .arg(c.modalResult)),
                  QString());
        heard();
        form->Window()->hide();
        QStringList said;
        QString heardAtReturn = QStringLiteral("(no Return)"), heardWhileRefused = QStringLiteral("(never back)");
        QWidget* focusWhileSaid = nullptr;
        std::vector<ModalStep> steps = {
            {[&] { return modalUp(); },
             [&] {
                 focus(day);
                 QTest::keyClick(day, Qt::Key_A, Qt::ControlModifier);
                 QTest::keyClick(day, Qt::Key_Delete);
                 QTest::keyClick(day, Qt::Key_Home);
                 QTest::keyClicks(day, QStringLiteral("12"));
                 QTest::keyClick(day, Qt::Key_Return);
                 heardAtReturn = child<QLabel>("Log")->text().trimmed();
             }},
            {boxUp,
             [&] {
                 auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                 said << box->text();
                 focusWhileSaid = form->Window()->focusWidget();
                 box->accept();
             }},
            {[&] { return modalUp() && form->Window()->focusWidget() == day; },
             [&] {
                 heardWhileRefused = heard();
                 key(Qt::Key_Escape)();
             }},
            {[&] { return day->text() == QStringLiteral("01/02/2026"); }, key(Qt::Key_Return)},
        };
        if (c.modalResult == 0)
            steps.push_back({[&] { return modalUp() && child<QLabel>("Log")->text().contains(QStringLiteral("Ok")); },
                             key(Qt::Key_Escape)});
        size_t done = 0;
        const QString result = showModal(steps, done);
        EXPECT_EQ(done, steps.size());
        EXPECT_EQ(heardAtReturn, QString());
        EXPECT_EQ(said, QStringList{QStringLiteral("Invalid input value. Use the Escape key to give the change up.")});
        EXPECT_EQ(focusWhileSaid, day);
        EXPECT_EQ(heardWhileRefused, QString());
        EXPECT_EQ(result, QLatin1String(c.result));
        EXPECT_EQ(heard(), QStringLiteral("Ok"));
    }
}

// A track bar's least value lies left (at the top when vertical); the
// keys step it as the platform's do, Up and Page Up towards the least
// value, and a click on its groove pages towards the click.
TEST_F(Fields, ATrackBarStepsAsThePlatformsDoes)
{
    auto* track = child<QSlider>("Track");
    ASSERT_NE(track, nullptr);
    const struct {
        Qt::Key key;
        int value;
    } keys[] = {
        {Qt::Key_Right, 6}, {Qt::Key_Down, 6},   {Qt::Key_Left, 4},  {Qt::Key_Up, 4},
        {Qt::Key_PageDown, 7}, {Qt::Key_PageUp, 3}, {Qt::Key_Home, 0}, {Qt::Key_End, 10},
    };
    for (const char* orientation : {"trVertical", "trHorizontal"}) {
        const bool vertical = orientation == std::string("trVertical");
        ASSERT_EQ(run(QStringLiteral("f.Track.Orientation := %1; f.Track.Width := %2; f.Track.Height := %3")
                          .arg(QLatin1String(orientation))
                          .arg(vertical ? 45 : 150)
                          .arg(vertical ? 150 : 45)),
                  QString());
        for (const auto& c : keys) {
            SCOPED_TRACE(QStringLiteral("%1, key %2").arg(QLatin1String(orientation)).arg(c.key).toStdString());
            ASSERT_EQ(run(QStringLiteral("f.Track.Position := 5")), QString());
            focus(track);
            heard();
            QTest::keyClick(track, c.key);
            EXPECT_EQ(track->value(), c.value);
            EXPECT_EQ(heard(), QString::number(c.value));
        }
        SCOPED_TRACE(orientation);
        ASSERT_EQ(run(QStringLiteral("f.Track.Position := 5")), QString());
        // A point of the groove an eighth of its length from its start.
        QStyleOptionSlider groove;
        groove.initFrom(track);
        groove.orientation = track->orientation();
        groove.tickPosition = track->tickPosition();
        groove.subControls = QStyle::SC_All;
        const QRect r = track->style()->subControlRect(QStyle::CC_Slider, &groove, QStyle::SC_SliderGroove, track);
        const QPoint nearStart = vertical ? QPoint(r.center().x(), r.top() + r.height() / 8)
                                          : QPoint(r.left() + r.width() / 8, r.center().y());
        QTest::mousePress(track, Qt::LeftButton, {}, nearStart);
        EXPECT_TRUE(waitFor([&] { return track->value() != 5; }));
        QTest::mouseRelease(track, Qt::LeftButton, {}, nearStart);
        EXPECT_LT(track->value(), 5);
    }
}

// Return in a memo makes a new line when the memo wants returns, else it
// clicks the default button; Ctrl+Return makes a new line in either.
TEST_F(Fields, CtrlReturnMakesANewLineInAnyMemo)
{
    auto* notes = child<QPlainTextEdit>("Notes");
    ASSERT_NE(notes, nullptr);
    const struct {
        bool wantReturns;
        Qt::KeyboardModifiers mods;
        const char* text;
        int result;
    } cases[] = {
        {true, Qt::NoModifier, "a\nb", 0},
        {true, Qt::ControlModifier, "a\nb", 0},
        {false, Qt::NoModifier, "ab", 1},
        {false, Qt::ControlModifier, "a\nb", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.wantReturns ? "wants returns" : "no returns") + (c.mods ? ", Ctrl" : ""));
        ASSERT_EQ(run(QStringLiteral("f.Notes.WantReturns := %1; f.Notes.Lines.Clear")
                          .arg(QLatin1String(c.wantReturns ? "True" : "False"))),
                  QString());
        form->SetModalResult(0);
        focus(notes);
        QTest::keyClick(notes, Qt::Key_A);
        QTest::keyClick(notes, Qt::Key_Return, c.mods);
        QTest::keyClick(notes, Qt::Key_B);
        EXPECT_EQ(notes->toPlainText(), QLatin1String(c.text));
        EXPECT_EQ(form->ModalResult(), c.result);
    }
}

// A character whose OnKeyPress fails is not typed, as one the handler
// cleared; the others are typed as the handler left them.
TEST_F(Fields, ACharacterWhoseKeyPressFailsIsNotTyped)
{
    auto* name = child<QLineEdit>("Name1");
    ASSERT_NE(name, nullptr);
    focus(name);
    QTest::keyClicks(name, QStringLiteral("axyb"));
    EXPECT_EQ(name->text(), QStringLiteral("aYb"));
}

// A button that answers the form, clicked or pressed by its accelerator
// while a masked edit holds a text its mask does not accept, gives no
// answer and runs no OnClick: the edit says so and has the focus back; so
// does a click on another button, which takes the focus from the edit,
// while its accelerator leaves the focus there and runs its OnClick. A
// cancel button still cancels.
TEST_F(Fields, AnAnsweringButtonChecksAMaskedEditFirst)
{
    auto* day = child<QLineEdit>("Day");
    auto* ok = child<QPushButton>("Ok");
    auto* cancel = child<QPushButton>("Cancel");
    auto* apply = child<QPushButton>("Apply");
    ASSERT_TRUE(day && ok && cancel && apply);
    ASSERT_EQ(run(QStringLiteral("f.Ok.Caption := '&OK'; f.Ok.OnClick := 'ButtonClick'; f.Cancel.OnClick := 'ButtonClick';"
                                 "f.Apply.OnClick := 'ButtonClick'")),
              QString());
    const auto boxUp = [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; };
    const struct {
        const char* what;
        std::function<void()> act;
        bool refused;
        bool staysUp;
        const char* heard;   // (the Escape that ends each clicks Cancel)
    } cases[] = {
        {"a click on OK", [&] { QTest::mouseClick(ok, Qt::LeftButton); }, true, false, "Cancel"},
        {"Alt+O", [&] { QTest::keyClick(day, Qt::Key_O, Qt::AltModifier); }, true, false, "Cancel"},
        {"a click on Apply", [&] { QTest::mouseClick(apply, Qt::LeftButton); }, true, false, "Cancel"},
        {"Alt+A", [&] { QTest::keyClick(day, Qt::Key_A, Qt::AltModifier); }, false, true, "Apply Cancel"},
        {"a click on Cancel", [&] { QTest::mouseClick(cancel, Qt::LeftButton); }, false, false, "Cancel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(run(QStringLiteral("f.Day.Text := '01/02/2026'")), QString());
        heard();
        form->Window()->hide();
        QStringList said;
        std::vector<ModalStep> steps = {{[&] { return modalUp(); },
                                         [&] {
                                             focus(day);
                                             QTest::keyClick(day, Qt::Key_A, Qt::ControlModifier);
                                             QTest::keyClick(day, Qt::Key_Delete);
                                             QTest::keyClick(day, Qt::Key_Home);
                                             QTest::keyClicks(day, QStringLiteral("12"));
                                             c.act();
                                         }}};
        if (c.refused) {
            const auto escape = [&] {
                focus(day);
                QTest::keyClick(day, Qt::Key_Escape);
            };
            steps.push_back({boxUp, [&] {
                                 auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                                 said << box->text();
                                 box->accept();
                             }});
            steps.push_back({[&] { return modalUp() && form->Window()->focusWidget() == day; }, escape});
            steps.push_back({[&] { return day->text() == QStringLiteral("01/02/2026"); }, escape});
        } else if (c.staysUp) {
            // Once the click has run (the first Escape gives the change
            // up, the second cancels).
            steps.push_back({[&] { return modalUp() && child<QLabel>("Log")->text().contains(QStringLiteral("Apply")); },
                             [&] {
                                 focus(day);
                                 QTest::keyClick(day, Qt::Key_Escape);
                                 QTest::keyClick(day, Qt::Key_Escape);
                             }});
        }
        size_t done = 0;
        const QString result = showModal(steps, done);
        EXPECT_EQ(done, steps.size());
        EXPECT_EQ(result, QStringLiteral("2"));
        EXPECT_EQ(heard(), QLatin1String(c.heard));
        EXPECT_EQ(said, c.refused ? QStringList{QStringLiteral("Invalid input value. Use the Escape key to give the change up.")}
                                  : QStringList());
    }
}

// A form shown with the focus in a masked edit: Escape gives a change up
// to the text the edit was shown with.
TEST_F(Fields, EscapeGivesUpTheChangeOfAMaskedEditTheFormOpensIn)
{
    QString afterEscape;
    bool acted = false;
    const WaitBound bound(30000);
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* shown = QApplication::activeModalWidget();
        auto* day = shown ? shown->findChild<QLineEdit*>(QStringLiteral("Day")) : nullptr;
        if (!acted && day && QApplication::focusWidget() == day) {
            acted = true;
            QTest::keyClick(day, Qt::Key_Home);
            QTest::keyClicks(day, QStringLiteral("1"));
            QTest::keyClick(day, Qt::Key_Delete);
            QTest::keyClick(day, Qt::Key_Escape);
            afterEscape = day->text();
            QTest::keyClick(day, Qt::Key_Escape);
        } else if (bound.over() && shown) {
            shown->hide();
        }
    });
    driver.start(5);
    scripter.SetSourceCode(StringsFromText(QStringLiteral(
        "uses FormUnit;\nvar a;\nbegin\n  a := TFieldsForm.Create(nil);\n  a.ActiveControl := a.Day;\n"
        "  a.ShowModal;\n  Result := a;\nend\n")));
    TScriptForm* shown = nullptr;
    const QString error = errorOf([&] { shown = dynamic_cast<TScriptForm*>(VariantToObject(scripter.Execute())); });
    EXPECT_EQ(error, QString());
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(acted);
    EXPECT_EQ(afterEscape, QStringLiteral("01/02/2026"));
    EXPECT_EQ(shown->ModalResult(), 2);
    delete shown;
}

// A memo that wants returns wants Escape too: the cancel button does not
// hear it. One that does not leaves it to the form.
TEST_F(Fields, AMemoThatWantsReturnsKeepsEscape)
{
    auto* notes = child<QPlainTextEdit>("Notes");
    ASSERT_NE(notes, nullptr);
    for (const bool wantReturns : {true, false}) {
        SCOPED_TRACE(wantReturns ? "wants returns" : "no returns");
        ASSERT_EQ(run(QStringLiteral("f.Notes.WantReturns := %1; f.Notes.Lines.Clear")
                          .arg(QLatin1String(wantReturns ? "True" : "False"))),
                  QString());
        form->SetModalResult(0);
        focus(notes);
        QTest::keyClick(notes, Qt::Key_A);
        QTest::keyClick(notes, Qt::Key_Escape);
        EXPECT_EQ(notes->toPlainText(), QStringLiteral("a"));
        EXPECT_EQ(form->ModalResult(), wantReturns ? 0 : 2);
        EXPECT_EQ(QApplication::focusWidget(), notes);
    }
}

// An OnExit that fails keeps the focus in the control it would have
// left, whichever way the focus was to go; one that does not lets it go.
TEST_F(Fields, AnOnExitThatFailsKeepsTheFocus)
{
    auto* name = child<QLineEdit>("Name1");
    auto* track = child<QSlider>("Track");
    ASSERT_TRUE(name && track);
    const struct {
        const char* text;
        const char* how;
        std::function<void()> move;
        QWidget* focus;
    } cases[] = {
        {"bad", "Tab", [&] { QTest::keyClick(name, Qt::Key_Tab); }, name},
        {"bad", "Shift+Tab", [&] { QTest::keyClick(name, Qt::Key_Backtab, Qt::ShiftModifier); }, name},
        {"bad", "a click", [&] { QTest::mouseClick(track, Qt::LeftButton); }, name},
        {"good", "a click", [&] { QTest::mouseClick(track, Qt::LeftButton); }, track},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + ", " + c.how);
        focus(name);
        name->setText(QLatin1String(c.text));
        c.move();
        EXPECT_EQ(QApplication::focusWidget(), c.focus);
    }
    // Put right, the text lets the focus go.
    focus(name);
    name->setText(QStringLiteral("bad"));
    QTest::keyClick(name, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), name);
    name->setText(QStringLiteral("good"));
    QTest::keyClick(name, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), name);
}

// Right and Left move between the fields of a date picker's text, the
// field selected, stopping at the first and the last.
TEST_F(Fields, TheArrowsMoveBetweenADatePickersFields)
{
    ASSERT_EQ(run(QStringLiteral("a := TDateTimePicker.Create(f); a.Parent := f; a.Left := 220; a.Top := 120;"
                                 "a.Name := 'Picker'; a.Date := 46367")),
              QString());
    auto* picker = child<QDateTimeEdit>("Picker");
    ASSERT_NE(picker, nullptr);
    auto* text = picker->findChild<QLineEdit*>();
    ASSERT_NE(text, nullptr);
    const int last = picker->sectionCount() - 1;
    ASSERT_GE(last, 2);
    focus(picker);
    QTest::keyClick(picker, Qt::Key_Home);
    const struct {
        Qt::Key key;
        int field;
    } steps[] = {{Qt::Key_Right, 1}, {Qt::Key_Right, 2}, {Qt::Key_Left, 1}, {Qt::Key_Left, 0}, {Qt::Key_Left, 0}};
    for (const auto& s : steps) {
        QTest::keyClick(picker, s.key);
        EXPECT_EQ(picker->currentSectionIndex(), s.field);
        EXPECT_EQ(text->selectedText(), picker->sectionText(picker->currentSection()));
    }
    for (int i = 0; i <= last; ++i)
        QTest::keyClick(picker, Qt::Key_Right);
    EXPECT_EQ(picker->currentSectionIndex(), last);
    // Down steps the field the arrows chose, the others as they were.
    QTest::keyClick(picker, Qt::Key_Left);
    const auto fields = [&] {
        QStringList texts;
        for (int i = 0; i <= last; ++i)
            texts << picker->sectionText(picker->sectionAt(i));
        return texts;
    };
    const QStringList before = fields();
    QTest::keyClick(picker, Qt::Key_Down);
    const QStringList after = fields();
    for (int i = 0; i <= last; ++i)
        EXPECT_EQ(after[i] != before[i], i == last - 1) << i;
}

// A hot key holds one key with its modifiers: each key pressed takes the
// place of the one before at once; Backspace clears it.
TEST_F(Fields, EachKeyPressedInAHotKeyTakesThePlaceOfTheOneBefore)
{
    ASSERT_EQ(run(QStringLiteral("a := THotKey.Create(f); a.Parent := f; a.Left := 220; a.Top := 230; a.Name := 'Keys'")),
              QString());
    auto* keys = child<QKeySequenceEdit>("Keys");
    ASSERT_NE(keys, nullptr);
    focus(keys);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int hotKey;
    } steps[] = {
        {Qt::Key_K, Qt::ControlModifier, 0x4000 + 'K'},
        {Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier, 0x6000 + 'L'},
        {Qt::Key_F5, Qt::AltModifier, 0x8000 + 0x74},
        {Qt::Key_Backspace, Qt::NoModifier, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.hotKey);
        QTest::keyClick(keys, s.key, s.mods);
        EXPECT_EQ(run(QStringLiteral("Result := f.FindComponent('Keys').HotKey")), QString::number(s.hotKey));
        EXPECT_LE(keys->keySequence().count(), 1);
    }
}

// A scroll bar stops at Tab, starts as the platform's does (0 to 100,
// steps and pages of one) and its keys step it as the platform's do.
TEST_F(Fields, AScrollBarsKeysStepItAsThePlatformsDo)
{
    ASSERT_EQ(run(QStringLiteral("a := TScrollBar.Create(f); a.Parent := f; a.Left := 220; a.Top := 260; a.Name := 'Bar'")),
              QString());
    for (const auto& [property, value] : {std::pair{"Min", "0"}, {"Max", "100"}, {"SmallChange", "1"}, {"LargeChange", "1"},
                                          {"TabStop", "True"}})
        EXPECT_EQ(run(QStringLiteral("Result := f.FindComponent('Bar').%1").arg(QLatin1String(property))),
                  QLatin1String(value))
            << property;
    ASSERT_EQ(run(QStringLiteral("f.FindComponent('Bar').LargeChange := 10")), QString());
    auto* bar = child<QScrollBar>("Bar");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->focusPolicy() & Qt::TabFocus);
    const struct {
        Qt::Key key;
        int position;
    } keys[] = {
        {Qt::Key_Right, 51},    {Qt::Key_Down, 51},   {Qt::Key_Left, 49},  {Qt::Key_Up, 49},
        {Qt::Key_PageDown, 60}, {Qt::Key_PageUp, 40}, {Qt::Key_Home, 0},   {Qt::Key_End, 100},
    };
    for (const char* kind : {"sbHorizontal", "sbVertical"})
        for (const auto& c : keys) {
            SCOPED_TRACE(QStringLiteral("%1, key %2").arg(QLatin1String(kind)).arg(c.key).toStdString());
            ASSERT_EQ(run(QStringLiteral("f.FindComponent('Bar').Kind := %1; f.FindComponent('Bar').Position := 50").arg(QLatin1String(kind))), QString());
            focus(bar);
            QTest::keyClick(bar, c.key);
            EXPECT_EQ(run(QStringLiteral("Result := f.FindComponent('Bar').Position")), QString::number(c.position));
        }
}

// Tab goes past a scroll box to the controls on it, as past a panel.
TEST_F(Fields, TabGoesIntoAScrollBoxNotToIt)
{
    ASSERT_EQ(run(QStringLiteral("a := TScrollBox.Create(f); a.Parent := f; a.Left := 220; a.Top := 230;"
                                 "b := TEdit.Create(f); b.Parent := a; b.Name := 'InBox'; Result := a.TabStop")),
              QStringLiteral("False"));
    auto* apply = child<QPushButton>("Apply");
    auto* inBox = child<QLineEdit>("InBox");
    ASSERT_TRUE(apply && inBox);
    focus(apply);
    QTest::keyClick(apply, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), inBox);
    QTest::keyClick(inBox, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), apply);
}

// The focus coming into a list box where no item is chosen chooses none;
// Down then chooses the first.
TEST_F(Fields, TabIntoAListBoxChoosesNoItem)
{
    ASSERT_EQ(run(QStringLiteral("a := TListBox.Create(f); a.Parent := f; a.Left := 220; a.Top := 230; a.Name := 'Rooms';"
                                 "a.Items.Add('Hall'); a.Items.Add('Roof'); Result := a.ItemIndex")),
              QStringLiteral("-1"));
    auto* apply = child<QPushButton>("Apply");
    auto* rooms = child<QListWidget>("Rooms");
    ASSERT_TRUE(apply && rooms);
    focus(apply);
    QTest::keyClick(apply, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), rooms);
    EXPECT_EQ(run(QStringLiteral("Result := f.FindComponent('Rooms').ItemIndex")), QStringLiteral("-1"));
    QTest::keyClick(rooms, Qt::Key_Down);
    EXPECT_EQ(run(QStringLiteral("Result := f.FindComponent('Rooms').ItemIndex")), QStringLiteral("0"));
}

// A click whose press the failing OnExit of the field left refused gives
// no answer and runs no OnClick; a cancel still cancels, and Return (no
// move of the focus) answers as ever.
TEST_F(Fields, AClickAFailingOnExitRefusedDoesNothing)
{
    auto* name = child<QLineEdit>("Name1");
    auto* ok = child<QPushButton>("Ok");
    auto* cancel = child<QPushButton>("Cancel");
    auto* apply = child<QPushButton>("Apply");
    ASSERT_TRUE(name && ok && cancel && apply);
    ASSERT_EQ(run(QStringLiteral("f.Ok.OnClick := 'ButtonClick'; f.Cancel.OnClick := 'ButtonClick';"
                                 "f.Apply.OnClick := 'ButtonClick'")),
              QString());
    const struct {
        const char* what;
        std::function<void()> act;
        int result;
        const char* heard;
    } cases[] = {
        {"a click on OK", [&] { QTest::mouseClick(ok, Qt::LeftButton); }, 0, ""},
        {"a click on Apply", [&] { QTest::mouseClick(apply, Qt::LeftButton); }, 0, ""},
        {"a click on Cancel", [&] { QTest::mouseClick(cancel, Qt::LeftButton); }, 2, "Cancel"},
        {"Return", [&] { QTest::keyClick(name, Qt::Key_Return); }, 1, "Ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        form->SetModalResult(0);
        focus(name);
        name->setText(QStringLiteral("bad"));
        heard();
        c.act();
        EXPECT_EQ(form->ModalResult(), c.result);
        EXPECT_EQ(heard(), QLatin1String(c.heard));
        EXPECT_EQ(QApplication::focusWidget(), name);
        // Once the click is done with, the next is the user's own.
        QCoreApplication::processEvents();
    }
    name->setText(QStringLiteral("good"));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(form->ModalResult(), 1);
    EXPECT_EQ(heard(), QStringLiteral("Ok"));
}

// The focus coming into a list view where no item is chosen chooses none,
// in each of its styles; Down then chooses the first. A tree view's focus
// chooses its first node where none is chosen, shown chosen, and Space
// then changes nothing.
TEST_F(Fields, TabIntoAViewChoosesAsThePlatformsDo)
{
    for (const char* style : {"vsReport", "vsIcon", "vsSmallIcon", "vsList"}) {
        SCOPED_TRACE(style);
        const QString named = QStringLiteral("f.FindComponent('%1')").arg(QLatin1String(style));
        ASSERT_EQ(run(QStringLiteral("a := TListView.Create(f); a.Parent := f; a.Left := 220; a.Top := 120;"
                                     "a.Name := '%1'; a.ViewStyle := %1; a.Items.Add.Caption := 'Hall';"
                                     "a.Items.Add.Caption := 'Roof'; Result := a.ItemIndex")
                          .arg(QLatin1String(style))),
                  QStringLiteral("-1"));
        auto* apply = child<QPushButton>("Apply");
        ASSERT_NE(apply, nullptr);
        focus(apply);
        QTest::keyClick(apply, Qt::Key_Tab);
        QWidget* rooms = QApplication::focusWidget();
        ASSERT_NE(rooms, apply);
        EXPECT_EQ(run(QStringLiteral("Result := %1.ItemIndex").arg(named)), QStringLiteral("-1"));
        QTest::keyClick(rooms, Qt::Key_Down);
        EXPECT_EQ(run(QStringLiteral("Result := %1.ItemIndex").arg(named)), QStringLiteral("0"));
        EXPECT_EQ(run(QStringLiteral("Result := %1.Selected.Caption").arg(named)), QStringLiteral("Hall"));
        ASSERT_EQ(run(QStringLiteral("%1.Visible := False").arg(named)), QString());
    }
    ASSERT_EQ(run(QStringLiteral("a := TTreeView.Create(f); a.Parent := f; a.Left := 220; a.Top := 120; a.Name := 'Plan';"
                                 "a.Items.Add(nil, 'Hall'); a.Items.Add(nil, 'Roof');"
                                 "if a.Selected = nil then Result := 'none'")),
              QStringLiteral("none"));
    auto* apply = child<QPushButton>("Apply");
    auto* plan = child<QTreeWidget>("Plan");
    ASSERT_TRUE(apply && plan);
    focus(apply);
    QTest::keyClick(apply, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), plan);
    const auto chosen = [&] {
        QStringList shown;
        for (QTreeWidgetItem* item : plan->selectedItems())
            shown << item->text(0);
        return run(QStringLiteral("Result := f.FindComponent('Plan').Selected.Text")) + u'|' + shown.join(u',');
    };
    EXPECT_EQ(chosen(), QStringLiteral("Hall|Hall"));
    QTest::keyClick(plan, Qt::Key_Space);
    EXPECT_EQ(chosen(), QStringLiteral("Hall|Hall"));
    QTest::keyClick(plan, Qt::Key_Down);
    EXPECT_EQ(chosen(), QStringLiteral("Roof|Roof"));
}

// Up and Down step the chosen field of a date picker within that field's
// range, from its end round to its start and back, the other fields as
// they were (a day beyond the new month's last is that last day); the
// year stops at the picker's range.
TEST_F(Fields, TheStepKeysGoRoundADatePickersField)
{
    ASSERT_EQ(run(QStringLiteral("a := TDateTimePicker.Create(f); a.Parent := f; a.Left := 220; a.Top := 120;"
                                 "a.Name := 'Picker'")),
              QString());
    auto* picker = child<QDateTimeEdit>("Picker");
    ASSERT_NE(picker, nullptr);
    const struct {
        QDate from;
        QDateTimeEdit::Section field;
        Qt::Key key;
        QDate to;
    } cases[] = {
        {{2026, 12, 11}, QDateTimeEdit::MonthSection, Qt::Key_Up, {2026, 1, 11}},
        {{2026, 1, 11}, QDateTimeEdit::MonthSection, Qt::Key_Down, {2026, 12, 11}},
        {{2026, 3, 31}, QDateTimeEdit::MonthSection, Qt::Key_Down, {2026, 2, 28}},
        {{2026, 6, 11}, QDateTimeEdit::MonthSection, Qt::Key_Up, {2026, 7, 11}},
        {{2026, 12, 31}, QDateTimeEdit::DaySection, Qt::Key_Up, {2026, 12, 1}},
        {{2026, 12, 1}, QDateTimeEdit::DaySection, Qt::Key_Down, {2026, 12, 31}},
        {{2028, 2, 29}, QDateTimeEdit::DaySection, Qt::Key_Up, {2028, 2, 1}},
        {{2026, 12, 11}, QDateTimeEdit::YearSection, Qt::Key_Up, {2027, 12, 11}},
        {{2026, 12, 11}, QDateTimeEdit::YearSection, Qt::Key_Down, {2025, 12, 11}},
        {{9999, 12, 11}, QDateTimeEdit::YearSection, Qt::Key_Up, {9999, 12, 11}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1, field %2, key %3").arg(c.from.toString(Qt::ISODate)).arg(c.field).arg(c.key).toStdString());
        picker->setDate(c.from);
        focus(picker);
        int index = 0;
        while (index < picker->sectionCount() && picker->sectionAt(index) != c.field)
            ++index;
        ASSERT_LT(index, picker->sectionCount());
        QTest::keyClick(picker, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(picker, Qt::Key_Right);
        ASSERT_EQ(picker->currentSection(), c.field);
        QTest::keyClick(picker, c.key);
        EXPECT_EQ(picker->date().toString(Qt::ISODate), c.to.toString(Qt::ISODate));
        EXPECT_EQ(run(QStringLiteral("a := f.FindComponent('Picker'); if a.Date = %1 then Result := 'same'")
                          .arg(QDate(1899, 12, 30).daysTo(c.to))),
                  QStringLiteral("same"));
    }
}

// The failure of an event the user sets off (a key, a move of the focus) is
// told as soon as its handler has ended, once each; one that a statement of
// the script sets off is that statement's error, and not told so.
TEST_F(Fields, AFailedEventOfTheUsersIsToldAtOnce)
{
    auto* name = child<QLineEdit>("Name1");
    ASSERT_NE(name, nullptr);
    int told = 0;
    SetApplicationEventFailed([&told] { ++told; });
    const struct Forget {
        ~Forget() { SetApplicationEventFailed({}); }
    } forget;
    focus(name);
    name->setText(QStringLiteral("bad"));
    QTest::keyClick(name, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), name);
    EXPECT_EQ(told, 1);
    QTest::keyClick(name, Qt::Key_X);
    EXPECT_EQ(told, 2);
    QTest::keyClick(name, Qt::Key_A);
    EXPECT_EQ(told, 2);
    name->setText(QStringLiteral("bad"));
    EXPECT_NE(run(QStringLiteral("f.Ok.SetFocus")), QString());
    EXPECT_EQ(told, 2);
    name->setText(QStringLiteral("good"));
    QTest::keyClick(name, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), name);
    EXPECT_EQ(told, 2);
}

// F2 edits the caption of a list view's chosen item in each style, Return
// takes the edit and Escape gives it up; neither says anything on standard
// error.
TEST_F(Fields, AListViewsItemIsEditedWithTheKeysQuietly)
{
    static QStringList said;
    for (const char* style : {"vsReport", "vsIcon", "vsList"}) {
        SCOPED_TRACE(style);
        ASSERT_EQ(run(QStringLiteral("a := TListView.Create(f); a.Parent := f; a.Left := 220; a.Top := 120;"
                                     "a.Name := '%1'; a.ViewStyle := vsIcon; a.ViewStyle := %1;"
                                     "a.Items.Add.Caption := 'Hall'; a.Items.Add.Caption := 'Roof'")
                          .arg(QLatin1String(style))),
                  QString());
        auto* apply = child<QPushButton>("Apply");
        ASSERT_NE(apply, nullptr);
        focus(apply);
        QTest::keyClick(apply, Qt::Key_Tab);
        QWidget* rooms = QApplication::focusWidget();
        ASSERT_NE(rooms, apply);
        said.clear();
        const QtMessageHandler before = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { said << text; });
        for (const Qt::Key done : {Qt::Key_Return, Qt::Key_Escape}) {
            QTest::keyClick(rooms, Qt::Key_Down);
            QTest::keyClick(rooms, Qt::Key_F2);
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            EXPECT_NE(editor, nullptr);
            if (!editor)
                break;
            editor->selectAll();
            QTest::keyClicks(editor, done == Qt::Key_Return ? QStringLiteral("Zed") : QStringLiteral("Qq"));
            QPointer<QLineEdit> closing(editor);
            QTest::keyClick(editor, done);
            waitFor([&] { return !closing || !closing->isVisible(); });
            QCoreApplication::processEvents();
        }
        qInstallMessageHandler(before);
        EXPECT_EQ(said, QStringList());
        EXPECT_EQ(run(QStringLiteral("a := f.FindComponent('%1'); Result := a.Items[0].Caption + ',' + a.Items[1].Caption")
                          .arg(QLatin1String(style))),
                  QStringLiteral("Zed,Roof"));
        EXPECT_EQ(form->ModalResult(), 0);
        ASSERT_EQ(run(QStringLiteral("f.FindComponent('%1').Visible := False").arg(QLatin1String(style))), QString());
    }
}

// A time picker shows the locale's long time without a time zone; Up on
// its hour goes round from the last hour to the first, the minutes kept.
TEST_F(Fields, ATimePickerShowsNoZoneAndItsHourGoesRound)
{
    ASSERT_EQ(run(QStringLiteral("a := TDateTimePicker.Create(f); a.Parent := f; a.Left := 220; a.Top := 120;"
                                 "a.Name := 'Clock'; a.Kind := dtkTime")),
              QString());
    auto* clock = child<QDateTimeEdit>("Clock");
    ASSERT_NE(clock, nullptr);
    EXPECT_FALSE(clock->displayFormat().contains(u't')) << clock->displayFormat().toStdString();
    EXPECT_FALSE(clock->text().contains(clock->dateTime().timeZoneAbbreviation())) << clock->text().toStdString();
    clock->setTime(QTime(23, 59));
    focus(clock);
    QTest::keyClick(clock, Qt::Key_Home);
    ASSERT_EQ(clock->currentSection(), QDateTimeEdit::HourSection);
    QTest::keyClick(clock, Qt::Key_Up);
    EXPECT_EQ(clock->time(), QTime(0, 59));
}

// Tab comes into a radio group at its chosen button, at its first where
// none is chosen (choosing nothing); the arrows go on to the next button
// or the one before in the order of the items, round past the ends, past
// disabled ones, and choose as they go (OnClick hears each). Tab then
// leaves the group.
TEST_F(Fields, TheArrowsChooseARadioGroupsButtonsInTurn)
{
    const struct {
        const char* made;   // statements on the new group a
        std::vector<std::pair<Qt::Key, const char*>> steps;   // the key; then the focused button, ItemIndex, heard
    } cases[] = {
        {"",
         {{Qt::Key_Tab, "Small -1 "},
          {Qt::Key_Down, "Large 1 Sizes"},
          {Qt::Key_Down, "Huge 2 Sizes"},
          {Qt::Key_Down, "Small 0 Sizes"},
          {Qt::Key_Up, "Huge 2 Sizes"},
          {Qt::Key_Left, "Large 1 Sizes"}}},
        {"a.ItemIndex := 2", {{Qt::Key_Tab, "Huge 2 "}, {Qt::Key_Right, "Small 0 Sizes"}, {Qt::Key_Space, "Small 0 "}}},
        {"a.ItemIndex := 1; a.Columns := 2", {{Qt::Key_Tab, "Large 1 "}, {Qt::Key_Right, "Huge 2 Sizes"}}},
        {"a.Buttons[0].Enabled := False", {{Qt::Key_Tab, "Large -1 "}, {Qt::Key_Up, "Huge 2 Sizes"}}},
        {"a.Buttons[0].Enabled := False; a.Buttons[2].Enabled := False",
         {{Qt::Key_Tab, "Large -1 "}, {Qt::Key_Down, "Large 1 Sizes"}, {Qt::Key_Up, "Large 1 "}}},
    };
    auto* apply = child<QPushButton>("Apply");
    ASSERT_NE(apply, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.made);
        ASSERT_EQ(run(QStringLiteral("b := f.FindComponent('Sizes'); if b <> nil then begin b.Name := ''; b.Visible := False; end;"
                                     "a := TRadioGroup.Create(f); a.Parent := f; a.Left := 220; a.Top := 120;"
                                     "a.Name := 'Sizes'; a.Items.Add('Small'); a.Items.Add('Large'); a.Items.Add('Huge');"
                                     "%1; a.OnClick := 'ButtonClick'")
                          .arg(QLatin1String(c.made))),
                  QString());
        QCoreApplication::processEvents();
        auto* group = child<QWidget>("Sizes");
        ASSERT_NE(group, nullptr);
        focus(apply);
        heard();
        for (const auto& [key, expected] : c.steps) {
            QTest::keyClick(QApplication::focusWidget(), key);
            auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
            const QString now = QStringLiteral("%1 %2 %3")
                                    .arg(button && button->parentWidget() == group ? button->text() : QStringLiteral("elsewhere"),
                                         run(QStringLiteral("Result := f.FindComponent('Sizes').ItemIndex")), heard());
            EXPECT_EQ(now, QLatin1String(expected)) << "after key " << key;
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_FALSE(group->isAncestorOf(QApplication::focusWidget()));
    }
}
