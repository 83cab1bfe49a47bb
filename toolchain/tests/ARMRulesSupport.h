// The ARM rules over a project system, with the build services installed as the programs
// install them.
#pragma once

#include "buildsystem/BuildProjectServices.h"
#include "toolchain/ARMBuildSystem.h"

#include <QTemporaryDir>

#include <memory>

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
    BuildProjectServices services;
    std::unique_ptr<ProjectSystem> projects;
    std::unique_ptr<ARMBuildSystem> rules;
    ProjectElement *project = nullptr;
    ProjectElement *file = nullptr;
};
