// Compiled-code streams: a round trip runs without compiling again, the
// header's bytes, the reader's errors, and damaged streams (every
// truncation, thousands of bit flips) that must fail cleanly.
#include "host_classes.h"
#include "pascal_fixture.h"
#include "engine/host/objects.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <climits>
#include <functional>
#include <random>

namespace {

const QString kProgram = QStringLiteral(
    "var Total, Names;\n"
    "function Square(x); begin Result := x * x; end;\n"
    "procedure AddUp(var acc; n); var i; begin for i := 1 to n do acc := acc + Square(i); end;\n"
    "begin\n"
    "  Total := 0;\n"
    "  AddUp(Total, 4);\n"
    "  WriteLn(Total);\n"
    "  Names := 'a' + 'b';\n"
    "  try\n"
    "    Total := Total div 0;\n"
    "  except\n"
    "    WriteLn('caught');\n"
    "  end;\n"
    "  if Total > 10 then WriteLn(Names + 'c') else WriteLn('no');\n"
    "  WriteLn(1.5 * 2);\n"
    "end\n");

QByteArray compiledBytes(PascalHost& host, const QString& text)
{
    host.compile(text);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    host.scripter.SaveCodeToStream(buffer);
    return buffer.data();
}

void loadBytes(TatCustomScripter& scripter, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    scripter.LoadCodeFromStream(buffer);
}

QString loadError(TatCustomScripter& scripter, const QByteArray& bytes)
{
    return errorText([&] { loadBytes(scripter, bytes); });
}

uint32_t le32(const QByteArray& b, int at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(uchar(b[at + i])) << (8 * i);
    return v;
}

void setLe32(QByteArray& b, int at, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((uint32_t(value) >> (8 * i)) & 0xFF);
}

// Where a routine's argument count stands in the script information of a
// stream without class references and used units (the block starts right
// after the header), and the routine's number of variables; offset -1 when
// the routine is not there.
struct ArgCountAt {
    int offset = -1;
    int variables = 0;
};

ArgCountAt argCountOffset(const QByteArray& b, const QString& routine)
{
    int at = 92;
    auto str = [&] {
        const int n = int(le32(b, at));
        const QString s = QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + at + 4), n);
        at += 4 + 2 * n;
        return s;
    };
    const int routines = int(le32(b, at));
    at += 4;
    for (int r = 0; r < routines; ++r) {
        const QString name = str();
        const int variables = int(le32(b, at));
        at += 4;
        for (int v = 0; v < variables; ++v) {
            str();       // name
            at += 10;    // declaration position, argument index, modifier, global
            str();       // class name
            str();       // type name
            at += 5;     // system type, visibility
        }
        at += 1;  // is a function
        if (name == routine)
            return {at, variables};
        at += 4 + 4 + 4 + 1;  // argument count, by-reference mask, result index, calling convention
        str();
        str();
        str();
        at += 1;
    }
    return {};
}

// Offset of the first instruction record: after the header, the class
// references, the used units and the script information.
int recordsStart(const QByteArray& b)
{
    int at = 92;
    for (uint32_t i = 0; i < le32(b, 52); ++i)
        at += 28 + 2 * int(le32(b, at + 12) + le32(b, at + 16) + le32(b, at + 24));
    for (uint32_t i = 0; i < le32(b, 56); ++i)
        at += 12 + 2 * int(le32(b, at));
    return at + int(le32(b, 60));
}

// Offset of the first instruction record of an opcode (-1 when none).
int recordOffset(const QByteArray& b, TInstruction opcode)
{
    for (int at = recordsStart(b); at + 40 <= b.size(); at += 40 + 2 * int(le32(b, at) + le32(b, at + 4)))
        if (uchar(b[at + 8]) == opcode)
            return at;
    return -1;
}

} // namespace

