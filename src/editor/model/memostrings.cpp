/*
 * Stores the text as three parallel vectors (lines, properties, lengths) that must keep the same
 * size and order. Without an editor, changes go straight to Replace, the central routine that
 * updates all three. With one attached, the single-line host operations go through the editor's
 * ReplaceText instead, and whole texts through its SetLines or SetText. Changes end in Changed,
 * which BeginUpdate and EndUpdate can hold back and merge into one OnChange. Loading and saving
 * convert between this form and one text with CR LF breaks.
 */
#include "editor/model/memostrings.h"
#include "editor/model/memo.h"
#include "platform/files/atomic_write.h"
#include "platform/files/script_text.h"
#include <QFile>

// The result has at least one entry: an empty text gives one empty line, and "a\r\nb\r" gives "a",
// "b" and an empty last line.
QStringList SplitTextLines(const QString& text)
{
    QStringList out;
    const int n = int(text.size());
    int start = 0;
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            out << text.mid(start, i - start);
            // Steps over the LF of a CR LF pair, which would otherwise end a second, empty line.
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    out << text.mid(start);
    return out;
}

QString ExpandTabs(const QString& s, int tabSize)
{
    if (!s.contains(QLatin1Char('\t')))
        return s;
    QString r = s;
    // Each tab becomes the same number of blanks whatever its column: with size 4, "a\tb" becomes
    // "a", four blanks and "b".
    r.replace(QLatin1Char('\t'), QString(tabSize, QLatin1Char(' ')));
    return r;
}

TScrMemoStrings::TScrMemoStrings() = default;

int TScrMemoStrings::TabSize() const
{
    return Memo ? Memo->TabSize() : 0;
}

void TScrMemoStrings::Changed()
{
    if (m_lockCount > 0) {
        m_changedInUpdate = true;
        return;
    }
    if (OnChange)
        OnChange();
}

void TScrMemoStrings::BeginUpdate()
{
    ++m_lockCount;
}

void TScrMemoStrings::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored, so the lock count can't go below
    // zero.
    if (m_lockCount == 0)
        return;
    if (--m_lockCount == 0 && m_changedInUpdate) {
        // Cleared before the handler runs, so an update that the handler itself opens and closes
        // without a change raises nothing more.
        m_changedInUpdate = false;
        if (OnChange)
            OnChange();
    }
}

TLineProp* TScrMemoStrings::GetLineProp(int index)
{
    // The pointer goes into m_props, so it must not be kept across a call that adds or removes
    // lines.
    return (index >= 0 && index < Count()) ? &m_props[size_t(index)] : nullptr;
}

const TLineProp* TScrMemoStrings::GetLineProp(int index) const
{
    return (index >= 0 && index < Count()) ? &m_props[size_t(index)] : nullptr;
}

// Overwrites the first kept lines in place, then erases the surplus old lines or inserts the
// surplus new ones. Replacing 3 lines by 1 keeps one property entry and erases two; replacing 1 by
// 3 keeps one and adds two with default properties. With keepProps false nothing is kept, so all
// the old entries go and fresh ones come. The range isn't checked here: at and at + removed must
// lie within the buffer.
void TScrMemoStrings::Replace(int at, int removed, const QStringList& lines, bool keepProps)
{
    const int inserted = int(lines.size());
    const int kept = keepProps ? std::min(removed, inserted) : 0;
    for (int i = 0; i < kept; ++i) {
        m_lines[size_t(at + i)] = lines[i];
        m_lengths[size_t(at + i)] = int(lines[i].size());
    }
    if (removed > kept) {
        const auto b = size_t(at + kept), e = size_t(at + removed);
        m_lines.erase(m_lines.begin() + long(b), m_lines.begin() + long(e));
        m_props.erase(m_props.begin() + long(b), m_props.begin() + long(e));
        m_lengths.erase(m_lengths.begin() + long(b), m_lengths.begin() + long(e));
    }
    // (Without their properties kept, lines can both go and come.)
    if (inserted > kept) {
        const long b = at + kept;
        const int add = inserted - kept;
        m_lines.insert(m_lines.begin() + b, size_t(add), QString());
        m_props.insert(m_props.begin() + b, size_t(add), TLineProp());
        m_lengths.insert(m_lengths.begin() + b, size_t(add), 0);
        for (int i = kept; i < inserted; ++i) {
            m_lines[size_t(at + i)] = lines[i];
            m_lengths[size_t(at + i)] = int(lines[i].size());
        }
    }
    // The editor learns which lines were replaced before OnChange handlers run.
    if (Memo)
        Memo->LinesReplaced(at, removed, inserted, kept);
    Changed();
}

