/*
 * Holds the text of an editor control and what hangs on its lines: caret, selection, scroll
 * position, undo steps and line marks. Edits within the text go through ReplaceText, which swaps a
 * span of the line list and, inside an edit scope, notes the change in m_pending. Record moves
 * those changes into an undo step, and ApplyChanges replays them through ReplaceText in either
 * direction. LinesReplaced shifts the state kept here as line numbers, while per-line marks live
 * in the line list. EndEdit turns leftover changes into a step when the outermost scope closes.
 * SetCurX and SetCurY clamp the caret and scroll it into view.
 */
#include "editor/model/memo.h"
#include "platform/rtl/exceptions.h"
#include <algorithm>

namespace {
// Change texts separate lines with a lone CR. ReplaceText counts and splits on it alone, so a text
// passed there must not carry CR LF pairs, or the LF would stay in the line.
const QChar CR = QLatin1Char('\r');

int countBreaks(const QString& s)
{
    return int(s.count(CR));
}

QString blanks(int n)
{
    return n > 0 ? QString(n, QLatin1Char(' ')) : QString();
}

// Cuts everything up to code 32 from the end, so tabs and control characters go as well as blanks:
// "ab", a blank and a tab give 2.
int trimmedLength(const QString& s)
{
    int n = int(s.size());
    while (n > 0 && s[n - 1].unicode() <= 32)
        --n;
    return n;
}
} // namespace

TScrCustomMemo::TScrCustomMemo()
    : m_ownLines(std::make_unique<TScrMemoStrings>()),
      m_lines(m_ownLines.get()),
      m_ownUndo(std::make_unique<TVuvUndoList>(this)),
      m_activeUndo(m_ownUndo.get()),
      m_bookmarks(10, -1)
{
    m_lines->Memo = this;
    m_lines->TrailingLineBreak = false;
    m_lines->Replace(0, 0, QStringList{QString()});
    // Hooked up only after the first empty line is in, so construction raises no change.
    m_lines->OnChange = [this] { TextChanged(); };
}

TScrCustomMemo::~TScrCustomMemo()
{
    SetMemoSource(nullptr);
    SetMemoChecker(nullptr);
    for (editor::TScrCustomMemoStyler* st : {m_styler, m_ownStyler})
        if (st)
            st->RemoveFreeNotification(this);
    // The callback captures this memo, so it is unhooked before the members it uses are destroyed.
    m_lines->OnChange = nullptr;
    m_lines->Memo = nullptr;
}

void TScrCustomMemo::TextChanged()
{
    if (m_updateCount > 0) {
        m_changedInBatch = true; // one change when the outermost batch ends
        return;
    }
    UpdateBlockLines();
    MatchBlockPair();
    if (OnChange && !DisableChange)
        OnChange();
}

void TScrCustomMemo::EndUpdate()
{
    // Inner calls only count down, and a call without an open batch is ignored. With two batches
    // open the first call takes the count from 2 to 1 and returns, the second reaches 0 and does
    // the work put off meanwhile.
    if (m_updateCount == 0 || --m_updateCount > 0)
        return;
    UpdateMaxLength();
    m_wrapValid = false;
    if (m_changedInBatch) {
        m_changedInBatch = false;
        TextChanged();
    }
}

void TScrCustomMemo::SetUndoLimit(int v)
{
    if (v == m_undoLimit)
        return;
    // At least one step is kept and at most 100: a limit of 0 becomes 1, 500 becomes 100.
    m_undoLimit = std::clamp(v, 1, 100);
    m_ownUndo->SetLimit(m_undoLimit);
}

void TScrCustomMemo::SetSelectionMode(TSelectionMode m)
{
    if (m == m_selectionMode)
        return;
    m_selectionMode = m;
    // Both forms of selection are dropped, since a range made in one mode is not carried over to
    // another.
    BlockSelection = {};
    SelStartX = SelStartY = SelEndX = SelEndY = 0;
}

// ---------------------------------------------------------------- text

QString TScrCustomMemo::TextRange(int y1, int x1, int y2, int x2) const
{
    const int n = LineCount();
    if (n == 0 || y1 >= n)
        return QString();
    y2 = std::min(y2, n - 1);
    x1 = std::clamp(x1, 0, int(Line(y1).size()));
    x2 = std::clamp(x2, 0, int(Line(y2).size()));
    if (y1 == y2)
        return x2 > x1 ? Line(y1).mid(x1, x2 - x1) : QString();
    QString r = Line(y1).mid(x1);
    for (int y = y1 + 1; y < y2; ++y)
        r += CR + m_lines->Get(y);
    r += CR + Line(y2).left(x2);
    return r;
}

