#include "programs/launcher/ProgramBody.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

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
    void *body = dlopen(path, RTLD_LAZY | RTLD_LOCAL);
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
