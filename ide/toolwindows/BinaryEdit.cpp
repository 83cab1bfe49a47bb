/*
 * Implements a hex editor widget that shows a byte store as addresses, hex pairs and characters.
 * Keys go through m_keyMap to a movement or editing method, or else to typeCharacter; caret
 * commands go through moveTo, which sets m_caret, m_anchor and m_top and may grow the store. Edits
 * reach m_store byte by byte, and recordAction logs those that succeed for undo and redo. Painting
 * reads the store into a back buffer and draws the caret on top. The scroll bar mirrors m_top in
 * rows of 16 bytes, with its signals blocked while it is adjusted to match. Saving checks a file
 * stamp to notice outside changes.
 */
#include "ide/toolwindows/BinaryEdit.h"

#include "foundation/Seams.h"
#include "foundation/gui/TextUtilsGui.h"
#include "ide/editor/CodeEdit.h"
#include "ide/toolwindows/BinaryEditDialogs.h"
#include "ide/toolwindows/core/FileBinaryEdit.h"
#include "ui/docking/commands/Actions.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include "foundation/images/ImageGetters.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>

// Static, so one switch serves all editors. While it is true and the store may change length,
// typeCharacter inserts bytes; otherwise typing replaces the byte under the caret.
bool BinaryEdit::m_overwrite = false;
// Replaces the file dialog in saveAs() when set. An empty returned name counts as cancelled.
std::function<QString(QWidget *)> BinaryEdit::saveFileDialog;
// Replaces the paste format dialog when set. It gets the format names, puts the chosen one in the
// last argument, and returns false to cancel the paste.
std::function<bool(QWidget *, const QStringList &, QString &)> BinaryEdit::pasteFormatDialog;
// Replaces the system clipboard in paste() when set, mapping a format name to its bytes.
std::function<QMap<QString, QByteArray>()> BinaryEdit::clipboardData;

namespace {

// Number of hex digits in an address label. The column offsets and the label padding are computed
// from it, so they move together.
constexpr int AddressWidth = 8;

// Calls an image getter and copies the result; a null pointer becomes an empty pixmap, so the
// actions can still be built without an icon.
QPixmap image(QPixmap *(*getter)())
{
    QPixmap *p = getter();
    return p ? *p : QPixmap();
}

} // namespace

// The editor owns the store it builds here: m_ownStore keeps it alive and m_store is the plain
// pointer the other methods use. m_store must be set before init(), which reads the length and
// changes the store's mode.
BinaryEdit::BinaryEdit(QWidget *parent, const char *name, Qt::WindowFlags flags, const Path &file)
    : QFrame(parent, flags)
{
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("$ide_binary_edit"));
    m_ownStore = std::make_unique<FileBinaryEdit>(file);
    m_store = m_ownStore.get();
    setWindowTitle(file.fileName());
    init();
}

// Works on a store owned elsewhere; m_ownStore stays empty, so the store must stay alive as long
// as the editor points to it. load() replaces that pointer with a store of its own.
BinaryEdit::BinaryEdit(QWidget *parent, const char *name, Qt::WindowFlags flags, BinaryEditInterface *store)
    : QFrame(parent, flags)
    , m_store(store)
{
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("$ide_binary_edit"));
    init();
}

BinaryEdit::~BinaryEdit() = default;

// Shared set-up for both constructors. The scroll bar has to exist before updateScrollRange(), and
// the font must be fixed-width because columns are placed by multiples of the width of '0'.
void BinaryEdit::init()
{
    setFont(monospaceFont(-1));
    setFocusPolicy(Qt::StrongFocus);
    // drawContents fills the contents rectangle itself, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setLineWidth(1);
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    m_scrollBar->resize(16, 40);
    updateScrollRange();
    connect(m_scrollBar, &QScrollBar::valueChanged, this, &BinaryEdit::setTopLine);
    m_scrollBar->show();

    m_extendAction = new OmbrelAction(tr("Toggle Extend File"), QIcon(image(getActionMoveBottomPixmap)),
                                      tr("Toggle Extend File"), QKeySequence(Qt::CTRL | Qt::Key_E), this,
                                      "edit-toggle-extend-file", true);
    m_textHexAction = new OmbrelAction(tr("Toggle Text Hex"), QIcon(image(getEditUncommentPixmap)),
                                       tr("Toggle Text input mode"), QKeySequence(Qt::CTRL | Qt::Key_T), this,
                                       "edit-toggle-text-hex", true);
    m_gotoAction = new OmbrelAction(tr("Go to Line"), QIcon(image(getEditGoToPixmap)), tr("&Go to Line"),
                                    QKeySequence(Qt::CTRL | Qt::Key_G), this, "edit-go-to-line", false);
    connect(m_extendAction, &QAction::triggered, this, &BinaryEdit::toggleExtendFile);
    connect(m_textHexAction, &QAction::triggered, this, &BinaryEdit::toggleTextHex);
    connect(m_gotoAction, &QAction::triggered, this, &BinaryEdit::gotoLine);
    // With the widget context these shortcuts fire only while this editor has the focus, so
    // several editors can use the same keys. addAction is what makes the shortcuts active on the
    // widget.
    for (QAction *a : {m_extendAction, m_textHexAction, m_gotoAction}) {
        a->setEnabled(true);
        a->setShortcutContext(Qt::WidgetShortcut);
        addAction(a);
    }

    const int S = int(Qt::SHIFT);
    const int C = int(Qt::CTRL);
    // Maps a key code combined with its modifier bits to a method. keyPressEvent builds its lookup
    // value the same way, so a new binding needs the exact modifier combination here.
    m_keyMap = {
        {Qt::Key_Backspace, &BinaryEdit::deleteBack},
        {Qt::Key_Delete, &BinaryEdit::del},
        {Qt::Key_Insert, &BinaryEdit::toggleOverwrite},
        {S | Qt::Key_Insert, &BinaryEdit::paste},
        {C | Qt::Key_V, &BinaryEdit::paste},
        {C | Qt::Key_Up, &BinaryEdit::scrollDown},
        {C | Qt::Key_Down, &BinaryEdit::scrollUp},
        {Qt::Key_Home, &BinaryEdit::lineStart},
        {S | Qt::Key_Home, &BinaryEdit::lineStartExtend},
        {Qt::Key_End, &BinaryEdit::lineEnd},
        {S | Qt::Key_End, &BinaryEdit::lineEndExtend},
        {C | Qt::Key_Home, &BinaryEdit::documentStart},
        {C | S | Qt::Key_Home, &BinaryEdit::documentStartExtend},
        {C | Qt::Key_End, &BinaryEdit::documentEnd},
        {C | S | Qt::Key_End, &BinaryEdit::documentEndExtend},
        {C | Qt::Key_Left, &BinaryEdit::wordLeft},
        {C | S | Qt::Key_Left, &BinaryEdit::wordLeftExtend},
        {C | Qt::Key_Right, &BinaryEdit::wordRight},
        {C | S | Qt::Key_Right, &BinaryEdit::wordRightExtend},
        {Qt::Key_Left, &BinaryEdit::charLeft},
        {S | Qt::Key_Left, &BinaryEdit::charLeftExtend},
        {Qt::Key_Right, &BinaryEdit::charRight},
        {S | Qt::Key_Right, &BinaryEdit::charRightExtend},
        {Qt::Key_Up, &BinaryEdit::lineUp},
        {S | Qt::Key_Up, &BinaryEdit::lineUpExtend},
        {Qt::Key_Down, &BinaryEdit::lineDown},
        {S | Qt::Key_Down, &BinaryEdit::lineDownExtend},
        {Qt::Key_PageUp, &BinaryEdit::pageUp},
        {S | Qt::Key_PageUp, &BinaryEdit::pageUpExtend},
        {C | Qt::Key_PageUp, &BinaryEdit::sectorUp},
        {C | S | Qt::Key_PageUp, &BinaryEdit::sectorUpExtend},
        {Qt::Key_PageDown, &BinaryEdit::pageDown},
        {S | Qt::Key_PageDown, &BinaryEdit::pageDownExtend},
        {C | Qt::Key_PageDown, &BinaryEdit::sectorDown},
        {C | S | Qt::Key_PageDown, &BinaryEdit::sectorDownExtend},
    };
    // A writable file starts in extend mode.
    m_store->setFixedLength(false);
    // Single-shot, because blinkSlot starts it again each time and so picks up a changed system
    // flash time.
    m_blinkTimer.setSingleShot(true);
    connect(&m_blinkTimer, &QTimer::timeout, this, &BinaryEdit::blinkSlot);
    restartBlink();
}

