// Loading, saving and loading again a generated solution of 20,000 files with per-file
// configurations, beside xmllint --noout on the same file (parse only; the figure includes
// starting the program, about a millisecond).
#include "BenchMain.h"

#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "project/SolutionFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The directory is made on the first call and removed, with the files in it, when the program
// exits normally.
QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// 20 projects of 1,000 files in folders of 100; every file has a configuration of its own.
QString generatedSolution()
{
    // The lambda runs once per process and its result is kept, an empty path after a failure
    // included. Both benchmarks ask for the path before their timed loops, so making the file
    // isn't measured.
    static const QString path = [] {
        QByteArray text = "<!DOCTYPE DravoOmbrel_Project_File>\n<solution Name=\"Big\" target=\"8\" version=\"2\">\n"
                          "  <configuration Name=\"Common\" build_quietly=\"Yes\"/>\n"
                          "  <configuration Name=\"Debug\" c_preprocessor_definitions=\"DEBUG\"/>\n";
        for (int p = 0; p < 20; ++p) {
            text += "  <project Name=\"P" + QByteArray::number(p) + "\">\n"
                    "    <configuration Name=\"Common\" project_type=\"Executable\"/>\n";
            for (int f = 0; f < 10; ++f) {
                text += "    <folder Name=\"F" + QByteArray::number(f) + "\" filter=\"c;h\">\n";
                for (int i = 0; i < 100; ++i) {
                    // Numbers run through a project without repeating: folder 3, file 7 gives 307,
                    // so src/dir3/file307.c. The next project starts again at 0.
                    const QByteArray n = QByteArray::number(f * 100 + i);
                    text += "      <file file_name=\"src/dir" + QByteArray::number(f) + "/file" + n + ".c\">\n"
                            "        <configuration Name=\"Debug\" c_only_additional_options=\"-DFILE=" + n
                          + "\" build_exclude_from_build=\"No\"/>\n      </file>\n";
                }
                text += "    </folder>\n";
            }
            text += "  </project>\n";
        }
        text += "</solution>\n";
        const QString file = workDir().filePath(QStringLiteral("big.wzp"));
        QFile out(file);
        // A short write counts as a failure too. The file closes as the lambda returns, which
        // flushes its buffer before a benchmark opens the path.
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
            return QString();
        return file;
    }();
    return path;
}

void BM_LoadSaveLoad(benchmark::State &state)
{
    const QString file = generatedSolution();
    const QString copy = workDir().filePath(QStringLiteral("copy.wzp"));
    for (auto _ : state) {
        // A new system for each iteration, so building it and tearing it down are part of the
        // time.
        ProjectSystem system;
        try {
            system.loadSolution(file);
            if (!system.saveProjectFile(system.solutionElement(), copy))
                state.SkipWithError("save failed");
            system.loadSolution(copy);
        } catch (const SolutionLoadError &e) {
            state.SkipWithError(e.text().toStdString().c_str());
        }
    }
    // The file's size counts once per iteration although two loads and a save take place, so the
    // rate is for the whole round trip.
    state.SetBytesProcessed(state.iterations() * QFileInfo(file).size());
}
BENCHMARK(BM_LoadSaveLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_XmllintNoout(benchmark::State &state)
{
    const QString file = generatedSolution();
    for (auto _ : state) {
        // The result is negative if the program can't be started or crashes, and otherwise its
        // exit code, so one test against 0 covers all three failures.
        if (QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file}) != 0)
            state.SkipWithError("xmllint failed or is missing");
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(file).size());
}
// The parsing happens in a child process, whose work doesn't show in this process's CPU time; only
// wall time makes the two benchmarks comparable.
BENCHMARK(BM_XmllintNoout)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

DRAVO_BENCHMARK_QT_MAIN();
