/*
 * Replays recorded text changes backwards and forwards and keeps them in a bounded history. The
 * list owns its steps, newest at index 0, and its position counts how many of them are currently
 * undone: undoing moves it up, redoing moves it down. A new edit either merges into the newest
 * step or discards the undone ones and goes in front. Each replay runs through the memo, which
 * then gets its caret placed and, unless the step keeps it, its selection cleared.
 */
#include "editor/model/undo.h"
#include "editor/model/memo.h"

TUndo::TUndo(int aCurX0, int aCurY0, int aCurX, int aCurY, const QString& aText)
    : FUndoCurX0(aCurX0), FUndoCurY0(aCurY0), FUndoCurX(aCurX), FUndoCurY(aCurY), FUndoText(aText)
{
}

// True means this step has taken over the other's content; the other object still belongs to the
// caller, which deletes it.
bool TUndo::Append(TUndo*)
{
    return false;
}

void TUndo::PerformUndo()
{
    Memo->ApplyChanges(Changes, true);
}

void TUndo::PerformRedo()
{
    Memo->ApplyChanges(Changes, false);
}

void TUndo::Undo()
{
    if (!Memo)
        return;
    PerformUndo();
    // A caret line of -1 marks a step that has no caret of its own, such as a change mark, so
    // caret and selection stay as they are.
    if (FUndoCurY != -1) {
        Memo->PlaceCaret(FUndoCurX0, FUndoCurY0);
        if (!KeepsSelection(true))
            Memo->ClearSelection();
    }
}

void TUndo::Redo()
{
    if (!Memo)
        return;
    PerformRedo();
    if (FUndoCurY != -1) {
        Memo->PlaceCaret(FUndoCurX, FUndoCurY);
        if (!KeepsSelection(false))
            Memo->ClearSelection();
    }
}

namespace {
// Typing steps grow while each new edit starts where the last one ended.
bool appendTyping(TUndo* self, TUndo* n)
{
    // Typing that took the caret from column 3 to 4 accepts only an edit starting at column 4 of
    // the same line; after any caret jump a new step begins.
    if (n->FUndoCurX0 != self->FUndoCurX || n->FUndoCurY0 != self->FUndoCurY)
        return false;
    self->FUndoText += n->FUndoText;
    self->FUndoCurX = n->FUndoCurX;
    self->FUndoCurY = n->FUndoCurY;
    self->Changes.insert(self->Changes.end(), n->Changes.begin(), n->Changes.end());
    return true;
}
} // namespace

bool TInsertCharUndo::Append(TUndo* n)
{
    return dynamic_cast<TInsertCharUndo*>(n) && appendTyping(this, n);
}

void TInsertCharUndo::PerformRedo()
{
    TUndo::PerformRedo();
    int line = FUndoCurY0;
    for (QChar c : FUndoText)
        if (c == QLatin1Char('\r'))
            Memo->SetModifiedStateInt(++line, lmModified);
}

bool TNewLineUndo::Append(TUndo* n)
{
    return dynamic_cast<TNewLineUndo*>(n) && appendTyping(this, n);
}

bool TOverwriteCharUndo::Append(TUndo*) { return false; }
bool TDeleteLineUndo::Append(TUndo*) { return false; }
bool TCorrectUndo::Append(TUndo*) { return false; }

bool TDeleteCharUndo::Append(TUndo* n)
{
    auto* d = dynamic_cast<TDeleteCharUndo*>(n);
    if (!d || d->FIsBackspace != FIsBackspace || d->FUndoCurX0 != FUndoCurX || d->FUndoCurY0 != FUndoCurY)
        return false;
    // The later deletion goes in front: backspacing over "c" and then "b" gives "bc". The changes
    // themselves stay in the order they were made.
    FUndoText = d->FUndoText + FUndoText;
    FUndoCurX = d->FUndoCurX;
    FUndoCurY = d->FUndoCurY;
    Changes.insert(Changes.end(), d->Changes.begin(), d->Changes.end());
    return true;
}

void TDeleteBufUndo::PerformUndo()
{
    // The text must be back first, because the selection below refers to positions within it.
    Memo->ApplyChanges(Changes, true);
    // the restored text is selected again (caret fields move no selection)
    Memo->SelStartX = FUndoSelStartX;
    Memo->SelStartY = FUndoSelStartY;
    Memo->SelEndX = FUndoSelEndX;
    Memo->SelEndY = FUndoSelEndY;
    if (Memo->SelectionMode() == smBlock)
        Memo->BlockSelection = {FUndoSelStartX, FUndoSelStartY, FUndoSelEndX, FUndoSelEndY};
    if (Memo->OnSelectionChange)
        Memo->OnSelectionChange();
}

void TModifiedUndo::PerformUndo()
{
    Memo->SetModifiedStateInt(FLineIndex, lmUnmodified);
}

