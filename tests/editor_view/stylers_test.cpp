// Theme detection against a fake settings source, and the stylers' walks.
#include "fixture.h"
#include "editor/view/painters.h"
#include "editor/view/stylers.h"

#include <QComboBox>
#include <QScreen>
#include <QMap>
#include <QWidget>

using namespace editor;

namespace {
// An in-memory settings store for the detection rules. The outer map goes from key to values, so a
// key can exist while holding no values, a state the rules treat differently from a missing key. A
// fresh object has no keys, and each case sets only what its rule needs.
class FakeSource : public TThemeSettingsSource {
public:
    QMap<QString, QMap<QString, QString>> keys;
    // With class 3 the Windows rule goes on to the personalize key; the cases with 2 and 1 end at
    // Windows 8 and Windows 7.
    int versionClass = 3;
    int xp = 0;
    bool KeyExists(const QString& key) const override { return keys.contains(key); }
    std::optional<QString> ReadString(const QString& key, const QString& name) const override
    {
        // Keeps a missing value apart from an empty one. In a const method the map subscript
        // returns a copy and inserts nothing, so a read cannot create a key that KeyExists would
        // then report.
        if (!keys.contains(key) || !keys[key].contains(name))
            return std::nullopt;
        return keys[key][name];
    }
    std::optional<int> ReadInteger(const QString& key, const QString& name) const override
    {
        const auto s = ReadString(key, name);
        if (!s)
            return std::nullopt;
        // Text that is no number becomes 0, not nullopt. That is why "?" under AppsUseLightTheme
        // ends in the black style just as "0" does, while a missing value ends in tsWindows10.
        return s->toInt();
    }
    int XPColorScheme() const override { return xp; }
    int WindowsVersionClass() const override { return versionClass; }
};

const QString office(const char* v)
{
    return QString("Software\\Microsoft\\Office\\%1\\Common").arg(v);
}
const QString personalize = "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Records what a styler hands over. tsCustom in got means no style has arrived yet, and tones
// counts the calls without keeping the colours.
struct StyledChild : QWidget, IScrStyle, IScrTones {
    using QWidget::QWidget;
    TScrStyle got = tsCustom;
    int tones = 0;
    void SetComponentStyle(TScrStyle s) override { got = s; }
    void SetComponentTones(const TColorTones&) override { ++tones; }
};
// The variant that receives the application colour together with the style; it has no tone
// interface.
struct StyledExChild : QWidget, IScrStyleEx {
    using QWidget::QWidget;
    TScrStyle got = tsCustom;
    TColor app{0};
    void SetComponentStyleAndAppColor(TScrStyle s, TColor c) override
    {
        got = s;
        app = c;
    }
};
} // namespace

