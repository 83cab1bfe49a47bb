#include "buildsystem/DirectoryHandles.h"

#include "foundation/ConsultedFiles.h"
#include "foundation/Path.h"

#include <cerrno>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fcntl.h>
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

} // namespace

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
            // The status of the directory the handle holds, read now (never kept from before).
            if (ConsultedFiles::recording) {
                struct stat info;
                ConsultedFiles::note(text.constData(), handle >= 0 && ::fstat(handle, &info) == 0 ? &info : nullptr);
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
    const bool found = ::fstatat(directory, m_name.c_str() + last, &info, 0) == 0;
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
    for (const Handle &h : m_handles)
        if (h.handle >= 0)
            ::close(h.handle);
    m_handles.clear();
    m_last = 0;
}
