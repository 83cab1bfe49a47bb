/*
 * Turns bytes fed with their addresses into an image file in one of several formats. For the text
 * formats, bytes gather in a short record; when it is full, reaches a boundary or the address
 * jumps, the format's own writer turns it into a line. The binary format streams bytes to the file
 * while addresses rise and falls back to pages in memory when one goes back. Both paths append to
 * a shared output buffer that is emptied into the file at 1 MiB. Ending the image writes what is
 * pending and commits, after which the file object is gone and further output is dropped.
 */
#include "expr/loadfile/CodeBuffer.h"

#include "foundation/HException.h"
#include "foundation/QTxFiles.h"


#include <algorithm>
#include <cstring>

namespace {
const char hexDigits[] = "0123456789ABCDEF";
// The bytes of a whole unwritten page of a binary image.
const char zeroPage[4096] = {};
}

std::unique_ptr<CodeBuffer> CodeBuffer::make(const QString &type, const QString &fileName)
{
    // The match is exact and case-sensitive. A writer opens its file as it is constructed, so an
    // unknown type touches no file.
    if (type == QLatin1String("hex"))
        return std::make_unique<IntelHexBuffer>(fileName);
    if (type == QLatin1String("lst"))
        return std::make_unique<HexBuffer>(fileName);
    if (type == QLatin1String("srec"))
        return std::make_unique<SRecordBuffer>(fileName);
    if (type == QLatin1String("bin"))
        return std::make_unique<BinaryBuffer>(fileName);
    if (type == QLatin1String("tek"))
        return std::make_unique<TekHexBuffer>(fileName);
    if (type == QLatin1String("txt"))
        return std::make_unique<TIHexBuffer>(fileName);
    return nullptr;
}

CodeBuffer::CodeBuffer(const QString &fileName)
    : m_fileName(fileName)
    , m_file(std::make_unique<QTx::SafeSaveFile>(fileName))
{
    if (!m_file->open())
        throw HException(QStringLiteral("cannot open %1: %2")
                             .arg(fileName, QString::fromLocal8Bit(std::strerror(m_file->error()))));
    // The same size as the limit in flushIfFull. That test comes after an append, so the buffer
    // can still grow a little past it.
    m_out.reserve(1 << 20);
}

// Without a completed endRecord the temporary is discarded and the named file left alone.
CodeBuffer::~CodeBuffer() = default;

void CodeBuffer::flush()
{
    if (m_file && !m_out.isEmpty())
        m_file->write(m_out);
    m_out.resize(0); // keeps the capacity
}

void CodeBuffer::setSyncOnCommit(bool sync)
{
    if (m_file)
        m_file->setSyncOnCommit(sync);
}

void CodeBuffer::putDirect(const char *bytes, size_t n)
{
    // Pending bytes belong before this block in the file.
    flush();
    if (m_file)
        m_file->write(bytes, qint64(n)); // a failure is kept and reported by commit
}

bool CodeBuffer::canRewrite() const
{
    return m_file && m_file->canReadBack();
}

void CodeBuffer::readBack(uint64_t offset, uint8_t *bytes, size_t n)
{
    // The wanted bytes may still be in the output buffer. The offset counts from the start of the
    // file, not from address 0.
    flush();
    if (!m_file || !m_file->readBack(qint64(offset), reinterpret_cast<char *>(bytes), qint64(n)))
        throw HException(QStringLiteral("cannot write ") + m_fileName);
}

void CodeBuffer::restart()
{
    m_out.resize(0);
    if (!m_file || !m_file->restart())
        throw HException(QStringLiteral("cannot write ") + m_fileName);
}

void CodeBuffer::finish()
{
    if (!m_file)
        return;
    flush();
    const bool ok = m_file->commit();
    // Taken before the reset destroys the file object. Resetting before the throw also makes a
    // second call return at once.
    const int error = m_file->error();
    m_file.reset();
    if (!ok)
        throw HException(
            QStringLiteral("cannot write %1: %2").arg(m_fileName, QString::fromLocal8Bit(std::strerror(error))));
}

void CodeBuffer::addBytes(const uint8_t *bytes, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        addByte(bytes[i]);
}

void RecordCodeBuffer::setAddress(uint32_t address)
{
    if (address == m_address)
        return;
    // Must come before the address changes, because the record's size is the distance from its
    // start to the current address.
    breakRecord();
    m_address = m_recordStart = address;
}

