// Free band of the first 256 segment records (band_low, band_high): the band
// -setup_word_d .. +setup_word_d narrowed by each actor's lateral offset with
// a margin of 8, then by the bands 64, 128 and 192 records further on, then
// smoothed backwards so that a band narrows by 2 per record before a narrow
// record. The comparisons are the cartridge's 8-bit ones (pass 1 unsigned).
#include "guest/guest_ops.h"
#include "guest/race_setup/race_setup.h"

namespace {

// Pass 1's kinds passed over, in the order compared (after the test for 0).
constexpr uint8_t kPassedOver[7] = {0x8A, 0x82, 0x81, 0xFC, 0xFD, 0xF8, 0xF9};
// Pass 2's exempt marker kinds.
constexpr uint8_t kExempt[6] = {0x86, 0x87, 0x8B, 0x8C, 0x8D, 0x95};
constexpr uint32_t kTableEnd = 0xFF7422;  // record 256

// CMPI.B #k,ea; Bcc: true when equal.
inline bool kind_is(uint32_t at, uint8_t k, uint32_t cycles) {
  // The byte is read again from guest memory for each compare. The flags of the last compare stay
  // set for the caller, and the 10 for the branch is charged whether or not it is taken.
  glue_cmp<8>(m68k_read8(at), k);                                                    glue_charge(cycles);
  glue_charge(10);
  return glue_cc(CC_EQ);
}

}  // namespace

