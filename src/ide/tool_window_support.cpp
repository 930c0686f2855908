#include "ide/tool_window_support.h"
#include "editor/view/completionpopup.h"
#include "editor/view/scripteditor.h"
#include "engine/debug/machine_debug.h"
#include "ide/tool_windows.h"
#include "ide/window_frame.h"
#include "ide/window_stacking.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numbers.h"
#include "project/project.h"
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCollator>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTableWidget>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <algorithm>
#include <optional>
#include <utility>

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
        auto* key = new QTableWidgetItem(rows[size_t(i)].first);
        key->setFlags(key->flags() & ~Qt::ItemIsEditable);
        grid->setItem(i, 0, key);
        grid->setItem(i, 1, new QTableWidgetItem(rows[size_t(i)].second));
    }
    grid->setUpdatesEnabled(true);
}

QTableWidget* NewNameValueGrid(QWidget* parent, int keyWidth)
{
    auto* grid = new QTableWidget(0, 2, parent);
    grid->setHorizontalHeaderLabels({QStringLiteral("Key"), QStringLiteral("Value")});
    grid->verticalHeader()->hide();
    grid->setColumnWidth(0, keyWidth);
    StretchLastColumn(grid->horizontalHeader());
    ShowCutTextsInToolTips(grid);
    return grid;
}

void SetClipboardText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

void StretchLastColumn(QHeaderView* header)
{
    // A stretched section never gets narrower than it was when the stretch
    // began, so it begins at its least.
    header->resizeSection(header->count() - 1, header->minimumSectionSize());
    header->setStretchLastSection(true);
}

namespace {

class CutTextToolTips : public QObject {
public:
    CutTextToolTips(QAbstractItemView* view) : QObject(view), m_view(view) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::ToolTip || watched != m_view->viewport())
            return false;
        auto* help = static_cast<QHelpEvent*>(e);
        const QModelIndex index = m_view->indexAt(help->pos());
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!index.isValid() || text.isEmpty())
            return false;
        // The width the delegate would need for the whole text.
        QStyleOptionViewItem option;
        option.initFrom(m_view->viewport());
        option.font = m_view->font();
        const QRect cell = m_view->visualRect(index);
        option.rect = cell;
        if (m_view->itemDelegateForIndex(index)->sizeHint(option, index).width() <= cell.width())
            return false;
        QToolTip::showText(help->globalPos(), text, m_view->viewport(), cell);
        return true;
    }

private:
    QAbstractItemView* m_view;
};

} // namespace

void ShowCutTextsInToolTips(QAbstractItemView* view)
{
    view->viewport()->installEventFilter(new CutTextToolTips(view));
}

namespace {

void collectTabStops(QLayout* layout, std::vector<QWidget*>& stops)
{
    for (int i = 0; layout && i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QLayout* inner = item->layout()) {
            collectTabStops(inner, stops);
        } else if (QWidget* w = item->widget()) {
            if (w->focusPolicy() & Qt::TabFocus)
                stops.push_back(w);
            collectTabStops(w->layout(), stops);
        }
    }
}

// The access key of a caption, upper-cased; null when it has none ("&&" is
// an ampersand).
QChar accessKey(const QString& caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] != u'&')
            return caption[i + 1].toUpper();
        ++i;
    }
    return QChar();
}

// Letters for the entries of one menu: each entry's letters in the order it
// prefers them, and the letter each entry has. An entry that finds all its
// letters taken may take one from an entry that can move to another.
struct MenuLetters {
    std::vector<std::vector<std::pair<QChar, qsizetype>>> wanted;  // letter, position in the caption
    QHash<QChar, size_t> owner;
    std::vector<qsizetype> given;

    bool give(size_t entry, QSet<QChar>& tried)
    {
        for (const auto& [letter, position] : wanted[entry]) {
            if (tried.contains(letter))
                continue;
            tried.insert(letter);
            const auto held = owner.constFind(letter);
            if (held == owner.cend() || give(*held, tried)) {
                owner[letter] = entry;
                given[entry] = position;
                return true;
            }
        }
        return false;
    }
};

} // namespace

