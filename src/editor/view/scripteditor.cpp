#include "editor/view/scripteditor.h"
#include "editor/view/completionpopup.h"
#include "editor/view/painters.h"
#include "editor/view/stylers.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QIcon>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyleHints>
#include <QTimer>
#include <QToolTip>
#include <QUrl>

#include <cmath>

using namespace editor;

// System colours from the widget's palette.
class PaletteResolver : public TColorResolver {
public:
    explicit PaletteResolver(const QWidget* w) : m_w(w) {}
    TColor resolveSystemColor(int index) const override { return PaletteSystemColor(m_w->palette(), index); }

private:
    const QWidget* m_w;
};

// The model's clipboard on the system clipboard: plain text, and the model's
// own HTML and RTF documents when it builds them.
class EditorClipboard : public TMemoClipboard {
public:
    QString Text() const override { return QGuiApplication::clipboard()->text(); }
    void SetText(const QString& text) override { QGuiApplication::clipboard()->setText(text); }
    void SetFormats(const QString& text, const QByteArray& rtf, const QByteArray& html) override
    {
        auto* d = new QMimeData;
        d->setText(text);
        if (!rtf.isEmpty())
            d->setData(QStringLiteral("text/rtf"), rtf);
        const QByteArray doc = htmlDocument(html);
        if (!doc.isEmpty())
            d->setData(QStringLiteral("text/html"), doc);
        QGuiApplication::clipboard()->setMimeData(d);
    }
    // The document part of the "HTML Format" bytes (after their offset header).
    static QByteArray htmlDocument(const QByteArray& cf)
    {
        if (cf.isEmpty())
            return {};
        auto offset = [&](const char* key) {
            const int p = int(cf.indexOf(key));
            if (p < 0)
                return -1;
            int e = p + int(qstrlen(key));
            int n = 0;
            bool any = false;
            while (e < cf.size() && cf[e] >= '0' && cf[e] <= '9') {
                n = n * 10 + (cf[e] - '0');
                ++e;
                any = true;
            }
            return any ? n : -1;
        };
        const int s = offset("StartHTML:"), e = offset("EndHTML:");
        if (s < 0 || e < s || e > cf.size())
            return cf;
        return cf.mid(s, e - s);
    }
};

namespace {
bool allowedLink(const QString& addr)
{
    const QString a = addr.toLower();
    return a.startsWith(QLatin1String("http://")) || a.startsWith(QLatin1String("https://"))
           || a.startsWith(QLatin1String("mailto:"));
}
} // namespace

ScriptEditor::ScriptEditor(QWidget* parent) : ScriptEditor(std::make_unique<TScrCustomMemo>(), parent) {}

ScriptEditor::ScriptEditor(std::unique_ptr<TScrCustomMemo> memo, QWidget* parent)
    : QAbstractScrollArea(parent), m_memo(std::move(memo))
{
    m_resolver = std::make_unique<PaletteResolver>(this);
    m_clipboard = std::make_unique<EditorClipboard>();
    m_memo->ColorResolver = m_resolver.get();
    m_memo->SetClipboard(m_clipboard.get());
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    UrlOpener = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };

    // The caret blinks at the platform's flash time, and follows its
    // changes: a flash time of 0 shows the caret steadily, with no timer.
    m_caretTimer = new QTimer(this);
    m_caretTimer->setObjectName(QStringLiteral("caretTimer"));
    QObject::connect(m_caretTimer, &QTimer::timeout, this, [this] {
        m_caretOn = !m_caretOn;
        updateCaretCell();
    });
    applyCursorFlashTime();
    QObject::connect(QGuiApplication::styleHints(), &QStyleHints::cursorFlashTimeChanged, this, [this] {
        applyCursorFlashTime();
        if (hasFocus() && m_caretTimer->interval() > 0) {
            m_caretTimer->start();
        } else {
            m_caretTimer->stop();
            if (!m_caretOn) {
                m_caretOn = true;
                updateCaretCell();
            }
        }
    });
    m_completionTimer = new QTimer(this);
    m_completionTimer->setSingleShot(true);
    QObject::connect(m_completionTimer, &QTimer::timeout, this, [this] {
        try {
            completionTimeout();
        } catch (const std::exception&) {
        }
    });
    m_hintTimer = new QTimer(this);
    m_hintTimer->setSingleShot(true);
    // the hint stays up for the hint timer's interval after its last update
    QObject::connect(m_hintTimer, &QTimer::timeout, this, [this] { m_hintWin->hide(); });

    m_popup = new CompletionPopup(this, m_memo->AutoCompletion, m_resolver.get());
    m_popup->hide();
    // a click on an entry accepts it
    QObject::connect(m_popup, &QListWidget::itemClicked, this, [this] {
        try {
            acceptCompletion(true);
        } catch (const std::exception&) {
        }
    });
    m_hintWin = new ParameterHintWindow(this);
    m_hintWin->hide();
    BookmarkGlyph = QPixmap(QStringLiteral(":/editor/bookmark.xpm"));
    for (const char* name : {"cut", "copy", "paste", "undo", "redo"})
        ContextMenuImages << QPixmap(QStringLiteral(":/editor/menu_%1.xpm").arg(QLatin1String(name)));

    // the row hint beside a dragged vertical thumb
    m_scrollHint = new QLabel(this);
    m_scrollHint->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    m_scrollHint->setMargin(2);
    m_scrollHint->setWordWrap(true);
    m_scrollHint->setMaximumWidth(100);
    m_scrollHint->setAutoFillBackground(true);
    QPalette hintPalette = m_scrollHint->palette();
    hintPalette.setColor(QPalette::Window, hintPalette.color(QPalette::ToolTipBase));
    hintPalette.setColor(QPalette::WindowText, hintPalette.color(QPalette::ToolTipText));
    m_scrollHint->setPalette(hintPalette);
    m_scrollHint->hide();
    QObject::connect(verticalScrollBar(), &QScrollBar::sliderMoved, this, [this](int value) {
        try {
            showScrollHint(value);
        } catch (const std::exception&) {
        }
    });
    QObject::connect(verticalScrollBar(), &QScrollBar::sliderReleased, m_scrollHint, &QWidget::hide);

    TScrCustomMemo& m = *m_memo;
    m.OnShowAutoCompletion = [this](bool dot, int x, int y) { ShowAutoCompletion(dot, x, y); };
    m.OnStartCompletionTimer = [this] { m_completionTimer->start(std::max(0, m_memo->AutoCompletion.Delay)); };
    m.OnStopCompletionTimer = [this] { m_completionTimer->stop(); };
    // the hint follows once the key or click that moved the caret is done
    m.OnShowParameterHint = [this] { m_hintPending = true; };
    m.OnTopLeftChanged = [this] {
        if (!m_syncing)
            syncScrollBars();
    };
    ApplyStyleColors(false);
    UpdateFont();
    applyBorder();
}

