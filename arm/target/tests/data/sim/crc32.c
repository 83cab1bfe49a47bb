/* CRC-32 (reflected, polynomial 0xEDB88320) over a table built at run time, and a CRC-16/CCITT
   bit by bit: table loads, shifts and exclusive ors over text and a generated buffer. */
#include <stdint.h>

volatile uint32_t result[8];

static uint32_t table[256];
static uint8_t buffer[1000];

static void makeTable(void)
{
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
}

static uint32_t crc32(const uint8_t *p, uint32_t n)
{
    uint32_t c = 0xFFFFFFFFu;
    while (n--)
        c = table[(c ^ *p++) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

static uint16_t crc16(const uint8_t *p, uint32_t n)
{
    uint16_t c = 0xFFFF;
    while (n--) {
        c ^= (uint16_t)(*p++ << 8);
        for (int k = 0; k < 8; ++k)
            c = c & 0x8000 ? (uint16_t)((c << 1) ^ 0x1021) : (uint16_t)(c << 1);
    }
    return c;
}

int main(void)
{
    static const uint8_t check[] = "123456789";
    makeTable();
    uint32_t seed = 0xC0FFEE;
    for (int i = 0; i < 1000; ++i) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        buffer[i] = (uint8_t)seed;
    }
    result[0] = crc32(check, 9);        /* 0xCBF43926 */
    result[1] = crc16(check, 9);        /* 0x29B1 */
    result[2] = crc32(buffer, 1000);
    result[3] = crc32(buffer + 1, 999); /* from an odd address */
    result[4] = crc16(buffer, 1000);
    result[5] = table[0x80];
    result[6] = seed;
    result[7] = table[255] ^ table[1];
    return 0;
}
