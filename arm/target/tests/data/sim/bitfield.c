/* Bit-field packing: signed and unsigned fields across byte and word boundaries written and read
   back, a packed structure at unaligned addresses, and field arithmetic that wraps. */
#include <stdint.h>
#include <string.h>

volatile uint32_t result[8];

struct Fields {
    unsigned a : 3;
    signed b : 5;
    unsigned c : 11;
    signed d : 13;
    unsigned e : 1;
    unsigned f : 17;
    signed g : 14;
};

struct __attribute__((packed)) Packed {
    uint8_t head;
    uint32_t word;
    uint16_t half;
    uint8_t mid;
    uint64_t wide;
};

static struct Fields fields[16];
static struct Packed packed[5];

int main(void)
{
    uint32_t x = 0x1234567;
    for (int i = 0; i < 16; ++i) {
        x = x * 1664525u + 1013904223u;
        fields[i].a = x;
        fields[i].b = (int)(x >> 3);
        fields[i].c = x >> 8;
        fields[i].d = (int)(x >> 13);
        fields[i].e = x >> 31;
        fields[i].f = x ^ (x >> 11);
        fields[i].g = (int)x - 9000;
    }
    uint32_t h = 0;
    int32_t signedSum = 0;
    for (int i = 0; i < 16; ++i) {
        fields[i].c += 2000; /* wraps at 11 bits */
        fields[i].b -= 20;   /* wraps at 5 bits */
        h = h * 37 + fields[i].a + fields[i].c + fields[i].e + fields[i].f;
        signedSum += fields[i].b * 3 + fields[i].d + fields[i].g;
    }
    uint32_t raw[sizeof fields / 4];
    memcpy(raw, fields, sizeof fields);
    uint32_t r = 0;
    for (unsigned i = 0; i < sizeof raw / 4; ++i)
        r = (r << 3 | r >> 29) ^ raw[i];
    for (int i = 0; i < 5; ++i) {
        packed[i].head = (uint8_t)i;
        packed[i].word = 0x01020304u * (uint32_t)(i + 1);
        packed[i].half = (uint16_t)(0xBEEF + i);
        packed[i].mid = (uint8_t)(0xF0 | i);
        packed[i].wide = 0x1122334455667788ull + (uint64_t)i * 0x0101010101010101ull;
    }
    uint32_t p = 0;
    for (int i = 0; i < 5; ++i)
        p = p * 131 + packed[i].word + packed[i].half + (uint32_t)(packed[i].wide >> 24);
    const uint8_t *bytes = (const uint8_t *)packed;
    uint32_t b = 0;
    for (unsigned i = 0; i < sizeof packed; ++i)
        b = b * 7 + bytes[i];
    result[0] = h;
    result[1] = (uint32_t)signedSum;
    result[2] = r;
    result[3] = sizeof(struct Fields) | (uint32_t)sizeof(struct Packed) << 8;
    result[4] = p;
    result[5] = b;
    result[6] = (uint32_t)fields[3].d ^ (uint32_t)fields[7].g << 16;
    result[7] = packed[3].word ^ (uint32_t)packed[4].wide;
    return 0;
}
