// Roadside actors of the track build: actors before the sharp curves, the
// start record with the car-order offset, an actor kind's lateral base offset,
// the actor runs and the scattered actors. Every random value comes from the
// track generator step func_0036E2, so a track always gets the same actors;
// each draw below belongs to that sequence, rejected and discarded ones too.
#include "guest/guest_ops.h"
#include "guest/race_setup/race_setup.h"

namespace {

constexpr uint32_t kSharpCurveActors = 0x002FDC;  // ROM: negative-side word, positive-side word
constexpr uint32_t kActorKindTable = 0x005930;    // ROM: 4-byte entries by kind - 128

// The side code (e AND 3) in D2 applied to the offset byte of D4: 0 keeps it,
// 1 makes it 0 or negative, 2 makes it 0 or positive, 3 clears it. The
// branch structure is the listing's, so the flags end as the guest's do.
inline void side_code() {
  /* andi.w #3,d2 */ glue_set<16>(D2, glue_nz<16>(D2 & 3));                         glue_charge(8);
  /* beq.s done   */ glue_charge(10);
  if (glue_cc(CC_EQ)) return;
  /* cmpi.w #1,d2 */ glue_cmp<16>(D2, 1);                                           glue_charge(8);
  /* bne.s        */ glue_charge(10);
  if (glue_cc(CC_EQ)) {
    /* tst.b d4   */ glue_nz<8>(D4);                                                glue_charge(4);
    /* bmi.s done */ glue_charge(10);
    if (glue_cc(CC_MI)) return;
    /* neg.b d4   */ glue_set<8>(D4, glue_neg<8>(D4));                              glue_charge(4);
    /* bra.s done */ glue_charge(10);
    return;
  }
  /* cmpi.w #2,d2 */ glue_cmp<16>(D2, 2);                                           glue_charge(8);
  /* beq.s        */ glue_charge(10);
  if (!glue_cc(CC_EQ)) {
    /* clr.b d4   */ glue_set<8>(D4, glue_clr());                                   glue_charge(4);
    /* bra.s done */ glue_charge(10);
    return;
  }
  /* tst.b d4   */ glue_nz<8>(D4);                                                  glue_charge(4);
  /* bpl.s done */ glue_charge(10);
  if (glue_cc(CC_PL)) return;
  /* neg.b d4   */ glue_set<8>(D4, glue_neg<8>(D4));                                glue_charge(4);
}

// One chance word: (param x mult) / 100 + add, signed (MULS/DIVS) or unsigned.
template <bool Signed>
inline void chance_word(uint32_t site, uint32_t param, uint16_t mult, uint16_t add, uint32_t dest) {
  guest_move_d<16>(D0, m68k_read16(param));                                        glue_charge(12);
  D0 = Signed ? glue_muls(D0, mult) : glue_mulu(D0, mult);                          glue_charge(Signed ? 70 : 62);
  D0 = Signed ? glue_divs(site, D0, 100) : glue_divu(site, D0, 100);                glue_charge(Signed ? 150 : 140);
  glue_set<16>(D0, glue_add<16>(D0, add));                                          glue_charge(8);
  m68k_write16(dest, glue_nz<16>(D0));                                              glue_charge(12);
}

// The random byte of a chance test: ANDI.W #$FF,D0; CMP.W chance,D0.
inline void chance_compare(uint32_t chance) {
  glue_set<16>(D0, glue_nz<16>(D0 & 0xFF));                                         glue_charge(8);
  glue_cmp<16>(D0, m68k_read16(chance));                                            glue_charge(12);
}

// After an entry word e was read into D4 (ANDI.W #$E,D0; MOVE.W 0(A2,D0.W),D4):
// MOVE.W D4,D2; ANDI.W #$FFFC,D4; BEQ; SWAP D0; ANDI.W #$FF,D0; CMP.B D4,D0; BCC.
// True when the entry is accepted.
inline bool choice_accepts() {
  glue_set<16>(D0, glue_nz<16>(D0 & 0xE));                                          glue_charge(8);
  guest_move_d<16>(D4, m68k_read16(A2 + glue_sext16(D0)));                          glue_charge(14);
  guest_move_d<16>(D2, D4);                                                         glue_charge(4);
  glue_set<16>(D4, glue_nz<16>(D4 & 0xFFFC));                                       glue_charge(8);
  glue_charge(10);
  if (glue_cc(CC_EQ)) return false;
  glue_swap(D0);                                                                    glue_charge(4);
  glue_set<16>(D0, glue_nz<16>(D0 & 0xFF));                                         glue_charge(8);
  glue_cmp<8>(D0, D4);                                                              glue_charge(4);
  glue_charge(10);
  return !glue_cc(CC_CC);
}

// ANDI.W #$FF00,D4; MOVE.W D4,D0; LSR.W #8,D0: the accepted entry's kind into D0.
inline void kind_of_entry() {
  glue_set<16>(D4, glue_nz<16>(D4 & 0xFF00));                                       glue_charge(8);
  guest_move_d<16>(D0, D4);                                                         glue_charge(4);
  glue_set<16>(D0, glue_lsr<16>(D0, 8));                                            glue_charge(22);
}

}  // namespace

