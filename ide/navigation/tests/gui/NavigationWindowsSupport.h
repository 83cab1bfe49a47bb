// Shared by the tests of the source navigator and code outline windows: settings, macros and a
// project system installed for one test, a solution of small C files on disk, and main-window
// services that record where the windows send the editor.
#pragma once

#include "foundation/Bookmark.h"
#include "foundation/MacroSystem.h"
#include "ide/navigation/gui/NavigationMainWindow.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "properties/EnvironmentSettings.h"
#include "properties/StringProvider.h"

#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace navtest {

class RecordingMainWindow : public NavigationMainWindow
{
public:
    void goToBookmarkWithSnapback(const Bookmark &record, const QString &text) override;
    void goToBookmark(const Bookmark &record, const QString &context) override;
    ProjectElement *activeProjectElement() const override { return active; }
    QString buildConfiguration() const override { return QStringLiteral("Debug"); }
    void processEventsBusy() override;

    ProjectElement *active = nullptr;
    // Run on every turn of the event loop during long work, when set.
    std::function<void()> onTurn;
    // "file:line text" of each visit, the file by its name.
    QStringList visits;
    int eventTurns = 0;
};

// Environment settings in a temporary user directory, a macro system and a project system,
// installed as the globals for the life of the object.
class NavigationWorld
{
public:
    NavigationWorld();
    ~NavigationWorld();

    // Writes the file (directories made) below the world's directory; returns its path.
    QString write(const QString &name, const QByteArray &text);
    // Loads the solution text, saved as "s.wzp" in the directory; returns the named project.
    ProjectElement *load(const QString &solutionXml, const QString &project);
    // Sets the file's modification time `seconds` from now.
    void touch(const QString &name, int seconds);
    QString path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QTemporaryDir userDir;
    std::unique_ptr<EnvironmentSettings> settings;
    MacroSystem macros;
    std::unique_ptr<ProjectSystem> projects;
    RecordingMainWindow mainWindow;

private:
    // The catalogue's choices of the outline's refresh mode, which the settings read.
    class Catalogue : public StringProvider
    {
    public:
        QString message(const QString &key) const override;
    };
    Catalogue catalogue;
    StringProvider *savedCatalogue = nullptr;
    MacroSystem *savedMacros = nullptr;
};

} // namespace navtest
