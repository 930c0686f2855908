/*
 * Builds and searches the vocabulary and colours of a syntax styler: element styles, folding
 * regions, comment markers, the Pascal setup and a list of stylers. Setup code calls Add on a
 * collection and fills in the returned item; the comment searches then walk those styles alongside
 * the one marker pair held in plain fields. Element styles are held by pointer and regions by
 * value, which decides how long a returned reference stays valid. Stylers, owners and holders are
 * linked by raw pointers, so each must announce its departure: a styler in its destructor, an
 * owner through OwnerRemoved, a holder through RemoveFreeNotification.
 */
#include "editor/model/styler.h"

#include "platform/rtl/exceptions.h"

#include <algorithm>

namespace editor {

namespace {

// Does not return, so the accessors can index straight after their range check.
[[noreturn]] void listIndexError(int index)
{
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

// Searches longer than this are not considered by the comment-style scans.
constexpr int kFarPosition = 65535;

// A style takes its own colours unless it is black on white.
bool hasOwnColours(const TElementStyle& s)
{
    // Only literal clWhite counts as white here: black text on clNone still makes the style's
    // colours its own, and the comment searches then report its index instead of -1.
    return !(s.BGColor == clWhite) || !(s.Font.Color == clBlack);
}

} // namespace

// ---------------------------------------------------------------- TElementStyle

TElementStyle::TElementStyle(TElementStyles* collection) : FCollection(collection)
{
    // The owner's background is read once, at creation. A later change of owner or of its colour
    // does not reach existing styles, and without an owner the clWhite default stays.
    if (collection && collection->Owner())
        BGColor = collection->Owner()->BkColor();
}

void TElementStyle::Assign(const TElementStyle& source)
{
    if (&source == this)
        return;
    // FCollection and StyleNo are left alone: the target stays in its own collection and keeps its
    // number whatever the source belongs to.
    KeyWords = source.KeyWords;
    Font = source.Font;
    BGColor = source.BGColor;
    StyleType = source.StyleType;
    BracketStart = source.BracketStart;
    BracketEnd = source.BracketEnd;
    Symbols = source.Symbols;
    Info = source.Info;
    CommentLeft = source.CommentLeft;
    CommentRight = source.CommentRight;
}

QString TElementStyle::GetDisplayName() const
{
    return Info.isEmpty() ? QStringLiteral("TElementStyle") : Info;
}

// Finds the position by comparing addresses, so the result follows inserts and deletions. It costs
// a linear scan and is -1 for a style without a collection.
int TElementStyle::Index() const
{
    if (!FCollection)
        return -1;
    const auto& items = FCollection->FItems;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].get() == this)
            return int(i);
    return -1;
}

// ---------------------------------------------------------------- TElementStyles

TElementStyle& TElementStyles::Add()
{
    // The vector stores pointers, so a returned reference survives later Add and Insert calls and
    // ends only when its style is deleted or cleared. Adding does not set FModified, which matters
    // to Loaded.
    FItems.push_back(std::make_unique<TElementStyle>(this));
    return *FItems.back();
}

TElementStyle& TElementStyles::Insert(int index)
{
    // An index equal to Count() is allowed and appends; Items and Delete reject it.
    if (index < 0 || index > Count())
        listIndexError(index);
    auto it = FItems.insert(FItems.begin() + index, std::make_unique<TElementStyle>(this));
    return **it;
}

TElementStyle& TElementStyles::Items(int index) const
{
    if (index < 0 || index >= Count())
        listIndexError(index);
    return *FItems[size_t(index)];
}

void TElementStyles::Delete(int index)
{
    if (index < 0 || index >= Count())
        listIndexError(index);
    FItems.erase(FItems.begin() + index);
    FModified = true;
}

// Marks the collection modified only if there was something to destroy; clearing an empty one
// leaves the flag as it was.
void TElementStyles::Clear()
{
    if (!FItems.empty())
        FModified = true;
    FItems.clear();
}

