// Every built test cartridge is a padded 1 MiB image whose header checksum
// and recorded CRC-32 match its bytes.
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "carts_all.h"

namespace {

std::vector<uint8_t> read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(Carts, EveryCartridgeIsPaddedChecksummedAndRecorded) {
  ASSERT_GT(std::size(kAllCarts), 0u);
  for (const CartInfo& c : kAllCarts) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> rom = read_file(c.path);
    ASSERT_EQ(rom.size(), 1048576u);
    uint16_t sum = 0;
    for (size_t i = 0x200; i < rom.size(); i += 2) sum = uint16_t(sum + ((rom[i] << 8) | rom[i + 1]));
    EXPECT_EQ(((rom[0x18E] << 8) | rom[0x18F]), sum);
    EXPECT_EQ(sum, c.checksum);
    EXPECT_EQ(uint32_t(crc32(0L, rom.data(), uInt(rom.size()))), c.crc32);
    // Reset vector points inside the image, past the header.
    uint32_t pc = (uint32_t(rom[4]) << 24) | (rom[5] << 16) | (rom[6] << 8) | rom[7];
    EXPECT_GE(pc, 0x200u);
    EXPECT_LT(pc, rom.size());
  }
}

}  // namespace
