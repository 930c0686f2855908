/*
 * Builds the instruction records of a program, either through direct calls or from a text form
 * with one instruction per line, which ends in the same emitters. Each emitter appends a record
 * stamped with the position set last and returns it, so that the caller can fill in further
 * fields. Jump targets may be named before they exist: labels and open targets are collected along
 * the way, and Finish writes the instruction indexes into the records. Finish must therefore
 * follow the last label. Classes and members that are named together must already be registered
 * when their instruction is emitted.
 */
#include "engine/vm/assembler.h"
#include "engine/errors.h"
#include "engine/names.h"
#include "engine/host/objects.h"
#include "engine/host/registry.h"
#include "engine/vm/machine_services.h"
#include "engine/vm/program.h"
#include "engine/host/scriptinfo.h"

TatAssembler::TatAssembler(TatProgram& program) : FProgram(program) {}

// Also the index that the next instruction will get, which is what Label stores.
int TatAssembler::emitted() const { return FProgram.InstructionCount(); }

// The position stays in force for every later Emit until it is changed; returning the assembler
// lets an emitter be chained on.
TatAssembler& TatAssembler::At(int row, int col)
{
    FRow = row;
    FCol = col;
    return *this;
}

TSimplifiedCode& TatAssembler::Emit(TInstruction opcode)
{
    TSimplifiedCode* r = FProgram.EmitInstruction(opcode);
    // Row and column share one integer, with the column from bit 20 up: row 3, column 5 gives 5 *
    // 1048576 + 3 = 5242883. A row must stay below 1048576, or it would run into the column. The
    // sum is unsigned so that a large column cannot overflow a signed integer.
    r->SetDebugInfo(int32_t((uint32_t(FCol) << 20) + uint32_t(FRow)));
    return *r;
}

// Marks the place of the next instruction, so it must be called before that instruction is
// emitted. Names are folded to upper case here and again in Finish, which makes labels
// case-insensitive.
void TatAssembler::Label(const QString& name) { FLabels.insert(names::upperAscii(name), emitted()); }

TSimplifiedCode& TatAssembler::PushInteger(int64_t v)
{
    TSimplifiedCode& r = Emit(inPushInteger);
    r.valueInt64 = v;
    return r;
}

TSimplifiedCode& TatAssembler::PushUInteger(uint64_t v)
{
    TSimplifiedCode& r = Emit(inPushInteger);
    r.valueUInt64 = v;
    // Marks the 64 bits as unsigned; without it 18446744073709551615 would have the same record as
    // -1.
    r.vByte = 1;
    return r;
}

TSimplifiedCode& TatAssembler::PushDouble(double v)
{
    TSimplifiedCode& r = Emit(inPushDouble);
    r.vDouble = v;
    return r;
}

TSimplifiedCode& TatAssembler::PushString(const QString& v)
{
    TSimplifiedCode& r = Emit(inPushString);
    r.SetString(v);
    return r;
}

TSimplifiedCode& TatAssembler::PushConst(TConstCode code)
{
    TSimplifiedCode& r = Emit(inPushConst);
    r.vByte = code;
    return r;
}

TSimplifiedCode& TatAssembler::WithSlot(TInstruction opcode, int slot, const QString& name)
{
    TSimplifiedCode& r = Emit(opcode);
    r.vInteger = slot;
    r.SetString(name);
    return r;
}

TSimplifiedCode& TatAssembler::Jump(TInstruction opcode, const QString& label)
{
    TSimplifiedCode& r = Emit(opcode);
    // The record's address is kept until Finish, so records must not move in memory while further
    // instructions are emitted.
    FFixups.push_back({&r, label, false});
    return r;
}

TSimplifiedCode& TatAssembler::Call(const QString& routine, int argCount)
{
    // A routine call is a jump whose label is the routine's name, the one Routine registers. A
    // routine may thus be called before it is defined.
    TSimplifiedCode& r = Jump(inCall, routine);
    // The count is kept in one byte, so it must not exceed 255.
    r.vByte = uint8_t(argCount);
    r.SetString(routine);
    return r;
}

TSimplifiedCode& TatAssembler::TryBlock(TInstruction opcode, const QString& handlerLabel, const QString& endLabel)
{
    TSimplifiedCode& r = Emit(opcode);
    // Two targets in one record: Finish writes the handler's index to vInteger and, because of the
    // true flag, the end's index to vInteger2.
    FFixups.push_back({&r, handlerLabel, false});
    FFixups.push_back({&r, endLabel, true});
    return r;
}

