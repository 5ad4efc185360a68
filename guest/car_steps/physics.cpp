// Car physics of the record at A4. The entry func_00CDBE runs the step and,
// while +26 is set, throws its speed away (the saved +14 less 48 goes into
// +14 and +194). The step func_00CF7A: bounce or settle, load the working
// registers (D7 speed, D6 steer, D4 lateral, D3 gear), run one mode (timed
// sequence B, timed sequence A, airborne, ground drive), then the common
// terms (push, steer decay and clamp, +196 and +28 decay, surface, slope,
// brake), the engine speed with its speed limit, at most one gear change,
// and the write-back. Its tables inside its own code area are read through
// the bus like any cartridge data.
#include "guest/car_steps/car_physics.h"
#include "guest/routines.h"
#include "guest/sound/sound.h"
#include "guest/guest_ops.h"

using namespace gram;

namespace {

// Cartridge tables inside func_00CF7A's code area.
constexpr uint32_t kSeqBDividers = 0x00D042;  // bytes by (speed >> 10) & 15
constexpr uint32_t kSeqADividers = 0x00D0C2;  // bytes by (speed >> 10) & 15
constexpr uint32_t kSeqASounds = 0x00D0EE;    // bytes by D1.w - 1 (may be negative); 0 = none
constexpr uint32_t kSeqARoutines = 0x00D116;  // longs by (new +730 & 3)
// Indexed by engine speed >> 7. Both places that scale by it first hold the engine speed to at
// most 7,999, so the last word reached is number 62, at byte offset 124.
constexpr uint32_t kBoostTorque = 0x00642A;   // torque words while +186 or +746 runs

// MOVE.W Dn,D0; EXT.L D0; SWAP D0; MOVE.W src,D2: the speed in D0's high word,
// its sign in the low word, the gear (src) in D2.w. One span of 16 cycles.
void speed_dividend(uint32_t speed, uint32_t src) {
  // The short path must leave the same D0, D2, flags and 16 cycles as the four single steps below
  // it, so a change to one has to be made in the other. Speed 0x1234 gives D0 = 0x12340000, which
  // is speed << 16, ready for DIVU; speed 0xFF00 gives 0xFF00FFFF, with the sign word below.
  if (glue_span_ready(16)) {
    D0 = (glue_sext16(speed) << 16) | (glue_sext16(speed) >> 16);
    guest_move_d<16>(D2, src);
    glue_span_charge(4, 16);
    return;
  }
  guest_move_d<16>(D0, speed);                                                                   glue_charge(4);
  glue_ext_l(D0);                                                                                glue_charge(4);
  glue_swap(D0);                                                                                 glue_charge(4);
  guest_move_d<16>(D2, src);                                                                     glue_charge(4);
}

// MOVEA.L 712(A4),A0; ADD.W D2,D2; MOVE.W 0(A0,D2.W),D2: the ratio of gear D2.w.
void gear_ratio() {
  // Expects the gear in D2.w and replaces it with that gear's ratio, so a caller that needs the
  // gear again must keep it elsewhere; D3 or D1 holds it here. A0 is overwritten too, so it has to
  // run before a torque table is chosen.
  A0 = m68k_read32(A4 + pr_gear_ratio_table_ptr);                                                glue_charge(16);
  // Ratios are words, so the gear is doubled into a byte offset: gear 3 reads at offset 6.
  glue_set<16>(D2, glue_add<16>(D2, D2));                                                        glue_charge(4);
  guest_move_d<16>(D2, m68k_read16(A0 + glue_sext16(D2)));                                       glue_charge(14);
}

// MOVEQ #0,D0; MOVE.W D7,D0; LSL.L #6,D0; SWAP D0; ANDI.W #15,D0: (speed >> 10) & 15.
void divider_index() {
  // Both paths must end with the same registers, flags and 40 cycles. Speed 0x1234 becomes 0x48D00
  // after the shift, the swap brings 4 into the low word, and the mask keeps 4. Bits 14 and 15 of
  // the speed do not count, so 0x4000 gives index 0 again.
  if (glue_span_ready(40)) {
    const uint32_t v = (D7 & 0xFFFF) << 6;
    glue_flags(0xFFF0, 0);  // the MOVE.W's flags are replaced by LSL's, then by ANDI's
    D0 = (v >> 16 | v << 16);
    // Only the low word is masked; the high word keeps leftover speed bits. Callers therefore
    // index with the sign-extended low word and never with the whole of D0.
    D0 = (D0 & 0xFFFF0000u) | glue_nz<16>(D0 & 15);
    // LSL.L left X as its last bit out: bit 26 of the speed word << 6 is 0 (a word shifted by 6).
    g_cpu.SR = uint16_t(g_cpu.SR & ~SR_X);
    glue_span_charge(5, 40);
    return;
  }
  D0 = 0; glue_flags(0xFFF0, SR_Z);                                                              glue_charge(4);
  guest_move_d<16>(D0, D7);                                                                      glue_charge(4);
  D0 = glue_lsl<32>(D0, 6);                                                                      glue_charge(20);
  glue_swap(D0);                                                                                 glue_charge(4);
  glue_set<16>(D0, glue_nz<16>(D0 & 15));                                                        glue_charge(8);
}

// MOVE.W D7,D0; SUBI.W #k,D7; BCC.S; MOVE.W D0,D7: the speed loses k unless below k.
void speed_decay(uint32_t k) {
  // D0 keeps the old speed so that it can be put back after a borrow. With k = 64, speed 100
  // becomes 36 and 64 becomes 0, but 40 stays 40: a slow car is not rounded down to a stop here.
  // The test is unsigned. D0 is lost to the caller, so effect codes must be loaded after this
  // call.
  guest_move_d<16>(D0, D7);                                                                      glue_charge(4);
  glue_set<16>(D7, glue_sub<16>(D7, k));                                                         glue_charge(8);
  const bool kept = glue_cc(CC_CC);                                                              glue_charge(10);
  if (!kept) {
    guest_move_d<16>(D7, D0);                                                                    glue_charge(4);
  }
}

// TST.W d16(A4); BEQ; BMI; SUBQ.W #1 / ADDQ.W #1: a word of the record one step toward 0.
void decay_field(uint32_t field) {
  const uint32_t a = A4 + field;
  const uint32_t v = glue_nz<16>(m68k_read16(a));                                                glue_charge(12);
  const bool zero = glue_cc(CC_EQ);                                                              glue_charge(10);
  // A zero word is left alone without a write, so the field comes to rest at 0 and cannot swing
  // past it: 3 goes to 2, 0xFFFD to 0xFFFE, and 0xFFFF to 0.
  if (zero) return;
  const bool neg = glue_cc(CC_MI);                                                               glue_charge(10);
  if (neg) {
    m68k_write16(a, glue_add<16>(v, 1));                                                         glue_charge(16);
  } else {
    m68k_write16(a, glue_sub<16>(v, 1));                                                         glue_charge(16);
    glue_charge(10);  // BRA.S over the ADDQ
  }
}

// CLR.W d16(A4): read, then write 0.
void clr_field(uint32_t field) {
  m68k_read16(A4 + field); m68k_write16(A4 + field, glue_clr());                                 glue_charge(16);
}

}  // namespace

