// The expression-to-script converter: expression definitions as JSON
// against the script text made of them; every script made compiles with
// the data accessor registered as VORN.
#include "support.h"
#include "domain/models/script_expressions.h"
#include "engine/scripter.h"
#include "ide/expression_script.h"
#include "platform/json/json_model.h"
#include "project/accessor_objects.h"
#include "project/data_accessor.h"
#include "project/project.h"
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The name goes into the JSON text as it stands, so a JSON escape in it is decoded by the parser:
// "A\\nB" in C++ is A\nB in the JSON and a name with a line feed in the definition. A bare double
// quote would end the JSON string early.
QString var(const QString& name)
{
    return QStringLiteral(R"({"_type":"variable","_variable":"%1"})").arg(name);
}

// The value is a JSON string even for a number: lit("10") gives "_literal":"10". Whether 10 or
// '10' comes out in the script is therefore up to the converter, not to the definition.
QString lit(const QString& value)
{
    return QStringLiteral(R"({"_type":"literal","_literal":"%1"})").arg(value);
}

// The operand is inserted without quotes because it is a JSON object of its own, as expr() returns
// it; this is how the cases nest expressions.
QString sub(const QString& expression)
{
    return QStringLiteral(R"({"_type":"expression","_expression":%1})").arg(expression);
}

// Builds one expression object. An empty operand leaves its key out altogether, which is how the
// tests make a missing operand: expr("==", var("A")) has "_operand1" but no "_operand2". To name
// another property in store, a two-operand call has to pass an empty c first.
QString expr(const QString& op, const QString& a, const QString& b = QString(), const QString& c = QString(),
             const QString& store = QStringLiteral("Result"))
{
    // The object stays open here so that operands can be appended; the return adds the closing
    // brace.
    QString json = QStringLiteral(R"({"_operator":"%1","resultStoragePropertyName":"%2")").arg(op, store);
    const QString operands[] = {a, b, c};
    // Operands are numbered from 1 in the JSON, hence i + 1. The number is filled in before the
    // operand, so a percent sign inside the operand's text is not taken for a place marker.
    for (int i = 0; i < 3; ++i)
        if (!operands[i].isEmpty())
            json += QStringLiteral(R"(,"_operand%1":%2)").arg(i + 1).arg(operands[i]);
    return json + u'}';
}

// Wraps expression objects into a whole definition and parses it; the caller owns the result. An
// empty list gives "_expressions":[], and the text "null" as an entry gives an expression that is
// missing but still holds its index.
std::unique_ptr<Expressions> definition(const QStringList& expressions, bool store, const QString& script = QString())
{
    // Both values are filled in by one arg() call, so a percent sign in the joined expressions,
    // such as the operator "%", is not scanned for markers again.
    QString json = QStringLiteral(R"({"isStoreResultInItem":%1,"_expressions":[%2])")
                       .arg(store ? QStringLiteral("true") : QStringLiteral("false"), expressions.join(u','));
    // Null, the default, means that there is no script expression; an empty but non-null script
    // would still add an entry.
    if (!script.isNull())
        json += QStringLiteral(R"(,"_scriptExpressions":[{"version":"1","script":"%1"}])").arg(script);
    return std::unique_ptr<Expressions>(json::JsonToNew<Expressions>(json + u'}'));
}

// Compiles a script with VORN registered; the compiler's message, or
// empty when it compiled.
QString compileError(const QStringList& lines)
{
    // A new scripter, project and accessor for each call keep one script's declarations from
    // affecting the next. The project comes before the accessor, which takes its address and so
    // must be destroyed first.
    TatScripter scripter;
    TProject project;
    TDataAccessor accessor(&project);
    TDataAccessorUtilities utilities;
    // The accessor has to be registered before the compile, since the scripts refer to vorn. The
    // script is only compiled here, not run.
    RegisterDataAccessor(scripter, &accessor, &utilities);
    scripter.SetSourceCode(lines);
    try {
        scripter.Compile();
    } catch (const std::exception& e) {
        // The script is appended so that a failed expectation shows the text that did not compile.
        // It also keeps the result non-empty if the exception has no message, so a failure cannot
        // pass for success.
        return QString::fromUtf8(e.what()) + QStringLiteral("\nin:\n") + lines.join(u'\n');
    }
    return QString();
}

// One expression as JSON and the bare text expected of it, without the statement around it; the
// test puts that text into the stored and the unstored form itself.
struct ExpressionCase {
    const char* what;
    QString json;
    QString script;
};

} // namespace

