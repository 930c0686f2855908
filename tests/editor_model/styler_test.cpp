/*
 * Checks how a styler finds comments in a line, which defaults the Pascal styler starts with, and
 * how colours turn into text and back. The searches return a 1-based position and fill in a
 * length, a style index and a kind through references, so each test reads them right after the
 * call. Comments can come from two places, the styler's own delimiter pair and the entries of
 * AllStyles(), and many cases pin down which of the two wins. The last test goes through a memo,
 * because there the styler's work shows only in the segments of a line.
 */
#include "editor/model/styler.h"
#include "editor/model/memo.h"

#include "common/qstring_print.h"
#include "platform/rtl/exceptions.h"

#include <gtest/gtest.h>

using namespace editor;

namespace {

// A styler with MultiCommentLeft/Right and one "(*" "*)" comment style.
struct BraceAndParenStyler : TScrCustomMemoStyler {
    // The colours are parameters because they decide whether a match on the comment style reports
    // its index. The defaults, gray on clNone, make the index visible; black on white hides it.
    explicit BraceAndParenStyler(TColor font = clGray, TColor bg = clNone)
    {
        // This pair belongs to the styler and to no entry of AllStyles(), so a match on it reports
        // index -1 and kind 255.
        MultiCommentLeft = QStringLiteral("{");
        MultiCommentRight = QStringLiteral("}");
        AllStyles().Add();  // index 0: a keyword style, never a comment
        TElementStyle& c = AllStyles().Add();
        c.StyleType = stComment;
        c.CommentLeft = QStringLiteral("(*");
        c.CommentRight = QStringLiteral("*)");
        c.Font.Color = font;
        c.BGColor = bg;
    }
};

} // namespace

// Positions count from 1, and 0 means nothing was found. In "a{bc(*d" the brace at 2 comes before
// the "(*" at 5 and wins with length 1; in "a(*bc{d" the "(*" at 2 wins with length 2 and its
// style index 1. A caller has to test the position first, since the other results are filled in
// even without a match.
TEST(Styler, CommentStartTakesTheEarliestDelimiter)
{
    BraceAndParenStyler s;
    struct Case { const char* text; int pos, len, index, kind; } cases[] = {
        {"a{bc(*d", 2, 1, -1, 255},
        {"a(*bc{d", 2, 2, 1, 1},
        {"(*", 1, 2, 1, 1},
        {"plain", 0, 1, -1, 255},  // the length and kind of "{" stay set
    };
    for (const Case& c : cases) {
        int len, index, kind;
        EXPECT_EQ(s.FindMultiCommentStart(QLatin1String(c.text), len, index, kind), c.pos) << c.text;
        EXPECT_EQ(len, c.len) << c.text;
        EXPECT_EQ(index, c.index) << c.text;
        EXPECT_EQ(kind, c.kind) << c.text;
    }
}

// Unlike the start search, the end search does not take the earliest delimiter. In "ab*)def}" the
// "*)" stands at 3, yet the result is the "}" at 8.
TEST(Styler, CommentEndPrefersMultiCommentRight)
{
    BraceAndParenStyler s;
    int len, index, kind;
    EXPECT_EQ(s.FindMultiCommentEnd(QStringLiteral("ab*)def}"), len, index, kind), 8);
    EXPECT_EQ(kind, 255);
    EXPECT_EQ(len, 1);
    // Without a "}" in the line the search falls back to the comment styles and finds "*)" at 3.
    EXPECT_EQ(s.FindMultiCommentEnd(QStringLiteral("ab*)"), len, index, kind), 3);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(len, 2);
    // No match gives position 0 and kind -1, where the start search leaves 255 in kind.
    EXPECT_EQ(s.FindMultiCommentEnd(QStringLiteral("none"), len, index, kind), 0);
    EXPECT_EQ(kind, -1);
}

// A black on white comment style is still found at its position and with kind 1, but its index
// comes back as -1. The Pascal styler's own comment style is reported with its real index, 4, the
// last of its five styles.
TEST(Styler, BlackOnWhiteCommentStyleUsesCommentStyleColours)
{
    BraceAndParenStyler plain(clBlack, clWhite);
    int len, index, kind;
    EXPECT_EQ(plain.FindMultiCommentStart(QStringLiteral("(*"), len, index, kind), 1);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(kind, 1);
    TScrPascalMemoStyler pascal;
    EXPECT_EQ(pascal.FindMultiCommentStart(QStringLiteral("x(*"), len, index, kind), 2);
    EXPECT_EQ(index, 4);
}

