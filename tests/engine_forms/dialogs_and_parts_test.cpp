// What scripts reach through the controls of script forms (fonts, size
// limits, string lists, the form's components by name), the dialog
// components shown by a script and answered as a user answers them, and the
// errors that name what a description places or sets wrongly.
#include "form_test_support.h"
#include "common/file_dialog_input.h"
#include "engine/forms/form_text.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

namespace {

// The tests below hard-code values from this description: the label's font and tag, the rows of
// the lists, the panel's limits and the dialogs' filters and titles. A change here has to be
// carried through to the expected results. The handler names after OnPaint, OnClick, OnMouseEnter,
// OnMouseLeave, OnShow and OnClose must match procedures in kPartScript.
const char* const kPartForm = R"(object PartForm: TPartForm
  Left = 0
  Top = 0
  Caption = 'Parts'
  ClientHeight = 300
  ClientWidth = 400
  OnPaint = FormPaint
  object Title: TLabel
    Left = 8
    Top = 8
    Width = 100
    Height = 16
    Cursor = crHandPoint
    Caption = 'Title'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clMaroon
    Font.Height = -13
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
    Tag = 7
  end
  object DialogLog: TLabel
    Left = 120
    Top = 8
    Width = 100
    Height = 13
  end
  object Names: TListBox
    Left = 8
    Top = 30
    Width = 120
    Height = 80
    ItemHeight = 13
    Items.Strings = (
      'one'
      'two')
    TabOrder = 0
  end
  object Checks: TCheckListBox
    Left = 140
    Top = 30
    Width = 100
    Height = 80
    Items.Strings = (
      'a'
      'b')
    TabOrder = 1
  end
  object Notes: TMemo
    Left = 250
    Top = 30
    Width = 140
    Height = 80
    Lines.Strings = (
      'first')
    TabOrder = 2
  end
  object Kinds: TRadioGroup
    Left = 8
    Top = 120
    Width = 120
    Height = 80
    ItemIndex = 1
    Items.Strings = (
      'x'
      'y')
    TabOrder = 3
  end
  object Sized: TPanel
    Left = 140
    Top = 120
    Width = 100
    Height = 40
    Constraints.MaxWidth = 200
    Constraints.MinWidth = 50
    TabOrder = 4
    OnMouseEnter = SizedMouseEnter
    OnMouseLeave = SizedMouseLeave
  end
  object AddFont: TButton
    Left = 250
    Top = 120
    Width = 100
    Height = 25
    Caption = 'Add font'
    TabOrder = 5
    OnClick = AddFontClick
  end
  object Opener: TOpenDialog
    DefaultExt = 'pas'
    Filter = 'Scripts (*.pas)|*.pas|All files (*.*)|*.*'
    Options = [ofHideReadOnly, ofFileMustExist, ofEnableSizing]
    Title = 'Open a script'
    OnClose = OpenerClose
    OnShow = OpenerShow
    Left = 8
    Top = 240
  end
  object Saver: TSaveDialog
    DefaultExt = 'pas'
    Filter = 'Scripts (*.pas)|*.pas'
    Left = 40
    Top = 240
  end
  object Colors: TColorDialog
    Color = clRed
    Left = 72
    Top = 240
  end
  object Pictures: TOpenPictureDialog
    Left = 136
    Top = 240
  end
  object Fonts: TFontDialog
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -16
    Font.Name = 'Courier'
    Font.Style = []
    Left = 104
    Top = 240
  end
end
)";

// The handlers name the form's components and its Canvas directly, without the f. that statements
// passed to run need. Several leave a trace in a caption so that a test can see that they ran and
// in what order: OpenerShow overwrites DialogLog and OpenerClose appends to it, as the two mouse
// handlers do with Title.
const char* const kPartScript = R"({$FORM TPartForm, form.sfm}
procedure AddFontClick(Sender);
begin
  Names.Items.Add(Title.Font.Name);
  Names.Items[0] := Title.Caption;
  Notes.Lines.Add(Notes.Lines[0]);
end;
procedure FormPaint(Sender);
begin
  Canvas.Brush.Color := clPurple;
  Canvas.Pen.Color := clYellow;
  Canvas.Rectangle(300, 200, 390, 290);
end;
procedure SizedMouseEnter(Sender);
begin
  Title.Caption := 'in';
