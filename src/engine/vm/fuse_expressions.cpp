// Binding of the fused handlers: which record sequences of a bound list
// become which runs, what their head records carry, the chains from one run
// into the next, statements of Double operations, the guards of element
// reads pushed as references, and for loops and regions in registers. The
// handlers' own files say which records each stands for.
#include "engine/vm/loop_program.h"

namespace {

// The operand a push record supplies; false for pushes that cannot be fused.
bool operandOf(const R& r, F::Operand& o, Variant& constant)
{
    switch (r.OpCode) {
    case inPushVar:
    case inPushGlobalVar:
        if (!F::offsetFits(r.vInteger))
            return false;
        o.source = r.OpCode == inPushVar ? F::sLocal : F::sGlobal;
        o.offset = r.vInteger;
        return true;
    case inPushInteger:
        if (r.vByte)
            return false;   // unsigned constants take the plain path
        o.source = F::sConst;
        constant = Variant::fromInt64(r.valueInt64);
        return true;
    case inPushDouble: o.source = F::sConst; constant = Variant(r.vDouble); return true;
    case inPushString: o.source = F::sConst; constant = *static_cast<const Variant*>(r.vPointer2); return true;
    default: return false;
    }
}

// A run's operands fit its head record's fields (see Shape): slots of 16
// bits, globals inside the stack.
bool fitsHead(const F& f)
{
    auto fits = [](const F::Operand& o) {
        if (o.source == F::sGlobal)
            return o.offset >= 0 && o.offset < M::StackSize;
        return o.source != F::sLocal || (o.offset >= INT16_MIN && o.offset <= INT16_MAX);
    };
    const bool slotted = f.tail == F::tStore || f.tail == F::tElement || f.tail == F::tElementStore;
    return fits(f.left) && fits(f.right) && (!slotted || f.tailLocal || (f.tailSlot >= 0 && f.tailSlot < M::StackSize));
}

// The third index of an element run at three (see kThreeIndexes): a local,
// a global or an Integer constant.
struct ThirdIndex {
    F::Operand operand;
    Variant constant;
};

// Whether an index after the first of a run at three indexes fits its half
// of vSave2: a constant of 32 bits, a global inside the stack.
bool fitsHalf(const F::Operand& o, const Variant& constant)
{
    if (o.source == F::sConst)
        return constant.vt() == varInt64 && fastvalue::fitsInt32(constant.rawInt64());
    return o.source == F::sLocal || (o.offset >= 0 && o.offset < M::StackSize);
}

// Writes what a run reads into its head record (see Shape); third: the
// third index of an element run at three.
void placeInHead(R& head, const F& f, const Variant& leftConst, const Variant& rightConst, const R* jumpTarget,
                 const ThirdIndex* third = nullptr)
{
    auto slot = [](const F::Operand& o) { return o.source == F::sLocal || o.source == F::sGlobal ? o.offset : 0; };
    uint32_t flags = uint16_t(int16_t(slot(f.left)));
    if (f.left.source == F::sLocal)
        flags |= kLeftLocal;
    if (f.left.source == F::sConst && leftConst.vt() == varDouble)
        flags |= kLeftDouble;
    if (f.right.source == F::sLocal)
        flags |= kRightLocal;
    if (f.right.source == F::sConst && rightConst.vt() == varDouble)
        flags |= kRightDouble;
    if (f.jumpWhen)
        flags |= kJumpWhen;
    if (f.tail == F::tStore && f.tailLocal)
        flags |= kStoreLocal;
    if (f.loopTest)
        flags |= kLoopTest;
    head.vInteger1 = int32_t(flags);
    head.vSmallInt = int16_t(slot(f.right));
    if (f.right.source == F::sConst && f.onStack == 0)   // the second push's constant
        head.vSave2 = rightConst.vt() == varDouble ? std::bit_cast<intptr_t>(rightConst.rawDouble())
                                                    : intptr_t(rightConst.rawInt64());
    const bool element = f.tail == F::tElement || f.tail == F::tElementStore;
    if (element) {
        uint32_t more = 0;
        if (f.left.source == F::sConst)
            more |= kIndexConst;
        if (f.right.source != F::sStack)
            more |= kTwoIndexes;
        if (f.right.source == F::sConst)
            more |= kRightIndexConst;
        if (f.tailLocal)
            more |= kStoreLocal;
        if (f.lent)
            more |= kLent;
        if (f.lentArith)
            more |= kLentArith;
        if (third) {
            // (The second and third index in vSave2's halves.)
            auto half = [](const F::Operand& o, const Variant& constant) {
                return uint32_t(o.source == F::sConst ? int32_t(constant.rawInt64()) : o.offset);
            };
            more |= kThreeIndexes;
            if (third->operand.source == F::sConst)
                more |= kThirdIndexConst;
            if (third->operand.source == F::sLocal)
                more |= kThirdLocal;
            head.vSave2 = intptr_t(uint64_t(half(f.right, rightConst))
                                   | uint64_t(half(third->operand, third->constant)) << 32);
        }
        head.vInteger1 = int32_t(uint32_t(head.vInteger1) | more);
    }
    if (f.tail == F::tStore || element)
        head.vPointer = reinterpret_cast<void*>(intptr_t(f.tailSlot));
    else if (f.tail == F::tJumpIfFalse || f.tail == F::tJumpIfTrue)
        head.vPointer = const_cast<R*>(jumpTarget);
}

// Plain records a fused run goes on with directly (one pass of the record
// loop less): calls, returns, the pushes and copies of variables, and the
// "and", "or" and short-circuit tests that take a comparison's result.
bool runsFromChain(TInstruction op)
{
    switch (op) {
    case inCall: case inRet: case inPushVar: case inPushGlobalVar: case inPushOutput: case inCopyVar:
    case inOperAnd: case inOperOr: case inTestIfFalse: case inTestIfTrue:
        return true;
    default:
        return false;
    }
}

} // namespace

