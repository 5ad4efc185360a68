// The password validation (the codec's busiest path: every position tested,
// the characters turned back into bits, the inverse permutation and the
// unpacking, then the checks), on a password the encoder made from a fixed
// state, translated and on the interpreter from the same fixture (the
// reference cartridge's listings with a permutation and offsets of the
// benchmark's own in the ROM buffer); and the stored-password scene's frame
// refresh, the password scenes' busiest routine.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "cart_guest_password.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guest/password/password.h"
#include "guestbench/fe_bench.h"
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

// The stored-password scene's frame refresh (both scroll tables reset, seven
// bands around centre 7 with 16- and 8-line bands, positions up to 9
// marked), on the password cartridge's band table; the callees are the
// game's own translated routines, the listing's logging stand-ins when
// interpreted.
void run_stored_refresh(benchmark::State& st, GbMode mode) {
  if (!gb_setup_cart(kCart_guest_password_path, kTable.data(), uint32_t(kTable.size()))) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  constexpr uint32_t kArea = gram::password_object;
  gb_ram16(0xFF01D6, 80);
  gb_ram32(0xFFF000, 0xFFF004);
  for (uint32_t i = 0; i < 16; ++i) gb_ram8(kArea + PasswordSceneArea::strip_xoff + i, uint8_t(3 * i));
  gb_ram16(kArea + PasswordSceneArea::strip_centre, 7);
  gb_ram16(kArea + PasswordSceneArea::strip_marked, 9);
  gb_ram32(kArea + PasswordSceneArea::vscroll_build, kArea + 0x47A);
  gb_ram32(kArea + PasswordSceneArea::vscroll_shown, kArea + 0x67A);
  FeObjectBlock objects;  // the scene's display objects: one piece each
  for (int i = 0; i < 17; ++i) objects.objects.push_back({{int16_t(i), 0x0500, uint16_t(4 * i), int16_t(-i)}});
  gb_ram_bytes(kArea + PasswordSceneArea::object_block, fe_object_block_bytes(objects));
  for (auto _ : st) {
    bench_fresh_iteration();
    gb_ram32(0xFFF000, 0xFFF004);
    gb_ram16(gram::dma_queue_count, 0);
    g_cpu.A[3] = gram::work_base;
    g_cpu.A[4] = kArea;
    g_cpu.A[6] = 0xC00000;
    g_cpu.A[7] = 0xFFFE00;
    g_cpu.D[5] = 0x0100;
    gb_call(0x024158, mode);
  }
}

void BM_GuestPasswordStoredRefresh_Translated(benchmark::State& st) { run_stored_refresh(st, GB_TRANSLATED); }
void BM_GuestPasswordStoredRefresh_Interpreted(benchmark::State& st) { run_stored_refresh(st, GB_INTERPRETED); }

}  // namespace

BENCHMARK(BM_GuestPasswordValidate_Translated);
BENCHMARK(BM_GuestPasswordValidate_Interpreted);
BENCHMARK(BM_GuestPasswordStoredRefresh_Translated);
BENCHMARK(BM_GuestPasswordStoredRefresh_Interpreted);
