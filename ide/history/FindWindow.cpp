/*
 * Searches and replaces text across many files and lists the matches grouped by file. The controls
 * are read into a FindParameters, findAll passes it to m_search, and m_search reports through
 * LogSink, which writes the groups and rows into m_log and calls searchEnded at the close. While a
 * search runs, resumeSearch is called repeatedly, by a queued call or by m_resumeTimer, to go on
 * with it. m_searching marks a search whose closing work is still due. Replacing uses the same
 * parameters but returns its outcome from a single call.
 */
#include "ide/history/FindWindow.h"

#include "foundation/Seams.h"
#include "ide/history/FindComboBox.h"
#include "ui/docking/docking/DockWindowRoster.h"

#include "buildsystem/gui/BuildLog.h"
#include "foundation/TextUtils.h"
#include "foundation/images/ImageGetters.h"
#include "ide/editor/CodeEdit.h"
#include "ide/explorer/gui/PropertyAcceptors.h"
#include "project/FilterGroupManager.h"
#include "properties/EnvironmentSettings.h"
#include "ui/docking/dialogs/DisclosurePanel.h"
#include "ui/docking/dialogs/OmbrelDialog.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"
#include "ui/toolkit/widgets/FileSelectorComboBox.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/SearchBox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

// Both pointers are filled from outside and may be null. Here they are read at each use through a
// fallback, so an implementation installed after the window was made is still picked up.
FindWindowServices *findWindowServices = nullptr;
FindInFilesScope *findInFilesScope = nullptr;
FindWindow *findWindow()
{
    return roster::made<FindWindow>("FindWindow");
}

// What the part's row makes, for the start-up's wiring report.
DRAVO_SEAM("findWindow", "history", "Find in Files shows no results", [] { return findWindow() != nullptr; });

FindWindowServices::~FindWindowServices() = default;

void FindWindowServices::processEvents()
{
    QCoreApplication::processEvents();
}

namespace {

FindWindowServices &services()
{
    // The base class itself serves as the implementation when none is installed, so callers need
    // no null check on the services, only on what they return.
    static FindWindowServices none;
    return findWindowServices ? *findWindowServices : none;
}

const QColor matchColour(0, 102, 204);

} // namespace

// Built without a parent view and then inserted at index 0, because constructing it with the view
// would append it at the end. The newest search is therefore the top row.
RecentSearchItem::RecentSearchItem(QTreeWidget *view, const FindParameters &parameters, const QString &title)
    : OmbrelListViewItem(static_cast<QTreeWidget *>(nullptr), QStringList{title}, itemType)
    , m_parameters(parameters)
{
    view->insertTopLevelItem(0, this);
}

RecentSearchItem::~RecentSearchItem() = default;

// Feeds the results log: a group per file (or per channel of the all-sources search) with its
// result lines, and the summary and the event loop between files.
class FindWindow::LogSink : public FindInFilesSink
{
public:
    explicit LogSink(FindWindow *window) : m_window(window) {}

    void searchStarted() override
    {
        m_window->updateAppearance();
        m_window->updateResults();
        // An invalid clock lets the first betweenFiles call of this search update the counts at
        // once, instead of waiting out an interval left from the search before.
        m_sinceEvents.invalidate();
        // The results arrive as a batch: a row that changes marks the list for one repaint
        // instead of finding its own place among every row above it.
        if (!m_batch) {
            m_window->m_log->beginBatch();
            m_batch = true;
        }
    }
    void searchEnded() override
    {
        // Ends only a batch that searchStarted opened, so the begin and end calls on the log stay
        // paired.
        if (m_batch) {
            m_window->m_log->endBatch();
            m_batch = false;
        }
        m_window->updateAppearance();
        m_window->updateResults();
        m_window->searchEnded();
    }
    void beginFile(const QString &path) override
    {
        // Most files of a search hold no match: a file's group is made with its first result.
        m_path = path;
        // Forgets the previous file's group, so that the next result opens one for the new path.
        m_group = nullptr;
    }
    void addResult(const findinfiles::FindResult &result) override
    {
        if (!m_group) {
            // The file's group and its results join the list whole when the file ends, in one
            // insertion.
            m_group = m_window->m_log->beginGroup(abbreviateFileName(m_path, AbbrevNameFirst, 40),
                                                  1 | BuildLogInterface::Bold | BuildLogInterface::Open
                                                      | BuildLog::JoinsWhenEnded);
            m_window->m_log->setPixmap(m_group, *getBuildFindIconPixmap());
        }
        // The group is not passed on: the row goes to the log while the group begun above is still
        // open, so the order beginGroup, addResult, endGroup matters.
        m_window->m_log->addResult(result.bookmark(), BuildLogInterface::FixedPitch, result.start, result.length);
    }
    void endFile(bool) override
    {
        // A file without results opened no group, and ending one here would be a call without its
        // beginGroup.
        if (m_group)
            m_window->m_log->endGroup(QString());
        m_group = nullptr;
    }
    // Unlike a file, a channel begins its group right away, so endChannel can end it without a
    // check even when no hit came between.
    void beginChannel(const QString &channel) override
    {
        m_window->m_log->beginGroup(channel, 1 | BuildLogInterface::Open | BuildLog::JoinsWhenEnded);
    }
    void addHit(const Bookmark &hit) override { m_window->m_log->addResult(hit, 0); }
    void endChannel() override { m_window->m_log->endGroup(QString()); }
    void betweenFiles() override
    {
        // The counts shown are brought up to date a few times a second, not for every file.
        if (m_sinceEvents.isValid() && m_sinceEvents.elapsed() < eventInterval)
            return;
        m_window->updateResults();
        m_sinceEvents.restart();
    }