// Starts the next half of the blink cycle. A flash time of zero or less means no blinking, so the
// timer is left alone and the caret keeps its present state.
void BinaryEdit::restartBlink()
{
    const int flash = QApplication::cursorFlashTime();
    // The flash time covers a full on and off cycle, so each phase lasts half of it: 1000 ms gives
    // 500 ms shown and 500 ms hidden.
    if (flash > 0)
        m_blinkTimer.start(flash / 2);
}

// ---- Geometry ------------------------------------------------------------------------------

int BinaryEdit::marginWidth() const
{
    return fontMetrics().horizontalAdvance(QLatin1Char('0')) * AddressWidth + 15;
}

int BinaryEdit::hexPosition() const
{
    return fontMetrics().horizontalAdvance(QLatin1Char('0')) * AddressWidth + 35;
}

// The hex column is 48 characters wide, 16 bytes of two digits and a space, and starts at offset
// 35 after the address. Offset 50 here therefore leaves 15 pixels between the columns. With a
// character width of 8 the hex starts at 99 and the characters at 498.
int BinaryEdit::asciiPosition() const
{
    const int cw = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    return cw * AddressWidth + 48 * cw + 50;
}

// Counts whole rows; a row cut off at the bottom is not included. A result of 0 is possible in a
// very low widget, and moveTo allows for it.
int BinaryEdit::visibleRows() const
{
    const int h = fontMetrics().height();
    return h > 0 ? contentsRect().height() / h : 0;
}

// The range counts rows, not bytes: a length of 40 gives a maximum of 2. Signals are blocked
// because a shrinking range can change the bar's value, which would otherwise reach setTopLine and
// move the view.
void BinaryEdit::updateScrollRange()
{
    const QSignalBlocker block(m_scrollBar);
    m_scrollBar->setRange(0, int(m_store->length() / 16));
}

// Brings the bar in line with m_top. The maximum is raised first when the view lies past the last
// data row, since setValue would otherwise clamp and the bar would disagree with the view.
void BinaryEdit::syncScrollBar()
{
    const QSignalBlocker block(m_scrollBar);
    if (int(m_top / 16) > m_scrollBar->maximum())
        m_scrollBar->setMaximum(int(m_top / 16));
    m_scrollBar->setValue(int(m_top / 16));
}

// ---- Caret and selection -------------------------------------------------------------------

void BinaryEdit::setSelection(unsigned position)
{
    moveTo(position);
}

// moveTo sets the anchor to the caret, so the anchor has to be assigned after it.
void BinaryEdit::setSelection(unsigned anchor, unsigned caret)
{
    moveTo(caret);
    m_anchor = anchor;
    update();
}

// Central caret move: scrolls as needed, clamps or grows at the end of the data, and collapses the
// selection. A negative target leaves the caret where it is but still collapses the selection. A
// move within the same view need not cause a repaint here, so callers that show the caret call
// update() themselves.
void BinaryEdit::moveTo(qint64 target)
{
    const qint64 lines = visibleRows();
    const unsigned oldTop = m_top;
    qint64 l0 = m_store->length();
    if (m_caret != m_anchor)
        update();
    // An empty store is grown to one byte so that the caret has something to rest on. This growth
    // is not recorded for undo.
    if (l0 == 0) {
        m_top = m_caret = 0;
        m_store->reSize(1);
        l0 = 1;
        if (m_store->length() == 0) {
            // A store that cannot grow stays empty; the caret rests on address 0.
            m_anchor = 0;
            update();
            return;
        }
    }
    if (target >= 0) {
        // Keeps caret + 1 within 32 bits, since that sum becomes the new length when the store
        // grows.
        qint64 caret = std::min<qint64>(target, 0xffffffffLL - 1);
        qint64 top = m_top;
        // Scrolls by the least number of rows that brings the caret into view. With 10 rows, top 0
        // and caret 165, top becomes (165 - 160 + 16) & ~15 = 16, so the row at 160 is the last
        // visible one.
        if (caret < top)
            top = caret & ~qint64(15);
        else if (lines > 0 && caret >= top + 16 * lines)
            top = (caret - 16 * lines + 16) & ~qint64(15);
        const qint64 length = m_store->length();
        // In fixed-length mode the caret stops at the last byte and the view is placed so that its
        // row is at the bottom. With length 200 and 10 rows, a target of 500 gives caret 199 and
        // top 192 - 160 + 16 = 48.
        if (m_store->isFixedLength() && caret > length - 1) {
            top = length - 1 < 16 * lines ? 0 : ((length - 1) & ~qint64(15)) - 16 * lines + 16;
            caret = length - 1;
        }
        // In extend mode moving past the end grows the store up to the caret. With length 10 and
        // target 20 it is resized to 21, and the Resize entry keeps 10 and 21 for undo and redo.
        // If the store refuses, the caret falls back to the last existing byte.
        if (!m_store->isFixedLength() && caret >= length) {
            const unsigned oldLength = unsigned(length);
            if (m_store->reSize(unsigned(caret + 1)))
                recordAction(BinaryEditAction::Resize, unsigned(caret), oldLength, unsigned(caret + 1));
            else
                caret = std::max<qint64>(m_store->length() - 1, 0);
            updateScrollRange();
        }
        m_top = unsigned(std::max<qint64>(top, 0));
        m_caret = unsigned(caret);
    }
    if (m_top != oldTop) {
        syncScrollBar();
        update();
    }
    if (qint64(m_store->length()) != l0)
        update();
    m_anchor = m_caret;
}

// Moves the caret but keeps the anchor, which moveTo would overwrite. With a negative target both
// ends stay, so the selection is unchanged.
void BinaryEdit::moveExtend(qint64 target)
{
    const unsigned anchor = m_anchor;
    moveTo(target);
    m_anchor = anchor;
    if (m_anchor != m_caret)
        update();
}

// Goes to an address without growing the file: the store is held at fixed length during the move,
// so an address past the end is clamped to the last byte. Extend mode is put back afterwards.
void BinaryEdit::goFixed(unsigned address)
{
    const bool fixed = m_store->isFixedLength();
    if (!fixed)
        m_store->setFixedLength(true);
    setSelection(address);
    if (!fixed)
        m_store->setFixedLength(false);
    update();
}

// ---- Movement ------------------------------------------------------------------------------

