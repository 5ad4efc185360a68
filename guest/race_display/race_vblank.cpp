// The race vertical-interrupt handler: in every vertical interrupt of a race
// it takes the Z80 bus and opens a DMA bracket, then either uploads the frame
// the frame body finished, or (a spare interrupt) sends a pending palette, or
// runs player 2's window upload or the dashboard driver and the flash and
// indicator colours. Every run then closes the bracket, re-arms the race
// horizontal interrupt (A5 and the line-table pointer), ticks the race sound
// effects, runs the palette work, keeps the transfer peak, notes the uploaded
// positions, runs the race logic and copies the pad bytes.
//
// The handler long of the vertical trampoline holds the light path $0049CC
// while the handler runs and $004714 again at its end; the game layer's frame
// start takes either value as the sign of the race screen. A5 is left to the
// horizontal routine and is not saved.
#include "guest/guest_ops.h"
#include "guest/routines.h"

namespace {

constexpr uint16_t kSave14 = 0xFFFA;  // D0-D7/A0-A4/A6 (predecrement list reversed)
constexpr uint16_t kLoad14 = 0x5FFF;
constexpr uint32_t kLightPath = 0x0049CC;
constexpr uint32_t kHandler = 0x004714;
constexpr uint32_t kFlashPattern = 0x0049BC;  // 16 ROM bytes behind the RTE: non-zero selects $0CCC
constexpr uint32_t kBusReq = 0xA11100;
constexpr uint32_t kP1 = gram::player1_record, kP2 = gram::player2_record;

// Steps 13.5 and 30: both indicators back to colour $000A shown, both requests cleared.
inline void indicator_reset() {
  m68k_write16(A3V(indicator_shown), glue_nz<16>(0xFFFF));                                             glue_charge(16);
  m68k_write16(A3V(indicator_shown_p2), glue_nz<16>(0xFFFF));                                          glue_charge(16);
  clr_w<kP1 + gram::pr_indicator_request>();
  clr_w<kP2 + gram::pr_indicator_request>();
}

// Step 20, one player: the colour is written only when the request changed.
template <uint32_t Request, uint32_t Shown>
inline void indicator(uint32_t command) {
  glue_nz<16>(m68k_read16(at3<Request>()));                                                            glue_charge(12);
  const bool asked = !glue_cc(CC_EQ);                                                                  glue_charge(10);
  glue_nz<16>(m68k_read16(at3<Shown>()));                                                              glue_charge(12);
  if (!asked) {
    const bool shown_a = glue_cc(CC_MI);                                                               glue_charge(10);
    if (shown_a) return;
    m68k_write32(A6 + 4, glue_nz<32>(command));                                                        glue_charge(24);
    m68k_write16(at3<Shown>(), glue_nz<16>(0xFFFF));                                                   glue_charge(16);
    m68k_write16(A6, glue_nz<16>(0x000A));                                                             glue_charge(12);
    glue_charge(10);  // bra.s past the other case
    return;
  }
  const bool shown_e = glue_cc(CC_EQ);                                                                 glue_charge(10);
  if (shown_e) return;
  m68k_write32(A6 + 4, glue_nz<32>(command));                                                          glue_charge(24);
  m68k_read16(at3<Shown>()); m68k_write16(at3<Shown>(), glue_clr());                                   glue_charge(16);
  m68k_write16(A6, glue_nz<16>(0x000E));                                                               glue_charge(12);
}

// Step 34, one player: $FF when the position ran more than D1 ($4000) past
// the one last uploaded, signed.
template <uint32_t Record, uint32_t Flag>
inline void ahead() {
  D0 = glue_nz<32>(m68k_read32(at3<Record + gram::pr_position_copy>()));                               glue_charge(16);
  D0 = glue_sub<32>(D0, m68k_read32(at3<Record + gram::pr_uploaded_position>()));                      glue_charge(18);
  glue_cmp<32>(D0, D1);                                                                                glue_charge(6);
  const bool gt = glue_cc(CC_GT);
  glue_set<8>(D0, gt ? 0xFF : 0x00);                                                                   glue_charge(gt ? 6 : 4);
  m68k_write8(at3<Flag>(), glue_nz<8>(D0));                                                            glue_charge(12);
}

// Step 13.1: D7.W := $0240 and DBF D7 on itself, 577 passes, as one register
// span when the budget allows.
inline void palette_wait() {
  glue_set<16>(D7, glue_nz<16>(0x0240));                                                               glue_charge(8);
  if (glue_span_ready(5770)) {
    glue_set<16>(D7, 0xFFFF);
    glue_span_charge(577, 5770);
    return;
  }
  while (glue_dbf(D7)) glue_charge(10);
  glue_charge(10);
}

}  // namespace

