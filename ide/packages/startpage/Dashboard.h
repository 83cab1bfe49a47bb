// The start page "Dashboard": tasks, package updates and projects on the left, news and links
// on the right, each pane rebuilt from the package system and the histories when they change.
#pragma once

#include "ide/packages/startpage/DashboardWidgets.h"
#include "ui/docking/docking/OmbrelDockWindow.h"

#include <QPointer>

#include <functional>

class Bookmark;
class HistoryManager;
class LinkButton;
class PlainLinkButton;
class QScrollArea;
class QHBoxLayout;

// What the start page asks of the main window: its histories, and the commands the page's links
// and buttons run. The main window installs its own (the part "main window hosts"); the default
// does nothing and has no histories, which the wiring report names as an empty seam.
class DashboardHost
{
public:
    virtual ~DashboardHost() = default;
    virtual HistoryManager *projectHistory() const { return nullptr; }
    virtual HistoryManager *favoritesHistory() const { return nullptr; }
    virtual HistoryManager *rssHistory() const { return nullptr; }
    virtual HistoryManager *packageHistory() const { return nullptr; }
    // The main window's commands the page's links and buttons run.
    virtual void installPackages() {}
    virtual void viewPackages() {}
    virtual void updatePackage(const QString &) {}
    virtual void updatePackages() {}
    virtual void managePackages() {}
    virtual void openSolution() {}
    virtual void newProject() {}
    virtual void updateFeeds() {}
    virtual void manageProjects() {}
    virtual void manageFeeds() {}
};

// Never null; the caller keeps ownership of what it installs (null restores the default).
DashboardHost *dashboardHost();
void setDashboardHost(DashboardHost *host);

class Dashboard : public OmbrelDockWindow
{
    Q_OBJECT

public:
    Dashboard(const QString &caption, const QPixmap &icon, const QString &name, QWidget *parent,
              const QString &widgetName, Qt::WindowFlags flags = Qt::WindowFlags());
    ~Dashboard() override;

    QString dockSite(const QString &perspective) const override;
    void newReleaseReady(const QString &url);

    // The news title shown and its badge label ("" for none), by the title rules.
    static QString newsTitle(const QString &title, QString *badge, int *gradient);

    QString newReleaseUrl;
    QPointer<TitleLabel> releaseTitle;
    QPointer<PackageUpdateButton> releaseButton;
    QScrollArea *scrollView = nullptr;
    QVBoxLayout *leftColumn = nullptr;
    QVBoxLayout *rightColumn = nullptr;
    DashboardPane *tasksPane = nullptr;
    DashboardPane *updatesPane = nullptr;
    DashboardPane *projectsPane = nullptr;
    DashboardPane *newsPane = nullptr;
    DashboardPane *linksPane = nullptr;

public slots:
    void populateUpdates();
    void populateTasks();
    void newsFeedsUpdated();

signals:
    void linkClicked(const QString &url);

private slots:
    // The clicked link's bookmark URL becomes linkClicked; recent and example projects come
    // through projectClicked, every other link through linkButtonClicked.
    void linkButtonClicked(QObject *button);
    void projectClicked(QObject *button);
    void updateClicked(QObject *button);
    void dravoWorksUpdateClicked(QObject *button);
    void populateProjects();
    void populateFavorites();
    void favoritesChanged();
    void manageFeeds();

private:
    TitleLabel *sectionTitle(DashboardPane *pane, const QString &text);
    DisclosurePanel *subPanel(DashboardPane *pane, const QString &title);
    void setGroupCount(DisclosurePanel *panel, int count);
    QWidget *statusLine(DashboardPane *pane);
    OmbrelToolButton *actionButton(DashboardPane *pane, const QString &text);
    LinkButton *link(QWidget *parent, const Bookmark &bookmark, const QString &text, bool project);
    PlainLinkButton *plainLink(DashboardPane *pane, const QString &text, std::function<void()> action);
};

// The start page the roster made (its row "Dashboard"), null before it is made and once it is
// gone.
Dashboard *dashboard();
