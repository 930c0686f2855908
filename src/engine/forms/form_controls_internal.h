#pragma once
// What the files of the form controls share: sets of kinds, the values
// properties take, and the helpers the property table, the controls'
// creation and the public entry points reach across concerns. Included by
// those files only.
// What native code holds across a call that may run a script's handler is
// asked of a formlife::Held (form_life.h).
#include "engine/forms/form_controls.h"
#include "engine/forms/form_life.h"
#include "engine/forms/form_widgets.h"
#include "platform/rtl/exceptions.h"

#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QStatusBar>
#include <QStringList>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class QAbstractButton;
class QAction;
class QByteArray;
class QDateTime;
class QFont;
class QFrame;
class QListWidget;
class QMenu;
class QMenuBar;
class QPixmap;
class QPushButton;
class QTabBar;
class QTabWidget;
class QTableWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;

namespace formcontrols {

// ---------------------------------------------------------------------------
// Kinds and sets of kinds (form_kinds.cpp)

// A set of kinds: one bit each.
using Kinds = unsigned __int128;
constexpr Kinds bit(Kind k) { return Kinds(1) << int(k); }
template<class... K>
constexpr Kinds kinds(K... k) { return (bit(k) | ...); }

constexpr Kinds kAll = (Kinds(1) << int(Kind::None)) - 1;
constexpr Kinds kFileDialogs = kinds(Kind::OpenDialog, Kind::SaveDialog, Kind::OpenPictureDialog, Kind::SavePictureDialog);
constexpr Kinds kPrintDialogs = kinds(Kind::PrintDialog, Kind::PrinterSetupDialog, Kind::PageSetupDialog);
constexpr Kinds kFindDialogs = kinds(Kind::FindDialog, Kind::ReplaceDialog);
constexpr Kinds kDialogs = kFileDialogs | kPrintDialogs | kFindDialogs | kinds(Kind::ColorDialog, Kind::FontDialog);
constexpr Kinds kMenus = kinds(Kind::MainMenu, Kind::PopupMenu);
constexpr Kinds kEditActions = kinds(Kind::EditCut, Kind::EditCopy, Kind::EditPaste, Kind::EditSelectAll, Kind::EditUndo,
                                     Kind::EditDelete);
// The standard actions that show a dialog (of the kind dialogKindOf
// gives), and those that act on the form.
constexpr Kinds kDialogActions = kinds(Kind::SearchFind, Kind::SearchReplace, Kind::FileOpen, Kind::FileSaveAs,
                                       Kind::FilePrintSetup, Kind::FilePageSetup, Kind::PrintDlg, Kind::ColorSelect,
                                       Kind::OpenPicture, Kind::SavePicture, Kind::FontEdit);
constexpr Kinds kSearchActions = kinds(Kind::SearchFind, Kind::SearchReplace);
constexpr Kinds kFileActions = kinds(Kind::FileOpen, Kind::FileSaveAs, Kind::OpenPicture, Kind::SavePicture);
// The actions on a list control's selection; those that copy it need a
// destination.
constexpr Kinds kListActions = kinds(Kind::ListControlCopySelection, Kind::ListControlDeleteSelection,
                                     Kind::ListControlSelectAll, Kind::ListControlClearSelection,
                                     Kind::ListControlMoveSelection);
constexpr Kinds kListCopyActions = kinds(Kind::ListControlCopySelection, Kind::ListControlMoveSelection);
// The actions on a rich edit's selection, checked as it is.
constexpr Kinds kRichEditActions = kinds(Kind::RichEditBold, Kind::RichEditItalic, Kind::RichEditUnderline,
                                         Kind::RichEditStrikeOut, Kind::RichEditBullets, Kind::RichEditAlignLeft,
                                         Kind::RichEditAlignRight, Kind::RichEditAlignCenter);
constexpr Kinds kStandardActions = kEditActions | kDialogActions | kListActions | kRichEditActions
                                   | kinds(Kind::SearchFindNext, Kind::FileExit, Kind::WindowClose, Kind::BrowseURL, Kind::FileRun);
// The actions of action lists, and everything an action is.
constexpr Kinds kActionKinds = bit(Kind::Action) | kStandardActions;
constexpr Kinds kActions = bit(Kind::MenuItem) | kActionKinds;
constexpr Kinds kNonVisual = kinds(Kind::Timer, Kind::ActionList, Kind::ImageList) | kMenus | kActions | kDialogs;
// Components a description places with Left and Top although they show none.
constexpr Kinds kPlaced = kNonVisual & ~kActions;
constexpr Kinds kVisual = kAll & ~kNonVisual;
constexpr Kinds kControls = kVisual & ~bit(Kind::Form);
constexpr Kinds kCaptioned = kinds(Kind::Form, Kind::Panel, Kind::Label, Kind::Button, Kind::CheckBox, Kind::GroupBox,
                                   Kind::RadioButton, Kind::RadioGroup, Kind::BitBtn, Kind::SpeedButton,
                                   Kind::StaticText, Kind::TabSheet, Kind::ToolBar, Kind::ToolButton)
                             | kActions;
// Containers with a Padding.
constexpr Kinds kPadded = kinds(Kind::Form, Kind::Panel, Kind::GroupBox, Kind::ScrollBox, Kind::TabSheet, Kind::RadioGroup);
constexpr Kinds kTexts = kinds(Kind::Edit, Kind::Memo, Kind::ComboBox, Kind::RichEdit, Kind::MaskEdit, Kind::LabeledEdit);
constexpr Kinds kLineEdits = kinds(Kind::Edit, Kind::MaskEdit, Kind::LabeledEdit);
constexpr Kinds kMemos = kinds(Kind::Memo, Kind::RichEdit);
constexpr Kinds kLists = kinds(Kind::ListBox, Kind::CheckListBox);
constexpr Kinds kItems = kLists | kinds(Kind::ComboBox, Kind::RadioGroup);
constexpr Kinds kPushButtons = kinds(Kind::Button, Kind::BitBtn);
constexpr Kinds kLabels = kinds(Kind::Label, Kind::StaticText, Kind::Panel);
constexpr Kinds kRanged = kinds(Kind::ScrollBar, Kind::TrackBar, Kind::ProgressBar);
constexpr Kinds kGrids = kinds(Kind::StringGrid, Kind::DrawGrid);
constexpr Kinds kViews = kinds(Kind::ListView, Kind::TreeView);
// Controls whose colour is that of their text area.
constexpr Kinds kInputs = kTexts | kLists | kGrids | kViews | kinds(Kind::SpinEdit, Kind::DateTimePicker, Kind::HotKey);
// Controls an action can drive.
constexpr Kinds kActionClients = kPushButtons | kinds(Kind::SpeedButton, Kind::CheckBox, Kind::RadioButton,
                                                      Kind::ToolButton, Kind::MenuItem);
// Controls a list of images serves, by the property naming the list.
constexpr Kinds kImageUsers = kMenus | kinds(Kind::ToolBar, Kind::TreeView, Kind::ActionList);

inline bool has(Kinds set, Kind k) { return k != Kind::None && (set & bit(k)) != 0; }
bool is(const QString& name, const char* word);
[[noreturn]] void invalidValue();
// Refuses a count beyond its limit, naming both ("Panels 1001 is more than
// 1000 panels").
void checkCount(const char* property, qint64 count, qint64 limit, const char* what);

// ---------------------------------------------------------------------------
// Enumerations and sets, cursors, colours (form_kinds.cpp)

using Names = std::span<const char* const>;
extern const char* const kAlign[6];
extern const char* const kAnchors[4];
extern const char* const kAlignment[3];
extern const char* const kLayout[3];
extern const char* const kScrollStyle[4];
extern const char* const kComboStyle[5];
extern const char* const kDragMode[2];
extern const char* const kDragKind[1];
extern const char* const kListBoxStyle[5];
extern const char* const kCheckState[3];
extern const char* const kBitBtnKind[11];
extern const char* const kScrollBarKind[2];
extern const char* const kTrackOrientation[2];
extern const char* const kTickMarks[3];
extern const char* const kTickStyle[3];
extern const char* const kProgressOrientation[2];
extern const char* const kTabPosition[4];
extern const char* const kBevelShape[7];
extern const char* const kBevelStyle[2];
extern const char* const kBevelCut[4];
extern const char* const kBorderStyle[2];
extern const char* const kFormBorderStyle[6];
extern const char* const kStaticBorderStyle[3];
extern const char* const kBorderIcons[4];
extern const char* const kPosition[8];
extern const char* const kWindowState[3];
extern const char* const kFormStyle[4];
extern const char* const kCharCase[3];
extern const char* const kDateTimeKind[2];
extern const char* const kDateFormat[2];
extern const char* const kFontStyles[4];
extern const char* const kFontPitch[3];
extern const char* const kGridOptions[18];
extern const char* const kViewStyle[4];
extern const char* const kSortType[4];
extern const char* const kPanelBevel[3];
extern const char* const kPanelStyle[2];
extern const char* const kToolButtonStyle[6];
extern const char* const kResizeStyle[4];
extern const char* const kShapeType[6];
extern const char* const kBrushStyle[8];
extern const char* const kPenStyle[7];
extern const char* const kUpDownOrientation[2];
extern const char* const kUpDownAlign[2];
extern const char* const kHotKeyInvalid[8];
extern const char* const kHotKeyModifiers[4];
extern const char* const kTabStyle[3];
extern const char* const kDayOfWeek[8];
extern const char* const kLabelPosition[4];
extern const char* const kOpenOptions[22];
extern const char* const kColorDialogOptions[5];
extern const char* const kFontDialogOptions[16];
extern const char* const kFontDialogDevice[3];
extern const char* const kMenuAutoHotkeys[3];
extern const char* const kPopupAlignment[3];
extern const char* const kButtonLayout[4];
extern const char* const kPrintOptions[6];
extern const char* const kPrintRange[3];
extern const char* const kPageSetupOptions[11];
extern const char* const kFindOptions[13];
extern const char* const kHotTrackStyles[3];
extern const char* const kPageMeasureUnits[3];

// Cursors by name, with their values.
struct NamedCursor {
    const char* name;
    int value;
    Qt::CursorShape shape;
};
const NamedCursor& cursorOf(const Variant& v);
int ordinalOf(const Variant& v, Names names);
int maskOf(const Variant& v, Names names);

constexpr int32_t kClDefault = 0x20000000;

constexpr int32_t sys(int index) { return int32_t(0xFF000000u | unsigned(index)); }
int32_t colorOf(const Variant& v);
QColor qColorOf(int32_t color);

// ---------------------------------------------------------------------------
// Values kept on controls, fonts, colours, hints, alignment and anchors
// (form_layout.cpp)

Variant stored(const QObject* o, const char* name, const Variant& fallback);
int storedInt(const QObject* o, const char* name, int fallback);

template<class W>
W* as(QObject* o) { return qobject_cast<W*>(o); }

template<class W>
const W* as(const QObject* o) { return qobject_cast<const W*>(o); }

// A position or size: what the largest screens hold (8K is 7680 by 4320).
// Beyond that a window or control takes gigabytes when painted, and
// positions near the integer limits overflow inside the widget toolkit.
constexpr int MaxCoordinate = 8192;
void resizeTo(QWidget* w, int width, int height);
int coordinate(const Variant& v);
QStringList textsOf(const Variant& v);
QFont fontOf(const QObject* o);
void setFont(QObject* o, const std::function<void(QFont&)>& change);
void setTextColor(QObject* o, int32_t color);
void setBackground(QWidget* w, Kind k, int32_t color);
void applyHints(QWidget* w);

class AlignFilter : public QObject {
public:
    explicit AlignFilter(QWidget* container) : QObject(container) { container->installEventFilter(this); }
    static void arrange(QWidget* container);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            arrange(static_cast<QWidget*>(watched));
        return false;
    }
};
void watch(QWidget* container);
// Set on a form's window while its description is read.
inline const char* const kReadingForm = "vornReadingForm";

