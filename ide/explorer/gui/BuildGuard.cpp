/*
 * Keeps project edits out of a running build: a command asks the guard first and gives up when the
 * answer is true, by which time the user has been told why. A second check tells project values
 * from environment options.
 */
#include "ide/explorer/gui/BuildGuard.h"

#include "buildsystem/gui/BuildRun.h"
#include "foundation/Release.h"
#include "project/ProjectPropertyValue.h"
#include "ui/docking/dialogs/OmbrelDialog.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"

namespace buildguard {

bool refused(QWidget *parent, Change change, const QString &caption)
{
    if (!BuildRun::active())
        return false;
    // Stays empty for a value outside the enumeration, so a new Change needs its own case here to
    // fill the message's %1.
    QString what;
    switch (change) {
    case Change::Remove: what = QStringLiteral("Remove items from the project"); break;
    case Change::Rename: what = QStringLiteral("Rename items of the project"); break;
    case Change::Properties: what = QStringLiteral("Change the project's properties"); break;
    }
    OmbrelMessageBox::popup(OmbrelMessageBox::Warning, parent, QString::fromLatin1(Get_OMBREL_BRANDING()), caption,
                            QStringLiteral("A build is running. %1 once it has ended, or stop it with Build > Cancel "
                                           "Build (Ctrl+Pause).")
                                .arg(what),
                            OmbrelDialog::Ok);
    return true;
}

bool isProjectValue(const PropertyValue *value)
{
    const auto *pv = dynamic_cast<const ProjectPropertyValue *>(value);
    // A null value fails the cast, and a project value without a node counts as not belonging to a
    // project.
    return pv && pv->node();
}

} // namespace buildguard
