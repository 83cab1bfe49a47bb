/*
 * Builds the IDE's commands from one table: the constructor walks commandRows in order, makes for
 * each row the action its kind calls for, gives it an icon, number, argument or setting, and files
 * it with add(). Other code then attaches handlers by name through connectCommand(),
 * connectToggle() or setHandled(); names without a command are collected for
 * unknownCommandLinks(). After that, disableUnhandled() disables the commands nobody claimed. The
 * static functions work on a process-wide registry that also holds the commands, and
 * activateLink() lets a help page run a command by name.
 */
#include "ui/docking/commands/Actions.h"

#include "foundation/QTxHost.h"
#include "foundation/Seams.h"
#include "foundation/images/ImageGetters.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"
#include "properties/PropertyValue.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/actions/PropertyAction.h"

#include <QActionGroup>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

// The current command table, or null. The constructor does not set it, so whoever makes the table
// has to assign it; the destructor sets it back to null.
Actions *actions = nullptr;

namespace {

// Selects the branch of the constructor's switch, and with it the class, parent and toggle flag of
// the action. A new kind needs its own case there: without one the command stays null, and the
// steps after the switch use it unchecked.
enum Kind {
    Plain,        // OmbrelAction, toggle flag false
    Toggle,       // OmbrelAction, toggle flag true
    Build,        // DeferredOmbrelAction, next position of the build block
    SettingBound, // PropertyAction on a Boolean environment setting
    OutlineView,  // toggle command in the exclusive outline view group
    TextSize,     // toggle command in the exclusive browser text-size group
};

// One command. The order of the rows matters: it numbers the build and argument commands, and
// DebugRestart must come after Debug.Go and DebugResetActive, which the constructor links when it
// reaches that row.
struct Row
{
    // Also the text that settingRows, argumentRows and compositeRows match exactly, so a command
    // renamed here must be renamed in those tables too.
    const char *name;
    // The constructor dereferences the result at once, so a getter must not return null. A command
    // listed in compositeRows has to leave this empty, or its composite icon is ignored.
    QPixmap *(*image)(); // the picture of its icon; none: no icon or a composite icon (below)
    Kind kind;
};

// Every command in creation order.
const Row commandRows[] = {
    // Files, folders and favourites
    {"FileOpenAsText", nullptr, Plain},
    {"FileOpenAsBinary", nullptr, Plain},
    {"OpenPackagesDirectory", nullptr, Plain},
    {"OpenSamplesDirectory", nullptr, Plain},
    {"OpenOmbrelDirectory", nullptr, Plain},
    {"OpenTargetsDirectory", nullptr, Plain},
    {"OpenToolsConfigurationFile", nullptr, Plain},
    {"AddToFavorites", getFavoritesPixmap, Plain},
    {"WindowReverseLayout", getActionReverseLayoutPixmap, Plain},
    {"FileOpenFromSolution", getFileOpenFromProjectPixmap, Plain},
    {"FileOpenFile", getFileOpenPixmap, Plain},
    {"FileOpenSolution", getFileOpenProjectPixmap, Plain},
    {"FileClose", nullptr, Plain},
    {"FileCloseSolution", getFileCloseProjectPixmap, Plain},
    {"FileSave", getFileSavePixmap, Plain},
    {"FileSaveAs", nullptr, Plain},
    {"FileSaveCopyAs", nullptr, Plain},
    {"FileSaveAndClose", getFileSaveAndClosePixmap, Plain},
    {"FileSaveAll", getFileSaveAllPixmap, Plain},
    {"FileSaveAllAndExit", nullptr, Plain},
    {"FilePrint", getFilePrintPixmap, Plain},
    {"FilePrintPreview", getFilePrintPreviewPixmap, Plain},
    {"FilePageSetup", getFilePageSetupPixmap, Plain},
    {"FileExit", nullptr, Plain},
    {"EditToggleReadOnly", getFileToggleReadOnlyPixmap, Plain},
    {"FileNewBlankFile", getFileNewBlankFilePixmap, Plain},
    // Outline window
    {"OutlineWindowStructureView", getCodeOutlineStructurePixmap, OutlineView},
    {"OutlineWindowPreviewView", getCodeOutlinePreviewPixmap, OutlineView},
    {"OutlineWindowRefreshPreview", getBlueCircleRefreshPixmap, Plain},
    // Find and replace in files
    {"ToolFindInFiles", getFindInFilesPixmap, Plain},
    {"EditFindInProject", nullptr, Plain},
    {"EditFindInSolution", nullptr, Plain},
    {"EditFindInDocument", nullptr, Plain},
    {"ToolReplaceInFiles", getReplaceInFilesPixmap, Plain},
    // Editing
    {"EditSetArgument0", nullptr, Plain},
    {"EditSetArgument1", nullptr, Plain},
    {"EditSetArgument2", nullptr, Plain},
    {"EditSetArgument3", nullptr, Plain},
    {"EditSetArgument4", nullptr, Plain},
    {"EditSetArgument5", nullptr, Plain},
    {"EditSetArgument6", nullptr, Plain},
    {"EditSetArgument7", nullptr, Plain},
    {"EditSetArgument8", nullptr, Plain},
    {"EditSetArgument9", nullptr, Plain},
    {"EditUndo", getEditUndoPixmap, Plain},
    {"EditRedo", getEditRedoPixmap, Plain},
    {"EditUndoAll", nullptr, Plain},
    {"EditRedoAll", nullptr, Plain},
    {"EditCut", getEditCutPixmap, Plain},
    {"EditCutAppend", getEditCutAppendPixmap, Plain},
    {"EditCutMarked", nullptr, Plain},
    {"EditCutMarkedAppend", nullptr, Plain},
    {"EditCutLines", nullptr, Plain},
    {"EditCutLinesAppend", nullptr, Plain},
    {"EditCutToNewDocument", nullptr, Plain},
    {"EditCopy", getEditCopyPixmap, Plain},
    {"EditCopyAppend", getEditCopyAppendPixmap, Plain},
    {"EditCopyMarked", nullptr, Plain},
    {"EditCopyMarkedAppend", nullptr, Plain},
    {"EditCopyLines", nullptr, Plain},
    {"EditCopyLinesAppend", nullptr, Plain},
    {"EditCopyToNewDocument", nullptr, Plain},
    {"EditPaste", getEditPastePixmap, Plain},
    {"EditPasteAsString", getEditPastePixmap, Plain},
    {"EditPasteAsHTML", getEditPastePixmap, Plain},
    {"EditPasteAsComment", getEditPastePixmap, Plain},
    {"EditPasteAll", getEditPasteAllPixmap, Plain},
    {"EditPasteAsNewDocument", nullptr, Plain},
    {"EditDelete", getActionDeletePixmap, Plain},
    {"EditDeleteWord", getActionDeletePixmap, Plain},
    {"EditDeleteStartOfLine", getActionDeletePixmap, Plain},
    {"EditDeleteEndOfLine", getActionDeletePixmap, Plain},
    {"EditRemove", getActionDeletePixmap, Plain},
    {"EditClearClipboard", getEditClearClipboardPixmap, Plain},
    {"EditClearClipboardRing", getEditClearClipboardPixmap, Plain},
    {"EditCycleClipboardRing", nullptr, Plain},
    {"EditRename", getFileRenamePixmap, Plain},
    {"EditSwapAnchors", nullptr, Plain},
    {"EditInsertFile", getEditInsertFilePixmap, Plain},
    {"EditExpandTemplate", getEditExpandTemplatePixmap, Plain},
    {"EditSelectAll", nullptr, Plain},
    {"EditSelectWord", nullptr, Plain},
    {"EditTabify", getEditTabifyPixmap, Plain},
    {"EditUntabify", getEditUntabifyPixmap, Plain},
    {"EditUppercase", getEditUppercasePixmap, Plain},
    {"EditLowercase", getEditLowercasePixmap, Plain},
    {"EditSwitchcase", getEditSwitchCasePixmap, Plain},
    {"EditSplitcase", nullptr, Plain},
    {"EditCamelcase", nullptr, Plain},
    {"EditIndent", getEditIndentPixmap, Plain},
    {"EditOutdent", getEditOutdentPixmap, Plain},
    {"EditDeleteTrailingWhitespace", nullptr, Plain},
    {"EditJoinLines", nullptr, Plain},
    {"EditJoinLinesWithoutSpace", nullptr, Plain},
    {"EditComment", getEditCommentPixmap, Plain},
    {"EditUncomment", getEditUncommentPixmap, Plain},
    {"EditSortAscending", getEditSortAscendingPixmap, Plain},
    {"EditSortDescending", getEditSortDescendingPixmap, Plain},
    {"EditToggleVisibleWhitespace", getEditViewWhitespacePixmap, Plain},
    {"EditDuplicateLine", nullptr, Plain},
    {"EditTransposeLines", getEditTransposeLinesPixmap, Plain},
    {"EditTransposeWords", getEditTransposeWordsPixmap, Plain},
    {"EditMatchDelimiter", nullptr, Plain},
    {"EditAlignLeft", getEditAlignLeftPixmap, Plain},
    {"EditAlignRight", getEditAlignRightPixmap, Plain},
    {"EditCenter", getEditCenterPixmap, Plain},
    {"EditProperties", getViewPropertiesPixmap, Plain},
    {"EditScrollToTop", getEditScrollToTopPixmap, Plain},
    {"EditScrollToMiddle", getEditScrollToMiddlePixmap, Plain},
    {"EditScrollToBottom", getEditScrollToBottomPixmap, Plain},
    // Find, go to and search options
    {"EditFind", getEditFindPixmap, Plain},
    {"EditFindIncremental", nullptr, Plain},
    {"EditFindMethod", nullptr, Plain},
    {"BuildFindConfiguration", nullptr, Plain},
    {"EditFindInclude", nullptr, Plain},
    {"EditReplace", getEditReplacePixmap, Plain},
    {"EditReplaceNext", getEditReplacePixmap, Plain},
    {"EditReplaceAll", getEditReplacePixmap, Plain},
    {"EditFindNext", getEditFindNextPixmap, Plain},
    {"EditFindPrev", getEditFindPrevPixmap, Plain},
    {"EditFindNextSelected", getEditFindNextSelectedPixmap, Plain},
    {"EditFindMarkAll", getEditFindAgainPixmap, Plain},
    {"EditFindWithGoogle", nullptr, Plain},
    {"GoToSymbol", nullptr, Plain},
    {"EditGoToLine", getEditGoToPixmap, Plain},
    {"EditGoToDefinition", getActionGoToDefinitionPixmap, Plain},
    {"EditGoToHeader", nullptr, Plain},
    {"EditFindToggleMatchCase", getEditFindCaseSensitivePixmap, SettingBound},
    {"EditFindToggleMatchWholeWord", getEditFindWholeWordPixmap, SettingBound},
    {"EditFindToggleMatchRegexp", getEditFindUseRegexpPixmap, SettingBound},
    {"EditFindNextFunction", getEditFindNextFunctionPixmap, Plain},
    {"EditFindPrevFunction", getEditFindPrevFunctionPixmap, Plain},
    // HTML formatting
    {"HTMLBold", getFormatBoldPixmap, Plain},
    {"HTMLItalic", getFormatItalicPixmap, Plain},
    {"HTMLUnderline", getFormatUnderlinePixmap, Plain},
    {"HTMLSuperscript", getFormatSuperscriptPixmap, Plain},
    {"HTMLSubscript", getFormatSubscriptPixmap, Plain},
    {"HTMLBulletList", getHTMLBulletListPixmap, Plain},
    {"HTMLNumberedList", getHTMLNumberedListPixmap, Plain},
    {"HTMLListItem", getHTMLListItemPixmap, Plain},
    {"HTMLHorizontalLine", getHTMLHorizontalLinePixmap, Plain},
    {"HTMLHeading1", nullptr, Plain},
    {"HTMLHeading2", nullptr, Plain},
    {"HTMLHeading3", nullptr, Plain},
    {"HTMLHeading4", nullptr, Plain},
    {"HTMLHeading5", nullptr, Plain},
    {"HTMLHeading6", nullptr, Plain},
    // Keyboard macro recording
    {"MacroStartRecording", getMacroStartRecordingPixmap, Plain},
    {"MacroPauseRecording", getMacroPauseRecordingPixmap, Toggle},
    {"MacroStopRecording", getMacroStopRecordingPixmap, Plain},
    {"MacroCancelRecording", getMacroCancelRecordingPixmap, Plain},
    {"MacroPlayRecording", getMacroPlayRecordingPixmap, Plain},
    // View
    {"ViewRefresh", getWebRefreshPixmap, Plain},
    {"ViewProperties", getViewPropertiesPixmap, Plain},
    {"ViewFullScreen", getViewFullScreenPixmap, Toggle},
    {"ShowWebBrowser", getViewWebBrowserPixmap, Plain},
    {"BuildShowLog", nullptr, Plain},
    // Project and new items
    {"ProjectAddNewFileToSelection", getFileNewFilePixmap, Plain},
    {"ProjectAddNewFile", getFileNewFilePixmap, Plain},
    {"FileNewFile", getFileNewFilePixmap, Plain},
    {"ProjectExplorerDelete", getActionDeletePixmap, Plain},
    {"ProjectAddLinkToSolution", getProjectShortcutIconPixmap, Plain},
    {"ProjectAddExistingFileToSelection", getProjectAddExistingItemPixmap, Plain},
    {"ProjectAddExistingItem", getProjectAddExistingItemPixmap, Plain},
    {"FileNewProject", getFileNewProjectPixmap, Plain},
    {"ProjectAddNewProject", getFileNewProjectPixmap, Plain},
    {"ProjectLoadAndInstall", getProjectDeployPixmap, Plain},
    {"ProjectNewFolder", getProjectNewFolderPixmap, Plain},
    // Docks and tool bars
    {"ViewToggleDockTitles", nullptr, Plain},
    {"ViewHideDockToolbars", nullptr, Plain},
    {"ViewShowDockToolbars", nullptr, Plain},
    {"HideAllToolbars", nullptr, Plain},
    {"ShowAllToolbars", nullptr, Plain},
    {"ViewSingleDocumentButton", nullptr, Plain},
    {"ViewMultipleDocumentButtons", nullptr, Plain},
    // Build (deferred)
    {"BuildBuildSolution", getProjectBuildSolutionPixmap, Build},
    {"BuildRebuildSolution", nullptr, Build},
    {"BuildCleanSolution", nullptr, Build},
    {"BuildBatchBuildSolution", nullptr, Build},
    {"BuildBatchRebuildSolution", nullptr, Build},
    {"BuildBatchCleanSolution", nullptr, Build},
    {"ExportBatchBuildSolution", nullptr, Build},
    {"BuildBuildProject", getProjectBuildPixmap, Build},
    {"BuildRebuildProject", nullptr, Build},
    {"BuildCleanProject", nullptr, Build},
    {"BuildBatchBuildProject", nullptr, Build},
    {"BuildBatchRebuildProject", nullptr, Build},
    {"BuildBatchCleanProject", nullptr, Build},
    {"ExportBatchBuildProject", nullptr, Build},
    {"BuildCompile", getProjectBuildSelectionPixmap, Build},
    {"BuildLink", getProjectBuildSelectionPixmap, Build},
    {"BuildBuildSelection", nullptr, Build},
    {"BuildRebuildSelection", nullptr, Build},
    {"BuildCleanSelection", nullptr, Build},
    {"ExportBuildSelection", nullptr, Build},
    {"BatchBuildBuildSelection", nullptr, Build},
    {"BatchBuildRebuildSelection", nullptr, Build},
    {"BatchBuildCleanSelection", nullptr, Build},
    {"BatchExportBuildSelection", nullptr, Build},
    {"BuildBuildSelectionOnly", nullptr, Build},
    {"BuildRebuildSelectionOnly", nullptr, Build},
    {"BuildCleanSelectionOnly", nullptr, Build},
    {"ExportBuildSelectionOnly", nullptr, Build},
    // Build control and build options
    {"BuildCancelBuild", getProjectBuildCancelPixmap, Plain},
    {"BuildAndDebug", getProjectBuildAndDebugPixmap, Plain},
    {"BuildAndRun", getProjectBuildAndRunPixmap, Plain},
    {"BuildShowCommandLinesOn", nullptr, SettingBound},
    {"BuildAutoBuildBeforeDebug", nullptr, SettingBound},
    {"BuildShowBuildInformation", nullptr, SettingBound},
    {"BuildShowRawErrorOutput", nullptr, SettingBound},
    {"EditLocateNext", getEditLocateNextPixmap, Plain},
    {"EditLocatePrev", getEditLocatePrevPixmap, Plain},
    // Project views and tools
    {"ViewProjectDependencies", getProjectDependenciesPixmap, Plain},
    {"ViewProjectMacros", nullptr, Plain},
    {"ViewProjectConfigurations", getProjectConfigurationsPixmap, Plain},
    {"ProjectSetActiveProject", nullptr, Plain},
    {"ViewBatchBuildConfigurations", getProjectConfigurationsPixmap, Plain},
    {"ToolDisassemble", getActionDisassemblePixmap, Plain},
    {"ToolCheckSyntax", getToolCheckSyntaxPixmap, Plain},
    {"ToolOptions", nullptr, Plain},
    {"ToolConfigure", nullptr, Plain},
    // File comparison
    {"NewFileComparison", getToolDiffPixmap, Plain},
    {"CompareRedo", getDiffToolRecomparePixmap, Plain},
    {"CompareNextDifference", getDiffToolNextDiffPixmap, Plain},
    {"ComparePreviousDifference", getDiffToolPrevDiffPixmap, Plain},
    {"CompareSideBySide", getDiffToolSideBySidePixmap, Plain},
    {"CompareAboveAndBelow", getDiffToolAboveAndBelowPixmap, Plain},
    {"CompareSwapFiles", getDiffToolSwapSidesPixmap, Plain},
    {"NewBinaryFileComparison", nullptr, Plain},
    // Help
    {"HelpF1Help", getHelpSearchResultPixmap, Plain},
    {"HelpAbout", nullptr, Plain},
    {"HelpFAQ", nullptr, Plain},
    {"HelpSuggestion", nullptr, Plain},
    {"HelpSupport", nullptr, Plain},
    {"HelpBrevaneHomePage", nullptr, Plain},
    {"HelpKeyboardMap", getEditTypingPixmap, Plain},
    {"HelpSyncContents", getWebSyncContentsPixmap, Plain},
    {"HelpPrevTopic", nullptr, Plain},
    {"HelpNextTopic", nullptr, Plain},
    {"HelpReload", nullptr, Plain},
    {"HelpContents", getHelpClosedBookIconPixmap, Plain},
    // Navigation and browser
    {"Waypoint.Forward", nullptr, Plain},
    {"Waypoint.Back", nullptr, Plain},
    {"Waypoint.SnapPoint", getWebBackPixmap, Plain},
    {"Browser.Forward", nullptr, Plain},
    {"Browser.Back", nullptr, Plain},
    {"BrowserWelcome", nullptr, Plain},
    {"BrowserOpenExternal", nullptr, Plain},
    {"BrowserIncreaseTextSize", getEditIncreaseTextSizePixmap, Plain},
    {"BrowserDecreaseTextSize", getEditDecreaseTextSizePixmap, Plain},
    {"BrowserLargestTextSize", nullptr, TextSize},
    {"BrowserLargerTextSize", nullptr, TextSize},
    {"BrowserMediumTextSize", nullptr, TextSize},
    {"BrowserSmallerTextSize", nullptr, TextSize},
    {"BrowserSmallestTextSize", nullptr, TextSize},
    // Status bar
    {"ToggleTargetDeviceStatus", nullptr, Toggle},
    {"ToggleBuildStatus", nullptr, Toggle},
    {"ToggleInsertOverwriteStatus", nullptr, Toggle},
    {"ToggleReadOnlyStatus", nullptr, Toggle},
    {"ToggleCaretPositionStatus", nullptr, Toggle},
    {"ToggleTimeStatus", nullptr, Toggle},
    {"ToggleStatusBarSizeGrip", nullptr, Toggle},
    {"ToggleStatusBar", nullptr, Toggle},
    {"CopyStatusBarMessage", nullptr, Plain},
    {"HideStatusBar", nullptr, Plain},
    {"ShowStatusBar", nullptr, Plain},
    // Bookmarks
    {"BookmarkDelete", getActionDeletePixmap, Plain},
    {"BookmarkGoTo", nullptr, Plain},
    {"BookmarkEdit", nullptr, Plain},
    {"BookmarkToggle", getEditBookmarkTogglePixmap, Plain},
    {"BookmarkNext", getEditBookmarkNextPixmap, Plain},
    {"BookmarkPrev", getEditBookmarkPrevPixmap, Plain},
    {"BookmarkFirst", nullptr, Plain},
    {"BookmarkLast", nullptr, Plain},
    {"BookmarkClearAll", getEditBookmarkClearAllPixmap, Plain},
    {"BookmarkNextInDocument", getEditBookmarkNextPixmap, Plain},
    {"BookmarkPrevInDocument", getEditBookmarkPrevPixmap, Plain},
    {"BookmarkFirstInDocument", nullptr, Plain},
    {"BookmarkLastInDocument", nullptr, Plain},
    {"BookmarkClearAllInDocument", getEditBookmarkClearAllPixmap, Plain},
    {"BookmarkClear", nullptr, Plain},
    {"BookmarkSet1", getEditBookmarkSet1Pixmap, Plain},
    {"BookmarkSet2", getEditBookmarkSet2Pixmap, Plain},
    {"BookmarkSet3", getEditBookmarkSet3Pixmap, Plain},
    {"BookmarkSet4", getEditBookmarkSet4Pixmap, Plain},
    {"BookmarkSet5", getEditBookmarkSet5Pixmap, Plain},
    {"BookmarkSet6", getEditBookmarkSet6Pixmap, Plain},
    {"BookmarkSet7", getEditBookmarkSet7Pixmap, Plain},
    {"BookmarkSet8", getEditBookmarkSet8Pixmap, Plain},
    {"BookmarkSet9", getEditBookmarkSet9Pixmap, Plain},
    {"BookmarkGoTo1", getEditBookmarkSet1Pixmap, Plain},
    {"BookmarkGoTo2", getEditBookmarkSet2Pixmap, Plain},
    {"BookmarkGoTo3", getEditBookmarkSet3Pixmap, Plain},
    {"BookmarkGoTo4", getEditBookmarkSet4Pixmap, Plain},
    {"BookmarkGoTo5", getEditBookmarkSet5Pixmap, Plain},
    {"BookmarkGoTo6", getEditBookmarkSet6Pixmap, Plain},
    {"BookmarkGoTo7", getEditBookmarkSet7Pixmap, Plain},
    {"BookmarkGoTo8", getEditBookmarkSet8Pixmap, Plain},
    {"BookmarkGoTo9", getEditBookmarkSet9Pixmap, Plain},
    // Text size, scripts and windows
    {"EditIncreaseTextSize", getEditIncreaseTextSizePixmap, Plain},
    {"EditDecreaseTextSize", getEditDecreaseTextSizePixmap, Plain},
    {"EditRestoreTextSize", nullptr, Plain},
    {"ScriptRun", getScriptRunPixmap, Plain},
    {"JavaScriptStopScript", getScriptCancelPixmap, Plain},
    {"EditorNext", getWindowNextPixmap, Plain},
    {"EditorPrev", getWindowPrevPixmap, Plain},
    {"WindowSwitchPrev", nullptr, Plain},
    {"WindowCloseFocused", getWindowClosePixmap, Plain},
    {"WindowCloseTab", getWindowClosePixmap, Plain},
    {"WindowCloseAll", getWindowCloseAllPixmap, Plain},
    {"WindowCloseAllUnedited", nullptr, Plain},
    {"WindowCloseOtherWindows", nullptr, Plain},
    {"WindowCloseWindowsLeft", nullptr, Plain},
    {"WindowCloseWindowsRight", nullptr, Plain},
    {"WindowSortAlphabetically", nullptr, Plain},
    {"WindowNext", nullptr, Plain},
    {"WindowPrev", nullptr, Plain},
    {"WindowResetLayout", nullptr, Plain},
    // Debugging
    {"DebugDownloadActive", getDebugStartPixmap, Plain},
    {"Debug.StartActive", getDebugStartPixmap, Plain},
    {"DebugStepIntoActive", getDebugStepIntoPixmap, Plain},
    {"DebugResetActive", getDebugResetPixmap, Plain},
    {"DebugAttachActive", getDebugAttachPixmap, Plain},
    {"DebugExecuteActive", getDebugExecutePixmap, Plain},
    {"DebugVerifyActive", getDebugVerifyPixmap, Plain},
    {"DebugStart", getDebugStartPixmap, Plain},
    {"DebugStepIntoSelected", getDebugStepIntoPixmap, Plain},
    {"DebugReset", getDebugResetPixmap, Plain},
    {"DebugAttach", getDebugAttachPixmap, Plain},
    {"DebugExecute", getDebugExecutePixmap, Plain},
    {"DebugVerify", getDebugVerifyPixmap, Plain},
    {"Debug.Go", nullptr, Plain},
    {"Debug.Continue", nullptr, Plain},
    {"Debug.RunToMain", getDebugStepOverPixmap, Plain},
    {"DebugRestart", getDebugRestartPixmap, Plain},
    {"Debug.SwitchDebugMode", nullptr, Plain},
    {"Debug.Break", nullptr, Plain},
    {"Debug.Stop", nullptr, Plain},
    {"TargetDisconnect", getTargetDisconnectPixmap, Plain},
    {"Debug.StepInto", getDebugStepIntoPixmap, Plain},
    {"Debug.StepOver", getDebugStepOverPixmap, Plain},
    {"Debug.StepOut", getDebugStepOutPixmap, Plain},
    {"Debug.AutoStep", getDebugAutoStepPixmap, Toggle},
    {"Debug.RunToCursor", getDebugRunToCursorPixmap, Plain},
    {"Debug.ShowNextStatement", getDebugShowNextStatementPixmap, Plain},
    {"Debug.FrameUp", getDebugFrameUpPixmap, Plain},
    {"Debug.FrameDown", getDebugFrameDownPixmap, Plain},
    {"DebugEditFileSearchPaths", nullptr, Plain},
    {"DebugLoadSymbols", nullptr, Plain},
    {"DebugUnLoadSymbols", nullptr, Plain},
    {"Debug.SetNextStatement", getDebugSetNextStatementPixmap, Plain},
    {"DebugWatchClearAll", getDebugDeleteAllWatchesPixmap, Plain},
    {"DebugAddToWatch", getDebugAddToWatchPixmap, Plain},
    {"DebugRemoveFromWatch", getDebugRemoveFromWatchPixmap, Plain},
    {"DebugQuickWatch", getDebugQuickWatchPixmap, Plain},
    {"DebugLocate", nullptr, Plain},
    {"DebugLocateMemory", getDebugLocateMemoryPixmap, Plain},
    {"DebugSetToZero", getActionZeroPixmap, Plain},
    {"DebugSetToOne", getActionOnePixmap, Plain},
    {"DebugIncrement", getActionIncrementPixmap, Plain},
    {"DebugDecrement", getActionDecrementPixmap, Plain},
    {"DebugNegate", getActionNegatePixmap, Plain},
    {"DebugInvert", getActionInvertPixmap, Plain},
    // Breakpoints
    {"BreakpointDelete", getDebugBreakpointDeletePixmap, Plain},
    {"BreakpointDeleteAll", getDebugBreakpointDeleteAllPixmap, Plain},
    {"BreakpointDisableAll", getDebugBreakpointDisableAllPixmap, Plain},
    {"BreakpointEnableAll", getDebugBreakpointEnableAllPixmap, Plain},
    {"BreakpointToggle", getDebugToggleBreakpointPixmap, Plain},
    {"BreakpointToggleEnable", getDebugBreakpointToggleEnablePixmap, Plain},
    {"BreakpointGoToNext", getDebugBreakpointNextPixmap, Plain},
    {"BreakpointGoToPrev", getDebugBreakpointPrevPixmap, Plain},
    {"BreakpointNewSourceCodeBreakpoint", nullptr, Plain},
    {"BreakpointNewFunctionBreakpoint", nullptr, Plain},
    {"BreakpointNewDataBreakpoint", nullptr, Plain},
    {"BreakpointNewGroup", getDebugBreakpointNewGroupPixmap, Plain},
    {"BreakpointDeleteGroup", getActionDeletePixmap, Plain},
    {"BreakpointDisableGroup", getDebugBreakpointDisableAllPixmap, Plain},
    {"BreakpointEnableGroup", getDebugBreakpointEnableAllPixmap, Plain},
    {"SetExpressionBreakpoint", nullptr, Plain},
    // Source control
    {"SourceControlConnect", getSourceControlConnectPixmap, Plain},
    {"SourceControlDisconnect", nullptr, Plain},
    {"SourceControlRefreshStatus", getSourceControlRefreshStatusPixmap, Plain},
    {"SourceControlShowStatus", nullptr, Plain},
    {"SourceControlAddToSourceControl", getSourceControlAddToSourceControlPixmap, Plain},
    {"SourceControlRemoveFromSourceControl", getSourceControlRemoveFromSourceControlPixmap, Plain},
    {"SourceControlGetLatest", getSourceControlGetLatestVersionPixmap, Plain},
    {"SourceControlCheckOut", getSourceControlCheckOutPixmap, Plain},
    {"SourceControlCheckIn", getSourceControlCheckInPixmap, Plain},
    {"SourceControlUndoCheckOut", getSourceControlUndoCheckOutPixmap, Plain},
    {"SourceControlAddToSourceControlRecursive", getSourceControlAddToSourceControlPixmap, Plain},
    {"SourceControlGetLatestRecursive", getSourceControlGetLatestVersionPixmap, Plain},
    {"SourceControlCheckOutRecursive", getSourceControlCheckOutPixmap, Plain},
    {"SourceControlCheckInRecursive", getSourceControlCheckInPixmap, Plain},
    {"SourceControlUndoCheckOutRecursive", getSourceControlUndoCheckOutPixmap, Plain},
    {"SourceControlShowHistory", nullptr, Plain},
    {"SourceControlShowDiffs", getSourceControlShowDifferencesPixmap, Plain},
    {"SourceControlMerge", nullptr, Plain},
    {"SourceControlShowExplorer", nullptr, Plain},
    {"SourceControlOpenSolution", nullptr, Plain},
    // Packages
    {"InstallPackages", getPackageAddPixmap, Plain},
    {"UpdatePackages", nullptr, Plain},
    {"RemovePackages", getPackageDeletePixmap, Plain},
    {"ReinstallPackages", nullptr, Plain},
    {"ManagePackages", nullptr, Plain},
    {"ManualInstallPackages", nullptr, Plain},
    {"ViewPackages", getPackagePixmap, Plain},
    {"DownloadPackages", getGenericWebDocumentPixmap, Plain},
    // Other
    {"FileSelectInExplorer", getFileOpenInExplorerPixmap, Plain},
    {"FileCopyFullPath", nullptr, Plain},
    {"FocusAddressBar", nullptr, Plain},
    {"HideOmbrel", nullptr, Plain},
};

// A row added or taken out must be matched by commandCount in the class, or the build stops here.
// Only the number is checked: a repeated name would pass and replace the earlier command in the
// name lookup.
static_assert(std::size(commandRows) == Actions::commandCount);

// The setting each setting-bound command switches.
struct SettingRow
{
    const char *command;
    // Names the table's own value when there is no environment setting to bind; otherwise the
    // member pointer below decides alone.
    const char *key;
    // The member is itself a pointer and may be null; it is read once, when the command is made.
    EnvironmentPropertyValue *EnvironmentSettings::*value;
};

// Each SettingBound row of commandRows needs an entry here, since the constructor hands
// PropertyAction a null value when it finds none. The constructor also counts the commands listed
// here as handled, so an entry for a command of another kind would keep that one enabled without a
// handler.
const SettingRow settingRows[] = {
    {"EditFindToggleMatchCase", "Text Editor/Find/Match Case", &EnvironmentSettings::textEditorFindMatchCase},
    {"EditFindToggleMatchWholeWord", "Text Editor/Find/Match Whole Word",
     &EnvironmentSettings::textEditorFindMatchWholeWord},
    {"EditFindToggleMatchRegexp", "Text Editor/Find/Use RegExp", &EnvironmentSettings::textEditorFindUseRegExp},
    {"BuildShowCommandLinesOn", "Environment/Build/Show Command Lines", &EnvironmentSettings::buildShowCommandLines},
    {"BuildAutoBuildBeforeDebug", "Environment/Build/Build Before Debug", &EnvironmentSettings::buildBuildBeforeDebug},
    {"BuildShowBuildInformation", "Environment/Build/Show Build Information",
     &EnvironmentSettings::buildShowBuildInformation},
    {"BuildShowRawErrorOutput", "Environment/Build/Show Unparsed Error Output",
     &EnvironmentSettings::buildShowUnparsedErrorOutput},
};

// The commands whose argument is a path with $(Name) macros, kept unexpanded: their handlers
// expand it each time they run.
const struct
{
    const char *command;
    const char *argument;
} argumentRows[] = {
    {"OpenPackagesDirectory", "$(PackagesDir)"},
    {"OpenSamplesDirectory", "$(SamplesDir)"},
    {"OpenOmbrelDirectory", "$(OmbrelDir)"},
    {"OpenTargetsDirectory", "$(TargetsDir)"},
    {"OpenToolsConfigurationFile", "$(OmbrelUserDir)/tools.xml"},
};

// The composite icons. Small pictures are 16 pixels, large ones 24 or 32: the icon picks by size.
struct CompositeRow
{
    // Up to three commands that share one icon. Unused places are null through aggregate
    // initialisation, as in the debug rows with their single name, and the constructor skips them.
    const char *commands[3];
    QPixmap *(*smallNormal)();
    QPixmap *(*smallDisabled)();
    QPixmap *(*largeNormal)();
    QPixmap *(*largeDisabled)();
    QPixmap *(*largeActive)();
};

// The help and navigation rows bring a small disabled picture, the debug rows only a large one, so
// for them QIcon has to work out the small disabled picture from those it has.
const CompositeRow compositeRows[] = {
    {{"HelpNextTopic", "Waypoint.Forward", "Browser.Forward"}, getBlueCircleForwardPixmap,
     getBlueCircleForwardDisabledPixmap, nullptr, nullptr, nullptr},
    {{"HelpPrevTopic", "Waypoint.Back", "Browser.Back"}, getBlueCircleBackPixmap, getBlueCircleBackDisabledPixmap,
     nullptr, nullptr, nullptr},
    {{"Debug.Go"}, getDebugGoPixmap, nullptr, getDebugStartBigPixmap, getDebugStartBigDisabledPixmap,
     getDebugStartBigHotPixmap},
    {{"Debug.Continue"}, getDebugContinuePixmap, nullptr, getDebugContinueBigPixmap,
     getDebugContinueBigDisabledPixmap, getDebugContinueBigHotPixmap},
    {{"Debug.Break"}, getDebugPausePixmap, nullptr, getDebugPauseBigPixmap, getDebugPauseBigDisabledPixmap,
     getDebugPauseBigHotPixmap},
    {{"Debug.Stop"}, getDebugStopPixmap, nullptr, getDebugStopBigPixmap, getDebugStopBigDisabledPixmap,
     getDebugStopBigHotPixmap},
};

// Merges the pictures of a row into one icon. Pictures of the same mode but different sizes stand
// side by side in it, so QIcon can choose by the size asked for. Empty places in the row add
// nothing.
QIcon compositeIcon(const CompositeRow &row)
{
    QIcon icon;
    const auto put = [&icon](QPixmap *(*getter)(), QIcon::Mode mode) {
        if (getter)
            icon.addPixmap(*getter(), mode, QIcon::Off);
    };
    put(row.smallNormal, QIcon::Normal);
    put(row.smallDisabled, QIcon::Disabled);
    put(row.largeNormal, QIcon::Normal);
    put(row.largeDisabled, QIcon::Disabled);
    put(row.largeActive, QIcon::Active);
    return icon;
}

// A Boolean value of the table's own, for setting-bound commands made without settings.
class OwnValue : public PropertyValue
{
public:
    // Bases are initialised before members, so the PropertyClass is made in the base's initialiser
    // and m_class then picks the pointer up through propertyClass() in order to own it. The text
    // starts empty.
    explicit OwnValue(const QString &key)
        : PropertyValue(new PropertyClass(key, PropertyClass::Boolean, QString(), QString(), QString(), QString())),
          m_class(propertyClass())
    {
    }
    // Keeps the text in memory only, so a choice made through such a command is gone with the
    // table.
    void setPropertyValue(const QString &text) override { m_text = text; }
    QString propertyValue() const override { return m_text; }

private:
    std::unique_ptr<PropertyClass> m_class;
    QString m_text;
};

// A function-local static is built on first use, so actions can be added even while other static
// objects are being constructed. A QPointer turns null by itself when its action is destroyed; the
// entry remains until remove() is called or another action takes the name.
QHash<QString, QPointer<QAction>> &registry()
{
    static QHash<QString, QPointer<QAction>> t;
    return t;
}

} // namespace

