// The print, printer setup and page setup dialogs of script forms answered
// as a user answers them, and the find and replace dialogs: non-modal
// windows built from widgets that tell the script what to look for.
#include "form_test_support.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest/QTest>

namespace {

const char* const kDialogForm = R"(object DialogForm: TDialogForm
  Left = 0
  Top = 0
  Caption = 'Dialogs'
  ClientHeight = 240
  ClientWidth = 360
  object Log: TLabel
    Left = 8
    Top = 8
    Width = 300
    Height = 13
  end
  object Printer: TPrintDialog
    Copies = 2
    FromPage = 2
    MinPage = 1
    MaxPage = 9
    Options = [poPageNums, poSelection]
    ToPage = 3
    OnClose = PrinterClose
    OnShow = PrinterShow
    Left = 8
    Top = 200
  end
  object Setup: TPrinterSetupDialog
    Left = 40
    Top = 200
  end
  object Pages: TPageSetupDialog
    MinMarginLeft = 0
    MinMarginTop = 0
    MinMarginRight = 0
    MinMarginBottom = 0
    MarginLeft = 2500
    MarginTop = 2000
    MarginRight = 2500
    MarginBottom = 2000
    Options = [psoDefaultMinMargins, psoMargins]
    PageWidth = 21000
    PageHeight = 29700
    Units = pmMillimeters
    Left = 72
    Top = 200
  end
  object Finder: TFindDialog
    FindText = 'audit'
    Options = [frDown, frHideWholeWord, frDisableMatchCase]
    OnClose = FinderClose
    OnFind = FinderFind
    OnShow = FinderShow
    Left = 104
    Top = 200
  end
  object Replacer: TReplaceDialog
    Options = [frDown, frWholeWord]
    OnFind = ReplacerFind
    OnReplace = ReplacerReplace
    Left = 136
    Top = 200
  end
end
)";

const char* const kDialogScript = R"({$FORM TDialogForm, form.sfm}
procedure PrinterShow(Sender);
begin
  Log.Caption := 'show';
end;
procedure PrinterClose(Sender);
begin
  Log.Caption := Log.Caption + ' close';
end;
procedure FinderShow(Sender);
begin
  Log.Caption := 'show;';
end;
procedure FinderFind(Sender);
begin
  Log.Caption := Log.Caption + 'find:' + Finder.FindText + ';';
end;
procedure FinderClose(Sender);
begin
  Log.Caption := Log.Caption + 'close;';
end;
procedure ReplacerFind(Sender);
begin
  Log.Caption := Log.Caption + 'next:' + Replacer.FindText + ';';
end;
procedure ReplacerReplace(Sender);
begin
  Log.Caption := Log.Caption + 'replace:' + Replacer.FindText + '>' + Replacer.ReplaceText + ';';
end;
begin
end
)";

struct DialogForms : ScriptedForm {
    void SetUp() override { open("TDialogForm", kDialogForm, kDialogScript); }
};

// Types text over the whole value of a dialog's spin box.
void type(QWidget* dialog, const char* name, const char* text)
{
    auto* box = dialog->findChild<QAbstractSpinBox*>(QString::fromLatin1(name));
    ASSERT_NE(box, nullptr) << name;
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QString::fromLatin1(text));
    QTest::keyClick(box, Qt::Key_Tab);
}

} // namespace

