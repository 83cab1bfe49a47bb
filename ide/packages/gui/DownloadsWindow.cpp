/*
 * Shows the entries of a download queue as rows drawn by hand, and passes the user's stop and
 * clear requests back to that queue. The queue's signals lead to sync, which compares the rows
 * with the entries, adds, moves or deletes rows and then has each one take its entry's present
 * state. A row holds a bare pointer to an entry it does not own, so sync has to drop the row once
 * the entry has gone. Painting and mouse handling share the same geometry functions, so the stop
 * button reacts where it is drawn.
 */
#include "ide/packages/gui/DownloadsWindow.h"

#include "foundation/Path.h"
#include "foundation/QTxHost.h"
#include "foundation/Release.h"
#include "foundation/images/ImageGetters.h"
#include "ide/packages/DownloadQueue.h"
#include "ui/docking/dialogs/OmbrelDialog.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/widgets/OmbrelProgressBar.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A getter that returns null yields a null QPixmap, whose width and height are 0, so the layout
// sums below still work without the image.
QPixmap picture(QPixmap *(*getter)())
{
    QPixmap *p = getter();
    return p ? *p : QPixmap();
}

} // namespace

// The entry is read at once and must not be null. sync passes a null view and inserts the row
// itself, because it has to choose the position.
DownloadsListViewItem::DownloadsListViewItem(QTreeWidget *view, DownloadEntry *entry, unsigned flags)
    : OmbrelListViewItem(view, QStringList{entry->info().url.toString(), entry->status()}, ItemType), m_entry(entry),
      m_flags(flags)
{
    setToolTip(0, toolTipText());
}

// The row's tool tip: the address, and why a download failed or that it was cancelled.
QString DownloadsListViewItem::toolTipText() const
{
    const DownloadInfo &info = m_entry->info();
    const QString url = info.url.toString();
    // A cancelled download is recognised by the start of its status text, so this prefix must
    // match the wording the entry uses. It is tested before the error, so a cancelled download
    // that also carries an error reads "Cancelled" and not "Failed".
    if (m_entry->status().startsWith(QLatin1String("Cancelled - ")))
        return url + QStringLiteral("\nCancelled");
    if (info.finished && !info.error.isEmpty())
        return url + QStringLiteral("\nFailed: ") + info.error;
    return url;
}

// Texts and height are set only where they differ, but the repaint is unconditional: the progress
// bar is drawn from the entry's byte counts, which no column holds.
void DownloadsListViewItem::update()
{
    if (text(1) != m_entry->status())
        setText(1, m_entry->status());
    if (const QString tip = toolTipText(); toolTip(0) != tip)
        setToolTip(0, tip);
    // A total of -1 means a low row without a bar; every other total, 0 included, gets the taller
    // row. setupHeight applies the same rule, and the two must agree or the height would jump.
    const int wanted = m_entry->info().bytesTotal == -1 ? 48 : 64;
    if (height() != wanted)
        setHeight(wanted);
    repaint();
}

void DownloadsListViewItem::setupHeight()
{
    setHeight(m_entry->info().bytesTotal == -1 ? 48 : 64);
}

// mousePressEvent asks this too, so a button that is not drawn cannot be clicked. A total of 0
// passes, so a download whose size the server did not give can still be stopped.
bool DownloadsListViewItem::stopShown() const
{
    return (m_flags & DownloadQueue::DownloadCancellable) && m_entry->isRunning() && m_entry->info().bytesTotal != -1;
}

// Right-aligned with one margin and centred in the height: a 16 pixel square icon in a row 300
// wide and 64 high lies at x = 300 - 16 - 8 = 276, y = (64 - 16) / 2 = 24.
QRect DownloadsListViewItem::stopRect(int width) const
{
    const QPixmap stop = picture(getVistaStopIconPixmap);
    return QRect(width - stop.width() - margin, (height() - stop.height()) / 2, stop.width(), stop.height());
}

