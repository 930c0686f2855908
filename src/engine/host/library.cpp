/*
 * Keeps the process-wide list of library classes and turns script files and search-path entries
 * into text the host can use. RegisterLibraryClass appends an item holding a class descriptor and
 * its load flag, not a library instance, and lookups then walk the list in registration order.
 * Nothing checks for duplicates, so a class registered twice has two items and the earlier one
 * answers. A source file is read whole by ReadSourceText, decoded once, and split by
 * StringsFromText when lines are wanted.
 */
#include "engine/host/library.h"
#include "engine/names.h"
#include "platform/files/script_text.h"
#include "platform/rtl/exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

VORN_CLASS_IMPL(TatScripterLibrary, TObject)

QString TatScripterLibrary::LibraryNameOfClass(TClass cls)
{
    QString name = cls->name();
    // One letter is cut at most: "TatSystemLibrary" gives "atSystemLibrary".
    if (name.startsWith(u'T') || name.startsWith(u't'))
        name.remove(0, 1);
    return name;
}

QString TatScripterLibrary::LibraryName() const { return LibraryNameOfClass(ClassType()); }

// ---------------------------------------------------------------------------
// Library list

TatLibraryListItem* TatLibraryList::Add()
{
    FItems.push_back(std::make_unique<TatLibraryListItem>());
    return FItems.back().get();
}

TatLibraryListItem* TatLibraryList::FindByLibraryName(const QString& libName) const
{
    for (const auto& item : FItems)
        if (item->LibraryClass() && names::sameText(item->LibraryClass()->LibraryName(), libName))
            return item.get();
    return nullptr;
}

void TatLibraryList::Remove(TatScripterLibraryClass libraryClass)
{
    // Classes are compared by ClassRef, not by descriptor address. The erase invalidates the
    // iterator, so the loop must end there.
    for (auto it = FItems.begin(); it != FItems.end(); ++it)
        if ((*it)->LibraryClass() && libraryClass && (*it)->LibraryClass()->ClassRef == libraryClass->ClassRef) {
            FItems.erase(it);
            return;
        }
}

TatLibraryList& LibraryList()
{
    // Built at the first call, so the list exists whenever a caller needs it.
    static TatLibraryList list;
    return list;
}

void RegisterLibraryClass(TatScripterLibraryClass libraryClass, bool explicitLoad)
{
    TatLibraryListItem* item = LibraryList().Add();
    item->SetLibraryClass(libraryClass);
    item->SetExplicitLoad(explicitLoad);
}

// ---------------------------------------------------------------------------
// Search-path macros

QString ApplicationFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // No application object (tools and tests): the running executable's folder.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QString ExpandPathMacro(const QString& s)
{
    // Both macros are nine characters long, which is why mid(9) gives the rest: "$(APPDIR)/lib"
    // leaves "/lib". A shorter text is taken whole and matches neither.
    const QStringView head = QStringView(s).left(9);
    if (names::sameText(head, u"$(CURDIR)"))
        return QStringLiteral(".") + s.mid(9);
    if (names::sameText(head, u"$(APPDIR)")) {
        QString folder = ApplicationFolder();
        // The size test keeps the root folder as "/" instead of cutting it to nothing.
        while (folder.size() > 1 && folder.endsWith(u'/'))
            folder.chop(1);
        return folder + s.mid(9);
    }
    return s;
}

QStringList StringsFromText(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            // CR LF is one break: "a\r\nb" gives "a" and "b", without an empty line between them.
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
        ++i;
    }
    // "a\n" ends with start equal to n, so it gives one line; "a\n\n" gives "a" and an empty line.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QStringList ReadSourceLines(const QString& path) { return StringsFromText(ReadSourceText(path)); }

QString ReadSourceText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EOSError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    // Read in pieces up to a bound far beyond any script, so that a device
    // that never ends (/dev/zero) or a huge file is refused instead of
    // filling the memory.
    constexpr qint64 kMaxSourceBytes = qint64(256) << 20;
    QByteArray bytes;
    for (;;) {
        const QByteArray piece = file.read(qint64(1) << 20);
        if (piece.isEmpty())
            break;
        if (bytes.size() + piece.size() > kMaxSourceBytes)
            throw EOSError(QStringLiteral("Cannot read file \"%1\". The file is larger than 256 MB").arg(path));
        bytes += piece;
    }
    // An empty piece means either the end of the file or a failed read; the error state tells them
    // apart.
    if (file.error() != QFileDevice::NoError)
        throw EOSError(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
    return files::DecodeScriptText(bytes);
}
