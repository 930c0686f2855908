// Dragging the selection inside the editor and drops from other programs.
#include "editor/view/scripteditor.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>

namespace {
// Ties every undo step an operation records into one step of its own, so
// that one undo reverts the whole operation and nothing older.
class UndoGroup {
public:
    // Records the step at Pos(), how many changes it holds and the caret, all before the operation
    // edits anything; Close compares the list with this record. With nothing at Pos() the pointer
    // is null, and Close then treats every step in the list as new.
    explicit UndoGroup(TScrCustomMemo& m) : m_memo(m), m_list(m.UndoList())
    {
        m_oldFront = m_list.Pos() < m_list.Count() ? m_list.Get(m_list.Pos()) : nullptr;
        m_oldChanges = m_oldFront ? m_oldFront->Changes.size() : 0;
        m_x0 = m.CurX();
        m_y0 = m.CurY();
    }
    // Call it after the operation's last edit. A group that is never closed leaves the steps just
    // as the memo recorded them.
    void Close(const QString& text)
    {
        // New steps go in at the front of the list, so the walk up to the remembered step gathers
        // the operation's own steps, newest first.
        std::vector<TUndo*> fresh;
        int i = 0;
        for (; i < m_list.Count() && m_list.Get(i) != m_oldFront; ++i)
            fresh.push_back(m_list.Get(i));
        std::vector<TTextChange> changes;
        // an older step that took in part of this operation gives it back
        if (m_oldFront && i < m_list.Count() && m_oldFront->Changes.size() > m_oldChanges) {
            changes.assign(m_oldFront->Changes.begin() + long(m_oldChanges), m_oldFront->Changes.end());
            m_oldFront->Changes.resize(m_oldChanges);
        }
        // Going backwards puts the oldest new step first, so the joined changes keep the order in
        // which the edits were made, behind any part taken back from the older step.
        for (auto it = fresh.rbegin(); it != fresh.rend(); ++it)
            changes.insert(changes.end(), (*it)->Changes.begin(), (*it)->Changes.end());
        if (changes.empty())
            return;
        // The new steps fill the front of the list, so deleting index 0 once for each removes
        // exactly them. Their changes are already copied, and the pointers in fresh must not be
        // used after this.
        for (size_t k = 0; k < fresh.size(); ++k)
            m_list.Delete(0);
        auto* step = new TPasteUndo(m_x0, m_y0, m_memo.CurX(), m_memo.CurY(), text, false);
        step->Changes = std::move(changes);
        m_list.Add(step);
    }

private:
    TScrCustomMemo& m_memo;
    TVuvUndoList& m_list;
    TUndo* m_oldFront;
    size_t m_oldChanges;
    int m_x0, m_y0;
};

// Looks at the first address only: if that one is not a local file the result is empty, even when
// local files follow it.
QString localFileOf(const QMimeData* d)
{
    if (!d || !d->hasUrls() || d->urls().isEmpty())
        return {};
    const QUrl u = d->urls().first();
    return u.isLocalFile() ? u.toLocalFile() : QString();
}

QStringList localFilesOf(const QMimeData* d)
{
    QStringList files;
    if (d && d->hasUrls())
        for (const QUrl& u : d->urls())
            if (u.isLocalFile())
                files << u.toLocalFile();
    return files;
}
} // namespace

void ScriptEditor::dropCell(QPoint pt, int& x, int& y) const
{
    const QPoint c = CellAtPoint(pt);
    y = std::clamp(cellLine(QPoint(c.x(), std::max(0, c.y())), x), 0, std::max(0, m_memo->LineCount() - 1));
    if (!m_memo->AutoExpand && y < m_memo->LineCount())
        x = std::min(x, int(m_memo->Line(y).size()));
}

// Builds the selection as plain text, HTML and, if allowed, RTF. The caller owns the returned
// object.
QMimeData* ScriptEditor::selectionMimeData()
{
    TScrCustomMemo& m = *m_memo;
    // CopyPayload takes its formats from the memo's own setting, so the setting is switched for
    // this one call and then put back for ordinary copying.
    const unsigned formats = m.ClipboardFormats;
    m.ClipboardFormats = cfText | cfHTML | (AllowRTFDragDrop ? cfRTF : 0u);
    const TMemoCopyPayload p = m.CopyPayload();
    m.ClipboardFormats = formats;
    auto* d = new QMimeData;
    d->setText(p.Text);
    if (AllowRTFDragDrop && !p.Rtf.isEmpty())
        d->setData(QStringLiteral("text/rtf"), p.Rtf);
    if (!p.Html.isEmpty()) {
        // Anything ahead of the html tag is cut off, so that the drag carries the bare document;
        // text without that tag goes out whole.
        const int s = int(p.Html.indexOf("<html"));
        d->setData(QStringLiteral("text/html"), s >= 0 ? p.Html.mid(s) : p.Html);
    }
    return d;
}

