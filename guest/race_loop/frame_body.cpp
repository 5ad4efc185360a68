// Race frame body: resets the frame's flags and the race sprite list, takes
// the per-frame copies of both players and of the car table, queues the
// dashboard, runs the per-player passes (player 2 first in a two-player race;
// the player-1 pass exists twice, each with its own call sites), adds the
// dashboard sprites, finishes the sprite list and raises the ready byte for
// the race vertical handler. Also the per-frame player snapshot.
#include "guest/guest_ops.h"
#include "guest/race_loop/race_loop.h"
#include "guest/routines.h"

namespace {

constexpr uint32_t kP1 = gram::player1_record;
constexpr uint32_t kP2 = gram::player2_record;

// MOVE.L / MOVE.W d16(A4),d16(A4)
inline void copy_l4(uint32_t from, uint32_t to) {
  m68k_write32(A4 + to, glue_nz<32>(m68k_read32(A4 + from)));                        glue_charge(28);
}
inline void copy_w4(uint32_t from, uint32_t to) {
  m68k_write16(A4 + to, glue_nz<16>(m68k_read16(A4 + from)));                        glue_charge(20);
}
// The view copies of the player at A4 ($00681E / $00684C).
inline void view_copies() {
  copy_l4(8, 124); copy_w4(82, 128); copy_l4(0, 116); copy_l4(74, 120);
  copy_w4(32, 112); copy_w4(20, 134); copy_w4(22, 132);
}
// MOVE.L / MOVE.W d16(A3),d16(A3) of the snapshot.
template <uint32_t From, uint32_t To>
inline void snap_l() {
  m68k_write32(at3<To>(), glue_nz<32>(m68k_read32(at3<From>())));                    glue_charge(28);
}
template <uint32_t From, uint32_t To>
inline void snap_w() {
  m68k_write16(at3<To>(), glue_nz<16>(m68k_read16(at3<From>())));                    glue_charge(20);
}
template <uint32_t R>
inline void snapshot() {
  snap_l<R + 0, R + 70>(); snap_l<R + 164, R + 74>(); snap_l<R + 8, R + 78>(); snap_w<R + 12, R + 82>();
  snap_w<R + 32, R + 88>(); snap_w<R + 20, R + 84>(); snap_w<R + 22, R + 86>();
}

}  // namespace