void func_004714() {
  GLUE_ENTER();
  // 1-4. Registers saved (not A5), interrupts masked, the light path installed, A3.
  /* 004714 */ A7 = glue_movem_predec(kSave14, A7, 1);                                                 glue_charge(120);
  /* 004718 */ g_cpu.SR = 0x2700;                                                                      glue_charge(16);
  /* 00471C */ m68k_write32_FF01EC(kLightPath); glue_nz<32>(kLightPath);                               glue_charge(28);
  /* 004726 */ A3 = gram::ram_base;                                                                    glue_charge(12);
  // 5-6. The Z80 bus, and DMA enabled in register 1.
  /* 00472C */ GLUE_JSR_L(00472C, 00119A);
  /* 004732 */ m68k_write16(gram::vdp_reg1_shadow, glue_nz<16>(m68k_read16(gram::vdp_reg1_shadow) | 0x0010)); glue_charge(24);
  /* 00473A */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(gram::vdp_reg1_shadow)));                  glue_charge(24);
  // 7-10. The counters, and the ready byte and tick as found.
  /* 004742 */ m68k_write16(gram::vblank_counter, glue_add<16>(m68k_read16(gram::vblank_counter), 1)); glue_charge(20);
  /* 004748 */ m68k_write16(A3V(race_vblank_count), glue_add<16>(m68k_read16(A3V(race_vblank_count)), 1)); glue_charge(16);
  /* 00474C */ m68k_write8(A3V(race_vblank_tick), glue_add<8>(m68k_read8(A3V(race_vblank_tick)), 1)); glue_charge(16);
  /* 004750 */ m68k_write16(A3V(frame_ready_snapshot), glue_nz<16>(m68k_read16(A3V(race_frame_ready)))); glue_charge(20);
  // 11. The three tallies.
  /* 004756 */ clr_w<gram::vblank_dma_tally>();
  /* 00475A */ clr_w<gram::vblank_dma_tally_p1>();
  /* 00475E */ clr_w<gram::vblank_dma_tally_p2>();
  // 12. A finished frame: its upload, and the ready byte cleared.
  /* 004762 */ glue_nz<8>(m68k_read8(A3V(race_frame_ready)));                                          glue_charge(12);
  /* 004766 */ GLUE_BCC_LOCAL(CC_EQ, l_004774);
  /* 004768 */ GLUE_BSR_W(004768, 004A24);
  /* 00476C */ clr_b<gram::race_frame_ready>();
  /* 004770 */ GLUE_BRA_LOCAL(l_004878);
l_004774:
  // 13. Spare: a pending palette waits 577 passes, is flushed, the colours
  // are placed and the indicators reset.
  /* 004774 */ glue_nz<8>(m68k_read8(A3V(palette_upload_pending)));                                    glue_charge(12);
  /* 004778 */ GLUE_BCC_LOCAL(CC_EQ, l_0047A8);
  /* 00477A */ palette_wait();
  /* 004782 */ GLUE_JSR_L(004782, 0012F0);
  /* 004788 */ clr_b<gram::palette_upload_pending>();
  /* 00478C */ GLUE_BSR_W(00478C, 005218);
  /* 004790 */ indicator_reset();
  /* 0047A4 */ GLUE_BRA_LOCAL(l_004878);
