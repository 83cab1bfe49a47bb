// The EmbeddedICE and ETM register windows offscreen on the generic plug-in target over the
// recording adapter: which rows each debug interface and ETM gets, values read from and written
// to the plug-in's registers, the ETM's register cache and the window's session copy, a
// disconnect that leaves no row reading through the deleted debug interface, pictures of each
// window (written to the build tree) and pixels probed in them.
#include "ide/targetviews/DebugRegisterWindows.h"

#include "ide/targetviews/tests/common/DebugRegisterRig.h"

#include "arm/target/GenericARMDebugInterfaces.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QImage>
#include <QPointer>

#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

QTreeWidgetItem *findRow(QTreeWidget *view, const QString &group, const QString &name)
{
    for (int g = 0; g < view->topLevelItemCount(); ++g) {
        QTreeWidgetItem *gi = view->topLevelItem(g);
        if (gi->text(0) != group)
            continue;
        for (int r = 0; r < gi->childCount(); ++r)
            if (gi->child(r)->text(0) == name)
                return gi->child(r);
    }
    return nullptr;
}

QTreeWidgetItem *findField(QTreeWidgetItem *row, const QString &name)
{
    for (int i = 0; row && i < row->childCount(); ++i)
        if (row->child(i)->text(0) == name)
            return row->child(i);
    return nullptr;
}

QStringList groups(QTreeWidget *view)
{
    QStringList names;
    for (int g = 0; g < view->topLevelItemCount(); ++g)
        names << view->topLevelItem(g)->text(0);
    return names;
}

// Renders the window to the build tree's renders directory; the picture.
QImage render(QWidget *window, const QString &name)
{
    window->resize(760, 560);
    window->show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    QImage image(window->size() * window->devicePixelRatioF(), QImage::Format_ARGB32);
    image.setDevicePixelRatio(window->devicePixelRatioF());
    image.fill(Qt::magenta);
    window->render(&image);
    const QString dir = QStringLiteral(DRAVO_BINARY_DIR "/ide/targetviews/renders");
    QDir().mkpath(dir);
    const QString scale =
        qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? QStringLiteral("@") + qgetenv("QT_SCALE_FACTOR") : QString();
    EXPECT_TRUE(image.save(dir + "/" + name + scale + ".png"));
    return image;
}

void expandAll(QTreeWidget *view)
{
    for (int g = 0; g < view->topLevelItemCount(); ++g) {
        view->topLevelItem(g)->setExpanded(true);
        for (int r = 0; r < view->topLevelItem(g)->childCount(); ++r)
            view->topLevelItem(g)->child(r)->setExpanded(true);
    }
}

} // namespace

