#include "ide/debugviews/gui/CallsWindow.h"

#include "debugger/symdbgif.h"
#include "ide/debugviews/DebugDisplaySettings.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "ide/debugviews/gui/DebugViewIcons.h"
#include "properties/EnvironmentSettings.h"
#include "ui/docking/commands/Actions.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <QHeaderView>
#include <QVBoxLayout>

namespace {

bool showAddress()
{
    return debugsettings::flag(QStringLiteral("Environment/Call Stack/Show Call Address"), false);
}

bool showLocation()
{
    return debugsettings::flag(QStringLiteral("Environment/Call Stack/Show Call Location"), true);
}

// The indicator goes into the first shown column (the address column is hidden by default).
int indicatorColumn()
{
    return showAddress() ? 0 : 1;
}

} // namespace

CallStackItem::CallStackItem(QTreeWidget *list, QTreeWidgetItem *after, int index)
    : OmbrelListViewItem(list, after, {}, Type)
{
    m_row = CallStackRow::locate(debugViewsHostInstance()->debugger(), index);
    m_row.index = index;
    setPixmap(indicatorColumn(), indicator());
}

void CallStackItem::setActive(bool on)
{
    if (m_active == on)
        return;
    m_active = on;
    setPixmap(indicatorColumn(), indicator());
    repaint();
}

QString CallStackItem::displayText(int column) const
{
    SymbolicDebuggerInterface *d = debugViewsHostInstance()->debugger();
    switch (column) {
    case 0:
        return m_row.addressText(d);
    case 1:
        return m_row.functionText(d);
    case 2:
        return m_row.fileText();
    default:
        return QString();
    }
}

QVariant CallStackItem::data(int column, int role) const
{
    if (role == Qt::DisplayRole)
        return displayText(column);
    return OmbrelListViewItem::data(column, role);
}

QPixmap CallStackItem::indicator() const
{
    if (m_row.sourceFile.isEmpty())
        return debugicons::blankIndicator();
    const bool enabled = debugViewsHostInstance()->breakpointState(m_row.sourceFile, m_row.line) == 2;
    if (m_row.index == 0)
        return enabled ? debugicons::currentLineWithBreakpoint() : debugicons::currentLineIndicator();
    if (m_active)
        return enabled ? debugicons::currentFrameWithBreakpoint() : debugicons::currentFrameIndicator();
    return enabled ? debugicons::callWindowBreakpoint() : debugicons::blankIndicator();
}

void CallStackItem::goToSource()
{
    if (!m_row.sourceFile.isEmpty())
        debugViewsHostInstance()->locateTextEditor(m_row.sourceFile, 0, m_row.line);
}

void CallStackItem::toggleBreakpoint()
{
    if (!m_row.sourceFile.isEmpty())
        debugViewsHostInstance()->toggleBreakpoint(m_row.sourceFile, m_row.line);
}

CallsWindow::CallsWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                         const QString &objectName, Qt::WindowFlags flags)
    : DisplayWindow(title, icon, name, parent, objectName, flags, false)
{
    m_goToSource = new OmbrelAction(tr("Go To Source Code"), QIcon(debugicons::goToSource()),
                                    tr("&Go To Source Code"), QKeySequence(), this, "CallWindowGoToSourceAction");
    connect(m_goToSource, &QAction::triggered, this, &CallsWindow::goToSource);
    m_switchToFrame = new OmbrelAction(tr("Switch To Frame"), QIcon(debugicons::currentFrameIndicator()),
                                       tr("&Switch To Frame"), QKeySequence(), this, "CallWindowSwitchToFrameAction");
    connect(m_switchToFrame, &QAction::triggered, this, &CallsWindow::switchToFrame);
    WidgetStrip *strip = toolbar();
    m_goToSource->addTo(strip);
    m_switchToFrame->addTo(strip);

    m_list = new OmbrelListView(this);
    m_list->setEmptyMessage(tr("No calls"));
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({tr("Address"), tr("Function"), tr("File")});
    m_list->header()->setSectionsClickable(false);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_list->setSorting(-1);
    m_list->setAllColumnsShowFocus(true);
    m_list->setItemMargin(1);
    m_list->setRootIsDecorated(false);
    frameLayout()->addWidget(m_list, 100);
    setControlledListView(m_list, tr("No selected context"));
    setFocusProxy(m_list);
    strip->setFocusProxy(m_list);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (OmbrelPopupMenu *menu = buildRowMenu(m_list->itemAt(pos))) {
            menu->exec(m_list->viewport()->mapToGlobal(pos));
            delete menu;
        }
    });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &CallsWindow::switchToFrame);
    connect(m_list, &QTreeWidget::itemActivated, this, &CallsWindow::switchToFrame);
    connect(debugViewsHostInstance(), &DebugViewsHost::callSelected, this, [this](int index) {
        if (index < 0)
            clear();
        else
            setCall(index);
    });
    if (environment)
        connect(environment, &EnvironmentSettings::settingChanged, this, &CallsWindow::settingChanged);
    setUpColumns();
}

