// The targets window: the dock window that lists the configured targets (the target definitions)
// and carries the target commands: connect, disconnect, reconnect, reset, the whole-memory and
// range commands, program, upload and the JTAG chain explorer, with the connect menu, the
// download and verify menus and the list's context menu (new, copy, paste, delete, rename,
// restore defaults, export, import). The rules and the memory work live in the headless
// ide/targetviews/core; this window binds them to actions, menus and dialogs.
//
// Every command slot is a command boundary: an HException that ends it is reported through the
// installed TargetWindowHost (a message box without one), a cancel is dropped.
#pragma once

#include "ide/explorer/PropertyOperations.h"
#include "ide/targetviews/core/TargetCommandRules.h"
#include "ide/targetviews/core/TargetMemoryCommands.h"
#include "project/SessionObject.h"
#include "ui/docking/docking/OmbrelDockWindow.h"
#include "ui/toolkit/listview/OmbrelListViewItem.h"

#include <QPixmap>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class OmbrelAction;
class OmbrelListView;
class OmbrelPopupMenu;
class QDialog;
class TargetDefinitionStore;
class TargetInterface;
class TargetList;
class TargetWindow;

// A row of the targets list: its target (not owned) and the class name it was made from.
class TargetInterfaceListViewItem : public OmbrelListViewItem
{
public:
    static constexpr int Type = OmbrelListViewItem::Type + 1;
    TargetInterfaceListViewItem(OmbrelListView *view, QTreeWidgetItem *after, TargetInterface *target,
                                const QString &typeName);
    TargetInterface *targetInterface() const { return m_target; }
    const QString &typeName() const { return m_typeName; }

private:
    TargetInterface *m_target;
    QString m_typeName;
};

// The selected target's part in property editing: its own operations, and a save after changes.
class TargetWindowPropertyOperations : public PropertyOperations
{
public:
    explicit TargetWindowPropertyOperations(TargetWindow &window) : m_window(window) {}
    QStringList operations(PropertyValue *value) const override;
    void doOperation(PropertyValue *value, const QString &name) override;
    void valueChanged(PropertyValue *value) override;

private:
    TargetWindow &m_window;
};

class TargetWindow : public OmbrelDockWindow, public SessionObject
{
    Q_OBJECT

public:
    // The first six as for every dock window; the store (not owned) defaults to the environment
    // settings, the default definitions file to the factory's. The targets are made by the factory
    // of the host installed when the window is made (the main window installs its host first).
    // The window is empty until load().
    TargetWindow(const QString &title, const QPixmap &icon, const char *name, QWidget *parent, const char *widgetName,
                 unsigned flags = 0, TargetDefinitionStore *store = nullptr,
                 const QString &defaultDefinitionsFile = QString());
    ~TargetWindow() override;

    QString dockSite(const QString &perspective) const override;
    void saveSession(QDomDocument &document, QDomElement &element) override;
    void loadSession(QDomDocument &document, QDomElement &element) override;
    // Resets a connected target (reset(false, false)); nothing otherwise.
    virtual void resetTargetInterface(TargetInterface *target);

    void updateActions();
    void connectTargetInterface(TargetInterface *target);
    void disconnectTargetInterface(TargetInterface *target);
    void eraseAllTargetInterface(TargetInterface *target);
    void lockAllTargetInterface(TargetInterface *target);
    void unlockAllTargetInterface(TargetInterface *target);
    bool blankCheckAllTargetInterface(TargetInterface *target);
    // Shows the range dialog; false when cancelled. Field errors: "invalid start address",
    // "invalid length".
    bool getAddressAndLength(TargetInterface *target, const char *title, unsigned &start, unsigned &length);
    void eraseRangeTargetInterface(TargetInterface *target);
    void lockRangeTargetInterface(TargetInterface *target);
    void unlockRangeTargetInterface(TargetInterface *target);
    void doProgrammingAction(const QString &memoryInterface, const QString &fileName, const QString &fileType,
                             const QString &address, const QString &size, const QString &action);
    void loadFromFile(const QString &path);
    void saveToFile(const QString &path);

    // The target of the current row, or null.
    TargetInterface *selectedTarget() const;

    // The context menu for a row (null: empty space), built but not shown; the caller owns it.
    OmbrelPopupMenu *buildContextMenu(QTreeWidgetItem *row);

