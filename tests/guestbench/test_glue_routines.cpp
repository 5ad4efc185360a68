// Hand translations of the glue_routines cartridge's routines, written with
// the helper layer, compared with the interpreter on the same fixtures.
#include <gtest/gtest.h>

#include "cart_glue_routines.h"
#include "guestbench/bench_routines.h"
#include "guestbench/guestbench.h"
#include "guest/guest_ops.h"
#include "runtime/glue_helpers.h"

// Runs 68000 routines rewritten in C++ and checks them against an interpreter, then tests
// unwinding, hooks and register spans on their own. The routines share global registers, flags and
// guest memory, so each step must leave the flags as the next one expects them, and each charges
// its cycles as it goes. Calls, tail jumps and returns keep the guest stack in step with the C++
// calls. The address table and hook sites are installed by the bench setup, which has to run
// before any routine is called. A parameterised test then feeds register and memory fixtures to
// both engines, and an empty difference text means they agree.
extern const GameSpec g_game_spec = gb_game_spec();

namespace {
// Times the timing tables give by operand: MULU 38 + 2 per set bit of the
// multiplier, MULS 38 + 2 per change between neighbouring bits (with a 0
// below bit 0), Scc 6 when the condition holds and 4 when not, a shift by a
// register 2 per place counted modulo 64.
uint32_t mulu_time(uint32_t m) { return 38 + 2 * uint32_t(__builtin_popcount(m & 0xFFFF)); }
// Shifting left by one puts the 0 below bit 0, and the XOR then marks each place where neighbours
// differ. For 0xFFFE, w is 0x1FFFC and the XOR 0x10002; the mask drops bit 16, which is no real
// pair, leaving one change and 40 cycles. For 7 there are two changes, so 42.
uint32_t muls_time(uint32_t m) {
  const uint32_t w = (m & 0xFFFF) << 1;
  return 38 + 2 * uint32_t(__builtin_popcount((w ^ (w >> 1)) & 0xFFFF));
}
// Reads the live flags, so it must be called while the flags that decided the Scc are still in
// place. Scc itself changes no flags, which is why the charge can follow the write of the result
// byte.
uint32_t scc_time(int cc) { return glue_cc(cc) ? 6 : 4; }
// The count is taken modulo 64, not modulo the operand size: a register holding 35 costs 70 cycles
// even for a word rotate that ends up moving only 3 places.
uint32_t places(uint32_t count_register) { return 2 * (count_register & 63); }
}  // namespace

// The add is 16 bits wide and is stored in the low word only, so carries are lost and the upper
// half of D0 stays 0 from the first instruction.
void func_001000() {  // sum of D1+1 words at (A0)+
  GLUE_ENTER();
  /* 001000 */ D0 = glue_nz<32>(0);                                                          glue_charge(4);
// The body runs before the count is tested, so D1 = 0 still adds one word.
loop:
  /* 001002 */ glue_set<16>(D0, glue_add<16>(D0, m68k_read16(A0))); A0 += 2;                   glue_charge(8);
  /* 001004 */ GLUE_DBRA(1, loop);
  /* 001008 */ GLUE_RTS(0);
}

// DBRA counts in the low word of D1 alone. With D1 = 0x10002 three longs are copied, not 65539.
// Each value passes through glue_nz, so the flags left behind describe the last long moved.
void func_001100() {  // copy D1+1 longs
  GLUE_ENTER();
loop:
  /* 001100 */ { uint32_t v = glue_nz<32>(m68k_read32(A0)); A0 += 4; m68k_write32(A1, v); A1 += 4; } glue_charge(20);
  /* 001102 */ GLUE_DBRA(1, loop);
  /* 001106 */ GLUE_RTS(0);
}

// Register counts may exceed the operand width. With D1 = 35 the long ASR fills D2 with its sign,
// so 0x80000010 becomes 0xFFFFFFFF, while the word ROR turns 0x0001 by 35 mod 16 = 3 places into
// 0x2000. Word and byte results go through glue_set so that the rest of the register survives: D0
// = 0x1234F00F becomes 0x12348078.
void func_001200() {  // shifts and rotates
  GLUE_ENTER();
  /* 001200 */ glue_set<16>(D0, glue_lsl<16>(D0, 3));                                          glue_charge(12);
  /* 001202 */ { const uint32_t t = 8 + places(D1); D2 = glue_asr<32>(D2, D1);                 glue_charge(t); }
  /* 001204 */ glue_set<8>(D3, glue_rol<8>(D3, 1));                                            glue_charge(8);
  /* 001206 */ D4 = glue_lsr<32>(D4, 8);                                                       glue_charge(24);
  /* 001208 */ { const uint32_t t = 6 + places(D1); glue_set<16>(D5, glue_ror<16>(D5, D1));    glue_charge(t); }
  /* 00120A */ glue_set<16>(D6, glue_asl<16>(D6, 2));                                          glue_charge(10);
  /* 00120C */ GLUE_RTS(0);
}

