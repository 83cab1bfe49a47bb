// A program's load files on a target, as the IDE's debug start, run and verify move them:
// patched, checked to fit and not to overlap, erased and downloaded (and verified after, when
// asked), or verified with the user asked whether to compare the differences, and told the
// verdict. The target's work may run on the target worker; the questions and the differences
// dialog are the window's thread's, reached through the worker.
#pragma once

#include <functional>

class LoadFileList;
class QWidget;
class TargetInterface;
class TargetWorker;

namespace ide::targetviews {

// Where a transfer asks its questions.
struct LoadFileTransfer
{
    // The worker the transfer may run on (null: none; the questions are asked where it runs).
    TargetWorker *worker = nullptr;
    // The window the questions and the differences dialog are over.
    QWidget *window = nullptr;
    // Whether a download is verified after it (asked once the download is over).
    std::function<bool()> verifyAfterDownload;
};

// The patches of every load file cleared, then the target's own patches made.
void patchLoadFiles(TargetInterface *target, LoadFileList &list);
// Sorts the list; throws when its files overlap or one does not fit the target. Erases the
// whole device (when the loader erases all) or each file's range, downloads each file, flushes
// the target's memories and verifies when the target can and the transfer asks for it.
void downloadLoadFiles(TargetInterface *target, LoadFileList &list, bool flag, const LoadFileTransfer &how);
// Verifies each file; at the first that differs the user is asked whether to compare the
// differences (the target's memory uploaded and shown beside the file's), and the rest are left.
// reportSuccess: a verify that found no difference says so in a box.
void verifyLoadFiles(TargetInterface *target, const LoadFileList &list, bool flag, bool reportSuccess, bool flag2,
                     const LoadFileTransfer &how);

} // namespace ide::targetviews
