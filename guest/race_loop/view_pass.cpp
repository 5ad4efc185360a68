// Per-player view pass: everything of one player's view but the road surface.
// Set-up of the pass words, the car-stream preset, the strip list (copied from
// the ten TrackSegment records around the view, or built by the road-object
// pass), the strip-stream preset, the three stream starts, the merge from the
// farthest item to the nearest (largest key first; equal keys go car, strip,
// player) with the two per-line view steps gated by line_fill_key and
// walk_fill_key, the deferred actor and actor sprite steps, the own-car
// sprite (candidates 1-4, then the default builder) and the two fixed sprite
// entries over the 32 lines above the view. func_009FB6 is player 2's twin.
//
// With segment_count 0 the car-stream preset never ends for a car behind the
// view; the loop runs on as on the cartridge and yields every pass.
#include "guest/guest_ops.h"
#include "guest/race_loop/race_loop.h"
#include "guest/routines.h"

namespace {

constexpr uint32_t kP1 = gram::player1_record;
constexpr uint32_t kP2 = gram::player2_record;

}  // namespace

void func_00977C() {
  GLUE_ENTER();
  // 1. Pass set-up.
  /* 00977C */ m68k_write16(A3V(mask_band_y), glue_nz<16>(0xFFFF));                   glue_charge(16);
  /* 009782 */ m68k_write16(A3V(actor_clip_left), glue_nz<16>(0));                    glue_charge(16);
  /* 009788 */ m68k_write16(A3V(actor_clip_right), glue_nz<16>(0x0130));              glue_charge(16);
  /* 00978E */ m68k_write16(A3V(actor_clip_left), glue_nz<16>(0));                    glue_charge(16);
  /* 009794 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3V(view_height))));          glue_charge(12);
  /* 009798 */ glue_set<16>(D0, glue_lsl<16>(D0, 3));                                 glue_charge(12);
  /* 00979A */ m68k_write16(A3V(actor_view_depth), glue_nz<16>(D0));                  glue_charge(12);
  /* 00979E */ clr_b<gram::actor_drawn>();
  /* 0097A2 */ glue_nz<8>(m68k_read8(A3V(track_effect_flag)));                        glue_charge(12);
  /* 0097A6 */ GLUE_BCC_LOCAL(CC_NE, l_0097AE);
  /* 0097A8 */ m68k_write16(at3<kP1 + gram::pr_view_flags>(), glue_nz<16>(3));        glue_charge(16);
l_0097AE:
  /* 0097AE */ clr_w<kP1 + gram::pr_view_clear>();
  /* 0097B2 */ clr_w<gram::mask_band_line>();
  /* 0097B6 */ m68k_write16(A3V(view_sprite_y), glue_nz<16>(0x88));                   glue_charge(16);
  /* 0097BC */ m68k_write16(A3V(actor_clip_line), glue_nz<16>(m68k_read16(A3V(view_height)))); glue_charge(20);
  /* 0097C2 */ clr_w<gram::view_car_in_range>();
  /* 0097C6 */ m68k_write32(A3V(view_car_prev_pos), glue_nz<32>(m68k_read32(at3<kP1 + gram::pr_view_position>()))); glue_charge(28);
  /* 0097CC */ m68k_write32(A3V(view_position_copy), glue_nz<32>(m68k_read32(at3<kP1 + gram::pr_view_position>()))); glue_charge(28);
  // 2. Car-stream preset: the first car's position relative to the view, its
  // segment wrapped through segment_lookup.
  /* 0097D2 */ D1 = glue_nz<32>(m68k_read32(A3V(car_view_table)));                   glue_charge(16);
  /* 0097D6 */ m68k_write32(A3V(view_car_prev_pos), glue_nz<32>(D1));                glue_charge(16);
  /* 0097DA */ D1 = glue_sub<32>(D1, m68k_read32(at3<kP1 + gram::pr_view_position>())); glue_charge(18);
  /* 0097DE */ glue_set<16>(D2, glue_nz<16>(D1));                                     glue_charge(4);
  /* 0097E0 */ glue_swap(D1);                                                         glue_charge(4);
  /* 0097E2 */ glue_set<16>(D3, glue_nz<16>(m68k_read16(A3V(segment_count))));        glue_charge(12);
l_0097E6:
  /* 0097E6 */ glue_set<16>(D1, glue_add<16>(D1, D3));                                glue_charge(4);
  if ((D3 & 0xFFFF) == 0 && glue_cc(CC_MI)) glue_wait_loop_yield();  // never ends: yield every pass
  /* 0097E8 */ GLUE_BCC_LOCAL(CC_MI, l_0097E6);
  /* 0097EA */ D0 = glue_nz<32>(0);                                                   glue_charge(4);
  /* 0097EC */ A0 = gram::segment_lookup;                                             glue_charge(12);
  /* 0097F2 */ glue_set<8>(D0, glue_nz<8>(m68k_read8(A0 + glue_sext16(D1))));         glue_charge(14);
  /* 0097F6 */ glue_swap(D0);                                                         glue_charge(4);
  /* 0097F8 */ glue_set<16>(D0, glue_nz<16>(D2));                                     glue_charge(4);
  /* 0097FA */ m68k_write32(A3V(view_car_rel_pos), glue_nz<32>(D0));                 glue_charge(16);
  // 3. Strip list: registers for the road-object pass, then that pass or the copy.
  /* 0097FE */ A4 = gram::road_line_records;                                          glue_charge(12);
  /* 009804 */ glue_set<16>(D7, glue_nz<16>(m68k_read16(at3<kP1 + gram::pr_top_line>()))); glue_charge(12);
  /* 009808 */ A0 = gram::view_strip_top;                                             glue_charge(12);
  /* 00980E */ glue_set<16>(D0, glue_nz<16>(m68k_read16(at3<kP1 + gram::pr_view_position + 2>()))); glue_charge(12);
  /* 009812 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(at3<kP1 + gram::pr_view_position>()))); glue_charge(12);
  /* 009816 */ A1 = gram::segment_lookup;                                             glue_charge(12);
  /* 00981C */ glue_set<8>(D1, glue_nz<8>(m68k_read8(A1 + glue_sext16(D1))));         glue_charge(14);
  /* 009820 */ glue_set<16>(D1, glue_nz<16>(D1 & 0x00FF));                            glue_charge(8);
  /* 009824 */ glue_set<16>(D1, glue_lsl<16>(D1, 4));                                 glue_charge(14);
  /* 009826 */ A1 = gram::segment_table + 136;                                        glue_charge(12);
  /* 00982C */ A1 += glue_sext16(D1);                                                 glue_charge(8);
  /* 00982E */ D6 = glue_nz<32>(9);                                                   glue_charge(4);
  /* 009830 */ D3 = glue_nz<32>(10);                                                  glue_charge(4);
  /* 009832 */ m68k_write16(A3V(line_fill_key), glue_nz<16>(0x8000));                glue_charge(16);
  /* 009838 */ m68k_write16(A3V(walk_fill_key), glue_nz<16>(0x8000));                glue_charge(16);
  /* 00983E */ glue_btst(m68k_read8(A3V(road_object_flags)), 2);                      glue_charge(16);
  /* 009844 */ GLUE_BCC_LOCAL(CC_EQ, l_00984C);
  /* 009846 */ GLUE_BSR_W(009846, 009612);
  /* 00984A */ GLUE_BRA_LOCAL(l_009858);
l_00984C:
  /* 00984C */ A0 -= 2; m68k_read16(A0); m68k_write16(A0, glue_clr());               glue_charge(14);
  /* 00984E */ A1 -= 2; { const uint32_t w = m68k_read16(A1); A0 -= 2; m68k_write16(A0, glue_nz<16>(w)); } glue_charge(14);
  /* 009850 */ A1 -= 4; { const uint32_t l = m68k_read32(A1); A0 -= 4; m68k_write32(A0, glue_nz<32>(l)); } glue_charge(22);
  /* 009852 */ A1 -= glue_sext16(D3);                                                 glue_charge(8);
  /* 009854 */ GLUE_DBRA(6, l_00984C);
l_009858:
  // 4. Strip-stream preset: nine segments ahead less the fraction, in 1/16 segment.
  /* 009858 */ D0 = glue_nz<32>(m68k_read32(at3<kP1 + gram::pr_view_position>()));  glue_charge(16);
  /* 00985C */ D1 = glue_nz<32>(D0);                                                  glue_charge(4);
  /* 00985E */ glue_set<16>(D1, glue_clr());                                          glue_charge(4);
  /* 009860 */ D1 = glue_add<32>(D1, 0x00090000);                                     glue_charge(16);
  /* 009866 */ D1 = glue_sub<32>(D1, D0);                                             glue_charge(8);
  /* 009868 */ D1 = glue_lsl<32>(D1, 4);                                              glue_charge(16);
  /* 00986A */ m68k_write16(A3V(view_strip_frac), glue_nz<16>(D1));                  glue_charge(12);
  /* 00986E */ glue_swap(D1);                                                         glue_charge(4);
  /* 009870 */ glue_set<16>(D2, glue_nz<16>(D1));                                     glue_charge(4);
  /* 009872 */ glue_set<16>(D2, glue_nz<16>(D2 & 3));                                 glue_charge(8);
  /* 009876 */ glue_set<16>(D2, glue_nz<16>(D2 | 0x7C));                              glue_charge(8);
  /* 00987A */ m68k_write16(A3V(view_strip_dist), glue_nz<16>(D2));                  glue_charge(12);
  /* 00987E */ glue_set<16>(D1, glue_sub<16>(D1, D2));                                glue_charge(4);
  /* 009880 */ glue_set<16>(D1, glue_lsr<16>(D1, 1));                                 glue_charge(8);
  /* 009882 */ A2 = gram::view_strip_top;                                             glue_charge(12);
  /* 009888 */ A2 -= glue_sext16(D1);                                                 glue_charge(8);
  /* 00988A */ m68k_write32(A3V(view_strip_window_end), glue_nz<32>(A2));            glue_charge(16);
  /* 00988E */ m68k_write32(A3V(view_strip_window_end), glue_sub<32>(m68k_read32(A3V(view_strip_window_end)), 64)); glue_charge(32);
  // 5. Stream starts.
  /* 009896 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3V(car_count))));           glue_charge(12);
  /* 00989A */ glue_set<16>(D0, glue_add<16>(D0, 1));                                 glue_charge(4);
  /* 00989C */ m68k_write16(A3V(view_car_left), glue_nz<16>(D0));                    glue_charge(12);
  /* 0098A0 */ m68k_write16(A3V(view_player_left), glue_nz<16>(2));                  glue_charge(16);
  /* 0098A6 */ A0 = A3V(car_view_table);                                              glue_charge(8);
  /* 0098AA */ GLUE_BSR_W(0098AA, 00A312);
  /* 0098AE */ GLUE_BSR_W(0098AE, 00A334);
  /* 0098B2 */ A1 = m68k_read32(at3<kP1 + gram::pr_view_position>());                glue_charge(16);
  /* 0098B6 */ GLUE_BSR_W(0098B6, 00A3EA);
  /* 0098BA */ A1 = A3V(view_player_pairs);                                           glue_charge(8);
  /* 0098BE */ GLUE_BSR_W(0098BE, 00A38A);
  /* 0098C2 */ m68k_write16(A3V(view_pass_word), glue_nz<16>(0xFFE0));               glue_charge(16);
  // 6. Merge: the largest key first until all three streams are exhausted.
l_0098C8:
  /* 0098C8 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3V(view_strip_dist))));     glue_charge(12);
  /* 0098CC */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A3V(view_car_dist))));       glue_charge(12);
  /* 0098D0 */ glue_set<16>(D2, glue_nz<16>(m68k_read16(A3V(view_player_dist))));    glue_charge(12);
  /* 0098D4 */ glue_set<16>(D3, glue_nz<16>(D0));                                     glue_charge(4);
  /* 0098D6 */ glue_set<16>(D3, glue_nz<16>(D3 & D1));                                glue_charge(4);
  /* 0098D8 */ glue_set<16>(D3, glue_nz<16>(D3 & D2));                                glue_charge(4);
  /* 0098DA */ glue_set<16>(D3, glue_add<16>(D3, 1));                                 glue_charge(4);
  /* 0098DC */ GLUE_BCC_LOCAL(CC_EQ, l_009966);
  /* 0098E0 */ glue_set<16>(D3, glue_nz<16>(D1));                                     glue_charge(4);
  /* 0098E2 */ glue_set<16>(D3, glue_sub<16>(D3, D0));                                glue_charge(4);
  /* 0098E4 */ GLUE_BCC_LOCAL(CC_MI, l_0098EE);
  /* 0098E6 */ glue_set<16>(D3, glue_nz<16>(D1));                                     glue_charge(4);
  /* 0098E8 */ glue_set<16>(D3, glue_sub<16>(D3, D2));                                glue_charge(4);
  /* 0098EA */ GLUE_BCC_LOCAL(CC_MI, l_00993E);
  /* 0098EC */ GLUE_BRA_LOCAL(l_009918);
