/*
 * Runs the wizard that puts a new project into a new or an open solution, from the choice of place
 * and template to the finished, committed project. Templates are filed under category names, and
 * the current category decides the rows of the template list, whose current row is the template to
 * create from. Leaving the template page, by Next or Finish, creates the project inside a
 * project-system transaction, so the template's own pages can work on it. accept() commits, while
 * reject() and the destructor roll back. m_transactionOpen, m_madeSolution and
 * m_closedSolutionPath record what there is to undo.
 */
#include "ide/dialogs/NewProjectDialog.h"

#include "foundation/MacroSystem.h"
#include "foundation/images/ImageGetters.h"
#include "ide/dialogs/NewDomProjectTemplate.h"
#include "ide/dialogs/NewProjectTemplate.h"
#include "ide/dialogs/WizardFileNameValidator.h"
#include "ide/dialogs/WizardServices.h"
#include "ide/explorer/gui/ProjectWindow.h"
#include "ide/navigation/VirtualStore.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/widgets/FileSelectorComboBox.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

const QString caption = QStringLiteral("DravoOmbrel");

// The Active pixmap is what Qt draws while the pointer is over an auto-raise button, and the
// Disabled one replaces the grey version Qt would otherwise compute.
QIcon arrowIcon()
{
    QIcon icon(*getVistaArrowRightPixmap());
    icon.addPixmap(*getVistaArrowRightHotPixmap(), QIcon::Active);
    icon.addPixmap(*getVistaArrowRightDisabledPixmap(), QIcon::Disabled);
    return icon;
}

// A function-local static is built on first use, so a sink can be set at any time without
// depending on the order of static initialisation. One sink serves all dialogs of the process.
NewProjectDialog::MessageSink &messageSink()
{
    static NewProjectDialog::MessageSink sink;
    return sink;
}

// With a sink set, the text goes there and no modal box opens, so the caller carries on without
// waiting for a user.
void critical(QWidget *parent, const QString &text)
{
    if (messageSink())
        messageSink()(parent, text);
    else
        QMessageBox::critical(parent, caption, text);
}

// The text comes back unchanged while there is no macro system. The empty map means that the
// caller adds no macros of its own.
QString expandSystemMacros(const QString &text)
{
    if (!macroSystem)
        return text;
    return macroSystem->replaceMacros(MacroSystem::MacroMap(), text, false, true);
}

} // namespace

// ---- template rows ----------------------------------------------------------------------

NewProjectItem::NewProjectItem(QTreeWidgetItem *parent, NewProjectTemplate *t)
    : OmbrelListViewItem(parent, parent->childCount() ? parent->child(parent->childCount() - 1) : nullptr,
                         {t->boardName(), t->boardManufacturer(), t->projectDescription()}, Type)
    , m_template(t)
{
    // A description cut to the row's width reads whole in the tool tip.
    setToolTip(0, t->projectDescription() + QLatin1Char('\n') + t->cpuName() + QStringLiteral(" - ") + t->projectType());
}

// The row for the flat list, without a board heading. Passing the last top-level item as the
// predecessor appends the row, so rows keep the order in which refresh() adds them.
NewProjectItem::NewProjectItem(QTreeWidget *view, NewProjectTemplate *t)
    : OmbrelListViewItem(view, view->topLevelItemCount() ? view->topLevelItem(view->topLevelItemCount() - 1) : nullptr,
                         {t->boardName(), t->boardManufacturer(), t->projectDescription()}, Type)
    , m_template(t)
{
    // A description cut to the row's width reads whole in the tool tip.
    setToolTip(0, t->projectDescription() + QLatin1Char('\n') + t->cpuName() + QStringLiteral(" - ") + t->projectType());
}

// Two text lines plus 8 pixels: a line spacing of 15 gives 38. fitToContents() repeats this
// formula to size the window, so change both together.
void NewProjectItem::setupHeight()
{
    const QTreeWidget *view = treeWidget();
    const QFontMetrics fm(view ? view->font() : QFont());
    setHeight(2 * fm.lineSpacing() + 8);
}

