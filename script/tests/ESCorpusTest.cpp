// The corpus under tests/data/corpus runs with esrun and with node; the outputs must be equal,
// except for the files listed in deviations.txt, whose engine output is their .expected file
// (and differs from node's, so that a deviation that has gone is noticed).
#include "script/tests/ScriptTestSupport.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace {

const QString esrun = QStringLiteral(DRAVO_BINARY_DIR "/tests/tools/esrun/esrun");

// An empty name gives the corpus directory itself, which the test uses to list the files.
QString corpusPath(const QString &name)
{
    return dravo::test::dataPath(QStringLiteral("corpus/") + name);
}

// Each entry is a file name, optionally followed by a colon and a remark; only the part before the
// first colon is kept. Names need their .js suffix, since they are looked up by the full file
// name.
QSet<QString> listedDeviations()
{
    QSet<QString> files;
    const QString text = QString::fromUtf8(dravo::test::readFile(corpusPath(QStringLiteral("deviations.txt"))));
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // A comment line must have its # in the first column.
        if (line.startsWith(QLatin1Char('#')) || line.trimmed().isEmpty())
            continue;
        files.insert(line.section(QLatin1Char(':'), 0, 0).trimmed());
    }
    return files;
}

TEST(ESCorpus, EngineMatchesNode)
{
    DRAVO_REQUIRE_TOOL("node");
    ASSERT_TRUE(QFile::exists(esrun)) << qPrintable(esrun);
    const QSet<QString> deviations = listedDeviations();
    const QStringList files = QDir(corpusPath(QString())).entryList({QStringLiteral("*.js")}, QDir::Files, QDir::Name);
    int run = 0;
    for (const QString &file : files) {
        // The driver lies among the corpus scripts but is what node runs to load them, not a case.
        if (file == QLatin1String("node-driver.js"))
            continue;
        SCOPED_TRACE(file.toStdString());
        ++run;
        const dravo::test::ToolResult ours = dravo::test::runTool(esrun, {corpusPath(file)});
        const dravo::test::ToolResult node =
            dravo::test::runTool(QStringLiteral("node"), {corpusPath(QStringLiteral("node-driver.js")), corpusPath(file)});
        // Without node's output there is nothing to compare with, so this ends the whole test,
        // while a failure of the engine is recorded and the comparisons go on.
        ASSERT_EQ(node.exitCode, 0) << node.out.toStdString() << node.err.toStdString();
        EXPECT_EQ(ours.exitCode, 0) << ours.err.toStdString();
        // The collector running every few allocations changes nothing a script sees.
        const dravo::test::ToolResult collected =
            dravo::test::runTool(esrun, {QStringLiteral("--collect-every"), QStringLiteral("5"), corpusPath(file)});
        // Compared with the first run and not with 0, so a script that fails both ways is not
        // reported here again.
        EXPECT_EQ(collected.exitCode, ours.exitCode) << collected.err.toStdString();
        EXPECT_EQ(collected.out, ours.out) << "with the collector running every 5 allocations";
        const QString ourText = QString::fromUtf8(ours.out);
        const QString nodeText = QString::fromUtf8(node.out);
        // Only the last suffix is replaced: a.b.js would look for a.b.expected.
        const QString expectedFile = corpusPath(QFileInfo(file).completeBaseName() + QStringLiteral(".expected"));
        if (deviations.contains(file)) {
            ASSERT_TRUE(QFile::exists(expectedFile)) << "listed deviation without .expected";
            EXPECT_EQ(ourText, QString::fromUtf8(dravo::test::readFile(expectedFile)));
            EXPECT_NE(ourText, nodeText) << "the listed deviation has gone";
        } else {
            // Catches an expected file left behind after its entry was taken off the list.
            EXPECT_FALSE(QFile::exists(expectedFile)) << ".expected file of a file not listed as a deviation";
            EXPECT_EQ(ourText, nodeText);
        }
    }
    // An empty or missing corpus directory would otherwise pass without comparing anything.
    EXPECT_GT(run, 0);
}

} // namespace
