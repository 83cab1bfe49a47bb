#include "ide/mainwindow/DravoOmbrelProjectWindow.h"

#include "buildsystem/BuildSystem.h"
#include "expr/loadfile/LoadFile.h"
#include "foundation/HException.h"
#include "ide/explorer/gui/ProjectItem.h"
#include "ide/mainwindow/OmbrelWindow.h"
#include "ide/targetviews/VerifyDiffDialog.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "properties/EnvironmentSettings.h"
#include "target/TargetInterface.h"
#include "target/TargetMemoryInterface.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <QApplication>
#include <QFileInfo>

DravoOmbrelProjectWindow::DravoOmbrelProjectWindow(const QString &title, const QPixmap &icon, const QString &name,
                                                   QWidget *parent, const QString &helpAnchor, Qt::WindowFlags flags)
    : ProjectWindow(title, icon, name, parent, helpAnchor, flags)
{
}

DravoOmbrelProjectWindow::~DravoOmbrelProjectWindow() = default;

OmbrelPopupMenu *DravoOmbrelProjectWindow::installSpecificContextMenu(OmbrelPopupMenu *menu, ProjectItem *node,
                                                                      const QString &configuration)
{
    ProjectElement *element = node ? node->element() : nullptr;
    if (!menu || !element || !element->isProject() || !projectSystem)
        return menu;
    const QString type = projectSystem->getProjectType(element);
    if (type != QLatin1String("Executable") && type != QLatin1String("Externally Built Executable"))
        return menu;
    m_element = element;
    m_configuration = configuration;

    TargetInterface *target = dravoOmbrelWindow ? dravoOmbrelWindow->targetInterface() : nullptr;
    const bool debugging = dravoOmbrelWindow &&
                           (dravoOmbrelWindow->state() == Running || dravoOmbrelWindow->state() == Stopped);
    if (!target || !target->isConnected() || debugging)
        return menu;
    const QStringList memories = target->allMemoryInterfaces();
    if (memories.isEmpty())
        return menu;
    const auto entry = [&](const QString &text, int id) {
        QAction *a = menu->insertItem(text, id);
        connect(a, &QAction::triggered, this, [this, id] {
            m_chosen = id;
            programProject();
        });
    };
    for (int index = 0; index < memories.size() && index < 0x100; ++index) {
        const QString &name = memories.at(index);
        if (index)
            menu->addSeparator();
        target->selectMemoryInterface(name);
        entry(QStringLiteral("Program ") + name, Program + index);
        TargetMemoryInterface *memory = target->getSelectedMemoryInterface();
        if (memory && memory->eraseRangeSupported())
            entry(QStringLiteral("Erase ") + name, Erase + index);
        if (memory && memory->verifySupported())
            entry(QStringLiteral("Verify ") + name, Verify + index);
        if (memory && memory->lockRangeSupported())
            entry(QStringLiteral("Lock ") + name, Lock + index);
        if (memory && memory->unlockRangeSupported())
            entry(QStringLiteral("Unlock ") + name, Unlock + index);
    }
    target->selectMemoryInterface(QString());
    menu->addSeparator();
    return menu;
}

void DravoOmbrelProjectWindow::programProject()
{
    if (!dravoOmbrelWindow || !m_element)
        return;
    if (!dravoOmbrelWindow->continueToDebug(m_element, m_configuration))
        return;
    TargetInterface *target = dravoOmbrelWindow->targetInterface();
    if (!target)
        throw HException("No target interface is connected");
    const QStringList memories = target->allMemoryInterfaces();
    const int index = m_chosen & 0xFF;
    if (index >= memories.size())
        throw HException("No such target memory");
    const int operations = m_chosen & ~0xFF;
    if (environment && environment->readSetting(environment->debuggingShowTranscriptOnLoad) == QLatin1String("Yes"))
        dravoOmbrelWindow->showTranscript();
    target->reset(true, true);
    target->selectMemoryInterface(memories.at(index));
    target->loadBegin();
    try {
        TargetMemoryInterface *memory = target->getSelectedMemoryInterface();
        AddressRanges ranges;
        LoadFileList list;
        LoadFileInterface *mainFile = dravoOmbrelWindow->getLoadFileList(m_element, m_configuration, list);
        if (!mainFile)
            throw HException("invalid file");
        list.sort();
        const unsigned long total = mainFile->loadFileSections().length();
        for (const LoadFileListItem &item : list) {
            const LoadFileSectionList &sections = item.loadFile->loadFileSections().sections();
            target->checkSectionsFit(memory, sections);
            if (operations & Unlock)
                target->unlockSections(memory, sections, total);
            if (operations & Erase)
                target->eraseSections(memory, &ranges, sections, total, false, false, operations != Erase);
            if (operations & Download) {
                target->downloadSections(memory, &ranges, sections, total, false, false);
                target->flushMemoryInterfaces();
            }
            if (operations & Verify) {
                if (!target->verifySections(memory, &ranges, sections, total, false, false)) {
                    const int answer = OmbrelMessageBox::popup(
                        OmbrelMessageBox::Critical, dravoOmbrelWindow, QStringLiteral("Target System"),
                        QStringLiteral("Verifier has found errors"),
                        QStringLiteral("Do you want to compare the differences?"),
                        OmbrelDialog::Yes | OmbrelDialog::Default, OmbrelDialog::No | OmbrelDialog::Escape);
                    if (answer == OmbrelDialog::Yes) {
                        LoadFileSectionList uploaded;
                        target->uploadSections(memory, sections, total, uploaded);
                        QApplication::setOverrideCursor(Qt::WaitCursor);
                        const QString output =
                            buildSystem ? buildSystem->output(m_element, m_configuration, true) : QString();
                        auto *dialog = new VerifyDiffDialog(
                            QFileInfo(output).fileName(), sections,
                            target->deviceId() + QStringLiteral(" - ") + target->targetName(), uploaded,
                            2 * (memory ? memory->wordLength() : 4), dravoOmbrelWindow);
                        QApplication::restoreOverrideCursor();
                        dialog->exec();
                        delete dialog;
                        qDeleteAll(uploaded);
                    }
                } else if (operations == Verify) {
                    OmbrelMessageBox::popup(OmbrelMessageBox::Success, dravoOmbrelWindow,
                                            QStringLiteral("Target System"), QStringLiteral("Verify complete"),
                                            QStringLiteral("Verifier has found no errors."), OmbrelDialog::Ok);
                }
            }
            if (operations & Lock)
                target->lockSections(memory, sections, total);
        }
    } catch (...) {
        target->loadEnd();
        if (TargetInterfaceHelperFunctions *host = target->callbacks())
            host->endGroup(QString());
        target->selectMemoryInterface(QString());
        throw;
    }
    target->loadEnd();
    target->selectMemoryInterface(QString());
    dravoOmbrelWindow->emit_invalidateMemoryWindows();
}