void H::fuseExpressions(M& m, const TRecordSteps& table)
{
    const size_t n = table.size();
    // Statements that store into the text they start from (before the runs
    // take their records' handlers: a run gives way to the records there).
    fused::appendChains(table);
    // Records execution may reach other than from the record before them.
    std::vector<bool> leader(n, false);
    // Where a try block's parts begin and end: a run is never chained
    // across them (the block's own loop stops there).
    std::vector<bool> tryEdge(n, false);
    auto mark = [&](const void* target, bool edge = false) {
        if (!target)
            return;
        const size_t at = size_t(static_cast<const R*>(target)->vIndex);
        leader[at] = true;
        if (edge)
            tryEdge[at] = true;
    };
    for (R* r : table) {
        switch (r->OpCode) {
        case inJumpIfFalse: case inJumpIfTrue: case inJump: case inCall: case inTestIfFalse: case inTestIfTrue:
        case inVarTest: case inVarTestInteger: case inVarTestDouble: case inVarTestString: case inVarTestVar:
            mark(r->vPointer);
            break;
        case inTryFinally: case inTryExcept:
            mark(r->vPointer, true);
            mark(r->vPointer2, true);
            mark(r->Next, true);
            break;
        default:
            break;
        }
    }
    // Try blocks (record, first record after its handler part): a jump may
    // take a store with it only within the same blocks.
    std::vector<std::pair<int, int>> tries;
    for (R* r : table)
        if (r->OpCode == inTryFinally || r->OpCode == inTryExcept)
            tries.emplace_back(r->vIndex, r->vInteger2);
    auto sameTryBlocks = [&](int a, int b) {
        for (const auto& [t, end] : tries)
            if ((t < a && a < end) != (t < b && b < end))
                return false;
        return true;
    };
    // Element reads only compared or taken by an operator: pushed as
    // references to the elements; those only compared also a text's
    // character as a reference to the shared one.
    fused::LentReads lentOut = fused::lentReads(table, leader);
    const std::vector<bool>& lent = lentOut.lent;
    for (size_t k = 0; k < n; ++k)
        if (lent[k]) {
            const bool global = table[k]->OpCode != inPushIdxVar;
            table[k]->Compute = lentOut.arith[k] ? (global ? &H::hPushGlobalIdxVarLent : &H::hPushIdxVarLent)
                                                 : (global ? &H::hPushGlobalIdxVarCompared : &H::hPushIdxVarCompared);
        }
    auto isOperator = [&](size_t k) { return isFusedOp(table[k]->OpCode); };
    TBindingStore& binding = m.Program()->BindingStore();
    // The fused run a record heads (its binding data; binding cleared it).
    auto runAt = [&table](size_t k) { return static_cast<F*>(table[k]->Binding()); };
    size_t i = 0;
    while (i < n) {
        R* head = table[i];
        // (Made a TFusedMore only where it needs one: see TFusedMore.)
        TFusedMore f;
        Variant leftConst;   // a constant left operand (the head's; the run keeps no copy)
        // A constant right operand, and the push that gives it: the run
        // keeps it only as a string's pooled copy (see TFusedMore).
        Variant rightConst;
        const R* rightPush = nullptr;
        size_t k;   // index of the operator record
        bool caseTest = false;
        ThirdIndex third;
        bool three = false;   // an element run at three indexes
        if (isPush(head->OpCode) && i + 2 < n && isPush(table[i + 1]->OpCode) && isOperator(i + 2) && !leader[i + 1]
            && !leader[i + 2] && operandOf(*head, f.left, leftConst)
            && operandOf(*table[i + 1], f.right, rightConst)) {
            rightPush = table[i + 1];
            k = i + 2;
        } else if (isPush(head->OpCode) && i + 1 < n && isOperator(i + 1) && !leader[i + 1]
                   && operandOf(*head, f.right, rightConst)) {
            rightPush = head;
            f.left = F::Operand{F::sStack, -1};   // the value below the pushed one
            f.onStack = 1;
            k = i + 1;
        } else if (isPush(head->OpCode) && i + 1 < n && table[i + 1]->OpCode == inVarTest && !leader[i + 1]
                   && F::offsetFits(table[i + 1]->vInteger2) && operandOf(*head, f.right, rightConst)) {
            rightPush = head;
            // A case test: the pushed value and the case's value (a local)
            // compared for equality, a jump as the test's flag says.
            f.left = F::Operand{F::sLocal, table[i + 1]->vInteger2};
            k = i + 1;
            caseTest = true;
        } else if (isOperator(i) && i + 1 < n && !leader[i + 1] && head->Compute != &H::hAppendPiece
                   && head->Compute != &H::hAppendAdd
                   && (table[i + 1]->OpCode == inStoreVar || table[i + 1]->OpCode == inStoreGlobalVar
                       || (testedByJump(head->OpCode)
                           && (table[i + 1]->OpCode == inJumpIfFalse || table[i + 1]->OpCode == inJumpIfTrue)))) {
            f.left = F::Operand{F::sStack, -2};
            f.right = F::Operand{F::sStack, -1};
            f.onStack = 2;
            k = i;
        } else if (const int indexes = fused::elementAccess(table, leader, i);
                   indexes > 0 && operandOf(*head, f.left, leftConst)
                   && (indexes == 1 || operandOf(*table[i + 1], f.right, rightConst))
                   && (indexes < 3
                       || (operandOf(*table[i + 2], third.operand, third.constant) && fitsHalf(f.right, rightConst)
                           && fitsHalf(third.operand, third.constant)))) {
            // An element at one to three indexes pushed just before.
            k = i + size_t(indexes);
            if (indexes >= 2)
                rightPush = table[i + 1];
            three = indexes == 3;
            const TInstruction access = table[k]->OpCode;
            f.tail = access == inPushIdxVar || access == inPushGlobalIdxVar ? F::tElement : F::tElementStore;
            f.tailSlot = table[k]->vInteger;
            f.tailLocal = access != inPushGlobalIdxVar && access != inStoreGlobalIdxVar;
            f.lent = lent[k];
            f.lentArith = lentOut.arith[k];
        } else {
            ++i;
            continue;
        }
        f.op = caseTest ? inOperEqual : table[k]->OpCode;
        f.loopTest = !caseTest && isCompareOp(f.op) && table[k]->vByte == kForTest;
        size_t last = k;
        R* continueAt = nullptr;
        R* jumpTarget = nullptr;
        TGenericProc forStep = nullptr;
        R* forBody = nullptr;
        if (caseTest) {
            f.tail = table[k]->vByte ? F::tJumpIfTrue : F::tJumpIfFalse;
            jumpTarget = static_cast<R*>(table[k]->vPointer);
        } else if (f.tail != F::tElement && f.tail != F::tElementStore && k + 1 < n && !leader[k + 1]) {
            const R* t = table[k + 1];
            if (t->OpCode == inStoreVar || t->OpCode == inStoreGlobalVar) {
                f.tail = F::tStore;
                f.tailSlot = t->vInteger;
                f.tailLocal = t->OpCode == inStoreVar;
                last = k + 1;
            } else if (testedByJump(f.op) && (t->OpCode == inJumpIfFalse || t->OpCode == inJumpIfTrue)) {
                f.tail = t->OpCode == inJumpIfFalse ? F::tJumpIfFalse : F::tJumpIfTrue;
                jumpTarget = static_cast<R*>(t->vPointer);
                last = k + 1;
            } else if (t->OpCode == inJump && k > i) {
                R* target = static_cast<R*>(t->vPointer);
                if (target && (target->OpCode == inStoreVar || target->OpCode == inStoreGlobalVar)
                    && sameTryBlocks(target->vIndex, t->vIndex)) {
                    // A jump to a store (the step of a for loop jumping back
                    // to where the counter is stored): store here and go on
                    // after the store record.
                    f.tail = F::tStore;
                    f.tailSlot = target->vInteger;
                    f.tailLocal = target->OpCode == inStoreVar;
                    continueAt = target->Next;
                    // The loop test after the store: the step, the test and
                    // the jump out of the loop in one run.
                    const R* t1 = target->Next;
                    const R* t2 = t1 ? t1->Next : nullptr;
                    const R* t3 = t2 ? t2->Next : nullptr;
                    const R* t4 = t3 ? t3->Next : nullptr;
                    const TInstruction counterPush = f.tailLocal ? inPushVar : inPushGlobalVar;
                    if (f.op == inOperAdd && k == i + 2 && f.left.source == F::sConst
                        && f.right.source == (f.tailLocal ? F::sLocal : F::sGlobal) && f.right.offset == f.tailSlot
                        && t4 && t1->OpCode == counterPush && t1->vInteger == f.tailSlot
                        && (t2->OpCode == inPushVar || t2->OpCode == inPushGlobalVar) && t2->vInteger >= INT16_MIN
                        && t2->vInteger <= INT16_MAX && (t3->OpCode == inOperLE || t3->OpCode == inOperGE)
                        && t4->OpCode == inJumpIfFalse && sameTryBlocks(t4->vIndex, t->vIndex)
                        && (f.tailLocal ? F::offsetFits(f.tailSlot) : f.tailSlot >= 0 && f.tailSlot < M::StackSize)
                        && (t2->OpCode == inPushVar || (t2->vInteger >= 0 && t2->vInteger < M::StackSize))
                        && !(t2->OpCode == counterPush && t2->vInteger == f.tailSlot)) {
                        const bool stopGlobal = t2->OpCode == inPushGlobalVar;
                        const bool intStep = head->OpCode == inPushInteger;
                        forStep = fused::forStepHandler(!f.tailLocal, stopGlobal, t3->OpCode, intStep);
                        f.tail = F::tForStep;
                        f.left = F::Operand{f.tailLocal ? F::sLocal : F::sGlobal, f.tailSlot};
                        f.right = F::Operand{stopGlobal ? F::sGlobal : F::sLocal, t2->vInteger};
                        f.op = t3->OpCode;
                        jumpTarget = static_cast<R*>(t4->vPointer);
                        forBody = t4->Next;
                        f.cover(target->vIndex, 5);   // the store, t1 .. t4
                    }
                } else {
                    f.tail = F::tPushJump;
                    jumpTarget = target;
                }
                last = k + 1;
            }
        }
        if (last == i) {   // an operator alone is not worth a fused run
            ++i;
            continue;
        }
        TGenericProc handler = forStep ? forStep : fitsHead(f) ? fused::runHandler(f, leftConst, rightConst) : nullptr;
        if (f.tail == F::tElement || f.tail == F::tElementStore) {
            // An operator + - * / right after a read by arithmetic, on its
            // plain handler (not a join of an append), with no try block's
            // part beginning there: the read may operate it (hElementShapedOp).
            const R* next = table[last]->Next;
            const bool operated = f.tail == F::tElement && f.lentArith && !continueAt && next
                                  && next->vByte == 0 && next->Compute == H::table()[next->OpCode]
                                  && !tryEdge[size_t(next->vIndex)];
            const int indexes = three ? 3 : f.right.source != F::sStack ? 2 : 1;
            handler = !fitsHead(f) ? nullptr
                                   : H::elementHandler(f.tail == F::tElementStore, f.lent, indexes,
                                                       f.left.source == F::sConst, f.right.source == F::sConst,
                                                       operated ? next->OpCode : inPrepare);
        }
        if (!handler) {
            ++i;
            continue;
        }
        f.cover(int32_t(i + 1), int32_t(last - i));
        if (continueAt && !forStep)
            f.cover(static_cast<const R*>(table[last]->vPointer)->vIndex);   // the store jumped to
        R* after = continueAt ? continueAt : table[last]->Next;
        R* goesOn = after;
        switch (f.tail) {
        case F::tPushJump: goesOn = jumpTarget; break;
        case F::tForStep: goesOn = forBody; break;
        default:
            if (f.tail == F::tJumpIfFalse || f.tail == F::tJumpIfTrue) {
                f.jumpWhen = f.tail == F::tJumpIfTrue;
            }
            // The record it falls into (for a conditional jump: when it does
            // not jump) may run from it at once, jumped to from elsewhere or
            // not, unless a try block's part begins or ends there.
            if (after && !tryEdge[size_t(after->vIndex)])
                f.chains = true;
            break;
        }
        // A string push's constant is in vPointer2, which the run takes:
        // on its own it pushes the run's copy.
        f.headHandler = head->OpCode == inPushString ? &H::hPushRunString : head->Compute;
        // (Read before the head's vPointer2 takes where the run goes on.)
        const Variant* rightString = f.right.source == F::sConst && rightConst.isString() && rightPush
                                         ? static_cast<const Variant*>(rightPush->vPointer2)
                                         : nullptr;
        const F::Original original{head->vInteger1, head->vSmallInt, head->vSave2};
        F* data;
        if (rightString || !original.zero() || f.covered2.count) {
            TFusedMore* more = binding.moreRuns.Add();
            *more = f;
            more->more = true;
            more->rightString = rightString;
            more->original = original;
            data = more;
        } else {
            data = binding.runs.Add();
            *data = static_cast<const F&>(f);
        }
        const F& e = *data;
        head->SetBinding(data);
        head->vPointer2 = goesOn;
        if (forStep) {
            head->vInteger1 = e.left.offset;
            head->vSmallInt = int16_t(e.right.offset);
            head->vPointer = jumpTarget;
        } else {
            placeInHead(*head, e, leftConst, rightConst, jumpTarget, three ? &third : nullptr);
        }
        head->Compute = handler;
        i = last + 1;
    }

    // Chains: a run goes on with the run it falls into, at most MaxChain
    // runs from one head; a circle of runs is cut.
    std::vector<int8_t> depth(n, -1);   // -1 not settled, -2 being settled
    // Each chain is followed with a list up to a settled run, a circle or its
    // end, then settled backwards: long chains need no native stack.
    std::vector<size_t> path;
    for (size_t h = 0; h < n; ++h) {
        if (depth[h] >= 0 || !runAt(h))
            continue;
        path.clear();
        size_t x = h;
        int next = 0;
        bool lastChains = true;   // the last run on the path falls into another
        for (;;) {
            if (depth[x] >= 0) {
                next = depth[x];
                break;
            }
            if (depth[x] == -2) {
                next = MaxChain;   // a circle: the run that closes it does not chain
                break;
            }
            depth[x] = -2;
            path.push_back(x);
            // The record the run falls into and may go on with (where it
            // goes on, its vPointer2, still without the chain's mark).
            const R* c = runAt(x)->chains ? static_cast<const R*>(table[x]->vPointer2) : nullptr;
            if (!c || !runAt(size_t(c->vIndex))) {
                // A plain record the run falls into may run from it at once
                // and ends the chain (not a jump, which goes on itself).
                lastChains = c && runsFromChain(c->OpCode);
                next = 0;
                break;
            }
            x = size_t(c->vIndex);
        }
        for (size_t k = path.size(); k-- > 0;) {
            const size_t at = path[k];
            int d = 0;
            if ((k + 1 < path.size() || lastChains) && next + 1 < MaxChain) {
                table[at]->vPointer2 = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(table[at]->vPointer2) | 1);
                d = next + 1;
            }
            depth[at] = int8_t(d);
            next = d;
        }
    }
    // (Given back before the statement runs and the regions are made.)
    std::vector<int8_t>().swap(depth);
    std::vector<size_t>().swap(path);

    // The run record k heads as a TFusedMore (moved into one if it is not).
    auto moreAt = [&](size_t k) { return fused::moreRunAt(binding, *table[k]); };

    // Statements of two or three operations whose runs follow each other:
    //   push a, push b, op A | push c, push d, op B | op C, store x
    //   push a, push b, op A | push c, op B, store x
    // The first run's head runs the statement; its own handler stays for
    // what the statement run does not take.
    auto leafOk = [](const F::Operand& o) {
        return o.source == F::sLocal || o.source == F::sConst
               || (o.source == F::sGlobal && o.offset >= 0 && o.offset < M::StackSize);
    };
    // Only where the plain records would go from one run to the next with
    // nothing in between (no jump into the statement: a try block's end is
    // one too).
    for (size_t i = 0; i + 3 < n; ++i) {
        F* a = runAt(i);
        F* b = runAt(i + 3);
        if (!a || !b || leader[i + 3] || a->tail != F::tPush || a->onStack != 0 || !isArith(a->op)
            || !isArith(b->op))
            continue;
        size_t lastHead;
        F* store;
        int leaves;
        F* c = i + 6 < n ? runAt(i + 6) : nullptr;
        if (b->onStack == 0 && b->tail == F::tPush && c && !leader[i + 6] && c->onStack == 2 && c->tail == F::tStore
            && isArith(c->op)) {
            leaves = 4;
            lastHead = i + 6;
            store = c;
        } else if (b->onStack == 1 && b->tail == F::tStore) {
            leaves = 3;
            lastHead = i + 3;
            store = b;
        } else {
            continue;
        }
        if (!leafOk(a->left) || !leafOk(a->right) || !leafOk(b->right) || (leaves == 4 && !leafOk(b->left))
            || (!store->tailLocal && (store->tailSlot < 0 || store->tailSlot >= M::StackSize)))
            continue;
        F::Statement t;
        // A left constant is its head's push (of a number: the runs are
        // arithmetic).
        auto headConst = [](const R& head) {
            return head.OpCode == inPushDouble ? Variant(head.vDouble) : Variant::fromInt64(head.valueInt64);
        };
        const Variant aLeft = headConst(*table[i]), bLeft = headConst(*table[i + 3]);
        // A right constant is the second push's (a: push, push, op; b the
        // same with four leaves), or the head's own (b: push, op).
        const Variant aRight = headConst(*table[i + 1]), bRight = headConst(*table[leaves == 4 ? i + 4 : i + 3]);
        const std::pair<const F::Operand*, const Variant*> leaf[4] = {
            {&a->left, &aLeft}, {&a->right, &aRight},
            {leaves == 4 ? &b->left : &b->right, leaves == 4 ? &bLeft : &bRight},
            {&b->right, &bRight}};
        int kinds[4] = {};
        for (int k = 0; k < leaves; ++k) {
            const F::Operand& o = *leaf[k].first;
            F::Statement::Leaf& l = t.leaf[k];
            l.offset = o.offset;
            kinds[k] = o.source == F::sLocal ? kLeafLocal : o.source == F::sGlobal ? kLeafGlobal : kLeafConst;
            if (o.source == F::sConst) {
                const Variant& c = *leaf[k].second;
                const bool integer = c.vt() != varDouble;
                l.value = integer ? double(c.rawInt64()) : c.rawDouble();
                t.constInts |= integer ? 1u << k : 0u;
            }
        }
        t.storeSlot = store->tailSlot;
        t.storeLocal = store->tailLocal;
        t.last = table[lastHead];
        t.fallback = table[i]->Compute;
        t.compute = fused::statementCompute(leaves, a->op, b->op, leaves == 4 ? store->op : inOperAdd);
        // The first run, with the statement, moves to a statement run.
        TStatementRun* run = binding.statements.Add();
        if (a->more)
            static_cast<TFusedMore&>(*run) = static_cast<const TFusedMore&>(*a);
        else
            static_cast<F&>(*run) = *a;
        run->more = true;
        run->statement = t;
        run->statementRun = true;
        // The debugger splits the statement where any of its records is patched.
        for (size_t c = i + 3; c <= lastHead; c += 3) {
            run->cover(int32_t(c));
            runAt(c)->forEachRange([&](const F::Range& covered) { run->cover(covered.first, covered.count); });
        }
        table[i]->SetBinding(static_cast<F*>(run));
        table[i]->Compute = fused::statementFetch(leaves, kinds);
        i = lastHead;
    }

    // The guards of lent values (see lentReads): element reads given their
    // own handler and binding data (no run; an element read heads none
    // here, and a region headed by one later keeps this data as its own).
    for (const auto& [k, below] : lentOut.guards) {
        R* r = table[k];
        TFusedMore* g = binding.moreRuns.Add();
        g->more = true;
        g->original = F::Original{r->vInteger1, r->vSmallInt, r->vSave2};
        g->lentBelow = below;
        g->lent = lent[k];
        g->headHandler = r->OpCode == inPushIdxVar ? &H::hPushIdxVarGuarded : &H::hPushGlobalIdxVarGuarded;
        r->SetBinding(g);
        r->Compute = g->headHandler;
    }
    // (Read no more: given back before the loops' and regions' programs
    // are made.)
    std::vector<bool>().swap(leader);
    lentOut = fused::LentReads();

    // For loops with an Integer step whose body is integer work the step
    // runs in registers (see hForLoop).
    for (size_t i = 0; i < n; ++i) {
        F* f = runAt(i);
        R* head = table[i];
        if (!f || f->tail != F::tForStep || head->OpCode != inPushInteger || head->vByte || !head->vPointer2)
            continue;
        std::unique_ptr<TLoopProgram> loop = fused::loopProgram(table, *head, *f, false);
        if (!loop)
            loop = fused::loopProgram(table, *head, *f, true);
        if (!loop)
            continue;
        loop->stepHandler = head->Compute;
        const size_t body = size_t(static_cast<R*>(head->vPointer2)->vIndex);
        // The records the program is entered at besides the step (a body
        // that calls): each with binding data of its own, standing for the
        // body as the step does (the debugger splits it where a record of
        // the body is patched).
        for (const TLoopProgram::Entry& e : loop->entries) {
            TFusedMore* at = e.record->Binding() ? fused::moreRunAt(binding, *e.record) : nullptr;
            if (!at) {
                at = binding.moreRuns.Add();
                at->more = true;
                at->headHandler = e.record->Compute;
                at->original = {e.record->vInteger1, e.record->vSmallInt, e.record->vSave2};
                e.record->SetBinding(static_cast<F*>(at));
            }
            at->cover(int32_t(body), int32_t(i - body));
            auto entry = std::make_unique<TLoopEntry>();
            entry->program = loop.get();
            entry->op = e.op;
            entry->stepHandler = e.record->Compute;
            at->loop = entry.get();
            binding.loops.push_back(std::move(entry));
            e.record->Compute = &H::hLoopEntry;
        }
        loop->bodyHandler = static_cast<R*>(head->vPointer2)->Compute;
        TFusedMore* step = moreAt(i);
        step->loop = loop.get();
        binding.loops.push_back(std::move(loop));
        head->Compute = &H::hForLoop;
        // The step stands for the body too: the debugger splits the run
        // where any of its records is patched.
        step->cover(int32_t(body), int32_t(i - body));
    }

    fused::makeRegions(m, table, tryEdge);
}
