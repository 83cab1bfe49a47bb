/*
 * Shows a provider's repository as a directory tree beside a file list and fills both on demand.
 * Opening or selecting a directory, or a menu command on it, hands read() a piece of work for the
 * provider and a follow-up for the widgets; read() lets one run at a time and queues the rest. The
 * work touches only shared result objects, and the follow-up copies them into the tree. Between
 * the two a directory is known by its path, not its pointer, because its item may be deleted
 * meanwhile. The loaded flags on the items keep a listing from being read again.
 */
#include "ide/explorer/gui/SourceControlExplorer.h"

#include "ide/explorer/SourceCodeControlProvider.h"
#include "ide/explorer/SourceCodeControlSystem.h"
#include "foundation/images/ImageGetters.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <functional>
#include <memory>

SourceCodeControlExplorerDirectoryItem::SourceCodeControlExplorerDirectoryItem(QTreeWidget *list, const QString &rootText,
                                                                               SourceCodeControlExplorer *e)
    : OmbrelListViewItem(list, QStringList{rootText}), path(rootText), explorer(e)
{
    // The sub-directories are not known yet, so the mark is forced on; without it a directory with
    // no child items could not be expanded with the mouse. setOpen() takes it away once the
    // directory proves empty.
    setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    updatePixmap();
}

SourceCodeControlExplorerDirectoryItem::SourceCodeControlExplorerDirectoryItem(QTreeWidgetItem *parent,
                                                                               QTreeWidgetItem *after,
                                                                               const QString &name,
                                                                               SourceCodeControlExplorer *e)
    : OmbrelListViewItem(parent, after, QStringList{name}), explorer(e)
{
    // The cast is unchecked: the parent has to be a directory item, which holds as the tree gets
    // no other kind.
    auto *p = static_cast<SourceCodeControlExplorerDirectoryItem *>(parent);
    // The full path is built once from the parent's: under "repo/src" the name "gui" gives
    // "repo/src/gui". directoryAt() finds items by this text, so it has to stay unique in the
    // tree.
    path = p->path + QLatin1Char('/') + name;
    setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    updatePixmap();
}

// Has three outcomes: an unread directory starts its listing and is opened by a later call, a
// directory read and found empty is closed and loses its mark, and otherwise the state is simply
// applied. Expanding emits itemExpanded, whose handler calls this again; that second call finds
// the item already expanded and changes nothing more.
void SourceCodeControlExplorerDirectoryItem::setOpen(bool open)
{
    if (open && childCount() == 0 && !directoriesLoaded) {
        // The sub-directories come from the provider; the directory opens once they are read.
        explorer->addDirectories(this);
        return;
    }
    if (open && childCount() == 0) {
        setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
        // The view may already have expanded the item when its mark was clicked, so it is closed
        // again.
        setExpanded(false);
        updatePixmap();
        return;
    }
    setExpanded(open);
    updatePixmap();
}

void SourceCodeControlExplorerDirectoryItem::updatePixmap()
{
    // The picture follows the expanded state, so this has to be called after setExpanded(), not
    // before.
    setPixmap(0, isExpanded() ? *getGenericOpenFolderPixmap() : *getGenericClosedFolderPixmap());
}

SourceCodeControlExplorerFileItem::SourceCodeControlExplorerFileItem(QTreeWidget *list, QTreeWidgetItem *after,
                                                                     const QString &name)
    : OmbrelListViewItem(list, after, QStringList{name})
{
    setPixmap(0, *getGenericTextDocumentPixmap());
}

