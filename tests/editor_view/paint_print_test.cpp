// Pixel probes of the painted editor, the small painters, printing and the
// DPI factor.
#include "fixture.h"
#include "editor/view/painters.h"

#include <QFile>
#include <QFontInfo>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

using viewtest::EditorFixture;
using EditorPaint = EditorFixture;

namespace {
QColor rgbOf(editor::TColor c)
{
    return QColor(c.red(), c.green(), c.blue());
}
} // namespace

TEST_F(EditorPaint, SelectionActiveLineAndRightMarginColours)
{
    setText("hello world\r\nactive line\r\nbreakpoint line");
    m().SetSelStart(0);
    m().SetSelLength(5);
    auto settings = m().ActiveLineSettings();
    settings.ShowActiveLine = true;
    settings.ActiveLineColor = editor::clGreen;
    m().SetActiveLineSettings(settings);
    m().SetActiveLine(1);
    m().SetBreakPoint(2, true);
    m().RightMargin = 30;
    ed->Refresh();
    const QImage img = vp()->grab().toImage();
    const int h = ed->CellHeight();
    // inside the selected cells, in the cell's top rows (no glyph there)
    EXPECT_EQ(img.pixelColor(ed->CellToPoint(2, 0) + QPoint(1, 1)), rgbOf(m().SelBkColor));
    // right of the selection: the editor background
    EXPECT_EQ(img.pixelColor(ed->CellToPoint(20, 0) + QPoint(1, 1)), rgbOf(editor::clWhite));
    // the active line fills its row
    EXPECT_EQ(img.pixelColor(ed->CellToPoint(20, 1) + QPoint(1, 1)), rgbOf(editor::clGreen));
    EXPECT_EQ(img.pixelColor(ed->CellToPoint(20, 2) + QPoint(1, 1)), rgbOf(m().BreakpointColor));
    // the right margin is drawn over the line backgrounds
    const int mx = ed->CellToPoint(30, 0).x();
    for (int row : {0, 1, 2})
        EXPECT_EQ(img.pixelColor(mx, row * h + h / 2), rgbOf(m().RightMarginColor)) << row;
}

TEST_F(EditorPaint, GutterDiscArrowAndChangeBar)
{
    setText("a\r\nb\r\nc\r\nd");
    m().Gutter.GutterColorTo = editor::clNone;
    m().Gutter.GutterColor = editor::clWhite;
    m().SetBreakPoint(1, true);
    auto settings = m().ActiveLineSettings();
    settings.ShowActiveLineIndicator = true;
    settings.ActiveLineColor = editor::clNavy;
    m().SetActiveLineSettings(settings);
    m().SetActiveLine(2);
    m().ShowModified = true;
    m().SetModifiedStateInt(3, lmModified);
    m().SetModifiedStateInt(0, lmSaved);
    ed->Refresh();
    const QImage img = vp()->grab().toImage();
    const int h = ed->CellHeight();
    const int w = m().Gutter.GutterWidth;
    // disc centre (X+7, Y+9) of line 1; nothing there on line 0
    EXPECT_EQ(img.pixelColor(7, h + 9), rgbOf(m().BreakpointColor));
    EXPECT_EQ(img.pixelColor(7, 9), rgbOf(editor::clWhite));
    // arrow body at (X+18, Y+9) of line 2
    EXPECT_EQ(img.pixelColor(18, 2 * h + 9), rgbOf(editor::clNavy));
    EXPECT_EQ(img.pixelColor(18, 3 * h + 9), rgbOf(editor::clWhite));
    // change bar at the gutter's right edge
    EXPECT_EQ(img.pixelColor(w - 3, 3 * h + h / 2), rgbOf(ed->ModifiedColor));
    EXPECT_EQ(img.pixelColor(w - 3, h / 2), rgbOf(ed->ModifiedColorBkg));
    EXPECT_EQ(img.pixelColor(w - 3, 2 * h + h / 2), rgbOf(editor::clWhite));
}

TEST_F(EditorPaint, ErrorRangeGetsTheZigzag)
{
    setText("some error here");
    m().SetError(0, 5, 5);
    ed->Refresh();
    const QImage img = vp()->grab().toImage();
    const int h = ed->CellHeight();
    int red = 0, redOutside = 0;
    for (int y = 0; y < h; ++y)
        for (int x = ed->CellToPoint(0, 0).x(); x < ed->CellToPoint(15, 0).x(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c == QColor(255, 0, 0))
                (x >= ed->CellToPoint(5, 0).x() - 2 && x <= ed->CellToPoint(10, 0).x() + 2 ? red : redOutside)++;
        }
    EXPECT_GT(red, 0);
    EXPECT_EQ(redOutside, 0);
}

