// The lower layers' hosts over the main window for every test of a program, as the start-up's
// parts "main window hosts", "target side hosts", "target connection host", "debug session host", "debug start host",
// "target access host", "cycle counter host", "build summary host", "debug stop host" and "run control host" install them before
// the window is used: a test program's support registers it once (::testing::AddGlobalTestEnvironment).
#pragma once

#include "foundation/ServiceScope.h"
#include "ide/mainwindow/WindowServices.h"

#include <gtest/gtest.h>

class WindowHostsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        mainwindow::installWindowHosts(m_scope);
        mainwindow::installTargetHosts(m_scope);
        mainwindow::installTargetConnectionHost(m_scope);
        mainwindow::installDebugSessionHost(m_scope);
        mainwindow::installDebugStartHost(m_scope);
        mainwindow::installTargetAccessHost(m_scope);
        mainwindow::installCounterAndInterruptsHost(m_scope);
        mainwindow::installBuildSummaryHost(m_scope);
        mainwindow::installDebugStopHost(m_scope);
        mainwindow::installRunControlHost(m_scope);
    }
    void TearDown() override { m_scope.clear(); }

private:
    ServiceScope m_scope;
};
