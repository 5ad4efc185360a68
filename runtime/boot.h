// Bringing the machine up with a cartridge image: the machine record at
// power-on, the cartridge-RAM window from the header, the ROM buffer and the
// game coroutine, and both slots of each sound chip.
#pragma once

#include <cstddef>
#include <cstdint>

// Returns 1 when the game coroutine exists afterwards.
int duravur_machine_boot(const uint8_t* rom, size_t length);
