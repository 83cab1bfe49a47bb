// Helpers of the colouring parser tests: colouring one line as the line store does, the runs
// written compactly, and the outside tools used as oracles.
#pragma once

#include "ide/editor/core/CodeEditParser.h"

#include <QString>
#include <QStringList>

#include <memory>

class EnvironmentSettings;
class MySpell;
class QTemporaryDir;

namespace langs_test {

// The runs of a colouring stream, adjacent runs of the same style and flags joined (what the
// painter shows), each as a letter and the text in quotes:
//   T Text, L Literal, C Comment, K Keyword, D Disassembly, M XML Markup, P Preprocessor
//   Control, O Operator, R Register, F Function, X FIXME, G DocGen Keyword, A DocGen
//   Argument, V DocGen Code/Verbatim, Y XML Attribute;
// "~" after the letter marks a misspelt run, "*" a bold one; a leading "! " a highlighted line.
QString render(const ushort *stream);

struct Coloured
{
    QString runs;
    int state = 0;
    int delta = 0;
    std::vector<CodeEditRun> rawRuns;
};

// Colours one line from the start state into a buffer of exactly 4 x length + 10 units (with
// guard units after it) and checks the stream's contract: the characters unchanged, within
// the buffer, terminated.
Coloured colour(CodeEditParser &parser, int startState, const QString &line);

// One row of a language's table: (start state, line) -> (runs, end state, nesting delta).
struct Row
{
    int start;
    QString line;
    QString runs;
    int end;
    int delta;
};
void checkTable(CodeEditParser &parser, const std::vector<Row> &rows);

// Runs a program with arguments (and standard input): its standard output; the test fails
// when the program is missing or cannot be run. Exit code through `exitCode`.
QByteArray run(const QString &program, const QStringList &arguments, const QByteArray &input = QByteArray(),
               int *exitCode = nullptr, QByteArray *standardError = nullptr);

// The spell checker over the distribution's en_US dictionary and the spelling setting on,
// for the lifetime of the object.
class SpellingOn
{
public:
    SpellingOn();
    ~SpellingOn();
    bool ok() const;

private:
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<EnvironmentSettings> m_settings;
    std::unique_ptr<MySpell> m_spell;
};

} // namespace langs_test
