// The eleven console descriptions, column by column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/shell/launcher_model.h"

namespace {

// Holds every entry of kSystemProfiles to a hand-written row of expected values, then checks pad
// names, pad modes, bind orders and screen kinds on single profiles. Fields pass through joined()
// and text(), which turn lists and C strings into std::string and a null pointer into "-", so a
// row can spell out a missing value. The first test walks kRows and the profile table by the same
// index, so row order is part of the check. The later tests read the profiles directly, and no
// test changes them.
std::string joined(const char* const* list, int count = -1) {
  std::string out;
  if (!list) return "-";
  // A negative count walks to the null terminator; otherwise exactly count entries are read and no
  // terminator is needed. A list with no entries gives "", which differs from the "-" of a null
  // list.
  for (int i = 0; count < 0 ? list[i] != nullptr : i < count; ++i) out += std::string(out.empty() ? "" : " ") + list[i];
  return out;
}
// Null becomes "-" while an empty string stays empty, so the N64 row can ask for a brand of ""
// where the SNES row asks for a null one.
std::string text(const char* s) { return s ? s : "-"; }

// The rows fill this struct by position, so a field added or moved here needs the same change in
// every row. The strings must not be null, since they are compared with std::string; "-" stands
// for null.
struct Row {
  // Compared by address, so a copy of the profile with equal values would not pass.
  const SystemProfile* profile;
  const char *id, *label, *binds_id, *media;
  int buttons;
  const char* pad_art;
  int max_players, pad_modes, pak_per_player, save_kind, card_slots, widescreen_cells, disc;
  uint32_t hotkey_mask;
  const char *dashboard, *settings;
  int screen_kinds;
  const char *patterns, *filter_label, *renderer_labels, *brand, *wordmark;
  int flag_a, flag_b, flag_c;
  std::vector<int> feature_flags;  // 1-based positions that are 1
  int fixed_sample_rate;
};

// clang-format off
const Row kRows[] = {
  // profile, id, label, binds id, media, buttons, pad art, max players, pad modes, pak per player, save kind,
  // card slots, widescreen cells, disc, hotkey mask, dashboard panels, settings panels, screen kinds, patterns,
  // filter label, renderer labels, brand, wordmark, flags a/b/c, feature flags set, fixed sample rate
  {&kSystemProfilePsx, "psx", "PLAYSTATION", "psx", "Disc", 24, "pad.tga", 8, 0, 0, 2, 2, 0, 1, 967569,
   "game controller save", "video audio input system hotkeys", 0, "*.cue *.bin *.car *.sbi *.chd",
   "PlayStation disc / SBI (.cue/.bin/.car/.sbi/.chd)", "-", "brand_psx.tga", "-", 1, 2, 0, {3, 6, 9, 10, 14, 15, 16}, 1},
  {&kSystemProfileSnes, "snes", "SUPER NINTENDO", "-", "ROM", 12, "pad.tga", 2, 0, 0, 1, 1, 0, 0, 51199,
   "game controller", "video audio hotkeys", 0, "*.sfc *.smc *.fig *.swc",
   "SNES ROM (.sfc .smc .fig .swc)", "-", "-", "-", 0, 1, 1, {2, 3, 4, 5}, 0},
  {&kSystemProfileN64, "n64", "NINTENDO 64", "n64", "ROM", 18, "pad_n64.tga", 4, 0, 1, 1, 1, 0, 0, 0,
   "game controller tpak", "video audio", 0, "*.z64 *.n64 *.v64",
   "N64 ROM (.z64 .n64 .v64)", "-", "", "wordmark_n64.tga", 0, 1, 1, {3, 5, 6, 7, 12}, 0},
  {&kSystemProfileDuravur, "duravur", "DURAVUR", "duravur", "ROM", 12, "pad_duravur.tga", 4, 2, 0, 1, 1, 1, 0, 0,
   "game controller", "video audio", 0, "*.bin *.md *.gen *.smd",
   "Duravur ROM (.bin/.md/.gen/.smd)", "-", "brand_duravur.tga", "-", 1, 1, 1, {2, 3, 4, 5}, 0},
  {&kSystemProfileGba, "gba", "GAME BOY ADVANCE", "gba", "ROM", 10, "pad_gba.tga", 1, 0, 0, 1, 1, 0, 0, 1013,
   "game controller", "video audio system solar hotkeys", 5, "*.gba *.agb *.bin",
   "Game Boy Advance ROM (.gba)", "-", "-", "-", 0, 0, 0, {2, 3, 4, 5, 8, 16}, 0},
  {&kSystemProfileNes, "nes", "NINTENDO ENTERTAINMENT SYSTEM", "nes", "ROM", 8, "pad_nes.tga", 4, 0, 0, 1, 1, 0, 0, 0,
   "game controller", "video audio system", 0, "*.nes",
   "NES ROM (.nes)", "Accelerated Software", "brand_nes.tga", "-", 0, 0, 0, {2, 3, 4, 5}, 1},
  {&kSystemProfileGbc, "gbc", "GAME BOY COLOR", "gbc", "ROM", 8, "pad_gbc.tga", 1, 0, 0, 1, 1, 0, 0, 0,
   "game controller", "video audio system", 7, "*.gb *.gbc *.sgb",
   "Game Boy Color ROM (.gbc/.gb)", "-", "brand_gbc.tga", "-", 0, 2, 0, {2, 3, 4, 16}, 0},
  {&kSystemProfileGb, "gb", "GAME BOY", "gb", "ROM", 8, "pad_gb.tga", 1, 0, 0, 1, 1, 0, 0, 0,
   "game controller", "video audio system", 7, "*.gb *.gbc *.sgb",
   "Game Boy ROM (.gb/.gbc)", "-", "brand_gb.tga", "-", 0, 2, 0, {2, 3, 4, 16}, 0},
  {&kSystemProfileNds, "nds", "NINTENDO DS", "nds", "ROM", 12, "pad_nds.tga", 1, 0, 0, 0, 0, 0, 0, 0,
   "game controller identity", "video audio input", 0, "*.nds *.srl",
   "Nintendo DS ROM (.nds .srl)", "-", "brand_nds.tga", "-", 0, 0, 0, {2, 3, 7, 12, 16}, 1},
  {&kSystemProfile_smsgg, "smsgg", "MASTER SYSTEM", "-", "ROM", 12, "pad.tga", 2, 0, 0, 0, 0, 0, 0, 2047,
   "game controller", "video audio hotkeys", 0, "-",
   "-", "-", "-", "-", 0, 0, 0, {2, 4}, 0},
  {&kSystemProfile_vb, "vb", "VIRTUAL BOY", "-", "ROM", 14, "pad.tga", 4, 0, 0, 1, 1, 0, 0, 2047,
   "game controller", "video audio hotkeys", 0, "*.vb *.vboy *.bin",
   "Virtual Boy ROM (.vb .vboy .bin)", "-", "-", "-", 0, 1, 1, {2, 3, 4}, 0},
};
// clang-format on

TEST(SystemProfiles, ElevenRowsInLayoutOrder) {
  // Must stop the test on a mismatch: the loop below indexes kRows up to kSystemProfileCount and
  // would run past the end of a shorter table.
  ASSERT_EQ(std::size(kRows), size_t(kSystemProfileCount));
  for (int i = 0; i < kSystemProfileCount; ++i) {
    const Row& want = kRows[i];
    const SystemProfile& p = *kSystemProfiles[i];
    // Failures are labelled with the expected id, which stays right even when the profile's own id
    // is the field that is wrong.
    SCOPED_TRACE(want.id);
    EXPECT_EQ(&p, want.profile);
    EXPECT_EQ(text(p.id), want.id);
    EXPECT_EQ(text(p.label), want.label);
    EXPECT_EQ(text(p.binds_id), want.binds_id);
    EXPECT_EQ(text(p.media_noun), want.media);
    EXPECT_EQ(p.pad_button_count, want.buttons);
    EXPECT_EQ(text(p.pad_art), want.pad_art);
    EXPECT_EQ(p.max_players, want.max_players);
    EXPECT_EQ(p.pad_mode_count, want.pad_modes);
    // Pointer and count have to agree: the mode list is null exactly when the count is 0. Only the
    // Duravur row, with 2 modes, expects a list.
    EXPECT_EQ(p.pad_modes != nullptr, want.pad_modes > 0);
    EXPECT_EQ(p.pak_per_player, want.pak_per_player);
    EXPECT_EQ(p.save_kind, want.save_kind);
    EXPECT_EQ(p.card_slots, want.card_slots);
    // This value has no column because it is the same for all eleven profiles, as are the null
    // identify and the single controller panel below.
    EXPECT_EQ(p.card_option, 0);
    EXPECT_EQ(p.has_widescreen_cells, want.widescreen_cells);
    EXPECT_EQ(p.disc_platform, want.disc);
    EXPECT_EQ(p.identify, nullptr);
    EXPECT_EQ(p.hotkey_mask, want.hotkey_mask);
    // The panel lists are read without a count, so each one must end in a null pointer.
    EXPECT_EQ(joined(p.dashboard_panels), want.dashboard);
    EXPECT_EQ(joined(p.settings_panels), want.settings);
    EXPECT_EQ(joined(p.controller_panels), "controller_config");
    EXPECT_EQ(p.screen_kind_count, want.screen_kinds);
    EXPECT_EQ(p.screen_kind_names != nullptr, want.screen_kinds > 0);
    // The patterns carry their own count instead of a terminator. A null list, as in the smsgg
    // row, reads as "-" whatever the count says.
    EXPECT_EQ(p.file_patterns ? joined(p.file_patterns, p.file_pattern_count) : "-", want.patterns);
    EXPECT_EQ(text(p.file_filter_label), want.filter_label);
    // A renderer label list is read as exactly two entries: the NES row's "Accelerated Software"
    // is "Accelerated" followed by "Software".
    EXPECT_EQ(p.renderer_labels ? joined(p.renderer_labels, 2) : "-", want.renderer_labels);
    EXPECT_EQ(text(p.brand_art), want.brand);
    EXPECT_EQ(text(p.wordmark_art), want.wordmark);
    EXPECT_EQ(p.profile_flag_a, want.flag_a);
    EXPECT_EQ(p.profile_flag_b, want.flag_b);
    EXPECT_EQ(p.profile_flag_c, want.flag_c);
    std::vector<int> flags;
    // Turns the 17 zero-based flags into 1-based positions: the smsgg row's {2, 4} means
    // feature_flags[1] and feature_flags[3] are set. Positions are collected in rising order, so
    // the row must list them that way too.
    for (int f = 0; f < 17; ++f)
      if (p.feature_flags[f]) flags.push_back(f + 1);
    EXPECT_EQ(flags, want.feature_flags);
    EXPECT_EQ(p.fixed_sample_rate, want.fixed_sample_rate);
    // Buttons are listed in binding order.
    for (int b = 0; b < p.pad_button_count; ++b) EXPECT_EQ(p.pad_buttons[b].index, b);
  }
}

// The order of the names matters along with the mode counts: the 3-Button mode's 8 equals the
// number of names up to Start, and the 6-Button mode's 12 equals the whole list.
TEST(SystemProfiles, DuravurPadAndModes) {
  const SystemProfile& p = kSystemProfileDuravur;
  std::vector<std::string> names;
  for (int b = 0; b < p.pad_button_count; ++b) names.push_back(p.pad_buttons[b].name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"Up", "Down", "Left", "Right", "A", "B", "C", "Start", "X", "Y", "Z", "Mode"}));
  // Compares the address of the shared table, and stops here on a mismatch because the next lines
  // read through the pointer.
  ASSERT_EQ(p.pad_modes, kDuravurPadModes);
  EXPECT_EQ(p.pad_modes[0].value, 0);
  EXPECT_STREQ(p.pad_modes[0].label, "3-Button");
  EXPECT_EQ(p.pad_modes[0].button_count, 8);
  EXPECT_EQ(p.pad_modes[1].value, 1);
  EXPECT_STREQ(p.pad_modes[1].label, "6-Button");
  EXPECT_EQ(p.pad_modes[1].button_count, 12);
  EXPECT_EQ(p.pad_art_analog, nullptr);
  EXPECT_EQ(p.gamepad_bind_order, nullptr);
}

