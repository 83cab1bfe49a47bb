#include "foundation/QTxProcess.h"

#include "foundation/QTxHost.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// Bytes taken from a pipe per read call. The child is read whenever it has written anything,
// so the size only sets how many system calls a fast writer costs.
constexpr size_t kReadChunk = 64 * 1024;
constexpr int kPollMilliseconds = 100;
constexpr int kNoWaitChecks = 10;

// Reads once from the descriptor and appends what came. False on a read error (nothing is
// appended) and at end of file; true when bytes were appended.
bool readFromProcess(int fd, QByteArray &buffer)
{
    const qsizetype old = buffer.size();
    if (buffer.capacity() - old < qsizetype(kReadChunk))
        buffer.reserve(qMax(buffer.capacity() * 2, old + qsizetype(kReadChunk)));
    buffer.resize(old + qsizetype(kReadChunk));
    ssize_t n;
    do {
        n = ::read(fd, buffer.data() + old, kReadChunk);
    } while (n < 0 && errno == EINTR);
    buffer.resize(old + (n > 0 ? n : 0));
    return n > 0;
}

void drain(int fd, QByteArray &buffer)
{
    while (readFromProcess(fd, buffer)) {
    }
}

// Reaps a child that was left running. A detached thread blocks in waitpid for that one child,
// so children of other parts of the program (Qt's process class) are never taken.
void *reapChild(void *arg)
{
    const pid_t pid = static_cast<pid_t>(reinterpret_cast<intptr_t>(arg));
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return nullptr;
}

void reapInBackground(pid_t pid)
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attr, 64 * 1024);
    pthread_t thread;
    if (pthread_create(&thread, &attr, reapChild, reinterpret_cast<void *>(intptr_t(pid))) != 0) {
        // No thread to spare: the child is reaped now if it has ended meanwhile, else it stays
        // until the program ends.
        ::waitpid(pid, nullptr, WNOHANG);
    }
    pthread_attr_destroy(&attr);
}

int exitResult(int status)
{
    if (!WIFEXITED(status))
        return -1;
    return static_cast<int8_t>(WEXITSTATUS(status));
}

bool usableDirectory(const char *dir)
{
    struct stat st;
    return ::stat(dir, &st) == 0 && S_ISDIR(st.st_mode) && ::access(dir, X_OK) == 0;
}

// Starts the child and, when `collect`, gathers its two streams into `out` and `err`.
// `collected` tells whether the pipes could be made.
int runChild(char *const argv[], bool wait, const char *workingDirectory, bool collect,
             QByteArray &out, QByteArray &err, bool &collected)
{
    collected = false;
    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    if (collect) {
        if (::pipe2(outPipe, O_CLOEXEC) == 0) {
            if (::pipe2(errPipe, O_CLOEXEC) == 0) {
                collected = true;
            } else {
                ::close(outPipe[0]);
                ::close(outPipe[1]);
            }
        }
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (collected) {
        // dup2 clears close-on-exec on the new descriptors 1 and 2; every other descriptor is
        // closed in the child.
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
        posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    }
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (workingDirectory && usableDirectory(workingDirectory))
        posix_spawn_file_actions_addchdir_np(&actions, workingDirectory);

    // The child starts with no blocked signals and default signal actions, whatever the caller
    // ignores (SIGPIPE in particular).
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    const int spawnError = ::posix_spawnp(&pid, argv[0], &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);

    if (collected) {
        ::close(outPipe[1]);
        ::close(errPipe[1]);
    }
    if (spawnError != 0) {
        if (collected) {
            ::close(outPipe[0]);
            ::close(errPipe[0]);
        }
        return -1;
    }

    if (collected) {
        // A larger pipe lets a fast writer run longer between our reads (fewer wake-ups).
        ::fcntl(outPipe[0], F_SETPIPE_SZ, 1 << 20);
        pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
        for (;;) {
            const int n = ::poll(fds, 2, kPollMilliseconds);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            if (n == 0)
                continue;
            if (fds[0].revents & POLLIN)
                readFromProcess(fds[0].fd, out);
            // Standard error that has ended is no longer polled, so that it cannot make poll
            // return at once over and over while standard output is still open.
            if (fds[1].revents & POLLIN) {
                if (!readFromProcess(fds[1].fd, err))
                    fds[1].fd = -1;
            } else if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
                fds[1].fd = -1;
            }
            if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))
                break;
        }
        drain(outPipe[0], out);
        drain(errPipe[0], err);
        ::close(outPipe[0]);
        ::close(errPipe[0]);
    }

    int status = 0;
    if (wait) {
        pid_t r;
        do {
            r = ::waitpid(pid, &status, 0);
        } while (r < 0 && errno == EINTR);
        return r == pid ? exitResult(status) : -1;
    }
    for (int check = 0; check < kNoWaitChecks; ++check) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFEXITED(status) ? exitResult(status) : 0;
        if (r < 0 && errno != EINTR)
            return 0;
        QTx::sleep(1);
    }
    reapInBackground(pid);
    return 0;
}

