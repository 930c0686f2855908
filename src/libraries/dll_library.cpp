/*
 * Binds routines that a script declares as external to methods of one library class and runs those
 * methods as native calls through libffi. The routine record is the data of its method, so the
 * methods must be deleted before the script frees its records. A call passes two layers:
 * CallExternalRoutine turns script arguments into 64-bit slots backed by cells, and
 * CallExternalFunction turns slots into libffi values, calls, and converts the result. Both layers
 * switch on the same integer type codes, so their switches must agree. Module handles and entry
 * points sit in process-wide caches behind one mutex.
 */
#include "libraries/dll_library.h"
#include "engine/compiler/script.h"
#include "engine/compiler/usedunits.h"
#include "engine/errors.h"
#include "engine/host/registry.h"
#include "engine/names.h"
#include "engine/scripter.h"
#include "engine/values.h"
#include "engine/vm/machine.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtti/types.h"

#include <QFile>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <ffi.h>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

VORN_CLASS_IMPL(TatDLL, TatScripterLibrary)

// ---------------------------------------------------------------------------
// The library

void TatDLL::Init() { FatClass = Scripter()->DefineClass(TatDLL::StaticClass()); }

namespace {

// Frees every method of the class bound to an external routine of the
// script, whatever library file the routine names: a method left behind
// would call through a routine record that the script frees.
void unbindRoutines(TatClass* cls, TatScript* script)
{
    // The record addresses serve only as keys to compare with the methods' Data pointers.
    std::unordered_set<const void*> routines;
    const TatRoutinesInfo* infos = script->ScriptInfo()->Routines();
    for (int i = 0; i < infos->Count(); ++i)
        if (!infos->Items(i)->ExternalDll().isEmpty())
            routines.insert(infos->Items(i));
    if (routines.empty())
        return;
    TatMethods* methods = cls->Methods();
    // Walks backwards so that a deletion leaves the indexes still to be visited unchanged.
    for (int i = methods->Count() - 1; i >= 0; --i) {
        const TMachineProc& proc = methods->Items(i)->Proc();
        // Both parts are needed: the code pointer shows that Data is a routine record, and the set
        // shows that the record belongs to this script.
        if (proc.Code == &CallExternalRoutine && routines.count(proc.Data))
            methods->Delete(i);
    }
}

} // namespace

// Unbinds while the class and the script are still at hand, then lets the base class finish.
// FatClass is set by Init and FScript by the first binding, so a library that never bound a
// routine skips the first step.
void TatDLL::Finalize()
{
    if (FScript && FatClass)
        unbindRoutines(FatClass, FScript);
    TatScripterLibrary::Finalize();
}

namespace {

// Turns one external declaration into a method of the library's class, with the routine record as
// the method's data. With listUnit the script also gets a used-unit entry for "_DLL_", marked as
// default and not as a script unit.
void bindExternalRoutine(TatRoutineInfo* routine, TatScripterLibrary* library, bool listUnit)
{
    auto* dll = dynamic_cast<TatDLL*>(library);
    if (!dll)
        rtti::detail::raiseInvalidCast();
    TatScript* script = routine->ScriptInfo()->Script();
    // Each binding overwrites the script and the file name, so the library remembers the last one
    // only. releaseExternalRoutines compares this script to decide between removing the library
    // and unbinding single methods.
    dll->SetScript(script);
    script->SetLoadedDLL(true);
    dll->SetFileName(routine->ExternalDll());

    if (listUnit) {
        TatUsedUnit* unit = script->UsedUnits()->Add();
        unit->SetUnitName(QStringLiteral("_DLL_"));
        unit->SetIsDefault(true);
        unit->SetIsScript(false);
        unit->SetDeclSourcePos(-1);
    }

    // A leading @ is dropped from the method name alone; the native lookup uses ExternalName. A
    // routine named @Beep is thus called as Beep.
    QString name = routine->Name();
    if (name.startsWith(u'@'))
        name.remove(0, 1);
    // The variable list of a function ends with its result, so three variables mean two arguments
    // for a function but three for a procedure.
    const int variables = routine->Variables()->Count();
    const TMachineProc proc{&CallExternalRoutine, routine};
    TatMethod* method = routine->IsFunction()
        ? dll->atClass()->DefineMethod(name, variables - 1, tkVariant, routine->ResultClassRef(), proc)
        : dll->atClass()->DefineMethod(name, variables, tkNone, nullptr, proc);
    // Collects the zero-based positions of the var parameters: for (a; var b; var c) they are 1
    // and 2. CallExternalRoutine tests the same modifier to choose between passing a value and
    // passing an address.
    if (routine->ByRefArgMask() > 0) {
        std::vector<int> positions;
        for (int i = 0; i < method->ArgCount(); ++i)
            if (routine->Variables()->Items(i)->Modifier() == moVar)
                positions.push_back(i);
        method->SetVarArgs(positions);
    }
}

// Detaches a script from the "_DLL_" libraries of its scripter. A library bound last by this
// script is removed as a whole; one bound last by another script stays and loses only the methods
// of this script. Without a scripter there is nothing to detach from.
void releaseExternalRoutines(TatScript* script)
{
    TatCustomScripter* scripter = script->Scripter();
    if (!scripter)
        return;
    // Runs backwards because RemoveLibraryInstance takes the current entry out of the list being
    // walked.
    for (int i = scripter->LibraryCount() - 1; i >= 0; --i) {
        auto* dll = dynamic_cast<TatDLL*>(scripter->Libraries(i));
        if (!dll)
            continue;
        if (dll->Script() == script)
            scripter->RemoveLibraryInstance(dll, QStringLiteral("_DLL_"));  // freed here
        else if (dll->atClass())
            unbindRoutines(dll->atClass(), script);  // another script bound last
    }
}

} // namespace

