// Creating controls, where their children go, and what a form does once it
// is loaded and shown.
// Native code here that goes on after a Qt call that may run a script's
// handler asks a formlife::Held first (form_life.h).
#include "engine/forms/form_controls_internal.h"
#include "engine/values.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QHeaderView>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QPointer>
#include <QSet>
#include <QSlider>
#include <QSpinBox>
#include <QSizeGrip>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStringListModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace formcontrols {

void ensureRoom(qint64 bytes)
{
    // Room kept for what the widgets take besides (drawing a large window
    // takes tens of megabytes).
    constexpr qint64 kReserve = qint64(96) << 20;
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return;
    // The address space in use: the first number of /proc/self/statm, in pages.
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    char text[64] = {};
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0)
        return;
    const qint64 used = std::strtoll(text, nullptr, 10) * qint64(::sysconf(_SC_PAGESIZE));
    if (used + bytes + kReserve > qint64(limit.rlim_cur))
        throw EOutOfMemory(QStringLiteral("Out of memory"));
}

void checkTextRoom(qint64 before, qint64 added, qint64 lines)
{
    const qint64 after = before + added;
    if (after > kMaxTextLength)
        throw EOutOfMemory(QStringLiteral("Out of memory"));
    // The document's buffer grows by copying (twice its characters, two
    // bytes each), each character is laid out (some bytes), and each line
    // is a block with its layout (about a kilobyte in a rich edit).
    if (added >= (1 << 16) || (before >> 20) != (after >> 20))
        ensureRoom(after * 4 + added * 8 + lines * 1024);
}

void checkItemRoom()
{
    // An item with its script object and what the view lays out for it
    // takes some hundreds of bytes; the lists of the view's items grow by
    // copying.
    constexpr qint64 kStep = 4096, kItemBytes = 1024;
    const qint64 items = formwidgets::ViewItem::Live();
    if (items >= kMaxViewItems)
        throw EOutOfMemory(QStringLiteral("Out of memory"));
    if (items % kStep == 0)
        ensureRoom(kStep * kItemBytes + items * 2 * qint64(sizeof(void*)));
}

namespace {

// The page of a scroll box: as large as the controls on it, so that each
// shows and the box scrolls to it, whenever a control is placed on it,
// moved, sized, shown or hidden. It grows at once; it shrinks (to the
// controls' exact extent) once the event loop turns, so that many changes
// cost one measure.
class ScrollContent : public QObject {
public:
    explicit ScrollContent(QWidget* page) : QObject(page), FPage(page) { page->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ChildAdded:
            if (watched == FPage)
                if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) {
                    child->installEventFilter(this);
                    grow(child);
                }
            break;
        case QEvent::ChildRemoved:
            if (watched == FPage)
                refit();
            break;
        case QEvent::Move: case QEvent::Resize: case QEvent::ShowToParent:
            if (watched != FPage) {
                grow(static_cast<QWidget*>(watched));
                refit();
            }
            break;
        case QEvent::HideToParent:
            if (watched != FPage)
                refit();
            break;
        default: break;
        }
        return false;
    }

private:
    void grow(const QWidget* child)
    {
        if (child->isHidden() || child->parentWidget() != FPage)
            return;
        const QPoint end = child->geometry().bottomRight();
        if (end.x() >= FPage->width() || end.y() >= FPage->height())
            FPage->resize(std::max(FPage->width(), end.x() + 1), std::max(FPage->height(), end.y() + 1));
    }
    void refit()
    {
        if (std::exchange(FQueued, true))
            return;
        QTimer::singleShot(0, this, [this] {
            FQueued = false;
            FitScrollPage(FPage);
        });
    }
    QWidget* FPage;
    bool FQueued = false;
};

// The controls that show their items in a view of their own (or in a
// popup one) cost a form a hundred times what a button does: a form holds
// a bounded number of them, whether its file or its script made them.
constexpr Kinds kItemViews = kGrids | kViews | kLists | kMemos | kinds(Kind::ComboBox, Kind::MonthCalendar);
constexpr int kFormMaxItemViews = 100;
constexpr const char* kItemViewCount = "vornItemViews";

// A page control's tabs are laid out again, all of them, as each is added:
// its sheets are bounded as other tabs are.
constexpr int kPageMaxSheets = 1000;

void checkSheets(const QTabWidget* tabs)
{
    if (tabs->count() >= kPageMaxSheets)
        throw EInvalidOperation(QStringLiteral("A page control holds no more than %1 tab sheets").arg(kPageMaxSheets));
}

// Refused before the view is made.
void checkItemViews(const QWidget* window)
{
    if (window->property(kItemViewCount).toInt() >= kFormMaxItemViews)
        throw EInvalidOperation(QStringLiteral("A form holds no more than %1 item views (grids, list and tree views, "
                                               "list, check list and combo boxes, memos, rich edits and calendars)")
                                    .arg(kFormMaxItemViews));
}

