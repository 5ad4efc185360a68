// Fingerprints of content files and patches: CRC-32 (the reflected $EDB88320
// polynomial with ~0 in and out, as ZIP and zlib use it), SHA-1 and SHA-256
// (FIPS 180-4). Each has an incremental form so a file can be hashed while it
// is read in blocks, and a whole-buffer form.
#pragma once

#include <cstddef>
#include <cstdint>

// The 256-entry table, built once on first use.
const uint32_t* lm_crc32_table();
// Continues a CRC-32: start with crc 0; the result of one call is the CRC of
// everything fed so far.
uint32_t lm_crc32_update(uint32_t crc, const uint8_t* data, size_t size);
uint32_t lm_crc32(const uint8_t* data, size_t size);

// Compress one 64-byte block into the state.
void sha1_block(uint32_t state[5], const uint8_t block[64]);
void sha256_block(uint32_t state[8], const uint8_t block[64]);

struct LmSha1 {
  uint32_t state[5];
  uint64_t length;  // bytes fed
  uint8_t pending[64];
};
struct LmSha256 {
  uint32_t state[8];
  uint64_t length;
  uint8_t pending[64];
};

void lm_sha1_init(LmSha1* h);
void lm_sha1_update(LmSha1* h, const uint8_t* data, size_t size);
void lm_sha1_final(LmSha1* h, uint8_t out[20]);
void lm_sha256_init(LmSha256* h);
void lm_sha256_update(LmSha256* h, const uint8_t* data, size_t size);
void lm_sha256_final(LmSha256* h, uint8_t out[32]);

// The SHA-1 of a whole buffer.
void vantorui_sha1_compute(const uint8_t* data, size_t size, uint8_t out[20]);

// Lower-case hexadecimal of `size` bytes into out (2 * size + 1 bytes).
void lm_hex_lower(const uint8_t* bytes, size_t size, char* out);
