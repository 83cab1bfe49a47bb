/*
 * Builds the pages of the installer wizard and ties their controls to the state they edit. That
 * state lives outside the pages: the DestDir and ProgramFolderDir macros, the application's mode,
 * and the install flag of each configuration item. Item and mode changes come back as signals,
 * which keep check boxes, tree icons and radio buttons in step. The progress page is driven by the
 * starting, finished and skipped signals of the configuration list. Pages read that list in their
 * constructors, so it must be in place before they are built.
 */
#include "setup/InstallPages.h"

#include "foundation/QTxProcess.h"
#include "setup/InstallDialogs.h"
#include "setup/InstallImages.h"
#include "setup/core/InstallDesktopItems.h"
#include "setup/core/InstallMacros.h"
#include "setup/core/InstallSettingItems.h"
#include "ui/toolkit/widgets/OmbrelProgressBar.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The ampersand marks the letter that works as the keyboard shortcut of the button.
const QString kNext = QStringLiteral("&Next>");
const QString kBack = QStringLiteral("<&Back");
const QString kHelp = QStringLiteral("&Help");
const QString kCancel = QStringLiteral("&Cancel");

// The spacer has no size of its own but takes up spare height, so whatever is added after it is
// pushed to the bottom of the page.
void addExpandingSpace(QVBoxLayout *layout)
{
    layout->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Expanding));
}
} // namespace

// Macros in the text are expanded once, here; a macro that changes later doesn't alter a page
// already built.
InstallTextDialog::InstallTextDialog(InstallApplication *application, InstallWizard *wizard, const QString &title,
                                     const QString &description, const QString &text, int flags,
                                     const QString &nextText, const QString &backText, const QString &helpText,
                                     const QString &cancelText)
    : InstallWizardDialog(application, wizard, title, description, flags, nextText, backText, helpText, cancelText)
{
    m_text = new QLabel(InstallMacros::expand(text), this);
    m_text->setTextFormat(Qt::RichText);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout()->addWidget(m_text);
    addExpandingSpace(layout());
}

// Unlike the constructor, this shows the text as given, so a caller that uses macros must expand
// them first.
void InstallTextDialog::setText(const QString &text)
{
    m_text->setText(text);
}

QString InstallTextDialog::text() const
{
    return m_text->text();
}

// Passing page->list() to the base constructor inserts the entry into the tree, which then owns
// it. The box starts from the item's current choice, and an inactive item is greyed out. The last
// call hands that same choice back to the item.
InstallConfigurationItemCheckBox::InstallConfigurationItemCheckBox(const QString &title, const QString &description,
                                                                   InstallCheckBoxDialog *page,
                                                                   InstallConfigurationItem *item)
    : QTreeWidgetItem(page->list(), QStringList{title}), m_item(item), m_description(description)
{
    connect(item, &InstallConfigurationItem::willInstallChanged, this, &InstallConfigurationItemCheckBox::willInstallChanged);
    setDisabled(!item->isActive());
    setCheckState(0, item->willInstall() ? Qt::Checked : Qt::Unchecked);
    stateChange(item->willInstall());
}

// Passes the box's state to the item. The false second argument is the one choose() uses for a
// single feature; true goes with its entry for all subfeatures.
void InstallConfigurationItemCheckBox::stateChange(bool on)
{
    m_item->setInstall(on, false);
}

// Follows a change made to the item elsewhere, for example on the custom setup page. The
// comparison ends the circle of signals: setCheckState() raises itemChanged, whose handler calls
// stateChange() and so setInstall(), which may signal again. By then the box already matches and
// nothing more is written. The disabled state is refreshed first, even if the check mark stays as
// it is.
void InstallConfigurationItemCheckBox::willInstallChanged(int install)
{
    setDisabled(!m_item->isActive());
    const Qt::CheckState state = install ? Qt::Checked : Qt::Unchecked;
    if (checkState(0) != state) {
        setCheckState(0, state);
        stateChange(install != 0);
    }
}

