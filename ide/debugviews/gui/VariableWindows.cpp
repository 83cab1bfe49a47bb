/*
 * Builds the tool windows that show the selected frame's variables, and the list views inside
 * them. A window's constructor makes a view, the view makes its own tree, and the shared frame
 * adopts the view and puts the view's actions on the tool bar. On update a window hands the host's
 * selected frame to its view; on reset it clears or trims the tree. The autos window does more:
 * after updating the rows it has, it scans the editor's current line, adds rows for the
 * expressions found there and uses a generation number on the rows to drop those no longer named.
 */
#include "ide/debugviews/gui/VariableWindows.h"

#include "ide/debugviews/DebugViewsHost.h"
#include "ide/debugviews/VariableTrees.h"
#include "properties/EnvironmentSettings.h"
#include "ui/docking/commands/Actions.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <QVBoxLayout>

LocalsVariableView::LocalsVariableView(QWidget *parent) : VariableView(parent, std::make_unique<LocalsTree>()) {}

GlobalsVariableView::GlobalsVariableView(QWidget *parent) : VariableView(parent, std::make_unique<GlobalsTree>()) {}

WatchVariableView::WatchVariableView(QWidget *parent) : VariableView(parent, std::make_unique<WatchTree>())
{
    // A watch list is the user's: its rows stay in the order they were added (and saved in).
    setKeepsOrder(true);
}

WatchTree &WatchVariableView::watches() const
{
    // The constructor gives the base a WatchTree, so the cast needs no check.
    return static_cast<WatchTree &>(tree());
}

void WatchVariableView::del()
{
    VariableNode *selected = selectedNode();
    if (!selected)
        return;
    // The tree names the row to select after the removal; on null the selection is left alone.
    VariableNode *next = watches().del(selected);
    if (next)
        selectNode(next);
}

void WatchVariableView::nameEdited(VariableNode *node, const QString &text, const QString &before)
{
    watches().renamed(node, 0, text, before);
}

namespace {

// The system command of the command table, when the IDE's table is there.
void addCommand(WidgetStrip *strip, const char *name)
{
    // Without a command table, or without this name in it, the strip simply gets no button.
    if (actions)
        if (OmbrelAction *a = actions->command(QLatin1String(name)))
            a->addTo(strip);
}

} // namespace

VariableWindow::VariableWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                               const QString &objectName, Qt::WindowFlags flags, VariableView *view,
                               const QString &emptyText, bool sortActions)
    : DisplayWindow(title, icon, name, parent, objectName, flags, true), m_view(view)
{
    // The derived constructors make the view with a null parent, because the window is not yet a
    // widget while its base arguments are evaluated. From here on the window owns the view.
    view->setParent(this);
    setControlledListView(view, emptyText);
    WidgetStrip *strip = toolbar();
    for (int a : {VariableView::Binary, VariableView::Octal, VariableView::Unsigned, VariableView::Hexadecimal})
        view->action(a)->addTo(strip);
    strip->addSeparator();
    for (int a : {VariableView::Decimal, VariableView::Character})
        view->action(a)->addTo(strip);
    strip->addSeparator();
    addCommand(strip, "DebugLocateMemory");
    // The autos window passes false: its rows follow the order of the source line, which these two
    // actions would undo.
    if (sortActions) {
        strip->addSeparator();
        view->action(VariableView::SortByName)->addTo(strip);
        view->action(VariableView::SortByAddress)->addTo(strip);
    }
    frameLayout()->addWidget(view, 100);
    setFocusProxy(view);
}

LocalsWindow::LocalsWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                           const QString &objectName, Qt::WindowFlags flags)
    : VariableWindow(title, icon, name, parent, objectName, flags, new LocalsVariableView(nullptr),
                     QStringLiteral("No locals"), true)
{
    if (environment)
        connect(environment, &EnvironmentSettings::settingChanged, this, &LocalsWindow::settingChanged);
}

QString LocalsWindow::dockSite(const QString &perspective) const
{
    return perspective == QLatin1String("Debug") ? QStringLiteral("*DockBottomRight") : QStringLiteral("DockBottomRight");
}

