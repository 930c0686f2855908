// The register programs of hForLoop and hRegion (loop_registers.cpp), made
// from the bound records: which records a program takes and the operations
// they become (registerProgram), short-circuit conditions shortened
// (shortenConditions), and the regions of integer work outside the for
// loops (makeRegions).
#include "engine/vm/loop_program.h"
#include <limits>

namespace {
// Short-circuit conditions in a register program. The records of
// (A) and (B) test A and jump past B and the "and" when A is False, to the
// test of the whole (the same for "or" with True): two passes make that one
// test fewer and no "and" where the value only decides a jump.
//  - A test of a Boolean register that lands on a conditional jump on the
//    same register (or on a plain jump) goes where that one would go: the
//    register's truth is known there.
//  - An "and" of a register known True (an "or" of one known False) and
//    one known to be a Boolean or a whole number of 32 bits, whose result
//    only a conditional jump after it reads, is that jump on the other
//    register: the same truth, and the values are not read after the jump
//    (the stack is empty there).
//  - A test of a register that holds an Integer there (an "and" of a chain
//    of three gives one) never jumps: it goes.
// None drops an operation that can leave: a test, and "and" and "or" of
// those values, never do.
using LoopOp = TLoopProgram::Op;

constexpr bool isConditional(TLoopProgram::Code c) { return c >= TLoopProgram::cJumpIfFalse && c <= TLoopProgram::cTestIfTrue; }
constexpr bool jumpsOnFalse(TLoopProgram::Code c) { return c == TLoopProgram::cJumpIfFalse || c == TLoopProgram::cTestIfFalse; }
constexpr bool hasTarget(TLoopProgram::Code c)
{
    return (c >= TLoopProgram::cJumpIfFalse && c <= TLoopProgram::cJump) || c == TLoopProgram::cLoopBack;
}

// What a pass knows of a stack register at an operation: its kind, from
// the least known up (Unvisited: no path seen yet).
// kLogic: a Boolean or an Integer; kInt: an Integer ("and", "or" ... of
// Booleans give -1 or 0), which a test never takes for a Boolean.
enum Known : uint8_t { kUnknown, kLogic, kInt, kBool, kTrue, kFalse, kUnvisited };

constexpr Known meetKnown(Known x, Known y)
{
    if (x == y || y == kUnvisited)
        return x;
    if (x == kUnvisited)
        return y;
    if (x >= kBool && y >= kBool)
        return kBool;
    if (x >= kLogic && y >= kLogic)
        return kLogic;
    return kUnknown;
}

void shortenConditions(TLoopProgram& p, unsigned firstTemp)
{
    using P = TLoopProgram;
    std::vector<LoopOp>& ops = p.ops;
    const size_t n = ops.size();
    // 1. Tests that land on tests of their register go on where those go.
    for (LoopOp& o : ops) {
        if (o.code != P::cTestIfFalse && o.code != P::cTestIfTrue)
            continue;
        const bool truth = o.code == P::cTestIfTrue;   // the register's value where it jumps
        size_t to = o.target;
        for (size_t steps = 0; steps < n && to < n; ++steps) {
            const LoopOp& x = ops[to];
            if (x.code == P::cJump)
                to = x.target;
            else if (isConditional(x.code) && x.a == o.a)
                to = jumpsOnFalse(x.code) != truth ? x.target : to + 1;
            else
                break;
        }
        if (to < n)
            o.target = uint16_t(to);
    }
    // 2. What each operation knows of the stack registers, over every path
    // (the entries, op 0 and the step, begin statements: nothing known).
    const unsigned temps = std::min<unsigned>(unsigned(p.depth), P::MaxRegisters);
    if (!temps)
        return;
    using State = std::array<Known, P::MaxRegisters>;
    State none;
    none.fill(kUnknown);
    State unvisited;
    unvisited.fill(kUnvisited);
    std::vector<State> at(n, unvisited);
    std::vector<uint32_t> incoming(n, 0);
    for (const LoopOp& o : ops)
        if (hasTarget(o.code) && o.target < n)
            ++incoming[o.target];
    std::vector<size_t> work;
    auto reach = [&](size_t i, const State& s) {
        if (i >= n)
            return;
        bool changed = false;
        for (unsigned k = 0; k < temps; ++k) {
            const Known m = meetKnown(at[i][k], s[k]);
            changed |= m != at[i][k];
            at[i][k] = m;
        }
        if (changed)
            work.push_back(i);
    };
    reach(0, none);
    reach(p.stepOp, none);
    for (const P::Entry& e : p.entries)
        reach(e.op, none);
    while (!work.empty()) {
        const size_t i = work.back();
        work.pop_back();
        const LoopOp& o = ops[i];
        State s = at[i];
        const bool tempA = o.a >= firstTemp && o.a < firstTemp + temps;
        switch (o.code) {
        case P::cTestIfFalse: case P::cTestIfTrue: {
            if (!tempA) {
                reach(o.target, s);
                reach(i + 1, s);
                break;
            }
            Known& k = s[o.a - firstTemp];
            const Known before = k;
            k = o.code == P::cTestIfFalse ? kFalse : kTrue;
            reach(o.target, s);
            k = before >= kBool ? (o.code == P::cTestIfFalse ? kTrue : kFalse) : before;
            reach(i + 1, s);
            break;
        }
        case P::cJumpIfFalse: case P::cJumpIfTrue:
            reach(o.target, none);   // (the stack is empty after it)
            reach(i + 1, none);
            break;
        case P::cJump:
            reach(o.target, s);
            break;
        case P::cLoopBack:
            reach(o.target, none);
            break;
        case P::cLeave: case P::cStepUp: case P::cStepDown:
            break;   // (the step goes on at op 0, an entry)
        case P::cElementStore: case P::cElementStore2: case P::cElementStoreN: case P::cIndexes:
            reach(i + 1, s);   // (no register written)
            break;
        default: {
            if (o.d >= firstTemp && o.d < firstTemp + temps) {
                Known k = kUnknown;
                if (o.code >= P::cEqual && o.code <= P::cNot)
                    k = kBool;
                else if (o.code >= P::cAnd && o.code <= P::cShr)
                    k = kInt;
                else if (o.code == P::cMove && tempA)
                    k = s[o.a - firstTemp];
                s[o.d - firstTemp] = k;
            }
            reach(i + 1, s);
            break;
        }
        }
    }
    // 3. Tests of registers that hold an Integer there (the result of an
    // "and" before the next "and" of a chain) never jump: gone. "and" /
    // "or" with a known side, read only by the jump after it: that jump.
    std::vector<bool> dead(n, false);
    for (size_t i = 0; i < n; ++i)
        if ((ops[i].code == P::cTestIfFalse || ops[i].code == P::cTestIfTrue) && ops[i].a >= firstTemp
            && ops[i].a < firstTemp + temps && at[i][ops[i].a - firstTemp] == kInt)
            dead[i] = true;
    for (size_t j = 0; j + 1 < n; ++j) {
        LoopOp& o = ops[j];
        const LoopOp& jump = ops[j + 1];
        if ((o.code != P::cAnd && o.code != P::cOr) || o.d != o.a || o.a < firstTemp || o.a >= firstTemp + temps
            || o.b < firstTemp || o.b >= firstTemp + temps || incoming[j + 1]
            || (jump.code != P::cJumpIfFalse && jump.code != P::cJumpIfTrue) || jump.a != o.d)
            continue;
        const Known left = at[j][o.a - firstTemp], right = at[j][o.b - firstTemp];
        if (left != (o.code == P::cAnd ? kTrue : kFalse) || right < kLogic || right == kUnvisited)
            continue;
        o = LoopOp{jump.code, 0, o.b, 0, jump.target, jump.resume};
        dead[j + 1] = true;
    }
    // The operations left, their jumps to their new places (a dropped
    // one's place is the next one's).
    std::vector<uint16_t> place(n + 1, 0);
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i) {
        place[i] = uint16_t(kept);
        if (!dead[i])
            ops[kept++] = ops[i];
    }
    place[n] = uint16_t(kept);
    if (kept == n)
        return;
    ops.resize(kept);
    for (LoopOp& o : ops)
        if (hasTarget(o.code))
            o.target = place[o.target];
    p.stepOp = place[p.stepOp];
    for (P::Entry& e : p.entries)
        e.op = place[e.op];
}
} // namespace

