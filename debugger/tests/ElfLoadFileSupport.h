// Fixtures and oracles of the ELF load-file tests: the relocation program linked at a chosen
// flash address, Intel hex parsed into bytes by address, and the download image of a load file.
#pragma once

#include "debugger/tests/FixtureSupport.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>

class LoadFileInterface;

namespace fixtures {

// The relocation program (tests/data/relocs: a vector table, .data copied from flash, literal
// pools, MOVW/MOVT pairs of the compiler and of hand-written ARM and Thumb code) for a Cortex-A8
// in Thumb or ARM code, linked with --emit-relocs for flash at flashOrigin (256 KiB) and RAM at
// 0x20000000; big-endian images are BE8 (data big-endian, instructions little-endian) and
// linked without the C library. Fails the calling test and returns an empty text when it
// cannot be built.
QString buildRelocationProgram(bool thumb, uint32_t flashOrigin, bool bigEndian = false);

// The fixtures of the ELF and DWARF tests that are linked programs.
std::vector<Fixture> programFixtures();

using ByteMap = std::map<uint32_t, uint8_t>;

// The data records of an Intel hex text (types 00, 02 and 04), by address; fails the calling
// test on a malformed line or a byte placed twice.
ByteMap parseIntelHex(const QByteArray &text);
// The bytes of a load file's sections, by address; fails the calling test when two sections
// place the same address.
ByteMap downloadImage(LoadFileInterface &file);

} // namespace fixtures