TEST(CompiledCode, StreamLoadedIntoAFreshScripterRunsWithoutCompiling)
{
    PascalHost first;
    first.capRecords();
    const QString expected = first.run(kProgram);
    ASSERT_EQ(expected, QStringLiteral("30\ncaught\nabc\n3\n"));
    const QByteArray bytes = compiledBytes(first, kProgram);

    PascalHost second;
    loadBytes(second.scripter, bytes);
    second.capRecords();
    EXPECT_TRUE(second.scripter.Compiled());
    EXPECT_TRUE(second.scripter.SourceCode().isEmpty());   // nothing to compile from
    EXPECT_EQ(listing(second.script()), listing(first.script()));
    second.scripter.Execute();
    EXPECT_EQ(second.output, expected);
    // Routines are found by name, with their arguments.
    EXPECT_EQ(second.scripter.ExecuteSubroutine(QStringLiteral("Square"), Variant(int32_t(7))).toInt32(), 49);
    // The positions stay those of the source.
    int row = 0, col = 0;
    second.script()->GetInstructionRowCol(second.script()->LastInstruction(), row, col);
    int row1 = 0, col1 = 0;
    first.script()->GetInstructionRowCol(first.script()->LastInstruction(), row1, col1);
    EXPECT_EQ(row, row1);
    EXPECT_EQ(col, col1);
}

// Host members are bound by name after a load: a scripter with other
// members before WriteLn runs the code as well.
struct ReorderedHost {
    TatScripter scripter;
    QString output;
    ReorderedHost()
    {
        for (const char* name : {"First", "Second", "Third"})
            scripter.DefineMethod(QString::fromLatin1(name), 0, tkNone, nullptr,
                                  MachineMethod<&ReorderedHost::writeLn>(this));
        scripter.DefineMethod(QStringLiteral("WriteLn"), 1, tkNone, nullptr, MachineMethod<&ReorderedHost::writeLn>(this));
    }
    void writeLn(TatVirtualMachine& m) { output += VariantToString(m.GetInputArg(0)) + u'\n'; }
};

TEST(CompiledCode, HostMembersAreBoundByNameAfterALoad)
{
    PascalHost first;
    const QByteArray bytes = compiledBytes(first, kProgram);
    ReorderedHost second;
    loadBytes(second.scripter, bytes);
    capRecords(second.scripter.CurrentScript()->VirtualMachine());
    second.scripter.Execute();
    EXPECT_EQ(second.output, QStringLiteral("30\ncaught\nabc\n3\n"));
    // A host method the loading scripter does not have stops the binding.
    PascalHost without;
    const QByteArray calls = compiledBytes(first, QStringLiteral("begin WriteLn(1); end."));
    TatClass* internal = without.scripter.InternalInstance()->atClass();
    internal->MethodByName(QStringLiteral("WriteLn"))->SetName(QStringLiteral("Other"));
    loadBytes(without.scripter, calls);
    const QString error = errorText([&] { without.scripter.Execute(); });
    EXPECT_TRUE(error.contains(QStringLiteral("Error in loaded compiled code: Method \"")))
        << qPrintable(error);
    EXPECT_TRUE(error.contains(QStringLiteral(".WriteLn\" not registered"))) << qPrintable(error);
}

TEST(CompiledCode, SavedAfterARunAndThroughFilesGivesTheSameCode)
{
    PascalHost first;
    const QByteArray beforeRun = compiledBytes(first, kProgram);
    first.capRecords();
    first.scripter.Execute();   // binding rewrites member references in place
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    first.scripter.SaveCodeToStream(buffer);
    EXPECT_EQ(buffer.data(), beforeRun);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("program.bin"));
    first.scripter.SaveCodeToFile(path);
    PascalHost second;
    second.scripter.LoadCodeFromFile(path);
    second.capRecords();
    second.scripter.Execute();
    EXPECT_EQ(second.output, QStringLiteral("30\ncaught\nabc\n3\n"));
}

