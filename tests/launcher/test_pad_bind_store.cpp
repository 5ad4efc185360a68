// The pad-bind store of input.ini: seeding, the legacy probe, healing, the
// regenerated sections beside foreign text, and the per-pad operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "binds_test_util.h"
#include "launcher/binds/pad_bind_store.h"
#include "launcher_test_util.h"
#include "support/unreadable_file.h"

namespace {

// Runs the pad-bind functions on an input.ini in a scratch directory and compares either the
// file's text or the store in memory. Initialising reads the file, heals it and rewrites it where
// needed; ensure_init then hands out the store, whose base mapping and per-pad maps the later
// calls change and write back. Stores are global and found by the address of their PadSpec, so the
// fixture resets them around each test. A test that replaces the file midway resets them too, so
// that the new text is read.
class PadBindStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vui_pad_binds_reset_all_for_tests();
    path_ = dir_.at("input.ini");
  }
  void TearDown() override { vui_pad_binds_reset_all_for_tests(); }
  // Goes through the public call first and then fetches the same store for inspection.
  PadBindStore* init(const PadSpec& spec) {
    vui_pad_binds_init(&spec, path_.c_str());
    return ensure_init(&spec, path_.c_str());
  }
  std::string file() { return dir_.get("input.ini"); }
  std::string label(const PadSpec& spec, const char* key, int index) {
    char text[32];
    vui_pad_binds_label(&spec, path_.c_str(), key, index, text);
    return text;
  }

  ScratchDir dir_;
  std::string path_;
};

// Builds the 24 lines the writer should produce, with some defaults replaced by index: {6,
// "lefty-"} changes only the cross line. Keys are padded to 9 columns, so "up" is followed by
// seven spaces before the " = ".
std::string psx_mapping(const std::vector<std::pair<int, std::string>>& changes = {}) {
  std::vector<std::string> v(kPsxPadDefaults, kPsxPadDefaults + 24);
  for (const auto& [i, s] : changes) v[size_t(i)] = s;
  std::string out;
  char line[96];
  for (int i = 0; i < 24; ++i) {
    std::snprintf(line, sizeof line, "%-9s = %s\n", kPsxPadKeyName[i], v[size_t(i)].c_str());
    out += line;
  }
  return out;
}

TEST_F(PadBindStoreTest, AMissingFileGetsTheSeedAndTheBaseMappingOnly) {
  init(kPsxPadSpec);
  EXPECT_EQ(file(), std::string(kPsxSeed) + "[mapping]\n" + psx_mapping() + "\n");
  // Both steps are needed before the N64 run: the reset forgets the first store and the removal
  // makes the file missing again.
  vui_pad_binds_reset_all_for_tests();
  std::remove(path_.c_str());
  init(kN64PadSpec);
  const std::string text = file();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(text.rfind(kN64Seed, 0), 0u);
  EXPECT_NE(text.find("\xE2\x80\x94 they stay"), std::string::npos) << "a real em dash";
  EXPECT_NE(text.find("\nstick_right = leftx+\n"), std::string::npos) << "width 11";
  // With no pads known, the section for their names is left out.
  EXPECT_EQ(text.find("\n[gamepads]\n"), std::string::npos);
}

