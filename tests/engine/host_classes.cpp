/*
 * Implements the class support that VORN_CLASS declares, naming each class's direct base.
 */
#include "host_classes.h"

VORN_CLASS_IMPL(TTestShape, TObject)
VORN_CLASS_IMPL(TTestRect, TTestShape)
VORN_CLASS_IMPL(TTestSquare, TTestRect)
VORN_CLASS_IMPL(TTestOther, TObject)
VORN_CLASS_IMPL(TTestUnregistered, TObject)
VORN_CLASS_IMPL(TTestLibrary, TatScripterLibrary)
