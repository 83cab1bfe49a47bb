#include "ide/navigation/gui/SourceBrowserWindow.h"

#include "buildsystem/gui/BuildLog.h"
#include "foundation/Bookmark.h"
#include "foundation/Path.h"
#include "foundation/Seams.h"
#include "foundation/images/ImageGetters.h"
#include "ide/navigation/gui/NavigationMainWindow.h"
#include "ide/navigation/gui/SourceBrowserListView.h"
#include "project/FileType.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"
#include "ui/docking/commands/Actions.h"
#include "ui/docking/docking/DockWindowRoster.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/listview/OmbrelListViewItem.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

SourceBrowserWindow *sourceBrowserWindow()
{
    return roster::made<SourceBrowserWindow>("SourceNavigatorWindow");
}

// What the part's row makes, for the start-up's wiring report.
DRAVO_SEAM("sourceBrowserWindow", "navigation", "the source browser shows no symbols of a build",
           [] { return sourceBrowserWindow() != nullptr; });

namespace {

// The longest stretch, in milliseconds, that a parse goes on without letting events in when it
// can stop in the middle of a file.
constexpr qint64 eventInterval = 20;

// Flags of the refresh's two groups: bold, time-stamped, progress counted in files.
constexpr int parseGroupFlags = BuildLog::StepsAreFiles | BuildLog::StartClock | BuildLogInterface::Bold;

// The key of a file's per-file data: its canonical path, or the plain path of a file that
// cannot be resolved (a missing one), so that every file still has one key.
QString canonicalKey(const Path &path)
{
    const QString canonical = path.canonicalPathQString();
    return canonical.isEmpty() ? path.osPathQString() : canonical;
}

bool isHeader(const QString &lower)
{
    return lower.endsWith(QLatin1String(".h")) || lower.endsWith(QLatin1String(".hpp"));
}

bool isSource(const QString &lower)
{
    for (const char *ending : {".cpp", ".cxx", ".cc", ".c"})
        if (lower.endsWith(QLatin1String(ending)))
            return true;
    return false;
}

// The modification time read afresh; invalid for a file that is not there.
QDateTime modificationTime(const QString &path)
{
    QFileInfo info(path);
    info.refresh();
    return info.lastModified();
}

} // namespace

// The parser's diagnostics go to the window's own build log.
class SourceBrowserWindow::LogSink : public SourceBrowserLog
{
public:
    explicit LogSink(BuildLog *log) : m_log(log) {}
    void beginGroup(const QString &text, int flags) override { m_log->beginGroup(text, flags); }
    void endGroup(const QString &text) override { m_log->endGroup(text); }
    void addResult(const Bookmark &record, int flags) override { m_log->addResult(record, flags); }

private:
    BuildLog *m_log;
};

const QStringList &SourceBrowserWindow::viewNames()
{
    static const QStringList names{QStringLiteral("Functions and Methods"), QStringLiteral("Classes and Structures"),
                                   QStringLiteral("Project Files")};
    return names;
}

