/*
 * Extends a project's context menu with target programming, memory-map and section-placement
 * commands, and carries them out. Opening the menu gathers facts about the node, the target and
 * the build, turns them into a plan and fills the menu from it. The project, configuration and
 * file paths found then are kept in members, and the commands read them when chosen, so the menu
 * has to be installed before a command can work. Work started from the menu runs inside guarded,
 * which turns exceptions into messages.
 */
#include "ide/mainwindow/DravoOmbrelProjectWindow.h"

#include "buildsystem/BuildSystem.h"
#include "buildsystem/StandardBuildSystem.h"
#include "expr/loadfile/LoadFile.h"
#include "foundation/HException.h"
#include <QPointer>
#include "foundation/Release.h"
#include "foundation/images/ImageGetters.h"
#include "ide/editor/core/Edit.h"
#include "ide/explorer/gui/ProjectItem.h"
#include "ide/mainwindow/OmbrelWindow.h"
#include "ide/targetviews/TargetSelectionWidget.h"
#include "ide/targetviews/VerifyDiffDialog.h"
#include "project/MemoryMap.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "project/PropertyValueGroupValue.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValueGroups.h"
#include "target/TargetInterface.h"
#include "target/TargetMemoryInterface.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidgetAction>

namespace {

// The action has no shortcut and is handed the parent, which here is the project window. The texts
// are read as Latin-1.
OmbrelAction *makeCommand(QObject *parent, const char *name, const char *text, const char *menuText,
                          const char *statusTip, const QIcon &icon = QIcon())
{
    auto *action = new OmbrelAction(QString::fromLatin1(text), icon, QString::fromLatin1(menuText), QKeySequence(),
                                    parent, name);
    action->setStatusTip(QString::fromLatin1(statusTip));
    return action;
}

} // namespace

DravoOmbrelProjectWindow::DravoOmbrelProjectWindow(DravoOmbrelWindow *window, const QString &title,
                                                   const QPixmap &icon, const QString &name, QWidget *parent,
                                                   const QString &helpAnchor, Qt::WindowFlags flags)
    : ProjectWindow(title, icon, name, parent, helpAnchor, flags), m_window(window)
{
    m_viewMemoryMap = makeCommand(this, "ViewMemoryMap", "View Memory Map", "View Memory Map",
                                  "Open the memory map file to be used in the build.");
    m_viewMemoryMapAsText = makeCommand(this, "ViewMemoryMapAsText", "View Memory Map (as text)",
                                        "View Memory Map (as text)",
                                        "Open the memory map file (in a text editor) to be used in the build.");
    m_importMemoryMap = makeCommand(this, "ImportMemoryMap", "Import Memory Map", "Import Memor&y Map",
                                    "Import the memory map file into the project.");
    m_targetProcessorMenu = new OmbrelPopupMenu(this, "TargetProcessorMenu");
    m_viewSectionPlacement =
        makeCommand(this, "ViewSectionPlacement", "View Section Placement", "View Section Placement",
                    "Open the section placement file to be used in the build.", QIcon(*getMemMapSectionPixmap()));
    m_importSectionPlacement = makeCommand(this, "ImportSectionPlacement", "Import Section Placement",
                                           "Import Section Placement",
                                           "Import the section placemenet file into the project.");
    m_placementMenu = new OmbrelPopupMenu(this, "PlacementMenu");

    // The slots go through guarded because Qt does not support exceptions that leave a slot and
    // pass through its event loop.
    connect(m_viewMemoryMap, &OmbrelAction::activated, this, [this] { guarded([this] { viewMemoryMap(); }); });
    connect(m_viewMemoryMapAsText, &OmbrelAction::activated, this,
            [this] { guarded([this] { viewMemoryMapAsText(); }); });
    connect(m_importMemoryMap, &OmbrelAction::activated, this, [this] { guarded([this] { importMemoryMap(); }); });
    connect(m_viewSectionPlacement, &OmbrelAction::activated, this,
            [this] { guarded([this] { viewSectionPlacement(); }); });
    connect(m_importSectionPlacement, &OmbrelAction::activated, this,
            [this] { guarded([this] { importSectionPlacement(); }); });
    // The submenu is built when it is about to open, so it shows the groups and values of that
    // moment.
    connect(m_targetProcessorMenu, &QMenu::aboutToShow, this,
            [this] { guarded([this] { targetProcessorMenuAboutToShow(); }); });
    // One connection on the menu serves whatever entries it holds, so refilling the menu needs no
    // new connections. The id is read from the entry before the guarded work starts.
    connect(m_placementMenu, &QMenu::triggered, this, [this](QAction *entry) {
        const int id = m_placementMenu->idOf(entry);
        guarded([this, id] { placementActivated(id); });
    });
}

