// The editor without its window: the text in a line store, the caret and selection, update
// batches with undo and redo, the editing primitives, typing, and the caret motion and selection
// commands. The editor widget (CodeEdit) derives from it and supplies pixels, painting and
// signals through the virtual hooks at the end; on its own it models a window of linesInWindow
// lines and columnsInWindow one-pixel columns, which is what the model tests drive.
#pragma once

#include "ide/editor/core/CodeBuffer.h"
#include "ide/editor/core/CodeEditFile.h"
#include "ide/editor/core/CodeEditSettings.h"
#include "ui/toolkit/guibuilder/CodeEditTemplate.h"
#include "ide/editor/core/CodeEditTransaction.h"
#include "ide/editor/core/Edit.h"
#include "foundation/FindParameters.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class CodeEditCore : public Edit
{
public:
    // Flags of an update batch.
    enum UpdateFlag : int {
        RepaintAll = 2,
        Wrap = 4,        // read only by charLeft(int) and charRight(int)
        Extend = 8,      // anchor 0 takes the caret at the outermost open, anchor 1 at a close
        Deselect = 16,   // an existing selection is dropped at the outermost open and at a close
        KeepView = 32,   // the outermost close does not scroll the caret into view
        Silent = 64,     // the outermost close does not emit finished
        Scrolled = 128,
        Centre = 512,    // scrolling a far caret into view centres it
        ClosePopup = 1024,
    };

    CodeEditCore();
    ~CodeEditCore() override;
    CodeEditCore(const CodeEditCore &) = delete;
    CodeEditCore &operator=(const CodeEditCore &) = delete;

    QCodeBuffer &buffer() { return m_buffer; }
    const QCodeBuffer &buffer() const { return m_buffer; }
    CodeEditSettings &settings() { return m_settings; }
    const CodeEditSettings &settings() const { return m_settings; }

    // --- View state (the window's size in lines and columns, scroll position) ---
    int topLine() const { return m_topLine; }
    int leftColumn() const { return m_leftColumn; }
    int linesInWindow() const { return m_linesInWindow; }
    int columnsInWindow() const { return m_columnsInWindow; }
    void setWindowSize(int lines, int columns);
    virtual void setTopLine(int line);
    virtual void setLeftColumn(int column);
    void scrollWindow(int lines);
    void scrollUp() { scrollWindow(1); }
    void scrollDown() { scrollWindow(-1); }
    void scrollTop();
    void scrollMiddle();
    void scrollBottom();
    bool isOnPage(int line) const { return line >= m_topLine && line < m_topLine + m_linesInWindow; }
    bool lineVisible(const CodeBufferPosition &p) const { return isOnPage(p.line); }
    bool atTop() const { return m_topLine == 0; }
    bool atBottom() const { return m_topLine >= lineCount() - m_linesInWindow - 1; }
    // Scrolls the position into view; true when it was not in view (testOnly: only tells).
    bool testCaretVisible(const CodeBufferPosition &position, bool centre, bool testOnly);
    void ensureCaretVisible(bool centre);
    static bool marginsEnabled() { return s_marginsEnabled; }
    static void setMarginsEnabled(bool on) { s_marginsEnabled = on; }
    static int topMargin() { return s_topMargin; }
    static int bottomMargin() { return s_bottomMargin; }
    static void setTopMargin(int n) { s_topMargin = n; }
    static void setBottomMargin(int n) { s_bottomMargin = n; }
    static void setLeftMargin(int n) { s_leftMargin = n; }
    static void setRightMargin(int n) { s_rightMargin = n; }

    // --- Positions ---
    CodeEditScreenPosition screenPositionOf(const CodeBufferPosition &position) const;
    CodeBufferPosition bufferPositionOf(const CodeEditScreenPosition &position) const;
    int tabSize() const { return m_settings.tabSize; }

    // --- Update batches and undo ---
    void beginUpdate(int flags, CodeEditIcon icon);
    void beginUpdate() { beginUpdate(0, IconMacro); }
    void beginUpdate(int flags) { beginUpdate(flags, IconMacro); }
    void beginUpdate(CodeEditIcon icon) { beginUpdate(0, icon); }
    void beginUpdate(bool centre) { beginUpdate(centre ? Centre : 0, IconMacro); }
    void endUpdate(int flags = 0);
    int updateDepth() const { return m_depth; }
    void setMatesHighlighted(bool on) { m_matesHighlighted = on; }

    virtual void undo();
    virtual void redo();
    virtual void undoAll();
    virtual void redoAll();
    // Most recent step first; the lists own their transactions.
    const QList<CodeEditTransaction *> &undoActions() const { return m_undoList; }
    const QList<CodeEditTransaction *> &redoActions() const { return m_redoList; }
    bool canUndo() const { return !m_undoList.isEmpty(); }
    bool canRedo() const { return !m_redoList.isEmpty(); }
    void clearUndoList();
    void clearRedoList();
    void clearUndoRedoList();
    static CodeEditSettings::UndoMode undoMode() { return s_undoMode; }
    static void setUndoMode(CodeEditSettings::UndoMode mode) { s_undoMode = mode; }
    bool modified() const override;
    void resetModified() override;
    bool isAvailable(Command command) const override;

    // --- Text ---
    int lineCount() const { return m_buffer.count(); }
    QChar charAt(const CodeBufferPosition &position) const;
    QChar charAtCaret() const { return charAt(m_caret); }
    QChar charBeforeCaret() const;
    bool caretAtFileStart() const { return m_caret == CodeBufferPosition(0, 0); }
    static bool isWordChar(const QChar &c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }
    QString getText(CodeBufferPosition from, CodeBufferPosition to) const { return m_buffer.text(from, to); }
    QString text() const;
    QStringList getAllText() const;
    // Replaces the text without recording it: undo lists, caret and modified state stay.
    virtual void setText(const QStringList &lines);
    void setText(const QString &text);
    virtual void clear();
    bool needsParsing();
    int sequenceNumber() const { return m_sequence; }

    // --- Modification state ---
    bool isReadOnly() const { return m_modState != Writable; }
    bool canEdit() const;
    // Whether the text may be changed now; the IDE editor checks the file out first.
    virtual bool okToModify();
    void setModState(ModState state, bool force);
    static bool overwrite() { return s_overwrite; }
    void setOverwrite(bool on);
    void overwriteToggle() { setOverwrite(!overwrite()); }
    virtual bool isSaved() const { return false; }
    bool canCheckSyntax() const { return m_hasSyntaxChecker; }

    // --- Editing primitives (record: the change becomes an action of the open step) ---
    void insertText(const CodeBufferPosition &position, const QString &text, bool record);
    void deleteText(const CodeBufferPosition &from, const CodeBufferPosition &to, bool record);
    void replaceText(const CodeBufferPosition &position, const QString &oldText, const QString &newText, bool record);
    void sync(const CodeBufferPosition &position);
    void fillVirtualSpace(const CodeBufferPosition &position);
    void deleteText(const CodeEditSelection &selection);
    void deleteSelectedText();

    // --- Editing operations ---
    void insertText(const QString &text);
    void insertText(char c) { insertText(QString(QLatin1Char(c))); }
    void insertHardTab() { insertText(QStringLiteral("\t")); }
    void insertText(int line, const QStringList &strings);
    void typing(const QString &text);
    void replaceCharAtCaret(const QChar &c);
    virtual void deleteBack();
    virtual void deleteForward();
    void del();
    virtual void enter();
    virtual void breakLine();
    virtual void insertLineAbove();
    virtual void insertLineBelow();
    virtual void tab();
    virtual void backtab();
    // Encloses the selection in the two texts; the selection stays on the enclosed text (a
    // bracket typed over a selection).
    void encloseSelection(const QString &before, const QString &after);
    // Puts the texts around the selection, or around the word at the caret, or on both sides
    // of the caret; the selection is dropped. Nothing while a macro is being recorded.
    void surround(const QString &before, const QString &after);
    // A key's text typed at the caret with the undo-mode merging of typed keys (shiftControl:
    // Shift and Control were held). Returns false when the document may not be modified.
    bool typeKey(const QString &text, bool shiftControl);

    // --- Caret and selection ---
    CodeBufferPosition caret() const { return m_caret; }
    CodeBufferPosition preferredPosition() const { return m_preferred; }
    void setCaret(const CodeBufferPosition &position, bool allowVirtual);
    void setCaretX(int column, bool allowVirtual) { setCaret({m_caret.line, column}, allowVirtual); }
    void setCaretY(int line, bool allowVirtual) { setCaret({line, m_caret.column}, allowVirtual); }
    void moveCaret(int column, int line);
    void moveCaretBy(int lines, int columns) { setCaret({m_caret.line + lines, m_caret.column + columns}, false); }
    void setAnchor(int which, const CodeBufferPosition &position) { m_anchor[which ? 1 : 0] = position; }
    CodeBufferPosition anchor(int which) const { return m_anchor[which ? 1 : 0]; }
    void swapAnchors();
    void limitCursor();
    void downLine();
    CodeBufferPosition lineStartPos(int column) const { return {m_caret.line, column}; }
    CodeBufferPosition lineEndPos(int offset) const { return {m_caret.line, int(m_buffer.text(m_caret.line).size()) + offset}; }
    CodeBufferPosition fileStartPos() const { return {0, 0}; }
    CodeBufferPosition fileEndPos() const;
    // The repeat count: returns it (1 when none) and resets it.
    int argument();
    // Sets the repeat count; a count other than 0 is shown as "Argument: n".
    void setArgument(int n);
    int pendingArgument() const { return m_argument; }

    // The motions in a batch opened and closed with the flags.
    void charLeft(int flags);
    void charRight(int flags);
    void lineUp(int flags);
    void lineDown(int flags);
    void pageUp(int flags);
    void pageDown(int flags);
    void wordLeft(int flags);
    void wordRight(int flags);
    void wordLeftEnd(int flags);
    void wordRightEnd(int) {}
    void lineStartToggle(int flags);
    void documentStart(int flags);
    void documentEnd(int flags);
    void lineEnd(int flags);

    // The motion commands.
    void charLeft();
    void charLeftNoWrap();
    void charLeftExtend();
    void charRight();
    void charRightNoWrap();
    void charRightExtend();
    void wordLeft();
    void wordLeftExtend();
    void wordLeftEnd();
    void wordLeftEndExtend();
    void wordRight();
    void wordRightExtend();
    void wordRightEnd();
    void wordRightEndExtend();
    void lineUp();
    void lineUpExtend();
    void lineUpChunk();
    void lineDown();
    void lineDownExtend();
    void lineDownChunk();
    void pageUp();
    void pageUpExtend();
    void pageDown();
    void pageDownExtend();
    void topOfWindow();
    void topOfWindowExtend();
    void bottomOfWindow();
    void bottomOfWindowExtend();
    void documentStart();
    void documentStartExtend();
    void documentEnd();
    void documentEndExtend();
    void lineStartToggle();
    void lineStartToggleExtend();
    void lineEnd();
    void lineEndExtend();
    void lineStart();
    void lineStartFirstNonSpace();
    void textStart();
    void lineNextEnd();

    // Selection.
    bool selecting() const;
    CodeEditSelection selection() const { return {m_anchor[0], m_anchor[1]}; }
    bool isInSelection(const CodeBufferPosition &position) const;
    CodeEditSelection wholeLineSelection() const;
    QString getSelectedText() const { return m_buffer.text(selection()); }
    QString currentWord() const;
    QString getCurrentText(bool *isWord = nullptr) const;
    void deselect();
    void setSelection(const CodeEditSelection &selection);
    void makeWholeLineSelection();
    void selectAll();
    void selectLine();
    void selectWord() { selectWord(true); }
    void selectWord(bool skip);


    // --- File contents (the widget opens and names files; see CodeEditFile.h) ---
    // The encoding by name: "Default" asks the next load to detect it, null is the locale's.
    const QString &codecName() const { return m_codecName; }
    void setCodecName(const QString &name) { m_codecName = name; }
    int lineEnding() const { return m_lineEnding; }
    void setLineEndingCR() { m_lineEnding = 2; }
    void setLineEndingLF() { m_lineEnding = 1; }
    void setLineEndingCRLF() { m_lineEnding = 0; }
    qint64 sizeInBytes() const { return m_sizeInBytes; }
    void setSizeInBytes(qint64 size) { m_sizeInBytes = size; }
    // Replaces the text by a file's bytes: the selection and both undo lists go, the save
    // point is set, the encoding (for "Default") and line ending are detected. False when there
    // is no codec for the codec name (nothing changes then); inconsistent tells whether the
    // line breaks were of mixed kinds (they are all LF now).
    bool loadBytes(const QByteArray &bytes, const QString &defaultCodec, bool *inconsistent = nullptr);
    // The same for the file's bytes read again (a reload): the changes from the text shown are
    // found by a line diff and told hunk by hunk (the last first, so that each one's line
    // numbers still hold), so marks of kept lines stay on them; the caret and the top line go
    // where their lines went.
    bool reloadBytes(const QByteArray &bytes, const QString &defaultCodec, bool *inconsistent = nullptr);
    // The text as the file's bytes in the codec and line ending.
    QByteArray fileBytes() const;
    // Whether every line can be written in the codec; the number of the first that cannot
    // goes to badLine (-1 when all can).
    bool canEncodeText(int *badLine = nullptr) const;

    // --- Whitespace, indentation and tabs ---
    int whitespaceLength(const QString &text, int start) const;
    static int countLeadingWhitespace(const QString &text);
    int indentLength(int line) const;
    QString getWhitespaceString(bool useTabs, int tabSize, int width, int start) const;
    void insertWhitespace(bool useTabs, const CodeBufferPosition &position, int width, bool record);
    void insertWhitespace(const CodeBufferPosition &position, int width, bool record)
    {
        insertWhitespace(m_settings.useTabs, position, width, record);
    }
    void insertWhitespace(int width) { insertWhitespace(m_settings.useTabs, m_caret, width, true); }
    void replaceWhitespace(int line, bool useTabs);
    void lineIndent();
    void lineOutdent();
    void lineIndent(int line);
    void lineOutdent(int line);
    void tabify();
    void untabify();
    void tabify(int first, int last);
    void untabify(int first, int last);
    void deleteTrailingWhitespace();
    void deleteTrailingWhitespace(int line);
    void deleteLeadingWhitespace(int line);

    // --- Find, replace and mark ---
    // The options the find commands run on (the environment's find settings; one per program).
    static FindParameters &findSettings() { return s_findSettings; }
    virtual bool find(CodeBufferPosition start, const QString &findString, const FindParameters &options);
    void findNext();
    void findPrev();
    void findNextSelected();
    void findPrevSelected();
    int countMatches(const QString &text) const;
    int matchNumber(const QString &text) const;
    // The same under find options (regular expression, whole word, match case), counted as
    // find() visits them: every non-empty match, one starting at each position.
    int countMatches(const QString &text, const FindParameters &options) const;
    int matchNumber(const QString &text, const FindParameters &options) const;
    void replaceNext();
    void replaceAll();
    void markAll();
    void markAll(const FindParameters &parameters);
    void markAllSelected();
    void gotoLine(int line, int column = -1);
    void gotoLine(int line, const QString &text);
    void gotoLine(int line, int column, const QString &text);
    void gotoLineAndSelect(int line, const QString &text);
    void putCursorOn(const QString &text);
    void putCursorOn(int pos, int len);
    const QRegularExpression &findExpression() const { return m_findExpression; }
    // The find highlight every editor paints (one per program).
    static const QRegularExpression &highlightFindExpression() { return s_highlightFindRegexp; }
    static const FindParameters &highlightFindOptions() { return s_highlightFindOptions; }
    static void setHighlightFindExpression(const QRegularExpression &e) { s_highlightFindRegexp = e; }

    // --- Text transformations ---
    void uppercase();
    void lowercase();
    void switchcase();
    void camelcase();
    void splitcase();
    virtual void uppercaseSelection();
    virtual void lowercaseSelection();
    virtual void switchcaseSelection();
    virtual void camelcaseSelection();
    virtual void splitcaseSelection();
    virtual void uppercaseChar();
    virtual void lowercaseChar();
    virtual void switchcaseChar();
    virtual void uppercaseWord();
    virtual void lowercaseWord();
    virtual void switchcaseWord();
    void commentSelection();
    void uncommentSelection();
    void swapCommentSelection();
    void sortAscending();
    void sortDescending();
    void alignLeft();
    void alignRight();
    void center();
    void columnize();

    // --- Line and word editing ---
    void transposeLines();
    void transposeWords();
    void joinLines();
    void joinLinesWithoutSpace();
    void joinLines(bool withoutSpace);
    void duplicateLine();
    void deleteLine();
    void deleteWord();
    void deleteWordLeft();
    void deleteWordRight();
    void deleteStartOfLine();
    void deleteEndOfLine();
    void deleteSentence();
    void cast(const QString &type);
    // Inserts already-read text at the caret as one Paste step (the widget asks for the file).
    void insertFileText(const QString &text);

    // --- Delimiter matching ---
    struct Mate {
        bool shown = false;
        quint32 colour = 0; // 0xRRGGBB
        CodeBufferPosition firstStart{-1, -1}, firstEnd{-1, -1}, secondStart{-1, -1}, secondEnd{-1, -1};
    };
    const Mate &mate() const { return m_mate; }
    // The delimiter pairs of the installed parser as open/close characters (empty without one).
    QString delimiterPairs() const;
    bool findDelimiter(CodeBufferPosition &from, CodeBufferPosition &to, bool limited, bool &found) const;
    void highlightMate(QChar c);
    void matchDelimiter(bool extend);
    void matchDelimiter();
    void matchDelimiterExtend();
    void selectBlock();
    void tieBraces(const QList<CodeEditSelection> &sourceRanges);
    void hideMate();

    // --- Bookmarks (mark bit 0 with a fill number in bits 16-20) ---
    // The fill of bookmarks set without one (the bookmarks window's default fill).
    static int defaultBookmarkFill() { return s_defaultBookmarkFill; }
    static void setDefaultBookmarkFill(int fill) { s_defaultBookmarkFill = fill; }
    // Fill 0 removes the bookmark; fills above 31 (more than the five bits hold) are stored
    // as 31. Out-of-range lines are ignored.
    virtual void setBookmark(int line, int fill);
    // Fill 0 clears the mark; digit 1 to 9 marks a numbered bookmark (other digits: none).
    void setBookmarkIcon(int line, int fill, int digit = 0);
    virtual void clearBookmark(int line);
    static int bookmarkFill(quint32 mark) { return int((mark & QCodeLine::BookmarkFillMask) >> QCodeLine::BookmarkFillShift); }
    // The digit a line's bookmark shows (0: none, also for a line without a bookmark).
    int bookmarkDigit(int line) const;
    virtual void bookmarkToggle() { bookmarkToggle(s_defaultBookmarkFill); }
    virtual void bookmarkToggle(int fill);
    int bookmarkFind(int line, int step) const;
    virtual void bookmarkNext();
    virtual void bookmarkPrev();
    virtual void bookmarkFirst();
    virtual void bookmarkLast();
    virtual void bookmarkClearAll();

    // --- Clipboard commands ---
    // What cut and copy do without a selection. Stored in "Text Editor/Cut Action" and "Copy
    // Action" by number: append only.
    enum CutCopyAction : int { CutCopyNothing = 0, CutCopyLine = 1, CutCopyWord = 2 };
    static void setCutAction(CutCopyAction a) { s_cutAction = a; }
    static void setCopyAction(CutCopyAction a) { s_copyAction = a; }
    static CutCopyAction cutAction() { return s_cutAction; }
    static CutCopyAction copyAction() { return s_copyAction; }
    // "Text Editor/Cut Blank Lines": whether blank text replaces the clipboard.
    static void setCutBlankLines(bool on) { s_cutBlankLines = on; }
    static bool cutBlankLines() { return s_cutBlankLines; }
    void setClipboard(const QString &text, bool append);
    void cut();
    void cutAppend();
    void cutLines();
    void cutLinesAppend();
    void cutMarked();
    void cutMarkedAppend();
    void copy();
    void copyAppend();
    void copyLines();
    void copyLinesAppend();
    void copyMarked();
    void copyMarkedAppend();
    virtual void cut(bool append);
    virtual void copy(bool append);
    virtual void cutLines(bool append);
    virtual void copyLines(bool append);
    void cutMarked(bool append);
    void copyMarked(bool append);
    void paste();
    void pasteAsString();
    void pasteAsComment();
    void pasteAsHTML();
    void pasteAll();
    void paste(int command, const QString &text);
    void paste(const QString &text);
    void cycleClipboardRing();
    static QString makeString(const QString &text);
    static QString makeComment(const QString &text);
    static QString makeHTML(const QString &text);

    // A diagnostic's title as shown: a final bracketed category (after its blank) is split
    // off; a "[" only at index 0 is not taken.
    static void splitDiagnosticTitle(const QString &title, QString *text, QString *category);

    // --- Templates ---
    // Replaces the prefixLength characters before the caret by the template's expansion,
    // further lines indented by one space per character before the start, as one step
    // "Template Expansion"; then "Expanded template '<name>'".
    void expandTemplate(const CodeEditTemplate &t, int prefixLength);
    // The identifier at the caret with its start and end columns; a null word (start and end
    // untouched) when the caret is not just after or inside one.
    void getTemplateParameters(QString &word, int &start, int &end) const;

    // --- Keyboard macros (one recording for the program) ---
    struct CodeEditCommand {
        int command = 0;
        QString text;
        friend bool operator==(const CodeEditCommand &, const CodeEditCommand &) = default;
    };
    // 0 not recording, 1 recording, 2 paused.
    static int recordingState() { return s_recordingState; }
    static const QList<CodeEditCommand> &recording() { return s_recording; }
    static void startRecording();
    static void pauseRecording();
    static void resumeRecording();
    static void stopRecording();
    static void cancelRecording();
    virtual void playRecording();
    // Runs one recorded step as the user would (unknown values do nothing).
    virtual void playCommand(const CodeEditCommand &step);

protected:
    // --- Hooks for the widget; the model's defaults do nothing or count one pixel a column ---
    virtual void repaintAll() {}
    // Lines first to last (0-based; last INT_MAX: to the end of the text) changed; a view
    // without a finer repaint repaints everything.
    virtual void repaintLines(int /*first*/, int /*last*/) { repaintAll(); }
    // Adds lines to the repaint of the open batch (repainted at once outside a batch).
    void damageLines(int first, int last);
    // The rows of the shown mates.
    void damageMate();
    // The caret moved within a batch that asked for no full repaint.
    virtual void caretMoved(const CodeBufferPosition & /*from*/) {}
    virtual void verticalScrolled() {}
    // The top line moved from `fromTop`: a view that can move its picture repaints only the
    // rows the move uncovered (the lines an edit changed are repainted besides).
    virtual void viewScrolled(int /*fromTop*/) { repaintAll(); }
    virtual void horizontalScrolled() {}
    // Pixel x of the caret relative to the text area, the character width, the text area width.
    virtual int caretPointX() const;
    virtual int characterWidth() const { return 1; }
    virtual int textAreaWidth() const { return m_columnsInWindow * characterWidth(); }
    virtual void notifyFinished() {}
    virtual void notifyMessage(const QString &) {}
    virtual void notifyLinesChanged(int /*line*/, int /*delta*/) {}
    // An edit moved the text's lines: from the 1-based line `first` on they are `delta` lines
    // further down (or up). Unlike notifyLinesChanged, a line split or joined at a column other
    // than 0 keeps its number (the lines after it move), and a replacement of the whole text
    // moves nothing. Marks that belong to lines (breakpoints) follow this.
    virtual void notifyLinesMoved(int /*first*/, int /*delta*/) {}
    virtual void notifyReadOnlyFileEdit() {}
    // Appends a step to the program's recording while it records (state 1).
    virtual void recordCommand(int value, const QString &text = QString());
    // The system clipboard; the model keeps one text for the program.
    virtual QString clipboardText() const { return s_modelClipboard; }
    virtual void setClipboardText(const QString &text) { s_modelClipboard = text; }
    // Cut and copied texts offered to the clipboard ring, and the ring's texts.
    virtual void notifyTextCut(const QString &) {}
    virtual void notifyTextCopied(const QString &) {}
    virtual QString ringAllText() const { return QString(); }
    virtual QString ringCurrentText() const { return QString(); }
    virtual void ringNextItem() {}
    virtual void closePopup() {}
    virtual void overwriteChanging(bool /*done*/) {}
    virtual void checkIndent(bool entered);
    // Find reports (the widget's note and error signals).
    virtual void notifyNote(const QString &) {}
    virtual void notifyError(const QString &) {}
    virtual void beep() {}
    // Whether the open find dialog restricts replace all and mark all to the selection.
    virtual bool replaceInSelection() const { return false; }
    // Bookmarks a line found by mark all; the model sets the line's bookmark bit.
    virtual void markLine(int line);
    // Whether a keyboard macro is being recorded (surround and cast do nothing then).
    virtual bool recordingMacro() const { return s_recordingState == 1; }
    // The find text went to the front of the find history.
    virtual void addToFindHistory(const QString &) {}
    // Sends a status message only when no update batch is open.
    void sendMessage(const QString &text)
    {
        if (m_depth == 0)
            notifyMessage(text);
    }
    void setHasSyntaxChecker(bool on) { m_hasSyntaxChecker = on; }

    QCodeBuffer m_buffer;
    CodeEditSettings m_settings;
    bool m_needsParsing = true;

private:
    // A file's text replacing the buffer's (load and reload): begun, the buffer holds the lines
    // with no undo history inside an update for the caret to be placed; ended, the view is
    // repainted, the text unmodified and the file's codec, line ending and size kept.
    void beginTakingText(const QStringList &lines);
    void endTakingText(const CodeEditFile::Decoded &d, qint64 size, bool *inconsistent);

    void caseSelection(CodeEditIcon icon, QChar (*convert)(QChar));
    void caseChar(CodeEditIcon icon, QChar (*convert)(QChar));
    void caseCommand(int value, void (CodeEditCore::*selection)(), void (CodeEditCore::*word)());
    // The range of replace all and mark all: the selection or the whole buffer.
    CodeEditSelection findRange(bool *whole) const;
    void replaceSelectedLines(const CodeEditSelection &whole, const QStringList &texts);
    void restoreWholeLineSelection(const CodeEditSelection &whole);
    void align(int mode);
    void sortLines(bool ascending);
    bool findExpr(const QString &characters, bool forward, int &column, int &line, int maxLines) const;
    void setMate(CodeBufferPosition a, CodeBufferPosition b, quint32 colour);

    void dropSelection();
    void collapse(bool toStart);
    void countedCharMove(bool left, int flags);
    // Step 1 of the word-left rules: the line and column to start from, false at (0, 0).
    bool wordLeftStart(int &line, int &col, QString &text) const;
    void windowEdge(bool top, int flags, int value);
    quint64 headId() const;
    int lineLength(int line) const { return int(m_buffer.text(line).size()); }

    CodeBufferPosition m_caret{0, 0};
    CodeBufferPosition m_preferred{0, 0};
    CodeBufferPosition m_anchor[2] = {{-1, -1}, {-1, -1}};
    int m_topLine = 0;
    int m_leftColumn = 0;
    int m_linesInWindow = 1;
    int m_columnsInWindow = 999;
    int m_argument = 0;
    int m_sequence = 0;
    bool m_hasSyntaxChecker = false;

    int m_depth = 0;
    // The lines the open batch changed (first > last: none).
    int m_damageFirst = INT_MAX;
    int m_damageLast = -1;
    int m_batchFlags = 0;
    CodeBufferPosition m_caretAtBatchStart{0, 0};
    std::unique_ptr<CodeEditTransaction> m_open;
    bool m_caretAtTopFence = false;
    bool m_caretAtBottomFence = false;
    bool m_matesHighlighted = false;
    Mate m_mate;

    QString m_codecName;
    int m_lineEnding = 1;
    qint64 m_sizeInBytes = -1;
    QRegularExpression m_findExpression;
    QRegularExpressionMatch m_lastMatch;

    QList<CodeEditTransaction *> m_undoList;
    QList<CodeEditTransaction *> m_redoList;
    // The save point: the serial number of the step at the head of the undo list when the text
    // was loaded, saved or reset (0: the list was empty). Numbers, not addresses, so that a new
    // step made at the address of a deleted one is never taken for the save point.
    quint64 m_savePoint = 0;
    quint64 m_nextSerial = 1;

    static CodeEditSettings::UndoMode s_undoMode;
    static FindParameters s_findSettings;
    static int s_defaultBookmarkFill;
    static CutCopyAction s_cutAction, s_copyAction;
    static bool s_cutBlankLines;
    static QString s_modelClipboard;
    static QList<CodeEditCommand> s_recording;
    static int s_recordingState;
    static FindParameters s_highlightFindOptions;
    static QRegularExpression s_highlightFindRegexp;
    static bool s_overwrite;
    static bool s_marginsEnabled;
    static int s_topMargin, s_bottomMargin, s_leftMargin, s_rightMargin;
};
