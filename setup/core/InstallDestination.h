// What the installer accepts as the folder it installs into. The product's archives extract
// into $(DestDir)/bin, /lib, /include as the super-user: an empty or relative text, the root
// or a system folder would scatter them over the system.
#pragma once

#include <QString>

// Empty when the folder may be used, otherwise the reason it may not.
QString installDestinationProblem(const QString &destination);
// Whether the folder exists and holds something (installing there asks first).
bool installDestinationInUse(const QString &destination);
