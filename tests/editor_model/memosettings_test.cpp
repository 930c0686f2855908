/*
 * Checks how the editor's settings are stored in an INI file and how they pass from one editor to
 * another. The file tests write bytes into a temporary folder, load or save through the free
 * functions or through an editor, and compare fields or the raw bytes of the result. Loading
 * changes a settings object that already holds values, so many tests first set a value that
 * differs from the default, which tells a kept setting from a reset one. The last tests leave
 * files aside and cover Assign and the theme colours.
 */
#include "editor/model/memo.h"
#include "editor/model/memosettings.h"

#include "common/qstring_print.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace editor;

namespace {

// A file that can't be opened reads as empty, so it shows up as a failed comparison in the caller.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the file's former content, which lets the cases of a loop share one path. ASSERT_TRUE
// returns from the function it stands in, so the helper has to return void, and a failure here
// does not stop the calling test.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(MemoSettingsFile, DefaultFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("memo.ini"));
    ASSERT_TRUE(SaveMemoSettingsToFile(TMemoSettings(), path));
    // The comparison is byte for byte, so key order, spelling, letter case and the CR LF line ends
    // all count. Switches are stored as 0 or 1, colours by name or, like the right margin's, as a
    // hexadecimal number, and an empty font style as an empty value.
    const QByteArray expected =
        "[Memo Settings]\r\n"
        "ActiveLineColor=clNavy\r\nActiveLineTextColor=clYellow\r\nShowActiveLine=0\r\n"
        "ShowActiveLineIndicator=0\r\nShowGutter=1\r\nGutterDigitCount=4\r\nGutterColor=clBtnFace\r\n"
        "GutterColorTo=clWhite\r\nGutterMargin=45\r\nGutterWidth=45\r\nShowLineNumbers=1\r\n"
        "LineNumberStart=1\r\nLineNumberTextColor=clBlack\r\nShowLeadingZeros=0\r\n"
        "GutterFontName=Courier New\r\nGutterFontColor=clWindowText\r\nGutterFontSize=10\r\n"
        "GutterNumberSuffix=\r\nGutterFontStyle=\r\nAutoCompletionActive=1\r\n"
        "AutoCompletionColor=clWindow\r\nAutoCompletionColorEvent=clRed\r\nAutoCompletionColorFunc=clNavy\r\n"
        "AutoCompletionColorIdentifier=clTeal\r\nAutoCompletionColorMethod=clNavy\r\n"
        "AutoCompletionColorProc=clNavy\r\nAutoCompletionColorVar=clBlue\r\nAutoCompletionDelay=500\r\n"
        "AutoCompletionShowImages=0\r\nAutoCompletionSizeDropDown=1\r\nAutoCompletionWidth=200\r\n"
        "AutoCompletionFontName=Tahoma\r\nAutoCompletionFontColor=clWindowText\r\n"
        "AutoCompletionFontSize=8\r\nAutoCompletionFontStyle=\r\nAutoHintParameterDelay=2500\r\n"
        "AutoHintParameters=hpAuto\r\nAutoHintParameterPosition=hpBelowCode\r\nAutoIndent=1\r\n"
        "BkColor=clWhite\r\nBlockColor=clAqua\r\nBlockLineColor=clNone\r\nBlockBrackets=0\r\n"
        "BreakpointColor=clRed\r\nBreakpointTextColor=clWhite\r\nBlockShow=1\r\nCaseSensitive=0\r\n"
        "DelErase=1\r\nEnhancedHomeKey=0\r\nFontName=COURIER NEW\r\nFontColor=clBlack\r\nFontSize=10\r\n"
        "FontStyle=\r\nHiddenCaret=0\r\nHideSelection=0\r\nReadOnly=0\r\nRightMargin=80\r\n"
        "RightMarginColor=$00E2E2E2\r\nShowRightMargin=1\r\nSmartTabs=0\r\nTabSize=4\r\n"
        "TrimTralingSpaces=0\r\nUndoLimit=100\r\nURLAware=1\r\nURLBKColor=clWhite\r\n"
        "URLTextColor=clBlue\r\nURLStyleStyle=fsUnderline\r\nUseStyler=1\r\nWantTab=1\r\n"
        "WordWrap=wwNone\r\nPrintMarginLeft=0\r\nPrintMarginRight=0\r\nPrintMarginTop=0\r\n"
        "PrintMarginBottom=0\r\nPrintJobName=\r\nPrintPageNr=0\r\nPrintPagePrefix=\r\n"
        "PrintLineNumbers=0\r\nPrintTitle=\r\nDefaultMarkerImageIndex=-1\r\nUseDefaultMarkerImageIndex=0\r\n";
    EXPECT_EQ(readAll(path), expected);
}

