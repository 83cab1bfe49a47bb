// The row of every OmbrelListView and the base of the IDE's item classes. It paints its cells
// itself (the list view's delegate calls paintCell for every cell), measures its own height and
// compares by an order number before the column text.
//
// Contract for derived items:
// - paintCell paints one cell in the cell's own coordinates, (0, 0) to (width - 1, height() - 1);
//   the painter arrives translated and clipped to the cell. The palette is the view's, with its
//   current colour group set to the view's state (active, inactive, disabled).
// - setupHeight measures and stores the height (setHeight); a height of -1 means "the plain
//   height": the larger of the font height and the pixmaps, plus twice the item margin.
// - compare answers -1, 0 or 1 for this row against another one on a column; the view's sort
//   goes through operator< and compare, so derived rows override compare only.
// - width is the width a column asks for (resize to contents).
// - badge returns up to three badges per cell (index 0 to 2), drawn in row mode after the text.
// - Call repaint() after a change that does not alter the height, heightChanged() (through
//   setHeight) after one that does; widthChanged() tells the view the column widths may differ.
// Items expect to live in an OmbrelListView; in another QTreeWidget they paint as plain rows
// with the base colour as background and never hover.
#pragma once

#include <QColor>
#include <QFontMetrics>
#include <QMap>
#include <QPalette>
#include <QPixmap>
#include <QTreeWidgetItem>

#include <memory>

class OmbrelListView;
class QPainter;
class QTreeWidget;

class OmbrelListViewItem : public QTreeWidgetItem
{
public:
    // Append only: windows store renditions in their own records.
    enum RenderStyle {
        Plain = 0,
        Banner = 1,
        Caption = 2,
        GroupHeader = 3,
        GradientHeader = 4,
        FlatHeader = 5,
        ByDepth = 6, // resolved when set, never stored
        SelectOnClick = 7,
    };

    // The item type QTreeWidgetItem::type() reports; derived items may pass their own above it.
    static constexpr int Type = QTreeWidgetItem::UserType + 0x150;

