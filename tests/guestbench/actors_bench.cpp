// The translated double of the actor cartridge's sprite part stand-in: the
// same log records, count, registers, flags and charges.
#include "guestbench/actors_bench.h"

#include "runtime/glue_helpers.h"

namespace actors_bench {

// Appends one 8-byte record per piece where the last call stopped, taking D7.w as the piece count
// less one and A1 as the first piece record.
void piece_log_double() {
  GLUE_ENTER();
  M68kCpu& c = g_cpu;
  c.A[2] = m68k_read32(kPieceLogPtr);                                             glue_charge(20);
  for (;;) {
    m68k_write16(c.A[2], glue_nz<16>(c.D[1])); c.A[2] += 2;                       glue_charge(8);
    m68k_write16(c.A[2], glue_nz<16>(c.D[2])); c.A[2] += 2;                       glue_charge(8);
    m68k_write16(c.A[2], glue_nz<16>(c.D[6])); c.A[2] += 2;                       glue_charge(8);
    m68k_write16(c.A[2], glue_nz<16>(m68k_read16(c.A[1]))); c.A[2] += 2;          glue_charge(12);
    // The offset is sign-extended from 16 bits like a d16(A3) displacement, so A3 must hold
    // gram::ram_base on entry.
    const uint32_t count = c.A[3] + uint32_t(int16_t(gram::actor_sprite_count - gram::ram_base));
    m68k_write16(count, glue_add<16>(m68k_read16(count), 1));                     glue_charge(16);
    c.A[1] += 8;                                                                  glue_charge(8);
    // D7.w = 1 logs two pieces, 0 still logs one.
    const bool more = glue_dbf(c.D[7]);                                           glue_charge(10);
    if (!more) break;
  }
  // pieces() reads up to this pointer, so records stay unseen until it is stored.
  m68k_write32(kPieceLogPtr, glue_nz<32>(c.A[2]));                                glue_charge(20);
  GLUE_RTS(0);
}

}  // namespace actors_bench
