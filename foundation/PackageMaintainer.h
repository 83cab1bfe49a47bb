// The operations of the package maker on package files (an Archive2 member archive, stored in
// the compressed-file format): create, remove or replace members, list them, extract them into
// a directory, or write selected members to a stream. Messages go to the program's reporter.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>

class Archive2;
class ErrorReporter;

class PackageMaintainer
{
public:
    // Append only: the values are the program's operation modes.
    enum Mode { List = 0, Create = 1, Remove = 2, Replace = 3, Extract = 4, Output = 5 };

    PackageMaintainer(ErrorReporter &reporter, FILE *out);

    // Names of files to add, replace or remove, from one command-line word: a directory gives
    // every file below it (depth first, names sorted ignoring case, hidden entries left out);
    // an existing file gives its directory part as written ("." when none), "/" and its name;
    // anything else is a wildcard over the files of its directory. False (after the error
    // "can't open <directory>") when that directory does not exist.
    bool addArgument(const QString &argument);
    void addFilesFromDirectory(const QString &directory);
    const QStringList &fileList() const { return m_fileList; }
    void setFileList(const QStringList &files) { m_fileList = files; }

    bool verbose = false;

    // Carries out the mode on the package: packageName is read (expanded first when it is
    // compressed), outputName is the package written by the updates, the output directory of
    // Extract or the wildcard of Output. Returns the program's exit status: 1 after a fatal
    // error (a bad header or table, an update that could not be written) or a member that was
    // not extracted because its name would leave the output directory, else 0.
    int run(Mode mode, const QString &packageName, const QString &outputName);

    // The "%a %b %e %H:%M:%S %Y" form of ctime for the time in the local time zone, or an empty
    // text when it cannot be converted.
    static QString ctimeText(qint64 seconds);
    // The member names a wildcard (* any run, ? one character, [...] a set) matches somewhere
    // in, as the output mode selects them.
    static bool wildcardFound(const QString &wildcard, const QString &name);
    // True when the member may be written below a directory: not absolute, and its cleaned
    // path does not climb out of the directory.
    static bool extractable(const QByteArray &name);

private:
    int update(Mode mode, Archive2 &input, const QString &outputName);
    void list(const Archive2 &input);
    int extract(const Archive2 &input, const QString &directory);
    void output(const Archive2 &input, const QString &wildcard);
    // The member's bytes from the archive's open file; false when they cannot be read.
    static bool readMember(const Archive2 &archive, int index, QByteArray &bytes);

    ErrorReporter &m_reporter;
    FILE *m_out;
    QStringList m_fileList;
};