void BinaryEdit::charLeft()
{
    // A byte has two caret stops. From the high digit of byte 5, left goes to the low digit of
    // byte 4 and then to its high digit; the high digit of byte 0 is the end of the road.
    if (m_highNibble && m_caret == 0)
        return;
    if (m_highNibble)
        moveTo(qint64(m_caret) - 1);
    m_highNibble = !m_highNibble;
    update();
    emit finished();
}

void BinaryEdit::charRight()
{
    if (m_highNibble) {
        m_highNibble = false;
    } else {
        // Stops on the low digit of the last byte, so plain right movement does not grow the file,
        // unlike charRightExtend in extend mode.
        if (qint64(m_caret) >= qint64(m_store->length()) - 1)
            return;
        moveTo(qint64(m_caret) + 1);
        m_highNibble = true;
    }
    update();
    emit finished();
}

// Selections cover whole bytes, so the extending moves step by a byte and leave the digit position
// alone.
void BinaryEdit::charLeftExtend()
{
    if (m_highNibble && m_caret == 0)
        return;
    moveExtend(qint64(m_caret) - 1);
    emit finished();
}

void BinaryEdit::charRightExtend() { moveExtend(qint64(m_caret) + 1); emit finished(); }
// A word is four bytes from the caret, with no alignment: 5 goes to 1, and from 3 the target is
// -1, which leaves the caret at 3.
void BinaryEdit::wordLeft() { moveTo(qint64(m_caret) - 4); emit finished(); }
void BinaryEdit::wordLeftExtend() { moveExtend(qint64(m_caret) - 4); emit finished(); }
void BinaryEdit::wordRight() { moveTo(qint64(m_caret) + 4); emit finished(); }
void BinaryEdit::wordRightExtend() { moveExtend(qint64(m_caret) + 4); emit finished(); }

void BinaryEdit::lineStart() { moveTo(m_caret & ~15u); m_highNibble = true; update(); emit finished(); }
void BinaryEdit::lineStartExtend() { moveExtend(m_caret & ~15u); m_highNibble = true; emit finished(); }
// Setting the low four bits gives the end of the row, 0x23 to 0x2F. On a partly filled last row
// this lies past the data, so extend mode grows the file and fixed mode stops at the last byte.
void BinaryEdit::lineEnd() { moveTo(m_caret | 15u); m_highNibble = false; update(); emit finished(); }
void BinaryEdit::lineEndExtend() { moveExtend(m_caret | 15u); m_highNibble = false; emit finished(); }

void BinaryEdit::lineUp()
{
    if (m_caret > 15)
        moveTo(qint64(m_caret) - 16);
    emit finished();
}

void BinaryEdit::lineUpExtend()
{
    if (m_caret > 15)
        moveExtend(qint64(m_caret) - 16);
    emit finished();
}

void BinaryEdit::lineDown()
{
    // Moves down only if the same column exists in the next row, so arrow keys do not extend the
    // file.
    if (qint64(m_caret) + 16 < qint64(m_store->length()))
        moveTo(qint64(m_caret) + 16);
    emit finished();
}

void BinaryEdit::lineDownExtend()
{
    if (qint64(m_caret) + 16 < qint64(m_store->length()))
        moveExtend(qint64(m_caret) + 16);
    emit finished();
}

// Closer to the start than one page, the target is negative and the caret stays in place.
void BinaryEdit::pageUp()
{
    moveTo(qint64(m_caret) - 16 * qint64(visibleRows()));
    emit finished();
}

void BinaryEdit::pageDown()
{
    const qint64 length = m_store->length();
    const qint64 target = std::min<qint64>(qint64(m_caret) + 16 * qint64(visibleRows()), length - 1);
    // Remembers how far below the top the caret's row is, so that the caret stays at the same
    // screen height. With top 0x100, caret 0x125 and 10 rows, the distance is 0x20; the caret goes
    // to 0x1C5 and top to 0x1C0 - 0x20 = 0x1A0.
    const qint64 distance = qint64(m_caret & ~15u) - qint64(m_top);
    moveTo(std::max<qint64>(target, 0));
    m_top = unsigned(std::max<qint64>(qint64(m_caret & ~15u) - distance, 0));
    syncScrollBar();
    update();
    emit finished();
}

// Bound to their keys and extending the selection like the other Extend commands.
void BinaryEdit::pageUpExtend() { moveExtend(qint64(m_caret) - 16 * qint64(visibleRows())); emit finished(); }
void BinaryEdit::pageDownExtend()
{
    moveExtend(std::min<qint64>(qint64(m_caret) + 16 * qint64(visibleRows()), qint64(m_store->length()) - 1));
    emit finished();
}
// A sector step is 256 bytes, or 16 rows. These four leave the finished signal to keyPressEvent,
// and stepping down past the end can grow the file in extend mode.
void BinaryEdit::sectorUp() { moveTo(qint64(m_caret) - 256); }
void BinaryEdit::sectorUpExtend() { moveExtend(qint64(m_caret) - 256); }
void BinaryEdit::sectorDown() { moveTo(qint64(m_caret) + 256); }
void BinaryEdit::sectorDownExtend() { moveExtend(qint64(m_caret) + 256); }

void BinaryEdit::documentStart() { moveTo(0); m_highNibble = true; update(); emit finished(); }
void BinaryEdit::documentStartExtend() { moveExtend(0); m_highNibble = true; emit finished(); }
void BinaryEdit::documentEnd()
{
    // Targets the last byte rather than the length, which would grow the file in extend mode; the
    // maximum with 0 covers an empty store.
    moveTo(std::max<qint64>(qint64(m_store->length()) - 1, 0));
    m_highNibble = false;
    update();
    emit finished();
}
void BinaryEdit::documentEndExtend()
{
    moveExtend(std::max<qint64>(qint64(m_store->length()) - 1, 0));
    m_highNibble = false;
    emit finished();
}

void BinaryEdit::scrollDown() { scrollWindow(-1); }
void BinaryEdit::scrollUp() { scrollWindow(1); }

// Scrolls by rows without moving the caret, which may leave the view. Moving down is not limited
// by the length; syncScrollBar widens the bar to follow.
void BinaryEdit::scrollWindow(int delta)
{
    const qint64 row = qint64(m_top / 16) + delta;
    if (row < 0)
        return;
    m_top = unsigned(row * 16);
    syncScrollBar();
    update();
}

// Receives the scroll bar's valueChanged signal. A row that is already on top is ignored, so no
// repaint is spent on it.
void BinaryEdit::setTopLine(int row)
{
    if (row < 0 || unsigned(row) * 16 == m_top)
        return;
    m_top = unsigned(row) * 16;
    syncScrollBar();
    update();
}

// ---- Keys ----------------------------------------------------------------------------------

void BinaryEdit::keyPressEvent(QKeyEvent *event)
{
    const unsigned oldTop = m_top;
    // Joins the key with Shift, Control and Alt to match the entries in m_keyMap. Other modifiers,
    // such as the keypad flag, are left out and so do not prevent a match.
    int code = event->key();
    if (event->modifiers() & Qt::ShiftModifier)
        code |= int(Qt::SHIFT);
    if (event->modifiers() & Qt::ControlModifier)
        code |= int(Qt::CTRL);
    if (event->modifiers() & Qt::AltModifier)
        code |= int(Qt::ALT);
    const auto slot = m_keyMap.constFind(code);
    if (slot != m_keyMap.constEnd()) {
        (this->*slot.value())();
        event->accept();
        // Shows the caret at once and restarts its phase, so it stays visible while a key is held
        // down.
        m_caretVisible = true;
        update();
        restartBlink();
    } else {
        typeCharacter(event);
    }
    if (m_top != oldTop) {
        syncScrollBar();
        update();
    }
    emit finished();
}

