// The editor widget of source files and listings: the editor model of CodeEditCore shown with
// a margin of pictures and line numbers, coloured text, a caret and two scroll bars, taking
// keys, the wheel and focus, and printing page by page.
#pragma once

#include "foundation/Bookmark.h"
#include "foundation/Path.h"
#include "ide/editor/CodeEditColorScheme.h"
#include "ide/editor/CodeEditSuggestion.h"
#include "ide/editor/PrintInterface.h"
#include "ide/editor/core/CodeEditCore.h"
#include "ide/editor/core/CodeSyntaxChecker.h"

#include <QFont>
#include <QMap>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QFrame;
class QMenu;
class QMimeData;
class QSlider;
class QScrollBar;

class CodeEdit;

// The find dialogs, which live above the editor (the language and find support installs them at
// its start); without them the commands that open a dialog do nothing.
class CodeEditFindDialogs
{
public:
    virtual ~CodeEditFindDialogs() = default;
    // Runs the find (replace false) or replace dialog for the editor, modally, wired to the
    // editor's findNext, findPrev, replaceNext, markAll and replaceAll slots.
    virtual void runFindDialog(CodeEdit *editor, bool replace) = 0;
    // Whether the dialog running for the editor has "Replace in Selection" checked.
    virtual bool useSelection(const CodeEdit *editor) const = 0;
    // Shows the incremental find bar over the editor, preset with the text (may be empty).
    virtual void showIncrementalFind(CodeEdit *editor, const QString &text) = 0;
    // Shows the narrowing chooser of the editor's functions (true) or include files (false).
    virtual void showMethodChooser(CodeEdit *editor, bool methods) = 0;
    // Puts the same chooser into a menu that is about to show (the editor's go-to-function and
    // include-files menus); without the dialogs the menu stays empty.
    virtual void fillChooserMenu(QMenu *, CodeEdit *, bool /*methods*/) {}
};

// What the search box hands each searched object: a record of a visit, which the history
// subsystem keeps (its visited operation). Empty until the history subsystem exists.
using SpotlightVisited = std::function<void(const Bookmark &)>;

class CodeEdit : public QWidget, public CodeEditCore, public PrintInterface
{
    Q_OBJECT
    Q_PROPERTY(bool readOnly READ isReadOnly)
    Q_PROPERTY(bool modified READ modified)
    Q_PROPERTY(bool canUndo READ canUndo)
    Q_PROPERTY(bool canRedo READ canRedo)
    Q_PROPERTY(bool canEdit READ canEdit)
    Q_PROPERTY(bool canCheckSyntax READ canCheckSyntax)
    Q_PROPERTY(bool isSaved READ isSaved)
    Q_PROPERTY(bool canToggleBreakpointEnable READ canToggleBreakpointEnable)
    Q_PROPERTY(int topLine READ topLine WRITE setTopLine)
    Q_PROPERTY(int leftColumn READ leftColumn WRITE setLeftColumn)
    Q_PROPERTY(bool selecting READ selecting)
public:
    // What a document window shows its file as; the main window finds open windows by path
    // and kind.
    enum Kind { TextKind = 0, DisassemblyKind = 1 };
    // Numbers in the margin. Stored in "Text Editor/Line Number Mode": append only.
    enum LineNumberMode : int { NoNumbers = 0, CurrentLine = 1, AllLines = 2, Every5Lines = 3, Every10Lines = 4, Addresses = 5 };
    // Breakpoint state of a line as the IDE editor reports it (1: none).
    enum BreakpointState : int { BreakpointMarker = 0, NoBreakpoint = 1, BreakpointActive = 2, BreakpointInactive = 3, BreakpointInvalid = 4 };

    explicit CodeEdit(QWidget *parent = nullptr, const Path &path = Path());
    ~CodeEdit() override;

    const Path &filePath() const { return m_path; }
    void setFilename(const Path &path) { m_path = path; }
    virtual Kind editorKind() const { return TextKind; }
    bool isSaved() const override;

