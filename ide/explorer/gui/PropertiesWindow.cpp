/*
 * Holds a single recorded list with its owner key and operations, and a null owner key means that
 * nothing is shown. Lists arrive through setProperties(), directly or by way of
 * setProjectProperties(), and fill() passes them to the view in the mode of the checked button
 * with the search text as filter. A selection in the view runs describe() to fill the lower pane.
 * Clearing and refreshing are ignored unless the caller's key is the recorded one. A replaced list
 * is deleted here if it calls itself transient, after the view has let go of it.
 */
#include "ide/explorer/gui/PropertiesWindow.h"

#include "ui/docking/docking/DockWindowRoster.h"
#include "foundation/Seams.h"
#include "ide/explorer/ProjectPropertyOperations.h"
#include "ide/explorer/PropertyOperations.h"
#include "ide/explorer/gui/ProjectItem.h"
#include "ide/explorer/gui/ProjectWindow.h"
#include "ide/explorer/gui/PropertyIcons.h"
#include "ide/explorer/gui/PropertyListView.h"
#include "ide/explorer/gui/PropertyListViewItem.h"
#include "project/ProjectElement.h"
#include "project/ProjectPropertyValue.h"
#include "project/ProjectSystem.h"
#include "project/PropertyInheritanceInformation.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/SearchBox.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <QHeaderView>
#include <QSplitter>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

PropertiesWindow *propertiesWindow()
{
    return roster::made<PropertiesWindow>("PropertiesWindow");
}

// What the part's row makes, for the start-up's wiring report.
DRAVO_SEAM("propertiesWindow", "project explorer", "the Project Explorer's selection shows no properties",
           [] { return propertiesWindow() != nullptr; });

namespace {

// The description pane asks room for five lines in the window's first layout: a description
// of two lines, the rule and the line that names the saved property, not a strip cut after the
// first line.
class DescriptionPane : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;
    QSize sizeHint() const override
    {
        // The width stays the browser's own; with a line spacing of 15 pixels the height is 5 * 15
        // + 16 = 91.
        return {QTextBrowser::sizeHint().width(), 5 * fontMetrics().lineSpacing() + 16};
    }
};

// The buttons are checkable but in no exclusive group, so a click on a checked button switches it
// off by itself. The sorting slots therefore set both mode buttons each time.
QToolButton *toolButton(QWidget *parent, const QPixmap &image, bool on, const QString &tip, const QString &status)
{
    auto *b = new QToolButton(parent);
    b->setIcon(image);
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setChecked(on);
    b->setToolTip(tip);
    b->setStatusTip(status);
    return b;
}

} // namespace

