#include "programs/launcher/ProgramBody.h"

#include <dlfcn.h>
#include <link.h>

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

// Counts the loaded objects other than the executable, the C library, the loader and the vDSO.
int countOthers(dl_phdr_info *info, size_t, void *data)
{
    const char *name = info->dlpi_name ? info->dlpi_name : "";
    const char *slash = std::strrchr(name, '/');
    const char *base = slash ? slash + 1 : name;
    if (*base && !startsWith(base, "libc.so") && !startsWith(base, "ld-linux") && !startsWith(base, "linux-vdso"))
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

} // namespace

int runProgramBody(const char *file, int argc, char **argv)
{
    // The loader reads $ORIGIN as the directory of the executable (symbolic links resolved).
    char path[4096];
    const int length = std::snprintf(path, sizeof path, "$ORIGIN/%s", file);
    if (length < 0 || size_t(length) >= sizeof path) {
        std::fprintf(stderr, "%s: the program body's name is too long\n", argv[0]);
        return 127;
    }
    // Lazy binding, as for the libraries an executable names; local, as nothing else uses the
    // body's symbols.
    void *body = dlopen(path, RTLD_LAZY | RTLD_LOCAL | (deepBinding() ? RTLD_DEEPBIND : 0));
    if (!body) {
        std::fprintf(stderr, "%s: error while loading the program body: %s\n", argv[0], dlerror());
        return 127;
    }
    auto *entry = reinterpret_cast<int (*)(int, char **)>(dlsym(body, "dravoProgramBody"));
    if (!entry) {
        std::fprintf(stderr, "%s: error while loading the program body: %s\n", argv[0], dlerror());
        return 127;
    }
    // The body stays loaded: its static objects are destroyed at exit, after main returns.
    return entry(argc, argv);
}