// The multiply times depend on the multiplier's bits: D1 = 0xFFFF has 16 set bits and costs 70.
// Its product with 0x1234 is 0x1233EDCC, whose quotient by 10 needs more than 16 bits, and on a
// 68000 an overflowing divide leaves the destination as it was. The signed divide packs remainder
// over quotient: 1000 / -7 gives 0x0006FF72, that is remainder 6 and quotient -142.
void func_001300() {  // multiply and divide
  GLUE_ENTER();
  /* 001300 */ { const uint32_t t = mulu_time(D1); D0 = glue_mulu(D0, D1);                      glue_charge(t); }
  /* 001302 */ D0 = glue_divu(0x001302, D0, 10);                                               glue_charge(144);
  /* 001306 */ { const uint32_t t = muls_time(D2); D3 = glue_muls(D3, D2);                      glue_charge(t); }
  /* 001308 */ D5 = glue_divs(0x001308, D5, D4);                                               glue_charge(158);
  /* 00130A */ GLUE_RTS(0);
}

// BTST makes NE true when the tested bit was 1, so D0 = 8 with bit 3 gives D1 a low byte of 0xFF
// and the 6-cycle Scc. A bit number for a data register counts modulo 32, hence the mask: D2 = 33
// clears bit 1. The two memory operations work on single bytes, turning 0x01 into 0x21 and 0x02
// into 0x03.
void func_001400() {  // bit operations
  GLUE_ENTER();
  /* 001400 */ glue_btst(D0, 3);                                                               glue_charge(10);
  /* 001404 */ glue_set<8>(D1, glue_scc(CC_NE));                                               glue_charge(scc_time(CC_NE));
  /* 001406 */ m68k_write8(A0, glue_bset(m68k_read8(A0), 5));                                  glue_charge(16);
  /* 00140A */ D3 = glue_bclr(D3, D2 & 31);                                                    glue_charge(10);
  /* 00140C */ m68k_write8(A0 + 1, glue_bchg(m68k_read8(A0 + 1), 0));                          glue_charge(20);
  /* 001412 */ GLUE_RTS(0);
}

// Both branches test the flags of the one compare, so nothing that sets flags may come between
// them. Only the low words count, as signed values: 0xFFFF against 1 is less (D2 = -1), 0x7FFF
// against 0x8000 is greater (D2 = 1), and 0x10005 against 0x20005 is equal (D2 = 0).
void func_001500() {  // signed compare
  GLUE_ENTER();
  /* 001500 */ glue_cmp<16>(D0, D1);                                                           glue_charge(4);
  /* 001502 */ GLUE_BCC_LOCAL(CC_LT, less);
  /* 001504 */ GLUE_BCC_LOCAL(CC_GT, greater);
  /* 001506 */ D2 = glue_nz<32>(0);                                                            glue_charge(4);
  /* 001508 */ GLUE_RTS(0);
less:
  /* 00150A */ D2 = glue_nz<32>(0xFFFFFFFF);                                                   glue_charge(4);
  /* 00150C */ GLUE_RTS(0);
greater:
  /* 00150E */ D2 = glue_nz<32>(1);                                                            glue_charge(4);
  /* 001510 */ GLUE_RTS(0);
}

// The predecrement mask is bit-reversed compared with the load mask: 0x3820 and 0x041C both name
// D2, D3, D4 and A2. Change one and the other must follow, or registers come back swapped and A7
// may end up wrong. The middle load uses words, which are sign-extended to the full register
// (0x8001 becomes 0xFFFF8001 in D5), and its result is not assigned, so A0 stays put.
void func_001600() {  // MOVEM around a computation
  GLUE_ENTER();
  /* 001600 */ A7 = glue_movem_predec(0x3820, A7, 1);                                          glue_charge(40);
  /* 001604 */ D2 = glue_nz<32>(9);                                                            glue_charge(4);
  /* 001606 */ D3 = glue_nz<32>(D2);                                                           glue_charge(4);
  /* 001608 */ D0 = glue_add<32>(D0, D3);                                                      glue_charge(8);
  /* 00160A */ glue_movem_load(0x0060, A0, 0);                                                 glue_charge(20);
  /* 00160E */ A7 = glue_movem_load(0x041C, A7, 1);                                            glue_charge(44);
  /* 001612 */ GLUE_RTS(0);
}

// The extends and the swap change their register in place, while the other helpers return a value
// to store. The glue_nz on D6 is a pure test: its result is dropped and only the flags matter, and
// they are what the routine leaves behind.
void func_001700() {  // unary operations
  GLUE_ENTER();
  /* 001700 */ glue_ext_w(D0);                                                                 glue_charge(4);
  /* 001702 */ glue_ext_l(D1);                                                                 glue_charge(4);
  /* 001704 */ glue_swap(D2);                                                                  glue_charge(4);
  /* 001706 */ D3 = glue_neg<32>(D3);                                                          glue_charge(6);
  /* 001708 */ glue_set<8>(D4, glue_nz<8>(~D4));                                               glue_charge(4);
  /* 00170A */ glue_set<16>(D5, glue_clr());                                                   glue_charge(4);
  /* 00170C */ glue_nz<32>(D6);                                                                glue_charge(4);
  /* 00170E */ GLUE_RTS(0);
}

