#pragma once
// A small builder of instruction lists, for tests and benchmarks that run
// the machine without the language front ends. Records get their source
// position as (row, column) directly; labels name the next record; routines
// are declared in the script information so they can be run by name.
//
// Text form (Assemble), one record or directive per line, ";" starts a
// comment, names of opcodes without "in" in any case:
//   .globals s,i                 declares globals (slots in order)
//   .routine Fib args=n,var:x locals=Result function
//                                inPrepare + routine declaration; the
//                                routine's name is also a label
//   loop:                        label of the next record
//   pushint 5 / pushint 7u       integer (u: unsigned)
//   pushdouble 1.5 / pushstring 'it''s' / pushconst null
//   pushvar -1 / storevar 0 / pushglobalvar 1 / pushidxvar 0 2
//   storevarinteger 0 5 / storevarstring 0 'abc' / storevarconst 0 nil
//   copyvar 0 1 / vartest label 0 1 / vartestinteger label 0 5 1
//   jumpiffalse label / call Fib 1 / ret
//   callproc get|set|call Class.Member argc [idx=N] [inst=N] [syntax]
//   callproc call *.Member 1     late-bound (member looked up at run time)
//   callglobal call Member argc  member of the scripter's internal object
//   callclassproc call Class.Member argc
//   tryfinally finallyLabel endLabel / tryexcept exceptLabel endLabel
//   pushclass TFoo / castclass TFoo
//   ... @3:5                     source row 3, column 5 for the record
#include "engine/vm/instructions.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

class TatProgram;
class TatRoutineInfo;

class TatAssembler {
public:
    explicit TatAssembler(TatProgram& program);

    // Position of the records emitted from now on.
    TatAssembler& At(int row, int col);
    // A record at the current position.
    TSimplifiedCode& Emit(TInstruction opcode);
    // The label names the next record emitted.
    void Label(const QString& name);

    TSimplifiedCode& Op(TInstruction opcode) { return Emit(opcode); }
    TSimplifiedCode& PushInteger(int64_t v);
    TSimplifiedCode& PushUInteger(uint64_t v);
    TSimplifiedCode& PushDouble(double v);
    TSimplifiedCode& PushString(const QString& v);
    TSimplifiedCode& PushConst(TConstCode code);
    // Records whose operand is a slot (or count) in vInteger.
    TSimplifiedCode& WithSlot(TInstruction opcode, int slot, const QString& name = QString());
    // Jumps, tests and calls whose vInteger is a label's record index.
    TSimplifiedCode& Jump(TInstruction opcode, const QString& label);
    TSimplifiedCode& Call(const QString& routine, int argCount);
    TSimplifiedCode& TryBlock(TInstruction opcode, const QString& handlerLabel, const QString& endLabel);
    // A host member by class and member name (encoded by registry indexes).
    TSimplifiedCode& CallProc(TMemberRefKind kind, const QString& className, const QString& member, int argCount,
                              int indexCount = 0, int instance = -1, bool callSyntax = false);
    // A member looked up by name on the object at run time.
    TSimplifiedCode& CallProcLate(TMemberRefKind kind, const QString& member, int argCount, int indexCount = 0,
                                  bool callSyntax = false);
    // A member of the scripter's internal object (global routines and properties).
    TSimplifiedCode& CallGlobal(TMemberRefKind kind, const QString& member, int argCount, int indexCount = 0);
    TSimplifiedCode& CallClassProc(TMemberRefKind kind, const QString& className, const QString& member,
                                   int argCount, int indexCount = 0);

    // Declares globals (global slot i is the i-th name) and emits inGlobalPrepare.
    void Globals(const QStringList& names);
    // Emits the routine's inPrepare record and declares it; argument names
    // prefixed "var:" are var parameters.
    TatRoutineInfo* Routine(const QString& name, const QStringList& args, const QStringList& locals,
                            bool isFunction);

    // Parses the text form; errors raise EatInternalError naming the line.
    void Assemble(const QString& text);
    // Resolves the labels and marks the script's code as built.
    void Finish();

private:
    struct Fixup {
        TSimplifiedCode* record;
        QString label;
        bool second;   // vInteger2 instead of vInteger
    };
    int emitted() const;
    void encodeMember(TSimplifiedCode& r, TMemberRefKind kind, const QString& className, const QString& member);
    void assembleLine(const QString& line, int lineNumber);

    TatProgram& FProgram;
    int FRow = 0;
    int FCol = 0;
    QHash<QString, int> FLabels;
    std::vector<Fixup> FFixups;
};