    // Least time between two updates of the summary: after one update, calls 40 and 80
    // milliseconds later return early, and a call at 100 refreshes the counts.
    static constexpr int eventInterval = 100; // milliseconds

private:
    FindWindow *m_window;
    QElapsedTimer m_sinceEvents;
    // True from searchStarted to searchEnded. This batch is separate from the one findAll opens
    // and searchEnded of the window ends.
    bool m_batch = false;
    QString m_path;
    // Null until the current file has its first result; it doubles as the sign that endFile has a
    // group to close.
    BuildLogItem *m_group = nullptr;
};

// The sink and the empty scope are made in the initializer list because the search created in the
// body takes pointers to both. The search in turn has to exist before updateFindButton and
// updateAppearance run at the end, as both ask it whether it is running.
FindWindow::FindWindow(const QString &title, const QPixmap &icon, const char *windowName, QWidget *parent,
                       const char *name, Qt::WindowFlags flags)
    : OmbrelDockWindow(title, icon, QString::fromLatin1(windowName), parent, QString::fromLatin1(name), flags)
    , m_sink(std::make_unique<LogSink>(this))
    , m_noScope(std::make_unique<FindInFilesScope>())
{
    // Fires once per start; resumeSearch starts it again for as long as the search runs, so no
    // tick comes while the window is idle.
    m_resumeTimer.setSingleShot(true);
    connect(&m_resumeTimer, &QTimer::timeout, this, &FindWindow::resumeSearch);
    m_search = std::make_unique<FindInFilesSearch>(findInFilesScope ? findInFilesScope : m_noScope.get(), m_sink.get());

    auto *layout = new QVBoxLayout;
    layout->setSpacing(2);
    layout->setContentsMargins(4, 4, 4, 4);

    // The find row.
    auto *findRow = new QHBoxLayout;
    findRow->setSpacing(5);
    m_findField = new FindComboBox(environment->findInFilesFindHistory, environment->findInFilesUseRegExp, this, false,
                                   "find-window-find-combo:flat");
    m_findField->setDescription(QStringLiteral("Find"));
    m_findField->addFindRegexpShortcuts();
    connect(m_findField, &FindComboBox::textChanged, this, &FindWindow::findStringChanged);
    if (QLineEdit *edit = m_findField->lineEdit())
        connect(edit, &QLineEdit::returnPressed, this, &FindWindow::findStringReturnPressed);
    findRow->addWidget(m_findField, 100);
    findRow->addWidget(new QLabel(QStringLiteral("in:"), this));
    m_scope = new OmbrelComboBox(false, this, "find-window-look-in-combo:flat");
    m_scope->setFocusPolicy(Qt::TabFocus);
    // The combo index is used directly as the scope number, by parametersFromControls and by
    // showParameters, so the entries must be added in the order of the scope values, without gaps
    // or sorting.
    for (int i = 0; i < findinfiles::scopeCount; ++i)
        m_scope->addItem(findinfiles::scopeText(i));
    findRow->addWidget(m_scope);
    m_findButton = new QToolButton(this);
    m_findButton->setObjectName(QStringLiteral("find-all"));
    m_findButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_findButton->setAutoRaise(true);
    connect(m_findButton, &QToolButton::clicked, this, &FindWindow::findAllOrStop);
    findRow->addWidget(m_findButton);
    layout->addLayout(findRow);
    layout->addSpacing(3);

    // The options section.
    m_options = new DisclosureWidget(this);
    m_options->setShowAlways(true);
    m_options->setRevealTooltip(QStringLiteral("Show Options"));
    m_options->setConcealTooltip(QStringLiteral("Hide Options"));
    connect(m_options, &DisclosureWidget::revealed, this, &FindWindow::updateTitle);
    connect(m_options, &DisclosureWidget::concealed, this, &FindWindow::updateTitle);
    layout->addWidget(m_options);
    m_optionsBox = new QWidget(this);
    auto *optionsLayout = new QVBoxLayout(m_optionsBox);
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    optionsLayout->setSpacing(2);

    auto *replaceRow = new QHBoxLayout;
    replaceRow->setSpacing(5);
    // Shares the regular-expression setting with the find field, so both shortcut buttons follow
    // the "Use regexp" box below.
    m_replaceField = new FindComboBox(environment->findInFilesReplaceHistory, environment->findInFilesUseRegExp,
                                      m_optionsBox, false, "find-window-replace-combo:flat");
    m_replaceField->setDescription(QStringLiteral("Replace"));
    m_replaceField->addReplaceRegexpShortcuts();
    replaceRow->addWidget(m_replaceField, 100);
    m_replaceButton = new QToolButton(m_optionsBox);
    m_replaceButton->setObjectName(QStringLiteral("replace-all"));
    m_replaceButton->setText(QStringLiteral("Replace"));
    m_replaceButton->setAutoRaise(true);
    connect(m_replaceButton, &QToolButton::clicked, this, &FindWindow::replaceAll);
    replaceRow->addWidget(m_replaceButton);
    optionsLayout->addLayout(replaceRow);

    m_folderBox = new QWidget(m_optionsBox);
    auto *folderLayout = new QVBoxLayout(m_folderBox);
    folderLayout->setContentsMargins(0, 0, 0, 0);
    folderLayout->setSpacing(2);
    folderLayout->addWidget(new QLabel(QStringLiteral("Folder:"), m_folderBox));
    m_folder = new FileSelectorComboBox(FileSelectorComboBox::SelectDirectory, m_folderBox,
                                        "find-window-folder-combo:flat");
    m_folder->lineEdit()->setDescription(QStringLiteral("$(SolutionDir)"));
    m_folder->lineEdit()->setShowDescriptionWithFocus(true);
    folderLayout->addWidget(m_folder);
    folderLayout->addWidget(new QLabel(QStringLiteral("Look in files matching:"), m_folderBox));
    m_fileMatch = new OmbrelComboBox(true, m_folderBox, "find-window-file-match-combo:flat");
    m_fileMatch->setInsertPolicy(QComboBox::NoInsert);
    // Without a filter group manager the list just stays empty; a pattern can still be typed into
    // the field.
    if (filterGroupManager)
        for (const QString &group : filterGroupManager->filters(-1))
            m_fileMatch->addItem(findinfiles::fileMatchEntry(group));
    folderLayout->addWidget(m_fileMatch);
    optionsLayout->addWidget(m_folderBox);

    optionsLayout->addWidget(new QLabel(QStringLiteral("Settings:"), m_optionsBox));
    auto *checks = new QHBoxLayout;
    checks->setSpacing(5);
    m_matchCase = new PropertyCheckBox(environment->findInFilesMatchCase, QStringLiteral("Match case"), m_optionsBox);
    m_wholeWord = new PropertyCheckBox(environment->findInFilesMatchWholeWord, QStringLiteral("Whole word"), m_optionsBox);
    m_useRegexp = new PropertyCheckBox(environment->findInFilesUseRegExp, QStringLiteral("Use regexp"), m_optionsBox);
    m_dependencies =
        new PropertyCheckBox(environment->findInFilesSearchDependencies, QStringLiteral("Dependencies"), m_optionsBox);
    for (PropertyCheckBox *box : {m_matchCase, m_wholeWord, m_useRegexp, m_dependencies})
        checks->addWidget(box);
    checks->addStretch(100);
    optionsLayout->addLayout(checks);
    // The title of the closed options section names the options that are on, so it is refreshed
    // whenever a setting changes, whether through these boxes or from elsewhere.
    for (EnvironmentPropertyValue *setting : {environment->findInFilesMatchCase, environment->findInFilesMatchWholeWord,
                                              environment->findInFilesUseRegExp,
                                              environment->findInFilesSearchDependencies})
        connect(setting, &EnvironmentPropertyValue::changed, this, &FindWindow::updateTitle);
    layout->addWidget(m_optionsBox);
    m_options->addControlledWidget(m_optionsBox);
    layout->addSpacing(5);

    // The recent searches.
    m_recent = new DisclosureWidget(QStringLiteral("Recent searches"), this);
    m_recent->setShowAlways(true);
    m_recent->setRevealTooltip(QStringLiteral("Show Recent Searches"));
    m_recent->setConcealTooltip(QStringLiteral("Hide Recent Searches"));
    layout->addWidget(m_recent);
    m_recentList = new OmbrelListView(this);
    m_recentList->setEmptyMessage(QStringLiteral("No recent searches"));
    m_recentList->setAllColumnsShowFocus(true);
    // Sorting would undo the newest-first order that RecentSearchItem gets by inserting itself at
    // the top.
    m_recentList->setSortingEnabled(false);
    m_recentList->setHeaderLabels({QStringLiteral("Searches")});
    m_recentList->header()->setStretchLastSection(true);
    m_recentList->setHeaderHidden(true);
    m_recentList->setRootIsDecorated(false);
    m_recentList->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_recentList->setLineWidth(1);
    connect(m_recentList, &QTreeWidget::itemActivated, this, &FindWindow::recentSearchDoubleClicked);
    // A handful of rows; the results log takes the rest of the height.
    m_recentList->setMaximumHeight(8 * m_recentList->fontMetrics().height());
    layout->addWidget(m_recentList, 20);
    m_recent->addControlledWidget(m_recentList);
    layout->addSpacing(5);

    // The results section and its filter.
    m_results = new DisclosureWidget(QStringLiteral("Results"), this);
    m_results->setShowAlways(true);
    m_results->setRevealTooltip(QStringLiteral("Refine Results"));
    m_results->setConcealTooltip(QStringLiteral("Remove Filter"));
    connect(m_results, &DisclosureWidget::revealed, this, &FindWindow::refineResultsRevealed);
    connect(m_results, &DisclosureWidget::concealed, this, &FindWindow::refineResultsConcealed);
    layout->addWidget(m_results);
    m_refine = new SearchBox(this, "refine-results-line-edit:flat", SearchBox::CloseButton);
    m_refine->setDescription(QStringLiteral("Search within results"));
    m_refine->lineEdit()->setShowDescriptionWithFocus(true);
    // Lets eventFilter see the keys typed into the filter field, for the step down into the
    // results.
    m_refine->lineEdit()->installEventFilter(this);
    // Closing the filter box conceals the section, whose concealed signal runs filterResults; that
    // shows the hidden rows again.
    connect(m_refine, &SearchBox::closeClicked, m_results, &DisclosureWidget::conceal);
    connect(m_refine->lineEdit(), &QLineEdit::textChanged, this, &FindWindow::filterResults);
    layout->addWidget(m_refine);
    m_results->addControlledWidget(m_refine);

    // The results log.
    m_log = new BuildLog(this);
    m_log->taskListView()->hideColumn(1);
    m_log->taskListView()->setFrameStyle(QFrame::NoFrame);
    m_log->taskListView()->setLineWidth(1);
    m_log->taskListView()->setEmptyMessage(QStringLiteral("No results"));

    frameLayout()->addSpacing(2);
    frameLayout()->addLayout(layout);
    frameLayout()->addWidget(m_log, 100);

    setFocusProxy(m_findField);
    // activated comes from a choice by the user only, not from setCurrentIndex. A search started
    // from a recent row sets the scope in showParameters without passing through here, so it does
    // not open the options.
    connect(m_scope, qOverload<int>(&QComboBox::activated), this, [this](int scope) {
        // Choosing a folder scope opens the options for its folder row; a search keeps them
        // collapsed, so the results have the room.
        if (scope == findinfiles::SingleFolder || scope == findinfiles::FolderTree)
            m_options->reveal();
        updateAppearance();
    });
    // These last calls touch the buttons, the scope list, the folder row and the options section,
    // so they must stay behind the creation of all of them.
    updateFindButton();
    setTabOrder(m_findField, m_scope);
    updateTitle();
    updateAppearance();
}