// Draws the whole row itself, in two lines: the description in bold, then the CPU name and project
// type. Column and alignment are ignored because the list has one column.
void NewProjectItem::paintCell(QPainter *p, const QPalette &palette, int, int width, int)
{
    const int h = height();
    // The background goes first, since the selection and the text are painted over it.
    p->fillRect(0, 0, width, h, palette.color(QPalette::Base));
    const QTreeWidget *view = treeWidget();
    // A selected row is highlighted only while the list has the keyboard focus; otherwise it looks
    // like the others.
    if (isSelected() && view && view->hasFocus())
        paintSelected(p, palette, QRect(0, 0, width, h));
    p->setPen(palette.color(QPalette::Text));
    const QPixmap &icon = *getProjectTypeShellApplicationIconPixmap();
    p->drawPixmap(3, 4, icon);
    QFont bold = view ? view->font() : QFont();
    bold.setWeight(QFont::Bold);
    p->setFont(bold);
    // The pixmap's width is in device pixels, so it is divided by the ratio to get layout units:
    // 64 pixels at ratio 2 are 32, and the text starts at 45. The 13 covers the left margin of 3
    // and a gap of 10.
    const int x = icon.width() / icon.devicePixelRatio() + 13;
    // The upper half of the row: with a height of 38 this is y 2 to 19, and the lower rectangle
    // takes y 19 to 35.
    const QRect top(x, 2, width - x, h / 2 + 1 - 2);
    p->drawText(top, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                QFontMetrics(bold).elidedText(m_template->projectDescription(), Qt::ElideRight, top.width()));
    QFont plain = view ? view->font() : QFont();
    p->setFont(plain);
    const QRect bottom(x, h / 2, width - x, h / 2 - 2);
    const QString detail = m_template->cpuName() + QStringLiteral(" - ") + m_template->projectType();
    p->drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                QFontMetrics(plain).elidedText(detail, Qt::ElideRight, bottom.width()));
    // The separator is drawn at the top of a row that has something above it, so the first line of
    // the list gets none. itemAbove() takes a non-const pointer, hence the cast; the item is not
    // changed.
    if (view && view->itemAbove(const_cast<NewProjectItem *>(this))) {
        p->setPen(palette.color(QPalette::Button));
        p->drawLine(0, 0, width - 1, 0);
    }
}

// Applies to dialogs already open too, since the sink is looked up at each message. An empty sink
// brings the message boxes back.
void NewProjectDialog::setMessageSink(MessageSink sink)
{
    messageSink() = std::move(sink);
}

// ---- the wizard ---------------------------------------------------------------------------