constexpr int akLeft = 1, akTop = 2, akRight = 4, akBottom = 8;
void recordMargins(QWidget* w);
int spacing(const Variant& v);
void realign(QWidget* w);
void rearrangeInside(QObject* o, Kind k);

// ---------------------------------------------------------------------------
// Pictures and images (form_images.cpp)

QPixmap pictureOf(const QByteArray& data, bool withClassName);
QByteArray bytesOf(const Variant& v);
const formwidgets::ImageList* imageListNamed(const QObject* from, const QString& name);
void applyImage(QObject* o, Kind k);
void applyGlyph(QAbstractButton* b);
void applyListSelection(QListWidget* list);
void applyTabImage(QWidget* page);

// ---------------------------------------------------------------------------
// Per-kind widget state, components named by others, tab switches
// (form_state.cpp)

// A combo box's edit is given the completer Qt gives a box's edit (the
// items that start with what is typed, completed inline, in any case)
// when the box or its edit next takes the focus, a key or typed input.
void completeOnDemand(QComboBox* combo);

// While the program chooses an item of a combo box with an edit: the
// completer, which offers the user the items that start with what is
// typed, is not asked for the items that start with the chosen one's text
// (it looks at every item each time). Qt frees the completer taken off
// (the edit's own); a new one comes as the user next types.
class NoCompletion {
public:
    explicit NoCompletion(const QObject* control)
    {
        auto* combo = qobject_cast<QComboBox*>(const_cast<QObject*>(control));
        QLineEdit* edit = combo ? combo->lineEdit() : nullptr;
        if (edit && edit->completer()) {
            edit->setCompleter(nullptr);
            FCombo = combo;
        }
    }
    ~NoCompletion()
    {
        if (FCombo && FCombo->lineEdit())
            completeOnDemand(FCombo);
    }
    NoCompletion(const NoCompletion&) = delete;
    NoCompletion& operator=(const NoCompletion&) = delete;

private:
    QPointer<QComboBox> FCombo;
};

