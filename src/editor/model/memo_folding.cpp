// Code folding: regions found by the styler's region definitions or added by
// the host, and the mapping between lines and visible rows.
#include "editor/model/memo.h"
#include <QHash>
#include <algorithm>

using namespace editor;

// The fold marks stay on the lines when folding is turned off: AutoCodeFold returns at once then,
// and the row functions take each line as its own row. Turning it on finds the styler's regions
// anew.
void TScrCustomMemo::SetCodeFoldingEnabled(bool v)
{
    m_foldingEnabled = v;
    InvalidateRows();
    AutoCodeFold();
}

bool TScrCustomMemo::IsNode(int line) const
{
    const TLineProp* p = m_lines->GetLineProp(line);
    return p && p->HasChildren;
}

bool TScrCustomMemo::IsLastChild(int line) const
{
    const TLineProp* p = m_lines->GetLineProp(line);
    return p && p->LastChild();
}

int TScrCustomMemo::GetLastChildOfParentNode(int line) const
{
    const TLineProp* p = m_lines->GetLineProp(line);
    return p ? p->LastChildOfParents() : -1;
}

bool TScrCustomMemo::GetExpandNode(int line) const
{
    const TLineProp* p = m_lines->GetLineProp(line);
    return !p || p->Expanded;
}

int TScrCustomMemo::GetNodeEndLine(int line) const
{
    if (!IsNode(line))
        return -1;
    int k = 1, n = 0;
    for (int i = line + 1; i < LineCount(); ++i) {
        const TLineProp* p = m_lines->GetLineProp(i);
        if (p->LastChild()) {
            n += p->LastChildOfParents();
            if (n >= k)
                return i;
        }
        // The line's ends were counted above before its own start, so a line can close one region
        // and open the next. RecomputeParents and BuildRowIndex keep the same order and have to
        // agree with this.
        if (p->HasChildren)
            ++k;
    }
    return -1;
}

// Derives HasParent from the start and end marks alone. After a region is removed its lines may
// still lie in an outer one, so the flag can't simply be cleared.
void TScrCustomMemo::RecomputeParents()
{
    int depth = 0;
    for (int i = 0; i < LineCount(); ++i) {
        TLineProp* p = m_lines->GetLineProp(i);
        // Set before this line's marks are counted: an end line still belongs to its region, a
        // start line not to its own. A region from 2 to 5 marks 3, 4 and 5.
        p->HasParent = depth > 0;
        depth = std::max(depth - p->LastChildOfParents(), 0);
        if (p->HasChildren)
            ++depth;
    }
    InvalidateRows();
}

// Returns false and changes nothing when a line is outside the text, the start is already a node
// or the end is not below the start. So a line starts at most one region. Lines with ByCode set
// are left alone by RemoveAllCodeFolding.
bool TScrCustomMemo::InternalAddCodeFolding(int start, int end, bool byCode)
{
    if (start < 0 || start >= LineCount() || IsNode(start) || end < 0 || end >= LineCount() || start >= end)
        return false;
    ++m_foldNodeCount;
    TLineProp* s = m_lines->GetLineProp(start);
    s->HasChildren = true;
    s->ByCode = byCode;
    TLineProp* e = m_lines->GetLineProp(end);
    e->HasParent = true;
    e->ByCode = byCode;
    // A count and not a flag, since nested regions may end on the same line.
    e->SetLastChildOfParents(e->LastChildOfParents() + 1);
    for (int i = start + 1; i < end; ++i) {
        TLineProp* p = m_lines->GetLineProp(i);
        p->HasParent = true;
        p->ByCode = byCode;
    }
    InvalidateRows();
    return true;
}

void TScrCustomMemo::RemoveCodeFolding(int start)
{
    if (start < 0 || !IsNode(start))
        return;
    // Has to be found while the line is still a node: once HasChildren is cleared GetNodeEndLine
    // gives -1, and the end mark would stay behind.
    const int end = GetNodeEndLine(start);
    TLineProp* s = m_lines->GetLineProp(start);
    s->HasChildren = false;
    // Lets the line start out open if it becomes a node again, because InternalAddCodeFolding does
    // not set Expanded.
    s->Expanded = true;
    if (end >= 0) {
        TLineProp* e = m_lines->GetLineProp(end);
        e->SetLastChildOfParents(e->LastChildOfParents() - 1);
    }
    m_foldNodeCount = std::max(m_foldNodeCount - 1, 0);
    RecomputeParents();
}

