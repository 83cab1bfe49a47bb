// The memory and memory-usage windows offscreen: the memory window on the debugger over the
// simulator (cells equal xxd's dump of the same bytes, a changed byte highlighted, edits
// written, moves, a save through the window compared with the bytes, the read-only and
// cannot-open messages), the usage gauges probed for green within and red beyond a segment,
// and pictures of both windows.
#include "ide/targetviews/MemoryUsageWindow.h"
#include "ide/targetviews/tests/common/Crc32Session.h"
#include "ide/targetviews/tests/common/RenderSupport.h"
#include "ide/targetviews/MemoryWindow.h"

#include "debugger/arm/ARMDebugger.h"
#include "debugger/elf/ElfDwarfObjectFileInterface.h"
#include "foundation/HException.h"
#include "foundation/Path.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "ide/targetviews/tests/common/StoppedProgram.h"
#include "ide/targetviews/tests/common/TargetViewsSupport.h"
#include "tests/common/Waiting.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/OmbrelProgressBar.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QProgressDialog>
#include <QDomDocument>
#include <QFile>
#include <QHeaderView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using targetviews::test::grab;
using targetviews::test::render;
using targetviews::test::renderDir;

// The views' host, which over a probe gives the window's target accesses to the target worker:
// with onWorker set a thread of the test stands for the worker. The accesses wait, in the order
// they were asked, until the test opens the gate; each outcome comes back through the window's
// event loop.
class WorkerStandInHost : public DebugViewsHost
{
public:
    ~WorkerStandInHost() override
    {
        openGate();
        if (m_worker.joinable())
            m_worker.join();
    }
    bool targetOnWorker() const override { return onWorker; }
    void accessTarget(QObject *context, std::function<void()> op, std::function<void(const QString &)> done) override
    {
        if (!onWorker) {
            DebugViewsHost::accessTarget(context, std::move(op), std::move(done));
            return;
        }
        m_jobs.push_back({QPointer<QObject>(context), std::move(op), std::move(done)});
    }
    // The worker makes the accesses asked so far, one after the other.
    void openGate()
    {
        if (m_worker.joinable())
            return;
        m_worker = std::thread([this, jobs = std::move(m_jobs)] {
            for (const Job &job : jobs) {
                QString error;
                try {
                    job.op();
                } catch (const HException &e) {
                    error = e.message();
                }
                ++finished;
                QMetaObject::invokeMethod(
                    qApp, [alive = job.context, done = job.done, error] {
                        if (alive && done)
                            done(error);
                    },
                    Qt::QueuedConnection);
            }
        });
    }

    bool onWorker = false;
    std::atomic<int> finished{0};

private:
    struct Job {
        QPointer<QObject> context;
        std::function<void()> op;
        std::function<void(const QString &)> done;
    };
    std::vector<Job> m_jobs;
    std::thread m_worker;
};

class MemoryWindowSession : public Crc32Session
{
protected:
    void SetUp() override
    {
        Crc32Session::SetUp();
        if (HasFatalFailure())
            return;
        stopInProgram(session, program, debugger, host);
        OmbrelMessageBox::setHandler([this](const OmbrelMessageBox::Request &r) {
            boxes << r.text + " | " + r.informativeText;
            return answer;
        });
        window = std::make_unique<MemoryWindow>("Memory &1", QPixmap(), "Memory1Window", nullptr, "$ide_memory_window");
        window->resize(760, 360);
    }
    void TearDown() override
    {
        window.reset();
        OmbrelMessageBox::setHandler({});
        MemoryWindow::setFileChooser({});
        setDebugViewsHost(nullptr);
    }
    QStringList rowTexts(int row) const
    {
        QStringList texts;
        QTreeWidgetItem *item = window->listView()->topLevelItem(row);
        for (int c = 0; c < item->columnCount(); ++c)
            texts << item->text(c);
        return texts;
    }

    WorkerStandInHost host;
    std::unique_ptr<MemoryWindow> window;
    QStringList boxes;
    int answer = 1;
};

