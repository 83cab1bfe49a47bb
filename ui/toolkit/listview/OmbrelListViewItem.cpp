/*
 * Measures, sorts and paints the rows of a tree view. The setters store a property and then
 * announce it: widthChanged and setHeight emit a data change, repaint asks for an update of the
 * row's strip. Heights are cached in m_height, where -1 means not measured yet; ensureHeight fills
 * the cache with announcements suppressed, while paintCell refreshes an invalidated height with
 * them enabled. paintCell then picks a heading painter by the rendition, or else one of two cell
 * painters by the view's allColumnsShowFocus. The painters draw in cell coordinates, with the
 * origin at the cell's top left corner. A row may also be detached or sit in a plain QTreeWidget,
 * so listView() can be null and its users check for that.
 */
#include "ui/toolkit/listview/OmbrelListViewItem.h"

#include "foundation/gui/TextUtilsGui.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTreeWidget>

#include <algorithm>

namespace {

// The side of the check box square, as the classic check-list button.
constexpr int checkListButtonSize = 12;
// Heights measured while the view asks for a size must not announce a change back to it.
bool g_measuringQuietly = false;

// The folder arrows of banner rows: a 9 x 9 triangle pointing down (open) or right (closed).
const QPixmap &folderArrowPixmap(bool open)
{
    // Both pictures are built once, on the first call, and shared by all rows afterwards. Slot 0
    // is the closed arrow: column 2 + i holds the pixels i to 8 - i, so column 2 is nine pixels
    // tall and column 6 a single one.
    static const QPixmap pixmaps[2] = {[] {
        QImage image(9, 9, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        for (int i = 0; i < 5; ++i)
            for (int j = i; j < 9 - i; ++j)
                image.setPixel(2 + i, j, qRgb(90, 90, 90));
        return QPixmap::fromImage(image);
    }(), [] {
        // The open arrow swaps the two coordinates, so row 2 is nine pixels wide and the point is
        // at row 6.
        QImage image(9, 9, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        for (int i = 0; i < 5; ++i)
            for (int j = i; j < 9 - i; ++j)
                image.setPixel(j, 2 + i, qRgb(90, 90, 90));
        return QPixmap::fromImage(image);
    }()};
    return pixmaps[open ? 1 : 0];
}

// The amber highlight of the current heading row.
void drawExcelSelected(QPainter *painter, const QRect &rect)
{
    OmbrelLinearGradient g;
    g.setColorAt(0.0f, QColor(249, 247, 159));
    g.setColorAt(1.0f, QColor(241, 193, 95));
    // The gradient comes first because the two edge lines are drawn over its own top and bottom
    // pixel rows.
    g.drawGradientDown(painter, rect);
    painter->setPen(QColor(242, 149, 54));
    painter->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    painter->setPen(QColor(255, 255, 255));
    painter->drawLine(rect.left(), rect.top(), rect.right(), rect.top());
}

// Gives the width in layout units instead of raw pixels: a 32-pixel pixmap with a device pixel
// ratio of 2 counts as 16. A null pixmap counts as 0, so callers can add the result without a
// test.
int pixmapWidth(const QPixmap &p)
{
    return p.isNull() ? 0 : int(p.width() / p.devicePixelRatio());
}

int pixmapHeight(const QPixmap &p)
{
    return p.isNull() ? 0 : int(p.height() / p.devicePixelRatio());
}

// Runs of spaces collapse and an empty text gives no words. Both the wrapped height and the
// wrapped painting split the text here, so they see the same words.
QStringList words(const QString &text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

// The base constructor already puts the row into the tree, so init() assigns the fields directly
// instead of going through setters that would announce changes.
OmbrelListViewItem::OmbrelListViewItem(QTreeWidget *view, const QStringList &texts, int type)
    : QTreeWidgetItem(view, texts, type)
{
    init();
}

OmbrelListViewItem::OmbrelListViewItem(QTreeWidgetItem *parent, const QStringList &texts, int type)
    : QTreeWidgetItem(parent, texts, type)
{
    init();
}

OmbrelListViewItem::OmbrelListViewItem(QTreeWidget *view, QTreeWidgetItem *after, const QStringList &texts, int type)
    : QTreeWidgetItem(view, after, type)
{
    // The base constructor that takes a preceding sibling has no parameter for texts, so they are
    // set column by column once the row exists.
    for (int i = 0; i < texts.size(); ++i)
        setText(i, texts[i]);
    init();
}

OmbrelListViewItem::OmbrelListViewItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, const QStringList &texts,
                                       int type)
    : QTreeWidgetItem(parent, after, type)
{
    for (int i = 0; i < texts.size(); ++i)
        setText(i, texts[i]);
    init();
}

// Makes a detached row. Until it joins a view its setters store their values without an
// announcement, and setupHeight leaves the height at -1.
OmbrelListViewItem::OmbrelListViewItem(const QStringList &texts, int type)
    : QTreeWidgetItem(texts, type)
{
    init();
}

OmbrelListViewItem::~OmbrelListViewItem()
{
    // The view holds a bare pointer to its hover row, which would dangle if it were not dropped
    // here. This has to run in the derived destructor, while the base part still knows its view.
    if (OmbrelListView *view = listView())
        view->forgetHoverItem(this);
}

void OmbrelListViewItem::init()
{
    // The type range is what fromItem filters on, and operator< casts statically on the type
    // alone, so a derived row with a lower type would be treated as a foreign one.
    Q_ASSERT_X(type() >= Type, "OmbrelListViewItem", "derived items pass a type at or above OmbrelListViewItem::Type");
    m_rendition = Plain;
    m_bold = m_underline = m_monospace = false;
    m_order = 0;
    m_on = m_checkable = false;
    m_heightInvalid = false;
    // A negative start means that no part of the text is coloured.
    m_selectionStart = -1;
    m_selectionLength = 0;
    m_wordWrap = false;
    m_height = -1;
}

// The type is only a quick filter: a row that is being destroyed keeps its type while the view
// still reaches it (current-row changes during its removal), and by then it is no longer one
// of ours, which only the dynamic type tells.
OmbrelListViewItem *OmbrelListViewItem::fromItem(QTreeWidgetItem *item)
{
    return item && item->type() >= Type ? dynamic_cast<OmbrelListViewItem *>(item) : nullptr;
}

const OmbrelListViewItem *OmbrelListViewItem::fromItem(const QTreeWidgetItem *item)
{
    return item && item->type() >= Type ? dynamic_cast<const OmbrelListViewItem *>(item) : nullptr;
}

// Gives null for a detached row and for a row in a plain QTreeWidget.
OmbrelListView *OmbrelListViewItem::listView() const
{
    return qobject_cast<OmbrelListView *>(treeWidget());
}

// ---- appearance ----------------------------------------------------------------------------

void OmbrelListViewItem::setRendition(RenderStyle style)
{
    if (style == m_rendition)
        return;
    // ByDepth is resolved at once and the result is stored: a top-level row becomes a Banner, its
    // children GradientHeader, anything deeper Plain. Moving the row later does not change the
    // stored style.
    if (style == ByDepth) {
        if (!parent())
            style = Banner;
        else if (!parent()->parent())
            style = GradientHeader;
        else
            style = Plain;
        // The resolved style may equal the current one even though ByDepth itself did not.
        if (style == m_rendition)
            return;
    }
    m_rendition = style;
    // Heading styles take selectability away. Going back to Plain leaves the flag as it is, so a
    // caller who wants the row selectable again calls setSelectable.
    if (style != Plain && style != SelectOnClick)
        setSelectable(false);
    widthChanged(-1);
    setupHeight();
    repaint();
}

// The style can change both the width of the text and the line height, hence the announcement, the
// new measurement and the repaint. The underline and monospace setters follow the same steps.
void OmbrelListViewItem::setBold(bool on)
{
    if (on == m_bold)
        return;
    m_bold = on;
    widthChanged(-1);
    setupHeight();
    repaint();
}

void OmbrelListViewItem::setUnderline(bool on)
{
    if (on == m_underline)
        return;
    m_underline = on;
    widthChanged(-1);
    setupHeight();
    repaint();
}

void OmbrelListViewItem::setMonospace(bool on)
{
    if (on == m_monospace)
        return;
    m_monospace = on;
    widthChanged(-1);
    setupHeight();
    repaint();
}

// Needs no repaint of its own, since the data change sent by widthChanged makes the view redraw
// the row.
void OmbrelListViewItem::setWordWrapping(bool on)
{
    if (on == m_wordWrap)
        return;
    m_wordWrap = on;
    setupHeight();
    widthChanged(-1);
}

void OmbrelListViewItem::setCheckable(bool on)
{
    if (on == m_checkable)
        return;
    m_checkable = on;
    widthChanged(-1);
}

// The state is kept even while the row is not checkable, but the painters draw the box only for
// checkable rows. The box has a fixed size, so a repaint is enough.
void OmbrelListViewItem::setOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    repaint();
}

void OmbrelListViewItem::setOrder(int order)
{
    if (order == m_order)
        return;
    m_order = order;
    // compare() looks at the order before the text, so a new order can move the row.
    sortSiblings();
}

// Applies the view's present sort column and direction. It does nothing for a detached row or
// while sorting is off, which includes the time inside a batch update.
void OmbrelListViewItem::sortSiblings()
{
    QTreeWidget *view = treeWidget();
    if (!view)
        return;
    const int column = view->sortColumn();
    if (column < 0 || !view->isSortingEnabled())
        return;
    const Qt::SortOrder order = view->header()->sortIndicatorOrder();
    if (parent())
        parent()->sortChildren(column, order);
    else
        view->sortItems(column, order);
}

// Only paintRowMode uses this, for the text of column 0. A negative start or a length below 1
// brings back the ordinary text.
void OmbrelListViewItem::setTextSelection(int start, int length, const QColor &color)
{
    if (start == m_selectionStart && length == m_selectionLength && color == m_selectionColor)
        return;
    m_selectionStart = start;
    m_selectionLength = length;
    m_selectionColor = color;
    repaint();
}

// The row owns a copy of the pixmap, and a null pixmap removes it. It is drawn by paintRowMode in
// column 0, after the row's normal pixmap.
void OmbrelListViewItem::setAuxPixmap(const QPixmap &pixmap)
{
    m_auxPixmap.reset(pixmap.isNull() ? nullptr : new QPixmap(pixmap));
    widthChanged(-1);
    repaint();
}

void OmbrelListViewItem::setBackgroundStyle(int column, int gradient)
{
    // A negative column stands for every column that exists now; columns added later are not
    // covered. A detached row can count only its own columns, since it has no view to ask.
    if (column < 0) {
        const int count = treeWidget() ? treeWidget()->columnCount() : columnCount();
        for (int c = 0; c < count; ++c)
            setBackgroundStyle(c, gradient);
        return;
    }
    if (!m_backgroundStyles)
        m_backgroundStyles = std::make_unique<QMap<int, int>>();
    // value() also answers 0 for a missing column, so contains() is needed to tell a stored 0 from
    // no entry.
    if (m_backgroundStyles->value(column, 0) == gradient && m_backgroundStyles->contains(column))
        return;
    m_backgroundStyles->insert(column, gradient);
    repaint();
}

// Works as setBackgroundStyle does, but for the gradient that paintRowMode lays behind the text
// alone.
void OmbrelListViewItem::setTextBackgroundStyle(int column, int gradient)
{
    if (column < 0) {
        const int count = treeWidget() ? treeWidget()->columnCount() : columnCount();
        for (int c = 0; c < count; ++c)
            setTextBackgroundStyle(c, gradient);
        return;
    }
    if (!m_textBackgroundStyles)
        m_textBackgroundStyles = std::make_unique<QMap<int, int>>();
    if (m_textBackgroundStyles->value(column, 0) == gradient && m_textBackgroundStyles->contains(column))
        return;
    m_textBackgroundStyles->insert(column, gradient);
    repaint();
}

// The answer 0 means no gradient, in which case paintRowMode goes on to the selection, hover and
// plain backgrounds.
int OmbrelListViewItem::backgroundStyle(int column)
{
    return m_backgroundStyles ? m_backgroundStyles->value(column, 0) : 0;
}

int OmbrelListViewItem::textBackgroundStyle(int column) const
{
    return m_textBackgroundStyles ? m_textBackgroundStyles->value(column, 0) : 0;
}

// A plain row has no badges. paintRowMode asks for the indices 0 to 2 of each column and skips
// null pixmaps.
QPixmap OmbrelListViewItem::badge(int, int) const
{
    return QPixmap();
}

QColor OmbrelListViewItem::textColor(int column)
{
    const QTreeWidget *view = treeWidget();
    QPalette pal = view ? view->palette() : QPalette();
    if (auto *lv = listView())
        pal = lv->currentPalette();
    // Column 0 stands out in the normal text colour and the other columns are drawn in the Shadow
    // colour, unless the row is selected, when all columns use the text colour.
    return column == 0 || isSelected() ? pal.color(QPalette::Text) : pal.color(QPalette::Shadow);
}

QColor OmbrelListViewItem::backgroundColor()
{
    OmbrelListView *view = listView();
    if (view && (view->branchStyle() & OmbrelListView::AlternatingRows)) {
        // The colour is worked out again at each call because rows above may have been inserted,
        // removed, opened or closed since the last one.
        updateBackgroundColor();
        return m_backgroundColor;
    }
    if (view)
        return view->currentPalette().color(QPalette::Base);
    return treeWidget() ? treeWidget()->palette().color(QPalette::Base) : QColor(Qt::white);
}

// Alternates by reading the colour stored in the row above, so the result depends on that row
// having been updated before this one. Three rows from the top get the row colour, the alternate
// colour and the row colour again.
void OmbrelListViewItem::updateBackgroundColor()
{
    OmbrelListView *view = listView();
    if (!view || !(view->branchStyle() & OmbrelListView::AlternatingRows))
        return;
    QTreeWidgetItem *above = itemAbove();
    const OmbrelListViewItem *aboveRow = fromItem(above);
    if (above && this != view->topLevelItem(0)) {
        // A row below a foreign row (which holds no colour) starts again with the row colour.
        m_backgroundColor = aboveRow && aboveRow->m_backgroundColor == OmbrelListView::rowColor()
                                ? OmbrelListView::alternateRowColor()
                                : OmbrelListView::rowColor();
    } else {
        m_backgroundColor = OmbrelListView::rowColor();
    }
}

bool OmbrelListViewItem::isHovering() const
{
    const OmbrelListView *view = listView();
    return view && view->hoverItem() == this;
}

void OmbrelListViewItem::paintSelected(QPainter *painter, const QPalette &, const QRect &rect) const
{
    const QTreeWidget *view = treeWidget();
    // A focused view shows the strong gradient and an unfocused one a flat pale blue, so the user
    // can see where the keyboard input goes.
    if (view && view->hasFocus())
        OmbrelLinearGradient(int(OmbrelLinearGradient::FillMatch) | OmbrelLinearGradient::BorderTop)
            .drawGradientDown(painter, rect);
    else
        painter->fillRect(rect, QColor(227, 237, 255));
}

void OmbrelListViewItem::setPixmap(int column, const QPixmap &pixmap)
{
    // An invalid QVariant clears the decoration role, so a null pixmap leaves no empty decoration
    // behind in the model.
    setData(column, Qt::DecorationRole, pixmap.isNull() ? QVariant() : QVariant(pixmap));
    widthChanged(column);
}

QPixmap OmbrelListViewItem::pixmap(int column) const
{
    const QVariant v = data(column, Qt::DecorationRole);
    // A decoration of another type, such as a QIcon, counts as no pixmap for both measuring and
    // painting.
    return v.typeId() == QMetaType::QPixmap ? v.value<QPixmap>() : QPixmap();
}

void OmbrelListViewItem::setSelectable(bool on)
{
    setFlags(on ? flags() | Qt::ItemIsSelectable : flags() & ~Qt::ItemIsSelectable);
}

// Gives the row displayed above, which may be a descendant of the previous sibling when that one
// is open. The alternating colours therefore follow what is on screen and not the tree structure.
QTreeWidgetItem *OmbrelListViewItem::itemAbove() const
{
    QTreeWidget *view = treeWidget();
    return view ? view->itemAbove(const_cast<OmbrelListViewItem *>(this)) : nullptr;
}

void OmbrelListViewItem::repaint()
{
    QTreeWidget *view = treeWidget();
    if (!view || g_measuringQuietly)
        return;
    // Inside a batch many rows change at once: finding a row's place walks every row above it,
    // so a batch of n rows would cost n squared; one update of the viewport covers them all.
    const auto *list = qobject_cast<const OmbrelListView *>(view);
    if (list && list->updateDepth() > 0) {
        view->viewport()->update();
        return;
    }
    // The rectangle is empty when the row is not displayed, and then nothing is updated. Otherwise
    // the strip is widened to the whole viewport, so that every column is redrawn and not just the
    // part the rectangle covers.
    const QRect r = view->visualItemRect(this);
    if (!r.isEmpty())
        view->viewport()->update(QRect(0, r.top(), view->viewport()->width(), r.height()));
}

// The column is ignored: the data change covers the whole row. While a height is being measured
// the call does nothing.
void OmbrelListViewItem::widthChanged(int)
{
    if (treeWidget() && !g_measuringQuietly)
        emitDataChanged();
}

// ---- geometry ------------------------------------------------------------------------------

int OmbrelListViewItem::plainHeight() const
{
    const QTreeWidget *view = treeWidget();
    const QFontMetrics fm = view ? view->fontMetrics() : QFontMetrics(QFont());
    int ph = 0;
    for (int c = 0; c < columnCount(); ++c)
        ph = std::max(ph, pixmapHeight(pixmap(c)));
    const OmbrelListView *lv = listView();
    // The tallest pixmap of any column counts, not just that of column 0. With a margin of 0, a
    // font height of 17 and a 16-pixel pixmap give 17, which is rounded up to 18.
    int h = std::max(fm.height(), ph) + 2 * (lv ? lv->itemMargin() : 0);
    // Rows of the classic list view have an even height.
    if (h % 2 > 0)
        ++h;
    return h;
}

void OmbrelListViewItem::setup()
{
    // Assigned directly to give setupHeight a starting value without an announcement. That value
    // stands for unstyled Plain rows, and for rows in a plain QTreeWidget, where setupHeight
    // returns at once.
    m_height = plainHeight();
    setupHeight();
    m_heightInvalid = false;
}

void OmbrelListViewItem::ensureHeight()
{
    if (m_height >= 0 && !m_heightInvalid)
        return;
    // The flag is shared by all rows, so its former value is put back at the end. A nested
    // measurement then does not switch announcements on again for the outer one.
    const bool quiet = g_measuringQuietly;
    g_measuringQuietly = true;
    if (m_height < 0)
        setup();
    else
        setupHeight();
    m_heightInvalid = false;
    g_measuringQuietly = quiet;
}

// Only marks the height as stale. The work is left to the next ensureHeight or paintCell, so
// marking many rows is cheap.
void OmbrelListViewItem::invalidateHeight()
{
    m_heightInvalid = true;
}

// Before the first measurement this computes the plain height on each call and does not store it.
int OmbrelListViewItem::height() const
{
    return m_height >= 0 ? m_height : plainHeight();
}

void OmbrelListViewItem::setHeight(int height)
{
    // Returning on an equal height also ends the cycle in which painting measures a row, the
    // change is announced and the view paints again.
    if (height == m_height)
        return;
    m_height = height;
    if (treeWidget() && !g_measuringQuietly)
        emitDataChanged();
}

// Derives the height from the rendition: heading styles use fixed formulas on the list's font, the
// others the content of column 0. Without an OmbrelListView the height stays untouched.
void OmbrelListViewItem::setupHeight()
{
    const OmbrelListView *view = listView();
    if (!view)
        return;
    const int fontHeight = view->fontMetrics().height();
    switch (m_rendition) {
    case Banner:
        // A font height of 17 gives 42.5, cut down to 42. The extra room lies above the text,
        // because paintBanner aligns its content to the bottom.
        setHeight(int(fontHeight * 2.5));
        return;
    case GroupHeader:
    case GradientHeader:
    case FlatHeader:
        setHeight(fontHeight + 2);
        return;
    case Plain:
        // An unstyled Plain row keeps a height it already has, so a value given through setHeight
        // survives this call.
        if (!m_bold && !m_underline && !m_monospace && !m_wordWrap) {
            if (m_height < 0)
                setHeight(plainHeight());
            return;
        }
        break;
    default:
        break;
    }
    const QPixmap pm = pixmap(0);
    const int ph = pixmapHeight(pm);
    int h;
    if (m_wordWrap) {
        const QFontMetrics fm(view->itemFont(0, m_bold, m_underline, m_monospace));
        // Follows the text start in paintRowMode: at margin 0, without a check box or auxiliary
        // pixmap, that is 4 with no pixmap and 23 with a 16-pixel one. The two must change
        // together, or lines would break at other places than the height allows for.
        const int indent = pm.isNull() ? view->itemMargin() + 4 : std::max(pixmapWidth(pm), 16) + 7;
        const int avail = view->columnWidth(0) - indent - 10;
        h = std::max(fm.height(), ph);
        int line = 0;
        for (const QString &word : words(text(0))) {
            const int w = fm.horizontalAdvance(word + QLatin1Char(' '));
            // The first word of a line stays there however wide it is. With a column of 120 and an
            // indent of 4, avail is 106: two words of 50 give 4 + 50 + 50 = 104 and share a line,
            // while a third starts a new one and adds a font height.
            if (line != 0 && indent + line + w >= avail) {
                line = w;
                h += fm.height();
            } else {
                line += w;
            }
        }
    } else {
        h = std::max(ph, view->itemFontHeight(m_bold, m_underline, m_monospace));
    }
    int total = h + 2 * view->itemMargin();
    // Of these 30 pixels, paintCellMode leaves 10 below the caption text for its rule; the rest is
    // space above.
    if (m_rendition == Caption)
        total += 30;
    setHeight(total);
}

int OmbrelListViewItem::width(const QFontMetrics &metrics, const QTreeWidget *view, int column) const
{
    const QString t = text(column);
    const QPixmap pm = pixmap(column);
    // The classic cell width: text, pixmap and the margins around them.
    const int margin = 2 * (listView() ? listView()->itemMargin() : 0);
    // At margin 0 a text of 40 pixels needs 55 alone and 74 with a 16-pixel pixmap.
    int w = metrics.horizontalAdvance(t) + margin + (pm.isNull() ? 0 : pixmapWidth(pm) + margin);
    w += pm.isNull() ? 15 : 18;
    if (qobject_cast<const OmbrelListView *>(view) && column > 0 && (m_bold || m_underline || m_monospace)) {
        const QFontMetrics own(static_cast<const OmbrelListView *>(view)->itemFont(column, m_bold, m_underline, m_monospace));
        // The caller's metrics belong to another font than the one this styled cell is drawn in,
        // so the text's share is swapped for its width in the row's own font, plus 10 pixels of
        // slack.
        w = w - metrics.horizontalAdvance(t) + own.horizontalAdvance(t) + 10;
    }
    return w;
}

// The order outranks the text: a row of order 1 comes before one of order 2 whatever they say.
// Texts are compared by locale among rows of equal order, and a null other row counts as an empty
// text.
int OmbrelListViewItem::compare(const OmbrelListViewItem *other, int column, bool) const
{
    if (other && other->m_order != m_order)
        return other->m_order < m_order ? 1 : -1;
    const QString a = text(column);
    const QString b = other ? other->text(column) : QString();
    const int c = QString::localeAwareCompare(a, b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool OmbrelListViewItem::operator<(const QTreeWidgetItem &other) const
{
    const QTreeWidget *view = treeWidget();
    const int column = view ? view->sortColumn() : 0;
    // Sorting sees only whole rows of the model, so the type tells the class here.
    if (other.type() >= Type)
        return compare(static_cast<const OmbrelListViewItem *>(&other), column, true) < 0;
    // Foreign rows have no order, so only the texts count against them.
    return QString::localeAwareCompare(text(column), other.text(column)) < 0;
}

// ---- painting ------------------------------------------------------------------------------

void OmbrelListViewItem::paintFocus(QPainter *, const QPalette &, const QRect &)
{
}

void OmbrelListViewItem::paintCell(QPainter *painter, const QPalette &palette, int column, int width, int alignment)
{
    if (m_heightInvalid) {
        // Runs with announcements enabled, unlike ensureHeight, so the view hears of a height that
        // differs from the one it laid out.
        setupHeight();
        m_heightInvalid = false;
    }
    switch (m_rendition) {
    case Banner:
        paintBanner(painter, palette, column, width);
        return;
    case GroupHeader:
        paintGroupHeader(painter, palette, column, width);
        return;
    case GradientHeader:
    case FlatHeader:
        paintGradientHeader(painter, palette, column, width);
        return;
    default:
        break;
    }
    const QTreeWidget *view = treeWidget();
    // This view setting chooses the look: row mode highlights the selection across the cells, cell
    // mode only draws a box around the text of column 0.
    if (view && view->allColumnsShowFocus())
        paintRowMode(painter, palette, column, width, alignment);
    else
        paintCellMode(painter, palette, column, width, alignment);
}

void OmbrelListViewItem::paintBanner(QPainter *painter, const QPalette &palette, int column, int width)
{
    const int h = height();
    const QTreeWidget *view = treeWidget();
    painter->save();
    // The highlight follows the current row and not the selection, since setRendition makes
    // banners unselectable.
    if (view && view->currentItem() == this && view->hasFocus())
        paintSelected(painter, palette, QRect(0, 0, width, h));
    else
        painter->fillRect(QRect(0, 0, width, h), palette.color(QPalette::Base));
    int x = 13;
    const int fontHeight = view ? view->fontMetrics().height() : painter->fontMetrics().height();
    if (column == 0 && (isExpandable() || childCount() > 0)) {
        // Placed from the bottom edge to sit beside the text: with a font height of 16 and a row
        // of 40 the arrow starts at 40 - 15 - 2 = 23.
        painter->drawPixmap(10, h - (fontHeight + 14) / 2 - 2, folderArrowPixmap(isExpanded()));
        x = 24;
    }
    const QPixmap pm = pixmap(column);
    if (!pm.isNull()) {
        painter->drawPixmap(x, h - (pixmapHeight(pm) + painter->fontMetrics().height()) / 2 - 4, pm);
        x += pixmapWidth(pm) + 9;
    }
    QFont f = painter->font();
    f.setWeight(QFont::Bold);
    painter->setFont(f);
    painter->setPen(palette.color(QPalette::Text));
    painter->drawText(QRect(QPoint(x, 0), QPoint(width - 1, h - 5)), Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                      text(column));
    painter->setPen(QColor(204, 204, 204));
    painter->drawLine(0, h - 1, width - 1, h - 1);
    painter->restore();
}

void OmbrelListViewItem::paintGroupHeader(QPainter *painter, const QPalette &palette, int column, int width)
{
    const int h = height();
    painter->save();
    QFont f = painter->font();
    f.setWeight(QFont::Bold);
    painter->setFont(f);
    painter->fillRect(QRect(0, 0, width, h), palette.color(QPalette::Midlight));
    painter->setPen(palette.color(QPalette::Shadow));
    // The text area ends at h - 3, just above the double line that takes the last two pixel rows.
    painter->drawText(QRect(QPoint(13, 0), QPoint(width - 1, h - 3)), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      text(column));
    painter->setPen(palette.color(QPalette::Dark));
    painter->drawLine(0, h - 1, width - 1, h - 1);
    painter->drawLine(0, h - 2, width - 1, h - 2);
    painter->restore();
}

void OmbrelListViewItem::paintGradientHeader(QPainter *painter, const QPalette &palette, int column, int width)
{
    const int h = height();
    const QTreeWidget *view = treeWidget();
    const bool current = view && view->currentItem() == this;
    const QRect cell(0, 0, width, h);
    painter->save();
    QFont f = painter->font();
    f.setWeight(QFont::Bold);
    painter->setFont(f);
    // The current row gets the amber look whichever of the two header styles it has.
    if (current) {
        drawExcelSelected(painter, cell);
    } else if (m_rendition == GradientHeader) {
        OmbrelLinearGradient g;
        g.setColorAt(0.0f, QColor(249, 252, 253));
        g.setColorAt(1.0f, QColor(211, 219, 233));
        g.drawGradientDown(painter, cell);
        painter->setPen(QColor(158, 182, 206));
        painter->drawLine(0, h - 1, width - 1, h - 1);
        painter->setPen(QColor(255, 255, 255));
        painter->drawLine(0, 0, width - 1, 0);
    } else {
        painter->save();
        painter->fillRect(cell, QColor(235, 242, 247));
        painter->setPen(QColor(207, 216, 235));
        painter->drawLine(0, h - 1, width - 1, h - 1);
        painter->setPen(view ? view->palette().color(QPalette::Base) : QColor(Qt::white));
        painter->drawLine(0, 1, width - 1, 1);
        painter->restore();
    }
    int x = 13;
    const QColor ink = current ? QColor(30, 30, 30) : QColor(39, 65, 62);
    if (column == 0) {
        if (isExpandable() || childCount() > 0) {
            QStyleOption option;
            option.palette = palette;
            option.palette.setColor(QPalette::ButtonText, ink);
            option.state = QStyle::State_Enabled;
            // The corners are inclusive, so this is a 9 by 9 square around the middle: a height of
            // 18 gives the rows 5 to 13.
            option.rect = QRect(QPoint(4, h / 2 - 4), QPoint(12, h / 2 + 4));
            QStyle *style = view ? view->style() : nullptr;
            if (style)
                style->drawPrimitive(isExpanded() ? QStyle::PE_IndicatorArrowDown : QStyle::PE_IndicatorArrowRight,
                                     &option, painter, view);
        }
        // Applies with or without an arrow, so headings with and without children line up in
        // column 0.
        x = 18;
    }
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    // A light copy one pixel lower goes first and the real text over it, which gives an engraved
    // look. In the reverse order the light copy would cover the ink.
    painter->setPen(QColor(229, 229, 229));
    painter->drawText(QRect(QPoint(x, 1), QPoint(width - 1, h)), flags, text(column));
    painter->setPen(ink);
    painter->drawText(QRect(QPoint(x, 0), QPoint(width - 1, h - 1)), flags, text(column));
    painter->restore();
}

// Both callers pass a markX one pixel to the right of x. The box looks enabled only when the row
// and its view both are.
void OmbrelListViewItem::paintCheckBox(QPainter *painter, const QPalette &palette, int x, int y, int size, int markX) const
{
    const QTreeWidget *view = treeWidget();
    const bool enabled = isEnabled() && (!view || view->isEnabled());
    QPen pen(enabled ? palette.color(QPalette::Text)
                     : (view ? view->palette() : palette).color(QPalette::Disabled, QPalette::Text));
    pen.setWidth(2);
    painter->save();
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(x, y + 2, size - 3, size - 3);
    painter->restore();
    if (!m_on)
        return;
    // Seven two-pixel strokes: three going down, four going up.
    static const int dy[7] = {5, 6, 7, 6, 5, 4, 3};
    // The shift moves the mark inside the frame: for markX 5 and y 3 the first stroke runs from
    // (7, 10) to (7, 12). The saved state keeps the shift from reaching the text drawn later.
    painter->save();
    painter->translate(2, 2);
    painter->setPen(QPen(pen.color(), 1));
    for (int i = 0; i < 7; ++i)
        painter->drawLine(markX + i, y + dy[i], markX + i, y + dy[i] + 2);
    painter->restore();
}

void OmbrelListViewItem::paintCellMode(QPainter *painter, const QPalette &palette, int column, int width, int alignment)
{
    const int h = height();
    const OmbrelListView *view = listView();
    const QTreeWidget *tree = treeWidget();
    // The font has to be set before the metrics are taken below, since the ellipsis and the
    // selection box are measured with them.
    if (view)
        painter->setFont(view->itemFont(column, m_bold, m_underline, m_monospace));
    painter->fillRect(QRect(0, 0, width, h), palette.color(QPalette::Base));
    int textWidth = width - 4;
    int x = 4;
    // Captions keep their last 10 pixels free for the fading rule, so text and pixmap are placed
    // within h2.
    const int h2 = m_rendition == Caption ? h - 10 : h;
    const QFontMetrics fm = painter->fontMetrics();
    const int margin = view ? view->itemMargin() : 0;
    if (column == 0 && m_checkable) {
        const int s = checkListButtonSize;
        const int y = (h - s) / 2;
        paintCheckBox(painter, palette, margin + 4, y, s, margin + 5);
        // The start of the text moves right as its room shrinks: a checkable cell 100 wide has x
        // at 20 and 80 pixels left, and a 16-pixel pixmap makes that 41 and 59.
        x = s + 8;
        textWidth -= s + 4;
    }
    const QPixmap pm = pixmap(column);
    if (!pm.isNull()) {
        const int ph = pixmapHeight(pm);
        painter->drawPixmap(x - 2, m_rendition == Caption ? h2 - ph : (h2 - ph) / 2, pm);
        x += pixmapWidth(pm) + 5;
        textWidth -= pixmapWidth(pm) + 5;
    }
    const QString t = m_monospace ? displayText(column) : qEllipsifyText(displayText(column), fm, textWidth);
    const QPalette viewPalette = tree ? tree->palette() : palette;
    if (m_rendition == Caption) {
        painter->fillRect(QRect(QPoint(0, 0), QPoint(textWidth - 1, h - 1)),
                          viewPalette.color(QPalette::Active, QPalette::Base));
    } else if (isSelected() && column == 0) {
        // The box fits the text and not the cell: two pixels are added on each side, and its
        // height is then stretched to the full h2.
        QRect box = fm.boundingRect(QRect(x, 0, textWidth, h2), alignment | Qt::AlignVCenter, t);
        box.translate(-2, 0);
        box.setWidth(box.width() + 4);
        box.setTop(0);
        box.setHeight(h2);
        painter->save();
        if (tree && tree->hasFocus()) {
            painter->setPen(QColor(255, 189, 105));
            painter->setBrush(QColor(255, 231, 162));
        } else {
            painter->setPen(Qt::NoPen);
            painter->setBrush(palette.color(QPalette::Midlight));
        }
        painter->drawRect(box);
        painter->restore();
    }
    painter->setPen(palette.color(QPalette::Text));
    // Clipping stays off for the text and the rules that follow; nothing further down turns it on
    // again.
    painter->setClipping(false);
    int flags;
    if (column == 0)
        flags = m_rendition == Caption ? Qt::AlignLeft | Qt::AlignBottom : Qt::AlignLeft | Qt::AlignVCenter;
    else
        flags = (alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
    painter->drawText(QRect(x, 0, textWidth, h2), flags | Qt::TextSingleLine, t);
    if (m_rendition == Caption && column == 0) {
        OmbrelLinearGradient g;
        g.setColorAt(0.0f, viewPalette.color(QPalette::Active, QPalette::Highlight));
        g.setColorAt(1.0f, palette.color(QPalette::Base));
        // A rule 400 pixels long and two high, directly under the caption text, fading from the
        // highlight colour into the background.
        g.drawGradientAcross(painter, QRect(QPoint(x, h2), QPoint(x + 399, h2 + 1)));
    }
    // The rule sits on the left edge of a cell, so column 0 is left out and has no line before it.
    if (view && (view->branchStyle() & OmbrelListView::VerticalRules) && column > 0) {
        painter->setPen(OmbrelListView::ruleColor());
        painter->drawLine(0, 0, 0, h - 1);
    }
}

void OmbrelListViewItem::paintRowMode(QPainter *painter, const QPalette &palette, int column, int width, int alignment)
{
    const int h = height();
    // width shrinks below as pixmaps take their room, while the ellipsis and the horizontal rule
    // need the whole cell.
    const int fullWidth = width;
    OmbrelListView *view = listView();
    const QRect cell(0, 0, width, h);
    const int background = backgroundStyle(column);
    // The order of the tests sets the priority. In column 0 the selection beats a gradient of the
    // cell's own, in the other columns that gradient beats the selection, and hovering shows only
    // on cells with neither.
    if (isSelected() && column == 0)
        paintSelected(painter, palette, cell);
    else if (background != 0)
        OmbrelLinearGradient(background).drawGradientDown(painter, cell);
    else if (isSelected())
        paintSelected(painter, palette, cell);
    else if (isHovering())
        OmbrelLinearGradient(int(OmbrelLinearGradient::FillIce) | OmbrelLinearGradient::BorderTop
                             | OmbrelLinearGradient::BorderBottom)
            .drawGradientDown(painter, cell);
    else
        painter->fillRect(cell, backgroundColor());

    const int m = view ? view->itemMargin() : 0;
    int x = m;
    if (column == 0 && m_checkable) {
        const int s = checkListButtonSize;
        const int y = (h - s) / 2;
        paintCheckBox(painter, palette, 2 * m + 5, y, s, 2 * m + 6);
        width -= s + 4;
        x = s + m + 9;
    }
    const QPixmap pm = pixmap(column);
    if (!pm.isNull()) {
        // Pixmaps narrower than 16 are right-aligned in a slot of 16, so texts line up below each
        // other. At margin 0 without a check box the text starts at 23 in column 0 and at 29 in
        // the others.
        const int slot = std::max(pixmapWidth(pm), 16);
        const int base = column > 0 ? x + 8 : x + 2;
        painter->drawPixmap(base + slot - pixmapWidth(pm), (h - pixmapHeight(pm)) / 2, pm);
        x = base + slot + 5;
        width -= pixmapWidth(pm) + 5;
    } else {
        x += 4;
    }
    if (column == 0 && m_auxPixmap) {
        const int slot = std::max(pixmapWidth(*m_auxPixmap), 16);
        painter->drawPixmap(x + slot - pixmapWidth(*m_auxPixmap), (h - pixmapHeight(*m_auxPixmap)) / 2, *m_auxPixmap);
        x += slot + 5;
        width -= pixmapWidth(*m_auxPixmap) + 5;
    }
    painter->setPen(textColor(column));
    if (view)
        painter->setFont(view->itemFont(column, m_bold, m_underline, m_monospace));
    const QFontMetrics fm = painter->fontMetrics();
    const QString t = displayText(column);
    // A text longer than the room left in the cell ends in an ellipsis, as in cell mode; a
    // monospaced one (addresses, code) runs to the cell's end.
    const QString shown = m_monospace ? t : qEllipsifyText(t, fm, fullWidth - x - 2);
    const int tw = fm.horizontalAdvance(shown);
    if (const int textBackground = textBackgroundStyle(column)) {
        const OmbrelLinearGradient g(textBackground);
        g.drawGradientDown(painter, QRect(QPoint(x - 2, 1), QPoint(x + tw + 2, h - 2)));
        // The gradient may bring a text colour of its own, which then replaces the one from
        // textColor; it must be set before the text is drawn.
        if (g.contrastColor().isValid())
            painter->setPen(g.contrastColor());
    }
    int bx = x + tw;
    for (int index = 0; index < 3; ++index) {
        const QPixmap b = badge(column, index);
        if (b.isNull())
            continue;
        // The gap of 8 is added only for a badge that exists, so a null one in the middle leaves
        // no hole.
        bx += 8;
        painter->drawPixmap(bx, (h - pixmapHeight(b)) / 2, b);
        bx += pixmapWidth(b);
    }
    const int vcenter = Qt::AlignVCenter | Qt::TextSingleLine;
    if (alignment & Qt::AlignRight) {
        // Column 0 stays left-aligned even when right alignment is asked for. This area ends four
        // pixels earlier than the others, which keeps right-aligned text off the cell's edge.
        const int flags = column == 0 ? Qt::AlignLeft : (alignment & Qt::AlignHorizontal_Mask);
        painter->drawText(QRect(QPoint(x, 0), QPoint(x + width - 5, h - 1)), flags | vcenter, shown);
    } else if (column > 0) {
        painter->drawText(QRect(QPoint(x, 0), QPoint(x + width - 1, h - 1)), (alignment & Qt::AlignHorizontal_Mask) | vcenter,
                          shown);
    } else if (m_selectionStart >= 0 && m_selectionLength >= 1) {
        // Cuts the full text and not the shortened one, so the positions stay valid: "breakpoint"
        // with start 5 and length 5 gives "break", "point" and an empty rest.
        const QString parts[3] = {t.left(m_selectionStart), t.mid(m_selectionStart, m_selectionLength),
                                  t.mid(m_selectionStart + m_selectionLength)};
        QRect r(QPoint(x, 0), QPoint(x + width - 1, h - 1));
        for (int i = 0; i < 3; ++i) {
            if (i == 1) {
                // The saved state limits the selection colour to the middle part; the third part
                // is drawn in the former pen again.
                painter->save();
                painter->setPen(m_selectionColor);
            }
            painter->drawText(r, Qt::AlignLeft | vcenter, parts[i]);
            if (i == 1)
                painter->restore();
            // Each part starts where the one before it ended.
            r.setLeft(r.left() + fm.horizontalAdvance(parts[i]));
        }
    } else if (m_wordWrap) {
        // Breaks lines by the same test as setupHeight, which reserved the height for them. A
        // different rule here could draw more lines than the row has room for.
        const int avail = (treeWidget() ? treeWidget()->columnWidth(0) : fullWidth) - x - 10;
        // This drawText overload takes the baseline, so the first line starts one ascent below the
        // top of the row.
        int y = fm.ascent();
        int line = 0;
        for (const QString &word : words(t)) {
            const QString piece = word + QLatin1Char(' ');
            const int w = fm.horizontalAdvance(piece);
            if (line != 0 && x + line + w >= avail) {
                y += fm.height();
                painter->drawText(x, y, piece);
                line = w;
            } else {
                painter->drawText(x + line, y, piece);
                line += w;
            }
        }
    } else {
        painter->drawText(QRect(QPoint(x, 0), QPoint(x + width - 1, h - 1)), Qt::AlignLeft | vcenter, shown);
    }
    // The rules come last so that no background covers them. The horizontal one starts at -99 to
    // reach into the area left of the cell, and it uses fullWidth because width has been reduced
    // by now.
    if (view) {
        painter->setPen(OmbrelListView::ruleColor());
        if (view->branchStyle() & OmbrelListView::HorizontalRules)
            painter->drawLine(-99, h - 1, fullWidth - 1, h - 1);
        if ((view->branchStyle() & OmbrelListView::VerticalRules) && column > 0)
            painter->drawLine(0, 0, 0, h - 1);
    }
}
