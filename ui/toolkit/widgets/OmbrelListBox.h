// A list with the keyboard moves of the IDE's own key handling (page, home, end, up and down
// with optional wrap) and a popup mode that widens the list to its widest item when shown;
// ListBoxTitle and ListBoxSeparator are unselectable items that break it into groups.
#pragma once

#include "ui/toolkit/widgets/ListMoves.h"

#include <QListWidget>
#include <QListWidgetItem>

class OmbrelListBox : public QListWidget, public ListMoves<OmbrelListBox>
{
    Q_OBJECT

public:
    explicit OmbrelListBox(bool popup, QWidget *parent = nullptr, const char *name = nullptr,
                           Qt::WindowFlags flags = Qt::WindowFlags());
    explicit OmbrelListBox(QWidget *parent = nullptr, const char *name = nullptr,
                           Qt::WindowFlags flags = Qt::WindowFlags());

    bool isPopup() const { return m_popup; }
    // The width an item asks for in this list.
    int itemWidth(const QListWidgetItem *item) const;

    QSize minimumSizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    friend class ListMoves<OmbrelListBox>;
    // Home, end and the wrap also select the row (where it can be selected).
    void jumpTo(int row);
    bool hideOnOutsidePress(QMouseEvent *event);

    bool m_popup;
};

// A bold centred heading on the pale steel gradient; never selectable.
class ListBoxTitle : public QListWidgetItem
{
public:
    static constexpr int Type = QListWidgetItem::UserType + 1;
    ListBoxTitle(QListWidget *list, const QString &text);
};

// A thin line in the Mid colour across the list; never selectable.
class ListBoxSeparator : public QListWidgetItem
{
public:
    static constexpr int Type = QListWidgetItem::UserType + 2;
    explicit ListBoxSeparator(QListWidget *list = nullptr);
};