void InstallExternalRoutines()
{
    TExternalRoutineHooks hooks;
    hooks.Bind = &bindExternalRoutine;
    hooks.Release = &releaseExternalRoutines;
    SetExternalRoutineHooks(hooks);
}

QString VarRecKindName(int code)
{
    static const char* const names[] = {
        "vtInteger", "vtBoolean", "vtChar", "vtExtended", "vtString", "vtPointer", "vtPChar", "vtObject", "vtClass",
        "vtWideChar", "vtPWideChar", "vtAnsiString", "vtCurrency", "vtVariant", "vtInterface", "vtWideString",
        "vtInt64", "vtUnicodeString"};
    if (code >= 0 && code < int(std::size(names)))
        return QString::fromLatin1(names[code]);
    return QString::number(code);
}

// ---------------------------------------------------------------------------
// Marshalling of script arguments

namespace {

// The index is zero-based, so the first argument is reported as #0.
[[noreturn]] void notSupported(int index, int code)
{
    throw Exception(QStringLiteral("Argument #%1 value (%2) not supported").arg(index).arg(VarRecKindName(code)));
}

// Copies the representation, not the numeric value: 1.0 gives 0x3FF0000000000000. Using memcpy
// avoids the undefined behaviour of reading a double through an integer pointer.
uint64_t bitsOf(double d)
{
    uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
}

double doubleOf(uint64_t u)
{
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}

uint64_t addressOf(const void* p) { return uint64_t(reinterpret_cast<uintptr_t>(p)); }
template<class T>
T* pointerOf(uint64_t v) { return reinterpret_cast<T*>(uintptr_t(v)); }

// A length byte and at most 255 characters in the local 8-bit encoding.
QByteArray shortStringOf(const QString& text)
{
    // The buffer has the full 256 bytes even for a short text, because a callee given it by
    // reference may write up to 255 characters into it. For "abc" it starts with 3, 'a', 'b', 'c'.
    QByteArray bytes(256, '\0');
    const QByteArray chars = text.toLocal8Bit().left(255);
    bytes[0] = char(uint8_t(chars.size()));
    std::memcpy(bytes.data() + 1, chars.constData(), size_t(chars.size()));
    return bytes;
}

QString textOfShortString(const char* p)
{
    if (!p)
        return QString();
    // The length byte must be read as unsigned: a length of 200 would be -56 in a signed char.
    return QString::fromLocal8Bit(p + 1, qsizetype(uint8_t(p[0])));
}

QString textOf8Bit(const char* p) { return p ? QString::fromLocal8Bit(p) : QString(); }
QString textOfUtf16(const char16_t* p) { return p ? QString::fromUtf16(p) : QString(); }

// The code of an 8- or 16-bit integer or character argument. A text gives
// its first character; a number its value, 64-bit integers included (the
// machine's character readers take those as character 0). Characters keep
// the low bits of a number; an integer type refuses a value outside its
// range as the variant conversion to that type does.
uint16_t narrowArgument(TatVirtualMachine& m, int i, int code)
{
    const Variant v = m.GetInputArg(i);
    // The codes ending in 9 (9, 709 and 809) are 16 bits wide; 2, 502 and 602 are 8 bits wide.
    const bool wide = code % 100 == 9;
    if (v.isString())
        return wide ? m.GetInputArgAsWideChar(i).unicode() : m.GetInputArgAsChar(i).unicode();
    const int64_t value = VariantToInt64(v);
    struct Range {
        int code;
        int64_t low, high;
        uint16_t vt;
    };
    static constexpr Range ranges[] = {{502, 0, UINT8_MAX, varByte},
                                       {602, INT8_MIN, INT8_MAX, varShortInt},
                                       {709, 0, UINT16_MAX, varWord},
                                       {809, INT16_MIN, INT16_MAX, varSmallint}};
    // The character codes 2 and 9 have no entry here, so their numbers are cut down below instead
    // of refused: 321 for code 2 becomes 65, the letter A, while 300 for code 502 raises the
    // overflow error.
    for (const Range& r : ranges)
        if (r.code == code && (value < r.low || value > r.high))
            throw EVariantOverflowError(QStringLiteral("Overflow while converting variant of type (%1) into type (%2)")
                                            .arg(VarTypeAsText(v.vt()), VarTypeAsText(r.vt)));
    // A negative number keeps its two's-complement low bits: -1 for code 602 gives 0xFF, which
    // nativeArgument reads as an int8_t and so turns back into -1.
    return uint16_t(uint64_t(value) & (wide ? 0xFFFF : 0xFF));
}

// What one argument keeps alive for the call: its native cell and texts.
struct ArgCell {
    // Room for one scalar of up to 8 bytes or for a pointer to one of the texts below. The
    // alignment lets native code access an int64_t, a double or a pointer through the address of
    // raw.
    alignas(8) unsigned char raw[8] = {};
    QByteArray bytes;
    QString text;
    Variant var;
    bool byRef = false;
    int code = 0;

