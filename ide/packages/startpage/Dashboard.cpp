#include "ide/packages/startpage/Dashboard.h"

#include "foundation/Bookmark.h"
#include "foundation/QAzDate.h"
#include "foundation/Seams.h"
#include "foundation/TextUtils.h"
#include "foundation/images/ImageGetters.h"
#include "ide/history/core/BookmarkOrder.h"
#include "ide/history/core/HistoryManager.h"
#include "ide/packages/PackageSystem.h"
#include "ui/docking/docking/DockWindowRoster.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"
#include "ui/toolkit/widgets/LinkButton.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

Dashboard *dashboard()
{
    return roster::made<Dashboard>("Dashboard");
}

// What the part's row makes, for the start-up's wiring report.
DRAVO_SEAM("dashboard", "packages", "there is no start page", [] { return dashboard() != nullptr; });

namespace {

DashboardHost defaultHost;
DashboardHost *installedHost = nullptr;

const QColor titleColor(90, 103, 121);
constexpr int historyLimit = 9999;

bool anyInstalled()
{
    if (!packageSystem)
        return false;
    for (const PackageSystemPackageInfo *p : packageSystem->packages.byTitle) {
        if (!p->installedVersion.isUndefined())
            return true;
    }
    return false;
}

// "Last checked 9:05am".
QString checkedText()
{
    const QTime now = QTime::currentTime();
    const int hour = now.hour() % 12 == 0 ? 12 : now.hour() % 12;
    return QStringLiteral("Last checked %1:%2%3")
        .arg(hour)
        .arg(now.minute(), 2, 10, QLatin1Char('0'))
        .arg(now.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm"));
}

} // namespace

DashboardHost *dashboardHost()
{
    return installedHost ? installedHost : &defaultHost;
}

void setDashboardHost(DashboardHost *host)
{
    installedHost = host;
}

// The seam this file defines, for the start-up's wiring report.
DRAVO_SEAM("setDashboardHost", "main window hosts",
           "the start page shows no recent projects or news and its links and buttons do nothing",
           [] { return seams::derived(dashboardHost()); });

Dashboard::Dashboard(const QString &caption, const QPixmap &icon, const QString &name, QWidget *parent,
                     const QString &widgetName, Qt::WindowFlags flags)
    : OmbrelDockWindow(caption, icon, name, parent, widgetName, flags)
{
    setBackgroundRole(QPalette::Base);
    scrollView = new QScrollArea(this);
    scrollView->setObjectName(widgetName);
    scrollView->setFrameStyle(QFrame::NoFrame);
    scrollView->setBackgroundRole(QPalette::Base);
    scrollView->setWidgetResizable(true);
    scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scrollView->viewport()->setBackgroundRole(QPalette::Base);
    frameLayout()->addWidget(scrollView, 0);

    auto *contentFrame = new QFrame(this);
    contentFrame->setFrameStyle(QFrame::NoFrame);
    contentFrame->setBackgroundRole(QPalette::Base);
    contentFrame->setAutoFillBackground(true);
    scrollView->setWidget(contentFrame);
    auto *contentLayout = new QVBoxLayout(contentFrame);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    auto *columns = new QHBoxLayout;
    contentLayout->addLayout(columns);
    columns->setContentsMargins(20, 20, 20, 20);
    columns->setSpacing(25);

    leftColumn = new QVBoxLayout;
    leftColumn->setSpacing(20);
    tasksPane = new DashboardPane(*getStartPageTasksPixmap(), QStringLiteral("Tasks"), contentFrame);
    updatesPane = new DashboardPane(*getStartPageUpdatesPixmap(), QStringLiteral("Updates"), contentFrame);
    projectsPane = new DashboardPane(*getStartPageHistoryPixmap(), QStringLiteral("Projects"), contentFrame);
    leftColumn->addWidget(tasksPane);
    leftColumn->addWidget(updatesPane);
    leftColumn->addWidget(projectsPane);
    leftColumn->addStretch(100);
    tasksPane->hide();
    updatesPane->hide();
    rightColumn = new QVBoxLayout;
    newsPane = new DashboardPane(*getStartPageNewsPixmap(), QStringLiteral("News"), contentFrame);
    linksPane = new DashboardPane(*getVistaArrowRightPixmap(), QStringLiteral("Links"), contentFrame);
    rightColumn->addWidget(newsPane);
    rightColumn->addWidget(linksPane);
    rightColumn->addStretch(100);
    columns->addLayout(leftColumn, 1);
    columns->addLayout(rightColumn, 1);

    if (packageSystem) {
        connect(packageSystem, &PackageSystem::packageListChanged, this, &Dashboard::populateUpdates);
        connect(packageSystem, &PackageSystem::packageListChanged, this, &Dashboard::populateTasks);
    }
    if (HistoryManager *projects = dashboardHost()->projectHistory()) {
        connect(projects, &HistoryManager::changed, this, &Dashboard::populateProjects);
        connect(projects, &HistoryManager::changed, this, &Dashboard::populateTasks);
    }
    if (HistoryManager *favorites = dashboardHost()->favoritesHistory())
        connect(favorites, &HistoryManager::changed, this, &Dashboard::favoritesChanged);
    populateTasks();
    populateUpdates();
    populateProjects();
    populateFavorites();
    newsFeedsUpdated();
    if (HistoryManager *news = dashboardHost()->rssHistory())
        connect(news, &HistoryManager::changed, this, &Dashboard::newsFeedsUpdated);
}

Dashboard::~Dashboard() = default;

QString Dashboard::dockSite(const QString &) const
{
    return QStringLiteral("^DockEditLeft");
}

void Dashboard::newReleaseReady(const QString &url)
{
    newReleaseUrl = url;
    populateUpdates();
}

TitleLabel *Dashboard::sectionTitle(DashboardPane *pane, const QString &text)
{
    auto *title = new TitleLabel(text, pane->content, 1.1);
    title->setTextColor(titleColor);
    pane->add(title);
    title->show();
    return title;
}

DisclosurePanel *Dashboard::subPanel(DashboardPane *pane, const QString &title)
{
    auto *panel = new DisclosurePanel(DisclosureWidget::ButtonPosition(1), title, pane->content, nullptr, 1.1);
    panel->titleWidget()->titleLabel()->setTextColor(titleColor);
    panel->titleWidget()->titleLabel()->setLineColor(QColor(226, 226, 226));
    panel->setBackgroundRole(QPalette::Base);
    pane->add(panel);
    return panel;
}

void Dashboard::setGroupCount(DisclosurePanel *panel, int count)
{
    panel->titleWidget()->titleLabel()->setAuxText(QStringLiteral("(%1)").arg(count));
    panel->titleWidget()->titleLabel()->setTextColor(titleColor);
}

QWidget *Dashboard::statusLine(DashboardPane *pane)
{
    auto *line = new TextBlock(pane->content, checkedText(), 0);
    pane->widgets.append(line);
    return line;
}

OmbrelToolButton *Dashboard::actionButton(DashboardPane *pane, const QString &text)
{
    auto *button = new OmbrelToolButton(OmbrelLinearGradient(33), OmbrelLinearGradient(14), text, pane->content);
    pane->widgets.append(button);
    return button;
}

LinkButton *Dashboard::link(QWidget *parent, const Bookmark &bookmark, const QString &text, bool project)
{
    auto *button = new LinkButton(parent, text, bookmark, 1.0);
    // A link takes the width of its panel, so its title is shortened only when the panel is.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(button, &QToolButton::clicked, this, [this, button, project] {
        if (project)
            projectClicked(button);
        else
            linkButtonClicked(button);
    });
    return button;
}

