/*
 * Runs lighttpd, tinyproxy and a node relay as child processes, so that tests can talk to real
 * HTTP servers on 127.0.0.1. A start method makes up to three tries. A try picks a port, writes a
 * configuration file if the program takes one, and passes the command line to start(), which
 * replaces the previous process and waits for the port to answer. The port stays in the object
 * after a try, so callers read port() once a start method has returned true.
 */
#include "HttpServersSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

// Port 0 lets the system pick an unused port. The listening socket closes on return, so the number
// is a candidate that another process may still take before the server binds it. Gives 0 if
// listening fails.
quint16 freeLoopbackPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

bool waitForPort(quint16 port)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
        // A new socket for every attempt, so that a failed connection leaves no state for the next
        // one.
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        if (s.waitForConnected(200))
            return true;
        // A refused connection returns at once; without this pause the loop would spin until the
        // server is up.
        QThread::msleep(50);
    }
    return false;
}

TestServer::~TestServer()
{
    stop();
}

void TestServer::stop()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(3000)) {
            m_process->kill();
            m_process->waitForFinished(3000);
        }
    }
}

QString TestServer::log() const
{
    QFile f(m_logFile);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool TestServer::start(const QString &program, const QStringList &args)
{
    stop();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->setStandardOutputFile(m_dir.path() + QStringLiteral("/stdout.log"));
    m_process->start(program, args);
    if (!m_process->waitForStarted(5000))
        return false;
    // The port may be answered by a foreign process that took it first, so the state of our own
    // child counts too.
    return waitForPort(m_port) && running();
}

bool TestServer::startLighttpd(const QString &root)
{
    // Another test may take the free port first: a few tries with new ports.
    for (int attempt = 0; attempt < 3; ++attempt)
        if (tryLighttpd(root))
            return true;
    return false;
}

bool TestServer::tryLighttpd(const QString &root)
{
    m_port = freeLoopbackPort();
    m_logFile = m_dir.path() + QStringLiteral("/access.log");
    const QString conf = m_dir.path() + QStringLiteral("/lighttpd.conf");
    QFile f(conf);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QStringLiteral("server.document-root = \"%1\"\nserver.port = %2\nserver.bind = \"127.0.0.1\"\n"
                           "server.errorlog = \"%3/error.log\"\nserver.modules += (\"mod_accesslog\")\n"
                           "accesslog.filename = \"%4\"\n")
                .arg(root)
                .arg(m_port)
                .arg(m_dir.path(), m_logFile)
                .toUtf8());
    f.close();
    // With -D lighttpd stays in the foreground, so m_process is the server itself and stop()
    // reaches it.
    return start(QStringLiteral("lighttpd"), {QStringLiteral("-D"), QStringLiteral("-f"), conf});
}

bool TestServer::startTinyproxy()
{
    for (int attempt = 0; attempt < 3; ++attempt)
        if (tryTinyproxy())
            return true;
    return false;
}

bool TestServer::tryTinyproxy()
{
    m_port = freeLoopbackPort();
    m_logFile = m_dir.path() + QStringLiteral("/tinyproxy.log");
    const QString conf = m_dir.path() + QStringLiteral("/tinyproxy.conf");
    QFile f(conf);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QStringLiteral("Port %1\nListen 127.0.0.1\nTimeout 60\nLogFile \"%2\"\nLogLevel Info\nAllow 127.0.0.1\nMaxClients 10\n")
                .arg(m_port)
                .arg(m_logFile)
                .toUtf8());
    f.close();
    // Here -d keeps tinyproxy in the foreground, for the same reason.
    return start(QStringLiteral("tinyproxy"), {QStringLiteral("-d"), QStringLiteral("-c"), conf});
}

bool TestServer::startDropper(quint16 upstreamPort, int limit, const QString &mode)
{
    for (int attempt = 0; attempt < 3; ++attempt)
        if (tryDropper(upstreamPort, limit, mode))
            return true;
    return false;
}

bool TestServer::tryDropper(quint16 upstreamPort, int limit, const QString &mode)
{
    m_port = freeLoopbackPort();
    return start(QStringLiteral("node"), {QStringLiteral(DRAVO_TEST_DATA "/dropping_proxy.js"), QString::number(m_port),
                                          QString::number(upstreamPort), QString::number(limit), mode});
}
