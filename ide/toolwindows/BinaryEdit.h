// The hex editor: a document that shows a byte store as rows of 16 bytes (address, hex digit
// pairs, characters), with caret, selection, navigation, typing in overwrite or insert mode,
// undo, find, go-to, bookmarks and saving with numbered backups.
#pragma once

#include "ide/editor/core/Edit.h"
#include "ide/toolwindows/core/BinaryEditInterface.h"

#include <QFrame>
#include <QMap>
#include <QPixmap>
#include <QTimer>
#include <QVector>

#include <functional>
#include <memory>

class FileBinaryEdit;
class QAction;
class QScrollBar;
class OmbrelPopupMenu;

// One undo record: kind 1 insert, 2 write, 4 delete, 8 resize.
struct BinaryEditAction
{
    enum Kind : unsigned { Insert = 1, Write = 2, Delete = 4, Resize = 8 };
    unsigned kind = 0;
    unsigned address = 0;
    unsigned oldValue = 0;
    unsigned newValue = 0;
};

class BinaryEdit : public QFrame, public Edit
{
    Q_OBJECT
    Q_PROPERTY(bool canUndo READ canUndo)
    Q_PROPERTY(bool canRedo READ canRedo)
    Q_PROPERTY(bool canEdit READ canEdit)

public:
    // Opens a file store for the file (an empty path: a new, unnamed document).
    BinaryEdit(QWidget *parent, const char *name, Qt::WindowFlags flags, const Path &file);
    // Shows a store that stays its creator's.
    BinaryEdit(QWidget *parent, const char *name, Qt::WindowFlags flags, BinaryEditInterface *store);
    ~BinaryEdit() override;

    // Shared by every hex editor: false overwrites, true inserts into a growable store.
    static bool m_overwrite;

    BinaryEditInterface *store() const { return m_store; }
    unsigned caret() const { return m_caret; }
    unsigned anchor() const { return m_anchor; }
    unsigned top() const { return m_top; }
    bool highNibble() const { return m_highNibble; }
    bool textMode() const { return m_textMode; }
    int visibleRows() const;
    const QVector<BinaryEditAction> &undoList() const { return m_undo; }
    int undoIndex() const { return m_undoIndex; }
    const QVector<unsigned> &bookmarks() const { return m_bookmarks; }
    QString lastSearchText() const { return m_lastSearch; }
    QScrollBar *scrollBar() const { return m_scrollBar; }
    QAction *toggleExtendAction() const { return m_extendAction; }
    QAction *toggleTextHexAction() const { return m_textHexAction; }
    QAction *gotoLineAction() const { return m_gotoAction; }

    bool canUndo() const { return true; }
    bool canRedo() const { return true; }
    bool canEdit() const { return true; }

    void setSelection(unsigned position);
    void setSelection(unsigned anchor, unsigned caret);
    unsigned selLowAddress() const { return std::min(m_caret, m_anchor); }
    unsigned selHighAddress() const { return std::max(m_caret, m_anchor); }
    unsigned selBegin() const { return selLowAddress(); }
    unsigned selEnd() const { return selHighAddress(); }
    bool getAddress(const QPoint &point, unsigned *address);
    void flipCaret(QPainter *painter);
    void recordAction(unsigned kind, unsigned address, unsigned oldValue, unsigned newValue, bool = false);
    void clearUndoRedoList();
    void setRegionSize(int size);
    int regionSize() const { return m_regionSize; }
    void setHighlightRegions(bool on);
    bool highlightRegions() const { return m_highlightRegions; }
    void setFilename(const Path &path, bool flag = false);
    int marginWidth() const;
    int hexPosition() const;
    int asciiPosition() const;

    // The document operations.
    Path fileName() const;
    bool modified() const override;
    void resetModified() override;
    bool isReadOnly() const;
    void setModState(ModState, bool) {}
    void setCaption(const QString &text) { setWindowTitle(text); }
    QString statusNote() const;
    bool isAvailable(Command command) const override;
    bool load(const Path &path);
    // 1 saved or nothing to save, 0 not saved by choice, -1 cancelled or failed.
    int checkSaved();