// While the program (not the user) changes a control's selection or its
// items: its OnChange does not run.
class ProgramChange {
public:
    explicit ProgramChange(const QObject* control)
        : FControl(const_cast<QObject*>(control)), FWas(control->property(ByProgramProperty).toBool()),
          FCompletion(control)
    {
        FControl->setProperty(ByProgramProperty, true);
    }
    ~ProgramChange() { FControl->setProperty(ByProgramProperty, FWas); }
    ProgramChange(const ProgramChange&) = delete;
    ProgramChange& operator=(const ProgramChange&) = delete;

private:
    QObject* FControl;
    bool FWas;
    NoCompletion FCompletion;
};
bool isVirtualList(const QObject* o);
void setItems(QObject* o, Kind k, const QStringList& items);
// An item inserted into a combo box: a box without a chosen item keeps
// none, and its text.
void insertComboItem(QComboBox* combo, int index, const QString& text);
// Gives a combo box an edit or takes it away (its list made when first
// dropped down, not at once).
void setComboEditable(QComboBox* combo, bool editable);
QStringList itemsOf(const QObject* o, Kind k);
void setItemIndex(QObject* o, Kind k, int index);
int itemIndexOf(const QObject* o, Kind k);
QString captionOf(const QObject* o, Kind k);
QTabWidget* tabsOf(const QWidget* page);
// A tab sheet shows as its page control's tab; on none yet, it keeps the
// Visible it will have there.
bool sheetVisible(const QWidget* page);
void setSheetVisible(QWidget* page, bool visible);
void setCaption(QObject* o, Kind k, const QString& text, bool loading);
bool autoSized(const QObject* o, Kind k);
void fitToText(QWidget* w, Kind k);
void setText(QObject* o, Kind k, const QString& text);
// A combo box without an edit chooses the item of the text (A-Z in any
// case when none has it exactly; none when none has it at all).
void chooseComboText(QComboBox* combo, const QString& text);
QString textOf(const QObject* o, Kind k);
void setPanelFrame(QLabel* panel);
void setBevelFrame(QFrame* bevel);
void setFormFlags(QWidget* window);
void setBitBtnKind(QPushButton* b, int kind, bool loading);
QString inputMaskOf(const QString& editMask);
double dateTimeValue(const QDateTime& dt);
QDateTime dateTimeOf(double value);
int modalResultOf(const Variant& v);
void spinRange(QObject* o);
QWidget* formWindowOf(const QObject* o);
QObject* componentNamed(const QObject* from, const QString& name, Kinds allowed);
// While one lives, componentNamed finds the window's controls (as they are
// then) by an index of their names, made at the first name looked for (a
// form that names none of its controls in its properties makes none).
class NamesIndexed {
public:
    NamesIndexed(QWidget* window, const std::vector<QObject*>& controls);
    ~NamesIndexed();
    NamesIndexed(const NamesIndexed&) = delete;
    NamesIndexed& operator=(const NamesIndexed&) = delete;
    // The window's indexed controls of the name (nullptr when none), or of
    // no index: nullptr, and false through indexed.
    static const std::vector<QObject*>* named(const QWidget* window, const QString& name, bool& indexed);

private:
    QWidget* FWindow;
    const std::vector<QObject*>& FControls;
    std::unique_ptr<QHash<QString, std::vector<QObject*>>> FByName;
    NamesIndexed* FOuter;
};
QString nameOf(const Variant& v);
QTabBar* tabBarOf(const QObject* o);
QStringList tabTexts(const QObject* o);