void ScriptEditor::startSelectionDrag()
{
    TScrCustomMemo& m = *m_memo;
    if (!m.HasSelection() || m.ReadOnly)
        return;
    m_dragging = true;
    // Doubles as the report of where the drop landed: dropEvent clears it when the text falls into
    // this editor, so it is still set after a drop elsewhere or a cancelled drag.
    m_internalDrag = true;
    QMimeData* data = selectionMimeData();
    // Copied now because the data object may be gone by the time the text is needed after the
    // drag.
    const QString text = data->text();
    Qt::DropAction action = Qt::IgnoreAction;
    try {
        if (DragRunner) {
            action = DragRunner(data, Qt::CopyAction | Qt::MoveAction);
            delete data;
        } else {
            auto* drag = new QDrag(this);
            // The drag object takes ownership of the data here, while the DragRunner branch has to
            // delete it itself.
            drag->setMimeData(data);
            action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
        }
    } catch (const std::exception&) {
    }
    const bool droppedHere = !m_internalDrag;
    m_internalDrag = false;
    m_dragging = false;
    m_dragPos = {-1, -1};
    // a move into another program takes the text away from here
    if (!droppedHere && OleDropSource && action != Qt::IgnoreAction) {
        // Only a move that landed elsewhere deletes here; for a drop inside the editor
        // DropSelection has already moved the text, and a second deletion would remove it at its
        // new place.
        if (action == Qt::MoveAction && !m.ReadOnly) {
            UndoGroup group(m);
            m.DeleteSelection();
            group.Close(text);
        }
        if (OnOleTextDragged)
            OnOleTextDragged(text, action == Qt::CopyAction);
    }
    afterModelChange();
}

void ScriptEditor::DropSelection(QPoint pt, bool copy)
{
    TScrCustomMemo& m = *m_memo;
    if (m.ReadOnly || !m.HasSelection())
        return;
    const QString s = m.Selection();
    int dx, dy;
    dropCell(pt, dx, dy);
    UndoGroup group(m);
    // A block covers columns on several lines and not one run of text, so the offset arithmetic
    // further down does not fit it; the text goes in at a caret cell instead.
    if (m.SelectionMode() == smBlock) {
        if (!copy)
            m.DeleteSelection();
        m.PlaceCaret(dx, dy);
        m.ClearSelection();
        m.SetSelection(s);
        group.Close(s);
        return;
    }
    const int start = m.SelStart(), len = m.SelLength();
    const int q = m.TextFromPos(dx, dy);
    // Both edges count as outside. With a selection from 5 to 8, offsets 6 and 7 are refused while
    // 5 and 8 go on.
    if (q > start && q < start + len)
        return; // dropped inside itself
    // inserts the text at a text position, the caret first moved there
    auto insertAt = [&m, &s](int pos) {
        int x = 0, y = 0;
        m.PosFromText(pos, x, y);
        m.SetCurY(y);
        m.SetCurX(x);
        m.ClearSelection();
        m.SetSelection(s);
    };
    auto select = [&m](int pos, int n) {
        m.SetSelStart(pos);
        m.SetSelLength(n);
    };
    int newStart;
    // Inserting behind the selection first keeps its offsets valid for the deletion. With start 5,
    // length 3 and target 12, the text goes in at 12, 5 to 8 is removed, and the moved text then
    // starts at 9.
    if (q >= start + len && !copy) {
        insertAt(q);
        select(start, len);
        m.DeleteSelection();
        newStart = q - len;
    } else if (!copy) {
        // The target is at or before the selection, so deleting first does not shift it.
        m.DeleteSelection();
        insertAt(q);
        newStart = q;
    } else {
        insertAt(q);
        newStart = q;
    }
    group.Close(s);
    // Done after the group is closed: the moved or copied text ends up selected at its new place.
    m.SetSelStart(newStart);
    m.SetSelLength(len);
}

void ScriptEditor::DropText(QPoint pt, const QString& text)
{
    TScrCustomMemo& m = *m_memo;
    if (m.ReadOnly)
        return;
    int x, y;
    dropCell(pt, x, y);
    QString t = text;
    bool allow = true;
    if (OnOleDropText)
        OnOleDropText(x, y, t, allow);
    if (!allow)
        return;
    // Opened only after the host has agreed, so edits made by its handler stay outside this undo
    // step.
    UndoGroup group(m);
    m.InsertTextAtXY(t, x, y);
    group.Close(t);
}

