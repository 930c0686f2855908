#include "editor/view/completionpopup.h"
#include "editor/view/painters.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStyledItemDelegate>

namespace editor {

namespace {
// An entry's parts: the kind word with its blank, the name (drawn bold) and
// the rest from the first bracket or colon on.
struct EntryParts {
    QString kind, name, rest;
};

EntryParts splitEntry(const QString& entry)
{
    EntryParts e;
    const int sp = int(entry.indexOf(QLatin1Char(' ')));
    e.kind = sp >= 0 ? entry.left(sp + 1) : QString();
    const QString text = entry.mid(e.kind.size());
    int n = 0;
    while (n < text.size() && text[n] != QLatin1Char('(') && text[n] != QLatin1Char('[') && text[n] != QLatin1Char(':'))
        ++n;
    e.name = text.left(n);
    e.rest = text.mid(n);
    return e;
}

QFont boldOf(QFont f)
{
    f.setBold(true);
    return f;
}

// Draws "kind name rest": the kind word in its colour in a column as wide
// as the widest kind word, the name bold, the rest plain.
class KindDelegate : public QStyledItemDelegate {
public:
    explicit KindDelegate(CompletionPopup* list) : QStyledItemDelegate(list), m_list(list) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString entry = index.data().toString();
        const int kind = index.data(Qt::UserRole).toInt();
        const bool selected = option.state & QStyle::State_Selected;
        p->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
        const EntryParts e = splitEntry(entry);
        QRect r = option.rect.adjusted(2, 0, 0, 0);
        if (m_list->Settings().ShowImages) {
            const QPixmap img = m_list->KindImage(kind);
            if (!img.isNull()) {
                p->drawPixmap(option.rect.topLeft(), img);
                r.setLeft(option.rect.left() + 22);
            }
        }
        const QColor text = selected ? option.palette.highlightedText().color() : option.palette.text().color();
        const QFont plain = option.font, bold = boldOf(option.font);
        p->setFont(plain);
        if (!e.kind.isEmpty()) {
            p->setPen(selected ? text : m_list->KindColor(kind));
            p->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, e.kind);
            r.setLeft(r.left() + m_list->KindColumnWidth());
        }
        // an entry wider than the list ends in an ellipsis
        p->setPen(text);
        p->setFont(bold);
        const QString name = QFontMetrics(bold).elidedText(e.name, Qt::ElideRight, std::max(0, r.width()));
        p->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, name);
        if (name != e.name)
            return;
        r.setLeft(r.left() + QFontMetrics(bold).horizontalAdvance(e.name));
        p->setFont(plain);
        p->drawText(r, Qt::AlignVCenter | Qt::AlignLeft,
                    QFontMetrics(plain).elidedText(e.rest, Qt::ElideRight, std::max(0, r.width())));
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setWidth(1); // the rows are as wide as the list: nothing to scroll sideways
        if (m_list->Settings().ShowImages)
            s.setHeight(std::max(s.height(), 16)); // room for the kind image
        return s;
    }

private:
    CompletionPopup* m_list;
};
} // namespace

CompletionPopup::CompletionPopup(QWidget* parent, TAutoCompletion& settings, const TColorResolver* resolver)
    : QListWidget(parent), m_settings(&settings), m_resolver(resolver)
{
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    setFocusPolicy(Qt::NoFocus);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new KindDelegate(this));
    setUniformItemSizes(true);
    SetImageList({});
    m_grip = new QSizeGrip(this);
    m_grip->setVisible(settings.SizeDropDown);
}

void CompletionPopup::applyLook()
{
    const TAutoCompletion& s = *m_settings;
    QFont f(s.Font.Name);
    f.setPointSize(std::max(1, s.Font.Size));
    f.setBold(s.Font.Style & fsBold);
    f.setItalic(s.Font.Style & fsItalic);
    f.setUnderline(s.Font.Style & fsUnderline);
    f.setStrikeOut(s.Font.Style & fsStrikeOut);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, toQColor(s.Color, m_resolver));
    pal.setColor(QPalette::Text, toQColor(s.Font.Color, m_resolver));
    setPalette(pal);
}