// The unnamed string parameter is accepted and ignored. The handlers are connected here, before a
// derived page's constructor adds its entries.
InstallCheckBoxDialog::InstallCheckBoxDialog(InstallApplication *application, InstallWizard *wizard, const QString &title,
                                             const QString &description, const QString &text, const QString &,
                                             int flags, const QString &nextText, const QString &backText,
                                             const QString &helpText, const QString &cancelText)
    : InstallTextDialog(application, wizard, title, description, text, flags, nextText, backText, helpText, cancelText)
{
    m_list = new QTreeWidget(this);
    m_list->setColumnCount(1);
    m_list->setHeaderLabels({QStringLiteral("Item")});
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Entries appear in order of their titles, whatever order addCheck() is called in.
    m_list->setSortingEnabled(true);
    m_list->sortByColumn(0, Qt::AscendingOrder);
    layout()->addWidget(m_list);
    m_descriptionLabel = new QLabel(this);
    m_descriptionLabel->setTextFormat(Qt::RichText);
    m_descriptionLabel->setWordWrap(true);
    layout()->addWidget(m_descriptionLabel);
    layout()->addSpacerItem(new QSpacerItem(0, 110, QSizePolicy::Fixed, QSizePolicy::Expanding));
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &InstallCheckBoxDialog::selectionChanged);
    // A click on the box: the entry's item follows.
    connect(m_list, &QTreeWidget::itemChanged, this, [](QTreeWidgetItem *node, int) {
        // itemChanged reports any change to a node, not just a click on its box, so the state is
        // read back from the box. Nodes of another type fail the cast and are skipped.
        if (auto *entry = dynamic_cast<InstallConfigurationItemCheckBox *>(node))
            entry->stateChange(entry->checkState(0) == Qt::Checked);
    });
    // Nothing is selected yet; this call puts the bare heading into the description label.
    selectionChanged();
}

// Both strings are macro-expanded, so derived pages can pass them raw. The entry puts itself into
// the tree, and the returned pointer is for reference: the caller must not delete it.
InstallConfigurationItemCheckBox *InstallCheckBoxDialog::addCheck(const QString &title, const QString &description,
                                                                  InstallConfigurationItem *item)
{
    return new InstallConfigurationItemCheckBox(InstallMacros::expand(title), InstallMacros::expand(description), this, item);
}

int InstallCheckBoxDialog::count() const
{
    return m_list->topLevelItemCount();
}

// Single selection means the list holds one node at most. The full stop is added here, so a
// description is best written without one: "Sample files" is shown as "Sample files."
void InstallCheckBoxDialog::selectionChanged()
{
    QString text = QStringLiteral("<b>Description:</b> ");
    const QList<QTreeWidgetItem *> selected = m_list->selectedItems();
    if (!selected.isEmpty())
        if (auto *entry = dynamic_cast<InstallConfigurationItemCheckBox *>(selected.first()))
            text += entry->description() + QLatin1Char('.');
    m_descriptionLabel->setText(text);
}

namespace {

// Without a configuration list the result is empty and the page simply shows no entries. Callers
// cast the items to the type that belongs to the class name, so the name and the cast must be
// changed together.
QList<InstallConfigurationItem *> itemsOf(InstallApplication *application, const char *className)
{
    QList<InstallConfigurationItem *> items;
    if (InstallConfigurationList *list = application->getConfigurationList())
        list->find(QString::fromLatin1(className), items);
    return items;
}

} // namespace

InstallOptionalDialog::InstallOptionalDialog(InstallApplication *application, InstallWizard *wizard)
    : InstallCheckBoxDialog(application, wizard, QStringLiteral("Additional Components"),
                            QStringLiteral("Select the additional components to install."),
                            QStringLiteral("The installer can install the following additional components.<p>Select "
                                           "required components, then click Next to continue."),
                            QString(), 0, kNext, kBack, kHelp, kCancel)
{
    const QList<InstallConfigurationItem *> items = itemsOf(application, "InstallConfigurationItem");
    // Keeps visible items of the optional level. Items of the minimal, typical and full levels are
    // left to the configuration and custom setup pages. An item named Samples is listed as
    // "Install Samples".
    for (InstallConfigurationItem *item : items)
        if (item->isVisible() && item->installationLevel() == InstallConfigurationItem::optionalInstallation)
            addCheck(QStringLiteral("Install ") + item->name(), item->getDescription(), item);
}

InstallEnvironmentVariablesDialog::InstallEnvironmentVariablesDialog(InstallApplication *application, InstallWizard *wizard)
    : InstallCheckBoxDialog(application, wizard, QStringLiteral("Update Environment Variables"),
                            QStringLiteral("Select the environment variables that you want to update."),
                            QStringLiteral("The installer can update the following environment variables in order to "
                                           "run $(Product) $(Version).<p>Select the environment variables you want to "
                                           "update, then click Next to continue."),
                            QString(), 0, kNext, kBack, kHelp, kCancel)
{
    // The class name asked for here is what justifies the static_cast below; a different name
    // could hand it objects without variable().
    const QList<InstallConfigurationItem *> items = itemsOf(application, "InstallSystemEnvironmentConfigurationItem");
    for (InstallConfigurationItem *item : items)
        if (item->isVisible())
            addCheck(QStringLiteral("Update ") + static_cast<InstallEnvironmentConfigurationItem *>(item)->variable(),
                     QString(), item);
}

