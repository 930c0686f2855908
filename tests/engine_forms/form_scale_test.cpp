// Work that grows with what a process holds grows in step with it, not
// with its square: events while many forms live (and after they are
// freed), components named and renamed on a large form, the sub-items of
// one list view item, items read by index, a combo box's items chosen one
// after another. Each bound is of processor time, wide: the work took many
// times longer when it grew with the square.
#include "form_test_support.h"

#include <QComboBox>
#include <ctime>
#include <QKeyEvent>
#include <QTreeWidget>
#include <QWidget>

namespace {

// The processor time of f, in seconds.
double cpuSecondsOf(const std::function<void()>& f)
{
    timespec a{}, b{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &a);
    f();
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &b);
    return double(b.tv_sec - a.tv_sec) + double(b.tv_nsec - a.tv_nsec) / 1e9;
}

const char* const kSmallForm = R"(object SmallForm: TSmallForm
  Width = 200
  Height = 100
  object B: TButton
    Caption = 'B'
    OnClick = BClick
  end
end
)";

const char* const kSmallScript = R"({$FORM TSmallForm, form.sfm}
procedure BClick(Sender);
begin
end;
begin
end
)";

struct ManyForms : ScriptedForm {
    void SetUp() override { open("TSmallForm", kSmallForm, kSmallScript); }
    // The processor time of key events and other events sent to a widget
    // of no form (every event of the process passes the filters that see
    // the events of all windows).
    double eventsCost()
    {
        QWidget outside;
        return cpuSecondsOf([&] {
            for (int i = 0; i < 20000; ++i) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
                QCoreApplication::sendEvent(&outside, &press);
                QEvent other(QEvent::User);
                QCoreApplication::sendEvent(&outside, &other);
            }
        });
    }
};

} // namespace

// An event costs the same with 800 more forms alive (made hidden, each
// with its controls' events bound), and after they are freed.
TEST_F(ManyForms, AnEventCostsTheSameWithManyFormsAlive)
{
    eventsCost();
    const double alone = eventsCost();
    EXPECT_EQ(run(QStringLiteral("a := TSmallForm.Create(f); a.Name := 'Holder'; "
                                 "for b := 1 to 800 do TSmallForm.Create(a); Result := a.ComponentCount")),
              QStringLiteral("801"));
    const double many = eventsCost();
    EXPECT_LT(many, 4 * alone + 0.05) << alone << " s alone";
    delete form->FindComponent(QStringLiteral("Holder"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const double after = eventsCost();
    EXPECT_LT(after, 4 * alone + 0.05) << alone << " s alone";
}

namespace {

const char* const kItemsForm = R"(object ItemsForm: TItemsForm
  Width = 500
  Height = 400
  object V: TListView
    Width = 300
    Height = 150
    ViewStyle = vsReport
    Columns = <
      item
        Caption = 'Name'
      end
      item
        Caption = 'A'
      end
      item
        Caption = 'B'
      end>
  end
  object T: TTreeView
    Top = 160
    Width = 300
    Height = 100
  end
  object C: TComboBox
    Left = 310
    Width = 150
  end
  object P: TPanel
    Left = 310
    Top = 40
    Width = 150
    Height = 100
  end
end
)";

const char* const kItemsScript = R"({$FORM TItemsForm, form.sfm}
begin
end
)";

struct ManyItems : ScriptedForm {
    void SetUp() override { open("TItemsForm", kItemsForm, kItemsScript); }
    // The statements' processor time, in seconds; failing the test when they fail.
    double timed(const QString& statements)
    {
        QString result;
        const double seconds = cpuSecondsOf([&] { result = run(statements); });
        EXPECT_FALSE(result.contains(QLatin1String("ERROR"))) << result.toStdString();
        return seconds;
    }
};

} // namespace

// 16,000 sub-items of one item added, inserted before the first, read and
// deleted from the first; the view shows them in its columns as they are.
TEST_F(ManyItems, SubItemsOfOneItem)
{
    EXPECT_EQ(run(QStringLiteral("a := f.V.Items.Add; a.Caption := 'item'; for b := 1 to 3 do a.SubItems.Add(b); "
                                 "a.SubItems.Insert(0, 'x'); a.SubItems.Delete(2); Result := a.SubItems.CommaText")),
              QStringLiteral("x,1,3"));
    auto* view = child<QTreeWidget>("V");
    EXPECT_EQ(view->topLevelItem(0)->text(1), QStringLiteral("x"));
    EXPECT_EQ(view->topLevelItem(0)->text(2), QStringLiteral("1"));
    EXPECT_EQ(run(QStringLiteral("a := f.V.Items[0]; a.SubItems.Clear; a.SubItems.Add(''); a.SubItems.Add('y'); "
                                 "Result := a.SubItems.Count")),
              QStringLiteral("2"));
    EXPECT_EQ(view->topLevelItem(0)->text(1), QString());
    EXPECT_EQ(view->topLevelItem(0)->text(2), QStringLiteral("y"));

    EXPECT_LT(timed(QStringLiteral("a := f.V.Items.Add; for b := 1 to 16000 do a.SubItems.Add('sub'); "
                                   "for b := 1 to 16000 do a.SubItems.Insert(0, 'first'); "
                                   "for b := 0 to 31999 do c := a.SubItems[b]; "
                                   "while a.SubItems.Count > 0 do a.SubItems.Delete(0)")),
              3.0);
}

// 10,000 list view items and tree nodes read by index; a combo box's
// 10,000 items chosen one after another by index.
TEST_F(ManyItems, ItemsByIndex)
{
    EXPECT_LT(timed(QStringLiteral("for b := 1 to 10000 do f.V.Items.Add.Caption := b; "
                                   "for b := 0 to f.V.Items.Count - 1 do c := f.V.Items[b].Caption; "
                                   "for b := 1 to 5000 do f.T.Items.AddChild(f.T.Items.Add(nil, b), 'child'); "
                                   "for b := 0 to f.T.Items.Count - 1 do c := f.T.Items[b].Text")),
              3.0);
    EXPECT_EQ(run(QStringLiteral("Result := f.T.Items[3].Text + f.V.Items[9999].Caption")), QStringLiteral("child10000"));
    EXPECT_LT(timed(QStringLiteral("for b := 1 to 10000 do f.C.Items.Add(b); "
                                   "for b := 0 to 9999 do f.C.ItemIndex := b")),
              3.0);
    EXPECT_EQ(child<QComboBox>("C")->currentText(), QStringLiteral("10000"));
}

// 4,000 controls made, named and named again on one form.
TEST_F(ManyItems, ComponentsNamedOnALargeForm)
{
    // (The panel's caption makes the number a text.)
    EXPECT_LT(timed(QStringLiteral("for b := 1 to 4000 do begin f.P.Caption := b; c := TLabel.Create(f); "
                                   "c.Name := 'L' + f.P.Caption; c.Parent := f.P; end; "
                                   "for b := 1 to 4000 do begin f.P.Caption := b; "
                                   "f.FindComponent('L' + f.P.Caption).Name := 'M' + f.P.Caption; end")),
              3.0);
    EXPECT_EQ(run(QStringLiteral("Result := f.FindComponent('m4000').Name")), QStringLiteral("M4000"));
    EXPECT_EQ(run(QStringLiteral("Result := f.FindComponent('L1') = nil")), QStringLiteral("True"));
}
