/* A flash loader for the test board that serves the loader command protocol over the DCC: each
 * request is a command word (code in bits 0-3, byte count in bits 4-31) and its arguments; data
 * bytes travel four to a word, the lowest address in bits 0-7. Status 1 is success, -2 a locked
 * sector, 0 any other failure. */
#include "board.h"

#include <stdint.h>

uint32_t dcc_read(void);
void dcc_write(uint32_t word);
uint32_t call_function(uint32_t address, const uint32_t args[4]);

enum {
    CMD_WRITE = 0, CMD_READ = 1, CMD_FILL = 2, CMD_ERASE_RANGE = 3, CMD_ERASE_ALL = 4, CMD_TERMINATE = 5,
    CMD_SET_PARAMETER = 7, CMD_CRC = 8, CMD_EXECUTE_FUNCTION = 9, CMD_TERMINATE_NO_REPLY = 10,
};

#define STATUS_OK 1
#define STATUS_FAILED 0
#define STATUS_LOCKED ((uint32_t)-2)

static volatile uint32_t *const flashc = (volatile uint32_t *)FLASHC_BASE;

/* Parameters set by the host; parameter 0 is the one given at start. */
uint32_t parameters[4];

static uint32_t reg(uint32_t offset)
{
    return flashc[offset / 4];
}

static void set_reg(uint32_t offset, uint32_t value)
{
    flashc[offset / 4] = value;
}

static int in_flash(uint32_t address)
{
    return address - FLASH_BASE < FLASH_SIZE;
}

static uint32_t flash_status(void)
{
    switch (reg(FLASHC_STATUS)) {
    case FLASHC_DONE: return STATUS_OK;
    case FLASHC_LOCKED: return STATUS_LOCKED;
    default: return STATUS_FAILED;
    }
}

/* Stores one byte: flash through the controller, anything else directly. */
static uint32_t store_byte(uint32_t address, uint8_t value)
{
    if (!in_flash(address)) {
        *(volatile uint8_t *)address = value;
        return STATUS_OK;
    }
    set_reg(FLASHC_ADDR, address);
    set_reg(FLASHC_DATA, value);
    return flash_status();
}

static uint8_t load_byte(uint32_t address)
{
    return *(volatile const uint8_t *)address;
}

static uint32_t crc32_update(uint32_t crc, uint8_t byte)
{
    crc ^= (uint32_t)byte << 24;
    for (int i = 0; i < 8; ++i)
        crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    return crc;
}

static void write_request(uint32_t address, uint32_t count)
{
    uint32_t status = STATUS_OK;
    uint32_t word = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (i % 4 == 0)
            word = dcc_read();
        /* After a failure the data is still taken, so the next request starts in step. */
        if (status == STATUS_OK)
            status = store_byte(address + i, (uint8_t)(word >> (8 * (i % 4))));
    }
    dcc_write(status);
}

static void read_request(uint32_t address, uint32_t count)
{
    uint32_t word = 0;
    for (uint32_t i = 0; i < count; ++i) {
        word |= (uint32_t)load_byte(address + i) << (8 * (i % 4));
        if (i % 4 == 3 || i + 1 == count) {
            dcc_write(word);
            word = 0;
        }
    }
    dcc_write(STATUS_OK);
}

static void fill_request(uint32_t address, uint32_t count, uint8_t value)
{
    uint32_t status = STATUS_OK;
    for (uint32_t i = 0; i < count && status == STATUS_OK; ++i)
        status = store_byte(address + i, value);
    dcc_write(status);
}

/* Erases the sectors that hold the range and reports them: reply 2, status, first, length.
 * Outside the flash there is nothing to erase: reply 1. */
static void erase_request(uint32_t address, uint32_t count)
{
    if (!in_flash(address) || count == 0) {
        dcc_write(1);
        return;
    }
    const uint32_t sector = reg(FLASHC_SECTOR);
    uint32_t last = address + count - 1;
    if (!in_flash(last))
        last = FLASH_BASE + FLASH_SIZE - 1;
    const uint32_t first = address & ~(sector - 1);
    const uint32_t end = (last | (sector - 1)) + 1;
    uint32_t status = STATUS_OK;
    for (uint32_t s = first; s != end && status == STATUS_OK; s += sector) {
        set_reg(FLASHC_ADDR, s);
        set_reg(FLASHC_CMD, FLASHC_CMD_ERASE_SECTOR);
        status = flash_status();
    }
    dcc_write(2);
    dcc_write(status);
    dcc_write(first);
    dcc_write(end - first);
}

static void crc_request(uint32_t address, uint32_t count)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (uint32_t i = 0; i < count; ++i)
        crc = crc32_update(crc, load_byte(address + i));
    dcc_write(~crc);
}

void loader_main(void)
{
    for (;;) {
        const uint32_t command = dcc_read();
        const uint32_t count = command >> 4;
        switch (command & 0xF) {
        case CMD_WRITE: {
            const uint32_t address = dcc_read();
            write_request(address, count);
            break;
        }
        case CMD_READ: {
            const uint32_t address = dcc_read();
            read_request(address, count);
            break;
        }
        case CMD_FILL: {
            const uint32_t address = dcc_read();
            const uint32_t value = dcc_read();
            fill_request(address, count, (uint8_t)value);
            break;
        }
        case CMD_ERASE_RANGE: {
            const uint32_t address = dcc_read();
            erase_request(address, count);
            break;
        }
        case CMD_ERASE_ALL:
            set_reg(FLASHC_CMD, FLASHC_CMD_ERASE_ALL);
            dcc_write(flash_status());
            break;
        case CMD_TERMINATE:
            dcc_write(1);
            return;
        case CMD_SET_PARAMETER: {
            const uint32_t index = dcc_read();
            const uint32_t value = dcc_read();
            if (index < sizeof parameters / sizeof parameters[0]) {
                parameters[index] = value;
                dcc_write(1);
            } else {
                dcc_write(0);
            }
            break;
        }
        case CMD_CRC: {
            const uint32_t address = dcc_read();
            crc_request(address, count);
            break;
        }
        case CMD_EXECUTE_FUNCTION: {
            uint32_t args[4];
            const uint32_t function = dcc_read();
            for (int i = 0; i < 4; ++i)
                args[i] = dcc_read();
            dcc_write(call_function(function, args));
            break;
        }
        case CMD_TERMINATE_NO_REPLY:
            return;
        default:
            /* An unknown request: answer failure so the host does not wait for ever. */
            dcc_write(STATUS_FAILED);
            break;
        }
    }
}
