/*
 * Moves bytes between callers and POSIX file handles through one small buffer per record, handing
 * failures back as numbers until InOutCheck raises them. Reset, Rewrite or Append opens the handle
 * and then sets the mode, which decides whether the buffer holds bytes read ahead or bytes waiting
 * to go out. Reading and writing check that mode first. Close has to run while output is pending,
 * because closing the bare handle drops it.
 */
#include "libraries/textfile.h"

#include "platform/rtl/exceptions.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

VORN_CLASS_IMPL(TFileClass, TObject)

QString InOutErrorMessage(int code)
{
    switch (code) {
    case io_error::FileNotFound: return QStringLiteral("File not found");
    case io_error::InvalidFilename: return QStringLiteral("Invalid filename");
    case io_error::TooManyOpenFiles: return QStringLiteral("Too many open files");
    case io_error::AccessDenied: return QStringLiteral("File access denied");
    case io_error::ReadBeyondEnd: return QStringLiteral("Read beyond end of file");
    case io_error::DiskFull: return QStringLiteral("Disk full");
    case io_error::InvalidInput: return QStringLiteral("Invalid numeric input");
    // Codes without a text of their own show their number: 103 gives "I/O error 103".
    default: return QStringLiteral("I/O error %1").arg(code);
    }
}

void InOutCheck(int code)
{
    if (code != 0)
        throw EInOutError(InOutErrorMessage(code), code);
}

int InOutCodeOfSystemError(int systemError, const QString& path)
{
    switch (systemError) {
    case ENOENT: {
        // A missing folder on the way is Windows' "path not found" (3).
        if (path.isEmpty())
            return io_error::FileNotFound;
        // For "a/b.txt" this gives 2 when folder "a" exists and 3 when it doesn't.
        const QFileInfo folder(QFileInfo(path).absolutePath());
        return folder.isDir() ? io_error::FileNotFound : io_error::InvalidFilename;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return io_error::InvalidFilename;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
        return io_error::AccessDenied;
    case EMFILE:
    case ENFILE:
        return io_error::TooManyOpenFiles;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return io_error::DiskFull;
    case EIO:
        return 1117;   // Windows' ERROR_IO_DEVICE; errno 5 would read as "File access denied"
    default:
        return systemError;
    }
}

// ---------------------------------------------------------------------------
// The text-file record

TTextFileRec::~TTextFileRec() { closeHandle(); }

// Discards whatever the buffer holds and keeps the name, so the record can be opened again.
// Calling it twice does no harm, as the handle is then -1.
void TTextFileRec::closeHandle()
{
    if (FHandle >= 0)
        ::close(FHandle);
    FHandle = -1;
    FMode = fmClosed;
    FBufPos = FBufEnd = 0;
}

int TTextFileRec::Assign(const QString& fileName)
{
    closeHandle();
    // The shortened name stays assigned even though the error is returned.
    FName = fileName.left(MaxNameLength);
    return fileName.size() > MaxNameLength ? io_error::InvalidFilename : 0;
}

// Leaves the mode closed on success too; the caller sets it, so a failed opening never looks open.
int TTextFileRec::open(int flags)
{
    if (FMode != fmClosed)
        Close();
    const QByteArray path = QFile::encodeName(FName);
    int handle;
    do
        handle = ::open(path.constData(), flags | O_CLOEXEC, 0666);
    while (handle < 0 && errno == EINTR);
    if (handle < 0)
        return InOutCodeOfSystemError(errno, FName);
    // Folders open for reading on POSIX systems; Delphi refuses them.
    struct stat st;
    // When the kind of file can't be determined, FMayWait is set, as for a pipe.
    const bool known = ::fstat(handle, &st) == 0;
    if (known && S_ISDIR(st.st_mode)) {
        ::close(handle);
        return io_error::AccessDenied;
    }
    FMayWait = !known || (!S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode));
    FHandle = handle;
    FBufPos = FBufEnd = 0;
    return 0;
}

int TTextFileRec::Reset()
{
    const int result = open(O_RDONLY);
    if (result == 0)
        FMode = fmInput;
    return result;
}

int TTextFileRec::Rewrite()
{
    const int result = open(O_WRONLY | O_CREAT | O_TRUNC);
    if (result == 0)
        FMode = fmOutput;
    return result;
}

int TTextFileRec::Append()
{
    int result = open(O_WRONLY);
    if (result != 0)
        return result;
    // A pipe has no position to seek to, so Append fails on one. The mode is not set yet, so Close
    // would refuse here and the handle is closed directly, after errno has been read.
    if (::lseek(FHandle, 0, SEEK_END) < 0) {
        result = InOutCodeOfSystemError(errno, FName);
        closeHandle();
        return result;
    }
    FMode = fmOutput;
    return 0;
}