TEST(ICEWindow, EmbeddedIceRowsReadAndWriteThePluginsRegisters)
{
    DebugRegisterRig rig("ARM7TDMI", "ARM7TDI", "v4T");
    ASSERT_TRUE(rig.control);
    ICEWindow window(QStringLiteral("EmbeddedICE Registers"), QPixmap(), QStringLiteral("ICEWindow"), nullptr,
                     QStringLiteral("$arm_ide_ice_window"));
    EXPECT_EQ(window.dockSite(QString()), "DockBottom");
    window.update();
    EXPECT_EQ(window.list()->topLevelItemCount(), 0) << "not connected: no rows";

    ASSERT_TRUE(rig.connect()) << rig.host.lines.join('\n').toStdString();
    rig.debugRegister(0) = 0x5;      // DBGACK, INTDIS
    rig.debugRegister(1) = 0x19;     // DBGACK, TRANS[1], TBIT
    rig.debugRegister(12) = 0x104;   // Size Word, ENABLE
    window.update();
    EXPECT_EQ(window.kind(), ICEWindow::EmbeddedIce);
    EXPECT_EQ(groups(window.list()), (QStringList{"Debug Registers", "Watchpoint 0", "Watchpoint 1"}));
    QTreeWidgetItem *status = findRow(window.list(), "Debug Registers", "Debug Status");
    ASSERT_TRUE(status);
    EXPECT_EQ(BitFieldListView::base(status)->access, ReadOnly);
    EXPECT_EQ(BitFieldListView::base(status)->value, 0x19u);
    EXPECT_EQ(BitFieldListView::base(findField(status, "TBIT"))->value, 1u);
    EXPECT_EQ(BitFieldListView::base(findField(status, "IFEN"))->value, 0u);
    QTreeWidgetItem *control = findRow(window.list(), "Watchpoint 0", "Control Value");
    ASSERT_TRUE(control);
    auto *size = dynamic_cast<BitFieldControllerListItem *>(findField(control, "Size"));
    ASSERT_TRUE(size);
    EXPECT_EQ(size->valueName(), "Word");
    ASSERT_TRUE(findRow(window.list(), "Watchpoint 1", "Control Mask"));
    EXPECT_EQ(BitFieldListView::base(findRow(window.list(), "Watchpoint 1", "Address Value"))->address, 16u);

    // An edit of a Read/Write row writes the plug-in's register; the ReadOnly one writes nothing.
    window.list()->setValue(BitFieldListView::base(findRow(window.list(), "Watchpoint 1", "Data Mask")),
                            QStringLiteral("0x12345678"));
    EXPECT_EQ(rig.debugRegister(19), 0x12345678u);
    rig.control->calls.clear();
    window.list()->setValue(BitFieldListView::base(status), QStringLiteral("0"));
    for (const std::string &call : rig.control->calls)
        EXPECT_NE(call.rfind("writeDebugRegister 1 ", 0), 0u) << call;

    expandAll(window.list());
    const QImage image = render(&window, "ice-window-embeddedice");
    // The list's background behind the rows is the palette's base colour, not the fill.
    const QPoint inside = window.list()->mapTo(&window, QPoint(window.list()->width() / 2, window.list()->height() - 8));
    EXPECT_NE(image.pixelColor(inside * window.devicePixelRatioF()), QColor(Qt::magenta));

    // A disconnect while rows are shown empties the list and forgets the debug interface.
    rig.target.disconnect();
    window.onDisconnect();
    EXPECT_EQ(window.list()->topLevelItemCount(), 0);
    EXPECT_FALSE(window.hasDebugInterface());
    unsigned long long v = 77;
    EXPECT_FALSE(window.readRegister(1, v));
    EXPECT_EQ(v, 77u);
    window.update();
    EXPECT_EQ(window.list()->topLevelItemCount(), 0);
}

TEST(ICEWindow, CortexMShowsTheDwtAndItsFourComparators)
{
    DebugRegisterRig rig("Cortex-M3", "ADIv5", "v7M");
    ASSERT_TRUE(rig.control);
    ASSERT_TRUE(rig.connect()) << rig.host.lines.join('\n').toStdString();
    // DWT_CTRL with NUMCOMP 1; comparator 2's FUNCTION 15 with EMITRANGE clear and MATCHED set.
    const std::uint32_t ctrl = 0x10000001, function = 0x0100000F;
    rig.target.pokeUint32(0xE0001000, ctrl);
    rig.target.pokeUint32(0xE0001048, function);
    ICEWindow window(QStringLiteral("EmbeddedICE Registers"), QPixmap(), QStringLiteral("ICEWindow"), nullptr,
                     QStringLiteral("$arm_ide_ice_window"));
    window.update();
    EXPECT_EQ(window.kind(), ICEWindow::CortexM);
    EXPECT_EQ(groups(window.list()),
              (QStringList{"DWT", "Watchpoint 0", "Watchpoint 1", "Watchpoint 2", "Watchpoint 3"}));
    QTreeWidgetItem *f = findRow(window.list(), "Watchpoint 2", "DWT_FUNCTION");
    ASSERT_TRUE(f);
    EXPECT_EQ(BitFieldListView::base(f)->address, 0xE0001048u);
    auto *kind = dynamic_cast<BitFieldControllerListItem *>(findField(f, "FUNCTION+EMITRANGE"));
    ASSERT_TRUE(kind);
    EXPECT_EQ(kind->valueName(), "EMITRANGE=0, sample PC + data for write transfers");
    EXPECT_EQ(BitFieldListView::base(findField(f, "MATCHED"))->value, 1u) << "MATCHED is bit 24";
    EXPECT_EQ(BitFieldListView::base(findField(findRow(window.list(), "DWT", "DWT_CTRL"), "NUMCOMP"))->value, 1u);
    // An edit writes the word in memory.
    window.list()->setValue(BitFieldListView::base(findRow(window.list(), "Watchpoint 3", "DWT_COMP")),
                            QStringLiteral("0x20000100"));
    EXPECT_EQ(rig.target.peekUint32(0xE0001050), 0x20000100u);
    expandAll(window.list());
    render(&window, "ice-window-cortexm");
}

