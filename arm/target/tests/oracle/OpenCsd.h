// The CoreSight trace decode library as the oracle of the ETMv3 decoder tests: a stream decoded
// by it into the same two lists our decoder gives, its packet list and the executed
// instruction addresses over a memory image.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

struct OpenCsdInput
{
    QByteArray trace;
    // How the bytes are framed: raw ETMv3 packets, ETB frames (16-byte aligned, no syncs) or a
    // trace port stream that starts frames after a full synchronisation.
    enum Framing { Raw, ETBFrames, PortFrames } framing = Raw;
    unsigned traceId = 0x10;
    // The program image the decoder follows.
    std::uint32_t imageBase = 0;
    QByteArray image;
    // ETMv3.4 with the original branch address encoding on a Cortex-M3, no context ID, no
    // cycle accuracy; etmcr bit 8 asks for every branch's address.
    std::uint32_t etmcr = 0;
    std::uint32_t etmidr = 0x4114F240;
    std::uint32_t ccer = 0;
    // false: the executed addresses only (no packet list).
    bool listPackets = true;
};

struct OpenCsdResult
{
    bool available = false; // false: the library is not installed (the test must fail)
    QString error;
    // One line a packet: "A-sync", "I-sync 0x<address>", "P-header <atoms E/N>",
    // "branch 0x<address>" (" exception <n>" appended when one came).
    QStringList packets;
    // The executed instruction addresses (bit 0 set for Thumb), 0xFFFFFFFF where the decoder
    // lost the program.
    std::vector<unsigned> addresses;
};

OpenCsdResult decodeWithOpenCsd(const OpenCsdInput &input);
