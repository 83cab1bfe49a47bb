// A build with nothing to do: one project of 1,000 C files, each with a dependency file naming
// its source and eight of 100 headers, every object and the executable newer than all of them.
// The engine's quiet build (the first one reads every dependency file; later ones take the
// lists from the cache), as the IDE runs it in its own process, beside `make -q` and `ninja -n`
// over the same objects and dependency files.
#include "BenchMain.h"

#include "buildsystem/BuildServicesScope.h"
#include "buildsystem/Builder.h"
#include "buildsystem/StandardBuildSystem.h"
#include "project/ARMProjectSystem.h"
#include "project/ProjectElement.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <utime.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int fileCount = 1000;
constexpr int headerCount = 100;

// Counts steps and complains about anything that would run.
class QuietBuilder : public Builder
{
public:
    void beginGroup(ProjectElement *, const QString &, int) override {}
    void endGroup(ProjectElement *) override {}
    void init() override {}
    void setDirectory(const QString &) override {}
    void setCommand(const QStringList &) override { ++commands; }
    void setEnvironment(const QStringList &) override {}
    void setOutputFiles(const QStringList &) override {}
    void setTemporaryFiles(const QStringList &) override {}
    void doit() override {}
    void error(const QString &) override {}
    int commands = 0;
};

void write(const QString &path, const QByteArray &text, time_t when)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(text);
    f.close();
    utimbuf times{when, when};
    utime(QFile::encodeName(path).constData(), &times);
}

struct Tree {
    Tree()
    {
        const time_t old = 1767225600; // 2026-01-01
        const time_t built = old + 3600;
        const QString p = dir.path() + "/p";
        QDir().mkpath(p + "/inc");
        QDir().mkpath(p + "/Debug");
        for (int h = 0; h < headerCount; ++h)
            write(QStringLiteral("%1/inc/h%2.h").arg(p).arg(h), "int x;\n", old);
        QByteArray makefile = "Debug/p.elf:";
        // Each object by the name its dependency file gives it, the dependency file read on
        // every run (as make reads them).
        QByteArray ninja = "rule cc\n  command = true\nrule ld\n  command = true\n";
        QByteArray objects;
        for (int i = 0; i < fileCount; ++i) {
            const QString name = QStringLiteral("f%1").arg(i);
            write(p + "/" + name + ".c", "int f;\n", old);
            QByteArray d = QStringLiteral("%1/Debug/%2.o: %2.c").arg(p, name).toUtf8();
            for (int k = 0; k < 8; ++k)
                d += QStringLiteral(" \\\n inc/h%1.h").arg((i * 7 + k * 13) % headerCount).toUtf8();
            write(p + "/Debug/" + name + ".d", d + "\n", built);
            write(p + "/Debug/" + name + ".o", "o", built);
            makefile += " Debug/" + name.toUtf8() + ".o";
            const QByteArray object = QStringLiteral("%1/Debug/%2.o").arg(p, name).toUtf8();
            ninja += "build " + object + ": cc " + name.toUtf8() + ".c\n  depfile = Debug/" + name.toUtf8() + ".d\n";
            objects += " " + object;
        }
        ninja += "build Debug/p.elf: ld" + objects + "\n";
        write(p + "/build.ninja", ninja, old);
        write(p + "/Debug/p.elf", "e", built + 10);
        write(p + "/Debug/p.map", "m", built + 10);
        makefile += "\n\t@echo link\n%.o:\n\t@echo compile $@\n-include Debug/*.d\n";
        write(p + "/Makefile", makefile, old);
        // One real run records the commands in ninja's log ("true" leaves every time as it is).
        QProcess record;
        record.setWorkingDirectory(p);
        record.start(QStringLiteral("ninja"), {});
        ninjaReady = record.waitForFinished(-1) && record.exitStatus() == QProcess::NormalExit && record.exitCode() == 0;

        projects = &scope.makeProjects<GCCProjectSystem>(QStringLiteral(".elf"));
        rules = &scope.makeRules<StandardBuildSystem>(QStringList{QStringLiteral("elf")});
        rules->linker_output_format->setDefault(QStringLiteral("None"));
        ProjectElement *solution = projects->createSolution("S", dir.path());
        projects->createConfiguration(solution, "Debug");
        project = projects->createProject(solution, "p", p, "Executable");
        for (int i = 0; i < fileCount; ++i)
            projects->addFile(project, QStringLiteral("f%1.c").arg(i));
        projects->loadedSolution();
        projectDirectory = p;
    }
    int build()
    {
        QuietBuilder builder;
        const int result =
            rules->build(projects->solutionElement(), "Debug", &builder, BuildSystem::Quiet, true, false);
        if (result != BuildSystem::UpToDate || builder.commands != 0) {
            std::fprintf(stderr, "noop_build: the tree is not up to date (%d)\n", result);
            std::abort();
        }
        return result;
    }

    QTemporaryDir dir;
    QString projectDirectory;
    bool ninjaReady = false;
    BuildServicesScope scope;
    ProjectSystem *projects = nullptr;
    StandardBuildSystem *rules = nullptr;
    ProjectElement *project = nullptr;
};

Tree &tree()
{
    static Tree t;
    return t;
}

void BM_EngineNoOpBuildFirst(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Fresh rules: an empty dependency cache, so every dependency file is read.
        Tree &t = tree();
        t.rules = &t.scope.makeRules<StandardBuildSystem>(QStringList{QStringLiteral("elf")});
        t.rules->linker_output_format->setDefault(QStringLiteral("None"));
        state.ResumeTiming();
        benchmark::DoNotOptimize(t.build());
    }
}
BENCHMARK(BM_EngineNoOpBuildFirst)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EngineNoOpBuildCached(benchmark::State &state)
{
    Tree &t = tree();
    t.build();
    for (auto _ : state)
        benchmark::DoNotOptimize(t.build());
}
BENCHMARK(BM_EngineNoOpBuildCached)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MakeQ(benchmark::State &state)
{
    Tree &t = tree();
    for (auto _ : state) {
        QProcess make;
        make.setWorkingDirectory(t.projectDirectory);
        make.start("make", {"-q"});
        make.waitForFinished(-1);
        if (make.exitCode() != 0) {
            state.SkipWithError("make -q finds the tree out of date");
            break;
        }
    }
}
BENCHMARK(BM_MakeQ)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NinjaN(benchmark::State &state)
{
    Tree &t = tree();
    if (!t.ninjaReady) {
        state.SkipWithError("ninja could not record the tree (is it installed?)");
        return;
    }
    for (auto _ : state) {
        QProcess ninja;
        ninja.setWorkingDirectory(t.projectDirectory);
        ninja.start(QStringLiteral("ninja"), {QStringLiteral("-n")});
        ninja.waitForFinished(-1);
        if (ninja.exitCode() != 0 || !ninja.readAllStandardOutput().contains("no work to do")) {
            state.SkipWithError("ninja -n finds the tree out of date");
            break;
        }
    }
}
BENCHMARK(BM_NinjaN)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

DRAVO_BENCHMARK_QT_MAIN()