    // --- Files ---
    // Loads the file: encoding (for the codec name "Default") and line ending detected, undo
    // emptied, not modified. False with "Can't open %1 for reading" when it cannot be read.
    virtual bool load(const Path &path);
    bool load(const Path &path, const QString &codecName);
    // Whether the text can be written in the codec; with ask, the user may choose to save
    // anyway.
    bool checkEncoding(bool ask);
    // Writes the text to the file through a temporary file renamed over it; false with the
    // reason in error. The IDE editor overrides it to tidy the text first.
    virtual bool saveFile(const QString &osPath, QString *error);
    bool saveAs(const Path &path);
    bool saveCopyAs(const Path &path);
    // Names the document; load and save-as name it through here, so that the IDE editor's
    // own naming (its language, and the file name the debugger knows it by) follows.
    virtual void setFilename(const Path &path, bool named);
    bool named() const { return m_named; }
    void setCaption(const QString &caption) { setWindowTitle(caption); }
    // Emits message with the text, then shows it in an error box with the title.
    void warning(const QString &title, const QString &text);
    // The largest file load reads: the line store takes about ten bytes of memory per byte of
    // text, so a larger file would need gigabytes.
    static constexpr qint64 maxFileSize = qint64(256) << 20;
    // Asks, before a save, what to do with a file another program changed since the editor
    // read or wrote it: OmbrelDialog::Yes (re-load it, dropping the edits), Overwrite, or
    // Cancel (the default: the other program's change stays).
    static int askAboutOutsideChange(QWidget *parent, const QString &osPath);
    virtual void progress(const QString &, double) {}
    virtual void indexFile() {}
    // "Text Editor/Default Codec" and "Text Editor/Backup File Depth" (program-wide).
    static void setDefaultCodec(const QString &name) { s_defaultCodec = name; }
    static const QString &defaultCodec() { return s_defaultCodec; }
    static void setBackupDepth(int depth) { s_backupDepth = depth; }
    // Rotates the backups of a file before it is overwritten: <file>.~1~ is the newest of
    // depth copies; nothing at depth 0 (CodeEditFile::keepBackups). False, with the backup and
    // the reason in *error, when they could not be kept (the file and its backups as they were).
    static bool createBackupFiles(const Path &path, QString *error = nullptr);
    // The file dialogs the save-as and insert-file commands ask (tests and automated runs
    // replace them); an empty answer cancels.
    using FileDialog = std::function<QString(QWidget *parent, const QString &start)>;
    static void setFileDialogs(FileDialog save, FileDialog open);
    static bool hasFileDialogs() { return s_saveDialog && s_openDialog; }

    static void setFindDialogs(CodeEditFindDialogs *dialogs) { s_findDialogs = dialogs; }
    static CodeEditFindDialogs *findDialogs() { return s_findDialogs; }

    // --- Suggestions ---
    void expandSuggestion(const CodeEditSuggestion &suggestion) { expandTemplate(suggestion, suggestion.prefixLength); }
    // The one suggestion popup of the program (the IDE editor shows it).
    static bool popupSuggestionVisible() { return s_suggestionPopup && s_suggestionPopup->isVisible(); }
    static void clearSuggestion(bool);
    static void setSuggestionPopup(QWidget *popup) { s_suggestionPopup = popup; }
    static QWidget *suggestionPopup() { return s_suggestionPopup; }
    // The code-completion delay: started (0 ms, single shot) after typing and after an
    // expansion, it calls findSuggestions.
    QTimer &suggestionTimer() { return m_suggestionTimer; }

    // --- Mouse ---
    // Stored nowhere; the order is the modes' numbers.
    enum MouseMode : int { MouseNone = 0, MouseCharacters = 1, MouseWords = 2, MouseLines = 3, MouseDragging = 4 };
    MouseMode mouseMode() const { return m_mouseMode; }
    void mouseCancelCurrentOperation();
    // Adds a receiver's contribution to the tip being prepared (one line each).
    void appendClientTooltip(const QString &text);
    const QString &tipText() const { return m_tipText; }
    // Prepares the tip for a point of the widget; true when one was shown.
    virtual bool maybeTip(const QPoint &point);
    virtual void showMiniPalette(const QPoint &) {}
    // "Ln <line> Col <screen column>", both counting from 1.
    QString statusNote() const;
    // Opens the text-size popup (decrease, slider, increase, Save) at a global position.
    void createTextSlider(const QPoint &globalPosition);
    // The slider of the open text-size popup; null when none is open.
    static QSlider *textSizeSlider();
    // The sliders of an open context menu's "Text Size" and "Tab Size" entries (null: none).
    static void setTextSizeSlider(QSlider *slider);
    static QSlider *tabSizeSlider();
    static void setTabSizeSlider(QSlider *slider);
    // "Text Editor/Copy On Mouse Select" and "Paste On Mouse Middle Button" (program-wide).
    static void setCopyOnMouseSelect(bool on) { s_copyOnMouseSelect = on; }
    static void setPasteOnMiddleButton(bool on) { s_pasteOnMiddleButton = on; }
    static bool copyOnMouseSelect() { return s_copyOnMouseSelect; }
    static bool pasteOnMiddleButton() { return s_pasteOnMiddleButton; }
    // Runs the drag of the selected text out of the editor and answers the action the drop
    // took; tests replace it (the default runs QDrag).
    using DragStarter = std::function<Qt::DropAction(CodeEdit *source, QMimeData *data)>;
    static void setDragStarter(DragStarter starter) { s_dragStarter = std::move(starter); }

    // --- The diagnostic popup (one for the program) ---
    // Closes any popup, then shows the diagnostic's text beside the caret when popups are on
    // and its level is above 1.
    void showDiagnostic(const Bookmark &diagnostic);
    static void clearDiagnostic();
    static bool popupDiagnosticVisible();
    static QWidget *diagnosticPopup();
    // "Text Editor/Enable Popup Diagnostics" and "Bold Popup Diagnostics" (program-wide).
    static void setPopupDiagnostics(bool enabled, bool bold)
    {
        s_popupDiagnostics = enabled;
        s_boldPopupDiagnostics = bold;
    }
    static bool popupDiagnostics() { return s_popupDiagnostics; }
    static bool boldPopupDiagnostics() { return s_boldPopupDiagnostics; }