// The low halves go first because their carry or borrow reaches the high halves through the X
// flag. With the fixture, 0x1FFFFFFFF + 0x200000001 gives D0:D1 = 4:0, and 0x500000000 -
// 0x100000001 gives D4:D5 = 3:0xFFFFFFFF.
void func_001800() {  // 64-bit add and subtract
  GLUE_ENTER();
  /* 001800 */ D1 = glue_add<32>(D1, D3);                                                      glue_charge(8);
  /* 001802 */ D0 = glue_addx<32>(D0, D2);                                                     glue_charge(8);
  /* 001804 */ D5 = glue_sub<32>(D5, D7);                                                      glue_charge(8);
  /* 001806 */ D4 = glue_subx<32>(D4, D6);                                                     glue_charge(8);
  /* 001808 */ GLUE_RTS(0);
}

// D0 is scaled by 4 to index a table of long addresses at 0x1940, and the scaled word is
// sign-extended before it is added. The add to D7 comes after the callee returns; starting from
// 0xFFFF it wraps the low word to 0.
void func_001900() {  // JSR through a table
  GLUE_ENTER();
  /* 001900 */ glue_set<16>(D1, glue_nz<16>(D0));                                              glue_charge(4);
  /* 001902 */ glue_set<16>(D1, glue_lsl<16>(D1, 2));                                          glue_charge(10);
  /* 001904 */ A0 = 0x001940;                                                                  glue_charge(8);
  /* 001908 */ A1 = m68k_read32(A0 + glue_sext16(D1));                                         glue_charge(18);
  /* 00190C */ GLUE_JSR_AN(00190C, 1);
  /* 00190E */ glue_set<16>(D7, glue_add<16>(D7, 1));                                          glue_charge(4);
  /* 001910 */ GLUE_RTS(0);
}

void func_001980() {
  GLUE_ENTER();
  /* 001980 */ D2 = glue_add<32>(D2, 1);                                                       glue_charge(8);
  /* 001982 */ GLUE_RTS(0);
}

void func_0019A0() {
  GLUE_ENTER();
  /* 0019A0 */ D2 = glue_add<32>(D2, D2);                                                      glue_charge(8);
  /* 0019A2 */ GLUE_RTS(0);
}

void func_001A20();
void func_001A40();
// On return D6 holds 0x1111 and not 0x2222: the innermost routine goes straight back to 0x1A04, so
// the tail of 0x1A20 is skipped.
void func_001A00() {  // its callee's callee drops a return address
  GLUE_ENTER();
  /* 001A00 */ GLUE_BSR_W(001A00, 001A20);
  /* 001A04 */ glue_set<16>(D6, glue_nz<16>(0x1111));                                          glue_charge(8);
  /* 001A08 */ GLUE_RTS(0);
}

void func_001A20() {
  GLUE_ENTER();
  /* 001A20 */ D5 = glue_nz<32>(1);                                                            glue_charge(4);
  /* 001A22 */ GLUE_BSR_W(001A22, 001A40);
  /* 001A26 */ glue_set<16>(D6, glue_nz<16>(0x2222));                                          glue_charge(8);
  /* 001A2A */ GLUE_RTS(0);
}

// Adding 4 to A7 discards the return address 0x1A26, so the RTS pops 0x1A04 instead. The argument
// of GLUE_RTS is the amount by which A7 differs from its value on entry; it has to match the stack
// change, here +4.
void func_001A40() {
  GLUE_ENTER();
  /* 001A40 */ A7 += 4;                                                                        glue_charge(8);
  /* 001A42 */ D4 = glue_nz<32>(7);                                                            glue_charge(4);
  /* 001A44 */ GLUE_RTS(4);
}

void func_001B40();
// A tail jump pushes no return address, so the exception frame is still on top of the stack when
// the last routine in the chain reaches its RTE.
void func_001B00() {  // handler: tail to $001B40
  GLUE_ENTER();
  /* 001B00 */ glue_set<16>(D0, glue_add<16>(D0, 1));                                          glue_charge(4);
  /* 001B02 */ GLUE_TAIL(10, 0, 001B40);
}

// The next routine is whatever address A1 holds; the fixtures set it to 0x1B80.
void func_001B40() {
  GLUE_ENTER();
  /* 001B40 */ glue_set<16>(D0, glue_add<16>(D0, 2));                                          glue_charge(4);
  /* 001B42 */ GLUE_JMP_DYN(8, 0, A1);
}