// Replaces `removed` at the given position by `inserted`; only the extent of `removed` counts, not
// its characters. goneBreaks receives the breakpoints of the touched lines, and backBreaks puts
// breakpoints on lines that arrive without marks. Both are indexed from `line`, so entry 0 belongs
// to `line` itself.
void TScrCustomMemo::ReplaceText(int line, int col, const QString& removed, const QString& inserted,
                                 std::vector<bool>* goneBreaks, const std::vector<bool>* backBreaks)
{
    if (m_lines->Count() == 0)
        m_lines->Replace(0, 0, QStringList{QString()});
    line = std::clamp(line, 0, LineCount() - 1);
    const QString& first = m_lines->Get(line);
    col = std::clamp(col, 0, int(first.size()));
    // where the removed text ends
    const int k = countBreaks(removed);
    int endLine = line, endCol = col + int(removed.size());
    if (k > 0) {
        endLine = line + k;
        endCol = int(removed.size() - removed.lastIndexOf(CR) - 1);
    }
    // A removed text that reaches past the last line ends at the end of the text.
    if (endLine >= LineCount()) {
        endLine = LineCount() - 1;
        endCol = int(m_lines->Get(endLine).size());
    }
    endCol = std::clamp(endCol, 0, int(m_lines->Get(endLine).size()));
    // The step stores what really stood there rather than what the caller passed, so taking it
    // back restores the exact text even after clamping.
    const QString actuallyRemoved = TextRange(line, col, endLine, endCol);
    if (actuallyRemoved.isEmpty() && inserted.isEmpty())
        return;

    // A replay must not record itself, or undoing would create new steps. Outside an edit scope
    // nothing would collect the change either.
    const bool recording = !m_activeUndo->IsPerforming() && m_editDepth > 0;
    std::vector<bool> breaks;
    if (recording || goneBreaks)
        for (int y = line; y <= endLine; ++y)
            breaks.push_back(BreakPoint(y));
    if (goneBreaks)
        *goneBreaks = breaks;
    if (recording)
        m_pending.push_back({line, col, actuallyRemoved, inserted, std::move(breaks), {}});
    else if (!m_activeUndo->IsPerforming() && m_activeUndo->Count() > 0)
        m_activeUndo->Clear(); // a change outside the editing operations: steps no longer replay
    // The whole text going takes every line's marks with it, the first
    // line's too: they belong to the text, not to whatever replaces it.
    const bool wholeText = line == 0 && col == 0 && endLine == LineCount() - 1
                           && endCol == int(m_lines->Get(endLine).size()) && !actuallyRemoved.isEmpty();

    const QString left = first.left(col);
    const QString right = m_lines->Get(endLine).mid(endCol);
    QStringList pieces = inserted.split(CR);
    const int ins = int(pieces.size()) - 1;
    const int removedLines = endLine - line;
    // EndEdit reads this flag to find the fold regions again once, however many changes the edit
    // made.
    if (removedLines != ins && m_editDepth > 0)
        m_linesCameOrWent = true;
    // Worked out before the list changes, because it reads `first`. A memo without text still
    // holds one empty line, and that line has no marks worth keeping.
    const bool intoEmpty = LineCount() == 1 && first.isEmpty();
    int restyleFrom = line;
    // The range starts out empty, its end one below its start; a branch that brings in no unmarked
    // line leaves it so.
    int freshFrom = line, freshTo = line - 1; // the lines that came without marks
    if (wholeText) {
        pieces.front().prepend(left);
        pieces.back().append(right);
        m_lines->Replace(line, removedLines + 1, pieces, false);
        freshTo = line + ins;
    } else if (col == 0 && endCol == 0 && inserted.isEmpty() && removedLines > 0) {
        m_lines->Replace(line, removedLines, QStringList()); // whole lines go with their marks
    } else if (col == 0 && removed.isEmpty() && ins > 0 && pieces.back().isEmpty()) {
        // The text ends with a break, so the last piece is empty and stands for the untouched
        // start of `line`. "a", CR, "b", CR splits into three pieces with ins = 2; two lines go
        // in, and the old line moves down with its marks.
        pieces.removeLast();
        m_lines->Replace(line, 0, pieces); // whole lines before `line`
        freshTo = line + ins - 1;
    } else if (col == int(first.size()) && endCol == int(m_lines->Get(endLine).size())
               && (inserted.isEmpty() || inserted.startsWith(CR)) && (removedLines > 0 || !inserted.isEmpty())) {
        // whole lines after `line` replaced: `line` itself keeps its text and marks
        pieces.removeFirst();
        m_lines->Replace(line + 1, removedLines, pieces, false);
        restyleFrom = line + 1;
        freshFrom = line + 1;
        freshTo = line + ins;
    } else {
        // The general case: what stood before and after the span is joined to the first and last
        // new piece, and the touched lines are replaced as a whole.
        pieces.front().prepend(left);
        pieces.back().append(right);
        m_lines->Replace(line, removedLines + 1, pieces);
        freshFrom = line + std::min(removedLines, ins) + 1; // the others kept theirs
        freshTo = line + ins;
    }
    if (intoEmpty) { // every line is the text's own
        freshFrom = 0;
        freshTo = ins;
    }
    // Only set entries are applied; a false entry or one past the end of the vector clears
    // nothing. Lines that kept their marks lie outside the range and are left alone.
    if (backBreaks)
        for (int y = freshFrom; y <= freshTo; ++y)
            if (size_t(y - line) < backBreaks->size() && (*backBreaks)[size_t(y - line)])
                SetBreakPoint(y, true);
    Restyle(restyleFrom, line + ins);
}

