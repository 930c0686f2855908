// The standard actions that act within their form: finding and replacing
// in the edit that had the focus (through the find and replace windows),
// finding the next match again, opening and saving a file through their
// dialogs (OnBeforeExecute, OnAccept, OnCancel), the printer and page
// set-up, printing, a colour, a picture, and closing the form.
#include "form_test_support.h"
#include "common/file_dialog_input.h"

#include "engine/forms/form_controls.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QToolButton>
#include <QDir>
#include <QFile>
#include <QUrl>

namespace {

// Clicks tool buttons tied to standard actions and checks what the actions did to the edit, the
// form or the desktop. The fixture opens a form for each test, and its handlers write their
// outcome to the Log label. A modal dialog blocks the click that opens it, so a test registers its
// answer first and clicks afterwards; the find and replace windows stay open and are driven
// directly. Web addresses and files go through a desktop opener that the tests swap for a
// recorder.
const char* const kActionsForm = R"(object ActionsForm: TActionsForm
  Left = 0
  Top = 0
  Caption = 'Actions'
  ClientHeight = 200
  ClientWidth = 980
  OnClose = FormClose
  object Tools: TToolBar
    Left = 0
    Top = 0
    Width = 980
    Height = 29
    ButtonWidth = 60
    List = True
    ShowCaptions = True
    TabOrder = 0
    object FindButton: TToolButton
      Left = 0
      Top = 0
      Action = SearchFind1
    end
    object NextButton: TToolButton
      Left = 60
      Top = 0
      Action = SearchFindNext1
    end
    object ReplaceButton: TToolButton
      Left = 120
      Top = 0
      Action = SearchReplace1
    end
    object OpenButton: TToolButton
      Left = 180
      Top = 0
      Action = FileOpen1
    end
    object SaveButton: TToolButton
      Left = 240
      Top = 0
      Action = FileSaveAs1
    end
    object SetupButton: TToolButton
      Left = 300
      Top = 0
      Action = FilePrintSetup1
    end
    object ExitButton: TToolButton
      Left = 360
      Top = 0
      Action = FileExit1
    end
    object CloseButton: TToolButton
      Left = 420
      Top = 0
      Action = WindowClose1
    end
    object PageButton: TToolButton
      Left = 480
      Top = 0
      Action = FilePageSetup1
    end
    object PrintButton: TToolButton
      Left = 540
      Top = 0
      Action = PrintDlg1
    end
    object ColourButton: TToolButton
      Left = 600
      Top = 0
      Action = ColorSelect1
    end
    object PictureButton: TToolButton
      Left = 660
      Top = 0
      Action = OpenPicture1
    end
    object SavePictureButton: TToolButton
      Left = 720
      Top = 0
      Action = SavePicture1
    end
    object FontButton: TToolButton
      Left = 780
      Top = 0
      Action = FontEdit1
    end
    object BrowseButton: TToolButton
      Left = 840
      Top = 0
      Action = BrowseURL1
    end
    object RunButton: TToolButton
      Left = 900
      Top = 0
      Action = FileRun1
    end
  end
  object Log: TLabel
    Left = 8
    Top = 180
    Width = 540
    Height = 13
  end
  object Memo: TMemo
    Left = 8
    Top = 40
    Width = 400
    Height = 100
    Lines.Strings = (
      'the wall and the Wall and the roof')
    TabOrder = 1
  end
  object Actions: TActionList
    Left = 480
    Top = 40
    object SearchFind1: TSearchFind
      Category = 'Search'
      Caption = '&Find...'
    end
    object SearchFindNext1: TSearchFindNext
      Category = 'Search'
      Caption = 'Find &Next'
      SearchFind = SearchFind1
    end
    object SearchReplace1: TSearchReplace
      Category = 'Search'
      Caption = '&Replace'
    end
    object FileOpen1: TFileOpen
      Category = 'File'
      Caption = '&Open...'
      Dialog.Filter = 'Scripts|*.pas|All|*.*'
      OnAccept = FileOpen1Accept
      OnBeforeExecute = FileOpen1BeforeExecute
      OnCancel = FileOpen1Cancel
    end
    object FileSaveAs1: TFileSaveAs
      Category = 'File'
      Caption = 'Save &As...'
      Dialog.DefaultExt = 'pas'
      OnAccept = FileSaveAs1Accept
    end
    object FilePrintSetup1: TFilePrintSetup
      Category = 'File'
      Caption = 'Print Set&up...'
      OnCancel = FilePrintSetup1Cancel
    end
    object FileExit1: TFileExit
      Category = 'File'
      Caption = 'E&xit'
    end
    object WindowClose1: TWindowClose
      Category = 'Window'
      Caption = 'C&lose'
    end
    object FilePageSetup1: TFilePageSetup
      Caption = 'Pa&ge'
      OnAccept = DialogAccept
      OnCancel = DialogCancel
    end
    object PrintDlg1: TPrintDlg
      Caption = '&Print'
      OnAccept = DialogAccept
      OnCancel = DialogCancel
    end
    object ColorSelect1: TColorSelect
      Caption = 'Co&lour'
      OnAccept = DialogAccept
      OnCancel = DialogCancel
    end
    object OpenPicture1: TOpenPicture
      Caption = 'P&icture'
      OnAccept = DialogAccept
      OnCancel = DialogCancel
    end
    object SavePicture1: TSavePicture
      Caption = 'Sa&ve'
      OnAccept = DialogAccept
      OnCancel = DialogCancel
    end
    object FontEdit1: TFontEdit
      Caption = '&Font'
      Dialog.Font.Charset = DEFAULT_CHARSET
      Dialog.Font.Color = clWindowText
      Dialog.Font.Height = -15
      Dialog.Font.Name = 'Tahoma'
      Dialog.Font.Style = []
      OnAccept = DialogAccept
      OnCancel = DialogCancel
    end
    object BrowseURL1: TBrowseURL
      Caption = '&Web'
      URL = 'https://example.org/audit?id=7'
    end
    object FileRun1: TFileRun
      Caption = '&Run'
      BrowseDlg.Title = 'Open a report'
      Operation = 'open'
      Parameters = '-e rm'
    end
  end
end
)";

