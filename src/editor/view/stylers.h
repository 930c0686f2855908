#pragma once
// Form and application stylers: one visual style (or a set of colour tones)
// for a window and every child that implements the style interfaces, with
// theme detection over a settings source.
#include "editor/model/colors.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QWidget;

namespace editor {

enum TScrStyle : int {
    tsOffice2003Blue, tsOffice2003Silver, tsOffice2003Olive, tsOffice2003Classic, tsOffice2007Luna,
    tsOffice2007Obsidian, tsWindowsXP, tsWhidbey, tsCustom, tsOffice2007Silver, tsWindowsVista, tsWindows7,
    tsTerminal, tsOffice2010Blue, tsOffice2010Silver, tsOffice2010Black, tsWindows8, tsOffice2013White,
    tsOffice2013LightGray, tsOffice2013Gray, tsWindows10, tsOffice2016White, tsOffice2016Gray, tsOffice2016Black,
    tsOffice2019White, tsOffice2019Gray, tsOffice2019Black
};
enum TMetroStyle : int { msLight, msDark };

struct TColorTone {
    TColor BrushColor, BorderColor, TextColor;
    friend bool operator==(const TColorTone&, const TColorTone&) = default;
};
struct TColorTones {
    TColorTone Background, Foreground, Selected, Hover, Disabled;
    friend bool operator==(const TColorTones&, const TColorTones&) = default;
};

TColorTones DefaultColorTones();
TColorTones MetroColorTones(bool light, TColor metroColor);
// The combo-box list: display names in order, with their styles.
const std::vector<std::pair<QString, TScrStyle>>& StyleList();

// Interfaces a styled child implements.
class IScrStyle {
public:
    virtual ~IScrStyle() = default;
    virtual void SetComponentStyle(TScrStyle style) = 0;
};
class IScrStyleEx {
public:
    virtual ~IScrStyleEx() = default;
    virtual void SetComponentStyleAndAppColor(TScrStyle style, TColor appColor) = 0;
};
class IScrTones {
public:
    virtual ~IScrTones() = default;
    virtual void SetComponentTones(const TColorTones& tones) = 0;
};

// Where theme detection reads the user's settings (a registry on the
// original platform).
class TThemeSettingsSource {
public:
    virtual ~TThemeSettingsSource() = default;
    virtual bool KeyExists(const QString& key) const = 0;
    virtual std::optional<QString> ReadString(const QString& key, const QString& name) const = 0;
    virtual std::optional<int> ReadInteger(const QString& key, const QString& name) const = 0;
    virtual int XPColorScheme() const { return 0; }
    virtual int WindowsVersionClass() const = 0;
};
// This system's source: no stored keys, the newest version class, and light or
// dark taken from the application palette.
class TPaletteThemeSource : public TThemeSettingsSource {
public:
    bool KeyExists(const QString& key) const override;
    std::optional<QString> ReadString(const QString& key, const QString& name) const override;
    std::optional<int> ReadInteger(const QString&, const QString&) const override { return std::nullopt; }
    int WindowsVersionClass() const override { return 3; }
};

TScrStyle DetectScrStyle(bool useXPScheme, const TThemeSettingsSource& source);
TScrStyle DetectScrStyle(bool useXPScheme);
// Whether a widget style other than the plain one is active.
bool IsVCLStyled(const QString& styleName, bool designing);

class TScrAppStyler;
class TScrFormStyler;

// The style of the first enabled form styler with a style on the widget's
// window; def when there is none.
TScrStyle GetFormStylerStyle(QObject* component, TScrStyle def);

class TScrFormStyler : public QObject {
public:
    explicit TScrFormStyler(QWidget* owner);
    ~TScrFormStyler() override;