// Brings the line numbers held by the memo in step with a change of the line list at `at`. A
// negative `removed` means that the list was cleared, which empties all of them at once.
void TScrCustomMemo::LinesReplaced(int at, int removed, int inserted, int kept)
{
    // rows change only with lines coming or going (their fold flags with them)
    if (removed != inserted || kept < removed)
        InvalidateRows();
    m_wrapValid = false;
    if (removed < 0) { // cleared
        std::fill(m_bookmarks.begin(), m_bookmarks.end(), -1);
        m_markers.clear();
        m_foldNodeCount = 0;
        m_maxCachedLine = -1;
        m_maxLength = 0;
        return;
    }
    const int delta = inserted - removed;
    auto moved = [&](int l) {
        if (l < at + std::min(removed, inserted))
            return l;
        if (l >= at + removed)
            return l + delta;
        return std::max(at + inserted - 1, 0); // on a removed line
    };
    if (delta != 0) {
        for (int& b : m_bookmarks)
            if (b >= 0)
                b = moved(b);
        // Unlike a bookmark slot, which moves to a neighbouring line, a marker on a line that went
        // without a successor goes with it.
        for (auto it = m_markers.begin(); it != m_markers.end();) {
            if (it->LineNumber >= at + inserted && it->LineNumber < at + removed)
                it = m_markers.erase(it);
            else {
                it->LineNumber = moved(it->LineNumber);
                ++it;
            }
        }
        if (m_maxCachedLine >= at) // kept lines keep their states
            m_maxCachedLine = std::max(m_maxCachedLine + delta, at + std::min(removed, inserted) - 1);
        if (m_activeLine >= at + removed)
            m_activeLine += delta;
    }
    const auto& lens = m_lines->ListLengths();
    // When lines go, the longest may be among them, so all lengths are looked at again. Otherwise
    // the new lines can only raise the maximum, which keeps ordinary typing cheap.
    if (removed > inserted)
        UpdateMaxLength();
    else
        for (int i = at; i < at + inserted && i < int(lens.size()); ++i)
            m_maxLength = std::max(m_maxLength, lens[size_t(i)]);
}

void TScrCustomMemo::UpdateMaxLength()
{
    const auto& lens = m_lines->ListLengths();
    // While the length list does not match the line count, the old maximum stays.
    if (int(lens.size()) != LineCount())
        return;
    m_maxLength = lens.empty() ? 0 : *std::max_element(lens.begin(), lens.end());
}

void TScrCustomMemo::EndEdit()
{
    // Only the outermost scope finishes the edit; nested ones leave their changes in m_pending for
    // it.
    if (--m_editDepth > 0)
        return;
    // changes that no step took: kept as a step of their own so undo stays exact
    if (!m_pending.empty())
        Record(new TPasteUndo(m_curX, m_curY, m_curX, m_curY, QString(), false));
    // lines that came or went took their region marks along or left them on
    // a joined line: the regions are found again
    if (m_linesCameOrWent) {
        m_linesCameOrWent = false;
        AutoCodeFold();
    }
}

// Takes ownership of the step and gives it every change collected so far. During a replay the step
// is deleted instead, since the list is already working through an existing one, but m_pending is
// emptied all the same.
void TScrCustomMemo::Record(TUndo* step)
{
    step->Changes = std::move(m_pending);
    m_pending.clear();
    if (m_activeUndo->IsPerforming()) {
        delete step;
        return;
    }
    m_activeUndo->Add(step);
}

void TScrCustomMemo::ApplyChanges(std::vector<TTextChange>& changes, bool backwards)
{
    // Each replay keeps the breakpoints of the lines it takes away for the
    // replay the other way, which brings those lines back.
    if (backwards) {
        // Positions hold only for the text as it was when the change was made, so the last one is
        // taken back first. After "ab" went in at column 0 and "c" at column 2, undo must remove
        // "c" before "ab". The two texts swap roles.
        for (auto it = changes.rbegin(); it != changes.rend(); ++it)
            ReplaceText(it->Line, it->Col, it->Inserted, it->Removed, &it->InsertedBreaks, &it->RemovedBreaks);
    } else {
        for (auto& c : changes)
            ReplaceText(c.Line, c.Col, c.Removed, c.Inserted, &c.RemovedBreaks, &c.InsertedBreaks);
    }
}

void TScrCustomMemo::EnsureLine()
{
    if (m_lines->Count() == 0)
        m_lines->Replace(0, 0, QStringList{QString()});
}