void TatAssembler::encodeMember(TSimplifiedCode& r, TMemberRefKind kind, const QString& className,
                                const QString& member)
{
    IMachineServices* scripter = FProgram.Services();
    TatClass* cls = scripter ? scripter->Classes()->ClassByName(className) : nullptr;
    // Raising here, also when the program has no services, lets callers use the services and the
    // class afterwards without another test.
    if (!cls)
        RaiseInternalError(QStringLiteral("Assembler: class '%1' is not registered").arg(className));
    // A call is looked up among the methods, a get or set among the properties; the two lists are
    // numbered separately, so the index means nothing without the kind.
    const int memberIndex = kind == mrCall ? cls->Methods()->IndexOf(member) : cls->Properties()->IndexOf(member);
    if (memberIndex < 0)
        RaiseInternalError(QStringLiteral("Assembler: '%1.%2' is not registered").arg(className, member));
    // Packs the reference into 32 bits: the kind in bits 0 and 1, the member index from bit 2, the
    // class index from bit 17. Member 5 of class 3 gives 20 + 393216 plus the kind. A member index
    // above 32767 would spill into the class index.
    const uint32_t ref = (uint32_t(memberIndex) << 2) + (uint32_t(cls->Index()) << 17) + kind;
    r.vSave1 = 0;
    // The cast to int32_t makes a reference with its top bit set negative, and the wider field
    // keeps that sign.
    r.vSave2 = intptr_t(int32_t(ref));
    r.SetString(member);
    // Stores the name as the class is registered, which may differ from the spelling passed in.
    r.SetString2(cls->Name());
}

TSimplifiedCode& TatAssembler::CallProc(TMemberRefKind kind, const QString& className, const QString& member,
                                        int argCount, int indexCount, int instance, bool callSyntax)
{
    TSimplifiedCode& r = Emit(inCallProc);
    encodeMember(r, kind, className, member);
    // The index of a default instance, as CallGlobal determines it, or -1 for none.
    r.vInteger = instance;
    // A set always carries 255 here, whatever argCount was passed; for get and call it is the real
    // count.
    r.vByte = uint8_t(kind == mrSet ? 255 : argCount);
    r.vInteger1 = indexCount;
    r.vSmallInt = callSyntax ? 1 : 0;
    return r;
}

TSimplifiedCode& TatAssembler::CallProcLate(TMemberRefKind kind, const QString& member, int argCount,
                                            int indexCount, bool callSyntax)
{
    TSimplifiedCode& r = Emit(inCallProc);
    r.vSave1 = 0;
    // The class is not known yet, so only the kind is stored and the index bits stay 0. The
    // member's name is then all that identifies it in the record.
    r.vSave2 = kind;
    r.SetString(member);
    r.vInteger = -1;
    r.vByte = uint8_t(kind == mrSet ? 255 : argCount);
    r.vInteger1 = indexCount;
    r.vSmallInt = callSyntax ? 1 : 0;
    return r;
}

TSimplifiedCode& TatAssembler::CallGlobal(TMemberRefKind kind, const QString& member, int argCount,
                                          int indexCount)
{
    IMachineServices* scripter = FProgram.Services();
    if (!scripter)
        RaiseInternalError(QStringLiteral("Assembler: the script has no scripter"));
    TatObjects* objects = scripter->DefaultInstances();
    // Finds the position of the internal instance among the default instances; it stays -1 when
    // the instance is not in the list.
    int instance = -1;
    for (int i = 0; i < objects->Count(); ++i)
        if (objects->Items(i) == scripter->InternalInstance())
            instance = i;
    // Global routines are members of the internal instance's class, so this becomes an ordinary
    // member call on that instance. Only a call gets the call syntax mark; get and set count as
    // property access.
    return CallProc(kind, scripter->InternalInstance()->atClass()->Name(), member, argCount, indexCount, instance,
                    kind == mrCall);
}

