/*
 * Shows the target definitions as a list and runs the commands on them: connecting, erasing,
 * locking, programming, uploading and editing the definitions. TargetList holds the targets; the
 * view's rows only point at them and are rebuilt by syncRows() after the list changes. The
 * connected target is kept by the TargetWindowHost, not here, so it is asked for afresh each time.
 * User commands mostly run inside command(), which turns exceptions into messages, and
 * targetSelectionChanged() then brings actions, properties and row images up to date.
 */
#include "ide/targetviews/TargetWindow.h"

#include "expr/loadfile/LoadFileFactory.h"
#include "foundation/HException.h"
#include "foundation/Path.h"
#include "foundation/Release.h"
#include "foundation/TextUtils.h"
#include "foundation/images/ImageGetters.h"
#include "ide/targetviews/TargetDialogs.h"
#include "ide/targetviews/VerifyDiffDialog.h"
#include "ide/targetviews/core/TargetList.h"
#include "ide/targetviews/core/TargetWindowHost.h"
#include "target/TargetInterface.h"
#include "target/TargetInterfaceFactory.h"
#include "target/TargetJTAGInterface.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <QApplication>
#include <QDomDocument>
#include <QDomElement>
#include <QFileInfo>
#include <QHash>
#include <QVBoxLayout>



namespace {

using namespace TargetCommands;

// The menu texts an action takes when the GUI definition's catalogue has none; %1 is the
// connected target's name.
const std::array<const char *, ActionCount> fallbackTexts = {
    "&Properties...",       "&Connect",          "&Disconnect",        "&Disconnect%1",
    "&Reconnect",           "Re&connect%1",      "R&eset",             "R&eset%1",
    "&Blank Check",         "&Erase All",        "Erase &Range...",    "&Lock All",
    "Lock Ra&nge...",       "&Unlock All",       "Unlock Ran&ge...",   "E&xplore JTAG Chain...",
    "&Program...",          "U&pload...",
};

// A getter may return null, which becomes an empty pixmap. The getter itself must not be null; the
// callers test that first.
QPixmap imagePixmap(QPixmap *(*getter)())
{
    QPixmap *pixmap = getter();
    return pixmap ? *pixmap : QPixmap();
}

// One runner shared by all windows, created on first use so that it does not depend on the order
// in which static objects are built. It is empty until setDialogRunner() is called.
TargetWindow::DialogRunner &dialogRunner()
{
    static TargetWindow::DialogRunner runner;
    return runner;
}

// The verify results of a program action, as message boxes and the differences dialog.
class WindowFeedback : public ProgrammingFeedback
{
public:
    // The parent is not owned and must outlive this object, which lives on the stack of
    // doProgrammingAction().
    explicit WindowFeedback(QWidget *parent) : m_parent(parent) {}
    void verifyComplete() override
    {
        OmbrelMessageBox::popup(OmbrelMessageBox::Success, m_parent, QStringLiteral("Target System"),
                                QStringLiteral("Verify complete"), QStringLiteral("Verifier has found no errors."),
                                OmbrelDialog::Ok | OmbrelDialog::Default);
    }
    // Only Yes asks for the comparison; the answer decides whether differences are wanted, not
    // whether the verify passed.
    bool compareDifferences() override
    {
        return OmbrelMessageBox::popup(OmbrelMessageBox::Critical, m_parent, QStringLiteral("Target System"),
                                       QStringLiteral("Verifier has found errors"),
                                       QStringLiteral("Do you want to compare the differences?"),
                                       OmbrelDialog::Yes | OmbrelDialog::Default,
                                       OmbrelDialog::No | OmbrelDialog::Escape)
            == OmbrelDialog::Yes;
    }
    void showDifferences(const QString &fileTitle, const LoadFileSectionList &file, const QString &targetTitle,
                         const LoadFileSectionList &target, unsigned digits) override
    {
        // Building the dialog can take a while with large sections, hence the wait cursor.
        // Override cursors stack, so each set needs one restore: the catch block does it when the
        // constructor throws, and the normal path does it before the dialog runs, or the user
        // would work under a wait cursor.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        std::unique_ptr<VerifyDiffDialog> dialog;
        try {
            dialog = std::make_unique<VerifyDiffDialog>(fileTitle, file, targetTitle, target, digits, m_parent);
        } catch (...) {
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
        TargetWindow::runDialog(dialog.get());
    }

private:
    QWidget *m_parent;
};

} // namespace

// ---- rows and property operations ---------------------------------------------------------------

TargetInterfaceListViewItem::TargetInterfaceListViewItem(OmbrelListView *view, QTreeWidgetItem *after,
                                                         TargetInterface *target, const QString &typeName)
    : OmbrelListViewItem(view, after, QStringList{target->targetName()}, Type), m_target(target), m_typeName(typeName)
{
    // Without this flag editItem() in rename() could not open the inline editor.
    setFlags(flags() | Qt::ItemIsEditable);
    setPixmap(0, TargetWindow::targetPixmap(target->getObjectPixmap(true)));
}

// The operations offered for a property come from the selected target; with no selection there are
// none.
QStringList TargetWindowPropertyOperations::operations(PropertyValue *value) const
{
    TargetInterface *target = m_window.selectedTarget();
    return target ? target->operations(value) : QStringList();
}

void TargetWindowPropertyOperations::doOperation(PropertyValue *value, const QString &name)
{
    if (TargetInterface *target = m_window.selectedTarget())
        target->doOperation(value, name);
}

// An edited property is written to the store at once, so there is no separate step to keep the
// change.
void TargetWindowPropertyOperations::valueChanged(PropertyValue *)
{
    m_window.save();
}

// ---- construction ------------------------------------------------------------------------------

TargetWindow::TargetWindow(const QString &title, const QPixmap &icon, const char *name, QWidget *parent,
                           const char *widgetName, unsigned, TargetDefinitionStore *store,
                           const QString &defaultDefinitionsFile)
    : OmbrelDockWindow(title, icon, QString::fromLatin1(name), parent, QString::fromLatin1(widgetName)),
      m_defaultDefinitionsFile(defaultDefinitionsFile.isNull() ? TargetInterfaceFactory::defaultTargetsDefinitionsFile()
                                                               : defaultDefinitionsFile)
{
    // A store passed in stays the caller's and must live as long as this window. Without one, the
    // window makes its own and keeps it in m_ownStore.
    if (!store) {
        m_ownStore = std::make_unique<EnvironmentTargetDefinitionStore>();
        store = m_ownStore.get();
    }
    m_targets = std::make_unique<TargetList>(*targetWindowHost()->targetFactory(), *store);
    // Changes made inside the list are saved through the window's save(), so they get the same
    // Retry box as changes made here.
    m_targets->setSaveFunction([this] { save(); });

    using Slot = void (TargetWindow::*)();
    // This array, fallbackTexts, actionNames and m_actions are all indexed by the same command
    // number. A new command needs its entry at the same position in each, or a menu text would run
    // another command.
    const std::array<Slot, ActionCount> handlers = {
        &TargetWindow::showProperties,
        &TargetWindow::connectSelectedTargetInterface,
        &TargetWindow::disconnectSelectedTargetInterface,
        &TargetWindow::disconnectConnectedTargetInterface,
        &TargetWindow::reconnectSelectedTargetInterface,
        &TargetWindow::reconnectConnectedTargetInterface,
        &TargetWindow::resetSelectedTargetInterface,
        &TargetWindow::resetConnectedTargetInterface,
        &TargetWindow::blankCheckAllConnectedTargetInterface,
        &TargetWindow::eraseAllConnectedTargetInterface,
        &TargetWindow::eraseRangeConnectedTargetInterface,
        &TargetWindow::lockAllConnectedTargetInterface,
        &TargetWindow::lockRangeConnectedTargetInterface,
        &TargetWindow::unlockAllConnectedTargetInterface,
        &TargetWindow::unlockRangeConnectedTargetInterface,
        &TargetWindow::exploreSelectedTargetInterface,
        &TargetWindow::showProgrammingDialog,
        &TargetWindow::showUploadDialog,
    };
    // Only the first eight commands have an icon. The remaining elements are null by
    // initialisation, and the loop below then makes an action without one.
    QPixmap *(*const icons[ActionCount])() = {
        getViewPropertiesPixmap, getTargetConnectPixmap, getTargetDisconnectPixmap, getTargetDisconnectPixmap,
        getTargetReconnectPixmap, getTargetReconnectPixmap, getTargetResetPixmap, getTargetResetPixmap,
    };
    // With a parent the actions belong to it and may outlive this window. Their connections name
    // this window as receiver, so Qt drops them when it is destroyed.
    QObject *actionParent = parent ? static_cast<QObject *>(parent) : static_cast<QObject *>(this);
    for (int i = 0; i < ActionCount; ++i) {
        OmbrelAction *a = icons[i] ? new OmbrelAction(QIcon(imagePixmap(icons[i])), actionParent, actionNames[size_t(i)])
                                   : new OmbrelAction(actionParent, actionNames[size_t(i)]);
        // The fallback text serves only when no template was found. The icon text and status tip
        // are the same text without mnemonic, name placeholder and dots: "Re&connect%1" becomes
        // "Reconnect" and "Lock Ra&nge..." becomes "Lock Range".
        if (a->menuTemplate().isEmpty()) {
            const QString text = QString::fromLatin1(fallbackTexts[size_t(i)]);
            a->setMenuText(text);
            QString plain = text;
            plain.remove(QLatin1Char('&')).remove(QStringLiteral("%1")).remove(QStringLiteral("..."));
            a->setIconText(plain);
            a->setStatusTip(plain);
        }
        connect(a, &OmbrelAction::activated, this, handlers[size_t(i)]);
        m_actions[size_t(i)] = a;
    }
    for (int i = DisconnectConnected; i < ActionCount; ++i)
        m_actions[size_t(i)]->setEnabled(false);

    // The GUI definition may place the strip's buttons; without a definition of its own the
    // strip holds connect, disconnect, reset, program and properties.
    if (guiBuilder && !guiBuilder->findElement(guiBuilder->document(), QStringLiteral("TargetWindowStrip")).isNull()) {
        guiBuilder->populate(toolbar(), QStringLiteral("TargetWindowStrip"));
    } else {
        for (int i : {ConnectSelected, DisconnectConnected, ResetConnected})
            m_actions[size_t(i)]->addTo(toolbar());
        toolbar()->addSeparator();
        for (int i : {ProgramConnected, Properties})
            m_actions[size_t(i)]->addTo(toolbar());
    }

    // The download and verify menus are filled each time they are about to show, because their
    // entries depend on whether a target is connected at that moment.
    m_downloadMenu = new OmbrelPopupMenu(this, "TargetDownloadMenu");
    connect(m_downloadMenu, &QMenu::aboutToShow, this, &TargetWindow::targetDownloadMenuAboutToShow);
    GUIBuilder::registerObject(m_downloadMenu);
    m_verifyMenu = new OmbrelPopupMenu(this, "TargetVerifyMenu");
    connect(m_verifyMenu, &QMenu::aboutToShow, this, &TargetWindow::targetVerifyMenuAboutToShow);
    GUIBuilder::registerObject(m_verifyMenu);

    m_list = new OmbrelListView(this);
    m_list->setAllColumnsShowFocus(true);
    m_list->setHeaderHidden(true);
    m_list->setColumnCount(1);
    m_list->setSorting(-1, true);
    m_list->setItemMargin(1);
    m_list->setRootIsDecorated(false);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // Only the platform's edit key starts an inline edit. A double click is taken by connecting,
    // so it must not open the editor as well.
    m_list->setEditTriggers(QAbstractItemView::EditKeyPressed);
    // selectedTarget() reads the current row, which can change without the selection changing, and
    // the other way round. Both signals therefore lead to the same slot; it may run twice for one
    // click and gives the same result.
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &TargetWindow::targetSelectionChanged);
    connect(m_list, &QTreeWidget::currentItemChanged, this, &TargetWindow::targetSelectionChanged);
    // The position is in viewport coordinates, so the viewport has to map it to the screen. A
    // click on empty space gives a null row and column -1, and the menu then holds only the
    // commands that need no target.
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QTreeWidgetItem *row = m_list->itemAt(at);
        contextMenuRequested(row, m_list->viewport()->mapToGlobal(at), row ? m_list->columnAt(at.x()) : -1);
    });
    connect(m_list, &QTreeWidget::itemChanged, this, &TargetWindow::itemRenamed);
    frameLayout()->addWidget(m_list, 100);
    setFocusProxy(m_list);
    toolbar()->setFocusProxy(m_list);

    m_connectMenu = new OmbrelPopupMenu(this, "ConnectMenu");
    GUIBuilder::registerObject(m_connectMenu);
    connect(m_connectMenu, &QMenu::aboutToShow, this, &TargetWindow::targetMenuAboutToShow);

    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { connectSelectedTargetInterface(); });
    // Sets the real action states and properties once at the end, when the list and the actions it
    // reads exist.
    targetSelectionChanged();
}

