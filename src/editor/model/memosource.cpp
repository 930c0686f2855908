/*
 * Keeps a text's lines, undo history and styler outside any editor and lends them to one editor at
 * a time. SetMemoSource on the editor calls AttachMemo, which points the editor's line, history
 * and styler pointers at the source's objects. Detaching copies the caret, bookmarks and flags
 * back into the source and returns the editor to its own objects. Checkers are tied to an editor
 * by a pair of pointers that SetMemoChecker sets on both sides.
 */
#include "editor/model/memosource.h"

TScrMemoSource::TScrMemoSource() : FUndoList(nullptr)
{
    // With no trailing break, the single empty line below gives an empty Text() instead of one CR
    // LF.
    FLines.TrailingLineBreak = false;
    FLines.Replace(0, 0, QStringList{QString()});
}

TScrMemoSource::~TScrMemoSource()
{
    // The editor holds pointers into FLines and FUndoList, so it must let go before these members
    // are destroyed.
    if (FMemo)
        FMemo->SetMemoSource(nullptr);
    if (FSyntaxStyler)
        FSyntaxStyler->RemoveFreeNotification(this);
}

void TScrMemoSource::SetSyntaxStyler(editor::TScrCustomMemoStyler* styler)
{
    if (styler == FSyntaxStyler)
        return;
    if (FSyntaxStyler)
        FSyntaxStyler->RemoveFreeNotification(this);
    FSyntaxStyler = styler;
    if (styler)
        styler->FreeNotification(this);
}

void TScrMemoSource::StylerDestroyed(editor::TScrCustomMemoStyler* styler)
{
    if (styler != FSyntaxStyler)
        return;
    // An editor that has meanwhile taken another styler keeps it; only one still pointing at the
    // dying styler is switched back.
    if (TScrCustomMemo* e = FMemo; e && e->m_styler == styler) {
        e->m_styler = e->m_ownStyler;
        e->StylerChanged();
        e->ClearCachedStyles();
        e->InvalidateRows();
    }
    FSyntaxStyler = nullptr;
}

void TScrMemoSource::SetLines(const QStringList& lines)
{
    if (FMemo) {
        FMemo->SetLines(lines);
        return;
    }
    FLines.Assign(lines);
}

bool TScrMemoSource::ReadOnly() const
{
    // While attached, the editor's flag is the valid one; AttachMemo copies it into FReadOnly on
    // detach and back on the next attach.
    return FMemo ? FMemo->ReadOnly : FReadOnly;
}

void TScrMemoSource::SetReadOnly(bool v)
{
    if (FMemo)
        FMemo->ReadOnly = v;
    else
        FReadOnly = v;
}

bool TScrMemoSource::Modified() const
{
    return FMemo ? FMemo->Modified() : FUndoList.Count() > 0;
}

void TScrMemoSource::SetModified(bool v)
{
    if (FMemo)
        FMemo->SetModified(v);
    else
        FModified = v;
}

void TScrMemoSource::AttachMemo(TScrCustomMemo* memo)
{
    if (memo == FMemo)
        return;
    if (TScrCustomMemo* e = FMemo) {
        // The view state is read first, while the editor still works on this source's lines and
        // history.
        FModified = e->Modified();
        FReadOnly = e->ReadOnly;
        e->SaveCaretInfo(FCaretInfo);
        FBookmarkList = e->m_bookmarks;
        FLines.Memo = nullptr;
        FLines.OnChange = nullptr;
        FUndoList.SetMemo(nullptr);
        // the editor goes back to its own text, history and styler
        e->m_lines = e->m_ownLines.get();
        e->m_activeUndo = e->m_ownUndo.get();
        if (FSyntaxStyler) {
            e->m_styler = e->m_ownStyler;
            e->FollowStylers(FSyntaxStyler);
            e->StylerChanged();
        }
        e->ClearCachedStyles();
        e->InvalidateRows();
        e->m_wrapValid = false;
    }
    FMemo = memo;
    if (!memo)
        return;
    FLines.Memo = memo;
    FLines.OnChange = [memo] { memo->TextChanged(); };
    memo->m_lines = &FLines;
    memo->m_activeUndo = &FUndoList;
    FUndoList.SetMemo(memo);
    if (FSyntaxStyler) {
        // The styler the editor was using is parked in m_ownStyler, from where detaching or
        // StylerDestroyed puts it back.
        editor::TScrCustomMemoStyler* dropped = memo->m_ownStyler;
        memo->m_ownStyler = memo->m_styler;
        memo->m_styler = FSyntaxStyler;
        memo->FollowStylers(dropped);
        memo->StylerChanged();
    }
    memo->ClearCachedStyles();
    memo->InvalidateRows();
    memo->m_wrapValid = false;
    memo->RestoreCaretInfo(FCaretInfo);
    // The list is empty until an editor has been detached once; a source shown for the first time
    // leaves the editor's bookmarks alone.
    if (FBookmarkList.size() == 10)
        memo->m_bookmarks = FBookmarkList;
    memo->ReadOnly = FReadOnly;
}

