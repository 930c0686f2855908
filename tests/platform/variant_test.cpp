// Script values: copy semantics, conversions and Delphi's variant operators.
#include "platform/variant/variant.h"
#include "platform/rtl/exceptions.h"

#include <QRegularExpression>

#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <bit>
#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace {

QString describe(const Variant& v)
{
    return VarTypeAsText(v.vt()) + QLatin1Char(':') + (v.isNull() ? QStringLiteral("Null") : v.toString());
}

TEST(Variant, ScalarsAreSixteenBytesAndCopyWithoutSharing)
{
    static_assert(sizeof(Variant) == 16);
    Variant a(int32_t(5));
    Variant b = a;
    b.setInt32(6);
    EXPECT_EQ(a.rawInt32(), 5);
    EXPECT_EQ(b.rawInt32(), 6);
}

TEST(Variant, StringsAreSharedUntilChanged)
{
    Variant a(QStringLiteral("abc"));
    Variant b = a;
    EXPECT_EQ(a.stringIdentity(), b.stringIdentity());
    EXPECT_FALSE(b.stringIsUnique());
    b.mutableString() += QLatin1Char('d');
    EXPECT_EQ(a.rawString(), QStringLiteral("abc"));
    EXPECT_EQ(b.rawString(), QStringLiteral("abcd"));
    EXPECT_TRUE(a.stringIsUnique());
}

// A text held as its number: it owns no string, its copies are
// independent, its digits are written into a string of its own when it is
// first read as a text, and any change of the text drops the number.
TEST(Variant, TextHeldAsItsNumber)
{
    struct Case {
        double number;
        const char16_t* text;
    };
    for (const Case c : {Case{0, u"0"}, Case{-7, u"-7"}, Case{123456789012345, u"123456789012345"},
                         Case{-999999999999999, u"-999999999999999"}}) {
        Variant v(QStringLiteral("a longer text than any number"));
        const Variant shared = v;
        v.setTextNumber(varOleStr, c.number);
        EXPECT_EQ(v.vt(), varOleStr);
        EXPECT_TRUE(shared.stringIsUnique());   // its holder let go of the string
        EXPECT_EQ(shared.rawString(), QStringLiteral("a longer text than any number"));
        Variant copy = v;
        double d = 1;
        ASSERT_TRUE(copy.knownTextNumber(d));
        EXPECT_EQ(d, c.number);
        EXPECT_TRUE(v.textPending());
        EXPECT_FALSE(v.stringIsUnique());
        EXPECT_EQ(copy.rawString(), QString::fromUtf16(c.text));
        EXPECT_FALSE(copy.textPending());
        EXPECT_TRUE(v.textPending());   // a copy is read on its own
        EXPECT_EQ(v.toString(), QString::fromUtf16(c.text));
        EXPECT_FALSE(v.textPending());
        ASSERT_TRUE(v.knownTextNumber(d));   // still known once written
        EXPECT_EQ(d, c.number);
        Variant other = copy;
        v.mutableString() += QLatin1Char('1');
        EXPECT_FALSE(v.knownTextNumber(d));
        EXPECT_EQ(v.rawString(), QString::fromUtf16(c.text) + QLatin1Char('1'));
        EXPECT_TRUE(copy.knownTextNumber(d));
        copy.mutableString() += QLatin1Char('2');   // shared with other: a copy made
        EXPECT_FALSE(copy.knownTextNumber(d));
        EXPECT_EQ(other.rawString(), QString::fromUtf16(c.text));
        // Changed while still held as the number.
        Variant w;
        w.setTextNumber(varString, c.number);
        w.mutableString().prepend(QLatin1Char('x'));
        EXPECT_EQ(w.rawString(), QLatin1Char('x') + QString::fromUtf16(c.text));
        EXPECT_EQ(w.vt(), varString);
    }
    // Decimals keep the separator they were written with; their number,
    // sign included, reads back with it alone.
    for (const double x : {1.5, -30.25, 0.001, -123456789.125}) {
        Variant v(QStringLiteral("old"));
        v.setTextDecimal(varString, x, u',');
        const Variant copy = v;
        double d = 0;
        EXPECT_FALSE(copy.textHeldAsDecimal(u'.', d));
        ASSERT_TRUE(copy.textHeldAsDecimal(u',', d));
        EXPECT_EQ(d, x);
        EXPECT_FALSE(copy.knownTextNumber(d));
        EXPECT_EQ(copy.rawString(), QString::number(x, 'f', 9).remove(QRegularExpression(QStringLiteral("0+$"))).replace(QLatin1Char('.'), QLatin1Char(',')));
        EXPECT_TRUE(v.textPending());
        EXPECT_FALSE(copy.textPending());
    }
    // Assignments over and from one, and inside an array copied on write.
    Variant t;
    t.setTextNumber(varOleStr, 42);
    Variant s(QStringLiteral("s"));
    s = t;
    EXPECT_EQ(s.rawString(), QStringLiteral("42"));
    t = Variant(QStringLiteral("back"));
    EXPECT_EQ(t.rawString(), QStringLiteral("back"));
    Variant a = Variant::createArray({0, 1}, varOleStr);
    int32_t at = 1;
    a.elementToChange(&at, 1)->setTextNumber(varOleStr, 5);
    Variant b = a;
    EXPECT_EQ(b.element(&at, 1).toString(), QStringLiteral("5"));
    a.elementToChange(&at, 1)->mutableString() += QLatin1Char('!');
    EXPECT_EQ(a.element(&at, 1).toString(), QStringLiteral("5!"));
    EXPECT_EQ(b.element(&at, 1).toString(), QStringLiteral("5"));
    // A string's noted number goes with a change of its text.
    Variant n(QStringLiteral("345"));
    n.noteTextNumber(345, true);
    double d;
    EXPECT_TRUE(n.knownTextNumber(d));
    EXPECT_TRUE(n.exactTextNumber(d));
    n.textRewritten();
    EXPECT_FALSE(n.knownTextNumber(d));
    EXPECT_FALSE(n.exactTextNumber(d));
    // Known exactly as its digits: a text held as a whole number, also once
    // its string is written and in its copies, until the text changes; a
    // text that reads as the number with other units is not.
    Variant h;
    h.setTextNumber(varString, -120);
    EXPECT_TRUE(h.exactTextNumber(d));
    EXPECT_EQ(d, -120);
    EXPECT_EQ(h.rawString(), QStringLiteral("-120"));
    const Variant hc = h;
    EXPECT_TRUE(h.exactTextNumber(d) && hc.exactTextNumber(d));
    EXPECT_EQ(d, -120);
    h.mutableString() += QLatin1Char('0');
    EXPECT_FALSE(h.exactTextNumber(d) || h.knownTextNumber(d));
    EXPECT_TRUE(hc.exactTextNumber(d));
    Variant z(QStringLiteral("007"));
    z.noteTextNumber(7, false);
    EXPECT_TRUE(z.knownTextNumber(d));
    EXPECT_FALSE(z.exactTextNumber(d));
    Variant dec;
    dec.setTextDecimal(varOleStr, 2.5, u'.');
    EXPECT_FALSE(dec.exactTextNumber(d));
}

