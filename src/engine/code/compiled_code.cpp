// The compiled-code stream of a script: header, implicit class references,
// used units, script information and instruction records, little-endian
// with UTF-16LE strings. The reader checks the whole stream (lengths,
// counts, opcodes, slots, indexes and jump targets) before any of it can
// run, so a damaged or crafted stream is an error, never a crash.
#include "engine/compiler/script.h"
#include "engine/errors.h"
#include "engine/host/objects.h"
#include "engine/host/registry.h"
#include "engine/host/scriptinfo.h"
#include "engine/compiler/usedunits.h"
#include "engine/scripter.h"
#include "engine/vm/machine.h"
#include "platform/files/atomic_write.h"

#include <QBuffer>
#include <QFile>
#include <QFileDevice>
#include <QIODevice>
#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace {

constexpr int kHeaderSize = 92;
constexpr int kClassRefFixed = 28;
constexpr int kUnitFixed = 12;
constexpr int kRecordFixed = 40;
constexpr uint8_t kVersion = 4;
// Class and member indexes are hints for finding an entry by name: -1 for
// none, else at most what a member reference can encode (15 bits).
constexpr int32_t kMaxIndex = 0x7FFF;
const char16_t kSignature[26] = u"duVivero Executable File\x1A";

// --- Writing -----------------------------------------------------------------

// The n low bytes of v, least significant first, as the stream holds them.
void putLittleEndian(char* at, uint64_t v, int n)
{
    for (int i = 0; i < n; ++i)
        at[i] = char((v >> (8 * i)) & 0xFF);
}

struct Writer {
    QByteArray& out;
    void u8(uint8_t v) { out.append(char(v)); }
    void i16(int16_t v) { raw(uint64_t(uint16_t(v)), 2); }
    void i32(int32_t v) { raw(uint64_t(uint32_t(v)), 4); }
    void i64(uint64_t v) { raw(v, 8); }
    void raw(uint64_t v, int n)
    {
        char bytes[8];
        putLittleEndian(bytes, v, n);
        out.append(bytes, n);
    }
    void chars(const QString& s)
    {
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        out.append(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
#else
        for (QChar c : s)
            raw(c.unicode(), 2);
#endif
    }
    // Length-prefixed string (script information block).
    void str(const QString& s)
    {
        i32(int32_t(s.size()));
        chars(s);
    }
};

void writeVariable(Writer& w, const TatVariableInfo& v)
{
    w.str(v.VarName());
    w.i32(v.DeclarationSourcePos());
    w.i32(v.ArgIndex());
    w.u8(v.Modifier());
    w.u8(v.Global() ? 1 : 0);
    w.str(v.DeclaredClassName());
    w.str(v.TypeDecl());
    w.i32(v.SystemType());
    w.u8(v.Visibility());
}

void writeScriptInfo(Writer& w, const TatScriptInfo& info)
{
    const TatRoutinesInfo* routines = info.Routines();
    w.i32(routines->Count());
    for (int i = 0; i < routines->Count(); ++i) {
        const TatRoutineInfo* r = routines->Items(i);
        w.str(r->Name());
        const TatVariablesInfo* vars = r->Variables();
        w.i32(vars->Count());
        for (int j = 0; j < vars->Count(); ++j)
            writeVariable(w, *vars->Items(j));
        w.u8(r->IsFunction() ? 1 : 0);
        w.i32(r->ArgCount());
        w.i32(r->ByRefArgMask());
        w.i32(r->ResultIndex());
        w.u8(r->CallingConvention());
        w.str(r->ExternalDll());
        w.str(r->ExternalName());
        w.str(r->ResultTypeDecl());
        w.u8(r->Visibility());
    }
    const TatVariablesInfo* globals = info.Globals();
    w.i32(globals->Count());
    for (int j = 0; j < globals->Count(); ++j)
        writeVariable(w, *globals->Items(j));
    w.str(info.MainRoutineName());
    w.str(info.ScriptClassName());
    w.str(info.FormResource());
    w.u8(info.Behavior());
    w.str(info.UnitName());
}

// --- Reading -------------------------------------------------------------------

// A bounds-checked cursor; running past the end is an error of the stream.
struct Reader {
    const uchar* data;
    qsizetype size;
    qsizetype pos;

