#pragma once
// A path made impossible to remove or rename for a while: its immutable
// flag (for root), or a read-only folder around it (for anyone else).
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <fcntl.h>
#include <functional>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

// Pins path; gives what undoes it, an empty function when the file system
// allows neither.
inline std::function<void()> pinPath(const QString& path)
{
    if (geteuid() != 0) {
        const QByteArray parent = QFile::encodeName(QFileInfo(path).absolutePath());
        if (chmod(parent.constData(), 0555) != 0)
            return {};
        return [parent] { chmod(parent.constData(), 0755); };
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    int flags = 0;
    if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags |= FS_IMMUTABLE_FL;
        if (ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0)
            return [fd, flags] {
                int off = flags & ~FS_IMMUTABLE_FL;
                ioctl(fd, FS_IOC_SETFLAGS, &off);
                ::close(fd);
            };
    }
    if (fd >= 0)
        ::close(fd);
    return {};
}

// A pin that goes with its scope.
struct Pinned {
    Pinned() = default;
    explicit Pinned(const QString& path) : unpin(pinPath(path)) {}
    Pinned(const Pinned&) = delete;
    Pinned& operator=(Pinned&& other) noexcept
    {
        release();
        unpin = std::exchange(other.unpin, nullptr);
        return *this;
    }
    ~Pinned() { release(); }
    void release()
    {
        if (unpin)
            std::exchange(unpin, nullptr)();
    }
    std::function<void()> unpin;
};