void TScrCustomMemo::PadLineTo(int y, int x)
{
    const int len = int(Line(y).size());
    // Going through ReplaceText makes the blanks part of the edit under way, so undo removes them
    // too.
    if (len < x)
        ReplaceText(y, len, QString(), blanks(x - len));
}

void TScrCustomMemo::SetLineText(int y, const QString& text)
{
    ReplaceText(y, 0, Line(y), text);
}

void TScrCustomMemo::SetText(const QString& text)
{
    m_lines->BeginUpdate();
    m_lines->Clear();
    ClearCachedStyles();
    QStringList parts = SplitTextLines(ExpandTabs(text, m_tabSize));
    m_lines->Replace(0, 0, parts);
    // Caret, scroll position and selection are reset before the update ends, so none of them
    // points into the old text by then.
    m_curX = m_curY = 0;
    m_topLine = m_leftCol = m_topSub = 0;
    SelStartX = SelStartY = SelEndX = SelEndY = m_prevSelX = m_prevSelY = 0;
    BlockSelection = {};
    // Pending changes and undo steps hold positions in the old text and could not be replayed on
    // the new one.
    m_pending.clear();
    m_activeUndo->Clear();
    UpdateMaxLength();
    AutoCodeFold();
    m_lines->EndUpdate();
    // the block pair of the old text means nothing in the new one
    ForgetBlockPair();
    CursorChanged();
}

void TScrCustomMemo::ForgetBlockPair()
{
    BSSelLine = BSSelStart = BSSelLen = -1;
    BESelLine = BESelStart = BESelLen = -1;
}

void TScrCustomMemo::SetLines(const QStringList& lines)
{
    // The new text puts the caret and the selection at its start.
    const int before[] = {m_curX, m_curY, SelStartX, SelStartY, SelEndX, SelEndY};
    QStringList t;
    for (const QString& l : lines) {
        QString e = ExpandTabs(l, m_tabSize);
        if (TrimTrailingSpaces)
            while (e.endsWith(QLatin1Char(' ')))
                e.chop(1);
        t << e;
    }
    SetText(t.join(QLatin1String("\r\n")));
    const int after[] = {m_curX, m_curY, SelStartX, SelStartY, SelEndX, SelEndY};
    if (!std::equal(std::begin(before), std::end(before), std::begin(after)) && OnSelectionChange)
        OnSelectionChange();
}

void TScrCustomMemo::Clear()
{
    m_curX = m_curY = m_leftCol = m_topLine = m_topSub = 0;
    m_lines->BeginUpdate();
    m_lines->Clear();
    SelStartX = SelStartY = SelEndX = SelEndY = m_prevSelX = m_prevSelY = 0;
    BlockSelection = {};
    ClearCachedStyles();
    m_lines->EndUpdate();
    ForgetBlockPair();
}

bool TScrCustomMemo::IsEmpty() const
{
    // the text is empty or one line break
    const int n = LineCount();
    if (n == 0 || (n == 1 && Line(0).isEmpty()))
        return true;
    // Two empty lines are what a single line break splits into; a trailing break beyond that makes
    // the text count as not empty.
    return n == 2 && Line(0).isEmpty() && Line(1).isEmpty() && !m_lines->TrailingLineBreak;
}

// ---------------------------------------------------------------- caret

void TScrCustomMemo::SetCurX(int value)
{
    // Without AutoExpand an unchanged column still runs on, so the caret is brought into view and
    // the events come.
    if (AutoExpand && value == m_curX)
        return;
    if (LineCount() == 0 && !AutoExpand)
        return;
    if (value < 0) {
        if (m_curY <= 0)
            value = 0;
        else {
            SetCurY(m_curY - 1);
            value = int(Line(m_curY).size());
        }
    }
    if (m_curY >= 0 && m_curY < LineCount() && !AutoExpand)
        value = std::min(value, int(Line(m_curY).size()));
    // with AutoExpand the caret may stand beyond the line end; the edit that
    // needs the blanks puts them there as part of its own undo step
    m_curX = value;
    // A caret beyond the longest line pulls the view along at once: column 130 with a maximum of
    // 100 and 80 visible columns gives a left column of 50.
    if (value > m_maxLength && m_wordWrap != editor::wwClientWidth && !StrictColumns())
        m_leftCol = std::max(value - m_visibleCols, 0);
    // a caret written by code comes into view as a key's caret does
    EnsureCursorVisible();
    if (OnStatusChange)
        OnStatusChange();
    CursorChanged();
    AutoParameterHint();
    if (OnColumnChange)
        OnColumnChange(m_curX);
}

