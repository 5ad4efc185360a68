// Sound routines: each translation against its reference listing on the
// interpreter (registers, flags, memory, Z80 RAM, chip writes), then the
// values, chip-write sequences and cycle totals the routines must produce.
// The fixture cartridge holds a Z80 program that echoes the mailbox, the
// PSG bank, three FM instruments and the FM sequences.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cart_guest_sound.h"
#include "sound_fixture.h"
#include "guest/dispatch_table.h"
#include "guest/sound/sound.h"
#include "guestbench/guestbench.h"
#include "runtime/bus.h"
#include "runtime/chipwrite.h"
#include "runtime/dispatch.h"
#include "runtime/fiber.h"
#include "runtime/frame.h"
#include "runtime/glue.h"
#include "runtime/machine.h"

namespace {

constexpr uint32_t kImage = 0x02589A;
// FM sounds of the fixture (their sequences in the cartridge).
enum : uint16_t { kSeqBasic = 0, kSeqCommands, kSeqUnknown, kSeqLong, kSeqEnd, kSeqKeyoff };
constexpr uint32_t kSeqBasicAddr = 0x071300;
// PSG sounds of the fixture.
enum : uint16_t { kPsgTones = 0, kPsgNoise, kPsgEnd, kPsgTwo };
constexpr uint16_t kPsgTonesOffset = 0x0010;  // offset of the first event of kPsgTones in the bank

// YM2612 register writes as (part, register, value) from address/data pairs.
struct YmWrite {
  int part, reg, value;
  bool operator==(const YmWrite&) const = default;
};
std::vector<YmWrite> ym_writes() {
  std::vector<YmWrite> out;
  int addr[2] = {-1, -1};
  for (const ChipWriteEvent& e : chip_writes()) {
    if (e.port == CHIPW_PORT_PSG) continue;
    const int part = e.port >> 1;
    if ((e.port & 1) == 0) {
      addr[part] = e.value;
    } else {
      out.push_back({part, addr[part], e.value});
    }
  }
  return out;
}
std::ostream& operator<<(std::ostream& os, const YmWrite& w) {
  char s[32];
  snprintf(s, sizeof s, "(%d,$%02X,$%02X)", w.part, w.reg, w.value);
  return os << s;
}

// FM channel c's slots.
void fm_channel(int c, uint32_t seq, uint16_t countdown, uint16_t keyoff, uint16_t instrument, uint16_t keyon = 0xFFFF) {
  gb_ram32(kFmRec + 4 * c, seq);
  gb_ram16(kFmRec + 36 + 2 * c, countdown);
  gb_ram16(kFmRec + 48 + 2 * c, keyoff);
  gb_ram16(kFmRec + 60 + 2 * c, instrument);
  gb_ram16(kFmRec + 72 + 2 * c, keyon);
}
// The instruments' bytes in the fixture: instrument i byte j = $01 + $40 i + j.
uint8_t ins_byte(int i, int j) { return uint8_t(0x01 + 0x40 * i + j); }

// The register order of a whole instrument written to channel k of a part.
std::vector<int> instrument_registers(int k) {
  std::vector<int> r;
  for (int base = 0x30; base <= 0x90; base += 0x10)
    for (int s = 0; s < 4; s++) r.push_back(base + 4 * s + k);
  r.push_back(0xB0 + k);
  r.push_back(0xB4 + k);
  return r;
}

// ---------------------------------------------------------------- translation against the listing

void psg(uint32_t seed = 0x1000) { machine(kPsgRec, seed); }
void mailbox(uint8_t current) { g_machine.bus.z80_ram[0x81] = current; g_machine.bus.z80_ram[0x80] = 0x33; }
// Six FM channels in mixed states.
void fm_mixed() {
  machine();
  fm_channel(0, kSeqBasicAddr, 1, 2, 0xFFFF);          // reads its first note: whole instrument
  fm_channel(1, kSeqBasicAddr + 8, 1, 1, 0);           // key-off first, then a note of the same instrument
  fm_channel(2, 0x07131A, 1, 2, 0xFFFF);               // $FFFD (seq_commands)
  fm_channel(3, 0x071324, 1, 2, 2, 0);                 // $FFFC after a note without key-on
  fm_channel(4, 0x07132E, 1, 2, 2);                    // $FFFE: jump
  fm_channel(5, 0, 1, 1, 0);                           // stopped
  gb_ram8(kFmRec + 96 + 1, 0x00);
  gb_ram8(kFmRec + 102 + 1, 0x3A);                     // channel 1: high override alone
  gb_ram8(kFmRec + 108 + 1, 0x11);
  gb_ram8(kFmRec + 126 + 1, 0x22);                     // channel 1: slots 0 and 3 overridden
  gb_ram8(kFmRec + 96 + 0, 0x5C);                      // channel 0: low override
}

const DiffCase kDiffCases[] = {
    {"bus_request", 0x024D9C, [] { machine(); }},
    {"upload", 0x024C76, [] { machine(); g_machine.bus.z80_ram[0x1FFF] = 0x77; }},
    {"send", 0x024CD4, [] { machine(); mailbox(9); }},
    {"stop", 0x024D04, [] { machine(); mailbox(9); }},
    {"read", 0x024D22, [] { machine(); mailbox(0x85); }},
    {"clear", 0x024D64, [] { machine(); g_machine.bus.z80_ram[0x84] = 0x44; }},
    {"music2_current", 0x025184, [] { machine(); mailbox(2); }},
    {"music2_sent", 0x025184, [] { machine(); mailbox(0); }},
    {"music3_sent", 0x0251A0, [] { machine(); mailbox(1); }},
    {"music6_current", 0x0251BC, [] { machine(); mailbox(6); }},
    {"music1_sent", 0x0251D8, [] { machine(); mailbox(0xFF); g_cpu.SR = 0x2314; }},
    {"race_demo", 0x0251F4, [] { machine(); gb_ram16(kDemoFlag, 1); mailbox(0); }},
    {"race_effects", 0x0251F4, [] { machine(); gb_ram16(kSoundMode, 0); mailbox(4); }},
    {"race_track5_sent", 0x0251F4, [] { machine(); gb_ram16(kSoundMode, 1); gb_ram16(kTrackIndex, 5); mailbox(4); }},
    {"race_track7_current", 0x0251F4, [] { machine(); gb_ram16(kSoundMode, 2); gb_ram16(kTrackIndex, 7); mailbox(8); }},
    {"forced_demo", 0x02522E, [] { machine(); gb_ram16(kDemoFlag, 0x8000); mailbox(0); }},
    {"forced_effects", 0x02522E, [] { machine(); mailbox(6); }},
    {"forced_current", 0x02522E, [] { machine(); gb_ram16(kSoundMode, 1); mailbox(6); }},
    {"forced_sent", 0x02522E, [] { machine(); gb_ram16(kSoundMode, 1); mailbox(2); }},
    {"entry_silence", 0x070008, [] { psg(); for (int i = 0; i < 12; i++) gb_ram8(kPsgRec + i, 0xA5); }},
    {"entry_start_tone", 0x07000C, [] { psg(); g_cpu.D[0] = kPsgTones; g_cpu.D[1] = 2; }},
    {"start_noise_on_channel1", 0x07090E, [] { psg(); g_cpu.D[0] = kPsgNoise; g_cpu.D[1] = 1; }},
    {"start_end_event", 0x07090E, [] { psg(); g_cpu.D[0] = kPsgEnd; g_cpu.D[1] = 3; }},
    {"entry_psg_tick", 0x070010, [] {
       psg();
       gb_ram8(kPsgRec + 0, 1); gb_ram16(kPsgRec + 4, kPsgTonesOffset);        // expires: tone event
       gb_ram8(kPsgRec + 1, 5); gb_ram16(kPsgRec + 6, kPsgTonesOffset + 4);    // counts
       gb_ram8(kPsgRec + 3, 1); gb_ram16(kPsgRec + 10, kPsgTonesOffset + 8);   // expires: end event
     }},
    {"psg_tick_noise_and_wrap", 0x07092C, [] {
       psg();
       gb_ram8(kPsgRec + 1, 1); gb_ram16(kPsgRec + 6, 0x001C);                 // the noise event
       gb_ram8(kPsgRec + 2, 0); gb_ram16(kPsgRec + 8, 0x0028);                 // wraps to 255
     }},
    {"entry_stop_fm", 0x070014, [] { machine(); g_cpu.D[0] = 0x00008001; for (int c = 0; c < 6; c++) gb_ram32(kFmRec + 4 * c, 0x071300); }},
    {"entry_reset_channel0", 0x070018, [] { machine(); g_cpu.D[0] = kSeqBasic; g_cpu.D[7] = 0; }},
    {"reset_channel4", 0x070A12, [] { machine(); g_cpu.D[0] = kSeqCommands; g_cpu.D[7] = 4; fm_channel(1, kSeqBasicAddr, 3, 3, 0); }},
    {"reset_unknown_command", 0x070A12, [] { machine(); g_cpu.D[0] = kSeqUnknown; g_cpu.D[7] = 2; }},
    {"entry_fm_tick_mixed", 0x07001C, fm_mixed},
    {"fm_tick_end_and_unknown", 0x070AC0, [] {
       machine();
       fm_channel(0, 0x071352, 1, 2, 0);                // $FFFF
       fm_channel(3, 0x07133C, 1, 2, 0);                // $8123
       fm_channel(5, 0x071348, 1, 2, 1);                // a note of duration 0
     }},
    {"entry_tl0", 0x070020, [] { machine(); }},
    {"entry_tl1", 0x070024, [] { machine(); g_cpu.D[2] = 0; }},
    {"entry_freq0", 0x070028, [] { machine(); }},
    {"entry_freq1", 0x07002C, [] { machine(); g_cpu.D[0] = 0x80; }},
};

class SoundDiff : public ::testing::TestWithParam<DiffCase> {
 protected:
  void SetUp() override { sound_setup(); }
};

TEST_P(SoundDiff, TranslationMatchesTheListing) { expect_translation_matches(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Routines, SoundDiff, ::testing::ValuesIn(kDiffCases), case_name);

// A fresh bench, then PSG sound `sound` started on `channel` (translated).
void start_psg(uint16_t sound, uint16_t channel) {
  sound_setup();
  psg();
  g_cpu.D[0] = sound;
  g_cpu.D[1] = channel;
  gb_call(0x07090E, GB_TRANSLATED);
}

// ---------------------------------------------------------------- music driver and mailbox

TEST(SoundMailbox, BusRequestCharges118AndKeepsD1) {
  sound_setup();
  machine();
  g_cpu.D[1] = 0x1234F00D;
  const uint32_t c0 = gb_cycles();
  gb_call(0x024D9C, GB_TRANSLATED);
  EXPECT_EQ(gb_cycles() - c0, 118u);
  EXPECT_EQ(g_cpu.D[1], 0x1234F00Du);
  EXPECT_EQ(g_machine.bus.z80_busreq, 1);
  EXPECT_EQ(g_cpu.SR & 0x000C, 0x0008);  // N from D1.w
}

TEST(SoundMailbox, RequestSendsOnlyWhenTheMusicIsNotCurrent) {
  struct Case {
    uint8_t current;
    bool sent;
    uint32_t cycles;
  };
  // 98 (124 when sent) + the read (70 + 118) [+ the send (90 + 118)].
  const Case cases[] = {{2, false, 98 + 188}, {0, true, 124 + 188 + 208}, {3, true, 124 + 188 + 208}};
  for (const Case& c : cases) {
    sound_setup();
    machine();
    g_cpu.SR = 0x2104;
    mailbox(c.current);
    const uint32_t c0 = gb_cycles();
    gb_call(0x025184, GB_TRANSLATED);
    EXPECT_EQ(gb_cycles() - c0, c.cycles) << int(c.current);
    EXPECT_EQ(z80(0x80), c.sent ? 2 : 0x33) << int(c.current);
    EXPECT_EQ(z80(0x81), c.sent ? 0 : c.current) << int(c.current);
    EXPECT_EQ(g_cpu.SR, 0x2104);
    EXPECT_EQ(g_machine.bus.z80_busreq, 0);
  }
}

TEST(SoundMailbox, AfterAStopMusicOneIsAlwaysSentAndTheLastCommandWins) {
  sound_setup();
  machine();
  mailbox(1);
  gb_call(0x0251D8, GB_TRANSLATED);
  EXPECT_EQ(z80(0x80), 0x33);  // music 1 current: nothing sent
  gb_call(0x024D04, GB_TRANSLATED);
  EXPECT_EQ(z80(0x80), 0xFF);
  EXPECT_EQ(z80(0x81), 0);
  gb_call(0x0251D8, GB_TRANSLATED);
  EXPECT_EQ(z80(0x80), 1);
  gb_call(0x0251A0, GB_TRANSLATED);  // the driver has not run: 3 replaces 1
  EXPECT_EQ(z80(0x80), 3);
  EXPECT_EQ(z80(0x81), 0);
  g_machine.bus.z80_ram[0x84] = 0x9A;
  gb_call(0x024D64, GB_TRANSLATED);
  EXPECT_EQ(z80(0x84), 0);
}

TEST(SoundMailbox, RaceMusicByTrackStopInEffectsModeNothingInTheDemo) {
  struct Case {
    uint16_t demo, mode, track;
    uint8_t current;
    int command;      // -1: untouched
    uint32_t cycles;  // including the callees
  };
  const Case cases[] = {
      {0, 1, 5, 0, 5, 210 + 188 + 208},  // table byte 1
      {0, 1, 8, 0, 4, 210 + 188 + 208},  // table byte 0
      {0, 1, 3, 8, -1, 168 + 188},       // current
      {0, 0, 5, 5, 0xFF, 124 + 212},     // stop, without reading $0081
      {1, 1, 5, 0, -1, 84},              // demo
      {1, 0, 5, 0, -1, 84},
  };
  for (const Case& c : cases) {
    sound_setup();
    machine();
    g_cpu.SR = 0x2015;
    gb_ram16(kDemoFlag, c.demo);
    gb_ram16(kSoundMode, c.mode);
    gb_ram16(kTrackIndex, c.track);
    mailbox(c.current);
    const M68kCpu before = g_cpu;
    const uint32_t c0 = gb_cycles();
    gb_call(0x0251F4, GB_TRANSLATED);
    EXPECT_EQ(gb_cycles() - c0, c.cycles) << c.demo << c.mode << c.track;
    EXPECT_EQ(z80(0x80), c.command < 0 ? 0x33 : c.command) << c.demo << c.mode << c.track;
    EXPECT_EQ(g_cpu.SR, 0x2015);
    if (c.demo) {
      expect_registers(before);
      EXPECT_EQ(z80(0x81), c.current);
    }
    if (c.mode && !c.demo) {
      EXPECT_EQ(g_cpu.D[1], (before.D[1] & 0xFFFF0000u) | (c.track & 3u));
    }
  }
}

// The game layer's hook forces sound_mode to 1 for the one test between the
// two sites of each request and puts it back after.
TEST(SoundMailbox, HookSitesLetTheGameLayerForceMusicMode) {
  for (uint32_t entry : {0x0251F4u, 0x02522Eu}) {
    sound_setup();
    machine();
    std::vector<uint32_t> seen;
    uint16_t saved = 0;
    g_gb_hook = [&](uint32_t pc) {
      seen.push_back(pc);
      if (pc == 0x025200 || pc == 0x02523A) {
        saved = ram16(kSoundMode);
        m68k_write16(kSoundMode, 1);
      } else if (pc == 0x025204 || pc == 0x02523E) {
        m68k_write16(kSoundMode, saved);
      }
      return 0;
    };
    gb_ram16(kSoundMode, 0);
    gb_ram16(kTrackIndex, 2);
    mailbox(0);
    gb_call(entry, GB_TRANSLATED);
    g_gb_hook = nullptr;
    const std::vector<uint32_t> want = entry == 0x0251F4 ? std::vector<uint32_t>{0x025200, 0x025204}
                                                          : std::vector<uint32_t>{0x02523A, 0x02523E};
    EXPECT_EQ(seen, want);
    EXPECT_EQ(z80(0x80), entry == 0x0251F4 ? 7 : 6);  // music sent, not the stop
    EXPECT_EQ(ram16(kSoundMode), 0u);
  }
}

TEST(SoundMailbox, UploadCopiesTheImageWritesTheLongAndCharges) {
  sound_setup();
  machine();
  for (int i = 0; i < 0x2000; i++) g_machine.bus.z80_ram[i] = uint8_t(i * 13);
  const uint32_t c0 = gb_cycles();
  gb_call(0x024C76, GB_TRANSLATED);
  EXPECT_EQ(gb_cycles() - c0, 180632u);
  int differ = 0;
  for (uint32_t a = 0; a < 0x2000; a++) {
    if (a >= 0x87 && a <= 0x8A) continue;
    if (z80(a) != rom8(kImage + a)) differ++;
  }
  EXPECT_EQ(differ, 0);
  EXPECT_EQ(z80(0x87), 0x00);
  EXPECT_EQ(z80(0x88), 0x00);
  EXPECT_EQ(z80(0x89), 0x0F);
  EXPECT_EQ(z80(0x8A), 0x00);
  EXPECT_EQ(g_cpu.D[0], 0u);
  EXPECT_EQ(g_cpu.D[7] & 0xFFFF, 0xFFFFu);
  EXPECT_EQ(g_cpu.A[0], 0x02789Au);
  EXPECT_EQ(g_cpu.A[1], 0xA02000u);
  EXPECT_EQ(g_machine.bus.z80_busreq, 0);
}

// In frames: the upload's charge lets frames go on, and the restarted Z80
// program answers a command through the mailbox.
TEST(SoundMailbox, UploadRunsAcrossFramesAndTheRestartedZ80Answers) {
  sound_setup();
  if (!s_game_fiber) glue_init(nullptr, 0);
  machine();
  int frames = 0;
  bool done = false;
  g_gb_entry = [&] {
    machine();
    gb_call(0x024C76, GB_TRANSLATED);
    g_cpu.D[0] = 0x17;
    gb_call(0x024CD4, GB_TRANSLATED);
    done = true;
    for (;;) glue_charge(1000);  // idle until the test ends
  };
  glue_restart_game_fiber(0);
  for (; frames < 10 && !done; frames++) machine_run_frame_ex(nullptr, nullptr, nullptr);
  ASSERT_TRUE(done);
  EXPECT_GE(frames, 2);  // 180,632 cycles are more than one frame
  EXPECT_EQ(z80(0x80), 0x17);
  machine_run_frame_ex(nullptr, nullptr, nullptr);
  EXPECT_EQ(z80(0x81), 0x17);  // the Z80 program echoed the command
  g_gb_entry = nullptr;
}

// ---------------------------------------------------------------- PSG part

TEST(SoundPsg, SilenceWritesTheFourAttenuationsAndClearsTheRecord) {
  sound_setup();
  psg();
  for (int i = 0; i < 12; i++) gb_ram8(kPsgRec + i, 0x5A);
  const M68kCpu before = g_cpu;
  const uint32_t c0 = gb_cycles();
  gb_call(0x0708E0, GB_TRANSLATED);
  EXPECT_EQ(gb_cycles() - c0, 196u);
  const std::vector<std::pair<int, int>> want = {{4, 0x9F}, {4, 0xBF}, {4, 0xDF}, {4, 0xFF}};
  EXPECT_EQ(writes(), want);
  for (int i = 0; i < 12; i++) EXPECT_EQ(ram8(kPsgRec + i), 0) << i;
  expect_registers(before);
}

TEST(SoundPsg, ToneEventBytesInOrderTheThirdTwelveCyclesAfterTheSecond) {
  start_psg(kPsgTones, 2);
  const std::vector<ChipWriteEvent> ev = chip_writes();
  ASSERT_EQ(ev.size(), 3u);
  // Event 05 12 0A 02 on channel 2 (codes $D0, $C0).
  EXPECT_EQ(ev[0].value, 0xD5);
  EXPECT_EQ(ev[1].value, 0xCA);
  EXPECT_EQ(ev[2].value, 0x12);
  for (const ChipWriteEvent& e : ev) EXPECT_EQ(e.port, CHIPW_PORT_PSG);
  // The stamps count master clocks: 7 per 68000 cycle.
  EXPECT_EQ(ev[2].stamp - ev[1].stamp, 12u * 7u);
  EXPECT_EQ(ram8(kPsgRec + 2), 2);
  EXPECT_EQ(ram16(kPsgRec + 8), kPsgTonesOffset + 4);
}

// Ticks of channel 0 through kPsgTones: 2 ticks, then the duration-0 event
// holds 256, then the end event idles the channel with code|$0F.
TEST(SoundPsg, DurationZeroHolds256TicksAndTheEndIdles) {
  start_psg(kPsgTones, 0);
  std::vector<int> reads;  // ticks on which an event was read
  for (int t = 1; t <= 300; t++) {
    chipwrite_clear();
    gb_call(0x07092C, GB_TRANSLATED);
    if (!writes().empty()) reads.push_back(t);
    if (t == 2) {
      const std::vector<std::pair<int, int>> w = {{4, 0x93}, {4, 0x81}, {4, 0x3F}};
      EXPECT_EQ(writes(), w);
    }
    if (t == 258) {
      const std::vector<std::pair<int, int>> w = {{4, 0x9F}};
      EXPECT_EQ(writes(), w);
    }
  }
  EXPECT_EQ(reads, (std::vector<int>{2, 258}));
  EXPECT_EQ(ram16(kPsgRec + 4), 0u);  // idle
}

TEST(SoundPsg, NoiseEventReadForChannelOneSetsTheNoiseChannelsSlots) {
  sound_setup();
  psg();
  gb_ram8(kPsgRec + 1, 1);
  gb_ram16(kPsgRec + 6, 0x001C);  // kPsgNoise's first event
  const uint32_t c0 = gb_cycles();
  gb_call(0x07092C, GB_TRANSLATED);
  // 244 + channels 0 and 2 idle (22 each) + channel 1 expiring (48 + 52 + 212)
  // + channel 3, active from this event on, counting in the same tick (48 + 44).
  EXPECT_EQ(gb_cycles() - c0, 244u + 44u + 312u + 92u);
  const std::vector<std::pair<int, int>> w = {{4, 0xF4}, {4, 0xE3}};
  EXPECT_EQ(writes(), w);
  EXPECT_EQ(ram8(kPsgRec + 3), 2);  // duration 3, already counted once
  EXPECT_EQ(ram16(kPsgRec + 10), 0x0020u);
  EXPECT_EQ(ram8(kPsgRec + 1), 0);           // counted to 0: wraps on its next tick
  EXPECT_EQ(ram16(kPsgRec + 6), 0x001Cu);    // channel 1's offset unchanged
}

TEST(SoundPsg, EndEventFirstWritesTheAttenuationAndIdlesAtOnce) {
  sound_setup();
  psg();
  gb_ram16(kPsgRec + 8, 0x1234);  // channel 2 busy with another sound
  g_cpu.D[0] = kPsgEnd;
  g_cpu.D[1] = 2;
  gb_call(0x07090E, GB_TRANSLATED);
  const std::vector<std::pair<int, int>> w = {{4, 0xDF}};
  EXPECT_EQ(writes(), w);
  EXPECT_EQ(ram16(kPsgRec + 8), 0u);
}

// ---------------------------------------------------------------- FM part

TEST(SoundFm, ResetKeysOffThenItsTickWritesTheWholeInstrumentAndKeysOn) {
  for (int c : {0, 1, 2, 3, 4, 5}) {
    sound_setup();
    machine();
    for (int i = 96; i < 132; i++) gb_ram8(kFmRec + i, 0x7F);
    g_cpu.D[0] = kSeqBasic;
    g_cpu.D[7] = uint32_t(c);
    const M68kCpu before = g_cpu;
    const uint32_t c0 = gb_cycles();
    gb_call(0x070A12, GB_TRANSLATED);
    const uint32_t cycles = gb_cycles() - c0;
    const int code = c < 3 ? c : c + 1, part = c < 3 ? 0 : 1, k = c % 3;
    std::vector<YmWrite> want = {{0, 0x28, code}, {part, 0xA4 + k, 0x22}, {part, 0xA0 + k, 0x69}};
    const std::vector<int> regs = instrument_registers(k);
    for (size_t j = 0; j < regs.size(); j++) want.push_back({part, regs[j], ins_byte(0, int(j))});
    want.push_back({0, 0x28, 0xF0 | code});
    EXPECT_EQ(ym_writes(), want) << "channel " << c;
    // Key-off and key-on go through the part I ports whatever the channel.
    const std::vector<ChipWriteEvent> ev = chip_writes();
    EXPECT_EQ(ev.front().port, 0);
    EXPECT_EQ(ev.back().port, 1);
    for (int i = 96; i < 132; i += 6) EXPECT_EQ(ram8(kFmRec + i + c), 0) << "override " << i;
    EXPECT_EQ(ram16(kFmRec + 24 + 2 * c), 0u);
    EXPECT_EQ(ram16(kFmRec + 36 + 2 * c), 3u);
    EXPECT_EQ(ram16(kFmRec + 48 + 2 * c), 1u);
    EXPECT_EQ(ram16(kFmRec + 60 + 2 * c), 0u);
    EXPECT_EQ(ram32(kFmRec + 4 * c), kSeqBasicAddr + 8);
    EXPECT_EQ(ram8(kFmRec + 84 + 2 * c), ins_byte(0, 28));
    expect_registers(before);
    // Reset 720 (724 for part II) + three waits of 30; tick 628 + its bus
    // wait + five stopped channels at 44 + this channel's note with a new
    // instrument (1,666 + 66 waits).
    EXPECT_EQ(cycles, (c < 3 ? 810u : 814u) + 628u + 30u + 5u * 44u + 1666u + 66u * 30u) << "channel " << c;
  }
}

TEST(SoundFm, SameInstrumentRewritesOnlyFrequencyAndTotalLevels) {
  sound_setup();
  machine();
  fm_channel(1, kSeqBasicAddr + 8, 1, 2, 0);  // note 1A 44, instrument 0 (current)
  gb_ram8(kFmRec + 114 + 1, 0x3C);            // slot 1 overridden
  gb_call(0x070AC0, GB_TRANSLATED);
  const std::vector<YmWrite> want = {{0, 0xA5, 0x1A}, {0, 0xA1, 0x44}, {0, 0x41, ins_byte(0, 4)},
                                     {0, 0x45, 0x3C}, {0, 0x49, ins_byte(0, 6)}, {0, 0x4D, ins_byte(0, 7)},
                                     {0, 0x28, 0xF1}};
  EXPECT_EQ(ym_writes(), want);
}

TEST(SoundFm, FrequencyOverrides) {
  struct Case {
    uint8_t lo, hi;
    int a4, a0;
  };
  const Case cases[] = {{0, 0, 0x1A, 0x44}, {0, 0x3A, 0x3A, 0x00}, {0x5C, 0, 0x00, 0x5C}, {0x5C, 0x3A, 0x3A, 0x5C}};
  for (const Case& c : cases) {
    sound_setup();
    machine();
    fm_channel(0, kSeqBasicAddr + 8, 1, 2, 0);
    gb_ram8(kFmRec + 96, c.lo);
    gb_ram8(kFmRec + 102, c.hi);
    gb_call(0x070AC0, GB_TRANSLATED);
    const std::vector<YmWrite> w = ym_writes();
    ASSERT_GE(w.size(), 2u);
    EXPECT_EQ(w[0], (YmWrite{0, 0xA4, c.a4})) << int(c.lo) << " " << int(c.hi);
    EXPECT_EQ(w[1], (YmWrite{0, 0xA0, c.a0})) << int(c.lo) << " " << int(c.hi);
  }
}

// A note read on tick t with duration d and key-off point o: key-off on tick
// t + d - o + 1 (never for o = 0 or o > d); the next event on tick t + d; a
// duration of 0 holds 65,536 ticks.
TEST(SoundFm, KeyOffPointAndDuration) {
  struct Case {
    uint16_t d, o;
    int keyoff_tick;  // 0: none before the next event
  };
  const Case cases[] = {{5, 3, 3}, {5, 1, 5}, {5, 5, 1}, {5, 0, 0}, {5, 6, 0}, {1, 1, 1}, {0, 0, 1}};
  for (const Case& c : cases) {
    sound_setup();
    machine();
    fm_channel(0, 0x071352, c.d, c.o, 0);  // as if the note was read on tick 0; next: $FFFF
    int keyoff = 0, ended = 0;
    const int limit = c.d ? c.d : 65536;
    for (int t = 1; t <= limit; t++) {
      chipwrite_clear();
      gb_call(0x070AC0, GB_TRANSLATED);
      for (const YmWrite& w : ym_writes())
        if (w.reg == 0x28 && w.value == 0 && !keyoff) keyoff = t;
      if (ram32(kFmRec) == 0) {
        ended = t;
        break;
      }
    }
    EXPECT_EQ(keyoff, c.keyoff_tick) << c.d << "/" << c.o;
    EXPECT_EQ(ended, limit) << c.d << "/" << c.o;
  }
}

TEST(SoundFm, StoppedChannelCosts44AndWritesNothing) {
  sound_setup();
  machine();
  fm_channel(2, 0, 5, 5, 0);  // countdown equals key-off point: still nothing
  g_cpu.D[7] = 4; g_cpu.D[6] = 8; g_cpu.D[5] = 2; g_cpu.D[4] = 2;
  g_cpu.A[0] = 0xA04000; g_cpu.A[1] = 0xA04001;
  const uint32_t c0 = gb_cycles();
  gb_call(0x070B48, GB_TRANSLATED);
  EXPECT_EQ(gb_cycles() - c0, 44u);
  EXPECT_TRUE(chip_writes().empty());
  EXPECT_EQ(ram16(kFmRec + 36 + 4), 5u);
}

TEST(SoundFm, CommandsKeyOnSwitchJumpEndAndUnknown) {
  sound_setup();
  machine();
  g_cpu.D[0] = kSeqCommands;
  g_cpu.D[7] = 0;
  gb_call(0x070A12, GB_TRANSLATED);  // tick 1: $FFFD
  EXPECT_EQ(ram16(kFmRec + 72), 0u);
  EXPECT_EQ(ram16(kFmRec + 36), 1u);
  chipwrite_clear();
  gb_call(0x070AC0, GB_TRANSLATED);  // tick 2: note without key-on
  std::vector<YmWrite> w = ym_writes();
  ASSERT_FALSE(w.empty());
  EXPECT_NE(w.back().reg, 0x28);
  chipwrite_clear();
  gb_call(0x070AC0, GB_TRANSLATED);  // tick 3: key-off point 1 not met yet; counts
  gb_call(0x070AC0, GB_TRANSLATED);  // tick 4: key-off (o = 1), then $FFFC
  w = ym_writes();
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0], (YmWrite{0, 0x28, 0x00}));
  EXPECT_EQ(ram16(kFmRec + 72), 0xFFFFu);
  chipwrite_clear();
  gb_call(0x070AC0, GB_TRANSLATED);  // tick 5: note of the same instrument, keyed on
  w = ym_writes();
  ASSERT_EQ(w.size(), 7u);
  EXPECT_EQ(w.back(), (YmWrite{0, 0x28, 0xF0}));
  gb_call(0x070AC0, GB_TRANSLATED);  // tick 6: $FFFE back to the start
  EXPECT_EQ(ram32(kFmRec), 0x07131Au);