// Takes out one region a call, even where several end on the line. If nodes 2 and 4 both end on 9,
// the first call removes node 4 and the next one node 2.
void TScrCustomMemo::RemoveCodeFoldingAtEnd(int line)
{
    if (!IsLastChild(line))
        return;
    // the innermost region ending here: the nearest start above whose end is this line
    for (int i = line - 1; i >= 0; --i)
        if (IsNode(i) && GetNodeEndLine(i) == line) {
            RemoveCodeFolding(i);
            return;
        }
}

void TScrCustomMemo::RemoveAllCodeFolding()
{
    m_foldNodeCount = 0;
    for (int i = 0; i < LineCount(); ++i) {
        TLineProp* p = m_lines->GetLineProp(i);
        // Lines marked ByCode keep their regions, so those outlive the rebuild in AutoCodeFold.
        if (!p->ByCode) {
            p->Expanded = true;
            p->FLastChildOfParents = 0;
            p->HasParent = false;
            p->HasChildren = false;
        }
    }
    InvalidateRows();
}

void TScrCustomMemo::SetExpandNode(int line, bool expanded)
{
    TLineProp* p = m_lines->GetLineProp(line);
    if (!p || !m_foldingEnabled || !p->HasChildren || p->Expanded == expanded)
        return;
    p->Expanded = expanded;
    // Has to come before the caret is mapped, or the rows would still be those of the old state.
    InvalidateRows();
    // a caret left on a hidden line goes onto the visible node
    const int row = LineIndexToVisIndex(m_curY);
    const int visible = VisIndexToLineIndex(row);
    if (visible != m_curY) {
        m_curY = visible;
        ClearSelection();
    }
}

void TScrCustomMemo::ExpandAllNodes()
{
    if (!m_foldingEnabled)
        return;
    for (int i = 0; i < LineCount(); ++i)
        if (IsNode(i))
            SetExpandNode(i, true);
}

void TScrCustomMemo::CollapseAllNodes()
{
    if (!m_foldingEnabled)
        return;
    // From the top down outer nodes collapse first, so a caret inside goes straight to the
    // outermost one.
    for (int i = 0; i < LineCount(); ++i)
        if (IsNode(i))
            SetExpandNode(i, false);
}

void TScrCustomMemo::ExpandParentNodes(int line)
{
    if (line < 0 || line >= LineCount() || !m_lines->GetLineProp(line)->HasParent)
        return;
    // Goes on up to the first line, as outer nodes lie above inner ones. A region that ends on the
    // line itself counts too, because its end line is hidden with the rest.
    for (int i = line - 1; i >= 0; --i)
        if (IsNode(i)) {
            const int end = GetNodeEndLine(i);
            if (end >= line)
                SetExpandNode(i, true);
        }
}

// Makes a node's caption from its line: the text between the region word and the comment's end, in
// brackets, at the line's indent. With "}" as the comment end, "  {$REGION Foo}" gives "  [Foo]".
// defIndex and caption are written only when the result is true.
bool TScrCustomMemo::GetRegionCaption(int line, int& defIndex, QString& caption) const
{
    if (!m_foldingEnabled || !IsNode(line) || !m_styler || !UseStyler)
        return false;
    const QString l = Line(line);
    int indent = 0;
    while (indent < l.size() && l[indent] == QLatin1Char(' '))
        ++indent;
    const QString t = l.trimmed();
    const QString right = m_styler->MultiCommentRight;
    int stop = 0;
    while (stop < t.size() && t[stop] != QLatin1Char(' ') && t[stop] != QLatin1Char(';') && !right.contains(t[stop]))
        ++stop;
    // Takes the stopping character along, so a region word may end in it; a blank is trimmed off
    // again. In the example stop is 8 and w is "{$REGION".
    const QString w = t.left(stop + 1).trimmed().toUpper();
    const TRegionDefinitions& defs = m_styler->RegionDefinitions();
    for (int i = 0; i < defs.Count(); ++i) {
        const TRegionDefinition& d = defs.Items(i);
        if (d.Identifier().toUpper() == w || d.RegionStart().toUpper() == w || d.RegionEnd().toUpper() == w) {
            if (!d.ShowComments())
                return false;
            defIndex = i;
            int close = stop;
            while (close < t.size() && !right.contains(t[close]))
                ++close;
            caption = QString(indent, QLatin1Char(' ')) + QLatin1Char('[') + t.mid(stop, close - stop).trimmed() + QLatin1Char(']');
            return true;
        }
    }
    return false;
}