PlainLinkButton *Dashboard::plainLink(DashboardPane *pane, const QString &text, std::function<void()> action)
{
    auto *button = new PlainLinkButton(pane->content, text, QString(), 1.0);
    connect(button, &QToolButton::clicked, this, std::move(action));
    pane->widgets.append(button);
    return button;
}

void Dashboard::linkButtonClicked(QObject *button)
{
    if (auto *link = dynamic_cast<LinkButton *>(button))
        emit linkClicked(link->bookmark().url());
}

void Dashboard::projectClicked(QObject *button)
{
    linkButtonClicked(button);
}

void Dashboard::updateClicked(QObject *button)
{
    if (auto *install = qobject_cast<InstallButton *>(button))
        dashboardHost()->updatePackage(install->packageName);
}

void Dashboard::dravoWorksUpdateClicked(QObject *button)
{
    if (auto *update = qobject_cast<PackageUpdateButton *>(button))
        emit linkClicked(update->url);
}

void Dashboard::favoritesChanged()
{
    QTimer::singleShot(1000, this, &Dashboard::populateFavorites);
}

void Dashboard::manageFeeds()
{
    dashboardHost()->manageFeeds();
}

void Dashboard::populateTasks()
{
    tasksPane->hide();
    tasksPane->clearContents();
    tasksPane->setGradient(OmbrelLinearGradient(0));
    sectionTitle(tasksPane, QStringLiteral("Installation and Setup"));
    tasksPane->addSpacing(2);
    if (anyInstalled())
        return;
    tasksPane->addSpacing(10);
    auto *button = new PackageUpdateButton(
        *getSmallErrorIconPixmap(), tasksPane->content,
        QStringLiteral("No target support packages installed ") + emdash() + QStringLiteral(" Click to install"),
        QString());
    tasksPane->add(button);
    tasksPane->setGradient(OmbrelLinearGradient(38));
    connect(button, &QToolButton::clicked, this, [] { dashboardHost()->installPackages(); });
    button->show();
    tasksPane->contentsChanged();
    tasksPane->show();
}

