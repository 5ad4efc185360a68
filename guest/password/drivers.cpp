// The password's drivers: encoding the game state into the record's sixteen
// characters, decoding them back into the value fields, the 16-character
// copies between the record and a stored password, and the power-on fill,
// which writes the fresh state's password into both stored slots.
#include "guest/password/password.h"
#include "guest/guest_ops.h"

// At power-on, after the game-state set-up: both stored passwords become the
// start state's. Leaves A0 = decomp_buffer (its first 86 bytes used as the
// record) and A1 = $FF18C2.
void func_0234C6() {
  GLUE_ENTER();
  /* 0234C6 */ A0 = gram::decomp_buffer;                                                            glue_charge(12);
  /* 0234CC */ GLUE_BSR_W(0234CC, 0234E2);
  /* 0234D0 */ A1 = A3V(password_slot_1);                                                           glue_charge(8);
  /* 0234D4 */ GLUE_BSR_W(0234D4, 023BE0);
  /* 0234D8 */ A1 = A3V(password_slot_2);                                                           glue_charge(8);
  /* 0234DC */ GLUE_BSR_W(0234DC, 023BE0);
  /* 0234E0 */ GLUE_RTS(0);
}

// Encode with the current track index.
void func_0234E2() {
  GLUE_ENTER();
  /* 0234E2 */ guest_move_d<16>(D0, m68k_read16(A3V(track_index)));                                 glue_charge(12);
  GLUE_FALL(0234E6);
}

// A0 = the record, D0.W = the track number. Fills +0..+35 and +38..+84; A0 kept.
void func_0234E6() {
  GLUE_ENTER();
  /* 0234E6 */ GLUE_BSR_W(0234E6, 023A12);
  /* 0234EA */ GLUE_BSR_W(0234EA, 0235C6);
  /* 0234EE */ GLUE_BSR_W(0234EE, 023884);
  /* 0234F2 */ GLUE_BSR_W(0234F2, 02392A);
  /* 0234F6 */ GLUE_RTS(0);
}

// A0 = the record with its characters. Overwrites +16..+35 and +38..+84
// (the characters and +36 stay); D7.W = the sum of the 23 decoded fields.
// Nothing is compared here: the validation does that.
void func_023586() {
  GLUE_ENTER();
  /* 023586 */ GLUE_BSR_W(023586, 02396A);
  /* 02358A */ GLUE_BSR_W(02358A, 0238D2);
  /* 02358E */ GLUE_BSR_W(02358E, 02371A);
  /* 023592 */ GLUE_RTS(0);
}

// The record's 16 characters to (A1)+. Leaves D0.W = 16, D7.W = $FFFF.
void func_023BE0() {
  GLUE_ENTER();
  /* 023BE0 */ glue_set<16>(D0, glue_clr());                                                        glue_charge(4);
  /* 023BE2 */ guest_move_d<16>(D7, 15);                                                            glue_charge(8);
l_copy:
  /* 023BE6 */ m68k_write8(A1, glue_nz<8>(m68k_read8(A0 + glue_sext16(D0)))); A1 += 1;              glue_charge(18);
  /* 023BEA */ glue_set<16>(D0, glue_add<16>(D0, 1));                                               glue_charge(4);
  /* 023BEC */ GLUE_DBRA(7, l_copy);
  /* 023BF0 */ GLUE_RTS(0);
}

// 16 characters from (A1)+ into the record. Leaves D0.W = 16, D7.W = $FFFF.
void func_023BF2() {
  GLUE_ENTER();
  /* 023BF2 */ glue_set<16>(D0, glue_clr());                                                        glue_charge(4);
  /* 023BF4 */ guest_move_d<16>(D7, 15);                                                            glue_charge(8);
l_copy:
  /* 023BF8 */ {
    const uint32_t v = glue_nz<8>(m68k_read8(A1)); A1 += 1;
    m68k_write8(A0 + glue_sext16(D0), v);                                                           glue_charge(18);
  }
  /* 023BFC */ glue_set<16>(D0, glue_add<16>(D0, 1));                                               glue_charge(4);
  /* 023BFE */ GLUE_DBRA(7, l_copy);
  /* 023C02 */ GLUE_RTS(0);
}