bool TScrCustomMemo::HasRegionCaption(int line) const
{
    int d;
    QString c;
    return GetRegionCaption(line, d, c);
}

// ---------------------------------------------------------------- row index

void TScrCustomMemo::BuildRowIndex() const
{
    // Fills m_hidden with the outermost collapsed regions in line order, which the binary searches
    // below depend on. It runs when a row is asked for and the index is not valid, so code that
    // changes fold marks has to call InvalidateRows.
    m_hidden.clear();
    m_rowIndexValid = true;
    m_hiddenRowsValid = false;
    if (!m_foldingEnabled)
        return;
    // regions by a stack: ends are taken before a start on the same line
    std::vector<int> open;
    std::vector<std::pair<int, int>> collapsed;
    for (int i = 0; i < LineCount(); ++i) {
        const TLineProp* p = m_lines->GetLineProp(i);
        // An end without an open start is passed over. A start that is not closed stays on the
        // stack, so it hides nothing even when collapsed.
        for (int c = p->LastChildOfParents(); c > 0 && !open.empty(); --c) {
            const int s = open.back();
            open.pop_back();
            if (!m_lines->GetLineProp(s)->Expanded)
                collapsed.push_back({s, i});
        }
        if (p->HasChildren)
            open.push_back(i);
    }
    // The stack hands out regions by their ends, inner ones first. Sorted by start, an outer
    // region comes before those inside it, and the loop can skip them.
    std::sort(collapsed.begin(), collapsed.end());
    int hiddenBefore = 0;
    for (const auto& [s, e] : collapsed) {
        if (!m_hidden.empty() && s <= m_hidden.back().Last)
            continue; // inside a collapsed region already
        // With nodes 3 to 7 and 10 to 12 collapsed this stores {3, 4, 7, 0} and {10, 11, 12, 4}:
        // four lines are hidden above the second node. The node lines stay visible.
        m_hidden.push_back({s, s + 1, e, hiddenBefore});
        hiddenBefore += e - s;
    }
}

int TScrCustomMemo::LineIndexToVisIndex(int line) const
{
    if (!m_foldingEnabled)
        return line;
    if (!m_rowIndexValid)
        BuildRowIndex();
    // the last range whose node lies before the line
    auto it = std::upper_bound(m_hidden.begin(), m_hidden.end(), line,
                               [](int l, const HiddenRange& r) { return l < r.First; });
    if (it == m_hidden.begin())
        return line;
    const HiddenRange& r = *(it - 1);
    if (line <= r.Last)
        return r.Node - r.HiddenBefore;
    return line - r.HiddenBefore - (r.Last - r.Node);
}

int TScrCustomMemo::VisIndexToLineIndex(int row) const
{
    if (!m_foldingEnabled)
        return row;
    if (!m_rowIndexValid)
        BuildRowIndex();
    // the last range whose node row is above the row
    auto it = std::upper_bound(m_hidden.begin(), m_hidden.end(), row,
                               [](int rw, const HiddenRange& r) { return rw <= r.Node - r.HiddenBefore; });
    if (it == m_hidden.begin())
        return row;
    const HiddenRange& r = *(it - 1);
    return row + r.HiddenBefore + (r.Last - r.Node);
}

int TScrCustomMemo::VisibleRowCount() const
{
    if (!m_foldingEnabled)
        return LineCount();
    if (!m_rowIndexValid)
        BuildRowIndex();
    if (m_hidden.empty())
        return LineCount();
    // The last range knows what is hidden before it, so its own lines complete the total: 20 lines
    // give 20 - 4 - 2 = 14 rows.
    const HiddenRange& r = m_hidden.back();
    return LineCount() - r.HiddenBefore - (r.Last - r.Node);
}