void func_0067B6() {
  GLUE_ENTER();
  // Frame flags, the DMA slot words, the view flag bytes, the view words.
  /* 0067B6 */ clr_b<gram::passes_done_flag>();
  /* 0067BA */ clr_b<gram::player2_pass_done>();
  /* 0067BE */ clr_w<gram::view_block_dma>();
  /* 0067C2 */ clr_w<gram::view_block_dma2>();
  /* 0067C6 */ clr_w<kP1 + gram::pr_upload_word>();
  /* 0067CA */ clr_w<kP2 + gram::pr_upload_word>();
  /* 0067CE */ m68k_write8(at3<kP1 + gram::pr_view_flags + 1>(), glue_nz<8>(m68k_read8(at3<kP1 + gram::pr_view_flags>()))); glue_charge(20);
  /* 0067D4 */ m68k_write8(at3<kP2 + gram::pr_view_flags + 1>(), glue_nz<8>(m68k_read8(at3<kP2 + gram::pr_view_flags>()))); glue_charge(20);
  /* 0067DA */ clr_b<kP1 + gram::pr_view_flags>();
  /* 0067DE */ clr_b<kP2 + gram::pr_view_flags>();
  /* 0067E2 */ clr_w<gram::view_reset_words>();
  /* 0067E6 */ clr_w<gram::view_reset_words + 2>();
  /* 0067EA */ clr_w<gram::view_reset_words + 4>();
  // The sprite list starts again at index $7F.
  /* 0067EE */ GLUE_HOOK(0067EE);
  /* 0067EE */ m68k_write16(A3V(sprite_list_index), glue_nz<16>(0x7F));               glue_charge(16);
  /* 0067F4 */ A0 = A3V(race_sprite_list);                                             glue_charge(8);
  /* 0067F8 */ m68k_write32(A3V(sprite_list_ptr), glue_nz<32>(A0));                   glue_charge(16);
  /* 0067FC */ clr_b<gram::view_tile_dirty>();
  /* 006800 */ clr_b<gram::view_tile_dirty + 1>();
  /* 006804 */ GLUE_JSR_L(006804, 0088A2);
  /* 00680A */ GLUE_JSR_L(00680A, 00E170);
  /* 006810 */ m68k_write16(A3V(frame_step_counter), glue_add<16>(m68k_read16(A3V(frame_step_counter)), 1)); glue_charge(16);
  /* 006814 */ m68k_write16(at3<kP1 + 114>(), glue_nz<16>(m68k_read16(A3V(frame_view_word)))); glue_charge(20);
  /* 00681A */ m68k_write16(A3V(frame_step_counter), glue_add<16>(m68k_read16(A3V(frame_step_counter)), 1)); glue_charge(16);
  // View copies of both players.
  /* 00681E */ A4 = at3<kP1>();                                                        glue_charge(8);
  /* 006822 */ view_copies();
  /* 00684C */ A4 = at3<kP2>();                                                        glue_charge(8);
  /* 006850 */ view_copies();
  // Car table copy: car_count + 1 entries; each slot's select word is kept.
  /* 00687A */ A0 = A3V(car_snapshot_table);                                           glue_charge(8);
  /* 00687E */ A1 = A3V(car_view_table);                                               glue_charge(8);
  /* 006882 */ glue_set<16>(D7, glue_nz<16>(m68k_read16(A3V(car_count))));            glue_charge(12);
l_cars:
  /* 006886 */ m68k_write32(A1, glue_nz<32>(m68k_read32(A0))); A0 += 4; A1 += 4;      glue_charge(20);
  /* 006888 */ m68k_write16(A1, glue_nz<16>(m68k_read16(A0))); A0 += 2; A1 += 2;      glue_charge(12);
  /* 00688A */ A1 += 2;                                                                glue_charge(8);
  /* 00688C */ GLUE_DBRA(7, l_cars);
  /* 006890 */ GLUE_JSR_L(006890, 00F522);
  /* 006896 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                         glue_charge(12);
  /* 00689A */ GLUE_BCC_LOCAL(CC_EQ, l_one_player);
  // Two players: player 2's pass, then player 1's.
  /* 00689E */ A4 = at3<kP2>();                                                        glue_charge(8);
  /* 0068A2 */ m68k_write32(A3V(current_player_ptr), glue_nz<32>(A4));                glue_charge(16);
  /* 0068A6 */ m68k_write16(A3V(current_player_index), glue_nz<16>(1));               glue_charge(16);
  /* 0068AC */ GLUE_JSR_L(0068AC, 007FA8);
  /* 0068B2 */ GLUE_JSR_L(0068B2, 008402);
  /* 0068B8 */ GLUE_JSR_L(0068B8, 0084E6);
  /* 0068BE */ GLUE_JSR_L(0068BE, 007A10);
  /* 0068C4 */ GLUE_BSR_W(0068C4, 009FB6);
  /* 0068C8 */ glue_nz<8>(m68k_read8(A3V(track_effect_flag)));                         glue_charge(12);
  /* 0068CC */ GLUE_BCC_LOCAL(CC_EQ, l_p2_no_lines);
  /* 0068CE */ GLUE_BSR_W(0068CE, 0087FC);
l_p2_no_lines:
  /* 0068D2 */ glue_nz<8>(m68k_read8(A3V(flash_enable)));                              glue_charge(12);
  /* 0068D6 */ GLUE_BCC_LOCAL(CC_EQ, l_p2_no_flash);
  /* 0068D8 */ GLUE_BSR_W(0068D8, 00887C);
l_p2_no_flash:
  /* 0068DC */ m68k_write16(A3V(sprite_count_p2), glue_nz<16>(m68k_read16(A3V(sprite_list_index)))); glue_charge(20);
  /* 0068E2 */ m68k_write8(A3V(player2_pass_done), glue_scc(CC_T));                   glue_charge(16);
  /* 0068E6 */ clr_w<gram::view_reset_words + 4>();
  /* 0068EA */ A4 = at3<kP1>();                                                        glue_charge(8);
  /* 0068EE */ m68k_write32(A3V(current_player_ptr), glue_nz<32>(A4));                glue_charge(16);
  /* 0068F2 */ clr_w<gram::current_player_index>();
  /* 0068F6 */ GLUE_JSR_L(0068F6, 007F90);
  /* 0068FC */ GLUE_JSR_L(0068FC, 008414);
  /* 006902 */ GLUE_JSR_L(006902, 008548);
  /* 006908 */ GLUE_JSR_L(006908, 0079D6);
  /* 00690E */ GLUE_BSR_W(00690E, 00977C);
  /* 006912 */ glue_nz<8>(m68k_read8(A3V(track_effect_flag)));                         glue_charge(12);
  /* 006916 */ GLUE_BCC_LOCAL(CC_EQ, l_p1_no_lines);
  /* 006918 */ GLUE_BSR_W(006918, 0087EA);
l_p1_no_lines:
  /* 00691C */ glue_nz<8>(m68k_read8(A3V(flash_enable)));                              glue_charge(12);
  /* 006920 */ GLUE_BCC_LOCAL(CC_EQ, l_p1_no_flash);
  /* 006922 */ GLUE_BSR_W(006922, 00887C);
l_p1_no_flash:
  /* 006926 */ m68k_write16(A3V(sprite_count_p1), glue_nz<16>(m68k_read16(A3V(sprite_list_index)))); glue_charge(20);
  /* 00692C */ GLUE_BRA_LOCAL(l_passes_done);
l_one_player:
  // One player: player 1's pass only.
  /* 00692E */ A4 = at3<kP1>();                                                        glue_charge(8);
  /* 006932 */ m68k_write32(A3V(current_player_ptr), glue_nz<32>(A4));                glue_charge(16);
  /* 006936 */ clr_w<gram::current_player_index>();
  /* 00693A */ GLUE_JSR_L(00693A, 007F90);
  /* 006940 */ GLUE_JSR_L(006940, 008414);
  /* 006946 */ GLUE_JSR_L(006946, 008548);
  /* 00694C */ GLUE_JSR_L(00694C, 0079D6);
  /* 006952 */ GLUE_BSR_W(006952, 00977C);
  /* 006956 */ glue_nz<8>(m68k_read8(A3V(track_effect_flag)));                         glue_charge(12);
  /* 00695A */ GLUE_BCC_LOCAL(CC_EQ, l_one_no_lines);
  /* 00695C */ GLUE_BSR_W(00695C, 0087EA);
l_one_no_lines:
  /* 006960 */ glue_nz<8>(m68k_read8(A3V(flash_enable)));                              glue_charge(12);
  /* 006964 */ GLUE_BCC_LOCAL(CC_EQ, l_passes_done);
  /* 006966 */ GLUE_BSR_W(006966, 00887C);
l_passes_done:
  /* 00696A */ m68k_write8(A3V(passes_done_flag), glue_scc(CC_T));                    glue_charge(16);
  /* 00696E */ GLUE_JSR_L(00696E, 00F37E);
  /* 006974 */ GLUE_JSR_W(006974, 006996);
  /* 006978 */ GLUE_JSR_L(006978, 00FF6A);
  /* 00697E */ GLUE_BSR_W(00697E, 00B85E);
  // The frame is ready for the race vertical handler's upload.
  /* 006982 */ GLUE_HOOK(006982);
  /* 006982 */ m68k_write8(A3V(race_frame_ready), glue_nz<8>(1));                     glue_charge(16);
  /* 006988 */ glue_nz<16>(m68k_read16(A3V(pause_flag)));                              glue_charge(12);
  /* 00698C */ GLUE_BCC_LOCAL(CC_NE, l_paused);
  /* 00698E */ m68k_write16(A3V(race_frame_counter), glue_add<16>(m68k_read16(A3V(race_frame_counter)), 1)); glue_charge(16);
l_paused:
  /* 006992 */ GLUE_RTS(0);
}

// Per-frame snapshot: seven fields of each player into its block +70..+89,
// then position and lateral word of car_count + 1 computer cars.
void func_00E170() {
  GLUE_ENTER();
  /* 00E170 */ snapshot<kP1>();
  /* 00E19A */ snapshot<kP2>();
  /* 00E1C4 */ A0 = A3V(car_table);                                                    glue_charge(8);
  /* 00E1C8 */ A1 = A3V(car_snapshot_table);                                           glue_charge(8);
  /* 00E1CC */ glue_set<16>(D7, glue_nz<16>(m68k_read16(A3V(car_count))));            glue_charge(12);
l_cars:
  /* 00E1D0 */ m68k_write32(A1, glue_nz<32>(m68k_read32(A0)));                         glue_charge(20);
  /* 00E1D2 */ m68k_write16(A1 + 4, glue_nz<16>(m68k_read16(A0 + 4)));                 glue_charge(20);
  /* 00E1D8 */ A0 += 12;                                                               glue_charge(8);
  /* 00E1DC */ A1 += 6;                                                                glue_charge(8);
  /* 00E1DE */ GLUE_DBRA(7, l_cars);
  /* 00E1E2 */ GLUE_RTS(0);
}
