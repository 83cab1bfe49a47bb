// A bounded text writer over a caller's character buffer: a cursor and an end pointer. Appends
// stop at the end (the rest of the text is dropped) and the text is always terminated, so a long
// symbol name or any other outside text can never run past the buffer.
#pragma once

#include <cstddef>

class ARMDisassemblerText
{
public:
    ARMDisassemblerText() = default;

    // Starts writing at buffer, which holds size bytes (room for the terminator included). A
    // null buffer or a size of 0 makes every append a no-op.
    void start(char *buffer, std::size_t size);

    void put(char c)
    {
        if (m_cursor < m_end)
            *m_cursor++ = c;
        else
            m_truncated = m_cursor != nullptr;
    }
    void put(const char *text);
    // Up to length bytes of text.
    void put(const char *text, std::size_t length);
    void putDecimal(unsigned value);
    // "0x" when prefix, then upper-case hexadecimal digits, left-padded with '0' to minDigits.
    void putHex(unsigned value, unsigned minDigits, bool prefix);

    // Writes the terminating zero at the cursor (the cursor stays on it).
    void terminate()
    {
        if (m_cursor)
            *m_cursor = '\0';
    }

    char *cursor() const { return m_cursor; }
    // Characters that can still be appended before the terminator's place.
    std::size_t room() const { return m_cursor ? static_cast<std::size_t>(m_end - m_cursor) : 0; }
    // Whether an append since start() was cut off.
    bool truncated() const { return m_truncated; }

private:
    char *m_cursor = nullptr;
    char *m_end = nullptr; // the terminator's place: appends stop before it
    bool m_truncated = false;
};
