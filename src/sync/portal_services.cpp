#include "sync/portal_services.h"
#include "sync/catalog_swap.h"
#include "sync/catalog_loader.h"
#include "domain/case_helpers.h"
#include "domain/entities.h"
#include "domain/logging_setup.h"
#include "platform/files/atomic_write.h"
#include "sync/local_database.h"
#include "sync/sync_stages.h"
#include "sync/application.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>
#include <QUuid>
#include <algorithm>
#include <functional>
#include <limits>
#include <unordered_map>
#include <sys/stat.h>
#include <zip.h>

namespace {

enum class Shape { Array, Object };

// A GET whose 200 answer must be a JSON array of objects or one object;
// body (when given) receives the answer as it came.
bool getJson(TCDEToken* s, const QString& resource, const TQuery& query, Shape shape, TJson& out,
             int& responseCode, QString& errorString, bool withResponseText, QByteArray* body = nullptr)
{
    errorString.clear();
    const TRestResult r = s->Execute("GET", resource, s->WithToken(query));
    responseCode = r.status;
    if (!r.complete) {
        errorString = s->RestErrorText(r, withResponseText);
        return false;
    }
    if (r.status != 200) {
        errorString = FailureText(r);
        return false;
    }
    QString why;
    out = ParseJson(r.body, &why);
    bool ok = shape == Shape::Array ? out.is_array() : out.is_object();
    if (ok && shape == Shape::Array)
        for (const TJson& e : out)
            ok = ok && e.is_object();
    if (!ok) {
        errorString = WrongShapeText(why);
        return false;
    }
    if (body)
        *body = r.body;
    return true;
}

bool getList(TCDEToken* s, const QString& resource, const TQuery& query, std::vector<TJson>& list,
             int& responseCode, QString& errorString, bool withResponseText, QByteArray* body = nullptr)
{
    list.clear();
    TJson j;
    if (!getJson(s, resource, query, Shape::Array, j, responseCode, errorString, withResponseText, body))
        return false;
    for (TJson& e : j)
        list.push_back(std::move(e));
    return true;
}

// For each object of an array, the text of its member name as the answer
// wrote it when that member is a number ("" otherwise): the parsed value
// of a number that is no 64-bit integer is a double, which cannot tell
// -9223372036854775809 from -9223372036854775808.
struct MemberNumberTexts : nlohmann::json_sax<TJson> {
    MemberNumberTexts(std::string name, std::vector<std::string>& texts) : name(std::move(name)), texts(texts) {}

    // A value at an element's member level; the member's when it is the one wanted.
    bool value(const std::string& text)
    {
        if (depth == 2 && atMember)
            texts.back() = text;
        atMember = false;
        return true;
    }
    bool null() override { return value({}); }
    bool boolean(bool) override { return value({}); }
    bool number_integer(number_integer_t v) override { return value(std::to_string(v)); }
    bool number_unsigned(number_unsigned_t v) override { return value(std::to_string(v)); }
    bool number_float(number_float_t, const string_t& s) override { return value(s); }
    bool string(string_t&) override { return value({}); }
    bool binary(binary_t&) override { return value({}); }
    bool start_object(std::size_t) override
    {
        value({});
        if (++depth == 2)
            texts.emplace_back();
        return true;
    }
    bool start_array(std::size_t) override
    {
        value({});
        ++depth;
        return true;
    }
    bool end_object() override
    {
        --depth;
        return true;
    }
    bool end_array() override
    {
        --depth;
        return true;
    }
    bool key(string_t& k) override
    {
        atMember = depth == 2 && k == name;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    std::string name;
    std::vector<std::string>& texts;
    int depth = 0;
    bool atMember = false;
};

// The catalog's search index, at the archive's root: every catalog has one.
const QString kSearchIndexName = QStringLiteral("searchIndex.csv");

// An entry name that stays inside the folder it is extracted to.
bool safeEntryName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'))
        || name.contains(QLatin1Char(':')) || name.contains(QLatin1Char('\\')))
        return false;
    for (const QString& part : name.split(QLatin1Char('/')))
        if (part == QLatin1String(".."))
            return false;
    return true;
}

// An entry name as the extraction puts it on disk: parts separated by '/',
// empty and "." parts dropped ("a//b" and "./a" land where "a/b" and "a" do).
QString extractedPath(const QString& name)
{
    QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    parts.removeAll(QStringLiteral("."));
    return parts.join(QLatin1Char('/'));
}

