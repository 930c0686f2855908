// The scripts' string list: its text forms, name=value lines and sorted
// mode behave as Delphi's TStringList (expected values checked against
// Free Pascal where it agrees with Delphi).
#include "libraries/string_list.h"

#include "common/qstring_print.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

// Parses with a fresh list, so no delimiter or item from an earlier case can affect the result.
// The argument is a C string and stops at its first NUL, which is why the NUL case below builds
// its QString directly.
QStringList itemsOf(const char* commaText)
{
    TStringList list;
    list.SetCommaText(QString::fromUtf8(commaText));
    return list.Items();
}

// Adds the items one by one to a new, unsorted list, so order, empty strings and duplicates stay
// as given.
TStringList listOf(const QStringList& items)
{
    TStringList list;
    for (const QString& s : items)
        list.Add(s);
    return list;
}

// Gives the message of an EStringListError and an empty string when the action succeeds, so a
// non-empty expectation also proves that the action threw. Other exception types pass through and
// fail the test.
QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EStringListError& e) {
        return e.message();
    }
    return QString();
}

TEST(StringList, CommaTextIsSplitAtCommasAndBlanksOutsideQuotes)
{
    // Quotes count only where an item begins: f""g keeps both of them, while "h""i" becomes h"i.
    // Blanks separate like commas, but blanks beside a comma add no item. After j, each of the
    // three commas opens one more empty item.
    const struct {
        const char* text;
        QStringList items;
    } cases[] = {
        {" a, b c ,\"d,e\",f\"\"g,\"h\"\"i\" j,,  ,",
         {"a", "b", "c", "d,e", "f\"\"g", "h\"i", "j", "", "", ""}},
        {"", {}},
        {",", {"", ""}},
        {"a,", {"a", ""}},
        {"\"ab\"cd,e", {"ab", "cd", "e"}},
        // An unclosed quote runs to the end.
        {"\"abc", {"abc"}},
        {"\"a\"\"b", {"a\"b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(itemsOf(c.text), c.items) << c.text;
    // The text ends at a NUL character.
    TStringList list;
    list.SetCommaText(QStringLiteral("a,b") + QChar(0) + QStringLiteral(",c"));
    EXPECT_EQ(list.Items(), QStringList({"a", "b"}));
}

TEST(StringList, CommaTextQuotesItemsWithBlanksQuotesOrCommas)
{
    // An empty list and a list holding one empty string must give different texts, so the single
    // empty item is written as two quotes. Among other items an empty one needs no quotes, as the
    // commas already mark it.
    EXPECT_EQ(listOf({}).CommaText(), QString());
    EXPECT_EQ(listOf({""}).CommaText(), QStringLiteral("\"\""));
    EXPECT_EQ(listOf({"a b", "", "x\"y", "p,q", "\ttab", "plain"}).CommaText(),
              QStringLiteral("\"a b\",,\"x\"\"y\",\"p,q\",\"\ttab\",plain"));
    // Round trip.
    const QStringList items = {"a b", "", "x\"y", "p,q", "z"};
    EXPECT_EQ(itemsOf(listOf(items).CommaText().toUtf8().constData()), items);
}

TEST(StringList, DelimitedTextUsesTheDelimiter)
{
    TStringList list;
    list.SetDelimiter(u';');
    // A blank still separates when the delimiter is a semicolon, so "b c" gives two items, and the
    // final semicolon adds an empty one.
    list.SetDelimitedText(QStringLiteral("a;b c;\"x;y\";"));
    EXPECT_EQ(list.Items(), QStringList({"a", "b", "c", "x;y", ""}));
    EXPECT_EQ(list.DelimitedText(), QStringLiteral("a;b;c;\"x;y\";"));
    // CommaText keeps to commas and leaves the delimiter as it was.
    EXPECT_EQ(list.CommaText(), QStringLiteral("a,b,c,x;y,"));
    list.SetCommaText(QStringLiteral("p;q,r"));
    EXPECT_EQ(list.Items(), QStringList({"p;q", "r"}));
    EXPECT_EQ(list.Delimiter(), QChar(u';'));
}

TEST(StringList, TextHasOneLinePerItem)
{
    const struct {
        const char* text;
        QStringList items;
    } cases[] = {
        {"l1\r\nl2\nl3\rl4\r\n", {"l1", "l2", "l3", "l4"}},
        {"", {}},
        {"\r\n", {""}},
        {"a\r\n\r\nb", {"a", "", "b"}},
    };
    // One list serves all the cases, so SetText must replace what the previous case left: the
    // empty text follows a case with four items and has to end with none.
    TStringList list;
    for (const auto& c : cases) {
        list.SetText(QString::fromUtf8(c.text));
        EXPECT_EQ(list.Items(), c.items) << c.text;
    }
    EXPECT_EQ(listOf({"x", "y"}).Text(), QStringLiteral("x\r\ny\r\n"));
    EXPECT_EQ(listOf({}).Text(), QString());
}

TEST(StringList, NamesAndValues)
{
    // Only the first "=" splits a line, so "k=v=w" has the value "v=w". Both "noeq" and "=x"
    // report an empty name, yet looking up the empty name skips "noeq" and finds "x".
    TStringList list = listOf({"Name=Value", "noeq", "k=v=w", "=x"});
    EXPECT_EQ(list.Names(0), QStringLiteral("Name"));
    EXPECT_EQ(list.Names(1), QString());
    EXPECT_EQ(list.Names(2), QStringLiteral("k"));
    EXPECT_EQ(list.Names(3), QString());
    EXPECT_EQ(list.Values(QStringLiteral("NAME")), QStringLiteral("Value"));
    EXPECT_EQ(list.Values(QStringLiteral("k")), QStringLiteral("v=w"));
    EXPECT_EQ(list.Values(QString()), QStringLiteral("x"));
    EXPECT_EQ(list.Values(QStringLiteral("noeq")), QString());
    // An unknown name is appended. A known one is found ignoring case, and its line is rewritten
    // with the caller's spelling, so "Name=Value" becomes "name=V2". An empty value removes the
    // line, or does nothing if there is none.
    list.SetValues(QStringLiteral("new"), QStringLiteral("1"));
    list.SetValues(QStringLiteral("name"), QStringLiteral("V2"));
    list.SetValues(QStringLiteral("k"), QString());
    list.SetValues(QStringLiteral("absent"), QString());
    EXPECT_EQ(list.Items(), QStringList({"name=V2", "noeq", "=x", "new=1"}));
    EXPECT_EQ(errorOf([&] { list.Names(4); }), QStringLiteral("List index out of bounds (4)"));
}

TEST(StringList, IndexOperationsAndTheirErrors)
{
    TStringList list;
    // Insert accepts an index equal to the count, which appends. The steps give q, then q r, then
    // p q r, then p q r s; after Put and Delete(1) the list is p r S.
    list.Insert(0, QStringLiteral("q"));
    list.Insert(1, QStringLiteral("r"));
    list.Insert(0, QStringLiteral("p"));
    EXPECT_EQ(list.Add(QStringLiteral("s")), 3);
    list.Put(3, QStringLiteral("S"));
    list.Delete(1);
    EXPECT_EQ(list.Items(), QStringList({"p", "r", "S"}));
    EXPECT_EQ(list.IndexOf(QStringLiteral("s")), 2);
    EXPECT_EQ(list.IndexOf(QStringLiteral("x")), -1);
    // The list has three items here. Insert may use index 3, so 4 is the first it refuses, while
    // Put already fails at 3. The count checked afterwards shows that no refused call changed the
    // list.
    const struct {
        const char* what;
        std::function<void()> action;
        const char* message;
    } errors[] = {
        {"Insert past the end", [&] { list.Insert(4, QStringLiteral("x")); }, "List index out of bounds (4)"},
        {"Get", [&] { list.Get(-1); }, "List index out of bounds (-1)"},
        {"Put", [&] { list.Put(3, QString()); }, "List index out of bounds (3)"},
        {"Delete", [&] { list.Delete(99); }, "List index out of bounds (99)"},
    };
    for (const auto& e : errors)
        EXPECT_EQ(errorOf(e.action), QString::fromUtf8(e.message)) << e.what;
    EXPECT_EQ(list.Count(), 3);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(StringList, SortedListsKeepOrderAndApplyDuplicates)
{
    TStringList list = listOf({"m", "b", "C", "a"});
    list.SetSorted(true);
    EXPECT_EQ(list.Items(), QStringList({"a", "b", "C", "m"}));
    // Default: a duplicate (ignoring case) is ignored, with its index.
    EXPECT_EQ(list.Duplicates(), dupIgnore);
    // Add returns the index of the existing "C" and leaves the list as it is; "d" then goes
    // between "C" and "m", at 3.
    EXPECT_EQ(list.Add(QStringLiteral("c")), 2);
    EXPECT_EQ(list.Add(QStringLiteral("d")), 3);
    EXPECT_EQ(list.IndexOf(QStringLiteral("M")), 4);
    EXPECT_EQ(list.IndexOf(QStringLiteral("e")), -1);
    list.SetDuplicates(dupAccept);
    // An accepted duplicate is placed before its equal: "B" takes index 1 and pushes "b" to 2.
    EXPECT_EQ(list.Add(QStringLiteral("B")), 1);
    EXPECT_EQ(list.Count(), 6);
    list.SetDuplicates(dupError);
    EXPECT_EQ(errorOf([&] { list.Add(QStringLiteral("A")); }), QStringLiteral("String list does not allow duplicates"));
    const QString sortedError = QStringLiteral("Operation not allowed on sorted list");
    EXPECT_EQ(errorOf([&] { list.Insert(0, QStringLiteral("z")); }), sortedError);
    EXPECT_EQ(errorOf([&] { list.Put(0, QStringLiteral("z")); }), sortedError);
    // A new name=value line goes to its place; replacing a line is refused.
    list.SetValues(QStringLiteral("k"), QStringLiteral("1"));
    EXPECT_EQ(list.IndexOf(QStringLiteral("k=1")), 5);
    EXPECT_EQ(errorOf([&] { list.SetValues(QStringLiteral("k"), QStringLiteral("2")); }), sortedError);
    EXPECT_EQ(list.Items(), QStringList({"a", "B", "b", "C", "d", "k=1", "m"}));
    // Unsorted again: additions go to the end, duplicates or not.
    list.SetSorted(false);
    // The list holds seven items, so the new one gets index 7 although "a" is already at 0.
    EXPECT_EQ(list.Add(QStringLiteral("a")), 7);
}

TEST(StringList, SortOrdersIgnoringCase)
{
    QStringList items;
    // The multipliers scatter the letters and numbers, so the input is far from sorted. The pair
    // would repeat only after 26 * 101 = 2626 steps, so the 500 generated items all differ.
    for (int i = 0; i < 500; ++i)
        items << QStringLiteral("%1item%2").arg(QChar(u'a' + (i * 7) % 26)).arg((i * 37) % 101);
    items << QStringLiteral("Zzz") << QStringLiteral("aaa") << QStringLiteral("Beta");
    TStringList list = listOf(items);
    list.Sort();
    ASSERT_EQ(list.Count(), items.size());
    for (int i = 1; i < list.Count(); ++i)
        EXPECT_LE(QString::compare(list.Get(i - 1), list.Get(i), Qt::CaseInsensitive), 0) << i;
    // A case-sensitive order would put "Beta" first and "Zzz" ahead of every lower-case item;
    // ignoring case, "aaa" and "Zzz" are the two ends.
    EXPECT_EQ(list.Get(0), QStringLiteral("aaa"));
    EXPECT_EQ(list.Get(list.Count() - 1), QStringLiteral("Zzz"));
}

} // namespace