    // --- Breakpoints on the caret line ---
    bool canToggleBreakpointEnable() const;
    void setAllowDragDropEditing(bool on);
    static bool allowDragDropEditing() { return s_allowDragDropEditing; }

    // The document as a location: the file, the caret line (1-based) and its trimmed text.
    Bookmark bookmark() const;
    // From the file's permission bits when it exists: writable (0) or read-only file (1).
    void refreshModState();

    // The lines of the text (the document's whole text as a list).
    QStringList lines() const { return getAllText(); }
    using CodeEditCore::setText;
    using CodeEditCore::paste;
    using CodeEditCore::cut;
    using CodeEditCore::copy;
    using CodeEditCore::cutLines;
    using CodeEditCore::copyLines;
    using CodeEditCore::cutMarked;
    using CodeEditCore::copyMarked;
    using CodeEditCore::joinLines;
    using QWidget::close;
    void setText(const QStringList &lines) override;
    void clear() override;

    // Called by the main window after a build and when the shown file is opened again.
    virtual void updateAfterBuild() {}

    QSize sizeHint() const override;

    // --- Colour scheme shared by all editors ---
    static QList<CodeEditColorScheme> colorSchemes() { return CodeEditSchemes::builtIn(); }
    static const CodeEditColorScheme &colorScheme() { return s_colorScheme; }
    // Copies background, selection and styles; the shared scheme keeps its name. No repaint.
    static void setColorScheme(const CodeEditColorScheme &scheme);
    static CodeEditTextStyle textStyle(CodeEditParser::SyntaxElement element);
    static void setTextStyle(CodeEditParser::SyntaxElement element, const CodeEditTextStyle &style);
    static QColor backgroundColor() { return s_colorScheme.background; }
    static void setBackgroundColorTo(const QColor &c) { s_colorScheme.background = c; }
    static QColor selectionColor() { return s_colorScheme.selection; }
    static void setSelectionColor(const QColor &c) { s_colorScheme.selection = c; }
    static void defaultColorScheme(bool) {}
    static void setHighlightFind(const QRegularExpression &expression) { setHighlightFindExpression(expression); }

    // --- Simple settings ---
    void setIconGutterWidth(int width);
    int iconGutterWidth() const { return m_iconGutterWidth; }
    void setLineNumberMode(LineNumberMode mode);
    LineNumberMode lineNumberMode() const { return m_lineNumberMode; }
    void setHighlightBookmarkLine(bool on) { m_highlightBookmarkLine = on; }
    void setHighlightBreakpointLine(bool on) { m_highlightBreakpointLine = on; }
    void setHighlightCursorLine(bool on) { m_highlightCursorLine = on; }
    void setHighlightExecutionLine(bool on) { m_highlightExecutionLine = on; }
    bool highlightBookmarkLine() const { return m_highlightBookmarkLine; }
    bool highlightBreakpointLine() const { return m_highlightBreakpointLine; }
    bool highlightCursorLine() const { return m_highlightCursorLine; }
    bool highlightExecutionLine() const { return m_highlightExecutionLine; }
    void setShowDiagosticIcons(bool on);
    bool showDiagnosticIcons() const { return m_showDiagnosticIcons; }
    // From a 1-based number (0 or less: none); the caret goes to the start of that line.
    void setExecutionLine(int line);
    int executionLine() const { return m_executionLine; }
    virtual void setTabSize(int size);
    void increaseTabSize();
    void decreaseTabSize();
    bool viewingWhitespace() const { return m_viewWhitespace; }
    virtual int addressWidth() const { return 4; }
    virtual int lineAddress(int) { return -1; }
    virtual int breakpointState(int, const QCodeLine *) const { return NoBreakpoint; }
    virtual void setBreakpointState(int, BreakpointState) {}
    virtual void aboutToDrawEOF() {}
    void setParser(CodeEditParser *parser);
    CodeEditParser *parser() const { return m_buffer.parser(); }
    void setSyntaxChecker(CodeSyntaxChecker *checker);
    CodeSyntaxChecker *syntaxChecker() const { return m_syntaxChecker; }
    void setModState(ModState state, bool force = false) { CodeEditCore::setModState(state, force); }

    // --- Geometry (pixels; x relative to the text area unless said) ---
    int marginWidth() const;
    int editorWidth() const;
    int editorHeight() const;
    int screenPositionToPointX(const CodeEditScreenPosition &position, int *cellWidth = nullptr);
    int screenPositionToPointY(const CodeEditScreenPosition &position) const;
    CodeBufferPosition pointToBufferPosition(const QPoint &point) const;
    CodeBufferPosition pointToCursorPosition(const QPoint &point);
    int lineHeight() const { return m_lineHeight; }
    int charWidth() const { return m_charWidth; }
    // The exact cell width and the pixel x of a column's cell, from the text's left edge.
    qreal cellWidth() const { return m_cellWidth; }
    int cellX(int column) const;
    int ascent() const { return m_ascent; }
    bool fixedPitch() const { return m_fixedPitch; }
    QScrollBar *verticalScrollBar() const { return m_vbar; }
    QScrollBar *horizontalScrollBar() const { return m_hbar; }
    void setUpScrollBars();

