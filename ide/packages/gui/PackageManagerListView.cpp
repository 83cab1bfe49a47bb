#include "ide/packages/gui/PackageManagerListView.h"

#include "ide/packages/PackageSystem.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMouseEvent>

#include <functional>
#include <memory>

namespace {

constexpr int titleColumn = 0;
constexpr int typeColumn = 2;
constexpr int statusColumn = 3;
constexpr int actionColumn = 4;

QStringList columnTexts(const PackageSystemPackageInfo *package)
{
    QString title = package->title;
    if (!package->replacedBy.empty())
        title += QStringLiteral(" (legacy)");
    const bool installed = package->status() != PackageSystemPackageInfo::NotInstalled;
    const QString version = installed ? package->installedVersion.toString() : package->latestVersion.toString();
    return {title, version, package->typeString(), package->statusString(),
            PackageManagerListViewItem::actionString(PackageManagerListViewItem::NoAction), QString(), QString(),
            QString()};
}

bool startsWithNoCase(const QString &text, const QString &prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

} // namespace

PackageManagerListViewItem::PackageManagerListViewItem(QTreeWidget *view, const PackageSystemPackageInfo *info)
    : OmbrelListViewItem(view, columnTexts(info)), package(info)
{
}

QString PackageManagerListViewItem::actionString(Action action)
{
    switch (action) {
    case NoAction:
        return QStringLiteral("No Action");
    case Install:
        return QStringLiteral("Install");
    case DownloadOnly:
        return QStringLiteral("Download Only");
    case Remove:
        return QStringLiteral("Remove");
    case Reinstall:
        return QStringLiteral("Reinstall");
    case Update:
        return QStringLiteral("Update");
    }
    return QStringLiteral("Unknown");
}

void PackageManagerListViewItem::setAction(Action next)
{
    action = next;
    setText(actionColumn, actionString());
}

bool PackageManagerListViewItem::installed() const
{
    return package->status() != PackageSystemPackageInfo::NotInstalled;
}

PackageManagerListView::PackageManagerListView(QWidget *parent) : OmbrelListView(parent)
{
    setHeaderLabels({QStringLiteral("Title"), QStringLiteral("Version"), QStringLiteral("Type"),
                     QStringLiteral("Status"), QStringLiteral("Action")});
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setItemMargin(1);
    setIndentation(0);
    setRootIsDecorated(false);
    setBranchStyle(VerticalRules);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(titleColumn, QHeaderView::Stretch);
    // The other columns show their whole texts ("Update Available", "CPU Support Package").
    for (int column = 1; column <= actionColumn; ++column)
        header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    setSorting(titleColumn, true);
}

PackageManagerListViewItem *PackageManagerListView::itemOf(const PackageSystemPackageInfo *package) const
{
    return package ? packageNamed(package->name) : nullptr;
}

PackageManagerListView::Items PackageManagerListView::allItems() const
{
    Items items;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (auto *item = dynamic_cast<PackageManagerListViewItem *>(topLevelItem(i)))
            items.push_back(item);
    }
    return items;
}

PackageManagerListView::Items PackageManagerListView::allVisibleItems() const
{
    Items items;
    for (PackageManagerListViewItem *item : allItems()) {
        if (!item->isHidden())
            items.push_back(item);
    }
    return items;
}

PackageManagerListView::Items PackageManagerListView::selectedItems() const
{
    Items items;
    for (PackageManagerListViewItem *item : allItems()) {
        if (item->isSelected() && !item->isHidden())
            items.push_back(item);
    }
    return items;
}

bool PackageManagerListView::itemsVisible() const
{
    return !allVisibleItems().empty();
}

PackageManagerListViewItem *PackageManagerListView::selectedPackage() const
{
    const Items items = selectedItems();
    return items.size() == 1 ? items.front() : nullptr;
}

