// The project window's context menu as a plan of entries, decided from the clicked node's kind
// and what the build rules, file type and window say about it; and the queries by which the main
// window enables its Edit and Project commands. The window turns the plan into a popup menu.
#pragma once

#include "ide/explorer/ProjectNode.h"

#include <QList>
#include <QString>

struct MenuEntry
{
    enum Kind {
        Command,          // the command table's action `name`
        WindowAction,     // one of the window's own actions `name` (CopyFileToProject, Preprocess, ...)
        Slot,             // an entry with the fixed `text` that runs the window's slot `name`
        Separator,
        Submenu,          // `text`, holding `children`
        OpenWith,         // the "Open With" submenu with the given `text`
        SourceControl,    // the source-control entries (a submenu and a separator while connected)
        SpecificHook,     // the product's own entries go here; later entries follow the hook's menu
        FlagStrip,        // the "Fla&g" submenu with the palette strip
        ExcludeFromBuild, // the toggle, `checked` set with its signals blocked
    };
    Kind kind = Separator;
    QString name;
    QString text;
    QString icon; // "open-document" or "open-in-explorer" for the entries that show one
    bool checked = false;
    QList<MenuEntry> children;

    bool operator==(const MenuEntry &other) const = default;
};

// What the plan depends on, gathered by the window for the clicked node.
struct MenuFacts
{
    ProjectNode::ItemTag tag = ProjectNode::SolutionTag;
    bool linked = false;            // the solution element is kept in a file of its own
    bool fileTypeKnown = false;
    bool defaultEdit = false;       // the file type's default operation is Edit
    bool supportsEdit = false;
    bool supportsRun = false;
    bool disassembleEnabled = false;
    bool hasProjectDependencies = false;
    bool canLoad = false;
    bool canCompile = false;
    bool mustCompile = false;
    bool preprocessEnabled = false;
    bool dynamicFolder = false;
    bool inProjectDirectory = true; // the file lies in its project's directory or below
    bool sourceControlOpen = false;
};

// The entries, in order, for the node; empty for configuration, property and special folders.
QList<MenuEntry> contextMenuPlan(const MenuFacts &facts);
// The entries as text lines (commands by name, fixed texts as given, "-" for separators,
// submenus indented by two spaces), for logs and tests.
QStringList describeMenuPlan(const QList<MenuEntry> &plan, int indent = 0);

// What the command queries read: the tree's current node and the window's editing state.
struct SelectionFacts
{
    bool hasCurrent = false;
    ProjectNode::ItemTag tag = ProjectNode::SolutionTag;
    bool linked = false;                  // the current solution node's element is linked
    int clipboardKind = -1;               // ProjectElement::Kind on the node clipboard, -1 empty
    bool undoAvailable = false;
    bool redoAvailable = false;
};

namespace ProjectCommands {
bool canCopy(const SelectionFacts &s);
bool canCut(const SelectionFacts &s);
bool canPaste(const SelectionFacts &s);
bool canRename(const SelectionFacts &s);
bool canDelete(const SelectionFacts &s);
bool newFolderAvailable(const SelectionFacts &s);
bool newClassAvailable(const SelectionFacts &s);
bool newPackageAvailable(const SelectionFacts &s);
bool canUndo(const SelectionFacts &s);
bool canRedo(const SelectionFacts &s);
} // namespace ProjectCommands
