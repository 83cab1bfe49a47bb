#pragma once

#include "buildsystem/DiagnosticParser.h"

#include <QRegularExpression>

#include <array>

// A parser configured with one regular expression per level: capture 1 is the file (taken as
// written), capture 2 the line, capture 3 the message.
class RegexpDiagnosticParser : public DiagnosticParser
{
public:
    // Replaces the expression of that level; levels outside 0..5 are ignored.
    void setRegexp(Bookmark::Level level, const QRegularExpression &expression);
    QRegularExpression regexp(Bookmark::Level level) const;

    // The first level, from 0 up, whose expression matches anywhere in the line makes the
    // bookmark, at that level, and the result is true. Empty and invalid expressions take no
    // part. Without a match the result is false and the bookmark is left as it was.
    bool parse(const QString &workingDirectory, const QString &generator, const QString &line,
               Bookmark &bookmark, bool fromStandardError) override;

private:
    std::array<QRegularExpression, 6> m_expressions;
};