l_0098EE:
  /* 0098EE */ glue_cmp<16>(D0, D2);                                                  glue_charge(4);
  /* 0098F0 */ GLUE_BCC_LOCAL(CC_MI, l_00993E);
  // Strip item.
  /* 0098F2 */ glue_cmp<16>(D0, m68k_read16(A3V(line_fill_key)));                    glue_charge(12);
  /* 0098F6 */ GLUE_BCC_LOCAL(CC_GT, l_0098FC);
  /* 0098F8 */ GLUE_BSR_W(0098F8, 00C2E2);
l_0098FC:
  /* 0098FC */ glue_cmp<16>(D0, m68k_read16(A3V(walk_fill_key)));                    glue_charge(12);
  /* 009900 */ GLUE_BCC_LOCAL(CC_GT, l_009906);
  /* 009902 */ GLUE_BSR_W(009902, 00C380);
l_009906:
  /* 009906 */ A7 = glue_movem_predec(0x00E0, A7, 1);                                 glue_charge(32);
  /* 00990A */ GLUE_BSR_W(00990A, 00A43C);
  /* 00990E */ A7 = glue_movem_load(0x0700, A7, 1);                                   glue_charge(36);
  /* 009912 */ GLUE_BSR_W(009912, 00A312);
  /* 009916 */ GLUE_BRA_LOCAL(l_0098C8);
  // Car item.
