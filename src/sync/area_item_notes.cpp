/*
 * Turns the notes text of an audit file into objects, lets callers find, add, re-hash and delete
 * them, and writes them back as JSON. FromJson fills Notes through the small typed readers at the
 * top, the other methods work on that set, and ToJson puts out its current state; changes live
 * only in memory until the caller stores that text. It also lists the photo references in signable
 * documents and maps a photo reference to a path in the photos folder.
 */
#include "sync/area_item_notes.h"
#include "domain/case_helpers.h"
#include "platform/json/json_model.h"
#include "sync/application.h"
#include "sync/portal_session.h"
#include <QUuid>
#include <nlohmann/json.hpp>

using njson = nlohmann::ordered_json;

namespace {
// A member of the wrong JSON type is refused with the member's name.
[[noreturn]] void wrongType(const char* member)
{
    throw EConversionError(WrongShapeText() + QStringLiteral(": ") + QLatin1String(member));
}
// An absent or null member reads as a null QString; only a present value of another type is
// refused, so {"id": 5} raises an error that names id.
QString text(const njson& j, const char* m)
{
    auto it = j.find(m);
    if (it == j.end() || it->is_null())
        return QString();
    if (!it->is_string())
        wrongType(m);
    return QString::fromStdString(it->get<std::string>());
}
// Absent or null means false. Numbers and strings are not converted: 1 or "true" is refused.
bool flag(const njson& j, const char* m)
{
    auto it = j.find(m);
    if (it == j.end() || it->is_null())
        return false;
    if (!it->is_boolean())
        wrongType(m);
    return it->get<bool>();
}
// The objects of an array member; none when it is absent or null.
std::vector<const njson*> objects(const njson& j, const char* m)
{
    // The pointers lead into j itself, so j must outlive the result; both callers keep it in a
    // local variable while they loop. A single element that is no object refuses the whole array.
    std::vector<const njson*> r;
    auto it = j.find(m);
    if (it == j.end() || it->is_null())
        return r;
    if (!it->is_array())
        wrongType(m);
    for (const njson& e : *it) {
        if (!e.is_object())
            wrongType(m);
        r.push_back(&e);
    }
    return r;
}
// Times are kept in UTC: 10:00:00+02:00 becomes 08:00:00 and dateText writes it as 08:00:00.000Z.
// A missing or unreadable time gives an invalid QDateTime, which dateText writes as an empty
// string, so it does not stop the reading.
QDateTime date(const njson& j)
{
    return QDateTime::fromString(text(j, "lastChangedDateTime"), Qt::ISODateWithMs).toUTC();
}
std::string dateText(const QDateTime& d) { return d.toUTC().toString(Qt::ISODateWithMs).toStdString(); }
QString newId() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }
} // namespace

