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
begin
end
)";

struct DialogForms : ScriptedForm {
    void SetUp() override { open("TDialogForm", kDialogForm, kDialogScript); }
    // Answers the next modal dialog of type D with respond, once it is up.
    template<class D>
    void answer(const std::function<void(D*)>& respond)
    {
        QTimer::singleShot(0, [respond] {
            D* dialog = nullptr;
            if (waitFor([&] { return (dialog = qobject_cast<D*>(QApplication::activeModalWidget())) != nullptr; }))
                respond(dialog);
        });
    }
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