// The size a control has before a form file or a script gives it one: the
// one its class's constructor gives it on the platform the forms follow.
// Labels and static texts start so and size to their captions once they
// have one; a tab sheet takes its page control's page; a calendar, and a
// status bar's height (what its text and size grip need), are Qt's own.
struct DefaultSize {
    Kind kind;
    short width, height;
};
constexpr DefaultSize kDefaultSizes[] = {
    {Kind::Button, 75, 25},        {Kind::BitBtn, 75, 25},        {Kind::SpeedButton, 23, 22},
    {Kind::ToolButton, 23, 22},    {Kind::Edit, 121, 21},         {Kind::MaskEdit, 121, 21},
    {Kind::LabeledEdit, 121, 21},  {Kind::SpinEdit, 121, 21},     {Kind::HotKey, 121, 19},
    {Kind::Memo, 185, 89},         {Kind::RichEdit, 185, 89},     {Kind::ListBox, 121, 97},
    {Kind::CheckListBox, 121, 97}, {Kind::ComboBox, 145, 21},     {Kind::CheckBox, 97, 17},
    {Kind::RadioButton, 113, 17},  {Kind::GroupBox, 185, 105},    {Kind::RadioGroup, 185, 105},
    {Kind::Panel, 185, 41},        {Kind::ScrollBox, 185, 41},    {Kind::StringGrid, 320, 120},
    {Kind::DrawGrid, 320, 120},    {Kind::ListView, 250, 150},    {Kind::TreeView, 121, 97},
    {Kind::PageControl, 289, 193}, {Kind::TabControl, 289, 193},  {Kind::ProgressBar, 150, 17},
    {Kind::TrackBar, 150, 45},     {Kind::ScrollBar, 121, 17},    {Kind::UpDown, 17, 25},
    {Kind::Image, 105, 105},       {Kind::PaintBox, 105, 105},    {Kind::Shape, 65, 65},
    {Kind::Bevel, 50, 50},         {Kind::Splitter, 3, 100},      {Kind::DateTimePicker, 186, 21},
    {Kind::ToolBar, 150, 29},      {Kind::Label, 65, 17},         {Kind::StaticText, 65, 17},
};

void giveDefaultSize(QObject* control, Kind kind)
{
    auto* w = qobject_cast<QWidget*>(control);
    if (!w)
        return;
    for (const DefaultSize& d : kDefaultSizes)
        if (d.kind == kind) {
            w->resize(d.width, d.height);
            return;
        }
}

void countItemView(QObject* control, QWidget* window)
{
    window->setProperty(kItemViewCount, window->property(kItemViewCount).toInt() + 1);
    QObject::connect(control, &QObject::destroyed, window, [window] {
        window->setProperty(kItemViewCount, window->property(kItemViewCount).toInt() - 1);
    });
}

// Right and Left move to the next and the previous field of a date
// picker's text (the field selected), as the platform's picker does.
// Alt+Down and F4 open a date picker's calendar, as its drop-down button
// does (the date edit would step its date with Alt+Down and does nothing
// with F4). The key presses the button as a click on it does, so the
// calendar starts from the picker's date and range; no mouse event is
// sent, so no handler hears a click that was not made.
// Up and Down (and the wheel) step the chosen field round within its own
// range (December up is January of the same year), as the platform's
// picker does; the year stops at the picker's range.
class DatePicker : public QDateTimeEdit {
public:
    DatePicker(const QDateTime& value, QWidget* parent) : QDateTimeEdit(value, parent) { setWrapping(true); }

    void stepBy(int steps) override
    {
        setWrapping(currentSection() != YearSection);
        QDateTimeEdit::stepBy(steps);
        setWrapping(true);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
        if ((event->key() == Qt::Key_Right || event->key() == Qt::Key_Left) && mods == Qt::NoModifier) {
            const int to = currentSectionIndex() + (event->key() == Qt::Key_Right ? 1 : -1);
            if (to >= 0 && to < sectionCount()) {
                setCurrentSectionIndex(to);
                setSelectedSection(currentSection());
            }
            event->accept();
            return;
        }
        const bool opens = (event->key() == Qt::Key_Down && mods == Qt::AltModifier)
                           || (event->key() == Qt::Key_F4 && mods == Qt::NoModifier);
        if (!opens || !calendarPopup() || isReadOnly()) {
            QDateTimeEdit::keyPressEvent(event);
            return;
        }
        QStyleOptionComboBox option;
        option.initFrom(this);
        option.editable = true;
        option.subControls = QStyle::SC_All;
        const QPointF at = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        mousePressEvent(&press);
        event->accept();
    }
};

// A button with a modal result closes a modal form, whether a form file or
// a script made it: the result is set before its click handlers run (the
// form closes after). Qt asks a button for its next state at each click,
// just before it tells of the click: a button needs no connection of its
// own for it.
class Button : public QPushButton {
public:
    Button(QWidget* parent, QWidget* window) : QPushButton(parent), FForm(window) {}

protected:
    void nextCheckState() override
    {
        QPushButton::nextCheckState();
        const int result = OwnProperty(this, ModalResultProperty).toInt();
        // A click a masked edit refuses does nothing (its OnClick and
        // action do not run either): one that would answer the form, and
        // one whose press took the focus from the edit; so does one whose
        // press the OnExit of the control left refused.
        const bool cancels = result == 2 /* mrCancel */ || OwnProperty(this, "vornCancel").toBool();
        const bool refused = FForm && !cancels
                             && (OwnProperty(FForm, ExitFailedProperty).toBool()
                                 || (result != 0 ? AnswerRefused(FForm) : EditRefusing(FForm)));
        setProperty(ClickRefusedProperty, refused);
        if (result != 0 && FForm && !refused)
            FForm->setProperty(ModalResultProperty, result);
        // A close button closes its form.
        if (OwnProperty(this, "vornKind").toInt() == 6 && FForm)
            FForm->close();
    }

private:
    QPointer<QWidget> FForm;
};

} // namespace

