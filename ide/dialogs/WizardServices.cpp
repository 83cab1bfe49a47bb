/*
 * Supplies the default answers to the wizards' requests and holds the one services object in use.
 * Callers go through wizardServices, which falls back to a built-in object when none is installed.
 * addFile and withdrawFile form a pair: the first returns the element that the second takes back,
 * and both prefer the explorer window and otherwise work on the project system.
 */
#include "ide/dialogs/WizardServices.h"

#include "foundation/Seams.h"
#include "ide/explorer/gui/ProjectItem.h"
#include "ide/explorer/gui/ProjectWindow.h"
#include "ide/navigation/gui/NavigationMainWindow.h"
#include "project/ProjectElement.h"

#include <QDir>
#include <QMessageBox>
#include "project/ProjectSystem.h"

namespace {

WizardServices defaultServices;
WizardServices *installed = nullptr;

} // namespace

bool WizardServices::closeSolution(const QString &)
{
    // Having nothing to close counts as success too; this default never refuses, but an override
    // may.
    if (projectSystem && projectSystem->haveSolution())
        projectSystem->closeSolution();
    return true;
}

QString WizardServices::buildConfiguration() const
{
    return navigationMainWindow()->buildConfiguration();
}

void WizardServices::openFile(const QString &path)
{
    navigationMainWindow()->openFile(path, 0);
}

ProjectElement *WizardServices::addFile(ProjectItem *item, const QString &path)
{
    if (!item)
        return nullptr;
    if (projectWindow) {
        ProjectItem *row = projectWindow->addFile(item, path);
        // A null row means the explorer added nothing, which the caller sees as a null element.
        return row ? row->element() : nullptr;
    }
    // Without an explorer window nobody else refuses a file the project already holds, so the
    // check is made here.
    if (!projectSystem || !item->element() || projectSystem->containsFile(item->element(), Path(path)))
        return nullptr;
    return projectSystem->addFile(item->element(), path, true);
}

void WizardServices::withdrawFile(ProjectElement *element)
{
    if (!element)
        return;
    // The explorer withdraws by row. An element without one is removed from the project system
    // directly, even while the window exists.
    if (projectWindow && element->item()) {
        projectWindow->withdrawAddedFile(element->item());
        return;
    }
    if (projectSystem)
        projectSystem->removeElement(element, true);
}

bool WizardServices::confirmReplace(QWidget *parent, const QString &path)
{
    // Only a chosen Yes replaces the file: Return takes the default No, and Escape gives No as
    // well.
    return QMessageBox::warning(parent, QStringLiteral("DravoOmbrel"),
                                QStringLiteral("The file '%1' exists already. Replace it?")
                                    .arg(QDir::toNativeSeparators(path)),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

void WizardServices::reportError(QWidget *parent, const QString &caption, const QString &text)
{
    QMessageBox::warning(parent, caption, text);
}

WizardServices *wizardServices()
{
    return installed ? installed : &defaultServices;
}

void setWizardServices(WizardServices *services)
{
    // Just the pointer is kept, so the object must stay alive until another one, or null, is
    // installed.
    installed = services;
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("setWizardServices", "wizard services",
           "the project wizards and the batch build dialog ask no window: no solution closes, none is recorded",
           [] { return installed != nullptr; });
