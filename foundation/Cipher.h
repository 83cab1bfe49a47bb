// Single DES (FIPS 46) on 64-bit blocks, used block by block (electronic code book) for the
// credential text kept in session files. Kept for compatibility with stored files, not as a
// protection against a determined reader.
#pragma once

#include <cstddef>
#include <cstdint>

// Big-endian fetch and store of 1 to 8 bytes.
uint32_t fetch_be_4byte(const unsigned char *p);
uint64_t fetch_be_nbyte(const unsigned char *p, size_t n);
void store_be_nbyte(unsigned char *p, size_t n, uint64_t value);

// The 16 round keys (48 bits each, in the low bits) made from an 8-byte key; the parity bit
// of each key byte is ignored.
void mth_des_schedule(const unsigned char key[8], uint64_t roundKeys[16]);
// Runs the 16 rounds on one block; `decipher` applies the round keys in reverse order.
uint64_t mth_des_block(uint64_t block, const uint64_t roundKeys[16], bool decipher);

enum { MTH_DES_ENCIPHER = 1, MTH_DES_DECIPHER = 2 };
// One 8-byte block in `direction` (MTH_DES_ENCIPHER or MTH_DES_DECIPHER) under the 8-byte
// key; `in` and `out` may be the same buffer. The key schedule is made afresh for each call.
void mth_des(int direction, const unsigned char key[8], const unsigned char in[8],
             unsigned char out[8]);
