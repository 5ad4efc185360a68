// The instruction hook's site work called directly: race-sound routing and the
// patch stack, the upload sites, traces, the frame-start hook, the SOUND and
// set-up menu sites, and the BOTH label.
#include <gtest/gtest.h>

#include "game_test_util.h"
#include "runtime/vdp.h"

using namespace game_test;

namespace {

class GameHook : public ::testing::Test {
 protected:
  void SetUp() override { reset_game_layer(); }
  static void race_handler(bool installed) { ram16(gram::vint_target_low, installed ? 0x4714 : 0x0200); }
  static uint16_t sound_mode() { return ram16(gram::sound_mode); }
};

TEST_F(GameHook, ApplyingTheModeOutsideAndInsideARace) {
  struct Case {
    bool installed;
    int m;
    int mode, applied;
    uint32_t dual;
  } cases[] = {{false, 2, 2, 2, 1}, {false, 1, 1, 1, 0}, {false, 3, 0, 0, 0},
               {false, -1, 0, 0, 0}, {true, 2, 2, 0, 0}, {true, 1, 1, 0, 0}};
  for (const Case& c : cases) {
    reset_game_layer();
    race_handler(c.installed);
    apply_race_sound(c.m);
    EXPECT_EQ(s_mode, c.mode) << c.m << " " << c.installed;
    EXPECT_EQ(s_applied, c.applied);
    EXPECT_EQ(g_second_z80, c.dual);
    EXPECT_EQ(g_chip_routing_dual, c.dual);
  }
}

TEST_F(GameHook, RoutingStaysWhileTheRaceHandlerIsInstalled) {
  apply_race_sound(0);
  race_handler(true);
  apply_race_sound(2);
  for (uint64_t f = 1; f <= 3; ++f) {
    qd2_frame_pre_at(f);
    EXPECT_EQ(s_applied, 0);
    EXPECT_EQ(g_second_z80, 0u);
  }
  race_handler(false);
  qd2_frame_pre_at(4);
  EXPECT_EQ(s_applied, 2);
  EXPECT_EQ(g_second_z80, 1u);
  EXPECT_EQ(g_chip_routing_dual, 1u);
  EXPECT_EQ(g_z80_route_fn, &z80_route);
}

TEST_F(GameHook, Z80Route) {
  uint8_t* second = g_machine.bus.z80b_ram;
  struct Case {
    int applied, upload, resident, kind;
    uint16_t address;
    int expected;
  } cases[] = {
      {1, 1, 1, GBUS_ROUTE_RAM, 0x025E, 0},    {2, 1, 0, GBUS_ROUTE_RESET, 0x0000, 1},
      {2, 1, 0, GBUS_ROUTE_BUSREQ, 0x0000, 1}, {2, 0, 1, GBUS_ROUTE_RAM, 0x025E, 1},
      {2, 0, 1, GBUS_ROUTE_RAM, 0x0261, 1},    {2, 0, 1, GBUS_ROUTE_RAM, 0x0262, 0},
      {2, 0, 1, GBUS_ROUTE_RAM, 0x025D, 0},    {2, 0, 0, GBUS_ROUTE_RAM, 0x025E, 0},
      {2, 0, 1, GBUS_ROUTE_BUSREQ, 0x025E, 0},
  };
  for (const Case& c : cases) {
    s_applied = c.applied;
    s_sfx_upload = c.upload;
    second[0] = c.resident ? 0xC3 : 0, second[1] = 0x10, second[2] = 0x04;
    EXPECT_EQ(z80_route(c.kind, c.address, 0), c.expected) << c.applied << c.upload << c.resident << c.address;
  }
}

TEST_F(GameHook, BothBracketsSeeTheirModeAndRestore) {
  apply_race_sound(2);
  struct Case {
    uint32_t force, restore;
    uint16_t seen;
  } cases[] = {{0x0048E2, 0x0048EA, 0}, {0x006530, 0x006538, 0}, {0x02504A, 0x02504E, 0},
               {0x0250E2, 0x0250E6, 0}, {0x02511C, 0x025120, 0}, {0x02529A, 0x02529E, 0},
               {0x0252CC, 0x0252D0, 0}, {0x02503A, 0x02503E, 1}, {0x025088, 0x02508C, 1},
               {0x025200, 0x025204, 1}, {0x02523A, 0x02523E, 1}};
  for (const Case& c : cases) {
    for (uint16_t before : {0, 1}) {
      ram16(gram::sound_mode, before);
      EXPECT_EQ(qd2_instruction_hook(c.force), 0);
      EXPECT_EQ(sound_mode(), c.seen) << std::hex << c.force;
      EXPECT_EQ(qd2_instruction_hook(c.restore), 0);
      EXPECT_EQ(sound_mode(), before) << std::hex << c.restore;
      EXPECT_EQ(s_patched, 0);
    }
  }
}

TEST_F(GameHook, PatchStackEdges) {
  ram16(gram::sound_mode, 1);
  qd2_instruction_hook(0x0048EA);  // empty: nothing happens
  EXPECT_EQ(sound_mode(), 1);
  qd2_instruction_hook(0x0048E2);  // not Both: no force
  EXPECT_EQ(sound_mode(), 1);
  EXPECT_EQ(s_patched, 0);

  apply_race_sound(2);
  for (uint16_t i = 0; i < 10; ++i) {  // pushes 9 and 10 are dropped
    ram16(gram::sound_mode, uint16_t(100 + i));
    qd2_instruction_hook(0x02504A);
  }
  EXPECT_EQ(s_patched, 8);
  apply_race_sound(0);  // a mode change between force and restore: restores still unwind
  for (int i = 7; i >= 0; --i) {
    qd2_instruction_hook(0x02504E);
    EXPECT_EQ(sound_mode(), 100 + i);
  }
  EXPECT_EQ(s_patched, 0);
}

TEST_F(GameHook, SampleUploadSites) {
  uint8_t* first = g_machine.bus.z80_ram;
  qd2_instruction_hook(0x0700C8);
  EXPECT_EQ(s_sfx_upload, 0) << "only with Both in force";
  apply_race_sound(2);
  qd2_instruction_hook(0x0700C8);
  EXPECT_EQ(s_sfx_upload, 1);
  first[0] = 0xC3, first[1] = 0x10, first[2] = 0x04;
  qd2_instruction_hook(0x070188);
  EXPECT_EQ(s_sfx_upload, 0);
  EXPECT_EQ(g_first_z80_sfx, 1u);
  first[0] = 0;
  qd2_instruction_hook(0x070188);
  EXPECT_EQ(g_first_z80_sfx, 0u);
}

TEST_F(GameHook, Volumes) {
  struct Case {
    int level, gain;
  } cases[] = {{100, 256}, {50, 128}, {0, 0}, {150, 256}, {-20, 0}, {5, 13}, {99, 253}};
  for (const Case& c : cases) EXPECT_EQ(qd2_volume_gain(c.level), c.gain) << c.level;
  apply_musicvol(150);
  apply_sfxvol(50);
  EXPECT_EQ(s_musicvol, 150);
  EXPECT_EQ(audio_music_gain(), 256);
  EXPECT_EQ(audio_sfx_gain(), 128);
  EXPECT_TRUE(audio_snap_gains_pending());
}

TEST_F(GameHook, PasswordTrace) {
  for (int i = 0; i < 86; ++i) g_ram[0x1000 + i] = uint8_t(i);
  g_cpu.A[0] = 0x12FF1000;  // the upper byte is ignored
  g_cpu.D[0] = 0xABCD0001;
  g_cpu.D[7] = 0x00010203;
  qd2_instruction_hook(0x0235C0);
  EXPECT_EQ(pw_trace.serial, 1u);
  EXPECT_EQ(pw_trace.pc, 0x0235C0u);
  EXPECT_EQ(pw_trace.address, 0xFF1000u);
  EXPECT_EQ(pw_trace.result, 1u);
  EXPECT_EQ(pw_trace.field_sum, 0x0203u);
  EXPECT_EQ(pw_trace.work[85], 85);
  g_cpu.A[0] = 0xFFFFAB;  // the record would leave work RAM
  qd2_instruction_hook(0x0235C4);
  EXPECT_EQ(pw_trace.serial, 1u);
  g_cpu.A[0] = 0xFFFFAA;
  qd2_instruction_hook(0x0235C4);
  EXPECT_EQ(pw_trace.serial, 2u);
  qd2_password_trace_command(7, "{}");
  const std::string reply = qd2_password_trace_reply();
  EXPECT_EQ(reply.rfind("{\"id\":7,\"ok\":true,\"serial\":2,\"pc\":144836,", 0), 0u) << reply;
}

TEST_F(GameHook, SfxCommandTrace) {
  const std::string dir = scratch_dir(), path = dir + "/pcm.txt";
  setenv("DURAVUR_AUDIO_SFXPCM_TRACE", "", 1);
  qd2_instruction_hook(0x0701DA);
  setenv("DURAVUR_AUDIO_SFXPCM_TRACE", path.c_str(), 1);
  g_snd_frame = 42;
  g_cpu.D[0] = 0x1FF, g_cpu.D[1] = 2, g_cpu.D[2] = 3, g_cpu.D[3] = 0x104;
  qd2_instruction_hook(0x0701DA);
  qd2_instruction_hook(0x0701DA);
  unsetenv("DURAVUR_AUDIO_SFXPCM_TRACE");
  qd2_sfx_trace_close();
  EXPECT_EQ(read_text(path), "# frame cmd d1 d2 d3\n42 255 2 3 4\n42 255 2 3 4\n");
  std::filesystem::remove_all(dir);
}

TEST_F(GameHook, FramePreLatchesRace60AtTheRaceStart) {
  s_race60 = 1;
  const auto race = [](bool on) {
    ram16(gram::vint_target, 0x0000);
    ram16(gram::vint_target_low, on ? 0x49CC : 0x0300);
  };
  race(false);
  qd2_frame_pre_at(10);
  EXPECT_EQ(g_qd2_video.race60, 0);
  race(true);
  qd2_frame_pre_at(11);
  EXPECT_EQ(g_qd2_video.race60, 1);
  s_race60 = 0;  // the latch holds for the whole race
  qd2_frame_pre_at(12);
  EXPECT_EQ(g_qd2_video.race60, 1);
  ram16(gram::race_phase, 0x8000);  // not live while the phase's top bit is set
  qd2_frame_pre_at(13);
  EXPECT_EQ(g_qd2_video.race60, 0);
  ram16(gram::race_phase, 0);
  qd2_frame_pre_at(14);
  EXPECT_EQ(g_qd2_video.race60, 0) << "a new race start takes the option anew";
  EXPECT_EQ(g_qd2_video.present_frame, 14u);
  const uint32_t resets = g_qd2_video.picture_resets;
  qd2_frame_pre_at(15);
  EXPECT_EQ(g_qd2_video.picture_resets, resets);
  qd2_frame_pre_at(9);  // time went backwards (a load or rewind)
  EXPECT_EQ(g_qd2_video.picture_resets, resets + 1);
}

// ---------------------------------------------------------------- SOUND option ($01F0D4)

constexpr uint32_t kSoundObject = 0xFF3000;

struct SoundStep {
  uint8_t input;
  int mode;
  uint16_t value;
};

// Runs the SOUND site with the given new presses; checks the routine's result.
void sound_press(uint8_t input) {
  g_cpu.A[4] = kSoundObject;
  g_cpu.D[0] = 0x12345600u | input;
  g_cpu.SR = 0x2700 | SR_N | SR_V | SR_C;
  ASSERT_EQ(qd2_instruction_hook(0x01F0D4), 1);
  EXPECT_EQ(g_cpu.D[0], 0u);
  EXPECT_EQ(g_cpu.SR, 0x2700 | SR_Z);
}

TEST_F(GameHook, SoundOptionThreeWayChoice) {
  const SoundStep steps[] = {{0x02, 1, 1}, {0x02, 2, 1}, {0x01, 1, 1}, {0x01, 0, 0},
                             {0x01, 0, 0}, {0x03, 0, 0}, {0x02, 1, 1}, {0x03, 0, 0}};
  uint16_t state = 0;
  for (const SoundStep& s : steps) {
    sound_press(s.input);
    EXPECT_EQ(s_mode, s.mode) << int(s.input);
    EXPECT_EQ(s_racesound, s.mode);
    EXPECT_EQ(ram16(kSoundObject + 12), s.value);
    EXPECT_EQ(ram16(kSoundObject + 20), s.input);
    state = ram16(kSoundObject + 2);
  }
  EXPECT_EQ(state, 6) << "six selections";
  EXPECT_EQ(ram16(kSoundObject + 24), 2);
  EXPECT_EQ(s_applied, 0) << "routing follows at the next frame start";
  sound_press(0x40);  // A: the option is left
  EXPECT_EQ(ram16(kSoundObject + 2), 3);
}

TEST_F(GameHook, SoundOptionUnderBothStartsOnMusic) {
  apply_race_sound(2);
  sound_press(0);
  EXPECT_EQ(ram16(kSoundObject + 12), 1);
  EXPECT_EQ(ram16(kSoundObject + 2), 1);
  EXPECT_EQ(ram16(kSoundObject + 24), 2);
  EXPECT_EQ(ram16(kSoundObject + 20), 0) << "no input stored without a press";
  g_cpu.A[4] = 0x003000;  // not in work RAM: the cartridge's routine runs
  EXPECT_EQ(qd2_instruction_hook(0x01F0D4), 0);
}

TEST_F(GameHook, TitleMenuSeesMusicForBoth) {
  struct Case {
    int mode;
    uint16_t seen;
  } cases[] = {{0, 0}, {1, 1}, {2, 1}};
  for (const Case& c : cases) {
    s_mode = c.mode;
    ram16(gram::sound_mode, 0);
    qd2_instruction_hook(0x01ED3A);
    EXPECT_EQ(sound_mode(), c.seen);
    qd2_instruction_hook(0x01ED40);
    EXPECT_EQ(sound_mode(), 0);
  }
}

// ---------------------------------------------------------------- set-up choice ($021A62)

TEST_F(GameHook, SetupChoiceFourValues) {
  struct Case {
    uint16_t stored;
    uint8_t input;
    int answer;
    uint16_t value, state, chosen;
  } cases[] = {
      {0, 0x01, 1, 3, 1, 0}, {3, 0x02, 1, 0, 1, 0}, {1, 0x02, 1, 2, 1, 0}, {2, 0x01, 1, 1, 1, 0},
      {4, 0x01, 1, 2, 1, 0}, {4, 0x02, 1, 0, 1, 0}, {4, 0x80, 1, 4, 5, 3}, {2, 0x80, 1, 2, 5, 2},
      {0, 0x80, 1, 0, 3, 0}, {1, 0x03, 1, 0, 1, 0}, {1, 0x10, 0, 1, 0, 0}, {1, 0x00, 1, 1, 0, 0},
  };
  for (uint32_t object : {0xFF2556u, 0xFF25C4u}) {
    for (const Case& c : cases) {
      reset_game_layer();
      ram16(object + 4, c.stored);
      g_cpu.A[4] = object;
      g_cpu.D[0] = 0xAAAA5500u | c.input;
      g_cpu.SR = 0x2700 | SR_N | SR_Z | SR_C;
      EXPECT_EQ(qd2_instruction_hook(0x021A62), c.answer) << c.stored << " " << int(c.input);
      EXPECT_EQ(ram16(object + 4), c.value) << c.stored << " " << int(c.input);
      EXPECT_EQ(ram16(object + 2), c.state) << c.stored << " " << int(c.input);
      EXPECT_EQ(ram16(object + 36), c.chosen);
      if (c.answer) {
        EXPECT_EQ(g_cpu.D[0], 0xAAAA0000u);
        EXPECT_EQ(g_cpu.SR, 0x2700 | SR_Z);
      }
      if (c.input & 0x03) {
        EXPECT_EQ(ram16(object + 38), 2);
      }
    }
  }
  reset_game_layer();
  ram16(gram::two_player_flag, 1);
  g_cpu.A[4] = 0xFF2556;
  g_cpu.D[0] = 0x80;
  EXPECT_EQ(qd2_instruction_hook(0x021A62), 1);
  EXPECT_EQ(ram16(0xFF2556 + 2), 2) << "two players: state 2";
  g_cpu.A[4] = 0xFF2558;
  EXPECT_EQ(qd2_instruction_hook(0x021A62), 0);
}

// ---------------------------------------------------------------- set-up draw ($021F54) on the cartridge

// Display-object entry a: count pieces at offset (pieces of 8 bytes).
void display_entry(uint16_t a, uint16_t count, uint32_t offset) {
  ram16(0xFF53A8 + 6u * a, count);
  ram16(0xFF53AA + 6u * a, uint16_t(offset >> 16));
  ram16(0xFF53AC + 6u * a, uint16_t(offset));
}

TEST_F(GameHook, SetupDrawEmitsPiecesThroughTheGuestRoutine) {
  // Row 0 of the cartridge's table: label 1, value base 2, x base $80, y base $90.
  display_entry(1, 10, 0x100);  // label: 10 pieces, at most 8 drawn for row 0
  display_entry(4, 2, 0x200);   // entry 2 + value 3 = 5, taken as 4 for row 0
  for (uint16_t j = 0; j < 10; ++j) {
    const uint32_t p = 0xFF53A0 + 0x100 + 8u * j;
    ram16(p, uint16_t(j)), ram16(p + 2, 0x05FF), ram16(p + 4, 0x0010), ram16(p + 6, uint16_t(0xFFF0 + j));
  }
  for (uint16_t j = 0; j < 2; ++j) {
    const uint32_t p = 0xFF53A0 + 0x200 + 8u * j;
    ram16(p, 0x100), ram16(p + 2, 0x0A00), ram16(p + 4, 0x8000), ram16(p + 6, 0x20);
  }
  ram16(0xFF2556, 0);      // row 0
  ram16(0xFF2556 + 4, 3);  // its value
  g_cpu.A[4] = 0xFF2554, g_cpu.A[1] = 0xFF2556;
  g_cpu.A[7] = 0xFFFDFC;  // as after the caller's JSR: a return address on the stack
  ram16(0xFFFDFC, 0x0000), ram16(0xFFFDFE, 0x0300);
  g_cpu.D[5] = 0x0100, g_cpu.D[6] = 0x0010, g_cpu.D[7] = 0x0020;
  ASSERT_EQ(qd2_instruction_hook(0x021F54), 1);
  ASSERT_EQ(ram16(0xFF0F2A), 10) << "8 label pieces and 2 value pieces";
  EXPECT_EQ(ram16(0xFF0F28), 0) << "the cartridge's own draw did not run";
  EXPECT_EQ(g_cpu.A[2], 0xFF48BAu);
  EXPECT_EQ(ram32(0xFF0F2C), 0xFF48BAu);
  for (uint16_t j = 0; j < 8; ++j) {
    const uint32_t log = 0xFF0E00 + 8u * j;
    EXPECT_EQ(ram16(log), uint16_t(j + 0x90 + 0x20));            // y
    EXPECT_EQ(ram16(log + 2), 0x0500);                           // size, link cleared
    EXPECT_EQ(ram16(log + 4), 0x0010 + 0x2100);                  // attributes
    EXPECT_EQ(ram16(log + 6), uint16_t(0xFFF0 + j + 0x80 + 0x10));  // x (16-bit wrap)
  }
  EXPECT_EQ(ram16(0xFF0E00 + 64 + 4), uint16_t(0x8000 + 0x2100));
  EXPECT_EQ(ram16(0xFF0E00 + 64 + 2), 0x0A00);

  g_cpu.A[4] = 0xFF2556;  // not the page object: the cartridge draws
  EXPECT_EQ(qd2_instruction_hook(0x021F54), 0);
  g_cpu.A[4] = 0xFF2554;
  ram16(0xFF2556, 5);  // row index above 4
  EXPECT_EQ(qd2_instruction_hook(0x021F54), 0);
}

// ---------------------------------------------------------------- the BOTH label

class BothLabel : public GameHook {
 protected:
  static constexpr uint32_t kSat = 0xC000;
  void SetUp() override {
    GameHook::SetUp();
    g_machine.vdp.reg[5] = 0x60;  // sprite table at $C000
    ram16(gram::front_end_page, 4);
    s_mode = 2;
    for (uint32_t i = 0; i < 0xC000; ++i) g_machine.vdp.vram[i] = uint8_t(i * 7 + 3);
    sprite(0, 212, 0x05, 439, 304);  // the page marker
    // The label: two 4x2 sprites of palette 3 at x 144 and 176 (tiles 100.. and 116..).
    sprite(1, 260, 0x0D, 0x6000 | 100, 128 + 144);
    sprite(2, 260, 0x0D, 0x6000 | 116, 128 + 176);
    std::memcpy(original_, g_machine.vdp.vram, sizeof original_);
  }
  static void sprite(int i, uint16_t y, uint8_t size, uint16_t attributes, uint16_t x) {
    uint8_t* e = g_machine.vdp.vram + kSat + 8 * i;
    e[0] = uint8_t(y >> 8), e[1] = uint8_t(y), e[2] = size, e[3] = 0;
    e[4] = uint8_t(attributes >> 8), e[5] = uint8_t(attributes);
    e[6] = uint8_t(x >> 8), e[7] = uint8_t(x);
  }
  // The four bytes of pixel row r of a tile.
  static uint32_t tile_row(uint32_t tile, int r) {
    const uint8_t* p = g_machine.vdp.vram + tile * 32 + r * 4;
    return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
  }
  // The tiles below the sprite table are as they were.
  bool untouched() const { return std::memcmp(original_, g_machine.vdp.vram, kSat) == 0; }
  uint8_t original_[65536];
};

TEST_F(BothLabel, PaintsBothAndRestoresWhenLeft) {
  qd2_frame_post();
  EXPECT_EQ(s_saved_n, 8);
  // Pieces: tiles 100, 102, 104, 106 (first sprite), 116, ... (second); glyph B starts at x 144 = piece 0.
  // Expected rows worked out by hand from the glyph table: colour 3 (top half) or
  // 2 (bottom half) inside a glyph, 1 on its outline, 0 elsewhere.
  EXPECT_EQ(tile_row(100, 0), 0x11111110u);  // outline above B
  EXPECT_EQ(tile_row(100, 1), 0x13333311u);  // B row 1: .#####..
  EXPECT_EQ(tile_row(101, 0), 0x12211221u);  // B row 8 (the next tile): .##..##.
  EXPECT_EQ(tile_row(101, 5), 0x12222211u);  // B row 13: .#####..
  EXPECT_EQ(tile_row(102, 1), 0x11333311u);  // O row 1: ..####..
  EXPECT_EQ(tile_row(104, 3), 0x11133111u);  // T row 3: ...##...
  EXPECT_EQ(tile_row(106, 1), 0x13311331u);  // H row 1: .##..##.
  EXPECT_EQ(tile_row(107, 7), 0x00000000u);  // H row 15: below the outline
  EXPECT_EQ(tile_row(116, 1), 0x00000000u) << "beyond the glyphs";
  uint8_t painted[65536];
  std::memcpy(painted, g_machine.vdp.vram, sizeof painted);
  qd2_frame_post();  // a second frame paints the same
  EXPECT_EQ(std::memcmp(painted, g_machine.vdp.vram, sizeof painted), 0);

  ram16(gram::front_end_page, 3);  // the page is left
  qd2_frame_post();
  EXPECT_EQ(s_saved_n, 0);
  EXPECT_TRUE(untouched());
}

TEST_F(BothLabel, NothingWithoutMarkerModeOrEnoughPieces) {
  sprite(0, 212, 0x05, 440, 304);  // wrong marker tile
  qd2_frame_post();
  EXPECT_TRUE(untouched());
  EXPECT_EQ(s_saved_n, 0);
  sprite(0, 212, 0x05, 439, 304);
  s_mode = 1;
  qd2_frame_post();
  EXPECT_TRUE(untouched());
  s_mode = 2;
  sprite(1, 260, 0x01, 0x2000 | 100, 128 + 144);  // palette 1: not a label sprite
  sprite(2, 260, 0x01, 0x6000 | 116, 128 + 176);  // one column only
  qd2_frame_post();
  EXPECT_TRUE(untouched());
}

TEST_F(BothLabel, ChangedLabelIsSavedAfresh) {
  qd2_frame_post();
  ASSERT_EQ(s_saved_n, 8);
  // The guest redraws its label elsewhere (other tiles) while Both shows.
  sprite(1, 260, 0x0D, 0x6000 | 300, 128 + 144);
  sprite(2, 260, 0x0D, 0x6000 | 316, 128 + 176);
  for (uint32_t i = 100 * 32; i < 124 * 32; ++i) g_machine.vdp.vram[i] = original_[i];  // guest re-upload
  std::memcpy(original_, g_machine.vdp.vram, sizeof original_);
  qd2_frame_post();
  EXPECT_EQ(tile_row(300, 1), 0x13333311u);
  s_mode = 0;
  qd2_frame_post();
  EXPECT_TRUE(untouched());
}

}  // namespace
