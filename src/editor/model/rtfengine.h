#pragma once
// The RTF document builder: formatting switches, text, line ends, links,
// pictures, simple tables and bullet lists, and whole RTF texts merged in.
// Fonts and colours go into the document's font and colour tables on first
// use. GetText returns the finished document.
#include "editor/model/colors.h"
#include "editor/model/pixelbuffer.h"

#include <QList>
#include <QString>
#include <QStringList>

class QIODevice;

namespace editor {

enum TAlignment : int { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

class TFontTable {
public:
    // The code ("\f" and index) of FaceName, added when it is new; names
    // compare ignoring the case of ASCII letters.
    QString AddFont(const QString& faceName);
    int IndexOf(const QString& faceName) const;
    const QStringList& Fonts() const { return FFonts; }
    static QString Code(int index) { return QStringLiteral("\\f%1").arg(index); }
    QString Text() const;

private:
    QStringList FFonts;
};

class TColorTable {
public:
    explicit TColorTable(const TColorResolver* resolver = nullptr) : FResolver(resolver) {}
    // The number of the colour's RGB value, added when it is new.
    int AddColor(TColor color);
    const QStringList& Colors() const { return FColors; }
    QString Text() const;

private:
    const TColorResolver* FResolver;
    QStringList FColors;       // colour-to-text form of each RGB value
    QList<TColor> FValues;     // the same values
};

class TRTFEngine {
public:
    explicit TRTFEngine(const TColorResolver* resolver = nullptr);
    TRTFEngine(const TRTFEngine&) = delete;
    TRTFEngine& operator=(const TRTFEngine&) = delete;

    // Formatting.
    void AddBold(bool value);
    void AddItalic(bool value);
    void AddUnderLine(bool value);
    void AddStrikeOut(bool value);
    void AddFontSize(int halfPoints);
    void AddForeColor(TColor color);
    void AddHighLightColor(TColor color);
    void AddBackGroundColor(TColor) {}
    void AddHAlignment(int align);
    void AddFont(const TFontSpec& font) { AddFontName(font.Name); }
    void AddFontName(const QString& fontName);
    void AddParagraph(int leftIndent);
    void AddTab();
    void AddPageBreak();
    void AddNormalScript();
    void AddSubScript();
    void AddSuperScript();

    // Text and lines.
    void AddText(const QString& text);
    void AddNewLine();

    // A hyperlink field showing text in the given font.
    void AddHyperLink(const QString& link, const QString& text, const TFontSpec& font);
    // A picture (each side cut to 150 pixels); returns the group appended.
    QString AddPicture(const TPixelBuffer& picture);

    // Tables.
    void StartTable(int align, bool withBorders);
    void AddColumn(int colWidth);
    void StartRow();
    void NextCell();
    void AddCellColor(TColor color);
    void EndRow();
    void AddRow();
    void EndTable();
    void ReDefColWidth();

    // Bullet lists.
    void StartBullet(const QString& fontName, int charNo);
    void NextBullet();
    void EndBullet();

    // Merges the body of another RTF text, its font and colour numbers
    // renumbered into this document's tables.
    void AddRTF(const QString& rtf);
    // Converts a small HTML dialect into calls on this engine.
    void AddHTML(const QString& html);

    QString GetText() const;
    void GetBuffer(QString& buffer, QString& fontTable, QString& colorTable) const;
    // The document and CR LF in 8-bit text; raises on failure.
    void SaveToFile(const QString& fileName) const;
    // The document's characters as single bytes at the device's position.
    void SaveToStream(QIODevice* stream) const;

    bool Bold() const { return FBold; }
    bool Italic() const { return FItalic; }
    bool UnderLine() const { return FUnderLine; }
    bool StrikeOut() const { return FStrikeOut; }
    int FonSize() const { return FFontSize; }
    TColor ForeColor() const { return FForeColor; }
    TColor HighLightColor() const { return FHighLightColor; }
    int HAlignment() const { return FHAlignment; }
    const TImageSource* Images() const { return FImages; }
    void SetImages(const TImageSource* images) { FImages = images; }
    const TFontTable& FontTable() const { return FFontTable; }
    const TColorTable& ColorTable() const { return FColorTable; }

    // Text escaped for an RTF body: backslash and braces, CR as a paragraph,
    // LF dropped, characters above 255 as \u escapes.
    static QString EscapeText(const QString& text);

private:
    enum Kind { kControl = 0, kNewLine = 1, kAlignment = 2, kTable = 5, kColumn = 6,
                kRowStart = 7, kCell = 8, kBullet = 11, kNextBullet = 12, kText = 100 };
    void AddCode(QString piece, Kind kind);
    QString BorderWords() const;

    const TColorResolver* FResolver;
    TFontTable FFontTable;
    TColorTable FColorTable;
    bool FNewLine = true;
    bool FIsPreviouseKW = true;
    QString FText;
    bool FStartTable = false;
    int FTableWidth = 0;
    bool FStartRow = false;
    bool FBold = false;
    bool FItalic = false;
    bool FUnderLine = false;
    int FHAlignment = taLeftJustify;
    int FFontSize = 12;
    TColor FForeColor{0};
    bool FStrikeOut = false;
    bool FStartBullet = false;
    int FBulletChar = 0;
    QString FBulletFont;
    int FTableAlignment = taLeftJustify;
    const TImageSource* FImages = nullptr;
    int FCurrentCol = -1;
    int FTotalCol = 0;
    struct Column {
        TColor color;
        int rightEdge;
    };
    QList<Column> FColColorList;
    TColor FHighLightColor = clNone;
    bool FWithBorders = false;
};

} // namespace editor
