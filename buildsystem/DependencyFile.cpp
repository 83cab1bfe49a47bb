#include "buildsystem/DependencyFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace DependencyFile {

QString pathFor(const QString &object)
{
    const QFileInfo info(object);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".d");
}

QStringList read(const QString &path, const QString &directory)
{
    // A no-op build reads one of these per compiled file: plain reads into one buffer, without
    // the file engine's extra calls.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray text;
    qsizetype used = 0;
    for (;;) {
        if (text.size() - used < 4096)
            text.resize(text.size() + std::max<qsizetype>(8192, text.size()));
        const ssize_t got = ::read(fd, text.data() + used, size_t(text.size() - used));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            if (got < 0)
                used = 0;
            break;
        }
        used += got;
    }
    ::close(fd);
    text.truncate(used);
    return parse(text, directory);
}

QStringList parse(const QByteArray &text, const QString &directory)
{
    QStringList out;
    QSet<QString> seen;
    QByteArray word;
    bool afterColon = false; // in the prerequisites of the current rule
    const auto flush = [&] {
        if (word.isEmpty())
            return;
        if (afterColon) {
            QString name = QString::fromLocal8Bit(word);
            // A host path: QFileInfo would take a leading ':' for a Qt resource.
            if (!name.startsWith(QLatin1Char('/')))
                name = directory + QLatin1Char('/') + name;
            if (!seen.contains(name)) {
                seen.insert(name);
                out.append(name);
            }
        }
        word.clear();
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == '\\') {
            // A run of backslashes, read as make reads it: before a blank, 2N+1 of them are N
            // backslashes and the blank within the name, 2N are N backslashes that end it (the
            // compiler writes a tab in a name as "\\<TAB>"); the last one before a line end
            // joins the lines; before "#" it keeps the "#" from opening a comment; anywhere
            // else every backslash is part of the name.
            qsizetype run = 1;
            while (i + run < n && text[i + run] == '\\')
                ++run;
            const char next = i + run < n ? text[i + run] : '\0';
            if (next == ' ' || next == '\t') {
                word.append(QByteArray(run / 2, '\\'));
                i += run;
                if (run % 2)
                    word.append(next);
                else
                    flush();
                continue;
            }
            const bool lineEnd = next == '\n' || (next == '\r' && i + run + 1 < n && text[i + run + 1] == '\n');
            if (lineEnd || next == '#') {
                word.append(QByteArray(run - 1, '\\'));
                i += run;
                if (next == '#') {
                    word.append('#');
                } else {
                    // A continuation joins the lines with a blank.
                    flush();
                    if (next == '\r')
                        ++i;
                }
                continue;
            }
            word.append(QByteArray(run, '\\'));
            i += run - 1;
            continue;
        }
        if (c == '$' && i + 1 < n && text[i + 1] == '$') {
            word.append('$');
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
        if (c == '#' && word.isEmpty()) {
            while (i < n && text[i] != '\n')
                ++i;
            flush();
            afterColon = false;
            continue;
        }
        word.append(c);
    }
    flush();
    return out;
}

} // namespace DependencyFile
