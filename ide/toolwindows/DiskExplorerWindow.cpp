/*
 * Shows a folder tree beside the contents of the current folder, with a location box, back and
 * forward histories and a file filter. A change of folder ends in setFolder(), which stores
 * m_current, selects or adds the location entry, refills the file list and moves the tree's
 * selection to match. New destinations come in through forward(path); back(), forward() and the
 * history menus first shift paths between the two histories. FileSystemItem rows serve both panes,
 * and in the tree they load their subfolders when first opened. While the tree is being matched to
 * m_current, m_syncing stops its selection signal from starting another navigation.
 */
#include "ide/toolwindows/DiskExplorerWindow.h"

#include "foundation/Path.h"
#include "foundation/QAzDate.h"
#include "foundation/QTxHost.h"
#include "foundation/Seams.h"
#include "foundation/TextUtils.h"
#include "foundation/images/ImageGetters.h"
#include "project/FileType.h"
#include "project/FilterGroupManager.h"
#include "properties/EnvironmentSettings.h"
#include "ui/docking/docking/OmbrelSplitter.h"
#include "ui/toolkit/actions/DropdownAction.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <QFileIconProvider>
#include <QHash>
#include <QHeaderView>
#include <QVBoxLayout>

std::function<void(const Path &)> DiskExplorerWindow::openFileHandler;
FileTypes *DiskExplorerWindow::fileTypes = nullptr;

namespace {

// Pseudo path of the level above the drives. It is recognised by comparing strings, so m_current
// and the location paths must hold it unchanged.
const QString kComputer = QStringLiteral("//");

// A getter that returns null gives an empty pixmap, so an action simply ends up without a picture.
QPixmap image(QPixmap *(*getter)())
{
    QPixmap *p = getter();
    return p ? *p : QPixmap();
}

// The platform's icon of a kind of file, made once per suffix and kept for the program's life.
const QPixmap *providerPixmap(const QFileInfo &info)
{
    static QHash<QString, QPixmap> cache;
    // The suffix is lowered so that "A.TXT" and "b.txt" share one entry. A null pixmap is not
    // stored: the caller falls back to another icon, and the next request asks the provider again.
    const QString key = info.suffix().toLower();
    auto it = cache.find(key);
    if (it == cache.end()) {
        static QFileIconProvider provider;
        const QPixmap pixmap = provider.icon(info).pixmap(16, 16);
        if (pixmap.isNull())
            return nullptr;
        it = cache.insert(key, pixmap);
    }
    return &it.value();
}

bool isRoot(const QFileInfo &info)
{
    return info.isRoot() || info.absoluteFilePath() == QLatin1String("/");
}

} // namespace

// The flags are bits: 1 shows the file name instead of the full path, 2 shortens the text to 40
// characters, 4 asks the registered file types for an icon and 8 asks the platform. With flags 0 a
// file gets its full path and the default icon.
std::pair<QString, const QPixmap *> DiskExplorerWindow::getFilePresentation(const QFileInfo &info, int flags,
                                                                            const QPixmap *defaultPixmap)
{
    // The path is tested as given as well, because making it absolute can reduce the double slash
    // to a single one.
    if (info.filePath() == kComputer || info.absoluteFilePath() == kComputer)
        return {tr("Computer"), getMyComputerPixmap()};
    QString text = (flags & 1) ? info.fileName() : info.absoluteFilePath();
    const QPixmap *pixmap = nullptr;
    // A root has no file name to show, so its full path is used even when flag 1 is set. A drive
    // is then rewritten with its label: "C:/" labelled "Data" becomes "Data (C:)".
    if (info.isDir() && isRoot(info) && info.fileName() != QLatin1String("..")) {
        text = info.absoluteFilePath();
        if (text.endsWith(QLatin1String(":/"))) {
            QString label;
            QTx::VolumeType type = QTx::VolumeUnknown;
            QTx::getVolumeInformation(text, label, type);
            const QString drive = text.left(text.size() - 1);
            // A volume without a label is named after its type, so type 2 on C: gives "Local Disk
            // (C:)".
            if (label.isEmpty()) {
                switch (int(type)) {
                case 1: label = tr("Removable Disk"); break;
                case 2: label = tr("Local Disk"); break;
                case 3: label = tr("Network Drive"); break;
                case 4: label = tr("Optical Drive"); break;
                case 5: label = tr("RAM Drive"); break;
                default: break;
                }
            }
            text = label + QStringLiteral(" (") + drive + QLatin1Char(')');
        }
        pixmap = getGenericClosedFolderPixmap();
    }
    if (!pixmap) {
        if (info.isDir()) {
            pixmap = getGenericClosedFolderPixmap();
        } else {
            // Each source is asked only if the ones before it gave nothing: registered file types,
            // platform icon, the caller's default and last the generic document.
            if ((flags & 4) && fileTypes)
                pixmap = fileTypes->pixmap(Path(info.absoluteFilePath()));
            if (!pixmap && (flags & 8))
                pixmap = providerPixmap(info);
            if (!pixmap)
                pixmap = defaultPixmap ? defaultPixmap : getGenericTextDocumentPixmap();
        }
    }
    text = QDir::toNativeSeparators(text);
    if (flags & 2)
        text = abbreviateFileName(text, AbbrevPath, 40);
    return {text, pixmap};
}