InstallAssociateFilesDialog::InstallAssociateFilesDialog(InstallApplication *application, InstallWizard *wizard)
    : InstallCheckBoxDialog(application, wizard, QStringLiteral("Associate Files"),
                            QStringLiteral("Select the file types you want to associate with $(Product)."),
                            QStringLiteral("The installer can associate the following file types with $(Product) "
                                           "$(Version).<p>Select the files you want associate, then click Next to "
                                           "continue."),
                            QString(), 0, kNext, kBack, kHelp, kCancel)
{
    // As on the environment page, the cast below depends on this class name. An extension of
    // ".abc" gives the title ".abc Files", and the association's description is shown when the
    // entry is selected.
    const QList<InstallConfigurationItem *> items = itemsOf(application, "InstallFileAssociationConfigurationItem");
    for (InstallConfigurationItem *item : items)
        if (item->isVisible()) {
            auto *association = static_cast<InstallFileAssociationConfigurationItem *>(item);
            addCheck(association->extension() + QStringLiteral(" Files"), association->description(), item);
        }
}

// Lets the user type or browse for the target folder. The page keeps no copy of the path: the
// DestDir macro holds it, the field shows it, and textChanged() and update() carry it each way.
InstallChooseDestinationDialog::InstallChooseDestinationDialog(InstallApplication *application, InstallWizard *wizard)
    : InstallWizardDialog(application, wizard, QStringLiteral("Choose Destination Location"),
                          QStringLiteral("Select folder where Setup will install files."), 0, kNext, kBack, kHelp, kCancel)
{
    auto *body = new QLabel(InstallMacros::expand(QStringLiteral(
                                "Setup will install $(Product) $(Version) in the following folder.<p>To install to "
                                "this folder, click Next. To install to a different folder, click Browse and select "
                                "another folder.")),
                            this);
    body->setWordWrap(true);
    layout()->addWidget(body);
    addExpandingSpace(layout());
    auto *group = new QGroupBox(QStringLiteral("Destination Folder"), this);
    auto *row = new QHBoxLayout(group);
    m_field = new QLineEdit(group);
    row->addWidget(m_field);
    auto *browseButton = new QToolButton(group);
    browseButton->setText(QStringLiteral("..."));
    row->addWidget(browseButton);
    layout()->addWidget(group);
    connect(m_field, &QLineEdit::textChanged, this, &InstallChooseDestinationDialog::textChanged);
    connect(browseButton, &QToolButton::clicked, this, &InstallChooseDestinationDialog::browse);
    // Runs after the connections are made, so filling the field also sends the expanded path
    // through textChanged() and back into DestDir.
    update();
}

// Reloads the field from the macro. If DestDir is set somewhere else, the field shows the new
// value after this has run again. Setting the same text raises no textChanged, so the two methods
// can't call each other endlessly.
void InstallChooseDestinationDialog::update()
{
    m_field->setText(InstallMacros::expand(QStringLiteral("$(DestDir)")));
}

// Stores each edit at once, so the macro is up to date whenever the user leaves the page and no
// separate step is needed to commit it. It also means that DestDir holds half-typed paths while
// the user is typing.
void InstallChooseDestinationDialog::textChanged(const QString &text)
{
    InstallMacros::set(QStringLiteral("DestDir"), text);
}

void InstallChooseDestinationDialog::browse()
{
    const QString answer = QFileDialog::getExistingDirectory(this, QStringLiteral("Please select destination folder."),
                                                             InstallMacros::expand(QStringLiteral("$(DestDir)")));
    // An empty answer means the folder dialog was cancelled; returning here keeps the earlier
    // destination.
    if (answer.isEmpty())
        return;
    // The macro has to be set before update(), which reads the field's new text from it. In the
    // other order the old path would stay on show.
    InstallMacros::set(QStringLiteral("DestDir"), answer);
    update();
}

// Works like the destination page, with the ProgramFolderDir macro as the store and no browse
// button. The body text holds no macros and so goes to the label unexpanded.
InstallProgramFolderDialog::InstallProgramFolderDialog(InstallApplication *application, InstallWizard *wizard)
    : InstallWizardDialog(application, wizard, QStringLiteral("Select Program Folder"),
                          QStringLiteral("Please select a program folder."), 0, kNext, kBack, kHelp, kCancel)
{
    auto *body = new QLabel(QStringLiteral("Setup will add program icons to the Program Folder below.<p>You may type a "
                                           "new folder name. Click Next to continue."),
                            this);
    body->setWordWrap(true);
    layout()->addWidget(body);
    addExpandingSpace(layout());
    auto *group = new QGroupBox(QStringLiteral("Program Folder"), this);
    auto *row = new QHBoxLayout(group);
    m_field = new QLineEdit(group);
    row->addWidget(m_field);
    layout()->addWidget(group);
    connect(m_field, &QLineEdit::textChanged, this, &InstallProgramFolderDialog::textChanged);
    // Comes after the connection for the same reason as on the destination page: the first fill
    // also writes the expanded name back into the macro.
    update();
}

void InstallProgramFolderDialog::update()
{
    m_field->setText(InstallMacros::expand(QStringLiteral("$(ProgramFolderDir)")));
}