void GiveMenuLetters(const QList<QAction*>& entries)
{
    QSet<QChar> fixed;
    std::vector<QAction*> open;
    for (QAction* a : entries) {
        if (a->isSeparator() || a->text().isEmpty())
            continue;
        if (accessKey(a->text()).isNull())
            open.push_back(a);
        else
            fixed.insert(accessKey(a->text()));
    }
    MenuLetters letters;
    letters.given.assign(open.size(), -1);
    for (const QAction* a : open) {
        // The letters that start a word first, then the others; a shortcut
        // shown after a tab is no part of the caption.
        const QString caption = a->text().section(u'\t', 0, 0);
        std::vector<std::pair<QChar, qsizetype>> wanted;
        for (const bool wordStart : {true, false})
            for (qsizetype i = 0; i < caption.size(); ++i) {
                const QChar c = caption[i].toUpper();
                const bool startsWord = i == 0 || !caption[i - 1].isLetterOrNumber();
                if (startsWord != wordStart || !c.isLetterOrNumber() || fixed.contains(c)
                    || std::any_of(wanted.begin(), wanted.end(), [c](const auto& w) { return w.first == c; }))
                    continue;
                wanted.emplace_back(c, i);
            }
        letters.wanted.push_back(std::move(wanted));
    }
    for (size_t e = 0; e < open.size(); ++e) {
        // The first free letter it prefers, else one another entry gives up.
        const auto& wanted = letters.wanted[e];
        const auto free = std::find_if(wanted.begin(), wanted.end(),
                                       [&](const auto& w) { return !letters.owner.contains(w.first); });
        if (free != wanted.end()) {
            letters.owner[free->first] = e;
            letters.given[e] = free->second;
        } else {
            QSet<QChar> tried;
            letters.give(e, tried);
        }
    }
    for (size_t e = 0; e < open.size(); ++e)
        if (letters.given[e] >= 0) {
            const QString caption = open[e]->text();
            open[e]->setText(caption.left(letters.given[e]) + u'&' + caption.mid(letters.given[e]));
        }
}

void TabOrderFollowsLayout(QWidget* window)
{
    std::vector<QWidget*> stops;
    collectTabStops(window->layout(), stops);
    for (size_t i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}

namespace {

// Makes the tool windows behave as windows the main window owns: they stay
// above it, they are minimised with it and come back with it. Each is still
// a window of its own for the window manager (not transient for the main
// window, which it would minimise with itself), so minimising one minimises
// only that one.
class OwnedWindows : public QObject {
public:
    explicit OwnedWindows(QWidget* main) : QObject(main), m_main(main)
    {
        setObjectName(QStringLiteral("ide_owned_windows"));
        main->installEventFilter(this);
        // The window manager raises the main window at a click into it or on
        // its frame, also when it is active already (no activation follows):
        // each change of the stacking order is looked at.
        m_stackingKnown = stacking::Watch(this, [this] { keepAbove(); });
    }

    void add(QWidget* window)
    {
        if (!m_windows.contains(window))
            m_windows.append(window);
    }

    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::WindowActivate && !m_stackingKnown) {
            // No order to read: raised when the main window becomes active
            // (a click into it raised it over them), without the focus.
            for (QWidget* w : shown())
                w->raise();
        } else if (e->type() == QEvent::WindowStateChange) {
            followMinimised();
        }
        return false;
    }

private:
    std::vector<QWidget*> shown()
    {
        m_windows.removeAll(nullptr);
        std::vector<QWidget*> r;
        for (const QPointer<QWidget>& w : std::as_const(m_windows))
            if (w->isVisible() && !w->isMinimized())
                r.push_back(w);
        return r;
    }

    // Puts the shown windows that the main window covers back above it, in
    // their order; the program's other windows that were above the main
    // window go above them again. Each is put above the one placed before
    // it, which holds whether the window manager honours the sibling of the
    // request or raises to the top. A window transient for another (a
    // dialog over the main window) is not restacked: the window manager
    // raises its owner along with it, which would cover the tool windows
    // again, and so on at each answer. While such a window is modal, the main window and it stay the
    // topmost pair and nothing is restacked; the tool windows come back
    // above the main window when it closes (the order changes then).
    void keepAbove()
    {
        if (!m_main->isVisible() || m_main->isMinimized())
            return;
        const std::vector<WId> order = stacking::Order();
        const auto main = std::find(order.begin(), order.end(), m_main->internalWinId());
        if (main == order.end())
            return;
        const std::vector<QWidget*> owned = shown();
        auto ownedWith = [&owned](WId id) {
            const auto w = std::find_if(owned.begin(), owned.end(), [id](QWidget* o) { return o->internalWinId() == id; });
            return w == owned.end() ? nullptr : *w;
        };
        std::vector<QWidget*> covered;
        for (auto id = order.begin(); id != main; ++id)
            if (QWidget* w = ownedWith(*id))
                covered.push_back(w);
        if (covered.empty())
            return;
        std::vector<QWidget*> over;
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (auto id = main + 1; id != order.end(); ++id) {
            const auto w = std::find_if(windows.begin(), windows.end(),
                                        [id](QWidget* t) { return t->isVisible() && t->internalWinId() == *id; });
            if (w == windows.end() || ownedWith(*id))
                continue;
            const QWindow* handle = (*w)->windowHandle();
            if (!handle || !handle->transientParent())
                over.push_back(*w);
            else if ((*w)->isModal())
                return;
        }
        const QWidget* below = m_main;
        for (QWidget* w : covered) {
            stacking::PutAbove(w, below);
            below = w;
        }
        for (QWidget* w : over) {
            stacking::PutAbove(w, below);
            below = w;
        }
    }

    // Minimised with the main window, the shown windows are minimised too;
    // when it comes back, they come back (those minimised on their own
    // before stay so), and the main window keeps the focus.
    void followMinimised()
    {
        if (m_main->isMinimized()) {
            for (QWidget* w : shown()) {
                m_minimisedWithMain.append(w);
                w->showMinimized();
            }
        } else if (!m_minimisedWithMain.isEmpty()) {
            const QList<QPointer<QWidget>> back = std::exchange(m_minimisedWithMain, {});
            for (const QPointer<QWidget>& w : back)
                if (w && w->isVisible() && w->isMinimized())
                    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
            // A window manager activates a window it brings back.
            m_main->activateWindow();
        }
    }

    QWidget* m_main;
    QList<QPointer<QWidget>> m_windows;
    QList<QPointer<QWidget>> m_minimisedWithMain;
    bool m_stackingKnown = false;
};

} // namespace

