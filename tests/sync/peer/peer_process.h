#pragma once
// The other program of the tests of two programs on one data folder:
// sync_peer (SYNC_PEER_PROGRAM) in a process of its own on the same HOME.
#include <QProcess>
#include <QString>
#include <QStringList>

class Peer {
public:
    explicit Peer(const QStringList& args)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(SYNC_PEER_PROGRAM), args);
    }
    ~Peer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(-1);
        }
    }
    // Reads its lines until one starts with prefix (that line), or "" when
    // it ended first.
    QString waitForLine(const QString& prefix)
    {
        for (;;) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                m_lines << line;
                if (line.startsWith(prefix))
                    return line;
            }
            if (!m_process.waitForReadyRead(-1) && !m_process.canReadLine())
                return {};
        }
    }
    void goOn()
    {
        if (m_released)
            return;
        m_released = true;
        m_process.write("go\n");
        m_process.waitForBytesWritten(-1);
    }
    // Every line it wrote, once it has ended.
    QStringList finish()
    {
        goOn();
        m_process.waitForFinished(-1);
        waitForLine(QStringLiteral("\x01"));
        return m_lines;
    }
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(-1);  // reaped: the process is gone
    }

private:
    QProcess m_process;
    QStringList m_lines;
    bool m_released = false;
};
