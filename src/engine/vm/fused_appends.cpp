// Appends: a statement that stores into the text it starts from, joined
// with one or more pieces (s := s + a + b; d := d + x + ';' through a var
// parameter; a[i] := a[i] + x; in Basic s = s & a & b). Its records:
//   push P | piece 1 | add | piece 2 | add ... | [push indexes] | store P
// with P a local, a global, a var parameter or an element (of an array, of
// an array held by an element: a record's field). The plain records join
// P's text and the first piece into a new text, a copy of the whole text,
// at every such statement.
//
// Here the joins of texts (hAppendPiece) leave their pieces on the stack
// above P's text, and the machine's append mark (TAppendMark) says how many
// wait there; the store (hAppendStore) appends them to P's own text when P
// still holds the text the statement read and holds it alone. Otherwise it
// joins them as the plain joins would have and stores that. A piece that is
// no text (or a text of another type) makes the join of what waits then,
// and that join and those after it go as the plain records. The pieces run
// in their order, as the plain records run them; P changes at the store
// alone, so a piece that fails leaves P as the plain records leave it, and
// fails at the same record. The fused runs of these records take numbers
// alone: on texts they give way to the records, here.
//
// A single join into a variable (s := s + x) is the add's own (hOperAdd).
#include "engine/vm/allocation.h"
#include "engine/vm/fused_internal.h"
#include "engine/vm/number_arith.h"

namespace {

using Mark = H::AppendMark;

// The records looked at after the push of the text, and the pieces of one
// statement (each waits in a slot of its own).
constexpr size_t kReach = 256;
constexpr size_t kMaxPieces = 64;

bool pushesPlace(TInstruction op)
{
    return op == inPushVar || op == inPushGlobalVar || op == inPushIdxVar || op == inPushGlobalIdxVar;
}

bool elementPlace(TInstruction op) { return op == inPushIdxVar || op == inPushGlobalIdxVar; }

// Whether the store writes the place the push read (the same variable, the
// same number of indexes; the indexes themselves are the store's to find).
bool storesInto(const R& push, const R& store)
{
    if (store.vInteger != push.vInteger)
        return false;
    switch (push.OpCode) {
    case inPushVar: return store.OpCode == inStoreVar || store.OpCode == inStoreVarRef;
    case inPushGlobalVar: return store.OpCode == inStoreGlobalVar;
    case inPushIdxVar:
        return (store.OpCode == inStoreIdxVar || store.OpCode == inStoreIdxVarRef) && store.vByte == push.vByte;
    case inPushGlobalIdxVar: return store.OpCode == inStoreGlobalIdxVar && store.vByte == push.vByte;
    default: return false;
    }
}

bool jumps(TInstruction op)
{
    return op == inJump || op == inJumpIfFalse || op == inJumpIfTrue || op == inTestIfFalse || op == inTestIfTrue;
}

// The values a record of an expression takes from the stack top and gives
// back; false for a record no piece holds.
bool stackEffect(const R& r, int& take, int& give)
{
    take = 0;
    give = 0;
    switch (r.OpCode) {
    case inPushInteger: case inPushDouble: case inPushString: case inPushConst: case inPushOutput: case inPushClass:
    case inPushVar: case inPushGlobalVar: case inPushVarByRef: case inPushGlobalVarByRef:
        give = 1;
        return true;
    case inPushIdxVar: case inPushGlobalIdxVar: take = r.vByte; give = 1; return true;
    case inDuplicate: take = 1; give = 2; return true;
    case inDuplicate2: take = 2; give = 4; return true;
    case inSwap2: take = 2; give = 2; return true;
    case inOperNE: case inOperGE: case inOperLE: case inOperEqual: case inOperGreater: case inOperLess:
    case inOperAdd: case inOperConcat: case inOperSub: case inOperOr: case inOperXor: case inOperMul:
    case inOperSlash: case inOperDiv: case inOperMod: case inOperAnd: case inOperShl: case inOperShr:
    case inOperExp: case inOperIs:
        take = 2;
        give = 1;
        return true;
    case inOperNeg: case inOperNot: case inCastClass: case inInitArray:
    case inTestIfFalse: case inTestIfTrue:   // (the value tested stays)
        take = 1;
        give = 1;
        return true;
    case inJumpIfFalse: case inJumpIfTrue: take = 1; return true;
    case inJump: return true;
    case inArrayOf: take = r.vInteger; give = 1; return r.vInteger >= 0;
    // A call takes its arguments (a host call its indexes and, without a
    // bound instance, its object too); the push of its result follows.
    case inCall: take = r.vByte; return true;
    case inCallProc:
        take = r.vInteger1 + (r.vByte == 255 ? 1 : r.vByte) + (r.vPointer ? 0 : 1);
        return r.vInteger1 >= 0;
    case inCallClassProc:
        take = r.vInteger1 + (r.vByte == 255 ? 1 : r.vByte);
        return r.vInteger1 >= 0;
    default:
        return false;
    }
}

// A value given its own copy of what a reference points at (the plain join
// reads the reference when it runs: so does the join that keeps it).
void ownValue(Variant& v)
{
    if (v.isByRef()) {
        Variant copy = v.deref();
        v = std::move(copy);
    }
}

// Whether a piece joins onto a text of type vt as the plain join gives it:
// appended as it stands (a text; for & any value, as its text), the result
// of type vt. (+ of texts of two types gives a UnicodeString; & always does.)
bool joinsOnto(uint16_t vt, const Variant& piece, TInstruction op)
{
    if (op == inOperConcat)
        return vt == varUString;
    return piece.isString() && (piece.vt() == vt || vt == varUString);
}

// A piece kept to be appended: a text of its own (a reference followed; for
// & a value that is no text made its text, as the plain join makes it), and
// the joined length checked as the plain join checks it. The length of the
// text and the pieces with it.
int64_t keepPiece(M& m, Variant& slot, int64_t length)
{
    ownValue(slot);
    if (!slot.isString())
        slot = Variant(VariantToString(slot));
    length += slot.rawString().size();
    CheckAllocation(m, length);
    return length;
}

// The text at slot `at` with the `count` pieces above it: the text the
// plain joins make of them, in that slot; the pieces' slots left Empty.
void joinWaiting(M& m, int at, int count, int64_t length)
{
    Variant* s = H::slotsOf(m);
    QString text;
    text.reserve(qsizetype(length));
    for (int i = 0; i <= count; ++i) {
        text += s[at + i].rawString();
        if (i)
            s[at + i].clear();
    }
    s[at] = Variant::fromString(text, s[at].vt());
}

// The marks of appends above slot `at` (and at it, with `orAt`): left by
// an error that ended their statements.
void dropMarksAbove(std::vector<Mark>& marks, int at, bool orAt)
{
    while (!marks.empty() && (marks.back().slot > at || (orAt && marks.back().slot == at)))
        marks.pop_back();
}

} // namespace

