#include "buildsystem/DirectoryHandles.h"

#include "foundation/ConsultedFiles.h"
#include "foundation/Path.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The ASCII name narrowed into out (sized to it), with the offset of its last "/" (npos when
// none); false, out unspecified, when the name has a character past ASCII or a NUL.
bool narrowAscii(QStringView name, std::string &out, size_t &slash)
{
    const size_t size = size_t(name.size());
    out.resize(size);
    const char16_t *in = name.utf16();
    char *to = out.data();
    slash = std::string::npos;
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i separator = _mm_set1_epi8('/');
    for (; i + 16 <= size; i += 16) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i + 8));
        // Past ASCII: a bit set above the lowest seven of any character.
        const __m128i wide = _mm_or_si128(low, high);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(wide, _mm_set1_epi16(-128)), zero)) != 0xffff)
            return false;
        const __m128i bytes = _mm_packus_epi16(low, high);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero)) != 0)
            return false;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i), bytes);
        if (const int slashes = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, separator)))
            slash = i + size_t(31 - __builtin_clz(unsigned(slashes)));
    }
#endif
    for (; i < size; ++i) {
        const char16_t c = in[i];
        if (c == 0 || c >= 0x80)
            return false;
        to[i] = char(c);
        if (c == u'/')
            slash = i;
    }
    return true;
}

uint64_t nameHash(const char *name, size_t length)
{
    // The last sixteen bytes and the length (the first bytes are mostly the same folder).
    uint64_t a = 0, b = 0;
    if (length >= 16) {
        std::memcpy(&a, name + length - 16, 8);
        std::memcpy(&b, name + length - 8, 8);
    } else {
        for (size_t i = 0; i < length; ++i)
            (i < 8 ? a : b) |= uint64_t(static_cast<unsigned char>(name[i])) << (8 * (i & 7));
    }
    uint64_t h = (a ^ 0x9e3779b97f4a7c15ull) * 0xff51afd7ed558ccdull;
    h ^= (b + length) * 0xc4ceb9fe1a85ec53ull;
    return h ^ (h >> 29);
}

} // namespace

// The names read ahead and their statuses. An entry is taken once, by whoever comes first: a
// helper (from the last name backwards) or the build's own call (from the first name on).
struct DirectoryHandles::ReadAhead {
    enum : int { Free, Taken, Answered };
    struct Entry {
        const char *name; // in names, ended by a NUL
        size_t length;
        size_t folder; // the length of the directory's name: up to the last '/'

        std::atomic<int> state{Free};
        bool found = false;
        // Another entry of the same name comes first (the build's own thread alone reads it).
        bool duplicate = false;
    };
    std::string names;
    std::unique_ptr<Entry[]> entries;
    // Each entry's status, apart: its pages are first written by whoever reads the status.
    std::unique_ptr<struct stat[]> statuses;
    size_t count = 0;
    // 1 + the index of an entry, 0 for a free slot; at most half full.
    std::vector<uint32_t> table;
    // Where the build's next call most likely asks (it asks in the names' order).
    size_t next = 0;
    // The entries not yet looked at by a helper: they take entries[left - batch, left) and
    // count down, a batch at a time (each take is one exchange on a line all of them share).
    // Below zero when none are left.
    static constexpr int64_t batch = 16;
    std::atomic<int64_t> left{0};

    bool is(const Entry &e, const char *name, size_t length) const
    {
        return e.length == length && std::memcmp(e.name, name, length) == 0;
    }

    Entry *find(const char *name, size_t length)
    {
        for (size_t k = next; k < next + 3 && k < count; ++k)
            if (!entries[k].duplicate && is(entries[k], name, length)) {
                next = k + 1;
                return &entries[k];
            }
        const size_t mask = table.size() - 1;
        for (size_t i = nameHash(name, length) & mask; table[i]; i = (i + 1) & mask) {
            Entry &e = entries[table[i] - 1];
            if (is(e, name, length)) {
                next = table[i];
                return &e;
            }
        }
        return nullptr;
    }

