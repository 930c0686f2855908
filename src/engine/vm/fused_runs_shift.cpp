// The fused runs of shl and shr: the handlers (fused_runs.h) for every tail
// and operand shape, each standing for the records push A, push B, the
// operator [, store | jump-if | jump] (see fused_runs.cpp).
#include "engine/vm/fused_runs.h"

TGenericProc fused::shiftRun(TInstruction op, int tailKind, int shape)
{
    switch (op) {
    case inOperShl: return runFor<inOperShl>(tailKind, shape);
    default: return runFor<inOperShr>(tailKind, shape);
    }
}
