/*
 * Edits a solution's properties, configurations and build dependencies inside one project-system
 * transaction, which accepting commits and rejecting or destroying the dialog rolls back. Choosing
 * a view runs `viewChanged()`, which refills the left list and swaps the header controls;
 * `leftCurrentChanged()` then takes the selected element into `m_element`, and `refreshView()`
 * rebuilds the right list from it. Changes to checked rows are written back by
 * `updateConfigurations()` and `updateDependencies()`, which read the rows themselves. Rows can
 * refer to project elements and property values, so lists are cleared before those are freed.
 */
#include "ide/dialogs/ProjectManagerDialog.h"

#include "buildsystem/BuildSystem.h"
#include "foundation/MacroSystem.h"
#include "foundation/images/ImageGetters.h"
#include "ide/dialogs/ProjectOutlineListView.h"
#include "ide/explorer/gui/BuildGuard.h"
#include "ide/dialogs/WizardServices.h"
#include "ide/explorer/gui/ProjectItem.h"
#include "ide/explorer/gui/PropertyListView.h"
#include "ide/explorer/gui/PropertyListViewItem.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "project/PropertyInheritanceInformation.h"
#include "properties/PropertyClass.h"
#include "properties/PropertyValue.h"
#include "ui/toolkit/listview/OmbrelListViewItem.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"

#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QSet>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The configuration the dependencies are read from and written to, and the one displayed when no
// build configuration is active.
const QString common = QStringLiteral("Common");
// The position of an entry is compared with the view constants and set from the constructor's
// `page`, so this order has to match theirs.
const QStringList views = {QStringLiteral("Properties"), QStringLiteral("Configurations"),
                           QStringLiteral("Dependencies"), QStringLiteral("Macros")};
// `addProperty()` compares the position as a number: a higher index lets more values through. The
// texts are also what `m_viewSettings` stores and looks up again.
const QStringList filters = {QStringLiteral("Local"), QStringLiteral("Non-Default"), QStringLiteral("All")};
// The positions are the cases of the switch in `addProperty()`, and `headerClicked()` sets them by
// number; a new entry in the middle would shift both.
const QStringList groupings = {QStringLiteral("Flat"),
                               QStringLiteral("Categorize"),
                               QStringLiteral("Inherited From"),
                               QStringLiteral("Configuration"),
                               QStringLiteral("Inherited From, Configuration"),
                               QStringLiteral("Configuration, Inherited From")};

// Returned by reference so that `setNameQuestion()` can replace the question for the whole
// process. The function answers false on cancel, which leaves an empty name apart from a cancelled
// one.
ProjectManagerDialog::NameQuestion &nameQuestion()
{
    static ProjectManagerDialog::NameQuestion q = [](QWidget *parent, const QString &caption, QString &answer) {
        bool ok = false;
        answer = QInputDialog::getText(parent, caption, QStringLiteral("Configuration name:"), QLineEdit::Normal,
                                       QString(), &ok);
        return ok;
    };
    return q;
}

// Replaceable like the name question. "No" is the preselected button, so confirming takes a
// deliberate choice.
ProjectManagerDialog::Confirmation &confirmation()
{
    static ProjectManagerDialog::Confirmation c = [](QWidget *parent, const QString &caption, const QString &text) {
        return QMessageBox::warning(parent, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    };
    return c;
}

OmbrelComboBox *chooser(QWidget *parent, const char *name, const QStringList &items)
{
    auto *c = new OmbrelComboBox(false, parent, name);
    c->setDuplicatesEnabled(false);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setFocusPolicy(Qt::NoFocus);
    c->addItems(items);
    return c;
}

QToolButton *toolButton(QWidget *parent, const QString &text, const QPixmap &image)
{
    auto *b = new QToolButton(parent);
    b->setText(text);
    b->setIcon(QIcon(image));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    return b;
}

// How the origin of a value is described: the element's kind and name.
QString originDescription(ProjectElement *e)
{
    // The empty text matters to `addProperty()`, which files such a value under "Default Options".
    if (!e)
        return QString();
    switch (e->kind()) {
    case ProjectElement::Solution: return QStringLiteral("Solution '%1'").arg(e->getName());
    case ProjectElement::Project: return QStringLiteral("Project '%1'").arg(e->getName());
    case ProjectElement::Folder: return QStringLiteral("Folder '%1'").arg(e->getName());
    case ProjectElement::File: return QStringLiteral("File '%1'").arg(e->getName());
    default: return e->getName();
    }
}

QPixmap originImage(ProjectElement *e)
{
    if (!e)
        return *getPropertySettingsPixmap();
    switch (e->kind()) {
    case ProjectElement::Solution: return *getSolutionIconPixmap();
    case ProjectElement::Project: return *getProjectIconPixmap();
    case ProjectElement::Folder: return *getGenericOpenFolderPixmap();
    default: return *getGenericTextDocumentPixmap();
    }
}

// Date and time macros are expanded when the list is filled, by having the macro system replace
// `$(Name)`; other names, or a missing macro system, give the stored value back.
QString dynamicValue(const QString &name, const QString &value)
{
    static const QSet<QString> dynamic = {QStringLiteral("Date"),       QStringLiteral("DateYear"),
                                          QStringLiteral("DateMonth"),  QStringLiteral("DateDay"),
                                          QStringLiteral("Time"),       QStringLiteral("TimeHour"),
                                          QStringLiteral("TimeMinute"), QStringLiteral("TimeSecond")};
    if (!dynamic.contains(name) || !macroSystem)
        return value;
    return macroSystem->replaceMacros(MacroSystem::MacroMap(), QStringLiteral("$(%1)").arg(name), false, true);
}

} // namespace

void ProjectManagerDialog::setNameQuestion(NameQuestion question)
{
    // An empty function is ignored, so the stored question can be called without a test.
    if (question)
        nameQuestion() = std::move(question);
}

void ProjectManagerDialog::setConfirmation(Confirmation confirm)
{
    if (confirm)
        confirmation() = std::move(confirm);
}

