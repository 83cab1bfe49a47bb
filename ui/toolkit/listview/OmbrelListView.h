// The list and tree view of the IDE's windows: a QTreeWidget whose rows (OmbrelListViewItem)
// paint their own cells through the view's delegate, with header sizes kept in the settings,
// hover tracking, an empty-list message badge, rules and alternating rows chosen by a flag word,
// batch updates that suspend sorting, recursive expand and collapse, and the hand-over of the
// in-place editors of adorned rows.
#pragma once

#include <array>

#include "ui/toolkit/styles/OmbrelLinearGradient.h"

#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <memory>

class OmbrelListView;
class OmbrelListViewItem;
class PropertyClass;
class EnvironmentPropertyValue;

// Calls the row's own paintCell for OmbrelListViewItem rows and sizes them by their height;
// other rows get the standard painting.
class OmbrelListViewDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit OmbrelListViewDelegate(OmbrelListView *view);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    OmbrelListView *m_view;
};

class OmbrelListView : public QTreeWidget
{
    Q_OBJECT

public:
    // Bits of the flag word; other bits are kept and mean nothing here.
    enum BranchStyle {
        HorizontalRules = 0x400,
        VerticalRules = 0x800,
        AlternatingRows = 0x1000,
    };
    // Bits of the constructor's options.
    enum Option {
        PersistHeaders = 0x1, // header sizes in "Environment/<ancestor>/Headers/<name>"
        PlainFrame = 0x2,     // a one-pixel Box | Plain frame
    };

    // Persistence needs a name and a parent; a parentless view never stores sizes.
    explicit OmbrelListView(QWidget *parent = nullptr, const char *name = nullptr,
                            Qt::WindowFlags flags = Qt::WindowFlags(), int options = 0);
    // Saves the header sizes.
    ~OmbrelListView() override;

    // Shared by every view and item: the row colour and the alternate row colour.
    static QColor rowColor();
    static QColor alternateRowColor();
    static QColor ruleColor() { return QColor(204, 204, 204); }

    // Space above and below a row's content; 0 in every view of the IDE.
    int itemMargin() const { return m_itemMargin; }
    void setItemMargin(int margin) { m_itemMargin = margin; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The font in which an item draws a cell: bold and underline reach column 0 only, unless
    // monospace, which takes the monospace face of the same point size for every column.
    QFont itemFont(int column, bool bold, bool underline, bool monospace) const;
    // The line height of column 0's font in that style, kept until the list's font changes
    // (rows of a long list ask once each).
    int itemFontHeight(bool bold, bool underline, bool monospace) const;

    // Batch updates: sorting is off while the depth is above 0 and comes back, with the last
    // sort given to setSorting, when the depth returns to exactly 0.
    void beginUpdate();
    void endUpdate();
    int updateDepth() const { return m_updateDepth; }
    // A column of -1 switches sorting off.
    void setSorting(int column, bool ascending = true);
    int sortingColumn() const { return m_sortColumn; }
    bool sortingAscending() const { return m_sortAscending; }

    // Opens or closes the item, its following siblings and all their descendants.
    void setOpenRecursive(QTreeWidgetItem *item, bool open);

    int branchStyle() const { return m_branchStyle; }
    void setBranchStyle(int flags);

    // The message drawn in the middle of the viewport while the list has no items.
    void setEmptyMessage(const QString &text);
    void setEmptyMessage(const QString &text, const OmbrelLinearGradient &gradient);
    QString emptyMessage() const { return m_emptyMessage; }
    const QPixmap &emptyPixmap() const { return m_emptyPixmap; }
    void drawEmptyPixmap();

    // The settings key and text of the header sizes ("120,80": every section but the last).
    QString headerKey() const { return m_headerKey; }
    bool persistHeaders() const { return m_persistHeaders; }
    void saveHeaderSizes();
    void loadHeaderSizes();

    OmbrelListViewItem *hoverItem() const { return m_hoverItem; }
    // Called by an item that is destroyed while it is the hover item.
    void forgetHoverItem(const OmbrelListViewItem *item);

    // Clears the hover item, then the list.
    void clear();

    // The item's painted rectangle in viewport coordinates (empty when scrolled away).
    QRect itemRect(const QTreeWidgetItem *item) const;
    // The row of a model index of this view (QTreeWidget keeps this protected).
    QTreeWidgetItem *itemAtIndex(const QModelIndex &index) const { return itemFromIndex(index); }
    // The current colour group of the view: active, inactive or disabled.
    QPalette currentPalette() const;

public slots:
    void expandAll();
    void collapseAll();

protected slots:
    void hyperlinkOnItem(QTreeWidgetItem *item);
    void hyperlinkOnViewport();
    // Hides the adornments of every adorned row, then shows those of the given row.
    void updateAdornments(QTreeWidgetItem *item);

protected:
    // Inside a batch a changed row marks the whole layout for one pass later instead of
    // finding its own place, which walks every row above it (a batch of n rows would cost n
    // squared).
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override;

private:
    void renderEmptyPixmap(const OmbrelLinearGradient &gradient);
    void sortOn(int column, Qt::SortOrder order);

    int m_updateDepth = 0;
    mutable std::array<int, 8> m_fontHeights{-1, -1, -1, -1, -1, -1, -1, -1};
    int m_sortColumn = 0;
    bool m_sortAscending = true;
    int m_branchStyle = 1;
    bool m_persistHeaders = false;
    std::unique_ptr<PropertyClass> m_headerClass;
    std::unique_ptr<EnvironmentPropertyValue> m_headerSetting;
    QString m_headerKey;
    QString m_emptyMessage;
    QPixmap m_emptyPixmap;
    OmbrelListViewItem *m_hoverItem = nullptr;
    int m_itemMargin = 0;
};
