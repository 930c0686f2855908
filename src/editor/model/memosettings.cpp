/*
 * Saves and loads the memo's settings in one section of an INI file. A single list of keys, visit,
 * is run with either a Writer or a Reader, so both directions use the same names and limits. The
 * IniFile between them holds the file as lines: a load reads values out of these, and a save
 * changes its own keys and writes all lines back. A save therefore loads an existing file first,
 * so that its other content survives.
 */
#include "editor/model/memosettings.h"
#include "platform/files/atomic_write.h"

#include "platform/rtl/numbers.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringList>

#include <vector>

namespace editor {

namespace {

const QLatin1String kSection("Memo Settings");

// A small INI file: the lines as read, with the section and key each line
// belongs to, so that a save rewrites only the keys it owns.
class IniFile {
public:
    // Fails only when the file cannot be opened. Both LF and CRLF line ends are accepted.
    bool Load(const QString& fileName)
    {
        QFile f(fileName);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        QByteArray bytes = f.readAll();
        // The mark is removed so that it does not become part of the first line, where it would
        // hide a section header; Save puts it back.
        FBom = bytes.startsWith("\xEF\xBB\xBF");
        if (FBom)
            bytes.remove(0, 3);
        // A file in an 8-bit code page is kept byte for byte.
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString text = utf8.decode(bytes);
        // The error state is known only after decoding. Latin-1 maps each byte to one character
        // and back, so untouched lines keep their bytes on saving.
        FLatin1 = utf8.hasError();
        if (FLatin1)
            text = QString::fromLatin1(bytes);
        FLines = text.split(QLatin1Char('\n'));
        for (QString& l : FLines)
            if (l.endsWith(u'\r'))
                l.chop(1);
        // A file ending in a line break yields an empty last piece: "a\nb\n" splits into "a", "b"
        // and "". Kept, it would add a blank line with every save.
        if (!FLines.isEmpty() && FLines.last().isEmpty())
            FLines.removeLast();
        return true;
    }

    // Every line is ended with CRLF, the last one too, whatever the file used before.
    bool Save(const QString& fileName) const
    {
        QString text;
        for (const QString& l : FLines)
            text += l + QLatin1String("\r\n");
        QByteArray bytes = FLatin1 ? text.toLatin1() : text.toUtf8();
        if (FBom)
            bytes.prepend("\xEF\xBB\xBF");
        return files::WriteAtomically(fileName, bytes);
    }

    // The value starts after the first "=", so it may contain more of them: "PrintTitle=a=b" gives
    // "a=b". Blanks around it are lost. A missing key leaves value untouched.
    bool Read(const QString& key, QString& value) const
    {
        const int i = Find(key);
        if (i < 0)
            return false;
        value = FLines[i].mid(FLines[i].indexOf(u'=') + 1).trimmed();
        return true;
    }