    // --- Caret ---
    bool setCaretVisible(bool on, const CodeBufferPosition &position);
    bool caretVisible() const { return m_caretWanted; }
    bool caretDrawn() const { return m_caretDrawn; }
    int caretStyle() const;
    // The caret's rectangle in widget pixels.
    QRect caretRect(const CodeBufferPosition &position);

    // --- Fonts ---
    virtual void setFont(const QFont &font);
    const QFont &fontVariant(int index) const { return m_fonts[index & 7]; }
    const QFont &printFont() const { return m_printFont; }
    void setPrintFont(const QFont &font) { m_printFont = font; }

    // --- Printing ---
    void initParameters(PrintParameters &parameters) override;
    void beginPrinting(const PrintParameters &parameters) override;
    int totalPages() override;
    void render(int page) override;
    void endPrinting() override {}
    int linesPerPage() const { return m_linesPerPage; }
    using QWidget::render;

    // --- Key map ---
    // A key code: the Qt key plus 0x200000 for Shift, 0x400000 for Control, 0x800000 for Alt.
    static int keyCode(int qtKey, Qt::KeyboardModifiers modifiers);
    const QMap<int, QByteArray> &standardKeyMap() const { return m_standardKeyMap; }
    const QMap<int, QByteArray> &viKeyMap() const { return m_viKeyMap; }
    int wheelRemainder() const { return m_wheelRemainder; }

