#pragma once
// Types shared by the script object's code generation and the language
// front ends: compile-time stacks, code labels, the operation of a name
// chain and the context handed to the scripter for a name no lookup found.
#include "engine/vm/instructions.h"
#include "platform/variant/variant.h"

#include <QString>
#include <cstdint>
#include <vector>

class TatClass;

// The four compile-time stacks of a script.
enum TStackType : uint8_t { stPendingOperators, stIdentifierList, stContext, stTempVariables };
constexpr int CompileStackCount = 4;
// "stPendingOperators" ... (the names run-time errors show).
const char* CompileStackName(TStackType stack);

// One element of a compile-time stack. A marker holds Null and has Index
// -1; any other element counts the elements pushed since the nearest marker
// below it (from 0).
struct TStackElement {
    TStackElement* Previous = nullptr;
    Variant Element;
    int Index = 0;
};

// A forward reference to a label: the referencing record and its index.
struct TAddress {
    int Address = 0;
    pSimplifiedCode Code = nullptr;
};

// A label the compiler makes up for a statement, known by its kind and
// numbers rather than by a name: "@EndIf12", "@Case3Branch2". Named labels
// (routines, the main block) are identifiers and never begin with '@', so
// the two kinds cannot meet.
enum class TLabelKind : uint8_t {
    None,
    EndIf,
    Else,
    EndWhile,
    WhileLoop,
    RepeatLoop,
    EndRepeat,
    RepeatTest,
    ForStep,
    ForLoop,
    EndFor,
    EndCase,
    CaseBranch,
    CaseMatch,
    Oper,
    EndSub
};
constexpr int LabelKindCount = int(TLabelKind::EndSub) + 1;

struct TLabelKey {
    TLabelKind Kind = TLabelKind::None;
    int Number = 0;
    int Level = 0;   // case branch and match labels only
    bool operator==(const TLabelKey&) const = default;
};

// The name a made-up label is reported by.
QString LabelKeyName(const TLabelKey& key);

// A reference to a label not patched yet, chained to the label's next one.
struct TLabelRef {
    TAddress Ref;
    TLabelRef* Next = nullptr;
};

// A code label: Address is the index of the last record appended when it
// was defined (-1 while undefined). The references not patched yet are a
// chain, first to last.
struct TLabelSpec {
    QString Name;     // empty for a made-up label
    TLabelKey Key;
    int Address = -1;
    TLabelRef* FirstRef = nullptr;
    TLabelRef* LastRef = nullptr;
    bool HasRefs() const { return FirstRef != nullptr; }
    QString DisplayName() const { return Key.Kind == TLabelKind::None ? Name : LabelKeyName(Key); }
};

// What a name chain does with its last element.
enum TDataOperation : uint8_t { doRead, doWrite, doExec, doAddr };

// An element of a name chain that the compiler could not resolve, as handed
// to the scripter's OnUnknownElement. The handler may register what is
// missing and set RepeatChecking to have the element resolved once more.
struct TElementContext {
    bool HasArgList = false;
    bool HasUpnode = false;
    bool HasSubNode = false;
    bool IsNewClause = false;
    TDataOperation Operation = doRead;
    int ArgCount = 0;
    int IdxCount = 0;
    bool RepeatChecking = false;
    QString ElementName;
    TatClass* CurrentClass = nullptr;
};
