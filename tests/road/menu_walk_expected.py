"""What each command of the menu walk must do in each of its states (none: no solution; example:
the hello-cm3 example open; debug: stopped in main on the simulator), as a user sees it or as it
lands on disk. A command is looked up by its whole path ("View > Tool Windows > Favorites"),
then by its name alone ("Favorites"), each first for the walk's state and then for every state;
a command the walk meets that has no entry fails the walk by name.
"""
import os
import re
import subprocess

import road
from menu_walk_expect import (all_of, any_of, box, checked, closes_editor, disabled_then, dock, editor, field,
                              file_changed, hides,
                              kept_shown, lines_change, mark, new_editor, nothing, opens, says, setting, titled, toolbar,
                              toolbars_all)

ALL = ("none", "example", "debug")


# --- checks of single commands ----------------------------------------------------------------

def clipboard():
    done = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True, text=True, timeout=10)
    return done.stdout if done.returncode == 0 else None


def copied_message(s):
    """Copy Message puts the message the status bar showed before the menu opened on the
    clipboard (not the menu item's own status tip); with none it says there is none."""
    m = re.search(r"^status-message (.*)$", s.before, re.M)
    shown = m.group(1) if m else ""
    if not shown:
        return says("shows no message to copy")(s)
    got = clipboard()
    return None if got == shown else f"put {got!r} on the clipboard, not the status bar's {shown!r}"


def replace_row(s):
    """Replace In Files opens the find window on its replace row, the keyboard in its fields."""
    if not re.search(r"^combo find-window-replace-combo:flat ", s.after, re.M):
        return "shows no find window with its replace row"
    if "find-window-" not in road.focus(s.after):
        return f"left the keyboard in {road.focus(s.after)!r}, not in the find window's fields"
    return None


def tools_file(s):
    """Configure Tools opens the user's tools file."""
    return None if any(os.path.basename(p) == "tools.xml" for p in road.editors(s.after)) else \
        "opened no document of the user's tools.xml"


BROWSER = box("Cannot start external web browser")
FILE_MANAGER = box("Cannot start file manager")


# --- the table --------------------------------------------------------------------------------
# name or path -> expectation, or {state: expectation} for what differs by state.

EXPECT = {
    # File
    "New File": opens("NewFileDialog", "New File"),
    "New Project": opens("NewProjectDialog", "New Project"),
    "Open File": opens("QFileDialog", "Open File"),
    "Open Solution": opens("QFileDialog", "Open Solution"),
    "Open From Solution": opens("ProjectOpenDialog", "Open File"),
    "Open As Text": opens("QFileDialog", "Open As Text"),
    "Open As Binary": opens("QFileDialog", "Open As Binary"),
    "Page Setup": opens("PageSetupDialog", "Page Setup"),
    "Show In File Manager": any_of(FILE_MANAGER, says("the window in front shows no file")),
    # Edit
    "Edit > Bookmarks > Next Bookmark": says("No bookmarks"),
    "Edit > Bookmarks > Previous Bookmark": says("No bookmarks"),
    "Edit > Bookmarks > First Bookmark": says("No bookmarks"),
    "Edit > Bookmarks > Last Bookmark": says("No bookmarks"),
    "Next Bookmark In Document": says("No bookmarks in document"),
    "Previous Bookmark In Document": says("No bookmarks in document"),
    "First Bookmark In Document": says("No bookmarks in document"),
    "Last Bookmark In Document": says("No bookmarks in document"),
    "Edit Bookmark": {"none": says("No bookmark selected to edit"), "example": says("No bookmark selected to edit"),
                      "debug": opens("BookmarkEditDialog", "Edit Bookmark")},
    "Edit > Properties": opens("DravoOmbrelEnvironmentOptionsDialog", "Options"),
    # View
    "Navigate Back": says("No previous waypoints"),
    "Navigate Forward": says("No more waypoints"),
    "Copy Message": copied_message,
    "Tools > Configure Tools": tools_file,
    # Search
    "Find In Files": opens("FindFilesDialog", "Find in Files"),
    "Replace In Files": replace_row,
    "Go To Symbol": opens("GotoSymbolDialog", "Go To Symbol"),
    "Go To Header": says("Cannot find the counterpart header"),
    "Search > Navigate > Next Location": says("No more"),
    "Search > Navigate > Previous Location": says("No previous"),
    # Project
    "Project Macros": opens("MacroDialog", "Macros"),
    "Load And Install": says("Load And Install: "),
    # Debug
    "Source Search Paths": opens("DebugSearchPathDialog", "Debug Search Paths"),
    # Tools
    "Options": opens("DravoOmbrelEnvironmentOptionsDialog", "Options"),
    "Compare Binary Files": opens("QFileDialog", "Open"),
    "Package Manager": opens("PackageManagerDialog", "Package Manager"),
    "Install Packages": opens("PackageManagerDialog", "Package Manager"),
    "Install Package File": opens("QFileDialog", "Install Target Support Packages"),
    "Open Installation Folder": FILE_MANAGER,
    "Open Packages Folder": FILE_MANAGER,
    "Open Samples Folder": FILE_MANAGER,
    "Open Targets Folder": FILE_MANAGER,
    # Help
    "Keyboard Map": opens("KeyboardMapDialog", "Keyboard Map"),
    "Frequently Asked Questions": BROWSER,
    "Technical Support": BROWSER,
    "Make A Suggestion": BROWSER,
    "Brevane Home Page": BROWSER,
    "About DravoOmbrel": opens("AboutDialog", "About DravoOmbrel"),
}


