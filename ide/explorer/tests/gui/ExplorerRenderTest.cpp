// The project window rendered to PNG files in the build tree to be looked at:
// explorer-<state>.png, or explorer-<state>@2x.png at QT_SCALE_FACTOR=2 (the CTest test
// ide_explorer.render_at_scale_2 runs it so).
#include "ExplorerFixture.h"

#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <QApplication>
#include <QImage>
#include <QSet>

namespace {

// Popups are grabbed without being shown (the offscreen platform cannot raise them).
void render(QWidget &widget, const char *name, bool show = true)
{
    if (show)
        widget.show();
    else
        widget.resize(widget.sizeHint());
    QApplication::processEvents();
    const QPixmap pixmap = widget.grab();
    const QString suffix = pixmap.devicePixelRatio() > 1.5 ? QStringLiteral("@2x") : QString();
    const QImage image = pixmap.toImage();
    image.save(QStringLiteral(DRAVO_BINARY_DIR "/explorer-%1%2.png").arg(QLatin1String(name), suffix));
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 8) << name;
}

// With the shipped GUI definition and command table, so that the menus show their texts.
class ExplorerRender : public ExplorerFixture
{
protected:
    ExplorerRender() { withCommandTable = true; }
};

TEST_F(ExplorerRender, EveryStateRenders)
{
    ProjectWindow empty(QStringLiteral("&Project Explorer"), QPixmap(), QStringLiteral("EmptyExplorer"), nullptr,
                        QStringLiteral("$ide_project_explorer"));
    empty.resize(300, 200);
    render(empty, "empty");

    setSetting(settings->projectExplorerStatisticsDisplay, QStringLiteral("Yes"));
    setSetting(settings->projectExplorerCountFiles, QStringLiteral("Yes"));
    open(writeLargeSolution(4, 3));
    render(*window, "collapsed");

    ProjectListView *tree = window->listView();
    ProjectItem *project = node(QStringLiteral("Board"));
    tree->setOpen(project, true);
    tree->setOpen(project->child(1), true);
    window->setActiveProject(project);
    ProjectItem *main = node(QStringLiteral("main.c"));
    main->setSizes(12000, 800, 0);
    main->archiveStatistics();
    main->setSizes(12480, 640, 0);
    ProjectItem *unit = ProjectItem::fromItem(project->child(1)->child(0));
    unit->setSizes(2048, 16, 0);
    tree->setCurrentItem(project->child(1));
    tree->setFocus();
    render(*window, "expanded");

    setSetting(settings->projectExplorerStatisticsDisplay, QStringLiteral("No"));
    render(*window, "no-statistics");

    auto menu = window->buildContextMenu(main, 0);
    ASSERT_TRUE(menu);
    render(*menu, "file-menu", false);
    menu = window->buildContextMenu(project, 0);
    render(*menu, "project-menu", false);
}

} // namespace
