// The password-entry object's state dispatch and its state-0 input: grid
// moves over the key grid (neighbouring cells of one code act as one key),
// the character, delete and cursor keys, the accept key through the
// validation, Start to cancel; the common endings that arm the release wait.
// A grid line made of one code only (the start key's) gives a move nothing
// to stop at: the search then runs on as the cartridge's does, yielding to
// the host on every pass once it has gone round the line.
#include "guest/password/password.h"
#include "guest/guest_ops.h"
#include "guest/sprites/span.h"

namespace {

using Obj = PasswordEntryObject;

constexpr uint32_t kStateTable = 0x024632;  // ROM: six handler longs, states 0-5
constexpr uint32_t kKeyGrid = 0x024710;     // ROM: 3 rows of 13 key codes
constexpr uint16_t kRows = 3, kColumns = 13;

// The four writes of a cursor move (D0.w = the new cursor): +14, the release
// countdown, vblank_counter := 31 so that the cursor shows at once, and the
// fresh flag cleared.
inline void cursor_moved() {
  m68k_write16(A4 + Obj::cursor, glue_nz<16>(D0));                            glue_charge(12);
  m68k_write16(A4 + Obj::countdown, glue_nz<16>(1));                          glue_charge(16);
  m68k_write16(gram::vblank_counter, glue_nz<16>(31));                        glue_charge(20);
  m68k_read8(A4 + Obj::fresh); m68k_write8(A4 + Obj::fresh, glue_clr());      glue_charge(16);
}

}  // namespace

// A4 = the entry object, D0.w = the pad byte: jumps to the handler of state
// word +0 through the table at $024632. D1.w = 4 x state, A0 = the handler.
void func_024628() {
  GLUE_ENTER();
  /* 024628 */ guest_move_d<16>(D1, m68k_read16(A4 + Obj::state));               glue_charge(8);
  /* 02462A */ glue_set<16>(D1, glue_lsl<16>(D1, 2));                            glue_charge(10);
  /* 02462C */ A0 = m68k_read32(kStateTable + glue_sext16(D1));                  glue_charge(18);
  /* 024630 */ GLUE_JMP_DYN(8, 0, A0);
}

