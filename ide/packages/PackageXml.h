// Reading the XML files of the package code (package lists, descriptions, include lists) into
// a DOM with a bound on the nesting: a file nested deeper than maxDepth elements is refused
// before any DOM is built, so that no walk over a description can run out of stack.
#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QString>

namespace PackageXml {

// The nesting the foundation's XML readers allow.
inline constexpr int maxDepth = 256;

// Parses the bytes into doc. On failure doc is empty and *error (when given) is
// "NAME:LINE:COLUMN: what is wrong" ("line L, column C: what is wrong" without a name), for
// too deep a nesting "...: elements nested deeper than 256 levels".
bool parse(const QByteArray &bytes, QDomDocument &doc, QString *error = nullptr, const QString &name = QString());
// The largest file parseFile reads: package lists and descriptions are a few KiB to a few MiB.
inline constexpr qint64 maxFileBytes = qint64(64) << 20;

// The same for a file, named by its path: "PATH:LINE:COLUMN: ...", "PATH: REASON" when it cannot
// be read, or for a file larger than maxFileBytes (refused unread) "PATH: the file is larger
// than the limit of N bytes".
bool parseFile(const QString &path, QDomDocument &doc, QString *error = nullptr);

} // namespace PackageXml
