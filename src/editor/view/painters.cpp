/*
 * Converts model colours to Qt colours, reads system colours from a palette, paints zigzag
 * underlines and banded gradients, and picks text colours that can be read on dark grounds. The
 * functions keep no state between calls. ReadableOn tests its candidates with ContrastRatio, which
 * compares the luminance of the two colours.
 */
#include "editor/view/painters.h"

#include <QPainter>
#include <QPalette>
#include <cmath>

namespace editor {

QColor toQColor(TColor c, const TColorResolver* resolver)
{
    const TColor rgb = ColorToRGB(c, resolver);
    return QColor(rgb.red(), rgb.green(), rgb.blue());
}

TColor PaletteSystemColor(const QPalette& p, int index)
{
    QPalette::ColorRole role = QPalette::Window;
    switch (index) {
    case 5: role = QPalette::Base; break;
    case 8: case 7: role = QPalette::Text; break;
    case 13: case 29: role = QPalette::Highlight; break;
    case 14: role = QPalette::HighlightedText; break;
    case 15: case 4: case 30: role = QPalette::Button; break;
    case 18: role = QPalette::ButtonText; break;
    case 16: role = QPalette::Dark; break;
    case 20: role = QPalette::Light; break;
    case 21: role = QPalette::Shadow; break;
    case 22: role = QPalette::Midlight; break;
    case 23: role = QPalette::ToolTipText; break;
    case 24: role = QPalette::ToolTipBase; break;
    case 26: role = QPalette::Link; break;
    case 17: {
        // This case needs the disabled colour group, which a role alone cannot express, so it
        // returns directly.
        const QColor c = p.color(QPalette::Disabled, QPalette::Text);
        return TColor::fromRgb(c.red(), c.green(), c.blue());
    }
    default: break;
    }
    const QColor c = p.color(role);
    return TColor::fromRgb(c.red(), c.green(), c.blue());
}

void DrawWavyLine(QPainter& p, const QRect& r)
{
    const int bottom = r.top() + r.height();
    const int right = r.left() + r.width();
    // An even start and a phase taken from x modulo 4 tie the zigzag to absolute position: left 7
    // starts at 6, an upper point, and reaches 8 on a lower one, just where a piece starting at 8
    // begins.
    int x = r.left() - (r.left() % 2);
    bool up = (x % 4) != 0;
    QPoint last(x, up ? bottom - 1 : bottom + 1);
    p.save();
    p.setPen(QPen(QColor(255, 0, 0), 1));
    p.setRenderHint(QPainter::Antialiasing, false);
    while (x < right) {
        x += 2;
        up = !up;
        const QPoint next(x, up ? bottom - 1 : bottom + 1);
        p.drawLine(last, next);
        last = next;
    }
    p.restore();
}

void DrawGradient(QPainter& p, QColor from, QColor to, int steps, const QRect& r, bool horizontal)
{
    if (steps <= 0)
        steps = 1;
    const double extent = horizontal ? r.width() : r.height();
    const double band = extent / steps;
    const int farEdge = horizontal ? r.left() + r.width() : r.top() + r.height();
    for (int h = 0; h < steps; ++h) {
        // h stops at steps - 1, so the last band falls short of the end colour: 0 to 100 in 4
        // steps gives 0, 25, 50 and 75.
        auto mix = [&](int a, int b) { return a + int(std::lround(double(b - a) * h / steps)); };
        const QColor c(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()));
        const int start = (horizontal ? r.left() : r.top()) + int(std::lround(h * band));
        // The extra pixel keeps rounded starts from leaving gaps, and the next band paints over
        // any overlap. Ten pixels in 4 steps run 0-3, 3-6, 5-8 and 8-10, the last cut at the far
        // edge.
        const int end = std::min(start + int(band) + 1, farEdge);
        if (end <= start)
            continue;
        if (horizontal)
            p.fillRect(QRect(start, r.top(), end - start, r.height()), c);
        else
            p.fillRect(QRect(r.left(), start, r.width(), end - start), c);
    }
}

} // namespace editor

namespace editor {

namespace {
double luminance(const QColor& c)
{
    auto ch = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * ch(c.red()) + 0.7152 * ch(c.green()) + 0.0722 * ch(c.blue());
}
} // namespace

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& fg, const QColor& bg)
{
    // Lightness alone misses some bright grounds: 250, 250, 0 has lightness 125 but luminance
    // about 0.89. Below 0.18, white reaches more than 1.05 / 0.23, about 4.57, so the loop finds a
    // colour by its tenth step.
    if (bg.lightness() >= 128 || luminance(bg) >= 0.18 || ContrastRatio(fg, bg) >= 4.5)
        return fg; // a light ground: the colours as they are set
    // mix towards white in steps until the text stands out
    for (int step = 1; step <= 10; ++step) {
        const double t = step / 10.0;
        const QColor c(int(fg.red() + (255 - fg.red()) * t), int(fg.green() + (255 - fg.green()) * t),
                       int(fg.blue() + (255 - fg.blue()) * t));
        if (ContrastRatio(c, bg) >= 4.5)
            return c;
    }
    return QColor(Qt::white);
}

} // namespace editor
