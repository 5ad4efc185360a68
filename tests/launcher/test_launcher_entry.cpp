// The launcher's entry with a fake host table: the hand-back after each kind
// of ending (the loop's action injected, no window), the launch-record
// hand-off and its status file, the picker self-test, the window-size rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "launcher/app/launcher_entry.h"
#include "launcher/app/save_gate.h"
#include "launcher/launcher_host.h"
#include "launcher/netplay_callbacks.h"
#include "launcher/shell/launcher_model.h"
#include "launcher/shell/launcher_settings.h"
#include "launcher/shell/platform_window.h"
#include "launcher/binds/binds_ops.h"
#include "launcher/binds/duravur_binds.h"
#include "launcher/binds/keyboard_files.h"
#include "tests/launcher/drawn_text.h"
#include "tests/launcher/headless_imgui.h"
#include "tests/launcher/launcher_test_util.h"
#include "tests/launcher_program/launcher_test_disc_config.h"

namespace {

// The runner as the fake host sees it.
struct FakeRunner {
  VantorLauncherHostSettings settings{};
  int reloads = 0, saves = 0;
  std::vector<std::string> rom_cfg;  // "path=rom" per write
  std::string exe_dir;
  // A write refused with this reason (empty: written).
  std::string settings_refused, rom_cfg_refused;
  std::string write_error;
};
FakeRunner* s_runner = nullptr;

void fake_host(FakeRunner* r) {
  s_runner = r;
  g_launcher_host = VantorLauncherHost{};
  g_launcher_host.settings_get = [](VantorLauncherHostSettings* out) { *out = s_runner->settings; };
  g_launcher_host.settings_put = [](const VantorLauncherHostSettings* in) { s_runner->settings = *in; };
  g_launcher_host.reload_preserving_mods = [](const char*) { ++s_runner->reloads; };
  g_launcher_host.save_settings = [](const char*) {
    ++s_runner->saves;
    s_runner->write_error = s_runner->settings_refused;
    return s_runner->settings_refused.empty() ? 1 : 0;
  };
  g_launcher_host.rom_cfg_write = [](const char* path, const char* rom) {
    s_runner->write_error = s_runner->rom_cfg_refused;
    if (!s_runner->rom_cfg_refused.empty()) return 0;
    s_runner->rom_cfg.push_back(std::string(path) + "=" + rom);
    return 1;
  };
  g_launcher_host.write_error = [] { return s_runner->write_error.c_str(); };
  g_launcher_host.exe_dir = [] { return s_runner->exe_dir.c_str(); };
  g_launcher_host.title = "Quasar Drift 2";
}

// What the injected loop does to the model before it returns its action.
struct Ending {
  int action = 0;
  bool disc_handoff = false;
  int internal_scale = 0;  // 0: leave it
  std::string relaunch;
  int source0 = -1;  // -1: leave it
  bool clear_ports_3_to_6 = false;
  // When the store of PLAY or quit fails and the message is up: 0 the window
  // is closed over it, 1 "Play anyway".
  int after_message = 0;
};
Ending s_ending;
// The message's lines when a store failed, and the action the gate left.
std::vector<std::string> s_told;
int s_action_while_told = -1;

bool fake_open(LauncherPlatform* p, const char*, int w, int h) {
  p->logical_width = w;
  p->logical_height = h;
  return true;
}

int fake_loop(LauncherPlatform*, LauncherModel* m, const LauncherTheme*) {
  m->disc_handoff = s_ending.disc_handoff;
  if (s_ending.internal_scale) m->settings.internal_scale = s_ending.internal_scale;
  if (s_ending.source0 >= 0) m->settings.source[0] = s_ending.source0;
  for (int i = 2; i < 6 && s_ending.clear_ports_3_to_6; ++i) m->settings.source[i] = m->settings.deadzone[i] = 0;
  std::snprintf(m->relaunch_path, sizeof m->relaunch_path, "%s", s_ending.relaunch.c_str());
  m->action = s_ending.action;
  // The loop's exit check: PLAY and quit (a window close too) go through the
  // save gate.
  int action = s_ending.action;
  LauncherSaveGate* gate = g_launcher_save_gate;
  if (gate && !m->disc_handoff && action != 3 && !gate->may_end(m, action == 1 ? 1 : 2)) {
    s_told = gate->failures();
    s_action_while_told = m->action;
    if (s_ending.after_message == 1) m->action = 1;  // as its "Play anyway" button does
    EXPECT_TRUE(gate->may_end(m, m->action == 1 ? 1 : 2)) << "the answer to the message ends the run";
    action = s_ending.after_message;
  }
  return action;
}

class LauncherEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("VANTOR_UI_PICKER_SELFTEST");
    unsetenv("VANTOR_NETPLAY_LAUNCH");
    runner.exe_dir = folders.exe.root();
    runner.settings.window_scale = 3;
    runner.settings.internal_scale = 2;
    runner.settings.frequency = 48000;
    runner.settings.volume = 80;
    runner.settings.rewind_depth = 50;
    runner.settings.rewind_interval = 15;
    runner.settings.port[0] = {3, 1, 20};  // keyboard and gamepad, six buttons
    runner.settings.port[1] = {1, 0, 10};
    for (int i = 2; i < 6; ++i) runner.settings.port[i] = {2, 1, 30 + i};
    fake_host(&runner);
    const LauncherEntrySeams seams{fake_open, fake_loop, nullptr};
    launcher_entry_set_seams_for_test(&seams);
    s_ending = Ending{};
    rom = folders.work.put("game.bin", std::string(1024, 'x'));
    std::snprintf(rom_buffer, sizeof rom_buffer, "%s", rom.c_str());
  }
  void TearDown() override {
    launcher_entry_set_seams_for_test(nullptr);
    g_launcher_host = VantorLauncherHost{};
  }
  int run() { return run_vantor_launcher("Quasar Drift 2", rom_buffer, &out, "settings.ini", "rom-QD2.cfg"); }

  SidecarFolders folders;
  FakeRunner runner;
  std::string rom;
  char rom_buffer[600] = {};
  const char* out = nullptr;
};

