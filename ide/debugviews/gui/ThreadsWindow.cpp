/*
 * Shows the rows that a project's script produces in a tree, with queue rows as unselectable
 * banners, and moves the debugger to the thread the user picks. start() finds and loads the
 * script, update() runs it while a frame is selected, and rebuild() turns the model's rows into
 * list items. The items hold plain pointers to rows owned by the model, so the list has to be
 * rebuilt or cleared after the model changes its rows. Alongside the rows, the window keeps the
 * host's thread local storage expression current, taking it from the script or else from the
 * environment setting.
 */
#include "ide/debugviews/gui/ThreadsWindow.h"

#include "buildsystem/BuildSystem.h"
#include "debugger/symdbgif.h"
#include "foundation/QTxHost.h"
#include "foundation/images/ImageGetters.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "properties/EnvironmentSettings.h"
#include "script/gui/ScriptSystemHost.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QPixmap pixmapOf(QPixmap *p)
{
    return p ? *p : QPixmap();
}

// Any name other than the three tested, the empty one included, gives the steel icon.
QPixmap stateIcon(const QString &name)
{
    if (name == QLatin1String("yellow"))
        return pixmapOf(getBookmarkIconYellowPixmap());
    if (name == QLatin1String("green"))
        return pixmapOf(getBookmarkIconGreenPixmap());
    if (name == QLatin1String("red"))
        return pixmapOf(getBookmarkIconRedPixmap());
    return pixmapOf(getBookmarkIconSteelPixmap());
}

// The project's threads script: the configuration's first "Threads Script" file, else the
// file named threads.js; its canonical path, or empty.
QString projectThreadsScript(ProjectElement *project, const QString &configuration)
{
    if (!project)
        return {};
    ProjectElement *file = buildSystem
                               ? buildSystem->findFileOfType(project, configuration, QStringLiteral("Threads Script"))
                               : nullptr;
    if (!file && projectSystem)
        file = projectSystem->findByName(project, QStringLiteral("threads.js"));
    if (!file)
        return {};
    const QFileInfo info(file->path().osPathQString());
    // canonicalFilePath() returns an empty string for a file that does not exist, so the absolute
    // path is used then. The script path can therefore be non-empty while the file is absent,
    // which is why update() tests for existence before enabling the edit action.
    return info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Rows

ThreadsWindowListViewItem::ThreadsWindowListViewItem(QTreeWidget *view, ThreadRow *row, const ThreadRows &model)
    : OmbrelListViewItem(view, row->texts, Type), m_row(row), m_model(model)
{
    setUp();
}

// The item keeps the row pointer without owning it, so the row must outlive the item.
ThreadsWindowListViewItem::ThreadsWindowListViewItem(QTreeWidgetItem *parent, ThreadRow *row, const ThreadRows &model)
    : OmbrelListViewItem(parent, row->texts, Type), m_row(row), m_model(model)
{
    setUp();
}

void ThreadsWindowListViewItem::setUp()
{
    if (m_row->kind == ThreadRow::Queue) {
        setRendition(Banner);
        setSelectable(false);
    } else if (m_row->kind == ThreadRow::Thread) {
        setPixmap(0, stateIcon(m_row->stateIcon()));
    }
}

int ThreadsWindowListViewItem::compare(const OmbrelListViewItem *other, int column, bool ascending) const
{
    if (other->type() != Type)
        return OmbrelListViewItem::compare(other, column, ascending);
    const auto *o = static_cast<const ThreadsWindowListViewItem *>(other);
    // Column 0 and the columns whose bit is set in the mask are ordered by the model, the others
    // by the base class. Column 3, for example, tests mask bit 8. The limit of 32 comes first
    // because shifting a 32-bit value by 32 or more is undefined.
    if (column == 0 || (column < 32 && (m_model.numericSortMask() & (1u << column))))
        return m_model.compare(*m_row, *o->m_row, column);
    return OmbrelListViewItem::compare(other, column, ascending);
}

// ---------------------------------------------------------------------------------------------
// The window

ThreadsWindow::ThreadsWindow(QWidget *parent, DebugViewsHost *host)
    : DisplayWindow(tr("T&hreads"), pixmapOf(getDebugThreadsPixmap()), QStringLiteral("ThreadsWindow"), parent,
                    QStringLiteral("$ide_threads_window"), Qt::WindowFlags(), false),
      m_host(host)
{
    setObjectName(QStringLiteral("$ide_threads_window"));
    // A replaceable callable: start() calls whatever is installed here, and takes an empty one to
    // mean that there is no script.
    findScript = projectThreadsScript;
    m_model.setRootDirectory(QTx::rootDirectory());
    // The threads script reads the program through the objects every script of the IDE has.
    m_model.setHostObjects(installHostScriptObjects);
    auto makeAction = [this](const QString &text, const QString &menuText, QPixmap *icon, const QString &name,
                             const QString &tip, void (ThreadsWindow::*slot)()) {
        auto *a = new OmbrelAction(text, QIcon(pixmapOf(icon)), menuText, QKeySequence(), this, name.toLatin1().constData());
        a->setObjectName(name);
        a->setStatusTip(tip);
        connect(a, &OmbrelAction::activated, this, slot);
        return a;
    };
    m_reload = makeAction(tr("Reload Script"), tr("Reload &Script"), getAPDUExchangeTransactionPixmap(),
                          QStringLiteral("ThreadsReloadScript"), tr("Reloads the project's Threads script"), &ThreadsWindow::reload);
    m_refresh = makeAction(tr("Refresh"), tr("Refresh"), getBlueCircleRefreshPixmap(), QStringLiteral("ThreadsRefresh"),
                           tr("Refreshes the thread display by running the Threads script"), &ThreadsWindow::refresh);
    m_editScript = makeAction(tr("Edit Script"), tr("Edit Script"), getFileOpenPixmap(), QStringLiteral("ThreadsEditScript"),
                              tr("Opens a text editor on the Threads script"), &ThreadsWindow::editScript);

    WidgetStrip *strip = toolbar();
    auto addButton = [strip](QAction *action) {
        auto *b = new QToolButton(strip);
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setDefaultAction(action);
        b->setObjectName(action->objectName() + QStringLiteral("-button"));
        strip->addWidget(b);
    };
    addButton(m_reload);
    addButton(m_refresh);
    strip->addStretch(100);
    addButton(m_editScript);

    m_list = new OmbrelListView(this);
    m_list->setAllColumnsShowFocus(true);
    m_list->setRootIsDecorated(false);
    m_list->setColumnCount(0);
    m_list->setSorting(0, true);
    m_list->header()->setStretchLastSection(false);
    frameLayout()->addWidget(m_list, 100);
    setControlledListView(m_list, tr("No selected context"));
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { switchToThread(); });
    connect(m_list, &QTreeWidget::itemActivated, this, [this] { switchToThread(); });
    setFocusProxy(m_list);
}

