/*
 * Chooses an editor style from the system's settings and spreads a style or a set of colour tones
 * over the widgets of a window. A theme change reaches a styler through its event filter, runs
 * Detect and ends in SetStyle. A form styler then walks its owner's children and calls the style
 * interfaces it finds, while an application styler passes its settings on to the form stylers
 * registered with it. The style tsCustom stands for colours given by tones, so setting it on a
 * form styler repaints nothing. The two kinds of styler point at each other, and both destructors
 * undo that link.
 */
#include "editor/view/stylers.h"
#include "editor/view/painters.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPalette>
#include <QWidget>
#include <cmath>

namespace editor {

namespace {
const QString kPersonalize = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize");

// A colour with each component at 80 %; a system colour is first taken as
// the application's palette shows it.
TColor darken(TColor c)
{
    if (c.isSystem())
        c = PaletteSystemColor(QApplication::palette(), c.systemIndex());
    // Each component is rounded to the nearest integer: 200 becomes 160, and 128 gives 102.4 and
    // so 102.
    auto d = [](int v) { return std::min(255, int(std::lround(v * 0.8))); };
    return TColor::fromRgb(d(c.red()), d(c.green()), d(c.blue()));
}

// A missing value and text that is not a number both give 0, so the callers treat them like a
// stored 0.
int toIntOr0(const std::optional<QString>& s)
{
    if (!s)
        return 0;
    bool ok = false;
    const int v = s->trimmed().toInt(&ok);
    return ok ? v : 0;
}

// The window background that goes with a style. Styles without a case of their own take the
// palette's button colour as it is at the time of the call.
QColor formColour(TScrStyle s)
{
    switch (s) {
    case tsOffice2013White: case tsOffice2016White: case tsOffice2019White: return QColor(255, 255, 255);
    case tsOffice2013LightGray: return QColor(0xC0, 0xC0, 0xC0);
    case tsOffice2013Gray: case tsOffice2016Gray: return QColor(0x80, 0x80, 0x80);
    case tsOffice2016Black: case tsOffice2019Black: return QColor(0, 0, 0);
    case tsOffice2019Gray: return QColor(0x66, 0x66, 0x66);
    default: return QApplication::palette().color(QPalette::Button);
    }
}

// A child widget with children of its own is walked like a frame.
bool isFrame(QObject* o)
{
    auto* w = qobject_cast<QWidget*>(o);
    // Child windows such as dialogs are left out, so styling a form does not descend into them.
    // Any child object counts, so a widget holding just a layout is walked too.
    return w && !w->isWindow() && !w->children().isEmpty();
}
} // namespace

TColorTones DefaultColorTones()
{
    return {{clWindow, clHighlight, clWindowText},
            {clSilver, clSilver, clBlack},
            {clHighlight, clHighlight, clHighlightText},
            {clGray, clGray, clWhite},
            {clWindow, clSilver, clSilver}};
}

// The light flag picks white or black for the first tone's ground and the opposite for its text; m
// supplies the accent. With m = (0, 120, 200) the fourth tone gets the darkened (0, 96, 160).
TColorTones MetroColorTones(bool light, TColor m)
{
    return {{light ? clWhite : clBlack, m, light ? clBlack : clWhite},
            {clSilver, clSilver, clBlack},
            {m, m, clWhite},
            {darken(m), darken(m), clWhite},
            {clSilver, clGray, clGray}};
}

const std::vector<std::pair<QString, TScrStyle>>& StyleList()
{
    // Built once, on the first call. GetStyles and SetComboBox both take their order from this
    // list, so moving an entry moves it in the user's list as well.
    static const std::vector<std::pair<QString, TScrStyle>> list = {
        {QStringLiteral("Office 2003 Blue"), tsOffice2003Blue}, {QStringLiteral("Office 2003 Silver"), tsOffice2003Silver},
        {QStringLiteral("Office 2003 Olive"), tsOffice2003Olive}, {QStringLiteral("Office 2003 Classic"), tsOffice2003Classic},
        {QStringLiteral("Office 2007 Blue"), tsOffice2007Luna}, {QStringLiteral("Office 2007 Silver"), tsOffice2007Silver},
        {QStringLiteral("Office 2007 Black"), tsOffice2007Obsidian}, {QStringLiteral("Windows XP"), tsWindowsXP},
        {QStringLiteral("Windows Vista"), tsWindowsVista}, {QStringLiteral("Windows 7"), tsWindows7},
        {QStringLiteral("Windows 8"), tsWindows8}, {QStringLiteral("Windows 10"), tsWindows10},
        {QStringLiteral("Terminal"), tsTerminal}, {QStringLiteral("Office 2010 Blue"), tsOffice2010Blue},
        {QStringLiteral("Office 2010 Silver"), tsOffice2010Silver}, {QStringLiteral("Office 2010 Black"), tsOffice2010Black},
        {QStringLiteral("Office 2013 White"), tsOffice2013White}, {QStringLiteral("Office 2013 Light gray"), tsOffice2013LightGray},
        {QStringLiteral("Office 2013 Gray"), tsOffice2013Gray}, {QStringLiteral("Office 2016 White"), tsOffice2016White},
        {QStringLiteral("Office 2016 Gray"), tsOffice2016Gray}, {QStringLiteral("Office 2016 Black"), tsOffice2016Black},
        {QStringLiteral("Office 2019 White"), tsOffice2019White}, {QStringLiteral("Office 2019 Gray"), tsOffice2019Gray},
        {QStringLiteral("Office 2019 Black"), tsOffice2019Black}, {QStringLiteral("Custom"), tsCustom}};
    return list;
}

bool TPaletteThemeSource::KeyExists(const QString& key) const
{
    // With this one key known, the Office probes in DetectScrStyle find nothing when they run on
    // this source.
    return key == kPersonalize;
}

std::optional<QString> TPaletteThemeSource::ReadString(const QString& key, const QString& name) const
{
    if (key != kPersonalize || name != QLatin1String("AppsUseLightTheme"))
        return std::nullopt;
    const QColor window = QApplication::palette().color(QPalette::Window);
    // Answers the light-theme question from the palette: a window colour of lightness 240 gives
    // "1" (light), one of lightness 45 gives "0" (dark).
    return window.lightness() < 128 ? QStringLiteral("0") : QStringLiteral("1");
}

// The probes run from the newest Office key to the oldest, then the XP scheme, then the Windows
// version, and the first answer wins. Reordering them changes the result on a machine where
// several keys exist.
TScrStyle DetectScrStyle(bool useXPScheme, const TThemeSettingsSource& src)
{
    const QString office = QStringLiteral("Software\\Microsoft\\Office\\%1\\Common");
    if (src.KeyExists(office.arg(QLatin1String("16.0")))) {
        // Once the 16.0 key exists this branch returns in any case: without a "UI Theme" value v
        // is 0 and the result is Office 2019 White.
        const int v = toIntOr0(src.ReadString(office.arg(QLatin1String("16.0")), QStringLiteral("UI Theme")));
        return v == 3 ? tsOffice2019Gray : v == 4 ? tsOffice2019Black : tsOffice2019White;
    }
    if (src.KeyExists(office.arg(QLatin1String("15.0")))) {
        const int v = toIntOr0(src.ReadString(office.arg(QLatin1String("15.0")), QStringLiteral("UI Theme")));
        // A missing value counts as 0 and gives White, while a number above 2 gives tsCustom,
        // which a form styler stores without repainting.
        return v == 0 ? tsOffice2013White : v == 1 ? tsOffice2013LightGray : v == 2 ? tsOffice2013Gray : tsCustom;
    }
    if (src.KeyExists(office.arg(QLatin1String("14.0")))) {
        // Here a missing value is not taken as 0: the search goes on with the next probe. A value
        // that is present but outside 1 to 3 ends it with tsCustom. The 12.0 branch below works
        // the same way.
        if (const auto v = src.ReadInteger(office.arg(QLatin1String("14.0")), QStringLiteral("Theme")))
            return *v == 1 ? tsOffice2010Blue : *v == 2 ? tsOffice2010Silver : *v == 3 ? tsOffice2010Black : tsCustom;
    }
    if (src.KeyExists(office.arg(QLatin1String("12.0")))) {
        if (const auto v = src.ReadInteger(office.arg(QLatin1String("12.0")), QStringLiteral("Theme")))
            return *v == 1 ? tsOffice2007Luna : *v == 2 ? tsOffice2007Silver : *v == 3 ? tsOffice2007Obsidian : tsCustom;
    }
    if (useXPScheme) {
        // Each case returns, so the Windows version is not consulted when useXPScheme is set.
        switch (src.XPColorScheme()) {
        case 1: return tsOffice2003Blue;
        case 2: return tsOffice2003Olive;
        case 3: return tsOffice2003Silver;
        default: return tsOffice2003Classic;
        }
    }
    switch (src.WindowsVersionClass()) {
    case 2:
        return tsWindows8;
    case 3: {
        if (!src.KeyExists(kPersonalize))
            return tsWindows10;
        const auto s = src.ReadString(kPersonalize, QStringLiteral("AppsUseLightTheme"));
        if (!s)
            return tsWindows10;
        bool ok = false;
        const int v = s->trimmed().toInt(&ok);
        // A missing value was already answered with the light style above; a value that is 0 or
        // does not parse selects the dark one.
        return (!ok || v == 0) ? tsOffice2019Black : tsWindows10;
    }
    default:
        return tsWindows7;
    }
}

TScrStyle DetectScrStyle(bool useXPScheme)
{
    return DetectScrStyle(useXPScheme, TPaletteThemeSource());
}

bool IsVCLStyled(const QString& styleName, bool designing)
{
    // At run time an empty name or "Windows" in any letter case means no style is active. The
    // design-time names below are compared with exact case.
    if (!designing)
        return !styleName.isEmpty() && styleName.compare(QLatin1String("Windows"), Qt::CaseInsensitive) != 0;
    return styleName != QLatin1String("Windows10") && styleName != QLatin1String("Mountain_Mist");
}

// ---------------------------------------------------------------- form styler

TScrStyle GetFormStylerStyle(QObject* component, TScrStyle def)
{
    auto* w = qobject_cast<QWidget*>(component);
    if (!w)
        return def;
    QWidget* form = w->window();
    // Looks at the direct children of the window, so a styler owned by a nested frame is not
    // found. Disabled stylers and those set to tsCustom are passed over, and the first one left
    // decides.
    for (QObject* c : form->children())
        if (auto* s = dynamic_cast<TScrFormStyler*>(c); s && s->Enabled() && s->Style() != tsCustom)
            return s->Style();
    return def;
}

TScrFormStyler::TScrFormStyler(QWidget* owner) : QObject(owner), m_owner(owner)
{
    // The host may replace Detect; an empty function switches detection off, as ThemeChanged tests
    // for it.
    Detect = [] { return DetectScrStyle(false); };
    if (owner)
        owner->installEventFilter(this);
}

// Leaves the application styler's list, which would otherwise keep a pointer to a destroyed object
// and call it on the next style change.
TScrFormStyler::~TScrFormStyler()
{
    if (m_app)
        m_app->UnRegisterFormStyler(this);
}

bool TScrFormStyler::eventFilter(QObject* watched, QEvent* event)
{
    // A theme change brings a palette change too: the theme event alone
    // runs the handler, once per change.
    if (watched == m_owner && event->type() == QEvent::ThemeChange)
        ThemeChanged();
    // False lets the event go on to the owner, which still handles its theme change itself.
    return false;
}

// The style is stored even while the styler is disabled; ApplyStyle then returns early and
// SetEnabled(true) applies it later.
void TScrFormStyler::SetStyle(TScrStyle v)
{
    if (v == m_style)
        return;
    m_style = v;
    if (v != tsCustom)
        ApplyStyle();
}

void TScrFormStyler::ApplyStyle()
{
    if (!m_enabled)
        return;
    if (m_owner) {
        // An owner that is a window is styled itself, background included. For any other owner
        // just its contents are styled.
        if (m_owner->isWindow())
            applyToForm(m_owner, m_style);
        else
            applyToFrame(m_owner, m_style);
    }
    if (OnChange)
        OnChange();
}

void TScrFormStyler::styleStep(QObject* o, TScrStyle style)
{
    bool allow = true;
    // The extended interface is asked first because it also takes the application colour. The else
    // branch keeps an object from being styled twice if it offers both. ScriptEditor, an
    // IScrStyle, is reached through such a cast.
    if (auto* ex = dynamic_cast<IScrStyleEx*>(o)) {
        if (OnApplyStyle)
            OnApplyStyle(o, allow);
        // OnApplyStyle can clear allow to keep one object as it is; OnAppliedStyle is then not
        // raised for it. The walk still goes on to that object's children.
        if (allow) {
            ex->SetComponentStyleAndAppColor(style, m_appColor);
            if (OnAppliedStyle)
                OnAppliedStyle(o);
        }
    } else if (auto* s = dynamic_cast<IScrStyle*>(o)) {
        if (OnApplyStyle)
            OnApplyStyle(o, allow);
        if (allow) {
            s->SetComponentStyle(style);
            if (OnAppliedStyle)
                OnAppliedStyle(o);
        }
    }
}

void TScrFormStyler::applyToForm(QWidget* form, TScrStyle style)
{
    QPalette pal = form->palette();
    // Starts from the form's own palette so that its other colour roles survive.
    pal.setColor(QPalette::Window, formColour(style));
    form->setPalette(pal);
    styleStep(form, style);
    for (QObject* c : form->children()) {
        // A direct child's contents are styled before the child itself, whereas applyToFrame
        // styles each object before its contents. Handlers of OnApplyStyle see the objects in that
        // order.
        if (isFrame(c))
            applyToFrame(static_cast<QWidget*>(c), style);
        styleStep(c, style);
    }
}

void TScrFormStyler::applyToFrame(QWidget* frame, TScrStyle style)
{
    for (QObject* c : frame->children()) {
        styleStep(c, style);
        if (isFrame(c))
            applyToFrame(static_cast<QWidget*>(c), style);
    }
}

void TScrFormStyler::tonesStep(QObject* o, const TColorTones& tones)
{
    if (auto* t = dynamic_cast<IScrTones*>(o)) {
        bool allow = true;
        if (OnApplyColorTones)
            OnApplyColorTones(o, allow);
        if (allow)
            t->SetComponentTones(tones);
        if (OnAppliedColorTones)
            OnAppliedColorTones(o);
    }
}

// Same walk as applyToForm, but the form's palette is left alone.
void TScrFormStyler::tonesToForm(QWidget* form, const TColorTones& tones)
{
    tonesStep(form, tones);
    for (QObject* c : form->children()) {
        if (isFrame(c))
            tonesToFrame(static_cast<QWidget*>(c), tones);
        tonesStep(c, tones);
    }
}

void TScrFormStyler::tonesToFrame(QWidget* frame, const TColorTones& tones)
{
    for (QObject* c : frame->children()) {
        tonesStep(c, tones);
        if (isFrame(c))
            tonesToFrame(static_cast<QWidget*>(c), tones);
    }
}

void TScrFormStyler::SetColorTones(const TColorTones& tones)
{
    m_tones = tones;
    m_metro = true;
    // Leaving the named style behind matters for SetStyle: choosing the former style again now
    // differs from m_style and is applied instead of being skipped as unchanged.
    m_style = tsCustom;
    if (m_owner) {
        if (m_owner->isWindow())
            tonesToForm(m_owner, tones);
        else
            tonesToFrame(m_owner, tones);
    }
}

void TScrFormStyler::UpdateColorTones()
{
    if (!m_enabled)
        return;
    // The tones are recomputed even under a named style, but they reach the widgets just when the
    // style is tsCustom and metro is on.
    m_tones = MetroColorTones(m_metroStyle == msLight, m_metroColor);
    if (m_style == tsCustom && m_metro)
        SetColorTones(m_tones);
}

void TScrFormStyler::SetAppColor(TColor v)
{
    if (v == m_appColor)
        return;
    m_appColor = v;
    // The colour travels with ApplyStyle, so under tsCustom it is stored and used when a named
    // style is next set.
    if (m_style != tsCustom)
        ApplyStyle();
}

void TScrFormStyler::SetAppStyle(TScrAppStyler* v)
{
    if (m_app == v)
        return;
    // UnRegisterFormStyler does not touch m_app, so the pointer is replaced here. Passing null
    // detaches the styler and leaves its present style in place.
    if (m_app)
        m_app->UnRegisterFormStyler(this);
    m_app = v;
    if (v) {
        SetStyle(v->Style());
        v->RegisterFormStyler(this);
    }
}

// Has no test for an unchanged value: setting true again runs the detection again, while false
// leaves the current style standing.
void TScrFormStyler::SetAutoThemeAdapt(bool v)
{
    m_autoTheme = v;
    ThemeChanged();
}

void TScrFormStyler::ThemeChanged()
{
    if (m_autoTheme && Detect)
        SetStyle(Detect());
}

void TScrFormStyler::SetEnabled(bool v)
{
    if (v == m_enabled)
        return;
    m_enabled = v;
    if (v)
        ApplyStyle();
}

void TScrFormStyler::SetMetro(bool v)
{
    if (v == m_metro)
        return;
    // Turning metro off stores the flag and leaves the colours already given to the widgets.
    m_metro = v;
    if (v)
        UpdateColorTones();
}

void TScrFormStyler::SetMetroStyle(TMetroStyle v)
{
    if (v == m_metroStyle)
        return;
    m_metroStyle = v;
    UpdateColorTones();
}

void TScrFormStyler::SetMetroColor(TColor v)
{
    if (v == m_metroColor)
        return;
    m_metroColor = v;
    UpdateColorTones();
}

void TScrFormStyler::SetMetroTextColor(TColor v)
{
    if (v == m_metroText)
        return;
    m_metroText = v;
    UpdateColorTones();
}

QStringList TScrFormStyler::GetStyles() const
{
    QStringList r;
    for (const auto& e : StyleList())
        r << e.first;
    return r;
}

void TScrFormStyler::SetComboBox(QComboBox* combo)
{
    m_combo = combo;
    if (!combo)
        return;
    combo->clear();
    // The style's ordinal is kept as item data, so the handler and findData do not depend on an
    // entry's position.
    for (const auto& e : StyleList())
        combo->addItem(e.first, int(e.second));
    combo->setEditable(false);
    // The activated signal comes from the user's choice, not from setCurrentIndex, so selecting
    // the current style below does not apply it again. With this as context, the connection ends
    // when the styler is destroyed.
    connect(combo, &QComboBox::activated, this, [this](int index) {
        if (m_combo && index >= 0)
            SetStyle(TScrStyle(m_combo->itemData(index).toInt()));
    });
    // Drops the pointer when the combo box goes first; the styler does not own it.
    connect(combo, &QObject::destroyed, this, [this] { m_combo = nullptr; });
    combo->setCurrentIndex(combo->findData(int(m_style)));
}

void TScrFormStyler::Assign(const TScrFormStyler& source)
{
    // Setting the flag may run a detection and change the style, so the source's style is set
    // afterwards and has the last word.
    SetAutoThemeAdapt(source.m_autoTheme);
    SetStyle(source.m_style);
}

// ---------------------------------------------------------------- application styler

TScrAppStyler::TScrAppStyler(QObject* parent) : QObject(parent)
{
    Detect = [] { return DetectScrStyle(false); };
    // The theme changes reach the window of the widget it belongs to.
    if (auto* w = qobject_cast<QWidget*>(parent)) {
        // The filter sits on the window found at construction; moving the parent widget to another
        // window later does not move it.
        m_window = w->window();
        m_window->installEventFilter(this);
    }
}

bool TScrAppStyler::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::ThemeChange)
        ThemeChanged();
    return false;
}

