/*
 * Lets the user tick, for one solution or project and one chosen configuration, the configurations
 * a batch build takes. Selecting a row on the left refills the combo box, and that refills the
 * check list from the project system; ticking a box writes the whole list of checked names back at
 * once. Those writes happen inside a transaction opened at the end of the constructor, which
 * accept() commits and reject() or the destructor rolls back. m_filling separates rows set by the
 * code from rows the user toggles. A second, independent widget offers a searchable list that sets
 * the active build configuration.
 */
#include "ide/dialogs/BatchBuildConfigurationsDialog.h"

#include "ide/dialogs/WizardServices.h"
#include "ide/explorer/gui/ProjectItem.h"
#include "ide/navigation/gui/ConfigurationIterator.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/widgets/MatchListBoxItem.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/SearchBox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Below OmbrelListViewItem::Type: the list view takes rows of higher types for its own.
constexpr int checkType = QTreeWidgetItem::UserType + 0x60;
// Bounds the recursion of populateListView(). The root has depth 0, so an element at depth 64
// still gets a row and one at depth 65 does not.
constexpr int maxDepth = 64;

OmbrelListView *makeList(QWidget *parent)
{
    auto *list = new OmbrelListView(parent);
    list->setFrameStyle(0x33);
    list->setColumnCount(1);
    list->setHeaderLabels({QStringLiteral("Configuration")});
    list->header()->hide();
    list->header()->setStretchLastSection(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setFixedWidth(200);
    return list;
}

} // namespace

BatchBuildCheckListItem::BatchBuildCheckListItem(QTreeWidget *view, const QString &name, bool on)
    : QTreeWidgetItem(view, {name}, checkType)
{
    // The row is already in the view here, so these two calls can make it emit itemChanged.
    // refresh() creates rows with m_filling set so that they don't count as edits by the user.
    setFlags(flags() | Qt::ItemIsUserCheckable);
    setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

BatchBuildCheckListItem *BatchBuildCheckListItem::fromItem(QTreeWidgetItem *item)
{
    // The type is tested before the cast, so null and rows of other kinds give null and callers
    // can pass any item of the tree.
    return item && item->type() == checkType ? static_cast<BatchBuildCheckListItem *>(item) : nullptr;
}

BatchBuildConfigurationsDialog::BatchBuildConfigurationsDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setModal(true);
    setWindowTitle(QStringLiteral("Batch Build"));
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(5, 5, 5, 5);
    main->setSpacing(4);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(5, 5, 5, 5);
    row->setSpacing(4);
    auto column = [&](const QString &label, OmbrelListView *&list) {
        auto *box = new QVBoxLayout;
        box->setContentsMargins(5, 5, 5, 5);
        box->setSpacing(4);
        auto *l = new QLabel(label, this);
        list = makeList(this);
        l->setBuddy(list);
        box->addWidget(l);
        box->addWidget(list);
        row->addLayout(box);
    };
    column(QStringLiteral("&Projects:"), m_projects);
    column(QStringLiteral("&Configurations:"), m_configurations);
    main->addLayout(row);
    main->addSpacing(5);
    auto *bottom = new QHBoxLayout;
    m_chooser = new OmbrelComboBox(false, this, "batch-build-configuration-combo:flat");
    m_chooser->setFixedWidth(130);
    m_chooser->setDuplicatesEnabled(false);
    m_chooser->setInsertPolicy(QComboBox::NoInsert);
    m_chooser->setFocusPolicy(Qt::NoFocus);
    bottom->addWidget(m_chooser);
    bottom->addStretch(100);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setDefault(true);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    main->addLayout(bottom);

    connect(ok, &QPushButton::clicked, this, &BatchBuildConfigurationsDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &BatchBuildConfigurationsDialog::reject);
    // Connected before the lists are filled, because the constructor relies on this signal when it
    // makes the first row current.
    connect(m_projects, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { currentChanged(current); });
    connect(m_configurations, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) {
        if (m_filling)
            return;
        if (BatchBuildCheckListItem *row = BatchBuildCheckListItem::fromItem(item))
            row->changed = true;
        batchBuildChanged(item);
    });
    connect(m_chooser, &QComboBox::textActivated, this, [this] { refresh(); });

    if (projectSystem && projectSystem->haveSolution()) {
        populateListView(nullptr, projectSystem->solutionElement(), 0);
        if (m_projects->topLevelItemCount())
            m_projects->topLevelItem(0)->setExpanded(true);
    }
    // Has to be set before a row becomes current: currentChanged() looks this name up to preselect
    // it in the combo box.
    m_configuration = QStringLiteral("Common");
    // The solution's row starts current, so its configurations show at once (an empty list
    // until a click says nothing about what the dialog is for).
    if (m_projects->topLevelItemCount())
        m_projects->setCurrentItem(m_projects->topLevelItem(0));
    if (projectSystem && projectSystem->haveSolution()) {
        // Opened after the lists are filled, so it encloses just the edits that follow.
        // m_transactionOpen records that this dialog owes exactly one commit or rollback.
        projectSystem->startTransaction();
        m_transactionOpen = true;
    }
}

BatchBuildConfigurationsDialog::~BatchBuildConfigurationsDialog()
{
    // Covers a dialog destroyed without accept() or reject(). Both of those clear the flag, so a
    // finished transaction is not rolled back here.
    if (m_transactionOpen && projectSystem && projectSystem->haveSolution())
        projectSystem->rollBackTransaction();
}

