#pragma once
// The portal's resource services. Each runs on a logged-in session and
// follows its convention: a Boolean result, the status code and an error
// text. A 200 answer of the wrong JSON shape is a failed call with a text.
#include "sync/portal_session.h"
#include <QStringList>
#include <vector>

class TIBF_File;
class TCatalogSwap;

class TCDEValueListTypes {
public:
    explicit TCDEValueListTypes(TCDEToken* session) : fSession(session) {}
    bool GetValueListTypes(int& responseCode, QString& errorString);
    std::vector<TJson> data;  // TCDEModel_ValueListMapping
private:
    TCDEToken* fSession;
};

class TCDEAreaItemTypes {
public:
    explicit TCDEAreaItemTypes(TCDEToken* session) : fSession(session) {}
    bool GetAreaItemTypes(int& responseCode, QString& errorString);
    std::vector<TJson> data;  // TCDEModel_AreaItemClassMappingModule
private:
    TCDEToken* fSession;
};

class TCDEValueListItems {
public:
    explicit TCDEValueListItems(TCDEToken* session) : fSession(session) {}
    bool GetAllValueListItems(const QString& classIdentifier, int& responseCode, QString& errorString);
    std::vector<TJson> data;  // TCDEModel_ValueListItem
    // Per item of data, its "IntegerValue" as the answer wrote it when that
    // is a number ("" otherwise).
    std::vector<std::string> integerValueTexts;
private:
    TCDEToken* fSession;
};

// Limits of the catalog archive's extraction; an archive beyond one of
// them is refused whole. The defaults lie far above real catalogs.
struct TCatalogLimits {
    qint64 maxExpandedBytes = qint64(2) * 1024 * 1024 * 1024;  // all entries together
    qint64 maxEntries = 200000;
    qint64 maxRatio = 100;  // expanded bytes per byte of the archive
    // What new catalog services take.
    static TCatalogLimits& Default();
};

class TCDEAreaItems {
public:
    explicit TCDEAreaItems(TCDEToken* session) : fSession(session) {}
    // Stores the catalog as "csv.zip" and its entries in the CSV folder:
    // DownloadCatalog, then the swap applied and kept (catalog_swap.h).
    bool AreaItemsForUserAsZIP(int responseCode, QString& errorString);
    // Downloads the catalog and writes it aside into swap; nothing current
    // changes. Entries that are absolute, hold ".." or are links, and an
    // archive beyond the limits refuse the whole archive, and aborting the
    // session stops the extraction.
    bool DownloadCatalog(TCatalogSwap& swap, QString& errorString);
    TCatalogLimits limits = TCatalogLimits::Default();
    bool GetAreaItemListHash(const QString& classIdentifier, int responseCode, QString& errorString,
                             QString& listHash);
    bool GetAreaItemsCounts(int responseCode, QString& errorString);
    bool GetAreaItemsSearchAndPage(const QString& classIdentifier, int startIndex, int itemCount,
                                   int& objectCount, int responseCode, QString& errorString);
    TJson data;                           // the items of the last page search
    std::vector<TJson> areaItemsAndCounts;  // TCDEModel_AreaItemTypeDescriptorWithCount
private:
    TCDEToken* fSession;
};

class TCDEPrograms {
public:
    explicit TCDEPrograms(TCDEToken* session) : fSession(session) {}
    bool GetAllPrograms(int& responseCode, QString& errorString);
    bool GetAssignedPrograms(int& responseCode, QString& errorString);
    bool GetProgram(const QString& programID, int& responseCode, QString& errorString);
    bool GetProgramCompressed(const QString& programID, int& responseCode, QString& errorString);
    std::vector<TJson> programDescriptors;  // TCDEModel_ProgramDescriptor
    std::vector<TJson> programs;            // TCDEModel_Program
private:
    bool descriptors(const QString& resource, int& responseCode, QString& errorString, bool withResponse);
    bool program(const QString& resource, const QString& id, int& responseCode, QString& errorString);
    TCDEToken* fSession;
};

class TCDEFiles {
public:
    explicit TCDEFiles(TCDEToken* session) : fSession(session) {}
    bool GetAssignedFiles(bool onlyOpenFiles, int& responseCode, QString& errorString);
    bool GetFile(const QString& fileID, int& responseCode, QString& errorString);
    // Uploads with the installed file graph writer. True also for a file
    // never sent (neither flag set) and one the server holds locked (409,
    // "File is locked").
    bool PostOrPutFile(TIBF_File* fileData, int& responseCode, QString& errorString, QString& fileID);
    bool PutFailedFile(TIBF_File* fileData, int& responseCode, QString& errorString, QString& fileID);
    std::vector<TJson> fileDescriptors;  // TCDEModel_FileDescriptor
    QStringList files;                   // downloaded file texts in order
private:
    bool upload(const QString& resource, TIBF_File* fileData, bool prepare, int& responseCode,
                QString& errorString, QString& fileID);
    TCDEToken* fSession;
};

class TCDEPhotos {
public:
    explicit TCDEPhotos(TCDEToken* session) : fSession(session) {}
    bool GetPhoto(const QString& photoURL, int responseCode, QString& errorString, QByteArray& data);
    bool PutPhoto(const QString& photoURL, int responseCode, QString& errorString, const QByteArray& data);
    // Sends the archive file as the form field "file" in one request; a
    // file that cannot be read raises EInOutError.
    bool PutPhotoZip(const QString& zipFileName, int responseCode, QString& errorString);
private:
    TCDEToken* fSession;
};

class TCDEFileActivities {
public:
    explicit TCDEFileActivities(TCDEToken* session) : fSession(session) {}
    // A call that got no answer (no whole response) answers true, with
    // the reason in errorString.
    bool PutActivity(const QString& fileID, const QString& fileType, int activity, int responseCode,
                     QString& errorString);
private:
    TCDEToken* fSession;
};

// An empty e-mail model: "sendTo", "subject", "body" empty, no
// "attachments".
TJson NewEmailModel();
// Appends an attachment ("attachment", "attachmentType",
// "attachmentFilename") to an e-mail model.
void AddAttachment(TJson& email, const QString& attachmentType, const QString& attachmentFilename,
                   const QString& attachmentData);

class TCDEEmails {
public:
    explicit TCDEEmails(TCDEToken* session) : fSession(session) {}
    bool PutEmail(const TJson& email, int responseCode, QString& errorString);
private:
    TCDEToken* fSession;
};

// "YYYY-MM-DDTHH:MM:SS.zzzZ" of the current time in UTC.
QString ActivityDateTimeText();
// Reduces a name chosen by a server to a bare file name; "" when the name
// is empty, ".", "..", or holds a path separator or a control character.
QString BareServerFileName(const QString& name);
