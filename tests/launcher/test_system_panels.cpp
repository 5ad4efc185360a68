// The system, input, solar and hotkeys panels drawn in headless frames: what
// each shows for the consoles that list it, the colours of its warnings, and
// what its buttons, boxes and fields change in the working settings.
#include <gtest/gtest.h>

#include <bitset>
#include <cstring>
#include <memory>
#include <string>

#include "drawn_text.h"
#include "headless_imgui.h"
#include "launcher/shell/launcher_model.h"
#include "launcher/shell/model_init.h"
#include "launcher/views/frame.h"
#include "launcher/views/system_panels.h"

namespace {

using Draw = void (*)(LauncherModel*, const LauncherTheme*);

// Fixture for the panel tests. A test calls on() to build a model, sets the fields it needs, then
// calls show() to choose the draw function. From there frame() and the mouse helpers redraw that
// same panel, and text_ holds what the latest frame drew. A change to the model therefore shows in
// text_ after another frame, not at once.
class Panels : public ::testing::Test {
 protected:
  // The callback lets a simulated mouse action run real frames. It uses text_, draw_ and m_, which
  // are declared after mouse_ and so are built later; it must not be called before construction is
  // finished.
  explicit Panels(ImVec2 display = ImVec2(900, 700)) : ui_(display), mouse_([this] { frame(); }) {}

  // A zero-filled model on one of the profiles.
  void on(const SystemProfile& profile, int players = 2) {
    // Replaces the whole model, so a second on() in one test drops the flags, paths and labels set
    // before it. Pointers taken from the old model are dead after this; frame() fetches m_.get()
    // anew for that reason.
    m_ = std::make_unique<LauncherModel>();
    m_->profile = &profile;
    m_->players = players;
    m_->disc_index = -1;
    // Zero is not "off" here: it means stylus 0 is on. A zero-filled model would start with the
    // stylus switched on, so the off value -1 is written by hand.
    m_->settings.virtual_stylus = -1;
  }
  void frame() {
    // draw_ and m_ are read when the frame runs, so a test can swap either between frames.
    // text_.read() has to follow, or checks and click positions would come from the frame before.
    ui_.frame([this] { draw_(m_.get(), &ui_.theme); });
    text_.read();
  }
  void show(Draw draw) {
    draw_ = draw;
    frame();
    frame();  // content-fitted children take their height from the frame before
  }
  // Takes a pointer to a theme member, such as &LauncherTheme::warning, and packs that colour into
  // the same 32-bit form that text_.colour() returns, so the two can be compared directly.
  ImU32 theme_u32(LauncherColor LauncherTheme::*c) const { return DrawnText::u32(ui_.theme.*c); }
  // The glyph alpha of a drawn label: below 255 when its widget is disabled.
  int alpha(const std::string& label) const { return int(text_.colour(label) >> IM_COL32_A_SHIFT); }