    // T must be trivially copyable and no larger than raw; a narrower value fills just the first
    // bytes.
    template<class T> void put(T v) { std::memcpy(raw, &v, sizeof v); }
    template<class T> T get() const
    {
        T v;
        std::memcpy(&v, raw, sizeof v);
        return v;
    }
};

// By value: the slot value of script argument i for the code.
uint64_t valueArgument(TatVirtualMachine& m, int i, int code, ArgCell& cell)
{
    // Text and variant codes return an address inside the cell, so the cell must neither move nor
    // be destroyed before the native call has returned.
    switch (code) {
    // Signed codes are sign-extended to the slot and unsigned ones zero-extended: -1 becomes
    // 0xFFFFFFFFFFFFFFFF for code 0 but 0x00000000FFFFFFFF for code 200.
    case 0: case 100:
        return uint64_t(int64_t(m.GetInputArgAsInteger(i)));
    case 200: case 300:
        return uint64_t(uint32_t(m.GetInputArgAsInteger(i)));
    case 1:
        return m.GetInputArgAsBoolean(i) ? 1 : 0;
    case 2: case 502: case 602: case 9: case 709: case 809:
        return narrowArgument(m, i, code);
    // Single precision (400) travels as the bits of a double too; nativeArgument narrows it to a
    // float.
    case 3: case 400: case 912: case 1012: case 1112:
        return bitsOf(m.GetInputArgAsFloat(i));
    case 4:
        cell.bytes = shortStringOf(m.GetInputArgAsString(i));
        return addressOf(cell.bytes.data());
    case 5: case 14:
        return uint64_t(m.GetInputArgAsInt64(i));
    case 6: case 11:
        cell.bytes = m.GetInputArgAsString(i).toLocal8Bit();
        return addressOf(cell.bytes.data());
    case 7:
        return addressOf(m.GetInputArgAsObject(i));
    case 8:
        return addressOf(m.GetInputArgAsClass(i));
    case 10: case 17:
        cell.text = m.GetInputArgAsString(i);
        return addressOf(cell.text.data());
    case 15:
        cell.text = m.GetInputArgAsWideString(i);
        return addressOf(cell.text.data());
    case 12:
        // Currency is a 64-bit integer counting ten-thousandths, rounded to the nearest one: 12.34
        // becomes 123400. Rounding matters because the floating-point product can fall just below
        // the whole number.
        return uint64_t(std::llround(m.GetInputArgAsFloat(i) * 10000.0));
    case 13:
        // The callee gets the address of the cell's own variant, which lives as long as the call.
        cell.var = m.GetInputArg(i).deref();
        return addressOf(&cell.var);
    case 16:
        return uint64_t(m.GetInputArgAsInt64(i));
    case 1212:
        return uint64_t(int64_t(m.GetInputArgAsInteger(i)));
    default:
        return 0;  // refused by the call layer
    }
}

// By reference: fills the cell from script argument i; the address passed.
uint64_t referenceArgument(TatVirtualMachine& m, int i, int code, ArgCell& cell)
{
    switch (code) {
    case 0: case 100: case 200: case 300:
        cell.put<int32_t>(m.GetInputArgAsInteger(i));
        break;
    case 1:
        cell.put<uint8_t>(m.GetInputArgAsBoolean(i) ? 1 : 0);
        break;
    case 2: case 502: case 602: case 9: case 709: case 809:
        // Two bytes are stored for the 8-bit codes as well. On a little-endian machine the low
        // byte comes first, so a callee that reads one byte through the address finds the value
        // there.
        cell.put<uint16_t>(narrowArgument(m, i, code));
        break;
    case 3: case 912: case 1012: case 1112:
        cell.put<double>(m.GetInputArgAsFloat(i));
        break;
    case 400:
        // The callee reads four bytes through the address, so the cell needs a real float here,
        // unlike the by-value slot with its double bits.
        cell.put<float>(float(m.GetInputArgAsFloat(i)));
        break;
    case 4:
        // A short string is its own buffer: the callee edits the characters in place, and no
        // pointer cell lies between.
        cell.bytes = shortStringOf(m.GetInputArgAsString(i));
        return addressOf(cell.bytes.data());
    case 5: case 14:
        cell.put<int64_t>(m.GetInputArgAsInt64(i));
        break;
    case 6: case 11:
        cell.bytes = m.GetInputArgAsString(i).toLocal8Bit();
        // The cell holds the pointer and the callee gets the address of the cell, so it can change
        // the characters or put another pointer in the cell.
        cell.put<char*>(cell.bytes.data());
        break;
    case 7:
        cell.put<TObject*>(m.GetInputArgAsObject(i));
        break;
    case 8:
        cell.put<const void*>(m.GetInputArgAsClass(i));
        break;
    case 10: case 17:
        cell.text = m.GetInputArgAsString(i);
        cell.put<char16_t*>(reinterpret_cast<char16_t*>(cell.text.data()));
        break;
    case 15:
        cell.text = m.GetInputArgAsWideString(i);
        cell.put<char16_t*>(reinterpret_cast<char16_t*>(cell.text.data()));
        break;
    case 12:
        cell.put<int64_t>(std::llround(m.GetInputArgAsFloat(i) * 10000.0));
        break;
    case 13:
        cell.var = m.GetInputArg(i).deref();
        return addressOf(&cell.var);
    case 16:
        cell.put<int64_t>(m.GetInputArgAsInt64(i));
        break;
    case 1212:
        cell.put<int64_t>(m.GetInputArgAsInteger(i));
        break;
    default:
        // Must be refused here. The caller passes every by-reference slot under the pointer code
        // 5, so the call layer would accept it without seeing the declared code.
        notSupported(i, code);
    }
    return addressOf(cell.raw);
}

// The value a by-reference cell hands back to its variable.
Variant referenceResult(const ArgCell& cell)
{
    switch (cell.code) {
    case 0: case 100: case 200: case 300:
        return Variant(cell.get<int32_t>());
    case 1:
        return Variant(cell.get<uint8_t>() != 0);
    case 2: case 502: case 602:
        return Variant(QString(QChar(cell.get<uint16_t>() & 0xFF)));
    case 3: case 912: case 1012: case 1112:
        return Variant(cell.get<double>());
    case 400:
        // The size read must match the one referenceArgument stored for the same code, hence a
        // float here and a double for the other floating-point codes.
        return Variant(double(cell.get<float>()));
    case 4:
        return Variant(textOfShortString(cell.bytes.constData()));
    case 5: case 6: case 8: case 10: case 14:
        return Variant::fromInt64(cell.get<int64_t>());
    case 7:
        return ObjectToVariant(cell.get<TObject*>());
    case 9: case 709: case 809:
        return Variant(QString(QChar(cell.get<uint16_t>())));
    case 11:
        return Variant(textOf8Bit(cell.get<const char*>()));
    // Reads the text from whatever pointer the cell holds after the call, be it the cell's own
    // buffer or one the callee put there. A null pointer gives an empty text.
    case 15: case 17:
        return Variant(textOfUtf16(cell.get<const char16_t*>()));
    case 12:
        return Variant::fromCurrency(cell.get<int64_t>());
    case 13:
        return cell.var;
    case 16:
        return Variant::fromInt64(cell.get<int64_t>());
    case 1212:
        return Variant(double(cell.get<int64_t>()));
    default:
        return Variant();
    }
}

} // namespace