void InstallProgramFolderDialog::textChanged(const QString &text)
{
    InstallMacros::set(QStringLiteral("ProgramFolderDir"), text);
}

// Offers the four kinds of installation as radio buttons and keeps them in step with the
// application's mode in both directions. A click goes through update() to setMode(), and
// modeChanged comes back to installationModeChanged().
InstallConfigurationDialog::InstallConfigurationDialog(InstallApplication *application, InstallWizard *wizard)
    : InstallWizardDialog(application, wizard, QStringLiteral("Choose Configuration"),
                          QStringLiteral("Select the type of installation to carry out."), 0, kNext, kBack, kHelp, kCancel)
{
    auto *box = new QGroupBox(QStringLiteral("Configuration"), this);
    auto *grid = new QGridLayout(box);
    m_group = new QButtonGroup(this);
    // The row number becomes the button's id and is cast straight to InstallApplication::Mode, so
    // the rows must stay in the order of that enum. Clicking Full, row 2, sets Mode(2).
    static const char *const rows[][2] = {
        {"Minimal", "Install the minimum number of files required for installation"},
        {"Typical", "Install all the files required for most users"},
        {"Full", "Install all files"},
        {"Custom", "Manually select the files to install"},
    };
    for (int id = 0; id < 4; ++id) {
        auto *radio = new QRadioButton(QString::fromLatin1(rows[id][0]), box);
        m_group->addButton(radio, id);
        grid->addWidget(radio, id, 0);
        grid->addWidget(new QLabel(QString::fromLatin1(rows[id][1]), box), id, 1);
    }
    layout()->addWidget(box);
    // The buttons must already be in the group, because this looks one up by id to check it.
    installationModeChanged(application->mode());
    connect(application, &InstallApplication::modeChanged, this, &InstallConfigurationDialog::installationModeChanged);
    // idClicked is raised by the user's clicks and not by setChecked(), so checking a button to
    // follow a mode change doesn't call update() again.
    connect(m_group, &QButtonGroup::idClicked, this, &InstallConfigurationDialog::update);
    addExpandingSpace(layout());
}

void InstallConfigurationDialog::update(int id)
{
    if (id >= 0 && id <= 3)
        application()->setMode(InstallApplication::Mode(id));
}

// The argument is ignored in favour of the application's current mode. Modes above 3, such as the
// 4 to 6 of the maintenance page, have no button here; button() would return null for them, so the
// range check leaves the last selection standing.
void InstallConfigurationDialog::installationModeChanged(InstallApplication::Mode)
{
    const int mode = application()->mode();
    if (mode >= 0 && mode <= 3)
        m_group->button(mode)->setChecked(true);
}

// A null parent makes the node a top-level one. Either way the tree takes ownership. The
// connection keeps the icon right when the item is switched from another page or through another
// node.
CustomItem::CustomItem(QTreeWidget *tree, QTreeWidgetItem *parent, InstallConfigurationItem *item) : m_item(item)
{
    if (parent)
        parent->addChild(this);
    else
        tree->addTopLevelItem(this);
    connect(item, &InstallConfigurationItem::willInstallChanged, this, &CustomItem::update);
    update();
}

// The icon shows what the user has chosen for the feature, not whether it is on the disk now;
// onSelection() gives the present status in words.
void CustomItem::update()
{
    setText(1, m_item->name());
    setIcon(0, m_item->willInstall() ? getSetupInstalledItemPixmap() : getSetupNotInstalledItemPixmap());
}

// Shows the features as a tree with an icon to click and a panel describing the current node. The
// configuration list fills the tree by calling back into add().
InstallCustomSetupDialog::InstallCustomSetupDialog(InstallApplication *application, InstallWizard *wizard)
    : InstallWizardDialog(application, wizard, QStringLiteral("Custom Setup"),
                          QStringLiteral("Select the program features that you want to install"), 0, kNext, kBack, kHelp,
                          kCancel)
{
    layout()->addWidget(new QLabel(QStringLiteral("Click on an icon in the list below to change how a feature is installed."), this));
    layout()->addSpacing(10);
    m_tree = new QTreeWidget(this);
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({QStringLiteral("Icon"), QStringLiteral("Name")});
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    // Keeps the nodes in the order in which add() receives them.
    m_tree->setSortingEnabled(false);
    // Views shrink icons to their own icon size, so it is set to the 33 x 17 of the state
    // pictures.
    m_tree->setIconSize(getSetupInstalledItemPixmap().size());
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    layout()->addWidget(m_tree);
    m_information = new QLabel(this);
    m_information->setTextFormat(Qt::RichText);
    m_information->setWordWrap(true);
    layout()->addWidget(m_information);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) { onSelection(node); });
    connect(m_tree, &QTreeWidget::itemClicked, this, &InstallCustomSetupDialog::mouseButtonClicked);
    // Fills the panel with its three headings before a node is current.
    onSelection(nullptr);
    if (InstallConfigurationList *list = application->getConfigurationList())
        list->buildVisible(this, nullptr, false);
    // Has to follow the filling of the tree, since it opens the nodes that exist at the time of
    // the call.
    m_tree->expandAll();
}

