// Painting: text rows with their segments, selection, special lines, right
// margin, error zigzags, block brackets, the gutter, fold boxes and carets.
#include "editor/view/painters.h"
#include "editor/view/scripteditor.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <cmath>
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

void ScriptEditor::PaintContents(QPainter& p, const QRect& area)
{
    TScrCustomMemo& m = *m_memo;
    const TColorResolver* r = m_resolver.get();
    const QRect all(0, 0, viewport()->width(), viewport()->height());
    p.fillRect(all, toQColor(m.BkColor, r));
    p.setFont(m_font);
    const int rows = VisibleRows() + 1;
    const int total = m.VisibleRowCount();
    for (int row = 0; row < rows; ++row) {
        if (visTop() + row >= total)
            break;
        const int line = m.VisIndexToLineIndex(visTop() + row);
        if (line >= m.LineCount())
            break;
        if (row * m_cellH > area.bottom())
            break;
        paintLine(p, row, line, all);
    }
    // block brackets: a line from each start word down to its end
    if (m.BlockBrackets()) {
        for (const auto& b : m.VisibleBlockBrackets()) {
            const int x = textLeft() + (b.Indent - 1 - m.LeftCol()) * m_cellW + m_cellW / 2;
            if (x < textLeft())
                continue;
            const int y0 = (rowOfLine(b.StartLine) + 1) * m_cellH;
            const int y1 = rowOfLine(b.EndLine) * m_cellH;
            if (y1 > y0) {
                p.setPen(QPen(toQColor(b.Color, r), 1, Qt::DotLine));
                p.drawLine(x, std::max(0, y0), x, std::min(all.height(), y1));
            }
        }
    }
    if (m.CodeFoldingEnabled()) {
        const QRect fr = FoldColumnRect();
        p.fillRect(fr, toQColor(m.BkColor, r));
        const QColor lc = toQColor(m.CodeFoldingLineColor, r);
        for (int row = 0; row < rows && visTop() + row < total; ++row) {
            const int line = m.VisIndexToLineIndex(visTop() + row);
            if (line >= m.LineCount() || !m.IsNode(line))
                continue;
            const int cx = fr.left() + fr.width() / 2, cy = row * m_cellH + m_cellH / 2;
            const QRect box(cx - 4, cy - 4, 8, 8);
            p.setPen(lc);
            p.fillRect(box, toQColor(m.BkColor, r));
            p.drawRect(box);
            p.drawLine(cx - 2, cy, cx + 2, cy);
            if (!m.GetExpandNode(line))
                p.drawLine(cx, cy - 2, cx, cy + 2);
            else
                p.drawLine(cx, cy + 5, cx, row * m_cellH + m_cellH);
        }
    }
    paintGutter(p, all);
    // caret
    if (hasFocus() && m_caretOn && !m.HiddenCaret) {
        const int row = rowOfLine(m.CurY());
        const int col = m.CurX() - m.LeftCol();
        if (row >= 0 && row < rows && col >= 0) {
            const QPoint pt = CellToPoint(col, row);
            p.fillRect(QRect(pt.x(), pt.y() + 1, 2, m_cellH - 2), toQColor(m.Font.Color, r));
        }
    }
    if (DragCaret && m_dragPos.y() >= 0) {
        const QPoint pt = CellToPoint(m_dragPos.x() - m.LeftCol(), rowOfLine(m_dragPos.y()));
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.fillRect(QRect(pt.x(), pt.y(), 2, m_cellH), Qt::white);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
}

void ScriptEditor::paintLine(QPainter& p, int row, int line, const QRect& area)
{
    TScrCustomMemo& m = *m_memo;
    const TColorResolver* r = m_resolver.get();
    const int y = row * m_cellH;
    const int left = textLeft();
    const int leftCol = m.LeftCol();
    bool special = false;
    QColor lineBk, lineFg;
    if (m.BreakPoint(line)) {
        special = true;
        lineBk = toQColor(m.BreakpointColor, r);
        lineFg = toQColor(m.BreakpointTextColor, r);
    }
    if (m.ActiveLineSettings().ShowActiveLine && m.ActiveLine() == line) {
        special = true;
        lineBk = toQColor(m.ActiveLineSettings().ActiveLineColor, r);
        lineFg = toQColor(m.ActiveLineSettings().ActiveLineTextColor, r);
    }
    const QRect rowRect(left, y, area.width() - left, m_cellH);
    if (special) {
        p.fillRect(rowRect, lineBk);
    } else {
        // bands on odd lines; the host may set a line's background
        TColor band = (line % 2 == 1) ? m.BandColor : clNone;
        if (OnLineBkColor)
            OnLineBkColor(line, band);
        if (!(band == clNone))
            p.fillRect(rowRect, toQColor(band, r));
    }
    const std::vector<TTextSegment> segs = m.LineTextSegments(line);
    const int maxCols = VisibleColumns() + 1;
    // backgrounds
    int col = 0;
    if (!special) {
        for (const TTextSegment& s : segs) {
            const int n = int(s.Text.size());
            const int a = std::max(col, leftCol), b = std::min(col + n, leftCol + maxCols);
            if (b > a && !(s.BkColor == m.BkColor))
                p.fillRect(QRect(left + (a - leftCol) * m_cellW, y, (b - a) * m_cellW, m_cellH), toQColor(s.BkColor, r));
            col += n;
        }
    }
    // the caret's block pair
    if (m.BlockShow) {
        for (auto [bl, bs, bn] : {std::tuple{m.BSSelLine, m.BSSelStart, m.BSSelLen},
                                  std::tuple{m.BESelLine, m.BESelStart, m.BESelLen}}) {
            if (bl != line || bs < 0 || bn <= 0)
                continue;
            const int a = std::max(bs, leftCol), b = std::min(bs + bn, leftCol + maxCols);
            if (b > a)
                p.fillRect(QRect(left + (a - leftCol) * m_cellW, y, (b - a) * m_cellW, m_cellH), toQColor(m.BlockColor, r));
        }
    }
    // right margin over the backgrounds
    if (m.ShowRightMargin && m.RightMargin > leftCol) {
        const int x = left + (m.RightMargin - leftCol) * m_cellW;
        p.setPen(toQColor(m.RightMarginColor, r));
        p.drawLine(x, y, x, y + m_cellH - 1);
    }
    // text
    col = 0;
    const int ascent = p.fontMetrics().ascent();
    for (const TTextSegment& s : segs) {
        const int n = int(s.Text.size());
        const int a = std::max(col, leftCol), b = std::min(col + n, leftCol + maxCols);
        if (b > a) {
            QFont f = m_font;
            f.setBold(s.Style & fsBold);
            f.setItalic(s.Style & fsItalic);
            f.setUnderline(s.Style & fsUnderline);
            f.setStrikeOut(s.Style & fsStrikeOut);
            p.setFont(f);
            p.setPen(special ? lineFg : toQColor(s.Color, r));
            p.drawText(left + (a - leftCol) * m_cellW, y + 1 + ascent, s.Text.mid(a - col, b - a));
        }
        col += n;
        if (col >= leftCol + maxCols)
            break;
    }
    p.setFont(m_font);
    // selection
    if (m.HasSelection() && (hasFocus() || !m.HideSelection)) {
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
                e = line == y2 ? x2 : int(m.Line(line).size()) + 1;
            }
        }
        const int a = std::max(s, leftCol), b = std::min(e, leftCol + maxCols);
        if (s >= 0 && b > a) {
            const QRect sr(left + (a - leftCol) * m_cellW, y, (b - a) * m_cellW, m_cellH);
            p.fillRect(sr, toQColor(m.SelBkColor, r));
            p.setPen(toQColor(m.SelColor, r));
            p.drawText(sr.left(), y + 1 + ascent, m.Line(line).mid(a, b - a));
        }
    }
    // error ranges
    if (const TLineProp* prop = m.Lines().GetLineProp(line); prop && prop->HasErrorInfo()) {
        for (int i = 0; i < prop->FErrStart.size() && i < prop->FErrLen.size(); ++i) {
            const int a = std::max(prop->FErrStart[i], leftCol);
            const int b = prop->FErrStart[i] + prop->FErrLen[i];
            if (b > a)
                DrawWavyLine(p, QRect(left + (a - leftCol) * m_cellW, y, (b - a) * m_cellW, m_cellH - 2));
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
    if (g.GutterColorTo == clNone)
        p.fillRect(gr, toQColor(g.GutterColor, r));
    else
        DrawGradient(p, toQColor(g.GutterColor, r), toQColor(g.GutterColorTo, r), 48, gr, true);
    p.setPen(toQColor(m.GutterBorderColor, r));
    p.drawLine(w - 1, 0, w - 1, area.height());
    p.setFont(m_gutterFont);
    const QFontMetrics fm(m_gutterFont);
    const int cw = fm.horizontalAdvance(QLatin1Char('W'));
    const int rows = VisibleRows() + 1;
    const int total = std::max(1, m.VisibleRowCount());
    for (int row = 0; row < rows && visTop() + row < total; ++row) {
        const int line = m.LineCount() == 0 ? 0 : m.VisIndexToLineIndex(visTop() + row);
        int x = 0;
        const int y = row * m_cellH;
        const QRect rct(0, y, w, m_cellH);
        if (m.MarkerAtLine(line))
            x += 16;
        if (line < m.LineCount() && m.Bookmark(line)) {
            static const QPixmap glyph(QStringLiteral(":/editor/bookmark.xpm"));
            p.drawPixmap(x, y, glyph);
            const int n = m.BookmarkIndex(line);
            if (n >= 0) {
                QFont f(QStringLiteral("Terminal"));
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
            if (n % std::max(1, LineNumberAt) == 0 || line == m.CurY()) {
                int digits = 0;
                QString s = QString::number(n);
                if (g.ShowLeadingZeros)
                    s = s.rightJustified(g.DigitCount, QLatin1Char('0'));
                (void)digits;
                int tx = g.GutterWidth - g.GutterMargin;
                if (s.size() < 4)
                    tx += (4 - int(s.size())) * cw;
                if (g.GutterWidth < cw * int(s.size()) + tx)
                    tx = g.GutterWidth - cw * int(s.size()) - 2;
                p.setPen(nc);
                p.drawText(tx, y + fm.ascent(), s + g.NumberSuffix);
            } else {
                p.setPen(nc);
                p.drawLine(rct.right() - 18, y + 4, rct.right() - 16, y + 4);
            }
        }
        if (line >= m.LineCount())
            continue;
        if (m.ShowModified) {
            const TLineModifiedState st = m.LineModifiedInt(line);
            if (st != lmUnmodified)
                p.fillRect(QRect(w - 5, y, 4, m_cellH), toQColor(st == lmModified ? ModifiedColor : ModifiedColorBkg, r));
        }
        p.setRenderHint(QPainter::Antialiasing, false);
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
    p.setFont(m_font);
}
