// The title chain's scene routines (guest/fe_scenes): the title scene and its
// title wait, the title-menu entry, the option transfers, the menu loop and
// its handler dispatch; the title menu's object layout; their sorted
// dispatch table. The screen build and the sprite refresh between them are
// in guest/fe_screens/title_screen.h.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/game_record.h"

// Title scene (title_scene.cpp).
void func_01E764();  // default pair, front-end mode, title music, the two pictures while title_intro_pending
void func_01E9D8();  // title wait: Start on pad 1 (state boundary site)
// Title menu (title_menu.cpp).
void func_01EA82();  // title menu's pair, the object reset, the options copied in; falls into the build
void func_01EBF6();  // the menu loop, one pass a frame (state boundary site); ends by JMP $001442
void func_01ED2C();  // options into the object (+18, +6, +12)
void func_01ED42();  // start_mode := 0, then as func_01ED46
void func_01ED46();  // the object's options into the option variables
void func_01ED68();  // the handler of phase +0 and state +2 from the tables at $01ED7C

// title_menu_object: the MenuObject of the title menu (A4 = $FF2554).
struct TitleMenuObject {
  static constexpr uint32_t phase = 0;            // word: 0 counts idle frames; selects the draw routine
  static constexpr uint32_t state = 2;            // word
  static constexpr uint32_t title_option = 6;     // word: 0-2, from and to title_option_menu
  static constexpr uint32_t sound_mode = 12;      // word: 0 effects, 1 music
  static constexpr uint32_t players = 18;         // word: to two_player_flag and players_option
  static constexpr uint32_t sfx_engine = 26;      // word: the VBlank handler ticks the effect engine while set
  static constexpr uint32_t sprite_table = 28;    // 640 bytes: the VDP sprite table image
  static constexpr uint32_t sprite_list = 0x2A4;  // SpriteSlotList of the refresh (80 entries)
  static constexpr uint32_t sprite_block = 0x58A; // the menu sprites' unpacked display object block
};

// Sorted by guest address.
inline constexpr std::array<DispatchEntry, 8> kTitleDispatch{{
    {0x01E764, func_01E764}, {0x01E9D8, func_01E9D8}, {0x01EA82, func_01EA82}, {0x01EBF6, func_01EBF6},
    {0x01ED2C, func_01ED2C}, {0x01ED42, func_01ED42}, {0x01ED46, func_01ED46}, {0x01ED68, func_01ED68},
}};
