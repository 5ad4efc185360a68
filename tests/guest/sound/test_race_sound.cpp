// Race sound routines: each translation against its reference listing on the
// interpreter, then the values and cycle totals they must produce: the
// sample player's upload and command sender, the effect gates and the
// dispatcher (with a recording effect routine in the cartridge), the pause
// requests, the start-up, the car sound step and the engine pitch; and the
// race-sound option "both" through the game layer's own hook.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "game/qd2_game.h"
#include "runtime/dispatch.h"
#include "runtime/fiber.h"
#include "runtime/frame.h"
#include "runtime/glue.h"
#include "sound_fixture.h"

namespace {

// Runs the race sound routines by address on the bench and reads back what they left in work RAM,
// Z80 RAM, the registers and the cycle count. The usual path is race_setup for the cartridge and
// dispatch table, race for registers and marker bytes, then a test's own pokes, the call and the
// checks; pokes made before race may be overwritten. Effects end in a recorder that appends its
// arguments to a list, so a test can count calls and see what each received. The CPU, the machine
// and the bench hook are globals shared by the tests, so a hook is cleared after use.
constexpr uint32_t kPauseFlag = 0xFF2332, kHold = 0xFF240C, kTwoPlayer = 0xFF189E, kLatch = 0xFF23F2;
constexpr uint32_t kEngineOff = 0xFF18C2, kSpare = 0xFF18C4, kStates = 0xFF23FE, kRacePhase = 0xFF1866;
// kP1Counter lies $2F4 bytes into player 1's block, beyond the fields player() writes, so tests
// poke it separately.
constexpr uint32_t kP1 = 0xFF18CA, kP2 = 0xFF1D22, kP1Counter = 0xFF1BBE;
// The recording effect routine of the cartridge appends D0.W-D3.W and A4
// (12 bytes) at the pointer kRecPtr holds.
constexpr uint32_t kRecorder = 0x000400, kRecPtr = 0xFF0100, kRecList = 0xFF0110;
// ROM addresses of the two Z80 images. Byte i of an image is compared with Z80 RAM address i.
constexpr uint32_t kImage = 0x0701F6, kDriverImage = 0x02589A;
// FM override bytes of channel c: frequency high/low, the four levels.
constexpr uint32_t kFreqHi = kFmRec + 102, kFreqLo = kFmRec + 96, kLevel0 = kFmRec + 108, kLevel3 = kFmRec + 126;

// Fields default to 0, so a case names just the values it needs. Designated initialisers must keep
// this declaration order.
struct Player {
  uint16_t status = 0, position = 0, speed = 0, engine = 0, hold = 0;
  uint32_t base = 0, distance = 0;
};
// Writes all seven fields, including those left at 0, so nothing from an earlier call survives in
// them. Signed values are passed as their word pattern, for example $FFFD for -3.
void player(int p, const Player& v) {
  const uint32_t r = p ? kP2 : kP1;
  gb_ram32(r + 0x00, v.base);
  gb_ram32(r + 0x08, v.distance);
  gb_ram16(r + 0x0E, v.speed);
  gb_ram16(r + 0x1A, v.status);
  gb_ram16(r + 0x2A, v.engine);
  gb_ram16(r + 0x42, v.hold);
  gb_ram16(r + 0xD2, v.position);
}

// The machine with the recorder's list empty and every FM override $55.
void race(uint32_t a4 = kFmRec) {
  // Must come before a test's own register values, because machine() loads the data and address
  // registers and SR.
  machine(a4);
  gb_ram32(kRecPtr, kRecList);
  // Covers six arrays of six channel bytes: frequency low, frequency high and four levels. A byte
  // that still reads $55 afterwards means that nothing was sent there, as no expected value equals
  // $55.
  for (uint32_t i = 96; i < 132; i++) gb_ram8(kFmRec + i, 0x55);
}
// The list pointer moves 12 bytes a call, so after two calls it is kRecList + 24 and this gives 2.
// It relies on race() having reset the pointer.
uint32_t recorded() { return (ram32(kRecPtr) - kRecList) / 12; }
struct Rec {
  uint16_t d0, d1, d2, d3;
  uint32_t a4;
};
// Reads without a bounds check: i must be below recorded(), or the result is whatever the RAM held
// before.
Rec record(uint32_t i) {
  const uint32_t a = kRecList + 12 * i;
  return {ram16(a), ram16(a + 2), ram16(a + 4), ram16(a + 6), ram32(a + 8)};
}

// The recorder's translation (the bench runs no interpreter behind a
// dispatch miss): the same accesses, registers and flags as the listing's.
void fx_record_double() {
  GLUE_ENTER();
  uint32_t* d = g_cpu.D;
  uint32_t* a = g_cpu.A;
  // A2 becomes the write pointer, so the effect's caller loses its A2 unless it saved it.
  a[2] = m68k_read32(kRecPtr);                                  glue_charge(20);
  for (int i = 0; i < 4; i++) {
    m68k_write16(a[2], glue_nz<16>(d[i])); a[2] += 2;           glue_charge(8);
  }
  // A4 has to be stored before the loop further down overwrites it.
  m68k_write32(a[2], glue_nz<32>(a[4])); a[2] += 4;             glue_charge(12);
  // The moved pointer goes back to RAM so that the next call appends after this record instead of
  // replacing it.
  m68k_write32(kRecPtr, glue_nz<32>(a[2]));                     glue_charge(20);
  // D2 and D3 change by known steps to show whether the dispatcher carries them from one call to
  // the next. Effect 2 starts with D2 = 0 and D3 = $33, and its second record must hold $0100 and
  // $0034.
  glue_set<16>(d[2], glue_add<16>(d[2], 0x0100));               glue_charge(8);
  glue_set<16>(d[3], glue_add<16>(d[3], 1));                    glue_charge(4);
  // From here the registers are spoiled with -1, so that a dispatcher which forgot to restore one,
  // or to load D1 or A4 afresh for a second call, fails the comparison. D0 is left alone.
  d[1] = glue_nz<32>(0xFFFFFFFF);                               glue_charge(4);
  d[4] = glue_nz<32>(0xFFFFFFFF);                               glue_charge(4);
  for (int i = 5; i < 8; i++) {
    d[i] = glue_nz<32>(d[4]);                                   glue_charge(4);
  }
  // A2 already holds the list pointer. A6 and A7 are left out; the stack pointer must stay valid
  // for the return.
  for (int i : {0, 1, 3, 4, 5}) {
    a[i] = d[4];                                                glue_charge(4);
  }
  GLUE_RTS(0);
}

// The sound table with the recorder.
const std::vector<DispatchEntry> kRaceTable = [] {
  // kTable is defined earlier in this translation unit through the header, so it is already filled
  // when this initialiser runs.
  std::vector<DispatchEntry> t(kTable.begin(), kTable.end());
  t.push_back({kRecorder, fx_record_double});
  // The recorder was added at the end, so the table is put back into address order.
  std::sort(t.begin(), t.end(), [](const DispatchEntry& x, const DispatchEntry& y) { return x.address < y.address; });
  return t;
}();
void race_setup() {
  // sound_setup passes the plain table, so it has to come first; in the other order the recorder's
  // entry would be replaced.
  sound_setup();
  gb_use_table(kRaceTable.data(), uint32_t(kRaceTable.size()));
}

// Takes the difference of two readings, so cycles spent before the call do not count. Unsigned
// subtraction stays right if the counter wraps.
uint32_t cycles_of(uint32_t address) {
  const uint32_t c0 = gb_cycles();
  EXPECT_EQ(gb_call(address, GB_TRANSLATED), 0);
  return gb_cycles() - c0;
}

// ---------------------------------------------------------------- translation against the listing

void two_players() { gb_ram16(kTwoPlayer, 1); }
void mailbox_priority(uint8_t p) { g_machine.bus.z80_ram[0x260] = p; }

// Each setup calls race() first and then changes what the case is about. Several cases put unusual
// flags or an interrupt mask in SR, or marks in the upper half of a register, so that a
// translation which alters them differs from the listing.
const DiffCase kDiffCases[] = {
    {"upload", 0x0700C8, [] { race(); for (int i = 0; i < 0x300; i++) g_machine.bus.z80_ram[i] = 0xA5; }},
    {"upload_empty_tables", 0x0700C8, [] { race(); gb_rom32(0x070FA8, 0); gb_rom16(0x070FF0, 0); }},
    {"command_sent", 0x07018A, [] { race(); mailbox_priority(0x10); g_cpu.D[2] = 0x12345610; }},
    {"command_dropped", 0x07018A, [] { race(); mailbox_priority(0x10); g_cpu.D[2] = 0x0F; g_cpu.SR = 0x2314; }},
    {"command_negative_dropped", 0x070004, [] { race(); mailbox_priority(0); g_cpu.D[2] = 0x80; }},
    {"dispatch_none", 0x024DF0, [] { race(); g_cpu.D[0] = 0x1200; }},
    {"dispatch_once", 0x024DF0, [] { race(); g_cpu.D[0] = 0xAB01; }},
    {"dispatch_twice", 0x024DF0, [] { race(); g_cpu.D[0] = 2; }},
    {"dispatch_twice_d1_3", 0x024DF0, [] { race(); g_cpu.D[0] = 3; }},
    {"dispatch_d3_from_d7", 0x024DF0, [] { race(); g_cpu.D[0] = 4; }},
    {"dispatch_sample_command", 0x024DF0, [] { race(); g_cpu.D[0] = 5; }},
    {"dispatch_psg_start", 0x024DF0, [] { race(); g_cpu.D[0] = 6; }},
    {"dispatch_entry40", 0x024DF0, [] { race(); g_cpu.D[0] = 40; }},
    {"gate1_status", 0x025114, [] { race(kP1); gb_ram16(kP1 + 0x1A, 1); g_cpu.D[0] = 1; }},
    {"gate1_sends", 0x025114, [] { race(kP1); gb_ram16(kHold, 7); g_cpu.D[0] = 1; }},
    {"gate1_pause2", 0x02511C, [] { race(kP1); gb_ram16(kPauseFlag, 2); g_cpu.D[0] = 1; }},
    {"gate1_effect0", 0x02511C, [] { race(kP1); gb_ram16(kHold, 7); g_cpu.D[0] = 0x100; }},
    {"gate2_held", 0x0250E2, [] { race(kP1); gb_ram16(kHold, 7); g_cpu.D[0] = 1; }},
    {"gate2_sends", 0x0250E2, [] { race(kP1); g_cpu.D[0] = 4; }},
    {"gate2_demo", 0x0250E2, [] { race(kP1); gb_ram16(kDemoFlag, 1); g_cpu.D[0] = 4; }},
    {"pause_music", 0x025032, [] { race(); gb_ram16(kSoundMode, 1); }},
    {"pause_effects_demo", 0x025032, [] { race(); gb_ram16(kDemoFlag, 1); }},
    {"pause_effects_two", 0x025032, [] { race(); two_players(); g_cpu.SR = 0x2015; }},
    {"resume_effects_two", 0x025078, [] { race(); two_players(); }},
    {"resume_music", 0x025078, [] { race(); gb_ram16(kSoundMode, 1); gb_ram16(kTrackIndex, 1); }},
    {"clear_84", 0x025018, [] { race(); g_machine.bus.z80_ram[0x84] = 0x3C; }},
    {"boot_words", 0x025144, [] { race(); gb_ram16(kEngineOff, 9); gb_ram16(kSpare, 9); }},
    {"front_end_words", 0x02514E, [] { race(); }},
    {"level0", 0x02525C, [] { race(); }},
    {"level1", 0x02527A, [] { race(); }},
    {"silence_two", 0x025298, [] { race(); two_players(); g_cpu.SR = 0x2404; }},
    {"silence_music", 0x025298, [] { race(); gb_ram16(kSoundMode, 1); }},
    {"car_one_sends", 0x00DFFA, [] { race(); player(0, {.status = 2, .position = 10}); }},
    {"car_one_far", 0x00DFFA, [] { race(); player(0, {.status = 2, .position = 11}); }},
    {"car_two_sends", 0x00DFFA, [] {
       // The statuses add up to 3. Player 1 at 20 is too far away, so the request has to come from
       // player 2, whose position $FFFD is -3.
       race(); two_players();
       player(0, {.status = 2, .position = 20});
       player(1, {.status = 1, .position = 0xFFFD});
     }},
    {"car_two_sum2", 0x00DFFA, [] { race(); two_players(); player(0, {.status = 2}); }},
    {"car_latched", 0x00DFFA, [] { race(); gb_ram16(kLatch, 0xFF00); player(0, {.status = 2}); }},
    {"start", 0x0253EE, [] { race(kPsgRec); }},
    {"setup_one", 0x025418, [] { race(); }},
    {"setup_two", 0x025418, [] { race(); two_players(); }},
    {"setup_demo", 0x025418, [] { race(); gb_ram16(kDemoFlag, 1); }},
    {"engine_music", 0x0252CC, [] { race(); gb_ram16(kSoundMode, 1); }},
    {"engine_off", 0x0252CC, [] { race(); gb_ram16(kEngineOff, 1); }},
    {"engine_one", 0x0252CC, [] { race(); player(0, {.speed = 3, .engine = 900, .distance = 5000}); gb_ram16(kP1Counter, 0xFFFE); }},
    {"engine_two", 0x0254B8, [] {
       // The two players get different status, speed and engine words, so a step that read the
       // wrong player's block would show as a difference.
       race(); two_players();
       player(0, {.status = 4, .speed = 0, .engine = 1234});
       player(1, {.status = 1, .speed = 7, .engine = 0, .base = 0x10000, .distance = 0x20000});
       gb_ram16(kP1Counter, 5);
     }},
    {"engine_start_sequence", 0x0254B8, [] {
       // The race phase word is negative here, and the hold words differ, so taking one player's
       // hold for the other would show.
       race(); two_players();
       gb_ram16(kRacePhase, 0x8000);
       player(0, {.status = 2, .engine = 0xFFFF, .hold = 0x4242, .base = 0x50000});
       player(1, {.status = 2, .engine = 77, .hold = 0x1111, .distance = 0xFFFF0000});
     }},
    {"engine_paused", 0x0254B8, [] { race(); gb_ram16(kPauseFlag, 1); player(0, {.engine = 5}); }},
    {"pitch0", 0x025694, [] { race(); g_cpu.D[2] = 574; }},
    {"pitch1", 0x02576E, [] { race(); g_cpu.D[2] = 0x12340005; }},
};

class RaceSoundDiff : public ::testing::TestWithParam<DiffCase> {
 protected:
  // Runs before each case, because some cases change ROM words and would otherwise affect those
  // after them.
  void SetUp() override { race_setup(); }
};

// Besides comparing the two runs, the helper fails if a listed sound routine was missed by the
// dispatcher.
TEST_P(RaceSoundDiff, TranslationMatchesTheListing) { expect_translation_matches(GetParam()); }

// case_name turns the name field into part of the test name, so names must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Routines, RaceSoundDiff, ::testing::ValuesIn(kDiffCases), case_name);

// ---------------------------------------------------------------- sample player

TEST(RaceSamplePlayer, UploadWritesTheListsStopsAtZeroAndCharges) {
  struct Case {
    bool empty;
    uint32_t cycles;
  };
  // The first case has three list entries of 76 cycles and three of 224 on top of the fixed
  // charge, 695,720 in all. With both lists emptied the fixed 694,820 remains.
  for (const Case& c : {Case{false, 694820u + 3 * 76 + 3 * 224}, Case{true, 694820u}}) {
    race_setup();
    race();
    if (c.empty) {
      // A zero as the first item ends a list at once. The first list is ended by a long and the
      // second by a word.
      gb_rom32(0x070FA8, 0);
      gb_rom16(0x070FF0, 0);
    }
    // A non-zero byte beforehand, so the 0 expected below must have been written by the upload.
    g_machine.bus.z80_ram[0x25E] = 0x77;
    const M68kCpu before = g_cpu;
    EXPECT_EQ(cycles_of(0x0700C8), c.cycles);
    expect_registers(before, "upload");
    EXPECT_EQ(g_machine.bus.z80_busreq, 0);
    EXPECT_EQ(g_machine.bus.z80_reset, 1);
    EXPECT_EQ(z80(0), 0xC3);
    EXPECT_EQ(z80(1), 0x10);
    EXPECT_EQ(z80(2), 0x04);
    const std::vector<uint8_t> window = {0x92, 0x34, 0x80, 0x01, 0x80, 0x00};
    const std::vector<uint8_t> bank = {0x00, 0x07, 0x80, 0x0F, 0x00, 0x07};
    const std::vector<uint8_t> words = {0x34, 0x12, 0xCD, 0xAB, 0x01, 0x00};
    // The lists supply six bytes to each place. Bytes 6 and 7 must still be the image's own, which
    // shows that copying stopped at the zero; with empty lists this holds for all eight.
    for (uint32_t i = 0; i < 8; i++) {
      const bool listed = !c.empty && i < 6;
      EXPECT_EQ(z80(0x004 + i), listed ? window[i] : rom8(kImage + 0x004 + i)) << i;
      EXPECT_EQ(z80(0x0CC + i), listed ? bank[i] : rom8(kImage + 0x0CC + i)) << i;
      EXPECT_EQ(z80(0x194 + i), listed ? words[i] : rom8(kImage + 0x194 + i)) << i;
    }
    EXPECT_EQ(z80(0x25E), 0);
    EXPECT_EQ(z80(0x260), 0);
  }
}

// The hold is charged as it goes: frames run during it, with the Z80 in reset.
TEST(RaceSamplePlayer, UploadHoldsTheZ80InResetAcrossFrames) {
  race_setup();
  // The game fiber is made once and may already exist from an earlier test in the same process.
  if (!s_game_fiber) glue_init(nullptr, 0);
  int frames = 0, frames_in_reset = 0;
  bool done = false;
  // Runs on the game fiber. It captures the locals by reference, so it must not be left installed
  // when the test returns.
  g_gb_entry = [&] {
    race();
    gb_call(0x0700C8, GB_TRANSLATED);
    done = true;
    // Keeps charging after the upload, so the frame in which it finishes can still run to its end.
    for (;;) glue_charge(1000);
  };
  glue_restart_game_fiber(0);
  // The limit of 12 turns a hold that does not finish into a failed check on done rather than an
  // endless loop.
  for (; frames < 12 && !done; frames++) {
    machine_run_frame_ex(nullptr, nullptr, nullptr);
    // The reset line reads 0 while the Z80 is held. Counting it between frames proves that control
    // came back during the hold.
    if (!done && g_machine.bus.z80_reset == 0) frames_in_reset++;
  }
  // Cleared before the assertion, which would leave the test early on failure.
  g_gb_entry = nullptr;
  ASSERT_TRUE(done);
  EXPECT_GE(frames, 3);           // 694,820 cycles: several frames' worth
  EXPECT_GE(frames_in_reset, 2);  // the hold alone is 655,360
}

TEST(RaceSamplePlayer, SenderAcceptsBySignedPriorityAndWritesTheCommandLast) {
  struct Case {
    uint8_t stored, priority;
    bool sent;
  };
  // A command is accepted when its priority, as a signed byte, is at least the stored one. Equal
  // values such as $10 and $10 pass; $80 is -128 and loses to 0, while $7F beats a stored $80.
  const Case cases[] = {{0x00, 0x00, true},  {0x00, 0x7F, true},  {0x00, 0x80, false}, {0x00, 0xFF, false},
                        {0x10, 0x10, true},  {0x10, 0x0F, false}, {0x90, 0x80, false}, {0x90, 0x91, true},
                        {0x7F, 0x80, false}, {0x80, 0x7F, true}};
  for (const Case& c : cases) {
    race_setup();
    race();
    g_machine.bus.z80_ram[0x25E] = 0xEE;
    g_machine.bus.z80_ram[0x25F] = 0xEE;
    g_machine.bus.z80_ram[0x260] = c.stored;
    g_machine.bus.z80_ram[0x261] = 0xEE;
    // The upper bytes are marks: just the low byte of each register may reach the mailbox.
    g_cpu.D[0] = 0x1111112A;
    g_cpu.D[1] = 0x22222201;
    g_cpu.D[2] = 0x33333300u | c.priority;
    g_cpu.D[3] = 0x44444405;
    std::vector<int> at_cmd;  // the mailbox as the hook sees it before the command byte
    // Looks at the mailbox just before the instruction that stores the command. By then the other
    // three bytes must be in place and $25E must still be $EE. Returning 0 lets the routine go on.
    g_gb_hook = [&](uint32_t pc) {
      if (pc == 0x0701DA) at_cmd = {z80(0x25E), z80(0x25F), z80(0x260), z80(0x261)};
      return 0;
    };
    const M68kCpu before = g_cpu;
    const uint32_t cycles = cycles_of(0x07018A);
    // The hook refers to at_cmd, which ends with this pass of the loop.
    g_gb_hook = nullptr;
    const std::string what = std::to_string(c.stored) + "/" + std::to_string(c.priority);
    EXPECT_EQ(cycles, c.sent ? 372u : 308u) << what;
    expect_registers(before, what.c_str());
    // The interrupt mask must be as it was at the call, whether the command was sent or dropped.
    EXPECT_EQ(g_cpu.SR & 0x0700, before.SR & 0x0700) << what;
    EXPECT_EQ(g_machine.bus.z80_busreq, 0) << what;
    if (c.sent) {
      EXPECT_EQ(at_cmd, (std::vector<int>{0xEE, 0x01, c.priority, 0x05})) << what;
      EXPECT_EQ(z80(0x25E), 0x2A) << what;
    } else {
      // A dropped command does not reach the storing instruction, so the hook recorded nothing and
      // the four bytes keep their old values.
      EXPECT_TRUE(at_cmd.empty()) << what;
      EXPECT_EQ(z80(0x25E), 0xEE) << what;
      EXPECT_EQ(z80(0x25F), 0xEE) << what;
      EXPECT_EQ(z80(0x260), c.stored) << what;
      EXPECT_EQ(z80(0x261), 0xEE) << what;
    }
  }
}

// ---------------------------------------------------------------- effect requests

// A stand-in for the recorder that only returns (16 cycles), for the dispatcher's own charge.
void effect_returns() {
  GLUE_ENTER();
  GLUE_RTS(0);
}

TEST(RaceEffects, DispatcherPassesTheEntryAndGivesBackTheRegisters) {
  struct Case {
    uint8_t effect;
    std::vector<Rec> calls;
  };
  // machine(): D3 = $43434333, D7 = $87878777; A4 = the PSG record for every call.
  const Case cases[] = {
      {1, {{0x0011, 0x0081, 0x0005, 0x0007, kPsgRec}}},
      {2, {{0x0022, 0x0001, 0x0000, 0x0033, kPsgRec}, {0x0022, 0x0002, 0x0100, 0x0034, kPsgRec}}},
      {3, {{0x0033, 0x0003, 0x0000, 0x0033, kPsgRec}, {0x0033, 0x0000, 0x0100, 0x0034, kPsgRec}}},
      {4, {{0x0044, 0x0002, 0x0006, 0x8777, kPsgRec}}},
      {40, {{0x015A, 0x0002, 0x0003, 0x0004, kPsgRec}}},
      {0, {}},
  };
  for (const Case& c : cases) {
    race_setup();
    race();
    // The bytes above the effect number are non-zero on purpose. Effect 0 with D0 = $12345600 must
    // make no call, so the low byte alone decides.
    g_cpu.D[0] = 0x12345600u | c.effect;
    const M68kCpu before = g_cpu;
    gb_call(0x024DF0, GB_TRANSLATED);
    // Stops here on a wrong count, because the loop below would read records that were not
    // written.
    ASSERT_EQ(recorded(), c.calls.size()) << int(c.effect);
    for (size_t i = 0; i < c.calls.size(); i++) {
      const Rec r = record(uint32_t(i)), w = c.calls[i];
      EXPECT_EQ(r.d0, w.d0) << int(c.effect) << " call " << i;
      EXPECT_EQ(r.d1, w.d1) << int(c.effect) << " call " << i;
      EXPECT_EQ(r.d2, w.d2) << int(c.effect) << " call " << i;
      EXPECT_EQ(r.d3, w.d3) << int(c.effect) << " call " << i;
      EXPECT_EQ(r.a4, w.a4) << int(c.effect) << " call " << i;
    }
    // D0 is left out of the comparison. The recorder spoiled D1 and D4 to D7, so equality here
    // means the dispatcher saved and restored them.
    for (int i = 1; i < 8; i++) EXPECT_EQ(g_cpu.D[i], before.D[i]) << int(c.effect) << " D" << i;
    for (int i = 0; i < 5; i++) EXPECT_EQ(g_cpu.A[i], before.A[i]) << int(c.effect) << " A" << i;
    EXPECT_EQ(g_cpu.A[7], before.A[7]);
    if (c.effect) {
      EXPECT_EQ(g_cpu.A[5], 0xFFFFFFFFu) << "A5 as the effect left it";
    }
  }
}

TEST(RaceEffects, DispatcherChargesItsOwnCyclesPlusTheEffect) {
  std::vector<DispatchEntry> table(kTable.begin(), kTable.end());
  // This routine costs a known 16 cycles, so what remains of a total is the dispatcher's own
  // charge: effect 2 makes two calls, 506 + 32 = 538.
  table.push_back({kRecorder, effect_returns});  // instead of the recorder
  std::sort(table.begin(), table.end(), [](const DispatchEntry& a, const DispatchEntry& b) { return a.address < b.address; });
  struct Case {
    uint8_t effect;
    uint32_t cycles;
  };
  for (const Case& c : {Case{1, 402 + 16}, Case{4, 406 + 16}, Case{2, 506 + 32}, Case{0, 30}}) {
    race_setup();
    // Has to follow race_setup, which installs the table with the recorder.
    gb_use_table(table.data(), uint32_t(table.size()));
    race();
    g_cpu.D[0] = c.effect;
    EXPECT_EQ(cycles_of(0x024DF0), c.cycles) << int(c.effect);
  }
}

TEST(RaceEffects, GatesLetEffectsThroughOnlyInARunningEffectsRace) {
  struct Case {
    const char* name;
    uint32_t gate;
    uint16_t mode, demo, pause, hold, status;
    uint8_t effect;
    bool sounds;
    uint16_t hold_after;
  };
  // Entry $025114 looks at the player's status and $02511C starts past that test. Gate 1 lets an
  // effect through even while the hold is 7 and sets the hold to 10; gate 2 refuses while it is
  // non-zero and does not set it. Effect 0 is refused by both and leaves the hold alone.
  const Case cases[] = {
      {"gate1 effect 0", 0x02511C, 0, 0, 0, 7, 0, 0, false, 7},
      {"gate1 while held", 0x02511C, 0, 0, 0, 7, 0, 1, true, 10},
      {"gate2 while held", 0x0250E2, 0, 0, 0, 7, 0, 1, false, 7},
      {"gate2 free", 0x0250E2, 0, 0, 0, 0, 0, 1, true, 0},
      {"gate2 effect 0", 0x0250E2, 0, 0, 0, 0, 0, 0, false, 0},
      {"gate1 pause 2", 0x02511C, 0, 0, 2, 0, 0, 1, false, 0},
      {"gate2 pause 2", 0x0250E2, 0, 0, 2, 0, 0, 1, false, 0},
      {"gate1 pause 1", 0x02511C, 0, 0, 1, 0, 0, 1, false, 0},
      {"gate1 demo", 0x02511C, 0, 1, 0, 0, 0, 1, false, 0},
      {"gate2 music", 0x0250E2, 1, 0, 0, 0, 0, 1, false, 0},
      {"gate1 music", 0x02511C, 2, 0, 0, 0, 0, 1, false, 0},
      {"gate1 with status", 0x025114, 0, 0, 0, 0, 3, 1, false, 0},
      {"gate1 status clear", 0x025114, 0, 0, 0, 0, 0, 1, true, 10},
      {"gate2 with status", 0x0250E2, 0, 0, 0, 0, 1, 1, false, 0},
  };
  for (const Case& c : cases) {
    race_setup();
    // A4 points at player 1's block, where the status word poked below is found.
    race(kP1);
    gb_ram16(kSoundMode, c.mode);
    gb_ram16(kDemoFlag, c.demo);
    gb_ram16(kPauseFlag, c.pause);
    gb_ram16(kHold, c.hold);
    gb_ram16(kP1 + 0x1A, c.status);
    g_cpu.D[0] = 0x00AB0000u | c.effect;
    const M68kCpu before = g_cpu;
    gb_call(c.gate, GB_TRANSLATED);
    EXPECT_EQ(recorded(), c.sounds ? 1u : 0u) << c.name;
    EXPECT_EQ(ram16(kHold), c.hold_after) << c.name;
    // Registers are compared for refused effects alone, since one that sounds comes back with A5
    // changed.
    if (!c.sounds) expect_registers(before, c.name);
  }
}

// The 96 cycles of gate 1 with effect 0 also appear in the car sound totals further down, so a
// change here must be carried over there.
TEST(RaceEffects, GateChargesWhenNothingSounds) {
  struct Case {
    uint32_t gate;
    uint16_t status, mode;
    uint8_t effect;
    uint32_t cycles;
  };
  // 025114 with the status set: 38. 02511C in music mode: 38; effect 0: 96.
  // 0250E2 with effect 0: 134 - 10 + 16 = 140.
  for (const Case& c : {Case{0x025114, 1, 0, 1, 38}, Case{0x02511C, 0, 1, 1, 38}, Case{0x02511C, 0, 0, 0, 96},
                        Case{0x0250E2, 0, 0, 0, 140}}) {
    race_setup();
    race(kP1);
    gb_ram16(kP1 + 0x1A, c.status);
    gb_ram16(kSoundMode, c.mode);
    g_cpu.D[0] = c.effect;
    EXPECT_EQ(cycles_of(c.gate), c.cycles) << std::hex << c.gate;
  }
}

// ---------------------------------------------------------------- pause requests and state words

TEST(RacePause, PauseStopsTheMusicOrSilencesTheEngines) {
  struct Case {
    const char* name;
    uint16_t mode, demo, two;
    bool stop, ch0, ch1;
    uint32_t cycles;  // own charge + callees: stop 212, each level sender 206
  };
  // In music mode the stop command goes out and the engine levels stay, even with two players. In
  // effects mode the demo sends nothing, for 186 cycles; one player costs 250 + 206 = 456 and two
  // cost 292 + 412 = 704.
  const Case cases[] = {
      {"music", 1, 0, 1, true, false, false, 184 + 212},
      {"effects demo", 0, 1, 1, false, false, false, 186},
      {"effects one", 0, 0, 0, false, true, false, 250 + 206},
      {"effects two", 0, 0, 1, false, true, true, 292 + 2 * 206},
  };
  for (const Case& c : cases) {
    race_setup();
    race();
    gb_ram16(kSoundMode, c.mode);
    gb_ram16(kDemoFlag, c.demo);
    gb_ram16(kTwoPlayer, c.two);
    // Marks that differ from the stop command's $FF and 0, so an unwanted or absent command can be
    // told apart.
    g_machine.bus.z80_ram[0x80] = 0x33;
    g_machine.bus.z80_ram[0x81] = 0x44;
    // Mask level 3 with the extend and carry flags set. The whole of SR must come back, not just
    // the mask.
    g_cpu.SR = 0x2311;
    const uint32_t d0 = g_cpu.D[0];
    EXPECT_EQ(cycles_of(0x025032), c.cycles) << c.name;
    EXPECT_EQ(z80(0x80), c.stop ? 0xFF : 0x33) << c.name;
    EXPECT_EQ(z80(0x81), c.stop ? 0x00 : 0x44) << c.name;
    EXPECT_EQ(ram8(kLevel3), c.ch0 ? 0x7F : 0x55) << c.name;
    EXPECT_EQ(ram8(kLevel3 + 1), c.ch1 ? 0x7F : 0x55) << c.name;
    EXPECT_EQ(g_cpu.D[0] & 0xFFFF, d0 & 0xFFFF) << c.name;
    EXPECT_EQ(g_cpu.SR, 0x2311) << c.name;
  }
}

TEST(RacePause, ResumeSendsLevelTenInEveryModeAndKeepsD0) {
  struct Case {
    uint16_t mode, demo, two;
  };
  for (const Case& c : {Case{0, 0, 0}, Case{0, 0, 1}, Case{1, 0, 1}, Case{0, 1, 0}, Case{1, 1, 1}}) {
    race_setup();
    race();
    gb_ram16(kSoundMode, c.mode);
    gb_ram16(kDemoFlag, c.demo);
    gb_ram16(kTwoPlayer, c.two);
    gb_ram16(kTrackIndex, 2);  // race music 7
    // Preset to $7F, so the level 10 found afterwards cannot have been the stored state already.
    gb_ram16(kStates, 0x7F);
    g_machine.bus.z80_ram[0x80] = 0x33;
    g_machine.bus.z80_ram[0x81] = 0;
    // Both halves are marked, but just the lower word is promised to survive and is compared
    // below.
    g_cpu.D[0] = 0xCAFEBABE;
    gb_call(0x025078, GB_TRANSLATED);
    const std::string what = std::to_string(c.mode) + std::to_string(c.demo) + std::to_string(c.two);
    EXPECT_EQ(ram8(kLevel3), 0x0A) << what;
    EXPECT_EQ(ram8(kLevel3 + 1), c.two ? 0x0A : 0x55) << what;
    EXPECT_EQ(ram8(kLevel0), 0x00) << what;
    EXPECT_EQ(g_cpu.D[0] & 0xFFFF, 0xBABEu) << what;
    EXPECT_EQ(g_cpu.D[3] & 0xFFFF, 10u) << what;
    EXPECT_EQ(g_cpu.A[4], kFmRec) << what;
    // The music is started again in music mode outside the demo alone; in the other modes the byte
    // keeps its mark.
    EXPECT_EQ(z80(0x80), c.mode && !c.demo ? 7 : 0x33) << what;  // nothing to the driver in effects mode
  }
}

// The second player adds 88 cycles of the routine's own and another level command: 264 + 126 = 390
// for one player, 264 + 88 + 252 = 604 for two.
TEST(RacePause, ResumeChargesItsOwnCyclesPlusTheLevelCommands) {
  for (uint16_t two : {0, 1}) {
    race_setup();
    race();
    gb_ram16(kTwoPlayer, two);
    // The level entry: its BRA (10) and the command (116).
    EXPECT_EQ(cycles_of(0x025078), two ? 264u + 88 + 2 * 126 : 264u + 126) << two;
  }
}

TEST(RaceSoundWords, BootClearsFrontEndSetsAndTheMailboxClearKeepsD0) {
  race_setup();
  race();
  gb_ram16(kEngineOff, 0x1234);
  gb_ram16(kSpare, 0x5678);
  EXPECT_EQ(cycles_of(0x025144), 48u);
  EXPECT_EQ(ram16(kEngineOff), 0u);
  EXPECT_EQ(ram16(kSpare), 0u);

  // Four words of marks: the first two must become $7F and the last two 0, so none may be skipped.
  for (int i = 0; i < 4; i++) gb_ram16(kStates + 2 * i, 0x9999);
  g_cpu.D[0] = 0xFFFFFFFF;
  EXPECT_EQ(cycles_of(0x02514E), 80u);
  EXPECT_EQ(ram16(kStates), 0x007Fu);
  EXPECT_EQ(ram16(kStates + 2), 0x007Fu);
  EXPECT_EQ(ram16(kStates + 4), 0u);
  EXPECT_EQ(ram16(kStates + 6), 0u);
  // A word-sized clear: the upper half of D0 keeps its ones.
  EXPECT_EQ(g_cpu.D[0], 0xFFFF0000u);

  g_machine.bus.z80_ram[0x84] = 0x5A;
  g_cpu.D[0] = 0x0000BEEF;
  // Mask level 1 with the negative flag set, to show that the mailbox clear gives back the mask
  // and the flags.
  g_cpu.SR = 0x2108;
  gb_call(0x025018, GB_TRANSLATED);
  EXPECT_EQ(z80(0x84), 0);
  EXPECT_EQ(g_cpu.D[0], 0x0000BEEFu);
  EXPECT_EQ(g_cpu.SR, 0x2108);
}

// ---------------------------------------------------------------- start-up

TEST(RaceStartUp, StartUploadsSilencesStopsAndLeavesInterruptsMasked) {
  race_setup();
  race(kPsgRec);
  // Non-zero PSG record bytes and FM channel pointers, so the zeros below prove that both were
  // cleared.
  for (int i = 0; i < 12; i++) gb_ram8(kPsgRec + i, 0x5A);
  for (int c = 0; c < 6; c++) gb_ram32(kFmRec + 4 * c, 0x071300);
  g_cpu.SR = 0x2000;
  gb_call(0x0253EE, GB_TRANSLATED);
  EXPECT_EQ(g_cpu.SR & 0x0700, 0x0700);
  EXPECT_EQ(z80(0), 0xC3);
  // The PSG's four attenuation bytes at full value, which mute its three tone channels and the
  // noise channel. The comparison is exact, so an extra chip write or another order fails.
  const std::vector<std::pair<int, int>> silence = {{4, 0x9F}, {4, 0xBF}, {4, 0xDF}, {4, 0xFF}};
  EXPECT_EQ(writes(), silence);
  for (int i = 0; i < 12; i++) EXPECT_EQ(ram8(kPsgRec + i), 0) << i;
  for (int c = 0; c < 6; c++) EXPECT_EQ(ram32(kFmRec + 4 * c), 0u) << c;
  // A word loaded into an address register is sign-extended: $862E becomes $FFFF862E, which is the
  // same place as kFmRec on the 24-bit bus.
  EXPECT_EQ(g_cpu.A[4], 0xFFFF862Eu);  // the FM stop's word-sized restore
}

TEST(RaceStartUp, SetUpStartsSoundTwoWithTheStartingPitchAndLevel) {
  for (uint16_t two : {0, 1}) {
    race_setup();
    race();
    gb_ram16(kTwoPlayer, two);
    const M68kCpu before = g_cpu;
    gb_call(0x025418, GB_TRANSLATED);
    for (int c = 0; c < 2; c++) {
      // Channel 1 belongs to player 2, so in a one-player race its bytes must keep the $55 marks.
      const bool started = c == 0 || two;
      const std::string what = "players " + std::to_string(two + 1) + " channel " + std::to_string(c);
      EXPECT_EQ(ram16(kFmRec + 24 + 2 * c), started ? 8u : 0u) << what;  // sound 2, as the reset stores it
      EXPECT_EQ(ram8(kFreqHi + c), started ? 0x1A : 0x55) << what;
      EXPECT_EQ(ram8(kFreqLo + c), started ? 0x69 : 0x55) << what;
      // The level arrays lie six bytes apart, one byte a channel. The fourth, kLevel3, is checked
      // apart because it alone gets the value 10.
      for (int s = 0; s < 3; s++) EXPECT_EQ(ram8(kLevel0 + 6 * s + c), started ? 0x00 : 0x55) << what;
      EXPECT_EQ(ram8(kLevel3 + c), started ? 0x0A : 0x55) << what;
    }
    EXPECT_EQ(g_cpu.D[0] & 0xFFFF, 0u);
    EXPECT_EQ(g_cpu.D[1] & 0xFFFF, 0u);
    EXPECT_EQ(g_cpu.D[2] & 0xFFFF, 0u);
    EXPECT_EQ(g_cpu.D[3] & 0xFFFF, 0x000Au);
    EXPECT_EQ(g_cpu.D[7] & 0xFFFF, two ? 1u : 0u);
    EXPECT_EQ(g_cpu.A[4], kFmRec);
    EXPECT_EQ(g_cpu.A[3], before.A[3]);
  }
}

TEST(RaceStartUp, SetUpInTheDemoReturnsAfter38Cycles) {
  race_setup();
  race();
  gb_ram16(kDemoFlag, 1);
  const M68kCpu before = g_cpu;
  // Returning early must leave the registers and the level marks alone, and costs no more than the
  // test of the demo word.
  EXPECT_EQ(cycles_of(0x025418), 38u);
  expect_registers(before, "demo");
  EXPECT_EQ(ram8(kLevel3), 0x55);
}

// ---------------------------------------------------------------- car sound step and level senders

TEST(RaceCarSound, StatusAndPositionSilenceOneChannelOncePerRace) {
  struct Case {
    const char* name;
    uint16_t two, s1, pos1, s2, pos2, latch;
    bool ch0, ch1;
    uint32_t cycles;  // own + level sender 206 + gate 1 with effect 0 (96)
  };
  // One player needs status 2 exactly and a signed position of 10 or less: 10 and $FFF0 (-16)
  // pass, 11 does not. With two players the statuses must add up to more than 2, and either player
  // being near silences channel 1. A sent command costs the step's own share plus 206 and 96, so
  // the first case is 486.
  const Case cases[] = {
      {"one: status 2 position 10", 0, 2, 10, 0, 0, 0, true, false, 184 + 206 + 96},
      {"one: position 11", 0, 2, 11, 0, 0, 0, false, false, 120},
      {"one: status 1", 0, 1, 5, 0, 0, 0, false, false, 102},
      {"one: status 3", 0, 3, 5, 0, 0, 0, false, false, 102},
      {"one: negative position", 0, 2, 0xFFF0, 0, 0, 0, true, false, 184 + 206 + 96},
      {"two: sum 2", 1, 2, 5, 0, 5, 0, false, false, 130},
      {"two: player 1 near", 1, 2, 5, 1, 20, 0, false, true, 222 + 206 + 96},
      {"two: player 2 near", 1, 2, 20, 1, 0xFFFD, 0, false, true, 240 + 206 + 96},
      {"two: both far", 1, 2, 20, 1, 11, 0, false, false, 166},
      {"latched", 0, 2, 5, 0, 0, 0xFF00, false, false, 38},
  };
  for (const Case& c : cases) {
    race_setup();
    race();
    gb_ram16(kTwoPlayer, c.two);
    gb_ram16(kLatch, c.latch);
    // Gate 1 would set the hold to 10 for a real effect, so a 5 here can only remain if effect 0
    // was passed.
    gb_ram16(kHold, 5);
    player(0, {.status = c.s1, .position = c.pos1});
    player(1, {.status = c.s2, .position = c.pos2});
    EXPECT_EQ(cycles_of(0x00DFFA), c.cycles) << c.name;
    EXPECT_EQ(ram8(kLevel3), c.ch0 ? 0x7F : 0x55) << c.name;
    EXPECT_EQ(ram8(kLevel3 + 1), c.ch1 ? 0x7F : 0x55) << c.name;
    // The latch is set when a command goes out and makes the next step return after 38 cycles; a
    // step that sends nothing leaves it as it was.
    EXPECT_EQ(ram16(kLatch), c.ch0 || c.ch1 ? 0xFF00u : c.latch) << c.name;
    EXPECT_EQ(ram16(kHold), 5u) << c.name;  // effect 0 leaves the hold alone
    EXPECT_EQ(recorded(), 0u) << c.name;
  }
}

TEST(RaceCarSound, SilenceRequestWorksOnlyInEffectsModeOutsideTheDemo) {
  struct Case {
    uint16_t mode, demo, two;
    bool ch0, ch1;
    uint32_t cycles;
  };
  // The mode is tested before the demo word, hence 68 cycles against 90. Sending costs 170 + 206 =
  // 376 for one player and 212 + 412 = 624 for two.
  for (const Case& c : {Case{1, 0, 1, false, false, 68}, Case{0, 1, 1, false, false, 90},
                        Case{0, 0, 0, true, false, 170 + 206}, Case{0, 0, 1, true, true, 212 + 2 * 206}}) {
    race_setup();
    race();
    gb_ram16(kSoundMode, c.mode);
    gb_ram16(kDemoFlag, c.demo);
    gb_ram16(kTwoPlayer, c.two);
    // Extend and zero flags are set beforehand and must still be set afterwards.
    g_cpu.SR = 0x2014;
    EXPECT_EQ(cycles_of(0x025298), c.cycles) << c.mode << c.demo << c.two;
    EXPECT_EQ(ram8(kLevel3), c.ch0 ? 0x7F : 0x55);
    EXPECT_EQ(ram8(kLevel3 + 1), c.ch1 ? 0x7F : 0x55);
    EXPECT_EQ(g_cpu.SR, 0x2014);
  }
}

// ---------------------------------------------------------------- engine pitch

struct PitchCase {
  const char* name;
  uint16_t two, engine;
  int16_t counter, counter_after;
  uint16_t pitch;  // 0: nothing sent to channel 0
};
// Runs the pitch entry with player 2's engine word at 0, so that player's expected pitch is a
// constant in a two-player race. The caller sets player 1's engine word, counter and distance.
void run_pitch(const PitchCase& c, uint32_t distance = 0) {
  race_setup();
  race();
  gb_ram16(kTwoPlayer, c.two);
  player(0, {.engine = c.engine, .distance = distance});
  player(1, {.engine = 0});
  gb_ram16(kP1Counter, uint16_t(c.counter));
  gb_call(0x0252CC, GB_TRANSLATED);
}

TEST(RaceEngineSound, PitchFromTheEngineWordAndTheCounter) {
  // The counter first moves one step towards 0, and its new sign picks the divisor: 114 below 0,
  // 218 above, and at 0 it is 192 for one player or 150 for two. An engine word of 0 counts as
  // 1000. The pitch is $1A69 + 7 + 22 times the whole quotient: 1000 / 192 gives 5, so $1A69 + 117
  // = $1ADE; 65535 / 114 gives 574, so $4BC4.
  const PitchCase cases[] = {
      {"1000 / 192", 0, 0, 0, 0, 0x1ADE},         {"1000 / 150", 1, 0, 0, 0, 0x1AF4},
      {"1000 / 114", 0, 0, -2, -1, 0x1B20},       {"1000 / 218", 0, 0, 2, 1, 0x1AC8},
      {"1 to 0: 192", 0, 0, 1, 0, 0x1ADE},        {"-1 to 0: 150", 1, 0, -1, 0, 0x1AF4},
      {"$FFFF / 114", 0, 0xFFFF, -2, -1, 0x4BC4}, {"114 in two players", 1, 0xFFFF, -9, -8, 0x4BC4},
      {"218 in two players", 1, 1000, 7, 6, 0x1AC8},
  };
  for (const PitchCase& c : cases) {
    run_pitch(c);
    EXPECT_EQ(ram8(kFreqHi), c.pitch >> 8) << c.name;
    EXPECT_EQ(ram8(kFreqLo), c.pitch & 0xFF) << c.name;
    EXPECT_EQ(int16_t(ram16(kP1Counter)), c.counter_after) << c.name;
    // Player 2: divisor 150 in a two-player race; nothing in a one-player race.
    EXPECT_EQ(ram8(kFreqHi + 1), c.two ? 0x1A : 0x55) << c.name;
    EXPECT_EQ(ram8(kFreqLo + 1), c.two ? 0xF4 : 0x55) << c.name;
  }
}

// The limit is 65 times 4096 = 266,240: one less is sent, the limit itself is not, and the sign
// makes no difference. The last case, 134,483,968, is sent although it is far larger; divided by
// 4096 it is $8041, which is negative as a signed word.
TEST(RaceEngineSound, DistanceGateSendsUpTo266239) {
  struct Case {
    uint32_t distance;
    bool sent;
  };
  for (const Case& c : {Case{266239, true}, Case{266240, false}, Case{uint32_t(-266239), true},
                        Case{uint32_t(-266240), false}, Case{32833u << 12, true}}) {
    // Engine word and counter are 0 with one player, so a sent pitch must be $1ADE.
    run_pitch({"gate", 0, 0, 0, 0, 0x1ADE}, c.distance);
    EXPECT_EQ(ram8(kFreqHi), c.sent ? 0x1A : 0x55) << c.distance;
    EXPECT_EQ(ram8(kFreqLo), c.sent ? 0xDE : 0x55) << c.distance;
  }
}

TEST(RaceEngineSound, EntryDoesNothingInMusicModeTheDemoOrWhenOff) {
  struct Case {
    uint16_t mode, demo, off;
    uint32_t cycles;
  };
  // The three tests run in this order, each one passed adding 22 cycles: 38, 60, 82. The counter
  // must stay at 3, so nothing past the tests has run.
  for (const Case& c : {Case{1, 0, 0, 38}, Case{0, 1, 0, 60}, Case{0, 0, 1, 82}}) {
    race_setup();
    race();
    gb_ram16(kSoundMode, c.mode);
    gb_ram16(kDemoFlag, c.demo);
    gb_ram16(kEngineOff, c.off);
    gb_ram16(kP1Counter, 3);
    EXPECT_EQ(cycles_of(0x0252CC), c.cycles);
    EXPECT_EQ(ram16(kP1Counter), 3u);
    EXPECT_EQ(ram8(kFreqHi), 0x55);
  }
}

TEST(RaceEngineSound, SenderGivesHighAndLowBytesAndCharges) {
  race_setup();
  race();
  // The quotient of $FFFF / 114, which ties this direct call to the pitch $4BC4 expected through
  // the full entry.
  g_cpu.D[2] = 574;
  const uint32_t a3 = g_cpu.A[3], a4 = g_cpu.A[4];
  // 202 + the entry's BRA (10) + the frequency command (24 + 24 + 28 + 16).
  EXPECT_EQ(cycles_of(0x025694), 202u + 10 + 92);
  EXPECT_EQ(g_cpu.D[0] & 0xFFFF, 0x4Bu);
  EXPECT_EQ(g_cpu.D[1] & 0xFFFF, 0xC4u);
  // D2 is left as 12,635, before the starting pitch $1A69 (6,761) is added; the sum 19,396 is
  // $4BC4, whose two bytes are in D0 and D1.
  EXPECT_EQ(g_cpu.D[2] & 0xFFFF, 22u * 574 + 7);
  EXPECT_EQ(g_cpu.A[3], a3);
  EXPECT_EQ(g_cpu.A[4], a4);
  EXPECT_EQ(ram8(kFreqHi), 0x4B);
  EXPECT_EQ(ram8(kFreqLo), 0xC4);
}

// ---------------------------------------------------------------- hook sites

TEST(RaceSoundHooks, EverySiteIsAskedBeforeItsInstructionAndAnAnswerEndsTheRoutine) {
  struct Case {
    uint32_t routine;
    std::function<void()> setup;
    std::vector<uint32_t> sites;
  };
  // Sites are listed in the order the routine reaches them. The two gates need a non-zero effect
  // in D0.
  const Case cases[] = {
      {0x0700C8, [] {}, {0x0700C8, 0x070188}},
      {0x07018A, [] {}, {0x0701DA}},
      {0x02511C, [] { g_cpu.D[0] = 1; }, {0x02511C, 0x025120}},
      {0x0250E2, [] { g_cpu.D[0] = 1; }, {0x0250E2, 0x0250E6}},
      {0x025032, [] {}, {0x02503A, 0x02503E, 0x02504A, 0x02504E}},
      {0x025078, [] {}, {0x025088, 0x02508C}},
      {0x025298, [] {}, {0x02529A, 0x02529E}},
      {0x0252CC, [] {}, {0x0252CC, 0x0252D0}},
  };
  for (const Case& c : cases) {
    race_setup();
    race(kP1);
    // Runs after race(), which would overwrite the D0 that some cases set.
    c.setup();
    std::vector<uint32_t> seen;
    // Notes each address and answers 0, so the routine carries on to its later sites.
    g_gb_hook = [&](uint32_t pc) {
      seen.push_back(pc);
      return 0;
    };
    gb_call(c.routine, GB_TRANSLATED);
    g_gb_hook = nullptr;
    // The called routines have sites of their own, so the list is cut down to the expected
    // addresses. Order and repeats are kept, so a site asked twice or too late fails the
    // comparison.
    std::vector<uint32_t> own;
    for (uint32_t pc : seen)
      if (std::find(c.sites.begin(), c.sites.end(), pc) != c.sites.end()) own.push_back(pc);
    EXPECT_EQ(own, c.sites) << std::hex << c.routine;
  }
  // A non-zero answer at the upload's first site: nothing is uploaded.
  race_setup();
  race();
  // A mark in the first Z80 byte: it stays when the upload is refused, and no cycles are charged
  // either.
  g_machine.bus.z80_ram[0] = 0x99;
  g_gb_hook = [](uint32_t pc) { return pc == 0x0700C8 ? 1 : 0; };
  const uint32_t c0 = gb_cycles();
  gb_call(0x0700C8, GB_TRANSLATED);
  g_gb_hook = nullptr;
  EXPECT_EQ(z80(0), 0x99);
  EXPECT_EQ(gb_cycles() - c0, 0u);
}

// ---------------------------------------------------------------- race sound "both"

// The bench's hook observer forwards to the game layer's hook; with "both"
// applied the game layer's route sends the sample player to the second Z80.
class RaceSoundBoth : public ::testing::Test {
 protected:
  void SetUp() override {
    race_setup();
    // Lets the game layer answer at the hook sites; the fixture clears it again because the other
    // tests expect the plain routines.
    g_gb_hook_forward = qd2_instruction_hook;
  }
  // Puts the game layer's globals back as well as the option, so that tests run later in the same
  // process do not inherit them.
  void TearDown() override {
    apply_race_sound(0);
    s_patched = 0;
    s_sfx_upload = 0;
    g_gb_hook_forward = nullptr;
  }
};

TEST_F(RaceSoundBoth, UploadGoesToTheSecondZ80AndTheMailboxFollowsIt) {
  // Mode 0 is the control: the same calls must then use the first Z80. Mode 2 is the option
  // "both".
  for (int mode : {0, 2}) {
    race_setup();
    apply_race_sound(mode);
    race();
    // Loaded first, so that a sample player sent to the wrong Z80 would overwrite the driver bytes
    // compared below.
    gb_call(0x024C76, GB_TRANSLATED);  // the music driver into the first Z80
    gb_call(0x0700C8, GB_TRANSLATED);
    // Pointers into live Z80 RAM, not copies, so the mailbox checks further down see what the
    // sender writes later.
    const uint8_t* first = g_machine.bus.z80_ram;
    const uint8_t* second = g_machine.bus.z80b_ram;
    const std::string what = "mode " + std::to_string(mode);
    if (mode == 2) {
      EXPECT_EQ(second[0], 0xC3) << what;
      EXPECT_EQ(second[4], 0x92) << what;
      EXPECT_EQ(first[0], rom8(kDriverImage)) << what;  // the music driver stays
      EXPECT_EQ(first[4], rom8(kDriverImage + 4)) << what;
    } else {
      EXPECT_EQ(first[0], 0xC3) << what;
      EXPECT_EQ(first[4], 0x92) << what;
    }
    // The upload marker must be back at 0 once the routine has returned, in either mode.
    EXPECT_EQ(s_sfx_upload, 0) << what;
    // The sender: bus request on the first Z80, mailbox bytes on the second.
    int busreq_first = -1, busreq_second = -1;
    // The variables start at -1, so a hook that was not reached fails both checks. The bus request
    // stays on the first Z80 even when the bytes go to the second.
    g_gb_hook = [&](uint32_t pc) {
      if (pc == 0x0701DA) {
        busreq_first = g_machine.bus.z80_busreq;
        busreq_second = g_machine.bus.z80b_busreq;
      }
      return 0;
    };
    g_cpu.D[0] = 0x2A;
    g_cpu.D[1] = 0x01;
    g_cpu.D[2] = 0x40;
    g_cpu.D[3] = 0x05;
    gb_call(0x07018A, GB_TRANSLATED);
    g_gb_hook = nullptr;
    EXPECT_EQ(busreq_first, 1) << what;
    EXPECT_EQ(busreq_second, 0) << what;
    const uint8_t* box = mode == 2 ? second : first;
    EXPECT_EQ(box[0x25E], 0x2A) << what;
    EXPECT_EQ(box[0x260], 0x40) << what;
    EXPECT_EQ(box[0x261], 0x05) << what;
    if (mode == 2) {
      // The driver's own byte at the command address shows that nothing leaked into the first
      // Z80's mailbox.
      EXPECT_EQ(first[0x25E], rom8(kDriverImage + 0x25E)) << what;
    }
  }
}

TEST_F(RaceSoundBoth, EffectsSoundAndThePauseDoesBothInMusicMode) {
  for (int mode : {0, 2}) {
    race_setup();
    apply_race_sound(mode);
    race(kP1);
    // Music mode, in which the plain gate refuses effects. With "both" the effect must be
    // recorded, and the mode word must still read 1 after the call.
    gb_ram16(kSoundMode, 1);
    g_cpu.D[0] = 1;
    gb_call(0x02511C, GB_TRANSLATED);
    EXPECT_EQ(recorded(), mode == 2 ? 1u : 0u) << mode;
    EXPECT_EQ(ram16(kSoundMode), 1u) << mode;
    // The pause: the music stopped, and with "both" the engines silenced too.
    g_machine.bus.z80_ram[0x80] = 0x33;
    gb_call(0x025032, GB_TRANSLATED);
    EXPECT_EQ(z80(0x80), 0xFF) << mode;
    // Without the option the engine level keeps its $55 mark, because a pause in music mode stops
    // the music alone.
    EXPECT_EQ(ram8(kLevel3), mode == 2 ? 0x7F : 0x55) << mode;
    EXPECT_EQ(ram16(kSoundMode), 1u) << mode;
    // The engine pitch is computed in "both" as well.
    gb_call(0x0252CC, GB_TRANSLATED);
    EXPECT_EQ(ram8(kFreqHi), mode == 2 ? 0x1A : 0x55) << mode;
    // Checked at the end of the pass: the game layer must not leave its patch marker set after the
    // three calls.
    EXPECT_EQ(s_patched, 0) << mode;
  }
}

}  // namespace