TEST_F(MemoryWindowSession, ShowsEditsMovesAndSaves)
{
    EXPECT_EQ(window->windowTitle(), "Memory 1");
    EXPECT_EQ(window->dockSite("Debug"), "*DockBottom");
    EXPECT_EQ(window->listView()->columnCount(), 10);
    window->update(QStringLiteral("0x100"), QStringLiteral("64"));
    ASSERT_EQ(window->listView()->topLevelItemCount(), 8);
    EXPECT_TRUE(window->moveAction(0)->isEnabled());

    // Row texts against xxd's dump of the image's bytes at 0x100.
    const QString bin = dir.filePath("image.bin");
    writeFile(bin, program.image);
    const QList<QByteArray> xxd = runChecked("xxd", {"-s", "0x100", "-l", "64", "-c", "8", "-g", "1", bin}).split('\n');
    for (int r = 0; r < 8; ++r) {
        const QStringList texts = rowTexts(r);
        const QString theirs = QString::fromLatin1(xxd[r]);
        QString hex;
        for (int k = 1; k <= 8; ++k)
            hex += texts[k];
        EXPECT_EQ(texts[0].mid(2) + ":" + hex, theirs.left(9 + 24)) << r;
    }
    render(window.get(), "memory-window-bytes");

    // A changed byte is highlighted at the next stop; its neighbours are not.
    session.target->pokeByte(0x102, session.target->peekByte(0x102) ^ 0xFF);
    window->update();
    auto *item = static_cast<OmbrelListViewItem *>(window->listView()->topLevelItem(0));
    EXPECT_EQ(item->textBackgroundStyle(3), 3856);
    EXPECT_EQ(item->textBackgroundStyle(2), 0);
    render(window.get(), "memory-window-changed");
    {
        // The highlighted cell's background differs from its neighbour's, left of the text.
        const QImage view = grab(window->listView()->viewport());
        const QRect row = window->listView()->visualItemRect(item);
        const int y = int((row.top() + row.height() / 2) * view.devicePixelRatio());
        auto leftOf = [&](int column) {
            const int x = window->listView()->header()->sectionPosition(column) + 3;
            return view.pixelColor(int(x * view.devicePixelRatio()), y);
        };
        EXPECT_NE(leftOf(3), leftOf(2)) << leftOf(3).name().toStdString();
    }

    // An edit of the third cell of the second row writes 0x10a; text not in the radix writes nothing.
    QTreeWidgetItem *second = window->listView()->topLevelItem(1);
    second->setText(3, QStringLiteral("5a"));
    EXPECT_EQ(session.target->peekByte(0x10A), 0x5A);
    second = window->listView()->topLevelItem(1);
    second->setText(3, QStringLiteral("zz"));
    EXPECT_EQ(session.target->peekByte(0x10A), 0x5A);
    EXPECT_EQ(window->listView()->topLevelItem(1)->text(3), " 5a");

    // 32-bit words (the column count chosen once stays: eight words a row), then moves.
    QMetaObject::invokeMethod(window.get(), "sizeInBytesSelected", Q_ARG(int, 4));
    EXPECT_EQ(window->listView()->columnCount(), 9);
    EXPECT_EQ(window->listView()->topLevelItem(0)->text(1),
              QStringLiteral(" %1").arg(session.word(0x100), 8, 16, QLatin1Char('0')));
    render(window.get(), "memory-window-words");
    QMetaObject::invokeMethod(window.get(), "buttonSmallJumpUpPressed");
    EXPECT_EQ(window->startAddress(), 0xE0u); // 8 x 4 bytes
    EXPECT_EQ(window->addressEdit()->text(), "0x100");
    QMetaObject::invokeMethod(window.get(), "buttonBigJumpDownPressed");
    EXPECT_EQ(window->startAddress(), 0x120u);

    // More than 4096 bytes asks first; No keeps the range.
    answer = 4;
    window->update(QStringLiteral("0"), QStringLiteral("4097"));
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_TRUE(boxes.last().startsWith("Excessive size in Memory 1 | You have requested a display of 4097 bytes"));
    EXPECT_EQ(window->displaySize(), 64u);
    answer = 1;

    // Saves through the window: the name gets its extension; the bytes are the range's.
    window->update(0x100u, 64u);
    MemoryWindow::setFileChooser([this](QWidget *, bool save, const QString &filter) {
        EXPECT_TRUE(save);
        EXPECT_EQ(filter, "*.bin");
        return dir.filePath("my.dir/saved");
    });
    QDir(dir.path()).mkdir("my.dir");
    window->saveToBinary();
    QByteArray expected = program.image.mid(0x100, 64);
    expected[2] = char(session.target->peekByte(0x102));
    expected[10] = char(0x5A);
    EXPECT_EQ(readFile(dir.filePath("my.dir/saved.bin")), expected);

    // A file that cannot be opened is reported.
    boxes.clear();
    MemoryWindow::setFileChooser([this](QWidget *, bool, const QString &) { return dir.filePath("none/x.bin"); });
    window->saveToBinary();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains("Cannot open " + dir.filePath("none/x.bin") + " for writing")) << boxes[0].toStdString();

    // The context menu's entries.
    QStringList entries;
    for (QAction *a : window->contextMenu()->actions())
        if (!a->isSeparator())
            entries << a->text();
    EXPECT_EQ(entries, QStringList({"&Binary", "&Octal", "&Unsigned Decimal", "&Signed Decimal", "&Hexadecimal",
                                    "&8 Bits", "1&6 Bits", "&32 Bits", "Auto Evaluate", "Set Number of Columns...",
                                    "Access Memory By Display Width", "Export To Binary Editor", "&Save As",
                                    "&Load From"}));

    // The session keeps the seven properties.
    QDomDocument doc;
    QDomElement root = doc.createElement("Memory1");
    window->saveSession(doc, root);
    const QDomElement saved = root.firstChildElement();
    EXPECT_EQ(saved.tagName(), "MemoryWindow");
    EXPECT_EQ(saved.attribute("dataSize"), "4");
    EXPECT_EQ(saved.attribute("radix"), "16");
    EXPECT_EQ(saved.attribute("addressText"), "0x100");

    // No target: the message.
    host.setTargetConnected(false);
    window->update();
    EXPECT_EQ(window->listView()->topLevelItemCount(), 0);
    EXPECT_EQ(window->listView()->emptyMessage(), "No target connection");
    render(window.get(), "memory-window-no-target");
}

