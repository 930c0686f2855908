// The control classes of script forms: each class of the text form format
// shown with its Qt widget, a form description as Delphi writes it (form
// metrics, fonts, colours, aligned panels, anchored buttons, pages, ranges,
// timers), the events with arguments driven as a user drives them, and the
// properties scripts read and write.
#include "form_test_support.h"
#include "engine/forms/form_controls.h"
#include "engine/forms/script_form.h"
#include "engine/compiler/parser.h"
#include "engine/compiler/script.h"
#include "engine/errors.h"
#include "engine/scripter.h"
#include "engine/values.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QtEndian>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <functional>

namespace {

// Looks a control up by the name the form description gave it, through all nested levels, since
// findChild searches recursively. Both the name and the type W have to match. Otherwise the result
// is null, and most callers dereference it at once, so a misspelt name crashes the test instead of
// failing it.
template<class W>
W* child(const TScriptForm& form, const char* name)
{
    return form.Window()->findChild<W*>(QString::fromLatin1(name));
}

} // namespace

// Loads a minimal form for each row and checks two views of the same control: the Qt object found
// by name in the window, and the component the form lists for it.
TEST(FormControls, EachClassIsShownWithItsWidget)
{
    // holder: the class a control of the class must be placed on.
    const struct {
        // The class name as it stands in the form text. It is also what ClassName() has to return.
        const char* cls;
        // The expected Qt class, compared as an exact name and not by inheritance.
        const char* widget;
        // With nullptr the control is placed straight on the form.
        const char* holder;
    } cases[] = {
        {"TPanel", "QLabel", nullptr},           {"TLabel", "QLabel", nullptr},
        {"TEdit", "QLineEdit", nullptr},         {"TMemo", "QPlainTextEdit", nullptr},
        {"TButton", "QPushButton", nullptr},     {"TCheckBox", "QCheckBox", nullptr},
        {"TComboBox", "QComboBox", nullptr},     {"TListBox", "QListWidget", nullptr},
        {"TGroupBox", "QGroupBox", nullptr},     {"TRadioButton", "QRadioButton", nullptr},
        {"TRadioGroup", "QGroupBox", nullptr},   {"TBitBtn", "QPushButton", nullptr},
        {"TSpeedButton", "QToolButton", nullptr}, {"TStaticText", "QLabel", nullptr},
        {"TCheckListBox", "QListWidget", nullptr}, {"TScrollBar", "QScrollBar", nullptr},
        {"TTrackBar", "QSlider", nullptr},       {"TProgressBar", "QProgressBar", nullptr},
        {"TPageControl", "QTabWidget", nullptr}, {"TBevel", "QFrame", nullptr},
        {"TScrollBox", "QScrollArea", nullptr},  {"TTimer", "QTimer", nullptr},
        {"TRichEdit", "QTextEdit", nullptr},     {"TMaskEdit", "QLineEdit", nullptr},
        {"TSpinEdit", "QSpinBox", nullptr},      {"TDateTimePicker", "QDateTimeEdit", nullptr},
        {"TImage", "QLabel", nullptr},           {"TMainMenu", "QMenuBar", nullptr},
        {"TPopupMenu", "QMenu", nullptr},        {"TMenuItem", "QAction", "TPopupMenu"},
        {"TStringGrid", "QTableWidget", nullptr}, {"TDrawGrid", "QTableWidget", nullptr},
        {"TListView", "QTreeWidget", nullptr},   {"TTreeView", "QTreeWidget", nullptr},
        {"TStatusBar", "QStatusBar", nullptr},   {"TToolBar", "QToolBar", nullptr},
        {"TToolButton", "QToolButton", "TToolBar"}, {"TSplitter", "QFrame", nullptr},
        {"TShape", "QWidget", nullptr},          {"TPaintBox", "QWidget", nullptr},
        {"TUpDown", "QWidget", nullptr},         {"THotKey", "QKeySequenceEdit", nullptr},
        {"TTabControl", "QFrame", nullptr},      {"TMonthCalendar", "QCalendarWidget", nullptr},
        {"TLabeledEdit", "QLineEdit", nullptr},  {"TActionList", "QObject", nullptr},
        {"TAction", "QAction", "TActionList"},   {"TImageList", "QObject", nullptr},
        {"TOpenDialog", "QObject", nullptr},     {"TSaveDialog", "QObject", nullptr},
        {"TColorDialog", "QObject", nullptr},    {"TFontDialog", "QObject", nullptr},
        {"TOpenPictureDialog", "QObject", nullptr}, {"TSavePictureDialog", "QObject", nullptr},
        {"TPrintDialog", "QObject", nullptr},    {"TPrinterSetupDialog", "QObject", nullptr},
        {"TPageSetupDialog", "QObject", nullptr}, {"TFindDialog", "QObject", nullptr},
        {"TReplaceDialog", "QObject", nullptr},  {"TEditCut", "QAction", "TActionList"},
        {"TEditCopy", "QAction", "TActionList"}, {"TEditPaste", "QAction", "TActionList"},
        {"TEditSelectAll", "QAction", "TActionList"}, {"TEditUndo", "QAction", "TActionList"},
        {"TEditDelete", "QAction", "TActionList"}, {"TSearchFind", "QAction", "TActionList"},
        {"TSearchReplace", "QAction", "TActionList"}, {"TSearchFindNext", "QAction", "TActionList"},
        {"TFileOpen", "QAction", "TActionList"}, {"TFileSaveAs", "QAction", "TActionList"},
        {"TFilePrintSetup", "QAction", "TActionList"}, {"TFileExit", "QAction", "TActionList"},
        {"TWindowClose", "QAction", "TActionList"}, {"TFilePageSetup", "QAction", "TActionList"},
        {"TPrintDlg", "QAction", "TActionList"}, {"TColorSelect", "QAction", "TActionList"},
        {"TOpenPicture", "QAction", "TActionList"}, {"TSavePicture", "QAction", "TActionList"},
        {"TListControlCopySelection", "QAction", "TActionList"}, {"TListControlDeleteSelection", "QAction", "TActionList"},
        {"TListControlSelectAll", "QAction", "TActionList"}, {"TListControlClearSelection", "QAction", "TActionList"},
        {"TListControlMoveSelection", "QAction", "TActionList"},
        {"TRichEditBold", "QAction", "TActionList"}, {"TRichEditItalic", "QAction", "TActionList"},
        {"TRichEditUnderline", "QAction", "TActionList"}, {"TRichEditStrikeOut", "QAction", "TActionList"},
        {"TRichEditBullets", "QAction", "TActionList"}, {"TRichEditAlignLeft", "QAction", "TActionList"},
        {"TRichEditAlignRight", "QAction", "TActionList"}, {"TRichEditAlignCenter", "QAction", "TActionList"}, {"TFontEdit", "QAction", "TActionList"}, {"TBrowseURL", "QAction", "TActionList"}, {"TFileRun", "QAction", "TActionList"},
    };
    // Keeps the table and the registered classes in step: a class added to ControlClasses()
    // without a row here fails this line. The extra one stands for TTabSheet, which has no row.
    EXPECT_EQ(std::size(cases) + 1, formcontrols::ControlClasses().size());   // and TTabSheet
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls);
        // A new form for each row, so that the name X is unique and the component count starts
        // from nothing.
        TScriptForm form;
        // The control brings its own "end". For TMenuItem the text becomes F, then H: TPopupMenu,
        // then X: TMenuItem, followed by three "end" lines that close X, H and F in that order.
        const QString control = QStringLiteral("object X: %1\n  end\n").arg(QLatin1String(c.cls));
        form.LoadFormResource(c.holder ? QStringLiteral("object F: TF\n  object H: %1\n  %2  end\nend")
                                             .arg(QLatin1String(c.holder), control)
                                       : QStringLiteral("object F: TF\n  %1end").arg(control),
                              false);
        // Searched as QObject because several rows are not widgets: QTimer, QAction and plain
        // QObject would not be found by a search for QWidget.
        QObject* object = form.Window()->findChild<QObject*>(QStringLiteral("X"));
        ASSERT_NE(object, nullptr);
        // className() names the most derived class that has its own meta-object. A helper subclass
        // without Q_OBJECT therefore still reports its Qt base, while one with Q_OBJECT would fail
        // here.
        EXPECT_STREQ(object->metaObject()->className(), c.widget);
        // The holder is a component as well, so a held control makes two. It has to be an
        // assertion, because the next line indexes the list with the count less one.
        ASSERT_EQ(form.ComponentCount(), c.holder ? 2 : 1);
        // The holder is read before the control inside it, so the control is the last component:
        // index 1 with a holder, index 0 without.
        EXPECT_EQ(form.Components(form.ComponentCount() - 1)->ClassName(), QLatin1String(c.cls));
    }
}

