// The editor widget of source files and listings: the editor model of CodeEditCore shown with
// a margin of pictures and line numbers, coloured text, a caret and two scroll bars, taking
// keys, the wheel and focus, and printing page by page.
#pragma once

#include "foundation/Bookmark.h"
#include "foundation/Path.h"
#include "ide/editor/CodeEditColorScheme.h"
#include "ide/editor/PrintInterface.h"
#include "ide/editor/core/CodeEditCore.h"

#include <QFont>
#include <QMap>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <array>
#include <vector>

class QFrame;
class QScrollBar;

class CodeEdit : public QWidget, public CodeEditCore, public PrintInterface
{
    Q_OBJECT
    Q_PROPERTY(bool canUndo READ canUndo)
    Q_PROPERTY(bool canRedo READ canRedo)
    Q_PROPERTY(bool selecting READ selecting)
    Q_PROPERTY(bool modified READ modified)
    Q_PROPERTY(bool isSaved READ isSaved)
    Q_PROPERTY(bool canCheckSyntax READ canCheckSyntax)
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

    // What cut and copy do without a selection (the clipboard commands read it). Stored in
    // "Text Editor/Cut Action" and "Copy Action" by number: append only.
    enum CutCopyAction : int { CutCopyNothing = 0, CutCopyLine = 1, CutCopyWord = 2 };
    static void setCutAction(CutCopyAction a) { s_cutAction = a; }
    static void setCopyAction(CutCopyAction a) { s_copyAction = a; }
    static CutCopyAction cutAction() { return s_cutAction; }
    static CutCopyAction copyAction() { return s_copyAction; }
    void setAllowDragDropEditing(bool on);
    static bool allowDragDropEditing() { return s_allowDragDropEditing; }

    // The document as a location: the file, the caret line (1-based) and its trimmed text.
    Bookmark bookmark() const;
    // From the file's permission bits when it exists: writable (0) or read-only file (1).
    void refreshModState();

    // The lines of the text (the document's whole text as a list).
    QStringList lines() const { return getAllText(); }
    using CodeEditCore::setText;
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
    static void setHighlightFind(const QRegularExpression &expression) { s_highlightFind = expression; }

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
    void setExecutionLine(int line);
    int executionLine() const { return m_executionLine; }
    virtual void setTabSize(int size);
    void increaseTabSize();
    void decreaseTabSize();
    bool viewingWhitespace() const { return m_viewWhitespace; }
    virtual int addressWidth() const { return 4; }
    virtual int lineAddress(int) { return -1; }
    virtual int breakpointState(int, const QCodeLine *) { return NoBreakpoint; }
    virtual void setBreakpointState(int, BreakpointState) {}
    virtual void aboutToDrawEOF() {}
    void setParser(CodeEditParser *parser);
    CodeEditParser *parser() const { return m_buffer.parser(); }
    void setSyntaxChecker(void *checker);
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

public slots:
    void setTopLine(int line) override;
    void setLeftColumn(int column) override;
    void undo() override { CodeEditCore::undo(); }
    void redo() override { CodeEditCore::redo(); }
    void undoAll() override { CodeEditCore::undoAll(); }
    void redoAll() override { CodeEditCore::redoAll(); }
    void deleteBack() override { CodeEditCore::deleteBack(); }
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
    void increaseTextSize();
    void decreaseTextSize();
    void restoreTextSize();
    void print() {}
    // Flips the owner's write permission of the document's file (all write bits off when the
    // owner may write); failures to read or change the mode are ignored.
    void toggleReadOnly();
    void caretOn() { setCaretVisible(true, caret()); }
    void caretOff() { setCaretVisible(false, caret()); }
    void linesChanged();
    void blinkSlot();

signals:
    void finished();
    void message(const QString &text);
    void numberOfLinesChanged(int line, int delta);
    void readOnlyFileEdit();
    void editorFocused();

protected:
    bool event(QEvent *event) override;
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

    // Painting.
    void drawContents(QPainter *painter, const QRect &area);
    void drawLine(QPainter *painter, int line, QCodeLine *codeLine);
    void drawSelectionLine(QPainter *painter, int line, const QColor &color);
    void drawMarginPixmap(QPainter *painter, int line, const QPixmap *pixmap);
    void flipCaret(QPainter *painter, const CodeBufferPosition &position);
    QPixmap *bookmarkPixmap(int fill);

    // Hooks of the model.
    void repaintAll() override { update(); }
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

private:
    // What the key handler does with a key: run its bound command, add a digit to the repeat
    // count, type its text, or leave it to the window.
    enum KeyUse { KeyBound, KeyDigit, KeyTypes, KeyIgnored };
    KeyUse keyUse(const QKeyEvent *event) const;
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

    Path m_path;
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
    void *m_syntaxChecker = nullptr;

    int m_lineHeight = 1;
    int m_ascent = 0;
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
    static CutCopyAction s_cutAction, s_copyAction;
    static bool s_allowDragDropEditing;
    static QRegularExpression s_highlightFind;
    static QColor s_bookmarkColor, s_executionFocusedColor, s_executionNonFocusedColor, s_breakpointColor;
};

// The character with its case switched: lower when it equals its upper form, else upper.
QChar &switchCase(QChar &c);
// n copies of the character; a null string for n below 1.
QString repeat(const QChar &c, int n);