// Ends the chain by popping SR and PC from the frame. Starting with D0 = 0x10, the adds of 1, 2
// and 4 make the stored word 0x17.
void func_001B80() {
  GLUE_ENTER();
  /* 001B80 */ glue_set<16>(D0, glue_add<16>(D0, 4));                                          glue_charge(4);
  /* 001B82 */ m68k_write16(0xFF0120, glue_nz<16>(D0));                                        glue_charge(16);
  /* 001B88 */ GLUE_RTE();
}

// The hook is asked before any register, memory or cycle count changes, so a non-zero answer can
// cancel the whole routine without a trace.
void func_001C00() {  // hook site at the first instruction
  GLUE_ENTER();
  /* 001C00 */ GLUE_HOOK(001C00);
  /* 001C00 */ glue_set<16>(D0, glue_nz<16>(0x7777));                                          glue_charge(8);
  /* 001C04 */ m68k_write16(0xFF0130, glue_nz<16>(D0));                                        glue_charge(16);
  /* 001C0A */ GLUE_RTS(0);
}

// Loops while the flag byte is zero, so something outside the routine must set it. The read before
// the clearing write, with its value thrown away, mirrors the 68000, whose CLR reads a memory
// operand before writing it.
void func_001D00() {  // wait for a RAM flag
  GLUE_ENTER();
poll:
  /* 001D00 */ glue_nz<8>(m68k_read8(0xFF0100));                                               glue_charge(16);
  /* 001D06 */ GLUE_WAIT_LOOP(CC_EQ, poll);
  /* 001D08 */ m68k_read8(0xFF0100); m68k_write8(0xFF0100, glue_clr());                        glue_charge(20);
  /* 001D0E */ glue_set<16>(D0, glue_add<16>(D0, 1));                                          glue_charge(4);
  /* 001D10 */ GLUE_RTS(0);
}

// The pushed 0x1E40 serves as the return address, so the RTS runs that routine, whose own RTS then
// goes back to the original caller. The argument is -4 because A7 stands 4 below its entry value.
// D0 ends as 3 + 1 = 4.
void func_001E00() {  // returns into an address it pushed
  GLUE_ENTER();
  /* 001E00 */ A7 -= 4; m68k_write32(A7, 0x001E40);                                            glue_charge(16);
  /* 001E04 */ D0 = glue_nz<32>(3);                                                            glue_charge(4);
  /* 001E06 */ GLUE_RTS(-4);
}

void func_001E40() {
  GLUE_ENTER();
  /* 001E40 */ glue_set<16>(D0, glue_add<16>(D0, 1));                                          glue_charge(4);
  /* 001E42 */ GLUE_RTS(0);
}

// Loads the target from 0x1F20 + 4 * D0. A jump leaves the stack alone, so the target's RTS
// returns to the caller of this routine.
void func_001F00() {  // computed jump through a table
  GLUE_ENTER();
  /* 001F00 */ glue_set<16>(D0, glue_lsl<16>(D0, 2));                                          glue_charge(10);
  /* 001F02 */ A0 = 0x001F20;                                                                  glue_charge(8);
  /* 001F06 */ A0 = m68k_read32(A0 + glue_sext16(D0));                                         glue_charge(18);
  /* 001F0A */ GLUE_JMP_DYN(8, 0, A0);
}

void func_001F40() {
  GLUE_ENTER();
  /* 001F40 */ D1 = glue_nz<32>(10);                                                           glue_charge(4);
  /* 001F42 */ GLUE_RTS(0);
}

void func_001F60() {
  GLUE_ENTER();
  /* 001F60 */ D1 = glue_nz<32>(20);                                                           glue_charge(4);
  /* 001F62 */ GLUE_RTS(0);
}

// The order of the writes is part of the result: both writes to 0xC00004 come before the data
// words at 0xC00000. Only the low word of D0 is sent.
void func_002000() {  // VDP ports
  GLUE_ENTER();
  /* 002000 */ m68k_write16(0xC00004, glue_nz<16>(0x8F02));                                    glue_charge(20);
  /* 002008 */ m68k_write32(0xC00004, glue_nz<32>(0x40200000));                                glue_charge(28);
  /* 002012 */ m68k_write16(0xC00000, glue_nz<16>(0x1234));                                    glue_charge(20);
  /* 00201A */ m68k_write16(0xC00000, glue_nz<16>(D0));                                        glue_charge(16);
  /* 002020 */ GLUE_RTS(0);
}

// The YM2612 takes the register number at 0xA04000 first and its value at 0xA04001 after it, so
// these two writes can't trade places.
void func_002100() {  // PSG and YM2612 writes
  GLUE_ENTER();
  /* 002100 */ m68k_write8(0xC00011, glue_nz<8>(0x9F));                                        glue_charge(20);
  /* 002108 */ m68k_write8(0xA04000, glue_nz<8>(0x22));                                        glue_charge(20);
  /* 002110 */ m68k_write8(0xA04001, glue_nz<8>(D0));                                          glue_charge(16);
  /* 002116 */ GLUE_RTS(0);
}