SourceCodeControlExplorer::SourceCodeControlExplorer(QWidget *parent, const QString &caption,
                                                     SourceCodeControlSystemProviderInterface *provider)
    : QDialog(parent), m_provider(provider)
{
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(7, 7, 7, 7);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    m_directories = new OmbrelListView(splitter, "SourceCodeControlExplorerDirectories");
    m_directories->setHeaderLabels({QStringLiteral("Options")});
    m_directories->setHeaderHidden(true);
    m_directories->setMinimumSize(200, 400);
    m_directories->setContextMenuPolicy(Qt::CustomContextMenu);
    m_directories->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_files = new OmbrelListView(splitter, "SourceCodeControlExplorerFiles");
    m_files->setHeaderLabels({QStringLiteral("Filename")});
    m_files->setHeaderHidden(true);
    m_files->setRootIsDecorated(false);
    m_files->setMinimumSize(200, 400);
    layout->addWidget(splitter, 1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // These connections are made before the root item exists, because selecting the root at the
    // end of the constructor relies on them to start the first file listing.
    connect(m_directories, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current, QTreeWidgetItem *) { directorySelected(current); });
    // The view has already expanded the item here; setOpen() adds what is missing, which is the
    // listing or the open folder picture.
    connect(m_directories, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem *item) {
        static_cast<SourceCodeControlExplorerDirectoryItem *>(item)->setOpen(true);
    });
    // The tree toggles a directory on a double click (after this signal) only when it has
    // children: a directory not read yet reads them here, and the tree then opens it.
    connect(m_directories, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item, int) {
        auto *directory = static_cast<SourceCodeControlExplorerDirectoryItem *>(item);
        if (directory->childCount() == 0 && !directory->isExpanded() && !directory->directoriesLoaded) {
            // With open false the follow-up leaves a directory with children closed. If the
            // listing has already ended on return, the view's own toggle opens it; opening it here
            // too would make that toggle close it again.
            addDirectories(directory, false);
            // Read by a command that ends later: the directory opens then.
            if (!directory->directoriesLoaded)
                directory->openWhenRead = true;
        }
    });
    connect(m_directories, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem *item) {
        static_cast<SourceCodeControlExplorerDirectoryItem *>(item)->updatePixmap();
    });
    connect(m_directories, &QWidget::customContextMenuRequested, this, &SourceCodeControlExplorer::contextMenuRequested);

    auto *root = new SourceCodeControlExplorerDirectoryItem(m_directories,
                                                            QString::fromLocal8Bit(provider ? provider->getRoot() : ""), this);
    // Selecting the root asks for its files and opening it asks for its sub-directories. When the
    // first runs as a command, the second waits in m_waiting until it ends.
    m_directories->setCurrentItem(root);
    root->setOpen(true);
}

// m_reading is true only while this dialog's own listing runs, so a command started by another
// window is not cancelled here.
SourceCodeControlExplorer::~SourceCodeControlExplorer()
{
    // A listing still read when the dialog goes is of no more use: it is stopped.
    if (m_reading && sourceCodeControlSystem && sourceCodeControlSystem->busy())
        sourceCodeControlSystem->cancelCommand();
}

QString SourceCodeControlExplorer::getSelectedFileName() const
{
    QTreeWidgetItem *item = m_files->currentItem();
    return item ? item->text(0) : QString();
}

QStringList SourceCodeControlExplorer::getSelectedDirectoryName() const
{
    auto *item = static_cast<SourceCodeControlExplorerDirectoryItem *>(m_directories->currentItem());
    return QStringList{item ? item->path : QString()};
}

// Runs work and then done, or queues the pair while another one runs. A pair is dropped without
// calling done when the dialog is gone, the command was cancelled or the host refused to start it.
// Callers therefore set their loaded flags only in done, so that an unfinished directory can be
// asked for again.
void SourceCodeControlExplorer::read(std::function<void()> work, std::function<void()> done)
{
    // One listing at a time: the provider answers one command; the next waits for its end.
    QPointer<SourceCodeControlExplorer> self(this);
    // Everything is captured by value because the closure may sit in m_waiting long after read()
    // has returned. The QPointer turns null with the dialog, so a late call ends at once.
    auto start = [self, work = std::move(work), done = std::move(done)] {
        if (!self)
            return;
        // Runs when the command ends. It checks self before calling done, which is why the
        // follow-ups can capture a plain this.
        const auto ended = [self, done] {
            if (!self)
                return;
            if (sourceCodeControlSystem && sourceCodeControlSystem->commandCancelled()) {
                // A stopped listing leaves the directory unread, to be read again when opened.
                const QString client = sourceCodeControlSystem->cancelledText();
                // The user stopped the listing: what waited for it is not read either.
                self->m_waiting.clear();
                QMessageBox::warning(self, self->windowTitle(),
                                     client.isEmpty() ? QStringLiteral("The listing was cancelled before it ended.")
                                                      : QStringLiteral("The listing was cancelled before it ended: %1.")
                                                            .arg(client));
            } else {
                done();
            }
            // Cleared only after done(), so a read() made inside done() is queued and not started
            // in the middle of it. The lines below then start it: after "New", for example, the
            // fresh listing of the directory follows this way.
            self->m_reading = false;
            if (!self->m_waiting.isEmpty())
                self->m_waiting.takeFirst()();
        };
        // Set before the command starts, since ended() clears it. Set afterwards, it would stay
        // true if the command had already ended, and later listings would wait forever.
        self->m_reading = true;
        if (!sourceCodeControlSystem || !sourceCodeControlSystem->startCommand(QStringLiteral("Source Control Explorer"),
                                                                              work, ended)) {
            // Without the host (tests) the listing is read here; a command of another window
            // running keeps the directory as it is.
            if (!sourceCodeControlSystem) {
                work();
                ended();
            } else {
                self->m_reading = false;
            }
        }
    };
    // A waiting pair is started by the ended() of the one before it, in the order of the requests.
    if (m_reading)
        m_waiting.append(start);
    else
        start();
}

