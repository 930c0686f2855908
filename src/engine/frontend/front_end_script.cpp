// Code generation shared by the Pascal and Basic front ends: the helpers of
// the generators, expressions and operators, literals, argument lists and
// the resolution of every element of a name chain.
#include "engine/frontend/front_end_script.h"
#include "engine/frontend/scan_handlers.h"
#include "engine/errors.h"
#include "engine/names.h"
#include "engine/host/objects.h"
#include "engine/compiler/parser.h"
#include "engine/compiler/script.h"
#include "engine/host/registry.h"
#include "engine/scripter.h"
#include "engine/host/scriptinfo.h"

#include <charconv>
#include <cmath>
#include <unordered_map>
#include <utility>

namespace {

// Operator tokens by opcode, from inOperNE to inOperNot; the concatenation
// slot has no token here (each syntax names its own), with the precedence
// of "+".
struct OperatorEntry {
    // Null where no fixed text exists. The slot between IS and NOT needs none, because
    // opcodeOfToken stops at IS: unary operators are recognized by unaryAfter.
    const char* token;
    // A lower number binds tighter: unary operators 0, power and IS 1, the multiplying group with
    // AND 2, the adding group with OR 3, comparisons 4.
    int precedence;
};
// Indexed by opcode minus inOperNE, so an entry has to stand exactly where its opcode does in the
// instruction enumeration.
constexpr OperatorEntry kOperators[] = {
    {"<>", 4}, {">=", 4}, {"<=", 4}, {"=", 4},   {">", 4},   {"<", 4},   {"+", 3},   {nullptr, 3},
    {"-", 3},  {"OR", 3}, {"XOR", 3}, {"*", 2},  {"/", 2},   {"DIV", 2}, {"MOD", 2}, {"AND", 2},
    {"SHL", 2}, {"SHR", 2}, {"^", 1}, {"IS", 1}, {nullptr, 0}, {"NOT", 0},
};
// Catches an operator added on one side only. It checks the number of entries, not their order.
static_assert(sizeof(kOperators) / sizeof(kOperators[0]) == inOperNot - inOperNE + 1);

int precedenceOf(int opcode)
{
    // An opcode outside the table counts as 0, the tightest binding, so operatorAfter emits it
    // before any binary operator that follows.
    return opcode >= inOperNE && opcode <= inOperNot ? kOperators[opcode - inOperNE].precedence : 0;
}

// The token compared with the upper-case operator texts, its letters A to
// Z upper-cased.
int opcodeOfToken(QStringView token, const char* concatToken)
{
    // A linear search over the binary operators. The concatenation slot takes the syntax's own
    // token, and a null text would be read through, so that token must be a valid string.
    for (int i = 0; i <= inOperIs - inOperNE; ++i) {
        const char* text = inOperNE + i == inOperConcat ? concatToken : kOperators[i].token;
        qsizetype k = 0;
        while (k < token.size() && text[k] && names::foldAscii(token[k].unicode()) == char16_t(uchar(text[k])))
            ++k;
        // Both texts must end together. The token ">" agrees with the first character of ">=", but
        // that text goes on, so the search continues to the entry that is ">" alone.
        if (k == token.size() && !text[k])
            return inOperNE + i;
    }
    return -1;
}

// A number with a point or an exponent read at once, when its text is plain
// ASCII and its value a normal number (as Qt's reading gives it, rounded
// alike); false leaves every other text to Qt.
bool readNormalDouble(QStringView text, double& value)
{
    // Room for 63 characters; a longer number is left to Qt. No terminator is written, since
    // from_chars works on a range.
    char buf[64];
    if (text.isEmpty() || text.size() >= qsizetype(sizeof(buf)))
        return false;
    size_t n = 0;
    for (const QChar c : text) {
        if (c.unicode() >= 128)
            return false;
        buf[n++] = char(c.unicode());
    }
    const char* from = buf;
    const char* const end = buf + n;
    // After a plus sign is skipped, a minus would still be accepted by from_chars, and "+-5" would
    // be read as -5. A lone "+" leaves an empty range, which from_chars refuses.
    if (*from == '+' && ++from != end && *from == '-')   // the reader takes no plus sign
        return false;
    const auto [stop, error] = std::from_chars(from, end, value);
    // The whole text must have been used. Zero, subnormal and infinite results are not normal
    // numbers, so even "0.0" takes the Qt path.
    return error == std::errc() && stop == end && std::isnormal(value);
}

// Names kept for sharing at most; past it the table starts again.
constexpr size_t kWordsKept = 4096;

// A pending operator is one 32-bit integer: the opcode above these bits, the operator's number
// within them. Number 5 is stored as (opcode << 20) | 5; shifting right by 20 gives the opcode
// back and the mask gives 5. The number is not masked when packed, so it has to stay below
// 1048576.
constexpr int kOperatorNumberBits = 20;
constexpr int kOperatorNumberMask = (1 << kOperatorNumberBits) - 1;

} // namespace


// Compared as written: a name keeps its spelling. Each name is kept as the
// value pushed for it, so a push shares it instead of making a new one.
struct TatFrontEndScript::Words {
    // The key and the value hold the same text. The hash and comparison also accept a view, which
    // lets idAfter search without building a string first.
    std::unordered_map<QString, Variant, names::ExactHash, names::ExactEqual> values;
};

TatFrontEndScript::TatFrontEndScript(TatScripts* collection, const TatFrontEndSyntax& syntax)
    : TatScript(collection), FWords(std::make_unique<Words>()), FSyntax(syntax)
{
}

// Defined here because Words is complete only in this source: the unique_ptr that owns it needs
// the full type to delete it.
TatFrontEndScript::~TatFrontEndScript() = default;

// Puts the generator back to its state before a compile. The counters start from CounterInit, and
// since labels are built from such counters, a stale value would carry over into the numbering of
// the next compile.
void TatFrontEndScript::resetCounters()
{
    const int init = CounterInit();
    FForCount = FCurrentFor = init;
    FWhileCount = FCurrentWhile = init;
    FRepeatCount = FCurrentRepeat = init;
    FIfCount = FCurrentIf = init;
    FCaseCount = FCurrentCase = init;
    FCaseBranchLevel = init;
    FCaseVarIndex = init;
    FCaseSelectorPos = 0;
    FWithCount = FCurrentWith = init;
    FOperatorCount = FCurrentOperator = init;
    FCurrentLoop = lsNone;
    FThereIsAnySubrot = false;
    FCurrentClass = nullptr;
    FIsClassReference = false;
    FByRefArgMask = 0;
    FLastByRefArgMask = 0;
    FPushVarList = nullptr;
    FLastPushVarList = nullptr;
    // The free list is emptied before every owned list is put on it. Without that, a list already
    // free would be entered twice and could be handed to two argument lists at once.
    FFreePushVarLists.clear();
    for (auto& list : FPushVarListObjects) {
        list->clear();
        FFreePushVarLists.push_back(list.get());
    }
    // No routine is current; routineIndex uses the same value for a routine that is not found.
    FCurrentRoutineIndex = -1;
}

void TatFrontEndScript::Clear()
{
    TatScript::Clear();
    resetCounters();
}

// ---------------------------------------------------------------------------
// Helpers

pSimplifiedCode TatFrontEndScript::gen(TInstruction opcode)
{
    pSimplifiedCode code = EmitInstruction(opcode);
    // Takes the place the scan has reached, so a caller that emits code for another place must
    // move the parser's position first, as resolveBareChain does.
    code->SetDebugInfo(Parser()->ScanningInputPos());
    return code;
}

// The reference is made without naming a record, so it has to follow the emission of the jump
// directly, with no other instruction in between.
pSimplifiedCode TatFrontEndScript::genJump(TInstruction opcode, const QString& label)
{
    pSimplifiedCode code = gen(opcode);
    ReferenceCodeLabel(label);
    return code;
}

pSimplifiedCode TatFrontEndScript::genJump(TInstruction opcode, const TLabelKey& label)
{
    pSimplifiedCode code = gen(opcode);
    ReferenceCodeLabel(label);
    return code;
}

