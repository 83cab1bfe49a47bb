/*
 * Turns load-file sections into coloured dump lines, appended to a list that is not cleared first.
 * Both public overloads go through one private formatter. It takes the last heading by reference,
 * so ordinary and EEPROM sections share one run of headings within a call, while each call starts
 * afresh.
 */
#include "ide/targetviews/core/VerifyDiffFormat.h"

#include "expr/loadfile/LoadFile.h"

namespace VerifyDiffFormat {

namespace {

void format(const LoadFileSectionList &sections, unsigned bytesPerLine, unsigned addressDigits, QStringList &lines,
            QString &lastHeading)
{
    static const char hex[] = "0123456789ABCDEF";
    // Zero would make the modulo below divide by zero.
    if (bytesPerLine == 0)
        bytesPerLine = 16;
    for (const LoadFileSectionInterface *section : sections) {
        const char *name = section->name();
        // An unnamed section leaves lastHeading alone, so sections A, unnamed, A print the heading
        // A once.
        if (name && *name) {
            const QString heading = QString::fromUtf8(name);
            if (heading != lastHeading) {
                lines.append(QStringLiteral("\x1b[1;46;37m") + heading + QStringLiteral("\x1b[22;30m"));
                lastHeading = heading;
            }
        }
        const unsigned length = section->length();
        // With a null pointer here, the section's lines still appear, each byte as 00.
        const uint8_t *data = length ? section->data(false) : nullptr;
        bool white = true;
        QString line;
        for (unsigned i = 0; i < length; ++i) {
            if (i % bytesPerLine == 0) {
                if (!line.isEmpty())
                    lines.append(line);
                line = QString();
                line.reserve(int(8 + addressDigits + 3 * bytesPerLine));
                white = !white;
                line += white ? QLatin1String("\x1b[47m") : QLatin1String("\x1b[45m");
                // The address in upper case, padded with '0' to the digit count, wider in full.
                const unsigned address = section->address() + i;
                // Counts the significant hex digits, at least one; the limit of 8 keeps the shift
                // below 32 bits. With addressDigits 4, 0x1F0 has 3 digits and prints as 01F0,
                // while 0x12345 prints as 12345.
                unsigned digits = 1;
                while (digits < 8 && (address >> (4 * digits)) != 0)
                    ++digits;
                for (unsigned pad = digits; pad < addressDigits; ++pad)
                    line += QLatin1Char('0');
                for (unsigned d = digits; d-- > 0;)
                    line += QLatin1Char(hex[(address >> (4 * d)) & 15]);
                line += QLatin1Char(':');
            }
            const unsigned byte = data ? data[i] : 0;
            const QChar cells[3] = {QLatin1Char(' '), QLatin1Char(hex[byte >> 4]), QLatin1Char(hex[byte & 15])};
            line.append(cells, 3);
        }
        // The loop stores a line only when the next one begins, so the last is added here: 20
        // bytes at 16 per line give lines of 16 and 4.
        if (!line.isEmpty())
            lines.append(line);
        lines.append(QStringLiteral("\x1b[47m"));
    }
}

} // namespace

void formatLoadFileSections(const LoadFileSectionList &sections, unsigned bytesPerLine, unsigned addressDigits,
                            QStringList &lines)
{
    QString lastHeading;
    format(sections, bytesPerLine, addressDigits, lines, lastHeading);
}

void formatLoadFileSections(const LoadFileSections &sections, unsigned bytesPerLine, unsigned addressDigits,
                            QStringList &lines)
{
    QString lastHeading;
    format(sections.sections(), bytesPerLine, addressDigits, lines, lastHeading);
    format(sections.eeSections(), bytesPerLine, addressDigits, lines, lastHeading);
}

} // namespace VerifyDiffFormat