void TModifiedUndo::PerformRedo()
{
    Memo->SetModifiedStateInt(FLineIndex, lmModified);
}

void TInsertOverwriteUndo::PerformUndo()
{
    Memo->SetOverwrite(FInsertMode);
}

void TInsertOverwriteUndo::PerformRedo()
{
    Memo->SetOverwrite(!FInsertMode);
}

TVuvUndoList::TVuvUndoList(TScrCustomMemo* memo) : m_memo(memo) {}

TVuvUndoList::~TVuvUndoList()
{
    for (TUndo* u : m_items)
        delete u;
}

// Takes ownership in every case. On -1 the item has been deleted, either merged or refused, and
// must not be used again; 0 means it now stands at the front.
int TVuvUndoList::Add(TUndo* item)
{
    // Edits that a replay itself causes must not enter the history.
    if (m_performing || !m_memo) {
        delete item;
        return -1;
    }
    // Merging is allowed only when nothing is undone, since otherwise the front step is not part
    // of the current text.
    if (m_pos == 0 && !m_items.empty() && m_items.front()->Append(item)) {
        delete item;
        return -1;
    }
    item->Memo = m_memo;
    // The undone steps lie in front of the position; they no longer fit the text after a new edit,
    // so they go.
    while (m_pos > 0) {
        Delete(0);
        --m_pos;
    }
    m_items.insert(m_items.begin(), item);
    if (Count() > m_limit) {
        Delete(Count() - 1);
        m_dropped = true;
    }
    m_memo->DoUndoChange();
    return 0;
}

void TVuvUndoList::InsertModifiedStep(TModifiedUndo* step)
{
    // behind a linked pair the mark would split the pair: it is left out
    if (m_items.empty() || m_performing || m_pos > 0 || m_items.front()->FLinkedUndo) {
        delete step;
        return;
    }
    step->Memo = m_memo;
    // Index 1 places the mark where Undo, having reverted the newest step, finds it next and
    // reverts it in the same call.
    m_items.insert(m_items.begin() + 1, step);
}

void TVuvUndoList::Clear()
{
    for (TUndo* u : m_items)
        delete u;
    m_items.clear();
    m_pos = 0;
    m_dropped = false;
    if (m_memo)
        m_memo->DoUndoChange();
}

void TVuvUndoList::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    delete m_items[size_t(index)];
    m_items.erase(m_items.begin() + index);
}

// A value of zero or less becomes 10, and changing the limit empties the whole history.
void TVuvUndoList::SetLimit(int value)
{
    if (value == m_limit)
        return;
    m_limit = value <= 0 ? 10 : value;
    Clear();
}

void TVuvUndoList::Undo()
{
    if (m_pos >= Count() || !m_memo)
        return;
    // Automatic indentation would add blanks to the replayed text, so it is off during the replay
    // and restored afterwards.
    const bool autoIndent = m_memo->AutoIndent;
    m_memo->AutoIndent = false;
    m_performing = true;
    m_memo->m_lines->BeginUpdate();
    Get(m_pos)->Undo();
    // A linked step takes the next older one with it: with a linked paste at index 0 and its
    // deletion at index 1, one call moves the position from 0 to 2.
    if (Get(m_pos)->FLinkedUndo && m_pos + 1 < Count()) {
        ++m_pos;
        Get(m_pos)->Undo();
    }
    ++m_pos;
    if (m_pos < Count() && dynamic_cast<TModifiedUndo*>(Get(m_pos))) {
        Get(m_pos)->Undo();
        ++m_pos;
    }
    m_memo->m_lines->EndUpdate();
    m_performing = false;
    m_memo->AutoIndent = autoIndent;
    m_memo->DoUndoChange();
}

void TVuvUndoList::Redo()
{
    if (m_pos <= 0 || !m_memo)
        return;
    const bool autoIndent = m_memo->AutoIndent;
    m_memo->AutoIndent = false;
    m_performing = true;
    m_memo->m_lines->BeginUpdate();
    // Mirrors Undo, oldest first: from position 2, with a mark at index 1 and typing at index 0,
    // the mark is redone, then the typing, and the position ends at 0.
    --m_pos;
    const bool wasModified = dynamic_cast<TModifiedUndo*>(Get(m_pos)) != nullptr;
    Get(m_pos)->Redo();
    // The link flag sits on the newer step of a pair, so it is looked up one index ahead of the
    // step just redone.
    if (m_pos > 0 && Get(m_pos - 1)->FLinkedUndo) {
        --m_pos;
        Get(m_pos)->Redo();
    }
    if (wasModified && m_pos > 0) {
        --m_pos;
        Get(m_pos)->Redo();
    }
    m_memo->m_lines->EndUpdate();
    m_performing = false;
    m_memo->AutoIndent = autoIndent;
    m_memo->DoUndoChange();
}