// Enters a character, as a byte in text mode or as one hex digit otherwise. Input it cannot use,
// and input to a read-only store, is ignored so that the event can pass to the parent widget.
void BinaryEdit::typeCharacter(QKeyEvent *event)
{
    if (m_store->isReadOnly()) {
        event->ignore();
        return;
    }
    const QString text = event->text();
    const ushort ch = text.isEmpty() ? 0 : text.at(0).unicode();
    const bool insert = m_overwrite && !m_store->isFixedLength();
    // Text mode stores the character code directly, so codes above 0xFF are not accepted here and
    // are rejected by the hex test below.
    if (m_textMode && ch != 0 && ch <= 0xff) {
        if (insert) {
            if (m_store->insertByte(m_caret, uchar(ch)))
                recordAction(BinaryEditAction::Insert, m_caret, 0, ch);
        } else {
            const unsigned char old = m_store->readByte(m_caret);
            if (m_store->writeByte(m_caret, uchar(ch)))
                recordAction(BinaryEditAction::Write, m_caret, old, ch);
        }
        event->accept();
        // Typing over the last byte in extend mode makes this step grow the store by one byte,
        // which adds a Resize entry after the Write entry.
        setSelection(m_caret + 1);
        updateScrollRange();
        update();
        return;
    }
    const int v = ch < 0x80 ? QChar(ch).digitValue() : -1;
    const bool hex = (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
    if (!hex) {
        event->ignore();
        return;
    }
    // Decimal digits have a digit value of their own; letters have none and are counted from 'a',
    // so 'B' gives 1 + 10 = 11.
    const unsigned value = v >= 0 ? unsigned(v) : unsigned(QChar(ch).toLower().unicode() - 'a' + 10);
    if (m_highNibble) {
        if (insert) {
            // An inserted byte starts with its low digit zero and the next key fills it in: '4'
            // inserts 0x40, then '7' writes 0x47. Undo therefore takes two steps.
            if (m_store->insertByte(m_caret, uchar(value * 16)))
                recordAction(BinaryEditAction::Insert, m_caret, 0, value * 16);
            updateScrollRange();
        } else {
            const unsigned char old = m_store->readByte(m_caret);
            // The high digit is replaced and the low one kept: '4' over 0x3C gives 0x4C.
            const unsigned char now = uchar(value * 16 + old % 16);
            if (m_store->writeByte(m_caret, now))
                recordAction(BinaryEditAction::Write, m_caret, old, now);
        }
        m_anchor = m_caret;
        event->accept();
        update();
        m_highNibble = false;
        emit finished();
    } else {
        // The second digit writes over the byte in both modes, because the first digit has already
        // inserted it if needed.
        const unsigned char old = m_store->readByte(m_caret);
        const unsigned char now = uchar((old & 0xf0) | value);
        if (m_store->writeByte(m_caret, now))
            recordAction(BinaryEditAction::Write, m_caret, old, now);
        event->accept();
        update();
        // On the last byte the caret stays on the low digit, so hex typing does not lengthen the
        // file by itself.
        if (qint64(m_caret) < qint64(m_store->length()) - 1) {
            setSelection(m_caret + 1);
            m_highNibble = true;
            emit finished();
        }
    }
}

// ---- Editing -------------------------------------------------------------------------------

void BinaryEdit::recordAction(unsigned kind, unsigned address, unsigned oldValue, unsigned newValue, bool)
{
    const BinaryEditAction action{kind, address, oldValue, newValue};
    // m_undoIndex is the entry applied last, and -1 means that none is applied. Recording from -1
    // replaces the whole list, including steps that could have been redone.
    if (m_undoIndex == -1) {
        m_undo = {action};
        m_undoIndex = 0;
    } else {
        // Cuts off the undone steps before adding the new one. With five entries and index 2, the
        // list shrinks to four and the action goes into slot 3.
        m_undo.resize(m_undoIndex + 2);
        m_undo[++m_undoIndex] = action;
    }
}

void BinaryEdit::clearUndoRedoList()
{
    m_undo.clear();
    m_undoIndex = -1;
}

// Steps back one byte, then blanks it to zero in fixed mode or removes it in extend mode. It acts
// on that one byte, whatever is selected.
void BinaryEdit::deleteBack()
{
    if (m_store->isReadOnly())
        return;
    // At address 0 there is nothing behind the caret.
    if (m_caret == 0) {
        emit finished();
        return;
    }
    setSelection(m_caret - 1);
    const unsigned address = m_caret;
    const unsigned char old = m_store->readByte(address);
    if (m_store->isFixedLength()) {
        if (m_store->writeByte(address, 0))
            recordAction(BinaryEditAction::Write, address, old, 0);
    } else {
        if (m_store->deleteByte(address))
            recordAction(BinaryEditAction::Delete, address, old, 0);
        updateScrollRange();
    }
    update();
    emit finished();
}

void BinaryEdit::del()
{
    if (m_store->isReadOnly())
        return;
    const unsigned address = m_caret;
    const unsigned char old = m_store->readByte(address);
    if (m_store->isFixedLength()) {
        if (m_store->writeByte(address, 0))
            recordAction(BinaryEditAction::Write, address, old, 0);
        // Nothing shifts up in fixed mode, so the caret moves on and repeated presses clear
        // successive bytes.
        setSelection(m_caret + 1);
    } else {
        if (m_store->deleteByte(address))
            recordAction(BinaryEditAction::Delete, address, old, 0);
        // After the last byte is removed the caret would be one past the end. It is set back
        // directly, because passing the old address to moveTo would grow the file again.
        if (m_caret >= m_store->length() && m_caret > 0)
            m_caret = m_anchor = m_caret - 1;
        updateScrollRange();
    }
    update();
    emit finished();
}

void BinaryEdit::deleteForward()
{
    del();
    emit finished();
}

// Collects the clipboard's formats, lets the user choose one and enters its raw bytes at the
// caret, over the existing data in fixed mode and before it in extend mode. Cancelling changes
// nothing.
void BinaryEdit::paste()
{
    QMap<QString, QByteArray> data;
    if (clipboardData) {
        data = clipboardData();
    } else if (const QMimeData *mime = QApplication::clipboard()->mimeData()) {
        for (const QString &format : mime->formats())
            data.insert(format, mime->data(format));
    }
    QString chosen;
    const QStringList formats = data.keys();
    const bool accepted = pasteFormatDialog ? pasteFormatDialog(this, formats, chosen)
                                            : BinaryEditPasteDialog::choose(this, formats, chosen);
    if (!accepted) {
        emit finished();
        return;
    }
    const QByteArray bytes = data.value(chosen);
    {
        const QSignalBlocker block(m_scrollBar);
        if (!m_store->isReadOnly()) {
            const bool fixed = m_store->isFixedLength();
            // Every byte is recorded by itself, so undoing a paste of ten inserted bytes takes ten
            // steps.
            for (const char c : bytes) {
                const unsigned char b = uchar(c);
                if (fixed) {
                    const unsigned char old = m_store->readByte(m_caret);
                    if (m_store->writeByte(m_caret, b))
                        recordAction(BinaryEditAction::Write, m_caret, old, b);
                } else if (m_store->insertByte(m_caret, b)) {
                    recordAction(BinaryEditAction::Insert, m_caret, 0, b);
                }
                ++m_caret;
            }
            if (!fixed)
                m_scrollBar->setMaximum(int(m_store->length() / 16));
        }
    }
    // The loop advances m_caret directly without scrolling. Passing the final position through
    // moveTo scrolls to it, collapses the selection and, in fixed mode, clamps a caret that ran
    // past the end.
    setSelection(m_caret);
    update();
    emit finished();
}

void BinaryEdit::undo()
{
    if (m_undoIndex < 0)
        return;
    // Applies the inverse of the entry at m_undoIndex and then steps back. The store is called
    // directly instead of through the editing methods, since those would record the undo as a new
    // action.
    const BinaryEditAction a = m_undo[m_undoIndex];
    switch (a.kind) {
    case BinaryEditAction::Insert:
        m_store->deleteByte(a.address);
        updateScrollRange();
        // Sets the caret without moveTo, because after a removal the address may lie past the end,
        // where moveTo would grow the store. The clamp after the switch brings it back.
        m_caret = m_anchor = a.address;
        break;
    case BinaryEditAction::Write:
        m_store->writeByte(a.address, uchar(a.oldValue));
        setSelection(a.address);
        break;
    case BinaryEditAction::Delete:
        m_store->insertByte(a.address, uchar(a.oldValue));
        updateScrollRange();
        setSelection(a.address);
        break;
    case BinaryEditAction::Resize: {
        m_store->reSize(a.oldValue);
        updateScrollRange();
        // Settling the caret must not grow the file again.
        const bool fixed = m_store->isFixedLength();
        m_store->setFixedLength(true);
        setSelection(a.oldValue > 0 ? a.oldValue - 1 : 0);
        m_store->setFixedLength(fixed);
        break;
    }
    default:
        update();
        return;
    }
    --m_undoIndex;
    // Final guard that keeps the caret on a byte. With length 9 and caret 9, both caret and anchor
    // become 8.
    if (m_store->length() > 0 && m_caret >= m_store->length())
        m_caret = m_anchor = m_store->length() - 1;
    update();
}

void BinaryEdit::redo()
{
    // When the last entry is already applied there is nothing to redo. Otherwise the index moves
    // forward first and that entry is applied again with its new value.
    if (m_undoIndex >= int(m_undo.size()) - 1)
        return;
    const BinaryEditAction a = m_undo[++m_undoIndex];
    switch (a.kind) {
    case BinaryEditAction::Insert:
        m_store->insertByte(a.address, uchar(a.newValue));
        updateScrollRange();
        setSelection(a.address);
        break;
    case BinaryEditAction::Write:
        m_store->writeByte(a.address, uchar(a.newValue));
        setSelection(a.address);
        break;
    case BinaryEditAction::Delete:
        m_store->deleteByte(a.address);
        updateScrollRange();
        // If the removed byte was the last one, its address now equals the length; the clamp below
        // handles that, where moveTo would extend the file.
        m_caret = m_anchor = a.address;
        break;
    case BinaryEditAction::Resize:
        m_store->reSize(a.newValue);
        updateScrollRange();
        setSelection(a.newValue > 0 ? a.newValue - 1 : 0);
        break;
    default:
        --m_undoIndex;
        break;
    }
    if (m_store->length() > 0 && m_caret >= m_store->length())
        m_caret = m_anchor = m_store->length() - 1;
    update();
}

void BinaryEdit::toggleOverwrite()
{
    m_overwrite = !m_overwrite;
    update();
}

void BinaryEdit::toggleTextHex()
{
    m_textMode = !m_textMode;
}

void BinaryEdit::toggleExtendFile()
{
    m_store->setFixedLength(!m_store->isFixedLength());
    // Drops the history so that inserts and deletes recorded in one length mode are not replayed
    // in the other.
    clearUndoRedoList();
    update();
}

void BinaryEdit::toggleReadOnly()
{
    m_store->toggleReadOnly();
    clearUndoRedoList();
}

// The selection is half-open and the caret rests on a byte, so select-all puts the caret on
// the last byte and the anchor on 0 without growing the file: [0, length - 1) plus the caret.
void BinaryEdit::selectAll()
{
    goFixed(m_store->length() > 0 ? m_store->length() - 1 : 0);
    m_anchor = 0;
    update();
    emit finished();
}

void BinaryEdit::setData(QByteArray *data)
{
    // The range is updated after the store has the new data, since it is computed from the new
    // length.
    m_store->setData(data);
    updateScrollRange();
    setSelection(0);
    m_highNibble = true;
    emit finished();
}

void BinaryEdit::setFilename(const Path &path, bool flag)
{
    m_store->setFilename(path, flag);
    setWindowTitle(path.fileName());
}

// ---- Bookmarks and search ------------------------------------------------------------------

void BinaryEdit::bookmarkToggle()
{
    // Bookmarks are plain addresses kept in the order they were set. They do not move when bytes
    // are inserted or deleted before them.
    const int at = int(m_bookmarks.indexOf(m_caret));
    if (at >= 0)
        m_bookmarks.remove(at);
    else
        m_bookmarks.append(m_caret);
    update();
}

void BinaryEdit::bookmarkClearAll()
{
    m_bookmarks.clear();
    update();
}

// Finds the nearest bookmark above the caret, or wraps to the smallest. With marks at 0x10 and
// 0x40 and the caret on 0x40, it goes to 0x10. The list is unsorted, so it is scanned in full.
void BinaryEdit::bookmarkNext()
{
    if (m_bookmarks.isEmpty())
        return;
    const unsigned smallest = *std::min_element(m_bookmarks.begin(), m_bookmarks.end());
    std::optional<unsigned> above;
    for (unsigned b : std::as_const(m_bookmarks))
        if (b > m_caret && (!above || b < *above))
            above = b;
    // goFixed keeps a bookmark beyond a shortened end from growing the file.
    goFixed(above.value_or(smallest));
}

void BinaryEdit::bookmarkPrev()
{
    if (m_bookmarks.isEmpty())
        return;
    const unsigned largest = *std::max_element(m_bookmarks.begin(), m_bookmarks.end());
    std::optional<unsigned> below;
    for (unsigned b : std::as_const(m_bookmarks))
        if (b < m_caret && (!below || b > *below))
            below = b;
    goFixed(below.value_or(largest));
}

void BinaryEdit::bookmarkFirst()
{
    if (!m_bookmarks.isEmpty())
        goFixed(*std::min_element(m_bookmarks.begin(), m_bookmarks.end()));
}

void BinaryEdit::bookmarkLast()
{
    if (!m_bookmarks.isEmpty())
        goFixed(*std::max_element(m_bookmarks.begin(), m_bookmarks.end()));
}

void BinaryEdit::findAddress(unsigned int address)
{
    goFixed(address);
}

void BinaryEdit::find()
{
    BinaryEditFindDialog dialog(this, "popup");
    dialog.exec();
}

void BinaryEdit::findNext()
{
    findNextValue(QString());
}

void BinaryEdit::gotoLine()
{
    const unsigned length = m_store->length();
    // Passes the last address and the number of rows as limits: length 33 gives address 32 and 32
    // / 16 + 1 = 3 rows.
    BinaryEditGotoDialog dialog(this, "popup", length > 0 ? length - 1 : 0, length > 0 ? (length - 1) / 16 + 1 : 1);
    dialog.exec();
}

// Searches forward from the byte after the caret, wrapping at the end. Empty text repeats the last
// search, which is how findNext uses it. The selection collapses even when nothing is found.
void BinaryEdit::findNextValue(QString text)
{
    if (!text.isEmpty())
        m_lastSearch = text;
    m_anchor = m_caret;
    const QString needle = m_lastSearch;
    // Characters above 255 do not fit in a byte and are searched as zero; an empty needle also
    // looks for a zero byte.
    const unsigned first = needle.isEmpty() || needle[0].unicode() > 255 ? 0 : needle[0].unicode();
    // This count of the first byte's occurrences limits the candidates tried, so a search without
    // a match ends after going round the data once.
    const unsigned count = m_store->findByte(uchar(first));
    if (count == 0)
        return;
    const unsigned length = m_store->length();
    unsigned from = m_caret + 1;
    unsigned tried = 0;
    for (;;) {
        int p = m_store->findByte(uchar(first), from);
        if (p < 0) {
            from = 0;
            p = m_store->findByte(uchar(first), 0);
            if (p < 0)
                return;
        }
        bool match = true;
        for (qsizetype i = 1; i < needle.size(); ++i) {
            const unsigned code = needle[i].unicode() > 255 ? 0 : needle[i].unicode();
            // The end check keeps a needle from matching across the end of the data; a match does
            // not continue at address 0.
            if (m_store->readByte(unsigned(p) + unsigned(i)) != code || unsigned(p) + unsigned(i) >= length) {
                match = false;
                break;
            }
        }
        if (match) {
            goFixed(unsigned(p));
            return;
        }
        if (++tried >= count)
            return;
        from = unsigned(p) + 1;
        if (from >= length)
            from = 0;
    }
}

// Looks for one byte value from the byte after the caret, wrapping round until it is back at the
// caret. The byte under the caret is not tested, and without a match the caret stays.
void BinaryEdit::findNextValue(unsigned int value)
{
    const bool fixed = m_store->isFixedLength();
    m_store->setFixedLength(true);
    const unsigned length = m_store->length();
    unsigned p = m_caret + 1;
    m_anchor = m_caret;
    while (p != m_caret) {
        if (p >= length) {
            p = 0;
            continue;
        }
        if (m_store->readByte(p) == value) {
            setSelection(p);
            break;
        }
        ++p;
    }
    m_store->setFixedLength(fixed);
    // Remembered as a one-character string, so that findNext can repeat this search too.
    m_lastSearch = QString(QChar(ushort(value & 0xff)));
    update();
}

// ---- Painting ------------------------------------------------------------------------------

void BinaryEdit::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    drawFrame(&p);
    drawContents(&p);
}