void TScrAppStyler::Assign(const TScrAppStyler& source)
{
    // The order is the reverse of TScrFormStyler::Assign: with automatic adaption on, the detected
    // style replaces the copied one.
    SetStyle(source.m_style);
    SetAutoThemeAdapt(source.m_autoTheme);
}

TScrAppStyler::~TScrAppStyler()
{
    const auto forms = m_forms;
    // The back pointer is cleared directly, so a form styler that lives longer does not call into
    // this object from its destructor or SetAppStyle.
    for (TScrFormStyler* f : forms)
        f->m_app = nullptr;
}

void TScrAppStyler::RegisterFormStyler(TScrFormStyler* s)
{
    // A second registration is ignored, or each change would be passed to the same form styler
    // twice. Registering applies nothing by itself; SetAppStyle has already taken over the style.
    if (std::find(m_forms.begin(), m_forms.end(), s) == m_forms.end())
        m_forms.push_back(s);
}

void TScrAppStyler::UnRegisterFormStyler(TScrFormStyler* s)
{
    m_forms.erase(std::remove(m_forms.begin(), m_forms.end(), s), m_forms.end());
}

void TScrAppStyler::SetStyle(TScrStyle v)
{
    if (v == m_style)
        return;
    // Unlike the form styler, this one passes tsCustom on as well; the form stylers then just
    // store it.
    m_style = v;
    ApplyStyle();
}