// A decimal's reading noted with a string: read back only with the
// separator it was noted with, its number and exactness whole; numbers
// out of its range are refused; a whole number's note is neither seen nor
// seen through; a change of the text drops it.
TEST(Variant, TextReadAsADecimalIsNotedWithItsSeparator)
{
    const double least = std::ldexp(1.0, -10);
    const double bound = std::ldexp(1.0, 54);
    struct Case {
        double number;
        bool takes;
    };
    const Case cases[] = {{1234.75, true},       {-0.5, true},          {0.001, true},
                          {least, true},         {-least, true},        {std::nextafter(least, 0.0), false},
                          {std::nextafter(bound, 0.0), true},           {-std::nextafter(bound, 0.0), true},
                          {bound, false},        {0.0, false},          {-0.0, false},
                          {1e-300, false},       {1e300, false},        {INFINITY, false},
                          {NAN, false},          {0.1, true},           {2147483648.25, true}};
    for (const Case& c : cases)
        for (const char16_t separator : {u'.', u','})
            for (const bool exact : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.number << " " << char(separator) << " " << exact);
                const Variant s(QStringLiteral("text"));
                EXPECT_EQ(s.noteTextDecimal(c.number, separator, exact), c.takes);
                double d = 7;
                bool noted = !exact;
                const char16_t other = separator == u'.' ? u',' : u'.';
                EXPECT_FALSE(s.notedTextDecimal(other, d, noted));
                EXPECT_FALSE(s.notedTextDecimal(u';', d, noted));
                ASSERT_EQ(s.notedTextDecimal(separator, d, noted), c.takes);
                EXPECT_FALSE(s.knownTextNumber(d) || s.exactTextNumber(d));
                if (c.takes) {
                    s.notedTextDecimal(separator, d, noted);
                    EXPECT_EQ(std::bit_cast<uint64_t>(d), std::bit_cast<uint64_t>(c.number));
                    EXPECT_EQ(noted, exact);
                }
            }
    // Not for a separator a text is never held with, nor for a value that
    // owns no string; a whole number's note is no decimal's.
    const Variant s(QStringLiteral("1.5"));
    EXPECT_FALSE(s.noteTextDecimal(1.5, u';', true));
    Variant held;
    held.setTextDecimal(varOleStr, 1.5, u'.');
    EXPECT_FALSE(held.noteTextDecimal(1.5, u'.', true));
    double d;
    bool exact;
    EXPECT_FALSE(held.notedTextDecimal(u'.', d, exact));
    Variant whole(QStringLiteral("12"));
    whole.noteTextNumber(12, true);
    EXPECT_FALSE(whole.notedTextDecimal(u'.', d, exact));
    EXPECT_TRUE(whole.exactTextNumber(d));
    // Shared by copies; gone with a change of the text.
    Variant n(QStringLiteral("2.5"));
    ASSERT_TRUE(n.noteTextDecimal(2.5, u'.', true));
    const Variant copy = n;
    EXPECT_TRUE(copy.notedTextDecimal(u'.', d, exact) && exact && d == 2.5);
    n.mutableString() += QLatin1Char('0');
    EXPECT_FALSE(n.notedTextDecimal(u'.', d, exact));
    EXPECT_TRUE(copy.notedTextDecimal(u'.', d, exact));
    Variant r(QStringLiteral("2.5"));
    r.noteTextDecimal(2.5, u'.', true);
    r.textToRewrite() = QStringLiteral("3.5");
    r.textRewritten();
    EXPECT_FALSE(r.notedTextDecimal(u'.', d, exact));
}

