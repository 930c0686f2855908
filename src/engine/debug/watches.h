#pragma once
// Watches: an expression evaluated inside a paused (or running) machine.
// Each watch keeps a debug script of its own whose source assigns the
// expression to one variable; evaluating compiles it as a continuation of
// the routine the machine stands in, runs it there and keeps the value.
// Machine watches belong to a machine; scripter watches to the scripter and
// evaluate in the machine of its current script. No evaluation error
// escapes: the outcome is the watch's status.
#include "platform/variant/variant.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TatScript;
class TatCustomScripter;
class TatVirtualMachine;
class TatDebugWatches;
class TatScripterWatches;

enum TWatchStatus : uint8_t { wsNotEvaluated, wsEvaluated, wsCompileError, wsRuntimeError, wsProcessNotAvailable };

// The name of the variable a watch snippet assigns.
extern const QString kWatchVariableName;

// A debug script of the scripter's language outside its script list (it
// lives as long as its owner); nullptr without a scripter.
std::unique_ptr<TatScript> NewDebugScript(TatCustomScripter* scripter);

// What the two kinds of watches share.
class TatWatchBase {
public:
    virtual ~TatWatchBase();
    const QString& Expression() const { return FExpression; }
    TatScript* DebugScript() const { return FDebugScript.get(); }
    TWatchStatus WatchStatus() const { return FWatchStatus; }
    const Variant& LastResult() const { return FLastResult; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v) { FEnabled = v; }

protected:
    friend class TatVirtualMachine;
    explicit TatWatchBase(TatCustomScripter* scripter);
    // The result of a run (RunDebugScript).
    virtual void StoreResult(const Variant& value) = 0;
    void setSnippet();
    // True while this watch's snippet runs (a nested evaluation of the same
    // watch would recompile code that is running).
    bool busy() const { return FBusy > 0; }

    QString FExpression;
    std::unique_ptr<TatScript> FDebugScript;
    Variant FLastResult;
    TWatchStatus FWatchStatus = wsNotEvaluated;
    bool FEnabled = true;
    int FBusy = 0;
    uint64_t FCompiledGeneration = 0;
    friend struct WatchBusy;
    friend class TatDebugWatches;
    friend class TatScripterWatches;
};

class TatDebugWatch : public TatWatchBase {
public:
    explicit TatDebugWatch(TatDebugWatches* collection);
    TatDebugWatches* Collection() const { return FCollection; }
    TatVirtualMachine* Machine() const;
    // A new text: the snippet changes, the status goes back to not evaluated.
    void SetExpression(const QString& text);
    bool AlwaysCompile() const { return FAlwaysCompile; }
    void SetAlwaysCompile(bool v) { FAlwaysCompile = v; }
    bool ResultChanged() const { return FResultChanged; }
    // Stores the value and tells whether it changed (type or value).
    void SetLastResult(const Variant& value);
    // Compiles against the machine, then evaluates.
    void CompileAndEvaluate();
    // Runs the snippet compiled last (compiled again first when the script
    // was recompiled since).
    void Evaluate();
    // The collection's Evaluate of this watch (nothing without a collection).
    void FullEvaluate();

protected:
    void StoreResult(const Variant& value) override { SetLastResult(value); }

private:
    friend class TatDebugWatches;
    TatDebugWatches* FCollection;
    bool FAlwaysCompile = true;
    bool FResultChanged = false;
};

class TatDebugWatches {
public:
    explicit TatDebugWatches(TatVirtualMachine* machine) : FMachine(machine) {}
    ~TatDebugWatches();
    TatVirtualMachine* Machine() const { return FMachine; }
    TatDebugWatch* Add();
    int Count() const { return int(FItems.size()); }
    TatDebugWatch* Items(int i) const { return FItems.at(size_t(i)).get(); }
    void Delete(TatDebugWatch* watch);
    // Nothing for a disabled watch or an empty expression; compiles when
    // AlwaysCompile is set or the watch was not evaluated.
    void Evaluate(TatDebugWatch* watch);
    void CompileAndEvaluate(TatDebugWatch* watch);
    void EvaluateAll();
    void CompileAndEvaluateAll();
    // Every watch back to not evaluated with a Null result.
    void Reset();

private:
    TatVirtualMachine* FMachine;
    std::vector<std::unique_ptr<TatDebugWatch>> FItems;
};

class TatScripterWatch : public TatWatchBase {
public:
    explicit TatScripterWatch(TatScripterWatches* collection);
    TatScripterWatches* Collection() const { return FCollection; }
    TatCustomScripter* Scripter() const;
    void SetExpression(const QString& text);
    // Compiles and runs in the machine of the scripter's current script.
    void Evaluate();

protected:
    void StoreResult(const Variant& value) override { FLastResult = value; }

private:
    void reset();
    TatScripterWatches* FCollection;
};

class TatScripterWatches {
public:
    explicit TatScripterWatches(TatCustomScripter* scripter) : FScripter(scripter) {}
    ~TatScripterWatches();
    TatCustomScripter* Scripter() const { return FScripter; }
    TatScripterWatch* Add();
    int Count() const { return int(FItems.size()); }
    TatScripterWatch* Items(int i) const { return FItems.at(size_t(i)).get(); }
    void Delete(TatScripterWatch* watch);
    void EvaluateAll();

private:
    TatCustomScripter* FScripter;
    std::vector<std::unique_ptr<TatScripterWatch>> FItems;
};