DravoOmbrelProjectWindow::~DravoOmbrelProjectWindow() = default;

// Runs the work of a slot. A cancel is caught first and ends the work silently; an HException is
// shown in the main window, if there is one. Exceptions of other types pass through.
void DravoOmbrelProjectWindow::guarded(const std::function<void()> &work)
{
    try {
        work();
    } catch (const OmbrelCancelException &) {
    } catch (const HException &e) {
        if (ombrelWindow)
            ombrelWindow->displayError(e.message());
    }
}

PropertyValueGroupClass *DravoOmbrelProjectWindow::group(const char *name, ProjectElement *element,
                                                         const QString &configuration) const
{
    if (!propertyValueGroups)
        return nullptr;
    // The group file is per project: make this project's current, as its properties would.
    if (element && buildSystem) {
        // The current group file is shared state, so it is set before the class is looked up
        // below. An empty setting leaves the current file as it is.
        if (PropertyClass *file = BuildSystem::findPropertyClass(QStringLiteral("property_groups_file_path"))) {
            const QString path = buildSystem->settingForExpanded(element, file, configuration);
            if (!path.isEmpty())
                propertyValueGroups->setGroupFile(path);
        }
    }
    return propertyValueGroups->getGroupClass(QString::fromLatin1(name));
}

QString DravoOmbrelProjectWindow::groupValue(PropertyValueGroupClass *group, ProjectElement *element,
                                             const QString &configuration) const
{
    // A missing group reads as an empty value, so callers can pass on the result of group
    // untested.
    return group ? PropertyValueGroupValue(group, element, configuration).propertyValue() : QString();
}

// Collects what the menu plan needs. Early returns leave the remaining facts at their defaults,
// and the caller tests isProject and the project type again before using them. As a side effect
// the paths of the two map files are stored for the view and import commands.
projecttarget::MenuFacts DravoOmbrelProjectWindow::menuFacts(ProjectItem *node, const QString &configuration)
{
    projecttarget::MenuFacts f;
    ProjectElement *element = node ? node->element() : nullptr;
    if (!element || !element->isProject() || !projectSystem)
        return f;
    f.isProject = true;
    f.projectType = projectSystem->getProjectType(element);
    if (!projecttarget::qualifies(f.projectType))
        return f;

    TargetInterface *target = m_window ? m_window->targetInterface() : nullptr;
    f.debugging = m_window && (m_window->state() == Running || m_window->state() == Stopped);
    f.targetConnected = target && target->isConnected();
    // Asking a memory for its abilities means selecting it on the target, so this is not done
    // during a debug session.
    if (f.targetConnected && !f.debugging) {
        const QStringList memories = target->allMemoryInterfaces();
        for (int index = 0; index < memories.size() && index < projecttarget::maxMemories; ++index) {
            projecttarget::MemoryFacts m;
            m.name = memories.at(index);
            // The abilities are read from the selected memory, so each one has to be selected
            // before it is asked.
            target->selectMemoryInterface(m.name);
            if (TargetMemoryInterface *memory = target->getSelectedMemoryInterface()) {
                m.eraseRange = memory->eraseRangeSupported();
                m.verify = memory->verifySupported();
                m.lockRange = memory->lockRangeSupported();
                m.unlockRange = memory->unlockRangeSupported();
            }
            // Added even when no interface was found, with its abilities at their defaults. This
            // keeps positions here equal to those in allMemoryInterfaces, which programProject
            // indexes.
            f.memories.append(m);
        }
        // The loop has moved the target's selection, so it is set once more; with no memories
        // nothing was moved.
        if (!memories.isEmpty())
            target->selectMemoryInterface(QString());
    }

    if (PropertyValueGroupClass *g = group("Target", element, configuration)) {
        f.hasTargetGroup = true;
        f.targetValue = groupValue(g, element, configuration);
    }
    // The cast gives null for a missing build system or one of another kind, and both file
    // questions below are then skipped.
    auto *rules = dynamic_cast<StandardBuildSystem *>(buildSystem);
    QString path;
    if (rules && rules->useMemoryMapFileForLink(element, configuration, path)) {
        f.usesMemoryMap = true;
        m_memoryMapFile = path;
    }
    if (PropertyValueGroupClass *g = group("Placement", element, configuration)) {
        f.hasPlacementGroup = true;
        f.placementValue = groupValue(g, element, configuration);
        for (const projecttarget::GroupEntry &e : projecttarget::groupEntries(g->element()))
            f.placementEntries << e.name;
    }
    // Emptied so that the memory map's path cannot be taken for the section placement file.
    path.clear();
    if (rules && rules->useSectionPlacementFileForLink(element, configuration, path)) {
        f.usesSectionPlacement = true;
        m_sectionPlacementFile = path;
    }
    return f;
}

