// The cold fields of instruction records (source position, strings,
// binding data): across several blocks of records, through binding data
// and back, in copies, and after a clear.
#include "pascal_fixture.h"

namespace {

struct Expected {
    int32_t debug;
    QString string;
    QString string2;
};

Expected expectedAt(int i)
{
    return {i * 3 - 5, i % 7 == 0 ? QString() : QStringLiteral("V%1").arg(i % 1000),
            i % 5 == 0 ? QStringLiteral("C%1").arg(i) : QString()};
}

void expectFields(const TSimplifiedCode& r, const Expected& e, int i)
{
    EXPECT_EQ(r.DebugInfo(), e.debug) << i;
    EXPECT_EQ(r.String(), e.string) << i;
    EXPECT_EQ(r.String2(), e.string2) << i;
}

TEST(RecordStore, ColdFieldsOverBlocksBindingCopiesAndClear)
{
    PascalHost h;
    TatScript* s = h.script();
    // Records of many blocks.
    const int count = 70000;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < count; ++i) {
            TSimplifiedCode* r = s->EmitInstruction(inPushVar);
            // A record made after a clear starts with nothing set.
            ASSERT_EQ(r->DebugInfo(), 0);
            ASSERT_TRUE(r->String().isEmpty() && r->String2().isEmpty() && !r->Binding());
            const Expected e = expectedAt(i + round);
            r->SetDebugInfo(e.debug);
            r->SetString(e.string);
            r->SetString2(e.string2);
        }
        int i = 0;
        for (TSimplifiedCode* r = s->FirstInstruction(); r; r = r->Next, ++i)
            expectFields(*r, expectedAt(i + round), i);
        EXPECT_EQ(i, count);

        // Binding data set and dropped again; the other fields stay, also when
        // changed meanwhile.
        int data = 0;
        std::vector<TSimplifiedCode*> some;
        i = 0;
        for (TSimplifiedCode* r = s->FirstInstruction(); r; r = r->Next, ++i)
            if (i % 9000 == 0)
                some.push_back(r);
        for (TSimplifiedCode* r : some)
            r->SetBinding(&data);
        for (size_t k = 0; k < some.size(); ++k) {
            const Expected e = expectedAt(int(k) * 9000 + round);
            EXPECT_EQ(some[k]->Binding(), &data);
            expectFields(*some[k], e, int(k));
        }
        some[1]->SetString(QStringLiteral("Renamed"));
        some[1]->SetDebugInfo(77);
        some[2]->SetString2(QStringLiteral("Other"));

        // A copy (in another store, as a breakpoint keeps one) keeps
        // everything; assigned back over a record of the store, so does that.
        {
            TRecordStore copies;
            TSimplifiedCode& copy = *copies.Add();
            copy = *some[1];
            expectFields(copy, {77, QStringLiteral("Renamed"), some[1]->String2()}, 1);
            EXPECT_EQ(copy.Binding(), &data);
            TSimplifiedCode& second = *copies.Add();
            second = copy;
            *some[3] = second;
        }
        expectFields(*some[3], {77, QStringLiteral("Renamed"), some[1]->String2()}, 3);
        EXPECT_EQ(some[3]->Binding(), &data);

        for (TSimplifiedCode* r : some)
            r->SetBinding(nullptr);
        EXPECT_EQ(some[0]->Binding(), nullptr);
        expectFields(*some[0], expectedAt(round), 0);
        expectFields(*some[1], {77, QStringLiteral("Renamed"), expectedAt(9000 + round).string2}, 1);
        expectFields(*some[2], {expectedAt(18000 + round).debug, expectedAt(18000 + round).string, QStringLiteral("Other")},
                     2);
        s->Clear();
        EXPECT_EQ(s->FirstInstruction(), nullptr);
    }
}

} // namespace

