/*
 * Shows the breakpoint store as a list of groups with their rows, and turns commands, clicks and
 * dialog results into store calls. The store owns the items; each view row carries a pointer to
 * its item, and a map leads back from item to row. Any reported store change rebuilds the whole
 * list, so view rows do not outlive it. The selection lives in the store and is mirrored in the
 * view, with m_rebuilding keeping the mirror from writing back. Most commands act on the store's
 * selection, so it is set before they run.
 */
#include "ide/debugviews/gui/BreakpointWindow.h"

#include "debugger/symdbgif.h"
#include "foundation/Release.h"
#include "foundation/images/ImageGetters.h"
#include "ide/debugviews/BreakpointProperties.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "ide/debugviews/gui/BreakpointDialogs.h"
#include "ui/docking/commands/Actions.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/listview/OmbrelListViewItem.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <QComboBox>
#include <QCheckBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The data role under which each view row keeps the pointer to its store item; rebuild writes it
// and storeItem reads it.
constexpr int StoreItemRole = Qt::UserRole + 40;

// The image getters give pointers; a null one becomes an empty pixmap, so callers need no test of
// their own.
QPixmap pixmapOf(QPixmap *p)
{
    return p ? *p : QPixmap();
}

// Only the disabled and invalid states have icons of their own; any other state shows the active
// one.
QPixmap stateIcon(int state)
{
    if (state == BreakpointDisabled)
        return pixmapOf(getBreakpointInactivePixmap());
    if (state == BreakpointInvalid)
        return pixmapOf(getBreakpointInvalidPixmap());
    return pixmapOf(getBreakpointActivePixmap());
}

} // namespace