void KeepAboveMainWindow(QWidget* window)
{
    QWidget* main = FormMain ? FormMain->widget() : nullptr;
    if (!main || window->parentWidget() || window == main->window())
        return;
    main = main->window();
    auto* owned = main->findChild<OwnedWindows*>(QStringLiteral("ide_owned_windows"), Qt::FindDirectChildrenOnly);
    if (!owned)
        owned = new OwnedWindows(main);
    owned->add(window);
}

namespace {

// Return, Enter and Escape typed into an editable combo box go to its dialog
// (the default button, Cancel), as they do from a line edit: the combo box
// would keep them or add the typed text to its list first (Return), or its
// edit's completion would keep them. While the combo box's list is open the
// list has the keys.
class DialogKeysFromComboEdits : public QObject {
public:
    explicit DialogKeysFromComboEdits(QDialog* dialog) : QObject(dialog), m_dialog(dialog)
    {
        setObjectName(QStringLiteral("ide_dialog_keys_from_combo_edits"));
    }

    // The combo box has the focus and hands the keys to its edit.
    void watch(QComboBox* combo) { combo->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool dialogKey = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter
                               || key->key() == Qt::Key_Escape;
        if (!dialogKey || (key->modifiers() & ~Qt::KeypadModifier))
            return false;
        auto* combo = qobject_cast<QComboBox*>(watched);
        if (!combo || !combo->isEditable() || combo->view()->isVisible())
            return false;
        QKeyEvent forwarded(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
        QCoreApplication::sendEvent(m_dialog, &forwarded);
        return true;
    }

private:
    QDialog* m_dialog;
};

} // namespace

namespace {

// Closes its window on an Escape that reached the window (no control used
// it) or that an editor of the window got with nothing of its own up.
class EscapeCloses : public QObject {
public:
    explicit EscapeCloses(QWidget* window) : QObject(window), m_window(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape || (key->modifiers() & ~Qt::KeypadModifier))
            return false;
        if (auto* editor = dynamic_cast<ScriptEditor*>(watched)) {
            if (editor->Popup()->isVisible() || editor->HintWindow()->isVisible())
                return false;
        } else if (watched != m_window) {
            return false;
        }
        m_window->close();
        return true;
    }

private:
    QWidget* m_window;
};

} // namespace

void CloseOnEscape(QWidget* window, const QList<ScriptEditor*>& editors)
{
    auto* filter = new EscapeCloses(window);
    window->installEventFilter(filter);
    for (ScriptEditor* editor : editors)
        editor->installEventFilter(filter);
}

