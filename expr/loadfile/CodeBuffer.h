// Writers of memory images in six formats, fed an address and then bytes in order.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace QTx {
class SafeSaveFile;
}

// Calling order: setAddress(start); addByte(b) per byte, the address advancing by one;
// setAddress(a) wherever the next byte is elsewhere; endRecord(entry) once; then destroy.
// The file is written to a temporary and replaces the named file only when endRecord
// completes, so a failed or abandoned save leaves an existing file as it was.
class CodeBuffer
{
public:
    // The writer for a type: "hex" Intel hex, "lst" hex listing, "srec" Motorola S-records,
    // "bin" raw binary, "tek" Tektronix extended hex, "txt" TI-TXT; null for another type.
    // Throws HException "cannot open <fileName>: <reason>" when the file cannot be created.
    static std::unique_ptr<CodeBuffer> make(const QString &type, const QString &fileName);

    CodeBuffer(const CodeBuffer &) = delete;
    CodeBuffer &operator=(const CodeBuffer &) = delete;
    virtual ~CodeBuffer();

    virtual void setAddress(uint32_t address) = 0;
    // The low 8 bits of byte count.
    virtual void addByte(unsigned byte) = 0;
    // The same as addByte for each of the n bytes in turn.
    virtual void addBytes(const uint8_t *bytes, size_t n);
    // Writes what is pending and the format's end, then completes the file. Throws HException
    // "cannot write <fileName>: <reason>" when the data cannot be stored (the old file stays).
    virtual void endRecord(uint32_t entry) = 0;
    // Before endRecord: whether the file must reach the disk before it replaces the old one
    // (the default); off for a file made from another, which can be made again.
    void setSyncOnCommit(bool sync);

protected:
    // Throws HException "cannot open <fileName>: <reason>".
    explicit CodeBuffer(const QString &fileName);

    void put(char c) { m_out.append(c); }
    void put(const char *text) { m_out.append(text); }
    void put(const char *bytes, qsizetype n) { m_out.append(bytes, n); }
    void putLine() { m_out.append('\n'); flushIfFull(); }
    void flushIfFull()
    {
        if (m_out.size() >= (1 << 20))
            flush();
    }
    void flush();
    // Writes a large block straight to the file, after what is pending.
    void putDirect(const char *bytes, size_t n);
    // What was written so far can be read back and dropped (a regular file).
    bool canRewrite() const;
    // Reads back n bytes written at offset; throws HException "cannot write <fileName>" when
    // they cannot be read.
    void readBack(uint64_t offset, uint8_t *bytes, size_t n);
    // Drops everything written so far; throws as readBack does.
    void restart();
    // Flushes and commits the file.
    void finish();

    uint32_t m_address = 0;
    QString m_fileName;

private:
    std::unique_ptr<QTx::SafeSaveFile> m_file;
    QByteArray m_out;
};

// Common frame of the text formats: up to 16 consecutive bytes per record; a jump to another
// address, or a full buffer, writes the record.
class RecordCodeBuffer : public CodeBuffer
{
public:
    void setAddress(uint32_t address) override;
    void addByte(unsigned byte) override;
    void addBytes(const uint8_t *bytes, size_t n) override;

protected:
    using CodeBuffer::CodeBuffer;
    // Writes the record of the buffered bytes, if any, and starts the next at the address.
    void breakRecord();
    virtual void writeRecord(const uint8_t *bytes, int count) = 0;

    uint8_t m_record[16] = {};
    uint32_t m_recordStart = 0;
    // When not 0, a record also ends before every address whose bits under the mask are 0.
    uint32_t m_boundaryMask = 0;
};

class HexBuffer : public RecordCodeBuffer
{
public:
    explicit HexBuffer(const QString &fileName) : RecordCodeBuffer(fileName) {}
    void endRecord(uint32_t entry) override;

private:
    void writeRecord(const uint8_t *bytes, int count) override;
};