TargetWindow::~TargetWindow()
{
    // A connected target of this window's list is disconnected before its list destroys it.
    TargetWindowHost *host = targetWindowHost();
    if (TargetInterface *connected = host->targetInterface(); connected && m_targets->rowOf(connected) >= 0) {
        // The host lets go of the target first, so nothing asks it for the target while it is
        // disconnecting.
        host->setTargetInterface(nullptr);
        try {
            if (connected->isConnected())
                connected->disconnect();
        } catch (const HException &) {
        }
    }
    // The properties shown were given a pointer to m_propertyOperations, a member of this window,
    // so they have to be withdrawn before it is gone.
    host->clearProperties(QStringLiteral("target-properties"));
    // The rows hold plain pointers to targets of m_targets, so they go first.
    m_list->clear();
}

QPixmap TargetWindow::targetPixmap(const QString &imageName)
{
    // The name table is turned into a hash on the first call and kept. An unknown name falls back
    // to GenericChip, and if that is missing too the result is an empty pixmap.
    static QHash<QString, QPixmap *(*)()> getters;
    if (getters.isEmpty())
        for (unsigned i = 0; i < dravo::images::imageCount; ++i)
            getters.insert(QString::fromLatin1(dravo::images::imageTable[i].name), dravo::images::imageTable[i].getter);
    const auto getter = getters.value(imageName, getters.value(QStringLiteral("GenericChip")));
    return getter ? imagePixmap(getter) : QPixmap();
}

