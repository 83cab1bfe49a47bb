// The IDE's environment settings: typed properties whose texts live in the user's two
// settings stores, created at start-up, saved every 60 seconds and on request.
#pragma once

#include "properties/PropertyValue.h"

#include "foundation/Settings.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QTimer;
struct FindParameters;

// A setting's QObject answers a cast by the name "PropertyValue" with its value part
// (qobject_cast<PropertyValue *> too).
Q_DECLARE_INTERFACE(PropertyValue, "PropertyValue")

// One setting: a property value that reads its text from its store on first use, keeps it
// cached, and writes every change straight into the in-memory store (the disk is written by
// the periodic and explicit saves). It reaches its store through the global `environment`.
class EnvironmentPropertyValue : public QObject, public PropertyValue
{
    Q_OBJECT
    Q_INTERFACES(PropertyValue)

public:
    // Append only: stored with nothing, but other subsystems pass the numbers.
    enum Scope {
        RootScope = 0,    // the store shared by all of the maker's products
        ProductScope = 1, // this IDE's own store
    };

    // Registers the value under its class's page unless that page is empty or "(Internal)".
    // Reads nothing yet.
    EnvironmentPropertyValue(PropertyClass *propertyClass, Scope scope);
    // Leaves the store alone; the value is taken out of the page and key registries so that
    // no registry keeps a pointer to it.
    ~EnvironmentPropertyValue() override;

    Scope scope() const { return m_scope; }
    bool loaded() const { return m_loaded; }

    // Forgets the stored text: the entry is removed and the next read gives the class
    // default. Emits nothing.
    void removePropertyValue();

    // Forgets the cached text so that the next read takes the store again.
    void unload() { m_loaded = false; }

public Q_SLOTS:
    // Stores the text unless it is the current one; a change is written to the store and
    // announced by `changed` and the settings object's `settingChanged`.
    void setPropertyValue(const QString &text) override;
    QString propertyValue() const override;

Q_SIGNALS:
    void changed(EnvironmentPropertyValue *setting);

private:
    mutable bool m_loaded = false;
    mutable QString m_cachedValue;
    Scope m_scope;
};

class EnvironmentSettings : public QObject
{
    Q_OBJECT

public:
    // Opens both stores (rootUserDataDir() and ombrelUserDataDir(), each + "/settings.xml")
    // and starts the repeating 60 s save timer "environment-settings-save-timer". Creates no
    // setting: call createEntries.
    EnvironmentSettings();
    // Deletes the settings, then the stores; a store writes its file when it goes, unless
    // saving has been switched off.
    ~EnvironmentSettings() override;

    // Makes the settings of the catalogue, numbers 1 to 191 in order. Product settings
    // objects override it, call this one first and then add their own.
    virtual void createEntries();

    // The store of a scope; none for a number other than 0 or 1.
    Settings *getSettings(int scope) const;

    // The setting's entry in its store, else its class default.
    QString readSetting(const EnvironmentPropertyValue *setting) const;
    // Writes the entry, or removes it when the text is the class default; emits
    // settingChanged in both cases.
    void writeSetting(EnvironmentPropertyValue *setting, const QString &text);
    // Removes the setting's entry from its store; emits nothing.
    void removeSetting(const EnvironmentPropertyValue *setting) const;

    // The hook of the command-line option -set-setting: writes the text, even the default,
    // under the key. A key that names a setting (internal ones included) goes to that
    // setting's store, and the setting reads it afresh; any other key goes to the product
    // store. Emits settingChanged.
    void writeOmbrelSetting(const QString &key, const QString &text);
    // The hook of -save-settings-off: with saving off neither the timer nor saveSettings
    // writes anything, and the stores are not written when the settings object goes.
    void setSaveSettings(bool on) { m_saveEnabled = on; }
    bool saveSettingsEnabled() const { return m_saveEnabled; }

    // The user's e-mail address, kept in the root store under "/Email Address"; null when
    // absent. Neither emits a signal.
    QString emailAddress() const;
    void setEmailAddress(const QString &address);

