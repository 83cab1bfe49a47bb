// The project explorer's target entries as a plan: which programming entries, submenus and
// memory-map commands a project's context menu gets from what the project, the target and the
// property groups say, and the rules of the programming identifiers. The window turns the plan
// into menu items; nothing here needs a widget.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class XMLElement;

namespace projecttarget {

// The programming entries' identifiers: the memory interface's index in the low 8 bits, the
// operations above it.
enum Operation : int { Erase = 0x100, Verify = 0x200, Download = 0x400, Lock = 0x800, Unlock = 0x1000 };
constexpr int Program = Erase | Verify | Download;
constexpr int IndexMask = 0xFF;
// At most this many memories get entries (the index must fit its 8 bits).
constexpr int maxMemories = 0x100;

struct MemoryFacts {
    QString name;
    bool eraseRange = false;
    bool verify = false;
    bool lockRange = false;
    bool unlockRange = false;
};

// What the menu depends on, gathered by the window for one project-tree item.
struct MenuFacts {
    bool isProject = false;
    QString projectType;
    // Programming needs a connected target with memories while no debug session runs.
    bool targetConnected = false;
    bool debugging = false;
    QList<MemoryFacts> memories;
    bool hasTargetGroup = false;
    QString targetValue;
    bool usesMemoryMap = false;
    bool hasPlacementGroup = false;
    QStringList placementEntries;
    QString placementValue;
    bool usesSectionPlacement = false;
};

struct MenuEntry {
    enum Kind { Programming, Separator, TargetProcessorMenu, Command, PlacementMenu };
    Kind kind = Separator;
    QString text;    // the item's or the submenu's text
    int id = 0;      // Programming: the identifier
    QString command; // Command: the command's name
};

// Whether a project of that type gets the target entries at all.
bool qualifies(const QString &projectType);
// The entries in menu order; empty when the item is no executable project.
QList<MenuEntry> menuPlan(const MenuFacts &facts);
// "Target Processor" / "Placement" alone while the group has no value, else "<title> (<value>)".
QString submenuTitle(const QString &title, const QString &value);

// One step of a programming entry, in the order they run.
struct Step {
    Operation operation;
    // Erase only: whether the erase is restricted to the load file's sections (every entry but
    // the plain "Erase").
    bool restricted = false;
};
QList<Step> programmingSteps(int id);
// A successful verify is reported only for the plain "Verify" entry.
bool reportsVerifySuccess(int id);
int memoryIndex(int id);

// The configuration a group's value is written to: the one that holds it now, else "Common".
QString valueConfiguration(const QString &configurationUsed);

// The entries of a property group's definition: every "groupEntry" child in document order,
// up to the first child node that is not an element.
struct GroupEntry {
    QString name;
    QString cpuFamily;
};
QList<GroupEntry> groupEntries(const XMLElement *group);

// Importing a file into the project directory: the destination and the question asked when it
// exists already.
QString importDestination(const QString &projectDirectory, const QString &file);
QString overwriteQuestion(const QString &destination);

// The folder that imported files go to.
QString systemFilesFolder();

} // namespace projecttarget