void TScrCustomMemo::SetCurY(int value)
{
    EnsureLine();
    value = std::clamp(value, 0, LineCount() - 1);
    // a move onto a line a collapsed region hides (Ctrl+End, Page Down or
    // Down past the last row) stops on the region's first line: the caret
    // never stands where typing would go unseen
    if (m_foldingEnabled && m_editDepth == 0)
        value = VisIndexToLineIndex(LineIndexToVisIndex(value));
    if (value == m_curY)
        return;
    const int old = m_curY;
    m_curY = value;
    if (m_activeLineSettings.ActiveLineAtCursor && value != m_activeLine) {
        m_activeLine = value;
        if (OnActiveLineChange)
            OnActiveLineChange(m_curY);
    }
    // The line just left is trimmed as an undo step of its own, or as part of an open edit. Not
    // during a replay, where an extra change would put the remaining steps out of place.
    if (old >= 0 && old < LineCount() && (TrimTrailingSpaces || m_wordWrap != editor::wwNone) &&
        !m_activeUndo->IsPerforming())
        TrimmedLine(old, true);
    if (!AutoExpand)
        m_curX = std::min(m_curX, int(Line(m_curY).size()));
    EnsureCursorVisible();
    if (OnStatusChange)
        OnStatusChange();
    CursorChanged();
    AutoParameterHint();
    // A fold check put off while the caret stayed on its line is made up here. The flag is cleared
    // first, and the caret is brought into view again because the regions may have changed the
    // rows.
    if (m_shouldCheckCodeFolding) {
        m_shouldCheckCodeFolding = false;
        AutoCodeFold();
        EnsureCursorVisible();
    }
}

QString TScrCustomMemo::TrimmedLine(int y, bool withUndo)
{
    if (y < 0 || y >= LineCount())
        return QString();
    const QString l = Line(y);
    const TLineProp* next = m_lines->GetLineProp(y + 1);
    // The next line continues this one, so the blanks at this end lie inside the running text and
    // must stay.
    if (next && next->Wrapped)
        return l;
    const int t = trimmedLength(l);
    if (withUndo && t < l.size()) {
        const QString tail = l.mid(t);
        if (m_editDepth > 0) {
            ReplaceText(y, t, tail, QString()); // part of the edit under way
        } else {
            EditScope scope(this);
            ReplaceText(y, t, tail, QString());
            auto* u = new TDeleteBufUndo(int(l.size()), y, t, y, tail);
            // The step carries the removed blanks as its selection: for "ab" with two trailing
            // blanks it runs from column 2 to column 4.
            u->FUndoSelStartX = t;
            u->FUndoSelStartY = y;
            u->FUndoSelEndX = int(l.size());
            u->FUndoSelEndY = y;
            Record(u);
        }
    }
    return l.left(t);
}

void TScrCustomMemo::TrimAllLines()
{
    EditScope scope(this);
    for (int i = 0; i < LineCount(); ++i) {
        const QString l = Line(i);
        const int t = trimmedLength(l);
        if (t < l.size())
            ReplaceText(i, t, l.mid(t), QString());
    }
    // Recorded while the scope is still open; otherwise EndEdit would make the step itself, with
    // the caret position in it.
    if (!m_pending.empty())
        Record(new TPasteUndo(-1, -1, -1, -1, QString(), false)); // moves no caret
}

void TScrCustomMemo::SetFileName(const QString& name)
{
    m_fileName = name;
    if (OnFileNameChange)
        OnFileNameChange(name);
}

void TScrCustomMemo::SetTopLine(int v)
{
    // On the same line a non-zero sub-row still has to be reset, so that case goes on.
    if (v == m_topLine && m_topSub == 0)
        return;
    // a text that fits the view scrolls nowhere: the caret goes home instead
    if (m_visibleRows > RowCount()) {
        SetCurY(0);
        SetCurX(0);
        return;
    }
    if (v >= 0) { // a negative value changes nothing (the event still comes)
        // With folding, a value past the end puts the last visible row at the bottom: 100 lines,
        // none hidden, and 20 rows give 99 - 20 + 1 = 80. Without folding the last line becomes
        // the top one.
        if (v >= LineCount())
            v = m_foldingEnabled ? std::max(VisIndexToLineIndex(LineIndexToVisIndex(LineCount() - 1) - m_visibleRows + 1), 0)
                                 : std::max(LineCount() - 1, 0);
        m_topLine = v;
        m_topSub = 0;
    }
    if (OnTopLeftChanged)
        OnTopLeftChanged();
}

void TScrCustomMemo::SetLeftCol(int v)
{
    v = std::max(v, 0);
    if (v == m_leftCol)
        return;
    m_leftCol = v;
    if (OnTopLeftChanged)
        OnTopLeftChanged();
}