void Dashboard::populateUpdates()
{
    DashboardPane *pane = updatesPane;
    pane->clearContents();
    if (!newReleaseUrl.isEmpty()) {
        releaseTitle = sectionTitle(pane, QStringLiteral("DravoWorks"));
        pane->addSpacing(2);
        auto *button = new PackageUpdateButton(*getx_16Pixmap(), pane->content,
                                               QStringLiteral("New DravoWorks release available"), newReleaseUrl);
        pane->add(button);
        releaseButton = button;
        button->show();
        connect(button, &QToolButton::clicked, this, [this, button] { dravoWorksUpdateClicked(button); });
        pane->addSpacing(10);
    }
    sectionTitle(pane, QStringLiteral("Packages"));
    const bool installed = anyInstalled();
    int updates = 0;
    if (packageSystem) {
        for (const PackageSystemPackageInfo *p : packageSystem->packages.byTitle) {
            if (p->installedVersion.isUndefined() || !p->updateAvailable())
                continue;
            pane->addSpacing(10);
            auto *button = new PackageUpdateButton(*getPackageGreenPixmap(), pane->content, p->title, p->name);
            pane->add(button);
            button->makeNonLink();
            const QString version = p->latestVersion.toString();
            auto *text = new TextBlock(pane->content,
                                       QStringLiteral("<b>Version %1</b>&nbsp;&nbsp;%2")
                                           .arg(version.toHtmlEscaped(), p->historyForVersion(version)),
                                       28);
            pane->add(text);
            text->show();
            auto *install = new InstallButton(QStringLiteral("Install"), pane->content, p->name);
            install->show();
            connect(install, &QToolButton::clicked, this, [this, install] { updateClicked(install); });
            auto *row = new QHBoxLayout;
            row->addSpacing(23);
            row->addWidget(install, 0, Qt::AlignLeft);
            pane->layout->addLayout(row);
            pane->widgets.append(install);
            pane->addSpacing(2);
            pane->setGradient(OmbrelLinearGradient(37));
            button->show();
            ++updates;
        }
    }
    if (installed && updates == 0) {
        pane->addSpacing(2);
        auto *button = new PackageUpdateButton(*getPackagePixmap(), pane->content,
                                               QStringLiteral("All installed packages are up to date"), QString());
        pane->add(button);
        pane->setGradient(OmbrelLinearGradient(36));
        connect(button, &QToolButton::clicked, this, [] { dashboardHost()->viewPackages(); });
        button->show();
    } else if (!installed) {
        pane->setGradient(OmbrelLinearGradient(37));
        pane->addSpacing(2);
        auto *button = new PackageUpdateButton(*getSmallWarningIconPixmap(), pane->content,
                                               QStringLiteral("No target support packages installed"), QString());
        pane->add(button);
        connect(button, &QToolButton::clicked, this, [] { dashboardHost()->installPackages(); });
        button->show();
    }

    pane->addSpacing(15);
    auto *checkRow = new QHBoxLayout;
    checkRow->setSpacing(10);
    QWidget *status = statusLine(pane);
    OmbrelToolButton *check = actionButton(pane, QStringLiteral("Check Now"));
    connect(check, &QToolButton::clicked, this, [] {
        if (packageSystem)
            packageSystem->refreshPackageList();
    });
    checkRow->addWidget(status, 100);
    checkRow->addWidget(check, 0);
    pane->layout->addLayout(checkRow);
    status->show();
    check->show();

    pane->addSpacing(5);
    auto *links = new QHBoxLayout;
    links->setSpacing(15);
    if (updates >= 2) {
        PlainLinkButton *all = plainLink(pane, QStringLiteral("Install all updates"), [] { dashboardHost()->updatePackages(); });
        links->addWidget(all);
        all->show();
    }
    PlainLinkButton *manage = plainLink(pane, QStringLiteral("Manage packages"), [] { dashboardHost()->managePackages(); });
    links->addWidget(manage);
    manage->show();
    links->addStretch(100);
    pane->layout->addLayout(links);
    pane->contentsChanged();
    pane->show();
}

