// A list with the keyboard moves of the IDE's own key handling (page, home, end, up and down
// with optional wrap) and a popup mode that widens the list to its widest item when shown;
// ListBoxTitle and ListBoxSeparator are unselectable items that break it into groups.
#pragma once

#include <QListWidget>
#include <QListWidgetItem>

class OmbrelListBox : public QListWidget
{
    Q_OBJECT

public:
    explicit OmbrelListBox(bool popup, QWidget *parent = nullptr, const char *name = nullptr,
                           Qt::WindowFlags flags = Qt::WindowFlags());
    explicit OmbrelListBox(QWidget *parent = nullptr, const char *name = nullptr,
                           Qt::WindowFlags flags = Qt::WindowFlags());

    bool isPopup() const { return m_popup; }
    void home();
    void end();
    void pageUp();
    void pageDown();
    void cursorUp(bool wrap);
    void cursorDown(bool wrap);
    bool atHome() const { return currentRow() <= 0; }
    bool atEnd() const { return currentRow() == count() - 1; }

    // The first row shown at the top, and making a row the top one.
    int topItem() const;
    void setTopItem(int row);
    // Rows that fit in the viewport (at least 1).
    int numItemsVisible() const;
    // The width an item asks for in this list.
    int itemWidth(const QListWidgetItem *item) const;

    QSize minimumSizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setCurrentAndSelect(int row);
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