// All three Scc read the flags of the single compare. For 5 against 3 only HI holds, so the
// charges are 6, 4, 4; for 3 against 5 only CS holds and they are 4, 6, 4.
void func_002200() {  // Scc after an unsigned compare
  GLUE_ENTER();
  /* 002200 */ glue_cmp<32>(D0, D1);                                                           glue_charge(6);
  /* 002202 */ glue_set<8>(D2, glue_scc(CC_HI));                                               glue_charge(scc_time(CC_HI));
  /* 002204 */ glue_set<8>(D3, glue_scc(CC_CS));                                               glue_charge(scc_time(CC_CS));
  /* 002206 */ glue_set<8>(D4, glue_scc(CC_EQ));                                               glue_charge(scc_time(CC_EQ));
  /* 002208 */ GLUE_RTS(0);
}

// A count of 7 gives eight passes, from 0xFF0200 to 0xFF021F, and leaves A0 at 0xFF0220 for the
// marker. The low word of D0 ends at 0xFFFF. The fixture fills twelve longs, so a loop that ran
// too far would show.
void func_002300() {  // clear 8 longs and mark the end
  GLUE_ENTER();
  /* 002300 */ A0 = 0xFF0200;                                                                  glue_charge(12);
  /* 002306 */ D0 = glue_nz<32>(7);                                                            glue_charge(4);
loop:
  /* 002308 */ m68k_read32(A0); m68k_write32(A0, glue_clr()); A0 += 4;                         glue_charge(20);
  /* 00230A */ GLUE_DBRA(0, loop);
  /* 00230E */ m68k_write16(A0, glue_nz<16>(0xFFFF));                                          glue_charge(12);
  /* 002312 */ GLUE_RTS(0);
}

// A6 keeps the frame base, so the UNLK step can restore A7 from it whatever the 8 bytes of locals
// were used for. The old A6 must be saved before A6 is overwritten. The local long sits at A6 - 4,
// inside the reserved space.
void func_002400() {  // LINK / UNLK frame
  GLUE_ENTER();
  /* 002400 */ A7 -= 4; m68k_write32(A7, A6); A6 = A7; A7 -= 8;                                glue_charge(16);
  /* 002404 */ m68k_write32(A6 - 4, glue_nz<32>(D0));                                          glue_charge(16);
  /* 002408 */ D1 = glue_nz<32>(m68k_read32(A6 - 4));                                          glue_charge(16);
  /* 00240C */ D1 = glue_add<32>(D1, D1);                                                      glue_charge(8);
  /* 00240E */ A7 = A6; A6 = m68k_read32(A7); A7 += 4;                                         glue_charge(12);
  /* 002410 */ GLUE_RTS(0);
}

void func_002540();
// The callee's word add wraps: D0 = 0xFFFF plus 5 leaves 4, which added to D1 = 2 gives 6.
void func_002500() {  // direct call, then use the result
  GLUE_ENTER();
  /* 002500 */ GLUE_BSR_W(002500, 002540);
  /* 002504 */ glue_set<16>(D1, glue_add<16>(D1, D0));                                         glue_charge(4);
  /* 002506 */ GLUE_RTS(0);
}

void func_002540() {
  GLUE_ENTER();
  /* 002540 */ glue_set<16>(D0, glue_add<16>(D0, 5));                                          glue_charge(4);
  /* 002542 */ GLUE_RTS(0);
}

void func_002600() {  // register span in closed form
  GLUE_ENTER();
  // The fast path stands for four instructions costing 4 + 8 + 12 + 4 = 28 cycles: 5 doubled is
  // 10, shifted by 2 is 40. Clearing the low five SR bits matches the flags the slow path ends
  // with, X included, since neither the add nor the shift carries out. Any change to one path
  // needs the same change in the values, flags, instruction count and cycles of the other.
  if (glue_span_ready(28)) {
    /* 002600-002606 */ D0 = 40; D1 = 40; g_cpu.SR &= 0xFFE0;                                  glue_span_charge(4, 28);
  } else {
    /* 002600 */ D0 = glue_nz<32>(5);                                                          glue_charge(4);
    /* 002602 */ D0 = glue_add<32>(D0, D0);                                                    glue_charge(8);
    /* 002604 */ D0 = glue_lsl<32>(D0, 2);                                                     glue_charge(12);
    /* 002606 */ D1 = glue_nz<32>(D0);                                                         glue_charge(4);
  }
  /* 002608 */ GLUE_RTS(0);
}

void func_002720();
void func_002740();
void func_002760();
// Only 0x3333 reaches D6, because the innermost routine removes the returns to 0x2744 and 0x2724
// and comes back at 0x2704.
void func_002700() {  // two callers unwound below it
  GLUE_ENTER();
  /* 002700 */ GLUE_BSR_W(002700, 002720);
  /* 002704 */ glue_set<16>(D6, glue_nz<16>(0x3333));                                          glue_charge(8);
  /* 002708 */ GLUE_RTS(0);
}

