// The project window over real solution files: its tree against xmllint's reading of the file,
// the colours and badges as painted, the open nodes in the session, and the context menus.
#include "ExplorerFixture.h"

#include "ide/explorer/gui/ProjectWindowCommands.h"
#include "project/FileType.h"
#include "project/ProjectElement.h"
#include "tests/common/TestUtil.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QHeaderView>
#include <QImage>

namespace {

// The words are the element names of the solution file. They serve twice, in the entries compared
// with xmllint's and as steps of the XPath. Any other row gives an empty word, which makes an
// entry such as ":name".
QString kindOf(const ProjectItem *n)
{
    switch (n->tag()) {
    case ProjectNode::ProjectTag: return QStringLiteral("project");
    case ProjectNode::FolderTag: return QStringLiteral("folder");
    case ProjectNode::FileTag: return QStringLiteral("file");
    default: return QString();
    }
}

// Compares every container below the node with the file as xmllint reads it, and checks that
// the tree orders each level folders first, then files, each by its label. Containers whose
// index is not a multiple of `sample` are only checked for order.
void compareWithFile(const QString &file, ProjectItem *container, const QString &path, int sample, int &index)
{
    QStringList ours;
    int lastOrder = -1000;
    QString lastLabel;
    for (int i = 0; i < container->childCount(); ++i) {
        ProjectItem *child = ProjectItem::fromItem(container->child(i));
        // Rows without an element, such as property rows, do not stand for a child in the file and
        // would make our list too long.
        if (!child || !child->element())
            continue;
        ours << kindOf(child) + QLatin1Char(':') + child->name();
        const QString label = child->text(0);
        // Labels count just between rows of equal sort order. "main.c" after "Folder 199" passes
        // on the higher order alone, while "Folder 001" after "Folder 000" passes on its label.
        EXPECT_TRUE(child->sortOrder() > lastOrder
                    || (child->sortOrder() == lastOrder && QString::localeAwareCompare(lastLabel, label) <= 0))
            << path.toStdString() << ": " << lastLabel.toStdString() << " before " << label.toStdString();
        lastOrder = child->sortOrder();
        lastLabel = label;
        if (child->isProject() || child->isFolder()) {
            // Builds for example /solution/project[@Name='Board']/folder[@Name='Folder 000']. An
            // apostrophe in a name would end the quoted part early, so the solutions compared must
            // have none.
            const QString childPath = QStringLiteral("%1/%2[@Name='%3']").arg(path, kindOf(child), child->name());
            compareWithFile(file, child, childPath, sample, index);
        }
    }
    // Children are visited first, so a container gets its number after all those below it. A
    // sample of 1 compares each one; a sample of 20 compares numbers 0, 20, 40 and so on, which
    // saves an xmllint run for the rest. The shared index has to rise for the skipped ones too.
    if (index++ % sample != 0)
        return;
    QStringList theirs = xmllintChildren(file, path);
    // The file lists children in its own order and the tree in label order, so both are sorted
    // before comparing. The tree's order was checked above, and duplicates stay in, so the counts
    // must agree as well.
    ours.sort();
    theirs.sort();
    EXPECT_EQ(ours, theirs) << path.toStdString();
}

TEST_F(ExplorerFixture, ExampleSolutionsShowTheTreeXmllintReads)
{
    const QDir examples(dravo::test::sourcePath(QStringLiteral("examples")));
    int solutions = 0;
    for (const QString &dir : examples.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QString &name : QDir(examples.filePath(dir)).entryList({QStringLiteral("*.wzp")})) {
            const QString file = examples.filePath(dir + QLatin1Char('/') + name);
            open(file);
            ProjectItem *top = ProjectItem::fromItem(window->listView()->topLevelItem(0));
            ASSERT_TRUE(top);
            EXPECT_EQ(top->text(0), QStringLiteral("Solution '%1'").arg(system->solutionElement()->getName()));
            EXPECT_TRUE(top->isExpanded());
            int index = 0;
            compareWithFile(file, top, QStringLiteral("/solution"), 1, index);
            ++solutions;
            // The window goes before the solution is closed, because its rows refer to the
            // solution's elements.
            window.reset();
            system->closeSolution();
        }
    }
    // An empty or missing examples folder would run no loop and pass unnoticed without this.
    EXPECT_GE(solutions, 3);
}