// Rebuilds the whole view in an off-screen pixmap and copies it in one go, which avoids flicker.
// Within a row, backgrounds are painted before the text, as later fills would cover it.
void BinaryEdit::drawContents(QPainter *painter)
{
    const QSignalBlocker block(m_scrollBar);
    const QRect r = contentsRect();
    if (r.isEmpty())
        return;
    const qreal dpr = devicePixelRatioF();
    // The buffer is sized in device pixels so that text stays sharp on scaled screens. It is
    // rebuilt when the size or the ratio changes; setting the ratio lets the drawing below use
    // logical pixels.
    if (m_backBuffer.isNull() || m_backBuffer.size() != r.size() * dpr) {
        m_backBuffer = QPixmap(r.size() * dpr);
        m_backBuffer.setDevicePixelRatio(dpr);
    }
    m_backBuffer.fill(Qt::white);
    QPainter p(&m_backBuffer);
    p.setFont(font());
    const QFontMetrics fm(font());
    const int cw = fm.horizontalAdvance(QLatin1Char('0'));
    const int ascent = fm.ascent();
    const int fh = fm.height();
    const int spacing = fm.lineSpacing();
    const int margin = marginWidth();
    p.fillRect(QRect(0, 0, margin, r.height()), palette().color(QPalette::Midlight));
    p.setPen(Qt::white);
    p.drawLine(margin, 0, margin, r.height());
    p.setPen(Qt::darkGray);
    p.drawLine(margin + 1, 0, margin + 1, r.height());

    const unsigned length = m_store->length();
    const unsigned low = selLowAddress();
    const unsigned high = selHighAddress();
    const int hexX = hexPosition();
    const int asciiX = asciiPosition();
    qint64 row = m_top;
    for (int y = ascent; y < r.height() + fh - 16; y += fh, row += 16) {
        QString label;
        // The row that starts exactly at the length still gets a label: with length 0x20 the row
        // 00000020 appears without bytes. Later rows get blanks.
        if (row <= qint64(length))
            label = QStringLiteral("%1").arg(quint32(row), AddressWidth, 16, QLatin1Char('0')).toUpper();
        else
            label = QString(AddressWidth, QLatin1Char(' '));
        p.setPen(Qt::darkGray);
        p.drawText((margin - int(label.size()) * cw) / 2 + 3, y, label);
        // Shades alternate regions. With a region size of 256, the rows from 0x100 to 0x1F0 are
        // shaded and those from 0x200 are not; 0 turns this off.
        if (m_regionSize > 0 && (row / m_regionSize) % 2 == 1)
            p.fillRect(QRect(cw * AddressWidth + 17, y - ascent, r.width(), fh), QColor(0xF4, 0xF4, 0xF4));
        p.setPen(palette().color(QPalette::Text));
        // Compares by row, so a row is highlighted when it lies between the rows of the two
        // selection ends.
        if (m_caret != m_anchor && row <= qint64(high & ~15u) && row + 15 >= qint64(low & ~15u)) {
            const int start = row == qint64(low & ~15u) ? hexX + int(low % 16) * 3 * cw : hexX;
            // The high end is exclusive. For 0x12 to 0x15 the band runs from character 6 to
            // character 14, covering bytes 0x12 to 0x14. If the high end is at column 0, the
            // result is left of the start and its row gets no band.
            const int end = row == qint64(high & ~15u) ? hexX + (int(high % 16) * 3 - 1) * cw : hexX + 47 * cw;
            if (end > start)
                p.fillRect(QRect(start - cw / 2, y - ascent, end - start + cw, spacing),
                           palette().color(QPalette::Midlight));
        }
        QString hex;
        QString chars;
        hex.reserve(48);
        chars.reserve(16);
        for (int k = 0; k < 16; ++k) {
            const qint64 a = row + k;
            if (m_bookmarks.contains(unsigned(a)))
                p.fillRect(QRect(int((3 * k - 0.5) * cw + hexX), y - ascent, 3 * cw, spacing), Qt::cyan);
            if (a >= qint64(length)) {
                hex += QLatin1String("   ");
                chars += QLatin1Char(' ');
                continue;
            }
            unsigned char byte = 0;
            bool ok = false;
            m_store->readByte(unsigned(a), byte, ok);
            if (ok) {
                static const char digits[] = "0123456789ABCDEF";
                hex += QLatin1Char(digits[byte >> 4]);
                hex += QLatin1Char(digits[byte & 15]);
                hex += QLatin1Char(' ');
                // Control codes appear as '?' so that each byte keeps one cell in the character
                // column.
                chars += byte >= 32 ? QChar(byte) : QLatin1Char('?');
            } else {
                hex += QLatin1String("?? ");
                chars += QLatin1Char('?');
            }
        }
        p.drawText(hexX, y, hex);
        p.drawText(asciiX, y, chars);
        // Draws a line where a region starts, except on the top row, where it would lie on the
        // frame edge.
        if (m_regionSize > 0 && row != m_top && row % m_regionSize == 0) {
            p.setPen(palette().color(QPalette::Dark));
            p.drawLine(0, y - ascent, r.width(), y - ascent);
        }
    }
    p.end();
    painter->drawPixmap(r.topLeft(), m_backBuffer);
    // The caret is drawn on the widget and not into the buffer. The translation makes its
    // coordinates match those used in the buffer.
    if (m_caretVisible) {
        painter->save();
        painter->translate(r.topLeft());
        flipCaret(painter);
        painter->restore();
    }
}