end;
procedure SizedMouseLeave(Sender);
begin
  Title.Caption := Title.Caption + ' out';
end;
procedure OpenerShow(Sender);
begin
  DialogLog.Caption := 'show';
end;
procedure OpenerClose(Sender);
begin
  DialogLog.Caption := DialogLog.Caption + ' close';
end;
begin
end
)";

struct PartForms : ScriptedForm {
    // Opens the form anew before each test of this fixture, so what one test changes in lists,
    // captions or dialogs does not reach the next.
    void SetUp() override { open("TPartForm", kPartForm, kPartScript); }
};

} // namespace

// The table of statements runs first, then the Qt widgets are checked for the same changes, then a
// click runs the form's own handler. The later parts rely on the state the table leaves behind, so
// reordering or dropping a statement can break checks far below it.
TEST_F(PartForms, ScriptsReachFontsLimitsAndStringLists)
{
    // The cases share one form and build on each other. Names starts as one, two; adding 'three'
    // and inserting 'zero' at 0 gives zero, one, two, three, so IndexOf('TWO') finds row 2
    // whatever the case of the letters. Deleting row 0 then leaves one, two, three. Colours and
    // sets come back as numbers: clMaroon is 128, red being the low byte, and fsItalic with
    // fsUnderline is 2 + 4 = 6.
    const struct {
        const char* statement;
        const char* result;
    } cases[] = {
        {"Result := f.Title.Font.Color", "128"},
        {"Result := f.Title.Font.Name", "Arial"},
        {"f.Title.Font.Size := 20; Result := f.Title.Font.Size", "20"},
        {"f.Title.Font.Style := [fsItalic, fsUnderline]; Result := f.Title.Font.Style", "6"},
        {"Result := f.Title.Tag", "7"},
        {"Result := f.Title.Cursor = crHandPoint", "True"},
        {"f.Sized.Constraints.MaxWidth := 120; f.Sized.Width := 500; Result := f.Sized.Width", "120"},
        {"Result := f.Sized.Constraints.MinWidth", "50"},
        {"Result := f.Names.Items.Count", "2"},
        {"f.Names.Items.Add('three'); Result := f.Names.Items[2]", "three"},
        {"f.Names.Items.Insert(0, 'zero'); Result := f.Names.Items.IndexOf('TWO')", "2"},
        {"f.Names.Items.Delete(0); Result := f.Names.Items.Text", "one\r\ntwo\r\nthree\r\n"},
        {"f.Names.Items[1] := 'deux'; Result := f.Names.Items.Strings[1]", "deux"},
        {"Result := f.Names.Items[9]", "List index out of bounds (9)"},
        {"f.Notes.Lines.Add('second'); Result := f.Notes.Lines.Count", "2"},
        {"f.Notes.Lines.Text := 'a' + #13#10 + 'b' + #10 + 'c'; Result := f.Notes.Lines[2]", "c"},
        {"f.Kinds.Items.Add('z'); Result := f.Kinds.ItemIndex", "1"},
        {"a := f.Kinds.Items; a.Clear; Result := a.Count", "0"},
        // A control of a hidden form is visible as far as it goes.
        {"f.Hide; Result := f.Title.Visible", "True"},
        {"Result := f.Visible", "False"},
        {"f.Title.Visible := False; f.Show; Result := f.Title.Visible", "False"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        const QString result = run(QString::fromLatin1(c.statement));
        // A result that merely contains the expected text passes too, so the out of bounds case
        // matches whatever the error message has around those words.
        EXPECT_TRUE(result == QString::fromLatin1(c.result) || result.contains(QString::fromLatin1(c.result)))
            << result.toStdString();
    }
    // Size 20 and italic were set by statements in the table, not by the form description, which
    // has a bold font of height -13. This shows that a script's font changes reach the real
    // widget.
    auto* title = child<QLabel>("Title");
    EXPECT_EQ(title->font().pointSize(), 20);
    EXPECT_TRUE(title->font().italic());
    EXPECT_EQ(title->cursor().shape(), Qt::PointingHandCursor);
    // Row 1 was 'two' until the table's assignment to Items[1] replaced it.
    EXPECT_EQ(child<QListWidget>("Names")->item(1)->text(), QStringLiteral("deux"));

    // Adding to a check list keeps the checks it has.
    auto* checks = child<QListWidget>("Checks");
    // Checks holds a and b, and b in row 1 gets the check. Inserting a row at 0 moves b to row 2,
    // so the check has to move with its item rather than stay at its row number.
    checks->item(1)->setCheckState(Qt::Checked);
    // The statement sets no Result, so nothing is expected back; an error message would make this
    // fail.
    EXPECT_EQ(run(QStringLiteral("f.Checks.Items.Insert(0, 'first')")), QString());
    EXPECT_EQ(checks->item(2)->checkState(), Qt::Checked);
    EXPECT_EQ(checks->item(0)->checkState(), Qt::Unchecked);

    // The form's own handler reaches the same, bound as it is compiled.
    EXPECT_EQ(run(QStringLiteral("f.Names.Items.Clear; f.Title.Caption := 'Head'")), QString());
    // Names was just emptied, so the handler's first Add, of the font name, creates the row 0 that
    // its next line overwrites with the caption 'Head'. Without that Add the assignment would be
    // out of bounds.
    QTest::mouseClick(child<QPushButton>("AddFont"), Qt::LeftButton);
    EXPECT_EQ(child<QListWidget>("Names")->item(0)->text(), QStringLiteral("Head"));
    EXPECT_EQ(run(QStringLiteral("Result := f.Notes.Lines.Text")), QStringLiteral("a\r\nb\r\nc\r\na\r\n"));
}

TEST_F(PartForms, TheFormPaintsAndControlsSeeTheMouseComeAndGo)
{
    // Grabbing renders the window, which runs FormPaint. Its rectangle spans 300 to 390 across and
    // 200 to 290 down: (345, 245) is the middle and shows the purple brush, (300, 245) lies on the
    // left edge and shows the yellow pen, and x = 395 is outside.
    const QImage window = form->Window()->grab().toImage();
    EXPECT_EQ(window.pixelColor(345, 245), QColor(128, 0, 128));
    EXPECT_EQ(window.pixelColor(300, 245), QColor(Qt::yellow));
    EXPECT_NE(window.pixelColor(395, 245), QColor(128, 0, 128));
    // The events the window system sends as the pointer comes and goes
    // (the offscreen platform has no pointer of its own).
    QWidget* sized = child<QWidget>("Sized");
    // Qt wants the same point three times: relative to the control, to its window and to the
    // screen.
    QEnterEvent enter(QPointF(10, 10), sized->mapTo(form->Window(), QPointF(10, 10)), sized->mapToGlobal(QPointF(10, 10)));
    // sendEvent delivers at once, so the caption can be read on the next line without running the
    // event loop.
    QCoreApplication::sendEvent(sized, &enter);
    EXPECT_EQ(child<QLabel>("Title")->text(), QStringLiteral("in"));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(sized, &leave);
    // The leave handler appends to the caption, so this text appears only if enter ran first and
    // leave ran once after it.
    EXPECT_EQ(child<QLabel>("Title")->text(), QStringLiteral("in out"));
}

// Each answer is set up before the run that opens its dialog, because Execute gives its result
// only after the dialog has been closed. Settings are copied into locals while the dialog is open
// and checked afterwards.
TEST_F(PartForms, DialogsShowWithTheirSettingsAndKeepTheChoice)
{
    // Opener has ofFileMustExist among its options, so the file to be chosen has to be on disk;
    // its content does not matter.
    QFile file(dir.filePath(QStringLiteral("audit.pas")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QString title, filter;
    answer<QFileDialog>([&](QFileDialog* d) {
        title = d->windowTitle();
        // Read before the next line selects another filter, so this is the one the dialog opened
        // with: the first in the list.
        filter = d->selectedNameFilter();
        d->selectNameFilter(d->nameFilters().value(1));
        typeFileName(d, file.fileName());
        // QFileDialog makes accept protected while QDialog has it public. The call through the
        // base class compiles, and being virtual it still runs the file dialog's own version.
        static_cast<QDialog*>(d)->accept();
    });
    EXPECT_EQ(run(QStringLiteral("f.Opener.InitialDir := '%1'; Result := f.Opener.Execute").arg(dir.path())), QStringLiteral("True"));
    EXPECT_EQ(title, QStringLiteral("Open a script"));
    EXPECT_EQ(filter, QStringLiteral("Scripts (*.pas)"));
    // FilterIndex counts from 1, so the filter picked with value(1), the second, is reported as 2.
    EXPECT_EQ(run(QStringLiteral("Result := f.Opener.FilterIndex")), QStringLiteral("2"));
    EXPECT_EQ(run(QStringLiteral("Result := f.Opener.FileName")), file.fileName());
    EXPECT_EQ(run(QStringLiteral("Result := f.Opener.Files.Count")), QStringLiteral("1"));
    // OnShow replaces the caption and OnClose adds to it, so this text proves that both ran, in
    // that order.
    EXPECT_EQ(child<QLabel>("DialogLog")->text(), QStringLiteral("show close"));
    // A dialog the user leaves gives False and keeps the old choice.
    answer<QFileDialog>([](QFileDialog* d) { d->reject(); });
    EXPECT_EQ(run(QStringLiteral("Result := f.Opener.Execute")), QStringLiteral("False"));
    EXPECT_EQ(run(QStringLiteral("Result := f.Opener.FileName")), file.fileName());

    // A save dialog adds the default extension.
    answer<QFileDialog>([&](QFileDialog* d) {
        EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
        // The name is typed without an extension and no such file exists; the 'pas' of DefaultExt
        // turns it into report.pas.
        typeFileName(d, dir.filePath(QStringLiteral("report")));
        static_cast<QDialog*>(d)->accept();
    });
    EXPECT_EQ(run(QStringLiteral("Result := f.Saver.Execute")), QStringLiteral("True"));
    EXPECT_EQ(run(QStringLiteral("Result := f.Saver.FileName")), dir.filePath(QStringLiteral("report.pas")));

    // A picture dialog without a filter offers the pictures Qt reads.
    QStringList pictureFilters;
    answer<QFileDialog>([&](QFileDialog* d) {
        pictureFilters = d->nameFilters();
        d->reject();
    });
    EXPECT_EQ(run(QStringLiteral("Result := f.Pictures.Execute")), QStringLiteral("False"));
    // Stops the test here when the list is empty, since the next line reads its first entry.
    ASSERT_EQ(pictureFilters.size(), 1);
    EXPECT_TRUE(pictureFilters[0].contains(QStringLiteral("*.png"))) << pictureFilters[0].toStdString();

    QColor shown;
    answer<QColorDialog>([&](QColorDialog* d) {
        shown = d->currentColor();
        d->setCurrentColor(Qt::blue);
        static_cast<QDialog*>(d)->accept();
    });
    // Colour numbers hold blue in the high byte and red in the low one, so blue is 0xFF0000, the
    // reverse of the usual RGB notation. The dialog itself must have opened with the clRed of the
    // form description.
    EXPECT_EQ(run(QStringLiteral("if f.Colors.Execute then Result := f.Colors.Color")), QString::number(0xFF0000));
    EXPECT_EQ(shown, QColor(Qt::red));

    QFont font;
    answer<QFontDialog>([&](QFontDialog* d) {
        font = d->currentFont();
        // Starting from the dialog's own font changes nothing but the size.
        QFont chosen = font;
        chosen.setPointSize(20);
        d->setCurrentFont(chosen);
        static_cast<QDialog*>(d)->accept();
    });
    // The size a script sets replaces the height of -16 from the form description: the dialog
    // opens at 14, and the 20 chosen in it is written back to the component's font.
    EXPECT_EQ(run(QStringLiteral("f.Fonts.Font.Size := 14; Result := f.Fonts.Execute")), QStringLiteral("True"));
    EXPECT_EQ(font.pointSize(), 14);
    EXPECT_EQ(run(QStringLiteral("Result := f.Fonts.Font.Size")), QStringLiteral("20"));
}

// Needs no fixture, script or shown form: loading the description alone must raise the error.
TEST(FormErrors, WhatIsPlacedOrSetWronglyIsAnErrorNamingIt)
{
    // Placement errors mostly end with the offending component's name in brackets. Errors in a
    // value give the path to it, with collection items counted from 0, as in S.Panels[0].Colour.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        // Items go on menus, actions on action lists, tool buttons on tool bars.
        {"object F: TF\n  object I: TMenuItem\n  end\nend",
         "A TMenuItem can be placed only on a TMainMenu, a TPopupMenu or a TMenuItem (I)"},
        {"object F: TF\n  object M: TMainMenu\n    object B: TButton\n    end\n  end\nend",
         "Only TMenuItem items can be placed on a TMainMenu (B)"},
        {"object F: TF\n  object L: TActionList\n    object I: TMenuItem\n    end\n  end\nend",
         "A TMenuItem can be placed only on a TMainMenu, a TPopupMenu or a TMenuItem (I)"},
        {"object F: TF\n  object A: TAction\n  end\nend", "A TAction can be placed only on a TActionList (A)"},
        {"object F: TF\n  object T: TToolButton\n  end\nend", "A TToolButton can be placed only on a TToolBar (T)"},
        {"object F: TF\n  object T: TTimer\n    object B: TButton\n    end\n  end\nend",
         "Control B has no parent that can hold it"},
        // Collections: items' properties, and properties that are none.
        {"object F: TF\n  object S: TStatusBar\n    Panels = <\n      item\n        Colour = 5\n      end>\n  end\nend",
         "Error reading S.Panels[0].Colour: Property Colour does not exist"},
        {"object F: TF\n  object S: TStatusBar\n    Panels = <\n      item\n        Style = lbOwnerDrawFixed\n      end>\n  end\nend",
         "Error reading S.Panels[0].Style: Invalid property value"},
        {"object F: TF\n  object S: TStatusBar\n    Panels.Text = 'x'\n  end\nend",
         "Error reading S.Panels.Text: Property Panels.Text does not exist"},
        {"object F: TF\n  object V: TListView\n    Columns = <\n      item\n        Width = 9999\n      end>\n  end\nend",
         "Error reading V.Columns[0].Width: Value 9999 out of range (-8192 to 8192)"},
        // Item data in the designer's binary form is not read.
        {"object F: TF\n  object T: TTreeView\n    Items.NodeData = {0100}\n  end\nend",
         "Error reading T.Items.NodeData: Property Items.NodeData does not exist"},
        {"object F: TF\n  object V: TListView\n    Items.ItemData = {0100}\n  end\nend",
         "Error reading V.Items.ItemData: Property Items.ItemData does not exist"},
        // Values the controls do not take.
        {"object F: TF\n  object G: TStringGrid\n    ColCount = 2\n    FixedCols = 2\n  end\nend",
         "Error reading G.FixedCols: Fixed column count must be less than column count"},
        {"object F: TF\n  object C: TMonthCalendar\n    MultiSelect = True\n  end\nend",
         "Error reading C.MultiSelect: Invalid property value"},
        {"object F: TF\n  object I: TImageList\n    Bitmap = {424D0000}\n  end\nend",
         "Error reading I.Bitmap: Invalid property value"},
        {"object F: TF\n  object M: TPopupMenu\n    object I: TMenuItem\n      ShortCut = 16639\n    end\n  end\nend",
         "Error reading I.ShortCut: Invalid property value"},
        {"object F: TF\n  object B: TToolBar\n    object T: TToolButton\n      Style = tbsFancy\n    end\n  end\nend",
         "Error reading T.Style: Invalid property value"},
        {"object F: TF\n  object P: TPanel\n    Cursor = crSpinning\n  end\nend", "Error reading P.Cursor: Invalid property value"},
        // Events of other classes.
        {"object F: TF\n  object S: TSplitter\n    OnClick = X\n  end\nend", "Error reading S.OnClick: Property OnClick does not exist"},
        {"object F: TF\n  object L: TActionList\n    object A: TAction\n      OnClick = X\n    end\n  end\nend",
         "Error reading A.OnClick: Property OnClick does not exist"},
        // Properties only scripts reach.
        {"object F: TF\n  object G: TDrawGrid\n    Col = 2\n  end\nend", "Error reading G.Col: Property Col does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A new form for each case, so nothing a failed load leaves behind can affect the next
        // one.
        TScriptForm form;
        // Here the whole message must match, unlike the looser comparison in the table of
        // statements above.
        EXPECT_EQ(errorOf([&] { form.LoadFormResource(QString::fromLatin1(c.text), true); }), QString::fromLatin1(c.error));
    }
}
