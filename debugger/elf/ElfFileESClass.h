// The script class "ElfFile": scripts load an ELF file, read and patch its program image by
// target address, checksum address ranges, look up symbols, sections and programs, and save it.
#pragma once

#include "debugger/elf/Elf.h"
#include "script/ESClass.h"

class ElfFileESClass : public ESClass
{
public:
    // Dispatch numbers of the methods (their order is the install order).
    enum Id {
        Load = 0, Save, PeekUint32, PokeUint32, PeekBytes, PokeBytes, Crc32, SymbolValue,
        IsLittleEndian, GetEntryPoint, FindProgram, GetSection
    };

    ElfFileESClass() : ESClass("ElfFile"), elfFile(true, true) {}

    // Installs the global object "ElfFile" with its twelve methods and returns it.
    ESObject *installScriptObject(ESContext *context) override;
    // peekBytes and crc32 read the download image of the ElfDwarfFile: the allocated sections
    // inside the PT_LOAD programs, the padding elsewhere. load and save let the HException of the ELF reader and writer pass. Lookups that find
    // nothing give undefined (false for pokeBytes); so does every method that needs a file
    // before one is loaded.
    void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;

    // The one file every method of the script object works on.
    ElfFile elfFile;
};
