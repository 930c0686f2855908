// The styler's vocabulary for the scanner, URL runs, and the colours of the
// segments that the view and the exports draw.
#include "editor/model/memo.h"
#include "editor/model/memosource.h"
#include "editor/model/rtfengine.h"
#include "editor/model/textmatch.h"

using namespace editor;

namespace {
// An empty setting gives a null character, since s[0] needs at least one.
QChar firstChar(const QString& s)
{
    return s.isEmpty() ? QChar() : s[0];
}

// Translates the styler's settings into the scanner's form. The index stored with each element is
// its position in AllStyles(), by which ColourSegment later finds the colours, so a change to that
// list needs a new vocabulary.
TLexVocabulary vocabularyOf(const TScrCustomMemoStyler& st, bool caseSensitive)
{
    TLexVocabulary v;
    const TElementStyles& all = st.AllStyles();
    // The styler's own comment pair gets index -1, as it belongs to no element; ColourSegment
    // draws it with CommentStyle. Both delimiters must be set, or the pair is left out.
    if (!st.MultiCommentLeft.isEmpty() && !st.MultiCommentRight.isEmpty())
        v.MultiComments.push_back({st.MultiCommentLeft, st.MultiCommentRight, -1, kStylerCommentKind});
    for (int i = 0; i < all.Count(); ++i) {
        const TElementStyle& e = all.Items(i);
        switch (e.StyleType) {
        case stComment:
            if (!e.CommentLeft.isEmpty() && !e.CommentRight.isEmpty())
                v.MultiComments.push_back({e.CommentLeft, e.CommentRight, i, i});
            break;
        case stBracket:
            // A bracket without a start character is dropped; one without an end is kept with a
            // null end.
            if (!e.BracketStart.isNull() && e.BracketStart.unicode() != 0)
                v.Brackets.push_back({e.BracketStart, e.BracketEnd.unicode() == 0 ? QChar() : e.BracketEnd, i});
            break;
        case stSymbol:
            v.Symbols.push_back({e.Symbols, i});
            break;
        case stKeyword: {
            TLexKeywords k;
            k.Index = i;
            // Without case sensitivity the words are stored in lower case, so the vocabulary
            // depends on the flag and must be rebuilt when it changes.
            for (const QString& w : e.KeyWords)
                k.Words.insert(caseSensitive ? w : w.toLower());
            v.Keywords.push_back(std::move(k));
            break;
        }
        }
    }
    for (const QString& lc : st.LineComment.split(QLatin1Char(','), Qt::SkipEmptyParts))
        v.LineComments << lc.trimmed();
    v.Literal = firstChar(st.Literal);
    v.EscapeChar = firstChar(st.EscapeChar);
    // Signs and the point are taken out, so "+-.01" leaves "01". If nothing remains, the ten
    // decimal digits are used.
    QString digits = st.NumericChars;
    digits.remove(QLatin1Char('+')).remove(QLatin1Char('-')).remove(QLatin1Char('.'));
    v.NumericChars = digits.isEmpty() ? QStringLiteral("0123456789") : digits;
    v.HexIdentifiers = st.HexIdentifier.split(QLatin1Char(','), Qt::SkipEmptyParts);
    v.KeyWordPrefix = st.KeyWordPrefix;
    v.CaseSensitive = caseSensitive;
    v.BlockStart = st.BlockStart;
    v.BlockEnd = st.BlockEnd;
    v.LineDelimiter = st.LineDelimiter;
    v.AutoBlockEnd = st.AutoBlockEnd;
    return v;
}
} // namespace

// The new pointer is stored before FollowStylers, which compares the old styler with it. UseStyler
// is overwritten here, so a caller that wants another value must set it afterwards.
void TScrCustomMemo::SetSyntaxStyles(TScrCustomMemoStyler* styler)
{
    TScrCustomMemoStyler* old = m_styler;
    m_styler = styler;
    FollowStylers(old);
    UseStyler = styler != nullptr;
    StylerChanged();
}

