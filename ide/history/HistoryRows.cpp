/*
 * Draws and measures the rows of the history list view and answers its tooltips. Link rows copy a
 * record and turn it into a text and an icon for each column of the grouped view. The flat view
 * uses two kinds of row, a headline and the rich text below it, whose heights depend on the width
 * they are given: setCellWidth must run first, and setupHeight and paintCell then use the stored
 * result. RSSTip watches the viewport and works out from the row and column under the pointer
 * which tip to show.
 */
#include "ide/history/HistoryRows.h"

#include "ide/history/HistoryListView.h"

#include "foundation/QAzDate.h"
#include "foundation/images/ImageGetters.h"

#include <QAbstractTextDocumentLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {

const HistoryListView *historyView(const QTreeWidgetItem *row)
{
    // Null for a row that is not in a tree, or is in a tree of another class; callers must test
    // for it.
    return qobject_cast<const HistoryListView *>(row->treeWidget());
}

const QPixmap *ratingPixmap(int rating)
{
    switch (rating) {
    case 1: return getRating1StarPixmap();
    case 2: return getRating2StarsPixmap();
    case 3: return getRating3StarsPixmap();
    case 4: return getRating4StarsPixmap();
    case 5: return getRating5StarsPixmap();
    // A rating outside 1 to 5, such as 0, shows the unrated picture, so a rating column has
    // something to click on in every link row.
    default: return getRatingUnratedPixmap();
    }
}

void drawSeparator(QPainter *painter, int width, int height)
{
    painter->setPen(articleSeparatorColor());
    // The line takes the last pixel row inside the cell, so for a height of 48 it is drawn at 47
    // and the next row does not paint over it.
    painter->drawLine(0, height - 1, width, height - 1);
}

} // namespace

// ---- link rows --------------------------------------------------------------------------------

// The record is copied, never default-constructed: a new record takes a fresh identifier and
// the clock, which a fill of thousands of rows must not pay for.
HyperlinkListViewItem::HyperlinkListViewItem(QTreeWidget *view, QTreeWidgetItem *after, const Bookmark &record)
    : OmbrelListViewItem(view, after, {}, Type)
    , m_record(record)
{
    updateColumns();
}

HyperlinkListViewItem::HyperlinkListViewItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, const Bookmark &record)
    : OmbrelListViewItem(parent, after, {}, Type)
    , m_record(record)
{
    updateColumns();
}

void HyperlinkListViewItem::setRecord(const Bookmark &record)
{
    // The row keeps its own copy, so a change in the store shows only after this is called.
    m_record = record;
    updateColumns();
}

void HyperlinkListViewItem::updateColumns()
{
    const HistoryListView *view = historyView(this);
    // The columns must exist in the view before its rows are made, since the texts and icons are
    // filled in here and not asked for while painting. Without a view there are none to fill.
    const int columns = view ? view->columnCount() : 0;
    for (int c = 0; c < columns; ++c) {
        setText(c, linkText(c));
        const QPixmap *p = linkPixmap(c);
        // A missing icon is set as an empty pixmap so that the old one goes: when a task's rating
        // drops from 4 to 3, its high importance icon must disappear.
        setPixmap(c, p ? *p : QPixmap());
    }
}

QString HyperlinkListViewItem::linkText(int column) const
{
    const HistoryListView *view = historyView(this);
    // The header may have more columns than there are fields, and those stay blank.
    if (!view || view->columnFields().isEmpty() || column < 0 || column >= view->columnFields().size())
        return QString();
    const Bookmark::Field f = view->columnField(column);
    switch (f) {
    // These three fields are shown as pictures by linkPixmap, so they have no text.
    case Bookmark::Importance:
    case Bookmark::Rating:
    case Bookmark::Pin: return QString();
    case Bookmark::Severity: return m_record.groupTitle(Bookmark::Severity);
    // A record without a place in its file (-1) shows no number.
    case Bookmark::Line:
    case Bookmark::Column: {
        const int at = m_record.field(f).toInt();
        return at < 0 ? QString() : QString::number(at);
    }
    default: {
        const QVariant v = m_record.field(f);
        // Dates get the short form, and an invalid date leaves the cell blank.
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().isValid() ? QTx::shortDateTime(v.toDateTime()) : QString();
        return v.toString();
    }
    }
}

const QPixmap *HyperlinkListViewItem::linkPixmap(int column) const
{
    const HistoryListView *view = historyView(this);
    if (!view || view->columnFields().isEmpty() || column < 0 || column >= view->columnFields().size())
        return nullptr;
    // The first column shows the icon of the field the list is grouped by, whatever field the
    // column itself holds. Without a primary field the secondary one decides, with SnapPoint
    // standing in for Sequence.
    if (column == 0) {
        const BookmarkSorter s = view->sorter();
        if (s.primary() != Bookmark::NoField)
            return m_record.pixmapPtr(s.primary());
        return m_record.pixmapPtr(s.secondary() == Bookmark::Sequence ? Bookmark::SnapPoint : s.secondary());
    }
    switch (view->columnField(column)) {
    case Bookmark::Importance:
        // Importance is read from the record's rating: 1 and 2 are low, 4 and 5 are high, and 3 or
        // anything else has no icon.
        switch (m_record.rating()) {
        case 1:
        case 2: return getTaskLowImportancePixmap();
        case 4:
        case 5: return getTaskHighImportancePixmap();
        default: return nullptr;
        }
    case Bookmark::Rating: return ratingPixmap(m_record.rating());
    case Bookmark::Pin: return m_record.pinned() ? getPushPinDownPixmap() : getPushPinPixmap();
    default: return nullptr;
    }
}