ScriptEditor::~ScriptEditor()
{
    m_memo->OnShowAutoCompletion = nullptr;
    m_memo->OnStartCompletionTimer = nullptr;
    m_memo->OnStopCompletionTimer = nullptr;
    m_memo->OnShowParameterHint = nullptr;
    m_memo->OnTopLeftChanged = nullptr;
    m_memo->SetClipboard(nullptr);
}

void ScriptEditor::Assign(const ScriptEditor& source)
{
    m_memo->Assign(source.Memo());
    AcceptFiles = source.AcceptFiles;
    ScrollHint = source.ScrollHint;
    ModifiedColor = source.ModifiedColor;
    ModifiedColorBkg = source.ModifiedColorBkg;
    LineNumberAt = source.LineNumberAt;
    MarkerImageList = source.MarkerImageList;
    DragAutomatic = source.DragAutomatic;
    SetAutoCompletionListImages(source.m_completionImages);
    setToolTip(source.toolTip());
    setEnabled(source.isEnabled());
    Cursor = source.Cursor;
    UpdateFont();
    afterModelChange();
}

void ScriptEditor::SetComponentStyle(TScrStyle style)
{
    m_memo->SetStyle(int(style));
    afterModelChange();
}

void ScriptEditor::SetColorTones(const TColorTones& tones)
{
    TScrCustomMemo& m = *m_memo;
    m.Color = tones.Background.BrushColor;
    m.Font.Color = tones.Background.TextColor;
    m.Gutter.GutterColor = m.Gutter.GutterColorTo = m.GutterBorderColor = tones.Selected.BrushColor;
    m.Gutter.LineNumberTextColor = tones.Selected.TextColor;
    afterModelChange();
}

void ScriptEditor::SetAutoCompletionListImages(const QList<QPixmap>& images)
{
    m_completionImages = images;
    m_popup->SetImageList(images);
}

void ScriptEditor::ApplyStyleColors(bool forceDefaults)
{
    TScrCustomMemo& m = *m_memo;
    auto rgb = [](const QColor& c) { return TColor::fromRgb(c.red(), c.green(), c.blue()); };
    // a dark palette is a style of its own; a light one keeps the editor's colours
    const QPalette& pal = palette();
    const bool dark = pal.color(QPalette::Base).lightness() < 128;
    if (dark && IsVCLStyled(style() ? style()->name() : QString(), false)) {
        const QPalette& p = palette();
        m.BkColor = rgb(p.color(QPalette::Base));
        m.BorderColor = m.GutterBorderColor = rgb(p.color(QPalette::Mid));
        m.Font.Color = m.Gutter.LineNumberTextColor = rgb(p.color(QPalette::Text));
        m.SelBkColor = rgb(p.color(QPalette::Highlight));
        m.SelColor = rgb(p.color(QPalette::HighlightedText));
        m.Gutter.GutterColor = rgb(p.color(QPalette::Button));
        m.Gutter.GutterColorTo = clNone;
    } else if (forceDefaults) {
        m.Color = m.BkColor = clWindow;
        m.BorderColor = m.GutterBorderColor = TColor(0x808080);
        m.Font.Color = clBlack;
        m.SelBkColor = clHighlight;
        m.SelColor = clHighlightText;
        m.Gutter.GutterColor = m.Gutter.GutterColorTo = clBtnFace;
        m.Gutter.Font.Color = m.Gutter.LineNumberTextColor = clWindowText;
    }
    viewport()->update();
}

double ScriptEditor::DPIFactor() const
{
    const QScreen* s = screen();
    return DPIScale(s ? s->logicalDotsPerInch() : 0.0);
}

namespace {
// Whether the glyphs of code share one advance, measured (the font's pitch
// flag is not asked: fontconfig leaves it unset on some monospaced fonts).
bool sharesOneAdvance(const QFont& f)
{
    const QFontMetricsF fm(f);
    const qreal w = fm.horizontalAdvance(QLatin1Char('W'));
    for (const QChar c : QStringLiteral("im0. _:="))
        if (std::abs(fm.horizontalAdvance(c) - w) > 0.01)
            return false;
    return w > 0;
}

// The family as the system resolves it (for a missing family its own
// substitute, "Courier New" a metric twin say) when its glyphs share one
// advance; else the system's fixed font; else the first installed fixed
// family that measures so.
QFont fixedPitchFont(const QString& family, int pointSize)
{
    QFont f(family);
    f.setPointSize(pointSize);
    if (sharesOneAdvance(f))
        return f;
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(pointSize);
    if (sharesOneAdvance(fixed))
        return fixed;
    for (const QString& name : QFontDatabase::families()) {
        if (!QFontDatabase::isFixedPitch(name))
            continue;
        QFont candidate(name);
        candidate.setPointSize(pointSize);
        if (sharesOneAdvance(candidate))
            return candidate;
    }
    return fixed;
}
} // namespace

void ScriptEditor::UpdateFont()
{
    const TFontSpec& spec = m_memo->Font;
    m_font = fixedPitchFont(spec.Name, std::max(1, spec.Size));
    if (!ClearType)
        m_font.setStyleStrategy(QFont::NoSubpixelAntialias);
    const QFontMetrics fm(m_font);
    // the real advance: a grid of rounded cells drifts from the glyphs
    m_cellW = std::max<qreal>(1, QFontMetricsF(m_font).horizontalAdvance(QLatin1Char('W')));
    m_cellH = std::max(2, fm.boundingRect(QStringLiteral("W_")).height() + 1);
    m_cellH = std::max(m_cellH, fm.height() + 1);
    QFont g(m_memo->Gutter.Font.Name);
    g.setStyleHint(QFont::TypeWriter);
    g.setPointSize(std::max(1, m_memo->Gutter.Font.Size));
    m_gutterFont = g;
    m_gutterCharW = std::max(1, QFontMetrics(m_gutterFont).horizontalAdvance(QLatin1Char('W')));
    layoutViewport();
}

QSize ScriptEditor::sizeHint() const
{
    return {gutterWidth() + int(std::ceil(80 * m_cellW)), 25 * m_cellH};
}

// ---------------------------------------------------------------- geometry

int ScriptEditor::gutterWidth() const
{
    return m_memo->Gutter.Visible ? EffectiveGutterWidth() : 0;
}

