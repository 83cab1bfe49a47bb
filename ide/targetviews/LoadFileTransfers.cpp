/*
 * Drives a target through patching, downloading and verifying a list of load files. A download
 * first sorts and checks the list, then opens a load session in which it erases, writes, flushes
 * and may call verifyLoadFiles, which opens a session of its own inside that one. Both close their
 * session on success and on an exception alike, and pass the exception on. A verify mismatch is no
 * exception: the user is told in a box, and the caller gets no sign of it.
 */
#include "ide/targetviews/LoadFileTransfers.h"

#include "expr/loadfile/LoadFile.h"
#include "foundation/HException.h"
#include "ide/targetviews/VerifyDiffDialog.h"
#include "target/TargetInterface.h"
#include "target/TargetMemoryInterface.h"
#include "target/TargetWorker.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"

#include <QApplication>
#include <QFileInfo>

namespace ide::targetviews {

void patchLoadFiles(TargetInterface *target, LoadFileList &list)
{
    // Old patches are gone from every file before the target makes new ones, so a repeated call
    // does not pile them up.
    for (const LoadFileListItem &item : list)
        item.loadFile->clearPatches();
    for (const LoadFileListItem &item : list)
        target->patchLoadFile(item.loadFile);
}

void downloadLoadFiles(TargetInterface *target, LoadFileList &list, bool flag, const LoadFileTransfer &how)
{
    list.sort();
    if (list.overlap())
        throw HException("cannot download multiple load files because they overlap");
    // Checked before loadBegin, so a file that does not fit is refused before anything is erased.
    for (const LoadFileListItem &item : list)
        target->checkLoadFileFits(item.loadFile);
    target->loadBegin();
    try {
        if (target->loaderEraseAll()) {
            target->eraseAll();
        } else {
            // Every erase comes before the first write; an erase between writes could wipe data
            // already written, as when two files share an erase block.
            for (const LoadFileListItem &item : list)
                target->eraseLoadFile(item.loadFile, item.name.constData(), flag, true);
        }
        for (const LoadFileListItem &item : list)
            target->downloadLoadFile(item.loadFile, item.name.constData(), flag, true);
        target->flushMemoryInterfaces();
        // The caller's function is tested before the call, since calling an empty std::function
        // throws.
        const bool verify = (target->capabilities() & TargetInterface::CapabilityVerify) && how.verifyAfterDownload &&
                            how.verifyAfterDownload();
        if (verify)
            verifyLoadFiles(target, list, flag, false, true, how);
    } catch (...) {
        target->loadEnd();
        throw;
    }
    target->loadEnd();
}

void verifyLoadFiles(TargetInterface *target, const LoadFileList &list, bool flag, bool reportSuccess, bool flag2,
                     const LoadFileTransfer &how)
{
    QWidget *window = how.window;
    TargetWorker *worker = how.worker;
    bool failed = false;
    target->loadBegin();
    try {
        for (const LoadFileListItem &item : list) {
            if (target->verifyLoadFile(item.loadFile, item.name.constData(), flag, flag2))
                continue;
            failed = true;
            // The questions and the comparison are the window thread's (the verify may run on
            // the target worker); the upload is the target's.
            const auto onWindowThread = [worker](std::function<int()> fn) {
                return worker ? worker->onPostingThread<int>(std::move(fn), int(OmbrelDialog::No)) : fn();
            };
            const int answer = onWindowThread([window] {
                return OmbrelMessageBox::popup(OmbrelMessageBox::Critical, window, QStringLiteral("Target System"),
                                               QStringLiteral("Verifier has found errors"),
                                               QStringLiteral("Do you want to compare the differences?"), 0x103, 0x204);
            });
            if (answer == OmbrelDialog::Yes) {
                LoadFileSections uploaded;
                target->uploadLoadFile(item.loadFile, item.name.constData(), uploaded);
                TargetMemoryInterface *code = target->codeMemory();
                // A word length of 4 gives a width of 8; a target without code memory is treated
                // as having that word length.
                const int width = 2 * (code ? code->wordLength() : 4);
                const QString where = target->deviceId() + QStringLiteral(" - ") + target->targetName();
                // The lambda borrows locals by reference, so it must have finished before this
                // call returns.
                onWindowThread([&] {
                    // The wait cursor covers only the building of the dialog and is gone before
                    // exec hands it to the user.
                    QApplication::setOverrideCursor(Qt::WaitCursor);
                    auto *dialog = new VerifyDiffDialog(QFileInfo(QString::fromLocal8Bit(item.name)).fileName(),
                                                        item.loadFile->loadFileSections(), where, uploaded, width,
                                                        window);
                    QApplication::restoreOverrideCursor();
                    dialog->exec();
                    delete dialog;
                    return 0;
                });
            }
            break;
        }
    } catch (...) {
        target->loadEnd();
        throw;
    }
    target->loadEnd();
    // An empty list counts as success too, since failed is set only by a mismatch. This box opens
    // after loadEnd, whereas the question above is asked with the session still open, as an upload
    // may follow.
    if (reportSuccess && !failed) {
        const auto told = [window] {
            return OmbrelMessageBox::popup(OmbrelMessageBox::Success, window, QStringLiteral("Target System"),
                                           QStringLiteral("Verify complete"),
                                           QStringLiteral("Verifier has found no errors."), OmbrelDialog::Ok);
        };
        if (worker)
            worker->onPostingThread<int>(told, 0);
        else
            told();
    }
}

} // namespace ide::targetviews