NewProjectDialog::NewProjectDialog(QWidget *parent, ProjectElement *solution, Operation operation)
    : OmbrelWizard(parent, "NewProjectDialog", true, "New Project Dialog", QSize(600, 400))
    , m_solution(solution)
    , m_givenSolution(solution)
    , m_operation(operation)
{
    setWindowTitle(QStringLiteral("New Project"));
    // Set before addCannedProjects() below loads the templates, so warnings from that load reach
    // the debug output.
    m_set.setWarningSink([](const QString &w) { qDebug("%s", qPrintable(w)); });

    // Page 1: where the project goes.
    m_wherePage = new QWidget(this);
    {
        auto *box = new QVBoxLayout(m_wherePage);
        box->setContentsMargins(20, 20, 20, 20);
        box->addStretch(50);
        auto *question = new QLabel(QStringLiteral("Where do you want to create the new project?"), m_wherePage);
        QFont f = question->font();
        f.setPointSize(int(f.pointSizeF() * 1.5));
        question->setFont(f);
        box->addWidget(question);
        box->addSpacing(20);
        // Each call appends its button to the page's layout, so the order of calls and of the
        // spacings between them is the order on screen.
        auto makeButton = [&](const QString &text) {
            auto *b = new QToolButton(m_wherePage);
            b->setText(text);
            b->setIcon(arrowIcon());
            b->setIconSize(QSize(24, 24));
            b->setFixedHeight(50);
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            b->setAutoRaise(true);
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            box->addWidget(b);
            return b;
        };
        m_newSolutionButton = makeButton(QStringLiteral("&Create the project in a new solution"));
        box->addSpacing(20);
        m_addButton = makeButton(QStringLiteral("&Add the project to the current solution"));
        box->addStretch(100);
        connect(m_newSolutionButton, &QToolButton::clicked, this, &NewProjectDialog::newSolutionButtonClicked);
        connect(m_addButton, &QToolButton::clicked, this, &NewProjectDialog::addToSolutionButtonClicked);
    }

    // Page 2: the template, the name and the location.
    m_templatePage = new QWidget(this);
    {
        auto *box = new QVBoxLayout(m_templatePage);
        box->setContentsMargins(20, 20, 20, 20);
        auto *splitter = m_splitter = new QSplitter(Qt::Horizontal, m_templatePage);
        splitter->setOpaqueResize(true);
        // Neither pane can be dragged down to nothing, so the categories and the templates both
        // stay reachable.
        splitter->setChildrenCollapsible(false);
        auto *left = new QWidget(splitter);
        auto *leftBox = new QVBoxLayout(left);
        leftBox->setContentsMargins(0, 0, 0, 0);
        leftBox->addWidget(new QLabel(QStringLiteral("Categories:"), left));
        m_categories = new OmbrelListView(left, "new-project-categories");
        m_categories->setColumnCount(1);
        m_categories->setHeaderLabels({QStringLiteral("Category")});
        m_categories->header()->hide();
        m_categories->header()->setStretchLastSection(true);
        m_categories->setAllColumnsShowFocus(true);
        m_categories->setSorting(0, true);
        m_categories->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        leftBox->addWidget(m_categories);
        auto *right = new QWidget(splitter);
        auto *rightBox = new QVBoxLayout(right);
        rightBox->setContentsMargins(0, 0, 0, 0);
        rightBox->addWidget(new QLabel(QStringLiteral("Project Templates:"), right));
        m_list = new OmbrelListView(right, "new-project-listview");
        m_list->setColumnCount(1);
        m_list->setHeaderLabels({QStringLiteral("Target")});
        m_list->header()->setSectionsClickable(true);
        m_list->header()->hide();
        m_list->header()->setStretchLastSection(true);
        // Template rows are children of their board headings; without indentation they start at
        // the left edge like the headings.
        m_list->setIndentation(0);
        m_list->setAllColumnsShowFocus(true);
        // The bar is shown even for a short list, so the width left for the rows does not jump
        // between categories; fitToContents() counts it in.
        m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        rightBox->addWidget(m_list);
        splitter->setSizes({160, 440});
        box->addWidget(splitter, 100);
        box->addSpacing(8);
        auto *grid = new QGridLayout;
        grid->setSpacing(4);
        auto *nameLabel = new QLabel(QStringLiteral("&Name:  "), m_templatePage);
        m_name = new OmbrelLineEdit(m_templatePage, "new-project-name:flat");
        m_name->setDescription(QStringLiteral("Enter Project Name"));
        // The line edit is the validator's parent and deletes it.
        m_name->setValidator(new WizardFileNameValidator(m_name));
        nameLabel->setBuddy(m_name);
        auto *locationLabel = new QLabel(QStringLiteral("&Location:  "), m_templatePage);
        m_location = new FileSelectorComboBox(FileSelectorComboBox::SelectDirectory, m_templatePage,
                                              "new-project-location:flat");
        m_location->lineEdit()->setDescription(QStringLiteral("Enter Project Location"));
        locationLabel->setBuddy(m_location->lineEdit());
        grid->addWidget(nameLabel, 0, 0);
        grid->addWidget(m_name, 0, 1);
        grid->addWidget(locationLabel, 1, 0);
        grid->addWidget(m_location, 1, 1);
        box->addLayout(grid);
        // Only what the user types is kept when another template is picked.
        connect(m_name, &QLineEdit::textEdited, this, [this] { m_nameEdited = true; });
        // textEdited comes from typing and not from setText(), so the suggestions that
        // projectCurrentChanged() writes do not count as the user's own.
        connect(m_location->lineEdit(), &QLineEdit::textEdited, this, [this] { m_locationEdited = true; });
        // textChanged also fires for text set in code. projectCurrentChanged() therefore blocks
        // these signals while it writes, or it would call itself.
        connect(m_name, &QLineEdit::textChanged, this, &NewProjectDialog::projectCurrentChanged);
        connect(m_location->lineEdit(), &QLineEdit::textChanged, this, &NewProjectDialog::projectCurrentChanged);
        // The slots take no arguments, so Qt drops the items the signal carries; refresh() and
        // projectCurrentChanged() read the current item from the view.
        connect(m_categories, &QTreeWidget::currentItemChanged, this, &NewProjectDialog::refresh);
        connect(m_list, &QTreeWidget::currentItemChanged, this, &NewProjectDialog::projectCurrentChanged);
        connect(m_list->header(), &QHeaderView::sectionClicked, this, &NewProjectDialog::projectHeaderClicked);
    }
    // An empty page that stands in for the template's own pages, which do not exist until the
    // project is created. Marked appropriate, it gives the wizard a following page, so Next can be
    // offered on the template page.
    m_placeholder = new QWidget(this);

    // The order matters: the pages get the indexes 0, 1 and 2, and the pages of a template are
    // added behind them.
    addPage(m_wherePage, QStringLiteral("Create new project"));
    addPage(m_templatePage, QStringLiteral("Select new project template"));
    addPage(m_placeholder, QString());
    setAppropriate(m_placeholder, false);
    // This page is left through its two big buttons, which also record the choice, so the wizard's
    // own buttons are off.
    setNextEnabled(m_wherePage, false);
    setBackEnabled(m_wherePage, false);
    setFinishEnabled(m_wherePage, false);
    // Back leads to the first page, which is shown only when the user has to choose the solution.
    setBackEnabled(m_templatePage, operation == ChooseSolution);

    // refresh() reads the sort column to choose between grouped and flat rows, so it is set before
    // the templates load.
    m_sortColumn = 0;
    m_list->header()->setSortIndicator(0, Qt::DescendingOrder);
    addCannedProjects();

    // When the user has to choose, the two buttons of the first page set m_newSolution later;
    // otherwise the operation settles it here.
    if (operation == ChooseSolution) {
        showPage(m_wherePage);
    } else {
        m_newSolution = operation == CreateSolution;
        showPage(m_templatePage);
    }
    m_name->setFocus();
}

