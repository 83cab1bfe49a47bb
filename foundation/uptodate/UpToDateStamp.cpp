#include "foundation/uptodate/UpToDateStamp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char **environ;

namespace {

constexpr char kMagic[] = "dravo-uptodate 2\n";
constexpr char kFolder[] = ".dravo_uptodate";
// A stamp larger than this is not read (a tree of a million files stays well below).
constexpr size_t kMaximumStamp = size_t(1) << 30;

int64_t nanoseconds(const struct timespec &t)
{
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

const UpToDateOption *findOption(const UpToDateOption *options, const char *word)
{
    for (const UpToDateOption *o = options; o->name; ++o)
        if (std::strcmp(o->name, word) == 0)
            return o;
    return nullptr;
}

// Reads the whole of fd into a malloc'd buffer; null when it cannot, or it is too large.
char *readAll(int fd, size_t &size)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || size_t(st.st_size) > kMaximumStamp)
        return nullptr;
    size = size_t(st.st_size);
    char *data = static_cast<char *>(std::malloc(size + 1));
    if (!data)
        return nullptr;
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            std::free(data);
            return nullptr;
        }
        done += size_t(n);
    }
    data[size] = '\0';
    return data;
}

bool writeAll(int fd, const char *bytes, size_t count)
{
    while (count > 0) {
        const ssize_t n = ::write(fd, bytes, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        count -= size_t(n);
    }
    return true;
}

// A strict reader of the stamp's lines: any byte out of place fails it for good.
class Cursor
{
public:
    Cursor(const char *data, size_t size)
        : m_at(data)
        , m_end(data + size)
    {
    }
    bool literal(const char *text)
    {
        const size_t n = std::strlen(text);
        if (!m_ok || size_t(m_end - m_at) < n || std::memcmp(m_at, text, n) != 0)
            return m_ok = false;
        m_at += n;
        return true;
    }
    bool peek(char c) const { return m_ok && m_at < m_end && *m_at == c; }
    uint64_t number()
    {
        uint64_t value = 0;
        const char *start = m_at;
        while (m_ok && m_at < m_end && *m_at >= '0' && *m_at <= '9' && m_at - start < 20) {
            const uint64_t digit = uint64_t(*m_at - '0');
            if (value > (UINT64_MAX - digit) / 10)
                m_ok = false;
            value = value * 10 + digit;
            ++m_at;
        }
        if (m_at == start)
            m_ok = false;
        return value;
    }
    int64_t signedNumber()
    {
        const bool negative = peek('-') && (++m_at, true);
        const uint64_t magnitude = number();
        if (magnitude > uint64_t(INT64_MAX))
            m_ok = false;
        return negative ? -int64_t(magnitude) : int64_t(magnitude);
    }
    // "<length>\n<bytes>\n": the bytes in place.
    const char *field(size_t &length)
    {
        // length + 1 would wrap for the largest lengths: compared as it stands.
        length = size_t(number());
        if (!literal("\n") || length >= size_t(m_end - m_at) || m_at[length] != '\n') {
            m_ok = false;
            return nullptr;
        }
        const char *bytes = m_at;
        m_at += length + 1;
        return bytes;
    }
    bool identity(UpToDateIdentity &id)
    {
        id = UpToDateIdentity();
        if (peek('-')) {
            ++m_at;
            return literal(" ");
        }
        id.present = true;
        id.device = number();
        literal(" ");
        id.inode = number();
        literal(" ");
        id.size = number();
        literal(" ");
        id.modified = signedNumber();
        literal(" ");
        id.changed = signedNumber();
        literal(" ");
        const uint64_t mode = number();
        if (mode > UINT32_MAX)
            m_ok = false;
        id.mode = uint32_t(mode);
        return literal(" ");
    }
    const char *at() const { return m_at; }
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_ok && m_at == m_end; }

private:
    const char *m_at;
    const char *m_end;
    bool m_ok = true;
};

void appendIdentityOf(UpToDateBuffer &out, const char *tag, const char *path, bool &ok)
{
    UpToDateIdentity id;
    if (upToDateIdentityOf(path, id) != UpToDateProbe::Present)
        ok = false;
    out.append(tag);
    out.appendIdentity(&id);
    out.appendField(path, std::strlen(path));
}

} // namespace

bool operator==(const UpToDateIdentity &a, const UpToDateIdentity &b)
{
    if (a.present != b.present)
        return false;
    return !a.present
        || (a.device == b.device && a.inode == b.inode && a.size == b.size && a.modified == b.modified
            && a.changed == b.changed && a.mode == b.mode);
}

