#pragma once
// One script of a scripter: its source, its compiled instruction list, the
// machines that run it, its declarations (script information) and its own
// default instances. The compile driver, code generation, compiled-code
// streams, used units and script-defined classes extend this class.
#include "engine/compiler/codegen.h"
#include "engine/compiler/script_part.h"
#include "engine/vm/program.h"
#include "engine/block_store.h"
#include "engine/vm/instructions.h"
#include "engine/names.h"
#include "engine/host/registry.h"
#include "platform/rtti/object.h"
#include "platform/variant/variant.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class ICompilerServices;
class TatCustomScripter;
class TatScripts;
class TatScript;
class TatVirtualMachine;
class TatScriptInfo;
class TatObjects;
class TatObject;
class TatInternalObject;
class TatRoutineInfo;
class TatVariableInfo;
class TatProperty;
class TatMethod;
class TatSyntaxParser;
class TatScripterLibrary;
class TatUsedUnits;
class TatScriptBreaks;
class TatScriptBasedLibrary;
class TatScriptRefactor;
class QIODevice;

// A script class: creates a script of a language in a collection.
using TatScriptClass = TatScript* (*)(TatScripts* collection);

class TatScript : public TatProgram {
    VORN_CLASS(TatScript)
public:
    explicit TatScript(TatScripts* collection);
    ~TatScript() override;
    TatScript(const TatScript&) = delete;
    TatScript& operator=(const TatScript&) = delete;

    TatScripts* Collection() const { return FCollection; }
    // The scripter that owns the script (engine/scripter.cpp), and the same
    // as the services this floor asks of it.
    TatCustomScripter* Scripter() const;
    ICompilerServices* Services() const { return FScripter; }

