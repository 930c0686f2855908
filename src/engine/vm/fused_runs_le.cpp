// The fused runs of the comparison <=: the handlers (fused_runs.h) for every
// tail and operand shape, each standing for the records push A, push B, the
// operator [, store | jump-if | jump] (see fused_runs.cpp).
#include "engine/vm/fused_runs.h"

TGenericProc fused::lessOrEqualRun(TInstruction, int tailKind, int shape)
{
    return runFor<inOperLE>(tailKind, shape);
}
