// Setup: installs, upgrades and removes the product. Exit status: 0 when it ends on its
// completion page, 1 on its failure page, after Cancel or an installation error, when another
// Setup of this release is already running (it is brought to the front) or when no display can
// be opened, 2 when it is not run by the super-user. DRAVO_SETUP_SYSTEM_ROOT, when set, is the folder the system's
// desktop folders are found under (a staged system image).
#include "foundation/Release.h"
#include "setup/InstallDialogs.h"
#include "setup/InstallStandardInstallerApplication.h"
#include "setup/InstallWizard.h"
#include "setup/ProductLicense.h"
#include "setup/core/InstallDesktopItems.h"
#include "setup/core/InstallStandardLists.h"
#include "ui/toolkit/InstanceChannel.h"

#include <QApplication>
#include <QFont>

#include <cstdio>
#include <cstdlib>

namespace {
void quietMessages(QtMsgType, const QMessageLogContext &, const QString &) {}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(InstanceChannel::guardDisplay("Setup", argc), argv);
    InstanceChannel::endDisplayGuard();
    const QString identity = QStringLiteral("%1 %2 %3%4 Setup")
                                 .arg(QString::fromLatin1(Get_OWNER()), QString::fromLatin1(Get_OMBREL_BRANDING()),
                                      QString::fromLatin1(Get_RELEASE_MAJOR_STRING()),
                                      QString::fromLatin1(Get_RELEASE_MINOR_STRING()));
    // One Setup at a time for the user, whatever the display: two would install into the same
    // places. A second one brings the first to the front and ends without installing.
    InstanceChannel channel(InstanceChannel::key(identity, QString(), QString()));
    if (!channel.listen() && channel.isRunning()) {
        const bool raised = channel.sendMessage(QString(), 5000);
        std::fprintf(stderr, "Setup: %s %s%s Setup is already running%s; finish or cancel it first\n",
                     Get_PRODUCT_GENERIC_NAME(), Get_RELEASE_MAJOR_STRING(), Get_RELEASE_MINOR_STRING(),
                     raised ? " (brought to the front)" : "");
        return 1;
    }
    qInstallMessageHandler(quietMessages);
    QApplication::setFont(QFont(QStringLiteral("Sans"), 10));
    if (const QByteArray root = qgetenv("DRAVO_SETUP_SYSTEM_ROOT"); !root.isEmpty())
        setInstallSystemRoot(QString::fromLocal8Bit(root));
    setProductDefaultMacros();
    InstallDialogPrompter prompter;
    setInstallPrompter(&prompter);
    auto *wizard = new ClassicInstallWizard(nullptr, QPixmap());
    QObject::connect(&channel, &InstanceChannel::messageReceived, wizard, [wizard] {
        wizard->raise();
        wizard->activateWindow();
    });
    auto *list = new ConfigurationList;
    auto *application = new DravoOmbrelInstallerApplication(app.arguments(), nullptr, wizard, list, true,
                                                            productLicenseText(), QString(), QString());
    application->exec();
    const int status = application->processExit();
    delete application;
    setInstallPrompter(nullptr);
    std::fflush(stdout);
    std::_Exit(status);
}