// Draws the caret in both columns: filled in the column that takes input, outlined in the other. A
// caret above the view is skipped, which also keeps the unsigned subtraction below from wrapping.
void BinaryEdit::flipCaret(QPainter *painter)
{
    const QFontMetrics fm(font());
    const int cw = fm.horizontalAdvance(QLatin1Char('0'));
    const int fh = fm.height();
    // XOR of two palette colours gives a mask that turns either one into the other, so characters
    // stay visible under the caret.
    const QColor colour = QColor::fromRgb(palette().color(QPalette::Button).rgb() ^ palette().color(QPalette::Text).rgb());
    const int a = m_overwrite ? cw : fm.horizontalAdvance(QStringLiteral("00"));
    const int b = m_overwrite ? cw / 2 : cw;
    if (m_caret < m_top)
        return;
    const int y = int((m_caret - m_top) / 16) * fh;
    // Three character widths per byte, plus one when the low digit is active. With top 0x100 and
    // caret 0x125 the caret is in row 2, 15 characters into the hex column.
    const int hexX = hexPosition() + int(m_caret % 16) * 3 * cw + (m_highNibble ? 0 : cw);
    const int charX = asciiPosition() + int(m_caret % 16) * cw;
    painter->save();
    painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter->setPen(Qt::NoPen);
    // The side strips leave out the corner pixels, since a second XOR on the same pixel would undo
    // the first.
    auto outline = [&](const QRect &rect) {
        painter->fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), colour);
        painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), colour);
        painter->fillRect(QRect(rect.left(), rect.top() + 1, 1, rect.height() - 2), colour);
        painter->fillRect(QRect(rect.right(), rect.top() + 1, 1, rect.height() - 2), colour);
    };
    if (!m_textMode) {
        painter->fillRect(QRect(hexX, y, b, fh), colour);
        outline(QRect(charX - 1, y, b + 2, fh));
    } else {
        outline(QRect(hexX, y, a, fh));
        painter->fillRect(QRect(charX, y, b, fh), colour);
    }
    painter->restore();
}

