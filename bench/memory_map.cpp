// The SVD importer against xmllint parsing the same file (xmllint --noout: parse only; the figure
// includes starting the program, about a millisecond), on the larger vendor file and on a
// generated 4 MB file; the two stream readers the importer could use, the own parser streaming a
// file and QXmlStreamReader, reading the same files to their end; and cached memory-map requests,
// whose staleness test stats the map and its imports, against those stats alone.
#include "foundation/XMLParser.h"
#include "project/MemoryMap.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <vector>

#include <sys/stat.h>

namespace {

// One scratch folder for all generated files, created on first use and removed at exit. The
// generators share it, so their file names must stay distinct.
QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// A device of about 4 MB: peripherals of 16 registers with 8 described fields each, every
// fourth field with enumerated values, and every tenth peripheral derived from the one before.
QString generatedSVD()
{
    // The lambda runs once and its result is kept, so later benchmarks reuse the file. An empty
    // path after a failed write is kept as well.
    static const QString path = [] {
        const QString file = workDir().filePath(QStringLiteral("generated.svd"));
        QByteArray svd = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<device schemaVersion=\"1.1\">\n"
                         "  <name>GEN</name>\n  <width>32</width>\n  <size>0x20</size>\n  <peripherals>\n";
        // The size is tested only between peripherals, so the last one is always complete and the
        // file ends slightly above 4 MiB.
        for (int p = 0; svd.size() < 4 * 1024 * 1024; ++p) {
            const QByteArray name = "P" + QByteArray::number(p);
            // Peripherals lie 0x400 bytes apart: number 3 is at 0x40000c00.
            const QByteArray base = "0x" + QByteArray::number(0x40000000u + unsigned(p) * 0x400u, 16);
            // Numbers 9, 19, 29 and so on are derived from 8, 18, 28. The base is therefore a full
            // peripheral that already stands earlier in the file, and derivations never form a
            // chain.
            if (p % 10 == 9) {
                svd += "    <peripheral derivedFrom=\"P" + QByteArray::number(p - 1) + "\">\n      <name>" + name
                    + "</name>\n      <baseAddress>" + base + "</baseAddress>\n    </peripheral>\n";
                continue;
            }
            svd += "    <peripheral>\n      <name>" + name + "</name>\n      <description>Peripheral " + name
                + "</description>\n      <baseAddress>" + base + "</baseAddress>\n      <registers>\n";
            // Sixteen 4-byte registers end at offset 0x3c, well inside the 0x400 bytes between two
            // peripherals.
            for (int r = 0; r < 16; ++r) {
                svd += "        <register>\n          <name>R" + QByteArray::number(r) + "</name>\n"
                       "          <description>Register number " + QByteArray::number(r) + "</description>\n"
                       "          <addressOffset>0x" + QByteArray::number(r * 4, 16) + "</addressOffset>\n"
                       "          <size>0x20</size>\n          <resetValue>0x00000000</resetValue>\n"
                       "          <fields>\n";
                // Eight fields of 4 bits fill the 32-bit register without gaps or overlap; the
                // last one starts at bit 28.
                for (int f = 0; f < 8; ++f) {
                    svd += "            <field>\n              <name>F" + QByteArray::number(f)
                        + "</name>\n              <description>Field " + QByteArray::number(f)
                        + " of the register</description>\n              <bitOffset>" + QByteArray::number(f * 4)
                        + "</bitOffset>\n              <bitWidth>4</bitWidth>\n";
                    // True for fields 0 and 4, so two fields in each register carry enumerated
                    // values.
                    if (f % 4 == 0)
                        svd += "              <enumeratedValues>\n"
                               "                <enumeratedValue><name>OFF</name><value>#0000</value></enumeratedValue>\n"
                               "                <enumeratedValue><name>ON</name><value>#0001</value></enumeratedValue>\n"
                               "              </enumeratedValues>\n";
                    svd += "            </field>\n";
                }
                svd += "          </fields>\n        </register>\n";
            }
            svd += "      </registers>\n    </peripheral>\n";
        }
        svd += "  </peripherals>\n</device>\n";
        QFile out(file);
        // A short write counts as a failure too, so a truncated document is never handed to the
        // benchmarks.
        if (!out.open(QIODevice::WriteOnly) || out.write(svd) != svd.size())
            return QString();
        return file;
    }();
    return path;
}

// One register array of the most elements an import allows (65,536): appending each register
// must not walk its siblings.
QString arraySVD()
{
    static const QString path = [] {
        const QString file = workDir().filePath(QStringLiteral("array.svd"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return QString();
        // The text goes out unformatted, so the %s reaches the file literally; it is the SVD
        // placeholder for the element's index. With an increment of 4, the 65,536 registers span
        // 256 KiB.
        out.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<device schemaVersion=\"1.1\"><name>ARR</name>"
                  "<width>32</width><peripherals><peripheral><name>P</name><baseAddress>0x40000000</baseAddress>"
                  "<registers><register><name>R%s</name><dim>65536</dim><dimIncrement>4</dimIncrement>"
                  "<addressOffset>0</addressOffset></register></registers></peripheral></peripherals></device>\n");
        return file;
    }();
    return path;
}

// Maps the benchmark argument to a file: 0 is the vendor file, 1 the generated one and any other
// value the register array. Calling it before the timing loop keeps the generation out of the
// measurement.
QString svdFile(int which)
{
    return which == 0 ? QStringLiteral(DRAVO_SOURCE_DIR "/tests/data/svd/STM32F103.svd")
        : which == 1  ? generatedSVD()
                      : arraySVD();
}

void BM_SVDImport(benchmark::State &state)
{
    const QString file = svdFile(int(state.range(0)));
    state.SetLabel(QFileInfo(file).fileName().toStdString());
    for (auto _ : state) {
        // A new map for each iteration, so every import starts from nothing; destroying the map is
        // part of the time.
        MemoryMap map;
        if (!map.importSVD(file, 0))
            state.SkipWithError("import failed");
        benchmark::DoNotOptimize(map.getRoot());
    }
    // The rate refers to the size of the SVD file. The array file is only a few hundred bytes long
    // but expands to 65,536 registers, so for argument 2 the time is the figure to read, not the
    // rate.
    state.SetBytesProcessed(state.iterations() * QFileInfo(file).size());
}
BENCHMARK(BM_SVDImport)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_XmllintNoout(benchmark::State &state)
{
    const QString file = svdFile(int(state.range(0)));
    state.SetLabel(QFileInfo(file).fileName().toStdString());
    for (auto _ : state) {
        // The result is the exit code, or a negative number if the program could not be started or
        // crashed, so one comparison covers a missing xmllint and a rejected file.
        if (QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file}) != 0)
            state.SkipWithError("xmllint failed or is missing");
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(file).size());
}
// Real time is needed because the parsing happens in a child process.
BENCHMARK(BM_XmllintNoout)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Counts the elements a stream reports.
class CountingSink : public XMLEventSink
{
public:
    // Does almost nothing for each event, so that the measured time is the parser's own.
    void startElement(std::string_view, int) override { ++elements; }
    void attribute(std::string_view, const char *, const char *) override {}
    void endElement() override {}
    void text(const char *, const char *) override {}
    void cdata(const char *, const char *) override {}
    // Starts at 0 for each parse, because the sink is created inside the timing loop.
    long elements = 0;
};

