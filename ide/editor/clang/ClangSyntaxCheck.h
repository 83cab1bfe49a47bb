// The syntax check of a C or C++ source: the text parsed by clang with the arguments its build
// would compile it with, and the first error clang reports in the file itself.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct ClangSyntaxVerdict {
    bool ran = false;  // clang parsed the text (false: no library, or it gave no unit)
    bool ok = false;   // no error in the file
    QString message;   // the first error's text
    int line = 0;      // ... its place, from 1
    int column = 0;
};

// Whether the file's name is of a language clang checks (C, C++ and their headers).
bool clangChecksSyntaxOf(const QString &fileName);

// Parses the text as the file (a path: its folder finds the file's own includes) with the
// compiler arguments (as the completion forms them: options, and the file where a word is no
// option). Errors in included files count too: such an error's message names its file and
// place, and the verdict points at the file's first line. Runs on any thread: it makes and releases an index of its own. The
// library must have been loaded (Clang::loadOnDemand) first.
ClangSyntaxVerdict clangSyntaxCheck(const QString &fileName, const QStringList &arguments, const QByteArray &text);
