#pragma once
// The engine's rules on top of the platform's variant: lenient conversions
// for host-routine arguments, the operator routines behind the machine's
// instructions, object references and by-reference values inside variants,
// display texts, the host's open arrays, and source-position decoding.
#include "engine/vm/instructions.h"
#include "platform/variant/variant.h"
#include <QString>
#include <QUuid>
#include <cstdint>

class TObject;
namespace rtti { class TypeInfo; class Property; }

// Type kinds of registered members, by the ordinals of the platform's kinds.
enum TatTypeKind : uint8_t {
    tkNone, tkInteger, tkChar, tkEnumeration, tkFloat, tkString, tkSet,
    tkClass, tkMethod, tkWChar, tkLString, tkWString, tkVariant, tkArray,
    tkRecord, tkInterface, tkInt64, tkDynArray, tkUString, tkClassRef,
    tkPointer, tkProcedure, tkMRecord
};

// --- Lenient conversions ----------------------------------------------------
int32_t VariantToInteger(const Variant& v);
int64_t VariantToInt64(const Variant& v);
uint64_t VariantToUInt64(const Variant& v);
double VariantToFloat(const Variant& v);
bool VariantToBoolean(const Variant& v);
QChar VariantToChar(const Variant& v);
QChar VariantToWideChar(const Variant& v);
// As VariantToInteger, except that a text is looked up as a value name of
// the enumeration type (-1 when no value has that name).
int64_t VariantToEnumOrdinal(const Variant& v, const rtti::TypeInfo* typeInfo);
// Ordinal, or for a one-dimensional array the set mask of its elements
// (element type from the set type when given).
int64_t VariantToOrdinal(const Variant& v, const rtti::TypeInfo* typeInfo);
// The first "," becomes "."; the value of the longest leading number, 0 when
// the text does not start with one.
double ParseFloatWithComma(const QString& s);
// Follows references; Null gives "".
QString VariantToString(const Variant& v);
int VariantLength(const Variant& v);
int VariantLowBound(const Variant& v);
int VariantHighBound(const Variant& v);

// --- Strict conversions (the platform's; raise its conversion errors) --------
int32_t VariantStrictInteger(const Variant& v);
int64_t VariantAsInt64(const Variant& v);
bool VariantIsTrue(const Variant& v);

// --- Tests -----------------------------------------------------------------
bool VariantIsNull(const Variant& v);
bool VariantIsString(const Variant& v);
bool VariantIsOrdinal(const Variant& v);
bool VariantIsByRef(const Variant& v);

// --- Construction ----------------------------------------------------------
Variant DoubleToVariant(double v);
Variant StringToVariant(const QString& v);
Variant BooleanToVariant(bool v);
Variant IntegerToVariant(int32_t v);
Variant Int64ToVariant(int64_t v);
Variant UInt64ToVariant(uint64_t v);
Variant Ordinal64ToVariant(uint64_t v, bool isUnsigned);
void VariantAssign(Variant& dest, const Variant& src);
// An object or class reference: its address as a signed 64-bit integer; nil is 0.
Variant ObjectToVariant(const TObject* obj);
Variant PointerToVariant(const void* p);
// Bounds 0 to n rounded: n + 1 empty elements.
Variant VariantArrayOfSize(double n);

// The live object whose address the value carries (read as VariantToInt64),
// or the live engine object behind a counted reference (a record wrapper);
// nullptr for 0, for a value that is no number, for an automation object
// and for an address where no object lives. Never dereferences an
// unchecked address.
TObject* VariantToObject(const Variant& v);
// The raw address a value carries, for engine-built values only (records,
// host variables); never use it on script-supplied values.
void* VariantToPointer(const Variant& v);

// --- References --------------------------------------------------------------
// One level: the target of a reference, else the value itself.
const Variant& VariantDeref(const Variant& v);
void VariantCopyDeref(Variant& dest, const Variant& v);
// The target of the reference v becomes a copy of value.
void VariantAssignByRef(Variant& v, const Variant& value);
// dest becomes a reference to the end of target's reference chain.
void VariantMakeRef(Variant& dest, Variant& target);