// Replaces the runner for the whole program; an empty function brings back the plain exec().
void TargetWindow::setDialogRunner(DialogRunner runner)
{
    dialogRunner() = std::move(runner);
}

// The dialogs built in this window are run through here, so an installed runner can supply the
// result code instead of waiting for the user.
int TargetWindow::runDialog(QDialog *dialog)
{
    return dialogRunner() ? dialogRunner()(dialog) : dialog->exec();
}

// Runs a command's body and ends exceptions at the user interface, since they must not pass
// through Qt's signal delivery. An HException is reported; a cancel is the user's own wish and
// stays silent; other types pass on. An exception skips the rest of the body but not the code
// after command(), which is why several callers refresh there.
template <typename Work> void TargetWindow::command(Work work)
{
    try {
        work();
    } catch (const HException &e) {
        reportError(e.message());
    } catch (const OmbrelCancelException &) {
    }
}

void TargetWindow::reportError(const QString &message)
{
    // Without an installed host the window shows its own box, so an error is told in either case.
    if (targetWindowHostInstalled())
        targetWindowHost()->reportError(message);
    else
        OmbrelMessageBox::popup(OmbrelMessageBox::Critical, this, QStringLiteral("Target System"), QString(), message,
                                OmbrelDialog::Ok | OmbrelDialog::Default);
}

// ---- targets and state -------------------------------------------------------------------------

TargetInterface *TargetWindow::selectedTarget() const
{
    // Returns null when there is no list, no current row, or a current row that is not a target
    // row. Callers must check for it.
    if (!m_list)
        return nullptr;
    auto *row = dynamic_cast<TargetInterfaceListViewItem *>(m_list->currentItem());
    return row ? row->targetInterface() : nullptr;
}

TargetInterface *TargetWindow::connectedTarget() const
{
    return targetWindowHost()->targetInterface();
}

bool TargetWindow::busy() const
{
    return targetWindowHost()->debugging();
}

// The active project may be null; it is passed on as it is.
void TargetWindow::syncSettings(TargetInterface *target)
{
    target->syncSettingsWithProject(targetWindowHost()->activeProjectElement(), targetWindowHost()->buildConfiguration());
}

void TargetWindow::syncRows()
{
    // The old current target is kept only as an address to compare with the new rows. It is never
    // followed, since the list may have dropped that target already.
    TargetInterface *current = selectedTarget();
    m_syncing = true;
    // Clearing and filling would otherwise send selection and item changes in the middle of the
    // rebuild. Because the handlers stay quiet here, a caller that needs fresh actions and
    // properties calls targetSelectionChanged() afterwards.
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    QTreeWidgetItem *after = nullptr;
    for (const TargetList::Row &row : m_targets->rows())
        after = new TargetInterfaceListViewItem(m_list, after, row.target, row.typeName);
    if (QTreeWidgetItem *item = listViewItemFor(current))
        m_list->setCurrentItem(item);
    m_syncing = false;
}

QString TargetWindow::dockSite(const QString &perspective) const
{
    return perspective == QLatin1String("Standard") ? QStringLiteral("*DockRightMiddle")
                                                    : QStringLiteral("DockRightMiddle");
}

void TargetWindow::saveSession(QDomDocument &, QDomElement &element)
{
    // The session keeps the last values of the program and upload dialogs, which are offered again
    // the next time.
    m_remembered.saveSession(element);
}

void TargetWindow::loadSession(QDomDocument &, QDomElement &element)
{
    m_remembered.loadSession(element);
}

// ---- definitions -------------------------------------------------------------------------------

void TargetWindow::disconnectForReload(bool &stillConnected)
{
    TargetWindowHost *host = targetWindowHost();
    // Connecting to null is how the host is asked to disconnect. It may keep the target, so the
    // result is read back from the host. Callers stop when a target remains, because replacing the
    // list would pull the definitions out from under a live connection.
    host->connectTargetInterface(nullptr, true, nullptr, QString());
    targetSelectionChanged();
    stillConnected = host->targetInterface() != nullptr;
}

void TargetWindow::load()
{
    command([&] {
        bool stillConnected = false;
        disconnectForReload(stillConnected);
        if (stillConnected)
            return;
        try {
            m_targets->load(m_defaultDefinitionsFile);
        } catch (...) {
            // The list may have changed before the load failed, so the rows are rebuilt to match
            // it before command() reports the error.
            syncRows();
            throw;
        }
        syncRows();
        if (QTreeWidgetItem *first = m_list->topLevelItem(0))
            first->setExpanded(true);
        // The connect menu takes its entries from the rows, so it is filled now and not only when
        // it opens.
        targetMenuAboutToShow();
        targetSelectionChanged();
    });
}

// Repeats for as long as writing fails and the user answers Retry. With any other answer the
// changes stay in memory and the store keeps its old content. Only an HException is handled here.
void TargetWindow::save()
{
    for (;;) {
        try {
            m_targets->writeToStore();
            return;
        } catch (const HException &e) {
            const int answer = OmbrelMessageBox::popup(
                OmbrelMessageBox::Warning, this, QString::fromLatin1(Get_OMBREL_NAME()), QStringLiteral("Can't write file"),
                QStringLiteral("Cannot write the target definition file:\n\n") + e.message(),
                OmbrelDialog::Retry | OmbrelDialog::Default, OmbrelDialog::Cancel | OmbrelDialog::Escape);
            if (answer != OmbrelDialog::Retry)
                return;
        }
    }
}

// Does not disconnect, save or catch anything: exceptions reach the caller, unlike in the import
// command.
void TargetWindow::loadFromFile(const QString &path)
{
    m_targets->loadFromFile(path);
    syncRows();
}

void TargetWindow::saveToFile(const QString &path)
{
    m_targets->saveToFile(path);
}

void TargetWindow::importTargetDefinitions()
{
    command([&] {
        const QString path = TargetFileDialogs::open(this, QStringLiteral("Import Target Definitions From XML File"),
                                                     QString(), QStringLiteral("XML Files (*.xml);;All Files (*)"));
        if (path.isEmpty())
            return;
        // Read whole before anything changes: a damaged file is told and the list stays.
        const QDomDocument document = TargetList::readFile(path);
        bool stillConnected = false;
        disconnectForReload(stillConnected);
        if (stillConnected)
            return;
        m_targets->clear();
        // Clearing the view straight after the list removes rows that point at the old targets. If
        // the next step throws, the window shows an empty list and not stale rows.
        syncRows();
        m_targets->loadFromDocument(document);
        syncRows();
        // Reached only when the document loaded without an exception, so a failed import does not
        // get to this save.
        save();
        targetSelectionChanged();
    });
}

void TargetWindow::exportTargetDefinitions()
{
    command([&] {
        const QString path = TargetFileDialogs::save(this, QStringLiteral("Export Target Definitions To XML File"),
                                                     QStringLiteral("targets.xml"),
                                                     QStringLiteral("XML Files (*.xml);;All Files (*)"));
        if (path.isEmpty())
            return;
        // The question comes only for an existing file, and an answer other than Yes leaves the
        // file untouched.
        if (QFileInfo::exists(path)
            && OmbrelMessageBox::popup(OmbrelMessageBox::Warning, this, QString::fromLatin1(Get_OMBREL_BRANDING()),
                                       QStringLiteral("File already exists"),
                                       QStringLiteral("Are you sure you want to overwrite the existing file?"),
                                       OmbrelDialog::Yes | OmbrelDialog::Default,
                                       OmbrelDialog::No | OmbrelDialog::Escape)
                   != OmbrelDialog::Yes)
            return;
        saveToFile(path);
    });
}

