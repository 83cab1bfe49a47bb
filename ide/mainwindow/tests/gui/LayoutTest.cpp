// The layout kept between runs: closing the window writes the splitter sizes of the active
// perspective, the normal geometry and the window state; a new window reads them back.
#include "ide/mainwindow/tests/gui/MainWindowFixture.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValue.h"
#include "tests/common/TestUtil.h"
#include "ui/docking/docking/OmbrelSplitter.h"

#include <QApplication>

namespace {

class Layout : public dravo::test::MainWindowFixture
{
protected:
    // Splitters are matched by object name because the objects themselves do not survive a new
    // window. The result is null when no splitter has the name.
    OmbrelSplitter *splitter(const char *name) const
    {
        for (OmbrelSplitter *s : window->findChildren<OmbrelSplitter *>())
            if (s->objectName() == QLatin1String(name))
                return s;
        return nullptr;
    }
};

TEST_F(Layout, SplittersGeometryAndStateComeBack)
{
    makeWindow();
    dravo::test::WarningCapture offscreen;
    // The sizes are stored under the perspective's name, so the perspective is chosen before the
    // window is restored, here and in the second window.
    window->setPerspective(QStringLiteral("Standard"));
    window->restoreWindow();
    window->setGeometry(120, 80, 900, 700);
    QApplication::processEvents();
    const QList<OmbrelSplitter *> splitters = window->findChildren<OmbrelSplitter *>();
    ASSERT_FALSE(splitters.isEmpty());
    OmbrelSplitter *s = splitters.first();
    const QString name = s->objectName();
    QList<int> sizes = s->sizes();
    ASSERT_GE(sizes.size(), 2);
    // Move the divider: give the first pane 40 pixels of the second.
    const int total = sizes[0] + sizes[1];
    // The first pane gets a third of the two panes' space and the second the rest: 900 pixels
    // become 300 and 600. The sum is kept, so further panes need not move.
    sizes[0] = total / 3;
    sizes[1] = total - sizes[0];
    s->setSizes(sizes);
    // A splitter may adjust a request to its panes' minimum sizes, so the sizes it reports are the
    // ones to compare later.
    const QList<int> chosen = s->sizes();

    EXPECT_TRUE(window->close());
    PropertyValue *stored = s->property(QStringLiteral("Standard"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(OmbrelSplitter::parseSizes(stored->toString()), chosen);
    const QRect geometry = environment->mainWindowGeometry->toRect();
    EXPECT_TRUE(geometry.isValid());
    EXPECT_FALSE(environment->mainWindowState->toString().isEmpty());
    EXPECT_FALSE(environment->mainWindowToolbarState->toString().isEmpty());

    // From here on the splitter pointer belongs to the earlier window and must not be used; the
    // copied name finds its successor.
    remakeWindow();
    window->setPerspective(QStringLiteral("Standard"));
    window->restoreWindow();
    QApplication::processEvents();
    // The stored rectangle is the normal geometry, which a window in another state, such as
    // maximized, does not occupy.
    if (environment->mainWindowState->toString() == QLatin1String("Normal"))
        EXPECT_EQ(window->geometry(), geometry);
    OmbrelSplitter *again = splitter(name.toLatin1().constData());
    ASSERT_TRUE(again);
    // The stored value is checked before the live sizes, which tells a lost setting from one that
    // was not applied.
    EXPECT_EQ(OmbrelSplitter::parseSizes(again->property(QStringLiteral("Standard"))->toString()), chosen);
    EXPECT_EQ(again->sizes(), chosen);
    offscreen.take();
}

} // namespace
