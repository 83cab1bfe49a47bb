/*
 * Binds libclang at run time, so the IDE starts and runs without the library and completion calls
 * then yield empty results. loadOnDemand finds the library through libraryPath, loads it once and
 * fills a table of function pointers by exported name. Each wrapper takes its pointer from the
 * table by Slot; where the pointer is null it returns a neutral value or does nothing. The handle
 * and the attempted flag are static, and a failed load is remembered like a successful one.
 * Callers reach the binding through theClang and turn library strings into QStrings with
 * takeString.
 */
#include "ide/editor/clang/Clang.h"

#include "foundation/MacroSystem.h"
#include "foundation/QTxHost.h"

#include <QFileInfo>

#include <cstring>

namespace {

// The exported names, in binding order: the index of a name is its function pointer's slot.
constexpr const char *exportedNames[Clang::functionCount] = {
    "clang_createIndex",
    "clang_disposeTranslationUnit",
    "clang_disposeIndex",
    "clang_disposeCodeCompleteResults",
    "clang_disposeString",
    "clang_getCursor",
    "clang_getCursorKind",
    "clang_getCursorDefinition",
    "clang_getCursorLocation",
    "clang_getLocation",
    "clang_getFile",
    "clang_getNullCursor",
    "clang_equalCursors",
    "clang_getCString",
    "clang_getInstantiationLocation",
    "clang_getFileName",
    "clang_codeCompleteGetNumDiagnostics",
    "clang_getCompletionChunkKind",
    "clang_getCompletionChunkText",
    "clang_getDiagnosticSeverity",
    "clang_codeCompleteGetDiagnostic",
    "clang_getDiagnosticLocation",
    "clang_getDiagnosticSpelling",
    "clang_getDiagnosticNumRanges",
    "clang_getDiagnosticRange",
    "clang_getRangeStart",
    "clang_getRangeEnd",
    "clang_disposeDiagnostic",
    "clang_getCompletionPriority",
    "clang_getNumCompletionChunks",
    "clang_reparseTranslationUnit",
    "clang_defaultReparseOptions",
    "clang_parseTranslationUnit",
    "clang_codeCompleteAt",
    "clang_defaultCodeCompleteOptions",
    "clang_sortCodeCompletionResults",
    // Beyond the completion set: the declaration a reference names, for go to definition of a
    // global that has only a tentative definition (int counter;), where clang gives no definition.
    "clang_getCursorReferenced",
    // The diagnostics of a parsed unit, for the syntax check of a source file.
    "clang_getNumDiagnostics",
    "clang_getDiagnostic",
};

// Indexes into exportedNames and m_functions, so the order must match the names exactly: GetCursor
// is 5, as "clang_getCursor" is the sixth name. A swapped pair still compiles but calls one
// function through the other's signature.
enum Slot {
    CreateIndex, DisposeTranslationUnit, DisposeIndex, DisposeCodeCompleteResults, DisposeString, GetCursor,
    GetCursorKind, GetCursorDefinition, GetCursorLocation, GetLocation, GetFile, GetNullCursor, EqualCursors,
    GetCString, GetInstantiationLocation, GetFileName, CodeCompleteGetNumDiagnostics, GetCompletionChunkKind,
    GetCompletionChunkText, GetDiagnosticSeverity, CodeCompleteGetDiagnostic, GetDiagnosticLocation,
    GetDiagnosticSpelling, GetDiagnosticNumRanges, GetDiagnosticRange, GetRangeStart, GetRangeEnd,
    DisposeDiagnostic, GetCompletionPriority, GetNumCompletionChunks, ReparseTranslationUnit,
    DefaultReparseOptions, ParseTranslationUnit, CodeCompleteAt, DefaultCodeCompleteOptions,
    SortCodeCompletionResults, GetCursorReferenced, GetNumDiagnostics, GetDiagnostic,
};
// The last slot is 38 and the table holds 39. A new function needs its name and its slot at the
// same position in both lists, and a larger functionCount.
static_assert(GetDiagnostic + 1 == Clang::functionCount);

// Kept apart from the flag below so that an empty path can also be an override, which stands for
// having no library at all.
QString s_testPath;
bool s_testPathSet = false;

// Fallback for wrappers that return a string. With getCString unbound too, takeString turns it
// into a null QString.
CXString nullString()
{
    return CXString{nullptr, 0};
}

CXSourceLocation nullLocation()
{
    return CXSourceLocation{{nullptr, nullptr}, 0};
}

// Fallback for wrappers that return a cursor. The bytes are all set before the kind, so that two
// such cursors compare equal in the memcmp of equalCursors.
CXCursor nullCursor()
{
    CXCursor c;
    std::memset(&c, 0, sizeof c);
    // Zero is not a cursor kind; this one lies in libclang's range of invalid kinds, so the usual
    // tests for an invalid cursor recognise it.
    c.kind = CXCursor_InvalidFile;
    return c;
}

} // namespace