void TElementStyles::Assign(const TElementStyles& source)
{
    // Without this check Clear would destroy the styles about to be copied.
    if (&source == this)
        return;
    Clear();
    // Add ties each copy to this collection and its owner, then Assign overwrites the background
    // taken from that owner with the source's. The source's owner and modified flag are not taken
    // over.
    for (const auto& s : source.FItems)
        Add().Assign(*s);
}

// Keyword and comment styles play no part. An unset bracket character is the null character, so a
// bracket style with one side unset also makes a null ch a boundary.
bool TElementStyles::IsWordBoundary(QChar ch) const
{
    for (const auto& s : FItems) {
        if (s->StyleType == stSymbol && s->Symbols.contains(ch))
            return true;
        if (s->StyleType == stBracket && (s->BracketEnd == ch || s->BracketStart == ch))
            return true;
    }
    return false;
}

bool TElementStyles::HasStyleOfType(TStyleType type) const
{
    return std::any_of(FItems.begin(), FItems.end(),
                       [type](const auto& s) { return s->StyleType == type; });
}

// ---------------------------------------------------------------- regions, hints

void TRegionDefinition::Assign(const TRegionDefinition& source)
{
    FRegionType = source.FRegionType;
    FRegionEnd = source.FRegionEnd;
    FIdentifier = source.FIdentifier;
    FRegionStart = source.FRegionStart;
}

// Regions are stored by value, so growing the vector can move them. Fill in the returned reference
// before the next Add or Insert and do not keep it.
TRegionDefinition& TRegionDefinitions::Add()
{
    FItems.emplace_back();
    return FItems.back();
}

TRegionDefinition& TRegionDefinitions::Insert(int index)
{
    if (index < 0 || index > Count())
        listIndexError(index);
    return *FItems.emplace(FItems.begin() + index);
}

TRegionDefinition& TRegionDefinitions::Items(int index)
{
    if (index < 0 || index >= Count())
        listIndexError(index);
    return FItems[size_t(index)];
}

const TRegionDefinition& TRegionDefinitions::Items(int index) const
{
    // The cast only reuses the range check; the non-const overload changes nothing itself.
    return const_cast<TRegionDefinitions*>(this)->Items(index);
}

void TRegionDefinitions::Assign(const TRegionDefinitions& source)
{
    if (&source == this)
        return;
    FItems.clear();
    // Copying item by item through TRegionDefinition::Assign, not by vector assignment, leaves
    // ShowComments at false in each copy, even where the source has it true.
    for (const auto& d : source.FItems) {
        TRegionDefinition& n = Add();
        n.Assign(d);
    }
}

void THintParameter::Assign(const THintParameter& source)
{
    TextColor = source.TextColor;
    BkColor = source.BkColor;
    HintCharStart = source.HintCharStart;
    HintCharEnd = source.HintCharEnd;
    HintCharDelimiter = source.HintCharDelimiter;
    HintCharWriteDelimiter = source.HintCharWriteDelimiter;
    HintClassDelimiter = source.HintClassDelimiter;
}

// ---------------------------------------------------------------- TScrCustomMemoStyler

TScrCustomMemoStyler::TScrCustomMemoStyler()
{
    FCommentStyle = {clSilver, clWhite, fsItalic};
    FNumberStyle = {clNavy, clWhite, fsBold};
    FHighlightStyle = {clWhite, clRed, fsBold};
}

TScrCustomMemoStyler::~TScrCustomMemoStyler()
{
    // The list is moved out before anyone is called, so a holder that reacts with
    // RemoveFreeNotification edits the emptied member and not the vector being walked. Derived
    // parts are already destroyed by now, so virtual calls on the styler reach only this base
    // class.
    const std::vector<TStylerHolder*> holders = std::move(FHolders);
    FHolders.clear();
    for (TStylerHolder* h : holders)
        h->StylerDestroyed(this);
}

