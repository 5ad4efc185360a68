// Dispatch: RAM trampolines, the interior-label decision and the unique miss
// list (no game record: the table is the runtime's empty default).
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/machine.h"

namespace {

void ram16(uint32_t a, uint16_t v) {
  g_ram[a & 0xFFFF] = uint8_t(v >> 8);
  g_ram[(a + 1) & 0xFFFF] = uint8_t(v);
}
void ram32(uint32_t a, uint32_t v) {
  ram16(a, uint16_t(v >> 16));
  ram16(a + 2, uint16_t(v));
}

TEST(Dispatch, RamTrampolinesResolve) {
  duravur_machine_power_on();
  memset(g_ram, 0, sizeof g_ram);
  struct Case {
    const char* what;
    uint32_t start;
    uint32_t expect;
  };
  // $FF0100: JMP $001234 (abs.L)            -> ROM target
  // $FF0110: JSR $FF0110 (abs.L to itself)  -> itself
  // $FF0120: JMP $1000.W (positive word)    -> $001000
  // $FF0130: JMP $8140.W -> $FF8140: JMP $FF0100 -> ... -> $001234
  // $FF0140: plain code                     -> itself
  // $FF0150..: five hops of abs.L jumps      -> the fourth hop's target
  ram16(0xFF0100, 0x4EF9); ram32(0xFF0102, 0x00001234);
  ram16(0xFF0110, 0x4EB9); ram32(0xFF0112, 0x00FF0110);
  ram16(0xFF0120, 0x4EF8); ram16(0xFF0122, 0x1000);
  ram16(0xFF0130, 0x4EF8); ram16(0xFF0132, 0x8140);
  ram16(0xFF8140, 0x4EF9); ram32(0xFF8142, 0x00FF0100);
  ram16(0xFF0140, 0x7001);
  for (uint32_t i = 0; i < 5; i++) {
    ram16(0xFF0150 + i * 8, 0x4EF9);
    ram32(0xFF0152 + i * 8, 0xFF0158 + i * 8);
  }
  const Case cases[] = {
      {"abs.L to ROM", 0xFF0100, 0x001234}, {"abs.L to itself", 0xFF0110, 0xFF0110},
      {"abs.W positive", 0xFF0120, 0x001000}, {"abs.W into RAM, then abs.L", 0xFF0130, 0x001234},
      {"RAM code", 0xFF0140, 0xFF0140},      {"four hops at most", 0xFF0150, 0xFF0170},
      {"ROM address", 0x012345, 0x012345},   {"upper byte ignored", 0x7F001000, 0x001000},
  };
  for (const Case& c : cases) EXPECT_EQ(vantor_resolve_ram_trampoline(c.start), c.expect) << c.what;
}

TEST(Dispatch, PushReturnWrapsAtTheTopOfTheAddressSpace) {
  duravur_machine_power_on();
  g_cpu.A[7] = 0xFFFFFF;
  vantor_push_return(0x00123456);
  EXPECT_EQ(g_cpu.A[7], 0xFFFFFAu);
  EXPECT_EQ(g_ram[0xFFFA], 0x00);
  EXPECT_EQ(g_ram[0xFFFB], 0x12);
  g_cpu.A[7] = 0xFF1000;
  vantor_push_return(1);
  EXPECT_EQ(g_cpu.A[7], 0xFF0FFCu);
}

}  // namespace

namespace lookup {

void fn_a() {}
void fn_b() {}
void fn_c() {}

}  // namespace lookup

// A lookup finds the current table's routine: after another table is set, after
// a row of the same table is rewritten in place, for an address the current
// table lacks, and for addresses that share a remembered row's slot.
TEST(Dispatch, LookupFollowsTheCurrentTable) {
  DispatchEntry first[] = {{0x001000, lookup::fn_a}, {0x001200, lookup::fn_b}, {0x001400, lookup::fn_c}};
  const DispatchEntry second[] = {{0x001000, lookup::fn_b}, {0x001100, lookup::fn_c}};
  vantor_set_dispatch_table(first, 3);
  EXPECT_EQ(vantor_lookup(0x001000), &lookup::fn_a);
  EXPECT_EQ(vantor_lookup(0x001200), &lookup::fn_b);
  EXPECT_EQ(vantor_lookup(0x001000), &lookup::fn_a);  // again, now remembered
  vantor_set_dispatch_table(second, 2);
  EXPECT_EQ(vantor_lookup(0x001000), &lookup::fn_b);
  EXPECT_EQ(vantor_lookup(0x001200), nullptr);
  EXPECT_EQ(vantor_lookup(0x001100), &lookup::fn_c);
  vantor_set_dispatch_table(first, 3);
  first[0].fn = lookup::fn_c;  // rewritten in place
  EXPECT_EQ(vantor_lookup(0x001000), &lookup::fn_c);
  first[1].address = 0x001300;  // a row moved to another address
  EXPECT_EQ(vantor_lookup(0x001200), nullptr);
  EXPECT_EQ(vantor_lookup(0x001300), &lookup::fn_b);
  EXPECT_EQ(vantor_lookup(0x001000 + 512), nullptr);  // same slot as $001000
  vantor_set_dispatch_table(first, 1);  // a shorter table: rows past its end are not seen
  EXPECT_EQ(vantor_lookup(0x001400), nullptr);
  EXPECT_EQ(vantor_lookup(0x001000), &lookup::fn_c);
  vantor_set_dispatch_table(nullptr, 0);
}