    [[noreturn]] static void fail(const QString& what) { throw Exception(what); }
    void need(qsizetype n, const char* what) const
    {
        if (n < 0 || n > size - pos)
            fail(QStringLiteral("stream ends inside %1").arg(QLatin1String(what)));
    }
    uint64_t raw(int n)
    {
        need(n, "a value");
        uint64_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= uint64_t(data[pos + i]) << (8 * i);
        pos += n;
        return v;
    }
    uint8_t u8() { return uint8_t(raw(1)); }
    int16_t i16() { return int16_t(uint16_t(raw(2))); }
    int32_t i32() { return int32_t(uint32_t(raw(4))); }
    uint64_t i64() { return raw(8); }
    QString chars(int32_t n, const char* what)
    {
        if (n < 0)
            fail(QStringLiteral("negative length of %1").arg(QLatin1String(what)));
        need(qsizetype(n) * 2, what);
        QString s(n, Qt::Uninitialized);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        if (n > 0)
            std::memcpy(s.data(), data + pos, size_t(n) * 2);
#else
        for (int32_t i = 0; i < n; ++i)
            s[i] = QChar(char16_t(data[pos + 2 * i] | (data[pos + 2 * i + 1] << 8)));
#endif
        pos += qsizetype(n) * 2;
        return s;
    }
    QString str(const char* what) { return chars(i32(), what); }
    // The same, shared with an equal string read before: the records of a
    // stream repeat few names many times.
    QString sharedChars(int32_t n, const char* what, std::unordered_map<std::string_view, QString>& seen)
    {
        if (n <= 0)
            return chars(n, what);
        need(qsizetype(n) * 2, what);
        const std::string_view bytes(reinterpret_cast<const char*>(data + pos), size_t(n) * 2);
        auto it = seen.find(bytes);
        if (it == seen.end())
            it = seen.emplace(bytes, chars(n, what)).first;
        else
            pos += qsizetype(n) * 2;
        return it->second;
    }
    // A count of items of at least minSize bytes each that the rest can hold.
    int32_t count(int minSize, const char* what)
    {
        const int32_t n = i32();
        if (n < 0 || qsizetype(n) * minSize > size - pos)
            fail(QStringLiteral("invalid number of %1: %2").arg(QLatin1String(what)).arg(n));
        return n;
    }
    template<class E>
    E enumValue(int last, const char* what)
    {
        const uint8_t v = u8();
        if (v > last)
            fail(QStringLiteral("invalid %1: %2").arg(QLatin1String(what)).arg(v));
        return E(v);
    }
};

void readVariable(Reader& r, TatVariableInfo& v)
{
    v.SetVarName(r.str("a variable name"));
    v.SetDeclarationSourcePos(r.i32());
    v.SetArgIndex(r.i32());
    v.SetModifier(r.enumValue<TatArgumentModifier>(moVar, "argument modifier"));
    v.SetGlobal(r.u8() != 0);
    const QString declaredClass = r.str("a class name");
    const QString typeDecl = r.str("a type name");
    const int32_t systemType = r.i32();
    v.SetDeclaredClassName(declaredClass);
    v.SetTypeDecl(typeDecl);
    v.SetSystemType(systemType);
    v.SetVisibility(r.enumValue<TatVariableVisibility>(vvPrivate, "variable visibility"));
}

// Smallest encoded routine and variable, for count checks.
constexpr int kMinVariable = 4 + 4 + 4 + 1 + 1 + 4 + 4 + 4 + 1;
constexpr int kMinRoutine = 4 + 4 + 1 + 4 + 4 + 4 + 1 + 4 + 4 + 4 + 1;

void readScriptInfo(Reader& r, TatScriptInfo& info)
{
    const int32_t routineCount = r.count(kMinRoutine, "routines");
    for (int32_t i = 0; i < routineCount; ++i) {
        TatRoutineInfo* routine = info.Routines()->Add();
        routine->SetName(r.str("a routine name"));
        const int32_t varCount = r.count(kMinVariable, "routine variables");
        for (int32_t j = 0; j < varCount; ++j)
            readVariable(r, *routine->Variables()->Add());
        routine->SetIsFunction(r.u8() != 0);
        const int32_t argCount = r.i32();
        if (argCount < 0 || argCount > varCount || argCount > 255)
            Reader::fail(QStringLiteral("invalid argument count %1 of routine %2").arg(argCount).arg(routine->Name()));
        routine->SetArgCount(argCount);
        routine->SetByRefArgMask(r.i32());
        const int32_t resultIndex = r.i32();
        if (resultIndex < -1 || resultIndex >= TatVirtualMachine::StackSize)
            Reader::fail(QStringLiteral("invalid result index %1 of routine %2").arg(resultIndex).arg(routine->Name()));
        routine->SetResultIndex(resultIndex);
        routine->SetCallingConvention(r.enumValue<TatCallingConvention>(ccSafeCall, "calling convention"));
        routine->SetExternalDll(r.str("a library name"));
        routine->SetExternalName(r.str("an external name"));
        routine->SetResultTypeDecl(r.str("a result type"));
        routine->SetVisibility(r.enumValue<TatRoutineVisibility>(rvPrivate, "routine visibility"));
        for (int32_t j = 0; j < varCount; ++j) {
            const int argIndex = routine->Variables()->Items(j)->ArgIndex();
            if (argIndex < -1 || argIndex >= argCount)
                Reader::fail(QStringLiteral("invalid argument index %1 in routine %2").arg(argIndex).arg(routine->Name()));
        }
    }
    const int32_t globalCount = r.count(kMinVariable, "global variables");
    for (int32_t j = 0; j < globalCount; ++j)
        readVariable(r, *info.Globals()->Add());
    const QString mainName = r.str("the main routine name");
    info.SetScriptClassName(r.str("the script class name"));
    info.SetFormResource(r.str("the form resource"));
    info.SetBehavior(r.enumValue<TatScriptBehavior>(sbForm, "script kind"));
    if (info.Behavior() != sbNormal && info.ScriptClassName().isEmpty())
        Reader::fail(QStringLiteral("class or form script without a class name"));
    info.SetUnitName(r.str("the unit name"));
    info.SetMainRoutineName(mainName);
}

bool validIndex(int32_t v) { return v >= -1 && v <= kMaxIndex; }

bool isJump(TInstruction op)
{
    switch (op) {
    case inJumpIfFalse: case inJumpIfTrue: case inJump: case inCall: case inTestIfFalse: case inTestIfTrue:
    case inVarTest: case inVarTestInteger: case inVarTestDouble: case inVarTestString: case inVarTestVar:
    case inTryFinally: case inTryExcept:
        return true;
    default:
        return false;
    }
}

// Operand ranges: counts of stack values and global slots lie in the
// stack; frame-relative slots (arguments are below the frame) within one
// stack size of the frame.
enum class Operand { None, Count, Global, Local };

Operand slotKind(TInstruction op)
{
    switch (op) {
    case inPrepare: case inGlobalPrepare: case inDrop: case inArrayOf: case inInitArray: case inSaveStackValue:
    case inLoadStackValue:
        return Operand::Count;
    case inStoreGlobalVar: case inPushGlobalVar: case inPushGlobalVarByRef: case inStoreGlobalIdxVar:
    case inPushGlobalIdxVar: case inCopyGlobalVar:
        return Operand::Global;
    case inPushOutput: case inStoreInput: case inWithObject: case inStoreVar: case inStoreVarRef: case inPushVar:
    case inPushVarByRef: case inStoreIdxVar: case inStoreIdxVarRef: case inPushIdxVar: case inStoreVarInteger:
    case inStoreVarRefInteger: case inStoreVarDouble: case inStoreVarRefDouble: case inStoreVarString:
    case inStoreVarRefString: case inStoreVarConst: case inStoreVarRefConst: case inCopyVar: case inCopyVarRef:
        return Operand::Local;
    default:
        return Operand::None;
    }
}

bool inRange(Operand kind, int32_t v)
{
    constexpr int32_t size = TatVirtualMachine::StackSize;
    switch (kind) {
    case Operand::Count: case Operand::Global: return v >= 0 && v < size;
    case Operand::Local: return v > -size && v < size;
    default: return true;
    }
}

// What the checks read of a record, kept apart from the records while they
// are read: the checks then go over a small table that stays in the cache
// rather than over every record again.
struct RecordCheck {
    TInstruction OpCode;
    uint8_t vByte;
    int32_t vInteger;
    int32_t vInteger1;
    int32_t vInteger2;
};

// Every record's opcode, slots, constants and jump targets.
void validateRecords(const std::vector<RecordCheck>& table)
{
    const int n = int(table.size());
    auto bad = [](int i, const QString& what) {
        Reader::fail(QStringLiteral("instruction record %1: %2").arg(i).arg(what));
    };
    auto slot = [&](int i, Operand kind, int32_t v) {
        if (!inRange(kind, v))
            bad(i, QStringLiteral("stack slot %1 out of range").arg(v));
    };
    for (int i = 0; i < n; ++i) {
        const RecordCheck& r = table[size_t(i)];
        if (r.OpCode >= ::InstructionCount)
            bad(i, QStringLiteral("invalid opcode %1").arg(int(r.OpCode)));
        if (isJump(r.OpCode)) {
            if (r.vInteger < 0 || r.vInteger >= n)
                bad(i, QStringLiteral("jump target %1 outside the code").arg(r.vInteger));
            if (r.OpCode == inCall && table[size_t(r.vInteger)].OpCode != inPrepare)
                bad(i, QStringLiteral("call target %1 is no routine entry").arg(r.vInteger));
        }
        if ((r.OpCode == inTryFinally || r.OpCode == inTryExcept) && (r.vInteger2 < 0 || r.vInteger2 >= n))
            bad(i, QStringLiteral("jump target %1 outside the code").arg(r.vInteger2));
        slot(i, slotKind(r.OpCode), r.vInteger);
        switch (r.OpCode) {
        case inCopyVar: case inCopyVarRef: case inCopyGlobalVar: case inVarTest: case inVarTestInteger:
        case inVarTestString: case inVarTestVar:
            slot(i, Operand::Local, r.vInteger2);
            break;
        case inVarTestDouble:
            slot(i, Operand::Local, r.vInteger1);
            break;
        case inPushConst: case inStoreVarConst: case inStoreVarRefConst:
            if (r.vByte > ccNil)
                bad(i, QStringLiteral("invalid constant code %1").arg(int(r.vByte)));
            break;
        case inPushClass: case inCastClass: case inCallClassProc:
            if (!validIndex(r.vInteger))
                bad(i, QStringLiteral("class index %1 out of range").arg(r.vInteger));
            break;
        default:
            break;
        }
    }
}

[[noreturn]] void rethrowAsInternal(const char* frame)
{
    try {
        throw;
    } catch (const EatInternalError&) {
        throw;
    } catch (const Exception& e) {
        RaiseInternalError(QString::fromLatin1(frame).arg(e.message()));
    } catch (const std::exception& e) {
        RaiseInternalError(QString::fromLatin1(frame).arg(QString::fromLocal8Bit(e.what())));
    }
}

} // namespace