void TargetWindow::restoreDefaultTargets()
{
    command([&] {
        if (OmbrelMessageBox::popup(
                OmbrelMessageBox::Warning, this, QString::fromLatin1(Get_OMBREL_BRANDING()),
                QStringLiteral("Overwrite targets"),
                QStringLiteral("Are you sure you want to overwrite the existing targets with the default set of targets?"),
                OmbrelDialog::Yes | OmbrelDialog::Default, OmbrelDialog::No | OmbrelDialog::Escape)
            != OmbrelDialog::Yes)
            return;
        // Comes after the question, so that declining leaves the selection as it was.
        m_list->clearSelection();
        bool stillConnected = false;
        disconnectForReload(stillConnected);
        if (stillConnected)
            return;
        try {
            m_targets->restoreDefaults(m_defaultDefinitionsFile);
        } catch (...) {
            // As in load(): the rows must match whatever the list holds after a failure, and the
            // exception then goes on to command().
            syncRows();
            throw;
        }
        syncRows();
        targetMenuAboutToShow();
        targetSelectionChanged();
    });
}

// Only opens the editor. The new text arrives later through itemChanged in itemRenamed(), so there
// is nothing to read here.
void TargetWindow::rename()
{
    if (QTreeWidgetItem *row = m_list->currentItem())
        m_list->editItem(row, 0);
}

void TargetWindow::itemRenamed(QTreeWidgetItem *item, int)
{
    // Changes made while the rows are being rebuilt are not the user's edits.
    if (m_syncing)
        return;
    auto *row = dynamic_cast<TargetInterfaceListViewItem *>(item);
    if (!row)
        return;
    // The row is found by its target and not by its position in the view; a target the list does
    // not hold gives a negative index and is ignored.
    const int index = m_targets->rowOf(row->targetInterface());
    if (index < 0)
        return;
    m_targets->rename(index, row->text(0));
}

// ---- lookups -----------------------------------------------------------------------------------

QTreeWidgetItem *TargetWindow::listViewItemFor(TargetInterface *target)
{
    if (!target)
        return nullptr;
    // Looks only at top-level rows, as targets are not nested, and compares addresses without
    // using the target.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        auto *row = dynamic_cast<TargetInterfaceListViewItem *>(m_list->topLevelItem(i));
        if (row && row->targetInterface() == target)
            return row;
    }
    return nullptr;
}

// Making the row current also runs targetSelectionChanged(), so the properties shown change with
// it. An unknown or null target does nothing.
void TargetWindow::ensureTargetInterfaceVisible(TargetInterface *target)
{
    if (QTreeWidgetItem *row = listViewItemFor(target)) {
        m_list->setCurrentItem(row);
        m_list->scrollToItem(row);
    }
}

// Removes the first child only. takeChild() detaches it and hands over ownership, hence the
// delete.
void TargetWindow::removeChainItems(TargetInterface *target)
{
    if (QTreeWidgetItem *row = listViewItemFor(target))
        if (row->childCount() > 0)
            delete row->takeChild(0);
}

TargetInterface *TargetWindow::getTargetInterfaceByName(const QString &name)
{
    return m_targets->targetByName(name);
}

// ---- selection and actions ---------------------------------------------------------------------

void TargetWindow::updateActions()
{
    TargetInterface *connected = connectedTarget();
    // The selected and the connected target are judged separately, because either may be null and
    // they need not be the same.
    ActionStates states = actionStates(TargetFacts::of(selectedTarget()), TargetFacts::of(connected), busy());
    // A connect under way is cancelled by a disconnect.
    if (connected && targetWindowHost()->connecting()) {
        // While connecting, the host already names the target although it is not connected yet, so
        // the usual states do not offer a disconnect. The selected row's command is offered only
        // if that row is the one being connected.
        states[DisconnectConnected] = true;
        states[DisconnectSelected] = selectedTarget() == connected;
    }
    const QString argument = connected ? connected->targetName() : QString();
    for (int i = 0; i < ActionCount; ++i) {
        m_actions[size_t(i)]->setEnabled(states[size_t(i)]);
        // These three texts name the connected target; with none connected the argument is empty.
        if (i == DisconnectConnected || i == ReconnectConnected || i == ResetConnected)
            m_actions[size_t(i)]->setArgument(argument);
    }
}

// The window's one refresh: action states first, then the properties of the selected target, then
// the look of the rows. It is also called after commands when no selection changed, because
// connecting alters all three. While syncRows() rebuilds the list it returns at once.
void TargetWindow::targetSelectionChanged()
{
    if (m_syncing)
        return;
    updateActions();
    TargetWindowHost *host = targetWindowHost();
    if (TargetInterface *target = selectedTarget()) {
        auto *list = new PropertyValueList(true);
        target->getProperties(*list);
        // The key "target-properties" must be the same here, in the clearing call below and in the
        // destructor, or old properties would stay on show. The window keeps no pointer to the new
        // list.
        host->setProperties(QStringLiteral("target-properties"), list, QStringLiteral("Target Properties"),
                            &m_propertyOperations);
    } else {
        host->clearProperties(QStringLiteral("target-properties"));
    }
    // Visits every row and not just the selected one, since a connect can also change the row that
    // was connected before.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        auto *row = dynamic_cast<TargetInterfaceListViewItem *>(m_list->topLevelItem(i));
        if (!row)
            continue;
        const bool connected = row->targetInterface()->isConnected();
        row->setBold(connected);
        row->setPixmap(0, targetPixmap(row->targetInterface()->getObjectPixmap(connected)));
    }
    m_list->viewport()->update();
}

// The display is refreshed even without a connection. Only a live target takes the project's
// settings again, and a failure there is reported without undoing the refresh.
void TargetWindow::refresh()
{
    targetSelectionChanged();
    TargetInterface *connected = connectedTarget();
    if (connected && connected->isConnected())
        command([&] { syncSettings(connected); });
}

OmbrelPopupMenu *TargetWindow::targetMenu()
{
    return m_connectMenu;
}

void TargetWindow::targetMenuAboutToShow()
{
    m_connectMenu->clear();
    // n counts the entries and i the rows. If row 1 were not a target row, rows 0 and 2 would
    // become entries 0 and 1, so the number shown has no gap while the handler keeps the true row
    // index.
    int n = 0;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        auto *row = dynamic_cast<TargetInterfaceListViewItem *>(m_list->topLevelItem(i));
        if (!row)
            continue;
        QAction *item = m_connectMenu->insertItem(numberedMenuText(n, row->targetInterface()->targetName()), n);
        item->setCheckable(true);
        item->setChecked(row->targetInterface()->isConnected());
        // Captured by value: the loop variable is gone when the entry is triggered.
        const int index = i;
        connect(item, &QAction::triggered, this, [this, index] { connectTargetInterfaceByIndex(index); });
        ++n;
    }
}

