// Candidate rows of the completing fields: what a match source offers for a typed filter, and
// the list row that shows one.
#pragma once

#include <QList>
#include <QListWidgetItem>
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

private:
    MatchData m_match;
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
