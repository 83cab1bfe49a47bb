// The file-dialog filter groups: kinds of files by extension ("C Source Files|c").
#pragma once

#include "foundation/FileFilterGroups.h"

#include <QMap>
#include <QString>
#include <QStringList>

// A group is one text: a description, "|", and extensions separated by ";" (no dots; "*"
// stands for all files). The first group that lists an extension names it.
// Installs itself as the foundation's fileFilterGroups, answering through the global
// filterGroupManager.
class FilterGroupManager : public FileFilterGroups
{
public:
    // The standard groups, in order (the C++ groups and the assembler extension follow the
    // release constants).
    FilterGroupManager();

    static QString description(const QString &group);
    static QString extensions(const QString &group);
    static QStringList extensionList(const QString &group);
    // "*." before each extension, the separator between them: "*.txt *.log".
    static QString wildExtensions(const QString &group, const QString &separator);

    // Appends the group; extensions already named by an earlier group keep their name. kind
    // changes nothing.
    void addGroup(const QString &group, int kind = 0);
    // Appends the group "description|extensions".
    void addGroup(const QString &description, const QStringList &extensions);
    // Every group text in the order added, whatever the kind.
    QStringList filters(int kind = 0) const;
    // The description that names the extension (exact, case-sensitive), or "(Other Files)".
    QString matchExtension(const QString &extension) const override;
    // Every extension of the global manager once, ascending, without empty ones.
    static QStringList allExtensions();

private:
    QMap<QString, QString> m_extensions;
    QStringList m_groups;
};

// The global filter groups of the file dialogs; made at program start, before any window.
extern FilterGroupManager *filterGroupManager;
