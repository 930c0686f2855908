#pragma once
// Delphi's buffered text files for the script routines AssignFile, Reset,
// Rewrite, Append, Write, WriteLn, ReadLn, EOF, FilePos, FileSize and
// CloseFile, with Delphi's I/O error numbers and texts.
//
// The file record works as Delphi's text-file record does: a 128-byte
// buffer between the script and the operating system, lines ended by
// carriage return and line feed, text in the system's code page (UTF-8
// here). Operations return an I/O result (0: success) as Delphi's InOutRes
// does; InOutCheck turns a result into the EInOutError scripts see. The
// operating system is reached through POSIX calls because Delphi's error
// numbers derive from the system's error codes.
#include "platform/rtti/object.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

// Delphi's I/O error numbers used here.
namespace io_error {
constexpr int FileNotFound = 2;
constexpr int InvalidFilename = 3;
constexpr int TooManyOpenFiles = 4;
constexpr int AccessDenied = 5;
constexpr int ReadBeyondEnd = 100;
constexpr int DiskFull = 101;
constexpr int FileNotAssigned = 102;
constexpr int FileNotOpen = 103;
constexpr int NotOpenForInput = 104;
constexpr int NotOpenForOutput = 105;
constexpr int InvalidInput = 106;
} // namespace io_error

// "File not found" (2), "Invalid filename" (3), "Too many open files" (4),
// "File access denied" (5), "Read beyond end of file" (100), "Disk full"
// (101), "Invalid numeric input" (106); "I/O error %d" for any other number.
QString InOutErrorMessage(int code);
// Raises EInOutError with the number and its text unless code is 0.
void InOutCheck(int code);
// Delphi's I/O error number for an operating-system error code (errno)
// met on path: a missing file 2, a missing folder on the way 3, no access
// 5, no more handles 4, a full disk 101; other codes as they are.
int InOutCodeOfSystemError(int systemError, const QString& path);

class TTextFileRec {
public:
    enum Mode { fmClosed, fmInput, fmOutput };
    static constexpr int BufSize = 128;
    static constexpr int MaxNameLength = 259;

    TTextFileRec() = default;
    // Closes the handle; what the buffer still holds is not written.
    ~TTextFileRec();
    TTextFileRec(const TTextFileRec&) = delete;
    TTextFileRec& operator=(const TTextFileRec&) = delete;

    Mode FileMode() const { return FMode; }
    const QString& Name() const { return FName; }

    // Names the file (mode closed); a name longer than 259 characters is
    // cut to 259 and gives InvalidFilename.
    int Assign(const QString& fileName);
    // The open operations close an open file first.
    // Opens an existing file for reading from its start.
    int Reset();
    // Creates the file or empties an existing one; open for writing.
    int Rewrite();
    // Opens an existing file for writing after its last byte.
    int Append();
    // Writes out the buffer (output) and closes; FileNotOpen when closed.
    int Close();
    // Appends bytes to the buffer, writing it out whenever it is full.
    // Nothing is written through to the system beyond that: disk files
    // stay buffered until the buffer fills or the file closes.
    int Write(const QByteArray& bytes);
    // The bytes of the current line without its line break (CR LF or LF),
    // then past the line break; at the end of the file an empty line.
    int ReadLn(QByteArray& line);
    // Whether no byte is left to read (reads ahead as needed).
    int Eof(bool& atEnd);
    // The system's position and size in 128-byte blocks (Delphi applies
    // its record-file operations to the text record, whose record size is
    // the buffer size), so they count what passed the system, not what
    // the script read or wrote.
    int FilePos(int32_t& blocks);
    int FileSize(int32_t& blocks);

    // Runs before a read that may wait for its bytes (from a terminal, a
    // pipe or a socket, not a regular file): a program that holds its own
    // output writes it out there, as the one who answers may be waiting
    // for it. None when null.
    static inline void (*BeforeWaitingRead)() = nullptr;

private:
    int open(int flags);
    int checkInput() const;
    int checkOutput() const;
    int writeBuffer();
    int fillBuffer();
    void closeHandle();

    int FHandle = -1;
    Mode FMode = fmClosed;
    QString FName;
    char FBuffer[BufSize] = {};
    int FBufPos = 0;   // next byte to read or write
    int FBufEnd = 0;   // bytes read into the buffer
    bool FMayWait = false;   // a read may wait (not a regular file)
};

// The file object scripts hold in a variable: made by AssignFile, freed
// only by the script.
class TFileClass : public TObject {
    VORN_CLASS(TFileClass)
public:
    // Assigns the name; raises the I/O error of a name that is too long.
    explicit TFileClass(const QString& fileName);
    // Closes an open file, writing out its buffer; a closed file is left
    // as it is (a destructor must not fail).
    ~TFileClass() override;

    TTextFileRec& TextFile() { return FTextFile; }

private:
    TTextFileRec FTextFile;
};
