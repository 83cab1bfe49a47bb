/*
 * Turns a provider's answers into per-node status and drives its file operations, leaving the
 * user's decisions to interfaces. The hub is sccState: 0 takes no part, 1 awaits a refresh, 2 is
 * controlled and 3 is not. A reset gives 0 or 1, a refresh moves a node from there to 2, 3 or 0,
 * and the eligibility and command rules read the result, so they depend on a refresh having run.
 * The batch run brackets its provider calls with preMulti and postMulti before refreshing nodes.
 * Compare and merge fetch revisions into a temporary directory that lasts for one call.
 */
#include "ide/explorer/SourceControlFrontEnd.h"

#include "foundation/QTxFiles.h"
#include "foundation/QTxProcess.h"
#include "foundation/TextUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

// The run passes this text as the caption of its failure reports, so a new operation needs a case
// here as well as in the eligibility rule and in the run's own switch.
QString sourceCodeControlMultiOperationString(int operation)
{
    switch (operation) {
    case SccAdd: return QStringLiteral("Add");
    case SccCheckOut: return QStringLiteral("Check Out");
    case SccCheckIn: return QStringLiteral("Check In");
    case SccUndoCheckOut: return QStringLiteral("Undo Check Out");
    case SccGetLatest: return QStringLiteral("Get Latest");
    case SccGetFromSourceControl: return QStringLiteral("Get From Source Control");
    case SccRemove: return QStringLiteral("Remove From Source Control");
    default: return QString();
    }
}