// Makes the whole set of commands in a single pass. The commands and groups are given `parent`,
// not the table, as their parent, so they do not go away with the table. `environment` has to be
// set before this runs if the setting-bound commands are to switch its settings, since nothing
// here binds them again later.
Actions::Actions(QObject *parent)
    : QObject(parent)
{
    // The shared icon sets of the composite commands, by command name.
    QHash<QString, QIcon> composite;
    // Has to run before the command loop, which looks its icons up in this hash. The six rows give
    // ten names: two rows of three and four of one.
    for (const CompositeRow &row : compositeRows) {
        const QIcon icon = compositeIcon(row);
        for (const char *name : row.commands)
            if (name)
                composite.insert(QString::fromLatin1(name), icon);
    }

    // Counts the Build rows as they come: BuildBuildSolution gets 0, BuildBuildProject 7,
    // BuildCompile 14 and the last one, ExportBuildSelectionOnly, 27. Moving a Build row therefore
    // renumbers others.
    int buildPosition = 0;
    int digit = 0;
    for (const Row &row : commandRows) {
        const QString name = QString::fromLatin1(row.name);
        QIcon icon;
        // The row's own picture goes first. Otherwise the composite hash is asked, and for a name
        // it lacks value() gives a null icon, which selects the constructor without an icon below.
        if (row.image)
            icon = QIcon(*row.image());
        else
            icon = composite.value(name);

        OmbrelAction *command = nullptr;
        switch (row.kind) {
        case Plain:
        case Toggle:
            command = icon.isNull() ? new OmbrelAction(parent, row.name, row.kind == Toggle)
                                    : new OmbrelAction(icon, parent, row.name, row.kind == Toggle);
            break;
        case Build: {
            auto *build = icon.isNull() ? new DeferredOmbrelAction(parent, row.name, false)
                                        : new DeferredOmbrelAction(icon, parent, row.name, false);
            // The number is kept twice, as the id of the command and as its place in m_build,
            // where buildPosition() finds it again. The array must have a place for each of the 28
            // Build rows.
            build->setId(buildPosition);
            m_build[buildPosition++] = build;
            command = build;
            break;
        }
        case SettingBound: {
            PropertyValue *value = nullptr;
            for (const SettingRow &s : settingRows) {
                // The two names are separate pointers, so == would compare addresses instead of
                // text.
                if (qstrcmp(s.command, row.name) != 0)
                    continue;
                if (environment)
                    value = environment->*s.value;
                // Still null in two cases: there is no environment at all, or its member is not
                // filled. The table then makes a value of its own, so that the command has
                // something to switch.
                if (!value) {
                    // The object sits on the heap, so the plain pointer given to the command stays
                    // valid when m_ownValues grows. It lives as long as the table does.
                    m_ownValues.push_back(std::make_unique<OwnValue>(QString::fromLatin1(s.key)));
                    value = m_ownValues.back().get();
                }
            }
            command = icon.isNull() ? new PropertyAction(value, parent, row.name)
                                    : new PropertyAction(value, icon, parent, row.name);
            break;
        }
        case OutlineView:
            // Made at the first OutlineView row and shared with the second, so that checking one
            // view unchecks the other. The group is passed as the parent of the action: a QAction
            // joins the group it gets as its parent, which is why no addAction() follows.
            if (!m_outlineGroup) {
                m_outlineGroup = new QActionGroup(parent);
                m_outlineGroup->setExclusive(true);
            }
            command = icon.isNull() ? new OmbrelAction(m_outlineGroup, row.name, false)
                                    : new OmbrelAction(icon, m_outlineGroup, row.name, false);
            // The action was made with the toggle flag false, so it becomes a toggle command here;
            // connectCommand() later asks isToggleAction() to choose the signal.
            command->setToggleAction(true);
            break;
        case TextSize:
            // Works like the outline group, for the five fixed text sizes. The commands that
            // increase and decrease the size are plain rows and stay outside it.
            if (!m_textSizeGroup) {
                m_textSizeGroup = new QActionGroup(parent);
                m_textSizeGroup->setExclusive(true);
            }
            command = icon.isNull() ? new OmbrelAction(m_textSizeGroup, row.name, true)
                                    : new OmbrelAction(icon, m_textSizeGroup, row.name, true);
            break;
        }
        // The rows EditSetArgument0 to EditSetArgument9 stand in ascending order, so counting them
        // gives the digit at the end of the name: EditSetArgument3 is the fourth and gets 3. The
        // digit is not read from the name, so reordering the rows would break the match, and one
        // more name with this prefix would take place 10.
        if (name.startsWith(u"EditSetArgument")) {
            command->setId(digit);
            m_setArgument[digit++] = command;
        }
        add(command);

        for (const auto &a : argumentRows)
            if (qstrcmp(a.command, row.name) == 0)
                command->setArgument(QString::fromLatin1(a.argument));
        // Done at this row because both commands it needs exist by then; DebugRestart itself is
        // not changed. The first lookup is used without a check, so renaming Debug.Go or moving it
        // below DebugRestart would end in a call through a null pointer.
        if (name == u"DebugRestart")
            m_byName.value(QStringLiteral("Debug.Go"))->setShiftAction(m_byName.value(QStringLiteral("DebugResetActive")));
        // Chosen by name, so a rename has to be repeated here. Debug.AutoStep does not get the
        // flag.
        if (name == u"Debug.StepInto" || name == u"Debug.StepOver" || name == u"Debug.StepOut")
            command->setAutoFocus(true);
    }
    // A setting-bound command works on its value without a connected handler, so it counts as
    // handled from the start; otherwise disableUnhandled() would disable it.
    for (const SettingRow &s : settingRows)
        m_handled.insert(QString::fromLatin1(s.command));
}