void fused::appendChains(const TRecordSteps& table)
{
    const size_t n = table.size();
    // The records that may go to another other than by falling into it, by
    // the one they go to, in order (few records jump: no entry per record).
    std::vector<uint32_t> targets;
    auto from = [&](const void* target) {
        if (target)
            targets.push_back(uint32_t(static_cast<const R*>(target)->vIndex));
    };
    for (const R* r : table) {
        switch (r->OpCode) {
        case inJumpIfFalse: case inJumpIfTrue: case inJump: case inCall: case inTestIfFalse: case inTestIfTrue:
        case inVarTest: case inVarTestInteger: case inVarTestDouble: case inVarTestString: case inVarTestVar:
            from(r->vPointer);
            break;
        case inTryFinally: case inTryExcept:
            from(r->vPointer);
            from(r->vPointer2);
            from(r->Next);
            break;
        default:
            break;
        }
    }
    std::sort(targets.begin(), targets.end());
    // How many records may go to record k other than by falling into it.
    auto incoming = [&targets](size_t k) {
        const auto [first, last] = std::equal_range(targets.begin(), targets.end(), uint32_t(k));
        return uint32_t(last - first);
    };
    std::vector<std::pair<size_t, int>> arrivals;   // jumps ahead: the record, the stack there
    std::vector<size_t> adds;
    for (size_t h = 0; h < n; ++h) {
        const R& head = *table[h];
        if (!pushesPlace(head.OpCode) || (elementPlace(head.OpCode) && head.vByte < 1))
            continue;
        const int indexes = elementPlace(head.OpCode) ? head.vByte : 0;
        // The values on the stack from the text up: the text alone between
        // pieces; the store finds the indexes above it.
        int depth = 1;
        bool reachable = true;
        size_t store = 0;
        adds.clear();
        arrivals.clear();
        for (size_t k = h + 1; k < n && k <= h + kReach; ++k) {
            const R& r = *table[k];
            int came = 0, there = -1;
            bool clash = false;
            for (size_t a = 0; a < arrivals.size();) {
                if (arrivals[a].first != k) {
                    ++a;
                    continue;
                }
                clash |= there >= 0 && there != arrivals[a].second;
                there = arrivals[a].second;
                ++came;
                arrivals.erase(arrivals.begin() + std::ptrdiff_t(a));
            }
            // (nothing from outside the statement goes into it)
            if (clash || uint32_t(came) != incoming(k) || (came && reachable && depth != there)
                || (!came && !reachable))
                break;
            if (came) {
                depth = there;
                reachable = true;
            }
            const TInstruction op = r.OpCode;
            if ((op == inOperAdd || op == inOperConcat) && depth == 2) {
                if (r.vByte == kForStepAdd || adds.size() >= kMaxPieces)
                    break;
                adds.push_back(k);   // a join onto the text
                depth = 1;
                continue;
            }
            if (depth == 1 + indexes && storesInto(head, r)) {
                if (arrivals.empty() && adds.size() >= (indexes ? 1u : 2u))
                    store = k;
                break;
            }
            int take, give;
            if (!stackEffect(r, take, give) || depth - take < 1)
                break;   // (a record that reads the text itself)
            depth += give - take;
            if (jumps(op)) {
                const R* to = static_cast<const R*>(r.vPointer);
                if (!to || size_t(to->vIndex) <= k || size_t(to->vIndex) > h + kReach)
                    break;
                arrivals.emplace_back(size_t(to->vIndex), depth);
                reachable = op != inJump;
            }
        }
        if (!store)
            continue;
        for (size_t j = 0; j < adds.size(); ++j) {
            R& add = *table[adds[j]];
            add.Compute = j == 0 && add.OpCode == inOperAdd ? &H::hAppendAdd : &H::hAppendPiece;
            add.vPointer = reinterpret_cast<void*>(intptr_t(j + 1));
        }
        table[store]->Compute = &H::hAppendStore;
        table[store]->vPointer = reinterpret_cast<void*>(intptr_t(adds.size()));
        h = store;
    }
}

