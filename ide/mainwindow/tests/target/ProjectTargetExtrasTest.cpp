// The project explorer's memory-map, section-placement, target-processor and placement entries
// on an ARM project: the commands the menu gets, what they open, importing a map into the
// project (the copy read back by xmllint, and then used by the project's link), and the two
// property-group submenus writing the group's value and the entry's properties.
#include "ide/mainwindow/tests/target/TargetSessionSupport.h"

#include "buildsystem/StandardBuildSystem.h"
#include "ide/explorer/gui/ExplorerCommands.h"
#include "ide/explorer/gui/ProjectItem.h"
#include "ide/mainwindow/DravoOmbrelProjectWindow.h"
#include "ide/targetviews/TargetSelectionWidget.h"
#include "ide/targetviews/tests/common/TargetViewsSupport.h"
#include "ide/toolwindows/DatasheetView.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "properties/PropertyValueGroups.h"
#include "tests/common/TestUtil.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTreeWidget>

using namespace targettest;

namespace {

// Two memory segments, with a register nested inside SRAM. ImportCopiesTheMapIntoTheProject reads
// this content back from the copy (root name "Board", two MemorySegment elements, SRAM size
// 0x10000, register ODR), so a change here must be made there too.
const char boardMap[] = "<!DOCTYPE Board_Memory_Definition_File>\n"
                        "<Root name=\"Board\">\n"
                        "  <MemorySegment name=\"FLASH\" start=\"0x00000000\" size=\"0x40000\" access=\"ReadOnly\"/>\n"
                        "  <MemorySegment name=\"SRAM\" start=\"0x20000000\" size=\"0x10000\" access=\"Read/Write\">\n"
                        "    <RegisterGroup name=\"GPIO\" start=\"0x20008000\">\n"
                        "      <Register name=\"ODR\" start=\"+0x0C\" size=\"4\"/>\n"
                        "    </RegisterGroup>\n"
                        "  </MemorySegment>\n"
                        "</Root>\n";

// Its segment is named FLASH like the one in boardMap, and the tests use it only through its path:
// they compare or open the file and do not check what it holds.
const char placementMap[] = "<!DOCTYPE Linker_Placement_File>\n"
                            "<Root name=\"Flash Section Placement\">\n"
                            "  <MemorySegment name=\"FLASH\">\n"
                            "    <ProgramSection name=\".text\"/>\n"
                            "  </MemorySegment>\n"
                            "</Root>\n";

// Two processors and two placements; choosing an entry sets the core type and a linker setting.
const char groups[] = "<groups>\n"
                      " <group name=\"Target\" short=\"Target Processor\" default=\"\">\n"
                      "  <groupEntry name=\"LPC1768\" cpu_family=\"LPC17\">\n"
                      "   <property name=\"arm_core_type\" value=\"Cortex-M3\"/>\n"
                      "  </groupEntry>\n"
                      "  <groupEntry name=\"STM32F407VG\" cpu_family=\"STM32F4\">\n"
                      "   <property name=\"arm_core_type\" value=\"Cortex-M4\"/>\n"
                      "  </groupEntry>\n"
                      " </group>\n"
                      " <group name=\"Placement\" short=\"Placement\" default=\"Flash\">\n"
                      "  <groupEntry name=\"Flash\">\n"
                      "   <property name=\"linker_section_placement_macros\" value=\"FLASH=FLASH\"/>\n"
                      "  </groupEntry>\n"
                      "  <groupEntry name=\"RAM\">\n"
                      "   <property name=\"linker_section_placement_macros\" value=\"FLASH=SRAM\"/>\n"
                      "  </groupEntry>\n"
                      " </group>\n"
                      "</groups>\n";

// Flattens a menu into strings that one comparison can check for texts, order and grouping. A
// separator becomes "-", an action with a submenu gets " >" appended, as in "Placement (RAM) >",
// and mnemonic ampersands stay in, so "Import Memor&y Map" must be expected with its "&".
QStringList entries(const QMenu &menu)
{
    QStringList texts;
    for (QAction *a : menu.actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->menu() ? a->text() + QStringLiteral(" >") : a->text());
    return texts;
}

// Evaluates the expression with the external xmllint tool, so a written map is judged by a parser
// other than the project's own. The output is trimmed because a trailing newline would make a
// comparison with "2" or "Board" fail.
QString xpath(const QString &file, const QString &expression)
{
    const auto r = dravo::test::runTool(QStringLiteral("xmllint"), {"--xpath", expression, file});
    // A non-fatal check: when the tool fails, its error text is reported here and the caller still
    // gets whatever was printed.
    EXPECT_EQ(r.exitCode, 0) << "xmllint is needed (scripts/install-deps): " << r.err.constData();
    return QString::fromUtf8(r.out).trimmed();
}

// Gives each test its own session, a project explorer window showing that session's solution, and
// a message box handler that records questions instead of showing them. Tests set linker
// properties, build the menu with menu() and then activate the window's actions.
class ProjectTargetExtras : public ::testing::Test
{
protected:
    // The order matters: the session supplies the project and the main window that the explorer
    // window is built on, and the solution must be shown before the project has the tree item that
    // menu() passes on.
    void SetUp() override
    {
        s = std::make_unique<Session>();
        project = s->sim->project.project();
        projects = s->sim->project.world.projects;
        projectDir = projects->projectDirectoryPath(project);
        // The import tests look for copies directly in this directory, so it is made to exist on
        // disk first.
        ASSERT_TRUE(QDir().mkpath(projectDir));
        window = std::make_unique<DravoOmbrelProjectWindow>(s->window.get(), QStringLiteral("&Project Explorer"),
                                                            QPixmap(), QStringLiteral("ProjectExplorerWindow"), nullptr,
                                                            QStringLiteral("$ide_project_explorer"));
        window->setCommands(&commands);
        window->showSolution(projects->solutionElement());
        // menu() hands this item to the window; a fatal failure here keeps the test body from
        // running without it.
        ASSERT_TRUE(project->item());
        // The handler captures the fixture and reads the answer when a box is asked for, so a test
        // can change the reply between two calls. Main and informative text are joined as "text |
        // details", the form that the expected strings use.
        OmbrelMessageBox::setHandler([this](const OmbrelMessageBox::Request &r) {
            asked << r.text + QStringLiteral(" | ") + r.informativeText;
            return answer;
        });
    }
    // Undoes SetUp in reverse: the handler goes first because it captures this fixture, then the
    // explorer window, then the session whose main window it was built on. GoogleTest runs this
    // even after a fatal failure in SetUp.
    void TearDown() override
    {
        OmbrelMessageBox::setHandler({});
        window.reset();
        s.reset();
    }
    // Creates the parent directories as needed and returns the path unchanged, so that a call can
    // stand directly as the value of a project property. The text ends at its first null
    // character.
    QString write(const QString &path, const char *text)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        dravo::test::writeFile(path, QByteArray(text));
        return path;
    }
    // Builds the project's context menu for "Debug" from the properties as they are now, so it has
    // to be called again after a property changes. Some tests drop the result and then activate a
    // command: the actions are children of the explorer window and outlive the menu.
    std::unique_ptr<OmbrelPopupMenu> menu()
    {
        auto m = std::make_unique<OmbrelPopupMenu>();
        window->installSpecificContextMenu(m.get(), project->item(), QStringLiteral("Debug"));
        return m;
    }
    // Without this the context menu has no "Target Processor" or "Placement" submenu, as the first
    // half of MenuOffersTheLinkFilesAndGroupsOfTheProject shows. Call it before menu().
    void useGroups()
    {
        s->sim->project.set("property_groups_file_path", write(s->dir.filePath(QStringLiteral("groups.xml")), groups));
    }

