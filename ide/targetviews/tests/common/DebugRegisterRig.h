// A hardware target for the debug register windows: the generic plug-in target over the
// recording adapter plug-in of the ARM target tests, whose debug and ETM/ETB registers and memory
// the test sets and reads in the plug-in's control block; the targets window host answers it as
// the connected target.
#pragma once

#include "arm/target/ARMGenericTargetInterface.h"
#include "arm/target/tests/ARMTargetTestSupport.h"
#include "arm/target/tests/plugin/RecordingAdapter.h"
#include "ide/targetviews/core/TargetWindowHost.h"

#include <QString>

#include <gtest/gtest.h>

#include <dlfcn.h>

struct DebugRegisterRig
{
    DebugRegisterRig(const char *core, const char *type, const char *architecture, const char *trace = "None")
    {
        const QByteArray path = QByteArrayLiteral(DRAVO_BINARY_DIR "/plugins/tests/libarmrecordingadapter.so");
        handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(handle, nullptr) << dlerror();
        if (handle) {
            auto f = reinterpret_cast<RecordingAdapterControlFunction>(dlsym(handle, "RecordingAdapterControlBlock"));
            control = f ? f() : nullptr;
        }
        EXPECT_NE(control, nullptr);
        if (control)
            *control = RecordingAdapterControl();
        project.set("arm_core_type", QLatin1String(core));
        project.set("arm_architecture", QLatin1String(architecture));
        project.set("arm_target_debug_interface_type", QLatin1String(type));
        project.set("arm_target_trace_interface_type", QLatin1String(trace));
        target.dllFileValue()->setValue(QString::fromLatin1(path));
        target.syncSettingsWithProject(project.project(), "Debug");
        setTargetWindowHost(&windowHost);
        windowHost.setTargetInterface(&target);
    }
    ~DebugRegisterRig()
    {
        setTargetWindowHost(nullptr);
        if (target.isConnected())
            target.disconnect();
        target.dllFileValue(); // the target closes the library before the test's own handle goes
    }
    bool connect() { return target.connect(QString(), true); }
    std::uint32_t &debugRegister(unsigned n) { return control->debugRegisters[n]; }

    void *handle = nullptr;
    RecordingAdapterControl *control = nullptr;
    ARMProject project;
    RecordingHost host;
    StandaloneTargetWindowHost windowHost;
    ARMGenericTargetInterface target{&host};
};