SourceBrowserWindow::SourceBrowserWindow(const QString &title, const QPixmap &icon, const QString &windowName,
                                         QWidget *parent, const QString &name, Qt::WindowFlags flags)
    : OmbrelDockWindow(title, icon, windowName, parent, name, flags)
{
    m_log = new BuildLog(this, "#Source_Navigator_Log");
    // The log is shown as a page of the output window, never inside this window.
    m_log->hide();
    navigationMainWindow()->addBuildLog(m_log, QStringLiteral("Source &Navigator"));
    m_logSink = std::make_unique<LogSink>(m_log);

    m_database = std::make_unique<SourceBrowserDatabase>();
    m_parser = std::make_unique<SourceBrowserCParser>(m_database.get(), m_logSink.get(), nullptr);
    // A large header (some take longer than a frame to parse) lets events in from inside the
    // parse. The window lives for the whole run, so it outlives every parse it starts.
    m_parser->setLinesRead(
        [this] {
            if (m_refreshing && m_sinceEvents.elapsed() >= eventInterval)
                letEventsIn();
        },
        256);

    const QString internal = QStringLiteral("(Internal)");
    m_viewClass = std::make_unique<PropertyClass>(QStringLiteral("Environment/Source Browser/View"),
                                                  PropertyClass::Enumeration, viewNames(), internal, internal,
                                                  internal, internal, QStringLiteral("GroupType"));
    m_viewSetting =
        std::make_unique<EnvironmentPropertyValue>(m_viewClass.get(), EnvironmentPropertyValue::ProductScope);

    m_goToDefinitionAction =
        new OmbrelAction(QStringLiteral("Go To Definition"), QIcon(*getActionGoToDefinitionPixmap()),
                         QStringLiteral("Go To &Definition"), QKeySequence(), this, "SymbolBrowserGoToDefinition");
    m_goToDefinitionAction->setStatusTip(QStringLiteral("Displays a symbol definition."));
    m_refreshAction = new OmbrelAction(QStringLiteral("Refresh"), QIcon(*getWebRefreshPixmap()),
                                       QStringLiteral("&Refresh"), QKeySequence(), parent ? parent : this,
                                       "SourceBrowserRefresh");
    m_refreshAction->setStatusTip(QStringLiteral("Re-parses the project and synchronizes the symbol navigator display."));

    WidgetStrip *strip = toolbar();
    m_viewCombo = new OmbrelComboBox(strip, "source-navigator-view-combo:flat");
    m_viewCombo->addItems(viewNames());
    m_viewCombo->setCurrentIndex(view());
    strip->addWidget(m_viewCombo);
    strip->addSeparator();
    m_goToDefinitionAction->addTo(strip);
    for (const char *command : {"Browser.Back", "Browser.Forward"})
        if (auto *action = qobject_cast<OmbrelAction *>(Actions::find(QLatin1String(command))))
            action->addTo(strip);
    strip->addSeparator();
    m_refreshAction->addTo(strip);
    strip->addStretch(1);
    connect(m_viewCombo, &QComboBox::activated, this, &SourceBrowserWindow::setView);

    m_listView = new SourceBrowserListView(m_database.get(), this, "source-browser-class-view");
    m_listView->setEmptyMessage(QStringLiteral("No project"));
    frameLayout()->addWidget(m_listView, 100);

    connect(m_goToDefinitionAction, &OmbrelAction::activated, m_listView, &SourceBrowserListView::goToDefinition);
    // A double click and Return both activate a row.
    connect(m_listView, &QTreeWidget::itemActivated, m_listView, [this] { m_listView->goToDefinition(); });
    connect(m_refreshAction, &OmbrelAction::activated, this, &SourceBrowserWindow::refresh);

    setUpView();
    setFocusProxy(m_listView);
    strip->setFocusProxy(m_listView);
}

SourceBrowserWindow::~SourceBrowserWindow()
{
    // The rows point into the database, which goes before the list view (a child) does.
    m_listView->clear();
    disconnect(m_listView, nullptr, this, nullptr);
}

QString SourceBrowserWindow::dockSite(const QString &perspective) const
{
    return perspective == QLatin1String("Browse") ? QStringLiteral("*DockRightTop") : QStringLiteral("DockRightMiddle");
}

int SourceBrowserWindow::view() const
{
    return m_viewSetting->toInt();
}

void SourceBrowserWindow::showEvent(QShowEvent *event)
{
    OmbrelDockWindow::showEvent(event);
    QTimer::singleShot(500, this, &SourceBrowserWindow::validateIfShown);
}

void SourceBrowserWindow::validate()
{
    if (!m_valid) {
        refresh();
        m_valid = true;
    }
}

void SourceBrowserWindow::validateIfShown()
{
    if (!m_valid && isVisible()) {
        refresh();
        m_valid = true;
    }
}

void SourceBrowserWindow::invalidate()
{
    m_valid = false;
    if (isVisible()) {
        refresh();
        m_valid = true;
    }
}

void SourceBrowserWindow::setUpView()
{
    // A reload now would make rows of entries the running refresh is about to replace.
    if (m_refreshing) {
        m_viewPending = true;
        return;
    }
    const int v = view();
    m_listView->setGrouping(SourceBrowserListView::Grouping(v));
    // File rows stay in the project's tree order; symbol rows are sorted by their texts.
    m_listView->setSorting(v == SourceBrowserListView::GroupFiles ? -1 : 0, true);
    if (m_viewCombo->currentIndex() != v)
        m_viewCombo->setCurrentIndex(v);
    if (v == SourceBrowserListView::GroupFiles)
        setUpFiles();
}

void SourceBrowserWindow::setView(int i)
{
    if (i < 0 || i >= viewNames().size())
        return;
    m_viewSetting->setValue(viewNames().at(i));
    setUpView();
}

void SourceBrowserWindow::setUpFiles()
{
    m_listView->clear();
    if (ProjectElement *project = navigationMainWindow()->activeProjectElement())
        populateFiles(project->firstChild());
}

bool SourceBrowserWindow::parseRequired(const QString &path, const QDateTime &modified) const
{
    const auto it = m_parseTimes.constFind(path);
    return it == m_parseTimes.constEnd() || (modified.isValid() && modified > *it);
}

