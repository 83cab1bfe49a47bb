// The targets window offscreen: rows from the definitions, the actions and menus following the
// selection and the connection, the context menu, the dialogs run through the window's dialog
// runner, the verify-differences dialog's painting, the progress host during long target work,
// and a picture of every window and dialog in its main states.
#include "ide/targetviews/TargetWindow.h"
#include "ide/targetviews/tests/common/RenderSupport.h"

#include "arm/target/tests/ARMTargetTestSupport.h"
#include "foundation/QTxHost.h"
#include "ide/targetviews/TargetDialogs.h"
#include "ide/targetviews/TargetProgressHost.h"
#include "ide/targetviews/VerifyDiffDialog.h"
#include "ide/targetviews/core/TargetList.h"
#include "ide/targetviews/core/TargetWindowHost.h"
#include "foundation/HException.h"
#include "ide/targetviews/tests/common/TargetViewsSupport.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "ui/toolkit/widgets/WidgetStrip.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

using targetviews::test::grab;
using targetviews::test::render;
using targetviews::test::renderDir;

using namespace TargetCommands;

// Drives the targets window through its actions, menus and dialogs, and checks what reaches the
// host, the definition store and the flash of the test targets. The fixture installs global hooks
// for the host, message boxes and file choosers, which answer at once in place of a user and log
// what was asked. Modal dialogs go to a runner, which a test sets before it triggers the action.
// Most tests add a row, which also selects it, connect it, and then act on it. The two tests
// outside the fixture build their own objects, for the progress host and for the GUI definition.
// Menus are compared as lists of strings made here.
QStringList menuTexts(QMenu *menu)
{
    QStringList texts;
    // Every ampersand is dropped, a disabled entry gets " (off)" and a checked one " [x]". Because
    // the suffix is part of the string, a test that looks for "Paste" in the list does not match
    // "Paste (off)".
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            texts << "-";
        else
            texts << a->text().remove('&') + (a->isEnabled() ? "" : " (off)") + (a->isChecked() ? " [x]" : "");
    }
    return texts;
}

// Stands in for the surrounding IDE. Errors and device choices are kept as text instead of being
// shown, so a test can end by checking that the error list is empty or holds exactly what it
// provoked.
struct Host : StandaloneTargetWindowHost
{
    void reportError(const QString &message) override { errors << message; }
    QString buildOutput(ProjectElement *, const QString &) override { return QStringLiteral("/project/out.elf"); }
    void setDeviceType(TargetJTAGInterface::DeviceType type, unsigned a, unsigned b, unsigned c, unsigned d) override
    {
        // One string per call, the type first and then the four numbers, so a single list
        // comparison checks both the values and how often the call was made.
        devices << QStringLiteral("%1 %2 %3 %4 %5").arg(int(type)).arg(a).arg(b).arg(c).arg(d);
    }
    QStringList errors, devices;
};

// Gives each test a freshly loaded window, an in-memory store and the scripted answers. The hooks
// are global while the objects behind them belong to the fixture, so set-up and tear-down have to
// stay in step.
class TargetWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The installation is the build tree: its JTAG device list names the chain's devices.
        QTx::setApplicationPath(QCoreApplication::applicationFilePath().toLocal8Bit().constData(), 2);
        host.setTargetFactory(TargetInterfaceFactory::instance());
        // The host is registered, with its factory, before the window is built and loaded below,
        // because loading already creates targets.
        setTargetWindowHost(&host);
        OmbrelMessageBox::setHandler([this](const OmbrelMessageBox::Request &r) {
            boxes << r.text + ": " + r.informativeText;
            // An answer of 0 means the first button of the box, reduced to its low byte. A test
            // sets Yes, No, Retry or Cancel to force a choice, and the value stays in force until
            // it is changed.
            return answer ? answer : (r.buttons[0] & 0xff);
        });
        TargetFileDialogs::setOpen([this](QWidget *, const QString &caption, const QString &, const QString &filter) {
            // Caption and filter are joined with " | ", so an empty caption gives a string that
            // begins with a space. The open and save choosers both return chosenFile, so a test
            // sets it before each use.
            dialogs << caption + " | " + filter;
            return chosenFile;
        });
        TargetFileDialogs::setSave([this](QWidget *, const QString &caption, const QString &start, const QString &filter) {
            dialogs << caption + " | " + start + " | " + filter;
            return chosenFile;
        });
        // The window gets the address of the store, so the store must outlive it. The XML file
        // supplies the default targets.
        window = std::make_unique<TargetWindow>("&Targets", QPixmap(), "TargetsWindow", nullptr, "$ide_targets_window",
                                                0, &store, QStringLiteral(DRAVO_SOURCE_DIR "/ide/targetviews/data/targets.xml"));
        window->resize(320, 260);
        window->load();
    }
    // The window goes first, while the host and the handlers are still in place for whatever it
    // does on its way out. The hooks are cleared after that, because they refer to this fixture
    // and would dangle in the next test.
    void TearDown() override
    {
        TargetWindow::setDialogRunner(nullptr);
        window.reset();
        OmbrelMessageBox::setHandler(nullptr);
        TargetFileDialogs::setOpen(nullptr);
        TargetFileDialogs::setSave(nullptr);
        setTargetWindowHost(nullptr);
    }
    // Adds a target of a factory row and makes it current.
    TargetInterface *add(int factoryRow)
    {
        window->newTarget(factoryRow);
        // A new target is expected at the end of the list, so the last row is the one just made.
        // Selecting it matters, as the commands on the selection act on the current row. Row 1 of
        // the factory gives "Flash Test Target" and row 2 "JTAG Flash Test Target".
        const int last = window->listView()->topLevelItemCount() - 1;
        window->listView()->setCurrentItem(window->listView()->topLevelItem(last));
        return window->selectedTarget();
    }
    bool on(Action a) { return window->action(a)->isEnabled(); }

    QTemporaryDir dir;
    // Keeps the saved definitions as text in memory, so tests can look for an attribute in
    // targetsText right after a change.
    MemoryTargetDefinitionStore store;
    Host host;
    std::unique_ptr<TargetWindow> window;
    QStringList boxes, dialogs;
    QString chosenFile;
    int answer = 0;
};

