#include "engine/forms/form_controls.h"
#include "engine/forms/form_text.h"
#include "engine/forms/script_form.h"
#include "engine/names.h"
#include "engine/values.h"
#include "platform/rtl/exceptions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <vector>

namespace formcontrols {

namespace {

using Kinds = uint64_t;
constexpr Kinds bit(Kind k) { return Kinds(1) << int(k); }
template<class... K>
constexpr Kinds kinds(K... k) { return (bit(k) | ...); }

constexpr Kinds kAll = (Kinds(1) << int(Kind::None)) - 1;
constexpr Kinds kVisual = kAll & ~bit(Kind::Timer);
constexpr Kinds kControls = kVisual & ~bit(Kind::Form);
constexpr Kinds kCaptioned = kinds(Kind::Form, Kind::Panel, Kind::Label, Kind::Button, Kind::CheckBox, Kind::GroupBox,
                                   Kind::RadioButton, Kind::RadioGroup, Kind::BitBtn, Kind::SpeedButton,
                                   Kind::StaticText, Kind::TabSheet);
constexpr Kinds kTexts = kinds(Kind::Edit, Kind::Memo, Kind::ComboBox, Kind::RichEdit, Kind::MaskEdit);
constexpr Kinds kLineEdits = kinds(Kind::Edit, Kind::MaskEdit);
constexpr Kinds kMemos = kinds(Kind::Memo, Kind::RichEdit);
constexpr Kinds kLists = kinds(Kind::ListBox, Kind::CheckListBox);
constexpr Kinds kItems = kLists | kinds(Kind::ComboBox, Kind::RadioGroup);
constexpr Kinds kPushButtons = kinds(Kind::Button, Kind::BitBtn);
constexpr Kinds kLabels = kinds(Kind::Label, Kind::StaticText, Kind::Panel);
constexpr Kinds kRanged = kinds(Kind::ScrollBar, Kind::TrackBar, Kind::ProgressBar);
// Controls whose colour is that of their text area.
constexpr Kinds kInputs = kTexts | kLists | kinds(Kind::SpinEdit, Kind::DateTimePicker);

bool has(Kinds set, Kind k) { return k != Kind::None && (set & bit(k)) != 0; }

bool is(const QString& name, const char* word) { return names::sameText(name, QString::fromLatin1(word)); }

[[noreturn]] void invalidValue() { throw EConvertError(QStringLiteral("Invalid property value")); }

// ---------------------------------------------------------------------------
// Enumerations and sets: by name (any case) or by ordinal.

using Names = std::span<const char* const>;

const char* const kAlign[] = {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"};
const char* const kAnchors[] = {"akLeft", "akTop", "akRight", "akBottom"};
const char* const kAlignment[] = {"taLeftJustify", "taRightJustify", "taCenter"};
const char* const kLayout[] = {"tlTop", "tlCenter", "tlBottom"};
const char* const kScrollStyle[] = {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"};
const char* const kComboStyle[] = {"csDropDown", "csSimple", "csDropDownList"};
const char* const kCheckState[] = {"cbUnchecked", "cbChecked", "cbGrayed"};
const char* const kBitBtnKind[] = {"bkCustom", "bkOK", "bkCancel", "bkHelp", "bkYes", "bkNo",
                                   "bkClose", "bkAbort", "bkRetry", "bkIgnore", "bkAll"};
const char* const kScrollBarKind[] = {"sbHorizontal", "sbVertical"};
const char* const kTrackOrientation[] = {"trHorizontal", "trVertical"};
const char* const kTickMarks[] = {"tmBottomRight", "tmTopLeft", "tmBoth"};
const char* const kTickStyle[] = {"tsNone", "tsAuto", "tsManual"};
const char* const kProgressOrientation[] = {"pbHorizontal", "pbVertical"};
const char* const kTabPosition[] = {"tpTop", "tpBottom", "tpLeft", "tpRight"};
const char* const kBevelShape[] = {"bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine", "bsSpacer"};
const char* const kBevelStyle[] = {"bsLowered", "bsRaised"};
const char* const kBevelCut[] = {"bvNone", "bvLowered", "bvRaised", "bvSpace"};
const char* const kBorderStyle[] = {"bsNone", "bsSingle"};
const char* const kFormBorderStyle[] = {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"};
const char* const kStaticBorderStyle[] = {"sbsNone", "sbsSingle", "sbsSunken"};
const char* const kBorderIcons[] = {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"};
const char* const kPosition[] = {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
                                 "poScreenCenter", "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"};
const char* const kWindowState[] = {"wsNormal", "wsMinimized", "wsMaximized"};
const char* const kFormStyle[] = {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"};
const char* const kCharCase[] = {"ecNormal", "ecUpperCase", "ecLowerCase"};
const char* const kDateTimeKind[] = {"dtkDate", "dtkTime"};
const char* const kDateFormat[] = {"dfShort", "dfLong"};
const char* const kFontStyles[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
const char* const kFontPitch[] = {"fpDefault", "fpVariable", "fpFixed"};

constexpr Names kEnumerations[] = {kAlign, kAlignment, kLayout, kScrollStyle, kComboStyle, kCheckState,
                                   kBitBtnKind, kScrollBarKind, kTrackOrientation, kTickMarks, kTickStyle,
                                   kProgressOrientation, kTabPosition, kBevelShape, kBevelStyle, kBevelCut,
                                   kFormBorderStyle, kStaticBorderStyle, kPosition, kWindowState, kFormStyle,
                                   kCharCase, kDateTimeKind, kDateFormat, kFontPitch};
constexpr Names kSets[] = {kAnchors, kBorderIcons, kFontStyles};

int ordinalOf(const Variant& v, Names names)
{
    if (v.isString()) {
        const QString text = v.rawString().trimmed();
        for (size_t i = 0; i < names.size(); ++i)
            if (is(text, names[i]))
                return int(i);
        invalidValue();
    }
    const int o = VariantToInteger(v);
    if (o < 0 || o >= int(names.size()))
        invalidValue();
    return o;
}

// A set: an array of names or ordinals, or the mask as an integer.
int maskOf(const Variant& v, Names names)
{
    if (!v.isArray())
        return v.isString() ? (v.rawString().trimmed().isEmpty() ? 0 : 1 << ordinalOf(v, names)) : VariantToInteger(v);
    int mask = 0;
    const int32_t low = v.lowBound(1), high = v.highBound(1);
    for (int32_t i = low; i <= high; ++i)
        mask |= 1 << ordinalOf(const_cast<Variant&>(v).elementAt(&i, 1), names);
    return mask;
}

// ---------------------------------------------------------------------------
// Colours: TColor values ($00BBGGRR, the system colours $FF0000nn) and
// their names.

constexpr int32_t kClNone = 0x1FFFFFFF;
constexpr int32_t kClDefault = 0x20000000;

struct NamedColor {
    const char* name;
    int32_t value;
};

constexpr int32_t sys(int index) { return int32_t(0xFF000000u | unsigned(index)); }

const NamedColor kColors[] = {
    {"clBlack", 0x000000},     {"clMaroon", 0x000080},    {"clGreen", 0x008000},      {"clOlive", 0x008080},
    {"clNavy", 0x800000},      {"clPurple", 0x800080},    {"clTeal", 0x808000},       {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},    {"clRed", 0x0000FF},       {"clLime", 0x00FF00},       {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},      {"clFuchsia", 0xFF00FF},   {"clAqua", 0xFFFF00},       {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},  {"clCream", 0xF0FBFF},      {"clMedGray", 0xA4A0A0},
    {"clNone", kClNone},       {"clDefault", kClDefault},
    {"clScrollBar", sys(0)},   {"clBackground", sys(1)},  {"clActiveCaption", sys(2)}, {"clInactiveCaption", sys(3)},
    {"clMenu", sys(4)},        {"clWindow", sys(5)},      {"clWindowFrame", sys(6)},  {"clMenuText", sys(7)},
    {"clWindowText", sys(8)},  {"clCaptionText", sys(9)}, {"clActiveBorder", sys(10)}, {"clInactiveBorder", sys(11)},
    {"clAppWorkSpace", sys(12)}, {"clHighlight", sys(13)}, {"clHighlightText", sys(14)}, {"clBtnFace", sys(15)},
    {"clBtnShadow", sys(16)},  {"clGrayText", sys(17)},   {"clBtnText", sys(18)},     {"clInactiveCaptionText", sys(19)},
    {"clBtnHighlight", sys(20)}, {"cl3DDkShadow", sys(21)}, {"cl3DLight", sys(22)},   {"clInfoText", sys(23)},
    {"clInfoBk", sys(24)},     {"clHotLight", sys(26)},   {"clGradientActiveCaption", sys(27)},
    {"clGradientInactiveCaption", sys(28)}, {"clMenuHighlight", sys(29)}, {"clMenuBar", sys(30)},
};

// The palette role each system colour stands for.
QPalette::ColorRole systemRole(int index)
{
    static const QPalette::ColorRole roles[] = {
        QPalette::Mid,        QPalette::Dark,           QPalette::Highlight,   QPalette::Mid,
        QPalette::Window,     QPalette::Base,           QPalette::Shadow,      QPalette::WindowText,
        QPalette::Text,       QPalette::HighlightedText, QPalette::Window,      QPalette::Window,
        QPalette::Dark,       QPalette::Highlight,      QPalette::HighlightedText, QPalette::Button,
        QPalette::Dark,       QPalette::PlaceholderText, QPalette::ButtonText, QPalette::WindowText,
        QPalette::Light,      QPalette::Shadow,         QPalette::Midlight,    QPalette::ToolTipText,
        QPalette::ToolTipBase, QPalette::Window,        QPalette::Link,        QPalette::Highlight,
        QPalette::Mid,        QPalette::Highlight,      QPalette::Window,
    };
    return index >= 0 && index < int(std::size(roles)) ? roles[index] : QPalette::Window;
}

int32_t colorOf(const Variant& v)
{
    if (v.isString()) {
        const QString text = v.rawString().trimmed();
        for (const NamedColor& c : kColors)
            if (is(text, c.name))
                return c.value;
        invalidValue();
    }
    const int64_t value = VariantToInt64(v);
    if (value < INT32_MIN || value > UINT32_MAX)
        invalidValue();
    const int32_t color = int32_t(uint32_t(value));
    if ((uint32_t(color) & 0xFF000000u) == 0xFF000000u && (uint32_t(color) & 0xFFFFFFu) > 30)
        invalidValue();
    return color;
}

// An invalid colour for clNone and clDefault (nothing of its own).
QColor qColorOf(int32_t color)
{
    if (color == kClNone || color == kClDefault)
        return QColor();
    if ((uint32_t(color) & 0xFF000000u) == 0xFF000000u)
        return QApplication::palette().color(systemRole(int(uint32_t(color) & 0xFFu)));
    if (uint32_t(color) & 0xFF000000u)
        invalidValue();
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// ---------------------------------------------------------------------------
// Values kept on the control for what the widget does not tell.

Variant stored(const QObject* o, const char* name, const Variant& fallback)
{
    const QVariant v = o->property(name);
    if (!v.isValid())
        return fallback;
    switch (v.typeId()) {
    case QMetaType::Bool: return Variant(v.toBool());
    case QMetaType::Int: return Variant(int32_t(v.toInt()));
    case QMetaType::Double: return Variant(v.toDouble());
    default: return Variant(v.toString());
    }
}

int storedInt(const QObject* o, const char* name, int fallback)
{
    const QVariant v = o->property(name);
    return v.isValid() ? v.toInt() : fallback;
}

QWidget* asWidget(QObject* o) { return qobject_cast<QWidget*>(o); }

template<class W>
W* as(QObject* o) { return qobject_cast<W*>(o); }
template<class W>
const W* as(const QObject* o) { return qobject_cast<const W*>(o); }

// A position or size: what the largest screens hold (8K is 7680 by 4320).
// Beyond that a window or control takes gigabytes when painted, and
// positions near the integer limits overflow inside the widget toolkit.
constexpr int MaxCoordinate = 8192;

// A window of a fixed-size border keeps a fixed size: the new one.
void resizeTo(QWidget* w, int width, int height)
{
    if (w->isWindow() && w->minimumSize() == w->maximumSize())
        w->setFixedSize(width, height);
    else
        w->resize(width, height);
}

int coordinate(const Variant& v)
{
    const double x = VariantToFloat(v);
    if (!(x >= -MaxCoordinate && x <= MaxCoordinate))
        throw ERangeError(QStringLiteral("Value %1 out of range (%2 to %3)")
                              .arg(VariantToString(v))
                              .arg(-MaxCoordinate)
                              .arg(MaxCoordinate));
    return VariantToInteger(v);
}

QStringList textsOf(const Variant& v)
{
    QStringList out;
    if (!v.isArray()) {
        out = VariantToString(v).split(u'\n');
        if (!out.isEmpty() && out.last().isEmpty())
            out.removeLast();
        return out;
    }
    const int32_t low = v.lowBound(1), high = v.highBound(1);
    for (int32_t i = low; i <= high; ++i)
        out << VariantToString(const_cast<Variant&>(v).elementAt(&i, 1));
    return out;
}

// ---------------------------------------------------------------------------
// Fonts, colours and hints

void setFont(QWidget* w, const std::function<void(QFont&)>& change)
{
    QFont f = w->font();
    change(f);
    w->setFont(f);
}

void setTextColor(QWidget* w, int32_t color)
{
    w->setProperty("vornFontColor", color);
    QPalette p = w->palette();
    const QColor c = qColorOf(color);
    if (c.isValid())
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(role, c);
    w->setPalette(p);
}

void setBackground(QWidget* w, Kind k, int32_t color)
{
    w->setProperty("vornColor", color);
    const QColor c = qColorOf(color);
    if (!c.isValid())
        return;
    QPalette p = w->palette();
    if (has(kInputs, k)) {
        p.setColor(QPalette::Base, c);
    } else {
        p.setColor(QPalette::Window, c);
        p.setColor(QPalette::Button, c);
        // A label over its parent shows the parent until it is opaque.
        if (!(has(kinds(Kind::Label), k) && w->property("vornTransparent").toBool()))
            w->setAutoFillBackground(true);
    }
    w->setPalette(p);
}

// A control's hint shows when its own ShowHint, or that of the nearest
// parent it takes it from, is set.
bool showsHint(const QWidget* w)
{
    for (; w; w = w->parentWidget()) {
        if (const QVariant own = w->property("vornShowHint"); own.isValid())
            return own.toBool();
        const QVariant parent = w->property("vornParentShowHint");
        if ((parent.isValid() && !parent.toBool()) || w->isWindow())
            return false;
    }
    return false;
}

void applyHints(QWidget* w)
{
    const QString hint = w->property("vornHint").toString();
    w->setToolTip(showsHint(w) ? hint.section(u'|', 0, 0) : QString());
    for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        applyHints(child);
}

// ---------------------------------------------------------------------------
// Alignment to the parent and anchors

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

void watch(QWidget* container)
{
    if (container && !container->property("vornAligning").toBool()) {
        container->setProperty("vornAligning", true);
        new AlignFilter(container);
    }
}

constexpr int akLeft = 1, akTop = 2, akRight = 4, akBottom = 8;

void AlignFilter::arrange(QWidget* container)
{
    QRect area = container->contentsRect();
    std::vector<QWidget*> byAlign[6];
    for (QWidget* w : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->isHidden() && !w->isWindow())
            byAlign[storedInt(w, "vornAlign", 0)].push_back(w);
    auto order = [](std::vector<QWidget*>& list, auto key) {
        std::stable_sort(list.begin(), list.end(), [&](QWidget* a, QWidget* b) { return key(a) < key(b); });
    };
    order(byAlign[1], [](QWidget* w) { return w->y(); });
    order(byAlign[2], [](QWidget* w) { return -(w->y() + w->height()); });
    order(byAlign[3], [](QWidget* w) { return w->x(); });
    order(byAlign[4], [](QWidget* w) { return -(w->x() + w->width()); });
    for (QWidget* w : byAlign[1]) {
        w->setGeometry(area.left(), area.top(), area.width(), w->height());
        area.setTop(area.top() + w->height());
    }
    for (QWidget* w : byAlign[2]) {
        w->setGeometry(area.left(), area.bottom() + 1 - w->height(), area.width(), w->height());
        area.setBottom(area.bottom() - w->height());
    }
    for (QWidget* w : byAlign[3]) {
        w->setGeometry(area.left(), area.top(), w->width(), std::max(area.height(), 0));
        area.setLeft(area.left() + w->width());
    }
    for (QWidget* w : byAlign[4]) {
        w->setGeometry(area.right() + 1 - w->width(), area.top(), w->width(), std::max(area.height(), 0));
        area.setRight(area.right() - w->width());
    }
    for (QWidget* w : byAlign[5])
        w->setGeometry(area.left(), area.top(), std::max(area.width(), 0), std::max(area.height(), 0));
    // Anchored controls keep their distances to the edges they hold to.
    const QSize size = container->size();
    for (QWidget* w : byAlign[0]) {
        const QVariant margins = w->property("vornMargins");
        if (!margins.isValid())
            continue;
        const QRect m = margins.toRect();   // left/top: distances to the right/bottom edges
        const int anchors = storedInt(w, "vornAnchors", akLeft | akTop);
        QRect g = w->geometry();
        if (anchors & akRight) {
            const int right = size.width() - m.left();
            if (anchors & akLeft)
                g.setRight(std::max(right - 1, g.left()));
            else
                g.moveRight(right - 1);
        }
        if (anchors & akBottom) {
            const int bottom = size.height() - m.top();
            if (anchors & akTop)
                g.setBottom(std::max(bottom - 1, g.top()));
            else
                g.moveBottom(bottom - 1);
        }
        w->setGeometry(g);
    }
}

void recordMargins(QWidget* w)
{
    QWidget* container = w->parentWidget();
    const int anchors = storedInt(w, "vornAnchors", akLeft | akTop);
    if (!container || anchors == (akLeft | akTop))
        return;
    w->setProperty("vornMargins", QRect(container->width() - (w->x() + w->width()),
                                        container->height() - (w->y() + w->height()), 0, 0));
    watch(container);
}

void realign(QWidget* w)
{
    if (QWidget* container = w->parentWidget()) {
        watch(container);
        AlignFilter::arrange(container);
    }
}

// ---------------------------------------------------------------------------
// Pictures: the data of a bitmap (its size, then the file) or of a picture
// (the graphic class's name, then its data).

QPixmap pictureOf(const QByteArray& data, bool withClassName)
{
    QByteArray rest = data;
    if (withClassName) {
        const int nameLength = rest.isEmpty() ? 0 : uint8_t(rest[0]);
        rest = rest.mid(1 + nameLength);
    }
    QImage image;
    if (!image.loadFromData(rest) && !(rest.size() > 4 && image.loadFromData(rest.mid(4))))
        invalidValue();
    return QPixmap::fromImage(image);
}

QByteArray bytesOf(const Variant& v)
{
    if (v.vt() != varString)
        invalidValue();
    return v.rawString().toLatin1();
}

// ---------------------------------------------------------------------------
// Per-kind widget state

void setItems(QObject* o, Kind k, const QStringList& items)
{
    if (k == Kind::ComboBox) {
        as<QComboBox>(o)->clear();
        as<QComboBox>(o)->addItems(items);
    } else if (k == Kind::RadioGroup) {
        auto* box = as<QGroupBox>(o);
        QButtonGroup* group = box->findChild<QButtonGroup*>();
        for (QAbstractButton* b : group->buttons())
            delete b;
        auto* grid = static_cast<QGridLayout*>(box->layout());
        const int columns = std::max(1, storedInt(box, "vornColumns", 1));
        const int rows = (int(items.size()) + columns - 1) / columns;
        for (int i = 0; i < items.size(); ++i) {
            auto* button = new QRadioButton(items[i], box);
            group->addButton(button, i);
            grid->addWidget(button, i % std::max(rows, 1), i / std::max(rows, 1));
        }
    } else {
        auto* list = as<QListWidget>(o);
        list->clear();
        list->addItems(items);
        if (k == Kind::CheckListBox)
            for (int i = 0; i < list->count(); ++i) {
                list->item(i)->setFlags(list->item(i)->flags() | Qt::ItemIsUserCheckable);
                list->item(i)->setCheckState(Qt::Unchecked);
            }
    }
}

QStringList itemsOf(const QObject* o, Kind k)
{
    QStringList out;
    if (k == Kind::ComboBox) {
        for (int i = 0; i < as<QComboBox>(o)->count(); ++i)
            out << as<QComboBox>(o)->itemText(i);
    } else if (k == Kind::RadioGroup) {
        for (QAbstractButton* b : o->findChild<QButtonGroup*>()->buttons())
            out << b->text();
    } else {
        for (int i = 0; i < as<QListWidget>(o)->count(); ++i)
            out << as<QListWidget>(o)->item(i)->text();
    }
    return out;
}

void setItemIndex(QObject* o, Kind k, int index)
{
    if (k == Kind::ComboBox) {
        as<QComboBox>(o)->setCurrentIndex(index);
    } else if (k == Kind::RadioGroup) {
        QButtonGroup* group = o->findChild<QButtonGroup*>();
        if (QAbstractButton* b = group->button(index)) {
            b->setChecked(true);
        } else if (QAbstractButton* checked = group->checkedButton()) {
            group->setExclusive(false);
            checked->setChecked(false);
            group->setExclusive(true);
        }
    } else {
        as<QListWidget>(o)->setCurrentRow(index);
    }
}

int itemIndexOf(const QObject* o, Kind k)
{
    if (k == Kind::ComboBox)
        return as<QComboBox>(o)->currentIndex();
    if (k == Kind::RadioGroup)
        return o->findChild<QButtonGroup*>()->checkedId();
    return as<QListWidget>(o)->currentRow();
}

QString captionOf(const QObject* o, Kind k)
{
    switch (k) {
    case Kind::Form: return as<QWidget>(o)->windowTitle();
    case Kind::Panel: case Kind::Label: case Kind::StaticText: return as<QLabel>(o)->text();
    case Kind::GroupBox: case Kind::RadioGroup: return as<QGroupBox>(o)->title();
    case Kind::TabSheet: return o->property("vornCaption").toString();
    default: return as<QAbstractButton>(o)->text();
    }
}

QTabWidget* tabsOf(const QWidget* page)
{
    for (QWidget* w = page ? page->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            return tabs;
    return nullptr;
}

void setCaption(QObject* o, Kind k, const QString& text, bool loading)
{
    switch (k) {
    case Kind::Form: as<QWidget>(o)->setWindowTitle(text); break;
    case Kind::Panel: case Kind::Label: case Kind::StaticText: as<QLabel>(o)->setText(text); break;
    case Kind::GroupBox: case Kind::RadioGroup: as<QGroupBox>(o)->setTitle(text); break;
    case Kind::TabSheet: {
        o->setProperty("vornCaption", text);
        auto* page = as<QWidget>(o);
        if (QTabWidget* tabs = tabsOf(page))
            tabs->setTabText(tabs->indexOf(page), text);
        break;
    }
    default: as<QAbstractButton>(o)->setText(text); break;
    }
    if (!loading && o->property("vornAutoSize").toBool())
        as<QWidget>(o)->adjustSize();
}

void setText(QObject* o, Kind k, const QString& text)
{
    switch (k) {
    case Kind::Memo: as<QPlainTextEdit>(o)->setPlainText(text); break;
    case Kind::RichEdit: as<QTextEdit>(o)->setPlainText(text); break;
    case Kind::ComboBox: as<QComboBox>(o)->setEditText(text); break;
    default: as<QLineEdit>(o)->setText(text); break;
    }
}

QString textOf(const QObject* o, Kind k)
{
    switch (k) {
    case Kind::Memo: return as<QPlainTextEdit>(o)->toPlainText();
    case Kind::RichEdit: return as<QTextEdit>(o)->toPlainText();
    case Kind::ComboBox: return as<QComboBox>(o)->currentText();
    default: return as<QLineEdit>(o)->text();
    }
}

// Panels, labels and bevels draw their frames with QFrame.
void setPanelFrame(QLabel* panel)
{
    const int outer = storedInt(panel, "vornBevelOuter", 2), inner = storedInt(panel, "vornBevelInner", 0);
    const bool single = storedInt(panel, "vornBorderStyle", 0) == 1;
    int style = QFrame::NoFrame;
    if (outer == 1 || outer == 2)
        style = QFrame::Panel | (outer == 1 ? QFrame::Sunken : QFrame::Raised);
    else if (single)
        style = QFrame::Box | QFrame::Plain;
    panel->setFrameStyle(style);
    panel->setLineWidth(inner == 1 || inner == 2 ? 2 : 1);
}

void setBevelFrame(QFrame* bevel)
{
    static const int shapes[] = {QFrame::Box, QFrame::Box, QFrame::HLine, QFrame::HLine,
                                 QFrame::VLine, QFrame::VLine, QFrame::NoFrame};
    const int shape = storedInt(bevel, "vornShape", 0);
    const bool raised = storedInt(bevel, "vornStyle", 0) == 1;
    bevel->setFrameStyle(shapes[shape] | (raised ? QFrame::Raised : QFrame::Sunken));
}

void setFormFlags(QWidget* window)
{
    const int border = storedInt(window, "vornBorderStyle", 2);
    const int icons = storedInt(window, "vornBorderIcons", 7);
    Qt::WindowFlags flags = Qt::Window;
    if (border == 3)
        flags = Qt::Dialog;
    else if (border == 4 || border == 5)
        flags = Qt::Tool;
    if (border == 0) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        if (icons & 1)
            flags |= Qt::WindowSystemMenuHint;
        if ((icons & 2) && border != 3 && border < 4)
            flags |= Qt::WindowMinimizeButtonHint;
        if ((icons & 4) && border != 3 && border < 4)
            flags |= Qt::WindowMaximizeButtonHint;
        if (icons & 8)
            flags |= Qt::WindowContextHelpButtonHint;
    }
    if (storedInt(window, "vornFormStyle", 0) == 3)
        flags |= Qt::WindowStaysOnTopHint;
    const bool visible = window->isVisible();
    window->setWindowFlags(flags);
    if (visible)
        window->show();
}

const char* const kBitBtnCaptions[] = {"", "OK", "Cancel", "&Help", "&Yes", "&No",
                                       "&Close", "Abort", "&Retry", "&Ignore", "&All"};
const int kBitBtnResults[] = {0, 1, 2, 0, 6, 7, 0, 3, 4, 5, 12};
const QStyle::StandardPixmap kBitBtnIcons[] = {
    QStyle::SP_CustomBase,          QStyle::SP_DialogOkButton,   QStyle::SP_DialogCancelButton,
    QStyle::SP_DialogHelpButton,    QStyle::SP_DialogYesButton,  QStyle::SP_DialogNoButton,
    QStyle::SP_DialogCloseButton,   QStyle::SP_DialogAbortButton, QStyle::SP_DialogRetryButton,
    QStyle::SP_DialogIgnoreButton,  QStyle::SP_DialogYesToAllButton};

void setBitBtnKind(QPushButton* b, int kind, bool loading)
{
    b->setProperty("vornKind", kind);
    if (kind == 0)
        return;
    // While a description is read a caption given before the kind stays.
    if (!loading || b->text().isEmpty())
        b->setText(QString::fromLatin1(kBitBtnCaptions[kind]));
    b->setProperty(ModalResultProperty, kBitBtnResults[kind]);
    b->setDefault(kind == 1 || kind == 4);
    b->setProperty("vornCancel", kind == 2 || kind == 5);
    b->setIcon(b->style()->standardIcon(kBitBtnIcons[kind]));
}

// VCL's edit mask ("!99/99/0000;1;_") as Qt's input mask ("99/99/9999;_").
QString inputMaskOf(const QString& editMask)
{
    const QStringList sections = editMask.split(u';');
    const QString mask = sections.value(0);
    QString out;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        switch (c.unicode()) {
        case u'0': out += u'9'; break;
        case u'9': out += u'0'; break;
        case u'L': out += u'A'; break;
        case u'l': out += u'a'; break;
        case u'A': out += u'N'; break;
        case u'a': out += u'n'; break;
        case u'C': out += u'X'; break;
        case u'c': out += u'x'; break;
        case u'>': case u'<': out += c; break;
        case u'!': break;
        case u'\\':
            if (i + 1 < mask.size())
                out += QStringLiteral("\\") + mask[++i];
            break;
        default:
            // Letters Qt reads as mask characters stay literal.
            if (QStringLiteral("AaNnXx90Dd#HhBb><!{}[]").contains(c))
                out += u'\\';
            out += c;
        }
    }
    const QString blank = sections.value(2);
    if (!out.isEmpty())
        out += u';' + (blank.isEmpty() ? QStringLiteral("_") : blank.left(1));
    return out;
}

double dateTimeValue(const QDateTime& dt)
{
    static const QDate origin(1899, 12, 30);
    return double(origin.daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

// Days from 1 January 1 to 31 December 9999, as TDateTime counts them.
QDateTime dateTimeOf(double value)
{
    static const QDate origin(1899, 12, 30);
    if (!(value >= -693593.0 && value < 2958466.0))
        invalidValue();
    const double days = std::floor(value);
    const int msecs = int(std::lround((value - days) * 86400000.0));
    return QDateTime(origin.addDays(qint64(days)), QTime(0, 0).addMSecs(std::min(msecs, 86399999)));
}

const char* const kModalResults[] = {"mrNone",  "mrOk",       "mrCancel",   "mrAbort", "mrRetry",
                                     "mrIgnore", "mrYes",     "mrNo",       "mrClose", "mrHelp",
                                     "mrTryAgain", "mrContinue", "mrAll", "mrNoToAll", "mrYesToAll"};

int modalResultOf(const Variant& v)
{
    const QString text = VariantToString(v);
    for (int i = 0; i < int(std::size(kModalResults)); ++i)
        if (is(text, kModalResults[i]))
            return i;
    return VariantToInteger(v);
}

// A spin edit whose bounds are both 0 takes any value.
void spinRange(QObject* o)
{
    const int low = storedInt(o, "vornMinValue", 0), high = storedInt(o, "vornMaxValue", 0);
    if (low == 0 && high == 0)
        as<QSpinBox>(o)->setRange(INT_MIN, INT_MAX);
    else
        as<QSpinBox>(o)->setRange(low, std::max(low, high));
}

// ---------------------------------------------------------------------------
// The property table

struct PropertyDef {
    const char* name;
    Kinds kinds;
    Variant (*get)(const QObject*, Kind);
    void (*set)(QObject*, Kind, const Variant&, bool loading);
};

// Design-time values the running form has no use for: the form's design
// metrics and a control's design-time bounds.
Variant noValue(const QObject*, Kind) { return Variant(); }
void ignore(QObject*, Kind, const Variant&, bool) {}

#define GET [](const QObject* o, [[maybe_unused]] Kind k) -> Variant
#define SET [](QObject* o, [[maybe_unused]] Kind k, const Variant& v, [[maybe_unused]] bool loading)

const PropertyDef kProperties[] = {
    // --- Position, size, state
    {"Left", kAll,
     GET { (void)k; return k == Kind::Timer ? stored(o, "vornLeft", Variant(int32_t(0))) : Variant(int32_t(as<QWidget>(o)->x())); },
     SET { (void)loading; if (k == Kind::Timer) o->setProperty("vornLeft", coordinate(v)); else as<QWidget>(o)->move(coordinate(v), as<QWidget>(o)->y()); }},
    {"Top", kAll,
     GET { return k == Kind::Timer ? stored(o, "vornTop", Variant(int32_t(0))) : Variant(int32_t(as<QWidget>(o)->y())); },
     SET { (void)loading; if (k == Kind::Timer) o->setProperty("vornTop", coordinate(v)); else as<QWidget>(o)->move(as<QWidget>(o)->x(), coordinate(v)); }},
    {"Width", kVisual, GET { (void)k; return Variant(int32_t(as<QWidget>(o)->width())); },
     SET { (void)k; (void)loading; resizeTo(as<QWidget>(o), coordinate(v), as<QWidget>(o)->height()); }},
    {"Height", kVisual, GET { (void)k; return Variant(int32_t(as<QWidget>(o)->height())); },
     SET { (void)k; (void)loading; resizeTo(as<QWidget>(o), as<QWidget>(o)->width(), coordinate(v)); }},
    {"ClientWidth", bit(Kind::Form), GET { (void)k; return Variant(int32_t(as<QWidget>(o)->width())); },
     SET { (void)k; (void)loading; resizeTo(as<QWidget>(o), coordinate(v), as<QWidget>(o)->height()); }},
    {"ClientHeight", bit(Kind::Form), GET { (void)k; return Variant(int32_t(as<QWidget>(o)->height())); },
     SET { (void)k; (void)loading; resizeTo(as<QWidget>(o), as<QWidget>(o)->width(), coordinate(v)); }},
    {"Visible", kVisual, GET { (void)k; return Variant(as<QWidget>(o)->isVisible()); },
     SET {
         (void)loading;
         auto* w = as<QWidget>(o);
         if (k == Kind::TabSheet) {
             if (QTabWidget* tabs = tabsOf(w))
                 tabs->setTabVisible(tabs->indexOf(w), VariantToBoolean(v));
         } else {
             w->setVisible(VariantToBoolean(v));
         }
         if (k != Kind::Form && storedInt(w, "vornAlign", 0) != 0)
             realign(w);
     }},
    {"Enabled", kAll,
     GET { return k == Kind::Timer ? stored(o, "vornEnabled", Variant(true)) : Variant(as<QWidget>(o)->isEnabled()); },
     SET {
         if (k != Kind::Timer) {
             as<QWidget>(o)->setEnabled(VariantToBoolean(v));
             return;
         }
         o->setProperty("vornEnabled", VariantToBoolean(v));
         auto* t = as<QTimer>(o);
         if (!loading && VariantToBoolean(v) && t->interval() > 0)
             t->start();
         else if (!VariantToBoolean(v))
             t->stop();
     }},
    // A form aligns to the screen when it is shown.
    {"Align", kVisual, GET { (void)k; return Variant(int32_t(storedInt(o, "vornAlign", 0))); },
     SET {
         (void)loading;
         o->setProperty("vornAlign", ordinalOf(v, kAlign));
         if (k != Kind::Form)
             realign(as<QWidget>(o));
     }},
    {"Anchors", kControls, GET { (void)k; return Variant(int32_t(storedInt(o, "vornAnchors", akLeft | akTop))); },
     SET {
         (void)k;
         o->setProperty("vornAnchors", maskOf(v, kAnchors));
         if (!loading)
             recordMargins(as<QWidget>(o));
     }},
    {"AutoSize", kLabels | kLineEdits | kinds(Kind::Form, Kind::SpinEdit),
     GET { (void)k; return Variant(o->property("vornAutoSize").toBool()); },
     SET {
         (void)k;
         o->setProperty("vornAutoSize", VariantToBoolean(v));
         if (!loading && VariantToBoolean(v))
             as<QWidget>(o)->adjustSize();
     }},
    // --- Texts
    {"Caption", kCaptioned, GET { return Variant(captionOf(o, k)); },
     SET { setCaption(o, k, VariantToString(v), loading); }},
    {"Text", kTexts, GET { return Variant(textOf(o, k)); }, SET { (void)loading; setText(o, k, VariantToString(v)); }},
    {"Lines.Strings", kMemos, GET { return Variant(textOf(o, k)); },
     SET { (void)loading; setText(o, k, textsOf(v).join(u'\n')); }},
    {"Items.Strings", kItems, GET { return Variant(itemsOf(o, k).join(u'\n')); },
     SET { (void)loading; setItems(o, k, textsOf(v)); }},
    {"Hint", kVisual, GET { (void)k; return Variant(o->property("vornHint").toString()); },
     SET { (void)k; o->setProperty("vornHint", VariantToString(v)); if (!loading) applyHints(as<QWidget>(o)); }},
    {"ShowHint", kVisual, GET { (void)k; return Variant(o->property("vornShowHint").toBool()); },
     SET { (void)k; o->setProperty("vornShowHint", VariantToBoolean(v)); if (!loading) applyHints(as<QWidget>(o)); }},
    {"ParentShowHint", kControls, GET { (void)k; return stored(o, "vornParentShowHint", Variant(true)); },
     SET { (void)k; o->setProperty("vornParentShowHint", VariantToBoolean(v)); if (!loading) applyHints(as<QWidget>(o)); }},
    // --- Colours and fonts
    {"Color", kVisual, GET { (void)k; return Variant(int32_t(storedInt(o, "vornColor", kClDefault))); },
     SET { (void)loading; setBackground(as<QWidget>(o), k, colorOf(v)); }},
    {"Font.Color", kVisual, GET { (void)k; return Variant(int32_t(storedInt(o, "vornFontColor", sys(8)))); },
     SET { (void)k; (void)loading; setTextColor(as<QWidget>(o), colorOf(v)); }},
    {"Font.Name", kVisual, GET { (void)k; return Variant(as<QWidget>(o)->font().family()); },
     SET { (void)k; (void)loading; setFont(as<QWidget>(o), [&](QFont& f) { f.setFamily(VariantToString(v)); }); }},
    {"Font.Size", kVisual, GET { (void)k; return Variant(int32_t(std::lround(as<QWidget>(o)->font().pointSizeF()))); },
     SET {
         (void)k; (void)loading;
         const int size = VariantToInteger(v);
         if (size < 1 || size > 1000)
             invalidValue();
         setFont(as<QWidget>(o), [&](QFont& f) { f.setPointSize(size); });
     }},
    {"Font.Height", kVisual,
     GET { (void)k; const QFont& f = as<QWidget>(o)->font(); return Variant(int32_t(f.pixelSize() > 0 ? -f.pixelSize() : 0)); },
     SET {
         (void)k; (void)loading;
         // Negative: the height of the characters; positive: of the cell.
         const int height = std::abs(VariantToInteger(v));
         if (height < 1 || height > 1000)
             invalidValue();
         setFont(as<QWidget>(o), [&](QFont& f) { f.setPixelSize(height); });
     }},
    {"Font.Style", kVisual,
     GET {
         (void)k;
         const QFont& f = as<QWidget>(o)->font();
         return Variant(int32_t((f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0) | (f.strikeOut() ? 8 : 0)));
     },
     SET {
         (void)k; (void)loading;
         const int mask = maskOf(v, kFontStyles);
         setFont(as<QWidget>(o), [&](QFont& f) {
             f.setBold(mask & 1);
             f.setItalic(mask & 2);
             f.setUnderline(mask & 4);
             f.setStrikeOut(mask & 8);
         });
     }},
    {"Font.Pitch", kVisual, GET { (void)k; return Variant(int32_t(as<QWidget>(o)->font().fixedPitch() ? 2 : 0)); },
     SET {
         (void)k; (void)loading;
         const int pitch = ordinalOf(v, kFontPitch);
         setFont(as<QWidget>(o), [&](QFont& f) {
             f.setFixedPitch(pitch == 2);
             f.setStyleHint(pitch == 2 ? QFont::TypeWriter : QFont::AnyStyle);
         });
     }},
    // Texts are Unicode: no character set to choose.
    {"Font.Charset", kVisual, noValue, ignore},
    // A control takes its parent's font and colour until it has its own,
    // which is what these flags choose in a description.
    {"ParentFont", kControls, noValue, ignore},
    {"ParentColor", kControls, noValue, ignore},
    {"ParentBackground", kControls, noValue, ignore},
    // --- Focus
    {"TabStop", kControls,
     GET { (void)k; return Variant(as<QWidget>(o)->focusPolicy() != Qt::NoFocus); },
     SET { (void)k; (void)loading; as<QWidget>(o)->setFocusPolicy(VariantToBoolean(v) ? Qt::StrongFocus : Qt::NoFocus); }},
    {"TabOrder", kControls, GET { (void)k; return Variant(int32_t(storedInt(o, "vornTabOrder", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornTabOrder", VariantToInteger(v)); }},
    // --- Labels, panels, bevels
    {"Alignment", kLabels | kLineEdits | kinds(Kind::CheckBox, Kind::RadioButton),
     GET { (void)k; return Variant(int32_t(storedInt(o, "vornAlignment", 0))); },
     SET {
         (void)loading;
         const int a = ordinalOf(v, kAlignment);
         o->setProperty("vornAlignment", a);
         const Qt::Alignment h = a == 0 ? Qt::AlignLeft : a == 1 ? Qt::AlignRight : Qt::AlignHCenter;
         if (auto* label = as<QLabel>(o))
             label->setAlignment(h | (label->alignment() & Qt::AlignVertical_Mask));
         else if (auto* edit = as<QLineEdit>(o))
             edit->setAlignment(h);
         else   // left-justified: the text left of the box
             as<QWidget>(o)->setLayoutDirection(a == 0 ? Qt::RightToLeft : Qt::LeftToRight);
     }},
    {"Layout", kLabels, GET { (void)k; return Variant(int32_t(storedInt(o, "vornLayout", 0))); },
     SET {
         (void)k; (void)loading;
         const int l = ordinalOf(v, kLayout);
         o->setProperty("vornLayout", l);
         auto* label = as<QLabel>(o);
         label->setAlignment((label->alignment() & Qt::AlignHorizontal_Mask)
                             | (l == 0 ? Qt::AlignTop : l == 1 ? Qt::AlignVCenter : Qt::AlignBottom));
     }},
    {"WordWrap", kLabels | kMemos,
     GET {
         if (auto* label = as<QLabel>(o))
             return Variant(label->wordWrap());
         return Variant(k == Kind::Memo ? as<QPlainTextEdit>(o)->lineWrapMode() != QPlainTextEdit::NoWrap
                                        : as<QTextEdit>(o)->lineWrapMode() != QTextEdit::NoWrap);
     },
     SET {
         (void)loading;
         const bool wrap = VariantToBoolean(v);
         if (auto* label = as<QLabel>(o))
             label->setWordWrap(wrap);
         else if (k == Kind::Memo)
             as<QPlainTextEdit>(o)->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
         else
             as<QTextEdit>(o)->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
     }},
    {"Transparent", bit(Kind::Label), GET { (void)k; return Variant(o->property("vornTransparent").toBool()); },
     SET {
         (void)k; (void)loading;
         o->setProperty("vornTransparent", VariantToBoolean(v));
         as<QWidget>(o)->setAutoFillBackground(!VariantToBoolean(v) && o->property("vornColor").isValid());
     }},
    {"FocusControl", bit(Kind::Label), GET { (void)k; return Variant(o->property("vornFocusControl").toString()); },
     SET { (void)k; (void)loading; o->setProperty("vornFocusControl", VariantToString(v)); }},
    {"BevelOuter", bit(Kind::Panel), GET { (void)k; return Variant(int32_t(storedInt(o, "vornBevelOuter", 2))); },
     SET { (void)k; (void)loading; o->setProperty("vornBevelOuter", ordinalOf(v, kBevelCut)); setPanelFrame(as<QLabel>(o)); }},
    {"BevelInner", bit(Kind::Panel), GET { (void)k; return Variant(int32_t(storedInt(o, "vornBevelInner", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornBevelInner", ordinalOf(v, kBevelCut)); setPanelFrame(as<QLabel>(o)); }},
    {"Shape", bit(Kind::Bevel), GET { (void)k; return Variant(int32_t(storedInt(o, "vornShape", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornShape", ordinalOf(v, kBevelShape)); setBevelFrame(as<QFrame>(o)); }},
    {"Style", kinds(Kind::Bevel, Kind::ComboBox), GET { (void)k; return Variant(int32_t(storedInt(o, "vornStyle", 0))); },
     SET {
         (void)loading;
         if (k == Kind::Bevel) {
             o->setProperty("vornStyle", ordinalOf(v, kBevelStyle));
             setBevelFrame(as<QFrame>(o));
             return;
         }
         const int style = ordinalOf(v, kComboStyle);
         if (style == 1)   // a list always open under the edit
             invalidValue();
         o->setProperty("vornStyle", style);
         as<QComboBox>(o)->setEditable(style == 0);
     }},
    {"BorderStyle", kinds(Kind::Form, Kind::Panel, Kind::StaticText, Kind::ScrollBox) | kLineEdits | kMemos | kLists,
     GET { (void)k; return Variant(int32_t(storedInt(o, "vornBorderStyle", k == Kind::Form ? 2 : k == Kind::Panel || k == Kind::StaticText ? 0 : 1))); },
     SET {
         (void)loading;
         if (k == Kind::Form) {
             o->setProperty("vornBorderStyle", ordinalOf(v, kFormBorderStyle));
             setFormFlags(as<QWidget>(o));
         } else if (k == Kind::StaticText) {
             const int s = ordinalOf(v, kStaticBorderStyle);
             o->setProperty("vornBorderStyle", s);
             as<QLabel>(o)->setFrameStyle(s == 0 ? QFrame::NoFrame : s == 1 ? QFrame::Box | QFrame::Plain
                                                                           : QFrame::Panel | QFrame::Sunken);
         } else {
             const int s = ordinalOf(v, kBorderStyle);
             o->setProperty("vornBorderStyle", s);
             if (k == Kind::Panel)
                 setPanelFrame(as<QLabel>(o));
             else if (auto* edit = as<QLineEdit>(o))
                 edit->setFrame(s == 1);
             else
                 as<QFrame>(o)->setFrameShape(s == 1 ? QFrame::StyledPanel : QFrame::NoFrame);
         }
     }},
    // --- Edits
    {"ReadOnly", kLineEdits | kMemos | bit(Kind::SpinEdit),
     GET {
         if (auto* edit = as<QLineEdit>(o))
             return Variant(edit->isReadOnly());
         if (k == Kind::Memo)
             return Variant(as<QPlainTextEdit>(o)->isReadOnly());
         return Variant(k == Kind::RichEdit ? as<QTextEdit>(o)->isReadOnly() : as<QSpinBox>(o)->isReadOnly());
     },
     SET {
         (void)loading;
         const bool ro = VariantToBoolean(v);
         if (auto* edit = as<QLineEdit>(o))
             edit->setReadOnly(ro);
         else if (k == Kind::Memo)
             as<QPlainTextEdit>(o)->setReadOnly(ro);
         else if (k == Kind::RichEdit)
             as<QTextEdit>(o)->setReadOnly(ro);
         else
             as<QSpinBox>(o)->setReadOnly(ro);
     }},
    {"MaxLength", kLineEdits | bit(Kind::ComboBox),
     GET {
         const QLineEdit* edit = k == Kind::ComboBox ? as<QComboBox>(o)->lineEdit() : as<QLineEdit>(o);
         const int max = edit ? edit->maxLength() : 32767;
         return Variant(int32_t(max == 32767 ? 0 : max));
     },
     SET {
         (void)loading;
         const int max = VariantToInteger(v);
         if (max < 0)
             invalidValue();
         QLineEdit* edit = k == Kind::ComboBox ? as<QComboBox>(o)->lineEdit() : as<QLineEdit>(o);
         if (edit)
             edit->setMaxLength(max == 0 ? 32767 : max);
     }},
    {"PasswordChar", kLineEdits,
     GET { (void)k; return Variant(QString(as<QLineEdit>(o)->echoMode() == QLineEdit::Password ? QStringLiteral("*") : QString(QChar(0)))); },
     SET {
         (void)k; (void)loading;
         const QString c = VariantToString(v);
         as<QLineEdit>(o)->setEchoMode(c.isEmpty() || c[0] == QChar(0) ? QLineEdit::Normal : QLineEdit::Password);
     }},
    {"CharCase", bit(Kind::Edit), GET { (void)k; return Variant(int32_t(storedInt(o, "vornCharCase", 0))); },
     SET {
         (void)k; (void)loading;
         const int c = ordinalOf(v, kCharCase);
         auto* edit = as<QLineEdit>(o);
         if (!edit->property("vornCharCase").isValid())
             QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
                 const int mode = edit->property("vornCharCase").toInt();
                 const QString cased = mode == 1 ? text.toUpper() : mode == 2 ? text.toLower() : text;
                 if (cased != text) {
                     const int cursor = edit->cursorPosition();
                     edit->setText(cased);
                     edit->setCursorPosition(cursor);
                 }
             });
         edit->setProperty("vornCharCase", c);
         edit->setText(edit->text());
         Q_EMIT edit->textChanged(edit->text());
     }},
    {"EditMask", bit(Kind::MaskEdit), GET { (void)k; return Variant(o->property("vornEditMask").toString()); },
     SET {
         (void)k; (void)loading;
         o->setProperty("vornEditMask", VariantToString(v));
         as<QLineEdit>(o)->setInputMask(inputMaskOf(VariantToString(v)));
     }},
    {"ScrollBars", kMemos, GET { (void)k; return Variant(int32_t(storedInt(o, "vornScrollBars", 0))); },
     SET {
         (void)k; (void)loading;
         const int s = ordinalOf(v, kScrollStyle);
         o->setProperty("vornScrollBars", s);
         auto* area = as<QAbstractScrollArea>(o);
         area->setHorizontalScrollBarPolicy(s & 1 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
         area->setVerticalScrollBarPolicy(s & 2 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
     }},
    {"WantTabs", kMemos,
     GET { return Variant(k == Kind::Memo ? !as<QPlainTextEdit>(o)->tabChangesFocus() : !as<QTextEdit>(o)->tabChangesFocus()); },
     SET {
         (void)loading;
         if (k == Kind::Memo)
             as<QPlainTextEdit>(o)->setTabChangesFocus(!VariantToBoolean(v));
         else
             as<QTextEdit>(o)->setTabChangesFocus(!VariantToBoolean(v));
     }},
    // --- Buttons and check boxes
    {"Checked", kinds(Kind::CheckBox, Kind::RadioButton), GET { (void)k; return Variant(as<QAbstractButton>(o)->isChecked()); },
     SET { (void)k; (void)loading; as<QAbstractButton>(o)->setChecked(VariantToBoolean(v)); }},
    {"State", bit(Kind::CheckBox), GET { (void)k; return Variant(int32_t(as<QCheckBox>(o)->checkState() == Qt::Checked ? 1 : as<QCheckBox>(o)->checkState() == Qt::PartiallyChecked ? 2 : 0)); },
     SET {
         (void)k; (void)loading;
         const int s = ordinalOf(v, kCheckState);
         if (s == 2)
             as<QCheckBox>(o)->setTristate(true);
         as<QCheckBox>(o)->setCheckState(s == 0 ? Qt::Unchecked : s == 1 ? Qt::Checked : Qt::PartiallyChecked);
     }},
    {"AllowGrayed", bit(Kind::CheckBox), GET { (void)k; return Variant(as<QCheckBox>(o)->isTristate()); },
     SET { (void)k; (void)loading; as<QCheckBox>(o)->setTristate(VariantToBoolean(v)); }},
    {"ModalResult", kPushButtons | bit(Kind::Form), GET { (void)k; return Variant(int32_t(o->property(ModalResultProperty).toInt())); },
     SET { (void)k; (void)loading; o->setProperty(ModalResultProperty, modalResultOf(v)); }},
    {"Default", kPushButtons, GET { (void)k; return Variant(as<QPushButton>(o)->isDefault()); },
     SET { (void)k; (void)loading; as<QPushButton>(o)->setDefault(VariantToBoolean(v)); }},
    {"Cancel", kPushButtons, GET { (void)k; return Variant(o->property("vornCancel").toBool()); },
     SET { (void)k; (void)loading; o->setProperty("vornCancel", VariantToBoolean(v)); }},
    {"Kind", kinds(Kind::BitBtn, Kind::ScrollBar, Kind::DateTimePicker),
     GET {
         if (k == Kind::ScrollBar)
             return Variant(int32_t(as<QScrollBar>(o)->orientation() == Qt::Vertical ? 1 : 0));
         return Variant(int32_t(storedInt(o, "vornKind", 0)));
     },
     SET {
         if (k == Kind::BitBtn) {
             setBitBtnKind(as<QPushButton>(o), ordinalOf(v, kBitBtnKind), loading);
         } else if (k == Kind::ScrollBar) {
             as<QScrollBar>(o)->setOrientation(ordinalOf(v, kScrollBarKind) ? Qt::Vertical : Qt::Horizontal);
         } else {
             const int kind = ordinalOf(v, kDateTimeKind);
             o->setProperty("vornKind", kind);
             auto* edit = as<QDateTimeEdit>(o);
             edit->setDisplayFormat(kind == 0 ? QLocale().dateFormat(QLocale::ShortFormat)
                                              : QLocale().timeFormat(QLocale::LongFormat));
             edit->setCalendarPopup(kind == 0);
         }
     }},
    {"Glyph.Data", kinds(Kind::BitBtn, Kind::SpeedButton), noValue,
     SET { (void)k; (void)loading; as<QAbstractButton>(o)->setIcon(QIcon(pictureOf(bytesOf(v), false))); }},
    {"Flat", bit(Kind::SpeedButton), GET { (void)k; return Variant(as<QToolButton>(o)->autoRaise()); },
     SET { (void)k; (void)loading; as<QToolButton>(o)->setAutoRaise(VariantToBoolean(v)); }},
    // --- Lists
    // A description gives the index before the items: it waits for them.
    {"ItemIndex", kItems, GET { return Variant(int32_t(itemIndexOf(o, k))); },
     SET {
         if (loading)
             o->setProperty("vornItemIndex", VariantToInteger(v));
         else
             setItemIndex(o, k, VariantToInteger(v));
     }},
    {"Sorted", kLists | bit(Kind::ComboBox), GET { (void)k; return Variant(o->property("vornSorted").toBool()); },
     SET {
         (void)loading;
         o->setProperty("vornSorted", VariantToBoolean(v));
         if (!VariantToBoolean(v))
             return;
         if (k == Kind::ComboBox)
             as<QComboBox>(o)->model()->sort(0);
         else
             as<QListWidget>(o)->setSortingEnabled(true);
     }},
    {"MultiSelect", kLists,
     GET { (void)k; return Variant(as<QListWidget>(o)->selectionMode() == QAbstractItemView::MultiSelection); },
     SET { (void)k; (void)loading; as<QListWidget>(o)->setSelectionMode(VariantToBoolean(v) ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection); }},
    {"DropDownCount", bit(Kind::ComboBox), GET { (void)k; return Variant(int32_t(as<QComboBox>(o)->maxVisibleItems())); },
     SET { (void)k; (void)loading; as<QComboBox>(o)->setMaxVisibleItems(std::clamp(VariantToInteger(v), 1, 1000)); }},
    {"Columns", bit(Kind::RadioGroup), GET { (void)k; return Variant(int32_t(storedInt(o, "vornColumns", 1))); },
     SET {
         (void)loading;
         o->setProperty("vornColumns", std::clamp(VariantToInteger(v), 1, 16));
         const int index = itemIndexOf(o, k);
         setItems(o, k, itemsOf(o, k));
         setItemIndex(o, k, index);
     }},
    // --- Ranges
    {"Min", kRanged,
     GET { (void)k; return Variant(int32_t(k == Kind::ProgressBar ? as<QProgressBar>(o)->minimum() : as<QAbstractSlider>(o)->minimum())); },
     SET { (void)loading; if (k == Kind::ProgressBar) as<QProgressBar>(o)->setMinimum(VariantToInteger(v)); else as<QAbstractSlider>(o)->setMinimum(VariantToInteger(v)); }},
    {"Max", kRanged,
     GET { (void)k; return Variant(int32_t(k == Kind::ProgressBar ? as<QProgressBar>(o)->maximum() : as<QAbstractSlider>(o)->maximum())); },
     SET { (void)loading; if (k == Kind::ProgressBar) as<QProgressBar>(o)->setMaximum(VariantToInteger(v)); else as<QAbstractSlider>(o)->setMaximum(VariantToInteger(v)); }},
    {"Position", kRanged | bit(Kind::Form),
     GET {
         if (k == Kind::Form)
             return Variant(int32_t(storedInt(o, "vornPosition", 0)));
         return Variant(int32_t(k == Kind::ProgressBar ? as<QProgressBar>(o)->value() : as<QAbstractSlider>(o)->value()));
     },
     SET {
         (void)loading;
         if (k == Kind::Form)
             o->setProperty("vornPosition", ordinalOf(v, kPosition));
         else if (k == Kind::ProgressBar)
             as<QProgressBar>(o)->setValue(VariantToInteger(v));
         else
             as<QAbstractSlider>(o)->setValue(VariantToInteger(v));
     }},
    {"LargeChange", bit(Kind::ScrollBar), GET { (void)k; return Variant(int32_t(as<QAbstractSlider>(o)->pageStep())); },
     SET { (void)k; (void)loading; as<QAbstractSlider>(o)->setPageStep(VariantToInteger(v)); }},
    {"SmallChange", bit(Kind::ScrollBar), GET { (void)k; return Variant(int32_t(as<QAbstractSlider>(o)->singleStep())); },
     SET { (void)k; (void)loading; as<QAbstractSlider>(o)->setSingleStep(VariantToInteger(v)); }},
    {"PageSize", bit(Kind::TrackBar), GET { (void)k; return Variant(int32_t(as<QAbstractSlider>(o)->pageStep())); },
     SET { (void)k; (void)loading; as<QAbstractSlider>(o)->setPageStep(VariantToInteger(v)); }},
    {"LineSize", bit(Kind::TrackBar), GET { (void)k; return Variant(int32_t(as<QAbstractSlider>(o)->singleStep())); },
     SET { (void)k; (void)loading; as<QAbstractSlider>(o)->setSingleStep(VariantToInteger(v)); }},
    {"Frequency", bit(Kind::TrackBar), GET { (void)k; return Variant(int32_t(as<QSlider>(o)->tickInterval())); },
     SET { (void)k; (void)loading; as<QSlider>(o)->setTickInterval(VariantToInteger(v)); }},
    {"TickMarks", bit(Kind::TrackBar), GET { (void)k; return Variant(int32_t(storedInt(o, "vornTickMarks", 0))); },
     SET {
         (void)k; (void)loading;
         const int marks = ordinalOf(v, kTickMarks);
         o->setProperty("vornTickMarks", marks);
         if (storedInt(o, "vornTickStyle", 1) != 0)
             as<QSlider>(o)->setTickPosition(marks == 0 ? QSlider::TicksBelow : marks == 1 ? QSlider::TicksAbove : QSlider::TicksBothSides);
     }},
    {"TickStyle", bit(Kind::TrackBar), GET { (void)k; return Variant(int32_t(storedInt(o, "vornTickStyle", 1))); },
     SET {
         (void)k; (void)loading;
         const int style = ordinalOf(v, kTickStyle);
         if (style == 2)   // ticks placed one by one by the program
             invalidValue();
         o->setProperty("vornTickStyle", style);
         const int marks = storedInt(o, "vornTickMarks", 0);
         as<QSlider>(o)->setTickPosition(style == 0 ? QSlider::NoTicks : marks == 0 ? QSlider::TicksBelow
                                                                      : marks == 1 ? QSlider::TicksAbove : QSlider::TicksBothSides);
     }},
    {"Orientation", kinds(Kind::TrackBar, Kind::ProgressBar),
     GET { return Variant(int32_t((k == Kind::TrackBar ? as<QSlider>(o)->orientation() : as<QProgressBar>(o)->orientation()) == Qt::Vertical)); },
     SET {
         (void)loading;
         const bool vertical = ordinalOf(v, k == Kind::TrackBar ? Names(kTrackOrientation) : Names(kProgressOrientation)) == 1;
         if (k == Kind::TrackBar)
             as<QSlider>(o)->setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
         else
             as<QProgressBar>(o)->setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
     }},
    {"MinValue", bit(Kind::SpinEdit), GET { (void)k; return Variant(int32_t(storedInt(o, "vornMinValue", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornMinValue", VariantToInteger(v)); spinRange(o); }},
    {"MaxValue", bit(Kind::SpinEdit), GET { (void)k; return Variant(int32_t(storedInt(o, "vornMaxValue", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornMaxValue", VariantToInteger(v)); spinRange(o); }},
    {"Value", bit(Kind::SpinEdit), GET { (void)k; return Variant(int32_t(as<QSpinBox>(o)->value())); },
     SET { (void)k; (void)loading; as<QSpinBox>(o)->setValue(VariantToInteger(v)); }},
    {"Increment", bit(Kind::SpinEdit), GET { (void)k; return Variant(int32_t(as<QSpinBox>(o)->singleStep())); },
     SET { (void)k; (void)loading; as<QSpinBox>(o)->setSingleStep(VariantToInteger(v)); }},
    {"Date", bit(Kind::DateTimePicker), GET { (void)k; return Variant::fromDate(std::floor(dateTimeValue(as<QDateTimeEdit>(o)->dateTime()))); },
     SET {
         (void)k; (void)loading;
         auto* edit = as<QDateTimeEdit>(o);
         const double time = dateTimeValue(edit->dateTime());
         edit->setDateTime(dateTimeOf(std::floor(VariantToFloat(v)) + (time - std::floor(time))));
     }},
    {"Time", bit(Kind::DateTimePicker),
     GET { (void)k; const double d = dateTimeValue(as<QDateTimeEdit>(o)->dateTime()); return Variant::fromDate(d - std::floor(d)); },
     SET {
         (void)k; (void)loading;
         auto* edit = as<QDateTimeEdit>(o);
         const double t = VariantToFloat(v);
         edit->setDateTime(dateTimeOf(std::floor(dateTimeValue(edit->dateTime())) + (t - std::floor(t))));
     }},
    {"DateFormat", bit(Kind::DateTimePicker), GET { (void)k; return Variant(int32_t(storedInt(o, "vornDateFormat", 0))); },
     SET {
         (void)k; (void)loading;
         const int f = ordinalOf(v, kDateFormat);
         o->setProperty("vornDateFormat", f);
         if (storedInt(o, "vornKind", 0) == 0)
             as<QDateTimeEdit>(o)->setDisplayFormat(QLocale().dateFormat(f ? QLocale::LongFormat : QLocale::ShortFormat));
     }},
    // --- Pages
    {"ActivePage", bit(Kind::PageControl),
     GET { (void)k; QWidget* page = as<QTabWidget>(o)->currentWidget(); return Variant(page ? page->objectName() : QString()); },
     SET {
         (void)k;
         const QString name = VariantToString(v);
         auto* tabs = as<QTabWidget>(o);
         if (loading) {
             o->setProperty("vornActivePage", name);
             return;
         }
         QWidget* page = tabs->findChild<QWidget*>(name);
         if (!page || tabs->indexOf(page) < 0)
             invalidValue();
         tabs->setCurrentWidget(page);
     }},
    {"TabIndex", bit(Kind::PageControl), GET { (void)k; return Variant(int32_t(as<QTabWidget>(o)->currentIndex())); },
     SET { (void)k; (void)loading; as<QTabWidget>(o)->setCurrentIndex(VariantToInteger(v)); }},
    {"TabPosition", bit(Kind::PageControl), GET { (void)k; return Variant(int32_t(as<QTabWidget>(o)->tabPosition())); },
     SET {
         (void)k; (void)loading;
         static const QTabWidget::TabPosition positions[] = {QTabWidget::North, QTabWidget::South, QTabWidget::West, QTabWidget::East};
         as<QTabWidget>(o)->setTabPosition(positions[ordinalOf(v, kTabPosition)]);
     }},
    {"TabVisible", bit(Kind::TabSheet),
     GET { (void)k; QTabWidget* tabs = tabsOf(as<QWidget>(o)); return Variant(tabs && tabs->isTabVisible(tabs->indexOf(as<QWidget>(const_cast<QObject*>(o))))); },
     SET {
         (void)k; (void)loading;
         if (QTabWidget* tabs = tabsOf(as<QWidget>(o)))
             tabs->setTabVisible(tabs->indexOf(as<QWidget>(o)), VariantToBoolean(v));
     }},
    // The page control a page is on: its parent in a description.
    {"PageControl", bit(Kind::TabSheet),
     GET { (void)k; QTabWidget* tabs = tabsOf(as<QWidget>(o)); return Variant(tabs ? tabs->objectName() : QString()); },
     SET {
         (void)k; (void)loading;
         QTabWidget* tabs = tabsOf(as<QWidget>(o));
         if (!tabs || !names::sameText(tabs->objectName(), VariantToString(v)))
             invalidValue();
     }},
    // --- Pictures
    {"Picture.Data", bit(Kind::Image), noValue,
     SET { (void)k; (void)loading; as<QLabel>(o)->setPixmap(pictureOf(bytesOf(v), true)); }},
    {"Stretch", bit(Kind::Image), GET { (void)k; return Variant(as<QLabel>(o)->hasScaledContents()); },
     SET { (void)k; (void)loading; as<QLabel>(o)->setScaledContents(VariantToBoolean(v)); }},
    {"Center", bit(Kind::Image), GET { (void)k; return Variant(bool(as<QLabel>(o)->alignment() & Qt::AlignHCenter)); },
     SET { (void)k; (void)loading; as<QLabel>(o)->setAlignment(VariantToBoolean(v) ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop); }},
    // --- Timers
    {"Interval", bit(Kind::Timer), GET { (void)k; return Variant(int32_t(as<QTimer>(o)->interval())); },
     SET {
         (void)k;
         const int interval = VariantToInteger(v);
         if (interval < 0)
             invalidValue();
         auto* t = as<QTimer>(o);
         t->setInterval(interval);
         if (interval == 0)
             t->stop();
         else if (!loading && o->property("vornEnabled").toBool())
             t->start();
     }},
    // --- The form
    {"BorderIcons", bit(Kind::Form), GET { (void)k; return Variant(int32_t(storedInt(o, "vornBorderIcons", 7))); },
     SET { (void)k; (void)loading; o->setProperty("vornBorderIcons", maskOf(v, kBorderIcons)); setFormFlags(as<QWidget>(o)); }},
    {"WindowState", bit(Kind::Form), GET { (void)k; return Variant(int32_t(storedInt(o, "vornWindowState", 0))); },
     SET {
         (void)k;
         const int state = ordinalOf(v, kWindowState);
         o->setProperty("vornWindowState", state);
         if (!loading)
             as<QWidget>(o)->setWindowState(state == 0 ? Qt::WindowNoState : state == 1 ? Qt::WindowMinimized : Qt::WindowMaximized);
     }},
    {"FormStyle", bit(Kind::Form), GET { (void)k; return Variant(int32_t(storedInt(o, "vornFormStyle", 0))); },
     SET {
         (void)k; (void)loading;
         const int style = ordinalOf(v, kFormStyle);
         if (style == 1 || style == 2)   // no window here holds other forms
             invalidValue();
         o->setProperty("vornFormStyle", style);
         setFormFlags(as<QWidget>(o));
     }},
    {"KeyPreview", bit(Kind::Form), GET { (void)k; return Variant(o->property("vornKeyPreview").toBool()); },
     SET { (void)k; (void)loading; o->setProperty("vornKeyPreview", VariantToBoolean(v)); }},
    {"ActiveControl", bit(Kind::Form), GET { (void)k; return Variant(o->property("vornActiveControl").toString()); },
     SET {
         (void)k;
         o->setProperty("vornActiveControl", VariantToString(v));
         if (!loading)
             if (QWidget* control = o->findChild<QWidget*>(VariantToString(v)))
                 control->setFocus();
     }},
    {"OldCreateOrder", bit(Kind::Form), noValue, ignore},
    {"PixelsPerInch", bit(Kind::Form), noValue, ignore},
    {"TextHeight", bit(Kind::Form), noValue, ignore},
    {"Scaled", bit(Kind::Form), noValue, ignore},
    {"DesignSize", kControls, noValue, ignore},
    {"ExplicitLeft", kVisual, noValue, ignore},
    {"ExplicitTop", kVisual, noValue, ignore},
    {"ExplicitWidth", kVisual, noValue, ignore},
    {"ExplicitHeight", kVisual, noValue, ignore},
};

#undef GET
#undef SET

} // namespace

// ---------------------------------------------------------------------------
// Classes

namespace {

template<class T>
TScriptControl* make(TComponent* owner, QObject* control) { return new T(owner, control); }

const ControlClass kControlClasses[] = {
    {"TPanel", Kind::Panel, &TPanel::StaticClass, &make<TPanel>},
    {"TLabel", Kind::Label, &TLabel::StaticClass, &make<TLabel>},
    {"TEdit", Kind::Edit, &TEdit::StaticClass, &make<TEdit>},
    {"TMemo", Kind::Memo, &TMemo::StaticClass, &make<TMemo>},
    {"TButton", Kind::Button, &TButton::StaticClass, &make<TButton>},
    {"TCheckBox", Kind::CheckBox, &TCheckBox::StaticClass, &make<TCheckBox>},
    {"TComboBox", Kind::ComboBox, &TComboBox::StaticClass, &make<TComboBox>},
    {"TListBox", Kind::ListBox, &TListBox::StaticClass, &make<TListBox>},
    {"TGroupBox", Kind::GroupBox, &TGroupBox::StaticClass, &make<TGroupBox>},
    {"TRadioButton", Kind::RadioButton, &TRadioButton::StaticClass, &make<TRadioButton>},
    {"TRadioGroup", Kind::RadioGroup, &TRadioGroup::StaticClass, &make<TRadioGroup>},
    {"TBitBtn", Kind::BitBtn, &TBitBtn::StaticClass, &make<TBitBtn>},
    {"TSpeedButton", Kind::SpeedButton, &TSpeedButton::StaticClass, &make<TSpeedButton>},
    {"TStaticText", Kind::StaticText, &TStaticText::StaticClass, &make<TStaticText>},
    {"TCheckListBox", Kind::CheckListBox, &TCheckListBox::StaticClass, &make<TCheckListBox>},
    {"TScrollBar", Kind::ScrollBar, &TScrollBar::StaticClass, &make<TScrollBar>},
    {"TTrackBar", Kind::TrackBar, &TTrackBar::StaticClass, &make<TTrackBar>},
    {"TProgressBar", Kind::ProgressBar, &TProgressBar::StaticClass, &make<TProgressBar>},
    {"TPageControl", Kind::PageControl, &TPageControl::StaticClass, &make<TPageControl>},
    {"TTabSheet", Kind::TabSheet, &TTabSheet::StaticClass, &make<TTabSheet>},
    {"TBevel", Kind::Bevel, &TBevel::StaticClass, &make<TBevel>},
    {"TScrollBox", Kind::ScrollBox, &TScrollBox::StaticClass, &make<TScrollBox>},
    {"TTimer", Kind::Timer, &TTimer::StaticClass, &make<TTimer>},
    {"TRichEdit", Kind::RichEdit, &TRichEdit::StaticClass, &make<TRichEdit>},
    {"TMaskEdit", Kind::MaskEdit, &TMaskEdit::StaticClass, &make<TMaskEdit>},
    {"TSpinEdit", Kind::SpinEdit, &TSpinEdit::StaticClass, &make<TSpinEdit>},
    {"TDateTimePicker", Kind::DateTimePicker, &TDateTimePicker::StaticClass, &make<TDateTimePicker>},
    {"TImage", Kind::Image, &TImage::StaticClass, &make<TImage>},
};

const PropertyDef* findProperty(Kind kind, const QString& name)
{
    for (const PropertyDef& p : kProperties)
        if (has(p.kinds, kind) && is(name, p.name))
            return &p;
    return nullptr;
}

} // namespace

std::span<const ControlClass> ControlClasses() { return kControlClasses; }

Kind KindOfClassName(const QString& name)
{
    for (const ControlClass& c : kControlClasses)
        if (is(name, c.name))
            return c.kind;
    return Kind::None;
}

QObject* NewControl(Kind kind, QWidget* parent, QWidget* window)
{
    switch (kind) {
    case Kind::Panel: {
        auto* panel = new QLabel(parent);
        panel->setAlignment(Qt::AlignCenter);
        setPanelFrame(panel);
        return panel;
    }
    case Kind::Label: case Kind::StaticText: case Kind::Image: return new QLabel(parent);
    case Kind::Edit: case Kind::MaskEdit: return new QLineEdit(parent);
    case Kind::Memo: return new QPlainTextEdit(parent);
    case Kind::RichEdit: {
        auto* edit = new QTextEdit(parent);
        edit->setAcceptRichText(false);
        return edit;
    }
    case Kind::Button: case Kind::BitBtn: {
        auto* button = new QPushButton(parent);
        button->setAutoDefault(false);
        return button;
    }
    case Kind::SpeedButton: {
        auto* button = new QToolButton(parent);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        return button;
    }
    case Kind::CheckBox: return new QCheckBox(parent);
    case Kind::RadioButton: return new QRadioButton(parent);
    case Kind::ComboBox: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        return combo;
    }
    case Kind::ListBox: case Kind::CheckListBox: return new QListWidget(parent);
    case Kind::GroupBox: return new QGroupBox(parent);
    case Kind::RadioGroup: {
        auto* box = new QGroupBox(parent);
        auto* group = new QButtonGroup(box);
        group->setExclusive(true);
        new QGridLayout(box);
        return box;
    }
    case Kind::ScrollBar: return new QScrollBar(Qt::Horizontal, parent);
    case Kind::TrackBar: {
        auto* slider = new QSlider(Qt::Horizontal, parent);
        slider->setRange(0, 10);
        slider->setPageStep(2);
        slider->setTickInterval(1);
        slider->setTickPosition(QSlider::TicksBelow);
        return slider;
    }
    case Kind::ProgressBar: {
        auto* bar = new QProgressBar(parent);
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        return bar;
    }
    case Kind::PageControl: return new QTabWidget(parent);
    case Kind::TabSheet: {
        auto* tabs = qobject_cast<QTabWidget*>(parent);
        auto* page = new QWidget;
        tabs->addTab(page, QString());
        return page;
    }
    case Kind::Bevel: {
        auto* bevel = new QFrame(parent);
        setBevelFrame(bevel);
        return bevel;
    }
    case Kind::ScrollBox: {
        auto* area = new QScrollArea(parent);
        area->setWidget(new QWidget);
        return area;
    }
    case Kind::Timer: {
        auto* timer = new QTimer(window);
        timer->setInterval(1000);
        timer->setProperty("vornEnabled", true);
        return timer;
    }
    case Kind::SpinEdit: {
        auto* spin = new QSpinBox(parent);
        spinRange(spin);
        return spin;
    }
    case Kind::DateTimePicker: {
        auto* edit = new QDateTimeEdit(QDateTime::currentDateTime(), parent);
        edit->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
        edit->setCalendarPopup(true);
        return edit;
    }
    default: return nullptr;
    }
}

QWidget* ContainerOf(Kind kind, QObject* control)
{
    switch (kind) {
    case Kind::ScrollBox: return as<QScrollArea>(control)->widget();
    case Kind::Timer: return nullptr;
    default: return asWidget(control);
    }
}

int ModalResultOf(const Variant& value) { return modalResultOf(value); }

std::span<const char* const> ModalResultNames() { return kModalResults; }

bool KnownProperty(Kind kind, const QString& name) { return findProperty(kind, name) != nullptr; }

bool SetProperty(QObject* control, Kind kind, const QString& name, const Variant& value, bool loading)
{
    const PropertyDef* p = control ? findProperty(kind, name) : nullptr;
    if (!p)
        return false;
    p->set(control, kind, value, loading);
    return true;
}

bool GetProperty(const QObject* control, Kind kind, const QString& name, Variant& out)
{
    const PropertyDef* p = control ? findProperty(kind, name) : nullptr;
    if (!p)
        return false;
    out = p->get(control, kind);
    return true;
}

std::span<const char* const> ScriptPropertyNames()
{
    static const std::vector<const char*> names = [] {
        std::vector<const char*> out;
        for (const PropertyDef& p : kProperties)
            if (!QByteArray(p.name).contains('.') && p.get != noValue)
                out.push_back(p.name);
        return out;
    }();
    return names;
}

std::span<const std::pair<const char*, int>> ValueConstants()
{
    static const std::vector<std::pair<const char*, int>> constants = [] {
        std::vector<std::pair<const char*, int>> out;
        auto add = [&](const char* name, int value) {
            for (const auto& c : out)
                if (qstrcmp(c.first, name) == 0)
                    return;
            out.emplace_back(name, value);
        };
        for (Names names : kEnumerations)
            for (size_t i = 0; i < names.size(); ++i)
                add(names[i], int(i));
        for (Names names : kSets)
            for (size_t i = 0; i < names.size(); ++i)
                add(names[i], int(i));
        for (const NamedColor& c : kColors)
            add(c.name, c.value);
        return out;
    }();
    return constants;
}

Variant ValueOf(const TFormValue& v)
{
    switch (v.kind) {
    case TFormValue::Integer:
        return v.integer >= INT32_MIN && v.integer <= INT32_MAX ? Variant(int32_t(v.integer)) : Variant(double(v.integer));
    case TFormValue::Float: return Variant(v.number);
    case TFormValue::Identifier:
        if (is(v.text, "True"))
            return Variant(true);
        if (is(v.text, "False"))
            return Variant(false);
        return Variant(v.text);
    case TFormValue::Set: case TFormValue::List: {
        std::vector<Variant> items;
        for (const QString& item : v.items)
            items.emplace_back(item);
        return Variant::arrayOf(std::move(items));
    }
    case TFormValue::Binary: return Variant::fromString(QString::fromLatin1(v.bytes), varString);
    default: return Variant(v.text);
    }
}

void FinishLoading(QWidget* window)
{
    std::vector<QWidget*> all = {window};
    for (QWidget* w : window->findChildren<QWidget*>())
        all.push_back(w);
    // Focus order by TabOrder, among the controls of each parent.
    for (QWidget* parent : all) {
        std::vector<QWidget*> ordered;
        for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->property("vornTabOrder").isValid())
                ordered.push_back(w);
        std::stable_sort(ordered.begin(), ordered.end(), [](QWidget* a, QWidget* b) {
            return a->property("vornTabOrder").toInt() < b->property("vornTabOrder").toInt();
        });
        for (size_t i = 1; i < ordered.size(); ++i)
            QWidget::setTabOrder(ordered[i - 1], ordered[i]);
    }
    for (QWidget* w : all) {
        if (const QVariant index = w->property("vornItemIndex"); index.isValid()) {
            const Kind k = qobject_cast<QComboBox*>(w) ? Kind::ComboBox : qobject_cast<QGroupBox*>(w) ? Kind::RadioGroup : Kind::ListBox;
            setItemIndex(w, k, index.toInt());
            w->setProperty("vornItemIndex", QVariant());
        }
        if (auto* label = qobject_cast<QLabel*>(w); label && label->property("vornFocusControl").isValid())
            label->setBuddy(window->findChild<QWidget*>(label->property("vornFocusControl").toString()));
        if (auto* tabs = qobject_cast<QTabWidget*>(w); tabs && tabs->property("vornActivePage").isValid()) {
            QWidget* page = tabs->findChild<QWidget*>(tabs->property("vornActivePage").toString());
            if (page && tabs->indexOf(page) >= 0)
                tabs->setCurrentWidget(page);
        }
        if (w != window) {
            recordMargins(w);
            if (storedInt(w, "vornAlign", 0) != 0)
                realign(w);
        }
        // A scroll box scrolls over all of its controls.
        if (auto* area = qobject_cast<QScrollArea*>(w); area && area->widget())
            area->widget()->resize(area->widget()->childrenRect().united(QRect(0, 0, 1, 1)).bottomRight().x() + 1,
                                   area->widget()->childrenRect().united(QRect(0, 0, 1, 1)).bottomRight().y() + 1);
    }
    applyHints(window);
}

void StartTimers(QWidget* window)
{
    for (QTimer* t : window->findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
        if (t->property("vornEnabled").toBool() && t->interval() > 0)
            t->start();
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

} // namespace formcontrols