void Dashboard::populateProjects()
{
    DashboardPane *pane = projectsPane;
    pane->clearContents();
    pane->layout->setSpacing(2);
    HistoryManager *projects = dashboardHost()->projectHistory();
    const QList<Bookmark> recent = projects ? projects->history(Bookmark::LastVisited, historyLimit) : QList<Bookmark>();

    auto *top = new QHBoxLayout;
    top->setSpacing(15);
    PlainLinkButton *open = plainLink(pane, QStringLiteral("Open an existing project"), [] { dashboardHost()->openSolution(); });
    PlainLinkButton *create = plainLink(pane, QStringLiteral("Create a new project"), [] { dashboardHost()->newProject(); });
    top->addWidget(open, 0, Qt::AlignLeft);
    top->addWidget(create, 0, Qt::AlignLeft);
    top->addStretch(100);
    pane->layout->addLayout(top);
    open->show();
    create->show();
    pane->addSpacing(5);

    DisclosurePanel *pinned = subPanel(pane, QStringLiteral("Pinned Projects"));
    pinned->show();
    int pinnedCount = 0;
    // The pinned projects by rating: taken from the one sorted read of the history (the few
    // pinned records are sorted here), which keeps a rebuild over a long history quick.
    QList<Bookmark> pinnedRecords;
    for (const Bookmark &b : recent) {
        if (b.pinned())
            pinnedRecords.append(b);
    }
    const BookmarkSorter byRating(Bookmark::Rating, Bookmark::NoField, Bookmark::NoField);
    std::stable_sort(pinnedRecords.begin(), pinnedRecords.end(),
                     [&](const Bookmark &a, const Bookmark &b) { return bookmarkLess(a, b, byRating); });
    for (const Bookmark &b : std::as_const(pinnedRecords)) {
        pinned->panelLayout()->addWidget(link(pinned->panel(), b, b.title(), false));
        ++pinnedCount;
    }
    if (pinnedCount > 0) {
        pane->addSpacing(10);
        pinned->titleWidget()->reveal();
    } else {
        pinned->hide();
    }

    if (recent.isEmpty()) {
        DisclosurePanel *today = subPanel(pane, QStringLiteral("Today"));
        today->titleWidget()->reveal();
        auto *button = new PackageUpdateButton(*getFileOpenProjectPixmap(), today->panel(),
                                               QStringLiteral("No history ") + emdash() +
                                                   QStringLiteral(" Click to open project"),
                                               QString());
        today->panelLayout()->addWidget(button);
        connect(button, &QToolButton::clicked, this, [] { dashboardHost()->openSolution(); });
        button->show();
        today->show();
    } else {
        // Groups by age in the order read; the first group and those with a project visited
        // within two weeks open. The links of a closed group are made when it first opens, so
        // that a long history costs only the rows that are shown.
        struct Group
        {
            QString name;
            QList<Bookmark> records;
            bool open = false;
        };
        QList<Group> groups;
        const QDate today = QDate::currentDate();
        for (const Bookmark &b : recent) {
            const QString name = QTx::coarseDate(b.lastVisited().date());
            if (groups.isEmpty() || groups.last().name != name)
                groups.append({name, {}, groups.isEmpty()});
            groups.last().records.append(b);
            if (b.lastVisited().date().daysTo(today) < 14)
                groups.last().open = true;
        }
        for (const Group &g : std::as_const(groups)) {
            DisclosurePanel *group = subPanel(pane, g.name);
            group->show();
            setGroupCount(group, int(g.records.size()));
            const auto fill = [this, group, records = g.records] {
                for (const Bookmark &b : records) {
                    LinkButton *button = link(group->panel(), b, b.title(), true);
                    group->panelLayout()->addWidget(button);
                    button->show();
                }
            };
            if (g.open) {
                fill();
                group->titleWidget()->reveal();
            } else {
                auto once = std::make_shared<QMetaObject::Connection>();
                *once = connect(group->titleWidget(), &DisclosureWidget::revealed, group, [fill, once] {
                    QObject::disconnect(*once);
                    fill();
                });
            }
        }
    }

    if (HistoryManager *packages = dashboardHost()->packageHistory()) {
        DisclosurePanel *examples = nullptr;
        int count = 0;
        for (const Bookmark &b : packages->history(BookmarkSorter(Bookmark::Category, Bookmark::Title, Bookmark::NoField),
                                                   historyLimit)) {
            const QString title = b.title().toLower();
            if (!(title.contains(QLatin1String("examples")) || title.contains(QLatin1String("samples"))) ||
                !b.url().endsWith(QLatin1String(".wzp")))
                continue;
            if (!examples) {
                examples = subPanel(pane, QStringLiteral("Example Projects"));
                examples->titleWidget()->conceal();
            }
            examples->show();
            examples->panelLayout()->addWidget(link(examples->panel(), b, b.title(), true));
            ++count;
        }
        if (examples)
            setGroupCount(examples, count);
    }

    auto *manageRow = new QHBoxLayout;
    PlainLinkButton *manage = plainLink(pane, QStringLiteral("Manage projects"), [] { dashboardHost()->manageProjects(); });
    manageRow->addWidget(manage);
    manageRow->addStretch(100);
    pane->layout->addLayout(manageRow, 100);
    manage->show();
    auto *clearRow = new QHBoxLayout;
    clearRow->addStretch(100);
    OmbrelToolButton *clear = actionButton(pane, QStringLiteral("Clear List"));
    connect(clear, &QToolButton::clicked, this, [] {
        if (HistoryManager *history = dashboardHost()->projectHistory())
            history->clear();
    });
    clearRow->addWidget(clear);
    pane->layout->addLayout(clearRow, 0);
    clear->show();
    pane->contentsChanged();
}