// Leading, doubled and trailing slashes make no difference: "/a//b/" and "a/b" both give the parts
// a and b.
QStringList sourceControlPathComponents(const QString &path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// Comparing whole components keeps /work/app2 from counting as below /work/app, which a plain
// prefix test would accept. An empty root holds nothing, while "/" has no components and so holds
// every path.
bool sourceControlPathUnder(const QString &path, const QString &root)
{
    const QStringList parts = sourceControlPathComponents(path);
    const QStringList rootParts = sourceControlPathComponents(root);
    return !root.isEmpty() && parts.size() >= rootParts.size() && parts.mid(0, rootParts.size()) == rootParts;
}

namespace {

// The one list of fields that travel between a tree node and its copy, used in both directions. A
// status field added to ProjectNode must be added here too, or it is lost on the way to the copy
// or back.
void copySourceControlState(ProjectNode &to, const ProjectNode &from)
{
    to.sccState = from.sccState;
    to.sccRelativePath = from.sccRelativePath;
    to.sccRemotePath = from.sccRemotePath;
    to.sccStatus = from.sccStatus;
    to.sccProviderStatus = from.sccProviderStatus;
    to.sccLocalRevision = from.sccLocalRevision;
    to.sccRemoteRevision = from.sccRemoteRevision;
    to.sccCheckedOut = from.sccCheckedOut;
    to.sccDifferent = from.sccDifferent;
    to.sccOldVersion = from.sccOldVersion;
    to.sccPicture = from.sccPicture;
    to.sccBackground = from.sccBackground;
}

} // namespace

// Tag and name are assigned in the body because a constructor's initializer list cannot set
// members of a base class. They are taken along so that copies() can compare the tag.
SourceControlNodeCopy::SourceControlNodeCopy(const ProjectNode &node, const QString &filePath) : file(filePath)
{
    m_tag = node.tag();
    m_name = node.name();
    copySourceControlState(*this, node);
}

// Writes back the status fields alone; the node's tag and name stay untouched. The caller finds
// the right node first, for which copies() is the test.
void SourceControlNodeCopy::applyTo(ProjectNode &node) const
{
    copySourceControlState(node, *this);
}

// State 1 marks a node whose status is still to be fetched. The text, revision and flag fields
// keep their old values until a refresh writes them.
void resetSourceControlStatus(ProjectNode &node)
{
    node.sccState = (node.isSolution() || node.isFile()) ? 1 : 0;
    node.sccPicture = SccNoPicture;
    node.sccBackground = 0;
}

// Works out the node's path below the local root, asks the provider about that path, then derives
// state, text, picture and background from the answer. On the early return for state 0, a closed
// connection or a null provider, the node keeps all it had.
void refreshSourceControlStatus(ProjectNode &node, SourceCodeControlSystemProviderInterface *provider, bool open,
                                const QString &filePath)
{
    if (node.sccState == 0 || !open || !provider)
        return;
    const QString localRoot = QString::fromLocal8Bit(provider->getLocalRoot());
    const QString remoteRoot = QString::fromLocal8Bit(provider->getRemoteRoot());
    const QStringList file = sourceControlPathComponents(filePath);
    const QStringList root = sourceControlPathComponents(localRoot);
    // The size test comes first because it guards the indexing: with fewer file parts than root
    // parts the loop never starts, so file[i] stays in range.
    bool under = file.size() >= root.size();
    for (int i = 0; under && i < root.size(); ++i)
        under = file[i] == root[i];
    if (!under) {
        // State 0 also makes later refreshes return at once, so the node stays out until something
        // such as a reset sets its state again.
        node.sccState = 0;
        return;
    }
    // What is left after the root's parts is the provider's name for the file: /work/app/src/x.c
    // under /work/app gives src/x.c. It has to be set before the status call, which passes it on.
    node.sccRelativePath = file.mid(root.size()).join(QLatin1Char('/'));
    node.sccRemotePath = remoteRoot + QLatin1Char('/') + node.sccRelativePath;

    bool controlled = false;
    // These start as null so that a string the provider does not fill in can be told apart and
    // becomes empty text below.
    const char *providerStatus = nullptr, *localRevision = nullptr, *remoteRevision = nullptr;
    provider->status(node.sccRelativePath.toLocal8Bit().constData(), controlled, node.sccCheckedOut, node.sccDifferent,
                     node.sccOldVersion, providerStatus, localRevision, remoteRevision);
    if (controlled) {
        node.sccState = 2;
        node.sccProviderStatus = QString::fromLocal8Bit(providerStatus ? providerStatus : "");
        node.sccLocalRevision = QString::fromLocal8Bit(localRevision ? localRevision : "");
        node.sccRemoteRevision = QString::fromLocal8Bit(remoteRevision ? remoteRevision : "");
        // A checkout takes precedence over the other flags for picture and text; being old only
        // lengthens the text.
        if (node.sccCheckedOut) {
            node.sccPicture = SccCheckOutPicture;
            node.sccStatus = node.sccOldVersion ? QStringLiteral("Checked Out and Old") : QStringLiteral("Checked Out");
        } else if (node.sccOldVersion) {
            // The picture stays as it was.
            node.sccStatus = QStringLiteral("Old");
        } else {
            // A controlled file that differs without being checked out shows the check-out picture
            // too, so local changes are visible with providers that work without checkouts.
            node.sccPicture = node.sccDifferent ? SccCheckOutPicture : SccServerPicture;
            // Neither checked out nor old: nothing to tell, and an earlier "Checked Out" must
            // not outlive the check-in.
            node.sccStatus = QString(QLatin1String(""));
        }
    } else {
        node.sccState = 3;
        node.sccStatus = QStringLiteral("Not Controlled");
        // Cleared before the background is derived below, so a file that is not controlled gets
        // the plain background.
        node.sccDifferent = false;
    }
    // Runs for both branches and depends on the final value of sccDifferent: 2 when the file
    // differs, otherwise 0.
    node.sccBackground = node.sccDifferent ? 2 : 0;
}

// States 0 and 1 are turned away first, so a node that has not been refreshed is listed for no
// operation, not even the one that accepts both remaining states.
bool sourceControlEligible(int operation, const ProjectNode &node, bool checkOutSupported)
{
    if (node.sccState != 2 && node.sccState != 3)
        return false;
    const bool controlled = node.sccState == 2;
    switch (operation) {
    case SccAdd: return !controlled;
    case SccCheckOut: return !node.sccCheckedOut;
    // With checkouts a file must be both checked out and changed; without them the change alone
    // counts, as sccCheckedOut then says nothing useful about the user's intent.
    case SccCheckIn: return checkOutSupported ? node.sccCheckedOut && node.sccDifferent : node.sccDifferent;
    case SccUndoCheckOut: return node.sccCheckedOut;
    // Either kind of mismatch counts: a local change or a newer revision at the provider. A file
    // with neither is already up to date.
    case SccGetLatest: return controlled && (node.sccDifferent || node.sccOldVersion);
    case SccGetFromSourceControl: return true;
    case SccRemove: return controlled;
    default: return false;
    }
}

// Builds the set in layers, each needing more than the one before: a bound provider, an open
// connection, a selected node, and last a node that holds files. Commands that depend on sccState
// come after the last of these tests.
QSet<QString> sourceControlEnabledCommands(const ProjectNode *node, bool providerBound, bool open, bool holdsFiles,
                                           bool checkOutSupported, bool mergeCommandSet)
{
    QSet<QString> on;
    // Configuration and property nodes are treated as no selection, which leaves just the commands
    // that concern the connection.
    if (node && (node->isConfiguration() || node->isProperty()))
        node = nullptr;
    if (providerBound) {
        on << QStringLiteral("SourceControlConnect") << QStringLiteral("SourceControlOpenSolution");
    }
    if (open)
        on << QStringLiteral("SourceControlDisconnect") << QStringLiteral("SourceControlShowExplorer");
    if (node && open)
        on << QStringLiteral("SourceControlRefreshStatus") << QStringLiteral("SourceControlShowStatus");
    if (!open || !node || !holdsFiles)
        return on;
    if (node->sccState == 2) {
        // With checkouts, check-in and undo are offered for a checked-out file and check-out for
        // the rest, so the two groups never appear together. Without them, check-in is offered for
        // each controlled node.
        if (checkOutSupported) {
            if (node->sccCheckedOut)
                on << QStringLiteral("SourceControlCheckIn") << QStringLiteral("SourceControlUndoCheckOut");
            else
                on << QStringLiteral("SourceControlCheckOut");
        } else {
            on << QStringLiteral("SourceControlCheckIn");
        }
        if (node->sccDifferent || node->sccOldVersion) {
            on << QStringLiteral("SourceControlGetLatest") << QStringLiteral("SourceControlShowDiffs");
            // Merging needs an external tool, so a differing or old file offers it just when a
            // merge command is configured.
            if (mergeCommandSet)
                on << QStringLiteral("SourceControlMerge");
        }
        on << QStringLiteral("SourceControlRemoveFromSourceControl") << QStringLiteral("SourceControlShowHistory");
    } else if (node->sccState == 3) {
        on << QStringLiteral("SourceControlAddToSourceControl");
    }
    // The recursive commands do not look at the container's own state, since its files may be in
    // other states than the container itself.
    if (node->isSolution() || node->isProject() || node->isFolder()) {
        on << QStringLiteral("SourceControlAddToSourceControlRecursive") << QStringLiteral("SourceControlCheckInRecursive")
           << QStringLiteral("SourceControlGetLatestRecursive");
        if (checkOutSupported)
            on << QStringLiteral("SourceControlCheckOutRecursive") << QStringLiteral("SourceControlUndoCheckOutRecursive");
    }
    return on;
}

// Three things stop a run: a cancelled question, a failure report answered with false, and a
// failed postMulti. A file that fails while the user chooses to go on does not, so true means the
// run reached its end, not that each file succeeded.
bool runSourceControlOperation(int operation, std::vector<SourceControlRunItem> &items, const QString &comment,
                               SourceCodeControlSystemProviderInterface *provider, SourceControlQuestions &questions,
                               const std::function<void(ProjectNode &)> &refresh,
                               SourceCodeControlSystemProviderExtension *extension)
{
    const QString name = sourceCodeControlMultiOperationString(operation);
    const QByteArray commentBytes = comment.toLocal8Bit();
    // A null comment reaches the provider as a null pointer and an empty one as "". The pointer
    // refers to commentBytes, which therefore has to outlive the loop.
    const char *commentText = comment.isNull() ? nullptr : commentBytes.constData();
    // Paired with postMulti after the loop. Stopping sets a flag instead of returning, so that the
    // closing call is still made.
    provider->preMulti();
    // These three live outside the loop because an answer given for one file with "apply to all"
    // has to reach the files after it.
    bool overwrite = true;
    bool applyToAll = false;
    int rememberedChoice = 0;
    bool stopped = false;
    const int total = int(items.size());
    int step = 0;
    for (SourceControlRunItem &item : items) {
        if (stopped)
            break;
        // Unchecked items advance the progress too: three items report 0, 1 and 2 of 3, and the
        // call after the loop reports 3 of 3.
        questions.progress(step++, total);
        if (!item.checked)
            continue;
        ProjectNode &node = *item.node;
        const QByteArray relative = node.sccRelativePath.toLocal8Bit();
        bool result = true;
        // Keeps a file that was deliberately skipped apart from one that failed: the failure
        // report below needs an attempt as well as a false result.
        bool attempted = true;
        // Returns false just when the dialog is cancelled, which also stops the run. Choosing to
        // leave the file returns true with overwrite false, so the provider is still called and
        // told not to overwrite.
        auto askOverwrite = [&](const QString &caption) {
            if (applyToAll || !node.sccDifferent)
                return true;
            bool all = false;
            const int answer = questions.askDifferent(caption, item.localPath + QStringLiteral(" is different.\n"), false, all);
            if (answer < 0) {
                stopped = true;
                return false;
            }
            overwrite = answer == 0;
            applyToAll = all;
            return true;
        };
        switch (operation) {
        case SccAdd: result = provider->addFile(relative.constData(), commentText); break;
        case SccCheckOut:
            if ((attempted = askOverwrite(QStringLiteral("Check Out"))))
                result = provider->checkout(relative.constData(), commentText, overwrite);
            break;
        case SccCheckIn:
            // Once the user has answered "Yes to all", applyToAll is set and later old files are
            // checked in without the question.
            if (!applyToAll && node.sccOldVersion) {
                const int answer = questions.askOldVersion(
                    item.localPath
                    + QStringLiteral(" was checked out from an old version.\nHave you merged with the latest version?\n"
                                     "Proceed with check in?\n"));
                if (answer == 1) {
                    attempted = false;
                    // Leaves the switch, not the loop: "No" skips this one file and the run goes
                    // on with the next.
                    break;
                }
                if (answer == 2)
                    applyToAll = true;
            }
            result = provider->checkin(relative.constData(), commentText);
            break;
        case SccUndoCheckOut:
            if ((attempted = askOverwrite(QStringLiteral("Undo Check Out"))))
                result = provider->undoCheckout(relative.constData(), overwrite);
            break;
        // The dialog's answer selects the call: 0 fetches with the flag false, 1 skips the file,
        // and 2 fetches with the flag true for the provider's own merge. A file that does not
        // differ, with no remembered answer in force, keeps 0 and is fetched unasked.
        case SccGetLatest: {
            int choice = 0;
            if (applyToAll) {
                choice = rememberedChoice;
            } else if (node.sccDifferent) {
                bool all = false;
                choice = questions.askDifferent(QStringLiteral("Get Latest"),
                                                item.localPath + QStringLiteral(" is different.\n"), true, all);
                if (choice < 0) {
                    stopped = true;
                    // Without this, the cancelled file would reach the failure check as if it had
                    // been tried. The loop itself ends at the top of the next round.
                    attempted = false;
                    break;
                }
                rememberedChoice = choice;
                applyToAll = all;
            }
            if (choice == 1)
                attempted = false;
            else
                result = provider->getFile(relative.constData(), choice == 2);
            break;
        }
        case SccGetFromSourceControl: result = provider->getFile(relative.constData(), false); break;
        // The null test comes first, so without an extension the result is false and nothing is
        // called through the null pointer.
        case SccRemove: result = extension && extension->removeFile(relative.constData(), commentText); break;
        default: attempted = false; break;
        }
        if (attempted && !result) {
            const QString text = QString::fromLocal8Bit(provider->getLastErrorCommand()) + QStringLiteral(" on ")
                + item.localPath + QStringLiteral(" failed ") + QString::fromLocal8Bit(provider->getLastError());
            if (!questions.reportFailure(name, text))
                stopped = true;
        }
    }
    questions.progress(total, total);
    // Called even when the run was stopped early. Its failure counts as a stop, which also
    // suppresses the refresh below.
    if (!provider->postMulti()) {
        questions.reportBatchFailure(name, QString::fromLocal8Bit(provider->getLastErrorCommand())
                                               + QStringLiteral(" on failed ")
                                               + QString::fromLocal8Bit(provider->getLastError()));
        stopped = true;
    }
    // Statuses are fetched after postMulti, so they reflect the finished batch. A checked file the
    // user chose to skip is refreshed as well.
    if (!stopped && refresh) {
        for (SourceControlRunItem &item : items) {
            if (item.checked)
                refresh(*item.node);
        }
    }
    return !stopped;
}

// Each argument is expanded in place and stays a single argument, even when a value holds spaces.
// With localname as /w/a b.c, "-L$(localname)" becomes the one argument "-L/w/a b.c".
QStringList expandSourceControlCommand(const QStringList &command, const QMap<QString, QString> &macros)
{
    // The name may not contain parentheses, so a match ends at the first closing one and two
    // references in one argument are found separately.
    static const QRegularExpression reference(QStringLiteral("\\$\\(([^()]*)\\)"));
    QStringList out;
    for (int i = 0; i < command.size(); ++i) {
        if (i == 0) {
            out.append(command[i]);
            continue;
        }
        QString text = command[i];
        QString expanded;
        qsizetype last = 0;
        // Matches are taken from the unexpanded text and the output is built separately, so a file
        // name that itself contains "$(...)" is not expanded a second time.
        for (auto it = reference.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            expanded += text.mid(last, m.capturedStart() - last);
            const QString key = m.captured(1);
            // A reference missing from the table is kept as written, dollar sign and parentheses
            // included. One whose value is empty is replaced by nothing, which is why contains()
            // is asked first.
            expanded += macros.contains(key) ? macros.value(key) : m.captured(0);
            last = m.capturedEnd();
        }
        // Adds what follows the last match. Without any match, last is still 0 and this copies the
        // whole argument.
        expanded += text.mid(last);
        out.append(expanded);
    }
    return out;
}

int SourceControlCompareHost::runTool(const QStringList &command)
{
    return QTx::spawnProcess(command, true, QString(), false, nullptr, nullptr);
}

namespace {

// A private directory for one command's copies: made with owner-only rights under a fresh
// name, so no other user can plant or link a file there and two IDEs never share one.
std::unique_ptr<QTemporaryDir> privateCopyDirectory()
{
    auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/dravo-scc-XXXXXX"));
    if (!dir->isValid())
        return nullptr;
    return dir;
}

// A failed stat gives 0. In the merge, a result file the tool has deleted is therefore never newer
// than before, and the merge ends without touching the local file.
quint32 modificationSeconds(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return quint32(st.st_mtime);
}

} // namespace

// Fetches the node's remote revision into a temporary file, then either compares line lists here
// or hands both paths to the external tool.
void showSourceControlDifferences(ProjectNode &node, const QString &localFile, const QStringList &diffCommand,
                                  SourceCodeControlSystemProviderInterface *provider, SourceControlCompareHost &host)
{
    // QTemporaryDir deletes its directory when it is destroyed, so the copy exists until this
    // function returns. An override of runTool has to wait for its tool, or the file would vanish
    // beneath it.
    const auto dir = privateCopyDirectory();
    if (!dir) {
        host.reportError(QStringLiteral("Show Differences"), QStringLiteral("cannot make a private temporary directory"));
        return;
    }
    const QString remote = dir->path() + QLatin1Char('/') + QFileInfo(localFile).fileName() + QStringLiteral("_remote");
    provider->getTo(node.sccRelativePath.toLocal8Bit().constData(), node.sccRemoteRevision.toLocal8Bit().constData(),
                    QFile::encodeName(remote).constData());
    if (diffCommand.isEmpty()) {
        const QStringList remoteLines = fileToQStringList(remote);
        // The lines are already in memory, so the copy can go before the view opens.
        QFile::remove(remote);
        const QStringList localLines = fileToQStringList(localFile);
        if (remoteLines == localLines) {
            host.filesIdentical();
            return;
        }
        host.showDifferences(node.sccRemotePath, QFileInfo(localFile).fileName(), remoteLines, localLines);
        return;
    }
    const QMap<QString, QString> macros{{QStringLiteral("localfile"), localFile},
                                        {QStringLiteral("localname"), localFile},
                                        {QStringLiteral("remotefile"), remote},
                                        {QStringLiteral("remotename"), node.sccRemotePath}};
    // The exit status is not used here: diff, for one, ends with 1 simply because the files
    // differ.
    host.runTool(expandSourceControlCommand(diffCommand, macros));
    QFile::remove(remote);
}

// The tool receives three files and writes its result over the common one. The local file is
// replaced after three checks in turn: the result is newer, the user agrees, and the text was read
// and written without error. Each early return leaves the local file as it was.
bool mergeSourceControlFile(ProjectNode &node, const QString &localFile, const QStringList &mergeCommand,
                            SourceCodeControlSystemProviderInterface *provider, SourceControlCompareHost &host,
                            const std::function<void(ProjectNode &)> &refresh)
{
    const auto dir = privateCopyDirectory();
    if (!dir) {
        host.reportError(QStringLiteral("Save Merge"), QStringLiteral("cannot make a private temporary directory"));
        return false;
    }
    const QString base = dir->path() + QLatin1Char('/') + QFileInfo(localFile).fileName();
    const QString remote = base + QStringLiteral("_remote");
    // The suffixes keep the two revisions apart in one directory: for x.c they are x.c_remote and
    // x.c_common.
    const QString common = base + QStringLiteral("_common");
    const QByteArray relative = node.sccRelativePath.toLocal8Bit();
    provider->getTo(relative.constData(), node.sccRemoteRevision.toLocal8Bit().constData(),
                    QFile::encodeName(remote).constData());
    // The local revision is the one the user's edits started from, which makes it the common
    // ancestor of the three-way merge.
    provider->getTo(relative.constData(), node.sccLocalRevision.toLocal8Bit().constData(),
                    QFile::encodeName(common).constData());
    // The tool saves its result into this file, so the owner needs write permission even if the
    // provider delivered it read-only.
    QFile(common).setPermissions(QFile(common).permissions() | QFileDevice::WriteOwner);
    // Taken after the fetch and the permission change but before the tool starts, so that a later
    // time can only come from the merge step.
    const quint32 before = modificationSeconds(common);

    // The common file is titled "[merged]" because the result ends up in it.
    const QMap<QString, QString> macros{{QStringLiteral("localfile"), localFile},
                                        {QStringLiteral("localname"), localFile},
                                        {QStringLiteral("commonfile"), common},
                                        {QStringLiteral("commonname"), QStringLiteral("[merged]")},
                                        {QStringLiteral("remotefile"), remote},
                                        {QStringLiteral("remotename"), node.sccRemotePath}};
    const int status = host.runTool(expandSourceControlCommand(mergeCommand, macros));
    if (modificationSeconds(common) <= before)
        return false;
    // A three-way merge tool ends with a non-zero status when it could not merge every change
    // (diff3 and merge say 1 for conflicts): the result then holds conflict markers, which the
    // user is told of before anything replaces the local file.
    QString question = QStringLiteral("Do you want to overwrite ") + localFile + QStringLiteral(" with the merged file");
    if (status != 0)
        question += QStringLiteral("?\n\nThe merge tool ended with status %1: the merged file may still hold "
                                   "conflicting changes.")
                        .arg(status);
    if (!host.askSaveMerge(question))
        return false;

    // The merged text goes through the safe save path: a temporary beside the local file, every
    // write, the sync and the close checked, then one rename (the file's mode kept): the user's
    // file is never missing or half written.
    QString error;
    QFile source(common);
    if (!source.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read the merged file %1: %2").arg(common, source.errorString());
    } else {
        const QByteArray merged = source.readAll();
        QTx::SafeSaveFile replacement(localFile);
        // The read error is tested before the replacement is opened, so a partly read result never
        // reaches the local file. The chain after it stops at the first failing step, and commit()
        // is not called after a failed write.
        if (source.error() != QFile::NoError)
            error = QStringLiteral("cannot read the merged file %1: %2").arg(common, source.errorString());
        else if (!replacement.open() || !replacement.write(merged) || !replacement.commit())
            error = replacement.errorString();
    }
    if (!error.isEmpty()) {
        host.reportError(QStringLiteral("Save Merge"), error + QStringLiteral("\nThe local file is unchanged."));
        return false;
    }
    // The provider hears of the merge once the local file really holds it, and before the refresh,
    // which may then see the new status.
    provider->merged(relative.constData(), node.sccRemoteRevision.toLocal8Bit().constData());
    if (refresh)
        refresh(node);
    host.filesChanged();
    return true;
}