TEST_F(TargetWindowTest, RowsComeFromTheDefinitionsAndStayInOrder)
{
    // Only the simulator of the default file can be made by this program's factory.
    ASSERT_EQ(window->listView()->topLevelItemCount(), 1);
    EXPECT_EQ(window->listView()->topLevelItem(0)->text(0), "ARM Simulator");
    EXPECT_FALSE(static_cast<OmbrelListViewItem *>(window->listView()->topLevelItem(0))->pixmap(0).isNull());
    add(1);
    add(2);
    EXPECT_EQ(window->listView()->topLevelItem(2)->text(0), "JTAG Flash Test Target");
    EXPECT_TRUE(store.targetsText.contains("<JTAGFlashTargetInterface name=\"JTAG Flash Test Target\"/>"));
    EXPECT_EQ(window->dockSite("Standard"), "*DockRightMiddle");
    EXPECT_EQ(window->dockSite("Debug"), "DockRightMiddle");
    // Rows and the target list share their numbering: the simulator is 0, so the first added
    // target is 1 in both.
    EXPECT_EQ(window->getTargetInterfaceByName("Flash Test Target"), window->targets().target(1));
    // Renaming in place reaches the stored definitions.
    window->listView()->topLevelItem(1)->setText(0, "Board");
    EXPECT_TRUE(store.targetsText.contains("name=\"Board\""));
}

TEST_F(TargetWindowTest, ActionsAndMenusFollowSelectionAndConnection)
{
    window->listView()->setCurrentItem(nullptr);
    // Called directly, so the actions are worked out for an empty selection whether or not
    // clearing the current item has already caused it.
    window->targetSelectionChanged();
    EXPECT_TRUE(on(Properties));
    EXPECT_FALSE(on(ConnectSelected));
    EXPECT_FALSE(on(ProgramConnected));

    TargetInterface *flash = add(1);
    EXPECT_TRUE(on(ConnectSelected));
    EXPECT_FALSE(on(ExploreSelected)); // not a JTAG target
    // Making the row current was enough to hand its properties to the host; no action was
    // triggered.
    EXPECT_EQ(host.shownPropertiesTitle, "Target Properties");
    window->action(ConnectSelected)->trigger();
    ASSERT_EQ(host.targetInterface(), flash);
    EXPECT_TRUE(flash->isConnected());
    auto *row = dynamic_cast<OmbrelListViewItem *>(window->listView()->currentItem());
    EXPECT_TRUE(row->bold());
    // The target is both the selected and the connected one here, so the commands of both kinds
    // must be on together. The action's name is added to the message to tell which one failed in
    // the loop.
    for (Action a : {DisconnectSelected, ResetSelected, ResetConnected, EraseAll, BlankCheckAll, ProgramConnected,
                     UploadConnected})
        EXPECT_TRUE(on(a)) << actionNames[a];
    EXPECT_FALSE(on(ConnectSelected));
    EXPECT_EQ(window->action(DisconnectConnected)->text(), "&Disconnect Flash Test Target");

    // The connect menu: one entry per row, the connected one checked.
    window->targetMenuAboutToShow();
    EXPECT_EQ(menuTexts(window->targetMenu()), (QStringList{"ARM Simulator", "Flash Test Target [x]"}));

    // While debugging the memory commands go.
    host.setDebugging(true);
    // The flag is changed on the host, so the window is told to work out its actions again before
    // they are read; the same is done after debugging ends.
    window->updateActions();
    EXPECT_FALSE(on(EraseAll));
    EXPECT_FALSE(on(ResetConnected));
    // Both reset commands would act on the same target here, yet the one for the selection stays
    // on while debugging and the one for the connection does not.
    EXPECT_TRUE(on(ResetSelected));
    host.setDebugging(false);
    window->updateActions();

    // Blank check says so; erase all refreshes the memory windows, blank check does not.
    window->action(BlankCheckAll)->trigger();
    EXPECT_EQ(boxes.last(), "Device is blank: The target device is blank.");
    auto *target = static_cast<FlashTarget *>(flash);
    const unsigned char byte = 0;
    // Writes straight into the simulated flash, past the window's commands. Erased flash reads
    // 0xFF, so a single zero byte at 0x10 is enough to make the next blank check fail.
    target->flash.pokeBytes(0x10, 1, &byte);
    window->action(BlankCheckAll)->trigger();
    EXPECT_EQ(boxes.last(), "Device is not blank: The target device is not blank!");
    // Two blank checks have run by now and the counter is still 0; the erase that follows takes it
    // to 1.
    EXPECT_EQ(host.memoryInvalidations, 0);
    window->action(EraseAll)->trigger();
    EXPECT_EQ(host.memoryInvalidations, 1);
    EXPECT_TRUE(target->flash.blankCheckAll());

    // The download and verify menus.
    window->targetDownloadMenuAboutToShow();
    EXPECT_EQ(menuTexts(window->downloadMenu()).first(), "Download Binary File...");
    window->targetVerifyMenuAboutToShow();
    EXPECT_EQ(menuTexts(window->verifyMenu()).first(), "Verify Binary File...");
    // The menu is rebuilt when it is about to show, so a capability changed on the target appears
    // only after the next call. The whole menu then shrinks to one disabled entry that gives the
    // reason.
    target->setCapability(TargetInterface::CapabilityVerifyOnlyWithDownload, true);
    window->targetVerifyMenuAboutToShow();
    EXPECT_EQ(menuTexts(window->verifyMenu()), QStringList{"(Target can't verify) (off)"});

    window->action(DisconnectConnected)->trigger();
    EXPECT_EQ(host.targetInterface(), nullptr);
    EXPECT_FALSE(flash->isConnected());
    window->targetDownloadMenuAboutToShow();
    EXPECT_EQ(menuTexts(window->downloadMenu()), QStringList{"(Not connected) (off)"});
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join('\n').toStdString();
}

