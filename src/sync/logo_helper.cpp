/*
 * Maps utility names to logo files and stores the map as associations.json in the logos folder.
 * Initialize loads it without the entries whose file is gone; IntegrateProgramAndFileLogos then
 * lays the associations of the stored programs over it and saves the result. GetLogoData answers
 * from the map in memory, and file names become paths through logoPath alone.
 */
#include "sync/logo_helper.h"
#include "domain/case_helpers.h"
#include "domain/entities.h"
#include "domain/logging_setup.h"
#include "platform/files/atomic_write.h"
#include "platform/json/json_model.h"
#include "sync/application.h"
#include "sync/local_database.h"
#include "sync/portal_services.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString associationsPath()
{
    return QDir(casehelpers::GetLogosFolder()).filePath(QStringLiteral("associations.json"));
}

// Items of a JSONProgramLogos text; blanks or null give none, other texts
// that are no object raise EConversionError.
QList<QPair<QString, QString>> readItems(const QString& text)
{
    QList<QPair<QString, QString>> r;
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("null"))
        return r;
    const TJson j = ParseJson(t.toUtf8());
    if (!j.is_object())
        throw EConversionError(QStringLiteral("Invalid logo associations"));
    auto it = j.find("items");
    // An object without an items array counts as having no logos, not as an error.
    if (it == j.end() || !it->is_array())
        return r;
    for (const TJson& e : *it)
        r.append({JsonText(e, "utilityName"), JsonText(e, "logoFilename")});
    return r;
}


} // namespace

QString TLogoHelper::logoPath(const QString& name) const
{
    const QString bare = BareServerFileName(name);
    return bare.isEmpty() ? QString() : QDir(casehelpers::GetLogosFolder()).filePath(bare);
}

// Keeps one entry per utility: a later file replaces an earlier one in its place.
void TLogoHelper::set(const QString& utility, const QString& file)
{
    for (auto& a : associations)
        if (a.first == utility) {
            a.second = file;
            return;
        }
    associations.append({utility, file});
}

void TLogoHelper::Initialize()
{
    associations.clear();
    const QString path = associationsPath();
    QList<QPair<QString, QString>> items;
    if (QFile::exists(path)) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw EInOutError(QStringLiteral("Cannot read ") + path, 5);
        items = readItems(QString::fromUtf8(f.readAll()));
    } else {
        // The map was just cleared, so this writes a file with an empty items array.
        Save();
    }
    for (const auto& item : items) {
        const QString p = logoPath(item.second);
        // Entries without a file drop out before the duplicate check, so two entries for one
        // utility raise an error just when both files exist.
        if (p.isEmpty() || !QFileInfo::exists(p))
            continue;
        for (const auto& a : associations)
            if (a.first == item.first)
                throw EListError(QStringLiteral("Duplicates not allowed"));
        associations.append(item);
    }
}

QStringList TLogoHelper::IntegrateProgramAndFileLogos()
{
    QStringList missing;
    for (TIBF_Program* p : GlobalLocalDatabase->ObjectManager()->findAll<TIBF_Program>()) {
        const QString logos = p->Logos().valueOrDefault();
        if (logos.isEmpty())
            continue;
        for (const auto& item : readItems(logos)) {
            if (BareServerFileName(item.second).isEmpty()) {
                logsetup::WriteLogEntry(6, QStringLiteral("Logo file name refused: ") + item.second);
                // A refused name leaves the utility's earlier association in force.
                continue;
            }
            set(item.first, item.second);
        }
    }
    Save();
    // Associations with missing files are saved all the same, so the caller can still fetch the
    // files; the next Initialize drops those still absent. A missing file that two utilities share
    // is listed twice.
    for (const auto& a : associations)
        if (!QFileInfo::exists(logoPath(a.second)))
            missing.append(a.second);
    return missing;
}

void TLogoHelper::Save()
{
    TJson j = TJson::object();
    j["items"] = TJson::array();
    for (const auto& a : associations)
        j["items"].push_back({{"utilityName", a.first.toStdString()}, {"logoFilename", a.second.toStdString()}});
    files::WriteAtomicallyOrRaise(associationsPath(), QByteArray::fromStdString(j.dump()));
}

QByteArray TLogoHelper::GetLogoData(const QString& utilityName) const
{
    for (const auto& a : associations)
        if (a.first == utilityName) {
            QFile f(logoPath(a.second));
            // A file that cannot be opened gives empty data, just like a utility without an
            // association.
            if (f.open(QIODevice::ReadOnly))
                return f.readAll();
        }
    return {};
}