PropertiesWindow::PropertiesWindow(const QString &title, const QPixmap &icon, const QString &helpAnchor, QWidget *parent,
                                   const QString &name, Qt::WindowFlags flags)
    : OmbrelDockWindow(title, icon, name, parent, helpAnchor, flags)
{
    WidgetStrip *strip = toolbar();
    m_groupedButton = toolButton(strip, PropertyIcons::grouped(), true, QStringLiteral("Categorized View"),
                                 QStringLiteral("Displays properties organized by category."));
    // Connected to clicked and not to toggled: sortGrouped() and sortAlphabetic() call
    // setChecked(), which emits toggled but not clicked, so they do not start each other.
    connect(m_groupedButton, &QToolButton::clicked, this, &PropertiesWindow::sortGrouped);
    m_alphabeticButton = toolButton(strip, PropertyIcons::alphabetical(), false, QStringLiteral("Alphabetic View"),
                                    QStringLiteral("Displays properties alphabetically."));
    connect(m_alphabeticButton, &QToolButton::clicked, this, &PropertiesWindow::sortAlphabetic);
    m_detailsButton = toolButton(strip, PropertyIcons::viewDetails(), false, QStringLiteral("Property Description"),
                                 QStringLiteral("Toggles the display of property descriptions on or off."));
    m_detailsButton->setText(QStringLiteral("Property Description"));
    strip->addWidget(m_groupedButton);
    strip->addWidget(m_alphabeticButton);
    strip->addSeparator();
    strip->addWidget(m_detailsButton);
    strip->addStretch(100);
    m_search = new SearchBox(strip, "symbol-browser-filter:flat", SearchBox::ClearButton);
    m_search->setDescription(QStringLiteral("Search Properties"));
    m_search->setMinimumWidth(150);
    strip->addWidget(m_search);
    connect(m_search->lineEdit(), &QLineEdit::textChanged, this, &PropertiesWindow::searchTextChanged);

    m_configurations = new ConfigurationComboBox(this, "properties-window-configuration-combo:flat");
    m_configurations->setFocusPolicy(Qt::NoFocus);
    m_configurations->hide();
    frameLayout()->addWidget(m_configurations);
    // QComboBox emits activated for a choice by the user only, so filling the selector from
    // setElement() does not come back through configurationChanged().
    connect(m_configurations, &QComboBox::activated, this, &PropertiesWindow::configurationChanged);

    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setOpaqueResize(true);
    frameLayout()->addWidget(m_splitter, 100);
    m_view = new PropertyListView(m_splitter, "properties-window-property-view", 1);
    m_view->header()->setStretchLastSection(true);
    // Room for the descriptions; the value column takes the rest.
    m_view->header()->resizeSection(0, 200);
    m_view->setCompactView(false);
    connect(m_view->header(), &QHeaderView::sectionClicked, this, &PropertiesWindow::headerClicked);
    m_details = new DescriptionPane(m_splitter);
    QPalette p = m_details->palette();
    p.setColor(QPalette::Window, p.color(QPalette::Base));
    m_details->setPalette(p);
    m_details->setFrameStyle(QFrame::NoFrame);
    m_details->document()->setDocumentMargin(0);
    // Two lines of description, the rule and the line that names the saved property.
    m_details->setMinimumHeight(4 * fontMetrics().lineSpacing() + 16);
    // Focus given to the pane, the window or the strip goes on to the property list.
    m_details->setFocusProxy(m_view);
    // The order counts: the stretch factors and sizes below go by index, the list being 0 and the
    // pane 1.
    m_splitter->addWidget(m_view);
    m_splitter->addWidget(m_details);
    // A taller window gives its room to the list.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);

    connect(m_view, &PropertyListView::selectionChanged, this, &PropertiesWindow::propertySelected);
    setFocusProxy(m_view);
    strip->setFocusProxy(m_view);

    // Without the settings, or without this one, the pane is shown.
    EnvironmentPropertyValue *details = environment ? environment->propertyViewDetails : nullptr;
    const bool showPane = details ? details->toBool() : true;
    if (details)
        details->setValue(showPane);
    m_detailsButton->setChecked(showPane);
    m_details->setVisible(showPane);
    // Connected after the button has its first state, so that setting it does not run
    // showDetails().
    connect(m_detailsButton, &QToolButton::toggled, this, &PropertiesWindow::showDetails);

    // Grouped is the fallback: a missing setting or any text other than "Alphabetically" checks
    // the grouped button. No list is there to sort yet; fill() reads the button when one arrives.
    EnvironmentPropertyValue *mode = environment ? environment->propertiesDisplayed : nullptr;
    const bool alphabetic = mode && mode->toString() == QLatin1String("Alphabetically");
    m_alphabeticButton->setChecked(alphabetic);
    m_groupedButton->setChecked(!alphabetic);

    propertySelected(nullptr);
    // Nearly all the height goes to the list, and the pane is held at the minimum height set
    // above.
    m_splitter->setSizes({1000, 1});
}

PropertiesWindow::~PropertiesWindow()
{
    // The view stores its header sizes as it goes, and the dock window follows that setting:
    // the view goes while the dock window is still whole.
    m_view->clear();
    delete m_view;
    m_view = nullptr;
    // Comes after the view is deleted, since its rows point to values of this list.
    deleteTransient(m_list);
}

QString PropertiesWindow::dockSite(const QString &perspective) const
{
    return perspective == QLatin1String("Standard") ? QStringLiteral("*DockRightBottom") : QStringLiteral("DockRightBottom");
}