void CompletionPopup::SetImageList(const QList<QPixmap>& list)
{
    Images.clear();
    if (list.isEmpty()) {
        for (const char* name : {"var", "prop", "event", "proc", "method"})
            Images << QPixmap(QStringLiteral(":/editor/kind_%1.xpm").arg(QLatin1String(name)));
        return;
    }
    for (int i = 0; i < 5; ++i)
        Images << list.value(i);
}

QPixmap CompletionPopup::KindImage(int kind) const
{
    // image list order: variable, property, event, procedure, method
    static const int index[] = {-1, 0, 1, 2, 4, 3, 3};
    const int i = kind >= 0 && kind <= 6 ? index[kind] : -1;
    return i >= 0 && i < Images.size() ? Images[i] : QPixmap();
}

int CompletionPopup::KindOf(int row) const
{
    const QListWidgetItem* it = item(row);
    return it ? it->data(Qt::UserRole).toInt() : ckIdentifier;
}

void CompletionPopup::hideEvent(QHideEvent* e)
{
    QListWidget::hideEvent(e);
    TAutoCompletion& s = *m_settings;
    if (s.KeepLastSize && width() > 0 && height() > 0) {
        // a side cut to the room on the screen keeps the size asked for; a
        // side the author changed (the size grip) is kept as it is now
        const int w = width() == m_given.width() ? m_wanted.width() : width();
        const int h = height() == m_given.height() ? m_wanted.height() : height();
        s.Width = int(std::lround(w / m_dpi));
        s.Height = int(std::lround(h / m_dpi));
        s.AutoWidth = false;
    }
}

void CompletionPopup::resizeEvent(QResizeEvent* e)
{
    QListWidget::resizeEvent(e);
    const QSize g = m_grip->sizeHint();
    m_grip->setGeometry(width() - g.width(), height() - g.height(), g.width(), g.height());
    m_grip->raise();
}

QColor CompletionPopup::KindColor(int kind) const
{
    const TAutoCompletion& s = *m_settings;
    TColor c = s.ColorIdentifier;
    switch (kind) {
    case ckVariable: c = s.ColorVar; break;
    case ckProperty: c = s.ColorProp; break;
    case ckEvent: c = s.ColorEvent; break;
    case ckMethod: c = s.ColorMethod; break;
    case ckFunction: c = s.ColorFunc; break;
    case ckProcedure: c = s.ColorProc; break;
    default: break;
    }
    return toQColor(c, m_resolver);
}

int CompletionPopup::EntryWidth(const QString& entry) const
{
    const EntryParts e = splitEntry(entry);
    const QFontMetrics plain(font()), bold(boldOf(font()));
    int w = e.kind.isEmpty() ? 0 : m_kindWidth;
    // a name without a bracket: the whole rest as wide as it is bold
    if (e.rest.startsWith(QLatin1Char('(')) || e.rest.startsWith(QLatin1Char('[')))
        w += bold.horizontalAdvance(e.name) + plain.horizontalAdvance(e.rest);
    else
        w += bold.horizontalAdvance(e.name + e.rest);
    return w;
}

void CompletionPopup::SetEntries(const TCompletionList& entries, int index)
{
    applyLook();
    clear();
    const QFontMetrics fm(font());
    m_kindWidth = 0;
    for (const TCompletionEntry& entry : entries) {
        auto* it = new QListWidgetItem(entry.Text, this);
        it->setData(Qt::UserRole, entry.Kind);
        m_kindWidth = std::max(m_kindWidth, fm.horizontalAdvance(splitEntry(entry.Text).kind));
    }
    if (count() > 0)
        setCurrentRow(std::clamp(index, 0, count() - 1));
}

QString CompletionPopup::CurrentEntry() const
{
    const QListWidgetItem* it = currentItem();
    return it ? it->text() : QString();
}

