#include "ui/docking/docking/WindowsWindow.h"

#include "foundation/Seams.h"
#include "foundation/TextUtils.h"
#include "foundation/images/ImageGetters.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValue.h"
#include "ui/docking/docking/DockWindowRoster.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>
#include <QVBoxLayout>

WindowsWindowServices *windowsWindowServices = nullptr;
WindowsWindow *windowsWindow()
{
    return roster::made<WindowsWindow>("WindowsWindow");
}

// What the part's row makes, for the start-up's wiring report.
DRAVO_SEAM("windowsWindow", "docking windows", "Window > Windows shows no list of the open windows",
           [] { return windowsWindow() != nullptr; });

namespace {

const QString showSizesKey = QStringLiteral("Environment/Windows/Show Sizes");
const QString groupingKey = QStringLiteral("Environment/Windows/Grouping");

bool settingOn(EnvironmentPropertyValue *EnvironmentSettings::*setting)
{
    return environment && environment->*setting && (environment->*setting)->toBool();
}

} // namespace

WindowListViewItem::WindowListViewItem(QTreeWidget *view, QWidget *edit)
    : OmbrelListViewItem(view, QStringList(), ItemType)
    , m_edit(edit)
{
}

WindowListViewItem::WindowListViewItem(QTreeWidgetItem *parent, QWidget *edit)
    : OmbrelListViewItem(parent, QStringList(), ItemType)
    , m_edit(edit)
{
}

int WindowListViewItem::compare(const OmbrelListViewItem *other, int column, bool ascending) const
{
    if (other->type() == ItemType && windowsWindowServices && (column == 1 || column == 2)) {
        QWidget *mine = m_edit, *theirs = static_cast<const WindowListViewItem *>(other)->m_edit;
        const qint64 a = column == 1 ? windowsWindowServices->lineCount(mine) : windowsWindowServices->sizeInBytes(mine);
        const qint64 b =
            column == 1 ? windowsWindowServices->lineCount(theirs) : windowsWindowServices->sizeInBytes(theirs);
        return a < b ? -1 : a > b ? 1 : 0;
    }
    Q_UNUSED(ascending)
    return OmbrelListViewItem::compare(other, column, true);
}

SimpleFolderItem::SimpleFolderItem(QTreeWidget *view, const QString &kind)
    : OmbrelListViewItem(view, {kind}, ItemType)
{
    setOpen(false);
}

void SimpleFolderItem::setOpen(bool open)
{
    setExpanded(open);
    setPixmap(0, open ? *getGenericOpenFolderPixmap() : *getGenericClosedFolderPixmap());
}

WindowsWindow::WindowsWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                             const QString &objectName, Qt::WindowFlags flags)
    : OmbrelDockWindow(title, icon, name, parent, objectName, flags)
{
    m_list = new OmbrelListView(this, "windows-window-list");
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setColumnCount(1);
    m_list->setHeaderLabels({QStringLiteral("Name")});
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->setSorting(0, true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->header()->setSortIndicatorShown(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->viewport()->installEventFilter(this);

    const struct
    {
        OmbrelAction *WindowsWindow::*member;
        const char *name, *text, *menuText, *status;
        QPixmap *(*image)();
        bool toggle;
    } rows[] = {
        {&WindowsWindow::m_save, "WindowsSaveSelected", "Save Selected", "&Save Selected", "Saves the selected windows",
         getFileSavePixmap, false},
        {&WindowsWindow::m_close, "WindowsCloseSelected", "Close Selected", "&Close Selected",
         "Closes the selected windows", getWindowClosePixmap, false},
        {&WindowsWindow::m_activate, "WindowsActivateSelected", "Activate Selected", "&Activate Selected",
         "Activates the selected window", getWindowActivatePixmap, false},
        {&WindowsWindow::m_group, "WindowGroupByType", "Group By Type", "Group By &Type",
         "Groups the windows by the type of file they are editing", getSymbolBrowserGroupBySourceFilePixmap, true},
        {&WindowsWindow::m_alphabetical, "WindowListAlphabetically", "View Alphabetically", "Sort &Alphabetically",
         "Displays the windows alphabetically", getSourceBrowserSortAlphabeticallyPixmap, true},
    };
    for (const auto &row : rows) {
        auto *action = new OmbrelAction(QString::fromLatin1(row.text), QIcon(*row.image()),
                                        QString::fromLatin1(row.menuText), QKeySequence(), this, row.name, row.toggle);
        action->setStatusTip(QString::fromLatin1(row.status));
        this->*row.member = action;
    }
    m_modes = new QActionGroup(this);
    m_modes->setExclusive(true);
    m_modes->addAction(m_group);
    m_modes->addAction(m_alphabetical);

    if (guiBuilder)
        guiBuilder->populate(toolbar(), QStringLiteral("WindowsWindowStrip"));

    connect(m_close, &OmbrelAction::activated, this, &WindowsWindow::close);
    connect(m_save, &OmbrelAction::activated, this, &WindowsWindow::save);
    connect(m_activate, &OmbrelAction::activated, this, &WindowsWindow::activate);
    connect(m_alphabetical, &QAction::toggled, this, &WindowsWindow::sortAlphabetically);
    connect(m_group, &QAction::toggled, this, &WindowsWindow::groupByType);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { activate(); });
    connect(m_list, &QTreeWidget::itemActivated, this, [this] { activate(); });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &WindowsWindow::selectionChanged);
    if (environment)
        connect(environment, &EnvironmentSettings::settingChanged, this, &WindowsWindow::settingChanged);

    setFocusProxy(m_list);
    toolbar()->setFocusProxy(m_list);
    frameLayout()->addWidget(m_list, 100);

    selectionChanged();
    settingChanged(showSizesKey);
    settingChanged(groupingKey);
}