QObject* NewControl(Kind kind, QObject* parentObject, QWidget* window)
{
    if (has(kItemViews, kind) && window)
        checkItemViews(window);
    QWidget* parent = qobject_cast<QWidget*>(parentObject);
    QObject* control = nullptr;
    switch (kind) {
    case Kind::Panel: {
        auto* panel = new QLabel(parent);
        panel->setAlignment(Qt::AlignCenter);
        setPanelFrame(panel);
        control = panel;
        break;
    }
    case Kind::Label: case Kind::StaticText: case Kind::Image: control = new QLabel(parent); break;
    case Kind::Edit: case Kind::MaskEdit: control = new QLineEdit(parent); break;
    case Kind::LabeledEdit: {
        auto* edit = new QLineEdit(parent);
        new EditLabel(edit);
        control = edit;
        break;
    }
    // A memo leaves Tab to the form until it wants tabs (WantTabs).
    case Kind::Memo: {
        auto* memo = new QPlainTextEdit(parent);
        memo->setTabChangesFocus(true);
        new formwidgets::LongRunWrap(memo);
        control = memo;
        break;
    }
    case Kind::RichEdit: {
        auto* edit = new QTextEdit(parent);
        edit->setAcceptRichText(false);
        edit->setTabChangesFocus(true);
        new formwidgets::LongRunWrap(edit);
        control = edit;
        break;
    }
    case Kind::Button: case Kind::BitBtn: {
        auto* button = new Button(parent, window);
        button->setAutoDefault(false);
        control = button;
        break;
    }
    case Kind::SpeedButton: {
        auto* button = new QToolButton(parent);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        QObject::connect(button, &QToolButton::toggled, button, [button](bool checked) { groupSpeedButton(button, checked); });
        QObject::connect(button, &QToolButton::pressed, button, [button] { button->setProperty("vornUserToggle", true); });
        QObject::connect(button, &QToolButton::clicked, button, [button] { button->setProperty("vornUserToggle", false); });
        control = button;
        break;
    }
    case Kind::CheckBox: control = new QCheckBox(parent); break;
    case Kind::RadioButton: control = new QRadioButton(parent); break;
    case Kind::ComboBox: {
        auto* combo = new QComboBox(parent);
        // Its items are texts alone, in a list of texts: Qt's default model
        // of items finds an item's row by a search from where it last was,
        // so deleting the first item again and again searched further each
        // time.
        combo->setModel(new QStringListModel(combo));
        setComboEditable(combo, true);
        control = combo;
        break;
    }
    case Kind::ListBox: case Kind::CheckListBox: control = new formwidgets::ListBox(parent); break;
    case Kind::GroupBox: control = new QGroupBox(parent); break;
    case Kind::RadioGroup: {
        auto* box = new QGroupBox(parent);
        auto* group = new QButtonGroup(box);
        group->setExclusive(true);
        QObject::connect(group, &QButtonGroup::buttonToggled, group, [group] { formwidgets::SettleGroupTabStop(group); });
        new QGridLayout(box);
        control = box;
        break;
    }
    case Kind::ScrollBar: control = new formwidgets::ScrollBar(parent); break;
    case Kind::TrackBar: {
        auto* slider = new formwidgets::TrackBar(parent);
        slider->setRange(0, 10);
        slider->setPageStep(2);
        slider->setTickInterval(1);
        slider->setTickPosition(QSlider::TicksBelow);
        control = slider;
        break;
    }
    case Kind::ProgressBar: {
        auto* bar = new QProgressBar(parent);
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        control = bar;
        break;
    }
    case Kind::PageControl: {
        auto* tabs = new QTabWidget(parent);
        auto* guard = new formwidgets::ChangeGuard(tabs, tabs, [tabs] { return tabs->currentIndex(); },
                                                   [tabs](int i) { tabs->setCurrentIndex(i); });
        QObject::connect(tabs, &QTabWidget::currentChanged, guard, [guard](int i) { guard->changed(i); });
        control = tabs;
        break;
    }
    case Kind::TabSheet: {
        // A sheet a script creates is on no page control yet.
        auto* tabs = qobject_cast<QTabWidget*>(parent);
        if (tabs)
            checkSheets(tabs);
        auto* page = new QWidget;
        if (tabs)
            tabs->addTab(page, QString());
        control = page;
        break;
    }
    case Kind::TabControl: {
        auto* strip = new formwidgets::TabStrip(parent);
        QTabBar* bar = strip->bar();
        auto* guard = new formwidgets::ChangeGuard(strip, bar, [bar] { return bar->currentIndex(); },
                                                   [bar](int i) { bar->setCurrentIndex(i); });
        QObject::connect(bar, &QTabBar::currentChanged, guard, [guard](int i) { guard->changed(i); });
        control = strip;
        break;
    }
    case Kind::Bevel: {
        auto* bevel = new QFrame(parent);
        setBevelFrame(bevel);
        control = bevel;
        break;
    }
    // A scroll box holds controls: the focus goes to them, never to it.
    case Kind::ScrollBox: {
        auto* area = new QScrollArea(parent);
        area->setFocusPolicy(Qt::NoFocus);
        area->setWidget(new QWidget);
        new ScrollContent(area->widget());
        control = area;
        break;
    }
    case Kind::Timer: {
        auto* timer = new QTimer(window);
        timer->setInterval(1000);
        timer->setProperty("vornEnabled", true);
        control = timer;
        break;
    }
    case Kind::SpinEdit: {
        auto* spin = new formwidgets::SpinEdit(parent);
        spinRange(spin);
        control = spin;
        break;
    }
    case Kind::DateTimePicker: {
        auto* edit = new DatePicker(QDateTime::currentDateTime(), parent);
        edit->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
        edit->setCalendarPopup(true);
        control = edit;
        break;
    }
    case Kind::MainMenu: {
        auto* bar = new QMenuBar(window);
        bar->setNativeMenuBar(false);
        bar->hide();
        // A menu bar watches every event of its window, for its keys: only
        // the form's menu does (each watching bar made every event of the
        // window, one per control added, cost a call more).
        if (window)
            window->removeEventFilter(bar);
        control = bar;
        break;
    }
    case Kind::PopupMenu: control = new QMenu(window); break;
    case Kind::MenuItem: {
        // In its menu (the bar, the popup menu, or the parent item's menu),
        // knowing the menu it belongs to.
        auto* item = new QAction(parentObject);
        const QVariant top = parentObject->property("vornTopMenu");
        item->setProperty("vornTopMenu", top.isValid() ? top : QVariant::fromValue<QObject*>(parentObject));
        parent->addAction(item);
        control = item;
        break;
    }
    case Kind::StringGrid: case Kind::DrawGrid: {
        auto* grid = new formwidgets::Grid(5, 5, parent);
        gridMade(grid, window);
        grid->horizontalHeader()->hide();
        grid->verticalHeader()->hide();
        for (QHeaderView* h : {grid->horizontalHeader(), grid->verticalHeader()})
            h->setMinimumSectionSize(0);
        grid->horizontalHeader()->setDefaultSectionSize(64);
        grid->verticalHeader()->setDefaultSectionSize(24);
        grid->setProperty("vornDefaultDrawing", true);
        grid->setProperty("vornStrings", kind == Kind::StringGrid);
        auto* delegate = new formwidgets::GridDelegate(grid);
        grid->setItemDelegate(delegate);
        applyGridOptions(grid);
        // The current cell never goes to a fixed one; OnSelectCell may keep
        // it where it was.
        QObject::connect(grid, &QTableWidget::currentCellChanged, grid,
                         [grid, delegate](int row, int col, int oldRow, int oldCol) {
                             const bool fixed = col < storedInt(grid, "vornFixedCols", 1) || row < storedInt(grid, "vornFixedRows", 1);
                             bool refused = fixed && row >= 0 && col >= 0;
                             if (!refused && delegate->selectCell && row >= 0 && col >= 0)
                                 refused = !delegate->selectCell(col, row);
                             if (refused)
                                 grid->refuseCell();
                             if (refused && oldRow >= 0 && oldCol >= 0) {
                                 const bool blocked = grid->blockSignals(true);
                                 grid->setCurrentCell(oldRow, oldCol);
                                 grid->blockSignals(blocked);
                             } else if (refused) {
                                 keepCurrentCell(grid);
                             }
                         });
        control = grid;
        break;
    }
    case Kind::ListView: case Kind::TreeView: {
        auto* view = new formwidgets::ViewWidget(parent);
        view->setItemDelegate(new formwidgets::ItemTextDelegate(view));
        view->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
        view->setHeaderHidden(true);
        view->setSelectionBehavior(kind == Kind::TreeView ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
        if (kind == Kind::ListView) {
            view->list = true;
            view->hotStyles = 0;
            view->largeImage = [view](int index) { return ImageOf(view, QStringLiteral("LargeImages"), index); };
            view->largeSize = [view] {
                const formwidgets::ImageList* images = imageListNamed(view, view->property("vornLargeImages").toString());
                return images ? QSize(images->width, images->height) : QSize(32, 32);
            };
            view->setRootIsDecorated(false);
            view->header()->setSectionsClickable(true);
            view->setProperty("vornColumnCount", 0);
            applyViewStyle(view);
        }
        control = view;
        break;
    }
    case Kind::StatusBar: {
        auto* bar = new QStatusBar(parent);
        new StatusPanels(bar);
        bar->setProperty("vornAlign", 2);   // alBottom
        // A size grip watches every event of its window: while a form file
        // is read (the window gets one for each control added) the grips
        // wait until FinishLoading.
        bar->setSizeGripEnabled(!window || !window->property(kReadingForm).toBool());
        control = bar;
        break;
    }
    case Kind::ToolBar: {
        auto* bar = new QToolBar(parent);
        bar->setMovable(false);
        bar->setFloatable(false);
        bar->setProperty("vornAlign", 1);   // alTop
        control = bar;
        break;
    }
    case Kind::ToolButton: {
        auto* button = new QToolButton(parent);
        QObject::connect(button, &QToolButton::toggled, button, [button](bool checked) { groupToolButton(button, checked); });
        QObject::connect(button, &QToolButton::pressed, button, [button] { button->setProperty("vornUserToggle", true); });
        QObject::connect(button, &QToolButton::clicked, button, [button] { button->setProperty("vornUserToggle", false); });
        control = button;
        break;
    }
    case Kind::Splitter: {
        auto* splitter = new formwidgets::Splitter(parent);
        splitter->setProperty("vornAlign", 3);   // alLeft
        splitter->setCursor(Qt::SplitHCursor);
        splitter->align = [splitter] { return storedInt(splitter, "vornAlign", 3); };
        splitter->rearrange = [splitter] { realign(splitter); };
        control = splitter;
        break;
    }
    case Kind::Shape: control = new formwidgets::Shape(parent); break;
    case Kind::PaintBox: control = new formwidgets::PaintBox(parent); break;
    case Kind::UpDown: control = new formwidgets::UpDown(parent); break;
    case Kind::HotKey: {
        auto* edit = new formwidgets::HotKeyEdit(parent);
        // One key with its modifiers; a combination the control refuses
        // takes its Modifiers instead.
        QObject::connect(edit, &QKeySequenceEdit::keySequenceChanged, edit, [edit](const QKeySequence& keys) {
            if (keys.isEmpty())
                return;
            QKeyCombination c = keys[0];
            const Qt::KeyboardModifiers m = c.keyboardModifiers();
            static const Qt::KeyboardModifiers kCombinations[] = {
                {}, Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier,
                Qt::ShiftModifier | Qt::ControlModifier, Qt::ShiftModifier | Qt::AltModifier,
                Qt::ControlModifier | Qt::AltModifier, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier};
            const int invalid = storedInt(edit, "vornInvalidKeys", 3);
            const Qt::KeyboardModifiers plain = m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
            for (int i = 0; i < 8; ++i)
                if (plain == kCombinations[i] && (invalid & (1 << i))) {
                    const int mods = storedInt(edit, "vornModifiers", 4);
                    Qt::KeyboardModifiers replaced;
                    if (mods & 1)
                        replaced |= Qt::ShiftModifier;
                    if (mods & 2)
                        replaced |= Qt::ControlModifier;
                    if (mods & 4)
                        replaced |= Qt::AltModifier;
                    c = QKeyCombination(replaced, c.key());
                    break;
                }
            // Once the edit has taken the key.
            if (keys.count() > 1 || c != keys[0])
                QMetaObject::invokeMethod(edit, [edit, c] { edit->setKeySequence(QKeySequence(c)); }, Qt::QueuedConnection);
        });
        control = edit;
        break;
    }
    case Kind::MonthCalendar: {
        auto* calendar = new QCalendarWidget(parent);
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        calendar->setFirstDayOfWeek(QLocale().firstDayOfWeek());
        control = calendar;
        break;
    }
    case Kind::ActionList: control = new QObject(window); break;
    case Kind::Action: case Kind::EditCut: case Kind::EditCopy: case Kind::EditPaste: case Kind::EditSelectAll:
    case Kind::EditUndo: case Kind::EditDelete: case Kind::SearchFind: case Kind::SearchReplace:
    case Kind::SearchFindNext: case Kind::FileOpen: case Kind::FileSaveAs: case Kind::FilePrintSetup:
    case Kind::FileExit: case Kind::WindowClose: case Kind::FilePageSetup: case Kind::PrintDlg: case Kind::ColorSelect:
    case Kind::OpenPicture: case Kind::SavePicture:
    case Kind::ListControlCopySelection: case Kind::ListControlDeleteSelection: case Kind::ListControlSelectAll:
    case Kind::ListControlClearSelection: case Kind::ListControlMoveSelection:
    case Kind::RichEditBold: case Kind::RichEditItalic: case Kind::RichEditUnderline: case Kind::RichEditStrikeOut:
    case Kind::RichEditBullets: case Kind::RichEditAlignLeft: case Kind::RichEditAlignRight: case Kind::RichEditAlignCenter:
    case Kind::FontEdit: case Kind::BrowseURL: case Kind::FileRun: {
        auto* action = new QAction(parentObject);
        window->addAction(action);
        if (has(kEditActions, kind))
            new formwidgets::EditAction(action, window, formwidgets::EditAction::Operation(int(kind) - int(Kind::EditCut)));
        else if (kind != Kind::Action)
            makeStandardAction(action, kind, window);
        control = action;
        break;
    }
    case Kind::ImageList: control = new formwidgets::ImageList(window); break;
    case Kind::OpenDialog: case Kind::SaveDialog: case Kind::ColorDialog: case Kind::FontDialog:
    case Kind::OpenPictureDialog: case Kind::SavePictureDialog: case Kind::PrintDialog: case Kind::PrinterSetupDialog:
    case Kind::PageSetupDialog: case Kind::FindDialog: case Kind::ReplaceDialog:
        control = new formwidgets::DialogObject(window);
        break;
    default: return nullptr;
    }
    SetKindOf(control, kind);
    giveDefaultSize(control, kind);
    if (has(kItemViews, kind) && window)
        countItemView(control, window);
    return control;
}

QObject* ContainerOf(Kind kind, QObject* control)
{
    switch (kind) {
    case Kind::ScrollBox: return as<QScrollArea>(control)->widget();
    case Kind::MenuItem: return submenuOf(as<QAction>(control));
    case Kind::Timer: case Kind::Action: case Kind::EditCut: case Kind::EditCopy: case Kind::EditPaste:
    case Kind::EditSelectAll: case Kind::EditUndo: case Kind::EditDelete: case Kind::SearchFind: case Kind::SearchReplace:
    case Kind::SearchFindNext: case Kind::FileOpen: case Kind::FileSaveAs: case Kind::FilePrintSetup: case Kind::FileExit:
    case Kind::WindowClose: case Kind::FilePageSetup: case Kind::PrintDlg: case Kind::ColorSelect: case Kind::OpenPicture:
    case Kind::SavePicture: case Kind::ImageList: case Kind::OpenDialog:
    case Kind::ListControlCopySelection: case Kind::ListControlDeleteSelection: case Kind::ListControlSelectAll:
    case Kind::ListControlClearSelection: case Kind::ListControlMoveSelection:
    case Kind::RichEditBold: case Kind::RichEditItalic: case Kind::RichEditUnderline: case Kind::RichEditStrikeOut:
    case Kind::RichEditBullets: case Kind::RichEditAlignLeft: case Kind::RichEditAlignRight: case Kind::RichEditAlignCenter:
    case Kind::FontEdit: case Kind::BrowseURL: case Kind::FileRun: case Kind::SaveDialog:
    case Kind::ColorDialog: case Kind::FontDialog: case Kind::OpenPictureDialog: case Kind::SavePictureDialog:
    case Kind::PrintDialog: case Kind::PrinterSetupDialog: case Kind::PageSetupDialog: case Kind::FindDialog:
    case Kind::ReplaceDialog:
        return nullptr;
    default: return control;
    }
}

void Place(QObject* control, Kind kind, QObject* parent, Kind parentKind)
{
    formlife::Painting::Refuse(control);
    formlife::Painting::Refuse(parent);
    auto* w = qobject_cast<QWidget*>(control);
    const QString name = control->objectName().isEmpty() ? QLatin1String(ClassNameOf(kind)) : control->objectName();
    if (!w || kind == Kind::Form)
        throw EInvalidOperation(QStringLiteral("%1 is not placed on a control").arg(name));
    QWidget* container = nullptr;
    if (parent) {
        // Qt would take a cycle of parents: painting or walking it never ends.
        if (parent == control)
            throw EInvalidOperation(QStringLiteral("A control cannot have itself as its parent"));
        for (const QObject* o = parent->parent(); o; o = o->parent())
            if (o == control)
                throw EInvalidOperation(
                    QStringLiteral("Control %1 cannot be placed on %2, which lies on it")
                        .arg(name, parent->objectName().isEmpty() ? QLatin1String(ClassNameOf(parentKind)) : parent->objectName()));
        if (const QString error = PlacementError(kind, parentKind, name); !error.isEmpty())
            throw EInvalidOperation(error);
        container = qobject_cast<QWidget*>(parentKind == Kind::Form ? ClientOf(as<QWidget>(parent))
                                                                    : ContainerOf(parentKind, parent));
        if (!container)
            throw EInvalidOperation(QStringLiteral("Control %1 has no parent that can hold it").arg(name));
        if (parentKind == Kind::PageControl && (kind != Kind::TabSheet || tabsOf(w) != parent))
            checkSheets(as<QTabWidget>(parent));
    }
    if (w->property("vornToolAction").isValid())
        throw EInvalidOperation(QStringLiteral("%1 cannot leave its tool bar").arg(name));
    // A control without a parent keeps its Visible for when it has one.
    const bool visible = kind == Kind::TabSheet ? sheetVisible(w)
                         : w->parentWidget()     ? !w->isHidden()
                                                 : VariantToBoolean(stored(w, "vornVisible", Variant(true)));
    if (QTabWidget* tabs = kind == Kind::TabSheet ? tabsOf(w) : nullptr) {
        const formlife::ItemsChange change(tabs);
        tabs->removeTab(tabs->indexOf(w));
    }
    if (!container) {
        w->setParent(nullptr);
        w->setProperty("vornVisible", visible);
        return;
    }
    if (parentKind == Kind::PageControl) {
        auto* tabs = as<QTabWidget>(parent);
        const formlife::ItemsChange change(tabs);
        ChangeGuardScope programmatic(tabs);
        tabs->setTabVisible(tabs->addTab(w, captionOf(w, kind)), visible);
        applyTabImage(w);
    } else if (parentKind == Kind::ToolBar) {
        auto* bar = as<QToolBar>(parent);
        addToToolBar(bar, w, visible);
        applyToolBarButtons(bar);
    } else {
        // The control (or one on it) that has the focus keeps it when it
        // moves within its window: Qt would move the focus on to another
        // control as the widget leaves its parent (and run that one's
        // OnEnter), then leave the moved one without it.
        QPointer<QWidget> focus = QApplication::focusWidget();
        if (focus && (focus == w || w->isAncestorOf(focus)) && container->window() == w->window())
            focus->clearFocus();
        else
            focus = nullptr;
        w->setParent(container);
        w->setVisible(visible);
        if (focus && focus->isVisible() && focus->isEnabled() && focus->window()->isActiveWindow())
            focus->setFocus(Qt::OtherFocusReason);
    }
    recordMargins(w);
    if (storedInt(w, "vornAlign", 0) != 0)
        realign(w);
    applyHints(w);
}

void Retire(QObject* control)
{
    const Kind kind = KindOf(control);
    if (has(kGrids, kind))
        gridGone(control);
    if (auto* w = qobject_cast<QWidget*>(control)) {
        if (QTabWidget* tabs = kind == Kind::TabSheet ? tabsOf(w) : nullptr)
            tabs->removeTab(tabs->indexOf(w));
        if (auto* action = qobject_cast<QAction*>(w->property("vornToolAction").value<QObject*>()))
            action->setVisible(false);
        w->hide();
    } else if (auto* action = qobject_cast<QAction*>(control)) {
        action->setVisible(false);
    } else if (auto* timer = qobject_cast<QTimer*>(control)) {
        timer->stop();
    }
    SetKindOf(control, Kind::None);
    control->setObjectName(QString());
}

void ReadingForm(QWidget* window, bool reading) { window->setProperty(kReadingForm, reading ? QVariant(true) : QVariant()); }

namespace {

// A size grip watches every event of its window, for the one that tells
// the window was maximized or made full screen. A form's grips made as its
// file is read leave that to one relay (each watching grip made every event
// of the window pass all of them, and each new one search them all).
class GripRelay : public QObject {
public:
    explicit GripRelay(QWidget* window) : QObject(window) { window->installEventFilter(this); }
    void take(QSizeGrip* grip)
    {
        parent()->removeEventFilter(grip);
        FGrips.push_back(grip);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowStateChange)
            for (const QPointer<QSizeGrip>& grip : FGrips)
                if (grip)
                    static_cast<QObject*>(grip.data())->eventFilter(watched, event);
        return false;
    }

private:
    std::vector<QPointer<QSizeGrip>> FGrips;
};

} // namespace