// With +26 clear, control passes straight to the step and its results stand. With +26 set, the
// speed goes on the stack before the step, so gears, sequences and sounds still run on the real
// speed, and only +14 and +194 are overridden afterwards. A saved 200 ends as 152 in both; a saved
// 30 would give -18, so both are cleared to 0. Gear, steer and engine speed keep what the step
// wrote.
void func_00CDBE() {
  GLUE_ENTER();
  /* 00CDBE */ glue_nz<16>(m68k_read16(A4 + pr_status));                                         glue_charge(12);
  /* 00CDC2 */ GLUE_BCC(CC_EQ, 00CF7A);
  /* 00CDC6 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(m68k_read16(A4 + pr_speed)));                glue_charge(16);
  /* 00CDCA */ GLUE_BSR_W(00CDCA, 00CF7A);
  /* 00CDCE */ m68k_write16(A4 + pr_speed, glue_nz<16>(m68k_read16(A7))); A7 += 2;               glue_charge(16);
  /* 00CDD2 */ m68k_write16(A4 + pr_speed, glue_sub<16>(m68k_read16(A4 + pr_speed), 48));         glue_charge(20);
  /* 00CDD8 */ m68k_write16(A4 + pr_advance, glue_nz<16>(m68k_read16(A4 + pr_speed)));           glue_charge(20);
  /* 00CDDE */ GLUE_BCC_LOCAL(CC_PL, l_done);
  /* 00CDE0 */ clr_field(pr_speed);
  /* 00CDE4 */ clr_field(pr_advance);
l_done:
  /* 00CDE8 */ GLUE_RTS(0);
}