void CallExternalRoutine(void* routineInfo, TatVirtualMachine& m)
{
    auto* routine = static_cast<TatRoutineInfo*>(routineInfo);
    TatScript* script = routine->ScriptInfo() ? routine->ScriptInfo()->Script() : nullptr;
    TatCustomScripter* scripter = script ? script->Scripter() : nullptr;
    // A routine without a script or scripter counts as not allowed. The test comes before the
    // arguments are converted and the module is loaded, so a refused call does neither.
    if (!scripter || !scripter->AllowDLLCalls())
        RaiseRuntimeError(
            QStringLiteral("Cannot call external function \"%1\". DLL calls not allowed in scripter.").arg(routine->Name()));

    const TatVariablesInfo* vars = routine->Variables();
    // For a function with the variables a, b and Result, n is 2 and resultCode is the type of
    // Result. A procedure uses code 0 and its result is dropped below.
    const int n = vars->Count() - (routine->IsFunction() ? 1 : 0);
    const int resultCode = routine->IsFunction() && vars->Count() > 0 ? vars->Items(vars->Count() - 1)->SystemType() : 0;

    // A function with an empty variable list makes n equal to -1; without the lower limit the
    // conversion to size_t would ask for an enormous vector.
    std::vector<TExternalArg> argSlots(size_t(std::max(n, 0)));
    std::vector<int> codes(argSlots.size());
    std::vector<ArgCell> cells(argSlots.size());  // never resized: addresses stay valid
    // Counts the arguments converted so far, so that a failure in the middle of the list writes
    // back only cells that were filled.
    int filled = 0;

    // Writes by-reference cells back to their variables, last to first.
    auto writeBack = [&] {
        for (int i = filled - 1; i >= 0; --i)
            if (cells[size_t(i)].byRef)
                m.SetInputArg(i, referenceResult(cells[size_t(i)]));
    };

    try {
        for (int i = 0; i < n; ++i) {
            const TatVariableInfo* v = vars->Items(i);
            const int code = v->SystemType();
            ArgCell& cell = cells[size_t(i)];
            cell.code = code;
            if (v->Modifier() == moVar) {
                argSlots[size_t(i)].Value = referenceArgument(m, i, code, cell);
                // Code 5 makes the call layer pass the slot as a plain pointer whatever the
                // declared type is. The declared code stays in the cell, where referenceResult
                // needs it.
                argSlots[size_t(i)].Kind = 5;
                codes[size_t(i)] = 5;
                cell.byRef = true;
            } else {
                argSlots[size_t(i)].Value = valueArgument(m, i, code, cell);
                // Keeps the last two digits of the code: 1012 gives 12 and 502 gives 2. Adding 100
                // before the second remainder brings a negative code into 0 to 99 as well, so -1
                // gives 99.
                argSlots[size_t(i)].Kind = uint8_t(((code % 100) + 100) % 100);
                codes[size_t(i)] = code;
            }
            filled = i + 1;
        }
        Variant result;
        CallExternalFunction(result, routine->ExternalDll(), routine->ExternalName(), argSlots, codes, resultCode,
                             routine->CallingConvention());
        if (routine->IsFunction())
            m.ReturnOutputArg(result);
    } catch (...) {
        // A failure after the native call still hands the callee's changes to the variables; a
        // failure before it writes back the converted values the cells already hold.
        writeBack();
        throw;
    }
    writeBack();
}