// Saving the code of a script never compiled compiles it first; the
// device is emptied before the code goes in; a failed file save is one
// internal error and leaves the file as it was.
TEST(CompiledCode, SavingCompilesFirstReplacesTheDeviceContentAndReportsAFailedFile)
{
    auto runsTheProgram = [](const QByteArray& bytes) {
        PascalHost loaded;
        loadBytes(loaded.scripter, bytes);
        loaded.capRecords();
        loaded.scripter.Execute();
        return loaded.output == QStringLiteral("30\ncaught\nabc\n3\n");
    };
    PascalHost host;
    host.setSource(kProgram);
    QBuffer buffer;
    buffer.setData(QByteArray(100000, 'x'));
    buffer.open(QIODevice::ReadWrite);
    buffer.seek(50);
    host.scripter.SaveCodeToStream(buffer);
    EXPECT_TRUE(host.scripter.Compiled());
    EXPECT_TRUE(runsTheProgram(buffer.data()));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("program.bin"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write(QByteArray(100000, 'x'));
        host.scripter.SaveCodeToStream(file);
    }
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), buffer.data());
    saved.close();

    PascalHost fresh;
    fresh.setSource(kProgram);
    const QString again = dir.filePath(QStringLiteral("again.bin"));
    fresh.scripter.SaveCodeToFile(again);
    QFile written(again);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(runsTheProgram(written.readAll()));

    const QString missingFolder = dir.filePath(QStringLiteral("missing/program.bin"));
    EXPECT_EQ(errorText([&] { host.scripter.SaveCodeToFile(missingFolder); }),
              QStringLiteral("INTERNAL ERROR\r\nUnable to save file ") + missingFolder);
    PascalHost broken;
    broken.setSource(QStringLiteral("begin WriteLn(; end."));
    EXPECT_EQ(errorText([&] { broken.scripter.SaveCodeToFile(again); }),
              QStringLiteral("INTERNAL ERROR\r\nUnable to save file ") + again);
    ASSERT_TRUE(written.seek(0));
    EXPECT_TRUE(runsTheProgram(written.readAll()));
}

// The code a load keeps for saving after binding: the stream's records as
// read, wherever they lie in the bytes handed over.
TEST(CompiledCode, ALoadedStreamIsSavedAfterARunAsItWasWritten)
{
    PascalHost first;
    const QByteArray bytes = compiledBytes(first, kProgram);
    struct Case {
        const char* name;
        QByteArray before;   // skipped by the offset
        QByteArray after;    // a last byte the reader leaves
    };
    const Case cases[] = {{"the whole stream", {}, {}},
                          {"at an offset", QByteArray("junk"), {}},
                          {"with a last byte", {}, QByteArray(1, '\x7f')},
                          {"at an offset with a last byte", QByteArray("xy"), QByteArray(1, '\0')}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PascalHost second;
        second.script()->ReadCompiledCode(c.before + bytes + c.after, true, c.before.size());
        second.capRecords();
        second.scripter.Execute();   // binds: saving then writes the kept copy
        EXPECT_EQ(second.output, QStringLiteral("30\ncaught\nabc\n3\n"));
        QByteArray saved;
        second.script()->WriteCompiledCode(saved);
        EXPECT_EQ(saved, bytes);
        EXPECT_EQ(second.script()->CodeStream(), bytes);
    }
    // A load into a script that has code: a copy of the earlier code taken
    // by a caller stays as it was.
    PascalHost other;
    const QByteArray otherBytes = compiledBytes(other, QStringLiteral("begin WriteLn(2); end\n"));
    PascalHost again;
    loadBytes(again.scripter, bytes);
    const QByteArray held = again.script()->CodeStream();
    loadBytes(again.scripter, otherBytes);
    EXPECT_EQ(held, bytes);
    EXPECT_EQ(again.script()->CodeStream(), otherBytes);
    loadBytes(again.scripter, bytes);
    EXPECT_EQ(again.script()->CodeStream(), bytes);
    again.capRecords();
    again.scripter.Execute();
    EXPECT_EQ(again.output, QStringLiteral("30\ncaught\nabc\n3\n"));
}

