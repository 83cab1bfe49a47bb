// GoogleTest entry point with a Qt application object alive for every test.
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#ifdef DRAVO_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char **argv)
{
#ifdef DRAVO_TEST_GUI
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    // No test may read or write the developer's own settings: every test process gets a fresh
    // home directory, and the user data root follows it unless a test names another.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/dravo-test-home-XXXXXX"));
    if (home.isValid()) {
        qputenv("HOME", home.path().toLocal8Bit());
        qunsetenv("DRAVOWORKS_ROOT_USER_DIR");
    }
    ::testing::InitGoogleTest(&argc, argv);
    dravo::test::failTestsOnUnexpectedWarnings();
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