// Actors before the sharp curves: record i (0..255) whose record i + 4 has a
// curve_step of magnitude 4 to 8 gets the side's actor word in marker_actor,
// and in actor_b too while the stretch of equal lookahead values is short.
void func_003010() {
  GLUE_ENTER();
  /* 003010 */ glue_set<16>(D0, glue_clr());                                            glue_charge(4);
  /* 003012 */ A0 = kSharpCurveActors;                                                  glue_charge(8);
  /* 003016 */ guest_move_d<16>(D1, m68k_read16(A0 + glue_sext16(D0)));                 glue_charge(14);
  /* 00301A */ guest_move_d<16>(D2, m68k_read16(A0 + 2 + glue_sext16(D0)));             glue_charge(14);
  /* 00301E */ guest_move_d<16>(D0, m68k_read16(A3V(setup_word_b)));                    glue_charge(12);
  /* 003022 */ glue_set<16>(D0, glue_add<16>(D0, 2));                                   glue_charge(4);
  /* 003024 */ glue_set<16>(D0, glue_lsr<16>(D0, 2));                                   glue_charge(10);
  /* 003026 */ glue_set<16>(D0, glue_add<16>(D0, 2));                                   glue_charge(4);
  /* 003028 */ guest_move_d<8>(D2, D0);                                                 glue_charge(4);
  /* 00302A */ glue_set<8>(D0, glue_neg<8>(D0));                                        glue_charge(4);
  /* 00302C */ guest_move_d<8>(D1, D0);                                                 glue_charge(4);
  /* 00302E */ A0 = A3V(segment_table);                                                 glue_charge(8);
  /* 003032 */ D7 = glue_nz<32>(0);                                                     glue_charge(4);
  /* 003034 */ D3 = glue_nz<32>(0);                                                     glue_charge(4);
  /* 003036 */ D4 = glue_nz<32>(0);                                                     glue_charge(4);
l_loop:
  /* 003038 */ guest_move_d<8>(D0, m68k_read8(A0 + 64));                                glue_charge(12);
  {
    // Ten comparisons in the listing's order: -4..-8 pick D1, 4..8 pick D2.
    static constexpr int8_t kValues[10] = {-6, -5, -4, 6, 5, 4, 8, 7, -8, -7};
    uint32_t* word = nullptr;
    for (int8_t v : kValues) {
      glue_cmp<8>(D0, uint8_t(v));                                                      glue_charge(8);
      glue_charge(10);
      if (glue_cc(CC_EQ)) {
        word = v < 0 ? &D1 : &D2;
        break;
      }
    }
    if (!word) {
      glue_charge(10);  // bra.s to the stretch update
    } else {
      glue_cmp<16>(D4, 4);                                                              glue_charge(8);
      glue_charge(10);
      if (!glue_cc(CC_PL)) {
        m68k_write16(A0 + 6, glue_nz<16>(*word));                                       glue_charge(12);
      }
      m68k_write16(A0 + 2, glue_nz<16>(*word));                                         glue_charge(12);
      if (word == &D2) glue_charge(10);  // the positive side's bra.s
    }
  }
  // Stretch of equal lookahead values.
  glue_cmp<8>(D0, D3);                                                                  glue_charge(4);
  glue_charge(10);
  if (glue_cc(CC_EQ)) {
    glue_set<16>(D4, glue_add<16>(D4, 1));                                              glue_charge(4);
    glue_charge(10);
  } else {
    glue_set<16>(D4, glue_clr());                                                       glue_charge(4);
    guest_move_d<8>(D3, D0);                                                            glue_charge(4);
  }
  glue_set<16>(D7, glue_add<16>(D7, 1));                                                glue_charge(4);
  A0 += 16;                                                                             glue_charge(12);
  glue_cmp<16>(D7, 0x100);                                                              glue_charge(8);
  GLUE_BCC_LOCAL(CC_MI, l_loop);
  GLUE_RTS(0);
}

