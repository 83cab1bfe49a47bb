// The one reading of hexadecimal digits, for every parser of the system.
#pragma once

// The value of c as a hexadecimal digit (0-9, a-f, A-F), or -1 for any other character.
constexpr int hexDigitValue(char32_t c)
{
    if (c >= '0' && c <= '9')
        return int(c - '0');
    if (c >= 'a' && c <= 'f')
        return int(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return int(c - 'A' + 10);
    return -1;
}

constexpr int hexDigitValue(char c)
{
    return hexDigitValue(char32_t(static_cast<unsigned char>(c)));
}
