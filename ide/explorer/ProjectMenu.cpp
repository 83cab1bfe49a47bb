/*
 * Turns facts about a clicked node into an ordered list of menu entries, and answers which editing
 * commands apply to the current node. Small builder functions make the entries, and one switch on
 * the node's tag strings them together, adding optional groups as the facts allow. A second
 * function renders such a plan as text, walking submenus recursively. Nothing here touches a
 * widget or keeps state: results depend only on the structs passed in, so the caller must gather
 * fresh facts each time.
 */
#include "ide/explorer/ProjectMenu.h"

#include "project/ProjectElement.h"

namespace {

using Tag = ProjectNode::ItemTag;

// Only the name is set; the visible text is left empty for whoever turns the plan into a menu.
MenuEntry command(const char *name)
{
    MenuEntry e;
    e.kind = MenuEntry::Command;
    e.name = QString::fromLatin1(name);
    return e;
}

MenuEntry windowAction(const char *name)
{
    MenuEntry e = command(name);
    e.kind = MenuEntry::WindowAction;
    return e;
}

// The text is read as UTF-8 since it is shown to the user, while the slot and icon names are plain
// identifiers. Without an icon argument the field stays empty.
MenuEntry slot(const char *text, const char *slotName, const char *icon = nullptr)
{
    MenuEntry e;
    e.kind = MenuEntry::Slot;
    e.text = QString::fromUtf8(text);
    e.name = QString::fromLatin1(slotName);
    if (icon)
        e.icon = QString::fromLatin1(icon);
    return e;
}

MenuEntry separator()
{
    // A default MenuEntry already has the kind Separator, so nothing needs to be set.
    return MenuEntry{};
}

// For the kinds that are placeholders or need special handling by the window; they carry a text at
// most, and a caller that needs more fills it in afterwards.
MenuEntry of(MenuEntry::Kind kind, const char *text = "")
{
    MenuEntry e;
    e.kind = kind;
    e.text = QString::fromUtf8(text);
    return e;
}

MenuEntry submenu(const char *text, QList<MenuEntry> children)
{
    MenuEntry e = of(MenuEntry::Submenu, text);
    e.children = std::move(children);
    return e;
}

// Shared by the solution and project menus, so a change here shows in both.
MenuEntry batch()
{
    return submenu("Batch", {command("BatchBuildBuildSelection"), command("BatchBuildRebuildSelection"),
                             command("BatchBuildCleanSelection"), command("BatchExportBuildSelection")});
}

// "&Open" or "&Edit" as the file type allows.
void openOrEdit(QList<MenuEntry> &m, const MenuFacts &f, bool withQuickView)
{
    // An editable type gets "Open" when editing is its default operation and "Edit" when it is
    // not. An unknown type, or one that cannot be edited, gets neither, and the menu then starts
    // with "Open With". Quick View comes only together with "Open".
    if (f.fileTypeKnown && f.defaultEdit && f.supportsEdit) {
        m << slot("&Open", "open", "open-document");
        if (withQuickView)
            m << slot("&Quick View", "quickView");
    } else if (f.fileTypeKnown && f.supportsEdit) {
        m << slot("&Edit", "edit");
    }
}

} // namespace

