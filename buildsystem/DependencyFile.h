// The make-style dependency files that compilers write beside their objects ("-MD"): where the
// file of an object lies and what it lists.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

class DirectoryHandles;

namespace DependencyFile {

// <absolute directory of object>/<object's name up to its last dot>.d, so "a.o" and "a.test.o"
// have files of their own.
QString pathFor(const QString &object);

// The names the files of one directory list, kept from file to file: a header that a thousand
// dependency files name is read into one shared text, and the reader's buffer is reused.
class Names
{
public:
    explicit Names(const QString &directory) : m_directory(directory) {}
    const QString &directory() const { return m_directory; }
    // How many distinct names are kept.
    qsizetype size() const { return qsizetype(m_entries.size()); }
    // Makes room for about `names` distinct names, so that the tables are not rebuilt as they
    // fill up to that many.
    void reserve(qsizetype names);
    // Takes the text as the entry of that name when none is kept yet, so that the lists naming
    // the file share the caller's text rather than a copy of their own.
    void know(const QString &name);
    // The kept text of an absolute name in the file system's encoding (kept on first sight).
    QString name(QByteArrayView encoded) { return m_entries[entry(encoded)].name; }

private:
    friend QStringList parse(QByteArrayView text, Names &names);
    friend QStringList read(const QString &path, Names &names, DirectoryHandles *directories);
    // The entry of a name as written in a file (relative ones joined to the directory); two
    // spellings of one path share an entry.
    quint32 entry(QByteArrayView word);

    struct Entry {
        QString name;
        quint32 listed; // the number of the file that listed it last
    };
    // The words met so far, by the hash of their bytes (open addressing, a power of two of
    // slots, at most half of them used); each slot holds its word's place in m_words.
    struct Slot {
        quint32 hash = 0; // the low half of the word's hash
        quint32 offset = 0;
        quint32 length = 0;
        quint32 entry = 0; // the entry's number + 1; 0 for a free slot
    };
    void addWord(QByteArrayView word, quint64 hash, quint32 entry);
    QString m_directory;
    std::vector<Slot> m_slots;
    std::string m_words;
    quint32 m_wordCount = 0;
    QHash<QString, quint32> m_byName;
    std::vector<Entry> m_entries;
    quint32 m_file = 0;
    QByteArray m_buffer;
    std::string m_word;
    // The length of the last list read: the files of one directory mostly list about as many
    // names, and a build keeps the lists it reads, each best at its exact size.
    qsizetype m_expected = 16;
};

// The prerequisites of the file's rules in file order, continuation lines included, each once;
// relative names are joined to directory and "/". Targets, and the empty rules that "-MP" adds
// for headers, add nothing new. Backslashes, escaped blanks and tabs and "$$" are read as make
// reads them.
// Empty when the file cannot be read.
QStringList read(const QString &path, const QString &directory);
// directories, when given, opens the file through a handle on its directory.
QStringList read(const QString &path, Names &names, DirectoryHandles *directories = nullptr);

// The same from text already read.
QStringList parse(const QByteArray &text, const QString &directory);
QStringList parse(QByteArrayView text, Names &names);

// A list read from a dependency file of the given size and modification time (nanoseconds) as
// one word for CommandLog::recordDependencies: "<size>.<time>", then "," and each name in the
// file system's encoding, '%', ',' and the bytes up to ' ' and from DEL on written as "%XX"
// (two upper-case hex digits). Empty when the list cannot be kept so: a name that is not
// absolute, or that would not read back the same.
QByteArray keptList(const QStringList &list, qint64 size, qint64 modified);
// The list of such a word, when it was kept for a file of that size and time; false otherwise
// (a damaged word included), out then unspecified.
bool listFromKept(QByteArrayView word, qint64 size, qint64 modified, Names &names, QStringList &out);

} // namespace DependencyFile