// The jump that closes a branch carries position 0 in place of the scan position that gen has just
// given it.
void TatFrontEndScript::genBranchEnd(const TLabelKey& label) { genJump(inJump, label)->SetDebugInfo(0); }

int TatFrontEndScript::scanningPos() const { return Parser()->ScanningInputPos(); }

// Callers cannot count on this ending the compile: after it they either return or go on with
// values that are still usable.
void TatFrontEndScript::compileError(const QString& msg) { ReportCompileError(msg, scanningPos()); }

void TatFrontEndScript::compileErrorAt(const QString& msg, int pos) { ReportCompileError(msg, pos); }

QString TatFrontEndScript::popIdentifier() { return PopCompileStackAsString(stIdentifierList); }

// Stored as a 64-bit integer, while plain numbers are pushed as 32-bit ones. That difference is
// how pointerOf tells a pointer from anything else, so a number must not be pushed here as int64.
void TatFrontEndScript::pushPointer(TStackType stack, const void* p)
{
    PushCompileStack(stack, Variant::fromInt64(int64_t(reinterpret_cast<intptr_t>(p))));
}

namespace {
// Pointers are the only 64-bit integers on the stacks; anything else (an
// unbalanced stack in a silent compile of a broken text) gives nil.
void* pointerOf(const Variant& v) { return v.vt() == varInt64 ? reinterpret_cast<void*>(intptr_t(v.rawInt64())) : nullptr; }
} // namespace

// Removes the entry even when it holds no pointer and nil is returned.
void* TatFrontEndScript::popPointer(TStackType stack) { return pointerOf(PopCompileStack(stack)); }

void* TatFrontEndScript::peekPointer(TStackType stack) { return pointerOf(PeekCompileStack(stack)); }

// Searches by identity, not by name, from the last routine backwards; -1 when the routine is not
// in the script's list.
int TatFrontEndScript::routineIndex(const TatRoutineInfo* routine) const
{
    const TatRoutinesInfo* routines = ScriptInfo()->Routines();
    for (int i = routines->Count() - 1; i >= 0; --i)
        if (routines->Items(i) == routine)
            return i;
    return -1;
}

// The routine's index is part of the key, which keeps the end labels of different routines apart.
// FCurrentRoutineIndex must already be that of the routine being generated.
TLabelKey TatFrontEndScript::endSubLabel() const { return TLabelKey{TLabelKind::EndSub, FCurrentRoutineIndex}; }

// Hands out a list from the pool. FPushVarListObjects owns every list for good, so the raw
// pointers that travel over the compile stack stay valid while the list is in use or free.
TatFrontEndScript::PushVarList* TatFrontEndScript::newPushVarList()
{
    if (!FFreePushVarLists.empty()) {
        PushVarList* list = FFreePushVarLists.back();
        FFreePushVarLists.pop_back();
        list->clear();
        return list;
    }
    FPushVarListObjects.push_back(std::make_unique<PushVarList>());
    return FPushVarListObjects.back().get();
}

void TatFrontEndScript::releasePushVarList(PushVarList* list)
{
    // Null is an ordinary case: indexingBefore leaves no last list while it works through the
    // indexes.
    if (!list)
        return;
    list->clear();
    // The caller must drop its pointer now, because the next newPushVarList may return this very
    // list.
    FFreePushVarLists.push_back(list);
}

QStringView TatFrontEndScript::leadingWordView(const TNoTerminalNode* node) const
{
    // The view refers to the scanned text, so it must not be kept beyond it. With trimTokens off,
    // a leading blank makes the word empty, since the count below starts at the first character.
    const QStringView token = FSyntax.trimTokens ? node->InputTokenView().trimmed() : node->InputTokenView();
    qsizetype n = 0;
    // Stops at the first character that cannot belong to a name: "Count[" gives "Count", and
    // "a_1.b" gives "a_1".
    while (n < token.size() && (token[n].isLetterOrNumber() || token[n] == QLatin1Char('_')))
        ++n;
    return token.left(n);
}

QString TatFrontEndScript::leadingWord(const TNoTerminalNode* node) const { return leadingWordView(node).toString(); }

// Counts direct children only; the same rule deeper in the tree is not seen.
int TatFrontEndScript::childCount(const TNoTerminalNode* node, int rule)
{
    int n = 0;
    for (int i = 0; i < node->Nodes().Count(); ++i)
        if (node->Items(i)->NoTerminalIndex() == rule)
            ++n;
    return n;
}

// ---------------------------------------------------------------------------
// Comment directives: FORM Class, File and CLASS Class, each after the
// syntax's own directive mark.

void TatFrontEndScript::extractRemark(int startPos, int finalPos)
{
    const QString& input = Parser()->Input();
    // Positions count from 1 and both ends belong to the remark. A range that does not lie within
    // the input is ignored without an error.
    if (startPos < 1 || finalPos > input.size() || finalPos < startPos)
        return;
    // Most comments are no directive: looked at in place.
    const QStringView remark = QStringView(input).mid(startPos - 1, finalPos - startPos + 1);
    int kind = 0;
    if (names::startsWithText(remark, FSyntax.formDirective))
        kind = 1;
    else if (names::startsWithText(remark, FSyntax.classDirective))
        kind = 2;
    if (!kind)
        return;
    const QString text = remark.toString();
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    QString argument;
    // The argument is what follows the first blank, without the remark's last character. From
    // "TMain, main.frm}" the chop leaves "TMain, main.frm", which the comma then splits into the
    // class "TMain" and the file "main.frm". With no blank the argument stays empty and ends in
    // the directive's error.
    if (blank >= 0) {
        argument = text.mid(blank + 1);
        argument.chop(1);
        argument = argument.trimmed();
    }
    if (kind == 1) {
        const qsizetype comma = argument.indexOf(QLatin1Char(','));
        const QString className = (comma >= 0 ? argument.left(comma) : argument).trimmed();
        const QString fileName = comma >= 0 ? argument.mid(comma + 1).trimmed() : QString();
        // Both parts are required, so a directive without a comma fails here too, having no file
        // name.
        if (className.isEmpty() || fileName.isEmpty()) {
            compileError(QString::fromLatin1(FSyntax.formDirectiveError));
            return;
        }
        // The two clauses that rethrow stand before the general one, which keeps an abort or a
        // compile error from being handed to the handler of run-time errors.
        try {
            DeclareScriptForm(className, fileName);
        } catch (const EAbort&) {
            throw;
        } catch (const EatCompileError&) {
            throw;
        } catch (const Exception& e) {
            // A form file that cannot be found or read (or a form that
            // cannot be made) is offered to the host's handler of run-time
            // errors, at the directive, as every error of a run is; without
            // a handler it passes unchanged.
            TatCustomScripter* scripter = Scripter();
            if (!scripter || !scripter->OnRuntimeError)
                throw;
            int row = 0, col = 0;
            GetRowColFromSource(scanningPos(), row, col);
            scripter->DoRuntimeErrorAt(e.message(), this, row, col);
        }
    } else {
        if (argument.isEmpty()) {
            compileError(QString::fromLatin1(FSyntax.classDirectiveError));
            return;
        }
        DeclareScriptClass(argument);
    }
}

// ---------------------------------------------------------------------------
// Expressions and operators

void TatFrontEndScript::expressionBefore(TNoTerminalNode*) { PushCompileStackMarker(stPendingOperators); }

// Emits the operator on top of the pending stack. Its operands have been emitted by then, so the
// code comes out in postfix order.
void TatFrontEndScript::popPendingOperator()
{
    const int entry = PopCompileStackAsInteger(stPendingOperators);
    const int opcode = entry >> kOperatorNumberBits;
    gen(TInstruction(opcode));
    // The label falls right behind the operator, so the test jump of operatorAfter skips both the
    // right operand and the operator. It is defined even when operatorAfter left that jump out.
    // The number comes from the entry, because FCurrentOperator may have moved on in the right
    // operand.
    if ((opcode == inOperOr || opcode == inOperAnd) && Scripter() && Scripter()->ShortBooleanEval())
        DefineCodeLabel(TLabelKey{TLabelKind::Oper, entry & kOperatorNumberMask});
}

