#pragma once
// Syntax stylers: the lexical vocabulary and colours of one language
// (keywords, strings, symbols, comments, numbers, block words, folding
// regions, completion words and parameter hints). The scanner, the line
// renderer, folding, block brackets and completion read the styler in force.
// Positions returned by the searches are 1-based; 0 means not found.
#include "editor/model/colors.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace editor {

enum TStyleType : quint8 { stKeyword, stBracket, stSymbol, stComment };
enum TKeywordStyle : quint8 { ksUserCase, ksListCase, ksUppercase, ksLowercase };
enum TRegionType : quint8 { rtOpen, rtClosed, rtFile, rtIgnore };

// Kind of a comment found through MultiCommentLeft/MultiCommentRight (the
// other kinds are AllStyles indices, -1 for none).
constexpr int kStylerCommentKind = 255;

struct TCharStyle {
    TColor TextColor = clBlack;
    TColor BkColor = clWhite;  // clNone: the editor's background
    TFontStyles Style = 0;
    void Assign(const TCharStyle& source) { *this = source; }
};

// What an editor that takes a styler offers its element styles: its
// background, which new element styles take as BGColor.
class TStylerOwner {
public:
    virtual ~TStylerOwner() = default;
    virtual TColor BkColor() const = 0;
};

class TScrCustomMemoStyler;

// What holds a styler (an editor, a memo source) and forgets it when the
// styler is destroyed.
class TStylerHolder {
public:
    virtual void StylerDestroyed(TScrCustomMemoStyler* styler) = 0;

protected:
    ~TStylerHolder() = default;
};

class TElementStyles;

class TElementStyle {
public:
    explicit TElementStyle(TElementStyles* collection);
    TElementStyle(const TElementStyle&) = delete;
    TElementStyle& operator=(const TElementStyle&) = delete;

    // Copies KeyWords, Font, BGColor, StyleType, BracketStart, BracketEnd,
    // Symbols, Info, CommentLeft and CommentRight.
    void Assign(const TElementStyle& source);
    // Info, or the collection item's default name when Info is empty.
    QString GetDisplayName() const;
    int Index() const;
    TElementStyles* Collection() const { return FCollection; }

    QStringList KeyWords;
    TFontSpec Font;            // "Courier New", 8, no style, clBlack
    TColor BGColor = clWhite;  // the attached editor's BkColor at creation
    QString Info;
    TStyleType StyleType = stKeyword;
    int StyleNo = -1;
    QChar BracketStart;        // #0 when unset
    QChar BracketEnd;          // #0: to the next word delimiter; blank: to the line end
    QString Symbols;
    QString CommentLeft;
    QString CommentRight;

private:
    TElementStyles* FCollection;
};

class TElementStyles {
public:
    TElementStyles() = default;
    TElementStyles(const TElementStyles&) = delete;
    TElementStyles& operator=(const TElementStyles&) = delete;

    TElementStyle& Add();
    TElementStyle& Insert(int index);
    // Raises EListError for an index outside the collection.
    TElementStyle& Items(int index) const;
    void SetItem(int index, const TElementStyle& value) { Items(index).Assign(value); }
    int Count() const { return int(FItems.size()); }
    // Destroying a style marks the collection modified.
    void Delete(int index);
    void Clear();
    // Replaces the contents by copies of source's styles.
    void Assign(const TElementStyles& source);
    void Init() { FModified = true; }
    bool Modified() const { return FModified; }
    // The character is a symbol of a stSymbol style or a bracket character
    // of a stBracket style.
    bool IsWordBoundary(QChar ch) const;
    bool HasStyleOfType(TStyleType type) const;

    const TStylerOwner* Owner() const { return FOwner; }
    void SetOwner(const TStylerOwner* owner) { FOwner = owner; }

private:
    friend class TElementStyle;
    std::vector<std::unique_ptr<TElementStyle>> FItems;
    const TStylerOwner* FOwner = nullptr;
    bool FModified = false;
};

class TRegionDefinition {
public:
    TRegionType RegionType() const { return FRegionType; }
    void SetRegionType(TRegionType v) { FRegionType = v; }
    const QString& RegionEnd() const { return FRegionEnd; }
    void SetRegionEnd(const QString& v) { FRegionEnd = v.trimmed(); }
    const QString& Identifier() const { return FIdentifier; }
    void SetIdentifier(const QString& v) { FIdentifier = v.trimmed(); }
    const QString& RegionStart() const { return FRegionStart; }
    void SetRegionStart(const QString& v) { FRegionStart = v.trimmed(); }
    bool ShowComments() const { return FShowComments; }
    void SetShowComments(bool v) { FShowComments = v; }
    // Copies everything but ShowComments.
    void Assign(const TRegionDefinition& source);

private:
    TRegionType FRegionType = rtClosed;
    QString FRegionEnd;
    QString FIdentifier;
    QString FRegionStart;
    bool FShowComments = false;
};

class TRegionDefinitions {
public:
    TRegionDefinition& Add();
    TRegionDefinition& Insert(int index);
    // Raises EListError for an index outside the collection.
    TRegionDefinition& Items(int index);
    const TRegionDefinition& Items(int index) const;
    int Count() const { return int(FItems.size()); }
    void Clear() { FItems.clear(); }
    void Assign(const TRegionDefinitions& source);

private:
    std::vector<TRegionDefinition> FItems;
};

struct THintParameter {
    TColor TextColor = clBlack;
    TColor BkColor = clInfoBk;
    QChar HintCharStart = u'(';
    QChar HintCharEnd = u')';
    QChar HintCharDelimiter = u';';
    QStringList Parameters;
    QChar HintCharWriteDelimiter = u',';
    QChar HintClassDelimiter = u'.';
    // Copies the colours and the characters, not Parameters.
    void Assign(const THintParameter& source);
};