void TScrCustomMemoStyler::FreeNotification(TStylerHolder* holder)
{
    // Null is ignored and a repeated holder is kept once, so one RemoveFreeNotification is enough
    // to undo several registrations.
    if (holder && std::find(FHolders.begin(), FHolders.end(), holder) == FHolders.end())
        FHolders.push_back(holder);
}

void TScrCustomMemoStyler::RemoveFreeNotification(TStylerHolder* holder)
{
    FHolders.erase(std::remove(FHolders.begin(), FHolders.end(), holder), FHolders.end());
}

void TScrCustomMemoStyler::SetCharStyle(int index, const TCharStyle& value)
{
    switch (index) {
    case 1: FCommentStyle.Assign(value); break;
    case 2: FNumberStyle.Assign(value); break;
    case 3: FHighlightStyle.Assign(value); break;
    default: break;
    }
}

void TScrCustomMemoStyler::Loaded()
{
    // Add alone does not set the flag. Styles that were merely added are dropped here unless Init,
    // Delete or a Clear of a non-empty collection ran before.
    if (!FAllStyles.Modified())
        FAllStyles.Clear();
}

void TScrCustomMemoStyler::OwnerRemoved(const TStylerOwner* owner)
{
    // Detaches only if this owner is still the attached one, so a late call from a former owner
    // cannot cut off its successor.
    if (owner && FAllStyles.Owner() == owner)
        FAllStyles.SetOwner(nullptr);
}

// Takes the earliest of MultiCommentLeft and the comment styles' left markers. With the Pascal
// setup, "a (* b { c" has the brace at 8 and "(*" at 3, so the result is 3 with length 2 and kind
// 4, the index of that style. Length and kind can be filled in even when 0 is returned, so callers
// must test the position first.
int TScrCustomMemoStyler::FindMultiCommentStart(const QString& text, int& length, int& colorIndex,
                                                int& kind) const
{
    length = 0;
    colorIndex = -1;
    kind = -1;
    int position = 0;
    if (!MultiCommentLeft.isEmpty()) {
        position = int(text.indexOf(MultiCommentLeft)) + 1;
        length = int(MultiCommentLeft.size());
        kind = kStylerCommentKind;
    }
    if (!HasCommentStyles())
        return position;
    // Zero means not found and would beat every real position, so an absent main marker is
    // replaced by the far bound.
    int best = position > 0 ? position : kFarPosition;
    for (int i = 0; i < FAllStyles.Count(); ++i) {
        const TElementStyle& s = FAllStyles.Items(i);
        if (s.StyleType != stComment || s.CommentLeft.isEmpty())
            continue;
        const int p = int(text.indexOf(s.CommentLeft)) + 1;
        // The strict comparison settles ties: the main marker wins over a style at the same
        // position, and a lower style index wins over a higher one.
        if (p > 0 && p < best) {
            kind = i;
            if (hasOwnColours(s))
                colorIndex = i;
            length = int(s.CommentLeft.size());
            position = p;
            best = p;
        }
    }
    return position;
}

int TScrCustomMemoStyler::FindMultiCommentEnd(const QString& text, int& length, int& colorIndex,
                                              int& kind) const
{
    length = 0;
    colorIndex = -1;
    kind = -1;
    int position = 0;
    if (!MultiCommentRight.isEmpty()) {
        // A main marker that is found ends the search, even if a style's end marker comes earlier:
        // in "x *) y }" the Pascal setup gives 8, not 3. The styles are tried only when it is
        // absent, and the earliest of them wins.
        const int p = int(text.indexOf(MultiCommentRight)) + 1;
        if (p > 0) {
            length = int(MultiCommentRight.size());
            kind = kStylerCommentKind;
            return p;
        }
    }
    int best = kFarPosition;
    for (int i = 0; i < FAllStyles.Count(); ++i) {
        const TElementStyle& s = FAllStyles.Items(i);
        if (s.StyleType != stComment || s.CommentRight.isEmpty())
            continue;
        const int p = int(text.indexOf(s.CommentRight)) + 1;
        if (p > 0 && p < best) {
            kind = i;
            if (hasOwnColours(s))
                colorIndex = i;
            length = int(s.CommentRight.size());
            position = p;
            best = p;
        }
    }
    return position;
}