void TatFrontEndScript::expressionAfter(TNoTerminalNode*)
{
    // Empties the stack down to this expression's own marker. Operators of an enclosing expression
    // lie below it and wait: in A * (B + C) the plus is emitted here while the multiplication
    // stays pending.
    while (!PeekCompileStackIsMarker(stPendingOperators))
        popPendingOperator();
    // The marker goes too, so that the enclosing expression finds its own operators on top again.
    PopCompileStack(stPendingOperators);
}

// Runs once the operator has been read and before its right operand, which is why the operator can
// only be set aside here, while earlier ones that bind at least as tightly can be emitted.
void TatFrontEndScript::operatorAfter(TNoTerminalNode* node)
{
    const int opcode = opcodeOfToken(node->InputTokenView().trimmed(), FSyntax.concatOperator);
    if (opcode < 0)
        return;
    FCurrentOperator = ++FOperatorCount;
    const int precedence = precedenceOf(opcode);
    // For A + B * C, the waiting "+" has 3 and "*" has 2, so "+" stays and the result is A B C *
    // +. For A - B + C both have 3, so "-" is emitted first and equal operators group from the
    // left. A unary operator has 0 and is therefore emitted before any binary one: NOT A = B
    // compares NOT A with B.
    while (!PeekCompileStackIsMarker(stPendingOperators)
           && precedenceOf(PeekCompileStackAsInteger(stPendingOperators) >> kOperatorNumberBits) <= precedence)
        popPendingOperator();
    // The short-circuit test of "and" / "or" jumps on a Boolean left
    // operand alone: one that an arithmetic operator just gave (a number,
    // never a Boolean) needs none. (No label lands between that operator
    // and this one: labels inside an expression follow "and" and "or".)
    if (Scripter() && Scripter()->ShortBooleanEval() && (opcode == inOperOr || opcode == inOperAnd)
        && !leftIsNumber()) {
        // A true left operand settles OR and a false one settles AND, hence the two opposite
        // tests. Both jump to the label carrying this operator's number.
        if (opcode == inOperOr)
            genJump(inTestIfTrue, TLabelKey{TLabelKind::Oper, FCurrentOperator});
        else
            genJump(inTestIfFalse, TLabelKey{TLabelKind::Oper, FCurrentOperator});
    }
    // The number travels with the opcode, since operators inside the right operand raise
    // FOperatorCount before this one is emitted.
    PushCompileStack(stPendingOperators, Variant(int32_t((opcode << kOperatorNumberBits) | FCurrentOperator)));
}

// Judges by the last emitted instruction, so it is meaningful only after operatorAfter has emitted
// the tighter operators. In A * B OR C the multiplication is out by then and is found here; in A
// OR B the last record is the push of A, and the test is kept.
bool TatFrontEndScript::leftIsNumber() const
{
    const pSimplifiedCode last = LastInstruction();
    if (!last)
        return false;
    switch (last->OpCode) {
    case inOperAdd: case inOperSub: case inOperMul: case inOperSlash: case inOperDiv: case inOperMod:
    case inOperShl: case inOperShr:
        return true;
    default:
        return false;
    }
}

// Sets a prefix operator aside until its operand has been emitted. Nothing pending is emitted
// first, because no operand stands between it and the operators before it: in NOT -A the negation,
// pushed last, comes out first.
void TatFrontEndScript::unaryAfter(TNoTerminalNode* node)
{
    FCurrentOperator = ++FOperatorCount;
    const QStringView token = node->InputTokenView().trimmed();
    // A plus sign changes nothing, so no operator is left pending for it.
    if (token.startsWith(QLatin1Char('+')))
        return;
    const int opcode = token.startsWith(QLatin1Char('-')) ? inOperNeg : inOperNot;
    PushCompileStack(stPendingOperators, Variant(int32_t((opcode << kOperatorNumberBits) | FCurrentOperator)));
}

// ---------------------------------------------------------------------------
// Literals

void TatFrontEndScript::idAfter(TNoTerminalNode* node)
{
    // A script uses a few hundred names over and over: each is made once.
    const QStringView word = leadingWordView(node);
    auto known = FWords->values.find(word);
    if (known == FWords->values.end()) {
        // The table is emptied as a whole, which makes every iterator into it invalid; known is
        // set again from the insertion below.
        if (FWords->values.size() >= kWordsKept)
            FWords->values.clear();
        QString name = word.toString();
        // The value is made from the name before the name is moved into the key; the other order
        // would store an empty value.
        Variant value(name);
        known = FWords->values.emplace(std::move(name), std::move(value)).first;
    }
    // Left for popIdentifier, which takes it when the chain element that carries this name is
    // resolved.
    PushCompileStack(stIdentifierList, known->second);
}

void TatFrontEndScript::realAfter(TNoTerminalNode* node)
{
    const QStringView text = node->InputTokenView().trimmed();
    // The parse decides between the two kinds of number: a fraction or exponent child makes a
    // double, even if the value is whole, as in 2.0.
    if (childCount(node, FSyntax.fracRule) > 0 || childCount(node, FSyntax.expRule) > 0) {
        bool ok = false;
        double value = 0;
        if (readNormalDouble(text, value))
            ok = true;
        else
            value = text.toDouble(&ok);
        // A silent compile goes on with 0.0, so there is still one push for the operand.
        if (!ok && !SilentCompilation())
            throw EConvertError(QStringLiteral("Invalid number \"%1\"").arg(text));
        gen(inPushDouble)->vDouble = ok ? value : 0.0;
        return;
    }
    // Sign and decimal digits: a signed 64-bit value, else an unsigned one.
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    // Wider than the result, so that the multiplication by ten cannot wrap before the range is
    // checked: the largest value kept is below 2^64, and ten times that plus a digit fits easily.
    unsigned __int128 magnitude = 0;
    // A text without digits, empty or a sign alone, is treated like a number that is too large.
    bool overflow = i >= text.size();
    for (; i < text.size() && !overflow; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') {
            overflow = true;
            break;
        }
        magnitude = magnitude * 10 + unsigned(c - u'0');
        overflow = magnitude > (unsigned __int128)UINT64_MAX;
    }
    pSimplifiedCode code = nullptr;
    // Up to 9223372036854775807 the value is stored as signed.
    if (!overflow && !negative && magnitude <= (unsigned __int128)INT64_MAX) {
        code = gen(inPushInteger);
        code->valueInt64 = int64_t(magnitude);
    } else if (!overflow && negative && magnitude <= (unsigned __int128)INT64_MAX + 1) {
        // The negative side reaches one further: the magnitude 9223372036854775808 is valid only
        // with a minus sign. The negation is done in 128 bits because that magnitude has no
        // positive signed 64-bit form.
        code = gen(inPushInteger);
        code->valueInt64 = int64_t(-(__int128)magnitude);
    } else if (!overflow && !negative) {
        code = gen(inPushInteger);
        code->valueUInt64 = uint64_t(magnitude);
        // Marks the record as holding an unsigned value. This case covers 9223372036854775808 to
        // 18446744073709551615, whose bits would read as negative numbers otherwise.
        code->vByte = 1;
    } else {
        if (!SilentCompilation())
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
        // Reached in a silent compile only; the push is still made so that the operand has its
        // record.
        gen(inPushInteger);
    }
}

void TatFrontEndScript::hexAfter(TNoTerminalNode* node)
{
    const QStringView text = node->InputTokenView().trimmed();
    uint32_t value = 0;
    // Starts behind the syntax's prefix and ends at the first character that is no hexadecimal
    // digit, so a suffix is left unread.
    for (qsizetype i = FSyntax.hexPrefixLength; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        uint32_t digit = 0;
        if (c >= u'0' && c <= u'9')
            digit = uint32_t(c - u'0');
        else if (c >= u'a' && c <= u'f')
            digit = uint32_t(c - u'a' + 10);
        else if (c >= u'A' && c <= u'F')
            digit = uint32_t(c - u'A' + 10);
        else
            break;
        // Each digit moves the earlier ones up by four bits: "1F" gives 1, then 16 + 15 = 31.
        value = (value << 4) | digit;
    }
    // The 32 bits are read as a signed number before they are widened: FFFFFFFF gives -1, and
    // 7FFFFFFF gives 2147483647.
    gen(inPushInteger)->valueInt64 = int64_t(int32_t(value));
}

