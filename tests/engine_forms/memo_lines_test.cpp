// The lines of memos and rich edits as scripts reach them: added at the
// end and read one by one as the text says, whatever changed it last (a
// script, the user, a handler of the change), and added without setting
// the whole text again (the user's caret and the rich edit's formatting
// stay).
#include "form_test_support.h"
#include "engine/vm/machine.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <functional>
#include <string_view>

namespace {

const char* const kMemoForm = R"(object MemoForm: TMemoForm
  Width = 400
  Height = 300
  object M: TMemo
    Width = 200
    Height = 100
  end
  object R: TRichEdit
    Top = 110
    Width = 200
    Height = 100
  end
  object Log: TLabel
    Top = 220
    Caption = ''
  end
end
)";

// A handler of a change that adds lines itself, up to three.
const char* const kMemoScript = R"({$FORM TMemoForm, form.sfm}
var Calls, Seen;
procedure Grow(Sender);
begin
  Log.Caption := Log.Caption + 'c';
  if Sender.Lines.Count < 3 then
    Sender.Lines.Add('more');
end;
procedure Count(Sender);
begin
  Log.Caption := Log.Caption + 'n';
end;
procedure Counted(Sender);
begin
  Log.Caption := Log.Caption + Sender.Lines[0] + '.' + Sender.Lines[Sender.Lines.Count - 2];
end;
// Handlers that keep what they saw in the unit's variables, touching no
// other control.
procedure Tally(Sender);
begin
  Calls := Calls + 1;
end;
procedure Track(Sender);
begin
  Seen := Seen + Sender.Lines[Sender.Lines.Count - 1] + Sender.Lines[0] + ',';
end;
procedure ReadText(Sender);
begin
  Seen := Seen + Sender.Text + ',';
end;
procedure Tagged(Sender);
begin
  Sender.Tag := Sender.Tag + 1;
end;
procedure BarsOn(Sender);
begin
  Sender.ScrollBars := ssVertical;
end;
begin
end
)";

// Calls a function with each event an object receives.
class EventSpy : public QObject {
public:
    EventSpy(QObject* watched, std::function<void(QEvent*)> seen) : FSeen(std::move(seen)) { watched->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        FSeen(e);
        return false;
    }

private:
    std::function<void(QEvent*)> FSeen;
};

struct MemoLines : ScriptedForm {
    void SetUp() override { open("TMemoForm", kMemoForm, kMemoScript); }
    QTextDocument* document(const char* control)
    {
        if (auto* memo = child<QPlainTextEdit>(control))
            return memo->document();
        return child<QTextEdit>(control)->document();
    }
    // Runs statements that reach the form unit's variables too.
    QString runInUnit(const QString& statements)
    {
        scripter.SetSourceCode(StringsFromText(
            QStringLiteral("uses FormUnit;\nvar f, a;\nbegin\n  f := Form;\n  %1;\nend\n").arg(statements)));
        scripter.AddObject(QStringLiteral("Form"), form);
        QString result;
        const QString error = errorOf([&] { result = VariantToString(scripter.Execute()); });
        return error.isEmpty() ? result : error;
    }
    // The lines as one text, separated by "|".
    QString lines(const char* control)
    {
        return run(QStringLiteral("c := ''; for a := 0 to f.%1.Lines.Count - 1 do c := c + f.%1.Lines[a] + '|'; Result := c")
                       .arg(QLatin1String(control)));
    }
};

} // namespace

// Lines added at the end of the texts a memo may hold, and read back one by
// one (with the count and the text as a whole).
TEST_F(MemoLines, AddedAndReadAsTheTextSays)
{
    const struct {
        const char* text;   // the control's text first
        const char* added;
        const char* lines;   // then
    } cases[] = {
        {"''", "'x'", "x|"},
        {"'a'", "'x'", "a|x|"},
        {"'a' + #13#10", "'x'", "a|x|"},
        {"'a' + #13#10 + #13#10", "'x'", "a||x|"},
        {"'a'", "''", "a|"},
        {"'a'", "'x' + #13#10 + 'y'", "a|x|y|"},
        {"'a' + #10 + 'b'", "'x'", "a|b|x|"},
    };
    for (const char* control : {"M", "R"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1: %2 and %3").arg(QLatin1String(control), QLatin1String(c.text),
                                                            QLatin1String(c.added)).toStdString());
            EXPECT_EQ(run(QStringLiteral("f.%1.Text := %2; f.%1.Lines.Add(%3)")
                              .arg(QLatin1String(control), QLatin1String(c.text), QLatin1String(c.added))),
                      QString());
            EXPECT_EQ(lines(control), QLatin1String(c.lines));
            EXPECT_EQ(run(QStringLiteral("Result := f.%1.Lines.Count").arg(QLatin1String(control))),
                      QString::number(QString::fromLatin1(c.lines).count(u'|')));
        }
    }
}

