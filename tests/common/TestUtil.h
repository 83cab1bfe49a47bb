// Helpers for tests that compare with real tools and use temporary files.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <optional>
#include <string>

namespace dravo::test {

struct ToolResult {
    int exitCode = -1;          // -1 when the program could not be started or crashed
    QByteArray out;
    QByteArray err;
};

// Runs a program with an argument vector (no shell), optionally feeding stdin, in the given
// working directory (the test's own when empty).
ToolResult runTool(const QString &program, const QStringList &args,
                   const QByteArray &input = QByteArray(), int timeoutMs = 120000,
                   const QString &workingDirectory = QString());

// Full path of a tool on PATH, or an empty string.
QString findTool(const QString &program);

// gdb's command that connects to qemu-system-arm on a pipe (the options follow the program name).
// gdb killed on a time-out, or with the whole test, would leave the qemu it started running its
// guest on at full speed for good; timeout bounds qemu's life to CTest's time-out for a test.
inline QString qemuRemoteTarget(const QString &options)
{
    return QStringLiteral("target remote | exec timeout -s KILL 600 qemu-system-arm ") + options;
}

#ifdef DRAVO_TEST_DATA
// A fixture file below the calling library's tests/data directory. Internal linkage: each test
// target has its own DRAVO_TEST_DATA, and an inline function's copies must all be the same (an
// executable that links another library's test helpers would otherwise call whichever copy the
// linker kept, with that library's directory, wherever the compiler did not inline it).
static inline QString dataPath(const QString &relative)
{
    return QStringLiteral(DRAVO_TEST_DATA "/") + relative;
}
#endif

#ifdef DRAVO_SOURCE_DIR
// Absolute path below the repository root; "tests/data/svd/STM32F103.svd" names one of the
// test data files all libraries share.
inline QString sourcePath(const QString &relative)
{
    return QStringLiteral(DRAVO_SOURCE_DIR "/") + relative;
}
#endif

// Writes bytes to a file, creating parent directories; fails the test on error.
void writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);

// Sets environment variables for one test and restores them when it goes out of scope.
class EnvironmentGuard
{
public:
    EnvironmentGuard() = default;
    EnvironmentGuard(const EnvironmentGuard &) = delete;
    EnvironmentGuard &operator=(const EnvironmentGuard &) = delete;
    ~EnvironmentGuard()
    {
        for (const auto &[name, value] : m_saved) {
            if (value)
                qputenv(name.c_str(), *value);
            else
                qunsetenv(name.c_str());
        }
    }
    // A null value unsets the variable.
    void set(const char *name, const char *value)
    {
        if (!m_saved.count(name))
            m_saved[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }

private:
    std::map<std::string, std::optional<QByteArray>> m_saved;
};

// The test main makes every Qt warning or critical message issued while a test runs fail that
// test, unless a WarningCapture is alive: a test that expects warnings captures them and checks
// their texts.
void failTestsOnUnexpectedWarnings();

// Collects the texts of qWarning messages issued while it lives (in any thread); other message
// types go on as before. Nested captures share one list.
class WarningCapture
{
public:
    WarningCapture();
    ~WarningCapture();
    WarningCapture(const WarningCapture &) = delete;
    WarningCapture &operator=(const WarningCapture &) = delete;

    // The warnings so far; take() also forgets them.
    QStringList messages() const;
    QStringList take();
};

} // namespace dravo::test

// A test that needs a real tool: the test fails (never silently passes) when it is missing.
#define DRAVO_REQUIRE_TOOL(tool)                                                           \
    do {                                                                                   \
        if (::dravo::test::findTool(tool).isEmpty())                                       \
            GTEST_FAIL() << "required tool '" << (tool)                                   \
                         << "' is not installed (scripts/install-deps installs it)";       \
    } while (0)
