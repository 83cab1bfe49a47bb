// The package manager's run over packages served by lighttpd on 127.0.0.1: the plan a set of
// actions makes (checked against a small resolver of the test's own), downloads, removals and
// installations through the package system, failed downloads, files changed since their
// installation, digests, cancelling, and the pages rendered to PNG.
#include "ide/packages/DownloadQueue.h"
#include "ide/packages/gui/PackageManagerDialog.h"
#include "ide/packages/tests/HttpServersSupport.h"
#include "ide/packages/tests/gui/PackageManagerSupport.h"
#include "ui/docking/dialogs/OmbrelDialog.h"
#include "tests/common/Pictures.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace {

using Item = PackageManagerListViewItem;

// SetUp turns each row into an archive, an entry of the available list and an entry of the
// dependency map, so a new row takes part in all three.
struct Served
{
    const char *name;
    const char *version;
    const char *dependencies;
    // When false, the archive is written outside the served directory: the list still offers the
    // package, but its download fails.
    bool onServer;
};

// name, available version, dependencies, whether the server has its file.
const Served served[] = {
    {"alpha", "1.0", "gamma", true}, {"gamma", "1.0", "", true}, {"delta", "2.0", "", true},
    {"eps", "1.0", "", true},        {"zeta", "1.0", "eps", true}, {"dl", "1.0", "", true},
    {"broken", "1.0", "", false},
};

// Makes the description stored inside an archive; PackageWorld::package() makes the one in the
// available list. Nothing is escaped, so the values must be free of quotes and markup. The name
// "alpha" gives the title "ALPHA package", the form the expected summaries use.
QString description(const QString &name, const QString &version, const QString &dependencies)
{
    return QStringLiteral("<package name='%1' version='%2' title='%3 package' dependencies='%4'/>")
        .arg(name, version, name.toUpper(), dependencies);
}

void save(QWidget *w, const QString &name)
{
    EXPECT_TRUE(dravo::test::savePicture(w, QStringLiteral(DRAVO_BINARY_DIR "/ide/packages/pictures"), name));
}