namespace {

// Swapped records exchange everything, in one store and across two; a
// removed record's slot comes back with nothing set, and the names it had
// do not reach the record made there.
TEST(RecordStore, SwapAndRemoveKeepEachRecordsOwnColdData)
{
    TRecordStore one, two;
    int dataA = 0, dataB = 0;
    auto fill = [](TSimplifiedCode* r, TInstruction op, int32_t debug, const QString& s, const QString& s2, void* b) {
        r->OpCode = op;
        r->vInteger = debug * 2;
        r->SetDebugInfo(debug);
        r->SetString(s);
        r->SetString2(s2);
        r->SetBinding(b);
    };
    auto expectRecord = [](const TSimplifiedCode* r, TInstruction op, int32_t debug, const QString& s, const QString& s2,
                           void* b, const char* what) {
        EXPECT_EQ(r->OpCode, op) << what;
        EXPECT_EQ(r->vInteger, debug * 2) << what;
        EXPECT_EQ(r->DebugInfo(), debug) << what;
        EXPECT_EQ(r->String(), s) << what;
        EXPECT_EQ(r->String2(), s2) << what;
        EXPECT_EQ(r->Binding(), b) << what;
    };
    const QString x = QStringLiteral("X"), y = QStringLiteral("Y"), z = QStringLiteral("Z");
    TSimplifiedCode* a = one.Add();
    TSimplifiedCode* b = one.Add();
    TSimplifiedCode* c = two.Add();
    fill(a, inPushVar, 11, x, QString(), &dataA);
    fill(b, inStoreVar, 22, QString(), QString(), nullptr);
    fill(c, inCallProc, 33, y, z, &dataB);

    swap(*a, *b);   // one store; a record with names and one without
    expectRecord(a, inStoreVar, 22, QString(), QString(), nullptr, "a after the swap in one store");
    expectRecord(b, inPushVar, 11, x, QString(), &dataA, "b after the swap in one store");
    swap(*b, *c);   // across stores
    expectRecord(b, inCallProc, 33, y, z, &dataB, "b after the swap across stores");
    expectRecord(c, inPushVar, 11, x, QString(), &dataA, "c after the swap across stores");
    swap(*c, *c);
    expectRecord(c, inPushVar, 11, x, QString(), &dataA, "c swapped with itself");

    // b (with names) goes: the record made next takes its slot, empty, and
    // naming it does not change the others.
    one.Remove(b);
    EXPECT_EQ(one.Count(), 1u);
    TSimplifiedCode* d = one.Add();
    EXPECT_EQ(d, b);
    expectRecord(d, inPrepare, 0, QString(), QString(), nullptr, "the record made in a removed slot");
    d->SetString(QStringLiteral("W"));
    expectRecord(a, inStoreVar, 22, QString(), QString(), nullptr, "a after d is named");
    EXPECT_EQ(d->String(), QStringLiteral("W"));
    EXPECT_EQ(one.Count(), 2u);
}

} // namespace

