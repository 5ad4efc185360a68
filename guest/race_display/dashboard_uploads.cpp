// Dashboard uploads: the two drivers that open a DMA bracket and send the
// players' changed dashboard slots (the race VBlank driver, one player per
// call in turn; the race-start upload, every slot), the two slot lists (28
// fixed transfers each, chosen by the bit mask in D6), and the flush every
// driver ends in: the leader's marker block, one banner tile per player with
// the request for the next tile rebuilt, and the bracket closed.
//
// The drivers reach the flush by branch or fall-through, never by a call: its
// RTS returns to the driver's caller.
#include <array>

#include "guest/boot/sys.h"
#include "guest/guest_ops.h"
#include "guest/race_display/race_display.h"
#include "guest/sprites/span.h"

namespace {

constexpr uint32_t kBusReq = 0xA11100;

// One slot of a list: its length registers, its first command word (player
// 1's; player 2's is $1020 higher) and the bytes it adds to the tally.
struct Slot {
  uint32_t length;
  uint16_t command;
  uint16_t bytes;
};

constexpr std::array<Slot, 28> kSlots{{
    {0x93209400, 0x40A0, 64},  {0x93209400, 0x4100, 64},  {0x93209400, 0x4180, 64},  {0x93149400, 0x4200, 40},
    {0x93109400, 0x4280, 32},  {0x93109400, 0x4300, 32},  {0x931C9400, 0x4228, 56},  {0x931C9400, 0x42A8, 56},
    {0x931C9400, 0x4328, 56},  {0x93109400, 0x4380, 32},  {0x93109400, 0x43E0, 32},  {0x93109400, 0x4440, 32},
    {0x93109400, 0x44A0, 32},  {0x93109400, 0x4500, 32},  {0x93109400, 0x4560, 32},  {0x93109400, 0x45C0, 32},
    {0x93109400, 0x43C0, 32},  {0x93109400, 0x4420, 32},  {0x93109400, 0x4480, 32},  {0x93109400, 0x44E0, 32},
    {0x93109400, 0x4540, 32},  {0x93109400, 0x45A0, 32},  {0x93C09400, 0x4620, 384}, {0x93209400, 0x4E60, 64},
    {0x931C9400, 0x4FA8, 56},  {0x931C9400, 0x4FE8, 56},  {0x93109400, 0x5028, 32},  {0x93109400, 0x5068, 32},
}};

// The DMA wait: poll the status word until bit 1 (DMA busy) reads 0.
void dma_wait() {
  do {
    glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));                                                 glue_charge(12);
    glue_set<16>(D0, glue_nz<16>(D0 & 0x0002));                                                         glue_charge(8);
    glue_charge(10);
  } while (!glue_cc(CC_EQ));
}

// A slot list: the slots of D6 in slot order from the queue at `queue`, then
// the mask cleared, the bytes added to the tally and the record's +670 set.
// Slot k's block lies at the list's address + 14 + 58k.
template <uint32_t Queue, uint32_t Mask, uint32_t Tally, uint32_t Record, uint16_t Offset>
void slot_list() {
  {
    const SpriteSpan s = span_begin(4, 28);
    A0 = Queue;                                                                                         span_step(s, 12);
    glue_set<16>(D5, glue_nz<16>(6));                                                                   span_step(s, 8);
    glue_set<16>(D7, glue_clr());                                                                       span_step(s, 4);
    glue_set<16>(D4, glue_clr());                                                                       span_step(s, 4);
    span_end(s);
  }
  for (const Slot& slot : kSlots) {
    glue_btst(D6, D7 & 31);                                                                             glue_charge(6);
    glue_charge(10);
    if (!glue_cc(CC_EQ)) {
      m68k_write32(A6 + 4, glue_nz<32>(slot.length));                                                   glue_charge(24);
      m68k_write32(A6 + 4, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                      glue_charge(24);
      m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A0))); A0 += 2;                                      glue_charge(16);
      m68k_write16(A6 + 4, glue_nz<16>(uint16_t(slot.command + Offset)));                               glue_charge(16);
      m68k_write16(at3<gram::dma_trigger_word>(), glue_nz<16>(0x0080));                                 glue_charge(16);
      m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(at3<gram::dma_trigger_word>())));                    glue_charge(20);
      glue_set<16>(D4, glue_add<16>(D4, slot.bytes));                                                   glue_charge(8);
      dma_wait();
      glue_charge(10);
    } else {
      A0 += glue_sext16(D5);                                                                            glue_charge(8);
    }
    glue_set<16>(D7, glue_add<16>(D7, 1));                                                              glue_charge(4);
  }
  clr_l<Mask>();
  m68k_write16(at3<Tally>(), glue_add<16>(m68k_read16(at3<Tally>()), D4));                              glue_charge(16);
  m68k_write8(at3<Record + gram::banner_hud_sent>(), 0xFF);                                             glue_charge(16);
}