void upToDateIdentityFromStatus(const struct stat &st, UpToDateIdentity &id)
{
    id.present = true;
    id.device = uint64_t(st.st_dev);
    id.inode = uint64_t(st.st_ino);
    id.size = uint64_t(st.st_size);
    id.modified = nanoseconds(st.st_mtim);
    id.changed = nanoseconds(st.st_ctim);
    id.mode = uint32_t(st.st_mode);
}

namespace {

UpToDateProbe probe(const char *path, UpToDateIdentity &id, bool follow)
{
    id = UpToDateIdentity();
    struct stat st;
    if ((follow ? ::stat(path, &st) : ::lstat(path, &st)) == 0) {
        upToDateIdentityFromStatus(st, id);
        // A folder's own entry on a path made canonical decides the path by what it is, not by
        // what it holds: its times move with every name made in it (think of /tmp).
        if (!follow && S_ISDIR(st.st_mode))
            id.size = id.modified = id.changed = 0;
        return UpToDateProbe::Present;
    }
    return errno == ENOENT || errno == ENOTDIR ? UpToDateProbe::Absent : UpToDateProbe::Unknown;
}

} // namespace

UpToDateProbe upToDateIdentityOf(const char *path, UpToDateIdentity &id)
{
    return probe(path, id, true);
}

UpToDateProbe upToDateEntryIdentityOf(const char *path, UpToDateIdentity &id)
{
    return probe(path, id, false);
}

void upToDateFolderIdentity(UpToDateIdentity &id)
{
    if (id.present && S_ISDIR(id.mode))
        id.size = id.modified = id.changed = 0;
}

UpToDateProbe upToDateFolderIdentityOf(const char *path, UpToDateIdentity &id)
{
    const UpToDateProbe found = probe(path, id, true);
    upToDateFolderIdentity(id);
    return found;
}

bool upToDateStampPath(int argc, char **argv, const UpToDateOption *options, char *path, size_t size)
{
    const char *solution = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char *word = argv[i];
        if (word[0] == '@')
            return false;
        if (word[0] == '-') {
            const UpToDateOption *o = findOption(options, word);
            if (!o || (o->takesValue && ++i >= argc))
                return false;
            continue;
        }
        // As the body's parser takes it: the last plain argument names the solution.
        solution = word;
    }
    if (!solution || !*solution)
        return false;
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd))
        return false;
    uint64_t key = upToDateHash(cwd, std::strlen(cwd) + 1);
    for (int i = 0; i < argc; ++i)
        key = upToDateHash(argv[i], std::strlen(argv[i]) + 1, key);
    // The solution's folder as the argument names it, against the working directory.
    const char *slash = std::strrchr(solution, '/');
    int n;
    if (!slash)
        n = std::snprintf(path, size, "%s/%s/%016llx", cwd, kFolder, static_cast<unsigned long long>(key));
    else if (solution[0] == '/')
        n = std::snprintf(path, size, "%.*s/%s/%016llx", int(slash - solution), solution, kFolder,
                          static_cast<unsigned long long>(key));
    else
        n = std::snprintf(path, size, "%s/%.*s/%s/%016llx", cwd, int(slash - solution), solution, kFolder,
                          static_cast<unsigned long long>(key));
    return n > 0 && size_t(n) < size;
}

UpToDateBuffer::~UpToDateBuffer()
{
    std::free(m_data);
}

void UpToDateBuffer::append(const void *bytes, size_t count)
{
    if (count == 0)
        return;
    char *at = room(count);
    if (!at)
        return;
    std::memcpy(at, bytes, count);
    m_size += count;
}

void UpToDateBuffer::append(const char *text)
{
    append(text, std::strlen(text));
}

namespace {

// value's decimal digits written to end backwards; returns where they begin.
char *decimalBefore(char *end, uint64_t value)
{
    static constexpr char pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                    "8081828384858687888990919293949596979899";
    while (value >= 100) {
        const unsigned pair = unsigned(value % 100) * 2;
        value /= 100;
        *--end = pairs[pair + 1];
        *--end = pairs[pair];
    }
    if (value >= 10) {
        *--end = pairs[value * 2 + 1];
        *--end = pairs[value * 2];
    } else {
        *--end = char('0' + value);
    }
    return end;
}

// value, then one blank, at out; returns the end.
char *putNumber(char *out, uint64_t value)
{
    char digits[24];
    char *const end = digits + sizeof digits;
    const char *at = decimalBefore(end, value);
    const size_t n = size_t(end - at);
    std::memcpy(out, at, n);
    out[n] = ' ';
    return out + n + 1;
}

char *putSigned(char *out, int64_t value)
{
    if (value < 0) {
        *out++ = '-';
        // The magnitude of INT64_MIN does not fit an int64_t: negated as unsigned.
        return putNumber(out, 0 - uint64_t(value));
    }
    return putNumber(out, uint64_t(value));
}

} // namespace

