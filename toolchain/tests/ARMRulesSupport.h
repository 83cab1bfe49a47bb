// The ARM rules over a project system, with the build services installed as the programs
// install them.
#pragma once

#include "buildsystem/BuildServicesScope.h"
#include "toolchain/ARMBuildSystem.h"

#include <QTemporaryDir>

class ProjectElement;
class ProjectSystem;

class ARMWorld
{
public:
    ARMWorld();
    ~ARMWorld();

    // Sets properties of the project in "Common": {save name, value} pairs.
    void set(std::initializer_list<std::pair<const char *, const char *>> values);

    QTemporaryDir dir;
    BuildServicesScope scope;
    ProjectSystem *projects = nullptr;
    ARMBuildSystem *rules = nullptr;
    ProjectElement *project = nullptr;
    ProjectElement *file = nullptr;
};