void DownloadsListViewItem::paintCell(QPainter *painter, const QPalette &palette, int column, int width, int alignment)
{
    if (column != 0) {
        OmbrelListViewItem::paintCell(painter, palette, column, width, alignment);
        return;
    }
    const int h = height();
    const QRect all(0, 0, width, h);
    if (isSelected())
        paintSelected(painter, palette, all);
    else
        painter->fillRect(all, palette.color(QPalette::Base));
    painter->setPen(QColor(204, 204, 204));
    painter->drawLine(0, 0, width - 1, 0);
    const QPixmap icon = picture(getDravoWorksFileIcon32x32Pixmap);
    // The margins cancel out and the icon is centred: a 32 pixel icon in a row of 64 starts at (64
    // - 16 - 32) / 2 + 8 = 16, in a row of 48 at 8.
    painter->drawPixmap(margin, (h - 2 * margin - icon.height()) / 2 + margin, icon);
    const int x0 = icon.width() + 2 * margin;
    painter->setPen(palette.color(QPalette::Text));
    painter->drawText(QRect(x0, margin, textRoom(width), h - 2 * margin), Qt::AlignLeft | Qt::AlignTop,
                      shownAddress(painter->fontMetrics(), width));
    const DownloadInfo &info = m_entry->info();
    if (info.bytesTotal != -1) {
        const QPixmap stop = picture(getVistaStopIconPixmap);
        // A total the server did not give (0) shows an empty bar.
        const int total = info.bytesTotal > 0 ? 1000 : 1;
        // Multiplying before dividing keeps the fraction in integer arithmetic: 512 of 2048 bytes
        // gives 250 of 1000. The bounds hold the bar in range when bytesDone is negative or
        // exceeds the announced total.
        const int done = info.bytesTotal > 0 ? int(qBound(qint64(0), info.bytesDone * 1000 / info.bytesTotal, qint64(1000))) : 0;
        // The width of the stop icon is left free even when the button is not shown, so the bar
        // keeps its length when the download ends.
        OmbrelProgressBar::drawProgressBar(painter, x0, h / 2 - progressHeight / 2, width - x0 - stop.width() - 2 * margin,
                                           progressHeight, total, done);
        if (stopShown())
            painter->drawPixmap(stopRect(width).topLeft(), stop);
    }
    painter->setPen(palette.color(QPalette::Dark));
    // The rectangle starts one text line above the lower margin and the text is aligned to its
    // top, which puts the status at the bottom of the row.
    painter->drawText(QRect(x0, h - painter->fontMetrics().height() - margin, textRoom(width), h - 2 * margin),
                      Qt::AlignLeft | Qt::AlignTop,
                      painter->fontMetrics().elidedText(m_entry->status(), Qt::ElideRight, textRoom(width)));
}

// Three margins are taken off: left of the icon, between icon and text, and at the right edge. A
// 32 pixel icon in a row of 300 leaves 300 - 32 - 24 = 244. Rows too narrow for that give 0, not a
// negative width.
int DownloadsListViewItem::textRoom(int width)
{
    const QPixmap icon = picture(getDravoWorksFileIcon32x32Pixmap);
    return std::max(0, width - icon.width() - 3 * margin);
}

QString DownloadsListViewItem::shownAddress(const QFontMetrics &metrics, int width) const
{
    // The host and the file name are at the ends: a long address loses its middle.
    return metrics.elidedText(m_entry->info().url.toString(), Qt::ElideMiddle, textRoom(width));
}

DownloadsListView::DownloadsListView(DownloadQueue *queue, QWidget *parent)
    : OmbrelListView(parent, "downloads-list-view"), m_queue(queue)
{
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("File"), QStringLiteral("Status")});
    header()->hide();
    // The status is drawn inside the first column; the second only carries its text.
    setColumnHidden(1, true);
    setRootIsDecorated(false);
    setIndentation(0);
    // sync places rows by index, which a sorted tree widget would not respect.
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(queue, &DownloadQueue::entriesChanged, this, &DownloadsListView::sync);
    connect(queue, &DownloadQueue::progress, this, &DownloadsListView::sync);
    connect(queue, &DownloadQueue::finished, this, &DownloadsListView::sync);
    // Entries already in the queue have no signal to come, so the first rows are made here.
    sync();
}

// The address is ignored: every download has the same icon.
QPixmap DownloadsListView::urlIcon(const QUrl &) const
{
    return picture(getDravoWorksFileIcon32x32Pixmap);
}

// Entries are matched by address, not by URL, so two downloads of one URL keep separate rows. The
// cast relies on sync putting only DownloadsListViewItem rows at the top level.
DownloadsListViewItem *DownloadsListView::itemOf(const DownloadEntry *entry) const
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (auto *item = static_cast<DownloadsListViewItem *>(topLevelItem(i)); item->entry() == entry)
            return item;
    return nullptr;
}

void DownloadsListView::sync()
{
    // A row per entry that is neither hidden nor waiting, in the queue's order (the newest at
    // the top); rows of entries that went (cleared) or are hidden go.
    QList<DownloadEntry *> shown;
    // Parallel to shown: the flags at an index belong to the entry at the same index.
    QList<unsigned> flags;
    for (int e = 0; e < m_queue->numberOfEntries(); ++e) {
        if ((m_queue->flags(e) & DownloadQueue::DownloadHidden) || m_queue->isQueued(e))
            continue;
        shown.append(m_queue->entry(e));
        flags.append(m_queue->flags(e));
    }
    // Going from the end keeps the remaining indices valid while rows are taken out. Only pointers
    // are compared here, so an entry that has left the queue is not read through its old row.
    for (int i = topLevelItemCount() - 1; i >= 0; --i)
        if (!shown.contains(static_cast<DownloadsListViewItem *>(topLevelItem(i))->entry()))
            delete takeTopLevelItem(i);
    // Before each pass the rows above this one are already in place. With rows A, B and the queue
    // N, A, B, the new N goes in at 0, A and B are then found at 1 and 2, and nothing has to move.
    for (int row = 0; row < shown.size(); ++row) {
        DownloadsListViewItem *item = itemOf(shown.at(row));
        if (!item) {
            // The flags are handed over only here; a row that exists already keeps those it was
            // made with.
            item = new DownloadsListViewItem(nullptr, shown.at(row), flags.at(row));
            insertTopLevelItem(row, item);
        } else if (indexOfTopLevelItem(item) != row) {
            // Taking an item out of the tree loses its selection, so it is remembered and put
            // back.
            const bool selected = item->isSelected();
            takeTopLevelItem(indexOfTopLevelItem(item));
            insertTopLevelItem(row, item);
            item->setSelected(selected);
        }
        item->update();
    }
}

