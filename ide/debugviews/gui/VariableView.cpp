/*
 * Mirrors a VariableTree as rows of name and value and turns clicks, edits and menu commands into
 * calls on that tree. The view is the tree's observer: nodes added, changed or removed there
 * create, refill or delete rows here, and node and row point at each other. m_applying marks
 * changes made by the view itself, so that the handlers for edits and expansion do not take them
 * for the user's. Tree calls that change how a row is shown may replace nodes, so the code keeps
 * the row's expression and looks the node up again afterwards.
 */
#include "ide/debugviews/gui/VariableView.h"

#include "ide/debugviews/DebugDisplaySettings.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "ide/debugviews/gui/DebugViewIcons.h"
#include "properties/EnvironmentSettings.h"
#include "ui/docking/commands/Actions.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QInputDialog>
#include <QToolTip>

// The row starts outside any list; nodeAdded() fills it and then inserts it.
VariableViewItem::VariableViewItem(VariableNode *node)
    : OmbrelListViewItem(static_cast<QTreeWidgetItem *>(nullptr), QStringList(), Type), m_node(node)
{
    setMonospace(true);
}

// Copies the node's state into the row. Changing a row that is in the list emits change and
// expansion signals, so the callers set m_applying around this call.
void VariableViewItem::apply()
{
    if (text(0) != m_node->name)
        setText(0, m_node->name);
    if (text(1) != m_node->valueText)
        setText(1, m_node->valueText);
    // Every row carries the editable flag because editItem() needs it; which cells really open an
    // editor is decided in clickedItem().
    setFlags(flags() | Qt::ItemIsEditable);
    setExpandable(m_node->expandable);
    setTextBackgroundStyle(1, m_node->state == VariableNode::Changed ? VariableView::changedBackgroundStyle : 0);
    // A row outside a list cannot be expanded, so for a new row this has no lasting effect and
    // nodeAdded() repeats it after the insertion.
    if (m_node->open != isExpanded())
        setExpanded(m_node->open);
}

// Picks one of three orders: the tree's own order while inOrder() holds, otherwise by name if that
// action is checked, otherwise by address. The column is used just for rows of other types.
int VariableViewItem::compare(const OmbrelListViewItem *other, int column, bool ascending) const
{
    if (other->type() != Type)
        return OmbrelListViewItem::compare(other, column, ascending);
    auto *view = dynamic_cast<VariableView *>(treeWidget());
    const VariableNode *theirs = static_cast<const VariableViewItem *>(other)->m_node;
    if (view && view->inOrder())
        return view->tree().compareInOrder(m_node, theirs);
    return VariableTree::compare(m_node, theirs, view && view->sortByName());
}

namespace {

struct ActionRow {
    const char *text, *menuText, *status, *name;
    QPixmap (*image)();
};
// The constructor makes m_actions[i] from row i, so the rows must stay in the order of the action
// index constants. The position also chooses the action group: up to Character the radix group, up
// to DereferenceAction the interpretation group, the rest sorting.
const ActionRow actionRows[] = {
    {"Binary", "&Binary", "Show the selected item as binary.", nullptr, debugicons::viewBase2},
    {"Octal", "&Octal", "Show the selected item as octal.", nullptr, debugicons::viewBase8},
    {"Decimal", "&Decimal", "Show the selected item as decimal.", nullptr, debugicons::viewSigned},
    {"Hexadecimal", "&Hexadecimal", "Show the selected item as hexadecimal.", nullptr, debugicons::viewBase16},
    {"Unsigned", "&Unsigned", "Show as the selected item as unsigned decimal.", nullptr, debugicons::viewBase10},
    {"Character", "&Character", "Show the selected item as a character.", nullptr, debugicons::viewAscii},
    {"String", "&String", "Show the selected pointer item as a null terminated string.", nullptr,
     debugicons::viewString},
    {"Array", "A&rray", "Show the selected pointer item as an array.", nullptr, debugicons::viewArray},
    {"Value", "Va&lue", "Show the value of the selected pointer item.", nullptr, debugicons::viewValue},
    {"Dereference", "De&reference", "Dereference the selected pointer item.", nullptr, debugicons::viewDereference},
    {"Sort By Name", "Sort By &Name", nullptr, "SortByName", debugicons::sortByName},
    {"Sort By Address", "Sort By &Address", nullptr, "SortByAddress", debugicons::sortByAddress},
};

// The system command of the command table, or a stand-in with its text when the IDE's table
// is not there (tests, tools).
QAction *systemCommand(QObject *owner, const char *name, const char *text)
{
    if (actions)
        if (OmbrelAction *a = actions->command(QLatin1String(name)))
            return a;
    auto *a = new OmbrelAction(QLatin1String(text), QLatin1String(text), QKeySequence(), owner, name);
    return a;
}

} // namespace

