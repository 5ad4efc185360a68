// A click while a capture is armed belongs to the capture: whole launcher
// frames fed the way the backend loop feeds them (events offered to the
// capture through the input gate first; the platform back end's mouse
// buttons read as held every frame, as the SDL back end reads them), and a
// press and release on "Reset to Defaults", PLAY or "Reset Assist Controls"
// while each kind of capture is armed must change nothing but the capture.
// The one button that acts then is "Cancel Auto Map": it ends the sequence
// and its capture as Escape does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <SDL.h>

#include <cstring>
#include <string>

#include "binds_test_util.h"
#include "drawn_text.h"
#include "launcher/app/input_gate.h"
#include "launcher/binds/binds_ops.h"
#include "launcher/binds/duravur_binds.h"
#include "launcher/shell/model_init.h"
#include "launcher_frames.h"
#include "tests/launcher_program/launcher_test_configs.h"

namespace {

// The platform back end as the launcher uses it: a button press event is
// remembered for the next frame, and the held state of the buttons is read
// from the device every frame whatever events were seen.
struct FakePlatform {
  bool held = false, pressed = false;
  void event(LauncherInputGate& gate, LauncherModel* m, Uint32 type, ImVec2 at) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = int(at.x);
      e.motion.y = int(at.y);
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.x = int(at.x);
      e.button.y = int(at.y);
    }
    if (!gate.offer(m, e) && type == SDL_MOUSEBUTTONDOWN) pressed = true;
  }
  void new_frame(ImGuiIO& io) {
    io.MouseDown[0] = pressed || held;
    pressed = false;
  }
};

class CaptureClicks : public LauncherFrames {
 protected:
  CaptureClicks() {
    EXPECT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
    EXPECT_EQ(chdir(dir_.root().c_str()), 0);
    duravur_binds_unload();
    ctrlview::tables_reset_for_tests();
  }
  ~CaptureClicks() override {
    duravur_binds_unload();
    EXPECT_EQ(chdir(cwd_), 0);
  }
  // This game's model on the controller page, its store the scratch
  // folder's settings.ini, a ROM chosen so that PLAY is enabled.
  void duravur_page() {
    m_ = duravur_model(0);
    m_->has_rom_crc32 = 0;
    m_->rom_selected = 1;
    copy_str(m_->rom_size_text, sizeof m_->rom_size_text, "1 MiB");
    m_->view = int32_t(LauncherView::controller);
    m_->has_pad_type = 1;
    m_->pad_type_from_profile = 1;
    for (int p = 0; p < 2; ++p) m_->settings.source[p] = 1;
    launcher_binds_load(m_.get(), nullptr, "settings.ini");
  }
  // The every-capability configuration on the Assist Tools page.
  void assist_page() {
    LauncherConfig config{};
    config.platform_label = "DURAVUR";
    config.platform_id = "duravur";
    config.media_noun = "ROM";
    config.players = 2;
    configure_all(&config);
    LauncherSettings settings{};
    m_ = std::make_unique<LauncherModel>();
    launcher_model_init(m_.get(), &settings, &config, "");
    m_->view = int32_t(LauncherView::assist_tools);
    m_->settings.assist_enabled = 1;
  }
  // One frame as the backend loop draws it.
  void tick() {
    platform_.new_frame(ImGui::GetIO());
    gate_.filter(m_.get(), ImGui::GetIO());
    frame();
  }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) tick();
  }
  ImVec2 where(const std::string& text) {
    ticks(4);
    DrawnText d;
    d.read();
    return d.at(text);
  }
  // Move, press, release and move away, each event through the gate.
  void click(ImVec2 at) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = at;
    platform_.event(gate_, m_.get(), SDL_MOUSEMOTION, at);
    ticks(2);
    platform_.held = true;
    platform_.event(gate_, m_.get(), SDL_MOUSEBUTTONDOWN, at);
    ticks(2);
    platform_.held = false;
    platform_.event(gate_, m_.get(), SDL_MOUSEBUTTONUP, at);
    ticks(2);
    io.MousePos = ImVec2(-1, -1);
    ticks(2);
  }
  // Whether the frame just drawn shows `text` (spaces do not count).
  bool drawn(const std::string& text) {
    ticks(2);
    DrawnText d;
    d.read();
    return d.has(text);
  }
  void press_key(SDL_Scancode sc) {
    for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
      SDL_Event e{};
      e.type = type;
      e.key.keysym.scancode = sc;
      e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
      gate_.offer(m_.get(), e);
    }
    ticks(2);
  }

  // What a click may not change: the bindings shown, the stored file, the
  // assist rows and the action.
  struct Snapshot {
    std::string keys, pads, file, assist;
    int32_t action;
    bool operator==(const Snapshot& o) const {
      return keys == o.keys && pads == o.pads && file == o.file && assist == o.assist && action == o.action;
    }
  };
  Snapshot snapshot() {
    Snapshot s;
    s.keys.assign(&m_->key_labels[0][0][0], sizeof m_->key_labels);
    s.pads.assign(&m_->pad_labels[0][0][0], sizeof m_->pad_labels);
    s.file = dir_.get("settings.ini");
    s.assist.assign(reinterpret_cast<const char*>(m_->settings.assist_keys), sizeof m_->settings.assist_keys);
    s.assist.append(reinterpret_cast<const char*>(m_->settings.assist_pads), sizeof m_->settings.assist_pads);
    s.action = m_->action;
    return s;
  }
  struct Armed {
    bool active, pad, assist, camera, hotkey;
    int32_t button;
  };
  Armed armed() const {
    return {m_->capture_active != 0, m_->capture_pad != 0, m_->capture_assist != 0,
            m_->capture_camera != 0, m_->capture_hotkey != 0, m_->capture_button};
  }

  ScratchDir dir_;
  FakeBindsHost host_;
  LauncherInputGate gate_;
  FakePlatform platform_;
  char cwd_[4096] = {};
};