void PassDialogKeysFromComboEdits(QDialog* dialog)
{
    auto* keys = dialog->findChild<DialogKeysFromComboEdits*>(QStringLiteral("ide_dialog_keys_from_combo_edits"),
                                                              Qt::FindDirectChildrenOnly);
    if (!keys)
        keys = new DialogKeysFromComboEdits(dialog);
    for (QComboBox* combo : dialog->findChildren<QComboBox*>()) {
        combo->removeEventFilter(keys);
        keys->watch(combo);
    }
}

namespace {

class ArrowsSelectCurrent : public QObject {
public:
    explicit ArrowsSelectCurrent(QAbstractItemView* list) : QObject(list) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* list = qobject_cast<QAbstractItemView*>(watched);
        if (!list || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Up && key->key() != Qt::Key_Down) || key->modifiers() != Qt::NoModifier)
            return false;
        // The list moves first; an entry it stays on is selected after.
        const QModelIndex before = list->currentIndex();
        watched->event(event);
        const QModelIndex current = list->currentIndex();
        if (current.isValid() && current == before && list->selectionModel()
            && !list->selectionModel()->isSelected(current))
            list->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
        return true;
    }
};

class FocusSelectsCurrent : public QObject {
public:
    explicit FocusSelectsCurrent(QAbstractItemView* list) : QObject(list) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* list = qobject_cast<QAbstractItemView*>(watched);
        if (!list || event->type() != QEvent::FocusIn
            || static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
            return false;
        // The list takes the focus first (it may make its first entry
        // current, unselected); the entry is selected after.
        watched->event(event);
        QItemSelectionModel* selection = list->selectionModel();
        const QAbstractItemModel* model = list->model();
        if (selection && model && !selection->hasSelection() && model->rowCount(list->rootIndex()) > 0) {
            QModelIndex current = list->currentIndex();
            if (!current.isValid())
                current = model->index(0, 0, list->rootIndex());
            selection->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        return true;
    }
};

} // namespace

void ArrowsSelectTheCurrentEntry(QAbstractItemView* list)
{
    list->installEventFilter(new ArrowsSelectCurrent(list));
}

void FocusSelectsTheCurrentEntry(QAbstractItemView* list)
{
    list->installEventFilter(new FocusSelectsCurrent(list));
}

int ExecOverMainWindow(QDialog* dialog)
{
    QWidget* owner = FormMain ? FormMain->widget() : nullptr;
    if (owner && dialog->parentWidget() != owner)
        dialog->setParent(owner, dialog->windowFlags());
    PassDialogKeysFromComboEdits(dialog);
    return dialog->exec();
}

namespace {

// Where the main window's menus and tool bar stand on the screen, and the
// room below them; none while the main window is not in sight.
struct MainWindowBars {
    QWidget* main;
    QRect bars;           // the menu bar and the tool bars, from the menu bar's top
    QPoint client;        // the top left corner of the client area, below them
    QRect area;           // the screen's available area
    QSize frameExtra;     // what a frame adds to a window's size, as the main window's
    QPoint clientInFrame; // where a frame holds its window, as the main window's
};

// A window that has its native window but has not been framed yet (as it
// is being shown) is moved by its client area; its frame comes around it.
bool placedByClientArea(const QWidget* window)
{
    return window->windowHandle() && window->frameGeometry().size() == window->size();
}

std::optional<MainWindowBars> mainWindowBars()
{
    QWidget* main = FormMain ? FormMain->widget() : nullptr;
    if (!main)
        return std::nullopt;
    main = main->window();
    auto* mainWindow = qobject_cast<QMainWindow*>(main);
    if (!mainWindow || !main->isVisible() || main->isMinimized() || !mainWindow->centralWidget())
        return std::nullopt;
    MainWindowBars b;
    b.main = main;
    b.client = mainWindow->centralWidget()->mapToGlobal(QPoint(0, 0));
    const QPoint top = mainWindow->menuWidget() ? mainWindow->menuWidget()->mapToGlobal(QPoint(0, 0))
                                                : main->mapToGlobal(QPoint(0, 0));
    b.bars = QRect(QPoint(main->mapToGlobal(QPoint(0, 0)).x(), top.y()),
                   QPoint(main->mapToGlobal(QPoint(main->width() - 1, 0)).x(), b.client.y() - 1));
    b.area = main->screen()->availableGeometry();
    b.frameExtra = (main->frameGeometry().size() - main->size()).expandedTo(QSize(0, 0));
    b.clientInFrame = main->geometry().topLeft() - main->frameGeometry().topLeft();
    return b;
}

// Puts a window's frame corner below the main window's bars (at the left
// edge given, lower by the steps given), its height made no more than the
// room below that where the window may be made smaller.
void placeBelowBars(QWidget* window, int left, const MainWindowBars& b, int lower = 0)
{
    const int top = std::max(b.client.y(), b.area.top()) + lower;
    const int room = b.area.bottom() + 1 - top - b.frameExtra.height();
    if (room > 0 && window->height() > room)
        window->resize(window->width(), std::max(room, window->minimumHeight()));
    // The frame's corner goes there (a window's place is its frame's).
    const QPoint corner(std::max(left, b.area.left()), top);
    window->move(placedByClientArea(window) ? corner + b.clientInFrame : corner);
}

// A window the main window's menus and tool bar are kept in sight of: a
// top-level window of the program's other than the main window, its menus
// and tips.
bool keepsBarsInSight(const QWidget* window, const MainWindowBars& b)
{
    const Qt::WindowType type = window->windowType();
    return window->isWindow() && window != b.main && type != Qt::Popup && type != Qt::ToolTip
           && type != Qt::SplashScreen && type != Qt::Desktop;
}

// The frame moved just below the main window's menus and tool bar when it
// covers them (its left edge kept, its height made no more than the room
// below them); as it was when it covers nothing of them, or when the
// window's least height does not fit below them.
QRect clearOfMainBars(const QWidget* window, const QRect& frame, const QRect& area, int minimumHeight)
{
    const auto b = mainWindowBars();
    if (!b || !keepsBarsInSight(window, *b) || !frame.intersects(b->bars))
        return frame;
    const int top = std::max(b->bars.bottom() + 1, area.top());
    const int height = std::min(frame.height(), area.bottom() + 1 - top);
    if (height < minimumHeight)
        return frame;
    return QRect(frame.left(), top, frame.width(), height);
}

} // namespace