    TScrStyle Style() const { return m_style; }
    void SetStyle(TScrStyle v);
    TScrAppStyler* AppStyle() const { return m_app; }
    void SetAppStyle(TScrAppStyler* v);
    bool AutoThemeAdapt() const { return m_autoTheme; }
    void SetAutoThemeAdapt(bool v);
    bool Metro() const { return m_metro; }
    void SetMetro(bool v);
    TMetroStyle MetroStyle() const { return m_metroStyle; }
    void SetMetroStyle(TMetroStyle v);
    TColor MetroColor() const { return m_metroColor; }
    void SetMetroColor(TColor v);
    TColor MetroTextColor() const { return m_metroText; }
    void SetMetroTextColor(TColor v);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool v);
    TColor AppColor() const { return m_appColor; }
    void SetAppColor(TColor v);
    const TColorTones& Tones() const { return m_tones; }
    QComboBox* ComboBox() const { return m_combo; }
    void SetComboBox(QComboBox* combo);
    QString Version() const { return QStringLiteral("1.0.0.0"); }
    QStringList GetStyles() const;
    void Assign(const TScrFormStyler& source);

    void ApplyStyle();
    void SetColorTones(const TColorTones& tones);
    void UpdateColorTones();
    // The theme handler: re-detects the style with AutoThemeAdapt.
    void ThemeChanged();
    // Detection used by the theme handler (the palette source by default).
    std::function<TScrStyle()> Detect;

    std::function<void(QObject* component, bool& allow)> OnApplyStyle, OnApplyColorTones;
    std::function<void(QObject* component)> OnAppliedStyle, OnAppliedColorTones;
    std::function<void()> OnChange;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TScrAppStyler;
    QWidget* m_owner;
    TScrStyle m_style = tsCustom;
    TScrAppStyler* m_app = nullptr;
    bool m_autoTheme = false, m_metro = false, m_enabled = true;
    TMetroStyle m_metroStyle = msLight;
    TColor m_metroColor = clHighlight, m_metroText = clBlack, m_appColor{0};
    TColorTones m_tones = DefaultColorTones();
    QComboBox* m_combo = nullptr;
    void styleStep(QObject* o, TScrStyle style);
    void tonesStep(QObject* o, const TColorTones& tones);
    void applyToForm(QWidget* form, TScrStyle style);
    void applyToFrame(QWidget* frame, TScrStyle style);
    void tonesToForm(QWidget* form, const TColorTones& tones);
    void tonesToFrame(QWidget* frame, const TColorTones& tones);
};

// The application's styler: with a widget as parent it follows the theme
// changes that reach that widget's window.
class TScrAppStyler : public QObject {
public:
    explicit TScrAppStyler(QObject* parent = nullptr);
    ~TScrAppStyler() override;
    void RegisterFormStyler(TScrFormStyler* s);
    void UnRegisterFormStyler(TScrFormStyler* s);
    const std::vector<TScrFormStyler*>& FormStylers() const { return m_forms; }

    TScrStyle Style() const { return m_style; }
    void SetStyle(TScrStyle v);
    TColor AppColor() const { return m_appColor; }
    void SetAppColor(TColor v);
    bool Metro() const { return m_metro; }
    void SetMetro(bool v);
    TMetroStyle MetroStyle() const { return m_metroStyle; }
    void SetMetroStyle(TMetroStyle v);
    TColor MetroColor() const { return m_metroColor; }
    void SetMetroColor(TColor v);
    TColor MetroTextColor() const { return m_metroText; }
    void SetMetroTextColor(TColor v);
    bool AutoThemeAdapt() const { return m_autoTheme; }
    void SetAutoThemeAdapt(bool v);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool v);
    const TColorTones& Tones() const { return m_tones; }
    QString Version() const { return QStringLiteral("1.0.0.0"); }
    // Takes the style, then AutoThemeAdapt, of another application styler.
    void Assign(const TScrAppStyler& source);
    void ApplyStyle();
    void SetColorTones(const TColorTones& tones);
    void UpdateColorTones();
    // The theme handler: re-detects the style with AutoThemeAdapt.
    void ThemeChanged();
    std::function<TScrStyle()> Detect;
    std::function<void()> OnChange;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;   // the window whose theme changes it follows
    std::vector<TScrFormStyler*> m_forms;
    TScrStyle m_style = tsCustom;
    TColor m_appColor = clNone;
    bool m_metro = false, m_autoTheme = false, m_enabled = true;
    TMetroStyle m_metroStyle = msLight;
    TColor m_metroColor = clHighlight, m_metroText = clBlack;
    TColorTones m_tones{};
};

} // namespace editor