VariableView::VariableView(QWidget *parent, std::unique_ptr<VariableTree> tree)
    : OmbrelListView(parent), m_tree(std::move(tree))
{
    m_tree->setObserver(this);
    setColumnCount(2);
    setHeaderLabels({tr("Name"), tr("Value")});
    header()->setSectionResizeMode(0, QHeaderView::Interactive);
    header()->setStretchLastSection(true);
    header()->setSectionsClickable(false);
    setItemMargin(1);
    setRootIsDecorated(true);
    setBranchStyle(0xc00);
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSorting(0, true);

    m_radixGroup = new QActionGroup(this);
    m_radixGroup->setExclusive(true);
    auto *interpretationGroup = new QActionGroup(this);
    auto *sortGroup = m_sortGroup = new QActionGroup(this);
    for (int i = 0; i < ActionCount; ++i) {
        const ActionRow &row = actionRows[i];
        auto *a = new OmbrelAction(QLatin1String(row.text), QIcon(row.image()), QLatin1String(row.menuText),
                                   QKeySequence(), this, row.name, true);
        if (row.status)
            a->setStatusTip(QLatin1String(row.status));
        m_actions[size_t(i)] = a;
        (i <= Character ? m_radixGroup : i <= DereferenceAction ? interpretationGroup : sortGroup)->addAction(a);
    }
    // The radix actions act on toggled, so selectionChanged() applies a radix merely by checking
    // one. The interpretation actions act on triggered, so checking them there to show the present
    // mode changes nothing in the tree.
    connect(m_actions[Binary], &QAction::toggled, this, &VariableView::showAsBinary);
    connect(m_actions[Octal], &QAction::toggled, this, &VariableView::showAsOctal);
    connect(m_actions[Decimal], &QAction::toggled, this, &VariableView::showAsDecimal);
    connect(m_actions[Hexadecimal], &QAction::toggled, this, &VariableView::showAsHexadecimal);
    connect(m_actions[Unsigned], &QAction::toggled, this, &VariableView::showAsUnsigned);
    connect(m_actions[Character], &QAction::toggled, this, &VariableView::showAsAscii);
    connect(m_actions[String], &QAction::triggered, this, &VariableView::showAsString);
    connect(m_actions[ArrayAction], &QAction::triggered, this, &VariableView::showAsArray);
    connect(m_actions[Value], &QAction::triggered, this, &VariableView::showValue);
    connect(m_actions[DereferenceAction], &QAction::triggered, this, &VariableView::dereference);
    connect(m_actions[SortByName], &QAction::toggled, this, &VariableView::sortAlphabetic);
    connect(m_actions[SortByAddress], &QAction::toggled, this, &VariableView::sortNumeric);
    // Checked after the connections are made, so this already runs sortNumeric() on the still
    // empty list.
    m_actions[SortByAddress]->setChecked(true);

    m_rowMenu = new OmbrelPopupMenu(this);
    for (int i = Binary; i <= Character; ++i)
        m_rowMenu->addAction(m_actions[size_t(i)]);
    m_rowMenu->addSeparator();
    for (int i = String; i <= DereferenceAction; ++i)
        m_rowMenu->addAction(m_actions[size_t(i)]);
    m_rowMenu->addSeparator();
    const std::pair<const char *, const char *> data[] = {
        {"DebugSetToZero", "Set To Zero"}, {"DebugSetToOne", "Set To One"}, {"DebugIncrement", "Increment"},
        {"DebugDecrement", "Decrement"},   {"DebugInvert", "Invert"},       {"DebugNegate", "Negate"}};
    // Runs parallel to data: handler i belongs to command i, so both must be changed together.
    void (VariableView::*handlers[])() = {&VariableView::dataSetToZero, &VariableView::dataSetToOne,
                                       &VariableView::dataIncrement, &VariableView::dataDecrement,
                                       &VariableView::dataInvert,    &VariableView::dataNegate};
    for (int i = 0; i < 6; ++i) {
        QAction *a = systemCommand(this, data[i].first, data[i].second);
        m_rowMenu->addAction(a);
        // The IDE's own commands reach the focused view through the main window.
        if (a->parent() == this)
            connect(a, &QAction::triggered, this, handlers[i]);
    }
    m_rowMenu->addSeparator();
    QAction *locate = systemCommand(this, "DebugLocateMemory", "Locate Memory");
    if (locate->parent() == this) {
        locate->setIcon(QIcon(debugicons::locateMemory()));
        connect(locate, &QAction::triggered, this, &VariableView::locateMemory);
    }
    m_rowMenu->addAction(locate);
    m_rowMenu->addSeparator();
    QAction *props = m_rowMenu->addAction(QIcon(debugicons::viewProperties()), tr("Pr&operties"));
    connect(props, &QAction::triggered, this, &VariableView::properties);

    connect(this, &QTreeWidget::itemSelectionChanged, this, &VariableView::selectionChanged);
    connect(this, &QTreeWidget::itemExpanded, this, &VariableView::itemExpanded);
    connect(this, &QTreeWidget::itemCollapsed, this, &VariableView::itemCollapsed);
    connect(this, &QTreeWidget::itemClicked, this, &VariableView::clickedItem);
    connect(this, &QTreeWidget::itemChanged, this, &VariableView::renamedItem);
    if (environment && environment->debuggerDefaultVariableDisplayMode)
        connect(environment->debuggerDefaultVariableDisplayMode, &EnvironmentPropertyValue::changed, this,
                &VariableView::displayModeChanged);
    // The tree may hold nodes from before the view became its observer, and they get their rows
    // now.
    m_tree->forEach([this](VariableNode *n) { nodeAdded(n); });
}