// The callback holds guarded pointers and tests each on its own, so one window being gone does not
// keep the change from the other. Binding the same operations again replaces the earlier callback.
void PropertiesWindow::bindProjectWindow(ProjectWindow *projectWindow, ProjectPropertyOperations *operations)
{
    QPointer<ProjectWindow> tree(projectWindow);
    QPointer<PropertiesWindow> self(this);
    operations->propertiesChanged = [tree, self](ProjectElement *element) {
        if (tree)
            tree->projectPropertiesChanged(element);
        if (self)
            self->projectPropertiesChanged(element);
    };
}

// The window owns only lists that report themselves transient; others are left to whoever handed
// them over. Null is accepted. Call it only once no row shows the list.
void PropertiesWindow::deleteTransient(PropertyValueList *list)
{
    if (list && list->transient())
        delete list;
}

// The grouped button alone decides the mode. Unlike the sorting slots, this neither changes the
// view's sorting nor writes the setting.
void PropertiesWindow::fill()
{
    if (m_groupedButton->isChecked())
        m_view->setGroupedProperties(m_list, m_operations, QString(), m_search->lineEdit()->text());
    else
        m_view->setFlatProperties(m_list, m_operations, m_search->lineEdit()->text());
}

// Replaces whatever is shown, whoever owns it. The steps depend on their order: note the current
// property, empty the view, delete the old list, record the new one, fill, then look for the noted
// property again.
void PropertiesWindow::setProperties(const QString &owner, QObject *object, const QString &title, PropertyValueList *list,
                                     bool focus, PropertyOperations *operations)
{
    if (owner == projectSettingsKey()) {
        m_configurations->show();
    } else {
        m_configurations->hide();
        // Another owner's list ends the project display: later element changes find no node to
        // refresh, and choosing the same node again is not taken for a repeat in
        // setProjectProperties().
        m_item = nullptr;
        m_configuration.clear();
    }
    // Read while the old rows still exist. With it the same property stays current when, for
    // example, another node or configuration is shown.
    QString saveName;
    if (auto *row = PropertyListViewItem::fromItem(m_view->currentItem()))
        if (row->propertyValue() && row->propertyValue()->propertyClass())
            saveName = row->propertyValue()->propertyClass()->saveName();
    // The filter survives a new list from the same owner and is dropped for a different one.
    // Signals are blocked because searchTextChanged() would refill the view from the old list and
    // move the focus to the search box.
    if (owner != m_owner) {
        const QSignalBlocker block(m_search->lineEdit());
        m_search->lineEdit()->clear();
    }
    if (!m_owner.isNull()) {
        m_view->setCurrentItem(nullptr);
        m_view->clear();
        // The same list may be handed in again; deleting it here would leave the new pointer
        // dangling.
        if (m_list != list)
            deleteTransient(m_list);
        m_list = nullptr;
    }
    // A null key is stored as a non-null string, because a null m_owner stands for an empty
    // window.
    m_owner = owner.isNull() ? QStringLiteral("") : owner;
    m_list = list;
    m_object = object;
    m_operations = operations;
    if (focus)
        m_view->setFocus();
    m_view->headerItem()->setText(0, title);
    fill();
    focusAttribute(saveName);
}

// A late call from a former owner does nothing: if A's list was replaced by B's, A clearing its
// own leaves B's on show.
void PropertiesWindow::clearProperties(const QString &owner)
{
    if (m_owner.isNull() || owner != m_owner)
        return;
    m_view->setCurrentItem(nullptr);
    if (m_groupedButton->isChecked())
        m_view->setGroupedProperties(nullptr, nullptr, QString(), QString());
    else
        m_view->setFlatProperties(nullptr, nullptr, QString());
    // The view was given a null list first, so no row refers to this one any more.
    deleteTransient(m_list);
    m_owner = QString();
    m_list = nullptr;
    m_object = nullptr;
    m_operations = nullptr;
    if (owner == projectSettingsKey()) {
        m_configurations->clear();
        m_configurations->hide();
    }
    propertySelected(nullptr);
}