TEST_F(DialogForms, PrintDialogsShowTheSettingsAndKeepWhatTheUserChose)
{
    // The print dialog opens on the component's pages and copies; the user
    // asks for pages 4 to 6 in three copies.
    int shownCopies = 0, shownFrom = 0, shownMax = 0;
    answer<QPrintDialog>([&](QPrintDialog* d) {
        shownCopies = d->printer()->copyCount();
        shownFrom = d->printer()->fromPage();
        shownMax = d->maxPage();
        auto* range = d->findChild<QRadioButton*>(QStringLiteral("printRange"));
        QTest::mouseClick(range, Qt::LeftButton, {}, QPoint(6, range->height() / 2));
        type(d, "to", "6");
        type(d, "from", "4");
        type(d, "copies", "3");
        d->accept();
    });
    EXPECT_EQ(run(QStringLiteral("Result := f.Printer.Execute")), QStringLiteral("True"));
    EXPECT_EQ(shownCopies, 2);
    EXPECT_EQ(shownFrom, 2);
    EXPECT_EQ(shownMax, 9);
    EXPECT_EQ(run(QStringLiteral("Result := f.Printer.Copies")), QStringLiteral("3"));
    EXPECT_EQ(run(QStringLiteral("Result := f.Printer.FromPage")), QStringLiteral("4"));
    EXPECT_EQ(run(QStringLiteral("Result := f.Printer.ToPage")), QStringLiteral("6"));
    EXPECT_EQ(run(QStringLiteral("Result := f.Printer.PrintRange = prPageNums")), QStringLiteral("True"));
    EXPECT_EQ(child<QLabel>("Log")->text(), QStringLiteral("show close"));

    // Cancelled: False, and the choice stays.
    answer<QPrintDialog>([](QPrintDialog* d) {
        d->findChild<QSpinBox*>(QStringLiteral("copies"))->setValue(7);
        d->reject();
    });
    EXPECT_EQ(run(QStringLiteral("Result := f.Printer.Execute")), QStringLiteral("False"));
    EXPECT_EQ(run(QStringLiteral("Result := f.Printer.Copies")), QStringLiteral("3"));

    // The printer setup dialog chooses the printer, without pages.
    bool pageRange = true;
    answer<QPrintDialog>([&](QPrintDialog* d) {
        pageRange = d->testOption(QAbstractPrintDialog::PrintPageRange);
        d->accept();
    });
    EXPECT_EQ(run(QStringLiteral("Result := f.Setup.Execute")), QStringLiteral("True"));
    EXPECT_FALSE(pageRange);

    // The page setup dialog starts from the margins given (hundredths of a
    // millimetre) and gives back the page's size and margins.
    QMarginsF margins;
    answer<QPageSetupDialog>([&](QPageSetupDialog* d) {
        margins = d->printer()->pageLayout().margins(QPageLayout::Millimeter);
        auto* units = d->findChild<QComboBox*>(QStringLiteral("unitCombo"));
        units->setCurrentIndex(units->findData(QVariant::fromValue(QPageLayout::Millimeter)));
        // On its mark: the button's text is narrower than the button.
        auto* landscape = d->findChild<QRadioButton*>(QStringLiteral("landscape"));
        QTest::mouseClick(landscape, Qt::LeftButton, {}, QPoint(6, landscape->height() / 2));
        type(d, "leftMargin", "30");
        d->accept();
    });
    EXPECT_EQ(run(QStringLiteral("Result := f.Pages.Execute")), QStringLiteral("True"));
    EXPECT_EQ(margins, QMarginsF(25, 20, 25, 20));
    EXPECT_EQ(run(QStringLiteral("Result := f.Pages.MarginLeft")), QStringLiteral("3000"));
    EXPECT_EQ(run(QStringLiteral("Result := f.Pages.MarginTop")), QStringLiteral("2000"));
    const int width = run(QStringLiteral("Result := f.Pages.PageWidth")).toInt();
    const int height = run(QStringLiteral("Result := f.Pages.PageHeight")).toInt();
    EXPECT_GT(width, height);
    EXPECT_GT(height, 10000);
}

namespace {

} // namespace