BreakpointWindow::BreakpointWindow(QWidget *parent, DebugViewsHost *host)
    : OmbrelDockWindow(tr("&Breakpoints"), pixmapOf(getDebugBreakpointsPixmap()), QStringLiteral("BreakpointsWindow"),
                       parent, QStringLiteral("$ide_breakpoint_window")),
      m_store(host)
{
    // The three questions to the user are kept in replaceable function members. Their callers test
    // that one is set before calling it, and take an unset one as a refusal.
    askGroupName = [this](QString &name) {
        bool ok = false;
        name = QInputDialog::getText(this, tr("New Breakpoint Group"), tr("Group name:"), QLineEdit::Normal, QString(),
                                     &ok);
        return ok;
    };
    // No is both the default and the Escape answer, so a group goes only on a deliberate Yes.
    confirmGroupDelete = [this](const QString &group) {
        return OmbrelMessageBox::popup(OmbrelMessageBox::Critical, this, QString::fromUtf8(Get_OMBREL_BRANDING()),
                                       tr("Confirm delete"), tr("Delete breakpoint group '%1'?").arg(group),
                                       OmbrelDialog::Yes, OmbrelDialog::No | OmbrelDialog::Default | OmbrelDialog::Escape)
               == OmbrelDialog::Yes;
    };
    askIgnoreCount = [this](int &count) {
        bool ok = false;
        // The present count is the starting value, and the range runs from 0 to the largest int.
        // The result is used only when ok is true.
        count = QInputDialog::getInt(this, tr("Breakpoint"), tr("Ignore Count:"), count, 0, 2147483647, 1, &ok);
        return ok;
    };

    // The registry's commands when the IDE made them, else the window's own of the same names.
    makeAction(QStringLiteral("BreakpointNewSourceCodeBreakpoint"), tr("New Source Code Breakpoint..."), QPixmap(),
               &BreakpointWindow::newSourceCodeBreakpoint);
    makeAction(QStringLiteral("BreakpointNewFunctionBreakpoint"), tr("New Function Breakpoint..."), QPixmap(),
               &BreakpointWindow::newFunctionBreakpoint);
    makeAction(QStringLiteral("BreakpointNewDataBreakpoint"), tr("New Data Breakpoint..."), QPixmap(),
               &BreakpointWindow::newDataBreakpoint);
    makeAction(QStringLiteral("BreakpointToggleEnable"), tr("Enable/Disable Breakpoint"),
               pixmapOf(getDebugBreakpointToggleEnablePixmap()), &BreakpointWindow::toggleBreakpointEnable);
    makeAction(QStringLiteral("BreakpointDelete"), tr("Delete Breakpoint"), pixmapOf(getDebugBreakpointDeletePixmap()),
               &BreakpointWindow::deleteBreakpoint);
    makeAction(QStringLiteral("EditDelete"), tr("Delete"), pixmapOf(getDebugBreakpointDeletePixmap()), &BreakpointWindow::del);
    // A null slot means makeAction connects nothing, even for the window's own action; the store
    // command table further down connects it.
    makeAction(QStringLiteral("BreakpointDeleteAll"), tr("Delete All Breakpoints"),
               pixmapOf(getDebugBreakpointDeleteAllPixmap()), nullptr);
    makeAction(QStringLiteral("BreakpointDisableAll"), tr("Disable All Breakpoints"),
               pixmapOf(getDebugBreakpointDisableAllPixmap()), nullptr);
    makeAction(QStringLiteral("BreakpointEnableAll"), tr("Enable All Breakpoints"),
               pixmapOf(getDebugBreakpointEnableAllPixmap()), nullptr);
    makeAction(QStringLiteral("BreakpointNewGroup"), tr("New Breakpoint Group..."),
               pixmapOf(getDebugBreakpointNewGroupPixmap()), &BreakpointWindow::newBreakpointGroup);
    makeAction(QStringLiteral("BreakpointDeleteGroup"), tr("Delete Breakpoint Group"), pixmapOf(getActionDeletePixmap()),
               &BreakpointWindow::deleteBreakpointGroup);
    makeAction(QStringLiteral("BreakpointEnableGroup"), tr("Enable Breakpoint Group"),
               pixmapOf(getDebugBreakpointEnableAllPixmap()), nullptr);
    makeAction(QStringLiteral("BreakpointDisableGroup"), tr("Disable Breakpoint Group"),
               pixmapOf(getDebugBreakpointDisableAllPixmap()), nullptr);
    makeAction(QStringLiteral("breakpoint-go-to-source"), tr("Go To Source Code"), pixmapOf(getActionGoToSourcePixmap()),
               &BreakpointWindow::goToSource);
    makeAction(QStringLiteral("breakpoint-set-active-group"), tr("Set as &Active Group"), QPixmap(),
               &BreakpointWindow::setActiveGroup);
    makeAction(QStringLiteral("breakpoint-edit"), tr("Edit Breakpoint"), QPixmap(), &BreakpointWindow::editBreakpoint);
    makeAction(QStringLiteral("breakpoint-set-ignore-count"), tr("Set Ignore Count"), QPixmap(),
               &BreakpointWindow::setIgnoreCount);
    makeAction(QStringLiteral("breakpoint-reset-ignore-count"), tr("Reset Ignore Count"), QPixmap(),
               &BreakpointWindow::resetIgnoreCount);
    makeAction(QStringLiteral("breakpoint-properties"), tr("Pr&operties"), pixmapOf(getViewPropertiesPixmap()),
               &BreakpointWindow::properties);
    // The all and group commands act on the store wherever the focus is, so the window connects
    // them itself: the registry's when the IDE made them, else its own copies (tests, no IDE).
    // The step and group-editing commands of the registry are the window's too.
    const struct
    {
        const char *name;
        void (BreakpointStore::*operation)();
    } storeCommands[] = {
        {"BreakpointDeleteAll", &BreakpointStore::deleteAllBreakpoints},
        {"BreakpointDisableAll", &BreakpointStore::disableAllBreakpoints},
        {"BreakpointEnableAll", &BreakpointStore::enableAllBreakpoints},
        {"BreakpointEnableGroup", &BreakpointStore::enableBreakpointGroup},
        {"BreakpointDisableGroup", &BreakpointStore::disableBreakpointGroup},
        {"BreakpointGoToNext", &BreakpointStore::nextBreakpoint},
        {"BreakpointGoToPrev", &BreakpointStore::previousBreakpoint},
    };
    for (const auto &c : storeCommands) {
        const QString name = QString::fromLatin1(c.name);
        // The member pointer is copied into the lambda, because the table and the loop variable
        // are gone by the time the action fires.
        auto run = [this, operation = c.operation] { (m_store.*operation)(); };
        // An action whose parent is this window was made here and is connected directly; otherwise
        // the registry is asked by name. The next and previous commands have no action made here,
        // so without a registry they stay unconnected.
        QAction *a = m_commands.value(name);
        if (a && a->parent() == this)
            connect(a, &QAction::triggered, this, run);
        else if (::actions)
            ::actions->connectCommand(name, this, run);
    }
    const struct
    {
        const char *name;
        void (BreakpointWindow::*slot)();
    } windowCommands[] = {
        {"BreakpointNewGroup", &BreakpointWindow::newBreakpointGroup},
        {"BreakpointDeleteGroup", &BreakpointWindow::deleteBreakpointGroup},
    };
    // The window's own copies already got their slot in makeAction. Only registry actions are
    // connected here, otherwise one click would run the slot twice.
    for (const auto &c : windowCommands)
        if (::actions && m_commands.value(QString::fromLatin1(c.name)) &&
            m_commands.value(QString::fromLatin1(c.name))->parent() != this)
            ::actions->connectCommand(QString::fromLatin1(c.name), this, [this, slot = c.slot] { (this->*slot)(); });

    WidgetStrip *strip = toolbar();
    m_newButton = new QToolButton(strip);
    m_newButton->setObjectName(QStringLiteral("newbreakpoint"));
    m_newButton->setAutoRaise(true);
    m_newButton->setIcon(QIcon(pixmapOf(getDebugBreakpointNewPixmap())));
    m_newButton->setToolTip(tr("New Breakpoint"));
    auto *newMenu = new OmbrelPopupMenu(m_newButton);
    newMenu->addAction(command(QStringLiteral("BreakpointNewSourceCodeBreakpoint")));
    newMenu->addAction(command(QStringLiteral("BreakpointNewFunctionBreakpoint")));
    newMenu->addAction(command(QStringLiteral("BreakpointNewDataBreakpoint")));
    m_newButton->setMenu(newMenu);
    // The button has no action of its own: a press opens the menu of the three new-breakpoint
    // commands.
    m_newButton->setPopupMode(QToolButton::InstantPopup);
    strip->addWidget(m_newButton);
    auto addButton = [&](const QString &name) {
        auto *b = new QToolButton(strip);
        b->setAutoRaise(true);
        // With a default action the button takes its icon, tooltip and enabled state from the
        // command and follows later changes to it.
        b->setDefaultAction(command(name));
        b->setObjectName(name + QStringLiteral("-button"));
        strip->addWidget(b);
    };
    strip->addSeparator();
    addButton(QStringLiteral("BreakpointToggleEnable"));
    addButton(QStringLiteral("BreakpointDelete"));
    strip->addSeparator();
    addButton(QStringLiteral("breakpoint-go-to-source"));
    strip->addSeparator();
    addButton(QStringLiteral("BreakpointDeleteAll"));
    addButton(QStringLiteral("BreakpointDisableAll"));
    addButton(QStringLiteral("BreakpointEnableAll"));
    strip->addSeparator();
    addButton(QStringLiteral("BreakpointNewGroup"));
    strip->addStretch(1);

    m_list = new OmbrelListView(this);
    m_list->setColumnCount(1);
    m_list->setHeaderLabels({QString()});
    m_list->setHeaderHidden(true);
    m_list->header()->setSectionsClickable(false);
    m_list->header()->setStretchLastSection(true);
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSorting(-1);
    // Rows are not edited in place: a double click toggles or opens the source.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frameLayout()->addWidget(m_list, 100);
    setFocusProxy(m_list);
    strip->setFocusProxy(m_list);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // buildMenu hands over ownership, so the menu is deleted once exec() returns. Null means there
    // is nothing to show.
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (OmbrelPopupMenu *menu = buildMenu(m_list->itemAt(pos))) {
            menu->exec(m_list->viewport()->mapToGlobal(pos));
            delete menu;
        }
    });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        // The selection is set first because doubleClicked() takes no argument and has to find its
        // row in the store; activation below works the same way.
        m_store.select(storeItem(item));
        doubleClicked();
    });
    connect(m_list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        m_store.select(storeItem(item));
        goToSource();
    });
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        // While the list is being rebuilt or following the store, the current item changes without
        // the user's doing, and that must not alter the store's selection. Comparing first avoids
        // selecting the same item again.
        if (!m_rebuilding && storeItem(item) != m_store.selected())
            m_store.select(storeItem(item));
        // Only a selection the user makes here shows properties: a row selected by another
        // window (the editor's margin) leaves the properties window as it is.
        BreakpointItem *b = storeItem(item);
        // rtti() is checked before the cast, since groups and breakpoint rows share the same view
        // and the same pointer type.
        if (!m_rebuilding && b && b->rtti() == BreakpointListItem::RTTI && m_list->hasFocus())
            showProperties(static_cast<BreakpointListItem *>(b));
    });
    // The editors' margins reach the store, and their edited lines move its rows (each editor
    // reports its own, so the host's fileLinesChanged is not heard here).
    setBreakpointMarks(&m_store);
    // The row is looked up again before use, so a request for one already deleted is dropped.
    connect(&m_store, &BreakpointStore::editRequested, this, [this](BreakpointListItem *row) {
        if (m_store.contains(row))
            editRow(row);
    });
    connect(&m_store, &BreakpointStore::expressionRequested, this,
            [this](const Path &file, int line, const QString &expression) {
                // A request from an editor always opens the data breakpoint form, carrying the
                // file and line it came from as the expression's place.
                newExpressionBreakpoint(false, file, line, expression);
            });
    // Structural changes rebuild the list, while a mere selection change only moves the current
    // row. The direct call at the end shows what the store already holds.
    connect(&m_store, &BreakpointStore::changed, this, &BreakpointWindow::rebuild);
    connect(&m_store, &BreakpointStore::selectionChanged, this, &BreakpointWindow::showSelection);
    rebuild();
}