namespace {

// A form description as Delphi writes one.
const char* const kAuditForm = R"(object AuditForm: TAuditForm
  Left = 192
  Top = 107
  BorderIcons = [biSystemMenu, biMinimize]
  Caption = 'Audit'
  ClientHeight = 300
  ClientWidth = 400
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object Header: TPanel
    Left = 0
    Top = 0
    Width = 400
    Height = 41
    Align = alTop
    BevelOuter = bvNone
    Caption = 'Header'
    Color = clNavy
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWhite
    Font.Height = -16
    Font.Name = 'Tahoma'
    Font.Style = [fsBold, fsItalic]
    ParentFont = False
    TabOrder = 0
  end
  object Pages: TPageControl
    Left = 0
    Top = 41
    Width = 400
    Height = 218
    ActivePage = Second
    Align = alClient
    TabOrder = 1
    object First: TTabSheet
      Caption = 'First'
      object Group: TRadioGroup
        Left = 8
        Top = 8
        Width = 185
        Height = 105
        Caption = 'Kind'
        Columns = 2
        ItemIndex = 1
        Items.Strings = (
          'A'
          'B'
          'C')
        TabOrder = 0
      end
      object Name: TEdit
        Left = 8
        Top = 120
        Width = 121
        Height = 21
        Hint = 'The name|Longer help'
        CharCase = ecUpperCase
        MaxLength = 5
        ParentShowHint = False
        ShowHint = True
        TabOrder = 1
        Text = 'abc'
      end
    end
    object Second: TTabSheet
      Caption = 'Second'
      object Track: TTrackBar
        Left = 8
        Top = 8
        Width = 150
        Height = 45
        Max = 20
        Position = 5
        TabOrder = 0
      end
      object Progress: TProgressBar
        Left = 8
        Top = 60
        Width = 150
        Height = 17
        Position = 40
        TabOrder = 1
      end
      object Spin: TSpinEdit
        Left = 8
        Top = 84
        Width = 60
        Height = 22
        MaxValue = 10
        MinValue = 1
        TabOrder = 2
        Value = 3
      end
      object Mask: TMaskEdit
        Left = 8
        Top = 110
        Width = 80
        Height = 21
        EditMask = '!99/99/0000;1;_'
        MaxLength = 10
        TabOrder = 3
      end
      object Picker: TDateTimePicker
        Left = 8
        Top = 136
        Width = 100
        Height = 21
        Date = 45000.000000000000000000
        Time = 0.500000000000000000
        TabOrder = 4
      end
    end
  end
  object Footer: TPanel
    Left = 0
    Top = 259
    Width = 400
    Height = 41
    Align = alBottom
    BevelOuter = bvLowered
    TabOrder = 2
    object Ok: TBitBtn
      Left = 232
      Top = 8
      Width = 75
      Height = 25
      Anchors = [akTop, akRight]
      TabOrder = 1
      Kind = bkOK
    end
    object Cancel: TBitBtn
      Left = 316
      Top = 8
      Width = 75
      Height = 25
      Anchors = [akTop, akRight]
      TabOrder = 0
      Kind = bkCancel
    end
  end
  object Tick: TTimer
    Interval = 50
    Left = 8
    Top = 8
  end
end
)";

} // namespace