// Clears the global pointer only while it still points at this table, so that an old table
// destroyed after a new one was assigned does not wipe the new one. The registry keeps its
// entries, which turn null as the actions themselves are destroyed.
Actions::~Actions()
{
    if (actions == this)
        actions = nullptr;
}

// Files a new command in three places: the list in creation order, the name lookup of this table
// and the process-wide registry. The key is objectName(), while the constructor looks up by row
// name, so the action must carry its command name as its object name. The command must not be
// null.
void Actions::add(OmbrelAction *command)
{
    m_commands.append(command);
    m_byName.insert(command->objectName(), command);
    // Two arguments select the static overload, which writes to the registry; this is no
    // recursion.
    add(command->objectName(), command);
}

// Runs a command by name. Unknown and disabled commands are passed over silently, so the caller
// learns nothing of the outcome.
void Actions::activate(const QString &name)
{
    OmbrelAction *command = m_byName.value(name);
    if (!command || !command->isEnabled())
        return;
    // A bare emit does not look at the state of the action, hence the test for isEnabled() above.
    emit command->activated();
}

// Null when there is no such command. Unlike find(), it sees only the commands made by this table,
// not actions registered through the static add().
OmbrelAction *Actions::command(const QString &name) const
{
    return m_byName.value(name);
}