void RecordCodeBuffer::addByte(unsigned byte)
{
    m_record[m_address - m_recordStart] = uint8_t(byte);
    ++m_address;
    // The record is written as soon as it is full, so the index above stays below 16. With mask
    // 0xFFFF, a record begun at 0x1FFF8 ends after 8 bytes, when the address reaches 0x20000.
    if (m_address - m_recordStart == sizeof m_record || (m_boundaryMask && !(m_address & m_boundaryMask)))
        breakRecord();
}

// Fills each record in one copy, up to its end or the next boundary, instead of a call a byte.
void RecordCodeBuffer::addBytes(const uint8_t *bytes, size_t n)
{
    while (n) {
        const uint32_t used = m_address - m_recordStart;
        uint32_t room = uint32_t(sizeof m_record) - used;
        if (m_boundaryMask) {
            // Bytes left before the next address whose bits under the mask are 0 (never 0).
            const uint32_t toBoundary = (m_boundaryMask + 1) - (m_address & m_boundaryMask);
            // With mask 0xFFFF, a record start of 0x1FFF8 and the address at 0x1FFFA, the buffer
            // has room for 14 more bytes but only 6 fit before the boundary. The mask must be a
            // power of two less one for this to hold.
            room = std::min(room, toBoundary);
        }
        const uint32_t take = uint32_t(std::min<size_t>(room, n));
        std::memcpy(m_record + used, bytes, take);
        m_address += take;
        bytes += take;
        n -= take;
        // A smaller take means the input ran out; those bytes stay buffered for the next call.
        if (take == room)
            breakRecord();
    }
}

void RecordCodeBuffer::breakRecord()
{
    const uint32_t count = m_address - m_recordStart;
    if (count) {
        // The writers read the start as the record's address, so it moves on only afterwards. An
        // empty record is not written, which lets callers break at any time.
        writeRecord(m_record, int(count));
        m_recordStart = m_address;
    }
}

namespace {

// Composes one text line in place; the longest is an S0 header of 255 bytes (520 characters).
struct Line
{
    // Each composed line must fit in here, since the methods append without comparing n with the
    // size.
    char text[528];
    int n = 0;
    void hex(uint32_t value, int digits)
    {
        // Fills from the last digit's place back to the first; higher digits that do not fit are
        // dropped, so 0x12345 in 4 digits gives 2345.
        for (int i = digits - 1; i >= 0; --i)
            text[n + i] = hexDigits[(value >> (4 * (digits - 1 - i))) & 0xF];
        n += digits;
    }
    void byte(uint8_t b)
    {
        text[n++] = hexDigits[b >> 4];
        text[n++] = hexDigits[b & 0xF];
    }
    void put(char c) { text[n++] = c; }
};

} // namespace

// Hex listing: "AAAAAAAA XX XX ...".
void HexBuffer::writeRecord(const uint8_t *bytes, int count)
{
    Line line;
    line.hex(m_recordStart, 8);
    for (int i = 0; i < count; ++i) {
        line.put(' ');
        line.byte(bytes[i]);
    }
    line.put('\n');
    put(line.text, line.n);
    flushIfFull();
}

void HexBuffer::endRecord(uint32_t)
{
    breakRecord();
    finish();
}

void IntelHexBuffer::writeRecord(const uint8_t *bytes, int count)
{
    Line line;
    auto record = [&](std::initializer_list<uint8_t> head, const uint8_t *data, int n) {
        uint8_t sum = 0;
        line.put(':');
        for (uint8_t b : head) {
            line.byte(b);
            sum = uint8_t(sum + b);
        }
        for (int i = 0; i < n; ++i) {
            line.byte(data[i]);
            sum = uint8_t(sum + data[i]);
        }
        // Makes all bytes of the record add up to 0 modulo 256: 02 00 00 04 08 00 add up to 0x0E,
        // so the checksum is F2.
        line.byte(uint8_t(-sum));
        line.put('\n');
    };
    // A data record carries only the low 16 address bits, so a change in the upper half is
    // announced first. For 0x08001000 a type 4 record with 0800 precedes the data at 1000. The
    // remembered address starts at 0, so data in the first 64 KiB needs no such record.
    if ((m_recordStart >> 16) != (m_extendedAddress >> 16)) {
        record({2, 0, 0, 4, uint8_t(m_recordStart >> 24), uint8_t(m_recordStart >> 16)}, nullptr, 0);
        m_extendedAddress = m_recordStart;
    }
    record({uint8_t(count), uint8_t(m_recordStart >> 8), uint8_t(m_recordStart), 0}, bytes, count);
    put(line.text, line.n);
    flushIfFull();
}

