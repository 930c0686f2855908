/*
 * Renders expression trees as Pascal text by mutual recursion: ExpressionToScript() picks the form
 * for an operator and calls OperandToScript() for its operands, which calls back for nested
 * expressions. ExpressionLine() makes a statement of that text and comments it out if the tree is
 * incomplete, and the two functions after it wrap such lines in a Calculate function. Rendering a
 * tree with missing parts leaves gaps in the text rather than stopping, so the completeness check
 * is what keeps such lines from being compiled.
 */
#include "ide/expression_script.h"
#include "domain/models/script_expressions.h"
#include "ide/tool_window_support.h"
#include <QRegularExpression>

namespace ide {

namespace {

// A text as a Pascal string on one line: quotes doubled, and a control
// character (a line break above all) written as its character code between
// the quoted runs, as the compiler reads it back: 'a'#13#10'b'.
QString quoted(const QString& text)
{
    QString out;
    // Tells whether a quoted run is under way, so that a run is closed before a character code and
    // a new one opened after it. A tab between a and b gives 'a'#9'b'; a lone line feed gives #10
    // without quotes.
    bool open = false;
    for (const QChar c : text) {
        if (c.unicode() < 0x20) {
            if (open)
                out += u'\'';
            open = false;
            out += u'#' + QString::number(c.unicode());
            continue;
        }
        if (!open)
            out += u'\'';
        open = true;
        if (c == u'\'')
            out += u'\'';
        out += c;
    }
    if (open)
        out += u'\'';
    // Without this an empty text would vanish from the script and leave an argument missing.
    return out.isEmpty() ? QStringLiteral("''") : out;
}

// A literal that goes into the text unquoted must be a value, never code:
// numbers (without the blanks or line breaks around them) and the Boolean
// constants pass, anything else becomes a string.
QString bareLiteral(const QString& literal)
{
    if (IsPascalNumberLiteral(literal))
        return literal.trimmed();
    // The constants are not trimmed: TRUE passes as it is, but true with a blank before it becomes
    // a string.
    if (literal.compare(u"true", Qt::CaseInsensitive) == 0 || literal.compare(u"false", Qt::CaseInsensitive) == 0)
        return literal;
    return quoted(literal);
}

struct Binary {
    const char16_t* op;
    const char16_t* text;
    // Whether a literal operand is written as a string; set for the comparisons, clear for logic
    // and arithmetic.
    bool quote;
};

constexpr Binary binaries[] = {
    {u"and", u" and ", false}, {u"or", u" or ", false}, {u"==", u" = ", true},   {u"<", u" < ", true},
    {u">", u" > ", true},      {u"<=", u" <= ", true},  {u">=", u" >= ", true},  {u"<>", u" <> ", true},
    {u"+", u" + ", false},     {u"-", u" - ", false},   {u"*", u" * ", false},   {u"/", u" / ", false},
    {u"^", u" ^ ", false},
};

// Whether every part the text of an expression uses is there and known.
bool IsComplete(const Expression* expression)
{
    if (!expression)
        return false;
    // Only the operands the operator takes are checked; a leftover third operand of a + does not
    // matter.
    const int count = OperandCount(expression->_operator);
    if (count == 0)
        return false;
    const Operand* operands[] = {expression->_operand1, expression->_operand2, expression->_operand3};
    for (int i = 0; i < count; ++i) {
        const Operand* o = operands[i];
        if (!o)
            return false;
        if (o->_type == u"expression") {
            if (!IsComplete(o->_expression))
                return false;
        } else if (o->_type != u"variable" && o->_type != u"literal") {
            return false;
        }
    }
    return true;
}

} // namespace

// An operator must be known both here and in ExpressionToScript(): if only here, its text is
// empty; if only there, ExpressionLine() comments its line out. Note that == compares two
// operands, while = just passes one through.
int OperandCount(const QString& op)
{
    static const QStringList two = QStringLiteral("and or == < > <= >= <> + - * / ^ tl1").split(u' ');
    static const QStringList one = QStringLiteral("not = sqrt").split(u' ');
    static const QStringList three = QStringLiteral("? tl2").split(u' ');
    if (two.contains(op))
        return 2;
    if (one.contains(op))
        return 1;
    if (three.contains(op))
        return 3;
    return 0;
}

// wrap and quoteLiteral act on this operand alone; a nested expression chooses anew for its own
// operands. With wrap, a sum inside a product becomes (vorn.GetProperty('a') + 2) * 3, which keeps
// the tree's grouping whatever the precedence.
QString OperandToScript(const Operand* operand, bool wrap, bool quoteLiteral)
{
    if (!operand)
        return QString();
    if (operand->_type == u"variable")
        return QStringLiteral("vorn.GetProperty(%1)").arg(quoted(operand->_variable));
    if (operand->_type == u"literal")
        return quoteLiteral ? quoted(operand->_literal) : bareLiteral(operand->_literal);
    if (operand->_type == u"expression") {
        const QString e = ExpressionToScript(operand->_expression);
        return wrap ? u'(' + e + u')' : u' ' + e + u' ';
    }
    return QString();
}

QString ExpressionToScript(const Expression* expression)
{
    if (!expression)
        return QStringLiteral("// expression not assigned");
    const QString& op = expression->_operator;
    auto a = [&](bool wrap, bool quote) { return OperandToScript(expression->_operand1, wrap, quote); };
    auto b = [&](bool wrap, bool quote) { return OperandToScript(expression->_operand2, wrap, quote); };
    auto c = [&](bool wrap, bool quote) { return OperandToScript(expression->_operand3, wrap, quote); };
    for (const Binary& bin : binaries)
        if (op == bin.op)
            return a(true, bin.quote) + QString::fromUtf16(bin.text) + b(true, bin.quote);
    if (op == u"not")
        return QStringLiteral(" not (") + a(false, false) + u')';
    if (op == u"=")
        return a(false, false);
    if (op == u"sqrt")
        return QStringLiteral("sqrt(") + a(false, false) + u')';
    // The condition's literal stays bare so that true remains a Boolean, while literal results are
    // quoted. The three texts go in through one arg() call, so a %1 inside an operand is not taken
    // for a placeholder.
    if (op == u"?")
        return QStringLiteral("IfThen2(%1, %2, %3)").arg(a(true, false), b(true, true), c(true, true));
    if (op == u"tl1")
        return QStringLiteral("vorn.TableLookup(%1, %2)").arg(a(true, true), b(true, true));
    if (op == u"tl2")
        return QStringLiteral("vorn.TableLookupDual(%1, %2, %3)").arg(a(true, true), b(true, true), c(true, true));
    return QString();
}

QString ExpressionLine(const Expressions& item, int index)
{
    if (index < 0 || index >= static_cast<int>(item._expressions.size()))
        return QStringLiteral("// parse tree is empty");
    const Expression* e = item._expressions[size_t(index)];
    // Must come before the storage name is read from e.
    if (!e)
        return ExpressionToScript(e);
    const QString line = item.isStoreResultInItem
                             ? QStringLiteral("vorn.SetProperty(%1, %2);")
                                   .arg(quoted(e->resultStoragePropertyName), ExpressionToScript(e))
                             : QStringLiteral("result := %1;").arg(ExpressionToScript(e));
    return IsComplete(e) ? line : QStringLiteral("// ") + line;
}

QStringList ParseTreeScript(const Expressions& item, int index)
{
    return {QStringLiteral("function Calculate;"), QStringLiteral("begin"),
            QStringLiteral("  ") + ExpressionLine(item, index), QStringLiteral("end;")};
}

QStringList ConvertAllExpressions(const Expressions& item)
{
    QStringList lines;
    if (!item._expressions.empty()) {
        lines << QStringLiteral("function Calculate;") << QStringLiteral("begin");
        // Without stored results each line assigns result, so the last one not commented out
        // decides the value.
        for (int i = 0; i < static_cast<int>(item._expressions.size()); ++i)
            lines << QStringLiteral("  ") + ExpressionLine(item, i);
        lines << QStringLiteral("end;");
    }
    if (!item._scriptExpressions.empty() && item._scriptExpressions.front()) {
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
        QString script = item._scriptExpressions.front()->script;
        // One final line break is dropped, else split() would add an empty last line: two lines
        // that both end in CRLF give two entries, not three.
        if (script.endsWith(u'\n') || script.endsWith(u'\r'))
            script.chop(script.endsWith(QStringLiteral("\r\n")) ? 2 : 1);
        if (!script.isEmpty())
            lines << script.split(lineBreak);
    }
    return lines;
}

} // namespace ide