// While the program changes a tab control's or page control's tab: its
// OnChanging is not asked and its OnChange does not run.
class ChangeGuardScope {
public:
    explicit ChangeGuardScope(const QObject* control)
        : FProgram(control), FGuard(formwidgets::HelperOf<formwidgets::ChangeGuard>(control))
    {
        if (FGuard) {
            FWas = FGuard->programmatic;
            FGuard->programmatic = true;
        }
    }
    ~ChangeGuardScope()
    {
        if (FGuard)
            FGuard->programmatic = FWas;
    }
    ChangeGuardScope(const ChangeGuardScope&) = delete;
    ChangeGuardScope& operator=(const ChangeGuardScope&) = delete;

private:
    ProgramChange FProgram;
    formwidgets::ChangeGuard* FGuard;
    bool FWas = false;
};

// ---------------------------------------------------------------------------
// Menus and the form's main menu bar (form_menus.cpp)

QMenu* submenuOf(QAction* item);
void setItemChecked(QAction* item, bool checked);
void setShortCut(QAction* action, const Variant& v);
void watchContextMenu(QWidget* w);
int menuHeight(const QWidget* window);
void placeClient(QWidget* window);
void setFormMenu(QWidget* window, QMenuBar* bar);

// ---------------------------------------------------------------------------
// Memory for what Qt allocates (form_controls.cpp). Qt does not survive an
// allocation that fails inside it (it goes on with nothing and ends the
// process), so what a script makes Qt hold is bounded, and large growths
// are asked for first: what does not fit is the script's "Out of memory",
// as its own strings beyond their bound are.

