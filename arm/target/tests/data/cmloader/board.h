/* The Cortex-M3 test board of the RAM mailbox and NVPROG RPC loaders: 64 KiB of NOR-like flash at
 * 0 in 1 KiB sectors (programming only clears bits, an erase sets a sector to 0xff, a locked
 * sector refuses both), the loader in RAM at 0x20000000. The flash array is the board's memory
 * itself; the loader's driver gives it its flash rules. */
#ifndef BOARD_H
#define BOARD_H

#include <stdint.h>

#define FLASH_BASE 0x00000000u
#define FLASH_SIZE 0x00010000u
#define FLASH_SECTOR 0x400u
#define FLASH_SECTORS (FLASH_SIZE / FLASH_SECTOR)

#define STATUS_OK 1u
#define STATUS_FAILED 0u
#define STATUS_LOCKED ((uint32_t)-2)

/* The driver, shared by both loaders (flash.c). */
uint32_t flash_program(uint32_t address, const uint8_t *data, uint32_t count);
uint32_t flash_fill(uint32_t address, uint8_t value, uint32_t count);
/* Erases the sectors holding the range; the erased sectors' start and length when not null. */
uint32_t flash_erase(uint32_t address, uint32_t count, uint32_t *first, uint32_t *length);
uint32_t flash_erase_all(void);
uint32_t flash_lock(uint32_t address, uint32_t count, int locked);
uint32_t flash_crc32(uint32_t address, uint32_t count, uint32_t crc);
uint32_t flash_sector_size(uint32_t address);
void flash_init(void);

#endif