TEST_F(ExplorerFixture, LargeSolutionShowsTheTreeXmllintReads)
{
    const QString file = writeLargeSolution(200, 25);
    open(file);
    ProjectItem *project = node(QStringLiteral("Board"));
    ASSERT_TRUE(project);
    EXPECT_EQ(project->text(0), QStringLiteral("Project 'Board'"));
    ASSERT_EQ(project->childCount(), 201);
    EXPECT_EQ(ProjectItem::fromItem(project->child(0))->name(), QStringLiteral("Folder 000"));
    EXPECT_EQ(ProjectItem::fromItem(project->child(200))->name(), QStringLiteral("main.c"));
    EXPECT_EQ(ProjectItem::fromItem(project->child(0)->child(0))->name(), QStringLiteral("unit00.c"));
    int index = 0;
    compareWithFile(file, ProjectItem::fromItem(window->listView()->topLevelItem(0)), QStringLiteral("/solution"), 20,
                    index);
    EXPECT_EQ(window->countFiles(ProjectItem::fromItem(window->listView()->topLevelItem(0))), 5002);
}

// The share of the cell's pixels that are close to the colour.
int pixelsNear(const QImage &image, const QRect &rect, const QColor &colour)
{
    // The result is a number of pixels. The limit of 60 on the summed differences lets blended
    // text edges count: against (0, 0, 160), a pixel of (20, 20, 170) differs by 50 and counts,
    // while black differs by 160 and does not.
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green())
                    + std::abs(c.blue() - colour.blue()) < 60)
                ++n;
        }
    return n;
}

TEST_F(ExplorerFixture, PaintsTheRulesColoursAndBadges)
{
    setSetting(settings->projectExplorerColorNodes, QStringLiteral("Yes"));
    setSetting(settings->projectExplorerStatisticsDisplay, QStringLiteral("Yes"));
    setSetting(settings->projectExplorerCountFiles, QStringLiteral("Yes"));
    open(writeLargeSolution(3, 2));
    window->show();
    ProjectListView *tree = window->listView();
    tree->resize(340, 300);
    ProjectItem *project = node(QStringLiteral("Board"));
    ProjectItem *main = node(QStringLiteral("main.c"));
    ProjectItem *unit = node(QStringLiteral("unit00.c"));
    tree->setOpen(project, true);
    // visualItemRect() is empty for a row under a closed node, so both levels above unit00.c have
    // to be open.
    tree->setOpen(project->child(0), true);
    // main.c grew, unit00.c shrank.
    main->setSizes(1000, 100, 0);
    // Archiving makes the current sizes the ones later sizes are compared with, so it must come
    // between the two calls. main.c goes from 1000 to 2500 and shows +1,500 in the first column of
    // sizes, while its second size stays at 100 and shows without a sign.
    main->archiveStatistics();
    main->setSizes(2500, 100, 0);
    unit->setSizes(900, 50, 0);
    unit->archiveStatistics();
    unit->setSizes(400, 50, 0);
    // No current row, since its highlight could change the colours that are counted; the pending
    // layout and paint events then run before the grab.
    tree->setCurrentItem(nullptr);
    QApplication::processEvents();

    const QImage image = tree->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = tree->viewport()->grab().devicePixelRatio();
    // Turns a row and column into a rectangle of the grabbed image, which is in device pixels
    // while the view measures in logical ones. At a ratio of 2, a cell at x 200 and 60 wide
    // becomes x 400 and 120 wide.
    auto cell = [&](QTreeWidgetItem *item, int column) {
        const QRect row = tree->visualItemRect(item);
        const QHeaderView *header = tree->header();
        const QRect r(header->sectionViewportPosition(column), row.top(), header->sectionSize(column), row.height());
        return QRect(qRound(r.left() * ratio), qRound(r.top() * ratio), qRound(r.width() * ratio), qRound(r.height() * ratio));
    };
    EXPECT_GT(pixelsNear(image, cell(main, 1), QColor(255, 0, 0)), 5) << "a larger output is red";
    EXPECT_GT(pixelsNear(image, cell(unit, 1), QColor(0, 160, 0)), 5) << "a smaller one green";
    EXPECT_GT(pixelsNear(image, cell(main, 2), QColor(0, 0, 160)), 5) << "an unchanged one blue";
    EXPECT_EQ(pixelsNear(image, cell(main, 2), QColor(255, 0, 0)), 0);
    EXPECT_EQ(main->displayText(1), QStringLiteral(" +1,500 "));
    EXPECT_EQ(main->displayText(2), QStringLiteral(" 100 "));
    EXPECT_GT(pixelsNear(image, cell(project, 0), QColor(160, 0, 0)), 5) << "projects are dark red";
    EXPECT_GT(pixelsNear(image, cell(tree->topLevelItem(0), 0), QColor(0, 0, 160)), 5) << "the solution dark blue";

    // The folder's badge: a folder row paints differently with and without "Count Files".
    ProjectItem *folder = ProjectItem::fromItem(project->child(0));
    EXPECT_FALSE(folder->badge(0, 0).isNull());
    EXPECT_TRUE(project->badge(0, 0).isNull()) << "a project never shows a badge";
    const QRect folderCell = cell(folder, 0);
    const QImage withBadge = image.copy(folderCell);
    setSetting(settings->projectExplorerCountFiles, QStringLiteral("No"));
    EXPECT_TRUE(folder->badge(0, 0).isNull());
    // Needs a fresh grab, because image still holds the earlier painting. The same rectangle is
    // cut from both, so a difference comes from the pixels and not from the size.
    const QImage plain = tree->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(folderCell);
    EXPECT_NE(withBadge, plain);

    // Statistics off: the columns go, and with no source-control column the header too.
    setSetting(settings->projectExplorerStatisticsDisplay, QStringLiteral("No"));
    EXPECT_TRUE(tree->isColumnHidden(1));
    EXPECT_TRUE(tree->isColumnHidden(2));
    EXPECT_TRUE(tree->isHeaderHidden());
    EXPECT_TRUE(main->displayText(1).isNull());
}

