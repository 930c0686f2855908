#pragma once
// Declaration texts shared by the languages' refactors: the argument lists
// of a host method and of a script routine, each written as its language
// writes an argument.
#include <QString>

class TatMethod;
class TatRoutineInfo;

// How a language writes the arguments of a declaration.
struct TatArgumentSpelling {
    const char* byReference;   // before an argument passed by reference ("var ", "ByRef ")
    const char* typeAfter;     // between a name and its type (": ", " AS ")
    const char* between;       // between two arguments ("; ", ", ")
};

// A host method's arguments: their names ("Param" and the index where one
// has none), types and default values.
QString MethodArgumentsText(const TatMethod* method, const TatArgumentSpelling& spelling);
// A script routine's arguments: their names ("Param" and the index where
// one has none) and declared types.
QString RoutineArgumentsText(const TatRoutineInfo* routine, const TatArgumentSpelling& spelling);