// Checks each expression three ways: its bare text, the line that stores it in a property and the
// line that returns it. Both complete scripts are compiled too, so an expected text that is itself
// no valid script fails as well.
TEST(ExpressionConverter, ExpressionsBecomeScriptTextThatCompiles)
{
    const QString sizeIs10 = expr(QStringLiteral("=="), var(QStringLiteral("Size")), lit(QStringLiteral("10")));
    const QString aIsX = expr(QStringLiteral("=="), var(QStringLiteral("A")), lit(QStringLiteral("x")));
    const QString bIsY = expr(QStringLiteral("=="), var(QStringLiteral("B")), lit(QStringLiteral("y")));
    const QString aAbove5 = expr(QStringLiteral(">"), var(QStringLiteral("A")), lit(QStringLiteral("5")));
    // The operator decides how a literal is written: 10 becomes '10' after a comparison but stays
    // 10 after "+". Bare literals are limited to numbers and Boolean constants; other text is
    // quoted with its quotes doubled, so 1); vorn.LogString('x' stays one string and cannot end
    // the call around it. Sub-expressions get parentheses, except under "=", where blanks surround
    // them. The blanks are part of the expected text.
    const std::vector<ExpressionCase> cases = {
        {"comparison literals are quoted", sizeIs10, QStringLiteral("vorn.GetProperty('Size') = '10'")},
        {"arithmetic literals are not",
         expr(QStringLiteral("+"), var(QStringLiteral("Size")), lit(QStringLiteral("10"))),
         QStringLiteral("vorn.GetProperty('Size') + 10")},
        {"sub-expressions in parentheses", expr(QStringLiteral("and"), sub(aIsX), sub(bIsY)),
         QStringLiteral("(vorn.GetProperty('A') = 'x') and (vorn.GetProperty('B') = 'y')")},
        {"conditional", expr(QStringLiteral("?"), sub(aAbove5), lit(QStringLiteral("1")), lit(QStringLiteral("0"))),
         QStringLiteral("IfThen2((vorn.GetProperty('A') > '5'), '1', '0')")},
        {"not keeps blanks around its operand", expr(QStringLiteral("not"), sub(aIsX)),
         QStringLiteral(" not ( vorn.GetProperty('A') = 'x' )")},
        {"dual table lookup",
         expr(QStringLiteral("tl2"), lit(QStringLiteral("t")), lit(QStringLiteral("k1")), lit(QStringLiteral("k2"))),
         QStringLiteral("vorn.TableLookupDual('t', 'k1', 'k2')")},
        {"table lookup", expr(QStringLiteral("tl1"), lit(QStringLiteral("rates")), var(QStringLiteral("Key"))),
         QStringLiteral("vorn.TableLookup('rates', vorn.GetProperty('Key'))")},
        {"square root", expr(QStringLiteral("sqrt"), var(QStringLiteral("Area"))),
         QStringLiteral("sqrt(vorn.GetProperty('Area'))")},
        {"assignment of a value", expr(QStringLiteral("="), lit(QStringLiteral("-2.5e3"))), QStringLiteral("-2.5e3")},
        {"assignment of an expression",
         expr(QStringLiteral("="), sub(expr(QStringLiteral("*"), var(QStringLiteral("A")), lit(QStringLiteral("2"))))),
         QStringLiteral(" vorn.GetProperty('A') * 2 ")},
        {"the other operators",
         expr(QStringLiteral("or"),
              sub(expr(QStringLiteral("<>"), var(QStringLiteral("A")), lit(QStringLiteral("1")))),
              sub(expr(QStringLiteral("<="),
                       sub(expr(QStringLiteral("^"), var(QStringLiteral("B")), lit(QStringLiteral("2")))),
                       sub(expr(QStringLiteral("/"), var(QStringLiteral("C")), lit(QStringLiteral("4"))))))),
         QStringLiteral("(vorn.GetProperty('A') <> '1') or ((vorn.GetProperty('B') ^ 2) <= (vorn.GetProperty('C') / 4))")},
        {"a quote in a quoted literal is doubled",
         expr(QStringLiteral("=="), var(QStringLiteral("Name")), lit(QStringLiteral("x'); vorn.SetProperty('a','b"))),
         QStringLiteral("vorn.GetProperty('Name') = 'x''); vorn.SetProperty(''a'',''b'")},
        {"an unquoted literal that is no number becomes a string",
         expr(QStringLiteral("-"), var(QStringLiteral("A")), lit(QStringLiteral("1); vorn.LogString('x'"))),
         QStringLiteral("vorn.GetProperty('A') - '1); vorn.LogString(''x'''")},
        {"Boolean constants stay bare", expr(QStringLiteral("and"), lit(QStringLiteral("true")), lit(QStringLiteral("False"))),
         QStringLiteral("true and False")},
        {"a quote in a property name is doubled", expr(QStringLiteral(">="), var(QStringLiteral("O'Brien")), lit(QStringLiteral("3"))),
         QStringLiteral("vorn.GetProperty('O''Brien') >= '3'")},
    };
    for (const ExpressionCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto item = definition({c.json}, true);
        ASSERT_TRUE(item);
        EXPECT_EQ(ide::ExpressionToScript(item->_expressions.at(0)), c.script);
        // Stored into its property, the expression is a statement that compiles.
        const QStringList script = ide::ConvertAllExpressions(*item);
        // Index 2 is the first line of the body, after "function Calculate;" and "begin". value()
        // gives an empty string for a script that is too short, so the test fails there instead of
        // reading past the end. 'Result' is the default storage name from expr(). For "-2.5e3" the
        // line is "  vorn.SetProperty('Result', -2.5e3);".
        EXPECT_EQ(script.value(2), QStringLiteral("  vorn.SetProperty('Result', %1);").arg(c.script));
        EXPECT_EQ(compileError(script), QString());
        // Not stored, it is the function's result.
        const auto notStored = definition({c.json}, false);
        // The same expression with isStoreResultInItem false: the storage name is still in the
        // JSON but must not show up in the script.
        const QStringList result = ide::ConvertAllExpressions(*notStored);
        EXPECT_EQ(result.value(2), QStringLiteral("  result := %1;").arg(c.script));
        EXPECT_EQ(compileError(result), QString());
    }
}

