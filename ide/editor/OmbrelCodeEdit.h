// The IDE's editor: a CodeEdit with the debugger's view of the text (breakpoint states cached
// per line, line addresses, run to the caret, watches and memory), the build's error and warning
// marks, bookmarks kept by the bookmarks window, check-out on the first change, the parser and
// syntax checker chosen by file extension, the binding to the environment's editor settings and
// the HTML mark-up commands.
#pragma once

#include "ide/editor/CodeEdit.h"
#include "ide/editor/OmbrelCodeEditServices.h"
#include "ide/editor/clang/CodeCompletionCollation.h"
#include "ide/editor/core/BreakpointMarks.h"

#include <clang-c/Index.h>

#include <QHash>
#include <QPixmap>
#include <QPointer>

#include <memory>
#include <optional>

class BuildLog;
class CodeCompletionThread;
struct ClangSyntaxVerdict;
class QThread;
class OmbrelPopupMenu;
class QContextMenuEvent;

class EnvironmentPropertyValue;
class PropertyClass;
class PropertyValueList;

// The per-language indentation settings ("Text Editor/Indent/<language>/..."); owns nothing.
struct OmbrelLanguageSettings
{
    EnvironmentPropertyValue *tabSize = nullptr;
    EnvironmentPropertyValue *indentSize = nullptr;
    EnvironmentPropertyValue *useTabs = nullptr;
    EnvironmentPropertyValue *indentMode = nullptr;
    EnvironmentPropertyValue *indentOpeningBrace = nullptr;
    EnvironmentPropertyValue *indentClosingBrace = nullptr;
    EnvironmentPropertyValue *indentContext = nullptr;
    EnvironmentPropertyValue *keywords = nullptr;
    EnvironmentPropertyValue *columnGuides = nullptr;
};

class OmbrelCodeEdit : public CodeEdit
{
    Q_OBJECT
public:
    enum EditType : int { Text = 0, Disassembly = 2 };

    OmbrelCodeEdit(QWidget *parent, const char *name, Qt::WindowFlags flags, EditType type);
    ~OmbrelCodeEdit() override;

    EditType getType() const { return m_type; }
    void setType(EditType type) { m_type = type; }
    bool isType(EditType type) const { return m_type == type; }
    Kind editorKind() const override { return m_type == Disassembly ? DisassemblyKind : TextKind; }
    bool isAssemblyCodeFile() const { return m_assemblyFile; }

    // --- Services (process-wide; null restores the harmless default) ---
    static void setDebugServices(CodeEditDebugServices *services);
    static void setSourceControl(CodeEditSourceControl *control);
    static void setWindowServices(CodeEditWindowServices *services);
    // Whether each of the three is installed (else its harmless default answers).
    static bool hasDebugServices();
    static bool hasSourceControl();
    static bool hasWindowServices();
    // The web search engine's address, without a trailing slash ("https://www.google.com").
    static void setSearchEngine(const QString &address);
    static QString searchEngine();

    // --- Parser and syntax-checker registry (the editor library's tables) ---
    static void registerParser(const QStringList &extensions, const QString &description, CodeEditParser *parser);
    static CodeEditParser *parserForExtension(const QString &extension);
    static CodeEditParser *parserForDescription(const QString &description);
    static QStringList registeredParserDescriptions();
    static void registerSyntaxChecker(const QStringList &extensions, const QString &description, CodeSyntaxChecker *checker);
    static CodeSyntaxChecker *syntaxCheckerForExtension(const QString &extension);
    static CodeSyntaxChecker *syntaxCheckerDescription(const QString &description);
    static QStringList registeredSyntaxCheckerDescriptions();
    // The menu id of the "&None" entry of the syntax-highlighting menu.
    static constexpr int NoSyntaxHighlight = 0x9999;

    // --- Settings binding ---
    // Declares the indentation settings of every language; once, after the environment exists.
    static void init();
    static void getEditorProperties(const QString &language);
    static OmbrelLanguageSettings *documentProperties(const QString &language);
    static PropertyValueList *languagePropertyList();
    static QStringList encodeColorScheme(const CodeEditColorScheme &scheme);
    static CodeEditColorScheme decodeColorScheme(const QStringList &list);
    static int decodeCaretStyle(const QString &text);
    void getSettings();
    void getIndentSettings();

    // --- Debugger ---
    virtual Path debugFilename() const { return m_debugFilename; }
    virtual void setDebugFilename(const Path &path) { m_debugFilename = path; }
    int breakpointState(int line, const QCodeLine *record) const override;
    void setBreakpointState(int line, BreakpointState state) override;
    void invalidateDebugBreakpointCache();
    void invalidateDebugBreakpointCacheForLine(int line);
    int lineAddress(int line) override;
    // The target's address width in hexadecimal digits.
    int addressWidth() const override { return 8; }
    virtual bool setTemporaryBreakpointAtCaret();
    virtual bool setExecutionToCaret();
    // Error and warning marks of the build log's diagnostics for this file.
    void updateAfterBuild() override;