// --- Operators -------------------------------------------------------------
Variant VariantAdd(const Variant& a, const Variant& b);
Variant VariantSub(const Variant& a, const Variant& b);
Variant VariantMul(const Variant& a, const Variant& b);
Variant VariantDivide(const Variant& a, const Variant& b);
Variant VariantNeg(const Variant& a);
Variant VariantConcat(const Variant& a, const Variant& b);
// Bitwise on the low 32 bits of the rounded numbers; an Integer.
Variant VariantIntOr(const Variant& a, const Variant& b);
Variant VariantIntXor(const Variant& a, const Variant& b);
Variant VariantIntAnd(const Variant& a, const Variant& b);
// Shifts in 64 bits by the low 6 bits of b; the Integer result keeps the
// low 32 bits (shr lets zeros enter from the 64-bit top).
Variant VariantShl(const Variant& a, const Variant& b);
Variant VariantShr(const Variant& a, const Variant& b);
// Truncated quotient and remainder: an Integer when the value fits 32 bits,
// else an Int64 (a UInt64 for an unsigned result beyond it). An unsigned
// 64-bit operand counts with its own value, never its signed bit pattern.
Variant VariantIntDiv(const Variant& a, const Variant& b);
Variant VariantIntMod(const Variant& a, const Variant& b);
// An unsigned 64-bit value (not a reference) beyond the signed range: its
// div and mod need VariantIntDiv and VariantIntMod.
inline bool VariantIsLargeUInt64(const Variant& v) { return v.vt() == varUInt64 && v.rawUInt64() > uint64_t(INT64_MAX); }
Variant VariantPower(const Variant& a, const Variant& b);
bool VariantIsZero(const Variant& a);
bool VariantEqual(const Variant& a, const Variant& b);
bool VariantGreater(const Variant& a, const Variant& b);
bool VariantGreaterEqual(const Variant& a, const Variant& b);
bool VariantLess(const Variant& a, const Variant& b);
bool VariantLessEqual(const Variant& a, const Variant& b);

// The number of a value for the integer operators: an integer as it is,
// anything else its Double rounded halves-to-even into 64 bits.
int64_t VariantRoundedNumber(const Variant& v);

// --- Texts -------------------------------------------------------------------
// "Integer:5", "Boolean:True", "x"; "(unknown)" when the value has no text.
QString VariantToDisplayText(const Variant& v);
QString TypeInfoName(const rtti::TypeInfo* typeInfo);
QString PropInfoName(const rtti::Property* propInfo);

// --- Host open arrays ("array of const") ------------------------------------
// One element of a host's open array, with the kind ordinals of Delphi's
// TVarRec. A vtVariant element points at the caller's variant, which
// ExecuteSubroutine writes back after the run.
struct TVarRec {
    enum Kind : uint8_t {
        vtInteger = 0, vtBoolean = 1, vtChar = 2, vtExtended = 3, vtString = 4,
        vtPointer = 5, vtPChar = 6, vtObject = 7, vtClass = 8, vtWideChar = 9,
        vtPWideChar = 10, vtAnsiString = 11, vtCurrency = 12, vtVariant = 13,
        vtInterface = 14, vtWideString = 15, vtInt64 = 16, vtUnicodeString = 17
    };
    Kind VType = vtInteger;
    int64_t VInt = 0;            // Integer, Boolean, Int64, Currency (scaled by 10000)
    double VExtended = 0;
    QString VStr;                // strings and characters
    const void* VPtr = nullptr;  // Object, Pointer, Class, Interface
    Variant* VVariant = nullptr;

    TVarRec() = default;
    TVarRec(int32_t v) : VType(vtInteger), VInt(v) {}
    TVarRec(bool v) : VType(vtBoolean), VInt(v) {}
    TVarRec(double v) : VType(vtExtended), VExtended(v) {}
    TVarRec(int64_t v) : VType(vtInt64), VInt(v) {}
    TVarRec(const QString& v) : VType(vtUnicodeString), VStr(v) {}
    TVarRec(const char16_t* v) : VType(vtUnicodeString), VStr(QString::fromUtf16(v)) {}
    TVarRec(QChar c) : VType(vtWideChar), VStr(c) {}
    TVarRec(TObject* obj) : VType(vtObject), VPtr(obj) {}
    TVarRec(Variant* v) : VType(vtVariant), VVariant(v) {}
    static TVarRec ansiString(const QString& s) { TVarRec r; r.VType = vtAnsiString; r.VStr = s; return r; }
    static TVarRec currency(int64_t scaled) { TVarRec r; r.VType = vtCurrency; r.VInt = scaled; return r; }
    static TVarRec ofKind(Kind k) { TVarRec r; r.VType = k; return r; }
};
// Raises EatScripterFatal "Unsupported parameter type in array of const: %d".
Variant VarRecToVariant(const TVarRec& rec);

// --- Source positions and records ------------------------------------------
// 0-based line and column of an expanded position ((column << 20) + line).
int SourcePosLine(int pos);
int SourcePosCol(int pos);
// -1 for nil.
int GetInstructionLine(const TSimplifiedCode* code);
int GetInstructionCol(const TSimplifiedCode* code);

// --- Raw memory and small helpers ------------------------------------------
void WriteOrdinalBySize(void* dest, int64_t value, int size);
int64_t ReadOrdinalBySize(const void* src, int size);
inline TMachineProc MethodAsMachineProc(TMachineProc method) { return method; }
TatTypeKind TypeKindToAtTypeKind(int platformKind);
inline bool IsMethodAssigned(const TMachineProc& method) { return method.Assigned(); }
bool SameGUID(const QUuid& a, const QUuid& b);