class IntelHexBuffer : public RecordCodeBuffer
{
public:
    // No record straddles a 64 KiB boundary.
    explicit IntelHexBuffer(const QString &fileName) : RecordCodeBuffer(fileName) { m_boundaryMask = 0xFFFF; }
    void endRecord(uint32_t entry) override;

private:
    void writeRecord(const uint8_t *bytes, int count) override;

    uint32_t m_extendedAddress = 0;
};

// S1/S2/S3 by the record's address; the termination record is S7, S8 or S9 as wide as the
// widest data record or the entry address needs.
class SRecordBuffer : public RecordCodeBuffer
{
public:
    // Writes the S0 header: address 0000 and the file name (at most 252 bytes of it).
    explicit SRecordBuffer(const QString &fileName);
    void endRecord(uint32_t entry) override;

private:
    void writeRecord(const uint8_t *bytes, int count) override;
    void writeSRecord(char type, uint32_t address, int addressBytes, const uint8_t *bytes, int count);

    int m_widestAddress = 2; // address bytes of the widest data record written
};

class TIHexBuffer : public RecordCodeBuffer
{
public:
    explicit TIHexBuffer(const QString &fileName) : RecordCodeBuffer(fileName) {}
    void endRecord(uint32_t entry) override;

private:
    void writeRecord(const uint8_t *bytes, int count) override;

    uint32_t m_lastEnd = 0xFFFFFFFFu;
    bool m_addressWritten = false; // the first data line always gets an address line
};

class TekHexBuffer : public RecordCodeBuffer
{
public:
    explicit TekHexBuffer(const QString &fileName) : RecordCodeBuffer(fileName) {}
    void endRecord(uint32_t entry) override;

private:
    void writeRecord(const uint8_t *bytes, int count) override;
    void writeTekRecord(int type, uint32_t address, const uint8_t *bytes, int count);
};

// Writes lowest..highest address: gaps inside a written page as 0xFF, whole unwritten pages as
// 0x00. Bytes that come in rising order go to the file as they come (a gap is filled when the
// next byte after it comes); the first byte below those already written reads the file back
// into 4 KiB pages, and from then on all bytes are collected in pages and written at the end.
class BinaryBuffer : public CodeBuffer
{
public:
    explicit BinaryBuffer(const QString &fileName);
    ~BinaryBuffer() override;

    void setAddress(uint32_t address) override { m_address = address; }
    void addByte(unsigned byte) override;
    // Copies each page's share of the bytes in one go.
    void addBytes(const uint8_t *bytes, size_t n) override;
    void endRecord(uint32_t entry) override;

private:
    static constexpr uint32_t pageSize = 4096;
    // The page holding the address, made (0xFF-filled) on first use; the last one is kept at
    // hand, since bytes mostly come in order.
    uint8_t *page(uint32_t address);
    // Widens the written range by [first, last].
    void note(uint32_t first, uint32_t last);
    // Writes n bytes at m_address (none of them past 0xFFFFFFFF) to the file in order; false
    // when they lie below the bytes written, which must then be collected in pages.
    bool stream(const uint8_t *bytes, size_t n);
    // Writes the file's filler from the end of the bytes written up to the address.
    void fillTo(uint64_t address);
    // Reads what the file holds into pages and empties it.
    void collectWritten();

    bool m_streaming = true;
    uint64_t m_streamEnd = 0;   // the address after the last byte in the file
    // Pages the file holds as whole unwritten pages, first and last of each run.
    std::vector<std::pair<uint32_t, uint32_t>> m_zeroPages;
    uint8_t *m_lastPage = nullptr;
    uint32_t m_lastPageNumber = 0;
    uint32_t m_lowest = 0xFFFFFFFFu;
    uint32_t m_highest = 0;
    bool m_written = false;
    std::map<uint32_t, std::unique_ptr<uint8_t[]>> m_pages;
};
