// The function lines the editor's previous and next function commands jump to, compared with
// universal-ctags on real sources.
#include "ide/navigation/SourceFunctionLines.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A function defined in both branches of an #if is one entry of the database, so the sources
// here define each function once. ctags -x lines: "<name> function <line> <file> <text>"; its lines count from 1.
QList<int> ctagsFunctionLines(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("ctags"), {QStringLiteral("-x"), QStringLiteral("--c-kinds=f"), QStringLiteral("--language-force=C"), file});
    EXPECT_TRUE(p.waitForFinished(30000)) << "universal-ctags is installed by scripts/install-deps";
    QList<int> lines;
    for (const QString &l : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = l.simplified().split(QLatin1Char(' '));
        if (f.size() > 2 && f.at(1) == QLatin1String("function"))
            lines << f.at(2).toInt() - 1;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST(FunctionLines, DefinitionsOfRealSourcesStandWhereCtagsFindsThem)
{
    const QString sources[] = {
        QStringLiteral(DRAVO_SOURCE_DIR "/targetlib/hostchan/requests.c"),
        QStringLiteral(DRAVO_SOURCE_DIR "/targetlib/hostchan/dccport.c"),
        QStringLiteral(DRAVO_SOURCE_DIR "/targetlib/fastmath/trig.c"),
        QStringLiteral(DRAVO_SOURCE_DIR "/targetlib/fastmath/pow.c"),
    };
    int compared = 0;
    for (const QString &s : sources) {
        if (!QFileInfo::exists(s))
            continue;
        const QList<int> expected = ctagsFunctionLines(s);
        EXPECT_EQ(sourceFunctionLines(Path(s)), expected) << s.toStdString();
        EXPECT_FALSE(expected.isEmpty()) << s.toStdString();
        ++compared;
    }
    EXPECT_GE(compared, 1);
    EXPECT_TRUE(sourceFunctionLines(Path(QStringLiteral("/nonexistent/file.c"))).isEmpty());
}

} // namespace