void TScrCustomMemo::EnsureCursorVisible()
{
    // rows: visible indexes, or display lines with word wrap
    const int row = CaretRow();
    const int top = TopRow();
    if (row < top)
        SetTopRow(row);
    else if (row >= top + m_visibleRows) {
        if (StrictRows())
            MoveCaretRows(top + m_visibleRows - 1 - row); // onto the view's last row
        else
            SetTopRow(row - m_visibleRows + 1);
    }
    if (m_wordWrap == editor::wwClientWidth) {
        SetLeftCol(0); // the rows fit the window
        return;
    }
    // With wrapping, x counts from the start of the caret's own row: with rows starting at 0 and
    // 40, column 50 stands at x = 10.
    int x = m_curX, rowStart = 0;
    if (m_wordWrap != editor::wwNone) {
        const std::vector<int> starts = RowStarts(m_curY);
        rowStart = starts[size_t(std::clamp(CaretRow() - RowOfLine(m_curY), 0, int(starts.size()) - 1))];
        x -= rowStart;
    }
    // two columns of context stay beside the caret after a sideways scroll;
    // the caret may stand in the column just past the last whole one
    if (x < m_leftCol)
        SetLeftCol(x - 2);
    else if (x > m_leftCol + m_visibleCols) {
        if (StrictColumns())
            SetCurX(rowStart + m_leftCol + m_visibleCols - 1); // the view's last whole column
        else
            SetLeftCol(x - m_visibleCols + 3);
    }
}

void TScrCustomMemo::SetViewport(int visibleRows, int visibleColumns)
{
    m_visibleRows = std::max(visibleRows, 1);
    m_visibleCols = std::max(visibleColumns, 1);
    m_wrapValid = false;
    // a view that holds the whole text shows it from its first line
    if (RowCount() <= m_visibleRows) {
        m_topLine = 0;
        m_topSub = 0;
    }
}

// ---------------------------------------------------------------- undo

// A step taken back or done again may bring back or take away whole
// regions, in lines or within a line: the regions are found again.
void TScrCustomMemo::Undo()
{
    m_activeUndo->Undo();
    AutoCodeFold();
}

void TScrCustomMemo::Redo()
{
    m_activeUndo->Redo();
    AutoCodeFold();
}

void TScrCustomMemo::AddUndoStep(TUndo* step)
{
    m_activeUndo->Add(step);
}

void TScrCustomMemo::ClearUndoRedo()
{
    m_activeUndo->Clear();
}

bool TScrCustomMemo::Modified() const
{
    // Having steps is not enough: with Pos() at Count() the text counts as unmodified, unless the
    // list reports dropped steps.
    return (m_activeUndo->Count() > 0 && m_activeUndo->Pos() < m_activeUndo->Count()) || m_activeUndo->DroppedSteps();
}

void TScrCustomMemo::SetModified(bool v)
{
    // The state cannot be forced on. Setting it to false discards the undo history and the
    // modified marks of all lines.
    if (v)
        return;
    m_activeUndo->Clear();
    if (OnStatusChange)
        OnStatusChange();
    ClearModified();
}

void TScrCustomMemo::DoUndoChange()
{
    if (OnUndoChange)
        OnUndoChange(CanUndo(), CanRedo());
}

// ---------------------------------------------------------------- line marks

bool TScrCustomMemo::BreakPoint(int i) const
{
    const TLineProp* p = m_lines->GetLineProp(i);
    return p && p->BreakPoint;
}

void TScrCustomMemo::SetBreakPoint(int i, bool v)
{
    if (TLineProp* p = m_lines->GetLineProp(i))
        p->BreakPoint = v;
}

bool TScrCustomMemo::Executable(int i) const
{
    const TLineProp* p = m_lines->GetLineProp(i);
    return p && p->Executable;
}

void TScrCustomMemo::SetExecutable(int i, bool v)
{
    if (TLineProp* p = m_lines->GetLineProp(i))
        p->Executable = v;
}

TLineModifiedState TScrCustomMemo::LineModifiedInt(int i) const
{
    const TLineProp* p = m_lines->GetLineProp(i);
    return p ? p->Modified : lmUnmodified;
}

void TScrCustomMemo::SetModifiedStateInt(int i, TLineModifiedState v)
{
    TLineProp* p = m_lines->GetLineProp(i);
    if (!p || p->Modified == v)
        return;
    // Only a line turning to lmModified gets an undo step, and only while those marks are shown;
    // other transitions leave no trace in the undo list.
    if (ShowModified && v == lmModified && !m_activeUndo->IsPerforming())
        m_activeUndo->InsertModifiedStep(new TModifiedUndo(i));
    p->Modified = v;
}

void TScrCustomMemo::ClearBreakpoints()
{
    for (int i = 0; i < LineCount(); ++i)
        m_lines->GetLineProp(i)->BreakPoint = false;
}

void TScrCustomMemo::ClearExecutableLines()
{
    for (int i = 0; i < LineCount(); ++i)
        m_lines->GetLineProp(i)->Executable = false;
}

void TScrCustomMemo::ClearModified()
{
    for (int i = 0; i < LineCount(); ++i)
        m_lines->GetLineProp(i)->Modified = lmUnmodified;
    if (OnStatusChange)
        OnStatusChange();
}

bool TScrCustomMemo::LinesModified() const
{
    for (int i = 0; i < LineCount(); ++i)
        if (m_lines->GetLineProp(i)->Modified == lmModified)
            return true;
    return false;
}