ThreadsWindow::~ThreadsWindow() = default;

DebugViewsHost *ThreadsWindow::host() const
{
    // The host given to the constructor wins over the global instance. Callers use the result
    // without a null test, so one of the two must exist.
    return m_host ? m_host : debugViewsHostInstance();
}

QString ThreadsWindow::dockSite(const QString &) const
{
    return QStringLiteral("DockRightMiddle");
}

QString ThreadsWindow::settingExpression() const
{
    return environment && environment->debuggerTLSExpression ? environment->debuggerTLSExpression->propertyValue()
                                                             : QString();
}

bool ThreadsWindow::isSelectedItem(const ThreadsWindowListViewItem *item) const
{
    return item && item->row() == m_model.selectedThread();
}

void ThreadsWindow::rebuild()
{
    const QStringList &columns = m_model.columns();
    // The header is set up again only if the column count or the first title differs. The title
    // matters when a script defines exactly one column: the untitled message column already makes
    // the count 1, so the count alone would show no change. The size test keeps first() from being
    // called on an empty list.
    if (m_list->columnCount() != columns.size() || (columns.size() && m_list->headerItem()->text(0) != columns.first())) {
        m_list->setColumnCount(int(columns.size()));
        m_list->setHeaderLabels(columns);
        for (int c = 0; c < columns.size(); ++c)
            m_list->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
        // Overrides the mode the loop has just set: the first column takes the free width, as the
        // last section does not stretch.
        if (!columns.isEmpty())
            m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    // Message rows need a column even before the script defines any; it has no title then.
    m_list->setHeaderHidden(columns.isEmpty());
    if (m_list->columnCount() == 0) {
        m_list->setColumnCount(1);
        m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    // Until this point the old items may point to rows the model has already replaced, so nothing
    // above may read an item's row.
    m_list->clear();
    for (const auto &r : m_model.rows()) {
        auto *item = new ThreadsWindowListViewItem(m_list, r.get(), m_model);
        for (const auto &c : r->children)
            new ThreadsWindowListViewItem(item, c.get(), m_model);
        item->setOpen(true);
    }
    // Sorting by the header's present column and order keeps the user's choice across rebuilds; a
    // negative column, meaning none, becomes 0.
    m_list->sortItems(m_list->sortColumn() < 0 ? 0 : m_list->sortColumn(), m_list->header()->sortIndicatorOrder());
}

void ThreadsWindow::loadScript()
{
    m_model.load(m_scriptPath);
    rebuild();
}

void ThreadsWindow::start(ProjectElement *project, const QString &configuration)
{
    DisplayWindow::start(project, configuration);
    m_viewsUpdate = true;
    m_scriptPath = findScript ? findScript(project, configuration) : QString();
    if (!m_scriptPath.isEmpty()) {
        m_model.clearColumns();
        // With no columns left, rebuild() finds a differing count and sets up the header for the
        // new script, even if its count and first title match the previous one's.
        m_list->setColumnCount(0);
        loadScript();
        if (m_model.hasContext()) {
            m_model.init();
            rebuild();
        }
    }
    host()->setThreadLocalStorageExpression(settingExpression());
}

void ThreadsWindow::update()
{
    const bool stopped = host()->state() == DebugViewsHost::Stopped;
    m_reload->setEnabled(stopped);
    m_refresh->setEnabled(stopped);
    m_editScript->setEnabled(!m_scriptPath.isEmpty() && QFileInfo::exists(m_scriptPath));
    DisplayWindow::update();
    // The toolbar state and the base class are brought up to date in any case; only running the
    // script depends on this flag, which switchToThread() turns off for a while.
    if (!m_viewsUpdate)
        return;
    // Loading happens here when no context exists, which is what reload() relies on after
    // unloading the model.
    if (!m_model.hasContext() && !m_scriptPath.isEmpty())
        loadScript();
    if (m_model.hasContext() && host()->selectedFrame()) {
        m_model.update();
        const std::optional<QString> tls = m_model.threadLocalStorage(std::nullopt);
        // Only an absent value falls back to the setting; an empty string returned by the script
        // is passed on as it is.
        host()->setThreadLocalStorageExpression(tls ? *tls : settingExpression());
        rebuild();
    } else {
        host()->setThreadLocalStorageExpression(settingExpression());
    }
}

void ThreadsWindow::switchToThread()
{
    auto *item = dynamic_cast<ThreadsWindowListViewItem *>(m_list->currentItem());
    if (!item || item->row()->kind != ThreadRow::Thread)
        return;
    SymbolicDebuggerInterface *debugger = host()->debugger();
    if (!debugger)
        return;
    // The row count is the only sign of a refusal, since the action is Nothing whether or not a
    // message row was added.
    const int messagesBefore = int(m_model.rows().size());
    const ThreadRows::Switch s = m_model.switchTo(item->row());
    if (s.action == ThreadRows::Switch::Nothing) {
        // A refused getregs answer adds a row saying why.
        if (int(m_model.rows().size()) != messagesBefore)
            rebuild();
        return;
    }
    if (s.action == ThreadRows::Switch::Registers) {
        // s is const, so a local copy provides the modifiable buffer passed to locate().
        ThreadRow::Registers registers = s.registers;
        debugger->locate(registers.data());
    } else {
        debugger->locate();
    }
    const ThreadRow *selected = m_model.selectedThread();
    const std::optional<QString> tls =
        m_model.threadLocalStorage(selected ? std::optional<std::uint32_t>(selected->id) : std::nullopt);
    // Unlike in update(), an absent value leaves the host's current expression in place.
    if (tls)
        host()->setThreadLocalStorageExpression(*tls);
    // An update() reached through updateDebugState() now stops before it runs the script and
    // rebuilds the list, so the rows and the thread just selected stay. The flag must be set again
    // afterwards, or later updates would no longer refresh the threads.
    m_viewsUpdate = false;
    host()->updateDebugState();
    m_viewsUpdate = true;
    // No rebuild took place, so a repaint is needed for the list to reflect the new selected
    // thread.
    m_list->viewport()->update();
}

void ThreadsWindow::reset()
{
    DisplayWindow::reset();
    m_model.reset();
    // Follows the model's reset at once, so that no item is left pointing to a row the model has
    // dropped.
    m_list->clear();
    m_viewsUpdate = true;
}

void ThreadsWindow::reload()
{
    // Unloading comes first so that update() finds no context and reads the script again. The path
    // found by start() is reused; the project is not searched anew.
    m_model.unload();
    m_list->clear();
    update();
}

void ThreadsWindow::refresh()
{
    update();
}

void ThreadsWindow::editScript()
{
    if (!m_scriptPath.isEmpty())
        host()->openTextFile(Path(m_scriptPath));
}

void ThreadsWindow::addClientMenuEntries(OmbrelPopupMenu *menu)
{
    // The same action object as on the toolbar, so update() enables or disables both together.
    menu->addAction(m_reload);
}