TEST(CompiledCode, HeaderBytes)
{
    PascalHost host;
    const QByteArray bytes = compiledBytes(host, QStringLiteral("WriteLn(1);"));
    ASSERT_GE(bytes.size(), 92);
    const QByteArray signature = QByteArray::fromHex(
        "6400750056006900760065007200" "6f002000450078006500630075007400610062006c0065002000460069006c0065001a00");
    EXPECT_EQ(bytes.left(50), signature);
    EXPECT_EQ(uchar(bytes[50]), 4);
    EXPECT_EQ(le32(bytes, 52), 0u);   // implicit classes
    EXPECT_EQ(le32(bytes, 56), 0u);   // used units
    EXPECT_EQ(le32(bytes, 60), 139u); // script information block
    EXPECT_EQ(bytes.mid(64, 28), QByteArray(28, '\0'));
    // The first record follows the block: its fixed part, then its strings.
    const int record = 92 + 139;
    EXPECT_EQ(uchar(bytes[record + 8]), uchar(host.script()->FirstInstruction()->OpCode));
}

TEST(CompiledCode, ReaderErrors)
{
    PascalHost host;
    const QByteArray good = compiledBytes(host, kProgram);
    QByteArray version = good;
    version[50] = 3;
    QByteArray signature = good;
    signature[2] = 'U';
    QByteArray badOpcode = good;
    badOpcode[92 + int(le32(good, 60)) + 8] = char(83);
    // AddUp declares two arguments (acc, n); i and the loop's stop are its
    // other variables.
    const ArgCountAt addUp = argCountOffset(good, QStringLiteral("AddUp"));
    ASSERT_GT(addUp.offset, 0);
    ASSERT_EQ(le32(good, addUp.offset), 2u);
    ASSERT_EQ(addUp.variables, 4);
    QByteArray moreArgumentsThanVariables = good;
    setLe32(moreArgumentsThanVariables, addUp.offset, addUp.variables + 1);
    QByteArray allVariablesArguments = good;  // the most a routine may declare
    setLe32(allVariablesArguments, addUp.offset, addUp.variables);
    const struct {
        QByteArray bytes;
        QString message;
    } cases[] = {
        {version, QStringLiteral("INTERNAL ERROR\r\n3 not is a valid executable file version, expected 4")},
        {signature, QStringLiteral("INTERNAL ERROR\r\nInvalid executable file signature")},
        {QByteArray(), QStringLiteral("INTERNAL ERROR\r\nInvalid executable file signature")},
        {badOpcode, QStringLiteral("INTERNAL ERROR\r\nUnable to read stream (instruction record 0: invalid opcode 83)")},
        {moreArgumentsThanVariables,
         QStringLiteral("INTERNAL ERROR\r\nUnable to read stream (invalid argument count 5 of routine AddUp)")},
    };
    for (const auto& c : cases) {
        PascalHost target;
        EXPECT_EQ(loadError(target.scripter, c.bytes), c.message);
        EXPECT_FALSE(target.scripter.Compiled());
    }
    // A single trailing byte is not a record.
    PascalHost target;
    loadBytes(target.scripter, good + QByteArray(1, 'x'));
    EXPECT_EQ(listing(target.script()), listing(host.script()));
    // As many arguments as variables is allowed.
    PascalHost allArguments;
    loadBytes(allArguments.scripter, allVariablesArguments);
    EXPECT_TRUE(allArguments.scripter.Compiled());
}

TEST(CompiledCode, JumpAndSlotOperandsAreCheckedBeforeAnythingRuns)
{
    PascalHost host;
    const QByteArray good = compiledBytes(host, kProgram);
    // Patch an operand of the first record of an opcode: vInteger at 16,
    // the low half of the 64-bit operand (a try block's second target) at 24.
    auto patched = [&](TInstruction opcode, int32_t value, int field) {
        QByteArray bytes = good;
        const int at = recordOffset(bytes, opcode);
        if (at < 0)
            ADD_FAILURE() << "no record " << InstructionName(opcode);
        else
            setLe32(bytes, at + field, value);
        return bytes;
    };
    // Targets run from 0 to the last record.
    const int32_t records = int32_t(listing(host.script()).size());
    const QString past = QStringLiteral("jump target %1 outside the code").arg(records);
    const struct {
        TInstruction opcode;
        int32_t value;
        QString text;
        int field = 16;
    } cases[] = {
        {inJump, 100000, "jump target 100000 outside the code"},
        {inJump, records, past},
        {inJump, -1, "jump target -1 outside the code"},
        {inJumpIfFalse, records, past},
        {inTryExcept, -1, "jump target -1 outside the code"},
        {inTryExcept, records, past, 24},
        {inTryExcept, -1, "jump target -1 outside the code", 24},
        {inCall, 0, "call target 0 is no routine entry"},
        {inPushVar, -3000, "stack slot -3000 out of range"},
        {inGlobalPrepare, -1, "stack slot -1 out of range"},
        {inStoreGlobalVar, 3000, "stack slot 3000 out of range"},
    };
    for (const auto& c : cases) {
        PascalHost target;
        const QString text = loadError(target.scripter, patched(c.opcode, c.value, c.field));
        EXPECT_TRUE(text.contains(c.text)) << text.toStdString();
        EXPECT_FALSE(target.scripter.Compiled());
    }
}