// Searches depth first from the top-level items and returns null when no item has the path, for
// example when its parent was read again while the listing ran. Follow-ups have to allow for null.
SourceCodeControlExplorerDirectoryItem *SourceCodeControlExplorer::directoryAt(const QString &path) const
{
    // The lambda calls itself for the children, so it needs a named std::function with its type
    // written out.
    std::function<SourceCodeControlExplorerDirectoryItem *(QTreeWidgetItem *)> find =
        [&](QTreeWidgetItem *item) -> SourceCodeControlExplorerDirectoryItem * {
        auto *directory = static_cast<SourceCodeControlExplorerDirectoryItem *>(item);
        if (directory->path == path)
            return directory;
        for (int i = 0; i < item->childCount(); ++i)
            if (auto *found = find(item->child(i)))
                return found;
        return nullptr;
    };
    for (int i = 0; i < m_directories->topLevelItemCount(); ++i)
        if (auto *found = find(m_directories->topLevelItem(i)))
            return found;
    return nullptr;
}

namespace {

// The names in the repository's directory at path (its directories, else its files), read on the
// command's thread.
std::function<void()> remoteListing(SourceCodeControlSystemProviderInterface *provider, const QString &path,
                                    bool directories, std::shared_ptr<QStringList> names)
{
    // Captures no widget and no dialog, so the work can run to its end even if the explorer
    // closes; only the provider has to stay alive. The names go into a list shared with the
    // follow-up, which reads it after the work has ended.
    return [provider, path, directories, names] {
        // The call returns the number of entries, which are then fetched one by one without an
        // index. Each name is converted to a QString at once. With a count of 0 the list stays
        // empty, which means an empty directory.
        const int n = provider->iterateRemoteDirectory(path.toLocal8Bit().constData(), directories);
        for (int i = 0; i < n; ++i)
            names->append(QString::fromLocal8Bit(provider->getRemoteDirectoryEntry()));
    };
}

} // namespace

void SourceCodeControlExplorer::addDirectories(SourceCodeControlExplorerDirectoryItem *item, bool open)
{
    if (!m_provider || !item)
        return;
    auto names = std::make_shared<QStringList>();
    SourceCodeControlSystemProviderInterface *provider = m_provider;
    const QString path = item->path;
    read(
        remoteListing(provider, path, true, names),
        [this, names, path, open] {
            // The item is looked up again by path, as the one passed in may have been deleted
            // while the listing ran.
            SourceCodeControlExplorerDirectoryItem *directory = directoryAt(path);
            if (!directory)
                return;
            // Children from an earlier reading are removed first, so reading the same directory
            // twice does not double its entries.
            qDeleteAll(directory->takeChildren());
            QTreeWidgetItem *after = nullptr;
            // Each new item goes after the previous one, which keeps the provider's order.
            for (const QString &name : std::as_const(*names))
                after = new SourceCodeControlExplorerDirectoryItem(directory, after, name, this);
            // Has to be set before setOpen(): an empty directory would otherwise still count as
            // unread, and setOpen() would request the listing again and again.
            directory->directoriesLoaded = true;
            // An empty directory goes to setOpen() even when it is not to be opened, because that
            // is where its mark is removed.
            if (open || directory->openWhenRead || directory->childCount() == 0)
                directory->setOpen(true);
            directory->openWhenRead = false;
        });
}