void func_002720() {
  GLUE_ENTER();
  /* 002720 */ GLUE_BSR_W(002720, 002740);
  /* 002724 */ glue_set<16>(D6, glue_nz<16>(0x4444));                                          glue_charge(8);
  /* 002728 */ GLUE_RTS(0);
}

void func_002740() {
  GLUE_ENTER();
  /* 002740 */ GLUE_BSR_W(002740, 002760);
  /* 002744 */ glue_set<16>(D6, glue_nz<16>(0x5555));                                          glue_charge(8);
  /* 002748 */ GLUE_RTS(0);
}

// Drops two return addresses, 8 bytes, and passes the same 8 to GLUE_RTS so that both pending C++
// callers are unwound.
void func_002760() {
  GLUE_ENTER();
  /* 002760 */ A7 += 8;                                                                        glue_charge(8);
  /* 002762 */ GLUE_RTS(8);
}

// Signed division truncates toward zero and the remainder takes the dividend's sign: -1001 / 10
// gives quotient -100 and remainder -1, so D0 = 0xFFFFFF9C. The word ASR copies the sign down,
// 0x8010 becoming 0xF002.
void func_002800() {  // signed divide, arithmetic shifts
  GLUE_ENTER();
  /* 002800 */ D0 = glue_divs(0x002800, D0, D1);                                               glue_charge(158);
  /* 002802 */ glue_set<16>(D2, glue_asr<16>(D2, 3));                                          glue_charge(12);
  /* 002804 */ glue_set<8>(D3, glue_asl<8>(D3, 1));                                            glue_charge(8);
  /* 002806 */ GLUE_RTS(0);
}

// Keep the entries in strictly ascending address order; a test below checks this. A new routine
// needs an entry here as well as its function.
const DispatchEntry kBenchRoutines[] = {
    {0x001000, func_001000}, {0x001100, func_001100}, {0x001200, func_001200}, {0x001300, func_001300},
    {0x001400, func_001400}, {0x001500, func_001500}, {0x001600, func_001600}, {0x001700, func_001700},
    {0x001800, func_001800}, {0x001900, func_001900}, {0x001980, func_001980}, {0x0019A0, func_0019A0},
    {0x001A00, func_001A00}, {0x001A20, func_001A20}, {0x001A40, func_001A40}, {0x001B00, func_001B00},
    {0x001B40, func_001B40}, {0x001B80, func_001B80}, {0x001C00, func_001C00}, {0x001D00, func_001D00},
    {0x001E00, func_001E00}, {0x001E40, func_001E40}, {0x001F00, func_001F00}, {0x001F40, func_001F40},
    {0x001F60, func_001F60}, {0x002000, func_002000}, {0x002100, func_002100}, {0x002200, func_002200},
    {0x002300, func_002300}, {0x002400, func_002400}, {0x002500, func_002500}, {0x002540, func_002540},
    {0x002600, func_002600}, {0x002700, func_002700}, {0x002720, func_002720}, {0x002740, func_002740},
    {0x002760, func_002760}, {0x002800, func_002800},
};
const uint32_t kBenchRoutineCount = sizeof kBenchRoutines / sizeof kBenchRoutines[0];
// Lists the one address whose routine contains GLUE_HOOK. The setup below passes the count as a
// literal 1, so a second site means changing both places.
const uint32_t kBenchHookSites[] = {0x001C00};

// Leaves the bench with this cartridge, table and hook site, and no hook function. Clearing the
// hook matters because a test's lambda may refer to that test's local variables.
void bench_setup() {
  ASSERT_TRUE(gb_load_cart(kCart_glue_routines_path));
  gb_use_table(kBenchRoutines, kBenchRoutineCount);
  gb_use_hook_sites(kBenchHookSites, 1);
  g_gb_hook = nullptr;
  gb_reset();
}