// After accept() has committed, or reject() has undone the work, the flag is already false and
// nothing happens here.
NewProjectDialog::~NewProjectDialog()
{
    // A wizard destroyed without Finish or Cancel still leaves the model as it found it.
    if (m_transactionOpen)
        undoCreation();
}

int NewProjectDialog::run(QWidget *parent, bool addToSolution)
{
    ProjectElement *solution = projectSystem && projectSystem->haveSolution() ? projectSystem->solutionElement() : nullptr;
    // Without an open solution there is nothing to add to, so addToSolution is ignored and a
    // solution is created. With one open, true goes straight to the template page and false asks
    // first.
    const Operation op = !solution ? CreateSolution : (addToSolution ? AddToSolution : ChooseSolution);
    NewProjectDialog dialog(parent, solution, op);
    // The dialog is the parent of both templates. They are not read from a template file, so a
    // later addCannedProjects() keeps them.
    dialog.addTemplate(new NewEmptyProjectTemplate(&dialog, QStringLiteral("Staging Project"), QStringLiteral("Staging"),
                                                   QStringLiteral("A project that copies and transforms files.")));
    dialog.addTemplate(new NewEmptyProjectTemplate(&dialog, QStringLiteral("Combining Project"),
                                                   QStringLiteral("Combining"),
                                                   QStringLiteral("A project that combines the outputs of others.")));
    // addTemplate() files a template but does not touch the template list, so the rows are rebuilt
    // once all are in. The window is sized after that, as the widths depend on every template.
    dialog.refresh();
    dialog.fitToContents();
    return dialog.exec();
}

void NewProjectDialog::fitToContents()
{
    // Style and fonts are settled when a widget is polished; measuring before that could use the
    // wrong metrics.
    ensurePolished();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_list);
    // The category tree: its widest row (indentation included) beside a scroll bar.
    m_categories->header()->setStretchLastSection(false);
    // With the last section stretched, the column would report the width of the view. Stretching
    // is switched off for the measurement and on again two lines down.
    m_categories->resizeColumnToContents(0);
    const int categories = m_categories->columnWidth(0) + 2 * m_categories->frameWidth() + 8;
    m_categories->header()->setStretchLastSection(true);
    // A template row: the icon, then its description in bold (the widest of all templates).
    QFont bold = m_list->font();
    bold.setWeight(QFont::Bold);
    const QFontMetrics boldMetrics(bold);
    int widest = 0;
    for (const NewProjectTemplate *t : std::as_const(m_templates))
        widest = std::max(widest, boldMetrics.horizontalAdvance(t->projectDescription()));
    // A description longer than a line of reading is cut with an ellipsis (its tool tip has it).
    widest = std::min(widest, 64 * boldMetrics.averageCharWidth());
    const QPixmap &icon = *getProjectTypeShellApplicationIconPixmap();
    // The icon and the 13 match the text position in paintCell(); then come the text, 8 pixels of
    // air, the scroll bar and both frame edges.
    const int templates = int(icon.width() / icon.devicePixelRatio()) + 13 + widest + 8 + scrollBar
                          + 2 * m_list->frameWidth();
    // Only the growth beyond the splitter's own hint is added to the window. Categories of 200,
    // templates of 500 and a handle of 5 against a hint of 600 make it 105 wider; a smaller sum
    // adds nothing.
    const int shown = m_splitter->sizeHint().width();
    const int wider = std::max(0, categories + templates + m_splitter->handleWidth() - shown);
    // About six template rows and a group heading in view.
    const QFontMetrics metrics(m_list->font());
    // Seven row heights and one heading: with a line spacing of 15 and a frame of 1 that is 7 * 38
    // + 23 + 2 = 291.
    const int rows = 7 * (2 * metrics.lineSpacing() + 8) + metrics.lineSpacing() + 8 + 2 * m_list->frameWidth();
    const int taller = std::max(0, rows - m_list->sizeHint().height());
    // Starting from the larger of the hint and the present size means the contents never make the
    // dialog smaller. The screen limit comes last and may: on 1920 by 1080 available pixels it is
    // 1728 by 972.
    QSize wanted = sizeHint().expandedTo(size()) + QSize(wider, taller);
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : this->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    if (screen)
        wanted = wanted.boundedTo(available.size() * 9 / 10);
    resize(wanted);
    // Centred over the window that opened it, inside the screen.
    if (parentWidget() && screen) {
        QRect place(QPoint(), wanted);
        place.moveCenter(parentWidget()->window()->frameGeometry().center());
        // std::clamp needs a lower bound that is not above the upper one. The inner max keeps that
        // true even for a window wider than the screen, which then sits at the left edge. With a
        // screen from 0 to 1919 and a width of 800, left stays within 0 and 1119.
        place.moveLeft(std::clamp(place.left(), available.left(), std::max(available.left(), available.right() - wanted.width())));
        place.moveTop(std::clamp(place.top(), available.top(), std::max(available.top(), available.bottom() - wanted.height())));
        move(place.topLeft());
    }
    // The category pane gets the width it needs and the template pane the rest, but at least its
    // own need. QSplitter scales the two values if their sum differs from its real width.
    const int splitterWidth = std::max(categories + templates, shown + wider);
    m_splitter->setSizes({categories, std::max(templates, splitterWidth - categories)});
}