// ---- news rows --------------------------------------------------------------------------------

RSSListViewItem::RSSListViewItem(HistoryListView *view, QTreeWidgetItem *after, const Bookmark &record)
    : OmbrelListViewItem(view, after, {record.title()}, Type)
    , m_record(record)
{
    setPixmap(0, *getRSSPixmap());
}

// Both setCellWidth and paintCell take the font from here. If they used different ones, the title
// could wrap into more lines than the row has room for.
QFont RSSListViewItem::titleFont() const
{
    QFont f = treeWidget() ? treeWidget()->font() : QFont();
    f.setWeight(QFont::Bold);
    return f;
}

void RSSListViewItem::setCellWidth(int width)
{
    // Measuring wrapped text is costly, so an unchanged width ends here.
    if (width == m_cellWidth)
        return;
    // Stored before widthChanged is called, because width() answers with this value.
    m_cellWidth = width;
    widthChanged();
    // The 32 is made of 8 pixels left of the icon, 8 between icon and title, and 16 at the right.
    // A row 400 wide with an icon 16 wide leaves 352 for the title.
    m_textWidth = width - 32 - m_record.pixmap(Bookmark::Title).width();
    // The huge height lets the title wrap into as many lines as it needs, and the width is kept at
    // 1 or more for a very narrow view. A title 30 high gives a row of 48.
    const QRect bound = QFontMetrics(titleFont()).boundingRect(QRect(0, 0, std::max(1, m_textWidth), 99999),
                                                              Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                                                              m_record.title());
    setCellHeight(bound.height() + 18);
}

void RSSListViewItem::setCellHeight(int height)
{
    m_cellHeight = height;
    setHeight(height);
    invalidateHeight();
}

QRect RSSListViewItem::titleRect() const
{
    const int iconWidth = m_record.pixmap(Bookmark::Title).width();
    // Both corners belong to the rectangle, hence the subtractions. For a row 400 by 48 with an
    // icon 16 wide it runs from 32, 8 to 383, 39, which is the 352 pixels measured in
    // setCellWidth.
    return QRect(QPoint(iconWidth + 16, 8), QPoint(iconWidth + 16 + m_textWidth - 1, m_cellHeight - 9));
}

void RSSListViewItem::setupHeight()
{
    // Nothing is measured here: the height comes from the last setCellWidth, which the view has to
    // call when its width changes.
    setHeight(m_cellHeight);
}

int RSSListViewItem::width(const QFontMetrics &, const QTreeWidget *, int) const
{
    return m_cellWidth;
}

void RSSListViewItem::paintCell(QPainter *painter, const QPalette &palette, int column, int width, int alignment)
{
    const QRect cell(0, 0, width, m_cellHeight);
    if (isSelected())
        paintSelected(painter, palette, cell);
    else
        painter->fillRect(cell, palette.color(QPalette::Base));
    if (column != 0) {
        OmbrelListViewItem::paintCell(painter, palette, column, width, alignment);
        return;
    }
    const QPixmap icon = m_record.pixmap(Bookmark::Title);
    // The icon is centred in the row: 16 high in a row of 48, it starts at 16. A pixmap counts its
    // height in device pixels, so it is divided by the pixel ratio first.
    if (!icon.isNull())
        painter->drawPixmap(8, 8 + (m_cellHeight - 16 - icon.height() / std::max(1, int(icon.devicePixelRatio()))) / 2, icon);
    painter->setPen(palette.color(QPalette::Link));
    painter->setFont(titleFont());
    painter->drawText(titleRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, m_record.title());
    const QTreeWidgetItem *below = treeWidget() ? treeWidget()->itemBelow(this) : nullptr;
    // A headline draws a line only when another headline follows. When its content follows, the
    // content row draws the line at its own lower edge, which keeps the two together as one
    // article.
    if (below && below->type() == RSSListViewItem::Type)
        drawSeparator(painter, m_cellWidth, m_cellHeight);
}

// ---- content rows -----------------------------------------------------------------------------

RichTextItem::RichTextItem(HistoryListView *view, QTreeWidgetItem *after, const Bookmark &record)
    : OmbrelListViewItem(view, after, {}, Type)
    , m_record(record)
    , m_text(std::make_unique<QTextDocument>())
{
    m_text->setDefaultFont(view->font());
    m_text->setHtml(richText(record));
    // Only the headline can be selected, so keys and drags act on the news row and not on its
    // content.
    setSelectable(false);
}

RichTextItem::~RichTextItem() = default;

