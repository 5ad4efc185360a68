// The follow-up screen selector, reached by a jump from the standings scene:
// the return address into the post-race flow stays on the stack for the
// chosen screen's chain.
#include "guest/fe_scenes/fe_scenes.h"
#include "guest/fe_screens/fe_screens.h"
#include "guest/guest_ops.h"

// title_option 0 and 1 pick their own screens; every other value the third.
void func_022064() {
  GLUE_ENTER();
  /* 022064 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(gram::title_option)));  glue_charge(16);
  /* 02206A */ GLUE_BCC(CC_EQ, 0220A6);
  /* 02206C */ glue_set<16>(D0, glue_sub<16>(D0, 1));                       glue_charge(4);
  /* 02206E */ GLUE_BCC(CC_EQ, 0223D0);
  /* 022072 */ GLUE_BRA(022716);
}
