#include "buildsystem/DependencyFile.h"

#include "foundation/Path.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace DependencyFile {

QString pathFor(const QString &object)
{
    // A file name that does not start with a dot ends its complete base name at its last dot;
    // QFileInfo answers for the others.
    const QString name = object.mid(object.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) {
        const QFileInfo info(object);
        return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".d");
    }
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString directory = Path::absoluteDirectoryOf(object);
    QString path;
    path.reserve(directory.size() + name.size() + 3);
    path.append(directory).append(QLatin1Char('/')).append(QStringView(name).left(dot < 0 ? name.size() : dot));
    return path.append(QLatin1String(".d"));
}

quint32 Names::entry(const std::string &word)
{
    // The lookup borrows the scanner's bytes; only a word met for the first time is copied.
    const auto known = m_byWord.constFind(QByteArray::fromRawData(word.data(), qsizetype(word.size())));
    if (known != m_byWord.cend())
        return *known;
    QString name = Path::decodedName(QByteArrayView(word.data(), qsizetype(word.size())));
    // A host path: QFileInfo would take a leading ':' for a Qt resource.
    if (!name.startsWith(QLatin1Char('/')))
        name = m_directory + QLatin1Char('/') + name;
    auto same = m_byName.constFind(name);
    if (same == m_byName.cend()) {
        same = m_byName.insert(name, quint32(m_entries.size()));
        m_entries.push_back({name, 0});
    }
    m_byWord.insert(QByteArray(word.data(), qsizetype(word.size())), *same);
    return *same;
}

QStringList parse(const QByteArray &text, const QString &directory)
{
    Names names(directory);
    return parse(QByteArrayView(text), names);
}

QStringList parse(QByteArrayView text, Names &names)
{
    if (++names.m_file == 0) {
        // After 2^32 files every entry counts as listed by none again.
        for (Names::Entry &e : names.m_entries)
            e.listed = 0;
        names.m_file = 1;
    }
    QStringList out;
    out.reserve(16);
    std::string &word = names.m_word;
    word.clear();
    bool afterColon = false; // in the prerequisites of the current rule
    const auto flush = [&] {
        if (word.empty())
            return;
        if (afterColon) {
            Names::Entry &e = names.m_entries[names.entry(word)];
            if (e.listed != names.m_file) {
                e.listed = names.m_file;
                out.append(e.name);
            }
        }
        word.clear();
    };
    // The bytes that end a plain run of a name's characters, looked up by value.
    static constexpr auto specials = [] {
        std::array<bool, 256> table{};
        for (const unsigned char c : {'\\', '$', '\n', ' ', '\t', '\r', ':', '#'})
            table[c] = true;
        return table;
    }();
    const auto special = [](char c) { return specials[static_cast<unsigned char>(c)]; };
    const char *const s = text.data();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = s[i];
        if (!special(c)) {
            qsizetype end = i + 1;
            while (end < n && !special(s[end]))
                ++end;
            word.append(s + i, size_t(end - i));
            i = end - 1;
            continue;
        }
        if (c == '\\') {
            // A run of backslashes, read as make reads it: before a blank, 2N+1 of them are N
            // backslashes and the blank within the name, 2N are N backslashes that end it (the
            // compiler writes a tab in a name as "\\<TAB>"); the last one before a line end
            // joins the lines; before "#" it keeps the "#" from opening a comment; anywhere
            // else every backslash is part of the name.
            qsizetype run = 1;
            while (i + run < n && s[i + run] == '\\')
                ++run;
            const char next = i + run < n ? s[i + run] : '\0';
            if (next == ' ' || next == '\t') {
                word.append(size_t(run / 2), '\\');
                i += run;
                if (run % 2)
                    word.push_back(next);
                else
                    flush();
                continue;
            }
            const bool lineEnd = next == '\n' || (next == '\r' && i + run + 1 < n && s[i + run + 1] == '\n');
            if (lineEnd || next == '#') {
                word.append(size_t(run - 1), '\\');
                i += run;
                if (next == '#') {
                    word.push_back('#');
                } else {
                    // A continuation joins the lines with a blank.
                    flush();
                    if (next == '\r')
                        ++i;
                }
                continue;
            }
            word.append(size_t(run), '\\');
            i += run - 1;
            continue;
        }
        if (c == '$' && i + 1 < n && s[i + 1] == '$') {
            word.push_back('$');
            ++i;
            continue;
        }
        if (c == '\n') {
            flush();
            afterColon = false;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r') {
            flush();
            continue;
        }
        // The colon after the targets; "C:" style drive letters do not occur on this host.
        if (c == ':' && !afterColon) {
            flush();
            word.clear();
            afterColon = true;
            continue;
        }
        if (c == '#' && word.empty()) {
            while (i < n && s[i] != '\n')
                ++i;
            flush();
            afterColon = false;
            continue;
        }
        word.push_back(c);
    }
    flush();
    return out;
}

QStringList read(const QString &path, const QString &directory)
{
    Names names(directory);
    return read(path, names);
}

QStringList read(const QString &path, Names &names)
{
    // A no-op build reads one of these per compiled file: plain reads into one buffer that
    // stays from file to file, without the file engine's extra calls.
    const int fd = ::open(Path::encodedName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray &text = names.m_buffer;
    if (text.size() < 16384)
        text.resize(16384);
    qsizetype used = 0;
    for (;;) {
        if (text.size() - used < 4096)
            text.resize(text.size() + std::max<qsizetype>(8192, text.size()));
        const ssize_t got = ::read(fd, text.data() + used, size_t(text.size() - used));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            if (got < 0)
                used = -1;
            break;
        }
        used += got;
    }
    ::close(fd);
    if (used < 0)
        return {};
    return parse(QByteArrayView(text.constData(), used), names);
}

} // namespace DependencyFile