// Walks through one large description from window to timer. The steps share the form and build on
// each other: the geometry is checked first at the size written, then after a resize, and the key
// presses come after the page has been switched.
TEST(FormControls, ADescriptionAsDelphiWritesItIsRead)
{
    TScriptForm form;
    form.LoadFormResource(QString::fromLatin1(kAuditForm), false);
    QWidget* window = form.Window();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Audit"));
    // ClientWidth and ClientHeight give the size of the window's inner area. QWidget::size()
    // leaves out the window frame too, so the two compare directly.
    EXPECT_EQ(window->size(), QSize(400, 300));
    // BorderIcons lists biSystemMenu and biMinimize but not biMaximize, so one button hint has to
    // be set and the other absent.
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);

    // Aligned panels fill the edges, the page control the rest.
    auto* header = child<QLabel>(form, "Header");
    auto* footer = child<QLabel>(form, "Footer");
    auto* pages = child<QTabWidget>(form, "Pages");
    auto* ok = child<QPushButton>(form, "Ok");
    EXPECT_EQ(header->geometry(), QRect(0, 0, 400, 41));
    EXPECT_EQ(footer->geometry(), QRect(0, 259, 400, 41));
    // The page control gets what the two panels leave: it starts at 41 and is 300 - 41 - 41 = 218
    // high.
    EXPECT_EQ(pages->geometry(), QRect(0, 41, 400, 218));
    // Relative to the footer, not the window. The right side is at 232 + 75 = 307, which leaves 93
    // pixels to the footer's right edge; that distance has to survive the resize below.
    EXPECT_EQ(ok->geometry(), QRect(232, 8, 75, 25));
    // The window grows: the panels follow, the anchored buttons keep their
    // distance to the right edge.
    form.Show();
    // Both directions grow by 100, so a control that follows only the width or only the height
    // shows up in the checks below.
    window->resize(500, 400);
    // The new layout may come only once events are processed, so wait for one visible effect of it
    // before comparing exact rectangles.
    EXPECT_TRUE(waitFor([&] { return header->width() == 500; }));
    EXPECT_EQ(header->geometry(), QRect(0, 0, 500, 41));
    // The footer keeps its height and moves down with the bottom edge: 400 - 41 = 359. The pages
    // between the panels grow to 400 - 82 = 318.
    EXPECT_EQ(footer->geometry(), QRect(0, 359, 500, 41));
    EXPECT_EQ(pages->geometry(), QRect(0, 41, 500, 318));
    // The 93 pixels to the right edge are kept: 500 - 93 - 75 = 332. Top and size stay, as akTop
    // is set and neither akLeft nor akBottom is.
    EXPECT_EQ(ok->geometry(), QRect(332, 8, 75, 25));

    // Fonts and colours.
    EXPECT_TRUE(header->font().bold());
    EXPECT_TRUE(header->font().italic());
    // A negative Font.Height is the height of the characters in pixels, so -16 becomes a pixel
    // size of 16.
    EXPECT_EQ(header->font().pixelSize(), 16);
    EXPECT_EQ(header->palette().color(QPalette::Window), QColor(0, 0, 128));
    EXPECT_EQ(header->palette().color(QPalette::WindowText), QColor(255, 255, 255));
    // QFont::family() returns the family that was asked for, not the one the system found, so this
    // holds on machines without Tahoma as well.
    EXPECT_EQ(window->font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(header->frameStyle(), int(QFrame::NoFrame));
    // BevelOuter picks the frame: bvNone on the header gives no frame at all, bvLowered on the
    // footer a sunken panel.
    EXPECT_EQ(footer->frameStyle(), int(QFrame::Panel | QFrame::Sunken));

    // Pages, the radio group, the edit.
    EXPECT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->tabText(0), QStringLiteral("First"));
    // ActivePage names a page whose object comes later in the text, so the name can be resolved
    // only after the pages have been read. Applying it at once would find no such page.
    EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("Second"));
    auto* group = child<QGroupBox>(form, "Group");
    // findChildren returns direct children in the order they were added, so index 1 here is the
    // second entry of Items.Strings.
    const QList<QRadioButton*> radios = group->findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), 3);
    EXPECT_EQ(group->title(), QStringLiteral("Kind"));
    // ItemIndex counts from zero and is written before Items.Strings. The value 1 has to be kept
    // until the buttons exist, and then it checks 'B'.
    EXPECT_TRUE(radios[1]->isChecked());
    EXPECT_EQ(radios[1]->text(), QStringLiteral("B"));
    auto* name = child<QLineEdit>(form, "Name");
    // CharCase = ecUpperCase applies to text from the description too, not only to typed keys:
    // 'abc' is shown as 'ABC'.
    EXPECT_EQ(name->text(), QStringLiteral("ABC"));
    EXPECT_EQ(name->maxLength(), 5);
    // A hint may hold a short and a long part divided by a bar. Only the part before the bar
    // belongs in the tool tip.
    EXPECT_EQ(name->toolTip(), QStringLiteral("The name"));

    // Ranges, the mask, the date.
    EXPECT_EQ(child<QSlider>(form, "Track")->maximum(), 20);
    EXPECT_EQ(child<QSlider>(form, "Track")->value(), 5);
    EXPECT_EQ(child<QProgressBar>(form, "Progress")->value(), 40);
    auto* spin = child<QSpinBox>(form, "Spin");
    EXPECT_EQ(spin->value(), 3);
    EXPECT_EQ(spin->minimum(), 1);
    EXPECT_EQ(spin->maximum(), 10);
    // The digit signs swap their meaning between the two mask languages. In Delphi 9 is an
    // optional digit and 0 a required one; in Qt it is the other way round. So 99/99/0000 turns
    // into 00/00/9999. The leading "!" and the middle field "1" have no place in the Qt mask,
    // while the blank character "_" is carried over.
    EXPECT_EQ(child<QLineEdit>(form, "Mask")->inputMask(), QStringLiteral("00/00/9999;_"));
    // Delphi counts days from 30 December 1899, which makes 45000 the 15th of March 2023. The
    // fraction 0.5 is half a day, hence 12:00. Date and Time are separate properties that together
    // fill one widget value.
    EXPECT_EQ(child<QDateTimeEdit>(form, "Picker")->dateTime(), QDateTime(QDate(2023, 3, 15), QTime(12, 0)));

    // Buttons of a kind: caption, modal result, default and cancel.
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_EQ(ok->property(formcontrols::ModalResultProperty).toInt(), 1);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(child<QPushButton>(form, "Cancel")->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(child<QPushButton>(form, "Cancel")->property(formcontrols::ModalResultProperty).toInt(), 2);
    // The focus order follows TabOrder: Cancel (0) before Ok (1).
    EXPECT_EQ(child<QPushButton>(form, "Cancel")->nextInFocusChain(), ok);
    // Escape clicks the cancel button, Enter the default one, as in a dialog.
    window->activateWindow();
    // Keyboard focus works only in the active window, and a window system may be slow to activate
    // one or may not do so at all. Setting it here keeps the key presses below from depending on
    // that.
    QApplication::setActiveWindow(window);
    // Name sits on the first page while Second is the active one. A widget on a hidden page does
    // not take the focus, so the page has to be changed before setFocus().
    pages->setCurrentIndex(0);
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_EQ(form.ModalResult(), 2);
    QTest::keyClick(name, Qt::Key_Return);
    // The form still takes keys after the first result, and the second one replaces it: 2 from
    // Cancel, then 1 from Ok.
    EXPECT_EQ(form.ModalResult(), 1);

    // The timer: it runs in forms that scripts create (their events bound).
    auto* tick = form.Window()->findChild<QTimer*>(QStringLiteral("Tick"));
    ASSERT_NE(tick, nullptr);
    EXPECT_EQ(tick->interval(), 50);
    EXPECT_FALSE(tick->isActive());
    // Nested controls count as well: three for the header, pages and footer, two pages, seven
    // controls on the pages, two buttons and the timer. The three radio buttons inside Group are
    // widgets only and are not components.
    EXPECT_EQ(form.ComponentCount(), 15);
}

