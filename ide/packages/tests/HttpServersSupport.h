// Test servers on 127.0.0.1 with free ports: lighttpd serving a directory, tinyproxy in front of
// it, and a relay that cuts connections. Each stops with its object.
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

quint16 freeLoopbackPort();
// Waits until something accepts connections on the port (at most 10 s).
bool waitForPort(quint16 port);

class TestServer
{
public:
    ~TestServer();
    bool running() const { return m_process && m_process->state() == QProcess::Running; }
    quint16 port() const { return m_port; }
    QString log() const;

    // lighttpd serving root.
    bool startLighttpd(const QString &root);
    // tinyproxy on a free port.
    bool startTinyproxy();
    // The relay in front of upstreamPort (see data/dropping_proxy.js).
    bool startDropper(quint16 upstreamPort, int limit, const QString &mode);

private:
    bool tryLighttpd(const QString &root);
    bool tryTinyproxy();
    bool tryDropper(quint16 upstreamPort, int limit, const QString &mode);
    void stop();
    bool start(const QString &program, const QStringList &args);

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    QString m_logFile;
};
