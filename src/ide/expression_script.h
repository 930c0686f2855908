#pragma once
// Turns the parse trees of an item's expression definition into Pascal
// script text: one Calculate function whose body evaluates each
// expression and, when the definition stores results, writes each result
// into its item property through the data API.
#include <QString>
#include <QStringList>

class Expression;
class Expressions;
class Operand;

namespace ide {

// The script text of one expression ("// expression not assigned" for
// none; empty for an operator it does not know).
QString ExpressionToScript(const Expression* expression);
// An operand: a property read, a literal (quoted when asked) or a
// sub-expression (in parentheses with wrap, else between blanks). Texts are
// written as Pascal strings on one line: a line break in a literal or a
// name becomes its character code ('a'#13#10'b').
QString OperandToScript(const Operand* operand, bool wrap, bool quoteLiteral);
// The number of operands an operator takes (0 for one it does not know).
int OperandCount(const QString& op);
// The body line of expression index, a statement: the expression as the
// function's result, or with stored results the SetProperty call. An
// expression with a part missing or unknown is the same line commented out
// (its text is no expression), a missing one "// expression not assigned";
// "// parse tree is empty" outside the list.
QString ExpressionLine(const Expressions& item, int index);
// The Calculate function of one expression.
QStringList ParseTreeScript(const Expressions& item, int index);
// The Calculate function of every expression, followed by the first
// script expression's lines; empty when the item has neither.
QStringList ConvertAllExpressions(const Expressions& item);

} // namespace ide