// Each row fills a new source and names the style expected from it. Rows with an Office key show
// that it decides before the Windows rule does, unless the value it needs is missing.
TEST(ThemeDetection, RulesInOrder)
{
    struct Case {
        const char* name;
        std::function<void(FakeSource&)> setup;
        bool xpScheme;
        TScrStyle expect;
    } cases[] = {
        {"2016 without value", [](FakeSource& s) { s.keys[office("16.0")]; }, false, tsOffice2019White},
        {"2016 gray", [](FakeSource& s) { s.keys[office("16.0")]["UI Theme"] = "3"; }, false, tsOffice2019Gray},
        {"2016 black", [](FakeSource& s) { s.keys[office("16.0")]["UI Theme"] = "4"; }, false, tsOffice2019Black},
        {"2016 not a number", [](FakeSource& s) { s.keys[office("16.0")]["UI Theme"] = "x"; }, false, tsOffice2019White},
        {"2013 light gray", [](FakeSource& s) { s.keys[office("15.0")]["UI Theme"] = "1"; }, false, tsOffice2013LightGray},
        {"2013 other", [](FakeSource& s) { s.keys[office("15.0")]["UI Theme"] = "7"; }, false, tsCustom},
        {"2010 silver", [](FakeSource& s) { s.keys[office("14.0")]["Theme"] = "2"; }, false, tsOffice2010Silver},
        {"2010 without value falls to 2007",
         [](FakeSource& s) {
             // The bare subscript is deliberate: it inserts the key with an empty value map, so
             // KeyExists is true while ReadInteger gives nullopt.
             s.keys[office("14.0")];
             s.keys[office("12.0")]["Theme"] = "3";
         },
         false, tsOffice2007Obsidian},
        {"2010 without value, no 2007: Windows rule",
         [](FakeSource& s) {
             // The same empty 2010 key, but with no 2007 key to fall back on, so the light theme
             // value "0" decides.
             s.keys[office("14.0")];
             s.keys[personalize]["AppsUseLightTheme"] = "0";
         },
         false, tsOffice2019Black},
        {"xp scheme olive", [](FakeSource& s) { s.xp = 2; }, true, tsOffice2003Olive},
        {"windows 8", [](FakeSource& s) { s.versionClass = 2; }, false, tsWindows8},
        {"windows 7", [](FakeSource& s) { s.versionClass = 1; }, false, tsWindows7},
        {"windows 10 light", [](FakeSource& s) { s.keys[personalize]["AppsUseLightTheme"] = "1"; }, false, tsWindows10},
        {"windows 10 without value", [](FakeSource&) {}, false, tsWindows10},
        {"windows 10 not a number", [](FakeSource& s) { s.keys[personalize]["AppsUseLightTheme"] = "?"; }, false,
         tsOffice2019Black},
    };
    for (const Case& c : cases) {
        FakeSource s;
        c.setup(s);
        // The row's name is printed on failure, since the line number is the same for all rows.
        EXPECT_EQ(DetectScrStyle(c.xpScheme, s), c.expect) << c.name;
    }
}

TEST(ThemeDetection, PaletteSourceFollowsLightAndDark)
{
    // The palette belongs to the whole application, so it is put back below to keep later tests
    // from seeing the dark or light one.
    const QPalette saved = QApplication::palette();
    QPalette dark = saved;
    dark.setColor(QPalette::Window, QColor(20, 20, 20));
    QApplication::setPalette(dark);
    // Without a source argument the result follows the application palette: Window at 20 reads as
    // dark, at 240 as light.
    EXPECT_EQ(DetectScrStyle(false), tsOffice2019Black);
    QPalette light = saved;
    light.setColor(QPalette::Window, QColor(240, 240, 240));
    QApplication::setPalette(light);
    EXPECT_EQ(DetectScrStyle(false), tsWindows10);
    QApplication::setPalette(saved);
    EXPECT_FALSE(IsVCLStyled("Windows", false));
    EXPECT_TRUE(IsVCLStyled("Windows", true));
    EXPECT_TRUE(IsVCLStyled("Fusion", false));
    EXPECT_FALSE(IsVCLStyled("Windows10", true));
}

