// The documentation generator on large inputs (target: under 1 s each):
// - a 10 000-line documentation source with long code blocks, pages and sections;
// - a header of 2000 documented declarations (macros, functions, structs, typedefs);
// - the outline preview of the same documentation source, with its rows recorded.
#include "foundation/MacroSystem.h"
#include "foundation/Path.h"
#include "ide/help/docgen/DocGen.h"

#include "bench/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// DocGen is timed generating documentation from two synthetic inputs, a documentation source and a
// C header, and previewing the first. Both files are written to one temporary directory when
// inputs() is first called, and that directory is also passed to the generator. Generate() is the
// loop shared by the two generation benchmarks and installs the global macro system while it runs.
// The preview reports its rows to an outline that merely counts them.
struct Inputs
{
    Inputs()
    {
        QByteArray source;
        // The length is tested between pages, so the last page is complete. A page has 54 lines,
        // so 185 pages make 9,990 and one more is added: 186 pages, 10,044 lines.
        for (int page = 0; source.count('\n') < 10000; ++page) {
            source += "\\split page" + QByteArray::number(page) + "\n\\title Page " + QByteArray::number(page) + "\n";
            source += "\\section Registers\nThe \\b{CTRL} register enables the \\i unit.\n\n\\code\n";
            for (int line = 0; line < 40; ++line)
                source += "    REG->CTRL |= (1u << " + QByteArray::number(line) + ");   /* bit <" +
                          QByteArray::number(line) + "> */  \n";
            source += "\\endcode\n\\item one\n\\item two\n\n\\table{1in,*}\n||Name|Value\n||A|1\n\\endtable\n";
        }
        write(QStringLiteral("big.dg"), source);
        QByteArray header;
        // Each round adds four declarations, a macro, a function, a struct and a typedef, so 500
        // rounds make 2,000. The number in each name keeps them distinct.
        for (int i = 0; i < 500; ++i) {
            const QByteArray n = QByteArray::number(i);
            header += "/*! \\brief Limit " + n + "\n * \\ingroup Limits\n */\n#define LIMIT_" + n + " " + n + "\n\n";
            header += "/*! \\brief Reads channel " + n + "\n * \\ingroup Channels\n * \\synopsis\n * \\param c the "
                      "channel\n * \\code\n * int v = read_" + n + "(c);  // v < 4096\n * \\endcode\n */\n"
                      "int read_" + n + "(int c, unsigned flags);\n\n";
            header += "/*! \\brief Block " + n + "\n * \\ingroup Types\n */\nstruct block_" + n + " { int a; int b; };\n\n";
            header += "/*! \\brief Count " + n + "\n * \\ingroup Types\n */\ntypedef unsigned count_" + n + ";\n\n";
        }
        write(QStringLiteral("big.h"), header);
    }
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

Inputs &inputs()
{
    static Inputs made;
    return made;
}

class NullOutline : public DocGenOutline
{
public:
    // The running count itself is returned as the row handle, so handles are distinct and the
    // first is 1, not null. They point to no object and must not be dereferenced.
    Row *createRow(Row *, Row *, int, const QString &, int) override { return reinterpret_cast<Row *>(++rows); }
    void setOpen(Row *) override {}
    quintptr rows = 0;
};

void Generate(benchmark::State &state, const QString &name)
{
    MacroSystem macros;
    // The global points to a local object, so it has to be set before the generator runs and
    // cleared before this function returns.
    macroSystem = &macros;
    // Calling inputs() here writes the files before the loop, outside the timing.
    const Path input(inputs().path(name));
    qint64 bytes = 0;
    for (auto _ : state) {
        // The generator and its file list are new in each iteration, so no pass starts with the
        // results of the one before.
        QList<GeneratedFile> files;
        DocGen generator;
        generator.generateDocs(1, input, inputs().dir.path(), &files);
        // Reset so that the counter reports the output of one pass.
        bytes = 0;
        for (const GeneratedFile &file : files)
            bytes += file.content.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["output_chars"] = double(bytes);
    macroSystem = nullptr;
}

void DocumentationSource10000Lines(benchmark::State &state)
{
    Generate(state, QStringLiteral("big.dg"));
}
BENCHMARK(DocumentationSource10000Lines)->Unit(benchmark::kMillisecond);

void Header2000Declarations(benchmark::State &state)
{
    Generate(state, QStringLiteral("big.h"));
}
BENCHMARK(Header2000Declarations)->Unit(benchmark::kMillisecond);

void OutlinePreview10000Lines(benchmark::State &state)
{
    const Path input(inputs().path(QStringLiteral("big.dg")));
    for (auto _ : state) {
        NullOutline outline;
        DocGen generator;
        benchmark::DoNotOptimize(generator.previewDocumentation(0, input, &outline, 5000));
    }
}
BENCHMARK(OutlinePreview10000Lines)->Unit(benchmark::kMillisecond);

} // namespace

DRAVO_BENCHMARK_QT_MAIN()