FindWindow::~FindWindow()
{
    // Nothing of a search in progress arrives after the window.
    m_search->abandon();
    m_resumeTimer.stop();
}

QString FindWindow::dockSite(const QString &) const
{
    return QStringLiteral("DockLeftMiddle");
}

void FindWindow::locateNext()
{
    m_log->locateNext();
}

void FindWindow::locatePrevious()
{
    m_log->locatePrevious();
}

QString FindWindow::resultsTitle() const
{
    return m_results->text();
}

void FindWindow::updateResults()
{
    m_results->setText(m_search->summary());
}

// An empty text leaves the field as it is, so the last search text stays ready for another run.
void FindWindow::startDocumentFind(const QString &text)
{
    if (!text.isEmpty())
        m_findField->setCurrentText(text);
}

void FindWindow::startDocumentReplace(const QString &text)
{
    if (!text.isEmpty())
        m_findField->setCurrentText(text);
}

void FindWindow::startReplaceInFiles(const QString &text)
{
    if (!text.isEmpty())
        m_findField->setCurrentText(text);
    // Set before updateFindButton below, which reads it: in this mode the replace button needs a
    // find text and no running search, while otherwise it stays enabled.
    m_replaceInFiles = true;
    m_replaceButton->setText(QStringLiteral("Replace In Files"));
    m_replaceButton->setToolTip(QStringLiteral("Replace every match in the files searched"));
    m_options->reveal();
    // Has to follow reveal, because the title depends on whether the section is open.
    updateTitle();
    updateFindButton();
    services().showWindow(this, true);
    // The focus goes to the field to be filled next: the find field while it is empty, otherwise
    // the replacement.
    if (m_findField->currentText().isEmpty())
        m_findField->setFocus(Qt::ShortcutFocusReason);
    else
        m_replaceField->setFocus(Qt::ShortcutFocusReason);
}

