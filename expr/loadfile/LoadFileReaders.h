// Readers of the plain load-file formats. Each constructor reads and parses the whole file and
// throws HException on failure; errors inside a line of a text format end in " : line N".
#pragma once

#include "expr/loadfile/LoadFile.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace QTx {
class ReadBuffer;
}

// Decodes the two hex digits at pos (either case), advancing pos past each character it reads,
// also past one that fails. Adds the byte to *sum modulo 256 when sum is given. Throws
// HException "invalid ASCII encoded byte" for a non-hex character.
uint8_t getAsciiHexByte(const char *&pos, uint8_t *sum);

// Raw binary: one section "data" at the load address given from outside.
class BinaryLoadFile : public StandardLoadFile
{
public:
    explicit BinaryLoadFile(const QString &fileName);
    ~BinaryLoadFile() override;

    bool hasLoadAddress() const override { return false; }
    // A different address drops the sections built so far; they are rebuilt on next use.
    void setLoadAddress(uint32_t address) override;
    uint32_t getLoadAddress() override { return m_loadAddress; }
    bool createLoadFileSections() override;

private:
    std::unique_ptr<QTx::ReadBuffer> m_content;
    uint32_t m_size = 0;
    uint32_t m_loadAddress = 0;
};

// Common base of the text readers: the sections are built from the file when constructed.
// Should the sections be invalidated, the next use reads the file again.
class TextLoadFile : public StandardLoadFile
{
public:
    bool hasLoadAddress() const override { return true; }
    void setLoadAddress(uint32_t) override {}
    bool createLoadFileSections() override;

protected:
    enum Format { SRecord, IntelHex, TIHex, HexListing };
    TextLoadFile(const QString &fileName, Format format);

private:
    void read();

    QString m_fileName;
    Format m_format;
    // How many sections the constructor built (possibly none), until they are first handed
    // out; -1 afterwards.
    qsizetype m_builtSections = -1;
};

class IntelHexLoadFile : public TextLoadFile
{
public:
    explicit IntelHexLoadFile(const QString &fileName) : TextLoadFile(fileName, IntelHex) {}
};

class SRecordLoadFile : public TextLoadFile
{
public:
    explicit SRecordLoadFile(const QString &fileName) : TextLoadFile(fileName, SRecord) {}
};

class TIHexLoadFile : public TextLoadFile
{
public:
    explicit TIHexLoadFile(const QString &fileName) : TextLoadFile(fileName, TIHex) {}
};

class HexLoadFile : public TextLoadFile
{
public:
    explicit HexLoadFile(const QString &fileName) : TextLoadFile(fileName, HexListing) {}
};