void FinishLoading(QWidget* window)
{
    ReadingForm(window, false);
    SetKindOf(window, Kind::Form);
    std::vector<QObject*> objects;
    std::vector<Kind> objectKinds;
    for (QObject* o : window->findChildren<QObject*>())
        if (const Kind k = KindOf(o); k != Kind::None) {
            objects.push_back(o);
            objectKinds.push_back(k);
        }
    const NamesIndexed names(window, objects);
    // The menu bar first: the controls move into the area under it. A name
    // that names nothing leaves the reference empty, as for any reference.
    if (const QString menu = OwnProperty(window, "vornMenu").toString(); !menu.isEmpty())
        if (auto* bar = qobject_cast<QMenuBar*>(componentNamed(window, menu, bit(Kind::MainMenu))))
            setFormMenu(window, bar);
    for (size_t i = 0; i < objects.size(); ++i) {
        QObject* o = objects[i];
        const Kind k = objectKinds[i];
        if (has(kActionClients, k) && !OwnProperty(o, "vornAction").toString().isEmpty()
            && componentNamed(o, OwnProperty(o, "vornAction").toString(), kActionKinds))
            linkAction(o, k);
        if (has(kinds(Kind::MenuItem, Kind::ToolButton) | kActionKinds, k))
            applyImage(o, k);
        if (k == Kind::ToolButton)
            if (const QString menu = OwnProperty(o, "vornDropdownMenu").toString(); !menu.isEmpty())
                as<QToolButton>(o)->setMenu(qobject_cast<QMenu*>(componentNamed(o, menu, bit(Kind::PopupMenu))));
        if (k == Kind::TabSheet && OwnProperty(o, "vornImageIndex").isValid())
            applyTabImage(as<QWidget>(o));
        if (has(kListActions, k))
            findListState(o);
        if (k == Kind::UpDown)
            dynamic_cast<formwidgets::UpDown*>(o)->setAssociate(
                qobject_cast<QWidget*>(componentNamed(o, OwnProperty(o, "vornAssociate").toString(), kControls)));
    }
    // A status bar's size grip watches every event of the window, one of
    // which each control polished sends it: the form is polished first.
    // While the form is hidden each bar is then laid out with its grip
    // (shown with the bar, as the bar itself would show it), and the
    // requests that left waiting are dropped: each such request made the
    // next one search the whole event list, and the bars laid out as the
    // form showed made the form's request to be laid out search it again.
    window->ensurePolished();
    GripRelay* relay = nullptr;
    for (QObject* o : objects)
        if (KindOf(o) == Kind::StatusBar) {
            auto* bar = as<QStatusBar>(o);
            bar->setSizeGripEnabled(VariantToBoolean(stored(o, "vornSizeGrip", Variant(true))));
            if (window->isVisible())
                continue;
            if (auto* grip = bar->findChild<QSizeGrip*>(QString(), Qt::FindDirectChildrenOnly)) {
                if (!relay)
                    relay = new GripRelay(window);
                relay->take(grip);
                grip->show();
                grip->setAttribute(Qt::WA_WState_ExplicitShowHide, false);
                grip->ensurePolished();
                QCoreApplication::removePostedEvents(grip, QEvent::PolishRequest);
            }
            bar->layout()->activate();
            QCoreApplication::removePostedEvents(bar, QEvent::LayoutRequest);
        }
    for (QObject* o : objects)
        if (KindOf(o) == Kind::ToolBar) {
            arrangeToolBar(as<QToolBar>(o));
            applyToolBarButtons(as<QToolBar>(o));
        }

    // The form's widgets (its menus and dialogs are windows of their own).
    std::vector<QWidget*> all = {window};
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->window() == window)
            all.push_back(w);
    // Focus order by TabOrder, among the controls of each parent.
    for (QWidget* parent : all) {
        std::vector<QWidget*> ordered;
        for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (OwnProperty(w, "vornTabOrder").isValid())
                ordered.push_back(w);
        std::stable_sort(ordered.begin(), ordered.end(), [](QWidget* a, QWidget* b) {
            return OwnProperty(a, "vornTabOrder").toInt() < OwnProperty(b, "vornTabOrder").toInt();
        });
        for (size_t i = 1; i < ordered.size(); ++i)
            QWidget::setTabOrder(ordered[i - 1], ordered[i]);
    }
    QSet<QWidget*> arranged;
    for (QWidget* w : all) {
        // Qt's own parts of the controls (most of the widgets) are no
        // controls and carry none of the properties asked below.
        if (w != window && KindOf(w) == Kind::None && w->dynamicPropertyNames().isEmpty()) {
            if (auto* area = qobject_cast<QScrollArea*>(w); area && area->widget())
                FitScrollPage(area->widget());
            continue;
        }
        const Kind k = KindOf(w);
        const bool indexGiven = OwnProperty(w, "vornItemIndex").isValid();
        if (const QVariant index = OwnProperty(w, "vornItemIndex"); index.isValid() && has(kItems, k)) {
            setItemIndex(w, k, index.toInt());
            w->setProperty("vornItemIndex", QVariant());
        }
        if (const QVariant text = OwnProperty(w, "vornText"); text.isValid() && k == Kind::ComboBox) {
            w->setProperty("vornText", QVariant());
            if (!indexGiven && !as<QComboBox>(w)->isEditable())
                chooseComboText(as<QComboBox>(w), text.toString());
        }
        if (auto* label = qobject_cast<QLabel*>(w); label && OwnProperty(label, "vornFocusControl").isValid())
            label->setBuddy(qobject_cast<QWidget*>(componentNamed(window, OwnProperty(label, "vornFocusControl").toString(), kControls)));
        if (auto* tabs = qobject_cast<QTabWidget*>(w); tabs && OwnProperty(tabs, "vornActivePage").isValid()) {
            QWidget* page = tabs->findChild<QWidget*>(OwnProperty(tabs, "vornActivePage").toString());
            ChangeGuardScope programmatic(tabs);
            if (page && tabs->indexOf(page) >= 0)
                tabs->setCurrentWidget(page);
        }
        // A grid starts in its first cell that is not fixed.
        if (has(kGrids, k)) {
            auto* grid = gridOf(w);
            const int col = storedInt(w, "vornFixedCols", 1), row = storedInt(w, "vornFixedRows", 1);
            if (col < grid->columnCount() && row < grid->rowCount()) {
                const bool blocked = grid->blockSignals(true);
                grid->setCurrentCell(row, col);
                grid->blockSignals(blocked);
            }
        }
        if (w != window) {
            const bool aligned = storedInt(w, "vornAlign", 0) != 0;
            if (has(kLabels, k) && autoSized(w, k)) {
                fitToText(w, k);
                // Its size changed: its container is arranged again.
                if (aligned)
                    arranged.remove(w->parentWidget());
            }
            recordMargins(w);
            // Each container once, at its first aligned control: its own
            // size is settled by then, as its container comes before it.
            if (aligned && !arranged.contains(w->parentWidget())) {
                arranged.insert(w->parentWidget());
                realign(w);
            }
        }
        // A scroll box scrolls over all of its controls.
        if (auto* area = qobject_cast<QScrollArea*>(w); area && area->widget())
            FitScrollPage(area->widget());
    }
    // Companions that stand beside their controls: labels and lists.
    for (QWidget* w : all) {
        const Kind k = KindOf(w);
        if (EditLabel* label = k == Kind::LabeledEdit ? editLabelOf(w) : nullptr)
            label->place();
        if (SimpleList* list = k == Kind::ComboBox ? formwidgets::HelperOf<SimpleList>(w) : nullptr)
            list->place();
    }
    applyHints(window);
}

