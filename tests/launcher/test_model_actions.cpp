// The launch gate, pak ports, room size, binding capture and map-all, gamepad
// sources, the save import and the stored password record.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "launcher/netplay_callbacks.h"
#include "launcher/shell/content_select.h"
#include "launcher/shell/model_actions.h"
#include "launcher_test_util.h"

namespace {

// Exercises the launcher's model functions by writing fields straight into a fresh model from
// duravur_model, calling one function and reading the answer back from the model or from disk.
// Rule tables run in a loop with a new model per row, and SCOPED_TRACE puts the row's name into a
// failure message. Other tests push one model through several calls, so their lines depend on the
// state left by the lines before. Fake callbacks stand in for pak inspection and the room service,
// steered by the file-level variables tpak_answer and g_room_answer. Import and password tests
// work on real files inside a ScratchDir.
struct GateCase {
  const char* name;
  const SystemProfile* profile;
  bool selected;
  // The text "--" counts as having no usable content: that row refuses although its verdict is 1
  // and content is selected.
  const char* size_text;
  // For the cartridge rows 1 and 2 allow a launch and 4 refuses. The disc rows leave this at 0,
  // and disc_verdict decides them instead.
  int verdict;
  bool fingerprint;  // the build expects a CRC-32
  // The patch path matters only when both flags are set. Offered and on with an empty path
  // refuses; switching it off, or not offering it at all, makes the empty path harmless.
  bool patch_offered, patch_on;
  const char* patch_path;
  // 1 and 2 allow a disc launch, while 3 (failed) and 0 (still undecided) refuse, so a disc cannot
  // start before its check has given a result.
  int disc_verdict;
  // bios_ok counts only when bios_needed is set, which is why most rows can leave both false and
  // still launch. A running job refuses by itself, even with verified content.
  bool bios_needed, bios_ok, job;
  bool can;
};

// Apart from the plain verified rows, a row mostly differs from a launchable setup in one
// condition, so a failing name points at the rule that changed. When adding a gate condition, add
// a row that refuses and one that passes.
TEST(LaunchGate, Table) {
  const SystemProfile* D = &kSystemProfileDuravur;
  const SystemProfile* P = &kSystemProfilePsx;
  const GateCase cases[] = {
      {"verified", D, true, "1.00 MB (8 Mbit)", 1, true, false, false, "", 0, false, false, false, true},
      {"no content", D, false, "1.00 MB (8 Mbit)", 1, true, false, false, "", 0, false, false, false, false},
      {"size -- refuses even when verified", D, true, "--", 1, true, false, false, "", 0, false, false, false, false},
      {"not recognised", D, true, "1.00 MB (8 Mbit)", 4, true, false, false, "", 0, false, false, false, false},
      {"nothing to check against", D, true, "1.00 MB (8 Mbit)", 2, false, false, false, "", 0, false, false, false,
       true},
      {"patch on without a file", D, true, "1 MB", 1, true, true, true, "", 0, false, false, false, false},
      {"patch off without a file", D, true, "1 MB", 1, true, true, false, "", 0, false, false, false, true},
      {"patch on with a file", D, true, "1 MB", 1, true, true, true, "fix.ips", 0, false, false, false, true},
      {"patch switch without the offer", D, true, "1 MB", 1, true, false, true, "", 0, false, false, false, true},
      {"disc verified", P, true, "700 MB", 0, true, false, false, "", 1, false, false, false, true},
      {"disc with warnings", P, true, "700 MB", 0, true, false, false, "", 2, false, false, false, true},
      {"disc failed", P, true, "700 MB", 0, true, false, false, "", 3, false, false, false, false},
      {"disc undecided", P, true, "700 MB", 0, true, false, false, "", 0, false, false, false, false},
      {"BIOS missing", D, true, "1 MB", 1, true, false, false, "", 0, true, false, false, false},
      {"BIOS ready", D, true, "1 MB", 1, true, false, false, "", 0, true, true, false, true},
      {"job running", D, true, "1 MB", 1, true, false, false, "", 0, false, false, true, false},
  };
  for (const GateCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = duravur_model(0x1234);
    m->profile = c.profile;
    m->has_rom_crc32 = c.fingerprint;
    m->rom_selected = c.selected;
    copy_str(m->rom_size_text, sizeof m->rom_size_text, c.size_text);
    m->rom_verdict = c.verdict;
    m->has_rom_patch = c.patch_offered;
    m->settings.rom_patch_enabled = c.patch_on;
    copy_str(m->settings.rom_patch_path, sizeof m->settings.rom_patch_path, c.patch_path);
    m->disc_verdict = c.disc_verdict;
    m->bios_needed = c.bios_needed;
    m->bios_ok = c.bios_ok;
    m->job_running = c.job;
    EXPECT_EQ(launcher_model_can_launch(m.get()), c.can);
  }
  // A null model is answered with a refusal, so callers may ask before a model exists.
  EXPECT_FALSE(launcher_model_can_launch(nullptr));
}

// One model is taken through the conditions in turn; job_running has to go back to 0 before the
// disc checks, or it would keep refusing and hide their result.
TEST(LaunchGate, ModsPage) {
  auto m = duravur_model(0);
  EXPECT_TRUE(launcher_model_can_open_mods(m.get()));
  m->job_running = 1;
  EXPECT_FALSE(launcher_model_can_open_mods(m.get()));
  m->job_running = 0;
  m->profile = &kSystemProfilePsx;
  EXPECT_FALSE(launcher_model_can_open_mods(m.get()));
  m->rom_selected = 1;
  copy_str(m->rom_path, sizeof m->rom_path, "/d.cue");
  // The mods page is stricter than the launch gate: verdict 2 may launch a disc, but only verdict
  // 1 opens this page.
  m->disc_verdict = 2;
  EXPECT_FALSE(launcher_model_can_open_mods(m.get())) << "a disc with warnings";
  m->disc_verdict = 1;
  EXPECT_TRUE(launcher_model_can_open_mods(m.get()));
  // Set on a disc that was accepted one line earlier, so the refusal can come only from the
  // handoff flag.
  m->disc_handoff = 1;
  EXPECT_FALSE(launcher_model_can_open_mods(m.get()));
  EXPECT_FALSE(launcher_model_can_open_mods(nullptr));
}

// The port count follows from profile, players, multitap and pak_count together. For psx with 4
// players, no multitap caps it at 2, multitap lifts it to 4, and a pak_count of 3 brings it down
// to 3. The n64 rows ignore pak_count and clamp players to the range 1 to 4. Without a profile the
// result here is pak_count itself.
TEST(PakPorts, Table) {
  struct Case {
    const char* name;
    const SystemProfile* profile;
    int players, pak_count;
    bool multitap;
    int ports;
  } cases[] = {
      {"duravur, 2 players, no paks", &kSystemProfileDuravur, 2, 0, false, 0},
      {"psx, 4 players, no multitap", &kSystemProfilePsx, 4, 4, false, 2},
      {"psx, 4 players, multitap", &kSystemProfilePsx, 4, 4, true, 4},
      {"psx, 4 players, multitap, 3 paks", &kSystemProfilePsx, 4, 3, true, 3},
      {"n64 has a pak per player", &kSystemProfileN64, 4, 0, false, 4},
      {"n64, 8 players clamp to 4", &kSystemProfileN64, 8, 0, false, 4},
      {"players 0 count as 1", &kSystemProfileN64, 0, 0, false, 1},
      {"no profile", nullptr, 3, 2, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = duravur_model(0);
    m->profile = c.profile;
    m->players = c.players;
    m->pak_count = c.pak_count;
    m->settings.multitap = c.multitap;
    EXPECT_EQ(launcher_model_pak_ports(m.get()), c.ports);
  }
  EXPECT_EQ(launcher_model_pak_ports(nullptr), 0);

  auto m = duravur_model(0);
  m->profile = &kSystemProfileN64;
  m->players = 2;
  // Mode 1 forces a slot on, -1 forces it off even with a cartridge path set, and 0 lets the path
  // decide. Slot 1 therefore changes from off to on below when only its mode changes from -1 to 0.
  m->settings.tpak_mode[0] = 1;
  m->settings.tpak_mode[1] = -1;
  copy_str(m->settings.tpak_paths[1], 512, "/cart.gb");
  EXPECT_TRUE(launcher_model_tpak_enabled(m.get(), 0));
  EXPECT_FALSE(launcher_model_tpak_enabled(m.get(), 1));
  m->settings.tpak_mode[1] = 0;
  EXPECT_TRUE(launcher_model_tpak_enabled(m.get(), 1));
  // With 2 players on n64 there are 2 pak ports, so slots 0 and 1 exist and index 2 is refused
  // before its settings can matter.
  EXPECT_FALSE(launcher_model_tpak_enabled(m.get(), 2)) << "beyond the pak ports";
  EXPECT_FALSE(launcher_model_tpak_enabled(m.get(), -1));
}

int tpak_answer = 1;
// Records its arguments in the result so the test can see what was passed: byte 0 gets the length
// of the cartridge path, byte 1 tells whether the save path was non-null. It fills the record even
// when tpak_answer is 0, which lets the test check that a failed inspection is wiped.
int fake_tpak(const char* cart, const char* save, void* record, int) {
  static_cast<uint8_t*>(record)[0] = uint8_t(std::strlen(cart));
  static_cast<uint8_t*>(record)[1] = save ? 1 : 0;
  return tpak_answer;
}
// Fills the raw result by byte position: byte 0 is the formatted flag, and bytes 8 to 22 are one
// flag per byte. Byte 23 is set on purpose, to show that it does not leak into the packed bits.
int fake_memcard(const char*, void* result) {
  uint8_t* r = static_cast<uint8_t*>(result);
  r[0] = 1;    // formatted
  r[8] = 1;    // bit 0
  r[10] = 7;   // bit 2
  r[22] = 1;   // bit 14
  r[23] = 1;   // beyond the flags
  return 1;
}

TEST(PakPorts, Inspections) {
  auto m = duravur_model(0);
  m->tpak_inspect = fake_tpak;
  copy_str(m->settings.tpak_paths[2], 512, "/p.gb");
  lm_inspect_tpak(m.get(), 2);
  EXPECT_EQ(m->tpak_info_valid[2], 1);
  // "/p.gb" has 5 characters, and the fake's first byte lands in title[0].
  EXPECT_EQ(m->tpak_info[2].title[0], 5);
  EXPECT_EQ(m->tpak_info[2].title[1], 0) << "an empty save path is passed as null";
  tpak_answer = 0;
  lm_inspect_tpak(m.get(), 2);
  EXPECT_EQ(m->tpak_info_valid[2], 0);
  // The fake wrote 5 here again before reporting failure, so a 0 proves the record is cleared and
  // not just marked invalid.
  EXPECT_EQ(m->tpak_info[2].title[0], 0);
  // The variable outlives this test, so it is put back to the successful answer.
  tpak_answer = 1;

  m->memcard_inspect = fake_memcard;
  lm_inspect_memcard(m.get(), 1);
  EXPECT_EQ(m->memcard_inspected[1], 0) << "no card path";
  copy_str(m->settings.memcard_paths[1], 512, "/card.mcd");
  lm_inspect_memcard(m.get(), 1);
  EXPECT_EQ(m->memcard_inspected[1], 1);
  EXPECT_EQ(m->memcard_formatted[1], 1);
  // Any non-zero byte sets its bit: byte 8 gives 0x0001, byte 10 with value 7 gives 0x0004, and
  // byte 22 gives 0x4000, together 0x4005.
  EXPECT_EQ(m->memcard_state_bits[1], 0x4005);
}

int g_room_answer = 0;
int room(void*, int) { return g_room_answer; }

// The size ends up between 2 and 8. Without netplay it comes from players, so 1 becomes 2 and 12
// becomes 8. With netplay the service's answer is used: 6 stays 6 and 40 is cut to 8, but 1 is too
// small for a room, and the player count of 3 is used in its place.
TEST(RoomSize, Table) {
  struct Case {
    const char* name;
    int players;
    bool netplay;
    int answer;
    int size;
  } cases[] = {
      {"1 player, no service", 1, false, 0, 2}, {"5 players", 5, false, 0, 5}, {"12 players", 12, false, 0, 8},
      {"service answers 6", 2, true, 6, 6},     {"service answers 1", 3, true, 1, 3}, {"service answers 40", 2, true, 40, 8},
      {"service without netplay", 3, false, 6, 3},
  };
  // Value-initialised, so every callback other than the one set next is null.
  VantorLauncherCNetplayCallbacks table{};
  table.room_max_players_for = room;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = duravur_model(0);
    m->players = c.players;
    m->netplay_enabled = c.netplay;
    // The callback table is attached in every row, also those without netplay, so the last row
    // shows that netplay_enabled alone keeps the service's 6 from being used.
    m->netplay_callbacks = &table;
    g_room_answer = c.answer;
    EXPECT_EQ(launcher_model_netplay_room_max_players(m.get(), 0), c.size);
  }
  EXPECT_EQ(launcher_model_netplay_room_max_players(nullptr, 0), 2);
}

// Whether a button may be bound depends on the pad's mode: button 11 exists on the six-button pad
// but not on the three-button one, while 7 exists on both. Players are counted from 0, and index 3
// reads six_button[1], so only the second player's mode affects it. The first row sets the other
// player's mode to 1 to show that player 0 ignores it.
TEST(Capture, KeysFollowThePadMode) {
  struct Case {
    const char* name;
    int player, six_button_p1, six_button_p2, button;
    bool stored;
  } cases[] = {
      {"button 11, 3-Button", 0, 0, 1, 11, false},
      {"button 11, 6-Button", 0, 1, 0, 11, true},
      {"button 7, 3-Button", 0, 0, 0, 7, true},
      {"player 3 follows player 2's mode", 3, 1, 0, 11, false},
      {"player 3, player 2 six-button", 3, 0, 1, 11, true},
      {"an unknown mode uses the pad's count", 0, 5, 0, 11, true},
      {"beyond the pad", 0, 1, 1, 12, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = duravur_model(0);
    m->settings.six_button[0] = c.six_button_p1;
    m->settings.six_button[1] = c.six_button_p2;
    m->capture_active = 1;
    m->capture_player = c.player;
    m->capture_button = c.button;
    launcher_model_set_captured_key(m.get(), 42);
    EXPECT_EQ(m->settings.key_bindings[c.player][c.button] == 42, c.stored);
  }

  auto m = duravur_model(0);
  m->capture_active = 1;
  m->capture_button = 2;
  // Key and pad captures exclude each other: with capture_pad set, the key 9 is dropped and the
  // slot stays 0 until a pad code arrives.
  m->capture_pad = 1;
  launcher_model_set_captured_key(m.get(), 9);
  EXPECT_EQ(m->settings.key_bindings[0][2], 0) << "a pad capture takes no key";
  launcher_model_set_captured_pad(m.get(), 77);
  EXPECT_EQ(m->settings.pad_bindings[0][2], 77);
  // The capture is not armed again after 77, so this step relies on storing a binding leaving
  // capture_active set. With capture_assist the code goes to the assist list, indexed by the same
  // capture_button.
  m->capture_assist = 1;
  m->assist_binding_count = 3;
  launcher_model_set_captured_pad(m.get(), 78);
  EXPECT_EQ(m->settings.assist_pads[2], 78);
  // With 3 assist bindings the valid indexes are 0 to 2, so 3 is the first one refused.
  m->capture_button = 3;
  launcher_model_set_captured_pad(m.get(), 79);
  EXPECT_EQ(m->settings.assist_pads[3], 0);
  // Player 8 is out of range and the capture is dropped. It must not be clamped or wrapped onto
  // another player, which the check on player 0's slot would notice.
  m->capture_player = 8;
  m->capture_assist = 0;
  m->capture_button = 0;
  launcher_model_set_captured_pad(m.get(), 80);
  EXPECT_EQ(m->settings.pad_bindings[0][0], 0);
  m->capture_active = 0;
  m->capture_player = 0;
  launcher_model_set_captured_pad(m.get(), 81);
  EXPECT_EQ(m->settings.pad_bindings[0][0], 0) << "nothing while no capture is armed";
}

// Beginning the sequence already selects the first button, so 24 buttons need 23 advances to visit
// and a 24th to finish.
TEST(Capture, PsxMapAllVisits24Buttons) {
  auto m = duravur_model(0);
  m->profile = &kSystemProfilePsx;
  m->capture_player = 1;
  // Source 2 is a gamepad, which makes the sequence capture pad codes; with source 1, set at the
  // end of this test, it captures keys.
  m->settings.source[1] = 2;
  copy_str(m->settings.pad_guid[1], 40, "03000000");
  launcher_model_begin_map_all(m.get());
  EXPECT_EQ(m->map_all_active, 1);
  EXPECT_EQ(m->capture_active, 1);
  EXPECT_EQ(m->capture_pad, 1);
  EXPECT_EQ(m->capture_release_wait, 1);
  std::vector<int> buttons{m->capture_button};
  for (int advance = 1; advance <= 24; ++advance) {
    SCOPED_TRACE(advance);
    EXPECT_EQ(m->map_all_active, 1) << "still running before advance " << advance;
    launcher_model_map_all_advance(m.get());
    // The 24th advance ends the sequence, so there is no further button to record. The first entry
    // plus 23 pushes give 24, to be compared in order with kPsxGamepadBindOrder.
    if (advance < 24) buttons.push_back(m->capture_button);
  }
  EXPECT_EQ(m->map_all_active, 0);
  EXPECT_EQ(m->capture_active, 0);
  EXPECT_EQ(m->map_all_step, 0);
  EXPECT_EQ(buttons, std::vector<int>(std::begin(kPsxGamepadBindOrder), std::end(kPsxGamepadBindOrder)));

  // Only the psx profile has the sequence; a keyboard player captures keys.
  auto d = duravur_model(0);
  launcher_model_begin_map_all(d.get());
  EXPECT_EQ(d->map_all_active, 0);
  m->settings.source[1] = 1;
  launcher_model_begin_map_all(m.get());
  EXPECT_EQ(m->capture_pad, 0);
}

// Unlike a capture, choosing a source clamps the player index: 12 ends up in slot 7 and -3 in slot
// 0.
TEST(Capture, SetSource) {
  auto m = duravur_model(0);
  m->has_pad_type = 1;
  m->pad_type_from_profile = 1;
  launcher_model_set_source(m.get(), 12, 5, nullptr, nullptr);
  EXPECT_EQ(m->pad_instance[7], 5);
  // The stored id is the instance plus one, so instance 5 becomes 6 and instance 0 becomes 1.
  EXPECT_EQ(m->settings.pad_id[7], 6);
  EXPECT_EQ(m->settings.source[7], 2);
  // A null name falls back to a generic label, while a null guid is stored as an empty string.
  EXPECT_STREQ(m->pad_name[7], "Gamepad");
  EXPECT_STREQ(m->settings.pad_guid[7], "");
  EXPECT_EQ(m->settings.six_button[7], 0) << "the Duravur pad type comes from its modes";

  m->profile = &kSystemProfileSnes;
  const std::string long_name(100, 'N');
  const std::string long_guid(60, 'g');
  launcher_model_set_source(m.get(), -3, 0, long_name.c_str(), long_guid.c_str());
  // Overlong strings are cut to fit with their terminator: 100 characters become 63 for the name,
  // and 60 become 39 for the guid.
  EXPECT_EQ(std::strlen(m->pad_name[0]), 63u);
  EXPECT_EQ(std::strlen(m->settings.pad_guid[0]), 39u);
  // With the SNES profile the pad type does come from the profile and sets the mode, unlike the
  // Duravur call above, which left it at 0.
  EXPECT_EQ(m->settings.six_button[0], 1);
}

// --- Save import ------------------------------------------------------------------

struct ImportCase {
  const char* name;
  const char* save_before;  // null: no save yet
  const char* bak_before;
  const char* source;  // "<save>", "<bak>", or a file's bytes
  const char* save_after;
  const char* bak_after;  // null: no .bak
  bool message;
};

// The row that imports the .bak is the delicate one: the source is also the place the old save
// goes, so its bytes must be read before the backup is written. Otherwise "bad save" would
// overwrite "good save" and then be imported.
TEST(SaveImport, Table) {
  const ImportCase cases[] = {
      {"keeps the old save as .bak", "old save", nullptr, "new save", "new save", "old save", false},
      {"creates a missing save without .bak", nullptr, nullptr, "new save", "new save", nullptr, false},
      {"a save imported onto itself is left alone", "old save", nullptr, "<save>", "old save", nullptr, true},
      {"importing the .bak restores it", "bad save", "good save", "<bak>", "good save", "bad save", false},
      {"an empty file imports as empty", "old save", nullptr, "", "", "old save", false},
  };
  for (const ImportCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string save = dir.at("game.srm");
    if (c.save_before) dir.put("game.srm", c.save_before);
    if (c.bak_before) dir.put("game.srm.bak", c.bak_before);
    std::string source;
    // Compares the text, not the pointers; the two markers stand for paths known only once the
    // scratch directory exists, and other values are written to a file as they are.
    if (std::string(c.source) == "<save>")
      source = save;
    else if (std::string(c.source) == "<bak>")
      source = dir.at("game.srm.bak");
    else
      source = dir.put("chosen.sav", c.source);
    auto m = duravur_model(0);
    m->save_path = save.c_str();
    launcher_model_import_sram(m.get(), source.c_str());
    EXPECT_EQ(dir.get("game.srm"), c.save_after);
    // Checked in both directions: a first import, or one onto itself, must not leave a .bak
    // behind.
    EXPECT_EQ(lm_path_readable(dir.at("game.srm.bak").c_str()), c.bak_after != nullptr);
    if (c.bak_after) {
      EXPECT_EQ(dir.get("game.srm.bak"), c.bak_after);
    }
    // A successful import leaves the status text empty. Of these rows only the import of a save
    // onto itself explains itself to the user.
    EXPECT_EQ(m->status_text[0] != 0, c.message) << m->status_text;
  }
}

// The calls share one save file, so any refusal that wrote something would show in the final
// checks of contents and file count.
TEST(SaveImport, RefusalsWriteNothing) {
  ScratchDir dir;
  const std::string save = dir.put("game.srm", "old save");
  auto m = duravur_model(0);
  m->save_path = save.c_str();

  launcher_model_import_sram(m.get(), dir.at("absent.sav").c_str());
  EXPECT_STREQ(m->status_text, "Could not read absent.sav; nothing was imported.");

  // On Linux a directory can be opened for reading and fails only when it is read, so this covers
  // a different failure from the absent file.
  mkdir(dir.at("folder.sav").c_str(), 0755);
  launcher_model_import_sram(m.get(), dir.at("folder.sav").c_str());
  EXPECT_STREQ(m->status_text, "Could not read folder.sav; nothing was imported.");

  const std::string big = dir.at("big.sav");
  FILE* f = std::fopen(big.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // Extends the file to one byte over the limit without writing its contents, which tests the
  // exact boundary cheaply.
  ASSERT_EQ(ftruncate(fileno(f), off_t(kLmSaveImportMaxBytes) + 1), 0);
  std::fclose(f);
  launcher_model_import_sram(m.get(), big.c_str());
  EXPECT_STREQ(m->status_text, "big.sav is too large for a save file (over 16 MiB); nothing was imported.");

  // A backup that cannot be written stops the import.
  mkdir(dir.at("game.srm.bak").c_str(), 0755);
  launcher_model_import_sram(m.get(), dir.put("chosen.sav", "new").c_str());
  EXPECT_STREQ(m->status_text,
               "Could not keep a copy of the current save as game.srm.bak (it is a directory, not a regular file; left "
               "untouched); nothing was imported.");

  EXPECT_EQ(dir.get("game.srm"), "old save");
  // The five entries are game.srm, folder.sav, big.sav, chosen.sav and the directory game.srm.bak.
  // A sixth would be a leftover temporary file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.root()), {}), 5) << "no temporary left behind";

  // A save in a missing folder cannot be written; the chosen file is untouched.
  const std::string nowhere = dir.at("no/folder/game.srm");
  // There is no current save at this path to back up, so the import gets as far as writing and
  // fails on the missing folder.
  m->save_path = nowhere.c_str();
  launcher_model_import_sram(m.get(), dir.at("chosen.sav").c_str());
  EXPECT_STREQ(m->status_text,
               "Could not write the save file game.srm (cannot create a temporary file: No such file or directory); "
               "it was left as it was.");
  EXPECT_EQ(dir.get("chosen.sav"), "new");
}

// --- Password record --------------------------------------------------------------------

std::string record(const std::vector<uint8_t>& digits, int check_delta = 0) {
  // Builds a 22-byte record: 8 bytes of magic, a version byte of 1, 12 digits and the check byte.
  // The digits must number 12, since the check covers that many. A non-zero check_delta spoils
  // only the last byte.
  std::string r(reinterpret_cast<const char*>(kLmKvzPassMagic), 8);
  r += char(1);
  for (uint8_t d : digits) r += char(d);
  r += char(lm_password_check(digits.data()) + check_delta);
  return r;
}

TEST(PasswordRecord, Table) {
  const std::vector<uint8_t> digits = {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4};
  std::vector<uint8_t> nine = digits;
  // record() computes the check byte from these changed digits, so it still matches, and the
  // refusal has to come from the digit 9 itself.
  nine[4] = 9;
  std::string bad_version = record(digits);
  // Byte 8 is the version, right after the magic. The check byte is computed from the digits alone
  // and still matches, so only the version can cause the refusal.
  bad_version[8] = 2;
  std::string bad_magic = record(digits);
  bad_magic[0] = 'X';
  struct Case {
    const char* name;
    std::string file;
    int offset;
    const char* shown;
  } cases[] = {
      {"valid", record(digits), 0, "1234-5678-1234"},
      {"at an offset", "0123456789" + record(digits) + "tail", 10, "1234-5678-1234"},
      {"fifth digit 9", record(nine), 0, ""},
      {"wrong check byte", record(digits, 1), 0, ""},
      {"21 bytes", record(digits).substr(0, 21), 0, ""},
      {"wrong version", bad_version, 0, ""},
      {"wrong magic", bad_magic, 0, ""},
      {"offset past the end", record(digits), 40, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string path = dir.put("pass.bin", c.file);
    auto m = duravur_model(0);
    m->password_record_path = path.c_str();
    m->password_record_offset = c.offset;
    // Old text is placed first so that a rejected record must clear it; an empty field at the
    // start would let a reload that does nothing pass.
    copy_str(m->password_text, sizeof m->password_text, "stale");
    launcher_model_password_reload(m.get());
    EXPECT_STREQ(m->password_text, c.shown);
  }
}

TEST(PasswordRecord, CheckByte) {
  // h = d1 ^ 0x9A, then h = h * 33 ^ d for each further digit, in 8 bits
  // (values worked out independently from that rule).
  const uint8_t ones[12] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  // Differing digits make the result depend on their order, which twelve equal ones cannot show.
  const uint8_t mixed[12] = {8, 1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3};
  // The first steps: 1 ^ 0x9A is 0x9B; 0x9B * 33 is 0x13FB, of which 0xFB is kept, and ^ 1 gives
  // 0xFA. Ten more rounds end at 0x1A.
  EXPECT_EQ(lm_password_check(ones), 0x1Au);
  EXPECT_EQ(lm_password_check(mixed), 0x5Au);
}

TEST(PasswordRecord, TextFile) {
  ScratchDir dir;
  auto m = duravur_model(0);
  const std::string path = dir.put("pass.txt", "ABCD-EFGH\r\nsecond line\n");
  m->password_text_path = path.c_str();
  launcher_model_password_reload(m.get());
  // Only the first line is shown, and the carriage return of a Windows line ending is removed with
  // the newline.
  EXPECT_STREQ(m->password_text, "ABCD-EFGH");
  const std::string long_line = dir.put("long.txt", std::string(300, 'x'));
  m->password_text_path = long_line.c_str();
  launcher_model_password_reload(m.get());
  // A line of 300 characters without a newline is cut to 127.
  EXPECT_EQ(std::strlen(m->password_text), 127u);
  // Without a text path the reload must clear the long line left by the previous call.
  m->password_text_path = nullptr;
  launcher_model_password_reload(m.get());
  EXPECT_STREQ(m->password_text, "");
}

}  // namespace