TEST_F(ExplorerFixture, OpenNodesGoToTheSessionAndComeBack)
{
    const QString file = writeLargeSolution(10, 2);
    open(file);
    ProjectListView *tree = window->listView();
    tree->setOpen(node(QStringLiteral("Board")), true);
    tree->setOpen(node(QStringLiteral("Folder 005")), true);
    tree->setOpen(node(QStringLiteral("Folder 007")), true);
    // Opened and closed again, so that the session is seen to keep the present state and not what
    // was once open.
    node(QStringLiteral("Folder 007"))->setExpanded(false);

    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("session"));
    document.appendChild(root);
    QDomElement element = document.createElement(QStringLiteral("ProjectExplorerWindow"));
    root.appendChild(element);
    window->saveSession(document, element);
    const QString session = scratch.filePath(QStringLiteral("s.wzs"));
    dravo::test::writeFile(session, document.toByteArray());
    const auto r = dravo::test::runTool(QStringLiteral("xmllint"),
                                        {QStringLiteral("--xpath"), QStringLiteral("//ProjectSessionItem/@path"), session});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Each path joins the bare names from the solution down with semicolons, and a parent comes
    // before its children. xmllint puts each attribute it finds on a line of its own with a
    // leading space; trimmed() drops the blanks at both ends.
    EXPECT_EQ(QString::fromUtf8(r.out).trimmed(),
              QStringLiteral("path=\"Large\"\n path=\"Large;Board\"\n path=\"Large;Board;Folder 005\""));
    const auto login = dravo::test::runTool(QStringLiteral("xmllint"),
                                            {QStringLiteral("--xpath"), QStringLiteral("count(//SourceCodeControlLogin)"), session});
    EXPECT_EQ(login.out.trimmed(), QByteArray("0")) << "no login element without a connection";

    // A fresh window on the same solution opens the same nodes.
    window.reset();
    system->closeSolution();
    open(file);
    // Closed in the new window, so the open state checked after loadSession() has to come from the
    // session element, which still lives in document.
    EXPECT_FALSE(node(QStringLiteral("Board"))->isExpanded());
    window->loadSession(document, element);
    EXPECT_TRUE(node(QStringLiteral("Board"))->isExpanded());
    EXPECT_TRUE(node(QStringLiteral("Folder 005"))->isExpanded());
    EXPECT_FALSE(node(QStringLiteral("Folder 007"))->isExpanded());

    // A closed solution node records nothing, even with projects open below it.
    window->listView()->topLevelItem(0)->setExpanded(false);
    QDomElement closed = document.createElement(QStringLiteral("w"));
    window->saveSession(document, closed);
    EXPECT_TRUE(closed.firstChildElement().isNull());
}

// Counts what the menu's entries ran.
struct Spy : ProjectWindowCommands
{
    int excluded = 0;
    int opened = 0;
    void excludeFromBuild(ProjectWindow *, ProjectItem *, bool) override { ++excluded; }
    void open(ProjectWindow *, ProjectItem *) override { ++opened; }
};

struct TypesHost : ProjectExplorerHost
{
    FileTypes types;
    TypesHost()
    {
        types.add(QStringLiteral("c"), new FileType(QStringLiteral("C Source"), false,
                                                     FileType::Edit | FileType::Compile, FileType::Edit));
    }
    FileTypes *fileTypes() override { return &types; }
};

