/*
 * Edits the value of a tree row in place with child widgets of the viewport laid over column 1.
 * The create functions only make the widgets; painting the row then places and shows them through
 * positionAdornments, and hideAdornments takes them away. They overwrite the widget pointers
 * without looking at them, so hideAdornments has to run before a row is adorned again. A button
 * leads to editProperty, a finished or changed text to the derived row's setValue(QString), and a
 * choice in the popup list to setValue(). The popup's mouse and key handling lives in eventFilter,
 * which shares the entered and swallow flags with createListBox and closeListBox.
 */
#include "ui/toolkit/listview/AdornedListViewItem.h"

#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/OmbrelListBox.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>

namespace {

// Two-colour images: '#' transparent, '.' black.
const char *const dropDownXpm[] = {"10 3 2 1", "# c None", ". c #000000",
                                   "##......##", "###....###", "####..####"};
const char *const ellipsisXpm[] = {"10 2 2 1", "# c None", ". c #000000", "..##..##..", "..##..##.."};

// The row's small button: the style paints its face, the image goes on it at its own size,
// centred. Drawn as the button's icon it would be fitted into the contents rectangle left
// inside the style's margins, which at a small row squeezes the arrow into a dash.
class AdornmentButton : public QToolButton
{
public:
    AdornmentButton(const QPixmap &image, QWidget *parent) : QToolButton(parent), m_image(image) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        // With icon and text removed the style draws only the button's face, and the image follows
        // separately below.
        option.icon = QIcon();
        option.text.clear();
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
        // The image keeps its own size unless the button is smaller: a 10 x 3 arrow stays 10 x 3
        // in a 14 x 14 button and is only centred.
        QRect target(QPoint(), m_image.deviceIndependentSize().toSize().boundedTo(size()));
        target.moveCenter(rect().center());
        if (isDown())
            target.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                             style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
        // At a scale above 1 each image pixel becomes a block of device pixels, edges kept sharp.
        const qreal scale = devicePixelRatioF();
        QPixmap image = m_image.scaled(target.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        // At scale 2 a 10 x 3 arrow has become 20 x 6 pixels; the ratio makes them count as 10 x 3
        // logical units again, or the arrow would be drawn twice as large.
        image.setDevicePixelRatio(scale);
        painter.drawPixmap(target.topLeft(), image);
    }

private:
    QPixmap m_image;
};

} // namespace

AdornedListViewItem::AdornedListViewItem(QTreeWidget *view, QTreeWidgetItem *after, const QStringList &texts, int type)
    : OmbrelListViewItem(view, after, texts, type)
{
}

AdornedListViewItem::AdornedListViewItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, const QStringList &texts,
                                         int type)
    : OmbrelListViewItem(parent, after, texts, type)
{
}

AdornedListViewItem::AdornedListViewItem(QTreeWidgetItem *parent, const QStringList &texts, int type)
    : OmbrelListViewItem(parent, texts, type)
{
}

AdornedListViewItem::~AdornedListViewItem()
{
    // Overrides of derived rows are out of reach once this destructor runs, which the qualified
    // name spells out. The popup needs its own call because hideAdornments leaves it open, and its
    // parent is the view, so it would outlive the row.
    AdornedListViewItem::hideAdornments();
    if (m_listBox)
        closeListBox();
}

AdornedListViewItem *AdornedListViewItem::fromItem(QTreeWidgetItem *item)
{
    // The type number only rules out foreign rows cheaply. Adorned rows have no number of their
    // own but take that of OmbrelListViewItem by default, so the cast has to decide.
    return item && item->type() >= Type ? dynamic_cast<AdornedListViewItem *>(item) : nullptr;
}

QPixmap AdornedListViewItem::dropDownPixmap()
{
    return QPixmap(dropDownXpm);
}

QPixmap AdornedListViewItem::ellipsisPixmap()
{
    return QPixmap(ellipsisXpm);
}

void AdornedListViewItem::showAdornments()
{
}

void AdornedListViewItem::hideAdornments()
{
    // Deletion is deferred so that this may be called while a signal of the widget itself is still
    // being delivered.
    if (m_button) {
        m_button->deleteLater();
        m_button = nullptr;
    }
    if (m_lineEdit) {
        // The focus has to be read before hiding, because hiding takes it away. That loss of focus
        // also emits editingFinished, which would commit the text through finishLineEdit if the
        // connection were not cut first.
        const bool hadFocus = m_lineEdit->hasFocus();
        // Going away is not the end of an edit: the row may be on its way out (the view rebuilt,
        // the row deleted), and a half-typed text stays unstored.
        m_lineEdit->disconnect(this);
        m_lineEdit->removeEventFilter(this);
        m_lineEdit->hide();
        m_lineEdit->deleteLater();
        m_lineEdit = nullptr;
        if (hadFocus && treeWidget())
            treeWidget()->setFocus(Qt::OtherFocusReason);
    }
}

