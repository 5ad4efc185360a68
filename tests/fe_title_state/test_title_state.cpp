// A save state taken at the title menu's boundary site $01EBF6 and loaded
// later, through the slot file and the game record with its real hook: the
// loop resumes with the A4, D5 and D7 it had when the state was saved, counts
// on from there, and its last RTS returns to the caller found on the saved
// stack. The title chain runs translated on the game's system library, on the
// title chain's test cartridge with small packed pictures in its ROM; the
// cartridge's own entry is replaced by a host routine that calls the title
// scene as the main loop does.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cart_guest_fe_title.h"
#include "game/qd2_game.h"
#include "guest/dispatch_table.h"
#include "runtime/boot.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/frame.h"
#include "runtime/glue.h"
#include "runtime/glue_helpers.h"
#include "runtime/machine.h"
#include "state/slot_file.h"

namespace {

constexpr uint32_t kObject = 0xFF2554, kResult = 0xFF23B2, kMarker = 0xFFF100;
constexpr uint32_t kEntry = 0x000200, kAfterCall = 0x000206;

void put16(std::vector<uint8_t>& img, uint32_t a, uint16_t v) {
  img[a] = uint8_t(v >> 8);
  img[a + 1] = uint8_t(v);
}
void put32(std::vector<uint8_t>& img, uint32_t a, uint32_t v) {
  put16(img, a, uint16_t(v >> 16));
  put16(img, a + 2, uint16_t(v));
}
// A literal run of the packed stream (count byte, bytes) and its end byte.
void put_packed(std::vector<uint8_t>& img, uint32_t a, const std::vector<uint8_t>& raw) {
  img[a] = uint8_t(raw.size());
  std::copy(raw.begin(), raw.end(), img.begin() + a + 1);
  img[a + 1 + raw.size()] = 0;
}

// The cartridge: at $000200 "JSR $01E764" and, after it, a marker write and a
// wait on a RAM word; pictures of one cell and one tile; every menu handler
// and draw routine the one that answers D0.w = 0 ($021C0A).
std::vector<uint8_t> cartridge() {
  std::ifstream in(kCart_guest_fe_title_path, std::ios::binary);
  std::vector<uint8_t> img((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  img.resize(1048576, 0xFF);
  const uint16_t code[] = {0x4EB9, 0x0001, 0xE764,                  // jsr $01E764
                           0x33FC, 0x0001, 0x00FF, 0xF100,          // move.w #1,$FFF100
                           0x4A79, 0x00FF, 0xF102, 0x67F8};         // tst.w $FFF102; beq.s
  for (size_t i = 0; i < std::size(code); i++) put16(img, kEntry + 2 * uint32_t(i), code[i]);
  std::vector<uint8_t> picture = {0, 1, 0, 1, 0, 0, 0, 14, 0, 0, 0, 16, 0, 1, 0, 0};
  picture.resize(48, 0x11);
  std::vector<uint8_t> block = {0, 0, 0, 1, 0, 0, 0, 12, 0, 0, 0, 0};
  block.resize(44, 0x22);
  put_packed(img, 0x0B0000, picture);
  put_packed(img, 0x0BAC5E, picture);
  put_packed(img, 0x0BACC8, block);
  for (uint32_t p = 0; p < 8; p++) {
    put32(img, 0x01ED7C + 4 * p, 0x031000);
    put32(img, 0x031000 + 4 * p, 0x021C0A);
    put32(img, 0x01F2FA + 4 * p, 0x021C0A);
  }
  return img;
}

// The cartridge's entry: the registers the main loop has, the default pair,
// then the call of the title scene as "JSR $01E764" at $000200 makes it;
// afterwards the marker and a wait, as the cartridge's code after the call.
void entry() {
  g_cpu.SR = 0x2700;
  g_cpu.A[3] = 0xFF8408;
  g_cpu.A[6] = 0xC00000;
  glue_call_dyn(kEntry, kAfterCall, 0x01E764, 20);
  m68k_write16(kMarker, 1);
  while (m68k_read16(kMarker + 2) == 0) {
  }
}

std::vector<DispatchEntry> table() {
  std::vector<DispatchEntry> t;
  for (const DispatchEntry& e : kQd2DispatchTable)
    if (e.address != kEntry) t.push_back(e);
  t.push_back({kEntry, entry});
  std::sort(t.begin(), t.end(), [](const DispatchEntry& a, const DispatchEntry& b) { return a.address < b.address; });
  return t;
}

int step() {
  SimInput in{};
  in.connected = 3;
  return duravur_sim_step(&in, nullptr, nullptr);
}

TEST(TitleMenuState, SavedAtTheLoopResumesWithItsRegisters) {
  setenv("DURAVUR_STRICT_JSR_STACK", "1", 1);
  const std::vector<uint8_t> rom = cartridge();
  g_state_file_services.ticks_ms = [] { return uint32_t(0); };
  ASSERT_EQ(duravur_machine_boot(rom.data(), rom.size()), 1);
  static const std::vector<DispatchEntry> t = table();
  vantor_set_dispatch_table(t.data(), uint32_t(t.size()));
  for (int f = 0; f < 150; f++) ASSERT_EQ(step(), 1);
  ASSERT_EQ(qd2_ram16(kMarker), 0) << "the menu is still running";

  char tmpl[] = "/tmp/qd2-title-state-XXXXXX";
  const std::string dir = mkdtemp(tmpl), path = dir + "/native_save_3.bin";
  ASSERT_EQ(runner_save_state_file(path.c_str()), 1);
  for (int f = 0; f < 3 && !s_state_parked; ++f) step();
  ASSERT_EQ(s_state_parked, 1u);
  EXPECT_EQ(s_state_poll_site, 0x01EBF6u);
  const M68kCpu saved = g_cpu;
  runner_state_pending_step();
  EXPECT_EQ(s_state_parked, 0u);
  EXPECT_EQ(saved.A[4], kObject);
  const uint16_t d7 = uint16_t(saved.D[7]);
  ASSERT_GT(d7, 100);
  ASSERT_LT(d7, 999);

  // On: the count goes down; then back to the saved pass.
  for (int f = 0; f < 40; f++) step();
  ASSERT_EQ(runner_load_state_file(path.c_str()), 1);
  EXPECT_EQ(qd2_state_resume_pc(), 0x01EBF6u);
  EXPECT_EQ(g_cpu.A[4], saved.A[4]);
  EXPECT_EQ(g_cpu.D[5] & 0xFFFF, saved.D[5] & 0xFFFF);
  EXPECT_EQ(g_cpu.D[7] & 0xFFFF, d7);
  EXPECT_EQ(g_cpu.A[7], saved.A[7]);
  // The resumed loop ends after the passes it had left, then returns to the
  // caller on the saved stack, which writes the marker.
  int frames = 0;
  while (qd2_ram16(kMarker) == 0 && frames < 1400) {
    ASSERT_EQ(step(), 1);
    frames++;
  }
  EXPECT_EQ(qd2_ram16(kMarker), 1);
  EXPECT_GE(frames, int(d7));
  EXPECT_LT(frames, int(d7) + 60) << "the loop counted on from the saved D7";
  EXPECT_EQ(qd2_ram16(kResult), 0);
  EXPECT_EQ(g_cpu.A[7], saved.A[7] + 4) << "the return address consumed by the last RTS";
  std::filesystem::remove_all(dir);
}

}  // namespace