void TargetWindow::showProperties()
{
    targetWindowHost()->showPropertiesWindow();
}

// ---- connecting --------------------------------------------------------------------------------

void TargetWindow::connectTargetInterface(TargetInterface *target)
{
    if (!target)
        return;
    TargetWindowHost *host = targetWindowHost();
    command([&] { host->connectTargetInterface(target, true, host->activeProjectElement(), host->buildConfiguration()); });
    // Runs after a failed connect too, as command() has already dealt with the exception, so the
    // rows show the state that was really reached.
    targetSelectionChanged();
}

void TargetWindow::disconnectTargetInterface(TargetInterface *target)
{
    TargetWindowHost *host = targetWindowHost();
    // Two cases go on: a connected target, and one the host is still connecting, for which the
    // disconnect acts as a cancel. With another target selected during a connect, nothing happens.
    if (!target || (!target->isConnected() && !(host->connecting() && target == host->targetInterface())))
        return;
    command([&] { host->connectTargetInterface(nullptr, true, nullptr, QString()); });
    targetSelectionChanged();
}

void TargetWindow::connectSelectedTargetInterface()
{
    connectTargetInterface(selectedTarget());
}

// Reconnecting is the same request as connecting; what to do with an existing connection is left
// to the host.
void TargetWindow::reconnectSelectedTargetInterface()
{
    connectTargetInterface(selectedTarget());
}

void TargetWindow::reconnectConnectedTargetInterface()
{
    connectTargetInterface(connectedTarget());
}

// topLevelItem() returns null for an index out of range and the cast keeps it null, so an outdated
// menu entry does nothing.
void TargetWindow::connectTargetInterfaceByIndex(int index)
{
    if (auto *row = dynamic_cast<TargetInterfaceListViewItem *>(m_list->topLevelItem(index)))
        connectTargetInterface(row->targetInterface());
}

// Does not test isConnected(), so the command also reaches a connect that is still under way.
void TargetWindow::disconnectConnectedTargetInterface()
{
    command([&] { targetWindowHost()->connectTargetInterface(nullptr, true, nullptr, QString()); });
    targetSelectionChanged();
}

void TargetWindow::disconnectSelectedTargetInterface()
{
    disconnectTargetInterface(selectedTarget());
}

void TargetWindow::resetTargetInterface(TargetInterface *target)
{
    // The reset goes through the host's runTargetCommand(), not straight to the target. An
    // unconnected or null target is skipped without a message.
    if (target && target->isConnected())
        targetWindowHost()->runTargetCommand([target] { target->reset(false, false); });
}

void TargetWindow::resetSelectedTargetInterface()
{
    command([&] { resetTargetInterface(connectedTarget()); });
}

void TargetWindow::resetConnectedTargetInterface()
{
    command([&] { resetTargetInterface(connectedTarget()); });
}

// ---- whole-memory commands ---------------------------------------------------------------------

// Erase, lock and unlock of the whole memory: the target takes the window's settings first, and
// what the memory windows show is stale afterwards.
void TargetWindow::changeAllMemory(TargetInterface *target, void (TargetInterface::*operation)())
{
    if (!target)
        return;
    // Comes before the operation so that it works with the active project's settings for the
    // current build configuration.
    syncSettings(target);
    (target->*operation)();
    targetWindowHost()->invalidateMemoryWindows();
}

// The versions that take a target let exceptions through, for callers with their own handling. The
// handlers for the connected target wrap them in command().
void TargetWindow::eraseAllTargetInterface(TargetInterface *target)
{
    changeAllMemory(target, &TargetInterface::eraseAll);
}

void TargetWindow::lockAllTargetInterface(TargetInterface *target)
{
    changeAllMemory(target, &TargetInterface::lockAll);
}

void TargetWindow::unlockAllTargetInterface(TargetInterface *target)
{
    changeAllMemory(target, &TargetInterface::unlockAll);
}

// False means not blank but also no target, so a caller that tells the user the result must rule
// out null first.
bool TargetWindow::blankCheckAllTargetInterface(TargetInterface *target)
{
    if (!target)
        return false;
    syncSettings(target);
    return target->blankCheckAll();
}

void TargetWindow::eraseAllConnectedTargetInterface()
{
    command([&] { eraseAllTargetInterface(connectedTarget()); });
}

void TargetWindow::lockAllConnectedTargetInterface()
{
    command([&] { lockAllTargetInterface(connectedTarget()); });
}

void TargetWindow::unlockAllConnectedTargetInterface()
{
    command([&] { unlockAllTargetInterface(connectedTarget()); });
}

void TargetWindow::blankCheckAllConnectedTargetInterface()
{
    command([&] {
        TargetInterface *target = connectedTarget();
        if (!target)
            return;
        // If the check throws, command() reports the error and neither result box appears.
        const bool blank = blankCheckAllTargetInterface(target);
        OmbrelMessageBox::popup(blank ? OmbrelMessageBox::Success : OmbrelMessageBox::Warning, this,
                                QStringLiteral("Target System"),
                                blank ? QStringLiteral("Device is blank") : QStringLiteral("Device is not blank"),
                                blank ? QStringLiteral("The target device is blank.")
                                      : QStringLiteral("The target device is not blank!"),
                                OmbrelDialog::Ok);
    });
}

// ---- range commands ----------------------------------------------------------------------------

bool TargetWindow::getAddressAndLength(TargetInterface *, const char *title, unsigned &start, unsigned &length)
{
    // False means the user cancelled; text that cannot be evaluated throws instead, so the two
    // cases stay apart. start is written before the length is looked at, so the outputs count only
    // when the result is true.
    RangeDialog dialog(this, title);
    if (runDialog(&dialog) != QDialog::Accepted)
        return false;
    if (!TargetMemoryCommands::evaluate(dialog.startAddressField()->text(), start))
        throw HException("invalid start address");
    if (!TargetMemoryCommands::evaluate(dialog.lengthField()->text(), length))
        throw HException("invalid length");
    return true;
}

// Shared by erase, lock and unlock: the command picks the dialog's title and is passed on with the
// range. Cancelling the dialog ends it before the target is touched.
void TargetWindow::rangeCommand(TargetInterface *target, TargetMemoryCommands::RangeCommand which)
{
    if (!target)
        return;
    unsigned start = 0, length = 0;
    if (!getAddressAndLength(target, TargetMemoryCommands::rangeTitle(which), start, length))
        return;
    TargetMemoryCommands::rangeCommand(*targetWindowHost(), target, which, start, length);
}

void TargetWindow::eraseRangeTargetInterface(TargetInterface *target)
{
    rangeCommand(target, TargetMemoryCommands::RangeCommand::Erase);
}

void TargetWindow::lockRangeTargetInterface(TargetInterface *target)
{
    rangeCommand(target, TargetMemoryCommands::RangeCommand::Lock);
}

void TargetWindow::unlockRangeTargetInterface(TargetInterface *target)
{
    rangeCommand(target, TargetMemoryCommands::RangeCommand::Unlock);
}

void TargetWindow::eraseRangeConnectedTargetInterface()
{
    command([&] { eraseRangeTargetInterface(connectedTarget()); });
}

void TargetWindow::lockRangeConnectedTargetInterface()
{
    command([&] { lockRangeTargetInterface(connectedTarget()); });
}