void FindWindow::updateHistories()
{
    m_findField->addCurrentToHistory();
    m_replaceField->addCurrentToHistory();
}

// Puts a request back into the controls, the reverse of parametersFromControls except for the
// replacement text, which is left alone.
void FindWindow::showParameters(const FindParameters &p)
{
    // A choice outside the list, such as -1, falls back to the first scope instead of leaving the
    // box without a selection.
    m_scope->setCurrentIndex(p.choice >= 0 && p.choice < findinfiles::scopeCount ? p.choice : 0);
    m_findField->setCurrentText(p.findText);
    // The boxes write their settings back, so the request's options become the settings.
    m_useRegexp->setChecked(p.has(FindParameters::RegularExpression));
    m_matchCase->setChecked(p.has(FindParameters::MatchCase));
    m_wholeWord->setChecked(p.has(FindParameters::WholeWord));
    m_dependencies->setChecked(p.has(FindParameters::Dependencies));
    m_fileMatch->setEditText(p.fileTypes);
    // The default folder is shown as an empty field, whose description is that same text;
    // parametersFromControls turns the empty field back into "$(SolutionDir)".
    m_folder->setCurrentText(p.lookIn == QLatin1String("$(SolutionDir)") ? QString() : p.lookIn);
}

// Titles identify the searches. When a row with the same title exists, it keeps its place and its
// stored parameters, and no second row is added.
void FindWindow::recordRecentSearch(const FindParameters &p)
{
    const QString title = findinfiles::recentSearchTitle(p);
    for (int i = 0; i < m_recentList->topLevelItemCount(); ++i)
        if (m_recentList->topLevelItem(i)->text(0) == title)
            return;
    auto *item = new RecentSearchItem(m_recentList, p, title);
    // Colours the search text inside the title. The start position 5 depends on how
    // recentSearchTitle builds the title, so the two must be changed together.
    item->setTextSelection(5, int(p.findText.size()), matchColour);
    // Long folders are cut at the list's edge.
    item->setToolTip(0, title);
    QPixmap *icon = nullptr;
    switch (p.choice) {
    case findinfiles::CurrentProject:
        icon = getProjectIconPixmap();
        break;
    case findinfiles::EntireSolution:
        icon = getSolutionIconPixmap();
        break;
    case findinfiles::SingleFolder:
    case findinfiles::FolderTree:
        icon = getFindInFilesPixmap();
        break;
    // The scopes not named above share the plain find icon.
    default:
        icon = getEditFindPixmap();
        break;
    }
    item->setPixmap(0, *icon);
}