// Finds the place in m_build by comparing pointers: BuildCompile gives 14, an action that is no
// build command gives -1. The class of the action plays no part, so a plain QAction pointer, such
// as the sender of a signal, will do.
int Actions::buildPosition(const QAction *action) const
{
    for (int i = 0; i < buildCommandCount; ++i)
        if (m_build[i] == action)
            return i;
    return -1;
}

// Attaches a handler to the signal that suits the command and marks the command as handled. An
// unknown name is remembered for unknownCommandLinks() and answered with false. Each successful
// call adds a connection, so a second handler runs beside the first instead of replacing it.
bool Actions::connectCommand(const QString &name, const QObject *context, std::function<void()> handler)
{
    OmbrelAction *command = m_byName.value(name);
    if (!command) {
        m_unknownLinks.insert(name);
        return false;
    }
    // Build commands are tested first because they report through a signal of their own. A toggle
    // command is followed through toggled, which fires on each change of the checked state, so a
    // handler on a command in an exclusive group also runs when another one of the group takes
    // over; the lambda drops the new state. Just one branch runs, so the handler is moved once.
    if (auto *build = qobject_cast<DeferredOmbrelAction *>(command))
        connect(build, &DeferredOmbrelAction::deferredActivated, context, std::move(handler));
    else if (command->isToggleAction())
        connect(command, &QAction::toggled, context, [handler = std::move(handler)](bool) { handler(); });
    else
        connect(command, &OmbrelAction::activated, context, std::move(handler));
    // The mark is not tied to `context`: when that object is destroyed Qt drops the connection,
    // but the command still counts as handled.
    m_handled.insert(name);
    return true;
}