TEST(ETMWindow, RowsFollowTheEtmAndValuesGoToItsCache)
{
    DebugRegisterRig rig("ARM7TDMI", "ARM7TDI", "v4T", "ETM+ETB");
    ASSERT_TRUE(rig.control);
    // An ETMv3.4 with 2 address comparator pairs, 1 counter, the sequencer, 1 external output,
    // FIFOFULL logic and one context ID comparator.
    rig.debugRegister(0x1000 + 1) = 0x80000000u | (1u << 24) | (1u << 23) | (1u << 20) | (1u << 16) | (1u << 13) | 2;
    rig.debugRegister(0x1000 + 121) = 0x4114F240;
    rig.debugRegister(0x1000 + 5) = 0x100; // FIFOFULL supported
    ETMWindow window(QStringLiteral("ETM Registers"), QPixmap(), QStringLiteral("ETMWindow"), nullptr,
                     QStringLiteral("$arm_ide_etm_window"));
    // A fresh window saves its three defaults.
    {
        QDomDocument doc;
        QDomElement e = doc.createElement("ETMWindow");
        window.saveSession(doc, e);
        QStringList saved;
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            saved << c.attribute("number") + "=" + c.attribute("value");
        EXPECT_EQ(saved, (QStringList{"0=800", "8=6f", "9=1000000"}));
    }
    ASSERT_TRUE(rig.connect()) << rig.host.lines.join('\n').toStdString();
    window.onConnect();
    EXPECT_EQ(groups(window.list()),
              (QStringList{"ETM Trace", "TraceEnable", "FIFOFULL", "ViewData", "Address Comparators", "Counters",
                           "Sequencer", "External Output", "Context ID comparators", "Other ETM Trace",
                           "ETM Management", "ETB"}));
    EXPECT_FALSE(window.resourceList().empty());
    EXPECT_EQ(window.resourceList().back().text, "Hard-wired input (always true)");
    EXPECT_EQ(window.resourceList().front().text, "Single address comparator 1");

    // The defaults reached the ETM's cache, not the ETM.
    QTreeWidgetItem *event = findRow(window.list(), "TraceEnable", QString::fromLatin1(ARMETMInterface::getRegisterName(8)));
    ASSERT_TRUE(event);
    EXPECT_EQ(BitFieldListView::base(event)->value, 0x6Fu);
    EXPECT_EQ(BitFieldListView::base(event)->access, ReadWrite) << "a write-only register is shown Read/Write";
    auto *a = dynamic_cast<BitFieldControllerListItem *>(findField(event, "Resource A"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->valueName(), "Hard-wired input (always true)");
    const std::uint32_t before = rig.debugRegister(0x1000 + 2);
    window.list()->setValue(BitFieldListView::base(findRow(window.list(), "ETM Trace",
                                                           QString::fromLatin1(ARMETMInterface::getRegisterName(2)))),
                            QStringLiteral("0x4010"));
    EXPECT_EQ(rig.debugRegister(0x1000 + 2), before) << "ETM rows change nothing in the ETM until tracing starts";
    EXPECT_TRUE(window.written().written(2));
    EXPECT_EQ(window.written().value(2), 0x4010u);

    // ETB rows write at once.
    QTreeWidgetItem *etbControl = findRow(window.list(), "ETB", "Control");
    ASSERT_TRUE(etbControl);
    window.list()->setValue(BitFieldListView::base(etbControl), QStringLiteral("1"));
    EXPECT_EQ(rig.debugRegister(0x2000 + 8), 1u);

    // Clear Register on an ETM row: gone from the next saved session.
    window.list()->setCurrentItem(event);
    std::unique_ptr<OmbrelPopupMenu> menu(window.buildContextMenu());
    QAction *clear = menu->findChild<QAction *>("etm-clear-register");
    ASSERT_TRUE(clear);
    clear->trigger();
    EXPECT_FALSE(window.written().written(8));
    QDomDocument doc;
    QDomElement e = doc.createElement("ETMWindow");
    window.saveSession(doc, e);
    EXPECT_EQ(e.elementsByTagName("ETMRegister").count(), 3) << "0, 9 and 2";

    expandAll(window.list());
    render(&window, "etm-window");
    window.onDisconnect();
    EXPECT_EQ(window.list()->topLevelItemCount(), 0);
    render(&window, "etm-window-empty");
}

TEST(ETMWindow, ASessionAddsItsRegistersBelow1024)
{
    ETMWindow window(QStringLiteral("ETM Registers"), QPixmap(), QStringLiteral("ETMWindow"), nullptr,
                     QStringLiteral("$arm_ide_etm_window"));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(QStringLiteral("<ETMWindow><ETMRegister number=\"10\" value=\"ff\"/>"
                                              "<ETMRegister number=\"400\" value=\"1\"/><Other number=\"zz\" value=\"7\"/>"
                                              "</ETMWindow>")));
    QDomElement e = doc.documentElement();
    window.loadSession(doc, e);
    EXPECT_TRUE(window.written().written(0x10));
    EXPECT_EQ(window.written().value(0x10), 0xFFu);
    EXPECT_EQ(window.written().value(0), 7u) << "a bad number counts as 0";
    EXPECT_TRUE(window.written().written(8)) << "loading adds to the defaults";
}