def ring_or_clipboard(s):
    return None


NOT_HERE = "has nothing to act on in this state"
EDITOR_TEXT = editor("digest", "lines")
EDITOR_ANY = editor()
DEBUGGER_BOX = opens("OmbrelMessageBox", "Debugger")
EXPECT.update({
    # File
    "New Blank File": new_editor(r"^File\d+\.txt$"),
    "File > Close": {"none": closes_editor(), "debug": closes_editor(),
                     "example": nothing("the document in front is the start page, which stays")},
    "Print Preview": nothing("the document in front (the start page or a scratch text) is not printed without a "
                             "printer; the print dialogs are Qt's"),
    "Print": nothing("no printer is installed on the test display: the print dialog does not open"),
    "Recent Solutions > hello-cm3": {"example": says(r'Solution "hello-cm3.wzp" opened'),
                                     "debug": opens("OmbrelMessageBox")},
    "Recent Solutions > Recent Projects": dock("Recent Projects"),
    "Most Visited Solutions > Recent Projects": nothing("the Recent Projects window shows already"),
    "Save All": says(r"hello-cm3\.wzp saved"),
    "Save": nothing("the scratch document in front holds no unsaved edit"),
    "Save As": opens("QFileDialog", "Save File As"),
    "Save Copy As": nothing(NOT_HERE),
    "Save And Close": nothing(NOT_HERE),
    "Read Only": nothing(NOT_HERE),
    "Copy Full Path": nothing(NOT_HERE),
    # Edit > Clipboard
    "Cut To New Document": new_editor(r"^File\d+\.txt$"),
    "Copy To New Document": new_editor(r"^File\d+\.txt$"),
    "Clear Clipboard Ring": {"debug": setting("Clipboard Ring/Contents"),
                             "none": nothing("the Clipboard Ring window is not shown"),
                             "example": nothing("the Clipboard Ring window is not shown")},
    "Copy And Append": says("appended to clipboard"),
    "Copy Lines": says("copied to clipboard"),
    "Copy And Append Lines": says("appended to clipboard"),
    # No line of the document in front is marked: nothing is copied, the clipboard keeps its text.
    "Copy Marked Lines": says("No lines are marked"),
    "Copy And Append Marked Lines": says("No lines are marked"),
    "Paste As String": all_of(says("Inserted from the clipboard"), EDITOR_TEXT),
    "Paste As Comment": all_of(says("Inserted from the clipboard"), EDITOR_TEXT),
    "Paste As HTML": all_of(says("Inserted from the clipboard"), EDITOR_TEXT),
    "Paste All": all_of(says("Inserted from the clipboard ring"), EDITOR_TEXT),
    "Cycle Clipboard Ring": EDITOR_TEXT,
    # Edit > Bookmarks
    "Clear All Bookmarks": nothing("no bookmark is set"),
    "Clear Bookmarks In Document": nothing("no bookmark is set"),
    "Edit > Bookmarks > Go To Bookmark": {"debug": says("At '"), "none": nothing("no bookmark is set"),
                                          "example": nothing("no bookmark is set")},
    "Go To Bookmark 1": {"debug": says("At '"), "example": nothing("no bookmark is set")},
    "Delete Bookmark": {"debug": editor("bookmarks"), "example": nothing("no bookmark is set")},
    "Toggle Bookmark": editor("bookmarks"),
    "Clear Bookmark": editor("bookmarks"),
    "Set Bookmark 1": editor("bookmarks"),
    "Add To Favorites": {"debug": setting("Browser/Favorites"), "example": nothing(NOT_HERE)},
    "Favorites > Getting Started": dock("Browser"),
    "Favorites > Favorites": dock("Favorites"),
    "Play Recording": {"none": nothing("nothing is recorded"), "example": nothing("nothing is recorded"),
                      "debug": dock("Browser")},
    "Start Recording": nothing(NOT_HERE),
    # View
    "View > Build Log": dock("Output"),
    "Web Browser": dock("Browser"),
    "Installed Packages": nothing(NOT_HERE),
    "Outline > Structure View": checked(),
    "Outline > Preview View": mark(),
    "Outline > Refresh Preview": nothing("no document is outlined"),
    "Browser > Home Page": setting("Browser/History"),
    "Open In External Browser": BROWSER,
    "Larger Text": setting("Browser/Text Size"),
    "Smaller Text": setting("Browser/Text Size"),
    "Browser > Largest": checked(setting("Browser/Text Size")),
    "Browser > Larger": checked(setting("Browser/Text Size")),
    "Browser > Medium": checked(setting("Browser/Text Size")),
    "Browser > Smaller": checked(setting("Browser/Text Size")),
    "Browser > Smallest": checked(setting("Browser/Text Size")),
    "Status Bar > Status Bar": mark(all_of(field("build-indicator"), setting("Environment/Status Bar"))),
    "Show Status Bar": all_of(field("build-indicator"), setting("Environment/Status Bar")),
    "Hide Status Bar": all_of(field("build-indicator"), setting("Environment/Status Bar")),
    "Target Device": mark(setting("Status Bar/Show Target")),
    "Build Progress": mark(setting("Status Bar/Show Build Status")),
    "Insert Or Overwrite Mode": mark(setting("Status Bar/Show Insert Mode")),
    "Read Only Status": mark(setting("Status Bar/Show Read Only")),
    "Cursor Position": mark(setting("Status Bar/Show Caret Pos")),
    "Status Bar > Time": mark(setting("Status Bar/Show Time")),
    "Size Grip": mark(setting("Status Bar/Show Size Grip")),
    "Tool Bars > Standard": toolbar("Standard"),
    "Tool Bars > Build": toolbar("Build"),
    "Tool Bars > Debug": toolbar("Debug"),
    "Tool Bars > Text Edit": toolbar("Text Edit"),
    "Tool Bars > Solution": toolbar("Solution"),
    "Show All Tool Bars": toolbars_all(True),
    "Hide All Tool Bars": toolbars_all(False),
    "Show Window Titles": setting("Dock Window Headers"),
    "Show Window Tool Bars": nothing("the windows' tool bars show already"),
    "Hide Window Tool Bars": setting("Dock Toolbar"),
    "Document Buttons": setting("Dock Window Buttons"),
    "Single Document Button": setting("Dock Window Buttons"),
    "Zoom In": nothing(NOT_HERE),
    "Zoom Out": nothing(NOT_HERE),
    "Restore Text Size": nothing(NOT_HERE),
    "Remember Location": nothing(NOT_HERE),
    "View > Properties Window": opens("ProjectManagerDialog", "Project Manager"),
    # Search
    "Case Sensitive Matching": mark(setting("Find/Match Case|Case Sensitive")),
    "Whole Word Matching": mark(setting("Find/Match Whole Word")),
    "Regular Expression Matching": mark(setting("Find/.*Reg")),
    # Project
    "Find Configuration": {"none": nothing("no solution: no configuration to find"),
                           "example": opens("ConfigurationSelector"), "debug": opens("ConfigurationSelector")},
    "Properties": opens("ProjectManagerDialog", "Project Manager"),
    "Add New File": opens("NewFileDialog", "New File"),
    "Add Existing File": opens("QFileDialog", "Add Existing Items"),
    "New Folder": nothing(NOT_HERE),
    "Add New Project": opens("NewProjectDialog", "New Project"),
    "Add Link To Solution": opens("QFileDialog", "Insert Link To Existing Solution"),
    "Set As Active Project": nothing("the only project is the active one already"),
    "Configurations": opens("ProjectManagerDialog", "Project Manager"),
    "Project Dependencies": opens("ProjectManagerDialog", "Project Manager"),
    "Batch Build Configurations": opens("BatchBuildConfigurationsDialog", "Batch Build"),
    "Active Project > hello": nothing("the only project is the active one already"),
    # Build: builds while debugging ask to stop the debugger first
    "Build > Echo Build Command Lines": mark(setting("Build/Show Command Lines")),
    "Echo Raw Error/Warning Output": mark(setting("Build/Show Unparsed Error Output")),
    "Show Build Information": mark(setting("Build/Show Build Information")),
    "Automatically Build Before Debug": mark(setting("Build/Build Before Debug")),
    # Debug
    "Start Debugging": {"example": opens("OmbrelMessageBox", "Target System")},
    "New Source Breakpoint": opens("SourceCodeBreakpointDialog"),
    "New Function Breakpoint": opens("ExpressionBreakpointDialog"),
    "New Data Breakpoint": opens("ExpressionBreakpointDialog"),
    "New Expression Breakpoint": {"example": opens("ExpressionBreakpointDialog"),
                                  "debug": nothing("unmeasured: " + NOT_HERE)},
    "New Breakpoint Group": opens("QInputDialog", "New Breakpoint Group"),
    "Toggle Breakpoint": {"debug": dock("Dashboard"), "example": nothing(NOT_HERE)},
    "Enable Or Disable Breakpoint": nothing("no breakpoint is set"),
    "Next Breakpoint": nothing("no breakpoint is set"),
    "Previous Breakpoint": nothing("no breakpoint is set"),
    "Enable All Breakpoints": nothing("no breakpoint is set"),
    "Disable All Breakpoints": nothing("no breakpoint is set"),
    "Delete All Breakpoints": nothing("no breakpoint is set"),
    "Step Into": editor("caret", "execution"),
    "Step Over": editor("caret", "execution"),
    # Stopped in main on the simulator: disconnecting it asks to stop the debugger first.
    "Debug > Target > Disconnect Target": {"debug": DEBUGGER_BOX},
    # Tools
    "Edit External Tools": setting("File History"),
    "Compare Files": closes_editor(),
    "Update Packages": opens("OmbrelMessageBox", "Package Manager"),
    "Reinstall Packages": opens("OmbrelMessageBox", "Package Manager"),
    "Remove Packages": opens("OmbrelMessageBox"),
    "Download Packages": opens("OmbrelMessageBox"),
    "Check Syntax": says("syntax"),
    "Disassemble": new_editor(r"\.o$"),
    # Window
    "Close Window": hides("Dashboard"),
    "Close All Windows": {"debug": opens("OmbrelMessageBox"), "none": nothing(NOT_HERE),
                          "example": nothing(NOT_HERE)},
    "Close All Unedited Windows": nothing(NOT_HERE),
    "Next Document": any_of(dock("Browser"), new_editor()),
    "Previous Document": any_of(hides("Browser"), closes_editor()),
    "Next Window": any_of(dock("Browser"), new_editor()),
    "Previous Window": any_of(hides("Browser"), closes_editor()),
    "Switch To Last Window": {"debug": new_editor(), "none": nothing(NOT_HERE), "example": nothing(NOT_HERE)},
    "Sort Tabs Alphabetically": nothing(NOT_HERE),
    "Reverse Layout": {"debug": setting("Dock Site Host"), "none": dock("Browser"), "example": dock("Browser")},
    "Reset Window Layout": dock("Dashboard"),
    # Help
    "Help > Contents": dock("Contents"),
    "Help On Item": dock("Browser"),
    "Synchronize Contents": nothing(NOT_HERE),
    "Help > Reload": nothing(NOT_HERE),
})