TSimplifiedCode& TatAssembler::CallClassProc(TMemberRefKind kind, const QString& className, const QString& member,
                                             int argCount, int indexCount)
{
    TSimplifiedCode& r = Emit(inCallClassProc);
    encodeMember(r, kind, className, member);
    // Needs no test for null, as encodeMember has already raised an error if the services or the
    // class are missing.
    TatClass* cls = FProgram.Services()->Classes()->ClassByName(className);
    // Holds the class index, where CallProc keeps the instance in the same field.
    r.vInteger = cls->Index();
    r.vByte = uint8_t(kind == mrSet ? 255 : argCount);
    r.vInteger1 = indexCount;
    r.vSmallInt = kind == mrCall ? 1 : 0;
    return r;
}

void TatAssembler::Globals(const QStringList& names)
{
    TatVariablesInfo* globals = FProgram.ScriptInfo()->Globals();
    for (const QString& n : names) {
        TatVariableInfo* v = globals->Add();
        v->SetVarName(n);
        v->SetGlobal(true);
    }
    // Emitted even for an empty list, then with a count of 0. The count covers the names of this
    // call, not globals declared by earlier ones.
    Emit(inGlobalPrepare).vInteger = int32_t(names.size());
}

TatRoutineInfo* TatAssembler::Routine(const QString& name, const QStringList& args, const QStringList& locals,
                                      bool isFunction)
{
    // The label is set before inPrepare is emitted, so a call lands on inPrepare itself and not
    // behind it.
    Label(name);
    TSimplifiedCode& r = Emit(inPrepare);
    // Counts the locals alone; arguments are declared below but not included.
    r.vInteger = int32_t(locals.size());
    r.SetString(name);
    TatScriptInfo* info = FProgram.ScriptInfo();
    TatRoutineInfo* routine = info->DeclareRoutine(name, &r, isFunction);
    for (int i = 0; i < args.size(); ++i) {
        QString arg = args[i];
        TatArgumentModifier modifier = moNone;
        // "var:Total" declares a by-reference argument named Total: the four characters of the
        // prefix are cut off and the modifier becomes moVar.
        if (arg.startsWith(QLatin1String("var:"))) {
            modifier = moVar;
            arg = arg.mid(4);
        }
        // An argument is declared with its position from 0, a local with -1, which tells the two
        // apart.
        routine->DeclareVariable(arg, 0, i, modifier);
    }
    for (const QString& l : locals)
        routine->DeclareVariable(l, 0, -1, moNone);
    // The routine with this name, in any letter case, becomes the script's main routine.
    if (name.compare(QLatin1String("___MAIN___"), Qt::CaseInsensitive) == 0)
        info->SetMainRoutine(routine);
    return routine;
}

void TatAssembler::Finish()
{
    for (const Fixup& f : FFixups) {
        auto it = FLabels.constFind(names::upperAscii(f.label));
        // An unknown label stops the work before the code is marked as built, so a program with
        // open targets is not reported as ready.
        if (it == FLabels.constEnd())
            RaiseInternalError(QStringLiteral("Assembler: undefined label '%1'").arg(f.label));
        if (f.second)
            f.record->vInteger2 = it.value();
        else
            f.record->vInteger = it.value();
    }
    // The patched records are done with; dropping their pointers keeps a later Finish from
    // touching them again.
    FFixups.clear();
    FProgram.SetCodeBuilt(true);
}

// ---------------------------------------------------------------------------
// Text form

