// The project window's source-control commands: the connection (login and root mapping), the
// status column of the tree, the context-menu entries and command enabling, the operations over
// one node or a node and everything below it with their confirmation dialog, the compare and
// merge commands and the repository explorer. Every provider call goes through `sccsif`.
#pragma once

#include "ide/explorer/SourceControlFrontEnd.h"
#include "ide/explorer/gui/ProjectWindow.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class EnvironmentPropertyValue;
class OmbrelPopupMenu;
class ProjectItem;
class ProjectWindow;
class QAction;
class SourceCodeControlLoginDialog;
struct SourceCodeControlLogin;
class SourceCodeControlMultiDialog;
class QDialog;
class QTreeWidgetItem;

// Every modal question of the commands, so that tests can answer them; the defaults show the
// dialogs and boxes.
class SourceControlPrompts
{
public:
    virtual ~SourceControlPrompts() = default;
    // Runs a dialog modally; its result.
    virtual int exec(QDialog *dialog);
    // A QMessageBox::information with the buttons; the index of the one chosen.
    virtual int information(QWidget *parent, const QString &caption, const QString &text, const QStringList &buttons,
                            int defaultButton, int escapeButton);
    virtual void warning(QWidget *parent, const QString &caption, const QString &text);
    virtual bool question(QWidget *parent, const QString &caption, const QString &text);
    // The built-in difference view; the main window may install the IDE's difference dialog.
    virtual void showDifferences(QWidget *parent, const QString &remoteTitle, const QString &localTitle,
                                 const QStringList &remote, const QStringList &local);
    virtual void filesIdentical(QWidget *parent);
    // A text to read (a node's status, a file's history) in a dialog of its own.
    virtual void showText(QWidget *parent, const QString &caption, const QString &text);
};

class SourceControlCommands : public QObject
{
    Q_OBJECT

public:
    explicit SourceControlCommands(ProjectWindow *window);
    ~SourceControlCommands() override;

    // Replaces the prompts (null restores the standard ones); the caller keeps them alive.
    void setPrompts(SourceControlPrompts *prompts);
    SourceControlPrompts *prompts() const { return m_prompts; }

    // The command action of a name ("SourceControlCheckIn", ...), made on first use.
    QAction *action(const QString &name);
    static const QStringList &actionNames();
    // Makes every command: with the IDE's command table, connects the table's commands of these
    // names that have an operation here (the others stay unserved, so shown disabled).
    void connectCommands();

    bool open() const;
    // The node the commands act on: the current item unless it is a configuration or property.
    ProjectItem *currentNode() const;

    // Status. refreshNode asks the provider on this thread (tests; the commands fetch statuses
    // by commands of their own).
    void refreshNode(ProjectItem *node);
    void resetAll();
    // Resets every node, asks the provider to refresh and fetches the status of every node.
    void refreshSourceCodeControlStatus();
    void fileSaved(const QString &path);

    // Menu and enabling.
    void addSourceCodeControlActions(ProjectItem *node, OmbrelPopupMenu *menu, bool asSubmenu);
    void updateSourceCodeControlActions();

    // The connection.
    bool loginWith(const QString &user, const QString &password, const QString &repository);
    void openSourceCodeControlSystem();
    void closeSourceCodeControlSystem();
    // Opens a solution kept in source control: the login, the solution file chosen in the
    // repository and the roots it lies below, the provider's calls run as commands; once the roots
    // are set `open` is called here with the solution's local path (true when it opened), then the
    // solution's files are got from source control. A solution file missing from the working
    // copy is got first, as a command of its own. Returns at once.
    void openSolutionFromSourceCodeControl(std::function<bool(const QString &)> open);
    // Opens the solution at solutionPath (by `open`, or without it by the project window) while
    // getting missing files: each solution file it imports that is missing below the local root
    // is got from the repository by a command of its own, and the solution is loaded again once
    // it is there; a cancel or failure of that command says so, naming the file and the line that
    // imports it, and the solution stays closed. Opened, the solution's files are offered to get.
    void openChosenSolution(QString solutionPath, const std::function<bool(const QString &)> &open);