// A banner tile request of one player: send the tile, count it, and unless it
// was the last, move source and VRAM address 32 bytes on and rebuild the
// source registers and the command long.
template <uint32_t Record>
void banner_tile() {
  constexpr uint32_t kLeft = Record + gram::banner_tiles_left;
  glue_nz<8>(m68k_read8(at3<kLeft>()));                                                   glue_charge(12);
  glue_charge(10);
  if (glue_cc(CC_EQ)) return;
  A0 = at3<Record + gram::banner_dma_src>();                                                            glue_charge(8);
  m68k_write32(A6 + 4, glue_nz<32>(0x93109400));                                                        glue_charge(24);
  m68k_write32(A6 + 4, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                          glue_charge(24);
  m68k_write32(A6 + 4, glue_nz<32>(m68k_read32(A0))); A0 += 4;                                          glue_charge(24);
  m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A0))); A0 += 2;                                          glue_charge(16);
  dma_wait();
  m68k_write8(at3<kLeft>(), glue_sub<8>(m68k_read8(at3<kLeft>()), 1));                                  glue_charge(16);
  glue_charge(10);
  if (glue_cc(CC_EQ)) return;
  // Source 32 bytes on, and its register words $95xx96yy / $97zz.
  D0 = glue_nz<32>(32);                                                                                 glue_charge(4);
  D0 = glue_add<32>(D0, m68k_read32(at3<Record + gram::banner_source>()));                              glue_charge(18);
  m68k_write32(at3<Record + gram::banner_source>(), glue_nz<32>(D0));                                   glue_charge(16);
  D0 = glue_lsr<32>(D0, 1);                                                                             glue_charge(10);
  D1 = glue_nz<32>(D0);                                                                                 glue_charge(4);
  glue_swap(D1);                                                                                        glue_charge(4);
  glue_set<16>(D1, glue_nz<16>(D1 & 0x007F));                                                           glue_charge(8);
  glue_set<16>(D1, glue_nz<16>(D1 | 0x9700));                                                           glue_charge(8);
  A7 -= 2; m68k_write16(A7, glue_nz<16>(D1));                                                           glue_charge(8);
  glue_set<16>(D1, glue_nz<16>(0x9500));                                                                glue_charge(8);
  glue_set<8>(D1, glue_nz<8>(D0));                                                                      glue_charge(4);
  glue_swap(D1);                                                                                        glue_charge(4);
  glue_set<16>(D0, glue_lsr<16>(D0, 8));                                                                glue_charge(22);
  glue_set<16>(D0, glue_nz<16>(D0 | 0x9600));                                                           glue_charge(8);
  glue_set<16>(D1, glue_nz<16>(D0));                                                                    glue_charge(4);
  m68k_write32(at3<Record + gram::banner_dma_src>(), glue_nz<32>(D1));                                  glue_charge(16);
  m68k_write16(at3<Record + gram::banner_dma_src_high>(), glue_nz<16>(m68k_read16(A7))); A7 += 2;       glue_charge(16);
  // VRAM address 32 bytes on (16-bit), and the command long of a DMA write there.
  D0 = glue_nz<32>(32);                                                                                 glue_charge(4);
  glue_set<16>(D0, glue_add<16>(D0, m68k_read16(at3<Record + gram::banner_vram_addr>())));              glue_charge(12);
  m68k_write16(at3<Record + gram::banner_vram_addr>(), glue_nz<16>(D0));                                glue_charge(12);
  glue_set<16>(D1, glue_nz<16>(D0));                                                                    glue_charge(4);
  glue_set<16>(D1, glue_nz<16>(D1 & 0x3FFF));                                                           glue_charge(8);
  glue_set<16>(D1, glue_nz<16>(D1 | 0x4000));                                                           glue_charge(8);
  glue_swap(D1);                                                                                        glue_charge(4);
  glue_set<16>(D0, glue_lsr<16>(D0, 7));                                                                glue_charge(20);
  glue_set<16>(D0, glue_lsr<16>(D0, 7));                                                                glue_charge(20);
  glue_set<16>(D0, glue_nz<16>(D0 | 0x0080));                                                           glue_charge(8);
  glue_set<16>(D1, glue_nz<16>(D0));                                                                    glue_charge(4);
  m68k_write32(at3<Record + gram::banner_dma_command>(), glue_nz<32>(D1));                              glue_charge(16);
}

}  // namespace

