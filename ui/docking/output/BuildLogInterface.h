// What the output window and the external tools use of a build log. The build log itself
// lives in the build engine's GUI library above this one and implements this interface; the
// output window recognises a page as a build log by it.
#pragma once

#include <QDateTime>
#include <QString>

class BuildLogItem; // a group or message entry of a build log, owned by the log

class BuildLogInterface
{
public:
    // Style flags of groups and lines.
    enum Style {
        Bold = 0x100,
        Underline = 0x200,
        FixedPitch = 0x400,
        RecordStartTime = 0x4000,
        WordWrap = 0x80000,
        Open = 0x100000,
    };
    enum View { TasksView = 0, OutputView = 1 };

    virtual ~BuildLogInterface() = default;

    virtual void showView(int view) = 0;
    virtual void clear() = 0;
    virtual void locateNext() = 0;
    virtual void locatePrevious() = 0;
    virtual void top() = 0;

    // The line-adding calls return the entry they made.
    // Appends the title as a line and opens a group under it; returns the group.
    virtual BuildLogItem *beginGroup(const QString &title, int style) = 0;
    // Closes the current group; a non-empty text becomes the group's text and a line.
    virtual void endGroup(const QString &text) = 0;
    virtual void setTotalSteps(BuildLogItem *group, int count) = 0;
    // How many of the group's steps are done (its card's bar, count and remaining time).
    virtual void setProgress(BuildLogItem *group, int done) = 0;
    virtual void nextStep(BuildLogItem *group) = 0;
    virtual BuildLogItem *addMessage(const QString &text) = 0;
    // An error line of the log's own (a program that could not run, or failed).
    virtual BuildLogItem *addError(const QString &text) = 0;
    virtual BuildLogItem *addSuccess(const QString &text, int style, const QDateTime &start, int count) = 0;
    // One line of a program's output, offered to the log's diagnostic parser.
    // Returns the line's entry, or null when the parser dropped the line.
    virtual BuildLogItem *processOutput(const QString &line, bool standardError) = 0;
};