BreakpointWindow::~BreakpointWindow() = default;

// Prefers the registry's action and otherwise makes one with this window as parent; the
// constructor later tells the two apart by that parent. The slot is connected only to an action
// made here. Either way the action is kept under its name for command().
OmbrelAction *BreakpointWindow::makeAction(const QString &name, const QString &text, const QPixmap &icon,
                                           void (BreakpointWindow::*slot)())
{
    if (::actions)
        if (OmbrelAction *a = ::actions->command(name)) {
            m_commands.insert(name, a);
            return a;
        }
    auto *a = new OmbrelAction(text, QIcon(icon), text, QKeySequence(), this, name.toLatin1().constData());
    a->setObjectName(name);
    if (slot)
        connect(a, &QAction::triggered, this, slot);
    m_commands.insert(name, a);
    return a;
}

QAction *BreakpointWindow::command(const QString &name) const
{
    // An unknown name gives null, so names used for menus and buttons must match those passed to
    // makeAction.
    return m_commands.value(name);
}

// The window asks for the same place whatever argument it is given.
QString BreakpointWindow::dockSite(const QString &) const
{
    return QStringLiteral("DockRightMiddle");
}

void BreakpointWindow::rebuild()
{
    // Clearing the list and setting the current item both emit currentItemChanged. Without the
    // flag, the emptied list would reset the store's selection before it could be shown again.
    m_rebuilding = true;
    m_list->clear();
    // The map's values point to view rows that clear() has just deleted, so it is emptied along
    // with the list.
    m_items.clear();
    QTreeWidgetItem *current = nullptr;
    for (const auto &g : m_store.groups()) {
        auto *gi = new OmbrelListViewItem(m_list, {g->text});
        gi->setRendition(OmbrelListViewItem::RenderStyle(1));
        gi->setBold(g->bold);
        gi->setPixmap(0, pixmapOf(g->exceptionGroup ? getDebugExceptionsPixmap() : getDebugToggleBreakpointPixmap()));
        // The pointer is stored as void*, the same type storeItem asks for; a QVariant read back
        // as another type would give null.
        gi->setData(0, StoreItemRole, QVariant::fromValue<void *>(g.get()));
        m_items.insert(g.get(), gi);
        // The old view rows are gone, so the row to make current is found by comparing the store's
        // items with its selection.
        if (g.get() == m_store.selected())
            current = gi;
        for (const auto &r : g->rows) {
            auto *ri = new OmbrelListViewItem(gi, {r->text});
            // Bold marks a matched row here, while for groups it follows the group's own flag.
            ri->setBold(r->matched);
            ri->setPixmap(0, stateIcon(r->state));
            ri->setData(0, StoreItemRole, QVariant::fromValue<void *>(r.get()));
            ri->setToolTip(0, r->getInfo());
            m_items.insert(r.get(), ri);
            if (r.get() == m_store.selected())
                current = ri;
        }
        gi->setExpanded(true);
    }
    // With nothing selected in the store this passes null, which leaves the list without a current
    // row.
    m_list->setCurrentItem(current);
    if (current)
        m_list->scrollToItem(current);
    m_rebuilding = false;
}