    // An existing key is replaced on its own line, so the order of the file is kept. A new one
    // goes behind the section's last line with content, so new keys written one after another keep
    // their order.
    void Write(const QString& key, const QString& value)
    {
        const QString line = key + u'=' + value;
        const int i = Find(key);
        if (i >= 0) {
            FLines[i] = line;
            return;
        }
        int end = SectionEnd();
        if (end < 0) {
            // A blank line separates the new section from the content before it.
            if (!FLines.isEmpty() && !FLines.last().trimmed().isEmpty())
                FLines.append(QString());
            FLines.append(u'[' + kSection + u']');
            // The header was just appended, so the section's body starts at the end of the list.
            end = int(FLines.size());
        }
        FLines.insert(end, line);
    }

private:
    // The name is what stands between "[" and the first "]"; anything after that is ignored. In
    // "[Memo Settings]" the "]" is at 14, so 13 characters are taken from 1.
    static bool IsSection(const QString& line, QString* name = nullptr)
    {
        const QString t = line.trimmed();
        if (!t.startsWith(u'[') || !t.contains(u']'))
            return false;
        if (name)
            *name = t.mid(1, t.indexOf(u']') - 1).trimmed();
        return true;
    }
    // First line of the section's body, or -1.
    int SectionStart() const
    {
        // The first section of this name counts; a second one is neither read nor changed.
        for (int i = 0; i < FLines.size(); ++i) {
            QString name;
            if (IsSection(FLines[i], &name) && name.compare(kSection, Qt::CaseInsensitive) == 0)
                return i + 1;
        }
        return -1;
    }
    // Where a new key of the section goes: after its last key line.
    int SectionEnd() const
    {
        int i = SectionStart();
        if (i < 0)
            return -1;
        int end = i;
        for (; i < FLines.size() && !IsSection(FLines[i]); ++i)
            if (!FLines[i].trimmed().isEmpty())
                end = i + 1;
        return end;
    }
    // The search stops at the next header, so an equal key in another section is not touched. Keys
    // are compared without regard to case, lines starting with ";" are comments, and the first
    // match wins.
    int Find(const QString& key) const
    {
        int i = SectionStart();
        if (i < 0)
            return -1;
        for (; i < FLines.size() && !IsSection(FLines[i]); ++i) {
            const QString& l = FLines[i];
            const qsizetype eq = l.indexOf(u'=');
            if (eq > 0 && !l.trimmed().startsWith(u';') &&
                l.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    QStringList FLines;
    // Set by Load and used by Save to restore the form of the file. For a new file both stay
    // false, which gives UTF-8 without a mark.
    bool FBom = false;
    bool FLatin1 = false;
};

// The names are joined without a separator: bold and italic give "fsBoldfsItalic". Reader::Style
// looks for each name inside the text, so no separator is needed. No style gives an empty value.
QString styleText(TFontStyles s)
{
    QString t;
    if (s & fsBold)
        t += QLatin1String("fsBold");
    if (s & fsItalic)
        t += QLatin1String("fsItalic");
    if (s & fsUnderline)
        t += QLatin1String("fsUnderline");
    if (s & fsStrikeOut)
        t += QLatin1String("fsStrikeOut");
    return t;
}

// Has the same methods as Reader, so that visit can be compiled for either; a kind of value added
// to one must be added to the other.
struct Writer {
    IniFile& ini;
    void Bool(const char* key, const bool& v) { ini.Write(QLatin1String(key), v ? QStringLiteral("1") : QStringLiteral("0")); }
    void Int(const char* key, const int& v) { ini.Write(QLatin1String(key), QString::number(v)); }
    void Color(const char* key, const TColor& v) { ini.Write(QLatin1String(key), ColorToString(v)); }
    // A line break in a value would start a new line of the file.
    void Str(const char* key, const QString& v)
    {
        QString one = v;
        one.replace(u'\r', u' ').replace(u'\n', u' ');
        ini.Write(QLatin1String(key), one);
    }
    void Style(const char* key, const TFontStyles& v) { ini.Write(QLatin1String(key), styleText(v)); }
    // The limits matter on reading only; the value is written as it is.
    void Bounded(const char* key, const int& v, int, int) { Int(key, v); }
    template<class E>
    void Enum(const char* key, const E& v, std::initializer_list<const char*> names, E, bool)
    {
        // The value is used as an index into the names, so the list in visit must follow the order
        // of the enumeration and cover all its values.
        ini.Write(QLatin1String(key), QLatin1String(names.begin()[int(v)]));
    }
};

// In general a missing or unreadable value leaves the setting as the caller passed it in. Enum
// differs: a missing key sets the value given for that case.
struct Reader {
    const IniFile& ini;
    bool Value(const char* key, QString& out) const { return ini.Read(QLatin1String(key), out); }
    // Any number other than 0 counts as true; a text that is not a number, such as "true", keeps
    // the setting.
    void Bool(const char* key, bool& v)
    {
        QString s;
        int32_t n = 0;
        if (Value(key, s) && rtl::TryStrToInt(s, n))
            v = n != 0;
    }
    void Int(const char* key, int& v)
    {
        QString s;
        int32_t n = 0;
        if (Value(key, s) && rtl::TryStrToInt(s, n))
            v = n;
    }
    // A value outside what a settings dialog offers keeps the setting: each
    // tab is expanded to TabSize blanks, and painting turns margins, widths
    // and line numbers into pixels and texts.
    void Bounded(const char* key, int& v, int lowest, int highest)
    {
        // Reads into a copy, so that a number out of range never reaches the setting. Such a
        // number is dropped, not moved to the nearest limit.
        int n = v;
        Int(key, n);
        if (n >= lowest && n <= highest)
            v = n;
    }
    void Color(const char* key, TColor& v)
    {
        QString s;
        TColor c;
        if (Value(key, s) && TryStringToColor(s, c))
            v = c;
    }
    void Str(const char* key, QString& v)
    {
        QString s;
        if (Value(key, s))
            v = s;
    }
    void Style(const char* key, TFontStyles& v)
    {
        QString s;
        if (!Value(key, s))
            return;
        if (s.contains(QLatin1String("fsBold")))
            v |= fsBold;
        if (s.contains(QLatin1String("fsItalic")))
            v |= fsItalic;
        if (s.contains(QLatin1String("fsUnderline")))
            v |= fsUnderline;
        if (s.contains(QLatin1String("fsStrikeOut")))
            v |= fsStrikeOut;
    }
    // A missing key reads as missing; a known name sets its value; any other
    // text keeps the setting, or, with otherwiseSecond, sets the second value.
    template<class E>
    void Enum(const char* key, E& v, std::initializer_list<const char*> names, E missing,
              bool otherwiseSecond)
    {
        QString s;
        if (!Value(key, s)) {
            v = missing;
            return;
        }
        // The position of the matching name becomes the value: "wwRightMargin" is third in its
        // list and gives 2. The comparison is case-sensitive, unlike that of the keys.
        int i = 0;
        for (const char* n : names) {
            if (s == QLatin1String(n)) {
                v = E(i);
                return;
            }
            ++i;
        }
        if (otherwiseSecond)
            v = E(1);
    }
};

// Every key in the order it is written and read.
template<class Io>
void visit(Io& io, TMemoSettings& s)
{
    // The key names are the file format. A renamed key would no longer find the value saved under
    // the old name, and the old line would remain in the file.
    io.Color("ActiveLineColor", s.ActiveLineSettings.ActiveLineColor);
    io.Color("ActiveLineTextColor", s.ActiveLineSettings.ActiveLineTextColor);
    io.Bool("ShowActiveLine", s.ActiveLineSettings.ShowActiveLine);
    io.Bool("ShowActiveLineIndicator", s.ActiveLineSettings.ShowActiveLineIndicator);
    io.Bool("ShowGutter", s.Gutter.Visible);
    io.Bounded("GutterDigitCount", s.Gutter.DigitCount, 0, MaxDigitCount);
    io.Color("GutterColor", s.Gutter.GutterColor);
    io.Color("GutterColorTo", s.Gutter.GutterColorTo);
    io.Bounded("GutterMargin", s.Gutter.GutterMargin, 0, MaxGutterWidth);
    io.Bounded("GutterWidth", s.Gutter.GutterWidth, 0, MaxGutterWidth);
    io.Bool("ShowLineNumbers", s.Gutter.ShowLineNumbers);
    io.Bounded("LineNumberStart", s.Gutter.LineNumberStart, 0, MaxLineNumberStart);
    io.Color("LineNumberTextColor", s.Gutter.LineNumberTextColor);
    io.Bool("ShowLeadingZeros", s.Gutter.ShowLeadingZeros);
    io.Str("GutterFontName", s.Gutter.Font.Name);
    io.Color("GutterFontColor", s.Gutter.Font.Color);
    io.Int("GutterFontSize", s.Gutter.Font.Size);
    io.Str("GutterNumberSuffix", s.Gutter.NumberSuffix);
    io.Style("GutterFontStyle", s.Gutter.Font.Style);
    io.Bool("AutoCompletionActive", s.AutoCompletion.Active);
    io.Color("AutoCompletionColor", s.AutoCompletion.Color);
    io.Color("AutoCompletionColorEvent", s.AutoCompletion.ColorEvent);
    io.Color("AutoCompletionColorFunc", s.AutoCompletion.ColorFunc);
    io.Color("AutoCompletionColorIdentifier", s.AutoCompletion.ColorIdentifier);
    io.Color("AutoCompletionColorMethod", s.AutoCompletion.ColorMethod);
    io.Color("AutoCompletionColorProc", s.AutoCompletion.ColorProc);
    io.Color("AutoCompletionColorVar", s.AutoCompletion.ColorVar);
    io.Int("AutoCompletionDelay", s.AutoCompletion.Delay);
    io.Bool("AutoCompletionShowImages", s.AutoCompletion.ShowImages);
    io.Bool("AutoCompletionSizeDropDown", s.AutoCompletion.SizeDropDown);
    io.Int("AutoCompletionWidth", s.AutoCompletion.Width);
    io.Str("AutoCompletionFontName", s.AutoCompletion.Font.Name);
    io.Color("AutoCompletionFontColor", s.AutoCompletion.Font.Color);
    io.Int("AutoCompletionFontSize", s.AutoCompletion.Font.Size);
    io.Style("AutoCompletionFontStyle", s.AutoCompletion.Font.Style);
    io.Int("AutoHintParameterDelay", s.AutoHintParameterDelay);
    io.Enum("AutoHintParameters", s.AutoHintParameters, {"hpAuto", "hpManual", "hpNone"}, hpAuto, false);
    // Any text other than these two names selects hpAboveCode, even "hpbelowcode" in lower case,
    // while a missing key gives hpBelowCode.
    io.Enum("AutoHintParameterPosition", s.AutoHintParameterPosition, {"hpBelowCode", "hpAboveCode"},
            hpBelowCode, true);
    io.Bool("AutoIndent", s.AutoIndent);
    io.Color("BkColor", s.BkColor);
    io.Color("BlockColor", s.BlockColor);
    io.Color("BlockLineColor", s.BlockLineColor);
    io.Bool("BlockBrackets", s.BlockBrackets);
    io.Color("BreakpointColor", s.BreakpointColor);
    io.Color("BreakpointTextColor", s.BreakpointTextColor);
    io.Bool("BlockShow", s.BlockShow);
    io.Bool("CaseSensitive", s.CaseSensitive);
    io.Bool("DelErase", s.DelErase);
    io.Bool("EnhancedHomeKey", s.EnhancedHomeKey);
    io.Str("FontName", s.Font.Name);
    io.Color("FontColor", s.Font.Color);
    io.Int("FontSize", s.Font.Size);
    io.Style("FontStyle", s.Font.Style);
    io.Bool("HiddenCaret", s.HiddenCaret);
    io.Bool("HideSelection", s.HideSelection);
    io.Bool("ReadOnly", s.ReadOnly);
    io.Bounded("RightMargin", s.RightMargin, 0, MaxRightMargin);
    io.Color("RightMarginColor", s.RightMarginColor);
    io.Bool("ShowRightMargin", s.ShowRightMargin);
    io.Bool("SmartTabs", s.SmartTabs);
    // The lowest value is 1, not 0 as for the other limited numbers, so a tab always has a width.
    io.Bounded("TabSize", s.TabSize, 1, MaxTabSize);
    // The key's spelling differs from the field's and has to stay, or values already saved under
    // it would not be found.
    io.Bool("TrimTralingSpaces", s.TrimTrailingSpaces);
    io.Int("UndoLimit", s.UndoLimit);
    io.Bool("URLAware", s.UrlAware);
    io.Color("URLBKColor", s.UrlStyle.BkColor);
    io.Color("URLTextColor", s.UrlStyle.TextColor);
    io.Style("URLStyleStyle", s.UrlStyle.Style);
    io.Bool("UseStyler", s.UseStyler);
    io.Bool("WantTab", s.WantTab);
    // A file without this key turns wrapping off, even if the settings passed in had it on; an
    // unknown text keeps them.
    io.Enum("WordWrap", s.WordWrap, {"wwNone", "wwClientWidth", "wwRightMargin"}, wwNone, false);
    io.Int("PrintMarginLeft", s.PrintOptions.MarginLeft);
    io.Int("PrintMarginRight", s.PrintOptions.MarginRight);
    io.Int("PrintMarginTop", s.PrintOptions.MarginTop);
    io.Int("PrintMarginBottom", s.PrintOptions.MarginBottom);
    io.Str("PrintJobName", s.PrintOptions.JobName);
    io.Bool("PrintPageNr", s.PrintOptions.PageNr);
    io.Str("PrintPagePrefix", s.PrintOptions.PagePrefix);
    io.Bool("PrintLineNumbers", s.PrintOptions.PrintLineNumbers);
    io.Str("PrintTitle", s.PrintOptions.Title);
    io.Int("DefaultMarkerImageIndex", s.MarkerList.DefaultMarkerImageIndex);
    io.Bool("UseDefaultMarkerImageIndex", s.MarkerList.UseDefaultMarkerImageIndex);
}

} // namespace

// An existing file that cannot be read stops the save, because writing would replace its other
// sections with this one alone. A missing file simply starts empty.
bool SaveMemoSettingsToFile(const TMemoSettings& settings, const QString& fileName)
{
    IniFile ini;
    if (QFile::exists(fileName) && !ini.Load(fileName))
        return false;
    // The list in visit takes changeable settings for the Reader's sake, so the Writer is given a
    // copy of the constant ones.
    TMemoSettings copy = settings;
    Writer w{ini};
    visit(w, copy);
    return ini.Save(fileName);
}

// Returns false with the settings unchanged if the file is missing or cannot be opened. Otherwise
// the result is true, even if the section is absent.
bool LoadMemoSettingsFromFile(TMemoSettings& settings, const QString& fileName)
{
    IniFile ini;
    if (!QFile::exists(fileName) || !ini.Load(fileName))
        return false;
    // Starting from the caller's values is what lets missing keys keep them. The caller's object
    // is assigned once, after all keys were read.
    TMemoSettings loaded = settings;
    Reader r{ini};
    visit(r, loaded);
    settings = loaded;
    return true;
}

} // namespace editor