// Starts a search with the given parameters and returns while it may still be running;
// searchFinished tells when it is over. A call during a running search is ignored. Histories are
// not recorded here but in the overload without parameters, so repeating a recent search leaves
// them unchanged.
void FindWindow::findAll(const FindParameters &parameters)
{
    if (m_search->running())
        return;
    m_log->taskListView()->setEmptyMessage(QStringLiteral("Searching..."));
    // Comes before updateTitle below: the check boxes write the settings from which the title is
    // put together.
    showParameters(parameters);
    m_log->clear();
    services().showWindow(this, false);
    m_options->conceal();
    // Closing the results section turns the filter off, so the rows of the new search are not
    // measured against the text typed for the last one.
    m_results->conceal();
    updateTitle();
    recordRecentSearch(parameters);

    // The results and the closing row are one batch: the list is laid out and painted between
    // files and at the end, not for every row (a row placed outside a batch finds its place by
    // measuring every row above it).
    m_log->beginBatch();
    m_search->setScope(findInFilesScope ? findInFilesScope : m_noScope.get());
    // Must be set before start: a search that finishes inside start reaches searchEnded through
    // the sink, and that returns without doing anything while the flag is false.
    m_searching = true;
    // The files are read and matched on reading threads; their results come to this thread
    // through its event queue, so the window goes on answering while they arrive.
    QPointer<FindWindow> self(this);
    // The callback only posts a queued call, so resumeSearch runs later from the window's event
    // loop and not inside the callback.
    m_search->start(parameters, [self] {
        QMetaObject::invokeMethod(self.data(), [self] { if (self) self->resumeSearch(); }, Qt::QueuedConnection);
    });
    // A search that read nothing from disk (or found no file) ended within start.
    if (m_searching && !m_search->running())
        searchEnded();
    else if (m_search->running())
        m_resumeTimer.start(resumeInterval);
}

