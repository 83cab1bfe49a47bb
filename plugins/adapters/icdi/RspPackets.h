// The GDB remote serial protocol as the ICDI probe speaks it: packet framing with its
// checksum, the escapes of binary data, and hexadecimal digits.
#pragma once

#include <cstdio>
#include <string>

namespace RspPackets {

// One hexadecimal digit: '0'-'9', 'A'-'F' and 'a'-'f'; anything else reads as 0.
inline int getIntFromChar(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

// Two digits, the high one first.
inline int getIntFromCharPair(const char *pair) { return getIntFromChar(pair[0]) * 16 + getIntFromChar(pair[1]); }

inline bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// '$', the payload, '#' and the checksum as two lower-case digits: the byte sum, modulo 256,
// of the payload as sent (escapes included).
inline std::string framePacket(const std::string &payload)
{
    unsigned sum = 0;
    for (char c : payload)
        sum += (unsigned char)c;
    char tail[8];
    std::snprintf(tail, sizeof tail, "#%02x", sum & 0xFF);
    return "$" + payload + tail;
}

// Binary data of an X packet: '#', '$' and '}' go as '}' followed by the byte XOR 0x20.
inline std::string escapeBinary(const unsigned char *data, unsigned count)
{
    std::string out;
    out.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        const unsigned char b = data[i];
        if (b == 0x23 || b == 0x24 || b == 0x7D) {
            out += char(0x7D);
            out += char(b ^ 0x20);
        } else {
            out += char(b);
        }
    }
    return out;
}

} // namespace RspPackets
