#include "sync/area_item_notes.h"
#include "domain/case_helpers.h"
#include "platform/json/json_model.h"
#include "sync/application.h"
#include <QUuid>
#include <nlohmann/json.hpp>

using njson = nlohmann::ordered_json;

namespace {
QString text(const njson& j, const char* m)
{
    auto it = j.find(m);
    return it != j.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}
QDateTime date(const njson& j)
{
    return QDateTime::fromString(text(j, "lastChangedDateTime"), Qt::ISODateWithMs).toUTC();
}
std::string dateText(const QDateTime& d) { return d.toUTC().toString(Qt::ISODateWithMs).toStdString(); }
QString newId() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }
} // namespace

QString PhotoNameOfReference(const QString& reference)
{
    return TPhotosEncodeDecode::PhotoFileName(reference.trimmed());
}

TAreaItemNotes& TAreaItemNoteHelper::notes()
{
    if (!Notes)
        Notes = std::make_unique<TAreaItemNotes>();
    return *Notes;
}

void TAreaItemNoteHelper::FromJson(const QString& source)
{
    Notes = std::make_unique<TAreaItemNotes>();
    const QString t = source.trimmed();
    if (t.isEmpty() || t.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return;
    const QByteArray utf8 = t.toUtf8();
    const njson j = njson::parse(utf8.constData(), utf8.constData() + utf8.size(), nullptr, false);
    if (!j.is_object())
        throw EConversionError(QStringLiteral("Invalid notes JSON"));
    if (auto it = j.find("photoNotes"); it != j.end() && it->is_array())
        for (const njson& e : *it) {
            if (!e.is_object())
                throw EConversionError(QStringLiteral("Invalid notes JSON"));
            auto n = std::make_unique<TAreaItemPhotoNote>();
            n->id = text(e, "id");
            n->hash = text(e, "hash");
            n->text = text(e, "text");
            n->photoPath = text(e, "photoPath");
            n->lastChangedDateTime = date(e);
            n->isReadOnly = e.value("isReadOnly", false);
            Notes->photoNotes.push_back(std::move(n));
        }
    if (auto it = j.find("textNotes"); it != j.end() && it->is_array())
        for (const njson& e : *it) {
            if (!e.is_object())
                throw EConversionError(QStringLiteral("Invalid notes JSON"));
            auto n = std::make_unique<TAreaItemTextNote>();
            n->id = text(e, "id");
            n->hash = text(e, "hash");
            n->text = text(e, "text");
            n->lastChangedDateTime = date(e);
            n->userID = text(e, "userID");
            n->userName = text(e, "userName");
            Notes->textNotes.push_back(std::move(n));
        }
}

QString TAreaItemNoteHelper::ToJson()
{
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
    if (GlobalApplication) {
        n->userID = GlobalApplication->GetUserID();
        n->userName = GlobalApplication->GetUserFullname();
    }
    const QString id = n->id;
    notes().textNotes.push_back(std::move(n));
    return id;
}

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
