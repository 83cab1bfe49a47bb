// The scrolling, append-only text view every log-like window is built on: a fixed-pitch view of
// a TextLogBuffer with colours, bold and underline from in-band escape sequences, a caret, mouse
// selection with auto-scroll, copy, optional paste, find and an optional line limit.
//
// Changes run between beginUpdate() and endUpdate(changes); the outermost endUpdate does the
// pending work once (trim, caret, selection, widest line, scroll bars, caret visible, repaint),
// so a burst of output costs one trimming pass and one repaint.
#pragma once

#include "ui/docking/dialogs/FindInterface.h"
#include "ui/docking/output/textlog/TextLogBuffer.h"

#include <QColor>
#include <QFrame>
#include <QImage>
#include <QPoint>
#include <QRawFont>
#include <QTimer>

class OmbrelPopupMenu;
class QScrollBar;

class TextLogWidget : public QFrame, public FindInterface
{
    Q_OBJECT
    Q_PROPERTY(int maximumLines READ maximumLines WRITE setMaximumLines)
    Q_PROPERTY(bool canPaste READ canPaste WRITE setPasteEnabled)

public:
    enum CaretStyle { NoCaret = 0, BlockCaret = 1, BarCaret = 2, UnderlineCaret = 3 };
    enum Change {
        ScrollBarsChanged = 0x01,
        EnsureCaretVisible = 0x02,
        SelectionCleared = 0x04,
        WidestLineChanged = 0x08,
        LinesAdded = 0x10,
        CaretToEnd = 0x20,
        RepaintNow = 0x40,
    };

    explicit TextLogWidget(QWidget *parent = nullptr, const char *name = nullptr);
    ~TextLogWidget() override;

    void setFont(const QFont &font);

    // Appends text: the first piece after splitting at line feeds goes on the last line, each
    // further piece starts a new line.
    virtual void append(const QString &text);
    void appendStringList(const QStringList &pieces);
    void appendLine(const QString &text);
    // A terminal's output: carriage returns, backspaces and bells act as on a terminal
    // (TextLogBuffer::appendTerminalText).
    void appendTerminalText(const QString &text);
    // Adds text to the last line; an ESC[2J in it clears the log first and only what follows
    // the last one is kept.
    void appendText(QString text);
    // The update an append asks for: the caret to the end, shown when the end was in view.
    int appendChanges() const;
    void setForegroundColor(int index);
    void setBackgroundColor(int index);
    void setBold(bool on);
    void setUnderline(bool on);

    QString text(int line) const { return m_buffer.text(line); }
    QString text(const TextLogPosition &from, const TextLogPosition &to) const { return m_buffer.text(from, to); }
    QString text() const { return m_buffer.text(); }
    QString selectedText() const { return m_buffer.selectedText(); }
    const TextLogBuffer &buffer() const { return m_buffer; }

    void deleteChars(int count, bool countLineBreaks);
    void deleteCharsToStartOfLine();
    void deleteLines(int count);
    // Replaces the text of the last line, leaving the caret where it is (a console edits its
    // input line there); the widest-line value only grows.
    void setLastLineText(const QString &text);
    virtual void input(const QString &text);

    void beginUpdate();
    void endUpdate(int changes);

    void setAlwaysShowHorizontalScrollBar(bool on) { m_alwaysHorizontal = on; }
    void setAlwaysShowVerticalScrollBar(bool on) { m_alwaysVertical = on; }
    void setEscapeCodesUserVisible(bool on) { m_escapesVisible = on; }
    void setEnsureCaretVisibleOnAppend(bool on) { m_ensureCaretOnAppend = on; }
    void setPasteEnabled(bool on) { m_pasteEnabled = on; }
    bool canPaste() const { return m_pasteEnabled; }
    bool canCopy() const { return m_buffer.hasSelection(); }

    int maximumLines() const { return m_maximumLines; }
    void setMaximumLines(int maximum);
    CaretStyle caretStyle() const { return m_caretStyle; }
    void setCaretStyle(CaretStyle style);
    int lines() const { return m_buffer.lineCount(); }
    int topLine() const { return m_topLine; }
    int leftColumn() const { return m_leftColumn; }
    bool viewingEOF() const { return m_viewingEnd; }
    TextLogPosition caret() const { return m_buffer.caret(); }
    void setCaret(const TextLogPosition &caret);
    QPoint caretPoint() const;
    int visibleLines() const { return m_visibleLines; }
    int visibleColumns() const { return m_visibleColumns; }
    int lineSpacing() const { return m_lineSpacing; }
    int characterWidth() const { return m_charWidth; }