// Builds the widgets, fills them through `viewChanged()` and opens the transaction last. The first
// fill only reads, so it needs no transaction.
ProjectManagerDialog::ProjectManagerDialog(QWidget *parent, ProjectElement *element, bool modal, DialogPage page,
                                           Qt::WindowFlags flags)
    : OmbrelDialog(parent, "Project Manager Dialog", modal, "Project Manager Dialog", QSize(600, 400), flags)
    , m_element(element)
{
    setWindowTitle(QStringLiteral("Project Manager"));
    // The Properties view starts with this grouping and filter: `viewChanged()` finds the entry
    // the first time the view is shown and sets the boxes from it.
    m_viewSettings.insert(QStringLiteral("Properties"), {QStringLiteral("Categorize"), QStringLiteral("All")});

    QWidget *head = headerPart();
    auto *row = new QHBoxLayout(head);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(6);
    row->addWidget(new QLabel(QStringLiteral("View:"), head));
    m_view = chooser(head, "project-manager-view-combo:flat", views);
    row->addWidget(m_view);
    row->addSpacing(7);
    auto *filterLabel = new QLabel(QStringLiteral("Properties:"), head);
    m_filter = chooser(head, "project-manager-filter-combo:flat", filters);
    // Holds until the Properties view is shown, whose saved settings replace it with "All".
    m_filter->setCurrentIndex(1);
    row->addWidget(filterLabel);
    row->addWidget(m_filter);
    row->addSpacing(7);
    auto *groupLabel = new QLabel(QStringLiteral("Grouping:"), head);
    m_grouping = chooser(head, "project-manager-group-combo:flat", groupings);
    row->addWidget(groupLabel);
    row->addWidget(m_grouping);
    row->addSpacing(7);
    m_earlier = toolButton(head, QStringLiteral("Build Earlier"), *getDebugFrameUpPixmap());
    m_later = toolButton(head, QStringLiteral("Build Later"), *getDebugFrameDownPixmap());
    m_newPublic = toolButton(head, QStringLiteral("New Public Configuration"), *getProjectConfigurationsPixmap());
    m_newPrivate = toolButton(head, QStringLiteral("New Private Configuration"), *getProjectConfigurationsPixmap());
    m_delete = toolButton(head, QStringLiteral("Delete"), *getActionDeletePixmap());
    row->addWidget(m_earlier);
    row->addSpacing(5);
    row->addWidget(m_later);
    row->addWidget(m_newPublic);
    row->addSpacing(5);
    row->addWidget(m_newPrivate);
    row->addSpacing(5);
    row->addWidget(m_delete);
    row->addSpacing(10);
    row->addStretch(100);
    auto *configurationLabel = new QLabel(QStringLiteral("Configuration:"), head);
    m_configuration = chooser(head, "project-manager-configuration-combo:flat", {});
    m_configuration->setMaxVisibleItems(30);
    m_configuration->setMinimumWidth(200);
    row->addWidget(configurationLabel);
    row->addWidget(m_configuration);
    // Label and box are stored in this order and `viewChanged()` shows or hides them as a pair.
    m_filterControls = {filterLabel, m_filter};
    m_groupingControls = {groupLabel, m_grouping};
    m_configurationControls = {configurationLabel, m_configuration};

    auto *mainLayout = new QVBoxLayout(mainPart());
    mainLayout->setContentsMargins(12, 12, 12, 12);
    auto *splitter = new QSplitter(Qt::Horizontal, mainPart());
    splitter->setObjectName(QStringLiteral("Project Manager Main Splitter"));
    splitter->setChildrenCollapsible(false);
    mainLayout->addWidget(splitter);
    auto *leftBox = new QWidget(splitter);
    auto *leftLayout = new QVBoxLayout(leftBox);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(4);
    m_leftLabel = new QLabel(QStringLiteral("Pro&ject Items:"), leftBox);
    m_left = new ProjectOutlineListView(leftBox, "project-manager-left");
    m_left->setMinimumWidth(200);
    m_left->header()->setStretchLastSection(true);
    m_leftLabel->setBuddy(m_left);
    leftLayout->addWidget(m_leftLabel);
    leftLayout->addWidget(m_left);
    auto *rightBox = new QWidget(splitter);
    auto *rightLayout = new QVBoxLayout(rightBox);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(4);
    auto *settingsLabel = new QLabel(QStringLiteral("&Settings:"), rightBox);
    m_settings = new PropertyListView(rightBox, "project-manager-settings");
    m_settings->setCompactView(false);
    m_settings->setIndentation(14);
    m_settings->setRootIsDecorated(false);
    m_settings->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_settings->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_settings->header()->setSortIndicatorShown(false);
    m_settings->header()->setSectionsClickable(true);
    settingsLabel->setBuddy(m_settings);
    rightLayout->addWidget(settingsLabel);
    rightLayout->addWidget(m_settings);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({150, 450});

    createButtonBar(OmbrelDialog::Ok | OmbrelDialog::Default | OmbrelDialog::AcceptOnClick,
                    OmbrelDialog::Cancel | OmbrelDialog::Escape);

    populateConfigurationFilter();
    connect(m_left, &QTreeWidget::currentItemChanged, this, [this] { leftCurrentChanged(); });
    connect(m_settings, &QTreeWidget::currentItemChanged, this, [this] { rightCurrentChanged(); });
    connect(m_settings->header(), &QHeaderView::sectionClicked, this, &ProjectManagerDialog::headerClicked);
    connect(m_settings, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { doubleClicked(item); });
    // `activated` is emitted when the user picks an entry, not by `setCurrentIndex()`. Code that
    // changes a box therefore has to refresh the view itself, as `headerClicked()` does.
    connect(m_view, &QComboBox::activated, this, [this] { viewChanged(); });
    connect(m_grouping, &QComboBox::activated, this, [this] { viewChanged(); });
    connect(m_configuration, &QComboBox::activated, this, [this] { viewChanged(); });
    // The filter affects just the rows on the right, so the left list and its selection can stay
    // as they are.
    connect(m_filter, &QComboBox::activated, this, [this] { refreshView(); });
    connect(m_earlier, &QToolButton::clicked, this, &ProjectManagerDialog::buildEarlier);
    connect(m_later, &QToolButton::clicked, this, &ProjectManagerDialog::buildLater);
    connect(m_newPublic, &QToolButton::clicked, this, &ProjectManagerDialog::newPublicConfiguration);
    connect(m_newPrivate, &QToolButton::clicked, this, &ProjectManagerDialog::newPrivateConfiguration);
    connect(m_delete, &QToolButton::clicked, this, &ProjectManagerDialog::deleteConfiguration);

    // Setting the index emits no `activated`, hence the direct call that follows.
    m_view->setCurrentIndex(int(page));
    viewChanged();
    // The flag records that a transaction is this dialog's to close; without a solution none is
    // started and closing touches nothing.
    if (projectSystem && projectSystem->haveSolution()) {
        projectSystem->startTransaction();
        m_transactionOpen = true;
    }
}