# The tool windows of View > Tool Windows and Debug > Debug Windows: each shows its window.
for _name in ("Project Explorer", "Targets", "Latest News", "Recent Files", "Recent Projects", "Favorites", "Waypoints",
              "Browser History", "Tasks", "Calcpad", "Properties Window", "Terminal Emulator", "Disk Explorer",
              "Bookmarks", "Error List", "Clipboard Ring", "Windows", "Output", "Find And Replace", "Script Console",
              "Symbol Browser", "Code Outline", "EmbeddedICE Registers", "ETM Registers", "Dashboard",
              "Source Navigator", "Downloads"):
    EXPECT["View > Tool Windows > " + _name] = dock(_name)
for _name in ("Memory Usage", "Breakpoints", "Immediate", "Locals", "Globals", "Autos", "Watch 1", "Registers 1",
              "Threads", "Call Stack", "Memory 1", "Disassembly", "Execution Trace", "Execution Counts"):
    EXPECT["Debug > Debug Windows > " + _name] = dock(_name)
# Windows that show from the start in the states with the example: the command leaves them shown.
for _path, _states in (("View > Tool Windows > Project Explorer", ("example", "debug")),
                       ("View > Tool Windows > Targets", ("example",)),
                       ("View > Tool Windows > Properties Window", ("example", "debug")),
                       ("Debug > Debug Windows > Locals", ("debug",)),
                       ("Debug > Debug Windows > Disassembly", ("debug",))):
    EXPECT[_path] = {s: (kept_shown(_path.split(" > ")[-1]) if s in _states else EXPECT[_path]) for s in ALL}