// What the user types and what a handler of the change adds are read as
// they are.
TEST_F(MemoLines, ReadAfterTheUserAndAHandlerChangedThem)
{
    auto* memo = child<QPlainTextEdit>("M");
    EXPECT_EQ(run(QStringLiteral("f.M.Lines.Add('one'); f.M.Lines.Add('two'); Result := f.M.Lines[1]")),
              QStringLiteral("two"));
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, QStringLiteral("s"));
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("three"));
    EXPECT_EQ(lines("M"), QStringLiteral("one|twos|three|"));
    EXPECT_EQ(run(QStringLiteral("f.M.Lines.Add('four'); Result := f.M.Lines[3]")), QStringLiteral("four"));

    for (const char* control : {"M", "R"}) {
        SCOPED_TRACE(control);
        EXPECT_EQ(run(QStringLiteral("f.Log.Caption := ''; f.%1.Text := ''; f.%1.OnChange := 'Grow'; f.%1.Lines.Add('x')")
                          .arg(QLatin1String(control))),
                  QString());
        EXPECT_EQ(lines(control), QStringLiteral("x|more|more|"));
        EXPECT_EQ(child<QLabel>("Log")->text(), QStringLiteral("ccc"));
        EXPECT_EQ(run(QStringLiteral("f.%1.OnChange := ''").arg(QLatin1String(control))), QString());
    }
}

// A line added at the end leaves the rest as it was: the user's caret and
// selection in a memo, the formatting of a rich edit's text.
TEST_F(MemoLines, AddingALineLeavesTheRestAsItWas)
{
    auto* memo = child<QPlainTextEdit>("M");
    EXPECT_EQ(run(QStringLiteral("f.M.Text := 'abc' + #13#10 + 'def'")), QString());
    QTextCursor caret = memo->textCursor();
    caret.setPosition(5);
    caret.setPosition(6, QTextCursor::KeepAnchor);
    memo->setTextCursor(caret);
    EXPECT_EQ(run(QStringLiteral("f.M.Lines.Add('ghi')")), QString());
    EXPECT_EQ(memo->textCursor().anchor(), 5);
    EXPECT_EQ(memo->textCursor().position(), 6);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("abc\ndef\nghi"));

    auto* rich = child<QTextEdit>("R");
    EXPECT_EQ(run(QStringLiteral("f.R.Text := 'bold'")), QString());
    QTextCursor all(rich->document());
    all.select(QTextCursor::Document);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    all.mergeCharFormat(bold);
    EXPECT_EQ(run(QStringLiteral("f.R.Lines.Add('next'); Result := f.R.Lines[1]")), QStringLiteral("next"));
    QTextCursor first(rich->document());
    first.setPosition(1);
    EXPECT_EQ(first.charFormat().fontWeight(), QFont::Bold);
}

// Lines a script adds one after another reach the document as one change,
// laid out once when the event loop turns; what the user sees is as a
// line at a time would leave it: the text, where the view is scrolled,
// the caret, and the scroll range the whole text has.
TEST_F(MemoLines, AddedInOneGoAndLaidOutOnce)
{
    for (const char* control : {"M", "R"}) {
        SCOPED_TRACE(control);
        auto* view = child<QAbstractScrollArea>(control);
        QTextDocument* text = document(control);
        EXPECT_EQ(run(QStringLiteral("f.%1.Text := ''; for a := 1 to 40 do f.%1.Lines.Add('before')").arg(QLatin1String(control))),
                  QString());
        QApplication::processEvents();
        // (Placing the caret scrolls to it: the view is scrolled after.)
        QTextCursor caret(text);
        caret.setPosition(10);
        caret.setPosition(12, QTextCursor::KeepAnchor);
        if (auto* memo = qobject_cast<QPlainTextEdit*>(view))
            memo->setTextCursor(caret);
        else
            static_cast<QTextEdit*>(view)->setTextCursor(caret);
        view->verticalScrollBar()->setValue(3);
        ASSERT_EQ(view->verticalScrollBar()->value(), 3);

        int reports = 0;
        const auto counting = QObject::connect(text, &QTextDocument::contentsChange, [&] { ++reports; });
        EXPECT_EQ(run(QStringLiteral("for a := 1 to 300 do f.%1.Lines.Add('added')").arg(QLatin1String(control))),
                  QString());
        QApplication::processEvents();
        QObject::disconnect(counting);
        EXPECT_LE(reports, 1);
        EXPECT_EQ(text->blockCount(), 340);
        EXPECT_EQ(text->lastBlock().text(), QStringLiteral("added"));
        EXPECT_EQ(view->verticalScrollBar()->value(), 3);
        const QTextCursor now = qobject_cast<QPlainTextEdit*>(view) ? static_cast<QPlainTextEdit*>(view)->textCursor()
                                                                   : static_cast<QTextEdit*>(view)->textCursor();
        EXPECT_EQ(now.anchor(), 10);
        EXPECT_EQ(now.position(), 12);
        if (auto* memo = qobject_cast<QPlainTextEdit*>(view)) {
            const int range = memo->verticalScrollBar()->maximum();
            memo->setPlainText(memo->toPlainText());
            QApplication::processEvents();
            EXPECT_EQ(range, memo->verticalScrollBar()->maximum());
        }
    }
}

