// Preprocessing generated XML: a memory map stamped out by foreach and for loops with
// fragments (own model), and a GUI-definition-like file of many conditional sections (DOM).
#include "expr/SimpleExpressionParser.h"
#include "foundation/XMLPP2.h"
#include "foundation/XmlPP.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

struct QuietReader : XMLPP2 {
    void warning(const QString &) override {}
};

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// peripherals x registers elements, each from an xmlput inside a for inside a foreach.
QByteArray memoryMap(int peripherals, int registers)
{
    QByteArray names;
    for (int i = 0; i < peripherals; ++i)
        names += (i ? "," : "") + QByteArray("P") + QByteArray::number(i);
    return "<map>\n"
           " <xmldef name=\"reg\"><field name=\"F\" start=\"0\" size=\"8\"/><field name=\"G\" start=\"8\" size=\"8\"/></xmldef>\n"
           " <foreach p=\"" + names + "\">\n"
           "  <peripheral name=\"$(p)\">\n"
           "   <for index=\"r\" start=\"0\" end=\"" + QByteArray::number(registers) + "\" incr=\"1\" mul=\"4\" add=\"0x40000000\">\n"
           "    <register name=\"$(p)_R$(r)\" offset=\"$(r_ap_hex)\"><xmlput name=\"reg\"/>"
           "<ifex expression=\"$(r)%2==0\"><even/></ifex></register>\n"
           "   </for>\n"
           "  </peripheral>\n"
           " </foreach>\n"
           "</map>\n";
}

void BM_XMLPP2MemoryMap(benchmark::State &state)
{
    const int peripherals = int(state.range(0));
    const int registers = int(state.range(1));
    SimpleExpressionParser::install();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("map.xml"));
    write(path, memoryMap(peripherals, registers));
    for (auto _ : state) {
        QuietReader reader;
        if (!reader.load(path, QStringLiteral("Family=STM32"), true))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(reader.root());
    }
    state.SetItemsProcessed(state.iterations() * peripherals * registers);
    state.SetLabel("registers");
}
BENCHMARK(BM_XMLPP2MemoryMap)->Args({16, 64})->Args({64, 256})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_XmlPPConditionals(benchmark::State &state)
{
    const int menus = int(state.range(0));
    QByteArray text = "<gui>\n";
    for (int i = 0; i < menus; ++i)
        text += " <menu name=\"m" + QByteArray::number(i) + "\" label=\"$(Label)\" expand_attributes=\"label\">"
                "<if platform=\"ARM,MSP430\"><item name=\"a\"/></if><ifdef name=\"host\"><item name=\"b\"/></ifdef>"
                "<switch name=\"host_os\"><case value=\"linux\"><item name=\"l\"/></case><default><item name=\"d\"/></default></switch>"
                "<define name=\"d" + QByteArray::number(i) + "\" value=\"x\"/></menu>\n";
    text += "</gui>\n";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gui.xml"));
    write(path, text);
    for (auto _ : state) {
        XmlPP pp;
        QString error;
        if (!pp.load(path, QStringLiteral("Label=File"), false, error))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(pp.document);
    }
    state.SetItemsProcessed(state.iterations() * menus);
    state.SetLabel("menus");
}
BENCHMARK(BM_XmlPPConditionals)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
