/* The test board of the DCC loader: 64 KiB of flash at 0 in 4 KiB sectors, read like memory and
 * programmed through a controller; 32 KiB of RAM at 0x40000000.
 *
 * Flash controller registers (32-bit, at FLASHC_BASE):
 *   0x00 ADDR    address of the next byte to program or of the sector to erase
 *   0x04 DATA    writing programs the low byte at ADDR and advances ADDR by one
 *   0x08 CMD     1 erases the sector holding ADDR, 2 erases the whole flash
 *   0x0C STATUS  of the last operation: 0 done, 1 sector locked, 2 byte not erased / failed
 *   0x10 SECTOR  the sector size in bytes (read-only)
 */
#ifndef BOARD_H
#define BOARD_H

#define FLASH_BASE 0x00000000u
#define FLASH_SIZE 0x00010000u
#define RAM_BASE 0x40000000u
#define RAM_SIZE 0x00008000u
#define FLASHC_BASE 0xE0000000u

#define FLASHC_ADDR 0x00u
#define FLASHC_DATA 0x04u
#define FLASHC_CMD 0x08u
#define FLASHC_STATUS 0x0Cu
#define FLASHC_SECTOR 0x10u

#define FLASHC_CMD_ERASE_SECTOR 1u
#define FLASHC_CMD_ERASE_ALL 2u

#define FLASHC_DONE 0u
#define FLASHC_LOCKED 1u
#define FLASHC_FAILED 2u

#endif