void LocalsWindow::update()
{
    DisplayWindow::update();
    m_view->update(debugViewsHostInstance()->selectedFrame());
}

void LocalsWindow::reset()
{
    DisplayWindow::reset();
    m_view->tree().clear();
}

void LocalsWindow::settingChanged(const QString &key)
{
    // Only this key leads to a new evaluation; other settings leave the rows as they are.
    if (key == QLatin1String("Environment/Debugger/Locals Display Registers"))
        update();
}

GlobalsWindow::GlobalsWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                             const QString &objectName, Qt::WindowFlags flags)
    : VariableWindow(title, icon, name, parent, objectName, flags, new GlobalsVariableView(nullptr),
                     QStringLiteral("No globals"), true)
{
}

QString GlobalsWindow::dockSite(const QString &perspective) const
{
    return perspective == QLatin1String("Debug") ? QStringLiteral("*DockRightMiddle") : QStringLiteral("DockRightMiddle");
}

void GlobalsWindow::update()
{
    DisplayWindow::update();
    m_view->update(debugViewsHostInstance()->selectedFrame());
}

void GlobalsWindow::reset()
{
    DisplayWindow::reset();
    m_view->tree().clear();
}

AutosWindow::AutosWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                         const QString &objectName, Qt::WindowFlags flags)
    : VariableWindow(title, icon, name, parent, objectName, flags, new WatchVariableView(nullptr),
                     QStringLiteral("No autos"), false)
{
    // Autos keep the order in which the line names them.
    m_view->setSorting(-1);
}

WatchTree &AutosWindow::watches() const
{
    return static_cast<WatchTree &>(m_view->tree());
}

QString AutosWindow::dockSite(const QString &perspective) const
{
    return perspective == QLatin1String("Debug") ? QStringLiteral("*DockRightMiddle") : QStringLiteral("DockRightMiddle");
}

void AutosWindow::update()
{
    DisplayWindow::update();
    // Without a preceding sameAutos() the old rows are dropped first, so the update below does not
    // evaluate them in the new frame.
    if (!m_keepRows)
        watches().trimGeneration(0);
    m_view->update(debugViewsHostInstance()->selectedFrame());
    // The request holds for one update only; the next one drops the rows again unless sameAutos()
    // is called anew.
    m_keepRows = false;
    addAutos();
    m_view->setSorting(-1);
}

void AutosWindow::reset()
{
    DisplayWindow::reset();
    watches().trimGeneration(0);
    watches().cleanup();
}

void AutosWindow::addAutos()
{
    DebugViewsHost *host = debugViewsHostInstance();
    const QString line = host->currentEditorLine();
    const QStringList keywords = host->currentEditorKeywords();
    // Must come before the loop: watch() sets the generation of a row it finds again back to 0,
    // and the trim after the loop then tells named rows from stale ones by that number.
    watches().newGeneration();
    for (const QString &expression : AutosScanner(line).expressions())
        watch(expression, keywords);
    watches().trimGeneration(2);
}

void AutosWindow::watch(const QString &expression, const QStringList &keywords)
{
    if (keywords.contains(expression))
        return;
    WatchTree &tree = watches();
    // Only a top-level row counts as already present. If "p->x" is displayed merely as a child of
    // an expanded "p", it still gets a row of its own.
    if (VariableNode *row = tree.findDisplayed(expression); row && !row->parentItem) {
        row->generation = 0;
        return;
    }
    // The tree keeps the parent for new rows between calls, so it is cleared here to make this row
    // a top-level one.
    tree.currentParent = nullptr;
    ExpressionContext ctx;
    ctx.frame = debugViewsHostInstance()->selectedFrame();
    try {
        // The exception is caught for each expression separately, so one that cannot be evaluated
        // does not keep the rest of the line from getting rows.
        tree.evaluateExpression(ctx, expression, expression);
    } catch (const ParserException &) {
        // Not an expression the debugger knows here: no row.
    }
}