l_009918:
  /* 009918 */ glue_cmp<16>(D1, m68k_read16(A3V(line_fill_key)));                    glue_charge(12);
  /* 00991C */ GLUE_BCC_LOCAL(CC_GT, l_009922);
  /* 00991E */ GLUE_BSR_W(00991E, 00C2E2);
l_009922:
  /* 009922 */ glue_cmp<16>(D1, m68k_read16(A3V(walk_fill_key)));                    glue_charge(12);
  /* 009926 */ GLUE_BCC_LOCAL(CC_GT, l_00992C);
  /* 009928 */ GLUE_BSR_W(009928, 00C380);
l_00992C:
  /* 00992C */ A7 = glue_movem_predec(0x00E0, A7, 1);                                 glue_charge(32);
  /* 009930 */ GLUE_BSR_W(009930, 00A4E8);
  /* 009934 */ A7 = glue_movem_load(0x0700, A7, 1);                                   glue_charge(36);
  /* 009938 */ GLUE_BSR_W(009938, 00A334);
  /* 00993C */ GLUE_BRA_LOCAL(l_0098C8);
  // Player item.
l_00993E:
  /* 00993E */ glue_cmp<16>(D2, m68k_read16(A3V(line_fill_key)));                    glue_charge(12);
  /* 009942 */ GLUE_BCC_LOCAL(CC_GT, l_009948);
  /* 009944 */ GLUE_BSR_W(009944, 00C2E2);
l_009948:
  /* 009948 */ glue_cmp<16>(D2, m68k_read16(A3V(walk_fill_key)));                    glue_charge(12);
  /* 00994C */ GLUE_BCC_LOCAL(CC_GT, l_009952);
  /* 00994E */ GLUE_BSR_W(00994E, 00C380);
l_009952:
  /* 009952 */ A7 = glue_movem_predec(0x00E0, A7, 1);                                 glue_charge(32);
  /* 009956 */ GLUE_BSR_W(009956, 00A544);
  /* 00995A */ A7 = glue_movem_load(0x0700, A7, 1);                                   glue_charge(36);
  /* 00995E */ GLUE_BSR_W(00995E, 00A38A);
  /* 009962 */ GLUE_BRA_LOCAL(l_0098C8);
  // 7. After the merge: the deferred actor step, the actor sprite step.
l_009966:
  /* 009966 */ GLUE_BSR_W(009966, 00C3E2);
  /* 00996A */ glue_nz<16>(m68k_read16(A3V(mask_band_y)));                            glue_charge(12);
  /* 00996E */ GLUE_BCC_LOCAL(CC_MI, l_009974);
  /* 009970 */ GLUE_BSR_W(009970, 00B7C0);
l_009974:
  /* 009974 */ m68k_write16(A3V(mask_band_line_p1), glue_nz<16>(m68k_read16(A3V(mask_band_line)))); glue_charge(20);
  // 8. Own-car sprite: only with player 1's window, status 0 and no hold.
  /* 00997A */ glue_nz<16>(m68k_read16(A3V(view_tile_select)));                       glue_charge(12);
  /* 00997E */ GLUE_BCC_LOCAL(CC_NE, l_009AB0);
  /* 009982 */ glue_nz<16>(m68k_read16(at3<kP1 + gram::pr_status>()));               glue_charge(12);
  /* 009986 */ GLUE_BCC_LOCAL(CC_NE, l_009AB0);
  /* 00998A */ glue_set<16>(D0, glue_nz<16>(m68k_read16(at3<kP1 + gram::pr_own_car_hold2>()))); glue_charge(12);
  /* 00998E */ glue_set<16>(D0, glue_nz<16>(D0 | m68k_read16(at3<kP1 + gram::pr_own_car_hold>()))); glue_charge(12);
  /* 009992 */ GLUE_BCC_LOCAL(CC_NE, l_009AB0);
  // Candidate 1.
  /* 009996 */ A0 = A3V(view_block_dma);                                              glue_charge(8);
  /* 00999A */ m68k_read16(A0); m68k_write16(A0, glue_clr());                         glue_charge(12);
  /* 00999C */ glue_nz<8>(m68k_read8(at3<kP1 + gram::pr_own_car_a>()));              glue_charge(12);
  /* 0099A0 */ GLUE_BCC_LOCAL(CC_EQ, l_0099CE);
  /* 0099A2 */ glue_nz<16>(m68k_read16(A3V(actor_request_word)));                     glue_charge(12);
  /* 0099A6 */ GLUE_BCC_LOCAL(CC_EQ, l_0099AC);
  /* 0099A8 */ D0 = glue_nz<32>(2);                                                   glue_charge(4);
  /* 0099AA */ GLUE_BRA_LOCAL(l_0099B0);
l_0099AC:
  /* 0099AC */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3V(sprite_builder_index)))); glue_charge(12);
l_0099B0:
  /* 0099B0 */ glue_cmp<16>(D0, 5);                                                   glue_charge(8);
  /* 0099B4 */ GLUE_BCC_LOCAL(CC_CC, l_009AB0);
  /* 0099B8 */ glue_set<16>(D7, glue_nz<16>(0x818F));                                 glue_charge(8);
  /* 0099BC */ A4 = at3<kP1>();                                                       glue_charge(8);
  /* 0099C0 */ GLUE_BSR_W(0099C0, 009ED2);
  /* 0099C4 */ glue_nz<16>(D0);                                                       glue_charge(4);
  /* 0099C6 */ GLUE_BCC_LOCAL(CC_NE, l_009AB0);
  /* 0099CA */ GLUE_BRA_LOCAL(l_009A6A);
  // Candidate 2.
l_0099CE:
  /* 0099CE */ A0 = A3V(view_block_dma);                                              glue_charge(8);
  /* 0099D2 */ m68k_read16(A0); m68k_write16(A0, glue_clr());                         glue_charge(12);
  /* 0099D4 */ glue_nz<8>(m68k_read8(at3<kP1 + gram::pr_own_car_b>()));              glue_charge(12);
  /* 0099D8 */ GLUE_BCC_LOCAL(CC_EQ, l_009A02);
  /* 0099DA */ glue_nz<16>(m68k_read16(A3V(actor_request_word)));                     glue_charge(12);
  /* 0099DE */ GLUE_BCC_LOCAL(CC_NE, l_009A02);
  /* 0099E0 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3V(sprite_builder_index)))); glue_charge(12);
  /* 0099E4 */ glue_cmp<16>(D0, 5);                                                   glue_charge(8);
  /* 0099E8 */ GLUE_BCC_LOCAL(CC_CC, l_009AB0);
  /* 0099EC */ glue_set<16>(D7, glue_nz<16>(0x818F));                                 glue_charge(8);
  /* 0099F0 */ A4 = at3<kP1>();                                                       glue_charge(8);
  /* 0099F4 */ GLUE_BSR_W(0099F4, 009C12);
  /* 0099F8 */ glue_nz<16>(D0);                                                       glue_charge(4);
  /* 0099FA */ GLUE_BCC_LOCAL(CC_NE, l_009AB0);
  /* 0099FE */ GLUE_BRA_LOCAL(l_009A6A);
  // Candidate 3 (returning 0 goes on to candidate 4).