void TatFrontEndScript::stringAfter(TNoTerminalNode* node)
{
    // The token is passed on untrimmed; quotes and escapes are the business of the syntax's
    // decodeString.
    gen(inPushString)->SetString(FSyntax.decodeString(node->InputToken()));
}

void TatFrontEndScript::vectorAfter(TNoTerminalNode* node)
{
    // The elements have been emitted by their own expressions before this record, which only needs
    // to say how many there are; an empty vector gives 0.
    gen(inArrayOf)->vInteger = childCount(node, FSyntax.expressionRule);
}

void TatFrontEndScript::pushOutputAfter(TNoTerminalNode* node)
{
    const TNoTerminalNode* parent = node->ParentNode();
    const int siblings = parent ? parent->Nodes().Count() : 0;
    // One push for each child of the parent beyond its first two, numbered from 0: a parent with
    // four children gives outputs 0 and 1, one with two gives none.
    for (int i = 2; i < siblings; ++i)
        gen(inPushOutput)->vInteger = i - 2;
}

// ---------------------------------------------------------------------------
// Argument lists and indexes

void TatFrontEndScript::argListBefore(TNoTerminalNode* node)
{
    // An argument may hold a call with arguments of its own, so the outer list's state is put on
    // the stack. argListAfter takes it back in the opposite order, and both must agree on whether
    // the node has children, or the stack goes out of step.
    pushPointer(stContext, FPushVarList);
    FPushVarList = newPushVarList();
    if (node->Nodes().Count() > 0) {
        pushPointer(stContext, FCurrentClass);
        PushCompileStack(stContext, Variant(FIsClassReference));
        PushCompileStack(stContext, Variant(int32_t(FByRefArgMask)));
        // The mask collects the bare variables of this list alone; those of the enclosing list
        // have just been saved.
        FByRefArgMask = 0;
    }
}

void TatFrontEndScript::argListAfter(TNoTerminalNode* node)
{
    if (node->Nodes().Count() > 0) {
        // The finished mask is kept for the callee, which is resolved after its arguments and
        // reads it in fixByRefPushes. Only then may the outer mask come back.
        FLastByRefArgMask = FByRefArgMask;
        FByRefArgMask = PopCompileStackAsInteger(stContext);
        FIsClassReference = PopCompileStackAsBoolean(stContext);
        FCurrentClass = static_cast<TatClass*>(popPointer(stContext));
    } else {
        FLastByRefArgMask = 0;
    }
    // The same handover for the recorded pushes; resolveChainElement releases the list once the
    // callee is known.
    FLastPushVarList = FPushVarList;
    FPushVarList = static_cast<PushVarList*>(popPointer(stContext));
}

void TatFrontEndScript::indexingBefore(TNoTerminalNode* node)
{
    if (node->Nodes().Count() == 0)
        return;
    // Names inside the indexes are resolved before the element they index, and they change the
    // current class. The values saved here are those the indexed element continues from.
    pushPointer(stContext, FCurrentClass);
    PushCompileStack(stContext, Variant(FIsClassReference));
    pushPointer(stContext, FLastPushVarList);
    // The argument list of the indexed element is parked on the stack. Were it left here, the
    // first name resolved inside an index would release it.
    FLastPushVarList = nullptr;
}

void TatFrontEndScript::indexingAfter(TNoTerminalNode* node)
{
    if (node->Nodes().Count() == 0)
        return;
    // Taken back in the reverse order of indexingBefore, under the same condition on the node's
    // children.
    FLastPushVarList = static_cast<PushVarList*>(popPointer(stContext));
    FIsClassReference = PopCompileStackAsBoolean(stContext);
    FCurrentClass = static_cast<TatClass*>(popPointer(stContext));
}

// ---------------------------------------------------------------------------
// Name chains

struct TatFrontEndScript::Element {
    int codePos = 0;   // where the chain's code node is (an implicit declaration's place)
    TNoTerminalNode* chain = nullptr;
    // Null for a bare chain, so it must be tested before use.
    TNoTerminalNode* argList = nullptr;
    TDataOperation op = doRead;
    QString name;
    // True for empty parentheses as well: F() has an argument list and F has none.
    bool hasArgList = false;
    // The element follows another one in the chain, so it is looked up as a member of what that
    // one left in FCurrentClass.
    bool hasUpnode = false;
    // Another element follows, so this one is read whatever the operation: in A.B := 1, A is read
    // and only B is written.
    bool hasSubNode = false;
    int argCount = 0;
    // Lowered by beginDefaultProperty to the indexes that the element itself keeps.
    int idxCount = 0;
    // Indexes taken by the default property of the element's value.
    bool marked = false;
    int defaultCount = 0;
    // Set together with marked and used only while that is true.
    TatProperty* defaultProperty = nullptr;

    // The element is read: its value goes on the stack.
    bool read() const { return op == doRead || hasSubNode || marked; }
    // The element is stored into.
    bool write() const { return op == doWrite && !hasSubNode && !marked; }
};

TatClass* TatFrontEndScript::variableClass(const TatVariableInfo* v) const
{
    // With resolution deferred, each variable has the generic class, so its members are looked up
    // by name at run time rather than bound here.
    if (Scripter() && Scripter()->DeferObjectResolution())
        return GenericClass();
    return v->DeclaredClass() ? v->DeclaredClass() : GenericClass();
}

void TatFrontEndScript::resolveElement(TNoTerminalNode* codeNode, TDataOperation operation, bool isNew)
{
    // The code node is a child of its chain; its own start serves as the place of an implicit
    // declaration.
    resolveChainElement(codeNode->ParentNode(), codeNode->InputInitialPos(), operation, isNew);
}

void TatFrontEndScript::resolveBareChain(TNoTerminalNode* chain, TDataOperation operation)
{
    if (chain->Nodes().Count() != 1)
        return;   // (its code node resolves it)
    // What the empty argument list leaves (see argListBefore, argListAfter),
    // then the code node's resolution, where it would be: right after the name.
    FLastByRefArgMask = 0;
    FLastPushVarList = newPushVarList();
    const int codePos = chain->InputFinalPos() + 1;
    // Instructions and errors take their position from the parser, so it is moved before anything
    // is resolved.
    Parser()->SetScanningInputPos(codePos);
    resolveChainElement(chain, codePos, operation, false);
}