void TargetWindow::unlockRangeConnectedTargetInterface()
{
    command([&] { unlockRangeTargetInterface(connectedTarget()); });
}

// ---- program and upload ------------------------------------------------------------------------

void TargetWindow::doProgrammingAction(const QString &memoryInterface, const QString &fileName, const QString &fileType,
                                       const QString &address, const QString &size, const QString &action)
{
    // Verify results come back through this object during the call, so it only needs to live that
    // long.
    WindowFeedback feedback(this);
    TargetMemoryCommands::doProgrammingAction(*targetWindowHost(), connectedTarget(), memoryInterface, fileName,
                                              fileType, address, size, action, feedback);
}

void TargetWindow::showProgrammingDialog()
{
    command([&] {
        TargetInterface *target = connectedTarget();
        if (!target)
            return;
        using R = RememberedDialogValues;
        ProgramTargetDialog dialog(this, target);
        // A remembered text that the box no longer offers, for instance after another target was
        // connected, leaves the box at its default.
        const auto setCurrent = [](OmbrelComboBox *box, const QString &text) {
            const int index = box->findText(text);
            if (index >= 0)
                box->setCurrentIndex(index);
        };
        if (!m_remembered[R::ProgramMemoryInterface].isEmpty())
            setCurrent(dialog.memoryRegion(), m_remembered[R::ProgramMemoryInterface]);
        // A combo box sends activated only for the user's own choice, so the dialog is told of the
        // region here. It comes after the remembered region is set and before address and size are
        // restored, so that the remembered values are written last.
        dialog.memoryInterfaceActivated(dialog.memoryRegion()->currentText());
        TargetWindowHost *host = targetWindowHost();
        // A remembered file wins over the project's build output. With neither, the field keeps
        // what the dialog put there.
        if (!m_remembered[R::ProgramFileName].isEmpty())
            dialog.fileName()->setText(m_remembered[R::ProgramFileName]);
        else if (host->activeProjectElement() && !host->buildConfiguration().isEmpty())
            dialog.fileName()->setText(host->buildOutput(host->activeProjectElement(), host->buildConfiguration()));
        if (!m_remembered[R::ProgramFileType].isEmpty())
            setCurrent(dialog.fileType(), m_remembered[R::ProgramFileType]);
        if (!m_remembered[R::ProgramLoadAddress].isEmpty())
            dialog.address()->setText(m_remembered[R::ProgramLoadAddress]);
        if (!m_remembered[R::ProgramSize].isEmpty())
            dialog.size()->setText(m_remembered[R::ProgramSize]);
        if (!m_remembered[R::ProgramAction].isEmpty())
            setCurrent(dialog.action(), m_remembered[R::ProgramAction]);
        if (runDialog(&dialog) != QDialog::Accepted)
            return;
        // Stored only after the dialog was accepted, but before programming starts, so a failed
        // attempt finds its values again next time.
        m_remembered[R::ProgramMemoryInterface] = dialog.memoryRegion()->currentText();
        m_remembered[R::ProgramFileName] = dialog.fileName()->text();
        m_remembered[R::ProgramFileType] = dialog.fileType()->currentText();
        m_remembered[R::ProgramLoadAddress] = dialog.address()->text();
        m_remembered[R::ProgramSize] = dialog.size()->text();
        m_remembered[R::ProgramAction] = dialog.action()->currentText();
        // The box shows descriptions while the action needs the type behind them, so the chosen
        // description is looked up. Without a match nothing is programmed.
        for (const ProgramTargetDialog::FileType &type : ProgramTargetDialog::fileTypes()) {
            if (type.description != m_remembered[R::ProgramFileType])
                continue;
            doProgrammingAction(m_remembered[R::ProgramMemoryInterface], m_remembered[R::ProgramFileName], type.type,
                                m_remembered[R::ProgramLoadAddress], m_remembered[R::ProgramSize],
                                m_remembered[R::ProgramAction]);
            break;
        }
    });
}

void TargetWindow::showUploadDialog()
{
    command([&] {
        TargetInterface *target = connectedTarget();
        if (!target)
            return;
        using R = RememberedDialogValues;
        UploadTargetDialog dialog(this, target);
        // Empty remembered values are skipped, so they do not wipe what the dialog filled in
        // itself.
        if (!m_remembered[R::UploadFileName].isEmpty())
            dialog.fileName()->setText(m_remembered[R::UploadFileName]);
        if (!m_remembered[R::UploadFileType].isEmpty()) {
            const int index = dialog.fileType()->findText(m_remembered[R::UploadFileType]);
            if (index >= 0)
                dialog.fileType()->setCurrentIndex(index);
        }
        if (!m_remembered[R::UploadStartAddress].isEmpty())
            dialog.address()->setText(m_remembered[R::UploadStartAddress]);
        if (!m_remembered[R::UploadSize].isEmpty())
            dialog.size()->setText(m_remembered[R::UploadSize]);
        if (runDialog(&dialog) != QDialog::Accepted)
            return;
        // Kept before the upload runs, so an error in it does not cost the user the typed values.
        m_remembered[R::UploadMemoryInterface] = dialog.memoryRegion()->currentText();
        m_remembered[R::UploadFileName] = dialog.fileName()->text();
        m_remembered[R::UploadFileType] = dialog.fileType()->currentText();
        m_remembered[R::UploadStartAddress] = dialog.address()->text();
        m_remembered[R::UploadSize] = dialog.size()->text();
        TargetMemoryCommands::upload(*targetWindowHost(), target, m_remembered[R::UploadMemoryInterface],
                                     m_remembered[R::UploadFileName], m_remembered[R::UploadFileType],
                                     m_remembered[R::UploadStartAddress], m_remembered[R::UploadSize]);
    });
}

// ---- JTAG explorer -----------------------------------------------------------------------------

void TargetWindow::exploreSelectedTargetInterface()
{
    command([&] {
        TargetInterface *target = selectedTarget();
        auto *jtag = dynamic_cast<TargetJTAGInterface *>(target);
        // Exploring makes its own short connection, so the target must not be connected already.
        // The cast is null for targets without a JTAG chain and the command then does nothing.
        if (!target || !jtag || target->isConnected())
            return;
        TargetWindowHost *host = targetWindowHost();
        bool accepted = false;
        TargetJTAGInterface::DeviceData chosen;
        bool haveDevice = false;
        try {
            syncSettings(target);
            // The host knows the target while it is explored, and each way out of this block takes
            // it back. If connect() throws, only the outer catch runs, as there is nothing to
            // disconnect yet.
            host->setTargetInterface(target);
            target->connect(target->getSelectedConnection(), false);
            try {
                ExploreTargetDialog dialog(this, jtag, host->activeProjectElement() != nullptr);
                accepted = runDialog(&dialog) == QDialog::Accepted;
                // The device data is copied because the row belongs to the dialog, which is
                // destroyed at the end of this block.
                if (const ExploreTargetListViewItem *device = dialog.currentDevice()) {
                    chosen = device->device();
                    haveDevice = true;
                }
            } catch (...) {
                // The dialog failed with the connection open, so the target is disconnected before
                // the exception goes on. If disconnect() throws as well, the outer catch still
                // clears the host.
                host->setTargetInterface(nullptr);
                target->disconnect();
                throw;
            }
            host->setTargetInterface(nullptr);
            target->disconnect();
        } catch (...) {
            host->setTargetInterface(nullptr);
            throw;
        }
        if (!accepted)
            return;
        // The device type and its bit counts have to be set before the lasting connection below.
        // If no device was picked the connect goes ahead without changing them.
        if (haveDevice)
            host->setDeviceType(chosen.type, unsigned(chosen.irBitsBefore), unsigned(chosen.irBitsAfter),
                                unsigned(chosen.drBitsBefore), unsigned(chosen.drBitsAfter));
        host->connectTargetInterface(target, true, host->activeProjectElement(), host->buildConfiguration());
        targetSelectionChanged();
    });
}

