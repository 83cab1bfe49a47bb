// What the widget kit asks of the subsystems above it: the main window, the project model, the
// disk explorer and the Forth system. Each declares a small interface here that the higher
// layer (or the program) installs at start-up; until then the kit works with harmless answers.
#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class ProjectElement;

// The main window's part.
class ToolkitWindowServices
{
public:
    virtual ~ToolkitWindowServices() = default;
    // The main window, parent of the multi-actions and tools the GUI definition makes.
    virtual QObject *window() = 0;
    // The name of the perspective shown now ("Standard", "Debug", ...).
    virtual QString activePerspective() const = 0;
    // The name of the active build configuration.
    virtual QString buildConfiguration() const = 0;
};

// The project model's part. Elements are passed through, never looked into.
class ToolkitProjectServices
{
public:
    virtual ~ToolkitProjectServices() = default;
    // The configurations of the solution that holds the element (the loaded one for null),
    // sorted; flags 1 "Common", 2 the hidden ones, 4 the others. "Common" alone when empty.
    virtual QStringList configurations(ProjectElement *element, int flags) const = 0;
    virtual bool haveSolution() const = 0;
    // Calls visit with the file path and the file name of every file element of the loaded
    // solution in tree order, depth first, leaving out whatever lies below a configuration.
    virtual void forEachSolutionFile(const std::function<void(const QString &path, const QString &name)> &visit) const = 0;
    // Every file-name extension of the file-dialog filter groups (without the dot).
    virtual QStringList allExtensions() const = 0;
};

// The address field's helpers from the disk explorer and the Forth system.
class AddressFieldServices
{
public:
    virtual ~AddressFieldServices() = default;
    // The disk explorer's icon of a file or directory; null for none.
    virtual QPixmap filePresentationPixmap(const QFileInfo &file) = 0;
    // Runs the line through a fresh Forth interpreter; errors are the runner's own business.
    virtual void runForthLine(const QByteArray &line) = 0;
};

// Null until installed: no parent window, perspective "Standard", an empty build configuration;
// no solution, "Common" as the only configuration, no extensions; no icons, lines not run.
extern ToolkitWindowServices *toolkitWindowServices;
extern ToolkitProjectServices *toolkitProjectServices;
extern AddressFieldServices *addressFieldServices;

namespace toolkit {
QObject *mainWindow();
QString activePerspective();
QString buildConfiguration();
QStringList configurations(ProjectElement *element, int flags);
} // namespace toolkit
