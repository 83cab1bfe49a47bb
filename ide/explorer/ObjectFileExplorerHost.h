// The explorer host that reads the sizes of ELF build outputs through the debugger's object-file
// interface; the ARM main window derives its host from it.
#pragma once

#include "ide/explorer/ProjectNode.h"

class ObjectFileExplorerHost : public ProjectExplorerHost
{
public:
    // Code is the executable sections, data the writable allocated ones (with common symbols),
    // read-only data the other allocated ones. False for a file that is missing, not ELF or
    // cannot be read.
    bool objectFileSizes(const QString &path, std::uint32_t &code, std::uint32_t &data,
                         std::uint32_t &constData) override;
};
