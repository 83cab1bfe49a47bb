// The parts of the IDE in start-up order: each part's install function installs that part's
// services, hooks, providers and tool-window rows into the lower layers' seams through the
// start-up's scope, which removes them again when the start-up ends. A part is installed once
// what it needs is there; the start-up runs the rows of each stage at that stage of its build.
#pragma once

#include <span>
#include <vector>

class ServiceScope;

namespace startup {

// What a part needs before it can be installed, in the order the start-up reaches them.
enum class Needs {
    Settings,    // the environment settings and the GUI definition (before the project system)
    MainWindow,  // the main window, its file types and dialogs
    DockWindows, // the roster's tool windows, the explorer and the HUDs (before the script system)
    ToolWindows, // all of that, the script system and the targets window
};

struct IdePart
{
    const char *name;
    void (*install)(ServiceScope &scope);
    Needs needs;
};

// Every part, in start-up order (the stages ascending).
std::span<const IdePart> ideParts();

// Installs the parts of one stage, in table order.
void installParts(Needs stage, ServiceScope &scope);
// Installs one part into the scope (the start-up gives each part a scope of its own).
void installPart(const IdePart &part, ServiceScope &scope);

// The parts installed and not yet taken away by their scope, in the order they were installed.
std::vector<const char *> installedParts();

} // namespace startup