    // The colours of the highlighted rows (caret line, parser highlight, find match).
    static QColor caretLineColor() { return QColor(255, 255, 231); }
    static QColor parserHighlightColor() { return QColor(224, 224, 255); }
    static QColor findMatchColor() { return QColor(255, 255, 183); }
    static QColor bookmarkColor() { return s_bookmarkColor; }
    static QColor breakpointColor() { return s_breakpointColor; }
    static QColor executionColor(bool focused) { return focused ? s_executionFocusedColor : s_executionNonFocusedColor; }
    // The mate highlight's cells and connector are drawn in the mate colour.
    static QColor mateColor(quint32 rgb) { return QColor(QRgb(rgb)); }

public slots:
    virtual void findSuggestions() {}
    virtual void presentSuggestions() {}
    void setTopLine(int line) override;
    void setLeftColumn(int column) override;
    void undo() override { CodeEditCore::undo(); }
    void redo() override { CodeEditCore::redo(); }
    void undoAll() override { CodeEditCore::undoAll(); }
    void redoAll() override { CodeEditCore::redoAll(); }
    void deleteBack() override
    {
        CodeEditCore::deleteBack();
        m_restartCompletion = true;
    }
    void deleteForward() override { CodeEditCore::deleteForward(); }
    void del() { CodeEditCore::del(); }
    void enter() override { CodeEditCore::enter(); }
    void breakLine() override { CodeEditCore::breakLine(); }
    void insertLineAbove() override { CodeEditCore::insertLineAbove(); }
    void insertLineBelow() override { CodeEditCore::insertLineBelow(); }
    void tab() override { CodeEditCore::tab(); }
    void backtab() override { CodeEditCore::backtab(); }
    void overwriteToggle() { CodeEditCore::overwriteToggle(); }
    void viewWhitespace();
    // By name, with the defaults of the shorter forms: centre false, test only true.
    bool testCaretVisible(const CodeBufferPosition &position) { return CodeEditCore::testCaretVisible(position, false, true); }
    bool testCaretVisible(const CodeBufferPosition &position, bool centre) { return CodeEditCore::testCaretVisible(position, centre, true); }
    bool testCaretVisible(const CodeBufferPosition &position, bool centre, bool testOnly)
    {
        return CodeEditCore::testCaretVisible(position, centre, testOnly);
    }
    void ensureCaretVisible() { CodeEditCore::ensureCaretVisible(false); }
    void ensureCaretVisible(bool centre) { CodeEditCore::ensureCaretVisible(centre); }
    virtual void scrollWindow(int lines) { CodeEditCore::scrollWindow(lines); }
    virtual void setMarginsEnabled(bool on) { CodeEditCore::setMarginsEnabled(on); }
    virtual void setTopMargin(int n) { CodeEditCore::setTopMargin(n); }
    virtual void setBottomMargin(int n) { CodeEditCore::setBottomMargin(n); }
    virtual void setLeftMargin(int n) { CodeEditCore::setLeftMargin(n); }
    virtual void setRightMargin(int n) { CodeEditCore::setRightMargin(n); }
    virtual void setText(const QString &text) { CodeEditCore::setText(text); }
    void viMode() {}
    void scrollUp() { CodeEditCore::scrollUp(); }
    void scrollDown() { CodeEditCore::scrollDown(); }
    void scrollTop() { CodeEditCore::scrollTop(); }
    void scrollMiddle() { CodeEditCore::scrollMiddle(); }
    void scrollBottom() { CodeEditCore::scrollBottom(); }
    void downLine() { CodeEditCore::downLine(); }
    void charLeft() { CodeEditCore::charLeft(); }
    void charLeftExtend() { CodeEditCore::charLeftExtend(); }
    void charLeftNoWrap() { CodeEditCore::charLeftNoWrap(); }
    void charRight() { CodeEditCore::charRight(); }
    void charRightExtend() { CodeEditCore::charRightExtend(); }
    void charRightNoWrap() { CodeEditCore::charRightNoWrap(); }
    void wordLeft() { CodeEditCore::wordLeft(); }
    void wordLeftExtend() { CodeEditCore::wordLeftExtend(); }
    void wordLeftEnd() { CodeEditCore::wordLeftEnd(); }
    void wordLeftEndExtend() { CodeEditCore::wordLeftEndExtend(); }
    void wordRight() { CodeEditCore::wordRight(); }
    void wordRightExtend() { CodeEditCore::wordRightExtend(); }
    void wordRightEnd() { CodeEditCore::wordRightEnd(); }
    void wordRightEndExtend() { CodeEditCore::wordRightEndExtend(); }
    void lineUp() { CodeEditCore::lineUp(); }
    void lineUpExtend() { CodeEditCore::lineUpExtend(); }
    void lineUpChunk() { CodeEditCore::lineUpChunk(); }
    void lineDown() { CodeEditCore::lineDown(); }
    void lineDownExtend() { CodeEditCore::lineDownExtend(); }
    void lineDownChunk() { CodeEditCore::lineDownChunk(); }
    void lineStartToggle() { CodeEditCore::lineStartToggle(); }
    void lineStartToggleExtend() { CodeEditCore::lineStartToggleExtend(); }
    void lineStart() { CodeEditCore::lineStart(); }
    void lineStartFirstNonSpace() { CodeEditCore::lineStartFirstNonSpace(); }
    void lineEnd() { CodeEditCore::lineEnd(); }
    void lineEndExtend() { CodeEditCore::lineEndExtend(); }
    void lineNextEnd() { CodeEditCore::lineNextEnd(); }
    void textStart() { CodeEditCore::textStart(); }
    void pageUp() { CodeEditCore::pageUp(); }
    void pageUpExtend() { CodeEditCore::pageUpExtend(); }
    void pageDown() { CodeEditCore::pageDown(); }
    void pageDownExtend() { CodeEditCore::pageDownExtend(); }
    void topOfWindow() { CodeEditCore::topOfWindow(); }
    void topOfWindowExtend() { CodeEditCore::topOfWindowExtend(); }
    void bottomOfWindow() { CodeEditCore::bottomOfWindow(); }
    void bottomOfWindowExtend() { CodeEditCore::bottomOfWindowExtend(); }
    void documentStart() { CodeEditCore::documentStart(); }
    void documentStartExtend() { CodeEditCore::documentStartExtend(); }
    void documentEnd() { CodeEditCore::documentEnd(); }
    void documentEndExtend() { CodeEditCore::documentEndExtend(); }
    void selectAll() { CodeEditCore::selectAll(); }
    void selectLine() { CodeEditCore::selectLine(); }
    void selectWord() { CodeEditCore::selectWord(); }
    void swapAnchors() { CodeEditCore::swapAnchors(); }
    void limitCursor() { CodeEditCore::limitCursor(); }
    void selectBlock() { CodeEditCore::selectBlock(); }
    void insertHardTab() { CodeEditCore::insertHardTab(); }
    void setArgument0() { setArgument(0); }
    void setArgument1() { setArgument(1); }
    void setArgument2() { setArgument(2); }
    void setArgument3() { setArgument(3); }
    void setArgument4() { setArgument(4); }
    void setArgument5() { setArgument(5); }
    void setArgument6() { setArgument(6); }
    void setArgument7() { setArgument(7); }
    void setArgument8() { setArgument(8); }
    void setArgument9() { setArgument(9); }
    void joinLines() { CodeEditCore::joinLines(); }
    void joinLinesWithoutSpace() { CodeEditCore::joinLinesWithoutSpace(); }
    void setLineEndingCR() { CodeEditCore::setLineEndingCR(); }
    void setLineEndingLF() { CodeEditCore::setLineEndingLF(); }
    void setLineEndingCRLF() { CodeEditCore::setLineEndingCRLF(); }
    void putCursorOn(const QString &text);
    void putCursorOn(int pos, int len);
    virtual void gotoLine(int line) { CodeEditCore::gotoLine(line, -1); }
    virtual void gotoLine(int line, int column) { CodeEditCore::gotoLine(line, column); }
    virtual void gotoLine(int line, const QString &text) { CodeEditCore::gotoLine(line, text); }
    virtual void gotoLine(int line, int column, const QString &text) { CodeEditCore::gotoLine(line, column, text); }
    virtual void gotoLineAndSelect(int line, const QString &text) { CodeEditCore::gotoLineAndSelect(line, text); }
    virtual void gotoLine();
    virtual void deleteWordLeft() { CodeEditCore::deleteWordLeft(); }
    virtual void deleteWordRight() { CodeEditCore::deleteWordRight(); }
    virtual void cut() { CodeEditCore::cut(); }
    virtual void cutAppend() { CodeEditCore::cutAppend(); }
    virtual void cutLines() { CodeEditCore::cutLines(); }
    virtual void cutLinesAppend() { CodeEditCore::cutLinesAppend(); }
    virtual void cutMarked() { CodeEditCore::cutMarked(); }
    virtual void cutMarkedAppend() { CodeEditCore::cutMarkedAppend(); }
    virtual void copy() { CodeEditCore::copy(); }
    virtual void copyAppend() { CodeEditCore::copyAppend(); }
    virtual void copyLines() { CodeEditCore::copyLines(); }
    virtual void copyLinesAppend() { CodeEditCore::copyLinesAppend(); }
    virtual void copyMarked() { CodeEditCore::copyMarked(); }
    virtual void copyMarkedAppend() { CodeEditCore::copyMarkedAppend(); }
    QString makeString(const QString &text) { return CodeEditCore::makeString(text); }
    QString makeComment(const QString &text) { return CodeEditCore::makeComment(text); }
    QString makeHTML(const QString &text) { return CodeEditCore::makeHTML(text); }
    virtual void paste() { CodeEditCore::paste(); }
    virtual void pasteAsString() { CodeEditCore::pasteAsString(); }
    virtual void pasteAsComment() { CodeEditCore::pasteAsComment(); }
    virtual void pasteAsHTML() { CodeEditCore::pasteAsHTML(); }
    virtual void pasteAll() { CodeEditCore::pasteAll(); }
    virtual void cycleClipboardRing() { CodeEditCore::cycleClipboardRing(); }
    virtual bool save();
    virtual bool close(bool alsoDelete);
    virtual bool saveAs();
    virtual bool saveCopyAs();
    virtual bool saveAndClose();
    virtual void insertFile();
    virtual void lineIndent() { CodeEditCore::lineIndent(); }
    virtual void lineOutdent() { CodeEditCore::lineOutdent(); }
    virtual void commentSelection() { CodeEditCore::commentSelection(); }
    virtual void uncommentSelection() { CodeEditCore::uncommentSelection(); }
    virtual void swapCommentSelection() { CodeEditCore::swapCommentSelection(); }
    virtual void sortAscending() { CodeEditCore::sortAscending(); }
    virtual void sortDescending() { CodeEditCore::sortDescending(); }
    virtual void alignLeft() { CodeEditCore::alignLeft(); }
    virtual void alignRight() { CodeEditCore::alignRight(); }
    virtual void center() { CodeEditCore::center(); }
    virtual void columnize() { CodeEditCore::columnize(); }
    virtual void tabify() { CodeEditCore::tabify(); }
    virtual void tabify(int first, int last) { CodeEditCore::tabify(first, last); }
    virtual void untabify() { CodeEditCore::untabify(); }
    virtual void untabify(int first, int last) { CodeEditCore::untabify(first, last); }
    virtual void uppercase() { CodeEditCore::uppercase(); }
    virtual void lowercase() { CodeEditCore::lowercase(); }
    virtual void switchcase() { CodeEditCore::switchcase(); }
    virtual void camelcase() { CodeEditCore::camelcase(); }
    virtual void splitcase() { CodeEditCore::splitcase(); }
    void bookmarkToggle() override { CodeEditCore::bookmarkToggle(); }
    void bookmarkToggle(int fill) override { CodeEditCore::bookmarkToggle(fill); }
    void bookmarkNext() override { CodeEditCore::bookmarkNext(); }
    void bookmarkPrev() override { CodeEditCore::bookmarkPrev(); }
    void bookmarkFirst() override { CodeEditCore::bookmarkFirst(); }
    void bookmarkLast() override { CodeEditCore::bookmarkLast(); }
    void bookmarkClearAll() override { CodeEditCore::bookmarkClearAll(); }
    virtual void matchDelimiter() { CodeEditCore::matchDelimiter(); }
    virtual void matchDelimiterExtend() { CodeEditCore::matchDelimiterExtend(); }
    virtual void deleteLine() { CodeEditCore::deleteLine(); }
    virtual void deleteWord() { CodeEditCore::deleteWord(); }
    virtual void deleteStartOfLine() { CodeEditCore::deleteStartOfLine(); }
    virtual void deleteEndOfLine() { CodeEditCore::deleteEndOfLine(); }
    virtual void deleteSentence() { CodeEditCore::deleteSentence(); }
    virtual void transposeLines() { CodeEditCore::transposeLines(); }
    virtual void transposeWords() { CodeEditCore::transposeWords(); }
    virtual void duplicateLine() { CodeEditCore::duplicateLine(); }
    virtual void cast(const QString &type) { CodeEditCore::cast(type); }
    virtual void deleteTrailingWhitespace() { CodeEditCore::deleteTrailingWhitespace(); }
    void surround(const QString &before, const QString &after) { CodeEditCore::surround(before, after); }
    virtual void findNextFunction() {}
    virtual void findPrevFunction() {}
    virtual void gotoFunction() {}
    virtual void deleteBreakpoint();
    virtual void toggleBreakpoint();
    virtual void toggleBreakpointEnable();
    virtual void find();
    virtual void findDialog();
    virtual void findIncremental();
    virtual void findMethod() { findMethodOrInclude(true); }
    virtual void findInclude() { findMethodOrInclude(false); }
    virtual void replace();
    virtual void findMethodOrInclude(bool methods);
    virtual void replaceNext() { CodeEditCore::replaceNext(); }
    virtual void replaceAll() { CodeEditCore::replaceAll(); }
    virtual void markAll() { CodeEditCore::markAll(); }
    virtual void markAllSelected() { CodeEditCore::markAllSelected(); }
    virtual void markAll(const FindParameters &parameters) { CodeEditCore::markAll(parameters); }
    virtual void findNext() { CodeEditCore::findNext(); }
    virtual void findPrev() { CodeEditCore::findPrev(); }
    virtual void findNextSelected() { CodeEditCore::findNextSelected(); }
    virtual void findPrevSelected() { CodeEditCore::findPrevSelected(); }
    bool find(CodeBufferPosition start, const QString &findString, const FindParameters &options) override
    {
        return CodeEditCore::find(start, findString, options);
    }
    virtual void setOverwrite(bool on) { CodeEditCore::setOverwrite(on); }
    virtual void help() { emit help(getCurrentText()); }
    // The search box over the open editors: when the file name (without directory) holds the
    // text, both lower-cased, the editor reports itself to visited (the history's record of a
    // visit) with channel "Open Editors". Editors without a file name report nothing; an empty
    // visited (no history installed) does nothing either.
    void spotlightFind(const QString &text, const SpotlightVisited &visited) const;
    void tieBraces(const QList<CodeEditSelection> &sourceRanges) { CodeEditCore::tieBraces(sourceRanges); }
    virtual void checkSyntax();
    void increaseTextSize();
    void decreaseTextSize();
    void restoreTextSize();
    void saveTextSize();
    void print() {}
    // Flips the owner's write permission of the document's file (all write bits off when the
    // owner may write); failures to read or change the mode are ignored.
    void toggleReadOnly();
    void caretOn() { setCaretVisible(true, caret()); }
    void caretOff() { setCaretVisible(false, caret()); }
    void linesChanged();
    void blinkSlot();
    void mouseTick();

signals:
    void finished();
    void editorFocused();
    void error(const QString &text);
    void message(const QString &text);
    void note(const QString &text);
    void dataTipRequested(CodeEdit *editor, int line, const QString &text);
    void marginTipRequested(CodeEdit *editor, int line);
    void renamed(Edit *editor);
    void saved(Edit *editor);
    void numberOfLinesChanged(int line, int delta);
    void readOnlyFileEdit();
    void help(const QString &str);
    void textCut(const QString &text);
    void textCopied(const QString &text);

protected:
    bool event(QEvent *event) override;
    // The completion worker's ready event: presented while the editor has the focus.
    void customEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    virtual void controlClick(QMouseEvent *event) { mouseDoubleClickEvent(event); }
    virtual void controlMove(QMouseEvent *) {}
    virtual void marginClick(QMouseEvent *event);

