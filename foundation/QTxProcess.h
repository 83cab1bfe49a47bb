// Child processes: start a program from an argument vector (never through a shell), optionally
// collect its standard output and standard error as lines, and optionally wait for its end.
// Both entry points block the calling thread while they collect and wait; neither pumps an
// event loop.
//
// Results of both:
//   -1  the argument list is empty, the child could not be created or the program could not be
//       started, or (with `wait`) the child did not end normally (it was ended by a signal);
//   with `wait`: the exit status read as a signed 8-bit number (255 gives -1);
//   without `wait`: the exit status when the child ended within about 10 ms, else 0. A child
//       left running is reaped in the background when it ends, so it never stays a zombie.
//
// Output is collected only when both line lists are given; otherwise the child writes to the
// caller's own standard output and error. Lines end at LF, at CR LF (one line end) and at a lone
// CR; a final piece without a line end is one more line when it is not empty. Descriptors of the
// caller other than the two pipe ends are not passed to the child.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace QTx {

// The first argument names the program, looked up on PATH when it holds no '/'. Arguments are
// converted to 8-bit text as Latin-1; collected lines are decoded as Latin-1 and an empty line
// is the null string. `workingDirectory`, when not null, is the child's current directory (a
// directory that cannot be entered is ignored). The booleans `unused*` have no effect on this
// host. Lines are appended to the lists; entries already in them stay.
int spawnProcess(const QStringList &arguments, bool wait, const QString &workingDirectory,
                 bool unused1, QStringList *stdoutLines, QStringList *stderrLines,
                 bool unused2 = false, bool unused3 = false);

// A child's collected output as spawnProcess gives it: cut into lines at LF, CR LF or a lone
// CR (a last piece without a line end is a line when not empty), decoded as Latin-1, an empty
// line the null string, appended to the list.
void appendOutputLines(const QByteArray &text, QStringList &lines);

} // namespace QTx

// The same service over zero-terminated 8-bit strings, for plug-ins that call back into the
// host. The collected lines point into buffers owned by this object: they stay valid until the
// next run or the object's destruction.
class Process
{
public:
    using StringList = std::vector<const char *>;

    Process() = default;
    ~Process();
    Process(const Process &) = delete;
    Process &operator=(const Process &) = delete;

    // `workingDirectory` may be null. The three booleans have no effect on this host.
    int run(StringList arguments, bool wait, const char *workingDirectory,
            StringList *stdoutLines, StringList *stderrLines, bool unused1 = false,
            bool unused2 = false, bool unused3 = false);

    // The joined output of the last run, cut into zero-terminated lines in place; null when the
    // stream was not collected or was empty.
    char *stdoutBuffer = nullptr;
    char *stderrBuffer = nullptr;

private:
    void freeBuffers();
};