namespace {
// The change of the plain records' stack depth a record makes, for the
// records of a for loop's body that calls (see registerProgram's holes),
// and whether it calls a script routine or a host routine; false for a
// record such a body may not hold (a try block, a class's routine, an
// object given by a with, a routine's entry or end).
bool callBodyChange(const R& r, int& change, bool& calls)
{
    calls = false;
    switch (r.OpCode) {
    case inPushInteger: case inPushDouble: case inPushString: case inPushConst: case inPushOutput: case inPushVar:
    case inPushGlobalVar: case inPushVarByRef: case inPushGlobalVarByRef: case inDuplicate: case inInitArray:
        change = 1;
        return true;
    case inDuplicate2:
        change = 2;
        return true;
    case inPushIdxVar: case inPushGlobalIdxVar:
        change = 1 - int(r.vByte);
        return true;
    case inStoreVar: case inStoreVarRef: case inStoreGlobalVar: case inJumpIfFalse: case inJumpIfTrue: case inVarTest:
        change = -1;
        return true;
    case inStoreIdxVar: case inStoreIdxVarRef: case inStoreGlobalIdxVar:
        change = -1 - int(r.vByte);
        return true;
    case inStoreVarInteger: case inStoreVarRefInteger: case inStoreVarDouble: case inStoreVarRefDouble:
    case inStoreVarString: case inStoreVarRefString: case inStoreVarConst: case inStoreVarRefConst: case inCopyVar:
    case inCopyVarRef: case inCopyGlobalVar: case inOperNeg: case inOperNot: case inSwap2: case inJump:
    case inTestIfFalse: case inTestIfTrue: case inVarTestInteger: case inVarTestDouble: case inVarTestString:
    case inVarTestVar:
        change = 0;
        return true;
    case inDrop:
        change = -r.vInteger;
        return true;
    case inArrayOf:
        change = 1 - r.vInteger;
        return true;
    case inCall:
        calls = true;
        change = -int(r.vByte);
        return true;
    case inCallProc:
        // A host constant's getter pushes nothing of its own (the push of
        // its result after it does). Another call takes its indexes, its
        // arguments (the write form: the value) and, without an instance
        // bound, the object (see setUpHostCall).
        if (r.Compute == &H::hCallConstant) {
            change = 0;
            return true;
        }
        calls = true;
        change = -(r.vInteger1 + (r.vByte == 255 ? 1 : int(r.vByte)) + (r.vPointer ? 0 : 1));
        return true;
    default:
        if (r.OpCode >= inOperNE && r.OpCode <= inOperIs) {
            change = -1;
            return true;
        }
        return false;
    }
}

// The register program of a for loop from its step (head: an Integer step
// constant, see hForLoop) and its body, the records from the body's first
// one up to the step; or, without a step, of a region of records from
// first to end (see hRegion), which ends with a leave to the record at
// end. nullptr where the records hold anything but pushes of variables and
// Integer and Double constants, the integer and comparison operators, not, stores of
// values (also through a reference: a var parameter), copies of locals and constants into variables (other
// than a loop's counter and stop value), case tests, reads and writes of
// elements at one to five indexes of arrays held by variables (which are never
// registers), and jumps forward inside the records or out of them (in a
// region also back to its first record: a loop of its own, whose turns
// read and write the variables once), with the plain records' stack empty
// between statements. The table gives the records by their position (a
// record table, or steps once it has gone).
// holes (a for loop's): the body's statements that call a script routine
// or a host routine are holes the plain records run: the program leaves at
// each (its variables written back), and is entered again at the record
// after it and at the targets of its jumps, as at the body's first record
// (TLoopProgram::entries); nullptr where no turn can run without a call.
template<class Table>
std::unique_ptr<TLoopProgram> registerProgram(const Table& table, size_t first, size_t end, const R& head,
                                              const F* step, bool holes = false)
{
    using P = TLoopProgram;
    if (first >= end || end - first > 4096 || end >= table.size())
        return nullptr;
    // The holes (a hole's end at its first record) and the records the
    // plain records come back to the body at, found by the stack's depth
    // through the body: a statement lies between two records where the
    // stack is empty.
    std::vector<size_t> holeEnd;
    std::vector<bool> entryAt;
    if (holes) {
        holeEnd.assign(end - first + 1, 0);
        entryAt.assign(end - first + 1, false);
        entryAt[0] = true;
        int depthHere = 0;
        size_t start = first;
        bool calls = false, any = false;
        std::vector<std::pair<size_t, int>> jumps;   // a statement's jump targets, and the depth there
        for (size_t k = first; k < end; ++k) {
            const R& rec = *table[k];
            int change;
            bool call;
            if (!callBodyChange(rec, change, call))
                return nullptr;
            // (A call whose result is pushed next: one step, the stack
            // never empty between them.)
            if ((rec.OpCode == inCall || rec.OpCode == inCallProc) && k + 1 < end
                && table[k + 1]->OpCode == inPushOutput) {
                ++change;
                ++k;
            }
            calls |= call;
            depthHere += change;
            if (depthHere < 0)
                return nullptr;
            if (rec.OpCode == inJump || rec.OpCode == inJumpIfFalse || rec.OpCode == inJumpIfTrue
                || rec.OpCode == inTestIfFalse || rec.OpCode == inTestIfTrue || rec.OpCode == inVarTest
                || (rec.OpCode >= inVarTestInteger && rec.OpCode <= inVarTestVar)) {
                const R* target = static_cast<const R*>(rec.vPointer);
                const size_t at = target ? size_t(target->vIndex) : table.size();
                if (at < table.size() && table[at] != target)
                    return nullptr;
                if (rec.OpCode == inJump && depthHere)
                    return nullptr;   // (the step of a loop inside the body, say)
                jumps.emplace_back(at, depthHere);
            }
            if (depthHere)
                continue;
            if (calls) {
                holeEnd[start - first] = k + 1;
                any = true;
                // (Inside the statement its jumps land inside it; where it
                // ends, the plain records come back to the body's records.)
                for (const auto& [at, d] : jumps) {
                    if (d && (at <= start || at > k))
                        return nullptr;
                    if (!d && at >= first && at < end)
                        entryAt[at - first] = true;
                }
                if (rec.OpCode != inJump && k + 1 < end)
                    entryAt[k + 1 - first] = true;
            }
            start = k + 1;
            calls = false;
            jumps.clear();
        }
        if (depthHere || !any)
            return nullptr;
    }
    auto program = std::make_unique<P>();
    P& p = *program;
    // resumeAt[0]: the head (its own handler); a loop's [1]: the loop's end.
    if (step) {
        p.step = head.valueInt64;
        p.resumeAt = {nullptr, static_cast<R*>(head.vPointer)};
    } else {
        p.resumeAt = {nullptr};
    }
    // Registers while translating: a variable's index, a constant's with
    // kConst, a stack value's depth with kTemp.
    constexpr unsigned kConst = 0x1000, kTemp = 0x2000;
    auto var = [&p](bool local, int32_t offset) {
        for (size_t i = 0; i < p.vars.size(); ++i)
            if (p.vars[i].local == local && p.vars[i].offset == offset)
                return unsigned(i);
        p.vars.push_back({local, false, offset});
        return unsigned(p.vars.size() - 1);
    };
    // A loop's counter and stop value are its first two registers.
    const unsigned reserved = step ? 2 : 0;
    if (step) {
        var(step->left.source == F::sLocal, step->left.offset);
        if (var(step->right.source == F::sLocal, step->right.offset) != 1)
            return nullptr;
        p.vars[0].written = true;
    }
    auto storeVar = [&](const R& store, unsigned& d) {
        for (const P::ArrayVar& x : p.arrays)
            if (x.local == (store.OpCode != inStoreGlobalVar) && x.offset == store.vInteger)
                return false;   // (an array's variable is no register)
        d = var(store.OpCode != inStoreGlobalVar, store.vInteger);
        p.vars[d].written = true;
        p.vars[d].storedPlain |= store.OpCode != inStoreVarRef;
        return d >= reserved;   // never the counter or the stop value
    };

    struct Pending {
        P::Code code;
        unsigned d = 0, a = 0, b = 0;
        size_t target = 0;   // a record (from first), or kOut + a leave's resume
        size_t resume = 0;
        unsigned array = 0;  // an element operation's array (an index into p.arrays)
        uint16_t reader = P::kReadByAny;   // an element operation's (see TLoopProgram::ElementReader)
        bool back = false;   // a jump back to an earlier statement (target: its record)
        size_t backResume = 0;   // where the plain records go on from there
        unsigned c = 0;      // a two-dimensional element's second index
        // The indexes past the second of an element at more (see
        // TLoopProgram::cIndexes).
        unsigned more[P::MaxIndexes - 2] = {};
        uint8_t moreCount = 0;
    };
    // The array of an element operation: a variable that is never a register.
    auto arrayVar = [&p](bool local, int32_t offset, unsigned& index) {
        for (const P::Var& x : p.vars)
            if (x.local == local && x.offset == offset)
                return false;
        for (size_t i = 0; i < p.arrays.size(); ++i)
            if (p.arrays[i].local == local && p.arrays[i].offset == offset) {
                index = unsigned(i);
                return true;
            }
        if (p.arrays.size() >= P::MaxArrays)
            return false;
        p.arrays.push_back({local, offset});
        index = unsigned(p.arrays.size() - 1);
        return true;
    };
    // The register of an Integer or Double constant (of a push or a folded
    // store).
    auto constantOf = [&p](const R& rec) {
        const bool real = rec.OpCode == inPushDouble || rec.OpCode == inStoreVarDouble;
        const int64_t bits = real ? std::bit_cast<int64_t>(rec.vDouble) : rec.valueInt64;
        const uint8_t type = real ? rtDouble : uint8_t(rtInt64);
        for (size_t i = 0; i < p.constants.size(); ++i)
            if (p.constants[i] == bits && p.constantTypes[i] == type)
                return kConst + unsigned(i);
        p.constants.push_back(bits);
        p.constantTypes.push_back(type);
        p.otherConstants |= real;
        return kConst + unsigned(p.constants.size() - 1);
    };
    constexpr size_t kOut = size_t(1) << 20;
    std::vector<Pending> ops;
    // An element operation, at three indexes or more after the list of
    // the indexes past the second (see TLoopProgram::cIndexes; the fields
    // it does not use name its first).
    auto pushElement = [&ops](const Pending& op) {
        if (op.moreCount) {
            Pending list{P::cIndexes};
            list.a = op.more[0];
            list.b = op.moreCount >= 2 ? op.more[1] : op.more[0];
            list.d = op.moreCount >= 3 ? op.more[2] : op.more[0];
            list.target = op.moreCount;
            list.resume = op.resume;
            ops.push_back(list);
        }
        ops.push_back(op);
    };
    std::vector<size_t> opAt(end - first + 1, 0);
    // What jumps inside the body expect where they land: the stack and the
    // statement that began it.
    struct Landing {
        bool set = false;
        std::vector<unsigned> stack;
        size_t resume = 0;
    };
    std::vector<Landing> landing(end - first + 1);
    // The records a statement begins at (the stack empty there), and where
    // the plain records go on from them: the targets of jumps back.
    std::vector<bool> startsAt(end - first + 1, false);
    std::vector<size_t> resumeOf(end - first + 1, 0);
    std::vector<unsigned> stack;
    size_t resume = 0;
    size_t depth = step ? 2 : 0;   // the step's test pushes two values
    bool reachable = true;
    // A jump's target: a record after k in the body or the step, or out of
    // the body (at an empty stack); false for anything else.
    auto jumpTo = [&](size_t k, const R* target, Pending& op) {
        if (!target)
            return false;
        const size_t at = size_t(target->vIndex);
        if (at >= table.size() || table[at] != target)
            return false;
        if (at >= first && at <= k && stack.empty() && startsAt[at - first]) {
            // Back to a statement already read: a loop inside the records
            // (a region's loop back to its head, a while loop in a body).
            op.target = at - first;
            op.back = true;
            op.backResume = resumeOf[at - first];
            return true;
        }
        if (at <= k || at > end) {
            // (A loop's body is left only out of it; a region's records
            // may also be left back to an earlier one of them.)
            if (!stack.empty() || (step && at >= first && at <= end))
                return false;
            op.target = kOut + p.resumeAt.size();
            p.resumeAt.push_back(const_cast<R*>(target));
            return true;
        }
        Landing& l = landing[at - first];
        if (l.set && (l.stack != stack || (!stack.empty() && l.resume != resume)))
            return false;
        if (at == end && !stack.empty())
            return false;
        l = {true, stack, resume};
        op.target = at - first;
        return true;
    };
    std::vector<size_t> entries;   // (their records)
    for (size_t k = first; k < end; ++k) {
        const R& rec = *table[k];
        Landing& l = landing[k - first];
        if (l.set) {
            if (reachable && (l.stack != stack || (!stack.empty() && l.resume != resume)))
                return nullptr;
            stack = l.stack;
            resume = l.resume;
            reachable = true;
        }
        if (holes && entryAt[k - first]) {   // (the plain records come back here: the stack is empty)
            if (reachable && !stack.empty())
                return nullptr;
            reachable = true;
        }
        if (!reachable) {   // no path through the body comes here (a case's jump after a break)
            opAt[k - first] = ops.size();
            continue;
        }
        if (stack.empty()) {   // a statement begins: the plain records go on from here
            if (!step && k == first) {
                resume = 0;   // (the head's own handler)
            } else {
                resume = p.resumeAt.size();
                p.resumeAt.push_back(table[k]);
            }
        }
        opAt[k - first] = ops.size();
        startsAt[k - first] = stack.empty();
        resumeOf[k - first] = resume;
        if (holes && holeEnd[k - first]) {
            // A statement that calls: the program leaves at it, and the
            // plain records run it (no jump of the program lands inside).
            if (!stack.empty())
                return nullptr;
            const size_t after = holeEnd[k - first];
            for (size_t x = k + 1; x < after; ++x) {
                if (landing[x - first].set)
                    return nullptr;
                opAt[x - first] = ops.size();
            }
            Pending leave{P::cLeave};
            leave.resume = resume;
            ops.push_back(leave);
            k = after - 1;
            reachable = false;
            continue;
        }
        if (holes && entryAt[k - first])
            entries.push_back(k);
        Pending op{P::cMove};
        op.resume = resume;
        switch (rec.OpCode) {
        case inPushVar: case inPushGlobalVar:
            for (const P::ArrayVar& x : p.arrays)
                if (x.local == (rec.OpCode == inPushVar) && x.offset == rec.vInteger)
                    return nullptr;   // (an array's variable is no register)
            stack.push_back(var(rec.OpCode == inPushVar, rec.vInteger));
            break;
        case inPushIdxVar: case inPushGlobalIdxVar: {
            // An element at one index or more: into the variable a store
            // after it writes (one statement: nothing jumps to the store),
            // else a value on the stack.
            if (rec.vByte < 1 || rec.vByte > P::MaxIndexes || stack.size() < rec.vByte
                || !arrayVar(rec.OpCode == inPushIdxVar, rec.vInteger, op.array))
                return nullptr;
            op.code = rec.vByte == 1 ? P::cElement : rec.vByte == 2 ? P::cElement2 : P::cElementN;
            const size_t at = stack.size() - rec.vByte;   // the first index
            op.a = stack[at];
            op.c = rec.vByte >= 2 ? stack[at + 1] : 0;
            op.moreCount = uint8_t(std::max(0, int(rec.vByte) - 2));
            for (size_t j = 0; j < op.moreCount; ++j)
                op.more[j] = stack[at + 2 + j];
            stack.resize(at);
            const R* next = k + 1 < end ? table[k + 1] : nullptr;
            if (stack.empty() && next
                && (next->OpCode == inStoreVar || next->OpCode == inStoreGlobalVar || next->OpCode == inStoreVarRef)
                && !landing[k + 1 - first].set) {
                if (!storeVar(*next, op.d))
                    return nullptr;
                ++k;
            } else {
                op.d = kTemp + unsigned(stack.size());
                stack.push_back(op.d);
            }
            pushElement(op);
            break;
        }
        case inStoreIdxVar: case inStoreGlobalIdxVar:
            // The value below the indexes (one or more) into the element: a
            // statement's end.
            if (rec.vByte < 1 || rec.vByte > P::MaxIndexes || stack.size() != size_t(rec.vByte) + 1
                || !arrayVar(rec.OpCode == inStoreIdxVar, rec.vInteger, op.array))
                return nullptr;
            op.code = rec.vByte == 1 ? P::cElementStore : rec.vByte == 2 ? P::cElementStore2 : P::cElementStoreN;
            op.a = stack[1];
            op.c = rec.vByte >= 2 ? stack[2] : 0;
            op.b = stack.front();
            op.moreCount = uint8_t(std::max(0, int(rec.vByte) - 2));
            for (size_t j = 0; j < op.moreCount; ++j)
                op.more[j] = stack[3 + j];
            stack.clear();
            pushElement(op);
            break;
        case inCallProc: {
            // A host constant (its getter's call and the push of its
            // result, which binding made one step): its value.
            if (rec.Compute != &H::hCallConstant || k + 1 >= end || table[k + 1]->OpCode != inPushOutput
                || landing[k + 1 - first].set || p.hostConsts.size() > 0xFF)
                return nullptr;
            ++k;
            op.code = P::cHostConst;
            op.a = unsigned(p.hostConsts.size());
            p.hostConsts.push_back(&rec);
            const R* next = k + 1 < end ? table[k + 1] : nullptr;
            if (stack.empty() && next
                && (next->OpCode == inStoreVar || next->OpCode == inStoreGlobalVar || next->OpCode == inStoreVarRef)
                && !landing[k + 1 - first].set) {
                if (!storeVar(*next, op.d))
                    return nullptr;
                ++k;
            } else {
                op.d = kTemp + unsigned(stack.size());
                stack.push_back(op.d);
            }
            ops.push_back(op);
            break;
        }
        case inPushInteger: case inPushDouble:
            if (rec.OpCode == inPushInteger && rec.vByte)
                return nullptr;
            stack.push_back(constantOf(rec));
            break;
        case inStoreVar: case inStoreGlobalVar: case inStoreVarRef:
            if (stack.size() != 1 || !storeVar(rec, op.d))
                return nullptr;
            op.a = stack.back();
            stack.pop_back();
            ops.push_back(op);
            break;
        case inCopyVar: case inStoreVarInteger: case inStoreVarDouble: {
            if (!stack.empty() || (rec.OpCode == inStoreVarInteger && rec.vByte))
                return nullptr;
            if (rec.OpCode == inCopyVar) {
                op.a = var(true, rec.vInteger);
                op.d = var(true, rec.vInteger2);
            } else {
                op.a = constantOf(rec);
                op.d = var(true, rec.vInteger);
            }
            if (op.d < reserved)
                return nullptr;
            p.vars[op.d].written = true;
            p.vars[op.d].storedPlain = true;
            ops.push_back(op);
            break;
        }
        case inVarTest: {
            // The pushed value and the case's value (a local) compared, then
            // a jump when they are equal or when not, as the test's flag says.
            if (stack.size() != 1)
                return nullptr;
            op.code = P::cEqual;
            op.a = var(true, rec.vInteger2);
            op.b = stack.back();
            stack.pop_back();
            op.d = kTemp;
            ops.push_back(op);
            Pending jump{rec.vByte ? P::cJumpIfTrue : P::cJumpIfFalse, 0, kTemp};
            jump.resume = resume;
            if (!jumpTo(k, static_cast<const R*>(rec.vPointer), jump))
                return nullptr;
            ops.push_back(jump);
            break;
        }
        case inJumpIfFalse: case inJumpIfTrue: case inJump:
            if (rec.OpCode == inJump) {
                op.code = P::cJump;
            } else {
                if (stack.size() != 1)
                    return nullptr;
                op.code = rec.OpCode == inJumpIfFalse ? P::cJumpIfFalse : P::cJumpIfTrue;
                op.a = stack.back();
                stack.pop_back();
            }
            if (!stack.empty() || !jumpTo(k, static_cast<const R*>(rec.vPointer), op))
                return nullptr;
            reachable = rec.OpCode != inJump;
            ops.push_back(op);
            break;
        case inTestIfFalse: case inTestIfTrue:
            // The value stays where it is tested: in the register of its depth.
            if (stack.empty())
                return nullptr;
            if (stack.back() != kTemp + stack.size() - 1) {
                op.d = kTemp + unsigned(stack.size() - 1);
                op.a = stack.back();
                stack.back() = op.d;
                ops.push_back(op);
            }
            op.code = rec.OpCode == inTestIfFalse ? P::cTestIfFalse : P::cTestIfTrue;
            op.a = stack.back();
            if (!jumpTo(k, static_cast<const R*>(rec.vPointer), op) || op.target >= kOut || op.back)
                return nullptr;
            ops.push_back(op);
            break;
        default: {
            static constexpr std::pair<TInstruction, P::Code> codes[] = {
                {inOperAdd, P::cAdd}, {inOperSub, P::cSub}, {inOperMul, P::cMul}, {inOperDiv, P::cDiv},
                {inOperMod, P::cMod}, {inOperAnd, P::cAnd}, {inOperOr, P::cOr}, {inOperXor, P::cXor},
                {inOperShl, P::cShl}, {inOperShr, P::cShr}, {inOperEqual, P::cEqual}, {inOperNE, P::cNE},
                {inOperLess, P::cLess}, {inOperLE, P::cLE}, {inOperGreater, P::cGreater}, {inOperGE, P::cGE},
                {inOperNot, P::cNot}, {inOperSlash, P::cSlash}};
            const auto c = std::find_if(std::begin(codes), std::end(codes), [&](const auto& e) { return e.first == rec.OpCode; });
            const size_t operands = rec.OpCode == inOperNot ? 1 : 2;
            if (c == std::end(codes) || stack.size() < operands)
                return nullptr;
            op.code = c->second;
            op.b = stack.back();
            if (operands == 2)
                stack.pop_back();
            op.a = stack.back();
            stack.pop_back();
            // An element whose value only this operator reads (a stack value
            // goes to the operator that pops it on every path) may count as
            // the number it stands for.
            // (An integer operator takes a text's number rounded.)
            const bool arithmetic = op.code == P::cAdd || op.code == P::cSub || op.code == P::cMul || op.code == P::cSlash;
            const bool integer = (op.code >= P::cDiv && op.code <= P::cShr) || op.code == P::cNot;
            if (arithmetic || integer || (op.code >= P::cEqual && op.code <= P::cGE))
                for (const unsigned x : {op.a, op.b})
                    for (size_t j = ops.size(); x >= kTemp && j-- > 0;)
                        if (ops[j].d == x) {   // (the operation that pushed it)
                            if (P::readsElement(ops[j].code))
                                ops[j].reader = arithmetic ? P::kReadByArith
                                                : integer  ? P::kReadByInteger
                                                           : P::kReadByCompare;
                            break;
                        }
            if ((op.code == P::cDiv || op.code == P::cMod) && op.b >= kConst && op.b < kTemp
                && p.constantTypes[op.b - kConst] == rtInt64) {
                const int64_t d = p.constants[op.b - kConst];
                if (d != 0 && d != -1 && fastvalue::fitsInt32(d))
                    op.code = op.code == P::cDiv ? P::cDivConst : P::cModConst;
            }
            // Straight into the variable a store after it writes (one
            // statement: nothing jumps to the store).
            const R* next = k + 1 < end ? table[k + 1] : nullptr;
            if (stack.empty() && next
                && (next->OpCode == inStoreVar || next->OpCode == inStoreGlobalVar || next->OpCode == inStoreVarRef)
                && !landing[k + 1 - first].set) {
                if (!storeVar(*next, op.d))
                    return nullptr;
                ++k;
            } else {
                op.d = kTemp + unsigned(stack.size());
                stack.push_back(op.d);
            }
            ops.push_back(op);
            break;
        }
        }
        depth = std::max(depth, stack.size());
    }
    if (reachable && !stack.empty())
        return nullptr;
    for (const P::ArrayVar& x : p.arrays)
        for (const P::Var& y : p.vars)
            if (x.local == y.local && x.offset == y.offset)
                return nullptr;   // (an array's variable is no register)
    opAt[end - first] = ops.size();
    if (step) {
        ops.push_back({step->op == inOperLE ? P::cStepUp : P::cStepDown});
    } else {
        Pending done{P::cLeave};
        done.resume = p.resumeAt.size();
        p.resumeAt.push_back(table[end]);
        ops.push_back(done);
    }
    // A conditional jump out of the body goes through a leave of its own;
    // a jump out of it is one. (Targets are ops through opAt.)
    const size_t count = ops.size();
    for (size_t i = 0; i < count; ++i) {
        if (ops[i].back) {
            // (A conditional one through a jump back of its own.)
            Pending back{P::cLoopBack, 0, 0, 0, ops[i].target, ops[i].backResume};
            if (ops[i].code == P::cJump) {
                ops[i] = back;
            } else {
                opAt.push_back(ops.size());
                ops[i].target = opAt.size() - 1;
                ops.push_back(back);
            }
            continue;
        }
        if (ops[i].target < kOut)
            continue;
        const Pending leave{P::cLeave, 0, 0, 0, 0, ops[i].target - kOut};
        if (ops[i].code == P::cJump) {
            ops[i] = leave;
        } else {
            opAt.push_back(ops.size());
            ops[i].target = opAt.size() - 1;
            ops.push_back(leave);
        }
    }
    const size_t nv = p.vars.size(), nc = p.constants.size();
    if (nv + nc + depth > size_t(P::MaxRegisters) || ops.size() > 0xFFFF || p.resumeAt.size() > 0xFFFF)
        return nullptr;
    auto reg = [&](unsigned x) {
        return uint8_t(x >= kTemp ? nv + nc + (x - kTemp) : x >= kConst ? nv + (x - kConst) : x);
    };
    for (const Pending& op : ops) {
        const bool jumps = op.code >= P::cJumpIfFalse && op.code <= P::cJump;
        // (At two indexes or more the second one's register in the target's high byte.)
        const uint16_t second = P::hasSecondIndex(op.code) ? uint16_t(reg(op.c) << 8) : 0;
        if (op.code == P::cIndexes)
            p.ops.push_back({op.code, reg(op.d), reg(op.a), reg(op.b), uint16_t(op.target), uint16_t(op.resume)});
        else if (P::readsElement(op.code))
            p.ops.push_back({op.code, reg(op.d), reg(op.a), uint8_t(op.array), uint16_t(op.reader | second),
                             uint16_t(op.resume)});
        else if (P::storesElement(op.code))
            p.ops.push_back({op.code, uint8_t(op.array), reg(op.a), reg(op.b), second, uint16_t(op.resume)});
        else if (op.code == P::cLoopBack)
            p.ops.push_back({op.code, 0, 0, 0, uint16_t(opAt[op.target]), uint16_t(op.resume)});
        else if (op.code == P::cHostConst)
            p.ops.push_back({op.code, reg(op.d), uint8_t(op.a), 0, 0, uint16_t(op.resume)});
        else
            p.ops.push_back({op.code, reg(op.d), reg(op.a), reg(op.b), uint16_t(jumps ? opAt[op.target] : 0),
                             uint16_t(op.resume)});
    }
    p.stepOp = opAt[end - first];
    p.depth = int(depth);
    if (holes) {
        p.stepRecord = table[end];
        // The operations run from one on (seen) up to the step or a call
        // (back: and through jumps back); whether they reach the step.
        std::vector<bool> seen(p.ops.size(), false);
        auto reach = [&p, &seen](size_t from, bool back) {
            std::vector<size_t> work{from};
            bool step = false;
            while (!work.empty()) {
                const size_t i = work.back();
                work.pop_back();
                if (i >= p.ops.size() || seen[i])
                    continue;
                const P::Op& o = p.ops[i];
                if (o.code == P::cStepUp || o.code == P::cStepDown) {
                    step = true;
                    continue;
                }
                if (o.code == P::cLeave || (o.code == P::cLoopBack && !back))
                    continue;
                seen[i] = true;
                if (hasTarget(o.code))
                    work.push_back(o.target);
                if (o.code != P::cJump && o.code != P::cLoopBack)
                    work.push_back(i + 1);
            }
            return step;
        };
        auto reachesStep = [&](size_t from) {
            std::fill(seen.begin(), seen.end(), false);
            return reach(from, false);
        };
        // Some turn runs from the step back to it without a call (else
        // each turn would enter and leave the program: no turn pays); and
        // an entry is one where the plain records come back to the body
        // with the rest of a turn to run, forward to the step (not one
        // whose statements call again before it, nor one inside a loop of
        // the body that calls on its turns).
        if (!reachesStep(0))
            return nullptr;
        for (const size_t k : entries)
            if (reachesStep(opAt[k - first]))
                p.entries.push_back({table[k], uint16_t(opAt[k - first])});
        // The records the program runs, from the body's first one and its
        // entries: the others (the holes, and statements it never comes
        // back to between them) are the plain records' alone.
        std::fill(seen.begin(), seen.end(), false);
        reach(0, true);
        for (const P::Entry& e : p.entries)
            reach(e.op, true);
        for (size_t k = first; k < end; ++k) {
            if (opAt[k - first] >= seen.size() || !seen[opAt[k - first]])
                continue;
            if (!p.runRanges.empty() && p.runRanges.back().second == int32_t(k))
                ++p.runRanges.back().second;
            else
                p.runRanges.emplace_back(int32_t(k), int32_t(k + 1));
        }
    }
    shortenConditions(p, unsigned(nv + nc));
    // The variables some path through the body reads before it writes them
    // (passes in order until the jumps back change nothing: a pass sees
    // every path through the jumps forward).
    std::vector<uint64_t> written(p.ops.size(), ~uint64_t(0));   // on every path to the operation
    written[0] = 0;
    for (const P::Entry& e : p.entries)
        written[e.op] = 0;
    uint64_t readFirst = 0;
    for (bool again = true; again;) {
    again = false;
    readFirst = 0;
    for (size_t i = 0; i < p.stepOp; ++i) {
        const P::Op& o = p.ops[i];
        const uint64_t w = written[i];
        auto read = [&](uint8_t x) {
            if (x < nv && !(w >> x & 1))
                readFirst |= uint64_t(1) << x;
        };
        const bool jumps = (o.code >= P::cJumpIfFalse && o.code <= P::cJump) || o.code == P::cLoopBack;
        uint64_t out = w;
        if (P::hasSecondIndex(o.code))
            read(o.second());   // (the second index; the rest as at one index)
        if (o.code == P::cHostConst) {
            // (reads no register)
        } else if (o.code == P::cIndexes) {
            read(o.a);
            read(o.b);
            read(o.d);
        } else if (o.code == P::cDivConst || o.code == P::cModConst || o.code == P::cMove || P::readsElement(o.code)
            || jumps) {
            if (o.code != P::cJump && o.code != P::cLoopBack)
                read(o.a);
        } else {
            read(o.a);
            read(o.b);
        }
        // (An element store's d is its array, no register.)
        if (!jumps && !P::storesElement(o.code) && o.code != P::cIndexes && o.d < nv)
            out |= uint64_t(1) << o.d;
        if (jumps) {
            // (A conditional jump back goes through a jump back of its own
            // after the body's operations.)
            size_t to = o.target;
            if (to >= p.stepOp && p.ops[to].code == P::cLoopBack)
                to = p.ops[to].target;
            if (to <= i && (written[to] & out) != written[to])
                again = true;   // (a jump back: its statement is seen again)
            written[to] &= out;
        }
        if (o.code != P::cJump && o.code != P::cLoopBack && i + 1 < written.size())
            written[i + 1] &= out;
    }
    }
    p.mayStartEmpty = ~readFirst;
    if (step)
        p.mayStartEmpty &= ~uint64_t(3);   // (the counter and the stop value: read by the step)
    // The variable registers only moves and element stores (their values)
    // read, and the element reads whose value a move or an element store
    // takes next: texts there are held as they stand (see rtHeld).
    uint64_t onlyMoved = nv >= 64 ? ~uint64_t(0) : (uint64_t(1) << nv) - 1;
    if (step)
        onlyMoved &= ~uint64_t(3);   // (the counter and the stop value)
    auto movedOnly = [](const P::Op& o, uint8_t r) {
        return (o.code == P::cMove && o.a == r) || (o.code == P::cElementStore && o.b == r && o.a != r)
               || ((o.code == P::cElementStore2 || o.code == P::cElementStoreN) && o.b == r && o.a != r
                   && o.second() != r);
    };
    for (const P::Op& o : p.ops) {
        switch (o.code) {
        case P::cMove: case P::cHostConst: case P::cJump: case P::cLeave: case P::cLoopBack: case P::cStepUp:
        case P::cStepDown:
            break;
        case P::cIndexes:
            for (const uint8_t r : {o.a, o.b, o.d})
                if (r < nv)
                    onlyMoved &= ~(uint64_t(1) << r);
            break;
        case P::cElement2: case P::cElementStore2: case P::cElementN: case P::cElementStoreN:
            if (o.second() < nv)
                onlyMoved &= ~(uint64_t(1) << o.second());
            [[fallthrough]];
        case P::cElement: case P::cElementStore: case P::cDivConst: case P::cModConst: case P::cNot:
        case P::cJumpIfFalse: case P::cJumpIfTrue: case P::cTestIfFalse: case P::cTestIfTrue:
            if (o.a < nv)
                onlyMoved &= ~(uint64_t(1) << o.a);
            break;
        default:
            for (const uint8_t r : {o.a, o.b})
                if (r < nv)
                    onlyMoved &= ~(uint64_t(1) << r);
            break;
        }
    }
    p.heldVars = onlyMoved;
    for (size_t i = 0; i < p.ops.size(); ++i) {
        P::Op& o = p.ops[i];
        if (!P::readsElement(o.code) || o.reader() != P::kReadByAny)
            continue;
        bool hold = o.d < nv && (onlyMoved >> o.d & 1);
        // (A value on the stack: the next operation that names its
        // register, with no jump before it.)
        for (size_t j = i + 1; o.d >= nv && j < p.ops.size(); ++j) {
            const P::Op& x = p.ops[j];
            if (movedOnly(x, o.d)) {
                hold = true;
                break;
            }
            if ((x.code >= P::cJumpIfFalse && x.code <= P::cStepDown) || x.code == P::cLoopBack || x.d == o.d
                || x.a == o.d || x.b == o.d
                || (P::hasSecondIndex(x.code) && x.second() == o.d))
                break;
        }
        if (hold)
            o.target = uint16_t((o.target & 0xFF00) | P::kReadByMove);   // (the second index kept)
    }
    // The variables only the comparisons read (never the counter or the
    // stop value, and none the program writes).
    uint64_t readOtherwise = step ? 3 : 0;
    for (const P::Op& o : p.ops) {
        auto read = [&](uint8_t x) {
            if (x < nv)
                readOtherwise |= uint64_t(1) << x;
        };
        switch (o.code) {
        case P::cEqual: case P::cNE: case P::cLess: case P::cLE: case P::cGreater: case P::cGE:
        case P::cJump: case P::cLeave: case P::cStepUp: case P::cStepDown: case P::cLoopBack: case P::cHostConst:
            break;
        case P::cIndexes:
            read(o.d);
            read(o.a);
            read(o.b);
            break;
        case P::cElement2: case P::cElementN:
            read(o.second());
            [[fallthrough]];
        case P::cDivConst: case P::cModConst: case P::cNot: case P::cMove: case P::cElement:
        case P::cJumpIfFalse: case P::cJumpIfTrue: case P::cTestIfFalse: case P::cTestIfTrue:
            read(o.a);
            break;
        case P::cElementStore2: case P::cElementStoreN:
            read(o.second());
            read(o.a);
            read(o.b);
            break;
        default:   // (the other operators, an element store's index and value)
            read(o.a);
            read(o.b);
            break;
        }
    }
    for (size_t i = 0; i < nv; ++i)
        p.vars[i].comparedOnly = !p.vars[i].written && !(readOtherwise >> i & 1);
    for (size_t i = 0; i < nv; ++i) {
        p.mayAlias |= p.vars[i].local != p.vars[0].local;
        if (p.vars[i].written)
            p.written.push_back(uint8_t(i));
    }
    p.varCount = uint8_t(nv);
    p.arrayCount = uint8_t(p.arrays.size());
    p.constantCount = uint8_t(nc);
    // (Padded: the constants are read into their registers four at once,
    // then two at a time, their types eight at a time; see loadConstants.)
    p.constants.resize(std::max<size_t>(4, (nc + 1) & ~size_t(1)), 0);
    p.constantTypes.resize(std::max<size_t>(8, (nc + 7) & ~size_t(7)), 0);
    // (Every offset inside the range of its kind; an empty range tests
    // nothing: low 0, high -1, and the stack top is never below 0.)
    bool anyLocal = false, anyGlobal = false;
    auto bound = [&](bool local, int32_t offset) {
        int64_t& low = local ? p.localLow : p.globalLow;
        int64_t& high = local ? p.localHigh : p.globalHigh;
        bool& any = local ? anyLocal : anyGlobal;
        low = any ? std::min(low, int64_t(offset)) : offset;
        high = any ? std::max(high, int64_t(offset)) : offset;
        any = true;
    };
    for (const P::Var& x : p.vars)
        bound(x.local, x.offset);
    for (const P::ArrayVar& x : p.arrays)
        bound(x.local, x.offset);
    for (const bool unread : {false, true})
        for (size_t i = 0; i < nv; ++i)
            if (bool(p.mayStartEmpty >> i & 1) == unread)
                (p.vars[i].local ? p.localSlots : p.globalSlots).push_back({p.vars[i].offset, uint8_t(i)});
    for (size_t i = 0; i < nv; ++i)
        if (!(p.mayStartEmpty >> i & 1))
            ++(p.vars[i].local ? p.localReadCount : p.globalReadCount);
    p.localSlotCount = uint8_t(p.localSlots.size());
    p.globalSlotCount = uint8_t(p.globalSlots.size());
    p.entryLow = p.globalLow < 0 ? std::numeric_limits<int32_t>::min() * int64_t(4) : p.localLow;
    const P::Op& only = p.ops[0];
    p.accumulate = step && p.stepOp == 1 && (only.code == P::cAdd || only.code == P::cSub || only.code == P::cMul)
                   && only.d == only.a && only.d >= 2 && only.d < nv && only.b != only.d;
    // Programs stay for the code's life: their lists take no more than they hold.
    p.ops.shrink_to_fit();
    p.arrays.shrink_to_fit();
    p.hostConsts.shrink_to_fit();
    p.resumeAt.shrink_to_fit();
    p.vars.shrink_to_fit();
    p.constants.shrink_to_fit();
    p.constantTypes.shrink_to_fit();
    p.written.shrink_to_fit();
    p.localSlots.shrink_to_fit();
    p.globalSlots.shrink_to_fit();
    p.entries.shrink_to_fit();
    p.runRanges.shrink_to_fit();
    return program;
}

} // namespace

