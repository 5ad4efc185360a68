// The self-checking 68000 cartridge run on the interpreter alone, with the
// cartridge in ROM and work RAM as its only memory; its counters in work RAM
// must report every case passed.
#include <fstream>
#include <iterator>
#include <vector>

#include "cart_m68k_selftest.h"
#include "test_m68k_fixture.h"

namespace {

using namespace m68k_test;

// The cartridge program writes its results at these fixed work RAM addresses. The four counters
// are 32-bit big-endian values, which is why ram32 reads them.
constexpr uint32_t kPassed = 0xFF0000, kFailed = 0xFF0004, kDone = 0xFF0008, kTotal = 0xFF000C;
// Failed case ids are packed 16-bit words, so id i sits at kFailIds + 2 * i.
constexpr uint32_t kFirstActual = 0xFF0010, kFailIds = 0xFF0020;
constexpr uint32_t kDoneMagic = 0x444F4E45;  // "DONE"

std::vector<uint8_t> read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(M68kTest, SelfTestCartridgePassesEveryCase) {
  const std::vector<uint8_t> rom = read_file(kCart_m68k_selftest_path);
  // A file that cannot be opened yields an empty vector, so this check also protects the reads of
  // rom[0] to rom[7] below.
  ASSERT_EQ(rom.size(), 1048576u);
  std::memcpy(g_rom, rom.data(), rom.size());
  g_cpu.SR = 0x2700;
  // The 68000 reset vector: the first big-endian long is the stack pointer, the second the start
  // address, both cut to the 24-bit bus.
  g_cpu.A[7] = (uint32_t(rom[0]) << 24 | rom[1] << 16 | rom[2] << 8 | rom[3]) & 0xFFFFFF;
  g_cpu.PC = (uint32_t(rom[4]) << 24 | rom[5] << 16 | rom[6] << 8 | rom[7]) & 0xFFFFFF;

  uint64_t steps = 0;
  // The step limit turns a program that never writes the done marker into a failed assertion
  // instead of an endless loop.
  for (; steps < 2000000 && ram32(kDone) != kDoneMagic; steps++) {
    DecodedInsn insn;
    m68k_decode(g_cpu.PC, &insn);
    s_illegal_ea = 0;
    uint32_t next = 0;
    ASSERT_EQ(exec_one(&insn, &next), 0) << "stopped at $" << std::hex << g_m68ki_bad_pc << " opcode $"
                                         << g_m68ki_bad_op;
    // Checked separately because exec_one can answer 0 while this flag is set. The PC has not
    // moved yet, so it still points at the offending instruction.
    ASSERT_EQ(s_illegal_ea, 0) << "illegal operand at $" << std::hex << insn.address;
    g_cpu.PC = next & 0xFFFFFF;
    m68k_interp_charge(&insn);
  }
  ASSERT_EQ(ram32(kDone), kDoneMagic) << "not finished after " << steps << " instructions, PC $" << std::hex
                                      << g_cpu.PC;
  std::string failed_ids;
  for (uint32_t i = 0; i < 16 && i < ram32(kFailed); i++) failed_ids += " " + std::to_string(ram16(kFailIds + 2 * i));
  EXPECT_EQ(ram32(kFailed), 0u) << "failed cases:" << failed_ids << "; first actual value $" << std::hex
                                << ram32(kFirstActual);
  // Without this floor, a run that counted no cases would pass the next check as 0 == 0.
  EXPECT_GE(ram32(kTotal), 100u);
  EXPECT_EQ(ram32(kPassed), ram32(kTotal));
  // The fixture's reset clears just the first 0x20000 bytes of ROM, so the rest of the 1 MiB image
  // has to be cleared here for later tests.
  std::memset(g_rom, 0, rom.size());
}

}  // namespace
