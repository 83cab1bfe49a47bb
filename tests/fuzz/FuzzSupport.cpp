/*
 * Keeps one scratch directory per process, made on first use, and turns a failed check into a
 * message and an abort. A path is given out by scratchPath(), which runs init() first, so callers
 * may write without setting up; both writeScratch() forms end in the QByteArray one.
 */
#include "tests/fuzz/FuzzSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fuzz {

namespace {

std::unique_ptr<QTemporaryDir> &scratch()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

void init()
{
    if (scratch())
        return;
    qInstallMessageHandler(dropMessage);
    scratch() = std::make_unique<QTemporaryDir>();
    if (!scratch()->isValid())
        fail("cannot make the scratch directory");
}

QString scratchPath(const char *name)
{
    init();
    return scratch()->filePath(QString::fromLatin1(name));
}

QString writeScratch(const char *name, const QByteArray &bytes)
{
    const QString path = scratchPath(name);
    QFile file(path);
    // Truncate drops the tail of a longer earlier input under the same name; a short write counts
    // as failure.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fail("cannot write a scratch file");
    return path;
}

QString writeScratch(const char *name, const uint8_t *data, std::size_t size)
{
    return writeScratch(name, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
}

void fail(const char *what, const QByteArray &detail)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    if (!detail.isEmpty())
        std::fprintf(stderr, "%s\n", detail.constData());
    // Abort runs no static destructors, so the scratch directory stays on disk after a failure.
    std::abort();
}

} // namespace fuzz
