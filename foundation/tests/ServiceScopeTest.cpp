// The scope through which a program installs its services: each installation is undone at the
// end, the last first, and a slot that something else took over since is left alone.
#include "foundation/ServiceScope.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

struct Service
{
    int id;
};

// This global keeps its value from one test to the next, so each test that uses it assigns it
// before installing anything.
Service *slot = nullptr;
std::function<int()> hookSlot;

TEST(ServiceScope, UndoesEveryInstallationLastFirst)
{
    Service before{0}, mine{1};
    slot = &before;
    std::string order;
    {
        ServiceScope scope;
        // "a" is registered first and "b" last, around the two installations, so only undoing in
        // reverse order gives "ba".
        scope.atEnd([&] { order += "a"; });
        scope.set(slot, &mine);
        scope.hook(hookSlot, [] { return 7; });
        scope.atEnd([&] { order += "b"; });
        EXPECT_EQ(slot, &mine);
        EXPECT_EQ(hookSlot(), 7);
        EXPECT_TRUE(order.empty());
    }
    EXPECT_EQ(order, "ba");
    EXPECT_EQ(slot, &before);
    // The hook was empty before the scope, and an empty std::function converts to false.
    EXPECT_FALSE(hookSlot);
}

TEST(ServiceScope, LeavesASlotThatSomethingElseTookOver)
{
    Service mine{1}, later{2};
    slot = nullptr;
    {
        ServiceScope scope;
        scope.set(slot, &mine);
        // The slot no longer holds &mine when the scope ends, so the nullptr found by set must not
        // be put back.
        slot = &later;
    }
    EXPECT_EQ(slot, &later);
    slot = nullptr;
}

TEST(ServiceScope, ClearUndoesNowAndTheScopeCanBeUsedAgain)
{
    Service mine{1};
    slot = nullptr;
    ServiceScope scope;
    scope.set(slot, &mine);
    scope.clear();
    EXPECT_EQ(slot, nullptr);
    scope.set(slot, &mine);
    EXPECT_EQ(slot, &mine);
    scope.clear();
    EXPECT_EQ(slot, nullptr);
}

Service *hostSlot = nullptr;
Service *host() { return hostSlot; }
void setHost(Service *s) { hostSlot = s; }

TEST(ServiceScope, AHostIsTakenOutAtTheEndUnlessAnotherTookItsPlace)
{
    Service mine{1}, later{2};
    {
        ServiceScope scope;
        setHost(&mine);
        // setHost has already run, so the scope only does the removal: host() still giving &mine
        // ends as nullptr, while &later stays.
        scope.takeOutAtEnd(&mine, host, setHost);
        EXPECT_EQ(host(), &mine);
    }
    EXPECT_EQ(host(), nullptr);
    {
        ServiceScope scope;
        setHost(&mine);
        scope.takeOutAtEnd(&mine, host, setHost);
        setHost(&later);
    }
    EXPECT_EQ(host(), &later);
    // The global would otherwise point to the local "later" after the test returns.
    setHost(nullptr);
}

} // namespace