QString RichTextItem::richText(const Bookmark &record)
{
    // A record without a publication date is shown with the date it was created.
    const QDateTime date = record.pubDate().isNull() ? record.createDate() : record.pubDate();
    QString footer = QStringLiteral("<p><font color=\"#808080\">Published: <b>") + date.toString(Qt::TextDate)
                     + QStringLiteral("</b>");
    if (!record.channel().isEmpty())
        footer += QStringLiteral("&nbsp;&nbsp; Feed: <b><u><a href=\"\">") + record.channel() + QStringLiteral("</a></u></b>");
    footer += QStringLiteral("</font></p>");
    return record.content() + footer;
}

void RichTextItem::setCellWidth(int width)
{
    if (width == m_cellWidth)
        return;
    m_cellWidth = width;
    // The document wraps to the width left beside the margins and is kept at 1 or more. Its height
    // is known only after this, so the order of these lines matters: a document 120.6 high gives a
    // row of 130.
    m_text->setTextWidth(std::max(1, width - richTextLeft - 8));
    m_cellHeight = int(m_text->size().height()) + 10;
    setHeight(m_cellHeight);
}

void RichTextItem::setupHeight()
{
    setHeight(m_cellHeight);
}

void RichTextItem::paintCell(QPainter *painter, const QPalette &palette, int, int width, int)
{
    const int height = std::max(0, m_cellHeight);
    painter->fillRect(QRect(0, 0, width, height), palette.color(QPalette::Base));
    painter->save();
    // Moves the origin to the text's corner, so the clip and the drawing below are in the
    // document's coordinates. The offsets must be the ones tipAt subtracts, or links would be
    // found beside where they are drawn.
    painter->translate(richTextLeft, richTextTop);
    QAbstractTextDocumentLayout::PaintContext context;
    // With the row's palette the document's default text colour follows the view's colours.
    context.palette = palette;
    context.clip = QRectF(0, 0, width, m_text->size().height() + 1);
    painter->setClipRect(context.clip, Qt::IntersectClip);
    m_text->documentLayout()->draw(painter, context);
    // Brings back the row's origin and clip, which the separator needs.
    painter->restore();
    drawSeparator(painter, width, height);
}

// ---- tooltip ----------------------------------------------------------------------------------

RSSTip::RSSTip(QWidget *viewport) : QObject(viewport), m_viewport(viewport)
{
    viewport->installEventFilter(this);
}

QString RSSTip::tipAt(const QPoint &pos, QRect *rect) const
{
    const auto *view = qobject_cast<const HistoryListView *>(m_viewport->parentWidget());
    if (!view)
        return QString();
    QTreeWidgetItem *row = view->itemAt(pos);
    if (!row)
        return QString();
    const QRect rowRect = view->visualItemRect(row);
    if (row->type() == RichTextItem::Type) {
        auto *content = static_cast<RichTextItem *>(row);
        // Turns the viewport position into a position in the document, undoing the row's place and
        // the offset used by paintCell.
        const QPoint inText = pos - rowRect.topLeft() - QPoint(richTextLeft, richTextTop);
        const QString anchor = content->document()->documentLayout()->anchorAt(inText);
        if (anchor.isEmpty())
            return QString();
        if (rect)
            *rect = QRect(pos - QPoint(10, 10), pos + QPoint(10, 10));
        return anchor;
    }
    if (row->type() != HyperlinkListViewItem::Type)
        return QString();
    const Bookmark &record = static_cast<HyperlinkListViewItem *>(row)->record();
    const QHeaderView *header = view->header();
    const int section = header->logicalIndexAt(pos.x());
    // The tip's area is this one cell, so moving to another column or row ends it and a new one is
    // worked out.
    if (rect)
        *rect = QRect(header->sectionViewportPosition(section), rowRect.top(), header->sectionSize(section),
                      rowRect.height());
    // The section is -1 to the right of the last column, and that gives no tip.
    if (section < 0 || section >= view->columnFields().size())
        return QString();
    switch (view->columnField(section)) {
    case Bookmark::Title:
    case Bookmark::Url: return record.url();
    case Bookmark::Rating: return QStringLiteral("Set rating for this item");
    case Bookmark::Pin: {
        const QString url = record.url();
        if (url.isEmpty())
            return QString();
        // The ending decides, in lower case only: a URL ending in "news.atom" offers the
        // subscription, one ending in "news.html" the dashboard.
        if (url.endsWith(QLatin1String(".rss")) || url.endsWith(QLatin1String(".xml")) || url.endsWith(QLatin1String(".atom")))
            return QStringLiteral("Subscribe to feed");
        return QStringLiteral("Pin item to the dashboard");
    }
    default: return QString();
    }
}

bool RSSTip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_viewport && event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        QRect rect;
        const QString tip = tipAt(help->pos(), &rect);
        // An empty tip hides the one still showing, which would otherwise belong to the place the
        // pointer has left.
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, m_viewport, rect);
        // The event counts as handled even without a tip, so the view does not show one of its
        // own.
        return true;
    }
    return QObject::eventFilter(watched, event);
}