namespace {
// The dialog's lists hold rows of project elements; a rollback frees the elements it made, so
// the rows go first.
void clearRows(QWidget *dialog)
{
    // The search goes through nested children, so it finds the left list as well as the settings.
    const QList<QTreeWidget *> lists = dialog->findChildren<QTreeWidget *>();
    for (QTreeWidget *list : lists)
        list->clear();
}
} // namespace

ProjectManagerDialog::~ProjectManagerDialog()
{
    // The rows go before `m_values`, from whose entries the property rows were made: members are
    // destroyed before the child widgets, so the rows would otherwise outlive them.
    m_settings->clear();
    // Still true here only if the dialog was destroyed without being accepted or rejected, as both
    // reset the flag. Such a dialog counts as cancelled.
    if (m_transactionOpen && projectSystem && projectSystem->haveSolution())
        clearRows(this);
    if (m_transactionOpen && projectSystem && projectSystem->haveSolution())
        projectSystem->rollBackTransaction();
}

int ProjectManagerDialog::run(QWidget *parent, ProjectElement *element, DialogPage page)
{
    if (!projectSystem || !projectSystem->haveSolution())
        return QDialog::Rejected;
    // The dialog edits the configurations, properties and dependencies the build walks.
    if (buildguard::refused(parent, buildguard::Change::Properties, QStringLiteral("Project Manager")))
        return QDialog::Rejected;
    ProjectManagerDialog dialog(parent, element, true, page);
    return dialog.exec();
}

ProjectElement *ProjectManagerDialog::solution() const
{
    return projectSystem && projectSystem->haveSolution() ? projectSystem->solutionElement() : nullptr;
}

QString ProjectManagerDialog::displayedConfiguration() const
{
    // Entry 0 shows "Active: " before the name, so its text is no configuration name and the
    // active one is asked for instead. An empty box gives -1 and is treated alike.
    if (m_configuration->currentIndex() <= 0) {
        const QString active = wizardServices()->buildConfiguration();
        return active.isEmpty() ? common : active;
    }
    return m_configuration->currentText();
}

QTreeWidgetItem *ProjectManagerDialog::createChild(QTreeWidgetItem *parent, const QString &text, const QPixmap &image,
                                                   int order)
{
    // Looks for a sibling with the same text before making a row. That is how properties share a
    // heading: ten values of one group ask for it ten times and get the same row. An existing row
    // keeps its order and picture.
    const int count = parent ? parent->childCount() : m_settings->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem *row = parent ? parent->child(i) : m_settings->topLevelItem(i);
        if (row->text(0) == text)
            return row;
    }
    OmbrelListViewItem *row = nullptr;
    if (parent) {
        // Passing the last child as predecessor appends the row.
        row = new OmbrelListViewItem(parent, parent->childCount() ? parent->child(parent->childCount() - 1) : nullptr);
        row->setPixmap(0, image);
        if (OmbrelListViewItem *p = OmbrelListViewItem::fromItem(parent))
            p->setRendition(OmbrelListViewItem::ByDepth);
    } else {
        row = new OmbrelListViewItem(m_settings, count ? m_settings->topLevelItem(count - 1) : nullptr);
    }
    row->setText(0, text);
    row->setExpanded(true);
    row->setOrder(order);
    return row;
}

void ProjectManagerDialog::populateConfigurationFilter()
{
    // The box is rebuilt whenever the element changes, so the user's choice is remembered by name
    // and looked up again afterwards; signals stay blocked meanwhile.
    const int index = m_configuration->currentIndex();
    const QString text = m_configuration->currentText();
    const bool blocked = m_configuration->blockSignals(true);
    m_configuration->clear();
    const QIcon publicIcon(*getProjectConfigurationsPixmap());
    const QIcon privateIcon(*getProjectConfigurationsPrivatePixmap());
    m_configuration->addItem(publicIcon, QStringLiteral("Active: %1").arg(wizardServices()->buildConfiguration()));
    // Without a selected element the solution supplies the names.
    ProjectElement *e = m_element ? m_element : solution();
    m_configuration->insertTitle(QStringLiteral("Public Configurations"));
    if (projectSystem && e)
        for (const QString &name : projectSystem->configurations(e, 4))
            m_configuration->addItem(publicIcon, name);
    m_configuration->insertTitle(QStringLiteral("Private Configurations"));
    if (projectSystem && e)
        for (const QString &name : projectSystem->configurations(e, 3))
            m_configuration->addItem(privateIcon, name);
    // Entry 0 is restored by position, since its text changes with the active configuration. A
    // named entry that is gone gives -1 from `findText()` and falls back to entry 0.
    int current = 0;
    if (index > 0) {
        const int found = m_configuration->findText(text);
        if (found > 0)
            current = found;
    }
    m_configuration->setCurrentIndex(current);
    m_configuration->blockSignals(blocked);
}