// Many strings over several pool blocks: each keeps its own text and count
// while others are copied and dropped, also when they are made on threads
// that end before the strings go, and when cells come back to new threads.
TEST(Variant, ManyStringsKeepTheirTextsAndCountsAcrossThreads)
{
    const int n = 10000;   // several blocks of cells
    auto text = [](int i) { return QStringLiteral("s%1").arg(i); };
    for (int round = 0; round < 3; ++round) {
        std::vector<Variant> made;
        std::thread maker([&] {
            for (int i = 0; i < n; ++i)
                made.emplace_back(text(i));
        });
        maker.join();   // its thread ends while the strings live on
        std::vector<Variant> copies;
        for (int i = 0; i < n; i += 3)
            copies.push_back(made[i]);
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(made[i].rawString(), text(i));
            ASSERT_EQ(made[i].stringIsUnique(), i % 3 != 0) << i;
        }
        for (int i = 0; i < n; i += 2)
            made[i].clear();   // cells go back while neighbours stay
        std::vector<Variant> more;
        std::thread other([&] {
            for (int i = 0; i < n; ++i)
                more.emplace_back(text(n + i));
        });
        other.join();
        for (size_t k = 0; k < copies.size(); ++k) {
            ASSERT_EQ(copies[k].rawString(), text(int(k) * 3));
            ASSERT_EQ(copies[k].stringIsUnique(), k * 3 % 2 == 0) << k;
        }
        for (int i = 1; i < n; i += 2)
            ASSERT_EQ(made[i].rawString(), text(i));
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(more[i].rawString(), text(n + i));
    }
}