// The j-th join of an append (vPointer: j). The first one keeps the text
// and the piece where both are texts to join as they stand (an append
// mark made), later ones keep their pieces while the mark is theirs; each
// checks the joined size as the plain join does. Anything else is the
// plain join, after the join of what waits.
R* H::hAppendPiece(M& m, R& r)
{
    // The first join onto a value that is no text (a number: a[i] := a[i] + x
    // on numbers), with no mark left by an error: the plain join at once.
    const int top = m.FStackTop;
    if (reinterpret_cast<intptr_t>(r.vPointer) == 1 && top >= 2 && top <= m.FStackUsed
        && m.FAppendMarks.empty()) [[likely]] {
        const Variant& text = m.FProcStack[top - 2];
        if (!text.managed() && !text.isByRef())
            return r.OpCode == inOperAdd ? hOperAdd(m, r) : table()[r.OpCode](m, r);
    }
    return appendPiece(m, r);
}

// The first join of an append by +: two plain numbers added at once (a[i]
// := a[i] + x on numbers) where no append waits (see hAppendPiece: a mark
// left by an error is dropped there); anything else as hAppendPiece.
R* H::hAppendAdd(M& m, R& r)
{
    if (m.FAppendMarks.empty() && numberarith::onStack<numberarith::Op::Add>(m)) [[likely]]
        return r.Next;
    return hAppendPiece(m, r);
}