// Builds both binary layouts in memory from one small image, writes them as hexadecimal digits
// into the description and checks that pictures come out of them.
TEST(FormControls, PicturesAndGlyphsAreReadFromTheirData)
{
    // Width and height differ so that a reader that swaps them is noticed.
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QByteArray bmp;
    QBuffer bmpBuffer(&bmp);
    bmpBuffer.open(QIODevice::WriteOnly);
    image.save(&bmpBuffer, "BMP");
    // A picture: the graphic class's name, then its data; a glyph: the
    // bitmap's size, then the bitmap file.
    QByteArray picture = QByteArray(1, char(9)) + "TPngImage" + png;
    // The glyph starts with the length of the bitmap file as four bytes, lowest first: a file of
    // 134 bytes would start with 86 00 00 00. The picture above starts instead with one length
    // byte, 9, for the nine letters of TPngImage.
    QByteArray size(4, 0);
    qToLittleEndian<qint32>(qint32(bmp.size()), size.data());
    const QByteArray glyph = size + bmp;
    TScriptForm form;
    // The picture data is split after 20 bytes, so the digits run over two lines and the reader
    // has to join them. The break falls inside the PNG data, since the class name and its length
    // byte take up only ten bytes.
    form.LoadFormResource(QStringLiteral("object F: TF\n  object I: TImage\n    Stretch = True\n    Picture.Data = {\n      %1\n"
                                         "      %2}\n  end\n  object B: TBitBtn\n    Glyph.Data = {%3}\n  end\nend")
                              .arg(QString::fromLatin1(picture.left(20).toHex()), QString::fromLatin1(picture.mid(20).toHex()),
                                   QString::fromLatin1(glyph.toHex())),
                          false);
    auto* label = child<QLabel>(form, "I");
    // The pixmap keeps its own 6 by 4 pixels. Stretch = True is left to the label, which scales
    // when it paints, as the next check shows.
    EXPECT_EQ(label->pixmap().size(), QSize(6, 4));
    EXPECT_TRUE(label->hasScaledContents());
    EXPECT_FALSE(child<QPushButton>(form, "B")->icon().isNull());
}

