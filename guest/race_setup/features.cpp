// Track feature list: the list of 4-byte entries chosen by the track record
// and title_option rewrites actor words and style_index of runs of segments
// (FC and F8 sections, road styles, roadside pairs, plain markers) and builds
// up to 64 TrackObjects. Every segment write goes to the record and to its
// second copy 16 x segment_count bytes further on.
#include "guest/boot/boot.h"
#include "guest/race_setup/race_setup.h"
#include "guest/guest_ops.h"

namespace {

// The order here is the compare order and so affects the charged cycles: each miss costs 18, so
// $FC is found on the first compare and $09 only on the thirteenth. The scan in func_003AFA has
// the bound 13 written out, so both must change together.
constexpr uint32_t kKinds[13] = {0xFC, 0xF8, 0x02, 0x86, 0x81, 0x03, 0x04, 0x05, 0x0A, 0x06, 0x07, 0x08, 0x09};
constexpr uint32_t kHandler86 = 0x00E436;
constexpr uint32_t kHandler81 = 0x00E46C;

// W(o + k) := v: MOVE.W v,k(A0,D3.W) then MOVE.W v,k(A1,D3.W).
inline void both(uint32_t k, uint32_t v, uint32_t cycles = 18) {
  // The offset in D3 is sign-extended, so it must stay below 0x8000 or the store lands in front of
  // the table. A k of 16 or more reaches into the following segment. The store also sets the flags
  // from v, so a caller has to test its counter before the next store.
  m68k_write16(A0 + k + glue_sext16(D3), glue_nz<16>(v));                           glue_charge(cycles);
  m68k_write16(A1 + k + glue_sext16(D3), glue_nz<16>(v));                           glue_charge(cycles);
}
// This add sets flags too, which is why pair_run steps the offset first and counts down last: its
// exit test must see the flags of the count.
inline void step_offset(uint32_t by) { glue_set<16>(D3, glue_add<16>(D3, by));      glue_charge(8); }
inline void count_down() { glue_set<16>(D7, glue_sub<16>(D7, 1));                    glue_charge(4); }

// D3 := o, D7 := c; then c - 1 with its flags (MI when c = 0).
inline void take_count(bool minus_one) {
  guest_move_d<16>(D3, D0);                                                         glue_charge(4);
  guest_move_d<16>(D7, D2);                                                         glue_charge(4);
  // The count is the low byte of the entry's second word, whose high byte is the kind: 0x0605
  // gives kind $06 and c = 5. The mask leaves Z set for c = 0, which pair_run tests.
  glue_set<16>(D7, glue_nz<16>(D7 & 0xFF));                                         glue_charge(8);
  if (minus_one) count_down();
}

// The roadside pairs: words of the A and B steps; `clear` for $08/$09, which
// clear the other actor words; `b2_next` for $06, whose B2 step writes actor_a
// of the following segment.
struct Pair {
  uint16_t a, b;
  bool clear, b2_next;
};
// Indexed by kind - 6, so the rows must stay in the order $06, $07, $08, $09.
constexpr Pair kPairs[4] = {
    {0xBD14, 0xBDEC, false, true}, {0x8414, 0x83EC, false, false},
    {0xBD14, 0xBDEC, true, false}, {0x8414, 0x83EC, true, false}};

// With one player, A puts its word at +4 and B at +6; without `clear` the other words keep what
// earlier entries wrote. With two players both steps use an actor_a word, and each step also
// handles the skipped segment through offsets 18 to 22, at the least clearing its +6 word.
void pair_step(const Pair& p, bool b_step, bool two_players) {
  const uint16_t w = b_step ? p.b : p.a;
  if (p.clear) {
    both(2, 0);
    both(4, (b_step && !two_players) ? 0 : w);
    both(6, (b_step && !two_players) ? w : 0);
    if (two_players) {
      both(18, 0);
      both(20, 0);
      both(22, 0);
    }
  } else if (!two_players) {
    both(b_step ? 6 : 4, w);
  } else {
    // Offset 20 is 16 + 4, the +4 word of the next segment. For $06 with c = 4, A2 writes segment
    // 0 and B2, standing on segment 2, writes segment 3.
    both((b_step && p.b2_next) ? 20 : 4, w);
    both(22, 0);
  }
}

// Kinds $06-$09: one player alternately A and B steps over c segments, two
// players c >> 1 steps A2/B2 over every second segment.
void pair_run(const Pair& p) {
  take_count(false);
  glue_charge(10);
  if (glue_cc(CC_EQ)) return;
  glue_nz<16>(m68k_read16(A3V(two_player_flag)));                                   glue_charge(12);
  glue_charge(10);
  const bool two = !glue_cc(CC_EQ);
  if (two) {
    // Each two-player step covers two segments, so an odd last one is left alone: c = 5 gives two
    // steps over four segments, and c = 1 gives none.
    glue_set<16>(D7, glue_lsr<16>(D7, 1));                                          glue_charge(8);
    glue_charge(10);
    if (glue_cc(CC_EQ)) return;
  }
  for (;;) {
    pair_step(p, false, two);
    step_offset(two ? 32 : 16);
    count_down();
    glue_charge(10);
    if (glue_cc(CC_EQ)) return;
    pair_step(p, true, two);
    step_offset(two ? 32 : 16);
    count_down();
    glue_charge(10);
    if (glue_cc(CC_EQ)) {
      glue_charge(10);  // bra.w to the next entry
      return;
    }
  }
}

}  // namespace

