// Selection, offsets and the editing operations with their undo steps.
#include "editor/model/memo.h"
#include <algorithm>

namespace {
// Strings handed to ReplaceText mark a line break with this single character, while TextFromPos
// counts a break as two and Selection returns "\r\n". Text that crosses between the two forms has
// to be converted.
const QChar CR = QLatin1Char('\r');

// A zero or negative count gives an empty string, so callers can pass the difference of two
// columns without testing it first.
QString blanks(int n)
{
    return n > 0 ? QString(n, QLatin1Char(' ')) : QString();
}

// Counts everything up to code 32 as blank, so tabs and control characters at the end go too.
// leadingBlanks is narrower and stops at the first character that is not a space.
int trimmedLength(const QString& s)
{
    int n = int(s.size());
    while (n > 0 && s[n - 1].unicode() <= 32)
        --n;
    return n;
}

QString rightTrimmed(const QString& s)
{
    return s.left(trimmedLength(s));
}

int leadingBlanks(const QString& s)
{
    int n = 0;
    while (n < s.size() && s[n] == QLatin1Char(' '))
        ++n;
    return n;
}

// Puts two corners into reading order, by line first and by column within one line. Callers pass
// copies, because SelStart and SelEnd keep the direction in which the selection was made.
void order(int& x1, int& y1, int& x2, int& y2)
{
    if (y2 < y1 || (y1 == y2 && x2 < x1)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
}
} // namespace

// ---------------------------------------------------------------- offsets

int TScrCustomMemo::TextFromPos(int x, int y) const
{
    int p = 0;
    const int n = LineCount();
    for (int i = 0; i < y && i < n; ++i) {
        const TLineProp* next = m_lines->GetLineProp(i + 1);
        p += int(m_lines->Get(i).size()) + ((next && next->Wrapped) ? 0 : 2);
    }
    if (y >= 0 && y < n)
        p += std::min(x, int(m_lines->Get(y).size()));
    return p;
}

void TScrCustomMemo::PosFromText(int textPos, int& x, int& y) const
{
    x = 0;
    y = 0;
    int sum = 0;
    for (int i = 0; i < LineCount(); ++i) {
        const TLineProp* next = m_lines->GetLineProp(i + 1);
        const int share = int(m_lines->Get(i).size()) + ((next && next->Wrapped) ? 0 : 2);
        // An offset that falls exactly on a wrap belongs to the start of the continuation line,
        // since the wrapped line's share ends there.
        if (textPos < sum + share) {
            x = textPos - sum;
            y = i;
            return;
        }
        sum += share;
    }
}

// ---------------------------------------------------------------- selection

bool TScrCustomMemo::HasSelection() const
{
    // A block is judged by its width alone: one that covers a single line still counts, one of
    // zero width does not, however many lines it spans.
    if (m_selectionMode == smBlock)
        return BlockSelection.Left != BlockSelection.Right;
    return SelStartX != SelEndX || SelStartY != SelEndY;
}

int TScrCustomMemo::SelStart() const
{
    if (IsEmpty())
        return 0;
    int x1 = SelStartX, y1 = SelStartY, x2 = SelEndX, y2 = SelEndY;
    order(x1, y1, x2, y2);
    return TextFromPos(x1, y1);
}

// The length is read before the start moves, and both ends are then set from offsets, so the same
// number of characters stays selected.
void TScrCustomMemo::SetSelStart(int v)
{
    const int len = SelLength();
    PosFromText(v, SelStartX, SelStartY);
    PosFromText(v + len, SelEndX, SelEndY);
}

void TScrCustomMemo::SetSelLength(int v)
{
    PosFromText(SelStart() + v, SelEndX, SelEndY);
}

// Returns text ready for the clipboard, with "\r\n" as the line break. In block mode the result is
// a full rectangle: with Left 2 and Right 5, the line "abcd" gives "cd" plus one blank. There the
// last row ends with a break as well.
QString TScrCustomMemo::Selection() const
{
    if (IsEmpty())
        return QString();
    if (m_selectionMode == smBlock) {
        if (BlockSelection.Left == BlockSelection.Right)
            return QString();
        QString r;
        const int w = BlockSelection.Right - BlockSelection.Left;
        for (int y = BlockSelection.Top; y <= BlockSelection.Bottom && y < LineCount(); ++y) {
            QString part = Line(y).mid(BlockSelection.Left, w);
            r += part + blanks(w - int(part.size())) + QLatin1String("\r\n");
        }
        return r;
    }
    if (!HasSelection())
        return QString();
    int x1 = SelStartX, y1 = SelStartY, x2 = SelEndX, y2 = SelEndY;
    order(x1, y1, x2, y2);
    QString r = TextRange(y1, x1, y2, x2);
    r.replace(CR, QLatin1String("\r\n"));
    return r;
}

// Collapses the selection onto the caret, so the editing methods move the caret first and call
// this afterwards. Called too early, it would leave the anchor at the old place.
void TScrCustomMemo::ClearSelection()
{
    // Has to be read before the fields change; it keeps the event quiet when nothing was selected.
    const bool had = HasSelection();
    BlockSelection = {};
    SelStartX = SelEndX = m_prevSelX = m_curX;
    SelStartY = SelEndY = m_prevSelY = m_curY;
    if (had && OnSelectionChange)
        OnSelectionChange();
}

// SelStart is the fixed anchor and the end follows the caret, so the selection may run backwards.
// The block rectangle is kept sorted instead, because its users loop from Top to Bottom and take
// Right - Left as a width.
void TScrCustomMemo::ExtendSelection()
{
    SelEndX = m_prevSelX = m_curX;
    SelEndY = m_prevSelY = m_curY;
    if (m_selectionMode == smBlock) {
        BlockSelection.Left = std::min(SelStartX, m_curX);
        BlockSelection.Right = std::max(SelStartX, m_curX);
        BlockSelection.Top = std::min(SelStartY, m_curY);
        BlockSelection.Bottom = std::max(SelStartY, m_curY);
    }
    if (OnSelectionChange)
        OnSelectionChange();
}

// Unlike ClearSelection, this collapses to the start of the text, not to the caret, and reports
// the change even if nothing was selected.
void TScrCustomMemo::UnSelect()
{
    SelStartX = SelStartY = SelEndX = SelEndY = 0;
    if (OnSelectionChange)
        OnSelectionChange();
}

void TScrCustomMemo::SelectAll()
{
    SelStartX = SelStartY = 0;
    if (!IsEmpty()) {
        SelEndY = LineCount() - 1;
        SelEndX = int(Line(SelEndY).size());
    }
    // The block is m_maxLength columns wide, and Selection pads shorter lines up to that width.
    if (m_selectionMode == smBlock)
        BlockSelection = {0, 0, m_maxLength, LineCount() - 1};
    if (OnSelectionChange)
        OnSelectionChange();
}

// Removes the selected text, records one undo step with the old caret and the selection's corners,
// and leaves the caret at the start of the gap. The result tells SetSelection whether a deletion
// step precedes its paste step. False means that no text was removed.
bool TScrCustomMemo::InternalDeleteSelection(bool repaint)
{
    if (!CanModify() || ReadOnly || !HasSelection())
        return false;
    EditScope scope(this);
    const int x0 = m_curX, y0 = m_curY;
    if (m_selectionMode == smBlock) {
        // Work on a copy: ClearSelection resets BlockSelection, and the undo step needs the
        // corners the block had before.
        const TMarkRect b = BlockSelection;
        QStringList removed;
        for (int y = b.Top; y <= b.Bottom && y < LineCount(); ++y) {
            const QString part = Line(y).mid(b.Left, b.Right - b.Left);
            // Lines too short to reach the block add an empty piece, so piece k of the undo text
            // still belongs to line Top + k. A block deletion removes no line breaks.
            removed << part;
            if (!part.isEmpty())
                ReplaceText(y, b.Left, part, QString());
        }
        m_curX = b.Left;
        m_curY = std::min(b.Top, LineCount() - 1);
        auto* u = new TDeleteBufUndo(x0, y0, m_curX, m_curY, removed.join(CR));
        u->FUndoSelStartX = b.Left;
        u->FUndoSelStartY = b.Top;
        u->FUndoSelEndX = b.Right;
        u->FUndoSelEndY = b.Bottom;
        Record(u);
        ClearSelection();
        return true;
    }
    int x1 = SelStartX, y1 = SelStartY, x2 = SelEndX, y2 = SelEndY;
    order(x1, y1, x2, y2);
    // A selection that points at lines outside the text is dropped instead of deleted.
    if (IsEmpty() || y1 >= LineCount() || y2 >= LineCount() || y1 < 0) {
        SelStartX = SelStartY = SelEndX = SelEndY = 0;
        return false;
    }
    const QString d = TextRange(y1, x1, y2, x2);
    // The selection may start in the virtual space behind the line's end, where there is nothing
    // to remove, so the column is clamped. The removed text d must still have plain CR breaks
    // here; only the undo copy below is converted.
    ReplaceText(y1, std::min(x1, int(Line(y1).size())), d, QString());
    m_curX = x1;
    m_curY = y1;
    QString text = d;
    text.replace(CR, QLatin1String("\r\n"));
    auto* u = new TDeleteBufUndo(x0, y0, x1, y1, text);
    u->FUndoSelStartX = x1;
    u->FUndoSelStartY = y1;
    u->FUndoSelEndX = x2;
    u->FUndoSelEndY = y2;
    Record(u);
    ClearSelection();
    ClearLineErrors(m_curY);
    AfterEdit();
    return true;
}

// Replaces the selection with text, or inserts at the caret when nothing is selected. The deletion
// and the insertion are separate undo steps, and the paste step carries the deleted flag to tie
// them together. Typed tabs become blanks before the text is split into lines.
void TScrCustomMemo::SetSelection(const QString& text)
{
    if (!CanModify() || ReadOnly)
        return;
    EditScope scope(this);
    const bool deleted = InternalDeleteSelection(false);
    EnsureLine();
    // Taken after the deletion, which may have moved the caret: this is where the insertion
    // begins.
    const int x0 = m_curX, y0 = m_curY;
    const QStringList pieces = SplitTextLines(ExpandTabs(text, m_tabSize));
    if (m_selectionMode == smBlock) {
        // one piece per line from the caret line down, at the caret column
        for (int k = 0; k + 1 < pieces.size(); ++k) {
            const int y = m_curY + k;
            // The rows run past the last line one at a time, so appending a single break to the
            // text is enough to create line y.
            if (y >= LineCount())
                ReplaceText(LineCount() - 1, int(Line(LineCount() - 1).size()), QString(), QString(CR));
            const int len = int(Line(y).size());
            if (len < m_curX)
                ReplaceText(y, len, QString(), blanks(m_curX - len) + pieces[k]);
            else
                ReplaceText(y, m_curX, QString(), pieces[k]);
        }
        Record(new TPasteUndo(x0, y0, m_curX, m_curY, text, deleted));
        ClearSelection();
        return;
    }
    const int len = int(Line(m_curY).size());
    QString ins = pieces.join(CR);
    int col = m_curX;
    // The caret may stand in virtual space, and the gap has to become real blanks. On the line
    // "ab" with the caret at column 5, inserting "x" puts three blanks and the "x" at column 2,
    // and the caret ends at column 6.
    if (len < col) {
        ins.prepend(blanks(col - len));
        col = len;
    }
    ReplaceText(m_curY, col, QString(), ins);
    if (pieces.size() == 1) {
        m_curX = x0 + int(pieces[0].size());
    } else {
        m_curY = y0 + int(pieces.size()) - 1;
        m_curX = int(pieces.back().size());
    }
    Record(new TPasteUndo(x0, y0, m_curX, m_curY, text, deleted));
    ClearSelection();
}

// Borrows SetSelection for an insertion elsewhere. The selection is collapsed onto the target
// first, or SetSelection would delete the selected text, and text mode is forced so that block
// rules do not apply. Mode and corners are put back afterwards, but the caret stays behind the
// inserted text.
void TScrCustomMemo::InsertTextAtXY(const QString& text, int x, int y)
{
    EnsureLine();
    const int sx = SelStartX, sy = SelStartY, ex = SelEndX, ey = SelEndY;
    PlaceCaret(x, y);
    SelStartX = SelEndX = m_curX;
    SelStartY = SelEndY = m_curY;
    const TSelectionMode mode = m_selectionMode;
    m_selectionMode = smText;
    SetSelection(text);
    m_selectionMode = mode;
    SelStartX = sx;
    SelStartY = sy;
    SelEndX = ex;
    SelEndY = ey;
}

// Works within one line: a count that runs past the line's end removes what is there and does not
// join the next line. The caret stays where it is.
void TScrCustomMemo::DeleteTextAtXY(int x, int y, int numChar)
{
    if (y < 0 || y >= LineCount() || numChar <= 0)
        return;
    EditScope scope(this);
    const QString removed = Line(y).mid(x, numChar);
    if (removed.isEmpty())
        return;
    ReplaceText(y, x, removed, QString());
    auto* u = new TDeleteBufUndo(x, y, x, y, removed);
    u->FUndoSelStartX = x;
    u->FUndoSelStartY = y;
    u->FUndoSelEndX = x + numChar;
    u->FUndoSelEndY = y;
    Record(u);
}

// A positive indent inserts that many blanks at column 0 of the lines in the range. A negative one
// takes away at most the leading blanks a line has: with -4, a line with two blanks loses two.
// Leading tabs are not counted. The range may be given in either order and is cut to the existing
// lines.
void TScrCustomMemo::BlockIndent(int fromLine, int toLine, int indent, bool allowUndo)
{
    if (fromLine > toLine)
        std::swap(fromLine, toLine);
    EditScope scope(this);
    for (int y = std::max(fromLine, 0); y <= toLine && y < LineCount(); ++y) {
        if (indent >= 1)
            ReplaceText(y, 0, QString(), blanks(indent));
        else {
            const int n = std::min(leadingBlanks(Line(y)), -indent);
            if (n > 0)
                ReplaceText(y, 0, blanks(n), QString());
        }
    }
    if (allowUndo)
        Record(new TIndentUndo(m_curX, m_curY, fromLine, toLine, indent));
    if (OnChange)
        OnChange();
}

void TScrCustomMemo::CopyToClipBoard()
{
    if (!m_clipboard)
        return;
    const TMemoCopyPayload p = CopyPayload();
    m_clipboard->SetFormats(p.Text, p.Rtf, p.Html);
}

// Asks the host whether the action may go ahead; without a handler it may. ClipboardCopy,
// ClipboardCut and ClipboardPaste pass through here, while CopyToClipBoard, CutToClipBoard and
// PasteFromClipBoard act without asking.
bool TScrCustomMemo::DoClipboardAction(TMemoClipboardAction action)
{
    bool allow = true;
    if (OnClipboardAction)
        OnClipboardAction(action, allow);
    return allow;
}

void TScrCustomMemo::ClipboardCopy()
{
    if (DoClipboardAction(caCopy))
        CopyToClipBoard();
}

void TScrCustomMemo::ClipboardCut()
{
    if (DoClipboardAction(caCut))
        CutToClipBoard();
}

void TScrCustomMemo::ClipboardPaste()
{
    if (!DoClipboardAction(caPaste))
        return;
    PasteFromClipBoard();
    Format();
}

// True means that the tag was known, not that anything changed: a handler may have refused the
// action.
bool TScrCustomMemo::ContextMenuCommand(int tag)
{
    switch (tag) {
    case cmCopy: ClipboardCopy(); break;
    case cmCut: ClipboardCut(); break;
    case cmPaste: ClipboardPaste(); break;
    case cmSelectAll: SelectAll(); break;
    case cmUndo: Undo(); break;
    case cmRedo: Redo(); break;
    case cmDelete: DeleteSelection(); break;
    default: return false;
    }
    return true;
}

void TScrCustomMemo::CutToClipBoard()
{
    if (ReadOnly || !CanModify())
        return;
    // Must come before the deletion, which clears the selection this text is read from.
    if (m_clipboard)
        m_clipboard->SetText(Selection());
    DeleteSelection();
    RefoldAfterClipboardEdit();
    AfterEdit();
}

void TScrCustomMemo::RefoldAfterClipboardEdit()
{
    // Whole regions come and go with the text, and the fold marks of split
    // or joined lines stay with the wrong line: the regions are found again.
    if (!m_foldingEnabled)
        return;
    AutoCodeFold();
    // The regions were found just now, so a check still pending from typing is dropped; NewLine
    // would otherwise scan again.
    m_shouldCheckCodeFolding = false;
}

void TScrCustomMemo::PasteFromClipBoard()
{
    if (ReadOnly || !CanModify() || !m_clipboard)
        return;
    const QString t = m_clipboard->Text();
    if (t.isEmpty())
        return;
    const int y0 = m_curY;
    SetSelection(t);
    for (int y = std::min(y0, m_curY); y <= m_curY; ++y)
        SetModifiedStateInt(y, lmModified);
    RefoldAfterClipboardEdit();
    AfterEdit();
}

// ---------------------------------------------------------------- edits

void TScrCustomMemo::InsertChar(QChar ch)
{
    EditScope scope(this);
    EnsureLine();
    if (m_curY >= LineCount())
        m_curY = LineCount() - 1;
    const int x0 = m_curX, y0 = m_curY;
    const QString l = Line(m_curY);
    const int len = int(l.size());
    QString s;
    bool isChar = true;
    if (ch != QLatin1Char('\t')) {
        s = ch;
    } else {
        isChar = false;
        if (m_overwrite) {
            // In overwrite mode a tab steps over existing text and adds blanks for the part that
            // sticks out. With a tab size of 4, the caret at 8 and a length of 10, two blanks are
            // added at column 10 and the caret ends at 12.
            if (m_curX + m_tabSize < len) {
                m_curX += m_tabSize;
            } else {
                s = blanks(m_tabSize + m_curX - len);
                m_curX = len;
            }
        } else {
            s = blanks(m_tabSize);
        }
    }
    // Computed after the tab handling, which may already have moved the caret; before it, the
    // result would be short by that move.
    const int newX = m_curX + int(s.size());
    // the second half of a typed surrogate pair joins its first half
    const bool pairEnd = ch.isLowSurrogate() && m_curX > 0 && m_curX <= len && l[m_curX - 1].isHighSurrogate();
    if (m_overwrite && m_curX < len && isChar && !pairEnd) {
        // a character of two code units is overwritten whole
        const bool pair = m_curX + 1 < len && l[m_curX].isHighSurrogate() && l[m_curX + 1].isLowSurrogate();
        const QString replaced = l.mid(m_curX, pair ? 2 : 1);
        ReplaceText(m_curY, m_curX, replaced, s);
        m_curX = newX;
        ClearSelection();
        Record(new TOverwriteCharUndo(x0, y0, x0, y0, replaced));
    } else {
        // Blanks fill the gap between the line's end and a caret in virtual space. They are left
        // out of s, so the undo step holds just what was typed.
        if (len < m_curX)
            ReplaceText(m_curY, len, QString(), blanks(m_curX - len) + s);
        else
            ReplaceText(m_curY, m_curX, QString(), s);
        m_curX = newX;
        ClearSelection();
        Record(new TInsertCharUndo(x0, y0, m_curX, m_curY, s));
    }
    AfterEdit();
}

// Deletes the character at the caret, or joins the next line when the caret is at or behind the
// line's end. A non-negative undoX marks a backspace: BackspaceChar has then already moved the
// caret onto the character to remove. At the end of the last line there is nothing to delete and
// no step is recorded.
void TScrCustomMemo::DeleteChar(int undoX, int undoY)
{
    if (!CanModify())
        return;
    EditScope scope(this);
    const bool isBackspace = undoX >= 0;
    if (!isBackspace) {
        undoX = m_curX;
        undoY = m_curY;
    }
    ClearSelection();
    const QString l = Line(m_curY);
    TDeleteCharUndo* u = nullptr;
    if (m_curX < l.size()) {
        // a character of two code units (a surrogate pair) goes whole
        const bool pair = m_curX + 1 < l.size() && l[m_curX].isHighSurrogate() && l[m_curX + 1].isLowSurrogate();
        const QString c = l.mid(m_curX, pair ? 2 : 1);
        ReplaceText(m_curY, m_curX, c, QString());
        u = new TDeleteCharUndo(undoX, undoY, m_curX, m_curY, c);
    } else if (m_curY < LineCount() - 1) {
        // The line is first filled up to the caret, so that its break sits at the caret's column
        // and the next line joins there. With "ab" and the caret at 5, the next line's text starts
        // at column 5.
        if (l.size() < m_curX)
            ReplaceText(m_curY, int(l.size()), QString(), blanks(m_curX - int(l.size())));
        ReplaceText(m_curY, m_curX, QString(CR), QString());
        u = new TDeleteCharUndo(undoX, undoY, m_curX, m_curY, QString(CR));
        AutoCodeFold();
    }
    if (u) {
        u->FIsBackspace = isBackspace;
        Record(u);
    }
    ClearSelection();
    AfterEdit();
}

// Finds the column to step back to by looking at the lines above. The nearest one that is longer
// than a and has text before that column decides: the search goes left over blanks, then over the
// word. With "foo bar" above and the caret at 6, it returns 4, where "bar" starts. On the first
// line it is one column back.
static int smartBackspaceColumn(const TScrCustomMemo& m)
{
    int a = m.CurX() - 1;
    if (m.CurY() < 2 && !(m.CurY() >= 1))
        return a;
    int b = a;
    for (int y = m.CurY() - 1; y >= 0; --y) {
        const QString t = m.Line(y);
        b = t.size() < a ? int(t.size()) + 1 : a;
        bool found = false;
        // 1-based positions: the character at column b - 1
        while (b < t.size() && b >= 1) {
            const QChar c = t[b - 1];
            if (c == QLatin1Char(' ') || c == QLatin1Char('\t'))
                --b;
            else {
                found = true;
                break;
            }
        }
        while (b < t.size() && b >= 1) {
            const QChar c = t[b - 1];
            if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
                --b;
            else
                break;
        }
        if (found)
            return b;
    }
    return b;
}

void TScrCustomMemo::BackspaceChar()
{
    if (!CanModify() || (IsEmpty() && m_curX == 0))
        return;
    EditScope scope(this);
    const int x0 = m_curX, y0 = m_curY;
    const QString l = Line(m_curY);
    const bool allBlank = m_curX > 0 && l.left(m_curX).trimmed().isEmpty();
    if (SmartTabs && allBlank) {
        // The lines above may suggest a column that is no step back at all, so the result is held
        // between 0 and one column left of the caret.
        const int v = std::clamp(smartBackspaceColumn(*this), 0, m_curX - 1);
        const QString removed = l.mid(v, m_curX - v);
        if (!removed.isEmpty())
            ReplaceText(m_curY, v, removed, QString());
        m_curX = v;
        auto* u = new TDeleteBufUndo(x0, y0, m_curX, m_curY, blanks(x0 - v));
        u->FUndoSelStartX = v;
        u->FUndoSelStartY = m_curY;
        u->FUndoSelEndX = x0;
        u->FUndoSelEndY = m_curY;
        Record(u);
        ClearSelection();
        return;
    }
    // joining onto a collapsed region opens it: the line is not hidden
    // inside it, nor the caret on a hidden line
    if (m_foldingEnabled && m_curX == 0 && m_curY > 0) {
        // The line directly above may be hidden in a collapsed region. Going through the visible
        // index finds the region's first line, the one that can be opened.
        const int above = VisIndexToLineIndex(LineIndexToVisIndex(m_curY) - 1);
        if (IsNode(above) && !GetExpandNode(above))
            SetExpandNode(above, true);
        // DeleteChar runs AutoCodeFold itself when it joins the lines, so no pending check is
        // needed.
        m_shouldCheckCodeFolding = false;
    }
    // one position left (to the previous line's end from column 0), then delete there
    if (m_curX > 0) {
        if (m_curX > l.size()) {
            m_curX -= 1; // only the virtual blank the caret stood after
            if (m_curX > l.size()) {
                ClearSelection();
                return;
            }
        } else // over a whole surrogate pair, which DeleteChar then removes
            m_curX -= m_curX >= 2 && l[m_curX - 1].isLowSurrogate() && l[m_curX - 2].isHighSurrogate() ? 2 : 1;
    } else if (m_curY > 0) {
        m_curY -= 1;
        m_curX = int(Line(m_curY).size());
    } else
        return;
    DeleteChar(m_curX, m_curY);
}

// Repeats a backspace, with one undo step per character, until a blank stands left of the caret.
// From the end of "foo bar" it removes "bar" and stops at column 4; a second call takes the blank
// and then "foo". At column 0 it joins the line to the one above and stops.
void TScrCustomMemo::DeleteWordLeft()
{
    const QString l = Line(m_curY);
    for (;;) {
        const int x0 = m_curX, y0 = m_curY;
        if (x0 == 0 && y0 == 0)
            break;
        if (x0 > 0) {
            m_curX = x0 - 1;
        } else {
            m_curY -= 1;
            m_curX = int(Line(m_curY).size());
        }
        if (m_curX >= Line(m_curY).size() && m_curY == y0) {
            ClearSelection(); // beyond the line end: the caret only moves
        } else {
            EditScope scope(this);
            const int ux = m_curX, uy = m_curY;
            const QString c = m_curY == y0 ? Line(m_curY).mid(m_curX, 1) : QString(CR);
            ReplaceText(m_curY, m_curX, c, QString());
            auto* u = new TDeleteCharUndo(x0, y0, ux, uy, c);
            u->FIsBackspace = true;
            Record(u);
            ClearSelection();
        }
        if (m_curY != y0)
            break;
        // l is the line as it was before the deletions. It can still be read here, because text is
        // removed from the right and the part before the caret has not changed.
        if (m_curX == 0 || m_curX > l.size() || l[m_curX - 1] == QLatin1Char(' '))
            break;
    }
}

QString TScrCustomMemo::AutoIndentText()
{
    QString r;
    if (!AutoIndent)
        return r;
    const QString l = Line(m_curY);
    int n = leadingBlanks(l);
    // a caret beyond the end of a blank line stands in its indent, as on
    // the line a block end was put below: the blanks up to it count
    if (n == l.size() && m_curX > n)
        n = m_curX;
    r = blanks(n);
    if (OnNewLineIndent)
        OnNewLineIndent(m_curY, r);
    return r;
}

void TScrCustomMemo::NewLine()
{
    if (!CanModify())
        return;
    EditScope scope(this);
    EnsureLine();
    if (m_curY >= LineCount())
        m_curY = LineCount() - 1;
    const int x0 = m_curX, y0 = m_curY;
    const QString l = Line(m_curY);
    // Read before the edit, while the caret's line still has its full text and its old indent.
    const QString indent = AutoIndentText();
    QString rest = m_curX < l.size() ? l.mid(m_curX) : QString();
    QString moved = rightTrimmed(rest);
    // The new line gets its blanks from indent, so those in front of the moved text go. Breaking "
    // foo bar" at column 7 leaves "    foo" and starts the next line with four blanks and "bar";
    // otherwise it would have five.
    if (AutoIndent)
        moved.remove(0, leadingBlanks(moved));
    const int col = std::min(m_curX, int(l.size()));
    // a new line below a collapsed region's first line opens the region, so
    // the new line and the caret are not hidden inside it
    if (IsNode(m_curY) && !GetExpandNode(m_curY))
        SetExpandNode(m_curY, true);
    ReplaceText(m_curY, col, rest, QString(CR) + indent + moved);
    m_curY += 1;
    if (TrimTrailingSpaces)
        TrimmedLine(m_curY - 1, true);
    m_curX = int(indent.size());
    ClearSelection();
    const QString text = QString(CR) + indent;
    if (UndoLineByLine)
        Record(new TNewLineUndo(x0, y0, m_curX, m_curY, text));
    else
        Record(new TInsertCharUndo(x0, y0, m_curX, m_curY, text));
    // the caret went to the next line: the regions a typed line opened or
    // closed are found again, as on any line change after typing
    if (m_shouldCheckCodeFolding) {
        m_shouldCheckCodeFolding = false;
        AutoCodeFold();
    }
    AfterEdit();
}

// Looks up to the nearest line long enough to reach the caret and takes the start of its next word
// as the target. With "int  count;" above and the caret at 1, the target is 5 and four blanks are
// returned. The added "\r\n" stops the scan at the line's end. An empty result means no column
// further right was found.
QString TScrCustomMemo::SmartTabText(int& target)
{
    target = m_curX;
    for (int y = m_curY - 1; y >= 0; --y) {
        const QString t = Line(y) + QLatin1String("\r\n");
        if (t.size() < m_curX + 1)
            continue;
        int k = m_curX + 1; // 1-based
        auto at = [&](int i) { return t[i - 1]; };
        while (k < t.size() && at(k) != QLatin1Char('\t') && at(k) != QLatin1Char('\n') && at(k) != CR && at(k) != QLatin1Char(' '))
            ++k;
        while (k <= t.size() && (at(k) == QLatin1Char(' ') || at(k) == QLatin1Char('\t')))
            ++k;
        target = k - 1;
        break;
    }
    return target - m_curX >= 1 ? blanks(target - m_curX) : QString();
}

void TScrCustomMemo::TabKey(TShiftState shift)
{
    if (!CanModify())
        return;
    if (SmartTabs && !IsEmpty()) {
        int target = m_curX;
        const QString s = SmartTabText(target);
        // Without a column to align to, the key acts as an ordinary tab.
        if (s.isEmpty()) {
            InsertChar(QLatin1Char('\t'));
            return;
        }
        EditScope scope(this);
        const int x0 = m_curX, y0 = m_curY;
        const QString l = Line(m_curY);
        if (l.size() < m_curX)
            ReplaceText(m_curY, int(l.size()), QString(), blanks(m_curX - int(l.size())) + s);
        else {
            const QString rest = l.mid(m_curX);
            ReplaceText(m_curY, m_curX, rest, s + rightTrimmed(rest));
        }
        m_curX = target;
        ClearSelection();
        Record(new TInsertCharUndo(x0, y0, m_curX, m_curY, s));
        AfterEdit();
        return;
    }
    if (shift & ssCtrl)
        return;
    // Shift+Tab moves just the caret, by one tab size and not beyond column 0; the text stays as
    // it is.
    if (shift & ssShift) {
        m_curX = m_curX <= m_tabSize ? 0 : m_curX - m_tabSize;
        ClearSelection();
        return;
    }
    InsertChar(QLatin1Char('\t'));
}

void TScrCustomMemo::ToggleOverwrite()
{
    bool allow = true;
    if (OnOverwriteToggle)
        OnOverwriteToggle(allow);
    if (!allow)
        return;
    TVuvUndoList& h = *m_activeUndo;
    // two toggles in a row cancel out; they need no pile of steps
    if (h.Count() > 0 && !(h.Pos() == 0 && dynamic_cast<TInsertOverwriteUndo*>(h.Get(0))))
        h.Add(new TInsertOverwriteUndo(m_overwrite));
    m_overwrite = !m_overwrite;
    if (OnStatusChange)
        OnStatusChange();
}

void TScrCustomMemo::DeleteLine()
{
    if (!CanModify() || LineCount() == 0)
        return;
    EditScope scope(this);
    ClearLineErrors(m_curY);
    const int x0 = m_curX, y0 = m_curY;
    const QString t = Line(m_curY);
    m_curX = 0;
    // The markers go while y0 still names the line being deleted; after the text is gone the
    // number would stand for its neighbour.
    m_markers.erase(std::remove_if(m_markers.begin(), m_markers.end(),
                                   [&](const TVuvMarker& mk) { return mk.LineNumber == y0; }),
                    m_markers.end());
    // The sole line is emptied and stays. The last line has no break behind it, so the one before
    // it is removed and the caret moves up. Any other line goes with its own break, and the next
    // line takes its place.
    if (LineCount() == 1) {
        ReplaceText(0, 0, t, QString());
    } else if (m_curY == LineCount() - 1) {
        m_curY -= 1;
        ReplaceText(m_curY, int(Line(m_curY).size()), QString(CR) + t, QString());
    } else {
        ReplaceText(m_curY, 0, t + CR, QString());
    }
    ClearSelection();
    Record(new TDeleteLineUndo(x0, y0, m_curX, m_curY, t));
    AfterEdit();
}
