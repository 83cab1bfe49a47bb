// Whether a build would do anything: the engine walks the element as a build would, with a
// builder that runs nothing and only prints (so the rules make no file either), and tells
// whether any step is out of date.
#pragma once

#include <QString>

class BuildSystem;
class ProjectElement;

// True when building the element in the configuration would run a step; an engine error (a
// setting that does not expand, a dependency cycle) counts as out of date too.
bool needsBuilding(BuildSystem &system, ProjectElement *element, const QString &configuration);
