#include "editor/view/completionpopup.h"
#include "editor/view/painters.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>

namespace editor {

namespace {
// Draws "kind name": the kind word in its colour, the rest in the text colour.
class KindDelegate : public QStyledItemDelegate {
public:
    explicit KindDelegate(CompletionPopup* list) : QStyledItemDelegate(list), m_list(list) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString entry = index.data().toString();
        const bool selected = option.state & QStyle::State_Selected;
        p->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
        const int sp = int(entry.indexOf(QLatin1Char(' ')));
        const QString kind = sp > 0 ? entry.left(sp) : QString();
        const QString rest = sp > 0 ? entry.mid(sp + 1) : entry;
        QRect r = option.rect.adjusted(2, 0, -2, 0);
        const QColor text = selected ? option.palette.highlightedText().color() : option.palette.text().color();
        if (!kind.isEmpty()) {
            p->setPen(selected ? text : m_list->KindColor(entry));
            p->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, kind);
            r.setLeft(r.left() + option.fontMetrics.horizontalAdvance(QStringLiteral("procedure ")));
        }
        p->setPen(text);
        p->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, rest);
    }

private:
    CompletionPopup* m_list;
};
} // namespace

CompletionPopup::CompletionPopup(QWidget* parent) : QListWidget(parent)
{
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    setFocusPolicy(Qt::NoFocus);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new KindDelegate(this));
    setUniformItemSizes(true);
}

QColor CompletionPopup::KindColor(const QString& entry) const
{
    const QString kind = entry.section(QLatin1Char(' '), 0, 0).toLower();
    TColor c = Settings.ColorIdentifier;
    if (kind == QLatin1String("function"))
        c = Settings.ColorFunc;
    else if (kind == QLatin1String("procedure"))
        c = Settings.ColorProc;
    else if (kind == QLatin1String("var") || kind == QLatin1String("property") || kind == QLatin1String("const"))
        c = Settings.ColorVar;
    else if (kind == QLatin1String("event"))
        c = Settings.ColorEvent;
    else if (kind == QLatin1String("method") || kind == QLatin1String("constructor"))
        c = Settings.ColorMethod;
    return toQColor(c, nullptr);
}

void CompletionPopup::SetEntries(const QStringList& entries, int index)
{
    clear();
    addItems(entries);
    if (count() > 0)
        setCurrentRow(std::clamp(index, 0, count() - 1));
}

QString CompletionPopup::CurrentEntry() const
{
    const QListWidgetItem* it = currentItem();
    return it ? it->text() : QString();
}

void CompletionPopup::ShowAt(QPoint global, int lineHeight)
{
    const int rowH = std::max(sizeHintForRow(0), fontMetrics().height());
    const int rows = std::clamp(count(), 1, 10);
    int w = Settings.Width;
    if (Settings.SizeDropDown) {
        for (int i = 0; i < count(); ++i)
            w = std::max(w, fontMetrics().horizontalAdvance(item(i)->text()) + 40);
    }
    const int h = rows * rowH + 4;
    QRect r(global, QSize(w, h));
    if (const QScreen* s = QGuiApplication::screenAt(global)) {
        const QRect avail = s->availableGeometry();
        if (r.bottom() > avail.bottom())
            r.moveBottom(global.y() - lineHeight);
        if (r.right() > avail.right())
            r.moveRight(avail.right());
        if (r.left() < avail.left())
            r.moveLeft(avail.left());
        if (r.top() < avail.top())
            r.moveTop(avail.top());
    }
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

void ParameterHintWindow::ShowAt(QPoint global)
{
    adjustSize();
    move(global);
    show();
}

} // namespace editor
