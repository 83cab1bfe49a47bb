// Helpers shared by the fuzz harnesses: a private scratch directory for readers that take
// file names, quiet Qt messages and standard output, and a check that stops the run with a
// message.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace fuzz {

// Once per process: Qt messages are dropped (readers warn about bad input, and that is fine)
// and the scratch directory is made.
void init();

// The path of a file named name in the scratch directory, holding the bytes.
QString writeScratch(const char *name, const uint8_t *data, std::size_t size);
QString writeScratch(const char *name, const QByteArray &bytes);
QString scratchPath(const char *name);

// Reports a broken property of the code under test and aborts, so that libFuzzer keeps the
// input as a crash.
[[noreturn]] void fail(const char *what, const QByteArray &detail = QByteArray());

inline void check(bool condition, const char *what, const QByteArray &detail = QByteArray())
{
    if (!condition)
        fail(what, detail);
}

// While it lives, stdout is the null device (readers print diagnostics about bad input, which
// are expected); file() is that device, for dumps whose text is not wanted.
class QuietStdout
{
public:
    QuietStdout() : m_null(std::fopen("/dev/null", "w")), m_saved(stdout) { stdout = m_null; }
    ~QuietStdout()
    {
        stdout = m_saved;
        std::fclose(m_null);
    }
    QuietStdout(const QuietStdout &) = delete;
    QuietStdout &operator=(const QuietStdout &) = delete;

    FILE *file() const { return m_null; }

private:
    FILE *m_null;
    FILE *m_saved;
};

} // namespace fuzz
