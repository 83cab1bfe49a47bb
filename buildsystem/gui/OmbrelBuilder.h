// The IDE's step runner: every build step runs as a child process (or as a built-in command of
// the build rules), its output lines reach the main build log one at a time, standard error
// first, and a failed step removes the files it was to make. Inside a BuildRun the child is
// waited for by the run (the event loop goes on); elsewhere the runner handles the window's
// events itself while it waits.
#pragma once

#include "buildsystem/Builder.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

class BuildLog;
class BuildLogItem;
class BuildRun;
class QProcess;

class OmbrelBuilder : public Builder
{
public:
    // log: where the build reports (the main build log when null).
    explicit OmbrelBuilder(BuildLog *log = nullptr);
    ~OmbrelBuilder() override;

    // Stops the running step (the main window's cancel commands call it, then cancel the build).
    static void kill();
    static bool running() { return m_process != nullptr; }

    void beginGroup(ProjectElement *element, const QString &text, int flags) override;
    void endGroup(ProjectElement *element) override;
    void setTotalSteps(ProjectElement *element, int steps) override;
    void nextStep() override;
    void error(const QString &text) override;
    void note(const QString &text) override;
    void message(const QString &text) override;
    void success(const QString &text) override;
    void idle() override;
    void setDirectory(const QString &directory) override;
    void setCommand(const QStringList &arguments) override;
    void setEnvironment(const QStringList &environment) override;
    void setOutputFiles(const QStringList &files) override;
    void setTemporaryFiles(const QStringList &files) override;
    void init() override;
    void doit() override;

private:
    BuildLog *log() const;
    void failed();
    // The step's child inside a build run: waited for by the run, without an event loop here.
    void runInBuild(BuildRun &run, const QString &program);
    // Starts the step's command in process (the log told where and what runs); false, with the
    // step failed and the log told, when it cannot start.
    bool startProcess(QProcess &process, const QString &program);

    BuildLog *m_log;
    QString m_groupText;
    QString m_directory;
    int m_progress = 0;
    QStringList m_command;
    QStringList m_environment;
    QStringList m_temporaryFiles;
    QStringList m_outputFiles;
    QList<ProjectElement *> m_groupElements;
    BuildLogItem *m_projectItem = nullptr;
    QElapsedTimer m_sinceYield;

    static QProcess *m_process;
    static bool m_processKilled;
};