// A stamp of a no-op build holds some ten thousand numbers: written here, without the
// formatted printing's parsing of a format for each.
void UpToDateBuffer::appendNumber(uint64_t value)
{
    char digits[24];
    char *const end = digits + sizeof digits;
    const char *at = decimalBefore(end, value);
    append(at, size_t(end - at));
}

void UpToDateBuffer::appendSigned(int64_t value)
{
    if (value < 0) {
        append("-", 1);
        // The magnitude of INT64_MIN does not fit an int64_t: negated as unsigned.
        appendNumber(0 - uint64_t(value));
        return;
    }
    appendNumber(uint64_t(value));
}

void UpToDateBuffer::appendHex(uint64_t value)
{
    char digits[24];
    const int n = std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(value));
    append(digits, size_t(n));
}

void UpToDateBuffer::appendField(const void *bytes, size_t count)
{
    appendNumber(count);
    append("\n", 1);
    append(bytes, count);
    append("\n", 1);
}

char *UpToDateBuffer::room(size_t count)
{
    if (m_failed)
        return nullptr;
    if (count > m_capacity - m_size) {
        size_t capacity = m_capacity ? m_capacity : 4096;
        while (capacity - m_size < count) {
            if (capacity > SIZE_MAX / 2) {
                m_failed = true;
                return nullptr;
            }
            capacity *= 2;
        }
        char *grown = static_cast<char *>(std::realloc(m_data, capacity));
        if (!grown) {
            m_failed = true;
            return nullptr;
        }
        m_data = grown;
        m_capacity = capacity;
    }
    return m_data + m_size;
}

void UpToDateBuffer::reserve(size_t count)
{
    room(count);
}

void UpToDateBuffer::appendIdentity(const UpToDateIdentity *id)
{
    if (!id || !id->present) {
        append("- ", 2);
        return;
    }
    // Six numbers of at most 20 digits and a sign, each with its blank: written in place.
    char *const start = room(6 * 22);
    if (!start)
        return;
    char *at = putNumber(start, id->device);
    at = putNumber(at, id->inode);
    at = putNumber(at, id->size);
    at = putSigned(at, id->modified);
    at = putSigned(at, id->changed);
    at = putNumber(at, id->mode);
    m_size += size_t(at - start);
}

