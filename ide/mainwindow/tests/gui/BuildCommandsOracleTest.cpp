// The build commands on the bundled Cortex-M3 example with the real GNU ARM tools: what the IDE
// builds is byte for byte what dravobuild builds and what the exported script builds from a
// clean tree (cmp), and the memory summary after the link is what arm-none-eabi-size and
// arm-none-eabi-readelf say of the program.
#include "ide/targetviews/MemorySummaryListViewItem.h"
#include "ide/mainwindow/tests/gui/MainWindowFixture.h"

#include "buildsystem/BuildServicesScope.h"
#include "buildsystem/GCCDiagnosticParser.h"
#include "buildsystem/gui/BuildLog.h"
#include "foundation/MacroSystem.h"
#include "ide/editor/OmbrelCodeEdit.h"
#include "project/ARMProjectSystem.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValue.h"
#include "toolchain/ARMBuildSystem.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/docking/output/OutputLog.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"

#include "tests/common/TestUtil.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>

#include <map>

using namespace dravo::test;

namespace {

// This is also the name of the output directory, so the paths of the products contain a blank that
// the build commands and the exported script must cope with.
const QString configuration = QStringLiteral("THUMB Debug");

// Sets up what a build from the main window needs: project and rule services in world, a build
// log, the window, and peers that tell it the project and the selection. The window uses the
// others, so it is made last and destroyed first.
class BuildCommandsOracle : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The macro points at the build tree in place of an installation. It is set before the
        // services are made and emptied again in TearDown, so that it does not leak into later
        // tests.
        macroTable().setSystemMacro(QStringLiteral("OmbrelDir"), QStringLiteral(DRAVO_BINARY_DIR), QString());
        world = std::make_unique<BuildServicesScope>();
        world->makeProjects<ARMProjectSystem>();
        world->makeRules<ARMBuildSystem>(QStringList());
        log = std::make_unique<BuildLog>(nullptr, "#Build_Log");
        log->setParser(new GCCDiagnosticParser());
        ::buildLog = log.get();
        makeWindow();
        window->buildConfigurationCombo()->addItem(configuration);
        // The peers hold the addresses of the two fields, not their present null values, so a
        // project assigned later by loadExample() is seen without registering the peers again.
        peers.project = &project;
        peers.selected = &selected;
        mainwindow::setWindowPeers(&peers);
        work = dir.filePath(QStringLiteral("work"));
        // Boxes are answered at once with 1 and only their informative text is kept, which is what
        // the refusal test compares.
        OmbrelMessageBox::setHandler([this](const OmbrelMessageBox::Request &r) {
            boxes << r.informativeText;
            return 1;
        });
    }
    void TearDown() override
    {
        // The steps undo SetUp from the outside in. The handler and the peers point into this
        // fixture and go first; then the window, while the log and the services it was made with
        // still exist; then the log, and the services last.
        OmbrelMessageBox::setHandler({});
        mainwindow::setWindowPeers(nullptr);
        window.reset();
        ::buildLog = nullptr;
        log.reset();
        world.reset();
        macroTable().setSystemMacro(QStringLiteral("OmbrelDir"), QString(), QString());
        MainWindowFixture::TearDown();
    }

    // The example in the work directory, loaded as the solution.
    void loadExample(const QByteArray &mainAddition = QByteArray())
    {
        // The tests build in a copy: the build writes beside the sources, and one test changes
        // main.c, neither of which may touch the source tree. Only files directly in the example
        // directory are copied.
        const QString from = QStringLiteral(DRAVO_SOURCE_DIR "/examples/hello-cm3");
        for (const QString &name : QDir(from).entryList(QDir::Files)) {
            QByteArray text = readFile(from + "/" + name);
            if (name == u"main.c")
                text += mainAddition;
            writeFile(work + "/" + name, text);
        }
        world->projects()->loadSolution(work + QStringLiteral("/hello-cm3.wzp"));
        world->projects()->loadedSolution();
        project = world->projects()->findProject(world->projects()->solutionElement(), QStringLiteral("hello"));
        ASSERT_TRUE(project);
        // The project is the selection as well, so commands that act on the selection, such as the
        // export, work on it.
        selected = project;
    }

    QString outputDirectory() const { return work + QLatin1Char('/') + configuration; }

    // The build products, by path below the output directory (dependency files and logs,
    // which name the tool that ran, are not products).
    QStringList products() const
    {
        QStringList out;
        QDirIterator it(outputDirectory(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(u".d") || path.endsWith(u".log") || path.endsWith(u".tmp"))
                continue;
            // Paths relative to the output directory stay comparable after keepProducts() has
            // moved a set elsewhere.
            out << QDir(outputDirectory()).relativeFilePath(path);
        }
        // QDirIterator promises no order, and the lists are compared element by element.
        out.sort();
        return out;
    }

    // Moves the products aside, leaving no output directory.
    QString keepProducts(const QString &name)
    {
        const QString kept = dir.filePath(name);
        // Renaming clears the place for the next build and keeps the files in one step. It fails
        // when the target exists, so each name can be used once in a test.
        EXPECT_TRUE(QDir().rename(outputDirectory(), kept));
        return kept;
    }

    // cmp of every product against the kept ones.
    void expectSameProducts(const QString &kept, const QStringList &names, const char *what)
    {
        // Comparing the lists first catches products that are missing or extra; the loop below
        // looks only at the names of the first build.
        EXPECT_EQ(products(), names) << what;
        for (const QString &name : names) {
            // cmp exits with 0 for equal files, 1 for different ones and a higher code when a file
            // cannot be read, so a missing product fails here too.
            const auto r = runTool(QStringLiteral("cmp"), {kept + "/" + name, outputDirectory() + "/" + name});
            EXPECT_EQ(r.exitCode, 0) << what << ": " << name.toStdString() << " differs\n" << r.out.toStdString();
        }
    }

    std::unique_ptr<BuildServicesScope> world;
    std::unique_ptr<BuildLog> log;
    // Both point to an element of the solution held by world and are null until loadExample() has
    // run. They are not to be used once world is reset.
    ProjectElement *project = nullptr;
    ProjectElement *selected = nullptr;
    ElementPeers peers;
    QString work;
    QStringList boxes;
};