// Set by the first loadOnDemand whatever its outcome; only resetForTesting clears it.
bool Clang::m_loadAttempted = false;
void *Clang::m_dllHandle = nullptr;

// The shared binding, constructed at the first call.
Clang &theClang()
{
    static Clang binding;
    return binding;
}

// Picks the library in order: the test override, the installation's own copy if the file exists,
// then the distribution's library where the build names one.
QString Clang::libraryPath()
{
    if (s_testPathSet)
        return s_testPath;
    const QString pattern = QStringLiteral("$(OmbrelDir)/bin/libclang$(HostDLL)");
    const QString installed = macroSystem ? macroSystem->replaceMacros(MacroSystem::MacroMap(), pattern, true, true) : QString();
    // A remaining "$(" means that a macro was not expanded, so the text is no usable path.
    if (!installed.isEmpty() && !installed.contains(QLatin1String("$(")) && QFileInfo::exists(installed))
        return installed;
#ifdef DRAVO_SYSTEM_LIBCLANG
    // An installation without its own copy uses the distribution's library.
    return QStringLiteral(DRAVO_SYSTEM_LIBCLANG);
#else
    // With no distribution library to fall back on, the expanded path is returned even if no file
    // is there, and the load itself then decides. It is empty without a macro system.
    return installed;
#endif
}

// Clang looks for its builtin headers in the resource directory, which has to fit the library in
// use. The argument is therefore given only when libraryPath chose the distribution's library;
// otherwise the result is a null string and nothing should be passed.
QString Clang::resourceDirectoryArgument()
{
#if defined(DRAVO_SYSTEM_LIBCLANG) && defined(DRAVO_CLANG_RESOURCE_DIR)
    if (libraryPath() == QLatin1String(DRAVO_SYSTEM_LIBCLANG))
        return QStringLiteral("-resource-dir=" DRAVO_CLANG_RESOURCE_DIR);
#endif
    return QString();
}

// A null path removes the override, while an empty one keeps it and makes loadOnDemand fail. A
// library already loaded stays in use until resetForTesting, since the path is read only when
// loading.
void Clang::setLibraryPathForTesting(const QString &path)
{
    s_testPath = path;
    s_testPathSet = !path.isNull();
}

// Returns to the state before the first load, so that the next loadOnDemand reads the path again.
// Units, indexes, strings and results from the library must be disposed of before this, because
// their dispose functions go away with it.
void Clang::resetForTesting()
{
    if (m_dllHandle)
        QTx::unloadDLL(m_dllHandle);
    m_dllHandle = nullptr;
    m_loadAttempted = false;
    // The pointers lead into the unloaded library; left in place, a wrapper would call through
    // them.
    std::fill(std::begin(m_functions), std::end(m_functions), nullptr);
}