// For handlers that need the new state: true when the command was just checked, false when it was
// unchecked. It listens to toggled whatever the kind of the command, so it is meant for commands
// that can be checked.
bool Actions::connectToggle(const QString &name, const QObject *context, std::function<void(bool)> onToggle)
{
    OmbrelAction *command = m_byName.value(name);
    if (!command) {
        m_unknownLinks.insert(name);
        return false;
    }
    connect(command, &QAction::toggled, context, std::move(onToggle));
    m_handled.insert(name);
    return true;
}

// Claims a command without connecting anything, for one that is served in some other way. It takes
// effect only if it comes before disableUnhandled(). An unknown name ends up in the same report as
// a failed connection.
void Actions::setHandled(const QString &name)
{
    if (m_byName.contains(name))
        m_handled.insert(name);
    else
        m_unknownLinks.insert(name);
}

// Lists the names that connectCommand(), connectToggle() or setHandled() got without finding a
// command. A name linked twice appears once, and sorting makes the list independent of the order
// the set keeps.
QStringList Actions::unknownCommandLinks() const
{
    QStringList names(m_unknownLinks.begin(), m_unknownLinks.end());
    names.sort();
    return names;
}

// Has to run after the handlers are attached: a command connected later is marked as handled, but
// nothing here enables it again. Handled commands are left as they are, so one that was disabled
// for another reason stays disabled.
void Actions::disableUnhandled()
{
    for (OmbrelAction *command : std::as_const(m_commands))
        if (!m_handled.contains(command->objectName()))
            command->setEnabled(false);
}

