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
    // The destination name always gets the new file, written aside and renamed over it only
    // once complete: a read-only destination is replaced, a symbolic link is replaced by the
    // file (what it named is left alone) and a file with other hard links is parted from them
    // (they keep the old bytes). A copy that fails leaves the destination as it was, whatever
    // it is, and *error (when given) names the file and the reason.
    static Result copy(const QString &source, const QString &destination, QString *error = nullptr);
    // Reads the source as text in the locale's 8-bit encoding, expands each line's $(Name)
    // macros from `macros` only and writes every line with a line feed (also the last one),
    // then gives the destination the source's times and permission bits.
    static Result copyExpandingMacros(const QString &source, const QString &destination,
                                      const MacroMap &macros, QString *error = nullptr);

    // The message line of a failed copy (without a line end), as the copier program prints it.
    static QString message(Result result, const QString &source, const QString &destination);
};