    // Source lines. Changing them while the script runs raises
    // EatScripterFatal and keeps the text being run; otherwise the script
    // is cleared. A caller that holds the lines joined, each followed by
    // CR LF (the lines views into that text), may pass it: the compile
    // reads that text instead of a copy of its own.
    const QStringList& SourceCode() const { return FSourceCode; }
    void SetSourceCode(const QStringList& lines, const QString& joined = QString());
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& v) { FFileName = v; }
    // The files the script's code was made from besides its text (the form
    // file of its directive, the file a unit was read from), each with a
    // digest of what was read; forgotten when the code is cleared.
    void NoteFileRead(const QString& path, const QByteArray& contents);
    // True when one of those files reads differently now (or not at all):
    // the code is out of date though the script's text is not.
    bool FilesReadChanged() const;
    // Fired while the script is destroyed, before its code is cleared
    // (sender: the script).
    std::function<void(TObject* sender)> OnDestroy;
    // Source-line breaks, planted again whenever the code is ready (made on
    // first use by the debugger floor: engine/debug/script_breaks.cpp).
    TatScriptBreaks* Breaks() const;
    // The code is ready (compiled and bound, or positions expanded): the
    // breaks of the script it was derived from and its own are planted.
    void ReplantBreaks() override;
    block_store_detail::Reclaimer BindingReclaimer() override;

    // --- States -------------------------------------------------------------
    // True compiles, false clears; an unchanged value does nothing.
    void SetCompiled(bool value);

    virtual void Clear();
    void Compile() override;
    void SilentCompile();
    // The compile driver: parses the source with the language's grammar and
    // scans the tree, whose handlers emit the code. A silent compile reports
    // no error and keeps what the scan produced.
    virtual void CompileScript(bool silent);
    // After a compile: 0 when the syntax check matched the input (up to the
    // parser's target position), else the farthest position it reached.
    int SyntaxErrorPos() const { return FSyntaxErrorPos; }
    // Replaces each record's input position by (column << 20) + line, once
    // (a later call plants the source-line breaks again); with
    // requiresCompilation compiles and binds first when needed.
    void ExpandDebugInfo(bool requiresCompilation) override;
    // Binds the list through the machine.
    void SolveAbsoluteAddressing();

    // --- Positions and errors ------------------------------------------------
    // Row and column (1-based) of a 0-based offset into the source text.
    void GetRowColFromSource(int pos, int& row, int& col) const override;
    // Hands the message to the scripter's DoRuntimeError (which raises);
    // without a scripter nothing happens.
    void RuntimeError(const QString& msg) override;

    // --- Compiling -------------------------------------------------------------
    // The text of a script that assigns the expression to the variable
    // (watches); each language supplies it.
    virtual QString WatchExpressionScript(const QString& varName, const QString& expression) const
    {
        return QString();
    }
    // The parser over the language's grammar; its lines follow SourceCode.
    // Made when first asked for (a compile, code insight): the run script
    // of each form or object a script makes reads compiled code and never
    // needs one, and a parser with its grammar takes a hundred kilobytes.
    TatSyntaxParser* Parser() const
    {
        if (!FParser)
            const_cast<TatScript*>(this)->makeParser();
        return FParser.get();
    }
    // The declaration builder of the script's language, owned by the script
    // (made on first use, when the script's language is known; with
    // DeclareRoutine in engine/debug/refactor.cpp).
    TatScriptRefactor* Refactor();
    // A new declaration builder of the script's language; each language
    // overrides it (the language-neutral one here, in engine/debug/refactor.cpp).
    virtual std::unique_ptr<TatScriptRefactor> NewRefactor();
    // Declares a routine of the name in the source through the refactor;
    // the 0-based line of its body (0 without a refactor).
    virtual int DeclareRoutine(const QString& name);
    // Source edits of the refactor are under way: the clearing that every
    // edit causes leaves the event handlers bound to the script's routines
    // in place.
    void BeginRefactoring() { ++FRefactoring; }
    void EndRefactoring() { --FRefactoring; }
    bool Refactoring() const { return FRefactoring > 0; }
    TatUsedUnits* UsedUnits() const { return FUsedUnits.get(); }
    bool Compiling() const { return FCompiling; }
    // A library of external routines was created for this script.
    bool LoadedDLL() const { return FLoadedDLL; }
    void SetLoadedDLL(bool v) { FLoadedDLL = v; }
    // A silent compile reports no compile errors.
    bool SilentCompilation() const { return FSilentCompilation; }
    // First number of the front ends' construct counters (labels).
    int CounterInit() const { return FCounterInit; }
    void SetCounterInit(int v) { FCounterInit = v; }
    // The routine whose variables are being declared and resolved.
    TatRoutineInfo* CurrentRoutine() const { return FCurrentRoutine; }
    void SetCurrentRoutine(TatRoutineInfo* v) { FCurrentRoutine = v; }
    TatRoutineInfo* DebugMainRoutine() const { return FDebugMainRoutine; }
    void SetDebugMainRoutine(TatRoutineInfo* v) { FDebugMainRoutine = v; }
    // Unless the compile is silent: the row and column of the 0-based
    // offset pos, then ReportCompileErrorAtRowCol (does not return).
    void ReportCompileError(const QString& msg, int pos);
    // Unless the compile is silent: the scripter's DoCompileError (raises).
    void ReportCompileErrorAtRowCol(const QString& msg, int row, int col);
    // The scripter's OnUnknownElement, when assigned.
    void DoUnknownElement(TElementContext& context);
    // Loads a library through the scripter (silently in a silent compile).
    TatScripterLibrary* LoadLibrary(const QString& libraryName, bool isDefault);
    // Adds a default instance to the script's own list; returns its class.
    TatClass* UsesObject(TObject* object, const QString& name, const QString& className);
    // Drops the script's own default instance of that class name, if any.
    void UnuseObject(const QString& className);
    // Publishes an object under a name to the script itself (a property of
    // the internal object's class); RemoveObject takes it away.
    void AddObject(const QString& name, TObject* object);
    void RemoveObject(const QString& name);
    // A property on the internal object's class (what the script publishes
    // to itself).
    TatProperty* DefineScriptProperty(const QString& name, TatTypeKind dataType, TMachineProc getter,
                                      TMachineProc setter, TClass propertyClass = nullptr,
                                      bool isClassProp = false, int indexCount = 0);
    // The {$CLASS ...} and {$FORM ...} directives: recorded here; script
    // classes and forms build on them.
    virtual void DeclareScriptClass(const QString& className);
    virtual void DeclareScriptForm(const QString& className, const QString& fileName);
    const QString& DeclaredClassName() const { return FDeclaredClassName; }
    const QString& DeclaredFormFileName() const { return FDeclaredFormFileName; }

    // --- Compiled code (code/compiled_code.cpp) ----------------------------------
    // The script's code as a compiled-code stream; a non-silent compile and
    // every successful load leave a copy of it in CodeStream.
    void WriteCompiledCode(QByteArray& stream);
    // Replaces the script's code by the stream's, from offset on. Every
    // record, index and jump target is checked before the code can run; a
    // damaged stream raises EatInternalError and leaves the script not
    // compiled. With setUpBehavior a class or form script defines its class.
    void ReadCompiledCode(const QByteArray& stream, bool setUpBehavior, qsizetype offset = 0);
    // A compile's copy is written when first asked for (from the records
    // as compiled, bound or not).
    const QByteArray& CodeStream() const;
    // Saving compiles a script that is not compiled, then empties the
    // device (a file or a buffer; a sequential device is written where it
    // stands) and writes the code. Loading reads from the device's position
    // to its end.
    void SaveCodeToStream(QIODevice& stream);
    void LoadCodeFromStream(QIODevice& stream);
    // The file is replaced atomically; any failure is EatInternalError
    // "Unable to save file <name>".
    void SaveCodeToFile(const QString& fileName);
    void LoadCodeFromFile(const QString& fileName);

    // --- Script units, classes and forms (code/) -------------------------------
    // Registers the script with the scripter as the library name (one
    // library per scripter: an earlier one is removed first).
    TatScripterLibrary* SelfRegisterAsLibrary(ICompilerServices* scripter, const QString& name);
    TatScripterLibrary* SelfRegisterAsLibrary(const QString& name) { return SelfRegisterAsLibrary(FScripter, name); }
    // Removes the first library of the scripter (of exactly that name when
    // name is not empty).
    void SelfUnregisterAsLibrary(ICompilerServices* scripter, const QString& name);
    void SelfUnregisterAsLibrary(const QString& name) { SelfUnregisterAsLibrary(FScripter, name); }
    bool IsRegisteredAsLibrary(ICompilerServices* scripter) const { return FindOwnLibrary(scripter) != nullptr; }
    TatScripterLibrary* FindOwnLibrary(ICompilerServices* scripter) const;
    // The object or form a run script serves (nullptr for other scripts).
    TObject* ServedObject() const { return FServedObject; }
    void SetServedObject(TObject* v) { FServedObject = v; }
    // The script whose code a run script runs (its defining class or form
    // script). Linking leaves the previous defining script's derived list,
    // joins the new one's and plants its source-line breaks in this copy.
    TatScript* BaseScript() const { return FBaseScript; }
    void SetBaseScript(TatScript* v);
    // The run scripts linked to this script, in the order they were linked.
    const std::vector<TatScript*>& DerivedScripts() const { return FDerivedScripts; }
    bool Destroying() const { return FDestroying; }
    // The form of a form script while it is defined (its template form), or
    // the form that a host designs it with.
    TObject* DesignScriptForm() const { return FDesignScriptForm; }
    void SetDesignScriptForm(TObject* v) { FDesignScriptForm = v; }
    // A form description that replaces the {$FORM} file when not empty.
    const QString& DesignFormResource() const { return FDesignFormResource; }
    void SetDesignFormResource(const QString& v) { FDesignFormResource = v; }
    // Defining and undoing the class or form of a class or form script.
    void DefineScriptClass();
    void DefineScriptForm();
    void UndefineScriptClass();
    void UndefineScriptForm();
    // The text of a {$FORM} file found along the scripter's search path.
    QString LoadFormFile(const QString& fileName);

    // --- Code generation ---------------------------------------------------------
    // Labels (names compared without regard to A-Z case), and the labels
    // the compiler makes up, known by kind and number.
    TLabelSpec* NewCodeLabel(const QString& name);
    TLabelSpec* FindCodeLabel(const QString& name) const;
    TLabelSpec* FindCodeLabel(const TLabelKey& key) const;
    // Writes address + 1 into the last record's vInteger when the label is
    // defined (and returns it); otherwise records a reference and returns 0.
    int ReferenceCodeLabel(const QString& name);
    int ReferenceCodeLabel(const TLabelKey& key);
    // Address := the instruction counter; patches the references so far.
    void DefineCodeLabel(const QString& name);
    void DefineCodeLabel(const TLabelKey& key);
    void PatchLabelReferences(TLabelSpec* label);
    void ClearCodeLabels();
    // Clears the labels and gives their memory back (the compile is over).
    void ReleaseCodeLabels();
    // "Unknown method ou subroutine: '%s'" for a label referenced but never
    // defined, at its first reference.
    void CheckUnresolvedLabels();

    // Compile-time stacks. Pops and peeks of an empty stack are run-time
    // errors "Empty stack when trying to pop element <stack>".
    void PushCompileStack(TStackType stack, const Variant& value);
    void PushCompileStackMarker(TStackType stack);
    Variant PopCompileStack(TStackType stack);
    QString PopCompileStackAsString(TStackType stack);
    double PopCompileStackAsFloat(TStackType stack);
    int PopCompileStackAsInteger(TStackType stack);
    bool PopCompileStackAsBoolean(TStackType stack);
    Variant PeekCompileStack(TStackType stack);
    int PeekCompileStackAsInteger(TStackType stack);
    bool PeekCompileStackIsMarker(TStackType stack);
    bool CompileStackIsEmpty(TStackType stack) const;
    TStackElement* GetCompileStackTop(TStackType stack);
    void ClearCompileStacks();

    // Member references of host calls (kind 1 get, 2 set, 3 call); a nil
    // member writes the late-bound kind alone.
    static void EncodeGetterRef(const TatProperty* member, TSimplifiedCode* code);
    static void EncodeSetterRef(const TatProperty* member, TSimplifiedCode* code);
    static void EncodeMethodRef(const TatMethod* member, TSimplifiedCode* code);

    // Variables. sourcePos -1: the parser's scanning position.
    TatVariableInfo* DeclareScriptVariable(const QString& name, int argIndex, TatArgumentModifier modifier,
                                           bool global, int sourcePos = -1);
    // Current routine's variable, then global; otherwise declared implicitly
    // (OptionExplicit off or silent) or "Undeclared variable '%s'".
    TatVariableInfo* ResolveVariable(const QString& name);
    // Stores the value the code just emitted produced, folding a push of a
    // constant or of a local into the store.
    void EmitStoreVariable(TatVariableInfo* variable, bool allowConst);
    void EmitVarTest(int varIndex, const QString& varName, const TLabelKey& label, uint8_t flag);

