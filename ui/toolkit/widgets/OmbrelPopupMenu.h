// The IDE's popup menu: catalogue caption, accelerators stripped on request, a flat frame that
// joins the open menu-bar title, and a tool tip per item.
#pragma once

#include <QHash>
#include <QMap>
#include <QMenu>
#include <QRect>

// Width of the menu-bar item a style has just drawn open; the next popup frame uses it once
// and sets it back to 0.
extern int menu_title_width;

class OmbrelPopupMenu : public QMenu
{
    Q_OBJECT

public:
    // The name (when given) is the object name; the part before its first ':' plus ".caption"
    // is the catalogue key of the menu's caption.
    explicit OmbrelPopupMenu(QWidget *parent = nullptr, const char *name = nullptr);
    ~OmbrelPopupMenu() override;

    // Items carry identifiers as the GUI definition and the windows refer to them; -1 picks a
    // fresh negative identifier.
    QAction *insertItem(const QString &text, int id = -1);
    int idOf(QAction *action);
    QAction *findItem(int id) const;
    int idAt(const QPoint &pos) const;
    int count() const { return int(actions().size()); }

    QAction *addSeparator();
    // Removes the accelerator of every item now in the menu.
    void removeAccelerators();
    void setShowAccelerators(bool show) { m_showAccelerators = show; }
    bool showAccelerators() const { return m_showAccelerators; }
    void setScrollable(bool scrollable) { m_scrollable = scrollable; }
    bool scrollable() const { return m_scrollable; }
    virtual void setOnlyWidgets(bool onlyWidgets) { m_onlyWidgets = onlyWidgets; }
    bool onlyWidgets() const { return m_onlyWidgets; }
    // An empty text removes the item's tip; the item need not exist yet.
    virtual void setToolTip(int id, const QString &text);
    QString itemToolTip(int id) const { return m_toolTips.value(id); }
    bool hasItemToolTips() const { return !m_toolTips.isEmpty(); }
    // Where an item was last drawn (menu coordinates); the drawing records it while the menu
    // has item tips.
    void setItemRect(QAction *item, const QRect &rect) { m_itemRects.insert(item, rect); }
    QRect itemRect(QAction *item) const { return m_itemRects.value(item); }
    bool hasItemRect(QAction *item) const { return m_itemRects.contains(item); }
    // Removes all items, then the item tips, then the item rectangles.
    void clear();

    // True (the default): the flat box frame; false: a raised two-pixel bevel.
    void setPlainBoxFrame(bool box) { m_boxFrame = box; update(); }
    // The frame: 2-pixel Base edge with a 1-pixel Dark outline and the title gap.
    void drawFrame(QPainter *painter);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private slots:
    void conditionallyRemoveAccels();

private:
    bool isMacStyle() const;

    bool m_scrollable = false;
    bool m_showAccelerators = true;
    bool m_onlyWidgets = false;
    bool m_boxFrame = true;
    QMap<QAction *, QRect> m_itemRects;
    QMap<int, QString> m_toolTips;
    QHash<QAction *, int> m_ids;
    int m_nextId = -2;
};
