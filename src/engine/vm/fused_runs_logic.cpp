// The fused runs of and, or and xor: the handlers (fused_runs.h) for every
// tail and operand shape, each standing for the records push A, push B, the
// operator [, store | jump-if | jump] (see fused_runs.cpp).
#include "engine/vm/fused_runs.h"

TGenericProc fused::logicRun(TInstruction op, int tailKind, int shape)
{
    switch (op) {
    case inOperAnd: return runFor<inOperAnd>(tailKind, shape);
    case inOperOr: return runFor<inOperOr>(tailKind, shape);
    default: return runFor<inOperXor>(tailKind, shape);
    }
}