// ---- context menu ------------------------------------------------------------------------------

OmbrelPopupMenu *TargetWindow::buildContextMenu(QTreeWidgetItem *item)
{
    // The new menu is a child of the window, but contextMenuRequested() takes it into a unique_ptr
    // and deletes it after use. Submenus created here are its children and go with it.
    auto *menu = new OmbrelPopupMenu(this, "TargetContextMenu");
    auto *row = dynamic_cast<TargetInterfaceListViewItem *>(item);
    TargetInterface *target = row ? row->targetInterface() : nullptr;
    TargetWindowHost *host = targetWindowHost();
    if (target) {
        // A connection can be chosen only while the host has no target at all.
        if (target->canListAndSelectConnections() && !host->targetInterface()) {
            // The names are kept in a member because the entries carry only an index;
            // selectTarget() looks the name up again. m_connectionTarget records which target they
            // belong to.
            m_connectionNames = target->listConnections();
            if (!m_connectionNames.isEmpty()) {
                auto *connections = new OmbrelPopupMenu(menu, "TargetConnectionMenu");
                const QString selected = target->getSelectedConnection();
                for (int i = 0; i < m_connectionNames.size(); ++i) {
                    QAction *entry = connections->insertItem(m_connectionNames[i], i);
                    entry->setCheckable(true);
                    entry->setChecked(m_connectionNames[i] == selected);
                    connect(entry, &QAction::triggered, this, [this, i] { selectTarget(i); });
                }
                connections->setTitle(QStringLiteral("&Select Target Connection"));
                menu->addMenu(connections);
                m_connectionTarget = target;
            }
        }
        for (int i : {ConnectSelected, ExploreSelected, DisconnectSelected, ReconnectSelected})
            menu->addAction(m_actions[size_t(i)]);
        menu->addSeparator();
        menu->addAction(m_actions[ResetSelected]);
        menu->addSeparator();
        for (int i : {EraseAll, EraseRange, BlankCheckAll, LockAll, LockRange, UnlockAll, UnlockRange})
            menu->addAction(m_actions[size_t(i)]);
        // The target's own entries get ids from 1000 up: entry 2 has id 1002, and
        // executeTargetInterfaceMenuEntry() subtracts 1000 to find index 2 again. The names and
        // the target are kept in members for that lookup.
        m_menuEntries = target->getMenuEntries();
        for (int i = 0; i < m_menuEntries.size(); ++i) {
            QAction *entry = menu->insertItem(m_menuEntries[i], 1000 + i);
            connect(entry, &QAction::triggered, this, [this, i] { executeTargetInterfaceMenuEntry(1000 + i); });
        }
        m_menuEntryTarget = target;
        // Download and verify need three things: a known load file type, a connected target, and
        // no debug session running.
        if (!LoadFileFactory::instance()->types().isEmpty() && target->isConnected() && !busy()) {
            menu->addSeparator();
            m_downloadMenu->setTitle(QStringLiteral("&Download File"));
            menu->addMenu(m_downloadMenu);
            m_verifyMenu->setTitle(QStringLiteral("&Verify File"));
            menu->addMenu(m_verifyMenu);
        }
        menu->addSeparator();
        QAction *copyItem = menu->addAction(QIcon(imagePixmap(getEditCopyPixmap)), QStringLiteral("&Copy"));
        connect(copyItem, &QAction::triggered, this, &TargetWindow::copy);
        QAction *deleteItem = menu->addAction(QIcon(imagePixmap(getActionDeletePixmap)), QStringLiteral("De&lete"));
        // A connected target can be neither deleted nor renamed from this menu; del() tests the
        // connection again itself.
        deleteItem->setEnabled(!target->isConnected());
        connect(deleteItem, &QAction::triggered, this, &TargetWindow::del);
        QAction *renameItem = menu->addAction(QIcon(imagePixmap(getFileRenamePixmap)), QStringLiteral("Rena&me"));
        renameItem->setEnabled(!target->isConnected());
        connect(renameItem, &QAction::triggered, this, &TargetWindow::rename);
        menu->addAction(m_actions[Properties]);
    }
    // On empty space no target commands were added, and a separator would then be the menu's first
    // item.
    if (menu->count() > 0)
        menu->addSeparator();
    TargetInterfaceFactory *factory = host->targetFactory();
    // Creating and pasting both need a factory that knows at least one target type.
    if (factory && !factory->infos.empty()) {
        auto *types = new OmbrelPopupMenu(menu, "NewTargetMenu");
        for (size_t i = 0; i < factory->infos.size(); ++i) {
            QAction *entry = types->insertItem(QString::fromLatin1(factory->infos[i].description), int(i));
            connect(entry, &QAction::triggered, this, [this, i] { newTarget(int(i)); });
        }
        types->setTitle(QStringLiteral("&New Target Interface"));
        menu->addMenu(types);
        QAction *pasteItem = menu->addAction(QIcon(imagePixmap(getEditPastePixmap)), QStringLiteral("&Paste"));
        pasteItem->setEnabled(m_targets->canPaste());
        connect(pasteItem, &QAction::triggered, this, &TargetWindow::paste);
    }
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Re&store Default Targets")), &QAction::triggered, this,
            &TargetWindow::restoreDefaultTargets);
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("E&xport Target Definitions To XML")), &QAction::triggered, this,
            &TargetWindow::exportTargetDefinitions);
    connect(menu->addAction(QStringLiteral("&Import Target Definitions From XML")), &QAction::triggered, this,
            &TargetWindow::importTargetDefinitions);
    // The menu's own items carry no keys. The window's actions in it do, and they are shared with
    // the tool strip and the main menus: stripping the menu's keys would take theirs for good.
    return menu;
}

void TargetWindow::contextMenuRequested(QTreeWidgetItem *row, const QPoint &globalPosition, int)
{
    // exec() returns only when the menu has closed, so it is still alive while its entries are
    // handled. The unique_ptr deletes it at the end of this function, after the shared submenus
    // are taken out.
    std::unique_ptr<OmbrelPopupMenu> menu(buildContextMenu(row));
    if (menu->count() > 0)
        menu->exec(globalPosition);
    // The download and verify menus are the window's; they leave the context menu with it.
    menu->removeAction(m_downloadMenu->menuAction());
    menu->removeAction(m_verifyMenu->menuAction());
}

void TargetWindow::selectTarget(int index)
{
    command([&] {
        // The index is checked against the names as they are now. The choice is saved with the
        // definitions, so it lasts beyond this session.
        if (m_connectionTarget && index >= 0 && index < m_connectionNames.size()) {
            m_connectionTarget->selectConnection(m_connectionNames[index]);
            save();
        }
    });
}