void IntelHexBuffer::endRecord(uint32_t)
{
    breakRecord();
    // The fixed end record: no data, address 0, type 1 and its checksum. The entry address is not
    // stored in this format.
    put(":00000001FF");
    putLine();
    finish();
}

SRecordBuffer::SRecordBuffer(const QString &fileName)
    : RecordCodeBuffer(fileName)
{
    // The standard header: a 16-bit address field of 0 and the name, so the count (name + 3)
    // stays within one byte.
    QByteArray name = fileName.toLocal8Bit().left(252);
    writeSRecord('0', 0, 2, reinterpret_cast<const uint8_t *>(name.constData()), int(name.size()));
}

void SRecordBuffer::writeSRecord(char type, uint32_t address, int addressBytes, const uint8_t *bytes, int count)
{
    Line line;
    line.put('S');
    line.put(type);
    // Counts the address, the data and the checksum byte, but not itself: 16 data bytes at a
    // 2-byte address give 0x13.
    const uint8_t length = uint8_t(count + addressBytes + 1);
    line.byte(length);
    uint8_t sum = length;
    for (int i = addressBytes - 1; i >= 0; --i) {
        const uint8_t b = uint8_t(address >> (8 * i));
        line.byte(b);
        sum = uint8_t(sum + b);
    }
    for (int i = 0; i < count; ++i) {
        line.byte(bytes[i]);
        sum = uint8_t(sum + bytes[i]);
    }
    // The ones' complement of the sum over length, address and data. An S9 record for entry 0 is
    // S9030000FC, since only the length 3 adds to the sum.
    line.byte(uint8_t(~sum));
    line.put('\n');
    put(line.text, line.n);
    flushIfFull();
}

void SRecordBuffer::writeRecord(const uint8_t *bytes, int count)
{
    // 0xFFFFFF itself goes into an S3 record.
    const int addressBytes = m_recordStart <= 0xFFFF ? 2 : m_recordStart <= 0xFFFFFE ? 3 : 4;
    m_widestAddress = std::max(m_widestAddress, addressBytes);
    // Two, three or four address bytes give type 1, 2 or 3, so a record at 0x10000 becomes an S2.
    writeSRecord(char('1' + addressBytes - 2), m_recordStart, addressBytes, bytes, count);
}

void SRecordBuffer::endRecord(uint32_t entry)
{
    breakRecord();
    // S7, S8 or S9, wide enough for both the data records and the entry address.
    int addressBytes = m_widestAddress;
    if (entry > 0xFFFFFF)
        addressBytes = 4;
    else if (entry > 0xFFFF)
        addressBytes = std::max(addressBytes, 3);
    // The type falls as the width grows: 2 bytes give S9, 3 give S8 and 4 give S7. Data below
    // 0x10000 with entry 0x12000 therefore ends in an S8.
    writeSRecord(char('9' - (addressBytes - 2)), entry, addressBytes, nullptr, 0);
    finish();
}

void TIHexBuffer::writeRecord(const uint8_t *bytes, int count)
{
    Line line;
    // A record that continues the last one needs no address line. The flag is needed because the
    // initial end value is itself a possible address.
    if (m_recordStart != m_lastEnd || !m_addressWritten) {
        m_addressWritten = true;
        // Every significant digit (at least 4): the address may lie anywhere in 32 bits.
        line.put('@');
        int digits = 4;
        // Testing digits first also keeps the shift below 32 bits. For 0x12345 this stops at 5
        // digits.
        while (digits < 8 && (m_recordStart >> (4 * digits)))
            ++digits;
        line.hex(m_recordStart, digits);
        line.put('\n');
    }
    for (int i = 0; i < count; ++i) {
        if (i)
            line.put(' ');
        line.byte(bytes[i]);
    }
    line.put('\n');
    put(line.text, line.n);
    flushIfFull();
    m_lastEnd = m_recordStart = m_address;
}

void TIHexBuffer::endRecord(uint32_t)
{
    breakRecord();
    put('q');
    putLine();
    finish();
}

