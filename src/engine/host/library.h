#pragma once
// Script libraries: a named bundle of host vocabulary (routines, properties,
// constants, classes) that a library registers on its scripter in Init.
//
// Library classes are listed once per process in the library list. Nothing
// registers itself from a static initialiser: the program calls one
// explicit function at start (RegisterDefaultLibraries in
// libraries/default_libraries.h) that appends the default libraries in
// their fixed order, and every scripter created afterwards instantiates the
// classes not marked for explicit load. The others are loaded by name
// (TatCustomScripter::LoadLibrary).
#include "platform/rtti/object.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TatCustomScripter;
class TatScript;

class TatScripterLibrary : public TObject {
    VORN_CLASS(TatScripterLibrary)
public:
    explicit TatScripterLibrary(TatCustomScripter* scripter) : FScripter(scripter) {}
    // Registers the library's vocabulary through the scripter.
    virtual void Init() = 0;
    // Releases what Init created outside the registry.
    virtual void Finalize() {}
    // The library's name. By default the class name without a leading "T"
    // or "t"; a library class that has a name of its own declares it with
    // VORN_LIBRARY_NAME, which also names the class in the library list.
    virtual QString LibraryName() const;
    // The default rule applied to a class.
    static QString LibraryNameOfClass(TClass cls);
    // The script a script registered as a library runs in; nullptr for a
    // host library.
    virtual TatScript* InternalScript() const { return nullptr; }

    TatCustomScripter* Scripter() const { return FScripter; }
    // The name under which the instance was published as a default
    // instance; empty for libraries created by AddLibrary.
    const QString& DefaultInstanceName() const { return FDefaultInstanceName; }
    void SetDefaultInstanceName(const QString& v) { FDefaultInstanceName = v; }

private:
    TatCustomScripter* FScripter;
    QString FDefaultInstanceName;
};

// Inside a library class body: the library's own name, e.g.
//   class TatSystemLibrary : public TatScripterLibrary {
//       VORN_CLASS(TatSystemLibrary)
//       VORN_LIBRARY_NAME("General")
//   ...
#define VORN_LIBRARY_NAME(text)                                              \
public:                                                                      \
    static QString ClassLibraryName() { return QStringLiteral(text); }       \
    QString LibraryName() const override { return ClassLibraryName(); }      \
private:

// A library class: what the library list and the scripter need to name a
// library class and to create an instance of it without having one.
struct TatLibraryClassInfo {
    TClass ClassRef;
    QString (*LibraryName)();
    TatScripterLibrary* (*Create)(TatCustomScripter* scripter);
};
using TatScripterLibraryClass = const TatLibraryClassInfo*;

// The library class of L (one descriptor per class, so pointers compare).
// L is a TatScripterLibrary descendant with a constructor taking the scripter.
template<class L>
TatScripterLibraryClass LibraryClassOf()
{
    static const TatLibraryClassInfo info{
        L::StaticClass(),
        []() -> QString {
            if constexpr (requires { L::ClassLibraryName(); })
                return L::ClassLibraryName();
            else
                return TatScripterLibrary::LibraryNameOfClass(L::StaticClass());
        },
        [](TatCustomScripter* scripter) -> TatScripterLibrary* { return new L(scripter); }};
    return &info;
}

// ---------------------------------------------------------------------------
// The process-wide library list

class TatLibraryListItem {
public:
    TatScripterLibraryClass LibraryClass() const { return FLibraryClass; }
    void SetLibraryClass(TatScripterLibraryClass v) { FLibraryClass = v; }
    // Never instantiated as a default library, only on request.
    bool ExplicitLoad() const { return FExplicitLoad; }
    void SetExplicitLoad(bool v) { FExplicitLoad = v; }
    // Copies the library class only.
    void Assign(const TatLibraryListItem& source) { FLibraryClass = source.FLibraryClass; }

private:
    TatScripterLibraryClass FLibraryClass = nullptr;
    bool FExplicitLoad = false;
};

class TatLibraryList {
public:
    TatLibraryListItem* Add();
    int Count() const { return int(FItems.size()); }
    TatLibraryListItem* Items(int i) const { return FItems.at(size_t(i)).get(); }
    // The first item whose class's library name equals the name (A-Z in
    // any case); nullptr when none.
    TatLibraryListItem* FindByLibraryName(const QString& libName) const;
    // Frees the first item of exactly that class, if any.
    void Remove(TatScripterLibraryClass libraryClass);

private:
    std::vector<std::unique_ptr<TatLibraryListItem>> FItems;
};

// The one list of the process.
TatLibraryList& LibraryList();
// Appends a library class to the process-wide list. Called from the
// explicit start-up registration only (see the top of this file).
void RegisterLibraryClass(TatScripterLibraryClass libraryClass, bool explicitLoad);
template<class L>
void RegisterLibraryClass(bool explicitLoad)
{
    RegisterLibraryClass(LibraryClassOf<L>(), explicitLoad);
}

// ---------------------------------------------------------------------------
// Library options of a scripter (its LibOptions)

class TScripterLibraryOptions {
public:
    // Folders searched for library and form files, one per line; a line may
    // begin with the macro "$(CURDIR)" (the current folder) or "$(APPDIR)"
    // (the program's folder).
    const QStringList& SearchPath() const { return FSearchPath; }
    void SetSearchPath(const QStringList& lines) { FSearchPath = lines; }
    QStringList& SearchPathLines() { return FSearchPath; }
    // Extensions (with their dot) of library sources, compiled libraries
    // and script form files; empty by default.
    const QString& SourceFileExt() const { return FSourceFileExt; }
    void SetSourceFileExt(const QString& v) { FSourceFileExt = v; }
    const QString& CompiledFileExt() const { return FCompiledFileExt; }
    void SetCompiledFileExt(const QString& v) { FCompiledFileExt = v; }
    const QString& FormFileExt() const { return FFormFileExt; }
    void SetFormFileExt(const QString& v) { FFormFileExt = v; }
    // Library files are searched along the path only when this is set.
    bool UseScriptFiles() const { return FUseScriptFiles; }
    void SetUseScriptFiles(bool v) { FUseScriptFiles = v; }
    // Copies all five settings.
    void Assign(const TScripterLibraryOptions& source) { *this = source; }

private:
    bool FUseScriptFiles = false;
    QString FCompiledFileExt;
    QString FSourceFileExt;
    QString FFormFileExt;
    QStringList FSearchPath;
};

// "$(CURDIR)rest" (any case) gives "." + rest, "$(APPDIR)rest" the
// program's folder (no trailing delimiter) + rest; other text is unchanged.
QString ExpandPathMacro(const QString& s);
// The program's folder, without a trailing delimiter.
QString ApplicationFolder();
// The lines of a UTF-8 script file (a byte-order mark is skipped; CR LF, LF
// and CR end a line); EOSError "Cannot open file ..." when it cannot be read.
QStringList ReadSourceLines(const QString& path);
// The whole text of such a file, its line breaks as they are.
QString ReadSourceText(const QString& path);
// Splits a text into lines the way a string list takes its text: at CR LF,
// CR or LF; a line break at the very end adds no empty line.
QStringList StringsFromText(const QString& text);