TEST_F(DialogForms, FindAndReplaceDialogsStayOpenAndTellTheScriptWhatToLookFor)
{
    // Execute shows the window without waiting; it holds the text and
    // options the component has (whole word hidden, case disabled here).
    EXPECT_EQ(run(QStringLiteral("Result := f.Finder.Execute")), QStringLiteral("True"));
    QWidget* find = windowTitled("Find");
    ASSERT_NE(find, nullptr);
    EXPECT_FALSE(find->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    auto* text = find->findChild<QLineEdit*>(QStringLiteral("findText"));
    auto* next = find->findChild<QPushButton*>(QStringLiteral("findNext"));
    auto* matchCase = find->findChild<QCheckBox*>(QStringLiteral("matchCase"));
    EXPECT_EQ(text->text(), QStringLiteral("audit"));
    EXPECT_TRUE(find->findChild<QRadioButton*>(QStringLiteral("down"))->isChecked());
    EXPECT_TRUE(find->findChild<QCheckBox*>(QStringLiteral("wholeWord"))->isHidden());
    EXPECT_FALSE(matchCase->isEnabled());
    EXPECT_EQ(child<QLabel>("Log")->text(), QStringLiteral("show;"));

    // Nothing to look for: Find Next cannot be pressed.
    retype(text, "");
    QTest::keyClick(text, Qt::Key_Backspace);
    EXPECT_FALSE(next->isEnabled());

    // The user's text and direction reach the script with frFindNext; Enter
    // is Find Next too.
    retype(text, "wall");
    clickMark(find->findChild<QRadioButton*>(QStringLiteral("up")));
    QTest::mouseClick(next, Qt::LeftButton);
    const int frDown = 1, frFindNext = 2, frHideWholeWord = 8, frDisableMatchCase = 64, frReplace = 512,
              frReplaceAll = 1024;
    EXPECT_EQ(run(QStringLiteral("Result := f.Finder.Options")).toInt(), frFindNext | frHideWholeWord | frDisableMatchCase);
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(child<QLabel>("Log")->text(), QStringLiteral("show;find:wall;find:wall;"));
    EXPECT_EQ(run(QStringLiteral("Result := f.Finder.FindText")), QStringLiteral("wall"));

    // Escape closes it (OnClose); a second Execute shows it again as it was.
    QTest::keyClick(text, Qt::Key_Escape);
    EXPECT_FALSE(find->isVisible());
    EXPECT_EQ(child<QLabel>("Log")->text(), QStringLiteral("show;find:wall;find:wall;close;"));
    EXPECT_EQ(run(QStringLiteral("f.Finder.Options := [frMatchCase]; Result := f.Finder.Execute")), QStringLiteral("True"));
    EXPECT_TRUE(find->isVisible());
    EXPECT_TRUE(find->findChild<QRadioButton*>(QStringLiteral("up"))->isChecked());
    EXPECT_TRUE(matchCase->isChecked() && matchCase->isEnabled());
    EXPECT_EQ(text->text(), QStringLiteral("wall"));
    // The script closes it.
    EXPECT_EQ(run(QStringLiteral("f.Finder.CloseDialog")), QString());
    EXPECT_FALSE(find->isVisible());
    EXPECT_EQ(child<QLabel>("Log")->text(), QStringLiteral("show;close;"));

    // The replace dialog: Find Next, Replace and Replace All, each with its
    // option; it has no direction and keeps the component's.
    EXPECT_EQ(run(QStringLiteral("Result := f.Replacer.Execute")), QStringLiteral("True"));
    QWidget* replace = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QStringLiteral("Replace"))
            replace = w;
    ASSERT_NE(replace, nullptr);
    EXPECT_EQ(replace->findChild<QRadioButton*>(QStringLiteral("up")), nullptr);
    EXPECT_TRUE(replace->findChild<QCheckBox*>(QStringLiteral("wholeWord"))->isChecked());
    retype(replace->findChild<QLineEdit*>(QStringLiteral("findText")), "U-value");
    retype(replace->findChild<QLineEdit*>(QStringLiteral("replaceText")), "U");
    clickMark(replace->findChild<QCheckBox*>(QStringLiteral("wholeWord")));
    const struct {
        const char* button;
        int options;
    } buttons[] = {
        {"findNext", frDown | frFindNext},
        {"replace", frDown | frReplace},
        {"replaceAll", frDown | frReplaceAll},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.button);
        QTest::mouseClick(replace->findChild<QPushButton*>(QString::fromLatin1(b.button)), Qt::LeftButton);
        EXPECT_EQ(run(QStringLiteral("Result := f.Replacer.Options")).toInt(), b.options);
    }
    EXPECT_EQ(child<QLabel>("Log")->text(), QStringLiteral("show;close;next:U-value;replace:U-value>U;replace:U-value>U;"));
    // Cancel closes it; a form freed with the window open takes it along.
    QTest::mouseClick(replace->findChild<QPushButton*>(QStringLiteral("cancel")), Qt::LeftButton);
    EXPECT_FALSE(replace->isVisible());
    EXPECT_EQ(run(QStringLiteral("Result := f.Replacer.Execute")), QStringLiteral("True"));
    QPointer<QWidget> gone = replace;
    delete form;
    form = nullptr;
    EXPECT_TRUE(gone.isNull());
}