// A host whose class TTestShape has an object property O of class
// TTestRect: reading O's class registers TTestRect implicitly, so the code
// carries a class reference record for it.
struct ClassHost : PascalHost {
    ClassHost()
    {
        TatClass* shape = scripter.DefineClass(TTestShape::StaticClass());
        TatProperty* o = shape->DefineProp(QStringLiteral("O"), tkClass, TMachineProc{}, TMachineProc{},
                                           TTestRect::StaticClass());
        TatClass* loaded = nullptr;
        o->UpdateObjectInfo(loaded);
    }
};

// Class indexes are hints for finding a class by name: any index a stream
// carries is checked on load (-1 to 32767, what a member reference holds
// in 15 bits); -1, one past the registry and 32767 still bind by name and
// run.
TEST(CompiledCode, ClassIndexesAreCheckedOnLoad)
{
    const QString program = QStringLiteral("var c;\nbegin\n  c := TTestShape;\n  WriteLn('ran');\nend\n");
    ClassHost first;
    const QByteArray good = compiledBytes(first, program);
    ASSERT_EQ(le32(good, 52), 1u);   // one class reference
    const int pushClass = recordOffset(good, inPushClass);
    ASSERT_GT(pushClass, 0);
    const int count = first.scripter.Classes()->Count();
    const struct {
        const char* field;
        int offset;   // of the Int32 patched
        const char* rejection;
    } fields[] = {
        {"PushClass record", pushClass + 16, "class index %1 out of range"},
        {"class reference's class", 92, "class reference 0: index %1 out of range"},
        {"class reference's member", 92 + 4, "class reference 0: index %1 out of range"},
        {"class reference's member class", 92 + 20, "class reference 0: index %1 out of range"},
    };
    for (const auto& f : fields) {
        for (const int32_t value : {INT32_MAX, INT32_MIN, int32_t(count), int32_t(-1), int32_t(32767), int32_t(32768),
                                    int32_t(-2)}) {
            QByteArray bytes = good;
            setLe32(bytes, f.offset, value);
            ClassHost target;
            const QString error = loadError(target.scripter, bytes);
            if (value < -1 || value > 32767) {
                EXPECT_TRUE(error.contains(QString::fromLatin1(f.rejection).arg(value))) << f.field << ' ' << value
                                                                                         << ": " << error.toStdString();
                EXPECT_FALSE(target.scripter.Compiled());
                continue;
            }
            EXPECT_EQ(error, QString()) << f.field << ' ' << value;
            EXPECT_EQ(errorText([&] { target.scripter.Execute(); }), QString()) << f.field << ' ' << value;
            EXPECT_EQ(target.output, QStringLiteral("ran\n")) << f.field << ' ' << value;
        }
    }
}