l_009A02:
  /* 009A02 */ A0 = A3V(view_block_dma);                                              glue_charge(8);
  /* 009A06 */ m68k_read16(A0); m68k_write16(A0, glue_clr());                         glue_charge(12);
  /* 009A08 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(at3<kP1 + gram::pr_edge_band>()))); glue_charge(12);
  /* 009A0C */ glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                            glue_charge(8);
  /* 009A10 */ glue_set<16>(D0, glue_nz<16>(D0 | m68k_read16(at3<kP1 + gram::pr_surge_flag>()))); glue_charge(12);
  /* 009A14 */ GLUE_BCC_LOCAL(CC_EQ, l_009A3A);
  /* 009A16 */ glue_nz<16>(m68k_read16(A3V(actor_request_word)));                     glue_charge(12);
  /* 009A1A */ GLUE_BCC_LOCAL(CC_NE, l_009A3A);
  /* 009A1C */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3V(sprite_builder_index)))); glue_charge(12);
  /* 009A20 */ glue_cmp<16>(D0, 5);                                                   glue_charge(8);
  /* 009A24 */ GLUE_BCC_LOCAL(CC_CC, l_009AB0);
  /* 009A28 */ glue_set<16>(D7, glue_nz<16>(0x818F));                                 glue_charge(8);
  /* 009A2C */ A4 = at3<kP1>();                                                       glue_charge(8);
  /* 009A30 */ GLUE_BSR_W(009A30, 009CF0);
  /* 009A34 */ glue_nz<16>(D0);                                                       glue_charge(4);
  /* 009A36 */ GLUE_BCC_LOCAL(CC_NE, l_009AB0);
  // Candidate 4.
l_009A3A:
  /* 009A3A */ A0 = A3V(view_block_dma);                                              glue_charge(8);
  /* 009A3E */ m68k_read16(A0); m68k_write16(A0, glue_clr());                         glue_charge(12);
  /* 009A40 */ glue_nz<16>(m68k_read16(at3<kP1 + gram::pr_edge_bits>()));            glue_charge(12);
  /* 009A44 */ GLUE_BCC_LOCAL(CC_EQ, l_009A6A);
  /* 009A46 */ glue_nz<16>(m68k_read16(A3V(actor_request_word)));                     glue_charge(12);
  /* 009A4A */ GLUE_BCC_LOCAL(CC_NE, l_009A6A);
  /* 009A4C */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3V(sprite_builder_index)))); glue_charge(12);
  /* 009A50 */ glue_cmp<16>(D0, 5);                                                   glue_charge(8);
  /* 009A54 */ GLUE_BCC_LOCAL(CC_CC, l_009AB0);
  /* 009A58 */ glue_set<16>(D7, glue_nz<16>(0x818F));                                 glue_charge(8);
  /* 009A5C */ A4 = at3<kP1>();                                                       glue_charge(8);
  /* 009A60 */ GLUE_BSR_W(009A60, 009DEA);
  /* 009A64 */ glue_nz<16>(D0);                                                       glue_charge(4);
  /* 009A66 */ GLUE_BCC_LOCAL(CC_NE, l_009AB0);
  // Default builder with the phase from PlayerRecord +118.
l_009A6A:
  /* 009A6A */ A0 = A3V(view_block_dma);                                              glue_charge(8);
  /* 009A6E */ m68k_read16(A0); m68k_write16(A0, glue_clr());                         glue_charge(12);
  /* 009A70 */ glue_nz<16>(m68k_read16(A3V(actor_request_word)));                     glue_charge(12);
  /* 009A74 */ GLUE_BCC_LOCAL(CC_EQ, l_009A7A);
  /* 009A76 */ D0 = glue_nz<32>(2);                                                   glue_charge(4);
  /* 009A78 */ GLUE_BRA_LOCAL(l_009A7E);
l_009A7A:
  /* 009A7A */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3V(sprite_builder_index)))); glue_charge(12);
l_009A7E:
  /* 009A7E */ glue_cmp<16>(D0, 5);                                                   glue_charge(8);
  /* 009A82 */ GLUE_BCC_LOCAL(CC_CC, l_009AB0);
  /* 009A86 */ D7 = glue_nz<32>(4);                                                   glue_charge(4);
  /* 009A88 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                        glue_charge(12);
  /* 009A8C */ GLUE_BCC_LOCAL(CC_EQ, l_009A90);
  /* 009A8E */ D7 = glue_nz<32>(3);                                                   glue_charge(4);
l_009A90:
  /* 009A90 */ glue_nz<16>(m68k_read16(at3<kP1 + gram::pr_speed>()));                glue_charge(12);
  /* 009A94 */ GLUE_BCC_LOCAL(CC_NE, l_009A9A);
  /* 009A96 */ D6 = glue_nz<32>(0);                                                   glue_charge(4);
  /* 009A98 */ GLUE_BRA_LOCAL(l_009A9E);
l_009A9A:
  /* 009A9A */ glue_set<16>(D6, glue_nz<16>(m68k_read16(at3<kP1 + gram::pr_phase_source>()))); glue_charge(12);
l_009A9E:
  /* 009A9E */ glue_set<16>(D6, glue_rol<16>(D6, D7));                                glue_charge(6 + 2 * (D7 & 63));
  /* 009AA0 */ glue_set<16>(D6, glue_nz<16>(D6 & 3));                                 glue_charge(8);
  /* 009AA4 */ glue_set<16>(D7, glue_nz<16>(0x818F));                                 glue_charge(8);
  /* 009AA8 */ A4 = at3<kP1>();                                                       glue_charge(8);
  /* 009AAC */ GLUE_BSR_W(009AAC, 009AF2);
  // 9. Two fixed sprite entries over the 32 lines above the view, without a
  // room check; only when an actor was drawn.
l_009AB0:
  /* 009AB0 */ glue_nz<8>(m68k_read8(A3V(actor_drawn)));                              glue_charge(12);
  /* 009AB4 */ GLUE_BCC_LOCAL(CC_EQ, l_009AE4);
  /* 009AB6 */ A2 = m68k_read32(A3V(sprite_list_ptr));                               glue_charge(16);
  /* 009ABA */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3V(sprite_list_index))));   glue_charge(12);
  /* 009ABE */ glue_set<16>(D0, glue_lsl<16>(D0, 3));                                 glue_charge(12);
  /* 009AC0 */ A2 += glue_sext16(D0);                                                 glue_charge(8);
  /* 009AC2 */ A2 -= 2; m68k_read16(A2); m68k_write16(A2, glue_clr());               glue_charge(14);
  /* 009AC4 */ A2 -= 2; m68k_write16(A2, glue_nz<16>(0x0100));                       glue_charge(12);
  /* 009AC8 */ A2 -= 2; m68k_write16(A2, glue_nz<16>(0x0300));                       glue_charge(12);
  /* 009ACC */ A2 -= 2; m68k_write16(A2, glue_nz<16>(0x0068));                       glue_charge(12);
  /* 009AD0 */ A2 -= 2; m68k_write16(A2, glue_nz<16>(0x0001));                       glue_charge(12);
  /* 009AD4 */ A2 -= 2; m68k_write16(A2, glue_nz<16>(0x0105));                       glue_charge(12);
  /* 009AD8 */ A2 -= 2; m68k_write16(A2, glue_nz<16>(0x0300));                       glue_charge(12);
  /* 009ADC */ A2 -= 2; m68k_write16(A2, glue_nz<16>(0x0068));                       glue_charge(12);
  /* 009AE0 */ m68k_write16(A3V(sprite_list_index), glue_sub<16>(m68k_read16(A3V(sprite_list_index)), 2)); glue_charge(16);