// "%" length(2) type(1) checksum(2) address-length(1) address data, checksum = sum of the
// values of all hex digits after "%" but its own two.
void TekHexBuffer::writeTekRecord(int type, uint32_t address, const uint8_t *bytes, int count)
{
    int addressLength = 1;
    while (addressLength < 8 && (address >> (4 * addressLength)))
        ++addressLength;
    // Counts every character after the percent sign. Two bytes at 0x1000 give 6 + 4 + 4 = 14, and
    // a full 16-byte record with 8 address digits gives 46, which fits the body.
    const int length = 6 + addressLength + 2 * count;
    char body[64];
    int n = 0;
    unsigned sum = 0; // the placeholder digits add 0
    auto digit = [&](unsigned v) {
        sum += v & 0xF;
        body[n++] = hexDigits[v & 0xF];
    };
    digit(unsigned(length) >> 4);
    digit(unsigned(length));
    digit(unsigned(type));
    digit(0); // checksum, filled in below
    digit(0);
    digit(unsigned(addressLength));
    for (int i = addressLength - 1; i >= 0; --i)
        digit(address >> (4 * i));
    for (int i = 0; i < count; ++i) {
        digit(bytes[i] >> 4);
        digit(bytes[i]);
    }
    // Positions 3 and 4 follow two length digits and the type. For the end record with entry 0,
    // the digits 0, 7, 8, 1 and 0 add up to 0x10, and the line is %0781010.
    body[3] = hexDigits[(sum >> 4) & 0xF];
    body[4] = hexDigits[sum & 0xF];
    put('%');
    put(body, n);
    putLine();
}

void TekHexBuffer::writeRecord(const uint8_t *bytes, int count)
{
    writeTekRecord(6, m_recordStart, bytes, count);
    m_recordStart = m_address;
}

void TekHexBuffer::endRecord(uint32_t entry)
{
    breakRecord();
    m_address = m_recordStart = entry;
    writeTekRecord(8, entry, nullptr, 0);
    finish();
}

BinaryBuffer::BinaryBuffer(const QString &fileName) : CodeBuffer(fileName)
{
    // Bytes below those written need the file read back; a device cannot be.
    m_streaming = canRewrite();
}

BinaryBuffer::~BinaryBuffer() = default;

uint8_t *BinaryBuffer::page(uint32_t address)
{
    const uint32_t number = address / pageSize;
    // The pointer stays valid while the map grows, because each page is its own allocation and
    // none is removed.
    if (m_lastPage && number == m_lastPageNumber)
        return m_lastPage;
    auto &slot = m_pages[number];
    if (!slot) {
        slot.reset(new uint8_t[pageSize]);
        std::memset(slot.get(), 0xFF, pageSize);
    }
    m_lastPage = slot.get();
    m_lastPageNumber = number;
    return m_lastPage;
}

void BinaryBuffer::note(uint32_t first, uint32_t last)
{
    if (!m_written) {
        m_lowest = first;
        m_highest = last;
        m_written = true;
        return;
    }
    m_lowest = std::min(m_lowest, first);
    m_highest = std::max(m_highest, last);
}

void BinaryBuffer::fillTo(uint64_t address)
{
    static const QByteArray fillPage(pageSize, '\xFF');
    // The address must lie past the stream's end. From 0x1010 to 0x4020 this writes 0xFF up to
    // 0x1FFF, zeros for pages 2 and 3, then 0xFF from 0x4000 to 0x401F. These are the same bytes
    // the paged path would write for that gap.
    uint64_t at = m_streamEnd;
    // The rest of the last written page, when the gap ends beyond it.
    if (at % pageSize && at / pageSize != address / pageSize) {
        const uint64_t n = pageSize - at % pageSize;
        put(fillPage.constData(), qsizetype(n));
        at += n;
    }
    // Whole pages with nothing written, then the start of the address's own page.
    const uint64_t pageStart = address - address % pageSize;
    if (at < pageStart) {
        // Remembered so that reading back leaves these pages unmade. A byte that later lands in
        // one must find it filled with 0xFF, not with the zeros from the file.
        m_zeroPages.emplace_back(uint32_t(at / pageSize), uint32_t(pageStart / pageSize - 1));
        for (; at < pageStart; at += pageSize) {
            put(zeroPage, pageSize);
            flushIfFull();
        }
    }
    put(fillPage.constData(), qsizetype(address - at));
    flushIfFull();
}

