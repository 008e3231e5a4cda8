/*
 * Linear scan by id; a stored level of 0 reads like no match.
 */
#include "formats/rank.h"

uint8_t get_level(const Vexling_set* records, uint32_t count, uint8_t id) {
    for (uint32_t i = 0; i < count; ++i) {
        if (records[i].id == id) {
            return records[i].level;
        }
    }
    return 0;
}