TEST_F(BuildCommandsOracle, IdeBuildEqualsDravobuildAndTheExportedScript)
{
    // Besides the compiler, cmp is needed to compare the products and sh to run the exported
    // script.
    for (const char *tool : {"arm-none-eabi-gcc", "cmp", "sh"})
        DRAVO_REQUIRE_TOOL(tool);
    loadExample();

    // Build > Build Project (command 7).
    ASSERT_TRUE(built(window->build(7, false))) << log->outputLog()->text().toStdString();
    // This list is the reference for both later comparisons.
    const QStringList names = products();
    // Without these two checks a build that left nothing behind would compare as equal to another
    // empty one.
    ASSERT_TRUE(names.contains(QStringLiteral("hello.elf"))) << names.join(' ').toStdString();
    ASSERT_TRUE(names.contains(QStringLiteral("main.o")));
    EXPECT_EQ(window->state(), Idle);
    // The next build uses the same path, not a second directory, because debug information can
    // record paths and would then differ between equal builds.
    const QString ide = keepProducts(QStringLiteral("ide"));

    // dravobuild of the same solution in the same place.
    const auto built = runTool(QStringLiteral(DRAVO_BINARY_DIR "/bin/dravobuild"),
                               {QStringLiteral("-rootuserdir"), dir.filePath(QStringLiteral("cli-user")),
                                QStringLiteral("-ombreldir"), QStringLiteral(DRAVO_BINARY_DIR), QStringLiteral("-config"),
                                configuration, QStringLiteral("hello-cm3.wzp")},
                               QByteArray(), 300000, work);
    // From here on the variable built hides the helper function of the same name used above, so
    // further builds in this test have to be checked without it.
    ASSERT_EQ(built.exitCode, 0) << built.out.toStdString() << built.err.toStdString();
    expectSameProducts(ide, names, "dravobuild");
    // Two later steps rely on this removal: the check that the export builds nothing, and the
    // script's start from a clean tree.
    QDir(outputDirectory()).removeRecursively();

    // Export Build (command 19, the selection): a new text document holding a script that
    // builds the same products from a clean tree; it runs from anywhere (it changes directory).
    const int before = int(window->documentWindows().size());
    ASSERT_TRUE(window->build(19, false));
    ASSERT_EQ(int(window->documentWindows().size()), before + 1);
    // The new document is expected at the end of the window list. The count above has shown that
    // exactly one was added.
    auto *editor = qobject_cast<OmbrelCodeEdit *>(window->documentWindows().last());
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->windowTitle().startsWith(u"File")) << editor->windowTitle().toStdString();
    const QString script = editor->text();
    EXPECT_FALSE(QFileInfo::exists(outputDirectory())) << "an export runs nothing";
    EXPECT_FALSE(script.contains(u"ERROR occurred")) << script.toStdString();
    // The leading cd is what lets the script run below from dir, one level above the project.
    EXPECT_TRUE(script.startsWith(u"cd ")) << script.toStdString();
    writeFile(dir.filePath(QStringLiteral("export.txt")), script.toUtf8());
    // With -e the shell stops at the first failing command. Otherwise the exit code would be that
    // of the last command and could hide an earlier failure.
    const auto ran = runTool(QStringLiteral("sh"), {QStringLiteral("-e"), dir.filePath(QStringLiteral("export.txt"))},
                             QByteArray(), 300000, dir.path());
    ASSERT_EQ(ran.exitCode, 0) << script.toStdString() << "\n" << ran.err.toStdString();
    expectSameProducts(ide, names, "exported script");

    // Exporting an up-to-date project still lists every command.
    const QStringList again = window->exportBuildLines(project, false);
    EXPECT_EQ(again.join('\n'), script);
}