// "Out of memory" unless the process's address space, when it is bounded
// (ulimit -v), leaves the bytes free beyond a reserve for the widgets'
// other needs (painting, events). Unbounded, anything fits.
void ensureRoom(qint64 bytes);

// The most characters the text of one memo or rich edit holds.
constexpr qint64 kMaxTextLength = qint64(1) << 24;
// Before a memo's or rich edit's text of `before` characters takes `added`
// more in `lines` line ends: "Out of memory" beyond kMaxTextLength, or when
// the address space cannot take the document's growth (asked when the
// text grows by much, or passes a million characters, not at each line).
void checkTextRoom(qint64 before, qint64 added, qint64 lines);

// The most items the list and tree views of all forms hold together.
constexpr qint64 kMaxViewItems = 4'000'000;
// Before a view takes one more item: "Out of memory" beyond kMaxViewItems,
// or when the address space cannot take the next thousands of items (asked
// once for each thousands, not at each item).
void checkItemRoom();

// ---------------------------------------------------------------------------
// Grids (form_grids.cpp)

QTableWidget* gridOf(QObject* o);
const QTableWidget* gridOf(const QObject* o);

constexpr int kGridDefaultOptions = 0x1F;   // fixed and cell lines, range selection
// ColCount (columns) or RowCount: refused beyond the bound of a count, or
// when the form's grids would hold more cells than theirs together; "Out of
// memory" when the grids of all forms would hold more than theirs, or the
// address space cannot take the cells.
void setGridCount(QObject* o, bool columns, const Variant& v);
// ColCount (columns) or RowCount, also of a definition form's grid.
int GridCount(const QObject* grid, bool columns);
// A grid made for the form of the window: its cells count toward the
// form's from now on, until it is deleted (or gone, freed while Qt may
// still be inside it).
void gridMade(QTableWidget* grid, QWidget* window);
void gridGone(QObject* grid);
void applyGridOptions(QTableWidget* g);
void refreshFixed(QObject* o);
// DefaultColWidth / DefaultRowHeight: every column or row takes the size.
void setDefaultSectionSize(QObject* o, bool columns, const Variant& v);
void keepCurrentCell(QTableWidget* g);
void checkCell(const QTableWidget* g, int col, int row);
Variant sectionSizes(const QTableWidget* g, bool columns, int item);
void setSectionSizes(QTableWidget* g, bool columns, const Variant& v, int item);