QTreeWidgetItem *BreakpointWindow::itemOf(const BreakpointItem *item) const
{
    return m_items.value(item);
}

// Maps a view row to its store item, or to null. The pointer may belong to an item the store has
// since deleted, so contains() is asked before it is handed on.
BreakpointItem *BreakpointWindow::storeItem(QTreeWidgetItem *item) const
{
    if (!item)
        return nullptr;
    auto *p = static_cast<BreakpointItem *>(item->data(0, StoreItemRole).value<void *>());
    return m_store.contains(p) ? p : nullptr;
}

// The reverse of the click handler: makes the view follow the store. An item with no view row
// gives null and leaves nothing selected.
void BreakpointWindow::showSelection(BreakpointItem *item)
{
    QTreeWidgetItem *i = itemOf(item);
    // The echo of a click: touching the current item again would end the view's press (and
    // lose a double click).
    if (i && i == m_list->currentItem())
        return;
    // Setting the current item emits the same signal as a click; the flag keeps it from selecting
    // in the store or showing properties.
    m_rebuilding = true;
    m_list->setCurrentItem(i);
    if (!i)
        m_list->clearSelection();
    else
        m_list->scrollToItem(i);
    m_rebuilding = false;
}

// Gives null for a selected group as well as for no selection, so commands meant for one
// breakpoint do nothing in both cases.
BreakpointListItem *BreakpointWindow::selectedRow() const
{
    BreakpointItem *s = m_store.selected();
    return s && s->rtti() == BreakpointListItem::RTTI ? static_cast<BreakpointListItem *>(s) : nullptr;
}