// Returns whether the library is loaded, not whether every function was found: a library lacking
// some names still gives true, and isBound tells about a single one.
bool Clang::loadOnDemand()
{
    // Later calls repeat the first outcome without searching the disk again, also when the library
    // was missing.
    if (m_loadAttempted)
        return m_dllHandle != nullptr;
    std::fill(std::begin(m_functions), std::end(m_functions), nullptr);
    m_loadAttempted = true;
    const QString path = libraryPath();
    m_dllHandle = path.isEmpty() ? nullptr : QTx::loadDLL(path.toLatin1().constData());
    if (!m_dllHandle)
        return false;
    // A name the library does not export should leave just its own slot null, so an older library
    // loses single functions and not the whole binding.
    for (int i = 0; i < functionCount; ++i)
        m_functions[i] = QTx::getDLLAddress(m_dllHandle, exportedNames[i]);
    return true;
}

// Searches by exported name and reads the table as it stands, without loading anything itself:
// before a load the answer is false, as it is for a name not in the list.
bool Clang::isBound(const char *exportedName) const
{
    for (int i = 0; i < functionCount; ++i) {
        if (std::strcmp(exportedNames[i], exportedName) == 0)
            return m_functions[i] != nullptr;
    }
    return false;
}

// Returns from the enclosing wrapper in both cases, with the fallback evaluated only when the slot
// is null. Nothing checks the type against the library, so it must repeat the exported signature
// exactly. The do/while makes the expansion one statement.
#define CALL_OR(slot, type, fallback, ...)                                                                            \
    do {                                                                                                               \
        if (auto f = fn<slot, type>())                                                                                 \
            return f(__VA_ARGS__);                                                                                     \
        return fallback;                                                                                               \
    } while (0)
// The form for functions without a result: an unbound slot makes the call a no-op.
#define CALL_VOID(slot, type, ...)                                                                                     \
    do {                                                                                                               \
        if (auto f = fn<slot, type>())                                                                                 \
            f(__VA_ARGS__);                                                                                            \
    } while (0)

CXIndex Clang::createIndex(int excludeDeclarationsFromPCH, int displayDiagnostics)
{
    CALL_OR(CreateIndex, CXIndex (*)(int, int), nullptr, excludeDeclarationsFromPCH, displayDiagnostics);
}

// Units go before the index they were parsed with, so call this ahead of disposeIndex.
void Clang::disposeTranslationUnit(CXTranslationUnit unit)
{
    CALL_VOID(DisposeTranslationUnit, void (*)(CXTranslationUnit), unit);
}

void Clang::disposeIndex(CXIndex index)
{
    CALL_VOID(DisposeIndex, void (*)(CXIndex), index);
}

void Clang::disposeCodeCompleteResults(CXCodeCompleteResults *results)
{
    CALL_VOID(DisposeCodeCompleteResults, void (*)(CXCodeCompleteResults *), results);
}

void Clang::disposeString(CXString string)
{
    CALL_VOID(DisposeString, void (*)(CXString), string);
}

CXCursor Clang::getCursor(CXTranslationUnit unit, CXSourceLocation location)
{
    CALL_OR(GetCursor, CXCursor (*)(CXTranslationUnit, CXSourceLocation), nullCursor(), unit, location);
}

CXCursorKind Clang::getCursorKind(CXCursor cursor)
{
    CALL_OR(GetCursorKind, CXCursorKind (*)(CXCursor), CXCursor_InvalidFile, cursor);
}

CXCursor Clang::getCursorDefinition(CXCursor cursor)
{
    CALL_OR(GetCursorDefinition, CXCursor (*)(CXCursor), nullCursor(), cursor);
}

CXSourceLocation Clang::getCursorLocation(CXCursor cursor)
{
    CALL_OR(GetCursorLocation, CXSourceLocation (*)(CXCursor), nullLocation(), cursor);
}

CXSourceLocation Clang::getLocation(CXTranslationUnit unit, CXFile file, unsigned line, unsigned column)
{
    CALL_OR(GetLocation, CXSourceLocation (*)(CXTranslationUnit, CXFile, unsigned, unsigned), nullLocation(), unit,
            file, line, column);
}

CXFile Clang::getFile(CXTranslationUnit unit, const char *fileName)
{
    CALL_OR(GetFile, CXFile (*)(CXTranslationUnit, const char *), nullptr, unit, fileName);
}

CXCursor Clang::getNullCursor()
{
    CALL_OR(GetNullCursor, CXCursor (*)(), nullCursor());
}

