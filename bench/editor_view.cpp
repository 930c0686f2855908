// Editor widget timings on a generated 50,000-line Pascal script: painting
// the 60 visible rows into an image at positions across the text, repainting
// the same view, Page Down with its repaint, and painting with word wrap at
// the window width (a narrow window, so that many lines wrap).
// Usage: editor_view_bench [lines] (default 50000); runs on the offscreen
// platform unless QT_QPA_PLATFORM says otherwise.
#include "editor/view/scripteditor.h"
#include "generated_script.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double paintOnce(ScriptEditor& ed, QImage& img)
{
    const auto t0 = Clock::now();
    QPainter p(&img);
    ed.PaintContents(p, img.rect());
    p.end();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::max(100, atoi(argv[1])) : 50000;

    editor::TScrPascalMemoStyler styler;
    ScriptEditor ed;
    ed.Memo().SetSyntaxStyles(&styler);
    ed.Memo().SetText(bench::generateScript(lines).join(QStringLiteral("\r\n")));
    ed.resize(1000, 60 * ed.CharHeight() + 4);
    ed.show();
    ed.Refresh();
    const int rows = ed.VisibleRows();
    QImage img(ed.viewport()->size(), QImage::Format_RGB32);

    // painting at positions spread over the text (styles scanned as needed)
    std::vector<double> spread;
    const int lineCount = ed.Memo().LineCount();
    for (int i = 0; i <= 100; ++i) {
        ed.Memo().SetTopLine(int(qint64(lineCount - rows) * i / 100));
        spread.push_back(paintOnce(ed, img));
    }
    // repainting the same view
    std::vector<double> same;
    ed.Memo().SetTopLine(lineCount / 2);
    for (int i = 0; i < 101; ++i)
        same.push_back(paintOnce(ed, img));
    // Page Down through the key handler, then the repaint
    std::vector<double> pageDown;
    ed.Memo().SetTopLine(0);
    ed.Memo().SetCursor(0, 0);
    ed.Refresh();
    for (int i = 0; i < 201; ++i) {
        const auto t0 = Clock::now();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(&ed, &key);
        QPainter p(&img);
        ed.PaintContents(p, img.rect());
        p.end();
        pageDown.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    // word wrap at the window width
    ScriptEditor wrapped;
    wrapped.Memo().SetSyntaxStyles(&styler);
    wrapped.Memo().SetText(ed.Memo().Text());
    wrapped.Memo().SetWordWrap(editor::wwClientWidth);
    wrapped.resize(480, 60 * wrapped.CharHeight() + 4);
    wrapped.show();
    wrapped.Refresh();
    QImage wimg(wrapped.viewport()->size(), QImage::Format_RGB32);
    std::vector<double> wrapSpread;
    for (int i = 0; i <= 100; ++i) {
        wrapped.Memo().SetTopLine(int(qint64(lineCount - rows) * i / 100));
        wrapped.Refresh();
        wrapSpread.push_back(paintOnce(wrapped, wimg));
    }
    std::printf("lines %d, visible rows %d\n", lineCount, rows);
    std::printf("paint %d rows at 101 positions: median %.3f ms (max %.3f ms)\n", rows, median(spread),
                *std::max_element(spread.begin(), spread.end()));
    std::printf("repaint the same %d rows: median %.3f ms\n", rows, median(same));
    std::printf("page down with repaint (201 pages): median %.3f ms (max %.3f ms)\n", median(pageDown),
                *std::max_element(pageDown.begin(), pageDown.end()));
    std::printf("wrapped paint (480 px wide, %d display rows) at 101 positions: median %.3f ms (max %.3f ms)\n",
                wrapped.Memo().DisplayLineCount(), median(wrapSpread),
                *std::max_element(wrapSpread.begin(), wrapSpread.end()));
    return 0;
}