l_009AE4:
  /* 009AE4 */ GLUE_RTS(0);
}

// Player 2's twin: its PlayerRecord, line records, DMA slot, tile attributes
// and sprite y; no copy of mask_band_line; the own-car sprite with player 2's
// window; the default phase always rotated by 3; the fixed entries always.
void func_009FB6() {
  GLUE_ENTER();
  // 1. Pass set-up.
  /* 009FB6 */ m68k_write16(A3V(mask_band_y), glue_nz<16>(0xFFFF));                   glue_charge(16);
  /* 009FBC */ m68k_write16(A3V(actor_clip_left), glue_nz<16>(0));                    glue_charge(16);
  /* 009FC2 */ m68k_write16(A3V(actor_clip_right), glue_nz<16>(0x0130));              glue_charge(16);
  /* 009FC8 */ m68k_write16(A3V(actor_clip_left), glue_nz<16>(0));                    glue_charge(16);
  /* 009FCE */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3V(view_height))));          glue_charge(12);
  /* 009FD2 */ glue_set<16>(D0, glue_lsl<16>(D0, 3));                                 glue_charge(12);
  /* 009FD4 */ m68k_write16(A3V(actor_view_depth), glue_nz<16>(D0));                  glue_charge(12);
  /* 009FD8 */ clr_b<gram::actor_drawn>();
  /* 009FDC */ glue_nz<8>(m68k_read8(A3V(track_effect_flag)));                        glue_charge(12);
  /* 009FE0 */ GLUE_BCC_LOCAL(CC_NE, l_009FE8);
  /* 009FE2 */ m68k_write16(at3<kP2 + gram::pr_view_flags>(), glue_nz<16>(3));        glue_charge(16);
l_009FE8:
  /* 009FE8 */ clr_w<kP2 + gram::pr_view_clear>();
  /* 009FEC */ clr_w<gram::mask_band_line>();
  /* 009FF0 */ m68k_write16(A3V(view_sprite_y), glue_nz<16>(0xEF));                   glue_charge(16);
  /* 009FF6 */ m68k_write16(A3V(actor_clip_line), glue_nz<16>(m68k_read16(A3V(view_height)))); glue_charge(20);
  /* 009FFC */ clr_w<gram::view_car_in_range>();
  /* 00A000 */ m68k_write32(A3V(view_car_prev_pos), glue_nz<32>(m68k_read32(at3<kP2 + gram::pr_view_position>()))); glue_charge(28);
  /* 00A006 */ m68k_write32(A3V(view_position_copy), glue_nz<32>(m68k_read32(at3<kP2 + gram::pr_view_position>()))); glue_charge(28);
  // 2. Car-stream preset: the first car's position relative to the view, its
  // segment wrapped through segment_lookup.
  /* 00A00C */ D1 = glue_nz<32>(m68k_read32(A3V(car_view_table)));                   glue_charge(16);
  /* 00A010 */ m68k_write32(A3V(view_car_prev_pos), glue_nz<32>(D1));                glue_charge(16);
  /* 00A014 */ D1 = glue_sub<32>(D1, m68k_read32(at3<kP2 + gram::pr_view_position>())); glue_charge(18);
  /* 00A018 */ glue_set<16>(D2, glue_nz<16>(D1));                                     glue_charge(4);
  /* 00A01A */ glue_swap(D1);                                                         glue_charge(4);
  /* 00A01C */ glue_set<16>(D3, glue_nz<16>(m68k_read16(A3V(segment_count))));        glue_charge(12);
l_00A020:
  /* 00A020 */ glue_set<16>(D1, glue_add<16>(D1, D3));                                glue_charge(4);
  if ((D3 & 0xFFFF) == 0 && glue_cc(CC_MI)) glue_wait_loop_yield();  // never ends: yield every pass
  /* 00A022 */ GLUE_BCC_LOCAL(CC_MI, l_00A020);
  /* 00A024 */ D0 = glue_nz<32>(0);                                                   glue_charge(4);
  /* 00A026 */ A0 = gram::segment_lookup;                                             glue_charge(12);
  /* 00A02C */ glue_set<8>(D0, glue_nz<8>(m68k_read8(A0 + glue_sext16(D1))));         glue_charge(14);
  /* 00A030 */ glue_swap(D0);                                                         glue_charge(4);
  /* 00A032 */ glue_set<16>(D0, glue_nz<16>(D2));                                     glue_charge(4);
  /* 00A034 */ m68k_write32(A3V(view_car_rel_pos), glue_nz<32>(D0));                 glue_charge(16);
  // 3. Strip list: registers for the road-object pass, then that pass or the copy.
  /* 00A038 */ A4 = gram::road_line_records2;                                          glue_charge(12);
  /* 00A03E */ glue_set<16>(D7, glue_nz<16>(m68k_read16(at3<kP2 + gram::pr_top_line>()))); glue_charge(12);
  /* 00A042 */ A0 = gram::view_strip_top;                                             glue_charge(12);
  /* 00A048 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(at3<kP2 + gram::pr_view_position + 2>()))); glue_charge(12);
  /* 00A04C */ glue_set<16>(D1, glue_nz<16>(m68k_read16(at3<kP2 + gram::pr_view_position>()))); glue_charge(12);
  /* 00A050 */ A1 = gram::segment_lookup;                                             glue_charge(12);
  /* 00A056 */ glue_set<8>(D1, glue_nz<8>(m68k_read8(A1 + glue_sext16(D1))));         glue_charge(14);
  /* 00A05A */ glue_set<16>(D1, glue_nz<16>(D1 & 0x00FF));                            glue_charge(8);
  /* 00A05E */ glue_set<16>(D1, glue_lsl<16>(D1, 4));                                 glue_charge(14);
  /* 00A060 */ A1 = gram::segment_table + 136;                                        glue_charge(12);
  /* 00A066 */ A1 += glue_sext16(D1);                                                 glue_charge(8);
  /* 00A068 */ D6 = glue_nz<32>(9);                                                   glue_charge(4);
  /* 00A06A */ D3 = glue_nz<32>(10);                                                  glue_charge(4);
  /* 00A06C */ m68k_write16(A3V(line_fill_key), glue_nz<16>(0x8000));                glue_charge(16);
  /* 00A072 */ m68k_write16(A3V(walk_fill_key), glue_nz<16>(0x8000));                glue_charge(16);
  /* 00A078 */ glue_btst(m68k_read8(A3V(road_object_flags)), 2);                      glue_charge(16);
  /* 00A07E */ GLUE_BCC_LOCAL(CC_EQ, l_00A086);
  /* 00A080 */ GLUE_BSR_W(00A080, 009612);
  /* 00A084 */ GLUE_BRA_LOCAL(l_00A092);
