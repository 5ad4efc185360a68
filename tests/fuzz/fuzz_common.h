// Shared set-up of the fuzz programs: the game record they link and a quiet
// machine at power-on with both sound-chip slots and a ROM pattern.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/cpu.h"
#include "runtime/game_record.h"
#include "runtime/machine.h"
#include "runtime/psg.h"
#include "runtime/ym2612.h"
#include "state/slot_file.h"
#include "state/snapshot.h"

inline GameSpec fuzz_game_spec(size_t (*size)(), int (*save)(void*, size_t), int (*load)(const void*, size_t, int)) {
  GameSpec g{};
  g.state_format_id = "qd2-0.1.0-00000000-state1";
  g.state_size = size;
  g.state_save = save;
  g.state_load = load;
  g.title = "Fuzz";
  return g;
}

// ROM byte i = i * mul + (i >> shift) over the part the slot file's CRC covers.
inline void fuzz_machine_init(uint32_t mul, uint32_t shift) {
  g_rb_quiet = 1;
  for (size_t i = 0; i < kHostRomCrcBytes; ++i) g_rom[i] = uint8_t(i * mul + (i >> shift));
  duravur_machine_power_on();
  ym2612_init_chip(0);
  ym2612_init_chip(1);
  psg_init_chip(0);
  psg_init_chip(1);
}
