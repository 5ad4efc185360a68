// Menu objects (guest/fe_helpers): the handlers a scene's dispatcher jumps
// to with D0.w = the pad byte and A4 = the MenuObject, each returning its
// result in D0.w (0 keeps the page). The shared result stubs, page and state
// switches, the release wait of each object kind, the steppers, the title
// menu's page handlers and its draw routines with the page records that run
// as instructions; declarations and their sorted dispatch table.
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

// A title-menu page record: label object, value object base, x and y offsets.
struct MenuPageRecord {
  static constexpr uint32_t label = 0, value_base = 2, x = 4, y = 6, bytes = 8;
};

// Sorted by guest address.
inline constexpr std::array<DispatchEntry, 39> kMenusDispatch{{
    {0x01EE34, func_01EE34}, {0x01EE3A, func_01EE3A}, {0x01EE46, func_01EE46}, {0x01EE4C, func_01EE4C},
    {0x01EE58, func_01EE58}, {0x01EE64, func_01EE64}, {0x01EEEA, func_01EEEA}, {0x01EF02, func_01EF02},
    {0x01EF7C, func_01EF7C}, {0x01EFCE, func_01EFCE}, {0x01F06A, func_01F06A}, {0x01F0D4, func_01F0D4},
    {0x01F126, func_01F126}, {0x01F1A4, func_01F1A4}, {0x01F2C2, func_01F2C2}, {0x01F2CA, func_01F2CA},
    {0x01F2D2, func_01F2D2}, {0x01F2DA, func_01F2DA}, {0x01F2E2, func_01F2E2}, {0x01F2EA, func_01F2EA},
    {0x01F2F2, func_01F2F2}, {0x01F332, func_01F332}, {0x01F342, func_01F342}, {0x01F396, func_01F396},
    {0x01F3CC, func_01F3CC}, {0x020378, func_020378}, {0x020452, func_020452}, {0x021A4A, func_021A4A},
    {0x021A56, func_021A56}, {0x021C04, func_021C04}, {0x021C0A, func_021C0A}, {0x021D04, func_021D04},
    {0x021E68, func_021E68}, {0x0240B0, func_0240B0}, {0x0240C8, func_0240C8}, {0x02464A, func_02464A},
    {0x024650, func_024650}, {0x024656, func_024656}, {0x02483A, func_02483A},
}};
