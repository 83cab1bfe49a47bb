/*
 * Creates the help system, gives it the contents definition if there is one, initializes it and
 * then creates the browser window.
 */
#include "ide/help/HelpPart.h"

#include "foundation/QTxHost.h"
#include "foundation/ServiceScope.h"
#include "ide/help/HelpSystem.h"
#include "ide/help/HelpView.h"
#include "ui/docking/docking/DockingServices.h"

#include <QFileInfo>

namespace ide::help {

void install(ServiceScope &scope)
{
    if (dockingWindowServices)
        dockingWindowServices->splashMessage(QStringLiteral("Creating Help System..."));
    QWidget *window = docking::mainWindow();
    scope.set(helpSystem, new HelpSystem(window));
    // A build tree holds no documentation yet; an installation always does.
    const QString contents = QTx::rootDirectory() + QStringLiteral("/html/contents.xml");
    // Registered ahead of initialize(), which is called once here; without the file the system is
    // initialized with no definition added.
    if (QFileInfo::exists(contents))
        helpSystem->addDefinitionFile(contents);
    helpSystem->initialize();
    scope.set(helpBrowser, new HelpBrowser(window));
}

} // namespace ide::help