// A thread that frees strings and ends hands its free cells to the common
// list whole, and so does one that took that list and ends before using all
// of it: the next fresh threads (which run dry at once and take the common
// list) find exactly the cells freed, each once, with no live string among
// them.
TEST(Variant, FreeCellsOfEndingThreadsPassToTheNextThreadsWhole)
{
    const int n = 3000;   // more than a block of cells
    auto text = [](int i) { return QStringLiteral("t%1").arg(i); };
    for (int round = 0; round < 2; ++round) {
        std::vector<Variant> made;
        for (int i = 0; i < 2 * n; ++i)
            made.emplace_back(text(i));
        std::set<const void*> freed;
        for (const Variant& v : made)
            freed.insert(v.stringIdentity());
        ASSERT_EQ(freed.size(), size_t(2 * n));
        std::thread dropper([&] { made.clear(); });   // only frees, then ends
        dropper.join();

        // Takes the list, uses half of it, ends with the rest still free.
        std::vector<Variant> first, second;
        std::thread taker([&] {
            for (int i = 0; i < n; ++i)
                first.emplace_back(text(i));
        });
        taker.join();
        std::thread next([&] {
            for (int i = 0; i < n; ++i)
                second.emplace_back(text(n + i));
        });
        next.join();

        std::set<const void*> reused;
        for (const Variant& v : first)
            reused.insert(v.stringIdentity());
        for (const Variant& v : second)
            reused.insert(v.stringIdentity());
        EXPECT_EQ(reused, freed);
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(first[i].rawString(), text(i));
            ASSERT_EQ(second[i].rawString(), text(n + i));
            ASSERT_TRUE(first[i].stringIsUnique() && second[i].stringIsUnique()) << i;
        }
    }
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer build reports a string read after its last holder let it go,
// as it would a freed heap block (the cells are pooled, not freed).
TEST(VariantDeathTest, AStringReadAfterItsLastHolderWentIsReported)
{
    auto readAfterFree = [] {
        uint64_t payload;
        {
            Variant v(QStringLiteral("gone"));
            payload = v.rawUInt64();
        }
        const QString* s = nullptr;
        return Variant::rawStringOf(payload, s) ? QString(*s).size() : 0;
    };
    EXPECT_DEATH(readAfterFree(), "use-after-poison");
}
#endif

TEST(Variant, ArraysAreCopiedOnAssignment)
{
    Variant a = Variant::createArray({0, 2});
    int32_t i = 1;
    a.putElement(&i, 1, Variant(int32_t(7)));
    Variant b = a;
    b.putElement(&i, 1, Variant(int32_t(8)));
    EXPECT_EQ(a.element(&i, 1).rawInt32(), 7);
    EXPECT_EQ(b.element(&i, 1).rawInt32(), 8);
    EXPECT_EQ(a.lowBound(), 0);
    EXPECT_EQ(a.highBound(), 2);
    int32_t bad = 3;
    EXPECT_THROW(a.element(&bad, 1), EVariantBadIndexError);
    // Bounds whose element count would wrap are refused, not truncated.
    EXPECT_THROW(Variant::createArray({0, 65536, 0, 65536}), EVariantArrayCreateError);
}

