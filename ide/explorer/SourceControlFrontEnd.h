// The project window's source-control rules apart from any widget: a node's status from the
// provider, which commands a node offers, which files an operation lists, the run of an
// operation over several files, and the compare and merge commands with their temporary copies.
// The questions a run asks go through SourceControlQuestions, which the window answers with its
// dialogs and tests answer from a script.
#pragma once

#include "ide/explorer/ProjectNode.h"
#include "ide/explorer/SourceCodeControlProvider.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// Append only: the command slots and the editor pass the numbers.
enum SourceCodeControlMultiOperation {
    SccAdd = 0,
    SccCheckOut = 1,
    SccCheckIn = 2,
    SccUndoCheckOut = 3,
    SccGetLatest = 4,
    SccGetFromSourceControl = 5,
    SccRemove = 6,
};

// "Add", "Check Out", "Check In", "Undo Check Out", "Get Latest", "Get From Source Control",
// "Remove From Source Control"; null for any other value.
QString sourceCodeControlMultiOperationString(int operation);

enum SourceControlPicture { SccNoPicture = 0, SccCheckOutPicture = 1, SccServerPicture = 2 };

// The local file path split into components, empty parts dropped.
QStringList sourceControlPathComponents(const QString &path);

// Whether `path` is `root` or lies below it, compared component by component.
bool sourceControlPathUnder(const QString &path, const QString &root);

// A node's source-control state apart from the tree, with its file: what a command works on off
// the window's thread. applyTo gives a node of the tree the state the copy holds.
class SourceControlNodeCopy : public ProjectNode
{
public:
    SourceControlNodeCopy(const ProjectNode &node, const QString &filePath);
    void applyTo(ProjectNode &node) const;
    // Whether `node` is the one copied (the same kind and file).
    bool copies(const ProjectNode &node, const QString &filePath) const { return node.tag() == tag() && filePath == file; }
    QString file;
};

// Fetches the node's status (state 1, 2 or 3 nodes; nothing for state 0 or a closed
// connection). `filePath` is the node's file. A file outside the local root becomes state 0.
void refreshSourceControlStatus(ProjectNode &node, SourceCodeControlSystemProviderInterface *provider, bool open,
                                const QString &filePath);
// State 1 for solution and file nodes, 0 for the others; no picture, plain background.
void resetSourceControlStatus(ProjectNode &node);

// Whether the operation lists the node (state 2 or 3; state 1 must have been refreshed).
bool sourceControlEligible(int operation, const ProjectNode &node, bool checkOutSupported);

// The commands a node enables, by their action names ("SourceControlCheckIn", ...), for a
// node of state 2 or 3; `container` for solution, project and folder nodes (the recursive
// commands), `fileNode` for solution and file nodes.
QSet<QString> sourceControlEnabledCommands(const ProjectNode *node, bool providerBound, bool open, bool holdsFiles,
                                           bool checkOutSupported, bool mergeCommandSet);

// What a run asks and tells; the window shows its dialogs, a test answers from a script.
class SourceControlQuestions
{
public:
    virtual ~SourceControlQuestions() = default;
    // The "is different" dialog: 0 Overwrite, 1 Leave, 2 Use Provider Merge, -1 cancelled;
    // `applyToAll` receives the check box.
    virtual int askDifferent(const QString &caption, const QString &text, bool allowMerge, bool &applyToAll) = 0;
    // The check-in question for an old version: 0 Yes, 1 No, 2 Yes to all.
    virtual int askOldVersion(const QString &text) = 0;
    // A failed file: true to go on, false to stop.
    virtual bool reportFailure(const QString &caption, const QString &text) = 0;
    // A failed postMulti.
    virtual void reportBatchFailure(const QString &caption, const QString &text) = 0;
    virtual void progress(int step, int total) { (void)step; (void)total; }
};

struct SourceControlRunItem
{
    ProjectNode *node = nullptr;
    QString localPath;
    bool checked = true;
};

// Runs the operation over the listed files in order (a confirmed multi dialog's list), with
// the comment, and refreshes the checked files' statuses when nothing stopped the run.
// `refresh` fetches one node's status again. Removal goes to the provider's extension; without
// one each file fails. True when the run was not stopped.
bool runSourceControlOperation(int operation, std::vector<SourceControlRunItem> &items, const QString &comment,
                               SourceCodeControlSystemProviderInterface *provider, SourceControlQuestions &questions,
                               const std::function<void(ProjectNode &)> &refresh,
                               SourceCodeControlSystemProviderExtension *extension = nullptr);

// Expands $(Name) macros of the table in elements 1 and later; element 0 stays as written.
QStringList expandSourceControlCommand(const QStringList &command, const QMap<QString, QString> &macros);

// What the compare and merge commands need of the window.
class SourceControlCompareHost
{
public:
    virtual ~SourceControlCompareHost() = default;
    virtual void filesIdentical() = 0;
    virtual void showDifferences(const QString &remoteTitle, const QString &localTitle, const QStringList &remote,
                                 const QStringList &local) = 0;
    // Runs an external tool and waits for it; its exit status, -1 when it could not be run.
    virtual int runTool(const QStringList &command);
    virtual bool askSaveMerge(const QString &text) = 0;
    virtual void reportError(const QString &caption, const QString &text) = 0;
    // Open editors of changed files are to be reloaded.
    virtual void filesChanged() {}
};

// The repository's latest revision against the local file: in the built-in view (empty
// command) or in the external tool. The temporary copy lives in a private directory made for
// this one command.
void showSourceControlDifferences(ProjectNode &node, const QString &localFile, const QStringList &diffCommand,
                                  SourceCodeControlSystemProviderInterface *provider, SourceControlCompareHost &host);

// The external three-way merge; when its result is newer than before and the user agrees, the
// local file is replaced by it through a temporary file next to it and a rename, so a failed
// copy keeps the user's file (reported, and the provider is not told of a merge). True when
// the local file was replaced.
bool mergeSourceControlFile(ProjectNode &node, const QString &localFile, const QStringList &mergeCommand,
                            SourceCodeControlSystemProviderInterface *provider, SourceControlCompareHost &host,
                            const std::function<void(ProjectNode &)> &refresh);