// DialogAccept and DialogCancel serve several actions and write the same word for each, so a test
// has to clear Log between clicks to know that the latest one wrote it. FormClose records the
// closing and leaves Action as it came.
const char* const kActionsScript = R"({$FORM TActionsForm, form.sfm}
procedure FileOpen1BeforeExecute(Sender);
begin
  FileOpen1.Dialog.Title := 'Open a script';
end;
procedure FileOpen1Accept(Sender);
begin
  Log.Caption := 'open ' + FileOpen1.Dialog.FileName;
end;
procedure FileOpen1Cancel(Sender);
begin
  Log.Caption := 'no file';
end;
procedure FileSaveAs1Accept(Sender);
begin
  Log.Caption := 'save ' + FileSaveAs1.Dialog.FileName;
end;
procedure FilePrintSetup1Cancel(Sender);
begin
  Log.Caption := 'no printer';
end;
procedure DialogAccept(Sender);
begin
  Log.Caption := 'accepted';
end;
procedure DialogCancel(Sender);
begin
  Log.Caption := 'cancelled';
end;
procedure FormClose(Sender; var Action);
begin
  Log.Caption := 'closed';
end;
begin
end
)";

struct StandardActions : ScriptedForm {
    void SetUp() override { open("TActionsForm", kActionsForm, kActionsScript); }
    // Finds the button by its object name in the description; the button does its work through the
    // action it names, not through a click handler of its own.
    void click(const char* button) { QTest::mouseClick(child<QToolButton>(button), Qt::LeftButton); }
    QString log() const { return child<QLabel>("Log")->text(); }
    QString selected() const { return child<QPlainTextEdit>("Memo")->textCursor().selectedText(); }
    // Offset in characters from the start of the memo. The memo holds one line, so the numbers in
    // the tests can be counted off directly in its text.
    int selectionStart() const { return child<QPlainTextEdit>("Memo")->textCursor().selectionStart(); }
};

} // namespace

