#pragma once
// Base class of script libraries: a named bundle of host vocabulary that a
// library registers on its scripter in Init. The process-wide library list
// and library loading build on it.
#include "platform/rtti/object.h"
#include <QString>

class TatCustomScripter;

class TatScripterLibrary : public TObject {
    VORN_CLASS(TatScripterLibrary)
public:
    explicit TatScripterLibrary(TatCustomScripter* scripter) : FScripter(scripter) {}
    // Registers the library's vocabulary through the scripter.
    virtual void Init() = 0;
    // Releases what Init created outside the registry.
    virtual void Finalize() {}
    // The library's name: the class name without a leading "T" or "t".
    virtual QString LibraryName() const;

    TatCustomScripter* Scripter() const { return FScripter; }
    const QString& DefaultInstanceName() const { return FDefaultInstanceName; }
    void SetDefaultInstanceName(const QString& v) { FDefaultInstanceName = v; }

private:
    TatCustomScripter* FScripter;
    QString FDefaultInstanceName;
};
