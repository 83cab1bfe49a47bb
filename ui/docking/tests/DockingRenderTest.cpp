// Renders the docking widgets into PNG files under <build>/ui/docking/renders for a look at
// them, in each of the IDE's looks (Qt's own Windows look under the base style, Office 2007,
// Mac): the main window's groups in two perspectives, one group with tabs, a context strip and
// document buttons, an empty group, the editors menu's panel; probes that a group's active tab
// stands out from the others, and a dock window's erased background.
#include "ui/docking/docking/WindowGroup.h"

#include "ui/docking/docking/OmbrelSplitter.h"
#include "ui/docking/tests/DockingFixture.h"
#include "ui/toolkit/styles/OmbrelMacStyle.h"
#include "ui/toolkit/styles/OmbrelOffice2007Style.h"
#include "ui/toolkit/styles/OmbrelStyle.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QStyle>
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

// The looks, by the suffix of their pictures.
QStyle *makeStyle(const std::string &look)
{
    if (look == "office2007")
        return new OmbrelOffice2007Style;
    if (look == "mac")
        return new OmbrelMacStyle;
    return new OmbrelStyle;
}

class DockingRenderTest : public DockingFixture, public ::testing::WithParamInterface<std::string>
{
protected:
    void SetUp() override
    {
        m_previousStyle = QApplication::style()->name();
        QApplication::setStyle(makeStyle(GetParam()));
        DockingFixture::SetUp();
        buildMainWindow();
    }
    void TearDown() override
    {
        DockingFixture::TearDown();
        QApplication::setStyle(m_previousStyle);
    }
    void save(QWidget *widget, const QString &name)
    {
        const QString file = renderDir() + "/" + name + "-" + QString::fromStdString(GetParam()) + ".png";
        EXPECT_TRUE(grab(widget).save(file)) << file.toStdString();
    }

private:
    QString m_previousStyle;
};

TEST_P(DockingRenderTest, MainWindowInStandardAndDebug)
{
    switchPerspective("Standard");
    save(main, "docking-standard");
    switchPerspective("Debug");
    save(main, "docking-debug");
}

TEST_P(DockingRenderTest, GroupsInTheirStates)
{
    // Groups of their own, outside the main window's splitters, at a size of their own.
    WindowGroup tabs(nullptr, "Render Tabs", "Tabs");
    WindowGroup *g = &tabs;
    for (const char *c : {"Output", "Errors", "Script"})
        g->dockWidget(window(c), 1);
    window("Output")->toolbar()->addWidget(new QLabel("Tool bar strip"));
    g->resize(420, 220);
    save(g, "group-tabs");

    // The active tab stands out: around its face (away from the letter or icon in the middle)
    // its pixels differ from those of an inactive tab.
    QList<QToolButton *> tabButtons;
    for (auto *button : g->findChildren<WindowGroupButton *>())
        if (button->isVisible() && button->width() > 0)
            tabButtons.append(button);
    ASSERT_EQ(tabButtons.size(), 3);
    QToolButton *active = nullptr;
    QToolButton *inactive = nullptr;
    for (QToolButton *button : tabButtons)
        (button->isChecked() ? active : inactive) = button;
    ASSERT_TRUE(active && inactive);
    const QImage on = active->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage off = inactive->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(on.size(), off.size());
    int band = 0;
    int differ = 0;
    for (int y = 0; y < on.height(); ++y)
        for (int x = 0; x < on.width(); ++x) {
            const int edge = std::min({x, y, on.width() - 1 - x, on.height() - 1 - y});
            if (edge > 3 * on.devicePixelRatio())
                continue;
            ++band;
            differ += on.pixel(x, y) != off.pixel(x, y);
        }
    EXPECT_GT(differ, band / 4) << differ << " of " << band << " edge pixels differ";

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

TEST_P(DockingRenderTest, ADockWindowErasesToItsBackground)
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

INSTANTIATE_TEST_SUITE_P(Looks, DockingRenderTest, ::testing::Values("qt", "office2007", "mac"),
                         [](const auto &info) { return info.param; });

} // namespace
