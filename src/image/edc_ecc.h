// Error detection and correction codes of CD-ROM Mode 2 Form 1 sectors (ECMA-130).
#pragma once

#include <cstddef>
#include <cstdint>

namespace edc_ecc {

// CRC over data with the CD-ROM EDC polynomial (x^32 + x^31 + x^16 + x^15 + x^4 + x^3 + x + 1).
uint32_t compute_edc(const uint8_t* data, std::size_t size);

// True when the raw sector is Mode 2 Form 1: header mode byte 2, submode form-2 bit clear.
bool is_mode2_form1(const uint8_t* raw_sector);

// Recomputes EDC (bytes 2072-2075) and ECC P/Q (2076-2351) of a Mode 2 Form 1 raw sector;
// the header counts as zero for the ECC.
void regenerate_mode2_form1(uint8_t* raw_sector);

// Recomputes only ECC P/Q (2076-2351) of a raw sector from the bytes before them, as a CD-ROM
// encoder writes it: the header counts as zero in Mode 2 and as it stands in Mode 1.
void regenerate_ecc(uint8_t* raw_sector);

}  // namespace edc_ecc