// ---------------------------------------------------------------------------
// The call layer

namespace {

// Modules and entry points found once are kept: loaded modules stay loaded
// for the life of the process, so their handles and addresses stay valid.
std::mutex g_cacheMutex;
// Guarded by g_cacheMutex, like g_entries. Only successes are stored in either map, so a module or
// function that was not found is looked for again on the next call.
std::unordered_map<QString, void*> g_modules;
std::unordered_map<QString, void*> g_entries;  // "module\nfunction"

void* moduleOf(const QString& dllName)
{
    // Held across dlopen as well, so two threads that ask for the same new module load it one
    // after the other, and the second finds it in the map.
    std::lock_guard lock(g_cacheMutex);
    if (auto it = g_modules.find(dllName); it != g_modules.end())
        return it->second;
    const QByteArray name = QFile::encodeName(dllName);
    // A module the process has loaded already is taken as it is.
    void* handle = dlopen(name.constData(), RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOW resolves all functions the module needs at once, so a missing one fails the load
    // and not a later call. RTLD_LOCAL keeps the module's symbols out of the lookup for modules
    // loaded afterwards.
    if (!handle)
        handle = dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL);
    if (handle)
        g_modules.emplace(dllName, handle);
    return handle;
}

void* entryOf(void* module, const QString& dllName, const QString& functionName)
{
    // The separator keeps pairs apart that would otherwise join to the same text, such as "ab"
    // with "c" and "a" with "bc".
    const QString key = dllName + u'\n' + functionName;
    std::lock_guard lock(g_cacheMutex);
    if (auto it = g_entries.find(key); it != g_entries.end())
        return it->second;
    void* entry = dlsym(module, functionName.toUtf8().constData());
    if (entry)
        g_entries.emplace(key, entry);
    return entry;
}

// The storage libffi reads one argument from. ffi_call gets only its address, so the member
// written must match the ffi_type that nativeArgument returns for it.
union Native {
    int8_t i8;
    uint8_t u8;
    int16_t i16;
    uint16_t u16;
    int32_t i32;
    uint32_t u32;
    int64_t i64;
    float f;
    double d;
    void* p;
};

// The native type of a slot's code; nullptr when the code has none.
ffi_type* nativeArgument(int code, uint64_t value, Native& out)
{
    switch (code) {
    case 0: case 100: out.i32 = int32_t(value); return &ffi_type_sint32;
    case 200: case 300: out.u32 = uint32_t(value); return &ffi_type_uint32;
    case 1: case 2: case 502: out.u8 = uint8_t(value); return &ffi_type_uint8;
    case 602: out.i8 = int8_t(uint8_t(value)); return &ffi_type_sint8;
    case 3: case 912: case 1012: case 1112: out.d = doubleOf(value); return &ffi_type_double;
    case 400: out.f = float(doubleOf(value)); return &ffi_type_float;
    case 4: case 5: case 6: case 7: case 8: case 10: case 11: case 13: case 15: case 17:
        out.p = pointerOf<void>(value);
        return &ffi_type_pointer;
    case 9: case 709: out.u16 = uint16_t(value); return &ffi_type_uint16;
    case 809: out.i16 = int16_t(uint16_t(value)); return &ffi_type_sint16;
    case 12: case 16: case 1212: out.i64 = int64_t(value); return &ffi_type_sint64;
    default: return nullptr;
    }
}

// Decides which member of NativeResult libffi fills, so scriptResult must read the matching member
// for the same code: 400 returns a float and is read from f. A code added to one switch needs its
// counterpart in the other.
ffi_type* nativeResult(int code)
{
    switch (code) {
    case 200: case 300: return &ffi_type_uint32;
    case 1: case 2: case 502: return &ffi_type_uint8;
    case 602: return &ffi_type_sint8;
    case 3: case 912: case 1012: case 1112: return &ffi_type_double;
    case 400: return &ffi_type_float;
    case 4: case 5: case 6: case 7: case 8: case 10: case 11: case 13: case 15: return &ffi_type_pointer;
    case 9: case 709: return &ffi_type_uint16;
    case 809: return &ffi_type_sint16;
    case 12: case 16: case 1212: return &ffi_type_sint64;
    default: return &ffi_type_sint32;  // 0, 100 and every code without a mapping
    }
}

// Integral results come back widened to a full register (ffi_arg).
union NativeResult {
    // For an integral result narrower than a register libffi writes a whole ffi_arg, so the result
    // storage must be at least that wide. Readers take a or s and cut the value to the declared
    // width.
    ffi_arg a;
    ffi_sarg s;
    int64_t i64;
    double d;
    float f;
    void* p;
};

Variant scriptResult(int code, const NativeResult& r)
{
    switch (code) {
    case 200: case 300: return Variant::fromLongWord(uint32_t(r.a));
    case 1: return Variant(uint8_t(r.a) != 0);
    case 2: return Variant(QString(QChar(uint8_t(r.a))));
    case 502: return Variant::fromByte(uint8_t(r.a));
    case 602: return Variant::fromShortInt(int8_t(r.s));
    case 3: case 912: case 1012: return Variant(r.d);
    case 1112: return Variant::fromDate(r.d);
    case 400: return Variant(double(r.f));
    // The text is decoded into a new string and the native buffer is not freed here, so its
    // ownership stays with the callee. A null pointer gives an empty text.
    case 4: return Variant(textOfShortString(static_cast<const char*>(r.p)));
    case 5: case 8: return Variant::fromInt64(int64_t(reinterpret_cast<uintptr_t>(r.p)));
    case 6: case 11: return Variant(textOf8Bit(static_cast<const char*>(r.p)));
    case 7: return ObjectToVariant(static_cast<TObject*>(r.p));
    case 9: return Variant(QString(QChar(uint16_t(r.a))));
    case 709: return Variant::fromWord(uint16_t(r.a));
    case 809: return Variant::fromSmallint(int16_t(r.s));
    case 10: case 15: return Variant(textOfUtf16(static_cast<const char16_t*>(r.p)));
    // The integer is already in ten-thousandths and is taken without scaling: 123400 stands for
    // 12.34.
    case 12: return Variant::fromCurrency(r.i64);
    // The variant at the returned address is copied into the result; a null address gives a Null
    // variant.
    case 13: return r.p ? *static_cast<const Variant*>(r.p) : Variant::null();
    case 16: return Variant::fromInt64(r.i64);
    case 1212: return Variant(double(r.i64));
    default: return Variant(int32_t(r.s));
    }
}

} // namespace

