// The match source of the build-configuration chooser: the configurations of the active project
// whose names contain the typed text.
#pragma once

#include "ui/toolkit/widgets/MatchListBoxItem.h"

class ConfigurationIterator : public MatchIterator
{
public:
    // The sorted configurations offered for selection, in that order, each with the first
    // occurrence of the filter (compared lower-cased); an empty filter takes every name.
    // Nothing without a project system or an active project.
    QList<MatchData> matches(const QString &filter) override;
};