void NewProjectDialog::addCannedProjects()
{
    // An empty file name stands for the installed templates.
    addCannedProjects(QString());
}

// The templates of an earlier file point into its document, which the new load replaces:
// they go first. Templates added in code stay.
void NewProjectDialog::addCannedProjects(const QString &fileName)
{
    QList<NewProjectTemplate *> kept;
    for (NewProjectTemplate *t : std::as_const(m_templates)) {
        if (qobject_cast<NewDomProjectTemplate *>(t))
            delete t;
        else
            kept.append(t);
    }
    // The maps are emptied before the views, so a slot that runs while the views are cleared finds
    // no entry for a template just deleted.
    m_templates.clear();
    m_categoryMap.clear();
    m_items.clear();
    m_list->clear();
    m_categories->clear();
    if (fileName.isEmpty())
        m_set.loadInstalled();
    else
        m_set.load(fileName);
    // Each template keeps a pointer to its element in the document held by m_set, so m_set must
    // not load again while these templates are in use.
    for (const ProjectTemplateInfo &t : m_set.templates())
        addTemplate(new NewDomProjectTemplate(this, t.cpuName, t.cpuManufacturer, t.boardName, t.boardManufacturer,
                                              t.projectType, t.projectDescription,
                                              *getProjectTypeCodeletIconPixmap(), t.element, t.packageName));
    // The lists were emptied above, so addTemplate() does not take the kept templates for
    // duplicates and files them again, after the loaded ones.
    for (NewProjectTemplate *t : std::as_const(kept))
        addTemplate(t);
    refresh();
}

bool NewProjectDialog::createConfiguration(ProjectElement *solution, ProjectElement *project, const QString &name)
{
    // False without a project system; m_set is then not asked.
    return projectSystem && m_set.createConfiguration(*projectSystem, solution, project, name);
}

// One "cpu|board" entry per template, in the order they were added. An unknown category gives an
// empty list and, through value(), leaves no entry in the map.
QStringList NewProjectDialog::categoryTemplates(const QString &category) const
{
    QStringList names;
    for (NewProjectTemplate *t : m_categoryMap.value(category))
        names.append(t->cpuName() + QLatin1Char('|') + t->boardName());
    return names;
}

void NewProjectDialog::addCategory(const QString &category, NewProjectTemplate *t)
{
    // operator[] creates the list on first use. The check for duplicates is needed because
    // addTemplate() may pass the same name twice for one template, for example when one maker
    // supplies both board and CPU.
    QList<NewProjectTemplate *> &list = m_categoryMap[category];
    if (!list.contains(t))
        list.append(t);
}

// Searches all levels of the tree for the exact text. Callers use it to add a name once, whichever
// heading it is under.
QTreeWidgetItem *NewProjectDialog::findCategory(const QString &text) const
{
    for (QTreeWidgetItemIterator it(m_categories); *it; ++it)
        if ((*it)->text(0) == text)
            return *it;
    return nullptr;
}

// Finds the top heading or creates it, so headings appear with their first entry. The order is
// used on creation only: Standard 0, Boards 1, Manufacturers 2, Generic 3.
QTreeWidgetItem *NewProjectDialog::topCategory(const QString &text, int order)
{
    for (int i = 0; i < m_categories->topLevelItemCount(); ++i)
        if (m_categories->topLevelItem(i)->text(0) == text)
            return m_categories->topLevelItem(i);
    auto *item = new OmbrelListViewItem(m_categories, {text});
    item->setOrder(order);
    item->setRendition(OmbrelListViewItem::GradientHeader);
    item->setExpanded(true);
    return item;
}