// Whatever else a script does between the lines it adds finds the text as
// the lines so far make it, and the lines after it go on from there.
TEST_F(MemoLines, OtherWorkBetweenAddedLines)
{
    const struct {
        const char* between;
        const char* lines;
    } cases[] = {
        {"", "a|a|a|c|"},
        {"f.%1.Lines[1] := 'b'", "a|b|a|c|"},
        {"f.%1.Lines.Delete(0)", "a|a|c|"},
        {"f.%1.Lines.Insert(0, 'z')", "z|a|a|a|c|"},
        {"f.%1.Lines.Clear", "c|"},
        {"f.%1.Text := 'x'", "x|c|"},
        {"f.%1.Lines.Add(f.%1.Text)", "a|a|a|a|a|a|c|"},
        {"f.%1.Lines.Text := 'p' + #13#10 + 'q'", "p|q|c|"},
        {"f.%1.Font.Size := 12", "a|a|a|c|"},
        {"f.Log.Caption := f.%1.Lines[2]", "a|a|a|c|"},
        {"f.%1.Lines.Add('y'); f.%2.Lines.Add('other')", "a|a|a|y|c|"},
    };
    for (const char* control : {"M", "R"}) {
        const char* other = control == std::string_view("M") ? "R" : "M";
        for (const auto& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1: %2").arg(QLatin1String(control), QLatin1String(c.between)).toStdString());
            const QString between = QString::fromLatin1(c.between).replace(QStringLiteral("%1"), QLatin1String(control)).replace(QStringLiteral("%2"), QLatin1String(other));
            EXPECT_EQ(run(QStringLiteral("f.%1.Text := ''; for a := 1 to 3 do f.%1.Lines.Add('a'); %2; f.%1.Lines.Add('c'); "
                                         "c := ''; for a := 0 to f.%1.Lines.Count - 1 do c := c + f.%1.Lines[a] + '|'; "
                                         "Result := c")
                              .arg(QLatin1String(control), between)),
                      QLatin1String(c.lines));
            QApplication::processEvents();
            EXPECT_EQ(document(control)->toPlainText().replace(u'\n', u'|') + u'|', QLatin1String(c.lines));
            EXPECT_EQ(lines(control), QLatin1String(c.lines));
        }
    }
}

// A change handler runs for each line added while it is bound, and not for
// the lines added before it was.
TEST_F(MemoLines, AHandlerBoundBetweenAddedLines)
{
    for (const char* control : {"M", "R"}) {
        SCOPED_TRACE(control);
        EXPECT_EQ(run(QStringLiteral("f.Log.Caption := ''; f.%1.Text := ''; for a := 1 to 3 do f.%1.Lines.Add('a'); "
                                     "f.%1.OnChange := 'Count'; for a := 1 to 2 do f.%1.Lines.Add('b'); "
                                     "Result := f.Log.Caption")
                          .arg(QLatin1String(control))),
                  QStringLiteral("nn"));
        QApplication::processEvents();
        EXPECT_EQ(child<QLabel>("Log")->text(), QStringLiteral("nn"));
        EXPECT_EQ(run(QStringLiteral("f.%1.OnChange := ''; for a := 1 to 2 do f.%1.Lines.Add('c')").arg(QLatin1String(control))),
                  QString());
        QApplication::processEvents();
        EXPECT_EQ(child<QLabel>("Log")->text(), QStringLiteral("nn"));
        EXPECT_EQ(lines(control), QStringLiteral("a|a|a|b|b|c|c|"));
    }
}