// Over a probe the save, the load and the export wait on the target worker, not on the window's
// thread: each call returns with its transfer still held at the gate, the window answers its
// events meanwhile, and once the worker has made it the file holds the range's bytes (a loaded
// file's bytes are in memory, the export's reach the binary editor) and the progress goes.
TEST_F(MemoryWindowSession, OverAProbeTheFileTransfersWaitOnTheWorkerAndTheWindowAnswers)
{
    window->update(0x100u, 64u);
    host.onWorker = true;
    QDir(dir.path()).mkdir("probe");
    const QString saved = dir.filePath("probe/saved.bin");
    const QString loaded = dir.filePath("probe/loaded.bin");
    QByteArray pattern(64, 0);
    for (int i = 0; i < 64; ++i)
        pattern[i] = char(0xA0 + i);
    {
        QFile f(loaded);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pattern);
    }
    const auto memoryAt = [&](unsigned address) {
        QByteArray bytes(64, 0);
        session.target->peekBytes(address, 64, reinterpret_cast<unsigned char *>(bytes.data()));
        return bytes;
    };
    const QByteArray before = memoryAt(0x100);
    QString chosen = saved;
    MemoryWindow::setFileChooser([&](QWidget *, bool, const QString &) { return chosen; });
    QByteArray exported;
    MemoryWindow::setBinaryEditorOpener([&](const QByteArray &bytes) { exported = bytes; });

    window->saveToBinary();
    chosen = loaded;
    window->loadFromBinary();
    window->exportToBinary();
    // Nothing was made on the window's thread: the file is not there yet, memory is as it was,
    // and the window's own events are answered while the transfers wait.
    EXPECT_FALSE(QFile::exists(saved));
    EXPECT_EQ(memoryAt(0x100), before);
    bool answered = false;
    QMetaObject::invokeMethod(window.get(), [&] { answered = true; }, Qt::QueuedConnection);
    DRAVO_WAIT_TRUE(answered);
    EXPECT_EQ(host.finished.load(), 0);
    EXPECT_TRUE(window->findChild<QProgressDialog *>(QStringLiteral("MemoryTransferProgress")));

    host.openGate();
    DRAVO_WAIT_EQ(host.finished.load(), 3);
    DRAVO_WAIT_TRUE(!exported.isEmpty());
    DRAVO_WAIT_TRUE(!window->findChild<QProgressDialog *>(QStringLiteral("MemoryTransferProgress")));
    EXPECT_EQ(readFile(saved), before);
    EXPECT_EQ(memoryAt(0x100), pattern);
    EXPECT_EQ(exported.size(), 64);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    MemoryWindow::setBinaryEditorOpener({});
}

} // namespace

