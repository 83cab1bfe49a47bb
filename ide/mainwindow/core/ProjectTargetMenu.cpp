/*
 * Builds a project's target menu as a list of plain entries and takes the chosen programming
 * identifier apart again. menuPlan packs the operation bits and the memory's index into one int;
 * programmingSteps, reportsVerifySuccess and memoryIndex unpack that same int, so both sides must
 * agree on IndexMask. The functions keep no state between calls.
 */
#include "ide/mainwindow/core/ProjectTargetMenu.h"

#include "foundation/XMLDocument.h"

#include <QFileInfo>

#include <cstring>

namespace projecttarget {

namespace {

QString attributeText(const XMLElement *element, const char *name)
{
    const char *value = element->attribute(name);
    return value ? QString::fromUtf8(value) : QString();
}

MenuEntry separator() { return {MenuEntry::Separator, QString(), 0, QString()}; }
MenuEntry command(const char *name) { return {MenuEntry::Command, QString(), 0, QString::fromLatin1(name)}; }

} // namespace

bool qualifies(const QString &projectType)
{
    return projectType == QLatin1String("Executable") || projectType == QLatin1String("Externally Built Executable");
}

QString submenuTitle(const QString &title, const QString &value)
{
    return value.isEmpty() ? title : title + QStringLiteral(" (") + value + QLatin1Char(')');
}

// Each fact appends its own block, so a project whose target is not connected still gets its
// submenus and memory-map commands; only the programming block is left out.
QList<MenuEntry> menuPlan(const MenuFacts &f)
{
    QList<MenuEntry> plan;
    if (!f.isProject || !qualifies(f.projectType))
        return plan;
    if (f.targetConnected && !f.debugging && !f.memories.isEmpty()) {
        // The bound keeps the index within the low 8 bits: index 256 would be 0x100 and read back
        // as Erase on memory 0.
        for (int index = 0; index < f.memories.size() && index < maxMemories; ++index) {
            const MemoryFacts &m = f.memories.at(index);
            if (index)
                plan << separator();
            // Adding works like a bitwise or because the operations leave the low 8 bits clear:
            // Program (0x700) on memory 2 gives 0x702.
            const auto entry = [&](const char *verb, int operations) {
                plan << MenuEntry{MenuEntry::Programming, QLatin1String(verb) + m.name, operations + index, QString()};
            };
            entry("Program ", Program);
            if (m.eraseRange)
                entry("Erase ", Erase);
            if (m.verify)
                entry("Verify ", Verify);
            if (m.lockRange)
                entry("Lock ", Lock);
            if (m.unlockRange)
                entry("Unlock ", Unlock);
        }
        plan << separator();
    }
    if (f.hasTargetGroup)
        plan << MenuEntry{MenuEntry::TargetProcessorMenu, submenuTitle(QStringLiteral("Target Processor"), f.targetValue),
                          0, QString()};
    if (f.usesMemoryMap)
        plan << command("ViewMemoryMap") << command("ViewMemoryMapAsText") << command("ImportMemoryMap") << separator();
    if (f.hasPlacementGroup)
        plan << MenuEntry{MenuEntry::PlacementMenu, submenuTitle(QStringLiteral("Placement"), f.placementValue), 0,
                          QString()};
    if (f.usesSectionPlacement)
        plan << command("ViewSectionPlacement") << command("ImportSectionPlacement") << separator();
    return plan;
}

QList<Step> programmingSteps(int id)
{
    const int operations = id & ~IndexMask;
    QList<Step> steps;
    // The list sets the running order, not the bit values: unlocking comes before any change and
    // locking last. Program (0x700) yields Erase, Download, Verify with the erase restricted;
    // 0x100 alone yields one unrestricted Erase.
    for (Operation o : {Unlock, Erase, Download, Verify, Lock})
        if (operations & o)
            steps.append({o, o == Erase && operations != Erase});
    return steps;
}

// Compares all the operation bits, so 0x203 reports success while 0x703, which also verifies, does
// not.
bool reportsVerifySuccess(int id) { return (id & ~IndexMask) == Verify; }

int memoryIndex(int id) { return id & IndexMask; }

QString valueConfiguration(const QString &configurationUsed)
{
    return configurationUsed.isEmpty() ? QStringLiteral("Common") : configurationUsed;
}

QList<GroupEntry> groupEntries(const XMLElement *group)
{
    QList<GroupEntry> entries;
    if (!group)
        return entries;
    for (const XMLNode *node = group->firstChild(); node && node->isElement(); node = node->nextSibling()) {
        const XMLElement *child = node->toElement();
        const char *tag = child->tagName();
        if (tag && std::strcmp(tag, "groupEntry") == 0)
            entries.append({attributeText(child, "name"), attributeText(child, "cpu_family")});
    }
    return entries;
}

QString importDestination(const QString &projectDirectory, const QString &file)
{
    // Only the file's last path part is kept: "/lib/a/map.xml" imported into "/p" becomes
    // "/p/map.xml".
    return projectDirectory + QLatin1Char('/') + QFileInfo(file).fileName();
}

QString overwriteQuestion(const QString &destination)
{
    return destination + QStringLiteral("\n\nThe file already exists.  Do you want to overwrite this file?");
}

QString systemFilesFolder() { return QStringLiteral("System Files"); }

} // namespace projecttarget