// State 0: a direction moves the grid cursor one key (Up, Down, Left, Right
// in that order of precedence, each wrapping), else the buttons act.
void func_024686() {
  GLUE_ENTER();
  /* 024686 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                      glue_charge(8);
  /* 02468A */ GLUE_BCC(CC_EQ, 0247BA);
  /* 02468E */ m68k_write16(A4 + Obj::last_pad, glue_nz<16>(D0));                glue_charge(12);
  /* 024692 */ guest_move_d<16>(D1, m68k_read16(A4 + Obj::key));                 glue_charge(12);
  /* 024696 */ guest_move_d<16>(D3, m68k_read16(A4 + Obj::column));              glue_charge(12);
  /* 02469A */ guest_move_d<16>(D4, m68k_read16(A4 + Obj::row));                 glue_charge(12);
  {
    const SpriteSpan s = span_begin(2, 12);
    /* 02469E */ guest_move_d<16>(D2, D0);                                       span_step(s, 4);
    /* 0246A0 */ glue_set<16>(D2, glue_nz<16>(D2 & 0x000F));                    span_step(s, 8);
    span_end(s);
  }
  /* 0246A4 */ GLUE_BCC(CC_EQ, 024738);
  // One pass of the grid search per round (the host counts them).
  uint32_t passes = 0;
step:
  passes += 1;
  /* 0246A8 */ glue_btst(D0, 0);                                                 glue_charge(10);
  /* 0246AC */ GLUE_BCC_LOCAL(CC_EQ, down);
  /* 0246AE */ glue_set<16>(D4, glue_sub<16>(D4, 1));                            glue_charge(4);
  /* 0246B0 */ GLUE_BCC_LOCAL(CC_PL, cell);
  /* 0246B2 */ guest_move_d<16>(D4, 2);                                          glue_charge(8);
  /* 0246B6 */ GLUE_BRA_LOCAL(cell);
down:
  /* 0246B8 */ glue_btst(D0, 1);                                                 glue_charge(10);
  /* 0246BC */ GLUE_BCC_LOCAL(CC_EQ, left);
  {
    const SpriteSpan s = span_begin(2, 12);
    /* 0246BE */ glue_set<16>(D4, glue_add<16>(D4, 1));                          span_step(s, 4);
    /* 0246C0 */ glue_cmp<16>(D4, 3);                                            span_step(s, 8);
    span_end(s);
  }
  /* 0246C4 */ GLUE_BCC_LOCAL(CC_NE, cell);
  /* 0246C6 */ glue_set<16>(D4, glue_clr());                                     glue_charge(4);
  /* 0246C8 */ GLUE_BRA_LOCAL(cell);
left:
  /* 0246CA */ glue_btst(D0, 2);                                                 glue_charge(10);
  /* 0246CE */ GLUE_BCC_LOCAL(CC_EQ, right);
  /* 0246D0 */ glue_set<16>(D3, glue_sub<16>(D3, 1));                            glue_charge(4);
  /* 0246D2 */ GLUE_BCC_LOCAL(CC_PL, cell);
  /* 0246D4 */ guest_move_d<16>(D3, 12);                                         glue_charge(8);
  /* 0246D8 */ GLUE_BRA_LOCAL(cell);
right:
  {
    const SpriteSpan s = span_begin(2, 12);
    /* 0246DA */ glue_set<16>(D3, glue_add<16>(D3, 1));                          span_step(s, 4);
    /* 0246DC */ glue_cmp<16>(D3, 13);                                           span_step(s, 8);
    span_end(s);
  }
  /* 0246E0 */ GLUE_BCC_LOCAL(CC_NE, cell);
  /* 0246E2 */ glue_set<16>(D3, glue_clr());                                     glue_charge(4);
cell:
  /* 0246E4 */ guest_move_d<16>(D2, D4);                                         glue_charge(4);
  /* 0246E6 */ D2 = glue_mulu(D2, 13);                                           glue_charge(mulu_cycles(13) + 4);
  /* 0246EA */ glue_set<16>(D2, glue_add<16>(D2, D3));                           glue_charge(4);
  /* 0246EC */ guest_move_d<8>(D2, m68k_read8(kKeyGrid + glue_sext16(D2)));     glue_charge(14);
  /* 0246F0 */ glue_cmp<16>(D2, D1);                                             glue_charge(4);
  {
    const bool same = glue_cc(CC_EQ);                                         glue_charge(10);
    // 0246F2: BEQ.S back. Past a whole round of the line every further pass
    // can only meet the same code again: let the host run frames meanwhile.
    if (same) {
      const bool vertical = (D0 & 0x3) != 0;
      if (passes > (vertical ? kRows : kColumns)) glue_wait_loop_yield();
      goto step;
    }
  }
  /* 0246F4 */ m68k_write16(A4 + Obj::key, glue_nz<16>(D2));                     glue_charge(12);
  /* 0246F8 */ m68k_write16(A4 + Obj::column, glue_nz<16>(D3));                  glue_charge(12);
  /* 0246FC */ m68k_write16(A4 + Obj::row, glue_nz<16>(D4));                     glue_charge(12);
  /* 024700 */ GLUE_BRA(024704);
}

// Arms the release wait: +10 := 1, then state + 1 (func_02470A).
void func_024704() {
  GLUE_ENTER();
  /* 024704 */ m68k_write16(A4 + Obj::countdown, glue_nz<16>(1));                glue_charge(16);
  GLUE_FALL(02470A);
}

void func_02470A() {
  GLUE_ENTER();
  /* 02470A */ m68k_write16(A4 + Obj::state, glue_add<16>(m68k_read16(A4 + Obj::state), 1));  glue_charge(12);
  /* 02470C */ GLUE_BRA(0247BA);
}

