// A headless editor that records what it tells its window, and a small colouring parser of C
// block comments and keywords for the line store's tests.
#pragma once

#include "ide/editor/core/CodeEditCore.h"
#include "ide/editor/core/CodeEditParser.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class RecordingModel : public CodeEditCore
{
public:
    RecordingModel() { setWindowSize(20, 80); }
    explicit RecordingModel(const QString &text) : RecordingModel() { setText(text); }

    int finished = 0;
    int repaints = 0;
    std::vector<std::pair<int, int>> linesChanged;
    QStringList messages;
    std::vector<int> commands;
    QStringList typed;
    int readOnlyEdits = 0;
    int popupsClosed = 0;

    void resetCounts()
    {
        finished = repaints = readOnlyEdits = popupsClosed = 0;
        linesChanged.clear();
        messages.clear();
        commands.clear();
        typed.clear();
    }
    using CodeEditCore::setHasSyntaxChecker;

protected:
    void repaintAll() override { ++repaints; }
    void notifyFinished() override { ++finished; }
    void notifyMessage(const QString &m) override { messages.append(m); }
    void notifyLinesChanged(int line, int delta) override { linesChanged.emplace_back(line, delta); }
    void notifyReadOnlyFileEdit() override { ++readOnlyEdits; }
    void recordCommand(int value, const QString &text) override
    {
        commands.push_back(value);
        if (value == Edit::TypedText)
            typed.append(text);
    }
    void closePopup() override { ++popupsClosed; }
};

// States: 0 plain, 1 inside a block comment. Comments are style 2, the word "int" style 3.
// The nesting delta counts "{" up and "}" down.
class BlockCommentParser : public CodeEditParser
{
public:
    int parses = 0;
    void parse(const ushort *line, ushort *out, int &nesting) override;
};