// automap: "Auto Map All" pressed and its first button bound, so that the
// sequence waits for Down with a key capture armed.
enum class Kind { none, key, pad, camera, hotkey, assist_key, automap };

void arm(LauncherModel* m, Kind k) {
  switch (k) {
    case Kind::none:
    case Kind::automap: break;
    case Kind::key:
    case Kind::pad:
      m->capture_active = 1;
      m->capture_button = 4;  // A
      m->capture_pad = k == Kind::pad;
      break;
    case Kind::camera:
      m->capture_camera = 1;
      m->camera_capture_index = 0;
      break;
    case Kind::hotkey:
      m->capture_hotkey = 1;
      m->capture_hotkey_row = 0;
      break;
    case Kind::assist_key:
      m->capture_active = 1;
      m->capture_assist = 1;
      m->capture_button = 0;
      break;
  }
}

TEST_F(CaptureClicks, AClickWhileACaptureIsArmedChangesNothingButTheCapture) {
  struct Case {
    const char* name;
    Kind kind;
    bool assist;         // the Assist Tools page of the every-capability configuration
    const char* button;  // drawn label clicked
    bool cancels;        // the click ends the capture (and the auto map) as Escape does
  } cases[] = {
      {"key capture, Reset to Defaults", Kind::key, false, "Reset to Defaults", false},
      {"key capture, PLAY", Kind::key, false, "PLAY", false},
      {"pad capture, Reset to Defaults", Kind::pad, false, "Reset to Defaults", false},
      {"pad capture, PLAY", Kind::pad, false, "PLAY", false},
      {"camera capture, Reset to Defaults", Kind::camera, false, "Reset to Defaults", false},
      {"hotkey capture, PLAY", Kind::hotkey, false, "PLAY", false},
      {"assist capture, Reset Assist Controls", Kind::assist_key, true, "Reset Assist Controls", false},
      {"assist capture, Reset to Defaults", Kind::assist_key, false, "Reset to Defaults", false},
      {"auto map, Reset to Defaults", Kind::automap, false, "Reset to Defaults", false},
      {"auto map, PLAY", Kind::automap, false, "PLAY", false},
      {"auto map, Cancel Auto Map", Kind::automap, false, "Cancel Auto Map", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ctrlview::tables_reset_for_tests();
    if (c.assist) {
      assist_page();
      for (int r = 0; r < 8; ++r) m_->settings.assist_keys[r] = 20 + r;
    } else {
      duravur_page();
      // Player 1's A away from its default, so that a reset would show.
      arm(m_.get(), Kind::key);
      press_key(SDL_SCANCODE_Q);
      ASSERT_FALSE(m_->capture_active);
      ASSERT_STREQ(m_->key_labels[0][4], "Q");
    }
    if (c.kind == Kind::automap) {
      click(where("Auto Map All"));
      ASSERT_TRUE(m_->capture_active) << "the sequence arms Up";
      press_key(SDL_SCANCODE_I);
      ASSERT_STREQ(m_->key_labels[0][0], "I");
      ASSERT_TRUE(drawn("Auto Map 2/8 - press Down"));
    }
    const ImVec2 at = where(c.button);
    ASSERT_GE(at.x, 0) << c.button << " is not drawn";
    arm(m_.get(), c.kind);
    const Snapshot before = snapshot();
    const Armed was = armed();
    click(at);
    EXPECT_TRUE(snapshot() == before) << "the click reached " << c.button;
    const Armed now = armed();
    if (c.cancels) {
      EXPECT_FALSE(now.active || now.pad || now.assist || now.camera || now.hotkey);
      EXPECT_FALSE(m_->map_all_active);
      EXPECT_FALSE(drawn("Auto Map 2/8"));
      EXPECT_FALSE(drawn("Listening..."));
      EXPECT_TRUE(drawn("Auto Map All")) << "the sequence ended";
      continue;
    }
    EXPECT_EQ(now.active, was.active);
    EXPECT_EQ(now.pad, was.pad);
    EXPECT_EQ(now.assist, was.assist);
    EXPECT_EQ(now.camera, was.camera);
    EXPECT_EQ(now.hotkey, was.hotkey);
    EXPECT_EQ(now.button, was.button);
    if (c.kind == Kind::automap) {
      EXPECT_TRUE(drawn("Auto Map 2/8 - press Down")) << "the sequence goes on";
    }
  }
}

// Only the "Cancel Auto Map" of the frame just drawn acts: while the
// sequence waits on another page, a click where the button was stays with
// the capture.
TEST_F(CaptureClicks, OnlyTheCancelButtonOfTheFrameDrawnCancels) {
  duravur_page();
  click(where("Auto Map All"));
  ASSERT_TRUE(m_->capture_active);
  const ImVec2 cancel = where("Cancel Auto Map");
  ASSERT_GE(cancel.x, 0);
  // The sequence waits on another page (its button is not drawn there).
  m_->view = int32_t(LauncherView::dashboard);
  ticks(2);
  click(cancel);
  EXPECT_TRUE(m_->capture_active) << "a button not drawn in the last frame does not act";
  m_->view = int32_t(LauncherView::controller);
  ticks(2);
  click(cancel);
  EXPECT_FALSE(m_->capture_active);
  EXPECT_TRUE(drawn("Auto Map All"));
}

// The same clicks with no capture armed do act, so the cases above click
// where the buttons are.
TEST_F(CaptureClicks, WithoutACaptureTheSameClicksAct) {
  duravur_page();
  arm(m_.get(), Kind::key);
  press_key(SDL_SCANCODE_Q);
  ASSERT_STREQ(m_->key_labels[0][4], "Q");
  click(where("Reset to Defaults"));
  EXPECT_STRNE(m_->key_labels[0][4], "Q");
  click(where("PLAY"));
  EXPECT_NE(m_->action, 0);

  assist_page();
  for (int r = 0; r < 8; ++r) m_->settings.assist_keys[r] = 20 + r;
  click(where("Reset Assist Controls"));
  EXPECT_EQ(m_->settings.assist_keys[0], 0);
}

// A press the capture took stays away from the interface until released,
// also when the capture ends while the button is held; and while a capture
// is armed no key, wheel or typed character reaches the frame.
TEST_F(CaptureClicks, ThePressTheCaptureTookStaysAwayUntilReleased) {
  duravur_page();
  arm(m_.get(), Kind::key);
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  EXPECT_TRUE(gate_.offer(m_.get(), down));
  m_->capture_active = 0;  // the capture ends (as a mouse binding ends it) with the button held
  ImGuiIO& io = ImGui::GetIO();
  io.MouseDown[0] = true;
  gate_.filter(m_.get(), io);
  EXPECT_FALSE(io.MouseDown[0]);
  SDL_Event up = down;
  up.type = SDL_MOUSEBUTTONUP;
  EXPECT_FALSE(gate_.offer(m_.get(), up));
  io.MouseDown[0] = true;  // a new press after the release is the interface's again
  gate_.filter(m_.get(), io);
  EXPECT_TRUE(io.MouseDown[0]);

  arm(m_.get(), Kind::hotkey);
  io.KeysDown[SDL_SCANCODE_RETURN] = true;
  io.KeyCtrl = true;
  io.MouseWheel = 1.0f;
  io.AddInputCharacter('x');
  gate_.filter(m_.get(), io);
  EXPECT_FALSE(io.MouseDown[0] || io.KeysDown[SDL_SCANCODE_RETURN] || io.KeyCtrl);
  EXPECT_EQ(io.MouseWheel, 0.0f);
  EXPECT_EQ(io.InputQueueCharacters.Size, 0);
  EXPECT_TRUE(gate_.pad_blocked(m_.get()));

  // A controller button the capture took keeps gamepad navigation off until
  // it is released, also after the capture has ended.
  SDL_Event pad{};
  pad.type = SDL_CONTROLLERBUTTONDOWN;
  pad.cbutton.button = SDL_CONTROLLER_BUTTON_A;
  EXPECT_TRUE(gate_.offer(m_.get(), pad));
  m_->capture_hotkey = 0;
  EXPECT_TRUE(gate_.pad_blocked(m_.get()));
  pad.type = SDL_CONTROLLERBUTTONUP;
  EXPECT_FALSE(gate_.offer(m_.get(), pad));
  EXPECT_FALSE(gate_.pad_blocked(m_.get()));
}

}  // namespace
