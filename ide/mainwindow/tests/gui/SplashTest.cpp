// The splash: its placement, its two text lines painted at the positions the layout rule gives
// (probed in the painted pixels), its fade-in and its timer.
#include "ide/mainwindow/Splash.h"

#include "foundation/Release.h"
#include "foundation/UserData.h"
#include "ide/mainwindow/core/DravoOmbrelEnvironmentSettings.h"
#include "properties/PropertyClass.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

class SplashTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        setRootUserDataDir(dir.path());
        settings = std::make_unique<DravoOmbrelEnvironmentSettings>();
        environment = settings.get();
        settings->setSaveSettings(false);
        settings->createEntries();
        // The choices' names come from the GUI definition's catalogue, not loaded here; only
        // their numbers count.
        settings->splashScreen->propertyClass()->setEnumerates(
            {QStringLiteral("None"), QStringLiteral("Fade In"), QStringLiteral("Show")});
    }
    void TearDown() override
    {
        environment = nullptr;
        settings.reset();
        setRootUserDataDir(QString());
    }
    // A plain picture of the product's size, so that text pixels stand out.
    static QPixmap picture()
    {
        QPixmap p(550, 300);
        p.fill(QColor(250, 250, 250));
        return p;
    }

    QTemporaryDir dir;
    std::unique_ptr<DravoOmbrelEnvironmentSettings> settings;
};

// Rows of the image that hold a pixel of the pen colour (64, 64, 64) right of column x0.
QList<int> textRows(const QImage &image, int x0)
{
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y)
        for (int x = x0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(64, 64, 64)) {
                rows << y;
                break;
            }
    return rows;
}

} // namespace

TEST_F(SplashTest, CentredFramedAndPaintedAtItsLines)
{
    settings->splashScreen->setValue(2);
    Splash s(nullptr, picture(), 0, QString(), false);
    EXPECT_EQ(s.objectName(), QStringLiteral("splash"));
    EXPECT_EQ(s.status(), QStringLiteral("Initializing..."));
    EXPECT_EQ(s.timer(), nullptr);
    EXPECT_DOUBLE_EQ(s.windowOpacity(), 1.0);
    // The picture in a one-pixel frame.
    EXPECT_EQ(s.size(), QSize(552, 302));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint centre((screen.left() + screen.right()) / 2, (screen.top() + screen.bottom()) / 2);
    EXPECT_EQ(s.pos(), QPoint(centre.x() - 552 / 2, centre.y() - 302 / 2));

    const QImage image = s.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Nothing is written left of column 310 (plus the frame).
    for (int y = 1; y < image.height() - 1; ++y)
        for (int x = 1; x < 310; ++x)
            ASSERT_NE(image.pixelColor(x, y), QColor(64, 64, 64)) << x << "," << y;
    const QFontMetrics metrics(s.font());
    const int baseline = 2 * s.height() / 3;
    const int second = baseline + metrics.lineSpacing() * 3 / 2;
    const QList<int> rows = textRows(image, 311);
    ASSERT_FALSE(rows.isEmpty());
    // The lines sit on their baselines (drawn one pixel in, inside the frame).
    const auto inLine = [&](int baselineY) {
        return std::any_of(rows.cbegin(), rows.cend(), [&](int y) {
            return y >= baselineY + 1 - metrics.ascent() && y <= baselineY + 1 + metrics.descent();
        });
    };
    EXPECT_TRUE(inLine(baseline));
    EXPECT_TRUE(inLine(second));
    for (int y : rows)
        EXPECT_TRUE((y >= baseline + 1 - metrics.ascent() && y <= baseline + 1 + metrics.descent()) ||
                    (y >= second + 1 - metrics.ascent() && y <= second + 1 + metrics.descent()))
            << "text row " << y;

    // A new status line is painted in place of the old one: a longer text reaches further right.
    const auto rightmost = [](const QImage &img, int y0, int y1) {
        int right = -1;
        for (int y = y0; y <= y1; ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y) == QColor(64, 64, 64))
                    right = std::max(right, x);
        return right;
    };
    const int before = rightmost(image, baseline + 1 - metrics.ascent(), baseline + 1 + metrics.descent());
    s.setStatus(QStringLiteral("Creating the breakpoints window and all its friends..."));
    const QImage after = s.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(rightmost(after, baseline + 1 - metrics.ascent(), baseline + 1 + metrics.descent()), before);
}

TEST_F(SplashTest, TimerHidesTheSplash)
{
    Splash s(nullptr, picture(), 300, QString(), false);
    ASSERT_NE(s.timer(), nullptr);
    EXPECT_EQ(s.timer()->objectName(), QStringLiteral("splash-screen-timer"));
    EXPECT_TRUE(s.timer()->isSingleShot());
    EXPECT_EQ(s.timer()->interval(), 300);
    EXPECT_TRUE(s.isVisible());
    // The outcome, not the signal: on a loaded machine the timer may fire while the splash
    // paints itself at once.
    QTRY_VERIFY_WITH_TIMEOUT(!s.isVisible(), 5000);
    EXPECT_FALSE(s.timer()->isActive());
}