// Each test starts with delta, eps and zeta installed and the rest of the table only available.
// Tests plan actions through the list view, move the dialog from page to page and process events
// until the run ends, then compare the package system's state and the page texts with what they
// expect.
class PackageManagerRun : public ::testing::Test
{
protected:
    // The order matters: the archives come first, because the list carries a digest of one of
    // them; the server starts before its port is read; the old versions are installed before the
    // dialog is made, so that it opens on the final state.
    void SetUp() override
    {
        root = world.path(QStringLiteral("server"));
        const QString local = world.path(QStringLiteral("local"));
        QStringList available;
        for (const Served &p : served) {
            const QString name = QString::fromLatin1(p.name);
            const QString file = name + QStringLiteral(".wzq");
            const QString archive =
                world.makeArchive(p.onServer ? root : local, file,
                                  {{name + QStringLiteral("_package.xml"),
                                    description(name, QString::fromLatin1(p.version), QString::fromLatin1(p.dependencies)).toUtf8()},
                                   {name + QStringLiteral("/readme.txt"), "version " + QByteArray(p.version)}});
            QString more = QStringLiteral("title='%1 package' dependencies='%2'").arg(name.toUpper(), QString::fromLatin1(p.dependencies));
            // Only alpha is listed with a digest, which is why the summary marks gamma and delta
            // as unverified but not alpha.
            if (name == QLatin1String("alpha"))
                more += QStringLiteral(" sha256='%1'").arg(sha256(archive));
            available << PackageWorld::package(name, QString::fromLatin1(p.version), more);
            // The resolver keeps its own copy of the dependencies, so a wrong walk in the package
            // system cannot slip into the expected result.
            dependencies[name] = QString::fromLatin1(p.dependencies).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        }
        ASSERT_TRUE(server.startLighttpd(root)) << server.log().toStdString();
        world.load(available, {});
        // The installed state comes from real installations of older files.
        for (const auto &[name, version] : {std::pair{"delta", "1.0"}, std::pair{"eps", "1.0"}, std::pair{"zeta", "1.0"}}) {
            // eps comes before zeta, so that zeta's dependency is present when it is installed.
            // delta gets 1.0 while the list offers 2.0, which makes it the one package with an
            // update.
            const QString n = QString::fromLatin1(name);
            const QString file = world.makeArchive(local + QStringLiteral("/old"), n + QStringLiteral(".wzq"),
                                                   {{n + QStringLiteral("_package.xml"),
                                                     description(n, QString::fromLatin1(version), dependencies[n].join(';')).toUtf8()},
                                                    {n + QStringLiteral("/readme.txt"), "old " + QByteArray(name)}});
            world.system.installPackage(file, n, false);
        }
        world.system.refreshPackageList();
        world.system.setPackageSource(QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
        world.system.setDownloads(&queue);
        dialog = std::make_unique<PackageManagerDialog>();
        dialog->show();
    }

    static QString sha256(const QString &path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
    }
    PackageManagerListView *list() const { return dialog->packagesPage->listView; }
    Item *item(const char *name) const { return list()->packageNamed(QString::fromLatin1(name)); }
    // Gives "-" both for a name the package system does not know and for a known package that is
    // not installed.
    QString installedVersion(const char *name) const
    {
        const PackageSystemPackageInfo *p = world.system.packages.packageByName(QString::fromLatin1(name));
        return p && !p->installedVersion.isUndefined() ? p->installedVersion.toString() : QStringLiteral("-");
    }
    // What the plan must install: the requested packages and every dependency that is not
    // installed, found by walking the test's own table.
    std::set<QString> expectedInstalls(const QStringList &requested) const
    {
        std::set<QString> out;
        // An installed package ends the walk, and its dependencies are not looked at. Right after
        // SetUp, a request for alpha inserts alpha and then gamma, while a request for zeta,
        // already installed, gives an empty set.
        std::function<void(const QString &)> walk = [&](const QString &name) {
            if (out.count(name) || installedVersion(name.toLatin1().constData()) != QLatin1String("-"))
                return;
            // The name goes in before its dependencies are walked, so a cycle would stop at the
            // check above instead of recursing without end.
            out.insert(name);
            for (const QString &d : dependencies.at(name))
                walk(d);
        };
        for (const QString &name : requested)
            walk(name);
        return out;
    }
    // The run goes on from the event loop once the progress page is shown: this lets it end.
    void finishRun()
    {
        while (dialog->running())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    void run()
    {
        dialog->showPage(dialog->summaryPage);
        // The summary page's title changes with what it shows, for example to "Modified Files".
        // Under another title no run is started here, and finishRun() returns at once.
        if (dialog->title(dialog->summaryPage) == QLatin1String("Summary"))
            dialog->showPage(dialog->progressPage);
        finishRun();
    }

    // Members are destroyed from the last to the first, so the dialog goes before the queue and
    // the package system it works with.
    PackageWorld world;
    TestServer server;
    DownloadQueue queue;
    QString root;
    std::map<QString, QStringList> dependencies;
    std::unique_ptr<PackageManagerDialog> dialog;
};

TEST_F(PackageManagerRun, PlanAndRunInstallUpdateRemoveAndDownload)
{
    const std::set<QString> installs = expectedInstalls({QStringLiteral("alpha")});
    list()->install(item("alpha"));
    list()->update(item("delta"));
    // The answer is queued before remove(), so that it is ready for a box shown during the call.
    // zeta depends on eps and is removed with it.
    world.answers = {OmbrelDialog::Yes};
    list()->remove(item("eps"));
    list()->download(item("dl"));
    save(dialog.get(), QStringLiteral("package-manager-select"));

    dialog->showPage(dialog->summaryPage);
    // An update counts as a removal, an installation and a download: eps, zeta and the old delta
    // are removed (3), alpha, gamma and delta are installed (3), and those three plus dl are
    // downloaded (4).
    EXPECT_EQ(dialog->removeCount, 3);
    EXPECT_EQ(dialog->installCount, 3);
    EXPECT_EQ(dialog->downloadCount, 4);
    EXPECT_EQ(dialog->summaryPage->summaryText(),
              QStringLiteral("<p>Download and install:<ul><li>ALPHA package</li><li>GAMMA package (unverified "
                             "package)</li></ul></p><p>Download:<ul><li>DL package</li></ul></p><p>Download and "
                             "update:<ul><li>DELTA package (unverified package)</li></ul></p><p>Remove:<ul><li>EPS "
                             "package</li><li>ZETA package</li></ul></p>"));
    save(dialog.get(), QStringLiteral("package-manager-summary"));

    // Showing the progress page starts the run and returns: its steps come from the event loop.
    dialog->showPage(dialog->progressPage);
    EXPECT_TRUE(dialog->running());
    EXPECT_EQ(dialog->currentPage(), dialog->progressPage);
    EXPECT_EQ(installedVersion("alpha"), QStringLiteral("-"));
    finishRun();
    EXPECT_EQ(dialog->currentPage(), dialog->finishedPage);
    std::set<QString> installed;
    for (const char *name : {"alpha", "gamma", "beta", "zeta", "eps", "dl", "broken"}) {
        if (installedVersion(name) != QLatin1String("-"))
            installed.insert(QString::fromLatin1(name));
    }
    installed.erase(QStringLiteral("delta"));
    EXPECT_EQ(installed, installs) << "the removed pair is gone, the download is only downloaded";
    EXPECT_EQ(installedVersion("delta"), QStringLiteral("2.0"));
    EXPECT_TRUE(QFile::exists(dialog->downloadsDirectory() + QStringLiteral("/dl.wzq")));
    EXPECT_EQ(dialog->finishedPage->summaryText(),
              QStringLiteral("<p>Download and install:<ul><li>ALPHA package : <b>OK</b></li><li>GAMMA package : "
                             "<b>OK</b></li></ul></p><p>Download:<ul><li>DL package : <b>OK</b></li></ul></p><p>"
                             "Download and update:<ul><li>DELTA package : <b>OK</b></li></ul></p><p>Remove:<ul><li>"
                             "EPS package : <b>OK</b></li><li>ZETA package : <b>OK</b></li></ul></p>"));
    save(dialog.get(), QStringLiteral("package-manager-finished"));
    EXPECT_TRUE(list()->actionListIsEmpty()) << "the list is rebuilt from the new state";
}

TEST_F(PackageManagerRun, FailedDownloadLeavesTheInstalledVersion)
{
    // The list loaded in SetUp still offers 2.0, so the update is planned as usual and fails only
    // when the file is fetched.
    QFile::remove(root + QStringLiteral("/delta.wzq"));
    list()->update(item("delta"));
    list()->install(item("broken"));
    run();
    EXPECT_EQ(dialog->currentPage(), dialog->finishedPage);
    // The old version may go only once its replacement has arrived: 1.0 still being there shows
    // that the failed download held back the removal.
    EXPECT_EQ(installedVersion("delta"), QStringLiteral("1.0"));
    EXPECT_EQ(installedVersion("broken"), QStringLiteral("-"));
    const QString report = dialog->finishedPage->summaryText();
    EXPECT_TRUE(report.contains(QStringLiteral("<li>DELTA package : <font color=\"#ff0000\"><b>ERROR</b> - Cannot "
                                               "download package (")))
        << report.toStdString();
}

TEST_F(PackageManagerRun, ChangedFilesAreShownBeforeRemoval)
{
    const PackageSystemPackageInfo *eps = world.system.packages.packageByName(QStringLiteral("eps"));
    QFile readme(eps->expandedInstallationDirectory() + QStringLiteral("/eps/readme.txt"));
    ASSERT_TRUE(readme.open(QIODevice::WriteOnly));
    readme.write("changed by the user");
    readme.close();
    world.answers = {OmbrelDialog::Yes};
    list()->remove(item("eps"));
    dialog->showPage(dialog->summaryPage);
    // The first run stops at the changed file and returns to the summary page with eps still
    // installed. Showing the progress page a second time accepts the loss of the change, and that
    // run removes the package.
    dialog->showPage(dialog->progressPage);
    finishRun();
    EXPECT_EQ(dialog->currentPage(), dialog->summaryPage);
    EXPECT_EQ(dialog->title(dialog->summaryPage), QStringLiteral("Modified Files"));
    EXPECT_EQ(dialog->summaryPage->summaryText(),
              QStringLiteral("<p><b>EPS package</b></p><ul><li>eps/readme.txt</li></ul>"));
    EXPECT_EQ(installedVersion("eps"), QStringLiteral("1.0")) << "nothing removed yet";
    save(dialog.get(), QStringLiteral("package-manager-modified"));
    dialog->showPage(dialog->progressPage);
    finishRun();
    EXPECT_EQ(installedVersion("eps"), QStringLiteral("-"));
}

// Cancel during the run asks first; Yes ends the run where it is (no later step installs
// anything), No lets it go on to its end.
TEST_F(PackageManagerRun, CancelDuringTheRunAsksAndStopsIt)
{
    struct Case
    {
        int answer;
        bool installed;
    };
    // Yes has to come first: it leaves alpha uninstalled, so the No case can plan the same
    // installation again. In the other order alpha would already be there for the second case.
    for (const Case c : {Case{OmbrelDialog::Yes, false}, Case{OmbrelDialog::No, true}}) {
        SCOPED_TRACE(c.answer);
        dialog = std::make_unique<PackageManagerDialog>();
        dialog->show();
        int ended = 0;
        QObject::connect(dialog.get(), &PackageManagerDialog::runEnded, dialog.get(), [&ended] { ++ended; });
        list()->install(item("alpha"));
        dialog->showPage(dialog->summaryPage);
        dialog->showPage(dialog->progressPage);
        ASSERT_TRUE(dialog->running());
        world.questions.clear();
        world.answers = {c.answer};
        // Calling reject by name through the meta-object works whatever the slot's access. Within
        // one thread the call is direct, so the box has been answered when it returns and the next
        // lines can check the outcome.
        QMetaObject::invokeMethod(dialog.get(), "reject");
        EXPECT_EQ(world.questions.size(), 1);
        EXPECT_EQ(dialog->cancelled, !c.installed);
        finishRun();
        // What the download queue still reports after a cancel changes nothing.
        while (queue.activeDownloads() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
        // The signal must come once for a cancelled run as well as for a completed one, and late
        // download reports must not raise it again.
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(installedVersion("alpha") != QLatin1String("-"), c.installed);
        EXPECT_EQ(dialog->currentPage() == dialog->finishedPage, c.installed);
    }
}

TEST_F(PackageManagerRun, DigestMismatchIsNotInstalled)
{
    // The listed digest was taken from the intact archive in SetUp, so the added bytes make the
    // served file differ from it.
    QFile file(root + QStringLiteral("/alpha.wzq"));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("tampered");
    file.close();
    list()->install(item("alpha"));
    run();
    EXPECT_EQ(installedVersion("alpha"), QStringLiteral("-"));
    // gamma was planned only as alpha's dependency and has no digest; it is installed even though
    // alpha itself is refused.
    EXPECT_EQ(installedVersion("gamma"), QStringLiteral("1.0"));
    EXPECT_TRUE(dialog->finishedPage->summaryText().contains(
        QStringLiteral("ALPHA package : <font color=\"#ff0000\"><b>ERROR</b> - The package file does not match")));
}

TEST_F(PackageManagerRun, NothingPlannedAndCancelling)
{
    dialog->showPage(dialog->summaryPage);
    EXPECT_EQ(dialog->summaryPage->header->text(), QStringLiteral("<p>No actions have been selected.</p>"));
    EXPECT_TRUE(dialog->summaryPage->summary->isHidden());
    EXPECT_FALSE(dialog->nextButton()->isEnabled());

    // On a page other than the progress page, cancel closes at once.
    dialog->showPage(dialog->packagesPage);
    QMetaObject::invokeMethod(dialog.get(), "reject");
    EXPECT_TRUE(dialog->cancelled);
    EXPECT_TRUE(world.questions.isEmpty());
}

TEST_F(PackageManagerRun, PresetsAndPackageTexts)
{
    dialog->setSingleAction(Item::Update);
    dialog->setStatusFilter(PackageSystemPackageInfo::UpdateAvailable);
    EXPECT_TRUE(dialog->packagesPage->isTicked(PackageSystemPackageInfo::UpdateAvailable));
    EXPECT_FALSE(dialog->packagesPage->isTicked(PackageManagerPackagesWidget::DisplayAll));
    ASSERT_TRUE(dialog->packagesVisible());
    dialog->updateAllPackages();
    // delta is the only package with a newer version in the list (2.0 over 1.0), and column 4
    // shows the action planned for it.
    EXPECT_EQ(item("delta")->text(4), QStringLiteral("Update"));
    dialog->clearStatusFilter();
    EXPECT_TRUE(dialog->packagesPage->isTicked(PackageManagerPackagesWidget::DisplayAll));
    // zeta is already installed at the listed version, yet the call still leads to the summary
    // page.
    dialog->installPackage(QStringLiteral("zeta"));
    EXPECT_EQ(dialog->currentPage(), dialog->summaryPage) << "one package goes to the summary at once";
}

// Needs no server or dialog: the widget stands alone, and the package source is only a text to
// display, whose angle brackets must come out escaped.
TEST(PackageManagerPage, DescriptionsAreEscapedAndAnEmptyListWarns)
{
    PackageWorld world;
    world.load({}, {});
    world.system.setPackageSource(QStringLiteral("https://example.org/p?<x>"));
    {
        // The inner scope destroys this page before the list is loaded again below.
        PackageManagerPackagesWidget page;
        EXPECT_TRUE(page.informationText().contains(QStringLiteral("<h3>Warning</h3>")));
        EXPECT_TRUE(page.informationText().contains(QStringLiteral("<b>https://example.org/p?&lt;x&gt;</b>")));
        page.resize(640, 480);
        page.show();
        save(&page, QStringLiteral("package-manager-empty"));
    }
    // The attributes are escaped once for XML, so the values read back hold real markup. Each
    // field is then shown its own way: the title as plain text in its row, the author escaped, the
    // description as HTML.
    world.load({PackageWorld::package("x", "2.0", "title='&lt;b&gt;Bold&lt;/b&gt;' author='A &amp; B' "
                                                  "description='&lt;i&gt;kept as HTML&lt;/i&gt;'"),
                PackageWorld::package("y", "1.0", "title='Y'")},
               {PackageWorld::package("x", "1.0", "title='&lt;b&gt;Bold&lt;/b&gt;' author='A &amp; B' "
                                                  "description='&lt;i&gt;kept as HTML&lt;/i&gt;'")});
    PackageManagerPackagesWidget page;
    page.listView->clearSelection();
    page.listView->packageNamed(QStringLiteral("x"))->setSelected(true);
    const QString text = page.informationText();
    EXPECT_TRUE(text.contains(QStringLiteral("<td><p><b>Author</b></p></td><td>A &amp; B</td>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<td><i>kept as HTML</i></td>")));
    EXPECT_EQ(page.listView->packageNamed(QStringLiteral("x"))->text(0), QStringLiteral("<b>Bold</b>"))
        << "a list row shows the title as plain text";
    EXPECT_TRUE(text.contains(QStringLiteral("<b>Installed Version</b></p></td><td>1.0")));
    EXPECT_TRUE(text.contains(QStringLiteral("<b>Latest Version</b></p></td><td>2.0")));
    // y joins x in the selection, and the page now shows totals. x has an update (1.0 installed,
    // 2.0 listed) while y is not installed and does not count, hence 1.
    page.listView->packageNamed(QStringLiteral("y"))->setSelected(true);
    EXPECT_TRUE(page.informationText().contains(
        QStringLiteral("<tr><td><p><b>Total Selected Packages With Updates Available</b></p></td><td>1</td></tr>")));
    page.resize(640, 480);
    page.show();
    save(&page, QStringLiteral("package-manager-totals"));
}

} // namespace
