// A target operation's progress in the IDE: the reports of a real download reach the task card
// of its group in the build log, whose bar and count follow the bytes written, fragment by
// fragment; a second operation in the same window starts its count again.
#include "ide/targetviews/TargetCallbacks.h"

#include "buildsystem/gui/BuildLog.h"
#include "buildsystem/gui/BuildLogItem.h"
#include "target/SimulatedFlashMemory.h"
#include "target/tests/TargetProgramSupport.h"
#include "target/tests/TargetTestSupport.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <functional>

namespace {

struct WindowHost : ide::targetviews::TargetCallbacksHost
{
    QWidget *window() const override { return shown; }
    QWidget *shown = nullptr;
};

// A flash that calls watch before each fragment it is given.
class WatchedFlash : public SimulatedFlashMemory
{
public:
    using SimulatedFlashMemory::SimulatedFlashMemory;
    void downloadBytes(unsigned address, unsigned length, const unsigned char *data, bool last) override
    {
        if (watch)
            watch();
        SimulatedFlashMemory::downloadBytes(address, length, data, last);
    }
    std::function<void()> watch;
};

// MemoryTarget takes a recording host; this one reports to the IDE's call-backs.
struct Target : MemoryTarget
{
    explicit Target(TargetMemoryInterface *memory) : MemoryTarget(memory, memory, nullptr, 0x14F)
    {
        hostCallbacks = ide::targetviews::targetCallbacks();
    }
};

TEST(TargetCallbacksProgress, TheTaskCardFollowsTheBytesOfADownload)
{
    QWidget window;
    WindowHost host;
    host.shown = &window;
    ide::targetviews::setTargetCallbacksHost(&host);
    BuildLog log(&window);
    BuildLog *const previousLog = ::buildLog;
    ::buildLog = &log;

    WatchedFlash flash(0, 0x10000, 0x1000);
    flash.downloadFragment = 256;
    Target target(&flash);
    TestLoadFile file;
    file.addSection(".text", 0x1000, QByteArray(1024, '\x11'));
    file.addSection(".data", 0x2000, QByteArray(512, '\x22'));

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // What the card of the running task shows as each fragment is written: its done bytes
        // of its total.
        QStringList seen;
        flash.watch = [&] {
            BuildLogItem *card = ide::targetviews::targetCallbacks()->logGroup();
            seen << (card ? QStringLiteral("%1 of %2").arg(card->m_progress).arg(card->m_totalSteps)
                          : QStringLiteral("no card"));
        };
        flash.eraseAll();
        target.downloadLoadFile(&file, "prog", false, false);
        EXPECT_EQ(seen, (QStringList{"0 of 1536", "256 of 1536", "512 of 1536", "768 of 1536", "1024 of 1536",
                                     "1280 of 1536"}));
    }
    // The last card ended with every byte counted.
    QTreeWidget *list = log.taskListView();
    ASSERT_GT(list->topLevelItemCount(), 0);
    auto *last = static_cast<BuildLogItem *>(list->topLevelItem(list->topLevelItemCount() - 1));
    EXPECT_EQ(last->m_progress, 1536);
    EXPECT_EQ(last->m_totalSteps, 1536);

    ::buildLog = previousLog;
    ide::targetviews::setTargetCallbacksHost(nullptr);
}

} // namespace
