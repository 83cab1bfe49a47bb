#include "ui/toolkit/widgets/MatchListBoxItem.h"

#include "ui/toolkit/widgets/OmbrelListBox.h"

#include <QIcon>

OmbrelListBox *makeCompletionList(QWidget *parent)
{
    auto *list = new OmbrelListBox(false, parent, nullptr,
                                   Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                       | Qt::X11BypassWindowManagerHint);
    list->setAttribute(Qt::WA_ShowWithoutActivating);
    list->setFrameShape(QFrame::Box);
    list->setFrameShadow(QFrame::Plain);
    list->setLineWidth(1);
    list->setFocusPolicy(Qt::NoFocus);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->hide();
    return list;
}

MatchListBoxItem::MatchListBoxItem(const MatchData &match, QListWidget *list)
    : QListWidgetItem(match.text, list, Type)
    , m_match(match)
{
    if (!match.pixmap.isNull())
        setIcon(QIcon(match.pixmap));
}

bool moveInCompletionList(OmbrelListBox *list, int key, bool wrapTabs)
{
    const int row = list->currentRow();
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Down:
        list->cursorDown(wrapTabs && key == Qt::Key_Tab);
        return true;
    case Qt::Key_Backtab:
    case Qt::Key_Up:
        if (row >= 1)
            list->setCurrentRow(row - 1);
        else if (wrapTabs && key == Qt::Key_Backtab)
            list->end();
        return true;
    case Qt::Key_Home:
        list->home();
        return true;
    case Qt::Key_End:
        list->end();
        return true;
    case Qt::Key_PageUp:
        list->pageUp();
        return true;
    case Qt::Key_PageDown:
        list->pageDown();
        return true;
    default:
        return false;
    }
}
