// The main window's build commands as data: the 28 entries of the build block in command-table
// order, the flags each passes to the build engine, and the texts of build times and rates.
#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace buildcommands {

// Which element a command works on.
enum class Element { Solution, ActiveProject, Selection };
// What it does with it.
enum class Work { Build, Clean, Export };

struct Command
{
    const char *name; // the command-table name
    Element element;
    Work work;
    bool batch = false;
    bool removeOutputs = false;
    bool force = false;
    bool dependencies = false;
    bool children = true;
    // Build commands: whether the caller's summary request reaches the build (only the two
    // project builds); otherwise no summary.
    bool summaryAsPassed = false;
    // Clean commands: whether the project explorer forgets the elements' build information first.
    bool cleanInformation = false;
    // Clean commands: a bold build-log group around the clean (null: none; may be empty).
    const char *groupTitle = nullptr;
};

constexpr int commandCount = 28;
const std::array<Command, commandCount> &commands();
// The entry of that name, or null.
const Command *findCommand(const QString &name);

// The settings a build reads besides its options.
struct BuildSettings
{
    bool showBuildInformation = false; // "Environment/Build/Show Build Information"
    bool keepGoingOnError = false;     // "Environment/Build/Keep Going On Error"
};

// The build engine's flags of a build: 0x01 remove outputs, 0x02 force, 0x08 unless build
// information is shown, 0x10 when the children are not built, 0x80 to keep going on errors.
int buildFlags(bool removeOutputs, bool force, bool children, const BuildSettings &settings);
// A clean removes outputs, forces and runs nothing; an export forces and says nothing.
constexpr int cleanFlags = 0x07;
constexpr int exportFlags = 0x0A;
// The build-log flags of a titled build's group (bold, time-stamped, rate in targets) and of a
// clean's group (bold), and of the result lines.
constexpr int titledBuildGroupFlags = 0x14100;
constexpr int cleanGroupFlags = 0x100;
constexpr int failureLineFlags = 0x2100;
constexpr int completeLineFlags = 0x46000;
constexpr int upToDateLineFlags = 0x2100;

// "999 ms" up to 999 ms; above, seconds with one decimal rounded to the nearest 100 ms, halves
// up ("1.0 s" for 1049, "1.1 s" for 1050).
QString millisecondString(unsigned ms);
// count per second over ms, truncated, with thousands separators, then " <units>/sec"; a rate
// of 0 for 0 ms.
QString performanceString(unsigned ms, unsigned count, const QString &units);

} // namespace buildcommands
