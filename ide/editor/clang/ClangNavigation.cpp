/*
 * Turns a line and column of a parsed unit into a clang cursor, then into the place of its
 * definition or into its kind. Both lookups take the same path, from file name to CXFile to source
 * location to cursor, and a null cursor ends the search. The unit stays the caller's; nothing here
 * disposes of it.
 */
#include "ide/editor/clang/ClangNavigation.h"

#include "ide/editor/clang/Clang.h"

namespace {

CXSourceLocation locationOf(Clang &clang, CXTranslationUnit unit, const QString &file, int line, int column)
{
    const QByteArray name = file.toLatin1();
    CXFile f = clang.getFile(unit, name.constData());
    return clang.getLocation(unit, f, unsigned(line), unsigned(column));
}

} // namespace

std::optional<ClangPlace> definitionAt(CXTranslationUnit unit, const QString &file, int line, int column)
{
    if (!unit)
        return std::nullopt;
    Clang &clang = theClang();
    const CXSourceLocation location = locationOf(clang, unit, file, line, column);
    const CXCursor cursor = clang.getCursor(unit, location);
    if (clang.equalCursors(cursor, clang.getNullCursor()))
        return std::nullopt;
    CXSourceLocation target = location;
    // A macro expansion skips the lookup, so target is still the location that was asked about.
    if (clang.getCursorKind(cursor) != CXCursor_MacroExpansion) {
        CXCursor definition = clang.getCursorDefinition(cursor);
        // A global with only a tentative definition has none: its declaration is the place.
        if (clang.equalCursors(definition, clang.getNullCursor()))
            definition = clang.getCursorReferenced(cursor);
        if (clang.equalCursors(definition, clang.getNullCursor()))
            return std::nullopt;
        target = clang.getCursorLocation(definition);
    }
    CXFile targetFile = nullptr;
    unsigned l = 0, c = 0;
    // Where a target comes out of a macro, this gives the place where the macro is expanded, not
    // the text inside its definition.
    clang.getInstantiationLocation(target, &targetFile, &l, &c, nullptr);
    if (!targetFile)
        return std::nullopt;
    return ClangPlace{clang.takeString(clang.getFileName(targetFile)), int(l), int(c)};
}

int cursorKindAt(CXTranslationUnit unit, const QString &file, int line, int column)
{
    if (!unit)
        return -1;
    Clang &clang = theClang();
    const CXCursor cursor = clang.getCursor(unit, locationOf(clang, unit, file, line, column));
    // Clang's cursor kinds are positive numbers, so -1 cannot be mistaken for one.
    if (clang.equalCursors(cursor, clang.getNullCursor()))
        return -1;
    return int(clang.getCursorKind(cursor));
}