# The build commands: in the example state they build (the solution is saved first); while
# debugging each asks to stop the debugger first.
for _name, _said in (("Build Project", "Build complete"), ("Rebuild Project", "Build complete"),
                     ("Build Solution", "Build complete"), ("Rebuild Solution", "Build complete"),
                     ("Compile", "Build complete"), ("Link", "Build complete"),
                     ("Batch Build Project", "Build up to date|Build complete"),
                     ("Batch Rebuild Project", "Build up to date|Build complete"),
                     ("Batch Build Solution", "Build up to date|Build complete"),
                     ("Batch Rebuild Solution", "Build up to date|Build complete")):
    EXPECT[_name] = {"example": says(_said), "debug": DEBUGGER_BOX}
for _name in ("Clean Project", "Clean Solution", "Batch Clean Project", "Batch Clean Solution"):
    EXPECT[_name] = {"example": nothing("a clean removes the build's files, which no window shows"),
                     "debug": DEBUGGER_BOX}
for _name in ("Export Batch Build Of Project", "Export Batch Build Of Solution"):
    EXPECT[_name] = {"example": new_editor(r"^File\d+\.txt$"), "debug": DEBUGGER_BOX}

# Editing commands in the debugging state work on the scratch document in front; those whose
# effect needs a selection, a word under the caret or several lines show nothing there.
for _name in ("Increase Indent",
              "Delete Trailing White Space", "Comment Out", "Uncomment", "Join Lines", "Duplicate Line", "Delete Word",
              "Delete To End Of Line"):
    EXPECT[_name] = EDITOR_TEXT
