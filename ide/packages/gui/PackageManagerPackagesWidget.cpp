/*
 * Builds the package page: a search box and a display menu that filter the list, and a pane below
 * that describes what is selected. Search text goes straight to the list, while menu choices pass
 * through optionMenuSelected(), which sets the ticks and the matching filter together. Selection
 * changes come back from the list to selectionChanged(), which composes the pane's HTML and hands
 * it to setInformation(). shownItem remembers the single row the pane describes, so it must be
 * cleared whenever the pane shows something else or the text has to be written again.
 */
#include "ide/packages/gui/PackageManagerPackagesWidget.h"

#include "foundation/images/ImageGetters.h"
#include "ide/packages/PackageSystem.h"
#include "ui/toolkit/actions/DropdownAction.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/SearchBox.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// Leaves the table open: rows from row() are appended next, and tableEnd has to follow to close
// it. The colspan of 2 matches the label and value cells that row() makes.
const char *tableHead = "<table width=\"100%\" bgcolor=\"#f0f0f0\"><tr bgcolor=\"#cccccc\"><td colspan=\"2\">"
                        "<h3>Package Information</h3></td></tr>";
const char *tableEnd = "<tr bgcolor=\"#ffffff\"><td></td></tr></table>";

// The value is joined as markup, which lets a caller pass several lines separated by br tags.
// Escaping plain text with plain() is therefore up to the caller.
QString row(const QString &label, const QString &value)
{
    return QStringLiteral("<tr><td><p><b>") + label + QStringLiteral("</b></p></td><td>") + value +
           QStringLiteral("</td></tr>\n");
}

// Texts that come with a package list are plain text: escaped before they join the page.
QString plain(const QString &text)
{
    return text.toHtmlEscaped();
}

QString versionOf(const PackageSystemPackageInfo *package)
{
    return package->status() != PackageSystemPackageInfo::NotInstalled ? package->installedVersion.toString()
                                                                         : package->latestVersion.toString();
}

// Each part is escaped before the join, so the br tags between packages remain real line breaks.
QString titlesAndVersions(const std::vector<PackageSystemPackageInfo *> &packages)
{
    QStringList parts;
    for (const PackageSystemPackageInfo *p : packages)
        parts << plain(p->title) + QLatin1Char(' ') + plain(versionOf(p));
    return parts.join(QStringLiteral("<br/>"));
}

} // namespace