    // The package server's address, ending in "/": DRAVOWORKS_PACKAGE_SITE when set, else
    // the maker's server. "Environment/Package/Source URL" defaults to it + "arm/packages".
    static QString packageSiteAddress();

    // Puts the text at the front of a string-list setting, removing its earlier occurrence and
    // keeping at most 10 items. An empty text is ignored unless forced.
    static void addToHistoryStringList(PropertyValue *setting, const QString &text, bool force);

    // The editor's and find in files' options: the first history items as find and replace
    // texts (empty, not null, when there are none) and the bits 4 match case, 2 whole word,
    // 1 regular expression, and for find in files 0x80 search dependencies.
    void getFindSettings(FindParameters &parameters) const;
    void getFindInFilesSettings(FindParameters &parameters) const;

    // The value registered under the key, or none. Settings on no page or on "(Internal)"
    // are never registered.
    static PropertyValue *findProperty(const QString &key);
    // Lists the value on the page (once per class) and records it under its class's key,
    // replacing an earlier value of that key.
    static void registerProperty(const QString &page, PropertyValue *value);

    // Every setting made so far, in creation order.
    QList<EnvironmentPropertyValue *> settingsInOrder() const;

    // The settings, in catalogue order. Other subsystems read them through `environment`.
    EnvironmentPropertyValue *mainWindowState = nullptr; // 1 "Environment/Main Window/State"
    EnvironmentPropertyValue *mainWindowGeometry = nullptr; // 2 "Environment/Main Window/Geometry"
    EnvironmentPropertyValue *mainWindowToolbarState = nullptr; // 3 "Environment/Main Window/Toolbar State"
    EnvironmentPropertyValue *bookmarks = nullptr; // 4 "Environment/Bookmarks"
    EnvironmentPropertyValue *bookmarkDefaultFill = nullptr; // 5 "Environment/Bookmark Default Fill"
    EnvironmentPropertyValue *hudList = nullptr; // 6 "Environment/HUD List"
    EnvironmentPropertyValue *textEditorColorScheme = nullptr; // 7 "Text Editor/Color Scheme"
    EnvironmentPropertyValue *errorDisplayTimeout = nullptr; // 8 "Environment/Error Display Timeout"
    EnvironmentPropertyValue *textEditorBackupFileDepth = nullptr; // 9 "Text Editor/Backup File Depth"
    EnvironmentPropertyValue *outputWindowView = nullptr; // 10 "Environment/Output Window View"
    EnvironmentPropertyValue *splashScreen = nullptr; // 11 "Environment/Splash Screen"
    // Read by the foundation through the plain value interface.
    PropertyValue *globalMacros = nullptr; // 12 "Environment/Macros/Global Macros"
    EnvironmentPropertyValue *maxWindowMenuItems = nullptr; // 13 "Environment/Max Window Menu Items"
    EnvironmentPropertyValue *callStackShowParameterNames = nullptr; // 14 "Environment/Call Stack/Show Parameter Names"
    EnvironmentPropertyValue *callStackShowParameterValues = nullptr; // 15 "Environment/Call Stack/Show Parameter Values"
    EnvironmentPropertyValue *callStackShowParameterTypes = nullptr; // 16 "Environment/Call Stack/Show Parameter Types"
    EnvironmentPropertyValue *callStackShowCallLocation = nullptr; // 17 "Environment/Call Stack/Show Call Location"
    EnvironmentPropertyValue *callStackShowCallAddress = nullptr; // 18 "Environment/Call Stack/Show Call Address"
    EnvironmentPropertyValue *startupAction = nullptr; // 19 "Environment/Startup Action"
    EnvironmentPropertyValue *permitMultipleOmbrelInstances = nullptr; // 20 "Environment/Permit Multiple Ombrel Instances"
    EnvironmentPropertyValue *launcherEnabled = nullptr; // 21 "Environment/Launcher Enabled"
    EnvironmentPropertyValue *launcherUseLatestInstallationsOnly = nullptr; // 22 "Environment/Launcher Use Latest Installations Only"
    EnvironmentPropertyValue *textEditorHScrollBar = nullptr; // 23 "Text Editor/HScroll Bar"
    EnvironmentPropertyValue *textEditorVScrollBar = nullptr; // 24 "Text Editor/VScroll Bar"
    EnvironmentPropertyValue *textEditorMiniToolbar = nullptr; // 25 "Text Editor/Mini Toolbar"
    EnvironmentPropertyValue *textEditorCopyOnMouseSelect = nullptr; // 26 "Text Editor/Copy On Mouse Select"
    EnvironmentPropertyValue *textEditorPasteOnMouseMiddleButton = nullptr; // 27 "Text Editor/Paste On Mouse Middle Button"
    EnvironmentPropertyValue *textEditorIconGutter = nullptr; // 28 "Text Editor/Icon Gutter"
    EnvironmentPropertyValue *textEditorDragDropEditing = nullptr; // 29 "Text Editor/Drag Drop Editing"
    EnvironmentPropertyValue *textEditorCodeCompletion = nullptr; // 30 "Text Editor/Code Completion"
    EnvironmentPropertyValue *textEditorFIXMETags = nullptr; // 31 "Text Editor/FIXME Tags"
    EnvironmentPropertyValue *textEditorDeleteTrailingSpaceOnSave = nullptr; // 32 "Text Editor/Delete Trailing Space On Save"
    EnvironmentPropertyValue *textEditorCleanupTabsOnSave = nullptr; // 33 "Text Editor/Cleanup Tabs On Save"
    EnvironmentPropertyValue *textEditorColumnModeTab = nullptr; // 34 "Text Editor/Column Mode Tab"
    EnvironmentPropertyValue *textEditorSpellChecking = nullptr; // 35 "Text Editor/Spell Checking"
    EnvironmentPropertyValue *textEditorEnablePopupDiagnostics = nullptr; // 36 "Text Editor/Enable Popup Diagnostics"
    EnvironmentPropertyValue *textEditorBoldPopupDiagnostics = nullptr; // 37 "Text Editor/Bold Popup Diagnostics"
    EnvironmentPropertyValue *textEditorDiagnosticCycleMode = nullptr; // 38 "Text Editor/Diagnostic Cycle Mode"
    EnvironmentPropertyValue *statusBar = nullptr; // 39 "Environment/Status Bar"
    EnvironmentPropertyValue *ribbonShow = nullptr; // 40 "Environment/General/Ribbon/Show"
    EnvironmentPropertyValue *statusBarShowTarget = nullptr; // 41 "Environment/General/Status Bar/Show Target"
    EnvironmentPropertyValue *statusBarShowBuildStatus = nullptr; // 42 "Environment/General/Status Bar/Show Build Status"
    EnvironmentPropertyValue *statusBarShowInsertMode = nullptr; // 43 "Environment/General/Status Bar/Show Insert Mode"
    EnvironmentPropertyValue *statusBarShowCaretPos = nullptr; // 44 "Environment/General/Status Bar/Show Caret Pos"
    EnvironmentPropertyValue *statusBarShowReadOnly = nullptr; // 45 "Environment/General/Status Bar/Show Read Only"
    EnvironmentPropertyValue *statusBarShowTime = nullptr; // 46 "Environment/General/Status Bar/Show Time"
    EnvironmentPropertyValue *statusBarShowSizeGrip = nullptr; // 47 "Environment/General/Status Bar/Show Size Grip"
    EnvironmentPropertyValue *sizeDisplayUnit = nullptr; // 48 "Environment/Size Display Unit"
    EnvironmentPropertyValue *largeIcons = nullptr; // 49 "Environment/General/Large Icons"
    EnvironmentPropertyValue *errorDisplayMode = nullptr; // 50 "Environment/Error Display Mode"
    // Read by the foundation through the plain value interface.
    PropertyValue *numberMenus = nullptr; // 51 "Environment/Number Menus"
    EnvironmentPropertyValue *showSelector = nullptr; // 52 "Environment/Show Selector"
    EnvironmentPropertyValue *textEditorHighlightCursorLine = nullptr; // 53 "Text Editor/Highlight Cursor Line"
    EnvironmentPropertyValue *textEditorFont = nullptr; // 54 "Text Editor/Font"
    EnvironmentPropertyValue *textEditorConfirmModifiedFileReload = nullptr; // 55 "Text Editor/Confirm Modified File Reload"
    EnvironmentPropertyValue *applicationMainFont = nullptr; // 56 "Environment/Application Main Font"
    EnvironmentPropertyValue *applicationMonospaceFont = nullptr; // 57 "Environment/Application Monospace Font"
    EnvironmentPropertyValue *projectExplorerSyncEditor = nullptr; // 58 "Environment/Project Explorer/Sync Editor"
    EnvironmentPropertyValue *projectExplorerCountFiles = nullptr; // 59 "Environment/Project Explorer/Count Files"
    EnvironmentPropertyValue *projectExplorerColorNodes = nullptr; // 60 "Environment/Project Explorer/Color Nodes"
    EnvironmentPropertyValue *projectExplorerStatisticsDisplay = nullptr; // 61 "Environment/Project Explorer/Statistics Display"
    EnvironmentPropertyValue *projectExplorerStatisticsFormat = nullptr; // 62 "Environment/Project Explorer/Statistics Format"
    EnvironmentPropertyValue *projectExplorerStatisticsReadOnlyDataHandling = nullptr; // 63 "Environment/Project Explorer/Statistics Read-Only Data Handling"
    EnvironmentPropertyValue *projectExplorerDependenciesDisplay = nullptr; // 64 "Environment/Project Explorer/Dependencies Display"
    EnvironmentPropertyValue *projectExplorerPropertiesDisplay = nullptr; // 65 "Environment/Project Explorer/Properties Display"
    EnvironmentPropertyValue *projectExplorerCommonPropertiesDisplay = nullptr; // 66 "Environment/Project Explorer/Common Properties Display"
    EnvironmentPropertyValue *projectExplorerShowOutputFiles = nullptr; // 67 "Environment/Project Explorer/Show Output Files"
    EnvironmentPropertyValue *projectExplorerShowSourceCodeControlStatus = nullptr; // 68 "Environment/Project Explorer/Show Source Code Control Status"
    EnvironmentPropertyValue *windowsShowSizes = nullptr; // 69 "Environment/Windows/Show Sizes"
    EnvironmentPropertyValue *windowsGrouping = nullptr; // 70 "Environment/Windows/Grouping"
    EnvironmentPropertyValue *windowsShowFilenameTooltips = nullptr; // 71 "Environment/Windows/Show Filename Tooltips"
    EnvironmentPropertyValue *textEditorNumericKeypadEnabled = nullptr; // 72 "Text Editor/Numeric Keypad Enabled"
    EnvironmentPropertyValue *textEditorCutBlankLines = nullptr; // 73 "Text Editor/Cut Blank Lines"
    EnvironmentPropertyValue *windowsOutlinePreviewRefreshMode = nullptr; // 74 "Windows/Outline/Preview Refresh Mode"
    EnvironmentPropertyValue *windowsOutlineGroupDefines = nullptr; // 75 "Windows/Outline/Group Defines"
    EnvironmentPropertyValue *windowsOutlineGroupIfs = nullptr; // 76 "Windows/Outline/Group Ifs"
    EnvironmentPropertyValue *windowsOutlineGroupIncludes = nullptr; // 77 "Windows/Outline/Group Includes"
    EnvironmentPropertyValue *windowsOutlineGroupVisibility = nullptr; // 78 "Windows/Outline/Group Visibility"
    EnvironmentPropertyValue *windowsOutlineGroupTopLevelItems = nullptr; // 79 "Windows/Outline/Group Top Level Items"
    EnvironmentPropertyValue *windowsOutlineHideRegionPrefix = nullptr; // 80 "Windows/Outline/Hide Region Prefix"
    EnvironmentPropertyValue *textEditorCutAction = nullptr; // 81 "Text Editor/Cut Action"
    EnvironmentPropertyValue *textEditorCopyAction = nullptr; // 82 "Text Editor/Copy Action"
    EnvironmentPropertyValue *projectExplorerFilenameReplaceMacros = nullptr; // 83 "Environment/Project Explorer/Filename Replace Macros"
    EnvironmentPropertyValue *textEditorHideCursorWhenTyping = nullptr; // 84 "Text Editor/Hide Cursor When Typing"
    EnvironmentPropertyValue *textEditorIbeamCursor = nullptr; // 85 "Text Editor/Ibeam cursor"
    EnvironmentPropertyValue *textEditorAutoExpandTemplates = nullptr; // 86 "Text Editor/Auto Expand Templates"
    EnvironmentPropertyValue *textEditorEnableVirtualSpace = nullptr; // 87 "Text Editor/Enable Virtual Space"
    EnvironmentPropertyValue *textEditorInsertCaretStyle = nullptr; // 88 "Text Editor/Insert Caret Style"
    EnvironmentPropertyValue *textEditorOverwriteCaretStyle = nullptr; // 89 "Text Editor/Overwrite Caret Style"
    EnvironmentPropertyValue *textEditorLineNumberMode = nullptr; // 90 "Text Editor/Line Number Mode"
    EnvironmentPropertyValue *textEditorMateMatchingMode = nullptr; // 91 "Text Editor/Mate Matching Mode"
    EnvironmentPropertyValue *textEditorDefaultCodec = nullptr; // 92 "Text Editor/Default Codec"
    EnvironmentPropertyValue *textEditorDiagnosticIcons = nullptr; // 93 "Text Editor/Diagnostic Icons"
    EnvironmentPropertyValue *textEditorEditReadOnly = nullptr; // 94 "Text Editor/Edit Read Only"
    EnvironmentPropertyValue *textEditorUndoMode = nullptr; // 95 "Text Editor/Undo Mode"
    EnvironmentPropertyValue *textEditorFindHistory = nullptr; // 96 "Text Editor/Find/History"
    EnvironmentPropertyValue *textEditorReplaceHistory = nullptr; // 97 "Text Editor/Replace/History"
    EnvironmentPropertyValue *textEditorFindMatchWholeWord = nullptr; // 98 "Text Editor/Find/Match Whole Word"
    EnvironmentPropertyValue *textEditorFindMatchCase = nullptr; // 99 "Text Editor/Find/Match Case"
    EnvironmentPropertyValue *textEditorFindUseRegExp = nullptr; // 100 "Text Editor/Find/Use RegExp"
    EnvironmentPropertyValue *textEditorMarginsEnabled = nullptr; // 101 "Text Editor/Margins/Enabled"
    EnvironmentPropertyValue *textEditorMarginsLeft = nullptr; // 102 "Text Editor/Margins/Left"
    EnvironmentPropertyValue *textEditorMarginsRight = nullptr; // 103 "Text Editor/Margins/Right"
    EnvironmentPropertyValue *textEditorMarginsTop = nullptr; // 104 "Text Editor/Margins/Top"
    EnvironmentPropertyValue *textEditorMarginsBottom = nullptr; // 105 "Text Editor/Margins/Bottom"
    EnvironmentPropertyValue *findInFilesFindHistory = nullptr; // 106 "Find In Files/Find History"
    EnvironmentPropertyValue *findInFilesReplaceHistory = nullptr; // 107 "Find In Files/Replace History"
    EnvironmentPropertyValue *findInFilesFileType = nullptr; // 108 "Find In Files/File Type"
    EnvironmentPropertyValue *findInFilesFolderHistory = nullptr; // 109 "Find In Files/Folder History"
    EnvironmentPropertyValue *findInFilesMatchWholeWord = nullptr; // 110 "Find In Files/Match Whole Word"
    EnvironmentPropertyValue *findInFilesSearchDependencies = nullptr; // 111 "Find In Files/Search Dependencies"
    EnvironmentPropertyValue *findInFilesMatchCase = nullptr; // 112 "Find In Files/Match Case"
    EnvironmentPropertyValue *findInFilesUseRegExp = nullptr; // 113 "Find In Files/Use RegExp"
    EnvironmentPropertyValue *findInFilesContext = nullptr; // 114 "Find In Files/Context"
    EnvironmentPropertyValue *solutionDirectory = nullptr; // 115 "Environment/General/Solution Directory"
    EnvironmentPropertyValue *projectTemplates = nullptr; // 116 "Environment/General/Project Templates"
    EnvironmentPropertyValue *printingLeftMargin = nullptr; // 117 "Environment/Printing/Left Margin"
    EnvironmentPropertyValue *printingRightMargin = nullptr; // 118 "Environment/Printing/Right Margin"
    EnvironmentPropertyValue *printingTopMargin = nullptr; // 119 "Environment/Printing/Top Margin"
    EnvironmentPropertyValue *printingBottomMargin = nullptr; // 120 "Environment/Printing/Bottom Margin"
    EnvironmentPropertyValue *printingOrientation = nullptr; // 121 "Environment/Printing/Orientation"
    EnvironmentPropertyValue *printingPageSize = nullptr; // 122 "Environment/Printing/Page Size"
    EnvironmentPropertyValue *buildToolChainRootDirectory = nullptr; // 123 "Environment/Build/Tool Chain Root Directory"
    EnvironmentPropertyValue *buildConfirmDebuggerStop = nullptr; // 124 "Environment/Build/Confirm Debugger Stop"
    EnvironmentPropertyValue *buildShowCommandLines = nullptr; // 125 "Environment/Build/Show Command Lines"
    EnvironmentPropertyValue *buildShowUnparsedErrorOutput = nullptr; // 126 "Environment/Build/Show Unparsed Error Output"
    EnvironmentPropertyValue *buildBuildBeforeDebug = nullptr; // 127 "Environment/Build/Build Before Debug"
    EnvironmentPropertyValue *buildFindErrorAfterBuild = nullptr; // 128 "Environment/Build/Find Error After Build"
    EnvironmentPropertyValue *buildSaveProjectFileOnBuild = nullptr; // 129 "Environment/Build/Save Project File On Build"
    EnvironmentPropertyValue *buildShowBuildInformation = nullptr; // 130 "Environment/Build/Show Build Information"
    EnvironmentPropertyValue *buildShowErrorWindowOnBuildError = nullptr; // 131 "Environment/Build/Show Error Window on Build Error"
    EnvironmentPropertyValue *buildKeepGoingOnError = nullptr; // 132 "Environment/Build/Keep Going On Error"
    EnvironmentPropertyValue *debuggerDefaultVariableDisplayMode = nullptr; // 133 "Environment/Debugger/Default Variable Display Mode"
    // 134 to 139: "Environment/Debugger/Extended Tooltip Display Mode/" + ASCII, Binary,
    // Octal, Decimal, Unsigned Decimal, Hexadecimal, in that order.
    EnvironmentPropertyValue *extendedTooltipModes[6] = {};
    EnvironmentPropertyValue *debuggerMaximumArrayElementsDisplayed = nullptr; // 140 "Environment/Debugger/Maximum Array Elements Displayed"
    EnvironmentPropertyValue *debuggerMaximumBacktraceCalls = nullptr; // 141 "Environment/Debugger/Maximum Backtrace Calls"
    EnvironmentPropertyValue *debuggerArrayElementsPromptSize = nullptr; // 142 "Environment/Debugger/Array Elements Prompt Size"
    EnvironmentPropertyValue *debuggerFloatingPointFormatDisplay = nullptr; // 143 "Environment/Debugger/Floating Point Format Display"
    EnvironmentPropertyValue *debuggerDisplayCharPtrAsString = nullptr; // 144 "Environment/Debugger/Display Char Ptr As String"
    EnvironmentPropertyValue *debuggerSourcePath = nullptr; // 145 "Environment/Debugger/Source Path"
    EnvironmentPropertyValue *debuggerInitialBreakpoint = nullptr; // 146 "Environment/Debugger/Initial Breakpoint"
    EnvironmentPropertyValue *debuggerSetInitialBreakpoint = nullptr; // 147 "Environment/Debugger/Set Initial Breakpoint"
    EnvironmentPropertyValue *debuggerClearDisassemblyBreakpoint = nullptr; // 148 "Environment/Debugger/Clear Disassembly Breakpoint"
    EnvironmentPropertyValue *debuggerDisassemblyShowLabels = nullptr; // 149 "Environment/Debugger/Disassembly Show Labels"
    EnvironmentPropertyValue *debuggerCloseDisassemblyOnModeSwitch = nullptr; // 150 "Environment/Debugger/Close Disassembly On Mode Switch"
    EnvironmentPropertyValue *debuggerDisassemblyShowSource = nullptr; // 151 "Environment/Debugger/Disassembly Show Source"
    EnvironmentPropertyValue *debuggerRestartResetsTarget = nullptr; // 152 "Environment/Debugger/Restart Resets Target"
    EnvironmentPropertyValue *debuggerLocalsDisplayRegisters = nullptr; // 153 "Environment/Debugger/Locals Display Registers"
    EnvironmentPropertyValue *debuggerStepUsingHardwareStep = nullptr; // 154 "Environment/Debugger/Step Using Hardware Step"
    EnvironmentPropertyValue *debuggerTLSExpression = nullptr; // 155 "Environment/Debugger/TLS Expression"
    EnvironmentPropertyValue *propertyViewDetails = nullptr; // 156 "Environment/General/Property View Details"
    EnvironmentPropertyValue *propertiesDisplayed = nullptr; // 157 "Environment/General/Properties Displayed"
    EnvironmentPropertyValue *skin = nullptr; // 158 "Environment/General/Skin"
    EnvironmentPropertyValue *sourceCodeControlEnabled = nullptr; // 159 "Environment/Source Code Control/Enabled"
    EnvironmentPropertyValue *sourceCodeControlProvider = nullptr; // 160 "Environment/Source Code Control/Provider"
    EnvironmentPropertyValue *sourceCodeControlInhibitAddDialog = nullptr; // 161 "Environment/Source Code Control/InhibitAddDialog"
    EnvironmentPropertyValue *sourceCodeControlInhibitCheckoutDialog = nullptr; // 162 "Environment/Source Code Control/InhibitCheckoutDialog"
    EnvironmentPropertyValue *sourceCodeControlInhibitCheckinDialog = nullptr; // 163 "Environment/Source Code Control/InhibitCheckinDialog"
    EnvironmentPropertyValue *sourceCodeControlInhibitCheckoutOnEditDialog = nullptr; // 164 "Environment/Source Code Control/InhibitCheckoutOnEditDialog"
    EnvironmentPropertyValue *sourceCodeControlInhibitGetLatestDialog = nullptr; // 165 "Environment/Source Code Control/InhibitGetLatestDialog"
    EnvironmentPropertyValue *sourceCodeControlInhibitUndoCheckoutDialog = nullptr; // 166 "Environment/Source Code Control/InhibitUndoCheckoutDialog"
    EnvironmentPropertyValue *sourceCodeControlDiffCommand = nullptr; // 167 "Environment/Source Code Control/DiffCommand"
    EnvironmentPropertyValue *sourceCodeControlMergeCommand = nullptr; // 168 "Environment/Source Code Control/MergeCommand"
    EnvironmentPropertyValue *showTranscriptOnBuild = nullptr; // 169 "Environment/Show Transcript On Build"
    EnvironmentPropertyValue *debuggingShowTranscriptOnLoad = nullptr; // 170 "Debugging/Show Transcript On Load"
    EnvironmentPropertyValue *debuggingHideTranscriptOnSuccessfulLoad = nullptr; // 171 "Debugging/Hide Transcript On Successful Load"
    EnvironmentPropertyValue *clearDebugTerminalOnRun = nullptr; // 172 "Environment/Clear Debug Terminal On Run"
    EnvironmentPropertyValue *clipboardRingContents = nullptr; // 173 "Environment/Clipboard Ring/Contents"
    EnvironmentPropertyValue *clipboardRingMaxEntries = nullptr; // 174 "Environment/Clipboard Ring/Max Entries"
    EnvironmentPropertyValue *clipboardRingSave = nullptr; // 175 "Environment/Clipboard Ring/Save"
    EnvironmentPropertyValue *externalWebBrowser = nullptr; // 176 "Environment/External Web Browser"
    EnvironmentPropertyValue *internetEnableDebugging = nullptr; // 177 "Environment/Internet/Enable Debugging"
    EnvironmentPropertyValue *internetRSSUpdate = nullptr; // 178 "Environment/Internet/RSS Update"
    EnvironmentPropertyValue *internetCheckUpdates = nullptr; // 179 "Environment/Internet/Check Updates"
    EnvironmentPropertyValue *internetCheckPackages = nullptr; // 180 "Environment/Internet/Check Packages"
    EnvironmentPropertyValue *internetHTTPProxyPort = nullptr; // 181 "Environment/Internet/HTTP Proxy Port"
    EnvironmentPropertyValue *internetHTTPProxyServer = nullptr; // 182 "Environment/Internet/HTTP Proxy Server"
    EnvironmentPropertyValue *internetDownloadHistory = nullptr; // 183 "Environment/Internet/Download History"
    EnvironmentPropertyValue *internetMaxDownloadHistoryItems = nullptr; // 184 "Environment/Internet/Max Download History Items"
    EnvironmentPropertyValue *browserUnderlineWebLinks = nullptr; // 185 "Environment/Browser/Underline Web Links"
    EnvironmentPropertyValue *browserTextSize = nullptr; // 186 "Environment/Browser/Text Size"
    EnvironmentPropertyValue *packageSourceDirectory = nullptr; // 187 "Environment/Package/Source Directory"
    EnvironmentPropertyValue *packageSourceURL = nullptr; // 188 "Environment/Package/Source URL"
    EnvironmentPropertyValue *packageDestinationDirectory = nullptr; // 189 "Environment/Package/Destination Directory"
    EnvironmentPropertyValue *internetTransferTimeout = nullptr; // 190 "Environment/Internet/Transfer Timeout"
    EnvironmentPropertyValue *internetMaxDownloadSize = nullptr; // 191 "Environment/Internet/Max Download Size"

public Q_SLOTS:
    // Syncs the product store and then the root store, unless saving is off. Always true.
    // A store that found its file damaged or too large (and kept it aside) emits settingsDamaged.
    bool saveSettings();

Q_SIGNALS:
    void settingChanged(const QString &key);
    // A sync found a settings file damaged or too large: the stores' damage() says what and
    // where the original was kept, for the one who tells the user (takeDamage()).
    void settingsDamaged();

protected:
    // Makes and keeps a setting of a class that the settings object owns from now on.
    EnvironmentPropertyValue *addSetting(PropertyClass *propertyClass,
                                         EnvironmentPropertyValue::Scope scope);

private:
    std::unique_ptr<Settings> m_rootSettings;
    std::unique_ptr<Settings> m_productSettings;
    bool m_saveEnabled = true;
    QTimer *m_saveTimer = nullptr;
    std::vector<std::unique_ptr<PropertyClass>> m_classes;
    std::vector<std::unique_ptr<EnvironmentPropertyValue>> m_values;
};

// The program's environment settings; null until start-up makes them.
extern EnvironmentSettings *environment;

// Option page name to the values shown on it, in registration order (the options dialog and
// the documentation generator read it), and key to the registered value.
extern QMap<QString, PropertyValueList *> g_globalPropertySettings;
extern QMap<QString, PropertyValue *> g_globalProperties;