namespace fused {

std::unique_ptr<TLoopProgram> loopProgram(const TRecordSteps& table, const R& head, const F& step, bool holes)
{
    return registerProgram(table, size_t(static_cast<const R*>(head.vPointer2)->vIndex), size_t(head.vIndex), head,
                           &step, holes);
}

// The run a record heads as a TFusedMore (moved into one if it is not).
TFusedMore* moreRunAt(TBindingStore& binding, R& head)
{
    F* f = static_cast<F*>(head.Binding());
    if (f->more)
        return static_cast<TFusedMore*>(f);
    TFusedMore* more = binding.moreRuns.Add();
    static_cast<F&>(*more) = *f;
    more->more = true;   // (its head's fields as compiled were all zero)
    head.SetBinding(static_cast<F*>(more));
    return more;
}

// Regions of integer work (see hRegion), made last: the records by their
// position through steps, as the record table has gone by then.
void makeRegions(M& m, const TRecordSteps& table, const std::vector<bool>& tryEdge)
{
    const size_t n = table.size();
    TBindingStore& binding = m.Program()->BindingStore();
    auto runAt = [&table](size_t k) { return static_cast<F*>(table[k]->Binding()); };
    auto moreAt = [&](size_t k) { return moreRunAt(binding, *table[k]); };
    // Regions of integer work elsewhere (a routine's statements, a while
    // loop's turn, a branch): records of the kinds a register program
    // takes, outside the loops above and within one try block part, run
    // from their first record in registers (see hRegion) where they hold
    // enough work to pay for reading and writing their variables.
    std::vector<bool> taken(n, false);   // a loop's or a for step's records
    for (size_t k = 0; k < n; ++k) {
        const F* f = runAt(k);
        if (!f || (f->tail != F::tForStep && !f->loopOf()))
            continue;
        taken[k] = true;
        // (A loop whose body calls: the records its program runs.)
        const auto* entry = dynamic_cast<const TLoopEntry*>(f->loopOf());
        const auto* program = entry ? entry->program : dynamic_cast<const TLoopProgram*>(f->loopOf());
        if (program && !program->runRanges.empty()) {
            for (const auto& [from, to] : program->runRanges)
                for (int32_t j = from; j < to; ++j)
                    if (j >= 0 && size_t(j) < n)
                        taken[size_t(j)] = true;
            continue;
        }
        f->forEachRange([&](const F::Range& c) {
            for (int32_t j = 0; j < c.count; ++j)
                if (c.first + j >= 0 && size_t(c.first + j) < n)
                    taken[size_t(c.first + j)] = true;
        });
    }
    // The change of the plain records' stack depth a record of a region
    // makes; 2 for one a region does not take.
    auto depthChange = [&table](const R& r) -> int {
        switch (r.OpCode) {
        case inPushVar: case inPushGlobalVar: return 1;
        // A host constant: its getter's call pushes its value (with the
        // push of the result after it, which the call's step includes).
        case inCallProc: return r.Compute == &H::hCallConstant ? 1 : 2;
        case inPushOutput:
            return r.vIndex > 0 && table[size_t(r.vIndex - 1)]->Compute == &H::hCallConstant ? 0 : 2;
        case inPushIdxVar: case inPushGlobalIdxVar:
            return r.vByte >= 1 && r.vByte <= TLoopProgram::MaxIndexes ? 1 - int(r.vByte) : 2;
        case inStoreIdxVar: case inStoreGlobalIdxVar:
            return r.vByte >= 1 && r.vByte <= TLoopProgram::MaxIndexes ? -1 - int(r.vByte) : 2;
        case inPushInteger: return r.vByte ? 2 : 1;
        case inPushDouble: return 1;
        case inStoreVarInteger: return r.vByte ? 2 : 0;
        case inStoreVarDouble: return 0;
        case inCopyVar: case inJump: case inTestIfFalse: case inTestIfTrue: case inOperNot: return 0;
        case inStoreVar: case inStoreGlobalVar: case inStoreVarRef: case inVarTest: case inJumpIfFalse:
        case inJumpIfTrue:
        case inOperAdd: case inOperSub: case inOperMul: case inOperSlash: case inOperDiv: case inOperMod: case inOperAnd:
        case inOperOr: case inOperXor: case inOperShl: case inOperShr: case inOperEqual: case inOperNE:
        case inOperLess: case inOperLE: case inOperGreater: case inOperGE:
            return -1;
        default: return 2;
        }
    };
    constexpr size_t MinRegionRecords = 8, MaxRegionLength = 256, MaxRegionVariables = 8, MaxRegionConstants = 12,
                     EntryRecords = 6;
    // The heads of loops (records a later one jumps back to), and the last
    // record that jumps back to each: a region takes a loop whose head is
    // not its own first record only whole (its jumps back inside it), and
    // otherwise ends before its head, so that each turn of the loop can run
    // as a region of its own (inside a region it would run record by
    // record).
    std::vector<bool> loopHead(n, false);
    // (Kept for the heads only: most records head no loop.)
    std::unordered_map<size_t, size_t> lastBack;
    for (size_t k = 0; k < n; ++k) {
        const R& r = *table[k];
        const bool jumps = r.OpCode == inJump || r.OpCode == inJumpIfFalse || r.OpCode == inJumpIfTrue;
        if (jumps && r.vPointer && size_t(static_cast<const R*>(r.vPointer)->vIndex) <= k) {
            const size_t to = size_t(static_cast<const R*>(r.vPointer)->vIndex);
            loopHead[to] = true;
            size_t& last = lastBack[to];
            last = std::max(last, k);
        }
    }
    // The region from record i on, if one pays (see hRegion); gives where
    // the search goes on. wholeLoops: it may hold loops whose heads are not
    // its first record, whole.
    auto regionAt = [&](size_t i, bool wholeLoops) -> size_t {
        // (After a jump at its head, a region's records would be reached
        // only by jumps into its middle, which run them one by one.)
        if (taken[i] || depthChange(*table[i]) == 2 || table[i]->OpCode == inJump)
            return i + 1;
        // The ends of its statements (the stack back where it began), the
        // longest first; none inside a loop it holds whole.
        std::vector<size_t> ends;
        int depth = 0;
        size_t whole = 0;   // the least end past the loops it holds
        for (size_t j = i; j < n && j < i + MaxRegionLength && !taken[j] && (j == i || !tryEdge[j]); ++j) {
            if (j != i && loopHead[j]) {
                if (!wholeLoops)
                    break;
                whole = std::max(whole, lastBack.at(j) + 1);
            }
            const int d = depthChange(*table[j]);
            if (d == 2 || depth + d < 0)
                break;
            depth += d;
            if (depth == 0 && j + 1 >= whole)
                ends.push_back(j + 1);
        }
        // The longest, one in the middle and the shortest worth a region
        // are tried (a few tries per statement: binding stays linear in the
        // length of a long flat script).
        std::unique_ptr<TLoopProgram> region;
        size_t end = i;
        size_t worth = 0;
        while (worth < ends.size() && ends[worth] - i < MinRegionRecords)
            ++worth;
        if (worth < ends.size()) {
            const size_t tries[] = {ends.size() - 1, (worth + ends.size() - 1) / 2, worth};
            for (size_t k = 0; k < std::size(tries) && !region; ++k) {
                if (k > 0 && tries[k] >= tries[k - 1])
                    continue;
                end = ends[tries[k]];
                region = registerProgram(table, i, end, *table[i], nullptr);
            }
        }
        // Each run reads all its variables and constants: a region with many
        // (a long case statement) costs more than the path through it saves,
        // and so would each part of it, unless it holds a loop of its own,
        // whose turns read and write them once; so does one whose first
        // statements leave it at once (a branch of one statement jumping
        // out).
        const bool loops = region && std::any_of(region->ops.begin(), region->ops.end(), [](const TLoopProgram::Op& o) {
            return o.code == TLoopProgram::cLoopBack;
        });
        if (region && !loops
            && (region->vars.size() > MaxRegionVariables || size_t(region->constantCount) > MaxRegionConstants)) {
            return end;
        }
        // The records run from the head on the shortest path through it,
        // up to where it leaves: the work every run does, where a
        // conditional jump may skip the rest (an if whose other branch lies
        // outside the region leaves it at once on that branch).
        // (An element's read or write costs the plain records about three
        // records' dispatches.)
        std::vector<size_t> shortest(end - i + 1, 0);
        for (size_t k = end; k-- > i;) {
            const R& r = *table[k];
            const bool conditional = r.OpCode == inJumpIfFalse || r.OpCode == inJumpIfTrue || r.OpCode == inVarTest;
            const size_t to = (conditional || r.OpCode == inJump) && r.vPointer
                                  ? size_t(static_cast<const R*>(r.vPointer)->vIndex)
                                  : 0;
            const size_t there = to > k && to <= end ? shortest[to - i] : 0;   // (0: out of the region)
            const bool element = r.OpCode == inPushIdxVar || r.OpCode == inPushGlobalIdxVar
                                 || r.OpCode == inStoreIdxVar || r.OpCode == inStoreGlobalIdxVar;
            shortest[k - i] = (element ? 4 : 1)
                              + (r.OpCode == inJump ? there
                                 : conditional      ? std::min(shortest[k + 1 - i], there)
                                                    : shortest[k + 1 - i]);
        }
        const size_t path = shortest[0];
        // (About three records' dispatches pay for reading a variable into a
        // register, as many for writing it back, as many for finding an
        // array's variable, and half of one for a constant; a loop of the
        // region's own pays for them with its turns.)
        // Straight statements (no jump among them) the stack's fused runs
        // take whole, about as fast as the registers run them: there the
        // entry and exit themselves, about EntryRecords records'
        // dispatches, count too.
        bool straight = true;
        for (size_t k = i; k < end && straight; ++k) {
            const TInstruction c = table[k]->OpCode;
            straight = c != inJump && c != inJumpIfFalse && c != inJumpIfTrue && c != inVarTest;
        }
        const size_t entry = straight ? EntryRecords : 0;
        if (region && !loops
            && (path < MinRegionRecords
                || path < 3 * (region->vars.size() + region->written.size() + region->arrays.size())
                              + size_t(region->constantCount) / 2 + entry)) {
            return end;
        }
        if (!region)
            return ends.empty() ? i + 1 : ends[0];
        R* head = table[i];
        TFusedMore* f;
        if (runAt(i)) {
            f = moreAt(i);
        } else {
            f = binding.moreRuns.Add();
            f->more = true;
            f->headHandler = head->Compute;
            f->original = {head->vInteger1, head->vSmallInt, head->vSave2};
            head->SetBinding(static_cast<F*>(f));
        }
        region->stepHandler = head->Compute;
        f->loop = region.get();
        f->cover(int32_t(i + 1), int32_t(end - i - 1));
        binding.loops.push_back(std::move(region));
        head->Compute = &H::hRegion;
        return end;
    };
    // Regions that hold whole loops first, then the loops inside them as
    // regions of their own: where a turn leaves the outer region, the
    // plain records go on into the loop's own region.
    std::vector<std::pair<size_t, size_t>> outer;
    for (size_t i = 0; i < n;) {
        const size_t next = regionAt(i, true);
        if (table[i]->Compute == &H::hRegion)
            outer.emplace_back(i, next);
        i = next;
    }
    for (const auto& [head, end] : outer)
        for (size_t i = head + 1; i < end;)
            i = loopHead[i] && table[i]->Compute != &H::hRegion ? regionAt(i, false) : i + 1;
}

} // namespace fused