private:
    // The compiled-code stream up to its instruction records (header, class
    // references, used units, script information); recordBytes sizes the
    // reservation for the records that follow.
    void writeCodeHead(QByteArray& stream, qsizetype recordBytes);
    void clearCodeGeneration();
    // EatScripterFatal with msg while one of the script's machines runs.
    void refuseWhileRunning(const QString& msg) const;
    [[noreturn]] void emptyCompileStack(TStackType stack);

    TatScripts* FCollection;
    ICompilerServices* FScripter;
    QStringList FSourceCode;
    QString FSourceJoined;   // see SetSourceCode
    QString FFileName;
    std::vector<std::pair<QString, QByteArray>> FFilesRead;   // path, digest

    bool FClearing = false;
    bool FLoadedDLL = false;

    std::unique_ptr<TatInternalObject> FInternalObject;

    // Compile state.
    void makeParser();
    // Gives a parser just made the script's language: its grammar and the
    // handlers of its rules (each language's script class).
    virtual void SetUpParser(TatSyntaxParser& parser);
    std::unique_ptr<TatSyntaxParser> FParser;
    std::unique_ptr<TatUsedUnits> FUsedUnits;
    bool FCompiling = false;
    bool FSilentCompilation = false;
    int FSyntaxErrorPos = 0;
    int FRefactoring = 0;
    std::unique_ptr<TatScriptPart> FRefactor;
    int FCounterInit = 0;
    TatRoutineInfo* FCurrentRoutine = nullptr;
    TatRoutineInfo* FDebugMainRoutine = nullptr;
    QString FDeclaredClassName;
    QString FDeclaredFormFileName;
    mutable QByteArray FCodeStream;
    // A full compile's code not yet written to FCodeStream.
    mutable bool FCodeStreamPending = false;
    std::vector<TatScriptBasedLibrary*> FLibraries;   // owned by their scripters
    // The members a class or form script that is compiled itself (not used
    // as a unit) gives its class: its routines and globals, as a unit's
    // library gives them (owned; released with the class).
    TatScriptBasedLibrary* FOwnMembers = nullptr;
    void publishClassMembers();
    void releaseClassMembers();
    // A silent compile (code insight's copy of a script's text) of a class
    // or form another script holds: the copy leaves the class, its code and
    // its members with that script.
    bool leavesClassToItsHolder() const;
    TObject* FServedObject = nullptr;
    TatScript* FBaseScript = nullptr;
    std::vector<TatScript*> FDerivedScripts;   // not owned
    TObject* FDesignScriptForm = nullptr;
    std::unique_ptr<TObject> FTemplateForm;
    QString FDesignFormResource;
    bool FDestroying = false;
    // Undoes the library registrations, the class or form and the served
    // object's link (Clear and the destructor).
    void releaseUnitsAndClasses();
    friend class TatScriptBasedLibrary;
    // Made at a compile's first push: a script that only runs code loaded
    // from another's (a form's or an object's own copy) never needs them,
    // and each empty deque holds half a kilobyte.
    std::unique_ptr<std::deque<TStackElement>> FCompileStacks[CompileStackCount];
    std::deque<TStackElement>& compileStack(TStackType stack);
    // Labels in creation order and the references not patched yet, in
    // blocks kept from one compile to the next: neither is an allocation of
    // its own.
    TBlockStore<TLabelSpec> FLabels;
    TBlockStore<TLabelRef> FLabelRefs;
    std::unordered_map<QString, TLabelSpec*, names::Hash, names::Equal> FLabelIndex;
    // Made-up labels of level 0 by kind, then by number counted from the
    // statement counters' start; the others (case branches and matches, a
    // number far from the start as a snippet's) by their whole key.
    std::vector<TLabelSpec*> FKeyedLabels[LabelKindCount];
    struct LabelKeyHash {
        size_t operator()(const TLabelKey& k) const
        {
            return std::hash<uint64_t>()((uint64_t(uint32_t(k.Number)) << 32 | uint32_t(k.Level)) * 31
                                         + uint64_t(k.Kind));
        }
    };
    std::unordered_map<TLabelKey, TLabelSpec*, LabelKeyHash> FOtherLabels;
    int64_t denseLabelNumber(const TLabelKey& key) const;
    TLabelSpec** keyedSlot(const TLabelKey& key);
    TLabelSpec* keyedLabel(const TLabelKey& key);
    int referenceLabel(TLabelSpec* label);
    void defineLabel(TLabelSpec* label);
    // Last: goes first, while the records and machines are still there.
    mutable std::unique_ptr<TatScriptPart> FBreaks;
};

class TatScripts {
public:
    explicit TatScripts(ICompilerServices* scripter) : FScripter(scripter) {}
    ~TatScripts();
    // The scripter that owns the script (engine/scripter.cpp), and the same
    // as the services this floor asks of it.
    TatCustomScripter* Scripter() const;
    ICompilerServices* Services() const { return FScripter; }
    // A new script of the scripter's script class (the class of its
    // language), or of the item class when the scripter names none.
    TatScript* Add();
    // Item class (nullptr: TatScript).
    TatScriptClass ItemClass() const { return FItemClass; }
    void SetItemClass(TatScriptClass v) { FItemClass = v; }
    int Count() const { return int(FItems.size()); }
    TatScript* Items(int i) const { return FItems.at(size_t(i)).get(); }
    int IndexOf(const TatScript* script) const;
    // Frees the script (a no-op for a script of another list).
    void Delete(TatScript* script);
    // The first script with the unit name (any case); nullptr when none.
    TatScript* FindByUnitName(const QString& unitName) const;

private:
    ICompilerServices* FScripter;
    TatScriptClass FItemClass = nullptr;
    std::vector<std::unique_ptr<TatScript>> FItems;
};
