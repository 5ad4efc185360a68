// The password validation (the codec's busiest path: every position tested,
// the characters turned back into bits, the inverse permutation and the
// unpacking, then the checks), on a password the encoder made from a fixed
// state, translated and on the interpreter from the same fixture (the
// reference cartridge's listings with a permutation and offsets of the
// benchmark's own in the ROM buffer).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "cart_guest_password.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guest/password/password.h"
#include "guestbench/guestbench.h"
#include "runtime/m68k_access.h"
#include "bench/bench_fresh.h"

namespace {

constexpr auto kTable = guest_merge_tables(kPasswordDispatch);
constexpr uint32_t kRecord = gram::decomp_buffer;

// Offsets k * 7 and the permutation k -> 37 k mod 80 (37 is prime to 80).
void fixture() {
  std::vector<uint8_t> t;
  for (uint32_t k = 0; k < 16; ++k) t.push_back(uint8_t(k * 7));
  for (uint32_t k = 0; k < 80; ++k) t.push_back(uint8_t(37 * k % 80));
  for (size_t i = 0; i < t.size(); i += 2) gb_rom16(kPasswordOffsetTable + uint32_t(i), uint16_t(t[i] << 8 | t[i + 1]));
  gb_ram16(gram::players_option, 1);
  gb_ram16(gram::title_option, 2);
  gb_ram16(gram::player_field(0, gram::pr_money), 700);
  gb_ram16(gram::player_field(1, gram::pr_money), 311);
  for (uint32_t i = 0; i < 9; ++i) gb_ram8(gram::player_field(0, gram::pr_option_bytes + i), uint8_t(i));
  g_cpu.A[3] = gram::work_base;
  g_cpu.A[0] = kRecord;
  g_cpu.D[0] = 41;
  gb_call(0x0234E6, GB_TRANSLATED);
  gb_ram16(kRecord + PasswordWork::min_group, 0xFFFF);
}

void run_validate(benchmark::State& st, GbMode mode) {
  if (!gb_setup_cart(kCart_guest_password_path, kTable.data(), uint32_t(kTable.size()))) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  g_cpu.A[7] = 0xFFFE00;
  fixture();
  for (auto _ : st) {
    bench_fresh_iteration();
    g_cpu.A[7] = 0xFFFE00;
    g_cpu.A[0] = kRecord;
    gb_call(0x023594, mode);
  }
  if ((g_cpu.D[0] & 0xFFFF) != 1) st.SkipWithError("the fixture's password was refused");
}

void BM_GuestPasswordValidate_Translated(benchmark::State& st) { run_validate(st, GB_TRANSLATED); }
void BM_GuestPasswordValidate_Interpreted(benchmark::State& st) { run_validate(st, GB_INTERPRETED); }

}  // namespace

BENCHMARK(BM_GuestPasswordValidate_Translated);
BENCHMARK(BM_GuestPasswordValidate_Interpreted);