TEST(MemoSettingsFile, SaveKeepsOtherSectionsAndLoadRoundTrips)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("memo.ini"));
    // The input has bare LF line ends, the section name in lower case, a key the settings don't
    // know and a foreign section on either side.
    writeAll(path, "[Other]\nA=1\n\n[memo settings]\nTabSize=2\nMine=keep\n[Last]\nB=2\n");
    TMemoSettings s;
    s.Font.Style = fsBold | fsItalic;
    s.TabSize = 8;
    s.BkColor = TColor(0x123456);
    s.WordWrap = wwRightMargin;
    s.AutoHintParameters = hpNone;
    // Written as it stands, this title would put "[Evil]" on a line of its own, and the next load
    // would take it for a new section. CR and LF each become a blank, hence the two blanks
    // expected below.
    s.PrintOptions.Title = QStringLiteral("a\r\n[Evil]");
    ASSERT_TRUE(SaveMemoSettingsToFile(s, path));
    const QByteArray text = readAll(path);
    // The section keeps its own spelling, TabSize is changed where it stands, and the keys the
    // section lacked follow its last line. All line ends come out as CR LF.
    EXPECT_TRUE(text.startsWith("[Other]\r\nA=1\r\n\r\n[memo settings]\r\nTabSize=8\r\nMine=keep\r\nActiveLineColor="));
    EXPECT_TRUE(text.endsWith("UseDefaultMarkerImageIndex=0\r\n[Last]\r\nB=2\r\n"));
    // Several styles are joined without a separator.
    EXPECT_TRUE(text.contains("FontStyle=fsBoldfsItalic\r\n"));
    EXPECT_TRUE(text.contains("PrintTitle=a  [Evil]\r\n"));
    EXPECT_EQ(text.count("TabSize="), 1);

    // Starts from the defaults, so the values checked below must have come from the file.
    TMemoSettings back;
    ASSERT_TRUE(LoadMemoSettingsFromFile(back, path));
    EXPECT_EQ(back.Font.Style, fsBold | fsItalic);
    EXPECT_EQ(back.TabSize, 8);
    EXPECT_EQ(back.BkColor, TColor(0x123456));
    EXPECT_EQ(back.WordWrap, wwRightMargin);
    EXPECT_EQ(back.AutoHintParameters, hpNone);
    EXPECT_EQ(back.PrintOptions.Title, QStringLiteral("a  [Evil]"));
}

TEST(MemoSettingsFile, LoadRules)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("memo.ini"));
    // Most values here are invalid for their key, and WordWrap is left out altogether. A key that
    // is absent and a key with a bad value are handled differently: WordWrap falls back to wwNone
    // although it was set to wwClientWidth, while a bad number, colour or switch leaves the
    // setting as it was.
    writeAll(path, "[Memo Settings]\r\nFontStyle=\r\nAutoHintParameterPosition=below\r\n"
                   "TabSize=0\r\nUndoLimit=many\r\nBkColor=notacolour\r\nShowGutter=x\r\n"
                   "GutterColor=$00FF0000\r\nAutoHintParameters=sometimes\r\nURLStyleStyle=fsItalic\r\n");
    TMemoSettings s;
    s.Font.Style = fsBold;
    s.WordWrap = wwClientWidth;
    s.AutoHintParameters = hpManual;
    s.TabSize = 3;
    s.BkColor = clYellow;
    ASSERT_TRUE(LoadMemoSettingsFromFile(s, path));
    EXPECT_EQ(s.Font.Style, fsBold);                     // empty adds nothing
    EXPECT_EQ(s.WordWrap, wwNone);                       // missing key
    EXPECT_EQ(s.AutoHintParameterPosition, hpAboveCode); // anything but hpBelowCode
    EXPECT_EQ(s.AutoHintParameters, hpManual);           // unknown name keeps it
    EXPECT_EQ(s.TabSize, 3);                             // below 1 keeps it
    EXPECT_EQ(s.UndoLimit, 100);
    EXPECT_EQ(s.BkColor, clYellow);
    EXPECT_TRUE(s.Gutter.Visible);
    // Colour numbers hold blue in the high byte and red in the low one, so $00FF0000 is blue.
    EXPECT_EQ(s.Gutter.GutterColor, clBlue);
    // Underline is the default here and the file names italic, so both are set afterwards.
    EXPECT_EQ(s.UrlStyle.Style, fsUnderline | fsItalic); // styles are added

    TMemoSettings untouched;
    untouched.TabSize = 7;
    // A file that does not exist makes the load fail and leaves the settings as they were.
    EXPECT_FALSE(LoadMemoSettingsFromFile(untouched, dir.filePath(QStringLiteral("none.ini"))));
    EXPECT_EQ(untouched.TabSize, 7);
}