Variant& CallExternalFunction(Variant& result, const QString& dllName, const QString& functionName,
                              const std::vector<TExternalArg>& args, const std::vector<int>& types, int resultType,
                              TatCallingConvention callingConvention)
{
    // The module and the entry point are resolved first, so a missing library or function is
    // reported ahead of a problem with the arguments.
    void* module = moduleOf(dllName);
    if (!module)
        throw Exception(QStringLiteral("Cannot load library %1").arg(dllName));
    void* entry = entryOf(module, dllName, functionName);
    if (!entry)
        throw Exception(QStringLiteral("Function %1 not found in library %2").arg(functionName, dllName));
    if (args.size() != types.size())
        throw Exception(QStringLiteral("%1 argument values but %2 types").arg(args.size()).arg(types.size()));

    const size_t n = args.size();
    // Sized once up front, because argValues stores the addresses of these elements and a
    // reallocation would leave them dangling.
    std::vector<Native> natives(n);
    std::vector<ffi_type*> argTypes(n);
    std::vector<void*> argValues(n);
    for (size_t i = 0; i < n; ++i) {
        natives[i].i64 = 0;
        argTypes[i] = nativeArgument(types[i], args[i].Value, natives[i]);
        if (!argTypes[i])
            notSupported(int(i), types[i]);
        argValues[i] = &natives[i];
    }

    // Every calling convention of the declaration is the platform's one C
    // calling convention here (x86-64 and ARM64 have no other).
    (void)callingConvention;
    ffi_cif cif;
    ffi_type* returnType = nativeResult(resultType);
    // The cif keeps the pointer to argTypes without copying the array, so argTypes must stay alive
    // and unchanged until ffi_call returns.
    if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, unsigned(n), returnType, argTypes.data()) != FFI_OK)
        throw Exception(QStringLiteral("Cannot call %1 in library %2").arg(functionName, dllName));
    // A result narrower than the union, such as a float, leaves the other bytes alone; zeroing
    // gives them a defined value.
    NativeResult r;
    r.i64 = 0;
    // The entry point carries no type information, so nothing can compare it with the declaration.
    // The declared parameter and result types must match the native function, or the behaviour is
    // undefined.
    ffi_call(&cif, FFI_FN(entry), &r, argValues.data());
    // Pointer results are read here, while the caller's cells still exist, so a function may
    // return a pointer into one of its own text arguments.
    result = scriptResult(resultType, r);
    return result;
}
