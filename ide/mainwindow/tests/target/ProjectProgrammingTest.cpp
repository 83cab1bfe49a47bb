// The project explorer's programming entries: which entries a project's context menu gets for
// the connected target's memories, and "Program", "Verify" and "Erase" on a flash target with the
// project's ELF file, the flash compared with arm-none-eabi-objcopy's binary image.
#include "ide/mainwindow/tests/target/TargetSessionSupport.h"

#include "ide/explorer/gui/ProjectItem.h"
#include "ide/mainwindow/DravoOmbrelProjectWindow.h"
#include "ide/targetviews/tests/common/TargetViewsSupport.h"
#include "tests/common/TestUtil.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTreeWidget>

using namespace targettest;

namespace {

QStringList entries(OmbrelPopupMenu &menu)
{
    QStringList texts;
    for (QAction *a : menu.actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

} // namespace

TEST(ProjectProgramming, MenuOffersEachMemorysOperations)
{
    Session s;
    DravoOmbrelProjectWindow window(s.window.get(), QStringLiteral("&Project Explorer"), QPixmap(),
                                    QStringLiteral("ProjectExplorer"), nullptr, QString());
    QTreeWidget tree;
    ProjectItem item(&tree, nullptr, s.sim->project.project());
    ProjectItem file(&item, nullptr, s.sim->project.world.file);

    // Both memories: range erase, lock and unlock (mask bits 0, 2, 4).
    FlashTarget target(&testHost(), 0x9FFFF, 1 | 4 | 16);
    {
        OmbrelPopupMenu menu;
        window.installSpecificContextMenu(&menu, &item, QStringLiteral("Debug"));
        EXPECT_TRUE(entries(menu).isEmpty()); // no target connected
    }
    s.window->connectTargetInterface(&target, false, nullptr, QString());
    ASSERT_TRUE(s.window->targetIsConnected());
    {
        OmbrelPopupMenu menu;
        window.installSpecificContextMenu(&menu, &item, QStringLiteral("Debug"));
        const QStringList expected = {"Program Flash",      "Erase Flash",      "Verify Flash",
                                      "Lock Flash",         "Unlock Flash",     "-",
                                      "Program Boot Flash", "Erase Boot Flash", "Verify Boot Flash",
                                      "Lock Boot Flash",    "Unlock Boot Flash", "-"};
        EXPECT_EQ(entries(menu), expected);
        // The default memory is selected again.
        EXPECT_TRUE(target.selections.last() == QLatin1String("<null>"));
    }
    {
        OmbrelPopupMenu menu;
        window.installSpecificContextMenu(&menu, &file, QStringLiteral("Debug"));
        EXPECT_TRUE(entries(menu).isEmpty()); // a file has no programming entries
    }
    // Memories without range erase, lock or unlock offer Program and Verify only.
    FlashTarget plain(&testHost(), 0x9FFFF, 0);
    s.window->connectTargetInterface(&plain, false, nullptr, QString());
    {
        OmbrelPopupMenu menu;
        window.installSpecificContextMenu(&menu, &item, QStringLiteral("Debug"));
        EXPECT_EQ(entries(menu), (QStringList{"Program Flash", "Verify Flash", "-", "Program Boot Flash",
                                              "Verify Boot Flash", "-"}));
    }
    // While debugging the entries are absent.
    s.window->setState(Stopped);
    {
        OmbrelPopupMenu menu;
        window.installSpecificContextMenu(&menu, &item, QStringLiteral("Debug"));
        EXPECT_TRUE(entries(menu).isEmpty());
    }
    s.window->setState(Idle);
}

TEST(ProjectProgramming, ProgramWritesTheObjcopyImageAndVerifyReportsOnce)
{
    Session s;
    ASSERT_TRUE(s.build());
    const QString bin = s.dir.filePath(QStringLiteral("squares.bin"));
    dravo::test::runTool(QStringLiteral("arm-none-eabi-objcopy"), {"-O", "binary", s.program.elf, bin});
    QFile f(bin);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray image = f.readAll();
    ASSERT_FALSE(image.isEmpty());

    DravoOmbrelProjectWindow window(s.window.get(), QStringLiteral("&Project Explorer"), QPixmap(),
                                    QStringLiteral("ProjectExplorer"), nullptr, QString());
    FlashTarget target(&testHost(), 0x9FFFF, 63);
    s.window->connectTargetInterface(&target, false, s.sim->project.project(), QStringLiteral("Debug"));
    window.setMenuProject(s.sim->project.project(), QStringLiteral("Debug"));

    QStringList asked;
    OmbrelMessageBox::setHandler([&](const OmbrelMessageBox::Request &r) {
        asked << r.text;
        return int(OmbrelDialog::No);
    });
    window.setChosenEntry(DravoOmbrelProjectWindow::Program + 0);
    window.programProject();
    EXPECT_EQ(target.flash.contents(0, unsigned(image.size())), image);
    EXPECT_TRUE(asked.isEmpty()) << asked.join(',').toStdString(); // verified clean, no report

    window.setChosenEntry(DravoOmbrelProjectWindow::Verify + 0);
    window.programProject();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Verify complete")});

    // Erase leaves the program's range erased; a verify then finds the differences and asks to
    // compare, and No goes on without a dialog.
    window.setChosenEntry(DravoOmbrelProjectWindow::Erase + 0);
    window.programProject();
    EXPECT_EQ(target.flash.contents(0, 16), QByteArray(16, char(0xFF)));
    asked.clear();
    window.setChosenEntry(DravoOmbrelProjectWindow::Verify + 0);
    window.programProject();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Verifier has found errors")});
    OmbrelMessageBox::setHandler({});
    EXPECT_EQ(target.selections.last(), QStringLiteral("<null>"));
}
