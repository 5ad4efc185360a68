// CRC-32, SHA-1 and SHA-256 against the standard test vectors, whole and fed
// in uneven pieces.
#include <gtest/gtest.h>

#include <string>

#include "launcher/shell/lm_hash.h"

namespace {

// One row holds the message and its three expected results. The digests are lower-case hex
// strings, because the test turns its raw digest into text with lm_hex_lower and compares with
// EXPECT_STREQ, where letter case counts.
struct Vector {
  std::string message;
  uint32_t crc32;
  const char* sha1;
  const char* sha256;
};

// Has to stay above kVectors: both are built at start-up in the order they are defined, and the
// last row copies this string.
const std::string kMillionA(1000000, 'a');

const Vector kVectors[] = {
    {"", 0x00000000u, "da39a3ee5e6b4b0d3255bfef95601890afd80709",
     "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", 0x352441C2u, "a9993e364706816aba3e25717850c26c9cd0d89d",
     "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"123456789", 0xCBF43926u, "f7c3bc1d808e04732adf679965ccc34ca7ae3441",
     "15e2b0d3c33891ebb0f1ef609ec419420c20e320ce94c65fbc8c3312448eb225"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 0x171A3F5Fu,
     "84983e441c3bd26ebaae4aa1f95129e5e54670f1", "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {kMillionA, 0xDC25BFBCu, "34aa973cd4c4daa4f61eeb2bdbad27316534016f",
     "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

TEST(LauncherHash, StandardVectorsWholeAndInPieces) {
  for (const Vector& v : kVectors) {
    SCOPED_TRACE(v.message.substr(0, 20));
    EXPECT_EQ(lm_crc32(bytes(v.message), v.message.size()), v.crc32);
    uint8_t digest[32];
    // 32 digest bytes make 64 hex digits, plus the terminator. SHA-1 uses the first 41 characters
    // of the same buffer.
    char hex[65];
    vantorui_sha1_compute(bytes(v.message), v.message.size(), digest);
    lm_hex_lower(digest, 20, hex);
    EXPECT_STREQ(hex, v.sha1);

    // Pieces of 1, 63, 64 and 65 bytes in turn cross every block boundary case.
    LmSha1 s1;
    LmSha256 s256;
    lm_sha1_init(&s1);
    lm_sha256_init(&s256);
    uint32_t crc = 0;
    const size_t pieces[] = {1, 63, 64, 65};
    for (size_t at = 0, i = 0; at < v.message.size(); ++i) {
      // The last piece shrinks to what is left: "123456789" goes in as 1 and then 8 bytes instead
      // of 63. The empty message skips the loop, so its digests come from init followed directly
      // by final.
      const size_t n = std::min(pieces[i % 4], v.message.size() - at);
      lm_sha1_update(&s1, bytes(v.message) + at, n);
      lm_sha256_update(&s256, bytes(v.message) + at, n);
      // The returned value is both the result so far and the next input, starting from 0. It is
      // compared below without any closing step.
      crc = lm_crc32_update(crc, bytes(v.message) + at, n);
      at += n;
    }
    EXPECT_EQ(crc, v.crc32);
    lm_sha1_final(&s1, digest);
    lm_hex_lower(digest, 20, hex);
    EXPECT_STREQ(hex, v.sha1);
    lm_sha256_final(&s256, digest);
    lm_hex_lower(digest, 32, hex);
    EXPECT_STREQ(hex, v.sha256);
  }
}

TEST(LauncherHash, CrcTableIsTheReflectedPolynomial) {
  const uint32_t* table = lm_crc32_table();
  EXPECT_EQ(table[0], 0u);
  EXPECT_EQ(table[1], 0x77073096u);
  // Index 128 has only its top bit set. Seven right shifts bring that bit to the bottom, and the
  // eighth drops it and leaves the polynomial itself.
  EXPECT_EQ(table[128], 0xEDB88320u);
  EXPECT_EQ(table[255], 0x2D02EF8Du);
}

}  // namespace
