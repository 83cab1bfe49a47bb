// Actions bound to environment settings, and the drop-down and multi actions, including
// buttons and sub-actions that die before the action.
#include "ui/toolkit/actions/DropdownAction.h"
#include "ui/toolkit/actions/MultiAction.h"
#include "ui/toolkit/actions/PropertyAction.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include "WidgetSupport.h"

#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"

#include <gtest/gtest.h>

#include <QActionGroup>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>

#include <memory>

using dravo::test::SettingsScope;

namespace {

// Settings over fresh stores, with a Boolean and an enumeration setting of the product store.
class PropertyActionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        flagClass = std::make_unique<PropertyClass>(QStringLiteral("Test/Match Case"), QString(), QString(),
                                                    QStringLiteral("Match Case"),
                                                    QStringLiteral("Match the case of letters"), false);
        flag = std::make_unique<EnvironmentPropertyValue>(flagClass.get(), EnvironmentPropertyValue::ProductScope);
        otherClass = std::make_unique<PropertyClass>(QStringLiteral("Test/Other"), QString(), QString(),
                                                     QStringLiteral("Other"), QString(), false);
        other = std::make_unique<EnvironmentPropertyValue>(otherClass.get(), EnvironmentPropertyValue::ProductScope);
        rateClass = std::make_unique<PropertyClass>(QStringLiteral("Test/Baud"), PropertyClass::String, QString(),
                                                    QString(), QStringLiteral("Baud Rate"),
                                                    QStringLiteral("The line speed"), QStringLiteral("9600"));
        rate = std::make_unique<EnvironmentPropertyValue>(rateClass.get(), EnvironmentPropertyValue::ProductScope);
    }
    void TearDown() override
    {
        rate.reset();
        other.reset();
        flag.reset();
    }

    SettingsScope settings;
    std::unique_ptr<PropertyClass> flagClass, otherClass, rateClass;
    std::unique_ptr<EnvironmentPropertyValue> flag, other, rate;
};

TEST_F(PropertyActionTest, CheckActionFollowsAndWritesItsSetting)
{
    flag->setValue(QStringLiteral("true"));
    QObject owner;
    PropertyAction first(flag.get(), &owner, "MatchCase");
    // Comes up on and writes the canonical text back.
    EXPECT_TRUE(first.isToggleAction());
    EXPECT_TRUE(first.isOn());
    EXPECT_EQ(flag->toString(), QStringLiteral("Yes"));
    EXPECT_EQ(first.actionText(), QStringLiteral("Match Case"));
    EXPECT_EQ(first.statusTip(), QStringLiteral("Match the case of letters"));

    PropertyAction second(flag.get(), QIcon(), QStringLiteral("&Match Case"), QKeySequence(), &owner);
    QSignalSpy changes(settings.get(), &EnvironmentSettings::settingChanged);
    // The user switches one off (Qt's trigger): both follow in one chain, which ends.
    first.trigger();
    EXPECT_FALSE(first.isOn());
    EXPECT_FALSE(second.isOn());
    EXPECT_EQ(flag->toString(), QStringLiteral("No"));
    EXPECT_EQ(changes.count(), 1);
    // A change of an unrelated setting re-reads, and changes nothing.
    other->setValue(QStringLiteral("Yes"));
    EXPECT_FALSE(first.isOn());
    EXPECT_EQ(flag->toString(), QStringLiteral("No"));
    // A change made elsewhere reaches both.
    flag->setValue(true);
    EXPECT_TRUE(first.isOn());
    EXPECT_TRUE(second.isOn());
}

TEST_F(PropertyActionTest, ValueActionsFormARadioGroup)
{
    QObject owner;
    auto *group = new QActionGroup(&owner);
    group->setExclusive(true);
    QList<PropertyValueAction *> actions;
    for (const char *choice : {"9600", "19200", "115200", "Auto"}) {
        auto *action = new PropertyValueAction(rate.get(), QString::fromUtf8(choice), QStringLiteral("unused"),
                                               QString::fromUtf8(choice), QKeySequence(), group);
        action->setToggleAction(true);
        group->addAction(action);
        actions.append(action);
    }
    // Starts off although its choice is the current one; the text argument has no effect.
    EXPECT_FALSE(actions[0]->isOn());
    EXPECT_EQ(actions[0]->actionText(), QStringLiteral("Baud Rate"));
    EXPECT_EQ(actions[0]->statusTip(), QStringLiteral("The line speed"));
    other->setValue(QStringLiteral("Yes"));
    EXPECT_TRUE(actions[0]->isOn());

    // Choosing another writes it; the group switches the first off, which writes nothing.
    actions[2]->trigger();
    EXPECT_EQ(rate->toString(), QStringLiteral("115200"));
    EXPECT_FALSE(actions[0]->isOn());
    EXPECT_TRUE(actions[2]->isOn());
    // Switched on again while the value holds it: written, nothing stored or signalled.
    QSignalSpy changes(settings.get(), &EnvironmentSettings::settingChanged);
    actions[2]->setOn(true);
    EXPECT_EQ(changes.count(), 0);
    // A dialog writes a value: its action comes on.
    rate->setValue(QStringLiteral("19200"));
    EXPECT_TRUE(actions[1]->isOn());
    EXPECT_FALSE(actions[2]->isOn());
    // A text that differs only in case matches nothing; the present state stays.
    rate->setValue(QStringLiteral("9600 "));
    rate->setValue(QStringLiteral("AUTO"));
    EXPECT_FALSE(actions[3]->isOn());
    EXPECT_TRUE(actions[1]->isOn());
}