// car_order_offset := ((TrackRecord +84) + ((TrackRecord +86 x title_option)
// mod 65536) / 256) x 4096 / 192, all unsigned; a quotient over 16 bits
// leaves DIVU's dividend.
void func_00342E() {
  GLUE_ENTER();
  /* 00342E */ A0 = m68k_read32(A3V(track_record_ptr));                                 glue_charge(16);
  /* 003432 */ guest_move_d<16>(D0, m68k_read16(A0 + 84));                              glue_charge(12);
  /* 003436 */ guest_move_d<16>(D1, m68k_read16(A0 + 86));                              glue_charge(12);
  /* 00343A */ D1 = glue_mulu(D1, m68k_read16(A3V(title_option)));                      glue_charge(62);
  /* 00343E */ glue_set<16>(D1, glue_lsr<16>(D1, 8));                                   glue_charge(22);
  /* 003440 */ glue_set<16>(D0, glue_add<16>(D0, D1));                                  glue_charge(4);
  /* 003442 */ D0 = glue_mulu(D0, 0x1000);                                              glue_charge(58);
  /* 003446 */ D0 = glue_divu(0x003446, D0, 192);                                       glue_charge(144);
  /* 00344A */ m68k_write16(A3V(car_order_offset), glue_nz<16>(D0));                    glue_charge(12);
  /* 00344E */ GLUE_RTS(0);
}

// Lateral base offset of the actor kind in D0.W: D0 := (entry byte + 15) >> 4
// (the size step), D1 := ((setup_word_b + 2) >> 2) + D0. A0 kept on the stack.
void func_00333A() {
  GLUE_ENTER();
  /* 00333A */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A0));                                           glue_charge(12);
  /* 00333C */ A0 = kActorKindTable;                                                    glue_charge(12);
  /* 003342 */ glue_set<16>(D0, glue_sub<16>(D0, 0x80));                                glue_charge(8);
  /* 003346 */ glue_set<16>(D0, glue_lsl<16>(D0, 2));                                   glue_charge(10);
  /* 003348 */ guest_move_d<16>(D0, m68k_read16(A0 + glue_sext16(D0)));                 glue_charge(14);
  /* 00334C */ glue_set<16>(D0, glue_lsr<16>(D0, 8));                                   glue_charge(22);
  /* 00334E */ glue_set<16>(D0, glue_nz<16>(D0 & 0xFF));                                glue_charge(8);
  /* 003352 */ A0 = m68k_read32(A7); A7 += 4;                                           glue_charge(12);
  /* 003354 */ glue_set<16>(D0, glue_add<16>(D0, 15));                                  glue_charge(8);
  /* 003358 */ glue_set<16>(D0, glue_lsr<16>(D0, 4));                                   glue_charge(14);
  /* 00335A */ guest_move_d<16>(D1, m68k_read16(A3V(setup_word_b)));                    glue_charge(12);
  /* 00335E */ glue_set<16>(D1, glue_add<16>(D1, 2));                                   glue_charge(4);
  /* 003360 */ glue_set<16>(D1, glue_lsr<16>(D1, 2));                                   glue_charge(10);
  /* 003362 */ glue_set<16>(D1, glue_add<16>(D1, D0));                                  glue_charge(4);
  /* 003364 */ GLUE_RTS(0);
}