// The paths the entries of an archive take, told apart as a folder of any
// file system tells names apart: without regard to case. Two entries that
// would land on one path (or a file where another entry needs a folder)
// would merge on extraction, the last copy winning.
class ExtractedPaths {
public:
    // False when the entry lands where an earlier one did.
    bool add(const QString& name)
    {
        const QString path = extractedPath(name).toCaseFolded();
        const bool folder = name.endsWith(QLatin1Char('/'));
        // Its parent folders first.
        for (qsizetype at = path.indexOf(QLatin1Char('/')); at >= 0; at = path.indexOf(QLatin1Char('/'), at + 1))
            if (!place(path.left(at), true))
                return false;
        return place(path, folder);
    }

private:
    bool place(const QString& path, bool folder)
    {
        const auto [it, added] = m_folder.try_emplace(path, folder);
        // A folder may be named again (by an entry of its own and by the
        // files in it); a file only once, and never where a folder is.
        return added || (folder && it->second);
    }
    std::unordered_map<QString, bool> m_folder;  // path -> is a folder
};

// Why the search index of a new catalog cannot serve, or "": it must hold
// an entry (a line of at least five fields), and every class it names
// needs its catalog file ("<class>.csv" beside it), not empty. sizes: the
// bytes written per entry path.
QString catalogProblem(const QString& folder, const std::unordered_map<QString, qint64>& sizes)
{
    QFile file(QDir(folder).filePath(kSearchIndexName));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("The catalog's search index cannot be read: ") + file.errorString();
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    QSet<QString> classes;
    QString line;
    while (in.readLineInto(&line)) {
        const QStringList fields = SplitCatalogLine(line);
        if (fields.size() >= 5)
            classes.insert(fields[1]);
    }
    if (classes.isEmpty())
        return QStringLiteral("The catalog's search index holds no entry");
    QStringList sorted(classes.begin(), classes.end());
    sorted.sort();
    for (const QString& cls : sorted) {
        const QString name = cls + QStringLiteral(".csv");
        const auto it = sizes.find(name);
        if (it == sizes.end())
            return QStringLiteral("The catalog archive holds no catalog file for %1: %2").arg(cls, name);
        if (it->second == 0)
            return QStringLiteral("The catalog archive holds an empty catalog file: ") + name;
    }
    return {};
}