namespace {

// Binding data anywhere: in a pool block near the records, on the heap, on
// the stack, at an odd address, and far beyond any block (never read: only
// its address is kept); set and read back, swapped and copied across
// stores, dropped, and gone from a removed record's slot and after a clear.
TEST(RecordStore, BindingDataNearAndFarComesBackAsItWasSet)
{
    TRecordStore one, two;
    TSimplifiedCode* pooled = two.Add();   // binding data in a block of the pool
    auto heap = std::make_unique<int64_t>(0);
    int64_t onStack = 0;
    alignas(8) char bytes[16] = {};
    const uintptr_t block = reinterpret_cast<uintptr_t>(one.Add()) & ~uintptr_t(record_block::kBytes - 1);
    const struct {
        const char* what;
        void* data;
    } cases[] = {
        {"in a pool block", pooled},
        {"on the heap", heap.get()},
        {"on the stack", &onStack},
        {"off an eight-byte step", bytes + 1},
        {"off an eight-byte step in a pool block", reinterpret_cast<char*>(pooled) + 4},
        {"far above the block", reinterpret_cast<void*>(block + (uintptr_t(1) << 40))},
        {"far below the block", reinterpret_cast<void*>(block - (uintptr_t(1) << 36) + 8)},
        {"just inside the reach above", reinterpret_cast<void*>(block + uintptr_t(INT32_MAX) * 8)},
        {"just past the reach above", reinterpret_cast<void*>(block + (uintptr_t(INT32_MAX) + 1) * 8)},
    };
    for (const auto& c : cases) {
        TSimplifiedCode* a = one.Add();
        TSimplifiedCode* b = two.Add();
        a->SetBinding(c.data);
        b->SetBinding(pooled);
        EXPECT_EQ(a->Binding(), c.data) << c.what;
        swap(*a, *b);   // across stores (and blocks)
        EXPECT_EQ(a->Binding(), pooled) << c.what;
        EXPECT_EQ(b->Binding(), c.data) << c.what;
        *a = *b;   // a copy into the other store
        EXPECT_EQ(a->Binding(), c.data) << c.what;
        b->SetBinding(nullptr);
        EXPECT_EQ(b->Binding(), nullptr) << c.what;
        EXPECT_EQ(a->Binding(), c.data) << c.what;
        one.Remove(a);
        EXPECT_EQ(one.Add(), a) << c.what;
        EXPECT_EQ(a->Binding(), nullptr) << c.what;
        a->SetBinding(c.data);
        a->SetBinding(pooled);
        EXPECT_EQ(a->Binding(), pooled) << c.what;
        a->SetBinding(c.data);
        one.Clear();
        EXPECT_EQ(one.Add()->Binding(), nullptr) << c.what;
    }
}

} // namespace

namespace {

// A store with more names than two bytes number: each record keeps its
// own, when renamed, swapped and copied across stores, and none reaches
// the record made in a removed slot or after a clear.
TEST(RecordStore, RecordsKeepTheirNamesBeyondTheFirstSixtyFiveThousand)
{
    TRecordStore one, two;
    const int count = 70000;
    std::vector<TSimplifiedCode*> records;
    for (int i = 0; i < count; ++i) {
        TSimplifiedCode* r = one.Add();
        r->SetString(QStringLiteral("N%1").arg(i));
        if (i % 3 == 0)
            r->SetString2(QStringLiteral("M%1").arg(i));
        records.push_back(r);
    }
    auto expectNames = [](const TSimplifiedCode* r, int i, const char* what) {
        EXPECT_EQ(r->String(), QStringLiteral("N%1").arg(i)) << what << i;
        EXPECT_EQ(r->String2(), i % 3 == 0 ? QStringLiteral("M%1").arg(i) : QString()) << what << i;
    };
    for (int i = 0; i < count; ++i)
        expectNames(records[size_t(i)], i, "as named: ");

    TSimplifiedCode* first = records.front();
    TSimplifiedCode* last = records.back();
    swap(*first, *last);   // one store: a low number and a high one
    expectNames(first, count - 1, "swapped in one store: ");
    expectNames(last, 0, "swapped in one store: ");
    TSimplifiedCode* other = two.Add();
    other->SetString(QStringLiteral("Other"));
    swap(*first, *other);   // across stores
    expectNames(other, count - 1, "swapped across stores: ");
    EXPECT_EQ(first->String(), QStringLiteral("Other"));
    *first = *other;   // a copy from the other store
    expectNames(first, count - 1, "copied: ");
    records[count - 2]->SetString2(QStringLiteral("Renamed"));
    EXPECT_EQ(records[count - 2]->String2(), QStringLiteral("Renamed"));
    EXPECT_EQ(records[count - 2]->String(), QStringLiteral("N%1").arg(count - 2));
    expectNames(records[count - 3], count - 3, "beside the renamed one: ");

    one.Remove(first);
    TSimplifiedCode* made = one.Add();
    EXPECT_EQ(made, first);
    EXPECT_TRUE(made->String().isEmpty() && made->String2().isEmpty());
    one.Clear();
    made = one.Add();
    EXPECT_TRUE(made->String().isEmpty() && made->String2().isEmpty());
}

} // namespace