R* H::appendPiece(M& m, R& r)
{
    const TGenericProc plain = table()[r.OpCode];
    const int j = int(reinterpret_cast<intptr_t>(r.vPointer));
    const int top = m.FStackTop;
    const int at = top - 1 - j;   // the text, with j - 1 pieces waiting above it
    if (at < 0 || top > m.FStackUsed) [[unlikely]]
        return plain(m, r);
    std::vector<Mark>& marks = m.FAppendMarks;
    Variant* const s = m.FProcStack;
    const Variant& piece = s[top - 1].deref();
    if (j == 1) {
        dropMarksAbove(marks, at, true);
        const Variant& text = s[at].deref();
        if (!text.isString() || text.textPending() || !joinsOnto(text.vt(), piece, r.OpCode))
            return plain(m, r);
        const int64_t length = keepPiece(m, s[top - 1], text.rawString().size());
        ownValue(s[at]);
        marks.push_back(Mark{at, 1, length});
        return r.Next;
    }
    dropMarksAbove(marks, at, false);
    if (marks.empty() || marks.back().slot != at || marks.back().pieces != j - 1)
        return plain(m, r);   // (the joins before went as the plain records)
    Mark& mark = marks.back();
    if (joinsOnto(s[at].vt(), piece, r.OpCode)) {
        mark.length = keepPiece(m, s[top - 1], mark.length);
        mark.pieces = j;
        return r.Next;
    }
    // No text to append: the text the joins before made, and this join on it.
    joinWaiting(m, at, j - 1, mark.length);
    marks.pop_back();
    if (top - 1 != at + 1) {
        s[at + 1] = std::move(s[top - 1]);
        s[top - 1].clear();
    }
    m.FStackTop = at + 2;
    return plain(m, r);
}

// The store of an append (vPointer: the number of joins). With its mark:
// the pieces appended to the place's own text where the place still holds
// the text the statement read, and holds it alone (the stack slot of that
// text let go first); else the joined text stored as the plain store
// stores it. Without: the plain store.
R* H::hAppendStore(M& m, R& r)
{
    const TGenericProc plain = table()[r.OpCode];
    const int pieces = int(reinterpret_cast<intptr_t>(r.vPointer));
    const bool element = r.OpCode == inStoreIdxVar || r.OpCode == inStoreIdxVarRef || r.OpCode == inStoreGlobalIdxVar;
    const int indexes = element ? r.vByte : 0;
    const int top = m.FStackTop;
    const int at = top - indexes - pieces - 1;
    std::vector<Mark>& marks = m.FAppendMarks;
    if (at < 0 || top > m.FStackUsed) [[unlikely]]
        return plain(m, r);
    dropMarksAbove(marks, at, false);
    if (marks.empty() || marks.back().slot != at || marks.back().pieces != pieces)
        return plain(m, r);
    const int64_t length = marks.back().length;
    marks.pop_back();
    Variant* const s = m.FProcStack;
    Variant& text = s[at];
    Variant* place = nullptr;
    if (element) {
        Variant& array = (r.OpCode == inStoreGlobalIdxVar ? slot(m, r.vInteger) : local(m, r.vInteger)).deref();
        const int indexBase = at + pieces + 1;
        if (indexes >= 1 && array.isArray()) {
            const Variant& first = s[indexBase];
            const Variant& second = s[indexBase + indexes - 1];
            const ElementAt e = indexes == 1   ? arrayElement(array, true, first.vt(), first.rawUInt64())
                                : indexes == 2 ? arrayElement(array, true, first.vt(), first.rawUInt64(), second.vt(),
                                                              second.rawUInt64())
                                               : elementAtIndexSlots<true>(array, &first, indexes);
            if (e.at && !e.width)
                place = e.variant();
        }
    } else {
        place = r.OpCode == inStoreGlobalVar ? &slot(m, r.vInteger)
                : r.OpCode == inStoreVarRef  ? &local(m, r.vInteger).deref()
                                             : &local(m, r.vInteger);
    }
    if (place && place->vt() == text.vt() && !place->textPending() && place->stringIdentity() == text.stringIdentity()) {
        text.clear();
        if (place->stringIsUnique()) {
            QString& own = place->mutableString();
            for (int i = 1; i <= pieces; ++i) {
                own += s[at + i].rawString();
                s[at + i].clear();
            }
            for (int i = 0; i < indexes; ++i)
                s[at + pieces + 1 + i].clear();
            m.FStackTop = at;
            return r.Next;
        }
        text = *place;   // (the same text, held by others too)
    }
    joinWaiting(m, at, pieces, length);
    for (int i = 0; i < indexes; ++i) {
        s[at + 1 + i] = std::move(s[at + pieces + 1 + i]);
        s[at + pieces + 1 + i].clear();
    }
    m.FStackTop = at + 1 + indexes;
    return plain(m, r);
}
