#pragma once
// The editor's line buffer: one entry per text line with its line properties
// (marks, folding links, cached lexical state, wrap flag) and a cache of the
// line lengths. Marks live in the properties, so they move with their lines.
#include "editor/model/lexstate.h"
#include <QString>

class QIODevice;
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <vector>

class TScrCustomMemo;

enum TLineModifiedState { lmUnmodified = 0, lmModified = 1, lmSaved = 2 };

struct TLineProp {
    QVariant FObject;                // what the host keeps with the line (Objects[i])
    QVector<int> FErrStart, FErrLen; // error ranges: start column and length
    bool FHasErrorInfo = false;
    bool Expanded = true;            // a folding start line's region is expanded
    int FLastChildOfParents = 0;     // number of regions this line ends
    bool HasParent = false;          // inside a folding region
    bool HasChildren = false;        // starts a folding region
    qintptr Tag = 0;
    bool BreakPoint = false;
    bool Executable = false;
    TLineModifiedState Modified = lmUnmodified;
    int ImageIndex = -1;
    bool Bookmark = false;
    int BookmarkIndex = 0;
    TStyle Style;                    // lexical state at the line start
    bool CachedStyle = false;
    bool Wrapped = false;            // word-wrap continuation of the line before
    bool ByCode = false;             // folding flags set by AddCodeFolding

    int LastChildOfParents() const { return FLastChildOfParents; }
    void SetLastChildOfParents(int v) { if (v >= 0) FLastChildOfParents = v; }
    bool LastChild() const { return FLastChildOfParents > 0; }
    bool HasErrorInfo() const { return FHasErrorInfo; }
    void CreateErrorInfo() { FHasErrorInfo = true; }
};

// Splits a text into lines: CR LF, a lone CR and a lone LF each end a line.
QStringList SplitTextLines(const QString& text);
// Replaces every tab by tabSize blanks.
QString ExpandTabs(const QString& s, int tabSize);

class TScrMemoStrings {
public:
    TScrMemoStrings();

    TScrCustomMemo* Memo = nullptr;
    std::function<void()> OnChange;
    std::function<void()> OnSetText;
    bool TrailingLineBreak = true;

    int Count() const { return int(m_lines.size()); }
    const QString& Get(int i) const { return m_lines[size_t(i)]; }
    QString operator[](int i) const { return (i >= 0 && i < Count()) ? m_lines[size_t(i)] : QString(); }

    // Host operations. Text entering the buffer has its tabs expanded when an
    // editor is attached; Add and Insert split their text into lines.
    int Add(const QString& s);
    // Add, with an object of the host's on the (last) added line.
    int AddObject(const QString& s, const QVariant& object);
    // The host's object of a line (empty outside the lines); the line keeps
    // it while it moves.
    QVariant GetObject(int index) const;
    void PutObject(int index, const QVariant& object);
    void Insert(int index, const QString& s);
    void Put(int index, const QString& s);
    void Delete(int index);
    void Clear();
    void AddStrings(const QStringList& lines);
    void Assign(const QStringList& lines);
    QString Text() const;
    void SetText(const QString& value);
    QStringList ToStringList() const;
    int RealCount() const;

    // A failed load leaves the buffer, the history and the handlers as they were.
    bool LoadFromFile(const QString& fileName);
    bool SaveToFile(const QString& fileName);
    // The same on an open device: the rest of it is the text (UTF-8, else
    // 8-bit), or the text written at its position. A save turns the
    // lines' change marks into saved ones.
    bool LoadFromStream(QIODevice& stream);
    bool SaveToStream(QIODevice& stream);

    void BeginUpdate();
    void EndUpdate();
    int LockCount() const { return m_lockCount; }

    TLineProp* GetLineProp(int index);
    const TLineProp* GetLineProp(int index) const;
    const std::vector<int>& ListLengths() const { return m_lengths; }

    // Raw line operations used by the editor: the lines [at, at + removed)
    // are replaced by the given lines; the properties of replaced lines that
    // stay (the first min(removed, lines) ones) are kept.
    void Replace(int at, int removed, const QStringList& lines, bool keepProps = true);
    void PutRaw(int index, const QString& s);

    // Raises OnChange now, or once when the open update ends.
    void Changed();

private:
    std::vector<QString> m_lines;
    std::vector<TLineProp> m_props;
    std::vector<int> m_lengths;
    int m_lockCount = 0;
    bool m_changedInUpdate = false;
    int TabSize() const;
    void MarkSaved();
};
