// Places in a parsed translation unit: the definition of what stands at a place, and the kind
// of the cursor there.
#pragma once

#include <clang-c/Index.h>

#include <QString>

#include <optional>

struct ClangPlace {
    QString file;
    int line = 0;   // from 1
    int column = 0; // from 1
};

// The definition of the cursor at the 1-based line and column of the file (a canonical path):
// for a macro expansion the place itself; for a reference
// without a definition (a tentative one) the declaration it names. None when no cursor stands there, it has no
// definition, or the definition lies in no file (a built-in).
std::optional<ClangPlace> definitionAt(CXTranslationUnit unit, const QString &file, int line, int column);

// The kind of the cursor at the place; -1 for the null cursor.
int cursorKindAt(CXTranslationUnit unit, const QString &file, int line, int column);