// Either source is enough on its own: a comment style with both delimiters counts although the
// styler's own pair is empty. A left delimiter without a right one does not count, since such a
// comment could not be closed.
TEST(Styler, HasMultiCommentNeedsACompletePair)
{
    TScrCustomMemoStyler onlyStyle;
    TElementStyle& c = onlyStyle.AllStyles().Add();
    c.StyleType = stComment;
    c.CommentLeft = QStringLiteral("(*");
    c.CommentRight = QStringLiteral("*)");
    EXPECT_TRUE(onlyStyle.HasMultiComment());
    EXPECT_TRUE(onlyStyle.HasCommentStyles());

    TScrCustomMemoStyler onlyLeft;
    onlyLeft.MultiCommentLeft = QStringLiteral("{");
    EXPECT_FALSE(onlyLeft.HasMultiComment());
    EXPECT_FALSE(onlyLeft.HasCommentStyles());
}

TEST(Styler, LineComment)
{
    TScrPascalMemoStyler s;
    int len, index, kind;
    EXPECT_EQ(s.FindLineComment(QStringLiteral("abcd//x"), len, index, kind), 5);
    EXPECT_EQ(len, 2);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(kind, -1);
    // An empty delimiter turns the search off and gives -1. The multi-line searches report a miss
    // as 0, so the two kinds of result need different tests.
    s.LineComment.clear();
    EXPECT_EQ(s.FindLineComment(QStringLiteral("abcd//x"), len, index, kind), -1);
}

// Quotes, brackets, blanks, line ends and "#" end a word. "$" and "_" do not, so they stay part of
// the word they stand in.
TEST(Styler, WordBoundaryOfPascalStyles)
{
    TScrPascalMemoStyler s;
    for (QChar ch : QStringLiteral("('\" ;\r\n#"))
        EXPECT_TRUE(s.AllStyles().IsWordBoundary(ch)) << int(ch.unicode());
    for (QChar ch : QStringLiteral("aZ09_$"))
        EXPECT_FALSE(s.AllStyles().IsWordBoundary(ch)) << int(ch.unicode());
}

TEST(Styler, PascalDefaults)
{
    TScrPascalMemoStyler s;
    EXPECT_EQ(s.Version(), QStringLiteral("3.0"));
    EXPECT_EQ(s.BlockStart, QStringLiteral("begin,try,case,class,record,interface,implementation"));
    EXPECT_EQ(s.EscapeChar, QString(QChar(0x100)));
    EXPECT_EQ(s.NumericChars, QStringLiteral("+-.0123456789"));
    EXPECT_EQ(s.CommentStyle().TextColor, clNavy);
    EXPECT_EQ(s.CommentStyle().BkColor, clNone);
    EXPECT_EQ(s.NumberStyle().TextColor, clFuchsia);
    EXPECT_EQ(s.HighlightStyle().BkColor, clRed);
    EXPECT_EQ(s.HighlightStyle().Style, fsBold);
    // The counts are asserted, not just expected, because the Items() calls below depend on them;
    // an index past the end throws, as the last check of this test shows with Items(5).
    ASSERT_EQ(s.AllStyles().Count(), 5);
    const QStringList& words = s.AllStyles().Items(0).KeyWords;
    ASSERT_EQ(words.size(), 94);
    EXPECT_EQ(words.first(), QStringLiteral("UNIT"));
    EXPECT_EQ(words.last(), QStringLiteral("DEPRECATED"));
    EXPECT_TRUE(words.contains(QStringLiteral("FINALISE")));
    EXPECT_EQ(s.AllStyles().Items(3).Symbols.size(), 23);
    EXPECT_EQ(s.AllStyles().Items(4).GetDisplayName(), QStringLiteral("Multi line comment"));
    ASSERT_EQ(s.RegionDefinitions().Count(), 11);
    EXPECT_EQ(s.RegionDefinitions().Items(1).RegionStart(), QString());
    EXPECT_EQ(s.RegionDefinitions().Items(10).RegionEnd(), QStringLiteral("{$endregion"));
    EXPECT_EQ(s.RegionDefinitions().Items(5).RegionType(), rtFile);
    EXPECT_EQ(s.HintParameter().Parameters.size(), 2);
    EXPECT_EQ(s.HintParameter().BkColor, clInfoBk);
    EXPECT_EQ(s.AutoCompletion(), (QStringList{"ShowMessage", "MessageDlg"}));
    EXPECT_THROW(s.AllStyles().Items(5), EListError);
}

TEST(Styler, LoadedKeepsOnlyMarkedStyles)
{
    // Stored styles replace the constructor's: the clearing marks the
    // collection, so they survive Loaded.
    TScrPascalMemoStyler stored;
    // Clear() has to come before the two Add() calls: it both drops the constructor's styles and
    // sets the mark that Loaded() looks for.
    stored.AllStyles().Clear();
    stored.AllStyles().Add();
    stored.AllStyles().Add();
    stored.Loaded();
    EXPECT_EQ(stored.AllStyles().Count(), 2);

    // Nothing stored: the constructor's styles are unmarked and go.
    TScrPascalMemoStyler empty;
    empty.Loaded();
    EXPECT_EQ(empty.AllStyles().Count(), 0);
}

