/*
 * Computes CRC-32, SHA-1 and SHA-256 over bytes given whole or in pieces, and turns bytes into
 * hexadecimal text. The CRC uses a table built on first use and carries its running state in the
 * returned value. The two SHA digests share one buffering template and one padding template, and
 * differ in block function, start values and state size. A context goes through init, then updates
 * in message order, then final; final pads inside the context, so init must come before another
 * message.
 */
#include "launcher/shell/lm_hash.h"

#include <cstring>
#include <mutex>

namespace {

uint32_t s_crc_table[256];
std::once_flag s_crc_once;

// Works out, for each byte value, the effect of eight single-bit CRC steps, lowest bit first. For
// n = 128, seven shifts bring c to 1 and the eighth step yields 0xEDB88320.
void build_crc_table() {
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    s_crc_table[n] = c;
  }
}

// The count must lie in 1..31, since 0 or 32 would shift a 32-bit value by its full width, which
// is undefined. The same holds for ror.
inline uint32_t rol(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
inline uint32_t ror(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
inline uint32_t load_be32(const uint8_t* p) {
  // Widening before the shift matters: a byte promoted to int and shifted by 24 could run into the
  // sign bit. Bytes 01 02 03 04 give 0x01020304 on any host byte order.
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
inline void store_be32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

constexpr uint32_t kSha256K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Feeds bytes to a 64-byte block function, keeping a partial block.
template <typename State, void (*Block)(uint32_t*, const uint8_t*)>
void feed(State* h, const uint8_t* data, size_t size) {
  // The fill level of `pending` is not stored but derived from the total length, so it must be
  // taken before the length grows.
  size_t have = size_t(h->length % 64);
  h->length += size;
  if (have) {
    // Tops up the partial block first. With 10 bytes pending and 100 arriving, 54 complete the
    // block and the remaining 46 become the new partial block.
    const size_t take = size < 64 - have ? size : 64 - have;
    std::memcpy(h->pending + have, data, take);
    data += take;
    size -= take;
    // Still short of a full block: the bytes stay pending and nothing is compressed yet.
    if (have + take < 64) return;
    Block(h->state, h->pending);
  }
  // Whole blocks are compressed straight from the input without passing through `pending`.
  for (; size >= 64; data += 64, size -= 64) Block(h->state, data);
  if (size) std::memcpy(h->pending, data, size);
}

// Pads with 0x80, zeros and the bit length (big-endian) and compresses.
template <typename State, void (*Block)(uint32_t*, const uint8_t*)>
void finish(State* h) {
  // The bit count is taken from the message alone, before any padding goes in. A 3-byte message
  // gives 24, stored as seven zero bytes and 0x18.
  const uint64_t bits = h->length * 8;
  size_t have = size_t(h->length % 64);
  h->pending[have++] = 0x80;
  // The last 8 bytes of the final block belong to the length. A remainder of 55 bytes plus 0x80
  // just fits; with 56 the marker lands at index 56, so this block is zero-filled and compressed,
  // and the length goes into an extra one.
  if (have > 56) {
    std::memset(h->pending + have, 0, 64 - have);
    Block(h->state, h->pending);
    have = 0;
  }
  std::memset(h->pending + have, 0, 56 - have);
  for (int i = 0; i < 8; ++i) h->pending[56 + i] = uint8_t(bits >> (56 - 8 * i));
  Block(h->state, h->pending);
}

void sha1_block_raw(uint32_t* s, const uint8_t* b) { sha1_block(s, b); }
void sha256_block_raw(uint32_t* s, const uint8_t* b) { sha256_block(s, b); }

}  // namespace

const uint32_t* lm_crc32_table() {
  // call_once lets several threads ask for the table at the same time: one builds it and the
  // others wait until it is complete.
  std::call_once(s_crc_once, build_crc_table);
  return s_crc_table;
}

// Can be chained: start with 0 and pass each result back in for the next piece. The inversion on
// entry undoes the one on exit, so the pieces give the same CRC as the whole, and an empty piece
// returns `crc` unchanged.
uint32_t lm_crc32_update(uint32_t crc, const uint8_t* data, size_t size) {
  const uint32_t* table = lm_crc32_table();
  uint32_t c = ~crc;
  for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return ~c;
}

uint32_t lm_crc32(const uint8_t* data, size_t size) { return lm_crc32_update(0, data, size); }

void sha1_block(uint32_t state[5], const uint8_t block[64]) {
  uint32_t w[80];
  for (int i = 0; i < 16; ++i) w[i] = load_be32(block + 4 * i);
  // Stretches the 16 message words to 80, each built from four earlier ones; w[16] comes from
  // w[13], w[8], w[2] and w[0].
  for (int i = 16; i < 80; ++i) w[i] = rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
  for (int i = 0; i < 80; ++i) {
    uint32_t f, k;
    if (i < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (i < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    const uint32_t t = rol(a, 5) + f + e + k + w[i];
    // The shift runs from e down to a, so each variable takes its neighbour's value before that is
    // overwritten; t was computed first because it needs all the old values.
    e = d;
    d = c;
    c = rol(b, 30);
    b = a;
    a = t;
  }
  // Adds the result to the incoming state rather than replacing it, which chains each block to
  // those before it. The sums wrap modulo 2^32, as SHA-1 requires.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
}

void sha256_block(uint32_t state[8], const uint8_t block[64]) {
  uint32_t w[64];
  for (int i = 0; i < 16; ++i) w[i] = load_be32(block + 4 * i);
  for (int i = 16; i < 64; ++i) {
    const uint32_t s0 = ror(w[i - 15], 7) ^ ror(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const uint32_t s1 = ror(w[i - 2], 17) ^ ror(w[i - 2], 19) ^ (w[i - 2] >> 10);
    // Needs words as far back as i - 16, so the schedule has to be filled in ascending order.
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
  for (int i = 0; i < 64; ++i) {
    const uint32_t t1 = h + (ror(e, 6) ^ ror(e, 11) ^ ror(e, 25)) + ((e & f) ^ (~e & g)) + kSha256K[i] + w[i];
    const uint32_t t2 = (ror(a, 2) ^ ror(a, 13) ^ ror(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    h = g;
    g = f;
    f = e;
    // Unlike the plain shifts around it, this step mixes t1 into the old d; it must run before d
    // takes over c.
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  state[5] += f;
  state[6] += g;
  state[7] += h;
}

void lm_sha1_init(LmSha1* h) {
  static constexpr uint32_t kInit[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  std::memcpy(h->state, kInit, sizeof kInit);
  // Zero length also marks `pending` as empty, so its old bytes need no clearing.
  h->length = 0;
}
void lm_sha1_update(LmSha1* h, const uint8_t* data, size_t size) { feed<LmSha1, sha1_block_raw>(h, data, size); }
void lm_sha1_final(LmSha1* h, uint8_t out[20]) {
  finish<LmSha1, sha1_block_raw>(h);
  // Writes the words high byte first, so the 20 digest bytes do not depend on the host's byte
  // order.
  for (int i = 0; i < 5; ++i) store_be32(out + 4 * i, h->state[i]);
}

void lm_sha256_init(LmSha256* h) {
  static constexpr uint32_t kInit[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                        0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::memcpy(h->state, kInit, sizeof kInit);
  h->length = 0;
}
void lm_sha256_update(LmSha256* h, const uint8_t* data, size_t size) {
  feed<LmSha256, sha256_block_raw>(h, data, size);
}
void lm_sha256_final(LmSha256* h, uint8_t out[32]) {
  finish<LmSha256, sha256_block_raw>(h);
  for (int i = 0; i < 8; ++i) store_be32(out + 4 * i, h->state[i]);
}

void vantorui_sha1_compute(const uint8_t* data, size_t size, uint8_t out[20]) {
  LmSha1 h;
  lm_sha1_init(&h);
  lm_sha1_update(&h, data, size);
  lm_sha1_final(&h, out);
}

// Writes two digits per byte, high half first, so 0xAF becomes "af". `out` needs room for 2 * size
// + 1 characters; a size of 0 writes just the terminator.
void lm_hex_lower(const uint8_t* bytes, size_t size, char* out) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (size_t i = 0; i < size; ++i) {
    out[2 * i] = kDigits[bytes[i] >> 4];
    out[2 * i + 1] = kDigits[bytes[i] & 15];
  }
  out[2 * size] = 0;
}
