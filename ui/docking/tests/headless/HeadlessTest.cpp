// Without a GUI application no message box is made: popup writes the question out and takes the
// default answer. The command-line programs link no widget library and run without a display.
#include "ui/docking/dialogs/OmbrelMessageBox.h"

#include "properties/PropertyClass.h"
#include "properties/PropertyValue.h"
#include "properties/gui/PropertyValueGui.h"
#include "tests/common/TestUtil.h"
#include "ui/docking/tests/DockingTestValues.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

using B = OmbrelMessageBox;

using Flag = dravo::test::MemoryFlag;

// A widget made here would abort the process: no QApplication exists.
TEST(Headless, PopupPrintsAndTakesTheDefaultAnswer)
{
    ASSERT_EQ(qobject_cast<QCoreApplication *>(QCoreApplication::instance())->metaObject()->className(),
              QByteArray("QCoreApplication"));
    struct Case
    {
        const char *what;
        int buttons[3];
        int answer;
    };
    const Case cases[] = {
        {"default button", {B::Yes, B::No | B::Default, B::Cancel | B::Escape}, 4},
        {"first button without a default", {B::Retry, B::Abort | B::Escape, 0}, 6},
        {"lone Ok", {0, 0, 0}, 1},
    };
    for (const Case &c : cases) {
        testing::internal::CaptureStderr();
        const int answer = B::popup(B::Warning, nullptr, "Build", "Project changed", "Save it first?", c.buttons[0],
                                    c.buttons[1], c.buttons[2]);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer, c.answer) << c.what;
        EXPECT_EQ(err, "Build: Project changed\nSave it first?\n") << c.what;
    }
    // A suppressed question stays silent.
    Flag ask(false);
    testing::internal::CaptureStderr();
    EXPECT_EQ(B::popup(B::Question, nullptr, "c", "h", "t", B::Ok | B::AutoAnswerIfFalse, B::Cancel | B::Default, 0,
                       &ask),
              1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(ask.toBool()) << "no click, no write";
}

// Command-line programs run a QCoreApplication: no actions can exist there.
TEST(Headless, NoActionGroupWithoutAGuiApplication)
{
    PropertyClass flag(QStringLiteral("Flag"), QString(), QString(), QString(), QString(), true);
    SimplePropertyValue v(&flag);
    EXPECT_EQ(propertyActionGroup(v), nullptr);
}

// The libraries ldd resolves for an executable, all of them (those of its libraries too).
QString loadedLibraries(const QString &exe)
{
    QProcess ldd;
    ldd.start("ldd", {exe});
    if (!ldd.waitForFinished(20000) || ldd.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(ldd.readAllStandardOutput());
}

// No widget, GUI or window-system library (QtGui included: colours and fonts are texts in the
// headless libraries) among everything the executable loads, with the body beside it that it
// loads for a start with work to do (<exe>.body.so).
void expectNoDisplayLibraries(const QString &exe)
{
    ASSERT_TRUE(QFileInfo(exe).isExecutable()) << exe.toStdString();
    const QString body = exe + QStringLiteral(".body.so");
    const QString loaded = loadedLibraries(exe) + (QFileInfo::exists(body) ? loadedLibraries(body) : QString());
    ASSERT_TRUE(loaded.contains(QLatin1String("libQt6Core"))) << loaded.toStdString();
    for (const char *library : {"libQt6Gui", "libQt6Widgets", "libQt6XcbQpa", "libxcb", "libX11",
                                "libwayland", "libGL", "libEGL", "libfontconfig", "libfreetype"})
        EXPECT_FALSE(loaded.contains(QLatin1String(library))) << library;
}

// Every command-line program: no display library among those it loads, and it runs, printing
// its usage, with no display at all.
TEST(Headless, CommandLineProgramsNeedNoDisplay)
{
    DRAVO_REQUIRE_TOOL("ldd");
    const QDir programs(QStringLiteral(DRAVO_BINARY_DIR "/programs"));
    const QStringList names = programs.entryList({"dravo*"}, QDir::Dirs);
    ASSERT_GE(names.size(), 8);
    for (const QString &name : names) {
        // The IDE is the one program with a window.
        if (name == QLatin1String("dravoombrel"))
            continue;
        SCOPED_TRACE(name.toStdString());
        QString exe = programs.filePath(name + "/" + name);
        if (!QFileInfo(exe).exists())
            exe = QStringLiteral(DRAVO_BINARY_DIR "/bin/") + name;
        expectNoDisplayLibraries(exe);

        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        run.setProcessEnvironment(env);
        run.start(exe, {});
        ASSERT_TRUE(run.waitForFinished(20000));
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        const QString err = QString::fromLocal8Bit(run.readAllStandardError());
        for (const char *complaint : {"could not connect to display", "qt.qpa", "platform plugin"})
            EXPECT_FALSE(err.contains(QLatin1String(complaint), Qt::CaseInsensitive)) << err.toStdString();
    }
}

// Every test tool but those that draw widgets: the same, so a new tool is checked unless it is
// listed here as one with a window.
TEST(Headless, TestToolsWithoutAWindowNeedNoDisplay)
{
    DRAVO_REQUIRE_TOOL("ldd");
    const QStringList windowed = {"editorsheet", "listviewsheet", "stylegallery", "widgetsheet"};
    const QDir sources(QStringLiteral(DRAVO_SOURCE_DIR "/tests/tools"));
    const QStringList names = sources.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    int checked = 0;
    for (const QString &name : names) {
        if (windowed.contains(name) || !QFileInfo::exists(sources.filePath(name + "/CMakeLists.txt")))
            continue;
        SCOPED_TRACE(name.toStdString());
        expectNoDisplayLibraries(QStringLiteral(DRAVO_BINARY_DIR "/tests/tools/") + name + "/" + name);
        ++checked;
    }
    EXPECT_GE(checked, 8);
}

} // namespace
