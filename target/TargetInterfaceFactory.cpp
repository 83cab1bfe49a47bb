/*
 * Finds target kinds by scanning the rows of infos, where the first match wins, and names the
 * default definitions file.
 */
#include "target/TargetInterfaceFactory.h"

#include "foundation/QTxHost.h"

#include <cstring>

namespace {

bool same(const char *a, const char *b)
{
    // A null equals nothing here, not even another null, so strcmp only gets real strings.
    return a && b && std::strcmp(a, b) == 0;
}

} // namespace

TargetInterface *TargetInterfaceFactory::create(const char *)
{
    return nullptr;
}

const char *TargetInterfaceFactory::classnameFromShortname(const char *shortname) const
{
    for (const TargetInterfaceInfo &row : infos)
        if (same(row.shortname, shortname))
            return row.classname;
    return nullptr;
}

// The result points into infos, so it holds only until a row is appended.
const TargetInterfaceInfo *TargetInterfaceFactory::info(const char *classname) const
{
    for (const TargetInterfaceInfo &row : infos)
        if (same(row.classname, classname))
            return &row;
    return nullptr;
}

QString TargetInterfaceFactory::defaultTargetsDefinitionsFile()
{
    return QTx::rootDirectory() + QStringLiteral("/targets/targets.xml");
}