l_0047A8:
  // 14. No uploads once the fade state is negative.
  /* 0047A8 */ glue_nz<16>(m68k_read16(A3V(race_fade_state)));                                         glue_charge(12);
  /* 0047AC */ GLUE_BCC_LOCAL(CC_MI, l_004878);
  // 15-17. Player 2's window, or else the dashboard.
  /* 0047B0 */ glue_set<8>(D4, 0x00);                                                                  glue_charge(4);
  /* 0047B2 */ glue_nz<8>(m68k_read8(A3V(p2_view_ready)));                                             glue_charge(12);
  /* 0047B6 */ GLUE_BCC_LOCAL(CC_EQ, l_0047BC);
  /* 0047B8 */ GLUE_BSR_W(0047B8, 0052C2);
l_0047BC:
  /* 0047BC */ glue_nz<8>(D4);                                                                         glue_charge(4);
  /* 0047BE */ GLUE_BCC_LOCAL(CC_NE, l_0047C6);
  /* 0047C0 */ GLUE_JSR_L(0047C0, 00E4A0);
l_0047C6:
  // 18. No colour effects while fading or paused.
  /* 0047C6 */ glue_nz<16>(m68k_read16(A3V(race_fade_mode)));                                          glue_charge(12);
  /* 0047CA */ GLUE_BCC_LOCAL(CC_NE, l_004878);
  /* 0047CE */ glue_nz<16>(m68k_read16(A3V(pause_flag)));                                              glue_charge(12);
  /* 0047D2 */ GLUE_BCC_LOCAL(CC_NE, l_004878);
  // 19. One flash step of colour 63: $0CCC, or the base colour where the
  // pattern byte of the new count is 0.
  /* 0047D6 */ glue_nz<16>(m68k_read16(A3V(flash_countdown)));                                         glue_charge(12);
  /* 0047DA */ GLUE_BCC_LOCAL(CC_EQ, l_004806);
  /* 0047DC */ glue_set<16>(D1, glue_nz<16>(0x0CCC));                                                  glue_charge(8);
  /* 0047E0 */ m68k_write32(A6 + 4, glue_nz<32>(0xC07E0000));                                          glue_charge(24);
  /* 0047E8 */ m68k_write16(A3V(flash_countdown), glue_sub<16>(m68k_read16(A3V(flash_countdown)), 1)); glue_charge(16);
  /* 0047EC */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3V(flash_countdown))));                       glue_charge(12);
  /* 0047F0 */ glue_set<16>(D0, glue_lsr<16>(D0, 1));                                                  glue_charge(8);
  /* 0047F2 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x000F));                                             glue_charge(8);
  /* 0047F6 */ A0 = kFlashPattern;                                                                     glue_charge(8);
  /* 0047FA */ glue_nz<8>(m68k_read8(A0 + glue_sext16(D0)));                                           glue_charge(14);
  /* 0047FE */ GLUE_BCC_LOCAL(CC_NE, l_004804);
  /* 004800 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A3V(flash_base_colour))));                     glue_charge(12);
l_004804:
  /* 004804 */ m68k_write16(A6, glue_nz<16>(D1));                                                      glue_charge(8);
l_004806:
  // 20. The indicator colours 7 and 23, unless the race phase is negative.
  /* 004806 */ glue_nz<16>(m68k_read16(A3V(race_phase)));                                              glue_charge(12);
  /* 00480A */ GLUE_BCC_LOCAL(CC_MI, l_004878);
  /* 00480C */ indicator<kP1 + gram::pr_indicator_request, gram::indicator_shown>(0xC00E0000);
  /* 004842 */ indicator<kP2 + gram::pr_indicator_request, gram::indicator_shown_p2>(0xC02E0000);