TEST_F(BuildCommandsOracle, ResultLinesRefusalsAndTheFirstError)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    // No solution: nothing happens.
    EXPECT_FALSE(window->build(7, false));
    // A command without a solution must not leave even a heading or a result line in the log.
    EXPECT_EQ(log->taskListView()->topLevelItemCount(), 0);

    loadExample();
    // Reads the result line, the last top-level row. With an empty list the index is -1, for which
    // topLevelItem() returns null, and the result is an empty string.
    const auto lastLine = [this] {
        QTreeWidget *list = log->taskListView();
        QTreeWidgetItem *item = list->topLevelItem(list->topLevelItemCount() - 1);
        return item ? item->text(0) : QString();
    };
    EXPECT_TRUE(built(window->build(7, false)));
    EXPECT_EQ(lastLine(), QStringLiteral("Build complete"));
    EXPECT_TRUE(built(window->build(7, false)));
    EXPECT_EQ(lastLine(), QStringLiteral("Build up to date"));

    // While debugging a direct build is refused with a box and changes nothing.
    window->setState(Stopped);
    // The call must return false, show one box and leave the state at Stopped, so that a refused
    // build does not disturb the debug session.
    EXPECT_FALSE(window->build(QString(), project, false, false, false, true, true, false));
    EXPECT_EQ(boxes, QStringList{QStringLiteral("You cannot build while debugging.")});
    EXPECT_EQ(window->state(), Stopped);
    // Back to Idle, as the commands below would otherwise meet the debugging state again.
    window->setState(Idle);

    // Clean removes the products; the next build builds again.
    EXPECT_TRUE(ended(window->build(9, false)));
    EXPECT_FALSE(QFileInfo::exists(outputDirectory() + "/hello.elf"));
    EXPECT_FALSE(QFileInfo::exists(outputDirectory() + "/main.o"));

    // A failed build says so and goes to the first error.
    writeFile(work + "/main.c", readFile(work + "/main.c") + "int broken(void) { return undeclared_name; }\n");
    // The function added to main.c uses an undeclared name, so the compiler reports an error and
    // no link can succeed.
    EXPECT_TRUE(ended(window->build(7, false)));
    EXPECT_FALSE(window->builtOk());
    EXPECT_EQ(lastLine(), QStringLiteral("Build failed"));
    // At least one, since the number of messages for a single mistake is up to the compiler.
    EXPECT_GE(log->errors(), 1);
    EXPECT_EQ(window->state(), Idle);
}

// ---- The memory summary against the binutils -------------------------------------------------

struct ToolSection
{
    // The section's name, with " (load image)" added for the copy that initialises it.
    QString name;
    uint32_t address = 0, size = 0;
};

