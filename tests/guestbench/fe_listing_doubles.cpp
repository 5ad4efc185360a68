// Front-end listing stand-ins as translated code, instruction by
// instruction (the listing's log_call macro and each body), with their
// charges by the MC68000 timing tables.
#include "guestbench/fe_listing_doubles.h"

#include "guestbench/guestbench.h"
#include "runtime/glue_helpers.h"

namespace fe_listing_doubles {

namespace {

constexpr uint32_t kLogPtr = 0xFFF000;       // CALL_LOG_PTR
constexpr uint32_t kSpriteCount = 0xFFEFFE;  // SPRITE_COUNT

// MOVE.L A5,-(A7) / MOVEA.L (CALL_LOG_PTR).L,A5
void log_open() {
  M68kCpu& c = g_cpu;
  c.A[7] -= 4; m68k_write32(c.A[7], glue_nz<32>(c.A[5]));                        glue_charge(12);
  c.A[5] = m68k_read32(kLogPtr);                                                  glue_charge(20);
}
// MOVE.L A5,(CALL_LOG_PTR).L / MOVEA.L (A7)+,A5
void log_close() {
  M68kCpu& c = g_cpu;
  m68k_write32(kLogPtr, glue_nz<32>(c.A[5]));                                     glue_charge(20);
  c.A[5] = m68k_read32(c.A[7]); c.A[7] += 4;                                      glue_charge(12);
}
// log_call ADDR: the address word, D0.w, D1.w, D2.l and A0.l into the log.
void log_call(uint16_t address) {
  M68kCpu& c = g_cpu;
  log_open();
  m68k_write16(c.A[5], glue_nz<16>(address)); c.A[5] += 2;                       glue_charge(12);
  m68k_write16(c.A[5], glue_nz<16>(c.D[0])); c.A[5] += 2;                        glue_charge(8);
  m68k_write16(c.A[5], glue_nz<16>(c.D[1])); c.A[5] += 2;                        glue_charge(8);
  m68k_write32(c.A[5], glue_nz<32>(c.D[2])); c.A[5] += 4;                        glue_charge(12);
  m68k_write32(c.A[5], glue_nz<32>(c.A[0])); c.A[5] += 4;                        glue_charge(12);
  log_close();
}

}  // namespace

// JMP (sb_1c82).L; log_call; A2 into the log.
void pool_empty_double() {
  GLUE_ENTER();
  M68kCpu& c = g_cpu;
  glue_charge(12);
  log_call(0x1C82);
  log_open();
  m68k_write32(c.A[5], glue_nz<32>(c.A[2])); c.A[5] += 4;                        glue_charge(12);
  log_close();
  GLUE_RTS(0);
}

// JMP (sb_1d1a).L; log_call; MOVE.W (SPRITE_COUNT).L,D7.
void pool_close_double() {
  GLUE_ENTER();
  glue_charge(12);
  log_call(0x1D1A);
  glue_set<16>(g_cpu.D[7], glue_nz<16>(m68k_read16(kSpriteCount)));              glue_charge(16);
  GLUE_RTS(0);
}

// JMP (sb_1272).L; log_call.
void transfer_double() {
  GLUE_ENTER();
  glue_charge(12);
  log_call(0x1272);
  GLUE_RTS(0);
}

// log_call; D5-D7, A1 and A2 into the log; D5-D7 and A4 left at -1.
void draw_one_double() {
  GLUE_ENTER();
  M68kCpu& c = g_cpu;
  log_call(0x0D0D);
  log_open();
  glue_movem_store(0x00E0, c.A[5], 0);                                            glue_charge(20);
  c.A[5] += 6;                                                                    glue_charge(8);
  m68k_write32(c.A[5], glue_nz<32>(c.A[1])); c.A[5] += 4;                        glue_charge(12);
  m68k_write32(c.A[5], glue_nz<32>(c.A[2])); c.A[5] += 4;                        glue_charge(12);
  log_close();
  c.D[5] = glue_nz<32>(0xFFFFFFFF);                                               glue_charge(4);
  c.D[6] = glue_nz<32>(0xFFFFFFFF);                                               glue_charge(4);
  c.D[7] = glue_nz<32>(0xFFFFFFFF);                                               glue_charge(4);
  c.A[4] = c.D[7];                                                                glue_charge(4);
  GLUE_RTS(0);
}

void override_title_callees() {
  gb_override(0x001C82, pool_empty_double);
  gb_override(0x001D1A, pool_close_double);
  gb_override(0x001272, transfer_double);
}

}  // namespace fe_listing_doubles