void SourceBrowserWindow::populateFiles(ProjectElement *first)
{
    FileTypes *types = navigationMainWindow()->fileTypes();
    for (ProjectElement *element = first; element; element = element->nextSibling()) {
        if (element->kind() == ProjectElement::File) {
            element->checkDoFileStuff();
            const Path &path = element->path();
            const QPixmap *icon = types ? types->pixmap(path) : nullptr;
            auto *row = new OmbrelListViewItem(m_listView, {element->getFileName()});
            row->setPixmap(0, icon ? *icon : *getGenericTextDocumentPixmap());
            const QString key = canonicalKey(path);
            if (isSource(key.toLower()) && parseRequired(key, modificationTime(key)))
                m_parser->parseFile(Path(key));
            Metrics counts;
            if (m_database->getMetrics(key, counts)) {
                const qint32 values[] = {counts.lines, counts.commentLines, counts.blankLines, counts.preprocessorLines};
                for (int c = 0; c < 4; ++c)
                    row->setText(c + 1, QString::number(values[c]));
                row->setToolTip(0, QStringLiteral("%1 lines: %2 comment, %3 blank, %4 preprocessor")
                                       .arg(values[0])
                                       .arg(values[1])
                                       .arg(values[2])
                                       .arg(values[3]));
            }
        }
        populateFiles(element->firstChild());
    }
}

void SourceBrowserWindow::refresh()
{
    if (m_refreshing) {
        m_refreshAgain = true;
        return;
    }
    QPointer<SourceBrowserWindow> self(this);
    m_refreshing = true;
    do {
        m_refreshAgain = false;
        refreshOnce();
        if (!self)
            return;
    } while (m_refreshAgain);
    m_refreshing = false;
    if (m_viewPending) {
        m_viewPending = false;
        setUpView();
    }
}

void SourceBrowserWindow::parseGroup(const QStringList &paths, const QString &title)
{
    BuildLogItem *group = m_log->beginGroup(title, parseGroupFlags);
    m_log->setTotalSteps(group, int(paths.size()));
    QPointer<SourceBrowserWindow> self(this);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        m_parser->parseFile(Path(paths.at(i)));
        m_parseTimes.insert(paths.at(i), QDateTime::currentDateTime());
        // The count of files done, so that the last one completes the group.
        m_log->setProgress(group, int(i + 1));
        letEventsIn();
        if (!self)
            return;
    }
    m_log->endGroup(QString());
}

void SourceBrowserWindow::letEventsIn()
{
    navigationMainWindow()->processEventsBusy();
    m_sinceEvents.restart();
}

void SourceBrowserWindow::refreshOnce()
{
    m_sinceEvents.start();
    m_log->clear();
    m_listView->clear();
    ProjectElement *active = navigationMainWindow()->activeProjectElement();
    if (!active || !projectSystem)
        return;

    QStringList headers, sources;
    QSet<QString> seen;
    const QList<ProjectElement *> projects =
        projectSystem->dependsOn(active, navigationMainWindow()->buildConfiguration());
    for (ProjectElement *project : projects) {
        const QList<ProjectElement *> files = projectSystem->sourceFiles(project);
        for (ProjectElement *file : files) {
            file->checkDoFileStuff();
            const QString path = canonicalKey(file->path());
            const QString lower = path.toLower();
            seen.insert(path);
            QStringList *list = isHeader(lower) ? &headers : isSource(lower) ? &sources : nullptr;
            if (list && parseRequired(path, modificationTime(path))) {
                list->append(path);
                m_database->removeReferences(path);
            }
        }
    }
    headers.sort();
    headers.removeDuplicates();
    sources.sort();
    sources.removeDuplicates();

    for (auto it = m_parseTimes.begin(); it != m_parseTimes.end();) {
        if (seen.contains(it.key())) {
            ++it;
        } else {
            m_database->removeReferences(it.key());
            it = m_parseTimes.erase(it);
        }
    }

    // Clearing a large tree and reading every file's time can take a while: events come in
    // before the parsing starts.
    QPointer<SourceBrowserWindow> self(this);
    letEventsIn();
    if (!self)
        return;
    parseGroup(headers, QStringLiteral("Parsing header files"));
    if (!self)
        return;
    parseGroup(sources, QStringLiteral("Parsing source files"));
    if (!self)
        return;
    m_log->addMessage(QStringLiteral("Parse complete"), BuildLogInterface::Bold);
    letEventsIn();
    if (!self)
        return;
    m_listView->reload();
    // The file view's rows are the window's own: the reload leaves them out.
    if (m_listView->getGrouping() == SourceBrowserListView::GroupFiles)
        setUpFiles();
}