void NewProjectDialog::addTemplate(NewProjectTemplate *t)
{
    // A null or already known template is ignored, so adding one twice does no harm.
    if (!t || m_templates.contains(t))
        return;
    m_templates.append(t);
    // A standard template is filed under its CPU name and under Standard, and gets no board or
    // manufacturer entries.
    if (t->isStandard()) {
        addCategory(t->cpuName(), t);
        addCategory(QStringLiteral("Standard"), t);
        if (!findCategory(t->cpuName()))
            new OmbrelListViewItem(topCategory(QStringLiteral("Standard"), 0), {t->cpuName()});
        return;
    }
    // The headings are keys as well as the names, so choosing Boards or Manufacturers itself lists
    // every template that is not standard.
    for (const QString &c : {QStringLiteral("Boards"), QStringLiteral("Manufacturers"), t->cpuName(), t->boardName(),
                             t->boardManufacturer(), t->cpuManufacturer()})
        addCategory(c, t);
    if (!findCategory(t->cpuManufacturer()))
        new OmbrelListViewItem(topCategory(QStringLiteral("Manufacturers"), 2), {t->cpuManufacturer()});
    // A board whose maker is "Generic" gets its row under the heading of that name. That same text
    // was filed as a category just above, which is how the Generic heading lists its templates.
    if (t->boardManufacturer() != u"Generic") {
        if (!findCategory(t->boardName()))
            new OmbrelListViewItem(topCategory(QStringLiteral("Boards"), 1), {t->boardName()});
        if (!findCategory(t->boardManufacturer()))
            new OmbrelListViewItem(topCategory(QStringLiteral("Manufacturers"), 2), {t->boardManufacturer()});
    } else if (!findCategory(t->boardName())) {
        new OmbrelListViewItem(topCategory(QStringLiteral("Generic"), 3), {t->boardName()});
    }
}

void NewProjectDialog::refresh()
{
    // The rows are the keys of this map and are deleted by the clear that follows, so their
    // entries go first.
    m_items.clear();
    m_list->clear();
    QTreeWidgetItem *category = m_categories->currentItem();
    // With no category chosen the list stays empty, but the buttons still have to be updated.
    if (!category) {
        projectCurrentChanged();
        return;
    }
    for (NewProjectTemplate *t : m_categoryMap.value(category->text(0))) {
        // Board and maker in one string serve as the heading's text and as the key by which later
        // templates find their heading.
        QString group = t->boardName() + QLatin1Char('\t') + t->boardManufacturer();
        QTreeWidgetItem *row = nullptr;
        // Column 2 is the description: rows sorted by it stand alone, while for the other columns
        // they are grouped under their board.
        if (m_sortColumn == 2) {
            row = new NewProjectItem(m_list, t);
        } else {
            QTreeWidgetItem *heading = nullptr;
            for (int i = 0; i < m_list->topLevelItemCount() && !heading; ++i)
                if (m_list->topLevelItem(i)->text(0) == group)
                    heading = m_list->topLevelItem(i);
            if (!heading) {
                auto *h = new OmbrelListViewItem(m_list, m_list->topLevelItemCount()
                                                             ? m_list->topLevelItem(m_list->topLevelItemCount() - 1)
                                                             : nullptr,
                                                 {group});
                h->setRendition(OmbrelListViewItem::ByDepth);
                h->setExpanded(true);
                heading = h;
            }
            row = new NewProjectItem(heading, t);
        }
        // Headings are not entered here, so currentTemplate() gives null for a heading.
        m_items.insert(row, t);
    }
    // The old current row is gone, so the suggested name, the location and the buttons must follow
    // the new state.
    projectCurrentChanged();
}

void NewProjectDialog::projectHeaderClicked(int column)
{
    // The column also selects the grouped or flat layout, so the rows are built anew.
    m_sortColumn = column;
    m_list->header()->setSortIndicator(column, Qt::DescendingOrder);
    refresh();
}

NewProjectTemplate *NewProjectDialog::currentTemplate() const
{
    // value() returns null when there is no current row or the row is a heading; callers check for
    // that.
    return m_items.value(m_list->currentItem());
}

QString NewProjectDialog::location() const
{
    // The text as typed, macros included; startProjectCreation() expands them when the project is
    // made.
    return m_location->currentText();
}

