// The text-file routines of the library "General". Every routine but
// AssignFile takes the file object from argument 0, checked to be a live
// TFileClass object; a variable that holds no file object gives Delphi's
// "file not assigned" I/O error.
#include "libraries/general_routines.h"
#include "libraries/textfile.h"

#include "engine/vm/machine.h"
#include "engine/host/rtti_dispatch.h"
#include "engine/values.h"

#include <memory>

namespace general {

namespace {

TTextFileRec& fileArg(M& m)
{
    TFileClass* file = m.GetInputArgAsObjectOf<TFileClass>(0);
    if (!file)
        InOutCheck(io_error::FileNotAssigned);
    return file->TextFile();
}

// The text of the value in the file's code page; a value without a text
// form raises before anything is written.
QByteArray textOf(M& m)
{
    return m.GetInputArgAsVariant(1).toString().toUtf8();
}

} // namespace

void AssignFile(void*, M& m)
{
    auto file = std::make_unique<TFileClass>(m.GetInputArgAsString(1));
    m.SetInputArg(0, ObjectToVariant(file.get()));
    // The script owns the object from now on (it may free it).
    ScriptObjects::Adopt(file.release());
}

void Reset(void*, M& m) { InOutCheck(fileArg(m).Reset()); }
void Rewrite(void*, M& m) { InOutCheck(fileArg(m).Rewrite()); }
void Append(void*, M& m) { InOutCheck(fileArg(m).Append()); }
void CloseFile(void*, M& m) { InOutCheck(fileArg(m).Close()); }

void Write(void*, M& m)
{
    TTextFileRec& file = fileArg(m);
    InOutCheck(file.Write(textOf(m)));
}

void WriteLn(void*, M& m)
{
    TTextFileRec& file = fileArg(m);
    QByteArray bytes = textOf(m);
    bytes.append("\r\n", 2);
    InOutCheck(file.Write(bytes));
}

void ReadLn(void*, M& m)
{
    QByteArray line;
    InOutCheck(fileArg(m).ReadLn(line));
    m.ReturnOutputArg(Variant(QString::fromUtf8(line)));
}

void Eof(void*, M& m)
{
    bool atEnd;
    InOutCheck(fileArg(m).Eof(atEnd));
    m.ReturnOutputArg(Variant(atEnd));
}

void FilePos(void*, M& m)
{
    int32_t blocks;
    InOutCheck(fileArg(m).FilePos(blocks));
    m.ReturnOutputArg(Variant(blocks));
}

void FileSize(void*, M& m)
{
    int32_t blocks;
    InOutCheck(fileArg(m).FileSize(blocks));
    m.ReturnOutputArg(Variant(blocks));
}

} // namespace general
