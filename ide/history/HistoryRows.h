// The rows of a HistoryListView and its tooltip: the link row of the grouped presentation, the
// news row and the content row of the flat one.
#pragma once

#include "ui/toolkit/listview/OmbrelListViewItem.h"

#include "foundation/Bookmark.h"

#include <QObject>
#include <QTextDocument>

#include <memory>

class HistoryListView;

// Where the content row's rich text starts within the row.
constexpr int richTextLeft = 32;
constexpr int richTextTop = 4;
// The line between two articles.
inline QColor articleSeparatorColor()
{
    return QColor(204, 204, 204);
}

class HyperlinkListViewItem : public OmbrelListViewItem
{
public:
    static constexpr int Type = OmbrelListViewItem::Type + 1;
    // Each takes a copy of the record and sets every column's text and icon from it.
    HyperlinkListViewItem(QTreeWidget *view, QTreeWidgetItem *after, const Bookmark &record);
    HyperlinkListViewItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, const Bookmark &record);

    void setRecord(const Bookmark &record);
    const Bookmark &record() const { return m_record; }

    // A null text (or no icon) without a view, column fields or a field for the column.
    QString linkText(int column) const;
    const QPixmap *linkPixmap(int column) const;

private:
    void updateColumns();

    Bookmark m_record;
};

class RSSListViewItem : public OmbrelListViewItem
{
public:
    static constexpr int Type = OmbrelListViewItem::Type + 2;
    RSSListViewItem(HistoryListView *view, QTreeWidgetItem *after, const Bookmark &record);

    const Bookmark &record() const { return m_record; }
    // Lays the row out for a width: the bold title wrapped in the width less the icon and the
    // margins; the height is the wrapped title's plus 18.
    void setCellWidth(int width);
    void setCellHeight(int height);
    int cellWidth() const { return m_cellWidth; }
    int cellHeight() const { return m_cellHeight; }
    int textWidth() const { return m_textWidth; }
    // The title's rectangle within the cell.
    QRect titleRect() const;

    void setupHeight() override;
    int width(const QFontMetrics &metrics, const QTreeWidget *view, int column) const override;
    void paintCell(QPainter *painter, const QPalette &palette, int column, int width, int alignment) override;

private:
    QFont titleFont() const;

    Bookmark m_record;
    int m_cellWidth = 0;
    int m_cellHeight = 0;
    int m_textWidth = 0;
};

class RichTextItem : public OmbrelListViewItem
{
public:
    static constexpr int Type = OmbrelListViewItem::Type + 3;
    RichTextItem(HistoryListView *view, QTreeWidgetItem *after, const Bookmark &record);
    ~RichTextItem() override;

    const Bookmark &record() const { return m_record; }
    // The content followed by the grey footer with the date and the channel.
    static QString richText(const Bookmark &record);
    QTextDocument *document() const { return m_text.get(); }
    // Re-wraps for a new width (the text gets the width less 40); height = text's + 10.
    void setCellWidth(int width);
    int cellWidth() const { return m_cellWidth; }
    int cellHeight() const { return m_cellHeight; }

    void setupHeight() override;
    void paintCell(QPainter *painter, const QPalette &palette, int column, int width, int alignment) override;

private:
    Bookmark m_record;
    std::unique_ptr<QTextDocument> m_text;
    int m_cellWidth = -1;
    int m_cellHeight = -1;
};

// The tooltip of a history list view: the link under the pointer in a content row, or a hint
// for the cell of a link row.
class RSSTip : public QObject
{
    Q_OBJECT

public:
    // Watches the viewport (a HistoryListView's) for tool tip events.
    explicit RSSTip(QWidget *viewport);

    // The tip for a viewport position and the rectangle it belongs to; an empty text for none.
    QString tipAt(const QPoint &pos, QRect *rect) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_viewport;
};
