// The IDE's task log: a stack of a task list (BuildLogItem rows, Message and Status columns)
// and a text transcript. Work is reported as nested groups holding messages, tool output and
// located results; every row counts the diagnostics below it, and the diagnostics form a list
// that the next/previous-error commands, the editor and the margin tips walk.
#pragma once

#include "buildsystem/gui/BuildLogItem.h"
#include "foundation/Bookmark.h"
#include "ui/docking/output/BuildLogInterface.h"
#include "ui/toolkit/listview/OmbrelListView.h"

#include <QDateTime>
#include <QStackedWidget>

#include <vector>

class DiagnosticParser;
class BuildLogLineTracker;
class OutputLog;
class PropertyAction;
class QMimeData;

// The task list: drags start only from rows that carry a diagnostic, and Return locates.
class BuildLogListView : public OmbrelListView
{
    Q_OBJECT

public:
    BuildLogListView(QWidget *parent, const char *name);
    ~BuildLogListView() override;

    // The drag data of the selected row, or null when it starts no drag: the bookmark in the
    // format bookmarkMimeType and its location as a URI list.
    QMimeData *dragObject() const;
    static constexpr const char *bookmarkMimeType = "x-brevane/brevane-bookmark-item";
    // Reads back what dragObject wrote; a null bookmark for anything else.
    static Bookmark bookmarkFromMime(const QMimeData *data);

signals:
    void returnPressed(QTreeWidgetItem *item);
    // A press, with the point in global coordinates.
    void mouseButtonPressed(int button, QTreeWidgetItem *item, const QPoint &globalPos, int column);
    void contextMenuRequested(QTreeWidgetItem *item, const QPoint &globalPos, int column);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void startDrag(Qt::DropActions actions) override;
};

class BuildLog : public QStackedWidget, public BuildLogInterface
{
    Q_OBJECT

public:
    // Bits of the flags word beside the level (low byte) and the styles of BuildLogInterface.
    enum Flags {
        NotCounted = 0x800,
        StartClock = 0x4000,
        StepsAreBytes = 0x8000,
        StepsAreTargets = 0x10000,
        StepsAreFiles = 0x20000,
        StepsAreProjects = 0x40000,
        // A top-level group made outside the list: its rows go into it unseen and it joins the
        // list whole, where it would have stood, when it ends (a cancelled one never shows).
        // Rows that join a shown list one at a time each announce their insertion and every
        // field they set; a search's file with its results is one insertion. Groups nested in
        // it are made outside the list with it; nested in another group, the flag is ignored.
        JoinsWhenEnded = 0x200000,
    };

    struct DiagnosticInfo
    {
        Bookmark bookmark;
        BuildLogItem *item;
    };

    explicit BuildLog(QWidget *parent = nullptr, const char *name = nullptr);
    ~BuildLog() override;

    // Owned; the previous parser is deleted.
    void setParser(DiagnosticParser *parser);
    DiagnosticParser *parser() const { return m_parser; }
    void echoToErrorsWindow(bool on) { m_echoToErrorsWindow = on; }
    void setImmediateUpdate(bool on) { m_immediateUpdate = on; }
    bool immediateUpdate() const { return m_immediateUpdate; }
    int view() const { return m_view; }
    int errors() const;
    int warnings() const;
    int notes() const;
    void setTotalSteps(BuildLogItem *item, int steps) override;
    void resetTotalSteps(BuildLogItem *item, int steps);
    void setProgress(BuildLogItem *item, int progress) override;
    void nextStep(BuildLogItem *item) override;
    // The spinner of the main log's open group, for work without a step count.
    static void progressing();
    BuildLogListView *taskListView() const { return m_listView; }
    OutputLog *outputLog() const { return m_outputLog; }
    QTreeWidgetItem *lastTaskItem() const { return m_lastTaskItem; }
    const QString &workingDirectory() const { return m_workingDirectory; }
    const QString &generator() const { return m_generator; }
    BuildLogItem *currentGroup() const { return m_currentGroup; }
    BuildLogLineTracker *fileLineTracker() const { return m_fileLineTracker; }
    const std::vector<DiagnosticInfo> &diagnostics() const { return m_diagnostics; }
    int context() const { return m_context; }
    // The option toggles the output window shows for the pane (null-terminated; one list for
    // the whole program, made on the first call with the command table in place; the toggle of
    // its own is a child of the first caller's object).
    static PropertyAction *const *getOptions(QObject *parent);

