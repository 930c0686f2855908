#pragma once
// The data folder "VOVIRUR" in the user's documents folder: its four
// subfolders and fixed files, created on demand; the per-file hooks of the
// synchronisation and the photo-name operations.
#include "platform/rtti/object.h"
#include <QStringList>

class TIBF_File;

namespace casehelpers {

// Full paths; each folder (with every missing parent) exists on return.
// A folder that cannot be created raises EInOutError.
QString GetWorkingFolder();
QString GetProjectsFolder();
QString GetCsvFolder();
QString GetPhotosFolder();
QString GetLogosFolder();
// Full paths of files; the files are not touched. The data folder exists;
// the CSV folder of the two catalog paths is not created: those files are
// read where the catalog download put them, and a folder made by a reader
// could land in the middle of the download's swap of the catalog folder.
// Whoever writes there makes the folder first (GetCsvFolder).
QString GetConfigurationFilePath();
QString GetSearchIndexFilePath();
// CSV folder + name + ".csv". A name holding a path separator, "..", a
// control character or a character not allowed in paths raises
// EArgumentException "Invalid characters in path": no name leaves the
// CSV folder.
QString GetCsvFilePath(const QString& name);

// Joins two path parts: a separator between them unless the first ends
// with one; a rooted second part replaces the first.
QString CombinePath(const QString& first, const QString& second);
// Creates the folder and every missing parent (EInOutError on failure).
void ForceFolder(const QString& path);
// The user's documents folder.
QString DocumentsFolder();

// Per-file hooks of the synchronisation; they do nothing here.
void HandleFileDownloaded(TIBF_File* file);
void PrepareFileForUpload(TIBF_File* file);
void HandleCurrentFileUploaded(TIBF_File* file);
void HandleAllFilesUploaded();
bool IsFileMarkedAsDone(TIBF_File* file);
// True until local change tracking exists, so that no upload is skipped
// and counted as a success.
bool IsFileChanged(TIBF_File* file);

} // namespace casehelpers

class TEncodeDecodeBase : public TObject {
    VORN_CLASS(TEncodeDecodeBase)
public:
    QStringList* data = nullptr;  // nothing creates it
    virtual void FromString(const QString& sdfString);
    virtual QString ToString() const;
};

class TPhotosEncodeDecode : public TEncodeDecodeBase {
    VORN_CLASS(TPhotosEncodeDecode)
public:
    // The photo's file name inside the photos folder: the bare file name
    // of the URI's path ("" when it has none, or "." or "..").
    static QString PhotoFileName(const QString& uri);
    static void SetToPortalURI(QString& uri);
    // True for a URI that names a file on this device (no scheme, or file:).
    static bool IsMobile(const QString& uri);
};
