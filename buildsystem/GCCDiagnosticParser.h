#pragma once

#include "buildsystem/DiagnosticParser.h"

// The parser of the GNU compiler, assembler, linker and archiver output on the main build log.
// Beyond the location prefix and the keyword table it knows the linker's forms (errors on
// standard error, "first defined here", "undefined reference to") and include chains, and it
// drops the compiler's and the linker's context lines and the compiler's quoted source excerpts.
class GCCDiagnosticParser : public DiagnosticParser
{
public:
    bool parse(const QString &workingDirectory, const QString &generator, const QString &line,
               Bookmark &bookmark, bool fromStandardError) override;
    bool filterOut(const QString &workingDirectory, const QString &generator, const QString &line) override;
};