    // Painting.
    void drawContents(QPainter *painter, const QRect &area);
    void drawLine(QPainter *painter, int line, QCodeLine *codeLine);
    void drawSelectionLine(QPainter *painter, int line, const QColor &color);
    void drawMarginPixmap(QPainter *painter, int line, const QPixmap *pixmap);
    // The digit of a numbered bookmark over its mark, placed as drawMarginPixmap places the mark.
    void drawBookmarkDigit(QPainter *painter, int line, const QPixmap &mark, int digit);
    void flipCaret(QPainter *painter, const CodeBufferPosition &position);
    QPixmap *bookmarkPixmap(int fill);

    // Hooks of the model.
    void repaintAll() override { update(); }
    void repaintLines(int first, int last) override;
    void viewScrolled(int fromTop) override;
    void caretMoved(const CodeBufferPosition &from) override;
    void verticalScrolled() override;
    void horizontalScrolled() override;
    int caretPointX() const override;
    int characterWidth() const override { return m_charWidth; }
    int textAreaWidth() const override { return editorWidth(); }
    void notifyFinished() override { emit finished(); }
    void notifyMessage(const QString &text) override { emit message(text); }
    void notifyLinesChanged(int line, int delta) override;
    void notifyReadOnlyFileEdit() override { emit readOnlyFileEdit(); }
    void overwriteChanging(bool done) override;
    void notifyNote(const QString &text) override { emit note(text); }
    void closePopup() override { clearSuggestion(true); }
    bool replaceInSelection() const override { return m_findDialogOpen && s_findDialogs && s_findDialogs->useSelection(this); }
    void notifyError(const QString &text) override { emit error(text); }
    void beep() override;
    QString clipboardText() const override;
    void setClipboardText(const QString &text) override;
    void notifyTextCut(const QString &text) override { emit textCut(text); }
    void notifyTextCopied(const QString &text) override { emit textCopied(text); }
    // Draws the connector between the two mates over the painted text.
    void flipBrace(QPainter *painter);

private:
    // What the key handler does with a key: run its bound command, add a digit to the repeat
    // count, type its text, or leave it to the window.
    enum KeyUse { KeyBound, KeyDigit, KeyTypes, KeyIgnored };
    KeyUse keyUse(const QKeyEvent *event) const;
    // Whether a text may be typed: not empty and without control characters.
    static bool isTypeable(const QString &text);
    QByteArray boundSlot(int code) const;
    // The runs of a line for measuring: its expanded text and, per run, the font variant.
    struct FontRun {
        int start, length, font;
    };
    std::vector<FontRun> fontRuns(QCodeLine *line, QString &expanded);
    void setFonts();
    void updateWindowSize();
    void fillKeyMaps();
    // The line's text with tabs expanded (marked with U+00BB and blanks with U+00B7 when
    // whitespace is shown).
    QString expandedText(const QString &text, bool markWhitespace) const;
    // The colouring stream of an expanded line into the drawing buffer.
    const ushort *drawingStream(const QString &expanded, const QCodeLine *line);
    void restartBlink();
    QColor textAreaBackground() const;
    // The part of the widget the text and margin rows paint (the scroll bars excluded).
    QRect textArea() const;
    // Schedules the repaint of the window rows of lines first to last (last may be INT_MAX).
    void updateLines(int first, int last);
    // Brings the colouring up to date and schedules the rows whose colours it changed.
    void syncColouring();