TEST_F(TargetWindowTest, ContextMenuOfEmptySpaceAndOfAConnectedRow)
{
    // A null item stands for a click on empty space. The caller owns the returned menu, hence the
    // unique_ptr.
    std::unique_ptr<OmbrelPopupMenu> empty(window->buildContextMenu(nullptr));
    EXPECT_EQ(menuTexts(empty.get()), (QStringList{"New Target Interface", "Paste (off)", "-", "Restore Default Targets",
                                                   "-", "Export Target Definitions To XML",
                                                   "Import Target Definitions From XML"}));
    TargetInterface *flash = add(1);
    window->action(ConnectSelected)->trigger();
    ASSERT_TRUE(flash->isConnected());
    std::unique_ptr<OmbrelPopupMenu> menu(window->buildContextMenu(window->listView()->currentItem()));
    const QStringList texts = menuTexts(menu.get());
    EXPECT_TRUE(texts.contains("Download File")) << texts.join(" | ").toStdString();
    // A connected row may be copied, but not deleted or renamed.
    EXPECT_TRUE(texts.contains("Delete (off)"));
    EXPECT_TRUE(texts.contains("Rename (off)"));
    EXPECT_TRUE(texts.contains("Copy"));
    // Copy and paste from the menu.
    window->copy();
    // A second menu is built because the first one describes the state before the copy. Its Paste
    // entry must now be on, where the first had "Paste (off)".
    std::unique_ptr<OmbrelPopupMenu> again(window->buildContextMenu(nullptr));
    EXPECT_TRUE(menuTexts(again.get()).contains("Paste"));
    window->paste();
    // Row 0 is the simulator and row 1 the copied target, so the pasted one is row 2.
    EXPECT_EQ(window->listView()->topLevelItem(2)->text(0), "Copy Of Flash Test Target");
    // Delete asks first; No keeps the row.
    window->listView()->setCurrentItem(window->listView()->topLevelItem(2));
    answer = OmbrelDialog::No;
    window->del();
    EXPECT_EQ(boxes.last(), "About to delete Copy Of Flash Test Target: Are you sure you want to delete Copy Of Flash Test Target?");
    EXPECT_EQ(window->listView()->topLevelItemCount(), 3);
    // The same call is made again with the other answer, and the count drops from 3 to 2.
    answer = OmbrelDialog::Yes;
    window->del();
    EXPECT_EQ(window->listView()->topLevelItemCount(), 2);
}

TEST_F(TargetWindowTest, ProgramDialogRemembersAndPrograms)
{
    auto *target = static_cast<FlashTarget *>(add(1));
    window->action(ConnectSelected)->trigger();
    QByteArray bytes;
    // The values step by 13 and wrap at 256, so i = 20 gives 260, stored as 4. Neighbouring bytes
    // always differ and a run of 256 holds no repeats, so data written at a shifted address would
    // not compare equal.
    for (int i = 0; i < 700; ++i)
        bytes.append(char(i * 13));
    const QString file = dir.filePath("image.bin");
    writeFile(file, bytes);
    // One runner serves both openings of the dialog: the first fills the fields in, the second
    // checks that they came back.
    int runs = 0;
    TargetWindow::setDialogRunner([&](QDialog *d) {
        auto *dialog = dynamic_cast<ProgramTargetDialog *>(d);
        // ASSERT_NE cannot be used in a lambda that returns a value, so the check is an EXPECT,
        // and the explicit return keeps the null pointer from being used.
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return int(QDialog::Rejected);
        EXPECT_EQ(dialog->windowTitle(), "Program");
        EXPECT_EQ(dialog->memoryRegion()->count(), 2);
        if (runs++ == 0) {
            EXPECT_EQ(dialog->action()->count(), 13);
            dialog->fileName()->setText(file);
            dialog->fileType()->setCurrentIndex(dialog->fileType()->findText("Binary"));
            dialog->address()->setText("0x800");
            dialog->action()->setCurrentIndex(dialog->action()->findText("Erase, Program and Verify"));
            render(dialog, "program-dialog");
        } else {
            EXPECT_EQ(dialog->fileName()->text(), file);
            EXPECT_EQ(dialog->address()->text(), "0x800");
            EXPECT_EQ(dialog->action()->currentText(), "Erase, Program and Verify");
            // The second run compares the file with what the first one wrote, so the flash is not
            // programmed again. This choice is also the one the session is expected to save below.
            dialog->action()->setCurrentIndex(dialog->action()->findText("Verify Only"));
        }
        return int(QDialog::Accepted);
    });
    window->action(ProgramConnected)->trigger();
    // 700 bytes from 0x800 end just before 0xABC. The address was typed as text, so this also
    // shows that it was read as hexadecimal.
    EXPECT_EQ(target->flash.contents(0x800, bytes.size()), bytes);
    EXPECT_EQ(window->rememberedValues()[RememberedDialogValues::ProgramFileType], "Binary");
    window->action(ProgramConnected)->trigger();
    EXPECT_EQ(boxes.last(), "Verify complete: Verifier has found no errors.");

    // The document is needed just to create the element; the window stores its remembered values
    // as attributes on it.
    QDomDocument document;
    QDomElement element = document.createElement("TargetWindow");
    window->saveSession(document, element);
    EXPECT_EQ(element.attribute("programAction"), "Verify Only");
    EXPECT_EQ(element.attribute("programLoadAddress"), "0x800");
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join('\n').toStdString();
}