TEST(FormStyler, StylesTheFormAndItsChildren)
{
    QWidget form;
    // Children are created with new because their parent deletes them. The second styled child
    // sits inside a plain frame, so it is reached only if the walk goes deeper than the form's
    // direct children.
    auto* a = new StyledChild(&form);
    auto* frame = new QWidget(&form);
    auto* inFrame = new StyledExChild(frame);
    auto* skipped = new StyledChild(&form);
    auto* styler = new TScrFormStyler(&form);
    // Set before the style, because the colour travels along with it in the same call.
    styler->SetAppColor(TColor(0x123456));
    QStringList applied;
    // Clearing allow vetoes one object: it keeps its old style and is not reported to
    // OnAppliedStyle.
    styler->OnApplyStyle = [&](QObject* o, bool& allow) { allow = o != skipped; };
    styler->OnAppliedStyle = [&](QObject* o) { applied << (o == a ? "a" : o == inFrame ? "frame" : "other"); };
    int changes = 0;
    styler->OnChange = [&] { ++changes; };

    styler->SetStyle(tsOffice2019Gray);
    EXPECT_EQ(a->got, tsOffice2019Gray);
    EXPECT_EQ(inFrame->got, tsOffice2019Gray);
    EXPECT_EQ(inFrame->app, TColor(0x123456));
    EXPECT_EQ(skipped->got, tsCustom);
    // Checks order as well as content: neither the vetoed child nor an "other" entry for the form
    // or the plain frame may appear.
    EXPECT_EQ(applied, (QStringList{"a", "frame"}));
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(0x66, 0x66, 0x66));
    EXPECT_EQ(changes, 1);
    // The styler is found from a child of its form. The second argument is the fallback, returned
    // further down once the style is tsCustom.
    EXPECT_EQ(GetFormStylerStyle(a, tsWindows7), tsOffice2019Gray);

    // tsCustom is stored and applies nothing
    styler->SetStyle(tsCustom);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(a->got, tsOffice2019Gray);
    EXPECT_EQ(GetFormStylerStyle(a, tsWindows7), tsWindows7);

    // Metro mode hands the tones to the tone interface
    styler->SetMetro(true);
    EXPECT_EQ(a->tones, 1);
    EXPECT_EQ(styler->Tones(), MetroColorTones(true, clHighlight));
    EXPECT_EQ(styler->Tones().Hover.BrushColor, MetroColorTones(true, clHighlight).Hover.BrushColor);
    const TColorTones dark = MetroColorTones(false, TColor::fromRgb(100, 200, 250));
    // Hover is the Metro colour at 80 percent per channel: 100, 200, 250 become 80, 160, 200.
    EXPECT_EQ(dark.Hover.BrushColor, TColor::fromRgb(80, 160, 200));
    EXPECT_EQ(dark.Background.BrushColor, clBlack);
}

TEST(FormStyler, AutoThemeAdaptAndTheAppStyler)
{
    QWidget form;
    auto* child = new StyledChild(&form);
    auto* styler = new TScrFormStyler(&form);
    // Replaced before adapting is switched on, because switching it on detects at once.
    styler->Detect = [] { return tsOffice2016Black; };
    styler->SetAutoThemeAdapt(true);
    EXPECT_EQ(child->got, tsOffice2016Black);
    styler->Detect = [] { return tsWindows10; };
    QEvent theme(QEvent::ThemeChange);
    // sendEvent delivers before it returns, so the result can be checked without running an event
    // loop. The event goes to the form, not to the styler.
    QApplication::sendEvent(&form, &theme);
    EXPECT_EQ(child->got, tsWindows10);

    QWidget form2;
    auto* child2 = new StyledChild(&form2);
    auto* styler2 = new TScrFormStyler(&form2);
    {
        // The inner scope ends the application styler's life while the form styler is still alive.
        TScrAppStyler app;
        styler2->SetAppStyle(&app);
        EXPECT_EQ(app.FormStylers().size(), 1u);
        app.SetStyle(tsOffice2013Gray);
        EXPECT_EQ(child2->got, tsOffice2013Gray);
        app.SetColorTones(MetroColorTones(false, clRed));
        // The dark mode and the red are taken over from the tones just set; no separate setter is
        // called.
        EXPECT_EQ(app.MetroStyle(), msDark);
        EXPECT_EQ(app.MetroColor(), clRed);
        EXPECT_EQ(styler2->Style(), tsCustom);
        EXPECT_EQ(child2->tones, 1);
    }
    // the app styler is gone: the form styler let go of it
    EXPECT_EQ(styler2->AppStyle(), nullptr);

    QComboBox combo;
    styler->SetComboBox(&combo);
    EXPECT_EQ(combo.count(), 26);
    EXPECT_EQ(combo.itemText(4), "Office 2007 Blue");
    // The box opens on the styler's current style, which the theme event above left at
    // tsWindows10.
    EXPECT_EQ(combo.currentText(), "Windows 10");
}

