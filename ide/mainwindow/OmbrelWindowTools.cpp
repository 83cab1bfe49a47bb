// The main window's commands of the auxiliary tools: the file comparison document and binary
// files opened in the hex editor.
#include "ide/mainwindow/OmbrelWindow.h"

#include "foundation/Path.h"
#include "foundation/Release.h"
#include "foundation/images/ImageGetters.h"
#include "ide/dialogs/FileDialog.h"
#include "ide/editor/CodeEdit.h"
#include "ide/toolwindows/BinaryEdit.h"
#include "ide/toolwindows/DiffDocument.h"
#include "ui/docking/dialogs/OmbrelDialog.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"

#include "foundation/MacroSystem.h"
#include "ui/docking/commands/Actions.h"
#include "ui/docking/commands/Tools.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "ui/toolkit/guibuilder/Tool.h"

#include <QFileInfo>
#include <QMenu>
#include <QTimer>

QString OmbrelWindow::userToolsFile()
{
    const QString file = QStringLiteral("$(OmbrelUserDir)/tools.xml");
    return macroSystem ? macroSystem->replaceMacros(MacroSystem::MacroMap(), file, true, true) : QString();
}

void OmbrelWindow::loadUserTools()
{
    if (!guiBuilder)
        return;
    for (const QPointer<QAction> &item : std::as_const(m_userToolItems))
        delete item.data();
    m_userToolItems.clear();
    const QString error = guiBuilder->populateUserTools(userToolsFile());
    if (!error.isEmpty())
        // The status bar may not show yet at start-up.
        QTimer::singleShot(0, this, [this, error] { showError(QStringLiteral("External tools: ") + error); });
    // After the entry that opens the tools file, in every menu that shows it.
    OmbrelAction *anchor = ::actions ? ::actions->command(QStringLiteral("OpenToolsConfigurationFile")) : nullptr;
    if (!anchor || guiBuilder->userFileTools().isEmpty())
        return;
    for (QObject *holder : anchor->associatedObjects()) {
        auto *menu = qobject_cast<QMenu *>(holder);
        if (!menu)
            continue;
        const QList<QAction *> entries = menu->actions();
        const qsizetype at = entries.indexOf(anchor);
        QAction *before = at >= 0 && at + 1 < entries.size() ? entries.at(at + 1) : nullptr;
        QAction *separator = new QAction(menu);
        separator->setSeparator(true);
        menu->insertAction(before, separator);
        m_userToolItems.append(separator);
        for (Tool *tool : guiBuilder->userFileTools()) {
            // The tool's own texts, by the menu: the tool stays one command in every place.
            menu->insertAction(before, tool);
        }
        // Here a tool runs on the Project Explorer's selection: enabled only when that gives
        // it a file (the connection goes with the separator when the tools are read again).
        connect(menu, &QMenu::aboutToShow, separator, [this] {
            if (!guiBuilder)
                return;
            for (Tool *tool : guiBuilder->userFileTools())
                if (auto *project = dynamic_cast<ProjectTool *>(tool))
                    project->bindToSelection();
        });
    }
}

void OmbrelWindow::toolConfigureClicked()
{
    openInFileEditor(QStringLiteral("$(OmbrelUserDir)/tools.xml"));
}


void OmbrelWindow::toolDiffClicked()
{
    auto *document = new DiffDocument(this, nullptr, Qt::Window);
    document->setAttribute(Qt::WA_DeleteOnClose);
    document->setWindowIcon(*getFileDiffIconPixmap());
    document->setWindowTitle(QStringLiteral("File Comparison"));
    connect(document, &DiffDocument::message, this, &OmbrelWindow::showMessage);
    connect(document, &DiffDocument::note, this, &OmbrelWindow::showNote);
    addWindow(document);
    focusWindow(document);
}