void SourceCodeControlExplorer::directorySelected(QTreeWidgetItem *current)
{
    // The current item is null when the tree has none; the file list is then left as it is.
    auto *item = static_cast<SourceCodeControlExplorerDirectoryItem *>(current);
    if (!item)
        return;
    // Cleared before the listing starts, so the files of the directory selected before are not
    // shown under the new one while it is read.
    m_files->clear();
    if (item->filesLoaded || !m_provider) {
        showFiles(item);
        return;
    }
    auto names = std::make_shared<QStringList>();
    SourceCodeControlSystemProviderInterface *provider = m_provider;
    const QString path = item->path;
    read(
        remoteListing(provider, path, false, names),
        [this, names, path] {
            SourceCodeControlExplorerDirectoryItem *directory = directoryAt(path);
            if (!directory)
                return;
            // The list is replaced, not appended to, so a second listing of the same directory
            // does no harm.
            directory->files = *names;
            directory->filesLoaded = true;
            // The user may have moved on while the listing ran. The names are kept in any case,
            // but shown only if this directory is still the current one.
            if (m_directories->currentItem() == directory)
                showFiles(directory);
        });
}

void SourceCodeControlExplorer::showFiles(SourceCodeControlExplorerDirectoryItem *item)
{
    m_files->clear();
    QTreeWidgetItem *after = nullptr;
    // Needs no provider: the names come from the list kept on the item, so going back to a
    // directory is immediate.
    for (const QString &name : std::as_const(item->files))
        after = new SourceCodeControlExplorerFileItem(m_files, after, name);
}

void SourceCodeControlExplorer::contextMenuRequested(const QPoint &point)
{
    // A click on the empty area below the tree hits no item, and no menu is shown.
    auto *item = static_cast<SourceCodeControlExplorerDirectoryItem *>(m_directories->itemAt(point));
    if (!item)
        return;
    OmbrelPopupMenu menu(this);
    menu.insertItem(QStringLiteral("New"), 0);
    menu.insertItem(QStringLiteral("Refresh"), 1);
    // The point is relative to the viewport of the list, not to the list widget, so it is the
    // viewport that maps it to the screen.
    QAction *chosen = menu.exec(m_directories->viewport()->mapToGlobal(point));
    if (!chosen)
        return;
    const int id = menu.idOf(chosen);
    QString name;
    if (id == 0) {
        bool ok = false;
        // ok tells a cancelled input apart from a confirmed one, which the returned text alone
        // cannot do when it is empty.
        name = QInputDialog::getText(this, QStringLiteral("New"), QStringLiteral("Name:"), QLineEdit::Normal, QString(), &ok);
        if (!ok)
            return;
    }
    directoryCommand(item, id, name);
}

void SourceCodeControlExplorer::directoryCommand(SourceCodeControlExplorerDirectoryItem *item, int id, const QString &name)
{
    if (!m_provider || !item)
        return;
    // Carries the result from the work to the follow-up. Both hold the shared pointer, so it lives
    // until the last of them is gone.
    struct Outcome
    {
        bool ok = false;
        QString command, error;
    };
    auto outcome = std::make_shared<Outcome>();
    SourceCodeControlSystemProviderInterface *provider = m_provider;
    const QString path = item->path;
    read(
        [outcome, provider, path, id, name] {
            if (id == 0)
                outcome->ok = provider->createDirectory(path.toLocal8Bit().constData(), name.toLocal8Bit().constData());
            else
                outcome->ok = provider->refreshDirectoriesList(path.toLocal8Bit().constData());
            // The error texts are fetched inside the work, straight after the failed call, before
            // a later command can replace them in the provider.
            if (!outcome->ok) {
                outcome->command = QString::fromLocal8Bit(provider->getLastErrorCommand());
                outcome->error = QString::fromLocal8Bit(provider->getLastError());
            }
        },
        [this, outcome, path, id] {
            if (!outcome->ok) {
                // The provider's failed command becomes the title of the box and its error the
                // text; the tree stays unchanged.
                QMessageBox::warning(this, outcome->command, outcome->error);
                return;
            }
            SourceCodeControlExplorerDirectoryItem *directory = directoryAt(path);
            if (id != 0 || !directory)
                return;
            // The new directory shows once the listing is read again.
            qDeleteAll(directory->takeChildren());
            // With the children gone and the flag cleared, setOpen(true) takes its unread branch
            // and requests a new listing. Leaving the flag set would make it treat the directory
            // as empty and remove its mark.
            directory->directoriesLoaded = false;
            directory->setOpen(true);
        });
}
