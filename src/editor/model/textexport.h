#pragma once
// HTML and RTF renderings of the editor's text: the per-segment writers
// (HTML text, calls on the RTF engine), the framed HTML document, the HTML
// clipboard fragment with its offset header, and the RTF document. Lines
// come as segments from a TSegmentSource.
#include "editor/model/segments.h"
#include "editor/model/styler.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;

namespace editor {

class TRTFEngine;

// What the exports read of the editor.
struct TExportStyle {
    TFontSpec Font;                  // the editor font
    TColor BkColor = clWindow;       // text background
    TColor Color = clWindow;         // the control's colour (RTF highlight fallback)
    TCharStyle UrlStyle{clBlue, clNone, fsUnderline};
    const TColorResolver* Resolver = nullptr;
};

// "#RRGGBB" of a colour; system colours are resolved first.
QString ColorToHTMLHex(TColor color, const TColorResolver* resolver);
// Text made safe for HTML text and attribute values.
QString HtmlEscape(const QString& text);

// Writes segments as HTML into the last entry of Html, keeping the FONT tag
// open across segments of equal colours and across line ends.
class THtmlSegmentSink : public TSegmentSink {
public:
    THtmlSegmentSink(QStringList& html, const TColorResolver* resolver) : FHtml(html), FResolver(resolver) {}
    void BeginLine() override { FHtml.append(QString()); }
    void AddSegment(const TTextSegment& segment) override;
    // The FONT tag left open.
    const QString& Htmlfont() const { return FHtmlfont; }

private:
    QStringList& FHtml;
    const TColorResolver* FResolver;
    QString FHtmlfont;
};

// Writes segments as calls on an RTF engine; each line ends with AddNewLine.
class TRtfSegmentSink : public TSegmentSink {
public:
    TRtfSegmentSink(TRTFEngine& engine, const TExportStyle& style) : FEngine(engine), FStyle(style) {}
    void AddSegment(const TTextSegment& segment) override;
    void EndLine() override;

private:
    TRTFEngine& FEngine;
    const TExportStyle& FStyle;
};

// The HTML document of lines fromLine..toLine (all lines when fromLine is
// -1; the two are swapped when fromLine is the larger), one entry a line.
// noFrame leaves out HTML, HEAD and BODY.
QStringList BuildHTML(TSegmentSource& source, const TExportStyle& style, bool fixedFonts,
                      int fromLine, int toLine, bool noFrame);
// Renders the lines into the engine after the editor font, size and colour.
void BuildRTF(TRTFEngine& engine, TSegmentSource& source, const TExportStyle& style,
              int fromLine, int toLine);

// The whole text as an HTML document in UTF-8, lines ended by CR LF;
// false when writing failed.
bool SaveToHTML(TSegmentSource& source, const TExportStyle& style, const QString& fileName,
                bool fixedFonts);
bool SaveToHTMLStream(TSegmentSource& source, const TExportStyle& style, QIODevice* stream,
                      bool fixedFonts);
// The whole text as an RTF document; false when saving failed.
bool SaveToRTF(TSegmentSource& source, const TExportStyle& style, const QString& fileName,
               bool fixedFonts);
// Writes from position 0 and leaves the position at 0.
bool SaveToRTFStream(TSegmentSource& source, const TExportStyle& style, QIODevice* stream,
                     bool fixedFonts);

// What the HTML copy hands the clipboard: the "HTML Format" bytes (UTF-8,
// offset header and fragment markers) and the plain document text.
struct THtmlClipboard {
    QByteArray Html;
    QString Text;
};
// Wraps a document (the lines of BuildHTML) for the clipboard.
THtmlClipboard HTMLClipboardData(const QStringList& html);

} // namespace editor
