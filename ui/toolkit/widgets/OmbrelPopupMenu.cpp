/*
 * Extends QMenu with integer identifiers, tips per item and a self-drawn frame. m_ids maps an
 * action to its number, and tips hang on the number rather than on the action. Painting records
 * the item rectangles that the tool-tip branch of event reads later, so a tip needs a drawing
 * before it can appear. Under the Mac style both the frame and the tool tips are left to Qt.
 */
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include "ui/toolkit/guibuilder/GUIBuilder.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMenuBar>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

int menu_title_width = 0;

OmbrelPopupMenu::OmbrelPopupMenu(QWidget *parent, const char *name)
    : QMenu(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    m_boxFrame = !isMacStyle();
    if (name && guiBuilder) {
        // The catalogue is asked only when a name was given and guiBuilder exists; an empty
        // message leaves the title unset.
        const QString caption = guiBuilder->message(GUIBuilder::baseName(objectName()) + QStringLiteral(".caption"));
        if (!caption.isEmpty()) {
            setTitle(caption);
            setWindowTitle(caption);
        }
    }
    // Tied to aboutToShow so that items added since the last opening are covered too.
    connect(this, &QMenu::aboutToShow, this, &OmbrelPopupMenu::conditionallyRemoveAccels);
}

OmbrelPopupMenu::~OmbrelPopupMenu() = default;

bool OmbrelPopupMenu::isMacStyle() const
{
    return QApplication::style()->inherits("QMacStyle");
}

QAction *OmbrelPopupMenu::insertItem(const QString &text, int id)
{
    QAction *action = addAction(text);
    // Automatic numbers run downwards (-2, -3, -4), because -1 stands for no item in idOf and
    // idAt.
    if (id == -1)
        id = m_nextId--;
    m_ids.insert(action, id);
    return action;
}

int OmbrelPopupMenu::idOf(QAction *action)
{
    if (!action)
        return -1;
    // An action added through plain addAction has no number yet and gets one here on first
    // request; findItem and idAt only look numbers up.
    auto it = m_ids.find(action);
    if (it == m_ids.end())
        it = m_ids.insert(action, m_nextId--);
    return *it;
}

QAction *OmbrelPopupMenu::findItem(int id) const
{
    // Searches in menu order, so when two items share an identifier the first one wins.
    const auto items = actions();
    for (QAction *a : items)
        if (m_ids.value(a, -1) == id)
            return a;
    return nullptr;
}

int OmbrelPopupMenu::idAt(const QPoint &pos) const
{
    QAction *a = actionAt(pos);
    return a ? m_ids.value(a, -1) : -1;
}

QAction *OmbrelPopupMenu::addSeparator()
{
    QAction *separator = QMenu::addSeparator();
    m_ids.insert(separator, m_nextId--);
    return separator;
}

void OmbrelPopupMenu::removeAccelerators()
{
    // Only the menu's own items: a command of the window that the menu merely lists keeps its
    // key everywhere else (the build commands' F7 and Ctrl+F7 in the explorer's build menu).
    for (QAction *item : actions())
        if (item->parent() == this)
            item->setShortcut(QKeySequence());
}

void OmbrelPopupMenu::conditionallyRemoveAccels()
{
    // Stripping lasts: turning accelerators on again later does not bring back shortcuts already
    // cleared.
    if (!m_showAccelerators)
        removeAccelerators();
}

void OmbrelPopupMenu::setToolTip(int id, const QString &text)
{
    if (text.isEmpty())
        m_toolTips.remove(id);
    else
        m_toolTips.insert(id, text);
}

void OmbrelPopupMenu::clear()
{
    // QMenu::clear deletes the actions the menu owns, so pointers kept as map keys would dangle.
    // m_nextId runs on, which keeps automatic numbers from being handed out twice.
    QMenu::clear();
    m_ids.clear();
    m_toolTips.clear();
    m_itemRects.clear();
}

void OmbrelPopupMenu::paintEvent(QPaintEvent *event)
{
    QMenu::paintEvent(event);
    // The item rectangles that item tips read, renewed at every drawing while there are tips.
    if (!m_toolTips.isEmpty() && !isMacStyle()) {
        const auto items = actions();
        for (QAction *a : items)
            if (a->isVisible())
                m_itemRects.insert(a, actionGeometry(a));
    }
    QPainter painter(this);
    drawFrame(&painter);
}

void OmbrelPopupMenu::drawFrame(QPainter *painter)
{
    const QPalette &pal = palette();
    const int w = width();
    const int h = height();
    if (isMacStyle()) {
        // Qt's own frame is drawn by the menu itself.
    } else if (m_boxFrame) {
        // The order matters: both Base rings come first, then the Dark outline covers the outer
        // one and leaves the inner ring as a margin.
        painter->setPen(pal.color(QPalette::Base));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(0, 0, w - 1, h - 1);
        painter->drawRect(1, 1, w - 3, h - 3);
        painter->setPen(pal.color(QPalette::Dark));
        painter->drawRect(0, 0, w - 1, h - 1);
        painter->setPen(pal.color(QPalette::Button));
        painter->drawLine(1, 2, 1, h - 3);
        // Opens the outline below the menu-bar title: a width of 60 draws over the top edge from x
        // = 1 to x = 58.
        if (menu_title_width != 0 && parent() && parent()->inherits("QMenuBar")) {
            painter->setPen(pal.color(QPalette::Midlight));
            painter->drawLine(1, 0, menu_title_width - 2, 0);
        }
    } else if (w > 1 && h > 1) {
        const QPen saved = painter->pen();
        painter->setPen(pal.color(QPalette::Button));
        painter->drawPolyline(QPolygon({QPoint(0, h - 2), QPoint(0, 0), QPoint(w - 2, 0)}));
        painter->setPen(pal.color(QPalette::Shadow));
        painter->drawPolyline(QPolygon({QPoint(0, h - 1), QPoint(w - 1, h - 1), QPoint(w - 1, 0)}));
        if (w > 4 && h > 4) {
            painter->setPen(pal.color(QPalette::Light));
            painter->drawPolyline(QPolygon({QPoint(1, h - 3), QPoint(1, 1), QPoint(w - 3, 1)}));
            painter->setPen(pal.color(QPalette::Dark));
            painter->drawPolyline(QPolygon({QPoint(1, h - 2), QPoint(w - 2, h - 2), QPoint(w - 2, 1)}));
        }
        painter->setPen(saved);
    }
    // Reset on every path, Mac style included, so that a width left by one title cannot mark a
    // later menu.
    menu_title_width = 0;
}

bool OmbrelPopupMenu::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && !isMacStyle()) {
        // The item tip: only for an item the drawing has recorded and that has a tip.
        const auto *help = static_cast<QHelpEvent *>(event);
        QAction *item = actionAt(help->pos());
        const auto rect = item ? m_itemRects.constFind(item) : m_itemRects.constEnd();
        const auto tip = item ? m_toolTips.constFind(m_ids.value(item, -1)) : m_toolTips.constEnd();
        if (item && rect != m_itemRects.constEnd() && tip != m_toolTips.constEnd())
            QToolTip::showText(help->globalPos(), *tip, this, *rect);
        else
            QToolTip::hideText();
        // Reported as handled even when no tip was found, so QMenu's own tool-tip handling does
        // not run here.
        return true;
    }
    return QMenu::event(event);
}
