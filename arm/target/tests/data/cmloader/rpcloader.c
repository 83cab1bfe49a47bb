/* The NVPROG library entry points of the RPC loader: each returns a status (1 success, 0
 * failure, -2 a locked sector) or its value in r0. */
#include "board.h"

extern uint32_t __bss_start__[], __bss_end__[];

uint32_t loader_flags, loader_parameter;

void loader_init(uint32_t flags, uint32_t parameter)
{
    for (uint32_t *p = __bss_start__; p < __bss_end__; ++p)
        *p = 0;
    flash_init();
    loader_flags = flags;
    loader_parameter = parameter;
}

uint32_t nvprog_write(uint32_t address, const uint8_t *buffer, uint32_t length)
{
    return flash_program(address, buffer, length);
}

uint32_t nvprog_read(uint8_t *buffer, uint32_t address, uint32_t length)
{
    for (uint32_t i = 0; i < length; ++i)
        buffer[i] = *(volatile const uint8_t *)(address + i);
    return STATUS_OK;
}

uint32_t nvprog_fill(uint32_t address, uint32_t value, uint32_t length)
{
    return flash_fill(address, (uint8_t)value, length);
}

uint32_t nvprog_erase(uint32_t address, uint32_t length, uint32_t *first, uint32_t *erased)
{
    return flash_erase(address, length, first, erased);
}

uint32_t nvprog_erase_all(void)
{
    return flash_erase_all();
}

uint32_t nvprog_lock(uint32_t address, uint32_t length)
{
    return flash_lock(address, length, 1);
}

uint32_t nvprog_unlock(uint32_t address, uint32_t length)
{
    return flash_lock(address, length, 0);
}

uint32_t nvprog_crc32(uint32_t address, uint32_t length, uint32_t crc)
{
    return flash_crc32(address, length, crc);
}

uint32_t nvprog_get_driver_sector_size(uint32_t address)
{
    return flash_sector_size(address);
}

uint32_t nvprog_flush(void)
{
    return STATUS_OK;
}