    void help()
    {
        // A helper's own handles on the few directories the names are in (as the build's are),
        // so that each status is reached by the last name alone.
        struct Folder {
            const char *name = nullptr;
            size_t length = 0;
            int handle = -1;
        };
        Folder folders[8];
        size_t used = 0, last = 0;
        // The handle of the entry's directory; -1 when it is reached by its whole name.
        const auto handleOf = [&](const Entry &e) {
            if (e.folder == 0)
                return -1;
            const auto same = [&e](const Folder &f) {
                return f.length == e.folder && std::memcmp(f.name, e.name, e.folder) == 0;
            };
            if (last < used && same(folders[last]))
                return folders[last].handle;
            for (last = 0; last < used; ++last)
                if (same(folders[last]))
                    return folders[last].handle;
            if (used == sizeof folders / sizeof *folders)
                return -1;
            const std::string directory(e.name, e.folder);
            folders[used] = {e.name, e.folder, ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
            last = used++;
            return folders[last].handle;
        };
        for (int64_t end; (end = left.fetch_sub(batch, std::memory_order_relaxed)) > 0;)
            for (int64_t at = end; at > std::max<int64_t>(0, end - batch);) {
                Entry &e = entries[size_t(--at)];
                int free = Free;
                if (!e.state.compare_exchange_strong(free, Taken, std::memory_order_relaxed))
                    continue;
                const int handle = handleOf(e);
                struct stat &status = statuses[size_t(at)];
                e.found = (handle < 0 ? ::stat(e.name, &status) : ::fstatat(handle, e.name + e.folder + 1, &status, 0))
                    == 0;
                e.state.store(Answered, std::memory_order_release);
            }
        for (size_t k = 0; k < used; ++k)
            if (folders[k].handle >= 0)
                ::close(folders[k].handle);
    }
};

DirectoryHandles::ReadAheadSettings &DirectoryHandles::readAheadSettings()
{
    static ReadAheadSettings settings;
    return settings;
}

namespace {
std::atomic<size_t> g_statusesReadAhead{0};
} // namespace

size_t DirectoryHandles::statusesReadAhead()
{
    return g_statusesReadAhead.load(std::memory_order_relaxed);
}

void *DirectoryHandles::runHelper(void *shared)
{
    const std::unique_ptr<std::shared_ptr<ReadAhead>> held(static_cast<std::shared_ptr<ReadAhead> *>(shared));
    (*held)->help();
    return nullptr;
}

namespace {

// The processors this process may run on, less the one it runs on.
int sparedProcessors()
{
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) != 0)
        return 0;
    return CPU_COUNT(&set) - 1;
}

} // namespace

bool DirectoryHandles::readsAhead(size_t names)
{
    const ReadAheadSettings &settings = readAheadSettings();
    return settings.helpers > 0 && names >= settings.fewestNames && names < UINT32_MAX / 4;
}

void DirectoryHandles::readAhead(std::string names)
{
    const ReadAheadSettings &settings = readAheadSettings();
    size_t count = 0;
    for (const char *at = names.data(), *end = at + names.size();
         (at = static_cast<const char *>(std::memchr(at, '\0', size_t(end - at)))); ++at)
        ++count;
    if (!readsAhead(count))
        return;
    const size_t wanted = std::max<size_t>(1, count / std::max<size_t>(1, settings.namesPerHelper));
    const int helpers = int(std::min<size_t>({size_t(settings.helpers), wanted, size_t(std::max(0, sparedProcessors()))}));
    if (helpers <= 0)
        return;
    auto ahead = std::make_shared<ReadAhead>();
    ahead->names = std::move(names);
    ahead->entries.reset(new ReadAhead::Entry[count]);
    ahead->statuses.reset(new struct stat[count]);
    for (const char *at = ahead->names.data(); ahead->count < count; ++ahead->count) {
        const size_t length = std::strlen(at);
        ReadAhead::Entry &e = ahead->entries[ahead->count];
        e.name = at;
        e.length = length;
        const char *slash = static_cast<const char *>(::memrchr(at, '/', length));
        // As directoryOf() takes them: a name ending in '/' is reached whole.
        e.folder = slash && size_t(slash - at) + 1 < length ? size_t(slash - at) : 0;
        at += length + 1;
    }
    ahead->left.store(int64_t(count), std::memory_order_relaxed);
    // Small stacks: a helper only calls stat(2). A helper that cannot be started leaves its
    // share to the others and to the build's own calls.
    std::vector<pthread_t> started;
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) == 0) {
        ::pthread_attr_setstacksize(&attributes, 64 * 1024);
        for (int k = 0; k < helpers; ++k) {
            auto *held = new std::shared_ptr<ReadAhead>(ahead);
            pthread_t thread;
            if (::pthread_create(&thread, &attributes, runHelper, held) != 0) {
                delete held;
                break;
            }
            if (settings.waitForHelpers)
                started.push_back(thread);
            else
                ::pthread_detach(thread);
        }
        ::pthread_attr_destroy(&attributes);
    }
    // The table while the helpers read; a name given twice is found as its first entry.
    size_t slotCount = 1024;
    while (slotCount < 2 * count)
        slotCount *= 2;
    ahead->table.assign(slotCount, 0);
    const size_t mask = slotCount - 1;
    for (size_t k = 0; k < count; ++k) {
        const ReadAhead::Entry &e = ahead->entries[k];
        size_t i = nameHash(e.name, e.length) & mask;
        while (ahead->table[i] && !ahead->is(ahead->entries[ahead->table[i] - 1], e.name, e.length))
            i = (i + 1) & mask;
        if (!ahead->table[i])
            ahead->table[i] = uint32_t(k + 1);
        else
            ahead->entries[k].duplicate = true;
    }
    for (pthread_t thread : started)
        ::pthread_join(thread, nullptr);
    m_readAhead = std::move(ahead);
}

