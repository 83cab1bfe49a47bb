// The loader's targets: the simulator it makes runs without keeping the trace and the execution
// counts, which nothing in the loader reads (no view shows them, no command or script reaches
// them).
#include "arm/target/ARMSimulatorTargetInterface.h"
#include "loader/ARMTargetInterfaceFactory.h"
#include "loader/Loader.h"

#include <gtest/gtest.h>

TEST(LoaderSimulator, KeepsNoExecutionRecords)
{
    Loader loader;
    setTargetInterfaceFactory(new ARMTargetInterfaceFactory(loader.targetInterfaceHelpers()));
    // By its short name, as dravoload -target sim makes it, and by its class name.
    for (const char *name : {"sim", "ARMSimulatorTargetInterface"}) {
        loader.setTarget(QString::fromLatin1(name));
        auto *simulator = dynamic_cast<ARMSimulatorTargetInterface *>(loader.targetInterface());
        ASSERT_NE(simulator, nullptr) << name;
        EXPECT_FALSE(simulator->executionRecordsKept()) << name;
    }
}