// ---------------------------------------------------------------- AutoCodeFold

namespace {

// Splits lines into the words that may name regions, skipping comments.
struct FoldWords {
    const TLexVocabulary& V;
    QString delimiters;
    QHash<QString, std::vector<int>> byWord; // upper-case word -> definitions naming it, in order
    QString firstChars;                      // first characters of those words, both cases
    int minLen = 1 << 20, maxLen = 0;
    QString commentStarts;                   // first characters of the comment markers
    QString rights;                          // characters of the comment ends
    // Carries over from line to line, so split needs the lines in order from the first.
    int openKind = -2;                       // the open multi-line comment's kind, -2 none

    // Definitions come in order, so a look at the last entry is enough to list one only once, even
    // if its identifier and start are the same word. The word must not be empty.
    void addWord(const QString& w, int def)
    {
        auto& lst = byWord[w];
        if (lst.empty() || lst.back() != def)
            lst.push_back(def);
        firstChars += w[0].toUpper();
        firstChars += w[0].toLower();
        minLen = std::min(minLen, int(w.size()));
        maxLen = std::max(maxLen, int(w.size()));
    }

    void prepare()
    {
        for (const auto& c : V.MultiComments) {
            commentStarts += c.Left[0];
            rights += c.Right;
        }
        for (const QString& lc : V.LineComments)
            if (!lc.isEmpty())
                commentStarts += lc[0];
    }

    bool isDelim(QChar c) const { return delimiters.contains(c); }

    void candidate(QStringView w, QStringList& words) const
    {
        // These tests spare the copy and the lookup for words that can't match. The length test
        // also keeps an empty w away from w[0], as minLen is at least 1.
        if (w.size() < minLen || w.size() > maxLen || !firstChars.contains(w[0]))
            return;
        const QString u = w.toString().toUpper();
        if (byWord.contains(u))
            words << u;
    }

    // Finds the nearest comment end at or after from. len is set only when one is found; a kind of
    // -1 accepts the end of any pair.
    int findEnd(QStringView t, int from, int kind, int& len) const
    {
        for (int p = from; p < t.size(); ++p)
            for (const auto& c : V.MultiComments)
                if ((kind == -1 || c.Kind == kind) && t.mid(p).startsWith(c.Right, Qt::CaseInsensitive)) {
                    len = int(c.Right.size());
                    return p;
                }
        return -1;
    }

    // The word a comment at the line start begins with ("{$REGION").
    void leadingWord(QStringView c, QStringList& words) const
    {
        int stop = 0;
        while (stop < c.size() && c[stop] != QLatin1Char(' ') && c[stop] != QLatin1Char(';') && c[stop] != QLatin1Char(':')
               && !rights.contains(c[stop]))
            ++stop;
        // Tried with the stopping character first, then without it: "{$ENDREGION}" is looked up
        // whole and then as "{$ENDREGION".
        const QString w = c.left(stop + 1).trimmed().toString().toUpper();
        if (byWord.contains(w))
            words << w;
        else if (stop < c.size() && w.size() > 1 && byWord.contains(w.chopped(1)))
            words << w.chopped(1);
    }

    void splitWords(QStringView t, QStringList& words) const
    {
        const int n = int(t.size());
        int i = 0;
        while (i < n) {
            const QChar c = t[i];
            if (c == QLatin1Char(' ') || c == QLatin1Char(';') || c == QLatin1Char(':') || isDelim(c)) {
                ++i; // a word of its own that names nothing
                continue;
            }
            int e = i;
            while (e < n && t[e] != QLatin1Char(' ') && t[e] != QLatin1Char(';') && t[e] != QLatin1Char(':') && !isDelim(t[e]))
                ++e;
            candidate(t.mid(i, e - i), words);
            i = e;
        }
    }

