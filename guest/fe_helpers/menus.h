// Menu objects (guest/fe_helpers): the handlers a scene's dispatcher jumps
// to with D0.w = the pad byte and A4 = the MenuObject, each returning its
// result in D0.w (0 keeps the page). The shared result stubs, page and state
// switches, the release wait of each object kind, the steppers, the title
// menu's and the first set-up screen's page handlers and draw routines with
// the page records that run as instructions, and the players' names;
// declarations and their sorted dispatch table.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/game_record.h"

// Result stubs, switches, release waits and steppers (menu_objects.cpp).
void func_01EE34();  // D0.w := 1
void func_01EE3A();  // title menu: page 0, state 4
void func_01EE46();  // music command 1, then as func_01EE4C
void func_01EE4C();  // title menu: page 2, state 0
void func_01EE58();  // title menu: page := next page (+22), state 0
void func_01EE64();  // state + 1
void func_01EEEA();  // release wait, title menu (+20, +24, state +2)
void func_01EF7C();  // title option +6 stepper (page 1)
void func_020378();  // release wait, option object (+2, +4, state +0)
void func_020452();  // D0.w := 1
void func_021A4A();  // set-up object: as func_01EE3A
void func_021A56();  // set-up object: page := next page (+36), state 0
void func_021C04();  // state 3, then D0.w := 0
void func_021C0A();  // D0.w := 0
void func_021D04();  // release wait, set-up object (+28, +38, state +2)
void func_021E68();  // D0.w := 1
void func_0240B0();  // release wait, stored-password object (+14, +16, state +12)
void func_0240C8();  // selected track group +8 stepper; Start -1, A/B/C 1
void func_02464A();  // D0.w := 1
void func_024650();  // D0.w := $FFFF
void func_024656();  // entry object: the answer to the error mark
void func_02483A();  // release wait, entry object (+4, +10, state +0)
// Title-menu pages (title_pages.cpp).
void func_01EF02();  // page 0: cursor, players choice, next page
void func_01EFCE();  // page 2: sound menu, the race effect engine for the effect test
void func_01F06A();  // page 3: password menu, Start answers -1 or -2
void func_01F0D4();  // page 4: sound mode (hook site)
void func_01F126();  // page 5: music test, the command sent at each change
void func_01F1A4();  // page 6: sound-effect test, the music driver restarted on leaving
// Title-menu draws and the page records run as instructions (title_draw.cpp).
void func_01F2C2();
void func_01F2CA();
void func_01F2D2();
void func_01F2DA();
void func_01F2E2();
void func_01F2EA();
void func_01F2F2();
void func_01F332();  // page lookup: D0.w value, D1.w 4k, A1 the page record
void func_01F342();  // page 0: label, players object, cursor object
void func_01F396();  // pages 1-4: label and value object
void func_01F3CC();  // pages 5-6: label and the number in digits

// The first set-up screen's pages (setup_pages.cpp).
void func_021A62();  // main page: cursor over five entries, Start to the closing states or a page (hook site)
void func_021AD8();  // name entry: highlight moves over the key map, end, delete, characters
void func_021BEC();  // the name blanked, the default-name flag cleared
void func_021C0E();  // set-up word 1 (+8) stepper, Left/Right over 0-1
void func_021C60();  // set-up word 2 (+10) stepper, Up/Down over 0-1
void func_021CB2();  // control layout (+12) stepper, Left/Right over 0-3
// Its draws and the page records run as instructions (setup_draw.cpp).
void func_021F04();
void func_021F0C();
void func_021F14();
void func_021F1C();
void func_021F24();
void func_021F54();  // pages 0, 2-4: label and value object (hook site)
void func_021F96();  // page 1: value object, the name's characters and the blinking mark
void func_02201A();  // one character as a one-cell sprite, D4.w += 8
// Names (setup_names.cpp).
void func_021336();  // A0 := the name of entrant D0.w
void func_021860();  // set-up words and edited names back into the records and name buffers
void func_0218CA();  // one edited name into the stored form; Z set when all blank

// A set-up object (setup_obj_p1, setup_obj_p2): page, state, the five page
// values (cursor, highlighted key, set-up words 1-3 with the default-name
// flag after them), the name, the last buttons, its length, the highlight's
// cell, the page chosen on the main page and the release counter.
struct SetupObject {
  static constexpr uint32_t page = 0, state = 2, cursor = 4, key = 6, word_1 = 8, word_2 = 10, layout = 12,
                            default_flag = 14, name = 16, last = 28, length = 30, column = 32, row = 34,
                            next_page = 36, counter = 38;
};

// A title-menu page record: label object, value object base, x and y offsets.
struct MenuPageRecord {
  static constexpr uint32_t label = 0, value_base = 2, x = 4, y = 6, bytes = 8;
};

// Sorted by guest address.
inline constexpr std::array<DispatchEntry, 56> kMenusDispatch{{
    {0x01EE34, func_01EE34}, {0x01EE3A, func_01EE3A}, {0x01EE46, func_01EE46}, {0x01EE4C, func_01EE4C},
    {0x01EE58, func_01EE58}, {0x01EE64, func_01EE64}, {0x01EEEA, func_01EEEA}, {0x01EF02, func_01EF02},
    {0x01EF7C, func_01EF7C}, {0x01EFCE, func_01EFCE}, {0x01F06A, func_01F06A}, {0x01F0D4, func_01F0D4},
    {0x01F126, func_01F126}, {0x01F1A4, func_01F1A4}, {0x01F2C2, func_01F2C2}, {0x01F2CA, func_01F2CA},
    {0x01F2D2, func_01F2D2}, {0x01F2DA, func_01F2DA}, {0x01F2E2, func_01F2E2}, {0x01F2EA, func_01F2EA},
    {0x01F2F2, func_01F2F2}, {0x01F332, func_01F332}, {0x01F342, func_01F342}, {0x01F396, func_01F396},
    {0x01F3CC, func_01F3CC}, {0x020378, func_020378}, {0x020452, func_020452}, {0x021336, func_021336},
    {0x021860, func_021860}, {0x0218CA, func_0218CA}, {0x021A4A, func_021A4A}, {0x021A56, func_021A56},
    {0x021A62, func_021A62}, {0x021AD8, func_021AD8}, {0x021BEC, func_021BEC}, {0x021C04, func_021C04},
    {0x021C0A, func_021C0A}, {0x021C0E, func_021C0E}, {0x021C60, func_021C60}, {0x021CB2, func_021CB2},
    {0x021D04, func_021D04}, {0x021E68, func_021E68}, {0x021F04, func_021F04}, {0x021F0C, func_021F0C},
    {0x021F14, func_021F14}, {0x021F1C, func_021F1C}, {0x021F24, func_021F24}, {0x021F54, func_021F54},
    {0x021F96, func_021F96}, {0x02201A, func_02201A}, {0x0240B0, func_0240B0}, {0x0240C8, func_0240C8},
    {0x02464A, func_02464A}, {0x024650, func_024650}, {0x024656, func_024656}, {0x02483A, func_02483A},
}};