// The buttons with no direction (D0.w = the pad byte, D1.w = the key code):
// Start cancels; A, B or C acts on the key under the grid cursor.
void func_024738() {
  GLUE_ENTER();
  /* 024738 */ guest_move_d<16>(D2, D1);                                         glue_charge(4);
  /* 02473A */ glue_btst(D0, 7);                                                 glue_charge(10);
  /* 02473E */ GLUE_BCC(CC_NE, 024834);
  /* 024742 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0070));                      glue_charge(8);
  /* 024746 */ GLUE_BCC(CC_EQ, 0247BA);
  /* 024748 */ glue_nz<16>(D2);                                                  glue_charge(4);
  /* 02474A */ GLUE_BCC(CC_EQ, 024804);
  /* 02474E */ guest_move_d<16>(D0, m68k_read16(A4 + Obj::cursor));              glue_charge(12);
  {
    const SpriteSpan s = span_begin(2, 8);
    /* 024752 */ glue_set<16>(D2, glue_sub<16>(D2, 1));                          span_step(s, 4);
    /* 024754 */ A0 = A1;                                                        span_step(s, 4);
    span_end(s);
  }
  /* 024756 */ GLUE_BCC_LOCAL(CC_EQ, del);
  /* 024758 */ glue_set<16>(D2, glue_sub<16>(D2, 1));                            glue_charge(4);
  /* 02475A */ GLUE_BCC(CC_EQ, 0247BE);
  /* 02475C */ glue_set<16>(D2, glue_sub<16>(D2, 1));                            glue_charge(4);
  /* 02475E */ GLUE_BCC(CC_EQ, 0247E2);
  // A character key: code - 4 at the cursor, then the cursor moves right.
  /* 024762 */ glue_nz<8>(m68k_read8(A4 + Obj::fresh));                         glue_charge(12);
  /* 024766 */ GLUE_BCC_LOCAL(CC_EQ, put);
  /* 024768 */ GLUE_BSR_S(024768, 0247A0);
put:
  /* 02476A */ glue_set<16>(D1, glue_sub<16>(D1, 4));                            glue_charge(4);
  /* 02476C */ m68k_write8(A0 + glue_sext16(D0), glue_nz<8>(D1));               glue_charge(14);
  /* 024770 */ GLUE_BRA(0247BE);
  // Delete: the character under the cursor, else the one before it.
del:
  /* 024774 */ glue_nz<8>(m68k_read8(A4 + Obj::fresh));                         glue_charge(12);
  /* 024778 */ GLUE_BCC_LOCAL(CC_EQ, look);
  /* 02477A */ GLUE_BSR_S(02477A, 0247A0);
look:
  /* 02477C */ glue_nz<8>(m68k_read8(A0 + glue_sext16(D0)));                    glue_charge(14);
  /* 024780 */ GLUE_BCC_LOCAL(CC_EQ, back);
  /* 024784 */ m68k_read8(A0 + glue_sext16(D0)); m68k_write8(A0 + glue_sext16(D0), glue_clr());  glue_charge(18);
  /* 024788 */ GLUE_BRA(024704);
back:
  /* 02478C */ glue_nz<16>(D0);                                                  glue_charge(4);
  /* 02478E */ GLUE_BCC(CC_EQ, 024704);
  /* 024792 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                            glue_charge(4);
  /* 024794 */ m68k_write16(A4 + Obj::cursor, glue_nz<16>(D0));                  glue_charge(12);
  /* 024798 */ m68k_read8(A0 + glue_sext16(D0)); m68k_write8(A0 + glue_sext16(D0), glue_clr());  glue_charge(18);
  /* 02479C */ GLUE_BRA(024704);
}