TEST_F(PadBindStoreTest, TheLegacyProbeDecidesWhetherAnUnhealedFileIsRewritten) {
  struct Case {
    const PadSpec* spec;
    const char* text;
    bool rewritten;
  };
  // For a PSX file one key starting with ls_ or rs_, in any section and after leading blanks, is
  // enough to leave the text alone; inside a comment it does not count. N64 files are not
  // rewritten on loading in either case.
  const Case cases[] = {
      {&kPsxPadSpec, "", true},
      {&kPsxPadSpec, "[mapping]\nup = dpup\n", true},
      {&kPsxPadSpec, "[mapping]\n  ls_up = lefty-\n", false},
      {&kPsxPadSpec, "; rs_ in a comment\n[mapping]\nup = dpup\n", true},
      {&kPsxPadSpec, "[other]\n\trs_up = 1\n[mapping]\nup = dpup\n", false},
      {&kN64PadSpec, "", false},
      {&kN64PadSpec, "[mapping]\na = a\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.spec == &kPsxPadSpec ? "psx " : "n64 ") + c.text);
    // Needed in each round, as the same spec returns with a different file.
    vui_pad_binds_reset_all_for_tests();
    dir_.put("input.ini", c.text);
    init(*c.spec);
    EXPECT_EQ(file() != c.text, c.rewritten);
  }
  // A zero-length N64 file gets the seed at its first change.
  vui_pad_binds_set(&kN64PadSpec, path_.c_str(), "g", 0, 1, 3, 0);
  EXPECT_EQ(file().rfind(kN64Seed, 0), 0u);
}

// Section names and keys match in any case. Indexes 0 to 3 are up, down, left and right, and 6 is
// cross.
TEST_F(PadBindStoreTest, ValuesAreLowerCasedCutAtTheCommaAndHealed) {
  dir_.put("input.ini",
           "[MAPPING]\nUP = DPDown, dpup\ndown = dpdown\nleft = Disabled\nright = NONE\ncross = b , a\nls_up = x\n");
  PadBindStore* store = init(kPsxPadSpec);
  ASSERT_NE(store, nullptr);
  EXPECT_STREQ(store->base[0], "dpup") << "up = dpdown while down = dpdown heals to dpup";
  EXPECT_STREQ(store->base[1], "dpdown");
  EXPECT_STREQ(store->base[2], "");
  EXPECT_STREQ(store->base[3], "");
  EXPECT_STREQ(store->base[6], "b");
  // The ls_up line keeps the legacy probe from asking for a rewrite, so this one comes from the
  // healing alone. Empty bindings are written as "none".
  EXPECT_NE(file().find("\nleft      = none\nright     = none\n"), std::string::npos) << "healed: rewritten";

  char parsed[24][48] = {};
  // Parsing alone does not heal: the duplicate-prone "dpdown" stays in up until heal_cardinals
  // looks at the whole mapping.
  parse_mapping_line(&kPsxPadSpec, parsed, "UP", "DPDown, dpup");
  EXPECT_STREQ(parsed[0], "dpdown") << "only the first source, lower-cased";
  parse_mapping_line(&kPsxPadSpec, parsed, "Up", " \t");
  EXPECT_STREQ(parsed[0], "");

  struct Heal {
    const char* up;
    const char* down;
    const char* up_after;
  };
  // A direction goes back to its own default only if it holds another direction's button that is
  // still bound there. So dpdown stays once down is "a", an empty up stays empty, and dpleft gives
  // way because left keeps its default.
  for (const Heal& h : {Heal{"dpdown", "dpdown", "dpup"}, Heal{"dpdown", "a", "dpdown"}, Heal{"", "dpdown", ""},
                        Heal{"dpleft", "x", "dpup"}}) {
    char b[24][48] = {};
    for (int i = 0; i < 24; ++i) std::snprintf(b[i], 48, "%s", kPsxPadDefaults[i]);
    std::snprintf(b[0], 48, "%s", h.up);
    std::snprintf(b[1], 48, "%s", h.down);
    heal_cardinals(&kPsxPadSpec, b);
    EXPECT_STREQ(b[0], h.up_after) << h.up << "/" << h.down;
  }
}

TEST_F(PadBindStoreTest, PadSectionsNamesAndDeadzones) {
  testing::internal::CaptureStderr();
  // Order matters here: [gamepads] comes after the ABC section but before the second
  // [mapping.def], which tests names from both sides.
  dir_.put("input.ini",
           "[mapping]\nls_up = lefty-\nup = none\n"
           "[Mapping.ABC]\nname = From Section\ndeadzone = 250\nname_custom = 3\ncross = y\n"
           "[mapping.def]\ndeadzone = -3\n"
           "[mapping.ghi]\ndeadzone = lots\n"
           "[gamepads]\nABC = Pad One\nDEF = Pad Two\n[mapping.def]\nname = Ignored\n");
  PadBindStore* store = init(kPsxPadSpec);
  const std::string err = testing::internal::GetCapturedStderr();
  PadMapping* abc = find_map(store, "abc");
  PadMapping* def = find_map(store, "def");
  PadMapping* ghi = find_map(store, "ghi");
  ASSERT_TRUE(abc && def && ghi);
  EXPECT_STREQ(abc->name, "Pad One") << "[gamepads] read later replaces the section's name";
  EXPECT_STREQ(def->name, "Pad Two") << "a later name line does not replace it";
  // Numbers are clamped to 0 to 100, so 250 becomes 100 and -3 becomes 0.
  EXPECT_EQ(abc->deadzone, 100);
  EXPECT_EQ(def->deadzone, 0);
  EXPECT_EQ(ghi->deadzone, 10) << "not a number: the new pad's default stays";
  // The warning gives the line in the file: "deadzone = lots" is the twelfth, counting from
  // [mapping].
  EXPECT_NE(err.find("[launcher] " + path_ + ":12: deadzone"), std::string::npos) << err;
  // Any nonzero number, here 3, is stored as 1.
  EXPECT_EQ(abc->name_custom, 1);
  EXPECT_STREQ(abc->binds[6], "y");
  EXPECT_STREQ(abc->binds[0], "dpup") << "base says none: the new pad starts at the default";
  EXPECT_EQ(label(kPsxPadSpec, "abc", 0), "dpup");
  // Kind 9 is none of the known ones and leaves the binding empty. The label then tries the base,
  // which is none as well, and ends at the default dpup.
  vui_pad_binds_set(&kPsxPadSpec, path_.c_str(), "def", 0, 9, 0, 0);
  EXPECT_EQ(label(kPsxPadSpec, "def", 0), "dpup") << "an empty binding shows the base or the default";
  // The PSX pad has entries 0 to 23, so 24 is past the end.
  EXPECT_EQ(label(kPsxPadSpec, "def", 24), "(unbound)");
}

TEST_F(PadBindStoreTest, WritingKeepsForeignTextAheadOfTheRegeneratedSections) {
  dir_.put("input.ini",
           "; kept comment\n\n[controller]\r\nenabled = true\n\n[mapping]\nup = dpup\nls_up = lefty-\n"
           "[gamepads]\nold = Old\n[other]\nx = 1\n");
  init(kPsxPadSpec);
  // Kind 2 is an axis: axis 1 in the negative direction is written as "lefty-".
  vui_pad_binds_set(&kPsxPadSpec, path_.c_str(), "0300abcd", 6, 2, 1, -1);
  vui_pad_binds_rename(&kPsxPadSpec, path_.c_str(), "0300abcd", "My Pad");
  // Foreign lines keep their order and even their carriage return, but blank lines among them go,
  // and [other] moves ahead of the regenerated part. The pad "old" was known only by name and
  // still gets a full section, with deadzone 10.
  const std::string expected = "; kept comment\n[controller]\r\nenabled = true\n[other]\nx = 1\n"
                               "[gamepads]\nold = Old\n0300abcd = My Pad\n\n"
                               "[mapping]\n" +
                               psx_mapping() +
                               "\n"
                               "[mapping.old]\ndeadzone  = 10\nname_custom = 0\n" +
                               psx_mapping() +
                               "\n"
                               "[mapping.0300abcd]\ndeadzone  = 10\nname_custom = 1\n" +
                               psx_mapping({{6, "lefty-"}}) + "\n";
  EXPECT_EQ(file(), expected);
}

TEST_F(PadBindStoreTest, ProfilesRememberDeleteAndKnownPads) {
  init(kPsxPadSpec);
  const char* p = path_.c_str();
  // A generic or empty name is stored as "Controller", as read back below; the long key adds its
  // last eight characters to tell such pads apart.
  vui_pad_binds_remember(&kPsxPadSpec, p, "aaaa", "Gamepad");
  vui_pad_binds_remember(&kPsxPadSpec, p, "0123456789abcdef", "");
  vui_pad_binds_remember(&kPsxPadSpec, p, "cccc", "SDL Name");
  // The empty name keeps "SDL Name" and marks it custom. A negative deadzone gives the default 10,
  // while the 300 further down is cut to 100.
  vui_pad_binds_save_profile(&kPsxPadSpec, p, "cccc", "", 1, -5);
  vui_pad_binds_remember(&kPsxPadSpec, p, "cccc", "Other Name");
  PadMapping* c = find_map(ensure_init(&kPsxPadSpec, p), "cccc");
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->name, "SDL Name") << "a custom name is kept";
  EXPECT_EQ(c->deadzone, 10);
  vui_pad_binds_save_profile(&kPsxPadSpec, p, "cccc", "Mine", 0, 300);
  EXPECT_EQ(c->deadzone, 100);
  // The profile was last saved with the custom mark off, so the reported name may now replace
  // "Mine".
  vui_pad_binds_remember(&kPsxPadSpec, p, "cccc", "Other Name");
  EXPECT_STREQ(c->name, "Other Name");

  char key[40], name[64];
  ASSERT_EQ(vui_pad_binds_known_at(p, 0, key, name), 1);
  EXPECT_STREQ(name, "Controller");
  ASSERT_EQ(vui_pad_binds_known_at(p, 1, key, name), 1);
  // The literal is split because a hex escape takes in all hex digits after it and would swallow
  // the 8 and the 9.
  EXPECT_STREQ(name, "Controller \xE2\x80\xA6" "89abcdef");
  vui_pad_binds_delete(&kPsxPadSpec, p, "aaaa");
  ASSERT_EQ(vui_pad_binds_known_at(p, 0, key, name), 1);
  EXPECT_STREQ(key, "0123456789abcdef") << "only used slots count";
  EXPECT_EQ(vui_pad_binds_known_at(p, 2, key, name), 0);

  // Two pads are left at this point, so pad0 to pad13 fill the 16 slots and the remaining six are
  // dropped without evicting an older one.
  for (int i = 0; i < 20; ++i) vui_pad_binds_remember(&kPsxPadSpec, p, ("pad" + std::to_string(i)).c_str(), "P");
  int used = 0;
  for (const PadMapping& m : ensure_init(&kPsxPadSpec, p)->maps) used += m.used;
  EXPECT_EQ(used, 16);
  EXPECT_EQ(find_map(ensure_init(&kPsxPadSpec, p), "pad19"), nullptr);
}

