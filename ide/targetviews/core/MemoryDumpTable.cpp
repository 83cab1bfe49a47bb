#include "ide/targetviews/core/MemoryDumpTable.h"

#include <QChar>

namespace {

struct Format
{
    int columns;
    int digits;
};

// Columns and digits by width (1, 2, 4) and base (2, 8, 10, 16).
Format defaultFormat(int dataSize, unsigned base)
{
    const int w = dataSize == 4 ? 2 : dataSize == 2 ? 1 : 0;
    static const Format binary[] = {{4, 8}, {4, 16}, {2, 32}};
    static const Format octal[] = {{8, 4}, {8, 6}, {4, 11}};
    static const Format hex[] = {{8, 2}, {8, 4}, {4, 8}};
    switch (base) {
    case 2:
        return binary[w];
    case 8:
    case 10:
        return octal[w];
    default:
        return hex[w];
    }
}

} // namespace

void MemoryDumpTable::formatDisplay()
{
    const Format f = defaultFormat(m_dataSize, m_radix & ~1u);
    m_valueDigits = f.digits;
    if (m_numColumns == 0)
        m_numColumns = f.columns;
    m_rows.clear();
    m_layoutColumns = 0;
}

QStringList MemoryDumpTable::columnTitles() const
{
    QStringList titles{QStringLiteral("Address")};
    for (int k = 0; k < m_numColumns; ++k)
        titles << QStringLiteral("+") + QString::number(unsigned(k * m_dataSize), 16);
    if (m_dataSize == 1)
        titles << QStringLiteral("ASCII");
    return titles;
}

void MemoryDumpTable::update(unsigned start, unsigned digits, unsigned, unsigned count)
{
    if (m_numColumns <= 0)
        formatDisplay();
    // The same layout as the last dump (a stop in the same range) keeps its rows: every unit's
    // cell is written again by addEntry.
    if (!m_rows.empty() && start == m_start && count == m_count && m_layoutColumns == m_numColumns
        && m_layoutDigits == digits && m_layoutValueDigits == m_valueDigits) {
        for (Row &row : m_rows)
            std::fill(row.changed.begin(), row.changed.end(), false);
        return;
    }
    m_rows.clear();
    m_start = start;
    m_count = count;
    m_layoutColumns = m_numColumns;
    m_layoutDigits = digits;
    m_layoutValueDigits = m_valueDigits;
    // count is signed for the debugger; anything above 2^31 units lays out nothing.
    if (int(count) <= 0)
        return;
    const unsigned columns = unsigned(m_numColumns);
    m_rows.reserve((count + columns - 1) / columns);
    for (unsigned i = 0; i < count; i += columns) {
        Row row;
        row.address = start + i * unsigned(m_dataSize);
        row.addressText = QStringLiteral("0x") + QStringLiteral("%1").arg(row.address, int(digits), 16, QLatin1Char('0'));
        row.cells = QStringList(int(columns), QString());
        row.changed.assign(columns, false);
        m_rows.push_back(std::move(row));
        if (i + columns < i) // the last row of a count near 2^32
            break;
    }
}