// Race VBlank driver: nothing while hud_pass_count is 0; else the bracket
// opened and, on its turn, one player's pending slots sent, then the flush.
// No fallback to the other player.
void func_00E4A0() {
  GLUE_ENTER();
  /* 00E4A0 */ glue_set<16>(D2, glue_nz<16>(m68k_read16(A3V(hud_pass_count))));                         glue_charge(12);
  /* 00E4A4 */ glue_nz<16>(D2);                                                                          glue_charge(4);
  /* 00E4A6 */ GLUE_BCC_LOCAL(CC_NE, l_00E4AA);
  /* 00E4A8 */ GLUE_RTS(0);
l_00E4AA:
  /* 00E4AA */ GLUE_JSR_L(00E4AA, 00119A);
  /* 00E4B0 */ m68k_write16(gram::vdp_reg1_shadow, glue_nz<16>(m68k_read16(gram::vdp_reg1_shadow) | 0x0010)); glue_charge(24);
  /* 00E4B8 */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(gram::vdp_reg1_shadow)));                    glue_charge(24);
  // The turn: +1, its low bit shifted out (odd: player 2).
  /* 00E4C0 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A3V(hud_upload_turn))));                        glue_charge(12);
  /* 00E4C4 */ glue_set<16>(D1, glue_add<16>(D1, 1));                                                    glue_charge(4);
  /* 00E4C6 */ m68k_write16(A3V(hud_upload_turn), glue_nz<16>(D1));                                      glue_charge(12);
  /* 00E4CA */ glue_set<16>(D1, glue_lsr<16>(D1, 1));                                                    glue_charge(8);
  /* 00E4CC */ GLUE_BCC_LOCAL(CC_CS, l_00E4E6);
  // Player 1: its mask, unless empty or something already counted on its tally.
  /* 00E4D0 */ D6 = glue_nz<32>(m68k_read32(A3V(hud_pending_slots)));                                    glue_charge(16);
  /* 00E4D4 */ GLUE_BCC(CC_EQ, 00E502);
  /* 00E4D8 */ glue_nz<16>(m68k_read16(A3V(vblank_dma_tally_p1)));                                       glue_charge(12);
  /* 00E4DC */ GLUE_BCC(CC_NE, 00E502);
  /* 00E4E0 */ GLUE_BSR_W(00E4E0, 00E696);
  /* 00E4E4 */ GLUE_BRA(00E502);
l_00E4E6:
  // Player 2: nothing while the pass count was 1.
  /* 00E4E6 */ glue_set<16>(D2, glue_sub<16>(D2, 1));                                                    glue_charge(4);
  /* 00E4E8 */ GLUE_BCC(CC_EQ, 00E502);
  /* 00E4EC */ D6 = glue_nz<32>(m68k_read32(gram::hud_pending_slots_p2));                                glue_charge(20);
  /* 00E4F2 */ GLUE_BCC(CC_EQ, 00E502);
  /* 00E4F6 */ glue_nz<16>(m68k_read16(A3V(vblank_dma_tally_p2)));                                       glue_charge(12);
  /* 00E4FA */ GLUE_BCC(CC_NE, 00E502);
  /* 00E4FE */ GLUE_BSR_W(00E4FE, 00ED0A);
  GLUE_FALL(00E502);
}