// Signals are blocked, so `leftCurrentChanged()` does not run and `m_element` keeps its old value.
// Callers have to call it afterwards or set the element themselves.
void ProjectManagerDialog::fillLeft(int view)
{
    const bool blocked = m_left->blockSignals(true);
    m_left->clear();
    switch (view) {
    case Configurations: m_left->populate(&ProjectOutlineListView::showPublicConfigurations); break;
    case Dependencies: m_left->populate(&ProjectOutlineListView::showSolutionsAndProjects); break;
    default: m_left->populate(&ProjectOutlineListView::showAll); break;
    }
    if (view == Configurations && m_left->topLevelItemCount())
        m_left->setCurrentItem(m_left->topLevelItem(0));
    // Covers the views where `populate()` leaves no row current.
    if (!m_left->currentItem() && m_left->topLevelItemCount())
        m_left->setCurrentItem(m_left->topLevelItem(0));
    m_left->blockSignals(blocked);
}

// Also runs when the grouping or the configuration changes. The view name is then the same, so the
// new choice is stored and read straight back.
void ProjectManagerDialog::viewChanged()
{
    // Files the boxes under the view being left, before `m_currentView` moves on. It is empty on
    // the first call, when there is nothing to keep. Grouping set to "Flat", a look at Macros and
    // a return to Properties thus shows "Flat" again.
    if (!m_currentView.isEmpty())
        m_viewSettings.insert(m_currentView, {m_grouping->currentText(), m_filter->currentText()});
    m_currentView = m_view->currentText();
    // A view without saved settings gives an empty list, whose `value()` is an empty string, so
    // the boxes stay as they are.
    const QStringList saved = m_viewSettings.value(m_currentView);
    if (!saved.value(0).isEmpty()) {
        const bool b = m_grouping->blockSignals(true);
        m_grouping->setCurrentIndex(m_grouping->findText(saved.value(0)));
        m_grouping->blockSignals(b);
    }
    if (!saved.value(1).isEmpty()) {
        const bool b = m_filter->blockSignals(true);
        m_filter->setCurrentIndex(m_filter->findText(saved.value(1)));
        m_filter->blockSignals(b);
    }
    const int view = m_view->currentIndex();
    if (view == Properties || view == Configurations)
        m_element = solution();
    if (view == Properties)
        m_leftLabel->setText(QStringLiteral("Pro&jects:"));
    fillLeft(view);
    m_settings->header()->setVisible(view == Properties);
    // The controls of the view go first, then those of the new one come: a shown control
    // lays the dialog out at once, and with both sets in the header row its minimum width
    // would grow the dialog past the screen (and it would keep that width).
    const std::pair<QWidget *, bool> controls[] = {
        {m_filterControls.value(0), view == Properties},          {m_filterControls.value(1), view == Properties},
        {m_groupingControls.value(0), view == Properties},        {m_groupingControls.value(1), view == Properties},
        {m_configurationControls.value(0), view == Properties || view == Macros},
        {m_configurationControls.value(1), view == Properties || view == Macros},
        {m_earlier, view == Dependencies},                        {m_later, view == Dependencies},
        {m_newPublic, view == Configurations},                    {m_newPrivate, view == Configurations},
        {m_delete, view == Configurations},
    };
    for (const auto &[widget, on] : controls)
        if (widget && !on)
            widget->setVisible(false);
    for (const auto &[widget, on] : controls)
        if (widget && on)
            widget->setVisible(true);
    // Comes after the controls have changed, as they decide the dialog's minimum width.
    keepOnScreen();
    // `fillLeft()` blocked the signals, so both handlers are called by hand. The second one comes
    // last because it narrows the Delete button, which the first enables for the solution row
    // whatever is selected on the right.
    leftCurrentChanged();
    rightCurrentChanged();
}

void ProjectManagerDialog::leftCurrentChanged()
{
    ProjectItem *row = ProjectItem::fromItem(m_left->currentItem());
    if (m_view->currentIndex() == Configurations) {
        // Configurations are added to and deleted from the solution, so its row has to be the
        // selected one.
        const bool onSolution = row && row->element() && row->element()->isSolution();
        m_newPublic->setEnabled(onSolution);
        m_newPrivate->setEnabled(onSolution);
        m_delete->setEnabled(onSolution);
    }
    // No selected row leaves the element null, which the filling methods test for.
    m_element = row ? row->element() : nullptr;
    // The box has to be rebuilt first: `refreshView()` reads the displayed configuration from it.
    populateConfigurationFilter();
    refreshView();
}

// Rebuilds the right list from `m_element`, the view and the header boxes. Nothing is carried over
// from the old rows, not even the selection.
void ProjectManagerDialog::refreshView()
{
    const bool blocked = m_settings->blockSignals(true);
    // The rows go first, then the property values they were made from.
    m_settings->clear();
    m_values.reset();
    const int view = m_view->currentIndex();
    m_settings->setColumnCount(view == Properties ? 4 : 1);
    // Rows sort by their order, then by text: "Default Options" (999) after the origins, the
    // dependencies in build order.
    m_settings->setSorting(0, true);
    if (view == Properties)
        m_settings->setHeaderLabels({QStringLiteral("Property"), QStringLiteral("Setting"),
                                     QStringLiteral("Inherited From"), QStringLiteral("In Configuration")});
    QHeaderView *h = m_settings->header();
    h->setStretchLastSection(view != Properties);
    if (view == Properties) {
        // The call without a column sets the mode for the whole header, so the stretching of
        // column 1 has to follow it.
        h->setSectionResizeMode(QHeaderView::Interactive);
        h->setSectionResizeMode(1, QHeaderView::Stretch);
        addProperties();
    } else if (view == Configurations) {
        // The solution row lists the configurations there are; a configuration row lists those it
        // combines.
        if (m_element && m_element->isSolution())
            addConfigurationSummary();
        else
            addConfigurations();
    } else if (view == Dependencies) {
        if (m_element && m_element->isProject())
            addDependencies(nullptr);
    } else {
        addMacros();
        addMacroSummary();
    }
    // Column 1 takes the remaining width, so fitting it to its contents would be pointless.
    if (view == Properties)
        for (int c = 0; c < m_settings->columnCount(); ++c)
            if (c != 1)
                m_settings->resizeColumnToContents(c);
    m_settings->blockSignals(blocked);
    // The blocked signals kept the loss of the current row from the handler, so the Build Earlier
    // and Build Later buttons are brought up to date here.
    if (view == Dependencies)
        rightCurrentChanged();
}