void TScrMemoStrings::PutRaw(int index, const QString& s)
{
    if (index < 0 || index >= Count())
        return;
    Replace(index, 1, QStringList{s});
}

int TScrMemoStrings::Add(const QString& s)
{
    // Tabs are expanded only with an editor attached, since TabSize() is 0 without one and would
    // delete them.
    const QStringList parts = SplitTextLines(Memo ? ExpandTabs(s, TabSize()) : s);
    if (Memo) {
        // An empty buffer has no last line to continue, so the text goes in without the leading
        // break that otherwise opens a new line.
        if (m_lines.empty())
            Memo->ReplaceText(0, 0, QString(), parts.join(QLatin1Char('\r')));
        else
            Memo->ReplaceText(Count() - 1, int(m_lines.back().size()), QString(),
                              QLatin1Char('\r') + parts.join(QLatin1Char('\r')));
        return Count() - 1;
    }
    Replace(Count(), 0, parts);
    return Count() - 1;
}

int TScrMemoStrings::AddObject(const QString& s, const QVariant& object)
{
    const int i = Add(s);
    PutObject(i, object);
    return i;
}

QVariant TScrMemoStrings::GetObject(int index) const
{
    const TLineProp* p = GetLineProp(index);
    return p ? p->FObject : QVariant();
}

void TScrMemoStrings::PutObject(int index, const QVariant& object)
{
    if (TLineProp* p = GetLineProp(index))
        p->FObject = object;
}

void TScrMemoStrings::Insert(int index, const QString& s)
{
    if (index < 0 || index > Count())
        return;
    const QStringList parts = SplitTextLines(Memo ? ExpandTabs(s, TabSize()) : s);
    if (Memo) {
        Memo->ClearSelection();
        // Before an existing line, the closing break pushes that line down. At index == Count()
        // there is no such line, so the break comes first, behind the text of the last line.
        if (index < Count())
            Memo->ReplaceText(index, 0, QString(), parts.join(QLatin1Char('\r')) + QLatin1Char('\r'));
        else
            Memo->ReplaceText(index - 1, int(m_lines.back().size()), QString(),
                              QLatin1Char('\r') + parts.join(QLatin1Char('\r')));
        Memo->PlaceCaret(Memo->CurX(), Memo->CurY());
        return;
    }
    Replace(index, 0, parts);
}

void TScrMemoStrings::Put(int index, const QString& s)
{
    if (index < 0 || index >= Count())
        return;
    // Unlike Add and Insert, this doesn't split the text; the line keeps its properties in the
    // Replace branch.
    const QString t = Memo ? ExpandTabs(s, TabSize()) : s;
    if (Memo)
        Memo->ReplaceText(index, 0, m_lines[size_t(index)], t);
    else
        Replace(index, 1, QStringList{t});
}

void TScrMemoStrings::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    if (Memo) {
        // a region that starts or ends on the line loses its folding first
        if (Memo->IsNode(index))
            Memo->RemoveCodeFolding(index);
        else if (Memo->IsLastChild(index))
            Memo->RemoveCodeFoldingAtEnd(index);
        // A line goes together with one break: of "a", "b", "c", deleting index 1 removes "b" and
        // the break after it, while deleting index 2 removes the break before "c" and "c" itself.
        // The only line is just emptied.
        if (Count() == 1)
            Memo->ReplaceText(0, 0, m_lines[0], QString());
        else if (index < Count() - 1)
            Memo->ReplaceText(index, 0, m_lines[size_t(index)] + QLatin1Char('\r'), QString());
        else
            Memo->ReplaceText(index - 1, int(m_lines[size_t(index - 1)].size()),
                              QLatin1Char('\r') + m_lines[size_t(index)], QString());
        return;
    }
    Replace(index, 1, QStringList());
}