// Covers the ten profiles other than Duravur. The names are joined with spaces, and some contain
// spaces themselves, so the number of buttons is held by the counts in kRows rather than by this
// text.
TEST(SystemProfiles, ButtonNamesOfTheOtherPads) {
  struct Case {
    const SystemProfile* profile;
    const char* names;
  };
  const Case cases[] = {
      {&kSystemProfilePsx,
       "Up Down Left Right Triangle Circle Cross Square L1 L2 R1 R2 L3 R3 Start Select L-Stick Up L-Stick Down "
       "L-Stick Left L-Stick Right R-Stick Up R-Stick Down R-Stick Left R-Stick Right"},
      {&kSystemProfileSnes, "Up Down Left Right A B X Y L R Start Select"},
      {&kSystemProfileNds, "Up Down Left Right A B X Y L R Start Select"},
      {&kSystemProfile_smsgg, "Up Down Left Right A B X Y L R Start Select"},
      {&kSystemProfileN64,
       "A B Z Start D-Pad Up D-Pad Down D-Pad Left D-Pad Right L R C-Up C-Down C-Left C-Right Stick Up Stick Down "
       "Stick Left Stick Right"},
      {&kSystemProfileGba, "Up Down Left Right A B L R Start Select"},
      {&kSystemProfileNes, "Up Down Left Right A B Start Select"},
      {&kSystemProfileGbc, "Up Down Left Right A B Start Select"},
      {&kSystemProfileGb, "Up Down Left Right A B Start Select"},
      {&kSystemProfile_vb,
       "Left Up Left Down Left Left Left Right Right Up Right Down Right Left Right Right A B L R Start Select"},
  };
  for (const Case& c : cases) {
    std::string names;
    // Runs to the profile's own count, so a missing or extra button changes the joined text and
    // fails the comparison.
    for (int b = 0; b < c.profile->pad_button_count; ++b)
      names += std::string(names.empty() ? "" : " ") + c.profile->pad_buttons[b].name;
    EXPECT_EQ(names, c.names) << c.profile->id;
  }
}

