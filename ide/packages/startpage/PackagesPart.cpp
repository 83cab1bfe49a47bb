#include "ide/packages/startpage/PackagesPart.h"

#include "foundation/ServiceScope.h"
#include "foundation/images/ImageGetters.h"
#include "ide/packages/DownloadQueue.h"
#include "ide/packages/PackageSystem.h"
#include "ide/packages/startpage/Dashboard.h"
#include "ui/docking/docking/DockWindowRoster.h"

namespace ide::packages {

namespace {

// The package system, with the download queue that fetches its lists and package files; the
// start page and the package commands read it.
void makePackageSystem(OmbrelDockWindow *, RosterContext &c)
{
    packageSystem = new PackageSystem(c.mainWindow);
    packageSystem->setDownloads(new DownloadQueue(packageSystem));
}

OmbrelDockWindow *startPage(const RosterRow &row, RosterContext &c)
{
    auto *page = static_cast<Dashboard *>(roster::standard<Dashboard>(row, c));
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
}

} // namespace ide::packages