    // Stand-ins for the file dialog, the paste-format choice and the question about unsaved
    // changes (tests and automated runs); empty functions restore the dialogs.
    static std::function<QString(QWidget *)> saveFileDialog;
    static std::function<bool(QWidget *, const QStringList &, QString &)> pasteFormatDialog;
    // The clipboard data by format: a stand-in for the system clipboard.
    static std::function<QMap<QString, QByteArray>()> clipboardData;

    // The context menu the editor shows (the caller deletes it).
    OmbrelPopupMenu *makeContextMenu();

public slots:
    void setData(QByteArray *data);
    void del();
    void undo();
    void redo();
    void paste();
    void selectAll();
    void bookmarkToggle();
    void bookmarkNext();
    void bookmarkPrev();
    void bookmarkFirst();
    void bookmarkLast();
    void bookmarkClearAll();
    void deleteBack();
    void deleteForward();
    void charLeft();
    void charLeftExtend();
    void charRight();
    void charRightExtend();
    void wordLeft();
    void wordLeftExtend();
    void wordRight();
    void wordRightExtend();
    void lineStart();
    void lineStartExtend();
    void lineEnd();
    void lineEndExtend();
    void lineUp();
    void lineUpExtend();
    void lineDown();
    void lineDownExtend();
    void pageUp();
    void pageUpExtend();
    void pageDown();
    void pageDownExtend();
    void sectorUp();
    void sectorUpExtend();
    void sectorDown();
    void sectorDownExtend();
    void documentStart();
    void documentStartExtend();
    void documentEnd();
    void documentEndExtend();
    void scrollUp();
    void scrollDown();
    void scrollWindow(int delta);
    void setTopLine(int row);
    void toggleTextHex();
    void find();
    void findAddress(unsigned int address);
    void findNextValue(unsigned int value);
    void findNextValue(QString text);
    bool save();
    bool saveAs();
    bool saveAs(const Path &path);
    bool saveAndClose();
    bool close(bool deleteIt);

signals:
    void renamed(Edit *edit);
    void saved(Edit *edit);
    void finished();
    void editorFocused();

protected slots:
    void blinkSlot();
    void toggleReadOnly();
    void toggleOverwrite();
    void toggleExtendFile();
    void gotoLine();
    void findNext();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void drawContents(QPainter *painter);

private:
    void init();
    void adoptStore(std::unique_ptr<FileBinaryEdit> store);
    // Moves the caret to a target that may lie below 0 (refused) or past the end.
    void moveTo(qint64 target);
    void moveExtend(qint64 target);
    // Moves without growing the file.
    void goFixed(unsigned address);
    void syncScrollBar();
    void updateScrollRange();
    void typeCharacter(QKeyEvent *event);
    void restartBlink();

    QTimer m_blinkTimer;
    int m_regionSize = 0;
    bool m_highlightRegions = true;
    BinaryEditInterface *m_store = nullptr;
    std::unique_ptr<FileBinaryEdit> m_ownStore;
    unsigned m_top = 0;
    unsigned m_caret = 0;
    unsigned m_anchor = 0;
    bool m_caretVisible = false;
    bool m_highNibble = true;
    QScrollBar *m_scrollBar = nullptr;
    QPixmap m_backBuffer;
    QAction *m_textHexAction = nullptr;
    QAction *m_gotoAction = nullptr;
    QAction *m_extendAction = nullptr;
    QMap<int, void (BinaryEdit::*)()> m_keyMap;
    QVector<BinaryEditAction> m_undo;
    int m_undoIndex = -1;
    QString m_lastSearch;
    bool m_textMode = false;
    QVector<unsigned> m_bookmarks;
    int m_focusCount = 0;
};