namespace {

// Splits a line into words and quoted texts. A quoted text keeps its opening quote as a marker but
// loses the closing one, so that later steps can tell 'add' from the word add.
QStringList tokenize(const QString& line)
{
    QStringList tokens;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        const QChar c = line[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // Outside quotes a semicolon starts a comment that runs to the end of the line; inside
        // quotes it is ordinary text.
        if (c == u';')
            break;
        if (c == u'\'') {
            QString s = QStringLiteral("'");
            ++i;
            while (i < n) {
                if (line[i] == u'\'') {
                    // Two quotes in a row stand for one: 'it''s' yields the text it's. A single
                    // quote ends the text, and so does the end of the line.
                    if (i + 1 < n && line[i + 1] == u'\'') {
                        s += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                s += line[i++];
            }
            tokens.append(s);
            continue;
        }
        qsizetype j = i;
        // A word runs to the next space or semicolon; a quote in the middle of it does not start a
        // text.
        while (j < n && !line[j].isSpace() && line[j] != u';')
            ++j;
        tokens.append(line.mid(i, j - i));
        i = j;
    }
    return tokens;
}

} // namespace

void TatAssembler::Assemble(const QString& text)
{
    const QStringList lines = text.split(u'\n');
    // Lines are numbered from 1, for the error messages and as the default row. Finish is left to
    // the caller, so several texts can be assembled and share their labels.
    for (int i = 0; i < lines.size(); ++i)
        assembleLine(lines[i], i + 1);
}

void TatAssembler::assembleLine(const QString& line, int lineNumber)
{
    QStringList t = tokenize(line);
    // Blank lines and lines with only a comment emit nothing but still count in the numbering.
    if (t.isEmpty())
        return;
    auto fail = [&](const QString& why) {
        RaiseInternalError(QStringLiteral("Assembler line %1: %2").arg(lineNumber).arg(why));
    };
    // Position: "@row:col" at the end, else the text line, column 1.
    FRow = lineNumber;
    FCol = 1;
    // "@12:5" means row 12, column 5. A quoted text that begins with @ is not mistaken for a
    // position, because its token starts with the quote. The token is removed so that the operand
    // checks below do not count it.
    if (t.last().startsWith(u'@')) {
        const QStringList rc = t.takeLast().mid(1).split(u':');
        if (rc.size() != 2)
            fail(QStringLiteral("position must be @row:col"));
        FRow = rc[0].toInt();
        FCol = rc[1].toInt();
    }
    // A line whose only token ends in a colon defines a label and emits nothing: "loop:" marks the
    // next instruction as loop.
    if (t.size() == 1 && t[0].endsWith(u':')) {
        Label(t[0].chopped(1));
        return;
    }
    // Operands are numbered by token, with the instruction's name as 0, so integer(1) is the first
    // operand. A missing or malformed one raises an error with the line number.
    auto integer = [&](int k) -> int64_t {
        if (k >= t.size())
            fail(QStringLiteral("missing operand"));
        bool ok = false;
        const int64_t v = t[k].toLongLong(&ok);
        if (!ok)
            fail(QStringLiteral("not an integer: %1").arg(t[k]));
        return v;
    };
    auto number = [&](int k) -> double {
        if (k >= t.size())
            fail(QStringLiteral("missing operand"));
        bool ok = false;
        const double v = t[k].toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("not a number: %1").arg(t[k]));
        return v;
    };
    auto word = [&](int k) -> QString {
        if (k >= t.size())
            fail(QStringLiteral("missing operand"));
        return t[k];
    };
    auto text = [&](int k) -> QString {
        const QString w = word(k);
        // The quote left by the tokenizer proves that a text was meant; a bare word is refused,
        // and the marker is cut off below.
        if (!w.startsWith(u'\''))
            fail(QStringLiteral("expected a quoted text"));
        return w.mid(1);
    };
    auto constant = [&](int k) -> TConstCode {
        const QString w = word(k).toLower();
        if (w == QLatin1String("true")) return ccTrue;
        if (w == QLatin1String("false")) return ccFalse;
        if (w == QLatin1String("null")) return ccNull;
        if (w == QLatin1String("unassigned")) return ccUnassigned;
        if (w == QLatin1String("nil")) return ccNil;
        // fail raises an error; the return after it merely gives the lambda a value on every path.
        fail(QStringLiteral("unknown constant %1").arg(w));
        return ccNull;
    };
    auto kindOf = [&](int k) -> TMemberRefKind {
        const QString w = word(k).toLower();
        if (w == QLatin1String("get")) return mrGet;
        if (w == QLatin1String("set")) return mrSet;
        if (w == QLatin1String("call")) return mrCall;
        fail(QStringLiteral("member kind must be get, set or call"));
        return mrCall;
    };
    // Finds key=value at any place in the line, so "idx=2" gives 2 wherever it stands. The first
    // match counts, and the key must match in letter case, unlike a flag.
    auto option = [&](const QString& key, int fallback) -> int {
        for (const QString& w : t)
            if (w.startsWith(key + u'='))
                return w.mid(key.size() + 1).toInt();
        return fallback;
    };
    auto flag = [&](const QString& key) { return t.contains(key, Qt::CaseInsensitive); };
    // "args=a,var:b" gives the items a and var:b. Empty items are dropped, and the list must
    // contain no spaces, since a space would start a new token.
    auto list = [&](const QString& key) -> QStringList {
        for (const QString& w : t)
            if (w.startsWith(key + u'='))
                return w.mid(key.size() + 1).split(u',', Qt::SkipEmptyParts);
        return {};
    };

    const QString head = t[0].toLower();
    // Directives and callglobal are handled before the instruction lookup, because they stand for
    // more than a single plain opcode.
    if (head == QLatin1String(".globals")) {
        Globals(t.size() > 1 ? t[1].split(u',', Qt::SkipEmptyParts) : QStringList());
        return;
    }
    if (head == QLatin1String(".routine")) {
        // For example ".routine Sum args=a,var:b locals=t function" declares a function with two
        // arguments, the second by reference, and one local.
        Routine(word(1), list(QStringLiteral("args")), list(QStringLiteral("locals")), flag(QStringLiteral("function")));
        return;
    }
    if (head == QLatin1String("callglobal")) {
        // The argument count must be written even for a set, where 255 then replaces it.
        CallGlobal(kindOf(1), word(2), int(integer(3)), option(QStringLiteral("idx"), 0));
        return;
    }
    int op = InstructionByName(t[0]);
    // "pushint" is accepted as a short name for inPushInteger; it has to be mapped before the test
    // for unknown names.
    if (head == QLatin1String("pushint"))
        op = inPushInteger;
    if (op < 0)
        fail(QStringLiteral("unknown instruction %1").arg(t[0]));
    const TInstruction opcode = TInstruction(op);
    switch (opcode) {
    case inPrepare: {
        TSimplifiedCode& r = Emit(inPrepare);
        r.SetString(word(1));
        r.vInteger = int32_t(integer(2));
        break;
    }
    case inPushInteger: {
        const QString w = word(1);
        // A trailing u selects the unsigned form, needed for numbers above 9223372036854775807,
        // which the signed reading refuses.
        if (w.endsWith(u'u', Qt::CaseInsensitive))
            PushUInteger(w.chopped(1).toULongLong());
        else
            PushInteger(integer(1));
        break;
    }
    case inPushDouble: PushDouble(number(1)); break;
    case inPushString: PushString(text(1)); break;
    case inPushConst: PushConst(constant(1)); break;
    case inPushClass: case inCastClass: {
        TSimplifiedCode& r = Emit(opcode);
        r.SetString(word(1));
        IMachineServices* scripter = FProgram.Services();
        // Stores the class index beside the name, or -1 when the program has no services to ask.
        r.vInteger = scripter ? scripter->Classes()->IndexOf(r.String()) : -1;
        break;
    }
    case inJumpIfFalse: case inJumpIfTrue: case inJump: case inTestIfFalse: case inTestIfTrue:
        Jump(opcode, word(1));
        break;
    case inPushOutput: case inDrop: case inArrayOf: case inSaveStackValue: case inLoadStackValue:
    case inGlobalPrepare: case inStoreVar: case inStoreVarRef: case inStoreInput: case inPushVar:
    case inPushVarByRef: case inStoreGlobalVar: case inPushGlobalVar: case inPushGlobalVarByRef:
    case inWithObject:
        WithSlot(opcode, int(integer(1)));
        break;
    case inStoreIdxVar: case inStoreIdxVarRef: case inPushIdxVar: case inStoreGlobalIdxVar: case inPushGlobalIdxVar:
        WithSlot(opcode, int(integer(1))).vByte = uint8_t(integer(2));
        break;
    case inStoreVarInteger: case inStoreVarRefInteger: {
        TSimplifiedCode& r = WithSlot(opcode, int(integer(1)));
        const QString w = word(2);
        // The same u suffix and vByte mark as for a pushed integer.
        if (w.endsWith(u'u', Qt::CaseInsensitive)) {
            r.valueUInt64 = w.chopped(1).toULongLong();
            r.vByte = 1;
        } else {
            r.valueInt64 = integer(2);
        }
        break;
    }
    case inStoreVarDouble: case inStoreVarRefDouble:
        WithSlot(opcode, int(integer(1))).vDouble = number(2);
        break;
    case inStoreVarString: case inStoreVarRefString: {
        const QString s = text(2);
        // One string holds both the text and the variable name, and vInteger3 tells where the
        // first ends: 'ab' is stored as abVar with length 2. This keeps texts intact that
        // themselves end in Var.
        TSimplifiedCode& r = WithSlot(opcode, int(integer(1)), s + QStringLiteral("Var"));
        r.vInteger3 = int32_t(s.size());
        break;
    }
    case inStoreVarConst: case inStoreVarRefConst: {
        TSimplifiedCode& r = WithSlot(opcode, int(integer(1)), QStringLiteral("Var"));
        r.vByte = constant(2);
        // A constant has no text in front of the name, so the name starts at 0.
        r.vInteger3 = 0;
        break;
    }
    case inCopyVar: case inCopyVarRef: {
        TSimplifiedCode& r = WithSlot(opcode, int(integer(1)), QStringLiteral("SrcDst"));
        r.vInteger2 = int32_t(integer(2));
        // Splits SrcDst after three characters into the two variable names Src and Dst.
        r.vInteger3 = 3;
        break;
    }
    case inCopyGlobalVar:
        WithSlot(opcode, int(integer(1))).vInteger2 = int32_t(integer(2));
        break;
    case inVarTest: {
        // In the test instructions vInteger is taken by the jump target that Finish fills in, so
        // the operands go to other fields and the last one to vByte.
        TSimplifiedCode& r = Jump(opcode, word(1));
        r.vInteger2 = int32_t(integer(2));
        r.vByte = uint8_t(integer(3));
        break;
    }
    case inVarTestInteger: {
        TSimplifiedCode& r = Jump(opcode, word(1));
        r.vInteger2 = int32_t(integer(2));
        r.vInteger3 = int32_t(integer(3));
        r.vByte = uint8_t(integer(4));
        break;
    }
    case inVarTestDouble: {
        TSimplifiedCode& r = Jump(opcode, word(1));
        // Here the operand after the label goes to vInteger1, while the other tests put it in
        // vInteger2.
        r.vInteger1 = int32_t(integer(2));
        r.vDouble = number(3);
        r.vByte = uint8_t(integer(4));
        break;
    }
    case inVarTestString: {
        TSimplifiedCode& r = Jump(opcode, word(1));
        r.vInteger2 = int32_t(integer(2));
        const QString s = text(3);
        r.SetString(s + QStringLiteral("Var"));
        // The text's length again separates it from the name appended to it.
        r.vInteger3 = int32_t(s.size());
        r.vByte = uint8_t(integer(4));
        break;
    }
    case inVarTestVar: {
        TSimplifiedCode& r = Jump(opcode, word(1));
        r.vInteger2 = int32_t(integer(2));
        r.vInteger3 = int32_t(integer(3));
        r.vByte = uint8_t(integer(4));
        break;
    }
    case inCall: Call(word(1), int(integer(2))); break;
    case inTryFinally: case inTryExcept: TryBlock(opcode, word(1), word(2)); break;
    case inCallProc: {
        const TMemberRefKind kind = kindOf(1);
        const QString target = word(2);
        // Splits at the first dot: "TList.Add" gives class TList and member Add.
        const qsizetype dot = target.indexOf(u'.');
        if (dot < 0)
            fail(QStringLiteral("member must be written Class.Member"));
        const QString cls = target.left(dot), member = target.mid(dot + 1);
        // A set line needs no count, since CallProc and CallProcLate store 255 for it anyway.
        const int argc = kind == mrSet ? 0 : int(integer(3));
        // "*" in place of a class selects the late form, which looks nothing up in the registry
        // while assembling.
        if (cls == QLatin1String("*"))
            CallProcLate(kind, member, argc, option(QStringLiteral("idx"), 0), flag(QStringLiteral("syntax")));
        else
            CallProc(kind, cls, member, argc, option(QStringLiteral("idx"), 0), option(QStringLiteral("inst"), -1),
                     flag(QStringLiteral("syntax")));
        break;
    }
    case inCallClassProc: {
        const TMemberRefKind kind = kindOf(1);
        const QString target = word(2);
        const qsizetype dot = target.indexOf(u'.');
        if (dot < 0)
            fail(QStringLiteral("member must be written Class.Member"));
        CallClassProc(kind, target.left(dot), target.mid(dot + 1), kind == mrSet ? 0 : int(integer(3)),
                      option(QStringLiteral("idx"), 0));
        break;
    }
    default:
        // The remaining instructions are emitted without operands; further words on the line are
        // ignored.
        Emit(opcode);
        break;
    }
}
