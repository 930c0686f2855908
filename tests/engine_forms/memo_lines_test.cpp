// The lines of memos and rich edits as scripts reach them: added at the
// end and read one by one as the text says, whatever changed it last (a
// script, the user, a handler of the change), and added without setting
// the whole text again (the user's caret and the rich edit's formatting
// stay).
#include "form_test_support.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>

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
procedure Grow(Sender);
begin
  Log.Caption := Log.Caption + 'c';
  if Sender.Lines.Count < 3 then
    Sender.Lines.Add('more');
end;
begin
end
)";

struct MemoLines : ScriptedForm {
    void SetUp() override { open("TMemoForm", kMemoForm, kMemoScript); }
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
