#include "ide/explorer/gui/ExplorerPart.h"

#include "foundation/ServiceScope.h"
#include "foundation/images/ImageGetters.h"
#include "ide/editor/OmbrelCodeEdit.h"
#include "ide/editor/OmbrelCodeEditServices.h"
#include "ide/explorer/SourceCodeControlSystem.h"
#include "ide/explorer/SourceControlFrontEnd.h"
#include "ide/explorer/gui/ProjectItem.h"
#include "ide/explorer/gui/ProjectWindow.h"
#include "ide/explorer/gui/PropertiesWindow.h"
#include "ide/explorer/gui/SourceControlCommands.h"
#include "ide/explorer/gui/SourceControlProgress.h"
#include "project/FileType.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "properties/EnvironmentSettings.h"
#include "ui/docking/docking/DockWindowRoster.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"

namespace ide::explorer {

namespace {

// What the code editors ask of source control, over the project window and the bound provider.
// The editor asks before the first change of a file that exists on disk.
struct EditorSourceControl : CodeEditSourceControl
{
    // The project window's selected node when it is the file, with its status fetched.
    static ProjectItem *selectedNodeOf(const Path &file)
    {
        ProjectItem *node = projectWindow ? projectWindow->selectedItem() : nullptr;
        if (!node || !node->element() || !(node->isFile() || node->isSolution()))
            return nullptr;
        // getFile refreshes the element's file data first.
        return Path(node->getFile()) == file ? node : nullptr;
    }

    void checkOutOnEdit(const Path &file, bool) override
    {
        if (!active() || !supportsCheckOut())
            return;
        ProjectItem *node = selectedNodeOf(file);
        if (!node)
            return;
        // The setting is the dialog's "don't show this dialog again", which the editor read too.
        projectWindow->sourceControl()->checkOutOnEdit(
            node, environment ? environment->sourceCodeControlInhibitCheckoutOnEditDialog : nullptr);
    }
    bool active() const override { return sccsif && projectWindow && projectWindow->sourceControlOpen(); }
    bool supportsCheckOut() const override { return sccsif && sccsif->checkOutSupported(); }
    bool selectedElementIs(const Path &file) override { return selectedNodeOf(file) != nullptr; }
} editorSourceControl;

const QPixmap *genericTextDocument()
{
    return getGenericTextDocumentPixmap();
}

// Its command name and help anchor come in the other order.
OmbrelDockWindow *properties(const RosterRow &row, RosterContext &c)
{
    return new PropertiesWindow(QString::fromUtf8(row.caption), roster::image(row), QString::fromLatin1(row.helpAnchor),
                                c.mainWindow, QString::fromLatin1(row.commandName));
}

constexpr RosterRow kRows[] = {
    {"PropertiesWindow", "Properties &Window", getViewPropertyPagesPixmap, "PropertiesWindow", "$ide_properties_window",
     nullptr, properties, nullptr},
};

} // namespace

void install(ServiceScope &scope)
{
    // A file type without an icon of its own shows the generic text document.
    FileType::setGenericPixmapProvider(&genericTextDocument);
    scope.atEnd([] { FileType::setGenericPixmapProvider(nullptr); });
    // The file flags offer the toolkit's user gradients.
    ProjectSystem::setFlagNamesProvider([] { return OmbrelLinearGradient::userGradientList(); });
    scope.atEnd([] { ProjectSystem::setFlagNamesProvider({}); });
    installSourceControlProgress();
    scope.atEnd([] { SourceCodeControlSystem::setCommandView(nullptr); });
    OmbrelCodeEdit::setSourceControl(&editorSourceControl);
    scope.atEnd([] { OmbrelCodeEdit::setSourceControl(nullptr); });
    roster::install(scope, kRows);
}

} // namespace ide::explorer