int ScriptEditor::EffectiveGutterWidth() const
{
    const TGutterValues& g = m_memo->Gutter;
    if (!g.ShowLineNumbers)
        return g.GutterWidth;
    return std::max(g.GutterWidth, numberRightEdge() + 6); // the change bar takes the last 6
}

int ScriptEditor::numberRightEdge() const
{
    // where four digits end in the set width (kept inside it), moved right
    // when the marks (22 pixels, 16 more beside a marker) and the widest
    // number do not fit before it
    const TGutterValues& g = m_memo->Gutter;
    const int cw = m_gutterCharW;
    const int own = std::min(g.GutterWidth - g.GutterMargin + 4 * cw, g.GutterWidth - 2);
    const int marks = (m_memo->HasMarkers() ? 16 : 0) + 22;
    const int widest = std::max(m_memo->LineCount(), 1) - 1 + g.LineNumberStart;
    int digits = int(QString::number(widest).size());
    if (g.ShowLeadingZeros)
        digits = std::max(digits, g.DigitCount);
    return std::max(own, marks + (digits + int(g.NumberSuffix.size())) * cw);
}

int ScriptEditor::foldWidth() const
{
    return m_memo->CodeFoldingEnabled() ? m_memo->NodeWidth() : 0;
}

int ScriptEditor::textLeft() const
{
    return gutterWidth() + foldWidth() + 2;
}

QRect ScriptEditor::GutterRect() const
{
    return QRect(0, 0, gutterWidth(), viewport()->height());
}

QRect ScriptEditor::FoldColumnRect() const
{
    return QRect(gutterWidth(), 0, foldWidth(), viewport()->height());
}

QRect ScriptEditor::TextRect() const
{
    return QRect(textLeft(), 0, std::max(0, viewport()->width() - textLeft()), viewport()->height());
}

QPoint ScriptEditor::CellAtPoint(QPoint pt) const
{
    // the column to the nearest cell edge, the row containing the point
    const int col = int(std::floor((pt.x() - textLeft()) / m_cellW + 0.5));
    const int dy = pt.y();
    const int row = dy >= 0 ? dy / m_cellH : -((-dy + m_cellH - 1) / m_cellH);
    return {col, row};
}

QPoint ScriptEditor::CellToPoint(int col, int row) const
{
    return {textLeft() + int(std::lround(col * m_cellW)), row * m_cellH};
}

int ScriptEditor::visTop() const
{
    return m_memo->TopRow();
}

int ScriptEditor::lineOfRow(int row) const
{
    const int v = visTop() + row;
    if (v < 0)
        return 0;
    return m_memo->LineOfRow(v);
}

int ScriptEditor::rowOfLine(int line) const
{
    return m_memo->RowOfLine(line) - visTop();
}

int ScriptEditor::cellLine(QPoint cell, int& col) const
{
    const TScrCustomMemo& m = *m_memo;
    int sub = 0;
    const int line = m.LineOfRow(std::max(0, visTop() + cell.y()), &sub);
    col = std::max(0, cell.x()) + m.LeftCol();
    if (line < m.LineCount() && m.WordWrap() != wwNone) {
        const std::vector<int> starts = m.RowStarts(line);
        const size_t k = size_t(std::clamp(sub, 0, int(starts.size()) - 1));
        col += starts[k];
        if (k + 1 < starts.size())
            col = std::min(col, starts[k + 1] - 1); // a row ends before the next one starts
    }
    return line;
}

QPoint ScriptEditor::viewCell(int col, int line) const
{
    const TScrCustomMemo& m = *m_memo;
    const int row = m.RowOfCell(col, line);
    if (m.WordWrap() != wwNone && line >= 0 && line < m.LineCount()) {
        const std::vector<int> starts = m.RowStarts(line);
        col -= starts[size_t(std::clamp(row - m.RowOfLine(line), 0, int(starts.size()) - 1))];
    }
    return {col - m.LeftCol(), row - visTop()};
}

int ScriptEditor::CharFromPos(QPoint pt) const
{
    if (pt.y() < 0)
        return -1;
    const int line = lineOfRow(pt.y() / m_cellH);
    return line < m_memo->LineCount() ? line : -1;
}

int ScriptEditor::VisibleRows() const
{
    return std::max(1, viewport()->height() / m_cellH);
}

int ScriptEditor::VisibleColumns() const
{
    return std::max(1, int((viewport()->width() - textLeft()) / m_cellW));
}

void ScriptEditor::layoutViewport()
{
    m_memo->SetViewport(VisibleRows(), VisibleColumns());
    syncScrollBars();
    viewport()->update();
}

void ScriptEditor::syncScrollBars()
{
    TScrCustomMemo& m = *m_memo;
    m_syncing = true;
    // the bars ScrollBars allows; no horizontal one while the rows wrap at
    // the window's width
    const bool horizontal = m.ScrollBars == ssHorizontal || m.ScrollBars == ssBoth;
    const bool vertical = m.ScrollBars == ssVertical || m.ScrollBars == ssBoth;
    const Qt::ScrollBarPolicy hp =
        m.WordWrap() == wwClientWidth || !horizontal ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    if (horizontalScrollBarPolicy() != hp)
        setHorizontalScrollBarPolicy(hp);
    const Qt::ScrollBarPolicy vp = vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    if (verticalScrollBarPolicy() != vp)
        setVerticalScrollBarPolicy(vp);
    // the gutter widens with the line count
    if (m.VisibleLineCount() != VisibleRows() || m.VisiblePosCount() != VisibleColumns())
        m.SetViewport(VisibleRows(), VisibleColumns());
    const int rows = VisibleRows();
    if (m.RowCount() <= rows && m.TopRow() != 0)
        m.SetTopRow(0); // the whole text fits: it shows from its first line
    QScrollBar* v = verticalScrollBar();
    v->setRange(0, std::max(0, m.RowCount() - rows));
    v->setPageStep(rows);
    v->setValue(visTop());
    QScrollBar* h = horizontalScrollBar();
    m.UpdateMaxLength();
    int longest = m.MaxLength();
    if (m.WordWrap() == wwClientWidth)
        longest = 0;
    else if (m.WordWrap() == wwRightMargin)
        longest = std::min(longest, std::max(m.RightMargin, 1));
    h->setRange(0, std::max(0, longest + 1 - VisibleColumns()));
    h->setPageStep(VisibleColumns());
    h->setValue(m.LeftCol());
    m_syncing = false;
}