  HeadlessImGui ui_;
  MouseFrames mouse_;
  DrawnText text_;
  Draw draw_ = panel_system_draw;
  std::unique_ptr<LauncherModel> m_;
};

// ---- registry --------------------------------------------------------------

// The settings panels these views add, as the settings page finds them for a
// model built from a configuration: every capability these panels read on
// (BIOS, four players, stylus, solar sensor, launcher hotkey), or none.
std::string settings_panels_found(const char* platform, bool capabilities) {
  LauncherConfig c{};
  c.platform_label = platform;
  if (capabilities) {
    c.players = 4;
    c.bios_needed = 1;
    c.has_virtual_stylus = 1;
    c.has_solar_sensor = 1;
    c.has_launcher_hotkey = 1;
  }
  // s and c are declared before m, so they are destroyed after it, and any pointer the model keeps
  // to them stays valid for its whole life.
  LauncherSettings s{};
  auto m = std::make_unique<LauncherModel>();
  launcher_model_init(m.get(), &s, &c, nullptr);
  std::string found;
  // The ids are tried in this fixed order and the hits joined by single spaces, so the result does
  // not depend on the order inside a profile. Hits for system, solar and hotkeys give "system
  // solar hotkeys"; no hit gives an empty string.
  for (const char* id : {"input", "system", "solar", "hotkeys"})
    if (find_composed(m->profile->settings_panels, id, m.get())) found += found.empty() ? id : std::string(" ") + id;
  return found;
}

TEST(PanelRegistry, SettingsPanelsByConsoleAndCapabilities) {
  // A panel is found when the profile lists it and its own availability test passes. PLAYSTATION
  // with all capabilities still has no "solar", because the flag alone is not enough; GAME BOY
  // ADVANCE without them keeps "hotkeys", which needs no flag.
  const struct {
    const char* platform;
    bool capabilities;
    const char* found;
  } cases[] = {
      {"DURAVUR", true, ""},  // this game lists none of them
      {"GAME BOY ADVANCE", true, "system solar hotkeys"},
      {"GAME BOY ADVANCE", false, "hotkeys"},
      {"PLAYSTATION", true, "input system hotkeys"},
      {"PLAYSTATION", false, "hotkeys"},
      {"NINTENDO DS", true, "input"},
      {"NINTENDO DS", false, ""},
      {"GAME BOY", true, "system"},
      {"SUPER NINTENDO", true, "hotkeys"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(settings_panels_found(c.platform, c.capabilities), c.found) << c.platform << c.capabilities;
}

// ---- system ----------------------------------------------------------------

TEST_F(Panels, SystemPanelIsOfferedWhileABiosIsNeededAndNotFixed) {
  on(kSystemProfileGba);
  EXPECT_FALSE(avail_system(nullptr));
  const struct {
    int needed, fixed;
    bool shown;
  } cases[] = {{0, 0, false}, {1, 0, true}, {1, 1, false}, {0, 1, false}};
  for (const auto& c : cases) {
    m_->bios_needed = uint8_t(c.needed);
    m_->bios_fixed = uint8_t(c.fixed);
    EXPECT_EQ(avail_system(m_.get()), c.shown) << c.needed << c.fixed;
    // The lookup must agree with avail_system(): it returns null while the panel is hidden, which
    // is why the draw pointer is checked behind a test for null.
    const PanelEntry* e = find_composed(kSystemProfileGba.settings_panels, "system", m_.get());
    EXPECT_EQ(e != nullptr, c.shown);
    if (e) {
      EXPECT_EQ(e->draw, panel_system_draw);
    }
  }
}

TEST_F(Panels, NamedBiosWithoutPathIsNotSelectedAndRequired) {
  on(kSystemProfileGb);
  m_->bios_needed = 1;
  m_->bios_name = "DMG boot ROM";
  show(panel_system_draw);
  EXPECT_TRUE(text_.has("SYSTEM"));
  EXPECT_TRUE(text_.has("Not selected"));
  EXPECT_EQ(text_.colour("Not selected"), theme_u32(&LauncherTheme::text_muted));
  EXPECT_TRUE(text_.has("DMG boot ROM required"));
  EXPECT_EQ(text_.colour("DMG boot ROM required"), theme_u32(&LauncherTheme::warning));
  EXPECT_TRUE(text_.has("Select"));  // the 120-px button clips its label
  EXPECT_FALSE(text_.has("Clear"));

  // Found automatically: "OK" in the success colour; a refusal turns it to warning.
  m_->bios_ok = 1;
  // The path is still empty here. Setting bios_ok alone changes the value from "Not selected" to
  // "Found automatically" and the status from "required" to "OK".
  frame();
  EXPECT_TRUE(text_.has("Found automatically"));
  EXPECT_EQ(text_.colour("DMG boot ROM OK"), theme_u32(&LauncherTheme::success));
  m_->bios_rejected = 1;
  frame();
  EXPECT_EQ(text_.colour("DMG boot ROM OK"), theme_u32(&LauncherTheme::warning));
  // The last check's own text replaces the name and "OK".
  copy_str(m_->bios_status_text, sizeof m_->bios_status_text, "Checksum does not match.");
  frame();
  EXPECT_TRUE(text_.has("Checksum does not match."));
  EXPECT_FALSE(text_.has("DMG boot ROM OK"));
}

TEST_F(Panels, NamedBiosClearGoesBackToAutomatic) {
  on(kSystemProfileGb);
  m_->bios_needed = 1;
  m_->bios_name = "DMG boot ROM";
  copy_str(m_->settings.bios_path, sizeof m_->settings.bios_path, "/bios/dmg_boot.bin");
  show(panel_system_draw);
  EXPECT_EQ(text_.colour("/bios/dmg_boot.bin"), theme_u32(&LauncherTheme::text));
  ASSERT_TRUE(text_.has("Clear"));
  mouse_.hover(text_.at("Clear"));
  EXPECT_TRUE(text_.has("Forget this file and look for DMG boot ROM automatically (beside the game, then in bios/)."));
  mouse_.click(text_.at("Clear"));
  EXPECT_STREQ(m_->settings.bios_path, "");
  // One more frame, so that the text comes from a draw that began with the path already empty; the
  // button must then be gone.
  frame();
  EXPECT_FALSE(text_.has("Clear"));
}

TEST_F(Panels, UnnamedBiosByProfile) {
  const struct {
    const SystemProfile* profile;
    const char* value;
    bool use_openbios;
  } cases[] = {
      {&kSystemProfileGba, "Retail GBA BIOS required", false},
      {&kSystemProfilePsx, "OpenBIOS", true},
      {&kSystemProfileNes, "OpenBIOS", false},
  };
  for (const auto& c : cases) {
    // A fresh model per case leaves bios_name null and the path empty, which is what leads the
    // panel to the texts that depend on the profile. Psx and nes both show "OpenBIOS", but psx
    // alone offers the button to go back to it.
    on(*c.profile);
    m_->bios_needed = 1;
    show(panel_system_draw);
    EXPECT_EQ(text_.colour(c.value), theme_u32(&LauncherTheme::text_muted)) << c.profile->id;
    EXPECT_TRUE(text_.has("Browse"));
    EXPECT_FALSE(text_.has("Clear")) << c.profile->id;
    EXPECT_EQ(text_.has("Use OpenBIOS"), c.use_openbios) << c.profile->id;
  }
}

TEST_F(Panels, PsxWithoutPathHasADisabledUseOpenBios) {
  on(kSystemProfilePsx);
  m_->bios_needed = 1;
  show(panel_system_draw);
  EXPECT_TRUE(text_.has("OpenBIOS"));
  ASSERT_TRUE(text_.has("Use OpenBIOS"));
  EXPECT_LT(alpha("Use OpenBIOS"), 255);
  mouse_.hover(text_.at("Use OpenBIOS"));
  EXPECT_TRUE(text_.has("OpenBIOS is already selected."));

  // With a file chosen it is enabled and goes back to OpenBIOS.
  copy_str(m_->settings.bios_path, sizeof m_->settings.bios_path, "/bios/scph5501.bin");
  // Moves the pointer off the button and redraws with the new path, so the alpha read next belongs
  // to the enabled button and the old tooltip is out of the way.
  mouse_.move(ImVec2(-1, -1), 2);
  EXPECT_EQ(alpha("Use OpenBIOS"), 255);
  mouse_.hover(text_.at("Use OpenBIOS"));
  EXPECT_TRUE(text_.has("Switch to bundled OpenBIOS (no rebuild)."));
  mouse_.click(text_.at("Use OpenBIOS"));
  EXPECT_STREQ(m_->settings.bios_path, "");
}

// Fills the model's pgo_optimize callback without touching its arguments. The test looks at the
// fmv_optimize_requested flag and not at any result of this function.
int fake_pgo(const char*, char*, int, char*, int, LauncherPrepProgressFn, void*) { return 1; }

TEST_F(Panels, FmvOptimisationNeedsIdentifiedContentAndNoJob) {
  on(kSystemProfilePsx);
  m_->bios_needed = 1;
  m_->pgo_optimize = fake_pgo;
  show(panel_system_draw);
  ASSERT_TRUE(text_.has("Optimize FMV Playback"));
  EXPECT_LT(alpha("Optimize FMV Playback"), 255);
  mouse_.hover(text_.at("Optimize FMV Playback"));
  EXPECT_TRUE(text_.has("Select a disc image first."));

  // From here the obstacles are taken away one at a time. A disc is now selected, but the size
  // text "--" still marks it as not identified, so the click must leave the request flag unset.
  m_->rom_selected = 1;
  copy_str(m_->rom_path, sizeof m_->rom_path, "/games/disc.cue");
  copy_str(m_->rom_size_text, sizeof m_->rom_size_text, "--");  // not identified
  mouse_.click(text_.at("Optimize FMV Playback"));
  EXPECT_FALSE(m_->fmv_optimize_requested);

  // The size text becomes valid in the same step, so the running job is the one obstacle left and
  // the refusal can be put down to it. Clearing job_running then lets the same click through.
  m_->job_running = 1;
  copy_str(m_->rom_size_text, sizeof m_->rom_size_text, "512 MiB");
  mouse_.hover(text_.at("Optimize FMV Playback"));
  EXPECT_TRUE(text_.has("A build job is already running."));
  mouse_.click(text_.at("Optimize FMV Playback"));
  EXPECT_FALSE(m_->fmv_optimize_requested);

  m_->job_running = 0;
  mouse_.click(text_.at("Optimize FMV Playback"));
  EXPECT_TRUE(m_->fmv_optimize_requested);
}

// ---- input -----------------------------------------------------------------

TEST_F(Panels, InputRowsByConsole) {
  // Multitap needs psx and more than two players: 4 players show it, 2 do not. The analog row also
  // goes away when default_pad_type is 2. The panel is available when multitap or the stylus is,
  // so n64 with four players and no stylus has neither.
  const struct {
    const SystemProfile* profile;
    int players, stylus, default_pad;
    bool avail, multitap, analog;
  } cases[] = {
      {&kSystemProfileNds, 1, 1, 0, true, false, false},
      {&kSystemProfilePsx, 4, 0, 0, true, true, true},
      {&kSystemProfilePsx, 4, 1, 2, true, true, false},
      {&kSystemProfilePsx, 2, 0, 0, false, false, false},
      {&kSystemProfileNds, 1, 0, 0, false, false, false},
      {&kSystemProfileN64, 4, 0, 0, false, false, false},  // four players, but no multitap outside psx
  };
  for (const auto& c : cases) {
    on(*c.profile, c.players);
    m_->has_virtual_stylus = uint8_t(c.stylus);
    m_->default_pad_type = c.default_pad;
    EXPECT_EQ(avail_input(m_.get()), c.avail) << c.profile->id << c.players;
    // The panel is drawn even in the cases where it is not available, and must then show its
    // heading without any of the rows.
    show(panel_input_draw);
    EXPECT_TRUE(text_.has("INPUT"));
    EXPECT_EQ(text_.has("Multitap"), c.multitap) << c.profile->id << c.players;
    EXPECT_EQ(text_.has("Multitap analog (hack)"), c.analog) << c.profile->id << c.players;
    EXPECT_EQ(text_.has("Virtual Stylus"), c.stylus != 0);
  }
  EXPECT_FALSE(avail_input(nullptr));
}

TEST_F(Panels, StylusAloneHasNoSpacerAbove) {
  on(kSystemProfileNds, 1);
  m_->has_virtual_stylus = 1;
  show(panel_input_draw);
  // The positions are copied out as plain numbers because the second show() below replaces
  // everything in text_.
  const float heading = text_.find("INPUT")[0].pos.y;
  const float alone = text_.find("Virtual Stylus")[0].pos.y;
  on(kSystemProfilePsx, 4);
  m_->has_virtual_stylus = 1;
  m_->default_pad_type = 2;  // no analog row: multitap, spacer, stylus
  show(panel_input_draw);
  const float row = text_.find("Virtual Stylus")[0].pos.y - text_.find("Multitap")[0].pos.y;
  const ImGuiStyle& st = ImGui::GetStyle();
  // The distance between the two rows is the height of one checkbox (font size plus padding above
  // and below), an item gap on each side of the spacer, and the spacer itself. With a font of 16,
  // padding 4, spacing 4 and space_sm 8 that would be 16 + 8 + 8 + 8 = 40.
  EXPECT_NEAR(row, ImGui::GetFontSize() + 2 * st.FramePadding.y + 2 * st.ItemSpacing.y + ui_.theme.space_sm, 0.5f);
  EXPECT_NEAR(alone, text_.find("Multitap")[0].pos.y, 0.5f);
  EXPECT_GT(alone, heading);
}

TEST_F(Panels, MultitapMovesTheCapturedSeatAndStylusSwitches) {
  on(kSystemProfilePsx, 4);
  // Switching multitap off while player 3 is being captured must move the capture back to player
  // 1. Switching it on, as the second half does with player 7, must leave the captured player
  // alone.
  m_->capture_player = 3;
  m_->settings.multitap = 1;
  show(panel_input_draw);
  mouse_.click(text_.at("Multitap"));
  EXPECT_EQ(m_->settings.multitap, 0);
  EXPECT_EQ(m_->capture_player, 1);
  on(kSystemProfilePsx, 8);
  m_->capture_player = 7;
  show(panel_input_draw);
  mouse_.click(text_.at("Multitap"));
  EXPECT_EQ(m_->settings.multitap, 1);
  EXPECT_EQ(m_->capture_player, 7);
  mouse_.click(text_.at("Multitap analog (hack)"));
  EXPECT_EQ(m_->settings.multitap_analog, 1);

  on(kSystemProfileNds, 1);
  m_->has_virtual_stylus = 1;
  show(panel_input_draw);
  // on() left the setting at -1, so this click switches the stylus on, and the value written is 1,
  // not 0.
  mouse_.click(text_.at("Virtual Stylus"));
  EXPECT_EQ(m_->settings.virtual_stylus, 1);
  m_->settings.virtual_stylus = 0;  // on (stylus 0) stays a number >= 0 until switched off
  mouse_.click(text_.at("Virtual Stylus"));
  EXPECT_EQ(m_->settings.virtual_stylus, -1);
}

// ---- solar -----------------------------------------------------------------

TEST_F(Panels, SolarTextsAreTrimmedAndCut) {
  // The size is the room in the output including the closing zero: 20 digits with size 16 are cut
  // to 15 characters. Spaces and tabs go from both ends, while the inner space of "a b" stays.
  const struct {
    const char* typed;
    size_t size;
    const char* stored;
  } cases[] = {
      {"  12345\t", 16, "12345"}, {"\t \t", 16, ""},
      {"\t 12345", 16, "12345"},  {"12345678901234567890", 16, "123456789012345"},
      {" de ", 8, "de"},          {"a b", 8, "a b"},
  };
  for (const auto& c : cases) {
    char out[16];
    // Filled with a non-zero byte so that a missing terminator shows up. Blank input has to write
    // a zero at the very start, or the comparison with "" fails.
    std::memset(out, 'x', sizeof out);
    solar_trim_copy(c.typed, out, c.size);
    EXPECT_STREQ(out, c.stored) << c.typed;
  }
}

TEST_F(Panels, PostalCodeIsEditedSavedAndCancelled) {
  on(kSystemProfileGba);
  m_->has_solar_sensor = 1;
  show(panel_solar_draw);
  EXPECT_TRUE(text_.has("SOLAR SENSOR"));
  EXPECT_TRUE(text_.has("Live \xE2\x9C\x93"));
  EXPECT_EQ(text_.colour("(not set \xE2\x80\x94 sensor stays dark)"), theme_u32(&LauncherTheme::text_muted));
  EXPECT_EQ(text_.colour("us"), theme_u32(&LauncherTheme::text_muted));
  EXPECT_TRUE(text_.has("900 W/m\xC2\xB2")) << "a full sun of 0 shows 900";
  // The 900 is a fallback for display. Drawing the panel must not write it back into the settings.
  EXPECT_EQ(m_->settings.solar_full_sun, 0);

  mouse_.click(text_.at("Edit"));
  ASSERT_TRUE(text_.has("Save"));
  // The field ends space_sm before "Save": click into it and type.
  const ImVec2 save = text_.at("Save");
  mouse_.click(ImVec2(save.x - 40, save.y));
  for (const char* p = "  12345  "; *p; ++p) ImGui::GetIO().AddInputCharacter(static_cast<unsigned char>(*p));
  // Runs a frame so the field takes in the queued characters before the click on "Save" ends the
  // edit. The blanks typed around 12345 are trimmed when it is saved.
  frame();
  mouse_.click(text_.at("Save"));
  EXPECT_STREQ(m_->settings.solar_postal_code, "12345");
  EXPECT_EQ(text_.colour("12345"), theme_u32(&LauncherTheme::text));

  mouse_.click(text_.at("Edit"));
  mouse_.click(ImVec2(text_.at("Save").x - 40, text_.at("Save").y));
  ImGui::GetIO().AddInputCharacter('9');
  frame();
  // The typed 9 lives in the edit buffer until "Save", so cancelling leaves the stored 12345 as it
  // was.
  mouse_.click(text_.at("Cancel"));
  EXPECT_STREQ(m_->settings.solar_postal_code, "12345");
  EXPECT_FALSE(text_.has("Save"));

  // The country stays empty until it is saved.
  mouse_.click(text_.at("Edit", 1));
  EXPECT_STREQ(m_->settings.solar_country, "");
  mouse_.click(text_.at("Cancel"));
}

TEST_F(Panels, SolarSourceAndLevel) {
  on(kSystemProfileGba);
  m_->has_solar_sensor = 1;
  show(panel_solar_draw);
  mouse_.click(text_.at("Fixed"));
  EXPECT_EQ(m_->settings.solar_fixed, 1);
  EXPECT_TRUE(text_.has("Fixed \xE2\x9C\x93"));
  EXPECT_TRUE(text_.has("0 / 8"));
  EXPECT_FALSE(text_.has("Postal code"));
  mouse_.hover(text_.at("Live"));
  EXPECT_TRUE(text_.has("Read the current sunlight where you are."));
  mouse_.click(text_.at("Live"));
  EXPECT_EQ(m_->settings.solar_fixed, 0);

  // Without the capability nothing is written.
  m_->has_solar_sensor = 0;
  // The position of "Fixed" comes from the last frame drawn with the capability on. The click
  // lands where the button was, and the frames it runs must not change the setting.
  mouse_.click(text_.at("Fixed"));
  EXPECT_EQ(m_->settings.solar_fixed, 0);
  EXPECT_FALSE(avail_solar(m_.get()));
}

// ---- hotkeys ---------------------------------------------------------------

TEST_F(Panels, HotkeyRowsFollowTheProfileAndCapabilities) {
  // The gba list has 8 rows by itself, the solar sensor adds 3 (11) and the launcher hotkey 1 more
  // (12). A model without a profile gets 11 rows.
  const struct {
    const SystemProfile* profile;
    int solar, launcher;
    size_t rows;
  } cases[] = {
      {&kSystemProfileGba, 0, 0, 8},
      {&kSystemProfileGba, 1, 0, 11},
      {&kSystemProfileGba, 1, 1, 12},
      {&kSystemProfile_vb, 0, 0, 11},
      {&kSystemProfileSnes, 0, 0, 13},
      {&kSystemProfilePsx, 0, 0, 10},
      {nullptr, 0, 0, 11},
  };
  for (const auto& c : cases) {
    on(kSystemProfileGba);
    // Overwrites the profile that on() set, because on() takes a reference and cannot express the
    // case with no profile.
    m_->profile = c.profile;
    m_->has_solar_sensor = uint8_t(c.solar);
    m_->has_launcher_hotkey = uint8_t(c.launcher);
    // Bit n of the mask stands for kHotkeyNames[n]. The same index is used for hotkey_labels and
    // capture_hotkey_row, so a row keeps its number whichever other rows are hidden.
    const uint32_t mask = hotkey_row_mask(m_.get());
    EXPECT_EQ(std::bitset<32>(mask).count(), c.rows) << (c.profile ? c.profile->id : "none") << c.solar;
    show(panel_hotkeys_draw);
    size_t drawn = 0;
    for (int bit = 0; bit < 20; ++bit) {
      const bool shown = text_.count(kHotkeyNames[bit]) > 0;
      // "Fast-forward" is also the start of "Fast-forward toggle".
      if (bit == 4 && (mask & (1u << 17))) continue;
      EXPECT_EQ(shown, (mask >> bit & 1) != 0) << kHotkeyNames[bit];
      drawn += shown;
    }
    // When bits 4 and 17 are both set, the loop skipped row 4 and counted one too few, so it is
    // added back: with 11 rows in the mask, 10 are counted and 1 is added.
    EXPECT_EQ(drawn + ((mask >> 4 & 1) && (mask >> 17 & 1) ? 1 : 0), c.rows);
  }
  // The last frame drawn is that of the final case, which has 11 rows and no labels, so each row
  // reads "(unbound)".
  EXPECT_EQ(text_.count("(unbound)"), 11);
}

TEST_F(Panels, HotkeyColumnsFromTheWidth) {
  const struct {
    // The widths sit on both sides of the two limits. These values fit one column per full 280 px,
    // held between 1 and 3: 559 gives 1, 560 gives 2, 840 gives 3, and 2000 still gives 3.
    float width;
    int columns;
  } cases[] = {{0, 1}, {559, 1}, {560, 2}, {839, 2}, {840, 3}, {2000, 3}};
  for (const auto& c : cases) EXPECT_EQ(hotkey_columns(c.width), c.columns) << c.width;

  // A wide panel puts rows 1 to 3 of the gba list on one line.
  on(kSystemProfileGba);
  show(panel_hotkeys_draw);
  const float y = text_.find("Fullscreen")[0].pos.y;
  EXPECT_EQ(text_.find("Pause")[0].pos.y, y);
  EXPECT_EQ(text_.find("Fast-forward")[0].pos.y, y);
  EXPECT_GT(text_.find("Window bigger")[0].pos.y, y);
}

TEST_F(Panels, TwoRowsOnOneKeyBothWarn) {
  on(kSystemProfilePsx);
  // Only the label texts are set, so equal text is what makes two rows clash. Occurrence 0 of "F5"
  // is row 7 and occurrence 1 is row 9, and each tooltip names the other row.
  copy_str(m_->hotkey_labels[7], 32, "F5");  // Volume up
  copy_str(m_->hotkey_labels[9], 32, "F5");  // FPS readout
  copy_str(m_->hotkey_labels[0], 32, "F11");
  show(panel_hotkeys_draw);
  ASSERT_EQ(text_.count("F5"), 2);
  EXPECT_EQ(text_.colour("F5", 0), theme_u32(&LauncherTheme::warning));
  EXPECT_EQ(text_.colour("F5", 1), theme_u32(&LauncherTheme::warning));
  EXPECT_NE(text_.colour("F11"), theme_u32(&LauncherTheme::warning));

  mouse_.hover(text_.at("F5", 0));
  EXPECT_TRUE(text_.has("Also assigned to FPS readout"));
  mouse_.hover(text_.at("F5", 1));
  EXPECT_TRUE(text_.has("Also assigned to Volume up"));
  mouse_.hover(text_.at("F11"));
  EXPECT_FALSE(text_.has("Also assigned to"));
}

TEST_F(Panels, UnboundRowsNeverConflict) {
  on(kSystemProfileGba);
  copy_str(m_->hotkey_labels[2], 32, "F2");
  show(panel_hotkeys_draw);
  // The gba list has 8 rows and one is bound, which leaves 7 with the same "(unbound)" text. That
  // shared text must not count as a clash.
  ASSERT_EQ(text_.count("(unbound)"), 7);
  for (int i = 0; i < 7; ++i) EXPECT_NE(text_.colour("(unbound)", i), theme_u32(&LauncherTheme::warning)) << i;
  EXPECT_EQ(text_.colour("F2"), text_.colour("(unbound)"));
}

TEST_F(Panels, AClickStartsTheHotkeyCapture) {
  on(kSystemProfileGba);
  copy_str(m_->hotkey_labels[9], 32, "F8");  // FPS readout
  // Two other captures are marked as running beforehand, so the click has to end both before the
  // hotkey capture starts; otherwise one key press could be meant for several of them.
  m_->capture_active = 1;
  m_->capture_camera = 1;
  show(panel_hotkeys_draw);
  mouse_.click(text_.at("F8"));
  EXPECT_FALSE(m_->capture_active);
  EXPECT_FALSE(m_->capture_camera);
  EXPECT_TRUE(m_->capture_hotkey);
  // The row number is the index into the labels, here 9, and not the place of the row among those
  // drawn for this profile.
  EXPECT_EQ(m_->capture_hotkey_row, 9);
  ASSERT_TRUE(text_.has("[ press... ]"));
  EXPECT_FALSE(text_.has("F8"));
  // The prompt takes the place of the key label on the same line as its name. The 3 px leave room
  // for a small difference in height between the two texts.
  EXPECT_NEAR(text_.find("[ press... ]")[0].pos.y, text_.find("FPS readout")[0].pos.y, 3.0f);
}

}  // namespace
