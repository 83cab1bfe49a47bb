#include "expr/loadfile/LoadFileReaders.h"

#include "foundation/HException.h"
#include "foundation/HexDigit.h"
#include "foundation/QTxFiles.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

// Value of each character as a hex digit, 0xFF for anything else: the shared digit reading,
// looked up per byte.
constexpr std::array<uint8_t, 256> hexDigitTable()
{
    std::array<uint8_t, 256> t{};
    for (unsigned c = 0; c < 256; ++c) {
        const int v = hexDigitValue(char32_t(c));
        t[c] = v < 0 ? 0xFF : uint8_t(v);
    }
    return t;
}
constexpr std::array<uint8_t, 256> hexDigit = hexDigitTable();

[[noreturn]] void fail(const char *message)
{
    throw HException(message);
}

// Appends runs of bytes to the current section, or starts a new section where a run does not
// follow on at the current section's end. Every format spends at least two characters of text
// on a byte, so half the text still unread bounds what a new section can receive: it reserves
// that much (address space only) and grows without copying.
class SectionBuilder
{
public:
    explicit SectionBuilder(LoadFileSections &sections) : m_sections(sections) {}
    ~SectionBuilder() { close(); }

    void setTextLeft(uint64_t characters) { m_textLeft = characters; }

    void append(uint32_t address, const uint8_t *bytes, uint32_t n)
    {
        if (n == 0)
            return;
        checkOverlap(address, bytes, n);
        // 64-bit end: a section ending at 4 GiB is not continued by bytes at address 0.
        if (!m_current || uint64_t(m_current->address()) + m_current->length() != address) {
            close();
            m_current = new ExpandingLoadFileSection("", address);
            m_sections.add(m_current);
            m_current->reserve(uint32_t(std::min<uint64_t>(m_textLeft / 2 + n, 0xFFFFFFFFu)));
        }
        std::memcpy(m_current->expand(n), bytes, n);
        claim(address, n);
    }

private:
    // The addresses written so far, as runs of one section: start -> end (exclusive) and the
    // section with the run's offset in it. Adjacent runs of one section are one entry.
    struct Run {
        uint64_t end;
        const ExpandingLoadFileSection *section;
        uint32_t offset;
    };

    // A byte given twice with two values cannot be loaded both ways: the first such address is
    // an error, as srec_cat reports it. The same value given again is no conflict.
    void checkOverlap(uint32_t address, const uint8_t *bytes, uint32_t n)
    {
        const uint64_t start = address, end = start + n;
        auto it = m_runs.upper_bound(start);
        if (it != m_runs.begin())
            --it;
        for (; it != m_runs.end() && it->first < end; ++it) {
            const uint64_t from = std::max(start, it->first), to = std::min(end, it->second.end);
            if (from >= to)
                continue;
            const uint8_t *previous = it->second.section->data(false) + it->second.offset + (from - it->first);
            for (uint64_t a = from; a < to; ++a) {
                if (previous[a - from] != bytes[a - start]) {
                    char message[128];
                    std::snprintf(message, sizeof message, "multiple 0x%08X values (previous = 0x%02X, this one = 0x%02X)",
                                  unsigned(a), previous[a - from], bytes[a - start]);
                    fail(message);
                }
            }
        }
    }

    // Records the bytes just appended to the current section; what earlier runs already hold
    // (the same values, given again) stays recorded with them, so runs never overlap.
    void claim(uint32_t address, uint32_t n)
    {
        const uint64_t start = address, end = start + n;
        const uint32_t offset = uint32_t(start - m_current->address());
        uint64_t pos = start;
        auto it = m_runs.upper_bound(start);
        if (it != m_runs.begin())
            pos = std::max(pos, std::prev(it)->second.end);
        while (pos < end) {
            const uint64_t gapEnd = it != m_runs.end() && it->first < end ? std::max(it->first, pos) : end;
            if (gapEnd > pos)
                insertRun(pos, gapEnd, offset + uint32_t(pos - start));
            if (it == m_runs.end() || it->first >= end)
                break;
            pos = std::max(pos, it->second.end);
            ++it;
        }
    }

