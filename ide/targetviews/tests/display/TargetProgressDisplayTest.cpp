// The progress of long target work on a virtual display with a window manager: the modal
// progress dialog shows while a range of memory is erased on the GUI thread, and a click on its
// Cancel button stops the erase.
#include "ide/targetviews/TargetProgressHost.h"

#include "foundation/HException.h"
#include "ide/targetviews/core/TargetMemoryCommands.h"
#include "ide/targetviews/core/TargetWindowHost.h"
#include "target/tests/TargetTestSupport.h"
#include "tests/common/TestUtil.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Memory everywhere whose erase takes one request per 16 bytes and does nothing.
class SlowEraseMemory : public TargetMemoryInterface
{
public:
    void pokeBytes(unsigned, unsigned, const unsigned char *) override {}
    void peekBytes(unsigned, unsigned length, unsigned char *data) override { std::fill(data, data + length, 0xFF); }
    unsigned optimumEraseBytesFragment() const override { return 16; }
    void eraseBytes(unsigned, unsigned length, unsigned *, unsigned *) override { erased += length; }
    unsigned long long erased = 0;
};

struct NoFeedback : ProgrammingFeedback
{
    void verifyComplete() override {}
    bool compareDifferences() override { return false; }
    void showDifferences(const QString &, const LoadFileSectionList &, const QString &, const LoadFileSectionList &,
                         unsigned) override {}
};

TEST(TargetProgressDisplay, CancelButtonStopsAnErase)
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    TargetProgressHost progress(&window);
    progress.setShowAfter(0);
    SlowEraseMemory memory;
    // MemoryTarget takes a recording host; this one reports to the progress host instead.
    struct Target : MemoryTarget
    {
        Target(TargetMemoryInterface *m, TargetInterfaceHelperFunctions *h) : MemoryTarget(m, m, nullptr, 0x9FFFF)
        {
            hostCallbacks = h;
        }
    } slow(&memory, &progress);
    slow.connect(QString(), false);

    // On a loaded display the first click can come before the window manager has placed the
    // dialog under the pointer: while the dialog stays up, the click is repeated.
    bool clicked = false;
    QElapsedTimer sinceClick;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QProgressDialog *dialog = progress.progressDialog();
        if ((clicked && sinceClick.elapsed() < 500) || !dialog || !dialog->isVisible())
            return;
        QPushButton *cancel = nullptr;
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            if (button->isVisible())
                cancel = button;
        if (!cancel)
            return;
        clicked = true;
        sinceClick.start();
        const QPoint at = cancel->mapToGlobal(cancel->rect().center());
        const auto r = dravo::test::runTool("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()),
                                                        "click", "1"});
        ASSERT_EQ(r.exitCode, 0) << "xdotool is needed (scripts/install-deps): " << r.err.constData();
    });
    poll.start(20);
    StandaloneTargetWindowHost host;
    NoFeedback feedback;
    QString message;
    try {
        TargetMemoryCommands::doProgrammingAction(host, &slow, QString(), QString(), QString(), "0", "0x08000000",
                                                  "Erase Range", feedback);
    } catch (const HException &e) {
        message = e.message();
    } catch (const OmbrelCancelException &) {
        message = QStringLiteral("cancelled");
    }
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(message.contains("cancel", Qt::CaseInsensitive)) << message.toStdString();
    EXPECT_LT(memory.erased, 0x08000000ull);
    EXPECT_GT(progress.eventLoopRuns, 1);
    EXPECT_EQ(slow.loadNestingLevel(), 0);
}

} // namespace