void MemoryDumpTable::addEntry(unsigned address, unsigned value)
{
    const unsigned offset = address - m_start;
    if (offset % unsigned(m_dataSize) != 0)
        return;
    const unsigned unit = offset / unsigned(m_dataSize);
    if (unit >= m_count || m_rows.empty())
        return;
    const unsigned columns = unsigned(m_numColumns);
    const size_t r = unit / columns;
    const int k = int(unit % columns);
    if (r >= m_rows.size())
        return;
    Row &row = m_rows[r];
    const auto previous = m_previous.constFind(address);
    row.changed[size_t(k)] = previous != m_previous.constEnd() && previous.value() != value;
    QString &cell = row.cells[k];
    if (m_radix == Hexadecimal || m_radix == Binary || m_radix == Octal) {
        // Zero-padded digits of a power-of-two base, written in place.
        static const char digits[] = "0123456789abcdef";
        const unsigned shift = m_radix == Hexadecimal ? 4 : m_radix == Octal ? 3 : 1;
        const unsigned mask = m_radix - 1;
        cell.resize(m_valueDigits + 1);
        QChar *out = cell.data();
        out[0] = QLatin1Char(' ');
        unsigned v = value;
        for (int i = m_valueDigits; i >= 1; --i) {
            out[i] = QLatin1Char(digits[v & mask]);
            v >>= shift;
        }
    } else {
        cell = QLatin1Char(' ') + valueText(value, m_radix, m_dataSize, m_valueDigits);
    }
    m_previous.insert(address, value);
    if (m_dataSize == 1) {
        // The character of cell k sits at position k + 1, behind the column's leading blank.
        if (row.ascii.size() < k + 2)
            row.ascii = row.ascii.leftJustified(k + 2, QLatin1Char(' '));
        row.ascii[k + 1] = printable(value) ? QChar(char16_t(value & 0xFF)) : QLatin1Char('.');
    }
}

void MemoryDumpTable::reset()
{
    m_rows.clear();
    m_layoutColumns = 0;
    m_previous.clear();
    m_count = 0;
}

QStringList MemoryDumpTable::lines() const
{
    QStringList out;
    out.reserve(int(m_rows.size()));
    for (const Row &row : m_rows) {
        QString line = row.addressText;
        for (const QString &cell : row.cells)
            line += cell;
        if (m_dataSize == 1)
            line += QStringLiteral(" |") + row.ascii;
        out << line;
    }
    return out;
}

unsigned MemoryDumpTable::cellAddress(int row, int column) const
{
    if (row < 0 || size_t(row) >= m_rows.size())
        return 0;
    return m_rows[size_t(row)].address + unsigned(column - 1) * unsigned(m_dataSize);
}

QString MemoryDumpTable::valueText(unsigned value, unsigned radix, int dataSize, int digits)
{
    QString text;
    if (radix & 1) {
        int v;
        if (dataSize == 1)
            v = int8_t(value & 0xFF);
        else if (dataSize == 2)
            v = int16_t(value & 0xFFFF);
        else
            v = int32_t(value);
        text = QString::number(v);
    } else {
        text = QString::number(value, int(radix));
    }
    const QChar pad = (radix & ~1u) == 10 ? QLatin1Char(' ') : QLatin1Char('0');
    if (text.size() < digits)
        text = text.rightJustified(digits, pad);
    return text.right(digits);
}

bool MemoryDumpTable::parseValue(const QString &text, unsigned radix, int dataSize, unsigned &value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    const int bits = dataSize * 8;
    if (radix & 1) {
        const qlonglong v = t.toLongLong(&ok, 10);
        const qlonglong lo = -(qlonglong(1) << (bits - 1));
        const qlonglong hi = (qlonglong(1) << bits) - 1; // unsigned spellings of the width too
        if (!ok || v < lo || v > hi)
            return false;
        value = unsigned(v) & (bits == 32 ? 0xFFFFFFFFu : ((1u << bits) - 1));
        return true;
    }
    const qulonglong v = t.toULongLong(&ok, int(radix));
    if (!ok || v > ((qulonglong(1) << bits) - 1))
        return false;
    value = unsigned(v);
    return true;
}

bool MemoryDumpTable::printable(unsigned byte)
{
    return QChar(char16_t(byte & 0xFF)).isPrint();
}

unsigned MemoryDumpTable::moved(Move move, unsigned start, unsigned displaySize) const
{
    const unsigned line = unsigned(m_dataSize) * unsigned(m_numColumns);
    switch (move) {
    case UpOneLine:
        return start - line;
    case DownOneLine:
        return start + line;
    case UpBySize:
        return start - displaySize;
    case DownBySize:
        return start + displaySize;
    }
    return start;
}