void ScriptEditor::changeEvent(QEvent* e)
{
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::StyleChange || e->type() == QEvent::PaletteChange) {
        try {
            ApplyStyleColors(true);
        } catch (const std::exception&) {
        }
    }
    // a theme or font change: the gutter follows the theme when asked to
    if ((e->type() == QEvent::ThemeChange || e->type() == QEvent::FontChange) && m_memo->AutoThemeAdapt()) {
        m_memo->ApplyThemeGutterColors(m_memo->ThemeScheme);
        viewport()->update();
    }
}

void ScriptEditor::Refresh()
{
    afterModelChange();
}

void ScriptEditor::RefreshMemo()
{
    m_memo->PlaceCaret(m_memo->CurX(), m_memo->CurY());
    Refresh();
}

void ScriptEditor::applyBorder()
{
    const TScrCustomMemo& m = *m_memo;
    // a plain line in BorderColor, a sunken frame with Ctl3D, or none
    const int style = m.BorderStyle == bsNone ? int(QFrame::NoFrame)
                      : m.Ctl3D              ? int(QFrame::StyledPanel | QFrame::Sunken)
                                             : int(QFrame::Box | QFrame::Plain);
    if (frameStyle() != style) {
        setFrameStyle(style);
        setLineWidth(1);
    }
    if (!(m.BorderColor == m_borderColor)) {
        m_borderColor = m.BorderColor;
        update();
    }
}

bool ScriptEditor::event(QEvent* e)
{
    const bool r = QAbstractScrollArea::event(e);
    // the plain border in BorderColor over the frame the base drew
    if (e->type() == QEvent::Paint && frameStyle() == int(QFrame::Box | QFrame::Plain)) {
        QPainter p(this);
        p.setPen(toQColor(m_memo->BorderColor, m_resolver.get()));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    return r;
}

void ScriptEditor::afterModelChange()
{
    applyBorder();
    syncScrollBars();
    if (m_popup->isVisible())
        refilterCompletion();
    if (m_hintPending || m_hintWin->isVisible()) {
        m_hintPending = false;
        ShowParameterHint();
    }
    m_caretOn = true;
    viewport()->update();
}

void ScriptEditor::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    layoutViewport();
}

void ScriptEditor::scrollContentsBy(int, int)
{
    if (m_syncing)
        return;
    m_hintWin->hide(); // the text moves away from under the hint
    TScrCustomMemo& m = *m_memo;
    m_syncing = true;
    const int dv = verticalScrollBar()->value() - visTop();
    if (dv)
        m.ScrollByBar(true, dv, verticalScrollBar()->maximum());
    const int dh = horizontalScrollBar()->value() - m.LeftCol();
    if (dh)
        m.ScrollByBar(false, dh, horizontalScrollBar()->maximum());
    m_syncing = false;
    viewport()->update();
}

void ScriptEditor::wheelEvent(QWheelEvent* e)
{
    try {
        // four rows a notch (columns sideways); parts of a notch and pixel
        // deltas of touchpads add up until they make a whole row
        int rows = 0, cols = 0;
        if (!e->pixelDelta().isNull()) {
            m_pixelRest += e->pixelDelta();
            rows = -m_pixelRest.y() / m_cellH;
            const int cw = std::max(1, int(std::lround(m_cellW)));
            cols = -m_pixelRest.x() / cw;
            m_pixelRest -= QPoint(-cols * cw, -rows * m_cellH);
        } else {
            m_wheelRest += e->angleDelta();
            rows = -m_wheelRest.y() * 4 / 120;
            cols = -m_wheelRest.x() * 4 / 120;
            m_wheelRest -= QPoint(-cols * 120 / 4, -rows * 120 / 4);
        }
        if (rows != 0 || cols != 0)
            m_hintWin->hide();
        if (rows != 0)
            m_memo->ScrollByBar(true, rows, verticalScrollBar()->maximum());
        if (cols != 0)
            m_memo->ScrollByBar(false, cols, horizontalScrollBar()->maximum());
        if (rows != 0 || cols != 0) {
            syncScrollBars();
            viewport()->update();
        }
    } catch (const std::exception&) {
    }
    e->accept();
}

void ScriptEditor::applyCursorFlashTime()
{
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    m_caretTimer->setInterval(flash > 1 ? flash / 2 : 0);
}

void ScriptEditor::updateCaretCell()
{
    // Only the caret's cell: a blink repaints no more than it changes.
    const QPoint c = viewCell(m_memo->CurX(), m_memo->CurY());
    if (c.y() >= 0 && c.x() >= 0)
        viewport()->update(QRect(CellToPoint(c.x(), c.y()), QSize(int(std::ceil(m_cellW)) + 2, m_cellH)));
}

void ScriptEditor::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    m_caretOn = true;
    if (m_caretTimer->interval() > 0)
        m_caretTimer->start();
    viewport()->update();
}

void ScriptEditor::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    m_caretTimer->stop();
    if (e->reason() != Qt::PopupFocusReason) {
        CancelCompletion();
        m_hintWin->hide();
    }
    viewport()->update();
}

