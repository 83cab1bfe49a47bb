#include "build/DependencyFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace DependencyFile {

QString pathFor(const QString &object)
{
    const QFileInfo info(object);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".d");
}

QStringList read(const QString &path, const QString &directory)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(file.readAll(), directory);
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
            if (QFileInfo(name).isRelative())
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
        if (c == '\\' && i + 1 < n) {
            const char next = text[i + 1];
            if (next == '\n' || (next == '\r' && i + 2 < n && text[i + 2] == '\n')) {
                // A continuation joins the lines with a blank.
                flush();
                i += next == '\r' ? 2 : 1;
                continue;
            }
            if (next == ' ' || next == '#' || next == '\\') {
                word.append(next);
                ++i;
                continue;
            }
            word.append(c);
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