    std::unique_ptr<Session> s;
    // Taken from the session, like projects below; neither pointer may be used once TearDown has
    // reset the session.
    ProjectElement *project = nullptr;
    ProjectSystem *projects = nullptr;
    QString projectDir;
    // The window is given this object's address, so it is declared before the window and is
    // destroyed after it.
    ExplorerCommands commands;
    std::unique_ptr<DravoOmbrelProjectWindow> window;
    // One entry for each box asked for, in order; an empty list proves that a command ran without
    // a question.
    QStringList asked;
    // The reply to every box until a test changes it. With Yes as the start value, a test that
    // wants a refusal must set No first.
    int answer = OmbrelDialog::Yes;
};

TEST_F(ProjectTargetExtras, CommandsCarryTheirTextsAndTips)
{
    // The icon text and the menu text are separate columns because they can differ: for
    // "ImportMemoryMap" only the menu text carries a mnemonic, "Import Memor&y Map".
    struct Row {
        OmbrelAction *action;
        const char *name, *text, *menuText, *tip;
    };
    const Row rows[] = {
        {window->viewMemoryMapAction(), "ViewMemoryMap", "View Memory Map", "View Memory Map",
         "Open the memory map file to be used in the build."},
        {window->viewMemoryMapAsTextAction(), "ViewMemoryMapAsText", "View Memory Map (as text)",
         "View Memory Map (as text)", "Open the memory map file (in a text editor) to be used in the build."},
        {window->importMemoryMapAction(), "ImportMemoryMap", "Import Memory Map", "Import Memor&y Map",
         "Import the memory map file into the project."},
        {window->viewSectionPlacementAction(), "ViewSectionPlacement", "View Section Placement",
         "View Section Placement", "Open the section placement file to be used in the build."},
        {window->importSectionPlacementAction(), "ImportSectionPlacement", "Import Section Placement",
         "Import Section Placement", "Import the section placemenet file into the project."},
    };
    for (const Row &r : rows) {
        // Fatal, since the checks below dereference the action; the row's name tells which one is
        // absent.
        ASSERT_TRUE(r.action) << r.name;
        EXPECT_EQ(r.action->objectName(), QLatin1String(r.name));
        EXPECT_EQ(r.action->iconText(), QLatin1String(r.text)) << r.name;
        EXPECT_EQ(r.action->menuText(), QLatin1String(r.menuText)) << r.name;
        EXPECT_EQ(r.action->statusTip(), QLatin1String(r.tip)) << r.name;
        EXPECT_TRUE(r.action->shortcut().isEmpty()) << r.name;
        // Being owned by the window is what lets the other tests activate an action after its menu
        // has been destroyed.
        EXPECT_EQ(r.action->parent(), window.get());
    }
    EXPECT_FALSE(window->viewSectionPlacementAction()->icon().isNull()) << "the section picture";
    EXPECT_EQ(window->targetProcessorMenu()->objectName(), QStringLiteral("TargetProcessorMenu"));
    EXPECT_EQ(window->placementMenu()->objectName(), QStringLiteral("PlacementMenu"));
}

