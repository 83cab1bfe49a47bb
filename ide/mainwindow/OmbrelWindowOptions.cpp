// The environment options dialog opened by the main window (on a named page, on the text-editor
// page or on the page last shown) and the record of the settings changed meanwhile.
#include "ide/mainwindow/OmbrelWindow.h"

#include "ide/explorer/gui/EnvironmentOptionsDialog.h"
#include "ide/packages/PackageSystem.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValue.h"

#include <memory>

EnvironmentOptionsDialog *OmbrelWindow::createEnvironmentOptionsDialog()
{
    return new EnvironmentOptionsDialog(this, true);
}

EnvironmentOptionsDialog *DravoOmbrelWindow::createEnvironmentOptionsDialog()
{
    return new DravoOmbrelEnvironmentOptionsDialog(this);
}

void OmbrelWindow::runEnvironmentOptionsDialog(const QString *page)
{
    std::unique_ptr<EnvironmentOptionsDialog> dialog(createEnvironmentOptionsDialog());
    dialog->setWindowIcon(QIcon());
    if (page)
        dialog->setCurrentPage(*page);
    else
        dialog->showLastPage();
    dialog->exec();
}

void OmbrelWindow::viewEnvironmentOptionsDialog(const QString &page)
{
    runEnvironmentOptionsDialog(&page);
}

void OmbrelWindow::viewEditorProperties()
{
    const QString page = QStringLiteral("Text Editor");
    runEnvironmentOptionsDialog(&page);
}

void OmbrelWindow::toolOptionsClicked()
{
    toolOptionsDialogStart();
    runEnvironmentOptionsDialog(nullptr);
    toolOptionsDialogFinish();
}

void OmbrelWindow::toolOptionsDialogStart()
{
    m_changedSettings.clear();
}

void OmbrelWindow::toolOptionsDialogFinish()
{
    const QString key = QStringLiteral("Environment/Package/Destination Directory");
    if (!m_changedSettings.contains(key) || !packageSystem)
        return;
    if (PropertyValue *value = EnvironmentSettings::findProperty(key))
        packageSystem->setPackageDirectory(value->toString());
}

void OmbrelWindow::recordChangedSetting(const QString &key)
{
    if (!m_changedSettings.contains(key))
        m_changedSettings.append(key);
}