PackageManagerPackagesWidget::PackageManagerPackagesWidget(QWidget *parent) : QWidget(parent)
{
    toolbar = new WidgetStrip(this, "package-manager-toolbar");
    searchBox = new SearchBox(toolbar, "package-manager-filter", SearchBox::ClearButton);
    searchBox->setFixedWidth(170);
    searchBox->setDescription(QStringLiteral("Search Packages"));
    searchBox->lineEdit()->setShowDescriptionWithFocus(true);
    toolbar->addWidget(searchBox);
    toolbar->addStretch(100);

    displayMenu = new OmbrelPopupMenu(toolbar);
    // The ids are the status values themselves, with DisplayAll and IncludeLegacy kept apart at 10
    // and 11. This lets optionMenuSelected() cast an id straight to a status.
    const struct
    {
        const char *text;
        int id;
    } entries[] = {{"Display All", DisplayAll},
                   {"Display Not Installed", PackageSystemPackageInfo::NotInstalled},
                   {"Display Installed", PackageSystemPackageInfo::Installed},
                   {"Display Updates", PackageSystemPackageInfo::UpdateAvailable}};
    for (const auto &e : entries) {
        QAction *action = displayMenu->addAction(QString::fromLatin1(e.text));
        action->setCheckable(true);
        // entry() finds an action again by this number, so an entry without it could not be ticked
        // from code.
        action->setData(e.id);
        // Copied because the lambda runs long after this constructor's local array is gone.
        const int id = e.id;
        connect(action, &QAction::triggered, this, [this, id] { optionMenuSelected(id); });
    }
    displayMenu->addSeparator();
    QAction *legacy = displayMenu->addAction(QStringLiteral("Include Legacy Packages"));
    legacy->setCheckable(true);
    legacy->setData(int(IncludeLegacy));
    connect(legacy, &QAction::triggered, this, [this] { optionMenuSelected(IncludeLegacy); });
    // The list starts with its status filter off, so this is the tick that agrees with it.
    entry(DisplayAll)->setChecked(true);

    auto *options = new DropdownAction(QStringLiteral("Display Options"), QIcon(*getOptionDropdownPixmap()),
                                       QStringLiteral("Display Options"), QKeySequence(), nullptr, displayMenu,
                                       nullptr, false, 1);
    options->setParent(toolbar);
    options->addTo(toolbar);

    listView = new PackageManagerListView(this);
    informationPane = new QTextBrowser(this);
    informationPane->setFrameStyle(QFrame::NoFrame);
    // Keeps the browser from navigating away from the description when a link in it is clicked.
    informationPane->setOpenLinks(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(8);
    layout->addWidget(toolbar);
    // Height is shared 3 to 2 between list and pane, and the toolbar takes no stretch.
    layout->addWidget(listView, 3);
    layout->addWidget(informationPane, 2);

    connect(searchBox->lineEdit(), &QLineEdit::textChanged, listView, &PackageManagerListView::filterStringChanged);
    connect(listView, &QTreeWidget::itemSelectionChanged, this, &PackageManagerPackagesWidget::selectionChanged);
    // Lets eventFilter() see the keys typed in the search field before the field handles them.
    searchBox->lineEdit()->installEventFilter(this);
    searchBox->lineEdit()->setFocus();

    // Runs after the selection signal is connected, so a row selected by the refresh fills the
    // pane. The warning below has to come later, or the text written by selectionChanged() could
    // replace it.
    listView->refresh(true);
    if (!packageSystem || packageSystem->packages.numberOfPackages() == 0) {
        const QString source = packageSystem ? packageSystem->packageSource() : PackageSystem::defaultPackageSource();
        setInformation(
            QStringLiteral("<table width=\"100%\" bgcolor=\"#f0f0f0\"><tr bgcolor=\"#cccccc\"><td><h3>Warning</h3></td></tr>"
                           "<tr><td>"
                           "<p>DravoOmbrel has been unable to download a list of available packages.</p>"
                           "<p>If you use a proxy server for HTTP communication, please make sure that the "
                           "<b>Environment > Internet Options > HTTP Proxy Host</b> and <b>Environment > Internet "
                           "Options > HTTP Proxy Port</b> environment settings are correctly configured."
                           "<p>If this computer has no Internet access then you can still install the packages by "
                           "downloading them from <b>") +
            plain(source) +
            QStringLiteral("</b> on a machine that does have Internet access, copying them over to this machine and "
                           "manually installing them using <b>Tools > Manually Install Packages</b>.</p>"
                           "</td></tr>"));
    }
}

QAction *PackageManagerPackagesWidget::entry(int id) const
{
    // Separators are passed over because they carry no data, which toInt() would read as 0, the
    // same number as a status id. Returns null when no entry has the id.
    for (QAction *action : displayMenu->actions()) {
        if (!action->isSeparator() && action->data().toInt() == id)
            return action;
    }
    return nullptr;
}

bool PackageManagerPackagesWidget::isTicked(int id) const
{
    QAction *action = entry(id);
    return action && action->isChecked();
}

int PackageManagerPackagesWidget::currentStatusEntry() const
{
    // Derived from the list's filter and not from the ticks, so it tells what is really being
    // shown. tickedStatusEntry() reads the menu side.
    return listView->statusFilterEnabled() ? int(listView->statusFilter()) : int(DisplayAll);
}

int PackageManagerPackagesWidget::tickedStatusEntry() const
{
    // Gives the first ticked id in this order, or -1 when none of the four is ticked.
    for (int id : {int(DisplayAll), 0, 1, 2}) {
        if (isTicked(id))
            return id;
    }
    return -1;
}

void PackageManagerPackagesWidget::refresh()
{
    // Cleared first so that selectionChanged() does not return early if the refresh selects the
    // same item: its package data may have changed and the text must be composed again.
    shownItem = nullptr;
    listView->refresh(true);
}

void PackageManagerPackagesWidget::setOptionMenu(int id)
{
    // Moves the tick without touching the list's filter. The entry to untick is the one that
    // matches the filter in force. Unticking comes before ticking, so when both are the same entry
    // it ends up ticked.
    if (QAction *old = entry(currentStatusEntry()))
        old->setChecked(false);
    if (QAction *now = entry(id))
        now->setChecked(true);
}

void PackageManagerPackagesWidget::setFilterString(const QString &text)
{
    // Setting the text emits textChanged, through which the list receives the filter just as if
    // the user had typed it.
    searchBox->lineEdit()->setText(text);
}

void PackageManagerPackagesWidget::setStatusFilter(PackageSystemPackageInfo::PackageStatus status)
{
    optionMenuSelected(int(status));
}

void PackageManagerPackagesWidget::clearStatusFilter()
{
    optionMenuSelected(DisplayAll);
}

void PackageManagerPackagesWidget::optionMenuSelected(int id)
{
    if (id == IncludeLegacy) {
        // The new state is the opposite of the list's setting, not of the tick, because a click
        // has already flipped the tick while a call from code has not. Both ways end with tick and
        // list in agreement.
        const bool show = !listView->showLegacyPackages();
        entry(IncludeLegacy)->setChecked(show);
        listView->setShowLegacyPackages(show);
        return;
    }
    // A checkable entry flips itself when chosen: the tick follows the filter instead.
    for (int other : {int(DisplayAll), 0, 1, 2})
        entry(other)->setChecked(other == id);
    if (id == DisplayAll)
        listView->clearStatusFilter();
    else
        listView->setStatusFilter(PackageSystemPackageInfo::PackageStatus(id));
}

void PackageManagerPackagesWidget::setInformation(const QString &html)
{
    // Kept separately because the browser rewrites HTML when it is read back, while
    // informationText() promises the text as it was set.
    m_information = html;
    informationPane->setEnabled(true);
    informationPane->setHtml(html);
}

void PackageManagerPackagesWidget::selectionChanged()
{
    const PackageManagerListView::Items selected = listView->selectedItems();
    if (selected.size() == 1) {
        PackageManagerListViewItem *item = selected.front();
        // The pane already describes this row, so composing the page again is skipped.
        if (item == shownItem)
            return;
        const PackageSystemPackageInfo *p = item->package;
        QString text = QString::fromLatin1(tableHead);
        text += row(QStringLiteral("Description"), p->description);
        if (p->status() != PackageSystemPackageInfo::NotInstalled)
            text += row(QStringLiteral("Installed Version"), plain(p->installedVersion.toString()));
        if (!p->latestVersion.isUndefined())
            text += row(QStringLiteral("Latest Version"), plain(p->latestVersion.toString()));
        text += row(QStringLiteral("Author"), plain(p->author));
        std::vector<PackageSystemPackageInfo *> dependencies;
        // Fills the vector passed in; the row is left out when it stays empty.
        p->getAllDependencies(dependencies);
        if (!dependencies.empty()) {
            QStringList titles;
            for (const PackageSystemPackageInfo *d : dependencies)
                titles << plain(d->title);
            text += row(QStringLiteral("Required Additional Packages"), titles.join(QStringLiteral("<br/>")));
        }
        if (!p->replacedBy.empty())
            text += row(QStringLiteral("Replaced By"), titlesAndVersions(p->replacedBy));
        if (!p->replaces.empty())
            text += row(QStringLiteral("Replaces"), titlesAndVersions(p->replaces));
        text += QString::fromLatin1(tableEnd);
        // Added after the table is closed, so this section stands below it as a block of its own.
        text += p->docSections.value(QStringLiteral("Supported Targets"));
        setInformation(text);
        shownItem = item;
        return;
    }
    // Selecting A, then A and B, then A alone must describe A again. Without this reset the last
    // step would take the early return and leave the totals on display.
    shownItem = nullptr;
    // Without a package system the three totals are shown as 0.
    const PackageSystemPackageInfoList *list = packageSystem ? &packageSystem->packages : nullptr;
    QString text = QString::fromLatin1(tableHead);
    text += row(QStringLiteral("Total Packages"), QString::number(list ? list->numberOfPackages() : 0));
    text += row(QStringLiteral("Total Packages Installed"), QString::number(list ? list->numberOfInstalledPackages() : 0));
    text += row(QStringLiteral("Total Packages With Updates Available"),
                QString::number(list ? list->numberOfUpdatesAvailable() : 0));
    if (selected.size() > 1) {
        int installed = 0, updates = 0;
        for (const PackageManagerListViewItem *item : selected) {
            if (item->installed()) {
                ++installed;
                // Updates are counted among installed rows only. Three selected rows, two of them
                // installed and one of those with an update, give 3, 2 and 1.
                if (item->package->updateAvailable())
                    ++updates;
            }
        }
        text += row(QStringLiteral("Total Selected Packages"), QString::number(selected.size()));
        text += row(QStringLiteral("Total Selected Packages Installed"), QString::number(installed));
        text += row(QStringLiteral("Total Selected Packages With Updates Available"), QString::number(updates));
    }
    text += QString::fromLatin1(tableEnd);
    setInformation(text);
}

bool PackageManagerPackagesWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Releases are handled like presses, so the list receives both halves of a keystroke.
    if (watched == searchBox->lineEdit() && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            // The four navigation keys move through the list while the focus stays in the search
            // field. The list gets a copy of the event, and returning true keeps the field from
            // acting on the original as well.
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count());
            QCoreApplication::sendEvent(listView, &copy);
            return true;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