// The project's link files give the view and import commands; a file of the project gives none.
TEST_F(ProjectTargetExtras, MenuOffersTheLinkFilesAndGroupsOfTheProject)
{
    const QString map = write(s->dir.filePath(QStringLiteral("boards/board.xml")), boardMap);
    const QString placement = write(s->dir.filePath(QStringLiteral("boards/placement.xml")), placementMap);
    s->sim->project.set("linker_memory_map_file", map);
    s->sim->project.set("linker_section_placement_file", placement);
    {
        auto m = menu();
        // No groups file is set yet, so there are only the file commands. Each of the two blocks
        // ends with its own separator, which also leaves one at the end of the menu.
        EXPECT_EQ(entries(*m), (QStringList{"View Memory Map", "View Memory Map (as text)", "Import Memor&y Map", "-",
                                            "View Section Placement", "Import Section Placement", "-"}));
        // Canonical paths are compared so that a symbolic link or another spelling of the
        // directory does not matter. Qt returns an empty string for a file that does not exist,
        // but write() has just created the expected one, so two empty strings cannot match here.
        EXPECT_EQ(QFileInfo(window->memoryMapFile()).canonicalFilePath(), QFileInfo(map).canonicalFilePath());
        EXPECT_EQ(QFileInfo(window->sectionPlacementFile()).canonicalFilePath(),
                  QFileInfo(placement).canonicalFilePath());
        for (QAction *a : m->actions())
            EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    }
    useGroups();
    // Set in the configuration that menu() asks for. The submenu title then shows the value,
    // "Placement (RAM)", while "Target Processor" has neither a value nor a default and stays
    // without parentheses.
    s->sim->project.set("Placement", QStringLiteral("RAM"), "Debug");
    {
        auto m = menu();
        EXPECT_EQ(entries(*m), (QStringList{"Target Processor >", "View Memory Map", "View Memory Map (as text)",
                                            "Import Memor&y Map", "-", "Placement (RAM) >", "View Section Placement",
                                            "Import Section Placement", "-"}));
        QStringList placements;
        for (QAction *a : window->placementMenu()->actions())
            placements << a->text() + (a->isChecked() ? QStringLiteral("*") : QString());
        // The star marks the checked action: RAM is checked because it is the stored value,
        // although the group's default is "Flash".
        EXPECT_EQ(placements, (QStringList{"Flash", "RAM*"}));
    }
    // A file of the project: nothing of this.
    QTreeWidget tree;
    ProjectItem file(&tree, nullptr, s->sim->project.world.file);
    OmbrelPopupMenu fileMenu;
    window->installSpecificContextMenu(&fileMenu, &file, QStringLiteral("Debug"));
    EXPECT_TRUE(fileMenu.actions().isEmpty());
}