TEST_F(PadBindStoreTest, AFifthSpecIsRefusedWithTheMessage) {
  // The copies have equal contents but different addresses, so each takes a store of its own; with
  // the PSX spec that makes four.
  PadSpec extra[3];
  for (PadSpec& s : extra) s = kN64PadSpec;
  ASSERT_NE(ensure_init(&kPsxPadSpec, path_.c_str()), nullptr);
  for (PadSpec& s : extra) ASSERT_NE(ensure_init(&s, dir_.at("other.ini").c_str()), nullptr);
  PadSpec fifth = kN64PadSpec;
  // Capturing starts only now. The refusal is printed once by ensure_init and once more by label,
  // hence the message twice in the comparison.
  testing::internal::CaptureStderr();
  EXPECT_EQ(ensure_init(&fifth, path_.c_str()), nullptr);
  EXPECT_EQ(label(fifth, "x", 0), "(unbound)");
  const std::string err = testing::internal::GetCapturedStderr();
  char expected[128];
  std::snprintf(expected, sizeof expected, "[pad_binds] no free store for spec %p \xE2\x80\x94 raise VUI_PAD_MAX_STORES\n",
                static_cast<const void*>(&fifth));
  EXPECT_EQ(err, std::string(expected) + expected);
}

TEST_F(PadBindStoreTest, AnInputIniThatCannotBeReadOrWrittenStays) {
  for (Unreadable k : kUnreadableKinds) {
    SCOPED_TRACE(unreadable_name(k));
    vui_pad_binds_reset_all_for_tests();
    ASSERT_TRUE(make_unreadable(k, path_));
    testing::internal::CaptureStderr();
    init(kPsxPadSpec);
    // A change after a failed read must not write either, or the unreadable file would be replaced
    // by defaults.
    vui_pad_binds_set(&kPsxPadSpec, path_.c_str(), "g", 0, 1, 0, 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(unreadable_unchanged(k, path_));
    EXPECT_NE(err.find(unreadable_reason(k)), std::string::npos) << err;
  }
  std::filesystem::remove(path_);
  vui_pad_binds_reset_all_for_tests();
  // The ls_up line keeps init from rewriting the file, so the old text is still in place when the
  // limited write is tried.
  const std::string old = std::string(5000, ';') + "\n[mapping]\nls_up = lefty-\n";
  dir_.put("input.ini", old);
  init(kPsxPadSpec);
  EXPECT_EQ(write_under_size_limit([&] { return write_ini(ensure_init(&kPsxPadSpec, path_.c_str()), path_.c_str()); }),
            0 + 2 * 1);
  // The failed write must leave the old text whole, not cut short or emptied.
  EXPECT_EQ(file(), old);
}

}  // namespace