// Resolves one element of a chain after its name, arguments and indexes have been scanned. The
// element is tried against the known names, then offered to the host, and at last declared or
// reported. What it leaves in FCurrentClass and FIsClassReference is the starting point of the
// next element.
void TatFrontEndScript::resolveChainElement(TNoTerminalNode* chain, int codePos, TDataOperation operation, bool isNew)
{
    Element e;
    e.codePos = codePos;
    e.chain = chain;
    e.op = operation;
    e.name = popIdentifier();
    if (isNew && e.chain && e.chain->Nodes().Count() >= 3) {
        // NEW ClassName(arguments): no indexing, no chain around it.
        e.argList = e.chain->Items(1);
        e.argCount = e.argList->Nodes().Count();
        // The argument list node exists even when nothing was written, so the length of its text
        // is what tells F() from F.
        e.hasArgList = e.argCount > 0 || e.argList->TokenLenght() > 0;
    } else if (e.chain && e.chain->Nodes().Count() >= 4) {
        e.argList = e.chain->Items(1);
        const TNoTerminalNode* indexing = e.chain->Items(2);
        e.argCount = e.argList->Nodes().Count();
        e.hasArgList = e.argCount > 0 || e.argList->TokenLenght() > 0;
        e.idxCount = indexing->Nodes().Count();
        const TNoTerminalNode* up = e.chain->ParentNode();
        // A chain nested directly in a chain of the same rule is a later element of it.
        e.hasUpnode = up && up->NoTerminalIndex() == e.chain->NoTerminalIndex();
        // The first four children are name, arguments, indexes and code node; a fifth is the rest
        // of the chain.
        e.hasSubNode = e.chain->Nodes().Count() > 4;
    } else if (e.chain && e.chain->Nodes().Count() == 1) {
        // (A bare chain: its name alone.)
        const TNoTerminalNode* up = e.chain->ParentNode();
        e.hasUpnode = up && up->NoTerminalIndex() == e.chain->NoTerminalIndex();
    }
    // The first element starts without a class. Keeping the old one would look the name up as a
    // member of the last object of an earlier chain.
    if (!e.hasUpnode) {
        FCurrentClass = nullptr;
        FIsClassReference = false;
    }
    bool found = isNew ? resolveNew(e) : tryResolve(e);
    if (!found) {
        TElementContext context;
        context.HasArgList = e.hasArgList;
        context.HasUpnode = e.hasUpnode;
        context.HasSubNode = e.hasSubNode;
        context.IsNewClause = isNew;
        context.Operation = e.op;
        context.ArgCount = e.argCount;
        context.IdxCount = e.idxCount;
        context.ElementName = e.name;
        context.CurrentClass = FCurrentClass;
        DoUnknownElement(context);
        // The host may have registered the missing name meanwhile and asks for a second look.
        // There is only one, so a host that keeps asking cannot cause a loop.
        if (context.RepeatChecking)
            found = isNew ? resolveNew(e) : tryResolve(e);
    }
    if (!found)
        unresolvedElement(e);
    // Done on every normal way out, found or not, which returns the list to the pool and leaves no
    // pointer to it.
    releasePushVarList(FLastPushVarList);
    FLastPushVarList = nullptr;
}

namespace {

// A global or a routine that the script of a class or form script declares
// and its registry entry does not have: each object reaches it through its
// own copy of the script, bound by name at run time.
bool declaredByClassScript(const TatClass* cls, const QString& name)
{
    TatScript* base = cls ? cls->BaseScript() : nullptr;
    // A class without a script of its own has nothing to add, and a member the registry does know
    // is bound in the ordinary way.
    if (!base || cls->PropertyByName(name) || cls->MethodByName(name))
        return false;
    const TatScriptInfo* info = base->ScriptInfo();
    return info->RoutineByName(name) || info->Globals()->FindByName(name);
}

} // namespace

// Tries the meanings of a name in a fixed order, and the first match wins, so moving a step
// changes which declaration hides another. True means the element has been dealt with, even if
// that ended in a compile error; false lets the host and then unresolvedElement have it.
bool TatFrontEndScript::tryResolve(Element& e)
{
    const bool noArgs = !e.hasArgList;
    TatCustomScripter* scripter = Scripter();

    // 1. A variable of the current routine, then a global.
    if (noArgs && !e.hasUpnode) {
        // Looking in the routine first lets a local variable hide a global of the same name.
        TatVariableInfo* v = CurrentRoutine() ? CurrentRoutine()->VariableByName(e.name) : nullptr;
        if (!v)
            v = ScriptInfo()->Globals()->FindByName(e.name);
        if (v) {
            elementVariable(e, v);
            return true;
        }
    }
    // 2. A script routine.
    if (!e.hasUpnode && !(noArgs && e.op == doWrite && !e.hasSubNode)) {
        // A plain store to a name without arguments does not come here. It goes on to the later
        // steps, where a routine's name on the left side may have another meaning.
        if (TatRoutineInfo* r = ScriptInfo()->RoutineByName(e.name)) {
            elementRoutine(e, r);
            return true;
        }
    }
    // 3 and 4. A member of a with object, innermost first.
    if (!FCurrentClass && !e.hasUpnode) {
        // The whole stack is searched for properties before any method is considered, so a
        // property of an outer object wins over a method of an inner one.
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 0 && !noArgs)
                continue;
            for (TStackElement* s = GetCompileStackTop(stTempVariables); s; s = s->Previous) {
                auto* v = s->Element.vt() == varInt64
                              ? reinterpret_cast<TatVariableInfo*>(intptr_t(s->Element.rawInt64()))
                              : nullptr;
                // An object whose class is not known at compile time is passed over, since its
                // members cannot be checked here.
                TatClass* cls = v ? v->DeclaredClass() : nullptr;
                if (!cls)
                    continue;
                TatProperty* p = pass == 0 ? cls->PropertyByName(e.name) : nullptr;
                TatMethod* m = pass == 1 ? cls->MethodByName(e.name) : nullptr;
                if (!p && !m)
                    continue;
                // Puts the with object on the stack for the member call, which therefore uses
                // instance -1. It must be the last record when the member is resolved:
                // beginDefaultProperty looks for it there.
                pSimplifiedCode with = gen(inWithObject);
                with->vInteger = v->VarIndex();
                with->SetString(v->VarName());
                FCurrentClass = cls;
                if (p)
                    elementProperty(e, p, -1, false);
                else
                    elementMethod(e, m, -1, false);
                return true;
            }
        }
    }
    // 5. A property; 6. a method.
    for (int pass = 0; pass < 2; ++pass) {
        const bool properties = pass == 0;
        // With an argument list the name can only be a method; without one, a property is
        // preferred and a method comes second.
        if (properties && !noArgs)
            continue;
        if (FCurrentClass) {
            // What the member gives is known only at run time.
            if (!FIsClassReference && declaredByClassScript(FCurrentClass, e.name))
                FCurrentClass = GenericClass();
            // Nothing can be checked for the generic class, so the name is accepted as it is: as a
            // property without an argument list, as a method with one.
            if (FCurrentClass == GenericClass()) {
                if (properties)
                    elementProperty(e, nullptr, -1, true);
                else
                    elementMethod(e, nullptr, -1, true);
                return true;
            }
            if (properties) {
                // Behind a class name only class members count; behind an object, the ordinary
                // ones.
                TatProperty* p = FIsClassReference ? FCurrentClass->ClassPropertyByName(e.name)
                                                   : FCurrentClass->PropertyByName(e.name);
                if (p) {
                    elementProperty(e, p, -1, false);
                    return true;
                }
            } else {
                TatMethod* m = FIsClassReference ? FCurrentClass->ClassMethodByName(e.name)
                                                 : FCurrentClass->MethodByName(e.name);
                if (m) {
                    elementMethod(e, m, -1, false);
                    return true;
                }
            }
        } else if (!e.hasUpnode) {
            // The script's own instances are searched before those shared through the scripter, so
            // they hide them.
            TatObjects* lists[2] = {DefInstances(), scripter ? scripter->DefaultInstances() : nullptr};
            for (int l = 0; l < 2; ++l) {
                if (!lists[l])
                    continue;
                TatProperty* p = nullptr;
                TatMethod* m = nullptr;
                const int k = properties ? lists[l]->FindInstanceByPropertyName(e.name, p)
                                         : lists[l]->FindInstanceByMethodName(e.name, m);
                if (k < 0)
                    continue;
                // One number tells both lists apart. The script's own instances 0, 1, 2 become -2,
                // -3, -4, the scripter's keep their index, and -1 stays free for the object on the
                // stack.
                const int instance = l == 0 ? -k - 2 : k;
                if (properties)
                    elementProperty(e, p, instance, false);
                else
                    elementMethod(e, m, instance, false);
                return true;
            }
        }
    }
    TatClasses* classes = scripter ? scripter->Classes() : nullptr;
    // 7. A class reference.
    if (!e.hasUpnode && noArgs && (e.hasSubNode || e.op == doRead) && classes) {
        const int index = classes->IndexOf(e.name);
        if (index >= 0) {
            elementClassReference(e, classes->Items(index), index);
            return true;
        }
    }
    // 8. A cast: ClassName(x).
    if (!e.hasUpnode && e.hasArgList && e.argCount == 1 && classes) {
        const int index = classes->IndexOf(e.name);
        if (index >= 0) {
            // No code is needed: the argument's value is already on the stack, and only the class
            // used for the next element changes.
            FCurrentClass = classes->Items(index);
            return true;
        }
    }
    // 9. A special word of the syntax.
    if (noArgs && !e.hasSubNode && resolveSpecialWord(names::upperAscii(e.name), e.op))
        return true;
    return false;
}