// The menu is a child of the view, but the caller should delete it after use, or one would pile up
// for each request.
QMenu *DownloadsListView::makeContextMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("downloads-context-menu"));
    QAction *view =
        menu->addAction(QStringLiteral("&View Containing Directory"), this, &DownloadsListView::viewContainingDirectory);
    // It shows the folder of the selected download: without one there is nothing to show.
    view->setEnabled(!selectedItems().isEmpty());
    menu->addAction(QStringLiteral("&Clear History"), this, &DownloadsListView::clearHistory);
    return menu;
}

void DownloadsListView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = makeContextMenu();
    // exec returns once the menu has closed, so the menu can be deleted right after it.
    menu->exec(event->globalPos());
    delete menu;
}

void DownloadsListView::mousePressEvent(QMouseEvent *event)
{
    if (auto *item = static_cast<DownloadsListViewItem *>(itemAt(event->position().toPoint()))) {
        const QRect row = visualItemRect(item);
        // stopRect works in the row's own coordinates, so the click is moved from the viewport to
        // the row's origin first.
        const QPoint inRow = event->position().toPoint() - row.topLeft();
        if (event->button() == Qt::LeftButton && item->stopShown() && item->stopRect(row.width()).contains(inRow)) {
            // The queue identifies the download by the address of its info. The item is not
            // touched after this call, because a signal from the queue may run sync and delete the
            // row. Returning without the base class keeps the click from changing the selection.
            m_queue->cancel(&item->entry()->info());
            event->accept();
            return;
        }
    }
    OmbrelListView::mousePressEvent(event);
}

void DownloadsListView::resizeEvent(QResizeEvent *event)
{
    OmbrelListView::resizeEvent(event);
    // The one visible column fills the viewport, so paintCell gets the full width and the stop
    // button sits at the right edge. The base class goes first so that the viewport has its new
    // size.
    setColumnWidth(0, viewport()->width());
}

// No row is removed here; sync drops them when the queue reports the change.
void DownloadsListView::clearHistory()
{
    m_queue->clearHistory();
}

void DownloadsListView::viewContainingDirectory()
{
    const QList<QTreeWidgetItem *> selected = selectedItems();
    // The menu entry is disabled without a selection, but this is a public slot and can be called
    // directly.
    if (selected.isEmpty())
        return;
    // For a destination "/home/u/pkg/a.zip" this gives "/home/u/pkg"; the file itself need not
    // exist.
    const QString directory = QFileInfo(static_cast<DownloadsListViewItem *>(selected.first())->entry()->info().destination).absolutePath();
    // Where the folder cannot be shown the user is told why, as the main window's Show In File
    // Manager does.
    if (!QFileInfo(directory).isDir()) {
        OmbrelMessageBox::popup(OmbrelMessageBox::Critical, this, QString::fromLatin1(Get_OMBREL_BRANDING()),
                                QStringLiteral("Cannot show the download's folder"),
                                QStringLiteral("<p>The folder <b>%1</b> the download was saved in does not exist any "
                                               "more.</p>")
                                    .arg(directory.toHtmlEscaped()),
                                OmbrelDialog::Ok);
        return;
    }
    if (QTx::openInExplorer(Path(directory)))
        return;
    OmbrelMessageBox::popup(OmbrelMessageBox::Critical, this, QString::fromLatin1(Get_OMBREL_BRANDING()),
                            QStringLiteral("Cannot start file manager"),
                            QStringLiteral("<p>The folder <b>%1</b> cannot be shown: the desktop's file manager "
                                           "(xdg-open) could not be started.</p><p>Install the desktop's file manager, "
                                           "or open the folder from a terminal.</p>")
                                .arg(directory.toHtmlEscaped()),
                            OmbrelDialog::Ok);
}

DownloadsWindow::DownloadsWindow(DownloadQueue *queue, QWidget *parent)
    : OmbrelDockWindow(QStringLiteral("&Downloads"), picture(getUpdateAvailableIconPixmap), QStringLiteral("DownloadsWindow"),
                       parent, QStringLiteral("DownloadsWindow"))
{
    m_listView = new DownloadsListView(queue, this);
    frameLayout()->addWidget(m_listView);
}

// The perspective is ignored: the window has the same place in each of them.
QString DownloadsWindow::dockSite(const QString &) const
{
    return QStringLiteral("DockRightBottom");
}