TEST_F(StandardActions, FindAndReplaceActInTheEditThatHadTheFocus)
{
    auto* memo = child<QPlainTextEdit>("Memo");
    memo->setFocus();
    // The find action acts on the focused edit and its button becomes enabled some time after the
    // focus arrives, so the test waits for that; a click on a disabled button would do nothing.
    ASSERT_TRUE(waitFor([&] { return child<QToolButton>("FindButton")->isEnabled(); }));

    click("FindButton");
    QWidget* find = windowTitled("Find");
    ASSERT_NE(find, nullptr);
    retype(find->findChild<QLineEdit*>(QStringLiteral("findText")), "wall");
    auto* next = find->findChild<QPushButton*>(QStringLiteral("findNext"));
    // Down from the cursor, in any case; then in its case only.
    const struct {
        bool matchCase;
        int start;
        const char* text;
    } finds[] = {{false, 4, "wall"}, {false, 17, "Wall"}, {true, -1, nullptr}};
    // The steps build on each other: each search goes on from the selection the last one left. In
    // 'the wall and the Wall and the roof' the matches start at 4 and 17. The third search, with
    // case on, finds no 'wall' after 17 and does not wrap round to the one at 4.
    for (const auto& f : finds) {
        SCOPED_TRACE(f.start);
        auto* matchCase = find->findChild<QCheckBox*>(QStringLiteral("matchCase"));
        // The box is clicked only when its state differs, because a click toggles it and the
        // window keeps its state between searches.
        if (matchCase->isChecked() != f.matchCase)
            clickMark(matchCase);
        if (f.text) {
            QTest::mouseClick(next, Qt::LeftButton);
            EXPECT_EQ(selectionStart(), f.start);
            EXPECT_EQ(selected(), QLatin1String(f.text));
            continue;
        }
        // No more: a message says so, the selection stays.
        QString message;
        // Registered before the click, since the message box is modal and the click does not
        // return until it has been answered.
        answer<QMessageBox>([&](QMessageBox* box) {
            message = box->text();
            box->accept();
        });
        QTest::mouseClick(next, Qt::LeftButton);
        EXPECT_EQ(message, QStringLiteral("Text not found: \"wall\""));
        EXPECT_EQ(selected(), QStringLiteral("Wall"));
    }
    QTest::keyClick(find->findChild<QLineEdit*>(QStringLiteral("findText")), Qt::Key_Escape);
    EXPECT_FALSE(find->isVisible());

    // Find Next goes on with the find action's text and options.
    memo->setFocus();
    // Back to the start of the text, so that a search going down meets the match at 4 again.
    QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
    click("NextButton");
    EXPECT_EQ(selectionStart(), 4);
    // The text typed into the find window is kept in the action's Dialog, which is where Find
    // Next, tied to SearchFind1 in the description, gets it from.
    EXPECT_EQ(run(QStringLiteral("Result := f.SearchFind1.Dialog.FindText")), QStringLiteral("wall"));

    // Replacing: all at once, then the match found, then going on.
    click("ReplaceButton");
    QWidget* replace = windowTitled("Replace");
    ASSERT_NE(replace, nullptr);
    retype(replace->findChild<QLineEdit*>(QStringLiteral("findText")), "the");
    retype(replace->findChild<QLineEdit*>(QStringLiteral("replaceText")), "a");
    QTest::mouseClick(replace->findChild<QPushButton*>(QStringLiteral("replaceAll")), Qt::LeftButton);
    // The three occurrences of 'the' are replaced, which moves the later text to the left: 'wall'
    // now starts at 2 instead of 4.
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("a wall and a Wall and a roof"));
    retype(replace->findChild<QLineEdit*>(QStringLiteral("findText")), "wall");
    retype(replace->findChild<QLineEdit*>(QStringLiteral("replaceText")), "roof");
    // Replacing must start from a known place; from the top, the next match for 'wall' is the one
    // at 2.
    QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
    QTest::mouseClick(replace->findChild<QPushButton*>(QStringLiteral("findNext")), Qt::LeftButton);
    EXPECT_EQ(selectionStart(), 2);
    // Replace changes the selected match and goes straight on to the next. That is 'Wall', so this
    // window ignores case although the find window was left matching it: the two keep their own
    // options.
    QTest::mouseClick(replace->findChild<QPushButton*>(QStringLiteral("replace")), Qt::LeftButton);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("a roof and a Wall and a roof"));
    EXPECT_EQ(selected(), QStringLiteral("Wall"));
    QTest::mouseClick(replace->findChild<QPushButton*>(QStringLiteral("cancel")), Qt::LeftButton);
}