void Dashboard::populateFavorites()
{
    DashboardPane *pane = linksPane;
    pane->clearContents();
    pane->layout->setSpacing(2);
    DisclosurePanel *pinned = subPanel(pane, QStringLiteral("Pinned Links"));
    pinned->show();
    if (HistoryManager *favorites = dashboardHost()->favoritesHistory()) {
        for (const Bookmark &b : favorites->history(Bookmark::Rating, historyLimit)) {
            if (b.pinned())
                pinned->panelLayout()->addWidget(link(pinned->panel(), b, b.title(), false));
        }
    }
    pinned->titleWidget()->reveal();
    pane->contentsChanged();
}

QString Dashboard::newsTitle(const QString &title, QString *badge, int *gradient)
{
    static const struct
    {
        const char *mark;
        bool anywhere;
        const char *label;
        int gradient;
    } rules[] = {
        {" [fatal]", true, "FATAL", 2},
        {" [annoyance]", true, "ANNOYANCE", 4},
        {" [is now declined]", false, "DECLINED", 14},
        {" [is now completed]", false, "COMPLETED", 9},
        {" [is now started]", false, "STARTED", 5},
        {" [updated]", false, "UPDATED", 32},
        {" [is now planned]", false, "PLANNED", 3},
        {" [is now under review]", false, "UNDER REVIEW", 11},
    };
    for (const auto &rule : rules) {
        const QString mark = QString::fromLatin1(rule.mark);
        if (rule.anywhere ? title.contains(mark) : title.endsWith(mark)) {
            *badge = QString::fromLatin1(rule.label);
            *gradient = rule.gradient;
            return rule.anywhere ? QString(title).remove(mark) : title.left(title.size() - mark.size());
        }
    }
    badge->clear();
    *gradient = -1;
    return title;
}