void TScrCustomMemo::SetActiveLine(int line)
{
    m_activeLine = line;
    if (!m_activeLineSettings.ShowActiveLine)
        return;
    // no line (-1, a run that goes on or ended) leaves the view where it is;
    // the rows shown are the top line and the r - 1 below it
    const int r = m_visibleRows;
    if (line >= 0 && (line >= m_topLine + r || line < m_topLine)) {
        const int top = line == LineCount() - 1 ? LineCount() - r : line;
        SetTopLine(std::max(top, 0));
    }
}

void TScrCustomMemo::SetActiveLineSettings(const TVuvActiveLineSettings& v)
{
    const bool atCursorChanged = v.ActiveLineAtCursor != m_activeLineSettings.ActiveLineAtCursor;
    m_activeLineSettings = v;
    // Switching the mode adopts the caret's line at once or clears the active line; other settings
    // leave it alone.
    if (atCursorChanged)
        m_activeLine = v.ActiveLineAtCursor ? m_curY : -1;
}

namespace {
[[noreturn]] void raise(const char* text)
{
    throw Exception(QString::fromLatin1(text));
}
} // namespace

bool TScrCustomMemo::Bookmark(int line) const
{
    const TLineProp* p = m_lines->GetLineProp(line);
    return p && p->Bookmark;
}

void TScrCustomMemo::SetBookmark(int line, bool value)
{
    // -1 means no line and is accepted silently; any other line outside the text throws.
    if (line == -1)
        return;
    if (line >= LineCount() || line < 0)
        raise("Invalid line index for bookmark");
    TLineProp* p = m_lines->GetLineProp(line);
    p->Bookmark = value;
    // A mark set this way has no number, so BookmarkIndex gives -1 for it although Bookmark is
    // true.
    p->BookmarkIndex = -1;
}

int TScrCustomMemo::BookmarkIndex(int line) const
{
    const TLineProp* p = m_lines->GetLineProp(line);
    return (p && p->Bookmark) ? p->BookmarkIndex : -1;
}

void TScrCustomMemo::SetBookmarkIndex(int line, int value)
{
    if (line >= LineCount() || line < 0)
        raise("Invalid line index for bookmark");
    TLineProp* p = m_lines->GetLineProp(line);
    // The mark follows the number: -1 removes it, any other value sets it. The slots in
    // m_bookmarks are not touched.
    p->Bookmark = value != -1;
    p->BookmarkIndex = value;
}

int TScrCustomMemo::Bookmarks(int slot) const
{
    if (slot < 0 || slot > 9)
        raise("Invalid bookmark index");
    return m_bookmarks[size_t(slot)];
}

void TScrCustomMemo::SetBookmarks(int slot, int line)
{
    if (slot < 0 || slot > 9)
        raise("Invalid bookmark index");
    // The old line loses its mark before the new one gets it, so assigning a slot to the line it
    // already holds leaves that line marked.
    const int old = m_bookmarks[size_t(slot)];
    if (old >= 0 && old < LineCount())
        SetBookmark(old, false);
    m_bookmarks[size_t(slot)] = line;
    if (line != -1)
        SetBookmark(line, true);
}

void TScrCustomMemo::GotoBookmark(int slot)
{
    const int line = Bookmarks(slot);
    if (line < 0)
        return;
    // Collapsed regions around the line are opened first, as it would have no row of its own. The
    // caret is placed after the scroll, because SetTopLine sends it home when the text fits the
    // view.
    ExpandParentNodes(line);
    SetTopLine(line);
    PlaceCaret(0, line);
    ClearSelection();
}

void TScrCustomMemo::ClearBookmarks()
{
    for (int& b : m_bookmarks) {
        if (b >= 0 && b < LineCount())
            SetBookmark(b, false);
        b = -1;
    }
    // The slots do not cover marks numbered through SetBookmarkIndex, so a second pass goes over
    // the lines for those.
    for (int i = 0; i < LineCount(); ++i)
        if (BookmarkIndex(i) != -1)
            SetBookmarkIndex(i, -1);
}

bool TScrCustomMemo::HasBookmarks() const
{
    // This looks at the slots, while BookmarkCount counts the marks on the lines, so the two need
    // not agree.
    return std::any_of(m_bookmarks.begin(), m_bookmarks.end(), [](int b) { return b != -1; });
}

int TScrCustomMemo::BookmarkCount() const
{
    int n = 0;
    for (int i = 0; i < LineCount(); ++i)
        n += Bookmark(i);
    return n;
}

void TScrCustomMemo::SetError(int line, int start, int len)
{
    TLineProp* p = m_lines->GetLineProp(line);
    if (!p)
        return;
    // Starts and lengths are parallel lists: entry i of both describes one error, so they must
    // always be added to and removed from together.
    p->CreateErrorInfo();
    p->FErrStart << start;
    p->FErrLen << len;
}