    bool saveTo(const Path &path, bool copy);
    // createBackupFiles, telling the user when the backups could not be kept (the save is then
    // not made).
    bool keepBackupsBeforeSaving(const Path &path);
    void dragSelectionOut();
    void setDragCaret(bool on);
    MouseMode m_mouseMode = MouseNone;
    QPoint m_mousePoint;
    bool m_mouseMoved = false;
    bool m_marginPress = false;
    QTimer m_mouseTimer;
    QTimer m_suggestionTimer;
    bool m_restartCompletion = false;
    // The completion popup's part of the key handling; true when the popup took the key.
    bool suggestionPopupKey(QKeyEvent *event);
    CodeBufferPosition m_wordFirst{-1, -1}, m_wordSecond{-1, -1};
    CodeBufferPosition m_dragStart{0, 0};
    bool m_dragCaret = false;
    bool m_dragAllowed = false;
    qint64 m_dragScrollTime = 0;
    QString m_tipText;
    static bool s_copyOnMouseSelect, s_pasteOnMiddleButton;
    static DragStarter s_dragStarter;
    static QPointer<QWidget> s_suggestionPopup;
    static CodeEditFindDialogs *s_findDialogs;
    static bool s_popupDiagnostics, s_boldPopupDiagnostics;
    bool m_findDialogOpen = false;
    static QString askFile(bool save, QWidget *parent, const QString &start);
    Path m_path;
    bool m_named = false;
    int m_iconGutterWidth = 30;
    LineNumberMode m_lineNumberMode = NoNumbers;
    bool m_highlightBookmarkLine = false;
    bool m_highlightBreakpointLine = false;
    bool m_highlightCursorLine = false;
    bool m_highlightExecutionLine = true;
    bool m_showDiagnosticIcons = false;
    int m_executionLine = -1;
    bool m_viewWhitespace = false;
    bool m_doubleBuffering = true;
    bool m_caretWanted = false;
    bool m_caretDrawn = false;
    bool m_mouseInside = false;
    int m_wheelRemainder = 0;
    CodeSyntaxChecker *m_syntaxChecker = nullptr;