// View opens the map as a register datasheet and as text; View Section Placement opens the file.
TEST_F(ProjectTargetExtras, ViewCommandsOpenTheFiles)
{
    const QString map = write(s->dir.filePath(QStringLiteral("boards/board.xml")), boardMap);
    const QString placement = write(s->dir.filePath(QStringLiteral("boards/placement.xml")), placementMap);
    s->sim->project.set("linker_memory_map_file", map);
    s->sim->project.set("linker_section_placement_file", placement);
    // Built only for its effect on the window, which has to meet the new linker properties before
    // its commands are activated.
    menu();
    window->viewMemoryMapAction()->activate();
    const QList<DatasheetView *> sheets = s->window->findChildren<DatasheetView *>();
    // Fatal, because the next line indexes the list; it also catches a view opened twice.
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets[0]->windowTitle(), QStringLiteral("board.xml"));
    window->viewMemoryMapAsTextAction()->activate();
    // Looked up by text kind, so the datasheet opened above for the same file cannot satisfy this
    // check.
    EXPECT_TRUE(s->window->findOpenFile(Path(QFileInfo(map).canonicalFilePath()), CodeEdit::TextKind));
    window->viewSectionPlacementAction()->activate();
    EXPECT_TRUE(s->window->findEdit(Path(QFileInfo(placement).canonicalFilePath())));
}

// Import copies the map into the project directory in the memory-map format and adds it to
// "System Files" (made once); the project's link then uses the copy. An existing copy is only
// overwritten after a Yes, and is not added to the project twice.
TEST_F(ProjectTargetExtras, ImportCopiesTheMapIntoTheProject)
{
    const QString map = write(s->dir.filePath(QStringLiteral("boards/board.xml")), boardMap);
    s->sim->project.set("linker_memory_map_file", map);
    menu();
    const QString copy = projectDir + QStringLiteral("/board.xml");
    // Makes sure that the file found after the import was written by the import.
    ASSERT_FALSE(QFile::exists(copy));
    window->importMemoryMapAction()->activate();
    // Nothing is in the way of the copy yet, so the overwrite question must not appear.
    EXPECT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();
    ASSERT_TRUE(QFile::exists(copy));
    EXPECT_EQ(xpath(copy, QStringLiteral("string(/Root/@name)")), QStringLiteral("Board"));
    EXPECT_EQ(xpath(copy, QStringLiteral("count(//MemorySegment)")), QStringLiteral("2"));
    EXPECT_EQ(xpath(copy, QStringLiteral("string(//MemorySegment[@name='SRAM']/@size)")), QStringLiteral("0x10000"));
    EXPECT_EQ(xpath(copy, QStringLiteral("string(//Register/@name)")), QStringLiteral("ODR"));

    ProjectElement *folder = projects->findFolder(project, QStringLiteral("System Files"));
    ASSERT_TRUE(folder);
    ASSERT_TRUE(folder->item());
    ASSERT_TRUE(projects->containsFile(project, Path(copy)));
    auto *rules = dynamic_cast<StandardBuildSystem *>(buildSystem);
    ASSERT_TRUE(rules);
    QString used;
    // The link must pick the project's copy, even though the test set linker_memory_map_file to
    // the file under boards/.
    ASSERT_TRUE(rules->useMemoryMapFileForLink(project, QStringLiteral("Debug"), used));
    EXPECT_EQ(QFileInfo(used).canonicalFilePath(), QFileInfo(copy).canonicalFilePath()) << "the project's copy is linked";

    // Again: the copy exists. No leaves it as it is; Yes writes it again, into the same folder.
    dravo::test::writeFile(copy, QByteArray("<!DOCTYPE Board_Memory_Definition_File>\n<Root name=\"Old\"/>\n"));
    answer = OmbrelDialog::No;
    // Called with the path instead of through the action, so the source is again the file under
    // boards/, whatever map the project now uses. The root name tells the outcomes apart: "Old"
    // means the copy was left alone, "Board" that it was written again.
    window->importMemoryMap(map);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QStringLiteral("File already exists | ") + copy +
                            QStringLiteral("\n\nThe file already exists.  Do you want to overwrite this file?"));
    EXPECT_EQ(xpath(copy, QStringLiteral("string(/Root/@name)")), QStringLiteral("Old"));
    answer = OmbrelDialog::Yes;
    window->importMemoryMap(map);
    EXPECT_EQ(xpath(copy, QStringLiteral("string(/Root/@name)")), QStringLiteral("Board"));
    // Counts direct children only, each comparison adding 0 or 1. Three import calls, one of them
    // refused, must still leave one "System Files" folder holding one file.
    int folders = 0, copies = 0;
    for (ProjectElement *e = project->firstChild(); e; e = e->nextSibling())
        folders += e->isFolder() && e->getName() == QLatin1String("System Files");
    for (ProjectElement *e = folder->firstChild(); e; e = e->nextSibling())
        copies += e->isFile();
    EXPECT_EQ(folders, 1);
    EXPECT_EQ(copies, 1);
}

