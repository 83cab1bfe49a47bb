// The step runner interface: receives everything a build reports and runs its steps.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class ProjectElement;

// The build engine opens and closes groups, announces step counts and, for each step, sets a
// working directory, a command and the step's output and temporary files, then calls doit().
// A failing step sets the build's failed flag (BuildSystem::m_failed). Elements may be null
// everywhere, and endGroup() must be accepted with no group open.
class Builder
{
public:
    Builder() = default;
    Builder(const Builder &) = delete;
    Builder &operator=(const Builder &) = delete;
    virtual ~Builder();

    // flags: the build log's flags word.
    virtual void beginGroup(ProjectElement *element, const QString &text, int flags) = 0;
    virtual void endGroup(ProjectElement *element) = 0;
    virtual void init() = 0;
    virtual void setTotalSteps(ProjectElement *element, int steps);
    virtual void setDirectory(const QString &directory) = 0;
    // The program first, one item per command word; a word may contain blanks.
    virtual void setCommand(const QStringList &arguments) = 0;
    // "NAME=value" items; an empty list leaves the child the program's own environment.
    virtual void setEnvironment(const QStringList &environment) = 0;
    virtual void setOutputFiles(const QStringList &files) = 0;
    virtual void setTemporaryFiles(const QStringList &files) = 0;
    virtual void doit() = 0;
    virtual void nextStep();
    virtual void error(const QString &text) = 0;
    virtual void note(const QString &text);
    virtual void success(const QString &text);
    virtual void message(const QString &text);
    virtual void idle();
    // True for a builder that writes the steps out as a script instead of running them: the
    // rules then make no file themselves (temporary names, generated linker scripts), and
    // give steps that make them when the script runs.
    virtual bool writesScript() const { return false; }
    // True for a builder that only prints the commands: the rules then make no file either,
    // and name temporary files as a script would.
    virtual bool showsOnly() const { return false; }

    // The command as one line: the program in the host's form, then each argument after one
    // space; the program and every argument that contains a space are put in double quotation
    // marks. Nothing else is escaped.
    static QString commandLine(const QStringList &arguments);

    // The environment of a tool child: the program's own, LC_ALL=C so that the tools write
    // plain quotes and untranslated texts the diagnostic parsers recognise, then the step's
    // "NAME=value" items (an item without "=" is ignored).
    static QProcessEnvironment toolEnvironment(const QStringList &environment);

    // The count announced by the last setTotalSteps.
    int totalSteps() const { return m_totalSteps; }

protected:
    int m_totalSteps = 0;
};