// ---- properties ---------------------------------------------------------------------------

void ProjectManagerDialog::addProperties()
{
    if (!m_element || !projectSystem)
        return;
    const QString configuration = displayedConfiguration();
    QTreeWidgetItem *top = nullptr;
    // The flat list hangs under one heading such as "Local Properties". In the other groupings
    // `top` stays null and `addProperty()` makes the headings.
    if (m_grouping->currentIndex() == 0)
        top = createChild(nullptr, QStringLiteral("%1 Properties").arg(m_filter->currentText()), QPixmap(), 0);
    // `m_values` holds the list for as long as the rows show it; the next `refreshView()` releases
    // it after clearing the rows.
    m_values.reset(projectSystem->applicableSettingsFor(m_element, configuration));
    if (m_values) {
        for (PropertyValue *value : std::as_const(*m_values)) {
            if (!value || !value->propertyClass())
                continue;
            // The lookup is made for the record it fills in: the levels the value comes from, the
            // first of which `addProperty()` takes as the origin.
            PropertyInheritanceInformation record;
            projectSystem->settingFor(m_element, value->propertyClass(), configuration, &record);
            addProperty(top, m_element, configuration, value, record);
        }
    }
    // Empty when the filter has let nothing through. Only the flat grouping has a heading at this
    // point to put the note under.
    if (top && top->childCount() == 0) {
        QTreeWidgetItem *none = createChild(top, QStringLiteral("(None)"), *getPropertySettingsPixmap(), 0);
        none->setDisabled(true);
    }
}

void ProjectManagerDialog::addProperty(QTreeWidgetItem *parent, ProjectElement *element, const QString &configuration,
                                       PropertyValue *value, const PropertyInheritanceInformation &record)
{
    // An empty record means that no element sets the value; the null element then stands for the
    // default.
    const PropertyInheritanceItem origin = record.isEmpty() ? PropertyInheritanceItem{QString(), QString(), nullptr}
                                                            : record.first();
    const int filter = m_filter->currentIndex();
    // A value set on the element itself passes each filter. One from another element needs at
    // least "Non-Default" (1), and one without an origin needs "All" (2). For a project, a value
    // set by its solution is hidden under "Local" and shown under "Non-Default".
    if (origin.element != element && (origin.element ? filter < 1 : filter < 2))
        return;
    const QString description = originDescription(origin.element);
    const QPixmap image = originImage(origin.element);
    // Finds or makes the heading for the origin below `under`, so the two heading functions can be
    // nested in either order.
    auto inheritedLevel = [&](QTreeWidgetItem *under) {
        return description.isEmpty() ? createChild(under, QStringLiteral("Default Options"), image, 999)
                                     : createChild(under, QStringLiteral("Inherited From ") + description, image, 0);
    };
    auto configurationLevel = [&](QTreeWidgetItem *under) {
        return origin.configuration.isEmpty()
            ? createChild(under, QStringLiteral("Default Options"), *getProjectConfigurationsPixmap(), 999)
            : createChild(under, QStringLiteral("In Configuration '%1'").arg(origin.configuration),
                          *getProjectConfigurationsPixmap(), 0);
    };
    QTreeWidgetItem *under = parent;
    // Cases 4 and 5 nest both headings, the inner call giving the outer level: 4 puts
    // configurations below origins, 5 origins below configurations.
    switch (m_grouping->currentIndex()) {
    case 1:
        under = createChild(under, value->propertyClass()->group(), *getGenericOpenFolderPixmap(), 0);
        break;
    case 2: under = inheritedLevel(under); break;
    case 3: under = configurationLevel(under); break;
    case 4: under = configurationLevel(inheritedLevel(under)); break;
    case 5: under = inheritedLevel(configurationLevel(under)); break;
    default: break;
    }
    if (OmbrelListViewItem *g = OmbrelListViewItem::fromItem(under))
        g->setRendition(OmbrelListViewItem::ByDepth);
    PropertyListViewItem *row = under ? new PropertyListViewItem(under, value)
                                      : new PropertyListViewItem(m_settings, nullptr, value);
    // Bold marks a value set on this very element in the displayed configuration. With "Debug"
    // displayed, a value the project sets in "Common" stays plain.
    row->setBold(origin.element == element && origin.configuration == configuration);
    // With a single level the origin fits into the row's own columns. With more, the row leaves
    // them empty and gets a child for each level, in the order of the record.
    if (record.size() <= 1) {
        if (origin.element) {
            row->setText(inheritedFromColumn, description);
            row->setIcon(inheritedFromColumn, QIcon(image));
        }
        if (!origin.configuration.isEmpty()) {
            row->setText(configurationColumn, origin.configuration);
            row->setIcon(configurationColumn, QIcon(*getProjectConfigurationsPixmap()));
        }
        return;
    }
    for (const PropertyInheritanceItem &level : record) {
        auto *child = new OmbrelListViewItem(row, row->childCount() ? row->child(row->childCount() - 1) : nullptr);
        child->setText(0, level.value);
        child->setExpanded(true);
        child->setText(inheritedFromColumn, originDescription(level.element));
        child->setIcon(inheritedFromColumn, QIcon(originImage(level.element)));
        child->setText(configurationColumn, level.configuration);
        child->setIcon(configurationColumn, QIcon(*getProjectConfigurationsPixmap()));
    }
    row->setExpanded(true);
}