// A line inserted, deleted or set anywhere leaves the lines as the whole
// text set again with the change would: with and without a change handler
// (which runs once for each change), line ends in the text given, empty
// lines, a text ending in a line end, and a line separator in a line (its
// text set again whole); an index out of range changes nothing.
TEST_F(MemoLines, InsertedDeletedAndSetAnywhere)
{
    const struct {
        const char* text;
        const char* change;
        const char* lines;   // after, or the error
    } cases[] = {
        {"'a' + #13#10 + 'b' + #13#10 + 'c'", "Insert(0, 'x')", "x|a|b|c|"},
        {"'a' + #13#10 + 'b' + #13#10 + 'c'", "Insert(1, 'x')", "a|x|b|c|"},
        {"'a' + #13#10 + 'b' + #13#10 + 'c'", "Insert(3, 'x')", "a|b|c|x|"},
        {"'a' + #13#10 + 'b' + #13#10 + 'c'", "Insert(1, '')", "a||b|c|"},
        {"'a' + #13#10 + 'b' + #13#10 + 'c'", "Insert(1, 'x' + #13#10 + 'y')", "a|x|y|b|c|"},
        {"'a' + #13#10 + 'b' + #13#10 + 'c'", "Insert(0, 'x' + #13 + 'y' + #10)", "x|y||a|b|c|"},
        {"'a' + #13#10 + 'b' + #13#10 + 'c'", "Delete(0)", "b|c|"},
        {"'a' + #13#10 + 'b' + #13#10 + 'c'", "Delete(1)", "a|c|"},
        {"'a' + #13#10 + 'b' + #13#10 + 'c'", "Delete(2)", "a|b|"},
        {"'a' + #13#10 + 'b' + #13#10 + 'c'", "Strings[1] := 'x'", "a|x|c|"},
        {"'a' + #13#10 + 'b' + #13#10 + 'c'", "Strings[0] := ''", "|b|c|"},
        {"'a' + #13#10 + 'b' + #13#10 + 'c'", "Strings[2] := ''", "a|b|"},
        {"'a' + #13#10 + 'b' + #13#10 + 'c'", "Strings[1] := 'x' + #13#10 + 'y'", "a|x|y|c|"},
        {"'a' + #13#10 + 'b' + #13#10", "Delete(1)", "a|"},
        {"'a' + #13#10 + 'b' + #13#10", "Delete(0)", "b|"},
        {"'a' + #13#10 + 'b' + #13#10", "Insert(2, 'x')", "a|b|x|"},
        {"'a' + #13#10 + 'b' + #13#10", "Strings[1] := 'x'", "a|x|"},
        {"'a' + #13#10 + #13#10 + 'b'", "Delete(1)", "a|b|"},
        {"'a' + #13#10 + #13#10 + 'b'", "Delete(2)", "a|"},
        {"'a' + #13#10 + #13#10", "Delete(0)", "|"},
        {"'a'", "Delete(0)", ""},
        {"''", "Insert(0, 'x')", "x|"},
        {"'a' + #$2028 + 'b' + #13#10 + 'c'", "Delete(0)", "b|c|"},
        {"'a' + #13#10 + 'b'", "Insert(1, 'x' + #$2028 + 'y')", "a|x|y|b|"},
        {"'a' + #13#10 + 'b'", "Strings[0] := 'x' + #$2029 + 'y'", "x|y|b|"},
        {"'a' + #13#10 + 'b'", "Insert(1, 'x' + #$A0 + 'y' + #13#10 + #$A0)", "a|x y| |b|"},
        {"'a' + #13#10 + 'b'", "Strings[1] := #$A0 + #10 + 'y' + #13 + #13#10", "a| |y||"},
        {"'a' + #13#10 + 'b'", "Delete(2)", "List index out of bounds (2)"},
        {"'a' + #13#10 + 'b'", "Insert(3, 'x')", "List index out of bounds (3)"},
        {"'a' + #13#10 + 'b'", "Strings[-1] := 'x'", "List index out of bounds (-1)"},
    };
    for (const char* control : {"M", "R"}) {
        for (const char* handler : {"", "Count"}) {
            for (const auto& c : cases) {
                SCOPED_TRACE(QStringLiteral("%1 %2: %3 then %4")
                                 .arg(QLatin1String(control), QLatin1String(handler), QLatin1String(c.text),
                                      QLatin1String(c.change))
                                 .toStdString());
                const QString error = run(QStringLiteral("f.%1.OnChange := ''; f.%1.Text := %2; f.Log.Caption := ''; "
                                                         "f.%1.OnChange := '%3'; f.%1.Lines.%4")
                                              .arg(QLatin1String(control), QLatin1String(c.text), QLatin1String(handler),
                                                   QLatin1String(c.change)));
                const bool fails = QLatin1String(c.lines).startsWith(QLatin1String("List"));
                if (fails) {
                    EXPECT_TRUE(error.contains(QLatin1String(c.lines))) << error.toStdString();
                    EXPECT_EQ(lines(control), QStringLiteral("a|b|"));
                    continue;
                }
                EXPECT_EQ(error, QString());
                EXPECT_EQ(lines(control), QLatin1String(c.lines));
                EXPECT_EQ(run(QStringLiteral("Result := f.%1.Lines.Count").arg(QLatin1String(control))),
                          QString::number(QString::fromLatin1(c.lines).count(u'|')));
                QApplication::processEvents();
                EXPECT_EQ(child<QLabel>("Log")->text(), *handler ? QStringLiteral("n") : QString());
                // The text is the lines (an empty last line is no line).
                QString text = document(control)->toPlainText();
                if (text.endsWith(u'\n'))
                    text.chop(1);
                EXPECT_EQ(text + u'|', c.lines[0] ? QString::fromLatin1(c.lines).replace(u'|', u'\n').chopped(1) + u'|'
                                                  : QStringLiteral("|"));
            }
        }
        EXPECT_EQ(run(QStringLiteral("f.%1.OnChange := ''").arg(QLatin1String(control))), QString());
    }
}

// Lines inserted, deleted or set one after another at the start reach the
// document as one change, laid out once, and a handler of the change reads
// the lines as each change leaves them; the rest of a rich edit's text
// keeps its formatting.
TEST_F(MemoLines, ChangedInOneGo)
{
    const struct {
        const char* loop;
        int lines;
        bool lastKept;   // the last line stays where it was
    } loops[] = {
        {"for a := 1 to 300 do f.%1.Lines.Delete(0)", 300, true},
        {"for a := 1 to 300 do f.%1.Lines.Insert(0, 'new')", 900, true},
        {"for a := 0 to 299 do f.%1.Lines[a] := 'new'", 600, true},
        {"for a := 0 to 299 do f.%1.Lines.Exchange(a, 599 - a)", 600, false},
    };
    for (const char* control : {"M", "R"}) {
        for (const auto& [loop, count, lastKept] : loops) {
            SCOPED_TRACE(QStringLiteral("%1: %2").arg(QLatin1String(control), QLatin1String(loop)).toStdString());
            EXPECT_EQ(run(QStringLiteral("f.%1.Text := ''; for a := 0 to 599 do f.%1.Lines.Add(a)")
                              .arg(QLatin1String(control))),
                      QString());
            QApplication::processEvents();
            QTextCursor first(document(control));
            first.movePosition(QTextCursor::End);
            first.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            first.mergeCharFormat(bold);
            int reports = 0;
            const auto counting = QObject::connect(document(control), &QTextDocument::contentsChange, [&] { ++reports; });
            EXPECT_EQ(run(QString::fromLatin1(loop).arg(QLatin1String(control))), QString());
            QApplication::processEvents();
            QObject::disconnect(counting);
            EXPECT_LE(reports, 1);
            EXPECT_EQ(lines(control).count(u'|'), count);
            if (control == std::string_view("R") && lastKept) {
                QTextCursor last(document(control));
                last.movePosition(QTextCursor::End);
                EXPECT_EQ(last.charFormat().fontWeight(), QFont::Bold);
            }
        }
        // With a handler: each change reported, the lines read as it left them.
        EXPECT_EQ(run(QStringLiteral("f.%1.Text := 'a' + #13#10 + 'b' + #13#10 + 'c'; f.Log.Caption := ''; "
                                     "f.%1.OnChange := 'Counted'; f.%1.Lines.Delete(0); f.%1.Lines.Insert(1, 'x'); "
                                     "f.%1.Lines[0] := 'y'; f.%1.OnChange := ''; Result := f.Log.Caption")
                          .arg(QLatin1String(control))),
                  QStringLiteral("b.bb.xy.x"));
    }
}

