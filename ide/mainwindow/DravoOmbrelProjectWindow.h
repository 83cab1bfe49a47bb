// The IDE's project explorer: the project window with the entries only an IDE with a target
// has. For a project that builds an executable, its context menu programs, erases, verifies,
// locks and unlocks each memory of the connected target with the project's load files.
#pragma once

#include "ide/explorer/gui/ProjectWindow.h"

class ProjectElement;

class DravoOmbrelProjectWindow : public ProjectWindow
{
    Q_OBJECT

public:
    // The programming entries' identifiers: the memory interface's index in the low 8 bits,
    // the operations above (run in the order unlock, erase, download, verify, lock).
    enum Operation : int { Erase = 0x100, Verify = 0x200, Download = 0x400, Lock = 0x800, Unlock = 0x1000 };
    static constexpr int Program = Erase | Verify | Download;

    DravoOmbrelProjectWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                             const QString &helpAnchor, Qt::WindowFlags flags = Qt::WindowFlags());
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

public slots:
    void activated(int id) { m_chosen = id; }
    // Runs the chosen entry's operations on the remembered project's load files.
    void programProject();

private:
    ProjectElement *m_element = nullptr; // not owned
    QString m_configuration;
    int m_chosen = 0;
};
