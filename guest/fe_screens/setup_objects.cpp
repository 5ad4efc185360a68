// The set-up screen's object routines: the dispatcher that jumps to an
// object's handler by its phase and state through two ROM tables, the sprite
// refresh that rebuilds the screen's sprite table once a frame through each
// object's draw routine, the draw caller that keeps D5-D7 and A4 around the
// draw routine, the descending per-line scroll table, and the empty routine
// the track presentation calls once.
#include "guest/boot/display.h"
#include "guest/boot/sys.h"
#include "guest/fe_screens/setup_screen.h"
#include "guest/guest_ops.h"

namespace {

constexpr uint32_t kHandlerTable = 0x0219CA;  // ROM: per phase, a table of handlers per state
constexpr uint32_t kDrawTable = 0x021F2C;     // ROM: the draw routine of each phase

}  // namespace

// Word i of the table at A0 := 503 - i; A0 stays at the table's start.
void func_02184C() {
  GLUE_ENTER();
  /* 02184C */ A1 = A0;                                                      glue_charge(4);
  /* 02184E */ glue_set<16>(D7, glue_nz<16>(255));                           glue_charge(8);
  /* 021852 */ glue_set<16>(D0, glue_nz<16>(0x01F7));                        glue_charge(8);
fill:
  /* 021856 */ m68k_write16(A1, glue_nz<16>(D0)); A1 += 2;                   glue_charge(8);
  /* 021858 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                        glue_charge(4);
  /* 02185A */ GLUE_DBRA(7, fill);
  /* 02185E */ GLUE_RTS(0);
}

// The handler of the object's phase and state, entered by a jump: its RTS
// returns to the screen's loop. Neither word is range-checked.
void func_0219B6() {
  GLUE_ENTER();
  /* 0219B6 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A4)));               glue_charge(8);
  /* 0219B8 */ glue_set<16>(D1, glue_lsl<16>(D1, 2));                        glue_charge(10);
  /* 0219BA */ A0 = m68k_read32(kHandlerTable + glue_sext16(D1));            glue_charge(18);
  /* 0219BE */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A4 + 2)));           glue_charge(12);
  /* 0219C2 */ glue_set<16>(D1, glue_lsl<16>(D1, 2));                        glue_charge(10);
  /* 0219C4 */ A0 = m68k_read32(A0 + glue_sext16(D1));                       glue_charge(18);
  /* 0219C8 */ GLUE_JMP_DYN(8, 0, A0);
}

// Both objects' sprites (player 2's only in a two-player game, on palette
// line 2) into the list at +$2366, the list into the table image at +222,
// queued for VRAM $A800 only when not empty.
void func_021E6E() {
  GLUE_ENTER();
  /* 021E6E */ A2 = A4 + (gram::setup_sprite_work - gram::menu_object);      glue_charge(8);
  /* 021E72 */ GLUE_JSR_L(021E72, 001C82);
  /* 021E78 */ glue_set<16>(D6, glue_nz<16>(7));                             glue_charge(8);
  /* 021E7C */ glue_set<16>(D7, glue_nz<16>(9));                             glue_charge(8);
  /* 021E80 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));               glue_charge(12);
  /* 021E84 */ GLUE_BCC_LOCAL(CC_EQ, origin);
  /* 021E86 */ glue_set<16>(D7, glue_nz<16>(2));                             glue_charge(8);
origin:
  /* 021E8A */ glue_set<16>(D6, glue_lsl<16>(D6, 3));                        glue_charge(12);
  /* 021E8C */ glue_set<16>(D6, glue_add<16>(D6, 128));                      glue_charge(8);
  /* 021E90 */ glue_set<16>(D7, glue_lsl<16>(D7, 3));                        glue_charge(12);
  /* 021E92 */ glue_set<16>(D7, glue_add<16>(D7, 128));                      glue_charge(8);
  /* 021E96 */ A1 = A4 + (gram::setup_obj_p1 - gram::menu_object);           glue_charge(8);
  /* 021E9A */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D5));                   glue_charge(8);
  /* 021E9C */ GLUE_BSR_W(021E9C, 021EEA);
  /* 021EA0 */ glue_set<16>(D5, glue_nz<16>(m68k_read16(A7))); A7 += 2;      glue_charge(8);
  /* 021EA2 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));               glue_charge(12);
  /* 021EA6 */ GLUE_BCC_LOCAL(CC_EQ, table);
  /* 021EA8 */ glue_set<16>(D7, glue_nz<16>(16));                            glue_charge(8);
  /* 021EAC */ glue_set<16>(D7, glue_lsl<16>(D7, 3));                        glue_charge(12);
  /* 021EAE */ glue_set<16>(D7, glue_add<16>(D7, 128));                      glue_charge(8);
  /* 021EB2 */ A1 = A4 + (gram::setup_obj_p2 - gram::menu_object);           glue_charge(8);
  /* 021EB6 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D5));                   glue_charge(8);
  /* 021EB8 */ glue_set<16>(D5, glue_add<16>(D5, 0x4000));                   glue_charge(8);
  /* 021EBC */ GLUE_BSR_W(021EBC, 021EEA);
  /* 021EC0 */ glue_set<16>(D5, glue_nz<16>(m68k_read16(A7))); A7 += 2;      glue_charge(8);
table:
  /* 021EC2 */ A0 = A4 + (gram::setup_sprite_table - gram::menu_object);     glue_charge(8);
  /* 021EC6 */ GLUE_JSR_L(021EC6, 001D1A);
  /* 021ECC */ A0 = A4 + (gram::setup_sprite_table - gram::menu_object);     glue_charge(8);
  /* 021ED0 */ glue_set<16>(D0, glue_nz<16>(D7));                            glue_charge(4);
  /* 021ED2 */ GLUE_BCC_LOCAL(CC_NE, queue);
  /* 021ED4 */ GLUE_RTS(0);
queue:
  /* 021ED6 */ glue_set<16>(D0, glue_lsl<16>(D0, 2));                        glue_charge(10);
  /* 021ED8 */ glue_set<16>(D1, glue_nz<16>(0xA800));                        glue_charge(8);
  /* 021EDC */ D2 = glue_nz<32>(0x00804000);                                 glue_charge(12);
  /* 021EE2 */ GLUE_JSR_L(021EE2, 001272);
  /* 021EE8 */ GLUE_RTS(0);
}

// The phase's draw routine by a computed call; D5-D7 (as words) and A4 kept
// around it.
void func_021EEA() {
  GLUE_ENTER();
  /* 021EEA */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A4));                   glue_charge(12);
  /* 021EEC */ A7 = glue_movem_predec(0x0700, A7, 0);                        glue_charge(20);  // d5-d7
  /* 021EF0 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A1)));               glue_charge(8);
  /* 021EF2 */ glue_set<16>(D1, glue_nz<16>(D0));                            glue_charge(4);
  /* 021EF4 */ glue_set<16>(D1, glue_lsl<16>(D1, 2));                        glue_charge(10);
  /* 021EF6 */ A0 = m68k_read32(kDrawTable + glue_sext16(D1));               glue_charge(18);
  /* 021EFA */ GLUE_JSR_AN(021EFA, 0);
  /* 021EFC */ A7 = glue_movem_load(0x00E0, A7, 0);                          glue_charge(24);  // d5-d7
  /* 021F00 */ A4 = m68k_read32(A7); A7 += 4;                                glue_charge(12);
  /* 021F02 */ GLUE_RTS(0);
}

void func_024FC4() {
  GLUE_ENTER();
  /* 024FC4 */ GLUE_RTS(0);
}