// A failed verify answered Yes shows the two dumps; the view marks the differing byte.
TEST_F(TargetWindowTest, FailedVerifyShowsTheDifferences)
{
    auto *target = static_cast<FlashTarget *>(add(1));
    window->action(ConnectSelected)->trigger();
    // 3000 bytes reach up to 0xBB7, so the sector from 0x400 to 0x7FF that is erased below lies
    // wholly inside the file.
    QByteArray bytes(3000, '\x5a');
    const QString file = dir.filePath("image.bin");
    writeFile(file, bytes);
    window->doProgrammingAction("Flash", file, "bin", "0", QString(), "Program Only");
    target->flash.eraseBytes(0x400, 1, nullptr, nullptr); // one sector back to 0xFF
    // Set after the programming step, so that it answers the question about comparing the
    // differences.
    answer = OmbrelDialog::Yes;
    bool shown = false;
    TargetWindow::setDialogRunner([&](QDialog *d) {
        auto *dialog = dynamic_cast<VerifyDiffDialog *>(d);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return 0;
        // The checks in this lambda count for nothing if the dialog is not opened, so the flag is
        // tested after the command.
        shown = true;
        VerifyDiffView *view = dialog->view();
        // Asking to erase one byte cleared its whole sector of 0x400 bytes. At 16 bytes a line
        // that makes 64 differing lines.
        EXPECT_EQ(view->differenceCount(), 0x400 / 16);
        EXPECT_EQ(dialog->toolBar()->objectName(), "text-difference-toolbar");
        EXPECT_EQ(dialog->nextAction()->objectName(), "verify-diff-dialog-next-difference");
        EXPECT_EQ(dialog->previousAction()->statusTip(), "Display the previous difference.");
        dialog->resize(900, 500);
        dialog->show();
        dialog->nextAction()->trigger();
        const int first = view->currentLine();
        EXPECT_TRUE(view->lineDiffers(first));
        // The section name comes wrapped in terminal escape sequences for colour and weight, and
        // plainText leaves the bare name.
        EXPECT_EQ(VerifyDiffView::plainText(QStringLiteral("\x1b[1;46;37m.text\x1b[22;30m")), ".text");
        dialog->nextAction()->trigger();
        // The erased sector gives an unbroken run of differing lines, so the next difference is
        // the very next line, and going back returns to the first.
        EXPECT_EQ(view->currentLine(), first + 1);
        dialog->previousAction()->trigger();
        EXPECT_EQ(view->currentLine(), first);
        render(dialog, "verify-diff-dialog");
        // Probe: the first byte of the current line differs (file 5A, target FF), so its cell is
        // marked on both sides; its address is the same and is not. Data lines alternate
        // between magenta and white backgrounds.
        QImage viewImage = grab(view->viewport());
        // Probed in the widget's coordinates, whatever the scale.
        viewImage = viewImage.scaled(view->viewport()->size());
        // The width of one digit serves as the column width, so the dump has to be drawn in a
        // fixed-pitch font for the probe positions to be right.
        const int charWidth = view->fontMetrics().horizontalAdvance('0');
        for (int side = 0; side < 2; ++side) {
            const QRect line = view->lineRect(side, view->currentLine());
            // The byte probe lies ten characters to the right of the address probe: with 8-pixel
            // characters, 80 pixels further. Both sit one pixel inside the top left corner of
            // their cell, where they meet the background and not the strokes of a digit.
            const QColor byteCell = viewImage.pixelColor(line.x() + 4 + 10 * charWidth + 1, line.top() + 1);
            const QColor addressCell = viewImage.pixelColor(line.x() + 4 + 1, line.top() + 1);
            EXPECT_EQ(byteCell, VerifyDiffView::differenceBackground()) << side;
            EXPECT_NE(addressCell, VerifyDiffView::differenceBackground()) << side;
        }
        const int top = view->firstVisibleLine();
        QList<QColor> backgrounds;
        for (int k = 0; k < 2; ++k) {
            const QRect line = view->lineRect(0, top + k);
            // Taken near the right edge, away from the text, so that the colour is the plain
            // background of the line.
            backgrounds << viewImage.pixelColor(line.right() - 3, line.top() + 1);
        }
        // Which of two neighbouring lines is white depends on where the view has scrolled to, so
        // the other one is taken as the tinted line. Its colour is tested as red and blue clearly
        // above green, which leaves the exact shade free.
        const QColor magenta = backgrounds[0] == QColor(Qt::white) ? backgrounds[1] : backgrounds[0];
        EXPECT_TRUE(backgrounds.contains(QColor(Qt::white)));
        EXPECT_GT(magenta.red(), magenta.green() + 20);
        EXPECT_GT(magenta.blue(), magenta.green() + 20);
        return 0;
    });
    window->doProgrammingAction("Flash", file, "bin", "0", QString(), "Verify Only");
    EXPECT_TRUE(shown);
    EXPECT_EQ(boxes.last(), "Verifier has found errors: Do you want to compare the differences?");
    // Back at zero, so the load that the failed verify began has also been ended.
    EXPECT_EQ(target->loadNestingLevel(), 0);
}

