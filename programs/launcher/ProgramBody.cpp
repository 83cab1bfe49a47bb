#include "programs/launcher/ProgramBody.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

bool startsWith(const char *text, const char *prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Counts the loaded objects other than the executable, the C library, the loader, the vDSO and
// Valgrind's preloaded helpers (which replace functions by Valgrind's own redirection, never by
// symbol binding, so they bind nothing whatever the lookup order: under Valgrind the start is
// the one it measures).
int countOthers(dl_phdr_info *info, size_t, void *data)
{
    const char *name = info->dlpi_name ? info->dlpi_name : "";
    const char *slash = std::strrchr(name, '/');
    const char *base = slash ? slash + 1 : name;
    if (*base && !startsWith(base, "libc.so") && !startsWith(base, "ld-linux") && !startsWith(base, "linux-vdso")
        && !startsWith(base, "vgpreload_"))
        ++*static_cast<int *>(data);
    return 0;
}

// Whether the body's libraries may look up symbols among themselves before the global scope.
// The global scope is then the executable (which defines no dynamic symbol: no copy relocations)
// and the C library and the loader, which are among the body's own libraries too, so every
// symbol binds where it would in an executable linked with the body's libraries, in the same
// order (the body names the C++ runtime first), and the lookups skip three objects each. Not
// when anything else was loaded (a preloaded library must still override), nor under
// AddressSanitizer, whose interceptors live in the executable.
bool deepBinding()
{
    if (kSanitized)
        return false;
    int others = 0;
    dl_iterate_phdr(countOthers, &others);
    return others == 0;
}

// Writes the directory of the executable's own file, with a trailing '/', into dir: the kernel's
// link /proc/self/exe, which names the file actually run (links resolved), whatever argv[0], the
// search path or the working directory say. Returns its length, or -1 with errno set.
int executableDirectory(char *dir, size_t size)
{
    const ssize_t length = readlink("/proc/self/exe", dir, size);
    if (length < 0)
        return -1;
    if (size_t(length) >= size) {
        errno = ENAMETOOLONG;
        return -1;
    }
    dir[length] = '\0';
    char *slash = std::strrchr(dir, '/');
    if (!slash) {
        errno = ENOENT;
        return -1;
    }
    slash[1] = '\0';
    return int(slash + 1 - dir);
}

} // namespace

bool programBodyPath(const char *file, char *path, size_t size, const char *program)
{
    const int dir = executableDirectory(path, size);
    if (dir < 0) {
        if (program)
            std::fprintf(stderr, "%s: error while loading the program body %s: cannot find the executable "
                         "(/proc/self/exe): %s\n", program, file, std::strerror(errno));
        return false;
    }
    const int length = std::snprintf(path + dir, size - size_t(dir), "%s", file);
    if (length < 0 || size_t(dir + length) >= size) {
        if (program)
            std::fprintf(stderr, "%s: error while loading the program body %s: the path is too long\n", program,
                         file);
        return false;
    }
    return true;
}

int runProgramBody(const char *file, int argc, char **argv)
{
    char path[PATH_MAX];
    if (!programBodyPath(file, path, sizeof path, argv[0]))
        return 127;
    // An absolute path: dlopen searches nowhere. Lazy binding, as for the libraries an executable
    // names; local, as nothing else uses the body's symbols.
    void *body = dlopen(path, RTLD_LAZY | RTLD_LOCAL | (deepBinding() ? RTLD_DEEPBIND : 0));
    auto *entry = body ? reinterpret_cast<int (*)(int, char **)>(dlsym(body, "dravoProgramBody")) : nullptr;
    if (!entry) {
        std::fprintf(stderr, "%s: error while loading the program body %s: %s\n", argv[0], path, dlerror());
        return 127;
    }
    // The body stays loaded: its static objects are destroyed at exit, after main returns. The
    // executable has no C++ runtime to catch the body's exceptions: the body's own guard does.
    using Guard = int (*)(int (*)(int, char **), int, char **);
    if (auto *guard = reinterpret_cast<Guard>(dlsym(body, "dravoGuardedBody")))
        return guard(entry, argc, argv);
    return entry(argc, argv);
}