// Compares whole messages, so each case fixes both the kind of error and the control and property
// it names. Scripts' authors see these texts, and a change of wording has to be made here too.
TEST(FormControls, WhatCannotBeReadIsAnErrorNamingIt)
{
    const struct {
        // A complete description with a single fault, so that no other error can be raised first.
        const char* text;
        const char* error;
    } cases[] = {
        // Classes the layer does not read.
        {"object F: TF\n  object M: TDBGrid\n  end\nend", "Class TDBGrid not found"},
        {"object F: TF\n  object O: TOleContainer\n  end\nend", "Class TOleContainer not found"},
        // Standard actions on datasets and help, which this system has none of.
        {"object F: TF\n  object L: TActionList\n    object D: TDataSetFirst\n    end\n  end\nend", "Class TDataSetFirst not found"},
        {"object F: TF\n  object L: TActionList\n    object H: THelpContents\n    end\n  end\nend", "Class THelpContents not found"},
        // Values a property does not take.
        {"object F: TF\n  object P: TPanel\n    Align = alSideways\n  end\nend", "Error reading P.Align: Invalid property value"},
        {"object F: TF\n  FormStyle = fsMDIChild\nend", "Error reading F.FormStyle: Invalid property value"},
        {"object F: TF\n  object C: TComboBox\n    Style = lbOwnerDrawFixed\n  end\nend", "Error reading C.Style: Invalid property value"},
        // Only list boxes are virtual, not check lists.
        {"object F: TF\n  object L: TCheckListBox\n    Style = lbVirtual\n  end\nend", "Error reading L.Style: Invalid property value"},
        {"object F: TF\n  object P: TPanel\n    Color = 123456789012\n  end\nend", "Error reading P.Color: Invalid property value"},
        {"object F: TF\n  object B: TBitBtn\n    Glyph.Data = {0102}\n  end\nend", "Error reading B.Glyph.Data: Invalid property value"},
        {"object F: TF\n  object P: TPanel\n    Font.Size = 0\n  end\nend", "Error reading P.Font.Size: Invalid property value"},
        {"object F: TF\n  object D: TDateTimePicker\n    Date = 1E300\n  end\nend", "Error reading D.Date: Invalid property value"},
        // Pages go on page controls, and only pages.
        {"object F: TF\n  object S: TTabSheet\n  end\nend", "A TTabSheet can be placed only on a TPageControl (S)"},
        {"object F: TF\n  object P: TPageControl\n    object B: TButton\n    end\n  end\nend",
         "Only TTabSheet pages can be placed on a TPageControl (B)"},
        // A collection the class does not have; an event of another class.
        {"object F: TF\n  object B: TButton\n    Items = <\n      item\n        Caption = 'x'\n      end>\n  end\nend",
         "Error reading B.Items: Property Items does not exist"},
        {"object F: TF\n  object T: TTimer\n    OnClick = X\n  end\nend", "Error reading T.OnClick: Property OnClick does not exist"},
        {"object F: TF\n  object T: TTimer\n    Width = 5\n  end\nend", "Error reading T.Width: Property Width does not exist"},
        // Malformed binary data.
        {"object F: TF\n  object I: TImage\n    Picture.Data = {0A1}\n  end\nend",
         "Form description line 3: odd number of hexadecimal digits"},
        {"object F: TF\n  object I: TImage\n    Picture.Data = {0A1G}\n  end\nend",
         "Form description line 3: hexadecimal digit expected"},
    };
    // Each faulty text gets a form of its own, so nothing left from a load that broke off can
    // affect the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TScriptForm form;
        EXPECT_EQ(errorOf([&] { form.LoadFormResource(QString::fromLatin1(c.text), true); }), QString::fromLatin1(c.error));
    }
}

namespace {

// The form for the event tests. Each On... name has to match a procedure in kEventScript.
// KeyPreview lets FormKeyDown see keys before the edit does, and Tick starts disabled so that it
// cannot overwrite the log until a handler enables it.
const char* const kEventForm = R"(object EventForm: TEventForm
  Caption = 'Events'
  ClientWidth = 300
  ClientHeight = 200
  KeyPreview = True
  OnCloseQuery = FormCloseQuery
  OnClose = FormClose
  OnKeyDown = FormKeyDown
  object Edit1: TEdit
    Left = 8
    Top = 8
    OnKeyPress = Edit1KeyPress
  end
  object Allow: TCheckBox
    Left = 8
    Top = 40
    Caption = 'Allow closing'
  end
  object Track: TTrackBar
    Left = 8
    Top = 70
    OnChange = TrackChange
  end
  object Area: TPanel
    Left = 150
    Top = 8
    Width = 100
    Height = 50
    OnMouseDown = AreaMouseDown
  end
  object Log: TLabel
    Left = 8
    Top = 150
    Width = 280
  end
  object Checks: TCheckListBox
    Left = 150
    Top = 70
    Width = 100
    Height = 60
    Items.Strings = ('one' 'two')
    OnClickCheck = ChecksClickCheck
  end
  object Tick: TTimer
    Enabled = False
    Interval = 10
    OnTimer = TickTimer
  end
end
)";