    // --- Document ---
    void setFilename(const Path &path, bool named) override;
    bool load(const Path &path) override;
    void syncBookmarks();
    void setBookmark(int line, int fill) override;
    void clearBookmark(int line) override;
    bool isAvailable(Command command) const override;
    bool okToModify() override;
    bool saveFile(const QString &osPath, QString *error) override;
    // Refused while a build runs (the build may be reading the file, and its records would
    // call the new text built): the user is told, the text stays in the editor.
    bool save() override;
    void setFont(const QFont &font) override;
    void setTabSize(int size) override;

    // Surrounds the selection (or the caret) with the opening and closing tag.
    void bracket(const QString &tag);
    void heading(const QString &tag) { bracket(tag); }
    // A 16 x 16 swatch of the element's colour, framed in the Mid colour.
    QPixmap genPixmap(CodeEditParser::SyntaxElement element) const;

    // --- Code completion ---
    // The parse request: starts a parse of the current text unless nothing changed since the
    // last request or the worker is running.
    void indexFile() override;
    // Waits, without a time limit, for the editor's worker when it has one.
    void waitForIndexThread();
    CodeCompletionThread *completionThread() const { return m_thread.get(); }
    bool hasIndex() const { return m_index != nullptr; }
    CXTranslationUnit translationUnit() const { return m_unit; }
    const QString &typedPrefix() const { return m_prefix; }
    // The suggestions of the last presentation, in the popup's order.
    QList<CodeEditSuggestion> suggestions() const;
    const QList<CodeEditSignature> &signatures() const { return m_signatures; }
    // Whether a completion waits for the typing to pause (its unit is too slow to reparse at
    // each key).
    bool completionWaitsForPause() const;
    // The longest clang run (ms) after which typing still starts a completion at each key
    // (-1: every run is too long); none restores the default.
    static void setPerKeyRunBudgetForTesting(std::optional<qint64> milliseconds);
    // The text the next completion run would take, as kept from the last run and brought up to date.
    const QStringList &completionTextForTesting() { return completionText(); }
    const QList<CodeEditDiagnostic> &diagnostics() const { return m_diagnostics; }
    // The process's "Code Completion" log, once a diagnostic has been collated; else null.
    static BuildLog *completionLog();
    // The icon of a completion result by its clang cursor kind.
    static QPixmap getPixmapFor(CXCursorKind kind);

    // --- Source navigation ---
    // Ascending indexes of the bookmarked lines, and of the lines whose breakpoint state is
    // 2, 3 or 4.
    QList<int> bookmarkLines() const;
    QList<int> breakpointLines() const;
    OmbrelPopupMenu *includeFilesMenu() const { return m_includeFilesMenu; }
    OmbrelPopupMenu *gotoFunctionMenu() const { return m_gotoFunctionMenu; }
    OmbrelPopupMenu *gotoBookmarkMenu() const { return m_gotoBookmarkMenu; }
    OmbrelPopupMenu *gotoBreakpointMenu() const { return m_gotoBreakpointMenu; }
    OmbrelPopupMenu *objectMenu() const { return m_objectMenu; }