TEST(Painters, ZigzagHasAPeriodOfFourFixedByX)
{
    QImage img(40, 12, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        editor::DrawWavyLine(p, QRect(2, 0, 30, 6)); // bottom 6
    }
    const QColor red(255, 0, 0);
    for (int x = 4; x < 30; x += 4) {
        EXPECT_EQ(img.pixelColor(x, 7), red) << x;     // multiples of 4 below
        EXPECT_EQ(img.pixelColor(x + 2, 5), red) << x; // the others above
        EXPECT_NE(img.pixelColor(x, 5), red) << x;
    }
}

TEST(Painters, GradientEndsAndSingleBand)
{
    QImage img(96, 10, QImage::Format_RGB32);
    img.fill(Qt::gray);
    {
        QPainter p(&img);
        editor::DrawGradient(p, Qt::black, Qt::white, 48, img.rect(), true);
    }
    EXPECT_EQ(img.pixelColor(0, 5), QColor(Qt::black));
    EXPECT_GE(img.pixelColor(95, 5).red(), 245);
    EXPECT_LT(img.pixelColor(47, 5).red(), img.pixelColor(60, 5).red());
    {
        QPainter p(&img);
        editor::DrawGradient(p, Qt::red, Qt::blue, 0, img.rect(), false);
    }
    EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(95, 9), QColor(Qt::red));
    EXPECT_TRUE(editor::PointInRect(QPoint(10, 10), QRect(0, 0, 10, 10)));
    EXPECT_FALSE(editor::PointInRect(QPoint(11, 10), QRect(0, 0, 10, 10)));
}

namespace {
int pdfPages(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = f.readAll();
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    return int(QString::fromLatin1(pdf).count(page));
}
} // namespace

TEST_F(EditorPaint, PrintingGivesTheModelsPageCount)
{
    QStringList lines;
    for (int i = 0; i < 250; ++i)
        lines << QString("writeln(%1);").arg(i);
    setText(lines.join("\r\n"));
    m().PrintOptions.Title = "Title";
    m().PrintOptions.PageNr = true;
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("all.pdf"));
    const int pages = ed->PrintPageCount(printer);
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    EXPECT_GT(page.height(), 0);
    EXPECT_GT(pages, 1);
    ASSERT_TRUE(ed->Print(printer));
    EXPECT_EQ(pdfPages(dir.filePath("all.pdf")), pages);

    QPrinter some(QPrinter::HighResolution);
    some.setOutputFormat(QPrinter::PdfFormat);
    some.setOutputFileName(dir.filePath("two.pdf"));
    ASSERT_TRUE(ed->PrintPages(some, 2, 3));
    EXPECT_EQ(pdfPages(dir.filePath("two.pdf")), 2);

    // an empty or reversed range starts no job
    for (auto [from, to] : {std::pair{3, 2}, std::pair{0, 0}}) {
        QPrinter none(QPrinter::HighResolution);
        none.setOutputFormat(QPrinter::PdfFormat);
        none.setOutputFileName(dir.filePath("none.pdf"));
        EXPECT_FALSE(ed->PrintPages(none, from, to));
        EXPECT_FALSE(QFile::exists(dir.filePath("none.pdf")));
    }
    QPrinter sel(QPrinter::HighResolution);
    sel.setOutputFormat(QPrinter::PdfFormat);
    sel.setOutputFileName(dir.filePath("sel.pdf"));
    m().UnSelect();
    EXPECT_FALSE(ed->PrintSelection(sel));
    m().SetSelStart(0);
    m().SetSelLength(30);
    EXPECT_TRUE(ed->PrintSelection(sel));
    EXPECT_EQ(pdfPages(dir.filePath("sel.pdf")), 1);
}

TEST_F(EditorPaint, TinyPagesStillHoldOneLine)
{
    setText("a\r\nb\r\nc");
    m().PrintOptions.MarginTop = 100000;
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("tiny.pdf"));
    EXPECT_EQ(ed->PrintPageCount(printer), 3);
}

