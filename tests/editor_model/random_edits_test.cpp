// A seeded random driver over every kind of edit: after each step the cached
// line states agree with a scan from line 0 and the length cache with the
// lines; undoing everything gives the start text back, redoing the end text.
#include "editor/model/memo.h"
#include "common/qstring_print.h"
#include "pascal_vocab.h"
#include <gtest/gtest.h>
#include <random>

namespace {

// Keeps the clipboard text in memory, so pastes depend only on the seed. The driver writes the
// text field directly before each paste.
struct Clip : TMemoClipboard {
    QString t;
    QString Text() const override { return t; }
    void SetText(const QString& s) override { t = s; }
};

QString randomPiece(std::mt19937& rng)
{
    // The pieces are unbalanced on purpose: openers without closers, lone quotes, all three kinds
    // of line end, and region marks. They are joined without separators, so one to five of them
    // can form tokens and comment borders that no single piece contains.
    static const QStringList parts = {
        "begin", "end;", "{ note", "}", "(*", "*)", "'str", "'", "// c", "x := 1;", "  ", "if a then",
        "\r\n", "\n", "\r", "\t", "12.5", "$FF", "Writeln('a{');", "q",
        "\r\nprocedure P;\r\n", "\r\n{$REGION 'r'}\r\n", "\r\n{$ENDREGION}\r\n", "try\r\n"};
    QString r;
    const int n = 1 + int(rng() % 5);
    for (int i = 0; i < n; ++i)
        r += parts[int(rng() % parts.size())];
    return r;
}

void checkStates(TScrCustomMemo& m, const TLexVocabulary& v, int step)
{
    TStyle s;
    for (int i = 0; i < m.LineCount(); ++i) {
        TStyle cached;
        if (m.GetCachedStyle(i, cached)) {
            // A fatal assertion only leaves this helper, so the caller has to look for the failure
            // itself.
            ASSERT_TRUE(cached == s) << "stale state on line " << i << " after step " << step;
        }
        s = ScanLineState(v, s, m.Line(i));
    }
    const auto& lens = m.Lines().ListLengths();
    ASSERT_EQ(int(lens.size()), m.LineCount()) << "step " << step;
    for (int i = 0; i < m.LineCount(); ++i)
        ASSERT_EQ(lens[size_t(i)], m.Line(i).size()) << "length of line " << i << " after step " << step;
}

// Rows counted the slow way: a collapsed node hides the lines up to its end.
void checkRows(const TScrCustomMemo& m, int step)
{
    if (!m.CodeFoldingEnabled())
        return;
    std::vector<bool> hidden(size_t(m.LineCount()), false);
    // A collapsed node that is already hidden is skipped, since the outer node's range decides. A
    // node without an end returns a negative line and hides nothing.
    for (int i = 0; i < m.LineCount(); ++i)
        if (m.IsNode(i) && !m.GetExpandNode(i) && !hidden[size_t(i)])
            for (int k = i + 1, e = m.GetNodeEndLine(i); e >= 0 && k <= e; ++k)
                hidden[size_t(k)] = true;
    int row = 0;
    for (int i = 0; i < m.LineCount(); ++i) {
        if (hidden[size_t(i)])
            continue;
        // Both directions are checked for each visible line, so the two mappings must be exact
        // inverses. Word wrap stays off in this test, so one visible line is one row.
        ASSERT_EQ(m.LineIndexToVisIndex(i), row) << "line " << i << " after step " << step;
        ASSERT_EQ(m.VisIndexToLineIndex(row), i) << "row " << row << " after step " << step;
        ++row;
    }
}

void randomStep(TScrCustomMemo& m, Clip& clip, std::mt19937& rng)
{
    // Taking the remainder of the raw generator output keeps a seed's run the same with every
    // standard library; the library's own distributions may differ between implementations.
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    auto randomPos = [&](int& x, int& y) {
        y = pick(m.LineCount());
        // Up to two columns past the line end are allowed, so edits beyond the text are tried too.
        x = pick(int(m.Line(y).size()) + 3);
    };
    int x, y;
    switch (pick(25)) {
    case 0: case 1: case 2: {
        static const QString chars = QStringLiteral("ab {}'(*)/ x;");
        QChar c = chars[pick(int(chars.size()))];
        m.KeyPress(c);
        break;
    }
    case 3: { QChar c(13); m.KeyPress(c); break; }
    case 4: { int k = vk::Back; m.KeyDown(k, 0); break; }
    case 5: { int k = vk::Delete; m.KeyDown(k, 0); break; }
    case 6: { int k = vk::Tab; m.KeyDown(k, pick(3) == 0 ? TShiftState(ssShift) : 0u); break; }
    case 7: randomPos(x, y); m.SetCursor(x, y); m.ClearSelection(); break;
    case 8: case 9: {
        m.SetSelectionMode(smText);
        randomPos(x, y);
        m.SetCursor(x, y);
        m.ClearSelection();
        randomPos(x, y);
        m.SetCursor(x, y);
        // Sets the selection's end to the second position, which may lie before the first. Half
        // the runs then delete the selection and half replace it.
        m.SelEndX = x;
        m.SelEndY = y;
        if (pick(2))
            m.DeleteSelection();
        else
            m.SetSelection(randomPiece(rng));
        break;
    }
    case 10: clip.t = randomPiece(rng); m.PasteFromClipBoard(); break;
    case 11: {
        m.SetSelectionMode(smBlock);
        randomPos(x, y);
        m.SetCursor(x, y);
        // The block may reach two lines further down, but not past the last line. Its width can be
        // 0.
        const int y2 = std::min(y + pick(3), m.LineCount() - 1);
        m.BlockSelection = {x, y, x + pick(4), y2};
        if (pick(2))
            m.DeleteSelection();
        else {
            // The block is emptied first, so the text goes in at the caret with block mode still
            // on. The mode returns to text below because the other steps rely on it.
            m.BlockSelection = {};
            m.SetSelection(QStringLiteral("ab\r\ncd\r\n{x\r\n"));
        }
        m.SetSelectionMode(smText);
        break;
    }
    case 12: m.DeleteLine(); break;
    case 13: m.BlockIndent(pick(m.LineCount()), pick(m.LineCount()), pick(2) ? 2 : -3, true); break;
    case 14: { int k = vk::Back; m.KeyDown(k, ssCtrl); break; }
    case 15: { int k = vk::Insert; m.KeyDown(k, 0); break; }
    case 16: m.SmartTabs = !m.SmartTabs; break;
    case 17: m.AutoIndent = !m.AutoIndent; break;
    case 18: m.AutoExpand = !m.AutoExpand; break;
    case 19: m.TrimTrailingSpaces = !m.TrimTrailingSpaces; break;
    // Queries at random lines put cached states in varying places, which later edits must then
    // keep right.
    case 20: m.GetLineStyle(pick(m.LineCount())); m.LineSegments(pick(m.LineCount())); break;
    case 21: randomPos(x, y); m.InsertTextAtXY(randomPiece(rng), x, y); break;
    // Each replacement puts an opening brace where a block end was, so one step can change the
    // comment state of much of the text.
    case 22: m.PlaceCaret(0, 0); m.ClearSelection(); m.FindAndReplace("end", "{e", TFindOptions{frDown}); break;
    case 23: randomPos(x, y); m.PlaceCaret(x, y); m.ClearSelection(); m.SetCurY(pick(m.LineCount())); break;
    case 24: {
        std::vector<int> nodes;
        for (int i = 0; i < m.LineCount(); ++i)
            if (m.IsNode(i))
                nodes.push_back(i);
        // Without this test, pick(0) would take a remainder by zero.
        if (!nodes.empty())
            m.ToggleNode(nodes[size_t(pick(int(nodes.size())))]);
        break;
    }
    }
}

} // namespace