void BM_StreamOwnParser(benchmark::State &state)
{
    const QString file = svdFile(int(state.range(0)));
    state.SetLabel(QFileInfo(file).fileName().toStdString());
    // The parser takes a plain character pointer, so the encoded name is kept in a variable that
    // outlives the loop; encoding it here also leaves it out of the time.
    const QByteArray path = QFile::encodeName(file);
    for (auto _ : state) {
        CountingSink sink;
        XMLFileStream stream;
        if (!stream.parse(path.constData(), sink))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(sink.elements);
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(file).size());
}
// Only the two large files are streamed. The array file is so short that opening it would outweigh
// the parsing.
BENCHMARK(BM_StreamOwnParser)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StreamQXmlStreamReader(benchmark::State &state)
{
    const QString file = svdFile(int(state.range(0)));
    state.SetLabel(QFileInfo(file).fileName().toStdString());
    for (auto _ : state) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            state.SkipWithError("open failed");
        // The reader pulls its data from f while it parses, so opening the file and reading it are
        // timed here, as they are for the own parser.
        QXmlStreamReader reader(&f);
        long elements = 0;
        // Adds 1 for each start element and 0 for any other token, the same count that
        // CountingSink makes.
        while (!reader.atEnd())
            elements += reader.readNext() == QXmlStreamReader::StartElement;
        // atEnd also becomes true after a parse error, so the end of the loop alone does not prove
        // that the whole file was read.
        if (reader.hasError())
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(elements);
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(file).size());
}
BENCHMARK(BM_StreamQXmlStreamReader)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A map with three imported maps.
QString mapWithImports()
{
    // Writes the four files once. Each imported map holds a single segment named after its file.
    static const QString path = [] {
        for (const char *name : {"a.xml", "b.xml", "c.xml"}) {
            QFile f(workDir().filePath(QString::fromLatin1(name)));
            if (f.open(QIODevice::WriteOnly))
                f.write(QByteArray("<Root><MemorySegment name=\"") + name + "\" start=\"0\" size=\"0x1000\"/></Root>\n");
        }
        const QString main = workDir().filePath(QStringLiteral("main.xml"));
        QFile f(main);
        // The imports are bare file names, so the three files are placed in the same folder as the
        // main map.
        if (f.open(QIODevice::WriteOnly))
            f.write("<!DOCTYPE Board_Memory_Definition_File>\n<Root><Import filename=\"a.xml\"/>"
                    "<Import filename=\"b.xml\"/><Import filename=\"c.xml\"/></Root>\n");
        return main;
    }();
    return path;
}

void BM_CachedGetMemoryMapFile(benchmark::State &state)
{
    const QString file = mapWithImports();
    const QString macros = QStringLiteral("A=1;B=2");
    // The first request loads the map before timing starts, so the loop measures cached requests
    // alone.
    const auto first = MemoryMapOpenFiles::getMemoryMapFile(file, macros, true);
    if (!first)
        state.SkipWithError("load failed");
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i)
            if (MemoryMapOpenFiles::getMemoryMapFile(file, macros, true) != first)
                state.SkipWithError("the map was not reused");
    }
    // One item is one request, so the rate can be set directly against BM_StatMapAndImports.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_CachedGetMemoryMapFile)->Unit(benchmark::kMillisecond);

// The anchor: the four stat calls that the staleness test needs.
void BM_StatMapAndImports(benchmark::State &state)
{
    // Called only to make sure the files exist; stat on missing paths would measure a different
    // case.
    mapWithImports();
    std::vector<QByteArray> files;
    // The paths are built and encoded in advance, which leaves nothing but the stat calls in the
    // loop.
    for (const char *name : {"main.xml", "a.xml", "b.xml", "c.xml"})
        files.push_back(QFile::encodeName(workDir().filePath(QString::fromLatin1(name))));
    struct stat info;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i)
            for (const QByteArray &f : files)
                benchmark::DoNotOptimize(::stat(f.constData(), &info));
    }
    // One item is a round of four stat calls, the counterpart of one cached request, so 1000 items
    // stand for 4000 calls.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_StatMapAndImports)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