l_00A086:
  /* 00A086 */ A0 -= 2; m68k_read16(A0); m68k_write16(A0, glue_clr());               glue_charge(14);
  /* 00A088 */ A1 -= 2; { const uint32_t w = m68k_read16(A1); A0 -= 2; m68k_write16(A0, glue_nz<16>(w)); } glue_charge(14);
  /* 00A08A */ A1 -= 4; { const uint32_t l = m68k_read32(A1); A0 -= 4; m68k_write32(A0, glue_nz<32>(l)); } glue_charge(22);
  /* 00A08C */ A1 -= glue_sext16(D3);                                                 glue_charge(8);
  /* 00A08E */ GLUE_DBRA(6, l_00A086);
l_00A092:
  // 4. Strip-stream preset: nine segments ahead less the fraction, in 1/16 segment.
  /* 00A092 */ D0 = glue_nz<32>(m68k_read32(at3<kP2 + gram::pr_view_position>()));  glue_charge(16);
  /* 00A096 */ D1 = glue_nz<32>(D0);                                                  glue_charge(4);
  /* 00A098 */ glue_set<16>(D1, glue_clr());                                          glue_charge(4);
  /* 00A09A */ D1 = glue_add<32>(D1, 0x00090000);                                     glue_charge(16);
  /* 00A0A0 */ D1 = glue_sub<32>(D1, D0);                                             glue_charge(8);
  /* 00A0A2 */ D1 = glue_lsl<32>(D1, 4);                                              glue_charge(16);
  /* 00A0A4 */ m68k_write16(A3V(view_strip_frac), glue_nz<16>(D1));                  glue_charge(12);
  /* 00A0A8 */ glue_swap(D1);                                                         glue_charge(4);
  /* 00A0AA */ glue_set<16>(D2, glue_nz<16>(D1));                                     glue_charge(4);
  /* 00A0AC */ glue_set<16>(D2, glue_nz<16>(D2 & 3));                                 glue_charge(8);
  /* 00A0B0 */ glue_set<16>(D2, glue_nz<16>(D2 | 0x7C));                              glue_charge(8);
  /* 00A0B4 */ m68k_write16(A3V(view_strip_dist), glue_nz<16>(D2));                  glue_charge(12);
  /* 00A0B8 */ glue_set<16>(D1, glue_sub<16>(D1, D2));                                glue_charge(4);
  /* 00A0BA */ glue_set<16>(D1, glue_lsr<16>(D1, 1));                                 glue_charge(8);
  /* 00A0BC */ A2 = gram::view_strip_top;                                             glue_charge(12);
  /* 00A0C2 */ A2 -= glue_sext16(D1);                                                 glue_charge(8);
  /* 00A0C4 */ m68k_write32(A3V(view_strip_window_end), glue_nz<32>(A2));            glue_charge(16);
  /* 00A0C8 */ m68k_write32(A3V(view_strip_window_end), glue_sub<32>(m68k_read32(A3V(view_strip_window_end)), 64)); glue_charge(32);
  // 5. Stream starts.
  /* 00A0D0 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3V(car_count))));           glue_charge(12);
  /* 00A0D4 */ glue_set<16>(D0, glue_add<16>(D0, 1));                                 glue_charge(4);
  /* 00A0D6 */ m68k_write16(A3V(view_car_left), glue_nz<16>(D0));                    glue_charge(12);
  /* 00A0DA */ m68k_write16(A3V(view_player_left), glue_nz<16>(2));                  glue_charge(16);
  /* 00A0E0 */ A0 = A3V(car_view_table);                                              glue_charge(8);
  /* 00A0E4 */ GLUE_BSR_W(00A0E4, 00A312);
  /* 00A0E8 */ GLUE_BSR_W(00A0E8, 00A334);
  /* 00A0EC */ A1 = m68k_read32(at3<kP2 + gram::pr_view_position>());                glue_charge(16);
  /* 00A0F0 */ GLUE_BSR_W(00A0F0, 00A3EA);
  /* 00A0F4 */ A1 = A3V(view_player_pairs);                                           glue_charge(8);
  /* 00A0F8 */ GLUE_BSR_W(00A0F8, 00A38A);
  /* 00A0FC */ m68k_write16(A3V(view_pass_word), glue_nz<16>(0xFFE0));               glue_charge(16);
  // 6. Merge: the largest key first until all three streams are exhausted.
l_00A102:
  /* 00A102 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3V(view_strip_dist))));     glue_charge(12);
  /* 00A106 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A3V(view_car_dist))));       glue_charge(12);
  /* 00A10A */ glue_set<16>(D2, glue_nz<16>(m68k_read16(A3V(view_player_dist))));    glue_charge(12);
  /* 00A10E */ glue_set<16>(D3, glue_nz<16>(D0));                                     glue_charge(4);
  /* 00A110 */ glue_set<16>(D3, glue_nz<16>(D3 & D1));                                glue_charge(4);
  /* 00A112 */ glue_set<16>(D3, glue_nz<16>(D3 & D2));                                glue_charge(4);
  /* 00A114 */ glue_set<16>(D3, glue_add<16>(D3, 1));                                 glue_charge(4);
  /* 00A116 */ GLUE_BCC_LOCAL(CC_EQ, l_00A1A0);
  /* 00A11A */ glue_set<16>(D3, glue_nz<16>(D1));                                     glue_charge(4);
  /* 00A11C */ glue_set<16>(D3, glue_sub<16>(D3, D0));                                glue_charge(4);
  /* 00A11E */ GLUE_BCC_LOCAL(CC_MI, l_00A128);
  /* 00A120 */ glue_set<16>(D3, glue_nz<16>(D1));                                     glue_charge(4);
  /* 00A122 */ glue_set<16>(D3, glue_sub<16>(D3, D2));                                glue_charge(4);
  /* 00A124 */ GLUE_BCC_LOCAL(CC_MI, l_00A178);
  /* 00A126 */ GLUE_BRA_LOCAL(l_00A152);
l_00A128:
  /* 00A128 */ glue_cmp<16>(D0, D2);                                                  glue_charge(4);
  /* 00A12A */ GLUE_BCC_LOCAL(CC_MI, l_00A178);
  // Strip item.
  /* 00A12C */ glue_cmp<16>(D0, m68k_read16(A3V(line_fill_key)));                    glue_charge(12);
  /* 00A130 */ GLUE_BCC_LOCAL(CC_GT, l_00A136);
  /* 00A132 */ GLUE_BSR_W(00A132, 00C2C2);
l_00A136:
  /* 00A136 */ glue_cmp<16>(D0, m68k_read16(A3V(walk_fill_key)));                    glue_charge(12);
  /* 00A13A */ GLUE_BCC_LOCAL(CC_GT, l_00A140);
  /* 00A13C */ GLUE_BSR_W(00A13C, 00C366);
l_00A140:
  /* 00A140 */ A7 = glue_movem_predec(0x00E0, A7, 1);                                 glue_charge(32);
  /* 00A144 */ GLUE_BSR_W(00A144, 00A492);
  /* 00A148 */ A7 = glue_movem_load(0x0700, A7, 1);                                   glue_charge(36);
  /* 00A14C */ GLUE_BSR_W(00A14C, 00A312);
  /* 00A150 */ GLUE_BRA_LOCAL(l_00A102);
  // Car item.