// Every allocated section with contents or space (readelf -SW) with its size and address from
// size -A, and, for a section whose load address differs (readelf -lW), its load image.
std::vector<ToolSection> toolSections(const QString &elf)
{
    std::vector<ToolSection> out;
    // -d asks for decimal numbers, which is what toUInt() without a base reads in the loop below.
    const auto size = runTool(QStringLiteral("arm-none-eabi-size"), {QStringLiteral("-A"), QStringLiteral("-d"), elf});
    EXPECT_EQ(size.exitCode, 0);
    std::map<QString, std::pair<uint32_t, uint32_t>> sizes; // name -> size, address
    for (const QString &line : QString::fromUtf8(size.out).split('\n')) {
        // Three fields and a leading dot pick out the section rows: the column heading has three
        // fields but no dot, and the total has two fields.
        const QStringList f = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (f.size() == 3 && f[0].startsWith('.'))
            sizes[f[0]] = {f[1].toUInt(), f[2].toUInt()};
    }
    // -W keeps each header on one line; the expressions below match line by line and would miss
    // wrapped entries.
    const auto readelf = runTool(QStringLiteral("arm-none-eabi-readelf"), {QStringLiteral("-SlW"), elf});
    EXPECT_EQ(readelf.exitCode, 0);
    const QString text = QString::fromUtf8(readelf.out);
    // Section headers: [Nr] Name Type Addr Off Size ES Flg ...
    const QRegularExpression header(
        QStringLiteral("^\\s*\\[\\s*\\d+\\]\\s+(\\S+)\\s+(PROGBITS|NOBITS|INIT_ARRAY|FINI_ARRAY|PREINIT_ARRAY)\\s+([0-9a-f]+)\\s+[0-9a-f]+\\s+([0-9a-f]+)\\s+[0-9a-f]+\\s+(\\S*)"),
        QRegularExpression::MultilineOption);
    // Program headers: LOAD Offset VirtAddr PhysAddr FileSiz MemSiz ...
    const QRegularExpression load(
        QStringLiteral("^\\s*LOAD\\s+0x[0-9a-f]+\\s+0x([0-9a-f]+)\\s+0x([0-9a-f]+)\\s+0x([0-9a-f]+)\\s+0x([0-9a-f]+)"),
        QRegularExpression::MultilineOption);
    // virt is where the segment is at run time, phys where it is loaded, and fileSize how many of
    // its bytes are in the file. Space without contents is not part of fileSize.
    struct Load
    {
        uint32_t virt, phys, fileSize;
    };
    std::vector<Load> loads;
    for (auto m = load.globalMatch(text); m.hasNext();) {
        const auto l = m.next();
        loads.push_back({l.captured(1).toUInt(nullptr, 16), l.captured(2).toUInt(nullptr, 16),
                         l.captured(3).toUInt(nullptr, 16)});
    }
    for (auto m = header.globalMatch(text); m.hasNext();) {
        const auto h = m.next();
        const QString flags = h.captured(5);
        // Sections with none of these flags, such as debug information, take no memory on the
        // target. When the flags column is blank the expression captures the number in the next
        // column, which holds no letter and is skipped as well.
        if (!flags.contains('A') && !flags.contains('W') && !flags.contains('X'))
            continue;
        const QString name = h.captured(1);
        const uint32_t address = h.captured(3).toUInt(nullptr, 16);
        const uint32_t bytes = h.captured(4).toUInt(nullptr, 16);
        // The two tools have to agree on name, size and address before either is used as the
        // reference for the summary.
        EXPECT_TRUE(sizes.count(name)) << name.toStdString();
        EXPECT_EQ(sizes[name].first, bytes) << name.toStdString();
        EXPECT_EQ(sizes[name].second, address) << name.toStdString();
        // A run-time twin at its section's own address is the same memory.
        if (name.endsWith(u"_run")
            && std::any_of(out.begin(), out.end(), [&](const ToolSection &s) { return s.name == name.chopped(4) && s.address == address; }))
            continue;
        // A "_run" section is left out only when its partner is already in the list at the same
        // address, so the order of the headers matters. One at another address gets here and
        // counts as memory of its own.
        out.push_back({name, address, bytes});
        // Without bytes in the file there is nothing to load, so .bss, for instance, has no image.
        if (h.captured(2) == u"NOBITS" || bytes == 0)
            continue;
        // The image lies as far into the load address as the section lies into the segment. With
        // virt 0x20000000, phys 0x1000 and fileSize 0x10, a section at 0x20000008 has its image at
        // 0x1008. Segments whose two addresses are equal need no second entry.
        for (const Load &l : loads)
            if (l.virt != l.phys && address >= l.virt && address < l.virt + l.fileSize)
                out.push_back({name + QStringLiteral(" (load image)"), l.phys + (address - l.virt), bytes});
    }
    return out;
}