for _name in ("Make Camel Case", "Split Camel Case", "Decrease Indent"):
    EXPECT[_name] = editor("digest", "lines", "column", "selected")
for _name in ("Scroll Line To Top", "Scroll Line To Middle"):
    EXPECT[_name] = editor("top", "digest")
for _name in ("Cut", "Copy", "Paste", "Delete", "Select All", "Cut And Append", "Cut Lines", "Cut And Append Lines",
              "Cut Marked Lines", "Cut And Append Marked Lines", "Make Upper Case", "Make Lower Case", "Switch Case",
              "Tabify", "Untabify", "Show White Space", "Align Left", "Center", "Align Right",
              "Join Lines Without Space", "Transpose Lines", "Transpose Words", "Sort Ascending", "Sort Descending",
              "Delete To Start Of Line", "Select Word", "Swap Selection Ends", "Go To Matching Bracket",
              "Scroll Line To Bottom", "Bold", "Italic", "Underline", "Superscript", "Subscript", "Bulleted List",
              "Numbered List", "List Item", "Horizontal Line", "Heading 1", "Set Argument 0", "Set Argument 1",
              "Insert File", "Expand Template", "Edit > Remove", "Find", "Find Next", "Find Previous",
              "Find Next Selected", "Incremental Search", "Mark All", "Replace", "Replace Next", "Replace All",
              "Find In Document", "Find In Project", "Find In Solution", "Go To Line", "Go To Definition",
              "Open Included File", "Find Function", "Next Function", "Previous Function", "Search The Web",
              "Step Out", "Set Next Statement", "Show Next Statement", "Up One Frame",
              "Switch Source And Disassembly", "Quick Watch", "Add To Watch", "Load Symbols", "Unload Symbols",
              "Run Script"):
    EXPECT.setdefault(_name, nothing("unmeasured in this state: " + NOT_HERE))
for _name in ("for loop", "while loop", "do loop", "if statement", "if else statement", "switch statement",
              "main function", "include guard"):
    EXPECT["Edit > Templates > " + _name] = nothing("the scratch document in front is no source file")
EXPECT["Run To Cursor"] = says("Program exited|Stopped")


