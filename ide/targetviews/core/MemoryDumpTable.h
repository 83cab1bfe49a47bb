// The memory window's table without its widgets: the layout of a dump in rows of units, each
// unit's text in the window's radix and width, the ASCII column, the change marks between
// successive dumps, and the arithmetic of the move commands and of in-place edits. The debugger
// fills it through MemoryDump (update once, then addEntry per unit).
#pragma once

#include "debugger/MemoryDump.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

class MemoryDumpTable : public MemoryDump
{
public:
    // Radix codes: the code with its lowest bit cleared is the number base, the lowest bit
    // says "signed" (11 is signed decimal).
    enum Radix { Binary = 2, Octal = 8, UnsignedDecimal = 10, SignedDecimal = 11, Hexadecimal = 16 };
    // The largest number of units a row may hold (the column-count dialog's bound).
    static constexpr int maxColumns = 256;

    struct Row
    {
        unsigned address = 0;
        QString addressText;      // "0x" and the address, zero-padded to the dump's digits
        QStringList cells;        // numColumns texts; empty past the end of the dump
        std::vector<bool> changed; // per cell: the value differs from the previous dump's
        QString ascii;            // bytes only: a blank, then one character per unit
    };

    // The columns' defaults for the width and radix (the window's format table) and, when
    // numColumns is 0, its column count. Clears the rows.
    void formatDisplay();
    // "Address", "+0", "+1", ... (the byte offset in lower-case hex), and "ASCII" for bytes.
    QStringList columnTitles() const;

    void setDataSize(int bytes) { m_dataSize = (bytes == 2 || bytes == 4) ? bytes : 1; }
    int dataSize() const { return m_dataSize; }
    void setRadix(unsigned radix) { m_radix = radix; }
    unsigned radix() const { return m_radix; }
    // 0: the format's default; otherwise clamped to 1..maxColumns.
    void setNumColumns(int columns) { m_numColumns = columns <= 0 ? 0 : std::min(columns, maxColumns); }
    int numColumns() const { return m_numColumns; }
    int valueDigits() const { return m_valueDigits; }

    // MemoryDump: lays out the rows for count units from start (digits: address digits).
    void update(unsigned start, unsigned digits, unsigned width, unsigned count) override;
    // Sets the unit's cell (ignored outside the layout), its change mark and, for bytes, its
    // ASCII character; remembers the value for the next dump.
    void addEntry(unsigned address, unsigned value) override;

    // Forgets the values of earlier dumps (no change marks at the next dump).
    void clearPreviousValues() { m_previous.clear(); }
    // Empties the rows and the previous values.
    void reset();

    const std::vector<Row> &rows() const { return m_rows; }
    // The rows as text: the address, then each cell, then (for bytes) " |" and the ASCII column.
    QStringList lines() const;

    // The address of a cell (column counts from 1).
    unsigned cellAddress(int row, int column) const;

    // The text of one value in a radix and width, padded to digits: sign-extended and in base
    // 10 for signed decimal, else unsigned in lower case; blanks pad decimal, zeros the others.
    // The cell text is a blank followed by this.
    static QString valueText(unsigned value, unsigned radix, int dataSize, int digits);
    // An edited cell's text as a unit value: signed decimal for code 11, else unsigned in the
    // radix's base; false for text that is no number in that base or does not fit the width.
    static bool parseValue(const QString &text, unsigned radix, int dataSize, unsigned &value);
    // Whether the ASCII column shows a byte as itself (printable Latin-1) rather than ".".
    static bool printable(unsigned byte);

    // The new start of a move command; 32-bit arithmetic that wraps.
    enum Move { UpOneLine, DownOneLine, UpBySize, DownBySize };
    unsigned moved(Move move, unsigned start, unsigned displaySize) const;

private:
    int m_dataSize = 1;
    int m_numColumns = 0;
    unsigned m_radix = Hexadecimal;
    int m_valueDigits = 2;

    unsigned m_start = 0;
    unsigned m_count = 0;
    // The shape the rows were laid out for (0 columns: none).
    int m_layoutColumns = 0;
    unsigned m_layoutDigits = 0;
    int m_layoutValueDigits = 0;
    std::vector<Row> m_rows;
    // The units' values at the previous dump, by address.
    QHash<unsigned, unsigned> m_previous;
};