// The context is an opaque handle for the parent node, null at the top level. CustomItem has
// QTreeWidgetItem as one of several bases, so the pointer must be converted to that base before it
// becomes a void pointer. Returned as a plain CustomItem pointer, it could carry a different
// address and the cast back on the next call would be wrong.
void *InstallCustomSetupDialog::add(void *context, InstallConfigurationItem *item)
{
    return static_cast<QTreeWidgetItem *>(new CustomItem(m_tree, static_cast<QTreeWidgetItem *>(context), item));
}

void InstallCustomSetupDialog::onSelection(QTreeWidgetItem *node)
{
    // Both tables are indexed directly by enum values: level 0 gives the minimal text and level 3
    // "Optional installation.", status 0 gives "Not currently installed." A value added to either
    // enum needs its string here, or the lookup runs past the end.
    static const char *const levels[] = {"Required for minimal installation.", "Required for typical installation.",
                                         "Required for full installation.", "Optional installation."};
    static const char *const states[] = {"Not currently installed.", "Only partially installed.", "Currently installed."};
    // The cast yields null for a null node too, which is how the constructor's call ends up with
    // the headings alone.
    auto *custom = dynamic_cast<CustomItem *>(node);
    QString text = QStringLiteral("<b>Description:</b> ");
    if (custom && !custom->item()->getDescription().isEmpty())
        text += custom->item()->getDescription() + QLatin1Char('.');
    text += QStringLiteral("<p><b>Installation Level:</b> ");
    if (custom)
        text += QString::fromLatin1(levels[custom->item()->installationLevel()]);
    text += QStringLiteral("<p><b>Status:</b> ");
    if (custom)
        text += QString::fromLatin1(states[custom->item()->isInstalled()]);
    m_information->setText(text);
}

void InstallCustomSetupDialog::mouseButtonClicked(QTreeWidgetItem *node, int column)
{
    auto *custom = dynamic_cast<CustomItem *>(node);
    // itemClicked reports the left button only; the name column opens nothing.
    if (!custom || column != 0)
        return;
    QMenu menu(this);
    QAction *install = menu.addAction(QIcon(getSetupInstalledPixmap()),
                                      QStringLiteral("This feature will be installed on the local hard drive."));
    QAction *all = menu.addAction(QIcon(getSetupInstalledSubPixmap()),
                                  QStringLiteral("This feature, and all subfeatures, will be installed on the local hard drive."));
    menu.addSeparator();
    QAction *none = menu.addAction(QIcon(getSetupNotInstalledPixmap()), QStringLiteral("This feature will not be available."));
    // Blocks until the menu closes and returns null if the user dismisses it, in which case
    // nothing changes.
    QAction *chosen = menu.exec(QCursor::pos());
    // Turns the menu entry into the number that choose() expects: 0 for this feature, 1 for it
    // with its subfeatures, 2 for not available. The final -1 lands in the default branch there.
    if (chosen)
        choose(custom, chosen == install ? 0 : chosen == all ? 1 : chosen == none ? 2 : -1);
}

// Carries out a menu choice without needing the menu, so it can be called directly with a node and
// a number.
void InstallCustomSetupDialog::choose(CustomItem *node, int choice)
{
    if (!node)
        return;
    InstallConfigurationItem *item = node->item();
    switch (choice) {
    case 1:
        item->setInstall(true, true);
        // Choice 1 first switches on the whole branch below the feature and then needs the same
        // walk up through the parents as choice 0.
        [[fallthrough]];
    case 0:
        // Switches on the feature and each of its ancestors, so it doesn't end up chosen under a
        // parent that is off. For C under B under A, this sets C, then B, then A. The false
        // argument keeps siblings out of it.
        for (InstallConfigurationItem *i = item; i; i = i->parent())
            i->setInstall(true, false);
        break;
    case 2:
        // A component of the minimal level is dropped only after a clear Yes. No is the default
        // button, and any other result, such as the 0 of a box that was closed, returns with the
        // item unchanged.
        if (item->installationLevel() == InstallConfigurationItem::minimalInstallation &&
            installAsk(QStringLiteral("Remove ") + item->name() + QLatin1Char('?'),
                       QStringLiteral("The ") + item->name() +
                           QStringLiteral(" component is required for the minimal installation.<p>Are you sure you "
                                          "want to remove it?"),
                       InstallYes | InstallNo, InstallNo) != InstallYes)
            return;
        item->setInstall(false, false);
        break;
    default:
        break;
    }
    // One choice can alter parents and subfeatures as well, so the whole tree is refreshed. The
    // iterator visits nested nodes, not just the top level.
    QTreeWidgetItemIterator it(m_tree);
    for (; *it; ++it)
        if (auto *custom = dynamic_cast<CustomItem *>(*it))
            custom->update();
}