TEST_F(TargetWindowTest, RangeUploadAndExploreDialogs)
{
    auto *target = static_cast<FlashTarget *>(add(1));
    window->action(ConnectSelected)->trigger();
    // A cancelled range dialog touches nothing; the unlock dialog is titled "UnLock".
    TargetWindow::setDialogRunner([&](QDialog *d) {
        auto *dialog = dynamic_cast<RangeDialog *>(d);
        EXPECT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "UnLock");
        // The heading is an unnamed label inside the dialog, so the texts of all its labels are
        // gathered and searched.
        const QList<QLabel *> labels = dialog->findChildren<QLabel *>();
        QStringList texts;
        for (QLabel *l : labels)
            texts << l->text();
        EXPECT_TRUE(texts.contains("UnLock Target Memory")) << texts.join('|').toStdString();
        render(dialog, "range-dialog");
        return int(QDialog::Rejected);
    });
    window->action(UnlockRange)->trigger();
    // Unlocking would change the target's memory state; after a rejected dialog the memory windows
    // must not have been told to refresh.
    EXPECT_EQ(host.memoryInvalidations, 0);
    TargetWindow::setDialogRunner([&](QDialog *d) {
        auto *dialog = static_cast<RangeDialog *>(d);
        dialog->startAddressField()->setText("0x400");
        // The fields take expressions: 2 * 0x200 is 0x400, one sector. Starting at 0x400 the range
        // covers sector 1 and stops short of sector 2 at 0x800, which the two checks below
        // confirm.
        dialog->lengthField()->setText("2 * 0x200");
        return int(QDialog::Accepted);
    });
    window->action(LockRange)->trigger();
    EXPECT_TRUE(target->flash.locked(1));
    EXPECT_FALSE(target->flash.locked(2));
    TargetWindow::setDialogRunner([&](QDialog *d) {
        // The dialog is accepted with an empty start address, so it is the command that refuses
        // it, and the error goes to the host. It stays in the list, which is why the end of this
        // test expects exactly this one.
        static_cast<RangeDialog *>(d)->startAddressField()->setText("");
        return int(QDialog::Accepted);
    });
    window->action(EraseRange)->trigger();
    EXPECT_EQ(host.errors.last(), "invalid start address");

    // Upload: OK only with every field filled.
    const QString out = dir.filePath("flash.srec");
    TargetWindow::setDialogRunner([&](QDialog *d) {
        auto *dialog = dynamic_cast<UploadTargetDialog *>(d);
        EXPECT_NE(dialog, nullptr);
        QPushButton *ok = dialog->pushButton(OmbrelDialog::Ok);
        EXPECT_FALSE(ok->isEnabled());
        dialog->fileName()->setText(out);
        dialog->address()->setText("0");
        // The size is still missing at this point; filling it in is what turns OK on.
        EXPECT_FALSE(ok->isEnabled());
        dialog->size()->setText("0x1000");
        EXPECT_TRUE(ok->isEnabled());
        dialog->fileType()->setCurrentIndex(dialog->fileType()->findText("Motorola S-Record"));
        render(dialog, "upload-dialog");
        return int(QDialog::Accepted);
    });
    window->action(UploadConnected)->trigger();
    // A separate tool converts the S-record file to binary, so the written format is not checked
    // with the program's own reader. The result must equal the first 0x1000 bytes of the flash.
    runChecked("srec_cat", {out, "-o", out + ".bin", "-binary"});
    EXPECT_EQ(readFile(out + ".bin"), target->flash.contents(0, 0x1000));

    // The explorer: a JTAG target that is not connected.
    window->action(DisconnectConnected)->trigger();
    ARMProject project;
    // The host belongs to the fixture and outlives this local project, so the project is taken
    // away from it again before the test ends.
    host.setActiveProject(project.project(), "Debug");
    TargetInterface *jtag = add(2);
    EXPECT_TRUE(on(ExploreSelected));
    TargetWindow::setDialogRunner([&](QDialog *d) {
        auto *dialog = dynamic_cast<ExploreTargetDialog *>(d);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return 0;
        EXPECT_EQ(host.targetInterface(), jtag); // current while the dialog is open
        EXPECT_EQ(dialog->deviceCount(), 2u);
        EXPECT_EQ(dialog->totalIRLength(), 9u);
        EXPECT_EQ(dialog->deviceList()->topLevelItem(0)->text(1), "0x4BA00477");
        EXPECT_EQ(dialog->deviceList()->topLevelItem(1)->text(0), "#1");
        // Nothing is selected in the device list yet, so there is no device to connect to.
        EXPECT_FALSE(dialog->connectButton()->isEnabled());
        EXPECT_EQ(dialog->connectButton()->text(), "Connect");
        dialog->deviceList()->setCurrentItem(dialog->deviceList()->topLevelItem(1));
        EXPECT_FALSE(dialog->connectButton()->isEnabled()); // a device type the target cannot debug
        // The device that can be debugged is selected last, because the choice in force when the
        // dialog is accepted is the one that gets used. Going through the other device first shows
        // that the button follows the selection.
        dialog->deviceList()->setCurrentItem(dialog->deviceList()->topLevelItem(0));
        EXPECT_TRUE(dialog->connectButton()->isEnabled());
        dialog->resize(820, 300);
        render(dialog, "explore-dialog");
        return int(QDialog::Accepted);
    });
    window->action(ExploreSelected)->trigger();
    // Comparing the whole list also proves that the device was set exactly once.
    EXPECT_EQ(host.devices, QStringList{QStringLiteral("%1 5 0 1 0").arg(int(TargetJTAGInterface::ADIv5))});
    EXPECT_EQ(host.targetInterface(), jtag); // connected again through the normal path
    EXPECT_TRUE(jtag->isConnected());
    host.setActiveProject(nullptr, QString());
    window->action(DisconnectConnected)->trigger();
    EXPECT_EQ(host.errors, QStringList{"invalid start address"});
}

