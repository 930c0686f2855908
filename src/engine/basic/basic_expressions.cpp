// Basic's own part of expressions and name chains: the special words
// (constant values only: EXIT is a statement of the grammar); the rest is
// shared with the other front ends.
#include "engine/basic/basic_script.h"

bool TatBasicScript::resolveSpecialWord(const QString& upperName, TDataOperation operation)
{
    if (operation != doRead)
        return false;
    static const char* const values[] = {"TRUE", "FALSE", "NULL", "EMPTY", "NOTHING"};
    return pushSpecialValue(upperName, values);
}