void AdornedListViewItem::focusLineEdit()
{
    if (m_lineEdit)
        m_lineEdit->setFocus(Qt::OtherFocusReason);
}

void AdornedListViewItem::setValue()
{
}

void AdornedListViewItem::editProperty()
{
}

void AdornedListViewItem::setLineEditText(const QString &text)
{
    // The stored text is set even while no line edit exists. Signals are blocked during setText
    // because, with EachKey, textChanged would send the shown text back to the row's setValue as
    // if it had been typed.
    m_lineEditStored = text;
    if (m_lineEdit) {
        const QSignalBlocker block(m_lineEdit);
        m_lineEdit->setText(text);
    }
}

// Commits the text only if it differs from the stored one, since editingFinished can come twice
// for one edit. With "8" stored and "16" typed, Return commits "16" and stores it; the later loss
// of focus finds both equal and does nothing.
void AdornedListViewItem::finishLineEdit()
{
    if (!m_lineEdit || m_lineEditCommit != LineEditCommit::WhenFinished)
        return;
    const QString text = m_lineEdit->text();
    if (text == m_lineEditStored)
        return;
    // Stored before the call, so that a loss of focus caused by setValue, by a dialog it opens for
    // instance, does not commit the same text again.
    m_lineEditStored = text;
    // This class declares only setValue() without an argument; the overload taking the text is
    // looked up by name in the derived row's meta-object.
    QMetaObject::invokeMethod(this, "setValue", Qt::DirectConnection, Q_ARG(QString, text));
}

// The row must be in a view, which the callers check. As a child of the viewport the button shares
// the coordinates of the row rectangles and is clipped with the rows.
QToolButton *AdornedListViewItem::makeButton(const QPixmap &image)
{
    auto *button = new AdornmentButton(image, treeWidget()->viewport());
    button->setObjectName(QStringLiteral("edit-toolbutton:flat"));
    button->setIcon(QIcon(image));
    button->setIconSize(image.size());
    // A starting size only; positionAdornments replaces it by the row height less 3.
    button->setFixedSize(14, 14);
    return button;
}

void AdornedListViewItem::createComboDropdown()
{
    if (!treeWidget())
        return;
    m_button = makeButton(dropDownPixmap());
    // The filter lets eventFilter drop the press that has just closed the list, which would
    // otherwise open it again.
    m_button->installEventFilter(this);
    // Connected to the press and not the click, so that the list can open while the mouse button
    // is still down and the user can drag into it and release over an item.
    connect(m_button, &QToolButton::pressed, this, &AdornedListViewItem::editProperty);
}

void AdornedListViewItem::createExtendedLineEdit(LineEditCommit commit)
{
    if (!treeWidget())
        return;
    m_lineEdit = new OmbrelLineEdit(treeWidget()->viewport(), "edit-lineedit:flat");
    m_lineEdit->setFrame(false);
    m_lineEditCommit = commit;
    // The stored text of an earlier edit is dropped here, so setLineEditText has to be called
    // after this function, not before.
    m_lineEditStored.clear();
    // The slot is declared by derived rows, so only the by-name connection can reach it; a row
    // without it gets Qt's warning and typing changes nothing.
    if (commit == LineEditCommit::EachKey) {
        QObject::connect(m_lineEdit, SIGNAL(textChanged(QString)), this, SLOT(setValue(QString)));
    } else {
        connect(m_lineEdit, &QLineEdit::editingFinished, this, &AdornedListViewItem::finishLineEdit);
        // Escape is watched only in this mode. With EachKey the typed text has already gone to the
        // row, and the key is left to the line edit.
        m_lineEdit->installEventFilter(this);
    }
    m_button = makeButton(ellipsisPixmap());
    connect(m_button, &QToolButton::clicked, this, &AdornedListViewItem::editProperty);
}

// No signal is connected here, unlike in createExtendedLineEdit; a derived row gets at the text
// through lineEdit().
void AdornedListViewItem::createInlineEdit()
{
    if (!treeWidget())
        return;
    m_lineEdit = new OmbrelLineEdit(treeWidget()->viewport(), "edit-lineedit:flat");
    m_lineEdit->setFocusPolicy(Qt::ClickFocus);
    m_lineEdit->setFrame(false);
}

void AdornedListViewItem::createExtendedEdit()
{
    if (!treeWidget())
        return;
    m_button = makeButton(ellipsisPixmap());
    connect(m_button, &QToolButton::clicked, this, &AdornedListViewItem::editProperty);
}