// Toggles the caret only while the editor has the focus, but keeps the timer running so that
// blinking resumes when the focus returns.
void BinaryEdit::blinkSlot()
{
    if (m_focusCount != 0) {
        m_caretVisible = !m_caretVisible;
        update();
    }
    restartBlink();
}

// Counts focus-ins since the last focus-out, so editorFocused is emitted once even if several
// arrive in a row. The caret starts hidden and appears with the next blink or key.
void BinaryEdit::focusInEvent(QFocusEvent *)
{
    ++m_focusCount;
    m_caretVisible = false;
    update();
    if (m_focusCount == 1)
        emit editorFocused();
}

void BinaryEdit::focusOutEvent(QFocusEvent *)
{
    m_focusCount = 0;
    // While a popup such as the context menu is open, the caret keeps its state, so the user still
    // sees the position the menu applies to.
    if (!QApplication::activePopupWidget()) {
        m_caretVisible = false;
        update();
    }
}

void BinaryEdit::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    m_backBuffer = QPixmap();
    const QSignalBlocker block(m_scrollBar);
    const QRect r = contentsRect();
    // The bar lies over the rightmost 16 pixels of the contents: right() is the last pixel inside,
    // so it starts 15 before that.
    m_scrollBar->setGeometry(r.right() - 15, r.top(), 16, r.height());
}

// ---- Mouse ---------------------------------------------------------------------------------

// Hit test on the columns as painted: the hex column from half a character before each pair,
// the character column cell by cell.
bool BinaryEdit::getAddress(const QPoint &point, unsigned *address)
{
    const QRect r = contentsRect();
    const int x = point.x() - r.left();
    const int y = point.y() - r.top();
    const QFontMetrics fm(font());
    const int cw = fm.horizontalAdvance(QLatin1Char('0'));
    const int hexX = hexPosition();
    const int asciiX = asciiPosition();
    int column = -1;
    // Besides finding the address, a hit selects the input mode: clicking the hex column turns
    // text mode off, clicking the character column turns it on.
    if (x >= hexX - cw / 2 && x < hexX + 48 * cw - cw / 2) {
        // A cell is three characters wide and starts half a character early. With a width of 8, a
        // point 56 pixels into the column gives (56 + 4) / 24 = 2.
        column = (x - hexX + cw / 2) / (3 * cw);
        m_textMode = false;
    } else if (x >= asciiX && x < asciiX + 16 * cw) {
        column = (x - asciiX) / cw;
        m_textMode = true;
    }
    // The result is not checked against the data length or the bottom of the view. moveTo deals
    // with both: it scrolls when dragging below the last row, and past the end it clamps or, in
    // extend mode, grows the file.
    if (column < 0 || y < 0)
        return false;
    *address = unsigned(column) + unsigned(y / fm.height()) * 16 + m_top;
    return true;
}

void BinaryEdit::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    unsigned address = 0;
    if (getAddress(event->position().toPoint(), &address)) {
        m_caretVisible = true;
        // The anchor stays where it was with Shift held, so the click extends the selection from
        // there.
        if (event->modifiers() & Qt::ShiftModifier)
            moveExtend(address);
        else
            setSelection(address);
    }
    update();
    emit finished();
}

void BinaryEdit::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() == Qt::NoButton)
        return;
    unsigned address = 0;
    // Skipping an unchanged address avoids a repaint and a finished signal for each small movement
    // within a cell.
    if (getAddress(event->position().toPoint(), &address) && address != m_caret) {
        m_caretVisible = true;
        moveExtend(address);
        update();
        emit finished();
    }
}

void BinaryEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        unsigned address = 0;
        if (getAddress(event->position().toPoint(), &address) && address != m_caret) {
            moveExtend(address);
            update();
            emit finished();
        }
    }
}

void BinaryEdit::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    // Going through the bar keeps the wheel within its range; its valueChanged signal then moves
    // the view through setTopLine.
    m_scrollBar->setValue(m_scrollBar->value() + (delta >= 120 ? -3 : 3));
    event->accept();
}

// The caller deletes the returned menu. Application commands are added only if the global action
// table exists and knows them.
OmbrelPopupMenu *BinaryEdit::makeContextMenu()
{
    auto *menu = new OmbrelPopupMenu(this);
    if (::actions)
        if (OmbrelAction *a = ::actions->command(QStringLiteral("EditToggleReadOnly")))
            menu->addAction(a);
    // The check marks are refreshed here because the modes also change elsewhere, through load()
    // or a mouse click. setChecked does not emit triggered, so this does not toggle the mode
    // itself.
    m_extendAction->setChecked(!m_store->isFixedLength());
    menu->addAction(m_extendAction);
    menu->addSeparator();
    if (::actions)
        if (OmbrelAction *a = ::actions->command(QStringLiteral("EditFind")))
            menu->addAction(a);
    m_textHexAction->setChecked(m_textMode);
    menu->addAction(m_textHexAction);
    menu->removeAccelerators();
    return menu;
}

void BinaryEdit::contextMenuEvent(QContextMenuEvent *event)
{
    OmbrelPopupMenu *menu = makeContextMenu();
    // exec returns after the menu has closed, so it can be deleted right after.
    menu->exec(event->globalPos());
    delete menu;
    event->accept();
}

// ---- Document ------------------------------------------------------------------------------

Path BinaryEdit::fileName() const
{
    return m_store->filename();
}

