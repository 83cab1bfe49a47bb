// Build rules over a stand-in tool chain (tests/data/faketool): compile, link and archive steps
// run the tool, which writes its outputs and the compiler's dependency files like a real one
// and logs every run. Shared by the tests and the console builder.
#pragma once

#include "buildsystem/BuildServicesScope.h"
#include "buildsystem/Builder.h"
#include "buildsystem/StandardBuildSystem.h"

#include <QStringList>

#include <functional>
#include <memory>

class ProjectElement;
class ProjectSystem;

// A step runner that runs every step: the rules' built-in commands in-process, anything else as
// a child process in the step's directory. Each call is recorded as one line ("begin <text>",
// "end", "cmd <line>", "note <text>", "success <text>", "message <text>", "error <text>",
// "output <line>") and, with echo, printed. With exporting set, doit() runs nothing and adds
// the step to script as shell text instead.
class ProcessBuilder : public Builder
{
public:
    void beginGroup(ProjectElement *element, const QString &text, int flags) override;
    void endGroup(ProjectElement *element) override;
    void init() override;
    void setDirectory(const QString &directory) override { m_directory = directory; }
    void setCommand(const QStringList &arguments) override { m_command = arguments; }
    void setEnvironment(const QStringList &environment) override { m_environment = environment; }
    void setOutputFiles(const QStringList &) override {}
    void setTemporaryFiles(const QStringList &) override {}
    void doit() override;
    void error(const QString &text) override;
    void note(const QString &text) override { record("note " + text); }
    void success(const QString &text) override { record("success " + text); }
    void message(const QString &text) override { record("message " + text); }
    bool writesScript() const override { return exporting; }

    // The recorded lines that begin with prefix.
    QStringList callsStartingWith(const QString &prefix) const;

    QStringList calls;
    QStringList script;
    bool echo = false;
    bool exporting = false;
    // Called as each group opens, as a window that shows the element's state would be while
    // its step runs.
    std::function<void(ProjectElement *)> onGroup;

private:
    void record(const QString &line);

    QString m_directory;
    QStringList m_command;
    QStringList m_environment;
};

class FakeToolRules : public StandardBuildSystem
{
public:
    // tool: the fake tool's path; log: the file it logs to.
    FakeToolRules(const QString &tool, const QString &log);

    // "Compiling <name>", "Linking <name>" or "Archiving <name>", then the tool run in the
    // project directory: tool log cc|ld|ar outputPath inputs...
    void createCommandFor(ProjectElement *element, const QString &configuration, BuildAction action,
                          const QString &output, const QString &outputPath, const QStringList &inputs,
                          Builder *builder, bool quiet, bool clean, bool dependencyFile) override;
    // Counts the dependency files read.
    QStringList getObjectFileDependencies(const QString &projectDirectory, const QString &source,
                                          const QString &object) override;

    // Forgets the dependency lists kept in memory, as a new process starts without them.
    void forgetKeptDependencies() { dependencyCache.clear(); }

    QString tool;
    QString log;
    int dependencyFileReads = 0;
};

// The project system, the fake rules and the services that join them, installed as the
// globals while the object lives.
class FakeWorkspace
{
public:
    FakeWorkspace(const QString &tool, const QString &log);
    // With the given ARM rules instead of the stand-in tool chain (tool and log unused).
    explicit FakeWorkspace(std::unique_ptr<StandardBuildSystem> armRules);
    ~FakeWorkspace();

    // A solution read from an XML file of solution, project, folder, file and configuration
    // elements: their attributes are properties of the "Common" configuration (of the
    // configuration named by a configuration element's Name); a project's directory is
    // project_directory relative to the file's directory. Change times are cleared after
    // loading, as when a solution is opened. Empty on success, else what is wrong.
    QString load(const QString &path);

    BuildServicesScope scope;
    ProjectSystem *projects = nullptr;
    // The stand-in rules, or null with ARM rules.
    FakeToolRules *rules = nullptr;
    // The rules that build: the stand-in or the ARM rules.
    StandardBuildSystem *buildRules() const { return static_cast<StandardBuildSystem *>(scope.rules()); }
};