// The records before the main entry (the global part) call the exec hook
// like every other record loop: a jump to itself there is stopped by the
// hook, and the script runs again once its code is sound.
TEST(CompiledCode, ALoopInTheGlobalPartIsStoppedByTheExecHook)
{
    PascalHost host;
    const QByteArray good = compiledBytes(host, kProgram);
    // The global part: its prepare record, then the jump to the main entry.
    const int jump = recordsStart(good) + 40 + 2 * int(le32(good, recordsStart(good)) + le32(good, recordsStart(good) + 4));
    ASSERT_EQ(uchar(good[jump + 8]), uchar(inJump));
    QByteArray looping = good;
    setLe32(looping, jump + 16, 1);   // to itself
    const struct {
        const char* name;
        std::function<void(PascalHost&, TatVirtualMachine*, int)> hook;
    } stops[] = {
        {"record cap", [](PascalHost&, TatVirtualMachine* m, int steps) { if (steps > 1000) m->Halt(); }},
        {"Halt", [](PascalHost& h, TatVirtualMachine*, int) { h.scripter.Halt(); }},
    };
    for (const auto& stop : stops) {
        PascalHost target;
        int steps = 0;
        target.scripter.SetCallExecHookEvent(true);
        target.scripter.SetOnExecHook([&](TatVirtualMachine* m) { stop.hook(target, m, ++steps); });
        loadBytes(target.scripter, looping);
        EXPECT_EQ(errorText([&] { target.scripter.Execute(); }), QString()) << stop.name;
        EXPECT_GE(steps, 1) << stop.name;
        EXPECT_EQ(target.output, QString()) << stop.name;
        // Halted twice over: the global part is started again each time.
        steps = 0;
        EXPECT_EQ(errorText([&] { target.scripter.Execute(); }), QString()) << stop.name;
        EXPECT_GE(steps, 1) << stop.name;
        target.scripter.SetCallExecHookEvent(false);
        loadBytes(target.scripter, good);
        EXPECT_EQ(errorText([&] { target.scripter.Execute(); }), QString()) << stop.name;
        EXPECT_EQ(target.output, QStringLiteral("30\ncaught\nabc\n3\n")) << stop.name;
    }
}

TEST(CompiledCode, DamagedStreamsFailCleanly)
{
    PascalHost host;
    const QByteArray good = compiledBytes(host, kProgram);
    PascalHost target;
    int loaded = 0;
    // Code that loads also runs, for a bounded number of records.
    int steps = 0;
    target.scripter.SetCallExecHookEvent(true);
    target.scripter.SetOnExecHook([&](TatVirtualMachine* m) {
        if (++steps > 2000)
            m->Halt();
    });
    auto tryLoad = [&](const QByteArray& bytes) {
        try {
            loadBytes(target.scripter, bytes);
            target.scripter.SolveAbsoluteAddressing();
            ++loaded;
            steps = 0;
            target.scripter.Execute();
        } catch (const Exception&) {
        }
    };
    // The bound holds for loaded code (a loop that never ends by itself).
    PascalHost looping;
    tryLoad(compiledBytes(looping, QStringLiteral("while True do WriteLn(1);")));
    EXPECT_GT(steps, 2000);
    for (int n = 0; n < good.size(); ++n)
        tryLoad(good.left(n));
    std::mt19937 random(20261212);
    for (int i = 0; i < 3000; ++i) {
        QByteArray bytes = good;
        const int flips = 1 + int(random() % 3);
        for (int f = 0; f < flips; ++f) {
            const int at = int(random() % uint32_t(bytes.size()));
            bytes[at] = char(uchar(bytes[at]) ^ uchar(1u << (random() % 8)));
        }
        tryLoad(bytes);
    }
    EXPECT_GT(loaded, 0);
    // The scripter is still usable.
    loadBytes(target.scripter, good);
    target.output.clear();
    target.scripter.Execute();
    EXPECT_EQ(target.output, QStringLiteral("30\ncaught\nabc\n3\n"));
}