const QPixmap *DiskExplorerWindow::getFilePresentationPixmap(const QFileInfo &info, int flags,
                                                             const QPixmap *defaultPixmap)
{
    return getFilePresentation(info, flags, defaultPixmap).second;
}

// The constructors pass ItemType to the base class. Code that gets a plain tree item, such as
// compare() and directorySelected(), checks this tag before casting to FileSystemItem.
FileSystemItem::FileSystemItem(QTreeWidget *view, const QFileInfo &info, bool foldersOnly)
    : OmbrelListViewItem(view, {}, ItemType)
    , m_info(info)
    , m_foldersOnly(foldersOnly)
    , m_isMyComputer(false)
{
    getInfo();
    setup();
}

FileSystemItem::FileSystemItem(QTreeWidgetItem *parent, const QFileInfo &info, bool foldersOnly)
    : OmbrelListViewItem(parent, {}, ItemType)
    , m_info(info)
    , m_foldersOnly(foldersOnly)
    , m_isMyComputer(false)
{
    getInfo();
    setup();
}

// The Computer row has no real file behind it. m_isMyComputer keeps the code from asking m_info
// for a date or a size and from reading it as a directory.
FileSystemItem::FileSystemItem(QTreeWidget *view, bool foldersOnly)
    : OmbrelListViewItem(view, {}, ItemType)
    , m_info(kComputer)
    , m_foldersOnly(foldersOnly)
    , m_isMyComputer(true)
{
    getInfo();
    setup();
}