TEST_F(LauncherEntry, PlayHandsThePathBackAndWritesEveryFile) {
  s_ending.action = 1;
  EXPECT_EQ(run(), 0);
  ASSERT_NE(out, nullptr);
  EXPECT_NE(out, rom_buffer);  // the entry's own buffer
  const std::string real = std::filesystem::canonical(rom).string();
  EXPECT_EQ(std::string(out), rom);
  EXPECT_EQ(runner.reloads, 1);
  EXPECT_EQ(runner.saves, 1);
  ASSERT_EQ(runner.rom_cfg.size(), 1u);
  EXPECT_EQ(runner.rom_cfg[0], "rom-QD2.cfg=" + rom);
  EXPECT_EQ(folders.work.get("rom.cfg"), real + "\n");
  EXPECT_EQ(folders.exe.get("rom.cfg"), real + "\n");
}

TEST_F(LauncherEntry, EndingsAndWhatEachWritesBack) {
  struct Case {
    const char* name;
    Ending ending;
    int result;
    int saves;
    size_t rom_cfg;
    const char* relaunch;
  };
  const Case cases[] = {
      {"quit saves the settings but not the last-ROM file", {2, false, 0, ""}, 1, 1, 0, ""},
      {"window closed without action", {0, false, 0, ""}, 1, 1, 0, ""},
      {"relaunch writes nothing back", {3, false, 0, "/opt/game/qd2"}, 3, 0, 0, "/opt/game/qd2"},
      {"disc hand-off writes nothing back", {1, true, 0, ""}, 4, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runner.saves = 0;
    runner.rom_cfg.clear();
    out = nullptr;
    s_ending = c.ending;
    std::filesystem::remove(folders.work.at("rom.cfg"));
    EXPECT_EQ(run(), c.result);
    EXPECT_EQ(runner.saves, c.saves);
    EXPECT_EQ(runner.rom_cfg.size(), c.rom_cfg);
    EXPECT_EQ(out, nullptr);
    EXPECT_STREQ(g_last_relaunch_exe, c.relaunch);
    // The ROM sidecar is the launcher's own file: only the disc hand-off skips it.
    EXPECT_EQ(file_exists(folders.work.at("rom.cfg")), c.result != 4);
  }
}

// A write PLAY or quit could not make is told in the window, one line per
// file with its reason (and on standard error); the user plays anyway, or the
// run ends as quit with result 5 (the program's status 2).
TEST_F(LauncherEntry, AStoreThatFailsIsToldAndTheResultSaysSo) {
  struct Case {
    const char* name;
    int action;
    const char* settings_refused;
    const char* rom_cfg_refused;
    int after_message;
    std::vector<std::string> told;
    int result;
    bool no_reason_slot = false;
  };
  const Case cases[] = {
      {"everything stored on PLAY", 1, "", "", 0, {}, 0},
      {"everything stored on quit", 2, "", "", 0, {}, 1},
      {"settings refused on PLAY, window closed", 1, "disk full", "", 0,
       {"Settings not saved to settings.ini: disk full"}, 5},
      {"last ROM refused on PLAY, window closed", 1, "", "read-only file system", 0,
       {"Last ROM not saved to rom-QD2.cfg: read-only file system"}, 5},
      {"both refused, Play anyway", 1, "disk full", "read-only file system", 1,
       {"Settings not saved to settings.ini: disk full", "Last ROM not saved to rom-QD2.cfg: read-only file system"},
       0},
      {"settings refused on quit", 2, "disk full", "", 0, {"Settings not saved to settings.ini: disk full"}, 5},
      {"a window close stores as quit", 0, "disk full", "", 0, {"Settings not saved to settings.ini: disk full"}, 5},
      {"a host without reasons", 2, "x", "", 0, {"Settings not saved to settings.ini: the write failed"}, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_host(&runner);
    if (c.no_reason_slot) g_launcher_host.write_error = nullptr;
    runner.saves = 0;
    runner.rom_cfg.clear();
    runner.settings_refused = c.settings_refused;
    runner.rom_cfg_refused = c.rom_cfg_refused;
    s_ending = Ending{};
    s_ending.action = c.action;
    s_ending.after_message = c.after_message;
    s_told.clear();
    s_action_while_told = -1;
    out = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(), c.result);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s_told, c.told);
    EXPECT_EQ(runner.saves, 1) << "stored once, before the window closed";
    if (!c.told.empty()) {
      EXPECT_EQ(s_action_while_told, 0) << "the launcher stays open with the message";
    }
    EXPECT_EQ(out != nullptr, c.result == 0);
    EXPECT_EQ(err.find("[launcher] could not save the settings to settings.ini\n") != std::string::npos,
              *c.settings_refused != 0)
        << err;
    EXPECT_EQ(err.find("[launcher] could not save the last ROM to rom-QD2.cfg\n") != std::string::npos,
              *c.rom_cfg_refused != 0)
        << err;
  }
}