// The passes must run in this order, each over the whole table, because each one reads the edges
// the previous pass left in bytes +14 (low) and +15 (high). D4 and D5 hold the low and high edge
// in passes 1 and 3, but D5 is the byte stride between partner records in pass 2.
void func_00396C() {
  GLUE_ENTER();
  // Pass 1.
  /* 00396C */ A0 = A3V(segment_table);                                             glue_charge(8);
  /* 003970 */ glue_set<16>(D7, glue_nz<16>(0xFF));                                 glue_charge(8);
l_record:
  /* 003974 */ guest_move_d<16>(D5, m68k_read16(A3V(setup_word_d)));                glue_charge(12);
  /* 003978 */ guest_move_d<16>(D4, D5);                                            glue_charge(4);
  /* 00397A */ glue_set<16>(D4, glue_neg<16>(D4));                                  glue_charge(4);
  /* 00397C */ D6 = glue_nz<32>(4);                                                 glue_charge(4);
l_word:
  {
    // D6 runs 4, 2, 0, so the kind and value pairs at +6, +4 and +2 are taken in that order. The
    // order matters because kinds 0xD8 and 0xF6 end the scan: at +6 either one hides the pairs at
    // +4 and +2.
    const uint32_t kind_at = A0 + 2 + glue_sext16(D6);
    glue_nz<8>(m68k_read8(kind_at));                                                glue_charge(14);
    glue_charge(10);
    if (glue_cc(CC_EQ)) goto l_step;
    for (uint8_t k : kPassedOver)
      if (kind_is(kind_at, k, 18)) goto l_step;
    if (kind_is(kind_at, 0x86, 18)) {
      // The whole word is cleared first because the next move fills only its low byte, and the
      // shift would carry a stale high byte into the address. Index $12 becomes $120, the start of
      // the 16-byte entry 18.
      glue_set<16>(D0, glue_clr());                                                 glue_charge(4);
      guest_move_d<8>(D0, m68k_read8(kind_at + 1));                                 glue_charge(14);
      A1 = A3V(track_object_table);                                                 glue_charge(8);
      glue_set<16>(D0, glue_lsl<16>(D0, 4));                                        glue_charge(14);
      A1 += glue_sext16(D0);                                                        glue_charge(8);
      guest_move_d<8>(D0, m68k_read8(A1));                                          glue_charge(8);
      // The doubling stays within 8 bits, so it keeps its sign only for entry bytes from -64 to
      // 63: -10 gives -20.
      glue_set<8>(D0, glue_add<8>(D0, D0));                                         glue_charge(4);
      glue_charge(10);
    } else if (kind_is(kind_at, 0xD8, 18)) {
      // This value replaces the high edge outright, even where it is wider than the edge found so
      // far, and the remaining pairs are skipped. The margin still applies, so 30 is stored as 22.
      guest_move_d<8>(D5, m68k_read8(kind_at + 1));                                 glue_charge(14);
      glue_charge(10);
      goto l_done;
    } else if (kind_is(kind_at, 0xF6, 18)) {
      guest_move_d<8>(D4, m68k_read8(kind_at + 1));                                 glue_charge(14);
      glue_charge(10);
      goto l_done;
    } else {
      guest_move_d<8>(D0, m68k_read8(kind_at + 1));                                 glue_charge(14);
    }
  }
  // The offset v in D0.B: negative ends raise L, positive ones lower U.
  glue_nz<8>(D0);                                                                   glue_charge(4);
  GLUE_BCC_LOCAL(CC_EQ, l_step);
  glue_charge(10);
  if (glue_cc(CC_MI)) {
    // Two negative bytes have the same order unsigned as signed. With L = -60 ($C4), v = -20 ($EC)
    // does not borrow and L becomes -20, while v = -70 ($BA) borrows and is skipped.
    glue_cmp<8>(D0, D4);                                                            glue_charge(4);
    GLUE_BCC_LOCAL(CC_CS, l_step);
    guest_move_d<8>(D4, D0);                                                        glue_charge(4);
    GLUE_BRA_LOCAL(l_step);
  }
  glue_cmp<8>(D0, D5);                                                              glue_charge(4);
  GLUE_BCC_LOCAL(CC_CC, l_step);
  guest_move_d<8>(D5, D0);                                                          glue_charge(4);
l_step:
  glue_set<16>(D6, glue_sub<16>(D6, 2));                                            glue_charge(4);
  GLUE_BCC_LOCAL(CC_PL, l_word);
l_done:
  // L = -20 and U = 30 end as -12 and 22. Only the low bytes are adjusted and stored, so the high
  // byte of setup_word_d does not reach the band.
  glue_set<8>(D4, glue_add<8>(D4, 8));                                              glue_charge(4);
  glue_set<8>(D5, glue_sub<8>(D5, 8));                                              glue_charge(4);
  m68k_write8(A0 + 14, glue_nz<8>(D4));                                             glue_charge(12);
  m68k_write8(A0 + 15, glue_nz<8>(D5));                                             glue_charge(12);
  A0 += 16;                                                                         glue_charge(12);
  GLUE_DBRA(7, l_record);

  // Pass 2: records 64, 128 and 192 places further on, within the 256.
  D5 = glue_nz<32>(0x400000);                                                       glue_charge(12);
  // The swap turns $00400000 into $0040 and the shift makes it $0400: 1,024 bytes, or 64 records
  // of 16.
  glue_swap(D5);                                                                    glue_charge(4);
  glue_set<16>(D5, glue_lsl<16>(D5, 4));                                            glue_charge(14);
  A2 = A3V(segment_table) + 0x1000;                                                 glue_charge(8);
  A0 = A3V(segment_table);                                                          glue_charge(8);
  glue_set<16>(D6, glue_nz<16>(0xFF));                                              glue_charge(8);
l_p2_record:
  A1 = A0;                                                                          glue_charge(4);
  A1 += glue_sext16(D5);                                                            glue_charge(8);
  D7 = glue_nz<32>(3);                                                              glue_charge(4);
l_p2_partner:
  // The fourth partner would lie $1000 bytes on, at or past A2 for every record, so this test ends
  // the loop before D7 runs out. Records 192 to 255 have no partner and keep their pass 1 band.
  glue_cmp<32>(A1, A2);                                                             glue_charge(6);
  GLUE_BCC_LOCAL(CC_PL, l_p2_end);
  // The test looks at the record's own pair at +2, not the partner's, so an exempt record keeps
  // its band against all partners.
  for (uint8_t k : kExempt)
    if (kind_is(A0 + 2, k, 16)) goto l_p2_next;
  guest_move_d<8>(D1, m68k_read8(A1 + 14));                                         glue_charge(12);
  // The larger low edge wins: own -40 against partner -20 gives a difference of 20, so -20 is
  // stored. The sign bit alone decides, which orders the two correctly while they differ by less
  // than 128.
  glue_cmp<8>(D1, m68k_read8(A0 + 14));                                             glue_charge(12);
  glue_charge(10);
  if (!glue_cc(CC_MI)) {
    m68k_write8(A0 + 14, glue_nz<8>(D1));                                           glue_charge(12);
  }
  guest_move_d<8>(D1, m68k_read8(A1 + 15));                                         glue_charge(12);
  glue_cmp<8>(D1, m68k_read8(A0 + 15));                                             glue_charge(12);
  GLUE_BCC_LOCAL(CC_PL, l_p2_next);
  m68k_write8(A0 + 15, glue_nz<8>(D1));                                             glue_charge(12);
l_p2_next:
  A1 += glue_sext16(D5);                                                            glue_charge(8);
  GLUE_DBRA(7, l_p2_partner);
l_p2_end:
  // Partners always lie ahead of A0, so going upwards every partner still holds its pass 1 band
  // when it is read.
  A0 += 16;                                                                         glue_charge(12);
  GLUE_DBRA(6, l_p2_record);

  // Pass 3: backwards from record 255, from -10 / +10.
  A0 = A3V(segment_table);                                                          glue_charge(8);
  // 255 serves both as the loop count and, times 16, as the offset of the last record.
  glue_set<16>(D7, glue_nz<16>(0xFF));                                              glue_charge(8);
  guest_move_d<16>(D0, D7);                                                         glue_charge(4);
  glue_set<16>(D0, glue_lsl<16>(D0, 4));                                            glue_charge(14);
  A0 += glue_sext16(D0);                                                            glue_charge(8);
  D4 = glue_nz<32>(0xFFFFFFF6u);                                                    glue_charge(4);
  D5 = glue_nz<32>(10);                                                             glue_charge(4);
l_p3:
  guest_move_d<8>(D0, m68k_read8(A0 + 14));                                         glue_charge(12);
  // A low edge above D4 is narrower and is taken over at once; one below it lets D4 widen by only
  // 2. If records 255 and 254 both hold -52, they become -12 and -14.
  glue_cmp<8>(D0, D4);                                                              glue_charge(4);
  glue_charge(10);
  if (!glue_cc(CC_EQ)) {
    glue_charge(10);
    if (glue_cc(CC_PL)) {
      guest_move_d<8>(D4, D0);                                                      glue_charge(4);
    } else {
      glue_set<8>(D4, glue_sub<8>(D4, 2));                                          glue_charge(4);
      glue_charge(10);
    }
  }
  m68k_write8(A0 + 14, glue_nz<8>(D4));                                             glue_charge(12);
  guest_move_d<8>(D0, m68k_read8(A0 + 15));                                         glue_charge(12);
  // The mirror case: a smaller high edge is taken over, a larger one moves D5 up by 2, and an
  // equal one leaves it.
  glue_cmp<8>(D0, D5);                                                              glue_charge(4);
  glue_charge(10);
  if (!glue_cc(CC_EQ)) {
    glue_charge(10);
    if (glue_cc(CC_PL)) {
      glue_set<8>(D5, glue_add<8>(D5, 2));                                          glue_charge(4);
    } else {
      guest_move_d<8>(D5, D0);                                                      glue_charge(4);
      glue_charge(10);
    }
  }
  m68k_write8(A0 + 15, glue_nz<8>(D5));                                             glue_charge(12);
  A0 -= 16;                                                                         glue_charge(12);
  GLUE_DBRA(7, l_p3);
  GLUE_RTS(0);
}