// Calls `line(start, length)` for each line of the text. LF, CR LF and a lone CR each end a
// line; a final piece without a line end is a line when it is not empty.
template <typename F>
void cutLines(const char *text, qsizetype size, F line)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = text[i];
        if (c != '\n' && c != '\r')
            continue;
        line(start, i - start);
        if (c == '\r' && i + 1 < size && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        line(start, size - start);
}

void appendQStringLines(const QByteArray &text, QStringList &lines)
{
    const char *data = text.constData();
    cutLines(data, text.size(), [&](qsizetype start, qsizetype length) {
        lines.append(length == 0 ? QString() : QString::fromLatin1(data + start, length));
    });
}

// Moves the text into a new malloc'ed buffer with a terminator, cuts it into zero-terminated
// lines in place and appends their starts. Null (nothing appended) for an empty text.
char *appendCStringLines(const QByteArray &text, Process::StringList &lines)
{
    if (text.isEmpty())
        return nullptr;
    const qsizetype size = text.size();
    char *buffer = static_cast<char *>(std::malloc(size_t(size) + 1));
    if (!buffer)
        return nullptr;
    std::memcpy(buffer, text.constData(), size_t(size));
    buffer[size] = '\0';
    cutLines(buffer, size, [&](qsizetype start, qsizetype length) {
        buffer[start + length] = '\0';
        lines.push_back(buffer + start);
    });
    return buffer;
}

} // namespace

void QTx::appendOutputLines(const QByteArray &text, QStringList &lines)
{
    appendQStringLines(text, lines);
}

int QTx::spawnProcess(const QStringList &arguments, bool wait, const QString &workingDirectory,
                      bool, QStringList *stdoutLines, QStringList *stderrLines, bool, bool)
{
    if (arguments.isEmpty())
        return -1;
    std::vector<QByteArray> bytes;
    bytes.reserve(size_t(arguments.size()));
    for (const QString &a : arguments)
        bytes.push_back(a.toLatin1());
    std::vector<char *> argv;
    argv.reserve(bytes.size() + 1);
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);

    const QByteArray dir = workingDirectory.isNull() ? QByteArray()
                                                     : QFile::encodeName(workingDirectory);
    const bool collect = stdoutLines && stderrLines;
    QByteArray out, err;
    bool collected = false;
    const int result = runChild(argv.data(), wait, dir.isNull() ? nullptr : dir.constData(),
                                collect, out, err, collected);
    if (collected) {
        appendQStringLines(out, *stdoutLines);
        appendQStringLines(err, *stderrLines);
    }
    return result;
}

Process::~Process()
{
    freeBuffers();
}

void Process::freeBuffers()
{
    std::free(stdoutBuffer);
    std::free(stderrBuffer);
    stdoutBuffer = nullptr;
    stderrBuffer = nullptr;
}

int Process::run(StringList arguments, bool wait, const char *workingDirectory,
                 StringList *stdoutLines, StringList *stderrLines, bool, bool, bool)
{
    if (arguments.empty())
        return -1;
    std::vector<char *> argv;
    argv.reserve(arguments.size() + 1);
    for (const char *a : arguments)
        argv.push_back(const_cast<char *>(a));
    argv.push_back(nullptr);

    const bool collect = stdoutLines && stderrLines;
    QByteArray out, err;
    bool collected = false;
    const int result = runChild(argv.data(), wait, workingDirectory, collect, out, err, collected);
    if (collected) {
        freeBuffers();
        stdoutBuffer = appendCStringLines(out, *stdoutLines);
        stderrBuffer = appendCStringLines(err, *stderrLines);
    }
    return result;
}