// NEW ClassName(arguments): the class method Create of a registered class,
// called through the class; its result is the new object.
bool TatFrontEndScript::resolveNew(Element& e)
{
    TatClasses* classes = Scripter() ? Scripter()->Classes() : nullptr;
    const int index = classes ? classes->IndexOf(e.name) : -1;
    TatClass* cls = index >= 0 ? classes->Items(index) : nullptr;
    // Without a registered class, or without a class method Create, the element counts as unknown,
    // and the host is asked next.
    TatMethod* create = cls ? cls->ClassMethodByName(QStringLiteral("Create")) : nullptr;
    if (!create)
        return false;
    FCurrentClass = cls;
    // Must be set before the call is made, because memberCall chooses the call through the class
    // by it, and elementMethod uses it to decide the class of the new object.
    FIsClassReference = true;
    elementMethod(e, create, -1, false);
    return true;
}

void TatFrontEndScript::unresolvedElement(Element& e)
{
    const bool optionExplicit = Scripter() ? Scripter()->OptionExplicit() : false;
    // Only a plain store to a single name may declare a variable, and only with OptionExplicit
    // off. Reading an undeclared name is an error either way.
    if (optionExplicit || e.op != doWrite || e.hasArgList || e.hasUpnode || e.hasSubNode) {
        QString msg;
        // A syntax without a NEW clause has a negative rule number here, which no node can match.
        if (FSyntax.newCallRule >= 0 && e.chain && e.chain->NoTerminalIndex() == FSyntax.newCallRule)
            msg = QStringLiteral("Unknown class or create method not found in class: '%1'");
        else if (e.hasUpnode && e.hasArgList)
            msg = FCurrentClass ? QStringLiteral("Unknown member method: '%1'")
                                : QStringLiteral("Object required to access member method: '%1'");
        else if (e.hasUpnode)
            msg = FCurrentClass ? QStringLiteral("Unknown member identifier: '%1'")
                                : QStringLiteral("Object required to access member: '%1'");
        else if (e.hasArgList)
            msg = QStringLiteral("Unknown method or routine: '%1'");
        else
            msg = QStringLiteral("Unknown identifier or variable is not declared: '%1'");
        compileError(msg.arg(e.name));
        return;
    }
    TatVariableInfo* v = DeclareScriptVariable(e.name, -1, moNone, false, e.codePos);
    // The new variable goes the normal way, so the store that introduced it is emitted too.
    elementVariable(e, v);
}

// The default property of cls takes the element's last indexes: they are
// set aside while the element's own value is computed.
bool TatFrontEndScript::beginDefaultProperty(Element& e, TatClass* cls)
{
    TatProperty* property = cls ? cls->DefaultProperty() : nullptr;
    // The property must get all its indexes from those written. With a one-index default property,
    // X[3, 7] leaves 3 to X and sets 7 aside; X[3] leaves X with none.
    if (!property || e.idxCount == 0 || property->IndexCount() > e.idxCount)
        return false;
    const int count = property->IndexCount();
    // Fetched before the save is emitted, since afterwards the save itself would be the last
    // instruction.
    pSimplifiedCode with = LastInstruction();
    pSimplifiedCode save = gen(inSaveStackValue);
    save->vInteger = count;
    if (with && with->OpCode == inWithObject) {
        // The with record must stay right before its member call: the save
        // goes in front of it (records swapped in place, so no walk of the
        // list is needed to detach the last one).
        swap(*with, *save);
        // The swap exchanges the links along with the contents, so both are set again; the record
        // now holding the with instruction would otherwise point to itself.
        with->Next = save;
        save->Next = nullptr;
    }
    e.idxCount -= count;
    // From here on read() is true and write() false for the element: in X[3] := 1 the object X is
    // read, and the store goes to its default property.
    e.marked = true;
    e.defaultCount = count;
    e.defaultProperty = property;
    return true;
}

void TatFrontEndScript::endDefaultProperty(Element& e)
{
    // Runs when the element's value is on the stack, then brings the set-aside indexes back above
    // it, the order in which a member call with indexes finds them.
    gen(inLoadStackValue)->vInteger = e.defaultCount;
    Element d = e;
    // The copy stands for the default property alone. With the mark gone, the original operation
    // applies again, so an assignment now really writes.
    d.marked = false;
    d.hasArgList = false;
    d.argCount = 0;
    d.idxCount = e.defaultCount;
    d.name = e.defaultProperty->Name();
    // The value is an object, even if the element was reached through a class name, so its
    // property must not be called through the class.
    FIsClassReference = false;
    elementProperty(d, e.defaultProperty, -1, false);
}

void TatFrontEndScript::elementVariable(Element& e, TatVariableInfo* v)
{
    // Indexes on a variable go to the default property of its declared class if it has one that
    // fits; otherwise they index the variable's own array value.
    if (e.idxCount > 0)
        beginDefaultProperty(e, v->DeclaredClass());
    if (e.op == doExec && !e.read()) {
        compileError(QStringLiteral("Variable '%1' cannot be called as a function or routine").arg(e.name));
        return;
    }
    const bool global = v->Global();
    if (e.write()) {
        if (e.idxCount == 0) {
            EmitStoreVariable(v, false);
        } else {
            // A variable parameter refers to the caller's variable and so has an indexed store of
            // its own; globals are told apart first.
            pSimplifiedCode store =
                gen(global ? inStoreGlobalIdxVar : v->Modifier() == moVar ? inStoreIdxVarRef : inStoreIdxVar);
            store->vInteger = v->VarIndex();
            store->vByte = uint8_t(e.idxCount);
            store->SetString(v->VarName());
        }
        return;
    }
    // A bare variable that is a whole argument goes by reference; the
    // callee decides whether it stays so.
    int position = -1;
    // Only a variable standing alone qualifies. One with an index, a following member or a place
    // outside an argument list is pushed by value.
    if (e.op == doRead && !e.hasUpnode && !e.hasSubNode && !e.marked && e.idxCount == 0 && FPushVarList) {
        const TNoTerminalNode* expression = e.chain->ParentNode();
        const TNoTerminalNode* list = expression ? expression->ParentNode() : nullptr;
        // The expression must have the variable as its only child: F(A) qualifies, while F(A + 1)
        // does not.
        if (expression && expression->NoTerminalIndex() == FSyntax.expressionRule && expression->Nodes().Count() == 1 && list
            && list->NoTerminalIndex() == FSyntax.argListRule)
            for (int i = 0; i < list->Nodes().Count(); ++i)
                if (list->Items(i) == expression)
                    position = i;
    }
    pSimplifiedCode push;
    if (position >= 0) {
        push = gen(global ? inPushGlobalVarByRef : inPushVarByRef);
        // Holds the argument's position until the callee is resolved; fixByRefPushes reads it and
        // sets it back to 0.
        push->vInteger2 = position;
        FPushVarList->push_back(push);
        // Bit i stands for argument i, so a variable as third argument adds 4. An argument whose
        // bit stays clear cannot satisfy a by-reference parameter.
        FByRefArgMask |= int(1u << (unsigned(position) & 31));
    } else if (e.idxCount == 0) {
        push = gen(global ? inPushGlobalVar : inPushVar);
    } else {
        push = gen(global ? inPushGlobalIdxVar : inPushIdxVar);
        push->vByte = uint8_t(e.idxCount);
    }
    push->vInteger = v->VarIndex();
    push->SetString(v->VarName());
    // Prepares the lookup of the next element, such as B in A.B.
    FCurrentClass = variableClass(v);
    if (e.marked)
        endDefaultProperty(e);
}