VariableView::~VariableView()
{
    // The tree is a member and is destroyed after this body, when the view is already partly gone;
    // without an observer it cannot call back into it.
    m_tree->setObserver(nullptr);
}

void VariableView::update(Frame *frame)
{
    m_tree->update(frame);
    viewport()->update();
}

// Null for a null node and for a node without a row; callers rely on this instead of checking
// first.
VariableViewItem *VariableView::itemOf(const VariableNode *node) const
{
    return node ? static_cast<VariableViewItem *>(node->viewItem) : nullptr;
}

// Looks at the first selected row and returns null if nothing is selected or the row is of another
// type.
VariableNode *VariableView::selectedNode() const
{
    const QList<QTreeWidgetItem *> items = selectedItems();
    if (items.isEmpty() || items.first()->type() != VariableViewItem::Type)
        return nullptr;
    return static_cast<VariableViewItem *>(items.first())->node();
}

void VariableView::selectNode(VariableNode *node)
{
    if (VariableViewItem *item = itemOf(node)) {
        setCurrentItem(item);
        item->setSelected(true);
    }
}

bool VariableView::sortByName() const
{
    return m_actions[SortByName]->isChecked();
}

// With keep set, both sort actions may be off, which is the state inOrder() looks for, and both
// are switched off here. With keep cleared, one must be on again: by name stays if it was chosen,
// otherwise by address is checked.
void VariableView::setKeepsOrder(bool keep)
{
    m_keepsOrder = keep;
    m_sortGroup->setExclusionPolicy(keep ? QActionGroup::ExclusionPolicy::ExclusiveOptional
                                         : QActionGroup::ExclusionPolicy::Exclusive);
    if (keep) {
        m_actions[SortByName]->setChecked(false);
        m_actions[SortByAddress]->setChecked(false);
    } else if (!m_actions[SortByName]->isChecked()) {
        m_actions[SortByAddress]->setChecked(true);
    }
    sortRows();
}

