// The file types the target side of the main window adds: memory maps (by their XML document
// type), which open as register datasheets, and STAPL programs, edited as text and run.
#pragma once

#include "project/FileType.h"

class MemoryMapFileType : public FileType
{
public:
    explicit MemoryMapFileType(FileTypeHandler *handler);
    // Opens the map as a read-only register datasheet; true when a document was opened.
    bool edit(const Path &path, ProjectFile *file) override;
};

class STAPLScriptFileType : public FileType
{
public:
    explicit STAPLScriptFileType(FileTypeHandler *handler);
};