TEST_F(TargetWindowTest, ImportExportAndRestoreThroughTheMenus)
{
    add(1);
    // A name outside ASCII, so that the encoding of the exported file is tested too.
    window->listView()->topLevelItem(1)->setText(0, "Böard");
    chosenFile = dir.filePath("exported.xml");
    window->exportTargetDefinitions();
    EXPECT_EQ(dialogs.last(), "Export Target Definitions To XML File | targets.xml | XML Files (*.xml);;All Files (*)");
    // An outside parser checks that the file is well formed; --noout keeps it from printing the
    // document.
    runChecked("xmllint", {"--noout", chosenFile});
    // The two bytes are the UTF-8 form of ö. The literal is split because the a of "ard" is a
    // hexadecimal digit and would otherwise be read as part of the escape before it.
    EXPECT_TRUE(readFile(chosenFile).contains("B\xc3\xb6" "ard"));
    // Over an existing file, No writes nothing.
    writeFile(chosenFile, "keep");
    answer = OmbrelDialog::No;
    window->exportTargetDefinitions();
    EXPECT_EQ(readFile(chosenFile), "keep");
    // Back to the first button of the box, so the overwrite goes ahead. The rest of the test needs
    // the real export in this file again in place of "keep".
    answer = 0;
    window->exportTargetDefinitions();
    // A cut file (an export a full disk ended) is told with its file, line and column, and
    // the list and its stored text stay as they were.
    window->newTarget(2);
    const QString good = chosenFile;
    const QString cut = dir.filePath("cut.xml");
    // In UTF-8 the ö takes two bytes, so keeping two bytes from the start of the name leaves the B
    // and half of the ö. The file ends inside an attribute and inside a character.
    writeFile(cut, readFile(good).left(readFile(good).indexOf("Böard") + 2));
    // The list has three rows by now and the exported file two, so an import that changed
    // something would show in the count as well as in the text.
    const QString storedBefore = store.targetsText;
    const int rowsBefore = window->listView()->topLevelItemCount();
    chosenFile = cut;
    // Emptied so that the count below covers this import alone.
    host.errors.clear();
    window->importTargetDefinitions();
    ASSERT_EQ(host.errors.size(), 1);
    // The path is escaped because its dots would otherwise match any character. After it come the
    // line, the column and some text, as in ":4:30: message".
    EXPECT_TRUE(QRegularExpression("^" + QRegularExpression::escape(cut) + ":\\d+:\\d+: \\S").match(host.errors[0]).hasMatch())
        << host.errors[0].toStdString();
    EXPECT_EQ(window->listView()->topLevelItemCount(), rowsBefore);
    EXPECT_EQ(store.targetsText, storedBefore);
    // Import replaces the list.
    chosenFile = good;
    // Three rows become two: the imported rows take the place of the old ones and are not added to
    // them.
    window->importTargetDefinitions();
    ASSERT_EQ(window->listView()->topLevelItemCount(), 2);
    EXPECT_EQ(window->listView()->topLevelItem(1)->text(0), "Böard");
    // Restore: exactly the default file's rows.
    window->restoreDefaultTargets();
    EXPECT_EQ(boxes.last(), "Overwrite targets: Are you sure you want to overwrite the existing targets with the "
                            "default set of targets?");
    // The answer is still 0, so the question was met with its first button and the restore went
    // ahead.
    ASSERT_EQ(window->listView()->topLevelItemCount(), 1);
    EXPECT_EQ(window->listView()->topLevelItem(0)->text(0), "ARM Simulator");
}

