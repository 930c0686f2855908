/*
 * Sends the portal's HTTP requests, waits for each in a local event loop and puts failures into
 * texts a user can read. Login, logout and profile calls go through Execute, whose TRestResult
 * separates a request that got no whole response (worded by RestErrorText) from one answered with
 * an unwanted status (worded by FailureText). GetToken has to succeed first: it stores the token
 * that WithToken puts first in a query and the user id that GetUser asks for. Abort may come from
 * another thread; the atomic flag and the loop pointer behind its mutex are what it shares with
 * the running request.
 */
#include "sync/portal_session.h"
#include <algorithm>
#include "domain/entities.h"
#include "platform/json/json_nesting.h"
#include "sync/application.h"
#include "sync/local_database.h"
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

// A number or null under the member reads as empty, just like a missing member. A caller that must
// tell these apart looks at the member itself, as GetToken does for the token.
QString JsonText(const TJson& j, const char* member)
{
    if (!j.is_object())
        return {};
    auto it = j.find(member);
    if (it == j.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

TJson ParseJson(const QByteArray& body, QString* why)
{
    return json::ParseBounded(body, nullptr, why);
}

QString WrongShapeText() { return QStringLiteral("Unexpected answer from the server"); }

QString WrongShapeText(const QString& why)
{
    return why.isEmpty() ? WrongShapeText() : WrongShapeText() + QStringLiteral(": ") + why;
}

QString ConventionText(const TRestResult& r)
{
    if (r.status == 401)
        return QStringLiteral("Username or Password is invalid!");
    if (r.status == 500)
        return QStringLiteral("Connection Failed: ") + r.statusText;
    return {};
}

QString BodyText(const QByteArray& body)
{
    // Stateless makes a sequence cut off at the end of the body an error instead of holding it
    // back for a next call. The bytes are decoded when text is built, so hasError has to be asked
    // after that.
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decode(body);
    if (decode.hasError())
        return {};
    // Valid UTF-8 can still be binary: a ZIP archive starts with "PK" and the bytes 3 and 4, and
    // the 3 is enough to reject it here.
    for (QChar c : text)
        if ((c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            || c.unicode() == 0x7F)
            return {};
    return text;
}

QString FailureText(const TRestResult& r)
{
    const QString text = ConventionText(r);
    return text.isEmpty() ? StatusText(r) : text;
}

QString MessageText(const QString& text)
{
    constexpr qsizetype kLength = 300;
    // Line breaks and runs of white space become single blanks before the length is measured. A
    // line of 300 characters stays whole; one of 301 becomes 300 plus the three dots.
    QString line = text.simplified();
    if (line.size() > kLength)
        line = line.left(kLength) + QStringLiteral("...");
    return line;
}

QString StatusText(const TRestResult& r)
{
    // Status 404 with the reason "Not Found" and a body of "No such" and "file" on two lines gives
    // "HTTP 404 Not Found: No such file".
    const QString text = MessageText(BodyText(r.body));
    QString status = QStringLiteral("HTTP %1").arg(r.status);
    if (!r.statusText.isEmpty())
        status += QLatin1Char(' ') + r.statusText;
    return text.isEmpty() ? status : status + QStringLiteral(": ") + text;
}

// The reference lets a caller change the default, here five minutes. The constructor copies it, so
// sessions that already exist keep their value. The two defaults below work the same way.
int& TCDEToken::DefaultTimeoutMs()
{
    static int ms = 300000;
    return ms;
}

int& TCDEToken::DefaultTotalTimeoutMs()
{
    static int ms = 3600000;
    return ms;
}

qint64& TCDEToken::DefaultMaxResponseBytes()
{
    static qint64 bytes = qint64(512) * 1024 * 1024;
    return bytes;
}

TCDEToken::TCDEToken(const QString& url)
    : baseURL(url), serviceURL(url + QStringLiteral("/cde/v1/")), timeoutMs(DefaultTimeoutMs()),
      totalTimeoutMs(DefaultTotalTimeoutMs()), maxResponseBytes(DefaultMaxResponseBytes())
{
}

// Defined here because the header only declares QNetworkAccessManager, and the unique_ptr needs
// the whole type to delete it.
TCDEToken::~TCDEToken() = default;

// A network manager belongs to the thread that created it. After this call the next Execute
// creates a new one in its own thread.
void TCDEToken::ReleaseNetwork() { m_nam.reset(); }

QString TCDEToken::RestErrorText(const TRestResult& r, bool withResponse, const QString& prefix) const
{
    return prefix + r.message + (withResponse ? MessageText(LastResponseText()) : QString());
}

TQuery TCDEToken::WithToken(const TQuery& more) const
{
    TQuery q{{QStringLiteral("accessToken"), fToken}};
    q.append(more);
    return q;
}

// The quit is queued because a direct one has no effect on a loop that is published but not yet
// running; the queued one is delivered once it runs. Holding the mutex keeps the loop alive until
// the call is posted.
void TCDEToken::Abort()
{
    m_aborted = true;
    std::lock_guard<std::mutex> lock(m_loopMutex);
    if (m_loop)
        QMetaObject::invokeMethod(m_loop, "quit", Qt::QueuedConnection);
}

TRestResult TCDEToken::Execute(const QByteArray& method, const QString& resource, const TQuery& query,
                               const QByteArray& body, bool hasBody, const QByteArray& contentType)
{
    TRestResult r;
    m_lastBody.clear();
    const bool afterAbort = m_afterAbortLimitMs >= 0;
    if (m_aborted && !afterAbort) {
        r.message = QStringLiteral("Operation canceled");
        return r;
    }
    if (!m_nam)
        m_nam = std::make_unique<QNetworkAccessManager>();
    QByteArray encoded = (serviceURL + resource).toUtf8();
    // Names and values are encoded one by one, so a value like "a&b=c" goes out as "a%26b%3Dc" and
    // cannot split the query. The resource is appended as it is.
    for (qsizetype i = 0; i < query.size(); ++i) {
        encoded += (i == 0 ? '?' : '&');
        encoded += QUrl::toPercentEncoding(query[i].first);
        encoded += '=';
        encoded += QUrl::toPercentEncoding(query[i].second);
    }
    const QUrl url = QUrl::fromEncoded(encoded, QUrl::StrictMode);
    // Qt's own text for a missing scheme ("Protocol \"\" is unknown") does
    // not tell the user what to change.
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) {
        r.message = QStringLiteral("The service address \"%1\" must start with http:// or https://").arg(baseURL);
        return r;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    request.setRawHeader("Accept", "*/*");
    // Redirects are not followed: a 302 comes back as a complete answer with that status, and the
    // calls below treat it like any other status but 200.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = m_nam->sendCustomRequest(request, method, hasBody ? body : QByteArray());
    QEventLoop loop;
    // The idle timer restarts whenever bytes move; the total timer does not.
    QTimer idle;
    QTimer total;
    idle.setSingleShot(true);
    total.setSingleShot(true);
    bool timedOut = false;
    bool tooLarge = false;
    // Marks the end as a time-out. A loop that ends with the reply unfinished and neither flag set
    // was ended by Abort.
    auto expire = [&] {
        timedOut = true;
        loop.quit();
    };
    QObject::connect(&idle, &QTimer::timeout, &loop, expire);
    QObject::connect(&total, &QTimer::timeout, &loop, expire);
    // A negative cap switches the check off. An unknown total is reported as -1 and so never
    // exceeds a cap.
    auto exceeds = [&](qint64 bytes) { return maxResponseBytes >= 0 && bytes > maxResponseBytes; };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && exceeds(length.toLongLong())) {
            tooLarge = true;
            loop.quit();
            return;
        }
        idle.start(timeoutMs);
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 expected) {
        if (exceeds(received) || exceeds(expected)) {
            tooLarge = true;
            loop.quit();
            return;
        }
        idle.start(timeoutMs);
    });
    QObject::connect(reply, &QNetworkReply::uploadProgress, &loop, [&] { idle.start(timeoutMs); });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    {
        // The loop is published before m_aborted is read below, while Abort sets the flag before
        // it looks for the loop. An abort therefore either finds the loop or is seen here, and
        // cannot slip between the two.
        std::lock_guard<std::mutex> lock(m_loopMutex);
        m_loop = &loop;
    }
    if (!reply->isFinished() && (!m_aborted || afterAbort)) {
        // After an abort both timers get the smaller value: a limit of 3000 replaces time-outs of
        // 300000 and 3600000. Progress restarts the idle timer with the full timeoutMs, so it is
        // the total timer that keeps the limit.
        idle.start(afterAbort ? std::min(timeoutMs, m_afterAbortLimitMs) : timeoutMs);
        total.start(afterAbort ? std::min(totalTimeoutMs, m_afterAbortLimitMs) : totalTimeoutMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    {
        // Waits for an Abort that is just posting its quit. Afterwards none can reach the loop,
        // which is destroyed when this method returns.
        std::lock_guard<std::mutex> lock(m_loopMutex);
        m_loop = nullptr;
    }
    const QString tooLargeText = QStringLiteral("The answer is larger than %1 bytes").arg(maxResponseBytes);
    if (tooLarge || !reply->isFinished()) {
        reply->abort();
        r.message = tooLarge ? tooLargeText
                    : timedOut ? QStringLiteral("Request timed out")
                               : QStringLiteral("Operation canceled");
        reply->deleteLater();
        return r;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError err = reply->error();
    // Catches a body whose size no earlier signal gave away, before it is copied into memory by
    // readAll.
    if (exceeds(reply->bytesAvailable())) {
        r.message = tooLargeText;
        reply->deleteLater();
        return r;
    }
    r.body = reply->readAll();
    // Kept before the checks for completeness, so that RestErrorText can show what arrived of a
    // broken answer.
    m_lastBody = r.body;
    // Errors below 200 are the network layer's: no whole response arrived.
    // Qt also reports HTTP 4xx/5xx as errors; those are complete answers.
    if (!status.isValid() || (err != QNetworkReply::NoError && int(err) < 200)) {
        r.message = MessageText(reply->errorString());
        reply->deleteLater();
        return r;
    }
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // An answer that announced 1000 bytes and brought 600 counts as no whole response, even when
    // the network layer reported no error.
    if (length.isValid() && length.toLongLong() != r.body.size()) {
        r.message = QStringLiteral("Incomplete response");
        reply->deleteLater();
        return r;
    }
    r.complete = true;
    r.status = status.toInt();
    r.statusText = MessageText(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    reply->deleteLater();
    return r;
}

// The old token is dropped before the request, so a failed login leaves none behind; the user id
// and name change only on success. Without a whole response responseCode is 0 and the text starts
// with "Exception: ", which IsGenerallyConnected relies on.
bool TCDEToken::GetToken(const QString& username, const QString& password, int& responseCode,
                         QString& errorString)
{
    errorString.clear();
    fToken.clear();
    TJson creds = TJson::object();
    creds["userName"] = username.toStdString();
    creds["passWord"] = password.toStdString();
    const TRestResult r = Execute("POST", QStringLiteral("Tokens/Token"), {}, QByteArray::fromStdString(creds.dump()), true);
    responseCode = r.status;
    if (!r.complete) {
        errorString = RestErrorText(r, false);
        return false;
    }
    if (r.status == 200) {
        QString why;
        const TJson j = ParseJson(r.body, &why);
        // ParseJson gives a discarded value for an unreadable body, which is no object either, so
        // this one test covers both cases.
        if (!j.is_object()) {
            errorString = WrongShapeText(why);
            return false;
        }
        // A login without a token would only fail the next call with a
        // misleading text.
        const auto token = j.find("token");
        if (token == j.end() || !token->is_string() || token->get_ref<const std::string&>().empty()) {
            errorString = WrongShapeText() + QStringLiteral(": token");
            return false;
        }
        fToken = JsonText(j, "token");
        fUserID = JsonText(j, "userID");
        fFullName = JsonText(j, "fullName");
        return true;
    }
    // A login refused otherwise (a wrong service address, say) tells the
    // status and what the server said.
    errorString = FailureText(r);
    return false;
}

bool TCDEToken::DeleteToken()
{
    const TRestResult r = Execute("DELETE", QStringLiteral("Tokens/Token"), WithToken());
    return r.complete && r.status == 200;
}

bool TCDEToken::DeleteTokenAfterAbort(int limitMs)
{
    // A negative limit counts as 0, because -1 is the value that means no request may pass an
    // abort.
    m_afterAbortLimitMs = std::max(limitMs, 0);
    const bool ok = DeleteToken();
    m_afterAbortLimitMs = -1;
    return ok;
}

bool TCDEToken::GetUser(int& responseCode, QString& errorString)
{
    errorString.clear();
    const TRestResult r = Execute("GET", QStringLiteral("Users/User"), WithToken({{QStringLiteral("id"), fUserID}}));
    responseCode = r.status;
    if (!r.complete) {
        errorString = RestErrorText(r, false);
        return false;
    }
    if (r.status == 200) {
        QString why;
        TJson j = ParseJson(r.body, &why);
        if (!j.is_object()) {
            errorString = WrongShapeText(why);
            return false;
        }
        fUser = std::move(j);
        return true;
    }
    errorString = r.status == 404 ? QStringLiteral("Username data not found!") : FailureText(r);
    return false;
}

// Reads the profile first and changes one member of it, so the other members go back to the server
// as they came. GetUser has filled fUser whenever it returns true.
bool TCDEToken::UpdateUser(int& responseCode, QString& errorString)
{
    if (!GetUser(responseCode, errorString))
        return false;
    TCOSettings* settings = GlobalApplication ? GlobalApplication->Startup()->Settings() : nullptr;
    TCOUserData* userData = settings ? settings->UserData() : nullptr;
    (*fUser)["ExternalSystemUserID"] =
        userData ? userData->externalSystemUserID().valueOrDefault().toStdString() : std::string();
    const TRestResult r = Execute("POST", QStringLiteral("Users/User"), WithToken(),
                                  QByteArray::fromStdString(fUser->dump()), true);
    responseCode = r.status;
    if (!r.complete) {
        errorString = RestErrorText(r, false);
        return false;
    }
    if (r.status == 200) {
        // The changed mark is cleared and saved only after the server's 200; a failed upload
        // leaves it as it was.
        if (userData) {
            userData->SetisExternalSystemUserIDUpdated(false);
            GlobalLocalDatabase->ObjectManager()->saveOrUpdate(userData);
            GlobalLocalDatabase->ObjectManager()->flush();
        }
        return true;
    }
    errorString = FailureText(r);
    return false;
}
