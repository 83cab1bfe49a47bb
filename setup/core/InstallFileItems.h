// Install items that put files on the disk and take them off again.
#pragma once

#include "setup/core/InstallConfigurationItem.h"

#include <QStringList>

struct InstallFiles {
    enum Flags : unsigned char { uninstallOnly = 1, keepOnRemove = 2 };
    // A table ends with a record whose source is null.
    const char *source;
    const char *destination;
    unsigned char flags;
};

// Copies the files of a static table (which outlives the item).
class InstallFilesConfigurationItem : public InstallConfigurationItem
{
    Q_OBJECT
public:
    InstallFilesConfigurationItem(const InstallFiles *table, InstallConfigurationItem *parent, const QString &name,
                                  const QString &description, InstallationLevel level, bool visible, OsType osTypes);

protected:
    void installItem() override;
    void uninstallItem() override;
    void installedItem() override;

private:
    const InstallFiles *m_table;
    int m_count = 0;
};

// Deletes the listed files when uninstalled (files the product makes while it runs).
class InstallFileRemovalConfigurationItem : public InstallConfigurationItem
{
    Q_OBJECT
public:
    InstallFileRemovalConfigurationItem(InstallConfigurationItem *parent, const QString &name, const QString &description,
                                        InstallationLevel level, bool visible);
    void add(const QString &path) { m_paths << path; }

protected:
    void uninstallItem() override;

private:
    QStringList m_paths;
};

// Extracts the members of an archive into a folder and deletes exactly those again; the
// member list is kept in the installation record ("files").
class InstallArchiveConfigurationItem : public InstallConfigurationItem
{
    Q_OBJECT
    Q_PROPERTY(QStringList files READ files WRITE setFiles STORED true)
public:
    enum Actions { extractMembers = 1, removeMembers = 2 };

    InstallArchiveConfigurationItem(const QString &source, const QString &filter, const QString &destination,
                                    InstallConfigurationItem *parent, const QString &name, const QString &description,
                                    InstallationLevel level, bool visible, OsType osTypes, int actions);

    QStringList files() const { return m_files; }
    // Names that would leave the destination folder (absolute, or with "." or ".." parts) are
    // dropped: the record lives in the installation and removal deletes base/member.
    void setFiles(const QStringList &files);

protected:
    void installItem() override;
    void uninstallItem() override;
    void installedItem() override;

private:
    class Archive *openArchive();

    QString m_source;
    QString m_filter;
    QString m_destination;
    int m_actions;
    QStringList m_files;
    bool m_filesKnown = false;
};

// Folders to prune after a removal: deepest first, each once.
class InstallFolderList
{
public:
    void add(const QString &folder);
    const QStringList &folders() const { return m_folders; }
    // Removes each folder that is empty, and then its parents while they are empty.
    // climbFromExisting: a recorded folder that is gone is replaced by its nearest ancestor.
    void prune(bool climbFromExisting) const;

private:
    QStringList m_folders;
};

// Deletes a plain file, asking Retry / Ignore / Cancel while that fails (Cancel throws
// InstallUserCancelException). A folder, or nothing, is left alone.
void installRemoveFile(const QString &path);
