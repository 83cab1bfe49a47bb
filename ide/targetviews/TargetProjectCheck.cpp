/*
 * Compares the processor named in the project's settings with the attached target and asks the
 * user when they do not fit. Each missing piece lets the download go on, so only a real mismatch
 * raises the question.
 */
#include "ide/targetviews/TargetProjectCheck.h"

#include "project/ProjectSystem.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValueGroups.h"
#include "target/TargetInterface.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"

namespace ide::targetviews {

bool targetFitsProject(TargetInterface *target, ProjectElement *project, const QString &configuration,
                       EnvironmentPropertyValue *check, QWidget *window)
{
    // A missing environment or check property counts as the check being off.
    if (!environment || !check || environment->readSetting(check) != QLatin1String("Yes"))
        return true;
    PropertyValueGroupClass *group = propertyValueGroups ? propertyValueGroups->getGroupClass(QStringLiteral("Target"))
                                                         : nullptr;
    if (!group || !projectSystem || !target)
        return true;
    // The setting is read for the given configuration, so two configurations of one project can
    // name different processors.
    const QString processor = projectSystem->settingFor(project, group, configuration);
    if (target->isCompatibleWith(processor))
        return true;
    const int answer = OmbrelMessageBox::popup(
        OmbrelMessageBox::Warning, window, QStringLiteral("Target System"), QStringLiteral("Target processor mismatch"),
        QStringLiteral("The target processor defined in the project (%1) is not the\nsame as the processor attached to "
                       "the target interface (%2).\n\nDo you want to continue and download anyway?")
            .arg(processor, target->deviceId()),
        OmbrelDialog::Yes, 0x1304, 0, check);
    // Closing the box with any answer other than Yes stops the download.
    return answer == OmbrelDialog::Yes;
}

} // namespace ide::targetviews
