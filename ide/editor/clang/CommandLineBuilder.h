// A step runner that runs nothing: it keeps the last command a build step would run, so that
// the editor can hand clang the compiler options the project gives a file.
#pragma once

#include "buildsystem/Builder.h"

class CommandLineBuilder : public Builder
{
public:
    void beginGroup(ProjectElement *, const QString &, int) override {}
    void endGroup(ProjectElement *) override {}
    void init() override {}
    void setTotalSteps(ProjectElement *, int) override {}
    void setDirectory(const QString &) override {}
    void setCommand(const QStringList &arguments) override { m_command = arguments; }
    void setEnvironment(const QStringList &) override {}
    void setOutputFiles(const QStringList &) override {}
    void setTemporaryFiles(const QStringList &) override {}
    void doit() override {}
    void error(const QString &) override {}
    // The program first; empty when no step set a command.
    const QStringList &command() const { return m_command; }

private:
    QStringList m_command;
};
