// The CRC-32 used to compare target memory with host data.
#pragma once

#include <cstdint>

// CRC-32/BZIP2: polynomial 0x04C11DB7, initial register 0xFFFFFFFF, most significant bit
// first, final register complemented. A length of 0 (or less) gives 0.
uint32_t calc_crc32(const void *data, int32_t length);

// Continues a CRC-32/BZIP2 over more bytes: crc32Update(0xFFFFFFFF, ...) chained over the
// pieces of a buffer, then complemented, equals calc_crc32 of the whole buffer.
uint32_t crc32Update(uint32_t reg, const void *data, uint64_t length);

// The same computed one byte group at a time through tables, without the processor's
// carry-less multiplication that crc32Update uses where it has it.
uint32_t crc32UpdateByTables(uint32_t reg, const void *data, uint64_t length);