void NewProjectDialog::projectCurrentChanged()
{
    // setText() below would emit textChanged, which is connected to this very method.
    const bool blocked = m_name->blockSignals(true);
    NewProjectTemplate *t = currentTemplate();
    // The suggestion follows the chosen template until the user types a name. setText() clears the
    // modified mark, so a suggestion does not stop the next one.
    if (t && !m_nameEdited && !m_name->isModified()) {
        QString base = t->projectType();
        // A type such as "C++ Program" becomes "Cpp_Program", and the first suggestion
        // "Cpp_Program_1".
        base.replace(QLatin1Char(' '), QLatin1Char('_')).replace(QLatin1Char('+'), QLatin1Char('p'));
        QString name;
        // A solution holds few projects; the bound only guards against a broken table.
        for (int i = 1; i < 100000; ++i) {
            name = QStringLiteral("%1_%2").arg(base).arg(i);
            // The first free number wins: with _1 and _2 in the solution the name ends in _3. With
            // no solution yet, _1 is taken at once.
            if (!m_solution || !projectSystem || !projectSystem->findProject(m_solution, name))
                break;
        }
        m_name->setText(name);
    }
    // The earlier state is restored instead of plain false, so a caller that had blocked the
    // signals keeps them blocked.
    m_name->blockSignals(blocked);
    // A project added to a solution gets a folder of its own name beside the solution file (in
    // the solution's folder itself it would share the other projects' files and outputs).
    if (!m_locationEdited && !m_location->lineEdit()->isModified()) {
        QString dir;
        if (m_solution && projectSystem) {
            // The name field is already up to date here, so the folder follows it: a solution file
            // in /work/demo and the name Tool_1 give /work/demo/Tool_1. An empty name leaves the
            // solution's folder.
            dir = QFileInfo(projectSystem->solutionFilePath().osPathQString()).absolutePath();
            const QString name = m_name->text().trimmed();
            if (!name.isEmpty())
                dir += QLatin1Char('/') + name;
        } else {
            dir = Where::solutionDirectorySetting();
        }
        // Equal text is left alone, so the field is not rewritten at every change of the name.
        if (m_location->currentText() != dir) {
            const bool b = m_location->lineEdit()->blockSignals(true);
            m_location->setCurrentText(dir);
            m_location->lineEdit()->blockSignals(b);
        }
    }
    setAppropriate(m_placeholder, t && t->hasWizardPages());
    for (QWidget *page : std::as_const(m_templatePages))
        setAppropriate(page, t != nullptr);
    // Finish needs a chosen template; Next needs one that also brings pages.
    setFinishEnabled(m_templatePage, t != nullptr);
    setNextEnabled(m_templatePage, t && t->hasWizardPages());
}

// next() reads m_newSolution, so it is set first. Back is switched off because next() closes the
// open solution, and the first page's other choice would have nothing to add to.
void NewProjectDialog::newSolutionButtonClicked()
{
    m_newSolution = true;
    setBackEnabled(m_templatePage, false);
    next();
}

// Nothing is closed on this path, so the user may go back and choose again.
void NewProjectDialog::addToSolutionButtonClicked()
{
    m_newSolution = false;
    setBackEnabled(m_templatePage, true);
    next();
}

void NewProjectDialog::next()
{
    if (currentPage() == m_wherePage) {
        if (m_newSolution) {
            // The path is read before closing, as it cannot be asked for afterwards.
            const QString open = projectSystem && projectSystem->haveSolution()
                                     ? projectSystem->solutionFilePath().osPathQString()
                                     : QString();
            // When the solution stays open the wizard ends. Nothing has been created yet, so the
            // base class's reject() is called directly and there is nothing to undo or reopen.
            if (!wizardServices()->closeSolution(QStringLiteral("Close"))) {
                QDialog::reject();
                return;
            }
            // Kept for reject(), which opens this solution again on Cancel.
            if (!open.isEmpty())
                m_closedSolutionPath = open;
            // These pointers belong to the solution just closed and must not be used again.
            m_solution = nullptr;
            m_givenSolution = nullptr;
            m_project = nullptr;
        }
        // The solution may be gone now, which changes both the free project name and the suggested
        // location.
        projectCurrentChanged();
        showPage(m_templatePage);
        return;
    }
    if (currentPage() == m_templatePage) {
        // The project must exist before the wizard moves on, because creating it adds the
        // template's pages. On failure the user stays here to correct the input.
        if (!startProjectCreation())
            return;
        OmbrelWizard::next();
        return;
    }
    OmbrelWizard::next();
}

// Takes back what the last startProjectCreation made: the transaction's elements, and the
// solution when the wizard made it.
void NewProjectDialog::undoCreation()
{
    // May be called more than once: the flags are reset on the way, so a second call, such as the
    // destructor's after reject(), finds nothing to do.
    if (!projectSystem)
        return;
    if (m_transactionOpen && projectSystem->haveSolution()) {
        projectSystem->rollBackTransaction();
        projectSystem->updateProjectList();
    }
    m_transactionOpen = false;
    m_project = nullptr;
    if (m_madeSolution) {
        // Closes a solution only if it is the one this wizard made and it is still the open one;
        // the user's own solution is left open.
        if (projectSystem->haveSolution() && projectSystem->solutionElement() == m_solution)
            projectSystem->closeSolution();
        m_solution = nullptr;
        m_madeSolution = false;
    }
}

