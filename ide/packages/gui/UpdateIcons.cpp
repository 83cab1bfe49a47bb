/*
 * Provides the two icons that announce updates, one for a newer release of the product and one for
 * package updates. The base class supplies the picture and turns a mouse press into clicked(),
 * which each icon answers in its own way. The release icon learns its state later through signals
 * from its check, while the package icon reads it directly from the package list.
 */
#include "ide/packages/gui/UpdateIcons.h"

#include "foundation/Release.h"
#include "foundation/Seams.h"
#include "foundation/UserData.h"
#include "foundation/images/ImageGetters.h"
#include "ide/packages/PackageSystem.h"

#include <QApplication>
#include <QMouseEvent>

OmbrelUpdateIcon::OmbrelUpdateIcon(QWidget *parent) : QLabel(parent)
{
    // Without a picture the label is still made, just empty. It starts hidden because no update is
    // known yet.
    if (QPixmap *picture = getUpdateAvailableIconPixmap())
        setPixmap(*picture);
    hide();
}

void OmbrelUpdateIcon::mousePressEvent(QMouseEvent *event)
{
    // Accepting the event stops it from going on to the parent widget. No button is tested, so a
    // press of any of them counts as a click.
    event->accept();
    clicked();
}

ReleaseUpdateIcon::ReleaseUpdateIcon(QWidget *parent, std::function<void(const QString &)> showPage)
    : OmbrelUpdateIcon(parent), m_showPage(std::move(showPage))
{
    setObjectName(QStringLiteral("release-update-icon"));
    setToolTip(QStringLiteral("<p><b>") + QString::fromLatin1(Get_PRODUCT_GENERIC_NAME()) +
               QStringLiteral(" Update Available</b></p><p>Click here to go to the web site, where you can download "
                              "the new update.</p>"));
    // The result of a check arrives here, possibly well after refresh() has returned.
    connect(&m_check, &ReleaseCheck::updateAvailableChanged, this, &ReleaseUpdateIcon::setUpdateAvailable);
    connect(&m_check, &ReleaseCheck::newReleaseReady, this, &ReleaseUpdateIcon::newReleaseReady);
}

void ReleaseUpdateIcon::refresh()
{
    // Clears the earlier result first, so an old announcement does not stay up during the new
    // check or when there is no queue to run one.
    setUpdateAvailable(false);
    if (packageSystem && packageSystem->downloads())
        m_check.refresh(packageSystem->downloads(), ombrelUserDataDir(), m_indexUrl);
}

void ReleaseUpdateIcon::clicked()
{
    // Does nothing until the check has supplied an address and a callback exists to show it.
    if (!m_check.updateUrl().isEmpty() && m_showPage)
        m_showPage(m_check.updateUrl());
}

PackageUpdateIcon::PackageUpdateIcon(QWidget *parent, std::function<void()> updatePackages)
    : OmbrelUpdateIcon(parent), m_updatePackages(std::move(updatePackages))
{
    setObjectName(QStringLiteral("package-update-icon"));
    setToolTip(QStringLiteral("<p><b>Package Updates Available</b></p><p>Click here to see updates.</p>"));
}

void PackageUpdateIcon::refresh()
{
    // Without a package system the icon counts as having no updates.
    setUpdateAvailable(packageSystem && packageSystem->packages.updatesAreAvailable());
}

void PackageUpdateIcon::clicked()
{
    if (m_updatePackages)
        m_updatePackages();
    // Evaluated again after the callback, so the icon follows the package list as the callback
    // left it.
    refresh();
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
// (Only a window that checks for updates has the icon.)
DRAVO_SEAM("ReleaseUpdateIcon::newReleaseReady", "release news to the start page",
           "a newer release shows in the status bar only, not on the start page", [] {
               // An unconnected signal is reported only if some top-level window contains a
               // release icon. With no such icon there is no news to pass on, so the seam counts
               // as filled.
               if (seams::isConnected("ReleaseUpdateIcon::newReleaseReady"))
                   return true;
               for (QWidget *top : QApplication::topLevelWidgets())
                   if (!top->findChildren<ReleaseUpdateIcon *>().isEmpty())
                       return false;
               return true;
           });
