// Completion per key press: the path field's refreshMatches over a directory of 10,000 entries
// (its anchor is `find DIR -maxdepth 1 -iname 'x*' | wc -l` over the same kind of directory,
// timed as a whole process), the address field's solution mode over 20,000 files, and a context
// menu populated from a GUI definition of 2,000 definitions.
#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "ui/toolkit/guibuilder/ToolkitServices.h"
#include "ui/toolkit/widgets/AddressComboBox.h"
#include "ui/toolkit/widgets/FileSelectorComboBox.h"
#include "ui/toolkit/widgets/OmbrelListBox.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include "bench/BenchGuiMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// 10,000 entries whose names begin with every letter alike (384 begin with x), a tenth of them
// directories; DRAVO_COMPLETION_DIR names one made beforehand (for timing beside find).
const QString &bigDirectory()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        if (!qEnvironmentVariableIsEmpty("DRAVO_COMPLETION_DIR"))
            return qEnvironmentVariable("DRAVO_COMPLETION_DIR");
        for (int i = 0; i < 10000; ++i) {
            const QString name = QStringLiteral("%1%2_file").arg(QChar(u'a' + i % 26)).arg(i);
            if (i % 10 == 0) {
                QDir(dir.path()).mkdir(name);
            } else {
                QFile f(dir.filePath(name + QStringLiteral(".c")));
                f.open(QIODevice::WriteOnly);
            }
        }
        return dir.path();
    }();
    return path;
}

void BM_FileSelectorRefresh(benchmark::State &state)
{
    FileSelectorComboBox selector(FileSelectorComboBox::SelectFile);
    selector.resize(400, 24);
    const QString typed[] = {bigDirectory() + QStringLiteral("/x"), bigDirectory() + QStringLiteral("/x1")};
    int key = 0;
    for (auto _ : state) {
        selector.lineEdit()->setText(typed[key++ & 1]); // one key press: a letter typed or erased
        benchmark::DoNotOptimize(selector.listBox()->count());
    }
}
BENCHMARK(BM_FileSelectorRefresh)->Unit(benchmark::kMillisecond);

struct Solution : ToolkitProjectServices
{
    Solution()
    {
        for (int i = 0; i < 20000; ++i) {
            const QString name = QStringLiteral("%1%2_module.c").arg(QChar(u'a' + i % 26)).arg(i);
            files.append({QStringLiteral("/work/solution/project%1/src/").arg(i / 500) + name, name});
        }
    }
    QStringList configurations(ProjectElement *, int) const override { return {QStringLiteral("Common")}; }
    bool haveSolution() const override { return true; }
    void forEachSolutionFile(const std::function<void(const QString &, const QString &)> &visit) const override
    {
        for (const auto &f : files)
            visit(f.first, f.second);
    }
    QStringList allExtensions() const override { return {QStringLiteral("c")}; }
    QList<std::pair<QString, QString>> files;
};

void BM_AddressSolutionRefresh(benchmark::State &state)
{
    Solution solution;
    toolkitProjectServices = &solution;
    {
        AddressComboBox field;
        field.resize(300, 24);
        const QString typed[] = {QStringLiteral("x1"), QStringLiteral("x12")};
        int key = 0;
        for (auto _ : state) {
            field.lineEdit()->setText(typed[key++ & 1]);
            benchmark::DoNotOptimize(field.listBox()->count());
        }
    }
    toolkitProjectServices = nullptr;
}
BENCHMARK(BM_AddressSolutionRefresh)->Unit(benchmark::kMillisecond);

void BM_PopulateContextMenu(benchmark::State &state)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("ombrel.xml")));
    file.open(QIODevice::WriteOnly);
    file.write("<ombrel>");
    for (int i = 0; i < 2000; ++i)
        file.write(QStringLiteral("<definemenu name=\"Context%1\"><title text=\"T%1\"/><separator/>"
                                  "<placeholder caption=\"P%1\"/></definemenu>")
                       .arg(i)
                       .toUtf8());
    file.write("</ombrel>");
    file.close();
    GUIBuilder builder;
    builder.load(file.fileName());
    for (auto _ : state) {
        OmbrelPopupMenu menu;
        benchmark::DoNotOptimize(builder.populate(&menu, QStringLiteral("Context1999")));
    }
}
BENCHMARK(BM_PopulateContextMenu)->Unit(benchmark::kMicrosecond);

} // namespace

DRAVO_BENCHMARK_GUI_MAIN()
