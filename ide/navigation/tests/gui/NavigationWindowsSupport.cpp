/*
 * Gives a test a world of its own: the constructor installs settings, macros, a project system and
 * a recording main window as the program's globals, and the destructor takes them out again. A
 * test calls load to write and open a solution, and the named project becomes the main window's
 * active one. Calls that would move the editor end up as strings in visits, which the tests
 * compare and clear. Because this state is global, the lives of two worlds must not overlap.
 */
#include "NavigationWindowsSupport.h"

#include "foundation/UserData.h"
#include "project/SolutionFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace navtest {

void RecordingMainWindow::goToBookmarkWithSnapback(const Bookmark &record, const QString &text)
{
    // The directory is left out because it is a temporary one whose path differs from run to run.
    visits << QStringLiteral("%1:%2 %3").arg(QFileInfo(record.url()).fileName()).arg(record.line()).arg(text);
}

void RecordingMainWindow::goToBookmark(const Bookmark &record, const QString &context)
{
    visits << QStringLiteral("%1:%2 %3").arg(QFileInfo(record.url()).fileName()).arg(record.line()).arg(context);
}

void RecordingMainWindow::processEventsBusy()
{
    ++eventTurns;
    if (onTurn)
        onTurn();
    NavigationMainWindow::processEventsBusy();
}

QString NavigationWorld::Catalogue::message(const QString &key) const
{
    if (key == QLatin1String("Windows/Outline/Preview Refresh Mode.enumerates"))
        return QStringLiteral("Manually;On Save");
    return {};
}

NavigationWorld::NavigationWorld()
{
    EXPECT_TRUE(dir.isValid() && userDir.isValid());
    savedCatalogue = stringProvider;
    // Installed before the settings are created, since they read the refresh mode's choices from
    // it.
    stringProvider = &catalogue;
    setRootUserDataDir(userDir.path());
    settings = std::make_unique<EnvironmentSettings>();
    environment = settings.get();
    settings->createEntries();
    savedMacros = macroSystem;
    macroSystem = &macros;
    projects = std::make_unique<ProjectSystem>();
    projectSystem = projects.get();
    setNavigationMainWindow(&mainWindow);
}

NavigationWorld::~NavigationWorld()
{
    setNavigationMainWindow(nullptr);
    // The solution is closed while the project system, macros and settings are still installed.
    // Each global is then cleared or put back before the object behind it is destroyed, so it does
    // not point at a dead object.
    if (projects->haveSolution())
        projects->closeSolution();
    projectSystem = nullptr;
    projects.reset();
    macroSystem = savedMacros;
    environment = nullptr;
    settings.reset();
    stringProvider = savedCatalogue;
}

QString NavigationWorld::write(const QString &name, const QByteArray &text)
{
    const QString file = dir.filePath(name);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly)) << name.toStdString();
    out.write(text);
    return file;
}

ProjectElement *NavigationWorld::load(const QString &solutionXml, const QString &project)
{
    const QString file = write(QStringLiteral("s.wzp"), solutionXml.toUtf8());
    // A second call in the same test replaces s.wzp, so the solution loaded before is closed
    // first.
    if (projects->haveSolution())
        projects->closeSolution();
    try {
        projects->loadSolution(file);
    } catch (const SolutionLoadError &e) {
        ADD_FAILURE() << e.text().toStdString();
        return nullptr;
    }
    projects->loadedSolution();
    ProjectElement *found = projects->findProject(projects->solutionElement(), project);
    EXPECT_TRUE(found) << "no project " << project.toStdString();
    mainWindow.active = found;
    return found;
}

void NavigationWorld::touch(const QString &name, int seconds)
{
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(seconds), QFileDevice::FileModificationTime));
}

} // namespace navtest
