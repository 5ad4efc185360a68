// The N64 input.cfg and the Game Boy runtime_prefs.ini: the lines the loaders
// take or ignore, what the writers keep, and the duplicate-key rule.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "binds_test_util.h"
#include "launcher/binds/n64_gb_files.h"
#include "launcher_test_util.h"
#include "support/unreadable_file.h"

namespace {

using n64_binds::s_binds;

// Device 0 is the keyboard and any other value picks the pad table. Kind and value must both
// match, because the same number means different things for a key and a button.
bool is_default(int device, int input, int slot) {
  const N64BindEntry& d = (device ? n64_binds::kN64DefaultsPad : n64_binds::kN64DefaultsKb)[input][slot];
  const N64BindEntry& e = s_binds[device][input][slot];
  return e.kind == d.kind && e.value == d.value;
}

// A line reads device.INPUT.slot=kind:value. Names are case-sensitive, the slot is 0 or 1, and no
// blank may follow the equals sign.
TEST(N64Binds, LinesTheLoaderTakesAndIgnores) {
  struct Case {
    const char* line;
    int device, input, slot;
    N64BindEntry expected;  // kind -2: the line is ignored (default stays)
  };
  const Case cases[] = {
      {"kb.A.0=key:4", 0, 0, 0, {1, 4}},
      {"pad.B.1=joybtn:3", 1, 1, 1, {5, 3}},
      {"pad.L.0=joyaxis-:2", 1, 8, 0, {7, 2}},
      {"kb.R.0=none", 0, 9, 0, {0, -1}},
      {"kb.A.0= key:4", 0, 0, 0, {-2, 0}},
      {"kb.a.0=key:4", 0, 0, 0, {-2, 0}},
      {"kb.A.2=key:4", 0, 0, 0, {-2, 0}},
      {"kb.A=key:4", 0, 0, 0, {-2, 0}},
      {"KB.A.0=key:4", 0, 0, 0, {-2, 0}},
      {"kb.A.0=keys:4", 0, 0, 0, {-2, 0}},
      {"kb.A.0=key:4x", 0, 0, 0, {-2, 0}},
      {"# kb.A.0=key:4", 0, 0, 0, {-2, 0}},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The line ending is the Windows one, so the rows with numbers also show that a trailing
    // carriage return does not spoil the value.
    const std::string path = dir.put("input.cfg", std::string(c.line) + "\r\n");
    // Each load starts again from the defaults. The first row sets kb.A.0 to 4, and the ignored
    // rows after it expect the default there.
    n64_binds::load_file(path.c_str());
    if (c.expected.kind == -2) {
      EXPECT_TRUE(is_default(c.device, c.input, c.slot));
    } else {
      EXPECT_EQ(s_binds[c.device][c.input][c.slot].kind, c.expected.kind);
      EXPECT_EQ(s_binds[c.device][c.input][c.slot].value, c.expected.value);
    }
  }
}

TEST(N64Binds, APrimaryLineClearsTheSecondaryAndKindsSurviveARoundTrip) {
  ScratchDir dir;
  // START.1 has to follow START.0: a primary line clears the secondary, so in the other order the
  // button 9 would be lost.
  const std::string path = dir.put("input.cfg", "pad.Z.0=button:7\npad.START.0=joyaxis+:1\npad.START.1=joybtn:9\n");
  testing::internal::CaptureStderr();
  n64_binds::load_file(path.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(s_binds[1][2][0].kind, 2);
  EXPECT_EQ(s_binds[1][2][0].value, 7);
  EXPECT_EQ(s_binds[1][2][1].kind, 0) << "the default secondary axis+ 5 is cleared";
  // The pad line for Z leaves the keyboard's Z alone, as clearing stays within one device.
  EXPECT_TRUE(is_default(0, 2, 1));
  s_binds[0][3][0] = N64BindEntry{0, -1};  // the keyboard's START primary unbound
  ASSERT_EQ(n64_binds::save_file(path.c_str()), 1);
  const std::string text = dir.get("input.cfg");
  EXPECT_EQ(text.rfind("# Quarry64Vantor input bindings - managed by the launcher's\n", 0), 0u);
  EXPECT_NE(text.find("<field>\n#   dev:"), std::string::npos);
  // An empty secondary gets no line, so A.0 is followed directly by B.0, while Z has a secondary
  // and gets two.
  EXPECT_NE(text.find("none\nkb.A.0=key:27\nkb.B.0=key:29\nkb.Z.0=key:225\nkb.Z.1=key:44\n"), std::string::npos);

  // An unbound primary is written out as none. If the line were left out, the next load would
  // bring the default key back.
  EXPECT_NE(text.find("\nkb.START.0=none\nkb.START.1=key:88\nkb.DPAD_UP.0="), std::string::npos);
  EXPECT_NE(text.find("\npad.Z.0=button:7\npad.START.0=joyaxis+:1\npad.START.1=joybtn:9\n"), std::string::npos);
  n64_binds::load_file(path.c_str());
  EXPECT_EQ(s_binds[0][3][0].kind, 0) << "the unbinding survives a reload";
  EXPECT_EQ(s_binds[1][3][1].kind, 5);
}

TEST(N64Binds, NumbersThatDoNotParseAreNoted) {
  ScratchDir dir;
  // The comment in front puts the bad lines at 2 and 3, so the numbers in the messages show that
  // comment lines are counted.
  const std::string path = dir.put("input.cfg", "#\nkb.A.0=key:\nkb.A.x=key:3\n");
  testing::internal::CaptureStderr();
  n64_binds::load_file(path.c_str());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[launcher] " + path + ":2:"), std::string::npos) << err;
  EXPECT_NE(err.find(path + ":3:"), std::string::npos) << err;
  EXPECT_TRUE(is_default(0, 0, 0));
}

struct GbCase {
  const char* name;
  const char* prefs;
  std::vector<std::pair<int, int32_t>> expected;  // (slot number action*2+slot, code)
};

// A code may be bound once. The user's entry beats a default, then a primary beats an alternate,
// then the lower action wins; the loser becomes 0. With 29 given to slot 11, the default in slot 8
// is cleared.
TEST(GbBinds, LoadAndTheDuplicateRule) {
  const GbCase cases[] = {
      {"user alternate beats a default primary", "keyboard.b.1=key:29\n", {{8, 0}, {11, 29}}},
      {"two user primaries: lower action", "keyboard.up.0=key:44\nkeyboard.down.0 = key:44\n", {{0, 44}, {2, 0}}},
      {"primary beats alternate", "keyboard.up.0=key:44\nkeyboard.left.1=key:44\n", {{0, 44}, {5, 0}}},
      {"none and key 0", "keyboard.start.0=none\nkeyboard.select.1=key:0\n", {{12, 0}, {15, 0}}},
      {"upper-case action ignored", "keyboard.Up.0=key:44\n", {{0, 82}}},
      {"comment and blanks", "  ; keyboard.up.0=key:44\n\tkeyboard.up.0 =\tkey:5 \r\n", {{0, 5}}},
      {"not a number keeps the default", "keyboard.a.0=key:2x\n", {{8, 29}}},
      {"other value changes nothing", "keyboard.a.0=button:3\n", {{8, 29}}},
  };
  ScratchDir dir;
  for (const GbCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.put("runtime_prefs.ini", c.prefs);
    vui_gb_binds_init(path.c_str());
    // Undoes the slot number: 11 is action 5, slot 1.
    for (const auto& [slot, code] : c.expected) EXPECT_EQ(s_gb_binds[slot / 2][slot % 2], code) << slot;
    EXPECT_EQ(dir.get("runtime_prefs.ini"), c.prefs) << "the file is not written";
  }
}

TEST(GbBinds, WriteKeepsOtherLinesAndAppendsMissingKeys) {
  ScratchDir dir;
  const std::string path =
      dir.put("runtime_prefs.ini", "scale=3\r\n\nkeyboard.a.0 = key:29\n  keyboard.up.1\t=key:1\nvolume = 80");
  // Without a file the defaults are in memory, so the key:1 stored for up.1 is overwritten with
  // the default 26 by the write.
  vui_gb_binds_init(nullptr);
  s_gb_binds[4][0] = 20;
  ASSERT_EQ(gb_write_prefs(path.c_str()), 1);
  const std::vector<std::string> lines = lines_of(dir.get("runtime_prefs.ini"));
  // Eight actions with two slots make 16 keys. Two are in the file already, so 14 are added to its
  // five lines.
  ASSERT_EQ(lines.size(), 5u + 14u);
  EXPECT_EQ(lines[0], "scale=3");
  EXPECT_EQ(lines[1], "");
  // A known key is rewritten where it stands and loses its blanks; only missing keys go to the
  // end.
  EXPECT_EQ(lines[2], "keyboard.a.0=key:20");
  EXPECT_EQ(lines[3], "keyboard.up.1=key:26");
  // The old text has no final line break, so the writer must add one before appending or the next
  // key would be glued to this line.
  EXPECT_EQ(lines[4], "volume = 80");
  EXPECT_EQ(lines[5], "keyboard.up.0=key:82");
  EXPECT_EQ(lines[6], "keyboard.down.0=key:81");
  EXPECT_EQ(lines[16], "keyboard.start.1=none");
  EXPECT_EQ(lines[18], "keyboard.select.1=key:229");
}

TEST(GbBinds, FilesThatCannotBeReadOrWrittenStay) {
  ScratchDir dir;
  const std::string path = dir.at("runtime_prefs.ini");
  for (Unreadable k : kUnreadableKinds) {
    SCOPED_TRACE(unreadable_name(k));
    ASSERT_TRUE(make_unreadable(k, path));
    testing::internal::CaptureStderr();
    EXPECT_EQ(gb_write_prefs(path.c_str()), 0);
    EXPECT_EQ(n64_binds::save_file(path.c_str()), 0);
    // Ends the capture so that the next round can start its own; the messages themselves are not
    // checked.
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(unreadable_unchanged(k, path));
  }
  // The last kind of unreadable file is still at this path and has to make room for an ordinary
  // one.
  std::filesystem::remove(path);
  const std::string old = std::string(5000, '#') + "\n";
  dir.put("runtime_prefs.ini", old);
  // The write is cut short by a size limit, and the old contents must still be there in full
  // afterwards.
  EXPECT_EQ(write_under_size_limit([&] { return gb_write_prefs(path.c_str()); }), 0 + 2 * 1);
  EXPECT_EQ(dir.get("runtime_prefs.ini"), old);
}

}  // namespace