// The message itself, in headless frames: each line in the theme's warning
// colour, and its three answers.
TEST(LauncherSaveGateMessage, TellsEachFailureAndTakesTheAnswer) {
  const std::vector<std::string> failures = {"Settings not saved to /home/u/settings.ini: disk full",
                                             "Last ROM not saved to /home/u/rom-QD2.cfg: read-only file system"};
  struct Case {
    const char* name;
    int ending;
    const char* answer;  // button pressed
    int action;          // the model's action after it
    bool ends;           // the next exit check ends the run
  };
  const Case cases[] = {
      {"Play anyway", 1, "Play anyway", 1, true},
      {"Quit after PLAY", 1, "Quit", 2, true},
      {"Back after PLAY", 1, "Back", 0, false},
      {"Quit after quit", 2, "Quit", 2, true},
      {"Back after quit", 2, "Back", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessImGui ui(ImVec2(1100, 880));
    auto model = std::make_unique<LauncherModel>();
    int stores = 0;
    LauncherSaveGate gate([&](int) { return ++stores, failures; });
    model->action = c.ending;
    ASSERT_FALSE(gate.may_end(model.get(), c.ending));
    EXPECT_EQ(model->action, 0);
    const auto frame = [&] { ui.frame([&] { gate.draw(model.get(), ui.theme); }); };
    frame();
    frame();
    DrawnText d;
    d.read();
    for (const std::string& line : failures) {
      EXPECT_EQ(d.colour(line), DrawnText::u32(ui.theme.warning)) << line;
    }
    EXPECT_EQ(d.has("Play anyway"), c.ending == 1) << "only PLAY can go on";
    EXPECT_TRUE(d.has("Back"));
    const ImVec2 at = d.at(c.answer);
    ASSERT_GE(at.x, 0) << c.answer;
    headless_click(frame, at.x, at.y);
    EXPECT_EQ(model->action, c.action);
    EXPECT_FALSE(gate.showing());
    frame();
    d.read();
    EXPECT_FALSE(d.has("Settings not saved")) << "the message is gone";
    EXPECT_EQ(gate.may_end(model.get(), c.action ? c.action : 2), c.ends);
    EXPECT_EQ(stores, c.ends ? 1 : 2) << "Back tries again at the next ending";
    EXPECT_TRUE(gate.unsaved());
  }
}

// An ending without asking (a signal ended the program): the choices are
// stored once, never twice after the message's own store, and the gate lets
// the run end with no message, stored or not.
TEST(LauncherSaveGateMessage, AnEndingWithoutAskingStoresOnceAndShowsNothing) {
  const std::vector<std::string> failed = {"Settings not saved to /home/u/settings.ini: disk full"};
  const struct {
    const char* name;
    bool store_fails;
    int asked_first;  // an ending that asked first (0: none): its message is up
    int stores;       // stores in all
  } cases[] = {
      {"quit, stored", false, 0, 1},
      {"quit, not stored", true, 0, 1},
      {"over the message after PLAY", true, 1, 1},
      {"over the message after quit", true, 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto model = std::make_unique<LauncherModel>();
    int stores = 0;
    LauncherSaveGate gate([&](int) {
      ++stores;
      return c.store_fails ? failed : std::vector<std::string>{};
    });
    if (c.asked_first) {
      ASSERT_FALSE(gate.may_end(model.get(), c.asked_first));
      ASSERT_TRUE(gate.showing());
    }
    gate.end_unasked(2);
    EXPECT_FALSE(gate.showing()) << "no message";
    EXPECT_EQ(stores, c.stores);
    EXPECT_TRUE(gate.ran());
    EXPECT_EQ(gate.unsaved(), c.store_fails);
    EXPECT_TRUE(gate.may_end(model.get(), 2)) << "the run ends";
    EXPECT_EQ(stores, c.stores) << "and stores nothing again";
  }
}

// The message fits the launcher window at every size down to the smallest
// it can take: the frame and every glyph lie inside the window, the lines
// wrap inside their region and scroll from their first word to their last,
// and every answer is drawn inside the window and takes a click there.
TEST(LauncherSaveGateMessage, FitsTheWindowAtEverySize) {
  const std::vector<std::string> failures = {
      "Settings not saved to /home/player/games/quasar-drift-2/build/bin/settings.ini: No such file or directory",
      "Last ROM not saved to /home/player/games/quasar-drift-2/build/bin/rom-QD2.cfg: No such file or directory"};
  const float smallest = float(kLauncherMinWindowSize);
  const ImVec2 sizes[] = {{1100, 880}, {560, 420}, {420, 200}, {smallest, smallest}};
  const struct {
    const char* label;
    int action;  // the model's action after the click
  } answers[] = {{"Play anyway", 1}, {"Back", 0}, {"Quit", 2}};
  for (const ImVec2 size : sizes) {
    for (const auto& answer : answers) {
      SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)) + ", " + answer.label);
      HeadlessImGui ui(size);
      launcher_style_from_theme(ui.theme, &ImGui::GetStyle());
      auto model = std::make_unique<LauncherModel>();
      LauncherSaveGate gate([&](int) { return failures; });
      model->action = 1;
      ASSERT_FALSE(gate.may_end(model.get(), 1));
      const auto frame = [&] { ui.frame([&] { gate.draw(model.get(), ui.theme); }); };
      for (int i = 0; i < 3; ++i) frame();
      ImGuiWindow* popup = ImGui::FindWindowByName(kSaveGateTitle);
      ImGuiWindow* lines = nullptr;
      for (ImGuiWindow* w : GImGui->Windows)
        if (w->Active && std::strstr(w->Name, "##not_saved_lines")) lines = w;
      ASSERT_NE(popup, nullptr);
      ASSERT_NE(lines, nullptr);
      EXPECT_GE(popup->Pos.x, 0.0f);
      EXPECT_GE(popup->Pos.y, 0.0f);
      EXPECT_LE(popup->Pos.x + popup->Size.x, size.x);
      EXPECT_LE(popup->Pos.y + popup->Size.y, size.y);
      // Glyph quads past a region's edge may be in the draw list (the clip
      // rectangle hides them): what counts is each text line's box, from the
      // pen's line top (the quad's top less the glyph's offset) for the
      // font's height, and across the quad.
      const ImFont* font = ImGui::GetFont();
      const auto left_of = [&](const DrawnGlyph& g) { return g.pos.x; };
      const auto right_of = [&](const DrawnGlyph& g) {
        const ImFontGlyph* fg = font->FindGlyph(ImWchar(g.c));
        return fg ? g.pos.x - fg->X0 + fg->X1 : g.pos.x;
      };
      const auto top_of = [&](const DrawnGlyph& g) {
        const ImFontGlyph* fg = font->FindGlyph(ImWchar(g.c));
        return fg ? g.pos.y - fg->Y0 : g.pos.y;
      };
      const ImRect clip = lines->InnerClipRect;
      const ImRect window(ImVec2(0, 0), size);
      EXPECT_TRUE(window.Contains(clip)) << "the lines' region lies inside the window";
      EXPECT_TRUE(popup->InnerClipRect.Contains(clip));
      // The lines' glyphs in sight lie inside their region from side to side;
      // every other glyph (the title, the answers) inside the window.
      DrawnText d;
      d.read();
      int glyphs = 0;
      for (const auto& run : d.runs())
        for (const DrawnGlyph& g : run) {
          const float top = top_of(g), bottom = top + font->FontSize;
          if (g.col == DrawnText::u32(ui.theme.warning)) {
            if (bottom <= clip.Min.y || top >= clip.Max.y) continue;  // scrolled out of sight
            ++glyphs;
            EXPECT_GE(left_of(g), clip.Min.x - 1.0f) << char(g.c);
            EXPECT_LE(right_of(g), clip.Max.x + 0.5f) << char(g.c);
          } else {
            EXPECT_GE(left_of(g), 0.0f) << char(g.c);
            EXPECT_LE(right_of(g), size.x) << char(g.c);
            EXPECT_GE(top, 0.0f) << char(g.c);
            EXPECT_LE(bottom, size.y) << char(g.c);
          }
        }
      EXPECT_GT(glyphs, 20) << "lines in sight";
      // The first word whole at the top of the lines, the last at their end
      // (the last place the word is drawn: rows far out of sight are not).
      const auto shown = [&](const std::string& text, bool last) {
        d.read();
        const auto found = d.find(text, last ? d.count(text) - 1 : 0);
        if (found.empty()) return false;
        for (const DrawnGlyph& g : found)
          if (top_of(g) < clip.Min.y - 0.5f || top_of(g) + font->FontSize > clip.Max.y + 0.5f) return false;
        return true;
      };
      EXPECT_TRUE(shown("Settings", false));
      ImGui::SetScrollY(lines, lines->ScrollMax.y);
      frame();
      frame();
      EXPECT_TRUE(shown("directory", true)) << "the last line scrolls to its end";
      // The answer, inside the window, takes the click.
      d.read();
      const ImVec2 at = d.at(answer.label);
      ASSERT_GE(at.x, 0.0f) << "drawn";
      EXPECT_LE(at.x, size.x);
      EXPECT_LE(at.y, size.y);
      EXPECT_TRUE(popup->InnerClipRect.Contains(at));
      headless_click(frame, at.x, at.y);
      EXPECT_EQ(model->action, answer.action);
      EXPECT_FALSE(gate.showing());
    }
  }
}