namespace {

// Records with the same names share them: renaming one record (either
// name, to an empty one, to names another record has) changes that record
// alone, also across a copy into another store and a removal; a name read
// from a record stays as it was while many other names are made.
TEST(RecordStore, RecordsWithTheSameNamesAreRenamedEachAlone)
{
    TRecordStore store;
    using Names = std::pair<QString, QString>;
    std::vector<TSimplifiedCode*> records;
    std::vector<Names> expected;
    const QString common[] = {QStringLiteral("X"), QStringLiteral("I"), QStringLiteral("x"), QString(),
                              QStringLiteral("Count")};
    for (int i = 0; i < 3000; ++i) {
        const Names n{common[i % 5], i % 3 == 0 ? QStringLiteral("TLIST") : QString()};
        TSimplifiedCode* r = store.Add();
        r->SetString(n.first);
        r->SetString2(n.second);
        records.push_back(r);
        expected.push_back(n);
    }
    const QString& held = records[0]->String();
    auto expectAll = [&](const char* step) {
        for (size_t i = 0; i < records.size(); ++i) {
            ASSERT_EQ(records[i]->String(), expected[i].first) << step << ", record " << i;
            ASSERT_EQ(records[i]->String2(), expected[i].second) << step << ", record " << i;
        }
    };
    expectAll("made");

    struct Rename {
        size_t record;
        bool second;
        QString value;
    };
    const Rename renames[] = {
        {0, false, QStringLiteral("Q")},         // first name of a shared pair
        {5, true, QStringLiteral("TOTHER")},     // second name where there was none
        {3, true, QStringLiteral("TLIST")},      // to names other records have
        {6, false, QString()},                   // to an empty first name, the second kept
        {6, true, QString()},                    // both names empty
        {6, false, QStringLiteral("x")},         // named again
        {10, false, QStringLiteral("X")},        // the names it has already
        {1, false, QStringLiteral("i")},         // names that differ in case only
    };
    for (const Rename& r : renames) {
        if (r.second) {
            records[r.record]->SetString2(r.value);
            expected[r.record].second = r.value;
        } else {
            records[r.record]->SetString(r.value);
            expected[r.record].first = r.value;
        }
        expectAll(qPrintable(QStringLiteral("renamed %1").arg(r.record)));
    }

    // Many names of their own: the names read before stay.
    for (int i = 0; i < 100000; ++i) {
        TSimplifiedCode* r = store.Add();
        r->SetString(QStringLiteral("N%1").arg(i));
        r->SetString2(QStringLiteral("C%1").arg(i % 7));
        if (i % 20000 == 0) {
            records.push_back(r);
            expected.emplace_back(QStringLiteral("N%1").arg(i), QStringLiteral("C%1").arg(i % 7));
        }
    }
    EXPECT_EQ(held, QStringLiteral("X"));
    expectAll("after many names");

    // A copy in another store, renamed there and assigned back over a record
    // whose names others share.
    {
        TRecordStore copies;
        TSimplifiedCode& copy = *copies.Add();
        copy = *records[9];
        EXPECT_EQ(copy.String(), expected[9].first);
        EXPECT_EQ(copy.String2(), expected[9].second);
        copy.SetString(QStringLiteral("Copied"));
        expectAll("the copy renamed");
        *records[4] = copy;
        expected[4] = {QStringLiteral("Copied"), expected[9].second};
        expectAll("assigned back");
    }
    // A record of shared names removed; the record made in its slot has none.
    store.Remove(records[2]);
    TSimplifiedCode* again = store.Add();
    ASSERT_EQ(again, records[2]);
    EXPECT_TRUE(again->String().isEmpty() && again->String2().isEmpty());
    again->SetString(QStringLiteral("Again"));
    expected[2] = {QStringLiteral("Again"), QString()};
    expectAll("after the removal");
}

} // namespace

