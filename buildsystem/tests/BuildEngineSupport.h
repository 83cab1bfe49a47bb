// Shared pieces of the build engine tests: a builder that records every call, build rules whose
// steps are scripted per project and configuration, and small solutions made in code.
#pragma once

#include "buildsystem/Builder.h"
#include "buildsystem/BuildSystem.h"
#include "project/ProjectSystem.h"

#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Records each call as one line: "begin <element>|<text>|0x<flags>", "end <element>", "init",
// "dir <d>", "cmd <line>", "doit", "error <text>", "message <text>", ...; a null element is "-".
class RecordingBuilder : public Builder
{
public:
    void beginGroup(ProjectElement *element, const QString &text, int flags) override;
    void endGroup(ProjectElement *element) override;
    void init() override { calls.append("init"); }
    void setDirectory(const QString &directory) override { calls.append("dir " + directory); }
    void setCommand(const QStringList &arguments) override { calls.append("cmd " + commandLine(arguments)); }
    void setEnvironment(const QStringList &environment) override { calls.append("env " + environment.join(' ')); }
    void setOutputFiles(const QStringList &files) override { calls.append("out " + files.join(' ')); }
    void setTemporaryFiles(const QStringList &files) override { calls.append("tmp " + files.join(' ')); }
    void doit() override { calls.append("doit"); }
    void error(const QString &text) override { calls.append("error " + text); }
    void message(const QString &text) override { calls.append("message " + text); }

    static QString name(ProjectElement *element);
    QStringList calls;
};

// Build rules whose platformBuild records "build <element> <configuration>" in the builder and
// then does what the script says for that "<element> <configuration>": "work" (returns true),
// "fail" (sets the failed flag, returns true), "cancel" (sets the cancelled flag); nothing
// scripted is up to date.
class ScriptedRules : public BuildSystem
{
public:
    bool platformBuild(ProjectElement *element, const QString &configuration, Builder *builder, int flags) override;

    QMap<QString, QString> script;
};

// A project system with a solution "S" in a temporary directory and the configurations
// "Debug" and "Release", installed as projectSystem while it lives.
class SolutionFixture
{
public:
    SolutionFixture();
    ~SolutionFixture();

    // A project of the solution (or of parent) in the directory <solution dir>/<name>.
    ProjectElement *project(const QString &name, ProjectElement *parent = nullptr);
    ProjectElement *nestedSolution(const QString &name);
    void set(ProjectElement *element, const PropertyClass *property, const QString &value,
             const QString &configuration = "Common");

    QTemporaryDir dir;
    std::unique_ptr<ProjectSystem> system;
    ProjectElement *solution = nullptr;
};