// Selects what was clicked before filling the menu, because the commands in it act on the store's
// selection. A click on empty space therefore clears the selection. The caller deletes the menu.
OmbrelPopupMenu *BreakpointWindow::buildMenu(QTreeWidgetItem *item)
{
    BreakpointItem *s = storeItem(item);
    m_store.select(s);
    auto *menu = new OmbrelPopupMenu(this);
    auto add = [&](const char *name) { menu->addAction(command(QString::fromLatin1(name))); };
    auto newOnes = [&] {
        add("BreakpointNewSourceCodeBreakpoint");
        add("BreakpointNewFunctionBreakpoint");
        add("BreakpointNewDataBreakpoint");
    };
    if (!s) {
        add("BreakpointNewGroup");
        menu->addSeparator();
        newOnes();
    } else if (s->rtti() == BreakpointGroupItem::RTTI) {
        add("BreakpointEnableGroup");
        add("BreakpointDisableGroup");
        // An exception group can only be enabled or disabled as a whole; it is not offered for
        // deletion or as the active group.
        if (!static_cast<BreakpointGroupItem *>(s)->exceptionGroup) {
            menu->addSeparator();
            add("breakpoint-set-active-group");
            menu->addSeparator();
            add("BreakpointNewGroup");
            add("BreakpointDeleteGroup");
            menu->addSeparator();
            newOnes();
        }
    } else {
        auto *r = static_cast<BreakpointListItem *>(s);
        add("BreakpointToggleEnable");
        // An exception row offers nothing but the toggle.
        if (!r->isException()) {
            menu->addSeparator();
            add("EditDelete");
            menu->addSeparator();
            // A row with an expression is a function or data breakpoint and gets no source entry.
            if (r->expression.isEmpty()) {
                add("breakpoint-go-to-source");
                menu->addSeparator();
            }
            add("BreakpointNewGroup");
            menu->addSeparator();
            add("BreakpointDeleteAll");
            add("BreakpointEnableAll");
            add("BreakpointDisableAll");
            menu->addSeparator();
            add("breakpoint-edit");
            add("breakpoint-set-ignore-count");
            // Resetting is offered only while there is a count to reset.
            if (r->counter != 0)
                add("breakpoint-reset-ignore-count");
            menu->addSeparator();
            add("breakpoint-properties");
        }
    }
    if (menu->actions().isEmpty()) {
        delete menu;
        return nullptr;
    }
    menu->removeAccelerators();
    return menu;
}

void BreakpointWindow::loadSession(QDomDocument &document, QDomElement &element)
{
    // A session without this element leaves the store as it is.
    if (!element.isNull())
        m_store.loadSession(document, element);
}

void BreakpointWindow::newBreakpointGroup()
{
    QString name;
    if (!askGroupName || !askGroupName(name))
        return;
    // The new group becomes the active one, so breakpoints made in the dialogs from now on go into
    // it.
    BreakpointGroupItem *g = m_store.createGroup(name);
    m_store.setActiveGroup(g);
    m_store.select(g);
}

