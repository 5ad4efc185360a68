// A game record for any homebrew cartridge: no translated routines; the whole
// program runs on the 68000 interpreter from the reset vector (with no run
// limit, unlike the floor's capsules) and both interrupt handlers run on it
// from the cartridge's own vectors. Include it in exactly one source file of a program
// and define the record with QD2_HOMEBREW_GAME_SPEC(title, crc32).
#pragma once

#include <cstdint>

#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/game_record.h"
#include "runtime/m68k_access.h"
#include "runtime/m68k_exec.h"

inline uint32_t homebrew_vector(uint32_t address) {
  return (uint32_t(g_rom[address]) << 24 | uint32_t(g_rom[address + 1]) << 16 | uint32_t(g_rom[address + 2]) << 8 |
          g_rom[address + 3]) &
         0xFFFFFF;
}
inline void homebrew_entry() { vantor_force_interp_body(); }
inline void homebrew_vblank() { m68k_interp_run_handler(homebrew_vector(0x78)); }
inline void homebrew_hblank() { m68k_interp_run_handler(homebrew_vector(0x70)); }

#define QD2_HOMEBREW_GAME_SPEC(title_text, crc)         \
  [] {                                                  \
    GameSpec s{};                                       \
    s.title = title_text;                               \
    s.abbreviation = "TEST";                            \
    s.app_id = "qd2test";                               \
    s.rom_crc32 = crc;                                  \
    s.rom_size = 1048576;                               \
    s.interpreter_floor = 1;                            \
    s.player_count = 2;                                 \
    s.entry = homebrew_entry;                           \
    s.vblank = homebrew_vblank;                         \
    s.hblank = homebrew_hblank;                         \
    return s;                                           \
  }()