// Each tab is expanded to TabSize blanks: a width outside what a settings
// dialog offers keeps the setting, as other invalid values do.
TEST(MemoSettingsFile, TabSizeOutsideOneToSixtyFourKeepsTheSetting)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("memo.ini"));
    // Both limits are tested from each side: 1 and 64 are taken, 0 and 65 are not. The last two
    // values are the ends of a 32-bit int.
    const struct {
        const char* value;
        int loaded;
    } cases[] = {
        {"1", 1}, {"64", 64}, {"0", 3}, {"-1", 3}, {"65", 3}, {"100000000", 3}, {"2147483647", 3}, {"-2147483648", 3},
    };
    for (const auto& c : cases) {
        writeAll(path, QByteArray("[Memo Settings]\r\nTabSize=") + c.value + "\r\n");
        TMemoSettings s;
        // Differs from the default of 4, so a load that reset the setting instead of keeping it
        // would fail too.
        s.TabSize = 3;
        ASSERT_TRUE(LoadMemoSettingsFromFile(s, path));
        EXPECT_EQ(s.TabSize, c.loaded) << c.value;
    }
}

// Painting turns these into pixels and texts: a value beyond what a
// settings dialog offers (one near the ends of the integers overflows the
// arithmetic) keeps the setting, as TabSize does.
TEST(MemoSettingsFile, MarginWidthAndLineNumberSettingsOutsideTheirRangeKeepTheSetting)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("memo.ini"));
    // The fields belong to two structs, so each row fills one of the two member pointers and
    // leaves the other null. The upper limits come from the shared constants, so the cases follow
    // when a limit changes.
    const struct {
        const char* key;
        int TMemoSettings::*plain;
        int TGutterValues::*gutter;
        int highest;
    } keys[] = {
        {"RightMargin", &TMemoSettings::RightMargin, nullptr, MaxRightMargin},
        {"GutterWidth", nullptr, &TGutterValues::GutterWidth, MaxGutterWidth},
        {"GutterMargin", nullptr, &TGutterValues::GutterMargin, MaxGutterWidth},
        {"LineNumberStart", nullptr, &TGutterValues::LineNumberStart, MaxLineNumberStart},
        {"GutterDigitCount", nullptr, &TGutterValues::DigitCount, MaxDigitCount},
    };
    for (const auto& k : keys) {
        // Has to differ from the defaults of these keys, which are 80, 45, 45, 1 and 4, or a reset
        // to the default would pass for a kept value.
        const int kept = 7;
        const struct {
            QByteArray value;
            int loaded;
        } cases[] = {
            {"0", 0},
            {QByteArray::number(k.highest), k.highest},
            {QByteArray::number(k.highest + 1), kept},
            {"-1", kept},
            {"2147483647", kept},
            {"-2147483648", kept},
        };
        for (const auto& c : cases) {
            writeAll(path, "[Memo Settings]\r\n" + QByteArray(k.key) + '=' + c.value + "\r\n");
            TMemoSettings s;
            // A reference to the field itself: it takes the starting value now and shows after the
            // load what was stored there.
            int& value = k.plain ? s.*k.plain : s.Gutter.*k.gutter;
            value = kept;
            ASSERT_TRUE(LoadMemoSettingsFromFile(s, path));
            EXPECT_EQ(value, c.loaded) << k.key << '=' << c.value.constData();
        }
    }
}