// Extracts every entry of the archive into folder; false (with a text) when
// the archive cannot be read, holds an entry that could leave the folder or
// two entries that land in one place, goes beyond one of the limits, is no
// catalog that can serve (catalogProblem), or the session was aborted
// meanwhile. The limits hold for the bytes really expanded, whatever the
// entries declare.
bool extractArchive(const QByteArray& bytes, const QString& folder, const TCatalogLimits& limits,
                    const std::function<bool()>& aborted, QString& errorString)
{
    const QString unreadable = QStringLiteral("The catalog archive cannot be read");
    // An empty answer would open as an archive without entries.
    if (bytes.isEmpty()) {
        errorString = unreadable;
        return false;
    }
    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t* src = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &zerr);
    zip_t* za = src ? zip_open_from_source(src, ZIP_RDONLY, &zerr) : nullptr;
    if (!za) {
        if (src)
            zip_source_free(src);
        errorString = unreadable;
        zip_error_fini(&zerr);
        return false;
    }
    struct Closer {
        zip_t* z;
        ~Closer() { zip_discard(z); }
    } closer{za};
    auto refuse = [&](const QString& text) {
        errorString = text;
        logsetup::WriteLogEntry(6, errorString);
        return false;
    };
    const zip_int64_t n = zip_get_num_entries(za, 0);
    if (n > limits.maxEntries)
        return refuse(QStringLiteral("The catalog archive holds more than %1 entries").arg(limits.maxEntries));
    const qint64 archiveBytes = std::max<qint64>(bytes.size(), 1);
    const qint64 byRatio = limits.maxRatio > std::numeric_limits<qint64>::max() / archiveBytes
                               ? std::numeric_limits<qint64>::max()
                               : limits.maxRatio * archiveBytes;
    // The expanded size checked against both limits, with the text of the
    // one that is passed.
    auto tooLarge = [&](qint64 expanded) {
        if (expanded > limits.maxExpandedBytes)
            return refuse(
                QStringLiteral("The catalog archive expands to more than %1 bytes").arg(limits.maxExpandedBytes));
        if (expanded > byRatio)
            return refuse(QStringLiteral("The catalog archive expands to more than %1 times its size").arg(limits.maxRatio));
        return true;
    };
    auto canceled = [&] {
        errorString = QStringLiteral("Operation canceled");
        return false;
    };
    // A file that cannot be written is told by its name and the system's
    // reason (a full disk, a size limit).
    auto writeFailed = [&](const QString& name, const QString& why) {
        return refuse(QStringLiteral("The catalog entry cannot be written: %1: %2").arg(name, why));
    };
    // Every entry is checked before anything is written. An archive
    // without the catalog's search index is no catalog: it would leave an
    // empty catalog in place of the one there is.
    qint64 declared = 0;
    bool hasSearchIndex = false;
    ExtractedPaths paths;
    for (zip_int64_t i = 0; i < n; ++i) {
        const QString name = QString::fromUtf8(zip_get_name(za, zip_uint64_t(i), 0));
        hasSearchIndex = hasSearchIndex || (!name.endsWith(QLatin1Char('/')) && extractedPath(name) == kSearchIndexName);
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(za, zip_uint64_t(i), 0, &opsys, &attributes);
        const bool link = opsys == ZIP_OPSYS_UNIX && S_ISLNK((attributes >> 16) & 0xFFFF);
        if (!safeEntryName(name) || link)
            return refuse(QStringLiteral("The catalog archive holds an unsafe entry: ") + name);
        if (!paths.add(name))
            return refuse(QStringLiteral("The catalog archive holds an entry twice: ") + name);
        zip_stat_t st;
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
            declared = st.size > zip_uint64_t(std::numeric_limits<qint64>::max() - declared)
                           ? std::numeric_limits<qint64>::max()
                           : declared + qint64(st.size);
    }
    if (!hasSearchIndex) {
        errorString = unreadable;
        return false;
    }
    if (!tooLarge(declared))
        return false;
    QDir dir(folder);
    qint64 expanded = 0;
    std::unordered_map<QString, qint64> sizes;  // bytes written per file
    for (zip_int64_t i = 0; i < n; ++i) {
        if (aborted())
            return canceled();
        const QString name = QString::fromUtf8(zip_get_name(za, zip_uint64_t(i), 0));
        if (name.endsWith(QLatin1Char('/'))) {
            dir.mkpath(name);
            continue;
        }
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        zip_file_t* zf = zip_fopen_index(za, zip_uint64_t(i), 0);
        if (!zf) {
            errorString = unreadable;
            return false;
        }
        // Unbuffered: the entry goes out in large pieces anyway, and every
        // write the system refuses is seen where it happens.
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            zip_fclose(zf);
            return writeFailed(name, out.errorString());
        }
        struct FileCloser {
            zip_file_t* f;
            ~FileCloser() { zip_fclose(f); }
        } fileCloser{zf};
        char buf[65536];
        zip_int64_t got = 0;
        qint64& size = sizes[extractedPath(name)];
        while ((got = zip_fread(zf, buf, sizeof buf)) > 0) {
            expanded += got;
            size += got;
            if (!tooLarge(expanded))
                return false;
            if (aborted())
                return canceled();
            QString why;
            if (!files::WriteFully(out, buf, got, &why))
                return writeFailed(name, why);
        }
        // An entry whose data is damaged (its check sum fails) ends the read.
        if (got < 0) {
            errorString = unreadable;
            return false;
        }
    }
    if (const QString problem = catalogProblem(folder, sizes); !problem.isEmpty())
        return refuse(problem);
    return true;
}

} // namespace

TCatalogLimits& TCatalogLimits::Default()
{
    static TCatalogLimits limits;
    return limits;
}

