// The file-dialog filter groups as the foundation sees them: the name of the group that lists a
// file-name extension. The project model keeps the groups (FilterGroupManager) and installs its
// answer here when it makes them.
#pragma once

#include <QString>

class FileFilterGroups
{
public:
    virtual ~FileFilterGroups() = default;

    // The description of the first group that lists the extension (given without the dot),
    // or "(Other Files)".
    virtual QString matchExtension(const QString &extension) const = 0;
};

// The program's filter groups; null until the project model installs them, and every file is
// then one of the "(Other Files)".
extern FileFilterGroups *fileFilterGroups;
