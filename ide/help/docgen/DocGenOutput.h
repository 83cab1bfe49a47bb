// Writing what the documentation generator and the source converter produce: pages declared
// as ISO-8859-1, written so that every character survives, and never outside their directory.
#pragma once

#include "ide/help/docgen/DocGen.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace DocGenOutput {

// The text as ISO-8859-1 bytes: characters above `highest` (0xFF for Latin-1 pages, 0x7F for
// pure ASCII) become numeric character references of their code points. With `xmlEntities`,
// the HTML entity references the generator writes (&nbsp;, &mdash;, ...) become numeric ones
// too and the characters XML does not allow at all (control characters such as a form feed)
// are left out, so that the pages are well-formed XML without a document type.
QByteArray encode(const QString &text, char16_t highest, bool xmlEntities);

// The path a record is written to, or an empty text (and the reason) when its name is absolute
// outside the output directory or has a ".." component.
QString targetPath(const QString &fileName, const QString &outputDirectory, QString *reason);

// Writes every record in order, each through a temporary file renamed over the old one, as
// ASCII: every character above 0x7F and every HTML-only entity as a numeric reference (still
// the ISO-8859-1 the pages declare, and well-formed XML without an encoding declaration).
// Records that may not be written (outside the directory, or a page or table of contents that
// is not well-formed XML) are skipped, each with a line in `refused`; the first file
// that cannot be written stops the run and is named in `failedFile` (false is returned), with
// a line in `refused` giving the file and the reason.
bool writeFiles(const QList<GeneratedFile> &files, const QString &outputDirectory, QStringList *refused,
                QString *failedFile);

} // namespace DocGenOutput