void Dashboard::newsFeedsUpdated()
{
    DashboardPane *pane = newsPane;
    pane->clearContents();
    HistoryManager *news = dashboardHost()->rssHistory();
    const QList<Bookmark> items = news ? news->history(Bookmark::Published, historyLimit) : QList<Bookmark>();
    QString lastDay;
    bool gap = false;
    QFont badgeFont = font();
    badgeFont.setPointSize(int(badgeFont.pointSizeF() * 0.7));
    for (int n = 1; n <= qMin(10, int(items.size())); ++n) {
        const Bookmark &b = items.at(n - 1);
        QString badge;
        int gradient = -1;
        const QString shown = newsTitle(b.title(), &badge, &gradient);
        LinkButton *button = link(pane->content, b, shown, false);
        button->setStatusPixmap(badge.isEmpty() ? QPixmap()
                                                : OmbrelLinearGradient(gradient).statusPixmap(badge, badgeFont, 5, 0));
        const QString day = QTx::friendlyDate(b.pubDate().date(), true);
        if (day != lastDay) {
            if (!lastDay.isEmpty())
                pane->addSpacing(10);
            lastDay = day;
            sectionTitle(pane, day);
            pane->addSpacing(2);
        }
        if (gap) {
            pane->addSpacing(8);
            gap = false;
        }
        pane->add(button);
        button->show();
        if (n <= 3 && !b.content().isEmpty() && b.content() != QLatin1String("<p></p>")) {
            auto *text = new TextBlock(pane->content, b.content(), 24);
            pane->add(text);
            text->show();
            gap = true;
        }
        pane->addSpacing(2);
    }
    pane->addSpacing(10);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    QWidget *status = statusLine(pane);
    OmbrelToolButton *check = actionButton(pane, QStringLiteral("Check Now"));
    connect(check, &QToolButton::clicked, this, [] { dashboardHost()->updateFeeds(); });
    row->addWidget(status, 100);
    row->addWidget(check, 0);
    pane->layout->addLayout(row);
    PlainLinkButton *manage = plainLink(pane, QStringLiteral("Manage feeds"), [this] { manageFeeds(); });
    pane->layout->addWidget(manage);
    manage->show();
    status->show();
    check->show();
    pane->contentsChanged();
}