void TScrAppStyler::ApplyStyle()
{
    if (!m_enabled)
        return;
    for (TScrFormStyler* f : m_forms) {
        // The metro settings go first because, on a form styler still at tsCustom, they may push
        // tones to the widgets. SetStyle follows, so a named style ends up on top, and it already
        // finds the new application colour.
        f->SetMetro(m_metro);
        f->SetMetroStyle(m_metroStyle);
        f->SetMetroColor(m_metroColor);
        f->SetMetroTextColor(m_metroText);
        f->SetAppColor(m_appColor);
        f->SetStyle(m_style);
        f->SetAppColor(m_appColor);
    }
    if (OnChange)
        OnChange();
}

void TScrAppStyler::SetAppColor(TColor v)
{
    // The style is brought into line first, so that a form styler whose own style had drifted
    // applies the colour to the application's style.
    m_appColor = v;
    for (TScrFormStyler* f : m_forms) {
        f->SetStyle(m_style);
        f->SetAppColor(m_appColor);
    }
    if (OnChange)
        OnChange();
}

void TScrAppStyler::SetColorTones(const TColorTones& tones)
{
    m_tones = tones;
    m_metro = true;
    m_style = tsCustom;
    m_metroColor = m_metroText = tones.Selected.BrushColor;
    // Just an exact white or black background decides between light and dark; with any other
    // colour, such as silver, the earlier mode stays.
    if (tones.Background.BrushColor == clWhite)
        m_metroStyle = msLight;
    else if (tones.Background.BrushColor == clBlack)
        m_metroStyle = msDark;
    for (TScrFormStyler* f : m_forms)
        f->SetColorTones(tones);
    if (OnChange)
        OnChange();
}

