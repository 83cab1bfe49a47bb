// The table of target kinds and the creation hook that turns a class name into a new target.
// Each program supplies one concrete factory, reached through TargetInterfaceFactory::instance().
#pragma once

#include "target/TargetInterfaceInfo.h"

#include <QString>

#include <vector>

class TargetInterface;

class TargetInterfaceFactory
{
public:
    TargetInterfaceFactory() = default;
    virtual ~TargetInterfaceFactory() = default;
    TargetInterfaceFactory(const TargetInterfaceFactory &) = delete;
    TargetInterfaceFactory &operator=(const TargetInterfaceFactory &) = delete;

    // A new target of that class, owned by the caller; null for a name the factory does not
    // know (always null here).
    virtual TargetInterface *create(const char *classname);

    // Linear scans in table order with exact, case-sensitive comparison; null when none.
    const char *classnameFromShortname(const char *shortname) const;
    const TargetInterfaceInfo *info(const char *classname) const;
    bool isTargetInterface(const char *classname) const { return info(classname) != nullptr; }

    // The installation root directory followed by "/targets/targets.xml".
    static QString defaultTargetsDefinitionsFile();

    // The program's factory, created on first use; defined by each program that uses targets.
    static TargetInterfaceFactory *instance();

    // The rows in menu order; the concrete factory's constructor appends them.
    std::vector<TargetInterfaceInfo> infos;
};
