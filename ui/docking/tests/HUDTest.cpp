// Heads-up displays offscreen: their names, the list of identifiers, visibility per perspective,
// geometry over a restart, and discarding the ones that host nothing.
#include "ui/docking/docking/HUD.h"

#include "properties/PropertyValue.h"
#include "ui/docking/docking/OmbrelSplitter.h"
#include "ui/docking/docking/WindowGroup.h"
#include "tests/common/TestUtil.h"
#include "ui/docking/tests/DockingFixture.h"
#include "ui/docking/tests/RenderSupport.h"

#include <QCoreApplication>
#include <QDir>

namespace {

using dravo::test::DockingFixture;

// Settings entries, groups and system windows are made one by one here rather than through
// buildMainWindow, because the displays look up their visibility in the settings and take their
// windows from these groups.
class HUDTest : public DockingFixture
{
protected:
    void SetUp() override
    {
        DockingFixture::SetUp();
        settings->createEntries();
        buildGroups();
        buildSystemWindows();
        // Set straight on the fake services: no display exists yet that would have to follow a
        // perspective switch.
        services.perspective = QStringLiteral("Standard");
    }
    void TearDown() override
    {
        // Displays a test leaves behind go first, while the fixture's settings and services still
        // stand.
        qDeleteAll(HUD::groupList());
        DockingFixture::TearDown();
    }
    // Objects given to deleteLater wait for control to return to an event loop, and a test body
    // has none running, so their deletion is delivered by hand. The null receiver means every
    // object with such an event pending.
    static void runDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    QStringList storedList() const { return environment->hudList->toStringList(false); }

    // Displays are top-level tool windows, which the offscreen platform cannot raise.
    dravo::test::WarningCapture warnings;
};

TEST_F(HUDTest, NamesAndTheListOfIdentifiers)
{
    const QUuid id = QUuid::createUuid();
    auto *hud = new HUD(main, id);
    const QString name = "HUD " + id.toString();
    EXPECT_EQ(hud->objectName(), name);
    EXPECT_STREQ(hud->metaObject()->className(), "HUD");
    EXPECT_EQ(hud->splitter()->objectName(), name + " Splitter");
    EXPECT_EQ(hud->leftGroup()->objectName(), name + " Left");
    EXPECT_EQ(hud->windowGroup()->objectName(), name + " Middle");
    EXPECT_EQ(hud->rightGroup()->objectName(), name + " Right");
    // Groups are found by object name across the program, so the identifier within the name keeps
    // the groups of two displays apart.
    EXPECT_EQ(WindowGroup::group(name + " Middle"), hud->windowGroup());
    EXPECT_EQ(storedList(), QStringList{id.toString()});
    HUD *second = createHUD();
    // A new display is appended, so the list keeps the order of creation.
    EXPECT_EQ(storedList(), (QStringList{id.toString(), second->uuid().toString()}));
    EXPECT_FALSE(second->isVisible());
    EXPECT_FALSE(second->visibilitySetting("Standard")->toBool());
}

TEST_F(HUDTest, VisibilityIsKeptPerPerspective)
{
    HUD *hud = createHUD();
    hud->windowGroup()->dockWidget(window("Output"), 2);
    hud->show();
    EXPECT_TRUE(hud->isVisible());
    EXPECT_TRUE(hud->visibilitySetting("Standard")->toBool());
    // The value has reached the settings as text, not just the property in memory.
    EXPECT_EQ(settings->readSetting(hud->visibilitySetting("Standard")), QStringLiteral("Yes"));
    switchPerspective(QStringLiteral("Debug"));
    EXPECT_FALSE(hud->isVisible()) << "not shown in Debug yet";
    EXPECT_FALSE(hud->visibilitySetting("Debug")->toBool());
    EXPECT_TRUE(hud->visibilitySetting("Standard")->toBool()) << "a perspective switch writes nothing";
    // Switching back shows the display again from Standard's own value, which hiding it for Debug
    // has left at true.
    switchPerspective(QStringLiteral("Standard"));
    EXPECT_TRUE(hud->isVisible());
}

TEST_F(HUDTest, GeometryAndDisplaysComeBackAtTheNextStart)
{
    HUD *hud = createHUD();
    const QUuid id = hud->uuid();
    hud->windowGroup()->dockWidget(window("Output"), 2);
    hud->show();
    hud->setGeometry(120, 140, 500, 260);
    // The program ends: the display goes, its identifier and settings stay.
    delete hud;
    // Plain deletion takes the display out of groupList but leaves its identifier stored.
    // Discarding through garbageCollect removes both, as the next test shows.
    EXPECT_TRUE(HUD::groupList().isEmpty());
    EXPECT_EQ(storedList(), QStringList{id.toString()});
    HUD::createStoredDisplays(main);
    ASSERT_EQ(HUD::groupList().size(), 1);
    EXPECT_EQ(HUD::groupList().first()->uuid(), id);
    // This is a new object that nobody has resized, so the rectangle can only come from what the
    // deleted display stored.
    EXPECT_EQ(HUD::groupList().first()->geometry(), QRect(120, 140, 500, 260));
}

TEST_F(HUDTest, DisplaysThatHostNothingAreDiscarded)
{
    HUD *empty = createHUD();
    HUD *holding = createHUD();
    holding->windowGroup()->dockWidget(window("Output"), 2);
    holding->show();
    const QString emptyKey = "Environment/" + empty->name() + "/Perspectives/Standard";
    // Turns null when the display is destroyed, which lets the test ask about it after the raw
    // pointer has become invalid.
    QPointer<HUD> gone = empty;
    HUD::garbageCollect();
    // garbageCollect only marks the display and schedules its deletion, so `empty` may still be
    // used up to runDeferredDeletes.
    EXPECT_TRUE(empty->closing());
    empty->show();
    EXPECT_FALSE(empty->isVisible()) << "a display being discarded ignores show";
    runDeferredDeletes();
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(storedList(), QStringList{holding->uuid().toString()});
    EXPECT_EQ(HUD::groupList(), QList<HUD *>{holding});
    // Docking its only window elsewhere leaves the holding display empty: it goes next time.
    group("DockBottom")->dockWidget(window("Output"), 2);
    // The display was shown and never closed; hosting no window is enough for it to be discarded.
    HUD::garbageCollect();
    runDeferredDeletes();
    EXPECT_TRUE(HUD::groupList().isEmpty());
    EXPECT_TRUE(storedList().isEmpty());
}

TEST_F(HUDTest, RendersWithAWindow)
{
    HUD *hud = createHUD();
    hud->windowGroup()->dockWidget(window("Output"), 2);
    hud->resize(520, 200);
    hud->show();
    ASSERT_TRUE(dravo::test::saveRender(hud, "hud"));
}

} // namespace