void TScrCustomMemo::FollowStylers(TScrCustomMemoStyler* dropped)
{
    // The notification is given up only if neither pointer still refers to the dropped styler; the
    // memo's own one stays watched while another is in use.
    if (dropped && dropped != m_styler && dropped != m_ownStyler)
        dropped->RemoveFreeNotification(this);
    for (TScrCustomMemoStyler* st : {m_styler, m_ownStyler})
        if (st)
            st->FreeNotification(this);
}

void TScrCustomMemo::StylerDestroyed(TScrCustomMemoStyler* styler)
{
    // Cleared before the early return below, so the own pointer never outlives its styler,
    // whichever one is active.
    if (m_ownStyler == styler)
        m_ownStyler = nullptr;
    // A styler a memo source lends: the source puts the own one back.
    if (m_styler != styler || (m_source && m_source->SyntaxStyler() == styler))
        return;
    // Has to be null before StylerChanged, which would otherwise read the styler that is going
    // away to build a vocabulary.
    m_styler = nullptr;
    UseStyler = false;
    StylerChanged();
    // StylerChanged clears the cache only if the styler's vocabulary was the one in use; this
    // covers the other case.
    ClearCachedStyles();
    InvalidateRows();
}

void TScrCustomMemo::Format()
{
    if (m_styler && m_styler->CanFormat())
        SetText(m_styler->FormatText(Text()));
}

// Rebuilds the vocabulary from the styler and installs it. Anything that alters the styler, case
// sensitivity or URL awareness must end up here, or the scanner goes on with old rules.
void TScrCustomMemo::StylerChanged()
{
    if (!m_styler) {
        // Only the vocabulary built here is taken out; one that was set from elsewhere through
        // SetVocabulary stays.
        if (m_vocab == &m_stylerVocab)
            SetVocabulary(nullptr);
        return;
    }
    m_stylerVocab = vocabularyOf(*m_styler, m_caseSensitive);
    if (m_urlAware) {
        m_stylerVocab.UrlDelimiters = URLDelimiters;
        // Asks WordIsURL at scan time, so an OnIsURL handler assigned later is used without a
        // rebuild. It captures this memo and must not be called after the memo is gone.
        m_stylerVocab.UrlTest = [this](QStringView w) { return WordIsURL(w.toString()); };
    }
    SetVocabulary(&m_stylerVocab);
}

void TScrCustomMemo::SetCaseSensitive(bool v)
{
    if (v == m_caseSensitive)
        return;
    m_caseSensitive = v;
    StylerChanged();
}

void TScrCustomMemo::SetUrlAware(bool v)
{
    if (v == m_urlAware)
        return;
    m_urlAware = v;
    StylerChanged();
}

bool TScrCustomMemo::WordIsURL(const QString& s) const
{
    bool r = IsUrlWord(s);
    if (OnIsURL) {
        QString lower = s;
        // Lowers only A to Z, by adding 32 to the code; letters outside ASCII reach the handler as
        // typed.
        for (QChar& c : lower)
            if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                c = QChar(c.unicode() + 32);
        OnIsURL(lower, r);
    }
    return r;
}

// The runs have to cover the string without gaps, because IsURLAt and ClickURL find columns by
// adding up their lengths. Without URL awareness the whole string is a single run.
QStringList TScrCustomMemo::SplitURLParts(const QString& s) const
{
    if (!m_urlAware)
        return {s};
    const QChar literal = (m_styler && UseStyler) ? firstChar(m_styler->Literal) : QChar();
    QStringList r;
    for (const auto& [a, len] : SplitUrlRuns(s, URLDelimiters, literal))
        r << s.mid(a, len);
    return r;
}

bool TScrCustomMemo::IsURLAt(const QString& s, int pos) const
{
    if (!m_urlAware)
        return false;
    int start = 0;
    for (const QString& run : SplitURLParts(s)) {
        // With runs of 4 and 10 characters, position 6 falls in the second, which covers 4 to 13.
        // A position at or past the end of the text is in no run.
        if (pos >= start && pos < start + run.size())
            return WordIsURL(run);
        start += int(run.size());
    }
    return false;
}

