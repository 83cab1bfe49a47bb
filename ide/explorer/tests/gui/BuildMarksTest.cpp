// Build marks: the output-file and dependency nodes a build leaves under its nodes, made when a
// marked node is opened, and the statistics compared with the build before.
#include "ExplorerFixture.h"

#include "buildsystem/BuildSystem.h"
#include "project/ProjectElement.h"
#include "tests/common/TestUtil.h"

#include <QDir>
#include <QFile>

namespace {

// Build rules whose outputs are files in a scratch directory and whose dependencies are fixed.
class Rules : public BuildSystem
{
public:
    // Must be set before output() is asked for a path. With it at "<scratch>/out", the element
    // main.c gives "<scratch>/out/main.c.o".
    QString outputs;
    // Only works out a path and ignores the configuration and the flag. The file exists only after
    // built() has written it.
    QString output(ProjectElement *element, const QString &, bool) override
    {
        return outputs + QLatin1Char('/') + element->getName() + QStringLiteral(".o");
    }
    bool mustCompile(ProjectElement *element, const QString &) override { return element->isFile(); }
    bool canCompile(ProjectElement *element, const QString &) override { return element->isFile(); }
    // Unsorted, with z.h twice and the element's own path at the end, so that the window has
    // something to sort, merge and drop: z, a, z, self must be shown as a, z.
    void getDependencies(ProjectElement *element, const QString &, QStringList &dependencies) override
    {
        element->checkDoFileStuff();
        dependencies << QStringLiteral("/inc/z.h") << QStringLiteral("/inc/a.h") << QStringLiteral("/inc/z.h")
                     << element->path().filePath();
    }
};

// Answers every size query with success, whatever the path. Tests vary code between builds, while
// the second figure stays at 8 so that one column does not change.
struct Sizes : ProjectExplorerHost
{
    std::uint32_t code = 0;
    bool objectFileSizes(const QString &, std::uint32_t &c, std::uint32_t &d, std::uint32_t &r) override
    {
        c = code, d = 8, r = 0;
        return true;
    }
};

// Puts the fixed build rules and the fixed sizes behind the explorer window. Tests write an output
// with built(), then call endBuild() to make the window look at it.
class BuildMarks : public ExplorerFixture
{
protected:
    void SetUp() override
    {
        ExplorerFixture::SetUp();
        rules = std::make_unique<Rules>();
        rules->outputs = scratch.filePath(QStringLiteral("out"));
        QDir().mkpath(rules->outputs);
        buildSystem = rules.get();
        setProjectExplorerHost(&sizes);
    }
    // The host is withdrawn first, the base class then takes the window down while the rules are
    // still reachable, and the rules are freed only when buildSystem no longer points at them.
    void TearDown() override
    {
        setProjectExplorerHost(nullptr);
        ExplorerFixture::TearDown();
        buildSystem = nullptr;
        rules.reset();
    }
    // Writes the file at the very path Rules::output() gives, so name must be the element's name,
    // extension included.
    void built(const QString &name)
    {
        dravo::test::writeFile(rules->outputs + QLatin1Char('/') + name + QStringLiteral(".o"), "object");
    }
    // First-column texts of the direct children, in the order shown.
    static QStringList children(QTreeWidgetItem *item)
    {
        QStringList names;
        for (int i = 0; i < item->childCount(); ++i)
            names << item->child(i)->text(0);
        return names;
    }

