/*
 * Splits a page into a title line, text lines and a footer line, and turns line and page counts
 * into ranges. LayoutPage comes first: the TPageLayout methods divide and multiply by the
 * LinesPerPage, FirstLineTop and LineHeight it sets. The free functions clamp the page range to
 * print and build the footer and line number texts.
 */
#include "editor/model/printlayout.h"

#include <algorithm>

namespace editor {

QString TPrintOptions::EffectiveJobName() const
{
    return JobName.isEmpty() ? QStringLiteral("ScrMemo print job") : JobName;
}

TPageLayout LayoutPage(const TPrintOptions& options, int pageWidth, int pageHeight, int textHeight)
{
    TPageLayout l;
    l.Page = {options.MarginLeft, options.MarginTop, pageWidth - options.MarginRight,
              pageHeight - options.MarginBottom};
    l.LineHeight = std::max(1, textHeight + 3);
    // Title and footer each take one line height off the text area. With top 10, bottom 90 and
    // LineHeight 15, both leave 25 to 75, which holds 50 / 15 = 3 lines.
    int top = l.Page.Top, bottom = l.Page.Bottom;
    if (!options.Title.isEmpty()) {
        l.TitleRect = {l.Page.Left, top, l.Page.Right, top + l.LineHeight};
        top += l.LineHeight;
    }
    if (options.PageNr) {
        l.FooterRect = {l.Page.Left, bottom - l.LineHeight, l.Page.Right, bottom};
        bottom -= l.LineHeight;
    }
    l.FirstLineTop = top;
    // A page too small for one line still shows one, so every line is
    // printed and the page count stays finite.
    l.LinesPerPage = std::max(1, (bottom - top) / l.LineHeight);
    return l;
}

int TPageLayout::NumberOfPages(int lineCount) const
{
    // Rounds up: 10 lines at 4 a page give 9 / 4 + 1 = 3 pages.
    return (lineCount - 1) / LinesPerPage + 1;
}

bool TPageLayout::PageLines(int pageNr, int lineCount, int& first, int& last) const
{
    first = (pageNr - 1) * LinesPerPage;
    last = std::min(pageNr * LinesPerPage - 1, lineCount - 1);
    return pageNr >= 1 && first < lineCount;
}

TPageRect TPageLayout::LineRect(int indexOnPage) const
{
    const int top = FirstLineTop + indexOnPage * LineHeight;
    return {Page.Left, top, Page.Right, top + LineHeight};
}

QString PageFooterText(const TPrintOptions& options, int pageNr)
{
    return options.PagePrefix + u' ' + QString::number(pageNr);
}

bool PrintPageRange(int fromPage, int toPage, int pageCount, int& first, int& last)
{
    if (fromPage <= 0 || toPage <= 0 || toPage < fromPage)
        return false;
    // Pages past the end become the last page: 2 to 9 of 3 pages gives 2 to 3. With no pages,
    // first is 0 and the result false.
    first = std::min(fromPage, pageCount);
    last = std::min(toPage, pageCount);
    return first >= 1 && first <= last;
}

QString PrintLineNumberText(int lineIndex, int lineCount, int lineNumberStart, int digitCount,
                            bool showLeadingZeros, const QString& suffix, int& padding)
{
    QString number = QString::number(lineIndex + lineNumberStart);
    if (showLeadingZeros && number.size() < digitCount)
        number = number.rightJustified(digitCount, u'0');
    number += suffix;
    const int widest = int(QString::number(lineCount).size() + suffix.size());
    padding = std::max(0, widest - int(number.size()));
    return number;
}

} // namespace editor