// The handlers of kEventForm. Most leave a trace in the Log label, which is how the tests learn
// that they ran and with which arguments; TrackChange uses the form's caption. Var parameters
// carry the answer back: an empty Key drops the character, Key = 0 takes the key press (113 is the
// virtual key code of F2), CanClose = False keeps the window open. The file name in the first line
// has to be the one given to addFormUnit.
const char* const kEventScript = R"({$FORM TEventForm, events.sfm}
procedure Edit1KeyPress(Sender; var Key);
begin
  if Key = 'x' then
    Key := ''
  else if Key = 'a' then
    Key := 'b';
end;
procedure FormKeyDown(Sender; var Key; Shift);
begin
  if Key = 113 then
  begin
    Log.Caption := Sender.Caption;
    Log.Hint := Shift;
    Key := 0;
    Tick.Enabled := True;
  end;
end;
procedure FormCloseQuery(Sender; var CanClose);
begin
  CanClose := Allow.Checked;
end;
procedure FormClose(Sender; var Action);
begin
  Log.Caption := 'closed';
  Action := caHide;
end;
procedure TrackChange(Sender);
begin
  Caption := Track.Position;
end;
procedure AreaMouseDown(Sender; Button; Shift; X; Y);
begin
  Log.Caption := Button * 10000 + X * 100 + Y;
end;
procedure ChecksClickCheck(Sender);
begin
  Log.Caption := 'checked';
end;
procedure TickTimer(Sender);
begin
  Tick.Enabled := False;
  Log.Caption := 'ticked';
end;
begin
end
)";

// Runs a script that creates the event form and hands the living form to the tests. The directory
// is declared before the scripter, so it is removed only after the scripter is gone.
struct EventForms : ::testing::Test {
    QTemporaryDir dir;
    TatScripter scripter;
    // Owned by the fixture: the script creates the form with a nil owner, and TearDown deletes it
    // while the scripter still exists, since the form's handlers are script procedures.
    TScriptForm* form = nullptr;

    void SetUp() override
    {
        // Set before the script creates the form, because the tests depend on the handlers named
        // in the description being bound.
        scripter.SetLoadFormEvents(true);
        addFormUnit(scripter, dir, "events.sfm", kEventForm, "EventUnit", kEventScript);
        // "EventUnit" here has to be the unit name passed to addFormUnit. The form comes back
        // through Result, the only way the C++ side gets hold of it.
        scripter.SetSourceCode(StringsFromText(QStringLiteral(
            "uses EventUnit;\nvar f;\nbegin\n  f := TEventForm.Create(nil);\n  f.Show;\n  Result := f;\nend\n")));
        form = dynamic_cast<TScriptForm*>(VariantToObject(scripter.Execute()));
        // A cast to the wrong type gives null as well. A fatal failure in SetUp skips the test
        // body, so the tests may use the form without checking it.
        ASSERT_NE(form, nullptr);
        form->Window()->activateWindow();
        QApplication::setActiveWindow(form->Window());
    }
    // Runs even if SetUp failed; deleting a null form then does nothing.
    void TearDown() override { delete form; }
    QString log() const { return child<QLabel>(*form, "Log")->text(); }
};

} // namespace

// Checks OnKeyPress on the edit, then OnKeyDown on the form, which previews keys meant for the
// edit.
TEST_F(EventForms, KeyEventsGoThroughTheFormFirstAndMayChangeOrSwallowTheKey)
{
    auto* edit = child<QLineEdit>(*form, "Edit1");
    edit->setFocus();
    // Three keys for the three paths in Edit1KeyPress: x is emptied and dropped, a is replaced by
    // b, y passes unchanged. That leaves "by".
    QTest::keyClicks(edit, QStringLiteral("xay"));
    EXPECT_EQ(edit->text(), QStringLiteral("by"));
    // The form previews keys: F2 with Shift in the edit reaches its
    // handler, which takes the key and starts the timer.
    QTest::keyClick(edit, Qt::Key_F2, Qt::ShiftModifier);
    // The handler writes Sender.Caption, so "Events" shows that Sender is the form and not the
    // edit that had the focus. This has to be read before any waiting, as TickTimer writes over
    // the label.
    EXPECT_EQ(log(), QStringLiteral("Events"));
    // The handler stored Shift in Log.Hint, and the hint is read back from the widget's dynamic
    // property. The set arrives as a number with one bit for each member, so Shift alone is 1.
    EXPECT_EQ(child<QLabel>(*form, "Log")->property("vornHint").toString(), QStringLiteral("1"));   // ssShift
    EXPECT_TRUE(waitFor([&] { return log() == QStringLiteral("ticked"); }));
}

// FormCloseQuery answers with the state of the Allow box, so the same call to close() is refused
// first and accepted once the box is checked.
TEST_F(EventForms, ClosingAsksTheFormFirst)
{
    QWidget* window = form->Window();
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    // An empty log shows that OnClose did not run after the refusal.
    EXPECT_EQ(log(), QString());
    QTest::mouseClick(child<QCheckBox>(*form, "Allow"), Qt::LeftButton);
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    // caHide only hides the window. The form and its label still exist, so the log can be read
    // after closing.
    EXPECT_EQ(log(), QStringLiteral("closed"));
}