void PlaceFirstTime(QWidget* window)
{
    // A place set by the program (a saved one) or had before stays.
    if (window->testAttribute(Qt::WA_Moved) || window->property("ide_placed").toBool())
        return;
    window->setProperty("ide_placed", true);
    if (window->parentWidget())
        return;
    const auto bars = mainWindowBars();
    if (!bars)
        return;
    const QPoint first(std::max(bars->client.x(), bars->area.left()), std::max(bars->client.y(), bars->area.top()));
    const QRect room(first, bars->area.bottomRight());
    // The frames of the program's other windows in sight (not its menus or
    // tips); one just shown has no frame yet, and gets one as the main
    // window's around it.
    std::vector<QRect> others;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == window || w == bars->main || !w->isVisible()
            || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
            continue;
        QRect frame = w->frameGeometry();
        if (frame.size() == w->size())
            frame = QRect(w->geometry().topLeft() - bars->clientInFrame, w->size() + bars->frameExtra);
        others.push_back(frame);
    }
    auto covers = [&](const QRect& frame) {
        return std::any_of(others.begin(), others.end(), [&](const QRect& r) { return r.intersects(frame); });
    };
    // The first free place, from the top left: the room's corner (where a
    // window too tall for the room is made smaller), else beside or below
    // another window, where the window fits whole.
    const QSize size = window->size() + bars->frameExtra;
    std::vector<QPoint> corners{first};
    for (const QRect& r : others)
        for (const QPoint c : {QPoint(r.right() + 1, first.y()), QPoint(r.right() + 1, r.top()),
                               QPoint(first.x(), r.bottom() + 1), QPoint(r.left(), r.bottom() + 1)})
            corners.push_back(c);
    std::stable_sort(corners.begin(), corners.end(),
                     [](const QPoint& a, const QPoint& b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); });
    for (const QPoint& c : corners) {
        QRect frame(c, size);
        if (c == first)
            frame.setHeight(std::min(frame.height(), room.height()));
        if (room.contains(frame) && !covers(frame)) {
            placeBelowBars(window, c.x(), *bars, c.y() - first.y());
            return;
        }
    }
    // No free place: cascaded from the corner, a title bar's height apart
    // from the windows there, so each title bar stays in sight.
    const int step = std::max(bars->clientInFrame.y(), 16);
    auto near = [&](const QPoint& a, const QPoint& b) { return (a - b).manhattanLength() < step / 2; };
    auto taken = [&](const QPoint& corner) {
        return std::any_of(others.begin(), others.end(), [&](const QRect& r) { return near(r.topLeft(), corner); });
    };
    int steps = 0;
    while (steps < 10 && taken(first + QPoint(steps * step, steps * step)))
        ++steps;
    placeBelowBars(window, first.x() + steps * step, *bars, steps * step);
}