void TScrMemoStrings::Clear()
{
    m_lines.clear();
    m_props.clear();
    m_lengths.clear();
    if (Memo)
        Memo->LinesReplaced(0, -1, 0, 0);
    Changed();
}

void TScrMemoStrings::AddStrings(const QStringList& lines)
{
    QStringList t;
    for (const QString& l : lines)
        t << SplitTextLines(Memo ? ExpandTabs(l, TabSize()) : l);
    // The lines are collected first so that one Replace, and one change notice, covers them all;
    // it goes past ReplaceText even with an editor.
    Replace(Count(), 0, t);
}

void TScrMemoStrings::Assign(const QStringList& lines)
{
    if (Memo) {
        Memo->SetLines(lines);
        return;
    }
    // The lock merges the notices of Clear and Replace into one, so no handler sees the emptied
    // buffer in between.
    BeginUpdate();
    Clear();
    Replace(0, 0, lines);
    EndUpdate();
}

QStringList TScrMemoStrings::ToStringList() const
{
    QStringList r;
    r.reserve(Count());
    for (const QString& l : m_lines)
        r << l;
    return r;
}

QString TScrMemoStrings::Text() const
{
    qsizetype size = 0;
    for (const QString& l : m_lines)
        size += l.size() + 2;
    QString r;
    r.reserve(size);
    for (size_t i = 0; i < m_lines.size(); ++i) {
        r += m_lines[i];
        // Lines "a" and "b" give "a\r\nb\r\n" with TrailingLineBreak and "a\r\nb" without it.
        if (i + 1 < m_lines.size() || TrailingLineBreak)
            r += QLatin1String("\r\n");
    }
    return r;
}

void TScrMemoStrings::SetText(const QString& value)
{
    if (Memo) {
        Memo->SetText(value);
    } else {
        BeginUpdate();
        Clear();
        if (!value.isEmpty()) {
            QStringList parts = SplitTextLines(value);
            // Text() adds the final break by itself, so "a\r\n" is stored as the one line "a" and
            // reads back unchanged.
            if (TrailingLineBreak && parts.size() > 1 && parts.back().isEmpty())
                parts.removeLast();
            Replace(0, 0, parts);
        }
        EndUpdate();
    }
    if (OnSetText)
        OnSetText();
}

int TScrMemoStrings::RealCount() const
{
    const QString t = Text();
    // A single empty line gives a lone CR LF or an empty text, depending on TrailingLineBreak;
    // both count as no lines.
    if (t.isEmpty() || t == QLatin1String("\r\n"))
        return 0;
    return Count();
}

bool TScrMemoStrings::LoadFromFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly) || !LoadFromStream(f))
        return false;
    if (Memo)
        Memo->Format();
    return true;
}

bool TScrMemoStrings::LoadFromStream(QIODevice& stream)
{
    const QByteArray data = stream.readAll();
    // readAll returns what it got even after a read error, so the error is checked before the
    // buffer is touched.
    if (auto* f = qobject_cast<QFileDevice*>(&stream); f && f->error() != QFileDevice::NoError)
        return false;
    QString text = files::DecodeScriptText(data);
    if (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))) {
        // a final line break ends the last line, it starts no new one
        text.chop(text.endsWith(QLatin1String("\r\n")) ? 2 : 1);
    }
    // the loaded lines are new: none carries a change mark
    if (Memo)
        Memo->SetText(text);
    else
        SetText(text);
    return true;
}

bool TScrMemoStrings::SaveToFile(const QString& fileName)
{
    // Trimming changes the buffer itself and has to come before Text() is built, so that the file
    // and the editor agree.
    if (Memo && Memo->TrimTrailingSpaces)
        Memo->TrimAllLines();
    if (!files::WriteAtomically(fileName, Text().toUtf8()))
        return false;
    // Reached only after a successful write; a failed save leaves the change marks as they were.
    MarkSaved();
    return true;
}

bool TScrMemoStrings::SaveToStream(QIODevice& stream)
{
    const QByteArray bytes = Text().toUtf8();
    // A partial write counts as failure too, and the marks then stay.
    if (stream.write(bytes) != bytes.size())
        return false;
    MarkSaved();
    return true;
}

void TScrMemoStrings::MarkSaved()
{
    for (auto& p : m_props)
        if (p.Modified == lmModified)
            p.Modified = lmSaved;
}
