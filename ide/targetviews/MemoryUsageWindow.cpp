/*
 * Shows memory use as a tree of gauges, segments at the top and their sections beneath. The window
 * gets the executable from a provider shared by all such windows, has MemoryUsage::build turn it
 * into meter items and makes a row for each, which paints itself. A validity flag puts off
 * rebuilding while the window is hidden: invalidate marks the rows stale and the next showing
 * rebuilds them. The list view opens and closes rows by click or menu, and a rebuild keeps the
 * open segments open.
 */
#include "ide/targetviews/MemoryUsageWindow.h"

#include "foundation/HException.h"
#include "foundation/Seams.h"
#include "foundation/TextUtils.h"
#include "foundation/images/ImageGetters.h"
#include "properties/EnvironmentSettings.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/OmbrelProgressBar.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

namespace {

MemoryUsageWindow::ExecutableProvider g_provider;

QList<OmbrelProgressBarRange> barRanges(const std::vector<MeterRange> &ranges)
{
    QList<OmbrelProgressBarRange> out;
    for (const MeterRange &r : ranges)
        out.append({r.start, r.length, r.colour == MeterRange::Green ? QColor(Qt::green) : QColor(Qt::red)});
    return out;
}

SizeUnitFormat sizeUnits()
{
    if (EnvironmentSettings *env = environment; env && env->sizeDisplayUnit)
        return SizeUnitFormat(env->sizeDisplayUnit->toInt());
    return SizeUnitDecimal;
}

} // namespace

MeterListViewItem::MeterListViewItem(QTreeWidget *view, QTreeWidgetItem *after, const MeterItem &meter)
    : OmbrelListViewItem(view, after), m_meter(meter), m_segment(true)
{
    // The gauge is painted; its words are the row's accessible text (screen readers, window dumps).
    setData(0, Qt::AccessibleTextRole, QStringList{meter.name, meter.addressText, meter.usageText}.join(QLatin1Char(' ')).trimmed());
}

MeterListViewItem::MeterListViewItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, const MeterItem &meter)
    : OmbrelListViewItem(parent, after), m_meter(meter), m_segment(false)
{
    // The gauge is painted; its words are the row's accessible text (screen readers, window dumps).
    setData(0, Qt::AccessibleTextRole, QStringList{meter.name, meter.addressText, meter.usageText}.join(QLatin1Char(' ')).trimmed());
}

void MeterListViewItem::setup()
{
    const int h = QFontMetrics(QApplication::font()).height();
    // Name line, gauge and, where there is one, a line of usage text: with a font height of 16 the
    // row is 42 high without the text and 60 with it. paintCell's offsets follow the same sum,
    // with the gauge from 20 to 40 and the text from 42.
    setHeight(h + 26 + (m_meter.usageText.isEmpty() ? 0 : h + 2));
}

int MeterListViewItem::width(const QFontMetrics &metrics, const QTreeWidget *view, int column) const
{
    if (column != 0)
        return OmbrelListViewItem::width(metrics, view, column);
    // A section's cell starts 48 pixels further right, the view's indentation, so it is that much
    // narrower than a segment's and both end at the same place. A change to the indentation must
    // be made here and in paintCell's x0 too.
    return view->columnWidth(0) - (m_segment ? 20 : 68);
}

void MeterListViewItem::paintCell(QPainter *p, const QPalette &palette, int column, int width, int alignment)
{
    if (column != 0) {
        OmbrelListViewItem::paintCell(p, palette, column, width, alignment);
        return;
    }
    const int itemHeight = height();
    const int h = p->fontMetrics().height();
    // A segment leaves room for the chip and arrow; a section's cell is already 48 to the right,
    // so its 2 meets the segment's 50 and the gauges line up.
    const int x0 = m_segment ? 50 : 2;
    const QRect cell(0, 0, width, itemHeight);
    OmbrelListView *view = listView();
    if (view && view->hoverItem() == this) {
        OmbrelLinearGradient g(27);
        g.setColorAt(OmbrelLinearGradient::BorderLeft, QColor());
        g.setColorAt(OmbrelLinearGradient::BorderRight, QColor());
        g.drawGradientDown(p, cell);
    } else {
        p->fillRect(cell, palette.color(QPalette::Base));
    }
    if (m_segment) {
        const QPixmap *chip = getChipIconPixmap();
        if (chip && !chip->isNull())
            p->drawPixmap(8, (itemHeight - chip->height() / int(chip->devicePixelRatio())) / 2, *chip);
        if (childCount() > 0) {
            const QPixmap *arrow = isOpen() ? getFolderArrowOpenPixmap() : getFolderArrowClosedPixmap();
            if (arrow)
                p->drawPixmap(40, itemHeight - 14, *arrow);
        }
    }
    p->setPen(palette.color(QPalette::Text));
    p->drawText(QRect(QPoint(x0, 2), QPoint(width - 1, h + 1)), Qt::AlignLeft | Qt::AlignTop, m_meter.name);
    p->setPen(palette.color(QPalette::Dark));
    if (!m_meter.addressText.isEmpty())
        p->drawText(QRect(QPoint(x0, 2), QPoint(width - 21, h + 1)), Qt::AlignRight | Qt::AlignTop,
                    m_meter.addressText);
    const int columnWidth = view ? view->columnWidth(0) : width;
    // The total is bounded because the bar takes an int, in which a larger value could turn
    // negative.
    OmbrelProgressBar::drawProgressBar(p, x0, h + 4, columnWidth - 70, 20, int(std::min<unsigned long>(m_meter.total, 0x7FFFFFFF)),
                                       barRanges(m_meter.ranges));
    p->setPen(palette.color(QPalette::Dark));
    p->drawText(QRect(QPoint(x0, h + 26), QPoint(width - 1, 2 * h + 25)), Qt::AlignLeft | Qt::AlignTop,
                m_meter.usageText);
}

