/* A stand-in for the clang library that exports only the index functions: the binding must
   load it, leave every other function unbound and make no call through a null pointer. */
static int indexObject;
static int disposed;

void *clang_createIndex(int excludeDeclarationsFromPCH, int displayDiagnostics)
{
    (void) excludeDeclarationsFromPCH;
    (void) displayDiagnostics;
    return &indexObject;
}

void clang_disposeIndex(void *index)
{
    if (index == &indexObject)
        ++disposed;
}

int clang_stubDisposedCount(void)
{
    return disposed;
}
