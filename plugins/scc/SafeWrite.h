// The providers' one way of writing a file (they link no IDE library, so not the IDE's safe save,
// but the same steps): the bytes go to a unique temporary beside the file, every write(2) is
// checked, the temporary is synced and closed, and only then renamed over the file. A failure at
// any step leaves the old file byte for byte as it was, removes the temporary and gives
// "'FILE': REASON". A symbolic link is written through to the file it names; the new file keeps
// the old one's permission bits (a new one gets `mode` less the creation mask), or has exactly
// `mode` with exactMode (a file of secrets, readable by its owner only).
#pragma once

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scc {

inline bool saveFile(const std::string &path, const std::string &bytes, std::string &error, mode_t mode = 0666,
                     bool exactMode = false)
{
    const auto failed = [&](const std::string &file, int err) {
        error = "'" + file + "': " + std::strerror(err ? err : EIO);
        return false;
    };
    std::string file = path;
    struct stat info;
    bool exists = ::lstat(file.c_str(), &info) == 0;
    if (exists && S_ISLNK(info.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(file.c_str(), resolved)) {
            file = resolved;
            exists = ::stat(file.c_str(), &info) == 0;
        } else {
            exists = false;
        }
    }
    if (exists && S_ISDIR(info.st_mode))
        return failed(path, EISDIR);
    const std::string::size_type slash = file.rfind('/');
    const std::string directory = slash == std::string::npos ? std::string(".") : file.substr(0, slash);
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    std::string temporary = directory + "/." + name.substr(0, 100) + ".save-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return failed(path, errno);
    const auto discard = [&](int err) {
        ::unlink(temporary.c_str());
        return failed(path, err);
    };
    mode_t bits;
    if (exactMode) {
        bits = mode & 07777;
    } else if (exists) {
        bits = info.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        bits = mode & ~mask & 07777;
    }
    if (::fchmod(fd, bits) != 0) {
        const int err = errno;
        ::close(fd);
        return discard(err);
    }
    for (const char *at = bytes.data(), *end = at + bytes.size(); at < end;) {
        const ssize_t n = ::write(fd, at, size_t(end - at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int err = n == 0 ? ENOSPC : errno;
            ::close(fd);
            return discard(err);
        }
        at += n;
    }
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return discard(err);
    }
    if (::close(fd) != 0)
        return discard(errno);
    if (::rename(temporary.c_str(), file.c_str()) != 0)
        return discard(errno);
    return true;
}

} // namespace scc
