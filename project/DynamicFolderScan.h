// The file-system walk that fills a dynamic folder of a project.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

class ProjectElement;
class ProjectSystem;

// Adds to a folder, through the project system's addFile, the files of a directory whose names
// match the folder's wildcard patterns ("*", "?", matched case-sensitively against the whole
// name), in ascending order ignoring case, and with recurse those of its subdirectories too.
// Files the folder lists already are not added again; a directory reached a second time (a
// symbolic link back up the tree) or one that cannot be read adds nothing.
class DynamicFolderScan
{
public:
    DynamicFolderScan(ProjectSystem &projects, ProjectElement *folder, const QStringList &patterns, bool recurse);

    // The files are added as <relative>/<name> (and <relative>/<subdirectory>/<name>).
    void populate(const QString &directory, const QString &relative);

private:
    void walk(const QString &directory, const QString &relative);

    ProjectSystem &m_projects;
    ProjectElement *m_folder;
    QStringList m_patterns;
    bool m_recurse;
    QSet<QString> m_names;
    QSet<QString> m_visited;
};