// Swaps the list under the same owner without touching the title, the filter or the configuration
// selector. The view moves to the new list before the old one is deleted, and a list passed in
// again is kept.
void PropertiesWindow::refreshProperties(const QString &owner, PropertyValueList *list, PropertyOperations *operations)
{
    if (m_owner.isNull() || owner != m_owner)
        return;
    PropertyValueList *previous = m_list;
    m_operations = operations;
    m_list = list;
    m_view->refresh(list, false, operations);
    if (previous != list)
        deleteTransient(previous);
}

// Walks all rows, nested ones included, and makes the first one with this save name current. Rows
// without a property value are passed over, and without a match the current row stays. An empty
// name is turned away because it would match a property class that has no save name.
void PropertiesWindow::focusAttribute(const QString &saveName)
{
    if (saveName.isEmpty())
        return;
    for (QTreeWidgetItemIterator it(m_view); *it; ++it) {
        auto *row = PropertyListViewItem::fromItem(*it);
        if (row && row->propertyValue() && row->propertyValue()->propertyClass()
            && row->propertyValue()->propertyClass()->saveName() == saveName) {
            m_view->setCurrentItem(row);
            return;
        }
    }
}

// Shows a node's properties for a configuration. An empty configuration means the one in the
// selector if the node's element has it, otherwise the common one. With "Debug" in the selector, a
// node that knows Debug opens with Debug, and one that does not opens with commonConfiguration().
void PropertiesWindow::setProjectProperties(ProjectItem *item, const QString &configuration, const QString &focusName,
                                            PropertyOperations *operations)
{
    QString shown = configuration;
    if (shown.isEmpty() && item && item->element() && projectSystem) {
        const QString chosen = m_configurations->configuration();
        if (projectSystem->configurations(item->element(), 7).contains(chosen))
            shown = chosen;
    }
    if (shown.isEmpty())
        shown = ProjectPropertyValue::commonConfiguration();
    // The node and configuration are already on show, so only the current row moves; the list is
    // not fetched or filled again.
    if (item && item == m_item && shown == m_configuration) {
        focusAttribute(focusName);
        return;
    }
    PropertyValueList *list = item ? item->properties(shown) : nullptr;
    if (!list) {
        m_view->clear();
        m_configurations->hide();
    } else {
        m_configurations->setElement(item->element(), shown);
        // Focus is not requested, so picking a node in the tree leaves the keyboard there.
        setProperties(projectSettingsKey(), this, item->text(0) + QStringLiteral(" Properties"), list, false, operations);
    }
    // Set after setProperties(), which resets both for other owners. projectPropertiesChanged()
    // and configurationChanged() work from these two.
    m_item = item;
    m_configuration = shown;
    focusAttribute(focusName);
}

// Forgets the node even when another owner's list is showing. m_item is a plain pointer that
// projectPropertiesChanged() follows, so this has to happen before the shown node is deleted.
void PropertiesWindow::clearProjectProperties()
{
    clearProperties(projectSettingsKey());
    m_item = nullptr;
    m_configuration.clear();
}

// Acts only if the changed element is the one on show under the project key. When the node has no
// list to give, the present rows stay.
void PropertiesWindow::projectPropertiesChanged(ProjectElement *element)
{
    if (!m_item || m_item->element() != element || m_owner != projectSettingsKey())
        return;
    PropertyValueList *fresh = m_item->properties(m_configuration);
    if (!fresh)
        return;
    // The rows take the fresh values; the recorded list gives way to it so that no row is left
    // pointing into a deleted list.
    PropertyValueList *previous = m_list;
    // The title names the element as its row does now (a rename changes both).
    m_view->headerItem()->setText(0, m_item->text(0) + QStringLiteral(" Properties"));
    m_view->refresh(fresh, true, m_operations);
    m_list = fresh;
    if (previous != fresh)
        deleteTransient(previous);
    // The current row can stay the same through the refresh while its value now comes from
    // elsewhere, so the description is rebuilt explicitly.
    propertySelected(m_view->currentItem());
}

void PropertiesWindow::setConfiguration(ProjectElement *element, const QString &configuration)
{
    m_configurations->setElement(element, configuration);
}

void PropertiesWindow::find()
{
    m_search->lineEdit()->setFocus();
}