void FindWindow::resumeSearch()
{
    // The reading threads ring once a few files wait (waking the window for each file would
    // cost more than most files take); files that come slowly are taken a moment later.
    m_search->resume();
    // Each pass arms the timer anew while the search runs. Results that come too few at a time to
    // cause a queued call are thus still picked up after resumeInterval.
    if (m_search->running())
        m_resumeTimer.start(resumeInterval);
    else
        m_resumeTimer.stop();
}

// Reached from the sink and, as a fallback, from findAll. The first call clears m_searching, so
// the closing row, the endBatch and the signal happen once per search, and a call outside a search
// does nothing.
void FindWindow::searchEnded()
{
    if (!m_searching)
        return;
    m_searching = false;
    if (m_log->taskListView()->topLevelItemCount() > 0) {
        // The closing row is added before endBatch so that it joins the list in the same layout
        // pass as the results. Having no children, it is left visible by filterResults.
        m_log->beginGroup(QStringLiteral("Find complete"), 1 | BuildLogInterface::Bold);
        m_log->endGroup(QString());
        m_log->endBatch();
        m_log->top();
    } else {
        m_log->endBatch();
        // Replaces the "Searching..." text that findAll set, which the empty list would otherwise
        // go on showing.
        m_log->taskListView()->setEmptyMessage(QStringLiteral("No results"));
    }
    emit searchFinished();
}

// Replaces without asking; the question to the user belongs to replaceAll. During a running search
// nothing is done and an empty outcome is returned. Errors are listed first and the closing line
// follows in any case: 3 replacements in 1 file read "Replace complete -- 3 replaced in 1 file",
// and none in 0 files end in "0 files".
FindInFilesSearch::ReplaceOutcome FindWindow::replaceInFiles(const FindParameters &parameters)
{
    if (m_search->running())
        return {};
    m_search->setScope(findInFilesScope ? findInFilesScope : m_noScope.get());
    const FindInFilesSearch::ReplaceOutcome outcome = m_search->replaceAll(parameters);
    m_log->clear();
    services().showWindow(this, false);
    for (const QString &error : outcome.errors)
        m_log->addError(error);
    m_log->beginGroup(QStringLiteral("Replace complete -- %1 replaced in %2 %3")
                          .arg(outcome.replacements)
                          .arg(outcome.files)
                          .arg(outcome.files == 1 ? QStringLiteral("file") : QStringLiteral("files")),
                      1 | BuildLogInterface::Bold);
    m_log->endGroup(QString());
    return outcome;
}

// The entry for the button and the Return key: it records both fields in their histories, then
// searches with what the controls show.
void FindWindow::findAll()
{
    updateHistories();
    findAll(parametersFromControls());
}