# Paths matched by a pattern, for menus whose entries vary (the user's favourites, the code
# templates' entries with their keys).
PATTERNS = (
    # The entry names the solution and its folder (elided in the middle).
    (r"^file > most visited solutions > hello-cm3\.wzp -- ", {"example": says(r'Solution "hello-cm3.wzp" opened'),
                                                              "debug": opens("OmbrelMessageBox")}),
    (r"^edit > bookmarks > favorites > (?!favorites$|getting started$)", BROWSER),
    (r"^edit > templates > (\w+( \w+)*) \S+$", None),
)


def _key(parts):
    return " > ".join(road.plain(p).rstrip(".").split("\t")[0] for p in parts).lower()


_TABLE = {}
for _k, _v in EXPECT.items():
    _TABLE[_key(_k.split(" > "))] = _v


def lookup(state, path):
    """The expectation of the command at the path in the state, or None."""
    for key in (_key(path[i:]) for i in range(len(path))):
        found = _TABLE.get(key)
        if isinstance(found, dict):
            found = found.get(state)
        if found is not None:
            return found
    whole = _key(path)
    for pattern, found in PATTERNS:
        m = re.search(pattern, whole)
        if m and isinstance(found, dict):
            return found.get(state)
        if m and found is not None:
            return found
        if m:
            return lookup(state, path[:-1] + [m.group(1)])
    return None


# --- the debug state's commands of a word, a selection or a line of the program ---------------
# Stopped in main, the commands that act on the word at the caret, the selection or a line are
# chosen after all the others (check_menu_walk.py), each from a place made for it by the keys as
# a user makes it: the keyboard in the editor of SOURCE (the stopped program's source, whose text
# no command may change) or of COPY (a copy of it outside the solution, where the editing
# commands act; what one changed there is undone before the next), the caret on a line and words
# of it selected.
SOURCE = "hello-cm3/main.c"
COPY = "edit/edit.c"


class Place:
    """Where a command is chosen: the file (SOURCE or COPY), the line, how many words the caret
    moves over (ctrl+Right) and how many it then selects (ctrl+shift+Right), or how many lines
    down it selects (shift+Down), the text that selects (None for lines), what the clipboard holds
    then (None: what the commands before left), and the command's rank among the prepared ones
    (those that move the program's stop last)."""

    def __init__(self, where, line, skip, select, word, rank=0, clipboard=None, lines=0):
        self.where, self.line, self.skip, self.select, self.word = where, line, skip, select, word
        self.rank, self.clipboard, self.lines = rank, clipboard, lines


def keeps_keyboard(check, where=COPY):
    """The check, and the keyboard still in the editor of the place's file."""
    def judged(s):
        wrong = check(s)
        if wrong:
            return wrong
        shown = road.editors(s.after).get(os.path.join(s.folders["work"], where)) or {}
        return None if shown.get("focus") else f"moved the keyboard out of {where}'s editor to {road.focus(s.after)!r}"
    return judged


def keeps_text(where=COPY):
    """The text of the place's file as it was (its digest and line count)."""
    def check(s):
        path = os.path.join(s.folders["work"], where)
        was, now = (dict(kv.split("=", 1) for kv in (contents(t).get(path) or {}).get("content", "").split())
                    for t in (s.before, s.after))
        same = all(was.get(k) == now.get(k) for k in ("digest", "lines"))
        return None if was and same else f"changed the text of {where}"
    return check


def clipboard_is(pattern):
    def check(s):
        got = clipboard()
        return None if got is not None and re.fullmatch(pattern, got, re.S) else \
            f"left {got!r} on the clipboard, not {pattern!r}"
    return check


def breakpoint_toggled(s):
    """A breakpoint set (or cleared) on the caret's line of the program's source, the margin
    showing it."""
    path = os.path.join(s.folders["work"], SOURCE)
    was, now = road.editors(s.before).get(path), road.editors(s.after).get(path)
    if not (was and now):
        return f"shows no editor of {SOURCE}"
    line = was["caret"]
    if (line in was["breakpoints"]) != (line in now["breakpoints"]):
        return None
    return f"left line {line} of {SOURCE} {'with' if line in now['breakpoints'] else 'without'} its breakpoint"


from menu_walk_expect import contents, docks  # noqa: E402  (the editors' content lines, the docks shown)

IN_COPY = Place(COPY, 15, 2, 1, "constructed")
IN_SOURCE = Place(SOURCE, 15, 2, 1, "constructed", 1)
PREPARED = {}  # command name or path -> (Place, expectation in the debug state)


def prepared(place, table):
    for name, check in table.items():
        PREPARED[name] = (place, check)