    void split(QStringView t, QStringList& words)
    {
        t = t.trimmed();
        // A comment left open on a line above swallows the text up to its end, or the whole line
        // if the end is not here.
        if (openKind != -2) {
            int len = 0;
            const int e = findEnd(t, 0, openKind, len);
            if (e < 0)
                return;
            t = t.mid(e + len);
            openKind = -2;
        }
        const int n = int(t.size());
        int seg = 0;
        for (int i = 0; i < n;) {
            if (!commentStarts.contains(t[i])) {
                ++i;
                continue;
            }
            bool lineComment = false;
            for (const QString& lc : V.LineComments)
                if (t.mid(i).startsWith(lc)) {
                    lineComment = true;
                    break;
                }
            if (lineComment) {
                splitWords(t.mid(seg, i - seg), words);
                return;
            }
            const TLexCommentPair* open = nullptr;
            for (const auto& c : V.MultiComments)
                if (t.mid(i).startsWith(c.Left, Qt::CaseInsensitive)) {
                    open = &c;
                    break;
                }
            if (!open) {
                ++i;
                continue;
            }
            splitWords(t.mid(seg, i - seg), words);
            int len = 0;
            // The search starts behind the opening marker, so a marker that is the same at both
            // ends does not close itself.
            const int e = findEnd(t, i + int(open->Left.size()), open->Kind, len);
            // a comment that begins the line may name a region by its first word
            if (i == 0)
                leadingWord(t.mid(0, e < 0 ? n : e + len), words);
            if (e < 0) {
                openKind = open->Kind;
                return;
            }
            i = seg = e + len;
        }
        splitWords(t.mid(seg), words);
    }
};

} // namespace

