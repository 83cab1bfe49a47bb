/*
 * Shows a memory map as a tree beside a drawing of one register group. Loading the map fills the
 * tree recursively with rows that keep a pointer to their map element, so the map has to outlive
 * the rows. Choosing a row makes the pane lay out the row's group and scroll to the register. The
 * pane works in two steps: load measures names and computes cell sizes in contents coordinates,
 * and painting reads those results. Layout also writes each register's y into its tree row, so a
 * group must be laid out before focus can find its registers.
 */
#include "ide/toolwindows/DatasheetView.h"

#include "foundation/gui/TextUtilsGui.h"
#include "foundation/images/ImageGetters.h"
#include "project/MemoryMap.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Calls the getter and copies the pixmap it points to; a null pointer gives an empty pixmap, which
// leaves the row without an icon.
QPixmap image(QPixmap *(*getter)())
{
    QPixmap *p = getter();
    return p ? *p : QPixmap();
}

// Reads the map's C strings as UTF-8. Null gives an empty string, so callers need no check of
// their own.
QString textOf(const char *s)
{
    return s ? QString::fromUtf8(s) : QString();
}

} // namespace

// Pads to eight lower-case digits so that addresses line up in the list: 64 becomes 0x00000040.
QString DatasheetView::numAsHexString(unsigned value)
{
    return QStringLiteral("0x") + QString::asprintf("%08x", value);
}

DatasheetItem::DatasheetItem(QTreeWidget *view, MemoryMapElement *element)
    : OmbrelListViewItem(view, {}, ItemType)
    , m_element(element)
{
    init();
}

DatasheetItem::DatasheetItem(QTreeWidgetItem *parent, MemoryMapElement *element)
    : OmbrelListViewItem(parent, {}, ItemType)
    , m_element(element)
{
    init();
}

// Picks the icon by element type; other types get none. Both constructors call this after
// m_element is set, which it reads.
void DatasheetItem::init()
{
    switch (m_element->elementType()) {
    case MemoryMapElement::MemorySegment: setPixmap(0, image(getGenericChipPixmap)); break;
    case MemoryMapElement::Register: setPixmap(0, image(getGenericSmallChipPixmap)); break;
    case MemoryMapElement::RegisterGroup: setPixmap(0, image(getMemMapRegGroupPixmap)); break;
    default: break;
    }
}

// The type check must come before the cast, as only rows of ItemType are known to carry a map
// element. The addresses are compared, not subtracted, because an unsigned difference such as 0x10
// - 0x20 would wrap to a large positive number.
int DatasheetItem::compare(const OmbrelListViewItem *other, int column, bool ascending) const
{
    if (column == 1 && other && other->type() == ItemType) {
        const unsigned a = m_element->address();
        const unsigned b = static_cast<const DatasheetItem *>(other)->m_element->address();
        return a < b ? -1 : a > b ? 1 : 0;
    }
    return OmbrelListViewItem::compare(other, column, ascending);
}