l_004878:
  // 21-22. DMA disabled, the Z80 bus released.
  /* 004878 */ m68k_write16(gram::vdp_reg1_shadow, glue_nz<16>(m68k_read16(gram::vdp_reg1_shadow) & 0xFFEF)); glue_charge(24);
  /* 004880 */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(gram::vdp_reg1_shadow)));                  glue_charge(24);
  /* 004888 */ m68k_write16(kBusReq, glue_nz<16>(0x0000));                                             glue_charge(20);
  // 23-27. The horizontal routine's table in A5, a line interrupt on every
  // line, registers 0 and 1 (display on), VSRAM write at 0, interrupts on.
  /* 004890 */ A5 = m68k_read32(gram::hint_table_ptr);                                                 glue_charge(20);
  /* 004896 */ m68k_write16(A6 + 4, glue_nz<16>(0x8A00));                                              glue_charge(16);
  /* 00489C */ m68k_write32(A6 + 4, glue_nz<32>(0x80148164));                                          glue_charge(24);
  /* 0048A4 */ m68k_write32(A6 + 4, glue_nz<32>(0x40000010));                                          glue_charge(24);
  /* 0048AC */ g_cpu.SR = 0x2300;                                                                      glue_charge(16);
  // 28. Two players: the views' line tables (the alternative table for a
  // view flagged in a spare interrupt), and the second view's start.
  /* 0048B0 */ glue_nz<16>(m68k_read16(gram::two_player_flag));                                        glue_charge(16);
  /* 0048B6 */ GLUE_BCC_LOCAL(CC_EQ, l_0048E2);
  /* 0048B8 */ A4 = A5;                                                                                glue_charge(4);
  /* 0048BA */ glue_nz<8>(m68k_read8(gram::frame_ready_snapshot));                                     glue_charge(16);
  /* 0048C0 */ GLUE_BCC_LOCAL(CC_NE, l_0048D6);
  /* 0048C2 */ glue_nz<8>(m68k_read8(A3V(alt_table_flags)));                                           glue_charge(12);
  /* 0048C6 */ GLUE_BCC_LOCAL(CC_EQ, l_0048CC);
  /* 0048C8 */ A5 = m68k_read32(A3V(hint_alt_table_ptr));                                              glue_charge(16);
l_0048CC:
  /* 0048CC */ glue_nz<8>(m68k_read8(A3VO(alt_table_flags, 1)));                                       glue_charge(12);
  /* 0048D0 */ GLUE_BCC_LOCAL(CC_EQ, l_0048D6);
  /* 0048D2 */ A4 = m68k_read32(A3V(hint_alt_table_ptr));                                              glue_charge(16);
l_0048D6:
  /* 0048D6 */ A4 += m68k_read32(gram::hint_second_view_offset);                                       glue_charge(22);
  /* 0048DC */ m68k_write32(gram::hint_line_table_ptr, glue_nz<32>(A4));                               glue_charge(20);
l_0048E2:
  // 29. The race sound-effect ticks while sound_mode and the demonstration
  // word are both 0 (the game layer may force and restore sound_mode around
  // the test).
  /* 0048E2 */ GLUE_HOOK(0048E2);
  /* 0048E2 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3V(sound_mode))));                            glue_charge(12);
  /* 0048E6 */ glue_set<16>(D0, glue_nz<16>(D0 | m68k_read16(A3V(demo_mode))));                        glue_charge(12);
  /* 0048EA */ GLUE_HOOK(0048EA);
  /* 0048EA */ GLUE_BCC_LOCAL(CC_NE, l_00490A);
  /* 0048EC */ A4 = gram::sfx_psg_state;                                                               glue_charge(12);
  /* 0048F2 */ GLUE_JSR_L(0048F2, 070010);
  /* 0048F8 */ A4 = gram::sfx_fm_state;                                                                glue_charge(12);
  /* 0048FE */ GLUE_JSR_L(0048FE, 07001C);
  /* 004904 */ A3 = gram::ram_base;                                                                    glue_charge(12);
l_00490A:
  // 30. The palette work on even counts while fading with nothing pending;
  // the indicators reset either way.
  /* 00490A */ glue_btst(m68k_read8(A3VO(race_vblank_count, 1)), 0);                                   glue_charge(16);
  /* 004910 */ GLUE_BCC_LOCAL(CC_NE, l_00493C);
  /* 004912 */ glue_cmp<16>(m68k_read16(gram::race_fade_state), 1);                                    glue_charge(20);
  /* 00491A */ GLUE_BCC_LOCAL(CC_LT, l_00493C);
  /* 00491C */ glue_nz<8>(m68k_read8(A3V(palette_upload_pending)));                                    glue_charge(12);
  /* 004920 */ GLUE_BCC_LOCAL(CC_NE, l_004928);
  /* 004922 */ GLUE_JSR_L(004922, 00665A);
