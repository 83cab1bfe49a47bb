/*
 * Registers plain QActions under names and checks lookup, enabling, replacement and removal; a
 * destroyed action must drop out by itself, and enabling a name that is gone or unknown is
 * harmless.
 */
#include "ui/docking/Actions.h"

#include <QAction>

#include <gtest/gtest.h>

#include <memory>

TEST(Actions, NamedActionsAreFoundUntilTheyGo)
{
    auto run = std::make_unique<QAction>();
    QAction stop;
    Actions::add("ScriptRun", run.get());
    Actions::add("JavaScriptStopScript", &stop);
    EXPECT_EQ(Actions::find("ScriptRun"), run.get());
    EXPECT_EQ(Actions::find("scriptrun"), nullptr); // names are exact
    EXPECT_EQ(Actions::find("Missing"), nullptr);

    Actions::setEnabled("JavaScriptStopScript", false);
    EXPECT_FALSE(stop.isEnabled());
    Actions::setEnabled("Missing", false); // nothing to do

    // A destroyed action is forgotten rather than left dangling.
    run.reset();
    EXPECT_EQ(Actions::find("ScriptRun"), nullptr);
    Actions::setEnabled("ScriptRun", true);

    // Adding under a taken name replaces the entry: other is found from here on, although stop
    // still lives.
    QAction other;
    Actions::add("JavaScriptStopScript", &other);
    EXPECT_EQ(Actions::find("JavaScriptStopScript"), &other);
    Actions::remove("JavaScriptStopScript");
    EXPECT_EQ(Actions::find("JavaScriptStopScript"), nullptr);
}