int DirectoryHandles::directoryOf(QStringView path, size_t &last)
{
    // The name as the system takes it, in one buffer kept from call to call.
    last = 0;
    size_t slash;
    if (!narrowAscii(path, m_name, slash)) {
        const QByteArray encoded = Path::encodedName(path);
        m_name.assign(encoded.constData(), size_t(encoded.size()));
        if (m_name.find('\0') != std::string::npos)
            return AT_FDCWD;
        slash = m_name.rfind('/');
    }
    // Only an absolute name with a last name of its own below a directory other than the root.
    if (m_name.empty() || m_name[0] != '/' || slash == std::string::npos || slash == 0 || slash + 1 == m_name.size())
        return AT_FDCWD;
    const QByteArrayView directory(m_name.data(), qsizetype(slash));
    size_t i = m_last;
    if (i >= m_handles.size() || m_handles[i].directory != directory) {
        i = 0;
        while (i < m_handles.size() && m_handles[i].directory != directory)
            ++i;
        if (i == m_handles.size()) {
            if (m_handles.size() >= maximumHandles)
                return AT_FDCWD;
            // A directory that cannot be opened is kept as -1: its files are reached by path.
            const QByteArray text = directory.toByteArray();
            const int handle = ::open(text.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            // The status of the directory the handle holds, read now (never kept from before):
            // only the names in it are looked up, each noted on its own.
            if (ConsultedFiles::recording) {
                struct stat info;
                ConsultedFiles::noteFolder(text.constData(),
                                           handle >= 0 && ::fstat(handle, &info) == 0 ? &info : nullptr);
            }
            m_handles.push_back({text, handle < 0 ? -1 : handle});
        }
        m_last = i;
    }
    if (m_handles[i].handle < 0)
        return AT_FDCWD;
    last = slash + 1;
    return m_handles[i].handle;
}

bool DirectoryHandles::status(QStringView path, struct stat &info)
{
    size_t last = 0;
    const int directory = directoryOf(path, last);
    bool found;
    ReadAhead::Entry *ahead = m_readAhead ? m_readAhead->find(m_name.data(), m_name.size()) : nullptr;
    // An answer read ahead is taken once; a later call reads the status itself.
    int state = ReadAhead::Answered;
    if (ahead && ahead->state.compare_exchange_strong(state, ReadAhead::Taken, std::memory_order_acquire)) {
        found = ahead->found;
        if (found)
            info = m_readAhead->statuses[size_t(ahead - m_readAhead->entries.get())];
        g_statusesReadAhead.fetch_add(1, std::memory_order_relaxed);
    } else {
        // Not answered yet: taken from the helpers (one may be reading it now) and read here,
        // as without them.
        if (ahead && state == ReadAhead::Free)
            ahead->state.compare_exchange_strong(state, ReadAhead::Taken, std::memory_order_relaxed);
        found = ::fstatat(directory, m_name.c_str() + last, &info, 0) == 0;
    }
    // m_name holds the whole name, whichever way it was reached.
    ConsultedFiles::note(m_name.c_str(), found ? &info : nullptr);
    return found;
}

int DirectoryHandles::openForReading(QStringView path)
{
    size_t last = 0;
    const int directory = directoryOf(path, last);
    int fd;
    do
        fd = ::openat(directory, m_name.c_str() + last, O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (ConsultedFiles::recording) {
        struct stat info;
        ConsultedFiles::note(m_name.c_str(), fd >= 0 && ::fstat(fd, &info) == 0 ? &info : nullptr);
    }
    return fd;
}

void DirectoryHandles::clear()
{
    // Helpers still running find nothing left to take, and free the entries when they end.
    if (m_readAhead)
        m_readAhead->left.store(INT64_MIN / 2, std::memory_order_relaxed);
    m_readAhead.reset();
    for (const Handle &h : m_handles)
        if (h.handle >= 0)
            ::close(h.handle);
    m_handles.clear();
    m_last = 0;
}
