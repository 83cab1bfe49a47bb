/*
 * Keeps a solution in a temporary directory, builds it through the fake tools and reads back what
 * ran. A test writes files, loads the solution, builds, and then asks for the runs or files. The
 * tool log joins these steps: the constructor gives the rules its path, build() deletes it, and
 * runs() reads what was logged since.
 */
#include "StepLoopSupport.h"

#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDirIterator>
#include <QFile>

#include <sys/stat.h>
#include <utime.h>

namespace {
QString logName()
{
    return QStringLiteral("tool.log");
}
} // namespace

// rules refers into workspace, so the class must keep declaring workspace before it.
StepLoopWorld::StepLoopWorld()
    : workspace(QStringLiteral(DRAVO_TEST_DATA "/faketool"), QString())
    , rules(*workspace.rules)
{
    rules.log = dir.filePath(logName());
}

void StepLoopWorld::write(const QString &relative, const QByteArray &text, int seconds)
{
    dravo::test::writeFile(path(relative), text);
    age(relative, seconds);
}

void StepLoopWorld::age(const QString &relative, int seconds)
{
    const auto when = QDateTime::currentSecsSinceEpoch() - seconds;
    utimbuf times{time_t(when), time_t(when)};
    ASSERT_EQ(utime(QFile::encodeName(path(relative)).constData(), &times), 0) << relative.toStdString();
}

void StepLoopWorld::load(const QByteArray &xml)
{
    dravo::test::writeFile(path("solution.xml"), xml);
    const QString problem = workspace.load(path("solution.xml"));
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
}

int StepLoopWorld::build(int flags, ProjectElement *element)
{
    builder.calls.clear();
    QFile::remove(rules.log);
    return rules.build(element ? element : workspace.projects->solutionElement(), "Debug", &builder, flags, true,
                       false);
}

QStringList StepLoopWorld::runs() const
{
    QFile file(rules.log);
    // A log that cannot be opened counts as no runs, the normal state when every step was up to
    // date.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    const QString prefix = dir.path() + "/";
    for (const QByteArray &line : file.readAll().split('\n'))
        if (!line.isEmpty())
            out.append(QString::fromUtf8(line).replace(prefix, QString()));
    return out;
}

QStringList StepLoopWorld::files() const
{
    QStringList out;
    QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // The extra 1 skips the slash after the directory.
        const QString name = it.next().mid(dir.path().size() + 1);
        if (name != u"solution.xml" && name != logName())
            out.append(name);
    }
    // QDirIterator promises no order, and tests compare whole lists.
    out.sort();
    return out;
}

ProjectElement *StepLoopWorld::find(const QString &name) const
{
    return workspace.projects->findByName(workspace.projects->solutionElement(), name);
}