    int m_lineHeight = 1;
    int m_ascent = 0;
    // The margin width of the last paint: rows alone can be repainted while it holds.
    int m_paintedMarginWidth = -1;
    // The blank's advance in the main font, fractional: the width of a cell of a fixed-pitch
    // line. m_charWidth is it rounded, for the callers that count in whole pixels.
    qreal m_cellWidth = 1;
    int m_charWidth = 1;
    bool m_fixedPitch = true;
    QFont m_mainFont;
    std::array<QFont, 8> m_fonts;
    QFont m_marginFont;
    int m_digitWidth = 1;
    QFont m_printFont;
    std::array<QFont, 8> m_printFonts;
    int m_printLineHeight = 1;
    int m_printAscent = 0;
    PrintParameters m_printParameters;
    int m_linesPerPage = 1;

    QScrollBar *m_vbar = nullptr;
    QScrollBar *m_hbar = nullptr;
    QFrame *m_corner = nullptr;
    QTimer m_blinkTimer;
    QMap<int, QByteArray> m_standardKeyMap;
    QMap<int, QByteArray> m_viKeyMap;

    static CodeEditColorScheme s_colorScheme;
    static bool s_allowDragDropEditing;
    static QString s_defaultCodec;
    static int s_backupDepth;
    static FileDialog s_saveDialog, s_openDialog;
    static QColor s_bookmarkColor, s_executionFocusedColor, s_executionNonFocusedColor, s_breakpointColor;
};

// The character with its case switched: lower when it equals its upper form, else upper.
QChar &switchCase(QChar &c);
// n copies of the character; a null string for n below 1.
QString repeat(const QChar &c, int n);
