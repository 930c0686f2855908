#pragma once
// Small painters and geometry helpers shared by the editor's drawing code.
#include "editor/model/colors.h"

#include <QColor>
#include <QPoint>
#include <QRect>

class QPainter;
class QPalette;

namespace editor {

// The plain colour of c as a QColor (system colours through the resolver).
QColor toQColor(TColor c, const TColorResolver* resolver);
// The system colour of that index as the palette shows it.
TColor PaletteSystemColor(const QPalette& palette, int index);

// The red zigzag under an error range: period 4 pixels, phase fixed by x so
// that pieces drawn separately join up.
void DrawWavyLine(QPainter& p, const QRect& r);
// Bands from one colour to another; steps 0 counts as 1.
void DrawGradient(QPainter& p, QColor from, QColor to, int steps, const QRect& r, bool horizontal);
// Scale factor of a logical DPI against 96; never 0 (an unknown DPI gives 1).
inline double DPIScale(double logicalDpi)
{
    return logicalDpi > 0 ? logicalDpi / 96.0 : 1.0;
}

// Contrast ratio of two colours by their relative luminance (1 to 21).
double ContrastRatio(const QColor& a, const QColor& b);
// A text colour that stays readable on a dark background: on a light one fg
// as it is; on a dark one fg lightened until it stands out (ratio 4.5).
QColor ReadableOn(const QColor& fg, const QColor& bg);

// Both edges belong to the rectangle.
inline bool PointInRect(QPoint pt, const QRect& r)
{
    return pt.x() >= r.left() && pt.x() <= r.left() + r.width() && pt.y() >= r.top() && pt.y() <= r.top() + r.height();
}

} // namespace editor
