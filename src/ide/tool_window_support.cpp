#include "ide/tool_window_support.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numbers.h"
#include "project/project.h"
#include <QClipboard>
#include <QCollator>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QTableWidget>
#include <algorithm>

namespace ide {

QString ScriptQuoted(const QString& text)
{
    QString doubled = text;
    doubled.replace(u'\'', QStringLiteral("''"));
    return u'\'' + doubled + u'\'';
}

bool IsPascalNumberLiteral(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]+)?([eE][+-]?[0-9]+)?$"));
    const QString t = text.trimmed();
    const QRegularExpressionMatch m = number.match(t);
    if (!m.hasMatch())
        return false;
    // Only a value the compiler reads: a finite number that is not too
    // small to be told from zero, or a whole number within 64 bits
    // (unsigned when it is positive).
    bool ok = false;
    if (m.capturedLength(1) > 0 || m.capturedLength(2) > 0)
        (void)t.toDouble(&ok);
    else if (t.startsWith(u'-'))
        (void)t.toLongLong(&ok);
    else
        (void)QStringView(t).mid(t.startsWith(u'+') ? 1 : 0).toULongLong(&ok);
    return ok;
}

QString ResultText(const TResult& value)
{
    switch (value.dataType) {
    case rdtDouble:
        return rtl::FloatToStr(value.valueDouble, rtl::formatSettings());
    case rdtBoolean:
        return value.valueBoolean ? QStringLiteral("True") : QStringLiteral("False");
    case rdtString:
        return value.valueString;
    case rdtError:
        return value.valueError;
    }
    return QString();
}

namespace {

QCollator caseInsensitiveCollator()
{
    QCollator collator;  // the user's locale
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

} // namespace

void SortCaseInsensitive(QStringList& texts)
{
    const QCollator collator = caseInsensitiveCollator();
    std::stable_sort(texts.begin(), texts.end(),
                     [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
}

void FillNameValueGrid(QTableWidget* grid, NameValueRows rows)
{
    const QCollator collator = caseInsensitiveCollator();
    std::stable_sort(rows.begin(), rows.end(), [&collator](const auto& a, const auto& b) {
        return collator.compare(a.first + u'=' + a.second, b.first + u'=' + b.second) < 0;
    });
    grid->setUpdatesEnabled(false);
    grid->clearContents();
    grid->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        grid->setItem(i, 0, new QTableWidgetItem(rows[size_t(i)].first));
        grid->setItem(i, 1, new QTableWidgetItem(rows[size_t(i)].second));
    }
    grid->setUpdatesEnabled(true);
}

QTableWidget* NewNameValueGrid(QWidget* parent, int keyWidth, int valueWidth)
{
    auto* grid = new QTableWidget(0, 2, parent);
    grid->setHorizontalHeaderLabels({QStringLiteral("Key"), QStringLiteral("Value")});
    grid->verticalHeader()->hide();
    grid->setColumnWidth(0, keyWidth);
    grid->setColumnWidth(1, valueWidth);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

void SetClipboardText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

void ShowToolWindow(QWidget* window)
{
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    FitToScreen(window);
    window->raise();
    window->activateWindow();
}

namespace {

void fitNow(QWidget* window)
{
    if (window->isMaximized() || window->isFullScreen())
        return;
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    const QSize margins = frame.size() - window->size();
    const QSize fitted = window->size().boundedTo(area.size() - margins);
    if (fitted != window->size())
        window->resize(fitted);
    const QSize outer = fitted + margins;
    const QPoint topLeft(std::max(area.left(), std::min(frame.x(), area.left() + area.width() - outer.width())),
                         std::max(area.top(), std::min(frame.y(), area.top() + area.height() - outer.height())));
    if (topLeft != frame.topLeft())
        window->move(topLeft);
}

// Fits its window again at the first move or resize that shows the window
// manager's frame (it comes after the window is shown), then goes.
class FrameWatch : public QObject {
public:
    explicit FrameWatch(QWidget* window) : QObject(window)
    {
        setObjectName(QStringLiteral("ide_frame_watch"));
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Move || e->type() == QEvent::Resize) {
            auto* window = static_cast<QWidget*>(watched);
            if (window->frameGeometry().size() != window->size()) {
                window->removeEventFilter(this);
                deleteLater();
                fitNow(window);
            }
        }
        return false;
    }
};

} // namespace

void FitToScreen(QWidget* window)
{
    fitNow(window);
    if (window->frameGeometry().size() == window->size()
        && !window->findChild<QObject*>(QStringLiteral("ide_frame_watch"), Qt::FindDirectChildrenOnly))
        new FrameWatch(window);
}

QMenu* OneCommandMenu(QAbstractItemView* view, const QString& caption, const std::function<void()>& command)
{
    auto* menu = new QMenu(view);
    QObject::connect(menu->addAction(caption), &QAction::triggered, view, [view, command] { Guarded(view, command); });
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(view, &QWidget::customContextMenuRequested, menu,
                     [view, menu](const QPoint& pos) { menu->popup(view->viewport()->mapToGlobal(pos)); });
    return menu;
}

void Guarded(QWidget* parent, const std::function<void()>& body)
{
    try {
        body();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        const QString text = dynamic_cast<const Exception*>(&e) ? static_cast<const Exception&>(e).message()
                                                                : QString::fromLocal8Bit(e.what());
        QMessageBox::critical(parent, QGuiApplication::applicationDisplayName(), text);
    } catch (...) {
        QMessageBox::critical(parent, QGuiApplication::applicationDisplayName(), QStringLiteral("Unknown error"));
    }
}

} // namespace ide