// ---------------------------------------------------------------------------
// List and tree views, simple and owner-drawn lists (form_lists.cpp)

QTreeWidget* viewOf(QObject* o);
const QTreeWidget* viewOf(const QObject* o);
formwidgets::ViewWidget* viewWidgetOf(const QObject* o);
int columnCount(const QObject* o);
void applyViewStyle(QTreeWidget* v);
void checkColumn(const QObject* o, int item);
void addColumn(QTreeWidget* v);
void deleteColumn(QTreeWidget* v, int index);

class SimpleList : public QObject {
public:
    explicit SimpleList(QComboBox* combo) : QObject(combo), FCombo(combo), FList(new QListView(combo->parentWidget()))
    {
        FList->setModel(combo->model());
        FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
        FTotal = combo->height();
        QObject::connect(FList, &QListView::clicked, combo, [combo](const QModelIndex& index) {
            combo->setCurrentIndex(index.row());
            Q_EMIT combo->activated(index.row());
        });
        QObject::connect(combo, &QComboBox::currentIndexChanged, FList, [this](int row) {
            FList->setCurrentIndex(FCombo->model()->index(row, 0));
        });
        combo->installEventFilter(this);
        FList->setVisible(!combo->isHidden());
        FList->setEnabled(combo->isEnabled());
        setTotalHeight(FTotal);
    }
    ~SimpleList() override
    {
        delete FList.data();
    }
    int totalHeight() const { return FTotal; }
    void setTotalHeight(int height)
    {
        FTotal = height;
        FBusy = true;
        FCombo->resize(FCombo->width(), FCombo->sizeHint().height());
        FBusy = false;
        place();
    }
    QListView* list() const { return FList; }
    void place()
    {
        if (!FList)
            return;
        if (FList->parentWidget() != FCombo->parentWidget())
            FList->setParent(FCombo->parentWidget());
        const QRect c = FCombo->geometry();
        FList->setGeometry(c.left(), c.bottom() + 1, c.width(), std::max(FTotal - c.height(), 0));
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (!FList)
            return false;
        switch (event->type()) {
        case QEvent::Move: case QEvent::ParentChange: place(); break;
        case QEvent::Resize:
            if (!FBusy)
                FTotal = FCombo->height() + FList->height();
            place();
            break;
        case QEvent::ShowToParent: FList->show(); break;
        case QEvent::HideToParent: FList->hide(); break;
        case QEvent::EnabledChange: FList->setEnabled(FCombo->isEnabled()); break;
        default: break;
        }
        return false;
    }

private:
    QComboBox* FCombo;
    QPointer<QListView> FList;
    int FTotal = 0;
    bool FBusy = false;
};
void setOwnerDraw(QWidget* control, bool ownerDraw, bool variable);