// An array of a number kind holds each element in the kind's own size and
// gives it back as a value of its kind; stores are converted to the kind,
// copies part on a write, and a new element is zero of the kind.
TEST(Variant, ArraysOfNumberKindsHoldEachElementInItsOwnSize)
{
    const struct {
        uint16_t kind;
        unsigned width;
        Variant stored;
        QString read;   // the element's text after the store
    } cases[] = {
        {varByte, 1, Variant(int32_t(300)), QStringLiteral("44")},
        {varShortInt, 1, Variant(int32_t(-129)), QStringLiteral("127")},
        {varSmallint, 2, Variant(2.5), QStringLiteral("2")},
        {varWord, 2, Variant(int32_t(-1)), QStringLiteral("65535")},
        {varBoolean, 2, Variant(int32_t(7)), QStringLiteral("True")},
        {varInteger, 4, Variant(QStringLiteral("12")), QStringLiteral("12")},
        {varLongWord, 4, Variant(int32_t(-2)), QStringLiteral("4294967294")},
        {varSingle, 4, Variant(0.1), QStringLiteral("0.100000001490116")},
        {varDouble, 8, Variant(0.1), QStringLiteral("0.1")},
        {varCurrency, 8, Variant(1.23456), QStringLiteral("1.2346")},
        {varDate, 8, Variant(1.25), QStringLiteral("12/31/1899 6:00:00 AM")},
        {varInt64, 8, Variant::fromInt64(int64_t(1) << 40), QStringLiteral("1099511627776")},
        {varUInt64, 8, Variant(int32_t(-1)), QStringLiteral("18446744073709551615")},
    };
    for (const auto& c : cases) {
        Variant a = Variant::createArray({-1, 998}, c.kind);
        const VarElements& data = a.arrayData()->data;
        EXPECT_EQ(data.width(), c.width) << c.kind;
        EXPECT_EQ(data.usedBytes(), 1000 * c.width) << c.kind;
        const int32_t first = -1, at = 500, last = 998;
        EXPECT_EQ(a.element(&first, 1).vt(), c.kind);
        EXPECT_EQ(a.element(&last, 1).toString(), Variant::fromInt32(0).asType(c.kind).toString()) << c.kind;
        EXPECT_EQ(a.elementToChange(&at, 1), nullptr);
        a.putElement(&at, 1, c.stored);
        const Variant e = a.element(&at, 1);
        EXPECT_EQ(e.vt(), c.kind);
        EXPECT_EQ(e.toString(), c.read) << c.kind;
        EXPECT_EQ(e.rawUInt64(), c.stored.asType(c.kind).rawUInt64()) << c.kind;   // the kind's own bits
        Variant b = a;
        b.putElement(&at, 1, Variant(int32_t(0)));
        EXPECT_EQ(a.element(&at, 1).toString(), c.read) << c.kind;
        EXPECT_NE(b.element(&at, 1).toString(), c.read) << c.kind;
        const int32_t outside = 999;
        EXPECT_THROW(a.element(&outside, 1), EVariantBadIndexError);
        a.redim(1200);
        EXPECT_EQ(a.element(&at, 1).toString(), c.read) << c.kind;
        const int32_t grown = 1200;
        EXPECT_EQ(a.element(&grown, 1).vt(), c.kind);
    }
    // Texts and Variants stay Variants, which take any value in place.
    for (const uint16_t kind : {uint16_t(varVariant), uint16_t(varOleStr), uint16_t(varUString)}) {
        Variant a = Variant::createArray({0, 9}, kind);
        EXPECT_EQ(a.arrayData()->data.width(), 0u);
        const int32_t at = 3;
        ASSERT_NE(a.elementToChange(&at, 1), nullptr);
    }
    // A value the kind cannot hold is refused, the element left as it was.
    Variant bytes = Variant::createArray({0, 1}, varByte);
    const int32_t at = 1;
    bytes.putElement(&at, 1, Variant(int32_t(9)));
    EXPECT_THROW(bytes.putElement(&at, 1, Variant(QStringLiteral("x"))), EVariantTypeCastError);
    EXPECT_EQ(bytes.element(&at, 1).toString(), QStringLiteral("9"));
}

// A new typed array's elements, and those a redim adds, are the zero of
// their kind, also where the memory comes from an array of the same size
// just let go of, its elements all written: a block kept by the thread
// (large arrays, while a scope is open) or the heap's (small ones). Every
// kind packed in its own width, and Variants (Empty).
TEST(Variant, ElementsNeverWrittenAreZeroInMemoryOfArraysLetGo)
{
    const VarElements::KeepScope scope;
    const uint16_t kinds[] = {varByte, varShortInt, varSmallint, varWord, varBoolean, varInteger, varLongWord,
                              varSingle, varDouble, varCurrency, varDate, varInt64, varUInt64, varVariant};
    for (const uint16_t kind : kinds) {
        const Variant zero = kind == varVariant ? Variant() : Variant::fromInt32(0).asType(kind);
        const Variant written = kind == varVariant ? Variant(QStringLiteral("x")) : Variant(int32_t(-1)).asType(kind);
        // 96 bytes and 200 KB and more of elements
        for (const int32_t count : {12, 200000}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << ", " << count << " elements");
            for (int round = 0; round < 3; ++round) {
                {
                    Variant a = Variant::createArray({0, count - 1}, kind);
                    for (int32_t i = 0; i < count; ++i)
                        a.putElement(&i, 1, written);
                    a.redim(count + count / 2 - 1);   // the grown elements too
                    for (int32_t i = count; i < count + count / 2; ++i)
                        a.putElement(&i, 1, written);
                }
                const Variant b = Variant::createArray({0, count - 1}, kind);
                Variant c = Variant::createArray({0, count / 2 - 1}, kind);
                for (int32_t i = 0; i < count / 2; ++i)
                    c.putElement(&i, 1, written);
                c.redim(count + count / 2 - 1);
                int32_t notZero = 0, firstAt = -1;
                for (int32_t i = 0; i < count; ++i) {
                    const Variant e = b.element(&i, 1);
                    if (e.vt() != zero.vt() || e.rawUInt64() != zero.rawUInt64()) {
                        firstAt = firstAt < 0 ? i : firstAt;
                        ++notZero;
                    }
                }
                for (int32_t i = count / 2; i < count + count / 2; ++i) {
                    const Variant e = c.element(&i, 1);
                    if (e.vt() != zero.vt() || e.rawUInt64() != zero.rawUInt64()) {
                        firstAt = firstAt < 0 ? i : firstAt;
                        ++notZero;
                    }
                }
                ASSERT_EQ(notZero, 0) << "round " << round << ", first at " << firstAt;
            }
        }
    }
}