const QByteArray& TatScript::CodeStream() const
{
    // Written once when first asked for: after a full compile, or of bound
    // code (from its records as compiled).
    if ((FCodeStreamPending || FSolvedAddressing) && FCodeStream.isEmpty()) {
        FCodeStreamPending = false;
        const_cast<TatScript*>(this)->WriteCompiledCode(FCodeStream);
    }
    FCodeStreamPending = false;
    return FCodeStream;
}

void TatScript::writeCodeHead(QByteArray& stream, qsizetype recordBytes)
{
    QByteArray info;
    Writer iw{info};
    writeScriptInfo(iw, *FScriptInfo);

    // Emptied but kept: a stream written again reuses its buffer.
    stream.resize(0);
    stream.reserve(kHeaderSize + info.size() + recordBytes);
    Writer w{stream};
    TatClasses* classes = FScripter ? FScripter->Classes() : nullptr;
    const int implicitCount = classes ? classes->ImplicitClassCount() : 0;
    w.chars(QString::fromUtf16(kSignature, 25));
    w.u8(kVersion);
    w.u8(0);
    w.i32(implicitCount);
    w.i32(FUsedUnits->Count());
    w.i32(int32_t(info.size()));
    stream.append(28, '\0');

    // The classes with an implicit reference, the count above of them (the
    // scan ends at the last).
    for (int i = 0, written = 0; classes && written < implicitCount && i < classes->Count(); ++i) {
        const TatClassRef* ref = classes->Items(i)->ImplicitClassRef();
        if (!ref)
            continue;
        ++written;
        const QString& className = classes->Items(i)->Name();
        w.i32(classes->Items(i)->Index());
        w.i32(ref->ElementIndex);
        w.u8(ref->ElementIsMethod ? 1 : 0);
        stream.append(3, '\0');
        w.i32(int32_t(className.size()));
        w.i32(int32_t(ref->ElementName.size()));
        w.i32(ref->ElementClassIndex);
        w.i32(int32_t(ref->ElementClassName.size()));
        w.chars(className);
        w.chars(ref->ElementName);
        w.chars(ref->ElementClassName);
    }
    for (int i = 0; i < FUsedUnits->Count(); ++i) {
        const TatUsedUnit* unit = FUsedUnits->Items(i);
        w.i32(int32_t(unit->UnitName().size()));
        w.u8(unit->IsDefault() ? 1 : 0);
        w.u8(unit->IsScript() ? 1 : 0);
        stream.append(2, '\0');
        w.i32(unit->DeclSourcePos());
        w.chars(unit->UnitName());
    }
    stream.append(info);
}

