// A solution on disk built through the fake tool chain with real child processes.
#pragma once

#include "FakeToolchainSupport.h"

#include <QStringList>
#include <QTemporaryDir>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// Lists of texts in failure messages, one item a line.
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << "{\n";
    for (const QString &item : list)
        *os << "  \"" << item.toStdString() << "\"\n";
    *os << "}";
}

class StepLoopWorld
{
public:
    StepLoopWorld();

    // Writes the file below the directory with a modification time `age` seconds in the past.
    void write(const QString &relative, const QByteArray &text, int age = 100);
    // Sets the file's modification time `age` seconds in the past (negative: in the future).
    void age(const QString &relative, int age);
    // Writes solution.xml and loads it; fails the test when it cannot be loaded.
    void load(const QByteArray &xml);
    // Builds the solution (or element) in "Debug" with its dependencies; the builder's calls
    // and the tool log start empty.
    int build(int flags = 0, ProjectElement *element = nullptr);
    // The tool runs since the last build() ("cc Debug/main.o main.c" with paths relative to
    // the directory).
    QStringList runs() const;
    // The files below the directory, relative, sorted; solution.xml and the log left out.
    QStringList files() const;
    ProjectElement *find(const QString &name) const;
    QString path(const QString &relative) const { return dir.filePath(relative); }

    QTemporaryDir dir;
    FakeWorkspace workspace;
    FakeToolRules &rules;
    ProcessBuilder builder;
};