void FileSystemItem::getInfo()
{
    // 13 is 1 + 4 + 8: the bare file name, with the icon taken from the registered types and then
    // from the platform. syncFolders() relies on the bare name when it looks for a path's parts
    // among the rows.
    const auto [text, pixmap] = m_isMyComputer
        ? std::pair<QString, const QPixmap *>(QObject::tr("Computer"), getMyComputerPixmap())
        : DiskExplorerWindow::getFilePresentation(m_info, 13);
    m_prettyName = text;
    m_pixmap = pixmap;
    setText(0, m_prettyName);
    if (m_pixmap)
        setPixmap(0, *m_pixmap);
    if (!m_isMyComputer && m_info.isFile()) {
        const int unit = environment && environment->sizeDisplayUnit ? environment->sizeDisplayUnit->toInt() : 0;
        // The size is capped before it is narrowed to 32 bits. Without the cap a file of
        // 5368709120 bytes would wrap round and show as 1073741824; with it, anything larger
        // counts as 4294967295.
        setText(1, coarseKBSize(unsigned(std::min<qint64>(m_info.size(), 0xffffffffLL)), SizeUnitFormat(unit),
                                QStringLiteral("B"), true)
                       + QLatin1Char(' '));
        setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
    if (!m_isMyComputer)
        setText(2, QLatin1Char(' ') + QTx::shortDateTime(m_info.lastModified()));
}

// Tree folders show an expander before their children are known. Opening the row is what loads
// them, so without the forced indicator a folder could not be expanded by hand. Rows of the file
// list are made with foldersOnly false and get none.
void FileSystemItem::setup()
{
    if (m_foldersOnly && (m_isMyComputer || m_info.isDir()))
        setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

// Folders come before files whichever column is sorted, so past the first two tests both rows are
// of the same kind. Rows of a foreign type count as equal.
int FileSystemItem::compare(const OmbrelListViewItem *other, int column, bool) const
{
    if (!other || other->type() != ItemType)
        return 0;
    const auto *o = static_cast<const FileSystemItem *>(other);
    const bool dir = m_info.isDir();
    const bool otherDir = o->m_info.isDir();
    if (dir && !otherDir)
        return -1;
    if (!dir && otherDir)
        return 1;
    // Names are compared in lower case, so "Readme" and "README" tie.
    auto byName = [&] {
        const QString a = m_info.fileName().toLower();
        const QString b = o->m_info.fileName().toLower();
        return a < b ? -1 : a > b ? 1 : 0;
    };
    switch (column) {
    case 0:
        return byName();
    case 1:
        // Folders have no size in the list, so the size column orders them by name.
        if (dir)
            return byName();
        return m_info.size() < o->m_info.size() ? -1 : m_info.size() > o->m_info.size() ? 1 : 0;
    case 2: {
        const QDateTime a = m_info.lastModified();
        const QDateTime b = o->m_info.lastModified();
        return a < b ? -1 : a > b ? 1 : 0;
    }
    default:
        return 0;
    }
}

// Loads a tree folder's children the first time it is opened, then expands it. Expanding emits
// itemExpanded, which calls this method again; by then the children are there and the row is
// already expanded, so the second call changes nothing.
void FileSystemItem::setOpen(bool open)
{
    if (!m_foldersOnly)
        return;
    if (!m_isMyComputer) {
        if (!m_info.isDir())
            return;
        if (open && childCount() == 0) {
            // An unreadable folder loses its expander and stays closed.
            if (!m_info.isReadable()) {
                setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
                setExpanded(false);
                return;
            }
            DiskExplorerWindow::populateDirectory(treeWidget(), this, m_info.absoluteFilePath(), true);
            // Only folders are loaded here, so a directory that holds nothing but files also ends
            // up without an expander.
            if (childCount() == 0) {
                setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
                setExpanded(false);
                return;
            }
        }
    }
    setExpanded(open);
}

// Adds one row per entry under the parent, or at the top level of the view when the parent is
// null. An empty pattern list lets every file through. Existing rows are not removed, so callers
// clear the view or check for children first.
void DiskExplorerWindow::populateDirectory(QTreeWidget *view, QTreeWidgetItem *parent, const QString &path,
                                           bool foldersOnly, const QStringList &patterns)
{
    // Drives always go to the top level of the view. Returning before beginUpdate() keeps the
    // begin and end calls paired.
    if (path == kComputer) {
        for (const QFileInfo &drive : QDir::drives())
            new FileSystemItem(view, drive, foldersOnly);
        return;
    }
    auto *list = qobject_cast<OmbrelListView *>(view);
    if (list)
        list->beginUpdate();
    QDir dir(path);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    dir.setFilter(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::Drives);
    for (const QFileInfo &entry : dir.entryInfoList()) {
        const QString name = entry.fileName();
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        bool itemFoldersOnly = false;
        // In the file list a link is shown whatever the filter says. In the tree it falls through
        // to isDir(), which follows the link, so links to folders appear there.
        if (entry.isSymLink() && !foldersOnly) {
            itemFoldersOnly = false;
        } else if (entry.isDir()) {
            // Passing the flag on lets subfolders in the tree load their own children later.
            itemFoldersOnly = foldersOnly;
        } else {
            if (foldersOnly)
                continue;
            // Patterns are bare extensions: "cpp" is matched as "*.cpp". QDir::match ignores case,
            // so "Main.CPP" passes as well.
            if (!patterns.isEmpty()
                && std::none_of(patterns.begin(), patterns.end(), [&](const QString &ext) {
                       return QDir::match(QStringLiteral("*.") + ext, name);
                   }))
                continue;
        }
        if (parent)
            new FileSystemItem(parent, entry, itemFoldersOnly);
        else
            new FileSystemItem(view, entry, itemFoldersOnly);
    }
    if (list)
        list->endUpdate();
}

DiskExplorerWindow::DiskExplorerWindow(const QString &title, const QPixmap &icon, const QString &name,
                                       QWidget *parent, const QString &helpAnchor, Qt::WindowFlags flags)
    : OmbrelDockWindow(title, icon, name, parent, helpAnchor, flags)
{
    m_filterMenu = new OmbrelPopupMenu(this, "disk-explorer-filter-menu");
    m_backMenu = new OmbrelPopupMenu(this, "disk-explorer-back-menu");
    m_forwardMenu = new OmbrelPopupMenu(this, "disk-explorer-forward-menu");
    m_filters = filterGroupManager ? filterGroupManager->filters(0) : QStringList{QStringLiteral("All Files|*")};
    for (int i = 0; i < m_filters.size(); ++i) {
        const QString filter = m_filters[i];
        // A filter reads as a name, a bar and extensions separated by semicolons. "Sources|cpp;h"
        // becomes the entry "Sources" with "(*.cpp *.h)" after the tab, where a menu puts its
        // shortcut column.
        const QString groupName = filter.section(QLatin1Char('|'), 0, 0);
        const QStringList extensions = filter.section(QLatin1Char('|'), 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        QAction *entry = m_filterMenu->addAction(groupName + QStringLiteral("\t(*.")
                                                 + extensions.join(QStringLiteral(" *.")) + QLatin1Char(')'));
        entry->setCheckable(true);
        entry->setChecked(i == 0);
        // The lambda keeps the index, so menu entries and m_filters must stay in the same order.
        connect(entry, &QAction::triggered, this, [this, i] { filterSelected(i); });
    }

    QObject *actionParent = this;
    m_back = new DropdownAction(tr("Back"), QIcon(image(getWebBackPixmap)), tr("&Back"), QKeySequence(), actionParent,
                                m_backMenu, "DiskExplorerBack");
    m_back->setEnabled(false);
    m_forward = new DropdownAction(tr("Forward"), QIcon(image(getWebForwardPixmap)), tr("&Forward"), QKeySequence(),
                                   actionParent, m_forwardMenu, "DiskExplorerForward");
    m_forward->setEnabled(false);
    m_up = new OmbrelAction(tr("Up"), QIcon(image(getChangeUpPixmap)), tr("&Up"), QKeySequence(), actionParent,
                            "DiskExplorerUp");
    m_filter = new DropdownAction(tr("Filter"), QIcon(image(getToolFilterPixmap)), tr("Filter"), QKeySequence(),
                                  actionParent, m_filterMenu);
    m_filter->setStatusTip(tr("Filters the files in the disk explorer"));
    m_folders = new OmbrelAction(tr("Folders"), QIcon(image(getGenericClosedFolderPixmap)), tr("&Folders"),
                                 QKeySequence(), actionParent, "DiskExplorerFolders", true);
    m_folders->setChecked(true);
    m_back->addTo(toolbar());
    m_forward->addTo(toolbar());
    m_up->addTo(toolbar());
    toolbar()->addSeparator();
    m_filter->addTo(toolbar());
    toolbar()->addSeparator();
    m_folders->addTo(toolbar());

    m_locationBox = new OmbrelComboBox(false, this, "disk-explorer-combo:flat");
    m_locationBox->setInsertPolicy(QComboBox::NoInsert);
    // Ignoring the width hint lets the window become narrower than the longest path in the box.
    m_locationBox->setSizePolicy(QSizePolicy::Ignored, m_locationBox->sizePolicy().verticalPolicy());
    m_splitter = new OmbrelSplitter({0.25f, 0.5f}, Qt::Horizontal, this, "Disk Explorer Main Splitter");
    m_folderTree = new OmbrelListView(m_splitter, "disk-explorer-folders");
    m_folderTree->setHeaderLabels({tr("Folders")});
    m_folderTree->header()->setSectionsClickable(false);
    m_folderTree->header()->setStretchLastSection(true);
    m_folderTree->setAllColumnsShowFocus(true);
    m_fileList = new OmbrelListView(m_splitter, "disk-explorer-files");
    m_fileList->setHeaderLabels({tr("Name"), tr("Size"), tr("Date Modified")});
    m_fileList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_fileList->header()->setSortIndicatorShown(true);
    m_fileList->setAllColumnsShowFocus(true);
    m_fileList->setRootIsDecorated(false);
    m_fileList->setSorting(0, true);
    setFocusProxy(m_fileList);
    toolbar()->setFocusProxy(m_fileList);
    frameLayout()->addWidget(m_locationBox, 0);
    frameLayout()->addWidget(m_splitter, 100);

    connect(m_folderTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item) { directorySelected(item); });
    // Expanding a row by hand goes through setOpen(), which fetches the subfolders at that moment.
    connect(m_folderTree, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem *item) {
        if (item->type() == FileSystemItem::ItemType)
            static_cast<FileSystemItem *>(item)->setOpen(true);
    });
    connect(m_fileList, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { doubleClicked(item); });
    connect(m_up, &QAction::triggered, this, &DiskExplorerWindow::up);
    connect(m_folders, &QAction::toggled, this, &DiskExplorerWindow::showFolders);
    // QComboBox emits activated only when the user picks an entry, so the index changes made in
    // setFolder() do not come back here as navigation.
    connect(m_locationBox, qOverload<int>(&QComboBox::activated), this, &DiskExplorerWindow::volumeActivated);
    connect(m_forward, &QAction::triggered, this, qOverload<>(&DiskExplorerWindow::forward));
    connect(m_back, &QAction::triggered, this, &DiskExplorerWindow::back);
    connect(m_forwardMenu, &QMenu::aboutToShow, this, &DiskExplorerWindow::forwardMenuAboutToShow);
    connect(m_backMenu, &QMenu::aboutToShow, this, &DiskExplorerWindow::backMenuAboutToShow);
    // The handlers work by position: entry 0 must be the folder one step away, entry 1 the one two
    // steps away. The aboutToShow slots build the menus in that order.
    connect(m_forwardMenu, &QMenu::triggered, this,
            [this](QAction *a) { forwardMultiple(m_forwardMenu->actions().indexOf(a)); });
    connect(m_backMenu, &QMenu::triggered, this, [this](QAction *a) { backMultiple(m_backMenu->actions().indexOf(a)); });

    // The tree is filled after the connections are made. Making the first drive current therefore
    // runs directorySelected() and turns that drive into the starting folder.
    m_computerItem = new FileSystemItem(m_folderTree, true);
    bool first = true;
    for (const QFileInfo &drive : QDir::drives()) {
        auto *item = new FileSystemItem(m_computerItem, drive, true);
        if (first) {
            m_folderTree->setCurrentItem(item);
            first = false;
        }
    }
    m_computerItem->setOpen(true);
    // Filling the tree may have recorded steps, which are dropped so that the window opens with no
    // history. The refresh that follows also brings the Back and Forward buttons into line.
    m_backHistory.clear();
    m_forwardHistory.clear();
    refreshFileList();
    m_splitter->setSizes({width() / 3, 2 * width() / 3});
}

QAction *DiskExplorerWindow::backAction() const { return m_back; }
QAction *DiskExplorerWindow::forwardAction() const { return m_forward; }

// Only the file list is read again; subfolders already loaded in the tree stay as they are.
void DiskExplorerWindow::refresh()
{
    refreshFileList();
}

// Going to a new place puts the current folder at the front of the back history and discards the
// forward history. Choosing the current folder again leaves both alone. After visiting A, B and C
// the back history is B, A.
void DiskExplorerWindow::forward(const QString &path)
{
    if (path == m_current)
        return;
    if (!m_current.isEmpty())
        m_backHistory.prepend(m_current);
    m_forwardHistory.clear();
    setFolder(path);
}

// The back history has its nearest folder first, the forward history its nearest folder last. From
// C with B, A behind it, this moves to B, leaving A behind and C ahead.
void DiskExplorerWindow::back()
{
    if (m_backHistory.isEmpty())
        return;
    m_forwardHistory.append(m_current);
    setFolder(m_backHistory.takeFirst());
}

void DiskExplorerWindow::forward()
{
    if (m_forwardHistory.isEmpty())
        return;
    m_backHistory.prepend(m_current);
    setFolder(m_forwardHistory.takeLast());
}

// Takes index + 1 steps back but shows only the last folder. At C with B, A behind, index 1
// appends C, then B to the forward history and opens A, just as two single steps would.
void DiskExplorerWindow::backMultiple(int index)
{
    if (index < 0)
        return;
    QString target = m_current;
    for (int k = 0; k <= index && !m_backHistory.isEmpty(); ++k) {
        m_forwardHistory.append(target);
        target = m_backHistory.takeFirst();
    }
    setFolder(target);
}

// Mirror of backMultiple(): at A with C, B ahead, index 1 takes B, then C from the end and leaves
// B, A behind. A negative index, as indexOf() gives for an unknown action, is ignored.
void DiskExplorerWindow::forwardMultiple(int index)
{
    if (index < 0)
        return;
    QString target = m_current;
    for (int k = 0; k <= index && !m_forwardHistory.isEmpty(); ++k) {
        m_backHistory.prepend(target);
        target = m_forwardHistory.takeLast();
    }
    setFolder(target);
}

// The shortened text is for display only. The path is later taken from the history by the entry's
// position.
void DiskExplorerWindow::populate(OmbrelPopupMenu *menu, const QString &path)
{
    const auto [text, pixmap] = getFilePresentation(QFileInfo(path), 0);
    QAction *entry = menu->addAction(abbreviateFileName(text, AbbrevPath, 40));
    if (pixmap)
        entry->setIcon(QIcon(*pixmap));
}

void DiskExplorerWindow::backMenuAboutToShow()
{
    m_backMenu->clear();
    for (const QString &path : std::as_const(m_backHistory))
        populate(m_backMenu, path);
}

void DiskExplorerWindow::forwardMenuAboutToShow()
{
    m_forwardMenu->clear();
    // The forward history is walked from its end, so the first entry is the folder that forward()
    // would open next.
    for (qsizetype i = m_forwardHistory.size() - 1; i >= 0; --i)
        populate(m_forwardMenu, m_forwardHistory[i]);
}

// From "/home/x" the steps are "/home", "/" and then Computer. A root needs its own case because
// its parent path is the root itself, which forward() would ignore as the current folder. At
// Computer nothing happens.
void DiskExplorerWindow::up()
{
    const QFileInfo info(m_current);
    if (m_current != kComputer && (isRoot(info) || m_current.isEmpty()))
        forward(kComputer);
    else if (m_current != kComputer)
        forward(QFileInfo(info.absolutePath()).absoluteFilePath());
}

// The item is null when the tree has no current row. During syncFolders() the selection merely
// follows m_current, so it is ignored.
void DiskExplorerWindow::directorySelected(QTreeWidgetItem *item)
{
    if (!item || item->type() != FileSystemItem::ItemType || m_syncing)
        return;
    auto *f = static_cast<FileSystemItem *>(item);
    forward(f->isMyComputer() ? kComputer : f->info().absoluteFilePath());
}

void DiskExplorerWindow::doubleClicked(QTreeWidgetItem *item)
{
    if (!item || item->type() != FileSystemItem::ItemType)
        return;
    auto *f = static_cast<FileSystemItem *>(item);
    if (f->info().isDir())
        forward(f->info().absoluteFilePath());
    else if (openFileHandler)
        openFileHandler(Path(f->info().absoluteFilePath()));
}

// The box and m_locationPaths grow together in setFolder(), so an index in one is valid in the
// other. The path comes from the list because the box may show a volume label instead.
void DiskExplorerWindow::volumeActivated(int index)
{
    if (index >= 0 && index < m_locationPaths.size())
        forward(m_locationPaths[index]);
}

// A hidden tree is still kept in step by setFolder(), so it shows the right folder when it
// returns.
void DiskExplorerWindow::showFolders(bool show)
{
    m_folderTree->setVisible(show);
}

void DiskExplorerWindow::filterSelected(int index)
{
    if (index < 0 || index >= m_filters.size())
        return;
    const QString extensions = m_filters[index].section(QLatin1Char('|'), 1);
    // "*" becomes an empty list, meaning no filter. As a pattern it would turn into "*.*" and hide
    // names without a dot, such as "Makefile".
    m_filterPatterns = extensions == QLatin1String("*") ? QStringList()
                                                         : extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QList<QAction *> entries = m_filterMenu->actions();
    for (int i = 0; i < entries.size(); ++i)
        entries[i]->setChecked(i == index);
    refreshFileList();
}

// Does not touch the histories; callers update them first, because the refresh below sets the Back
// and Forward buttons from them.
void DiskExplorerWindow::setFolder(const QString &path)
{
    const auto [text, pixmap] = path == kComputer ? std::pair<QString, const QPixmap *>(tr("Computer"), getMyComputerPixmap())
                                                  : getFilePresentation(QFileInfo(path), 0);
    // Must be set before the calls at the end, which both read m_current.
    m_current = path;
    // Places are recognised by their displayed text, so returning to a folder selects its entry
    // again instead of adding a duplicate.
    const int found = m_locationBox->findText(text);
    if (found >= 0) {
        m_locationBox->setCurrentIndex(found);
    } else {
        m_locationBox->addItem(pixmap ? QIcon(*pixmap) : QIcon(), text);
        m_locationPaths.append(path == kComputer ? path : QFileInfo(path).absoluteFilePath());
        m_locationBox->setCurrentIndex(m_locationBox->count() - 1);
    }
    refreshFileList();
    syncFolders();
}

void DiskExplorerWindow::refreshFileList()
{
    m_fileList->clear();
    if (!m_current.isEmpty())
        populateDirectory(m_fileList, nullptr, m_current == kComputer ? kComputer : QFileInfo(m_current).absoluteFilePath(),
                          false, m_filterPatterns);
    m_forward->setEnabled(!m_forwardHistory.isEmpty());
    m_back->setEnabled(!m_backHistory.isEmpty());
    m_up->setEnabled(m_current != kComputer);
}

// Selects the row of m_current, opening the folders on the way. The flag is cleared on every way
// out; left set, it would make the tree ignore the user's clicks.
void DiskExplorerWindow::syncFolders()
{
    m_syncing = true;
    if (m_current == kComputer) {
        m_folderTree->setCurrentItem(m_computerItem);
        m_folderTree->scrollToItem(m_computerItem);
        m_syncing = false;
        return;
    }
    const QStringList parts = QFileInfo(m_current).absoluteFilePath().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty() || m_computerItem->childCount() == 0) {
        m_syncing = false;
        return;
    }
    QTreeWidgetItem *item = m_computerItem->child(0);
    int start = 0;
    // "C:/Work/src" splits into "C:", "Work" and "src". The drive row is found by "C:/" and the
    // walk starts at part 1. "/home/x" has no drive part, so it starts at the first root with part
    // 0.
    if (parts[0].size() >= 2 && parts[0][1] == QLatin1Char(':')) {
        item = nullptr;
        for (int i = 0; i < m_computerItem->childCount(); ++i) {
            auto *d = static_cast<FileSystemItem *>(m_computerItem->child(i));
            if (d->info().filePath() == parts[0] + QLatin1Char('/'))
                item = d;
        }
        start = 1;
    }
    for (int k = start; item && k < parts.size(); ++k) {
        // The row must be opened before the search, since its children may not have been loaded
        // yet.
        static_cast<FileSystemItem *>(item)->setOpen(true);
        QTreeWidgetItem *next = nullptr;
        for (int i = 0; i < item->childCount(); ++i)
            if (item->child(i)->text(0) == parts[k]) {
                next = item->child(i);
                break;
            }
        // A part without a matching row makes this null and ends the walk; the tree then keeps its
        // previous selection.
        item = next;
    }
    if (item) {
        m_folderTree->setCurrentItem(item);
        m_folderTree->scrollToItem(item);
    }
    m_syncing = false;
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("DiskExplorerWindow::fileTypes", "window providers", "the disk explorer shows no file-type icons",
           [] { return DiskExplorerWindow::fileTypes != nullptr; });
DRAVO_SEAM("DiskExplorerWindow::openFileHandler", "main window hosts", "the disk explorer opens nothing",
           [] { return bool(DiskExplorerWindow::openFileHandler); });