void DravoOmbrelProjectWindow::fillMenu(OmbrelPopupMenu *menu, const QList<projecttarget::MenuEntry> &plan)
{
    using projecttarget::MenuEntry;
    // The plan refers to commands by name, and this table ties the names to the actions. A name
    // added to the plan needs a row here: otherwise the lookup gives null and the entry is left
    // out without a message.
    const QHash<QString, OmbrelAction *> commands = {
        {QStringLiteral("ViewMemoryMap"), m_viewMemoryMap},
        {QStringLiteral("ViewMemoryMapAsText"), m_viewMemoryMapAsText},
        {QStringLiteral("ImportMemoryMap"), m_importMemoryMap},
        {QStringLiteral("ViewSectionPlacement"), m_viewSectionPlacement},
        {QStringLiteral("ImportSectionPlacement"), m_importSectionPlacement},
    };
    for (const MenuEntry &e : plan) {
        switch (e.kind) {
        case MenuEntry::Programming: {
            // The identifier is taken before the entry's work runs.
            QAction *a = menu->insertItem(e.text, e.id);
            // Copied out of the plan because the plan is a temporary of installSpecificContextMenu
            // and is gone by the time the user chooses the entry.
            const int id = e.id;
            connect(a, &QAction::triggered, this, [this, id] {
                // programProject takes no argument and works from m_chosen, so the id has to be
                // handed over before it runs.
                activated(id);
                guarded([this] { programProject(); });
            });
            break;
        }
        case MenuEntry::Separator: menu->addSeparator(); break;
        case MenuEntry::TargetProcessorMenu:
            // The submenu is a member used again for each context menu, so its title is set every
            // time.
            m_targetProcessorMenu->setTitle(e.text);
            menu->addMenu(m_targetProcessorMenu);
            break;
        case MenuEntry::PlacementMenu:
            m_placementMenu->setTitle(e.text);
            menu->addMenu(m_placementMenu);
            break;
        case MenuEntry::Command:
            if (OmbrelAction *a = commands.value(e.command)) {
                a->setEnabled(true);
                menu->addAction(a);
            }
            break;
        }
    }
}

// Adds this window's entries to the given menu and returns the same menu. A null menu, or a node
// that is not a qualifying project, comes back untouched.
OmbrelPopupMenu *DravoOmbrelProjectWindow::installSpecificContextMenu(OmbrelPopupMenu *menu, ProjectItem *node,
                                                                      const QString &configuration)
{
    if (!menu)
        return menu;
    const projecttarget::MenuFacts facts = menuFacts(node, configuration);
    if (!facts.isProject || !projecttarget::qualifies(facts.projectType))
        return menu;
    if (facts.hasPlacementGroup) {
        // The old entries are removed first, because the menu outlives a single opening. The entry
        // equal to the project's present value is shown checked.
        m_placementMenu->clear();
        for (const QString &entry : facts.placementEntries) {
            QAction *a = m_placementMenu->insertItem(entry);
            a->setCheckable(true);
            a->setChecked(entry == facts.placementValue);
        }
    }
    fillMenu(menu, projecttarget::menuPlan(facts));
    // Kept for the commands, which run after this method has returned. The node cannot be null
    // here, since isProject is set just for a node that has an element.
    m_element = node->element();
    m_configuration = configuration;
    return menu;
}

