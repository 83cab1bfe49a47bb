/*
 * Breaks strings and numbers down into single characters and passes them to put(char), the one
 * place that checks the remaining space. Numbers are collected in a local array from the last
 * digit to the first and then written in reverse.
 */
#include "arm/isa/ARMDisassemblerText.h"

void ARMDisassemblerText::start(char *buffer, std::size_t size)
{
    m_truncated = false;
    if (!buffer || size == 0) {
        m_cursor = m_end = nullptr;
        return;
    }
    m_cursor = buffer;
    // One byte is held back for the terminator, so a size of 1 yields an empty string.
    m_end = buffer + size - 1;
    *m_cursor = '\0';
}

void ARMDisassemblerText::put(const char *text)
{
    while (*text)
        put(*text++);
}

void ARMDisassemblerText::put(const char *text, std::size_t length)
{
    for (std::size_t i = 0; i < length && text[i]; ++i)
        put(text[i]);
}

void ARMDisassemblerText::putDecimal(unsigned value)
{
    // Local scratch: digits least significant first, from the end backwards.
    char digits[10];
    int n = 0;
    // Testing after the first digit makes zero print as "0".
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    while (n)
        put(digits[--n]);
}

void ARMDisassemblerText::putHex(unsigned value, unsigned minDigits, bool prefix)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char digits[8];
    unsigned n = 0;
    do {
        digits[n++] = kDigits[value & 15];
        value >>= 4;
    } while (value);
    if (prefix) {
        put('0');
        put('x');
    }
    for (unsigned i = n; i < minDigits; ++i)
        put('0');
    while (n)
        put(digits[--n]);
}
