// Completion filtering, accepted text and the parameter hint parts.
#include "common/qstring_print.h"
#include "editor/model/memo.h"
#include <gtest/gtest.h>

#include <QPoint>
#include <cstring>

TEST(Completion, FilterAcceptAndHint)
{
    editor::TScrPascalMemoStyler styler;
    styler.AutoCompletion() = {"function GetProperty(AName: string): Variant", "procedure SetProperty(A: string)",
                               "var VORN.Count"};
    styler.HintParameter().Parameters = {"GetProperty(Name: string; Value: Variant)"};
    TScrCustomMemo m;
    m.SetSyntaxStyles(&styler);
    int index = -1;
    EXPECT_EQ(m.FilterAutoCompletionList("GE", m.FillAutoCompletionList(""), index),
              editor::TCompletionList{"function GetProperty(AName: string): Variant"});
    EXPECT_EQ(m.FilterAutoCompletionList("CO", m.FillAutoCompletionList(""), index),
              editor::TCompletionList{"var VORN.Count"});
    m.AutoCompletion.FromFirstChar = false;
    EXPECT_EQ(m.FilterAutoCompletionList("PROP", m.FillAutoCompletionList(""), index).size(), 2);
    // the host's entries keep their kind codes through the filter
    m.OnGetAutoCompletionList = [](const QString&, editor::TCompletionList& list) {
        list << editor::TCompletionEntry("procedure Clear", editor::ckMethod);
    };
    EXPECT_EQ(m.FilterAutoCompletionList("CLE", {}, index),
              editor::TCompletionList{editor::TCompletionEntry("procedure Clear", editor::ckMethod)});
    m.OnGetAutoCompletionList = nullptr;

    m.SetText("x := Get");
    m.SetCursor(8, 0);
    m.AcceptAutoCompletion("function GetProperty(AName: string): Variant", true);
    EXPECT_EQ(m.Text(), "x := GetProperty()");
    EXPECT_EQ(m.CurX(), 17);
    m.Undo();
    EXPECT_EQ(m.Text(), "x := Get");
    m.OnInsertAutoCompletionEntry = [](QString& e) { e = "Exactly"; };
    m.SetCursor(8, 0);
    m.AcceptAutoCompletion("function GetProperty(AName: string): Variant", true);
    EXPECT_EQ(m.Text(), "x := Exactly");

    m.SetText("GetProperty(a, b");
    m.SetCursor(16, 0);
    QString p1, p2, p3;
    int active = 0;
    ASSERT_TRUE(m.UpdateParameterHint(p1, p2, p3, active));
    EXPECT_EQ(p1, "Name: string;");
    EXPECT_EQ(p2, " Value: Variant");
    EXPECT_EQ(active, 2);
    m.SetText("Foo(a)");
    m.SetCursor(6, 0);
    EXPECT_FALSE(m.UpdateParameterHint(p1, p2, p3, active));
    QString token;
    int pi = 0;
    EXPECT_EQ(m.FindHintToken("X := VORN.GETPROPERTY(1, 2", 26, token, pi), 21);
    EXPECT_EQ(token, "VORN.GETPROPERTY");
    EXPECT_EQ(pi, 1);
}

// What a pause after a start token opens, and when the parameter hint is
// asked for: after every caret move with hpAuto unless the last key went
// down with Ctrl, and after an entry with brackets went in, whatever the
// setting.
TEST(Completion, TimerAndHintRequests)
{
    TScrCustomMemo m;
    int lists = 0, hints = 0;
    QPoint dot;
    m.OnShowAutoCompletion = [&](bool isDot, int x, int y) {
        ++lists;
        EXPECT_TRUE(isDot);
        dot = {x, y};
    };
    m.OnShowParameterHint = [&] { ++hints; };
    struct Case {
        const char* text;
        bool autoDisplay;
        int lists;
    } cases[] = {
        {"  vorn.TableLookup(", true, 1}, // a bracket opens the list as a dot does
        {"  vorn.", true, 1},
        {"x  ", true, 0},                 // blanks before the caret: no word
        {"  vorn.", false, 0},
    };
    for (const Case& c : cases) {
        m.SetText(c.text);
        m.SetCursor(int(strlen(c.text)), 0);
        m.AutoCompletion.AutoDisplay = c.autoDisplay;
        lists = 0;
        m.AutoCompleteTimerExpired();
        EXPECT_EQ(lists, c.lists) << c.text;
        if (c.lists)
            EXPECT_EQ(dot, QPoint(int(strlen(c.text)), 0)) << c.text;
    }
    m.AutoCompletion.AutoDisplay = true;
    m.AutoCompletion.Active = false;
    lists = 0;
    m.AutoCompleteTimerExpired();
    EXPECT_EQ(lists, 0);

    m.SetText("Foo(a, b)");
    m.SetCursor(0, 0);
    hints = 0;
    int key = vk::Right;
    m.KeyDown(key, 0);
    EXPECT_EQ(hints, 1);
    key = vk::Right;
    m.KeyDown(key, ssCtrl);
    EXPECT_EQ(hints, 1); // Ctrl held: no automatic hint
    m.AutoHintParameters = editor::hpManual;
    key = vk::Left;
    m.KeyDown(key, 0);
    EXPECT_EQ(hints, 1);
    m.AutoHintParameters = editor::hpNone;
    m.SetText("x := Get");
    m.SetCursor(8, 0);
    m.AcceptAutoCompletion("function GetProperty(AName: string): Variant", true);
    EXPECT_EQ(hints, 2);
    m.AcceptAutoCompletion("var Count", true);
    EXPECT_EQ(hints, 2);
}