    void insertRun(uint64_t start, uint64_t end, uint32_t offset)
    {
        auto it = m_runs.lower_bound(start);
        if (it != m_runs.begin()) {
            auto before = std::prev(it);
            if (before->second.end == start && before->second.section == m_current
                && before->second.offset + (start - before->first) == offset) {
                before->second.end = end;
                return;
            }
        }
        m_runs.emplace_hint(it, start, Run{end, m_current, offset});
    }

    void close()
    {
        if (m_current)
            m_current->trim();
    }

    LoadFileSections &m_sections;
    ExpandingLoadFileSection *m_current = nullptr;
    uint64_t m_textLeft = 0;
    std::map<uint64_t, Run> m_runs;
};

// The formats that count characters to find their bytes would otherwise stop at a zero byte and
// lose the rest of the line.
void noZeroByte(const char *line, size_t length)
{
    if (std::memchr(line, 0, length))
        fail("invalid ASCII encoded byte");
}

uint32_t bigEndian(const char *&pos, uint8_t *sum, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | getAsciiHexByte(pos, sum);
    return v;
}

// One line-oriented parser per format. parse() returns false when the file's data has ended.
class SRecordParser
{
public:
    explicit SRecordParser(SectionBuilder &out, StandardLoadFile &file) : m_out(out), m_file(file) {}
    static constexpr int bufferSize = 530;

    bool parse(const char *p, size_t)
    {
        if (*p != 'S')
            fail("no leading 'S' character");
        ++p;
        const char type = *p;
        if (type)
            ++p;
        uint8_t sum = 0;
        const uint8_t count = getAsciiHexByte(p, &sum);
        uint8_t data[256];
        switch (type) {
        case '0':
            for (int i = 0, n = uint8_t(count - 1); i < n; ++i)
                getAsciiHexByte(p, &sum);
            break;
        case '1':
        case '2':
        case '3': {
            const int addressBytes = type - '1' + 2;
            const uint32_t address = bigEndian(p, &sum, addressBytes);
            const int n = uint8_t(count - addressBytes - 1);
            for (int i = 0; i < n; ++i)
                data[i] = getAsciiHexByte(p, &sum);
            checksum(p, sum);
            m_out.append(address, data, uint32_t(n));
            ++m_dataRecords;
            return true;
        }
        case '5':
        case '6': {
            // The number of data records so far: 16 bits in S5, 24 bits in S6 (for more than
            // 65,535 records).
            const int countBytes = type - '5' + 2;
            const uint32_t mask = (uint32_t(1) << (8 * countBytes)) - 1;
            if (bigEndian(p, &sum, countBytes) != (m_dataRecords & mask))
                fail("incorrect data record count");
            break;
        }
        case '7':
        case '8':
        case '9':
            m_file.setEntryPoint(bigEndian(p, &sum, '9' - type + 2));
            break;
        default:
            break;
        }
        checksum(p, sum);
        return true;
    }

    bool atEnd() { return true; }

private:
    static void checksum(const char *&p, uint8_t sum)
    {
        if (getAsciiHexByte(p, nullptr) != uint8_t(~sum))
            fail("invalid checksum");
    }

    SectionBuilder &m_out;
    StandardLoadFile &m_file;
    uint32_t m_dataRecords = 0;
};

class IntelHexParser
{
public:
    explicit IntelHexParser(SectionBuilder &out, StandardLoadFile &file) : m_out(out), m_file(file) {}
    static constexpr int bufferSize = 530;

    bool parse(const char *p, size_t)
    {
        if (*p != ':')
            fail("missing record mark in hex file");
        ++p;
        uint8_t sum = 0;
        const uint8_t count = getAsciiHexByte(p, &sum);
        const uint32_t offset = bigEndian(p, &sum, 2);
        const uint8_t type = getAsciiHexByte(p, &sum);
        uint8_t data[256];
        switch (type) {
        case 0:
            for (int i = 0; i < count; ++i)
                data[i] = getAsciiHexByte(p, &sum);
            checksum(p, sum);
            m_out.append(((uint32_t(m_upperLinear) << 16) + offset) + (uint32_t(m_segmentBase) << 4), data, count);
            return true;
        case 1:
            checksum(p, sum);
            m_ended = true;
            return false;
        case 2:
            m_segmentBase = uint16_t(bigEndian(p, &sum, 2));
            break;
        case 3: {
            // Start segment address: CS then IP, a real-mode address.
            const uint32_t cs = bigEndian(p, &sum, 2);
            const uint32_t ip = bigEndian(p, &sum, 2);
            m_file.setEntryPoint((cs << 4) + ip);
            break;
        }
        case 4:
            m_upperLinear = uint16_t(bigEndian(p, &sum, 2));
            break;
        case 5:
            m_file.setEntryPoint(bigEndian(p, &sum, 4));
            break;
        default:
            break;
        }
        checksum(p, sum);
        return true;
    }