// Every line of 4,000 deleted from the first, inserted before the first
// or set, takes a time that grows with the lines, not with their square
// (a wide bound of processor time: each took seconds a line at a time).
TEST_F(MemoLines, ThousandsOfLinesChangedOneByOne)
{
    const char* const loops[] = {
        "while f.%1.Lines.Count > 0 do f.%1.Lines.Delete(0)",
        "for a := 1 to 4000 do f.%1.Lines.Insert(0, 'new')",
        "for a := 0 to 3999 do f.%1.Lines[a] := f.%1.Lines[a] + 'new'",
    };
    for (const char* control : {"M", "R"}) {
        for (const char* loop : loops) {
            SCOPED_TRACE(QStringLiteral("%1: %2").arg(QLatin1String(control), QLatin1String(loop)).toStdString());
            EXPECT_EQ(run(QStringLiteral("f.%1.Text := ''; for a := 1 to 4000 do f.%1.Lines.Add('Line of a memo')")
                              .arg(QLatin1String(control))),
                      QString());
            QApplication::processEvents();
            const qint64 start = processCpuMs();
            EXPECT_EQ(run(QString::fromLatin1(loop).arg(QLatin1String(control))), QString());
            QApplication::processEvents();
            EXPECT_LT(processCpuMs() - start, 3000);
        }
    }
}

// A handler of the change runs once for each line changed, inserted,
// deleted or added, sees the lines and the text as that change left them,
// and runs no more when the changes reach the document's view (the event
// loop turns); whether it reads only the lines, reads the text, touches
// another control or nothing.
TEST_F(MemoLines, AHandlerRunsOnceForEachChangeAsItLeftTheLines)
{
    const struct {
        const char* handler;
        const char* seen;   // Seen, or Log's caption for Count, after
    } handlers[] = {
        {"Tally", ""},
        {"Track", "da,dx,dx,dy,fy,"},
        {"ReadText", "a\nb\nc\nd,x\na\nb\nc\nd,x\nb\nc\nd,y\nb\nc\nd,y\nb\nc\nd\ne\nf,"},
        {"Count", "nnnnn"},
    };
    for (const char* control : {"M", "R"}) {
        for (const auto& [handler, seen] : handlers) {
            SCOPED_TRACE(QStringLiteral("%1: %2").arg(QLatin1String(control), QLatin1String(handler)).toStdString());
            const QString calls = handler == std::string_view("Tally") ? QStringLiteral("5") : QStringLiteral("0");
            EXPECT_EQ(runInUnit(QStringLiteral("f.%1.OnChange := ''; f.%1.Text := 'a' + #13#10 + 'b' + #13#10 + 'c'; "
                                               "f.Calls := 0; f.Seen := ''; f.Log.Caption := ''; f.%1.OnChange := '%2'; "
                                               "f.%1.Lines.Add('d'); f.%1.Lines.Insert(0, 'x'); f.%1.Lines.Delete(1); "
                                               "f.%1.Lines[0] := 'y'; f.%1.Lines.Add('e' + #13#10 + 'f'); "
                                               "Result := f.Seen + f.Log.Caption")
                                    .arg(QLatin1String(control), QLatin1String(handler))),
                      QLatin1String(seen));
            EXPECT_EQ(runInUnit(QStringLiteral("Result := f.Calls")), calls);
            QApplication::processEvents();
            EXPECT_EQ(runInUnit(QStringLiteral("Result := f.Calls")), calls);
            EXPECT_EQ(runInUnit(QStringLiteral("Result := f.Seen + f.Log.Caption")), QLatin1String(seen));
            EXPECT_EQ(lines(control), QStringLiteral("y|b|c|d|e|f|"));
            EXPECT_EQ(document(control)->toPlainText(), QStringLiteral("y\nb\nc\nd\ne\nf"));
            // Set whole, the text is one change more.
            EXPECT_EQ(runInUnit(QStringLiteral("f.Calls := 0; f.%1.Text := 'z'; Result := f.Calls").arg(QLatin1String(control))),
                      calls == u"5" ? QStringLiteral("1") : QStringLiteral("0"));
        }
        EXPECT_EQ(run(QStringLiteral("f.%1.OnChange := ''").arg(QLatin1String(control))), QString());
    }
}

