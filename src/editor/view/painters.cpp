#include "editor/view/painters.h"

#include <QPainter>
#include <cmath>

namespace editor {

QColor toQColor(TColor c, const TColorResolver* resolver)
{
    const TColor rgb = ColorToRGB(c, resolver);
    return QColor(rgb.red(), rgb.green(), rgb.blue());
}

void DrawWavyLine(QPainter& p, const QRect& r)
{
    const int bottom = r.top() + r.height();
    const int right = r.left() + r.width();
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
        auto mix = [&](int a, int b) { return a + int(std::lround(double(b - a) * h / steps)); };
        const QColor c(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()));
        const int start = (horizontal ? r.left() : r.top()) + int(std::lround(h * band));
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