int TTextFileRec::Close()
{
    if (FMode == fmClosed)
        return io_error::FileNotOpen;
    // The buffer goes out while the handle is still open; the handle is then closed even if that
    // write failed.
    const int result = FMode == fmOutput ? writeBuffer() : 0;
    closeHandle();
    return result;
}

int TTextFileRec::checkInput() const
{
    if (FMode == fmInput)
        return 0;
    return FMode == fmOutput ? io_error::NotOpenForInput : io_error::FileNotOpen;
}

int TTextFileRec::checkOutput() const
{
    if (FMode == fmOutput)
        return 0;
    return FMode == fmInput ? io_error::NotOpenForOutput : io_error::FileNotOpen;
}

int TTextFileRec::writeBuffer()
{
    const char* p = FBuffer;
    int left = FBufPos;
    FBufPos = 0;   // a failed write loses the buffer, as in Delphi
    // The system may take only part: if 100 of 128 bytes go out, the next round sends the
    // remaining 28.
    while (left > 0) {
        const ssize_t n = ::write(FHandle, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return InOutCodeOfSystemError(errno, FName);
        }
        p += n;
        left -= int(n);
    }
    return 0;
}

// Success with FBufEnd at 0 means the end of the file. Fewer bytes than asked for is normal and
// doesn't mean the end.
int TTextFileRec::fillBuffer()
{
    FBufPos = FBufEnd = 0;
    if (FMayWait && BeforeWaitingRead)
        BeforeWaitingRead();
    ssize_t n;
    do
        n = ::read(FHandle, FBuffer, BufSize);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        return InOutCodeOfSystemError(errno, FName);
    FBufEnd = int(n);
    return 0;
}

int TTextFileRec::Write(const QByteArray& bytes)
{
    if (const int check = checkOutput())
        return check;
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    // A full buffer is written only when another byte needs room. From an empty buffer, 300 bytes
    // cause two writes of 128 and leave 44 waiting.
    while (left > 0) {
        if (FBufPos == BufSize)
            if (const int result = writeBuffer())
                return result;
        const int n = int(std::min<qsizetype>(left, BufSize - FBufPos));
        std::memcpy(FBuffer + FBufPos, p, size_t(n));
        FBufPos += n;
        p += n;
        left -= n;
    }
    return 0;
}

int TTextFileRec::ReadLn(QByteArray& line)
{
    line.clear();
    if (const int check = checkInput())
        return check;
    for (;;) {
        if (FBufPos == FBufEnd) {
            if (const int result = fillBuffer())
                return result;
            if (FBufEnd == 0)
                break;   // end of file: the last line needs no line break
        }
        const char* start = FBuffer + FBufPos;
        const char* end = FBuffer + FBufEnd;
        const char* lf = static_cast<const char*>(std::memchr(start, '\n', size_t(end - start)));
        if (lf) {
            line.append(start, lf - start);
            FBufPos += int(lf - start) + 1;
            break;
        }
        // No line feed yet: keep this piece and refill, so a line may be longer than the buffer.
        line.append(start, end - start);
        FBufPos = FBufEnd;
    }
    // Checked on the assembled line, since CR and LF can arrive in different fills.
    if (line.endsWith('\r'))
        line.chop(1);
    return 0;
}

int TTextFileRec::Eof(bool& atEnd)
{
    // Stays true on an error, so a loop that tests only atEnd stops.
    atEnd = true;
    if (const int check = checkInput())
        return check;
    // Bytes read ahead here stay in the buffer for the next ReadLn.
    if (FBufPos == FBufEnd)
        if (const int result = fillBuffer())
            return result;
    atEnd = FBufPos == FBufEnd;
    return 0;
}

int TTextFileRec::FilePos(int32_t& blocks)
{
    blocks = 0;
    if (FMode == fmClosed)
        return io_error::FileNotOpen;
    const off_t pos = ::lseek(FHandle, 0, SEEK_CUR);
    if (pos < 0)
        return InOutCodeOfSystemError(errno, FName);
    // In a 300-byte file, reading one short line fills 128 bytes and gives 1; at the end it is 2,
    // as the division drops the part block.
    blocks = int32_t(pos / BufSize);
    return 0;
}

int TTextFileRec::FileSize(int32_t& blocks)
{
    blocks = 0;
    if (FMode == fmClosed)
        return io_error::FileNotOpen;
    struct stat st;
    if (::fstat(FHandle, &st) != 0)
        return InOutCodeOfSystemError(errno, FName);
    blocks = int32_t(st.st_size / BufSize);
    return 0;
}

// ---------------------------------------------------------------------------
// The script's file object

TFileClass::TFileClass(const QString& fileName) { InOutCheck(FTextFile.Assign(fileName)); }

TFileClass::~TFileClass()
{
    // Must happen here: the record's own destructor, which runs next, would drop pending output.
    if (FTextFile.FileMode() != TTextFileRec::fmClosed)
        FTextFile.Close();
}