// The fonts are made once and shared by load, which measures with them, and drawContents, which
// draws with them. Using another font in one of the two would make names overrun the cells sized
// for them.
DatasheetPane::DatasheetPane(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    m_bitFont = font();
    m_bitFont.setPointSize(6);
    m_fieldFont = QFont(QStringLiteral("Arial"), 9);
    m_fieldFont.setFamilies({QStringLiteral("Arial"), QStringLiteral("helvetica"), QStringLiteral("Courier New"),
                             QStringLiteral("courier")});
    m_titleFont = QFont(QStringLiteral("Arial"), 10, QFont::Bold);
    m_titleFont.setFamilies({QStringLiteral("Arial"), QStringLiteral("helvetica")});
    setFrameStyle(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(false);
    // Tells Qt not to clear the background before a paint. This holds only because drawContents
    // fills the exposed rectangle before it draws anything else.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

// Computes the layout of every register in the group from top to bottom, replacing the previous
// one. A null group leaves an empty pane.
bool DatasheetPane::load(DatasheetItem *group)
{
    const int ls = QFontMetrics(m_titleFont).lineSpacing();
    const QFontMetrics fieldMetrics(m_fieldFont);
    // The start value cancels the spacing added below, so the first register lands at y = 10. With
    // a line spacing of 16 and a label height of 30, running is then 39 and the next register
    // starts at 39 + 32 + 20 = 91.
    int running = -10 - 2 * ls;
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_elements.clear();
    for (int c = 0; group && c < group->childCount(); ++c) {
        auto *item = static_cast<DatasheetItem *>(group->child(c));
        if (item->type() != DatasheetItem::ItemType)
            continue;
        const MemoryMapElement *reg = item->element();
        Element e;
        e.y = running + 2 * ls + 20;
        // A size of 0 is taken as a full word. Registers wider than the tables are drawn at
        // their maximum width.
        e.bits = reg->size() != 0 ? int(std::min<quint64>(quint64(reg->size()) * 8, maximumBits)) : 32;
        // Every per-bit table gets exactly e.bits slots, indexed by bit number with bit 0 first.
        // Bits that no field covers keep an empty name and a span of 1.
        e.fieldName.assign(size_t(e.bits), QString());
        e.span.assign(size_t(e.bits), 1);
        e.textWidth.assign(size_t(e.bits), 1);
        e.name = textOf(reg->name());
        e.address = DatasheetView::numAsHexString(reg->address());
        e.access = reg->hasAccessType() ? textOf(reg->accessType()) : QStringLiteral("Read/Write");
        for (const MemoryMapElement *field = reg->firstChildMemoryMapElement(); field;
             field = field->nextSiblingMemoryMapElement()) {
            // For a bit field the address is its lowest bit and the size its width in bits, unlike
            // the register, whose size is in bytes.
            const qint64 low = field->address();
            const qint64 width = field->size();
            const QString name = textOf(field->name());
            for (qint64 b = low; b < low + width; ++b) {
                // Bits outside the register are skipped, so a field that hangs over the edge still
                // shows the part inside. With address 28 and width 8 in 32 bits, only bits 28 to
                // 31 are filled, each with span 8, which is clipped later. Where fields overlap,
                // the later one wins.
                if (b < 0 || b >= e.bits)
                    continue;
                e.fieldName[size_t(b)] = name;
                e.span[size_t(b)] = int(width);
                e.textWidth[size_t(b)] = fieldMetrics.horizontalAdvance(name);
            }
        }
        // Each run of adjacent unnamed bits becomes one cell whose every bit carries its length.
        for (int i = e.bits - 1; i >= 1; --i) {
            // Walks down from the top bit and rewrites the whole run each time it grows. If bits 7
            // to 5 of 8 are unnamed, i = 7 sets bits 6 and 7 to 2, then i = 6 sets bits 5, 6 and 7
            // to 3.
            if (e.fieldName[size_t(i - 1)].isEmpty() && e.fieldName[size_t(i)].isEmpty()) {
                e.span[size_t(i - 1)] = e.span[size_t(i)] + 1;
                for (int k = i; k <= i + e.span[size_t(i - 1)] - 2 && k < e.bits; ++k)
                    e.span[size_t(k)] = e.span[size_t(i - 1)];
            }
        }
        // A field wider than its cell is clipped to the register.
        auto spanAt = [&](int i) { return std::max(1, std::min(e.span[size_t(i)], e.bits - i)); };
        // Above 8 bits the row is kept to about 960 pixels, which fits the fixed contents width of
        // 1000: 16 bits give 60 per bit, 32 give 30 and 64 give 15. Narrow registers take 30 per
        // bit, or 60 as soon as one name with its 10 pixels of margin does not fit.
        if (e.bits > 8) {
            e.cellWidth = 960 / e.bits;
        } else {
            e.cellWidth = 30;
            for (int i = 0; i < e.bits; i += spanAt(i))
                if (e.textWidth[size_t(i)] + 10 > 30 * spanAt(i))
                    e.cellWidth = 60;
        }
        e.labelHeight = 30;
        // A name too wide for its cell is drawn turned by 90 degrees, so the row must be as high
        // as that name is wide, plus 20. A 70 pixel name on a single 30 pixel bit gives a height
        // of 90. The test must stay the same as the one in drawContents that decides on turning.
        for (int i = 0; i < e.bits; i += spanAt(i))
            if (e.textWidth[size_t(i)] + 10 > e.cellWidth * spanAt(i))
                e.labelHeight = std::max(e.labelHeight, e.textWidth[size_t(i)] + 20);
        running = e.y + e.labelHeight - 1;
        // Stored in the tree row, where focus reads it to scroll to this register.
        item->setY(e.y);
        m_elements.append(e);
    }
    m_contentsSize = QSize(1000, running + 40);
    m_group = group;
    updateScrollBars();
    viewport()->update();
    return true;
}

// A range of 0 to 0 results when the contents fit, and also for an empty group, whose computed
// height can be negative. Contents 500 high in a view of 300 give 0 to 200.
void DatasheetPane::updateScrollBars()
{
    const QSize view = viewport()->size();
    verticalScrollBar()->setRange(0, std::max(0, m_contentsSize.height() - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setRange(0, std::max(0, m_contentsSize.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
}

// The ranges depend on the viewport size, so they are worked out again on each resize.
void DatasheetPane::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// The scroll bar limits the value to its range, so a register near the end may not reach the top
// of the view.
void DatasheetPane::focus(DatasheetItem *item)
{
    if (item)
        verticalScrollBar()->setValue(item->y());
}

void DatasheetPane::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    const int dx = horizontalScrollBar()->value();
    const int dy = verticalScrollBar()->value();
    // Moves the painter's origin so that drawing uses contents coordinates. The exposed rectangle
    // is shifted the other way: scrolled down by 100, viewport rows 0 to 50 are contents rows 100
    // to 150.
    p.translate(-dx, -dy);
    const QRect r = event->rect().translated(dx, dy);
    drawContents(&p, r.x(), r.y(), r.width(), r.height());
}

void DatasheetPane::drawContents(QPainter *painter, int cx, int cy, int cw, int ch)
{
    painter->fillRect(QRect(cx, cy, cw, ch), palette().color(QPalette::Base));
    const QFontMetrics title(m_titleFont);
    const QFontMetrics field(m_fieldFont);
    m_painted = 0;
    for (const Element &e : std::as_const(m_elements)) {
        // Skips registers that lie wholly outside the exposed band. The 40 pixels allow for the
        // title line above the cells: with cy = 500 and a label height of 30, a register at y =
        // 400 is skipped and one at 440 is drawn.
        if (e.y < cy - e.labelHeight - 40 || e.y > cy + ch + 40)
            continue;
        ++m_painted;
        painter->setFont(m_titleFont);
        const QString text = e.name + QLatin1Char(' ') + e.address;
        const int w = title.horizontalAdvance(text);
        const int h = title.height();
        const QRect badge(10, e.y, w + 40, h);
        OmbrelLinearGradient titleGradient(0xd2c);
        titleGradient.drawGradientDown(painter, badge);
        painter->setPen(titleGradient.contrastColor());
        painter->drawText(badge, Qt::AlignCenter, text);
        // Full access is the normal case and gets no badge; that includes the text load fills in
        // when a register states no access type.
        if (!e.access.isEmpty() && e.access != QLatin1String("ReadWrite") && e.access != QLatin1String("Read/Write")) {
            // The first badge ends at x = w + 49, so the second starts on that same column and the
            // two touch.
            const QRect access(w + 49, e.y, title.horizontalAdvance(e.access) + 40, h);
            OmbrelLinearGradient accessGradient(0xd01);
            accessGradient.drawGradientDown(painter, access);
            painter->setPen(accessGradient.contrastColor());
            painter->drawText(access, Qt::AlignCenter, e.access);
        }
        const int top = e.y + title.lineSpacing();
        for (int p = 0; p < e.bits;) {
            // Columns run from left to right but bits from high to low, so column 0 of a 32-bit
            // register is bit 31. The span is cut at bit 0 here: at bit i only i + 1 bits are
            // left.
            const int i = e.bits - 1 - p;
            const int s = std::max(1, std::min(e.span[size_t(i)], i + 1));
            // The extra pixel makes neighbouring cells share a border column. An 8-bit field in
            // the top bits of a 32-bit register covers x = 10 to 250, and the next cell starts at
            // 250.
            const QRect cell(10 + p * e.cellWidth, top, s * e.cellWidth + 1, e.labelHeight);
            const bool named = !e.fieldName[size_t(i)].isEmpty();
            OmbrelLinearGradient(named ? 0xf08 : 0xf0b).drawGradientDown(painter, cell);
            painter->setPen(palette().color(QPalette::Text));
            // Short ticks at the bottom edge mark the single bits inside a wider cell.
            for (int k = p + 1; k <= p + s - 1; ++k) {
                const int x = 10 + k * e.cellWidth;
                painter->drawLine(x, cell.bottom() - 4, x, cell.bottom());
            }
            if (named) {
                painter->setFont(m_fieldFont);
                if (e.textWidth[size_t(i)] + 10 > e.cellWidth * s) {
                    // The origin moves to the cell's centre before the turn, so the text rectangle
                    // is centred on 0,0 with width and height swapped. Without save and restore,
                    // the rest of the paint would be turned as well.
                    painter->save();
                    painter->translate(cell.center());
                    painter->rotate(90);
                    const QRect turned(-cell.height() / 2, -cell.width() / 2, cell.height(), cell.width());
                    painter->drawText(turned, Qt::AlignCenter, e.fieldName[size_t(i)]);
                    painter->restore();
                } else {
                    painter->drawText(cell, Qt::AlignCenter, e.fieldName[size_t(i)]);
                }
            }
            painter->setFont(m_bitFont);
            QRect numbers = cell.translated(2, e.labelHeight - 9);
            // The highest bit number of the cell goes at its left and, if it holds more than one
            // bit, the lowest at its right: i = 31 with s = 8 prints 31 and 24.
            painter->drawText(numbers, Qt::AlignLeft | Qt::AlignTop, QString::number(i));
            numbers.translate(-4, 0);
            if (s > 1)
                painter->drawText(numbers, Qt::AlignRight | Qt::AlignTop, QString::number(i - s + 1));
            p += s;
        }
    }
}

// QScrollBar::setValue keeps the value within the range, so the steps need no checks at either
// end.
void DatasheetPane::keyPressEvent(QKeyEvent *event)
{
    QScrollBar *bar = verticalScrollBar();
    switch (event->key()) {
    case Qt::Key_Home: bar->setValue(bar->minimum()); break;
    case Qt::Key_End: bar->setValue(bar->maximum()); break;
    case Qt::Key_Up: bar->setValue(bar->value() - bar->singleStep()); break;
    case Qt::Key_Down: bar->setValue(bar->value() + bar->singleStep()); break;
    case Qt::Key_PageUp: bar->setValue(bar->value() - bar->pageStep()); break;
    case Qt::Key_PageDown: bar->setValue(bar->value() + bar->pageStep()); break;
    default: break;
    }
}

DatasheetView::DatasheetView(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setObjectName(QString::fromLatin1(name));
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    box->addWidget(m_splitter, 100);
    // QSplitter places its children in the order they are created, so the list must come before
    // the pane to be on the left, and both must exist before setSizes.
    m_list = new OmbrelListView(m_splitter);
    m_list->setAllColumnsShowFocus(true);
    m_list->setFont(monospaceFont(10));
    m_list->setHeaderLabels({tr("Name"), tr("Address"), tr("Size"), tr("Access")});
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_list->setRootIsDecorated(true);
    m_pane = new DatasheetPane(m_splitter);
    m_splitter->setSizes({100, 400});
    m_splitter->setOpaqueResize(true);
    connect(m_list, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { itemSelected(current); });
}

// Sorting is set to no column while rows are added and to the address column once all are in. A
// null map or one without a root adds no rows and still returns true.
bool DatasheetView::load(const Path &file, MemoryMap *map)
{
    m_file = file;
    m_list->setSorting(-1);
    if (map && map->getRoot()) {
        for (MemoryMapElement *e = map->getRoot()->firstChildMemoryMapElement(); e;
             e = e->nextSiblingMemoryMapElement()) {
            auto *item = new DatasheetItem(m_list, e);
            item->setText(0, textOf(e->name()));
            item->setText(1, numAsHexString(e->address()));
            item->setText(2, numAsHexString(e->size()));
            item->setText(3, textOf(e->accessType()));
            load(item, e);
        }
    }
    m_list->setSorting(1, true);
    return true;
}

void DatasheetView::load(QTreeWidgetItem *parent, MemoryMapElement *element)
{
    for (MemoryMapElement *e = element->firstChildMemoryMapElement(); e; e = e->nextSiblingMemoryMapElement()) {
        auto *item = new DatasheetItem(parent, e);
        item->setText(0, textOf(e->name()));
        item->setText(1, numAsHexString(e->address()));
        item->setText(2, QString::number(e->size(), 10));
        item->setText(3, textOf(e->accessType()));
        // Only segments and groups are descended into, so registers are leaves of the tree. Their
        // bit fields get no row; the pane reads them from the register's element.
        if (e->elementType() == MemoryMapElement::MemorySegment || e->elementType() == MemoryMapElement::RegisterGroup)
            load(item, e);
    }
}

void DatasheetView::itemSelected(QTreeWidgetItem *current)
{
    if (!current || current->type() != DatasheetItem::ItemType)
        return;
    auto *item = static_cast<DatasheetItem *>(current);
    switch (item->element()->elementType()) {
    // A group is laid out again each time it is chosen, while choosing a register lays out its
    // group only if the pane shows another one.
    case MemoryMapElement::RegisterGroup:
        m_pane->load(item);
        m_pane->focus(item);
        break;
    case MemoryMapElement::Register: {
        QTreeWidgetItem *parent = item->parent();
        if (parent && parent->type() == DatasheetItem::ItemType
            && static_cast<DatasheetItem *>(parent)->element()->elementType() == MemoryMapElement::RegisterGroup
            && m_pane->currentGroup() != parent)
            m_pane->load(static_cast<DatasheetItem *>(parent));
        m_pane->focus(item);
        break;
    }
    default:
        break;
    }
}

// The attribute must be set before QWidget::close, which looks at it when deciding whether to
// delete the widget.
bool DatasheetView::close(bool deleteIt)
{
    if (deleteIt)
        setAttribute(Qt::WA_DeleteOnClose);
    return QWidget::close();
}
