/* The RAM mailbox loader: the request lies in the mailbox from word 0 (the command word: code in
 * bits 0-3, byte count in bits 4-31); the reply overwrites it from word 0. Data bytes travel four
 * to a word, the lowest address in bits 0-7. */
#include "board.h"

extern uint32_t __comm_buffer_start__[];
extern uint32_t __bss_start__[], __bss_end__[];

enum {
    CMD_WRITE = 0, CMD_READ = 1, CMD_FILL = 2, CMD_ERASE_RANGE = 3, CMD_ERASE_ALL = 4, CMD_TERMINATE = 5,
    CMD_SET_PARAMETER = 7, CMD_CRC = 8,
};

uint32_t parameters[4];
uint32_t requests;

void loader_init(void)
{
    for (uint32_t *p = __bss_start__; p < __bss_end__; ++p)
        *p = 0;
    flash_init();
}

void mailbox_serve(void)
{
    volatile uint32_t *box = __comm_buffer_start__;
    const uint32_t command = box[0];
    const uint32_t count = command >> 4;
    const uint32_t address = box[1];
    ++requests;
    switch (command & 0xF) {
    case CMD_WRITE: {
        uint32_t status = STATUS_OK;
        for (uint32_t i = 0; i < count && status == STATUS_OK; ++i) {
            const uint8_t byte = (uint8_t)(box[2 + i / 4] >> (8 * (i % 4)));
            status = flash_program(address + i, &byte, 1);
        }
        box[0] = status;
        break;
    }
    case CMD_READ: {
        uint32_t word = 0;
        for (uint32_t i = 0; i < count; ++i) {
            word |= (uint32_t)(*(volatile const uint8_t *)(address + i)) << (8 * (i % 4));
            if (i % 4 == 3 || i + 1 == count) {
                box[i / 4] = word;
                word = 0;
            }
        }
        box[(count + 3) / 4] = STATUS_OK;
        break;
    }
    case CMD_FILL:
        box[0] = flash_fill(address, (uint8_t)box[2], count);
        break;
    case CMD_ERASE_RANGE: {
        uint32_t first = 0, length = 0;
        const uint32_t status = flash_erase(address, count, &first, &length);
        box[0] = 2;
        box[1] = status;
        box[2] = first;
        box[3] = length;
        break;
    }
    case CMD_ERASE_ALL:
        box[0] = flash_erase_all();
        break;
    case CMD_TERMINATE:
        box[0] = 1;
        break;
    case CMD_SET_PARAMETER:
        if (address < 4)
            parameters[address] = box[2];
        box[0] = address < 4 ? 1 : 0;
        break;
    case CMD_CRC:
        box[0] = ~flash_crc32(address, count, 0xFFFFFFFFu);
        break;
    default:
        box[0] = STATUS_FAILED;
        break;
    }
}