void TatScript::WriteCompiledCode(QByteArray& stream)
{
    // The copy a compile or load left is the code as written; bound
    // records give the fields binding replaced as compiled (CompiledFields).
    if (FSolvedAddressing && !FCodeStream.isEmpty()) {
        stream = FCodeStream;
        return;
    }
    try {
        // Rows and columns are stored; breakpoints are left as they stand.
        if (!FExpandedDebugInfo)
            ExpandDebugInfo(false);
        // The records' size is known before they are written: the stream
        // takes it at once and the records go straight into it.
        qsizetype recordBytes = 0;
        for (const TSimplifiedCode* p = CompiledFirst(); p; p = CompiledNext(p))
            recordBytes += kRecordFixed + 2 * (p->String().size() + p->String2().size());
        writeCodeHead(stream, recordBytes);
        const qsizetype start = stream.size();
        stream.resize(start + recordBytes);
        char* out = stream.data() + start;
        auto put = [&out](uint64_t v, int n) {
            putLittleEndian(out, v, n);
            out += n;
        };
        auto chars = [&](const QString& s) {
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
            if (!s.isEmpty())
                std::memcpy(out, s.utf16(), size_t(s.size()) * 2);
            out += s.size() * 2;
#else
            for (QChar c : s)
                put(c.unicode(), 2);
#endif
        };
        for (const TSimplifiedCode* p = CompiledFirst(); p; p = CompiledNext(p)) {
            const StreamFields f = CompiledFields(*p);
            put(uint32_t(int32_t(p->String().size())), 4);
            put(uint32_t(int32_t(p->String2().size())), 4);
            put(p->OpCode, 1);
            put(p->vByte, 1);
            put(uint16_t(f.vSmallInt), 2);
            put(uint32_t(p->DebugInfo()), 4);
            put(uint32_t(p->vInteger), 4);
            put(uint32_t(f.vInteger1), 4);
            put(f.data, 8);
            put(f.save2, 8);
            chars(p->String());
            chars(p->String2());
        }
    } catch (...) {
        rethrowAsInternal("Unable to write stream (%1)");
    }
}