// Works on the record at A4 and on shared words reached through A3. D3, D4, D6 and D7 stay live
// from l_load to the write-back, across the effect calls and the table routine, so those callees
// must leave them and A4 alone. D0, D1, D2, D5 and A0 are scratch. The modes all rejoin at
// l_common, and there is a single exit through l_write_back.
void func_00CF7A() {
  GLUE_ENTER();
  // Vertical motion: on the ground a stopped car (or a clear +248) settles
  // +248 and +52 to 0; in the air +54 loses 80 and moves +52, and a landing
  // bounces back with half the speed until the bounce falls below 256.
  /* 00CF7A */ glue_nz<16>(m68k_read16(A4 + pr_airborne));                                       glue_charge(12);
  GLUE_BCC_LOCAL(CC_NE, l_in_air);
  glue_nz<16>(m68k_read16(A4 + pr_speed));                                                       glue_charge(12);
  GLUE_BCC_LOCAL(CC_EQ, l_settle);
  glue_nz<16>(m68k_read16(A4 + pr_launch_word));                                                 glue_charge(12);
  GLUE_BCC_LOCAL(CC_NE, l_load);
l_settle:
  glue_set<16>(D0, glue_clr());                                                                  glue_charge(4);
  m68k_write16(A4 + pr_launch_word, glue_nz<16>(D0));                                            glue_charge(12);
  // Negating 0 gives 0 again, so +52 receives the same 0 that +248 did.
  glue_set<16>(D0, glue_neg<16>(D0));                                                            glue_charge(4);
  m68k_write16(A4 + pr_height, glue_nz<16>(D0));                                                 glue_charge(12);
  GLUE_BRA_LOCAL(l_load);
l_in_air:
  // The loss of 80 comes before the height is moved, so the new vertical speed counts at once: 200
  // at height 100 becomes 120 and lifts the car to 220.
  m68k_write16(A4 + pr_vertical_speed, glue_sub<16>(m68k_read16(A4 + pr_vertical_speed), 80));  glue_charge(20);
  guest_move_d<16>(D0, m68k_read16(A4 + pr_vertical_speed));                                     glue_charge(12);
  glue_set<16>(D0, glue_add<16>(D0, m68k_read16(A4 + pr_height)));                               glue_charge(12);
  // Only the sign of the sum decides. A sum of exactly 0 is stored as a normal height and the car
  // stays airborne; the landing is seen on the step that would go below 0.
  GLUE_BCC_LOCAL(CC_MI, l_land);
  m68k_write16(A4 + pr_height, glue_nz<16>(D0));                                                 glue_charge(12);
  GLUE_BRA_LOCAL(l_load);
l_land:
  // The fall is turned upward and then halved; the logical shift works because the falling speed
  // has just been made positive. A fall of 1,000 returns as 500 and bounces. A fall of 512 gives
  // 256 and still bounces, while 511 gives 255 and ends the flight.
  m68k_write16(A4 + pr_vertical_speed, glue_neg<16>(m68k_read16(A4 + pr_vertical_speed)));       glue_charge(16);
  m68k_write16(A4 + pr_vertical_speed, glue_lsr<16>(m68k_read16(A4 + pr_vertical_speed), 1));    glue_charge(16);
  glue_cmp<16>(m68k_read16(A4 + pr_vertical_speed), 256);                                        glue_charge(16);
  GLUE_BCC_LOCAL(CC_PL, l_bounce);
  // Cleared before the mode is chosen below, so a car that has stopped bouncing is already driven
  // as a ground car in this same step, unless a sequence is running.
  clr_field(pr_airborne);
  clr_field(pr_vertical_speed);
// Both landing results meet here with height 0. After a bounce the airborne word is still set, so
// the airborne mode sees height 0 and plays its landing effect.
l_bounce:
  glue_set<16>(D0, glue_clr());                                                                  glue_charge(4);
  m68k_write16(A4 + pr_height, glue_nz<16>(D0));                                                 glue_charge(12);

l_load:
  // Working registers; +36 cleared.
  guest_move_d<16>(D6, m68k_read16(A4 + pr_steer));                                              glue_charge(12);
  guest_move_d<16>(D7, m68k_read16(A4 + pr_speed));                                              glue_charge(12);
  // The whole long is loaded, but the step uses only its high word, for the surface lookup. D4 is
  // not written back, so this step reads the lateral position without moving it.
  D4 = glue_nz<32>(m68k_read32(A4 + pr_lateral));                                                glue_charge(16);
  guest_move_d<16>(D3, m68k_read16(A4 + pr_gear));                                               glue_charge(12);
  // Starts at 0 on every step; only the throttle branch of the ground drive sets it to 0xFFFF.
  // After the step it therefore tells whether a throttle torque entry was used.
  clr_field(pr_soft_cap_flag);

  // Mode: sequence B, sequence A, airborne, ground drive.
  glue_nz<16>(m68k_read16(A4 + pr_sequence_b));                                                  glue_charge(12);
  // The order of the tests is the priority: B before A, and both before airborne. One mode runs
  // per step, so with both counters set A stands still until B reaches 0. The vertical motion
  // above has already run, so a car in a sequence still rises and falls.
  GLUE_BCC_LOCAL(CC_NE, l_sequence_b);
  glue_nz<16>(m68k_read16(A4 + pr_sequence_a));                                                  glue_charge(12);
  GLUE_BCC_LOCAL(CC_NE, l_sequence_a);
  glue_nz<16>(m68k_read16(A4 + pr_airborne));                                                    glue_charge(12);
  GLUE_BCC_LOCAL(CC_NE, l_airborne);
  goto l_ground;

l_sequence_b:
  // Sequence B: a step when the divider runs out; the counter one toward 0,
  // effect 2 on every fourth remaining step, speed - 64, steer cleared.
  clr_field(pr_soft_cap_flag);
  // Both sequences share this one divider byte. A loaded value n gives the next sequence step on
  // the nth call; the calls between go straight to l_common with speed and steer untouched. A byte
  // of 0 wraps to 255 and so waits 256 calls.
  m68k_write8(A4 + pr_sequence_divider, glue_sub<8>(m68k_read8(A4 + pr_sequence_divider), 1));   glue_charge(16);
  GLUE_BCC_LOCAL(CC_NE, l_common);
  // Reads the speed before the decay further down, so the wait until the next sequence step
  // depends on the speed this one started with.
  divider_index();
  m68k_write8(A4 + pr_sequence_divider, glue_nz<8>(m68k_read8(kSeqBDividers + glue_sext16(D0)))); glue_charge(22);
  guest_move_d<16>(D0, m68k_read16(A4 + pr_sequence_b));                                         glue_charge(12);
  // The sign of the counter gives the direction, and the magnitude gives the steps left. D0 keeps
  // the signed count for the record, while D1 gets the magnitude for the effect test.
  GLUE_BCC_LOCAL(CC_MI, l_b_negative);
  glue_set<16>(D0, glue_sub<16>(D0, 1));                                                         glue_charge(4);
  guest_move_d<16>(D1, D0);                                                                      glue_charge(4);
  GLUE_BRA_LOCAL(l_b_store);
l_b_negative:
  glue_set<16>(D0, glue_add<16>(D0, 1));                                                         glue_charge(4);
  guest_move_d<16>(D1, D0);                                                                      glue_charge(4);
  // Only the copy is negated, so a negative count stays negative in the record: -5 is stored as -4
  // while D1 holds 4.
  glue_set<16>(D1, glue_neg<16>(D1));                                                            glue_charge(4);
l_b_store:
  m68k_write16(A4 + pr_sequence_b, glue_nz<16>(D0));                                             glue_charge(12);
  // A count that has just reached 0 skips the effect. Without this test the mask below would
  // accept 0 as a multiple of four and sound once more at the end. A new count of 4 does sound,
  // and 3 does not.
  GLUE_BCC_LOCAL(CC_EQ, l_b_decay);
  glue_set<16>(D1, glue_nz<16>(D1 & 3));                                                         glue_charge(8);
  GLUE_BCC_LOCAL(CC_NE, l_b_decay);
  guest_move_d<16>(D0, 2);                                                                       glue_charge(8);
  /* 00D02A */ GLUE_JSR_L(00D02A, 0250E2);
l_b_decay:
  speed_decay(64);
  // Steering is dropped only on sequence steps. The lateral push is added after this at l_common,
  // so a push can still turn the car.
  glue_set<16>(D6, glue_clr());                                                                  glue_charge(4);
  GLUE_BRA_LOCAL(l_common);

l_sequence_a:
  // Sequence A: a step when the divider runs out; the counter one toward 0
  // (a negative one turns positive), the routine of the new count's low
  // bits, speed - 32, steer cleared, the effect of the table byte at D1 - 1.
  clr_field(pr_soft_cap_flag);
  m68k_write8(A4 + pr_sequence_divider, glue_sub<8>(m68k_read8(A4 + pr_sequence_divider), 1));   glue_charge(16);
  GLUE_BCC_LOCAL(CC_NE, l_common);
  // The same index as in sequence B, but into this sequence's own divider table.
  divider_index();
  m68k_write8(A4 + pr_sequence_divider, glue_nz<8>(m68k_read8(kSeqADividers + glue_sext16(D0)))); glue_charge(22);
  guest_move_d<16>(D0, m68k_read16(A4 + pr_sequence_a));                                         glue_charge(12);
  GLUE_BCC_LOCAL(CC_MI, l_a_negative);
  glue_set<16>(D0, glue_sub<16>(D0, 1));                                                         glue_charge(4);
  guest_move_d<16>(D1, D0);                                                                      glue_charge(4);
  GLUE_BRA_LOCAL(l_a_store);
l_a_negative:
  glue_set<16>(D0, glue_add<16>(D0, 1));                                                         glue_charge(4);
  guest_move_d<16>(D1, D0);                                                                      glue_charge(4);
  // Here D0 is negated, not D1, the reverse of sequence B. From -3 the record gets 2 and D1 keeps
  // -2, so the sequence counts on as a positive one from its next step, and D1 still shows that
  // this step began negative.
  glue_set<16>(D0, glue_neg<16>(D0));                                                            glue_charge(4);
l_a_store:
  m68k_write16(A4 + pr_sequence_a, glue_nz<16>(D0));                                             glue_charge(12);
  // The low two bits pick one of four routine addresses, four bytes each. A new count of 6 gives
  // 2, shifted to offset 8, so the long at 0x00D11E is called with 1 in D0.
  glue_set<16>(D0, glue_nz<16>(D0 & 3));                                                         glue_charge(8);
  glue_set<16>(D0, glue_lsl<16>(D0, 2));                                                         glue_charge(10);
  A0 = m68k_read32(kSeqARoutines + glue_sext16(D0));                                             glue_charge(18);
  guest_move_d<16>(D0, 1);                                                                       glue_charge(8);
  /* 00D0A0 */ GLUE_JSR_AN(00D0A0, 0);
  // Runs after the routine because it overwrites D0, and before the sound byte is loaded for the
  // same reason.
  speed_decay(32);
  glue_set<16>(D6, glue_clr());                                                                  glue_charge(4);
  // Uses D1 as the routine leaves it, so a routine in the table that changes D1 also changes the
  // effect. A new count of 4 reads byte 3; a count that has reached 0 reads the byte just before
  // the table; the step from -3 to -2 reads three bytes before it.
  glue_set<16>(D1, glue_sub<16>(D1, 1));                                                         glue_charge(4);
  // Only the low byte of D0 is loaded; the byte above it still holds part of the speed saved by
  // speed_decay. The zero test sees the byte alone, and 0 skips the call.
  guest_move_d<8>(D0, m68k_read8(kSeqASounds + glue_sext16(D1)));                                glue_charge(14);
  GLUE_BCC_LOCAL(CC_EQ, l_common);
  /* 00D0B8 */ GLUE_JSR_L(00D0B8, 025114);
  GLUE_BRA_LOCAL(l_common);

l_airborne:
  // In the air: speed - 16, steer cleared, effect 38 at height 0, and the
  // engine speed ramped by 100 toward 7,999 (throttle) or 0 into the scratch word.
  speed_decay(16);
  glue_set<16>(D6, glue_clr());                                                                  glue_charge(4);
  // Height 0 while airborne comes from a bounce in this step, or from a height sum that came out
  // at exactly 0.
  guest_move_d<16>(D0, m68k_read16(A4 + pr_height));                                             glue_charge(12);
  GLUE_BCC_LOCAL(CC_NE, l_air_engine);
  guest_move_d<16>(D0, 38);                                                                      glue_charge(8);
  /* 00D142 */ GLUE_JSR_L(00D142, 025114);
l_air_engine:
  glue_btst(m68k_read8(A4 + pr_controls), 3);                                                    glue_charge(16);
  GLUE_BCC_LOCAL(CC_EQ, l_air_off);
  guest_move_d<16>(D0, m68k_read16(A4 + pr_engine_speed));                                       glue_charge(12);
  glue_set<16>(D0, glue_add<16>(D0, 100));                                                       glue_charge(8);
  glue_cmp<16>(D0, 8000);                                                                        glue_charge(8);
  GLUE_BCC_LOCAL(CC_CS, l_air_store);
  guest_move_d<16>(D0, 7999);                                                                    glue_charge(8);
  GLUE_BRA_LOCAL(l_air_store);
l_air_off:
  guest_move_d<16>(D0, m68k_read16(A4 + pr_engine_speed));                                       glue_charge(12);
  glue_set<16>(D0, glue_sub<16>(D0, 100));                                                       glue_charge(8);
  GLUE_BCC_LOCAL(CC_PL, l_air_store);
  glue_set<16>(D0, glue_clr());                                                                  glue_charge(4);
l_air_store:
  m68k_write16(A3V(engine_speed_scratch), glue_nz<16>(D0));                                      glue_charge(12);
  GLUE_BRA_LOCAL(l_common);

l_ground:
  // Ground drive. Steering by the rate +254.
  glue_btst(m68k_read8(A4 + pr_controls), 0);                                                    glue_charge(16);
  // Bit 0 subtracts the rate and bit 1 adds it, in two independent tests, so holding both cancels
  // out. With neither held, the steer word falls back toward 0 by one per step at l_common.
  GLUE_BCC_LOCAL(CC_EQ, l_steer_add);
  glue_set<16>(D6, glue_sub<16>(D6, m68k_read16(A4 + pr_steer_rate)));                           glue_charge(12);
l_steer_add:
  glue_btst(m68k_read8(A4 + pr_controls), 1);                                                    glue_charge(16);
  GLUE_BCC_LOCAL(CC_EQ, l_engine);
  glue_set<16>(D6, glue_add<16>(D6, m68k_read16(A4 + pr_steer_rate)));                           glue_charge(12);
l_engine:
  // Engine speed e = (speed << 16) / ratio, at most 7,999.
  speed_dividend(D7, D3);
  // The ratio is the divisor of the DIVU that follows, so it must not be 0 and has to be greater
  // than the speed word for the quotient to fit in 16 bits. Speed 1,000 with ratio 16,384 gives
  // 65,536,000 / 16,384 = 4,000.
  gear_ratio();
  /* 00D1B0 */ D0 = glue_divu(0x00D1B0, D0, D2);                                                 glue_charge(140);
  // This bound also protects the torque lookup: 7,999 >> 7 is 62, the highest index the tables
  // must hold.
  glue_cmp<16>(D0, 8000);                                                                        glue_charge(8);
  GLUE_BCC_LOCAL(CC_CS, l_bonus);
  guest_move_d<16>(D0, 7999);                                                                    glue_charge(8);
l_bonus:
  // The bonus starts at 0 and is filled in only for the car's own throttle table. Coasting and the
  // ROM table both reach l_accel with no bonus.
  glue_set<16>(D1, glue_clr());                                                                  glue_charge(4);
  // Torque table: the car's own (with the bonus +716 + 20 - +743 x gear on
  // the throttle), or the ROM table while +186 or +746 runs.
  glue_nz<16>(m68k_read16(A4 + pr_use_timer));                                                   glue_charge(12);
  GLUE_BCC_LOCAL(CC_NE, l_boost);
  glue_nz<16>(m68k_read16(A4 + pr_launch_timer));                                                glue_charge(12);
  GLUE_BCC_LOCAL(CC_NE, l_boost);
  // The coast table is loaded first and replaced when the throttle is held. A0 later serves as the
  // record of that choice, where it is compared with the coast pointer, so the two pointers of a
  // car must differ and A0 must not be reused in between.
  A0 = m68k_read32(A4 + pr_coast_table_ptr);                                                     glue_charge(16);
  glue_btst(m68k_read8(A4 + pr_controls), 3);                                                    glue_charge(16);
  GLUE_BCC_LOCAL(CC_EQ, l_coast);
  A0 = m68k_read32(A4 + pr_throttle_table_ptr);                                                  glue_charge(16);
  // The word is cleared because only a byte is loaded next, and the multiply reads all 16 bits.
  glue_set<16>(D1, glue_clr());                                                                  glue_charge(4);
  guest_move_d<8>(D1, m68k_read8(A4 + pr_counter_level_sum));                                    glue_charge(12);
  guest_move_d<16>(D5, D3);                                                                      glue_charge(4);
  D1 = glue_mulu(D1, D5);                                                                        glue_charge(54);
  // The product is a penalty that grows with the gear. A level byte of 3 in gear 4 gives -12; with
  // 10 in +716 and the fixed 20 the bonus is 18. In gear 0 the penalty vanishes.
  glue_set<16>(D1, glue_neg<16>(D1));                                                            glue_charge(4);
  glue_set<16>(D1, glue_add<16>(D1, m68k_read16(A4 + pr_throttle_bonus)));                       glue_charge(12);
  glue_set<16>(D1, glue_add<16>(D1, 20));                                                        glue_charge(8);
  GLUE_BRA_LOCAL(l_throttle);
l_boost:
  A0 = kBoostTorque;                                                                             glue_charge(12);
  glue_btst(m68k_read8(A4 + pr_controls), 3);                                                    glue_charge(16);
  // The ROM table replaces only the throttle table. With the throttle released, a car with a
  // running timer coasts on its own table like any other.
  GLUE_BCC_LOCAL(CC_NE, l_throttle);
  A0 = m68k_read32(A4 + pr_coast_table_ptr);                                                     glue_charge(16);
  GLUE_BRA_LOCAL(l_coast);
l_throttle:
  m68k_write16(A4 + pr_soft_cap_flag, glue_nz<16>(0xFFFF));                                      glue_charge(16);
  // One table word covers 128 units of engine speed: 4,000 >> 7 is 31, doubled to byte offset 62.
  glue_set<16>(D0, glue_lsr<16>(D0, 7));                                                         glue_charge(20);
  glue_set<16>(D0, glue_add<16>(D0, D0));                                                        glue_charge(4);
  guest_move_d<16>(D0, m68k_read16(A0 + glue_sext16(D0)));                                       glue_charge(14);
  GLUE_BRA_LOCAL(l_accel);
l_coast:
  // Off the throttle: entry - 1, and 25 less again below speed 4,096's bit.
  glue_set<16>(D0, glue_lsr<16>(D0, 7));                                                         glue_charge(20);
  glue_set<16>(D0, glue_add<16>(D0, D0));                                                        glue_charge(4);
  guest_move_d<16>(D0, m68k_read16(A0 + glue_sext16(D0)));                                       glue_charge(14);
  // Even a table entry of 0 slows the car a little, as it turns into -1, or -26 with the extra
  // loss below.
  glue_set<16>(D0, glue_sub<16>(D0, 1));                                                         glue_charge(4);
  // One bit is tested, not a limit. Speeds 4,096 to 8,191 have bit 12 set and escape the extra 25;
  // speeds below 4,096 lose it, and so do those from 8,192 to 12,287.
  glue_btst(D7, 12);                                                                             glue_charge(10);
  GLUE_BCC_LOCAL(CC_NE, l_accel);
  glue_set<16>(D0, glue_sub<16>(D0, 25));                                                        glue_charge(8);
l_accel:
  // Acceleration 3,072 (T + bonus) / (ratio >> 1), added to the speed.
  glue_set<16>(D0, glue_add<16>(D0, D1));                                                        glue_charge(4);
  // The sum is widened with its sign before scaling, since the product by 3,072 soon outgrows a
  // word. The times 3 comes from doubling and adding the copy in D1, which has given up the bonus
  // by now; the two shifts supply the 1,024.
  glue_ext_l(D0);                                                                                glue_charge(4);
  D1 = glue_nz<32>(D0);                                                                          glue_charge(4);
  D0 = glue_add<32>(D0, D0);                                                                     glue_charge(8);
  D0 = glue_add<32>(D0, D1);                                                                     glue_charge(8);
  D0 = glue_asl<32>(D0, 8);                                                                      glue_charge(24);
  D0 = glue_asl<32>(D0, 2);                                                                      glue_charge(12);
  // DIVS takes a signed divisor, and halving keeps a ratio of 0x8000 or more from reading as
  // negative. With T + bonus = 20 and ratio 16,384 the step is 61,440 / 8,192, cut to 7, so speed
  // 1,000 becomes 1,007; with -20 it is -7. D2 now holds half the ratio, which is why l_gears
  // loads the ratio again.
  glue_set<16>(D2, glue_lsr<16>(D2, 1));                                                         glue_charge(8);
  /* 00D234 */ D0 = glue_divs(0x00D234, D0, D2);                                                 glue_charge(158);
  glue_set<16>(D7, glue_add<16>(D7, D0));                                                        glue_charge(4);
  // Advance: equal to the speed off the throttle; on it, 1/32 of a gap of
  // +256 or more per frame with the catch-up sound every eighth frame.
  glue_cmp<32>(A0, m68k_read32(A4 + pr_coast_table_ptr));                                       glue_charge(18);
  // A0 equal to the coast pointer means the throttle was off, whichever path loaded the table.
  // There the advance simply follows the speed, and no surge can build up.
  GLUE_BCC_LOCAL(CC_NE, l_surge);
  m68k_write16(A4 + pr_advance, glue_nz<16>(D7));                                                glue_charge(12);
  clr_field(pr_surge_flag);
  GLUE_BRA_LOCAL(l_common);
l_surge:
  clr_field(pr_surge_flag);
  guest_move_d<16>(D1, D7);                                                                      glue_charge(4);
  glue_set<16>(D1, glue_sub<16>(D1, m68k_read16(A4 + pr_advance)));                              glue_charge(12);
  // The threshold is a word of the record, so it can differ between cars. A gap exactly at the
  // threshold already counts as a surge, since only a negative difference leaves.
  glue_cmp<16>(D1, m68k_read16(A4 + pr_surge_threshold));                                        glue_charge(12);
  GLUE_BCC_LOCAL(CC_MI, l_advance_equal);
  m68k_write16(A4 + pr_surge_flag, glue_nz<16>(1));                                              glue_charge(16);
  // With speed 1,320 and advance 1,000, the gap of 320 adds 10 and the advance becomes 1,010. The
  // steps shrink with the gap, and once it is under the threshold the advance jumps to the speed.
  glue_set<16>(D1, glue_lsr<16>(D1, 5));                                                         glue_charge(16);
  m68k_write16(A4 + pr_advance, glue_add<16>(m68k_read16(A4 + pr_advance), D1));                 glue_charge(16);
  // The sign of the new advance is tested. If the sum reads as negative, the advance restarts from
  // 0 with the surge flag off and without a sound.
  GLUE_BCC_LOCAL(CC_PL, l_catch_up_sound);
  clr_field(pr_advance);
  clr_field(pr_surge_flag);
  GLUE_BRA_LOCAL(l_common);
l_advance_equal:
  m68k_write16(A4 + pr_advance, glue_nz<16>(D7));                                                glue_charge(12);
  clr_field(pr_surge_flag);
  GLUE_BRA_LOCAL(l_common);
l_catch_up_sound:
  // D0 holds the effect code through the tests below, which work in D1 only: 36 as a rule, 6 when
  // either of the two track flag bytes is nonzero.
  guest_move_d<16>(D0, 36);                                                                      glue_charge(8);
  guest_move_d<8>(D1, m68k_read8(A3V(track_effect_flag)));                                       glue_charge(12);
  glue_set<8>(D1, glue_nz<8>(D1 | m68k_read8(A3V(track_variant_flag))));                         glue_charge(12);
  GLUE_BCC_LOCAL(CC_EQ, l_sound_code);
  guest_move_d<16>(D0, 6);                                                                       glue_charge(8);
l_sound_code:
  guest_move_d<16>(D1, m68k_read16(A3V(race_vblank_count)));                                     glue_charge(12);
  // The low three bits must be 0, so a count of 40 sounds and 41 to 47 stay silent. This keeps the
  // effect from restarting on each step of a long surge.
  glue_set<16>(D1, glue_nz<16>(D1 & 7));                                                         glue_charge(8);
  GLUE_BCC_LOCAL(CC_NE, l_common);
  /* 00D294 */ GLUE_JSR_L(00D294, 0250E2);

// All modes meet here. The sequence steps and the airborne mode arrive with steer 0, so the push
// alone acts for them. A steer of 10 with a push of 5 makes 15, then moves one toward 0 to 14; a
// sum of 0 is left as it is.
l_common:
  // Push and steer decay, steer clamp to -32 .. 32 (negative-result tests).
  /* 00D29A */ glue_set<16>(D6, glue_add<16>(D6, m68k_read16(A4 + pr_lateral_push)));            glue_charge(12);
  GLUE_BCC_LOCAL(CC_EQ, l_clamp);
  GLUE_BCC_LOCAL(CC_MI, l_steer_up);
  glue_set<16>(D6, glue_sub<16>(D6, 1));                                                         glue_charge(4);
  GLUE_BRA_LOCAL(l_clamp);
l_steer_up:
  glue_set<16>(D6, glue_add<16>(D6, 1));                                                         glue_charge(4);
l_clamp:
  // The clamp follows the decay, so a sum of 33 ends at 32 by decay alone, while 40 falls to 39
  // and is cut to 32.
  glue_cmp<16>(D6, 32);                                                                          glue_charge(8);
  GLUE_BCC_LOCAL(CC_MI, l_clamp_low);
  D6 = glue_nz<32>(32);                                                                          glue_charge(4);
l_clamp_low:
  glue_cmp<16>(D6, 0xFFE0);                                                                      glue_charge(8);
  GLUE_BCC_LOCAL(CC_PL, l_decays);
  D6 = glue_nz<32>(0xFFFFFFE0u);                                                                 glue_charge(4);
l_decays:
  // Runs in every mode and after the push has been used, so a push of 5 gives 5 now, 4 on the next
  // step, and so on down to 0.
  decay_field(pr_lateral_push);
  decay_field(pr_drift);
  // Above the road: no surface, slope or brake term.
  glue_nz<16>(m68k_read16(A4 + pr_height));                                                      glue_charge(12);
  // The test is signed and strict: at height 0 the road terms apply, even on a bounce step where
  // the airborne word is still set. When they are skipped, the surface and brake flags keep their
  // last values.
  GLUE_BCC_LOCAL(CC_GT, l_gears);
  // Surface byte under the lateral position: b scales the speed by b x 64 / 65,536.
  D0 = glue_nz<32>(D4);                                                                          glue_charge(4);
  // The high word of the lateral long is the position. Adding 512 moves the range -512 to 511 onto
  // 0 to 1,023, and the shift leaves an index of 0 to 63, one table byte for 16 units. The middle,
  // position 0, reads byte 32.
  glue_swap(D0);                                                                                 glue_charge(4);
  glue_set<16>(D0, glue_add<16>(D0, 512));                                                       glue_charge(8);
  glue_set<16>(D0, glue_lsr<16>(D0, 4));                                                         glue_charge(14);
  clr_field(pr_surface_flag);
  A0 = m68k_read32(A3V(track_byte_table_ptr));                                                   glue_charge(16);
  guest_move_d<8>(D0, m68k_read8(A0 + glue_sext16(D0)));                                         glue_charge(14);
  GLUE_BCC_LOCAL(CC_EQ, l_slope);
  m68k_write16(A4 + pr_surface_flag, glue_nz<16>(1));                                            glue_charge(16);
  // The sign extension shapes the factor. Byte 0xF0 becomes 0xFFF0, then 0xFC00, which the
  // unsigned multiply takes as 64,512 / 65,536, so speed 2,000 becomes 1,968. Without the
  // extension the same byte would leave under a quarter of the speed. A small positive byte is a
  // harsh brake: 64 gives 4,096 / 65,536, and 2,000 drops to 125.
  glue_ext_w(D0);                                                                                glue_charge(4);
  glue_set<16>(D0, glue_lsl<16>(D0, 6));                                                         glue_charge(18);
  D7 = glue_mulu(D7, D0);                                                                        glue_charge(54);
  // Taking the high half divides the product by 65,536. The low half is left in the upper word of
  // D7, so from here on only D7.w is the speed.
  glue_swap(D7);                                                                                 glue_charge(4);
l_slope:
  // Slope: + slope / 128, or - |slope| / 32.
  guest_move_d<16>(D0, m68k_read16(A4 + pr_segment_sum_b));                                      glue_charge(12);
  // A negative slope sum costs four times what a positive one of the same size gives: 1,280 adds
  // 10, while -1,280 takes away 40.
  GLUE_BCC_LOCAL(CC_MI, l_downhill);
  glue_set<16>(D0, glue_lsr<16>(D0, 7));                                                         glue_charge(20);
  GLUE_BRA_LOCAL(l_slope_add);
l_downhill:
  // The value is made positive for the shift and negated again after it, because a logical shift
  // of a negative word would bring in zeros and turn the loss into a large gain. It also rounds
  // toward 0, so -31 changes nothing.
  glue_set<16>(D0, glue_neg<16>(D0));                                                            glue_charge(4);
  glue_set<16>(D0, glue_lsr<16>(D0, 5));                                                         glue_charge(16);
  glue_set<16>(D0, glue_neg<16>(D0));                                                            glue_charge(4);
l_slope_add:
  glue_set<16>(D7, glue_add<16>(D7, D0));                                                        glue_charge(4);
  // Brake: speed - 48 and the brake flag.
  glue_btst(m68k_read8(A4 + pr_controls), 2);                                                    glue_charge(16);
  GLUE_BCC_LOCAL(CC_EQ, l_no_brake);
  // The speed may pass below 0 here, for example 30 to -18; the floor at l_gears puts it back to 0
  // on the road.
  glue_set<16>(D7, glue_sub<16>(D7, 48));                                                        glue_charge(8);
  m68k_write16(A4 + pr_brake_flag, glue_nz<16>(0xFFFF));                                         glue_charge(16);
  GLUE_BRA_LOCAL(l_gears);
l_no_brake:
  clr_field(pr_brake_flag);

l_gears:
  // Speed floor on the road, engine speed of the current gear (0 .. 7,999),
  // and the speed that engine speed allows.
  glue_nz<16>(m68k_read16(A4 + pr_height));                                                      glue_charge(12);
  // The floor is needed only where the slope and brake terms could have pushed the speed under 0,
  // so with a nonzero height the speed goes on unchanged.
  GLUE_BCC_LOCAL(CC_NE, l_gear_ratio);
  glue_cmp<16>(D7, 0);                                                                           glue_charge(8);
  GLUE_BCC_LOCAL(CC_PL, l_gear_ratio);
  glue_set<16>(D7, glue_clr());                                                                  glue_charge(4);
l_gear_ratio:
  // Worked out afresh because the speed has changed since the ground drive and D2 no longer holds
  // the full ratio. The other modes have not computed it at all.
  speed_dividend(D7, D3);
  gear_ratio();
  /* 00D35E */ D0 = glue_divu(0x00D35E, D0, D2);                                                 glue_charge(140);
  // A quotient with bit 15 set reads as negative and becomes 0, so the stored engine speed stays
  // within 0 to 7,999.
  glue_cmp<16>(D0, 0);                                                                           glue_charge(8);
  GLUE_BCC_LOCAL(CC_PL, l_limit);
  glue_set<16>(D0, glue_clr());                                                                  glue_charge(4);
l_limit:
  glue_cmp<16>(D0, 7999);                                                                        glue_charge(8);
  GLUE_BCC_LOCAL(CC_MI, l_scratch);
  guest_move_d<16>(D0, 7999);                                                                    glue_charge(8);
l_scratch:
  m68k_write16(A3V(engine_speed_scratch), glue_nz<16>(D0));                                      glue_charge(12);
  // The speed is rebuilt from the limited engine speed, and this is what gives a gear its top
  // speed: 7,999 with ratio 16,384 allows 1,999. Below the limit the two roundings can cost 1:
  // speed 1,000 at ratio 20,000 gives 3,276 and comes back as 999.
  D0 = glue_mulu(D0, D2);                                                                        glue_charge(54);
  glue_swap(D0);                                                                                 glue_charge(4);
  guest_move_d<16>(D7, D0);                                                                      glue_charge(4);
  // D1 is the gear to try. D3 keeps the current gear and changes only if the trial succeeds, so
  // the exits to l_write_back before that leave the gear as it was.
  guest_move_d<16>(D1, D3);                                                                      glue_charge(4);
  // Manual gears while +26, +186 and +760 are all 0.
  glue_nz<16>(m68k_read16(A4 + pr_status));                                                      glue_charge(12);
  // Any one of the three words being nonzero hands the gears to the automatic branch, and the gear
  // buttons are then not read.
  GLUE_BCC_LOCAL(CC_NE, l_automatic);
  glue_nz<16>(m68k_read16(A4 + pr_use_timer));                                                   glue_charge(12);
  GLUE_BCC_LOCAL(CC_NE, l_automatic);
  glue_nz<16>(m68k_read16(A4 + pr_manual_gears_off));                                            glue_charge(12);
  GLUE_BCC_LOCAL(CC_NE, l_automatic);
  glue_btst(m68k_read8(A4 + pr_gear_buttons), 5);                                                glue_charge(16);
  GLUE_BCC_LOCAL(CC_EQ, l_manual_down);
  // The gear is tested for equality with the top gear, which stops the upshift there. The code
  // then goes on to the down button instead of leaving, so at the top gear a held up button does
  // not block a downshift. In other gears up wins over down.
  glue_cmp<16>(D3, m68k_read16(A4 + pr_top_gear));                                               glue_charge(12);
  GLUE_BCC_LOCAL(CC_EQ, l_manual_down);
  glue_set<16>(D1, glue_add<16>(D1, 1));                                                         glue_charge(4);
  GLUE_BRA_LOCAL(l_trial);
l_manual_down:
  glue_btst(m68k_read8(A4 + pr_gear_buttons), 6);                                                glue_charge(16);
  GLUE_BCC_LOCAL(CC_EQ, l_write_back);
  // Gear 0 is the lowest; without this test the trial would look up a ratio in front of the table.
  glue_nz<16>(D3);                                                                               glue_charge(4);
  GLUE_BCC_LOCAL(CC_EQ, l_write_back);
  glue_set<16>(D1, glue_sub<16>(D1, 1));                                                         glue_charge(4);
  GLUE_BRA_LOCAL(l_trial);
l_automatic:
  // Automatic gears: a hold of 15 runs after each attempt; down below +720
  // when e did not rise, up from +718.
  glue_nz<16>(m68k_read16(A4 + pr_shift_hold));                                                  glue_charge(12);
  // A hold of 15 blocks the next 15 steps while it counts down, and the gears are tested again on
  // the sixteenth. This stops the box from shifting back and forth around a limit.
  GLUE_BCC_LOCAL(CC_EQ, l_auto_test);
  m68k_write16(A4 + pr_shift_hold, glue_sub<16>(m68k_read16(A4 + pr_shift_hold), 1));            glue_charge(16);
  GLUE_BRA_LOCAL(l_write_back);
l_auto_test:
  // Compares the engine speed just computed with the one the previous step stored. If it has
  // risen, the downshift is ruled out and only the upshift is tested, so a car picking up speed in
  // a low range is not sent a gear down.
  guest_move_d<16>(D0, m68k_read16(A3V(engine_speed_scratch)));                                  glue_charge(12);
  glue_cmp<16>(D0, m68k_read16(A4 + pr_engine_speed));                                           glue_charge(12);
  GLUE_BCC_LOCAL(CC_HI, l_upshift);
  glue_cmp<16>(D0, m68k_read16(A4 + pr_downshift_speed));                                        glue_charge(12);
  GLUE_BCC_LOCAL(CC_CC, l_upshift);
  // In gear 0 the step leaves before the indicator and the hold are written, so a car slowing in
  // its lowest gear starts no hold.
  glue_nz<16>(D1);                                                                               glue_charge(4);
  GLUE_BCC_LOCAL(CC_EQ, l_write_back);
  glue_set<16>(D1, glue_sub<16>(D1, 1));                                                         glue_charge(4);
  // The indicator gets -10 for a downshift and 5 for an upshift. It and the hold are written
  // before the trial, so they stay even when the trial refuses the gear.
  m68k_write16(A4 + pr_shift_indicator, glue_nz<16>(0xFFF6));                                    glue_charge(16);
  m68k_write16(A4 + pr_shift_hold, glue_nz<16>(15));                                             glue_charge(16);
  GLUE_BRA_LOCAL(l_trial);
l_upshift:
  glue_cmp<16>(D0, m68k_read16(A4 + pr_upshift_speed));                                          glue_charge(12);
  GLUE_BCC_LOCAL(CC_CS, l_write_back);
  // At the top gear the code leaves without starting a hold, so a downshift can be tested on the
  // very next step.
  glue_cmp<16>(D1, m68k_read16(A4 + pr_top_gear));                                               glue_charge(12);
  GLUE_BCC_LOCAL(CC_EQ, l_write_back);
  glue_set<16>(D1, glue_add<16>(D1, 1));                                                         glue_charge(4);
  m68k_write16(A4 + pr_shift_indicator, glue_nz<16>(5));                                         glue_charge(16);
  m68k_write16(A4 + pr_shift_hold, glue_nz<16>(15));                                             glue_charge(16);
l_trial:
  // Gear trial: taken when its engine speed stays below 7,999; the advance
  // then takes the new speed.
  speed_dividend(D7, D1);
  // The ratio now comes from the trial gear in D1, at the unchanged speed. Speed 1,000 with a
  // trial ratio of 10,000 gives 6,553.
  gear_ratio();
  /* 00D414 */ D0 = glue_divu(0x00D414, D0, D2);                                                 glue_charge(140);
  glue_cmp<16>(D0, 0);                                                                           glue_charge(8);
  GLUE_BCC_LOCAL(CC_CS, l_write_back);
  glue_cmp<16>(D0, 7999);                                                                        glue_charge(8);
  // A gear that would push the engine to 7,999 or more is refused, and speed, gear and scratch
  // word stay as computed for the current one. Speed 1,000 with a trial ratio of 8,000 would need
  // 8,192, so that downshift is not taken.
  GLUE_BCC_LOCAL(CC_CC, l_write_back);
  // The scratch word is replaced so that the write-back stores the engine speed of the new gear,
  // which the next step then uses for its comparison.
  m68k_write16(A3V(engine_speed_scratch), glue_nz<16>(D0));                                      glue_charge(12);
  D0 = glue_mulu(D0, D2);                                                                        glue_charge(54);
  glue_swap(D0);                                                                                 glue_charge(4);
  guest_move_d<16>(D7, D0);                                                                      glue_charge(4);
  guest_move_d<16>(D3, D1);                                                                      glue_charge(4);
  // Setting the advance to the new speed closes any gap, so a surge does not carry on across a
  // gear change.
  m68k_write16(A4 + pr_advance, glue_nz<16>(D7));                                                glue_charge(12);

// Gear, steer and speed reach the record only here. Routines called earlier in the step still see
// the values of the previous step in it, and func_00CDBE relies on +14 being final once this
// function has returned.
l_write_back:
  m68k_write16(A4 + pr_gear, glue_nz<16>(D3));                                                   glue_charge(12);
  m68k_write16(A4 + pr_steer, glue_nz<16>(D6));                                                  glue_charge(12);
  m68k_write16(A4 + pr_speed, glue_nz<16>(D7));                                                  glue_charge(12);
  m68k_write16(A4 + pr_engine_speed, glue_nz<16>(m68k_read16(A3V(engine_speed_scratch))));       glue_charge(20);
  GLUE_RTS(0);
}