void PlaceScriptForm(QWidget* window)
{
    if (window->parentWidget())
        return;
    if (!window->testAttribute(Qt::WA_Moved)) {
        PlaceFirstTime(window);
        return;
    }
    KeepMainBarsInSight(window);
}

void KeepMainBarsInSight(QWidget* window)
{
    const auto bars = mainWindowBars();
    if (!bars || !keepsBarsInSight(window, *bars))
        return;
    // The frame as it will be: a window never framed gets one as the main
    // window's, its corner where the window was placed (a place given
    // before the window is first shown is its frame's).
    QRect frame = window->frameGeometry();
    if (frame.size() == window->size())
        frame = QRect(window->pos(), window->size() + bars->frameExtra);
    if (frame.intersects(bars->bars))
        placeBelowBars(window, frame.left(), *bars);
    FitToScreen(window);
}

namespace {

// Keeps the main window's menus and tool bar in sight of every other window
// of the program's as it is shown (one coming back from being minimised
// keeps its place).
class MainBarsInSight : public QObject {
public:
    explicit MainBarsInSight(QWidget* main) : QObject(main)
    {
        setObjectName(QStringLiteral("ide_main_bars_in_sight"));
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || event->spontaneous())
            return false;
        if (!watched->isWidgetType()) {
            placedByQt(watched);
            return false;
        }
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow() || widget == parent())
            return false;
        // A window with no place of its own (none given, never shown) gets
        // a tool window's first place, else the window manager's.
        if (!widget->testAttribute(Qt::WA_Moved))
            PlaceFirstTime(widget);
        // A dialog still without a place is centred on its parent by its
        // own show event, which comes after this one: it is kept clear of
        // the bars once it stands there, just before it is put on the
        // screen (its native window's show event).
        if (qobject_cast<QDialog*>(widget) && !widget->testAttribute(Qt::WA_Moved)) {
            m_placedByQt.removeAll(nullptr);
            m_placedByQt.append(widget);
            return false;
        }
        KeepMainBarsInSight(widget);
        return false;
    }

private:
    // The native window of a dialog centred by Qt is about to be shown.
    void placedByQt(QObject* native)
    {
        for (qsizetype i = 0; i < m_placedByQt.size(); ++i) {
            QWidget* dialog = m_placedByQt[i];
            if (!dialog || dialog->windowHandle() != native)
                continue;
            m_placedByQt.removeAt(i);
            KeepMainBarsInSight(dialog);
            return;
        }
    }

    QList<QPointer<QWidget>> m_placedByQt;
};

} // namespace

void KeepMainBarsInSightOfEveryWindow(QWidget* main)
{
    if (!main->findChild<MainBarsInSight*>(QStringLiteral("ide_main_bars_in_sight"), Qt::FindDirectChildrenOnly))
        new MainBarsInSight(main);
}

void ShowToolWindow(QWidget* window)
{
    PlaceFirstTime(window);
    KeepAboveMainWindow(window);
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    FitToScreen(window);
    window->raise();
    window->activateWindow();
}