// Lines enough to overflow a rich edit's view bring its vertical bar as
// ever (and take it away again when they go); the text is laid out at the
// width the view keeps with the bar, and bars the script turned off stay
// off.
TEST_F(MemoLines, ARichEditsBarFollowsTheLinesAdded)
{
    auto* rich = child<QTextEdit>("R");
    const struct {
        const char* bars;   // what the script sets first
        Qt::ScrollBarPolicy policy;
    } cases[] = {
        {"", Qt::ScrollBarAsNeeded},
        {"f.R.ScrollBars := ssNone; ", Qt::ScrollBarAlwaysOff},
        {"f.R.ScrollBars := ssVertical; ", Qt::ScrollBarAlwaysOn},
    };
    for (const auto& [bars, policy] : cases) {
        SCOPED_TRACE(bars);
        EXPECT_EQ(run(QStringLiteral("%1f.R.Text := ''").arg(QLatin1String(bars))), QString());
        QApplication::processEvents();
        EXPECT_EQ(run(QStringLiteral("for a := 1 to 300 do f.R.Lines.Add('A line of the rich edit ' + 'that wraps in it')")),
                  QString());
        QApplication::processEvents();
        EXPECT_EQ(rich->verticalScrollBarPolicy(), policy);
        EXPECT_EQ(rich->verticalScrollBar()->isVisibleTo(rich), policy != Qt::ScrollBarAlwaysOff);
        EXPECT_EQ(rich->document()->textWidth(), rich->viewport()->width());
        EXPECT_GT(rich->document()->size().height(), rich->viewport()->height());
        EXPECT_EQ(lines("R").count(u'|'), 300);
        EXPECT_EQ(run(QStringLiteral("f.R.Text := 'a'")), QString());
        QApplication::processEvents();
        EXPECT_EQ(rich->verticalScrollBar()->isVisibleTo(rich), policy == Qt::ScrollBarAlwaysOn);
        EXPECT_EQ(rich->document()->textWidth(), rich->viewport()->width());
    }
    EXPECT_EQ(run(QStringLiteral("f.R.ScrollBars := ssNone")), QString());
}