namespace {

// A host whose target accesses wait, as a probe's do on the target's worker, until the test lets
// them run (each op, then its done, in the order they were asked); a failure given for the next
// one is its done's error, the op not run.
struct WaitingHost : DebugViewsHost
{
    WaitingHost()
    {
        setTargetConnected(true);
        setDebugViewsHost(this);
    }
    ~WaitingHost() override { setDebugViewsHost(nullptr); }
    void accessTarget(QObject *context, std::function<void()> op, std::function<void(const QString &)> done) override
    {
        waiting.push_back({context, std::move(op), std::move(done)});
    }
    // Lets everything asked run, and what those ask meanwhile; the number of accesses run.
    int runAll()
    {
        int ran = 0;
        while (!waiting.empty()) {
            Access a = std::move(waiting.front());
            waiting.erase(waiting.begin());
            const QString failure = std::exchange(failNext, QString());
            if (failure.isEmpty())
                DebugViewsHost::accessAtOnce(a.context, a.op, a.done);
            else if (a.done && a.context)
                a.done(failure);
            ++ran;
        }
        return ran;
    }
    struct Access {
        QPointer<QObject> context;
        std::function<void()> op;
        std::function<void(const QString &)> done;
    };
    std::vector<Access> waiting;
    QString failNext;
};

} // namespace