MemoryUsageListView::MemoryUsageListView(QWidget *parent) : OmbrelListView(parent, nullptr, {}, 0)
{
    setRootIsDecorated(false);
    setBranchStyle(0);
    setSorting(-1);
    setIndentation(48);
}

void MemoryUsageListView::mousePressEvent(QMouseEvent *event)
{
    OmbrelListView::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    QTreeWidgetItem *item = itemAt(at);
    mouseButtonPressed(int(event->button()), item, event->globalPosition().toPoint(), item ? columnAt(at.x()) : -1);
}

void MemoryUsageListView::mouseButtonPressed(int button, QTreeWidgetItem *item, const QPoint &, int)
{
    // A left click anywhere on a row opens or closes it, as the top rows have no decoration to
    // click.
    if (button == int(Qt::LeftButton) && item)
        item->setExpanded(!item->isExpanded());
}

void MemoryUsageListView::contextMenuEvent(QContextMenuEvent *event)
{
    const QPoint at = viewport()->mapFromGlobal(event->globalPos());
    QTreeWidgetItem *item = itemAt(at);
    contextMenuRequested(item, event->globalPos(), item ? columnAt(at.x()) : -1);
}

void MemoryUsageListView::contextMenuRequested(QTreeWidgetItem *treeItem, const QPoint &pos, int)
{
    auto *item = dynamic_cast<MeterListViewItem *>(treeItem);
    // Only a row with sections has something to show or hide; a click beside the rows gives a null
    // item and ends here too.
    if (!item || item->childCount() == 0)
        return;
    OmbrelPopupMenu menu(this);
    QAction *a = menu.insertItem(item->isExpanded() ? QStringLiteral("&Hide Memory Sections")
                                                    : QStringLiteral("&Show Memory Sections"));
    if (menu.exec(pos) == a)
        item->setExpanded(!item->isExpanded());
}

void MemoryUsageWindow::setExecutableProvider(ExecutableProvider provider)
{
    g_provider = std::move(provider);
}

bool MemoryUsageWindow::hasExecutableProvider()
{
    return bool(g_provider);
}

MemoryUsageWindow::MemoryUsageWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                                     const QString &objectName, Qt::WindowFlags flags)
    : OmbrelDockWindow(title, icon, name, parent, objectName, flags)
{
    m_listView = new MemoryUsageListView(this);
    m_listView->setColumnCount(1);
    m_listView->setHeaderLabels({QStringLiteral("Gauge")});
    m_listView->header()->hide();
    m_listView->header()->setStretchLastSection(true);
    m_listView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listView->setEmptyMessage(QStringLiteral("No usage information"));
    frameLayout()->addWidget(m_listView, 100);
}

QString MemoryUsageWindow::dockSite(const QString &perspective) const
{
    return perspective == QLatin1String("Standard") ? QStringLiteral("*DockRightTop") : QStringLiteral("DockRightTop");
}

void MemoryUsageWindow::show()
{
    OmbrelDockWindow::show();
    validate();
}

void MemoryUsageWindow::showEvent(QShowEvent *event)
{
    OmbrelDockWindow::showEvent(event);
    validate();
}

void MemoryUsageWindow::validate()
{
    // Both show and showEvent come here; the flag lets the second call pass without another
    // rebuild.
    if (!m_valid) {
        update();
        m_valid = true;
    }
}

void MemoryUsageWindow::invalidate()
{
    // A hidden window is only marked stale; a visible one is rebuilt at once, since no show need
    // follow to do it.
    m_valid = false;
    if (isVisible()) {
        update();
        m_valid = true;
    }
}

// Hides QWidget::update: this one rebuilds the rows, and the repaint is asked of the viewport at
// the end. It leaves the flag alone, which validate and invalidate set after calling it.
void MemoryUsageWindow::update()
{
    // clear deletes the rows, so the open segments are remembered by name; of segments with equal
    // names, all reopen if one was open.
    QSet<QString> open;
    for (int i = 0; i < m_listView->topLevelItemCount(); ++i)
        if (m_listView->topLevelItem(i)->isExpanded())
            open.insert(static_cast<MeterListViewItem *>(m_listView->topLevelItem(i))->meter().name);
    const int scroll = m_listView->verticalScrollBar()->value();
    // Painting is held off so the emptied list does not flash up during the rebuild.
    m_listView->setUpdatesEnabled(false);
    m_listView->clear();
    std::vector<MeterItem> items;
    try {
        // The provider runs inside the try as well, so its HException also leaves an empty list;
        // without a provider build gets a null executable.
        items = MemoryUsage::build(g_provider ? g_provider() : nullptr, sizeUnits());
    } catch (const HException &) {
        items.clear(); // an unreadable executable has no usage to show
    }
    // Each row is made after the one before it, which keeps build's order; sections start a chain
    // of their own in each segment.
    QTreeWidgetItem *after = nullptr;
    for (const MeterItem &segment : items) {
        auto *item = new MeterListViewItem(m_listView, after, segment);
        QTreeWidgetItem *childAfter = nullptr;
        for (const MeterItem &section : segment.sections)
            childAfter = new MeterListViewItem(item, childAfter, section);
        if (open.contains(segment.name))
            item->setExpanded(true);
        after = item;
    }
    // Set back after the rows and their open state, as a scroll bar cuts a value down to its
    // current range.
    m_listView->verticalScrollBar()->setValue(scroll);
    m_listView->setUpdatesEnabled(true);
    m_listView->viewport()->update();
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("MemoryUsageWindow::setExecutableProvider", "window providers",
           "Memory Usage always shows no usage information",
           [] { return MemoryUsageWindow::hasExecutableProvider(); });