QString CallsWindow::dockSite(const QString &perspective) const
{
    return perspective == QLatin1String("Debug") ? QStringLiteral("*DockBottomRight") : QStringLiteral("DockBottomRight");
}

void CallsWindow::update()
{
    const int state = debugViewsHostInstance()->state();
    if (state != DebugViewsHost::Running && state != DebugViewsHost::Stopped)
        return;
    DisplayWindow::update();
    m_list->clear();
    SymbolicDebuggerInterface *d = debugViewsHostInstance()->debugger();
    const int n = d ? d->numcalls() : 0;
    Frame *selected = debugViewsHostInstance()->selectedFrame();
    QTreeWidgetItem *after = nullptr;
    for (int i = n - 1; i >= 0; --i) {
        auto *item = new CallStackItem(m_list, after, i);
        if (selected && item->row().frame == selected)
            m_list->setCurrentItem(item);
        after = item;
    }
}

void CallsWindow::setCall(int index)
{
    CallStackItem *match = nullptr;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        auto *item = static_cast<CallStackItem *>(m_list->topLevelItem(i));
        item->setActive(item->rtti() == index);
        if (item->rtti() == index)
            match = item;
    }
    if (match) {
        m_list->setCurrentItem(match);
        m_list->clearSelection();
        match->setSelected(true);
    }
}

void CallsWindow::clear()
{
    m_list->clear();
}

void CallsWindow::start(ProjectElement *, const QString &) {}

void CallsWindow::reset()
{
    DisplayWindow::reset();
    m_list->clear();
}

void CallsWindow::refreshBreakpoints()
{
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        auto *item = static_cast<CallStackItem *>(m_list->topLevelItem(i));
        item->setPixmap(1 - indicatorColumn(), QPixmap());
        item->setPixmap(indicatorColumn(), item->indicator());
    }
    m_list->viewport()->update();
}

CallStackItem *CallsWindow::currentRow() const
{
    QTreeWidgetItem *item = m_list->currentItem();
    return item && item->type() == CallStackItem::Type ? static_cast<CallStackItem *>(item) : nullptr;
}

void CallsWindow::switchToFrame()
{
    if (CallStackItem *row = currentRow())
        debugViewsHostInstance()->setCall(row->rtti());
}

void CallsWindow::goToSource()
{
    if (CallStackItem *row = currentRow())
        row->goToSource();
}

void CallsWindow::toggleBreakpoint()
{
    if (CallStackItem *row = currentRow())
        row->toggleBreakpoint();
}

OmbrelPopupMenu *CallsWindow::buildRowMenu(QTreeWidgetItem *item)
{
    if (!item)
        return nullptr;
    m_list->setCurrentItem(item);
    auto *menu = new OmbrelPopupMenu(this);
    menu->addAction(m_goToSource);
    menu->addAction(m_switchToFrame);
    menu->addSeparator();
    if (::actions && ::actions->command(QStringLiteral("BreakpointToggle")))
        menu->addAction(::actions->command(QStringLiteral("BreakpointToggle")));
    else
        connect(menu->insertItem(tr("Toggle Breakpoint")), &QAction::triggered, this, &CallsWindow::toggleBreakpoint);
    menu->removeAccelerators();
    return menu;
}

void CallsWindow::setUpColumns()
{
    const bool address = showAddress();
    const bool location = showLocation();
    m_list->setHeaderHidden(!address && !location);
    m_list->setColumnHidden(0, !address);
    if (address)
        m_list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_list->setColumnHidden(2, !location);
    if (location)
        m_list->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    refreshBreakpoints();
}

void CallsWindow::settingChanged(const QString &key)
{
    if (!key.startsWith(QLatin1String("Environment/Call Stack")))
        return;
    setUpColumns();
    if (debugViewsHostInstance()->state() == DebugViewsHost::Stopped)
        update();
}