// Over a probe the windows read and write only in their accesses of the target (on its worker):
// meanwhile the rows say "reading..." or keep what was read before, and nothing reaches the
// probe; a write's failure is shown and the rows are read again.
TEST(DebugRegisterWindows, OverAWorkerTheRowsWaitForTheirAccessesOfTheTarget)
{
    WaitingHost host;
    {
        DebugRegisterRig rig("ARM7TDMI", "ARM7TDI", "v4T");
        ASSERT_TRUE(rig.control);
        ASSERT_TRUE(rig.connect()) << rig.host.lines.join('\n').toStdString();
        rig.debugRegister(1) = 0x19;
        ICEWindow window(QStringLiteral("EmbeddedICE Registers"), QPixmap(), QStringLiteral("ICEWindow"), nullptr,
                         QStringLiteral("$arm_ide_ice_window"));
        rig.control->calls.clear();
        window.update();
        QTreeWidgetItem *status = findRow(window.list(), "Debug Registers", "Debug Status");
        QTreeWidgetItem *mask = findRow(window.list(), "Watchpoint 1", "Data Mask");
        ASSERT_TRUE(status && mask);
        EXPECT_EQ(status->text(1), "reading...");
        EXPECT_EQ(mask->text(1), "reading...");
        EXPECT_TRUE(rig.control->calls.empty()) << rig.control->calls.front();
        EXPECT_EQ(host.runAll(), 1) << "one access for every row";
        EXPECT_EQ(BitFieldListView::base(status)->value, 0x19u);
        const QString shown = status->text(1);
        EXPECT_NE(shown, "reading...");

        // The next stop: what was read before stays until the new value is in.
        rig.debugRegister(1) = 0x09;
        window.update();
        window.update(); // asked again while the first is out: one more round after it
        EXPECT_EQ(status->text(1), shown);
        EXPECT_EQ(host.runAll(), 2);
        EXPECT_EQ(BitFieldListView::base(status)->value, 0x09u);

        // A write waits for its access, then the rows are read again from the register.
        window.list()->setValue(BitFieldListView::base(mask), QStringLiteral("0x12345678"));
        EXPECT_NE(rig.debugRegister(19), 0x12345678u);
        host.runAll();
        EXPECT_EQ(rig.debugRegister(19), 0x12345678u);
        EXPECT_EQ(BitFieldListView::base(mask)->value, 0x12345678u);

        // A failed write is told, and the row shows what the register holds.
        window.list()->setValue(BitFieldListView::base(mask), QStringLiteral("0x1"));
        host.failNext = QStringLiteral("write failed: the probe refused");
        host.runAll();
        EXPECT_EQ(host.lastError(), "write failed: the probe refused");
        EXPECT_EQ(rig.debugRegister(19), 0x12345678u);
        EXPECT_EQ(BitFieldListView::base(mask)->value, 0x12345678u);

        // A read that fails shows its failure on the rows it did not read.
        window.update();
        host.failNext = QStringLiteral("read failed: time-out");
        host.runAll();
        EXPECT_EQ(status->text(1), "read failed: time-out");

        // Disconnected while a round is out: its end changes nothing of the empty list.
        window.update();
        window.onDisconnect();
        host.runAll();
        EXPECT_EQ(window.list()->topLevelItemCount(), 0);
    }
    {
        DebugRegisterRig rig("ARM7TDMI", "ARM7TDI", "v4T", "ETM+ETB");
        ASSERT_TRUE(rig.control);
        rig.debugRegister(0x1000 + 1) = 0x80000000u | (1u << 13) | 2;
        rig.debugRegister(0x1000 + 121) = 0x4114F240;
        rig.debugRegister(0x2000 + 1) = 0x400; // ETB RAM depth
        ASSERT_TRUE(rig.connect()) << rig.host.lines.join('\n').toStdString();
        ETMWindow window(QStringLiteral("ETM Registers"), QPixmap(), QStringLiteral("ETMWindow"), nullptr,
                         QStringLiteral("$arm_ide_etm_window"));
        rig.control->calls.clear();
        window.onConnect();
        QTreeWidgetItem *depth = findRow(window.list(), "ETB", "RAM Depth");
        QTreeWidgetItem *control = findRow(window.list(), "ETB", "Control");
        QTreeWidgetItem *event =
            findRow(window.list(), "TraceEnable", QString::fromLatin1(ARMETMInterface::getRegisterName(8)));
        ASSERT_TRUE(depth && control && event);
        EXPECT_EQ(depth->text(1), "reading...");
        EXPECT_EQ(event->text(1), "reading...");
        EXPECT_TRUE(rig.control->calls.empty()) << rig.control->calls.front();
        host.runAll();
        EXPECT_EQ(BitFieldListView::base(depth)->value, 0x400u);
        EXPECT_EQ(BitFieldListView::base(event)->value, 0x6Fu) << "the session's default, from the ETM's cache";

        // An ETB write waits for its access; an ETM value goes to the cache in turn.
        window.list()->setValue(BitFieldListView::base(control), QStringLiteral("1"));
        window.list()->setValue(BitFieldListView::base(event), QStringLiteral("0x10"));
        EXPECT_EQ(rig.debugRegister(0x2000 + 8), 0u);
        EXPECT_EQ(window.written().value(8), 0x10u);
        host.runAll();
        EXPECT_EQ(rig.debugRegister(0x2000 + 8), 1u);
        EXPECT_EQ(BitFieldListView::base(event)->value, 0x10u);
        EXPECT_EQ(BitFieldListView::base(control)->value, 1u);
        window.list()->setValue(BitFieldListView::base(control), QStringLiteral("0"));
        host.failNext = QStringLiteral("write failed: the probe refused");
        host.runAll();
        EXPECT_EQ(host.lastError(), "write failed: the probe refused");
        EXPECT_EQ(BitFieldListView::base(control)->value, 1u) << "read again: the ETB kept its value";
        window.onDisconnect();
    }
}
