// The corpus under tests/data/gforth/corpus runs through this engine (forthrun) and through
// gforth, each after its prelude and the dialect tester; the printed outputs must be equal,
// except for the files listed in known-differences.txt with the rule that makes them differ,
// whose engine output is their .expected file and must still differ from gforth's.
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

namespace {

const QString forthrun = QStringLiteral(DRAVO_BINARY_DIR "/tests/tools/forthrun/forthrun");

QString dataFile(const QString &name)
{
    return dravo::test::dataPath(QStringLiteral("gforth/") + name);
}

// The listed files and their rules.
QMap<QString, QString> knownDifferences()
{
    QMap<QString, QString> files;
    const QString text = QString::fromUtf8(dravo::test::readFile(dataFile(QStringLiteral("known-differences.txt"))));
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('#')) || line.trimmed().isEmpty())
            continue;
        files.insert(line.section(QLatin1Char(':'), 0, 0).trimmed(), line.section(QLatin1Char(':'), 1).trimmed());
    }
    return files;
}

// gforth ends with a line feed when it leaves; the comparison ignores line feeds at the end.
QString printed(const QByteArray &out)
{
    QString text = QString::fromLatin1(out);
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

TEST(ForthGforth, CorpusMatchesGforth)
{
    DRAVO_REQUIRE_TOOL("gforth");
    ASSERT_TRUE(QFile::exists(forthrun)) << qPrintable(forthrun);
    const QMap<QString, QString> known = knownDifferences();
    const QString corpus = dataFile(QStringLiteral("corpus"));
    const QStringList files = QDir(corpus).entryList({QStringLiteral("*.fs")}, QDir::Files, QDir::Name);
    for (auto it = known.cbegin(); it != known.cend(); ++it) {
        EXPECT_TRUE(files.contains(it.key())) << "listed but not in the corpus: " << it.key().toStdString();
        EXPECT_FALSE(it.value().isEmpty()) << "listed without its rule: " << it.key().toStdString();
    }
    int compared = 0;
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        const QString path = corpus + QLatin1Char('/') + file;
        const dravo::test::ToolResult ours =
            dravo::test::runTool(forthrun, {dataFile(QStringLiteral("prelude-s.fs")), dataFile(QStringLiteral("tester.fs")), path});
        const dravo::test::ToolResult gforth = dravo::test::runTool(
            QStringLiteral("gforth"), {dataFile(QStringLiteral("prelude-g.fs")), dataFile(QStringLiteral("tester.fs")), path,
                                       QStringLiteral("-e"), QStringLiteral("bye")});
        const QString expectedFile = corpus + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QStringLiteral(".expected");
        if (known.contains(file)) {
            ASSERT_TRUE(QFile::exists(expectedFile)) << "listed difference without .expected";
            EXPECT_EQ(QString::fromLatin1(ours.out), QString::fromLatin1(dravo::test::readFile(expectedFile)));
            EXPECT_NE(printed(ours.out), printed(gforth.out)) << "the listed difference has gone: " << known[file].toStdString();
        } else {
            ++compared;
            EXPECT_FALSE(QFile::exists(expectedFile)) << ".expected file of a file not listed as a difference";
            ASSERT_EQ(gforth.exitCode, 0) << gforth.err.toStdString();
            EXPECT_EQ(ours.exitCode, 0) << ours.err.toStdString();
            EXPECT_EQ(printed(ours.out).toStdString(), printed(gforth.out).toStdString());
            // Every file ends with the tester's summary: tests run, then failures (none).
            EXPECT_TRUE(printed(ours.out).endsWith(QLatin1String(" 0 "))) << ours.out.toStdString();
        }
    }
    EXPECT_GE(compared, 12);
}

} // namespace
