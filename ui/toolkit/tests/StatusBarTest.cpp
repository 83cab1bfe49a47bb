// The status bar: timed bands on an injected clock, the band pixels and the message limit.
#include "ui/toolkit/widgets/OmbrelStatusBar.h"

#include "foundation/UserData.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValue.h"

#include "ui/toolkit/styles/OmbrelLinearGradient.h"
#include "ui/toolkit/widgets/TextIconLabel.h"
#include "WidgetSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QScreen>
#include <QStatusTipEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace dravo::test;
using G = OmbrelLinearGradient;

namespace {

class StatusBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clock = QDateTime(QDate(2026, 1, 1), QTime(12, 0, 0));
        OmbrelStatusBar::setClock([this] { return clock; });
        OmbrelStatusBar::setTimeoutSource([this] { return timeout; });
        OmbrelStatusBar::resetMarkedTime();
        bar.setSizeGripEnabled(false);
        bar.resize(400, 22);
    }
    void TearDown() override
    {
        OmbrelStatusBar::setClock({});
        OmbrelStatusBar::setTimeoutSource({});
    }
    void advance(int seconds) { clock = clock.addSecs(seconds); }

    QDateTime clock;
    int timeout = 3;
    OmbrelStatusBar bar;
};

TEST_F(StatusBarTest, MarkedMessagesHoldOffOrdinaryOnesForTheTimeout)
{
    struct Step {
        const char *what;
        int advance;        // seconds before the step
        int kind;           // 0 note / status tip, 1 find, 3 warning, 4 error, -1 removeMessage
        const char *text;
        int shownKind;      // afterwards
        const char *shownText;
    };
    const Step steps[] = {
        {"error", 0, 4, "build failed", 4, "build failed"},
        {"status tip within the timeout", 2, 0, "Open a file", 4, "build failed"},
        {"warning replaces at once", 0, 3, "unused variable", 3, "unused variable"},
        {"note within the timeout", 2, 0, "ready", 3, "unused variable"},
        // Qt reports only changed texts: a different one ends the band.
        {"note after the timeout", 1, 0, "idle", 0, "idle"},
        {"found", 0, 1, "3 matches", 1, "3 matches"},
        {"qt clear after the timeout", 5, 0, "", 0, ""},
        {"error then remove", 0, 4, "oops", 4, "oops"},
        {"remove", 0, -1, "", 4, ""},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        advance(s.advance);
        const QString text = QString::fromLatin1(s.text);
        switch (s.kind) {
        case 4: bar.error(text); break;
        case 3: bar.warning(text); break;
        case 1: bar.find(text); break;
        case -1: bar.removeMessage(); break;
        default:
            if (text.isEmpty())
                bar.clearMessage();
            else
                bar.note(text);
        }
        EXPECT_EQ(bar.shownKind(), s.shownKind);
        EXPECT_EQ(bar.shownText(), QString::fromLatin1(s.shownText));
    }
    // removeMessage leaves Qt's own message alone.
    EXPECT_EQ(bar.currentMessage(), QStringLiteral("oops"));
}

// Every find, warning and error posted is told, also one repeating the message shown, which
// Qt's messageChanged leaves out; notes are not.
TEST_F(StatusBarTest, EveryMarkedPostIsTold)
{
    QSignalSpy posted(&bar, &OmbrelStatusBar::posted);
    QSignalSpy changed(&bar, &QStatusBar::messageChanged);
    bar.error(QStringLiteral("refused"));
    bar.error(QStringLiteral("refused"));
    bar.warning(QStringLiteral("careful"));
    bar.find(QStringLiteral("2 matches"));
    bar.note(QStringLiteral("ready"));
    ASSERT_EQ(posted.size(), 4);
    const int kinds[] = {OmbrelStatusBar::Error, OmbrelStatusBar::Error, OmbrelStatusBar::Warning, OmbrelStatusBar::Found};
    const char *texts[] = {"refused", "refused", "careful", "2 matches"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(posted[i][0].toInt(), kinds[i]) << i;
        EXPECT_EQ(posted[i][1].toString(), QString::fromLatin1(texts[i])) << i;
    }
    EXPECT_EQ(changed.size(), 4) << "the repeated error changes no message";
}

TEST_F(StatusBarTest, TimeoutComesFromTheSource)
{
    timeout = 10;
    bar.error(QStringLiteral("e"));
    advance(9);
    bar.showMessage(QStringLiteral("tip 1"));
    EXPECT_EQ(bar.shownText(), QStringLiteral("e"));
    advance(1);
    bar.showMessage(QStringLiteral("tip 2"));
    EXPECT_EQ(bar.shownKind(), 0);
}

