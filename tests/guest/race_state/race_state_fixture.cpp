// Fixture of the race state tests (see race_state_fixture.h).
#include "guest/race_state/race_state_fixture.h"

#include "runtime/glue_helpers.h"

namespace race_state_fixture {

namespace {

// Does nothing between entry and return; use_table gives it to each stub address for which it
// names no other double.
void plain_double() {
  GLUE_ENTER();
  GLUE_RTS(0);
}
// LEA P2,A4; RTS
void car_update_p2_double() {
  GLUE_ENTER();
  g_cpu.A[4] = kP2;                                                          glue_charge(12);
  GLUE_RTS(0);
}
// LEA P1(A3),A4; RTS
void pipeline_p1_double() {
  GLUE_ENTER();
  g_cpu.A[4] = kP1;                                                          glue_charge(8);
  GLUE_RTS(0);
}
// TST.W two_player_flag(A3); BEQ.S; LEA P2(A3),A4; RTS
void pipeline_p2_double() {
  GLUE_ENTER();
  glue_nz<16>(m68k_read16(gram::two_player_flag));                           glue_charge(12);
  // Taken straight from the flags of the word just read; with two_player_flag 0 the load is
  // skipped and A4 keeps the caller's value.
  const bool one = glue_cc(CC_EQ);                                           glue_charge(10);
  if (!one) {
    g_cpu.A[4] = kP2;                                                        glue_charge(8);
  }
  GLUE_RTS(0);
}
// D0 := +8 + 4000; +8 := D0 and D0.b := 0 while D0 <= +0 (signed), else
// +8 := +0 and D0.b := $FF.
void catch_up_double() {
  GLUE_ENTER();
  uint32_t& d0 = g_cpu.D[0];
  const uint32_t a4 = g_cpu.A[4];
  // With +8 = 1000 and +0 = 6000 the sum 5000 is stored and D0.b is 0; with +0 = 3000 the sum is
  // beyond it, so +8 becomes 3000 and D0.b $FF.
  d0 = glue_nz<32>(m68k_read32(a4 + 8));                                     glue_charge(16);
  d0 = glue_add<32>(d0, 4000);                                               glue_charge(16);
  glue_cmp<32>(d0, m68k_read32(a4));                                         glue_charge(14);
  // Read before either path writes, because glue_nz sets the flags anew.
  const bool beyond = glue_cc(CC_GT);                                        glue_charge(10);
  if (!beyond) {
    m68k_write32(a4 + 8, glue_nz<32>(d0));                                   glue_charge(16);
    // Just the low byte changes; the upper 24 bits of D0 still hold the sum.
    glue_set<8>(d0, glue_clr());                                             glue_charge(4);
    GLUE_RTS(0);
  }
  m68k_write32(a4 + 8, glue_nz<32>(m68k_read32(a4)));                        glue_charge(24);
  glue_set<8>(d0, glue_nz<8>(0xFF));                                         glue_charge(8);
  GLUE_RTS(0);
}

}  // namespace

void use_table() {
  // Static, because gb_use_table gets a pointer into it that must outlast this call; assign starts
  // the list afresh, so repeated calls do not pile up entries.
  static std::vector<DispatchEntry> t;
  t.assign(kRaceStateDispatch.begin(), kRaceStateDispatch.end());
  t.push_back(kGbRaceVblankEntry);
  for (uint32_t a : kStubCallees) {
    GuestFn fn = plain_double;
    if (a == 0x0093E4) fn = car_update_p2_double;
    if (a == 0x00CD84) fn = pipeline_p1_double;
    if (a == 0x00CD76) fn = pipeline_p2_double;
    if (a == 0x00DEF6) fn = catch_up_double;
    t.push_back({a, fn});
  }
  // The entries pushed above follow the race state ones in no address order, so the whole table is
  // sorted before it is handed over.
  std::sort(t.begin(), t.end(), [](const DispatchEntry& a, const DispatchEntry& b) { return a.address < b.address; });
  gb_use_table(t.data(), uint32_t(t.size()));
  gb_use_hook_sites(nullptr, 0);
}

void pads(uint16_t pad1, uint16_t pad2) {
  m68k_write8(0xA10009, 0x40);
  m68k_write8(0xA1000B, 0x40);
  SimInput in{};
  in.buttons[0] = pad1;
  in.buttons[1] = pad2;
  in.connected = 3;
  gbus_pads_frame(&g_machine.bus, &in);
}

void race(uint16_t two_player, uint16_t phase) {
  // The reset comes first; everything the race needs is written on top of it.
  gb_reset();
  g_cpu.A[3] = gram::work_base;
  g_cpu.A[6] = 0xC00000;
  g_cpu.A[7] = kSp;
  g_cpu.SR = 0x2300;
  gb_ram16(gram::two_player_flag, two_player);
  gb_ram16(gram::race_phase, phase);
  gb_ram16(gram::finish_countdown, 0xFFFF);
  // Bit 15 of the phase selects the start state: $0100 gives $FF, $8000 gives 12.
  gb_ram8(gram::race_start_state, phase & 0x8000 ? 12 : 0xFF);
  // Control words: each button sets its own bit (Up 0 ... B 4, A 6, C 5).
  for (uint32_t r : {kP1, kP2}) {
    const uint16_t bits[7] = {0, 1, 2, 3, 4, 6, 5};
    for (uint32_t i = 0; i < 7; ++i) gb_ram16(r + gram::pr_control_words + 2 * i, bits[i]);
  }
  pads(0, 0);
}

void frame() {
  // The handler is entered as an interrupt, so it needs an exception frame with the status
  // register on the stack, not a plain return address.
  gb_push_exception_frame(0x2300);
  gb_enter(0x004714, GB_TRANSLATED);
}

// Matches the called address alone, so calls from different places in the code add up.
int calls(uint32_t address) {
  return int(std::count_if(g_gb_call_log.begin(), g_gb_call_log.end(),
                           [&](const GbCallRecord& r) { return r.address == address; }));
}

}  // namespace race_state_fixture
