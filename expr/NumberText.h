// Hex dumps, hex byte strings and the 64-bit integer and double conversions to and from text.
// All conversions use C-locale rules whatever the process locale is.
#pragma once

#include <cstdint>

// Prints one line per started group of 16 bytes to standard output: " %02X" per byte (three
// spaces past the end), two spaces, then the printable ASCII bytes ('.' for others).
void hexdump(unsigned length, const unsigned char *data);

// Prints the bytes as the C definition "unsigned char <name>[] = { ... };", 16 bytes a line.
void Cstructdump(const char *name, unsigned length, const unsigned char *data);

// Whether c is a hex digit; if so, its value is stored in value (else value is unchanged).
bool getValue(char c, unsigned char &value);

// Parses hex digit pairs (high nibble first) from the first `length` characters of text
// (-1: up to its terminating zero); a non-digit after a single digit closes that byte. Stops
// after `limit` bytes unless limit is -1. Stores into buffer unless it is null; returns the
// number of bytes.
int parsehex(const char *text, unsigned char *buffer, int length = -1, int limit = -1);

// Parses a list of C numbers (low byte stored), 'c' characters and "strings" into at most
// `maximum` bytes; returns the number of bytes stored.
int parsehex2(const char *text, unsigned char *buffer, int maximum);

// Writes two upper-case hex digits per byte (a space between bytes when spaced) and a
// terminating zero; text needs 2*length+1 (spaced: 3*length) characters. Returns the length
// of the text.
int binaryToASCIIHex(const unsigned char *data, char *text, int length, bool spaced);

// Pairs the hex digits of text into bytes, skipping non-digits; stores them unless buffer is
// null. Returns (number of digits + 1) / 2.
int ASCIIHex2Bin(const char *text, unsigned char *buffer);

// Reads an integer: leading white space, optional sign, prefix 0x (16), 0b (2) or 0 (8), then
// digits to the end of the text, wrapping modulo 2^64. Nothing is validated: callers pass text
// their lexers already accepted.
int64_t fromStringToint64(const char *text);
uint64_t fromStringTouint64(const char *text);

// Digits in base 2 to 36 (lower case, no prefix); the int64 form puts '-' before a negative
// value's magnitude. Both return a shared static buffer that the next call overwrites.
const char *toStringFromuint64(uint64_t value, int base);
const char *toStringFromint64(int64_t value, int base);

// strtod in the C locale: '.' is the decimal point under every locale.
double fromStringToDouble(const char *text);

// "NaN", "Inf" for either infinity, else the value formatted with a printf format holding one
// floating conversion (e, f, g, a in either case), printed in the C locale. A format that is
// not of that shape is replaced by "%g". Returns a static buffer that the next call overwrites.
const char *toStringFromDouble(double value, const char *format);

// If bit `bit` of value is set, the bits 0..bit read as a two's-complement number widened to
// 64 bits; otherwise value unchanged.
uint64_t signExtend(unsigned bit, uint64_t value);
