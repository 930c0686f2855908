// The fused runs of + and -: the handlers (fused_runs.h) for every tail and
// operand shape, each standing for the records push A, push B, the operator
// [, store] (see fused_runs.cpp).
#include "engine/vm/fused_runs.h"

TGenericProc fused::addSubRun(TInstruction op, int tailKind, int shape)
{
    switch (op) {
    case inOperAdd: return runFor<inOperAdd>(tailKind, shape);
    default: return runFor<inOperSub>(tailKind, shape);
    }
}