// The parameter hint is refused in a comment, judged where the caret
// stands: the code just after a comment that closes on the caret line (or
// before one that opens after the caret) has its hint; a call typed inside a
// comment that opens on the caret line, a line comment among them, has none.
// Brackets and commas in comments and strings are no code: the hint is the
// call's, at its parameter; a string left open on the line above is no
// string on the caret's line.
TEST(Completion, TheParameterHintIsRefusedInACommentJudgedAtTheCaret)
{
    editor::TScrPascalMemoStyler styler;
    styler.HintParameter().Parameters = {"GetProperty(Name: string; Value: Variant)"};
    TScrCustomMemo m;
    m.SetSyntaxStyles(&styler);
    const struct {
        const char* text; // the caret at the end of the last line, or at "|"
        bool hint;
    } cases[] = {
        {"{ notes\r\n} GetProperty(a, ", true},
        {"{ notes\r\n}GetProperty(a, ", true},
        {"(* notes\r\n*) GetProperty(a, ", true},
        {"{ a } GetProperty(a, ", true},
        {"(* a *)GetProperty(a, ", true},
        {"s := '{'; GetProperty(a, ", true},
        {"s := '//'; GetProperty(a, ", true},
        {"s := 'a'+GetProperty(a, ", true},
        {"x:=GetProperty(a, ", true},
        {"Foo(a,GetProperty(a, ", true},
        {"GetProperty(a, { notes }", true},
        {"GetProperty({ a, b } a, ", true},
        {"GetProperty('a)', ", true},
        {"GetProperty('(', ", true},
        {"GetProperty('x,y', (* ), *)", true},
        // a string left open on the line above ends with its line
        {"s := 'open\r\nGetProperty(a, ", true},
        {"s := 'open\r\n{ GetProperty(a, ", false},
        {"GetProperty(a, (* notes *)", true},
        {"GetProperty(a, |{ notes", true},
        {"GetProperty(a, {", false},
        {"GetProperty(a, //", false},
        {"GetProperty(a, |// notes", true},
        {"{ notes\r\nGetProperty(a, ", false},
        {"{ see GetProperty(a, ", false},
        {"x := 1; // GetProperty(a, ", false},
        {"(* see GetProperty(a, ", false},
        {"{ a } { see GetProperty(a, ", false},
    };
    for (const auto& c : cases) {
        QString text = QString::fromLatin1(c.text);
        const int bar = int(text.indexOf(QLatin1Char('|')));
        text.remove(QLatin1Char('|'));
        m.SetText(text);
        const int y = m.LineCount() - 1;
        m.SetCursor(bar >= 0 ? bar : int(m.Line(y).size()), y);
        QString p1, p2, p3;
        int active = 0;
        EXPECT_EQ(m.UpdateParameterHint(p1, p2, p3, active), c.hint) << c.text;
        if (c.hint)
            EXPECT_EQ(p2, " Value: Variant") << c.text;
    }
}

// An accepted entry replaces the word the list was filtered by, and only
// that word: the symbols around it (an assignment written without blanks, the
// statement's semicolon, an operator) stay.
TEST(Completion, AcceptedEntryReplacesOnlyTheWordAroundTheCaret)
{
    editor::TScrPascalMemoStyler styler;
    TScrCustomMemo m;
    m.SetSyntaxStyles(&styler);
    const struct {
        const char* text;
        int x;
        const char* after;
    } cases[] = {
        {"x := na;", 7, "x := names;"},
        {"x:=na", 5, "x:=names"},
        {"x := na+1;", 7, "x := names+1;"},
        {"if na>0 then", 5, "if names>0 then"},
        {"x := nam", 6, "x := names"},       // the rest of the word goes too
        {"f(na, 1)", 4, "f(names, 1)"},
        {"s := s+na[1];", 9, "s := s+names[1];"},
    };
    for (const auto& c : cases) {
        m.SetText(c.text);
        m.SetCursor(c.x, 0);
        m.AcceptAutoCompletion("var names: array[0..3] of string", true);
        EXPECT_EQ(m.Text(), c.after) << c.text;
    }
}