    // Operations. Each runs as the source-control host's one command: the provider's calls on
    // a thread of their own, what they found applied to the tree here once they end (the host's
    // view shows the progress meanwhile); while another command runs each is refused with a box
    // saying so. True when the operation was started (its end comes later, then `finished`).
    bool executeSourceCodeControlOperation(int operation, ProjectItem *node, bool recursive,
                                           EnvironmentPropertyValue *inhibitSetting,
                                           std::function<void()> finished = {});
    // The first change of a file that is not checked out: Check Out, once its status is known.
    void checkOutOnEdit(ProjectItem *node, EnvironmentPropertyValue *inhibitSetting);
    void executeSourceCodeControlAction(int operation, bool recursive, EnvironmentPropertyValue *inhibitSetting);
    void showDifferences();
    void merge();
    void showSourceCodeControlExplorer();
    void showLastSourceCodeControlError();
    // The current node's status as the provider reports it, fetched again.
    void showStatus();
    // The current file's revisions, from the provider's extension.
    void showHistory();
    // Takes the current node's file out of source control (the local file stays), after the
    // operation's dialog, through the provider's extension.
    void removeFromSourceControl();
    // The status text showStatus shows for a node.
    static QString statusText(const ProjectItem &node);

    // Whether a source-control command runs; a command started now is refused.
    bool busy() const;
    // While a command runs: the box saying so, under the caption, and true.
    bool refuseWhileBusy(const QString &caption);

private:
    bool startCommand(const QString &name, std::function<void()> work, std::function<void()> done);
    // Fetches the nodes' statuses by a command (after `before`, on its thread), shows them and
    // calls `then`; false when the command could not start.
    bool fetchStatus(const QList<ProjectItem *> &nodes, std::function<void()> before, std::function<void()> then);
    void collectUnfetched(ProjectItem *node, bool recursive, QList<ProjectItem *> &unfetched);
    // The nodes in the tree now: a command's end applies its copies only to nodes still there.
    QSet<ProjectItem *> liveNodes();
    // In a command's end: a cancelled command says so under the caption.
    void reportCancelled(const QString &caption);
    // A command that did not succeed: the cancel when it was cancelled, else the client's failure
    // captioned with its failed sub-command.
    void reportFailure(const QString &caption, const QString &command, const QString &text);
    void compareCommand(const QString &caption, bool merging);
    // Connect's steps: the login dialog and the provider's login (the dialog again after a
    // refusal), the roots the provider offers for the solution, the root mappings dialog.
    // The login dialog, then the login as a command under `caption`; a refusal shows the dialog
    // again. Logged in: `loggedIn`; the dialog declined: `declined`.
    void askLogin(QPointer<SourceCodeControlLoginDialog> dialog, const QString &caption,
                  std::function<void()> loggedIn, std::function<void()> declined);
    // Opening a solution from source control after its login: the repository's solution file
    // chosen, its roots mapped and set by a command, then `open`.
    void chooseSolution(std::function<bool(const QString &)> open);
    // The chosen solution file (relative: its path below the local root) got from the
    // repository as a command, then opened.
    void getChosenSolution(const QString &relative, const QString &solutionPath,
                           std::function<bool(const QString &)> open);
    // A solution file the load of the solution found missing, got by a command; then the
    // solution loaded again.
    void getMissingSolutionFile(const ProjectWindow::MissingSolutionFile &missing, const QString &solutionPath,
                                std::function<bool(const QString &)> open);
    void connectRoots();
    void mapRoots(SourceCodeControlLogin stored);
    // The operation of a command name; empty for a name without one.
    std::function<void()> handler(const QString &name);
    void addProjectItem(SourceCodeControlMultiDialog *dialog, int operation, ProjectItem *node, bool recursive,
                        QTreeWidgetItem *&last);
    void applyStatusToRow(ProjectItem *node);
    // The current node for an operation of the provider's extension; without the extension the
    // command says so (the caption and the text) and there is none.
    ProjectItem *extensionNode(const QString &caption, const QString &missing);
    void forEachNode(const std::function<void(ProjectItem *)> &f);

    ProjectWindow *m_window;
    SourceControlPrompts m_defaultPrompts;
    SourceControlPrompts *m_prompts = &m_defaultPrompts;
    QHash<QString, QAction *> m_actions;
    // Files saved while a command ran, told to the provider after it.
    QStringList m_savedWhileBusy;
};