    // --- Context menus ---
    // Runs a menu at a global position (tests replace it; the default runs it modally).
    using MenuRunner = std::function<void(QMenu *menu, const QPoint &globalPosition)>;
    static void setMenuRunner(MenuRunner runner);
    void populateObjectMenu();
    void showMiniPalette(const QPoint &point) override;
    // The open mini toolbar, or null.
    static QWidget *miniPalette();

public slots:
    void findSuggestions() override;
    // Edit > Expand Template: the word left of the caret is a template's key; its expansion
    // replaces the word (one undo step). Without such a template the status bar says so.
    void expandTemplate();
    void goToDefinition();
    void findPrevFunction() override;
    void findNextFunction() override;
    // Scrolls the line of a bookmark or breakpoint item into the middle of the window.
    void preview(int id);
    void findWithGoogle();
    void compareToDisk();
    void runScript();
    void addToWatch();
    void removeFromWatch();
    void locateMemory();
    void quickWatch();
    void setExpressionBreakpoint();
    // Tools > Check Syntax: a checker of the file's type runs over the text; a C or C++
    // source is parsed by clang with its build's options, off the GUI thread, and the status
    // bar gets the verdict (the caret goes to the first error).
    void checkSyntax() override;
    void bold() { bracket(QStringLiteral("b")); }
    void italic() { bracket(QStringLiteral("i")); }
    void underline() { bracket(QStringLiteral("u")); }
    void superscript() { bracket(QStringLiteral("sup")); }
    void subscript() { bracket(QStringLiteral("sub")); }
    void bulletList() { bracket(QStringLiteral("ul")); }
    void numberedList() { bracket(QStringLiteral("ol")); }
    void listItem() { bracket(QStringLiteral("li")); }
    void horizontalLine();
    void heading1() { heading(QStringLiteral("h1")); }
    void heading2() { heading(QStringLiteral("h2")); }
    void heading3() { heading(QStringLiteral("h3")); }
    void heading4() { heading(QStringLiteral("h4")); }
    void heading5() { heading(QStringLiteral("h5")); }
    void heading6() { heading(QStringLiteral("h6")); }
    // A changed environment setting (the window connects each editor it opens).
    void settingChanged(const QString &setting);

protected slots:
    void includeFilesMenuAboutToShow();
    void gotoFunctionMenuAboutToShow();
    void gotoBookmarkMenuAboutToShow();
    void gotoBreakpointMenuAboutToShow();
    void setBookmark(const QString &fill);
    void setFontSize(int size);
    void editBreakpoint();

private slots:
    void openIncludeFile(const QString &operand);
    void openIncludeFile(int id);
    void collateSuggestions();
    void presentSuggestions() override;
    // Closes the pop-up; the candidates it showed are freed once it is gone.
    void clearSuggestionFreeingCandidates();
    void setSyntaxHighlight(int id);
    void setLineNumberingMode(int mode);
    // The encoding of the next load or save becomes the one at that index of the offered
    // encodings (the "Text Encoding" menu's ids); an index outside the list changes nothing.
    void setTextCodecByIndex(int index);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    virtual void marginContextMenuEvent(QContextMenuEvent *event);
    virtual void mainContextMenuEvent(QContextMenuEvent *event);
    // Derived editors add their entries to the main menu here.
    virtual void addContextMenuExtras(OmbrelPopupMenu *) {}
    void marginClick(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void controlClick(QMouseEvent *) override {}
    void controlMove(QMouseEvent *) override {}
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool maybeTip(const QPoint &point) override;
    void notifyLinesChanged(int line, int delta) override;
    void notifyLinesMoved(int first, int delta) override;
    // The clipboard ring window's texts (none without the window).
    QString ringAllText() const override;
    QString ringCurrentText() const override;
    void ringNextItem() override;

private:
    // Waits for the worker, then releases the unit, the index and the results.
    void releaseClang();
    // Starts the completion run at the caret (the worker is not running).
    void startCompletionRun();
    // The editor's worker, made (and its end connected to completionRunEnded) on first use.
    CodeCompletionThread *worker();
    // A run has ended (the worker's finished signal, which comes once the thread no longer
    // counts as running, after the run's ready event): the presentation held back while it
    // still ran is made now.
    void completionRunEnded();
    void createNavigationMenus();
    static void runMenu(QMenu *menu, const QPoint &globalPosition);
    // The compiler options the project gives the editor's file, as clang gets them.
    QStringList completionArguments(const QString &fileName) const;
    QString canonicalFileName() const;
    void fillMarkMenu(OmbrelPopupMenu *menu, const QList<int> &lines, const QString &none, const char *command);
    void fillChooserMenu(OmbrelPopupMenu *menu, bool methods);
    void placePopup(QWidget *popup);
    // The syntax check of a C or C++ source running (null when none).
    QPointer<QThread> m_syntaxThread;
    void syntaxCheckEnded(const ClangSyntaxVerdict &verdict, int changeCount);
    CXIndex m_index = nullptr;
    CXTranslationUnit m_unit = nullptr;
    CXCodeCompleteResults *m_results = nullptr;
    std::unique_ptr<CodeCompletionThread> m_thread;
    // The lines the worker's runs take: kept between runs (the worker lets go of them before a
    // run ends), each run replacing only the lines that changed since the last one.
    QStringList m_completionText;
    const QStringList &completionText();
    QString m_prefix;
    int m_indexedChangeCount = -1;
    // The caret and the text's change count when completion was last asked for.
    CodeBufferPosition m_requestCaret{-1, -1};
    int m_requestChange = -1;
    // The ready event came while the worker still counted as running (it posts the event
    // just before its run returns): the suggestions are shown once the run has ended.
    bool m_presentWhenEnded = false;
    // Single shot: the completion of a unit too slow to reparse at each key, started once the
    // typing pauses (made at the first such request).
    QTimer *m_completionPause = nullptr;
    // The last presentation's candidates (shared with the worker) and the rows the prefix kept.
    std::shared_ptr<const CompletionCandidates> m_candidates;
    CandidateRows m_rows;
    QList<CodeEditSignature> m_signatures;
    QList<CodeEditDiagnostic> m_diagnostics;
    OmbrelPopupMenu *m_includeFilesMenu = nullptr;
    OmbrelPopupMenu *m_gotoFunctionMenu = nullptr;
    OmbrelPopupMenu *m_gotoBookmarkMenu = nullptr;
    OmbrelPopupMenu *m_gotoBreakpointMenu = nullptr;
    OmbrelPopupMenu *m_objectMenu = nullptr;
    void clearBreakpointCache();
    EditType m_type;
    Path m_debugFilename;
    bool m_assemblyFile = false;
    OmbrelLanguageSettings *m_language = nullptr;
    static int s_lastAltClickLine;
};
