// The tree of install items: what will be installed or removed in the current mode, the
// recursive install, uninstall and check passes, and the installation record file.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QDomDocument;
class QDomElement;
class InstallConfigurationItem;
class InstallConfigurationList;

// Receives every visible item with its parent's context and returns the context for the
// item's children (the custom-setup page returns its list entry).
class InstallConfigurationItemBuilder
{
public:
    virtual ~InstallConfigurationItemBuilder() = default;
    virtual void *add(void *context, InstallConfigurationItem *item) = 0;
};

class InstallConfigurationItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool install READ willInstall WRITE setInstallProperty STORED true)
    // The record keeps the state as a number ("0", "1", "2").
    Q_PROPERTY(int installed READ installedNumber WRITE setInstalledProperty STORED true)
public:
    // Written to the installation record as numbers; append only.
    enum InstalledState { notInstalled = 0, partiallyInstalled = 1, fullyInstalled = 2 };
    Q_ENUM(InstalledState)
    enum InstallationLevel { minimalInstallation = 0, typicalInstallation = 1, fullInstallation = 2, optionalInstallation = 3 };
    // One bit per platform; this one is bit 31.
    using OsType = quint32;
    static constexpr OsType allOsTypes = 0xFFFFFFFFu;

    // Name and description are stored macro-expanded. The item is appended to the parent's
    // children (the parent owns it through the object tree).
    InstallConfigurationItem(InstallConfigurationItem *parent, const QString &name, const QString &description,
                             InstallationLevel level, bool visible, OsType osTypes);

    QString name() const { return m_name; }
    QString getDescription() const { return m_description; }
    InstallationLevel installationLevel() const { return m_level; }
    InstallConfigurationItem *parent() const;
    InstalledState isInstalled() const { return m_installed; }
    const QList<InstallConfigurationItem *> &children() const { return m_children; }
    bool isSelected() const { return m_selected; }
    bool uninstallAllowed() const { return m_uninstallAllowed; }

    InstallConfigurationItem *root();
    InstallConfigurationList *rootConfigurationList();

    static OsType osType() { return 0x80000000u; }
    static bool isOsType(OsType mask) { return (mask & osType()) != 0; }

    bool isVisible() const;
    bool willInstall() const;
    bool willUninstall() const;
    bool isActive() const;
    bool isConfigurable() const;

    void setTotalSteps(int steps);
    void setProgress(int step);

    int count() const;
    int count(InstalledState state, bool install) const;
    // Appends the items of the subtree (pre-order) whose class inherits className.
    void find(const QString &className, QList<InstallConfigurationItem *> &items);
    void buildVisible(InstallConfigurationItemBuilder *builder, void *context, bool includeSelf);

    // The installation record: false when the file cannot be read or written, does not parse,
    // or does not match the tree (nothing is shown; the caller decides).
    bool load(const QString &fileName);
    bool save(const QString &fileName);
    bool load(QDomDocument &doc, QDomElement &element);
    bool save(QDomDocument &doc, QDomElement &parent);

public slots:
    // Recursive passes, called on the root. False when a child's pass was abandoned; an
    // item's failure asks the user whether to stop (Yes throws InstallUserCancelException).
    bool install();
    bool uninstall();
    bool checkInstalled();
    void setInstall(bool install) { setInstall(install, false); }
    void setInstall(bool install, bool recursive);
    void setInstalled(InstallConfigurationItem::InstalledState state) { setInstalled(state, false); }
    void setInstalled(InstallConfigurationItem::InstalledState state, bool recursive);
    void setUninstall(bool allowed) { m_uninstallAllowed = allowed; }
    void checkWillInstall();

signals:
    void totalSteps(int steps);
    void progress(int step);
    void progress(const QString &text);
    void willInstallChanged(int install);

protected:
    // The work of one item kind; a grouping node does nothing. Failures throw InstallException.
    virtual void installItem() {}
    virtual void uninstallItem() {}
    virtual void installedItem() {}
    void setInstalledState(InstalledState state) { m_installed = state; }

private:
    void setInstallProperty(bool install) { setInstall(install, false); }
    int installedNumber() const { return int(m_installed); }
    void setInstalledProperty(int state)
    {
        if (state >= notInstalled && state <= fullyInstalled)
            setInstalled(InstalledState(state), false);
    }

    QString m_name;
    QString m_description;
    InstallationLevel m_level;
    bool m_visible;
    OsType m_osTypes;
    QList<InstallConfigurationItem *> m_children;
    bool m_selected;
    bool m_uninstallAllowed = true;
    InstalledState m_installed = notInstalled;
    int m_lastAnnounced = -1;
};

// The root of the tree; the progress display follows the passes through its three signals.
class InstallConfigurationList : public InstallConfigurationItem
{
    Q_OBJECT
public:
    InstallConfigurationList();

    void emitStarting(InstallConfigurationItem *item) { emit starting(item); }
    void emitFinished(InstallConfigurationItem *item) { emit finished(item); }
    void emitSkipped(int count) { emit skipped(count); }

signals:
    void starting(InstallConfigurationItem *item);
    void finished(InstallConfigurationItem *item);
    void skipped(int count);
};