PackageManagerListViewItem *PackageManagerListView::packageNamed(const QString &name) const
{
    for (PackageManagerListViewItem *item : allItems()) {
        if (item->package->name == name)
            return item;
    }
    return nullptr;
}

bool PackageManagerListView::actionListIsEmpty() const
{
    for (PackageManagerListViewItem *item : allItems()) {
        if (item->action != PackageManagerListViewItem::NoAction)
            return false;
    }
    return true;
}

QString PackageManagerListView::itemLines(const Items &items)
{
    QString lines;
    for (const PackageManagerListViewItem *item : items)
        lines += QStringLiteral("  \"") + item->package->title + QStringLiteral("\"\n");
    return lines;
}

bool PackageManagerListView::ask(QWidget *parent, const QString &text) const
{
    return OmbrelMessageBox::popup(OmbrelMessageBox::Warning, parent, QStringLiteral("Package Manager"),
                                   QStringLiteral("Removing required package"), text,
                                   OmbrelDialog::Yes | OmbrelDialog::Default, OmbrelDialog::No | OmbrelDialog::Escape) ==
           OmbrelDialog::Yes;
}

void PackageManagerListView::install(const Items &items)
{
    for (PackageManagerListViewItem *item : items) {
        if (!item->installed())
            item->setAction(PackageManagerListViewItem::Install);
    }
    for (PackageManagerListViewItem *item : items) {
        if (item->installed())
            continue;
        std::vector<PackageSystemPackageInfo *> dependencies;
        item->package->getAllDependencies(dependencies);
        for (const PackageSystemPackageInfo *dependency : dependencies) {
            if (dependency->status() != PackageSystemPackageInfo::NotInstalled)
                continue;
            PackageManagerListViewItem *other = itemOf(dependency);
            if (other && other->action != PackageManagerListViewItem::Install)
                other->setAction(PackageManagerListViewItem::Install);
        }
    }
    emit actionsChanged();
}

void PackageManagerListView::update(const Items &items)
{
    for (PackageManagerListViewItem *item : items) {
        if (item->installed() && item->package->updateAvailable())
            item->setAction(PackageManagerListViewItem::Update);
    }
    emit actionsChanged();
}

void PackageManagerListView::reinstall(const Items &items)
{
    for (PackageManagerListViewItem *item : items) {
        if (item->installed())
            item->setAction(PackageManagerListViewItem::Reinstall);
    }
    emit actionsChanged();
}

void PackageManagerListView::download(const Items &items)
{
    for (PackageManagerListViewItem *item : items)
        item->setAction(PackageManagerListViewItem::DownloadOnly);
    emit actionsChanged();
}

void PackageManagerListView::remove(const Items &items)
{
    for (PackageManagerListViewItem *item : items) {
        if (item->installed())
            item->setAction(PackageManagerListViewItem::Remove);
    }
    for (PackageManagerListViewItem *item : items) {
        if (!item->installed())
            continue;
        std::vector<PackageSystemPackageInfo *> dependees;
        item->package->getAllDependees(dependees);
        Items collected;
        for (const PackageSystemPackageInfo *dependee : dependees) {
            if (dependee->status() == PackageSystemPackageInfo::NotInstalled)
                continue;
            PackageManagerListViewItem *other = itemOf(dependee);
            if (other && other->action != PackageManagerListViewItem::Remove)
                collected.push_back(other);
        }
        if (collected.empty())
            continue;
        const QString text = QStringLiteral("You are removing the package \"") + item->package->title +
                             QStringLiteral("\".\nThis package is required by the following installed packages:\n\n") +
                             itemLines(collected) +
                             QStringLiteral("\nDo you want to remove these packages as well?\n\n"
                                            "Click Yes to remove the dependent packages or click No to cancel "
                                            "removal of package.");
        if (ask(nullptr, text)) {
            for (PackageManagerListViewItem *other : collected)
                other->setAction(PackageManagerListViewItem::Remove);
        } else {
            item->setAction(PackageManagerListViewItem::NoAction);
        }
    }
    emit actionsChanged();
}