TEST_F(EditorPaint, PrintSinkDrawsTitleLinesAndFooter)
{
    setText("first line\r\nsecond line");
    m().PrintOptions.Title = "The Title";
    m().PrintOptions.PageNr = true;
    m().PrintOptions.PagePrefix = "Page";
    QImage img(600, 800, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        ed->PrintSink(p, img.width(), img.height(), 1, 0, 1);
    }
    auto inkIn = [&](int y0, int y1) {
        for (int y = std::max(0, y0); y < std::min(img.height(), y1); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y).lightness() < 128)
                    return true;
        return false;
    };
    const editor::TPageLayout l = editor::LayoutPage(m().PrintOptions, img.width(), img.height(),
                                                     QFontMetrics(QFont(), &img).boundingRect("W_").height());
    EXPECT_TRUE(inkIn(0, l.FirstLineTop)); // the title
    EXPECT_TRUE(inkIn(img.height() - 3 * l.LineHeight, img.height())); // the footer
    EXPECT_FALSE(inkIn(l.FirstLineTop + 4 * l.LineHeight, img.height() - 4 * l.LineHeight));
}

TEST(DpiScale, LogicalDpiOverNinetySix)
{
    EXPECT_DOUBLE_EQ(editor::DPIScale(96), 1.0);
    EXPECT_DOUBLE_EQ(editor::DPIScale(144), 1.5);
    EXPECT_DOUBLE_EQ(editor::DPIScale(0), 1.0);
    EXPECT_DOUBLE_EQ(editor::DPIScale(-5), 1.0);
}

TEST_F(EditorPaint, BandsOnOddLinesAndTheHostsLineColour)
{
    setText("zero\r\none\r\ntwo\r\nthree");
    m().BandColor = editor::clAqua;
    ed->OnLineBkColor = [](int line, editor::TColor& c) {
        if (line == 2)
            c = editor::clYellow;
    };
    const QImage img = vp()->grab().toImage();
    auto at = [&](int row) { return img.pixelColor(ed->CellToPoint(20, row) + QPoint(1, 1)); };
    EXPECT_EQ(at(0), rgbOf(editor::clWhite));
    EXPECT_EQ(at(1), rgbOf(editor::clAqua));
    EXPECT_EQ(at(2), rgbOf(editor::clYellow));
    EXPECT_EQ(at(3), rgbOf(editor::clAqua));
}

TEST_F(EditorPaint, FixedPitchFontAndCellSize)
{
    for (const char* family : {"Courier New", "DejaVu Sans", "No Such Family"}) {
        m().Font.Name = family;
        ed->UpdateFont();
        EXPECT_TRUE(QFontInfo(ed->EditorFont()).fixedPitch()) << family;
        const QFontMetrics fm(ed->EditorFont());
        EXPECT_EQ(ed->CellWidth(), fm.horizontalAdvance('W')) << family;
        EXPECT_EQ(fm.horizontalAdvance('i'), fm.horizontalAdvance('W')) << family;
        EXPECT_GE(ed->CellHeight(), fm.height() + 1) << family;
    }
}

TEST_F(EditorPaint, AssignCopiesTheSettings)
{
    m().RightMargin = 60;
    m().ReadOnly = true;
    m().Gutter.GutterWidth = 70;
    ed->LineNumberAt = 5;
    setText("copied");
    ScriptEditor other;
    other.Assign(*ed);
    EXPECT_EQ(other.Memo().RightMargin, 60);
    EXPECT_TRUE(other.Memo().ReadOnly);
    EXPECT_EQ(other.Memo().Gutter.GutterWidth, 70);
    EXPECT_EQ(other.LineNumberAt, 5);
    EXPECT_EQ(other.Memo().Line(0), "copied");
    EXPECT_EQ(other.GutterRect().width(), 70);
}

TEST_F(EditorPaint, BookmarkGlyphFromTheResources)
{
    setText("a\r\nb\r\nc");
    m().Gutter.GutterColorTo = editor::clNone;
    m().Gutter.GutterColor = editor::clWhite;
    m().Gutter.ShowLineNumbers = false;
    m().SetBookmarks(0, 1);
    ed->Refresh();
    ASSERT_FALSE(QPixmap(":/editor/bookmark.xpm").isNull());
    const QImage img = vp()->grab().toImage();
    const int h = ed->CellHeight();
    EXPECT_EQ(img.pixelColor(5, h + 5), QColor(0x00, 0x80, 0xFF));
    EXPECT_EQ(img.pixelColor(5, 5), QColor(Qt::white));
}
