// A target host for benchmarks: every call-back answers at once and shows nothing.
#pragma once

#include "target/TargetInterfaceHelperFunctions.h"

#include <QStringList>

// Gives code that wants a host fixed answers without user interface or state, so that a timing
// holds no cost of dialogs or output. Queries and scripts are answered with true, and expressions
// evaluate to 0 whatever their text.
class QuietTargetHost : public TargetInterfaceHelperFunctions
{
public:
    void progress(int, int, const char *, const char *, bool) override {}
    void message(const QString &) override {}
    void error(const QString &) override {}
    bool query(const QString &) override { return true; }
    void message(const QString &, int) override {}
    void success(const QString &) override {}
    void beginGroup(const QString &, int) override {}
    void endGroup(const QString &) override {}
    bool differentialDownloadEnabled() override { return false; }
    bool debugStartupComplete() const override { return true; }
    unsigned evaluateExpression(const QString &) override { return 0; }
    // Returns false without writing the reference argument, so a caller must not rely on its value
    // afterwards.
    bool getInstruction(unsigned, bool, unsigned &) override { return false; }
    void updateUI() override {}
    bool executeJavaScript(const QString &) override { return true; }
    QStringList executeJavaScriptWithResult(const QString &) override { return {}; }
};