TEST(MemoSettingsFile, OtherSectionsKeepTheirBytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("memo.ini"));
    // The lone byte FC is no valid UTF-8, so decoding and encoding the file again would change it.
    // The first file has no section for the memo, so one is added behind a blank line. In the
    // second a byte order mark stands before the section's bracket and must not hide it, or a
    // second section would be added.
    struct Case { QByteArray before; QByteArray prefix; } cases[] = {
        {"[Other]\r\nName=M\xFCller\r\n", "[Other]\r\nName=M\xFCller\r\n\r\n[Memo Settings]\r\n"},
        {"\xEF\xBB\xBF[Memo Settings]\r\nTabSize=2\r\n[Other]\r\nName=M\xC3\xBCller\r\n",
         "\xEF\xBB\xBF[Memo Settings]\r\nTabSize=4\r\n"},
    };
    for (const Case& c : cases) {
        writeAll(path, c.before);
        TMemoSettings loaded;
        // Loading succeeds even for the file that has no memo section.
        ASSERT_TRUE(LoadMemoSettingsFromFile(loaded, path));
        ASSERT_TRUE(SaveMemoSettingsToFile(TMemoSettings(), path));
        const QByteArray after = readAll(path);
        EXPECT_TRUE(after.startsWith(c.prefix)) << after.left(80).toStdString();
        // Everything from the foreign section to the end of the file. It must come back unchanged,
        // either still at the end or directly before the added section.
        const QByteArray other = c.before.mid(c.before.indexOf("[Other]"));
        EXPECT_TRUE(after.endsWith(other) || after.contains(other + "\r\n[Memo Settings]")) << c.before.toStdString();
    }
    // The value differs from the default of 4, which proves that the section behind the byte order
    // mark was read.
    writeAll(path, "\xEF\xBB\xBF[Memo Settings]\r\nTabSize=2\r\n");
    TMemoSettings s;
    ASSERT_TRUE(LoadMemoSettingsFromFile(s, path));
    EXPECT_EQ(s.TabSize, 2);
}