// Checks the input, takes back an earlier attempt, makes the solution if needed, then creates the
// project in a new transaction and collects the template's pages. It can run several times in one
// session, since the user may go back and choose differently.
bool NewProjectDialog::startProjectCreation()
{
    NewProjectTemplate *t = currentTemplate();
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        critical(this, QStringLiteral("Please enter a name for the project"));
        return false;
    }
    if (!t || !projectSystem)
        return false;
    const QString where = expandSystemMacros(location());
    // Coming back to this page and leaving it again starts over. The earlier project goes before
    // the name check below, or its own name would count as taken.
    if (m_project) {
        projectSystem->rollBackTransaction();
        projectSystem->updateProjectList();
        m_transactionOpen = false;
        m_project = nullptr;
    }
    // The wizard's own solution is made again as well, since its name and folder come from the
    // same fields and may have changed.
    if (m_newSolution) {
        if (m_solution && projectSystem->haveSolution() && projectSystem->solutionElement() == m_solution)
            projectSystem->closeSolution();
        m_solution = nullptr;
        m_madeSolution = false;
    }
    if (!m_solution) {
        m_solution = projectSystem->createSolution(name, where);
        // Remembers that undoCreation() has to close this solution.
        m_madeSolution = m_solution != nullptr;
        if (!m_solution)
            return false;
    }
    // Checked before the transaction starts, so a taken name leaves nothing to roll back.
    if (projectSystem->findProject(m_solution, name)) {
        critical(this, QStringLiteral("PLease select another project name as '%1' already exists in the solution")
                                  .arg(name));
        return false;
    }
    // The template's earlier pages go before it builds new ones over the new project.
    for (QWidget *page : std::as_const(m_templatePages)) {
        removePage(page);
        // Deletion waits for the event loop, so a page that is still handling an event is not
        // destroyed under it.
        page->deleteLater();
    }
    m_templatePages.clear();
    // Opened before the project is created, so a rollback takes the project with it.
    projectSystem->startTransaction();
    m_transactionOpen = true;
    m_project = t->createProject(m_solution, name, where);
    // The template's pages are recognised by index: with 3 pages before and 5 after, they are 3
    // and 4. They are remembered so that the next attempt can remove them.
    const int before = pageCount();
    t->addWizardPages(this);
    for (int i = before; i < pageCount(); ++i)
        m_templatePages.append(page(i));
    if (m_placeholder)
        setAppropriate(m_placeholder, false);
    if (pageCount() > 2)
        setBackEnabled(page(2), true);
    // The last page offers no Next, and the loop below turns it on for those before it: of three
    // pages, the first two get it.
    if (!m_templatePages.isEmpty())
        setNextEnabled(m_templatePages.last(), false);
    for (int i = 0; i + 1 < int(m_templatePages.size()); ++i)
        setNextEnabled(m_templatePages[i], true);
    return m_project != nullptr;
}

void NewProjectDialog::accept()
{
    // Finish on the template page skips the template's pages, so the project is created here. On
    // later pages it already exists.
    if (currentPage() == m_templatePage && !startProjectCreation())
        return;
    NewProjectTemplate *t = currentTemplate();
    // Only the creation this wizard has open is finished, and only once.
    if (t && projectSystem && m_project && m_transactionOpen) {
        // finishProject() runs before the commit, so its changes belong to the same transaction as
        // the project.
        t->finishProject(m_solution, m_project);
        projectSystem->commitTransaction();
        // With both flags down, neither reject() nor the destructor can take back the committed
        // project or close its solution.
        m_transactionOpen = false;
        m_madeSolution = false;
        if (projectWindow) {
            // A new solution is shown as a whole, its project included; for an existing one the
            // project alone is added.
            if (m_newSolution)
                projectWindow->addSolution(m_solution);
            else
                projectWindow->addProject(m_project);
            projectWindow->setActiveProject(m_project);
        }
        wizardServices()->recordSolution(projectSystem->solutionFilePath().osPathQString(),
                                         m_solution ? m_solution->getName() : QString());
        // The tool bar builds what the wizard's configuration page offered.
        if (const QString first = t->firstConfiguration(); !first.isEmpty())
            wizardServices()->setBuildConfiguration(first);
        // The new solution has replaced the closed one for good, so there is nothing left to
        // reopen.
        m_closedSolutionPath.clear();
    }
    OmbrelWizard::accept();
}

void NewProjectDialog::reject()
{
    // Comes first because it closes a solution the wizard made; while that one was open, the test
    // below would not let the old solution return.
    undoCreation();
    OmbrelWizard::reject();
    // Cancel leaves the IDE as it was: the solution closed for the new one comes back.
    if (!m_closedSolutionPath.isEmpty() && projectSystem && !projectSystem->haveSolution()) {
        // The member is cleared before the call, so the solution is reopened once even if reject()
        // runs again.
        const QString path = m_closedSolutionPath;
        m_closedSolutionPath.clear();
        wizardServices()->reopenSolution(path);
    }
}