bool BinaryEdit::modified() const
{
    return m_store->modified();
}

void BinaryEdit::resetModified()
{
    m_store->resetModified();
}

bool BinaryEdit::isReadOnly() const
{
    return m_store->isReadOnly();
}

QString BinaryEdit::statusNote() const
{
    // Pads the caret address to the label width: 0x1F gives "At 0000001F".
    return QString::asprintf(AddressWidth == 4 ? "At %04X" : "At %08X", m_caret);
}

// Answers by the kind of command alone. A read-only store or an empty undo list does not change
// the result; the commands check for those themselves.
bool BinaryEdit::isAvailable(Command command) const
{
    switch (command) {
    case 2: case 3: case DeleteBack: case DeleteForward: case Copy: case Paste: case Undo: case Redo:
    case CharLeft: case CharRight: case WordLeft: case WordRight: case LineStartToggle: case LineEnd:
    case PageUp: case PageDown: case DocumentStart: case DocumentEnd:
        return true;
    default:
        return false;
    }
}

// Takes ownership and destroys the previously owned store, so pointers to it must not be used
// afterwards. A store passed to the constructor from outside is let go without being deleted.
void BinaryEdit::adoptStore(std::unique_ptr<FileBinaryEdit> store)
{
    m_ownStore = std::move(store);
    m_store = m_ownStore.get();
}

// Replaces the document with a file from disk. It returns false and keeps the current store if the
// file cannot be opened or has no bytes.
bool BinaryEdit::load(const Path &path)
{
    const QString os = path.osPathQString();
    QFile file(os);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("%s", qPrintable(QStringLiteral("Can't open %1 for reading").arg(os)));
        return false;
    }
    file.close();
    // The new store is built beside the old one, so its length can be checked before anything in
    // the editor changes.
    auto store = std::make_unique<FileBinaryEdit>(path);
    if (store->length() == 0) {
        emit finished();
        return false;
    }
    m_store->setFilename(path, false);
    setWindowTitle(path.fileName());
    recordFileStamp(os);
    adoptStore(std::move(store));
    // A writable file can grow, while a read-only one is held at its length, so moving past its
    // end does not try to resize it.
    m_store->setFixedLength(m_store->isReadOnly());
    m_backBuffer = QPixmap();
    // Reset before setSelection, because the old positions belong to the previous store and may
    // lie past the new end.
    m_top = m_caret = m_anchor = 0;
    m_caretVisible = false;
    m_textMode = false;
    setSelection(0);
    m_highNibble = true;
    clearUndoRedoList();
    updateScrollRange();
    update();
    emit finished();
    return true;
}

// Writes the store to its file, asking first if the file changed on disk since the last stamp.
// True means that the data was written.
bool BinaryEdit::save()
{
    const QString os = m_store->filename().osPathQString();
    if (!os.isEmpty() && changedOnDisk(os)) {
        const int answer = CodeEdit::askAboutOutsideChange(this, os);
        noteOutsideChangeAnswered(os);
        // Yes reloads the file from disk and gives up the edits. The result is still false, as
        // nothing was saved, so saveAndClose keeps the editor open. Overwrite goes on to save, and
        // other answers cancel.
        if (answer == OmbrelDialog::Yes) {
            load(m_store->filename());
            return false;
        }
        if (answer != OmbrelDialog::Overwrite)
            return false;
    }
    if (os.isEmpty() || !m_store->save()) {
        OmbrelMessageBox::popup(OmbrelMessageBox::Warning, this, tr("Save Warning"), QString(),
                                tr("Can not save file!\nTry Save As."), OmbrelDialog::Ok | OmbrelDialog::Default);
        return false;
    }
    // A new stamp is taken after writing, so the next save does not mistake this one for an
    // outside change. The undo history ends here as well.
    recordFileStamp(os);
    clearUndoRedoList();
    emit finished();
    return true;
}

bool BinaryEdit::saveAs()
{
    const QString name = saveFileDialog
        ? saveFileDialog(this)
        : QFileDialog::getSaveFileName(this, tr("Save As"), m_store->filename().osPathQString(),
                                       tr("Binary files (*.bin);;All files (*)"));
    if (name.isEmpty())
        return false;
    const QFileInfo info(name);
    // Tells the user up front that an existing target cannot be written, instead of failing during
    // the save. Both buttons end the attempt.
    if (info.exists() && !info.isWritable()) {
        OmbrelMessageBox::popup(OmbrelMessageBox::Warning, this, info.fileName() + tr(" read-only"), QString(),
                                name + QStringLiteral("\n\n")
                                    + tr("This file exists and is read-only. Please use a different filename.")
                                    + QStringLiteral("\n"),
                                OmbrelDialog::Ok | OmbrelDialog::Default, OmbrelDialog::Cancel | OmbrelDialog::Escape);
        return false;
    }
    if (!saveAs(Path(name)))
        return false;
    clearUndoRedoList();
    return true;
}

// Saves under a given path without asking. The title, the stamp and the history change only after
// the store has been written, and saved is emitted before renamed.
bool BinaryEdit::saveAs(const Path &path)
{
    if (!m_store->saveAs(path)) {
        OmbrelMessageBox::popup(OmbrelMessageBox::Warning, this, tr("Save Warning"), QString(),
                                tr("Can not save file!"), OmbrelDialog::Ok | OmbrelDialog::Default);
        return false;
    }
    setWindowTitle(path.fileName());
    recordFileStamp(path.osPathQString());
    clearUndoRedoList();
    emit saved(this);
    emit renamed(this);
    emit finished();
    return true;
}

bool BinaryEdit::saveAndClose()
{
    if (!save())
        return false;
    // Deletion waits for the event loop, so a caller still running inside this editor can return
    // first.
    deleteLater();
    return true;
}

// Returns 1 if there is nothing to save or the save worked, 0 if the user discards the changes,
// and -1 if the user cancels or the save fails.
int BinaryEdit::checkSaved()
{
    if (!modified())
        return 1;
    const QString name = m_store->filename().fileName();
    const int answer = OmbrelMessageBox::popup(
        OmbrelMessageBox::Question, this, tr("File %1 is modified").arg(name), QString(),
        tr("Do you want to save the changes made to %1?").arg(name), OmbrelDialog::Yes | OmbrelDialog::Default,
        OmbrelDialog::No, OmbrelDialog::Cancel | OmbrelDialog::Escape);
    if (answer == OmbrelDialog::Yes)
        return save() ? 1 : -1;
    return answer == OmbrelDialog::No ? 0 : -1;
}

bool BinaryEdit::close(bool deleteIt)
{
    // Both 0 and 1 let the window close; -1 keeps it open, so a failed save does not lose the
    // edits.
    if (checkSaved() == -1)
        return false;
    if (deleteIt)
        setAttribute(Qt::WA_DeleteOnClose);
    return QWidget::close();
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM_OPTIONAL("BinaryEdit::saveFileDialog", "tests", "unset, the toolkit's save dialog runs",
                    [] { return bool(BinaryEdit::saveFileDialog); });
// The check is a function, so it reports whether the hook is set at the time it is called, not at
// registration.
DRAVO_SEAM_OPTIONAL("BinaryEdit::pasteFormatDialog", "tests", "unset, the paste-format dialog runs",
                    [] { return bool(BinaryEdit::pasteFormatDialog); });
DRAVO_SEAM_OPTIONAL("BinaryEdit::clipboardData", "tests", "unset, the system clipboard is read",
                    [] { return bool(BinaryEdit::clipboardData); });