QList<MenuEntry> contextMenuPlan(const MenuFacts &f)
{
    // Order matters throughout: entries are appended in the order in which they are to appear, and
    // each optional group brings its own separator so that leaving it out leaves no stray line.
    QList<MenuEntry> m;
    switch (f.tag) {
    case Tag::FilePathTag:
        openOrEdit(m, f, false);
        m << of(MenuEntry::OpenWith, "Open &With");
        m << slot("Select in File &Explorer", "openInExplorer", "open-in-explorer");
        if (f.disassembleEnabled)
            m << separator() << command("ToolDisassemble");
        break;
    case Tag::SolutionTag:
        m << command("BuildBuildSelection") << command("BuildRebuildSelection") << command("BuildCleanSelection")
          << command("ExportBuildSelection") << batch() << separator() << of(MenuEntry::SpecificHook)
          << command("ProjectAddNewProject") << command("ProjectAddLinkToSolution") << separator()
          << of(MenuEntry::OpenWith, "Open &With") << separator() << command("EditPaste");
        // Remove is offered only for a linked solution, the same condition that canDelete()
        // applies to a solution node.
        if (f.linked)
            m << command("EditRemove");
        m << command("EditRename") << separator() << of(MenuEntry::SourceControl)
          << windowAction("EditSolutionAsText") << windowAction("SaveSolutionAs") << windowAction("PackageSolution")
          << separator() << command("ViewProperties");
        break;
    case Tag::ProjectTag:
        m << command("BuildBuildSelection") << command("BuildRebuildSelection") << command("BuildCleanSelection")
          << command("ExportBuildSelection") << command("BuildLink") << batch();
        // The "Only" variants are added just for projects that have dependencies; the whole chain
        // belongs to this one condition.
        if (f.hasProjectDependencies)
            m << separator() << command("BuildBuildSelectionOnly") << command("BuildRebuildSelectionOnly")
              << command("BuildCleanSelectionOnly") << command("ExportBuildSelectionOnly");
        if (f.disassembleEnabled)
            m << separator() << command("ToolDisassemble");
        m << separator() << command("ProjectSetActiveProject");
        if (f.canLoad)
            m << submenu("Debug", {command("DebugStart"), command("DebugStepIntoSelected"), command("DebugReset"),
                                   command("DebugExecute"), command("DebugAttach"), command("DebugVerify")});
        m << separator() << of(MenuEntry::OpenWith, "Open &With") << separator() << of(MenuEntry::SpecificHook)
          << command("ProjectAddNewFileToSelection") << command("ProjectAddExistingFileToSelection")
          << command("ProjectNewFolder") << separator() << command("EditCut") << command("EditCopy")
          << command("EditPaste") << command("EditRemove") << command("EditRename");
        // Here the separator depends on the flag too; the solution, folder and file menus add the
        // source-control entry without testing it.
        if (f.sourceControlOpen)
            m << separator() << of(MenuEntry::SourceControl);
        m << separator() << command("ViewProperties");
        break;
    case Tag::FolderTag:
        m << command("ProjectAddNewFileToSelection") << command("ProjectAddExistingFileToSelection")
          << command("ProjectNewFolder") << separator() << slot("Dynamic Folder...", "setDynamicFolder");
        // Remove and Reload need a folder that is already dynamic, while the entry that sets it up
        // is there for every folder.
        if (f.dynamicFolder)
            m << slot("Remove Dynamic Folder", "removeDynamicFolder") << slot("Reload Dynamic Folder", "reloadDynamicFolder");
        m << separator() << of(MenuEntry::OpenWith, "Open &With") << separator() << command("EditCut")
          << command("EditCopy") << command("EditPaste") << command("EditRemove") << command("EditRename")
          << separator() << of(MenuEntry::SourceControl) << command("BuildCompile") << separator()
          << command("ViewProperties");
        break;
    // The braces give the exclude entry declared below its own scope, so that the jump to default
    // does not cross its initialization.
    case Tag::FileTag: {
        openOrEdit(m, f, true);
        m << of(MenuEntry::OpenWith, "Open Wit&h");
        if (f.fileTypeKnown && f.supportsRun)
            m << slot("Run", "run");
        m << slot("Select in File &Explorer", "openInExplorer", "open-in-explorer")
          << of(MenuEntry::FlagStrip, "Fla&g") << separator();
        // Disassemble and Preprocess are nested here, so for a file that cannot be compiled they
        // stay out even when their own flags are set.
        if (f.canCompile) {
            m << command("BuildCompile");
            if (f.disassembleEnabled)
                m << command("ToolDisassemble");
            if (f.preprocessEnabled)
                m << windowAction("Preprocess");
            MenuEntry exclude = of(MenuEntry::ExcludeFromBuild, "Exclude From Build");
            exclude.name = QStringLiteral("ProjectExcludeFromBuild");
            // The toggle is the inverse of the fact: a file that must be compiled shows it off,
            // one that need not be shows it on.
            exclude.checked = !f.mustCompile;
            m << separator() << command("ExportBuildSelection") << exclude << separator();
        }
        m << of(MenuEntry::SpecificHook) << command("EditCut") << command("EditCopy") << command("EditPaste")
          << command("EditRemove") << separator();
        // Copying into the project makes sense only for a file that lies outside the project's
        // directory.
        if (!f.inProjectDirectory)
            m << windowAction("CopyFileToProject") << separator();
        m << of(MenuEntry::SourceControl) << command("ViewProperties");
        break;
    }
    // The remaining tags give an empty plan, which the caller can take to mean that there is no
    // menu.
    default:
        break;
    }
    return m;
}