// Every key of the file reaches the editor and comes back: a file with a
// value other than the default for each key, loaded into a fresh editor and
// saved again, and the same from a second editor that took the first one's
// settings with Assign (all but the three Assign leaves alone).
TEST(MemoSettingsFile, EveryKeyRoundTripsThroughAnEditorAndAssign)
{
    // The saved file is compared with this text as a whole, so the keys must stand in the order
    // the writer uses and the values in the form it writes. A new key has to be added here, with a
    // value other than its default, and to the expected text in DefaultFile.
    const QByteArray file =
        "[Memo Settings]\r\n"
        "ActiveLineColor=clMaroon\r\nActiveLineTextColor=clLime\r\nShowActiveLine=1\r\n"
        "ShowActiveLineIndicator=1\r\nShowGutter=0\r\nGutterDigitCount=5\r\nGutterColor=clSilver\r\n"
        "GutterColorTo=clNone\r\nGutterMargin=40\r\nGutterWidth=50\r\nShowLineNumbers=0\r\n"
        "LineNumberStart=0\r\nLineNumberTextColor=clGray\r\nShowLeadingZeros=1\r\n"
        "GutterFontName=Mono A\r\nGutterFontColor=clPurple\r\nGutterFontSize=11\r\n"
        "GutterNumberSuffix=:\r\nGutterFontStyle=fsBold\r\nAutoCompletionActive=0\r\n"
        "AutoCompletionColor=clInfoBk\r\nAutoCompletionColorEvent=clOlive\r\nAutoCompletionColorFunc=clGreen\r\n"
        "AutoCompletionColorIdentifier=clFuchsia\r\nAutoCompletionColorMethod=clMaroon\r\n"
        "AutoCompletionColorProc=clPurple\r\nAutoCompletionColorVar=clTeal\r\nAutoCompletionDelay=900\r\n"
        "AutoCompletionShowImages=1\r\nAutoCompletionSizeDropDown=0\r\nAutoCompletionWidth=333\r\n"
        "AutoCompletionFontName=Sans B\r\nAutoCompletionFontColor=clNavy\r\n"
        "AutoCompletionFontSize=12\r\nAutoCompletionFontStyle=fsItalic\r\nAutoHintParameterDelay=1200\r\n"
        "AutoHintParameters=hpManual\r\nAutoHintParameterPosition=hpAboveCode\r\nAutoIndent=0\r\n"
        "BkColor=clCream\r\nBlockColor=clYellow\r\nBlockLineColor=clGray\r\nBlockBrackets=1\r\n"
        "BreakpointColor=clMaroon\r\nBreakpointTextColor=clYellow\r\nBlockShow=0\r\nCaseSensitive=1\r\n"
        "DelErase=0\r\nEnhancedHomeKey=1\r\nFontName=Mono C\r\nFontColor=clNavy\r\nFontSize=12\r\n"
        "FontStyle=fsBold\r\nHiddenCaret=1\r\nHideSelection=1\r\nReadOnly=1\r\nRightMargin=100\r\n"
        "RightMarginColor=clSilver\r\nShowRightMargin=0\r\nSmartTabs=1\r\nTabSize=2\r\n"
        "TrimTralingSpaces=1\r\nUndoLimit=50\r\nURLAware=0\r\nURLBKColor=clNone\r\n"
        "URLTextColor=clGreen\r\nURLStyleStyle=fsBoldfsUnderline\r\nUseStyler=0\r\nWantTab=0\r\n"
        "WordWrap=wwRightMargin\r\nPrintMarginLeft=10\r\nPrintMarginRight=11\r\nPrintMarginTop=12\r\n"
        "PrintMarginBottom=13\r\nPrintJobName=Job\r\nPrintPageNr=1\r\nPrintPagePrefix=Page\r\n"
        "PrintLineNumbers=1\r\nPrintTitle=Title\r\nDefaultMarkerImageIndex=2\r\nUseDefaultMarkerImageIndex=1\r\n";
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.ini")), out = dir.filePath(QStringLiteral("out.ini")),
                  copied = dir.filePath(QStringLiteral("copied.ini"));
    writeAll(in, file);
    TScrCustomMemo loaded;
    ASSERT_TRUE(loaded.LoadMemoSettingsFromFile(in));
    ASSERT_TRUE(loaded.SaveMemoSettingsToFile(out));
    EXPECT_EQ(readAll(out), file);
    // Reading the fields directly shows that the values reached the editor's own completion
    // settings.
    EXPECT_EQ(loaded.AutoCompletion.Width, 333);
    EXPECT_TRUE(loaded.AutoCompletion.ShowImages);
    EXPECT_EQ(loaded.AutoCompletion.Delay, 900);
    TScrCustomMemo copy;
    copy.Assign(loaded);
    ASSERT_TRUE(copy.SaveMemoSettingsToFile(copied));
    // Assign leaves the caret's visibility, the selection's hiding and the
    // tab width alone
    QByteArray assigned = file;
    // For the settings that Assign skips, the copy still has a new editor's values, so the
    // expected text puts those back.
    assigned.replace("HiddenCaret=1", "HiddenCaret=0").replace("HideSelection=1", "HideSelection=0");
    assigned.replace("TabSize=2", "TabSize=4");
    EXPECT_EQ(QString::fromLatin1(readAll(copied)), QString::fromLatin1(assigned));
}

// Assign takes the whole completion settings, the border and the marker
// list's settings, but not the markers themselves.
TEST(MemoAssign, CompletionBorderAndMarkerSettings)
{
    TScrCustomMemo a;
    a.SetText("x\ny");
    a.AutoCompletion.Height = 222;
    a.AutoCompletion.AutoWidth = false;
    a.AutoCompletion.MaxWidth = 300;
    a.AutoCompletion.KeepLastSize = true;
    a.AutoCompletion.ColorProp = clMaroon;
    a.AutoCompletion.StartToken = QStringLiteral(".");
    a.BorderStyle = bsNone;
    a.Ctl3D = true;
    a.GutterBorderColor = TColor(0xA3A3A3);
    a.MarkerListSettings.DefaultMarkerImageIndex = 3;
    // Gives the source a marker, so the final check on the copy means something.
    a.AddMarker(1, 0, QStringLiteral("m"));
    TScrCustomMemo b;
    b.Assign(a);
    // Compares the completion settings as a whole, including those not changed above.
    EXPECT_EQ(b.AutoCompletion, a.AutoCompletion);
    EXPECT_EQ(b.BorderStyle, bsNone);
    EXPECT_TRUE(b.Ctl3D);
    EXPECT_EQ(b.GutterBorderColor, TColor(0xA3A3A3));
    EXPECT_EQ(b.MarkerListSettings.DefaultMarkerImageIndex, 3);
    EXPECT_FALSE(b.HasMarkers());
}

