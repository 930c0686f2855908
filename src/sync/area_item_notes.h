#pragma once
// The notes of an audit file: photo notes and text notes kept as one JSON
// text ({"photoNotes": [...], "textNotes": [...]}).
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

struct TAreaItemPhotoNote {
    QString id;
    QString hash;
    QString text;
    QString photoPath;
    QDateTime lastChangedDateTime;
    bool isReadOnly = false;
};

struct TAreaItemTextNote {
    QString id;
    QString hash;
    QString text;
    QDateTime lastChangedDateTime;
    QString userID;
    QString userName;
};

struct TAreaItemNotes {
    std::vector<std::unique_ptr<TAreaItemPhotoNote>> photoNotes;
    std::vector<std::unique_ptr<TAreaItemTextNote>> textNotes;
};

// The bare file name a photo reference names ("mobile://a.jpg",
// "portal://a.jpg", a path): the text after the scheme, reduced to its last
// path segment; "" when that is empty, "." or "..".
QString PhotoNameOfReference(const QString& reference);

// The photo references of the pages of the signable documents (a JSON text
// of {"documents": [...]}) that are stored as photos or as a PDF. An empty
// text or "null" holds none; a text that is no JSON object, or a member of
// the wrong JSON type, raises EConversionError.
QStringList SignablePhotoReferences(const QString& text);

class TAreaItemNoteHelper {
public:
    // "", "null" (any case, blanks around) give empty notes; other texts
    // that are no JSON object raise EConversionError, and so does a member
    // of the wrong JSON type ("Unexpected answer from the server: " and the
    // member's name).
    void FromJson(const QString& json);
    QString ToJson();
    // Both return the new note's id.
    QString AddPhotoNote(const QString& hash, const QString& photoPath, const QString& text);
    QString AddTextNote(const QString& hash, const QString& text);
    TAreaItemPhotoNote* GetPhotoNoteByID(const QString& id) const;
    TAreaItemTextNote* GetTextNoteByID(const QString& id) const;
    std::vector<TAreaItemPhotoNote*> GetPhotoNotes() const;
    std::vector<TAreaItemTextNote*> GetTextNotes() const;
    std::vector<TAreaItemPhotoNote*> GetPhotoNotesForHash(const QString& hash) const;
    std::vector<TAreaItemTextNote*> GetTextNotesForHash(const QString& hash) const;
    void ChangeNotesHash(const QString& oldHash, const QString& newHash);
    void DeletePhotoNote(const QString& id);
    void DeleteTextNote(const QString& id);
    static QString GetPhotoPath(const QString& uri);
    static bool IsMobile(const QString& uri);

private:
    TAreaItemNotes& notes();
    std::unique_ptr<TAreaItemNotes> Notes;
};