    bool atEnd() { return m_ended; }
    static constexpr const char *endError = "invalid end of file in hex file";

private:
    static void checksum(const char *&p, uint8_t sum)
    {
        if (uint8_t(sum + getAsciiHexByte(p, nullptr)) != 0)
            fail("invalid checksum");
    }

    SectionBuilder &m_out;
    StandardLoadFile &m_file;
    uint16_t m_upperLinear = 0;
    uint16_t m_segmentBase = 0;
    bool m_ended = false;
};

class TIHexParser
{
public:
    explicit TIHexParser(SectionBuilder &out, StandardLoadFile &) : m_out(out) {}
    static constexpr int bufferSize = 64;

    bool parse(const char *p, size_t length)
    {
        noZeroByte(p, length);
        if (*p == '@') {
            uint32_t address = 0;
            for (++p; uint8_t(*p) > 32 && uint8_t(*p) < 128; ++p) {
                const uint8_t v = hexDigit[uint8_t(*p)];
                if (v == 0xFF)
                    fail("invalid address");
                address = (address << 4) | v;
            }
            m_address = address;
            return true;
        }
        if (*p == 'q') {
            m_ended = true;
            return false;
        }
        // n bytes of two digits each, after the first one separator character each.
        const int n = int((length + 1) / 3);
        uint8_t data[bufferSize];
        for (int i = 0; i < n; ++i) {
            if (i)
                ++p;
            data[i] = getAsciiHexByte(p, nullptr);
        }
        m_out.append(m_address, data, uint32_t(n));
        m_address += uint32_t(n);
        return true;
    }

    bool atEnd() { return m_ended; }
    static constexpr const char *endError = "unexpected end of file";

private:
    SectionBuilder &m_out;
    uint32_t m_address = 0;
    bool m_ended = false;
};

class HexListingParser
{
public:
    explicit HexListingParser(SectionBuilder &out, StandardLoadFile &) : m_out(out) {}
    static constexpr int bufferSize = 64;

    bool parse(const char *p, size_t length)
    {
        noZeroByte(p, length);
        if (length <= 7)
            fail("invalid address");
        const uint32_t address = bigEndian(p, nullptr, 4);
        const int n = int((length - 8) / 3);
        uint8_t data[bufferSize];
        for (int i = 0; i < n; ++i) {
            if (*p++ != ' ')
                fail("invalid seperator");
            data[i] = getAsciiHexByte(p, nullptr);
        }
        m_out.append(address, data, uint32_t(n));
        return true;
    }

    bool atEnd() { return true; }

private:
    SectionBuilder &m_out;
};

