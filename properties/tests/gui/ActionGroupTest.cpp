// A choice value shown as an exclusive group of checkable actions.
#include "properties/gui/PropertyValueGui.h"

#include <gtest/gtest.h>

#include <QActionGroup>

namespace {

QStringList checkedTexts(QActionGroup *group)
{
    QStringList on;
    for (QAction *a : group->actions()) {
        if (a->isChecked())
            on.append(a->text());
    }
    return on;
}

} // namespace

TEST(PropertyValueActions, ExclusiveGroupStoresTheCheckedChoice)
{
    PropertyClass mode(QStringLiteral("Mode"), PropertyClass::Enumeration,
                       QStringList{"Off", "On", "Auto"}, QString(), QString(), QString(),
                       QString(), QStringLiteral("Auto"));
    SimplePropertyValue value(&mode, QStringLiteral("On"));
    QActionGroup *group = propertyActionGroup(value);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(propertyActionGroup(value), group); // made once
    EXPECT_TRUE(group->isExclusive());
    ASSERT_EQ(group->actions().size(), 3);
    for (QAction *a : group->actions())
        EXPECT_TRUE(a->isCheckable());
    EXPECT_EQ(checkedTexts(group), QStringList{"On"});
    EXPECT_EQ(value.toString(), QStringLiteral("On")); // making the group wrote nothing

    // A user's choice (trigger) and a programmatic one both store the text and switch the
    // previous action off.
    group->actions().at(2)->trigger();
    EXPECT_EQ(value.toString(), QStringLiteral("Auto"));
    EXPECT_EQ(checkedTexts(group), QStringList{"Auto"});
    auto *off = static_cast<EnvironmentAction *>(group->actions().at(0));
    EXPECT_EQ(off->choice(), QStringLiteral("Off"));
    EXPECT_EQ(off->value(), &value);
    off->setOn(true);
    EXPECT_EQ(value.toString(), QStringLiteral("Off"));
    EXPECT_EQ(checkedTexts(group), QStringList{"Off"});

    // The group is not refreshed from later writes.
    value.setValue(QStringLiteral("On"));
    EXPECT_EQ(checkedTexts(group), QStringList{"Off"});
}

namespace {

// Records every text written, so that lost and repeated writes both show.
struct RecordingValue : SimplePropertyValue
{
    using SimplePropertyValue::SimplePropertyValue;
    void setPropertyValue(const QString &text) override
    {
        writes.append(text);
        SimplePropertyValue::setPropertyValue(text);
    }
    QStringList writes;
};

} // namespace

TEST(PropertyValueActions, ChoosingTheActionShownOnStoresItsChoice)
{
    PropertyClass mode(QStringLiteral("Mode"), PropertyClass::Enumeration,
                       QStringList{"Off", "On", "Auto"}, QString(), QString(), QString(),
                       QString(), QStringLiteral("Auto"));
    RecordingValue value(&mode, QStringLiteral("Off"));
    QActionGroup *group = propertyActionGroup(value);
    ASSERT_NE(group, nullptr);
    auto *off = static_cast<EnvironmentAction *>(group->actions().at(0));
    auto *on = static_cast<EnvironmentAction *>(group->actions().at(1));
    value.writes.clear();

    // The value moves on behind the group; "Off" still shows as on.
    value.setValue(QStringLiteral("On"));
    ASSERT_TRUE(off->isChecked());
    off->trigger();
    EXPECT_EQ(value.toString(), QStringLiteral("Off")) << "the user's choice was dropped";
    value.setValue(QStringLiteral("Auto"));
    off->setOn(true);
    EXPECT_EQ(value.toString(), QStringLiteral("Off"));

    // Choosing another action writes once; switching off writes nothing.
    value.writes.clear();
    on->trigger();
    EXPECT_EQ(value.writes, QStringList{"On"});
    EXPECT_FALSE(off->isChecked());
    on->setOn(false);
    EXPECT_EQ(value.writes, QStringList{"On"});
}

TEST(PropertyValueActions, GroupForBooleansOnlyChoicesAndNoneOtherwise)
{
    PropertyClass flag(QStringLiteral("Flag"), QString(), QString(), QString(), QString(), true);
    SimplePropertyValue unset(&flag); // null text: the default is in use, no action is on
    QActionGroup *group = propertyActionGroup(unset);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->actions().size(), 2);
    EXPECT_EQ(group->actions().at(0)->text(), QStringLiteral("No"));
    EXPECT_EQ(group->actions().at(1)->text(), QStringLiteral("Yes"));
    EXPECT_TRUE(checkedTexts(group).isEmpty());
    group->actions().at(0)->trigger();
    EXPECT_EQ(unset.toString(), QStringLiteral("No"));
    EXPECT_FALSE(unset.toBool());

    for (PropertyClass::Type type : {PropertyClass::Integer, PropertyClass::String,
                                     PropertyClass::StringList, PropertyClass::Custom}) {
        PropertyClass other(QStringLiteral("X"), type, QString(), QString(), QString(), QString(),
                            QString());
        SimplePropertyValue v(&other, QStringLiteral("1"));
        EXPECT_EQ(propertyActionGroup(v), nullptr) << other.typeAsString().toStdString();
    }
}

TEST(PropertyValueActions, GroupDiesWithItsValue)
{
    PropertyClass flag(QStringLiteral("Flag"), QString(), QString(), QString(), QString(), false);
    QPointer<QActionGroup> group;
    QPointer<QAction> action;
    {
        SimplePropertyValue v(&flag);
        group = propertyActionGroup(v);
        action = group->actions().at(0);
    }
    EXPECT_TRUE(group.isNull());
    EXPECT_TRUE(action.isNull());
}