    OmbrelListView *listView() const { return m_list; }
    OmbrelAction *action(TargetCommands::Action which) const { return m_actions[size_t(which)]; }
    OmbrelPopupMenu *downloadMenu() const { return m_downloadMenu; }
    OmbrelPopupMenu *verifyMenu() const { return m_verifyMenu; }
    TargetList &targets() { return *m_targets; }
    RememberedDialogValues &rememberedValues() { return m_remembered; }
    PropertyOperations *propertyOperations() { return &m_propertyOperations; }

    // How the window runs its modal dialogs (exec by default); tests and automated runs fill the
    // fields and answer instead. An empty function restores exec.
    using DialogRunner = std::function<int(QDialog *)>;
    static void setDialogRunner(DialogRunner runner);
    static int runDialog(QDialog *dialog);

    // The picture of a target's image name (getObjectPixmap), the generic chip when unknown.
    static QPixmap targetPixmap(const QString &imageName);

public slots:
    void load();
    void save();
    void refresh();
    OmbrelPopupMenu *targetMenu();
    QTreeWidgetItem *listViewItemFor(TargetInterface *target);
    void ensureTargetInterfaceVisible(TargetInterface *target);
    void removeChainItems(TargetInterface *target);
    TargetInterface *getTargetInterfaceByName(const QString &name);

protected slots:
    void reconnectConnectedTargetInterface();
    void connectSelectedTargetInterface();
    void disconnectSelectedTargetInterface();
    void disconnectConnectedTargetInterface();
    void reconnectSelectedTargetInterface();
    void resetConnectedTargetInterface();
    void resetSelectedTargetInterface();
    void eraseAllConnectedTargetInterface();
    void eraseRangeConnectedTargetInterface();
    void blankCheckAllConnectedTargetInterface();
    void lockAllConnectedTargetInterface();
    void lockRangeConnectedTargetInterface();
    void unlockAllConnectedTargetInterface();
    void unlockRangeConnectedTargetInterface();
    void exploreSelectedTargetInterface();
    void showProgrammingDialog();
    void showUploadDialog();

public slots:
    void targetSelectionChanged();
    void targetMenuAboutToShow();
    void newTarget(int index);
    void downloadLoadFile(int index);
    void verifyLoadFile(int index);
    void restoreDefaultTargets();
    void exportTargetDefinitions();
    void importTargetDefinitions();
    void showProperties();
    void executeTargetInterfaceMenuEntry(int id);
    void contextMenuRequested(QTreeWidgetItem *row, const QPoint &globalPosition, int column);
    void itemRenamed(QTreeWidgetItem *row, int column);
    void copy();
    void paste();
    void rename();
    void del();
    void connectTargetInterfaceByIndex(int index);
    void selectTarget(int index);
    void targetDownloadMenuAboutToShow();
    void targetVerifyMenuAboutToShow();

private:
    template <typename Work> void command(Work work);
    void reportError(const QString &message);
    TargetInterface *connectedTarget() const;
    bool busy() const;
    // Rebuilds the rows from the list, keeping the current target current.
    void syncRows();
    void syncSettings(TargetInterface *target);
    void changeAllMemory(TargetInterface *target, void (TargetInterface::*operation)());
    void disconnectForReload(bool &stillConnected);
    void rangeCommand(TargetInterface *target, TargetMemoryCommands::RangeCommand which);

    OmbrelListView *m_list = nullptr;
    std::array<OmbrelAction *, TargetCommands::ActionCount> m_actions{};
    OmbrelPopupMenu *m_connectMenu = nullptr;
    QStringList m_menuEntries;
    RememberedDialogValues m_remembered;
    TargetWindowPropertyOperations m_propertyOperations{*this};
    TargetInterface *m_connectionTarget = nullptr;
    QStringList m_connectionNames;
    TargetInterface *m_menuEntryTarget = nullptr;
    OmbrelPopupMenu *m_downloadMenu = nullptr;
    OmbrelPopupMenu *m_verifyMenu = nullptr;
    std::unique_ptr<TargetDefinitionStore> m_ownStore;
    std::unique_ptr<TargetList> m_targets;
    QString m_defaultDefinitionsFile;
    bool m_syncing = false;
};