bool ScriptEditor::focusNextPrevChild(bool next)
{
    if (m_memo->WantTab)
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

// ---------------------------------------------------------------- keys

namespace {
// A character typed with AltGr where it comes with Ctrl and Alt held (the
// two keys AltGr stands for on some systems): a character like any other,
// not a shortcut.
bool altGrCharacter(const QKeyEvent* e)
{
    const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::AltModifier;
    const QString t = e->text();
    return (e->modifiers() & both) == both && !t.isEmpty() && QChar::isPrint(t.toUcs4().value(0));
}

int vkOf(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Backspace: return vk::Back;
    case Qt::Key_Tab: case Qt::Key_Backtab: return vk::Tab;
    case Qt::Key_Return: case Qt::Key_Enter: return vk::Return;
    case Qt::Key_Escape: return vk::Escape;
    case Qt::Key_Space: return vk::Space;
    case Qt::Key_PageUp: return vk::Prior;
    case Qt::Key_PageDown: return vk::Next;
    case Qt::Key_End: return vk::End;
    case Qt::Key_Home: return vk::Home;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_Insert: return vk::Insert;
    case Qt::Key_Delete: return vk::Delete;
    case Qt::Key_Shift: return vk::Shift;
    case Qt::Key_Control: return vk::Control;
    case Qt::Key_Alt: return vk::Menu;
    default: break;
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return vk::F1 + (qtKey - Qt::Key_F1);
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;
    // every other key (punctuation, symbols, keys of other layouts) still goes
    // down as a key: the key-down resets what the last key left behind
    return vk::Other;
}
} // namespace

void ScriptEditor::sendKey(int vkKey, TShiftState shift, QChar ch, bool hasChar)
{
    TScrCustomMemo& m = *m_memo;
    if (vkKey) {
        int k = vkKey;
        m.KeyDown(k, shift);
    }
    if (hasChar) {
        QChar c = ch;
        m.KeyPress(c);
    }
}

void ScriptEditor::keyPressEvent(QKeyEvent* e)
{
    try {
        if (m_popup->isVisible() && handlePopupKey(e))
            return;
        Qt::KeyboardModifiers mods = e->modifiers();
        if (altGrCharacter(e))
            mods &= ~(Qt::ControlModifier | Qt::AltModifier);
        TShiftState shift = 0;
        if (mods & Qt::ShiftModifier)
            shift |= ssShift;
        if (mods & Qt::ControlModifier)
            shift |= ssCtrl;
        if (mods & Qt::AltModifier)
            shift |= ssAlt;
        const int key = e->key();
        if (key == Qt::Key_Backtab)
            shift |= ssShift;
        if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && (!m_memo->WantTab || (mods & Qt::ControlModifier))) {
            // Tab is text only with WantTab, and Ctrl+Tab always moves the focus
            if (mods & Qt::ControlModifier)
                QAbstractScrollArea::focusNextPrevChild(!(shift & ssShift));
            else
                e->ignore();
            return;
        }
        const int vkKey = vkOf(key);
        QChar ch;
        bool hasChar = false;
        if (mods & Qt::AltModifier) {
            // no character with Alt
        } else if (mods & Qt::ControlModifier) {
            if (key >= Qt::Key_A && key <= Qt::Key_Z) {
                ch = QChar(ushort(key - Qt::Key_A + 1));
                hasChar = true;
            }
        } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ch = QChar(13);
            hasChar = true;
        } else if (key == Qt::Key_Escape) {
            ch = QChar(27);
            hasChar = true;
        } else if (!e->text().isEmpty() && QChar::isPrint(e->text().toUcs4().value(0))) {
            // characters beyond 16 bits arrive as a surrogate pair
            const QString t = e->text();
            sendKey(vkKey, shift, t[0], true);
            for (int i = 1; i < t.size(); ++i)
                sendKey(0, 0, t[i], true);
            afterModelChange();
            e->accept();
            return;
        }
        if (!hasChar && (vkKey == vk::Other || key == 0 || key == Qt::Key_unknown)) {
            int k = vk::Other;
            m_memo->KeyDown(k, shift); // a key without a character
            QAbstractScrollArea::keyPressEvent(e);
            return;
        }
        sendKey(vkKey, shift, ch, hasChar);
        if (vkKey == vk::Escape) {
            HideCompletion();
            m_hintWin->hide();
        }
        afterModelChange();
        e->accept();
    } catch (const std::exception&) {
        afterModelChange();
    }
}

void ScriptEditor::inputMethodEvent(QInputMethodEvent* e)
{
    try {
        for (QChar c : e->commitString())
            sendKey(0, 0, c, true);
    } catch (const std::exception&) {
    }
    afterModelChange();
    e->accept();
}

QVariant ScriptEditor::inputMethodQuery(Qt::InputMethodQuery q) const
{
    if (q == Qt::ImCursorRectangle) {
        const QPoint c = viewCell(m_memo->CurX(), m_memo->CurY());
        return QRect(CellToPoint(c.x(), c.y()), QSize(2, m_cellH));
    }
    if (q == Qt::ImEnabled)
        return true;
    return QAbstractScrollArea::inputMethodQuery(q);
}

// ---------------------------------------------------------------- completion

void ScriptEditor::completionTimeout()
{
    m_openingByPause = true;
    m_memo->AutoCompleteTimerExpired();
    m_openingByPause = false;
}

void ScriptEditor::ShowAutoCompletion(bool dot, int dotX, int dotY)
{
    TScrCustomMemo& m = *m_memo;
    if (!m.AutoCompletion.Active || m.ReadOnly)
        return;
    // a source of entries: the styler's words, or the host's handler
    const TScrCustomMemoStyler* st = m.SyntaxStyles();
    if (st && m.UseStyler && !m.OnGetAutoCompletionList ? st->AutoCompletion().isEmpty() : !m.OnGetAutoCompletionList)
        return;
    bool show = true;
    if (m.OnBeforeAutoCompletion)
        m.OnBeforeAutoCompletion(m.TokenAtCursor().toUpper(), show);
    if (!show)
        return;
    m_complDot = dot;
    m_complAsked = !m_openingByPause;
    m_complDotX = dotX;
    m_complDotY = dotY;
    m_complCandidates = m.FillAutoCompletionList(QString());
    refilterCompletion();
}

bool ScriptEditor::completionToken(QString& token)
{
    TScrCustomMemo& m = *m_memo;
    if (m_complDot && m.CurY() == m_complDotY && m.CurX() >= m_complDotX)
        token = m.Line(m.CurY()).mid(m_complDotX, m.CurX() - m_complDotX);
    else if (m_complDot)
        return false; // the start token itself was erased
    else
        token = m.CompletionWordBeforeCursor();
    return true;
}

void ScriptEditor::refilterCompletion()
{
    TScrCustomMemo& m = *m_memo;
    QString token;
    if (!completionToken(token)) {
        HideCompletion();
        return;
    }
    int index = 0;
    const TCompletionList list = m.FilterAutoCompletionList(token.toUpper(), m_complCandidates, index);
    if (list.isEmpty()) {
        m_popup->hide();
        return;
    }
    if (!m_popup->isVisible() && m.OnStartAutoCompletion)
        m.OnStartAutoCompletion();
    // without SizeDropDown an open list keeps its width while it filters
    const bool keepWidth = m_popup->isVisible() && !m.AutoCompletion.SizeDropDown;
    const int width = m_popup->width();
    m_popup->SetEntries(list, index);
    // an open list stays where it opened while the name is typed; it is
    // never right of the caret, nor left of the view
    if (!m_popup->isVisible() || m.CurY() != m_complAnchorY || m.CurX() < m_complAnchorX
        || viewCell(m_complAnchorX, m_complAnchorY).x() < 0) {
        m_complAnchorX = m.CurX();
        m_complAnchorY = m.CurY();
    }
    const QPoint c = viewCell(m_complAnchorX, m_complAnchorY);
    m_popup->ShowAt(viewport()->mapToGlobal(CellToPoint(c.x(), c.y() + 1)), m_cellH, DPIFactor());
    if (keepWidth)
        m_popup->resize(width, m_popup->height());
    keepHintClearOfList();
}