// The row's rectangle in viewport coordinates. A row that is scrolled out or has no rectangle is
// scrolled to first, and the rectangle is then read again because scrolling moves it. The caller
// makes sure there is a view.
QRect AdornedListViewItem::visibleRowRect()
{
    QTreeWidget *view = treeWidget();
    QRect r = view->visualItemRect(this);
    if (r.isEmpty() || !r.intersects(view->viewport()->rect())) {
        view->scrollToItem(this);
        r = view->visualItemRect(this);
    }
    return r;
}

void AdornedListViewItem::positionAdornments()
{
    QTreeWidget *view = treeWidget();
    // The value column is section 1, so a view with a single column has no place for the widgets.
    if (!view || (!m_lineEdit && !m_button) || view->columnCount() < 2)
        return;
    QHeaderView *header = view->header();
    // Column 1 starts where the header says, which is the width of column 0 unscrolled.
    const int left = header->sectionViewportPosition(1);
    const int columnWidth = header->sectionSize(1);
    if (m_lineEdit) {
        const QRect row = visibleRowRect();
        const QRect r(left, row.top(), columnWidth - 1, row.height());
        // With a row 18 high and a column 100 wide, the edit is 99 x 17 and starts one pixel in:
        // it leaves the column's first pixel and the row's bottom line uncovered.
        m_lineEdit->setFixedHeight(r.height() - 1);
        m_lineEdit->setFixedWidth(r.width());
        m_lineEdit->move(r.left() + 1, r.top());
        m_lineEdit->show();
    }
    if (m_button) {
        const QRect row = visibleRowRect();
        const QRect r(left, row.top(), columnWidth, row.height());
        const int side = r.height() - 3;
        m_button->setFixedSize(side, side);
        // In the same 100 x 18 cell the side is 15 and x is left + 99 - 15, so the button covers
        // pixels 84 to 98 of the column and leaves the last one free.
        m_button->move(r.right() - side, r.top() + 1);
        m_button->show();
        // The line edit spans the column and runs under the button, so the button has to be on
        // top.
        m_button->raise();
    }
}

void AdornedListViewItem::createListBox(const QStringList &items, int current)
{
    QTreeWidget *view = treeWidget();
    if (!view)
        return;
    if (m_listBox)
        closeListBox();
    m_listBox = new OmbrelListBox(false, view, nullptr, Qt::Popup);
    m_listBoxEntered = false;
    // Keys arrive at the list and mouse events at its viewport, so both are watched.
    m_listBox->installEventFilter(this);
    m_listBox->viewport()->installEventFilter(this);
    m_listBox->addItems(items);
    // A current index outside the list, such as -1, selects nothing here.
    if (current >= 0 && current < m_listBox->count())
        m_listBox->setCurrentRow(current);
    m_listBox->setFixedWidth(view->header()->sectionSize(1) + 1);
    // Just below the row, aligned with the value column.
    const QRect row = view->visualItemRect(this);
    // The popup starts on the row's last pixel line: a row at 40 with height 18 gives 57, so its
    // frame covers the row's bottom line and leaves no gap.
    const QPoint below(view->header()->sectionViewportPosition(1), row.top() + row.height() - 1);
    m_listBox->move(view->viewport()->mapToGlobal(below));
    m_listBox->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_listBox->setLineWidth(1);
    m_listBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // eventFilter lets the current item follow the pointer with no button held, and such moves are
    // reported only with tracking on.
    m_listBox->setMouseTracking(true);
    m_listBox->show();
    m_listBox->setFocus(Qt::PopupFocusReason);
    // The row reads the choice from listBox(). Neither this connection nor eventFilter closes the
    // list after a choice; that is left to setValue().
    connect(m_listBox, &QListWidget::itemActivated, this, [this] { setValue(); });
}

void AdornedListViewItem::closeListBox()
{
    // The member is emptied before the list is hidden, so code reached meanwhile already finds no
    // open list, and a second call merely releases the button. Deletion is deferred because
    // eventFilter calls this while handling an event of the list itself.
    OmbrelListBox *box = m_listBox;
    m_listBox = nullptr;
    if (box) {
        box->removeEventFilter(this);
        box->viewport()->removeEventFilter(this);
        box->hide();
        box->deleteLater();
    }
    // The popup may have taken the release that belongs to the opening press, which would leave
    // the button drawn as pressed.
    if (m_button)
        m_button->setDown(false);
}

void AdornedListViewItem::paintCell(QPainter *painter, const QPalette &palette, int column, int width, int alignment)
{
    // Each repaint puts the widgets back over the row, which keeps them in place after scrolling
    // or a column resize. It comes before the cell is painted, so that displayText already sees
    // the line edit as shown and leaves the value out.
    positionAdornments();
    OmbrelListViewItem::paintCell(painter, palette, column, width, alignment);
}

