// The step runner of an exported build: runs nothing and writes every step of the build as a
// line of a POSIX shell script ("cd" when the directory changes, then the command).
#pragma once

#include "buildsystem/Builder.h"

#include <QString>
#include <QStringList>

class StandardBuildSystem;

class ExportBuilder : public Builder
{
public:
    // rules: asked for the shell form of its built-in commands (none when null).
    explicit ExportBuilder(StandardBuildSystem *rules);

    void beginGroup(ProjectElement *, const QString &, int) override {}
    void endGroup(ProjectElement *) override {}
    void init() override {}
    void setDirectory(const QString &directory) override;
    void setCommand(const QStringList &arguments) override;
    void setEnvironment(const QStringList &) override {}
    void setOutputFiles(const QStringList &) override {}
    void setTemporaryFiles(const QStringList &) override {}
    void doit() override {}
    void error(const QString &text) override;
    // The rules then give steps that make their generated files when the script runs.
    bool writesScript() const override { return true; }

    // The word as the shell must see it: unchanged when it holds nothing the shell splits or
    // interprets, else in single quotes (a quote inside becomes '\'').
    static QString quote(const QString &word);
    // The command as one script line: the program in the host's path form, then the
    // arguments, each quoted as needed.
    static QString scriptLine(const QStringList &arguments);

    const QStringList &lines() const { return m_lines; }
    const QString &directory() const { return m_directory; }

private:
    StandardBuildSystem *m_rules;
    QStringList m_lines;
    QString m_directory;
};