void TScrCustomMemo::ClearLineErrors(int line)
{
    if (TLineProp* p = m_lines->GetLineProp(line)) {
        p->FErrStart.clear();
        p->FErrLen.clear();
    }
}

void TScrCustomMemo::ClearErrors()
{
    for (int i = 0; i < LineCount(); ++i)
        ClearLineErrors(i);
}

void TScrCustomMemo::ClearWordError(int line, int col)
{
    TLineProp* p = m_lines->GetLineProp(line);
    if (!p)
        return;
    // Going backwards keeps the indexes still to be visited valid after a removal.
    for (int i = int(p->FErrStart.size()) - 1; i >= 0; --i)
        if (p->FErrStart[i] == col) {
            p->FErrStart.remove(i);
            p->FErrLen.remove(i);
        }
}

void TScrCustomMemo::ClearErrorsForWord(const QString& word)
{
    for (int l = 0; l < LineCount(); ++l) {
        TLineProp* p = m_lines->GetLineProp(l);
        for (int i = int(p->FErrStart.size()) - 1; i >= 0; --i) {
            const int from = std::max(p->FErrStart[i] - m_leftCol, 0);
            const int to = std::max(p->FErrStart[i] + p->FErrLen[i] - m_leftCol, 0);
            if (from != to && Line(l).mid(from, to - from).compare(word, Qt::CaseInsensitive) == 0) {
                p->FErrStart.remove(i);
                p->FErrLen.remove(i);
            }
        }
    }
}

bool TScrCustomMemo::MarkerAtLine(int line) const
{
    return std::any_of(m_markers.begin(), m_markers.end(), [&](const TVuvMarker& m) { return m.LineNumber == line; });
}

// The pointer leads into m_markers and is good only until markers are added or removed.
const TVuvMarker* TScrCustomMemo::GetMarkerAtLine(int line) const
{
    for (const TVuvMarker& m : m_markers)
        if (m.LineNumber == line)
            return &m;
    return nullptr;
}

int TScrCustomMemo::GetMarkerImageIndex(int line) const
{
    const TVuvMarker* m = GetMarkerAtLine(line);
    return m ? m->ImageIndex : -1;
}

bool TScrCustomMemo::HigherMarkerThanLine(int line) const
{
    return std::any_of(m_markers.begin(), m_markers.end(), [&](const TVuvMarker& m) { return m.LineNumber > line; });
}

void TScrCustomMemo::AdjustMarkerLinePlus(int startLine)
{
    for (TVuvMarker& m : m_markers)
        if (m.LineNumber >= startLine)
            ++m.LineNumber;
}

void TScrCustomMemo::AdjustMarkerLineMinus(int startLine)
{
    for (TVuvMarker& m : m_markers)
        if (m.LineNumber >= startLine)
            --m.LineNumber;
}

void TScrCustomMemo::AddMarker(int line, int imageIndex, const QString& text)
{
    // A line holds one marker at most. A second one for the same line is not stored and the first
    // stays, yet the event still comes with the new text.
    if (!MarkerAtLine(line))
        m_markers.push_back({line, imageIndex, text});
    if (OnMarkerAdded)
        OnMarkerAdded(line, text);
}

void TScrCustomMemo::RemoveMarker(int line)
{
    auto it = std::find_if(m_markers.begin(), m_markers.end(), [&](const TVuvMarker& m) { return m.LineNumber == line; });
    if (it != m_markers.end())
        m_markers.erase(it);
    // The event comes even if the line had no marker.
    if (OnMarkerRemoved)
        OnMarkerRemoved(line);
}

void TScrCustomMemo::GoToMarker(int index)
{
    // The index counts markers in the order they are stored, not by line.
    if (index < 0 || index >= int(m_markers.size()))
        raise("Invalid marker index");
    SetCurX(0);
    SetCurY(m_markers[size_t(index)].LineNumber);
}

void TScrCustomMemo::GoToMarkerName(const QString& text)
{
    for (const TVuvMarker& mk : m_markers)
        if (mk.Text == text) {
            if (m_foldingEnabled)
                ExpandParentNodes(mk.LineNumber);
            SetCurX(0);
            SetCurY(mk.LineNumber);
            return;
        }
    raise("Marker name not found");
}

void TScrCustomMemo::SetCursor(int x, int y)
{
    ClearSelection();
    SelStartX = SelStartY = SelEndX = SelEndY = 0;
    // The line is set before the column because SetCurX limits the column to the length of the
    // caret's line. Zeroing the field directly avoids an extra round of events.
    m_curX = 0;
    SetCurY(y);
    SetCurX(x);
}

void TScrCustomMemo::GotoEnd()
{
    SetCurY(LineCount() - 1);
    // Measured on m_curY, not on the last line, because SetCurY may have stopped on the first line
    // of a collapsed region.
    SetCurX(int(Line(m_curY).size()));
}
