// Pixel probes of the painted editor, the small painters, printing and the
// DPI factor.
#include "fixture.h"
#include "common/window_wait.h"
#include "editor/view/painters.h"
#include "editor/view/stylers.h"

#include <QFile>
#include <QFontInfo>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QStyle>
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
    const int h = ed->CharHeight();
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
    // and runs the editor's whole height, below the last line too; scrolled
    // sideways it moves with the columns
    for (int left : {0, 10}) {
        m().SetLeftCol(left);
        ASSERT_EQ(m().LeftCol(), left);
        const QImage shown = vp()->grab().toImage();
        const int x = ed->CellToPoint(30 - left, 0).x();
        int marked = 0;
        for (int y = 0; y < shown.height(); ++y)
            marked += shown.pixelColor(x, y) == rgbOf(m().RightMarginColor);
        EXPECT_EQ(marked, shown.height()) << left;
        EXPECT_GT(shown.height(), 5 * h);
    }
}

// A selection is painted over the same cells whichever way the user made
// it: rightwards or leftwards inside a line, downwards or upwards across
// lines ('#' a cell painted selected).
TEST_F(EditorPaint, SelectionsArePaintedWhicheverWayTheyWereMade)
{
    setText("hello world\r\nsecond line");
    const struct {
        const char* what;
        int x, y;
        Qt::Key key;
        int presses;
        const char* row0;
        const char* row1;
    } cases[] = {
        {"rightwards in a line", 0, 0, Qt::Key_Right, 5, "#####........", "............."},
        {"leftwards in a line", 11, 0, Qt::Key_Left, 5, "......#####..", "............."},
        {"leftwards from the middle of a line", 9, 1, Qt::Key_Left, 2, ".............", ".......##...."},
        {"downwards across lines", 3, 0, Qt::Key_Down, 1, "...#########.", "###.........."},
        {"upwards across lines", 3, 1, Qt::Key_Up, 1, "...#########.", "###.........."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTest::mouseClick(vp(), Qt::LeftButton, {}, cell(c.x, c.y));
        ASSERT_EQ(QPoint(m().CurX(), m().CurY()), QPoint(c.x, c.y));
        for (int i = 0; i < c.presses; ++i)
            key(c.key, Qt::ShiftModifier);
        ASSERT_TRUE(m().HasSelection());
        const QImage img = vp()->grab().toImage();
        const char* rows[] = {c.row0, c.row1};
        for (int row = 0; row < 2; ++row) {
            QString painted;
            for (int col = 0; col < 13; ++col)
                painted += img.pixelColor(ed->CellToPoint(col, row) + QPoint(1, 1)) == rgbOf(m().SelBkColor) ? u'#' : u'.';
            EXPECT_EQ(painted, QString::fromLatin1(rows[row])) << "row " << row;
        }
    }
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
    const int h = ed->CharHeight();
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
    const int h = ed->CharHeight();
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

// The title and the page number are centred on the page; one wider than
// the page starts at the left margin instead of losing its beginning.
TEST_F(EditorPaint, PrintedTitleAndFooterWiderThanThePageStartAtItsLeftEdge)
{
    setText("line");
    m().PrintOptions.MarginLeft = 40;
    m().PrintOptions.PageNr = true;
    QImage img(400, 300, QImage::Format_RGB32);
    // the leftmost inked column in rows [y0, y1), -1 for none
    auto inkFrom = [&](int y0, int y1) {
        for (int x = 0; x < img.width(); ++x)
            for (int y = std::max(0, y0); y < std::min(img.height(), y1); ++y)
                if (img.pixelColor(x, y).lightness() < 128)
                    return x;
        return -1;
    };
    const int cw = QFontMetrics(ed->EditorFont(), &img).horizontalAdvance('W');
    struct Case {
        const char* name;
        QString title, prefix;
        bool wide;
    } cases[] = {
        {"short", "Title", "Page", false},
        {"wide", QString(100, 'W'), QString(100, 'W'), true},
        // Wider only by its blanks: a name and many blanks after it.
        {"wide by blanks", QStringLiteral("Name") + QString(200, ' '), QStringLiteral("Page") + QString(200, ' '), true},
    };
    for (const Case& c : cases) {
        m().PrintOptions.Title = c.title;
        m().PrintOptions.PagePrefix = c.prefix;
        const editor::TPageLayout l = editor::LayoutPage(
            m().PrintOptions, img.width(), img.height(), QFontMetrics(ed->EditorFont(), &img).boundingRect("W_").height());
        img.fill(Qt::white);
        {
            QPainter p(&img);
            ed->PrintSink(p, img.width(), img.height(), 1, 0, 0);
        }
        for (auto [band, y0, y1] : {std::tuple{"title", l.TitleRect.Top, l.TitleRect.Bottom},
                                    std::tuple{"footer", l.FooterRect.Top, l.FooterRect.Bottom}}) {
            const int x = inkFrom(y0, y1);
            if (c.wide) {
                EXPECT_GE(x, 40) << c.name << ' ' << band;
                EXPECT_LT(x, 40 + cw) << c.name << ' ' << band;
            } else {
                EXPECT_GT(x, 40 + 4 * cw) << c.name << ' ' << band;
            }
        }
    }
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
    // Whatever the system substitutes, the editor shows a font whose glyphs
    // share one advance (measured: fontconfig leaves the pitch flag unset on
    // some monospaced fonts), and a long run drawn at once stays on the grid.
    auto oneAdvance = [](const QFont& f) {
        const QFontMetricsF fm(f);
        for (const QChar c : QStringLiteral("im0. _:=({|"))
            if (std::abs(fm.horizontalAdvance(c) - fm.horizontalAdvance(QLatin1Char('W'))) > 0.01)
                return false;
        return true;
    };
    for (const char* family : {"Courier New", "DejaVu Sans", "No Such Family"}) {
        m().Font.Name = family;
        ed->UpdateFont();
        const QString shown = QFontInfo(ed->EditorFont()).family();
        EXPECT_TRUE(oneAdvance(ed->EditorFont())) << family << " shown as " << shown.toStdString();
        const QFontMetrics fm(ed->EditorFont());
        const QFontMetricsF real(ed->EditorFont());
        EXPECT_DOUBLE_EQ(ed->CharWidth(), real.horizontalAdvance('W')) << family;
        EXPECT_NEAR(real.horizontalAdvance(QString(200, 'x')), 200 * ed->CharWidth(), 0.5) << family;
        EXPECT_GE(ed->CharHeight(), fm.height() + 1) << family;
        // the system's own font for the family stays when it is monospaced
        // ("Courier New" as its metric twin, not some other fixed font)
        QFont asked{QString::fromLatin1(family)};
        asked.setPointSize(ed->EditorFont().pointSize());
        if (oneAdvance(asked)) {
            EXPECT_EQ(shown, QFontInfo(asked).family()) << family;
        }
    }
}

TEST_F(EditorPaint, AssignCopiesTheSettings)
{
    m().RightMargin = 60;
    m().ReadOnly = true;
    m().Gutter.GutterWidth = 70;
    ed->LineNumberAt = 5;
    m().AutoCorrect.OldValue = {"teh"};
    m().AutoCorrect.NewValue = {"the"};
    m().ScrollBars = ssVertical;
    m().ScrollMode = smStrict;
    ed->AcceptFiles = true;
    ed->ScrollHint = true;
    setText("copied");
    ScriptEditor other;
    other.Assign(*ed);
    EXPECT_EQ(other.Memo().AutoCorrect.NewValue, QStringList{"the"});
    EXPECT_EQ(other.Memo().ScrollBars, ssVertical);
    EXPECT_EQ(other.Memo().ScrollMode, smStrict);
    EXPECT_TRUE(other.AcceptFiles);
    EXPECT_TRUE(other.ScrollHint);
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
    const int h = ed->CharHeight();
    EXPECT_EQ(img.pixelColor(5, h + 5), QColor(0x00, 0x80, 0xFF));
    EXPECT_EQ(img.pixelColor(5, 5), QColor(Qt::white));
}

TEST(Painters, ReadableColoursOnlyChangeOnDarkBackgrounds)
{
    const QColor navy(0, 0, 128), blue(0, 0, 255), dark(30, 30, 30);
    EXPECT_EQ(editor::ReadableOn(navy, Qt::white), navy); // a light ground keeps every colour
    EXPECT_EQ(editor::ReadableOn(QColor(250, 250, 200), Qt::white), QColor(250, 250, 200));
    for (const QColor& c : {navy, blue, QColor(Qt::black), QColor(128, 0, 0)})
        EXPECT_GE(editor::ContrastRatio(editor::ReadableOn(c, dark), dark), 4.5) << c.name().toStdString();
    EXPECT_EQ(editor::ReadableOn(QColor(Qt::yellow), dark), QColor(Qt::yellow));
    EXPECT_NEAR(editor::ContrastRatio(Qt::black, Qt::white), 21.0, 0.01);
}

TEST_F(EditorPaint, FiveDigitNumbersStayVisibleBesideTheMarks)
{
    QStringList lines;
    for (int i = 0; i < 10050; ++i)
        lines << "x";
    setText(lines.join("\r\n"));
    m().Gutter.GutterColorTo = editor::clNone;
    m().Gutter.GutterColor = editor::clWhite;
    m().SetTopLine(9999);
    m().SetCursor(0, 9999);
    ed->Refresh();
    ASSERT_EQ(m().TopLine(), 9999);
    const int w = ed->EffectiveGutterWidth();
    EXPECT_GT(w, m().Gutter.GutterWidth); // widened for five digits
    EXPECT_GE(ed->TextRect().left(), w);
    const int h = ed->CharHeight();
    const QImage plain = vp()->grab().toImage();
    m().SetBreakPoint(9999, true);
    auto settings = m().ActiveLineSettings();
    settings.ShowActiveLineIndicator = true;
    m().SetActiveLineSettings(settings);
    m().SetActiveLine(9999);
    m().ShowModified = true;
    m().SetModifiedStateInt(9999, lmModified);
    ed->Refresh();
    const QImage marked = vp()->grab().toImage();
    // the marks are there, and every pixel of the number "10000" is as without them
    EXPECT_EQ(marked.pixelColor(7, 9), rgbOf(m().BreakpointColor));
    EXPECT_EQ(marked.pixelColor(18, 9), rgbOf(m().ActiveLineSettings().ActiveLineColor));
    int ink = 0, left = w, right = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w - 1; ++x) { // the border line stands at w - 1
            if (plain.pixelColor(x, y).lightness() < 160) {
                ++ink;
                left = std::min(left, x);
                right = std::max(right, x);
                EXPECT_EQ(marked.pixelColor(x, y), plain.pixelColor(x, y)) << x << "," << y;
            }
        }
    EXPECT_GT(ink, 20);
    EXPECT_GE(left, 22);    // right of the arrow
    EXPECT_LT(right, w - 5); // left of the change bar
    EXPECT_GT(right - left, 4 * QFontMetrics(QFont("Courier New", 10)).horizontalAdvance('0') / 2);
}

TEST_F(EditorPaint, MarkerImagesFoldGuidesAndTheHiddenLinesBox)
{
    editor::TScrPascalMemoStyler styler;
    m().SetSyntaxStyles(&styler);
    m().SetCodeFoldingEnabled(true);
    setText("procedure A;\r\nbegin\r\n  x;\r\nend;\r\ny;");
    m().AutoCodeFold();
    m().Gutter.GutterColorTo = editor::clNone;
    m().Gutter.GutterColor = editor::clWhite;
    QPixmap image(12, 12);
    image.fill(Qt::green);
    ed->MarkerImageList << QPixmap() << image;
    m().AddMarker(4, 1);
    ed->Refresh();
    const int h = ed->CharHeight();
    QImage img = vp()->grab().toImage();
    EXPECT_EQ(img.pixelColor(1 + 5, 4 * h + 2 + 5), QColor(Qt::green)); // the marker's image at (X+1, Y+2)
    EXPECT_NE(img.pixelColor(1 + 5, 3 * h + 2 + 5), QColor(Qt::green));
    m().MarkerListSettings.ImageTransparentColor = editor::clLime; // the image's own green
    ed->Refresh();
    EXPECT_EQ(vp()->grab().toImage().pixelColor(1 + 5, 4 * h + 2 + 5), QColor(Qt::white));
    m().MarkerListSettings.ImageTransparentColor = editor::clNone;
    // guide lines at the column's centre through the region, a tick at its end
    const QColor gray = rgbOf(m().CodeFoldingLineColor);
    const int x0 = ed->FoldColumnRect().left();
    EXPECT_EQ(img.pixelColor(x0 + 6, 2 * h + h / 2), gray);
    EXPECT_EQ(img.pixelColor(x0 + 6, 3 * h + 1), gray);
    EXPECT_EQ(img.pixelColor(x0 + 9, 4 * h - 1), gray);
    EXPECT_NE(img.pixelColor(x0 + 6, 4 * h + h / 2), gray); // none below the region
    // collapsed: a box with three dots after the node's text
    m().SetExpandNode(0, false);
    ed->Refresh();
    img = vp()->grab().toImage();
    const int x = ed->CellToPoint(int(m().Line(0).size()), 0).x();
    EXPECT_EQ(img.pixelColor(x + 5, h / 2), gray);
    EXPECT_EQ(img.pixelColor(x + 30, h / 2), gray);
    EXPECT_EQ(img.pixelColor(x + 17, h - 5), gray);
    EXPECT_EQ(img.pixelColor(x + 13, h - 5), rgbOf(m().BkColor));
    // glyphs in place of the boxes: ExpandGlyph on the collapsed node,
    // CollapsedGlyph once it is expanded
    QPixmap expand(9, 9), collapsed(9, 9);
    expand.fill(Qt::red);
    collapsed.fill(Qt::blue);
    ed->ExpandGlyph = expand;
    ed->CollapsedGlyph = collapsed;
    const QPoint boxCentre(x0 + 6, (h - 9) / 2 + 4);
    ed->Refresh();
    EXPECT_EQ(vp()->grab().toImage().pixelColor(boxCentre), QColor(Qt::red));
    m().SetExpandNode(0, true);
    ed->Refresh();
    EXPECT_EQ(vp()->grab().toImage().pixelColor(boxCentre), QColor(Qt::blue));
    m().SetSyntaxStyles(nullptr);
}

TEST_F(EditorPaint, DarkPaletteDarkensTheTextAreaAndKeepsCommentsReadable)
{
    if (!editor::IsVCLStyled(ed->style()->name(), false))
        GTEST_SKIP() << "no widget style";
    editor::TScrPascalMemoStyler styler;
    m().SetSyntaxStyles(&styler);
    setText("{ a comment here }\r\nx := 'a string';");
    QPalette p = ed->palette();
    p.setColor(QPalette::Base, QColor(30, 30, 30));
    p.setColor(QPalette::Text, QColor(220, 220, 220));
    p.setColor(QPalette::Button, QColor(50, 50, 50));
    p.setColor(QPalette::Window, QColor(40, 40, 40));
    ed->setPalette(p); // the palette change applies the style colours
    ed->Refresh();
    const QImage img = vp()->grab().toImage();
    const QColor bg = img.pixelColor(ed->CellToPoint(40, 0) + QPoint(1, 1));
    EXPECT_LT(bg.lightness(), 64);
    // the comment's strongest ink against the background
    double best = 1;
    for (int y = 0; y < ed->CharHeight(); ++y)
        for (int x = ed->CellToPoint(2, 0).x(); x < ed->CellToPoint(17, 0).x(); ++x)
            best = std::max(best, editor::ContrastRatio(img.pixelColor(x, y), bg));
    EXPECT_GE(best, 3.0);
    m().SetSyntaxStyles(nullptr);
}

TEST_F(EditorPaint, PrintedLongLinesEndAtTheRightMargin)
{
    setText(QString(300, 'W'));
    m().PrintOptions.MarginLeft = 10;
    m().PrintOptions.MarginRight = 150;
    QImage img(600, 400, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        ed->PrintSink(p, img.width(), img.height(), 1, 0, 0);
    }
    int inkLeft = 0, inkRight = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y).lightness() < 128)
                (x < img.width() - 150 ? inkLeft : inkRight)++;
    EXPECT_GT(inkLeft, 0);
    EXPECT_EQ(inkRight, 0);
}