// A new style takes its background at the moment it is added: white without an owner, the owner's
// BkColor() while one is set, and white again once OwnerRemoved() has detached it.
TEST(Styler, NewStylesTakeTheAttachedEditorsBackground)
{
    struct Owner : TStylerOwner {
        TColor BkColor() const override { return clYellow; }
    } owner;
    TScrCustomMemoStyler s;
    EXPECT_EQ(s.AllStyles().Add().BGColor, clWhite);
    s.AllStyles().SetOwner(&owner);
    EXPECT_EQ(s.AllStyles().Add().BGColor, clYellow);
    s.OwnerRemoved(&owner);
    EXPECT_EQ(s.AllStyles().Add().BGColor, clWhite);
}

// Both stylers are announced but the list holds one. Removing the Pascal styler empties it, which
// shows that the plain TScrCustomMemoStyler was the one left out.
TEST(Styler, StylerListKeepsDirectDescendantsOnly)
{
    TVuvStylerList list;
    TScrPascalMemoStyler pascal;
    TScrCustomMemoStyler custom;
    list.Notification(&pascal, TVuvStylerList::opInsert);
    list.Notification(&custom, TVuvStylerList::opInsert);
    EXPECT_EQ(list.StylerList().size(), 1u);
    list.Notification(&pascal, TVuvStylerList::opRemove);
    EXPECT_TRUE(list.StylerList().empty());
}

TEST(Colors, NamesAndNumbers)
{
    // The third column is the text after a round trip, which may differ from the input: names are
    // read in any case and come back in their declared spelling, and a number that has a name
    // comes back as that name. 255 is 0x0000FF, and red is the low byte of a TColor, so it returns
    // as clRed.
    struct Case { const char* text; TColor color; const char* back; } cases[] = {
        {"clWindow", clWindow, "clWindow"},
        {"clwindowtext", clWindowText, "clWindowText"},
        {"clNone", clNone, "clNone"},
        {"$00123456", TColor(0x123456), "$00123456"},
        {"255", clRed, "clRed"},
        {"$FFFFFFFF", TColor(-1), "$FFFFFFFF"},
    };
    for (const Case& c : cases) {
        TColor got;
        ASSERT_TRUE(TryStringToColor(QLatin1String(c.text), got)) << c.text;
        EXPECT_EQ(got, c.color) << c.text;
        EXPECT_EQ(ColorToString(got), QLatin1String(c.back)) << c.text;
    }
    TColor got;
    for (const char* bad : {"", "clNothing", "$", "12x", "$GG"})
        EXPECT_FALSE(TryStringToColor(QLatin1String(bad), got)) << bad;
    // TryStringToColor() reports bad text by returning false, StringToColor() by throwing.
    EXPECT_THROW(StringToColor(QStringLiteral("red")), EConvertError);
}

// CaseSensitive colours the text anew as soon as it is written, and so
// does Assign, which copies it: with it on, "begin" is no keyword of the
// Pascal styler, whose keywords are written in capitals.
TEST(Styler, WritingCaseSensitiveColoursTheTextAnewAtOnce)
{
    // Declared before the memos so that it is destroyed after them; m keeps a pointer to it.
    TScrPascalMemoStyler styler;
    // Tells whether "begin" is drawn bold, as keywords are. It also returns false when no segment
    // holds exactly "begin", so the first use below asserts true to prove that the segment is
    // there.
    auto keyword = [](TScrCustomMemo& m) {
        for (const TTextSegment& seg : m.LineTextSegments(0))
            if (seg.Text == QLatin1String("begin"))
                return (seg.Style & fsBold) != 0;
        return false;
    };
    TScrCustomMemo m;
    m.SetSyntaxStyles(&styler);
    m.SetText("begin x end");
    ASSERT_TRUE(keyword(m));
    m.SetCaseSensitive(true);
    EXPECT_FALSE(keyword(m));
    m.SetCaseSensitive(false);
    EXPECT_TRUE(keyword(m));

    TScrCustomMemo source;
    source.SetText("begin y end");
    source.SetCaseSensitive(true);
    m.Assign(source);
    EXPECT_TRUE(m.CaseSensitive());
    // Source has no styler set, and Assign() leaves the one of m in place. Without this check, a
    // lost styler would also make the next line pass.
    ASSERT_EQ(m.SyntaxStyles(), &styler);
    EXPECT_FALSE(keyword(m));
}