QString AdornedListViewItem::displayText(int column) const
{
    // isHidden asks about the edit itself, not whether its window is on screen. An edit just
    // created and not yet placed still counts as hidden, so the text stays until the edit covers
    // it.
    if (column == 1 && m_lineEdit && !m_lineEdit->isHidden())
        return QString();
    return OmbrelListViewItem::displayText(column);
}

// Serves three sources in turn: the line edit (Escape), the arrow button (the press after a
// closing one) and the popup with its viewport. Returning true keeps the event from the widget,
// false lets it through.
bool AdornedListViewItem::eventFilter(QObject *watched, QEvent *event)
{
    if (m_lineEdit && watched == m_lineEdit) {
        // Escape gives back the stored text; with nothing to give back it goes on to the window.
        const bool escape = (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && m_lineEdit->text() != m_lineEditStored;
        if (!escape)
            return false;
        // The override taken, so that no window shortcut on Escape takes the key first.
        event->accept();
        // The text is put back on the key press only. Done already at the override, the press that
        // follows would find nothing to restore and pass Escape on to the window.
        if (event->type() == QEvent::KeyPress)
            setLineEditText(m_lineEditStored);
        return true;
    }
    if (m_button && watched == m_button) {
        // Set when a press on the arrow closed the list. The flag is used up by one press, so the
        // next one opens the list as usual.
        if (event->type() == QEvent::MouseButtonPress && m_swallowButtonPress) {
            m_swallowButtonPress = false;
            return true;
        }
        return false;
    }
    if (!m_listBox || (watched != m_listBox && watched != m_listBox->viewport()))
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    // Works from the global position, because the event may be in the coordinates of the viewport,
    // which lies inside the frame. The popup also receives mouse events from outside its own area.
    const auto insideBox = [this](const QMouseEvent *e) {
        const QPoint p = m_listBox->mapFromGlobal(e->globalPosition().toPoint());
        return QRect(0, 0, m_listBox->width(), m_listBox->height()).contains(p);
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (insideBox(e))
            return false;
        // Looked up before the list closes. A press elsewhere sets the flag to false, so an
        // earlier true does not linger.
        m_swallowButtonPress = m_button && QApplication::widgetAt(e->globalPosition().toPoint()) == m_button;
        closeListBox();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (insideBox(e)) {
            // A release over the list chooses the item under it, as a double click would; the
            // press first makes that item the pressed one, which the double click requires.
            QMouseEvent down(QEvent::MouseButtonPress, e->position(), e->scenePosition(), e->globalPosition(),
                             e->button(), e->buttons() | e->button(), e->modifiers());
            // A release no longer lists its own button among the held ones: letting go of the left
            // button reports none held. Both made-up events therefore add it, as a real press
            // would. They pass through this filter too, which lets presses inside the list
            // through.
            QApplication::sendEvent(widget, &down);
            // Handling the press may have closed the list, and the double click would then have no
            // target.
            if (!m_listBox)
                return true;
            QMouseEvent dbl(QEvent::MouseButtonDblClick, e->position(), e->scenePosition(), e->globalPosition(),
                            e->button(), e->buttons() | e->button(), e->modifiers());
            QApplication::sendEvent(widget, &dbl);
            return true;
        }
        // The release of the press that opened the list usually happens over the arrow, before the
        // pointer has been in the list, and must leave it open. Once the pointer has been inside,
        // a release outside means the user dragged away, and the list closes.
        if (m_listBoxEntered)
            closeListBox();
        return false;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (!m_listBoxEntered) {
            if (insideBox(e))
                m_listBoxEntered = true;
            return false;
        }
        // With a button held the list follows the pointer by itself. This check also lets the
        // made-up drag below through when it comes back to this filter, so it is not sent again
        // and again.
        if (e->buttons() != Qt::NoButton)
            return false;
        // Only over the items; over the scroll bar or the frame the current item stays.
        if (QApplication::widgetAt(e->globalPosition().toPoint()) == m_listBox->viewport()) {
            // The item under the pointer follows it, as while dragging with the left button.
            QMouseEvent drag(QEvent::MouseMove, e->position(), e->scenePosition(), e->globalPosition(), Qt::LeftButton,
                             Qt::LeftButton, e->modifiers());
            QApplication::sendEvent(widget, &drag);
            return true;
        }
        return false;
    }
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            // Closes without calling setValue, so the old value stays.
            closeListBox();
            return true;
        }
        return false;
    default:
        return false;
    }
}