l_00A152:
  /* 00A152 */ glue_cmp<16>(D1, m68k_read16(A3V(line_fill_key)));                    glue_charge(12);
  /* 00A156 */ GLUE_BCC_LOCAL(CC_GT, l_00A15C);
  /* 00A158 */ GLUE_BSR_W(00A158, 00C2C2);
l_00A15C:
  /* 00A15C */ glue_cmp<16>(D1, m68k_read16(A3V(walk_fill_key)));                    glue_charge(12);
  /* 00A160 */ GLUE_BCC_LOCAL(CC_GT, l_00A166);
  /* 00A162 */ GLUE_BSR_W(00A162, 00C366);
l_00A166:
  /* 00A166 */ A7 = glue_movem_predec(0x00E0, A7, 1);                                 glue_charge(32);
  /* 00A16A */ GLUE_BSR_W(00A16A, 00A516);
  /* 00A16E */ A7 = glue_movem_load(0x0700, A7, 1);                                   glue_charge(36);
  /* 00A172 */ GLUE_BSR_W(00A172, 00A334);
  /* 00A176 */ GLUE_BRA_LOCAL(l_00A102);
  // Player item.
l_00A178:
  /* 00A178 */ glue_cmp<16>(D2, m68k_read16(A3V(line_fill_key)));                    glue_charge(12);
  /* 00A17C */ GLUE_BCC_LOCAL(CC_GT, l_00A182);
  /* 00A17E */ GLUE_BSR_W(00A17E, 00C2C2);
l_00A182:
  /* 00A182 */ glue_cmp<16>(D2, m68k_read16(A3V(walk_fill_key)));                    glue_charge(12);
  /* 00A186 */ GLUE_BCC_LOCAL(CC_GT, l_00A18C);
  /* 00A188 */ GLUE_BSR_W(00A188, 00C366);
l_00A18C:
  /* 00A18C */ A7 = glue_movem_predec(0x00E0, A7, 1);                                 glue_charge(32);
  /* 00A190 */ GLUE_BSR_W(00A190, 00A670);
  /* 00A194 */ A7 = glue_movem_load(0x0700, A7, 1);                                   glue_charge(36);
  /* 00A198 */ GLUE_BSR_W(00A198, 00A38A);
  /* 00A19C */ GLUE_BRA_LOCAL(l_00A102);
  // 7. After the merge: the deferred actor step, the actor sprite step.
l_00A1A0:
  /* 00A1A0 */ GLUE_BSR_W(00A1A0, 00C3E2);
  /* 00A1A4 */ glue_nz<16>(m68k_read16(A3V(mask_band_y)));                            glue_charge(12);
  /* 00A1A8 */ GLUE_BCC_LOCAL(CC_MI, l_00A1AE);
  /* 00A1AA */ GLUE_BSR_W(00A1AA, 00B7C0);
l_00A1AE:
  // 8. Own-car sprite: only with player 2's window, status 0 and no hold.
  /* 00A1AE */ glue_cmp<16>(m68k_read16(A3V(view_tile_select)), 1);                  glue_charge(16);
  /* 00A1B4 */ GLUE_BCC_LOCAL(CC_NE, l_00A2DE);
  /* 00A1B8 */ glue_nz<16>(m68k_read16(at3<kP2 + gram::pr_status>()));               glue_charge(12);
  /* 00A1BC */ GLUE_BCC_LOCAL(CC_NE, l_00A2DE);
  /* 00A1C0 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(at3<kP2 + gram::pr_own_car_hold2>()))); glue_charge(12);
  /* 00A1C4 */ glue_set<16>(D0, glue_nz<16>(D0 | m68k_read16(at3<kP2 + gram::pr_own_car_hold>()))); glue_charge(12);
  /* 00A1C8 */ GLUE_BCC_LOCAL(CC_NE, l_00A2DE);
  // Candidate 1.
  /* 00A1CC */ A0 = A3V(view_block_dma2);                                             glue_charge(8);
  /* 00A1D0 */ m68k_read16(A0); m68k_write16(A0, glue_clr());                         glue_charge(12);
  /* 00A1D2 */ glue_nz<8>(m68k_read8(at3<kP2 + gram::pr_own_car_a>()));              glue_charge(12);
  /* 00A1D6 */ GLUE_BCC_LOCAL(CC_EQ, l_00A204);
  /* 00A1D8 */ glue_nz<16>(m68k_read16(A3V(actor_request_word)));                     glue_charge(12);
  /* 00A1DC */ GLUE_BCC_LOCAL(CC_EQ, l_00A1E2);
  /* 00A1DE */ D0 = glue_nz<32>(2);                                                   glue_charge(4);
  /* 00A1E0 */ GLUE_BRA_LOCAL(l_00A1E6);
l_00A1E2:
  /* 00A1E2 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3V(sprite_builder_index)))); glue_charge(12);
l_00A1E6:
  /* 00A1E6 */ glue_cmp<16>(D0, 5);                                                   glue_charge(8);
  /* 00A1EA */ GLUE_BCC_LOCAL(CC_CC, l_00A2DE);
  /* 00A1EE */ glue_set<16>(D7, glue_nz<16>(0x8197));                                 glue_charge(8);
  /* 00A1F2 */ A4 = at3<kP2>();                                                       glue_charge(8);
  /* 00A1F6 */ GLUE_BSR_W(00A1F6, 009ED2);
  /* 00A1FA */ glue_nz<16>(D0);                                                       glue_charge(4);
  /* 00A1FC */ GLUE_BCC_LOCAL(CC_NE, l_00A2DE);
  /* 00A200 */ GLUE_BRA_LOCAL(l_00A2A0);
  // Candidate 2.
l_00A204:
  /* 00A204 */ A0 = A3V(view_block_dma2);                                             glue_charge(8);
  /* 00A208 */ m68k_read16(A0); m68k_write16(A0, glue_clr());                         glue_charge(12);
  /* 00A20A */ glue_nz<8>(m68k_read8(at3<kP2 + gram::pr_own_car_b>()));              glue_charge(12);
  /* 00A20E */ GLUE_BCC_LOCAL(CC_EQ, l_00A238);
  /* 00A210 */ glue_nz<16>(m68k_read16(A3V(actor_request_word)));                     glue_charge(12);
  /* 00A214 */ GLUE_BCC_LOCAL(CC_NE, l_00A238);
  /* 00A216 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3V(sprite_builder_index)))); glue_charge(12);
  /* 00A21A */ glue_cmp<16>(D0, 5);                                                   glue_charge(8);
  /* 00A21E */ GLUE_BCC_LOCAL(CC_CC, l_00A2DE);
  /* 00A222 */ glue_set<16>(D7, glue_nz<16>(0x8197));                                 glue_charge(8);
  /* 00A226 */ A4 = at3<kP2>();                                                       glue_charge(8);
  /* 00A22A */ GLUE_BSR_W(00A22A, 009C12);
  /* 00A22E */ glue_nz<16>(D0);                                                       glue_charge(4);
  /* 00A230 */ GLUE_BCC_LOCAL(CC_NE, l_00A2DE);
  /* 00A234 */ GLUE_BRA_LOCAL(l_00A2A0);
  // Candidate 3 (returning 0 goes on to candidate 4).