// Start record: marker_actor $8A00 and style_index 1 on record 0 (written
// twice, as the cartridge does), then the car-order offset.
void func_003496() {
  GLUE_ENTER();
  /* 003496 */ A0 = A3V(segment_table);                                                 glue_charge(8);
  /* 00349A */ m68k_write16(A0 + 2, glue_nz<16>(0x8A00));                               glue_charge(16);
  /* 0034A0 */ m68k_write16(A0 + 8, glue_nz<16>(1));                                    glue_charge(16);
  /* 0034A6 */ guest_move_d<16>(D0, m68k_read16(A3V(segment_count)));                   glue_charge(12);
  /* 0034AA */ glue_set<16>(D0, glue_lsl<16>(D0, 4));                                   glue_charge(14);
  /* 0034AC */ m68k_write16(A0 + 2, glue_nz<16>(0x8A00));                               glue_charge(16);
  /* 0034B2 */ m68k_write16(A0 + 8, glue_nz<16>(1));                                    glue_charge(16);
  /* 0034B8 */ GLUE_BSR_W(0034B8, 00342E);
  /* 0034BC */ GLUE_RTS(0);
}

// Actor runs: for each record a start chance; a run takes one actor word
// (kind from run_actor_choices, offset from func_00333A with a random sign and
// the entry's side code), a length of 5..13 records and a level of 4, 2 or 1
// (marker_actor only; also actor_b; also actor_a) and writes each word of a
// run record with the place chance, unless the record's marker_actor is set.
void func_0030EA() {
  GLUE_ENTER();
  /* 0030EA */ chance_word<true>(0x0030F2, A3V(actor_spacing_param), uint16_t(-48), 64, A3V(actor_run_start_chance));
  /* 0030FE */ chance_word<true>(0x003106, A3V(actor_spacing_param), uint16_t(-96), 224, A3V(actor_run_extend_chance));
  /* 003112 */ chance_word<true>(0x00311A, A3V(actor_density_param), 128, 64, A3V(actor_run_widen_chance));
  /* 003126 */ chance_word<true>(0x00312E, A3V(actor_density_param), 64, 160, A3V(actor_run_place_chance));
  /* 00313A */ A2 = m68k_read32(A3V(track_record_ptr));                                 glue_charge(16);
  /* 00313E */ A2 = m68k_read32(A2 + 44);                                               glue_charge(16);
  /* 003142 */ A0 = A3V(segment_table);                                                 glue_charge(8);
  /* 003146 */ D7 = glue_nz<32>(0);                                                     glue_charge(4);
l_top:
  /* 003148 */ D2 = glue_nz<32>(0);                                                     glue_charge(4);
  /* 00314A */ GLUE_BSR_W(00314A, 0036E2);
  /* 00314E */ chance_compare(A3V(actor_run_start_chance));
  /* 003156 */ GLUE_BCC_LOCAL(CC_PL, l_next);
l_choose:
  /* 00315A */ GLUE_BSR_W(00315A, 0036E2);
  /* 00315E */ if (!choice_accepts()) goto l_choose;
  /* 003178 */ kind_of_entry();
  /* 003180 */ GLUE_BSR_W(003180, 00333A);
  /* 003184 */ guest_move_d<16>(D3, D1);                                                glue_charge(4);
  /* 003186 */ GLUE_BSR_W(003186, 0036E2);
  /* 00318A */ glue_charge(10);
  if (glue_cc(CC_MI)) {
    glue_set<16>(D3, glue_neg<16>(D3));                                                 glue_charge(4);
  }
  guest_move_d<8>(D4, D3);                                                              glue_charge(4);
  guest_move_d<16>(D6, D2);                                                             glue_charge(4);
  side_code();
  // Run length: D2 = 4, 6, ..., 12 (the run covers D2 + 1 records).
  D2 = glue_nz<32>(4);                                                                  glue_charge(4);
l_length:
  /* 0031B6 */ GLUE_BSR_W(0031B6, 0036E2);
  /* 0031BA */ chance_compare(A3V(actor_run_extend_chance));
  GLUE_BCC_LOCAL(CC_PL, l_level);
  glue_set<16>(D2, glue_add<16>(D2, 2));                                                glue_charge(4);
  glue_cmp<16>(D2, 12);                                                                 glue_charge(8);
  GLUE_BCC_LOCAL(CC_NE, l_length);
l_level:
  // Run level: D3 = 4, 2 or 1.
  /* 0031CC */ D3 = glue_nz<32>(4);                                                     glue_charge(4);
l_halve:
  /* 0031CE */ GLUE_BSR_W(0031CE, 0036E2);
  /* 0031D2 */ chance_compare(A3V(actor_run_widen_chance));
  GLUE_BCC_LOCAL(CC_PL, l_widen);
  glue_set<16>(D3, glue_lsr<16>(D3, 1));                                                glue_charge(8);
  glue_cmp<16>(D3, 1);                                                                  glue_charge(8);
  GLUE_BCC_LOCAL(CC_NE, l_halve);
l_widen:
  /* 0031E4 */ glue_set<16>(D6, glue_nz<16>(D6 & 8));                                   glue_charge(8);
  GLUE_BCC_LOCAL(CC_EQ, l_run);
  glue_cmp<16>(D3, 1);                                                                  glue_charge(8);
  GLUE_BCC_LOCAL(CC_NE, l_run);
  glue_set<16>(D3, glue_add<16>(D3, D3));                                               glue_charge(4);
l_run:
  /* 0031F2 */ glue_nz<16>(m68k_read16(A0 + 2));                                        glue_charge(12);
  GLUE_BCC_LOCAL(CC_NE, l_next);
  /* 0031F8 */ GLUE_BSR_W(0031F8, 0036E2);
  /* 0031FC */ chance_compare(A3V(actor_run_place_chance));
  glue_charge(10);
  if (!glue_cc(CC_CS)) goto l_b;
  m68k_write16(A0 + 2, glue_nz<16>(D4));                                                glue_charge(12);
l_b:
  glue_cmp<16>(D3, 4);                                                                  glue_charge(8);
  GLUE_BCC_LOCAL(CC_EQ, l_next);
  /* 003210 */ GLUE_BSR_W(003210, 0036E2);
  /* 003214 */ chance_compare(A3V(actor_run_place_chance));
  glue_charge(10);
  if (!glue_cc(CC_CS)) goto l_a;
  m68k_write16(A0 + 6, glue_nz<16>(D4));                                                glue_charge(12);
l_a:
  glue_cmp<16>(D3, 2);                                                                  glue_charge(8);
  GLUE_BCC_LOCAL(CC_EQ, l_next);
  /* 003228 */ GLUE_BSR_W(003228, 0036E2);  // drawn and discarded
  /* 00322C */ glue_set<16>(D0, glue_nz<16>(D0 & 0xFF));                                glue_charge(8);
  /* 003230 */ GLUE_BSR_W(003230, 0036E2);
  /* 003234 */ chance_compare(A3V(actor_run_place_chance));
  GLUE_BCC_LOCAL(CC_CC, l_next);
  m68k_write16(A0 + 4, glue_nz<16>(D4));                                                glue_charge(12);
l_next:
  glue_set<16>(D7, glue_add<16>(D7, 1));                                                glue_charge(4);
  A0 += 16;                                                                             glue_charge(12);
  GLUE_DBRA(2, l_run);
  glue_cmp<16>(D7, 256);                                                                glue_charge(8);
  GLUE_BCC_LOCAL(CC_MI, l_top);
  GLUE_RTS(0);
}

