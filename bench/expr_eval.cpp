// Parse and evaluate throughput of watch-style expressions, in-process and, for comparison,
// gdb's batch "print" of constant expressions.
#include "expr/ExpressionParser.h"
#include "expr/SimpleExpressionParser.h"

#include <benchmark/benchmark.h>

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <chrono>
#include <map>
#include <memory>

namespace {

// A debugged object with a fixed value.
class BenchMarker : public MarkerType
{
public:
    explicit BenchMarker(ExpressionType v) : value(v) {}
    QString getValueAsString() override { return value.toStr(10, false, false, nullptr); }
    ExpressionType getValue() override { return value; }
    // Identity, not value, decides equality, so two markers that hold the same number still count
    // as different objects.
    bool equiv(const MarkerType *other) const override { return other == this; }
    bool lt(const MarkerType *other) const override { return this < other; }
    // Writes are dropped, which keeps the operands the same in every iteration.
    void setValue(const QString &) override {}
    ExpressionType value;
};

// Hooks that answer from a small table, as a debugger would after its symbol lookup.
class BenchParser : public ExpressionParser
{
public:
    // Bases are constructed before members, so the base constructor gets the address of a lexer
    // that is not yet constructed; it may keep the pointer but not use it.
    BenchParser() : ExpressionParser(&m_lexer) {}
    MarkerType *getScopedIdentifier(const QStringList &) override { return &m_int; }
    // Only the first letter is looked at: in the benchmark's text s gives m_struct, while i and
    // flags give m_int.
    MarkerType *getIdentifier(const char *name) override { return name[0] == 's' ? &m_struct : &m_int; }
    MarkerType *getRegister(const char *) override { return &m_int; }
    bool isUserTypeName(const char *) override { return false; }
    ExpressionType cast(BaseType *, const ExpressionType &v) override { return v; }
    // Offset and member name are ignored and every dereference lands on m_int, so s.items[i].count
    // reads as 7 however long the chain is.
    ExpressionType getDereference(MarkerType *, unsigned) override { return ExpressionType(&m_int); }
    ExpressionType getDereference(MarkerType *, const char *) override { return ExpressionType(&m_int); }
    ExpressionType getDereference(MarkerType *, const QStringList &) override { return ExpressionType(&m_int); }
    // The right-hand value becomes the result and the target marker keeps its own.
    ExpressionType assign(MarkerType *, const ExpressionType &v) override { return v; }
    ExpressionType getValue(MarkerType *m) override { return m->getValue(); }

private:
    CStyleLexer m_lexer;
    BenchMarker m_int{ExpressionType(7LL, 4u)};
    BenchMarker m_struct{ExpressionType(0LL, 4u)};
};

void BM_WatchExpression(benchmark::State &state)
{
    BenchParser parser;
    // With the fixed markers and C precedence this is 7 * 4 + (7 & 0x10) != 0, so 28 + 0 != 0,
    // which is 1.
    const char *text = "s.items[i].count * 4 + (flags & 0x10) != 0";
    for (auto _ : state)
        benchmark::DoNotOptimize(parser.parseAndEvaluate(text, nullptr));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WatchExpression)->Iterations(100000);

void BM_ConstantExpression(benchmark::State &state)
{
    SimpleExpressionParser parser;
    bool ok = false;
    // The parser is built once outside the loop, so only the call is timed; the text comes to
    // 0x20000400 * 2 - 1 = 0x400007FF.
    for (auto _ : state)
        benchmark::DoNotOptimize(parser.getUInteger("(0x20000000 + 0x400) * 2 - 1", ok));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConstantExpression)->Iterations(100000);

// gdb -batch printing 2,000 constant expressions in one run: items per second for comparison.
void BM_GdbBatchPrint(benchmark::State &state)
{
    QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
    if (gdb.isEmpty())
        gdb = QStandardPaths::findExecutable(QStringLiteral("gdb-multiarch"));
    if (gdb.isEmpty()) {
        state.SkipWithError("gdb is not installed");
        return;
    }
    const int count = 2000;
    // -nx skips the gdbinit files, so a user's own settings cannot change the timing or the
    // output.
    QStringList args{QStringLiteral("-nx"), QStringLiteral("-batch"), QStringLiteral("-ex"),
                     QStringLiteral("set language c")};
    // Each print gets a different operand, from 0 to 1999, and all go to a single process, which
    // spreads gdb's start-up over 2,000 expressions.
    for (int i = 0; i < count; ++i)
        args << QStringLiteral("-ex") << QStringLiteral("print ((long long)0x20000000 + %1) * 2 - 1").arg(i);
    for (auto _ : state) {
        QProcess p;
        p.start(gdb, args);
        p.waitForFinished(120000);
        benchmark::DoNotOptimize(p.readAllStandardOutput());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
// The work happens in a child process, whose CPU time is not in the benchmark's own, so the rate
// has to come from wall-clock time.
BENCHMARK(BM_GdbBatchPrint)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