void TatScript::ReadCompiledCode(const QByteArray& stream, bool setUpBehavior, qsizetype offset)
{
    if (!VirtualMachine())
        RaiseNoMachineClass();
    refuseWhileRunning(QStringLiteral("Cannot load code from stream while script is running."));
    // The buffer of the copy an earlier load or compile kept is written over
    // by this load's copy rather than freed and taken anew: its pages are
    // there already. (Held here, it outlives the clearing; nobody else
    // holding it, it is not copied when written.)
    QByteArray earlierCopy = FCodeStream;
    Clear();
    if (FScripter)
        ScripterOf(FScripter)->BeforeLoadCode();
    // Where the records lie in the stream, and whether writing them again
    // gives the same bytes.
    qsizetype recordsFrom = 0, recordsTo = 0;
    bool recordsAsRead = true;
    offset = std::clamp<qsizetype>(offset, 0, stream.size());
    try {
        Reader r{reinterpret_cast<const uchar*>(stream.constData()), stream.size(), offset};
        if (r.size - r.pos < 50)
            RaiseInternalError(QStringLiteral("Invalid executable file signature"));
        for (int i = 0; i < 25; ++i)
            if (uint16_t(r.data[r.pos + 2 * i] | (r.data[r.pos + 2 * i + 1] << 8)) != uint16_t(kSignature[i]))
                RaiseInternalError(QStringLiteral("Invalid executable file signature"));
        r.pos += 50;
        r.need(kHeaderSize - 50, "the header");
        const uint8_t version = r.u8();
        if (version != kVersion)
            RaiseInternalError(
                QStringLiteral("%1 not is a valid executable file version, expected %2").arg(version).arg(kVersion));
        r.u8();
        const int32_t classRefCount = r.i32();
        const int32_t unitCount = r.i32();
        const int32_t infoSize = r.i32();
        r.pos += 28;
        const qsizetype rest = r.size - r.pos;
        if (classRefCount < 0 || qsizetype(classRefCount) * kClassRefFixed > rest)
            Reader::fail(QStringLiteral("invalid number of class references: %1").arg(classRefCount));
        if (unitCount < 0 || qsizetype(unitCount) * kUnitFixed > rest)
            Reader::fail(QStringLiteral("invalid number of used units: %1").arg(unitCount));
        if (infoSize < 0 || infoSize > rest)
            Reader::fail(QStringLiteral("invalid size of the script information: %1").arg(infoSize));

        TatClassRefs classRefs(this);
        for (int32_t i = 0; i < classRefCount; ++i) {
            const int32_t classIndex = r.i32();
            const int32_t elementIndex = r.i32();
            const bool elementIsMethod = r.u8() != 0;
            r.raw(3);
            const int32_t classNameLength = r.i32();
            const int32_t elementNameLength = r.i32();
            const int32_t elementClassIndex = r.i32();
            const int32_t elementClassNameLength = r.i32();
            const QString className = r.chars(classNameLength, "a class name");
            const QString elementName = r.chars(elementNameLength, "a member name");
            const QString elementClassName = r.chars(elementClassNameLength, "a class name");
            for (const int32_t index : {classIndex, elementIndex, elementClassIndex})
                if (!validIndex(index))
                    Reader::fail(QStringLiteral("class reference %1: index %2 out of range").arg(i).arg(index));
            classRefs.Add(classIndex, elementIndex, elementClassIndex, elementIsMethod, className, elementName,
                          elementClassName);
        }
        for (int32_t i = 0; i < unitCount; ++i) {
            const int32_t length = r.i32();
            const bool isDefault = r.u8() != 0;
            const bool isScript = r.u8() != 0;
            r.raw(2);
            const int32_t declPos = r.i32();
            TatUsedUnit* unit = FUsedUnits->Add();
            unit->SetUnitName(r.chars(length, "a unit name"));
            unit->SetIsDefault(isDefault);
            unit->SetIsScript(isScript);
            unit->SetDeclSourcePos(declPos);
        }
        if (infoSize > 0) {
            r.need(infoSize, "the script information");
            Reader block{r.data, r.pos + infoSize, r.pos};
            readScriptInfo(block, *FScriptInfo);
            if (block.pos != block.size)
                Reader::fail(QStringLiteral("the script information does not fill its block"));
            r.pos += infoSize;
        }

        // The records, checked as a whole before anything else uses them.
        std::vector<RecordCheck> table;
        // At least one fixed part a record: room for them all at once.
        table.reserve(size_t((r.size - r.pos) / kRecordFixed));
        std::vector<pSimplifiedCode> entries;   // the inPrepare records
        std::unordered_map<std::string_view, QString> strings;
        recordsFrom = r.pos;
        while (r.pos < r.size - 1) {
            r.need(kRecordFixed, "an instruction record");
            const int32_t length1 = r.i32();
            const int32_t length2 = r.i32();
            const uint8_t opcode = r.u8();
            if (opcode >= ::InstructionCount)
                Reader::fail(QStringLiteral("instruction record %1: invalid opcode %2").arg(table.size()).arg(opcode));
            TSimplifiedCode* code = EmitInstruction(TInstruction(opcode));
            code->vByte = r.u8();
            code->vSmallInt = r.i16();
            code->SetDebugInfo(r.i32());
            code->vInteger = r.i32();
            code->vInteger1 = r.i32();
            code->valueInt64 = int64_t(r.i64());
            code->vSave2 = intptr_t(r.i64());
            if (opcode == inCallProc || opcode == inCallClassProc) {
                // Written back as 0: the records' bytes then differ from
                // the stream's.
                if (code->vSave1 != 0)
                    recordsAsRead = false;
                code->vSave1 = 0;
            }
            code->SetString(r.sharedChars(length1, "a record string", strings));
            code->SetString2(r.sharedChars(length2, "a record string", strings));
            table.push_back(RecordCheck{code->OpCode, code->vByte, code->vInteger, code->vInteger1, code->vInteger2});
            if (code->OpCode == inPrepare)
                entries.push_back(code);
        }
        recordsTo = r.pos;
        validateRecords(table);
        // Routines link to the records by name; each linked entry must be
        // an inPrepare record named like the routine.
        FScriptInfo->RebuildRoutines(entries, int(table.size()));

        if (setUpBehavior) {
            if (FScriptInfo->Behavior() == sbClass)
                DefineScriptClass();
            else if (FScriptInfo->Behavior() == sbForm)
                DefineScriptForm();
            publishClassMembers();
        }
        for (int i = 0; i < classRefs.Count(); ++i)
            classRefs.CheckLoaded(classRefs.Items(i));
        if (FScripter)
            for (int i = 0; i < FUsedUnits->Count(); ++i)
                FScripter->LoadLibrary(FUsedUnits->Items(i)->UnitName(), FUsedUnits->Items(i)->IsDefault(), false);

        FSolvedAddressing = false;
        FCompiled = true;
        FSilentCompiled = true;
        FExpandedDebugInfo = true;
        FScriptInfo->SetCodeSize(InstructionCount());
        // External routines become methods of the scripter's "_DLL_"
        // library again; the stream lists their used units already. The
        // private copy that a script object or form runs keeps the binding
        // its defining script made.
        if (setUpBehavior && FScripter) {
            TatRoutinesInfo* routines = FScriptInfo->Routines();
            for (int i = 0; i < routines->Count(); ++i)
                if (!routines->Items(i)->ExternalDll().isEmpty())
                    routines->Items(i)->PrepareExternalClass(false);
        }
    } catch (...) {
        FCompiled = false;
        FSilentCompiled = false;
        rethrowAsInternal("Unable to read stream (%1)");
    }
    // The copy a write would give: its head written again (the scripter's
    // classes and the script information may read differently now), the
    // records as they were read (a record is written from its bytes alone).
    if (recordsAsRead) {
        QByteArray head;
        try {
            writeCodeHead(head, 0);
        } catch (...) {
            rethrowAsInternal("Unable to write stream (%1)");
        }
        const qsizetype size = head.size() + (recordsTo - recordsFrom);
        // The copy is the stream read, byte for byte (the run script of
        // each form and object made reads its class's code): it shares the
        // stream's buffer rather than holding bytes of its own.
        if (offset == 0 && recordsFrom == head.size() && recordsTo == stream.size()
            && std::memcmp(head.constData(), stream.constData(), size_t(head.size())) == 0) {
            FCodeStream = stream;
        } else {
            FCodeStream.swap(earlierCopy);
            FCodeStream.resize(0);
            if (FCodeStream.capacity() < size || FCodeStream.capacity() / 2 > size) {
                FCodeStream = QByteArray();
                FCodeStream.reserve(size);
            }
            FCodeStream.append(head);
            FCodeStream.append(stream.constData() + recordsFrom, recordsTo - recordsFrom);
        }
    } else {
        FCodeStream.clear();
        WriteCompiledCode(FCodeStream);
    }
    VirtualMachine()->FFastSolving = false;
}