// The list outlives this part of the window: its clearing when it is destroyed must not reach
// the slots of a window that is already half gone.
WindowsWindow::~WindowsWindow()
{
    disconnect(m_list, nullptr, this, nullptr);
}

QString WindowsWindow::dockSite(const QString &) const
{
    return QStringLiteral("DockRightMiddle");
}

WindowListViewItem *WindowsWindow::findEdit(QTreeWidgetItem *item, QWidget *edit)
{
    if (!item)
        return nullptr;
    if (item->type() == WindowListViewItem::ItemType && static_cast<WindowListViewItem *>(item)->edit() == edit)
        return static_cast<WindowListViewItem *>(item);
    for (int i = 0; i < item->childCount(); ++i)
        if (WindowListViewItem *found = findEdit(item->child(i), edit))
            return found;
    return nullptr;
}

WindowListViewItem *WindowsWindow::findEdit(OmbrelListView *list, QWidget *edit)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (WindowListViewItem *found = findEdit(list->topLevelItem(i), edit))
            return found;
    return nullptr;
}

void WindowsWindow::populateEditors(OmbrelListView *list, bool groupByType, bool)
{
    if (!windowsWindowServices)
        return;
    WindowsWindowServices &s = *windowsWindowServices;
    const QList<QWidget *> open = s.editorList();
    // Stale rows, and folders left empty by them.
    for (int i = list->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem *row = list->topLevelItem(i);
        if (row->type() == WindowListViewItem::ItemType) {
            if (!open.contains(static_cast<WindowListViewItem *>(row)->edit()))
                delete row;
            continue;
        }
        bool removed = false;
        for (int c = row->childCount() - 1; c >= 0; --c) {
            auto *child = row->child(c);
            if (child->type() == WindowListViewItem::ItemType &&
                !open.contains(static_cast<WindowListViewItem *>(child)->edit())) {
                delete child;
                removed = true;
            }
        }
        if (removed && row->childCount() == 0)
            delete row;
    }
    // Missing rows.
    for (QWidget *edit : open) {
        if (findEdit(list, edit))
            continue;
        if (!groupByType) {
            new WindowListViewItem(list, edit);
            continue;
        }
        const QString kind = s.fileKindOf(QFileInfo(QFileInfo(s.filePath(edit)).canonicalFilePath().isEmpty()
                                                        ? s.filePath(edit)
                                                        : QFileInfo(s.filePath(edit)).canonicalFilePath())
                                              .suffix());
        QTreeWidgetItem *folder = nullptr;
        for (int i = 0; i < list->topLevelItemCount() && !folder; ++i)
            if (list->topLevelItem(i)->text(0) == kind)
                folder = list->topLevelItem(i);
        if (!folder) {
            auto *made = new SimpleFolderItem(list, kind);
            made->setOpen(true);
            folder = made;
        }
        new WindowListViewItem(folder, edit);
    }
    // Texts, icons and the selection.
    const SizeUnitFormat unit =
        environment && environment->sizeDisplayUnit ? SizeUnitFormat(environment->sizeDisplayUnit->toInt()) : SizeUnitDecimal;
    QWidget *current = s.currentEditor();
    QTreeWidgetItem *currentRow = nullptr;
    for (QWidget *edit : open) {
        WindowListViewItem *row = findEdit(list, edit);
        row->setPixmap(0, edit->windowIcon().isNull() ? *getGenericTextDocumentPixmap() : edit->windowIcon().pixmap(16));
        row->setText(0, QFileInfo(s.filePath(edit)).fileName() + (s.modified(edit) ? QStringLiteral(" *") : QString()));
        const int lines = s.lineCount(edit);
        row->setText(1, lines < 0 ? QString() : qCommaize(lines) + QLatin1Char(' '));
        const qint64 size = s.sizeInBytes(edit);
        row->setText(2, size < 0 ? QString() : coarseKBSize(unsigned(size), unit, QStringLiteral("B"), true) + QLatin1Char(' '));
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        if (edit == current) {
            list->setCurrentItem(row);
            row->setSelected(true);
            currentRow = row;
        } else {
            row->setSelected(false);
        }
    }
    list->sortItems(list->sortingColumn() < 0 ? 0 : list->sortingColumn(),
                    list->sortingAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
    if (currentRow)
        list->scrollToItem(currentRow);
}

QList<QWidget *> WindowsWindow::selectedEditors() const
{
    QList<QWidget *> out;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = m_list->topLevelItem(i);
        for (int c = 0; c < row->childCount(); ++c)
            if (row->child(c)->isSelected() && row->child(c)->type() == WindowListViewItem::ItemType)
                out.append(static_cast<WindowListViewItem *>(row->child(c))->edit());
        if (row->isSelected() && row->type() == WindowListViewItem::ItemType)
            out.append(static_cast<WindowListViewItem *>(row)->edit());
    }
    return out;
}