TEST(CopyPayload, FormatsAskedForHoldTheSelectedPartsOnly)
{
    editor::TScrPascalMemoStyler styler;
    TScrCustomMemo m;
    m.SetSyntaxStyles(&styler);
    m.SetText("begin x & <y>\r\nend;");
    m.SetCursor(0, 0);
    m.SelStartX = 6;
    m.SelEndY = 1;
    m.SelEndX = 3;
    TMemoCopyPayload p = m.CopyPayload();
    EXPECT_EQ(p.Text, "x & <y>\r\nend");
    EXPECT_TRUE(p.Rtf.isEmpty());
    EXPECT_TRUE(p.Html.isEmpty());
    m.ClipboardFormats = cfText | cfRTF | cfHTML;
    p = m.CopyPayload();
    EXPECT_TRUE(p.Rtf.startsWith("{\\rtf1"));
    EXPECT_FALSE(p.Rtf.contains("begin"));
    EXPECT_TRUE(p.Html.startsWith("Version:"));
    EXPECT_TRUE(p.Html.contains("&amp;"));
    EXPECT_TRUE(p.Html.contains("&lt;"));
    EXPECT_TRUE(p.Html.contains("&gt;"));
    EXPECT_FALSE(p.Html.contains("begin"));
    EXPECT_FALSE(p.Html.contains("end;"));
}

// Printing the selection prints the selected text only, numbered from the
// selection's first line.
TEST(PrintSelection, TheSelectedTextOnly)
{
    editor::TScrPascalMemoStyler styler;
    TScrCustomMemo m;
    m.SetSyntaxStyles(&styler);
    m.SetText("zero\r\nalpha beta\r\ngamma delta\r\nlast");
    struct Case {
        int x1, y1, x2, y2;
        QStringList lines;
    } cases[] = {
        {6, 1, 5, 2, {"beta", "gamma"}},
        {5, 2, 6, 1, {"beta", "gamma"}}, // made backwards
        {0, 1, 0, 2, {"alpha beta"}},    // ending at a line's start: nothing of that line
    };
    for (const Case& c : cases) {
        m.SelStartX = c.x1;
        m.SelStartY = c.y1;
        m.SelEndX = c.x2;
        m.SelEndY = c.y2;
        TScrCustomMemo printed;
        m.SelectionPrintCopy(printed);
        EXPECT_EQ(printed.Lines().ToStringList(), c.lines);
        EXPECT_EQ(printed.Gutter.LineNumberStart, 2);
        EXPECT_EQ(printed.SyntaxStyles(), &styler);
    }
}

// The typed letters are looked for in the entry's own name, whatever its
// label holds after it: dots in a type, a default value or brackets do not
// hide the name, while a class or object prefix before the name is passed
// over as before.
TEST(Completion, TheFilterFindsTheNameWhateverTheLabelHoldsAfterIt)
{
    struct Row {
        const char* entry;
        const char* token;  // upper-cased, as the editor passes it
        bool offered;
    };
    const Row rows[] = {
        {"var names: array[0..3] of string", "NA", true},
        {"var names: array[0..3] of string", "NAMES", true},
        {"var names: array[0..3] of string", "STR", false},
        {"var grid: array[1..2, 0..9] of Double", "GR", true},
        {"var p: Forms.TForm", "P", true},
        {"var p: Forms.TForm", "TF", false},
        {"function Area(w: Double = 1.5): Double", "AR", true},
        {"procedure Log(s: string)", "LO", true},
        {"property Cells[ACol, ARow: Integer]: Units.TCell", "CE", true},
        {"event OnClick: Classes.TNotifyEvent", "ONC", true},
        {"var VORN.Count", "CO", true},
        {"var VORN.Count", "VO", false},
        {"procedure TForm1.Button1Click(Sender: TObject)", "BU", true},
        {"Rate", "RA", true},
    };
    TScrCustomMemo m;
    for (const Row& r : rows) {
        int index = -1;
        const editor::TCompletionList out =
            m.FilterAutoCompletionList(QString::fromLatin1(r.token), {editor::TCompletionEntry(r.entry)}, index);
        EXPECT_EQ(out.size() == 1, r.offered) << r.entry << " / " << r.token;
    }
}