QStringList entryNames(const QMenu *menu)
{
    QStringList names;
    // Gives one text per action, so positions here match menu->actions(). A separator is tested
    // first and a submenu second; after that the object name wins over the text, so an action
    // named EditPaste gives that, and one without a name gives its text with the ampersand, such
    // as "&Open".
    for (QAction *a : menu->actions())
        names << (a->isSeparator() ? QStringLiteral("-") : a->menu() ? a->text() + QStringLiteral(" >")
                                                     : !a->objectName().isEmpty() ? a->objectName() : a->text());
    return names;
}

TEST_F(ExplorerFixture, ContextMenusCarryThePlanAndRunTheWindowsCommands)
{
    TypesHost host;
    setProjectExplorerHost(&host);
    open(dravo::test::sourcePath(QStringLiteral("examples/hello-cm3/hello-cm3.wzp")));
    Spy spy;
    window->setCommands(&spy);
    ProjectItem *solution = ProjectItem::fromItem(window->listView()->topLevelItem(0));
    auto menu = window->buildContextMenu(solution, 0);
    ASSERT_TRUE(menu);
    EXPECT_EQ(entryNames(menu.get()),
              (QStringList{"BuildBuildSelection", "BuildRebuildSelection", "BuildCleanSelection", "ExportBuildSelection",
                           "Batch >", "-", "ProjectAddNewProject", "ProjectAddLinkToSolution", "-", "Open &With >", "-",
                           "EditPaste", "EditRename", "-", "EditSolutionAsText", "SaveSolutionAs", "PackageSolution", "-",
                           "ViewProperties"}));

    ProjectItem *main = node(QStringLiteral("main.c"));
    menu = window->buildContextMenu(main, 0);
    ASSERT_TRUE(menu);
    const QStringList names = entryNames(menu.get());
    ASSERT_GE(names.size(), 4);
    EXPECT_EQ(names.mid(0, 4), (QStringList{"&Open", "&Quick View", "Open Wit&h >", "Select in File &Explorer"}));
    EXPECT_TRUE(names.contains(QStringLiteral("Fla&g >")));
    EXPECT_EQ(spy.excluded, 0) << "building the menu never toggles the exclusion";
    // Position 0 was just checked to be "&Open"; triggering it must reach the commands set on the
    // window.
    menu->actions().at(0)->trigger();
    EXPECT_EQ(spy.opened, 1);

    // The source-control column shows nothing without a connection, and neither do rows of
    // configurations or empty space.
    EXPECT_FALSE(window->buildContextMenu(main, 3));
    EXPECT_FALSE(window->buildContextMenu(nullptr, 0));
    // host is a local, so the registration must end before it goes out of scope.
    setProjectExplorerHost(nullptr);
}

TEST_F(ExplorerFixture, ActiveProjectAndNavigation)
{
    struct Host : ProjectExplorerHost {
        QStringList messages;
        void showMessage(const QString &text) override { messages << text; }
    } host;
    setProjectExplorerHost(&host);
    open(dravo::test::sourcePath(QStringLiteral("examples/hello-cm3/hello-cm3.wzp")));
    ProjectElement *seen = nullptr;
    QObject::connect(window.get(), &ProjectWindow::activeProjectChanged, window.get(),
                     [&](ProjectElement *e) { seen = e; });
    // An unknown name does not leave the window without an active project: "hello" is taken, shown
    // in bold and announced by the signal.
    window->setActiveProject(QStringLiteral("no such project"));
    ProjectItem *project = node(QStringLiteral("hello"));
    EXPECT_EQ(window->getActiveProjectItem(), project);
    EXPECT_TRUE(project->bold());
    EXPECT_EQ(seen, project->element());
    EXPECT_EQ(window->activeProject(), system->getGlobalProjectName(project->element()));
    EXPECT_EQ(window->countFiles(ProjectItem::fromItem(window->listView()->topLevelItem(0))), 3);

    window->nextProperty();
    window->previousProperty();
    EXPECT_EQ(host.messages, (QStringList{"No more properties", "No previous properties"}));
    EXPECT_EQ(window->dockSite(QStringLiteral("Standard")), QStringLiteral("^DockRightTop"));
    EXPECT_EQ(window->dockSite(QStringLiteral("Debug")), QStringLiteral("DockRightTop"));

    // Closes the project rows but keeps the solution open, so that the projects stay visible.
    window->collapseToProjects();
    EXPECT_TRUE(window->listView()->topLevelItem(0)->isExpanded());
    EXPECT_FALSE(project->isExpanded());
    window->listView()->setCurrentItem(project);
    EXPECT_TRUE(window->canRename());
    EXPECT_TRUE(window->newFolderAvailable());
    EXPECT_FALSE(window->canPaste());
    setProjectExplorerHost(nullptr);
}

} // namespace