void BreakpointWindow::deleteBreakpointGroup()
{
    BreakpointItem *s = m_store.selected();
    if (!s || s->rtti() != BreakpointGroupItem::RTTI)
        return;
    auto *g = static_cast<BreakpointGroupItem *>(s);
    // A missing question counts as No: nothing is deleted without an explicit Yes.
    if (!confirmGroupDelete || !confirmGroupDelete(g->name()))
        return;
    // The rows' state is changed while the group still exists; deleteGroup comes last because both
    // calls need g.
    m_store.setBreakpointGroupState(g, BreakpointNone);
    // Exception rows survive state 1 while debugging; the group goes with them.
    m_store.deleteGroup(g);
}

void BreakpointWindow::setActiveGroup()
{
    BreakpointItem *s = m_store.selected();
    if (s && s->rtti() == BreakpointGroupItem::RTTI)
        m_store.setActiveGroup(static_cast<BreakpointGroupItem *>(s));
}

void BreakpointWindow::newSourceCodeBreakpoint()
{
    // The debugger may be null here; the dialog then shows empty lists but can still make a
    // breakpoint.
    SymbolicDebuggerInterface *d = debugViewsHostInstance()->debugger();
    SourceCodeBreakpointDialog dialog(this, d);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The row goes into the active group while still blank. It is enabled only after all its
    // fields are set, so the store acts on the complete breakpoint.
    BreakpointListItem *r = m_store.appendRow(m_store.activeGroup());
    r->filename = Path(dialog.lineEdit()->text());
    r->line = dialog.lineCombo()->currentText().toInt();
    r->condition = dialog.conditionEdit()->text().trimmed();
    r->useHW = dialog.hardwareCheck()->isChecked();
    r->hardwareBreakpoint = dialog.hardwareCombo()->currentText();
    r->action = dialog.actionCombo()->currentText();
    m_store.setState(r, BreakpointEnabled);
    // Enabling may leave the store without this row, so r is used again only if the store still
    // has it.
    if (m_store.contains(r))
        m_store.select(r);
}

void BreakpointWindow::newExpressionBreakpoint(bool isFunction, const Path &file, int line,
                                               const QString &expression)
{
    SymbolicDebuggerInterface *d = debugViewsHostInstance()->debugger();
    ExpressionBreakpointDialog dialog(this, d, isFunction);
    // A given expression is filled in and selected, so the user can accept it as it is or replace
    // it by typing.
    if (!expression.isEmpty()) {
        dialog.lineEdit()->setText(expression);
        dialog.lineEdit()->selectAll();
    }
    if (dialog.exec() != QDialog::Accepted)
        return;
    BreakpointListItem *r = m_store.appendRow(m_store.activeGroup());
    // File and line come from the caller, not from the dialog, which has no fields for them.
    r->filename = file;
    r->line = line;
    r->expression = dialog.lineEdit()->text().trimmed();
    r->trigger = dialog.triggerCombo()->currentText();
    // The combo's first entry stands for no trigger and is stored as empty text. Editing works the
    // other way round: an empty trigger leaves the combo on that entry.
    if (r->trigger == QLatin1String("Default"))
        r->trigger.clear();
    r->useHW = dialog.hardwareCheck()->isChecked();
    r->hardwareBreakpoint = dialog.hardwareCombo()->currentText();
    r->action = dialog.actionCombo()->currentText();
    r->isFunctionBreakpoint = isFunction;
    m_store.setState(r, BreakpointEnabled);
    if (m_store.contains(r))
        m_store.select(r);
}

void BreakpointWindow::editBreakpoint()
{
    if (BreakpointListItem *r = selectedRow())
        editRow(r);
}

