// A real ARM program built with arm-none-eabi-gcc at test time, with its Intel hex, S-record and
// gap-filled binary forms made by arm-none-eabi-objcopy, and the program's ELF file as a load
// file (its allocated sections with contents, at their load addresses).
#pragma once

#include "expr/loadfile/LoadFile.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// Flash and RAM of the linker script.
constexpr unsigned kFlashBase = 0x08000000;
constexpr unsigned kFlashSize = 0x10000;
constexpr unsigned kRamBase = 0x20000000;
constexpr unsigned kRamSize = 0x4000;

class TestProgram
{
public:
    // Builds the program into a temporary directory; fails the current test (ADD_FAILURE)
    // when a tool is missing or fails. blobSize: bytes of the constant table, which sets how
    // many flash sectors the program covers.
    explicit TestProgram(unsigned blobSize = 5000);

    bool ok() const { return m_ok; }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString elf() const { return path("prog.elf"); }
    QString hex() const { return path("prog.hex"); }
    QString srec() const { return path("prog.srec"); }
    // objcopy -O binary --gap-fill 0xff: the image from the lowest load address.
    QByteArray binary() const;

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};

// An ELF file's allocated sections that have contents, each at its load address (the address
// of the segment that holds it), in section-header order. Reading is bounds-checked: a file
// that is not a 32-bit little-endian ELF file gives no sections and createLoadFileSections()
// false.
class TestElfLoadFile : public StandardLoadFile
{
public:
    explicit TestElfLoadFile(const QString &fileName) : m_fileName(fileName) {}

    bool hasLoadAddress() const override { return true; }
    void setLoadAddress(uint32_t) override {}
    bool createLoadFileSections() override;

private:
    QString m_fileName;
    QByteArray m_bytes;
};

// A load file over sections made in the test (the load file owns them).
class TestLoadFile : public StandardLoadFile
{
public:
    // Adds a section of the bytes (a copy); null data makes a section without bytes.
    void addSection(const char *name, uint32_t address, const QByteArray &data, bool withBytes = true);
    void addEESection(const char *name, uint32_t address, const QByteArray &data);

    bool hasLoadAddress() const override { return true; }
    void setLoadAddress(uint32_t) override {}
    bool createLoadFileSections() override { return true; }

    ~TestLoadFile() override;

private:
    std::vector<std::unique_ptr<QByteArray>> m_store;
    std::vector<LoadFileSectionInterface *> m_ee;
};