TEST(SystemProfiles, PsxPicturesBindOrdersAndScreenKinds) {
  EXPECT_STREQ(kSystemProfilePsx.pad_art_analog, "pad_analog.tga");
  EXPECT_STREQ(kSystemProfilePsx.pad_art_digital, "pad_digital.tga");
  EXPECT_EQ(kSystemProfileSnes.gamepad_bind_order, kSnesGamepadBindOrder);
  // With bind_order_a at 3, a product of 12 fixes bind_order_b at 4; 12 is also the SNES button
  // count in kRows.
  EXPECT_EQ(kSystemProfileSnes.bind_order_a * kSystemProfileSnes.bind_order_b, 12);
  EXPECT_EQ(kSystemProfileSnes.bind_order_a, 3);
  EXPECT_EQ(kSystemProfileN64.gamepad_bind_order, kN64GamepadBindOrder);
  // 3 times 6 is 18, the N64 button count in kRows.
  EXPECT_EQ(kSystemProfileN64.bind_order_a, 3);
  EXPECT_EQ(kSystemProfileN64.bind_order_b, 6);
  // The shared names are read by count, here the first four.
  EXPECT_EQ(joined(kScreenKindNames, 4), "Raw CRT Composite Trinitron");
  // The counts 5 and 7 match the screen_kinds column of the GBA and GB rows, so the whole list is
  // compared.
  EXPECT_EQ(joined(kSystemProfileGba.screen_kind_names, 5), "Raw Unlit Frontlit Backlit Classic");
  EXPECT_EQ(joined(kSystemProfileGb.screen_kind_names, 7),
            "DMG Game Boy Pocket Game Boy Light Black & White Amber (Phosphor) Super Game Boy Super Game Boy (No "
            "Border)");
}

}  // namespace
