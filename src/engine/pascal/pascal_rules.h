#pragma once
// Rule indexes of the Pascal grammar (the rule's line in the grammar text),
// by which the code generators recognise parse-tree nodes.
namespace pascal_rules {
enum : int {
    Program = 0, GlobalDecl = 1, Main = 2, Libraries = 3, Uses = 4, Imports = 5, Subroutine = 6,
    CallingConvention = 7, External = 8, Filename = 9, Forward = 10, Procedure = 11, Function = 12,
    InputArgs = 13, ByRef = 14, ByVal = 15, ConstDecl = 16, ConstExpr = 17, ConstName = 18, VarDecl = 19,
    VarList = 20, VarName = 21, VarType = 22, Statement = 23, Block = 24, Call = 25, CallCode = 26,
    CallPtr = 27, CallPtrCode = 28, DataVal = 29, DataValCode = 30, DataRef = 31, DataRefCode = 32,
    ArgList = 33, Indexing = 34, Assign = 35, PushOutput = 36, For = 37, ForControl = 38,
    ForDowntoControl = 39, Step = 40, While = 41, WhileControl = 42, Repeat = 43, Until = 44, If = 45,
    Then = 46, Else = 47, Expression = 48, Operator = 49, Unary = 50, Label = 51, Id = 52, Real = 53,
    Hex = 54, Frac = 55, Exp = 56, String = 57, Vector = 58, Try = 59, Finally = 60, Except = 61,
    TryStatements = 62, TryUpshot = 63, Case = 64, CaseExpr = 65, CaseBranch = 66, CaseTest = 67,
    CaseMatch = 68, With = 69, WithObj = 70, AsClass = 71, ArrayDecl = 72,
};
} // namespace pascal_rules
