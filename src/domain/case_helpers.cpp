/*
 * Builds the paths of the data folder tree, creating folders on the way, and cuts photo references
 * down to bare file names. Each folder getter starts from its parent's getter and passes through
 * CombinePath and ForceFolder, so one call creates the whole chain above it. The file getters join
 * a name to such a path without looking at the file itself.
 */
#include "domain/case_helpers.h"
#include "platform/rtl/exceptions.h"
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

VORN_CLASS_IMPL(TEncodeDecodeBase, TObject)
VORN_CLASS_IMPL(TPhotosEncodeDecode, TEncodeDecodeBase)

namespace casehelpers {

namespace {

QString folder(const QString& parent, const char* name)
{
    QString path = CombinePath(parent, QString::fromLatin1(name));
    ForceFolder(path);
    return path;
}

// A name that is no bare file name: a separator, a character not allowed
// in paths, or "." and "..". Dots inside a name ("a..b") are fine.
bool hasInvalidPathCharacters(const QString& name)
{
    // Codes below 32 are control characters. Both kinds of slash are refused on every platform,
    // not just the native one.
    for (QChar c : name)
        if (c.unicode() < 32 || c == u'/' || c == u'\\' || c == u'"' || c == u'<' || c == u'>' || c == u'|')
            return true;
    return name == QLatin1String(".") || name == QLatin1String("..");
}

} // namespace

QString DocumentsFolder()
{
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt returns an empty path when it cannot determine the location; the home folder then stands
    // in.
    if (docs.isEmpty())
        docs = QDir::homePath();
    return QDir::toNativeSeparators(docs);
}

QString CombinePath(const QString& first, const QString& second)
{
    // An empty second part adds no trailing separator.
    if (second.isEmpty())
        return first;
    // With an empty first part, a separator in front would turn the relative "a" into the rooted
    // "/a".
    if (QDir::isAbsolutePath(second) || first.isEmpty())
        return second;
    // Qt paths use '/' even where the native separator is a backslash, so both endings count.
    if (first.endsWith(QDir::separator()) || first.endsWith(u'/'))
        return first + second;
    return first + QDir::separator() + second;
}

void ForceFolder(const QString& path)
{
    QFileInfo info(path);
    if (info.isDir())
        return;
    // A plain file of the same name also ends up here, because it is no folder. The second check
    // uses a fresh QFileInfo, since the one above may have cached its earlier answer.
    if (!QDir().mkpath(path) || !QFileInfo(path).isDir())
        throw EInOutError(QStringLiteral("Unable to create directory '%1'").arg(path), 5);
}

// The folder is checked on each call, so one deleted while the program runs is created again.
QString GetWorkingFolder() { return folder(DocumentsFolder(), "VOVIRUR"); }
QString GetProjectsFolder() { return folder(GetWorkingFolder(), "PROJECTS"); }
QString GetCsvFolder() { return folder(GetWorkingFolder(), "CSV"); }
QString GetPhotosFolder() { return folder(GetWorkingFolder(), "PHOTOS"); }
QString GetLogosFolder() { return folder(GetWorkingFolder(), "LOGOS"); }

// The CSV folder's path, whether it exists or not.
static QString csvFolderPath() { return CombinePath(GetWorkingFolder(), QStringLiteral("CSV")); }

QString GetConfigurationFilePath()
{
    return CombinePath(GetWorkingFolder(), QStringLiteral("configuration.json"));
}

QString GetSearchIndexFilePath()
{
    return CombinePath(csvFolderPath(), QStringLiteral("searchIndex.csv"));
}

QString GetCsvFilePath(const QString& name)
{
    // Has to run before the join: CombinePath lets a rooted second part replace the first, so "/x"
    // would leave the CSV folder.
    if (hasInvalidPathCharacters(name))
        throw EArgumentException(QStringLiteral("Invalid characters in path"));
    return CombinePath(csvFolderPath(), name + QStringLiteral(".csv"));
}

void HandleFileDownloaded(TIBF_File*) {}
void PrepareFileForUpload(TIBF_File*) {}
void HandleCurrentFileUploaded(TIBF_File*) {}
void HandleAllFilesUploaded() {}
bool IsFileMarkedAsDone(TIBF_File*) { return false; }
bool IsFileChanged(TIBF_File*) { return true; }

} // namespace casehelpers

void TEncodeDecodeBase::FromString(const QString&) {}

QString TEncodeDecodeBase::ToString() const
{
    return QString();
}

QString TPhotosEncodeDecode::PhotoFileName(const QString& uri)
{
    // The last segment of the reference's path, whatever its scheme
    // ("mobile://p1.jpg", "https://host/a/p1.jpg", "C:\\dir\\p1.jpg").
    QString path = uri;
    for (QChar cut : {u'?', u'#'})
        if (const qsizetype i = path.indexOf(cut); i >= 0)
            path.truncate(i);
    path.replace(u'\\', u'/');
    // A colon at index 1 belongs to a drive letter as in "C:/dir" and stays. In "file:p1.jpg" it
    // is at index 4 with no slash before it, so "file:" is removed. In "a/b:c.jpg" a slash comes
    // first, so the colon is part of the name.
    const qsizetype colon = path.indexOf(u':');
    if (colon > 1 && !path.left(colon).contains(u'/'))
        path.remove(0, colon + 1);  // a scheme
    // A path that ends in a slash has an empty last segment and gives "".
    const QString name = path.section(u'/', -1);
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    for (QChar c : name)
        if (c.unicode() < 32)
            return QString();
    return name;
}

void TPhotosEncodeDecode::SetToPortalURI(QString&) {}

bool TPhotosEncodeDecode::IsMobile(const QString& uri)
{
    QUrl url(uri);
    return url.scheme().isEmpty() || url.scheme() == QLatin1String("file") || url.scheme().size() == 1;
}