// Finds the run under the caret and joins it with its neighbours where word wrap has cut an
// address. Returns an empty string, without calling OnURLClick, if no address is found.
QString TScrCustomMemo::ClickURL(const QString& s)
{
    if (!m_urlAware)
        return QString();
    const QStringList runs = SplitURLParts(s);
    int start = 0;
    QString address;
    for (int i = 0; i < runs.size(); ++i) {
        const QString& r = runs[i];
        if (m_curX >= start && m_curX < start + r.size()) {
            const bool wrapped = m_lines->GetLineProp(m_curY) && m_lines->GetLineProp(m_curY)->Wrapped;
            // The first run of a wrapped line may be the tail of an address begun above, so the
            // last run there is tested and this one is appended. A space rules that out.
            if (i == 0 && wrapped && m_curY > 0 && !r.contains(QLatin1Char(' '))) {
                const QStringList above = SplitURLParts(Line(m_curY - 1));
                if (!above.isEmpty() && WordIsURL(above.back()))
                    address = above.back() + r;
            }
            if (address.isEmpty() && WordIsURL(r)) {
                address = r;
                // Only the last run on the line can continue below. Each wrapped line adds its
                // first run; a space in that run, or a second run behind it, ends the address.
                if (i == runs.size() - 1)
                    for (int k = 1; m_curY + k < LineCount(); ++k) {
                        const TLineProp* p = m_lines->GetLineProp(m_curY + k);
                        if (!p || !p->Wrapped)
                            break;
                        const QStringList next = SplitURLParts(Line(m_curY + k));
                        if (next.isEmpty() || next[0].contains(QLatin1Char(' ')))
                            break;
                        address += next[0];
                        if (next.size() != 1)
                            break;
                    }
            }
            break;
        }
        start += int(r.size());
    }
    if (!address.isEmpty() && OnURLClick)
        OnURLClick(address);
    return address;
}

