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
// sub-expression (in parentheses with wrap, else between blanks).
QString OperandToScript(const Operand* operand, bool wrap, bool quoteLiteral);
// The body line of expression index: the expression, or with stored
// results the SetProperty call; "// parse tree is empty" outside the list.
QString ExpressionLine(const Expressions& item, int index);
// The Calculate function of one expression.
QStringList ParseTreeScript(const Expressions& item, int index);
// The Calculate function of every expression, followed by the first
// script expression's lines; empty when the item has neither.
QStringList ConvertAllExpressions(const Expressions& item);

} // namespace ide