TEST_F(StandardActions, FileActionsShowTheirDialogsAndTellTheOutcome)
{
    QTemporaryDir files;
    const QString script = files.filePath(QStringLiteral("audit.pas"));
    QString title, filter;
    // The title and filter are copied out while the dialog is open, and compared once the click
    // has returned.
    answer<QFileDialog>([&](QFileDialog* d) {
        title = d->windowTitle();
        filter = d->nameFilters().join(u';');
        typeFileName(d, script);
        // accept is protected in QFileDialog but public in QDialog. The cast makes the call
        // possible, and since accept is virtual the file dialog's own version still runs.
        static_cast<QDialog*>(d)->accept();
    });
    click("OpenButton");
    // This title is set by the OnBeforeExecute handler, so finding it on the dialog shows that the
    // handler ran before the dialog opened.
    EXPECT_EQ(title, QStringLiteral("Open a script"));
    // The description's filter is a flat list of name and pattern pairs, 'Scripts|*.pas|All|*.*';
    // each pair becomes one name filter of the dialog.
    EXPECT_EQ(filter, QStringLiteral("Scripts (*.pas);All (*.*)"));
    EXPECT_EQ(log(), QStringLiteral("open ") + script);
    answer<QFileDialog>([](QFileDialog* d) { d->reject(); });
    click("OpenButton");
    EXPECT_EQ(log(), QStringLiteral("no file"));

    // Saving adds the default extension.
    answer<QFileDialog>([&](QFileDialog* d) {
        EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
        // Typed without an extension: DefaultExt 'pas' from the description turns 'report' into
        // 'report.pas' in the name the handler sees.
        typeFileName(d, files.filePath(QStringLiteral("report")));
        static_cast<QDialog*>(d)->accept();
    });
    click("SaveButton");
    EXPECT_EQ(log(), QStringLiteral("save ") + files.filePath(QStringLiteral("report.pas")));

    answer<QPrintDialog>([](QPrintDialog* d) { d->reject(); });
    click("SetupButton");
    EXPECT_EQ(log(), QStringLiteral("no printer"));
}

