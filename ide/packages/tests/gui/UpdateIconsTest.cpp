// The status bar's update icons: hidden until an update is known, shown by a matching release
// in the index (the page a press opens) or by an installed package with a newer version in the
// list, and a press on the package icon asks for the package updates.
#include "ide/packages/PackageSystem.h"
#include "ide/packages/gui/UpdateIcons.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

void press(QWidget *icon)
{
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(icon, &event);
}

TEST(UpdateIcons, TheReleaseIconShowsAMatchingReleaseAndOpensItsPage)
{
    QWidget statusBar;
    QStringList opened;
    ReleaseUpdateIcon icon(&statusBar, [&](const QString &url) { opened << url; });
    statusBar.show();
    EXPECT_FALSE(icon.isVisible());
    EXPECT_TRUE(icon.toolTip().contains(QStringLiteral(" Update Available</b>")));
    // A press before anything is known opens nothing.
    press(&icon);
    EXPECT_TRUE(opened.isEmpty());

    QSignalSpy announced(&icon, &ReleaseUpdateIcon::newReleaseReady);
    icon.check().evaluate(QStringLiteral(DRAVO_SOURCE_DIR "/ide/packages/tests/data/releases.xml"));
    EXPECT_TRUE(icon.isVisible());
    EXPECT_EQ(announced.count(), 2);
    EXPECT_EQ(icon.updateUrl(), QStringLiteral("https://example.com/second"));
    press(&icon);
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://example.com/second")});

    // Without the package system there is nothing to fetch with: the icon hides and stays so.
    ASSERT_EQ(packageSystem, nullptr);
    icon.refresh();
    EXPECT_FALSE(icon.isVisible());
}

TEST(UpdateIcons, ThePackageIconFollowsThePackageListAndAsksForTheUpdates)
{
    QWidget statusBar;
    int asked = 0;
    PackageUpdateIcon icon(&statusBar, [&] { ++asked; });
    statusBar.show();
    EXPECT_TRUE(icon.toolTip().contains(QStringLiteral("Package Updates Available")));
    icon.refresh();
    EXPECT_FALSE(icon.isVisible());
    icon.setUpdateAvailable(true);
    EXPECT_TRUE(icon.isVisible());
    // A press asks for the updates, then looks at the list again (no package system: none).
    press(&icon);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(icon.isVisible());
}

} // namespace