TEST_F(StatusBarTest, TimeoutFollowsTheEnvironmentSetting)
{
    // The real setting, read at every ordinary message: the shipped GUI definition's
    // catalogue gives it its texts; its stores live in a fresh directory.
    OmbrelStatusBar::setTimeoutSource({});
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    setRootUserDataDir(root.path());
    GUIBuilder builder;
    ASSERT_TRUE(builder.load(QStringLiteral(DRAVO_SOURCE_DIR "/ui/toolkit/data/ombrel.xml")));
    guiBuilder = &builder;
    {
        EnvironmentSettings settings;
        environment = &settings;
        settings.createEntries();
        PropertyValue *timeoutSetting = EnvironmentSettings::findProperty(QStringLiteral("Environment/Error Display Timeout"));
        ASSERT_NE(timeoutSetting, nullptr);
        EXPECT_EQ(timeoutSetting->toInt(), 3);
        timeoutSetting->setValue(QStringLiteral("6"));
        bar.error(QStringLiteral("e"));
        advance(5);
        bar.showMessage(QStringLiteral("tip 1"));
        EXPECT_EQ(bar.shownKind(), 4);
        advance(1);
        bar.showMessage(QStringLiteral("tip 2"));
        EXPECT_EQ(bar.shownKind(), 0);
        environment = nullptr;
    }
    guiBuilder = nullptr;
    stringProvider = nullptr;
    setRootUserDataDir(QString());
}

TEST_F(StatusBarTest, BandPixels)
{
    QPalette pal = bar.palette();
    pal.setColor(QPalette::Button, QColor(1, 2, 3));
    pal.setColor(QPalette::Text, QColor(0, 0, 1));
    bar.setPalette(pal);
    struct Case {
        int kind;
        QColor edge;
        int rightInset; // the band's right edge is limit - rightInset
    };
    const Case cases[] = {
        {4, QColor(102, 18, 23), 2},
        {3, QColor(154, 149, 25), 2},
        {1, QColor(77, 49, 141), 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        advance(10);
        if (c.kind == 4)
            bar.error(QStringLiteral("E"));
        else if (c.kind == 3)
            bar.warning(QStringLiteral("W"));
        else
            bar.find(QStringLiteral("F"));
        const QImage image = paintWidget(&bar);
        const int limit = bar.messageLimit();
        EXPECT_EQ(limit, 399);
        EXPECT_EQ(QColor(image.pixel(1, 1)), c.edge);
        EXPECT_EQ(QColor(image.pixel(limit - c.rightInset, 10)), c.edge);
        EXPECT_EQ(QColor(image.pixel(1, 20)), c.edge);
        // The gap before the items; the band covers it below the top row except for found items.
        EXPECT_EQ(QColor(image.pixel(limit - 3, 0)), QColor(1, 2, 3));
        EXPECT_EQ(QColor(image.pixel(limit - 3, 10)) == QColor(1, 2, 3), c.kind == 1);
    }
    // The gradient of an error runs down the band.
    advance(10);
    bar.error(QStringLiteral("E"));
    const QImage image = paintWidget(&bar);
    const G darkRed(int(G::FillDarkRed) | int(G::BorderAll));
    const float f = 1.0f / 20.0f; // row 2 of the band rows 1..20
    EXPECT_EQ(QColor(image.pixel(300, 2)), darkRed.colorAtFraction(f));
}

TEST_F(StatusBarTest, ItemWidgetsLimitTheBand)
{
    auto *item = new QLabel(QStringLiteral("Ln 1"), &bar);
    bar.addPermanentWidget(item);
    bar.show();
    bar.resize(400, 22);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar.messageLimit(), item->x());
    // An item at x = 4: only the gap, no band.
    item->move(4, 0);
    advance(10);
    bar.error(QStringLiteral("E"));
    const QImage image = paintWidget(&bar);
    EXPECT_NE(QColor(image.pixel(2, 10)), QColor(102, 18, 23));
}

TEST_F(StatusBarTest, ContextMenuLeavesTheBandAlone)
{
    bar.error(QStringLiteral("failed"));
    QSignalSpy requests(&bar, &OmbrelStatusBar::contextMenuRequested);
    QObject::connect(&bar, &OmbrelStatusBar::contextMenuRequested, &bar, [this] {
        advance(30);
        bar.showMessage(QStringLiteral("a menu item's status tip"));
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(105, 205));
    QApplication::sendEvent(&bar, &event);
    EXPECT_TRUE(event.isAccepted());
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests[0][0].toPoint(), QPoint(105, 205));
    EXPECT_EQ(bar.shownText(), QStringLiteral("failed"));
    EXPECT_EQ(bar.shownKind(), 4);
}

