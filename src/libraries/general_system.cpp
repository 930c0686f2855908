// The machine, the scripter, dialogs, automation objects, the current
// folder and the last-exception properties of the library "General", and
// TObject's Create and Free.
#include "libraries/general_library.h"
#include "libraries/general_routines.h"
#include "libraries/textfile.h"

#include "engine/errors.h"
#include "engine/vm/machine.h"
#include "engine/host/component.h"
#include "engine/host/registry.h"
#include "engine/host/rtti_dispatch.h"
#include "engine/scripter.h"
#include "engine/values.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {

void bellOnStandardError()
{
    std::fputc('\a', stderr);
    std::fflush(stderr);
}

std::atomic<TSystemBeep> systemBeep{&bellOnStandardError};

// CO_E_CLASSSTRING: the class name names no registered automation class.
constexpr int32_t CO_E_CLASSSTRING = int32_t(0x800401F3u);

} // namespace

void SetSystemBeep(TSystemBeep beep) { systemBeep = beep ? beep : &bellOnStandardError; }

namespace general {

void Beep(void*, M&) { systemBeep.load()(); }

void ShowMessage(void*, M& m) { m.DoShowMessage(m.GetInputArgAsString(0)); }

void InputQuery(void*, M& m)
{
    const QString caption = m.GetInputArgAsString(0);
    const QString prompt = m.GetInputArgAsString(1);
    const QString initial = m.GetInputArgAsString(2);
    QString value = initial;
    const bool confirmed = m.DoInputQuery(caption, prompt, value);
    m.ReturnOutputArg(Variant(confirmed));
    // Written back in both cases; a cancelled dialog gives back its initial text.
    m.SetInputArg(2, Variant(confirmed ? value : initial));
}

// Inside a script try-except the machine takes the error without a native
// exception.
void Raise(void*, M& m) { m.RaiseFromHost(EatRuntimeError(m.GetInputArgAsString(0))); }

// There is no automation server on this platform: creating or getting an
// automation object by class name fails as it does on Windows for a class
// name that is not registered.
void CreateOleObject(void*, M& m)
{
    m.GetInputArgAsString(0);
    throw EOleSysError(QStringLiteral("Invalid class string"), CO_E_CLASSSTRING);
}

void GetActiveOleObject(void*, M& m)
{
    m.GetInputArgAsString(0);
    throw EOleSysError(QStringLiteral("Invalid class string"), CO_E_CLASSSTRING);
}

void Machine(void*, M& m) { m.ReturnOutputArg(ObjectToVariant(&m)); }
void Scripter(void*, M& m) { m.ReturnOutputArg(ObjectToVariant(m.Scripter())); }

void Interpret(void*, M& m)
{
    // Compiled in the scope of the running routine and run at once.
    m.InProcessExecute(m.GetInputArgAsString(0));
}

void Chdir(void*, M& m)
{
    const QString folder = m.GetInputArgAsString(0);
    if (::chdir(QFile::encodeName(folder).constData()) != 0)
        InOutCheck(InOutCodeOfSystemError(errno, folder));
}

void GetLastExceptionMessage(void*, M& m) { m.ReturnOutputArg(Variant(m.LastExceptionMessage())); }
void GetLastExceptionHelpContext(void*, M& m) { m.ReturnOutputArg(Variant(int32_t(m.LastExceptionHelpContext()))); }
void GetLastExceptionClassName(void*, M& m) { m.ReturnOutputArg(Variant(m.LastExceptionClassName())); }
void GetLastExceptionLine(void*, M& m) { m.ReturnOutputArg(Variant(int32_t(m.LastExceptionLine()))); }
void GetLastExceptionCol(void*, M& m) { m.ReturnOutputArg(Variant(int32_t(m.LastExceptionCol()))); }

void ObjectCreate(void*, M& m)
{
    // The class the call was made on: a new instance of its host class,
    // which the script owns (and may free).
    TatClass* entry = m.CurrentClass();
    TClass cls = entry ? entry->ClassRef() : nullptr;
    if (!cls)
        m.RuntimeError(QStringLiteral("Cannot create an object of class '%1'")
                           .arg(entry ? entry->Name() : QStringLiteral("TObject")));
    TObject* object = cls->create();
    ScriptObjects::Adopt(object);
    m.ReturnOutputArg(ObjectToVariant(object));
}

void ObjectFree(void*, M& m)
{
    TObject* object = m.CurrentObject();
    // One whose freeing is under way (a handler of its going frees it
    // again) is not freed twice.
    if (!object || FreeingUnderWay(object))
        return;
    if (!ScriptObjects::MayFree(object))
        m.RuntimeError(QStringLiteral("Cannot free an object of class '%1' that the script did not create")
                           .arg(object->ClassName()));
    ScriptObjects::Release(object);
    delete object;
}

} // namespace general