    // Palette: index 0-7 in the normal or bright bank; other indexes read as 0, writes are ignored.
    QColor paletteColor(int index, bool bright) const;
    void setPaletteColor(int index, bool bright, const QColor &color);

    void ensureVisible(const TextLogPosition &position);
    void ensureCaretVisible() { ensureVisible(caret()); }
    TextLogScreenPosition screenPositionOf(const TextLogPosition &position) const
    {
        return m_buffer.screenPositionOf(position);
    }
    TextLogPosition bufferPositionOf(const TextLogScreenPosition &position) const
    {
        return m_buffer.bufferPositionOf(position);
    }
    // The stored position under a widget point, rounded to the nearest cell boundary; the line
    // is not clamped.
    TextLogPosition pointToPosition(const QPoint &point) const;
    void setUpScrollBars();

    void setAnchor(int which, const TextLogPosition &position) { m_buffer.setAnchor(which, position); }
    void setSelection(const TextLogPosition &a, const TextLogPosition &b);
    void invalidateSelection();
    bool isInSelection(const TextLogPosition &position) const { return m_buffer.isInSelection(position); }

    virtual bool displaySelection() const;
    virtual QColor selectionForegroundColor() const { return getSelectionForegroundColor(); }
    virtual QColor selectionBackgroundColor() const { return getSelectionBackgroundColor(); }
    static QColor getSelectionForegroundColor();
    static QColor getSelectionBackgroundColor();
    // Shared by every text log; an invalid colour means unset (an invalid background shows the
    // selection in inverse video).
    static void setGlobalSelectionColors(const QColor &foreground, const QColor &background);

    bool find(QRegularExpression &expression, bool backwards, bool wholeWord) override;
    virtual void addContextMenuItems(OmbrelPopupMenu *menu);

    QSize sizeForText(int columns, int lines) const;
    virtual QSize sizeForAllText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    virtual void copy();
    virtual void selectAll();
    virtual void paste();
    virtual void clear();
    virtual void find();
    void setContentsPos(int x, int y);
    void setContentsCenterLine(int y);

signals:
    void contentsMoving(int x, int y);
    void selectionChanged();

protected slots:
    void setTopLine(int line);
    void setLeftColumn(int column);
    void blinkCursor();
    void mouseTick();
    void vScrollBarValueChanged(int value);
    void hScrollBarValueChanged(int value);
    void pageUp();
    void pageDown();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    virtual void drawFrame(QPainter *painter);
    virtual void drawContents(QPainter *painter);
    void cancelSelecting();
    void resetCaret() { setCaretStyle(m_caretStyle); }

private:
    struct RowPainter;
    void setPainterAttributes(QPainter *painter, const TextLogDisplayAttributes &attributes, bool selected,
                              QColor &background) const;
    void drawLine(QPainter *painter, const QString *text, int y, int line, bool showSelection, bool &inSelection,
                  TextLogDisplayAttributes &attributes);
    void drawCaret(QPainter *painter, int x0, int y0);
    void drawCells(QPainter *painter, const QString &text, int x, int baseline, bool bold);
    int maxTopLine() const { return std::max(m_buffer.lineCount() - m_visibleLines, 0); }
    int maxLeftColumn() const { return std::max(m_buffer.widestLine() - m_visibleColumns + 1, 0); }
    void scrollTowards(const TextLogPosition &position);

    TextLogBuffer m_buffer;
    int m_topLine = 0;
    int m_leftColumn = 0;
    int m_maximumLines = 0;
    int m_visibleLines = 0;
    int m_visibleColumns = 0;
    int m_lineSpacing = 1;
    int m_charWidth = 1;
    int m_ascent = 0;
    bool m_alwaysHorizontal = false;
    bool m_alwaysVertical = false;
    bool m_escapesVisible = true;
    bool m_ensureCaretOnAppend = true;
    bool m_viewingEnd = true;
    bool m_pasteEnabled = false;
    bool m_focused = false;
    bool m_selecting = false;
    bool m_mouseMoved = false;
    bool m_caretDrawn = false;
    bool m_shownOnce = false;
    CaretStyle m_caretStyle = UnderlineCaret;
    int m_updateNesting = 0;
    int m_pending = 0;
    QColor m_palette[2][8];
    struct GlyphCells
    {
        QRawFont font;
        bool valid = false;
        quint32 index[256] = {};
    };
    GlyphCells m_glyphs[2]; // normal and bold
    QImage m_backBuffer;
    QTimer m_blinkTimer;
    QTimer m_mouseTimer;
    QPoint m_mousePoint;
    QScrollBar *m_vBar = nullptr;
    QScrollBar *m_hBar = nullptr;
    QWidget *m_corner = nullptr;
};
