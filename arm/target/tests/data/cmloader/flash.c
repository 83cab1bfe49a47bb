/* The flash rules of the test board (board.h). */
#include "board.h"

/* Applies flash rules in software, with one lock flag per sector. Programming and filling pass
   each byte through the same store step and stop at the first failure, while erasing checks the
   flags itself and writes whole words directly. */
static uint8_t locked[FLASH_SECTORS];

static int in_flash(uint32_t address)
{
    return address - FLASH_BASE < FLASH_SIZE;
}

static int sector_of(uint32_t address)
{
    return (int)((address - FLASH_BASE) / FLASH_SECTOR);
}

void flash_init(void)
{
    for (unsigned i = 0; i < FLASH_SECTORS; ++i)
        locked[i] = 0;
}

static uint32_t store(uint32_t address, uint8_t value)
{
    volatile uint8_t *p = (volatile uint8_t *)address;
    /* Addresses outside flash are written as plain memory, with no lock or bit rule. */
    if (!in_flash(address)) {
        *p = value;
        return STATUS_OK;
    }
    if (locked[sector_of(address)])
        return STATUS_LOCKED;
    *p = (uint8_t)(*p & value);
    /* The AND cannot raise a cleared bit: 0x0F over 0xF0 leaves 0x00 and reports failure, with the
       byte already changed. */
    return *p == value ? STATUS_OK : STATUS_FAILED;
}

uint32_t flash_program(uint32_t address, const uint8_t *data, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        /* Bytes stored before a failure stay written. */
        const uint32_t status = store(address + i, data[i]);
        if (status != STATUS_OK)
            return status;
    }
    return STATUS_OK;
}

uint32_t flash_fill(uint32_t address, uint8_t value, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t status = store(address + i, value);
        if (status != STATUS_OK)
            return status;
    }
    return STATUS_OK;
}

uint32_t flash_erase(uint32_t address, uint32_t count, uint32_t *first, uint32_t *length)
{
    /* A zero count must leave here, or the last address below would fall before the start. */
    if (!in_flash(address) || count == 0) {
        if (first)
            *first = address;
        if (length)
            *length = count;
        return STATUS_OK;
    }
    uint32_t last = address + count - 1;
    if (!in_flash(last))
        last = FLASH_BASE + FLASH_SIZE - 1;
    const uint32_t start = address & ~(FLASH_SECTOR - 1);
    /* For address 0x3F0 and count 0x20, last is 0x40F, so start is 0 and end 0x800: two sectors. */
    const uint32_t end = (last | (FLASH_SECTOR - 1)) + 1;
    /* Every lock is checked before the first write, so a refused erase changes nothing. */
    for (uint32_t s = start; s != end; s += FLASH_SECTOR)
        if (locked[sector_of(s)])
            return STATUS_LOCKED;
    for (uint32_t s = start; s != end; s += 4)
        *(volatile uint32_t *)s = 0xFFFFFFFFu;
    if (first)
        *first = start;
    if (length)
        *length = end - start;
    return STATUS_OK;
}

uint32_t flash_erase_all(void)
{
    return flash_erase(FLASH_BASE, FLASH_SIZE, 0, 0);
}

uint32_t flash_lock(uint32_t address, uint32_t count, int on)
{
    /* Rounding down includes a partly covered first sector. */
    for (uint32_t a = address & ~(FLASH_SECTOR - 1); count && a < address + count; a += FLASH_SECTOR)
        if (in_flash(a))
            locked[sector_of(a)] = (uint8_t)on;
    return STATUS_OK;
}

/* CRC-32/BZIP2 register update over the bytes, not inverted. */
uint32_t flash_crc32(uint32_t address, uint32_t count, uint32_t crc)
{
    for (uint32_t i = 0; i < count; ++i) {
        /* Passing a result back in as crc continues over the next block. */
        crc ^= (uint32_t)(*(volatile const uint8_t *)(address + i)) << 24;
        for (int b = 0; b < 8; ++b)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

uint32_t flash_sector_size(uint32_t address)
{
    return in_flash(address) ? FLASH_SECTOR : 0;
}
