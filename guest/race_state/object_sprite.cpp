// Object sprite builder of the view passes: on odd race_frame_counter values
// the DMA source of the object's animation frame (1, 0, 1, 2 in turn, 128
// bytes apart from $0EBEBA) into the player's tile DMA slot at A0, then, when
// the list has room, one 2 x 2-cell sprite entry below sprite_list_index from
// the object sprite table at $009CBE; the object index into the low bits of
// PlayerRecord +162. D0.b is $FF when the entry was appended, else 0.
#include "guest/guest_ops.h"
#include "guest/race_state/race_state.h"
#include "guest/routines.h"

namespace {

constexpr uint32_t kObjectTiles = 0x0EBEBA;        // three frames of 128 bytes (the upload sends 256)
constexpr uint32_t kObjectSpriteTable = 0x009CBE;  // five entries: y, x and attribute (bit 7 set), x and attribute

}  // namespace

void func_009C12() {
  GLUE_ENTER();
  // Frame gate: even counters draw nothing.
  /* 009C12 */ glue_set<16>(D5, glue_nz<16>(m68k_read16(A3V(race_frame_counter))));  glue_charge(12);
  /* 009C16 */ glue_set<16>(D5, glue_lsr<16>(D5, 1));                                 glue_charge(8);
  /* 009C18 */ GLUE_BCC_LOCAL(CC_CS, l_009C1E);
l_009C1A:
  /* 009C1A */ glue_set<8>(D0, glue_clr());                                           glue_charge(4);
  /* 009C1C */ GLUE_RTS(0);
  // Animation frame from counter bits 2-1: 1, 0, 1, 2.
l_009C1E:
  /* 009C1E */ glue_set<16>(D5, glue_nz<16>(D5 & 3));                                 glue_charge(8);
  /* 009C22 */ GLUE_BCC_LOCAL(CC_NE, l_009C26);
  /* 009C24 */ D5 = glue_nz<32>(2);                                                   glue_charge(4);
l_009C26:
  /* 009C26 */ glue_set<16>(D5, glue_sub<16>(D5, 1));                                 glue_charge(4);
  // The frame's DMA source registers into the slot.
  /* 009C28 */ glue_set<16>(D5, glue_lsl<16>(D5, 7));                                 glue_charge(20);
  /* 009C2A */ A1 = kObjectTiles;                                                     glue_charge(12);
  /* 009C30 */ A1 += glue_sext16(D5);                                                 glue_charge(8);
  /* 009C32 */ D5 = glue_nz<32>(A1);                                                  glue_charge(4);
  /* 009C34 */ D5 = glue_lsr<32>(D5, 1);                                              glue_charge(10);
  /* 009C36 */ glue_set<16>(D4, glue_nz<16>(0x9500));                                 glue_charge(8);
  /* 009C3A */ glue_set<8>(D4, glue_nz<8>(D5));                                       glue_charge(4);
  /* 009C3C */ glue_swap(D4);                                                         glue_charge(4);
  /* 009C3E */ D5 = glue_lsr<32>(D5, 8);                                              glue_charge(24);
  /* 009C40 */ glue_set<16>(D4, glue_nz<16>(0x9600));                                 glue_charge(8);
  /* 009C44 */ glue_set<8>(D4, glue_nz<8>(D5));                                       glue_charge(4);
  /* 009C46 */ D5 = glue_lsr<32>(D5, 8);                                              glue_charge(24);
  /* 009C48 */ glue_set<16>(D5, glue_nz<16>(D5 & 0x7F));                              glue_charge(8);
  /* 009C4C */ glue_set<16>(D5, glue_nz<16>(D5 | 0x9700));                            glue_charge(8);
  /* 009C50 */ m68k_write32(A0, glue_nz<32>(D4)); A0 += 4;                            glue_charge(12);
  /* 009C52 */ m68k_write16(A0, glue_nz<16>(D5)); A0 += 2;                            glue_charge(8);
  // Size and link, y and x of the view.
  /* 009C54 */ glue_set<16>(D4, glue_nz<16>(0x0500));                                 glue_charge(8);
  /* 009C58 */ D5 = glue_nz<32>(0xFFFFFFF0);                                          glue_charge(4);
  /* 009C5A */ glue_set<16>(D5, glue_add<16>(D5, m68k_read16(A3V(actor_screen_y))));  glue_charge(12);
  /* 009C5E */ glue_set<16>(D5, glue_add<16>(D5, m68k_read16(A3V(view_sprite_y))));   glue_charge(12);
  /* 009C62 */ glue_set<16>(D6, glue_nz<16>(m68k_read16(A3V(view_sprite_word))));     glue_charge(12);
  /* 009C66 */ glue_set<16>(D6, glue_add<16>(D6, 0x100));                             glue_charge(8);
  // The object's table entry: 10 bytes each.
  /* 009C6A */ glue_set<16>(D3, glue_nz<16>(D0));                                     glue_charge(4);
  /* 009C6C */ glue_set<16>(D0, glue_add<16>(D0, D0));                                glue_charge(4);
  /* 009C6E */ glue_set<16>(D1, glue_nz<16>(D0));                                     glue_charge(4);
  /* 009C70 */ glue_set<16>(D0, glue_add<16>(D0, D0));                                glue_charge(4);
  /* 009C72 */ glue_set<16>(D0, glue_add<16>(D0, D0));                                glue_charge(4);
  /* 009C74 */ glue_set<16>(D0, glue_add<16>(D0, D1));                                glue_charge(4);
  /* 009C76 */ A1 = kObjectSpriteTable + glue_sext16(D0);                             glue_charge(12);
  // Room test: the lowered index must stay above 0.
  /* 009C7A */ A2 = m68k_read32(A3V(sprite_list_ptr));                               glue_charge(16);
  /* 009C7E */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3V(sprite_list_index))));   glue_charge(12);
  /* 009C82 */ glue_set<16>(D1, glue_nz<16>(D0));                                     glue_charge(4);
  /* 009C84 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                                 glue_charge(4);
  /* 009C86 */ GLUE_BCC_LOCAL(CC_LE, l_009C1A);
  // The entry, written downward from the old index.
  /* 009C88 */ m68k_write16(A3V(sprite_list_index), glue_nz<16>(D0));                glue_charge(12);
  /* 009C8C */ glue_set<16>(D1, glue_lsl<16>(D1, 3));                                 glue_charge(12);
  /* 009C8E */ A2 += glue_sext16(D1);                                                 glue_charge(8);
  /* 009C90 */ glue_set<16>(D5, glue_add<16>(D5, m68k_read16(A1))); A1 += 2;          glue_charge(8);
  /* 009C92 */ glue_btst(m68k_read8(A4 + gram::pr_handler_selector), 7);              glue_charge(16);
  /* 009C98 */ GLUE_BCC_LOCAL(CC_NE, l_009C9C);
  /* 009C9A */ A1 += 4;                                                               glue_charge(8);