void ProjectManagerDialog::headerClicked(int section)
{
    if (m_view->currentIndex() != Properties)
        return;
    int grouping = m_grouping->currentIndex();
    // Toggles between flat and categorized; from another grouping the first click goes to flat.
    // With grouping 3, one click gives 0 and the next gives 1. The "Setting" column changes
    // nothing.
    if (section == 0)
        grouping = grouping == 0 ? 1 : 0;
    else if (section == configurationColumn)
        grouping = 3;
    else if (section == inheritedFromColumn)
        grouping = 2;
    else
        return;
    // The new grouping is not stored here: the next `viewChanged()` reads it from the box.
    m_grouping->setCurrentIndex(grouping);
    refreshView();
}

// ---- configurations ---------------------------------------------------------------------------

void ProjectManagerDialog::addConfigurationSummary()
{
    ProjectElement *s = solution();
    if (!s)
        return;
    struct Group
    {
        QString title;
        int order;
        ProjectOutlineListView::Show show;
    };
    // The explicit order keeps the public group on top; by text alone "Private" would sort first.
    for (const Group &g : {Group{QStringLiteral("Public Configurations"), 0, &ProjectOutlineListView::showPublicConfigurations},
                           Group{QStringLiteral("Private Configurations"), 1, &ProjectOutlineListView::showPrivateConfigurations}}) {
        QTreeWidgetItem *top = createChild(nullptr, g.title, QPixmap(), g.order);
        if (OmbrelListViewItem *t = OmbrelListViewItem::fromItem(top)) {
            t->setRendition(OmbrelListViewItem::Banner);
            t->setOrder(g.order);
        }
        // The left list's method also fills headings in the right one. These rows belong to the
        // settings list, which is why `deleteConfiguration()` clears it before removing anything.
        m_left->addConfigurations(top, s, g.show);
        if (top->childCount() == 0)
            createChild(top, QStringLiteral("(None)"), *getProjectConfigurationsPixmap(), 0)->setDisabled(true);
    }
}

void ProjectManagerDialog::addConfigurations()
{
    ProjectElement *s = solution();
    if (!s || !m_element || !m_element->isConfiguration() || !projectSystem)
        return;
    const QString name = m_element->getName();
    QTreeWidgetItem *top = createChild(nullptr, QStringLiteral("Configurations Combined by '%1'").arg(name), QPixmap(), 0);
    if (OmbrelListViewItem *t = OmbrelListViewItem::fromItem(top))
        t->setRendition(OmbrelListViewItem::Banner);
    const QStringList inherited = projectSystem->getInheritedConfigurations(s, name);
    const auto &table = s->configurationTable();
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        // Offers just the private configurations, marked by the "hidden" attribute that
        // `newConfiguration()` sets; "Common" is left out whatever its attributes.
        if (it.key() == common || !it.value()->hasAttribute(QStringLiteral("hidden")))
            continue;
        auto *row = OmbrelListViewItem::fromItem(createChild(top, it.key(), *getProjectConfigurationsPixmap(), 0));
        if (row) {
            row->setCheckable(true);
            // A check mark means that the selected configuration inherits from the one in the row.
            row->setOn(inherited.contains(it.key()));
        }
    }
    if (top->childCount() == 0)
        createChild(top, QStringLiteral("(None)"), *getProjectConfigurationsPixmap(), 0)->setDisabled(true);
}

void ProjectManagerDialog::updateConfigurations()
{
    ProjectItem *left = ProjectItem::fromItem(m_left->currentItem());
    ProjectItem *parent = left ? ProjectItem::fromItem(left->parent()) : nullptr;
    // Requires a configuration row directly under the solution row: the one names what is edited,
    // the other is the element that stores it.
    if (!left || !left->element() || !left->element()->isConfiguration() || !parent || !parent->element()
        || !parent->element()->isSolution() || !projectSystem)
        return;
    // Collects the complete set of checked names, which replaces the old one. Unchecking the last
    // row therefore passes an empty list.
    QStringList on;
    for (int i = 0; i < m_settings->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = m_settings->topLevelItem(i);
        for (int j = 0; j < top->childCount(); ++j) {
            OmbrelListViewItem *row = OmbrelListViewItem::fromItem(top->child(j));
            if (row && row->isCheckable() && row->isOn())
                on.append(row->text(0));
        }
    }
    projectSystem->setInheritedConfigurations(parent->element(), left->element()->getName(), on);
}

void ProjectManagerDialog::newConfiguration(bool isPrivate)
{
    ProjectItem *left = ProjectItem::fromItem(m_left->currentItem());
    if (!left || !left->element() || !projectSystem)
        return;
    QString answer;
    if (!nameQuestion()(this, isPrivate ? QStringLiteral("Add Private Configuration")
                                        : QStringLiteral("Add Public Configuration"),
                        answer))
        return;
    // Trims the ends and joins inner runs of white space, so "  My   Debug " becomes "My Debug"
    // and a name of blanks ends up empty.
    answer = answer.simplified();
    if (answer.isEmpty())
        return;
    // A name that exists already is that configuration: nothing new is made.
    ProjectElement *made = projectSystem->findConfiguration(left->element(), answer);
    if (!made) {
        made = projectSystem->createConfiguration(left->element(), answer, false);
        // This attribute is what makes a configuration private, and what `addConfigurations()`
        // looks for.
        if (made && isPrivate)
            made->setAttribute(QStringLiteral("hidden"), QStringLiteral("Yes"), false);
        // The inheritance map is brought up to date before the lists are filled again.
        if (ProjectElement *s = solution())
            s->updateInheritenceMap();
    }
    // The left list of this view shows public configurations, so a private one does not change it.
    // `fillLeft()` selects the first row without a signal, hence the element set by hand.
    if (!isPrivate) {
        fillLeft(Configurations);
        m_element = solution();
    }
    refreshView();
    populateConfigurationFilter();
}

void ProjectManagerDialog::newPublicConfiguration() { newConfiguration(false); }
void ProjectManagerDialog::newPrivateConfiguration() { newConfiguration(true); }

