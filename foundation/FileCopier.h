// The file copier of the dravocopy program and of build steps that copy files: a byte copy
// with the source's times and permissions, or a line-by-line text copy that expands $(Name)
// macros. Neither ever loses the source or a complete old destination: a copy onto the source
// itself is refused, and the new destination is written aside and renamed into place.
#pragma once

#include <QMap>
#include <QString>

class FileCopier
{
public:
    using MacroMap = QMap<QString, QString>;

    enum Result {
        Copied = 0,
        SameFile,   // source and destination are one file (same path, a symbolic or hard link)
        CantCopy,   // the byte copy failed
        CantRead,   // the text copy could not read the source
        CantWrite,  // the text copy could not write the destination
    };

    // Sources of the text copy larger than this are refused (CantRead) instead of being read
    // into memory whole.
    static constexpr qint64 maxTextSize = qint64(1) << 30;

    // The file a copy to `destination` writes: the destination itself, or for an existing
    // directory the source's file name inside it (only the byte copy does that).
    static QString targetPath(const QString &source, const QString &destination, bool intoDirectory);
    // True when both names reach the same existing file (device and inode), through symbolic
    // links or hard links alike.
    static bool sameFile(const QString &a, const QString &b);

    // Copies the bytes with the source's access and modification times and permission bits
    // less the file-creation mask.
    static Result copy(const QString &source, const QString &destination);
    // Reads the source as text in the locale's 8-bit encoding, expands each line's $(Name)
    // macros from `macros` only and writes every line with a line feed (also the last one),
    // then gives the destination the source's times and permission bits.
    static Result copyExpandingMacros(const QString &source, const QString &destination,
                                      const MacroMap &macros);

    // The message line of a failed copy (without a line end), as the copier program prints it.
    static QString message(Result result, const QString &source, const QString &destination);

private:
    // The old program removed an existing destination before writing it. Where the rename of
    // a new file into place would act differently (a symbolic link, which the rename replaces
    // but a write goes through; a file with other hard links, which the rename detaches; a
    // file we may not write), it is still removed, once the source is known to be readable.
    static void removeWhereRenameDiffers(const QString &target);
};