QStringList SignablePhotoReferences(const QString& source)
{
    QStringList refs;
    const QString t = source.trimmed();
    if (t.isEmpty() || t.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return refs;
    QString why;
    const njson j = ParseJson(t.toUtf8(), &why);
    // A reason left by ParseJson goes into the message; without one, as for valid JSON that is an
    // array or a number, the fixed text is used.
    if (!j.is_object())
        throw EConversionError(why.isEmpty() ? QStringLiteral("Invalid signable documents") : WrongShapeText(why));
    for (const njson* d : objects(j, "documents")) {
        const bool asPhotos = flag(*d, "isStoredAsPhotos");
        const bool asPdf = flag(*d, "isPDF");
        auto pages = d->find("pages");
        if (pages == d->end() || pages->is_null())
            continue;
        if (!pages->is_array())
            wrongType("pages");
        // Each page is checked for its type even when neither flag is set, so a malformed document
        // is refused whatever its flags. With isPDF true, pages ["a.jpg", "b.jpg"] add both names
        // in that order; with both flags false they add nothing.
        for (const njson& page : *pages) {
            if (!page.is_string())
                wrongType("pages");
            if (asPhotos || asPdf)
                refs << QString::fromStdString(page.get<std::string>());
        }
    }
    return refs;
}

QString PhotoNameOfReference(const QString& reference)
{
    return TPhotosEncodeDecode::PhotoFileName(reference.trimmed());
}

TAreaItemNotes& TAreaItemNoteHelper::notes()
{
    // Made on first use so that adding, deleting and ToJson work without an earlier FromJson. The
    // const getters cannot create the set and test Notes for null instead.
    if (!Notes)
        Notes = std::make_unique<TAreaItemNotes>();
    return *Notes;
}

void TAreaItemNoteHelper::FromJson(const QString& source)
{
    // The old notes are dropped before the new text is looked at. Pointers handed out earlier are
    // dead from here on, and if a member is refused later, the helper holds just the notes read up
    // to that point.
    Notes = std::make_unique<TAreaItemNotes>();
    const QString t = source.trimmed();
    if (t.isEmpty() || t.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return;
    QString why;
    const njson j = ParseJson(t.toUtf8(), &why);
    if (!j.is_object())
        throw EConversionError(why.isEmpty() ? QStringLiteral("Invalid notes JSON") : WrongShapeText(why));
    for (const njson* e : objects(j, "photoNotes")) {
        auto n = std::make_unique<TAreaItemPhotoNote>();
        n->id = text(*e, "id");
        n->hash = text(*e, "hash");
        n->text = text(*e, "text");
        n->photoPath = text(*e, "photoPath");
        n->lastChangedDateTime = date(*e);
        n->isReadOnly = flag(*e, "isReadOnly");
        Notes->photoNotes.push_back(std::move(n));
    }
    for (const njson* e : objects(j, "textNotes")) {
        auto n = std::make_unique<TAreaItemTextNote>();
        n->id = text(*e, "id");
        n->hash = text(*e, "hash");
        n->text = text(*e, "text");
        n->lastChangedDateTime = date(*e);
        n->userID = text(*e, "userID");
        n->userName = text(*e, "userName");
        Notes->textNotes.push_back(std::move(n));
    }
}

QString TAreaItemNoteHelper::ToJson()
{
    // Both arrays are created up front so that they appear even when empty: a helper without notes
    // gives {"photoNotes":[],"textNotes":[]}, which FromJson reads back as an empty set.
    njson j = njson::object();
    j["photoNotes"] = njson::array();
    j["textNotes"] = njson::array();
    for (const auto& n : notes().photoNotes)
        j["photoNotes"].push_back({{"id", n->id.toStdString()}, {"hash", n->hash.toStdString()},
                                   {"text", n->text.toStdString()}, {"photoPath", n->photoPath.toStdString()},
                                   {"lastChangedDateTime", dateText(n->lastChangedDateTime)},
                                   {"isReadOnly", n->isReadOnly}});
    for (const auto& n : notes().textNotes)
        j["textNotes"].push_back({{"id", n->id.toStdString()}, {"hash", n->hash.toStdString()},
                                  {"text", n->text.toStdString()},
                                  {"lastChangedDateTime", dateText(n->lastChangedDateTime)},
                                  {"userID", n->userID.toStdString()}, {"userName", n->userName.toStdString()}});
    return QString::fromStdString(j.dump());
}

QString TAreaItemNoteHelper::AddPhotoNote(const QString& hash, const QString& photoPath, const QString& t)
{
    auto n = std::make_unique<TAreaItemPhotoNote>();
    n->id = newId();
    n->hash = hash;
    n->text = t;
    n->lastChangedDateTime = QDateTime::currentDateTimeUtc();
    n->photoPath = QStringLiteral("mobile://") + photoPath;
    // Copied before the move, because n is null once the note belongs to the vector.
    const QString id = n->id;
    notes().photoNotes.push_back(std::move(n));
    return id;
}

QString TAreaItemNoteHelper::AddTextNote(const QString& hash, const QString& t)
{
    auto n = std::make_unique<TAreaItemTextNote>();
    n->id = newId();
    n->hash = hash;
    n->text = t;
    n->lastChangedDateTime = QDateTime::currentDateTimeUtc();
    // Without an application object the note is still added, with userID and userName left empty.
    if (GlobalApplication) {
        n->userID = GlobalApplication->GetUserID();
        n->userName = GlobalApplication->GetUserFullname();
    }
    const QString id = n->id;
    notes().textNotes.push_back(std::move(n));
    return id;
}

// The first match wins, and an unknown id gives null. The note stays owned by Notes: the pointer
// survives the adding of further notes, since the vector holds unique_ptrs, but not the note's
// deletion or a new FromJson.
TAreaItemPhotoNote* TAreaItemNoteHelper::GetPhotoNoteByID(const QString& id) const
{
    if (Notes)
        for (const auto& n : Notes->photoNotes)
            if (n->id == id)
                return n.get();
    return nullptr;
}

TAreaItemTextNote* TAreaItemNoteHelper::GetTextNoteByID(const QString& id) const
{
    if (Notes)
        for (const auto& n : Notes->textNotes)
            if (n->id == id)
                return n.get();
    return nullptr;
}

std::vector<TAreaItemPhotoNote*> TAreaItemNoteHelper::GetPhotoNotes() const
{
    std::vector<TAreaItemPhotoNote*> r;
    if (Notes)
        for (const auto& n : Notes->photoNotes)
            r.push_back(n.get());
    return r;
}

std::vector<TAreaItemTextNote*> TAreaItemNoteHelper::GetTextNotes() const
{
    std::vector<TAreaItemTextNote*> r;
    if (Notes)
        for (const auto& n : Notes->textNotes)
            r.push_back(n.get());
    return r;
}

std::vector<TAreaItemPhotoNote*> TAreaItemNoteHelper::GetPhotoNotesForHash(const QString& hash) const
{
    std::vector<TAreaItemPhotoNote*> r;
    for (TAreaItemPhotoNote* n : GetPhotoNotes())
        if (n->hash == hash)
            r.push_back(n);
    return r;
}

std::vector<TAreaItemTextNote*> TAreaItemNoteHelper::GetTextNotesForHash(const QString& hash) const
{
    std::vector<TAreaItemTextNote*> r;
    for (TAreaItemTextNote* n : GetTextNotes())
        if (n->hash == hash)
            r.push_back(n);
    return r;
}

void TAreaItemNoteHelper::ChangeNotesHash(const QString& oldHash, const QString& newHash)
{
    // The loops run over separate lists of pointers, so changing a hash does not disturb the
    // search. If newHash already has notes, the two groups merge and can no longer be told apart
    // by hash. The change times stay as they were.
    for (TAreaItemTextNote* n : GetTextNotesForHash(oldHash))
        n->hash = newHash;
    for (TAreaItemPhotoNote* n : GetPhotoNotesForHash(oldHash))
        n->hash = newHash;
}

void TAreaItemNoteHelper::DeletePhotoNote(const QString& id)
{
    auto& v = notes().photoNotes;
    for (auto it = v.begin(); it != v.end(); ++it)
        if ((*it)->id == id) {
            // Erasing frees the note and invalidates the iterator, so the loop must end here. An
            // id that is not found changes nothing.
            v.erase(it);
            return;
        }
}

void TAreaItemNoteHelper::DeleteTextNote(const QString& id)
{
    auto& v = notes().textNotes;
    for (auto it = v.begin(); it != v.end(); ++it)
        if ((*it)->id == id) {
            v.erase(it);
            return;
        }
}

QString TAreaItemNoteHelper::GetPhotoPath(const QString& uri)
{
    QString s = uri;
    s.remove(QStringLiteral("mobile://://"));
    s.remove(QStringLiteral("portal://://"));
    // Only the bare name joins the photos folder: a reference never
    // points outside it.
    const QString name = PhotoNameOfReference(s);
    return casehelpers::CombinePath(casehelpers::GetPhotosFolder(), name);
}

bool TAreaItemNoteHelper::IsMobile(const QString& uri)
{
    return uri.startsWith(QLatin1String("mobile://"), Qt::CaseInsensitive);
}