TEST_F(StandardActions, DialogActionsTellWhetherTheUserAccepted)
{
    QTemporaryDir files;
    const QString picture = files.filePath(QStringLiteral("roof.png"));
    // A row gives the button to click, the way its dialog is answered, the word expected in Log
    // and, where the dialog leaves a value behind, a statement that reads it and the text it must
    // give. respond is a function because each action opens its own type of dialog.
    const struct {
        const char* button;
        std::function<void()> respond;   // answers the dialog
        const char* log;
        const char* check;               // a statement giving what the dialog left
        QString expected;
    } cases[] = {
        {"PageButton", [] { answer<QPageSetupDialog>([](QPageSetupDialog* d) { d->reject(); }); }, "cancelled", nullptr, {}},
        {"PrintButton", [] { answer<QPrintDialog>([](QPrintDialog* d) { d->reject(); }); }, "cancelled", nullptr, {}},
        {"ColourButton",
         [] {
             answer<QColorDialog>([](QColorDialog* d) {
                 // A colour is a number with red in its lowest byte, so pure red reads back as
                 // 255.
                 d->setCurrentColor(Qt::red);
                 d->accept();
             });
         },
         "accepted", "Result := f.ColorSelect1.Dialog.Color", QStringLiteral("255")},
        {"PictureButton",
         [&] {
             answer<QFileDialog>([&](QFileDialog* d) {
                 typeFileName(d, picture);
                 static_cast<QDialog*>(d)->accept();
             });
         },
         "accepted", "Result := f.OpenPicture1.Dialog.FileName", picture},
        {"SavePictureButton",
         [] {
             answer<QFileDialog>([](QFileDialog* d) {
                 EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
                 d->reject();
             });
         },
         "cancelled", nullptr, {}},
        // The dialog shows the action's font and leaves the chosen one.
        {"FontButton",
         [] {
             answer<QFontDialog>([](QFontDialog* d) {
                 // The description gives the size as Height = -15, that is 15 pixels; at 96 pixels
                 // to the inch this is 15 * 72 / 96 = 11.25 points, which rounds to 11.
                 EXPECT_EQ(qRound(d->currentFont().pointSizeF()), 11);
                 // Starts from the dialog's own font and changes the size alone, so the 14 read
                 // back afterwards can only come from the user's choice.
                 QFont chosen = d->currentFont();
                 chosen.setPointSize(14);
                 d->setCurrentFont(chosen);
                 d->accept();
             });
         },
         "accepted", "Result := f.FontEdit1.Dialog.Font.Size", QStringLiteral("14")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Several rows in a row expect the same word, so without clearing, a click that did
        // nothing would pass on the text of the row before.
        child<QLabel>("Log")->clear();
        c.respond();
        click(c.button);
        EXPECT_EQ(log(), QLatin1String(c.log));
        // The cancelled rows have no statement: their outcome is the word in Log.
        if (c.check) {
            EXPECT_EQ(run(QLatin1String(c.check)), c.expected);
        }
    }
}

TEST_F(StandardActions, ExitAndCloseCloseTheForm)
{
    for (const char* button : {"ExitButton", "CloseButton"}) {
        SCOPED_TRACE(button);
        // The form is shown again for the second button, since the first one closed it, and Log is
        // emptied so that 'closed' has to be written anew.
        ASSERT_EQ(run(QStringLiteral("f.Log.Caption := ''; f.Show")), QString());
        ASSERT_TRUE(waitFor([&] { return form->Window()->isVisible(); }));
        click(button);
        // Closing hides the window and leaves the form alive, so its window and its label can
        // still be read, and shown again on the next pass.
        EXPECT_TRUE(waitFor([&] { return !form->Window()->isVisible(); }));
        EXPECT_EQ(log(), QStringLiteral("closed"));
    }
}

// TBrowseURL hands web addresses to the desktop's browser (a recorder
// here) and refuses any other, saying so.
TEST_F(StandardActions, BrowseURLOpensOnlyWebAddresses)
{
    // Static so that the recorder can reach it without capturing anything; cleared at once because
    // a static keeps its contents if the test is repeated in the same process.
    static QList<QUrl> opened;
    opened.clear();
    formcontrols::SetDesktopOpener([](const QUrl& url) {
        opened.append(url);
        // Tells the caller that the address was opened, so no failure is reported for the
        // addresses that are let through.
        return true;
    });
    const struct {
        const char* url;   // nullptr: the description's
        bool opens;
    } cases[] = {
        {nullptr, true},
        {"http://example.org/", true},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"javascript:alert(1)", false},
        {"mailto:audit@example.org", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url ? c.url : "(description)");
        // The first row sets nothing and so tests the address that came with the description; the
        // later rows replace it.
        if (c.url) {
            ASSERT_EQ(run(QStringLiteral("f.BrowseURL1.URL := '%1'").arg(QLatin1String(c.url))), QString());
        }
        const QString url = run(QStringLiteral("Result := f.BrowseURL1.URL"));
        opened.clear();
        bool warned = false;
        // An answer is prepared only for the addresses that must be refused, because only they
        // bring up a message.
        if (!c.opens)
            answer<QMessageBox>([&](QMessageBox* box) {
                // The message must name the address. For the empty address contains is true of
                // whatever text is shown, so that row checks just that a message appeared.
                warned = box->text().contains(url);
                box->accept();
            });
        click("BrowseButton");
        if (c.opens) {
            // ASSERT, because front below needs an entry to read.
            ASSERT_EQ(opened.size(), 1);
            EXPECT_EQ(opened.front(), QUrl(url));
        } else {
            EXPECT_TRUE(opened.isEmpty());
            EXPECT_TRUE(warned);
        }
    }
    // The opener is shared by the whole process, so the recorder is taken out again before other
    // tests run.
    formcontrols::SetDesktopOpener(nullptr);
}