TEST_F(EventForms, MouseChangeAndCheckEventsPassTheirArguments)
{
    // AreaMouseDown packs its arguments into one number: 1 * 10000 + 5 * 100 + 7 = 10507. The
    // position is relative to the panel, and both coordinates have to stay below 100 for the
    // digits to remain apart.
    QTest::mouseClick(child<QLabel>(*form, "Area"), Qt::RightButton, Qt::NoModifier, QPoint(5, 7));
    EXPECT_EQ(log(), QStringLiteral("10507"));   // mbRight, X 5, Y 7
    auto* track = child<QSlider>(*form, "Track");
    track->setFocus();
    // The track bar starts at 0 and the right arrow moves it by a single step. The handler then
    // assigns the number to the form's Caption, where it becomes the text "1".
    QTest::keyClick(track, Qt::Key_Right);
    EXPECT_EQ(form->Window()->windowTitle(), QStringLiteral("1"));
    auto* checks = child<QListWidget>(*form, "Checks");
    // Changed from code rather than by a click; the change of the check state alone has to raise
    // OnClickCheck. The log still held the mouse result, so the new text can come only from this
    // handler.
    checks->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(log(), QStringLiteral("checked"));
}

// Scripts read and write the properties of the controls, with the names of
// their values as constants.
TEST_F(EventForms, ScriptsReachTheControlsProperties)
{
    // The cases run in order on one form and leave their changes behind. The switch to alNone
    // undoes the alClient before it, and the hint and the last colour are checked again after the
    // loop.
    const struct {
        // Assigns a property and reads it back through Result, so both directions are covered.
        const char* statement;
        // The result as text. Values of enumerations come back as their ordinal numbers, such as 4
        // for poScreenCenter. clRed is 255 because a Delphi colour keeps red in the lowest byte.
        // The 300 is the client width of the form, which alClient makes the panel fill.
        const char* result;
    } cases[] = {
        {"f.Track.Max := 50; Result := f.Track.Max", "50"},
        {"f.Area.Align := alClient; Result := f.Area.Width", "300"},
        {"f.Area.Align := alNone; f.Area.Width := 40; Result := f.Area.Align", "0"},
        {"f.Area.Color := clRed; Result := f.Area.Color", "255"},
        {"f.Area.Color := clBtnFace; Result := f.Area.Color = clBtnFace", "True"},
        {"f.Checks.ItemIndex := 1; Result := f.Checks.ItemIndex", "1"},
        {"f.Edit1.ReadOnly := True; Result := f.Edit1.ReadOnly", "True"},
        {"f.Edit1.Hint := 'Type here'; f.Edit1.ShowHint := True; Result := f.Edit1.Hint", "Type here"},
        {"f.Tick.Interval := 250; Result := f.Tick.Interval", "250"},
        {"f.Position := poScreenCenter; Result := f.Position", "4"},
        {"f.Allow.State := cbGrayed; Result := f.Allow.State", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        scripter.SetSourceCode(StringsFromText(QStringLiteral("var f;\nbegin\n  f := Form;\n  %1;\nend\n")
                                                   .arg(QLatin1String(c.statement))));
        // The script's "Form" is this object, so it has to be registered before Execute(). The
        // script after the loop relies on the same registration.
        scripter.AddObject(QStringLiteral("Form"), form);
        EXPECT_EQ(VariantToString(scripter.Execute()), QString::fromLatin1(c.result));
    }
    // The cases above read the hint through the script. Here the widget itself is asked, which
    // shows that the value reached Qt.
    EXPECT_EQ(child<QLineEdit>(*form, "Edit1")->toolTip(), QStringLiteral("Type here"));
    // clBtnFace is a system colour without fixed components. It has to follow the application's
    // palette, so the expected value is taken from there and not written as numbers.
    EXPECT_EQ(child<QLabel>(*form, "Area")->palette().color(QPalette::Window),
              QApplication::palette().color(QPalette::Button));
    // A value a property does not take is a run-time error.
    scripter.SetSourceCode(StringsFromText(QStringLiteral("var f;\nbegin\n  f := Form;\n  f.Area.Align := 17;\nend\n")));
    // 17 lies beyond the last alignment value. Only part of the message is compared, since a
    // run-time error may carry more text around it.
    const QString error = errorOf([&] { scripter.Execute(); });
    EXPECT_TRUE(error.contains(QStringLiteral("Invalid property value"))) << error.toStdString();
}

namespace {

// Properties Delphi writes for the common controls besides their own
// values: glyph strips, speed-button groups, text hints, panel borders and
// captions, list selection, the form's icon, page images.
const char* const kCommonForm = R"(object CommonForm: TCommonForm
  Caption = 'Common'
  ClientHeight = 240
  ClientWidth = 320
  Icon.Data = {%1}
  object Left1: TSpeedButton
    Left = 8
    Top = 8
    Width = 40
    Height = 22
    AllowAllUp = True
    GroupIndex = 1
    Down = True
    Caption = 'L'
  end
  object Right1: TSpeedButton
    Left = 48
    Top = 8
    Width = 40
    Height = 22
    AllowAllUp = True
    GroupIndex = 1
    Caption = 'R'
  end
  object Only: TSpeedButton
    Left = 96
    Top = 8
    Width = 40
    Height = 22
    GroupIndex = 2
    Down = True
    Caption = 'O'
  end
  object Ok: TBitBtn
    Left = 150
    Top = 8
    Width = 75
    Height = 25
    Caption = 'Go'
    Default = True
    Glyph.Data = {%2}
    NumGlyphs = 2
    TabOrder = 0
  end
  object Number: TEdit
    Left = 8
    Top = 40
    Width = 100
    Height = 21
    NumbersOnly = True
    TabOrder = 1
    TextHint = 'How many?'
  end
  object Notes: TMemo
    Left = 8
    Top = 70
    Width = 150
    Height = 60
    TabOrder = 2
    WantReturns = False
  end
  object Frame: TPanel
    Left = 170
    Top = 70
    Width = 140
    Height = 80
    BorderWidth = 6
    Caption = 'Hidden'
    ShowCaption = False
    TabOrder = 3
    object Inner: TPanel
      Left = 6
      Top = 6
      Width = 128
      Height = 30
      Align = alTop
      TabOrder = 0
    end
  end
  object Many: TListBox
    Left = 8
    Top = 140
    Width = 150
    Height = 60
    ItemHeight = 13
    Items.Strings = (
      'a'
      'b')
    MultiSelect = True
    TabOrder = 4
  end
end
)";

} // namespace