// ---------------------------------------------------------------------------
// Status bars, tool bars, labelled edits (form_bars.cpp)

// The panels of a status bar: labels in a row the bar holds, each of its
// width but the last, which takes the rest; a simple bar shows one text
// instead. The row lays its panels out once for any number of changes.
// Panels past the bar's end are cut off there: the row is never narrower
// than its panels, and the bar shows as much of it as fits.
class StatusPanels : public QObject {
public:
    explicit StatusPanels(QStatusBar* bar)
        : QObject(bar), FClip(new Clip(bar)), FRow(FClip->row), FLayout(new QHBoxLayout(FRow)), FSimple(new QLabel(bar))
    {
        FLayout->setContentsMargins(0, 0, 0, 0);
        FLayout->setSpacing(2);
        FLayout->setSizeConstraint(QLayout::SetMinimumSize);
        bar->addWidget(FClip, 1);
        bar->addWidget(FSimple, 1);
        FSimple->hide();
    }
    std::vector<QPointer<QLabel>> panels;
    bool simple() const { return FSimpleShown; }
    void setSimple(bool on)
    {
        FSimpleShown = on;
        FClip->setVisible(!on);
        FSimple->setVisible(on);
    }
    QLabel* simpleLabel() const { return FSimple; }
    QLabel* panel(int index) const
    {
        if (index < 0 || index >= int(panels.size()))
            throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
        return panels[size_t(index)];
    }
    void add()
    {
        if (!panels.empty())
            fit(panels.back(), false);
        auto* p = new QLabel(FRow);
        p->setProperty("vornWidth", 50);
        p->setProperty("vornPanelIndex", int(panels.size()));
        p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        p->setIndent(2);
        panels.emplace_back(p);
        FLayout->addWidget(p);
        fit(p, true);
        p->show();
        // The bar's height follows the panels'.
        if (panels.size() == 1)
            FClip->updateGeometry();
    }
    void setWidth(int index, int width)
    {
        QLabel* p = panel(index);
        p->setProperty("vornWidth", width);
        fit(p, index + 1 == int(panels.size()));
    }
    void remove(int index)
    {
        delete panel(index);
        panels.erase(panels.begin() + index);
        for (size_t i = size_t(index); i < panels.size(); ++i)
            panels[i]->setProperty("vornPanelIndex", int(i));
        if (!panels.empty())
            fit(panels.back(), true);
    }

private:
    void fit(QLabel* p, bool last)
    {
        const int width = p->property("vornWidth").toInt();
        p->setMinimumWidth(last ? 0 : width);
        p->setMaximumWidth(last ? QWIDGETSIZE_MAX : width);
        FLayout->setStretchFactor(p, last ? 1 : 0);
    }
    // Takes the bar's room, not the row's: as wide as the bar gives it, as
    // high as the row.
    class Clip : public QWidget {
    public:
        explicit Clip(QWidget* parent) : QWidget(parent), row(new QWidget(this)) {}
        QWidget* const row;
        QSize sizeHint() const override { return {0, row->sizeHint().height()}; }
        QSize minimumSizeHint() const override { return {0, row->minimumSizeHint().height()}; }

