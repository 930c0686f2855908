/*
 * Keeps secrets in a memory table in front of the system keychain. A read asks the keychain just
 * for keys the table lacks, and a write fills the table before it tries the keychain, so a value
 * written in this run stays readable when the keychain fails.
 */
#include "sync/keychain_store.h"
#include "domain/secret_store.h"
#include <QCoreApplication>
#include <QEventLoop>
#include <QHash>
#include <QThread>
#include <mutex>
#include <qt6keychain/keychain.h>

namespace {

const QString service = QStringLiteral("VORN Script IDE");

class KeychainStore : public SecretStore {
public:
    std::optional<QString> read(const QString& key) override
    {
        std::lock_guard lock(m_mutex);
        auto it = m_memory.constFind(key);
        if (it != m_memory.constEnd())
            return *it;
        if (!reachable())
            return std::nullopt;
        QKeychain::ReadPasswordJob job(service);
        // The job lives on the stack, so it must not delete itself when it finishes.
        job.setAutoDelete(false);
        job.setKey(key);
        if (!run(job))
            return std::nullopt;
        m_memory[key] = job.textData();
        return job.textData();
    }

    void write(const QString& key, const QString& value) override
    {
        std::lock_guard lock(m_mutex);
        m_memory[key] = value;
        if (!reachable())
            return;
        QKeychain::WritePasswordJob job(service);
        job.setAutoDelete(false);
        job.setKey(key);
        job.setTextData(value);
        run(job);
    }

private:
    // The jobs need an event loop on a thread that has one; without an
    // application object there is none, and secrets stay in memory.
    bool reachable() const
    {
        return !m_unreachable && QCoreApplication::instance()
               && QThread::currentThread() == QCoreApplication::instance()->thread();
    }

    bool run(QKeychain::Job& job)
    {
        QEventLoop loop;
        // Connected before the start, so that the finished signal cannot be missed and leave the
        // loop waiting.
        QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
        job.start();
        loop.exec();
        // These errors stop keychain use for the rest of the run, as nothing resets the flag.
        // Others, such as a missing entry, fail this one job.
        if (job.error() == QKeychain::NoBackendAvailable || job.error() == QKeychain::AccessDenied
            || job.error() == QKeychain::OtherError || job.error() == QKeychain::NotImplemented)
            m_unreachable = true;
        return job.error() == QKeychain::NoError;
    }

    std::mutex m_mutex;
    QHash<QString, QString> m_memory;
    bool m_unreachable = false;
};

} // namespace

void installSystemKeychain()
{
    static KeychainStore store;
    static std::once_flag once;
    std::call_once(once, [] { setSecretStore(&store); });
}
