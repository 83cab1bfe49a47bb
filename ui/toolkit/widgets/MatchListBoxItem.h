// Candidate rows of the completing fields: what a match source offers for a typed filter, and
// the list row that shows one.
#pragma once

#include <QList>
#include <QListWidgetItem>
#include <QStyledItemDelegate>
#include <QPixmap>
#include <QString>

class OmbrelListBox;
class QWidget;

struct MatchData
{
    int start = -1;   // highlighted part of the text; start -1 or length 0: none
    int length = 0;
    QString text;
    QString secondText;
    QString thirdText;
    QPixmap pixmap;   // null: none
    int start2 = -1;
    int length2 = 0;
    int line = -1;    // a line to go to; -1 for none
    int tag = 0;      // carried unchanged for the producer and the receiver
};

class MatchIterator
{
public:
    virtual ~MatchIterator() = default;
    virtual QList<MatchData> matches(const QString &filter) = 0;
};

// A row showing a match: its pixmap at the left and its text. The match stays readable.
class MatchListBoxItem : public QListWidgetItem
{
public:
    static constexpr int Type = QListWidgetItem::UserType + 3;
    explicit MatchListBoxItem(const MatchData &match, QListWidget *list = nullptr);

    const MatchData &match() const { return m_match; }

    // A short label drawn at the right of the row (4 pixels from the edge, never closer than 8
    // to the end of the text); no repaint.
    void setBadge(const QString &badge) { m_badge = badge; }
    QString badge() const { return m_badge; }

    // The font's height (the pixmap's when taller) plus 2, in the list's font.
    int height(const QListWidget *list) const;
    // The text's width in the list's font plus 24.
    int width(const QListWidget *list) const;
    // Paints the row with its top left at (0, 0): the background (gradient 35 when selected),
    // the pixmap at x 4, the text from x 24 with the matched part in red, and the badge. The
    // painter's pen is the text colour of the row's state; width is the list's width.
    void paint(QPainter *painter, int width, bool selected, const QListWidget *list) const;

private:
    MatchData m_match;
    QString m_badge;
};

// Draws the list's MatchListBoxItem rows through their paint() and sizes them by height() and
// width(); other rows as the style draws them.
class MatchListBoxItemDelegate : public QStyledItemDelegate
{
public:
    explicit MatchListBoxItemDelegate(QListWidget *list);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QListWidget *m_list;
};

// The completion list of a field: a frameless window under it (a tool-tip window, which never
// takes the keyboard, so typing goes on in the field while it is open), boxed, without focus
// or horizontal scroll bar; hidden.
OmbrelListBox *makeCompletionList(QWidget *parent);

// Moves the list's current row for a navigation key: Down and Tab to the next row, Up and
// Backtab to the previous one (Tab and Backtab wrapping round when wrapTabs is set), Home and
// End to the first and last, Page Down and Page Up by the rows in view. False, nothing moved,
// for any other key.
bool moveInCompletionList(OmbrelListBox *list, int key, bool wrapTabs);
