// The stored-password scene's start (the selection from start_group, the
// second stored password copied into the scene's record and decoded: the
// characters back to bits, the inverse permutation and the unpacking),
// translated and on the interpreter from the same fixture: the reference
// cartridge's listings with offsets and a permutation of the benchmark's
// own in the ROM buffer.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "cart_guest_password.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guest/password/password.h"
#include "guestbench/guestbench.h"
#include "bench/bench_fresh.h"

namespace {

constexpr auto kTable = guest_merge_tables(kPasswordDispatch);

void run_stored_start(benchmark::State& st, GbMode mode) {
  if (!gb_setup_cart(kCart_guest_password_path, kTable.data(), uint32_t(kTable.size()))) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  // Offsets k * 5 and the permutation k -> 43 k mod 80 (43 is prime to 80).
  for (uint32_t k = 0; k < 16; k += 2) gb_rom16(kPasswordOffsetTable + k, uint16_t((k * 5) << 8 | (k + 1) * 5));
  for (uint32_t k = 0; k < 80; k += 2) gb_rom16(kPasswordPermutationTable + k, uint16_t((43 * k % 80) << 8 | 43 * (k + 1) % 80));
  for (uint32_t i = 0; i < 16; ++i) gb_ram8(gram::password_slot_2 + i, uint8_t(1 + (i * 11) % 32));
  gb_ram16(gram::start_group, 6);
  constexpr uint32_t kArea = gram::password_object;
  for (auto _ : st) {
    bench_fresh_iteration();
    g_cpu.A[3] = gram::work_base;
    g_cpu.A[4] = kArea;
    g_cpu.A[7] = 0xFFFE00;
    gb_call(0x024126, mode);
  }
  if (gb_peek_ram16(kArea + PasswordSceneArea::strip_centre) != 6) st.SkipWithError("the selection was not set");
}

void BM_GuestPasswordStoredStart_Translated(benchmark::State& st) { run_stored_start(st, GB_TRANSLATED); }
void BM_GuestPasswordStoredStart_Interpreted(benchmark::State& st) { run_stored_start(st, GB_INTERPRETED); }

}  // namespace

BENCHMARK(BM_GuestPasswordStoredStart_Translated);
BENCHMARK(BM_GuestPasswordStoredStart_Interpreted);
