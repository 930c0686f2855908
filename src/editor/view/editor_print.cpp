// Printing: pages laid out by the model's page arithmetic, drawn by the
// print sink on any painter.
#include "editor/model/printlayout.h"
#include "editor/view/painters.h"
#include "editor/view/scripteditor.h"

#include <QPainter>
#include <QPrinter>

#include <cmath>

using namespace editor;

namespace {
QRect toRect(const TPageRect& r)
{
    // TPageRect ends one past its last pixel, while this QRect constructor includes both corners,
    // so Left 10 and Right 110 become pixels 10 to 109, a width of 100.
    return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
}

QSize pageSize(QPrinter& printer)
{
    const QRect r = printer.pageLayout().paintRectPixels(printer.resolution());
    return r.size();
}

int textHeightOn(const QFont& f, QPaintDevice* device)
{
    return QFontMetrics(f, device).boundingRect(QStringLiteral("W_")).height();
}

// Centred in the rectangle; a text wider than it, blanks counted, starts
// at its left edge, so its beginning stays on the page (the painter's own
// centring leaves a text whose overflow is blanks off the page).
void drawCentred(QPainter& p, const QRect& r, const QString& text)
{
    const bool wider = QFontMetricsF(p.font(), p.device()).horizontalAdvance(text) > r.width();
    p.drawText(r, (wider ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter, text);
}
} // namespace

void ScriptEditor::PrintSink(QPainter& p, int pageWidth, int pageHeight, int pageNr, int first, int last)
{
    printPage(*m_memo, p, pageWidth, pageHeight, pageNr, first, last);
}

void ScriptEditor::printPage(TScrCustomMemo& m, QPainter& p, int pageWidth, int pageHeight, int pageNr, int first,
                             int last)
{
    const TPrintOptions& o = m.PrintOptions;
    p.save();
    p.setFont(m_font);
    // The layout is worked out again from the same options, size, font and device as in the
    // callers, so the line range they chose fits these rectangles.
    const TPageLayout l = LayoutPage(o, pageWidth, pageHeight, textHeightOn(m_font, p.device()));
    const QFontMetrics fm(m_font, p.device());
    if (!o.Title.isEmpty()) {
        p.setPen(Qt::black);
        drawCentred(p, toRect(l.TitleRect), o.Title);
    }
    // the font's real advance on this device: runs drawn one after another meet
    const qreal cw = QFontMetricsF(m_font, p.device()).horizontalAdvance(QLatin1Char('W'));
    // Decimal digits of the line count plus the starting number: 1200 lines from 1 give 1201, then
    // 120, 12 and 1, so 4. Taken over the whole memo, it keeps the text column the same from page
    // to page.
    int digits = 1;
    for (int n = m.LineCount() + m.Gutter.LineNumberStart; n >= 10; n /= 10)
        ++digits;
    // The range 0 to -1 draws no lines. An empty memo is paged as one line, so the LineCount test
    // is what keeps the loop from reading a line that is not there.
    for (int line = first; line <= last && line < m.LineCount(); ++line) {
        const QRect lr = toRect(l.LineRect(line - first));
        p.setClipRect(lr); // a long line is cut at the right margin
        qreal x = lr.left();
        const int baseline = lr.top() + fm.ascent();
        if (o.PrintLineNumbers) {
            int padding = 0;
            const QString num = PrintLineNumberText(line, m.LineCount(), m.Gutter.LineNumberStart, m.Gutter.DigitCount,
                                                    m.Gutter.ShowLeadingZeros, m.Gutter.NumberSuffix, padding);
            p.setPen(Qt::black);
            p.drawText(QPointF(x + padding * cw, baseline), num);
            x += (digits + 2) * cw;
        }
        for (const TTextSegment& s : m.LineTextSegments(line)) {
            QFont f = m_font;
            f.setBold(s.Style & fsBold);
            f.setItalic(s.Style & fsItalic);
            f.setUnderline(s.Style & fsUnderline);
            p.setFont(f);
            // Width is counted in UTF-16 units, so a surrogate pair takes two cells.
            const qreal w = s.Text.size() * cw;
            if (!(s.BkColor == m.BkColor)) {
                // Both edges are rounded from the running position, not from the width, so
                // neighbouring runs share an edge: with cw 7.4, three characters from 0 end at
                // 22.2, and the fill stops at 22, where the next one starts.
                const int a = int(std::lround(x)), b = int(std::lround(x + w));
                p.fillRect(QRect(a, lr.top(), b - a, lr.height()), toQColor(s.BkColor, m_resolver.get()));
            }
            p.setPen(toQColor(s.Color, m_resolver.get()));
            p.drawText(QPointF(x, baseline), s.Text);
            x += w;
        }
        // Drops the last segment's bold, italic or underline, which would otherwise carry over to
        // the next line number and the footer.
        p.setFont(m_font);
    }
    // The clip is still the last line's rectangle and would cut away the footer.
    p.setClipping(false);
    if (o.PageNr) {
        p.setPen(Qt::black);
        drawCentred(p, toRect(l.FooterRect), PageFooterText(o, pageNr));
    }
    p.restore();
}

int ScriptEditor::PrintPageCount(QPrinter& printer)
{
    const QSize s = pageSize(printer);
    return NumberOfPages(&printer, s.width(), s.height());
}

int ScriptEditor::NumberOfPages(QPaintDevice* device, int pageWidth, int pageHeight)
{
    const TPageLayout l = LayoutPage(m_memo->PrintOptions, pageWidth, pageHeight, textHeightOn(m_font, device));
    return l.NumberOfPages(std::max(1, m_memo->LineCount()));
}

void ScriptEditor::PrintToCanvas(QPainter& p, int pageWidth, int pageHeight, int pageNr)
{
    const TPageLayout l = LayoutPage(m_memo->PrintOptions, pageWidth, pageHeight, textHeightOn(m_font, p.device()));
    int first = 0, last = -1;
    if (!l.PageLines(pageNr, std::max(1, m_memo->LineCount()), first, last))
        first = 0, last = -1; // a page past the text: its title and number only
    PrintSink(p, pageWidth, pageHeight, pageNr, first, last);
}

bool ScriptEditor::PrintPages(QPrinter& printer, int fromPage, int toPage)
{
    return printMemo(*m_memo, printer, fromPage, toPage);
}

bool ScriptEditor::printMemo(TScrCustomMemo& m, QPrinter& printer, int fromPage, int toPage)
{
    const QSize s = pageSize(printer);
    const TPageLayout l = LayoutPage(m.PrintOptions, s.width(), s.height(), textHeightOn(m_font, &printer));
    const int lines = std::max(1, m.LineCount());
    int first = 0, last = 0;
    // an empty or reversed range starts no job
    if (!PrintPageRange(fromPage, toPage, l.NumberOfPages(lines), first, last))
        return false;
    // The name has to be set before begin, because QPrinter refuses the change once it is active.
    printer.setDocName(m.PrintOptions.EffectiveJobName());
    QPainter p;
    if (!p.begin(&printer))
        return false;
    for (int page = first; page <= last; ++page) {
        // begin has already opened the first page, so a new one is started only between pages.
        if (page > first)
            printer.newPage();
        int a = 0, b = -1;
        l.PageLines(page, lines, a, b);
        printPage(m, p, s.width(), s.height(), page, a, b);
    }
    p.end();
    return true;
}

bool ScriptEditor::Print(QPrinter& printer)
{
    return PrintPages(printer, 1, PrintPageCount(printer));
}

bool ScriptEditor::PrintSelection(QPrinter& printer)
{
    TScrCustomMemo& m = *m_memo;
    if (!m.HasSelection())
        return false;
    // The selection goes into a temporary memo, which supplies the lines and print options, while
    // the font and colour resolver still come from this editor.
    TScrCustomMemo selected;
    m.SelectionPrintCopy(selected);
    // The upper page is just a large bound; PrintPageRange is relied on to cut it to the pages the
    // copy really has.
    return printMemo(selected, printer, 1, 1 << 30);
}