// The call record of a bound host member: through its class for a class
// reference, else through the instance (-1: the object on the stack).
pSimplifiedCode TatFrontEndScript::memberCall(const TatClass* memberClass, int instance)
{
    pSimplifiedCode call;
    if (FIsClassReference) {
        // Here vInteger is the index of the class, while in the other branch it says which
        // instance to use, so the opcode decides how it is read.
        call = gen(inCallClassProc);
        call->vInteger = memberClass ? memberClass->Index() : -1;
    } else {
        call = gen(inCallProc);
        call->vInteger = instance;
    }
    return call;
}

// Settles the arguments once the callee is known. They were emitted earlier as if each bare
// variable went by reference; this reports arguments that cannot and turns back those that need
// not.
void TatFrontEndScript::fixByRefPushes(Element& e, const TatRoutineInfo* routine, const TatMethod* method)
{
    if (!routine && !method) {
        if (FLastPushVarList && !FLastPushVarList->empty())
            compileError(
                QStringLiteral("Cannot retrieve routine/method information for argument '%1' ").arg(e.name));
        return;
    }
    auto isByRef = [&](int i) { return routine ? routine->IsByRefArg(i) : method->IsByRefArg(i); };
    if (e.argCount > 0)
        for (int i = 0; i < e.argCount && i < 32; ++i) {
            // In F(A, B + 1) with both parameters by reference, the mask is 1: A passes, and the
            // clear bit 1 reports the second argument. Only the first fault is reported, and
            // arguments beyond the mask's 32 bits are not checked.
            if (!isByRef(i) || (FLastByRefArgMask & int(1u << unsigned(i))))
                continue;
            const QString msg = routine ? QStringLiteral("Subroutine '%1' expects variable reference")
                                        : QStringLiteral("Method '%1' expects variable reference");
            const int pos = e.argList && i < e.argList->Nodes().Count() ? e.argList->Items(i)->InputInitialPos() - 1
                                                                         : scanningPos();
            compileErrorAt(msg.arg(e.name), pos);
            break;
        }
    if (!FLastPushVarList)
        return;
    // The records are already in the code, so the opcode is changed in place. The position has to
    // be read before it is cleared.
    for (pSimplifiedCode push : *FLastPushVarList) {
        if (!isByRef(push->vInteger2))
            push->OpCode = push->OpCode == inPushGlobalVarByRef ? inPushGlobalVar : inPushVar;
        push->vInteger2 = 0;
    }
}

void TatFrontEndScript::elementRoutine(Element& e, TatRoutineInfo* r)
{
    if (e.op == doWrite && !e.hasSubNode) {
        compileError(QStringLiteral("Assign to routine '%1' is not allowed").arg(e.name));
        return;
    }
    // A script routine has no default values, so the count must match exactly, unlike the range a
    // host method allows.
    if (e.argCount < r->ArgCount())
        compileError(QStringLiteral("Not enough actual parameters for subroutine '%1'. Expected %2 parameters")
                         .arg(e.name)
                         .arg(r->ArgCount()));
    else if (e.argCount > r->ArgCount())
        compileError(QStringLiteral("Too many parameters for subroutine '%1'. Expected %2 parameters")
                         .arg(e.name)
                         .arg(r->ArgCount()));
    fixByRefPushes(e, r, nullptr);
    if (e.idxCount > 0)
        compileError(QStringLiteral("Call indexation as an array is not supported"));
    pSimplifiedCode call = gen(inCall);
    // The call is a jump to the label of the routine's declared name, while the record keeps the
    // name as written at the call.
    ReferenceCodeLabel(r->Name());
    call->vByte = uint8_t(e.argCount);
    call->SetString(e.name);
    // The result is pushed only if something uses it. A call as a statement leaves nothing on the
    // stack.
    if (e.hasSubNode || e.op == doRead)
        gen(inPushOutput)->vInteger = 0;
    FIsClassReference = false;
}

void TatFrontEndScript::elementMethod(Element& e, TatMethod* m, int instance, bool late)
{
    pSimplifiedCode call;
    if (!late) {
        TatClass* resultClass = nullptr;
        // Decided before the call is emitted, because the set-aside indexes must be saved before
        // it. A result that is no object cannot take indexes, and these end in the error below.
        if (e.idxCount > 0 && m->ResultDataType() == tkClass) {
            m->UpdateObjectInfo(resultClass);
            beginDefaultProperty(e, resultClass);
        }
        if (m->ResultDataType() == tkNone && (e.op == doRead || e.hasSubNode))
            compileError(QStringLiteral("Method '%1' not result any value").arg(e.name));
        else if (e.hasSubNode && m->ResultDataType() != tkClass && m->ResultDataType() != tkVariant)
            compileError(QStringLiteral("Method '%1' not result an object").arg(e.name));
        if (!m->Proc().Assigned())
            compileError(QStringLiteral("Method '%1' was not defined").arg(e.name));
        if (e.write())
            compileError(QStringLiteral("Assign to method '%1' is not allowed").arg(e.name));
        // With three arguments, one of them with a default value, two or three may be given.
        const int minimum = m->ArgCount() - m->DefArgCount();
        if (e.argCount < minimum) {
            if (m->DefArgCount() > 0)
                compileError(QStringLiteral("Not enough actual parameters for method '%1'. Expected %2 to %3 parameters")
                                 .arg(e.name)
                                 .arg(minimum)
                                 .arg(m->ArgCount()));
            else
                compileError(QStringLiteral("Not enough actual parameters for method '%1'. Expected %2 parameters")
                                 .arg(e.name)
                                 .arg(m->ArgCount()));
        } else if (e.argCount > m->ArgCount()) {
            compileError(QStringLiteral("Too many parameters for method '%1'. Expected %2 parameters")
                             .arg(e.name)
                             .arg(m->ArgCount()));
        }
        fixByRefPushes(e, nullptr, m);
        call = memberCall(m->atClass(), instance);
    } else {
        if (e.write())
            compileError(QStringLiteral("Assign to method '%1' is not allowed").arg(e.name));
        call = gen(inCallProc);
        call->vInteger = instance;
    }
    call->vByte = uint8_t(e.argCount);
    call->vSmallInt = 1;
    // A late call has no method to refer to and is found at run time by the name stored below.
    EncodeMethodRef(late ? nullptr : m, call);
    call->SetString(e.name);
    // A class or form script's class makes objects of its own through the
    // constructor it inherits: what it gives is of that class.
    TatClass* made = !late && FIsClassReference && FCurrentClass && FCurrentClass->BaseScript()
                             && names::sameText(m->Name(), u"Create")
                         ? FCurrentClass
                         : nullptr;
    // Replaces the current class by that of the result, which is why the class of a script
    // constructor was noted before. A late call leaves the generic class, so the rest of the chain
    // stays late too.
    if (!late)
        m->UpdateObjectInfo(FCurrentClass);
    if (made)
        FCurrentClass = made;
    if (e.idxCount > 0 && !e.marked)
        compileError(QStringLiteral("Method indexation as an array is not supported"));
    if (e.read())
        gen(inPushOutput)->vInteger = 0;
    FIsClassReference = false;
    // Only now is the object on the stack whose default property takes the remaining indexes.
    if (e.marked)
        endDefaultProperty(e);
}