// An empty expression marks a source line breakpoint, and this decides which dialog opens. The row
// is written only after OK, so cancelling leaves it untouched.
void BreakpointWindow::editRow(BreakpointListItem *row)
{
    SymbolicDebuggerInterface *d = debugViewsHostInstance()->debugger();
    bool accepted = false;
    if (row->expression.isEmpty()) {
        SourceCodeBreakpointDialog dialog(this, d);
        dialog.lineEdit()->setText(row->filename.osPathQString());
        dialog.lineCombo()->setCurrentText(QString::number(row->line));
        dialog.conditionEdit()->setText(row->condition);
        if (!row->action.isEmpty())
            dialog.actionCombo()->setCurrentText(row->action);
        // Ticking the box emits toggled, which enables the action and hardware combos. An unticked
        // box emits nothing, and they stay disabled as built.
        dialog.hardwareCheck()->setChecked(row->useHW);
        if (row->useHW && !row->hardwareBreakpoint.isEmpty()) {
            // The list was filled for the dialog's initial action and may lack this row's unit.
            // The combo is not editable, so setCurrentText can choose only an entry that exists;
            // the unit is therefore added first.
            dialog.hardwareCombo()->addItem(row->hardwareBreakpoint);
            dialog.hardwareCombo()->setCurrentText(row->hardwareBreakpoint);
        }
        if (dialog.exec() == QDialog::Accepted) {
            accepted = true;
            row->filename = Path(dialog.lineEdit()->text());
            row->line = dialog.lineCombo()->currentText().toInt();
            row->condition = dialog.conditionEdit()->text().trimmed();
            row->useHW = dialog.hardwareCheck()->isChecked();
            row->hardwareBreakpoint = dialog.hardwareCombo()->currentText();
            row->action = dialog.actionCombo()->currentText();
        }
    } else {
        ExpressionBreakpointDialog dialog(this, d, row->isFunctionBreakpoint);
        dialog.lineEdit()->setText(row->expression);
        if (!row->trigger.isEmpty())
            dialog.triggerCombo()->setCurrentText(row->trigger);
        if (!row->action.isEmpty())
            dialog.actionCombo()->setCurrentText(row->action);
        dialog.hardwareCheck()->setChecked(row->useHW);
        if (row->useHW) {
            // Setting the action from code does not refill the units, so that is done here before
            // the row's unit is chosen. The reverse order would lose the choice when the list is
            // cleared.
            dialog.actionChanged(row->action);
            dialog.hardwareCombo()->setCurrentText(row->hardwareBreakpoint);
        }
        if (dialog.exec() == QDialog::Accepted) {
            accepted = true;
            row->useHW = dialog.hardwareCheck()->isChecked();
            row->hardwareBreakpoint = dialog.hardwareCombo()->currentText();
            row->action = dialog.actionCombo()->currentText();
            row->trigger = dialog.triggerCombo()->currentText();
            if (row->trigger == QLatin1String("Default"))
                row->trigger.clear();
            // The dialog refuses an empty expression, so the row stays an expression breakpoint
            // and opens the same dialog next time.
            row->expression = dialog.lineEdit()->text().trimmed();
        }
    }
    // All new values are in place before the store is told, so it handles the edit as one change.
    // A cancelled edit does not reach it.
    if (accepted)
        m_store.updateBreakpoint(row);
    showProperties(row);
}

// Puts the row's values in the properties window. Exception rows are left out, so the window keeps
// what it showed before.
void BreakpointWindow::showProperties(BreakpointListItem *row)
{
    if (!row || row->isException() || !m_store.contains(row))
        return;
    // The key names this set of values; properties() uses the same key to bring it to the front.
    m_store.host()->setProperties(breakpointPropertiesKey(), tr("Breakpoint Properties"),
                                  breakpointProperties(row, &m_store));
}

void BreakpointWindow::properties()
{
    // The row the command was given for, whatever the properties window showed last (a click
    // that selected the row while another window had the keyboard showed nothing of it).
    if (BreakpointListItem *r = selectedRow())
        showProperties(r);
    // The host brings the properties window to the front with the key's values.
    m_store.host()->focusProperties(breakpointPropertiesKey());
}

// Asks for the number, stores it in the row and tells the store, then refreshes the properties so
// they show the new count.
void BreakpointWindow::setIgnoreCount()
{
    BreakpointListItem *r = selectedRow();
    if (!r)
        return;
    // The counter is unsigned but the input field takes an int: a count of 3000000000 is offered
    // as 2147483647 instead of turning negative.
    int count = int(std::min(r->counter, 2147483647u));
    if (!askIgnoreCount || !askIgnoreCount(count))
        return;
    // The question can be replaced by another function, so a negative answer is brought to 0
    // before the conversion, where -1 would become 4294967295.
    r->counter = unsigned(std::max(count, 0));
    m_store.updateBreakpoint(r);
    showProperties(r);
}

void BreakpointWindow::resetIgnoreCount()
{
    if (BreakpointListItem *r = selectedRow()) {
        m_store.updateBreakpoint(r);
        showProperties(r);
    }
}