// Shows the progress of the running item and of the whole job. The Back and Next buttons are
// disabled from the start. The page connects to the list's signals here, so a list created later
// wouldn't move the bars.
InstallProgressDialog::InstallProgressDialog(InstallApplication *application, InstallWizard *wizard, const QString &title,
                                             const QString &description)
    : InstallWizardDialog(application, wizard, title, description, DisableBack | DisableNext, kNext, kBack, kHelp, kCancel)
{
    layout()->setSpacing(4);
    m_item = new QLabel(this);
    m_task = new QLabel(this);
    layout()->addWidget(m_item);
    layout()->addWidget(m_task);
    layout()->addWidget(new InstallSpacer(this, 8, 0, QSizePolicy::Fixed, QSizePolicy::Fixed));
    m_currentHeading = new QLabel(QStringLiteral("Current Progress"), this);
    layout()->addWidget(m_currentHeading);
    m_current = new OmbrelProgressBar(this);
    layout()->addWidget(m_current);
    layout()->addWidget(new InstallSpacer(this, 8, 0, QSizePolicy::Fixed, QSizePolicy::Fixed));
    layout()->addWidget(new QLabel(QStringLiteral("Total Progress"), this));
    m_total = new OmbrelProgressBar(this);
    layout()->addWidget(m_total);
    layout()->addWidget(new InstallSpacer(this, 0, 0, QSizePolicy::Fixed, QSizePolicy::Expanding));
    if (InstallConfigurationList *list = application->getConfigurationList()) {
        connect(list, &InstallConfigurationList::starting, this, &InstallProgressDialog::starting);
        connect(list, &InstallConfigurationList::finished, this, &InstallProgressDialog::finished);
        connect(list, &InstallConfigurationList::skipped, this, &InstallProgressDialog::skipped);
    }
    showCurrentProgress(true);
}

// Lets pending paints and clicks through while the work that sent the signal is still going on, so
// labels and bars show their new values. Handlers of user input, Cancel among them, can therefore
// run in the middle of an item.
void InstallProgressDialog::processEvents()
{
    QApplication::processEvents();
}

// The count of finished items is cleared and the total worked out afresh each time the page is
// opened. QWidget::show() isn't virtual, so a call through a QWidget pointer would skip both
// steps.
void InstallProgressDialog::show()
{
    m_done = 0;
    update();
    QWidget::show();
}

// Recalculates at once, so the title and the number of steps reflect the items as they stand at
// this call.
void InstallProgressDialog::setMode(InstallProgressDialog::Mode mode)
{
    m_mode = mode;
    update();
}

// Works out the title and the number of total steps for the mode. The second argument of count()
// is true for work that installs and false for removal. If the counts for true are 4 not
// installed, 1 partial and 5 full, Installing has 4 + 1 = 5 steps and Repairing 10, since repair
// includes complete items. Without a list the total is 0.
void InstallProgressDialog::update()
{
    InstallConfigurationList *list = application()->getConfigurationList();
    using S = InstallConfigurationItem;
    int total = 0;
    QString title;
    bool current = true;
    switch (m_mode) {
    case Installing:
        title = QStringLiteral("Installing");
        total = list ? list->count(S::notInstalled, true) + list->count(S::partiallyInstalled, true) : 0;
        break;
    case Removing:
        title = QStringLiteral("Removing");
        total = list ? list->count(S::fullyInstalled, false) + list->count(S::partiallyInstalled, false) : 0;
        break;
    case Repairing:
        title = QStringLiteral("Repairing");
        total = list ? list->count(S::notInstalled, true) + list->count(S::partiallyInstalled, true) +
                           list->count(S::fullyInstalled, true)
                     : 0;
        break;
    case Upgrading:
        title = QStringLiteral("Upgrading");
        // Allows two steps for each item, so 12 items give 24. The bar reaches its end when
        // starting and skipped together account for that many.
        total = list ? 2 * list->count() : 0;
        break;
    case Checking:
        title = QStringLiteral("Checking For Installed Components");
        total = list ? list->count() : 0;
        // Checking hides the bar for the current item and its heading and leaves just the total.
        current = false;
        break;
    }
    setTitleAndDescription(title, QString());
    showCurrentProgress(current);
    m_total->setTotalSteps(total);
}

void InstallProgressDialog::showCurrentProgress(bool show)
{
    m_showCurrent = show;
    m_current->setVisible(show);
    m_currentHeading->setVisible(show);
}

