// The targets window on the real simulator target: connected through the window's action, a
// program built with arm-none-eabi-gcc downloaded from the download menu as Intel hex (objcopy's
// conversion of the ELF file), verified from the verify menu, and target memory uploaded through
// the upload dialog equal to objcopy's binary image.
#include "ide/targetviews/TargetWindow.h"

#include "arm/target/tests/SimulatorTargetSupport.h"
#include "expr/loadfile/LoadFileFactory.h"
#include "ide/targetviews/TargetDialogs.h"
#include "ide/targetviews/core/TargetList.h"
#include "ide/targetviews/core/TargetWindowHost.h"
#include "ide/targetviews/tests/common/TargetViewsSupport.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"

#include <gtest/gtest.h>

namespace {

struct Host : StandaloneTargetWindowHost
{
    void reportError(const QString &message) override { errors << message; }
    QStringList errors;
};

int typeIndex(const char *type)
{
    const QList<LoadFileTypeInfo> &types = LoadFileFactory::instance()->types();
    for (int i = 0; i < types.size(); ++i)
        if (qstrcmp(types[i].type, type) == 0)
            return i;
    return -1;
}

TEST(TargetWindowSimulator, DownloadVerifyAndUploadThroughTheWindow)
{
    QTemporaryDir dir;
    const SimCore &core = simCore("CortexM3");
    const SimProgram program = buildSimProgram(dir, core, {QStringLiteral("crc32.c")});
    ASSERT_TRUE(program.ok) << program.error.toStdString();
    const QString hex = dir.filePath("p.hex");
    runChecked("arm-none-eabi-objcopy", {"-O", "ihex", program.elf, hex});

    // The simulator runs on the GUI thread until stopped: the host's UI poll stops it.
    UIHost callbacks;
    auto *factory = static_cast<TestTargetFactory *>(TargetInterfaceFactory::instance());
    factory->callbacks = &callbacks;
    ARMProject project;
    project.set("arm_architecture", QLatin1String(core.architecture));
    project.set("arm_core_type", QLatin1String(core.coreType));
    project.set("arm_simulator_memory_simulation_filename", armSimMemoryPlugin());
    project.set("arm_simulator_memory_simulation_parameter", simMemoryParameter(core));
    Host host;
    host.setTargetFactory(factory);
    host.setActiveProject(project.project(), "Debug");
    setTargetWindowHost(&host);
    QStringList boxes;
    OmbrelMessageBox::setHandler([&](const OmbrelMessageBox::Request &r) {
        boxes << r.text;
        return r.buttons[0] & 0xff;
    });
    QString chosen = hex;
    QStringList asked;
    TargetFileDialogs::setOpen([&](QWidget *, const QString &caption, const QString &, const QString &filter) {
        asked << caption + " | " + filter;
        return chosen;
    });
    {
        MemoryTargetDefinitionStore store;
        TargetWindow window("&Targets", QPixmap(), "TargetsWindow", nullptr, "$ide_targets_window", 0, &store,
                            QStringLiteral(DRAVO_SOURCE_DIR "/ide/targetviews/data/targets.xml"));
        window.load();
        window.listView()->setCurrentItem(window.listView()->topLevelItem(0));
        TargetInterface *sim = window.selectedTarget();
        ASSERT_NE(sim, nullptr);
        window.action(TargetCommands::ConnectSelected)->trigger();
        ASSERT_TRUE(sim->isConnected()) << host.errors.join('\n').toStdString();
        callbacks.onUpdateUI = [&] {
            if (callbacks.updates > 50)
                sim->stop();
        };

        window.downloadLoadFile(typeIndex("ihex"));
        EXPECT_GT(callbacks.updates, 50); // started after the download, and stopped
        window.verifyLoadFile(typeIndex("ihex"));
        // Only the download dialog offers all files.
        EXPECT_EQ(asked, (QStringList{"Select ihex file to download | ihex (*.hex);;All Files (*)",
                                      "Select ihex file to verify | ihex (*.hex)"}));
        EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join('\n').toStdString();

        const QString out = dir.filePath("up.bin");
        TargetWindow::setDialogRunner([&](QDialog *d) {
            auto *dialog = static_cast<UploadTargetDialog *>(d);
            dialog->fileName()->setText(out);
            dialog->fileType()->setCurrentIndex(dialog->fileType()->findText("Binary"));
            dialog->address()->setText("0");
            dialog->size()->setText(QString::number(program.image.size()));
            return int(QDialog::Accepted);
        });
        // The simulator has no loader memory interfaces: upload is not offered, but it works.
        EXPECT_FALSE(window.action(TargetCommands::UploadConnected)->isEnabled());
        QMetaObject::invokeMethod(&window, "showUploadDialog");
        EXPECT_EQ(readFile(out), program.image);
        TargetWindow::setDialogRunner(nullptr);
        window.action(TargetCommands::DisconnectConnected)->trigger();
        EXPECT_FALSE(sim->isConnected());
    }
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join('\n').toStdString();
    TargetFileDialogs::setOpen(nullptr);
    OmbrelMessageBox::setHandler(nullptr);
    setTargetWindowHost(nullptr);
    factory->callbacks = nullptr;
}

} // namespace