bool VariableView::inOrder() const
{
    return m_keepsOrder && !m_actions[SortByName]->isChecked() && !m_actions[SortByAddress]->isChecked();
}

void VariableView::nodeAdded(VariableNode *node)
{
    // The row is filled before it joins the list: a row in a visible list repaints on every
    // change, and finding its place costs as much as the rows above it.
    m_applying = true;
    auto *item = new VariableViewItem(node);
    node->viewItem = item;
    item->apply();
    // The parent's row must exist by now; a node whose parent has no row yet would land at the top
    // level.
    if (VariableViewItem *parent = itemOf(node->parentItem))
        parent->addChild(item);
    else
        addTopLevelItem(item);
    // Now that the row is in the list its open state can take effect. m_applying is still set, so
    // itemExpanded() does not ask the tree to expand it again.
    if (node->open)
        item->setExpanded(true);
    m_applying = false;
}

void VariableView::nodeChanged(VariableNode *node)
{
    if (VariableViewItem *item = itemOf(node)) {
        m_applying = true;
        item->apply();
        m_applying = false;
    }
}

void VariableView::nodeRemoved(VariableNode *node)
{
    if (m_editing == node)
        m_editing = nullptr;
    // Deleting a row also deletes the rows below it. The nodes of those children must therefore
    // have been reported as removed before, or their viewItem would point at freed rows.
    delete itemOf(node);
    node->viewItem = nullptr;
}

void VariableView::cancelEdits(VariableNode *node)
{
    if (VariableViewItem *item = itemOf(node)) {
        for (int column : {0, 1})
            if (isPersistentEditorOpen(item, column))
                closePersistentEditor(item, column);
        if (state() == QAbstractItemView::EditingState && currentItem() == item)
            setCurrentItem(item); // ends the open editor without committing
    }
}

void VariableView::evaluating(bool begin)
{
    if (begin) {
        beginUpdate();
        return;
    }
    // Evaluations can nest. With begin, begin, end, end the column is fitted once, after the last
    // end, when the depth is back at 0.
    endUpdate();
    if (updateDepth() == 0)
        fitNameColumn();
}

void VariableView::fitNameColumn()
{
    // Names are shown whole: the column follows the widest one in the rows' monospace font,
    // indentation included.
    const QFontMetrics fm(itemFont(0, false, false, true));
    int widest = 100;
    m_tree->forEach([&](VariableNode *n) {
        // The indentation is counted once more than the depth, and 16 pixels are added. A name 90
        // pixels wide at depth 2 with an indentation of 20 needs 90 + 60 + 16 = 166. The result is
        // kept between 100 and 400, so one very long name cannot push the values out of view.
        widest = std::max(widest, fm.horizontalAdvance(n->name) + indentation() * (n->depth() + 1) + 16);
    });
    setColumnWidth(0, std::min(widest, 400));
}

void VariableView::showAs(bool on, int radix)
{
    // Choosing another radix toggles the old action off as well as the new one on; just the second
    // signal may change the row.
    if (!on)
        return;
    if (VariableNode *n = selectedNode())
        m_tree->showAs(n, radix);
}