FindParameters FindWindow::parametersFromControls() const
{
    FindParameters p;
    if (m_useRegexp->isChecked())
        p.flags |= FindParameters::RegularExpression;
    if (m_matchCase->isChecked())
        p.flags |= FindParameters::MatchCase;
    if (m_wholeWord->isChecked())
        p.flags |= FindParameters::WholeWord;
    if (m_dependencies->isChecked())
        p.flags |= FindParameters::Dependencies;
    p.choice = m_scope->currentIndex();
    p.findText = m_findField->currentText();
    p.fileTypes = m_fileMatch->currentText();
    // An empty folder field means the solution's folder, as its description says.
    p.lookIn = m_folder->currentText().isEmpty() ? QStringLiteral("$(SolutionDir)") : m_folder->currentText();
    p.replaceText = m_replaceField->currentText();
    return p;
}

// The button is refreshed right away, so it need not wait for a report from the sink to change
// from Stop back to Find.
void FindWindow::stopFind()
{
    m_search->stop();
    updateAppearance();
}

// Decides by the same running state from which updateAppearance picks the button's label, so a
// press does what the label says.
void FindWindow::findAllOrStop()
{
    if (m_search->running())
        stopFind();
    else
        findAll();
}

void FindWindow::findStringReturnPressed()
{
    // Return searches for what the field shows, again and again; during a search it does not
    // stop it (the button does).
    if (!m_search->running() && !m_findField->currentText().isEmpty())
        findAll();
}

void FindWindow::findStringChanged(const QString &)
{
    updateFindButton();
}

void FindWindow::updateFindButton()
{
    // Stop is always there to press; Find whenever the field has a text to look for.
    m_findButton->setEnabled(m_search->running() || !m_findField->currentText().isEmpty());
    // Replacing in files needs a text to look for; in the current editor the editor's own
    // find settings say what is replaced.
    m_replaceButton->setEnabled(!m_replaceInFiles || (!m_search->running() && !m_findField->currentText().isEmpty()));
}

// Brings the find button and the folder row in line with the running state and the chosen scope.
// It changes no search state, so it can be called whenever either may have changed.
void FindWindow::updateAppearance()
{
    if (m_search->running()) {
        m_findButton->setIcon(QIcon(*getVistaStopIconPixmap()));
        m_findButton->setText(QStringLiteral("Stop"));
    } else {
        m_findButton->setIcon(QIcon(*getFindGoNormalPixmap()));
        m_findButton->setText(QStringLiteral("Find"));
    }
    updateFindButton();
    const int scope = m_scope->currentIndex();
    m_folderBox->setVisible(scope == findinfiles::SingleFolder || scope == findinfiles::FolderTree);
}

// An open section is titled for the replace field at its top. A closed one summarises the options
// instead, read from the settings and not from the check boxes.
void FindWindow::updateTitle()
{
    if (!m_options->isConcealed()) {
        m_options->setText(QStringLiteral("Replace with:"));
        return;
    }
    FindParameters p;
    environment->getFindInFilesSettings(p);
    const QString options = p.compactDescription();
    m_options->setText(options.isEmpty() ? QStringLiteral("Additional options")
                                         : QStringLiteral("Additional options: ") + options);
}

// Hides the result rows that lack the filter text and recounts from scratch, so it can be run
// again after each keystroke. It works on the rows present at the time of the call.
void FindWindow::filterResults()
{
    m_search->setFilteredOut(0);
    // Case and extra blanks in the filter do not matter: "  Foo   Bar " becomes "foo bar". The row
    // text is only lowered, so a run of blanks inside a row is not shortened to match.
    const QString filter = m_refine->lineEdit()->text().simplified().toLower();
    // A closed section shows all rows even when the field still holds a text; reopening it applies
    // that text again through refineResultsRevealed.
    const bool showAll = m_results->isConcealed() || filter.isEmpty();
    int shown = 0;
    int hidden = 0;
    QTreeWidget *list = m_log->taskListView();
    for (int g = 0; g < list->topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = list->topLevelItem(g);
        // A line without results (the closing "Find complete") is no file group: it stays.
        if (group->childCount() == 0) {
            group->setHidden(false);
            continue;
        }
        bool any = false;
        for (int i = 0; i < group->childCount(); ++i) {
            QTreeWidgetItem *row = group->child(i);
            const BuildLogItem *item = BuildLogItem::fromItem(row);
            const QString text = item ? item->message() : row->text(0);
            const bool visible = showAll || text.toLower().contains(filter);
            row->setHidden(!visible);
            if (visible) {
                ++shown;
                any = true;
            } else {
                ++hidden;
            }
        }
        // A file's heading goes when none of its rows is left, and comes back with the first one
        // that matches.
        group->setHidden(!any);
    }
    m_search->setFilteredOut(hidden);
    // With 10 rows, 3 of them matching, the status is "3 submatches"; with none matching, shown is
    // 0 and hidden 10, so it is "No match". When there are no result rows or no filter, the status
    // is cleared.
    if (!showAll && shown > 0)
        m_refine->setStatus(QStringLiteral("%1 submatches").arg(shown));
    else if (!showAll && hidden > 0)
        m_refine->setStatus(QStringLiteral("No match"), OmbrelLinearGradient(0xF01));
    else
        m_refine->setStatus(QString());
    updateResults();
}