bool ScriptEditor::DropFiles(QPoint pt, const QStringList& localFiles)
{
    TScrCustomMemo& m = *m_memo;
    if (m.ReadOnly || localFiles.isEmpty())
        return false;
    // Only the first file is loaded. The cell worked out from the point serves the host's handler,
    // as loading replaces the whole text.
    const QString name = localFiles.first();
    int x, y;
    dropCell(pt, x, y);
    bool allow = true;
    if (OnOleDropFile)
        OnOleDropFile(x, y, name, allow);
    if (!allow)
        return false;
    // read first: a file that cannot be read leaves text and history as they are
    QFile f(name);
    if (!QFileInfo(name).isFile() || !f.open(QIODevice::ReadOnly))
        return false;
    f.close();
    if (!m.LoadFromFile(name))
        return false;
    // The recorded steps describe the text that was just replaced and could not be undone against
    // the new one.
    m.ClearUndoRedo();
    afterModelChange();
    return true;
}

bool ScriptEditor::takesFileDrops(const QMimeData* d) const
{
    // the drop target's file drops come first
    return AcceptFiles && !(OleDropTarget & odtFile) && !localFilesOf(d).isEmpty();
}

void ScriptEditor::dropFilesToLoad(const QMimeData* d)
{
    // each file in turn, so the last one loaded stays
    for (const QString& name : localFilesOf(d)) {
        bool defaultHandler = true;
        if (OnFileDrop)
            OnFileDrop(name, defaultHandler);
        if (defaultHandler && m_memo->LoadFromFile(name))
            m_memo->ClearUndoRedo();
    }
}

void ScriptEditor::drawDragCaretAt(QPoint pt, bool leave)
{
    if (!DragCaret)
        return;
    if (leave || !TextRect().contains(pt)) {
        // A negative line means no drag caret; PaintContents tests for it.
        m_dragPos = {-1, -1};
    } else {
        int x, y;
        dropCell(pt, x, y);
        m_dragPos = {x, y};
    }
    viewport()->update();
}

// Enter and move events both ask here, so a drag is judged by the same rules all the way. A drag
// started in this editor passes whatever OleDropTarget says, but a read-only memo refuses even
// that.
bool ScriptEditor::acceptsDrag(const QMimeData* d) const
{
    if (m_memo->ReadOnly)
        return false;
    // A list of file addresses also reads as text: it is no text drop.
    return m_internalDrag || (d->hasText() && !d->hasUrls() && (OleDropTarget & odtText)) ||
           ((OleDropTarget & odtFile) && !localFileOf(d).isEmpty()) || takesFileDrops(d);
}

void ScriptEditor::dragEnterEvent(QDragEnterEvent* e)
{
    if (!acceptsDrag(e->mimeData())) {
        e->ignore();
        return;
    }
    m_dragPos = {-1, -1};
    e->setDropAction((e->modifiers() & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction);
    e->accept();
}

void ScriptEditor::dragMoveEvent(QDragMoveEvent* e)
{
    if (!acceptsDrag(e->mimeData())) {
        e->ignore();
        return;
    }
    const QPoint pt = e->position().toPoint();
    drawDragCaretAt(pt, false);
    e->setDropAction((e->modifiers() & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction);
    e->accept();
}

void ScriptEditor::dragLeaveEvent(QDragLeaveEvent* e)
{
    drawDragCaretAt({}, true);
    e->accept();
}

void ScriptEditor::dropEvent(QDropEvent* e)
{
    m_dragPos = {-1, -1};
    if (m_memo->ReadOnly) {
        e->ignore();
        viewport()->update();
        return;
    }
    const QPoint pt = e->position().toPoint();
    const bool copy = e->modifiers() & Qt::ControlModifier;
    const QMimeData* d = e->mimeData();
    try {
        if (m_internalDrag) {
            // Cleared before the text is moved, so that startSelectionDrag sees the drop as its
            // own even if DropSelection throws.
            m_internalDrag = false; // the drop happened here
            DropSelection(pt, copy);
        } else {
            bool any = false;
            if (AllowRTFDragDrop && (OleDropTarget & odtText) && d->hasFormat(QStringLiteral("text/rtf"))) {
                // the editor takes no RTF documents: an RTF drop inserts nothing
                any = true;
            } else if (d->hasText() && (OleDropTarget & odtText) && !d->hasUrls()) {
                DropText(pt, d->text());
                any = true;
            }
            const QString file = localFileOf(d);
            if ((OleDropTarget & odtFile) && !file.isEmpty()) {
                DropFiles(pt, {file});
                any = true;
            } else if (takesFileDrops(d)) {
                dropFilesToLoad(d);
                any = true;
            }
            // None of the enabled kinds matched, so the event is refused and the source learns
            // that nothing was taken.
            if (!any) {
                e->ignore();
                afterModelChange();
                return;
            }
        }
    } catch (const std::exception&) {
    }
    e->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
    e->accept();
    afterModelChange();
}
