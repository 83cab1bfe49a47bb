// Whether a project's program may go onto the connected target: the processor the project's
// "Target" setting names against the one attached to the target interface.
#pragma once

#include <QString>

class EnvironmentPropertyValue;
class ProjectElement;
class QWidget;
class TargetInterface;

namespace ide::targetviews {

// True when the check is off (the setting is not "Yes"), when there is nothing to compare, when
// the target is compatible with the project's processor, or when the user, asked over the
// window, answers Yes to download anyway (the question's box can switch the check off).
bool targetFitsProject(TargetInterface *target, ProjectElement *project, const QString &configuration,
                       EnvironmentPropertyValue *check, QWidget *window);

} // namespace ide::targetviews