// Assign takes the change bar with the gutter, so the copy records change
// marks, and the active-line settings through their setter, so
// ActiveLineAtCursor puts the active line on the copy's caret at once.
TEST(MemoAssign, ChangeBarAndActiveLineSettingsAsTheirSettersTakeThem)
{
    TScrCustomMemo a;
    a.SetText("x\r\ny\r\nz");
    a.ShowModified = true;
    // This is a copy. Changing it does nothing to the editor until it is handed back through
    // SetActiveLineSettings.
    TScrCustomMemo::TVuvActiveLineSettings s = a.ActiveLineSettings();
    s.ActiveLineAtCursor = true;
    s.ActiveLineColor = clGreen;
    a.SetActiveLineSettings(s);
    TScrCustomMemo b;
    b.SetText("x\r\ny\r\nz");
    b.SetCursor(1, 2);
    // Moving the caret sets no active line while ActiveLineAtCursor is off, so the value found
    // after Assign is the work of Assign.
    ASSERT_EQ(b.ActiveLine(), -1);
    b.Assign(a);
    EXPECT_TRUE(b.ShowModified);
    EXPECT_TRUE(b.ActiveLineSettings().ActiveLineAtCursor);
    EXPECT_EQ(b.ActiveLineSettings().ActiveLineColor, clGreen);
    EXPECT_EQ(b.ActiveLine(), b.CurY());
    // Puts the caret behind the z of the last line, where the typed q is expected. The active line
    // now follows the move.
    b.SetCursor(1, 2);
    EXPECT_EQ(b.ActiveLine(), 2);
    QChar k = u'q';
    b.KeyPress(k);
    EXPECT_EQ(b.Line(2), "zq");
    EXPECT_EQ(b.LineModifiedInt(2), lmModified);
    EXPECT_EQ(b.LineModifiedInt(0), lmUnmodified);
}

// Switching AutoThemeAdapt on applies the gutter colours of the scheme in
// force (none on this platform: white to button face).
TEST(MemoTheme, AutoThemeAdaptAppliesTheSchemesGutterColours)
{
    TScrCustomMemo m;
    m.SetAutoThemeAdapt(true);
    EXPECT_EQ(m.Gutter.GutterColor, clWhite);
    EXPECT_EQ(m.Gutter.GutterColorTo, clBtnFace);
    // Returning to 0 and then to 1 shows that each scheme replaces the colours the one before it
    // left.
    struct { int scheme; TColor color, colorTo; } schemes[] = {
        {1, TColor(0xE0A57D), TColor(0xFCE1CB)}, {2, TColor(0x8CC0B1), TColor(0xCFF0EA)},
        {3, TColor(0xB39698), TColor(0xECE2E1)}, {0, clWhite, clBtnFace}, {1, TColor(0xE0A57D), TColor(0xFCE1CB)}};
    for (auto c : schemes) {
        m.ThemeScheme = c.scheme;
        // Has to be called again after the scheme changes. It applies the colours even though the
        // switch is already on.
        m.SetAutoThemeAdapt(true);
        EXPECT_EQ(m.Gutter.GutterColor, c.color) << c.scheme;
        EXPECT_EQ(m.Gutter.GutterColorTo, c.colorTo) << c.scheme;
    }
    m.Gutter.GutterColor = clRed;
    // Switching off leaves the colours alone, so the red set by hand stays.
    m.SetAutoThemeAdapt(false);
    EXPECT_EQ(m.Gutter.GutterColor, clRed);
}
