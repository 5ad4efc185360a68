// The standings scene's page change, one frame of it: plane A scrolled by
// D0.w and every sprite of the scene's list moved up by as much (the list is
// kept, only the y words change), the sprite table rebuilt and queued so
// that both take effect at the same VBlank.
#include "guest/boot/display.h"
#include "guest/boot/sys.h"
#include "guest/fe_scenes/fe_scenes.h"
#include "guest/fe_screens/fe_screens.h"
#include "guest/guest_ops.h"

// A4 = the scene's work area. The list is walked from its newest entry along
// the links until a 0 link, at least once.
void func_021396() {
  GLUE_ENTER();
  /* 021396 */ m68k_write16(A4 + StandingsSceneArea::scroll, glue_add<16>(m68k_read16(A4 + StandingsSceneArea::scroll), D0));  glue_charge(12);
  /* 021398 */ guest_move_d<16>(D2, D0);                                                  glue_charge(4);
  /* 02139A */ A2 = A4 + StandingsSceneArea::sprite_list;                                 glue_charge(8);
  /* 02139E */ glue_set<16>(D0, glue_clr());                                              glue_charge(4);
  /* 0213A0 */ guest_move_d<8>(D0, m68k_read8(A2 + SpriteWorkList::head));                glue_charge(8);
l_sprite:
  /* 0213A2 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                                     glue_charge(4);
  /* 0213A4 */ guest_move_d<16>(D1, D0);                                                  glue_charge(4);
  /* 0213A6 */ glue_set<16>(D1, glue_lsl<16>(D1, 3));                                     glue_charge(12);
  /* 0213A8 */ {
    const uint32_t y = A2 + SpriteWorkList::sprites + glue_sext16(D1);
    m68k_write16(y, glue_sub<16>(m68k_read16(y), D2));                                    glue_charge(18);
  }
  /* 0213AC */ guest_move_d<8>(D0, m68k_read8(A2 + SpriteWorkList::links + glue_sext16(D0)));  glue_charge(14);
  /* 0213B0 */ GLUE_BCC_LOCAL(CC_NE, l_sprite);
  /* 0213B2 */ A0 = A4;                                                                   glue_charge(4);
  /* 0213B4 */ A0 += StandingsSceneArea::sprite_table;                                    glue_charge(12);
  /* 0213B8 */ GLUE_JSR_L(0213B8, 001D1A);
  /* 0213BE */ A0 = A4 + StandingsSceneArea::sprite_table;                                glue_charge(8);
  /* 0213C2 */ guest_move_d<16>(D0, D7);                                                  glue_charge(4);
  /* 0213C4 */ glue_set<16>(D0, glue_lsl<16>(D0, 2));                                     glue_charge(10);
  /* 0213C6 */ guest_move_d<16>(D1, 0xA800);                                              glue_charge(8);
  /* 0213CA */ D2 = glue_nz<32>(0x804000);                                                glue_charge(12);
  /* 0213D0 */ GLUE_JSR_L(0213D0, 001272);
  /* 0213D6 */ GLUE_RTS(0);
}
