// The system's compressed-file format, used for packages and packaged solutions:
//   bytes 0-7   magic 7A F4 31 B2 01 00 00 00
//   bytes 8-11  length of the uncompressed data, 32-bit unsigned, big-endian
//   bytes 12-   one zlib stream (RFC 1950) at zlib's default level
// Bytes 8 onward are Qt's qCompress encoding. The uncompressed data is never empty.
#pragma once

#include <QString>
#include <QtGlobal>

class Path;

namespace QTx {

// The largest uncompressed length accepted in either direction. Packages come from downloads,
// so a declared length is checked against it before anything is allocated.
constexpr quint32 kMaxUncompressedLength = 1u << 30;

// Compresses the source file into the destination (written whole or not at all). False when
// the source cannot be read or is empty or larger than kMaxUncompressedLength, or when the
// destination cannot be written: then *error (when given) names the destination and the reason
// ("Could not save "FILE": REASON"; empty for a source that cannot be taken).
bool compressFile(const Path &source, const Path &destination, QString *error = nullptr);

// Expands a compressed file into the destination (written whole or not at all). False when the
// source cannot be read, is shorter than 9 bytes, lacks the magic, declares a length of 0 or
// above kMaxUncompressedLength, holds damaged data or expands to more than it declares, or
// when the destination cannot be written.
bool decompressFile(const Path &source, const Path &destination);

// True when the file can be read and its first 8 bytes are the magic.
bool isCompressedFile(const Path &path);

} // namespace QTx