    explicit OmbrelListViewItem(QTreeWidget *view, const QStringList &texts = {}, int type = Type);
    explicit OmbrelListViewItem(QTreeWidgetItem *parent, const QStringList &texts = {}, int type = Type);
    // Inserted after `after` (at the front when it is null).
    OmbrelListViewItem(QTreeWidget *view, QTreeWidgetItem *after, const QStringList &texts = {}, int type = Type);
    OmbrelListViewItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, const QStringList &texts = {},
                       int type = Type);
    // Not yet in a view: made whole, then inserted, it announces no change of each field.
    explicit OmbrelListViewItem(const QStringList &texts, int type);
    // Clears the list view's hover item when it is this one.
    ~OmbrelListViewItem() override;

    // The row as an OmbrelListViewItem (by its type), else null.
    static OmbrelListViewItem *fromItem(QTreeWidgetItem *item);
    static const OmbrelListViewItem *fromItem(const QTreeWidgetItem *item);

    // The view as an OmbrelListView; null in a plain QTreeWidget or outside any view.
    OmbrelListView *listView() const;

    // Appearance.
    virtual void setRendition(RenderStyle style);
    RenderStyle rendition() const { return static_cast<RenderStyle>(m_rendition); }
    virtual void setBold(bool on);
    virtual void setUnderline(bool on);
    virtual void setMonospace(bool on);
    bool bold() const { return m_bold; }
    bool underline() const { return m_underline; }
    bool monospace() const { return m_monospace; }
    void setWordWrapping(bool on);
    bool wordWrapping() const { return m_wordWrap; }
    void setCheckable(bool on);
    bool isCheckable() const { return m_checkable; }
    // The item never toggles itself on clicks; windows call setOn.
    void setOn(bool on);
    bool isOn() const { return m_on; }
    // Sorts the parent's children (or the view's top level) again when the order changes.
    void setOrder(int order);
    int order() const { return m_order; }
    // A start of -1 or a length below 1 shows no range.
    void setTextSelection(int start, int length, const QColor &color);
    int selectionStart() const { return m_selectionStart; }
    int selectionLength() const { return m_selectionLength; }
    QColor selectionColor() const { return m_selectionColor; }
    // A private copy; a null pixmap removes it.
    virtual void setAuxPixmap(const QPixmap &pixmap);
    const QPixmap *auxPixmap() const { return m_auxPixmap.get(); }
    // Gradient numbers with optional edge bits; 0 means none; a negative column means every
    // column of the view.
    void setBackgroundStyle(int column, int gradient);
    void setTextBackgroundStyle(int column, int gradient);
    virtual int backgroundStyle(int column);
    int textBackgroundStyle(int column) const;
    virtual QPixmap badge(int column, int index) const;
    virtual QColor textColor(int column);
    // The text the cell paints: the column's text, unless a row shows it some other way.
    virtual QString displayText(int column) const { return text(column); }
    // The row colour of alternating rows, else the base colour.
    QColor backgroundColor();
    void updateBackgroundColor();
    bool isHovering() const;
    // The selection background (focused gradient or the pale unfocused fill).
    void paintSelected(QPainter *painter, const QPalette &palette, const QRect &rect) const;

    // The pixmap of a column (stored as its decoration), null when none.
    void setPixmap(int column, const QPixmap &pixmap);
    QPixmap pixmap(int column) const;

    // Geometry.
    virtual void setup();
    virtual void invalidateHeight();
    virtual void setupHeight();
    // Measures the height when it was never measured or was invalidated, without telling the
    // view (the view's delegate calls it while it asks for the row's size).
    void ensureHeight();
    bool heightInvalid() const { return m_heightInvalid; }
    // The stored height; -1 until measured, meaning the plain height.
    int storedHeight() const { return m_height; }
    // The row's height in pixels: the stored one, else the plain height.
    int height() const;
    void setHeight(int height);
    virtual int width(const QFontMetrics &metrics, const QTreeWidget *view, int column) const;
    virtual int compare(const OmbrelListViewItem *other, int column, bool ascending) const;
    bool operator<(const QTreeWidgetItem &other) const override;

    // Painting.
    virtual void paintCell(QPainter *painter, const QPalette &palette, int column, int width, int alignment);
    virtual void paintFocus(QPainter *painter, const QPalette &palette, const QRect &rect);

    // Qt-style helpers used by the painting and by derived items.
    bool isSelectable() const { return flags() & Qt::ItemIsSelectable; }
    void setSelectable(bool on);
    bool isEnabled() const { return !isDisabled(); }
    bool isOpen() const { return isExpanded(); }
    void setOpen(bool open) { setExpanded(open); }
    bool isExpandable() const
    {
        return childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
    }
    void setExpandable(bool on)
    {
        setChildIndicatorPolicy(on ? QTreeWidgetItem::ShowIndicator : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    }
    // The item painted directly above this one, or null.
    QTreeWidgetItem *itemAbove() const;
    // Schedules a repaint of the row.
    void repaint();
    // Tells the view the row's size changed (height or column widths).
    void widthChanged(int column = -1);

protected:
    // Stored so that a derived class can call it from its own constructor again.
    void init();

private:
    void paintCellMode(QPainter *painter, const QPalette &palette, int column, int width, int alignment);
    void paintRowMode(QPainter *painter, const QPalette &palette, int column, int width, int alignment);
    void paintCheckBox(QPainter *painter, const QPalette &palette, int x, int y, int size, int markX) const;
    void paintBanner(QPainter *painter, const QPalette &palette, int column, int width);
    void paintGroupHeader(QPainter *painter, const QPalette &palette, int column, int width);
    void paintGradientHeader(QPainter *painter, const QPalette &palette, int column, int width);
    int plainHeight() const;
    void sortSiblings();

    int m_rendition = Plain;
    bool m_bold = false;
    bool m_underline = false;
    bool m_monospace = false;
    int m_order = 0;
    bool m_on = false;
    bool m_checkable = false;
    bool m_heightInvalid = false;
    int m_selectionStart = -1;
    int m_selectionLength = 0;
    bool m_wordWrap = false;
    int m_height = -1;
    std::unique_ptr<QPixmap> m_auxPixmap;
    std::unique_ptr<QMap<int, int>> m_backgroundStyles;
    std::unique_ptr<QMap<int, int>> m_textBackgroundStyles;
    QColor m_selectionColor;
    QColor m_backgroundColor;
};