void CompletionPopup::ShowAt(QPoint global, int lineHeight, double dpiFactor)
{
    const TAutoCompletion& s = *m_settings;
    int w = int(std::lround(s.Width * dpiFactor));
    if (s.AutoWidth) {
        w = 0;
        for (int i = 0; i < count(); ++i)
            w = std::max(w, EntryWidth(item(i)->text()));
        w += (s.ShowImages ? 20 : 0) + verticalScrollBar()->sizeHint().width() + 8 + 2 * frameWidth();
    }
    if (s.MaxWidth > 0 && s.MaxWidth * dpiFactor < w)
        w = int(std::lround(s.MaxWidth * dpiFactor));
    const int h = int(std::lround(s.Height * dpiFactor));
    m_dpi = dpiFactor > 0 ? dpiFactor : 1.0;
    m_grip->setVisible(s.SizeDropDown);
    m_wanted = QSize(w, h);
    QRect r(global, QSize(w, h));
    const QScreen* screen = QGuiApplication::screenAt(global);
    if (!screen && parentWidget())
        screen = parentWidget()->screen();
    if (screen) {
        // Below the caret line when the list fits there, else above it when
        // it fits there, else on the side with more room and only as high as
        // that room: the list never covers the line being typed. Never wider
        // than the screen's free area, so that its scroll bar stays in view.
        const QRect avail = screen->availableGeometry();
        const int lineTop = global.y() - lineHeight;
        const int below = avail.bottom() + 1 - global.y(), above = lineTop - avail.top();
        r.setWidth(std::min(w, avail.width()));
        if (h > below && (h <= above || above > below)) {
            // above the line it is no higher than its rows, so that they
            // stand next to the line and not across an empty area
            const int rows = count() * std::max(1, sizeHintForRow(0)) + 2 * frameWidth();
            r.setHeight(std::clamp(std::min(above, rows), 1, h));
            r.moveBottom(lineTop - 1);
        } else {
            r.setHeight(std::clamp(below, 1, h));
        }
        if (r.right() > avail.right())
            r.moveRight(avail.right());
        if (r.left() < avail.left())
            r.moveLeft(avail.left());
        if (r.top() < avail.top())
            r.moveTop(avail.top());
    }
    m_given = r.size();
    setGeometry(r);
    show();
}

ParameterHintWindow::ParameterHintWindow(QWidget* parent) : QLabel(parent)
{
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    setTextFormat(Qt::RichText);
    setMargin(2);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::ToolTipText));
    setPalette(pal);
}

void ParameterHintWindow::SetParts(const QString& part1, const QString& part2, const QString& part3, int active)
{
    const QString mid = active == 2 ? QStringLiteral("<b>%1</b>").arg(part2.toHtmlEscaped()) : part2.toHtmlEscaped();
    setText(part1.toHtmlEscaped() + mid + part3.toHtmlEscaped());
}

void ParameterHintWindow::SetColors(const QColor& background, const QColor& text)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, text);
    setPalette(pal);
}

void ParameterHintWindow::paintEvent(QPaintEvent* e)
{
    QLabel::paintEvent(e);
    QPainter p(this);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ParameterHintWindow::mousePressEvent(QMouseEvent* e)
{
    QLabel::mousePressEvent(e);
    if (QWidget* editor = parentWidget()) {
        editor->window()->activateWindow();
        editor->setFocus();
        editor->update();
    }
}

void ParameterHintWindow::ShowAt(QPoint global, int lineTop, int lineBottom)
{
    // its own size (a window's adjustSize would stop at two thirds of the
    // screen and cut the text)
    setWordWrap(false);
    resize(sizeHint());
    QPoint at = global;
    const QScreen* screen = QGuiApplication::screenAt(global);
    if (!screen && parentWidget())
        screen = parentWidget()->screen();
    if (screen) {
        // on the screen's free area, moved left or up as far as it must be;
        // a list of parameters wider than the screen wraps
        const QRect avail = screen->availableGeometry();
        if (width() > avail.width()) {
            setWordWrap(true);
            resize(avail.width(), heightForWidth(avail.width()));
        }
        at.setX(std::max(avail.left(), std::min(at.x(), avail.right() + 1 - width())));
        at.setY(std::max(avail.top(), std::min(at.y(), avail.bottom() + 1 - height())));
        // moved onto the caret line by the screen's edge: the other side of it
        if (lineBottom > lineTop && at.y() < lineBottom && at.y() + height() > lineTop)
            at.setY(global.y() >= lineTop ? lineTop - height() : lineBottom);
    }
    move(at);
    show();
}

} // namespace editor