uint64_t upToDateHash(const void *bytes, size_t count, uint64_t seed)
{
    const auto *p = static_cast<const unsigned char *>(bytes);
    uint64_t h = seed;
    for (size_t i = 0; i < count; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

namespace {

uint64_t load64(const unsigned char *p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

uint64_t mix(uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

} // namespace

// Four lanes of eight bytes each per turn, independent of one another, so that a stamp of a
// few hundred kilobytes is summed in a few microseconds rather than a byte per multiply.
uint64_t upToDateChecksum(const void *bytes, size_t count)
{
    constexpr uint64_t k1 = 0x9e3779b97f4a7c15ull, k2 = 0xc2b2ae3d27d4eb4full;
    const auto *p = static_cast<const unsigned char *>(bytes);
    uint64_t lane[4] = {k1, k2, k1 ^ k2, uint64_t(count)};
    size_t at = 0;
    for (; at + 32 <= count; at += 32)
        for (int i = 0; i < 4; ++i) {
            const uint64_t v = (lane[i] ^ load64(p + at + 8 * size_t(i))) * k1;
            lane[i] = (v ^ (v >> 29)) * k2;
        }
    uint64_t h = mix(lane[0]) ^ mix(lane[1] + k1) ^ mix(lane[2] + k2) ^ mix(lane[3]);
    for (; at + 8 <= count; at += 8)
        h = mix(h ^ load64(p + at));
    uint64_t tail = 0;
    if (count > at)
        std::memcpy(&tail, p + at, count - at);
    return mix(h ^ tail ^ (uint64_t(count - at) << 56));
}

bool upToDateShellBookkeeping(const char *entry)
{
    // The shell sets these for itself: the folder before the last cd, how deep the shell is
    // nested, the path of the command it last started. Nothing a build reads.
    static const char *const names[] = {"OLDPWD=", "SHLVL=", "_="};
    for (const char *name : names)
        if (std::strncmp(entry, name, std::strlen(name)) == 0)
            return true;
    return false;
}

bool upToDateHeader(UpToDateBuffer &out, int argc, char **argv, const char *bodyPath)
{
    out.append(kMagic);
    out.append("A ");
    out.appendNumber(uint64_t(argc));
    out.append("\n");
    for (int i = 0; i < argc; ++i)
        out.appendField(argv[i], std::strlen(argv[i]));
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd))
        return false;
    out.append("C ");
    out.appendField(cwd, std::strlen(cwd));
    uint64_t env = 0xcbf29ce484222325ull;
    uint64_t count = 0;
    for (char **e = environ; e && *e; ++e) {
        if (upToDateShellBookkeeping(*e))
            continue;
        env = upToDateHash(*e, std::strlen(*e) + 1, env);
        ++count;
    }
    env = upToDateHash(&count, sizeof count, env);
    out.append("E ");
    out.appendHex(env);
    out.append("\nU ");
    out.appendNumber(uint64_t(::getuid()));
    out.append(" ");
    out.appendNumber(uint64_t(::getgid()));
    out.append(::isatty(1) ? " 1" : " 0");
    out.append(::isatty(2) ? "1\n" : "0\n");
    char program[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0)
        return false;
    program[length] = '\0';
    bool ok = true;
    appendIdentityOf(out, "P ", program, ok);
    appendIdentityOf(out, "B ", bodyPath, ok);
    return ok && out.good();
}

bool upToDateWriteStamp(const char *path, UpToDateBuffer &content)
{
    const uint64_t hash = upToDateChecksum(content.data(), content.size());
    content.append("X ");
    content.appendHex(hash);
    content.append("\n");
    if (!content.good())
        return false;
    const char *slash = std::strrchr(path, '/');
    if (!slash || size_t(slash - path) + 32 >= PATH_MAX)
        return false;
    char folder[PATH_MAX];
    std::memcpy(folder, path, size_t(slash - path));
    folder[slash - path] = '\0';
    if (::mkdir(folder, 0777) != 0 && errno != EEXIST)
        return false;
    char temporary[PATH_MAX + 16];
    // Named after the stamp, so that its folder shows whose it is.
    std::snprintf(temporary, sizeof temporary, "%s.new-XXXXXX", path);
    const int fd = ::mkstemp(temporary);
    if (fd < 0)
        return false;
    // No fsync: a stamp cut short by a crash fails its own hash and is not replayed.
    const bool written = writeAll(fd, content.data(), content.size());
    if (::close(fd) != 0 || !written || ::rename(temporary, path) != 0) {
        ::unlink(temporary);
        return false;
    }
    return true;
}

int upToDateReplay(int argc, char **argv, const UpToDateOption *options, const char *bodyPath)
{
    char path[PATH_MAX];
    if (!upToDateStampPath(argc, argv, options, path, sizeof path))
        return -1;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    size_t size = 0;
    char *data = readAll(fd, size);
    ::close(fd);
    if (!data)
        return -1;
    int result = -1;
    UpToDateBuffer header;
    // The last line holds the hash of all before it: "X " and 16 digits.
    constexpr size_t kTrailer = 2 + 16 + 1;
    if (upToDateHeader(header, argc, argv, bodyPath) && size > header.size() + kTrailer
        && std::memcmp(data, header.data(), header.size()) == 0) {
        const size_t body = size - kTrailer;
        UpToDateBuffer trailer;
        trailer.append("X ");
        trailer.appendHex(upToDateChecksum(data, body));
        trailer.append("\n");
        if (trailer.good() && trailer.size() == kTrailer && std::memcmp(data + body, trailer.data(), kTrailer) == 0) {
            Cursor c(data + header.size(), body - header.size());
            bool same = true;
            // Paths are copied out to be ended by a NUL: most fit the stack's buffer.
            char name[PATH_MAX];
            while (same && c.ok() && (c.peek('F') || c.peek('L') || c.peek('D'))) {
                UpToDateIdentity recorded, now;
                size_t length = 0;
                const bool folder = c.peek('D');
                const bool follow = folder || c.peek('F');
                c.literal(folder ? "D " : follow ? "F " : "L ");
                c.identity(recorded);
                const char *bytes = c.field(length);
                if (!bytes || length == 0 || length >= sizeof name || std::memchr(bytes, '\0', length)) {
                    same = false;
                    break;
                }
                std::memcpy(name, bytes, length);
                name[length] = '\0';
                same = probe(name, now, follow) != UpToDateProbe::Unknown;
                if (folder)
                    upToDateFolderIdentity(now);
                same = same && now == recorded;
            }
            size_t printed = 0;
            const char *output = nullptr;
            if (same && c.literal("O "))
                output = c.field(printed);
            // Where standard output is closed the body's own printing fails as silently.
            if (same && output && c.atEnd()) {
                writeAll(1, output, printed);
                result = 0;
            }
        }
    }
    std::free(data);
    return result;
}
