#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace dravo::test {

namespace {

QStringList capturedWarnings;
QtMessageHandler previousHandler = nullptr;

void captureWarning(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg) {
        capturedWarnings.append(text);
        return;
    }
    if (previousHandler)
        previousHandler(type, context, text);
}

} // namespace

WarningCapture::WarningCapture()
{
    capturedWarnings.clear();
    previousHandler = qInstallMessageHandler(captureWarning);
}

WarningCapture::~WarningCapture()
{
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
    capturedWarnings.clear();
}

QStringList WarningCapture::messages() const
{
    return capturedWarnings;
}

QStringList WarningCapture::take()
{
    QStringList result = capturedWarnings;
    capturedWarnings.clear();
    return result;
}

ToolResult runTool(const QString &program, const QStringList &args, const QByteArray &input,
                   int timeoutMs, const QString &workingDirectory)
{
    ToolResult r;
    QProcess p;
    if (!workingDirectory.isEmpty())
        p.setWorkingDirectory(workingDirectory);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return r;
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

QString findTool(const QString &program)
{
    return QStandardPaths::findExecutable(program);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size()) << path.toStdString();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

} // namespace dravo::test
