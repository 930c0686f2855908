// The compile driver of a script and what it reports: syntax check, scan of
// the parse tree by the language's handlers, label check, compile errors
// at rows and columns; the script's library and default-instance requests.
#include "engine/errors.h"
#include "engine/vm/machine.h"
#include "engine/host/objects.h"
#include "engine/compiler/parser.h"
#include "engine/host/registry.h"
#include "engine/compiler/script.h"
#include "engine/host/component.h"
#include "engine/host/event_bridge.h"
#include "engine/compiler/compiler_services.h"
#include "engine/host/scriptinfo.h"

#include <algorithm>

void TatScript::CompileScript(bool silent)
{
    if (!VirtualMachine())
        RaiseNoMachineClass();
    struct Flags {
        TatScript* s;
        ~Flags()
        {
            s->FSilentCompilation = false;
            s->FCompiling = false;
        }
    } flags{this};
    FSilentCompilation = silent;
    FCompiling = true;
    FSyntaxErrorPos = 0;
    refuseWhileRunning(QStringLiteral("Cannot compile script while script is running."));
    // The run script of an object or form whose code was cleared (a unit it
    // uses was compiled again) would define the class anew from its source:
    // the object keeps no script instead.
    if (FServedObject && !silent) {
        const auto* component = dynamic_cast<const TComponent*>(FServedObject);
        const QString text = component && !component->Name().isEmpty()
                                 ? QStringLiteral("The script of form %1 was replaced").arg(component->Name())
                                 : QStringLiteral("The script of this object was replaced");
        RuntimeError(text);
        RaiseRuntimeError(text);
    }
    if (Parser()->NoTerminals().Count() == 0)
        RaiseInternalError(QStringLiteral("No language is attached to the script; it cannot be compiled"));
    if (FScripter)
        FScripter->BeforeCompile(silent);
    Clear();

    if (FScripter)
        Parser()->SetMaxNesting(FScripter->MaxNesting());
    // A compile that makes code keeps chains of a name alone without their
    // empty parts (its scan handlers know that shape; code insight's parse
    // keeps every node).
    Parser()->SetCompactTails(!silent);
    const TParsingResults result = [&] {
        struct Off {
            TatSyntaxParser* parser;
            ~Off() { parser->SetCompactTails(false); }
        } off{Parser()};
        return Parser()->CheckLanguage();
    }();
    FSyntaxErrorPos = result.Result == srCorrect ? 0 : std::max(result.MaxInputPos, 1);
    if (result.Result != srCorrect) {
        int row = 0, col = 0;
        GetRowColFromSource(result.MaxInputPos - 1, row, col);
        ReportCompileErrorAtRowCol(result.NestingTooDeep ? QStringLiteral("Nesting too deep")
                                                         : QStringLiteral("Syntax error"),
                                   row, col);
    }
    // A compile that makes code gives up the tree it scanned; a silent one
    // (code insight) keeps it.
    Parser()->ScanSyntaxTree(!silent);
    // Nor does it read the joined text again: binding takes its memory.
    if (!silent)
        Parser()->DropText();
    CheckUnresolvedLabels();
    // The code is made: its labels' memory goes to what binding takes next
    // (a debug snippet's calls are matched to its labels after its compile).
    if (!IsDebugScript())
        ReleaseCodeLabels();

    FCompiled = !silent;
    FSilentCompiled = true;
    FScriptInfo->SetCodeSize(InstructionCount());
    FScriptInfo->SetUnitName(FUnitName);
    publishClassMembers();
    // A full compile leaves the code with rows and columns, as writing the
    // compiled-code stream does.
    if (!silent) {
        ExpandDebugInfo(false);
        // Objects and forms of class and form scripts load their code from
        // a copy of it; so do saves of code that binding has changed since.
        // The copy is written when first asked for.
        FCodeStreamPending = true;
    }
    // Event handlers bound to routines the new code no longer has are unset.
    if (!silent && FScripter)
        if (TatScripterEventBroker* broker = FScripter->EventBroker())
            broker->UnsetScriptEvents(this, true);
}

void TatScript::ReportCompileError(const QString& msg, int pos)
{
    if (FSilentCompilation)
        return;
    int row = 0, col = 0;
    GetRowColFromSource(pos, row, col);
    ReportCompileErrorAtRowCol(msg, row, col);
}

void TatScript::ReportCompileErrorAtRowCol(const QString& msg, int row, int col)
{
    if (FSilentCompilation || !FScripter)
        return;
    FScripter->DoCompileError(msg, row, col, this);
}

void TatScript::DoUnknownElement(TElementContext& context)
{
    if (FScripter)
        FScripter->DoUnknownElement(context);
}

TatScripterLibrary* TatScript::LoadLibrary(const QString& libraryName, bool isDefault)
{
    return FScripter ? FScripter->LoadLibrary(libraryName, isDefault, FSilentCompilation) : nullptr;
}

TatClass* TatScript::UsesObject(TObject* object, const QString& name, const QString& className)
{
    return FDefInstances->Add(object, name, className)->atClass();
}

void TatScript::UnuseObject(const QString& className)
{
    for (int i = FDefInstances->Count() - 1; i >= 0; --i) {
        TatObject* o = FDefInstances->Items(i);
        if (o != FIntInstance && o->atClass() && names::sameText(o->atClass()->Name(), className)) {
            FDefInstances->Delete(i);
            return;
        }
    }
}

void TatScript::AddObject(const QString& name, TObject* object) { FIntInstance->atClass()->AddObject(name, object); }

void TatScript::RemoveObject(const QString& name) { FIntInstance->atClass()->RemoveProperty(name); }

TatProperty* TatScript::DefineScriptProperty(const QString& name, TatTypeKind dataType, TMachineProc getter,
                                             TMachineProc setter, TClass propertyClass, bool isClassProp,
                                             int indexCount)
{
    return FIntInstance->atClass()->DefineProp(name, dataType, getter, setter, propertyClass, isClassProp,
                                               indexCount);
}

void TatScript::DeclareScriptClass(const QString& className)
{
    FDeclaredClassName = className;
    FDeclaredFormFileName.clear();
    FScriptInfo->SetScriptClassName(className);
    FScriptInfo->SetBehavior(sbClass);
    DefineScriptClass();
}

void TatScript::DeclareScriptForm(const QString& className, const QString& fileName)
{
    FDeclaredClassName = className;
    FDeclaredFormFileName = fileName;
    FScriptInfo->SetScriptClassName(className);
    try {
        FScriptInfo->SetFormResource(!FDesignFormResource.isEmpty() ? FDesignFormResource : LoadFormFile(fileName));
        FScriptInfo->SetBehavior(sbForm);
        DefineScriptForm();
    } catch (const EAbort&) {
        throw;
    } catch (const Exception&) {
        // A silent compile reports nothing; the form stays undefined.
        if (!FSilentCompilation)
            throw;
        FScriptInfo->SetBehavior(sbNormal);
    }
}