TEST_F(LauncherEntry, PortsAndScaleComeBackAsTheRunnerAcceptsThem) {
  s_ending.action = 2;
  s_ending.internal_scale = 7;
  s_ending.source0 = 1;  // reported as keyboard
  s_ending.clear_ports_3_to_6 = true;
  runner.settings.port[1] = {2, 0, 10};
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(runner.settings.internal_scale, 2) << "7 is no internal scale the runner takes";
  EXPECT_EQ(runner.settings.port[0].device, 3) << "keyboard and gamepad stay both";
  EXPECT_EQ(runner.settings.port[0].pad_type, 1);
  EXPECT_EQ(runner.settings.port[1].device, 2);
  for (int i = 2; i < 6; ++i) {
    EXPECT_EQ(runner.settings.port[i].device, 2);
    EXPECT_EQ(runner.settings.port[i].deadzone, 30 + i) << "port " << i + 1 << " is not the launcher's";
  }
  EXPECT_EQ(runner.settings.window_scale, 3);
  EXPECT_EQ(runner.settings.frequency, 48000);
}

TEST_F(LauncherEntry, AKeyboardPortTurnedToGamepadOrNoneIsTaken) {
  s_ending.action = 2;
  for (int source : {0, 2}) {
    s_ending.source0 = source;
    runner.settings.port[0] = {3, 1, 20};
    run();
    EXPECT_EQ(runner.settings.port[0].device, source);
  }
}

