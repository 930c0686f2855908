#pragma once
// The portal session: one network manager per session, created in the
// thread that sends the first request (the synchronisation worker); each
// request waits in a local event loop. A request fails when nothing moves
// for the time-out, when it takes longer than the total time-out, or when
// the answer is larger than the size cap. Server models are kept as
// ordered JSON objects with the server's exact member names.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <nlohmann/json.hpp>

class QNetworkAccessManager;
class QEventLoop;

using TJson = nlohmann::ordered_json;
using TQuery = QList<QPair<QString, QString>>;

// What one request brought back. complete is false when no whole response
// arrived (refused, timed out, cut short, aborted): the REST error case.
struct TRestResult {
    bool complete = false;
    int status = 0;
    QString statusText;
    QByteArray body;
    QString message;  // the transport's message when not complete
};

// Reads a member as text ("" when absent or not a string).
QString JsonText(const TJson& j, const char* member);
// Parses a whole body; a discarded value when it is no JSON, nests deeper
// than json::MaxNesting or holds a number out of range (*why then says
// which, naming the number's member). Every portal answer is read here, so
// nothing read from one nests deeper.
TJson ParseJson(const QByteArray& body, QString* why = nullptr);
// The text every wrong-shaped 200 answer gives; with the reason after it
// when there is one.
QString WrongShapeText();
QString WrongShapeText(const QString& why);
// A body as text; "" when it is no UTF-8 text (control characters other
// than white space, or bytes that are no UTF-8).
QString BodyText(const QByteArray& body);

class TCDEToken {
public:
    explicit TCDEToken(const QString& url);
    ~TCDEToken();
    TCDEToken(const TCDEToken&) = delete;
    TCDEToken& operator=(const TCDEToken&) = delete;

    QString baseURL;
    QString serviceURL;
    // Time without progress (no byte sent or received) after which a
    // request fails, in milliseconds; new sessions take the default.
    int timeoutMs;
    static int& DefaultTimeoutMs();
    // Longest time a whole request may take, however steadily its bytes
    // move, in milliseconds.
    int totalTimeoutMs;
    static int& DefaultTotalTimeoutMs();
    // Largest answer body accepted, in bytes; a larger one fails the call.
    qint64 maxResponseBytes;
    static qint64& DefaultMaxResponseBytes();

    // Login, logout and the user profile.
    bool GetToken(const QString& username, const QString& password, int& responseCode, QString& errorString);
    bool GetUser(int& responseCode, QString& errorString);
    bool UpdateUser(int& responseCode, QString& errorString);
    bool DeleteToken();
    // The logout of a session whose requests were aborted (its engine is
    // being closed): this one request goes out all the same and fails
    // after limitMs at the latest.
    bool DeleteTokenAfterAbort(int limitMs);

    const QString& Token() const { return fToken; }
    const QString& UserOID() const { return fUserID; }
    const QString& FullName() const { return fFullName; }
    const TJson* User() const { return fUser ? &*fUser : nullptr; }

    // One request: resource relative to serviceURL; every query value is
    // percent-encoded. Runs in the calling thread and waits for the answer.
    TRestResult Execute(const QByteArray& method, const QString& resource, const TQuery& query,
                        const QByteArray& body = {}, bool hasBody = false,
                        const QByteArray& contentType = QByteArrayLiteral("application/json"));
    // The query with the access token first.
    TQuery WithToken(const TQuery& more = {}) const;
    // The text of the last response ("" when none or when it is no text).
    QString LastResponseText() const { return BodyText(m_lastBody); }
    // The text of a request that got no whole answer: prefix and the
    // transport's message, and with withResponse what arrived of the
    // answer, bounded as MessageText.
    QString RestErrorText(const TRestResult& r, bool withResponse,
                          const QString& prefix = QStringLiteral("Exception: ")) const;

    // Ends the running request and fails every later one; callable from
    // any thread.
    void Abort();
    bool IsAborted() const { return m_aborted; }
    // Frees the network manager; called by the thread that used it.
    void ReleaseNetwork();

private:
    QString fToken;
    QString fUserID;
    QString fFullName;
    std::optional<TJson> fUser;
    std::unique_ptr<QNetworkAccessManager> m_nam;
    QByteArray m_lastBody;
    std::atomic<bool> m_aborted{false};
    int m_afterAbortLimitMs = -1;  // >= 0: the request runs despite an abort, so bounded
    std::mutex m_loopMutex;
    QEventLoop* m_loop = nullptr;
};

// A text from outside (a server's answer, a transport's or an exception's
// message) as a message or the sync log takes it: one line, cut to 300
// characters.
QString MessageText(const QString& text);
// The convention's text of a failed call for status codes 401 and 500;
// empty for others.
QString ConventionText(const TRestResult& r);
// "HTTP <code> <reason>: <the answer's text>" of a complete answer; an
// answer that is no text (an archive, say) is left out.
QString StatusText(const TRestResult& r);
// The text of a failed call of a complete answer: the convention's text
// for 401 and 500, else StatusText.
QString FailureText(const TRestResult& r);