void TScrAppStyler::UpdateColorTones()
{
    // These tones are handed to the form stylers but not kept in m_tones. OnChange is raised even
    // when a named style keeps them from being sent.
    const TColorTones t = MetroColorTones(m_metroStyle == msLight, m_metroColor);
    if (m_style == tsCustom && m_metro)
        for (TScrFormStyler* f : m_forms)
            f->SetColorTones(t);
    if (OnChange)
        OnChange();
}

void TScrAppStyler::SetMetro(bool v)
{
    if (v == m_metro)
        return;
    m_metro = v;
    if (v)
        UpdateColorTones();
}

void TScrAppStyler::SetMetroStyle(TMetroStyle v)
{
    if (v == m_metroStyle)
        return;
    m_metroStyle = v;
    UpdateColorTones();
}

void TScrAppStyler::SetMetroColor(TColor v)
{
    if (v == m_metroColor)
        return;
    m_metroColor = v;
    UpdateColorTones();
}

void TScrAppStyler::SetMetroTextColor(TColor v)
{
    if (v == m_metroText)
        return;
    m_metroText = v;
    UpdateColorTones();
}

void TScrAppStyler::SetAutoThemeAdapt(bool v)
{
    m_autoTheme = v;
    ThemeChanged();
}

void TScrAppStyler::SetEnabled(bool v)
{
    if (v == m_enabled)
        return;
    m_enabled = v;
    if (v)
        ApplyStyle();
}

void TScrAppStyler::ThemeChanged()
{
    // Detection runs once here and SetStyle passes the result to the registered form stylers; an
    // unchanged result stops there, without a repaint or OnChange.
    if (m_autoTheme && Detect)
        SetStyle(Detect());
}

} // namespace editor
