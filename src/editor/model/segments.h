#pragma once
// Segments: the runs of one line in the colours they are drawn in, as the
// line renderer hands them to its sinks (HTML text, the RTF engine, styled
// parts). The renderer has already applied the colour rules: highlight,
// comment, string, number, keyword, symbol and URL styles, with clNone
// backgrounds replaced by the control's BkColor.
#include "editor/model/colors.h"

#include <QString>

namespace editor {

struct TTextSegment {
    QString Text;
    TColor Color = clBlack;    // font colour
    TColor BkColor = clWhite;  // background
    TFontStyles Style = 0;
    bool URL = false;          // the text is a link (target and text alike)
    bool CustomDraw = false;   // a keyword the styler draws itself (DrawKeyword)
};

// Receives the segments of consecutive lines.
class TSegmentSink {
public:
    virtual ~TSegmentSink() = default;
    virtual void BeginLine() {}
    virtual void AddSegment(const TTextSegment& segment) = 0;
    virtual void EndLine() {}
};

// What the exports need of the editor: its whole (unwrapped) lines as
// segments.
class TSegmentSource {
public:
    virtual ~TSegmentSource() = default;
    virtual int LineCount() const = 0;
    // Renders the lines from..to (0-based, inclusive, from <= to) into sink:
    // per line BeginLine, its segments in order, EndLine. The lexical state
    // starts as the initial (empty) state at 'from' and is carried from line
    // to line.
    virtual void RenderLines(int from, int to, TSegmentSink& sink) = 0;
};

} // namespace editor