// The Metro tones darken the Metro colour as the palette shows it: a system
// colour is resolved before it is darkened.
TEST(FormStyler, MetroTonesDarkenTheResolvedColour)
{
    const QPalette saved = QApplication::palette();
    QPalette p = saved;
    p.setColor(QPalette::Highlight, QColor(100, 150, 200));
    QApplication::setPalette(p);
    const TColorTones tones = MetroColorTones(true, clHighlight);
    // The selected tone keeps the system colour itself; only the darkened tones hold resolved
    // values, here 100, 150, 200 turned into 80, 120, 160.
    EXPECT_EQ(tones.Selected.BrushColor, clHighlight);
    EXPECT_EQ(tones.Hover.BrushColor, TColor::fromRgb(80, 120, 160));
    EXPECT_EQ(tones.Hover.BorderColor, TColor::fromRgb(80, 120, 160));
    QApplication::setPalette(saved);
}

// One theme change re-detects the style once, for the form styler and for
// the application styler, which follows the theme changes of its window;
// the application styler assigns its style and theme choice and tells its
// version.
TEST(FormStyler, EachStylerReDetectsOncePerThemeChange)
{
    // Two windows, so each styler hears only the events sent to its own one.
    QWidget mainForm, form;
    auto* child = new StyledChild(&form);
    auto* formStyler = new TScrFormStyler(&form);
    auto* app = new TScrAppStyler(&mainForm);
    formStyler->SetAppStyle(app);
    int formDetections = 0, appDetections = 0;
    TScrStyle detected = tsOffice2016Black;
    formStyler->Detect = [&] { ++formDetections; return detected; };
    app->Detect = [&] { ++appDetections; return detected; };
    formStyler->SetAutoThemeAdapt(true);
    app->SetAutoThemeAdapt(true);
    EXPECT_EQ(child->got, tsOffice2016Black);
    // Asserted rather than expected, because the later counts of 2 mean one more detection only if
    // both start from 1.
    ASSERT_EQ(formDetections, 1);
    ASSERT_EQ(appDetections, 1);

    // A theme change: the windows hear of the palette change, then of the
    // theme change.
    detected = tsWindows10;
    for (QWidget* window : {&form, &mainForm}) {
        QEvent palette(QEvent::ApplicationPaletteChange);
        QApplication::sendEvent(window, &palette);
        QEvent theme(QEvent::ThemeChange);
        QApplication::sendEvent(window, &theme);
    }
    // Each window got two events, yet its count rises from 1 to 2; reacting to both would give 3.
    EXPECT_EQ(formDetections, 2);
    EXPECT_EQ(appDetections, 2);
    EXPECT_EQ(app->Style(), tsWindows10);
    EXPECT_EQ(child->got, tsWindows10);

    TScrAppStyler other;
    other.Detect = nullptr;   // keeps the assigned style
    other.Assign(*app);
    EXPECT_EQ(other.Style(), tsWindows10);
    EXPECT_TRUE(other.AutoThemeAdapt());
    EXPECT_EQ(other.Version(), "1.0.0.0");
}

using EditorStyle = viewtest::EditorFixture;

TEST_F(EditorStyle, ColorsFromThePaletteOrTheDefaults)
{
    QPalette p = ed->palette();
    p.setColor(QPalette::Base, QColor(10, 20, 30));
    p.setColor(QPalette::Highlight, QColor(200, 100, 0));
    ed->setPalette(p);
    ed->ApplyStyleColors(false);
    // The palette colours are checked only under a widget style that counts as styled, such as
    // Fusion; under others this block is skipped and only the DPI checks run.
    if (IsVCLStyled(ed->style()->name(), false)) {
        EXPECT_EQ(m().BkColor, TColor::fromRgb(10, 20, 30));
        EXPECT_EQ(m().SelBkColor, TColor::fromRgb(200, 100, 0));
        EXPECT_EQ(m().Gutter.GutterColorTo, clNone);
    }
    EXPECT_DOUBLE_EQ(ed->DPIFactor(), DPIScale(ed->screen()->logicalDotsPerInch()));
    EXPECT_GT(ed->DPIFactor(), 0.0);
}