// Programs the chosen memory with the project's load files. It returns quietly if the session is
// not ready yet, and throws HException for a missing target, memory or file.
void DravoOmbrelProjectWindow::programProject()
{
    if (!m_window || !m_element)
        return;
    // The continuation may run after this window is gone; the guarded pointer is then null and the
    // continuation does nothing.
    QPointer<DravoOmbrelProjectWindow> self = this;
    // On false this call ends here, and the continuation starts the method again from the top.
    if (!m_window->continueToDebug(m_element, m_configuration, [self] {
            if (!self)
                return;
            try {
                // guarded is no longer on the stack when the continuation runs, so errors are
                // caught and shown here.
                self->programProject();
            } catch (const HException &e) {
                if (self->m_window && !e.message().isEmpty())
                    self->m_window->showError(e.message());
            }
        }))
        return;
    TargetInterface *target = m_window->targetInterface();
    if (!target)
        throw HException("No target interface is connected");
    const QStringList memories = target->allMemoryInterfaces();
    const int index = projecttarget::memoryIndex(m_chosen);
    // The index comes from the menu, while the list is read again now. If the target has since
    // come to offer fewer memories, the work stops before the target is reset.
    if (index >= memories.size())
        throw HException("No such target memory");
    if (environment && environment->readSetting(environment->debuggingShowTranscriptOnLoad) == QLatin1String("Yes"))
        m_window->showTranscript();
    target->reset(true, true);
    target->selectMemoryInterface(memories.at(index));
    // Placed just outside the try block, so both ways out below match a load that has begun.
    target->loadBegin();
    try {
        TargetMemoryInterface *memory = target->getSelectedMemoryInterface();
        // One object is passed to the erase, download and verify steps of all files, so it is
        // declared outside the loops.
        AddressRanges ranges;
        LoadFileList list;
        LoadFileInterface *mainFile = m_window->getLoadFileList(m_element, m_configuration, list);
        // Thrown inside the try block, so the load that has begun is still ended.
        if (!mainFile)
            throw HException("invalid file");
        list.sort();
        const unsigned long total = mainFile->loadFileSections().length();
        for (const LoadFileListItem &item : list) {
            const LoadFileSectionList &sections = item.loadFile->loadFileSections().sections();
            // Done before the file's first step, so before this file causes any unlock or erase.
            target->checkSectionsFit(memory, sections);
            for (const projecttarget::Step &step : projecttarget::programmingSteps(m_chosen)) {
                switch (step.operation) {
                case projecttarget::Unlock: target->unlockSections(memory, sections, total); break;
                case projecttarget::Erase:
                    target->eraseSections(memory, &ranges, sections, total, false, false, step.restricted);
                    break;
                case projecttarget::Download:
                    target->downloadSections(memory, &ranges, sections, total, false, false);
                    // Flushed as part of the download step, so that a verify step after it reads
                    // the memory once the writes are through.
                    target->flushMemoryInterfaces();
                    break;
                case projecttarget::Verify:
                    // A mismatch is not an exception: the user is offered a comparison, and the
                    // remaining steps and files still follow.
                    if (!target->verifySections(memory, &ranges, sections, total, false, false))
                        compareDifferences(target, memory, sections, total);
                    else if (projecttarget::reportsVerifySuccess(m_chosen))
                        OmbrelMessageBox::popup(OmbrelMessageBox::Success, m_window,
                                                QStringLiteral("Target System"), QStringLiteral("Verify complete"),
                                                QStringLiteral("Verifier has found no errors."), OmbrelDialog::Ok);
                    break;
                case projecttarget::Lock: target->lockSections(memory, sections, total); break;
                }
            }
        }
    } catch (...) {
        // Any exception, whatever its type, ends the load and resets the selection before it goes
        // on to the caller. The open message group is closed here too, if the target has
        // callbacks.
        target->loadEnd();
        if (TargetInterfaceHelperFunctions *host = target->callbacks())
            host->endGroup(QString());
        target->selectMemoryInterface(QString());
        throw;
    }
    target->loadEnd();
    target->selectMemoryInterface(QString());
    // Reached after a run without exceptions; the memory windows then have to read the target
    // again.
    m_window->emit_invalidateMemoryWindows();
}