void ProjectManagerDialog::deleteConfiguration()
{
    ProjectItem *left = ProjectItem::fromItem(m_left->currentItem());
    QTreeWidgetItem *current = m_settings->currentItem();
    // Headings have no parent, which keeps them from being taken for a configuration.
    if (!left || !left->element() || !left->element()->isSolution() || !current || !current->parent()
        || !projectSystem)
        return;
    if (!confirmation()(this, QStringLiteral("Delete Configuration"),
                        QStringLiteral("This cannot be undone by cancelling the dialog - continue?")))
        return;
    // Copied now, because clearing the list deletes the row that holds the name.
    const QString name = current->text(0);
    // No row may point at the configuration elements the removal frees.
    m_settings->clear();
    // Blocked so that emptying the list does not run `leftCurrentChanged()` and fill the settings
    // again in the middle of the removal.
    const bool blocked = m_left->blockSignals(true);
    m_left->clear();
    m_left->blockSignals(blocked);
    projectSystem->removeConfiguration(solution(), name);
    if (ProjectElement *s = solution())
        s->updateInheritenceMap();
    // Makes the removal permanent, together with the other edits made in the dialog so far, and
    // starts afresh: a later Cancel undoes just what follows. This is what the confirmation warns
    // about.
    projectSystem->commitTransaction();
    projectSystem->startTransaction();
    fillLeft(Configurations);
    // Replaces the old element, which the refill did not update because its signals are blocked.
    m_element = solution();
    refreshView();
    populateConfigurationFilter();
}

// ---- dependencies -----------------------------------------------------------------------------

void ProjectManagerDialog::addDependencies(QTreeWidgetItem *parent)
{
    QTreeWidgetItem *row = createChild(parent, QStringLiteral("Project Dependencies"), *getProjectDependenciesPixmap(), 0);
    if (OmbrelListViewItem *r = OmbrelListViewItem::fromItem(row))
        r->setRendition(OmbrelListViewItem::Banner);
    // Dependencies are kept in "Common" alone, so the configuration box is hidden in this view.
    addConfigurationDependencies(row, common);
    if (row->childCount() == 0)
        createChild(row, QStringLiteral("(None)"), *getProjectIconPixmap(), 0)->setDisabled(true);
}

// Lists the current dependencies first, checked and in their stored order, then the remaining
// projects in the order of the map. The element itself is left out.
void ProjectManagerDialog::addConfigurationDependencies(QTreeWidgetItem *row, const QString &configuration)
{
    if (!m_element || !projectSystem)
        return;
    int order = 0;
    // Numbers the rows from 0 as they are added. This order is both what the list sorts by and the
    // build position that `move()` exchanges and `updateDependencies()` writes.
    auto add = [&](const QString &text, bool on, bool enabled) {
        auto *r = new OmbrelListViewItem(row, row->childCount() ? row->child(row->childCount() - 1) : nullptr,
                                         {text});
        r->setPixmap(0, *getProjectIconPixmap());
        r->setCheckable(true);
        r->setOn(on);
        r->setDisabled(!enabled);
        r->setOrder(order++);
        if (OmbrelListViewItem *p = OmbrelListViewItem::fromItem(row))
            p->setRendition(OmbrelListViewItem::Banner);
    };
    QStringList listed;
    const QStringList names = projectSystem->settingFor(m_element, projectSystem->projectDependenciesClass(), configuration)
                                  .split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &name : names) {
        // Drops repeated names and names without a project: "Core;Gui;Core" gives Core at 0 and
        // Gui at 1.
        if (listed.contains(name) || !projectSystem->findProject(m_element, name))
            continue;
        listed.append(name);
        add(name, true, true);
    }
    // The projects from which the element can be reached: checking one of them would close a
    // cycle. One walk over the reversed edges instead of a dependsOn per project.
    const QMap<QString, ProjectElement *> projects = projectSystem->solutionProjects(m_element);
    // Maps a project to those that depend on it directly.
    QHash<ProjectElement *, QList<ProjectElement *>> dependents;
    for (ProjectElement *p : projects)
        for (ProjectElement *d : projectSystem->directlyDependsOn(p, configuration))
            dependents[d].append(p);
    // Collects what depends on the element, directly or through others. If App needs Gui and Gui
    // needs Core, then for Core the walk finds Gui, then App, and both are shown disabled.
    QSet<ProjectElement *> reaching;
    QList<ProjectElement *> work{m_element};
    while (!work.isEmpty()) {
        ProjectElement *p = work.takeLast();
        for (ProjectElement *q : dependents.value(p))
            if (!reaching.contains(q)) {
                // Marking a project before queueing it means it is queued once, so the walk ends
                // even if the stored dependencies already contain a cycle.
                reaching.insert(q);
                work.append(q);
            }
    }
    for (auto it = projects.cbegin(); it != projects.cend(); ++it) {
        if (it.value() == m_element)
            continue;
        // The longer text is for display: the row is unchecked and disabled, and
        // `updateDependencies()` skips it on both counts.
        if (reaching.contains(it.value()))
            add(it.key() + QStringLiteral(" (would cause cycle)"), false, false);
        else if (!listed.contains(it.key()))
            add(it.key(), false, true);
    }
}

void ProjectManagerDialog::updateDependencies()
{
    if (!m_element || !projectSystem || !m_settings->topLevelItemCount())
        return;
    QTreeWidgetItem *top = m_settings->topLevelItem(0);
    // One slot per row, filled by order and not by position in the tree. With Gui at 0, Core at 1
    // and an unchecked Net at 2, the slots are "Gui", "Core" and empty, and the stored value is
    // "Gui;Core".
    QStringList ordered(top->childCount());
    for (int i = 0; i < top->childCount(); ++i) {
        OmbrelListViewItem *row = OmbrelListViewItem::fromItem(top->child(i));
        // The range test protects the index below from an order that lies outside the slots.
        if (row && row->isCheckable() && row->isOn() && !row->isDisabled() && row->order() >= 0
            && row->order() < ordered.size())
            ordered[row->order()] = row->text(0);
    }
    ordered.removeAll(QString());
    const QString value = ordered.join(QLatin1Char(';'));
    PropertyClass *pc = projectSystem->projectDependenciesClass();
    // Compares with what the element itself holds, so an unchanged list does not write a setting.
    if (value != projectSystem->specificSettingFor(m_element, pc, common))
        projectSystem->setProperty(m_element, pc, common, value, false);
}

