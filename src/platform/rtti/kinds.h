#pragma once
// Small enumerations shared by the type descriptors and the boxed value.
#include <cstdint>

namespace rtti {

// Kind of a type, in the order and with the ordinals of Delphi's TTypeKind,
// so the script engine maps it to its own type tag by ordinal.
enum TypeKind : uint8_t {
    tkUnknown, tkInteger, tkChar, tkEnumeration, tkFloat, tkString, tkSet,
    tkClass, tkMethod, tkWChar, tkLString, tkWString, tkVariant, tkArray,
    tkRecord, tkInterface, tkInt64, tkDynArray, tkUString, tkClassRef,
    tkPointer, tkProcedure, tkMRecord
};

// Storage of an ordinal type (the 64-bit ones are tkInt64 types).
enum class OrdType : uint8_t { SByte, UByte, SWord, UWord, SLong, ULong, SQWord, UQWord };

enum class FloatKind : uint8_t { Single, Double, Extended, Comp, Curr };

enum class Visibility : uint8_t { Private, Protected, Public, Published };

enum class MethodKind : uint8_t {
    Procedure, Function, Constructor, Destructor, ClassProcedure, ClassFunction
};

} // namespace rtti