  // An unknown command word ends the channel like $FFFF, D0 = the sound word.
  sound_setup();
  machine();
  g_cpu.D[0] = kSeqUnknown;
  g_cpu.D[7] = 3;
  gb_call(0x070A12, GB_TRANSLATED);
  fm_channel(3, ram32(kFmRec + 12), 1, 2, 0);
  g_cpu.D[7] = 6; g_cpu.D[6] = 12; g_cpu.D[5] = 4; g_cpu.D[4] = 0;
  g_cpu.A[0] = 0xA04002; g_cpu.A[1] = 0xA04003;
  g_cpu.D[0] = 0x12345678;
  gb_call(0x070B48, GB_TRANSLATED);
  EXPECT_EQ(ram32(kFmRec + 12), 0u);
  EXPECT_EQ(g_cpu.D[0], 0x12340000u + 4u * kSeqUnknown);
}

// ---------------------------------------------------------------- commands and stop

TEST(SoundCommands, TotalLevelCommandStoresOnlyItsFourBytes) {
  for (uint32_t entry : {0x070070u, 0x07008Au}) {
    sound_setup();
    machine();
    for (int i = 0; i < 132; i++) gb_ram8(kFmRec + i, uint8_t(0xC0 + i));
    g_cpu.D[0] = 0x111111A1; g_cpu.D[1] = 0x222222B2; g_cpu.D[2] = 0x333333C3; g_cpu.D[3] = 0x44444480;
    g_cpu.SR = 0x2013;
    const M68kCpu before = g_cpu;
    const uint32_t c0 = gb_cycles();
    gb_call(entry, GB_TRANSLATED);
    EXPECT_EQ(gb_cycles() - c0, 116u);
    const int ch = entry == 0x070070 ? 0 : 1;
    for (int i = 0; i < 132; i++) {
      uint8_t want = uint8_t(0xC0 + i);
      if (i == 108 + ch) want = 0xA1;
      if (i == 114 + ch) want = 0xB2;
      if (i == 120 + ch) want = 0xC3;
      if (i == 126 + ch) want = 0x80;
      EXPECT_EQ(ram8(kFmRec + i), want) << i;
    }
    expect_registers(before);
    EXPECT_EQ(g_cpu.SR, 0x2018);  // N from $80, X kept, V and C clear
  }
}

TEST(SoundCommands, StopAllClearsThePointersWithoutKeyOffAndSignExtends) {
  struct Case {
    uint32_t d0, d0_after;
  };
  const Case cases[] = {{0x00008001, 0xFFFF8001}, {0xABCD7FFF, 0x00007FFF}};
  for (const Case& c : cases) {
    sound_setup();
    machine();
    for (int i = 0; i < 6; i++) gb_ram32(kFmRec + 4 * i, kSeqBasicAddr);
    g_cpu.D[0] = c.d0;
    const uint32_t c0 = gb_cycles();
    gb_call(0x070014, GB_TRANSLATED);
    EXPECT_EQ(gb_cycles() - c0, 172u + 30u);
    EXPECT_EQ(g_cpu.D[0], c.d0_after);
    EXPECT_EQ(g_cpu.A[4], 0xFFFF862Eu);
    for (int i = 0; i < 6; i++) EXPECT_EQ(ram32(kFmRec + 4 * i), 0u);
    EXPECT_TRUE(chip_writes().empty());
  }
}

}  // namespace
