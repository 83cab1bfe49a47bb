// What a user must not change in a project while a build runs. The build walks the project's
// elements while the window answers, and reads their properties at each step: an element removed
// or renamed under it would be freed or misnamed under the walk, and a property changed halfway
// would build half the files one way and half the other. Each such command asks first.
#pragma once

#include <QString>

class PropertyValue;
class QWidget;

namespace buildguard {

enum class Change { Remove, Rename, Properties };

// True, once the user has been told in a box titled `caption`, when a build is running.
bool refused(QWidget *parent, Change change, const QString &caption);

// Whether the value is one of a project's elements (not an environment option).
bool isProjectValue(const PropertyValue *value);

} // namespace buildguard
