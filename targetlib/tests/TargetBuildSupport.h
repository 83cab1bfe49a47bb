// Building small target programs against the installed target libraries at test time, and
// running them in Unicorn.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <unicorn/unicorn.h>

#include <cstdint>
#include <map>
#include <string>

namespace targetlib::test {

// <build>/lib/<name><ext>.a
QString installedLibrary(const QString &name, const QString &ext);
// The compiler flags of a LibExt variant, from the variant table the build uses.
QStringList variantFlags(const QString &ext);

struct BuiltProgram {
    QString elf;
    QByteArray image;            // the flat binary from the lowest loaded address
    std::uint32_t base = 0;      // its load address
    std::map<std::string, std::uint32_t> symbols;
    QString log;                 // compiler and linker output when the build failed
    bool ok = false;
};

// Compiles sources (C or assembler, paths) with the variant's flags and links them with the
// extra arguments (objects, archives, -T script) into dir/name.elf.
BuiltProgram buildProgram(const QString &dir, const QString &name, const QString &ext, const QStringList &sources,
                          const QStringList &linkArguments, const QStringList &extraFlags = {});

// An Unicorn engine with 32 MiB of memory at 0 holding the program: a Cortex-M core (Thumb
// code) or a classic core (ARM code), by Unicorn's CPU model.
class UnicornCore
{
public:
    explicit UnicornCore(const BuiltProgram &program, int model = UC_CPU_ARM_CORTEX_M3, bool mProfile = true);
    ~UnicornCore();
    UnicornCore(const UnicornCore &) = delete;
    UnicornCore &operator=(const UnicornCore &) = delete;
    void write(std::uint32_t address, const void *data, std::size_t size);
    void read(std::uint32_t address, void *data, std::size_t size);
    // Runs the function at entry (Thumb on a Cortex-M core) with the stack at stackTop until it
    // reaches until.
    uc_err call(std::uint32_t entry, std::uint32_t until, std::uint32_t stackTop = 0x01F00000);
    uc_engine *engine() { return m_uc; }
    std::uint32_t pc() const;

private:
    uc_engine *m_uc = nullptr;
    bool m_thumb = true;
};

} // namespace targetlib::test