// TFileRun hands an existing local file (relative names taken in its
// Directory) to the desktop's program for it (a recorder here), never its
// Parameters; anything else, or a verb other than open, is refused.
TEST_F(StandardActions, FileRunOpensOnlyExistingFiles)
{
    static QList<QUrl> opened;
    opened.clear();
    formcontrols::SetDesktopOpener([](const QUrl& url) {
        opened.append(url);
        return true;
    });
    QTemporaryDir files;
    const QString report = files.filePath(QStringLiteral("report.pdf"));
    // Creates an empty file, which is enough as the test is about whether the file exists; the
    // temporary QFile closes it again at the end of the statement.
    QFile(report).open(QIODevice::WriteOnly);
    // Needed twice: as a step in 'sub/../report.pdf' and as an existing path that is a folder, not
    // a file.
    ASSERT_TRUE(QDir(files.path()).mkdir(QStringLiteral("sub")));
    const QString dir = files.path();
    const QString none;
    // Accepted are an absolute name, a name taken in Directory and one with a detour through sub,
    // which must come out as the plain path. The verb may be empty or 'open' in either case.
    // Refused are other verbs, a bare name without Directory, a missing file, a folder, an empty
    // name, and a name with arguments after it, which is taken whole as one file name.
    const struct {
        QString fileName, directory;
        const char* operation;
        QString opens;   // empty: refused
    } cases[] = {
        {report, none, "open", report},
        {QStringLiteral("report.pdf"), dir, "", report},
        {QStringLiteral("sub/../report.pdf"), dir, "OPEN", report},
        {report, none, "print", none},
        {report, none, "runas", none},
        {QStringLiteral("report.pdf"), none, "", none},   // not in the working folder
        {files.filePath(QStringLiteral("missing.pdf")), none, "", none},
        {files.filePath(QStringLiteral("sub")), none, "", none},
        {none, dir, "", none},
        {QStringLiteral("/bin/sh -c true"), none, "", none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.fileName + u'|' + QLatin1String(c.operation)));
        // The three properties are set together for each row, so nothing carries over from the row
        // before.
        ASSERT_EQ(run(QStringLiteral("f.FileRun1.FileName := '%1'; f.FileRun1.Directory := '%2'; "
                                     "f.FileRun1.Operation := '%3'")
                          .arg(c.fileName, c.directory, QLatin1String(c.operation))),
                  QString());
        opened.clear();
        QString warning;
        if (c.opens.isEmpty())
            answer<QMessageBox>([&](QMessageBox* box) {
                warning = box->text();
                box->accept();
            });
        click("RunButton");
        if (!c.opens.isEmpty()) {
            ASSERT_EQ(opened.size(), 1);
            // The file is compared as a local file URL, which leaves no place for the Parameters.
            EXPECT_EQ(opened.front(), QUrl::fromLocalFile(c.opens));
        } else {
            EXPECT_TRUE(opened.isEmpty());
            // The message quotes the name as it was set, not a completed path: for a bare name it
            // is 'report.pdf' alone, and for an empty name just the two quotes.
            EXPECT_EQ(warning, QStringLiteral("Cannot open \"%1\"").arg(c.fileName));
        }
    }
    EXPECT_EQ(run(QStringLiteral("Result := f.FileRun1.Parameters")), QStringLiteral("-e rm"));

    // Browse asks for the file first; the chosen one is opened and kept,
    // cancelling opens nothing.
    ASSERT_EQ(run(QStringLiteral("f.FileRun1.FileName := ''; f.FileRun1.Operation := ''; f.FileRun1.Browse := True")),
              QString());
    QString title;
    answer<QFileDialog>([&](QFileDialog* d) {
        // Browse uses the action's own BrowseDlg, whose title comes from the description.
        title = d->windowTitle();
        typeFileName(d, report);
        static_cast<QDialog*>(d)->accept();
    });
    opened.clear();
    click("RunButton");
    EXPECT_EQ(title, QStringLiteral("Open a report"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.front(), QUrl::fromLocalFile(report));
    // The chosen file has been written back to FileName, which was empty before the click.
    EXPECT_EQ(run(QStringLiteral("Result := f.FileRun1.FileName")), report);
    // FileName now holds the report from the first click, yet the dialog still comes up and
    // cancelling it must not fall back on that name.
    answer<QFileDialog>([](QFileDialog* d) { d->reject(); });
    opened.clear();
    click("RunButton");
    EXPECT_TRUE(opened.isEmpty());
    formcontrols::SetDesktopOpener(nullptr);
}