void VariableView::displayModeChanged()
{
    m_tree->defaultModeChanged();
}

void VariableView::interpret(int mode)
{
    VariableNode *n = selectedNode();
    if (!n)
        return;
    // Taken before the call because n may no longer exist after it; the expression finds the row
    // that stands for the same variable.
    const QString expression = n->expression;
    m_tree->setInterpretation(n, mode, 0);
    if (VariableNode *again = m_tree->findDisplayed(expression))
        selectNode(again);
    // Called directly, since the selection signal need not come when the same row stays selected,
    // and the actions must show the new mode.
    selectionChanged();
}

void VariableView::showAsString()
{
    interpret(VariableListBuilder::ShowString);
}

void VariableView::showValue()
{
    interpret(VariableListBuilder::ShowValue);
}

void VariableView::dereference()
{
    interpret(VariableListBuilder::Dereference);
}

void VariableView::showAsArray()
{
    VariableNode *n = selectedNode();
    if (!n)
        return;
    // Offers the element count last used for this expression, or 10 if none is stored. A count of
    // 25 entered earlier is thus offered again.
    int count = m_tree->displayed.count(n->expression) ? m_tree->displayed.at(n->expression).numElements : 10;
    bool ok = false;
    // If askCount is set it takes the place of the dialog; it gets the proposed count by reference
    // and returns false to cancel.
    if (askCount) {
        ok = askCount(count);
    } else {
        count = QInputDialog::getInt(this, tr("Array display"), tr("Number of elements"), count, 1, 2147483647, 1,
                                     &ok);
    }
    if (!ok)
        return;
    const QString expression = n->expression;
    m_tree->setInterpretation(n, VariableListBuilder::ShowArray, count);
    if (VariableNode *again = m_tree->findDisplayed(expression))
        selectNode(again);
    selectionChanged();
}

void VariableView::itemExpanded(QTreeWidgetItem *item)
{
    // Skips expansions made by the view itself, and rows that have no node behind them.
    if (m_applying || item->type() != VariableViewItem::Type)
        return;
    VariableNode *n = static_cast<VariableViewItem *>(item)->node();
    // Set before the tree expands the node: apply() makes the row follow this flag and would close
    // the row again if it were still false.
    n->open = true;
    // Children that are already there just become visible; the tree is asked to expand a node that
    // has none.
    if (!n->children.empty())
        return;
    const auto ask = askCount ? askCount : [this](int &count) {
        bool ok = false;
        count = QInputDialog::getInt(this, tr("Array display"), tr("Number of elements"), count, 1, 2147483647, 1,
                                     &ok);
        return ok;
    };
    const QString expression = n->expression;
    m_tree->expand(n, ask);
    fitNameColumn();
    // The row is described again: it may be another row now, or gone.
    n = m_tree->findDisplayed(expression);
    // For example, the user opens a pointer row and cancels the question for the count: no
    // children were made, so both the flag and the row go back to closed. The next click on the
    // branch then asks again.
    if (n && n->children.empty()) {
        // Nothing was shown (cancelled): the row stays closed.
        n->open = false;
        if (VariableViewItem *shown = itemOf(n)) {
            m_applying = true;
            shown->setExpanded(false);
            m_applying = false;
        }
    }
}

void VariableView::itemCollapsed(QTreeWidgetItem *item)
{
    // Just the flag changes. The children are left in place, and as long as they are there,
    // opening the row again needs no new expansion.
    if (!m_applying && item->type() == VariableViewItem::Type)
        static_cast<VariableViewItem *>(item)->node()->open = false;
}

