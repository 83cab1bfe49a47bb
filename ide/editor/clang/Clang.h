// The clang library reached at run time: loaded from the installation at the first completion
// request, its C interface bound function by function, each call forwarded. Without the library
// (or without one of its functions) the editor works without completion and definitions.
#pragma once

#include <clang-c/Index.h>

#include <QString>

class Clang
{
public:
    // Loads and binds the library on the first call; later calls only answer whether it is
    // loaded. A failed load is never retried and is reported to nobody.
    bool loadOnDemand();
    bool loaded() const { return m_dllHandle != nullptr; }
    bool loadAttempted() const { return m_loadAttempted; }

    // The library tried: "$(OmbrelDir)/bin/libclang$(HostDLL)" expanded; when no such file
    // exists, the distribution's libclang the system was built against.
    static QString libraryPath();
    // "-resource-dir=<dir>" when the distribution's library is the one used, else empty.
    static QString resourceDirectoryArgument();
    // Tests load another library (or none) and start over; null restores the default.
    static void setLibraryPathForTesting(const QString &path);
    void resetForTesting();
    // Whether the library exports the function (bound under its exported name).
    bool isBound(const char *exportedName) const;

    // Wrappers, in binding order. Each calls the bound function; an unbound function returns
    // a null or zero result and does nothing.
    CXIndex createIndex(int excludeDeclarationsFromPCH, int displayDiagnostics);
    void disposeTranslationUnit(CXTranslationUnit unit);
    void disposeIndex(CXIndex index);
    void disposeCodeCompleteResults(CXCodeCompleteResults *results);
    void disposeString(CXString string);
    CXCursor getCursor(CXTranslationUnit unit, CXSourceLocation location);
    CXCursorKind getCursorKind(CXCursor cursor);
    CXCursor getCursorDefinition(CXCursor cursor);
    CXSourceLocation getCursorLocation(CXCursor cursor);
    CXSourceLocation getLocation(CXTranslationUnit unit, CXFile file, unsigned line, unsigned column);
    CXFile getFile(CXTranslationUnit unit, const char *fileName);
    CXCursor getNullCursor();
    unsigned equalCursors(CXCursor a, CXCursor b);
    const char *getCString(CXString string);
    void getInstantiationLocation(CXSourceLocation location, CXFile *file, unsigned *line, unsigned *column,
                                  unsigned *offset);
    CXString getFileName(CXFile file);
    unsigned codeCompleteGetNumDiagnostics(CXCodeCompleteResults *results);
    CXCompletionChunkKind getCompletionChunkKind(CXCompletionString string, unsigned chunk);
    CXString getCompletionChunkText(CXCompletionString string, unsigned chunk);
    CXDiagnosticSeverity getDiagnosticSeverity(CXDiagnostic diagnostic);
    CXDiagnostic codeCompleteGetDiagnostic(CXCodeCompleteResults *results, unsigned index);
    CXSourceLocation getDiagnosticLocation(CXDiagnostic diagnostic);
    CXString getDiagnosticSpelling(CXDiagnostic diagnostic);
    unsigned getDiagnosticNumRanges(CXDiagnostic diagnostic);
    CXSourceRange getDiagnosticRange(CXDiagnostic diagnostic, unsigned range);
    CXSourceLocation getRangeStart(CXSourceRange range);
    CXSourceLocation getRangeEnd(CXSourceRange range);
    void disposeDiagnostic(CXDiagnostic diagnostic);
    unsigned getCompletionPriority(CXCompletionString string);
    unsigned getNumCompletionChunks(CXCompletionString string);
    // Non-zero on failure (also when unbound).
    int reparseTranslationUnit(CXTranslationUnit unit, unsigned unsavedCount, CXUnsavedFile *unsaved, unsigned options);
    unsigned defaultReparseOptions(CXTranslationUnit unit);
    CXTranslationUnit parseTranslationUnit(CXIndex index, const char *sourceFile, const char *const *arguments,
                                           int argumentCount, CXUnsavedFile *unsaved, unsigned unsavedCount,
                                           unsigned options);
    CXCodeCompleteResults *codeCompleteAt(CXTranslationUnit unit, const char *fileName, unsigned line, unsigned column,
                                          CXUnsavedFile *unsaved, unsigned unsavedCount, unsigned options);
    unsigned defaultCodeCompleteOptions();
    void sortCodeCompletionResults(CXCompletionResult *results, unsigned count);
    // The declaration a reference names, or the null cursor.
    CXCursor getCursorReferenced(CXCursor cursor);

    // The text of a clang string, which is released.
    QString takeString(CXString string);

    // The diagnostics of a parsed unit (0 and null when unbound).
    unsigned getNumDiagnostics(CXTranslationUnit unit);
    CXDiagnostic getDiagnostic(CXTranslationUnit unit, unsigned index);

    static constexpr int functionCount = 39;

private:
    void *m_functions[functionCount] = {};
    template <int N, typename F> F fn() const { return reinterpret_cast<F>(m_functions[N]); }
    static bool m_loadAttempted;
    static void *m_dllHandle;
};

// The one binding of the process, shared by every editor and completion thread.
Clang &theClang();
