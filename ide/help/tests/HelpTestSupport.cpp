/*
 * Runs outside programs for the tests and re-reads pages with a plain word splitter. JSON goes to
 * a temporary file, the cache tool turns it into a binary file, and the bytes of that file come
 * back. Failures are recorded as test failures without throwing, so callers still get a byte
 * array, possibly empty.
 */
#include "ide/help/tests/HelpTestSupport.h"

#include "ide/help/model/HelpText.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstring>

#include <gtest/gtest.h>

QByteArray runTool(const QString &program, const QStringList &arguments, const QByteArray &input)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForStarted(30000)) {
        ADD_FAILURE() << "cannot start " << program.toStdString();
        return QByteArray();
    }
    p.write(input);
    // Ends the program's standard input once the queued bytes are written; a tool that reads to
    // end of input would otherwise wait on.
    p.closeWriteChannel();
    p.waitForFinished(300000);
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

QByteArray readFileBytes(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

QByteArray writeCache(const QByteArray &json, const QString &outPath)
{
    QTemporaryDir dir;
    const QString description = dir.filePath(QStringLiteral("cache.json"));
    QFile f(description);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(json);
    // Closing flushes the buffered JSON, which the tool opens by name next.
    f.close();
    runTool(QStringLiteral(DRAVO_HELP_CACHE_TOOL), {description, outPath});
    return readFileBytes(outPath);
}

QString fixtureDirectory()
{
    return QStringLiteral(DRAVO_TEST_DATA "/fixture");
}

QStringList textPageWords(const QByteArray &page)
{
    static const std::pair<const char *, char> entities[] = {
        {"&amp;", '&'}, {"&apos;", '\''}, {"&gt;", '>'}, {"&lt;", '<'}, {"&nbsp;", ' '}, {"&quot;", '"'}, {"&middot;", ' '}};
    QStringList words;
    QString word;
    const auto flush = [&] {
        if (!word.isEmpty())
            words.append(word);
        word.clear();
    };
    for (qsizetype i = 0; i < page.size();) {
        if (page[i] == '<') {
            flush();
            i = page.indexOf('>', i);
            // The word before the tag was flushed above, so it is kept.
            if (i < 0)
                return words;
            ++i;
            continue;
        }
        char c = page[i++];
        if (c == '&')
            for (const auto &e : entities)
                if (page.mid(i - 1).startsWith(e.first)) {
                    c = e.second;
                    // i is already past the '&', so for "&amp;" it moves 4 more, 5 in all. A
                    // decoded '<' cannot open a tag, as that check came earlier.
                    i += qsizetype(strlen(e.first)) - 1;
                    break;
                }
        if (HelpText::isWordChar(c))
            word.append(QLatin1Char(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c));
        else
            flush();
    }
    flush();
    return words;
}