void ProjectManagerDialog::rightCurrentChanged()
{
    QTreeWidgetItem *current = m_settings->currentItem();
    const int view = m_view->currentIndex();
    if (view == Configurations) {
        ProjectItem *left = ProjectItem::fromItem(m_left->currentItem());
        const bool onSolution = left && left->element() && left->element()->isSolution();
        // Only a real configuration can be deleted: headings have no parent and the "(None)" row
        // is disabled.
        m_delete->setEnabled(onSolution && current && current->parent() && !current->isDisabled());
    } else if (view == Dependencies) {
        OmbrelListViewItem *row = OmbrelListViewItem::fromItem(current);
        const bool movable = row && row->isCheckable() && row->parent();
        // At the first or last position the matching button is disabled, so `move()` is not asked
        // to carry a row past the end.
        m_earlier->setEnabled(movable && row->parent()->indexOfChild(row) > 0);
        m_later->setEnabled(movable && row->parent()->indexOfChild(row) + 1 < row->parent()->childCount());
    }
}

// Swaps the order numbers of the row and its neighbour. Moving the row at 2 earlier gives the row
// at 1 the number 2 and this one the number 1, so the numbers stay unique, as
// `updateDependencies()` needs for its slots.
void ProjectManagerDialog::move(int delta)
{
    OmbrelListViewItem *row = OmbrelListViewItem::fromItem(m_settings->currentItem());
    if (!row || !row->isCheckable() || !row->parent())
        return;
    QTreeWidgetItem *parent = row->parent();
    const int d = row->order();
    for (int i = 0; i < parent->childCount(); ++i) {
        OmbrelListViewItem *other = OmbrelListViewItem::fromItem(parent->child(i));
        if (other && other != row && other->order() == d + delta) {
            other->setOrder(d);
            break;
        }
    }
    row->setOrder(d + delta);
    m_settings->setCurrentItem(row);
    // Written at once into the open transaction; then the buttons are adapted to the row's new
    // place.
    updateDependencies();
    rightCurrentChanged();
}

void ProjectManagerDialog::buildEarlier() { move(-1); }
void ProjectManagerDialog::buildLater() { move(+1); }

void ProjectManagerDialog::doubleClicked(QTreeWidgetItem *item)
{
    OmbrelListViewItem *row = OmbrelListViewItem::fromItem(item);
    // Disabled rows include the projects that would close a cycle, so those cannot be checked
    // here.
    if (!row || !row->isCheckable() || row->isDisabled())
        return;
    row->setOn(!row->isOn());
    // The check mark has to be changed first, since both update methods read the state back from
    // the rows.
    if (m_view->currentIndex() == Dependencies)
        updateDependencies();
    else if (m_view->currentIndex() == Configurations)
        updateConfigurations();
}

// ---- macros -------------------------------------------------------------------------------------

void ProjectManagerDialog::addMacros()
{
    struct Group
    {
        QString title;
        MacroSystem::MacroMap macros;
    };
    // Without a macro system both maps are empty and each heading gets its "(None)" row.
    const QList<Group> groups = {
        {QStringLiteral("System Macros"), macroSystem ? macroSystem->systemMacros() : MacroSystem::MacroMap()},
        {QStringLiteral("Global Macros"), macroSystem ? macroSystem->globalMacros() : MacroSystem::MacroMap()}};
    for (const Group &g : groups) {
        QTreeWidgetItem *top = createChild(nullptr, g.title, QPixmap(), 0);
        for (auto it = g.macros.cbegin(); it != g.macros.cend(); ++it)
            createChild(top, QStringLiteral("$(%1) = %2").arg(it.key(), dynamicValue(it.key(), it.value())),
                        *getMacroIconPixmap(), 0);
        if (top->childCount() == 0)
            createChild(top, QStringLiteral("(None)"), *getMacroIconPixmap(), 0)->setDisabled(true);
    }
}

void ProjectManagerDialog::addMacroSummary()
{
    if (!m_element || !buildSystem)
        return;
    // The high order puts this group below the system and global macros, which have order 0.
    QTreeWidgetItem *top = createChild(nullptr, QStringLiteral("Build Macros"), QPixmap(), 999);
    if (OmbrelListViewItem *t = OmbrelListViewItem::fromItem(top))
        t->setRendition(OmbrelListViewItem::Banner);
    // These depend on the selected element and the displayed configuration, which is why the
    // configuration box stays visible in the Macros view.
    const MacroSystem::MacroMap macros = buildSystem->macros(m_element, displayedConfiguration());
    for (auto it = macros.cbegin(); it != macros.cend(); ++it)
        createChild(top, QStringLiteral("$(%1) = %2").arg(it.key(), it.value()), *getMacroIconPixmap(), 0);
}

// ---- closing ------------------------------------------------------------------------------------

void ProjectManagerDialog::accept()
{
    // Drops the rows while the elements and values behind them still exist.
    m_settings->clear();
    if (m_transactionOpen && projectSystem && projectSystem->haveSolution())
        projectSystem->commitTransaction();
    // Tells the destructor that there is nothing left to roll back.
    m_transactionOpen = false;
    OmbrelDialog::accept();
}

void ProjectManagerDialog::reject()
{
    m_settings->clear();
    if (m_transactionOpen && projectSystem && projectSystem->haveSolution()) {
        // The left list has to go too: its rows may hold elements made during the transaction,
        // which the rollback frees.
        clearRows(this);
        projectSystem->rollBackTransaction();
    }
    m_transactionOpen = false;
    OmbrelDialog::reject();
}