// The common frame: the file is read as lines of at most bufferSize - 1 characters (a longer
// line is parsed in pieces, each as a line of its own), counted from 1; an error inside a
// line gets " : line N". The text is read in blocks, so only the image is held, not the file.
template<typename Parser>
void readLines(const QString &fileName, LoadFileSections &sections, StandardLoadFile &file)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw HException(QStringLiteral("cannot open ") + fileName);
    constexpr qsizetype blockSize = 1 << 20;
    QByteArray block(blockSize + Parser::bufferSize, Qt::Uninitialized);
    const qint64 fileSize = f.size();
    qint64 readSoFar = 0;

    SectionBuilder out(sections);
    Parser parser(out, file);
    // Two terminating zeros: a parser that has just passed the end of the text sees another.
    char line[Parser::bufferSize + 2] = {};
    int lineNumber = 1;
    qsizetype kept = 0; // unparsed characters carried to the front of the block
    bool atFileEnd = false;
    try {
        while (true) {
            if (!atFileEnd) {
                const qint64 got = f.read(block.data() + kept, blockSize);
                if (got < 0)
                    throw HException(QStringLiteral("cannot read ") + fileName);
                atFileEnd = got == 0;
                readSoFar += got;
                kept += qsizetype(got);
            }
            const char *pos = block.constData();
            const char *const end = pos + kept;
            while (pos < end) {
                const size_t room = std::min<size_t>(size_t(end - pos), Parser::bufferSize - 1);
                const void *nl = std::memchr(pos, '\n', room);
                // Read on for the rest of a line that the block cuts short.
                if (!nl && room < Parser::bufferSize - 1 && !atFileEnd)
                    break;
                const size_t n = nl ? size_t(static_cast<const char *>(nl) - pos) + 1 : room;
                std::memcpy(line, pos, n);
                line[n] = line[n + 1] = 0;
                pos += n;
                out.setTextLeft(uint64_t(std::max<qint64>(fileSize - readSoFar, 0)) + uint64_t(end - pos) + n);
                if (!parser.parse(line, n))
                    return;
                ++lineNumber;
            }
            kept = qsizetype(end - pos);
            std::memmove(block.data(), pos, size_t(kept));
            if (atFileEnd && kept == 0)
                break;
        }
        if (!parser.atEnd()) {
            if constexpr (requires { Parser::endError; })
                fail(Parser::endError);
        }
    } catch (const HException &e) {
        throw HException(e.message() + QStringLiteral(" : line %1").arg(lineNumber));
    }
}

} // namespace

uint8_t getAsciiHexByte(const char *&pos, uint8_t *sum)
{
    const uint8_t high = hexDigit[uint8_t(*pos++)];
    if (high == 0xFF)
        fail("invalid ASCII encoded byte");
    const uint8_t low = hexDigit[uint8_t(*pos++)];
    if (low == 0xFF)
        fail("invalid ASCII encoded byte");
    const uint8_t byte = uint8_t((high << 4) | low);
    if (sum)
        *sum = uint8_t(*sum + byte);
    return byte;
}

BinaryLoadFile::BinaryLoadFile(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw HException(QStringLiteral("cannot open ") + fileName);
    const qint64 size = QFileInfo(fileName).size();
    if (size < 0 || size > qint64(0xFFFFFFFFu))
        throw HException(QStringLiteral("cannot read ") + fileName);
    m_size = uint32_t(size);
    m_content = std::make_unique<QTx::ReadBuffer>(m_size);
    qint64 done = 0;
    while (done < size) {
        const qint64 got = f.read(reinterpret_cast<char *>(m_content->data()) + done, size - done);
        if (got <= 0)
            break;
        done += got;
    }
    if (done < size)
        throw HException(QStringLiteral("cannot read ") + fileName);
}

BinaryLoadFile::~BinaryLoadFile() = default;

void BinaryLoadFile::setLoadAddress(uint32_t address)
{
    if (address == m_loadAddress)
        return;
    invalidateLoadFileSections();
    m_loadAddress = address;
}

bool BinaryLoadFile::createLoadFileSections()
{
    m_sections.add(new StandardLoadFileSection("data", m_loadAddress, m_size, m_content->data()));
    return true;
}

TextLoadFile::TextLoadFile(const QString &fileName, Format format)
    : m_fileName(fileName)
    , m_format(format)
{
    read();
    m_builtSections = m_sections.sections().size();
}

void TextLoadFile::read()
{
    switch (m_format) {
    case SRecord: readLines<SRecordParser>(m_fileName, m_sections, *this); break;
    case IntelHex: readLines<IntelHexParser>(m_fileName, m_sections, *this); break;
    case TIHex: readLines<TIHexParser>(m_fileName, m_sections, *this); break;
    case HexListing: readLines<HexListingParser>(m_fileName, m_sections, *this); break;
    }
}

bool TextLoadFile::createLoadFileSections()
{
    // The constructor built the sections, even when the file holds no data: hand them out
    // without reading the file again. Only sections that were invalidated are read anew.
    const bool built = m_builtSections >= 0 && m_sections.sections().size() == m_builtSections;
    m_builtSections = -1;
    if (built)
        return true;
    m_sections.clear();
    try {
        read();
    } catch (const HException &) {
        m_sections.clear();
        return false;
    }
    return true;
}
