/*
 * Decides what a Qt message does to the running test, and gives tests helpers that run programs
 * and read or write files. Both failTestsOnUnexpectedWarnings() and the WarningCapture constructor
 * install the message handler on first use, so either may come first. The capture list, its count
 * and the failure switch are process-wide, and one mutex guards them because messages can come
 * from any thread. The tool and file helpers use none of that state.
 */
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>
#include <string>

namespace dravo::test {

namespace {

// One handler serves the whole test process: it hands warnings to a live WarningCapture, fails
// the running test on any other warning or critical message (once the test main asked for
// that), and passes everything else on to Qt's own handler.
QMutex messageMutex;
QStringList capturedWarnings;
// Live WarningCapture objects. The list is emptied as this goes 0 to 1 and 1 to 0, so the end of
// an inner capture leaves the outer one its texts.
int captureCount = 0;
bool failOnUnexpected = false;
bool handlerInstalled = false;
QtMessageHandler qtHandler = nullptr;

// What the headless platform says of every window it shows: a limit of the test platform, not
// of the code under test.
bool platformNotice(const QString &text)
{
    return text == QLatin1String("This plugin does not support propagateSizeHints()");
}

void testMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if ((type == QtWarningMsg || type == QtCriticalMsg) && !platformNotice(text)) {
        // Decided under the lock, reported after it: the mutex is not recursive, so a Qt message
        // issued while reporting would deadlock this thread.
        bool fail = false;
        {
            QMutexLocker lock(&messageMutex);
            if (type == QtWarningMsg && captureCount > 0) {
                capturedWarnings.append(text);
                return;
            }
            // current_test_info() is null between tests, so a warning issued there is only
            // printed.
            fail = failOnUnexpected && ::testing::UnitTest::GetInstance()->current_test_info();
        }
        if (fail) {
            ADD_FAILURE() << "unexpected Qt " << (type == QtWarningMsg ? "warning" : "critical message")
                          << (context.file ? std::string(" (") + context.file + ":" + std::to_string(context.line) + ")"
                                           : std::string())
                          << ": " << text.toStdString()
                          << "\n(a test that expects it captures it with dravo::test::WarningCapture)";
            return;
        }
    }
    if (qtHandler)
        qtHandler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

void ensureHandler()
{
    QMutexLocker lock(&messageMutex);
    // A second installation would return testMessageHandler itself as the previous handler, and
    // passing a message on would then recurse without end.
    if (handlerInstalled)
        return;
    handlerInstalled = true;
    qtHandler = qInstallMessageHandler(testMessageHandler);
}

} // namespace

void failTestsOnUnexpectedWarnings()
{
    // Comes before the lock below, since ensureHandler() takes the same mutex.
    ensureHandler();
    QMutexLocker lock(&messageMutex);
    failOnUnexpected = true;
}

WarningCapture::WarningCapture()
{
    ensureHandler();
    QMutexLocker lock(&messageMutex);
    if (captureCount++ == 0)
        capturedWarnings.clear();
}

WarningCapture::~WarningCapture()
{
    QMutexLocker lock(&messageMutex);
    if (--captureCount == 0)
        capturedWarnings.clear();
}

QStringList WarningCapture::messages() const
{
    QMutexLocker lock(&messageMutex);
    return capturedWarnings;
}

QStringList WarningCapture::take()
{
    // One lock spans copy and clear, so a warning from another thread cannot be lost between them.
    QMutexLocker lock(&messageMutex);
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
    // Sends end-of-file even without input, so a program that reads stdin to its end can finish.
    p.closeWriteChannel();
    // On a time-out the output is dropped and exitCode stays -1, as after a failed start.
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
    // A failed ASSERT returns from this function only; the calling test runs on, marked as failed.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size()) << path.toStdString();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // To the caller, a file that cannot be opened looks like an empty one.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

} // namespace dravo::test
