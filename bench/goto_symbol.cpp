// Go To Symbol re-runs the whole database query and refills its list on every keystroke: one
// keystroke over 100,000 symbols, in each strategy (goal: at most 50 ms a keystroke).
#include "ide/dialogs/GotoSymbolDialog.h"
#include "ide/navigation/SourceBrowserDatabase.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"

#include "bench/BenchGuiMain.h"

#include <benchmark/benchmark.h>

namespace {

SourceBrowserDatabase &database()
{
    static SourceBrowserDatabase db;
    static bool filled = false;
    if (!filled) {
        const char *stems[] = {"gpio", "uart", "timer", "adc", "dma", "spi", "i2c", "rcc", "flash", "nvic"};
        for (int i = 0; i < 100000; ++i) {
            auto *v = new SourceBrowserVariable(i % 2 ? SourceBrowserObject::VariablePhylum
                                                      : SourceBrowserObject::TypedefPhylum);
            v->name = QStringLiteral("%1_%2_value%3").arg(QString::fromLatin1(stems[i % 10])).arg(i / 10).arg(i % 7);
            v->definitionFile = QStringLiteral("/src/%1.c").arg(QString::fromLatin1(stems[i % 10]));
            v->definitionLine = i;
            db.addObject(v);
        }
        filled = true;
    }
    return db;
}

void BM_GotoSymbolKeystroke(benchmark::State &state)
{
    GotoSymbolDialog::setDatabaseSource([] { return &database(); });
    GotoSymbolDialog dialog(nullptr, QStringLiteral("x"));
    dialog.methodCombo()->setCurrentIndex(int(state.range(0)));
    emit dialog.methodCombo()->activated(int(state.range(0)));
    // A user typing a name that narrows to a few hundred matches, one key at a time.
    const QString typed[] = {QStringLiteral("uart_12"), QStringLiteral("uart_123")};
    int key = 0;
    for (auto _ : state)
        dialog.nameEdit()->setText(typed[key++ & 1]);
    GotoSymbolDialog::setDatabaseSource(nullptr);
}
BENCHMARK(BM_GotoSymbolKeystroke)->Arg(GotoSymbolDialog::Natural)->Arg(GotoSymbolDialog::Wildcard)
    ->Arg(GotoSymbolDialog::Regexp)->Unit(benchmark::kMillisecond);

// The database's own query for the same keystroke: what is left is the dialog's list work.
void BM_DatabaseQueryOnly(benchmark::State &state)
{
    const QRegularExpression e = GotoSymbolDialog::matcherFor(QStringLiteral("uart_123"), GotoSymbolDialog::Wildcard);
    for (auto _ : state)
        benchmark::DoNotOptimize(database().root.findMatching(e).size());
}
BENCHMARK(BM_DatabaseQueryOnly)->Unit(benchmark::kMillisecond);

} // namespace

DRAVO_BENCHMARK_GUI_MAIN()