// The list and the parameter hint both open at the caret line. When both are
// shown and meet, the hint goes to the other side of the line: above it when
// the list is below, below it when the list went above.
void ScriptEditor::keepHintClearOfList()
{
    if (!m_hintWin->isVisible() || !m_popup->isVisible() || !m_hintWin->geometry().intersects(m_popup->geometry()))
        return;
    const QPoint c = viewCell(m_memo->CurX(), m_memo->CurY());
    const int lineTop = viewport()->mapToGlobal(CellToPoint(c.x(), c.y())).y();
    const int lineBottom = lineTop + m_cellH;
    const int y = m_popup->y() >= lineBottom ? lineTop - m_hintWin->height() : lineBottom;
    m_hintWin->ShowAt(QPoint(m_hintWin->x(), y), lineTop, lineBottom);
}

void ScriptEditor::CancelCompletion()
{
    const bool open = m_popup->isVisible();
    HideCompletion();
    if (open && m_memo->OnCancelAutoCompletion)
        m_memo->OnCancelAutoCompletion();
}

void ScriptEditor::HideCompletion()
{
    m_completionTimer->stop();
    m_popup->hide();
}

bool ScriptEditor::acceptCompletion(bool addBrackets)
{
    TScrCustomMemo& m = *m_memo;
    const QString entry = m_popup->CurrentEntry();
    m_popup->hide();
    if (entry.isEmpty() || m.ReadOnly)
        return false;
    const bool brackets = m.AcceptAutoCompletion(entry, addBrackets, m_complDot, m_complDotX, m_complDotY);
    setFocus(); // after a click on the list the editor has the keys again
    afterModelChange();
    return brackets;
}

// Whether accepting the selected entry would put in the word the list is
// filtered by, as typed (in any case) and without brackets: the name was
// typed whole and there is nothing left to complete.
bool ScriptEditor::typedWholeName()
{
    QString token;
    const QString entry = m_popup->CurrentEntry();
    if (entry.isEmpty() || !completionToken(token) || token.isEmpty())
        return false;
    // the entry's name first (kind word and what follows the name left out),
    // so that the host's rewrite of the entry is asked for a likely match only
    const QString rest = entry.mid(entry.indexOf(QLatin1Char(' ')) + 1);
    int n = 0;
    while (n < rest.size() && !QStringLiteral(" (.:;").contains(rest[n]))
        ++n;
    if (token.compare(rest.left(n), Qt::CaseInsensitive) != 0)
        return false;
    bool brackets = false;
    const QString text = m_memo->AutoCompletionEntryText(entry, true, brackets);
    return !brackets && token.compare(text, Qt::CaseInsensitive) == 0;
}