void PackageManagerListView::cancel(const Items &items)
{
    for (PackageManagerListViewItem *item : items) {
        item->previousAction = item->action;
        item->setAction(PackageManagerListViewItem::NoAction);
    }
    for (PackageManagerListViewItem *item : items) {
        if (item->previousAction != PackageManagerListViewItem::Install)
            continue;
        std::vector<PackageSystemPackageInfo *> dependees;
        item->package->getAllDependees(dependees);
        Items collected;
        for (const PackageSystemPackageInfo *dependee : dependees) {
            PackageManagerListViewItem *other = itemOf(dependee);
            if (other && other->action == PackageManagerListViewItem::Install)
                collected.push_back(other);
        }
        if (collected.empty())
            continue;
        const QString text =
            QStringLiteral("You are cancelling the installation of the package \"") + item->package->title +
            QStringLiteral("\".\nThis package is required by the following packages you have selected to install:\n\n") +
            itemLines(collected) +
            QStringLiteral("\nDo you want to cancel the installation of these packages as well?\n\n"
                           "Click Yes to cancel the installation of the dependent packages or click No continue "
                           "installation of package.");
        if (ask(nullptr, text)) {
            for (PackageManagerListViewItem *other : collected)
                other->setAction(PackageManagerListViewItem::NoAction);
        } else {
            item->setAction(PackageManagerListViewItem::Install);
        }
    }
    for (PackageManagerListViewItem *item : items) {
        if (!item->installed())
            continue;
        std::vector<PackageSystemPackageInfo *> dependencies;
        item->package->getAllDependencies(dependencies);
        Items collected;
        for (const PackageSystemPackageInfo *dependency : dependencies) {
            if (dependency->status() == PackageSystemPackageInfo::NotInstalled)
                continue;
            PackageManagerListViewItem *other = itemOf(dependency);
            if (other && other->action == PackageManagerListViewItem::Remove)
                collected.push_back(other);
        }
        if (collected.empty())
            continue;
        const QString text =
            QStringLiteral("You are cancelling the removal of the package \"") + item->package->title +
            QStringLiteral("\".\nThis package is dependent on the following packages you have marked for removal:\n\n") +
            itemLines(collected) +
            QStringLiteral("\nDo you want cancel the removal these packages as well?\n\n"
                           "Click Yes to cancel the removal of the dependent packages or click No to remove package.");
        if (ask(this, text)) {
            for (PackageManagerListViewItem *other : collected)
                other->setAction(PackageManagerListViewItem::NoAction);
        } else {
            item->setAction(PackageManagerListViewItem::Remove);
        }
    }
    emit actionsChanged();
}

void PackageManagerListView::nextAction(PackageManagerListViewItem *item)
{
    using A = PackageManagerListViewItem;
    const A::Action current = item->action;
    A::Action next = A::NoAction;
    if (m_singleAction != A::NoAction) {
        next = current == m_singleAction ? A::NoAction : m_singleAction;
    } else if (!item->installed()) {
        next = current == A::NoAction ? A::Install : A::NoAction;
    } else {
        switch (current) {
        case A::NoAction:
            next = item->package->updateAvailable() ? A::Update : A::Remove;
            break;
        case A::Remove:
            next = A::Reinstall;
            break;
        case A::Update:
            next = A::Remove;
            break;
        default:
            next = A::NoAction;
            break;
        }
    }
    if (next == current)
        return;
    switch (next) {
    case A::NoAction:
        cancel(item);
        break;
    case A::Install:
        install(item);
        break;
    case A::DownloadOnly:
        download(item);
        break;
    case A::Remove:
        remove(item);
        break;
    case A::Reinstall:
        reinstall(item);
        break;
    case A::Update:
        update(item);
        break;
    }
}

