#include "ide/explorer/gui/SourceControlExplorer.h"

#include "ide/explorer/SourceCodeControlProvider.h"
#include "foundation/images/ImageGetters.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

SourceCodeControlExplorerDirectoryItem::SourceCodeControlExplorerDirectoryItem(QTreeWidget *list, const QString &rootText,
                                                                               SourceCodeControlExplorer *e)
    : OmbrelListViewItem(list, QStringList{rootText}), path(rootText), explorer(e)
{
    setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    updatePixmap();
}

SourceCodeControlExplorerDirectoryItem::SourceCodeControlExplorerDirectoryItem(QTreeWidgetItem *parent,
                                                                               QTreeWidgetItem *after,
                                                                               const QString &name,
                                                                               SourceCodeControlExplorer *e)
    : OmbrelListViewItem(parent, after, QStringList{name}), explorer(e)
{
    auto *p = static_cast<SourceCodeControlExplorerDirectoryItem *>(parent);
    path = p->path + QLatin1Char('/') + name;
    setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    updatePixmap();
}

void SourceCodeControlExplorerDirectoryItem::setOpen(bool open)
{
    if (open && childCount() == 0) {
        explorer->addDirectories(this);
        if (childCount() == 0) {
            setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
            setExpanded(false);
            updatePixmap();
            return;
        }
    }
    setExpanded(open);
    updatePixmap();
}

void SourceCodeControlExplorerDirectoryItem::updatePixmap()
{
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
    connect(m_directories, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current, QTreeWidgetItem *) { directorySelected(current); });
    connect(m_directories, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem *item) {
        static_cast<SourceCodeControlExplorerDirectoryItem *>(item)->setOpen(true);
    });
    // The tree toggles a directory on a double click (after this signal) only when it has
    // children: a directory not read yet reads them here, and the tree then opens it.
    connect(m_directories, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item, int) {
        auto *directory = static_cast<SourceCodeControlExplorerDirectoryItem *>(item);
        if (directory->childCount() == 0 && !directory->isExpanded()) {
            addDirectories(directory);
            if (directory->childCount() == 0)
                directory->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
        }
    });
    connect(m_directories, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem *item) {
        static_cast<SourceCodeControlExplorerDirectoryItem *>(item)->updatePixmap();
    });
    connect(m_directories, &QWidget::customContextMenuRequested, this, &SourceCodeControlExplorer::contextMenuRequested);

    auto *root = new SourceCodeControlExplorerDirectoryItem(m_directories,
                                                            QString::fromLocal8Bit(provider ? provider->getRoot() : ""), this);
    m_directories->setCurrentItem(root);
    root->setOpen(true);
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

void SourceCodeControlExplorer::addDirectories(SourceCodeControlExplorerDirectoryItem *item)
{
    if (!m_provider)
        return;
    const int n = m_provider->iterateRemoteDirectory(item->path.toLocal8Bit().constData(), true);
    QTreeWidgetItem *after = nullptr;
    for (int i = 0; i < n; ++i)
        after = new SourceCodeControlExplorerDirectoryItem(item, after,
                                                           QString::fromLocal8Bit(m_provider->getRemoteDirectoryEntry()), this);
}

void SourceCodeControlExplorer::directorySelected(QTreeWidgetItem *current)
{
    auto *item = static_cast<SourceCodeControlExplorerDirectoryItem *>(current);
    if (!item)
        return;
    if (!item->filesLoaded && m_provider) {
        const int n = m_provider->iterateRemoteDirectory(item->path.toLocal8Bit().constData(), false);
        for (int i = 0; i < n; ++i)
            item->files.append(QString::fromLocal8Bit(m_provider->getRemoteDirectoryEntry()));
        item->filesLoaded = true;
    }
    m_files->clear();
    QTreeWidgetItem *after = nullptr;
    for (const QString &name : std::as_const(item->files))
        after = new SourceCodeControlExplorerFileItem(m_files, after, name);
}

void SourceCodeControlExplorer::contextMenuRequested(const QPoint &point)
{
    auto *item = static_cast<SourceCodeControlExplorerDirectoryItem *>(m_directories->itemAt(point));
    if (!item)
        return;
    OmbrelPopupMenu menu(this);
    menu.insertItem(QStringLiteral("New"), 0);
    menu.insertItem(QStringLiteral("Refresh"), 1);
    QAction *chosen = menu.exec(m_directories->viewport()->mapToGlobal(point));
    if (!chosen)
        return;
    const int id = menu.idOf(chosen);
    QString name;
    if (id == 0) {
        bool ok = false;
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
    if (id == 0) {
        if (m_provider->createDirectory(item->path.toLocal8Bit().constData(), name.toLocal8Bit().constData())) {
            qDeleteAll(item->takeChildren());
            addDirectories(item);
            item->setChildIndicatorPolicy(item->childCount() ? QTreeWidgetItem::ShowIndicator
                                                             : QTreeWidgetItem::DontShowIndicator);
        } else {
            QMessageBox::warning(this, QString::fromLocal8Bit(m_provider->getLastErrorCommand()),
                                 QString::fromLocal8Bit(m_provider->getLastError()));
        }
    } else if (id == 1) {
        if (!m_provider->refreshDirectoriesList(item->path.toLocal8Bit().constData()))
            QMessageBox::warning(this, QString::fromLocal8Bit(m_provider->getLastErrorCommand()),
                                 QString::fromLocal8Bit(m_provider->getLastError()));
    }
}