// Binding changes record fields the stream holds (fused runs keep their
// operands in their head record, host calls their bound procedure): code
// written after binding, with breakpoints planted and after a run, is the
// code as compiled, byte for byte.
TEST(CompiledCode, BoundCodeIsWrittenAsCompiled)
{
    const QString text = QStringLiteral(
        "var a: array[6]; i, k, t, g, d, s, v, n, w;\n"
        "function Sq(x): Integer; begin Result := x * x; end;\n"
        "begin\n"
        "  g := 2; d := 1.5; t := 0; k := 3; w := 4;\n"
        "  for i := 0 to 6 do a[i] := i * k;\n"
        "  for i := 1 to 5 do a[i] := a[i - 1] + a[2];\n"
        "  for i := 1 to 100 do t := t + i mod 7;\n"
        "  for i := 1 to 3 do begin g := g + 2.5; d := d * 1.25; end;\n"
        "  n := (g + t) * (d - k);\n"
        "  n := (g + t) * k + n;\n"
        "  n := n + (g - 7) + (7 - g) * (2.5 / d) - a[1];\n"
        "  if g > 3 then n := n + 1;\n"
        "  while k < 10 do k := k + 1;\n"
        "  case k of\n"
        "    1: n := 1;\n"
        "    10: n := n + 2;\n"
        "  else n := 3;\n"
        "  end;\n"
        "  s := 'abc' + 'd';\n"
        "  if s = 'abcd' then n := n + 1;\n"
        "  if s <> 'x' then w := w + Sq(k);\n"
        "  Shape.X := Shape.X + 1;\n"
        "  Shape.Move(2);\n"
        "  s := s + TTestShape.Names;\n"
        "  v := Shape;\n"
        "  v.Move(1);\n"
        "  WriteLn(n); WriteLn(s); WriteLn(k); WriteLn(t); WriteLn(w); WriteLn(v.X);\n"
        "end\n");
    PascalHost h;
    ShapeHost host;
    struct Names {
        void get(TatVirtualMachine& m) { m.ReturnOutputArg(Variant(QStringLiteral("!"))); }
    } names;
    TTestShape shape;
    TatClass* shapeClass = h.scripter.DefineClass(TTestShape::StaticClass());
    shapeClass->DefineProp(QStringLiteral("X"), tkInteger, MachineMethod<&ShapeHost::GetX>(&host),
                           MachineMethod<&ShapeHost::SetX>(&host));
    shapeClass->DefineMethod(QStringLiteral("Move"), 2, tkInteger, nullptr, MachineMethod<&ShapeHost::Move>(&host),
                             false, 1);
    shapeClass->DefineMethod(QStringLiteral("Names"), 0, tkUString, nullptr, MachineMethod<&Names::get>(&names), true);
    h.scripter.AddObject(QStringLiteral("Shape"), &shape);

    h.compile(text);
    QByteArray compiled;
    h.script()->WriteCompiledCode(compiled);
    ASSERT_FALSE(compiled.isEmpty());
    auto written = [&] {
        QByteArray bytes;
        h.script()->WriteCompiledCode(bytes);
        return bytes;
    };
    h.script()->SolveAbsoluteAddressing();
    ASSERT_TRUE(h.script()->SolvedAddressing());
    EXPECT_EQ(written(), compiled);

    // Breakpoints on a fused head, a host call and the loops.
    for (const int line : {5, 6, 7, 9, 12, 22, 23, 26})
        ASSERT_NE(h.scripter.DebugToggleBreakLine(line), nullptr) << line;
    EXPECT_EQ(written(), compiled);
    for (const int line : {5, 6, 7, 9, 12, 22, 23, 26})
        h.scripter.DebugToggleBreakLine(line);

    h.capRecords();
    h.scripter.Execute();
    EXPECT_EQ(h.output, QStringLiteral("896.315885416667\nabcd!\n10\n297\n104\n4\n"));
    EXPECT_EQ(written(), compiled);
    EXPECT_EQ(h.script()->CodeStream(), compiled);

    // The stream loads into a fresh scripter and runs the same.
    PascalHost second;
    TatClass* again = second.scripter.DefineClass(TTestShape::StaticClass());
    again->DefineProp(QStringLiteral("X"), tkInteger, MachineMethod<&ShapeHost::GetX>(&host),
                      MachineMethod<&ShapeHost::SetX>(&host));
    again->DefineMethod(QStringLiteral("Move"), 2, tkInteger, nullptr, MachineMethod<&ShapeHost::Move>(&host), false, 1);
    again->DefineMethod(QStringLiteral("Names"), 0, tkUString, nullptr, MachineMethod<&Names::get>(&names), true);
    TTestShape other;
    second.scripter.AddObject(QStringLiteral("Shape"), &other);
    loadBytes(second.scripter, compiled);
    second.capRecords();
    second.scripter.Execute();
    EXPECT_EQ(second.output, h.output);
}