void PackageManagerListView::installMissingPackages()
{
    if (!packageSystem)
        return;
    bool changed = false;
    for (const PackageSystemPackageInfo *package : packageSystem->packages.missingPackages()) {
        PackageManagerListViewItem *item = itemOf(package);
        if (item && item->action != PackageManagerListViewItem::Install) {
            item->setAction(PackageManagerListViewItem::Install);
            changed = true;
        }
    }
    if (changed)
        emit actionsChanged();
}

void PackageManagerListView::manualInstall()
{
    if (!packageSystem)
        return;
    packageSystem->installPackage();
    refresh(true);
    installMissingPackages();
}

void PackageManagerListView::refreshPackageList()
{
    clear();
    if (packageSystem)
        packageSystem->refreshPackageList();
}

void PackageManagerListView::refresh(bool ensureItemSelected)
{
    clear();
    if (packageSystem) {
        beginUpdate();
        // In title order, so that even an unsorted list shows it.
        for (const PackageSystemPackageInfo *package : packageSystem->packages.byTitle)
            new PackageManagerListViewItem(this, package);
        endUpdate();
    }
    applyFilter(ensureItemSelected);
}

void PackageManagerListView::filterStringChanged(const QString &filterString)
{
    m_filterString = filterString;
    applyFilter(true);
}

void PackageManagerListView::setStatusFilter(PackageSystemPackageInfo::PackageStatus status)
{
    m_statusFilterEnabled = true;
    m_statusFilter = status;
    applyFilter(true);
}

void PackageManagerListView::clearStatusFilter()
{
    m_statusFilterEnabled = false;
    applyFilter(true);
}

void PackageManagerListView::setShowLegacyPackages(bool show)
{
    m_showLegacyPackages = show;
    applyFilter(true);
}

void PackageManagerListView::applyFilter(bool ensureItemSelected)
{
    const Items items = allItems();
    for (PackageManagerListViewItem *item : items)
        item->setHidden(false);

    const auto hideUnless = [&](const std::function<bool(PackageManagerListViewItem *)> &keep) {
        for (PackageManagerListViewItem *item : items) {
            if (!keep(item))
                item->setHidden(true);
        }
    };
    const QString &text = m_filterString;
    if (startsWithNoCase(text, QStringLiteral("Status:"))) {
        const QString rest = text.mid(7);
        hideUnless([&](auto *item) { return startsWithNoCase(item->package->statusString(), rest); });
    } else if (startsWithNoCase(text, QStringLiteral("Type:"))) {
        const QString rest = text.mid(5);
        hideUnless([&](auto *item) { return startsWithNoCase(item->package->typeString(), rest); });
    } else if (startsWithNoCase(text, QStringLiteral("Action:"))) {
        const QString rest = text.mid(7);
        hideUnless([&](auto *item) { return startsWithNoCase(item->actionString(), rest); });
    } else if (startsWithNoCase(text, QStringLiteral("Title:"))) {
        const QString rest = text.mid(6);
        hideUnless([&](auto *item) { return startsWithNoCase(item->package->title, rest); });
    } else if (!text.isEmpty()) {
        const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!words.isEmpty()) {
            const auto containsAll = [&](const PackageSystemPackageInfo *package) {
                for (const QString &word : words) {
                    if (!package->containsString(word))
                        return false;
                }
                return true;
            };
            hideUnless([&](auto *item) {
                if (containsAll(item->package))
                    return true;
                for (const PackageSystemPackageInfo *p : item->package->dependencies) {
                    if (containsAll(p))
                        return true;
                }
                for (const PackageSystemPackageInfo *p : item->package->dependees) {
                    if (containsAll(p))
                        return true;
                }
                return false;
            });
        }
    }
    if (m_statusFilterEnabled) {
        hideUnless([&](auto *item) {
            const auto status = item->package->status();
            return status == m_statusFilter ||
                   (m_statusFilter == PackageSystemPackageInfo::Installed &&
                    status == PackageSystemPackageInfo::UpdateAvailable);
        });
    }
    if (!m_showLegacyPackages)
        hideUnless([](auto *item) { return item->package->replacedBy.empty(); });

    bool selectedVisible = false;
    for (PackageManagerListViewItem *item : items) {
        if (item->isSelected() && item->isHidden())
            item->setSelected(false);
        else if (item->isSelected())
            selectedVisible = true;
    }
    if (selectedVisible || !ensureItemSelected)
        return;
    const Items visible = allVisibleItems();
    if (visible.empty())
        return;
    setCurrentItem(visible.front());
    visible.front()->setSelected(true);
    scrollToItem(visible.front());
}

