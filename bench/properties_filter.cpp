// The properties window's filter: every keystroke in the search box refills the list view. 500
// properties in 25 groups, refilled grouped and flat for a one-letter and a three-letter filter,
// and an empty filter (every row made).
#include "ide/explorer/gui/PropertyListView.h"
#include "properties/PropertyClass.h"
#include "properties/PropertyValue.h"

#include "bench/BenchGuiMain.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Times refilling a property list view under a fixed filter text, with the rows grouped or flat.
// All runs read one shared set of 500 properties, built at the first call of properties(), and
// each run makes its own view before the loop and refills it in every iteration, so replacing the
// previous rows is part of the cost.
struct Properties
{
    Properties()
    {
        for (int i = 0; i < 500; ++i) {
            // i % 25 deals the properties out in turn, 20 to a group: numbers 7, 32 and 57 all
            // land in "Group 7".
            classes.push_back(std::make_unique<PropertyClass>(
                QStringLiteral("property_%1").arg(i), PropertyClass::String, QStringLiteral("Page"),
                QStringLiteral("Group %1").arg(i % 25), QStringLiteral("Property number %1").arg(i),
                QStringLiteral("Long description")));
            // The value is given a bare pointer to its class, which stays valid while the vector
            // grows because the object itself does not move.
            values.push_back(std::make_unique<SimplePropertyValue>(classes.back().get(), QStringLiteral("value %1").arg(i * 7)));
            values.back()->setTransient(false);
            list << values.back().get();
        }
    }
    // Declared first and so destroyed last: the classes outlive the values made from them.
    std::vector<std::unique_ptr<PropertyClass>> classes;
    std::vector<std::unique_ptr<PropertyValue>> values;
    // Holds bare pointers; the values vector owns the objects.
    PropertyValueList list;
};

Properties &properties()
{
    static Properties p;
    return p;
}

void BM_GroupedFill(benchmark::State &state, const char *filter)
{
    PropertyListView view(nullptr, "bench");
    view.resize(400, 600);
    const QString text = QString::fromLatin1(filter);
    for (auto _ : state)
        view.setGroupedProperties(&properties().list, nullptr, QString(), text);
    // Counts top-level items only, so rows nested under a group are not in the figure.
    state.counters["rows"] = double(view.topLevelItemCount());
}

void BM_FlatFill(benchmark::State &state, const char *filter)
{
    PropertyListView view(nullptr, "bench");
    view.resize(400, 600);
    const QString text = QString::fromLatin1(filter);
    for (auto _ : state)
        view.setFlatProperties(&properties().list, nullptr, text);
}

BENCHMARK_CAPTURE(BM_GroupedFill, empty, "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GroupedFill, one_letter, "p")->Unit(benchmark::kMillisecond);
// Among the descriptions, "r 1" occurs where the number begins with 1: 1, 10 to 19 and 100 to 199,
// 111 of the 500.
BENCHMARK_CAPTURE(BM_GroupedFill, three_letters, "r 1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FlatFill, empty, "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FlatFill, three_letters, "r 1")->Unit(benchmark::kMillisecond);

} // namespace

DRAVO_BENCHMARK_GUI_MAIN()
