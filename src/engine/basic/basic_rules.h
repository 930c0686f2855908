/*
 * Numbers the Basic grammar rules so that handlers can be attached to a rule and a node's
 * NoTerminalIndex() compared with it. The values run from 0 to 80 without a gap, one for each of
 * the 81 rules, so inserting or moving a rule in the grammar text means renumbering those after it
 * here.
 */
#pragma once
// Rule indexes of the Basic grammar (the rule's line in the grammar text),
// by which the code generators recognise parse-tree nodes.
namespace basic_rules {
// A plain enum converts to int without a cast, and the namespace keeps common names such as If and
// String out of the global scope.
enum : int {
    Program = 0, Main = 1, Uses = 2, Imports = 3, Subroutine = 4, Function = 5, SubVisibility = 6, External = 7,
    Filename = 8, ExternalName = 9, CallingConvention = 10, InputArgs = 11, Forward = 12, ByRef = 13, ByVal = 14,
    ArgType = 15, VarDecl = 16, ConstDecl = 17, VarList = 18, GlobalDecl = 19, GlobalVisibility = 20,
    Statement = 21, Call = 22, CallCode = 23, DataVal = 24, DataValCode = 25, DataRef = 26, DataRefCode = 27,
    NewCall = 28, NewCallCode = 29, ArgList = 30, Indexing = 31, Assign = 32, PushOutput = 33, For = 34,
    ForControl = 35, Step = 36, DoLoop = 37, TestLoop = 38, TestLoopExpr = 39, LoopTest = 40, LoopTestExpr = 41,
    While = 42, Until = 43, WhileEnd = 44, WhileEndExpr = 45, If = 46, Then = 47, ThenSingle = 48, ElseIf = 49,
    Else = 50, ElseSingle = 51, Expression = 52, Operator = 53, Unary = 54, Label = 55, Id = 56, Real = 57,
    Hex = 58, Frac = 59, Exp = 60, String = 61, Vector = 62, Try = 63, Finally = 64, Except = 65,
    TryStatements = 66, TryUpshot = 67, Case = 68, CaseExpr = 69, CaseBranch = 70, CaseTest = 71, CaseMatch = 72,
    Exit = 73, ExitSub = 74, ExitFunction = 75, ExitDo = 76, ExitFor = 77, Return = 78, With = 79, WithObj = 80,
};
} // namespace basic_rules