// The mapping that holds address p, as /proc/self/smaps gives its flags
// ("VmFlags: rd wr mr ..."); empty when none holds it.
QString flagsOfMappingAt(const void* p)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return {};
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    bool inside = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const int dash = line.indexOf('-'), space = line.indexOf(' ');
        if (dash > 0 && space > dash && line.indexOf(':') > space) {   // "start-end perms ..."
            bool ok1 = false, ok2 = false;
            const uintptr_t from = line.left(dash).toULongLong(&ok1, 16);
            const uintptr_t to = line.mid(dash + 1, space - dash - 1).toULongLong(&ok2, 16);
            inside = ok1 && ok2 && at >= from && at < to;
        } else if (inside && line.startsWith("VmFlags:")) {
            return QString::fromLatin1(line.mid(8)).trimmed();
        }
    }
    return {};
}

// The 2 MB stretches of an array's block of several MB are asked for as
// large pages (one fault each instead of 512); a small block is not.
TEST(Variant, LargeArrayBlocksAskForLargePages)
{
    if (!QFileInfo::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled")))
        GTEST_SKIP() << "the system has no large pages";
    const VarElements::KeepScope scope;
    for (const uint16_t kind : {varVariant, varDouble, varByte}) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        const int32_t count = int32_t((8 << 20) / (kind == varVariant ? sizeof(Variant) : kind == varDouble ? 8 : 1));
        const Variant big = Variant::createArray({0, count - 1}, kind);
        const unsigned char* block = big.arrayData()->data.bytes();
        const uintptr_t middle = (reinterpret_cast<uintptr_t>(block) + (4 << 20)) & ~uintptr_t((2 << 20) - 1);
        EXPECT_TRUE(flagsOfMappingAt(reinterpret_cast<const void*>(middle)).split(QLatin1Char(' ')).contains(QStringLiteral("hg")))
            << flagsOfMappingAt(reinterpret_cast<const void*>(middle)).toStdString();
    }
    const Variant small = Variant::createArray({0, 999});
    EXPECT_FALSE(flagsOfMappingAt(small.arrayData()->data.bytes()).split(QLatin1Char(' ')).contains(QStringLiteral("hg")));
}

