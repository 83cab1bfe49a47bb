// The script engine's hot paths beside plain anchors: filling an array of 65536 elements
// through the Array class (hash-indexed property table) against a QHash of the same names, and
// a counting loop of one million iterations in bytecode against the same loop in C++, and the
// compile of a function declaring 12,000 variables against one of 12,000 assignments to a
// single variable (the same length of source, without the variable table).
#include "script/ESCode.h"
#include "script/ESCompiler.h"
#include "script/ESContext.h"
#include "script/ESString.h"

#include <benchmark/benchmark.h>

#include <QHash>

namespace {

constexpr int elements = 65536;
constexpr int iterations = 1'000'000;

void BM_ScriptArrayFill64K(benchmark::State &state)
{
    ESContext *context = mkexec();
    std::vector<ESString *> names(elements);
    for (int i = 0; i < elements; ++i)
        names[std::size_t(i)] = ESStringPool::number(std::int32_t(i));
    for (auto _ : state) {
        ESObject *array = context->newArray(0, nullptr);
        for (int i = 0; i < elements; ++i)
            context->put(array, names[std::size_t(i)], ESValue::fromNumber(i));
        benchmark::DoNotOptimize(array);
    }
    state.SetItemsProcessed(state.iterations() * elements);
    delete context;
}
BENCHMARK(BM_ScriptArrayFill64K)->Unit(benchmark::kMillisecond);

void BM_QHashFill64K(benchmark::State &state)
{
    std::vector<ESString *> names(elements);
    for (int i = 0; i < elements; ++i)
        names[std::size_t(i)] = ESStringPool::number(std::int32_t(i));
    for (auto _ : state) {
        QHash<const ESString *, double> table;
        for (int i = 0; i < elements; ++i)
            table.insert(names[std::size_t(i)], i);
        benchmark::DoNotOptimize(table);
    }
    state.SetItemsProcessed(state.iterations() * elements);
}
BENCHMARK(BM_QHashFill64K)->Unit(benchmark::kMillisecond);

// i = 0; while (i < n) i++;  with i and n global slots.
void BM_ScriptCountingLoop1M(benchmark::State &state)
{
    ESContext *context = mkexec();
    ESString *i = ESStringPool::intern(QStringLiteral("benchI"));
    ESString *n = ESStringPool::intern(QStringLiteral("benchN"));
    context->put(context->global, i, ESValue::fromNumber(0));
    context->put(context->global, n, ESValue::fromNumber(iterations));
    const unsigned si = unsigned(context->global->findOwn(i));
    const unsigned sn = unsigned(context->global->findOwn(n));
    ESCode *code = new ESCode;
    code->addInsn(OP_NUM_0, 1);
    code->addInsn(OP_PUTG, si, 1);
    code->addInsn(OP_J, 0, 1);
    const std::int32_t jump = code->length - 2;
    const std::int32_t top = code->length;
    code->addInsn(OP_INCG, si, 1);
    code->setOperand(jump, unsigned(code->length));
    code->addInsn(OP_GETG, si, 1);
    code->addInsn(OP_GETG, sn, 1);
    code->addInsn(OP_JLT, unsigned(top), 1);
    code->addInsn(OP_RETU, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(context->exec(code));
    state.SetItemsProcessed(state.iterations() * iterations);
    code->deref();
    delete context;
}
BENCHMARK(BM_ScriptCountingLoop1M)->Unit(benchmark::kMillisecond);

void BM_NativeCountingLoop1M(benchmark::State &state)
{
    for (auto _ : state) {
        volatile double i = 0;
        volatile double n = iterations;
        while (i < n)
            i = i + 1;
        benchmark::DoNotOptimize(i);
    }
    state.SetItemsProcessed(state.iterations() * iterations);
}
BENCHMARK(BM_NativeCountingLoop1M)->Unit(benchmark::kMillisecond);

constexpr int variables = 12000; // the code of one function stays below 64 KB

void compileFunction(benchmark::State &state, const QString &body)
{
    ESContext *context = mkexec();
    const QString source = QStringLiteral("function f() {") + body + QStringLiteral("}");
    for (auto _ : state) {
        ESCompiler compiler(context);
        compiler.setSource(source);
        ESCode *code = compiler.parse();
        benchmark::DoNotOptimize(code);
        code->deref();
    }
    state.SetItemsProcessed(state.iterations() * variables);
    delete context;
}

void BM_CompileManyVariables12K(benchmark::State &state)
{
    QString body;
    for (int i = 0; i < variables; ++i)
        body += QStringLiteral("var v%1 = 1;").arg(i);
    compileFunction(state, body);
}
BENCHMARK(BM_CompileManyVariables12K)->Unit(benchmark::kMillisecond);

void BM_CompileOneVariable12K(benchmark::State &state)
{
    QString body = QStringLiteral("var v;");
    for (int i = 0; i < variables; ++i)
        body += QStringLiteral("v = %1;").arg(i % 10);
    compileFunction(state, body);
}
BENCHMARK(BM_CompileOneVariable12K)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