// Wires the running item's own signals to the current bar and the task label. The connections are
// kept so that finished() can undo them; the two signals must come in pairs, or a second item
// would drive the bar together with the first. m_done goes up here but the total bar moves in
// finished(): during the third item m_done is 3 while the bar still shows 2.
void InstallProgressDialog::starting(InstallConfigurationItem *item)
{
    ++m_done;
    m_item->setText(m_prefix + item->name());
    // The item has two signals called progress, one with a number for the bar and one with text
    // for the label; qOverload picks between them.
    m_itemConnections << connect(item, &InstallConfigurationItem::totalSteps, m_current, &OmbrelProgressBar::setTotalSteps)
                      << connect(item, qOverload<int>(&InstallConfigurationItem::progress), m_current,
                                 qOverload<int>(&OmbrelProgressBar::setProgress))
                      << connect(item, qOverload<const QString &>(&InstallConfigurationItem::progress), this,
                                 &InstallProgressDialog::setTask);
    processEvents();
}

void InstallProgressDialog::finished(InstallConfigurationItem *)
{
    // Without this, an item that runs again would be connected twice, and a late signal from it
    // would disturb the bar of the next one.
    for (const QMetaObject::Connection &c : std::as_const(m_itemConnections))
        disconnect(c);
    m_itemConnections.clear();
    m_total->setProgress(m_done);
    m_current->reset();
    m_item->clear();
    m_task->clear();
    processEvents();
}

// Counts items that were passed over as done, so the total bar still reaches its end: with m_done
// at 3, skipping 2 moves it to 5. No starting signal is needed for them, and there are no
// connections to undo.
void InstallProgressDialog::skipped(int count)
{
    m_done += count;
    m_total->setProgress(m_done);
    processEvents();
}

void InstallProgressDialog::setTask(const QString &task)
{
    m_task->setText(task);
    processEvents();
}

// Offers to modify, repair or remove an installed program, each choice with a picture and a longer
// text in the row beneath. The ids 4, 5 and 6 are cast to InstallApplication::Mode in update(), so
// they must agree with that enum.
InstallMaintenanceDialog::InstallMaintenanceDialog(InstallApplication *application, InstallWizard *wizard)
    : InstallWizardDialog(application, wizard, QStringLiteral("Program Maintenance"),
                          QStringLiteral("Modify, repair or remove the program."), DisableBack, kNext, kBack, kHelp, kCancel)
{
    auto *box = new QGroupBox(this);
    auto *grid = new QGridLayout(box);
    m_group = new QButtonGroup(this);
    // Places a radio button and its short text in one grid row. Even rows are used for these and
    // the odd row after each for its picture.
    const auto choice = [&](int row, const QString &text, int id, const QString &explanation) {
        auto *radio = new QRadioButton(text, box);
        m_group->addButton(radio, id);
        grid->addWidget(radio, row, 0);
        grid->addWidget(new QLabel(explanation, box), row, 1);
    };
    const auto picture = [&](int row, const QPixmap &pixmap, const QString &explanation) {
        auto *label = new QLabel(box);
        label->setPixmap(pixmap);
        grid->addWidget(label, row, 0);
        auto *text = new QLabel(explanation, box);
        text->setWordWrap(true);
        grid->addWidget(text, row, 1);
    };
    choice(0, QStringLiteral("Modify"), 4, QStringLiteral("Change which program features are installed."));
    picture(1, getSetupModifyPixmap(), QStringLiteral("<p>This option displays the Custom Selection dialog in which you can change the way features are installed."));
    choice(2, QStringLiteral("Repair"), 5, QStringLiteral("Repair errors in the program."));
    picture(3, getSetupRepairPixmap(), QStringLiteral("<p>This option fixes missing or corrupt files, shortcuts, and registry entries."));
    choice(4, QStringLiteral("Remove"), 6, InstallMacros::expand(QStringLiteral("Remove $(Product) from your computer.")));
    picture(5, getSetupRemovePixmap(), QString());
    layout()->addWidget(box);
    // The lookup returns null when the mode is none of the three, and then no button starts out
    // checked.
    if (QAbstractButton *on = m_group->button(application->mode()))
        on->setChecked(true);
    connect(m_group, &QButtonGroup::idClicked, this, &InstallMaintenanceDialog::update);
    layout()->addWidget(new InstallSpacer(this, 0, 0, QSizePolicy::Fixed, QSizePolicy::Expanding));
}

// The id needs no range check when it comes from the group, whose buttons carry just the three ids
// given above.
void InstallMaintenanceDialog::update(int id)
{
    application()->setMode(InstallApplication::Mode(id));
}