// Offers to show the file's sections beside those read back from the target. Escape counts as No,
// and a No reads nothing from the target.
void DravoOmbrelProjectWindow::compareDifferences(TargetInterface *target, TargetMemoryInterface *memory,
                                                  const LoadFileSectionList &sections, unsigned long total)
{
    const int answer = OmbrelMessageBox::popup(
        OmbrelMessageBox::Critical, m_window, QStringLiteral("Target System"),
        QStringLiteral("Verifier has found errors"), QStringLiteral("Do you want to compare the differences?"),
        OmbrelDialog::Yes | OmbrelDialog::Default, OmbrelDialog::No | OmbrelDialog::Escape);
    if (answer != OmbrelDialog::Yes)
        return;
    LoadFileSectionList uploaded;
    // The sections read back are freed on every way out, a failed read included.
    struct Release {
        LoadFileSectionList &list;
        ~Release() { qDeleteAll(list); }
    } release{uploaded};
    // Read before the wait cursor is set, so an exception from a failed read leaves the cursor
    // unchanged.
    target->uploadSections(memory, sections, total, uploaded);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString output = buildSystem ? buildSystem->output(m_element, m_configuration, true) : QString();
    // The fifth argument is twice the word length: a length of 2 gives 4, and a length of 4 gives
    // 8, as does having no memory.
    auto *dialog = new VerifyDiffDialog(QFileInfo(output).fileName(), sections,
                                        target->deviceId() + QStringLiteral(" - ") + target->targetName(), uploaded,
                                        2 * (memory ? memory->wordLength() : 4), m_window);
    QApplication::restoreOverrideCursor();
    dialog->exec();
    // Deleted before the method ends, because the sections handed to the dialog are freed on
    // return.
    delete dialog;
}

// ---- Memory-map and section-placement files -------------------------------------------------

void DravoOmbrelProjectWindow::viewMemoryMap()
{
    if (!ombrelWindow || m_memoryMapFile.isEmpty())
        return;
    QString macros;
    auto *rules = dynamic_cast<StandardBuildSystem *>(buildSystem);
    // The macros stay empty unless the build system, its macro property, the project system and a
    // project are all there; the file is opened all the same.
    if (rules && rules->linker_memory_map_macros && projectSystem && m_element)
        macros = projectSystem->settingFor(m_element, rules->linker_memory_map_macros, m_configuration);
    ombrelWindow->openDatasheetFile(Path(m_memoryMapFile), macros, true, true, Edit::ReadOnlyFile);
}

void DravoOmbrelProjectWindow::viewMemoryMapAsText()
{
    // The same file that viewMemoryMap opens read-only is opened writable here, as plain text.
    if (ombrelWindow && !m_memoryMapFile.isEmpty())
        ombrelWindow->openTextFile(Path(m_memoryMapFile), Edit::Writable, QString(), QPixmap());
}

void DravoOmbrelProjectWindow::viewSectionPlacement()
{
    if (ombrelWindow && !m_sectionPlacementFile.isEmpty())
        ombrelWindow->openFile(Path(m_sectionPlacementFile), Edit::Writable);
}

void DravoOmbrelProjectWindow::importMemoryMap() { importMemoryMap(m_memoryMapFile); }

// Section placement files go through the same reader and writer as memory maps, so one import
// method serves both.
void DravoOmbrelProjectWindow::importSectionPlacement() { importMemoryMap(m_sectionPlacementFile); }

// Copies a file into the project's directory and adds it to the system files folder. Disk comes
// first and the project second: if reading or writing fails, the exception leaves the project's
// tree as it was.
void DravoOmbrelProjectWindow::importMemoryMap(const QString &file)
{
    if (!m_element || !projectSystem || file.isEmpty())
        return;
    m_element->checkDoFileStuff();
    const QString destination =
        projecttarget::importDestination(projectSystem->projectDirectoryPath(m_element), file);
    // An existing file is replaced after a Yes alone; No is the default and the answer to Escape.
    if (QFileInfo::exists(destination)) {
        const int answer = OmbrelMessageBox::popup(
            OmbrelMessageBox::Warning, QApplication::activeWindow(), QString::fromUtf8(Get_OMBREL_BRANDING()),
            QStringLiteral("File already exists"), projecttarget::overwriteQuestion(destination), OmbrelDialog::Yes,
            OmbrelDialog::No | OmbrelDialog::Default | OmbrelDialog::Escape);
        if (answer != OmbrelDialog::Yes)
            return;
    }
    // Read through the memory-map reader and written back, so the copy is always in the
    // memory-map format; a file that does not read is not copied over the destination.
    MemoryMap map;
    if (!map.load(file, QString(), false))
        throw HException(QStringLiteral("cannot load memory map file: ") + file + QStringLiteral(": ") +
                         map.errorText());
    if (!map.store(destination))
        throw HException(QStringLiteral("cannot write ") + destination + QStringLiteral(": ") + map.errorText());

    ProjectItem *projectNode = m_element->item();
    ProjectElement *folder = projectSystem->findByName(m_element->firstChild(), projecttarget::systemFilesFolder());
    // An element that has the name but is not a folder is not used; a folder is created in its
    // place if the project has a node.
    ProjectItem *folderNode = folder && folder->isFolder() ? folder->item() : nullptr;
    if (!folderNode && projectNode)
        folderNode = createFolder(projectNode, projecttarget::systemFilesFolder(), QString());
    // An overwritten file that the project holds already is not added a second time.
    if (folderNode && !projectSystem->containsFile(m_element, Path(QDir::cleanPath(destination))))
        addFile(folderNode, destination);
}