    bool getFirstDiagnostic(Bookmark &bookmark);
    bool getNextDiagnostic(Bookmark &bookmark);
    bool getInfo(const QString &path, int line, QString &text) const;
    int findNextDiagnosticAt(int level, int start) const;
    int findPreviousDiagnosticAt(int level, int start) const;
    void setContext(int index);
    // Rows added between these (they nest) are laid out and painted once, at the end.
    void beginBatch();
    void endBatch();
    void locateResult(BuildLogItem *item);
    // The groups that hold the row open (now, or when a group made outside the list joins
    // it), so that the row shows where the work is shown.
    void openGroupsAbove(BuildLogItem *item);

public slots:
    BuildLogItem *beginGroup(const QString &text, int flags) override;
    void endGroup();
    void endGroup(const QString &text) override;
    void endGroup(const Bookmark &associatedFile);
    void cancelGroup();
    BuildLogItem *addError(const QString &text, int flags);
    BuildLogItem *addError(const QString &text) override;
    BuildLogItem *addWarning(const QString &text, int flags);
    BuildLogItem *addWarning(const QString &text);
    BuildLogItem *addNote(const QString &text, int flags);
    BuildLogItem *addNote(const QString &text);
    BuildLogItem *addSuccess(const QString &text, int flags);
    BuildLogItem *addSuccess(const QString &text);
    BuildLogItem *addSuccess(const QString &text, int flags, const QDateTime &startTime, int steps) override;
    BuildLogItem *addMessage(const QString &text, int flags);
    BuildLogItem *addMessage(const QString &text) override;
    BuildLogItem *processOutput(const QString &text, bool isErrorOutput) override;
    BuildLogItem *addResult(const Bookmark &result, int flags);
    BuildLogItem *addResult(const Bookmark &result, int flags, int pos, int len);
    void clear() override;
    void setProjectName(const QString &name) { m_projectName = name; }
    void setPixmap(BuildLogItem *item, const QPixmap &pixmap);
    void fileLinesChanged(const QString &filename, int line, int delta);
    void locateNext() override;
    void locatePrevious() override;
    void copy();
    void copyAll();
    void showView(int view) override;
    void top() override;
    void setWorkingDirectory(const QString &wd) { m_workingDirectory = wd; }
    void setGenerator(const QString &generator) { m_generator = generator; }

signals:
    void locateBookmark(const Bookmark &result);
    void message(const QString &text);
    void error(const QString &text);
    void warning(const QString &text);
    void note(const QString &text);

private slots:
    void taskDoubleClicked(QTreeWidgetItem *item);
    void taskContextMenuRequested(QTreeWidgetItem *item, const QPoint &pos, int col);
    void taskMouseButtonPressed(int button, QTreeWidgetItem *item, const QPoint &pos, int col);

private:
    BuildLogItem *newSubItem();
    BuildLogItem *createItem(bool followEnd);
    // Puts a row made outside the list after the last row of the open group. In a batch a
    // whole row (mayWait) that follows the group's last row waits, and they join it together.
    BuildLogItem *placeItem(BuildLogItem *item, bool followEnd, bool mayWait = false);
    // The last row the list shows among the top-level rows before topLevelEnd, descending into
    // open rows; null when none shows.
    QTreeWidgetItem *lastShownRow(int topLevelEnd) const;
    // The waiting rows join their group (before anything else looks at the list).
    void placeWaitingRows();
    void applyFlags(BuildLogItem *item, int flags);
    // The group made outside the list joins it after the row it was begun after.
    void joinWholeGroup();
    void countIntoGroups(int level);
    // The top-level index: the item's own when it is a top-level row.
    void completeAbove(BuildLogItem *item, int topLevelIndex);
    void deselect();
    bool isMainLog() const;
    BuildLogItem *firstTask() const;

    DiagnosticParser *m_parser = nullptr;
    int m_editorIndex = 0;
    int m_context = -1;
    BuildLogItem *m_currentGroup = nullptr;
    BuildLogLineTracker *m_fileLineTracker;
    QTreeWidgetItem *m_lastTaskItem = nullptr;
    std::vector<DiagnosticInfo> m_diagnostics;
    BuildLogListView *m_listView;
    OutputLog *m_outputLog;
    QString m_workingDirectory;
    QString m_generator;
    bool m_immediateUpdate = false;
    int m_view = 0;
    QString m_projectName;
    bool m_echoToErrorsWindow = false;
    int m_batchDepth = 0;
    QList<QTreeWidgetItem *> m_waitingRows;
    // The open group made outside the list (JoinsWhenEnded) and the top-level row it follows.
    BuildLogItem *m_wholeGroup = nullptr;
    QTreeWidgetItem *m_wholeAfter = nullptr;
};

// The IDE's main build log; null until the main window makes it.
extern BuildLog *buildLog;
