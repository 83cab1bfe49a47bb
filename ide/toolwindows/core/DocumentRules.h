// The rules about documents and solution files that need no widget: which bytes
// make a plain-text file, the names of untitled documents, the session file of a solution, what
// a file handed over by a second start of the IDE is, and the texts of the document questions.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace documents {

// Plain text: every byte printable in the C locale (0x20-0x7E), C-locale white space
// (0x09-0x0D), the DOS end-of-file mark 0x1A or 0xB7. Empty data is plain text.
bool isPlainText(const QByteArray &bytes);
// The same test over a file's whole contents, read in blocks so that a large file is never held
// at once; a file that cannot be opened counts as plain text (its editor then says why).
bool fileIsPlainText(const QString &osPath);

// The name of an untitled document: the pattern with %1 replaced by the count in decimal.
QString untitledName(const QString &pattern, int count);

// The session file of a solution: its directory, its name up to the LAST dot, then ".wzs"
// (/w/blinky.rev.wzp -> /w/blinky.rev.wzs).
QString sessionFileFor(const QString &solutionFile);

// What a file given to a second start of the IDE is, by the text after the last dot of its
// name: "wzp" a solution, "wzq" a package, anything else nothing to open.
enum class HandOff { Solution, Package, Other };
HandOff handOffKind(const QString &path);
// The package a .wzq file installs: its file name up to the first dot.
QString packageNameOf(const QString &path);

// The texts of the questions.
QString notPlainTextMessage(const QString &osPath);
QString reloadMessage(const QString &osPath, const QString &ideName, bool modifiedHere);
// "The following files have been edited but not saved:\n\n" and a line of three spaces and the
// name per file.
QString unsavedEditsMessage(const QStringList &fileNames);

} // namespace documents