void PropertiesWindow::redrawProperties()
{
    m_view->viewport()->update();
}

// Compares the pointers only, so a request for a list that is no longer shown is ignored without
// looking into it.
void PropertiesWindow::redrawPropertyListProperties(PropertyValueList *list)
{
    if (list == m_list)
        m_view->viewport()->update();
}

// Stores the mode, refills with the current filter and then sets both buttons. It also serves a
// click on the second header column and each filter change in this mode.
void PropertiesWindow::sortAlphabetic()
{
    m_view->setSorting(1, true);
    if (environment && environment->propertiesDisplayed)
        environment->propertiesDisplayed->setValue(QStringLiteral("Alphabetically"));
    m_view->setFlatProperties(m_list, m_operations, m_search->lineEdit()->text());
    m_groupedButton->setChecked(false);
    m_alphabeticButton->setChecked(true);
}

// The counterpart for categories, also reached from the first header column.
void PropertiesWindow::sortGrouped()
{
    m_view->setSorting(0, true);
    if (environment && environment->propertiesDisplayed)
        environment->propertiesDisplayed->setValue(QStringLiteral("Categorically"));
    m_view->setGroupedProperties(m_list, m_operations, QString(), m_search->lineEdit()->text());
    m_groupedButton->setChecked(true);
    m_alphabeticButton->setChecked(false);
}

void PropertiesWindow::showDetails(bool on)
{
    if (environment && environment->propertyViewDetails)
        environment->propertyViewDetails->setValue(on);
    // When the button itself started this, its state already matches and no second toggled signal
    // follows.
    m_detailsButton->setChecked(on);
    m_details->setVisible(on);
}

// Reloads the same node for the chosen configuration. No property name is needed, as
// setProperties() brings the current one back; choosing the configuration already shown changes
// nothing.
void PropertiesWindow::configurationChanged()
{
    setProjectProperties(m_item, m_configurations->configuration(), QString(), m_operations);
}

// Builds the pane's text from the long description, then where the value is inherited, then the
// save name. A value inherited from App in Debug and saved as Level gets both extra lines, each
// under a rule.
QString PropertiesWindow::describe(QTreeWidgetItem *item)
{
    auto *row = PropertyListViewItem::fromItem(item);
    if (!row || !row->propertyValue() || !row->propertyValue()->propertyClass())
        return QStringLiteral("<p>(No Property)</p>");
    PropertyValue *value = row->propertyValue();
    PropertyClass *cls = value->propertyClass();
    // The long description may hold markup; names from project files are escaped.
    QString text = QStringLiteral("<p>") + cls->longDescription();
    // Only project values carry inheritance; for other kinds the cast gives null and the line is
    // left out. Of several sources the first is named.
    if (auto *pv = dynamic_cast<ProjectPropertyValue *>(value)) {
        const PropertyInheritanceInformation info = pv->inheritanceInformation();
        if (!info.isEmpty() && info.first().element)
            text += QStringLiteral("<hr height=\"1\" color=\"#9EB6CE\"/>Inherited from <b>%1</b> in configuration <b>%2</b>.")
                        .arg(info.first().element->getName().toHtmlEscaped(), info.first().configuration.toHtmlEscaped());
    }
    if (!cls->saveName().isEmpty())
        text += QStringLiteral("<hr height=\"1\" color=\"#9EB6CE\"/>Property saved as <b>%1</b>.</p>")
                    .arg(cls->saveName().toHtmlEscaped());
    return text;
}

void PropertiesWindow::propertySelected(QTreeWidgetItem *item)
{
    m_details->setHtml(describe(item));
}

void PropertiesWindow::headerClicked(int section)
{
    if (section == 0)
        sortGrouped();
    else if (section == 1)
        sortAlphabetic();
}

// Refills by way of the sorting slot of the current mode, so each change of the text also stores
// that mode again.
void PropertiesWindow::searchTextChanged()
{
    if (m_groupedButton->isChecked())
        sortGrouped();
    else
        sortAlphabetic();
    // Keeps typing in the search box, whatever the refill did to the focus.
    m_search->lineEdit()->setFocus();
}