// Brings the menu actions in line with the selected row and shows its properties. Both interpret()
// and showAsArray() also call it after changing a row.
void VariableView::selectionChanged()
{
    VariableNode *n = selectedNode();
    if (!n)
        return;
    const int radix = m_tree->effectiveRadix(n);
    // Pairs the tree's radix codes with the actions. Code 1 is character and 11 is unsigned
    // decimal, while 10 is signed decimal; a code that is not listed leaves the check marks as
    // they are.
    const std::pair<int, int> byRadix[] = {{1, Character}, {2, Binary}, {8, Octal},
                                           {10, Decimal},  {11, Unsigned}, {16, Hexadecimal}};
    for (const auto &[code, index] : byRadix)
        if (code == radix && !m_actions[size_t(index)]->isChecked())
            m_actions[size_t(index)]->setChecked(true); // pins the row's radix, as a choice would
    // Checking a radix action above calls into the tree, which may have replaced the node, so the
    // selection is read again before the node is used.
    n = selectedNode();
    if (!n)
        return;
    int mode = 0;
    VariableTree::PointerType kind = VariableTree::Plain;
    // Fills mode and kind. For a row of kind Array shown as an array, String and Array are
    // enabled, Value and Dereference are disabled, and Array is checked.
    const bool aggregate = m_tree->isPointer(n->expression, mode, kind);
    const bool pointerOrArray = aggregate && (kind == VariableTree::Pointer || kind == VariableTree::Array);
    m_actions[String]->setEnabled(pointerOrArray);
    m_actions[ArrayAction]->setEnabled(pointerOrArray);
    m_actions[Value]->setEnabled(aggregate && kind == VariableTree::Pointer);
    m_actions[DereferenceAction]->setEnabled(aggregate && kind == VariableTree::Pointer);
    // For other rows the actions are disabled above and their old check marks stay.
    if (aggregate) {
        m_actions[String]->setChecked(mode == VariableListBuilder::ShowString);
        m_actions[ArrayAction]->setChecked(mode == VariableListBuilder::ShowArray);
        m_actions[Value]->setChecked(mode == VariableListBuilder::ShowValue);
        m_actions[DereferenceAction]->setChecked(mode == VariableListBuilder::Dereference);
    }
    debugViewsHostInstance()->showProperties(QStringLiteral("variable-properties"), tr("Variable Properties"),
                                             m_tree->properties(n));
}

void VariableView::properties()
{
    DebugViewsHost *host = debugViewsHostInstance();
    // The contents were handed over by selectionChanged() under this same name, so here the view
    // just has to be brought forward.
    host->focusProperties(QStringLiteral("variable-properties"));
    host->focusWindow(nullptr);
}

void VariableView::locateMemory()
{
    VariableNode *n = selectedNode();
    if (!n)
        return;
    DebugViewsHost *host = debugViewsHostInstance();
    // The address goes over as text, empty if the node has no marker, and the size as decimal
    // digits, so 4 bytes become "4".
    host->locateMemory(n->marker ? n->marker->getValueAsString() : QString(), QString::number(n->sizeInBytes));
}

void VariableView::sortRows()
{
    // The sort column and direction stay the same while the meaning of the order changes inside
    // compare(). The list cannot notice that by itself, so the sort is requested explicitly.
    setSorting(0, true);
    sortItems(0, Qt::AscendingOrder);
}

void VariableView::sortAlphabetic(bool on)
{
    // When the user changes from one order to the other, the action switched on does the sorting.
    // Switching off matters when it leaves neither checked and the view keeps the tree's order:
    // the rows then return to that order.
    if (on || inOrder())
        sortRows();
}

void VariableView::sortNumeric(bool on)
{
    if (on || inOrder())
        sortRows();
}

void VariableView::dataCommand(valueformat::DataCommand command)
{
    if (VariableNode *n = selectedNode()) {
        // All six data slots end here; without a selected row nothing is changed and the focus
        // stays where it is.
        m_tree->dataCommand(n, command);
        debugViewsHostInstance()->focusWindow(this);
    }
}