namespace {

struct RoutineCase {
  const char* name;
  uint32_t address;
  std::function<void()> setup;
  // Passed on as the last argument of the comparison; true only for the case that starts from an
  // exception frame.
  bool enter;
};

const uint32_t kSp = 0xFFFE00;

// The names become test names, so they must be unique and made of letters, digits and underscores.
const RoutineCase kCases[] = {
    {"sum_words", 0x001000, [] { A0 = 0xFF0010; D1 = 3; gb_ram16(0xFF0010, 0x7FFF); gb_ram16(0xFF0012, 2);
                                 // The running sum is 0x7FFF, 0x8001, 0x8000, 0x8009, so it
                                 // crosses the sign boundary and also carries out of the word.
                                 gb_ram16(0xFF0014, 0xFFFF); gb_ram16(0xFF0016, 9); }, false},
    {"copy_longs", 0x001100, [] { A0 = 0xFF0020; A1 = 0xFF0040; D1 = 0x10002;
                                  for (int i = 0; i < 3; i++) gb_ram32(0xFF0020 + 4 * i, 0x80000001u * (i + 1)); }, false},
    {"shifts", 0x001200, [] { D0 = 0x1234F00F; D1 = 35; D2 = 0x80000010; D3 = 0x81; D4 = 0xDEADBEEF;
                              D5 = 0xAAAA0001; D6 = 0x4001; }, false},
    {"shifts_small", 0x001200, [] { D0 = 1; D1 = 4; D2 = 0x7FFFFFF0; D3 = 0x40; D4 = 0x100; D5 = 0x8000; D6 = 0xE000; }, false},
    {"muldiv", 0x001300, [] { D0 = 0xFFFF1234; D1 = 0x0000FFFF; D2 = 0xFFFE; D3 = 300; D4 = 0xFFF9; D5 = 1000; }, false},
    {"muldiv_overflow", 0x001300, [] { D0 = 0x1000; D1 = 0x1000; D2 = 7; D3 = 7; D4 = 1; D5 = 0x7FFFFFFF; }, false},
    {"bits", 0x001400, [] { D0 = 8; D2 = 33; D3 = 0xFFFFFFFF; A0 = 0xFF0050; gb_ram16(0xFF0050, 0x0102); }, false},
    {"cmp_less", 0x001500, [] { D0 = 0xFFFF; D1 = 1; }, false},
    {"cmp_greater", 0x001500, [] { D0 = 0x7FFF; D1 = 0x8000; }, false},
    {"cmp_equal", 0x001500, [] { D0 = 0x10005; D1 = 0x20005; }, false},
    {"movem", 0x001600, [] { D0 = 1; D2 = 0x22; D3 = 0x33; D4 = 0x44; g_cpu.A[2] = 0xA2A2A2A2; A0 = 0xFF0060;
                             gb_ram16(0xFF0060, 0x8001); gb_ram16(0xFF0062, 0x1234); }, false},
    {"unary", 0x001700, [] { D0 = 0x12345680; D1 = 0xFFFF7000; D2 = 0x11112222; D3 = 5; D4 = 0x0F; D5 = 0xFFFFFFFF;
                             D6 = 0x80000000; }, false},
    {"wide", 0x001800, [] { D0 = 1; D1 = 0xFFFFFFFF; D2 = 2; D3 = 1; D4 = 5; D5 = 0; D6 = 1; D7 = 1; }, false},
    {"jsr_table_0", 0x001900, [] { D0 = 0; D2 = 41; D7 = 0xFFFF; }, false},
    {"jsr_table_1", 0x001900, [] { D0 = 1; D2 = 0x40000000; D7 = 3; }, false},
    {"drop_return", 0x001A00, [] { D6 = 0; }, false},
    {"rte_after_two_tails", 0x001B00, [] { D0 = 0x10; A1 = 0x001B80; g_cpu.SR = 0x2700; gb_push_exception_frame(0x2015); }, true},
    {"wait_flag_set", 0x001D00, [] { gb_ram8(0xFF0100, 1); D0 = 7; }, false},
    {"pushed_return", 0x001E00, [] { D0 = 0xFFFF0000; }, false},
    {"jmp_table_0", 0x001F00, [] { D0 = 0; }, false},
    {"jmp_table_1", 0x001F00, [] { D0 = 1; }, false},
    {"vdp_ports", 0x002000, [] { D0 = 0xABCD; }, false},
    {"chip_writes", 0x002100, [] { D0 = 0x5A; }, false},
    {"scc_higher", 0x002200, [] { D0 = 5; D1 = 3; }, false},
    {"scc_lower", 0x002200, [] { D0 = 3; D1 = 5; }, false},
    {"fill", 0x002300, [] { for (int i = 0; i < 12; i++) gb_ram32(0xFF0200 + 4 * i, 0x11111111); }, false},
    {"link_unlk", 0x002400, [] { D0 = 0x40000001; A6 = 0x12345678; }, false},
    {"bsr_direct", 0x002500, [] { D0 = 0xFFFF; D1 = 2; }, false},
    {"span", 0x002600, [] { g_cpu.SR = 0x271F; }, false},
    {"drop_two_returns", 0x002700, [] { D6 = 0; }, false},
    {"signed_divide", 0x002800, [] { D0 = uint32_t(-1001); D1 = 10; D2 = 0x8010; D3 = 0xC0; }, false},
};

class GlueRoutines : public ::testing::TestWithParam<RoutineCase> {
 protected:
  void SetUp() override { bench_setup(); }
};

TEST_P(GlueRoutines, TranslatedMatchesInterpreter) {
  const RoutineCase& c = GetParam();
  const std::string d = gb_differential(c.address, [&] {
    // The stack pointer is set before the case's own setup because a setup may push onto the
    // stack, as the exception-frame case does.
    A7 = kSp;
    c.setup();
  }, c.enter);
  EXPECT_EQ(d, "") << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cart, GlueRoutines, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RoutineCase>& i) { return std::string(i.param.name); });

