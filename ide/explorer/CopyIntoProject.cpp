/*
 * Copies one file in 64 KiB blocks through a save device, so that the destination changes only
 * when the commit succeeds. The checks come first: same file, readable source, the checked-file
 * question, opened output. A failure in the last three can still end with the existing file being
 * used, while a failure once copying has begun is only reported.
 */
#include "ide/explorer/CopyIntoProject.h"

#include "foundation/CheckedFile.h"
#include "foundation/SaveDevice.h"

#include <QFile>
#include <QFileInfo>

namespace CopyIntoProject {

namespace {

// Asks only when a regular file is there and a callback was given; otherwise the outcome stays
// Unchanged and carries the failure text.
Result offerExisting(const QString &destination, const std::function<bool()> &useExisting, const QString &failure)
{
    Result r;
    if (QFileInfo(destination).isFile() && useExisting && useExisting()) {
        r.outcome = Outcome::UseExisting;
        return r;
    }
    r.message = failure;
    return r;
}

} // namespace

Result copy(const QString &source, const QString &destination, const std::function<bool()> &useExisting)
{
    const QFileInfo from(source);
    const QFileInfo to(destination);
    // Both must exist: canonicalFilePath() is empty for a missing file, so two missing files would
    // compare equal.
    if (from.exists() && to.exists() && from.canonicalFilePath() == to.canonicalFilePath()) {
        Result r;
        r.outcome = Outcome::UseExisting;
        return r;
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return offerExisting(destination, useExisting,
                             QStringLiteral("Cannot read ") + source + QStringLiteral(": ") + in.errorString());
    // The empty message makes a refusal here read as declined rather than failed.
    if (!QTx::QCheckedFile::openCheck(destination, QIODevice::WriteOnly))
        return offerExisting(destination, useExisting, QString());
    QTx::SaveDevice out(destination);
    // A read-only file in the project directory is replaced, not written through.
    out.file().setReplaceName(true);
    if (!out.open(QIODevice::WriteOnly))
        return offerExisting(destination, useExisting,
                             out.errorString());
    char buffer[65536];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) {
            // Drops the blocks written so far, so a half-read source does not replace the
            // destination.
            out.cancelWriting();
            Result r;
            r.message = QStringLiteral("Cannot read ") + source + QStringLiteral(": ") + in.errorString();
            return r;
        }
        if (n == 0)
            break;
        if (out.write(buffer, n) != n)
            break; // remembered: the commit fails and names the reason
    }
    if (!out.commit()) {
        Result r;
        r.message = out.errorString();
        return r;
    }
    Result r;
    r.outcome = Outcome::Copied;
    return r;
}

} // namespace CopyIntoProject