namespace {

// The frame is known once it encloses the window and is larger than it (in
// between, a native resize can report a frame smaller than the window).
bool frameKnown(const QWidget* window)
{
    const QSize frame = window->frameGeometry().size();
    const QSize inner = window->size();
    return frame != inner && frame.width() >= inner.width() && frame.height() >= inner.height();
}

// The widths of the window manager's frame around the window: on X11 as
// the window manager states them, elsewhere Qt's once its frame is known;
// none while they are not.
std::optional<QMargins> frameMargins(const QWidget* window)
{
    if (frame::Stated())
        return frame::Extents(window);
    if (!frameKnown(window))
        return std::nullopt;
    const QRect f = window->frameGeometry(), g = window->geometry();
    return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
}

// Asks for the size and place that bring the window's frame (the window with
// the margins around it) inside its screen; false when it is there already
// (or cannot be helped).
bool fitNow(QWidget* window, const QMargins& margins)
{
    if (window->isMaximized() || window->isFullScreen())
        return false;
    const QScreen* screen = window->screen();
    if (!screen)
        return false;
    const QRect area = screen->availableGeometry();
    const QSize outerMargins(margins.left() + margins.right(), margins.top() + margins.bottom());
    const QSize fitted = window->size().boundedTo(area.size() - outerMargins).expandedTo(window->minimumSize());
    bool asked = false;
    if (fitted != window->size()) {
        window->resize(fitted);
        asked = true;
    }
    const QPoint frameAt = window->geometry().topLeft() - QPoint(margins.left(), margins.top());
    const QSize outer = fitted + outerMargins;
    QPoint topLeft(std::max(area.left(), std::min(frameAt.x(), area.left() + area.width() - outer.width())),
                   std::max(area.top(), std::min(frameAt.y(), area.top() + area.height() - outer.height())));
    const QRect clear = clearOfMainBars(window, QRect(topLeft, outer), area,
                                        window->minimumHeight() + outerMargins.height());
    if (clear.height() != outer.height()) {
        window->resize(fitted.width(), clear.height() - outerMargins.height());
        asked = true;
    }
    topLeft = clear.topLeft();
    if (topLeft != frameAt) {
        // The position of a window's frame.
        window->move(topLeft);
        asked = true;
    }
    return asked;
}

// The rectangle a window of that frame takes inside the area: no larger
// than the area (and no smaller than the window's minimum), moved in from
// each edge it reaches past.
QRect fittedFrame(const QRect& frame, const QRect& area, const QWidget* window, const QMargins& margins)
{
    const QSize minimum = window->minimumSize().grownBy(margins);
    const QSize size = frame.size().boundedTo(area.size()).expandedTo(minimum);
    const QPoint at(std::max(area.left(), std::min(frame.x(), area.left() + area.width() - size.width())),
                    std::max(area.top(), std::min(frame.y(), area.top() + area.height() - size.height())));
    return clearOfMainBars(window, QRect(at, size), area, minimum.height());
}

// Keeps a shown window's frame inside the screen: the frame comes after
// the window is shown, and the window manager may place the window once
// more after a first fit, or frame it anew later, with no event of the
// window's own. So the frame is looked at at each exposure, move and resize
// of the window and at each new frame the window manager states, and the
// window is fitted again while its frame lies outside, until the frame is
// inside and Qt's idea of it agrees. On X11 the frame is the one the X
// server holds (Qt can read the frame from the window tree before the
// window manager has put the window in it, and its idea of the window's
// place lags behind requests still on their way). The watch ends when the
// window is closed, and when the user drags the window (a mouse button
// held): the user may put it where they like.
class FrameWatch : public QObject {
public:
    explicit FrameWatch(QWidget* window) : QObject(window), m_window(window)
    {
        setObjectName(QStringLiteral("ide_frame_watch"));
        window->installEventFilter(this);
        watchNativeWindow();
        frame::WatchExtents(window, this, [this] {
            m_inside = false;
            check();
        });
    }

    // A fit asked for again (the window shown again while open).
    void unsettle()
    {
        m_inside = false;
        check();
    }

    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::Show:
            watchNativeWindow();
            break;
        case QEvent::Hide:
            end();
            break;
        case QEvent::Expose:
        case QEvent::Move:
        case QEvent::Resize:
            check();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void end()
    {
        m_window->removeEventFilter(this);
        if (m_native)
            m_native->removeEventFilter(this);
        m_ended = true;
        setObjectName(QString());  // the next fit makes a watch of its own
        deleteLater();
    }

    void check()
    {
        if (m_ended || m_inside || !m_window->isVisible() || m_window->isMaximized() || m_window->isFullScreen()
            || !m_window->screen())
            return;
        if (!frame::Stated()) {
            const std::optional<QMargins> margins = frameMargins(m_window);
            if (margins && !fitNow(m_window, *margins))
                m_inside = true;
            return;
        }
        const std::optional<QMargins> margins = frame::Extents(m_window);
        const std::optional<QRect> held = frame::OnScreen(m_window);
        if (!margins || !held)
            return;
        const QRect area = m_window->screen()->availableGeometry();
        const QRect wanted = fittedFrame(*held, area, m_window, *margins);
        // Where Qt has the window: the window manager's answer to its last
        // request, or the request itself while the answer is on its way.
        const QRect asQtHasIt = m_window->geometry().marginsAdded(*margins);
        if (wanted == *held) {
            // Inside, and Qt knows it: nothing of the fit is on its way.
            m_inside = asQtHasIt == *held;
            return;
        }
        if (frame::ButtonHeld()) {
            end();
            return;
        }
        // Asked through Qt, which then knows what it asked; when Qt has
        // the window there already (a request that never took effect), Qt
        // would ask nothing, and the request goes to the window manager
        // directly.
        if (asQtHasIt == wanted)
            frame::Request(m_window, wanted, *margins);
        else
            m_window->setGeometry(wanted.marginsRemoved(*margins));
    }