    protected:
        void resizeEvent(QResizeEvent*) override { row->resize(std::max(width(), row->minimumWidth()), height()); }
    };
    Clip* FClip;
    QWidget* FRow;
    QHBoxLayout* FLayout;
    QLabel* FSimple;
    bool FSimpleShown = false;
};
StatusPanels* panelsOf(const QObject* o);
// Puts a control at the end of a tool bar: the action it stands for there.
QAction* addToToolBar(QToolBar* bar, QWidget* control, bool visible);
void arrangeToolBar(QToolBar* bar);
void applyToolBarButtons(QToolBar* bar);
void groupToolButton(QToolButton* button, bool checked);
void groupSpeedButton(QToolButton* button, bool checked);

class EditLabel : public QObject {
public:
    explicit EditLabel(QLineEdit* edit) : QObject(edit), label(new QLabel(edit->parentWidget())), FEdit(edit)
    {
        label->setBuddy(edit);
        edit->installEventFilter(this);
    }
    // The label is the edit's sibling (or a window of its own while the edit
    // is placed nowhere): it goes with the edit.
    ~EditLabel() override { delete label.data(); }
    QPointer<QLabel> label;
    int position = 0;   // lpAbove
    int spacing = 3;
    void place()
    {
        if (!label)
            return;
        if (label->parentWidget() != FEdit->parentWidget()) {
            label->setParent(FEdit->parentWidget());
            label->setVisible(!FEdit->isHidden());
        }
        label->adjustSize();
        const QRect e = FEdit->geometry();
        const QSize s = label->size();
        switch (position) {
        case 1: label->move(e.left(), e.bottom() + 1 + spacing); break;
        case 2: label->move(e.left() - s.width() - spacing, e.top() + (e.height() - s.height()) / 2); break;
        case 3: label->move(e.right() + 1 + spacing, e.top() + (e.height() - s.height()) / 2); break;
        default: label->move(e.left(), e.top() - s.height() - spacing); break;
        }
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (!label)
            return false;
        switch (event->type()) {
        case QEvent::Move: case QEvent::Resize: case QEvent::ParentChange: place(); break;
        case QEvent::ShowToParent: label->show(); place(); break;
        case QEvent::HideToParent: label->hide(); break;
        case QEvent::EnabledChange: label->setEnabled(FEdit->isEnabled()); break;
        default: break;
        }
        return false;
    }

private:
    QLineEdit* FEdit;
};
EditLabel* editLabelOf(const QObject* o);

// ---------------------------------------------------------------------------
// Find and replace dialogs (form_dialogs.cpp)

constexpr int frDown = 1 << 0, frFindNext = 1 << 1, frHideMatchCase = 1 << 2, frHideWholeWord = 1 << 3,
              frHideUpDown = 1 << 4, frMatchCase = 1 << 5, frDisableMatchCase = 1 << 6, frDisableUpDown = 1 << 7,
              frDisableWholeWord = 1 << 8, frReplace = 1 << 9, frReplaceAll = 1 << 10, frWholeWord = 1 << 11;
void showFindSettings(QObject* o);

// ---------------------------------------------------------------------------
// Standard actions and action links (form_actions.cpp)

Variant actionDialogGet(const QObject* o, Kind k, const char* name);
void actionDialogSet(QObject* o, Kind k, const char* name, const Variant& v, bool loading);
void makeStandardAction(QAction* action, Kind kind, QWidget* window);
// A list action follows the state of its list control again.
void findListState(const QObject* action);
void linkAction(QObject* o, Kind k);

} // namespace formcontrols