TScrMemoChecker::~TScrMemoChecker()
{
    if (FMemo)
        FMemo->SetMemoChecker(nullptr);
}

void TScrMemoChecker::CheckLine(int lineNo)
{
    if (FMemo)
        FMemo->ClearLineErrors(lineNo);
}

void TScrMemoChecker::CheckAllLines()
{
    // The call is virtual, so a derived checker's own CheckLine runs for each line; the base
    // version just clears the line's errors.
    if (FMemo)
        for (int i = 0; i < FMemo->LineCount(); ++i)
            CheckLine(i);
}

void TScrMemoChecker::CorrectAllLines()
{
    if (FMemo)
        for (int i = 0; i < FMemo->LineCount(); ++i)
            CorrectLine(i);
}

void TScrMemoChecker::AddCorrectUndo(int lineNo, const QString& undoLine)
{
    if (FMemo)
        FMemo->AddCorrectUndo(lineNo, undoLine);
}

// ---------------------------------------------------------------- editor side

void TScrCustomMemo::SetMemoSource(TScrMemoSource* source)
{
    if (source == m_source)
        return;
    if (m_source)
        m_source->AttachMemo(nullptr);
    m_source = source;
    if (!source)
        return;
    source->AttachMemo(this);
    // The text may have shrunk while no editor showed it: a saved caret line of 30 in a text now
    // 10 lines long sends both view and caret to the start.
    if (m_topLine >= LineCount() || m_curY >= LineCount()) {
        m_topLine = m_topSub = 0;
        m_curX = 0;
        m_curY = 0;
    }
    // Lines added without an editor keep their tabs, as no tab size was known then; they are
    // expanded now with this editor's size.
    for (int i = 0; i < LineCount(); ++i)
        if (m_lines->Get(i).contains(QLatin1Char('\t')))
            m_lines->PutRaw(i, ExpandTabs(m_lines->Get(i), m_tabSize));
    UpdateMaxLength();
}

void TScrCustomMemo::SetMemoChecker(TScrMemoChecker* checker)
{
    if (checker == m_checker)
        return;
    // The old checker must forget this editor, or its destructor would later unhook the checker
    // that replaced it.
    if (m_checker)
        m_checker->FMemo = nullptr;
    m_checker = checker;
    if (checker)
        checker->FMemo = this;
}

void TScrCustomMemo::SaveCaretInfo(TVuvMemoSavePos& pos) const
{
    pos = {m_curX, m_curY, m_leftCol, m_topLine, SelStartX, SelStartY, SelEndX, SelEndY};
}

void TScrCustomMemo::RestoreCaretInfo(const TVuvMemoSavePos& pos)
{
    m_curX = pos.CurX;
    m_curY = pos.CurY;
    m_leftCol = pos.LeftCol;
    m_topLine = pos.TopLine;
    // The saved position has no value for this one, so it restarts at 0.
    m_topSub = 0;
    SelStartX = pos.SelStartX;
    SelStartY = pos.SelStartY;
    SelEndX = pos.SelEndX;
    SelEndY = pos.SelEndY;
}

void TScrCustomMemo::AddCorrectUndo(int line, const QString& undoLine)
{
    // the correction is already in the line: its text change is recorded with it
    if (line < 0 || line >= LineCount())
        return;
    auto* u = new TCorrectUndo(-1, -1, -1, line, undoLine);
    // The change covers the whole line from column 0: for "teh" corrected to "the", undoLine is
    // "teh" and Line(line) already gives "the".
    u->Changes.push_back({line, 0, undoLine, Line(line), {}, {}});
    m_ownUndo->Add(u);
}