TEST_F(BuildCommandsOracle, MemorySummaryEqualsSizeAndReadelf)
{
    for (const char *tool : {"arm-none-eabi-gcc", "arm-none-eabi-size", "arm-none-eabi-readelf"})
        DRAVO_REQUIRE_TOOL(tool);
    // Initialised data has a load image in flash.
    loadExample("int summary_counter = 7;\nint *summary_counter_address(void) { return &summary_counter; }\n");
    ASSERT_TRUE(built(window->build(7, true))) << log->outputLog()->text().toStdString();
    const QString elf = outputDirectory() + QStringLiteral("/hello.elf");

    // Tree items are not QObjects, so the row is found with dynamic_cast among all top-level rows.
    MemorySummaryListViewItem *summary = nullptr;
    QTreeWidget *list = log->taskListView();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (auto *item = dynamic_cast<MemorySummaryListViewItem *>(list->topLevelItem(i)))
            summary = item;
    ASSERT_TRUE(summary) << "the project build with a summary adds one";
    EXPECT_EQ(list->currentItem(), summary);

    // The segments are the linker script's regions: their start, end and used-end symbols.
    const auto symbols = runTool(QStringLiteral("arm-none-eabi-readelf"), {QStringLiteral("-sW"), elf});
    ASSERT_EQ(symbols.exitCode, 0);
    // For each region: start, end and used end, in that order. A new entry starts as three zeros,
    // filled in as the symbols turn up.
    std::map<QString, std::array<uint32_t, 3>> bounds;
    const QRegularExpression symbol(
        QStringLiteral("^\\s*\\d+:\\s+([0-9a-f]+)\\s+\\d+\\s+\\w+\\s+\\w+\\s+\\w+\\s+\\S+\\s+__(\\w+)_segment_(start|end|used_end)__$"),
        QRegularExpression::MultilineOption);
    for (auto m = symbol.globalMatch(QString::fromUtf8(symbols.out)); m.hasNext();) {
        const auto s = m.next();
        // The expression splits a symbol such as __RAM_segment_used_end__ into the region RAM and
        // the bound used_end, which goes to index 2.
        const int which = s.captured(3) == u"start" ? 0 : s.captured(3) == u"end" ? 1 : 2;
        bounds[s.captured(2)][size_t(which)] = s.captured(1).toUInt(nullptr, 16);
    }
    // If the expression matched nothing, the expected list would be empty and the comparison at
    // the end would mean little. The example has at least flash and RAM.
    ASSERT_GE(bounds.size(), 2u) << symbols.out.toStdString();

    std::vector<ToolSection> sections = toolSections(elf);
    // The map is ordered by name, while the summary is expected in order of address, so the
    // regions are sorted by their start.
    std::vector<std::pair<uint32_t, QString>> order;
    for (const auto &[name, b] : bounds)
        order.push_back({b[0], name});
    std::sort(order.begin(), order.end());
    QStringList expected;
    for (const auto &[start, name] : order) {
        const auto &b = bounds[name];
        // size is the region's length and used what the linker script says is taken. The extent is
        // the larger, so sections past the end of an overfull region still count for it: with size
        // 0x1000 and used 0x1800, one at offset 0x1400 belongs here.
        const uint64_t size = b[1] - b[0], used = b[2] - b[0];
        const uint64_t extent = std::max(size, used);
        uint64_t sum = 0;
        bool any = false;
        for (auto it = sections.begin(); it != sections.end();) {
            // The extent is 64 bits wide, so the sum does not wrap for a region that reaches the
            // top of the 32-bit address space.
            if (it->address >= start && it->address < start + extent) {
                sum += it->size;
                any = true;
                // A counted section is removed, so it cannot be added again to a later region that
                // overlaps.
                it = sections.erase(it);
            } else {
                ++it;
            }
        }
        // A region with no sections and nothing used is not expected in the summary at all.
        if (!any && used == 0)
            continue;
        // With sections, their sum is the used figure and decides on red: 0x1800 bytes in a region
        // of 0x1000 read "used 6144 of 6144 red yes". Without sections the row shows 0 used, and
        // red follows from the linker script's own used end.
        expected << QStringLiteral("%1 used %2 of %3 red %4")
                        .arg(name)
                        .arg(any ? sum : 0)
                        .arg(extent)
                        .arg(any ? (sum > size ? "yes" : "no") : (used > size ? "yes" : "no"));
    }
    QStringList got;
    for (const memorysummary::Region &r : summary->regions()) {
        // One red range is enough to mark the region as overfull, whatever the colours of its
        // other ranges.
        bool red = false;
        for (const memorysummary::Range &range : r.ranges)
            red = red || range.color == Qt::red;
        got << QStringLiteral("%1 used %2 of %3 red %4").arg(r.name).arg(r.used).arg(r.size).arg(red ? "yes" : "no");
    }
    // Joining both lists into one string makes a failure print the regions side by side, with the
    // tool's own table after them.
    EXPECT_EQ(got.join(QStringLiteral("; ")).toStdString(), expected.join(QStringLiteral("; ")).toStdString())
        << runTool(QStringLiteral("arm-none-eabi-readelf"), {QStringLiteral("-SlW"), elf}).out.toStdString();
}

} // namespace
