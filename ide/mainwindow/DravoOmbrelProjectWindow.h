// The IDE's project explorer: the project window with the entries only an IDE with a target
// has. For a project that builds an executable, its context menu programs, erases, verifies,
// locks and unlocks each memory of the connected target with the project's load files, chooses
// the target processor and the section placement from the property groups "Target" and
// "Placement", and views and imports the memory-map and section-placement files of its link.
#pragma once

#include "ide/explorer/gui/ProjectWindow.h"
#include "ide/mainwindow/core/ProjectTargetMenu.h"

#include <QPointer>

class DravoOmbrelWindow;
class LoadFileSectionInterface;
class ProjectElement;
class PropertyValueGroupClass;
class TargetInterface;
class TargetMemoryInterface;

class DravoOmbrelProjectWindow : public ProjectWindow
{
    Q_OBJECT

public:
    // The programming entries' identifiers: the memory interface's index in the low 8 bits,
    // the operations above (run in the order unlock, erase, download, verify, lock).
    enum Operation : int {
        Erase = projecttarget::Erase,
        Verify = projecttarget::Verify,
        Download = projecttarget::Download,
        Lock = projecttarget::Lock,
        Unlock = projecttarget::Unlock
    };
    static constexpr int Program = projecttarget::Program;

    // The main window given is the one whose target it programs, whose debugging state it
    // follows and whose messages it shows (none: the entries stay away).
    DravoOmbrelProjectWindow(DravoOmbrelWindow *window, const QString &title, const QPixmap &icon,
                             const QString &name, QWidget *parent, const QString &helpAnchor,
                             Qt::WindowFlags flags = Qt::WindowFlags());
    ~DravoOmbrelProjectWindow() override;

    OmbrelPopupMenu *installSpecificContextMenu(OmbrelPopupMenu *menu, ProjectItem *node,
                                                const QString &configuration) override;

    // The entry chosen last and the project and configuration of the menu built last.
    int chosenEntry() const { return m_chosen; }
    void setChosenEntry(int id) { m_chosen = id; }
    ProjectElement *menuElement() const { return m_element; }
    void setMenuProject(ProjectElement *element, const QString &configuration)
    {
        m_element = element;
        m_configuration = configuration;
    }

    QString menuConfiguration() const { return m_configuration; }
    // The memory-map and section-placement files of the project whose menu was built last.
    QString memoryMapFile() const { return m_memoryMapFile; }
    QString sectionPlacementFile() const { return m_sectionPlacementFile; }
    // The facts the menu plan is made from, for a tree item and configuration.
    projecttarget::MenuFacts menuFacts(ProjectItem *node, const QString &configuration);

    OmbrelAction *viewMemoryMapAction() const { return m_viewMemoryMap; }
    OmbrelAction *viewMemoryMapAsTextAction() const { return m_viewMemoryMapAsText; }
    OmbrelAction *importMemoryMapAction() const { return m_importMemoryMap; }
    OmbrelAction *viewSectionPlacementAction() const { return m_viewSectionPlacement; }
    OmbrelAction *importSectionPlacementAction() const { return m_importSectionPlacement; }
    OmbrelPopupMenu *targetProcessorMenu() const { return m_targetProcessorMenu; }
    OmbrelPopupMenu *placementMenu() const { return m_placementMenu; }

    // Copies the memory map (or section placement) file into the project directory in the
    // memory-map format and adds the copy to the project's "System Files" folder. Asks before
    // overwriting; throws HException when the file cannot be read or the copy written.
    void importMemoryMap(const QString &file);

public slots:
    void activated(int id) { m_chosen = id; }
    // Runs the chosen entry's operations on the remembered project's load files.
    void programProject();
    void viewMemoryMap();
    void viewMemoryMapAsText();
    void importMemoryMap();
    void viewSectionPlacement();
    void importSectionPlacement();
    // Fills the target-processor submenu with a processor chooser over the "Target" group.
    void targetProcessorMenuAboutToShow();
    void targetProcessorChanged(const QString &name);
    void placementActivated(int id);

private:
    // The named property group of the project's group file, the file made current first.
    PropertyValueGroupClass *group(const char *name, ProjectElement *element, const QString &configuration) const;
    QString groupValue(PropertyValueGroupClass *group, ProjectElement *element, const QString &configuration) const;
    // Runs a slot's work at the command boundary: errors go to the window's error display.
    void guarded(const std::function<void()> &work);
    void fillMenu(OmbrelPopupMenu *menu, const QList<projecttarget::MenuEntry> &plan);
    // After a failed verify: asks whether to compare, and shows the differences on Yes.
    void compareDifferences(TargetInterface *target, TargetMemoryInterface *memory,
                            const QList<LoadFileSectionInterface *> &sections, unsigned long total);

    OmbrelAction *m_viewMemoryMap = nullptr;
    OmbrelAction *m_viewMemoryMapAsText = nullptr;
    OmbrelAction *m_importMemoryMap = nullptr;
    OmbrelPopupMenu *m_targetProcessorMenu = nullptr;
    OmbrelAction *m_viewSectionPlacement = nullptr;
    OmbrelAction *m_importSectionPlacement = nullptr;
    OmbrelPopupMenu *m_placementMenu = nullptr;
    QString m_memoryMapFile;
    QString m_sectionPlacementFile;
    ProjectElement *m_element = nullptr; // not owned
    QString m_configuration;
    int m_chosen = 0;
    QPointer<DravoOmbrelWindow> m_window;
};
