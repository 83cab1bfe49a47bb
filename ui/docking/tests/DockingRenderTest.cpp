// Renders the docking widgets into PNG files under <build>/ui/docking/renders for a look at
// them: the main window's groups in two perspectives, one group with tabs, a context strip and
// document buttons, an empty group, the editors menu's panel; and probes a dock window's
// erased background.
#include "ui/docking/WindowGroup.h"

#include "ui/docking/OmbrelSplitter.h"
#include "ui/docking/tests/DockingFixture.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QWidgetAction>

namespace {

using dravo::test::DockingFixture;

QString renderDir()
{
    const QString dir = QStringLiteral(DRAVO_BINARY_DIR "/ui/docking/renders");
    QDir().mkpath(dir);
    return dir;
}

QImage grab(QWidget *widget)
{
    // Shown panes and splitters lay out over several rounds of posted layout requests.
    for (int round = 0; round < 10; ++round)
        QApplication::processEvents();
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    widget->render(&image);
    return image;
}

void save(QWidget *widget, const QString &name)
{
    EXPECT_TRUE(grab(widget).save(renderDir() + "/" + name + ".png")) << name.toStdString();
}

class DockingRenderTest : public DockingFixture
{
protected:
    void SetUp() override
    {
        DockingFixture::SetUp();
        buildMainWindow();
    }
};

TEST_F(DockingRenderTest, MainWindowInStandardAndDebug)
{
    switchPerspective("Standard");
    save(main, "docking-standard");
    switchPerspective("Debug");
    save(main, "docking-debug");
}

TEST_F(DockingRenderTest, GroupsInTheirStates)
{
    // Groups of their own, outside the main window's splitters, at a size of their own.
    WindowGroup tabs(nullptr, "Render Tabs", "Tabs");
    WindowGroup *g = &tabs;
    for (const char *c : {"Output", "Errors", "Script"})
        g->dockWidget(window(c), 1);
    window("Output")->toolbar()->addWidget(new QLabel("Tool bar strip"));
    g->resize(420, 220);
    save(g, "group-tabs");

    WindowGroup editors(nullptr, "Render Editors", "Editors");
    WindowGroup *edit = &editors;
    QWidget *a = makeEditor("/src/main.c");
    QWidget *b = makeEditor("/src/util.h");
    b->setProperty("modified", true);
    b->setProperty("strip", "StandardStrip");
    edit->dockWidget(a, 2);
    edit->dockWidget(b, 2);
    edit->resize(420, 220);
    save(edit, "group-editor-single");
    edit->multipleDocumentButtons();
    save(edit, "group-editor-buttons");

    WindowGroup empty(nullptr, "Floating", "Floating");
    empty.resize(300, 200);
    empty.show();
    EXPECT_EQ(empty.titleButton()->text(), "Empty Dock");
    EXPECT_TRUE(empty.titleButton()->isVisibleTo(&empty)); // also when made in multiple-button mode
    save(&empty, "group-empty");

    edit->allFilesMenuAboutToShow();
    auto *panel = static_cast<QWidgetAction *>(edit->editorsMenu()->actions().first())->defaultWidget();
    panel->adjustSize();
    save(panel, "group-editors-menu");
}

TEST_F(DockingRenderTest, ADockWindowErasesToItsBackground)
{
    dravo::test::LayoutDockWindow standalone("OutputWindow", "&Output", nullptr);
    OmbrelDockWindow *w = &standalone;
    w->resize(200, 120);
    w->show();
    const QImage image = grab(w);
    // Below the line edit the window draws nothing but its palette's background.
    const QColor expected = w->palette().color(w->backgroundRole());
    EXPECT_EQ(QColor(image.pixel(100, 110)), expected);
    EXPECT_EQ(QColor(image.pixel(3, 100)), expected);
}

} // namespace