TEST_F(EditorPaint, ACollapsedRegionShowsItsCaptionInsteadOfItsLine)
{
    editor::TScrPascalMemoStyler styler;
    styler.RegionDefinitions().Items(10).SetShowComments(true);
    m().SetSyntaxStyles(&styler);
    m().SetCodeFoldingEnabled(true);
    setText("a\r\n{$REGION 'setup'}\r\nb\r\n{$ENDREGION}\r\nc");
    m().AutoCodeFold();
    ASSERT_TRUE(m().IsNode(1));
    m().SetExpandNode(1, false);
    m().SetCursor(0, 0);
    ed->Refresh();
    const QImage img = vp()->grab().toImage();
    const int h = ed->CharHeight();
    auto inkIn = [&](int fromCol, int toCol) {
        int ink = 0;
        for (int y = h; y < 2 * h; ++y)
            for (int x = ed->CellToPoint(fromCol, 1).x(); x < ed->CellToPoint(toCol, 1).x(); ++x)
                if (img.pixelColor(x, y) != rgbOf(m().BkColor))
                    ++ink;
        return ink;
    };
    // "['setup']" in the fold colour, nothing of the longer line, no dots box
    EXPECT_GT(inkIn(0, 9), 0);
    EXPECT_EQ(inkIn(10, 40), 0);
    m().SetSyntaxStyles(nullptr);
}