// A file that the memory-map reader cannot read is reported and copies nothing.
TEST_F(ProjectTargetExtras, ImportOfAnUnreadableMapWritesNothing)
{
    // The text breaks off inside a tag, so it is not well-formed XML.
    const QString broken = write(s->dir.filePath(QStringLiteral("boards/broken.xml")), "<Root name=\"B\"><Mem");
    menu();
    // Called directly, the import lets the exception out to its caller; activating the command
    // further down reports the same failure in a message box instead.
    EXPECT_THROW(window->importMemoryMap(broken), HException);
    EXPECT_FALSE(QFile::exists(projectDir + QStringLiteral("/broken.xml")));
    // The folder is not made either, so a failed import leaves the project's tree as it was.
    EXPECT_FALSE(projects->findFolder(project, QStringLiteral("System Files")));
    // Through the command the error reaches the window's error display.
    s->sim->project.set("linker_memory_map_file", broken);
    // Built again because the property has changed since the last menu.
    menu();
    window->importMemoryMapAction()->activate();
    EXPECT_FALSE(QFile::exists(projectDir + QStringLiteral("/broken.xml")));
    // Exactly one box in the whole test: the direct call above threw without asking for any.
    ASSERT_EQ(asked.size(), 1);
    // Only the beginning is compared, which leaves room for further detail after the path.
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Error reported | cannot load memory map file: ") + broken))
        << asked[0].toStdString();
}