// Scattered actors: for each of the three actor words of records 0..255 a
// scatter chance; a drawn actor (kind from scatter_actor_choices, offset from
// the kind's base to actor_scatter_reach, growing with the square of a random
// byte) is stored only where the word is still empty, but drawn in any case.
void func_003256() {
  GLUE_ENTER();
  /* 003256 */ chance_word<false>(0x00325E, A3V(actor_density_param), 176, 16, A3V(actor_scatter_chance));
  /* 00326A */ chance_word<false>(0x003272, A3V(actor_spacing_param), 56, 64, A3V(actor_scatter_reach));
  /* 00327E */ A2 = m68k_read32(A3V(track_record_ptr));                                 glue_charge(16);
  /* 003282 */ A2 = m68k_read32(A2 + 48);                                               glue_charge(16);
  /* 003286 */ A0 = A3V(segment_table);                                                 glue_charge(8);
  /* 00328A */ D7 = glue_nz<32>(0);                                                     glue_charge(4);
l_record:
  /* 00328C */ A1 = A0 + 2;                                                             glue_charge(8);
  /* 003290 */ D6 = glue_nz<32>(2);                                                     glue_charge(4);
l_word:
  /* 003292 */ GLUE_BSR_W(003292, 0036E2);
  /* 003296 */ chance_compare(A3V(actor_scatter_chance));
  /* 00329E */ GLUE_BCC_LOCAL(CC_CC, l_skip);
l_choose:
  /* 0032A2 */ GLUE_BSR_W(0032A2, 0036E2);
  /* 0032A6 */ if (!choice_accepts()) goto l_choose;
  /* 0032C0 */ kind_of_entry();
  /* 0032C8 */ GLUE_BSR_W(0032C8, 00333A);
  /* 0032CC */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D2));                              glue_charge(8);
  /* 0032CE */ guest_move_d<16>(D2, m68k_read16(A3V(actor_scatter_reach)));             glue_charge(12);
  /* 0032D2 */ glue_set<16>(D2, glue_sub<16>(D2, D1));                                  glue_charge(4);
  /* 0032D4 */ GLUE_BSR_W(0032D4, 0036E2);
  /* 0032D8 */ glue_set<16>(D0, glue_nz<16>(D0 & 0xFF));                                glue_charge(8);
  /* 0032DC */ D0 = glue_mulu(D0, D0);                                                  glue_charge(70);
  /* 0032DE */ D0 = glue_mulu(D0, D2);                                                  glue_charge(70);
  /* 0032E0 */ glue_swap(D0);                                                           glue_charge(4);
  /* 0032E2 */ glue_set<16>(D0, glue_add<16>(D0, D1));                                  glue_charge(4);
  /* 0032E4 */ guest_move_d<16>(D3, D0);                                                glue_charge(4);
  /* 0032E6 */ GLUE_BSR_W(0032E6, 0036E2);
  /* 0032EA */ glue_charge(10);
  if (glue_cc(CC_MI)) {
    glue_set<16>(D3, glue_neg<16>(D3));                                                 glue_charge(4);
  }
  guest_move_d<8>(D4, D3);                                                              glue_charge(4);
  guest_move_d<16>(D2, m68k_read16(A7)); A7 += 2;                                       glue_charge(8);
  side_code();
  glue_nz<16>(m68k_read16(A1));                                                         glue_charge(8);
  GLUE_BCC_LOCAL(CC_NE, l_skip);
  m68k_write16(A1, glue_nz<16>(D4));                                                    glue_charge(8);
l_skip:
  A1 += 2;                                                                              glue_charge(8);
  GLUE_DBRA(6, l_word);
  glue_set<16>(D7, glue_add<16>(D7, 1));                                                glue_charge(4);
  A0 += 16;                                                                             glue_charge(12);
  glue_cmp<16>(D7, 256);                                                                glue_charge(8);
  GLUE_BCC_LOCAL(CC_MI, l_record);
  GLUE_RTS(0);
}