QString ActivityDateTimeText()
{
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

QString BareServerFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return {};
    for (QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return {};
    return name;
}

bool TCDEValueListTypes::GetValueListTypes(int& responseCode, QString& errorString)
{
    return getList(fSession, QStringLiteral("ValueListTypes"), {}, data, responseCode, errorString, true);
}

bool TCDEAreaItemTypes::GetAreaItemTypes(int& responseCode, QString& errorString)
{
    return getList(fSession, QStringLiteral("AreaItemTypes/MappingGroups"), {}, data, responseCode, errorString, true);
}

bool TCDEValueListItems::GetAllValueListItems(const QString& classIdentifier, int& responseCode,
                                              QString& errorString)
{
    integerValueTexts.clear();
    QByteArray body;
    if (!getList(fSession, QStringLiteral("ValueListItems"), {{QStringLiteral("classIdentifier"), classIdentifier}},
                 data, responseCode, errorString, true, &body))
        return false;
    // The answer was read once already: it is JSON and nests within bounds.
    MemberNumberTexts texts("IntegerValue", integerValueTexts);
    TJson::sax_parse(body.constData(), body.constData() + body.size(), &texts);
    integerValueTexts.resize(data.size());
    return true;
}

bool TCDEAreaItems::AreaItemsForUserAsZIP(int /*responseCode*/, QString& errorString)
{
    // The catalog is replaced under its lock, after any other program's
    // update of it.
    TCatalogLock lock;
    QString why;
    if (!lock.Take([this] { return fSession->IsAborted(); }, &why)) {
        errorString = why.isEmpty() ? QStringLiteral("The catalog update was stopped")
                                    : QStringLiteral("The catalog cannot be locked: ") + why;
        return false;
    }
    TCatalogSwap swap;
    const bool ok = DownloadCatalog(swap, errorString) && swap.Apply(errorString);
    if (ok)
        swap.Keep();
    if (const QString report = swap.Close(); !report.isEmpty())
        errorString = ok ? report : errorString + QStringLiteral(". ") + report;
    return ok;
}

bool TCDEAreaItems::DownloadCatalog(TCatalogSwap& swap, QString& errorString)
{
    errorString.clear();
    const TRestResult r = fSession->Execute("GET", QStringLiteral("AreaItems/AreaItemsForUserAsZIP"), fSession->WithToken());
    if (!r.complete) {
        errorString = fSession->RestErrorText(r, true);
        return false;
    }
    if (r.status != 200) {
        errorString = FailureText(r);
        return false;
    }
    if (!QDir().mkpath(swap.NewFolder())) {
        errorString = QStringLiteral("The catalog folder cannot be created");
        return false;
    }
    if (!extractArchive(r.body, swap.NewFolder(), limits, [this] { return fSession->IsAborted(); }, errorString))
        return false;
    QString writeError;
    if (!files::WriteAtomically(swap.NewArchive(), r.body, &writeError)) {
        errorString = QStringLiteral("The catalog archive cannot be written: ") + writeError;
        return false;
    }
    return true;
}

bool TCDEAreaItems::GetAreaItemListHash(const QString& classIdentifier, int /*responseCode*/, QString& errorString,
                                        QString& listHash)
{
    listHash.clear();
    int code = 0;
    TJson j;
    if (!getJson(fSession, QStringLiteral("AreaItems/ListHash"), {{QStringLiteral("classIdentifier"), classIdentifier}},
                 Shape::Object, j, code, errorString, true))
        return false;
    listHash = JsonText(j, "hash");
    return true;
}

bool TCDEAreaItems::GetAreaItemsCounts(int /*responseCode*/, QString& errorString)
{
    int code = 0;
    return getList(fSession, QStringLiteral("AreaItems/AllAreaItemCounts"), {}, areaItemsAndCounts, code, errorString, true);
}

bool TCDEAreaItems::GetAreaItemsSearchAndPage(const QString& classIdentifier, int startIndex, int itemCount,
                                              int& objectCount, int /*responseCode*/, QString& errorString)
{
    int code = 0;
    TJson j;
    objectCount = 0;
    if (!getJson(fSession, QStringLiteral("AreaItems/AreaItemSearchAndPage"),
                 {{QStringLiteral("classIdentifier"), classIdentifier},
                  {QStringLiteral("startIndex"), QString::number(startIndex)},
                  {QStringLiteral("itemCount"), QString::number(itemCount)}},
                 Shape::Object, j, code, errorString, true))
        return false;
    auto it = j.find("items");
    if (it != j.end() && it->is_array()) {
        data = *it;
        objectCount = int(data.size());
    } else {
        data = TJson();
    }
    return true;
}

bool TCDEPrograms::descriptors(const QString& resource, int& responseCode, QString& errorString, bool withResponse)
{
    programs.clear();
    return getList(fSession, resource, {}, programDescriptors, responseCode, errorString, withResponse);
}

bool TCDEPrograms::GetAllPrograms(int& responseCode, QString& errorString)
{
    return descriptors(QStringLiteral("Programs"), responseCode, errorString, false);
}

bool TCDEPrograms::GetAssignedPrograms(int& responseCode, QString& errorString)
{
    return descriptors(QStringLiteral("Programs/AssignedPrograms"), responseCode, errorString, true);
}

bool TCDEPrograms::program(const QString& resource, const QString& id, int& responseCode, QString& errorString)
{
    TJson j;
    if (!getJson(fSession, resource, {{QStringLiteral("id"), id}}, Shape::Object, j, responseCode, errorString, false))
        return false;
    programs.push_back(std::move(j));
    return true;
}

bool TCDEPrograms::GetProgram(const QString& programID, int& responseCode, QString& errorString)
{
    return program(QStringLiteral("Programs/Program"), programID, responseCode, errorString);
}

bool TCDEPrograms::GetProgramCompressed(const QString& programID, int& responseCode, QString& errorString)
{
    return program(QStringLiteral("Programs/ProgramCompressed"), programID, responseCode, errorString);
}

bool TCDEFiles::GetAssignedFiles(bool onlyOpenFiles, int& responseCode, QString& errorString)
{
    files.clear();
    return getList(fSession, QStringLiteral("Files/AssignedFiles"),
                   {{QStringLiteral("onlyOpenFiles"), onlyOpenFiles ? QStringLiteral("true") : QStringLiteral("false")}},
                   fileDescriptors, responseCode, errorString, false);
}

bool TCDEFiles::GetFile(const QString& fileID, int& responseCode, QString& errorString)
{
    TJson j;
    if (!getJson(fSession, QStringLiteral("Files/File"),
                 {{QStringLiteral("id"), fileID}, {QStringLiteral("enableMultiInstallerMode"), QStringLiteral("true")}},
                 Shape::Object, j, responseCode, errorString, false))
        return false;
    files.append(fSession->LastResponseText());
    return true;
}

bool TCDEPhotos::GetPhoto(const QString& photoURL, int /*responseCode*/, QString& errorString, QByteArray& data)
{
    data.clear();
    int code = 0;
    TJson j;
    if (!getJson(fSession, QStringLiteral("Photos/Photo"), {{QStringLiteral("photoURI"), photoURL}}, Shape::Object, j,
                 code, errorString, true))
        return false;
    // An answer without the photo's bytes as text is no photo: nothing
    // must be written for it.
    auto member = j.find("data");
    if (member == j.end() || !member->is_string()) {
        errorString = WrongShapeText();
        return false;
    }
    const QByteArray b64 = QByteArray::fromStdString(member->get<std::string>());
    auto decoded = QByteArray::fromBase64Encoding(QByteArray(b64).replace("\r", "").replace("\n", ""),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        errorString = WrongShapeText();
        return false;
    }
    data = *decoded;
    return true;
}

namespace {
// A PUT or POST of a JSON body with the token in the query.
TRestResult sendJson(TCDEToken* s, const QByteArray& method, const QString& resource, const TJson& body)
{
    return s->Execute(method, resource, s->WithToken(), QByteArray::fromStdString(body.dump()), true);
}

QString mimeBase64(const QByteArray& data)
{
    const QByteArray b = data.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < b.size(); i += 76) {
        if (i)
            out += "\r\n";
        out += b.mid(i, 76);
    }
    return QString::fromLatin1(out);
}
} // namespace

