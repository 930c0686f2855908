#pragma once
// The string list that IDE scripts create: TCorvaneStringList.CreateList
// gives a new empty list with the string list's defaults.
#include "libraries/string_list.h"

class TCorvaneStringList : public TStringList {
    VORN_CLASS(TCorvaneStringList)
};