// A target that lists connections offers them while nothing is connected; the choice is saved.
TEST_F(TargetWindowTest, ConnectionChoiceAndPropertyChangesAreSaved)
{
    auto *flash = static_cast<FlashTarget *>(add(1));
    // Set before the menu is built, since the submenu is made from the connections the target
    // lists at that moment.
    flash->connections = {"usb:1", "usb:2"};
    std::unique_ptr<OmbrelPopupMenu> menu(window->buildContextMenu(window->listView()->currentItem()));
    QMenu *connections = nullptr;
    // The raw text of the action is compared here, so the ampersand belongs to the match, unlike
    // in the strings from menuTexts.
    for (QAction *a : menu->actions())
        if (a->menu() && a->text() == "&Select Target Connection")
            connections = a->menu();
    ASSERT_NE(connections, nullptr) << menuTexts(menu.get()).join('|').toStdString();
    // With no choice made yet, the first connection is the one marked.
    EXPECT_EQ(menuTexts(connections), (QStringList{"usb:1 [x]", "usb:2"}));
    connections->actions()[1]->trigger();
    EXPECT_EQ(flash->getSelectedConnection(), "usb:2");
    // Picking the entry saves at once; no separate save is called.
    EXPECT_TRUE(store.targetsText.contains("Connection=\"usb:2\"")) << store.targetsText.toStdString();
    // Not offered while a target is connected.
    window->action(ConnectSelected)->trigger();
    std::unique_ptr<OmbrelPopupMenu> connected(window->buildContextMenu(window->listView()->currentItem()));
    EXPECT_FALSE(menuTexts(connected.get()).contains("Select Target Connection"));
    window->action(DisconnectConnected)->trigger();

    // A value changed in the properties window reaches the stored definitions.
    PropertyValueList *shown = host.shownProperties();
    ASSERT_NE(shown, nullptr);
    for (PropertyValue *v : std::as_const(*shown))
        if (v->propertyClass()->saveName() == "loaderEraseAll")
            v->setValue(QStringLiteral("Yes"));
    // Setting the value alone writes nothing to the store. The save happens when the window is
    // told of the change through valueChanged, so an editor that skips that call would lose the
    // edit.
    EXPECT_FALSE(store.targetsText.contains("loaderEraseAll"));
    window->propertyOperations()->valueChanged(nullptr);
    EXPECT_TRUE(store.targetsText.contains("loaderEraseAll=\"Yes\""));
}

// A store that cannot be written asks Retry or Cancel; Retry writes again.
TEST_F(TargetWindowTest, SaveFailureOffersRetry)
{
    // Throws on as many writes as the counter says and then stores as usual. With 1, the first
    // write fails and brings it to 0, and the next succeeds. Later writes take it below zero,
    // which still counts as no failure.
    struct FailingStore : MemoryTargetDefinitionStore
    {
        void setTargets(const QString &text) override
        {
            if (failures-- > 0)
                throw HException("disk full");
            MemoryTargetDefinitionStore::setTargets(text);
        }
        int failures = 1;
    } failing;
    // A second window with its own store; it shares the host and the message box handler that the
    // fixture installed. It is declared after the store, so it is destroyed before it.
    TargetWindow other("&Targets", QPixmap(), "TargetsWindow2", nullptr, "$ide_targets_window2", 0, &failing,
                       QStringLiteral(DRAVO_SOURCE_DIR "/ide/targetviews/data/targets.xml"));
    answer = OmbrelDialog::Retry;
    // Loading saves the definitions. The first write throws, the box is answered with Retry, and
    // the second write goes through, so the simulator is in the text.
    other.load();
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_EQ(boxes.last(), "Can't write file: Cannot write the target definition file:\n\ndisk full");
    EXPECT_TRUE(failing.targetsText.contains("ARM Simulator"));
    failing.failures = 1;
    // Now the failing write is given up: the store must keep its earlier text, although a target
    // was added in the window.
    answer = OmbrelDialog::Cancel;
    const QString before = failing.targetsText;
    other.newTarget(1);
    EXPECT_EQ(failing.targetsText, before);
}

TEST_F(TargetWindowTest, ProgramDialogBrowseFilterListsTheLoadFileTypes)
{
    add(1);
    window->action(ConnectSelected)->trigger();
    // Built directly, without the runner, from the connected target, so the target has to be
    // connected first.
    ProgramTargetDialog dialog(window.get(), host.targetInterface());
    // The file need not exist: the fake chooser just returns the path, and browse puts it in the
    // field.
    chosenFile = "/some/where/file.hex";
    dialog.browse();
    EXPECT_EQ(dialogs.last(), " | bin (*.bin *.rom);;ihex (*.hex);;hex (*.lst);;tihex (*.txt);;srec (*.s19 *.srec);;All Files (*)");
    EXPECT_EQ(dialog.fileName()->text(), chosenFile);
    // Switching the memory region keeps the action when the new one offers it.
    dialog.memoryInterfaceActivated("Flash");
    // "Lock Range" is offered by both regions, so it must survive the switch.
    dialog.action()->setCurrentIndex(dialog.action()->findText("Lock Range"));
    dialog.memoryInterfaceActivated("Boot Flash");
    EXPECT_EQ(dialog.action()->currentText(), "Lock Range");
}

