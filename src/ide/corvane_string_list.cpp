/*
 * Registers the string list class and its script constructor, CreateList.
 */
#include "ide/corvane_string_list.h"
#include "platform/rtti/declare.h"

VORN_RTTI_CLASS_UNIT(TCorvaneStringList, TStringList, "UMain")
{
    cls.constructor<>("CreateList");
}
