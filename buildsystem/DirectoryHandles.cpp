#include "buildsystem/DirectoryHandles.h"

#include "foundation/Path.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int DirectoryHandles::directoryOf(QStringView path, size_t &last)
{
    // The name as the system takes it, in one buffer kept from call to call.
    if (QtPrivate::isAscii(path)) {
        m_name.resize(size_t(path.size()));
        const QChar *in = path.data();
        for (qsizetype i = 0; i < path.size(); ++i)
            m_name[size_t(i)] = char(in[i].unicode());
    } else {
        const QByteArray encoded = Path::encodedName(path);
        m_name.assign(encoded.constData(), size_t(encoded.size()));
    }
    last = 0;
    // Only an absolute name with a last name of its own below a directory other than the root.
    const size_t slash = m_name.rfind('/');
    if (m_name.empty() || m_name[0] != '/' || slash == std::string::npos || slash == 0 || slash + 1 == m_name.size()
        || m_name.find('\0') != std::string::npos)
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
    return ::fstatat(directory, m_name.c_str() + last, &info, 0) == 0;
}

int DirectoryHandles::openForReading(QStringView path)
{
    size_t last = 0;
    const int directory = directoryOf(path, last);
    int fd;
    do
        fd = ::openat(directory, m_name.c_str() + last, O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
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
