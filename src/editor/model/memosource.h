#pragma once
// A text apart from any editor (lines, history, styler, read-only flag and the
// view state of the editor that last showed it), and the base of line and word
// checkers called while typing.
#include "editor/model/memo.h"

class TScrMemoSource : private editor::TStylerHolder {
public:
    TScrMemoSource();
    ~TScrMemoSource();
    TScrMemoSource(const TScrMemoSource&) = delete;
    TScrMemoSource& operator=(const TScrMemoSource&) = delete;

    TScrMemoStrings& Lines() { return FLines; }
    void SetLines(const QStringList& lines);
    TVuvUndoList& UndoList() { return FUndoList; }
    editor::TScrCustomMemoStyler* SyntaxStyler() const { return FSyntaxStyler; }
    void SetSyntaxStyler(editor::TScrCustomMemoStyler* styler);
    bool ReadOnly() const;
    void SetReadOnly(bool v);
    bool Modified() const;
    void SetModified(bool v);
    TScrCustomMemo* Memo() const { return FMemo; }
    // Switches the source to another editor or to none.
    void AttachMemo(TScrCustomMemo* memo);

private:
    // The styler went: forgotten, and an attached editor gets its own back.
    void StylerDestroyed(editor::TScrCustomMemoStyler* styler) override;
    editor::TScrCustomMemoStyler* FSyntaxStyler = nullptr;
    TScrMemoStrings FLines;
    TVuvUndoList FUndoList;
    TScrCustomMemo* FMemo = nullptr;
    bool FModified = false;
    bool FReadOnly = false;
    TVuvMemoSavePos FCaretInfo;
    std::vector<int> FBookmarkList;
};

enum TAutoCorrectType { acNone, acLineCorrect, acLineCheck, acWordCorrect, acWordCheck };

class TScrMemoChecker {
public:
    virtual ~TScrMemoChecker();
    TScrCustomMemo* Memo() const { return FMemo; }
    TAutoCorrectType AutoCorrectType = acNone;

    virtual void CheckLine(int lineNo);
    virtual void CheckWord(int lineNo, int linePos, const QString& s) {}
    virtual void CorrectLine(int lineNo) {}
    virtual void CorrectWord(int lineNo, int linePos, QString& s) {}
    virtual void CheckAllLines();
    virtual void CorrectAllLines();
    void AddCorrectUndo(int lineNo, const QString& undoLine);

private:
    friend class TScrCustomMemo;
    TScrCustomMemo* FMemo = nullptr;
};