// Flush: the marker block while lead_marker_changed is set (it stays set),
// one banner tile per player, then DMA disabled and the Z80 bus released.
void func_00E502() {
  GLUE_ENTER();
  /* 00E502 */ A0 = A3V(lead_marker_source);                                                             glue_charge(8);
  /* 00E506 */ glue_nz<16>(m68k_read16(A3V(lead_marker_changed)));                                       glue_charge(12);
  /* 00E50A */ GLUE_BCC_LOCAL(CC_EQ, l_00E53E);
  /* 00E50C */ m68k_write32(A6 + 4, glue_nz<32>(0x93409400));                                            glue_charge(24);
  /* 00E514 */ m68k_write32(A6 + 4, glue_nz<32>(m68k_read32(A0))); A0 += 4;                              glue_charge(24);
  /* 00E518 */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A0))); A0 += 2;                              glue_charge(16);
  /* 00E51C */ m68k_write16(A6 + 4, glue_nz<16>(0x61C0));                                                glue_charge(16);
  /* 00E522 */ m68k_write16(A3V(dma_trigger_word), glue_nz<16>(0x0080));                                 glue_charge(16);
  /* 00E528 */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(A3V(dma_trigger_word))));                    glue_charge(20);
  /* 00E52E */ dma_wait();
  /* 00E538 */ m68k_write16(A3V(vblank_dma_tally), glue_add<16>(m68k_read16(A3V(vblank_dma_tally)), 0x0080)); glue_charge(20);
l_00E53E:
  /* 00E53E */ banner_tile<gram::player1_record>();
  /* 00E5C2 */ banner_tile<gram::player2_record>();
  /* 00E646 */ m68k_write16(gram::vdp_reg1_shadow, glue_nz<16>(m68k_read16(gram::vdp_reg1_shadow) & 0xFFEF)); glue_charge(24);
  /* 00E64E */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(gram::vdp_reg1_shadow)));                    glue_charge(24);
  /* 00E656 */ m68k_write16(kBusReq, glue_nz<16>(0x0000));                                               glue_charge(20);
  /* 00E65E */ GLUE_RTS(0);
}

// Race-start upload: every slot of player 1 and, in a two-player race, of
// player 2, then the flush.
void func_00E66A() {
  GLUE_ENTER();
  /* 00E66A */ GLUE_JSR_L(00E66A, 00119A);
  /* 00E670 */ m68k_write16(gram::vdp_reg1_shadow, glue_nz<16>(m68k_read16(gram::vdp_reg1_shadow) | 0x0010)); glue_charge(24);
  /* 00E678 */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(gram::vdp_reg1_shadow)));                    glue_charge(24);
  /* 00E680 */ D6 = glue_nz<32>(0xFFFFFFFF);                                                             glue_charge(4);
  /* 00E682 */ GLUE_BSR_W(00E682, 00E696);
  /* 00E686 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                                           glue_charge(12);
  /* 00E68A */ GLUE_BCC_LOCAL(CC_EQ, l_00E692);
  /* 00E68C */ D6 = glue_nz<32>(0xFFFFFFFF);                                                             glue_charge(4);
  /* 00E68E */ GLUE_BSR_W(00E68E, 00ED0A);
l_00E692:
  /* 00E692 */ GLUE_BRA(00E502);
}

// Player 1's slot list.
void func_00E696() {
  GLUE_ENTER();
  /* 00E696 */ slot_list<gram::hud_dma_queue, gram::hud_pending_slots, gram::vblank_dma_tally_p1, gram::player1_record, 0>();
  /* 00ED08 */ GLUE_RTS(0);
}

// Player 2's slot list: the same slots, every destination $1020 higher.
void func_00ED0A() {
  GLUE_ENTER();
  /* 00ED0A */ slot_list<gram::hud_dma_queue_p2, gram::hud_pending_slots_p2, gram::vblank_dma_tally_p2, gram::player2_record, 0x1020>();
  /* 00F37C */ GLUE_RTS(0);
}