TEST(RandomEdits, StatesLengthsAndUndoStayExact)
{
    const TLexVocabulary testVocab = PascalVocabulary();
    editor::TScrPascalMemoStyler styler;
    for (unsigned seed = 1; seed <= 160; ++seed) {
        std::mt19937 rng(seed);
        TScrCustomMemo m;
        Clip clip;
        m.SetClipboard(&clip);
        // half the runs with the Pascal styler: URL runs, folding after typing
        if (seed % 2) {
            m.SetVocabulary(&testVocab);
        } else {
            m.SetSyntaxStyles(&styler);
            m.SetCodeFoldingEnabled(true);
        }
        // The expected states must come from the vocabulary the memo really uses, which differs
        // between odd and even seeds.
        const TLexVocabulary& v = *m.Vocabulary();
        QString start;
        for (int i = 0; i < 30; ++i) {
            start += randomPiece(rng) + (i % 7 ? QLatin1String("\r\n") : QLatin1String(" http://x.y/z'a'\r\n"));
            if (i % 4 == 0) // whole routines, so that there are regions to fold
                start += QLatin1String("procedure R;\r\nbegin\r\n  x := 1;\r\nend;\r\n");
        }
        m.SetText(start);
        m.GetLineStyle(m.LineCount() - 1);
        // Taken from the memo rather than from start, because the pieces mix CR, LF and CR LF and
        // undo can only return to the text as the memo holds it.
        const QString startText = m.Text();
        for (int step = 0; step < 60; ++step) {
            randomStep(m, clip, rng);
            checkStates(m, v, step);
            checkRows(m, step);
            // Stops at the first bad step and names the seed, which is enough to replay the run.
            if (HasFatalFailure())
                FAIL() << "seed " << seed;
        }
        m.SetOverwrite(false);
        const QString endText = m.Text();
        // Undoing back to the start text needs each entry still on the list, so the sixty steps
        // must stay below 100 entries.
        ASSERT_LT(m.UndoList().Count(), 100) << "seed " << seed;
        while (m.CanUndo())
            m.Undo();
        ASSERT_EQ(m.Text(), startText) << "seed " << seed;
        // The steps -1 and -2 in a message stand for the checks after undoing and after redoing
        // everything.
        checkStates(m, v, -1);
        while (m.CanRedo())
            m.Redo();
        ASSERT_EQ(m.Text(), endText) << "seed " << seed;
        checkStates(m, v, -2);
    }
}