void TatFrontEndScript::elementProperty(Element& e, TatProperty* p, int instance, bool late)
{
    // Indexes beyond the property's own go to its value. If Rows takes one index and its object
    // has a one-index default property, Rows[1, 2] reads Rows[1] and then item 2 of it.
    if (!late && e.idxCount > 0 && p->DataType() == tkClass && p->IndexCount() < e.idxCount) {
        TatClass* valueClass = nullptr;
        p->UpdateObjectInfo(valueClass);
        beginDefaultProperty(e, valueClass);
    }
    pSimplifiedCode call;
    if (!e.write()) {
        if (late) {
            call = gen(inCallProc);
            call->vInteger = instance;
            EncodeGetterRef(nullptr, call);
            call->SetString(e.name);
            // A late name standing alone as a statement may well be a method, so the record is
            // marked as a method call instead of carrying an index count.
            if (e.op == doExec && !e.hasSubNode && !e.marked)
                call->vSmallInt = 1;
            else
                call->vInteger1 = e.idxCount;
        } else {
            if ((e.op == doExec || e.op == doAddr) && !e.hasSubNode && !e.marked && FCurrentClass != GenericClass())
                compileError(QStringLiteral("Property '%1' cannot be called as a method").arg(e.name));
            if (!p->Getter().Code)
                compileError(QString::fromLatin1(FSyntax.unreadableProperty).arg(e.name));
            // A property without indexes of its own may still be indexed when its indexes reach
            // into the value; any other difference in number is an error.
            if (e.idxCount != p->IndexCount() && !(p->IndexesReachValue() && p->IndexCount() == 0))
                compileError(QStringLiteral("Invalid array indexing for property '%1'. Expected %2 dimensions")
                                 .arg(e.name)
                                 .arg(p->IndexCount()));
            // The call is made before UpdateObjectInfo and before FIsClassReference is cleared,
            // since it depends on how the property itself was reached.
            call = memberCall(p->atClass(), instance);
            EncodeGetterRef(p, call);
            call->SetString(e.name);
            call->vInteger1 = e.idxCount;
            p->UpdateObjectInfo(FCurrentClass);
        }
    } else {
        if (late) {
            call = gen(inCallProc);
            call->vByte = 255;
            call->vInteger = instance;
            EncodeSetterRef(nullptr, call);
        } else {
            // The index check that follows is the same as for reading, so an indexed property is
            // written with the full set of its indexes.
            if (!p->Writeable())
                compileError(QStringLiteral("Property '%1' cannot be written").arg(e.name));
            if (e.idxCount != p->IndexCount() && !(p->IndexesReachValue() && p->IndexCount() == 0))
                compileError(QStringLiteral("Invalid array indexing for property '%1'. Expected %2 dimensions")
                                 .arg(e.name)
                                 .arg(p->IndexCount()));
            call = memberCall(p->atClass(), instance);
            call->vByte = FIsClassReference ? 1 : 255;
            EncodeSetterRef(p, call);
        }
        call->SetString(e.name);
        call->vInteger1 = e.idxCount;
    }
    // A store pushes no output, so the stack is left as the assignment expects it.
    if (e.read())
        gen(inPushOutput)->vInteger = 0;
    FIsClassReference = false;
    if (e.marked)
        endDefaultProperty(e);
}

void TatFrontEndScript::elementClassReference(Element& e, TatClass* cls, int classIndex)
{
    // No code is emitted for a class name with a member behind it; the next element finds the
    // class here and calls through it.
    if (e.hasSubNode) {
        FCurrentClass = cls;
        FIsClassReference = true;
    } else if (e.op == doRead) {
        // A class name read on its own is a value, pushed by its index in the scripter's class
        // list.
        pSimplifiedCode push = gen(inPushClass);
        push->vInteger = classIndex;
        push->SetString(e.name);
    } else {
        compileError(QStringLiteral("Invalid use of class reference '%1'").arg(e.name));
    }
}

bool TatFrontEndScript::pushSpecialValue(const QString& upperName, const char* const (&values)[5])
{
    // The position in the table is the code: a match with the third word gives 2. The comparison
    // is exact, so the name has to arrive in upper case, as tryResolve passes it.
    for (uint8_t code = 0; code < 5; ++code)
        if (upperName == QLatin1String(values[code])) {
            pSimplifiedCode c = gen(inPushConst);
            c->vByte = code;
            c->SetString(upperName);
            return true;
        }
    return false;
}

// ---------------------------------------------------------------------------
// Handlers of the rules both syntaxes have

void TatFrontEndScript::attachSharedHandlers(const SharedRules& r)
{
    using S = TatFrontEndScript;
    TNoTerminals& rules = Parser()->NoTerminals();
    // Binds member functions to rules: the first of a pair runs before the rule's children are
    // scanned, the second after them.
    const TMemberScanProcs<S> on(rules, this);
    auto resolver = [this](TDataOperation op) -> TNodeScanProc {
        // The handler keeps this script's pointer, so it must not be run once the script is gone.
        return [this, op](TNoTerminalNode* node) { resolveElement(node, op); };
    };
    rules.Items(r.uses)->AssignNodeScanningEvents(nullptr, [this](TNoTerminalNode* n) { usesAfter(n, true); });
    rules.Items(r.imports)->AssignNodeScanningEvents(nullptr, [this](TNoTerminalNode* n) { usesAfter(n, false); });
    on.set<nullptr, nullptr>(r.statement);
    // Code generation reads no further into a statement or a routine it
    // has made the code of.
    rules.Items(r.statement)->SetReleaseAfterScan(true);
    rules.Items(r.subroutine)->SetReleaseAfterScan(true);
    // The code node comes after name, arguments and indexes in its chain, so their values are
    // already emitted when it resolves the element. The rule it belongs to fixes the operation.
    rules.Items(r.callCode)->AssignNodeScanningEvents(resolver(doExec), nullptr);
    rules.Items(r.dataValCode)->AssignNodeScanningEvents(resolver(doRead), nullptr);
    rules.Items(r.dataRefCode)->AssignNodeScanningEvents(resolver(doWrite), nullptr);
    // A chain of a name alone (the most common: a variable) is kept without
    // its empty argument list, indexes and code node by a compile's parse,
    // and resolved after its name.
    auto bare = [this](TDataOperation op) -> TNodeScanProc {
        return [this, op](TNoTerminalNode* node) { resolveBareChain(node, op); };
    };
    for (const auto& [chain, op] : {std::pair{r.call, doExec}, std::pair{r.dataVal, doRead}, std::pair{r.dataRef, doWrite}}) {
        // Each chain gets the same operation as its code node. No element is resolved twice, as
        // the bare handler returns for a chain with more than one child.
        rules.Items(chain)->AssignNodeScanningEvents(nullptr, bare(op));
        rules.Items(chain)->SetCompactEmptyTail(true);
    }
    // This pair and the next save and restore the generator's state on the compile stack, so
    // neither handler of a pair can be replaced alone.
    on.set<&S::argListBefore, &S::argListAfter>(r.argList);
    on.set<&S::indexingBefore, &S::indexingAfter>(r.indexing);
    on.set<nullptr, nullptr>(r.assign);
    on.set<nullptr, &S::pushOutputAfter>(r.pushOutput);
    on.set<&S::forBefore, &S::forAfter>(r.forLoop);
    on.set<nullptr, &S::stepAfter>(r.step);
    on.set<&S::whileBefore, &S::whileAfter>(r.whileLoop);
    on.set<&S::repeatBefore, nullptr>(r.repeatLoop);
    on.set<&S::ifBefore, &S::ifAfter>(r.ifStatement);
    on.set<&S::elseBefore, nullptr>(r.elseBranch);
    // The marker set before and removed after an expression is what the two operator handlers rely
    // on to stop at its edge.
    on.set<&S::expressionBefore, &S::expressionAfter>(r.expression);
    on.set<nullptr, &S::operatorAfter>(r.operatorRule);
    on.set<nullptr, &S::unaryAfter>(r.unary);
    // Pushes the name that a chain element later pops, so it has to run before the element is
    // resolved.
    on.set<nullptr, &S::idAfter>(r.id);
    on.set<nullptr, &S::realAfter>(r.real);
    on.set<nullptr, &S::hexAfter>(r.hex);
    on.set<nullptr, &S::stringAfter>(r.string);
    on.set<nullptr, &S::vectorAfter>(r.vector);
    on.set<&S::tryBefore, nullptr>(r.tryBlock);
    on.set<nullptr, &S::tryStatementsAfter>(r.tryStatements);
    on.set<nullptr, &S::tryUpshotAfter>(r.tryUpshot);
    on.set<&S::caseBefore, &S::caseAfter>(r.caseStatement);
    on.set<nullptr, &S::caseExprAfter>(r.caseExpr);
    on.set<&S::caseBranchBefore, &S::caseBranchAfter>(r.caseBranch);
    on.set<nullptr, &S::caseTestAfter>(r.caseTest);
    on.set<&S::caseMatchBefore, &S::caseMatchAfter>(r.caseMatch);
    on.set<nullptr, &S::withObjAfter>(r.withObj);
}
