#include "foundation/CheckedFile.h"

#include "foundation/QTxFiles.h"
#include "foundation/Seams.h"

#include <QFileInfo>

#include <cstdio>

namespace QTx {

QCheckedFile::MessageHook QCheckedFile::warning = nullptr;
QCheckedFile::MessageHook QCheckedFile::critical = nullptr;

namespace {

// Without a user to ask: the default button's answer, else the first button's.
int headlessAnswer(const QString &caption, const QString &text, int button0, int button1, int button2)
{
    std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(), text.toLocal8Bit().constData());
    for (int b : {button0, button1, button2}) {
        if (b & QCheckedFile::DefaultButton)
            return b & 0xff;
    }
    return button0 & 0xff;
}

} // namespace

int QCheckedFile::standardHeadlessWarning(QWidget *, const QString &caption, const QString &, const QString &text,
                                          int button0, int button1, int button2)
{
    return headlessAnswer(caption, text, button0, button1, button2);
}

int QCheckedFile::standardHeadlessCritical(QWidget *, const QString &caption, const QString &, const QString &text,
                                           int button0, int button1, int button2)
{
    return headlessAnswer(caption, text, button0, button1, button2);
}

QCheckedFile::QCheckedFile(const QString &name)
    : QFile(name)
{
}

bool QCheckedFile::openCheck(const QString &name, QIODevice::OpenMode mode)
{
    if (!warning)
        warning = standardHeadlessWarning;
    if (!critical)
        critical = standardHeadlessCritical;

    const bool writing = mode & QIODevice::WriteOnly;
    if (!writing)
        return true;

    const QFileInfo info(name);
    if (info.exists()) {
        const int answer = warning(nullptr, QStringLiteral("Warning"),
                                   QStringLiteral("File '%1' exists").arg(info.fileName()),
                                   QStringLiteral("The file '") + name
                                       + QStringLiteral("' already exists.\n\nDo you want to replace it?"),
                                   Yes, No | DefaultButton | EscapeButton, NoButton);
        if (answer == No)
            return false;
    }

    const QString dir = info.path();
    if (!QFileInfo(dir).exists()) {
        const int answer = warning(nullptr, QStringLiteral("Warning"), QStringLiteral("Directory does not exist"),
                                   QStringLiteral("The directory '") + dir
                                       + QStringLiteral("' does not exist.\n\nDo you want to create it?"),
                                   Yes | DefaultButton, No | EscapeButton, NoButton);
        if (answer == No)
            return false;
        if (!makeDir(dir)) {
            critical(nullptr, QStringLiteral("Error"), QStringLiteral("Can't create directory"),
                     QStringLiteral("Cannot create directory '") + dir + QStringLiteral("'."), Ok | DefaultButton,
                     NoButton, NoButton);
            return false;
        }
    }
    return true;
}

bool QCheckedFile::open(QIODevice::OpenMode mode)
{
    return openCheck(fileName(), mode) && QFile::open(mode);
}

} // namespace QTx

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("QCheckedFile::warning", "checked-file messages", "file questions answered silently",
           [] { return QTx::QCheckedFile::warning != nullptr; });
DRAVO_SEAM("QCheckedFile::critical", "checked-file messages", "file errors answered silently",
           [] { return QTx::QCheckedFile::critical != nullptr; });