TEXT = keeps_keyboard(editor("digest"))
KEPT_TEXT = keeps_keyboard(all_of(keeps_text(), editor()))
CUT = says("Selection cut to clipboard")
prepared(IN_COPY, {
    # The clipboard and the selected word's text.
    "Cut": keeps_keyboard(all_of(CUT, editor("digest"), clipboard_is("constructed"))),
    "Copy": keeps_keyboard(all_of(says("Selection copied to clipboard"), clipboard_is("constructed"))),
    "Delete": TEXT,
    "Select All": keeps_keyboard(editor("selected")),
    "Cut And Append": keeps_keyboard(all_of(CUT, editor("digest"), clipboard_is(".*constructed"))),
    "Cut Lines": keeps_keyboard(all_of(CUT, editor("lines"), clipboard_is("static int constructed;\n"))),
    "Cut And Append Lines": keeps_keyboard(all_of(CUT, editor("lines"), clipboard_is(".*static int constructed;\n"))),
    # No line is marked: nothing is cut, the clipboard keeps its text.
    "Cut Marked Lines": keeps_keyboard(all_of(says("No lines are marked"), keeps_text())),
    "Cut And Append Marked Lines": keeps_keyboard(all_of(says("No lines are marked"), keeps_text())),
    "Make Upper Case": TEXT,
    "Switch Case": TEXT,
    # The selected word holds no tab (nor does the file): the text stays, the selection goes.
    "Untabify": KEPT_TEXT,
    "Show White Space": keeps_keyboard(editor("whitespace")),
    "Join Lines Without Space": TEXT,
    "Transpose Lines": TEXT,
    "Transpose Words": TEXT,
    "Delete To Start Of Line": TEXT,
    "Select Word": keeps_keyboard(editor("selected", "column")),
    "Swap Selection Ends": keeps_keyboard(editor("column")),
    "Scroll Line To Bottom": nothing("the copy is shorter than its window: it does not scroll"),
    "Bold": TEXT, "Italic": TEXT, "Underline": TEXT, "Superscript": TEXT, "Subscript": TEXT, "Bulleted List": TEXT,
    "Numbered List": TEXT, "List Item": TEXT, "Horizontal Line": TEXT, "Heading 1": TEXT,
    "Set Argument 0": nothing("the argument 0 is the one without a message"),
    "Set Argument 1": says("Argument: 1"),
    "Insert File": opens("QFileDialog", "Insert File"),
    "Expand Template": says("No template 'constructed'"),
    "Edit > Remove": disabled_then("Remove takes the Project Explorer's items; in an editor Delete removes the "
                                   "selection"),
    # Search
    "Find": opens("CodeEditFindDialog", "Find"),
    "Replace": opens("CodeEditFindDialog", "Replace"),
    "Find Next": says("Can't find ''"),
    "Find Previous": says("Can't find ''"),
    "Find Next Selected": keeps_keyboard(editor("column", "caret")),
    "Incremental Search": opens("CodeEditFindIncrementalDialog"),
    "Mark All": keeps_keyboard(all_of(says("3 occurrences have been marked"), editor("bookmarks"))),
    "Replace Next": TEXT,
    "Replace All": keeps_keyboard(all_of(says("3 occurrences have been replaced"), editor("digest"))),
    "Go To Line": opens("QInputDialog", "Go To Line"),
    "Find Function": opens("CodeEditFindMethodDialog"),
    "Next Function": keeps_keyboard(editor("caret")),
    "Previous Function": says("No previous procedure"),
})
prepared(Place(COPY, 15, 2, 1, "constructed", clipboard="counter"), {
    "Paste": keeps_keyboard(all_of(says("Inserted from the clipboard"), editor("digest")))})
prepared(Place(COPY, 42, 2, 1, "FAIL"), {"Make Lower Case": TEXT})
# The caret on the constructor's opening brace, alone on its line: the closing one is two lines
# below (in view: nothing scrolls).
prepared(Place(COPY, 18, 0, 0, ""), {"Go To Matching Bracket": keeps_keyboard(editor("caret"))})
# Lines of declarations of several lengths, in no sorted order; lines indented by four and eight.
prepared(Place(COPY, 10, 0, 0, None, lines=3), {"Center": TEXT, "Align Right": TEXT, "Sort Ascending": TEXT,
                                               "Sort Descending": TEXT})