TEST(GlueRoutinesTable, CoversTwentyRoutinesInOrder) {
  EXPECT_GE(kBenchRoutineCount, 20u);
  // The strict comparison refuses a repeated address as well as a wrong order.
  for (uint32_t i = 1; i < kBenchRoutineCount; i++) EXPECT_LT(kBenchRoutines[i - 1].address, kBenchRoutines[i].address);
}

// The caller's caller continues: the skipped instruction is not executed and
// the unwind counter is back at 0.
TEST(GlueRoutinesUnwind, DroppedReturnSkipsTheMiddleCaller) {
  bench_setup();
  A7 = kSp;
  gb_call(0x001A00, GB_TRANSLATED);
  EXPECT_EQ(D6 & 0xFFFF, 0x1111u);
  EXPECT_EQ(D5, 1u);
  EXPECT_EQ(D4, 7u);
  EXPECT_EQ(A7, kSp);
  EXPECT_EQ(*g_rte_pending_ptr, 0u);
}

TEST(GlueRoutinesUnwind, RteStopsTheDrainAndRestoresSrFromTheFrame) {
  bench_setup();
  A7 = kSp;
  D0 = 0;
  A1 = 0x001B80;
  gb_push_exception_frame(0x2304);
  // Called directly so that the pending counter can be seen while still set; the test puts it back
  // to 0 at the end.
  vantor_call_addr(0x001B00);
  EXPECT_EQ(*g_rte_pending_ptr, 1u);  // the drain stopped with the counter set
  EXPECT_EQ(D0 & 0xFFFF, 7u);
  EXPECT_EQ(g_cpu.SR, 0x2304);
  EXPECT_EQ(g_cpu.PC, kGbSentinel);
  // The RTE has popped the whole frame, so the stack is back where it was before the push.
  EXPECT_EQ(A7, kSp);
  *g_rte_pending_ptr = 0;
}

TEST(GlueRoutinesHook, NonZeroAnswerMakesTheRoutineANoOpWithoutCycles) {
  bench_setup();
  std::vector<uint32_t> asked;
  g_gb_hook = [&](uint32_t pc) {
    asked.push_back(pc);
    return 1;
  };
  EXPECT_EQ(gb_differential(0x001C00, [] { A7 = kSp; D0 = 0x55; }), "");
  // Starts afresh so that the direct call below is measured alone, without anything the comparison
  // left in RAM or the counters.
  gb_reset();
  A7 = kSp;
  D0 = 0x55;
  const uint32_t c0 = g_audio_cycle_counter;
  const uint64_t i0 = g_native_insn_count;
  func_001C00();
  EXPECT_EQ(g_audio_cycle_counter, c0);
  EXPECT_EQ(g_native_insn_count, i0);
  EXPECT_EQ(D0, 0x55u);
  EXPECT_EQ(gb_peek_ram16(0xFF0130), 0u);
  EXPECT_FALSE(asked.empty());
  // The hook holds a reference to the local vector, so it must not outlive this test.
  g_gb_hook = nullptr;
}

TEST(GlueRoutinesHook, ZeroAnswerRunsTheRoutine) {
  bench_setup();
  g_gb_hook = [](uint32_t) { return 0; };
  EXPECT_EQ(gb_differential(0x001C00, [] { A7 = kSp; }), "");
  EXPECT_EQ(gb_peek_ram16(0xFF0130), 0x7777u);
  g_gb_hook = nullptr;
}

TEST(GlueRoutinesSpan, UnreadySpanRunsInstructionByInstructionWithTheSameResult) {
  bench_setup();
  A7 = kSp;
  // Sets all five condition flags first, so a path that failed to clear them would be noticed.
  g_cpu.SR = 0x271F;
  gb_call(0x002600, GB_TRANSLATED);
  const GbState fast = gb_capture();
  const uint64_t spans = g_native_span_count;
  gb_reset();
  A7 = kSp;
  g_cpu.SR = 0x271F;
  // An active slice with nothing left: the span is not ready.
  g_native_register_budget.active = 1;
  g_native_register_budget.cycles_left = 0;
  // Keeps the threshold 100000 cycles away, far beyond the 28 that the span asks for.
  g_cycle_accumulator = 300000;
  g_vblank_threshold = 400000;
  // Without this check the second run might take the fast path too, and the comparison would prove
  // nothing.
  ASSERT_EQ(duravur_native_register_span_ready(28), 0);
  gb_call(0x002600, GB_TRANSLATED);
  g_native_register_budget.active = 0;
  g_vblank_threshold = kVblankThresholdDefault;
  EXPECT_EQ(gb_diff(fast, gb_capture()), "");
  // An unchanged span count shows that the second run really went instruction by instruction.
  EXPECT_EQ(g_native_span_count, spans);
}

}  // namespace