    std::unique_ptr<Rules> rules;
    Sizes sizes;
};

TEST_F(BuildMarks, OutputsAndDependenciesAppearWhenTheNodeOpens)
{
    setSetting(settings->projectExplorerShowOutputFiles, QStringLiteral("Yes"));
    // At 2 the dependencies are gathered under a "Dependencies" node; at 1, further down, they
    // hang directly under the file.
    settings->projectExplorerDependenciesDisplay->setValue(2);
    open(writeLargeSolution(1, 1));
    ProjectItem *main = node(QStringLiteral("main.c"));
    ProjectElement *element = main->element();
    built(QStringLiteral("main.c"));
    window->beginBuild(element);
    // The first path is also the target the rules name, so it could turn up twice. The second is
    // never written to disk by this test and is listed all the same.
    window->setOutputFiles(element, {rules->outputs + QStringLiteral("/main.c.o"), QStringLiteral("/out/main.lst")});
    window->endBuild(element);
    // The build leaves only marks on the node. Opening it turns them into children and brings the
    // flags back to 0.
    EXPECT_EQ(main->refreshFlags(), 7);
    EXPECT_TRUE(main->isExpandable());
    EXPECT_EQ(main->childCount(), 0) << "made only when the node opens";
    window->listView()->setOpen(main, true);
    EXPECT_EQ(main->refreshFlags(), 0);
    EXPECT_EQ(children(main), (QStringList{"Dependencies", "Output Files"}));
    QTreeWidgetItem *outputs = main->child(1);
    EXPECT_EQ(children(outputs), (QStringList{"main.c.o", "main.lst"})) << "the target once, then the extras";
    EXPECT_EQ(children(main->child(0)), (QStringList{"a.h", "z.h"})) << "sorted, once each, not the file itself";
    EXPECT_EQ(ProjectItem::fromItem(outputs->child(0))->getFile(), rules->outputs + QStringLiteral("/main.c.o"));

    // Directly under the node with the setting at 1; a project never shows dependencies.
    settings->projectExplorerDependenciesDisplay->setValue(1);
    // The node is already open, so changing the setting alone must rearrange its children, with no
    // new build.
    EXPECT_EQ(children(main), (QStringList{"a.h", "z.h", "Output Files"})) << "the folder sorts last";
    ProjectItem *project = node(QStringLiteral("Board"));
    built(QStringLiteral("Board"));
    window->endBuild(project->element());
    // The rules report the same headers for any element, so their absence here is the window's own
    // choice for projects.
    EXPECT_EQ(children(project).filter(QStringLiteral(".h")), QStringList());

    // An output that cannot be read takes its folder away.
    QFile::remove(rules->outputs + QStringLiteral("/main.c.o"));
    // The window looks at outputs again when a build ends, so the removal shows only after this
    // call.
    window->endBuild(element);
    EXPECT_FALSE(children(main).contains(QStringLiteral("Output Files")));
}

TEST_F(BuildMarks, ARebuildIsComparedWithTheBuildBefore)
{
    setSetting(settings->projectExplorerStatisticsDisplay, QStringLiteral("Yes"));
    setSetting(settings->projectExplorerStatisticsFormat, QStringLiteral("No"));
    open(writeLargeSolution(1, 1));
    ProjectItem *main = node(QStringLiteral("main.c"));
    built(QStringLiteral("main.c"));
    // The host's number appears with a thousands separator and a space on either side: 5000
    // becomes " 5,000 ".
    sizes.code = 5000;
    window->endBuild(main->element());
    EXPECT_EQ(main->displayText(1), QStringLiteral(" 5,000 "));
    EXPECT_EQ(main->textColor(1), QColor(0, 0, 160));
    // Makes the sizes seen so far the ones to compare with. It has to come before the second
    // endBuild(), which then shows 4200 - 5000 = -800.
    window->archiveStatistics();
    // The rebuilt output is newer and smaller.
    const QString object = rules->outputs + QStringLiteral("/main.c.o");
    QFile file(object);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The time is set ahead by hand because both builds can fall within one tick of the file
    // system's clock, and the output would then not look newer. Opening for reading and writing
    // leaves the content in place.
    file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    file.close();
    sizes.code = 4200;
    window->endBuild(main->element());
    EXPECT_EQ(main->displayText(1), QStringLiteral(" -800 "));
    EXPECT_EQ(main->textColor(1), QColor(0, 160, 0));
    // The host gives 8 in both builds, so there is no difference to show, and the colour is that
    // of a plain size.
    EXPECT_EQ(main->displayText(2), QStringLiteral(" 8 ")) << "an unchanged column shows its plain size";
    EXPECT_EQ(main->textColor(2), QColor(0, 0, 160));
}

} // namespace
