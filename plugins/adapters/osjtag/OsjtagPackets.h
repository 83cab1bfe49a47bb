// The size rule of the OSJTAG probe's packets: every packet and every reply fits 64 bytes.
#pragma once

namespace OsjtagPackets {

constexpr unsigned PacketSize = 64, HeaderLength = 11, ContinuationLength = 2;

// The data bytes one packet carries after a header of headerLength bytes, for an access width
// in bits and the bytes still to move: a wide access is never split between two packets.
constexpr unsigned packet_data_size(unsigned headerLength, unsigned width, unsigned remaining)
{
    const unsigned room = PacketSize - headerLength;
    if (remaining < room)
        return remaining;
    if (width <= 8)
        return room;
    return room - room % (width / 8);
}

} // namespace OsjtagPackets