QMenu *PackageManagerListView::makeContextMenu()
{
    bool notInstalled = false, updatable = false, installedOne = false, planned = false;
    for (const PackageManagerListViewItem *item : selectedItems()) {
        notInstalled = notInstalled || !item->installed();
        updatable = updatable || (item->installed() && item->package->updateAvailable());
        installedOne = installedOne || item->installed();
        planned = planned || item->action != PackageManagerListViewItem::NoAction;
    }
    auto *menu = new OmbrelPopupMenu(this);
    const auto entry = [&](bool shown, const QString &text, void (PackageManagerListView::*slot)()) {
        if (shown)
            connect(menu->addAction(text), &QAction::triggered, this, slot);
    };
    entry(notInstalled, QStringLiteral("&Install Selected Packages"), &PackageManagerListView::installSelected);
    entry(updatable, QStringLiteral("&Update Selected Packages"), &PackageManagerListView::updateSelected);
    entry(installedOne, QStringLiteral("&Remove Selected Packages"), &PackageManagerListView::removeSelected);
    entry(installedOne, QStringLiteral("Re&install Selected Packages"), &PackageManagerListView::reinstallSelected);
    entry(planned, QStringLiteral("&Cancel Action for Selected Packages"), &PackageManagerListView::cancelSelected);
    menu->addSeparator();
    entry(true, QStringLiteral("Select &All Packages"), &PackageManagerListView::selectAllItems);
    entry(true, QStringLiteral("Re&fresh Package List"), &PackageManagerListView::refreshPackageList);
    menu->addSeparator();
    entry(true, QStringLiteral("&Manual Install"), &PackageManagerListView::manualInstall);
    return menu;
}

void PackageManagerListView::contextMenuEvent(QContextMenuEvent *event)
{
    std::unique_ptr<QMenu> menu(makeContextMenu());
    menu->exec(event->globalPos());
}

void PackageManagerListView::mousePressEvent(QMouseEvent *event)
{
    m_pressed = itemAt(event->position().toPoint());
    m_pressedColumn = columnAt(event->position().toPoint().x());
    OmbrelListView::mousePressEvent(event);
}

void PackageManagerListView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    QTreeWidgetItem *item = itemAt(point);
    const int column = columnAt(point.x());
    OmbrelListView::mouseReleaseEvent(event);
    // A click: pressed and released over the same cell.
    if (item && item == m_pressed && column == m_pressedColumn)
        mouseButtonClicked(event->button() == Qt::LeftButton ? 1 : 0, item, point, column);
    m_pressed = nullptr;
}

void PackageManagerListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    OmbrelListView::mouseDoubleClickEvent(event);
    if (QTreeWidgetItem *item = itemAt(point))
        doubleClicked(item, point, columnAt(point.x()));
}

void PackageManagerListView::mouseButtonClicked(int button, QTreeWidgetItem *item, const QPoint &, int column)
{
    auto *row = dynamic_cast<PackageManagerListViewItem *>(item);
    if (row && button == 1 && (column == typeColumn || column == statusColumn))
        nextAction(row);
}

void PackageManagerListView::doubleClicked(QTreeWidgetItem *item, const QPoint &, int)
{
    if (auto *row = dynamic_cast<PackageManagerListViewItem *>(item))
        nextAction(row);
}