void TargetWindow::executeTargetInterfaceMenuEntry(int id)
{
    command([&] {
        const int index = id - 1000;
        // Ids below 1000 give a negative index and are ignored, as are ids past the last entry.
        if (m_menuEntryTarget && index >= 0 && index < m_menuEntries.size())
            m_menuEntryTarget->executeMenuEntry(m_menuEntries[index]);
    });
}

void TargetWindow::targetDownloadMenuAboutToShow()
{
    m_downloadMenu->clear();
    if (!connectedTarget()) {
        // A disabled entry tells why there is nothing to choose; an empty menu might not show at
        // all.
        m_downloadMenu->insertItem(QStringLiteral("(Not connected)"))->setEnabled(false);
        return;
    }
    const QList<LoadFileTypeInfo> &types = LoadFileFactory::instance()->types();
    for (int i = 0; i < types.size(); ++i) {
        QAction *entry = m_downloadMenu->insertItem(
            QStringLiteral("Download ") + QString::fromLatin1(types[i].description) + QStringLiteral(" File..."), i);
        connect(entry, &QAction::triggered, this, [this, i] { downloadLoadFile(i); });
    }
}

void TargetWindow::targetVerifyMenuAboutToShow()
{
    m_verifyMenu->clear();
    TargetInterface *target = connectedTarget();
    if (!target) {
        m_verifyMenu->insertItem(QStringLiteral("(Not connected)"))->setEnabled(false);
        return;
    }
    const unsigned capabilities = target->capabilities();
    // A target that verifies only as part of a download cannot check a file on its own, so it is
    // treated like one that cannot verify.
    if (!(capabilities & TargetInterface::CapabilityVerify)
        || (capabilities & TargetInterface::CapabilityVerifyOnlyWithDownload)) {
        m_verifyMenu->insertItem(QStringLiteral("(Target can't verify)"))->setEnabled(false);
        return;
    }
    const QList<LoadFileTypeInfo> &types = LoadFileFactory::instance()->types();
    for (int i = 0; i < types.size(); ++i) {
        QAction *entry = m_verifyMenu->insertItem(
            QStringLiteral("Verify ") + QString::fromLatin1(types[i].description) + QStringLiteral(" File..."), i);
        // The entry carries the position in the factory's type list, which verifyLoadFile() uses
        // to look the type up again.
        connect(entry, &QAction::triggered, this, [this, i] { verifyLoadFile(i); });
    }
}

void TargetWindow::downloadLoadFile(int index)
{
    command([&] {
        TargetInterface *target = connectedTarget();
        const QList<LoadFileTypeInfo> &types = LoadFileFactory::instance()->types();
        // Tested again here because the connection may have ended since the menu was filled, and
        // the index comes from outside.
        if (!target || !target->isConnected() || index < 0 || index >= types.size())
            return;
        const LoadFileTypeInfo &type = types[index];
        const QString typeName = QString::fromLatin1(type.type);
        // The filter is put together from the type: a type X with patterns "*.x" gives "X
        // (*.x);;All Files (*)".
        const QString path = TargetFileDialogs::open(
            this, QStringLiteral("Select ") + typeName + QStringLiteral(" file to download"), QString(),
            typeName + QStringLiteral(" (") + QString::fromLatin1(type.patterns) + QStringLiteral(");;All Files (*)"));
        if (path.isEmpty())
            return;
        TargetWindowHost *host = targetWindowHost();
        // The order matters: the target is reset, then loaded, and started last. An exception on
        // the way skips go(), so a program that is only partly loaded is not started from here.
        target->reset(true, true);
        LoadFileInterface *loadFile = host->getLoadFile(path, type.type, nullptr, QString());
        try {
            host->downloadLoadFile(target, loadFile, Path::toOsPath(path));
        } catch (...) {
            // The load file has to be given back to the host on both paths; after a failure this
            // happens before the error is passed on.
            host->destroyLoadFile(loadFile);
            throw;
        }
        host->destroyLoadFile(loadFile);
        target->go();
    });
}

void TargetWindow::verifyLoadFile(int index)
{
    command([&] {
        TargetInterface *target = connectedTarget();
        const QList<LoadFileTypeInfo> &types = LoadFileFactory::instance()->types();
        if (!target || !target->isConnected() || index < 0 || index >= types.size())
            return;
        const LoadFileTypeInfo &type = types[index];
        const QString typeName = QString::fromLatin1(type.type);
        const QString path = TargetFileDialogs::open(
            this, QStringLiteral("Select ") + typeName + QStringLiteral(" file to verify"), QString(),
            typeName + QStringLiteral(" (") + QString::fromLatin1(type.patterns) + QStringLiteral(")"));
        if (path.isEmpty())
            return;
        TargetWindowHost *host = targetWindowHost();
        // Unlike a download, this neither resets the target nor starts it. The load file is again
        // given back whether or not the verify throws.
        LoadFileInterface *loadFile = host->getLoadFile(path, type.type, nullptr, QString());
        try {
            host->verifyLoadFile(target, loadFile, Path::toOsPath(path), true, false);
        } catch (...) {
            host->destroyLoadFile(loadFile);
            throw;
        }
        host->destroyLoadFile(loadFile);
    });
}

// ---- editing -----------------------------------------------------------------------------------

void TargetWindow::newTarget(int index)
{
    command([&] {
        // A negative result means that nothing was added, so the rows can stay as they are.
        if (m_targets->newTarget(index) >= 0)
            syncRows();
    });
}

// Copies by the target's position in the list, found through its pointer, since the view's order
// is not relied on. Without a current target row nothing is copied.
void TargetWindow::copy()
{
    if (auto *row = dynamic_cast<TargetInterfaceListViewItem *>(m_list->currentItem()))
        m_targets->copy(m_targets->rowOf(row->targetInterface()));
}

void TargetWindow::paste()
{
    command([&] {
        // A negative result means nothing was pasted, and the selection and rows are left alone.
        if (m_targets->paste() >= 0)
            syncRows();
    });
}

void TargetWindow::del()
{
    auto *row = dynamic_cast<TargetInterfaceListViewItem *>(m_list->currentItem());
    // The delete can also be asked for without the context menu's disabled entry in the way, so
    // the connection is tested here.
    if (!row || row->targetInterface()->isConnected())
        return;
    const QString text = row->text(0);
    if (OmbrelMessageBox::popup(OmbrelMessageBox::Warning, this, QString::fromLatin1(Get_OMBREL_BRANDING()),
                                QStringLiteral("About to delete ") + text,
                                QStringLiteral("Are you sure you want to delete ") + text + QStringLiteral("?"),
                                OmbrelDialog::Yes | OmbrelDialog::Default, OmbrelDialog::No | OmbrelDialog::Escape)
        != OmbrelDialog::Yes)
        return;
    // Between the removal and syncRows() a row still points at the removed target, and a handler
    // run by a signal would use it. The blocker inside syncRows() restores the blocked state it
    // found, so signals stay off until the last line. row itself is invalid once syncRows() has
    // cleared the view.
    m_list->blockSignals(true);
    m_targets->remove(m_targets->rowOf(row->targetInterface()));
    syncRows();
    m_list->blockSignals(false);
}