prepared(Place(COPY, 27, 0, 0, None, lines=3), {"Align Left": TEXT, "Tabify": TEXT})
prepared(IN_COPY, {"Edit > Templates > " + n: keeps_keyboard(all_of(says(f"Expanded template '{n}'"), editor("digest")))
                   for n in ("for loop", "while loop", "do loop", "if statement", "if else statement",
                             "switch statement", "main function", "include guard")})
# Chosen alone it says that no browser starts; after the walk's other commands it shows nothing.
# Chosen where the caret is on no word (after the walk's other commands) it says so.
NO_WORD = says("Search The Web: no word at the caret")

SEARCHED_AGAIN = nothing("unmeasured: the Find And Replace window shows already (Find In Document showed it) and the "
                         "dump does not tell a new search of the same word from the last")


def caret_to_execution(s):
    """The caret of the program's source brought to the line the program stands on."""
    shown = road.editors(s.after).get(os.path.join(s.folders["work"], SOURCE)) or {}
    if not shown or shown["execution"] < 1:
        return f"shows no execution line in {SOURCE}"
    return None if shown["caret"] == shown["execution"] else \
        f"left the caret on line {shown['caret']}, not the next statement's {shown['execution']}"


def watched_row(s, expression):
    """The Watch 1 window shown with a row of the expression it did not have."""
    def has(text):
        return any(cells and cells[0] == expression for cells, _ in road.rows(text, "Watch 1"))
    if "Watch 1" not in docks(s.after):
        return "showed no Watch 1 window"
    return None if has(s.after) and not has(s.before) else f"added no row {expression!r} to the Watch 1 window"


prepared(IN_SOURCE, {
    "Find In Document": dock("Find And Replace"),
    "Find In Project": SEARCHED_AGAIN, "Find In Solution": SEARCHED_AGAIN,
    "Search The Web": any_of(BROWSER, NO_WORD),
    "Go To Definition": opens("WidgetStrip"),
    "Open Included File": opens("CodeEditFindMethodDialog"),
    "Switch Source And Disassembly": dock("Disassembly"),
    "Quick Watch": opens("QuickWatchDialog", "Quick Watch"),
    "Add To Watch": keeps_keyboard(lambda s: watched_row(s, "constructed"), SOURCE),
    "Load Symbols": opens("QFileDialog", "Load Symbols"),
    "Unload Symbols": opens("QFileDialog"),
    "Run Script": keeps_keyboard(says("No script engine registered for this file"), SOURCE),
    "New Expression Breakpoint": opens("ExpressionBreakpointDialog")})
# A line of code the program does not reach from its stop (the check before it holds).
prepared(Place(SOURCE, 39, 0, 0, "", 1), {"Toggle Breakpoint": keeps_keyboard(breakpoint_toggled, SOURCE)})
# The program's stop moved last: the next statement set on line 37, the caret brought back to it
# from line 15, the program run to the caret on line 38.
prepared(Place(SOURCE, 37, 0, 1, "strcpy", 2), {"Set Next Statement": editor("execution")})
prepared(Place(SOURCE, 15, 2, 1, "constructed", 3), {"Show Next Statement": caret_to_execution})
prepared(Place(SOURCE, 38, 0, 0, "", 4), {"Run To Cursor": all_of(editor("execution"), caret_to_execution)})
# Once main has stepped, its caller (the start-up code, which carries no frame information) is
# no longer found: main is the only frame, and the commands of its caller are disabled.
NO_CALLER = disabled_then("main's caller, the start-up code, has no frame information: after a step main is the "
                          "only frame")
prepared(Place(SOURCE, 15, 2, 1, "constructed", 5), {"Up One Frame": NO_CALLER, "Step Out": NO_CALLER})

_PREPARED_KEYS = {_key(n.split(" > ")): n for n in PREPARED}


def _prepared(path):
    """The entry of PREPARED of the command at the path (by its whole path or its end, a code
    template by its name without its key), or None."""
    if [road.plain(p) for p in path[:2]] == ["Edit", "Templates"]:
        path = path[:-1] + [re.sub(r" \S+$", "", road.plain(path[-1]))]
    for i in range(len(path)):
        name = _PREPARED_KEYS.get(_key(path[i:]))
        if name:
            return PREPARED[name]
    return None


def place(state, path):
    """The place a command is chosen from in the state, or None (chosen where the walk stands)."""
    return (_prepared(path) or (None,))[0] if state == "debug" else None


_lookup = lookup


def lookup(state, path):
    """The expectation of the command at the path in the state, or None."""
    if place(state, path):
        return _prepared(path)[1]
    return _lookup(state, path)
