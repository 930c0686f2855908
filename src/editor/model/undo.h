#pragma once
// Undo steps and the undo history, newest step first. Every step keeps the
// exact text changes it made, so undoing and redoing give back the exact
// text whatever the editor's settings are.
#include <QString>
#include <functional>
#include <vector>

class TScrCustomMemo;

// One change of the text: at (Line, Col) the text Removed was replaced by
// Inserted. Line breaks inside both texts are single CR characters.
struct TTextChange {
    int Line = 0;
    int Col = 0;
    QString Removed;
    QString Inserted;
    // The breakpoints of the lines each text spans, as they were when that
    // text last left the buffer: a replay that brings the lines back gives
    // them their breakpoints again.
    std::vector<bool> RemovedBreaks;
    std::vector<bool> InsertedBreaks;
};

class TUndo {
public:
    TUndo(int aCurX0, int aCurY0, int aCurX, int aCurY, const QString& aText);
    virtual ~TUndo() = default;

    TScrCustomMemo* Memo = nullptr;
    int FUndoCurX0, FUndoCurY0, FUndoCurX, FUndoCurY;
    QString FUndoText;
    bool FLinkedUndo = false;
    std::vector<TTextChange> Changes;

    virtual bool Append(TUndo* newUndo);
    virtual void PerformUndo();
    virtual void PerformRedo();
    virtual const char* ClassName() const = 0;
    // Whether the selection the replay leaves stays; otherwise it collapses
    // onto the caret, so that no stale range is replaced by the next key.
    virtual bool KeepsSelection(bool /*undo*/) const { return false; }
    void Undo();
    void Redo();
};

#define VORN_UNDO_CLASS(Name)                                                        \
    class Name : public TUndo {                                                      \
    public:                                                                          \
        using TUndo::TUndo;                                                          \
        const char* ClassName() const override { return #Name; }                     \
        bool Append(TUndo* newUndo) override;                                        \
    };

VORN_UNDO_CLASS(TNewLineUndo)
VORN_UNDO_CLASS(TOverwriteCharUndo)
VORN_UNDO_CLASS(TDeleteLineUndo)
VORN_UNDO_CLASS(TCorrectUndo)
#undef VORN_UNDO_CLASS

// Typing, and Enter unless line by line: its redo marks each line that a
// line break of the text began as changed again.
class TInsertCharUndo : public TUndo {
public:
    using TUndo::TUndo;
    const char* ClassName() const override { return "TInsertCharUndo"; }
    bool Append(TUndo* newUndo) override;
    void PerformRedo() override;
};

class TDeleteCharUndo : public TUndo {
public:
    using TUndo::TUndo;
    bool FIsBackspace = false;
    const char* ClassName() const override { return "TDeleteCharUndo"; }
    bool Append(TUndo* newUndo) override;
};

class TSelUndo : public TUndo {
public:
    using TUndo::TUndo;
    int FUndoSelStartX = 0, FUndoSelStartY = 0, FUndoSelEndX = 0, FUndoSelEndY = 0;
};

class TDeleteBufUndo : public TSelUndo {
public:
    using TSelUndo::TSelUndo;
    const char* ClassName() const override { return "TDeleteBufUndo"; }
    void PerformUndo() override;
    bool KeepsSelection(bool undo) const override { return undo; } // the restored text stays selected
};

class TPasteUndo : public TUndo {
public:
    TPasteUndo(int aCurX0, int aCurY0, int aCurX, int aCurY, const QString& aText, bool isLinked)
        : TUndo(aCurX0, aCurY0, aCurX, aCurY, aText) { FLinkedUndo = isLinked; }
    const char* ClassName() const override { return "TPasteUndo"; }
};

class TModifiedUndo : public TUndo {
public:
    explicit TModifiedUndo(int lineIndex) : TUndo(-1, -1, -1, -1, QString()), FLineIndex(lineIndex) {}
    int FLineIndex;
    const char* ClassName() const override { return "TModifiedUndo"; }
    void PerformUndo() override;
    void PerformRedo() override;
};

class TInsertOverwriteUndo : public TUndo {
public:
    explicit TInsertOverwriteUndo(bool insertMode) : TUndo(0, 0, 0, 0, QString()), FInsertMode(insertMode) {}
    bool FInsertMode;
    const char* ClassName() const override { return "TInsertOverwriteUndo"; }
    void PerformUndo() override;
    void PerformRedo() override;
};

class TIndentUndo : public TUndo {
public:
    TIndentUndo(int aCurX, int aCurY, int selFrom, int selTo, int indent)
        : TUndo(aCurX, aCurY, 0, 0, QString()), FIndent(indent), FSelRowFrom(selFrom), FSelRowTo(selTo) {}
    int FIndent, FSelRowFrom, FSelRowTo;
    const char* ClassName() const override { return "TIndentUndo"; }
    bool KeepsSelection(bool) const override { return true; } // the indented lines stay selected
};

class TVuvUndoList {
public:
    explicit TVuvUndoList(TScrCustomMemo* memo = nullptr);
    ~TVuvUndoList();
    TVuvUndoList(const TVuvUndoList&) = delete;
    TVuvUndoList& operator=(const TVuvUndoList&) = delete;

    int Add(TUndo* item);
    void Clear();
    void Delete(int index);
    TUndo* Get(int index) const { return m_items[size_t(index)]; }
    int Count() const { return int(m_items.size()); }
    void Undo();
    void Redo();

    int Pos() const { return m_pos; }
    bool IsPerforming() const { return m_performing; }
    int Limit() const { return m_limit; }
    void SetLimit(int value);
    // A step was dropped by the limit since the history was last emptied.
    bool DroppedSteps() const { return m_dropped; }
    TScrCustomMemo* Memo() const { return m_memo; }
    void SetMemo(TScrCustomMemo* memo) { m_memo = memo; }
    // Inserts a change-mark step directly behind the newest step.
    void InsertModifiedStep(TModifiedUndo* step);

private:
    std::vector<TUndo*> m_items;
    int m_pos = 0;
    TScrCustomMemo* m_memo;
    bool m_performing = false;
    int m_limit = 100;
    bool m_dropped = false;
};