l_004928:
  /* 004928 */ indicator_reset();
l_00493C:
  // 31. The peak of the three tallies' 16-bit sum, rewritten when equal.
  /* 00493C */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3V(vblank_dma_tally))));                      glue_charge(12);
  /* 004940 */ glue_set<16>(D0, glue_add<16>(D0, m68k_read16(A3V(vblank_dma_tally_p1))));              glue_charge(12);
  /* 004944 */ glue_set<16>(D0, glue_add<16>(D0, m68k_read16(A3V(vblank_dma_tally_p2))));              glue_charge(12);
  /* 004948 */ glue_cmp<16>(D0, m68k_read16(A3V(vblank_dma_peak)));                                    glue_charge(12);
  /* 00494C */ GLUE_BCC_LOCAL(CC_CS, l_004952);
  /* 00494E */ m68k_write16(A3V(vblank_dma_peak), glue_nz<16>(D0));                                    glue_charge(12);
l_004952:
  // 32. An uploaded frame: the positions it showed, both view flags cleared.
  /* 004952 */ glue_nz<8>(m68k_read8(gram::frame_ready_snapshot));                                     glue_charge(16);
  /* 004958 */ GLUE_BCC_LOCAL(CC_EQ, l_00496A);
  /* 00495A */ m68k_write32(at3<kP1 + gram::pr_uploaded_position>(), glue_nz<32>(m68k_read32(at3<kP1 + gram::pr_position_copy>()))); glue_charge(28);
  /* 004960 */ m68k_write32(at3<kP2 + gram::pr_uploaded_position>(), glue_nz<32>(m68k_read32(at3<kP2 + gram::pr_position_copy>()))); glue_charge(28);
  /* 004966 */ clr_w<gram::alt_table_flags>();
l_00496A:
  // 33. The race logic.
  /* 00496A */ GLUE_JSR_L(00496A, 00DB02);
  // 34. Two players, spare interrupt: a view whose position ran more than
  // $4000 ahead of the uploaded one takes the alternative table.
  /* 004970 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                                         glue_charge(12);
  /* 004974 */ GLUE_BCC_LOCAL(CC_EQ, l_0049A0);
  /* 004976 */ glue_nz<8>(m68k_read8(A3V(frame_ready_snapshot)));                                      glue_charge(12);
  /* 00497A */ GLUE_BCC_LOCAL(CC_NE, l_0049A0);
  /* 00497C */ D1 = glue_nz<32>(0x40);                                                                 glue_charge(4);
  /* 00497E */ D1 = glue_lsl<32>(D1, 8);                                                               glue_charge(24);
  /* 004980 */ ahead<kP1, gram::alt_table_flags>();
  /* 004990 */ ahead<kP2, gram::alt_table_flags + 1>();
l_0049A0:
  // 35. The pad bytes.
  /* 0049A0 */ m68k_write8(at3<kP1 + gram::pr_pad_state>(), glue_nz<8>(m68k_read8(at3<kP1 + gram::pr_pad_bits>()))); glue_charge(20);
  /* 0049A6 */ m68k_write8(at3<kP2 + gram::pr_pad_state>(), glue_nz<8>(m68k_read8(at3<kP2 + gram::pr_pad_bits>()))); glue_charge(20);
  // 36-37. The handler installed again, registers restored, RTE.
  /* 0049AC */ m68k_write32_FF01EC(kHandler); glue_nz<32>(kHandler);                                   glue_charge(28);
  /* 0049B6 */ A7 = glue_movem_load(kLoad14, A7, 1);                                                   glue_charge(124);
  /* 0049BA */ GLUE_RTE();
}
