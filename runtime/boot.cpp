/*
 * Runs power-on, cartridge setup and chip initialisation in a fixed order; gbus_setup_sram's
 * result is ignored, so s_game_running alone decides success.
 */
#include "runtime/boot.h"

#include "runtime/fiber.h"
#include "runtime/machine.h"
#include "runtime/psg.h"
#include "runtime/ym2612.h"

int duravur_machine_boot(const uint8_t* rom, size_t length) {
  duravur_machine_power_on();
  gbus_setup_sram(&g_machine.bus, rom, length);
  glue_init(rom, length);
  ym2612_init_chip(0);
  ym2612_init_chip(1);
  psg_init_chip(0);
  psg_init_chip(1);
  return s_game_running ? 1 : 0;
}