bool TCDEPhotos::PutPhoto(const QString& photoURL, int /*responseCode*/, QString& errorString, const QByteArray& data)
{
    errorString.clear();
    TJson body = TJson::object();
    body["name"] = photoURL.toStdString();
    body["data"] = mimeBase64(data).toStdString();
    const TRestResult r = sendJson(fSession, "PUT", QStringLiteral("Photos/Photo"), body);
    if (!r.complete) {
        errorString = fSession->RestErrorText(r, true);
        return false;
    }
    if (r.status == 200 || r.status == 409)
        return true;
    errorString = FailureText(r);
    return false;
}

bool TCDEFileActivities::PutActivity(const QString& fileID, const QString& fileType, int activity,
                                     int /*responseCode*/, QString& errorString)
{
    TJson body = TJson::object();
    body["ID"] = "";
    body["userID"] = fSession->UserOID().toStdString();
    body["fileID"] = fileID.toStdString();
    body["ActivityDateTime"] = ActivityDateTimeText().toStdString();
    body["activity"] = activity;
    body["fileType"] = fileType.toStdString();
    errorString.clear();
    const TRestResult r = sendJson(fSession, "PUT", QStringLiteral("FileActivities/Activity"), body);
    // A report that got no answer is not worth a new login and a retry:
    // the call counts as made, with the reason in the error text.
    if (!r.complete) {
        errorString = fSession->RestErrorText(r, true);
        return true;
    }
    if (r.status == 200)
        return true;
    errorString = r.status == 404 ? QStringLiteral("File not on core!") : FailureText(r);
    return false;
}