// The window removes the message at every key: with no band shown neither the bar nor the
// fields in it are painted again; a band shown is painted away (on screen, offscreen here).
TEST_F(StatusBarTest, RemovingNoMessagePaintsNothing)
{
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } counter;
    auto *field = new QLabel(QStringLiteral("Ln 1"), &bar);
    bar.addPermanentWidget(field);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    bar.installEventFilter(&counter);
    field->installEventFilter(&counter);
    const auto paintsAfter = [&](const std::function<void()> &change) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        counter.paints = 0;
        change();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        return counter.paints;
    };
    EXPECT_EQ(paintsAfter([this] { bar.removeMessage(); }), 0) << "nothing shown";
    EXPECT_GT(paintsAfter([this] { bar.error(QStringLiteral("failed")); }), 0);
    EXPECT_EQ(bar.shownText(), QStringLiteral("failed"));
    EXPECT_GT(paintsAfter([this] { bar.removeMessage(); }), 0) << "the band goes";
    EXPECT_EQ(bar.shownText(), QString());
    EXPECT_EQ(paintsAfter([this] { bar.removeMessage(); }), 0) << "already gone";
    EXPECT_EQ(bar.shownKind(), 4) << "the kind stays for the next band, as before";
}

// The caret's field changes at every key. Painting the window's background itself, it is painted
// again alone, not the bar and the window under it, and shows what it showed over the window's
// background before, a plain colour or a picture.
TEST_F(StatusBarTest, AFieldOverTheWindowsBackgroundIsPaintedAlone)
{
    struct PaintCounter : QObject {
        QHash<QObject *, int> paints;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                ++paints[o];
            return false;
        }
    };
    QPixmap picture(7, 5);
    picture.fill(QColor(200, 210, 220));
    {
        QPainter p(&picture);
        p.setPen(QColor(20, 90, 30));
        p.drawLine(0, 0, 6, 4);
        p.drawPoint(6, 0);
    }
    for (const QBrush &brush : {QBrush(QColor(230, 225, 200)), QBrush(picture)}) {
        const bool tiled = brush.style() == Qt::TexturePattern;
        QMainWindow window;
        QPalette palette = window.palette();
        palette.setBrush(QPalette::Window, brush);
        window.setPalette(palette);
        window.setCentralWidget(new QWidget);
        auto *statusBar = new OmbrelStatusBar(&window);
        statusBar->setSizeGripEnabled(false);
        window.setStatusBar(statusBar);
        auto *field = new TextIconLabel(statusBar, "caret-indicator");
        field->setFixedWidth(93);
        field->setText(0, QStringLiteral("Ln 1 Col 1"));
        statusBar->addPermanentWidget(field, 0);
        window.resize(403, 120);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const auto screenOf = [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
            return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        };
        const QRect at(field->mapTo(&window, QPoint()), field->size());
        ASSERT_GT(at.x(), 100) << tiled;
        // As the user saw it before: the field see-through, painted over the bar and window.
        field->setText(0, QStringLiteral("Ln 2 Col 17"));
        const QImage before = screenOf();
        field->setText(0, QStringLiteral("Ln 1 Col 1"));
        screenOf();

        field->setPaintsWindowBackground(true);
        EXPECT_TRUE(field->testAttribute(Qt::WA_OpaquePaintEvent));
        PaintCounter counter;
        for (QObject *o : std::initializer_list<QObject *>{&window, statusBar, field})
            o->installEventFilter(&counter);
        screenOf();
        counter.paints.clear();
        field->setText(0, QStringLiteral("Ln 2 Col 17"));
        const QImage after = screenOf();
        EXPECT_EQ(counter.paints.value(field), 1) << tiled;
        EXPECT_EQ(counter.paints.value(statusBar), 0) << tiled;
        EXPECT_EQ(counter.paints.value(&window), 0) << tiled;
        EXPECT_EQ(after.copy(at), before.copy(at)) << tiled;
        EXPECT_EQ(after, before) << tiled;
        // The old text is painted over, not left behind.
        field->setText(0, QStringLiteral("Ln 3"));
        EXPECT_NE(screenOf().copy(at), before.copy(at)) << tiled;
    }
}

// The status tips a window's menus send pass over the program's message: message() keeps what
// the program said until the program clears it; a note about the bar is not taken either.
TEST_F(StatusBarTest, StatusTipsAndNotesLeaveTheMessage)
{
    QMainWindow window;
    auto *statusBar = new OmbrelStatusBar(&window);
    window.setStatusBar(statusBar);
    statusBar->showMessage(QStringLiteral("Build complete"));
    QStatusTipEvent tip(QStringLiteral("Copy the message of the status bar to the clipboard."));
    QApplication::sendEvent(&window, &tip);
    EXPECT_EQ(statusBar->currentMessage(), QStringLiteral("Copy the message of the status bar to the clipboard."));
    EXPECT_EQ(statusBar->message(), QStringLiteral("Build complete"));
    QStatusTipEvent gone{QString()};
    QApplication::sendEvent(&window, &gone);
    EXPECT_EQ(statusBar->currentMessage(), QString());
    EXPECT_EQ(statusBar->message(), QStringLiteral("Build complete"));
    statusBar->showNote(QStringLiteral("The status bar shows no message to copy"), 3000);
    EXPECT_EQ(statusBar->message(), QStringLiteral("Build complete"));
    statusBar->clearMessage();
    EXPECT_EQ(statusBar->message(), QString());
}

} // namespace