// The result must be as long as the word: "straße" in upper case would grow from 6 to 7
// characters, so it stays as typed. The user's case, or no match in the list, leaves the result
// empty and falls back the same way.
QString TScrCustomMemo::KeywordInCase(const QString& word, TKeywordStyle style, int styleIndex) const
{
    QString r;
    switch (style) {
    case ksUppercase:
        r = word.toUpper();
        break;
    case ksLowercase:
        r = word.toLower();
        break;
    case ksListCase:
        if (m_styler && styleIndex >= 0 && styleIndex < m_styler->AllStyles().Count())
            for (const QString& k : m_styler->AllStyles().Items(styleIndex).KeyWords)
                if (k.compare(word, m_caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0) {
                    r = k;
                    break;
                }
        break;
    case ksUserCase:
        break;
    }
    // the columns stay: a case that changes the length keeps the word as typed
    return r.size() == word.size() ? r : word;
}

// Starts from the memo's font and background and lets later rules overwrite them. A highlight wins
// over everything, and a URL is drawn as one even inside a comment or on a bracket.
TTextSegment TScrCustomMemo::ColourSegment(const TLexSegment& seg, const QString& lineText) const
{
    TTextSegment r;
    r.Text = lineText.mid(seg.Start, seg.Length);
    r.Color = Font.Color;
    r.Style = Font.Style;
    r.BkColor = BkColor;
    r.URL = seg.Style.isURL;
    const TStyle& s = seg.Style;
    const TScrCustomMemoStyler* st = (m_styler && UseStyler) ? m_styler : nullptr;
    auto element = [&] {
        // No active styler, or an index outside its list, falls back to the memo's own font and
        // background.
        if (!st || s.index < 0 || s.index >= st->AllStyles().Count()) {
            r.Color = Font.Color;
            r.Style = Font.Style;
            r.BkColor = BkColor;
            return;
        }
        const TElementStyle& e = st->AllStyles().Items(s.index);
        r.Color = e.Font.Color;
        r.Style = e.Font.Style;
        r.BkColor = e.BGColor == clNone ? BkColor : e.BGColor;
    };
    auto charStyle = [&](const TCharStyle& c) {
        r.Color = c.TextColor;
        r.Style = c.Style;
        // clNone keeps the background chosen so far, so a URL style without one shows the
        // background of the element beneath it.
        if (c.BkColor != clNone)
            r.BkColor = c.BkColor;
    };
    // Runs before the colours are chosen, so a highlighted keyword changes case too. With
    // CustomDraw the text is passed on as typed.
    if (s.iskeyWord && st) {
        if (st->CustomDraw)
            r.CustomDraw = true;
        else
            r.Text = KeywordInCase(r.Text, st->KeywordStyle, s.index);
    }
    if (s.isHighlight) {
        if (st)
            charStyle(st->HighlightStyle());
        else {
            r.Color = clBlack;
            r.Style = 0;
            r.BkColor = clYellow;
        }
    } else if (s.isComment < 1 || s.isURL) {
        if (!s.isBracket || s.isURL) {
            // These steps overwrite each other in order: number, then element, then URL, so the
            // URL style has the last word.
            if (s.isnumber && st)
                charStyle(st->NumberStyle());
            if (s.isdelimiter || s.iskeyWord)
                element();
            if (s.isURL)
                charStyle(UrlStyle);
        } else
            element();
    } else if (s.index == -1) {
        if (st)
            charStyle(st->CommentStyle());
    } else
        element();
    return r;
}

std::vector<TTextSegment> TScrCustomMemo::LineTextSegments(int line)
{
    std::vector<TTextSegment> r;
    const QString text = Line(line);
    for (const TLexSegment& seg : LineSegments(line))
        r.push_back(ColourSegment(seg, text));
    return r;
}

// Looks up the start state once and relies on TokenizeLine to carry it from line to line. It does
// not go through LineSegments, so matches of HighlightText are not marked in its output.
void TScrCustomMemo::RenderLines(int from, int to, TSegmentSink& sink)
{
    from = std::max(from, 0);
    to = std::min(to, LineCount() - 1);
    const TLexVocabulary* v = Vocabulary();
    TStyle s = GetLineStyle(from);
    std::vector<TLexSegment> segs;
    for (int l = from; l <= to; ++l) {
        sink.BeginLine();
        const QString text = Line(l);
        segs.clear();
        if (v)
            TokenizeLine(*v, s, text, segs);
        else if (!text.isEmpty())
            segs.push_back({0, int(text.size()), TStyle()});
        for (const TLexSegment& seg : segs)
            sink.AddSegment(ColourSegment(seg, text));
        sink.EndLine();
    }
}

namespace {
// Renders the selected part of lines y1..y2: columns from x1 on the first
// line, up to x2 on the last.
class SelectionSource : public TSegmentSource {
public:
    SelectionSource(TScrCustomMemo& m, int x1, int y1, int x2, int y2) : M(m), X1(x1), Y1(y1), X2(x2), Y2(y2) {}
    // The memo's full count, because line numbers passed to RenderLines are those of the memo and
    // not relative to the selection.
    int LineCount() const override { return M.LineCount(); }
    void RenderLines(int from, int to, TSegmentSink& sink) override
    {
        Clip clip(sink, *this);
        M.RenderLines(from, to, clip);
    }

private:
    struct Clip : TSegmentSink {
        // Starts one line early because BeginLine counts up first. The rendering must therefore
        // begin at Y1, or the column limits would be applied to the wrong lines.
        Clip(TSegmentSink& s, const SelectionSource& o) : Out(s), Src(o), Line(o.Y1 - 1) {}
        void BeginLine() override
        {
            ++Line;
            Col = 0;
            Out.BeginLine();
        }
        void AddSegment(const TTextSegment& seg) override
        {
            const int from = Line == Src.Y1 ? Src.X1 : 0;
            const int to = Line == Src.Y2 ? Src.X2 : 1 << 30;
            // With X1 at 3 on the first line, a segment over columns 2 to 6 is cut to 3 to 6:
            // three characters from offset 1. An empty overlap sends nothing on.
            const int a = std::max(Col, from), b = std::min(Col + int(seg.Text.size()), to);
            if (b > a) {
                TTextSegment part = seg;
                part.Text = seg.Text.mid(a - Col, b - a);
                Out.AddSegment(part);
            }
            // Advances for dropped segments as well. Columns are counted on the rendered text,
            // which holds because KeywordInCase never changes a word's length.
            Col += int(seg.Text.size());
        }
        void EndLine() override { Out.EndLine(); }
        TSegmentSink& Out;
        const SelectionSource& Src;
        int Line;
        int Col = 0;
    };
    TScrCustomMemo& M;
    int X1, Y1, X2, Y2;
};
} // namespace

TExportStyle TScrCustomMemo::ExportStyle() const
{
    TExportStyle st;
    st.Font = Font;
    st.BkColor = BkColor;
    st.Color = Color;
    st.UrlStyle = UrlStyle;
    st.Resolver = ColorResolver;
    return st;
}

// Fills just the formats that ClipboardFormats asks for. A block selection, or none at all, gets
// no HTML or RTF, whatever is asked for.
TMemoCopyPayload TScrCustomMemo::CopyPayload()
{
    TMemoCopyPayload p;
    if (ClipboardFormats & cfText)
        p.Text = Selection();
    if (!(ClipboardFormats & (cfRTF | cfHTML)) || !HasSelection() || m_selectionMode == smBlock)
        return p;
    int x1 = SelStartX, y1 = SelStartY, x2 = SelEndX, y2 = SelEndY;
    // The selection may have been made backwards; the source needs its start before its end.
    OrderPositions(x1, y1, x2, y2);
    y2 = std::min(y2, LineCount() - 1);
    SelectionSource source(*this, x1, y1, x2, y2);
    const TExportStyle style = ExportStyle();
    if (ClipboardFormats & cfHTML)
        p.Html = HTMLClipboardData(BuildHTML(source, style, true, y1, y2, true)).Html;
    // RTF is added only if the selection spans more than one line; within a single line the
    // payload has at most text and HTML.
    if ((ClipboardFormats & cfRTF) && y2 > y1) {
        TRTFEngine engine(ColorResolver);
        BuildRTF(engine, source, style, y1, y2);
        p.Rtf = engine.GetText().toLatin1();
    }
    return p;
}

void TScrCustomMemo::SelectionPrintCopy(TScrCustomMemo& target) const
{
    target.SetSyntaxStyles(m_styler);
    // Must follow SetSyntaxStyles, which switches UseStyler on for any styler that is not null.
    target.UseStyler = UseStyler;
    target.m_caseSensitive = m_caseSensitive;
    // The vocabulary built by SetSyntaxStyles still used the target's old case rule, so it is
    // built again.
    target.StylerChanged();
    target.Font = Font;
    target.BkColor = BkColor;
    target.PrintOptions = PrintOptions;
    target.Gutter = Gutter;
    const int first = m_selectionMode == smBlock ? BlockSelection.Top : std::min(SelStartY, SelEndY);
    // Keeps the printed numbers equal to those on screen: with numbering from 1 and a selection
    // from row 9, the copy starts at 10. It follows the Gutter copy, which would overwrite it.
    target.Gutter.LineNumberStart = Gutter.LineNumberStart + first;
    QString text = Selection();
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2); // a selection that ends at a line's start holds nothing of that line
    target.SetText(text);
}

void TScrCustomMemo::CopyHTMLToClipboard()
{
    if (!m_clipboard)
        return;
    // Exports from the memo itself rather than a SelectionSource, so nothing is clipped to the
    // selection. The RTF slot is passed empty.
    const THtmlClipboard c = HTMLClipboardData(BuildHTML(*this, ExportStyle(), false, -1, -1, false));
    m_clipboard->SetFormats(c.Text, QByteArray(), c.Html);
}