// The gauges of a program in a FLASH and a RAM segment, the RAM one overfull: green up to the
// segment's size, red beyond it, at the spans the range formula gives.
TEST(MemoryUsageWindow, GaugesPaintGreenWithinAndRedBeyond)
{
    QTemporaryDir dir;
    const QString c = dir.filePath("u.c"), ld = dir.filePath("u.ld"), elf = dir.filePath("u.elf");
    writeFile(c, "const char table[300] = {1};\nint counter = 5;\nchar buffer[700];\n"
                 "int main(void) { buffer[counter] = table[counter]; return buffer[3]; }\n");
    // RAM is declared larger to the linker than the segment the program reports, so that
    // it overflows.
    writeFile(ld, "MEMORY { FLASH (rx) : ORIGIN = 0x0, LENGTH = 0x800\n RAM (rwx) : ORIGIN = 0x20000000, LENGTH = 0x800 }\n"
                  "SECTIONS {\n .text : { *(.text*) } > FLASH\n .rodata : { *(.rodata*) } > FLASH\n"
                  " .data : { *(.data*) } > RAM AT > FLASH\n .bss : { *(.bss*) *(COMMON) } > RAM\n"
                  " __FLASH_segment_start__ = 0x0; __FLASH_segment_end__ = 0x800;\n"
                  " __FLASH_segment_used_end__ = LOADADDR(.data) + SIZEOF(.data);\n"
                  " __RAM_segment_start__ = 0x20000000; __RAM_segment_end__ = 0x20000200;\n"
                  " __RAM_segment_used_end__ = ADDR(.bss) + SIZEOF(.bss);\n}\n");
    runChecked("arm-none-eabi-gcc", {"-mcpu=cortex-m3", "-mthumb", "-O1", "-nostdlib", "-Wl,-e,main", "-T", ld, "-o", elf, c});
    ElfDwarfObjectFileInterface object(Path(elf), true);
    MemoryUsageWindow::setExecutableProvider([&object] { return &object; });

    MemoryUsageWindow window("M&emory Usage", QPixmap(), "MemoryUsageWindow", nullptr, "$ide_memory_usage_window");
    window.resize(420, 360);
    EXPECT_EQ(window.dockSite("Standard"), "*DockRightTop");
    window.show();
    ASSERT_EQ(window.listView()->topLevelItemCount(), 2);
    auto *ram = static_cast<MeterListViewItem *>(window.listView()->topLevelItem(1));
    EXPECT_EQ(ram->meter().name, "RAM");
    EXPECT_TRUE(ram->meter().usageText.contains(" over ")) << ram->meter().usageText.toStdString();
    ram->setExpanded(true);
    render(&window, "memory-usage-window");

    // Probe the RAM gauge: x0 = 50, y = h + 4, width = column width - 70, 20 high.
    const QImage image = grab(window.listView()->viewport());
    const QRect rect = window.listView()->visualItemRect(ram);
    const int h = QFontMetrics(QApplication::font()).height();
    const int w = window.listView()->columnWidth(0) - 70;
    const unsigned total = unsigned(ram->meter().total);
    ASSERT_EQ(ram->meter().ranges.size(), 3u); // .data green, .bss green then red
    const int iw = w - 2; // the frame's inner width
    auto sample = [&](unsigned byte) {
        const int x = 50 + 1 + int(double(byte) / total * iw);
        return image.pixelColor(int(x * image.devicePixelRatio()), int((rect.top() + h + 4 + 10) * image.devicePixelRatio()));
    };
    const QColor within = sample(0x100), beyond = sample(0x200 + (total - 0x200) / 2);
    EXPECT_GT(within.green(), within.red()) << within.name().toStdString();
    EXPECT_GT(beyond.red(), beyond.green()) << beyond.name().toStdString();
    MemoryUsageWindow::setExecutableProvider({});
}

TEST(MemoryUsageWindow, NoExecutableShowsTheMessage)
{
    MemoryUsageWindow window("M&emory Usage", QPixmap(), "MemoryUsageWindow", nullptr, "$ide_memory_usage_window");
    window.resize(300, 200);
    window.show();
    EXPECT_EQ(window.listView()->topLevelItemCount(), 0);
    EXPECT_EQ(window.listView()->emptyMessage(), "No usage information");
    render(&window, "memory-usage-window-empty");
}