namespace {
// Empties the device the code is saved into: a file is truncated, a buffer
// cleared. A sequential device (a socket, a pipe) cannot be emptied: the
// code goes where it stands.
void emptyDevice(QIODevice& stream)
{
    bool emptied = true;
    if (auto* file = qobject_cast<QFileDevice*>(&stream))
        emptied = file->resize(0) && file->seek(0);
    else if (auto* buffer = qobject_cast<QBuffer*>(&stream)) {
        buffer->buffer().clear();
        emptied = buffer->seek(0);
    }
    if (!emptied)
        RaiseInternalError(QStringLiteral("Unable to write stream (%1)").arg(stream.errorString()));
}
}

void TatScript::SaveCodeToStream(QIODevice& stream)
{
    // A script never compiled is compiled first: its empty code would load
    // as a program that does nothing.
    if (!FCompiled)
        Compile();
    QByteArray bytes;
    WriteCompiledCode(bytes);
    emptyDevice(stream);
    if (stream.write(bytes) != bytes.size())
        RaiseInternalError(QStringLiteral("Unable to write stream (%1)").arg(stream.errorString()));
}

void TatScript::LoadCodeFromStream(QIODevice& stream)
{
    ReadCompiledCode(stream.readAll(), true);
}

void TatScript::SaveCodeToFile(const QString& fileName)
{
    // Any failure, of the compile that comes first or of the file, is the
    // one error; a handler that declined a compile error has reported it.
    try {
        if (!FCompiled)
            Compile();
        QByteArray bytes;
        WriteCompiledCode(bytes);
        files::WriteAtomicallyOrRaise(fileName, bytes);
    } catch (const EAbort&) {
        throw;
    } catch (const Exception&) {
        RaiseInternalError(QStringLiteral("Unable to save file %1").arg(fileName));
    }
}

void TatScript::LoadCodeFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EOSError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    ReadCompiledCode(file.readAll(), true);
}
