#pragma once
// Page arithmetic of printing: where the title, the lines and the page
// number go on a page, how many lines a page holds (at least one) and how
// many pages a text needs. Drawing is the view's.
#include <QString>

namespace editor {

struct TPrintOptions {
    QString JobName;           // empty: "ScrMemo print job"
    QString Title;             // empty: no title line
    bool PageNr = false;
    bool PrintLineNumbers = false;
    int MarginLeft = 0;
    int MarginRight = 0;
    int MarginTop = 0;
    int MarginBottom = 0;
    QString PagePrefix;

    void Assign(const TPrintOptions& source) { *this = source; }
    QString EffectiveJobName() const;
};

struct TPageRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    friend bool operator==(const TPageRect&, const TPageRect&) = default;
};

struct TPageLayout {
    TPageRect Page;            // the page less its margins
    TPageRect TitleRect;       // empty when there is no title
    TPageRect FooterRect;      // empty without page numbers
    int LineHeight = 1;
    int FirstLineTop = 0;
    int LinesPerPage = 1;      // never below 1

    int NumberOfPages(int lineCount) const;
    // The 0-based lines shown on page pageNr (1-based), cut at the text's
    // end; false when the page shows no line.
    bool PageLines(int pageNr, int lineCount, int& first, int& last) const;
    // The rectangle of the n-th line on a page (0-based).
    TPageRect LineRect(int indexOnPage) const;
};

// textHeight is the canvas's height of "W_" in the editor font.
TPageLayout LayoutPage(const TPrintOptions& options, int pageWidth, int pageHeight, int textHeight);
// The footer text of a page: prefix, a blank and the number.
QString PageFooterText(const TPrintOptions& options, int pageNr);
// The pages PrintPages(fromPage, toPage) prints; false when it prints none.
bool PrintPageRange(int fromPage, int toPage, int pageCount, int& first, int& last);

// A printed line number: lineIndex + start, zero-padded to digitCount with
// leading zeros on, and the suffix; padding is how many character widths
// it is moved right to align with the widest number of the text.
QString PrintLineNumberText(int lineIndex, int lineCount, int lineNumberStart, int digitCount,
                            bool showLeadingZeros, const QString& suffix, int& padding);

} // namespace editor