// Next stays disabled until the user picks an answer, and neither button is checked at first. The
// agreement goes into the view as HTML exactly as passed in, without macro expansion.
InstallLicenseAgreementDialog::InstallLicenseAgreementDialog(InstallApplication *application, InstallWizard *wizard,
                                                             const QString &text)
    : InstallWizardDialog(application, wizard, QStringLiteral("License Agreement"),
                          QStringLiteral("Please read the following License Agreement."), DisableNext, kNext, kBack,
                          kHelp, kCancel)
{
    layout()->addWidget(new QLabel(QStringLiteral("You must accept the License Agreement to continue."), this));
    auto *view = new QTextEdit(this);
    view->setReadOnly(true);
    view->setHtml(text);
    layout()->addWidget(view);
    auto *box = new QGroupBox(this);
    auto *row = new QHBoxLayout(box);
    m_group = new QButtonGroup(this);
    auto *accept = new QRadioButton(QStringLiteral("I &accept the Agreement"), box);
    auto *decline = new QRadioButton(QStringLiteral("I do &not accept the Agreement"), box);
    // The ids carry the answer: buttonSelected() takes any id other than 0 as agreement.
    m_group->addButton(accept, 1);
    m_group->addButton(decline, 0);
    row->addWidget(accept);
    row->addWidget(decline);
    layout()->addWidget(box);
    connect(m_group, &QButtonGroup::idClicked, this, &InstallLicenseAgreementDialog::buttonSelected);
}

// The first click of either button enables Next; what separates the two answers is m_agreed. After
// a decline the user can press Next with m_agreed false, so the code that handles Next has to look
// at it. The flag test avoids setting the flags again on later clicks.
void InstallLicenseAgreementDialog::buttonSelected(int id)
{
    if (flags() & DisableNext)
        setFlags(flags() & ~DisableNext);
    m_agreed = id != 0;
}

// Next reads Finish here, and Back and Cancel are disabled. The mode is read during construction,
// so it must be settled before this page is built. The launch box is created, already ticked, only
// if there is a command and the program isn't being removed.
InstallFinishedDialog::InstallFinishedDialog(InstallApplication *application, InstallWizard *wizard,
                                             const QString &launchText, const QString &launchCommand)
    : InstallTextDialog(application, wizard, QStringLiteral("Installation Complete"), QString(), QString(),
                        DisableBack | DisableCancel, QStringLiteral("&Finish"), kBack, kHelp, kCancel),
      m_launchText(launchText), m_launchCommand(launchCommand)
{
    if (!launchCommand.isEmpty() && application->mode() != InstallApplication::Remove) {
        m_launch = new QCheckBox(InstallMacros::expand(launchText), this);
        m_launch->setChecked(true);
        layout()->addWidget(m_launch);
        layout()->addSpacerItem(new QSpacerItem(0, 110, QSizePolicy::Fixed, QSizePolicy::Expanding));
    }
}

// Starts the program if the user left the box ticked. m_launch is null when the constructor made
// no box, hence the test before isChecked(). The command is expanded now and not in the
// constructor, so it uses the macro values in force at launch, such as the final DestDir.
void InstallFinishedDialog::doLaunch()
{
    if (m_launchCommand.isEmpty() || !m_launch || !m_launch->isChecked())
        return;
    QTx::spawnProcess({InstallMacros::expand(m_launchCommand)}, false, QString(), false, nullptr, nullptr);
}

InstallHelpDialog::InstallHelpDialog(InstallApplication *application, InstallWizard *wizard)
    : InstallWizardDialog(application, wizard, QStringLiteral("Help"), QString(), DisableNext, kNext, kBack, kHelp, kCancel)
{
    // Centres a widget by putting it between two spacers that share the spare width. The row has
    // no parent of its own; addLayout() hands it to the page's layout.
    const auto centred = [this](QWidget *widget) {
        auto *row = new QHBoxLayout;
        row->addWidget(new InstallSpacer(this, 0, 0, QSizePolicy::Expanding, QSizePolicy::Fixed));
        row->addWidget(widget);
        row->addWidget(new InstallSpacer(this, 0, 0, QSizePolicy::Expanding, QSizePolicy::Fixed));
        layout()->addLayout(row);
    };
    centred(new QLabel(QStringLiteral("<b>DravoInstall</b>"), this));
    auto *logo = new QLabel(this);
    logo->setPixmap(getSetupLogoPixmap());
    centred(logo);
    // This spacer and the one at the end split the spare height between them, which sets the text
    // apart from the logo and keeps it off the bottom edge.
    layout()->addWidget(new InstallSpacer(this, 0, 0, QSizePolicy::Fixed, QSizePolicy::Expanding));
    layout()->addWidget(new QLabel(InstallMacros::expand(QStringLiteral(
                                       "The installer will allow you to install, modify, repair or remove $(Product).")),
                                   this));
    auto *steps = new QLabel(QStringLiteral("<p>Click Next to step through each installer stage, click Back to move to "
                                            "the previous installer stage and click Cancel to terminate the installation."),
                             this);
    steps->setWordWrap(true);
    layout()->addWidget(steps);
    layout()->addWidget(new InstallSpacer(this, 0, 0, QSizePolicy::Fixed, QSizePolicy::Expanding));
}