void VariableView::dataIncrement()
{
    dataCommand(valueformat::DataCommand::Increment);
}
void VariableView::dataDecrement()
{
    dataCommand(valueformat::DataCommand::Decrement);
}
void VariableView::dataSetToZero()
{
    dataCommand(valueformat::DataCommand::SetToZero);
}
void VariableView::dataSetToOne()
{
    dataCommand(valueformat::DataCommand::SetToOne);
}
void VariableView::dataInvert()
{
    dataCommand(valueformat::DataCommand::Invert);
}
void VariableView::dataNegate()
{
    dataCommand(valueformat::DataCommand::Negate);
}

// The view's edit triggers are off, so editors are opened from here. A value needs an editable
// node with a name, a name needs nameEditable; a click on any other cell just selects the row.
void VariableView::clickedItem(QTreeWidgetItem *item, int column)
{
    if (!item || item->type() != VariableViewItem::Type)
        return;
    VariableNode *n = static_cast<VariableViewItem *>(item)->node();
    // Kept for nameEdited(), which gets the name from before the edit along with the new one.
    m_textBeforeEdit = n->name;
    if ((column == 1 && n->valueEditable && !n->name.isEmpty()) || (column == 0 && n->nameEditable)) {
        m_editing = n;
        editItem(item, column);
    }
}

// Receives every change of a row's data, not just finished edits. Changes by the view are filtered
// by m_applying, and the rest by comparing with the node, which still holds the old text: if
// valueText is "5" and the user enters "7", modify() is called with "7", while entering "5" again
// does nothing.
void VariableView::renamedItem(QTreeWidgetItem *item, int column)
{
    if (m_applying || !item || item->type() != VariableViewItem::Type)
        return;
    VariableNode *n = static_cast<VariableViewItem *>(item)->node();
    const QString text = item->text(column);
    // Cleared before the tree is called, because the edit is over and the call may remove the
    // node.
    m_editing = nullptr;
    if (column == 0) {
        if (text != n->name)
            nameEdited(n, text, m_textBeforeEdit);
        return;
    }
    if (column == 1 && text != n->valueText)
        m_tree->modify(n, text);
}

void VariableView::contextMenuEvent(QContextMenuEvent *event)
{
    // itemAt() expects viewport coordinates, while the event is taken in global ones.
    QTreeWidgetItem *item = itemAt(viewport()->mapFromGlobal(event->globalPos()));
    if (!item) {
        // Outside the rows the event is passed on, so the window around the list can show its own
        // menu.
        event->ignore();
        return;
    }
    // Makes the clicked row the selected one first; that runs selectionChanged(), so the actions
    // in the menu describe this row and act on it.
    setCurrentItem(item);
    m_rowMenu->removeAccelerators();
    m_rowMenu->exec(event->globalPos());
    event->accept();
}

QString VariableView::tipText(VariableViewItem *item) const
{
    if (!item || !valueformat::extendedTooltips())
        return QString();
    const VariableNode *n = item->node();
    const auto t = n->value.getType();
    // Just integer values have a tip, and none is shown while the node is still pending.
    if (n->state == VariableNode::Pending || (t != ExpressionType::Integer && t != ExpressionType::UInteger))
        return QString();
    const QString dark = palette().color(QPalette::Dark).name();
    return QStringLiteral("<center><b>&nbsp;&nbsp;&nbsp;<u>") + n->expression
           + QStringLiteral("</u>&nbsp;&nbsp;&nbsp;</b></center><p><table border=\"0\" cellpadding=\"0\" "
                            "cellspacing=\"0\">")
           + valueformat::formattedValueString(n->value, dark) + QStringLiteral("</table>");
}

bool VariableView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        QTreeWidgetItem *item = itemAt(help->pos());
        const QString tip =
            item && item->type() == VariableViewItem::Type ? tipText(static_cast<VariableViewItem *>(item)) : QString();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport(), visualItemRect(item));
        // The event counts as handled even without a tip, so the base class does not show one of
        // its own.
        return true;
    }
    return OmbrelListView::viewportEvent(event);
}