// Clears the 16 characters at A0, the fresh flag and the cursor; D0.w = 0,
// A0 kept.
void func_0247A0() {
  GLUE_ENTER();
  /* 0247A0 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A0));                       glue_charge(12);
  /* 0247A2 */ m68k_read8(A4 + Obj::fresh); m68k_write8(A4 + Obj::fresh, glue_clr());  glue_charge(16);
  /* 0247A6 */ guest_move_d<16>(D0, 15);                                         glue_charge(8);
clear:
  /* 0247AA */ m68k_read8(A0); m68k_write8(A0, glue_clr()); A0 += 1;            glue_charge(12);
  /* 0247AC */ GLUE_DBRA(0, clear);
  /* 0247B0 */ glue_set<16>(D0, glue_clr());                                     glue_charge(4);
  /* 0247B2 */ m68k_write16(A4 + Obj::cursor, glue_nz<16>(D0));                  glue_charge(12);
  /* 0247B6 */ A0 = m68k_read32(A7); A7 += 4;                                    glue_charge(12);
  /* 0247B8 */ GLUE_RTS(0);
}

// The handlers' common return: D0.w = 0.
void func_0247BA() {
  GLUE_ENTER();
  /* 0247BA */ glue_set<16>(D0, glue_clr());                                     glue_charge(4);
  /* 0247BC */ GLUE_RTS(0);
}

// Cursor right (D0.w = the cursor); at 15 only the release wait.
void func_0247BE() {
  GLUE_ENTER();
  /* 0247BE */ glue_cmp<16>(D0, 15);                                             glue_charge(8);
  /* 0247C2 */ GLUE_BCC(CC_EQ, 024704);
  /* 0247C6 */ glue_set<16>(D0, glue_add<16>(D0, 1));                            glue_charge(4);
  /* 0247C8 */ cursor_moved();
  /* 0247DE */ GLUE_BRA(02470A);
}

// Cursor left; at 0 only the release wait.
void func_0247E2() {
  GLUE_ENTER();
  /* 0247E2 */ glue_nz<16>(D0);                                                  glue_charge(4);
  /* 0247E4 */ GLUE_BCC(CC_EQ, 024704);
  /* 0247E8 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                            glue_charge(4);
  /* 0247EA */ cursor_moved();
  /* 024800 */ GLUE_BRA(02470A);
}

// The accept key: the validation on the area at A1 (its lowest group at
// +36); state 5 when it passes, else the error mark and state 3.
void func_024804() {
  GLUE_ENTER();
  /* 024804 */ A7 = glue_movem_predec(0x7F00, A7, 0);                            glue_charge(36);  // d1-d7 (words)
  /* 024808 */ A7 = glue_movem_predec(0x00E0, A7, 1);                            glue_charge(32);  // a0-a2
  /* 02480C */ A0 = A1;                                                          glue_charge(4);
  /* 02480E */ GLUE_BSR_W(02480E, 023594);
  /* 024812 */ A7 = glue_movem_load(0x0700, A7, 1);                              glue_charge(36);  // a0-a2
  /* 024816 */ A7 = glue_movem_load(0x00FE, A7, 0);                              glue_charge(40);  // d1-d7 (words)
  /* 02481A */ glue_nz<16>(D0);                                                  glue_charge(4);
  /* 02481C */ GLUE_BCC_LOCAL(CC_EQ, refused);
  /* 02481E */ m68k_write16(A4 + Obj::state, glue_nz<16>(5));                    glue_charge(12);
  /* 024822 */ GLUE_BRA(0247BA);
refused:
  /* 024824 */ m68k_read8(A4 + Obj::error_mark); m68k_write8(A4 + Obj::error_mark, 0xFF);  glue_charge(16);
  /* 024828 */ m68k_write16(A4 + Obj::countdown, glue_nz<16>(1));                glue_charge(16);
  /* 02482E */ m68k_write16(A4 + Obj::state, glue_nz<16>(3));                    glue_charge(12);
  /* 024832 */ GLUE_BRA(0247BA);
}

// Start: state 4, the scene ends cancelled next frame.
void func_024834() {
  GLUE_ENTER();
  /* 024834 */ m68k_write16(A4 + Obj::state, glue_nz<16>(4));                    glue_charge(12);
  /* 024838 */ GLUE_BRA(0247BA);
}