bool BinaryBuffer::stream(const uint8_t *bytes, size_t n)
{
    if (!m_streaming)
        return false;
    // A byte at exactly the stream's end just continues it. Returning false leaves the address
    // unchanged, so the caller can store the same bytes in pages.
    if (m_written && m_address < m_streamEnd) {
        collectWritten();
        return false;
    }
    // The file starts at the first address written, with no filler before it.
    if (!m_written)
        m_streamEnd = m_address;
    else if (m_address > m_streamEnd)
        fillTo(m_address);
    if (n >= 64 * 1024) {
        putDirect(reinterpret_cast<const char *>(bytes), n);
    } else {
        put(reinterpret_cast<const char *>(bytes), qsizetype(n));
        flushIfFull();
    }
    note(m_address, uint32_t(m_address + n - 1));
    // Kept in 64 bits: after the byte at 0xFFFFFFFF it is 0x100000000, so the wrapped address 0
    // counts as lower and ends the streaming.
    m_streamEnd = uint64_t(m_address) + n;
    m_address += uint32_t(n); // wraps to 0 after the last byte
    return true;
}

void BinaryBuffer::collectWritten()
{
    m_streaming = false;
    // Streamed addresses only rise, so the lowest one is the file's offset 0.
    const uint64_t start = m_lowest;
    auto zero = m_zeroPages.begin();
    for (uint64_t number = start / pageSize; number * pageSize < m_streamEnd; ++number) {
        // The runs were recorded in rising order, so one pass with a single iterator is enough.
        while (zero != m_zeroPages.end() && zero->second < number)
            ++zero;
        if (zero != m_zeroPages.end() && zero->first <= number)
            continue;
        // The first and last pages may be read only in part; the rest keeps the 0xFF that page()
        // put there.
        const uint64_t from = std::max(number * pageSize, start);
        const uint64_t to = std::min((number + 1) * pageSize, m_streamEnd);
        readBack(from - start, page(uint32_t(from)) + from % pageSize, size_t(to - from));
    }
    m_zeroPages.clear();
    // The pages now hold the content, and endRecord writes it again from the lowest address.
    restart();
}

void BinaryBuffer::addByte(unsigned byte)
{
    const uint8_t b = uint8_t(byte);
    if (stream(&b, 1))
        return;
    note(m_address, m_address);
    page(m_address)[m_address % pageSize] = b;
    ++m_address;
}

void BinaryBuffer::addBytes(const uint8_t *bytes, size_t n)
{
    // The address wraps past 0xFFFFFFFF as byte by byte it would: one run up to the top of the
    // address space at a time.
    while (n) {
        const uint64_t toTop = uint64_t(0x100000000ull) - m_address;
        // Holding the count less one lets a run over the whole address space fit in 32 bits. From
        // 0xFFFFFFF0 with 32 bytes, the first run has 16 bytes and the next starts at address 0.
        const uint32_t run = uint32_t(std::min<uint64_t>(n, toTop) - 1); // bytes after the first
        uint64_t left = uint64_t(run) + 1;
        n -= size_t(left);
        if (stream(bytes, size_t(left))) {
            bytes += left;
            continue;
        }
        note(m_address, m_address + run);
        while (left) {
            const uint32_t offset = m_address % pageSize;
            const uint32_t take = uint32_t(std::min<uint64_t>(pageSize - offset, left));
            std::memcpy(page(m_address) + offset, bytes, take);
            bytes += take;
            left -= take;
            m_address += take; // wraps to 0 after the last page
        }
    }
}

void BinaryBuffer::endRecord(uint32_t)
{
    static_assert(sizeof(zeroPage) == pageSize);
    // When streaming, the bytes are already in the file or the output buffer and only the commit
    // remains. With nothing written the file is empty.
    if (m_written && !m_streaming) {
        // A 64-bit counter lets the loop end when the highest address is 0xFFFFFFFF.
        for (uint64_t a = m_lowest; a <= m_highest;) {
            const uint32_t offset = uint32_t(a % pageSize);
            const uint32_t n = uint32_t(std::min<uint64_t>(pageSize - offset, uint64_t(m_highest) - a + 1));
            const auto it = m_pages.find(uint32_t(a / pageSize));
            const char *src = it != m_pages.end() ? reinterpret_cast<const char *>(it->second.get())
                                                  : zeroPage;
            put(src + offset, n);
            flushIfFull();
            a += n;
        }
    }
    finish();
}