void StartTimers(QWidget* window)
{
    for (QTimer* t : window->findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
        if (t->property("vornEnabled").toBool() && t->interval() > 0)
            t->start();
}

void ShowWidget(QWidget* widget)
{
    const QPointer<QWidget> shown(widget);
    widget->setVisible(true);
    if (!shown)
        return;
    const auto halfHidden = [](const QWidget* w) { return w->isHidden() && w->testAttribute(Qt::WA_WState_Visible); };
    std::vector<QPointer<QWidget>> hidden;
    if (halfHidden(shown))
        hidden.emplace_back(shown);
    for (QWidget* w : shown->findChildren<QWidget*>())
        if (halfHidden(w))
            hidden.emplace_back(w);
    for (const QPointer<QWidget>& w : hidden)
        if (w && halfHidden(w)) {
            w->setProperty(HiddenAgainProperty, true);
            w->setAttribute(Qt::WA_WState_Hidden, false);
            w->hide();
            if (w)
                w->setProperty(HiddenAgainProperty, QVariant());
        }
}

void PrepareShow(QWidget* window)
{
    const int state = storedInt(window, "vornWindowState", 0);
    const int align = storedInt(window, "vornAlign", 0);
    QScreen* screen = window->screen() ? window->screen() : QApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    if (state == 2 || align == 5) {
        window->setWindowState(Qt::WindowMaximized);
    } else if (state == 1) {
        window->setWindowState(Qt::WindowMinimized);
    } else if (align >= 1 && align <= 4 && available.isValid()) {
        QRect g = window->geometry();
        if (align == 1 || align == 2)
            g = QRect(available.left(), align == 1 ? available.top() : available.bottom() + 1 - g.height(),
                      available.width(), g.height());
        else
            g = QRect(align == 3 ? available.left() : available.right() + 1 - g.width(), available.top(),
                      g.width(), available.height());
        window->setGeometry(g);
    } else {
        const int position = storedInt(window, "vornPosition", 0);
        QWidget* active = QApplication::activeWindow();
        if (position >= 4 && available.isValid()) {
            // The owner's or main form's centre when there is one, else the screen's.
            const QRect around = position >= 6 && active && active != window ? active->frameGeometry() : available;
            QRect g = window->frameGeometry();
            g.moveCenter(around.center());
            window->move(g.topLeft());
        }
    }
    const int border = storedInt(window, "vornBorderStyle", 2);
    if (border == 1 || border == 3 || border == 4)
        window->setFixedSize(window->size());
    if (const QString name = window->property("vornActiveControl").toString(); !name.isEmpty())
        if (QWidget* control = window->findChild<QWidget*>(name))
            control->setFocus();
}

void FitScrollPage(QWidget* page)
{
    const QRect extent = page->childrenRect().united(QRect(0, 0, 1, 1));
    page->resize(extent.right() + 1, extent.bottom() + 1);
}

} // namespace formcontrols
