// The ARM rules over a project system, with the instruction-set library's architecture tables
// installed as the programs install them.
#pragma once

#include "buildsystem/BuildProjectServices.h"
#include "buildsystem/arm/ARMArchitectureTables.h"
#include "buildsystem/arm/ARMBuildSystem.h"

#include <QTemporaryDir>

#include <memory>

class ProjectElement;
class ProjectSystem;

class InstructionSetTables : public ARMArchitectureTables
{
public:
    int stringToArch(const QString &text) const override;
    int stringToCoreType(const QString &text) const override;
    int getArchOfCoreType(int coreType) const override;
};

class ARMWorld
{
public:
    ARMWorld();
    ~ARMWorld();

    // Sets properties of the project in "Common": {save name, value} pairs.
    void set(std::initializer_list<std::pair<const char *, const char *>> values);

    QTemporaryDir dir;
    InstructionSetTables tables;
    BuildProjectServices services;
    std::unique_ptr<ProjectSystem> projects;
    std::unique_ptr<ARMBuildSystem> rules;
    ProjectElement *project = nullptr;
    ProjectElement *file = nullptr;
};
