// The Downloads window over a real queue and a loopback server that stalls: a row per visible
// download (none for hidden ones), the progress bar and stop button while the size is known,
// the stop button ending the transfer, the context menu's two commands, and the painting of a
// row (the rule at its top, the bar's frame, a long address elided inside the row) probed in
// pixels.
#include "ide/packages/DownloadQueue.h"
#include "ide/packages/gui/DownloadsWindow.h"
#include "ui/docking/dialogs/OmbrelDialog.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

class Server
{
public:
    explicit Server(const QString &root) : root(root)
    {
        process.start("python3", {DRAVO_SOURCE_DIR "/ide/packages/tests/data/misbehaving_server.py", root,
                                  root + "/requests.log", "120"});
        if (process.waitForStarted(10000) && process.waitForReadyRead(10000))
            port = quint16(process.readLine().trimmed().toUInt());
    }
    ~Server()
    {
        process.kill();
        process.waitForFinished(5000);
    }
    QUrl url(const QString &path) const { return QUrl(QString("http://127.0.0.1:%1%2").arg(port).arg(path)); }
    QString root;
    QProcess process;
    quint16 port = 0;
};

bool waitUntil(const std::function<bool()> &condition, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < ms)
        QTest::qWait(20);
    return condition();
}

TEST(DownloadsWindow, RowsProgressStopAndMenu)
{
    QTemporaryDir dir;
    QFile file(dir.path() + "/stall-big.bin");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(100000, 'z'));
    file.close();
    QFile small(dir.path() + "/small.bin");
    ASSERT_TRUE(small.open(QIODevice::WriteOnly));
    small.write("hello");
    small.close();
    Server server(dir.path());
    ASSERT_NE(server.port, 0);

    DownloadQueue queue;
    DownloadsWindow window(&queue, nullptr);
    window.resize(400, 300);
    window.show();
    DownloadsListView *list = window.listView();
    const QString out = dir.path() + "/out";

    const DownloadInfo *hidden = queue.download(server.url("/small.bin"), out, nullptr, DownloadQueue::DownloadHidden);
    const DownloadInfo *stalled = queue.download(server.url("/stall-big.bin"), out, nullptr, DownloadQueue::DownloadCancellable);
    ASSERT_TRUE(waitUntil([&] { return hidden->finished && stalled->bytesTotal == 100000; }))
        << hidden->finished << " " << hidden->error.toStdString() << " " << stalled->bytesTotal << " " << stalled->bytesDone;
    ASSERT_EQ(list->topLevelItemCount(), 1) << "a hidden download has no row";
    auto *row = static_cast<DownloadsListViewItem *>(list->topLevelItem(0));
    EXPECT_EQ(row->text(0), server.url("/stall-big.bin").toString());
    EXPECT_EQ(row->height(), 64);
    ASSERT_TRUE(row->stopShown());

    // The row as drawn: the grey rule across its top and, at the bar's place, its frame.
    QApplication::processEvents();
    const QRect rect = list->visualItemRect(row);
    const QImage picture = list->viewport()->grab().toImage();
    EXPECT_EQ(QColor(picture.pixel(rect.left() + 100, rect.top())), QColor(204, 204, 204));
    const QColor base = list->palette().color(QPalette::Base);
    const int barY = rect.top() + rect.height() / 2;
    int different = 0;
    for (int x = rect.left() + 60; x < rect.right() - 40; ++x)
        different += QColor(picture.pixel(x, barY)) != base ? 1 : 0;
    EXPECT_GT(different, 0) << "no progress bar is drawn";

    // The stop button ends the stalled transfer at once.
    const QPoint stop = rect.topLeft() + row->stopRect(rect.width()).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, stop);
    ASSERT_TRUE(waitUntil([&] { return stalled->finished; }, 5000)) << "the stop button did not end the transfer";
    EXPECT_FALSE(stalled->error.isEmpty());
    EXPECT_TRUE(row->text(1).startsWith("Cancelled - 127.0.0.1")) << row->text(1).toStdString();
    EXPECT_EQ(row->height(), 48);
    EXPECT_EQ(row->toolTip(0), server.url("/stall-big.bin").toString() + "\nCancelled");
    EXPECT_EQ(QDir(out).entryList({"stall-big.bin.part*"}, QDir::Files | QDir::Hidden), QStringList());

    // A download the server refuses: its row says it failed, its tool tip why.
    const DownloadInfo *refused = queue.download(server.url("/no-such.bin"), out, nullptr, 0);
    ASSERT_TRUE(waitUntil([&] { return refused->finished; }, 10000));
    ASSERT_EQ(list->topLevelItemCount(), 2);
    auto *failed = static_cast<DownloadsListViewItem *>(list->topLevelItem(1));
    if (failed->text(0) != server.url("/no-such.bin").toString())
        failed = static_cast<DownloadsListViewItem *>(list->topLevelItem(0));
    EXPECT_EQ(failed->text(1), "Failed - 127.0.0.1");
    EXPECT_EQ(failed->toolTip(0), server.url("/no-such.bin").toString() + "\nFailed: " + refused->error);
    EXPECT_FALSE(refused->error.isEmpty());

    // A row narrower than its address: the address loses its middle to an ellipsis and fits
    // the room beside the icon (the tool tip gives it whole); nothing is drawn in the row's
    // right margin.
    window.resize(240, 300);
    QApplication::processEvents();
    const QRect narrow = list->visualItemRect(failed);
    const QFontMetrics metrics(list->font());
    const QString shown = failed->shownAddress(metrics, narrow.width());
    EXPECT_NE(shown, failed->text(0));
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith("http://127.")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("/no-such.bin")) << shown.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(shown), DownloadsListViewItem::textRoom(narrow.width()));
    const QImage cut = list->viewport()->grab().toImage();
    int inMargin = 0;
    for (int y = narrow.top() + 2; y < narrow.bottom(); ++y)
        for (int x = narrow.right() - DownloadsListViewItem::margin + 2; x <= narrow.right(); ++x)
            inMargin += QColor(cut.pixel(x, y)) != base ? 1 : 0;
    EXPECT_EQ(inMargin, 0) << "text is drawn into the row's right margin";

    // View Containing Directory: disabled with no row selected; where the folder cannot be
    // shown the user is told why (no file manager: xdg-open is not on the PATH; the folder gone).
    list->clearSelection();
    EXPECT_FALSE(std::unique_ptr<QMenu>(list->makeContextMenu())->actions().at(0)->isEnabled());
    failed->setSelected(true);
    QStringList asked;
    OmbrelMessageBox::setHandler([&](const OmbrelMessageBox::Request &r) {
        asked << r.text + " | " + r.informativeText;
        return int(OmbrelDialog::Ok);
    });
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray("/nonexistent"));
    std::unique_ptr<QMenu>(list->makeContextMenu())->actions().at(0)->trigger();
    qputenv("PATH", path);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.at(0).startsWith("Cannot start file manager | ")) << asked.at(0).toStdString();
    EXPECT_TRUE(asked.at(0).contains(out.toHtmlEscaped())) << asked.at(0).toStdString();
    ASSERT_TRUE(QDir(out).removeRecursively());
    std::unique_ptr<QMenu>(list->makeContextMenu())->actions().at(0)->trigger();
    OmbrelMessageBox::setHandler({});
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked.at(1).startsWith("Cannot show the download's folder | ")) << asked.at(1).toStdString();
    EXPECT_TRUE(asked.at(1).contains("does not exist")) << asked.at(1).toStdString();

    // The context menu, and Clear History emptying the list and the history.
    std::unique_ptr<QMenu> menu(list->makeContextMenu());
    QStringList texts;
    for (QAction *a : menu->actions())
        texts << a->text();
    EXPECT_EQ(texts, (QStringList{"&View Containing Directory", "&Clear History"}));
    EXPECT_FALSE(queue.history().isEmpty());
    menu->actions().at(1)->trigger();
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_TRUE(queue.history().isEmpty());
}

TEST(DownloadsWindow, CancelEndsQueuedAndRunningDownloads)
{
    QTemporaryDir dir;
    QFile file(dir.path() + "/stall-x.bin");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1000, 'x'));
    file.close();
    Server server(dir.path());
    ASSERT_NE(server.port, 0);
    DownloadQueue queue;
    std::vector<const DownloadInfo *> infos;
    for (int i = 0; i < DownloadQueue::maxActive + 1; ++i)
        infos.push_back(queue.download(server.url("/stall-x.bin"), dir.path() + "/out", nullptr, 0));
    EXPECT_EQ(queue.activeDownloads(), DownloadQueue::maxActive);
    for (const DownloadInfo *info : infos)
        queue.cancel(info);
    ASSERT_TRUE(waitUntil([&] { return std::all_of(infos.begin(), infos.end(), [](const DownloadInfo *i) { return i->finished; }); },
                          5000));
    EXPECT_EQ(queue.activeDownloads(), 0);
    for (const DownloadInfo *info : infos)
        EXPECT_FALSE(info->error.isEmpty());
}

} // namespace