// Compares whole scripts rather than single lines: stored expressions become one statement each
// inside a single function, in the order of the definition, and the script expression follows
// after that function's end.
TEST(ExpressionConverter, DefinitionsBecomeOneCalculateFunction)
{
    const QString sum = expr(QStringLiteral("+"), var(QStringLiteral("A")), var(QStringLiteral("B")), QString(),
                             QStringLiteral("Total"));
    // The apostrophe is in the storage name here, so it has to be doubled in the first argument of
    // SetProperty: 'It''s doubled'.
    const QString product = expr(QStringLiteral("*"), var(QStringLiteral("A")), lit(QStringLiteral("2")), QString(),
                                 QStringLiteral("It's doubled"));
    const QString call = expr(QStringLiteral("tl1"), lit(QStringLiteral("rates")), lit(QStringLiteral("abc")));
    struct Case {
        const char* what;
        std::unique_ptr<Expressions> item;
        QStringList script;
    };
    // A plain array, because the cases hold a unique_ptr and a vector could not be filled from a
    // braced list of them. The doubled backslashes reach the JSON as \r\n or \n and are decoded
    // there, so the script expression must come out split into lines. A final line break adds no
    // empty line, and with a script expression alone no second, generated Calculate is put before
    // it.
    Case cases[] = {
        {"nothing to convert", definition({}, false), {}},
        {"a stored result",
         definition({sum}, true),
         {QStringLiteral("function Calculate;"), QStringLiteral("begin"),
          QStringLiteral("  vorn.SetProperty('Total', vorn.GetProperty('A') + vorn.GetProperty('B'));"),
          QStringLiteral("end;")}},
        {"two stored results, a quote in a property name",
         definition({sum, product}, true),
         {QStringLiteral("function Calculate;"), QStringLiteral("begin"),
          QStringLiteral("  vorn.SetProperty('Total', vorn.GetProperty('A') + vorn.GetProperty('B'));"),
          QStringLiteral("  vorn.SetProperty('It''s doubled', vorn.GetProperty('A') * 2);"), QStringLiteral("end;")}},
        {"a value not stored, then the script expression",
         definition({call}, false, QStringLiteral("procedure Extra;\\r\\nbegin\\r\\nend;")),
         {QStringLiteral("function Calculate;"), QStringLiteral("begin"),
          QStringLiteral("  result := vorn.TableLookup('rates', 'abc');"), QStringLiteral("end;"),
          QStringLiteral("procedure Extra;"),
          QStringLiteral("begin"), QStringLiteral("end;")}},
        {"only a script expression",
         definition({}, false, QStringLiteral("function Calculate;\\nbegin\\n  vorn.LogString('x');\\nend;\\n")),
         {QStringLiteral("function Calculate;"), QStringLiteral("begin"), QStringLiteral("  vorn.LogString('x');"),
          QStringLiteral("end;")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.item);
        EXPECT_EQ(ide::ConvertAllExpressions(*c.item), c.script);
        // With nothing to convert, the expected script has no lines at all, not an empty function,
        // so there is nothing to compile.
        if (!c.script.isEmpty()) {
            EXPECT_EQ(compileError(c.script), QString());
        }
    }
}

// What is missing or unknown keeps its placeholder, in a line commented
// out, so the function still compiles; the comment no longer swallows the
// end of a SetProperty call.
TEST(ExpressionConverter, PlaceholdersForWhatIsMissing)
{
    // Without an expression the placeholder is itself a comment, which is why it can stand alone
    // on a line of the function.
    EXPECT_EQ(ide::ExpressionToScript(nullptr), QStringLiteral("// expression not assigned"));
    // Null and empty texts mean different things here. The unknown operator has an empty text that
    // is not null and still gets its statement, "// result := ;", while the missing expression has
    // a null text and gets the placeholder alone.
    const struct {
        const char* what;
        QString json;
        QString text;  // the expression's text; null: the expression is missing
    } cases[] = {
        {"a missing operand", expr(QStringLiteral("=="), var(QStringLiteral("A"))),
         QStringLiteral("vorn.GetProperty('A') = ")},
        {"a missing sub-expression and an unknown operand type",
         expr(QStringLiteral("+"), QStringLiteral(R"({"_type":"expression"})"),
              QStringLiteral(R"({"_type":"constant","_literal":"1"})")),
         QStringLiteral("(// expression not assigned) + ")},
        {"an unknown operator", expr(QStringLiteral("xor"), var(QStringLiteral("A")), var(QStringLiteral("B"))),
         QStringLiteral("")},
        {"an unknown operator inside",
         expr(QStringLiteral("*"), var(QStringLiteral("A")),
              sub(expr(QStringLiteral("%"), var(QStringLiteral("B")), lit(QStringLiteral("2"))))),
         QStringLiteral("vorn.GetProperty('A') * ()")},
        {"no expression", QStringLiteral("null"), QString()},
    };
    // The storing flag belongs to the whole definition, so the cases are built and checked once
    // for each setting.
    for (const bool store : {false, true}) {
        // All cases go into one definition in order, so a case's index in the array is also its
        // expression's index. The JSON null has to keep its place in the list for this to hold.
        QStringList jsons;
        for (const auto& c : cases)
            jsons << c.json;
        const auto item = definition(jsons, store);
        ASSERT_TRUE(item);
        for (int i = 0; i < int(std::size(cases)); ++i) {
            const auto& c = cases[i];
            SCOPED_TRACE(std::string(c.what) + (store ? ", stored" : ", not stored"));
            // isNull() rather than isEmpty() keeps the unknown operator out of the first branch.
            // ExpressionLine() returns the line without the two blanks of indentation that the
            // full script has.
            const QString line = c.text.isNull() ? QStringLiteral("// expression not assigned")
                                 : store         ? QStringLiteral("// vorn.SetProperty('Result', %1);").arg(c.text)
                                                 : QStringLiteral("// result := %1;").arg(c.text);
            EXPECT_EQ(ide::ExpressionLine(*item, i), line);
            // The function made for this one expression has only a commented line as its body and
            // must compile like that.
            EXPECT_EQ(compileError(ide::ParseTreeScript(*item, i)), QString());
        }
        // The same for the full script, where no expression of the definition leaves a live
        // statement.
        EXPECT_EQ(compileError(ide::ConvertAllExpressions(*item)), QString());
        // The valid indexes run from 0 to size - 1, so the number of cases is the first one past
        // the end. It yields a complete function with a comment in it, and -1 below yields the
        // same comment as a bare line.
        EXPECT_EQ(ide::ParseTreeScript(*item, int(std::size(cases))),
                  QStringList({QStringLiteral("function Calculate;"), QStringLiteral("begin"),
                               QStringLiteral("  // parse tree is empty"), QStringLiteral("end;")}));
        EXPECT_EQ(ide::ExpressionLine(*item, -1), QStringLiteral("// parse tree is empty"));
    }
    // The compile check does see a broken script.
    EXPECT_NE(compileError({QStringLiteral("function Calculate;"), QStringLiteral("begin"),
                            QStringLiteral("  vorn.GetProperty('A') = "), QStringLiteral("end;")}),
              QString());
}

// Line breaks (CR, LF, CRLF) in literals and names are written as character
// codes, so each expression stays on its line: a line commented out stays
// wholly a comment, and every script made compiles.
TEST(ExpressionConverter, LineBreaksInLiteralsStayOnTheExpressionsLine)
{
    const QString aAbove5 = expr(QStringLiteral(">"), var(QStringLiteral("A")), lit(QStringLiteral("5")));
    // A break closes the string, adds its code and opens the string again: a, LF, b gives
    // 'a'#10'b'. No empty quotes are written at either end, so CR, LF, LF alone gives #13#10#10. A
    // literal that is a number apart from the breaks around it loses them and stays bare: 2 with
    // CRLF gives 2.
    const struct {
        const char* what;
        QString json;
        QString text;
        // False where an operand is missing; the text is then still expected in full, but its line
        // has to be commented out.
        bool complete;
    } cases[] = {
        {"LF in a compared literal", expr(QStringLiteral("=="), var(QStringLiteral("A")), lit(QStringLiteral("a\\nb"))),
         QStringLiteral("vorn.GetProperty('A') = 'a'#10'b'"), true},
        {"CR in a compared literal", expr(QStringLiteral("=="), var(QStringLiteral("A")), lit(QStringLiteral("a\\rb"))),
         QStringLiteral("vorn.GetProperty('A') = 'a'#13'b'"), true},
        {"CRLF and a quote in a compared literal",
         expr(QStringLiteral("<>"), var(QStringLiteral("A")), lit(QStringLiteral("it's\\r\\nb"))),
         QStringLiteral("vorn.GetProperty('A') <> 'it''s'#13#10'b'"), true},
        {"an unquoted literal of line breaks only",
         expr(QStringLiteral("+"), var(QStringLiteral("A")), lit(QStringLiteral("\\r\\n\\n"))),
         QStringLiteral("vorn.GetProperty('A') + #13#10#10"), true},
        {"a number with a line break stays a number",
         expr(QStringLiteral("*"), var(QStringLiteral("A")), lit(QStringLiteral("2\\r\\n"))),
         QStringLiteral("vorn.GetProperty('A') * 2"), true},
        {"a line break in a property name", expr(QStringLiteral("=="), var(QStringLiteral("A\\nB")), lit(QStringLiteral("x"))),
         QStringLiteral("vorn.GetProperty('A'#10'B') = 'x'"), true},
        {"CRLF in an incomplete conditional",
         expr(QStringLiteral("?"), sub(aAbove5), lit(QStringLiteral("yes\\r\\nno"))),
         QStringLiteral("IfThen2((vorn.GetProperty('A') > '5'), 'yes'#13#10'no', )"), false},
        {"CR in an incomplete comparison", expr(QStringLiteral("=="), lit(QStringLiteral("a\\rb"))),
         QStringLiteral("'a'#13'b' = "), false},
        {"LF in an incomplete difference", expr(QStringLiteral("-"), lit(QStringLiteral("x\\ny"))),
         QStringLiteral("'x'#10'y' - "), false},
    };
    // A JSON escape, not a real line break: the parser turns it into one, and the script must show
    // the name as 'Re'#10'sult'.
    const QString store = QStringLiteral("Re\\nsult");
    for (const bool stored : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (stored ? ", stored" : ", not stored"));
            QString json = c.json;
            // Swaps the default storage name in the finished JSON. A nested expression's name
            // changes as well, which does not matter, because the expected text holds only the
            // outer one.
            json.replace(QStringLiteral("\"resultStoragePropertyName\":\"Result\""),
                         QStringLiteral("\"resultStoragePropertyName\":\"%1\"").arg(store));
            const auto item = definition({json}, stored);
            ASSERT_TRUE(item);
            EXPECT_EQ(ide::ExpressionToScript(item->_expressions.at(0)), c.text);
            const QString line = stored ? QStringLiteral("vorn.SetProperty('Re'#10'sult', %1);").arg(c.text)
                                        : QStringLiteral("result := %1;").arg(c.text);
            // The incomplete comparison, not stored, gives "// result := 'a'#13'b' = ;". With a
            // real CR in it, the comment would end at the break and the rest would be read as
            // code.
            EXPECT_EQ(ide::ExpressionLine(*item, 0), c.complete ? line : QStringLiteral("// ") + line);
            EXPECT_EQ(compileError(ide::ParseTreeScript(*item, 0)), QString());
            // as the editor holds it: the lines joined and split again
            const QString text = ide::ConvertAllExpressions(*item).join(QStringLiteral("\r\n"));
            // CRLF comes first in the pattern so that it counts as one break, not two. A raw CR or
            // LF left in a literal would split its statement here and the compile would fail.
            EXPECT_EQ(compileError(text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))), QString());
        }
    }
}