// Where a styler with CustomDraw draws a keyword itself: the row of the
// line being painted, x in pixels from the row's left edge.
class TStylerCanvas {
public:
    virtual ~TStylerCanvas() = default;
    // Draws text at x on the row's baseline; returns its width in pixels.
    virtual int TextOut(int x, const QString& text, TColor color, TFontStyles style) = 0;
    virtual int TextWidth(const QString& text, TFontStyles style) const = 0;
};

class TScrCustomMemoStyler {
public:
    TScrCustomMemoStyler();
    virtual ~TScrCustomMemoStyler();
    TScrCustomMemoStyler(const TScrCustomMemoStyler&) = delete;
    TScrCustomMemoStyler& operator=(const TScrCustomMemoStyler&) = delete;

    // Index 1 CommentStyle, 2 NumberStyle, 3 HighlightStyle: copies value.
    virtual void SetCharStyle(int index, const TCharStyle& value);
    virtual QString GetCustomText() { return QString(); }
    virtual QString FormatText(const QString& text) { return text; }
    virtual bool CanFormat() { return false; }
    // With CustomDraw the painter leaves every keyword to this: it draws the
    // keyword at x (and may move x). Empty here, so a styler that sets
    // CustomDraw overrides it.
    virtual void DrawKeyword(TStylerCanvas& canvas, const QString& keyword, int& x) {}
    // True for classes that derive directly from the custom styler (the
    // ones a styler list keeps).
    virtual bool DerivesDirectlyFromCustomStyler() const { return false; }

    // After loading from stored settings: an unmarked AllStyles is emptied.
    void Loaded();
    // The editor the styles are attached to went away.
    void OwnerRemoved(const TStylerOwner* owner);
    // A holder is told when this styler is destroyed (added once); a holder
    // that lets go of it, or goes itself, takes itself off.
    void FreeNotification(TStylerHolder* holder);
    void RemoveFreeNotification(TStylerHolder* holder);

    // Position of the earliest multi-line comment start in text; gives its
    // length, colour index (-1: CommentStyle) and kind (255, an AllStyles
    // index or -1).
    int FindMultiCommentStart(const QString& text, int& length, int& colorIndex, int& kind) const;
    // Position of a multi-line comment end in text (MultiCommentRight first).
    int FindMultiCommentEnd(const QString& text, int& length, int& colorIndex, int& kind) const;
    bool HasMultiComment() const;
    bool HasCommentStyles() const { return FAllStyles.HasStyleOfType(stComment); }
    // Position of LineComment in text, -1 when LineComment is empty; index
    // and kind are always -1.
    int FindLineComment(const QString& text, int& length, int& colorIndex, int& kind) const;

    TElementStyles& AllStyles() { return FAllStyles; }
    const TElementStyles& AllStyles() const { return FAllStyles; }
    void SetAllStyles(const TElementStyles& v) { FAllStyles.Assign(v); }
    const TCharStyle& CommentStyle() const { return FCommentStyle; }
    const TCharStyle& NumberStyle() const { return FNumberStyle; }
    const TCharStyle& HighlightStyle() const { return FHighlightStyle; }
    QStringList& AutoCompletion() { return FlistAuto; }
    const QStringList& AutoCompletion() const { return FlistAuto; }
    void SetAutoCompletion(const QStringList& v) { FlistAuto = v; }
    THintParameter& HintParameter() { return FHintParameter; }
    const THintParameter& HintParameter() const { return FHintParameter; }
    TRegionDefinitions& RegionDefinitions() { return FRegionDefinitions; }
    const TRegionDefinitions& RegionDefinitions() const { return FRegionDefinitions; }
    void SetRegionDefinitions(const TRegionDefinitions& v) { FRegionDefinitions.Assign(v); }

    // Plain settings.
    QString LineComment;        // several markers may be separated by commas
    QString MultiCommentLeft;
    QString MultiCommentRight;
    QString NumericChars = QStringLiteral("+-.0123456789");
    QString HexIdentifier;      // prefix, or several separated by commas
    QString BlockEnd;           // comma list
    QString BlockStart;         // comma list
    QString Literal;            // first character takes the next one with it
    bool CustomDraw = false;
    QString Filter;
    QString DefaultExtension;
    QString Extensions;         // separated by ";"
    QString Description;
    QString StylerName;
    QString KeyWordPrefix;
    QString EscapeChar = QString(QChar(0x100));
    TKeywordStyle KeywordStyle = ksUserCase;
    bool AutoBlockEnd = false;
    QString LineDelimiter;

private:
    TElementStyles FAllStyles;
    TCharStyle FCommentStyle;
    TCharStyle FNumberStyle;
    TCharStyle FHighlightStyle;
    QStringList FlistAuto;
    THintParameter FHintParameter;
    TRegionDefinitions FRegionDefinitions;
    std::vector<TStylerHolder*> FHolders;
};

class TScrPascalMemoStyler : public TScrCustomMemoStyler {
public:
    TScrPascalMemoStyler();
    bool DerivesDirectlyFromCustomStyler() const override { return true; }
    const QString& Version() const { return FVersion; }
    // Importing colours from another environment's settings: there is no
    // such source here, so nothing changes.
    void LoadFromEditorSettings() {}

private:
    QString FVersion = QStringLiteral("3.0");
};

// The stylers an editor knows of.
class TVuvStylerList {
public:
    enum TOperation { opInsert, opRemove };
    void Notification(TScrCustomMemoStyler* styler, TOperation operation);
    const std::vector<TScrCustomMemoStyler*>& StylerList() const { return FStylerList; }

private:
    std::vector<TScrCustomMemoStyler*> FStylerList;
};

} // namespace editor
