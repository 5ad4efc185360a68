// The game fiber's body with DURAVUR_FORCE_INTERP: the interpreter drives the
// game from the reset vector, the wait PC yields for vblank and returns as an
// RTS, interrupt handlers run from their vectors (in ROM or in work RAM), and
// an unrunnable instruction parks the body. The variable is read once per
// process, so every scenario runs in a child.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>

#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/fiber.h"
#include "runtime/glue.h"
#include "runtime/machine.h"

namespace {

void rom_code(uint32_t a, std::initializer_list<uint16_t> words) {
  for (uint16_t w : words) {
    g_rom[a] = uint8_t(w >> 8);
    g_rom[a + 1] = uint8_t(w);
    a += 2;
  }
}
void rom32(uint32_t a, uint32_t v) { rom_code(a, {uint16_t(v >> 16), uint16_t(v)}); }
void ram_code(uint32_t a, std::initializer_list<uint16_t> words) {
  for (uint16_t w : words) {
    g_ram[a & 0xFFFF] = uint8_t(w >> 8);
    g_ram[(a + 1) & 0xFFFF] = uint8_t(w);
    a += 2;
  }
}
uint32_t ram16(uint32_t a) { return uint32_t(g_ram[a & 0xFFFF]) << 8 | g_ram[(a + 1) & 0xFFFF]; }

// A cartridge whose main loop counts at $FF0100 and calls the wait routine
// $001100; vertical handler in work RAM ($FF0800, counts at $FF0102),
// horizontal handler in ROM ($001200, counts at $FF0104).
void build_cart(uint32_t reset_pc, uint32_t vint_vector) {
  duravur_machine_power_on();
  std::memset(g_ram, 0, sizeof g_ram);
  rom32(0x000000, 0x00FFFE00);
  rom32(0x000004, reset_pc);
  rom32(0x000070, 0x00001200);
  rom32(0x000078, vint_vector);
  // $1000: addq.w #1,($FF0100).l ; jsr $1100 ; bra.s $1000
  rom_code(0x1000, {0x5279, 0x00FF, 0x0100, 0x4EB9, 0x0000, 0x1100, 0x60F2});
  rom_code(0x1100, {0x4AFC});  // never executed: the wait PC returns at once
  // $1200: addq.w #1,($FF0104).l ; rte
  rom_code(0x1200, {0x5279, 0x00FF, 0x0104, 0x4E73});
  // $FF0800: addq.w #1,($FF0102).l ; move.w #$2700,sr ; rte  (SR is the glue's to restore)
  ram_code(0xFF0800, {0x5279, 0x00FF, 0x0102, 0x46FC, 0x2700, 0x4E73});
  // $FF0900: jmp $1200 (a handler reached through a RAM trampoline)
  ram_code(0xFF0900, {0x4EF9, 0x0000, 0x1200});
  rom_code(0x1300, {0x7001, 0xFFFF});                  // moveq #1,d0 ; undecodable
  rom_code(0x1400, {0x4EF9, 0x0050, 0x0000});          // jmp $500000
}

// Runs each scenario in a forked child with the variables set; the child's
// stderr goes to the death test's capture.
void in_children(std::initializer_list<std::function<void()>> scenarios) {
  for (const auto& s : scenarios) {
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("DURAVUR_FORCE_INTERP", "1", 1);
      setenv("DURAVUR_COSIM_WAITVBL_PC", "1100", 1);
      s();
      std::fflush(stderr);
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
}

TEST(ForceInterp, BodyDrivesTheGameAndRunsHandlersFromTheirVectors) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        in_children({
            [] {
              build_cart(0x001000, 0x00FF0800);
              glue_init(nullptr, 0);
              for (int frame = 0; frame < 3; frame++) {
                fiber_switch(s_game_fiber);
                std::fprintf(stderr, "loop=%u site=%u a7=%06X sr=%04X\n", ram16(0xFF0100), s_yield_site,
                             g_cpu.A[7] & 0xFFFFFF, g_cpu.SR);
                own_deliver_vint();
                glue_own_interrupt(4);
                std::fprintf(stderr, "vint=%u hint=%u a7=%06X sr=%04X\n", ram16(0xFF0102), ram16(0xFF0104),
                             g_cpu.A[7] & 0xFFFFFF, g_cpu.SR);
              }
            },
            [] {
              build_cart(0x001000, 0x00FF0900);
              glue_init(nullptr, 0);
              fiber_switch(s_game_fiber);
              own_deliver_vint();
              std::fprintf(stderr, "trampoline vint: hint counter=%u\n", ram16(0xFF0104));
            },
        });
        std::exit(0);
      },
      testing::ExitedWithCode(0),
      "\\[FORCE_INTERP\\] enabled \xE2\x80\x94 m68k_interp drives the game\n(.|\n)*"
      "\\[FORCE_INTERP\\] driving from reset PC \\$001000\n"
      "loop=1 site=1 a7=FFFDFC sr=2300\nvint=1 hint=1 a7=FFFDFC sr=2300\n"
      "loop=2 site=1 a7=FFFDFC sr=2300\nvint=2 hint=2 a7=FFFDFC sr=2300\n"
      "loop=3 site=1 a7=FFFDFC sr=2300\nvint=3 hint=3 a7=FFFDFC sr=2300\n(.|\n)*"
      "trampoline vint: hint counter=1\n");
}

TEST(ForceInterp, UnrunnableCodeHaltsAndParksTheBody) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        in_children({
            [] {
              build_cart(0x001300, 0x00FF0800);
              glue_init(nullptr, 0);
              for (int i = 0; i < 3; i++) {
                fiber_switch(s_game_fiber);
                std::fprintf(stderr, "site=%u d0=%u\n", s_yield_site, g_cpu.D[0]);
              }
            },
            [] {
              build_cart(0x001400, 0x00FF0800);
              glue_init(nullptr, 0);
              fiber_switch(s_game_fiber);
              std::fprintf(stderr, "site=%u\n", s_yield_site);
            },
        });
        std::exit(0);
      },
      testing::ExitedWithCode(0),
      "\\[FORCE_INTERP\\] HALT st=1 at PC=\\$001302 op=\\$FFFF \xE2\x80\x94 parking \\(unimplemented instruction: "
      "complete the interpreter\\)\nsite=7 d0=1\nsite=7 d0=1\nsite=7 d0=1\n(.|\n)*"
      "\\[FORCE_INTERP\\] HALT st=3 at PC=\\$500000 op=\\$[0-9A-F]{4} \xE2\x80\x94 parking(.|\n)*site=7\n");
}

}  // namespace
