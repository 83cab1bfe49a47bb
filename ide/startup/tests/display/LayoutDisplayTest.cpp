// The IDE's first run (an empty user directory) on a solution, on a virtual X display with a
// window manager: the main window and each perspective's layout stay inside the screen's
// available area, whatever the screen (the test runs at 1280x1024 and at 1024x768). Pictures
// of each layout go into layouts/ in the build tree.
#include "ide/startup/IdeStartup.h"

#include "foundation/QTxHost.h"
#include "ide/mainwindow/OmbrelWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The widest minimum sizes under the window, for the failure message.
QString widestMinimums(QWidget *window)
{
    struct Entry {
        int width;
        QString what;
    };
    std::vector<Entry> entries;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        const int width = std::max(w->minimumSizeHint().width(), w->minimumWidth());
        entries.push_back({width, QStringLiteral("%1 %2 (%3)")
                                      .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                                      .arg(w->windowTitle())});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.width > b.width; });
    QStringList lines;
    for (size_t i = 0; i < std::min<size_t>(entries.size(), 25); ++i)
        lines << QStringLiteral("  %1 %2").arg(entries[i].width).arg(entries[i].what);
    return lines.join(QLatin1Char('\n'));
}

TEST(FirstRunLayout, TheWindowAndEveryPerspectiveFitTheScreen)
{
    // A copy of the bundled example, opened from the command line as on the debug road.
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString example = scratch.filePath(QStringLiteral("hello-serve"));
    QDir().mkpath(example);
    const QDir from(QStringLiteral(DRAVO_SOURCE_DIR "/examples/hello-serve"));
    for (const QString &f : from.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(from.filePath(f), example + QLatin1Char('/') + f));
    QTx::setApplicationPath(DRAVO_BINARY_DIR "/bin/dravoombrel", 1);
    static QByteArray words[] = {"dravoombrel", "-rootuserdir", scratch.filePath(QStringLiteral("user")).toLocal8Bit(),
                                 "-save-settings-off", "-set-setting", "Environment/Splash Screen=0", "-set-setting",
                                 "Environment/Internet/Check Updates=No", "-set-setting",
                                 "Environment/Internet/Check Packages=No",
                                 (example + QStringLiteral("/hello-serve.wzp")).toLocal8Bit()};
    static char *argv[std::size(words)];
    for (size_t i = 0; i < std::size(words); ++i)
        argv[i] = words[i].data();
    auto *ide = new IdeStartup(*qApp);
    ASSERT_EQ(ide->configure(int(std::size(words)), argv), -1);
    ASSERT_EQ(ide->handOff(nullptr), -1);
    ide->build();
    ASSERT_TRUE(ide->openedSolutionFromCommandLine());
    OmbrelWindow *window = ide->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    const QRect available = window->screen()->availableGeometry();
    const QString pictures = QStringLiteral(DRAVO_BINARY_DIR "/ide/startup/layouts");
    QDir().mkpath(pictures);
    const auto fits = [&](const char *what) {
        // The window manager places and sizes the frame after Qt asks: the frame is read once
        // nothing changes any more.
        QRect last;
        (void)QTest::qWaitFor([&] {
            const QRect now = window->frameGeometry();
            const bool settled = now == last;
            last = now;
            return settled;
        }, 3000);
        QTest::qWait(200);
        window->grab().save(QStringLiteral("%1/%2x%3-%4.png")
                                .arg(pictures)
                                .arg(available.width())
                                .arg(available.height())
                                .arg(QString::fromLatin1(what)));
        const QRect frame = window->frameGeometry();
        // The layout itself must fit: a window manager may squeeze an oversized frame onto the
        // screen, which then cuts off the window's right part.
        const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
        const QSize borders = frame.size() - window->geometry().size();
        EXPECT_LE(least.width() + borders.width(), available.width()) << what << "; widest minimum sizes:\n"
                                                                      << widestMinimums(window).toStdString();
        EXPECT_LE(least.height() + borders.height(), available.height()) << what;
        EXPECT_TRUE(available.contains(frame))
            << what << ": the window " << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
            << window->frameGeometry().width() << "x" << window->frameGeometry().height()
            << " leaves the screen's available " << available.width() << "x" << available.height()
            << "; widest minimum sizes:\n"
            << widestMinimums(window).toStdString();
    };
    // A first run shows the window maximized (the setting's default); then as a plain window
    // where the first run puts it, which the layouts must not grow past the screen either.
    fits("first-run");
    for (const bool maximized : {true, false}) {
        SCOPED_TRACE(maximized ? "maximized" : "normal");
        if (!maximized) {
            window->showNormal();
            window->setGeometry(QRect(QPoint(50, 50), QPoint(699, 489)));
        }
        for (const char *perspective : {"Standard", "Debug", "Browse", "Help", "Hide Docks", "Welcome"}) {
            SCOPED_TRACE(perspective);
            window->setPerspective(QString::fromLatin1(perspective));
            fits((QString::fromLatin1(maximized ? "maximized-" : "normal-") + QString::fromLatin1(perspective))
                     .toLatin1()
                     .constData());
        }
    }
}

} // namespace