// Both halves must come from the same place. A left marker in the plain fields and a right one in
// a style do not make a pair.
bool TScrCustomMemoStyler::HasMultiComment() const
{
    if (!MultiCommentLeft.isEmpty() && !MultiCommentRight.isEmpty())
        return true;
    for (int i = 0; i < FAllStyles.Count(); ++i) {
        const TElementStyle& s = FAllStyles.Items(i);
        if (s.StyleType == stComment && !s.CommentLeft.isEmpty() && !s.CommentRight.isEmpty())
            return true;
    }
    return false;
}

int TScrCustomMemoStyler::FindLineComment(const QString& text, int& length, int& colorIndex,
                                          int& kind) const
{
    colorIndex = -1;
    kind = -1;
    length = int(LineComment.size());
    if (LineComment.isEmpty())
        return -1;
    // indexOf gives -1 for an absent marker, so adding one yields 0 for that case and a 1-based
    // position otherwise. Length holds the marker's size in both cases.
    return int(text.indexOf(LineComment)) + 1;
}

// ---------------------------------------------------------------- Pascal

TScrPascalMemoStyler::TScrPascalMemoStyler()
{
    Description = QStringLiteral("Pascal");
    StylerName = QStringLiteral("Pascal");
    Filter = QStringLiteral("Pascal Files (*.pas,*.dpr,*.dpk,*.inc)|*.pas;*.dpr;*.dpk;*.inc");
    DefaultExtension = QStringLiteral(".pas");
    Extensions = QStringLiteral("pas;dpr;dpk;inc");
    AutoBlockEnd = true;
    LineDelimiter = QStringLiteral(";");
    LineComment = QStringLiteral("//");
    MultiCommentLeft = QStringLiteral("{");
    MultiCommentRight = QStringLiteral("}");
    // These replace the white backgrounds set by the base constructor with clNone, so numbers and
    // comments take the editor's background.
    SetCharStyle(1, {clNavy, clNone, fsItalic});
    SetCharStyle(2, {clFuchsia, clNone, fsBold});
    BlockStart = QStringLiteral("begin,try,case,class,record,interface,implementation");
    BlockEnd = QStringLiteral("end");
    HexIdentifier = QStringLiteral("$");

    // Creates a style with a clNone background and returns it, so each call adds the fields its
    // type needs. The order of calls fixes the style indices, from 0 for the keywords to 4 for the
    // comment style.
    auto addStyle = [this](const char* info, TStyleType type, TColor color,
                           TFontStyles style) -> TElementStyle& {
        TElementStyle& s = AllStyles().Add();
        s.Info = QLatin1String(info);
        s.StyleType = type;
        s.Font.Color = color;
        s.Font.Style = style;
        s.BGColor = clNone;
        return s;
    };
    addStyle("Pascal Standard Default", stKeyword, clGreen, fsBold).KeyWords =
        QStringLiteral(
            "UNIT INTERFACE IMPLEMENTATION USES CONST PROGRAM PRIVATE PUBLIC PUBLISHED PROTECTED "
            "PROPERTY FUNCTION FINALISE INITIALISE VAR BEGIN WITH END FOR TO DO NOT IF THEN ELSE "
            "TYPE WHILE REPEAT UNTIL BREAK CONTINUE VIRTUAL OVERRIDE DEFAULT CLASS STORED INHERITED "
            "PROCEDURE CONSTRUCTOR DESTRUCTOR FINALLY RAISE STRING TRY EXCEPT STDCALL CDECL PASCAL "
            "NIL CASE REINTRODUCE PACKED RECORD MESSAGE IN IS SHL SHR MOD DIV XOR OR AND OF SET "
            "DOWNTO EXPORTS LIBRARY AS ASM DYNAMIC OBJECT THREADVAR FILE ABSTRACT OVERLOAD "
            "ASSEMBLER ABSOLUTE AUTOMATED EXTERNAL REGISTER DISPINTERFACE RESOURCESTRING NEAR FAR "
            "LABEL OUT SAFECALL DISPID ARRAY INLINE FORWARD PLATFORM DEPRECATED")
            .split(u' ');
    TElementStyle& quote = addStyle("Simple Quote", stBracket, clBlue, 0);
    quote.BracketStart = quote.BracketEnd = u'\'';
    TElementStyle& dquote = addStyle("Double Quote", stBracket, clBlue, 0);
    dquote.BracketStart = dquote.BracketEnd = u'"';
    // The quote characters are not listed, but IsWordBoundary still accepts them through the two
    // bracket styles.
    addStyle("Symbols Delimiters", stSymbol, clRed, 0).Symbols =
        QStringLiteral(" ,;:.(){}[]=+-*/^%<>#\r\n");
    // The plain marker fields hold one pair, taken by the braces, so the second Pascal comment
    // form is a style of its own.
    TElementStyle& comment = addStyle("Multi line comment", stComment, clGray, fsItalic);
    comment.CommentLeft = QStringLiteral("(*");
    comment.CommentRight = QStringLiteral("*)");

    HintParameter().Parameters = {
        QStringLiteral("ShowMessage(const Msg: string);"),
        QStringLiteral("MessageDlg(const Msg: string; DlgType: TMsgDlgType; Buttons: "
                       "TMsgDlgButtons; HelpCtx: Longint): Integer);")};
    AutoCompletion() = {QStringLiteral("ShowMessage"), QStringLiteral("MessageDlg")};

    struct Region {
        const char* identifier;
        const char* start;
        const char* end;
        TRegionType type;
    };
    // "procedure" appears twice because a declaration can end in a body or in "forward"; the
    // second entry has no start word. Open and file regions have no end word.
    static const Region regions[] = {
        {"procedure", "begin", "end", rtClosed},
        {"procedure", "", "forward", rtClosed},
        {"constructor", "begin", "end", rtClosed},
        {"destructor", "begin", "end", rtClosed},
        {"interface", "interface", "", rtOpen},
        {"unit", "unit", "", rtFile},
        {"implementation", "implementation", "", rtOpen},
        {"case", "case", "end", rtIgnore},
        {"try", "try", "end", rtIgnore},
        {"function", "begin", "end", rtClosed},
        {"{$region", "{$region", "{$endregion", rtClosed},
    };
    for (const Region& r : regions) {
        TRegionDefinition& d = RegionDefinitions().Add();
        d.SetIdentifier(QLatin1String(r.identifier));
        d.SetRegionStart(QLatin1String(r.start));
        d.SetRegionEnd(QLatin1String(r.end));
        d.SetRegionType(r.type);
    }
}

// ---------------------------------------------------------------- styler list

void TVuvStylerList::Notification(TScrCustomMemoStyler* styler, TOperation operation)
{
    // The virtual check answers correctly only while the styler is whole. During the base
    // destructor it returns false, so opRemove has to come before destruction. The list stores
    // bare pointers and owns nothing.
    if (!styler || !styler->DerivesDirectlyFromCustomStyler())
        return;
    auto it = std::find(FStylerList.begin(), FStylerList.end(), styler);
    if (operation == opInsert) {
        if (it == FStylerList.end())
            FStylerList.push_back(styler);
    } else if (it != FStylerList.end()) {
        FStylerList.erase(it);
    }
}

} // namespace editor