// A table of records by position names each record near its store's
// blocks by its distance from the lowest one, in four bytes, and any other
// by a list of its own: every record comes back as it went in, across
// blocks, reused slots and another store (whichever store lies lower, one
// of the two tables holds records of the other below its own blocks).
TEST(RecordStore, TableGivesBackEachRecordItHolds)
{
    TRecordStore store, other;
    std::vector<TSimplifiedCode*> records;
    // Several blocks, and more entries than a chunk of the table holds.
    for (int i = 0; i < 20000; ++i)
        records.push_back(store.Add());
    // Removed slots are given again, out of order.
    for (int i = 100; i < 200; ++i)
        store.Remove(records[size_t(i)]);
    for (int i = 100; i < 200; ++i)
        records[size_t(i)] = store.Add();
    std::vector<TSimplifiedCode*> list;
    for (size_t i = 0; i < records.size(); ++i) {
        // The list's order is not the store's; some records are another store's.
        list.push_back(records[(i * 7919) % records.size()]);
        if (i % 500 == 0)
            list.push_back(other.Add());
    }
    for (const TRecordStore* of : {&store, &other}) {
        TRecordTable table(*of);
        table.reserve(list.size());
        for (TSimplifiedCode* r : list)
            table.push_back(r);
        ASSERT_EQ(table.size(), list.size());
        size_t k = 0;
        for (TSimplifiedCode* r : table) {
            ASSERT_EQ(r, list[k]) << k;
            ASSERT_EQ(table[k], list[k]) << k;
            ++k;
        }
        EXPECT_EQ(k, list.size());
    }
    // A table of a store without blocks holds every record as another's.
    TRecordStore empty;
    TRecordTable table(empty);
    for (TSimplifiedCode* r : list)
        table.push_back(r);
    for (size_t k = 0; k < list.size(); ++k)
        ASSERT_EQ(table[k], list[k]) << k;
}

// Steps keep every few records of a table and reach the others by their
// links: read in any order (onwards, backwards, across the records kept,
// far and near), after the table has given its memory back, each position
// gives the record the table gave there.
TEST(RecordStore, StepsGiveEachRecordOfTheTableInAnyOrder)
{
    TRecordStore store;
    std::vector<TSimplifiedCode*> list;
    for (int i = 0; i < 3000; ++i)
        list.push_back(store.Add());
    // Linked as a list whose order is not the store's.
    std::vector<TSimplifiedCode*> linked;
    for (size_t i = 0; i < list.size(); ++i)
        linked.push_back(list[(i * 7919) % list.size()]);
    for (size_t i = 0; i + 1 < linked.size(); ++i)
        linked[i]->Next = linked[i + 1];
    TRecordTable table(store);
    for (TSimplifiedCode* r : linked)
        table.push_back(r);
    const TRecordSteps steps(table);
    table.release();
    EXPECT_EQ(table.size(), 0u);
    ASSERT_EQ(steps.size(), linked.size());
    const size_t n = linked.size();
    struct Order {
        const char* name;
        std::vector<size_t> positions;
    };
    std::vector<Order> orders = {{"onwards", {}}, {"backwards", {}}, {"by 15, 16, 17 and 33", {}},
                                 {"a few back after each", {}}, {"far and near", {}}};
    for (size_t i = 0; i < n; ++i) {
        orders[0].positions.push_back(i);
        orders[1].positions.push_back(n - 1 - i);
    }
    for (size_t stride : {15, 16, 17, 33})
        for (size_t i = 0; i < n; i += stride)
            orders[2].positions.push_back(i);
    for (size_t i = 20; i < n; i += 9)
        for (size_t back : {0, 1, 15, 16, 17, 20})
            orders[3].positions.push_back(i - back);
    uint32_t x = 12345;
    for (int i = 0; i < 5000; ++i) {
        x = x * 1103515245u + 12345u;
        const size_t far = (x >> 8) % n;
        orders[4].positions.push_back(far);
        orders[4].positions.push_back(std::min(n - 1, far + (x & 31)));
    }
    orders[4].positions.push_back(0);
    orders[4].positions.push_back(n - 1);
    for (const Order& order : orders)
        for (size_t i : order.positions)
            ASSERT_EQ(steps[i], linked[i]) << order.name << ", position " << i;
    // Steps of an empty table hold nothing.
    TRecordTable none(store);
    EXPECT_EQ(TRecordSteps(none).size(), 0u);
}