// A run of text with no place to break a line, longer than a line holds
// many times over, is laid out in one pass: the memo's or rich edit's
// lines then wrap anywhere (Qt measured the rest of such a run again for
// each line it filled, minutes for a million characters), however the
// run came in; text without such a run wraps at word boundaries again
// once it is set whole. The run is wrapped at the view's width either way.
TEST_F(MemoLines, ALineWithoutBlanksWrapsAnywhere)
{
    const QString q(20000, u'q');
    const struct {
        const char* change;   // on the control (%1), after its text is 'a b', with S the text
        QString text;
        bool anywhere;
    } cases[] = {
        {"Text := S", q, true},
        {"Lines.Add(S)", q.left(5000), true},
        {"Lines[0] := S", q.left(3000), true},
        {"Lines.Insert(0, S)", u'x' + q.left(4000) + u'x', true},
        {"SelStart := 1; f.%1.SelText := S", q.left(2500), true},
        {"Text := S", q.left(2047) + u' ' + q.left(2047), false},
        {"Text := S", QStringLiteral("qqqqqqq ").repeated(20000), false},
        {"Text := S", QStringLiteral("qqqq-qqq").repeated(2000), false},
        {"Text := S", QString(5000, QChar(0x4E00)), false},
        {"Lines.Add(S)", q.left(100), false},
    };
    for (const char* control : {"M", "R"}) {
        auto* view = child<QAbstractScrollArea>(control);
        const auto mode = [&] {
            if (auto* memo = qobject_cast<QPlainTextEdit*>(view))
                return memo->wordWrapMode();
            return static_cast<QTextEdit*>(view)->wordWrapMode();
        };
        for (const auto& c : cases) {
            const QString change = QString::fromLatin1(c.change).replace(QStringLiteral("%1"), QLatin1String(control));
            SCOPED_TRACE(QStringLiteral("%1.%2 (%3 characters)").arg(QLatin1String(control), change).arg(c.text.size())
                             .toStdString());
            QString text = c.text;
            scripter.AddVariable(QStringLiteral("S"), text);
            EXPECT_EQ(run(QStringLiteral("f.%1.Text := 'a b'; f.%1.%2").arg(QLatin1String(control), change)), QString());
            QApplication::processEvents();
            EXPECT_EQ(mode() == QTextOption::WrapAnywhere, c.anywhere);
            if (c.anywhere) {
                // The longest block is laid out in many lines, none wider than the view.
                QTextBlock longest = document(control)->firstBlock();
                for (QTextBlock b = longest; b.isValid(); b = b.next())
                    if (b.length() > longest.length())
                        longest = b;
                ASSERT_NE(longest.layout(), nullptr);
                EXPECT_GT(longest.layout()->lineCount(), 10);
                EXPECT_LE(longest.layout()->lineAt(0).naturalTextWidth(), view->viewport()->width());
            }
            EXPECT_EQ(run(QStringLiteral("f.%1.Text := 'a b'").arg(QLatin1String(control))), QString());
            EXPECT_EQ(mode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        }
    }
}

// A long line set as a shown memo's whole text is laid out once: its
// vertical scroll bar, clearly needed, is on before the text goes in, not
// coming after it and laying the text out again at the narrower width. The
// bar's policy is the control's own after (as needed; off stays off).
TEST_F(MemoLines, ALongLineIsLaidOutOnceAndItsBarIsThere)
{
    QString q(20000, u'q');
    scripter.AddVariable(QStringLiteral("S"), q);
    for (const char* control : {"M", "R"}) {
        SCOPED_TRACE(control);
        auto* view = child<QAbstractScrollArea>(control);
        ASSERT_TRUE(view->isVisible());
        EXPECT_EQ(run(QStringLiteral("f.%1.Text := 'a b'").arg(QLatin1String(control))), QString());
        QApplication::processEvents();
        ASSERT_FALSE(view->verticalScrollBar()->isVisible());
        int laterResizes = 0;
        QTextDocument* text = document(control);
        EventSpy resizes(view->viewport(), [&](QEvent* e) {
            if (e->type() == QEvent::Resize && text->characterCount() > 2048)
                ++laterResizes;
        });
        EXPECT_EQ(run(QStringLiteral("f.%1.Text := S").arg(QLatin1String(control))), QString());
        QApplication::processEvents();
        EXPECT_EQ(laterResizes, 0);
        EXPECT_TRUE(view->verticalScrollBar()->isVisible());
        EXPECT_EQ(view->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        const QTextBlock block = text->firstBlock();
        ASSERT_NE(block.layout(), nullptr);
        EXPECT_LE(block.layout()->lineAt(0).naturalTextWidth(), view->viewport()->width());

        // Bars the script turned off stay off.
        EXPECT_EQ(run(QStringLiteral("f.%1.Text := 'a b'; f.%1.ScrollBars := ssNone; f.%1.Text := S").arg(QLatin1String(control))),
                  QString());
        QApplication::processEvents();
        EXPECT_FALSE(view->verticalScrollBar()->isVisible());
        EXPECT_EQ(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

        // Bars a handler of the change set stay as it set them.
        EXPECT_EQ(run(QStringLiteral("f.%1.Text := 'a b'").arg(QLatin1String(control))), QString());
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        QApplication::processEvents();
        EXPECT_EQ(run(QStringLiteral("f.%1.OnChange := 'BarsOn'; f.%1.Text := S; f.%1.OnChange := ''").arg(QLatin1String(control))),
                  QString());
        EXPECT_EQ(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }
}

// A memo's or rich edit's selection walked over its lines, read and
// replaced (SelStart, SelLength, SelText, ClearSelection), a line end
// counting as one character and read as #10: each result as the text says
// after the changes before it, the lines read in between too, while the
// document takes the changes as one edit, reported once (a handler of the
// change hears each).
TEST_F(MemoLines, SelectionEditsGiveTheirTextsAsOneEdit)
{
    const struct {
        const char* handler;
        const char* statements;   // f.X the control
        const char* result;
    } cases[] = {
        {"", "for a := 0 to 3 do begin f.X.SelStart := a * 5; f.X.SelLength := 2; "
             "c := c + f.X.SelText + Str(f.X.SelStart); f.X.SelText := 'XYZ'; "
             "c := c + '>' + Str(f.X.SelStart) + ':' + Str(f.X.SelLength) + ';'; end; "
             "Result := c + f.X.Lines[1] + '|' + f.X.Text",
         "ab0>3:0;ab5>8:0;ab10>13:0;ab15>18:0;XYZ2|XYZ1\nXYZ2\nXYZ3\nXYZ4"},
        {"Tagged", "for a := 0 to 3 do begin f.X.SelStart := a * 5; f.X.SelLength := 2; f.X.SelText := 'XYZ'; end; "
                   "Result := Str(f.X.Tag) + f.X.Lines[3]",
         "4XYZ4"},
        {"", "f.X.SelStart := 2; f.X.SelLength := 3; c := f.X.SelText; f.X.SelText := '-'; "
             "Result := c + '|' + Str(f.X.Lines.Count) + f.X.Lines[0] + '|' + Str(f.X.SelStart)",
         "1\na|3ab-b2|3"},
        {"", "f.X.SelStart := 3; f.X.SelText := #13#10 + 'new'; "
             "Result := Str(f.X.SelStart) + '|' + Str(f.X.Lines.Count) + f.X.Lines[1] + f.X.Lines[2]",
         "7|5newab2"},
        {"", "f.X.Lines.Add('ab5'); f.X.SelStart := 0; f.X.SelLength := 2; f.X.SelText := 'Q'; f.X.Lines.Add('ab6'); "
             "Result := f.X.Lines[0] + f.X.Lines[4] + f.X.Lines[5] + Str(f.X.Lines.Count)",
         "Q1ab5ab66"},
        {"", "f.X.SelStart := 4; f.X.SelLength := 4; f.X.ClearSelection; f.X.SelLength := 1; f.X.SelText := ''; "
             "Result := Str(f.X.SelStart) + f.X.Lines[1] + Str(f.X.Lines.Count)",
         "4b33"},
    };
    // Numbers as texts (the scripts here have no library).
    scripter.DefineMethod(QStringLiteral("Str"), 1, tkString, nullptr,
                          TMachineProc{[](void*, TatVirtualMachine& m) {
                                           m.ReturnOutputArg(Variant(VariantToString(m.GetInputArg(0))));
                                       },
                                       &scripter});
    for (const char* control : {"M", "R"}) {
        for (const auto& c : cases) {
            const QString statements =
                QString::fromLatin1(c.statements).replace(QStringLiteral("f.X."), QStringLiteral("f.%1.").arg(QLatin1String(control)));
            SCOPED_TRACE(statements.toStdString());
            QTextDocument* text = document(control);
            EXPECT_EQ(run(QStringLiteral("f.%1.OnChange := ''; f.%1.Tag := 0; "
                                         "f.%1.Text := 'ab1' + #13#10 + 'ab2' + #13#10 + 'ab3' + #13#10 + 'ab4'")
                              .arg(QLatin1String(control))),
                      QString());
            QApplication::processEvents();
            int reports = 0;
            const auto counting = QObject::connect(text, &QTextDocument::contentsChange, [&] { ++reports; });
            EXPECT_EQ(run(QStringLiteral("c := ''; f.%1.OnChange := '%2'; %3")
                              .arg(QLatin1String(control), QLatin1String(c.handler), statements)),
                      QLatin1String(c.result));
            EXPECT_LE(reports, 1);
            QApplication::processEvents();
            QObject::disconnect(counting);
            EXPECT_EQ(reports, 1);
            EXPECT_EQ(run(QStringLiteral("f.%1.OnChange := ''").arg(QLatin1String(control))), QString());
        }
    }
}

// Lines changed one after another, with a change handler that keeps a
// count in its control's Tag, and a rich edit's lines selected and
// coloured one after another without one: the document takes all the
// changes as one edit, reported and laid out once (a rich edit lays out
// the whole text after a change, so each reported alone made a run of
// them quadratic), while the handler runs for each change as it comes.
TEST_F(MemoLines, ChangesStayOneEditWhileHandlersKeepTagsAndFormatsChange)
{
    const struct {
        const char* control;
        const char* handler;
        const char* loop;
        const char* tag;   // the control's Tag after
    } cases[] = {
        {"M", "Tagged", "for a := 1 to 40 do f.M.Lines.Insert(0, 'new')", "40"},
        {"R", "Tagged", "for a := 1 to 40 do f.R.Lines.Insert(0, 'new')", "40"},
        {"R", "Tagged", "for a := 0 to 39 do f.R.Lines[a] := 'set'", "40"},
        {"R", "", "for a := 0 to 39 do begin f.R.SelStart := a * 5; f.R.SelLength := 3; "
                  "f.R.SelAttributes.Color := clRed; end", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loop);
        QTextDocument* text = document(c.control);
        EXPECT_EQ(run(QStringLiteral("f.%1.OnChange := ''; f.%1.Tag := 0; f.%1.Text := ''; "
                                     "for a := 1 to 40 do f.%1.Lines.Add('line')").arg(QLatin1String(c.control))),
                  QString());
        QApplication::processEvents();
        int reports = 0;
        const auto counting = QObject::connect(text, &QTextDocument::contentsChange, [&] { ++reports; });
        EXPECT_EQ(run(QStringLiteral("f.%1.OnChange := '%2'; %3; Result := f.%1.Tag")
                          .arg(QLatin1String(c.control), QLatin1String(c.handler), QLatin1String(c.loop))),
                  QLatin1String(c.tag));
        EXPECT_LE(reports, 1);
        QApplication::processEvents();
        QObject::disconnect(counting);
        EXPECT_EQ(reports, 1);
        EXPECT_EQ(run(QStringLiteral("Result := f.%1.Tag").arg(QLatin1String(c.control))), QLatin1String(c.tag));
        if (!*c.handler) {
            // Each line's first three characters are red.
            for (int line = 0; line < 40; ++line) {
                QTextCursor at(text->findBlockByNumber(line));
                at.movePosition(QTextCursor::NextCharacter);
                EXPECT_EQ(at.charFormat().foreground().color(), QColor(Qt::red)) << line;
            }
        }
        EXPECT_EQ(run(QStringLiteral("f.%1.OnChange := ''").arg(QLatin1String(c.control))), QString());
    }
}

// A selection's text the script replaces (SelText) or deletes
// (ClearSelection) is a step of the control's undo, as the user's own
// typing is: the user's Ctrl+Z and the script's Undo take the script's
// change back first, then what the user typed before it.
TEST_F(MemoLines, ASelectionsEditIsUndoneLikeTheUsers)
{
    for (const char* control : {"M", "R"}) {
        SCOPED_TRACE(control);
        auto* view = child<QAbstractScrollArea>(control);
        ASSERT_NE(view, nullptr);
        const auto text = [&] { return document(control)->toPlainText(); };
        ASSERT_EQ(run(QStringLiteral("f.%1.Text := 'one two'").arg(QLatin1String(control))), QString());
        view->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(view, QStringLiteral("!"));
        ASSERT_EQ(text(), QStringLiteral("one two!"));
        EXPECT_EQ(run(QStringLiteral("f.%1.SelStart := 4; f.%1.SelLength := 3; f.%1.SelText := 'TWO'; Result := f.%1.Text")
                          .arg(QLatin1String(control))),
                  QStringLiteral("one TWO!"));
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(text(), QStringLiteral("one two!"));
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(text(), QStringLiteral("one two"));
        // (the script's changes one after another are one step)
        EXPECT_EQ(run(QStringLiteral("f.%1.SelStart := 0; f.%1.SelLength := 4; f.%1.ClearSelection; f.%1.SelText := '1 '; "
                                     "c := f.%1.Text; f.%1.Undo; Result := c + '|' + f.%1.Text")
                          .arg(QLatin1String(control))),
                  QStringLiteral("1 two|one two"));
    }
}
