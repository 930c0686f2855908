// Caret movements and the key tables over an abstract key.
#include "editor/model/memo.h"
#include "editor/model/memosource.h"
#include <algorithm>

namespace {
// Gives the column after the last visible character: blanks, tabs and other characters up to code
// 32 at the end don't count. "ab  " gives 2, a line of blanks 0.
int trimmedLength(const QString& s)
{
    int n = int(s.size());
    while (n > 0 && s[n - 1].unicode() <= 32)
        --n;
    return n;
}

int leadingBlanks(const QString& s)
{
    int n = 0;
    while (n < s.size() && s[n] == QLatin1Char(' '))
        ++n;
    return n;
}

// Whether column x of s lies between the two code units of one character
// (a surrogate pair): the caret never stands there.
bool insidePair(const QString& s, int x)
{
    return x > 0 && x < s.size() && s[x - 1].isHighSurrogate() && s[x].isLowSurrogate();
}

QStringList upperWords(const QString& list)
{
    QStringList r;
    for (const QString& w : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        r << w.trimmed().toUpper();
    return r;
}
} // namespace

// Shift extends the selection only while the caret is still where the last selection step left it.
// The answer depends on the caret's present place, so it has to be asked for before a move.
bool TScrCustomMemo::ExtendWanted(TShiftState shift) const
{
    return (shift & ssShift) && m_curX == m_prevSelX && m_curY == m_prevSelY;
}

// Moves the row first and then the column on the line reached; the selection follows last, from
// the caret's new place. With Ctrl only dx counts, by words.
void TScrCustomMemo::MoveCursor(int dx, int dy, TShiftState shift)
{
    const bool extend = ExtendWanted(shift);
    if (shift & ssCtrl) {
        if (dx > 0)
            WordRight();
        else if (dx < 0)
            WordLeft();
    } else {
        if (dy != 0 && m_wordWrap != editor::wwNone)
            MoveCaretRows(dy); // display rows
        else if (dy != 0)
            SetCurY(VisIndexToLineIndex(LineIndexToVisIndex(m_curY) + dy)); // rows, with folding
        // a character of two code units is passed, and landed on, as one
        if (insidePair(Line(m_curY), m_curX))
            m_curX -= 1;
        // With a pair in columns 3 and 4, Right from 3 would reach 4, so dx becomes 2 and the
        // caret goes to 5. Left from 5 goes to 3 in the same way.
        if ((dx == 1 || dx == -1) && insidePair(Line(m_curY), m_curX + dx))
            dx *= 2;
        // A block selection may reach past the end of the line, so only the left side is limited.
        if (m_selectionMode == smBlock && (shift & ssShift)) {
            m_curX = std::max(m_curX + dx, 0);
        } else if ((shift & ssShift) && SelectSingleLine && !AutoExpand) {
            m_curX = std::clamp(m_curX + dx, 0, int(Line(m_curY).size()));
            // Pulls a selection over several lines together onto the line it ends on.
            if (SelEndY != SelStartY)
                SelStartY = SelEndY;
        } else if (dx == 0 && m_wordWrap != editor::wwNone) {
            // the row move kept the column
        } else if (AutoExpand || dx < 0 || dy != 0) {
            if (dx != 0)
                SetCurX(m_curX + dx);
        } else if (dx > 0) {
            // Right at the end of the visible text goes to the next line's start, so blanks at the
            // end are not walked through. On the last line the caret stays.
            if (m_curX >= trimmedLength(Line(m_curY))) {
                if (m_curY < LineCount() - 1) {
                    SetCurY(m_curY + 1);
                    m_curX = 0;
                }
            } else
                SetCurX(m_curX + dx);
        }
        // After a vertical move a shorter line pulls the caret back to its text; with AutoExpand
        // the column is kept.
        if (dy != 0 && dx == 0 && !AutoExpand)
            m_curX = std::min(m_curX, trimmedLength(Line(m_curY)));
    }
    if (extend)
        ExtendSelection();
    else
        ClearSelection();
}

bool TScrCustomMemo::IsSymbolDelimiter(QChar c) const
{
    if (c == QLatin1Char(' '))
        return true;
    // the symbols of the first symbol style delimit words, not those of later ones
    const TLexVocabulary* v = Vocabulary();
    return v && !v->Symbols.empty() && v->Symbols.front().Chars.contains(c);
}

// Goes left to the nearest column with a delimiter before it and no blank on it. In "foo bar" from
// 7 the first step gives 6, and the loop stops on 4, at the b.
void TScrCustomMemo::WordLeft()
{
    SetCurX(m_curX - 1);
    const QString t = TrimmedLine(m_curY, false);
    while (m_curX > 0 && m_curX <= t.size()) {
        const bool atBlank = m_curX < t.size() && t[m_curX] == QLatin1Char(' ');
        if (IsSymbolDelimiter(t[m_curX - 1]) && !atBlank)
            break;
        m_curX -= 1;
    }
}

// Stops at word starts like WordLeft: in "foo bar" it goes from 0 to 4 and from 4 to the line's
// end, 7. One more call makes m_curX 8, which is past the end and leads to the next line.
void TScrCustomMemo::WordRight()
{
    const QString t = TrimmedLine(m_curY, false);
    const int l = int(t.size());
    m_curX += 1;
    while (m_curX < l) {
        if (IsSymbolDelimiter(t[m_curX - 1]) && t[m_curX] != QLatin1Char(' '))
            break;
        m_curX += 1;
    }
    // on to the next visible line, past the lines a collapsed region hides
    const int next = VisIndexToLineIndex(LineIndexToVisIndex(m_curY) + 1);
    // VisIndexToLineIndex does not clamp, so the row after the last one gives a line outside the
    // text. The tests on next keep the caret from going there.
    if (m_curX > l && m_curY < LineCount() - 1 && next > m_curY && next < LineCount()) {
        SetCurY(next);
        m_curX = 0;
    }
}

void TScrCustomMemo::PageMove(int direction, TShiftState shift)
{
    const bool extend = ExtendWanted(shift);
    const int p = m_visibleRows;
    // Kept from before the move, because the cached styles between the old and the new top are
    // dropped further down.
    const int t0 = m_topLine;
    if (m_wordWrap != editor::wwNone) {
        // by display rows: the caret and the view move a page
        const int top = TopRow();
        MoveCaretRows(p * direction);
        // The last page stays full: with 50 rows and 20 of them visible the top goes no further
        // than 30.
        SetTopRow(std::clamp(top + p * direction, 0, std::max(RowCount() - p, 0)));
    } else if (m_foldingEnabled) {
        SetCurY(VisIndexToLineIndex(LineIndexToVisIndex(m_curY) + p * direction));
        if (t0 + p * direction < m_visibleRows - p)
            SetTopLine(t0 + p * direction);
    } else if (p < LineCount()) {
        SetCurY(m_curY + p * direction);
        SetTopLine(t0 + p * direction);
    } else {
        // The text fits on one page, so the caret goes to its first or last line and the top is
        // not set.
        SetCurY(direction < 0 ? 0 : LineCount() - 1);
    }
    ClearCachedStylesRange(std::min(t0, m_topLine), std::max(t0, m_topLine));
    // With Ctrl the page move is only a step on the way: the caret ends at the start or the end of
    // the text.
    if (shift & ssCtrl) {
        if (direction < 0)
            PlaceCaret(0, 0);
        else {
            SetCurY(LineCount() - 1);
            SetCurX(int(Line(m_curY).size()));
        }
    }
    if (extend)
        ExtendSelection();
    else
        ClearSelection();
}

// Gives a display row of the caret's line as columns, from included and to not. With row starts 0,
// 10 and 18 in a line of 25, a caret on the second row gives 10 and 18, and lastRow gives 18 and
// 25. Without word wrap it is the whole line.
void TScrCustomMemo::CaretRowSpan(bool lastRow, int& from, int& to) const
{
    from = 0;
    to = int(Line(m_curY).size());
    if (m_wordWrap == editor::wwNone)
        return;
    const std::vector<int> starts = RowStarts(m_curY);
    const int k = lastRow ? int(starts.size()) - 1
                          : std::clamp(CaretRow() - RowOfLine(m_curY), 0, int(starts.size()) - 1);
    from = starts[size_t(k)];
    if (size_t(k) + 1 < starts.size())
        to = starts[size_t(k) + 1];
}

void TScrCustomMemo::HomeKey(TShiftState shift)
{
    if (shift & ssCtrl)
        PlaceCaret(0, 0);
    const bool extend = ExtendWanted(shift);
    // with word wrap Home works on the caret's display row
    int rowStart = 0, rowEnd = 0; // the end is not needed here
    CaretRowSpan(false, rowStart, rowEnd);
    if (EnhancedHomeKey) {
        // word starts back to the row's start; from there onto the row
        // before (the line before's end from a line's first row)
        const QString l = Line(m_curY);
        // Starts one column to the left, so repeated presses go on from word to word: in "foo bar"
        // from 7 to 4 and then to 0. From the row's start v is already below rowStart and the loop
        // does not run.
        int v = std::min(m_curX - 1, int(l.size()));
        while (v > rowStart && !(l[v - 1] == QLatin1Char(' ') && v < l.size() && l[v] != QLatin1Char(' ')))
            --v;
        SetCurX(v);
        if (m_curX < m_leftCol)
            SetLeftCol(m_curX);
    } else {
        SetCurX(rowStart);
        SetLeftCol(0);
    }
    if (extend)
        ExtendSelection();
    else
        ClearSelection();
}

void TScrCustomMemo::EndKey(TShiftState shift)
{
    // The line has to change before CaretRowSpan is called, which works on m_curY.
    if (shift & ssCtrl)
        SetCurY(LineCount() - 1);
    const bool extend = ExtendWanted(shift);
    // with word wrap End works on the caret's display row (Ctrl+End on the
    // text's last one); the column after a row shows at the next row's
    // start, so on a row that ends without a blank the caret stops before
    // its last character
    int from = 0, to = 0;
    CaretRowSpan(shift & ssCtrl, from, to);
    const QString l = Line(m_curY);
    int x = from + trimmedLength(l.mid(from, to - from));
    // On a row from 10 to 18 without a blank at its end x is 18, the next row's start, and becomes
    // 17. The lower bound keeps the caret on its row.
    if (to < l.size())
        x = std::max(std::min(x, to - 1), from);
    SetCurX(x);
    if (extend)
        ExtendSelection();
    else
        ClearSelection();
}

// Handles keys by their code: movement and commands here, editing keys mostly through SpecialKey.
// Typed characters come through KeyPress, which reads m_letShowAutoCompletion as it is left here.
void TScrCustomMemo::KeyDown(int& key, TShiftState shift)
{
    if (OnStopCompletionTimer)
        OnStopCompletionTimer();
    if (key != vk::Control) {
        // Set again by each key but Ctrl, so that Ctrl+Space holds back typed characters only
        // until the next key.
        m_letShowAutoCompletion = true;
        m_allowAutoHint = !(shift & ssCtrl);
    }
    const HintOnCaretMove hint(this);
    static const int moveKeys[] = {vk::Up, vk::Down, vk::Left, vk::Right, vk::Shift, vk::Control, vk::Menu,
                                   vk::Prior, vk::Next, vk::Home, vk::End};
    const bool isMove = std::find(std::begin(moveKeys), std::end(moveKeys), key) != std::end(moveKeys)
                        || (key >= vk::F1 && key <= vk::F12);
    // An edit needs a line and a column inside it, so the caret is brought back to the line's end
    // first. Movement keys leave it where it is.
    if (!isMove) {
        EnsureLine();
        if (!AutoExpand)
            m_curX = std::min(m_curX, int(Line(m_curY).size()));
    }
    if (key == vk::Back || key == vk::Delete) {
        QString w;
        const int p = WordAtCursorPos(w);
        // Done before the edit, while the word at the caret is still whole.
        if (!w.isEmpty())
            ClearWordError(m_curY, p - 1);
    }
    // a collapsed node that shows its caption takes no edits
    const bool captionNode = IsNode(m_curY) && !GetExpandNode(m_curY) && HasRegionCaption(m_curY);
    if (captionNode && (key == vk::Back || key == vk::Tab || key == vk::Space || key == vk::Insert || key == vk::Delete))
        return;
    if (key == vk::Left || key == vk::Up || key == vk::Right || key == vk::Down)
        m_shouldCheckCodeFolding = false;
    const bool ctrl = shift & ssCtrl;
    switch (key) {
    case vk::Back:
        if (!(shift & ssAlt))
            SpecialKey(key, shift);
        else if (shift & ssShift)
            Redo();
        else
            Undo();
        break;
    case vk::Tab: {
        int x1 = SelStartX, y1 = SelStartY, x2 = SelEndX, y2 = SelEndY;
        // A selection made upward or to the left has its end before its start, and the block needs
        // them in order.
        if (y2 < y1 || (y1 == y2 && x2 < x1)) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        // A read-only text goes this way too: SpecialKey returns before it comes to its Tab.
        if (y1 == y2 || ReadOnly)
            SpecialKey(key, shift);
        else {
            const int last = (x2 == 0 && y1 < y2) ? y2 - 1 : y2;
            BlockIndent(y1, last, (shift & ssShift) ? -m_tabSize : m_tabSize, true);
        }
        break;
    }
    case vk::Escape:
    case vk::Home:
    case vk::End:
    case vk::Prior:
    case vk::Next:
    case vk::Insert:
    case vk::Delete:
        SpecialKey(key, shift);
        if (key == vk::Insert && OnStatusChange)
            OnStatusChange();
        break;
    case vk::Space:
        if (shift == ssCtrl && AutoCompletion.Active) {
            m_letShowAutoCompletion = false; // the space is not typed
            const QString w = IsEmpty() ? QString() : FullWordAtCursor();
            bool dot = false;
            int dotX = 0;
            if (HasStartToken(w)) {
                dot = true;
                dotX = CompletionWordStart();
            }
            if (OnShowAutoCompletion)
                OnShowAutoCompletion(dot, dotX, m_curY);
        } else if (shift == (ssCtrl | ssShift) && AutoHintParameters != editor::hpNone && OnShowParameterHint) {
            OnShowParameterHint();
        }
        break;
    case vk::Left:
        MoveCursor(-1, 0, shift);
        break;
    case vk::Right:
        MoveCursor(1, 0, shift);
        break;
    case vk::Up:
        if (!ctrl)
            MoveCursor(0, -1, shift);
        else if (m_wordWrap != editor::wwNone) {
            SetTopRow(TopRow() - 1);
            if (CaretRow() >= TopRow() + m_visibleRows)
                MoveCaretRows(-1);
        } else {
            SetTopLine(m_topLine - 1);
            // The first line below the view is now m_topLine + m_visibleRows. With 20 rows and the
            // top going from 10 to 9, a caret on 29 goes to 28, the last line in view.
            if (m_visibleRows + m_topLine == m_curY)
                SetCurY(m_curY - 1);
        }
        break;
    case vk::Down:
        if (!ctrl)
            MoveCursor(0, 1, shift);
        else if (m_wordWrap != editor::wwNone) {
            SetTopRow(TopRow() + 1);
            if (CaretRow() < TopRow())
                MoveCaretRows(1);
        } else {
            SetTopLine(m_topLine + 1);
            if (m_curY < m_topLine)
                SetCurY(m_topLine);
        }
        break;
    case 'F':
        if (ctrl && OnFind)
            OnFind();
        break;
    case 'H':
        if (ctrl && OnReplace)
            OnReplace();
        break;
    case 'S':
        if (ctrl && OnSave)
            OnSave();
        break;
    case 'Y':
        if (ctrl && !ReadOnly)
            Redo();
        break;
    case 'Z':
        if (ctrl && !(shift & ssAlt))
            Undo();
        break;
    default:
        break;
    }
    // Ctrl+Up and Ctrl+Down scroll the view and have already taken the caret along where it was
    // needed.
    if (!(key == vk::Up || key == vk::Down) || !ctrl)
        EnsureCursorVisible();
}

// Takes key codes from KeyDown and control characters from KeyPress: 3 copies, 1 selects all, 22
// pastes and 24 cuts. Copying and moving stand before the ReadOnly test, so they work in a
// read-only text.
void TScrCustomMemo::SpecialKey(int key, TShiftState shift)
{
    switch (key) {
    case 3:
        ClipboardCopy();
        return;
    case vk::Escape:
        return;
    case vk::Prior:
        PageMove(-1, shift);
        return;
    case vk::Next:
        PageMove(1, shift);
        return;
    case vk::Home:
    case vk::End: {
        if (IsEmpty() && LineCount() == 0) {
            m_curX = 0;
            return;
        }
        // With Ctrl, HomeKey and EndKey move the caret before they ask ExtendWanted, which can
        // then say no and have the selection cleared. The old start is needed to put it back.
        const int sx = SelStartX, sy = SelStartY;
        if (key == vk::Home)
            HomeKey(shift);
        else
            EndKey(shift);
        if ((shift & ssCtrl) && (shift & ssShift)) {
            SelStartX = sx;
            SelStartY = sy;
            // m_prevSelX and m_prevSelY go along with the end, so ExtendWanted finds the caret in
            // place at the next Shift move.
            SelEndX = m_prevSelX = m_curX;
            SelEndY = m_prevSelY = m_curY;
            if (OnSelectionChange)
                OnSelectionChange();
        }
        return;
    }
    default:
        break;
    }
    if (key == vk::Insert && (shift & ssCtrl)) {
        ClipboardCopy();
        return;
    }
    if (ReadOnly)
        return;
    switch (key) {
    case 1:
        SelectAll();
        break;
    case vk::Back:
        if (CanModify() && !(LineCount() == 0)) {
            // Ctrl is tested first, so DeleteWordLeft is called even when text is selected.
            if (shift & ssCtrl)
                DeleteWordLeft();
            else if (DelErase && HasSelection())
                DeleteSelection();
            else
                BackspaceChar();
            MarkCaretLineModified();
            AfterEdit();
        }
        break;
    case vk::Tab:
        TabKey(shift);
        MarkCaretLineModified();
        break;
    case vk::Return:
        DeleteSelection();
        NewLine();
        MarkCaretLineModified();
        break;
    case 22:
        ClipboardPaste();
        break;
    case 24:
        ClipboardCut();
        MarkCaretLineModified();
        break;
    case vk::Insert:
        // an Insert key inserts no line, so markers stay where they are
        if (shift & ssShift)
            ClipboardPaste();
        else if (!(shift & ssCtrl))
            ToggleOverwrite();
        break;
    case vk::Delete:
        if (LineCount() == 0)
            break;
        if (shift & ssShift)
            CutToClipBoard();
        else if (DelErase && HasSelection()) {
            const bool ae = AutoExpand;
            AutoExpand = true;
            DeleteSelection();
            AutoExpand = ae;
        } else {
            DeleteChar(-1, -1);
            ClearLineErrors(m_curY);
        }
        MarkCaretLineModified();
        // Lets a Shift move right after the deletion extend from here, as ExtendWanted compares
        // the caret with these two.
        m_prevSelX = m_curX;
        m_prevSelY = m_curY;
        break;
    default:
        break;
    }
}

// On Return after a block start word, adds an empty line and the block end, and sets key to null
// so that KeyPress stops and adds no line of its own. In the other cases key is unchanged and
// Return goes on as usual.
void TScrCustomMemo::AutoBlockEnd(QChar& key)
{
    const TLexVocabulary* v = Vocabulary();
    if (!v || !v->AutoBlockEnd)
        return;
    const QString w = WordTillCursor().toUpper();
    const QStringList starts = upperWords(v->BlockStart);
    const QStringList ends = upperWords(v->BlockEnd);
    // whole words only: 'in' is no block start although 'BEGIN' contains it
    if (w.isEmpty() || !starts.contains(w) || ends.isEmpty())
        return;
    auto stripDelims = [&](QString t) {
        while (!t.isEmpty() && IsSymbolDelimiter(t.back()))
            t.chop(1);
        return t;
    };
    const int n = leadingBlanks(Line(m_curY));
    // Starts above, up to the nearest end, are set against ends below, down to the nearest start.
    // The caret's own line is in neither count.
    int opened = 0, closed = 0;
    // Upward a line is compared as it stands (only the downward scan strips
    // delimiters): 'end;' does not stop the count, a bare 'end' does.
    for (int y = m_curY - 1; y >= 0; --y) {
        const QString t = Line(y).trimmed().toUpper();
        if (t.isEmpty())
            continue;
        if (ends.contains(t))
            break;
        if (starts.contains(t))
            ++opened;
    }
    for (int y = m_curY + 1; y < LineCount(); ++y) {
        const QString t = stripDelims(Line(y).trimmed().toUpper());
        if (starts.contains(t))
            break;
        if (ends.contains(t))
            ++closed;
    }
    // More ends below than starts above means that one of them can close this block. With no start
    // above and one "end;" below, 0 < 1 and nothing is added; inside an outer block the counts are
    // 1 and 1, and the end is inserted.
    if (opened < closed)
        return;
    const QString blockEnd = v->BlockEnd.split(QLatin1Char(',')).first().trimmed();
    InsertText(QLatin1String("\r\n\r\n") + QString(n, QLatin1Char(' ')) + blockEnd + v->LineDelimiter);
    SetCurY(m_curY - 1);
    // Counts back from the end of the inserted text. With an indent of 2, "end" and ";", that is 6
    // - 3 - 1 + 2 = 4 on the empty line, two columns in from the block.
    m_curX = m_curX - int(blockEnd.size()) - int(v->LineDelimiter.size()) + 2;
    ClearSelection();
    key = QChar();
}

// Runs the checker and then the replacement pairs on the word just finished. KeyPress calls it
// before the character is inserted, so the word still ends at the caret.
void TScrCustomMemo::WordEndWork(QChar key)
{
    EnsureLine();
    if (m_checker) {
        const TAutoCorrectType type = m_checker->AutoCorrectType;
        const bool enter = key.unicode() == 13;
        if (enter && type == acLineCorrect) {
            m_checker->CorrectLine(m_curY);
            m_curX = int(Line(m_curY).size());
        } else if (enter && type == acLineCheck) {
            m_checker->CheckLine(m_curY);
        } else if (type == acWordCheck) {
            m_checker->CheckWord(m_curY, m_curX, WordTillCursor());
        } else if (type == acWordCorrect) {
            const QString w = WordTillCursor();
            // The correction goes into a copy, so that comparing it with w shows whether there is
            // anything to replace.
            QString s = w;
            m_checker->CorrectWord(m_curY, m_curX, s);
            if (s != w) {
                EditScope scope(this);
                // The undo step keeps the line's whole text, which has to be read before
                // ReplaceText changes it.
                const QString before = Line(m_curY);
                ReplaceText(m_curY, m_curX - int(w.size()), w, s);
                // The caret moves by the difference in length and stays behind the word: from
                // "dont" to "don't" it is 5 - 4 = 1.
                m_curX += int(s.size()) - int(w.size());
                Record(new TCorrectUndo(-1, -1, -1, m_curY, before));
                ClearSelection();
            }
        }
    }
    if (m_curX == 0 && Line(m_curY).trimmed().isEmpty())
        m_shouldCheckCodeFolding = false;
    const bool pairs = AutoCorrect.Active && !AutoCorrect.OldValue.isEmpty();
    if (!OnWordComplete && !pairs)
        return;
    // Read only now, as the checker above may have changed both the line and the caret.
    const QString w = WordBeforeCursor();
    if (w.isEmpty())
        return;
    QString n = w;
    if (pairs) {
        // the first pair whose old word is this word, compared exactly; an
        // old word without a new one replaces nothing
        const int i = int(AutoCorrect.OldValue.indexOf(w));
        // The lists may differ in length, so an index found in OldValue is checked against
        // NewValue too.
        if (i >= 0 && i < AutoCorrect.NewValue.size())
            n = AutoCorrect.NewValue[i];
    }
    if (OnWordComplete)
        OnWordComplete(w, n);
    if (n == w)
        return;
    EditScope scope(this);
    const QString before = Line(m_curY);
    const int start = std::max(m_curX - int(w.size()), 0);
    ReplaceText(m_curY, start, before.mid(start, w.size()), n);
    m_curX += int(n.size()) - int(w.size());
    Record(new TCorrectUndo(-1, -1, -1, m_curY, before));
    ClearSelection();
}

void TScrCustomMemo::KeyPress(QChar& key)
{
    const HintOnCaretMove hint(this);
    const ushort k = key.unicode();
    // Copying changes nothing, so it is let through before the tests for a text that can't be
    // edited.
    if (k == 3) {
        SpecialKey(3, 0);
        return;
    }
    if (k != 1 && (ReadOnly || !CanModify()))
        return;
    // Drops the blank that comes with Ctrl+Space, for which KeyDown cleared the flag.
    if (!m_letShowAutoCompletion)
        return;
    // A collapsed node with a caption takes Return but no other character from here on.
    if (k != 13 && IsNode(m_curY) && !GetExpandNode(m_curY) && HasRegionCaption(m_curY))
        return;
    m_shouldCheckCodeFolding = true;
    if (k == 13)
        AutoBlockEnd(key);
    if (key.isNull())
        return;
    static const QString wordEnd = QStringLiteral("\t\r !\"(,.:;=?[");
    if (wordEnd.contains(key))
        WordEndWork(key);
    const ushort c = key.unicode();
    // Codes 32 to 126 and from 128 up are text. The others, such as Return, go to SpecialKey,
    // except 8 and 9: KeyDown has already handled Backspace and Tab, which would otherwise act
    // twice.
    if ((c >= 32 && c <= 126) || c >= 128) {
        if (DelErase && HasSelection())
            DeleteSelection();
        QChar ch = key;
        if (CharCase == ecUpperCase)
            ch = ch.toUpper();
        else if (CharCase == ecLowerCase)
            ch = ch.toLower();
        InsertChar(ch);
        MarkCaretLineModified();
    } else if (c != 3 && c != 8 && c != 9) {
        SpecialKey(c, 0);
    }
    // KeyDown calls OnStopCompletionTimer on each key, so typing on puts the completion list off.
    if (IsStartToken(key) && AutoCompletion.Active) {
        if (OnStartCompletionTimer)
            OnStartCompletionTimer();
    } else if (IsHintStartKey(key) && AutoHintParameters != editor::hpNone && OnShowParameterHint) {
        OnShowParameterHint();
    }
    EnsureCursorVisible();
    CursorChanged(); // the typed word may complete a block pair
}

// delta counts columns or display rows. A max below 0 is taken as 0, since std::clamp needs an
// upper bound that is not under the lower one.
void TScrCustomMemo::ScrollByBar(bool vertical, int delta, int max)
{
    if (!vertical) {
        SetLeftCol(std::clamp(m_leftCol + delta, 0, std::max(max, 0)));
        return;
    }
    const int oldTop = m_topLine;
    SetTopRow(std::clamp(TopRow() + delta, 0, std::max(max, 0)));
    // The view moves by rows but the styles are dropped by lines: inside a wrapped line the top
    // row can change while m_topLine stays, and then nothing is dropped.
    if (m_topLine != oldTop)
        ClearCachedStylesRange(std::min(oldTop, m_topLine), std::max(oldTop, m_topLine));
}