void WindowsWindow::refresh()
{
    if (QCoreApplication::closingDown())
        return;
    populateEditors(m_list, m_groupByType, false);
    selectionChanged();
}

void WindowsWindow::selectionChanged()
{
    const qsizetype n = selectedEditors().size();
    m_activate->setEnabled(n == 1);
    m_save->setEnabled(n > 0);
    m_close->setEnabled(n > 0);
}

void WindowsWindow::activate()
{
    const QList<QWidget *> selected = selectedEditors();
    if (selected.size() == 1 && windowsWindowServices)
        windowsWindowServices->focusEdit(selected.first());
}

void WindowsWindow::save()
{
    if (!windowsWindowServices)
        return;
    const QList<QWidget *> selected = selectedEditors();
    for (QWidget *edit : selected)
        if (!windowsWindowServices->save(edit))
            break;
}

void WindowsWindow::close()
{
    if (!windowsWindowServices)
        return;
    const QList<QWidget *> selected = selectedEditors();
    for (QWidget *edit : selected)
        if (!windowsWindowServices->close(edit))
            break;
}

void WindowsWindow::print()
{
    if (!m_list->selectedItems().isEmpty())
        refresh();
}

void WindowsWindow::sortAlphabetically(bool on)
{
    if (on && environment && environment->windowsGrouping)
        environment->windowsGrouping->setValue(1);
}

void WindowsWindow::groupByType(bool on)
{
    if (on && environment && environment->windowsGrouping)
        environment->windowsGrouping->setValue(0);
}

void WindowsWindow::settingChanged(const QString &key)
{
    if (key == showSizesKey) {
        if (settingOn(&EnvironmentSettings::windowsShowSizes)) {
            m_list->setColumnCount(3);
            m_list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Lines"), QStringLiteral("Size")});
            m_list->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
            m_list->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
            m_list->setHeaderHidden(false);
            m_list->setBranchStyle(m_list->branchStyle() | 0x800);
        } else {
            m_list->setColumnCount(1);
            m_list->setHeaderHidden(true);
            m_list->setBranchStyle(m_list->branchStyle() & ~0x800);
        }
    }
    if (key == groupingKey) {
        const bool grouped = environment && environment->windowsGrouping && environment->windowsGrouping->toInt() == 0;
        const QSignalBlocker blockGroup(m_group), blockAlphabetical(m_alphabetical);
        // With the signals blocked the exclusive group does not switch the other one off itself.
        m_group->setChecked(grouped);
        m_alphabetical->setChecked(!grouped);
        m_groupByType = grouped;
        m_list->clear();
        m_list->setRootIsDecorated(grouped);
        if (!QCoreApplication::closingDown()) {
            populateEditors(m_list, m_groupByType, false);
            selectionChanged();
        }
    }
}

bool WindowsWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        QTreeWidgetItem *item = m_list->itemAt(help->pos());
        if (settingOn(&EnvironmentSettings::windowsShowFilenameTooltips) && item &&
            item->type() == WindowListViewItem::ItemType && windowsWindowServices) {
            const QString path =
                QDir::toNativeSeparators(windowsWindowServices->filePath(static_cast<WindowListViewItem *>(item)->edit()));
            QToolTip::showText(help->globalPos(), path, m_list->viewport(), m_list->visualItemRect(item));
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return OmbrelDockWindow::eventFilter(watched, event);
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("windowsWindowServices", "window providers", "the Windows window lists no document",
           [] { return windowsWindowServices != nullptr; });