// While a scope is open, large element blocks let go of are kept by the
// thread for the next large arrays: a kept block comes back with Empty
// elements (a new array) or the copied ones (a copy on write), only to a
// request of half its size or more; the thread keeps a bounded number and
// total, and nothing once its outermost scope has ended.
TEST(Variant, LargeArrayBlocksAreKeptAndComeBackAsNew)
{
    std::optional<VarElements::KeepScope> outer(std::in_place);
    auto filled = [](int32_t high) {
        Variant a = Variant::createArray({0, high});
        for (int32_t i = 0; i <= high; ++i)
            a.putElement(&i, 1, i % 2 ? Variant(QStringLiteral("x%1").arg(i)) : Variant(i));
        return a;
    };
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer build keeps no block (each freed one stays visible to
    // it): the arrays' values are checked all the same.
    const size_t keeps = 0;
#else
    const size_t keeps = 1;
#endif
    const size_t big = keeps * 8192 * sizeof(Variant);   // 128 KB
    filled(8191);
    EXPECT_EQ(VarElements::keptBytes(), big);
    Variant::createArray({0, 99});     // small: from the heap
    Variant::createArray({0, 2999});   // under half the kept block
    EXPECT_EQ(VarElements::keptBytes(), big);
    {
        const Variant fresh = Variant::createArray({0, 6999});
        EXPECT_EQ(VarElements::keptBytes(), 0u);
        int32_t empties = 0;
        for (const Variant& v : fresh.arrayData()->data)
            empties += v.isEmpty();
        EXPECT_EQ(empties, 7000);
    }
    EXPECT_EQ(VarElements::keptBytes(), big);   // back again, whole

    const Variant a = filled(5999);
    Variant b = a;
    const int32_t at = 5999;
    b.putElement(&at, 1, Variant(int32_t(-1)));   // b's own copy, in the kept block
    EXPECT_EQ(VarElements::keptBytes(), 0u);
    for (int32_t i : {0, 1, 2998, 5998}) {
        EXPECT_EQ(b.element(&i, 1).toString(), a.element(&i, 1).toString()) << i;
        EXPECT_EQ(b.element(&i, 1).toString(), i % 2 ? QStringLiteral("x%1").arg(i) : QString::number(i)) << i;
    }
    EXPECT_EQ(b.element(&at, 1).rawInt32(), -1);
    EXPECT_EQ(a.element(&at, 1).toString(), QStringLiteral("x5999"));

    {
        std::vector<Variant> many;
        for (int k = 0; k < 12; ++k)
            many.push_back(Variant::createArray({0, 4095 + k}));   // 64 KB and a little more
    }
    // The last eight are kept.
    const size_t lastEight = keeps * (8 * 4096 + (4 + 11) * 8 / 2) * sizeof(Variant);
    EXPECT_EQ(VarElements::keptBytes(), lastEight);
    Variant::createArray({0, 1 << 19});   // over 8 MB: not kept
    EXPECT_EQ(VarElements::keptBytes(), lastEight);
    {
        const VarElements::KeepScope inner;
    }
    EXPECT_EQ(VarElements::keptBytes(), lastEight);
    outer.reset();
    EXPECT_EQ(VarElements::keptBytes(), 0u);
    filled(8191);
    EXPECT_EQ(VarElements::keptBytes(), 0u);
}

TEST(Variant, ByReferenceFollowsTheTarget)
{
    Variant target(int32_t(1));
    Variant ref = Variant::byRef(&target);
    EXPECT_EQ(ref.vt(), varByRef | varVariant);
    ref.deref() = Variant(QStringLiteral("x"));
    EXPECT_EQ(target.rawString(), QStringLiteral("x"));
    EXPECT_EQ(ref.toString(), QStringLiteral("x"));
}

struct OpCase {
    const char* name;
    Variant a, b;
    std::function<Variant(const Variant&, const Variant&)> op;
    QString expected;   // "Type:text", or the exception class name
};

TEST(Variant, ArithmeticFollowsDelphiPromotion)
{
    using namespace variantops;
    const Variant i5(int32_t(5)), i2(int32_t(2)), imax(int32_t(2147483647)), d25(2.5);
    const Variant s10(QStringLiteral("10")), sabc(QStringLiteral("abc")), t(true), f(false);
    const Variant empty, null = Variant::null();
    const Variant i64max = Variant::fromInt64(INT64_MAX);
    const OpCase cases[] = {
        {"int+int", i5, i2, add, "Integer:7"},
        {"int max plus zero stays Integer", imax, Variant(int32_t(0)), add, "Integer:2147483647"},
        {"byte plus int up to max stays Integer", Variant::fromByte(1), Variant(int32_t(2147483646)), add,
         "Integer:2147483647"},
        {"int overflow widens", imax, Variant(int32_t(1)), add, "Int64:2147483648"},
        {"int*int overflow widens", imax, i2, mul, "Int64:4294967294"},
        {"int+double", i5, d25, add, "Double:7.5"},
        {"int/int is real", i5, i2, divide, "Double:2.5"},
        {"string+string concatenates", s10, s10, add, "UnicodeString:1010"},
        {"string+int is numeric", s10, i5, add, "Double:15"},
        {"int-string", i5, s10, sub, "Double:-5"},
        {"null absorbs", null, i5, add, "Null:Null"},
        {"empty is zero", empty, i5, add, "Integer:5"},
        {"empty beside string", empty, sabc, add, "UnicodeString:abc"},
        {"true is minus one", t, i5, add, "Integer:4"},
        {"int64 overflow goes real", i64max, Variant::fromInt64(1), add, "Double:9.22337203685478E18"},
        {"bad string", sabc, i5, add, "EVariantTypeCastError"},
        {"float zero divide", d25, Variant(0.0), divide, "EZeroDivide"},
        {"zero by zero", Variant(0.0), Variant(int32_t(0)), divide, "EInvalidOp"},
        {"float overflow", Variant(1e308), Variant(1e308), mul, "EOverflow"},
        {"currency", Variant::fromCurrency(15000), i2, mul, "Currency:3"},
        // A product's fifth decimal of exactly a half rounds to the even neighbour.
        {"currency product half down to even", Variant::fromCurrency(1), Variant::fromCurrency(5000), mul,
         "Currency:0"},
        {"currency product half up to even", Variant::fromCurrency(3), Variant::fromCurrency(5000), mul,
         "Currency:0.0002"},
        {"date plus days", Variant::fromDate(1.0), i2, add, "Date:3"},
        {"date minus days", Variant::fromDate(5.0), i2, sub, "Date:3"},
        {"date minus date", Variant::fromDate(5.0), Variant::fromDate(2.0), sub, "Double:3"},
    };
    for (const auto& c : cases) {
        QString got;
        try {
            Variant r = c.op(c.a, c.b);
            got = describe(r);
        } catch (const Exception& e) {
            got = QString::fromLatin1(e.className());
        }
        if (c.expected.startsWith(QLatin1String("Date:")))   // date text depends on the format
            got = got.section(QLatin1Char(':'), 0, 0) + QLatin1Char(':') + QString::number(c.op(c.a, c.b).rawDouble());
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(Variant, ComparisonRules)
{
    using namespace variantops;
    EXPECT_TRUE(equal(Variant(QStringLiteral("10")), Variant(int32_t(10))));
    EXPECT_TRUE(less(Variant(QStringLiteral("B")), Variant(QStringLiteral("a"))));   // ordinal, case-sensitive
    EXPECT_TRUE(equal(Variant::null(), Variant::null()));
    EXPECT_FALSE(equal(Variant::null(), Variant(int32_t(0))));
    EXPECT_TRUE(less(Variant::null(), Variant(int32_t(-5))));
    EXPECT_TRUE(equal(Variant(), Variant(int32_t(0))));
    EXPECT_TRUE(equal(Variant(), Variant(QString())));
    EXPECT_TRUE(equal(Variant(true), Variant(int32_t(-1))));
    EXPECT_TRUE(less(Variant::fromInt64(-1), Variant::fromUInt64(UINT64_MAX)));
    EXPECT_TRUE(equal(Variant(2.0), Variant(int32_t(2))));
    EXPECT_THROW(equal(Variant(QStringLiteral("abc")), Variant(int32_t(1))), EVariantTypeCastError);
}

TEST(Variant, ConversionsAndTheirErrors)
{
    EXPECT_EQ(Variant(2.5).toInt32(), 2);    // halves to even
    EXPECT_EQ(Variant(3.5).toInt32(), 4);
    EXPECT_EQ(Variant::fromCurrency(25000).toInt32(), 2);
    EXPECT_EQ(Variant::fromCurrency(35000).toInt32(), 4);
    EXPECT_EQ(Variant::fromCurrency(-25000).toInt32(), -2);
    EXPECT_EQ(Variant::fromCurrency(25000).toInt64(), 2);
    EXPECT_EQ(Variant(QStringLiteral("12")).toInt32(), 12);
    EXPECT_EQ(Variant(QStringLiteral(" 1.5")).toInt32(), 2);
    EXPECT_EQ(Variant(true).toInt32(), -1);
    EXPECT_EQ(Variant().toInt32(), 0);
    EXPECT_TRUE(Variant(QStringLiteral("TRUE")).toBool());
    EXPECT_FALSE(Variant(QStringLiteral("0")).toBool());
    EXPECT_EQ(Variant(true).toString(), QStringLiteral("True"));
    EXPECT_EQ(Variant(0.3).toString(), QStringLiteral("0.3"));
    EXPECT_EQ(Variant::fromInt64(-7).toString(), QStringLiteral("-7"));
    try {
        Variant::null().toInt32();
        FAIL();
    } catch (const EVariantTypeCastError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Could not convert variant of type (Null) into type (Integer)"));
    }
    try {
        Variant(QStringLiteral("x")).toDouble();
        FAIL();
    } catch (const EVariantTypeCastError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Could not convert variant of type (UnicodeString) into type (Double)"));
    }
    EXPECT_THROW(Variant::null().toBool(), EVariantTypeCastError);
    EXPECT_EQ(VarTypeAsText(varArray | varVariant), QStringLiteral("Array Variant"));
}

} // namespace