int BatchBuildConfigurationsDialog::run(QWidget *parent)
{
    if (!projectSystem || !projectSystem->haveSolution())
        return QDialog::Rejected;
    BatchBuildConfigurationsDialog dialog(parent);
    return dialog.exec();
}

void BatchBuildConfigurationsDialog::populateListView(QTreeWidgetItem *parent, ProjectElement *element, int depth)
{
    if (!element || depth > maxDepth || !(element->isSolution() || element->isProject()))
        return;
    // The new row goes behind the last existing sibling, which keeps the rows in the order of the
    // project model.
    QTreeWidgetItem *after = parent ? (parent->childCount() ? parent->child(parent->childCount() - 1) : nullptr)
                                    : (m_projects->topLevelItemCount()
                                           ? m_projects->topLevelItem(m_projects->topLevelItemCount() - 1)
                                           : nullptr);
    ProjectItem *row = parent ? new ProjectItem(parent, after, element) : new ProjectItem(m_projects, after, element);
    // Only solutions are descended into, nested ones included; a project is a leaf whatever
    // children it has.
    if (element->isSolution())
        for (ProjectElement *c = element->firstChild(); c; c = c->nextSibling())
            populateListView(row, c, depth + 1);
}

void BatchBuildConfigurationsDialog::currentChanged(QTreeWidgetItem *current)
{
    ProjectItem *row = ProjectItem::fromItem(current);
    m_element = row ? row->element() : nullptr;
    // Refilling happens with signals blocked, and the earlier blocking state is put back
    // afterwards. The single refresh() at the end then works on the finished list.
    const bool blocked = m_chooser->blockSignals(true);
    m_chooser->clear();
    if (m_element && projectSystem)
        m_chooser->addItems(projectSystem->configurations(m_element, 7));
    // Keeps the configuration when moving between rows. If the new element doesn't offer that
    // name, the combo box keeps its own current entry and refresh() takes that over as
    // m_configuration.
    if (!m_configuration.isEmpty()) {
        const int index = m_chooser->findText(m_configuration);
        if (index >= 0)
            m_chooser->setCurrentIndex(index);
    }
    m_chooser->blockSignals(blocked);
    refresh();
}

void BatchBuildConfigurationsDialog::refresh()
{
    // Rebuilding the rows also drops their changed flags, so a new selection starts without
    // pending edits.
    m_filling = true;
    m_configurations->clear();
    if (m_chooser->count())
        m_configuration = m_chooser->currentText();
    if (m_element && projectSystem) {
        // A row is checked when its name is in the stored list: with Debug and Release offered and
        // Release stored, only Release is ticked. A stored name that is not offered gets no row.
        const QStringList stored = projectSystem->getBatchBuildConfigurations(m_element, m_configuration);
        for (const QString &name : projectSystem->configurations(m_element, 4))
            new BatchBuildCheckListItem(m_configurations, name, stored.contains(name));
    }
    m_filling = false;
}

void BatchBuildConfigurationsDialog::batchBuildChanged(QTreeWidgetItem *)
{
    // The list is collected afresh from all rows, so the argument is not needed. If Debug is
    // ticked while Release already was, both names are written, in row order.
    if (!m_element || !projectSystem)
        return;
    QStringList on;
    bool anyChanged = false;
    for (int i = 0; i < m_configurations->topLevelItemCount(); ++i) {
        BatchBuildCheckListItem *row = BatchBuildCheckListItem::fromItem(m_configurations->topLevelItem(i));
        if (!row)
            continue;
        anyChanged = anyChanged || row->changed;
        if (row->checkState(0) == Qt::Checked)
            on.append(row->text(0));
    }
    // Without a toggle by the user nothing is written, even when this slot is called directly. The
    // flags stay set after a write, until refresh() replaces the rows.
    if (anyChanged)
        projectSystem->setBatchBuildConfigurations(m_element, m_configuration, on);
}

void BatchBuildConfigurationsDialog::accept()
{
    if (m_transactionOpen && projectSystem && projectSystem->haveSolution())
        projectSystem->commitTransaction();
    // Cleared whether or not a commit took place, so that the destructor does not roll back after
    // OK.
    m_transactionOpen = false;
    QDialog::accept();
}

void BatchBuildConfigurationsDialog::reject()
{
    // Escape and the window's close button also arrive here through QDialog, so they discard the
    // edits just as Cancel does.
    if (m_transactionOpen && projectSystem && projectSystem->haveSolution())
        projectSystem->rollBackTransaction();
    m_transactionOpen = false;
    QDialog::reject();
}

// ---- the build-configuration chooser ---------------------------------------------------------

ConfigurationSelector::ConfigurationSelector(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : ChoiceNarrowingWidget(new ConfigurationIterator, parent, name, flags)
{
    searchBox()->setDescription(QStringLiteral("Search Build Configurations"));
    refreshMatches(false);
    setSelection(wizardServices()->buildConfiguration());
}

void ConfigurationSelector::itemClicked(QListWidgetItem *item)
{
    if (!item || item->type() != MatchListBoxItem::Type)
        return;
    // The text is copied out before the chooser closes, so the item is not touched again after
    // closeChosen().
    const QString text = static_cast<MatchListBoxItem *>(item)->match().text;
    closeChosen();
    wizardServices()->setBuildConfiguration(text);
}
