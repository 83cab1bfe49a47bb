// The ARM window's reader of built programs: ELF with DWARF.
#include "ide/mainwindow/OmbrelWindow.h"

#include "debugger/elf/ElfDwarfObjectFileInterface.h"
#include "foundation/HException.h"

ObjectFileInterface *ARMDravoOmbrelWindow::getObjectFileInterface(const Path &path, bool load)
{
    // A file that cannot be read as ELF has no summary and no symbols to browse.
    try {
        return new ElfDwarfObjectFileInterface(path, !load);
    } catch (const HException &) {
        return nullptr;
    }
}
