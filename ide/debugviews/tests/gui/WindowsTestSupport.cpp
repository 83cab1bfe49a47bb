/*
 * Gives each window test its own user data folder and settings store, published through
 * process-wide state that is cleared again at the end, and grabs widgets into images saved as PNG
 * files.
 */
#include "ide/debugviews/tests/gui/WindowsTestSupport.h"

#include "foundation/UserData.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

void WindowsTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    setRootUserDataDir(dir.filePath(QStringLiteral("user")));
    settings = std::make_unique<EnvironmentSettings>();
    environment = settings.get();
    settings->createEntries();
}

void WindowsTest::TearDown()
{
    // environment does not own the settings, so it is cleared before the reset that would leave it
    // dangling.
    environment = nullptr;
    settings.reset();
    setRootUserDataDir(QString());
}

QImage WindowsTest::render(QWidget *w, const QString &name, QSize size)
{
    w->resize(size);
    w->show();
    QApplication::processEvents();
    const QImage image = w->grab().toImage();
    const QString pictures = QStringLiteral(DRAVO_BINARY_DIR "/ide/debugviews/pictures");
    QDir().mkpath(pictures);
    const QString scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                              ? QStringLiteral("@") + qEnvironmentVariable("QT_SCALE_FACTOR")
                              : QString();
    // A non-fatal check, since a function returning a value cannot use ASSERT.
    EXPECT_TRUE(image.save(pictures + QLatin1Char('/') + name + scale + QStringLiteral(".png")));
    return image;
}
