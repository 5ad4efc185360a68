// The free band, the busiest routine of the track's actor steps by its own
// instructions (three passes over 256 records, every actor word of a busy
// table examined): translated and on the interpreter (the reference
// cartridge's listing) from the same fixture.
#include <benchmark/benchmark.h>

#include <vector>

#include "cart_guest_track_actors.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guest/race_setup/race_setup.h"
#include "guestbench/gb_timing.h"
#include "guestbench/guestbench.h"
#include "runtime/m68k_access.h"
#include "runtime/machine.h"
#include "bench/bench_fresh.h"

namespace {

constexpr auto kTable = guest_merge_tables(kRaceSetupDispatch);

// Actor words of every kind pass 1 tells apart, objects for kind $86.
void busy_table() {
  for (uint32_t i = 0; i < 256; i++)
    for (uint32_t f : {2u, 4u, 6u}) {
      const uint32_t h = (i * 2654435761u + f * 40503u) >> 7;
      static constexpr uint8_t kKinds[] = {0x00, 0x84, 0x83, 0xBD, 0x86, 0x8A, 0x90, 0xA4, 0xFC, 0x95};
      const uint8_t kind = kKinds[h % 10];
      const uint8_t param = kind == 0x86 ? uint8_t(h % 64) : uint8_t(h >> 8);
      gb_ram16(gram::segment_table + 16 * i + f, uint16_t(kind << 8 | param));
    }
  for (uint32_t n = 0; n < 64; n++) gb_ram16(gram::track_object_table + 16 * n, uint16_t((n * 37 & 0x3F) << 8));
  gb_ram16(gram::setup_word_d, 40);
}

void run_band(benchmark::State& st, GbMode mode) {
  if (!gb_load_cart(kCart_guest_track_actors_path)) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  gb_use_table(kTable.data(), uint32_t(kTable.size()));
  gb_reset();
  busy_table();
  // A call's 300,000-odd cycles pass the line budget's gate: the threshold
  // goes out of reach.
  auto call = [&] {
    bench_fresh_iteration(kBenchLongCallThreshold);
    g_cpu.A[7] = 0xFFFE00;
    g_cpu.A[3] = gram::ram_base;
    gb_call(0x00396C, mode);
  };
  const uint32_t cycles0 = gb_cycles();
  call();
  const uint32_t cycles = gb_cycles() - cycles0;
  // The interpreter charges its own estimate, which gives the immediate
  // kinds, TST, CLR, ADDQ/SUBQ and their kin no operand time: a CMPI.B
  // #k,2(A0,D6.W) costs 8 there and 18 by the timing tables, and the free band
  // runs thousands of them. Timed by the tables, as the differential runs
  // time it, the interpreted call charges what the translated one does plus
  // the 12 cycles of the listing's JMP trampoline at $00396C.
  gb_set_table_timing(true);
  const uint32_t table0 = gb_cycles();
  call();
  const uint32_t table_cycles = gb_cycles() - table0;
  gb_set_table_timing(false);
  for (auto _ : st) call();
  st.counters["guest_cycles_per_call"] = double(cycles);
  st.counters["table_cycles_per_call"] = double(table_cycles);
}

void BM_GuestFreeBand_Translated(benchmark::State& st) { run_band(st, GB_TRANSLATED); }
void BM_GuestFreeBand_Interpreted(benchmark::State& st) { run_band(st, GB_INTERPRETED); }

}  // namespace

BENCHMARK(BM_GuestFreeBand_Translated);
BENCHMARK(BM_GuestFreeBand_Interpreted);