// Long work runs on the GUI thread, but the event loop keeps running: a timer fires while a
// flash is programmed, the progress dialog shows the work, and its Cancel stops it.
TEST(TargetProgressHost, EventsRunDuringLongWorkAndCancelStopsIt)
{
    QWidget parent;
    TargetProgressHost progress(&parent);
    FlashTarget target(&progress);
    // 0xC000 bytes in pieces of 16 make 3072 requests, which gives the progress host plenty of
    // chances to run the event loop, and later to notice the cancel.
    target.flash.downloadFragment = 16; // many small requests
    target.connect(QString(), false);
    QTemporaryDir dir;
    const QString file = dir.filePath("big.bin");
    writeFile(file, QByteArray(0xC000, '\x11'));
    StandaloneTargetWindowHost host;
    // Programming needs someone to report to. This one ignores a finished verify and declines to
    // compare differences, so no dialog can come up from it.
    struct NoFeedback : ProgrammingFeedback
    {
        void verifyComplete() override {}
        bool compareDifferences() override { return false; }
        void showDifferences(const QString &, const LoadFileSectionList &, const QString &, const LoadFileSectionList &,
                             unsigned) override {}
    } feedback;
    int ticks = 0;
    int maximum = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        if (progress.progressDialog())
            maximum = std::max(maximum, progress.progressDialog()->value());
    });
    // With an interval of 0 the timer fires whenever the event loop runs and has nothing else
    // waiting. The count can therefore rise during the call below only if that call lets events
    // through.
    timer.start(0);
    TargetMemoryCommands::doProgrammingAction(host, &target, "Flash", file, "bin", "0", QString(), "Program Only",
                                              feedback);
    EXPECT_GT(ticks, 0);
    EXPECT_GT(progress.eventLoopRuns, 1);
    EXPECT_EQ(progress.operation, "Programming");
    // The last 16 bytes before 0xC000, the end of the file, so the work ran to completion.
    EXPECT_EQ(target.flash.contents(0xBFF0, 16), QByteArray(16, '\x11'));

    // Cancel from the event loop, as the dialog's button does.
    target.flash.eraseAll();
    // The timer keeps running, so the counting slot is removed before the cancelling one is
    // attached. The flash was erased just before, or the bytes from the first run would hide
    // whether the second was stopped.
    QObject::disconnect(&timer, nullptr, nullptr, nullptr);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // The timer may fire before the progress dialog exists; the cancel then goes to the
        // progress host itself.
        if (QProgressDialog *dialog = progress.progressDialog())
            dialog->cancel();
        else
            progress.cancel();
    });
    // A cancel does not come back as a result but as an exception, which a caller of this command
    // has to catch.
    EXPECT_THROW(TargetMemoryCommands::doProgrammingAction(host, &target, "Flash", file, "bin", "0", QString(),
                                                           "Program Only", feedback),
                 OmbrelCancelException);
    // The load must be closed on the way out of the exception as well, or the target would be left
    // inside an unfinished one.
    EXPECT_EQ(target.loadNestingLevel(), 0);
    EXPECT_NE(target.flash.contents(0xBFF0, 16), QByteArray(16, '\x11'));
}

// With the shipped GUI definition the actions take the catalogue's texts and the tool strip its
// buttons.
TEST(TargetWindowDefinition, ActionsAndStripComeFromTheGuiDefinition)
{
    GUIBuilder builder;
    // Checked before the global pointer is set, so a failed load leaves the test without a pointer
    // to a destroyed builder.
    ASSERT_TRUE(builder.load(QStringLiteral(DRAVO_SOURCE_DIR "/ui/toolkit/data/ombrel.xml")));
    guiBuilder = &builder;
    MemoryTargetDefinitionStore store;
    {
        // Built after guiBuilder is set, because the actions take their texts from it. The inner
        // block ends the window's life before the pointer is cleared.
        TargetWindow window("&Targets", QPixmap(), "TargetsWindow", nullptr, "$ide_targets_window", 0, &store,
                            QStringLiteral(DRAVO_SOURCE_DIR "/ide/targetviews/data/targets.xml"));
        EXPECT_EQ(window.action(ProgramConnected)->text(), "&Program...");
        EXPECT_EQ(window.action(ExploreSelected)->statusTip(),
                  "List the devices on the selected target's JTAG chain and choose the one to debug.");
        // The argument fills the place the definition leaves in the text, the way the window puts
        // the name of the connected target there.
        window.action(DisconnectConnected)->setArgument("Sim");
        EXPECT_EQ(window.action(DisconnectConnected)->text(), "&Disconnect Sim");
        // A lower limit, so buttons may be added to the strip without breaking the test.
        EXPECT_GE(window.toolbar()->findChildren<QToolButton *>().size(), 5);
    }
    guiBuilder = nullptr;
}

// Pictures of the window: empty, with rows, one connected with the context menu.
TEST_F(TargetWindowTest, RenderWindowStates)
{
    render(window.get(), "targets-window-defaults");
    add(1);
    add(2);
    window->listView()->setCurrentItem(window->listView()->topLevelItem(1));
    window->action(ConnectSelected)->trigger();
    const QImage image = grab(window.get());
    // The scale is added to the name, so that pictures taken at different scales do not overwrite
    // one another.
    EXPECT_TRUE(image.save(renderDir() + "/targets-window-connected" +
                           (qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? QStringLiteral("@") + qgetenv("QT_SCALE_FACTOR") : QString()) + ".png"));
    std::unique_ptr<OmbrelPopupMenu> menu(window->buildContextMenu(window->listView()->currentItem()));
    menu->resize(menu->sizeHint()); // adjustSize would keep it inside the small offscreen screen
    render(menu.get(), "targets-window-context-menu", false);
    // Disconnected first, so the list is not cleared with a target still connected. The selection
    // is then worked out again for the empty list.
    window->action(DisconnectConnected)->trigger();
    window->targets().clear();
    window->targetSelectionChanged();
}

} // namespace