// The processor chooser lists the "Target" group's entries by family; choosing one stores the
// group's value in the configuration that holds it and applies the entry's properties.
// Choosing a placement does the same for the "Placement" group.
TEST_F(ProjectTargetExtras, GroupSubmenusSetTheGroupsValues)
{
    useGroups();
    {
        auto m = menu();
        EXPECT_TRUE(entries(*m).contains(QStringLiteral("Target Processor >")));
    }
    // Called directly in place of popping up the menu, which puts the chooser widget into it.
    window->targetProcessorMenuAboutToShow();
    auto *chooser = window->targetProcessorMenu()->findChild<TargetSelectionWidget *>();
    ASSERT_TRUE(chooser);
    EXPECT_GE(chooser->minimumWidth(), 150);
    EXPECT_EQ(window->targetProcessorMenu()->focusProxy(), chooser);
    EXPECT_EQ(window->menuConfiguration(), QStringLiteral("Common")) << "no configuration holds a value yet";
    // Stands in for the user's choice. With no value stored so far, it goes to "Common", the
    // configuration checked just above.
    emit chooser->selected(QStringLiteral("STM32F407VG"));
    PropertyValueGroupClass *target = propertyValueGroups->getGroupClass(QStringLiteral("Target"));
    ASSERT_TRUE(target);
    EXPECT_EQ(projects->specificSettingFor(project, target, QStringLiteral("Common")), QStringLiteral("STM32F407VG"));
    // The entry's own property must follow the choice: STM32F407VG carries Cortex-M4, whereas
    // LPC1768 would have given Cortex-M3.
    EXPECT_EQ(projects->specificSettingFor(project, BuildSystem::findPropertyClass(QStringLiteral("arm_core_type")),
                                           QStringLiteral("Common")),
              QStringLiteral("Cortex-M4"));
    {
        auto m = menu();
        EXPECT_TRUE(entries(*m).contains(QStringLiteral("Target Processor (STM32F407VG) >")));
    }
    // Opening the chooser again keeps one chooser.
    window->targetProcessorMenuAboutToShow();
    EXPECT_EQ(window->targetProcessorMenu()->findChildren<TargetSelectionWidget *>().size(), 1);

    // Placement: the value held in "Debug" is replaced there.
    s->sim->project.set("Placement", QStringLiteral("Flash"), "Debug");
    // Refreshes the placement submenu after the property change; its actions are then reached
    // through the window, so the returned menu can be dropped.
    menu();
    QAction *ram = nullptr;
    for (QAction *a : window->placementMenu()->actions())
        if (a->text() == QLatin1String("RAM"))
            ram = a;
    ASSERT_TRUE(ram);
    ram->trigger();
    PropertyValueGroupClass *placement = propertyValueGroups->getGroupClass(QStringLiteral("Placement"));
    ASSERT_TRUE(placement);
    EXPECT_EQ(projects->specificSettingFor(project, placement, QStringLiteral("Debug")), QStringLiteral("RAM"));
    // The change must stay in "Debug": a null string means that "Common" holds no value of its own
    // for the group.
    EXPECT_TRUE(projects->specificSettingFor(project, placement, QStringLiteral("Common")).isNull());
    // The RAM entry's property, which replaces FLASH=FLASH of the Flash entry.
    EXPECT_EQ(projects->settingFor(project, BuildSystem::findPropertyClass(QStringLiteral("linker_section_placement_macros")),
                                   QStringLiteral("Debug")),
              QStringLiteral("FLASH=SRAM"));
}

// The menu with every entry, for looking at: programming entries of a flash target, the two
// submenus and the file commands, offscreen at the running scale.
TEST_F(ProjectTargetExtras, RendersTheMenu)
{
    useGroups();
    s->sim->project.set("linker_memory_map_file", write(s->dir.filePath(QStringLiteral("b/board.xml")), boardMap));
    s->sim->project.set("linker_section_placement_file",
                        write(s->dir.filePath(QStringLiteral("b/placement.xml")), placementMap));
    // A local object that the main window refers to while connected, and the session lives on
    // until TearDown. The disconnect at the end of the test therefore has to come before this goes
    // out of scope.
    FlashTarget target(&testHost(), 0x9FFFF, 1 | 4 | 16);
    s->window->connectTargetInterface(&target, false, nullptr, QString());
    ASSERT_TRUE(s->window->targetIsConnected());
    auto m = menu();
    EXPECT_TRUE(entries(*m).contains(QStringLiteral("Program Flash")));
    m->adjustSize();
    m->ensurePolished();
    const QString dir = QStringLiteral(DRAVO_BINARY_DIR "/ide/mainwindow/renders");
    QDir().mkpath(dir);
    const QString scale = QString::number(qApp->devicePixelRatio());
    const QImage image = m->grab().toImage();
    EXPECT_TRUE(image.save(dir + QStringLiteral("/project-target-menu@%1.png").arg(scale)));
    // The chooser is only added when this menu is about to show, so it is requested before the
    // grab. The placement submenu needs no such call, as menu() has already filled it.
    window->targetProcessorMenuAboutToShow();
    window->targetProcessorMenu()->adjustSize();
    EXPECT_TRUE(window->targetProcessorMenu()->grab().save(dir + QStringLiteral("/target-processor-menu@%1.png").arg(scale)));
    window->placementMenu()->adjustSize();
    EXPECT_TRUE(window->placementMenu()->grab().save(dir + QStringLiteral("/placement-menu@%1.png").arg(scale)));
    s->window->connectTargetInterface(nullptr, false, nullptr, QString());
}

} // namespace
