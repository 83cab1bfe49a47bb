#include "ide/packages/startpage/PackagesPart.h"

#include "foundation/ServiceScope.h"
#include "foundation/images/ImageGetters.h"
#include "ide/packages/DownloadQueue.h"
#include "ide/packages/PackageSystem.h"
#include "ide/packages/startpage/Dashboard.h"
#include "ui/docking/docking/DockWindowRoster.h"

#include <QByteArray>
#include <QPointer>

#include <memory>

namespace ide::packages {

namespace {

// The start page asks the main window's commands by name (those not built yet do nothing) and
// reads the roster's history stores; it lives as long as the part is installed.
class RosterDashboardHost : public DashboardHost
{
public:
    RosterDashboardHost(QWidget *window, const RosterContext &c)
        : m_window(window), m_projects(c.store("projectHistory")), m_favorites(c.store("favoritesHistory")),
          m_news(c.store("rssHistory")), m_packages(c.store("packageHistory")), m_context(c)
    {
    }
    HistoryManager *projectHistory() const override { return m_projects; }
    HistoryManager *favoritesHistory() const override { return m_favorites; }
    HistoryManager *rssHistory() const override { return m_news; }
    HistoryManager *packageHistory() const override { return m_packages; }
    void installPackages() override { call("installPackages()"); }
    void viewPackages() override { call("viewPackages()"); }
    void updatePackage(const QString &name) override
    {
        if (m_window && m_window->metaObject()->indexOfMethod("updatePackage(QString)") >= 0)
            QMetaObject::invokeMethod(m_window, "updatePackage", Q_ARG(QString, name));
    }
    void updatePackages() override { call("updatePackages()"); }
    void managePackages() override { call("managePackages()"); }
    void openSolution() override { call("fileOpenSolutionClicked()"); }
    void newProject() override { call("newProject()"); }
    void updateFeeds() override { call("updateFeeds()"); }
    void manageProjects() override { focus("ProjectHistoryWindow"); }
    void manageFeeds() override { focus("FavoritesWindow"); }

private:
    void call(const char *signature)
    {
        if (!m_window || m_window->metaObject()->indexOfMethod(signature) < 0)
            return;
        const QByteArray name = QByteArray(signature).left(QByteArray(signature).indexOf('('));
        QMetaObject::invokeMethod(m_window, name.constData());
    }
    void focus(const char *command)
    {
        if (QWidget *window = m_context.windows.value(QString::fromLatin1(command)))
            QMetaObject::invokeMethod(m_window, "focusWindow", Q_ARG(QWidget *, window));
    }
    QPointer<QWidget> m_window;
    HistoryManager *m_projects, *m_favorites, *m_news, *m_packages;
    const RosterContext &m_context;
};

std::unique_ptr<RosterDashboardHost> host;

// The package system, with the download queue that fetches its lists and package files; the
// start page and the package commands read it.
void makePackageSystem(OmbrelDockWindow *, RosterContext &c)
{
    packageSystem = new PackageSystem(c.mainWindow);
    packageSystem->setDownloads(new DownloadQueue(packageSystem));
}

OmbrelDockWindow *startPage(const RosterRow &row, RosterContext &c)
{
    host = std::make_unique<RosterDashboardHost>(c.mainWindow, c);
    setDashboardHost(host.get());
    auto *page = static_cast<Dashboard *>(roster::standard<Dashboard>(row, c));
    dashboard = page;
    roster::followLinks(page, c);
    return page;
}

constexpr RosterRow kRows[] = {
    {nullptr, nullptr, nullptr, "PackageSystem", nullptr, nullptr, nullptr, makePackageSystem},
    {"Dashboard", "Dashboard", getStartPageIconPixmap, "Dashboard", "$ide_dashboard_window", nullptr, startPage,
     nullptr},
};

} // namespace

void install(ServiceScope &scope)
{
    roster::install(scope, kRows);
    scope.atEnd([] {
        if (dashboardHost() == host.get())
            setDashboardHost(nullptr);
        host.reset();
    });
}

} // namespace ide::packages
