// A label's & marks its key, whether the form file or the script made the
// label: the next letter drawn underlined, && drawn as one &, and Alt with
// the letter moving the focus to the label's FocusControl, named or not (a
// label without one takes no key).
#include "form_test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

namespace {

const char* const kForm = R"(object LabelForm: TLabelForm
  Caption = 'Labels'
  ClientHeight = 220
  ClientWidth = 320
  object StreetLabel: TLabel
    Left = 8
    Top = 8
    Caption = '&Street && No'
    FocusControl = Street
  end
  object NameLabel: TLabel
    Left = 8
    Top = 40
    Caption = '&Name'
  end
  object Street: TEdit
    Left = 120
    Top = 8
  end
  object NameEdit: TEdit
    Left = 120
    Top = 40
  end
  object Log: TLabel
    Left = 8
    Top = 200
  end
end
)";

const char* const kScript = R"({$FORM TLabelForm, form.sfm}
procedure Entered(Sender);
begin
  Log.Caption := Log.Caption + Sender.Name + ' ';
end;
begin
end
)";

struct LabelKeys : ScriptedForm {
    void SetUp() override
    {
        open("TLabelForm", kForm, kScript);
        // The script's labels and fields, placed as authors place them: the
        // focus control given before or after the label is placed.
        ASSERT_EQ(run(QStringLiteral(
                      "a := TEdit.Create(f); a.Name := 'City'; a.Text := ''; a.SetBounds(120, 80, 120, 21); a.Parent := f; "
                      "b := TLabel.Create(f); b.Name := 'CityLabel'; b.Caption := '&City && Co'; b.Top := 80; b.Left := 8; "
                      "b.Parent := f; b.FocusControl := a; "
                      "a := TEdit.Create(f); a.Name := 'Zip'; a.Text := ''; a.SetBounds(120, 120, 120, 21); a.Parent := f; "
                      "b := TLabel.Create(f); b.Name := 'ZipLabel'; b.FocusControl := a; b.Caption := 'Zip c&ode'; "
                      "b.Top := 120; b.Left := 8; b.Parent := f; "
                      "b := TLabel.Create(f); b.Name := 'Plain'; b.Caption := '&Plain'; b.Top := 160; b.Parent := f; "
                      "a := TEdit.Create(f); a.Text := ''; a.SetBounds(120, 180, 120, 21); a.Parent := f; "
                      "b := TLabel.Create(f); b.Name := 'UnnamedLabel'; b.Caption := '&Unnamed'; b.FocusControl := a; "
                      "b.Top := 184; b.Left := 8; b.Parent := f; "
                      "f.Street.OnEnter := 'Entered'; f.NameEdit.OnEnter := 'Entered'; "
                      "f.FindComponent('City').OnEnter := 'Entered'; f.FindComponent('Zip').OnEnter := 'Entered'")),
                  QString());
    }
    QString heard()
    {
        auto* log = child<QLabel>("Log");
        const QString text = log->text().trimmed();
        log->clear();
        return text;
    }
};

// The label as Qt draws a text whose & marks a key (with a control to
// focus), or a text shown as it is.
QImage drawn(const QLabel* label, const QString& text, bool marks)
{
    QWidget window;
    QLabel like(text, &window);
    QLineEdit buddy(&window);
    if (marks)
        like.setBuddy(&buddy);
    like.setFont(label->font());
    like.setPalette(label->palette());
    like.resize(label->size());
    return like.grab().toImage();
}

} // namespace

// Each label, the form file's and the script's, with or without a focus
// control, draws its marks as Qt draws a key's: not as the text stands.
TEST_F(LabelKeys, ALabelDrawsItsKeysMark)
{
    const struct {
        const char* name;
        const char* caption;
    } labels[] = {
        {"StreetLabel", "&Street && No"}, {"NameLabel", "&Name"}, {"CityLabel", "&City && Co"},
        {"ZipLabel", "Zip c&ode"},         {"Plain", "&Plain"},         {"UnnamedLabel", "&Unnamed"},
    };
    for (const auto& l : labels) {
        SCOPED_TRACE(l.name);
        auto* label = child<QLabel>(l.name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(run(QStringLiteral("Result := f.FindComponent('%1').Caption").arg(QLatin1String(l.name))),
                  QLatin1String(l.caption));
        // Sized to the text it shows ("City & Co"), not to the caption.
        label->ensurePolished();
        const QImage image = label->grab().toImage();
        EXPECT_EQ(image, drawn(label, QLatin1String(l.caption), true));
        EXPECT_NE(image, drawn(label, QLatin1String(l.caption), false));
    }
}

// Alt and a label's letter moves the focus to its focus control (running
// its OnEnter), one without a name too; the letter of a label without one
// moves nothing.
TEST_F(LabelKeys, ALabelsKeyFocusesItsFocusControl)
{
    auto* nameEdit = child<QLineEdit>("NameEdit");
    nameEdit->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    heard();
    const struct {
        Qt::Key key;
        const char* focus;
        const char* heard;
    } cases[] = {
        {Qt::Key_C, "City", "City"}, {Qt::Key_S, "Street", "Street"}, {Qt::Key_O, "Zip", "Zip"},
        {Qt::Key_N, "Zip", ""},      {Qt::Key_P, "Zip", ""},           {Qt::Key_Q, "Zip", ""},
        {Qt::Key_C, "City", "City"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("Alt+%1").arg(QChar(c.key)).toStdString());
        QTest::keyClick(QApplication::focusWidget(), c.key, Qt::AltModifier);
        QCoreApplication::processEvents();
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QLatin1String(c.focus));
        EXPECT_EQ(heard(), QLatin1String(c.heard));
    }
    // A focus control without a name (given before the label was placed)
    // is the label's all the same.
    EXPECT_EQ(run(QStringLiteral("Result := f.FindComponent('UnnamedLabel').FocusControl.Top")), QStringLiteral("180"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_U, Qt::AltModifier);
    QCoreApplication::processEvents();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->y(), 180);
    EXPECT_EQ(heard(), QString());
    // A focus control set again, or taken away, changes the label's key.
    ASSERT_EQ(run(QStringLiteral("f.FindComponent('ZipLabel').FocusControl := f.NameEdit; "
                                 "f.FindComponent('CityLabel').FocusControl := nil")),
              QString());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("NameEdit"));
    EXPECT_EQ(heard(), QStringLiteral("NameEdit"));
    // No Alt letter, taken or not, was typed into a field.
    for (const char* field : {"Street", "NameEdit", "City", "Zip"})
        EXPECT_EQ(child<QLineEdit>(field)->text(), QString()) << field;
}