void TScrCustomMemo::AutoCodeFold()
{
    const TLexVocabulary* v = Vocabulary();
    if (!m_foldingEnabled || !m_styler || !UseStyler || !v || m_styler->RegionDefinitions().Count() == 0)
        return;
    const TRegionDefinitions& defs = m_styler->RegionDefinitions();
    const int nd = defs.Count();
    struct Def { QString id, start, end; TRegionType type; };
    std::vector<Def> d(static_cast<size_t>(nd));
    // The values go in by member order, so a new member of FoldWords needs its value here at the
    // same place.
    FoldWords fw{*v, {}, {}, {}, 1 << 20, 0, {}, {}, -2};
    for (int i = 0; i < nd; ++i) {
        const TRegionDefinition& rd = defs.Items(i);
        d[size_t(i)] = {rd.Identifier().toUpper(), rd.RegionStart().toUpper(), rd.RegionEnd().toUpper(), rd.RegionType()};
        for (const QString& w : {d[size_t(i)].id, d[size_t(i)].start, d[size_t(i)].end})
            if (!w.isEmpty())
                fw.addWord(w, i);
    }
    fw.prepare();
    const auto& byWord = fw.byWord;
    for (const auto& s : v->Symbols)
        fw.delimiters += s.Chars;
    if (!fw.delimiters.contains(QLatin1Char('{')))
        fw.delimiters += QLatin1Char('{');
    if (!fw.delimiters.contains(QLatin1Char('}')))
        fw.delimiters += QLatin1Char('}');
    // Has to follow the additions above. With these three taken out, a tag such as "</div>" stays
    // one word and can match a definition.
    fw.delimiters.remove(QLatin1Char('/')).remove(QLatin1Char('<')).remove(QLatin1Char('>'));

    // remember expansion, then rebuild
    std::vector<std::pair<int, bool>> expansion;
    // RemoveAllCodeFolding resets Expanded, so the state is kept by line and given back at the end
    // to the lines that are nodes again.
    for (int i = 0; i < LineCount(); ++i)
        if (IsNode(i))
            expansion.push_back({i, m_lines->GetLineProp(i)->Expanded});
    RemoveAllCodeFolding();

    // matched is 0 while the region waits for its end and def + 1 afterwards, so that definition 0
    // differs from none.
    struct Closed { int start, def, matched, end; };
    std::vector<Closed> closed;
    std::vector<std::pair<int, int>> open; // start, def; end kept separately
    std::vector<int> openEnd;
    std::vector<std::pair<int, int>> file;
    // Starts that opened no region, such as a BEGIN inside a function's body. Each uses up one end
    // before a region can close.
    int depth = 0;
    // Identifiers waiting for their start word, a the earlier and b the later; bUsed is 1 while
    // b's region is open. With FUNCTION on 0 and 1, BEGIN on 2 and 4 and END on 3 and 5, the first
    // BEGIN opens b, its END frees b, and the second BEGIN opens a. The regions are 1 to 3 and 0
    // to 5.
    std::pair<int, int> a{-1, -1}, b{-1, -1};
    int bUsed = -1;
    QStringList words;
    for (int l = 0; l < LineCount(); ++l) {
        words.clear();
        fw.split(m_lines->Get(l), words);
        for (const QString& w : words) {
            auto found = byWord.constFind(w);
            if (found == byWord.constEnd())
                continue;
            for (int di : *found) {
                const Def& df = d[size_t(di)];
                const bool closedType = df.type == rtClosed || df.type == rtIgnore;
                if (w == df.id) {
                    if (df.type == rtOpen) {
                        // An open region has no end word and runs to the line before the next one.
                        // Identifiers on 0 and 5 give 0 to 4 and 5 to the last line.
                        if (!open.empty() && l > 0 && openEnd.back() < 0)
                            openEnd.back() = l - 1;
                        open.push_back({l, di});
                        openEnd.push_back(-1);
                        continue;
                    }
                    if (df.type == rtFile) {
                        file.push_back({l, di});
                        continue;
                    }
                    if (df.id == df.start) {
                        // A later start on the same line takes the place of the earlier one, as a
                        // line can start only one region.
                        auto it = std::find_if(closed.begin(), closed.end(), [&](const Closed& c) { return c.start == l; });
                        if (it != closed.end())
                            *it = {l, di, 0, -1};
                        else
                            closed.push_back({l, di, 0, -1});
                    } else if (a.first == -1) {
                        a = {l, di};
                    } else {
                        // Only the last two are kept: after identifiers on 1, 2 and 3 without a
                        // start word, a is 2 and b is 3.
                        if (b.first >= 0)
                            a = b;
                        b = {l, di};
                    }
                    break;
                }
                if (w == df.start && closedType) {
                    if (depth == 0 && b.first >= 0 && b.second >= 0 && bUsed == -1) {
                        closed.push_back({b.first, b.second, 0, -1});
                        bUsed = 1;
                    } else if (depth == 0 && a.first >= 0 && a.second >= 0 && bUsed == -1) {
                        closed.push_back({a.first, a.second, 0, -1});
                        a = b = {-1, -1};
                        bUsed = -1;
                    } else
                        ++depth;
                    break;
                }
                if (w == df.end && closedType) {
                    if (depth > 0) {
                        --depth;
                    } else {
                        bool matched = false;
                        // Searched from the back, so the end closes the innermost region still
                        // waiting for this word.
                        for (auto it = closed.rbegin(); it != closed.rend(); ++it)
                            if (it->matched == 0 && d[size_t(it->def)].end == w) {
                                it->matched = it->def + 1;
                                it->end = l;
                                if (it->start == b.first && bUsed == 1) {
                                    b = {-1, -1};
                                    bUsed = -1;
                                }
                                matched = true;
                                break;
                            }
                        if (!matched) {
                            a = b = {-1, -1};
                            bUsed = -1;
                        }
                    }
                    break;
                }
            }
        }
    }
    const int last = LineCount() - 1;
    // InternalAddCodeFolding refuses a start that is already a node, so the order of the loops
    // below decides: closed regions go before open ones, and those before file regions.
    auto add = [&](int s, int e) {
        if (s >= 0 && s < e && e <= last)
            InternalAddCodeFolding(s, e, false);
    };
    // rtIgnore regions take part in the matching so that their ends are used up, but they fold
    // nothing.
    for (const Closed& c : closed)
        if (c.matched > 0 && d[size_t(c.def)].type != rtIgnore)
            add(c.start, c.end);
    for (size_t i = 0; i < open.size(); ++i)
        add(open[i].first, openEnd[i] < 0 ? last : openEnd[i]);
    for (const auto& f : file)
        add(f.first, last);
    // Set directly, as SetExpandNode would map the caret and rebuild the row index for each node.
    // The one InvalidateRows below covers them all.
    for (const auto& [line, expanded] : expansion)
        if (line < LineCount() && IsNode(line))
            m_lines->GetLineProp(line)->Expanded = expanded;
    InvalidateRows();
}