// Loads kCommonForm with an icon and a glyph strip made here, then checks the properties mostly by
// using the controls: clicks on the speed buttons, keys in the edit and the memo.
TEST(FormControls, TheCommonPropertiesDelphiWritesAreRead)
{
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::green);
    // Two glyphs side by side: the button shows the first (red).
    QImage glyphs(32, 16, QImage::Format_RGB32);
    // The strip is blue first, then its left 16 columns turn red, so the colour tells which of the
    // two glyphs is shown.
    glyphs.fill(Qt::blue);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            glyphs.setPixelColor(x, y, Qt::red);
    const QByteArray bmp = imageFile(glyphs, "BMP");
    QByteArray size(4, 0);
    qToLittleEndian<qint32>(qint32(bmp.size()), size.data());
    TScriptForm form;
    // %1 in the description takes the icon file as it is, %2 the bitmap with its four length bytes
    // in front.
    form.LoadFormResource(QString::fromLatin1(kCommonForm)
                              .arg(QString::fromLatin1(imageFile(icon, "ICO").toHex()), QString::fromLatin1((size + bmp).toHex())),
                          false);
    form.Show();
    QWidget* window = form.Window();
    EXPECT_FALSE(window->windowIcon().isNull());
    // The pixel in the middle is checked as well, because an icon that is not null could still
    // hold the wrong picture.
    EXPECT_EQ(window->windowIcon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::green));

    auto* ok = child<QPushButton>(form, "Ok");
    const QImage shown = ok->icon().pixmap(16, 16).toImage();
    // Column 15 is the last one of the first glyph. If the whole strip of 32 columns were squeezed
    // into 16, this pixel would come from the blue half. NumGlyphs follows Glyph.Data in the text,
    // so the strip can be cut only when both are known.
    EXPECT_EQ(shown.pixelColor(15, 8), QColor(Qt::red));

    // Speed buttons of a group: one down at a time; with AllowAllUp none.
    auto* left = child<QToolButton>(form, "Left1");
    auto* right = child<QToolButton>(form, "Right1");
    auto* only = child<QToolButton>(form, "Only");
    EXPECT_TRUE(left->isChecked());
    // Left1 and Right1 share GroupIndex 1, so pressing one has to release the other.
    QTest::mouseClick(right, Qt::LeftButton);
    EXPECT_TRUE(right->isChecked());
    EXPECT_FALSE(left->isChecked());
    // A second click on the button that is down releases it, which AllowAllUp permits for this
    // group.
    QTest::mouseClick(right, Qt::LeftButton);
    EXPECT_FALSE(right->isChecked());
    // Only is already down, and its group lacks AllowAllUp, so the click has to leave it down.
    QTest::mouseClick(only, Qt::LeftButton);
    EXPECT_TRUE(only->isChecked());

    // The hint in the empty edit, which takes digits only.
    auto* number = child<QLineEdit>(form, "Number");
    EXPECT_EQ(number->placeholderText(), QStringLiteral("How many?"));
    // The letter is refused and the digits around it stay, which leaves "42".
    QTest::keyClicks(number, QStringLiteral("4x2"));
    EXPECT_EQ(number->text(), QStringLiteral("42"));

    // A memo that does not want returns: Enter clicks the default button.
    window->activateWindow();
    QApplication::setActiveWindow(window);
    auto* notes = child<QPlainTextEdit>(form, "Notes");
    notes->setFocus();
    QTest::keyClicks(notes, QStringLiteral("ab"));
    // The spy is set up just before the key press, so the count of 1 covers that press alone.
    QSignalSpy clicked(ok, &QPushButton::clicked);
    QTest::keyClick(notes, Qt::Key_Return);
    EXPECT_EQ(clicked.count(), 1);
    // Enter went to the button and must not add a line to the memo as well.
    EXPECT_EQ(notes->toPlainText(), QStringLiteral("ab"));

    // A panel's border keeps aligned controls in; its caption is kept, not
    // shown.
    EXPECT_EQ(child<QWidget>(form, "Inner")->geometry(), QRect(6, 6, 128, 30));
    EXPECT_EQ(child<QLabel>(form, "Frame")->text(), QString());
    // Several items with Shift and Ctrl.
    EXPECT_EQ(child<QListWidget>(form, "Many")->selectionMode(), QAbstractItemView::ExtendedSelection);
}