void FindWindow::refineResultsRevealed()
{
    m_refine->lineEdit()->setFocus();
    m_refine->lineEdit()->selectAll();
    filterResults();
}

void FindWindow::refineResultsConcealed()
{
    filterResults();
}

bool FindWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The Down key moves from the filter field into the results. Returning true consumes the key,
    // so the line edit does not handle it as well.
    if (watched == m_refine->lineEdit() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down) {
        m_log->taskListView()->setFocus();
        return true;
    }
    return OmbrelDockWindow::eventFilter(watched, event);
}

void FindWindow::recentSearchDoubleClicked(QTreeWidgetItem *item)
{
    // The type check is what makes the cast below valid; a null item or a row of another kind is
    // ignored.
    if (item && item->type() == RecentSearchItem::itemType)
        findAll(static_cast<RecentSearchItem *>(item)->parameters());
}

// Works in two modes. After startReplaceInFiles it rewrites the files of the chosen scope, once
// the user agrees; otherwise it passes the command to the current code editor.
void FindWindow::replaceAll()
{
    updateHistories();
    if (m_replaceInFiles) {
        // Without a text to look for there is nothing to replace, whatever the replacement field
        // holds.
        if (m_findField->currentText().isEmpty())
            return;
        const FindParameters parameters = parametersFromControls();
        // Files on disk are rewritten: the user is told how many first and may say no.
        if (!m_search->running()) {
            m_search->setScope(findInFilesScope ? findInFilesScope : m_noScope.get());
            const FindInFilesSearch::ReplaceOutcome planned = m_search->countReplacements(parameters);
            // No question is asked when nothing would change; replaceInFiles then still runs and
            // logs its closing line. During a running search the whole check is skipped, and
            // replaceInFiles returns without replacing.
            if (planned.files > 0 &&
                OmbrelMessageBox::popup(
                    OmbrelMessageBox::Question, this, QStringLiteral("Replace In Files"),
                    QStringLiteral("Replace %1 %2 in %3 %4?")
                        .arg(planned.replacements)
                        .arg(planned.replacements == 1 ? QStringLiteral("match") : QStringLiteral("matches"))
                        .arg(planned.files)
                        .arg(planned.files == 1 ? QStringLiteral("file") : QStringLiteral("files")),
                    QStringLiteral("<p><b>%1</b> is replaced by <b>%2</b> in %3 %4 of %5. Files that are not open are "
                                   "written on disk now; open documents take the change as one step that can be "
                                   "undone.</p>")
                        .arg(parameters.findText.toHtmlEscaped(), parameters.replaceText.toHtmlEscaped())
                        .arg(planned.files)
                        .arg(planned.files == 1 ? QStringLiteral("file") : QStringLiteral("files"))
                        .arg(m_scope->currentText().toHtmlEscaped()),
                    OmbrelDialog::Yes | OmbrelDialog::Default, OmbrelDialog::No | OmbrelDialog::Escape) !=
                    OmbrelDialog::Yes)
                return;
        }
        replaceInFiles(parameters);
        return;
    }
    // This window's find and replace texts are not handed to the editor, which works from its own
    // settings. Without a current editor the command has no effect.
    CodeEdit *editor = services().currentCodeEditor();
    if (!editor)
        return;
    services().focusWindow(editor);
    editor->replaceAll();
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("findWindowServices", "find services", "the find window shows nothing",
           [] { return findWindowServices != nullptr; });
// The test reads the pointer when it is called, not when it is registered, so a scope installed
// later during start-up counts. While it is null, searches run over the empty m_noScope.
DRAVO_SEAM("findInFilesScope", "find services", "find in files searches nothing",
           [] { return findInFilesScope != nullptr; });

// The connection of this file's signals with the main window, for the start-up's wiring report.
DRAVO_SEAM("FindWindow::buildLog locateBookmark", "find results to the main window",
           "double-click on a find result opens nothing",
           [] { return seams::isConnected("FindWindow::buildLog locateBookmark"); });
