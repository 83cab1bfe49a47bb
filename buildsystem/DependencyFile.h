// The make-style dependency files that compilers write beside their objects ("-MD"): where the
// file of an object lies and what it lists.
#pragma once

#include <QString>
#include <QStringList>

namespace DependencyFile {

// <absolute directory of object>/<object's name up to its last dot>.d, so "a.o" and "a.test.o"
// have files of their own.
QString pathFor(const QString &object);

// The prerequisites of the file's rules in file order, continuation lines included, each once;
// relative names are joined to directory and "/". Targets, and the empty rules that "-MP" adds
// for headers, add nothing new. Backslashes, escaped blanks and tabs and "$$" are read as make
// reads them.
// Empty when the file cannot be read.
QStringList read(const QString &path, const QString &directory);

// The same from text already read.
QStringList parse(const QByteArray &text, const QString &directory);

} // namespace DependencyFile