// ---- Target processor and placement ---------------------------------------------------------

void DravoOmbrelProjectWindow::targetProcessorMenuAboutToShow()
{
    // Emptied and built afresh at each opening. Clearing a QMenu deletes the actions it owns, and
    // with the old widget action goes the old chooser.
    m_targetProcessorMenu->clear();
    auto *chooser = new TargetSelectionWidget(m_targetProcessorMenu);
    chooser->setMinimumWidth(150);
    PropertyValueGroupClass *target = group("Target", m_element, m_configuration);
    // The group may take its value from another configuration than the one asked for. The result
    // is stored in the member, so targetProcessorChanged writes the value there.
    if (target && projectSystem && m_element)
        m_configuration = projecttarget::valueConfiguration(
            projectSystem->configurationUsedFor(m_element, target, m_configuration));
    if (target)
        for (const projecttarget::GroupEntry &e : projecttarget::groupEntries(target->element()))
            chooser->insertItem(e.cpuFamily, e.name);
    // Called once the entries are all in, so the list shown covers them.
    chooser->refreshMatches();
    auto *holder = new QWidgetAction(m_targetProcessorMenu);
    // The widget action takes ownership of the chooser, so nothing else needs to delete it.
    holder->setDefaultWidget(chooser);
    m_targetProcessorMenu->addAction(holder);
    // Focus given to the submenu goes on to the chooser, which can then take the keyboard.
    m_targetProcessorMenu->setFocusProxy(chooser);
    connect(chooser, &TargetSelectionWidget::selected, this, [this](const QString &name) {
        // The chooser closes its own submenu; a choice ends the whole context menu.
        for (int open = 0; open < 16; ++open) {
            auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!popup)
                break;
            popup->close();
        }
        // Run after the popups are closed, so an error message does not come up under an open
        // menu.
        guarded([this, name] { targetProcessorChanged(name); });
    });
}

void DravoOmbrelProjectWindow::targetProcessorChanged(const QString &name)
{
    // The group is looked up again rather than kept from the opening of the menu, which also makes
    // this project's group file current again.
    PropertyValueGroupClass *target = group("Target", m_element, m_configuration);
    if (!target || !m_element)
        return;
    PropertyValueGroupValue(target, m_element, m_configuration).setPropertyValue(name);
    // Announced after the value is set, so whoever reacts to the change reads the new value.
    projectPropertiesChanged(m_element);
}

void DravoOmbrelProjectWindow::placementActivated(int id)
{
    PropertyValueGroupClass *placement = group("Placement", m_element, m_configuration);
    QAction *entry = m_placementMenu->findItem(id);
    // The entry is found again by its id and may be gone by now; nothing is changed then.
    if (!placement || !m_element || !entry || !projectSystem)
        return;
    // The value is written to the configuration it is taken from. That one is held in a local, so
    // m_configuration stays as the menu set it.
    const QString configuration = projecttarget::valueConfiguration(
        projectSystem->configurationUsedFor(m_element, placement, m_configuration));
    // The entry's text is the group entry's own name, as installSpecificContextMenu inserted it,
    // so it serves directly as the value.
    PropertyValueGroupValue(placement, m_element, configuration).setPropertyValue(entry->text());
    projectPropertiesChanged(m_element);
}