// The netplay layer as a fake table.
struct FakeNetplay {
  int accept_answer = 0;
  std::string reason;
  int ready = 1;
  int acked = 0;
  std::string seen;
};
FakeNetplay* s_np = nullptr;

VantorLauncherCNetplayCallbacks fake_table(FakeNetplay* np) {
  s_np = np;
  VantorLauncherCNetplayCallbacks t{};
  t.accept_launch_record = [](void*, const char* record, char* reason, size_t size) {
    s_np->seen = record;
    std::snprintf(reason, size, "%s", s_np->reason.c_str());
    return s_np->accept_answer;
  };
  t.get_launch_descriptor = [](void*, NetplayLaunchDescriptor* d) {
    d->ready = s_np->ready;
    d->local_slot = 1;
    d->session = 77;
    return 1;
  };
  t.last_error = [](void*) { return "no peer"; };
  t.ack_launch = [](void*) { ++s_np->acked; };
  return t;
}

TEST_F(LauncherEntry, LaunchRecordWithoutNetplayTableIsRefused) {
  const std::string record = folders.work.put("match.json", "{\"m\":1}");
  setenv("VANTOR_NETPLAY_LAUNCH", record.c_str(), 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(run(), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  const char* why = "this build of the game cannot start a match it did not negotiate itself; update the game";
  EXPECT_NE(err.find(std::string("netplay handoff: ") + why + "\n"), std::string::npos) << err;
  EXPECT_EQ(folders.work.get("match.json.status"), std::string("{\"ok\":false,\"why\":\"") + why + "\"}\n");
  EXPECT_EQ(std::getenv("VANTOR_NETPLAY_LAUNCH"), nullptr);
  EXPECT_EQ(runner.saves, 1);
  EXPECT_TRUE(runner.rom_cfg.empty());
}

TEST_F(LauncherEntry, LaunchRecordOutcomes) {
  FakeNetplay np;
  VantorLauncherCNetplayCallbacks table = fake_table(&np);
  g_launcher_host.netplay = &table;
  const std::string record = folders.work.put("match.json", "{\"m\":1}");
  struct Case {
    const char* name;
    int accept;
    std::string reason;
    int ready;
    int result;
    std::string status;
  };
  const Case cases[] = {
      {"accepted", 0, "", 1, 0, "{\"ok\":true}\n"},
      {"refused with a reason", 1, "bad \"sig\"\\\tx", 1, 1, "{\"ok\":false,\"why\":\"bad \\\"sig\\\"\\\\ x\"}\n"},
      {"refused without one", 1, "", 1, 1, "{\"ok\":false,\"why\":\"the game refused the launch record\"}\n"},
      {"not ready", 0, "", 0, 1, "{\"ok\":false,\"why\":\"the game could not settle the match: no peer\"}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    np.accept_answer = c.accept;
    np.reason = c.reason;
    np.ready = c.ready;
    np.acked = 0;
    runner.rom_cfg.clear();
    out = nullptr;
    setenv("VANTOR_NETPLAY_LAUNCH", record.c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(), c.result);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(folders.work.get("match.json.status"), c.status);
    EXPECT_EQ(np.seen, "{\"m\":1}");
    if (c.result == 0) {
      EXPECT_NE(err.find("netplay handoff: " + record + " -> session 77, slot 1\n"), std::string::npos) << err;
      EXPECT_EQ(np.acked, 1);
      ASSERT_NE(out, nullptr);
      EXPECT_EQ(std::string(out), rom);
      EXPECT_EQ(runner.rom_cfg.size(), 1u);
    } else {
      EXPECT_EQ(np.acked, 0);
      EXPECT_EQ(out, nullptr);
    }
  }
}

TEST_F(LauncherEntry, LaunchRecordSizeBounds) {
  FakeNetplay np;
  VantorLauncherCNetplayCallbacks table = fake_table(&np);
  g_launcher_host.netplay = &table;
  const std::string empty = folders.work.put("empty.json", "");
  const std::string big = folders.work.put("big.json", std::string(0x400001, 'a'));
  const std::string exact = folders.work.put("exact.json", std::string(0x400000, 'a'));
  for (const std::string& path : {empty, big}) {
    setenv("VANTOR_NETPLAY_LAUNCH", path.c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(folders.work.get(path.substr(path.rfind('/') + 1) + ".status"),
              "{\"ok\":false,\"why\":\"the launch record " + path + " is empty or too large\"}\n");
  }
  setenv("VANTOR_NETPLAY_LAUNCH", exact.c_str(), 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(run(), 0);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(np.seen.size(), 0x400000u);
  const std::string missing = folders.work.at("missing.json");
  setenv("VANTOR_NETPLAY_LAUNCH", missing.c_str(), 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(run(), 1);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(folders.work.get("missing.json.status"),
            "{\"ok\":false,\"why\":\"cannot read the launch record " + missing + "\"}\n");
}

TEST_F(LauncherEntry, PickerSelfTest) {
  struct Case {
    const char* value;
    bool available;
    int answer;
    int result;
    std::string out;
  };
  const Case cases[] = {
      {"yes", true, 0, 2,
       "[picker-selftest] native_available=1\n[picker-selftest] result=0 path=[games/x.bin]\n"
       "[picker-selftest] builtin_fallback=no\n"},
      {"1", false, 0, 2,
       "[picker-selftest] native_available=0\n[picker-selftest] result=-1 path=[]\n"
       "[picker-selftest] builtin_fallback=yes\n"},
      {"0", true, 0, 1, ""},
      {"false", true, 0, 1, ""},
  };
  s_ending.action = 2;
  const LauncherSelftestPicker desktop = g_launcher_selftest_picker;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    static bool available;
    available = c.available;
    g_launcher_selftest_picker.available = [] { return available; };
    g_launcher_selftest_picker.open = [](const char* title, char* out_path, size_t size) {
      EXPECT_STREQ(title, "Select game file");
      std::snprintf(out_path, size, "games/x.bin");
      return 0;
    };
    setenv("VANTOR_UI_PICKER_SELFTEST", c.value, 1);
    runner.saves = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(run(), c.result);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
    EXPECT_EQ(runner.saves, c.result == 2 ? 0 : 1);
  }
  g_launcher_selftest_picker = desktop;
  unsetenv("VANTOR_UI_PICKER_SELFTEST");
}

// Another console's configuration: its binding store edits its own file in
// its own layout and the runner's settings.ini stays byte for byte, also when
// a configuration hands that store the runner's file.
void configure_disc_on_settings_ini(LauncherConfig* c) {
  configure_disc(c);
  c->binds_path = "settings.ini";
}

std::string s_loop_keybinds;

// A right-click clear, a reset and the keyboard table's "Save Profile".
int bindings_loop(LauncherPlatform*, LauncherModel* m, const LauncherTheme*) {
  // The file the PSX keyboard store uses (its default name when none is given).
  s_loop_keybinds = g_launcher_keybinds_path && *g_launcher_keybinds_path ? g_launcher_keybinds_path : "keybinds.ini";
  launcher_binds_set_button_slot(m, 1, 0, 0, 0);
  launcher_binds_reset_player(m, 2);
  psx_kb_write_ini(s_loop_keybinds.c_str());
  m->action = 2;
  return 2;
}

TEST_F(LauncherEntry, ADiscConsolesBindingsNeverRewriteSettingsIni) {
  const struct {
    const char* name;
    void (*configure)(LauncherConfig*);
  } cases[] = {{"the disc configuration", configure_disc},
               {"a disc configuration naming settings.ini", configure_disc_on_settings_ini}};
  const std::string settings =
      "; the runner's file\n[video]\nwindow_scale = 3\n\n[input.p1]\ndevice = 3\nkey.A = 29\npad.A = button:1\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    folders.work.put("settings.ini", settings);
    std::filesystem::remove(folders.work.at("keybinds.ini"));
    const LauncherEntrySeams seams{fake_open, bindings_loop, c.configure};
    launcher_entry_set_seams_for_test(&seams);
    s_psx_binds_init = 0;
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(s_loop_keybinds, "keybinds.ini");
    EXPECT_EQ(folders.work.get("settings.ini"), settings);
    const std::string own = folders.work.get("keybinds.ini");
    EXPECT_NE(own.find("[player1]\n"), std::string::npos) << own;
    EXPECT_NE(own.find("[player2]\n"), std::string::npos) << own;
  }
  s_psx_binds_init = 0;
}

TEST(LauncherWindowDimension, Table) {
  const struct {
    const char* text;
    int value;
  } cases[] = {{"1100", 1100}, {" 900\r\n", 900}, {"200", 200}, {"16384\t", 16384}, {"199", 0},
               {"16385", 0},   {"4000x", 0},      {"", 0},       {"abc", 0},          {"-300", 0}};
  for (const auto& c : cases) EXPECT_EQ(launcher_window_dimension(c.text), c.value) << c.text;
}

TEST(LauncherHandoffStatus, EmptyPathAndOverlongNameWriteNothing) {
  ScratchDir dir;
  handoff_status("", false, "x");
  const std::string longer = dir.at(std::string(1100 - dir.root().size(), 'a'));
  handoff_status(longer.c_str(), true, nullptr);
  EXPECT_TRUE(std::filesystem::is_empty(dir.root()));
}

}  // namespace