TJson NewEmailModel()
{
    return {{"sendTo", ""}, {"subject", ""}, {"body", ""}, {"attachments", TJson::array()}};
}

void AddAttachment(TJson& email, const QString& attachmentType, const QString& attachmentFilename,
                   const QString& attachmentData)
{
    email["attachments"].push_back({{"attachment", attachmentData.toStdString()},
                                    {"attachmentType", attachmentType.toStdString()},
                                    {"attachmentFilename", attachmentFilename.toStdString()}});
}

bool TCDEEmails::PutEmail(const TJson& email, int /*responseCode*/, QString& errorString)
{
    errorString.clear();
    const TRestResult r = sendJson(fSession, "PUT", QStringLiteral("Email"), email);
    if (!r.complete) {
        errorString = fSession->RestErrorText(r, true);
        return false;
    }
    if (r.status == 200)
        return true;
    errorString = FailureText(r);
    return false;
}

bool TCDEFiles::upload(const QString& resource, TIBF_File* fileData, bool prepare, int& responseCode,
                       QString& errorString, QString& fileID)
{
    errorString.clear();
    fileID = orm::ObjectManager::idText(GlobalLocalDatabase->ObjectManager()->idOf(fileData));
    fileID.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    const bool markAsDone = casehelpers::IsFileMarkedAsDone(fileData);
    const bool changed = casehelpers::IsFileChanged(fileData);
    if (!markAsDone && !changed)
        return true;
    if (!FileGraphWriter())
        throw EInvalidOperation(QStringLiteral("The audit file writer is not available"));
    if (prepare)
        casehelpers::PrepareFileForUpload(fileData);
    const QString text = FileGraphWriter()(fileData);
    const TRestResult r = fSession->Execute(
        "POST", resource,
        fSession->WithToken({{QStringLiteral("id"), fileID},
                             {QStringLiteral("markAsDone"), markAsDone ? QStringLiteral("true") : QStringLiteral("false")},
                             {QStringLiteral("isFileChanged"), changed ? QStringLiteral("true") : QStringLiteral("false")}}),
        text.toUtf8(), true);
    responseCode = r.status;
    fileID.clear();
    if (!r.complete) {
        errorString = prepare ? fSession->RestErrorText(r, false, QStringLiteral("REST Exception: "))
                              : fSession->RestErrorText(r, true);
        return false;
    }
    // Only a text names a file: any other "ID" names none.
    fileID = JsonText(ParseJson(r.body), "ID");
    switch (r.status) {
    case 200:
        return true;
    case 400:
        errorString = QStringLiteral("File upload failed: ") + r.statusText;
        return false;
    case 409:
        errorString = QStringLiteral("File is locked");
        return true;
    case 500:
        errorString = QStringLiteral("Server Error: ") + r.statusText;
        return false;
    default:
        errorString = StatusText(r);
        return false;
    }
}

bool TCDEFiles::PostOrPutFile(TIBF_File* fileData, int& responseCode, QString& errorString, QString& fileID)
{
    return upload(QStringLiteral("Files/PostOrPutFile"), fileData, true, responseCode, errorString, fileID);
}

bool TCDEFiles::PutFailedFile(TIBF_File* fileData, int& responseCode, QString& errorString, QString& fileID)
{
    return upload(QStringLiteral("Files/PutFailedFile"), fileData, false, responseCode, errorString, fileID);
}

bool TCDEPhotos::PutPhotoZip(const QString& zipFileName, int /*responseCode*/, QString& errorString)
{
    QFile file(zipFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot open file \"%1\"").arg(zipFileName), 2);
    const QByteArray boundary = "----vorn" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    QByteArray body = "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"file\"; filename=\""
        + QFileInfo(zipFileName).fileName().toUtf8().replace('"', "") + "\"\r\n";
    body += "Content-Type: application/zip\r\n\r\n";
    body += file.readAll();
    body += "\r\n--" + boundary + "--\r\n";
    errorString.clear();
    const TRestResult r = fSession->Execute("PUT", QStringLiteral("Photos/PhotoZip"), fSession->WithToken(), body, true,
                                            "multipart/form-data; boundary=" + boundary);
    if (!r.complete) {
        errorString = fSession->RestErrorText(r, true);
        return false;
    }
    if (r.status == 200 || r.status == 409)
        return true;
    errorString = FailureText(r);
    return false;
}