// Calls itself for submenus with the indent raised by 2, so children of a top-level submenu start
// with two spaces and their own children with four. The output shows the plan's structure but not
// everything in it: icons are left out, and a window action looks the same as a command.
QStringList describeMenuPlan(const QList<MenuEntry> &plan, int indent)
{
    QStringList lines;
    const QString pad(indent, QLatin1Char(' '));
    for (const MenuEntry &e : plan) {
        // There is no default label, which lets a compiler warn when a new kind is added but not
        // handled here.
        switch (e.kind) {
        case MenuEntry::Command:
        case MenuEntry::WindowAction: lines << pad + e.name; break;
        case MenuEntry::Slot: lines << pad + e.text + QStringLiteral(" -> ") + e.name + QStringLiteral("()"); break;
        case MenuEntry::Separator: lines << pad + QStringLiteral("-"); break;
        case MenuEntry::Submenu:
            lines << pad + e.text + QStringLiteral(" >");
            lines << describeMenuPlan(e.children, indent + 2);
            break;
        case MenuEntry::OpenWith: lines << pad + e.text + QStringLiteral(" >"); break;
        case MenuEntry::SourceControl: lines << pad + QStringLiteral("[source control]"); break;
        case MenuEntry::SpecificHook: lines << pad + QStringLiteral("[product entries]"); break;
        case MenuEntry::FlagStrip: lines << pad + e.text + QStringLiteral(" >"); break;
        case MenuEntry::ExcludeFromBuild:
            lines << pad + e.text + (e.checked ? QStringLiteral(" [on]") : QStringLiteral(" [off]"));
            break;
        }
    }
    return lines;
}

namespace ProjectCommands {

namespace {
// The nodes that copy, cut and delete treat alike. A solution is left out because those commands
// accept it only when it is linked.
bool isElementNode(Tag t)
{
    return t == Tag::ProjectTag || t == Tag::FolderTag || t == Tag::FileTag;
}
// The selected node: the current one unless it is a configuration or property node.
bool selected(const SelectionFacts &s, Tag t)
{
    return s.hasCurrent && s.tag == t;
}
} // namespace

bool canCopy(const SelectionFacts &s)
{
    // The parentheses matter: linked counts for the solution node only and is ignored for the
    // others.
    return s.hasCurrent && (isElementNode(s.tag) || (s.tag == Tag::SolutionTag && s.linked));
}

bool canCut(const SelectionFacts &s)
{
    // Cut follows copy, so a new rule in canCopy() applies to both.
    return canCopy(s);
}

bool canPaste(const SelectionFacts &s)
{
    // A negative clipboardKind means an empty clipboard. Configuration and property nodes take
    // nothing, whatever was copied.
    if (!s.hasCurrent || s.tag == Tag::ConfigurationTag || s.tag == Tag::PropertyTag || s.clipboardKind < 0)
        return false;
    // What fits depends on the level: a solution takes a project, and a project or folder takes a
    // folder or a file. With a file on the clipboard, a folder node gives true and a solution node
    // false. A file node ends at the final false.
    if (s.tag == Tag::SolutionTag)
        return s.clipboardKind == ProjectElement::Project;
    if (s.tag == Tag::ProjectTag || s.tag == Tag::FolderTag)
        return s.clipboardKind == ProjectElement::Folder || s.clipboardKind == ProjectElement::File;
    return false;
}

bool canRename(const SelectionFacts &s)
{
    // Unlike deleting, renaming a solution does not depend on its being linked, and file nodes are
    // not included.
    return selected(s, Tag::SolutionTag) || selected(s, Tag::ProjectTag) || selected(s, Tag::FolderTag);
}

bool canDelete(const SelectionFacts &s)
{
    // Wider than canCopy(): configuration and property nodes can be deleted although they cannot
    // be copied.
    return s.hasCurrent
        && (isElementNode(s.tag) || s.tag == Tag::ConfigurationTag || s.tag == Tag::PropertyTag
            || (s.tag == Tag::SolutionTag && s.linked));
}

bool newFolderAvailable(const SelectionFacts &s)
{
    // The same two tags whose context menus offer a new folder.
    return selected(s, Tag::ProjectTag) || selected(s, Tag::FolderTag);
}

bool newClassAvailable(const SelectionFacts &s)
{
    return selected(s, Tag::ProjectTag);
}

bool newPackageAvailable(const SelectionFacts &s)
{
    return selected(s, Tag::SolutionTag);
}

bool canUndo(const SelectionFacts &s)
{
    // Undo and redo depend on the window's editing state alone, so they can be enabled with no
    // current node.
    return s.undoAvailable;
}

bool canRedo(const SelectionFacts &s)
{
    return s.redoAvailable;
}

} // namespace ProjectCommands