// Takes the list pointer from the track record at 64 + 4 x title_option; option 2 reads the long
// at +72. Options 0 to 3 fill +64 to +79, and +80 is already the handling pointer used by
// func_0089BC. A1 is formed with a sign-extended word, so segment_count must stay below 2048.
void func_003AFA() {
  GLUE_ENTER();
  /* 003AFA */ m68k_write16(A3V(track_object_count), glue_clr());                       glue_charge(16);
  /* 003AFE */ guest_move_d<16>(D0, m68k_read16(A3V(title_option)));                    glue_charge(12);
  /* 003B02 */ glue_set<16>(D0, glue_lsl<16>(D0, 2));                                   glue_charge(10);
  /* 003B04 */ A2 = m68k_read32(A3V(track_record_ptr));                                 glue_charge(16);
  /* 003B08 */ A2 = m68k_read32(A2 + 64 + glue_sext16(D0));                             glue_charge(18);
  /* 003B0C */ A0 = A3V(segment_table);                                                 glue_charge(8);
  /* 003B10 */ A1 = A0;                                                                 glue_charge(4);
  /* 003B12 */ guest_move_d<16>(D1, m68k_read16(A3V(segment_count)));                   glue_charge(12);
  /* 003B16 */ glue_set<16>(D1, glue_lsl<16>(D1, 4));                                   glue_charge(14);
  /* 003B18 */ A1 += glue_sext16(D1);                                                   glue_charge(8);
// Each entry is two words: the byte offset of its start segment, then kind and count or parameter.
// Entries apply in list order, so a later one overwrites what an earlier one wrote to the same
// words.
l_entry:
  /* 003B1A */ guest_move_d<16>(D0, m68k_read16(A2)); A2 += 2;                          glue_charge(8);
  /* 003B1C */ glue_cmp<16>(D0, 0xFFFF);                                                glue_charge(8);
  /* 003B20 */ glue_charge(10);
  // The terminator is a single word, tested before the second word is read.
  if (glue_cc(CC_EQ)) GLUE_RTS(0);
  guest_move_d<16>(D1, m68k_read16(A2)); A2 += 2;                                       glue_charge(8);
  guest_move_d<16>(D2, D1);                                                             glue_charge(4);
  glue_set<16>(D1, glue_lsr<16>(D1, 8));                                                glue_charge(22);
  {
    // Stays -1 when nothing matches, which leads to the default case.
    int kind = -1;
    for (int i = 0; i < 13; i++) {
      glue_cmp<16>(D1, kKinds[i]);                                                      glue_charge(8);
      glue_charge(10);
      if (glue_cc(CC_EQ)) {
        kind = int(kKinds[i]);
        break;
      }
    }
    switch (kind) {
      case 0xFC: {  // FC section
        take_count(true);
        glue_charge(10);
        if (glue_cc(CC_MI)) goto l_entry;
        glue_set<16>(D4, glue_nz<16>(0xFC00));                                          glue_charge(8);
        D5 = glue_nz<32>(0);                                                            glue_charge(4);
        both(2, D4, 14);
        both(4, D5, 14);
        both(6, D5, 14);
        // Runs c times, setting the style of the current segment and the actor words of the next.
        // For c = 3, segments 0 to 2 get style 2, and the +2 words of segments 0 to 3 end as FC00,
        // 8200, 0, FD00.
        for (;;) {
          both(8, 2);
          step_offset(16);
          // The parity is that of the remaining count, not of the position, so the 8200 pattern is
          // fixed relative to the section's end.
          glue_btst(D7, 0);                                                             glue_charge(10);
          glue_charge(10);
          if (glue_cc(CC_EQ)) {
            both(2, 0x8200);
            glue_charge(10);
          } else {
            both(2, D5, 14);
          }
          both(4, D5, 14);
          both(6, D5, 14);
          const bool more = glue_dbf(D7);
          glue_charge(10);
          if (!more) break;
        }
        // Replaces the 8200 that the last pass, with D7 = 0, has just stored here.
        both(2, 0xFD00);
        both(4, D5, 14);
        both(6, D5, 14);
        break;
      }
      case 0xF8: {  // F8 section
        // The start segment is written even for c = 0. The loop then adds c more, and F900 goes on
        // the one after: c = 3 gives F800 at segment 0, zeros at 1 to 3 and F900 at 4, whose other
        // words stay as they were.
        take_count(false);
        both(2, 0xF800);
        both(4, 0);
        both(6, 0);
        both(8, 3);
        step_offset(16);
        count_down();
        glue_charge(10);
        if (!glue_cc(CC_MI)) {
          for (;;) {
            both(2, 0);
            both(4, 0);
            both(6, 0);
            both(8, 3);
            step_offset(16);
            const bool more = glue_dbf(D7);
            glue_charge(10);
            if (!more) break;
          }
        }
        both(2, 0xF900);
        break;
      }
      // One segment only; the count byte is ignored.
      case 0x02:
        guest_move_d<16>(D3, D0);                                                       glue_charge(4);
        both(2, 0);
        both(8, 4);
        break;
      case 0x03:
      case 0x0A: {
        take_count(true);
        glue_charge(10);
        if (glue_cc(CC_MI)) goto l_entry;
        if (kind == 0x03) {
          glue_set<16>(D4, glue_nz<16>(5));                                             glue_charge(8);
        }
        for (;;) {
          if (kind == 0x03) {
            both(8, D4, 14);
          } else {
            both(6, 0);
          }
          step_offset(16);
          const bool more = glue_dbf(D7);
          glue_charge(10);
          if (!more) break;
        }
        break;
      }
      // These kinds write nothing, but must be matched here or the default case would store them
      // as markers.
      case 0x04:
      case 0x05:
        goto l_entry;
      case 0x86:
      case 0x81: {  // track objects
        guest_move_d<16>(D4, m68k_read16(A3V(track_object_count)));                     glue_charge(12);
        // The count is raised before the limit check, while D4 keeps the old value as this
        // object's index.
        m68k_write16(A3V(track_object_count), glue_add<16>(m68k_read16(A3V(track_object_count)), 1));  glue_charge(16);
        glue_cmp<16>(D4, kTrackObjectLimit);                                            glue_charge(8);
        glue_charge(10);
        if (!glue_cc(CC_LT)) {
          glue_charge(12);
          /* 004088 */ GLUE_ILLEGAL(004088);
        }
        guest_move_d<16>(D3, D0);                                                       glue_charge(4);
        guest_move_d<16>(D5, D4);                                                       glue_charge(4);
        // The marker word joins kind and index, so index 3 of kind $86 gives 0x8603. Both segment
        // copies get the same word and thus share one object.
        glue_set<16>(D5, glue_nz<16>(D5 | uint32_t(kind) << 8));                        glue_charge(8);
        both(2, D5, 14);
        A4 = A3V(track_object_table);                                                   glue_charge(8);
        glue_set<16>(D4, glue_lsl<16>(D4, 4));                                          glue_charge(14);
        A4 += glue_sext16(D4);                                                          glue_charge(8);
        guest_move_d<16>(D5, D2);                                                       glue_charge(4);
        // Moves the entry's low byte to the high byte and drops the kind: 0x8640 becomes 0x4000.
        glue_set<16>(D5, glue_lsl<16>(D5, 8));                                          glue_charge(22);
        m68k_write16(A4, glue_nz<16>(D5));                                              glue_charge(8);
        m68k_write16(A4 + 2, glue_clr());                                               glue_charge(16);
        m68k_write16(A4 + 8, glue_clr());                                               glue_charge(16);
        if (kind == 0x86) {
          m68k_write16(A4 + 6, glue_clr());                                             glue_charge(16);
          m68k_write16(A4 + 10, glue_clr());                                            glue_charge(16);
          m68k_write32(A4 + 12, glue_nz<32>(kHandler86));                               glue_charge(28);
        } else {
          /* 003D28 */ GLUE_JSR_L(003D28, 004430);
          /* 003D2E */ glue_set<16>(D0, glue_nz<16>(D0 & 0x7FF));                       glue_charge(8);
          // The masked result is 0 to 2047, so the stored word lies between 100 and 2147. D0 no
          // longer holds the entry's offset, which is why the segment words were written before
          // the call.
          glue_set<16>(D0, glue_add<16>(D0, 100));                                      glue_charge(8);
          m68k_write16(A4 + 10, glue_nz<16>(D0));                                       glue_charge(12);
          m68k_write16(A4 + 6, glue_nz<16>(0x9F));                                      glue_charge(16);
          m68k_write32(A4 + 12, glue_nz<32>(kHandler81));                               glue_charge(28);
        }
        break;
      }
      case 0x06:
      case 0x07:
      case 0x08:
      case 0x09:
        pair_run(kPairs[kind - 6]);
        goto l_entry;
      default:  // the entry's second word as marker_actor of its start segment
        m68k_write16(A0 + 2 + glue_sext16(D0), glue_nz<16>(D2));                        glue_charge(14);
        m68k_write16(A1 + 2 + glue_sext16(D0), glue_nz<16>(D2));                        glue_charge(14);
        break;
    }
  }
  glue_charge(10);  // bra.w to the next entry
  goto l_entry;
}
