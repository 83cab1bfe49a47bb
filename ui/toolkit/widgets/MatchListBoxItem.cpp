/*
 * Builds the popup list of completions, moves through it by key and draws its rows.
 * MatchListBoxItemDelegate looks up the item behind an index, checks its type, and hands the
 * painting and sizing to the item. The delegate prepares the painter first, with origin at the
 * row's corner, clip, list font and pen, and MatchListBoxItem::paint() relies on all four. Sizes
 * and painting both use the list's font, so they agree.
 */
#include "ui/toolkit/widgets/MatchListBoxItem.h"

#include "ui/toolkit/widgets/OmbrelListBox.h"

#include "ui/toolkit/styles/OmbrelLinearGradient.h"

#include <QIcon>
#include <QPainter>

OmbrelListBox *makeCompletionList(QWidget *parent)
{
    auto *list = new OmbrelListBox(false, parent, nullptr,
                                   Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                       | Qt::X11BypassWindowManagerHint);
    // Together with the no-focus policy this lets the window appear without taking activation from
    // the field being typed in.
    list->setAttribute(Qt::WA_ShowWithoutActivating);
    list->setFrameShape(QFrame::Box);
    list->setFrameShadow(QFrame::Plain);
    list->setLineWidth(1);
    list->setFocusPolicy(Qt::NoFocus);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->hide();
    return list;
}

// Passing a list to the base class appends the row at once and gives the list ownership. Type is
// what the delegate later tests before it casts.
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
        // With row 0 or no row current (-1), Up leaves the list as it is, and Backtab jumps to the
        // end when wrapping. ListMoves::cursorUp() differs: from -1 it goes to row 0.
        if (row >= 1)
            list->setCurrentRow(row - 1);
        else if (wrapTabs && key == Qt::Key_Backtab)
            list->end();
        // True says that the key is a navigation key, even if the row did not change, as for Up on
        // the first row.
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

int MatchListBoxItem::height(const QListWidget *list) const
{
    int h = list->fontMetrics().height();
    if (!m_match.pixmap.isNull())
        h = qMax(h, m_match.pixmap.height());
    return h + 2;
}

int MatchListBoxItem::width(const QListWidget *list) const
{
    // The 24 is the x at which paint() starts the text.
    return list->fontMetrics().horizontalAdvance(m_match.text) + 24;
}

void MatchListBoxItem::paint(QPainter *painter, int w, bool selected, const QListWidget *list) const
{
    const int h = height(list);
    if (selected)
        OmbrelLinearGradient(35).drawGradientDown(painter, QRect(0, 0, w, h));
    else
        painter->fillRect(QRect(0, 0, w, h), list->palette().brush(list->viewport()->backgroundRole()));
    if (!m_match.pixmap.isNull())
        painter->drawPixmap(4, (h - m_match.pixmap.height()) / 2, m_match.pixmap);

    // Before, match and after: a range that does not fit the text is cut to it.
    const QString &text = m_match.text;
    // For the text "print" with start 3 and length 10, start stays 3 and length is cut to 2,
    // giving "pri", "nt" and an empty rest. A negative start makes both 0, so the whole text is
    // drawn as the part after the match.
    const int start = m_match.start < 0 ? 0 : int(qMin(qsizetype(m_match.start), text.size()));
    const int length = m_match.start < 0 ? 0 : int(qBound(qsizetype(0), qsizetype(m_match.length), text.size() - start));
    const QString before = text.left(start);
    const QString match = text.mid(start, length);
    const QString after = text.mid(start + length);
    // The three parts are drawn side by side: after each one the left edge moves on by its
    // measured width while the right edge stays put.
    QRect r(24, 0, w, h);
    const QFontMetrics metrics = painter->fontMetrics();
    painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, before);
    r.setLeft(r.left() + metrics.horizontalAdvance(before));
    // Saving around the red pen brings back the row's own text colour for the rest.
    painter->save();
    painter->setPen(QColor(Qt::red));
    painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, match);
    painter->restore();
    r.setLeft(r.left() + metrics.horizontalAdvance(match));
    painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, after);
    r.setLeft(r.left() + metrics.horizontalAdvance(after));

    if (!m_badge.isEmpty()) {
        QFont font = painter->font();
        // A font set in pixels reports a point size of -1 and keeps its size; 10 points becomes 9.
        if (font.pointSize() > 0)
            font.setPointSize(int(font.pointSize() * 0.9));
        const QPixmap badge = OmbrelLinearGradient::badgeGradient(true, selected, false).statusPixmap(m_badge, font, 6, 0);
        // The pixmap's size is in device pixels: 40 wide at a ratio of 2 takes 20 in the row's
        // coordinates.
        const int bw = int(badge.width() / badge.devicePixelRatio());
        const int bh = int(badge.height() / badge.devicePixelRatio());
        // In a 200 pixel viewport a 30 pixel badge sits at 166, but text ending at 180 pushes it
        // to 188, where the delegate's clip cuts it.
        const int x = qMax(r.left() + 8, list->viewport()->width() - bw - 4);
        painter->drawPixmap(x, (h - bh) / 2, badge);
    }
}

MatchListBoxItemDelegate::MatchListBoxItemDelegate(QListWidget *list) : QStyledItemDelegate(list), m_list(list) {}

void MatchListBoxItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    const auto *item = m_list->item(index.row());
    // The type test guards the static_cast below; a plain QListWidgetItem in the same list takes
    // the standard path.
    if (!item || item->type() != MatchListBoxItem::Type) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->translate(option.rect.topLeft());
    // Set after the translation, so the clip is in the row's own coordinates.
    painter->setClipRect(QRect(QPoint(0, 0), option.rect.size()));
    painter->setFont(m_list->font());
    // A selected row lies on gradient 35, a pale yellow: its contrast colour reads there, the
    // palette's highlighted-text colour (white) would not.
    QColor pen = m_list->palette().color(QPalette::Text);
    if (selected) {
        const QColor contrast = OmbrelLinearGradient(35).contrastColor();
        pen = contrast.isValid() ? contrast : m_list->palette().color(QPalette::HighlightedText);
    }
    painter->setPen(pen);
    static_cast<const MatchListBoxItem *>(item)->paint(painter, option.rect.width(), selected, m_list);
    painter->restore();
}

QSize MatchListBoxItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *item = m_list->item(index.row());
    if (!item || item->type() != MatchListBoxItem::Type)
        return QStyledItemDelegate::sizeHint(option, index);
    const auto *match = static_cast<const MatchListBoxItem *>(item);
    return QSize(match->width(m_list), match->height(m_list));
}