// Nonzero means equal. Without the library's function the cursors are compared byte by byte, so
// two results of nullCursor are equal.
unsigned Clang::equalCursors(CXCursor a, CXCursor b)
{
    if (auto f = fn<EqualCursors, unsigned (*)(CXCursor, CXCursor)>())
        return f(a, b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

const char *Clang::getCString(CXString string)
{
    CALL_OR(GetCString, const char *(*)(CXString), nullptr, string);
}

void Clang::getInstantiationLocation(CXSourceLocation location, CXFile *file, unsigned *line, unsigned *column,
                                     unsigned *offset)
{
    if (auto f = fn<GetInstantiationLocation, void (*)(CXSourceLocation, CXFile *, unsigned *, unsigned *, unsigned *)>()) {
        f(location, file, line, column, offset);
        return;
    }
    if (file)
        *file = nullptr;
    for (unsigned *p : {line, column, offset}) {
        if (p)
            *p = 0;
    }
}

CXString Clang::getFileName(CXFile file)
{
    CALL_OR(GetFileName, CXString (*)(CXFile), nullString(), file);
}

unsigned Clang::codeCompleteGetNumDiagnostics(CXCodeCompleteResults *results)
{
    CALL_OR(CodeCompleteGetNumDiagnostics, unsigned (*)(CXCodeCompleteResults *), 0u, results);
}

// The fallback is a kind meant for display only, not for insertion into the text.
CXCompletionChunkKind Clang::getCompletionChunkKind(CXCompletionString string, unsigned chunk)
{
    CALL_OR(GetCompletionChunkKind, CXCompletionChunkKind (*)(CXCompletionString, unsigned), CXCompletionChunk_Informative,
            string, chunk);
}

CXString Clang::getCompletionChunkText(CXCompletionString string, unsigned chunk)
{
    CALL_OR(GetCompletionChunkText, CXString (*)(CXCompletionString, unsigned), nullString(), string, chunk);
}

CXDiagnosticSeverity Clang::getDiagnosticSeverity(CXDiagnostic diagnostic)
{
    CALL_OR(GetDiagnosticSeverity, CXDiagnosticSeverity (*)(CXDiagnostic), CXDiagnostic_Ignored, diagnostic);
}

// The caller owns the diagnostic and releases it with disposeDiagnostic; the same holds for
// getDiagnostic.
CXDiagnostic Clang::codeCompleteGetDiagnostic(CXCodeCompleteResults *results, unsigned index)
{
    CALL_OR(CodeCompleteGetDiagnostic, CXDiagnostic (*)(CXCodeCompleteResults *, unsigned), nullptr, results, index);
}

CXSourceLocation Clang::getDiagnosticLocation(CXDiagnostic diagnostic)
{
    CALL_OR(GetDiagnosticLocation, CXSourceLocation (*)(CXDiagnostic), nullLocation(), diagnostic);
}

CXString Clang::getDiagnosticSpelling(CXDiagnostic diagnostic)
{
    CALL_OR(GetDiagnosticSpelling, CXString (*)(CXDiagnostic), nullString(), diagnostic);
}

unsigned Clang::getDiagnosticNumRanges(CXDiagnostic diagnostic)
{
    CALL_OR(GetDiagnosticNumRanges, unsigned (*)(CXDiagnostic), 0u, diagnostic);
}

CXSourceRange Clang::getDiagnosticRange(CXDiagnostic diagnostic, unsigned range)
{
    // The parentheses around the fallback are needed: braces do not protect commas from the
    // preprocessor, which would split it into several macro arguments.
    CALL_OR(GetDiagnosticRange, CXSourceRange (*)(CXDiagnostic, unsigned), (CXSourceRange{{nullptr, nullptr}, 0, 0}),
            diagnostic, range);
}

CXSourceLocation Clang::getRangeStart(CXSourceRange range)
{
    CALL_OR(GetRangeStart, CXSourceLocation (*)(CXSourceRange), nullLocation(), range);
}

CXSourceLocation Clang::getRangeEnd(CXSourceRange range)
{
    CALL_OR(GetRangeEnd, CXSourceLocation (*)(CXSourceRange), nullLocation(), range);
}

void Clang::disposeDiagnostic(CXDiagnostic diagnostic)
{
    CALL_VOID(DisposeDiagnostic, void (*)(CXDiagnostic), diagnostic);
}

unsigned Clang::getCompletionPriority(CXCompletionString string)
{
    // Unknown priority: the least likely, so an unbound function leaves results out.
    CALL_OR(GetCompletionPriority, unsigned (*)(CXCompletionString), 100u, string);
}

unsigned Clang::getNumCompletionChunks(CXCompletionString string)
{
    CALL_OR(GetNumCompletionChunks, unsigned (*)(CXCompletionString), 0u, string);
}

// Zero means success, so the fallback of 1 reports failure. The count comes before the unsaved
// files here, but after them in parseTranslationUnit and codeCompleteAt.
int Clang::reparseTranslationUnit(CXTranslationUnit unit, unsigned unsavedCount, CXUnsavedFile *unsaved, unsigned options)
{
    CALL_OR(ReparseTranslationUnit, int (*)(CXTranslationUnit, unsigned, CXUnsavedFile *, unsigned), 1, unit,
            unsavedCount, unsaved, options);
}

unsigned Clang::defaultReparseOptions(CXTranslationUnit unit)
{
    CALL_OR(DefaultReparseOptions, unsigned (*)(CXTranslationUnit), 0u, unit);
}

// Null means that no unit was made, whether the library failed to parse or the function is
// unbound.
CXTranslationUnit Clang::parseTranslationUnit(CXIndex index, const char *sourceFile, const char *const *arguments,
                                              int argumentCount, CXUnsavedFile *unsaved, unsigned unsavedCount,
                                              unsigned options)
{
    CALL_OR(ParseTranslationUnit,
            CXTranslationUnit (*)(CXIndex, const char *, const char *const *, int, CXUnsavedFile *, unsigned, unsigned),
            nullptr, index, sourceFile, arguments, argumentCount, unsaved, unsavedCount, options);
}

CXCodeCompleteResults *Clang::codeCompleteAt(CXTranslationUnit unit, const char *fileName, unsigned line,
                                             unsigned column, CXUnsavedFile *unsaved, unsigned unsavedCount,
                                             unsigned options)
{
    CALL_OR(CodeCompleteAt,
            CXCodeCompleteResults *(*)(CXTranslationUnit, const char *, unsigned, unsigned, CXUnsavedFile *, unsigned,
                                       unsigned),
            nullptr, unit, fileName, line, column, unsaved, unsavedCount, options);
}

unsigned Clang::defaultCodeCompleteOptions()
{
    CALL_OR(DefaultCodeCompleteOptions, unsigned (*)(), 0u);
}

unsigned Clang::getNumDiagnostics(CXTranslationUnit unit)
{
    CALL_OR(GetNumDiagnostics, unsigned (*)(CXTranslationUnit), 0u, unit);
}

CXDiagnostic Clang::getDiagnostic(CXTranslationUnit unit, unsigned index)
{
    CALL_OR(GetDiagnostic, CXDiagnostic (*)(CXTranslationUnit, unsigned), nullptr, unit, index);
}

// Sorts the caller's array in place; unbound, the results keep the order they came in.
void Clang::sortCodeCompletionResults(CXCompletionResult *results, unsigned count)
{
    CALL_VOID(SortCodeCompletionResults, void (*)(CXCompletionResult *, unsigned), results, count);
}

CXCursor Clang::getCursorReferenced(CXCursor cursor)
{
    CALL_OR(GetCursorReferenced, CXCursor (*)(CXCursor), nullCursor(), cursor);
}

// Consumes the string: the caller must neither use nor dispose of it afterwards. A string without
// text gives a null QString.
QString Clang::takeString(CXString string)
{
    const char *text = getCString(string);
    // The text belongs to the CXString, so it is copied before disposeString frees it.
    const QString result = text ? QString::fromUtf8(text) : QString();
    disposeString(string);
    return result;
}
