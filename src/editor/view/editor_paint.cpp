// Painting: text rows with their segments, selection, special lines, right
// margin, error zigzags, block brackets, the gutter, fold boxes and carets.
#include "editor/view/painters.h"
#include "editor/view/scripteditor.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <cmath>
#include <limits>
#include <tuple>

using namespace editor;

void ScriptEditor::paintEvent(QPaintEvent* e)
{
    QPainter p(viewport());
    try {
        PaintContents(p, e->rect());
    } catch (const std::exception&) {
        // a failing host callback leaves this frame unfinished, nothing more
    }
}

// Paints in layers, each over the one before: rows, the margin below the text, block brackets,
// fold column, gutter, the host's own drawing and last the carets. Changing this order changes
// what hides what.
void ScriptEditor::PaintContents(QPainter& p, const QRect& area)
{
    TScrCustomMemo& m = *m_memo;
    const TColorResolver* r = m_resolver.get();
    const QRect all(0, 0, viewport()->width(), viewport()->height());
    // The whole view is filled, not just the area. In a paint event Qt clips this to the region
    // being repainted, so the rows skipped below keep their pixels.
    p.fillRect(all, toQColor(m.BkColor, r));
    p.setFont(m_font);
    // One more than fits, for the row cut off by the bottom edge.
    const int rows = VisibleRows() + 1;
    const int top = visTop();
    const int total = m.RowCount();
    // the rows: display lines of the unfolded lines; a line's segments are
    // made once for all its rows
    int segLine = -1;
    // These two hold the line named by segLine: its coloured pieces and the first column of each
    // of its display rows. They are rebuilt only when the loop reaches another line.
    std::vector<TTextSegment> segs;
    std::vector<int> starts;
    for (int row = 0; row < rows; ++row) {
        if (top + row >= total)
            break;
        int sub = 0;
        const int line = m.LineOfRow(top + row, &sub);
        if (line >= m.LineCount())
            break;
        if (row * m_cellH > area.bottom())
            break;
        // Rows above the area to repaint (a caret blink, say) are left alone.
        if ((row + 1) * m_cellH <= area.top())
            continue;
        if (line != segLine) {
            segLine = line;
            starts = m.RowStarts(line);
            int def = 0;
            QString caption;
            if (m.CodeFoldingEnabled() && m.IsNode(line) && !m.GetExpandNode(line)
                && m.GetRegionCaption(line, def, caption)) {
                // a collapsed region that shows its caption instead of its line
                segs = {TTextSegment{caption, m.CodeFoldingLineColor, m.BkColor, 0, false}};
                starts = {0};
            } else {
                segs = m.LineTextSegments(line);
            }
        }
        // A caption has a single row start, so a row number worked out for the line itself is
        // brought back into range before it is used as an index.
        sub = std::clamp(sub, 0, int(starts.size()) - 1);
        const int from = starts[size_t(sub)];
        // With starts of 0, 80 and 160, the second row covers columns 80 up to 160. The last row
        // has no following start and gets the largest int, which paintLine takes as the sign of a
        // line's last row.
        const int to = size_t(sub) + 1 < starts.size() ? starts[size_t(sub) + 1] : std::numeric_limits<int>::max();
        paintLine(p, row, line, segs, from, to, all);
    }
    // the right margin goes on below the text, down to the bottom
    if (const int x = rightMarginX(); x >= 0 && total - top < rows) {
        p.setPen(toQColor(m.RightMarginColor, r));
        p.drawLine(x, std::max(0, total - top) * m_cellH, x, all.height() - 1);
    }
    // block brackets: a line from each start word down to its end
    if (m.BlockBrackets()) {
        for (const auto& b : m.VisibleBlockBrackets()) {
            // Aims at the middle of the cell. An Indent of 5 with no scrolling and cells 8 pixels
            // wide gives (5 - 1 + 0.5) * 8 = 36 pixels from the text's left edge.
            const int x = textLeft() + int(std::lround((b.Indent - 1 - m.LeftCol() + 0.5) * m_cellW));
            // Scrolled out to the left; drawing it would put the line into the gutter or the fold
            // column.
            if (x < textLeft())
                continue;
            // The line runs between the two words: from the bottom of the start row to the top of
            // the end row. For neighbouring rows both values are equal and nothing is drawn.
            const int y0 = (rowOfLine(b.StartLine) + 1) * m_cellH;
            const int y1 = rowOfLine(b.EndLine) * m_cellH;
            if (y1 > y0) {
                p.setPen(QPen(toQColor(b.Color, r), 1, Qt::DotLine));
                p.drawLine(x, std::max(0, y0), x, std::min(all.height(), y1));
            }
        }
    }
    // The fold column and the gutter only when the area reaches them (a
    // caret blink in the text does not).
    if (m.CodeFoldingEnabled() && area.intersects(FoldColumnRect()))
        paintFoldColumn(p, rows);
    if (area.intersects(GutterRect()))
        paintGutter(p, all);
    if (OnAfterPaint) {
        // The host may change pen, font or clipping at will; the carets drawn next need the
        // painter as it was.
        p.save();
        OnAfterPaint(p);
        p.restore();
    }
    // caret
    if (hasFocus() && m_caretOn && !m.HiddenCaret) {
        const QPoint c = viewCell(m.CurX(), m.CurY());
        // The caret's cell can lie outside the view after scrolling, above, below or to the left.
        if (c.y() >= 0 && c.y() < rows && c.x() >= 0) {
            const QPoint pt = CellToPoint(c.x(), c.y());
            p.fillRect(QRect(pt.x(), pt.y() + 1, 2, m_cellH - 2), ReadableOn(toQColor(m.Font.Color, r), toQColor(m.BkColor, r)));
        }
    }
    if (DragCaret && m_dragPos.y() >= 0) {
        const QPoint c = viewCell(m_dragPos.x(), m_dragPos.y());
        const QPoint pt = CellToPoint(c.x(), c.y());
        // Combining white by exclusive or inverts the pixels underneath, so the drag caret shows
        // on light and dark backgrounds. The normal mode has to come back afterwards, or later
        // drawing would invert as well.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.fillRect(QRect(pt.x(), pt.y(), 2, m_cellH), Qt::white);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
}

// Gives the margin's pixel position, or -1 when it is switched off or scrolled out to the left.
// With RightMargin 80, LeftCol 10 and cells 8 pixels wide it lies 560 pixels from the text's left
// edge.
int ScriptEditor::rightMarginX() const
{
    const TScrCustomMemo& m = *m_memo;
    if (!m.ShowRightMargin || m.RightMargin <= m.LeftCol())
        return -1;
    return textLeft() + int(std::lround((m.RightMargin - m.LeftCol()) * m_cellW));
}

// Keeps text on the cell grid. If the measured width is within half a pixel of the grid's, the
// string is drawn in one go: ten characters on 8 pixel cells may measure 80.3 but not 84.
// Otherwise the characters are placed one by one, so that caret and selection still match the
// letters.
void ScriptEditor::drawCells(QPainter& p, qreal x, int baseline, const QString& text) const
{
    if (std::abs(QFontMetricsF(p.font()).horizontalAdvance(text) - text.size() * m_cellW) < 0.5) {
        p.drawText(QPointF(x, baseline), text);
        return;
    }
    // glyphs of another width (a fallback font, a wider bold face): each
    // character (a surrogate pair as one) at its own cell
    for (int i = 0; i < text.size(); ++i) {
        // Columns count UTF-16 units, so a surrogate pair is drawn as one glyph yet takes up two
        // cells; the step at the loop's end skips its second half.
        const int n = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        p.drawText(QPointF(x + i * m_cellW, baseline), text.mid(i, n));
        i += n - 1;
    }
}

// The folding column: boxes on region starts (minus open, plus closed) and
// guide lines down the regions, with a tick where a region ends.
void ScriptEditor::paintFoldColumn(QPainter& p, int rows)
{
    TScrCustomMemo& m = *m_memo;
    const TColorResolver* r = m_resolver.get();
    const QRect fr = FoldColumnRect();
    const QColor bk = toQColor(m.BkColor, r);
    p.fillRect(fr, bk);
    p.setPen(toQColor(m.CodeFoldingLineColor, r));
    // c is the column's centre line: the box's outline runs from x0 + 2 to x0 + 10, with 6 in the
    // middle.
    const int x0 = fr.left(), c = x0 + 6;
    // Centres the 9 pixel box in the row: a row 17 pixels high leaves 4 above and 4 below.
    const int e = (m_cellH - 9) / 2;
    const int top = visTop(), total = m.RowCount();
    for (int row = 0; row < rows && top + row < total; ++row) {
        int sub = 0;
        const int line = m.LineOfRow(top + row, &sub);
        if (line >= m.LineCount())
            break;
        const TLineProp* prop = m.Lines().GetLineProp(line);
        const int y = row * m_cellH, bottom = y + m_cellH - 1;
        const int rowsOfLine = int(m.RowStarts(line).size());
        // A wrapped line covers several rows. The box belongs on its first row and the end tick on
        // its last.
        const bool first = sub == 0, last = sub + 1 >= rowsOfLine;
        if (m.IsNode(line)) {
            const bool open = m.GetExpandNode(line);
            // Further rows of a wrapped node line carry only the guide, and only if the node's own
            // region is open or an outer region runs past it.
            if (!first) {
                if (open || prop->HasParent)
                    p.drawLine(c, y, c, bottom);
                continue;
            }
            // Joins the box to the outer region's guide coming from above.
            if (prop->HasParent)
                p.drawLine(c, y, c, y + e);
            // Below the box the guide goes on for the node's own open region, or for the outer one
            // when more of its lines follow. A collapsed last child therefore ends the guide at
            // its box.
            if (open || (prop->HasParent && !prop->LastChild()))
                p.drawLine(c, y + e + 9, c, bottom);
            const QRect box(x0 + 2, y + e, 8, 8);
            // the glyph of the node's state, or a box with a minus (a plus
            // when collapsed)
            const QPixmap& glyph = open ? CollapsedGlyph : ExpandGlyph;
            if (!glyph.isNull()) {
                // One pixel is added each way because the box is given as 8 by 8 for drawRect,
                // whose outline covers 9 by 9.
                p.fillRect(box.adjusted(0, 0, 1, 1), bk);
                if (glyph.width() > fr.width() - 2)
                    p.drawPixmap(QRect(x0, y + e, fr.width(), 9), glyph); // stretched into the column
                else
                    p.drawPixmap(QPoint(x0 + 2, y + e), glyph);
                continue;
            }
            p.fillRect(box, bk);
            p.drawRect(box);
            p.drawLine(x0 + 4, y + e + 4, x0 + 8, y + e + 4);
            // The upright stroke turns the minus into a plus.
            if (!open)
                p.drawLine(c, y + e + 2, c, y + e + 6);
        } else if (prop->HasParent) {
            p.drawLine(c, y, c, bottom);
            if (prop->LastChild() && last)
                p.drawLine(c, bottom, x0 + 10, bottom); // the region ends here
        }
    }
}

namespace {
// The painter of a row as a styler sees it when it draws a keyword itself.
class RowCanvas : public TStylerCanvas {
public:
    // Keeps a reference to the painter and a plain pointer to the resolver, so it must not outlive
    // the row being painted.
    RowCanvas(QPainter& p, const QFont& font, int baseline, const TColorResolver* resolver)
        : m_p(p), m_font(font), m_baseline(baseline), m_resolver(resolver) {}
    // The styler chooses x, while the baseline stays fixed for the row. The returned width lets it
    // place the next piece right behind this one.
    int TextOut(int x, const QString& text, TColor color, TFontStyles style) override
    {
        // Font and pen are put back after each piece, so the styler's choices do not leak into the
        // segments paintLine draws afterwards.
        m_p.save();
        m_p.setFont(fontOf(style));
        m_p.setPen(toQColor(color, m_resolver));
        m_p.drawText(QPoint(x, m_baseline), text);
        m_p.restore();
        return TextWidth(text, style);
    }
    // Measures with the same font TextOut draws with; the two must agree or pieces would overlap
    // or drift apart.
    int TextWidth(const QString& text, TFontStyles style) const override
    {
        return QFontMetrics(fontOf(style)).horizontalAdvance(text);
    }

private:
    QPainter& m_p;
    QFont m_font;
    int m_baseline;
    const TColorResolver* m_resolver;
    // The style flags replace the base font's own bold, italic, underline and strikeout instead of
    // adding to them.
    QFont fontOf(TFontStyles style) const
    {
        QFont f = m_font;
        f.setBold(style & fsBold);
        f.setItalic(style & fsItalic);
        f.setUnderline(style & fsUnderline);
        f.setStrikeOut(style & fsStrikeOut);
        return f;
    }
};
} // namespace

// Paints one display row, columns fromCol up to toCol of the line, in layers: row background,
// segment backgrounds, block pair, margin, text, fold box, selection with its text drawn again,
// error marks and the pair's underline. All ranges are in columns of the whole line and are cut to
// the visible part just before they are drawn.
void ScriptEditor::paintLine(QPainter& p, int row, int line, const std::vector<TTextSegment>& segs, int fromCol,
                             int toCol, const QRect& area)
{
    TScrCustomMemo& m = *m_memo;
    const TColorResolver* r = m_resolver.get();
    const int y = row * m_cellH;
    const int left = textLeft();
    // columns of the line from `origin` on are drawn, up to `colEnd`
    const int origin = fromCol + m.LeftCol();
    const int maxCols = VisibleColumns() + 1;
    // The sum is made in 64 bits so that a far scrolled row cannot overflow. With origin 10 and 81
    // columns the row ends at 91, or earlier where the next display row begins.
    const int colEnd = int(std::min<qint64>(toCol, qint64(origin) + maxCols));
    const bool lastRow = toCol == std::numeric_limits<int>::max();
    // cell edges rounded to pixels, so that neighbouring fills meet
    auto xOf = [&](int col) { return left + int(std::lround((col - origin) * m_cellW)); };
    // Takes the width from two rounded edges and not from a rounded width. With cells of 7.6
    // pixels the first spans 0 to 8 and the second 8 to 15, without gap or overlap.
    auto cellsRect = [&](int a, int b, int height) { return QRect(xOf(a), y, xOf(b) - xOf(a), height); };
    // Set for a line painted in one pair of colours; segment backgrounds are then skipped and the
    // segments' own text colours are not used.
    bool special = false;
    QColor lineBk, lineFg;
    if (m.BreakPoint(line)) {
        special = true;
        lineBk = toQColor(m.BreakpointColor, r);
        lineFg = toQColor(m.BreakpointTextColor, r);
    }
    // Tested after the breakpoint, so on a line that is both, the active line's colours win.
    if (m.ActiveLineSettings().ShowActiveLine && m.ActiveLine() == line) {
        special = true;
        lineBk = toQColor(m.ActiveLineSettings().ActiveLineColor, r);
        lineFg = toQColor(m.ActiveLineSettings().ActiveLineTextColor, r);
    }
    const QColor editorBk = toQColor(m.BkColor, r);
    // Follows whatever fill the row gets below, because the text colour is later chosen against
    // it.
    QColor rowBk = editorBk;
    // The area passed in is the whole view, so the fill reaches the right edge and not just the
    // end of the text.
    const QRect rowRect(left, y, area.width() - left, m_cellH);
    if (special) {
        p.fillRect(rowRect, lineBk);
        rowBk = lineBk;
    } else {
        // bands on odd lines; the host may set a line's background
        TColor band = (line % 2 == 1) ? m.BandColor : clNone;
        // The handler starts from the band colour this line would have anyway; clNone at the end
        // leaves the editor's background showing.
        if (OnLineBkColor)
            OnLineBkColor(line, band);
        if (!(band == clNone)) {
            rowBk = toQColor(band, r);
            p.fillRect(rowRect, rowBk);
        }
    }
    // backgrounds
    int col = 0;
    if (!special) {
        for (const TTextSegment& s : segs) {
            const int n = int(s.Text.size());
            // Cuts the segment to the visible columns. One covering 8 to 20 with origin 10 is
            // filled from 10 on, and one wholly outside gives b <= a.
            const int a = std::max(col, origin), b = std::min(col + n, colEnd);
            if (b > a && !(s.BkColor == m.BkColor))
                p.fillRect(cellsRect(a, b, m_cellH), toQColor(s.BkColor, r));
            col += n;
        }
    }
    // the caret's block pair
    if (m.BlockShow) {
        for (auto [bl, bs, bn] : {std::tuple{m.BSSelLine, m.BSSelStart, m.BSSelLen},
                                  std::tuple{m.BESelLine, m.BESelStart, m.BESelLen}}) {
            // The two words of the pair may stand on different lines, so each is checked against
            // this one by itself.
            if (bl != line || bs < 0 || bn <= 0)
                continue;
            const int a = std::max(bs, origin), b = std::min(bs + bn, colEnd);
            if (b > a)
                p.fillRect(cellsRect(a, b, m_cellH), toQColor(m.BlockColor, r));
        }
    }
    // right margin over the backgrounds (counted from the row's start)
    if (const int x = rightMarginX(); x >= 0) {
        // Drawn before the text, so that letters crossing the margin stay whole.
        p.setPen(toQColor(m.RightMarginColor, r));
        p.drawLine(x, y, x, y + m_cellH - 1);
    }
    // text
    col = 0;
    // The painter has the plain editor font here, as PaintContents sets it and each row puts it
    // back. Every style therefore shares one baseline.
    const int ascent = p.fontMetrics().ascent();
    QString shown; // the row's text as drawn (keywords in their styler's letter case)
    for (const TTextSegment& s : segs) {
        const int n = int(s.Text.size());
        // Segments left of the visible part are added too, so that an index into this string
        // equals a column of the line, which the selection relies on.
        shown += s.Text;
        const int a = std::max(col, origin), b = std::min(col + n, colEnd);
        if (b > a && s.CustomDraw) {
            // the styler draws the keyword itself, from where its first column stands
            if (TScrCustomMemoStyler* st = m.SyntaxStyles()) {
                RowCanvas canvas(p, m_font, y + 1 + ascent, r);
                // Can lie left of the text area when the keyword is partly scrolled out; the
                // styler is given the whole word and not a cut piece.
                int x = left + int(std::lround((col - origin) * m_cellW));
                st->DrawKeyword(canvas, s.Text, x);
            }
        } else if (b > a) {
            QFont f = m_font;
            f.setBold(s.Style & fsBold);
            f.setItalic(s.Style & fsItalic);
            f.setUnderline(s.Style & fsUnderline);
            f.setStrikeOut(s.Style & fsStrikeOut);
            p.setFont(f);
            // The background actually behind the letters: the row's, or the segment's own where
            // that was filled above.
            const QColor bg = special || s.BkColor == m.BkColor ? rowBk : toQColor(s.BkColor, r);
            p.setPen(special ? lineFg : ReadableOn(toQColor(s.Color, r), bg));
            // Passes only the visible slice. A segment starting at column 8 with origin 10 drops
            // its first two characters and begins at the left edge.
            drawCells(p, left + (a - origin) * m_cellW, y + 1 + ascent, s.Text.mid(a - col, b - a));
        }
        col += n;
        if (col >= colEnd)
            break;
    }
    p.setFont(m_font);
    // a collapsed region without a caption: a box with three dots after its text
    if (lastRow && m.CodeFoldingEnabled() && m.IsNode(line) && !m.GetExpandNode(line) && !m.HasRegionCaption(line)) {
        // Placed from the line's real length, so the box follows the text when the view is
        // scrolled sideways.
        const int x = xOf(int(m.Line(line).size()));
        const QRect box(x + 5, y, 25, m_cellH - 1);
        p.fillRect(box, editorBk);
        p.setPen(toQColor(m.CodeFoldingLineColor, r));
        p.drawRect(box);
        for (int dx : {9, 17, 25})
            p.fillRect(QRect(x + dx, y + m_cellH - 6, 2, 2), toQColor(m.CodeFoldingLineColor, r));
    }
    // selection
    if (m.HasSelection() && (hasFocus() || !m.HideSelection)) {
        // A negative start means that this line has nothing selected.
        int s = -1, e = -1;
        if (m.SelectionMode() == smBlock) {
            const TMarkRect& b = m.BlockSelection;
            if (line >= b.Top && line <= b.Bottom && b.Right > b.Left) {
                s = b.Left;
                e = b.Right;
            }
        } else {
            int x1 = m.SelStartX, y1 = m.SelStartY, x2 = m.SelEndX, y2 = m.SelEndY;
            if (y2 < y1 || (y1 == y2 && x2 < x1)) {
                std::swap(x1, x2);
                std::swap(y1, y2);
            }
            if (line >= y1 && line <= y2) {
                s = line == y1 ? x1 : 0;
                // The extra column shows that the line break is selected too, and makes an empty
                // line inside the selection visible.
                e = line == y2 ? x2 : int(m.Line(line).size()) + 1;
            }
        }
        const int a = std::max(s, origin), b = std::min(e, colEnd);
        if (s >= 0 && b > a) {
            p.fillRect(cellsRect(a, b, m_cellH), toQColor(m.SelBkColor, r));
            p.setPen(toQColor(m.SelColor, r));
            // The fill has covered the letters, so they are drawn again in the selection colour
            // and the plain font. Where the range goes past the text, mid gives a shorter or empty
            // string and only the fill shows.
            drawCells(p, left + (a - origin) * m_cellW, y + 1 + ascent, shown.mid(a, b - a));
        }
    }
    // error ranges
    if (const TLineProp* prop = m.Lines().GetLineProp(line); prop && prop->HasErrorInfo()) {
        // Starts and lengths are parallel lists; the loop stops at the shorter one.
        for (int i = 0; i < prop->FErrStart.size() && i < prop->FErrLen.size(); ++i) {
            const int a = std::max(prop->FErrStart[i], origin);
            const int b = std::min(prop->FErrStart[i] + prop->FErrLen[i], colEnd);
            if (b > a)
                DrawWavyLine(p, cellsRect(a, b, m_cellH - 2));
        }
    }
    // the caret's block pair underlined in BlockLineColor
    if (m.BlockShow && !(m.BlockLineColor == clNone)) {
        // Comes after the selection's fill, so the underline remains visible on selected text.
        for (auto [bl, bs, bn] : {std::tuple{m.BSSelLine, m.BSSelStart, m.BSSelLen},
                                  std::tuple{m.BESelLine, m.BESelStart, m.BESelLen}}) {
            const int a = std::max(bs, origin), b = std::min(bs + bn, colEnd);
            if (bl == line && bs >= 0 && b > a)
                p.fillRect(QRect(xOf(a), y + m_cellH - 2, xOf(b) - xOf(a), 1), toQColor(m.BlockLineColor, r));
        }
    }
}

void ScriptEditor::paintGutter(QPainter& p, const QRect& area)
{
    TScrCustomMemo& m = *m_memo;
    const TGutterValues& g = m.Gutter;
    const int w = gutterWidth();
    if (w <= 0)
        return;
    const TColorResolver* r = m_resolver.get();
    const QRect gr(0, 0, w, area.height());
    // Without a second colour the gutter is filled flat instead of with a gradient.
    if (g.GutterColorTo == clNone)
        p.fillRect(gr, toQColor(g.GutterColor, r));
    else
        DrawGradient(p, toQColor(g.GutterColor, r), toQColor(g.GutterColorTo, r), 48, gr, true);
    p.setPen(toQColor(m.GutterBorderColor, r));
    p.drawLine(w - 1, 0, w - 1, area.height());
    if (m.Ctl3D) {
        p.setPen(Qt::white); // the 3-D edge beside the border
        p.drawLine(w - 3, 0, w - 3, area.height());
    }
    const int rows = VisibleRows() + 1;
    const int top = visTop();
    const int total = std::max(1, m.RowCount());
    for (int row = 0; row < rows && top + row < total; ++row) {
        int sub = 0;
        const int line = m.LineCount() == 0 ? 0 : m.LineOfRow(top + row, &sub);
        if (sub > 0)
            continue; // marks and numbers stand on a line's first row
        // rows count a collapsed region once: the painter gets the row's
        // visible line index
        const int lineNo = line < m.LineCount() ? m.LineIndexToVisIndex(line) : line;
        const QRect rct(0, row * m_cellH, w, m_cellH);
        // Host handler and built-in drawing both change font, pen and brush; each row starts from
        // the same state.
        p.save();
        if (OnGutterDraw)
            OnGutterDraw(p, lineNo, rct);
        else
            DrawGutterLine(p, lineNo, rct);
        p.restore();
    }
    p.setFont(m_font);
}

// Draws one line's marks from left to right. x is where the next mark goes and moves on after a
// marker, while the number's place comes from numberRightEdge and does not depend on the marks.
void ScriptEditor::DrawGutterLine(QPainter& p, int lineNo, const QRect& rct)
{
    TScrCustomMemo& m = *m_memo;
    const TGutterValues& g = m.Gutter;
    const TColorResolver* r = m_resolver.get();
    // Undoes the conversion made in paintGutter: with folding on, the number passed in counts
    // visible lines only, while marks and states are stored by real line.
    const int line = m.CodeFoldingEnabled() ? m.VisIndexToLineIndex(lineNo) : lineNo;
    const int w = rct.width();
    int x = rct.left();
    const int y = rct.top();
    p.setFont(m_gutterFont);
    const QFontMetrics fm(m_gutterFont);
    const int cw = m_gutterCharW;
    const int numberRight = numberRightEdge(); // right of the marks, left of the change bar
    const TMarkerListValues& ml = m.MarkerListSettings;
    if (m.MarkerAtLine(line)) {
        int image = m.GetMarkerImageIndex(line);
        if (ml.UseDefaultMarkerImageIndex)
            image = ml.DefaultMarkerImageIndex;
        // An index outside the image list draws nothing, yet the marker's 16 pixels are still used
        // up below.
        if (image >= 0 && image < MarkerImageList.size()) {
            QPixmap pm = MarkerImageList[image];
            // The mask is set on a copy, so the picture in the list stays as it was.
            if (ml.ImageTransparentColor != clNone)
                pm.setMask(pm.createMaskFromColor(toQColor(ml.ImageTransparentColor, r)));
            p.drawPixmap(x + 1, y + 2, pm);
        }
        x += 16;
    }
    if (line < m.LineCount() && m.Bookmark(line)) {
        p.drawPixmap(x, y, BookmarkGlyph);
        const int n = m.BookmarkIndex(line);
        // A negative index leaves the glyph without a digit.
        if (n >= 0) {
            QFont f(QStringLiteral("Terminal"));
            // Grows with the display: 8 pixels at a factor of 1 and 11 at 1.5, but never below 6.
            f.setPixelSize(std::max(6, int(std::lround(DPIFactor() * 6)) + 2));
            p.setFont(f);
            p.setPen(Qt::white);
            p.drawText(QRect(x + 3, y + 3, 7, 9), Qt::AlignCenter, QString::number(n));
            p.setFont(m_gutterFont);
        }
    }
    if (g.ShowLineNumbers) {
        const int n = line + g.LineNumberStart;
        const QColor nc = toQColor(g.LineNumberTextColor, r);
        p.setPen(nc);
        // With LineNumberAt 5 the numbers 5, 10 and so on are written out, as is the caret's line;
        // the others get a short dash. The lower bound of 1 prevents a division by zero.
        if (n % std::max(1, LineNumberAt) == 0 || line == m.CurY()) {
            QString s = QString::number(n);
            // Padding comes before the suffix, so DigitCount counts digits alone: 42 with a count
            // of 4 becomes 0042.
            if (g.ShowLeadingZeros)
                s = s.rightJustified(g.DigitCount, QLatin1Char('0'));
            s += g.NumberSuffix;
            // Aligns to the right by counting characters, suffix included. With the edge at 40 and
            // 7 pixels per character, a text of three starts at 19.
            const int tx = rct.left() + numberRight - cw * int(s.size());
            p.drawText(tx, y + fm.ascent(), s);
        } else {
            p.drawLine(rct.right() - 18, y + 4, rct.right() - 16, y + 4);
        }
    }
    // The single row of an empty memo ends here, since everything below asks about an existing
    // line.
    if (line >= m.LineCount())
        return;
    if (m.ShowModified) {
        const TLineModifiedState st = m.LineModifiedInt(line);
        if (st != lmUnmodified)
            p.fillRect(QRect(rct.left() + w - 5, y, 4, m_cellH), toQColor(st == lmModified ? ModifiedColor : ModifiedColorBkg, r));
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    // Drawn before the breakpoint, whose larger circle covers this dot on a line that has both.
    if (m.Executable(line)) {
        p.setPen(toQColor(clNavy, r));
        p.setBrush(toQColor(clBlue, r));
        p.drawEllipse(QRect(x + 5, y + 8, 4, 4));
        p.setPen(toQColor(clAqua, r));
        p.drawLine(x + 6, y + 8, x + 4, y + 10);
    }
    if (m.BreakPoint(line)) {
        p.setPen(Qt::black);
        p.setBrush(toQColor(m.BreakpointColor, r));
        p.drawEllipse(QRect(x + 2, y + 4, 10, 10));
    }
    // The arrow begins right of the breakpoint's circle, at x + 13, with its tip level with the
    // circle's centre, so both can be seen on one line.
    if (line == m.ActiveLine() && m.ActiveLineSettings().ShowActiveLineIndicator) {
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.setBrush(toQColor(m.ActiveLineSettings().ActiveLineColor, r));
        const QPolygon arrow({QPoint(x + 13, y + 7), QPoint(x + 13, y + 11), QPoint(x + 16, y + 11),
                              QPoint(x + 16, y + 14), QPoint(x + 21, y + 9), QPoint(x + 16, y + 4),
                              QPoint(x + 16, y + 7)});
        p.drawPolygon(arrow);
    }
    p.setBrush(Qt::NoBrush);
}
