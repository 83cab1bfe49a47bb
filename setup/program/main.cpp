// Setup: installs, upgrades and removes the product. Exit status: 0 when it ends on its
// completion page, 1 on its failure page, after Cancel or an installation error, 2 when it is
// not run by the super-user. DRAVO_SETUP_SYSTEM_ROOT, when set, is the folder the system's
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
    QApplication app(argc, argv);
    const QString identity = QStringLiteral("%1 %2 %3%4 Setup")
                                 .arg(QString::fromLatin1(Get_OWNER()), QString::fromLatin1(Get_OMBREL_BRANDING()),
                                      QString::fromLatin1(Get_RELEASE_MAJOR_STRING()),
                                      QString::fromLatin1(Get_RELEASE_MINOR_STRING()));
    InstanceChannel channel(identity);
    if (channel.isRunning()) {
        channel.sendMessage(QString(), 5000);
        return 0;
    }
    channel.listen();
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
