// The file-dialog filter groups ("C/C++ Source Files" with their extensions, ...).
#pragma once

#include "foundation/FileFilterGroups.h"

#include <QList>
#include <QString>
#include <QStringList>

class FilterGroupManager : public FileFilterGroups
{
public:
    // Makes the foundation's fileFilterGroups answer through the global filterGroupManager.
    FilterGroupManager();

    // Appends a group; extensions are given without the dot and compared without regard to case.
    void addGroup(const QString &description, const QStringList &extensions);
    // The description of the first group that lists the extension, or "(Other Files)".
    QString matchExtension(const QString &extension) const override;

private:
    struct Group {
        QString description;
        QStringList extensions;
    };
    QList<Group> m_groups;
};

// The global filter groups of the file dialogs; null until the program makes them at start-up.
extern FilterGroupManager *filterGroupManager;