bool ScriptEditor::handlePopupKey(QKeyEvent* e)
{
    // a page is the rows the list shows, less the one kept from the last page
    const int rowHeight = std::max(1, m_popup->sizeHintForRow(0));
    const int rows = std::max(1, m_popup->viewport()->height() / rowHeight - 1);
    int row = m_popup->currentRow();
    // a character typed on: an accept character accepts (without brackets)
    // and is typed; one that cannot continue the name cancels, and is typed;
    // a name's character is typed and filters the list
    auto typedOn = [this](QChar c) {
        if (m_memo->IsCompletionAcceptChar(c))
            acceptCompletion(false);
        else if (!m_memo->IsCompletionChar(c))
            CancelCompletion();
        return false;
    };
    if (altGrCharacter(e))
        return typedOn(e->text()[0]);
    switch (e->key()) {
    case Qt::Key_Up: row = std::max(0, row - 1); break;
    case Qt::Key_Down: row = std::min(m_popup->count() - 1, row + 1); break;
    case Qt::Key_PageUp: row = std::max(0, row - rows); break;
    case Qt::Key_PageDown: row = std::min(m_popup->count() - 1, row + rows); break;
    case Qt::Key_Home: row = 0; break;
    case Qt::Key_End: row = m_popup->count() - 1; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (typedWholeName()) {
            // nothing left to complete: the Enter makes its new line
            CancelCompletion();
            return false;
        }
        acceptCompletion(true);
        e->accept();
        return true;
    case Qt::Key_Space:
        if (e->modifiers() & Qt::ControlModifier)
            return false;
        if (!m_complAsked) {
            // a list that opened by itself while the author typed turns no
            // blank into an entry: it closes and the blank is typed
            CancelCompletion();
            return false;
        }
        // a list asked for takes Space as its accept key; the blank itself
        // is typed only when the memo counts it among the accept characters
        acceptCompletion(true);
        e->accept();
        return !m_memo->IsCompletionAcceptChar(QLatin1Char(' '));
    case Qt::Key_Tab:
    case Qt::Key_Backtab: // Shift+Tab: Tab all the same, it only closes the list
    case Qt::Key_Escape:
        HideCompletion();
        e->accept();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        CancelCompletion();
        return false;
    default: {
        const QString t = e->text();
        const bool modifierKey = e->key() == Qt::Key_Control || e->key() == Qt::Key_Shift ||
                                 e->key() == Qt::Key_Alt || e->key() == Qt::Key_Meta || e->key() == Qt::Key_AltGr;
        const bool ctrl = e->modifiers() & Qt::ControlModifier, alt = e->modifiers() & Qt::AltModifier;
        if (ctrl != alt && !modifierKey) { // Ctrl with Alt is AltGr on some systems: a character
            // a shortcut (undo, redo, cut, paste) changes the text the list
            // was made for: the list goes, the editor runs the shortcut
            CancelCompletion();
            return false;
        }
        if (!t.isEmpty() && t[0].isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return typedOn(t[0]);
        return false;
    }
    }
    m_popup->setCurrentRow(row);
    e->accept();
    return true;
}

void ScriptEditor::HideHint()
{
    m_hintWin->hide();
}

void ScriptEditor::ShowParameterHint()
{
    TScrCustomMemo& m = *m_memo;
    const QPoint caret = viewCell(m.CurX(), m.CurY());
    if (caret.y() < 0 || caret.y() > VisibleRows())
        return;
    QString p1, p2, p3;
    int active = 1;
    if (!m.UpdateParameterHint(p1, p2, p3, active)) {
        m_hintWin->hide();
        return;
    }
    m_hintTimer->start(m.HintTimerInterval());
    m_hintWin->SetParts(p1, p2, p3, active);
    if (const TScrCustomMemoStyler* st = m.SyntaxStyles())
        m_hintWin->SetColors(toQColor(st->HintParameter().BkColor, m_resolver.get()),
                             toQColor(st->HintParameter().TextColor, m_resolver.get()));
    QPoint cell = CellToPoint(caret.x(), caret.y() + 1);
    if (m.AutoHintParameterPosition == hpAboveCode)
        cell = CellToPoint(caret.x(), caret.y()) - QPoint(0, m_hintWin->sizeHint().height());
    QPoint at = viewport()->mapToGlobal(cell);
    // an open hint keeps its column while the arguments of the call on its
    // line are typed; on another line it opens afresh under the caret
    if (m_hintWin->isVisible() && m_hintLine == m.CurY())
        at.setX(m_hintWin->x());
    m_hintLine = m.CurY();
    const int lineTop = viewport()->mapToGlobal(CellToPoint(caret.x(), caret.y())).y();
    m_hintWin->ShowAt(at, lineTop, lineTop + m_cellH);
    keepHintClearOfList();
}

// ---------------------------------------------------------------- mouse

bool ScriptEditor::selectionContains(int pos) const
{
    const int s = m_memo->SelStart();
    return m_memo->HasSelection() && s < pos && pos < s + m_memo->SelLength();
}

void ScriptEditor::placeCursorAtMouse(QPoint pt, bool leftPress, Qt::KeyboardModifiers mods, Qt::MouseButton button)
{
    TScrCustomMemo& m = *m_memo;
    if (!TextRect().contains(pt))
        return;
    QPoint c = CellAtPoint(pt);
    int x = 0;
    if (leftPress && m.SelectionMode() == smText && !(mods & Qt::ShiftModifier)) {
        const int l = cellLine(QPoint(c.x(), std::max(0, c.y())), x);
        const int p = m.TextFromPos(x, l);
        if (selectionContains(p)) {
            m_selButtonDown = true;
            return;
        }
    }
    const int y0 = m.CurY();
    c.ry() = std::max(0, c.y());
    const int line = std::clamp(cellLine(c, x), 0, std::max(0, m.LineCount() - 1));
    const bool ae = m.AutoExpand;
    if (ae && m.CodeFoldingEnabled() && m.IsNode(line) && !m.GetExpandNode(line)) {
        const int len = int(m.Line(line).size());
        if (x > len && x < len + 5)
            m.AutoExpand = false;
    }
    // a click on the second half of a surrogate pair puts the caret before it
    const QString text = m.Line(line);
    if (x > 0 && x < text.size() && text[x - 1].isHighSurrogate() && text[x].isLowSurrogate())
        --x;
    m.PlaceCaret(x, line);
    m.AutoExpand = ae;
    if (m.CurY() != y0 && m.ActiveLineSettings().ActiveLineAtCursor) {
        m.SetActiveLine(m.CurY());
        if (m.OnActiveLineChange)
            m.OnActiveLineChange(m.CurY());
    }
    m.EnsureCursorVisible();
    if (!(leftPress && button == Qt::LeftButton))
        return;
    if (mods & Qt::ShiftModifier) {
        m.ExtendSelection();
    } else {
        m.ClearSelection();
    }
    m_leftButtonDown = true;
    // a link opens on Ctrl+click only, and only for web and mail addresses
    if ((mods & Qt::ControlModifier) && m.UrlAware() && m.CurY() < m.LineCount()) {
        const QString addr = m.ClickURL(m.Line(m.CurY()));
        if (!addr.isEmpty() && !m.OnURLClick && UrlOpener) {
            QString target = addr;
            if (target.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
                target.prepend(QLatin1String("http://"));
            if (allowedLink(target))
                UrlOpener(target);
        }
    }
}

void ScriptEditor::mousePressEvent(QMouseEvent* e)
{
    try {
        TScrCustomMemo& m = *m_memo;
        const QPoint pt = e->position().toPoint();
        m_selButtonDown = false;
        m_dragging = false;
        m_pressPos = pt;
        const int t0 = m.TopLine();
        if (!hasFocus())
            setFocus(Qt::MouseFocusReason);
        CancelCompletion();
        const bool inGutter = gutterWidth() > 0 && pt.x() < gutterWidth();
        const int line = CharFromPos(pt);
        if (inGutter && e->button() == Qt::RightButton && OnGutterRightClick && line >= 0)
            OnGutterRightClick(line);
        if (e->button() != Qt::LeftButton) {
            QAbstractScrollArea::mousePressEvent(e);
            return;
        }
        if (inGutter && line >= 0 && OnGutterClick)
            OnGutterClick(line);
        placeCursorAtMouse(pt, true, e->modifiers(), e->button());
        const bool inFold = m.CodeFoldingEnabled() && FoldColumnRect().contains(pt);
        if (m.ActiveLineSettings().ActiveLineAtCursor && !inGutter && !inFold)
            m.SetActiveLine(m.CurY());
        if (inFold && line >= 0 && m.IsNode(line)) {
            m.SetCurY(line);
            m.ClearSelection();
            m.ToggleNode(line);
            if (m.ActiveLineSettings().ActiveLineAtCursor)
                m.SetActiveLine(m.CurY());
            m.SetTopLine(t0);
            if (m.OnCodeFold)
                m.OnCodeFold(line, m.GetExpandNode(line));
        }
    } catch (const std::exception&) {
    }
    afterModelChange();
}

void ScriptEditor::mouseMoveEvent(QMouseEvent* e)
{
    try {
        TScrCustomMemo& m = *m_memo;
        const QPoint pt = e->position().toPoint();
        if (m_selButtonDown && (e->buttons() & Qt::LeftButton)) {
            if (DragAutomatic && !m.ReadOnly
                && (pt - m_pressPos).manhattanLength() >= 2) {
                m_selButtonDown = false;
                startSelectionDrag();
            }
            return;
        }
        // mouse cursor: the arrow outside the text and over a selection that
        // can be dragged, the hand over a link, else Cursor
        Qt::CursorShape shape = Cursor;
        if (!TextRect().contains(pt)) {
            shape = Qt::ArrowCursor;
        } else if (m.UrlAware() && !urlAtPoint(pt).isEmpty()) {
            shape = Qt::PointingHandCursor;
        } else if (DragAutomatic && m.HasSelection() && m.SelectionMode() == smText) {
            int x = 0;
            const int l = cellLine(CellAtPoint(pt), x);
            const int p = m.TextFromPos(x, l), s0 = m.SelStart();
            if (l < m.LineCount() && p >= s0 && p <= s0 + m.SelLength())
                shape = Qt::ArrowCursor;
        }
        if (viewport()->cursor().shape() != shape)
            viewport()->setCursor(shape);
        if ((e->buttons() & Qt::LeftButton) && m_leftButtonDown) {
            QPoint c = CellAtPoint(pt);
            c.ry() = std::clamp(visTop() + c.y(), 0, std::max(0, m.RowCount() - 1)) - visTop();
            int cx = 0;
            const int line = std::min(cellLine(c, cx), std::max(0, m.LineCount() - 1));
            const bool ae = m.AutoExpand;
            if (m.SelectionMode() == smBlock) {
                const int x = cx;
                m.AutoExpand = true;
                m.PlaceCaret(x, line);
                m.AutoExpand = ae;
                m.BlockSelection = {std::min(x, m.SelStartX), std::min(line, m.SelStartY), std::max(x, m.SelStartX),
                                    std::min(m.LineCount() - 1, std::max(line, m.SelStartY))};
            } else {
                int x = 0;
                if (c.x() < 0 && m.WordWrap() == wwNone)
                    m.SetLeftCol(0);
                else
                    x = std::min(cx, int(m.Line(line).size()));
                m.PlaceCaret(x, line);
            }
            m.EnsureCursorVisible();
            m.ExtendSelection();
            afterModelChange();
        }
    } catch (const std::exception&) {
    }
}

void ScriptEditor::mouseReleaseEvent(QMouseEvent* e)
{
    try {
        if (e->button() == Qt::LeftButton) {
            m_leftButtonDown = false;
            if (m_selButtonDown && !m_dragging) {
                m_memo->ClearSelection();
                m_selButtonDown = false;
                placeCursorAtMouse(e->position().toPoint(), false, e->modifiers(), e->button());
                m_memo->ClearSelection();
            }
        }
    } catch (const std::exception&) {
    }
    afterModelChange();
}

void ScriptEditor::mouseDoubleClickEvent(QMouseEvent* e)
{
    try {
        const QPoint pt = e->position().toPoint();
        if (e->button() == Qt::LeftButton && OnGutterDblClick && pt.x() < gutterWidth()) {
            const int line = CharFromPos(pt);
            if (line >= 0)
                OnGutterDblClick(line);
        }
        if (e->button() == Qt::LeftButton && TextRect().contains(pt)) {
            m_leftButtonDown = false;
            m_selButtonDown = false;
            placeCursorAtMouse(e->position().toPoint(), false, {}, e->button());
            m_memo->DoubleClickAtCursor();
            m_memo->EnsureCursorVisible();
        }
    } catch (const std::exception&) {
    }
    afterModelChange();
}

QString ScriptEditor::urlAtPoint(QPoint pt) const
{
    const TScrCustomMemo& m = *m_memo;
    const QPoint c = CellAtPoint(pt - QPoint(int(m_cellW / 2), 0));
    int x = 0;
    const int line = cellLine(c, x);
    if (c.y() < 0 || c.x() < 0 || line >= m.LineCount())
        return {};
    const QString s = m.Line(line);
    if (x < 0 || x >= s.size() || !m.IsURLAt(s, x))
        return {};
    return s;
}

bool ScriptEditor::viewportEvent(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        // The mouse hint: the model asks the host about the word, the token
        // or the gutter line under the mouse; the editor's own tool tip is
        // the hint where no handler answers.
        auto* he = static_cast<QHelpEvent*>(e);
        const QPoint pt = he->pos();
        QString hint;
        bool show = false;
        try {
            int x = 0;
            const int line = cellLine(CellAtPoint(pt - QPoint(int(m_cellW / 2), 0)), x);
            show = m_memo->MouseHint(x, line, pt.x() < gutterWidth(), toolTip(), hint);
        } catch (const std::exception&) {
            show = false;
        }
        if (show && !hint.isEmpty())
            QToolTip::showText(he->globalPos(), hint, viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(e);
}

// ---------------------------------------------------------------- clipboard and menu

bool ScriptEditor::CanPaste() const
{
    // a read-only editor takes nothing from the clipboard
    return !m_memo->ReadOnly && m_memo->CanPaste() && !QGuiApplication::clipboard()->text().isEmpty();
}

QMenu* ScriptEditor::CreateContextMenu()
{
    TScrCustomMemo& m = *m_memo;
    const auto& ui = m.UILanguage;
    auto* menu = new QMenu(this);
    // caption, a tab and the shortcut text; the command travels as the tag
    auto add = [&](const QString& caption, const char* key, bool enabled, int tag, int image) {
        QAction* a = menu->addAction(caption + QLatin1Char('\t') + QStringLiteral("Ctrl+") + QLatin1String(key));
        a->setEnabled(enabled);
        a->setData(tag);
        if (image >= 0 && image < ContextMenuImages.size())
            a->setIcon(QIcon(ContextMenuImages[image]));
    };
    add(ui.Undo, "Z", m.CanUndo() && !m.ReadOnly, cmUndo, 3);
    add(ui.Redo, "Y", m.CanRedo() && !m.ReadOnly, cmRedo, 4);
    menu->addSeparator();
    add(ui.Copy, "C", m.CanCopy(), cmCopy, 1);
    add(ui.Cut, "X", m.CanCut(), cmCut, 0);
    add(ui.Paste, "V", CanPaste(), cmPaste, 2);
    menu->addSeparator();
    add(ui.SelectAll, "A", true, cmSelectAll, -1);
    // built-in commands by their tag; every other action is the host's
    QObject::connect(menu, &QMenu::triggered, this, [this](QAction* a) {
        try {
            bool ok = false;
            const int tag = a->data().toInt(&ok);
            if (!(ok && m_memo->ContextMenuCommand(tag)) && OnCustomContextMenuClick)
                OnCustomContextMenuClick(a);
        } catch (const std::exception&) {
        }
        afterModelChange();
    });
    return menu;
}

void ScriptEditor::contextMenuEvent(QContextMenuEvent* e)
{
    if (e->pos().x() < gutterWidth())
        return;
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
    QMenu* menu = CreateContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (OnCustomizeContextMenu) {
        const QPoint c = CellAtPoint(e->pos());
        try {
            OnCustomizeContextMenu(c.x(), c.y(), menu);
        } catch (const std::exception&) {
        }
    }
    menu->popup(e->globalPos());
}

// ---------------------------------------------------------------- scroll hint and file drops

void ScriptEditor::showScrollHint(int value)
{
    if (!ScrollHint)
        return;
    QString text = m_memo->UILanguage.ScrollHint + QStringLiteral(": ") + QString::number(value + 1);
    if (OnScrollHint)
        OnScrollHint(value + 1, text);
    m_scrollHint->setText(text);
    m_scrollHint->adjustSize();
    m_scrollHint->move(QCursor::pos() + QPoint(10, 0));
    m_scrollHint->show();
}