l_009C9C:
  /* 009C9C */ glue_set<16>(D6, glue_add<16>(D6, m68k_read16(A1))); A1 += 2;          glue_charge(8);
  /* 009C9E */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A1))); A1 += 2;               glue_charge(8);
  /* 009CA0 */ glue_set<16>(D1, glue_add<16>(D1, D7));                                glue_charge(4);
  /* 009CA2 */ A2 -= 2; m68k_write16(A2, glue_nz<16>(D6));                            glue_charge(8);
  /* 009CA4 */ A2 -= 2; m68k_write16(A2, glue_nz<16>(D1));                            glue_charge(8);
  /* 009CA6 */ A2 -= 2; m68k_write16(A2, glue_nz<16>(D4));                            glue_charge(8);
  /* 009CA8 */ A2 -= 2; m68k_write16(A2, glue_nz<16>(D5));                            glue_charge(8);
  // +162: bits 1, 4, 5 and 6 cleared, then the object index set.
  /* 009CAA */ m68k_write8(A4 + gram::pr_handler_selector, glue_nz<8>(m68k_read8(A4 + gram::pr_handler_selector) & 0x8D)); glue_charge(20);
  /* 009CB0 */ m68k_write8(A4 + gram::pr_handler_selector, glue_nz<8>(m68k_read8(A4 + gram::pr_handler_selector) | D3)); glue_charge(16);
  /* 009CB4 */ glue_set<8>(D0, 0xFF);                                                 glue_charge(6);
  /* 009CB6 */ GLUE_RTS(0);
}