namespace {
// A point size at which the editor font's advance lies well between two
// whole pixels, or 0 when the system has none.
int fractionalAdvanceSize(ScriptEditor& ed)
{
    for (int size = 8; size <= 24; ++size) {
        ed.Memo().Font.Size = size;
        ed.UpdateFont();
        const qreal adv = QFontMetricsF(ed.EditorFont()).horizontalAdvance(QLatin1Char('W'));
        if (std::abs(adv - std::round(adv)) >= 0.15)
            return size;
    }
    return 0;
}
} // namespace

TEST_F(EditorPaint, GlyphsCaretClicksSelectionAndMarginShareTheGridAtColumn200)
{
    if (fractionalAdvanceSize(*ed) == 0)
        GTEST_SKIP() << "no fixed-pitch font with a fractional advance";
    ASSERT_TRUE(waitForActive(ed.get()));
    ed->setFocus();
    const qreal cw = QFontMetricsF(ed->EditorFont()).horizontalAdvance(QLatin1Char('W'));
    ed->resize(int(ed->TextRect().left() + 230 * cw) + 40, 300);
    m().RightMargin = 200;
    // a long string literal with a bar at column 200, and an empty line below
    setText("'" + QString(199, '.') + "|" + QString(20, '.') + "'\r\n");
    ASSERT_GE(ed->VisibleColumns(), 215);
    const int h = ed->CharHeight();
    // the columns of the first row where a dark glyph fills half the cell
    // height (right of the caret's first place)
    auto barInk = [&](const QImage& img, int& left, int& right) {
        left = right = -1;
        for (int x = ed->CellToPoint(1, 0).x() + 3; x < img.width(); ++x) {
            int n = 0;
            for (int y = 0; y < h; ++y)
                n += img.pixelColor(x, y).lightness() < 200;
            if (n >= h / 2) {
                if (left < 0)
                    left = x;
                right = x;
            }
        }
    };
    const int cellLeft = ed->CellToPoint(200, 0).x(), cellRight = ed->CellToPoint(201, 0).x();
    int inkLeft, inkRight;
    barInk(vp()->grab().toImage(), inkLeft, inkRight);
    ASSERT_GE(inkLeft, 0);
    // the glyph stands inside its cell
    EXPECT_GE(inkLeft, cellLeft);
    EXPECT_LT(inkRight, cellRight);
    // the right margin runs along the cell's left edge
    EXPECT_EQ(vp()->grab().toImage().pixelColor(cellLeft, h + h / 2), rgbOf(m().RightMarginColor));

    // a click on the glyph's left half puts the caret before it, drawn there
    QTest::mouseClick(vp(), Qt::LeftButton, {}, QPoint(inkLeft, h / 2));
    EXPECT_EQ(m().CurX(), 200);
    const QImage withCaret = vp()->grab().toImage();
    ASSERT_TRUE(ed->hasFocus());
    int run = 0;
    for (int y = 0; y < h; ++y)
        run += withCaret.pixelColor(cellLeft, y).lightness() < 100;
    EXPECT_GE(run, h - 4);
    // the selection fills exactly that cell and the glyph is drawn in it
    key(Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_EQ(m().Selection(), "|");
    m().HiddenCaret = true; // no caret beside the cell
    const QImage selected = vp()->grab().toImage();
    // (ink: clearly lighter than the ground; a thin face's stroke blends)
    const int groundLightness = rgbOf(m().SelBkColor).lightness();
    int selLeft = -1, selRight = -1, whiteInk = 0;
    for (int x = 0; x < selected.width(); ++x)
        if (selected.pixelColor(x, 1) == rgbOf(m().SelBkColor)) {
            if (selLeft < 0)
                selLeft = x;
            selRight = x;
            for (int y = 0; y < h; ++y)
                whiteInk += selected.pixelColor(x, y).lightness() > groundLightness + 30;
        }
    EXPECT_EQ(selLeft, cellLeft);
    EXPECT_EQ(selRight, cellRight - 1);
    EXPECT_GE(whiteInk, h / 2);
    barInk(selected, inkLeft, inkRight);
    if (inkLeft >= 0) { // no unselected copy of the bar beside the cell
        EXPECT_GE(inkLeft, selLeft);
        EXPECT_LE(inkRight, selRight);
    }
    // typing goes where the caret is drawn
    key(Qt::Key_Left);
    type("Z");
    EXPECT_EQ(m().Line(0).mid(199, 3), ".Z|");
}

TEST_F(EditorPaint, BlockLinesRunFromEachStartWordToItsEndInTheColourOfItsDepth)
{
    editor::TScrPascalMemoStyler styler;
    m().SetSyntaxStyles(&styler);
    m().SetBlockBrackets(true);
    m().BlockShow = false; // no caret pair over the words
    setText("begin\r\n  if a then\r\n  begin\r\n    x;\r\n  end;\r\nend;\r\ny;\r\nbegin\r\n  z;");
    const int h = ed->CharHeight();
    const QColor outer = rgbOf(m().BlockLineColors[1]); // one block nested inside
    const QColor inner = rgbOf(m().BlockLineColors[0]);
    // the rows where the cells of a view column hold a colour
    auto rowsIn = [&](const QImage& img, int col, QColor c) {
        QList<int> rows;
        for (int row = 0; row < 10; ++row) {
            bool found = false;
            for (int y = row * h; y < (row + 1) * h && !found; ++y)
                for (int x = ed->CellToPoint(col, 0).x(); x < ed->CellToPoint(col + 1, 0).x() && !found; ++x)
                    found = img.pixelColor(x, y) == c;
            if (found)
                rows << row;
        }
        return rows;
    };
    QImage img = vp()->grab().toImage();
    EXPECT_EQ(rowsIn(img, 0, outer), QList<int>({1, 2, 3, 4}));
    EXPECT_EQ(rowsIn(img, 2, inner), QList<int>({3}));
    EXPECT_TRUE(rowsIn(img, 0, inner).isEmpty()); // the unmatched last begin draws nothing
    // the lines keep to their words when the view scrolls sideways
    m().SetLeftCol(2);
    ed->Refresh();
    img = vp()->grab().toImage();
    EXPECT_EQ(rowsIn(img, 0, inner), QList<int>({3}));
    EXPECT_TRUE(rowsIn(img, 0, outer).isEmpty()); // scrolled out to the left: not drawn on the gutter
    // off: nothing drawn
    m().SetLeftCol(0);
    m().SetBlockBrackets(false);
    ed->Refresh();
    img = vp()->grab().toImage();
    EXPECT_TRUE(rowsIn(img, 0, outer).isEmpty());
    m().SetSyntaxStyles(nullptr);
}

// Keywords in the styler's letter case (the selection too), and left to the
// styler's DrawKeyword with CustomDraw, which gets each keyword at its
// column; the caret's block pair underlined in BlockLineColor.
TEST_F(EditorPaint, KeywordCaseCustomDrawnKeywordsAndTheBlockPairsUnderline)
{
    struct Styler : editor::TScrPascalMemoStyler {
        QStringList drawn;
        QList<int> at;
        void DrawKeyword(editor::TStylerCanvas& canvas, const QString& keyword, int& x) override
        {
            drawn << keyword;
            at << x;
            x += canvas.TextOut(x, keyword, editor::clRed, 0);
        }
    } styler;
    styler.KeywordStyle = editor::ksUppercase;
    m().SetSyntaxStyles(&styler);
    setText("Begin\r\n  x := 1;\r\nend;");
    EXPECT_EQ(m().LineTextSegments(0)[0].Text, "BEGIN");
    EXPECT_EQ(m().LineTextSegments(2)[0].Text, "END");
    styler.KeywordStyle = editor::ksLowercase;
    EXPECT_EQ(m().LineTextSegments(0)[0].Text, "begin");
    styler.KeywordStyle = editor::ksListCase;
    EXPECT_EQ(m().LineTextSegments(0)[0].Text, "BEGIN"); // as the list spells it
    EXPECT_TRUE(styler.drawn.isEmpty());

    styler.CustomDraw = true;
    m().BlockLineColor = editor::clGreen;
    m().SetCursor(2, 1); // inside the block: begin and end are its pair
    ed->Refresh();
    const QImage img = vp()->grab().toImage();
    EXPECT_EQ(styler.drawn, (QStringList{"Begin", "end"}));
    EXPECT_EQ(styler.at, (QList<int>{ed->CellToPoint(0, 0).x(), ed->CellToPoint(0, 2).x()}));
    const int h = ed->CharHeight();
    // under every character of each word, and not past its end
    const QColor green(0, 0x80, 0);
    for (auto [row, length] : {std::pair{0, 5}, std::pair{2, 3}}) {
        for (int col = 0; col <= length; ++col) {
            const int mid = (ed->CellToPoint(col, row).x() + ed->CellToPoint(col + 1, row).x()) / 2;
            const QColor at = img.pixelColor(mid, ed->CellToPoint(col, row).y() + h - 2);
            if (col < length)
                EXPECT_EQ(at, green) << row << ',' << col;
            else
                EXPECT_NE(at, green) << row << ',' << col;
        }
    }
    // no underline under the line between them
    EXPECT_NE(img.pixelColor(ed->CellToPoint(3, 1) + QPoint(1, h - 2)), QColor(0, 0x80, 0));
    m().SetSyntaxStyles(nullptr);
}

// With a styler that has no symbol style every position starts a word, so
// the digit of the name x1 is drawn as a number (in the number style's
// colour), and so are the digits of ab12; x1y holds no number (a number
// is never followed by a letter). With the symbols of the Pascal styler
// the digits of a name are the name's.
TEST_F(EditorPaint, WithoutASymbolStyleTheDigitOfANameIsDrawnAsANumber)
{
    // without the symbol style, and with one that holds no symbol
    editor::TScrPascalMemoStyler withSymbols, styler, emptied;
    for (int i = styler.AllStyles().Count() - 1; i >= 0; --i)
        if (styler.AllStyles().Items(i).StyleType == editor::stSymbol) {
            styler.AllStyles().Delete(i);
            emptied.AllStyles().Items(i).Symbols.clear();
        }
    for (editor::TScrPascalMemoStyler* st : {&withSymbols, &styler, &emptied}) {
        editor::TCharStyle number = st->NumberStyle();
        number.TextColor = editor::TColor(0xFF00FF); // a colour no other style has
        st->SetCharStyle(2, number);
    }
    // each segment's text, "#" after it when it is in the number colour
    auto drawn = [&](int line) {
        QStringList out;
        for (const editor::TTextSegment& seg : m().LineTextSegments(line))
            out << seg.Text + (seg.Color == editor::TColor(0xFF00FF) ? "#" : "");
        return out;
    };
    const struct {
        const char* line;
        QStringList without, with;
    } cases[] = {
        {"x1", {"x", "1#"}, {"x1"}},
        {"ab12", {"ab", "12#"}, {"ab12"}},
        {"x1y", {"x1y"}, {"x1y"}},
        {"x 7", {"x ", "7#"}, {"x", " ", "7#"}},
    };
    QStringList lines;
    for (const auto& c : cases)
        lines << QString::fromLatin1(c.line);
    setText(lines.join("\r\n"));
    for (editor::TScrPascalMemoStyler* st : {&withSymbols, &emptied, &styler}) {
        m().SetSyntaxStyles(st);
        for (int i = 0; i < int(std::size(cases)); ++i)
            EXPECT_EQ(drawn(i), st == &withSymbols ? cases[i].with : cases[i].without) << cases[i].line;
    }
    // on the screen: the digit of x1 in the number colour, its letter not
    ed->Refresh();
    const QImage img = vp()->grab().toImage();
    auto numberColourIn = [&](int col, int row) {
        const QPoint a = ed->CellToPoint(col, row), b = ed->CellToPoint(col + 1, row + 1);
        for (int y = a.y(); y < b.y(); ++y)
            for (int x = a.x(); x < b.x(); ++x)
                if (img.pixelColor(x, y) == QColor(255, 0, 255))
                    return true;
        return false;
    };
    EXPECT_FALSE(numberColourIn(0, 0));
    EXPECT_TRUE(numberColourIn(1, 0));
    m().SetSyntaxStyles(nullptr);
}

// The border: a line in BorderColor round the editor, or none.
TEST_F(EditorPaint, TheBorderFollowsBorderStyleAndBorderColor)
{
    m().BorderColor = editor::TColor(0x0000FF);
    ed->Refresh();
    QImage img = ed->grab().toImage();
    EXPECT_EQ(img.pixelColor(0, img.height() / 2), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(img.width() / 2, 0), QColor(Qt::red));
    m().BorderStyle = editor::bsNone;
    ed->Refresh();
    img = ed->grab().toImage();
    EXPECT_NE(img.pixelColor(img.width() / 2, 0), QColor(Qt::red));
    EXPECT_EQ(vp()->geometry().top(), 0); // the text area reaches the edge
}

// A form styler reaches the editor: a style sets the gutter's preset, colour
// tones the text and gutter colours.
TEST_F(EditorPaint, FormStylersStyleTheEditor)
{
    QWidget form;
    ScriptEditor child(&form);
    editor::TScrFormStyler styler(&form);
    styler.SetStyle(editor::tsOffice2016Black);
    EXPECT_EQ(child.Memo().Gutter.GutterColor, editor::TColor(0x363636));
    EXPECT_EQ(child.Memo().Gutter.LineNumberTextColor, editor::TColor(0xDADADA));
    editor::TColorTones tones = editor::DefaultColorTones();
    tones.Background.TextColor = editor::clMaroon;
    tones.Selected.BrushColor = editor::clYellow;
    styler.SetColorTones(tones);
    EXPECT_EQ(child.Memo().Font.Color, editor::clMaroon);
    EXPECT_EQ(child.Memo().Gutter.GutterColor, editor::clYellow);
    EXPECT_EQ(child.Memo().Gutter.GutterColorTo, editor::clYellow);
}