TEST(DropdownAction, MenusReachLiveButtonsOnly)
{
    QWidget window;
    QMenu menu, other;
    DropdownAction action(QStringLiteral("Run"), QIcon(), QStringLiteral("&Run"), QKeySequence(), &window, &menu);
    auto *first = new WidgetStrip(&window);
    auto *second = new WidgetStrip(&window);
    ASSERT_TRUE(action.addTo(first));
    ASSERT_TRUE(action.addTo(second));
    QMenu popup;
    ASSERT_TRUE(action.addTo(&popup));
    ASSERT_EQ(popup.actions().size(), 1);
    EXPECT_EQ(popup.actions()[0]->text(), QStringLiteral("&Run"));
    EXPECT_EQ(popup.actions()[0]->menu(), &menu);

    ASSERT_EQ(action.toolButtons().size(), 2);
    EXPECT_EQ(action.toolButtons()[0]->menu(), &menu);
    EXPECT_EQ(action.toolButtons()[0]->popupMode(), QToolButton::MenuButtonPopup);
    action.setMenu(&other);
    for (QToolButton *button : action.toolButtons())
        EXPECT_EQ(button->menu(), &other);
    // The submenu entry keeps the old menu.
    EXPECT_EQ(popup.actions()[0]->menu(), &menu);

    QSignalSpy enableChanged(&action, &OmbrelAction::enableChanged);
    action.setEnabled(false);
    for (QToolButton *button : action.toolButtons())
        EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(enableChanged.count(), 0);

    // A closed strip takes its button along; the walks skip it (AddressSanitizer would see a
    // touch of the dead button).
    delete first;
    EXPECT_EQ(action.toolButtons().size(), 1);
    action.setEnabled(true);
    action.setMenu(&menu);
    EXPECT_TRUE(action.toolButtons()[0]->isEnabled());
    // Not a tool button: ignored.
    QWidget plain;
    action.addedTo(&plain, &window);
    EXPECT_EQ(action.toolButtons().size(), 1);
}

TEST(MultiAction, SelectsTheFirstEnabledThenTheDefault)
{
    QObject owner;
    auto make = [&](const char *name, const char *key) {
        auto *a = new OmbrelAction(QString::fromUtf8(name), QString::fromUtf8(name), QKeySequence(key), &owner);
        a->setToolTip(QStringLiteral("tip ") + QString::fromUtf8(name));
        a->setStatusTip(QStringLiteral("status ") + QString::fromUtf8(name));
        return a;
    };
    OmbrelAction *first = make("First", "F1"), *second = make("Second", "F2"), *third = make("Third", "F3");
    MultiAction multi(&owner);
    EXPECT_EQ(multi.selectedAction(), nullptr);
    multi.addAction(first);
    multi.addAction(second);
    multi.addAction(third);
    multi.setDefaultAction(third);
    struct Step {
        OmbrelAction *disable;
        OmbrelAction *selected;
        bool multiEnabled;
    };
    const Step steps[] = {{nullptr, first, true}, {first, second, true}, {second, third, true}, {third, third, false}};
    for (const Step &step : steps) {
        if (step.disable)
            step.disable->setEnabled(false);
        EXPECT_EQ(multi.selectedAction(), step.selected);
        EXPECT_EQ(multi.isEnabled(), step.multiEnabled);
        EXPECT_EQ(multi.toolTip(), step.selected->toolTip());
        EXPECT_EQ(multi.statusTip(), step.selected->statusTip());
        EXPECT_EQ(multi.accel(), step.selected->accel());
    }
    // Activating while the selection is disabled does nothing; enabling goes back to the
    // earliest enabled one, which then runs.
    QSignalSpy secondRuns(second, &OmbrelAction::activated);
    multi.activateSelected();
    second->setEnabled(true);
    EXPECT_EQ(multi.selectedAction(), second);
    multi.trigger();
    EXPECT_EQ(secondRuns.count(), 1);

    // A sub-action that dies leaves the list and the selection.
    delete second;
    EXPECT_EQ(multi.actions().size(), 2);
    EXPECT_EQ(multi.selectedAction(), third);
    multi.trigger();
    // A default outside the list wins when nothing listed is enabled; with no default the
    // first is chosen.
    OmbrelAction outside(QStringLiteral("Out"), QStringLiteral("Out"), QKeySequence(), &owner);
    multi.setDefaultAction(&outside);
    EXPECT_EQ(multi.selectedAction(), &outside);
    MultiAction noDefault(&owner, nullptr, first);
    noDefault.addAction(third);
    EXPECT_EQ(noDefault.selectedAction(), first);
}

} // namespace
