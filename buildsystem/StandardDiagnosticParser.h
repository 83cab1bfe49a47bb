#pragma once

#include "buildsystem/DiagnosticParser.h"

// The parser of every external tool's build log: a location prefix and the keyword table.
class StandardDiagnosticParser : public DiagnosticParser
{
public:
    bool parse(const QString &workingDirectory, const QString &generator, const QString &line,
               Bookmark &bookmark, bool fromStandardError) override;
};