// Without a root directory the result is a null string and not "/html", which would name a
// directory at the top of the file system; isTrustedPage() turns an empty directory down.
QString Actions::helpDirectory()
{
    const QString root = QTx::rootDirectory();
    return root.isEmpty() ? QString() : root + QStringLiteral("/html");
}

// Tells whether a page is an existing file below the help directory. An empty directory and a URL
// that is not a local file are turned down before the file system is asked.
bool Actions::isTrustedPage(const QUrl &page, const QString &helpDirectory)
{
    if (helpDirectory.isEmpty() || !page.isLocalFile())
        return false;
    // Both sides with symbolic links resolved, so that neither a link inside the help directory
    // nor "..", nor a directory whose name merely begins the same way, lets another page in.
    const QString dir = QFileInfo(helpDirectory).canonicalFilePath();
    // toLocalFile() leaves out query and fragment, so a link on page.htm#top is judged by
    // page.htm.
    const QString file = QFileInfo(page.toLocalFile()).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist. Without this test an empty dir
    // would leave just "/" as the prefix, with which each absolute Unix path begins.
    if (dir.isEmpty() || file.isEmpty())
        return false;
    // The added slash ends the directory name: for /opt/ide/html, /opt/ide/html/a.htm passes,
    // while /opt/ide/html2/a.htm and the directory itself do not. Qt writes canonical paths with
    // forward slashes on Windows too.
    return file.startsWith(dir + QLatin1Char('/'));
}