l_00A238:
  /* 00A238 */ A0 = A3V(view_block_dma2);                                             glue_charge(8);
  /* 00A23C */ m68k_read16(A0); m68k_write16(A0, glue_clr());                         glue_charge(12);
  /* 00A23E */ glue_set<16>(D0, glue_nz<16>(m68k_read16(at3<kP2 + gram::pr_edge_band>()))); glue_charge(12);
  /* 00A242 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                            glue_charge(8);
  /* 00A246 */ glue_set<16>(D0, glue_nz<16>(D0 | m68k_read16(at3<kP2 + gram::pr_surge_flag>()))); glue_charge(12);
  /* 00A24A */ GLUE_BCC_LOCAL(CC_EQ, l_00A270);
  /* 00A24C */ glue_nz<16>(m68k_read16(A3V(actor_request_word)));                     glue_charge(12);
  /* 00A250 */ GLUE_BCC_LOCAL(CC_NE, l_00A270);
  /* 00A252 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3V(sprite_builder_index)))); glue_charge(12);
  /* 00A256 */ glue_cmp<16>(D0, 5);                                                   glue_charge(8);
  /* 00A25A */ GLUE_BCC_LOCAL(CC_CC, l_00A2DE);
  /* 00A25E */ glue_set<16>(D7, glue_nz<16>(0x8197));                                 glue_charge(8);
  /* 00A262 */ A4 = at3<kP2>();                                                       glue_charge(8);
  /* 00A266 */ GLUE_BSR_W(00A266, 009CF0);
  /* 00A26A */ glue_nz<16>(D0);                                                       glue_charge(4);
  /* 00A26C */ GLUE_BCC_LOCAL(CC_NE, l_00A2DE);
  // Candidate 4.
l_00A270:
  /* 00A270 */ A0 = A3V(view_block_dma2);                                             glue_charge(8);
  /* 00A274 */ m68k_read16(A0); m68k_write16(A0, glue_clr());                         glue_charge(12);
  /* 00A276 */ glue_nz<16>(m68k_read16(at3<kP2 + gram::pr_edge_bits>()));            glue_charge(12);
  /* 00A27A */ GLUE_BCC_LOCAL(CC_EQ, l_00A2A0);
  /* 00A27C */ glue_nz<16>(m68k_read16(A3V(actor_request_word)));                     glue_charge(12);
  /* 00A280 */ GLUE_BCC_LOCAL(CC_NE, l_00A2A0);
  /* 00A282 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3V(sprite_builder_index)))); glue_charge(12);
  /* 00A286 */ glue_cmp<16>(D0, 5);                                                   glue_charge(8);
  /* 00A28A */ GLUE_BCC_LOCAL(CC_CC, l_00A2DE);
  /* 00A28E */ glue_set<16>(D7, glue_nz<16>(0x8197));                                 glue_charge(8);
  /* 00A292 */ A4 = at3<kP2>();                                                       glue_charge(8);
  /* 00A296 */ GLUE_BSR_W(00A296, 009DEA);
  /* 00A29A */ glue_nz<16>(D0);                                                       glue_charge(4);
  /* 00A29C */ GLUE_BCC_LOCAL(CC_NE, l_00A2DE);
  // Default builder with the phase from PlayerRecord +118.
l_00A2A0:
  /* 00A2A0 */ A0 = A3V(view_block_dma2);                                             glue_charge(8);
  /* 00A2A4 */ m68k_read16(A0); m68k_write16(A0, glue_clr());                         glue_charge(12);
  /* 00A2A6 */ glue_nz<16>(m68k_read16(A3V(actor_request_word)));                     glue_charge(12);
  /* 00A2AA */ GLUE_BCC_LOCAL(CC_EQ, l_00A2B0);
  /* 00A2AC */ D0 = glue_nz<32>(2);                                                   glue_charge(4);
  /* 00A2AE */ GLUE_BRA_LOCAL(l_00A2B4);
l_00A2B0:
  /* 00A2B0 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3V(sprite_builder_index)))); glue_charge(12);
l_00A2B4:
  /* 00A2B4 */ glue_cmp<16>(D0, 5);                                                   glue_charge(8);
  /* 00A2B8 */ GLUE_BCC_LOCAL(CC_CC, l_00A2DE);
  /* 00A2BC */ D7 = glue_nz<32>(3);                                                   glue_charge(4);
  /* 00A2BE */ glue_nz<16>(m68k_read16(at3<kP2 + gram::pr_speed>()));                glue_charge(12);
  /* 00A2C2 */ GLUE_BCC_LOCAL(CC_NE, l_00A2C8);
  /* 00A2C4 */ D6 = glue_nz<32>(0);                                                   glue_charge(4);
  /* 00A2C6 */ GLUE_BRA_LOCAL(l_00A2CC);
l_00A2C8:
  /* 00A2C8 */ glue_set<16>(D6, glue_nz<16>(m68k_read16(at3<kP2 + gram::pr_phase_source>()))); glue_charge(12);
l_00A2CC:
  /* 00A2CC */ glue_set<16>(D6, glue_rol<16>(D6, D7));                                glue_charge(6 + 2 * (D7 & 63));
  /* 00A2CE */ glue_set<16>(D6, glue_nz<16>(D6 & 3));                                 glue_charge(8);
  /* 00A2D2 */ glue_set<16>(D7, glue_nz<16>(0x8197));                                 glue_charge(8);
  /* 00A2D6 */ A4 = at3<kP2>();                                                       glue_charge(8);
  /* 00A2DA */ GLUE_BSR_W(00A2DA, 009AF2);
  // 9. Two fixed sprite entries over the 32 lines above the view, without a
  // room check, in every pass.
l_00A2DE:
  /* 00A2DE */ A2 = m68k_read32(A3V(sprite_list_ptr));                               glue_charge(16);
  /* 00A2E2 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3V(sprite_list_index))));   glue_charge(12);
  /* 00A2E6 */ glue_set<16>(D0, glue_lsl<16>(D0, 3));                                 glue_charge(12);
  /* 00A2E8 */ A2 += glue_sext16(D0);                                                 glue_charge(8);
  /* 00A2EA */ A2 -= 2; m68k_read16(A2); m68k_write16(A2, glue_clr());               glue_charge(14);
  /* 00A2EC */ A2 -= 2; m68k_write16(A2, glue_nz<16>(0x0100));                       glue_charge(12);
  /* 00A2F0 */ A2 -= 2; m68k_write16(A2, glue_nz<16>(0x0300));                       glue_charge(12);
  /* 00A2F4 */ A2 -= 2; m68k_write16(A2, glue_nz<16>(0x00CF));                       glue_charge(12);
  /* 00A2F8 */ A2 -= 2; m68k_write16(A2, glue_nz<16>(0x0001));                       glue_charge(12);
  /* 00A2FC */ A2 -= 2; m68k_write16(A2, glue_nz<16>(0x0105));                       glue_charge(12);
  /* 00A300 */ A2 -= 2; m68k_write16(A2, glue_nz<16>(0x0300));                       glue_charge(12);
  /* 00A304 */ A2 -= 2; m68k_write16(A2, glue_nz<16>(0x00CF));                       glue_charge(12);
  /* 00A308 */ m68k_write16(A3V(sprite_list_index), glue_sub<16>(m68k_read16(A3V(sprite_list_index)), 2)); glue_charge(16);
  /* 00A30C */ GLUE_RTS(0);
}