    // The exposures go to the native window, which a window has once shown.
    void watchNativeWindow()
    {
        QWindow* native = m_window->windowHandle();
        if (!native || native == m_native)
            return;
        if (m_native)
            m_native->removeEventFilter(this);
        m_native = native;
        native->installEventFilter(this);
    }

    QWidget* m_window;
    QPointer<QWindow> m_native;
    bool m_inside = false;
    bool m_ended = false;
};

} // namespace

void FitToScreen(QWidget* window)
{
    if (!window->isVisible() || !frame::Stated()) {
        const std::optional<QMargins> margins = frameMargins(window);
        fitNow(window, margins.value_or(QMargins()));
    }
    // A window fitted before it shows is watched as well: its frame, and
    // the window manager's own placing, come only after it shows.
    auto* watch = window->findChild<FrameWatch*>(QStringLiteral("ide_frame_watch"), Qt::FindDirectChildrenOnly);
    if (!watch)
        watch = new FrameWatch(window);
    watch->unsettle();
}

QMenu* OneCommandMenu(QAbstractItemView* view, const QString& caption, const std::function<void()>& command)
{
    auto* menu = new QMenu(view);
    QObject::connect(menu->addAction(caption), &QAction::triggered, view, [view, command] { Guarded(view, command); });
    GiveMenuLetters(menu->actions());
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(view, &QWidget::customContextMenuRequested, menu,
                     [view, menu](const QPoint& pos) { menu->popup(view->viewport()->mapToGlobal(pos)); });
    ShiftF10OpensContextMenu(view);
    return menu;
}

namespace {

// Turns Shift+F10 into the keyboard's context-menu request. The place is
// the one the menu key gets: the middle of the caret or of the current
// item (for a scroll area in its viewport, as a click there gives it),
// else the middle of what the control shows.
class ShiftF10Menu : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->key() != Qt::Key_F10 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::ShiftModifier)
            return false;
        // Not for a key a cell editor in the control passed on.
        auto* control = static_cast<QWidget*>(watched);
        if (QApplication::focusWidget() != control)
            return false;
        auto* area = qobject_cast<QAbstractScrollArea*>(control);
        const QWidget* shown = area ? area->viewport() : control;
        const QRect caret = control->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QPoint at = caret.isValid() && shown->rect().intersects(caret) ? caret.center() : shown->rect().center();
        QContextMenuEvent request(QContextMenuEvent::Keyboard, at, shown->mapToGlobal(at), key->modifiers());
        QApplication::sendEvent(control, &request);
        return true;
    }
};

} // namespace

void ShiftF10OpensContextMenu(QWidget* control)
{
    control->installEventFilter(new ShiftF10Menu(control));
}

void ShowErrorBox(QWidget* parent, const QString& title, const QString& text)
{
    // The control that has the focus and the controls around it, innermost
    // first.
    std::vector<QPointer<QWidget>> around;
    for (QWidget* w = QApplication::focusWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget())
        around.emplace_back(w);
    QMessageBox::critical(parent, title, text);
    if (around.empty())
        return;
    // Once the event that led to the box is done: the window gives the focus
    // back to the control that had it, unless that control was hidden or
    // freed meanwhile (the editor of a cell whose edit the error refused,
    // closed as the edit ended); then the window would give it to its first
    // control, so the nearest control around it that takes the focus gets
    // it, as when the window is active again.
    QTimer::singleShot(0, qApp, [around = std::move(around)] {
        if (around.front() && around.front()->isVisible())
            return;
        for (const QPointer<QWidget>& w : around)
            if (w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus) {
                w->setFocus(Qt::OtherFocusReason);
                return;
            }
    });
}

void Guarded(QWidget* parent, const std::function<void()>& body)
{
    try {
        body();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        if (CaptureExceptionInPause(std::current_exception()))
            return;
        const QString text = dynamic_cast<const Exception*>(&e) ? static_cast<const Exception&>(e).message()
                                                                : QString::fromLocal8Bit(e.what());
        ShowErrorBox(parent, QGuiApplication::applicationDisplayName(), text);
    } catch (...) {
        if (!CaptureExceptionInPause(std::current_exception()))
            ShowErrorBox(parent, QGuiApplication::applicationDisplayName(), QStringLiteral("Unknown error"));
    }
}

} // namespace ide