// Gets the command name out of an action link. A null string means a link of another kind, which
// activateLink() tests with isNull(). The scheme matches in upper or lower case, but the name
// keeps its letters as written and the later lookup is case-sensitive.
QString Actions::linkCommandName(const QString &link)
{
    if (!link.startsWith(u"action:", Qt::CaseInsensitive))
        return QString();
    // After the C++ escapes the expression is a class of backslash and slash; remove() takes out
    // each one, wherever it stands in the name. It is static so that it is compiled once.
    static const QRegularExpression slashes(QStringLiteral("[\\\\/]"));
    return link.mid(9).remove(slashes);
}

// Runs the command behind a link, provided the page that holds the link lies in the help
// directory. True means that the link was an action link on such a page, not that a command ran,
// because activate() does not report unknown or disabled names.
bool Actions::activateLink(const QString &link, const QUrl &page)
{
    const QString name = linkCommandName(link);
    if (name.isNull() || !isTrustedPage(page, helpDirectory()))
        return false;
    activate(name);
    return true;
}

// Puts an action into the process-wide registry, also one made outside this table, and replaces an
// earlier one of that name. m_byName is not touched, so command() and activate() do not see
// actions added this way.
void Actions::add(const QString &name, QAction *action)
{
    registry().insert(name, action);
}

// Takes out the registry entry only: the action lives on, and a command of the table is still
// reached through command(). A name that is not there is ignored.
void Actions::remove(const QString &name)
{
    registry().remove(name);
}

// A missing name gives a default QPointer and a destroyed action a cleared one, so both come back
// as null.
QAction *Actions::find(const QString &name)
{
    return registry().value(name);
}

// Does nothing when find() gives null. It sets the same flag as disableUnhandled(), so passing
// true enables a command again that was disabled there.
void Actions::setEnabled(const QString &name, bool enabled)
{
    if (QAction *action = find(name))
        action->setEnabled(enabled);
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("actions", "main window", "no command table", [] { return actions != nullptr; });
